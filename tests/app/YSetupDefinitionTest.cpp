/*
 * Checks how a setup definition is read from an XML tree, and how that tree is saved and loaded
 * again as the state of an installation. The readers and setters work directly on the parsed tree,
 * so its root must outlive the definition, and a changed value reaches the disk when the root is
 * saved. The first tests run tables of small XML texts through one helper that turns a value or a
 * failure into comparable text. The later ones change a tree, save it, and compare both the bytes
 * on disk and the tree loaded back. The last ones make saves fail or race them, and look at the
 * message, the leftovers and a file outside the folder.
 */
#include "app/YSetupDefinition.h"
#include "app/YReplacingFile.h"
#include "tests/app/YAppTestSupport.h"
#include "tests/app/YTemporarySwapTestSupport.h"
#include "tests/support/YReadFile.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTestText.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Every reader's result as text: flags "1" or "0", numbers in decimal.
using Reader = std::function<YString(YSetupDefinition&)>;

// Flags and numbers become text so that one table can hold them beside strings, with a single type
// for what is expected.
YString Bit(bool flag) { return flag ? "1" : "0"; }
YString NumberText(int64_t value) { return YString::FromInt64(value); }

// What a reader gives on the definition, or "!" with the failure.
std::string Read(const std::string& xml, const Reader& reader)
{
    // Each call parses its own tree, so a reader that changes it, as CreateExecuteUpdate does,
    // leaves nothing behind for the next case. The root is declared before the definition and
    // therefore outlives it.
    auto root = ParseXML(xml);
    YSetupDefinition definition(*root);
    std::string result;
    std::string failure = Failure([&] { result = Utf8(reader(definition)); });
    // An empty failure means the reader returned normally. A value that is empty thus gives "",
    // while a missing attribute gives text such as "!Could not find required attribute (id)./0",
    // and the two cannot be mixed up.
    return failure.empty() ? result : "!" + failure;
}

// This helper and those below take the first element with at(), which throws on an empty list
// instead of reading past its end. The XML of a case must therefore hold the element its reader
// asks for.
YDefinitionComponent Component(YSetupDefinition& d) { return d.GetComponents().at(0); }
YDefinitionCopy Copy(YSetupDefinition& d) { return Component(d).GetCopies().at(0); }
YDefinitionFile File(YSetupDefinition& d)
{
    // Entries are plain XML items, files and folders alike, so the caller picks the wrapper. The
    // first entry of the fixture has to be a file for this to fit.
    return YDefinitionFile(Component(d).GetEntries().at(0));
}
YDefinitionDirectory Directory(YSetupDefinition& d) { return d.GetDirectories().at(0); }
YDefinitionConfiguration Configuration(YSetupDefinition& d) { return d.GetConfigurations().at(0); }
YDefinitionShortcut Shortcut(YSetupDefinition& d) { return d.GetShortcutRoot().GetShortcuts().at(0); }
YDefinitionExecute Execute(YSetupDefinition& d)
{
    // The search for the start block gives an optional result that is used here without a check,
    // so the XML needs an onstart element whose first step is an execute.
    return YDefinitionExecute(d.FindOnStart()->GetSteps().at(0));
}

// Each element with nothing but what it requires.
const std::string kMinimal = R"(<install name="Product">
    <onstart><execute destination="{temp}/readme.txt"/></onstart>
    <licence filestart="10" filesize="20"/>
    <configuration id="std" name="Standard"/>
    <directory id="main" name="Main" default="{programfiles}/Product"/>
    <files destination="{main}"><file name="a.bin" op="create" filestart="0" filesize="5"/>
        <copy destination="{main}/copy"/></files>
    <shortcut name="Run" destination="{main}/a.bin"/>
    </install>)";

} // namespace

