/*
 * Prepares the application object at start-up and answers its later requests for services and data
 * folders. Initialize derives the file name and module name from the executable's path, then fills
 * the global resources, first from the built-in block and then from a file beside the executable.
 * GetDataPath without an argument relies on that module name: while it is empty, the call throws.
 * Registered services and loaded libraries both come to the module through the same service table
 * and its name comparison.
 */
#include "app/YModule.h"

#include "app/YDynamicLibrary.h"
#include "app/YRegistryKey.h"
#include "core/YServiceText.h"
#include "core/YEventHandler.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YMemory.h"
#include "core/YObjectSlot.h"
#include "core/YSystemText.h"
#include "core/YTranslationTable.h"
#include "io/YProgramGlobals.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YStdFileStream.h"
#include "platform/YPlatformProcess.h"

namespace {

// Service names compare with the ASCII letters folded.
bool SameServiceName(const char* a, const char* b) noexcept
{
    // A null name matches nothing, not even another null.
    if (!a || !b)
        return false;
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
        // Both strings end here together; "ab" against "abc" has already failed, on the terminator
        // against 'c'.
        if (!x)
            return true;
    }
}

// A name that stays one folder below the maker's folder, and whose old place directly in the
// user's data folder is neither that folder itself nor above it.
bool IsDataFolderName(const YString& name)
{
    // ".." is refused anywhere in the name, so "a..b" fails too.
    return !name.IsEmpty() && !(name == YString(".")) && name.Find(u'/') < 0
           && name.Find(u'\\') < 0 && name.FindNoCase("..") < 0;
}

// A library's index with neither attributes nor elements: nothing was loaded.
bool IsEmptyLibrary(YResourceLibrary& library)
{
    return library.GetAttributes().GetCount() == 0 && library.GetChildCount() == 0;
}

} // namespace

// The library and the console exist from construction on, because their getters dereference the
// pointers unchecked.
YModule::YModule()
    : m_globalResources(std::make_unique<YResourceLibrary>()),
      m_console(std::make_unique<YConsoleStream>())
{
}

YModule::~YModule()
{
    // A throw leaving a destructor would terminate the program, so it is caught here.
    YCatchAll("YModule::YModule", [] { YRemoveTranslationTable(); });
}

void YModule::SetGlobalResources(std::unique_ptr<YResourceLibrary> library)
{
    // A null library is ignored, which keeps m_globalResources non-null.
    if (library)
        m_globalResources = std::move(library);
}

void YModule::Initialize()
{
    YCatchAll("YModule::Initialize", [this] {
        const std::string executable = YPlatformExecutablePath();
        if (!executable.empty())
            m_moduleFileName = YMakeAbsolutePath(YFromSystemText(executable));
        // Runs before the path check, so built-in resources load even when the executable's path
        // is unknown. It catches its own failures, so the file below still gets its turn.
        YLoadGlobalResources(*this);
        if (m_moduleFileName.IsEmpty())
            return;
        if (m_moduleName.IsEmpty())
            m_moduleName = YGetFileTitle(m_moduleFileName);
        if (IsEmptyLibrary(*m_globalResources)) {
            const YString path = YChangeFileExtension(m_moduleFileName, "yrf");
            if (YFileExists(path)) {
                auto library = std::make_unique<YResourceLibrary>();
                library->LoadFromFile(path);
                SetGlobalResources(std::move(library));
            }
        }
    });
}

void YLoadGlobalResources(YModule& module)
{
    YCatchAll("YLoadGlobalResources", [&module] {
        const YResourceBlock block = YGetBuiltInResources();
        if (!block.data)
            return;
        YMemoryStream memory;
        // The library only reads the block, which lives as long as the program.
        memory.AttachBuffer(const_cast<void*>(block.data), block.size);
        auto library = std::make_unique<YResourceLibrary>();
        library->LoadFromMemory(memory);
        module.SetGlobalResources(std::move(library));
    });
}

YString YModule::GetDataPath(const YString& name)
{
    const YString base = YGetSystemPath(Y_PATH_USERDATA);
    const YString makerFolder = YPathJoin(base, kYPublisher);
    if (!IsDataFolderName(name)) {
        throw YException(YFormatter(YTranslate("Could not create path \"{0}\"."))
                             .Arg(makerFolder + "/" + name)
                             .GetText());
    }
    // For the name "demo", the old place is "demo" directly under base and the result is "demo"
    // under the maker's folder.
    const YString oldPath = YMakeAbsolutePath(YPathJoin(base, name));
    const YString result = YMakeAbsolutePath(YPathJoin(makerFolder, name));
    // Under the maker's own name the old place is the maker's folder, which holds the result.
    if (!(oldPath == YMakeAbsolutePath(makerFolder)) && YFileExists(oldPath)) {
        // A rename does not create missing parents, so the maker's folder has to come first.
        YCatchAll("YModule::GetDataPath create nextdir", [&] { YCreateUserPath(makerFolder); });
        try {
            YRenameFile(oldPath, result);
        } catch (const YException&) {
            YCatchAll("YModule::GetDataPath copy previous data", [&] {
                YCopyDirectory(oldPath, result);
                // Reached only when the copy did not throw; otherwise the old folder stays and the
                // next call tries again.
                YDeleteTree(oldPath, false);
            });
        }
    }
    // Below the user's folder a link planted on the way is not followed.
    YCatchAll("YModule::GetDataPath", [&] { YCreateUserPath(result); });
    // Returned even when the folder could not be created, so callers cannot take its existence for
    // granted.
    return result;
}

YString YModule::GetDataPath()
{
    return GetDataPath(m_moduleName);
}

int32_t YModule::CallService(const char* name, YServiceArgs& args)
{
    // Tested before the table, so a service registered under this name is never reached.
    if (SameServiceName(name, "YRegisterAllPlugins")) {
        RegisterAllPlugins(YServiceTextOf(args[0].Get()));
        return 0;
    }
    for (int i = 0; i < m_serviceCount; ++i) {
        const YServiceEntry& entry = m_services[size_t(i)];
        // Entries without a handler are skipped and the search goes on. A handler's answer is
        // passed through as it is, so -1 can also come from a handler.
        if (entry.handler && SameServiceName(name, entry.name))
            return entry.handler(*this, args);
    }
    return -1;
}

// Duplicate names are accepted, but the earlier entry with a handler answers. Only the pointer to
// the name is stored, so the text must outlive the module.
void YModule::RegisterService(const char* name, YServiceHandler handler)
{
    if (m_serviceCount >= kMaxServices)
        throw YException(YTranslate("The service table is full."));
    m_services[size_t(m_serviceCount)] = {name, handler};
    ++m_serviceCount;
}

void YModule::DLLLoaded(YDynamicLibrary& library)
{
    YCatchAll("YModule::DLLLoaded", [&library] {
        // The parameters live only for this call; the library must not keep a pointer to them.
        YLibraryInitParams params;
        params.memoryFunctions = &YMemoryFunctions;
        params.eventLock = &YEventLock();
        params.name = library.GetName();
        auto initialize = reinterpret_cast<YLibraryInitializeFunction>(
            library.GetFunction(kYLibraryInitializeName));
        // A library without this export is no error; it simply gets no service entry.
        if (initialize)
            library.SetServiceEntry(initialize(&params));
    });
}
