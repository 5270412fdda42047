// The wizard's choice pages over installers built by ypack: the licence agreement and the
// configuration (type of setup), driven through the window as a user would.
#include "controls/YButton.h"
#include "controls/YCheckBox.h"
#include "controls/YEdit.h"
#include "setupui/YComponentSetupPage.h"
#include "setupui/YConfigurationSetupPage.h"
#include "setupui/YDirectorySetupPage.h"
#include "lists/YDirectoryTreeControl.h"
#include "lists/dialogs/YDirectoryDialog.h"
#include "setupui/YLicenceSetupPage.h"
#include "tests/setupui/YSetupWizardFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Runs complete setup definitions through the wizard: Build packs an install XML with its files
// and opens the window, then the tests click controls by name and check which page is current and
// what was committed. The choices end up in the window's configuration id and in attributes of the
// definition's elements, so the definition is both the input and a result. The fixtures for the
// component and directory pages derive from this one and add ways to read those results. Reaching
// the processing page starts an installation on a thread of its own, and tests that get there call
// FinishInstallation before they end or build the next setup.
class YSetupChoicePagesTest : public YSetupWizardTest {
protected:
    // The 32-bit switch outlives the test that sets it. Resetting it here also covers a test that
    // an ASSERT ends early.
    ~YSetupChoicePagesTest() override { YActAs32BitSystem(false); }

    // Shows the window and presses a control of it by name, as a mouse click.
    void Show()
    {
        m_window->Show();
        m_gui->Pump();
    }
    // The control is looked up in the current m_window, so after another Build the same name means
    // the control of the new window.
    void Click(const char* name)
    {
        m_gui->Press(m_window.get(), name);
        m_gui->Pump();
    }
    bool NextEnabled() const { return m_window->GetNextButton()->IsEnabled(); }

    // The ending shared by the definitions: a success page, which the tests see as "onsuccess",
    // and an error page. It is a plain pointer, so one side of each + has to be a std::string.
    static constexpr const char* kEnd = "<onsuccess><info>Done</info></onsuccess><onerror><info type='error'/></onerror>";
};

// --- licence ---------------------------------------------------------------------------------

TEST_F(YSetupChoicePagesTest, LicenceNextOnlyWhileTheBoxIsTicked)
{
    // The onstart page comes first so that the licence page has a page to go back to. Where the
    // licence is the first page, Previous is disabled.
    YSetupWindow& window = Build(std::string("<install name='Sample'><onstart><info>Hi</info></onstart>"
                                             "<licence name='terms.txt'/>") + kEnd + "</install>",
                                 {{"terms.txt", "Terms\nof use"}});
    Show();
    Click("Next");
    ASSERT_EQ(Current(), "licence");
    // The cast is unchecked and relies on the page name asserted just above.
    auto* page = static_cast<YLicenceSetupPage*>(window.GetCurrentPage());
    EXPECT_FALSE(NextEnabled()) << "disabled on entry";
    EXPECT_TRUE(window.GetPreviousButton()->IsEnabled());
    EXPECT_TRUE(window.GetExitButton()->GetFlag(YControlFlag::Visible));

    Click("Next");
    EXPECT_EQ(Current(), "licence") << "a click on the disabled button does nothing";

    // Each click toggles the box. The first enables Next, the second disables it again, and the
    // third, further down, leaves it ticked for the way back and forth.
    Click("licenceagree");
    EXPECT_EQ(page->GetAgreementBox()->GetCheck(), 1);
    EXPECT_TRUE(NextEnabled());
    Click("licenceagree");
    EXPECT_FALSE(NextEnabled()) << "unticking disables Next again";
    EXPECT_TRUE(window.GetPreviousButton()->IsEnabled());
    EXPECT_TRUE(window.GetExitButton()->GetFlag(YControlFlag::Visible));

    // The choice survives going back and forth.
    Click("licenceagree");
    Click("Prev");
    ASSERT_EQ(Current(), "onstart");
    Click("Next");
    ASSERT_EQ(Current(), "licence");
    // Next was disabled on the first entry and is enabled on this one, so its state follows the
    // box and not the entry.
    EXPECT_TRUE(NextEnabled());
    Click("Next");
    EXPECT_EQ(CurrentAfterProcessingStarted(), "processing");
    FinishInstallation();
    EXPECT_EQ(Current(), "onsuccess");
}