// Runs on the minimal definition above, where the optional attributes are left out. Defaults
// differ by element: "enabled" is 1 for an execute step but 0 for a component or a copy, so a
// default shared between them would fail here.
TEST(YSetupDefinition, OptionalAttributesReadTheirDefaults)
{
    struct Case { const char* what; Reader read; const char* expected; };
    // Some rows depend on more than one element: the component has no name and takes "Product"
    // from the root. A component without "configurations" counts as preselected for any id, which
    // is not the same as an empty list. The row that creates an executeupdate element comes before
    // the one that expects none, and this works because each row has its own tree.
    const Case cases[] = {
        {"installationname", [](auto& d) { return d.GetInstallationName(); }, "Product"},
        {"exitconfirm", [](auto& d) { return d.GetExitConfirm(); },
         "Are you sure you want to exit the installation."},
        {"updateaddress", [](auto& d) { return d.GetUpdateAddress(); }, ""},
        {"has updateaddress", [](auto& d) { return Bit(d.HasUpdateAddress()); }, "0"},
        {"update package", [](auto& d) { return Bit(d.IsUpdatePackage()); }, "0"},
        {"execute wait", [](auto& d) { return Bit(Execute(d).IsWait()); }, "0"},
        {"execute enabled", [](auto& d) { return Bit(Execute(d).IsEnabled()); }, "1"},
        {"agreetext", [](auto& d) { return d.FindLicence()->GetAgreeText(); },
         "I agree to the licence terms."},
        {"configuration windows", [](auto& d) { return Bit(Configuration(d).IsWindows()); }, "1"},
        {"configuration setup", [](auto& d) { return Bit(Configuration(d).IsSetup()); }, "1"},
        {"configuration x64", [](auto& d) { return Bit(Configuration(d).IsX64()); }, "0"},
        {"directory windows", [](auto& d) { return Bit(Directory(d).IsWindows()); }, "1"},
        {"files name", [](auto& d) { return Component(d).GetName(); }, "Product"},
        {"files required", [](auto& d) { return Bit(Component(d).IsRequired()); }, "0"},
        {"files windows", [](auto& d) { return Bit(Component(d).IsWindows()); }, "1"},
        {"files enabled", [](auto& d) { return Bit(Component(d).IsEnabled()); }, "0"},
        {"files createpath", [](auto& d) { return Bit(Component(d).IsCreatePath()); }, "1"},
        {"files rewritable", [](auto& d) { return Bit(Component(d).IsRewritable()); }, "1"},
        {"files uninstall", [](auto& d) { return Bit(Component(d).IsUninstall()); }, "1"},
        {"files ignoresubdirs", [](auto& d) { return Bit(Component(d).IsIgnoreSubdirs()); }, "0"},
        {"files removelastfilefrompath",
         [](auto& d) { return Bit(Component(d).IsRemoveLastFileFromPath()); }, "0"},
        {"files configurations",
         [](auto& d) { return Bit(Component(d).IsPreselectedFor("any")); }, "1"},
        {"copy enabled", [](auto& d) { return Bit(Copy(d).IsEnabled()); }, "0"},
        {"copy windows", [](auto& d) { return Bit(Copy(d).IsWindows()); }, "1"},
        {"copy createpath", [](auto& d) { return Bit(Copy(d).IsCreatePath()); }, "1"},
        {"copy ignoresubdirs", [](auto& d) { return Bit(Copy(d).IsIgnoreSubdirs()); }, "0"},
        {"shortcut arguments", [](auto& d) { return Shortcut(d).GetArguments(); }, ""},
        {"shortcut desktop", [](auto& d) { return Bit(Shortcut(d).IsDesktop()); }, "0"},
        {"shortcut preset", [](auto& d) { return Shortcut(d).GetPreset(); }, ""},
        {"executeupdate enabled",
         [](auto& d) { return Bit(d.CreateExecuteUpdate().IsEnabled()); }, "1"},
        {"no executeupdate", [](auto& d) { return Bit(d.FindExecuteUpdate().has_value()); }, "0"},
        {"no onsuccess", [](auto& d) { return Bit(d.FindOnSuccess().has_value()); }, "0"},
        {"no topimage", [](auto& d) { return Bit(d.FindTopImage().has_value()); }, "0"},
    };
    // The row's label goes into the message, since a bare "1" against "0" would not tell which
    // attribute went wrong.
    for (const Case& c : cases)
        EXPECT_EQ(Read(kMinimal, c.read), c.expected) << c.what;
}

