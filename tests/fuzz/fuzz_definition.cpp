// The setup definition's views over hostile documents: every reading of the root, pages,
// configurations, directories, components with their copies, entries and shortcuts, and every
// path expanded with the path macros. Required attributes that are missing throw; nothing else
// may go wrong.
#include "app/YPathMacros.h"
#include "app/YSetupDefinition.h"
#include "app/YUpdateContext.h"
#include "tests/fuzz/YFuzzSupport.h"

namespace {

// Swallows YException only. A throw skips the remaining calls of the same lambda, so getters that
// should be tried regardless of each other go into separate calls. A broken Y_FUZZ_CHECK still
// ends the run, as abort is not an exception.
template <class Action> void Try(Action&& action)
{
    try {
        action();
    } catch (const YException&) {
    }
}

const YPathMacros& Macros()
{
    // Built on the first call and shared by all later inputs. The "loop" macro names itself:
    // replacing {loop} once gives {loop}/x, which holds the macro again, so a path using it tests
    // that expansion comes to an end.
    static YPathMacros macros = [] {
        YPathMacros table;
        table.CreatePathMacros();
        table.AddPathMacro("main", "/opt/Product");
        table.AddPathMacro("loop", "{loop}/x");
        return table;
    }();
    return macros;
}

void Expand(const YString& path)
{
    Try([&] { Macros().ExpandMacros(path); });
}

void ReadShortcuts(const YDefinitionShortcutGroup& group, int depth)
{
    for (const YDefinitionShortcut& shortcut : group.GetShortcuts()) {
        Try([&] { shortcut.GetName(); });
        Try([&] { Expand(shortcut.GetDestination()); });
        Try([&] { shortcut.GetPreset(); shortcut.GetArguments(); shortcut.IsDesktop(); });
    }
    for (const YDefinitionShortcutDirectory& directory : group.GetShortcutDirectories()) {
        Try([&] { directory.GetName(); });
        // The nesting depth comes from the document, so recursion is bounded to protect the stack.
        // Starting at 0, groups down to depth 64 are read; a directory found there still has its
        // name read but is not entered.
        if (depth < 64)
            ReadShortcuts(directory, depth + 1);
    }
}

void ReadEntries(const std::vector<YXMLItem*>& entries, int depth)
{
    for (YXMLItem* entry : entries) {
        if (YString::CompareNoCase(entry->name, "file") == 0) {
            const YDefinitionFile file(entry);
            Try([&] { file.GetName(); file.GetFileName(); });
            Try([&] { file.GetOp(); file.GetOperation(); });
            Try([&] { file.GetFileStart(); file.GetFileSize(); });
        } else {
            // Whatever is not named "file", ignoring case, is read as a directory, unknown element
            // names included.
            const YDefinitionDir dir(entry);
            Try([&] { dir.GetName(); dir.GetOp(); dir.GetOperation(); dir.IsRewritable(); });
            // Same bound as in ReadShortcuts, against deeply nested directories.
            if (depth < 64)
                ReadEntries(dir.GetEntries(), depth + 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // There is no selector byte here: the whole input is the document. root is declared before the
    // definition built on it and so outlives it.
    std::unique_ptr<YXMLItem> root = YFuzzDocument(std::string(reinterpret_cast<const char*>(data), size));
    if (!root)
        return 0;
    YSetupDefinition definition(*root);
    Try([&] { definition.GetName(); definition.GetInstallationName(); });
    Try([&] { definition.GetId(); });
    Try([&] { definition.GetExitConfirm(); definition.HasUpdateAddress(); definition.GetUpdateAddress(); });
    Try([&] {
        YString host, prefix;
        uint16_t port = 0;
        bool secure = false;
        // An exception from reading or splitting the address skips both checks below, so they
        // apply only to addresses that were accepted. The shortest prefix that passes is "/?"; the
        // length is tested first, which keeps both index reads in range.
        YSplitUpdateAddress(definition.GetUpdateAddress(), host, port, secure, prefix);
        // Whatever the address, the request's path starts at the root and ends ready for the
        // parameters; the host never carries a path.
        Y_FUZZ_CHECK(prefix.GetLength() >= 2 && prefix[0] == u'/' &&
                         prefix[prefix.GetLength() - 1] == u'?',
                     "the request prefix is a path ending in ?");
        Y_FUZZ_CHECK(host.Find(u'/') < 0, "the host holds no path");
    });
    Try([&] { definition.GetTime(); });
    Try([&] { Expand(definition.GetMainPath()); });
    Try([&] { definition.IsAdminRights(); definition.IsUpdatePackage(); });
    Try([&] { definition.GetUninstallNames(); });
    // The lookups run outside Try, so an exception from one would leave the target and end the
    // run. A page that is absent is skipped.
    for (const auto& page : {definition.FindOnStart(), definition.FindOnSuccess(),
                             definition.FindOnAbort(), definition.FindOnError()}) {
        if (!page)
            continue;
        // Each step is read through both views whatever its kind, so each view also meets elements
        // meant for the other.
        for (YXMLItem* step : page->GetSteps()) {
            const YDefinitionInfo info(step);
            Try([&] { info.GetType(); info.GetTitle("Title"); });
            const YDefinitionExecute execute(step);
            Try([&] { Expand(execute.GetDestination()); execute.IsWait(); execute.IsEnabled(); });
        }
    }
    Try([&] {
        if (auto licence = definition.FindLicence()) {
            licence->GetAgreeText();
            licence->GetFileStart();
            licence->GetFileSize();
        }
    });
    Try([&] {
        if (auto image = definition.FindTopImage())
            image->GetFileStart();
    });
    // The list is fetched outside Try, and only the readings of its items are guarded. The same
    // holds for the directories, components, copies and extension rules below: a document that
    // makes one of these lists throw ends the run as a failure.
    for (const YDefinitionConfiguration& configuration : definition.GetConfigurations())
        Try([&] { configuration.GetId(); configuration.GetName(); configuration.IsX64(); });
    for (const YDefinitionDirectory& directory : definition.GetDirectories()) {
        Try([&] { directory.GetId(); directory.GetName(); });
        Try([&] { Expand(directory.GetDefault()); directory.GetDefaultAlternatives(); });
        Try([&] { Expand(directory.GetPath()); });
    }
    for (const YDefinitionComponent& component : definition.GetComponents()) {
        Try([&] { component.GetName(); component.IsPreselectedFor("typical"); });
        // Destination and current path are expanded in separate calls, so a missing one does not
        // keep the other from being tried.
        Try([&] { Expand(component.GetDestination()); });
        Try([&] { Expand(component.GetCurrentPath()); });
        Try([&] { component.GetSourcePath(); component.IsRemoveLastFileFromPath(); });
        for (const YDefinitionCopy& copy : component.GetCopies()) {
            Try([&] { Expand(copy.GetDestination()); });
            for (const YDefinitionExtension& rule : copy.GetExtensions())
                Try([&] { rule.GetSource(); rule.GetTarget(); });
        }
        ReadEntries(component.GetEntries(), 0);
    }
    // The root group counts as depth 0, as do the entries directly under a component.
    ReadShortcuts(definition.GetShortcutRoot(), 0);
    Try([&] {
        if (auto update = definition.FindExecuteUpdate())
            update->IsEnabled();
    });
    return 0;
}
