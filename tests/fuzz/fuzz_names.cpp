// Entry names of payloads and state files, and shortcut folder names: every name the checks
// accept, as the system text it becomes, stays inside its folder. Runs in uninstall mode against
// a folder that does not exist, so nothing on the machine is touched.
#include "app/YFileProcessor.h"
#include "app/YShortcuts.h"
#include "tests/fuzz/YFuzzSupport.h"

#include <filesystem>

namespace {

const std::string kFolder = "/nonexistent-ysetup-fuzz/a/b/c/in";

bool Inside(const YString& name)
{
    namespace fs = std::filesystem;
    std::string system = YToSystemText(name);
    for (char& c : system)
        c = c == '\\' ? '/' : c;
    const fs::path resolved = (fs::path(kFolder) / system).lexically_normal();
    const std::string relative = resolved.lexically_relative(kFolder).string();
    const bool climbs = relative == ".." || relative.rfind("../", 0) == 0;
    return !relative.empty() && !climbs && system.find('\0') == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YFuzzInput input(data, size);
    const uint8_t mode = input.Byte();
    const std::string bytes = input.Rest();
    // Names come as UTF-8 (payload index, state file) or as raw units (any other source).
    const YString name = mode & 1 ? YString::FromUnits(reinterpret_cast<const YChar*>(bytes.data()),
                                                       int(bytes.size() / 2))
                                  : YFuzzText(bytes);

    YXMLItem element;
    element.name = "files";
    YXMLItem* entry = element.AddSubItem(mode & 2 ? "dir" : "file");
    entry->SetAttribute("name", name);
    entry->SetAttribute("op", "delete");
    YStringListPair options;
    options.uninstall = 1;
    YFileProcessor processor;
    bool accepted = true;
    try {
        processor.ExecuteFileOperations(YFromSystemText(kFolder), &element, 1, options);
    } catch (const YException&) {
        accepted = false;
    }
    // The empty name of a file takes the folder's own last part, which is inside by definition.
    if (accepted && !name.IsEmpty())
        Y_FUZZ_CHECK(Inside(name), "an accepted entry name stays inside its folder");

    YXMLItem shortcuts;
    shortcuts.name = "install";
    shortcuts.AddSubItem("shortcutdirectory")->SetAttribute("name", name);
    YShortcutSettings settings;
    accepted = true;
    try {
        YRemoveShortcuts(settings, YFromSystemText(kFolder), &shortcuts);
    } catch (const YException&) {
        accepted = false;
    }
    if (accepted)
        Y_FUZZ_CHECK(Inside(name), "an accepted shortcut folder name stays inside the menu");
    return 0;
}