// A required attribute that is absent must fail under its own name, not read as empty or zero. The
// XML of a row leaves out the attribute it expects to see named, and often includes its neighbours
// to show that they do not matter.
TEST(YSetupDefinition, MissingRequiredAttributesAreNamed)
{
    struct Case { const char* xml; Reader read; const char* attribute; };
    // Two rows show where a fallback ends. The copy fails although the root is named "P", so it
    // looks at the component's own attribute and not at the name the component would borrow from
    // the root. The file with an empty name turns to the "path" of the component holding it, and
    // it is that attribute the failure names.
    const Case cases[] = {
        {"<install/>", [](auto& d) { return d.GetName(); }, "name"},
        // "name" is read first, so it is required even beside "installationname".
        {R"(<install installationname="Old"/>)", [](auto& d) { return d.GetInstallationName(); },
         "name"},
        {"<install/>", [](auto& d) { return d.GetId(); }, "id"},
        {"<install/>", [](auto& d) { return d.GetTime().ToText(); }, "time"},
        {"<install/>", [](auto& d) { return d.GetMainPath(); }, "mainpath"},
        {"<install/>", [](auto& d) { return Bit(d.IsAdminRights()); }, "adminrights"},
        {"<install><onstart><execute/></onstart></install>",
         [](auto& d) { return Execute(d).GetDestination(); }, "destination"},
        {"<install><licence filesize=\"1\"/></install>",
         [](auto& d) { return NumberText(d.FindLicence()->GetFileStart()); }, "filestart"},
        {"<install><topimage filestart=\"1\"/></install>",
         [](auto& d) { return NumberText(d.FindTopImage()->GetFileSize()); }, "filesize"},
        {"<install><configuration name=\"n\"/></install>",
         [](auto& d) { return Configuration(d).GetId(); }, "id"},
        {"<install><configuration id=\"i\"/></install>",
         [](auto& d) { return Configuration(d).GetName(); }, "name"},
        {"<install><directory id=\"i\" name=\"n\"/></install>",
         [](auto& d) { return Directory(d).GetDefault(); }, "default"},
        {"<install><directory id=\"i\" name=\"n\" default=\"x\"/></install>",
         [](auto& d) { return Directory(d).GetPath(); }, "path"},
        {"<install><files/></install>", [](auto& d) { return Component(d).GetDestination(); },
         "destination"},
        {"<install><files/></install>", [](auto& d) { return Component(d).GetCurrentPath(); },
         "currentpath"},
        {"<install><files/></install>", [](auto& d) { return Component(d).GetName(); }, "name"},
        // A copy without a name takes its component's, which must then have one.
        {"<install name=\"P\"><files><copy/></files></install>",
         [](auto& d) { return Copy(d).GetName(); }, "name"},
        {"<install><files><file name=\"a\" op=\"create\" filesize=\"1\"/></files></install>",
         [](auto& d) { return NumberText(File(d).GetFileStart()); }, "filestart"},
        {"<install><files><file name=\"a\"/></files></install>",
         [](auto& d) { return File(d).GetOp(); }, "op"},
        {"<install><files><file op=\"leave\"/></files></install>",
         [](auto& d) { return File(d).GetName(); }, "name"},
        {"<install><files><file name=\"\" op=\"leave\"/></files></install>",
         [](auto& d) { return File(d).GetFileName(); }, "path"},
        {"<install><files><copy><extension src=\"a\"/></copy></files></install>",
         [](auto& d) { return Copy(d).GetExtensions().at(0).GetTarget(); }, "dst"},
        {"<install><shortcut name=\"n\"/></install>",
         [](auto& d) { return Shortcut(d).GetDestination(); }, "destination"},
        {"<install><shortcutdirectory/></install>",
         [](auto& d) { return d.GetShortcutRoot().GetShortcutDirectories().at(0).GetName(); },
         "name"},
    };
    for (const Case& c : cases) {
        // The whole text is compared: the "!" from Read, the message with the attribute in
        // brackets, and the number after the slash. A change to the wording or the number breaks
        // these rows.
        EXPECT_EQ(Read(c.xml, c.read),
                  "!Could not find required attribute (" + std::string(c.attribute) + ")./0")
            << c.xml;
    }
}

// Reading takes an optional minus sign and then digits, and stops at the first other character:
// "2x" gives 2 and "abc" gives 0. Leading blanks and a plus sign are not skipped, so " 1" and "+1"
// give 0. A flag is set when the number is not zero, which makes "-1" true.
TEST(YSetupDefinition, FlagsAndNumbersAreTheDecimalReadingOfTheirText)
{
    struct Case { const char* value; bool flag; int64_t number; };
    // An empty value is a present attribute that reads as 0, not a missing one, so it does not
    // fail even where the attribute is required. The value 9000000000 is above the 32-bit range
    // and would come back changed if a number were narrowed on the way.
    const Case cases[] = {
        {"1", true, 1},    {"0", false, 0},   {"", false, 0},     {"abc", false, 0},
        {"-1", true, -1},  {"01", true, 1},   {"2x", true, 2},    {" 1", false, 0},
        {"+1", false, 0},  {"-", false, 0},   {"9000000000", true, 9000000000},
    };
    for (const Case& c : cases) {
        // A value that is there wins over every default, whatever the default.
        const std::string xml = std::string("<install adminrights=\"") + c.value +
                                "\"><files enabled=\"" + c.value + "\" createpath=\"" + c.value +
                                "\"><file name=\"f\" op=\"create\" filestart=\"" + c.value +
                                "\" filesize=\"1\"/></files></install>";
        // The four readers cover the different kinds of default: "adminrights" and "filestart"
        // have none, "enabled" falls back to 0 and "createpath" to 1.
        EXPECT_EQ(Read(xml, [](auto& d) { return Bit(d.IsAdminRights()); }), c.flag ? "1" : "0")
            << c.value;
        EXPECT_EQ(Read(xml, [](auto& d) { return Bit(Component(d).IsEnabled()); }),
                  c.flag ? "1" : "0") << c.value;
        // The telling cases here are those that read as 0, such as "" and "abc": the default is 1,
        // so falling back to it for odd text would show.
        EXPECT_EQ(Read(xml, [](auto& d) { return Bit(Component(d).IsCreatePath()); }),
                  c.flag ? "1" : "0") << c.value;
        EXPECT_EQ(Read(xml, [](auto& d) { return NumberText(File(d).GetFileStart()); }),
                  std::to_string(c.number)) << c.value;
    }
}

