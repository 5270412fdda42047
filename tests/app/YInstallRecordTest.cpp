// The record of what an installation and its updates put in place: the entries of an update added
// to those of the installed component, each file once; over an earlier installation, what its
// record lists, with the places it lies at.
#include "app/YInstallRecord.h"
#include "tests/app/YAppTestSupport.h"
#include "tests/support/YTestSandbox.h"

#include <gtest/gtest.h>

namespace {

TEST(YRecordEntriesTest, EveryFileOnceWithTheLatestEntryForIt)
{
    struct Case {
        const char* what;
        const char* recorded;
        const char* added;
        bool replace;
        const char* expected;
    };
    const Case cases[] = {
        {"new files and folders are added",
         R"(<files><file name="a" op="create"/></files>)",
         R"(<files><file name="b" op="create"/><dir name="d" op="create"><file name="c" op="create"/></dir></files>)",
         true,
         R"(<files><file name="a" op="create"/><file name="b" op="create"/><dir name="d" op="create"><file name="c" op="create"/></dir></files>)"},
        {"a file named again takes the new entry in its place",
         R"(<files><file name="a" op="create" filestart="10"/><file name="b" op="create"/></files>)",
         R"(<files><file name="a" op="update" filestart="99"/></files>)",
         true,
         R"(<files><file name="a" op="update" filestart="99"/><file name="b" op="create"/></files>)"},
        {"an earlier entry added to newer ones stays behind them",
         R"(<files><file name="a" op="update" filestart="99"/></files>)",
         R"(<files><file name="a" op="create" filestart="10"/><file name="old" op="create"/></files>)",
         false,
         R"(<files><file name="a" op="update" filestart="99"/><file name="old" op="create"/></files>)"},
        {"a folder named again takes the new files into it, at any depth",
         R"(<files><dir name="d" op="create"><file name="x" op="create"/><dir name="e" op="create"><file name="y" op="create"/></dir></dir></files>)",
         R"(<files><dir name="d" op="update"><file name="x" op="update"/><dir name="e" op="update"><file name="z" op="create"/></dir></dir></files>)",
         true,
         R"(<files><dir name="d" op="create"><file name="x" op="update"/><dir name="e" op="create"><file name="y" op="create"/><file name="z" op="create"/></dir></dir></files>)"},
        // Its files are kept where the others are deleted: they stay apart.
        {"a folder that is not rewritable where the other is stays a folder of its own",
         R"(<files><dir name="d" op="create"><file name="x" op="create"/></dir></files>)",
         R"(<files><dir name="d" op="update" rewritable="0"><file name="x" op="update"/></dir></files>)",
         true,
         R"(<files><dir name="d" op="create"><file name="x" op="create"/></dir><dir name="d" op="update" rewritable="0"><file name="x" op="update"/></dir></files>)"},
        {"names differing in case are other files; a file and a folder of one name are two",
         R"(<files><file name="a" op="create"/><dir name="b" op="create"/></files>)",
         R"(<files><file name="A" op="create"/><file name="b" op="create"/></files>)",
         true,
         R"(<files><file name="a" op="create"/><dir name="b" op="create"/><file name="A" op="create"/><file name="b" op="create"/></files>)"},
        {"the component's own copies stay and the added ones are not taken",
         R"(<files><copy destination="x"/><file name="a" op="create"/></files>)",
         R"(<files><copy destination="y"/><file name="a" op="update"/></files>)",
         true,
         R"(<files><copy destination="x"/><file name="a" op="update"/></files>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto recorded = ParseXML(c.recorded);
        auto added = ParseXML(c.added);
        auto expected = ParseXML(c.expected);
        YRecordEntries(*recorded, *added, c.replace);
        EXPECT_EQ(Serialized(*recorded), Serialized(*expected));
        // Recording the same entries again changes nothing.
        YRecordEntries(*recorded, *added, c.replace);
        EXPECT_EQ(Serialized(*recorded), Serialized(*expected));
    }
}

// A reinstallation's record over the earlier state: the earlier components pair with the new ones
// by position, the earlier places passed over. Entries at the same places join the component; an
// earlier component whose places the new one does not have, and the earlier places, stay listed
// apart with their places (the uninstaller walks them), each set of places once.
TEST(YInstallRecordTest, AReinstallationKeepsWhatTheEarlierStateListsWhereItLies)
{
    // A component at place (enabled unless place is empty) with entries and more attributes.
    const auto files = [](const std::string& place, const std::string& entries,
                          const std::string& more = "") {
        return "<files path=\"prog\" enabled=\"" + std::string(place.empty() ? "0" : "1") + "\"" +
               (place.empty() ? "" : " currentpath=\"" + place + "\"") + more + ">" + entries +
               "</files>";
    };
    const std::string a = "<file name=\"a\" op=\"create\"/>";
    const std::string u = "<file name=\"u\" op=\"create\"/>";
    const std::string moved = "<file name=\"moved\" op=\"create\"/>";
    const std::string earlier = " earlierplaces=\"1\"";
    const auto copyWith = [](const std::string& rule) {
        return "<copy enabled=\"1\" currentpath=\"/d/QP\"><extension src=\"sh\" dst=\"" + rule +
               "\"/></copy>";
    };
    const std::string copy = copyWith("plugin");
    const std::string otherRule = copyWith("run");
    struct Case {
        const char* what;
        std::string earlier;
        std::string definition;
        std::string expected;
    };
    const Case cases[] = {
        {"an update's file at the same places joins the component",
         files("/p", a + u), files("/p", a), files("/p", a + u)},
        {"with another setting of rewritable there, the new one rules",
         files("/p", a + u, " rewritable=\"0\""), files("/p", a), files("/p", a)},
        // An update cut the component's place: the earlier places sit after the components.
        {"a moved component and the earlier places stay, after the components",
         files("/o", moved + copy) + files("/p", a) + files("/o/Q.app", a + u + copy, earlier),
         files("/o/Q.app", a + copy) + files("/p", a),
         files("/o/Q.app", a + copy) + files("/p", a) + files("/o", moved + copy, earlier) +
             files("/o/Q.app", a + u + copy, earlier)},
        {"a component not chosen now stays; one not chosen then has nothing to keep",
         files("/p", a) + files("", u), files("", a) + files("/q", u),
         files("", a) + files("/q", u) + files("/p", a, earlier)},
        {"places moved from twice are kept once, their entries joined",
         files("/o", moved + copy) + files("/o", u + copy, earlier),
         files("/o/Q.app", a + copy),
         files("/o/Q.app", a + copy) + files("/o", moved + copy + u, earlier)},
        {"the same places with other rules for the copy stay apart",
         files("/o", moved + copy) + files("/o", u + otherRule, earlier),
         files("/o/Q.app", a + copy),
         files("/o/Q.app", a + copy) + files("/o", moved + copy, earlier) +
             files("/o", u + otherRule, earlier)},
    };
    YTestSandbox box;
    const YString path = YFromSystemText(box.Path("setup.state"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto state = ParseXML("<install>" + c.earlier + "</install>");
        auto root = ParseXML("<install>" + c.definition + "</install>");
        YInstallRecord record(*root, path);
        record.RecordAll();
        record.KeepEarlierEntries(*state);
        record.Save();
        auto saved = ParseXML(YReadFile(box.Path("setup.state")));
        auto expected = ParseXML("<install>" + c.expected + "</install>");
        EXPECT_EQ(Serialized(*saved), Serialized(*expected));
        // The definition itself gains nothing: every save starts from it.
        record.Save();
        saved = ParseXML(YReadFile(box.Path("setup.state")));
        EXPECT_EQ(Serialized(*saved), Serialized(*expected));
    }
}

} // namespace
