/*
 * Fills a table of libmpg123 entry points at run time. YMpegGetLibrary reuses the current table or
 * has YMpegLoad open the file, resolve the symbols and initialise the library, and throws when no
 * table results. YMpegSetLibraryFile changes the file name and drops the current pointer under the
 * same lock. The tables stay in an owning list that nothing here shrinks, so references handed out
 * earlier remain valid.
 */
#include "editors/audio/YMpegLibrary.h"

#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "platform/YPlatformLibrary.h"

#include <memory>
#include <mutex>
#include <vector>

// The header may map a name to its large-file variant: the symbol looked up is what it expands to.
#define Y_MPEG_SYMBOL_TEXT(name) #name
// The extra level is needed because # does not expand its argument: passing the name through a
// second macro expands it first.
#define Y_MPEG_SYMBOL(name) Y_MPEG_SYMBOL_TEXT(name)

namespace {

constexpr const char* kMpegDefaultLibraryFile = "libmpg123.so.0";

std::mutex g_mpegLibraryLock;
std::string g_mpegLibraryFile;
const YMpegLibrary* g_mpegLibrary = nullptr;
// Every library loaded, kept for good: a forgotten one may still be decoding on another thread.
std::vector<std::unique_ptr<YMpegLibrary>> g_mpegLoadedLibraries;

template <typename Function>
bool YMpegResolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(YPlatformGetSymbol(library, name));
    return function != nullptr;
}

const YMpegLibrary* YMpegLoad(const std::string& file)
{
    std::string error;
    void* library = YPlatformLoadLibrary(file.empty() ? kMpegDefaultLibraryFile : file, error);
    if (!library)
        return nullptr;
    auto loaded = std::make_unique<YMpegLibrary>();
    YMpegLibrary& f = *loaded;
    // The chain stops at the first missing symbol, and init below runs only when every pointer is
    // set.
    const bool complete =
        YMpegResolve(library, Y_MPEG_SYMBOL(mpg123_init), f.init) &&
        YMpegResolve(library, Y_MPEG_SYMBOL(mpg123_new), f.create) &&
        YMpegResolve(library, Y_MPEG_SYMBOL(mpg123_delete), f.destroy) &&
        YMpegResolve(library, Y_MPEG_SYMBOL(mpg123_param), f.param) &&
        YMpegResolve(library, Y_MPEG_SYMBOL(mpg123_format_none), f.formatNone) &&
        YMpegResolve(library, Y_MPEG_SYMBOL(mpg123_format), f.format) &&
        YMpegResolve(library, Y_MPEG_SYMBOL(mpg123_rates), f.rates) &&
        YMpegResolve(library, Y_MPEG_SYMBOL(mpg123_replace_reader_handle), f.replaceReaderHandle) &&
        YMpegResolve(library, Y_MPEG_SYMBOL(mpg123_set_filesize), f.setFilesize) &&
        YMpegResolve(library, Y_MPEG_SYMBOL(mpg123_open_handle), f.openHandle) &&
        YMpegResolve(library, Y_MPEG_SYMBOL(mpg123_getformat), f.getFormat) &&
        YMpegResolve(library, Y_MPEG_SYMBOL(mpg123_info2), f.info2) &&
        YMpegResolve(library, Y_MPEG_SYMBOL(mpg123_read), f.read);
    if (!complete || f.init() != MPG123_OK) {
        YPlatformFreeLibrary(library);
        return nullptr;
    }
    g_mpegLoadedLibraries.push_back(std::move(loaded));
    // Growing the vector moves the owning pointers but not the tables, so this address stays good
    // after later loads.
    return g_mpegLoadedLibraries.back().get();
}

} // namespace

const YMpegLibrary& YMpegGetLibrary()
{
    std::lock_guard lock(g_mpegLibraryLock);
    if (!g_mpegLibrary)
        g_mpegLibrary = YMpegLoad(g_mpegLibraryFile);
    if (!g_mpegLibrary)
        throw YException(YTranslate("MPEG audio needs libmpg123."));
    // The lock covers only the lookup; callers use the table after it is released, which works
    // because a published table is not changed again.
    return *g_mpegLibrary;
}

void YMpegSetLibraryFile(const std::string& file)
{
    std::lock_guard lock(g_mpegLibraryLock);
    g_mpegLibraryFile = file;
    g_mpegLibrary = nullptr;
}