// Element names, attribute names and keyword values are all written in mixed case, while ordinary
// text such as a title or a file extension has to come back as written.
TEST(YSetupDefinition, NamesAndKeywordsReadWithoutRegardToCase)
{
    const std::string xml = R"(<INSTALL NAME="Product" InstallationName="Inst">
        <OnStart><Info Type="INTRODUCTION"/><EXECUTE Destination="d" Wait="1"/></OnStart>
        <OnError><info type="Érror" title="Oops"/><info type="other"/></OnError>
        <Configuration Id="std" Name="Standard" X64="1"/>
        <Files Name="Core" Destination="{main}" ENABLED="1" Configurations="Std,Pro">
            <File Name="a" Op="CREATE" FileStart="7" FileSize="9"/>
            <Dir Name="sub" Op="Delete"><FILE name="b" op="Leave"/></Dir>
            <Copy Destination="{x}"><Extension Src="dll" Dst="so"/></Copy>
        </Files>
        <ShortcutDirectory Name="Menu"><Shortcut Name="Uninstall" Preset="uninstall"/>
        </ShortcutDirectory>
        <UpdateInformation/>
        </INSTALL>)";
    auto root = ParseXML(xml);
    YSetupDefinition definition(*root);
    EXPECT_EQ(Utf8(definition.GetInstallationName()), "Inst");
    EXPECT_TRUE(definition.IsUpdatePackage());

    // The steps are pointers to items of the tree, in document order and of mixed kinds. The size
    // is asserted first because the lines after it index the list directly.
    std::vector<YXMLItem*> steps = definition.FindOnStart()->GetSteps();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(YDefinitionInfo(steps[0]).GetType(), YInfoType::Introduction);
    EXPECT_TRUE(YDefinitionExecute::Is(*steps[1]));
    EXPECT_TRUE(YDefinitionExecute(steps[1]).IsWait());
    steps = definition.FindOnError()->GetSteps();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(YDefinitionInfo(steps[0]).GetType(), YInfoType::Error) << "accents fold too";
    // The argument is the title to use when the element has none. This item has its own and keeps
    // it; the next one has none and gets the argument back.
    EXPECT_EQ(Utf8(YDefinitionInfo(steps[0]).GetTitle("Built in")), "Oops");
    // An unknown type reads as None and does not fail, so a definition with a type this code does
    // not know can still be read.
    EXPECT_EQ(YDefinitionInfo(steps[1]).GetType(), YInfoType::None);
    EXPECT_EQ(Utf8(YDefinitionInfo(steps[1]).GetTitle("Built in")), "Built in");

    EXPECT_TRUE(definition.GetConfigurations().at(0).IsX64());
    YDefinitionComponent component = definition.GetComponents().at(0);
    EXPECT_TRUE(component.IsEnabled());
    // The list holds "Std,Pro" and the id is "STD", so the ids in the list are compared without
    // regard to case as well.
    EXPECT_TRUE(component.IsPreselectedFor("STD"));
    std::vector<YXMLItem*> entries = component.GetEntries();
    ASSERT_EQ(entries.size(), 2u) << "files and folders, not the copy";
    // The kind is asserted before the item is wrapped, so that a wrong order of entries stops the
    // test here and does not show up as odd values later.
    ASSERT_TRUE(YDefinitionFile::Is(*entries[0]));
    EXPECT_EQ(YDefinitionFile(entries[0]).GetOperation(), YDefinitionOp::Create);
    EXPECT_EQ(YDefinitionFile(entries[0]).GetFileSize(), 9);
    ASSERT_TRUE(YDefinitionDir::Is(*entries[1]));
    YDefinitionDir dir(entries[1]);
    EXPECT_EQ(dir.GetOperation(), YDefinitionOp::Delete);
    // Folders nest: the entries of a folder are read in the same way as those of a component, here
    // a file with a mixed-case "Leave".
    EXPECT_EQ(YDefinitionFile(dir.GetEntries().at(0)).GetOperation(), YDefinitionOp::Leave);
    YDefinitionCopy copy = component.GetCopies().at(0);
    EXPECT_EQ(Utf8(copy.GetName()), "Core") << "a copy without a name joins its component";
    EXPECT_EQ(Utf8(copy.GetExtensions().at(0).GetTarget()), "so");

    YDefinitionShortcutDirectory menu =
        definition.GetShortcutRoot().GetShortcutDirectories().at(0);
    EXPECT_EQ(Utf8(menu.GetName()), "Menu");
    EXPECT_EQ(Utf8(menu.GetShortcuts().at(0).GetPreset()), "uninstall");
}

