/*
 * Checks how path macros are built from the machine's folders, expanded in text and extended with
 * the directories of a setup definition. CreatePathMacros reads the environment when it is called
 * and rebuilds the whole table, so a test changes the environment or the 64-bit setting first and
 * then calls it. YAddDirectoryMacros comes after that, because directory paths refer to the folder
 * macros and are added behind them. Failures are compared as text, and the disk is checked to show
 * that working out a path creates no folder.
 */
#include "app/YPathMacros.h"
#include "app/YSetupWizardContext.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "tests/app/YAppTestSupport.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTestText.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Shared by two kinds of failure: a folder the system cannot supply and macros that never finish
// expanding.
const char kUnavailable[] = "Could not retrieve system path./0";

// Folds both outcomes into one string so that a single comparison covers them: a failure comes
// back as "!" followed by its text.
std::string Expanded(const YPathMacros& macros, const char* text)
{
    std::string result;
    std::string failure = Failure([&] { result = Utf8(macros.ExpandMacros(YString(text))); });
    return failure.empty() ? result : "!" + failure;
}

// A machine whose root folder carries the suffix a 32-bit process sees on a 64-bit system.
class YPathMacrosTest : public ::testing::Test {
protected:
    // The root must be set before the table is built, since the folder values are derived from it
    // at that moment. The sandbox member is declared first, so it is ready by then.
    YPathMacrosTest()
    {
        m_box.MakeDirectory("Program Files (x86)");
        YTestSandbox::Set("Y_SYSTEM_ROOT", m_box.Path("Program Files (x86)"));
        m_macros.CreatePathMacros();
    }

    // Only the folder with the suffix is made on disk; this one is just the name expected once the
    // suffix is dropped.
    std::string Root64() const { return m_box.Path("Program Files"); }
    std::string Root32() const { return m_box.Path("Program Files (x86)"); }
    std::string Home() const { return m_box.Path("home"); }

    YTestSandbox m_box;
    YPathMacros m_macros;
};

} // namespace

// Names and values are parallel lists, matched by position. The 17 entries, 16 folders and the
// extension, are the base count that later tests add to or subtract from.
TEST_F(YPathMacrosTest, TableHoldsTheSixteenFoldersThenTheExecutableExtension)
{
    std::vector<std::string> names, values;
    for (const YString& name : m_macros.GetNames())
        names.push_back(Utf8(name));
    for (const YString& value : m_macros.GetValues())
        values.push_back(Utf8(value));
    const std::string root = Root32(), home = Home();
    EXPECT_EQ(names, (std::vector<std::string>{
                         "{data}", "{userdata}", "{user}", "{documents}", "{userdocuments}",
                         "{programfiles}", "{components}", "{startmenu}", "{userstartmenu}",
                         "{startmenuprograms}", "{userstartmenuprograms}", "{desktop}",
                         "{userdesktop}", "{system}", "{fonts}", "{temp}", "{.exe}"}));
    EXPECT_EQ(values, (std::vector<std::string>{
                          root + "/var/lib", home + "/.local/share", home,
                          home + "/Documents",  // no machine-wide documents: the user's
                          home + "/Documents", root + "/opt", root + "/opt/common",
                          root + "/usr/share/applications", home + "/.local/share/applications",
                          root + "/usr/share/applications", home + "/.local/share/applications",
                          root + "/usr/share/desktop", home + "/Desktop", root + "/usr/lib",
                          root + "/usr/share/fonts", "/tmp", ".exe"}));
}