TEST_F(YSetupChoicePagesTest, LicenceTextsAndTerms)
{
    // One licence page per case: what goes into the definition and the entry, then what the two
    // controls have to show.
    struct Case {
        std::string attribute;
        std::string terms;     // the entry's bytes
        std::string box;       // the box's text
        std::string shown;     // the edit's text, as UTF-8
    };
    // An empty attribute leaves agreetext out and gives the built-in sentence. In the last row
    // eight bytes become eight characters, three of which take two bytes in UTF-8, so the expected
    // text is 11 bytes long. Read as UTF-8 the entry would be invalid, since 0xe9 cannot be
    // followed by a blank.
    const std::vector<Case> cases = {
        {"", "Plain terms", "I agree to the licence terms.", "Plain terms"},
        {" agreetext='Yes, I read it all.'", "Line 1\nLine 2", "Yes, I read it all.", "Line 1\nLine 2"},
        // Bytes above 127 are read as 8-bit characters, one each.
        {"", "Caf\xe9 \xa9 \xff", "I agree to the licence terms.", "Caf\u00e9 \u00a9 \u00ff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        YSetupWindow& window = Build("<install name='Sample'><licence name='terms.txt'" + c.attribute + "/>" +
                                         kEnd + "</install>",
                                     {{"terms.txt", c.terms}});
        // The window is not shown here: Build alone already takes the wizard to its first page.
        ASSERT_EQ(Current(), "licence");
        auto* page = static_cast<YLicenceSetupPage*>(window.GetCurrentPage());
        EXPECT_EQ(YSetupUiGui::TextOf(page->GetAgreementBox()), c.box);
        EXPECT_EQ(page->GetAgreementBox()->GetCheck(), 0);
        EXPECT_EQ(Utf8(page->GetTermsEdit()->GetText()), c.shown);
        EXPECT_TRUE(page->GetTermsEdit()->IsReadOnly());
        EXPECT_FALSE(window.GetPreviousButton()->IsEnabled()) << "the first page";
    }
}

// --- configuration ---------------------------------------------------------------------------

TEST_F(YSetupChoicePagesTest, ConfigurationSkippedWithOneOptionAndStillCommitted)
{
    // The expected flags follow the attributes of the committed option: setup='0' gives
    // showComponents 0 and x64='1' gives is64Bit 1. Without these attributes, or with nothing
    // committed, they are 1 and 0.
    struct Case {
        std::string configurations;
        std::string id;      // the window's configuration id afterwards
        int showComponents;
        int is64Bit;
    };
    const std::vector<Case> cases = {
        {"<configuration id='full' name='Full' setup='0' x64='1'>All</configuration>", "full", 0, 1},
        // The first is not offered here: the second is the only option.
        {"<configuration id='old' name='Old' windows='0'/><configuration id='new' name='New'/>", "new", 1, 0},
        // Nothing offered: the commit has nothing to write.
        {"<configuration id='a' name='A' windows='0'/><configuration id='b' name='B' windows='0'/>", "", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configurations);
        // The licence page holds the wizard in front of the configuration page, so the skip
        // happens on a click and there is a page to fall back to.
        YSetupWindow& window = Build("<install name='Sample'><licence name='terms.txt'/>" + c.configurations +
                                         kEnd + "</install>",
                                     {{"terms.txt", "Terms"}});
        // Looked up by name because the page is skipped and never becomes the current one here.
        auto* page = static_cast<YConfigurationSetupPage*>(Page("configuration"));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetOptionCount(), c.id.empty() ? 0 : 1);
        Show();
        Click("licenceagree");
        Click("Next");
        EXPECT_EQ(CurrentAfterProcessingStarted(), "processing") << "skipped forward";
        EXPECT_EQ(Utf8(window.GetConfigurationId()), c.id);
        EXPECT_EQ(window.GetShowComponents(), c.showComponents);
        EXPECT_EQ(window.GetPathMacros().Get64Bit(), c.is64Bit);
        FinishInstallation();

        // Backward the page skips itself as well, committing again on its way.
        window.SetConfigurationId("");
        // The argument tells the direction: 1 enters the page from a later one, 0 from an earlier
        // one.
        page->Activate(1);
        EXPECT_EQ(Current(), "licence") << "skipped backward";
        EXPECT_EQ(Utf8(window.GetConfigurationId()), c.id);
    }
}

TEST_F(YSetupChoicePagesTest, ConfigurationOptionsActAsRadioButtons)
{
    // Only "light" has setup='0', which makes its commit differ from the other two in both the id
    // and the component flag.
    YSetupWindow& window = Build(
        "<install name='Sample'><onstart><info>Hi</info></onstart>"
        "<configuration id='full' name='Full'>Everything</configuration>"
        "<configuration id='light' name='Light' setup='0'>Less</configuration>"
        "<configuration id='custom' name='Custom'>You choose</configuration>" +
        std::string(kEnd) + "</install>");
    Show();
    Click("Next");
    ASSERT_EQ(Current(), "configuration");
    auto* page = static_cast<YConfigurationSetupPage*>(window.GetCurrentPage());
    // Reads the tick of each option in the order of the definition. Exactly one 1 is expected at
    // any time.
    auto checks = [page] {
        std::vector<int> states;
        for (YCheckBox* box : page->GetOptions().GetMembers())
            states.push_back(box->GetCheck());
        return states;
    };
    EXPECT_EQ(page->GetOptionCount(), 3);
    EXPECT_EQ(checks(), (std::vector<int>{1, 0, 0})) << "the first is the default";
    EXPECT_TRUE(NextEnabled());
    // The element's text becomes the description, placed after the name in bold.
    EXPECT_NE(YSetupUiGui::TextOf(page->GetOptions().GetMembers()[1]).find("<b>Light</b><justify>Less"),
              std::string::npos);

    // An option's control carries the configuration's id as its name.
    Click("light");
    EXPECT_EQ(checks(), (std::vector<int>{0, 1, 0}));
    EXPECT_TRUE(NextEnabled());
    Click("custom");
    EXPECT_EQ(checks(), (std::vector<int>{0, 0, 1}));
    Click("custom");
    EXPECT_EQ(checks(), (std::vector<int>{0, 0, 1})) << "a click on the ticked option keeps it";
    EXPECT_TRUE(NextEnabled());
    // Moves away from "custom" and does not return to the default, so the id "light" and the 0
    // below can come only from this last choice.
    Click("light");
    Click("Next");
    EXPECT_EQ(CurrentAfterProcessingStarted(), "processing");
    EXPECT_EQ(Utf8(window.GetConfigurationId()), "light");
    EXPECT_EQ(window.GetShowComponents(), 0);
    FinishInstallation();
}

