// The record of what an installation and its updates put in place: the entries of an update added
// to those of the installed component, each file once.
#include "app/YInstallRecord.h"
#include "tests/app/YAppTestSupport.h"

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

} // namespace
