// A disk that fills up while a file is written whole through a temporary (the record, the update's
// journal) is told by the folder the person knows and what to do about it, never by the name of a
// file they never made; what was there stays as it was.
#include "app/YDiskFull.h"
#include "app/YSetupDefinition.h"
#include "app/YStagedChanges.h"
#include "app/YUpdateJournal.h"
#include "core/YSystemText.h"
#include "tests/app/YAppTestSupport.h"
#include "tests/support/YReadFile.h"
#include "tests/support/YSmallDisk.h"
#include "tests/support/YTestSandbox.h"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

std::string FullDiskText(const std::string& folder)
{
    return "The disk that holds \"" + folder + "\" is full. Please free some space on it and try "
           "again.";
}

// The message of a failure as Failure gives it ("message/code").
std::string MessageOf(const std::string& failure) { return failure.substr(0, failure.rfind('/')); }

TEST(YDiskFull, AFullDiskOrAUsedUpQuotaIsTold)
{
    EXPECT_TRUE(YIsDiskFull(ENOSPC));
    EXPECT_TRUE(YIsDiskFull(EDQUOT));
    for (const int error : {0, EIO, EACCES, EFBIG, EROFS})
        EXPECT_FALSE(YIsDiskFull(error)) << error;
    const YException failure = YDiskFullError(YFromSystemText("/opt/Caf\xC3\xA9 Notes"));
    EXPECT_EQ(Utf8(failure.message), FullDiskText("/opt/Caf\xC3\xA9 Notes"));
    EXPECT_EQ(failure.code, Y_ERROR_STREAM);
}

TEST(YDiskFull, TheRecordAndTheJournalTellAFullDiskByTheirFolder)
{
    YTestSandbox box;
    YSmallDisk disk;
    const std::string product = box.Path("opt/Quillmere Notes");
    if (const std::string why = disk.Mount(product, "size=1m,nr_inodes=64"); !why.empty())
        GTEST_SKIP() << "a file system cannot be mounted here: " << why;
    const std::string statePath = product + "/setup.state";
    const YString state = YFromSystemText(statePath);
    auto installed = ParseXML(R"(<install name="Q" time="2026-12-01 09:00:00"/>)");
    YSaveSetupState(*installed, state, kYSetupStateMode);
    const std::string saved = YReadFile(statePath);
    auto updated = ParseXML(R"(<install name="Q" time="2027-02-01 10:00:00"/>)");

    struct Writer {
        const char* what;
        std::function<void()> write;
    };
    const Writer writers[] = {
        {"the record", [&] { YSaveSetupState(*updated, state, kYSetupStateMode); }},
        {"the update's journal",
         [&] {
             YStagedChanges changes;
             YWriteUpdateJournal(state, changes);
         }},
    };
    // The temporary cannot be made, or its bytes cannot be written (they show when it is closed).
    struct Room {
        const char* what;
        uint64_t inodes;
        uint64_t pages;
    };
    const Room rooms[] = {{"no file can be made", 0, 64}, {"no page can be written", 64, 0}};
    for (const Writer& writer : writers)
        for (const Room& room : rooms) {
            SCOPED_TRACE(std::string(writer.what) + ", " + room.what);
            ASSERT_TRUE(disk.Limit("size=1m,nr_inodes=64"));
            ASSERT_TRUE(disk.Leave(room.inodes, room.pages));
            EXPECT_EQ(MessageOf(Failure(writer.write)), FullDiskText(product));
            EXPECT_EQ(Tree(product), std::set<std::string>{"setup.state"}) << "nothing left";
            EXPECT_EQ(YReadFile(statePath), saved);
        }
}

} // namespace