TEST_F(YPathMacrosTest, ExpandsWithoutRegardToCaseAndThroughValuesHoldingMacros)
{
    // "{plugins}/x.so" takes three rounds: "{APP}/Plugins/x.so", then
    // "{programfiles}/Product/Plugins/x.so", then the path below the root. The order of
    // registration matters for "data": the folder macro is already in the table, and the earlier
    // entry wins.
    m_macros.AddPathMacro("app", "{programfiles}/Product");
    m_macros.AddPathMacro("plugins", "{APP}/Plugins");  // expands in a later pass
    m_macros.AddPathMacro("data", "/elsewhere");         // a directory id named like a folder
    const std::string root = Root32(), home = Home();
    struct Case { const char* text; std::string expanded; };
    // Replacement is purely textual and adds no separators, so "{temp}/a{TEMP}b" gives
    // "/tmp/a/tmpb". Unknown names and lone braces pass through unchanged and are not an error.
    const Case cases[] = {
        {"{Components}/Plugins", root + "/opt/common/Plugins"},
        {"{components}/Plugins", root + "/opt/common/Plugins"},
        {"{COMPONENTS}/Plugins", root + "/opt/common/Plugins"},
        {"{temp}/a{TEMP}b", "/tmp/a/tmpb"},
        {"setup{.EXE}", "setup.exe"},
        {"{plugins}/x.so", root + "/opt/Product/Plugins/x.so"},
        {"{data}/state", root + "/var/lib/state"},  // the folder macro stays first
        {"no macros at all", "no macros at all"},
        {"{unknown}/x and { and }{", "{unknown}/x and { and }{"},
        {"", ""},
        {"{user}", home},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expanded(m_macros, c.text), c.expanded) << c.text;
}

// Set64Bit is followed by a rebuild each time, because the values already in the table were worked
// out under the earlier setting. The rebuild starts from nothing, so directory macros have to be
// added again after it.
TEST_F(YPathMacrosTest, SixtyFourBitConfigurationsDropTheSuffixUntilTheNextRebuild)
{
    m_macros.AddPathMacro("app", "/chosen");
    m_macros.Set64Bit(1);
    m_macros.CreatePathMacros();
    EXPECT_EQ(Expanded(m_macros, "{programfiles}/P"), Root64() + "/opt/P");
    EXPECT_EQ(Expanded(m_macros, "{components}"), Root64() + "/opt/common");
    EXPECT_EQ(Expanded(m_macros, "{app}"), "{app}") << "a rebuild drops the directory macros";

    // The suffix comes back, so the rebuild works from the real root and not from the shortened
    // one.
    m_macros.Set64Bit(0);
    m_macros.CreatePathMacros();
    EXPECT_EQ(Expanded(m_macros, "{programfiles}/P"), Root32() + "/opt/P");
}

TEST_F(YPathMacrosTest, AFolderThatCannotBeHadIsLeftOutAndPathsUsingItFail)
{
    // The environment is read during the rebuild, so unsetting the variable has to come first.
    YTestSandbox::Unset("HOME");  // no per-user folders at all
    m_macros.CreatePathMacros();
    // The seven missing entries are {userdata}, {user}, {userdocuments}, {userstartmenu},
    // {userstartmenuprograms}, {userdesktop} and, through its fallback, {documents}. Ten remain.
    EXPECT_EQ(m_macros.GetNames().GetCount(), 17 - 7);  // documents falls back to a user folder
    EXPECT_EQ(m_macros.GetNames().IndexOf("{userdata}"), -1);
    EXPECT_EQ(Expanded(m_macros, "{programfiles}/P"), Root32() + "/opt/P");
    // A folder macro without a value fails, whereas an unknown name is left in the text. Otherwise
    // a path could be used with the literal "{userdata}" in it.
    for (const char* text : {"{userdata}/P", "{USER}", "x{userDesktop}", "{documents}"})
        EXPECT_EQ(Expanded(m_macros, text), std::string("!") + kUnavailable) << text;
    // Also when the folder macro only comes in through a directory's value.
    m_macros.AddPathMacro("app", "{userdocuments}/P");
    EXPECT_EQ(Expanded(m_macros, "{app}"), std::string("!") + kUnavailable);
}