// Covers the rules that a table of single attributes would not show: repeated elements, list
// matching, names taken from a path, and keywords that mean something for a file but not for a
// folder.
TEST(YSetupDefinition, ReadersFollowTheirRules)
{
    auto root = ParseXML(R"(<install name="P">
        <uninstall>Old One</uninstall><uninstall>Older</uninstall>
        <directory id="d" name="D" default="{programfiles}/P">First choice
            <default>/opt/a</default><default>/opt/b</default></directory>
        <files name="A" configurations="std, pro" path="src/bin/tool.exe" destination="x">
            <file name="" op="update" filestart="0" filesize="1"/>
            <dir name="sub" op="create"><file name="" op="keep"/></dir>
            <dir name="other" op="update"/></files>
        <files name="B" configurations="" destination="x"/>
        </install>)");
    YSetupDefinition definition(*root);
    // The attribute is set on the tree after the definition was built, and the definition sees it:
    // values are looked up when asked for, not copied at the start.
    root->SetAttribute("time", "2011-02-03 04:05:06");
    EXPECT_EQ(Utf8(definition.GetTime().ToText()), "2011-02-03 04:05:06");
    // Repeated elements come back in document order, so "Old One" is first.
    YStringList uninstall = definition.GetUninstallNames();
    ASSERT_EQ(uninstall.GetCount(), 2);
    EXPECT_EQ(Utf8(uninstall[0]), "Old One");

    YDefinitionDirectory directory = definition.GetDirectories().at(0);
    // The text is the directory's own, without the line break and blanks that follow it in the XML
    // and without the text of the nested default elements.
    EXPECT_EQ(Utf8(directory.GetText()), "First choice");
    YStringList alternatives = directory.GetDefaultAlternatives();
    // Only the nested elements count as alternatives. The "default" attribute of the same
    // directory is read separately and does not add a third.
    ASSERT_EQ(alternatives.GetCount(), 2);
    EXPECT_EQ(Utf8(alternatives[1]), "/opt/b");

    std::vector<YDefinitionComponent> components = definition.GetComponents();
    struct Case { int component; const char* id; bool preselected; };
    // The list "std, pro" is split at the comma and its parts are not trimmed, so the second id is
    // " pro" with its blank and "pro" does not match. Component 1 has an empty list and is
    // preselected for nothing, whereas a component without the attribute is preselected for any
    // id.
    for (Case c : {Case{0, "std", true}, {0, "pro", false}, {0, " pro", true}, {0, "", false},
                   {1, "std", false}, {1, "", false}}) {
        EXPECT_EQ(components[size_t(c.component)].IsPreselectedFor(c.id), c.preselected)
            << c.component << " '" << c.id << "'";
    }

    std::vector<YXMLItem*> entries = components[0].GetEntries();
    // With an empty name the file takes the last part of its component's path: "src/bin/tool.exe"
    // gives "tool.exe".
    EXPECT_EQ(Utf8(YDefinitionFile(entries[0]).GetFileName()), "tool.exe");
    YDefinitionDir sub(entries[1]);
    EXPECT_EQ(sub.GetOperation(), YDefinitionOp::Create);
    YDefinitionFile keep(sub.GetEntries().at(0));
    // The keyword "keep" is not known and reads as Other, again without a failure.
    EXPECT_EQ(keep.GetOperation(), YDefinitionOp::Other);
    // The file lies in the folder "sub", which has no path. The search ends there and does not go
    // on to the component, whose path would have given "tool.exe".
    EXPECT_EQ(Failure([&] { keep.GetFileName(); }),
              "Could not find required attribute (path)./0") << "the holding folder's path";
    EXPECT_EQ(YDefinitionDir(entries[2]).GetOperation(), YDefinitionOp::Other)
        << "a folder has no update";
}

