/*
 * Checks the merging of one preset tree into another, where presets and folders missing by name
 * are added, and the stamping of an ExchangeIndex on presets. Each case parses its XML into fresh
 * trees, runs the operation and compares the trees as written text, so a change in any attribute
 * or in the order of elements shows. Further tests merge the same source again, where nothing more
 * may be added, and feed elements without a name, which must raise an exception.
 */
#include "io/xml/YPresetMerge.h"
#include "io/xml/YXMLItem.h"
#include "core/YException.h"
#include "core/YSystemText.h"
#include "tests/support/YTestXml.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>

namespace {

// The caller owns the tree. Callers that need it beyond one expression keep the pointer in a
// local.
std::unique_ptr<YXMLItem> ParseXML(const std::string& xml) { return YTestParseXml(xml); }
std::string Serialized(YXMLItem& root) { return YTestWrittenXml(root); }

// "" when action completes, else the failure as "message/code".
std::string MergeFailure(const std::function<void()>& action)
{
    // Other exception types pass through to the test framework. An action that wrongly succeeds
    // yields "", which then fails against the expected message.
    try {
        action();
        return "";
    } catch (const YException& e) {
        return YToSystemText(e.message) + "/" + std::to_string(e.code);
    }
}

// Both documents as their compact text, so that trees compare as wholes.
std::string Normal(const std::string& xml) { return Serialized(*ParseXML(xml)); }

} // namespace

TEST(YPresetMergeTest, AddsWhatIsNewByNameAndChangesNothingThatExists)
{
    // The count in added covers presets alone: a deleted folder that returns with a subfolder and
    // two presets counts 2. The merged text may be laid out freely, as it is parsed and written
    // again before the comparison.
    struct Case {
        const char* what;
        std::string target;
        std::string source;
        int added;
        std::string merged;
    };
    // Used as target and as source, so the first case is a merge of a file with itself. Its index
    // of 4 differs from the 7 the merge stamps, which shows that existing presets are left alone.
    const std::string user = R"(<presets>
        <preset name="Warm Pad" ExchangeIndex="4" v="user"/>
        <Directory Name="Leads"><preset name="Saw"/></Directory></presets>)";
    // Every merge here stamps 7, so a 7 in the expected text marks an arrival, and preset A loses
    // the 2 it came with. Folder names match without regard to case: "LEADS" finds "Leads", and
    // only Square is new there. "Twin" and "twin" both arrive although they match each other,
    // because a preset is not held back by another that came in the same merge.
    const Case cases[] = {
        {"an identical file adds nothing", user, user, 0, user},
        {"a name in another case or with accents is the same preset",
         R"(<presets><preset name="Warm Pad" v="user"/><preset name="Resume"/></presets>)",
         R"(<presets><preset name="WARM PAD" v="factory"/><preset name="Résumé"/></presets>)", 0,
         R"(<presets><preset name="Warm Pad" v="user"/><preset name="Resume"/></presets>)"},
        {"a new preset in an existing folder is stamped; the others keep their attributes", user,
         R"(<presets><Directory Name="LEADS"><preset name="Saw" v="factory"/>
              <preset name="Square"><data>01</data></preset></Directory></presets>)",
         1,
         R"(<presets><preset name="Warm Pad" ExchangeIndex="4" v="user"/>
              <Directory Name="Leads"><preset name="Saw"/>
              <preset name="Square" ExchangeIndex="7"><data>01</data></preset></Directory>
              </presets>)"},
        {"a folder the user deleted comes back whole, every preset stamped anew",
         R"(<presets><preset name="Mine"/></presets>)",
         R"(<presets><Directory Name="Pads"><preset name="A" ExchangeIndex="2"/>
              <Directory Name="Soft"><preset name="B"/></Directory></Directory></presets>)",
         2,
         R"(<presets><preset name="Mine"/><Directory Name="Pads">
              <preset name="A" ExchangeIndex="7"/>
              <Directory Name="Soft"><preset name="B" ExchangeIndex="7"/></Directory>
              </Directory></presets>)"},
        {"two new presets of one name in one file both arrive", R"(<presets/>)",
         R"(<presets><preset name="Twin" n="1"/><preset name="twin" n="2"/></presets>)", 2,
         R"(<presets><preset name="Twin" n="1" ExchangeIndex="7"/>
              <preset name="twin" n="2" ExchangeIndex="7"/></presets>)"},
        {"other elements are neither copied nor in the way",
         R"(<presets><info/></presets>)",
         R"(<presets><info version="2"/><preset name="P"/></presets>)", 1,
         R"(<presets><info/><preset name="P" ExchangeIndex="7"/></presets>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<YXMLItem> target = ParseXML(c.target);
        std::unique_ptr<YXMLItem> source = ParseXML(c.source);
        // Kept to show that the merge copies elements into the target and neither moves them out
        // of the source nor stamps them there.
        const std::string sourceBefore = Serialized(*source);
        EXPECT_EQ(YMergePresets(*target, *source, 7), c.added);
        EXPECT_EQ(Serialized(*target), Normal(c.merged));
        EXPECT_EQ(Serialized(*source), sourceBefore);
    }
}