TEST_F(YSetupChoicePagesTest, SixtyFourBitConfigurationOnAThirtyTwoBitSystem)
{
    const std::string refusal = "This configuration does not support 32-bit operating system.";
    // Set before the first Build, so that the whole run takes the system for a 32-bit one.
    YActAs32BitSystem(true);
    EXPECT_FALSE(YIs64BitWindows());

    // Chosen with Next: the box, and the wizard stays on the page.
    Build(
        "<install name='Sample'><configuration id='x86' name='32-bit'/>"
        "<configuration id='x64' name='64-bit' x64='1'/>" +
        std::string(kEnd) + "</install>");
    Show();
    ASSERT_EQ(Current(), "configuration");
    // The first option, x86, is the default, so the 64-bit one has to be picked to get the
    // refusal.
    Click("x64");
    Click("Next");
    EXPECT_EQ(Current(), "configuration");
    EXPECT_EQ(m_gui->BoxTexts(), std::vector<std::string>{refusal});
    // Checked before the next attempt, because that one does install.
    EXPECT_FALSE(std::filesystem::exists(Root("var/lib/Sample"))) << "nothing installed";
    Click("x86");
    Click("Next");
    EXPECT_EQ(CurrentAfterProcessingStarted(), "processing");
    FinishInstallation();

    // The only option, taken by the skip: the box, then the error page without a second box.
    const size_t before = m_gui->BoxTexts().size();
    // No Show and no click: with a single option the page takes it during Build, so the refusal
    // comes up before the user could choose anything else.
    Build("<install name='Sample'><configuration id='x64' name='64-bit' x64='1'/>" + std::string(kEnd) +
          "</install>");
    EXPECT_EQ(m_window->GetCurrentPage(), m_window->GetErrorPage());
    const std::vector<std::string> texts = m_gui->BoxTexts();
    ASSERT_EQ(texts.size(), before + 1);
    EXPECT_EQ(texts.back(), refusal);

    // The same on a 64-bit system goes on to the installation.
    YActAs32BitSystem(false);
    // With the switch off, the answer is that of the machine running the test, so this part runs
    // only where that is a 64-bit one.
    if (YIs64BitWindows()) {
        Build("<install name='Sample'><configuration id='x64' name='64-bit' x64='1'/>" + std::string(kEnd) +
              "</install>");
        EXPECT_EQ(CurrentAfterProcessingStarted(), "processing");
        FinishInstallation();
    }
}

TEST_F(YSetupChoicePagesTest, ConfigurationWithoutRequiredAttributesRefusesTheDefinition)
{
    struct Case {
        const char* configuration;
        const char* message;
    };
    const Case cases[] = {
        {"<configuration name='Full'/>", "Could not find required attribute (id)."},
        {"<configuration id='full'/>", "Could not find required attribute (name)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configuration);
        // Only packed, not opened: the exception comes from the window's constructor, which has to
        // run inside the try block.
        Pack(std::string("<install name='Sample'>") + c.configuration + kEnd + "</install>");
        try {
            YSetupWindow window(*m_library);
            // Reached only if the constructor returns. The failure is not fatal, so the other case
            // still runs.
            ADD_FAILURE() << "no exception";
        } catch (const YException& e) {
            EXPECT_EQ(Utf8(e.message), c.message);
        }
    }
}

} // namespace

// --- components ------------------------------------------------------------------------------