TEST_F(YPathMacrosTest, MacrosThatNeverStopExpandingFail)
{
    struct Case { const char* what; std::vector<std::pair<const char*, const char*>> macros; };
    // "{dest}" grows by "/sub" on each round, and "{a}" and "{b}" keep producing one another
    // through a name in the other case. The last one quadruples: ten full rounds would make 4^10,
    // over a million copies, so the expansion has to stop on more than a generous count of rounds.
    const Case cases[] = {
        {"itself", {{"dest", "{dest}/sub"}}},
        {"each other", {{"a", "{b}"}, {"b", "x{A}"}}},
        {"growing fast", {{"dest", "{dest}{dest}{dest}{dest}"}}},
    };
    for (const Case& c : cases) {
        // CreatePathMacros is not called, so the table holds only the case's own entries. The text
        // names both "{dest}" and "{a}"; whichever is undefined simply stays and does not hide the
        // failure of the other.
        YPathMacros macros;
        for (const auto& [name, value] : c.macros)
            macros.AddPathMacro(name, value);
        EXPECT_EQ(Expanded(macros, "{dest}{a}"), std::string("!") + kUnavailable) << c.what;
        // A cycle in the table harms only the texts that reach it.
        EXPECT_EQ(Expanded(macros, "plain"), "plain") << c.what;
    }
    // A long chain that does end is not mistaken for a cycle.
    YPathMacros chain;
    // Each name stands for the one registered before it, so "{19}" needs twenty replacements to
    // arrive at "end". A limit on the depth must leave room for this.
    for (int i = 0; i < 20; ++i) {
        chain.AddPathMacro(YString::FromInt(i),
                           i == 0 ? YString("end") : "{" + YString::FromInt(i - 1) + "}");
    }
    EXPECT_EQ(Expanded(chain, "{19}"), "end");
}

namespace {

// The wizard window as the engine sees it.
class FakeWizard : public YSetupWizardContext {
public:
    // The fake owns the parsed definition, and GetDefinition hands out a reference into it that is
    // valid only while the fake lives.
    explicit FakeWizard(const std::string& definition) : m_definition(ParseXML(definition)) {}

    YXMLItem& GetDefinition() override { return *m_definition; }
    YLargeResourceLibrary& GetLibrary() override { return m_library; }
    YPathMacros& GetPathMacros() override { return m_macros; }
    YString GetInstalledCopyPath() override { return m_installedCopy; }
    void SetInstalledCopyPath(const YString& path) override { m_installedCopy = path; }
    int32_t GetAdminRights() override { return 1; }

    std::unique_ptr<YXMLItem> m_definition;
    YLargeResourceLibrary m_library;  // no payload: macros only
    // Separate from the fixture's table and empty until a test calls CreatePathMacros on it.
    YPathMacros m_macros;
    YString m_installedCopy;
};

} // namespace

// The folders are made by the installation, under the product's lock, not here.
TEST_F(YPathMacrosTest, DirectoryMacrosFollowTheFoldersAndNoneIsMade)
{
    // The second element and its attribute are written in a different case and still count as a
    // directory. The "default" values are decoys, as a given path takes precedence.
    FakeWizard wizard(R"(<install name="P">
        <directory id="main" name="Main" default="x" path="{programfiles}/P"/>
        <Directory ID="temp" name="T" default="x" path=")" + m_box.Path("t") + R"("/>
        <directory id="plugins" name="Pl" default="x" path="{main}/Plugins"/>
        </install>)");
    wizard.m_macros.CreatePathMacros();
    YString mainPath = YAddDirectoryMacros(wizard);
    EXPECT_EQ(Utf8(mainPath), Root32() + "/opt/P");
    // All three directories are added, "temp" included, although its name is already taken by a
    // folder. The duplicate is kept in the table and never reached by lookup.
    EXPECT_EQ(wizard.m_macros.GetNames().GetCount(), 17 + 3);
    EXPECT_EQ(Expanded(wizard.m_macros, "{plugins}/a"), Root32() + "/opt/P/Plugins/a");
    EXPECT_EQ(Expanded(wizard.m_macros, "{temp}"), "/tmp") << "a folder name never loses";
    // Both paths could have been created in the sandbox, so their absence shows that they were
    // only computed.
    EXPECT_FALSE(m_box.Exists("Program Files (x86)/opt"));
    EXPECT_FALSE(m_box.Exists("t"));
}