// An update merges the same arriving file again and again: only the first merge may add.
TEST(YPresetMergeTest, MergingTheSameFileTwiceChangesNothingTheSecondTime)
{
    // One target starts empty, so whole folders arrive; the other has a "leads" folder that must
    // be matched with "Leads" and "LEADS" from the source.
    const std::string targets[] = {
        R"(<presets/>)",
        R"(<presets><preset name="Mine"/><Directory Name="leads"><preset name="Old"/></Directory></presets>)",
    };
    // Each source has something that could make a second merge add again: folders repeated under
    // names that differ only in case, at one level and nested; presets and folders with empty
    // names; and elements with the name attribute twice. In the last one the two presets differ
    // whether the first or the last value is read: A and b, or B and a.
    const char* sources[] = {
        R"(<presets><Directory Name="Leads"><preset name="Saw"/></Directory>
             <Directory Name="LEADS"><preset name="Square"/><preset name="Saw"/></Directory></presets>)",
        R"(<presets><Directory Name="Pads"><Directory Name="Soft"><preset name="A"/></Directory>
             <Directory Name="soft"><preset name="B"/><Directory Name="X"/></Directory>
             <Directory Name="SOFT"><Directory Name="x"><preset name="C"/></Directory></Directory>
             </Directory></presets>)",
        R"(<presets><preset name=""/><preset name=""/><Directory Name=""><preset name=""/></Directory>
             <Directory Name=""><preset name="n"/></Directory></presets>)",
        R"(<presets><preset name="A" name="B"/><preset name="b" name="a"/></presets>)",
    };
    for (const std::string& targetText : targets) {
        for (const char* sourceText : sources) {
            SCOPED_TRACE(targetText + " + " + sourceText);
            std::unique_ptr<YXMLItem> target = ParseXML(targetText);
            std::unique_ptr<YXMLItem> source = ParseXML(sourceText);
            // At least one preset must arrive, or the zero from the second merge would prove
            // nothing.
            EXPECT_GT(YMergePresets(*target, *source, 1), 0);
            const std::string once = Serialized(*target);
            // The index changes from 1 to 2 so that a preset stamped again would alter the text,
            // even with a count of 0.
            EXPECT_EQ(YMergePresets(*target, *source, 2), 0);
            EXPECT_EQ(Serialized(*target), once);
            // Saved and loaded, as the update does between merges.
            std::unique_ptr<YXMLItem> reloaded = ParseXML(once);
            // Uses a tree built from the written text, so names must still match after the round
            // trip. The third index would again reveal any new stamp.
            EXPECT_EQ(YMergePresets(*reloaded, *source, 3), 0);
            EXPECT_EQ(Serialized(*reloaded), once);
        }
    }
}

TEST(YPresetMergeTest, APresetOrFolderWithoutItsNameFails)
{
    // Presets are named by "name" and folders by "Name", and the message quotes the one that is
    // missing. The expected failure is that message, a slash and the exception's code.
    struct Case {
        const char* what;
        const char* target;
        const char* source;
        std::string failure;
    };
    // The target cases have an empty source, so the target's own elements must be checked even
    // when there is nothing to add. A folder with some other attribute, such as title, still
    // counts as unnamed.
    const Case cases[] = {
        {"target preset", R"(<p><preset/></p>)", R"(<p/>)",
         "Could not find required attribute (name)./0"},
        {"source preset", R"(<p/>)", R"(<p><preset name="a"/><preset/></p>)",
         "Could not find required attribute (name)./0"},
        {"target folder", R"(<p><Directory/></p>)", R"(<p/>)",
         "Could not find required attribute (Name)./0"},
        {"source folder", R"(<p/>)", R"(<p><Directory title="x"/></p>)",
         "Could not find required attribute (Name)./0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<YXMLItem> target = ParseXML(c.target);
        std::unique_ptr<YXMLItem> source = ParseXML(c.source);
        EXPECT_EQ(MergeFailure([&] { YMergePresets(*target, *source, 0); }), c.failure);
    }
}

TEST(YPresetMergeTest, StampingSetsTheIndexAllTheWayDown)
{
    // Four presets over three levels: a and f carry an index already, b and c have none.
    const std::string folder = R"(<presets><preset name="a" ExchangeIndex="3"/><preset name="b"/>
        <Directory Name="d"><preset name="c"/><Directory Name="e">
        <preset name="f" ExchangeIndex="5"/></Directory></Directory></presets>)";
    // With overwrite 0 only presets lacking an index are stamped, b and c, hence 2; with 1 all
    // four are, replacing the 3 and the 5. Folders get no index in either case.
    struct Case {
        uint8_t overwrite;
        int stamped;
        std::string result;
    };
    const Case cases[] = {
        {0, 2,
         R"(<presets><preset name="a" ExchangeIndex="3"/><preset name="b" ExchangeIndex="0"/>
            <Directory Name="d"><preset name="c" ExchangeIndex="0"/><Directory Name="e">
            <preset name="f" ExchangeIndex="5"/></Directory></Directory></presets>)"},
        {1, 4,
         R"(<presets><preset name="a" ExchangeIndex="0"/><preset name="b" ExchangeIndex="0"/>
            <Directory Name="d"><preset name="c" ExchangeIndex="0"/><Directory Name="e">
            <preset name="f" ExchangeIndex="0"/></Directory></Directory></presets>)"},
    };
    for (const Case& c : cases) {
        // Converted to int because a uint8_t would be printed as a character.
        SCOPED_TRACE(int(c.overwrite));
        // Parsed anew for each case, since stamping changes the tree in place and a second run
        // would find the indexes already set.
        std::unique_ptr<YXMLItem> tree = ParseXML(folder);
        EXPECT_EQ(YStampExchangeIndex(*tree, c.overwrite, "0"), c.stamped);
        EXPECT_EQ(Serialized(*tree), Normal(c.result));
    }
}
