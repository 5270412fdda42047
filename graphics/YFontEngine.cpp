/*
 * Starts FreeType on first demand, hands out its handle plain or shared, and empties the
 * system-font list together with its scanned flag.
 */
#include "graphics/YFontEngine.h"

#include "graphics/YFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

bool YFontEngine::Start() noexcept
{
    if (m_library)
        return true;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    m_library.reset(library, [](FT_Library ending) { FT_Done_FreeType(ending); });
    return true;
}

void YFontEngine::Stop() noexcept
{
    ClearSystemFonts();
    m_library.reset();
}

FT_LibraryRec_* YFontEngine::GetLibrary() noexcept
{
    // The result shows in m_library: null after a failed start, which the next call tries again.
    Start();
    return m_library.get();
}

std::shared_ptr<FT_LibraryRec_> YFontEngine::ShareLibrary() noexcept
{
    Start();
    return m_library;
}

YFontDescriptor& YFontEngine::GetSystemFont(int index)
{
    return static_cast<YFontDescriptor&>(*GetSystemFonts()[index]);
}

void YFontEngine::ClearSystemFonts() noexcept
{
    GetSystemFonts().DeleteAll();
    // Lowered with the list, or an emptied list would still count as scanned.
    m_scanned = false;
}

YFontEngine& YGetFontEngine() noexcept
{
    static YFontEngine engine;
    return engine;
}