TEST_F(YPathMacrosTest, EveryDirectoryNeedsItsPathBeforeAnyFolderIsMade)
{
    // A directory the page never showed keeps a path of its own when the definition gives one.
    FakeWizard fixed(R"(<install name="P">
        <directory id="main" name="Main" default="x" path="{programfiles}/P"/>
        <directory id="hidden" name="H" windows="0" path="{main}/Hidden"/>
        </install>)");
    // The "hidden" path is resolved through "{main}", which is itself resolved through
    // "{programfiles}".
    fixed.m_macros.CreatePathMacros();
    EXPECT_EQ(Utf8(YAddDirectoryMacros(fixed)), Root32() + "/opt/P");
    EXPECT_EQ(fixed.m_macros.GetNames().GetCount(), 17 + 2);
    EXPECT_EQ(Expanded(fixed.m_macros, "{hidden}"), Root32() + "/opt/P/Hidden");

    // Without one, the run ends there.
    FakeWizard missing(R"(<install name="Q">
        <directory id="main" name="Main" default="x" path="{programfiles}/Q"/>
        <directory id="hidden" name="H" default="{programfiles}/H" windows="0"/>
        </install>)");
    missing.m_macros.CreatePathMacros();
    // Searching from position 0 and expecting 0 tests that the failure starts with this text; what
    // follows it is not fixed here. The "default" attribute of the hidden directory does not stand
    // in for the missing path.
    EXPECT_EQ(Failure([&] { YAddDirectoryMacros(missing); }).rfind(
                  "Could not find required attribute (path).", 0),
              0u);
    // The first directory was valid, yet its folder must not exist either: a failure on a later
    // directory leaves nothing half made.
    EXPECT_FALSE(m_box.Exists("Program Files (x86)/opt/Q"));
    EXPECT_FALSE(m_box.Exists("Program Files (x86)/opt/H"));
}

TEST_F(YPathMacrosTest, WithoutDirectoriesTheMainPathIsAFolderOfItsOwn)
{
    struct Case {
        const char* xml;
        const char* folder;  // under {data}; "" when the name is refused
    };
    // "installationname" is preferred, and "name" takes over when it is absent or empty. A name
    // that climbs out of the data folder or is absolute is refused, not trimmed.
    const Case cases[] = {
        {R"(<install name="Product" installationname="ProductInstall"/>)", "ProductInstall"},
        {R"(<install name="Product"/>)", "Product"},
        {R"(<install name="Product" installationname=""/>)", "Product"},
        {R"(<install name="../../escape"/>)", ""},
        {R"(<install name="/abs"/>)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        FakeWizard wizard(c.xml);
        wizard.m_macros.CreatePathMacros();
        YString mainPath;
        const std::string failure = Failure([&] { mainPath = YAddDirectoryMacros(wizard); });
        if (*c.folder == 0) {
            EXPECT_EQ(failure.rfind("Invalid file contents.", 0), 0u) << failure;
            // A refused name yields no main path to compare.
            continue;
        }
        EXPECT_EQ(failure, "");
        EXPECT_EQ(Utf8(mainPath), Root32() + "/var/lib/" + c.folder);
    }
    // "../../escape" taken from "var/lib" below the root would land at "escape" directly in the
    // root. The second check looks one level higher.
    EXPECT_FALSE(std::filesystem::exists(Root32() + "/escape"));
    EXPECT_FALSE(std::filesystem::exists(m_box.Path("escape")));
}

TEST_F(YPathMacrosTest, DirectoryMacrosNeverCreateFoldersNamedAfterMacros)
{
    // The directory's path names its own macro, so expanding it would never end.
    FakeWizard looping(R"(<install><directory id="dest" name="D" default="x" path="{dest}/P"/>
        </install>)");
    looping.m_macros.CreatePathMacros();
    EXPECT_EQ(Failure([&] { YAddDirectoryMacros(looping); }), kUnavailable);

    YTestSandbox::Unset("HOME");
    FakeWizard missing(R"(<install><directory id="d" name="D" default="x" path="{userdata}/P"/>
        </install>)");
    missing.m_macros.CreatePathMacros();
    EXPECT_EQ(Failure([&] { YAddDirectoryMacros(missing); }), kUnavailable);
    // A path left unexpanded would be a relative one, and creating it would put a folder literally
    // named "{dest}" or "{userdata}" in the current directory.
    EXPECT_FALSE(std::filesystem::exists("{dest}"));
    EXPECT_FALSE(std::filesystem::exists("{userdata}"));

    // No table is built here: the missing path is reported without needing one, and "default" is
    // again not used in its place.
    FakeWizard unchosen(R"(<install><directory id="d" name="D" default="x"/></install>)");
    EXPECT_EQ(Failure([&] { YAddDirectoryMacros(unchosen); }),
              "Could not find required attribute (path)./0");
}