// A state is the authored definition plus what the installation adds. Elements and attributes that
// these readers do not use have to pass through a save unchanged.
TEST(YSetupState, RunTimeAttributesAndUnknownContentSurviveASaveAndLoad)
{
    YTestSandbox dir;
    const std::string path = dir.Path("setup.state");
    auto root = ParseXML(R"(<install name="Product" tooldate="2011-02-03" os="win32">
        <macfiles destination="/Applications"><file name="x" op="create" hash="abc"/></macfiles>
        <directory id="main" name="Main" default="{programfiles}/P" note="kept"/>
        <files name="Core" destination="{main}" Extra="1"><bookkeeping a="1">text</bookkeeping>
            <copy destination="{main}/c"/></files>
        <onsuccess><execute destination="x"/></onsuccess>
        </install>)");
    // Taken before any setter runs, so that the last check can show that "mainpath" was added by
    // the setter and did not come with the XML.
    const std::string authored = Serialized(*root);
    {
        YSetupDefinition definition(*root);
        definition.GetDirectories().at(0).SetPath("/opt/Product");
        YDefinitionComponent component = definition.GetComponents().at(0);
        component.SetEnabled(true);
        component.SetCurrentPath("/opt/Product");
        // Turning a copy off matches its default, but turning off the execute step and the
        // executeupdate goes against theirs. Those values have to be written, or they would read
        // as on after loading.
        component.GetCopies().at(0).SetEnabled(false);
        YDefinitionExecute(definition.FindOnSuccess()->GetSteps().at(0)).SetEnabled(false);
        // There is no executeupdate element in the XML, so this call also adds the element to the
        // tree that is saved.
        definition.CreateExecuteUpdate().SetEnabled(false);
        definition.SetMainPath("/opt/Product");
        definition.SetAdminRights(1);
    }
    // The root is saved, not the definition, which is already out of scope; the setters have left
    // their values in the tree.
    YSaveSetupState(*root, YFromSystemText(path));

    YXMLItem loaded;
    loaded.LoadFromFile(YFromSystemText(path));
    // Comparing the serialized trees covers content that has no reader of its own and values not
    // checked one by one below, such as the disabled execute step.
    EXPECT_EQ(Serialized(loaded), Serialized(*root));
    YSetupDefinition state(loaded);
    EXPECT_EQ(Utf8(state.GetMainPath()), "/opt/Product");
    EXPECT_TRUE(state.IsAdminRights());
    EXPECT_EQ(Utf8(state.GetDirectories().at(0).GetPath()), "/opt/Product");
    EXPECT_TRUE(state.GetComponents().at(0).IsEnabled());
    EXPECT_FALSE(state.GetComponents().at(0).GetCopies().at(0).IsEnabled());
    EXPECT_FALSE(state.FindExecuteUpdate()->IsEnabled());
    const std::string saved = YReadFile(path);
    // These are looked for in the raw file, so the spelling counts too: "Extra" keeps its capital
    // although attribute names are matched without regard to case.
    for (const char* kept : {"tooldate=\"2011-02-03\"", "<macfiles", "hash=\"abc\"",
                             "note=\"kept\"", "Extra=\"1\"", "<bookkeeping a=\"1\">text"})
        EXPECT_NE(saved.find(kept), std::string::npos) << kept;
    for (const char* added : {"mainpath=\"/opt/Product\"", "adminrights=\"1\"",
                              "currentpath=\"/opt/Product\"", "<executeupdate enabled=\"0\""})
        EXPECT_NE(saved.find(added), std::string::npos) << added;
    EXPECT_EQ(authored.find("mainpath"), std::string::npos);
}

TEST(YSetupState, AccentedTextsRoundTripInUtf8)
{
    YTestSandbox dir;
    const std::string path = dir.Path("setup.state");
    // The literal is split before "ber" because a hex escape takes as many hex digits as follow:
    // in "\x9Cber" the letters b and e would become part of the number.
    auto root = ParseXML("<install name=\"Caf\xC3\xA9 \xC3\x9C" "ber\">"
                         "<directory id=\"main\" name=\"Dossier \xC3\xA9t\xC3\xA9\" "
                         "default=\"x\">Fen\xC3\xAAtre \xE2\x82\xAC</directory></install>");
    YSetupDefinition definition(*root);
    definition.SetMainPath(YString(u"/opt/Caf\u00E9 \u00DCber/\u00C5ngstr\u00F6m"));
    YSaveSetupState(*root, YFromSystemText(path));

    const std::string bytes = YReadFile(path);
    // Searching backwards from position 0 can only match at the start, so this requires the
    // declaration to be the first bytes of the file, with no byte order mark ahead of it.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
    // Accented letters stand in the record as plain UTF-8 bytes and not as character references.
    EXPECT_NE(bytes.find("name=\"Caf\xC3\xA9 \xC3\x9C" "ber\""), std::string::npos);
    EXPECT_NE(bytes.find("mainpath=\"/opt/Caf\xC3\xA9 \xC3\x9C" "ber/\xC3\x85ngstr\xC3\xB6m\""),
              std::string::npos);

    YXMLItem loaded;
    loaded.LoadFromFile(YFromSystemText(path));
    YSetupDefinition state(loaded);
    // The comparison is made in UTF-16 units, so a letter decoded as two wrong ones would show
    // even if it happened to be encoded back to the same bytes.
    EXPECT_EQ(U16(state.GetName()), u"Caf\u00E9 \u00DCber");
    EXPECT_EQ(U16(state.GetMainPath()), u"/opt/Caf\u00E9 \u00DCber/\u00C5ngstr\u00F6m");
    EXPECT_EQ(U16(state.GetDirectories().at(0).GetName()), u"Dossier \u00E9t\u00E9");
    EXPECT_EQ(U16(state.GetDirectories().at(0).GetText()), u"Fen\u00EAtre \u20AC");
}