namespace {

// Reads the component page from two sides: the ticks the page holds, one per component, and the
// "enabled" attributes in the definition, one per element. A component may stand for several
// elements, so the two have different lengths.
class YComponentPageTest : public YSetupChoicePagesTest {
protected:
    // Looked up on each call, so the result belongs to the window of the latest Build.
    YComponentSetupPage* Components() const { return static_cast<YComponentSetupPage*>(Page("components")); }
    std::vector<int> States() const
    {
        std::vector<int> states;
        YComponentSetupPage* page = Components();
        for (int i = 0; i < page->GetComponentList()->GetItemCount(); ++i)
            states.push_back(page->GetComponentState(i));
        return states;
    }
    // The "enabled" of every "files" and "copy" element, in document order. The installation
    // thread writes into the definition: read it before processing starts or after it ended.
    std::string Enabled() const
    {
        // One character per element, each files element followed by its own copies. A missing
        // attribute shows as "-", which keeps the later positions in place.
        std::string states;
        for (YXMLItem* files : m_window->GetDefinition().GetChildren()) {
            if (Utf8(files->GetName()) != "files")
                continue;
            states += Utf8(files->GetAttribute("enabled", "-"));
            for (YXMLItem* copy : files->GetChildren())
                if (Utf8(copy->GetName()) == "copy")
                    states += Utf8(copy->GetAttribute("enabled", "-"));
        }
        return states;
    }
};

TEST_F(YComponentPageTest, ElementsAreGroupedByNameAndDecided)
{
    // The seven positions of Enabled() are Presets, Core, presets, the nameless copy in it, Other,
    // the nameless files element and Extra. Names are grouped without regard to letter case, and a
    // nameless copy joins the files element around it. Core is required and Other is not offered,
    // so neither gets a row, and the remaining five elements make three rows.
    Build(
        "<install name='Sample'><onstart><info>Hi</info></onstart>"
        "<files name='Presets' destination='{data}/a'>Sounds</files>"
        "<files name='Core' required='1' destination='{data}/core'/>"
        "<files name='presets' destination='{data}/b'><copy destination='{data}/c'/></files>"
        "<files name='Other' windows='0' destination='{data}/o'/>"
        "<files destination='{data}/main'><copy name='Extra' destination='{data}/e'/></files>" +
        std::string(kEnd) + "</install>");
    // Decided at construction: Core 1, Other 0; the shown ones are "1" until the commit.
    EXPECT_EQ(Enabled(), "1111011");
    YComponentSetupPage* page = Components();
    ASSERT_NE(page, nullptr);
    YComponentListBox* list = page->GetComponentList();
    ASSERT_EQ(list->GetItemCount(), 3);
    // The row takes the spelling of the first element of its group, not that of the later
    // "presets".
    EXPECT_EQ(Utf8(list->GetItem(0)->GetName()), "Presets");
    EXPECT_EQ(list->GetItem(0)->GetElements().size(), 3u) << "both Presets and the nameless copy";
    EXPECT_EQ(Utf8(list->GetItem(0)->GetContentText()), "<b>Presets</b><justify>Sounds");
    EXPECT_EQ(Utf8(list->GetItem(1)->GetName()), "Sample") << "a nameless files takes the product name";
    EXPECT_EQ(Utf8(list->GetItem(2)->GetName()), "Extra");

    Show();
    Click("Next");
    ASSERT_EQ(Current(), "components");
    EXPECT_EQ(States(), (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(NextEnabled());
    // The boxes are numbered like the rows, so this one unticks Presets.
    Click("CheckBox0");
    EXPECT_EQ(States(), (std::vector<int>{0, 1, 1}));
    Click("Next");
    ASSERT_EQ(CurrentAfterProcessingStarted(), "processing");
    FinishInstallation();
    // Compared with "1111011" before, positions 1, 3 and 4 have turned to 0. Core keeps its 1 and
    // Other its 0, whatever is ticked.
    EXPECT_EQ(Enabled(), "0100011") << "the unticked component's three elements, nothing else";
}

TEST_F(YComponentPageTest, ConfigurationsPreselectComponents)
{
    // The four ways to name configurations. Without the attribute a component is ticked for any
    // id, and with an empty one for none, not even for the empty id. Otherwise the list is split
    // at the commas without trimming and compared without regard to letter case, so "B" matches
    // the id "b".
    const std::string components =
        "<files name='Any' destination='{data}/any'/>"
        "<files name='Both' configurations='a, b' destination='{data}/both'/>"
        "<files name='None' configurations='' destination='{data}/none'/>"
        "<files name='OnlyB' configurations='B' destination='{data}/b'/>";
    // The pick is the id to click, empty if the setup has no configuration page. The ticked values
    // are in row order: Any, Both, None, OnlyB.
    struct Case {
        std::string configurations;  // the page's options; the test picks the last
        std::string pick;
        std::vector<int> ticked;
    };
    const std::vector<Case> cases = {
        {"<configuration id='a' name='A'/><configuration id='b' name='B'/>", "a", {1, 1, 0, 0}},
        // " b" keeps its blank: not the id "b".
        {"<configuration id='a' name='A'/><configuration id='b' name='B'/>", "b", {1, 0, 0, 1}},
        // Without a configuration page the id is empty.
        {"", "", {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pick);
        Build("<install name='Sample'>" + c.configurations + components + kEnd + "</install>");
        Show();
        if (!c.pick.empty()) {
            ASSERT_EQ(Current(), "configuration");
            Click(c.pick.c_str());
            Click("Next");
        }
        ASSERT_EQ(Current(), "components");
        EXPECT_EQ(States(), c.ticked);

        // Back from a later page keeps the user's choice; forward again applies the preselection.
        Click("CheckBox2");
        Components()->Activate(1);
        EXPECT_EQ(States()[2], 1);
        Components()->Activate(0);
        EXPECT_EQ(States(), c.ticked);
    }
}

TEST_F(YComponentPageTest, BoxesUpToEightThenTheList)
{
    // The two sides of the limit: eight components still get a box each, nine go into the list.
    for (int count : {8, 9}) {
        SCOPED_TRACE(count);
        std::string files;
        for (int i = 0; i < count; ++i)
            files += "<files name='Part " + std::to_string(i) + "' destination='{data}/p'/>";
        Build("<install name='Sample'>" + files + kEnd + "</install>");
        ASSERT_EQ(Current(), "components");
        YComponentSetupPage* page = Components();
        // The list exists and is filled in both cases; with eight components it is only hidden,
        // and the boxes stand for its rows.
        YComponentListBox* list = page->GetComponentList();
        ASSERT_EQ(list->GetItemCount(), count);
        if (count == 8) {
            ASSERT_EQ(page->GetCheckBoxes().size(), 8u);
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(Utf8(page->GetCheckBoxes()[size_t(i)]->GetName()), "CheckBox" + std::to_string(i));
            EXPECT_FALSE(list->GetFlag(YControlFlag::Visible));
        } else {
            EXPECT_TRUE(page->GetCheckBoxes().empty());
            EXPECT_TRUE(list->GetFlag(YControlFlag::Visible));
            // In the list the rows carry the ticks themselves, as there are no boxes to do it.
            EXPECT_TRUE(list->GetListFlags() & YComponentListBox::kItemChecks);
            // Rows are ticked by the configuration (none here: every one lacks the attribute).
            EXPECT_EQ(States(), std::vector<int>(size_t(count), 1));
            Show();
            // Rows count from 0, so this unticks "Part 3".
            m_gui->ClickCheck(m_window.get(), list, 3);
            m_gui->Pump();
            EXPECT_EQ(page->GetComponentState(3), 0);
            Click("Next");
            ASSERT_EQ(CurrentAfterProcessingStarted(), "processing");
            FinishInstallation();
            // The files elements come first in the definition, so the child's index equals the
            // row. The neighbour below shows that only the clicked one was switched off.
            EXPECT_EQ(Utf8(m_window->GetDefinition().GetChild(3)->GetAttribute("enabled", "")), "0");
            EXPECT_EQ(Utf8(m_window->GetDefinition().GetChild(4)->GetAttribute("enabled", "")), "1");
        }
    }
}

TEST_F(YComponentPageTest, ASetupZeroConfigurationSkipsThePageAndStillCommits)
{
    // Build runs straight through to the processing page, so the component page never gets a
    // click. Its commit still applies the preselection: Main has no list and gets 1, Demo names
    // only "full" while the id is "quick" and gets 0.
    Build("<install name='Sample'><configuration id='quick' name='Quick' setup='0'/>"
          "<files name='Main' destination='{data}/m'/>"
          "<files name='Demo' configurations='full' destination='{data}/d'/>" +
          std::string(kEnd) + "</install>");
    EXPECT_EQ(CurrentAfterProcessingStarted(), "processing");
    FinishInstallation();
    EXPECT_EQ(Enabled(), "10");
}

TEST_F(YComponentPageTest, NothingTickedInstallsOnlyTheRequired)
{
    // The path attribute and the file name together name the packed entry, as in core/core.bin.
    // Both entries are in the setup, so a missing file afterwards is due to the choice and not to
    // the packing.
    Build("<install name='Sample'>"
          "<files name='Core' required='1' destination='{data}/Sample/core' path='core'>"
          "<file name='core.bin' op='create'/></files>"
          "<files name='Extra' destination='{data}/Sample/extra' path='extra'>"
          "<file name='extra.bin' op='create'/></files>" +
              std::string(kEnd) + "</install>",
          {{"core/core.bin", "core bytes"}, {"extra/extra.bin", "extra bytes"}});
    Show();
    ASSERT_EQ(Current(), "components");
    // Core is required and has no box, so the first box belongs to Extra.
    Click("CheckBox0");
    EXPECT_TRUE(NextEnabled()) << "nothing ticked is allowed";
    Click("Next");
    ASSERT_EQ(CurrentAfterProcessingStarted(), "processing");
    FinishInstallation();
    EXPECT_EQ(Current(), "onsuccess");
    EXPECT_EQ(m_box.ReadFile("root/var/lib/Sample/core/core.bin"), "core bytes");
    EXPECT_FALSE(std::filesystem::exists(Root("var/lib/Sample/extra")));
}

} // namespace

// --- directories -----------------------------------------------------------------------------

namespace {

// Works on the rows of the directory page, each of which ties an edit and a browse button to a
// directory element. EditText tells what the row offers at the moment, PathOf what has been
// committed to the definition.
class YDirectoryPageTest : public YSetupChoicePagesTest {
protected:
    // One configuration that hides the component page.
    static constexpr const char* kNoChoice = "<configuration id='all' name='All' setup='0'/>";
    YDirectorySetupPage* Directories() const { return static_cast<YDirectorySetupPage*>(Page("directories")); }
    std::string EditText(size_t row) const { return Utf8(Directories()->GetRows().at(row).edit->GetText()); }
    // The text "(none)" means that no path has been written yet. A row that does not exist throws,
    // as at() checks the index.
    std::string PathOf(size_t row) const
    {
        return Utf8(Directories()->GetRows().at(row).element->GetAttribute("path", "(none)"));
    }
    // The next directory dialog selects the folder and ends with Ok.
    void BrowseTo(const std::string& folder)
    {
        // The script runs after BrowseTo has returned, so it holds a copy of the folder. It notes
        // the dialog's path before selecting, as afterwards the path would be the chosen one.
        // Windows of other kinds are left alone.
        m_gui->OnEveryWindow([this, folder](YControl& window) {
            if (auto* dialog = dynamic_cast<YDirectoryDialog*>(&window)) {
                m_dialogStart = Utf8(dialog->GetSelectedPath());
                dialog->GetTree()->SelectSubdirectory(YFromSystemText(folder), false);
                m_gui->Press(dialog, "okbutton");
            }
        });
    }
    std::string m_dialogStart;
};

TEST_F(YDirectoryPageTest, DefaultsPreferWhatExists)
{
    // Only these two folders exist; "gone", "missing" and "nowhere" are never made.
    m_box.MakeDirectory("d/exists");
    m_box.MakeDirectory("d/parent");
    const std::string d = m_box.Path("d");
    struct Case {
        const char* what;
        std::string attribute;
        std::vector<std::string> children;
        std::string chosen;
    };
    // The search has three rounds: the first path that exists, then the first whose parent exists,
    // then the plain default. In each round the default comes before its children. The second row
    // shows that the rounds count more than the order: the parent of d/gone exists, but the child
    // d/exists exists itself and wins.
    const std::vector<Case> cases = {
        {"the default exists", d + "/exists", {d + "/parent"}, d + "/exists"},
        {"a child default exists", d + "/gone", {d + "/missing/x", d + "/exists"}, d + "/exists"},
        {"the default's parent exists", d + "/parent/new", {d + "/missing/x"}, d + "/parent/new"},
        {"a child's parent exists", d + "/missing/new", {d + "/nowhere/x", d + "/parent/new"}, d + "/parent/new"},
        {"nothing exists", d + "/missing/new", {d + "/nowhere/x"}, d + "/missing/new"},
        // Macros expand; the path is made absolute.
        {"a macro", "{data}/Sample/", {}, Root("var/lib/Sample")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string children;
        for (const std::string& child : c.children)
            children += "<default>" + child + "</default>";
        // The files element refers to {main}. Without a use of the directory the page would be
        // skipped.
        Build("<install name='Sample'>" + std::string(kNoChoice) +
              "<directory id='main' name='Program' default='" + c.attribute + "'>" +
              children + "</directory><files name='P' destination='{main}'/>" + kEnd + "</install>");
        ASSERT_EQ(Current(), "directories");
        EXPECT_EQ(EditText(0), c.chosen);
    }
}

TEST_F(YDirectoryPageTest, RowsFollowTheChosenComponents)
{
    // The boxes are Main, Extra and Tools in this order. Main uses "one", written as {ONE} because
    // ids match in any letter case, while Extra and Tools both use "two".
    const std::string xml =
        "<install name='Sample'>"
        "<directory id='one' name='One' default='{data}/one'>Program files</directory>"
        "<directory id='two' name='Two' default='{data}/two'/>"
        "<directory id='gone' name='Gone' windows='0' path='{data}/gone'/>"
        "<files name='Main' destination='{ONE}/bin'><copy name='Extra' destination='{two}/x'/></files>"
        "<files name='Tools' destination='{two}/tools'/>" +
        std::string(kEnd) + "</install>";
    struct Case {
        std::vector<const char*> untick;  // component boxes
        std::vector<bool> enabled;        // per row; none: the page is skipped
    };
    // A row is enabled while at least one ticked component uses its directory. Without Main, "one"
    // is unused, but "two" still has Extra and Tools; without those two, only "one" is left.
    const std::vector<Case> cases = {
        {{}, {true, true}},
        // A copy counts whatever its files element's state.
        {{"CheckBox0"}, {false, true}},
        {{"CheckBox1", "CheckBox2"}, {true, false}},
        {{"CheckBox0", "CheckBox1", "CheckBox2"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.untick.size());
        // A new window for each case, so that all boxes start ticked again.
        Build(xml);
        ASSERT_EQ(Directories()->GetRows().size(), 2u) << "the hidden directory has no row";
        Show();
        ASSERT_EQ(Current(), "components");
        for (const char* box : c.untick)
            Click(box);
        Click("Next");
        if (c.enabled.empty()) {
            EXPECT_EQ(CurrentAfterProcessingStarted(), "processing") << "no row in use: skipped";
            EXPECT_EQ(PathOf(0), Root("var/lib/one")) << "and still committed";
            EXPECT_EQ(PathOf(1), Root("var/lib/two"));
            FinishInstallation();
            // The wizard has left the page, and the list of expected states is empty, so the
            // checks below must not run.
            continue;
        }
        ASSERT_EQ(Current(), "directories");
        for (size_t row = 0; row < 2; ++row) {
            EXPECT_EQ(Directories()->GetRows()[row].edit->IsEnabled(), c.enabled[row]) << row;
            EXPECT_EQ(Directories()->GetRows()[row].browse->IsEnabled(), c.enabled[row]) << row;
        }
    }
}

TEST_F(YDirectoryPageTest, TypedPathsAreCommittedOrReplacedOnReentry)
{
    Build("<install name='Sample'><onstart><info>Hi</info></onstart>" + std::string(kNoChoice) +
          "<directory id='main' name='Program' default='{data}/Sample'/>"
          "<files name='P' destination='{main}'/>" +
          std::string(kEnd) + "</install>");
    Show();
    Click("Next");
    ASSERT_EQ(Current(), "directories");
    // The same edit is used for the rest of the test, across leaving and entering the page again.
    YEdit* edit = Directories()->GetRows()[0].edit;
    const std::string typed = m_box.Path("typed");
    edit->SetText(YFromSystemText(typed));
    Click("Prev");
    Click("Next");
    ASSERT_EQ(Current(), "directories");
    EXPECT_EQ(EditText(0), Root("var/lib/Sample")) << "every entry takes the defaults again";

    // An empty row in use is refused: nothing written, the wizard stays.
    edit->SetText("");
    Click("Next");
    EXPECT_EQ(Current(), "directories");
    EXPECT_EQ(m_gui->BoxTexts(), std::vector<std::string>{"Please enter a directory."});
    // This also shows that going back with Prev did not commit the typed path.
    EXPECT_EQ(PathOf(0), "(none)");

    edit->SetText(YFromSystemText(typed));
    Click("Next");
    ASSERT_EQ(CurrentAfterProcessingStarted(), "processing");
    EXPECT_EQ(PathOf(0), typed);
    FinishInstallation();
    // The state file lies in the typed folder, so the installation used the path and did not just
    // record it.
    EXPECT_TRUE(std::filesystem::exists(typed + "/setup.state"));
}

TEST_F(YDirectoryPageTest, AFolderThatCannotBeUsedIsRefusedOnNextWithItsReason)
{
    m_box.WriteFile("blocker", "a file where a folder should be");
    // A name of 300 characters is over the limit of 255 that common Linux file systems have. Its
    // parent "made" does not exist either, so a try that creates it has to remove it again.
    const std::string tooLong = m_box.Path("made/") + std::string(300, 'n');
    // Folders others may write into: one on the way, and a sticky one the files would go into.
    const std::string open = m_box.Path("open"), shared = m_box.Path("shared");
    m_box.MakeDirectory("open");
    m_box.MakeDirectory("shared");
    // Sets the exact mode, whatever the umask made of the new folder. The sticky bit of the second
    // one keeps others from removing files they do not own, but not from adding new ones, so it is
    // refused too.
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    // Starts with the quote that closes the folder's name.
    const std::string othersMayWrite =
        "\" cannot be used: other users may write into it. Please choose another folder.";
    struct Case {
        std::string typed;
        std::string message;
    };
    // The message names the folder at fault, which need not be the typed one: for open/Sample it
    // is "open". A tilde followed by a name is not expanded and counts as no full path. New
    // folders cannot be made in /proc, whoever runs the test.
    const Case cases[] = {
        {open + "/Sample", "The folder \"" + open + othersMayWrite},
        {shared, "The folder \"" + shared + othersMayWrite},
        {"rel/Sample", "Please enter a full path."},
        {"~other/Sample", "Please enter a full path."},
        {"/proc/quillmere",
         "Could not create path \"/proc/quillmere\". No such file or directory."},
        {m_box.Path("blocker/Sample"),
         "Could not create path \"" + m_box.Path("blocker/Sample") + "\". Not a directory."},
        {tooLong, "Could not create path \"" + tooLong + "\". File name too long."},
    };
    Build("<install name='Sample'>" + std::string(kNoChoice) +
          "<directory id='main' name='Program' default='{data}/Sample'/>"
          "<files name='P' destination='{main}'/>" +
          std::string(kEnd) + "</install>");
    Show();
    ASSERT_EQ(Current(), "directories");
    // Sorted because a directory is listed in no particular order, and two listings are compared.
    auto names = [this] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(m_box.Path()))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    // Taken after Build and Show, so that what they create does not count as left behind.
    const std::vector<std::string> before = names();
    // All cases use the same window, so each refusal also has to leave the page ready for the next
    // try.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const size_t boxes = m_gui->BoxTexts().size();
        Directories()->GetRows()[0].edit->SetText(YFromSystemText(c.typed));
        Click("Next");
        EXPECT_EQ(Current(), "directories");
        ASSERT_EQ(m_gui->BoxTexts().size(), boxes + 1);
        EXPECT_EQ(m_gui->BoxTexts().back(), c.message);
        EXPECT_EQ(PathOf(0), "(none)");
        EXPECT_TRUE(m_window->GetNextButton()->IsEnabled());
    }
    // The tries left nothing behind, here or in the current directory.
    EXPECT_EQ(names(), before);
    EXPECT_FALSE(std::filesystem::exists("rel"));
    // The listing above covers only the top level of the sandbox, so the default folder further
    // down needs a check of its own.
    EXPECT_FALSE(std::filesystem::exists(Root("var/lib/Sample")));
}

TEST_F(YDirectoryPageTest, ATildeStandsForTheHomeFolder)
{
    struct Case {
        const char* typed;
        std::string installed;
    };
    // The home folder is the one in the sandbox, so "~/Apps/Sample" becomes home/Apps/Sample
    // there. A lone tilde is the home folder itself, without the product's name added.
    const Case cases[] = {
        {"~/Apps/Sample", m_box.Path("home/Apps/Sample")},
        {"~", m_box.Path("home")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Build("<install name='Sample'>" + std::string(kNoChoice) +
              "<directory id='main' name='Program' default='{data}/Sample'/>"
              "<files name='P' destination='{main}'/>" +
              std::string(kEnd) + "</install>");
        Show();
        ASSERT_EQ(Current(), "directories");
        Directories()->GetRows()[0].edit->SetText(c.typed);
        Click("Next");
        ASSERT_EQ(CurrentAfterProcessingStarted(), "processing");
        // The definition gets the expanded path, so the installation never sees the tilde.
        EXPECT_EQ(PathOf(0), c.installed);
        FinishInstallation();
        EXPECT_TRUE(std::filesystem::exists(c.installed + "/setup.state"));
        // A tilde taken literally would have made a folder of that name in the current directory.
        EXPECT_FALSE(std::filesystem::exists("~"));
    }
}

TEST_F(YDirectoryPageTest, BrowseKeepsTheProductFolder)
{
    m_box.MakeDirectory("apps/Sample");
    // The name differs from "Sample" only in letter case, which on a case-sensitive file system
    // makes it another folder.
    m_box.MakeDirectory("other/SAMPLE");
    m_box.MakeDirectory("home/Sample");
    Build("<install name='Sample'>" + std::string(kNoChoice) +
          "<directory id='main' name='Program' default='{data}/Sample'/>"
          "<files name='P' destination='{main}'/>" +
          std::string(kEnd) + "</install>");
    Show();
    ASSERT_EQ(Current(), "directories");
    // What stands in the edit when Browse is clicked, the folder picked in the dialog, and what
    // the edit has to show afterwards.
    struct Case {
        std::string typed;
        std::string chosen;
        std::string result;
    };
    const std::string apps = m_box.Path("apps/Sample");
    const std::vector<Case> cases = {
        // A parent folder: the product's folder name follows it.
        {apps, m_box.Path("apps"), m_box.Path("apps/Sample")},
        // The folder already ends in the name, in another letter case: taken as it is.
        {apps, m_box.Path("other/SAMPLE"), m_box.Path("other/SAMPLE")},
        // A typed home folder is where the dialog opens.
        {"~/Sample", m_box.Path("apps"), m_box.Path("apps/Sample")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        Directories()->GetRows()[0].edit->SetText(YFromSystemText(c.typed));
        // Has to come before the click, which returns only after the dialog has been answered.
        BrowseTo(c.chosen);
        // The browse button is named after the directory's id with "browse" added.
        Click("mainbrowse");
        // Only the tilde is replaced: "~/Sample" loses its first character and becomes home/Sample
        // in the sandbox. A path without a tilde is expected unchanged.
        const std::string start =
            c.typed[0] == '~' ? m_box.Path("home") + c.typed.substr(1) : c.typed;
        EXPECT_EQ(m_dialogStart, start) << "the dialog opens at the edit's path";
        EXPECT_EQ(EditText(0), c.result);
    }
    // Browsing only fills the edit; the wizard moves on with Next alone.
    EXPECT_EQ(Current(), "directories");
}

TEST_F(YDirectoryPageTest, DirectoryWithoutIdOrNameRefusesTheDefinition)
{
    // One directory without an id and one without a name. Both have a default, so the refusal is
    // due to the missing attribute.
    for (const char* directory : {"<directory name='P' default='x'/>", "<directory id='p' default='x'/>"}) {
        SCOPED_TRACE(directory);
        Pack(std::string("<install name='Sample'>") + directory + kEnd + "</install>");
        // The window is constructed inside the macro, since the exception comes from its
        // constructor.
        EXPECT_THROW(YSetupWindow window(*m_library), YException);
    }
}

} // namespace