// A folder's name is bytes, UTF-8 or not. Every path of the record reads back byte for byte; a
// byte that is no UTF-8 is written as the reference of the unit that stands for it, which every
// reader of records turns back into that unit, and valid UTF-8 stays as it is.
TEST(YSetupState, PathsOfAnyBytesReadBackByteForByte)
{
    struct Case {
        const char* what;
        std::string name;
        std::string written;  // as it stands in the record
    };
    // A byte that is not part of valid UTF-8 becomes the unit 0xDC00 plus its value: 0xE9 gives
    // 56320 + 233 = 56553. The bytes ED B3 A9 would decode to the unit DCE9, which already stands
    // for the single byte E9, so they are escaped one by one to keep the two names apart. Tabs and
    // line ends are written as references because an XML parser turns them into blanks when they
    // stand bare in an attribute.
    const Case cases[] = {
        {"a byte that is no UTF-8", "caf\xE9", "caf&#56553;"},
        {"a carriage return", "a\rb", "a&#13;b"},
        {"a line feed", "a\nb", "a&#10;b"},
        {"a tab", "a\tb", "a&#9;b"},
        {"an ampersand and quotes", "a & \"b\" 'c' <d>", "a &amp; &quot;b&quot; &apos;c&apos; &lt;d&gt;"},
        {"a lone lead byte at the end", "notes\xC3", "notes&#56515;"},
        {"a cut sequence at the end", "notes\xE2\x82", "notes&#56546;&#56450;"},
        {"a surrogate's UTF-8 bytes", "\xED\xB3\xA9", "&#56557;&#56499;&#56489;"},
        {"valid UTF-8", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YTestSandbox dir;
        const std::string path = dir.Path("setup.state");
        // The odd name sits in the middle of the path, so a cut sequence at its end is followed by
        // "/" and must not swallow it.
        const std::string main = "/opt/" + c.name + "/P";
        auto root = ParseXML(R"(<install name="P" adminrights="1">
            <directory id="main" name="Main" default="{programfiles}/P"/>
            <files destination="{main}" enabled="1"><copy destination="{main}/c" enabled="1"/></files>
            </install>)");
        {
            YSetupDefinition definition(*root);
            // The path goes from bytes to the program's text here and back at the end of the case;
            // the four setters cover the places where the record holds a path.
            definition.SetMainPath(YFromSystemText(main));
            definition.GetDirectories().at(0).SetPath(YFromSystemText(main));
            YDefinitionComponent component = definition.GetComponents().at(0);
            component.SetCurrentPath(YFromSystemText(main));
            component.GetCopies().at(0).SetCurrentPath(YFromSystemText(main + "/c"));
        }
        YSaveSetupState(*root, YFromSystemText(path), kYSetupStateMode);
        const std::string bytes = YReadFile(path);
        // The written form is checked as well as the round trip, since a writer and a reader that
        // share the same mistake would still agree with each other.
        EXPECT_NE(bytes.find("mainpath=\"/opt/" + c.written + "/P\""), std::string::npos) << bytes;
        EXPECT_EQ(bytes.find("\xEF\xBF\xBD"), std::string::npos) << "no U+FFFD in a byte's place";

        YXMLItem loaded;
        // Records are loaded through their own loader here, the counterpart of the save above.
        YLoadSetupState(loaded, YFromSystemText(path));
        YSetupDefinition state(loaded);
        EXPECT_EQ(YToSystemText(state.GetMainPath()), main);
        EXPECT_EQ(YToSystemText(state.GetDirectories().at(0).GetPath()), main);
        EXPECT_EQ(YToSystemText(state.GetComponents().at(0).GetCurrentPath()), main);
        EXPECT_EQ(YToSystemText(state.GetComponents().at(0).GetCopies().at(0).GetCurrentPath()),
                  main + "/c");
    }
}

TEST(YSetupState, ARecordThatDoesNotReadAsOneIsCutShortOrDamaged)
{
    YTestSandbox box;
    const std::string path = box.Path("setup.state");
    // The expected text names the full path and ends in the number 256, unlike the 0 of the
    // missing attributes, so this kind of failure can be told apart by its number.
    const std::string told =
        "The file \"" + path + "\" cannot be read: it is cut short or its contents are damaged./256";
    // Whatever the reader stumbles on, the person is told the same.
    const char* const records[] = {
        "",                                        // cut to nothing
        " \n\t",                                   // blanks only
        "<?xml version=\"1.0\"?>",                 // no element
        "<install name=\"Q\"><files name=\"N\"",  // cut in a tag
        "<install name=\"Q\"><files/",             // cut after a '/'
        "<install name=\"Q\"><files/></install",   // cut before the end
        "<install name=\"Q\"></files>",            // changed
        "not a record",
    };
    for (const char* record : records) {
        SCOPED_TRACE(record);
        // The same file is overwritten for each record, which keeps the path in the expected
        // message constant.
        box.WriteFile("setup.state", record);
        // A new item for each record, so nothing parsed from an earlier one can affect the result.
        YXMLItem state;
        EXPECT_EQ(Failure([&] { YLoadSetupState(state, YFromSystemText(path)); }), told);
    }
}

TEST(YSetupState, AFailedSaveLeavesThePreviousStateWhole)
{
    YTestSandbox dir;
    // Counts the names that the program itself takes for temporaries, in the sandbox's top folder
    // only. The yes or no of each name is added as 1 or 0.
    auto temporaries = [&dir] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            count += YIsSetupStateTemporaryName(entry.path().filename().string());
        return count;
    };
    auto second = ParseXML(R"(<install name="Second"/>)");

    // The temporary cannot be made: its folder is gone. The failure names the state.
    const std::string lost = dir.Path("gone/setup.state");
    // The folder "gone" is never created. The message holds the path asked for and the system's
    // reason, so the user is not shown a temporary name.
    std::string failure = Failure([&] { YSaveSetupState(*second, YFromSystemText(lost)); });
    EXPECT_EQ(failure, "Could not write file \"" + lost + "\". No such file or directory./0");

    // It is written but cannot take the state's place: the state is named, not its temporary.
    const std::string path = dir.Path("setup.state");
    // Creating a folder inside makes the state's own path a directory that is not empty, and a
    // file cannot be renamed over it. The save gets as far as its last step and fails there.
    std::filesystem::create_directories(path + "/inside");
    failure = Failure([&] { YSaveSetupState(*second, YFromSystemText(path)); });
    EXPECT_EQ(failure, "Could not write file \"" + path + "\". Is a directory./0");
    EXPECT_EQ(temporaries(), 0) << "no temporary file left behind";
    // The directory has to go before the later saves to the same path, which would otherwise fail
    // in the same way.
    std::filesystem::remove_all(path);

    // A name as long as a name may be: its temporary is no longer than any other's.
    const std::string longPath = dir.Path(std::string(255, 's'));
    // The unnamed stream is closed at the end of the statement, so the old content is on disk
    // before the save replaces it.
    std::ofstream(longPath) << R"(<install name="First"/>)";
    YSaveSetupState(*second, YFromSystemText(longPath));
    EXPECT_NE(YReadFile(longPath).find("Second"), std::string::npos);

    YSaveSetupState(*second, YFromSystemText(path));
    YSaveSetupState(*second, YFromSystemText(path));  // over an existing state
    EXPECT_NE(YReadFile(path).find("Second"), std::string::npos);
    // Counted again after the successful saves, with the long name among them, since a save that
    // works must not leave a temporary behind either.
    EXPECT_EQ(temporaries(), 0);
}

TEST(YSetupState, SavingNeverWritesThroughALinkSwappedForItsTemporary)
{
    // The temporary was made by one open and written by a second open of its name: a link put in
    // its place in between led the state into any file.
    YTestSandbox dir;
    dir.WriteFile("outside/victim", "precious");
    dir.MakeDirectory("main");
    const std::string path = dir.Path("main/setup.state");
    auto root = ParseXML(R"(<install name="Saved"/>)");
    // Watches the folder for names that begin like the state's temporaries and puts a link to the
    // outside file in their place. It has to be running before the first save, or there would be
    // nothing to race.
    YTemporaryLinkSwapper swapper(dir.Path("main"),
                                  YTemporaryPrefix("setup.state", kYSetupStateTemporaryMarker),
                                  dir.Path("outside/victim"));
    // Without the watch no swap can happen, so the test is skipped and not counted as passed.
    if (!swapper.IsWatching())
        GTEST_SKIP() << "the folder cannot be watched here";
    // Whether a swap lands at the right moment is a matter of timing, so the save is repeated to
    // give it many chances.
    for (int run = 0; run < 50; ++run) {
        try {
            YSaveSetupState(*root, YFromSystemText(path));
        } catch (const YException&) {
            // Where it wrote is what matters.
        }
    }
    // Stopped before the count and the outside file are read, so neither can change during the
    // checks, and the last save below runs undisturbed.
    swapper.Stop();
    // Without at least one swap the unchanged file would prove nothing.
    EXPECT_GT(swapper.Swaps(), 0) << "the race was run";
    EXPECT_EQ(YReadFile(dir.Path("outside/victim")), "precious");

    // The race may have left a link under the state's name. Removing it takes away the link and
    // not the file it points to, so the save that follows starts from an empty place.
    std::filesystem::remove(path);
    YSaveSetupState(*root, YFromSystemText(path));
    EXPECT_NE(YReadFile(path).find("Saved"), std::string::npos);
}
