// The journal of an update on its own: staged changes put in place as an update puts them, the
// process killed at each call that renames or removes something (with and without a file system
// that swaps two names), then what the next run does: take the update back from the journal
// (killed too, at each of its own calls, and done again), sweep the temporaries. The product is
// then one version, its record naming it. A journal that cannot be read, or damaged in place, is a
// damaged record and the record stays as it is; one another user could have written is only
// removed.
#include "app/YFileProcessor.h"
#include "app/YReplacingFile.h"
#include "app/YStagedChanges.h"
#include "app/YUpdateJournal.h"
#include "core/YException.h"
#include "core/YSystemText.h"
#include "io/hash/YMD5Stream.h"
#include "tests/app/YRefuseExchange.h"
#include "tests/support/YReadFile.h"
#include "tests/support/YSyscallKillPoint.h"
#include "tests/support/YTestSandbox.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void PutFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Every file below folder with its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory())
            files[fs::relative(entry.path(), folder).string()] = YReadFile(entry.path().string());
    return files;
}

uint64_t Inode(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? uint64_t(info.st_ino) : 0;
}

// The product before and after the update: "a" and "b" replaced, "n" added, "d" deleted.
const std::map<std::string, std::string> kOld = {
    {"setup.state", "<install name=\"p\" mainpath=\"/p\" adminrights=\"0\" time=\"1\"/>"},
    {"dir/a", "old a"}, {"dir/b", "old b"}, {"dir/d", "old d"}, {"dir/keep", "kept"}};
const std::map<std::string, std::string> kNew = {
    {"setup.state", "<install time=\"2\"/>"}, {"dir/a", "new a"}, {"dir/b", "new b"},
    {"dir/n", "new n"}, {"dir/keep", "kept"}};

const std::string kJournalHeader = "ysetup update journal 2\n";
const std::string kEarlierJournalHeader = "ysetup update journal 1\n";

// The journal of the files and record in rest, under its check.
std::string Checked(const std::string& rest)
{
    return kJournalHeader + std::to_string(rest.size()) + " "
           + YToSystemText(YGetMD5Hex(rest.data(), int(rest.size()))) + "\n" + rest;
}

// How a child process ended: killed, or its exit status.
struct Ended {
    bool killed = false;
    int status = -1;
};

class YUpdateJournalTest : public ::testing::Test {
protected:
    std::string Product(const std::string& relative = "") const
    {
        return m_box.Path("product") + (relative.empty() ? "" : "/" + relative);
    }
    YString State() const { return YFromSystemText(Product("setup.state")); }

    void PutOld()
    {
        fs::remove_all(Product());
        m_box.MakeDirectory("product/dir");
        for (const auto& [name, bytes] : kOld)
            PutFile(Product(name), bytes);
    }

    // Runs body in a child process killed at its n-th call that makes, renames or removes
    // something (0: never), on a file system that cannot swap two names when asked.
    static Ended InChild(int n, bool refuseExchange, const std::function<void()>& body)
    {
        const pid_t child = fork();
        if (child == 0) {
            if (refuseExchange && !YRefuseExchange())
                _exit(90);
            if (n > 0 && !YKillAtSyscall([n, seen = 0](const YSyscallKillCall& call) mutable {
                    return call.kind != YSyscallKillCall::SetMode
                           && call.kind != YSyscallKillCall::Write && ++seen == n;
                }))
                _exit(91);
            try {
                body();
            } catch (...) {
                _exit(92);
            }
            _exit(0);
        }
        int status = 0;
        Ended ended;
        if (child < 0 || waitpid(child, &status, 0) != child)
            return ended;
        ended.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (WIFEXITED(status))
            ended.status = WEXITSTATUS(status);
        return ended;
    }

    std::string DamagedJournalMessage() const
    {
        return "The installation's record \"setup.journal\" is damaged. Please install the "
               "software again.\nAn update was interrupted, and its list of the files it "
               "changed, \""
               + Product("setup.journal") + "\", is cut short or damaged.";
    }

    // Taking back the journal beside the record tells it damaged, naming it, as a damaged record.
    void ExpectToldDamaged() const
    {
        try {
            YRollBackUpdate(State());
            ADD_FAILURE() << "taken back";
        } catch (const YDamagedJournal& e) {
            EXPECT_EQ(e.status, YExitStatus::kCorrupt);
            EXPECT_EQ(YToSystemText(e.message), DamagedJournalMessage());
        }
    }

    // The update as an update puts it in place: every new file whole in its temporary, the
    // journal, the files, the record, the journal removed, the old files gone; or the process
    // killed before the journal is removed (the new files and record, the journal).
    void Update(bool killBeforeJournalGoes = false) const
    {
        YPlatformDirectory base, folder;
        if (base.Open(Product()) != 0 || base.OpenChild("dir", folder) != 0)
            throw YException("no product", 0);
        YStagedChanges changes;
        const YString path = YFromSystemText(Product("dir"));
        for (const char* name : {"a", "b", "n"}) {
            int fd = -1;
            std::string temporary;
            if (folder.CreateUnique(YSetupTemporaryPrefix(name), fd, temporary) != 0)
                throw YException("no temporary", 0);
            const std::string bytes = std::string("new ") + name;
            const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
            close(fd);
            if (!written)
                throw YException("not written", 0);
            changes.Replace(base, "dir", path, temporary, name);
        }
        changes.Delete(base, "dir", path, "d");
        YWriteUpdateJournal(State(), changes);
        changes.Commit();
        YReplacingFile record(State(), ".tmp-");
        const std::string bytes = kNew.at("setup.state");
        record.GetStream().Write(bytes.data(), int(bytes.size()));
        if (record.Commit() != 0)
            throw YException("no record", 0);
        if (killBeforeJournalGoes)
            raise(SIGKILL);
        YRemoveUpdateJournal(State());
        changes.Keep();
    }

    // The start-of-run sweep once the update is taken back: every temporary of the product goes.
    void Sweep() const
    {
        for (const auto& [name, bytes] : FilesBelow(Product()))
            if (name.find(kYSetupTemporaryMarker) != std::string::npos
                || name.find(".tmp-") != std::string::npos)
                fs::remove(Product(name));
    }

    YTestSandbox m_box;
};

TEST_F(YUpdateJournalTest, AnUpdateKilledAnywhereIsOneVersionOnceTakenBack)
{
    if (!YSyscallKillPointUnsupported().empty())
        GTEST_SKIP() << "this system cannot stop a process at a call ("
                     << YSyscallKillPointUnsupported() << ")";
    for (const bool refuseExchange : {false, true}) {
        SCOPED_TRACE(refuseExchange ? "without a swap" : "swapped");
        bool finished = false;
        bool newSeen = false;
        for (int n = 1; !finished && n < 100; ++n) {
            // Taken back at once (m = 0), or killed at the m-th call of that too and taken back
            // by the run after; the same whatever the file system swaps.
            bool recovered = false;
            for (int m = 0; !recovered && m < (refuseExchange ? 1 : 100); ++m) {
                SCOPED_TRACE("killed at call " + std::to_string(n) + ", its taking back at call "
                             + std::to_string(m));
                PutOld();
                const Ended update = InChild(n, refuseExchange, [this] { Update(); });
                ASSERT_TRUE(update.killed || update.status == 0) << update.status;
                finished = !update.killed;
                if (m > 0) {
                    const Ended back = InChild(m, false, [this] { YRollBackUpdate(State()); });
                    ASSERT_TRUE(back.killed || back.status == 0) << back.status;
                    recovered = !back.killed;
                }
                YRollBackUpdate(State());
                Sweep();
                const std::map<std::string, std::string> files = FilesBelow(Product());
                EXPECT_TRUE(files == kOld || files == kNew);
                // Once the journal has gone the update stays; before, it is taken back.
                if (files == kNew)
                    newSeen = true;
                else
                    EXPECT_FALSE(newSeen) << "taken back after its journal had gone";
                if (files == kNew)
                    break;  // nothing to take back: no call of that to kill
            }
        }
        EXPECT_TRUE(finished) << "the update ran to its end";
        EXPECT_TRUE(newSeen);
    }
}

// A journal of the product's that cannot be read (a power loss cut it short, the disk damaged it)
// is the damaged record it stands for, and stays with everything else, whether an earlier build
// wrote it without a check or its check holds: the check does not make what it covers sound. One
// that another user could have written is removed unread.
TEST_F(YUpdateJournalTest, AJournalThatCannotBeReadIsADamagedRecordAndAnotherUsersGoesUnread)
{
    const std::string folder = Product("dir");
    std::string hexFolder;
    for (const unsigned char c : folder) {
        static const char digits[] = "0123456789abcdef";
        hexFolder += digits[c >> 4];
        hexFolder += digits[c & 15];
    }
    // What follows the header and check. Would put "a" back from its temporary were it a journal
    // (the inode is the temporary's).
    const auto withFile = [&](const std::string& line, const std::string& tail) {
        return "F " + hexFolder + "\n" + line + "\n" + tail;
    };
    const std::pair<const char*, std::function<std::string(const std::string&)>> formats[] = {
        {"without a header", [](const std::string& rest) { return rest; }},
        {"an earlier build's",
         [](const std::string& rest) { return kEarlierJournalHeader + rest; }},
        {"checked", &Checked},
    };
    struct Case {
        const char* what;
        std::function<std::string(uint64_t inode)> rest;
    };
    const Case cases[] = {
        {"empty", [&](uint64_t) { return std::string(); }},
        {"another header", [&](uint64_t) { return std::string("ysetup update journal 9\nR 0\n"); }},
        {"cut short", [&](uint64_t inode) {
             return withFile("f 61 - " + std::to_string(inode), "R 12\nshort");
         }},
        {"cut in a line", [&](uint64_t inode) {
             return withFile("f 61 - " + std::to_string(inode), "R 1").substr(0, 60);
         }},
        {"a name with a slash", [&](uint64_t inode) {
             return withFile("f 2f61 - " + std::to_string(inode), "R 0\n");
         }},
        {"a name that leads up", [&](uint64_t inode) {
             return withFile("f 2e2e - " + std::to_string(inode), "R 0\n");
         }},
        {"a relative folder", [&](uint64_t inode) {
             return "F 6469 72\nf 61 - " + std::to_string(inode) + "\nR 0\n";
         }},
        {"a number that is none", [&](uint64_t) { return withFile("f 61 - 12x", "R 0\n"); }},
    };
    const std::string temporary = YSetupTemporaryPrefix("a") + "abc123";
    for (const auto& [format, journal] : formats)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + format);
            PutOld();
            PutFile(Product("dir/" + temporary), "the old a");
            PutFile(Product("setup.journal"),
                    journal(c.rest(Inode(Product("dir/" + temporary)))));
            const std::map<std::string, std::string> before = FilesBelow(Product());
            ExpectToldDamaged();
            EXPECT_EQ(FilesBelow(Product()), before);
        }

    // Sound, but another user could have written it: nothing it says is believed.
    const std::pair<const char*, std::function<void(const std::string&)>> others[] = {
        {"open to others' writes",
         [](const std::string& path) { fs::permissions(path, fs::perms(0666)); }},
        {"another user's",
         [](const std::string& path) { ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0); }},
    };
    for (const auto& [what, change] : others) {
        SCOPED_TRACE(what);
        PutOld();
        fs::rename(Product("dir/a"), Product("dir/" + temporary));
        PutFile(Product("dir/a"), "new a");
        const uint64_t old = Inode(Product("dir/" + temporary));
        PutFile(Product("setup.journal"),
                Checked(withFile("f 61 - " + std::to_string(old), "R 5\nstate")));
        change(Product("setup.journal"));
        std::map<std::string, std::string> expected = FilesBelow(Product());
        YRollBackUpdate(State());
        expected.erase("setup.journal");
        EXPECT_EQ(FilesBelow(Product()), expected);
    }

    // Sound, it puts the file back; a product whose record is gone is not given one.
    PutOld();
    fs::remove(Product("setup.state"));
    fs::rename(Product("dir/a"), Product("dir/" + temporary));
    PutFile(Product("dir/a"), "new a");
    PutFile(Product("setup.journal"),
            Checked(withFile("f 61 - " + std::to_string(Inode(Product("dir/" + temporary))),
                             "R 5\nstate")));
    YRollBackUpdate(State());
    std::map<std::string, std::string> expected = kOld;
    expected.erase("setup.state");
    EXPECT_EQ(FilesBelow(Product()), expected);
}

// An update killed with its journal, which damaged storage then changed where it lies (its length
// kept) or cut short: taken back only when its check holds; otherwise the damaged record it
// stands for, and the record, the files and the journal stay byte for byte (damaged bytes never
// replace a whole record). An earlier build's journal has no check, and one whose check holds
// but whose old file is nowhere was not written for these files: neither is taken back.
TEST_F(YUpdateJournalTest, AJournalIsTakenBackOnlyWhenItsCheckHolds)
{
    // Where the record starts: after the line "R".
    const auto recordAt = [](const std::string& journal) {
        return journal.find('\n', journal.find("\nR ") + 1) + 1;
    };
    const auto zero = [](std::string journal, size_t from, size_t to) {
        std::fill(journal.begin() + long(from), journal.begin() + long(to), '\0');
        return journal;
    };
    // As an earlier build wrote it: the same, without the check.
    const auto unchecked = [](const std::string& journal) {
        const size_t rest = journal.find('\n', kJournalHeader.size()) + 1;
        return kEarlierJournalHeader + journal.substr(rest);
    };
    // The check line: its length, a space, its digest.
    const auto checkSpace = [](const std::string& journal) {
        return journal.find(' ', kJournalHeader.size());
    };
    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;
        bool takenBack;
    };
    const Case cases[] = {
        {"whole", [](std::string journal) { return journal; }, true},
        {"zeroed from 30 % to 90 %",
         [&](std::string journal) {
             return zero(journal, journal.size() * 3 / 10, journal.size() * 9 / 10);
         },
         false},
        {"a byte of the record flipped",
         [&](std::string journal) {
             journal[(recordAt(journal) + journal.size()) / 2] ^= 1;
             return journal;
         },
         false},
        {"another digit in the old inode number of \"a\"",
         [](std::string journal) {
             journal[journal.find('\n', journal.find("\nf 61 ") + 1) - 1] ^= 1;
             return journal;
         },
         false},
        {"its length changed",
         [&](std::string journal) {
             journal[checkSpace(journal) - 1] ^= 1;
             return journal;
         },
         false},
        {"its digest changed",
         [&](std::string journal) {
             char& digit = journal[checkSpace(journal) + 1];
             digit = digit == '0' ? '1' : '0';
             return journal;
         },
         false},
        {"cut short by a byte",
         [](std::string journal) {
             journal.pop_back();
             return journal;
         },
         false},
        {"an earlier build's", unchecked, false},
        {"checked anew, with an old inode number that is nowhere",
         [](std::string journal) {
             journal[journal.find('\n', journal.find("\nf 61 ") + 1) - 1] ^= 1;
             return Checked(journal.substr(journal.find('\n', kJournalHeader.size()) + 1));
         },
         false},
        {"an earlier build's, its record zeroed in part",
         [&](std::string journal) {
             journal = unchecked(journal);
             return zero(journal, recordAt(journal) + 8, journal.size() - 8);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutOld();
        const Ended update = InChild(0, false, [this] { Update(true); });
        ASSERT_TRUE(update.killed) << update.status;
        const std::string journal = YReadFile(Product("setup.journal"));
        ASSERT_EQ(journal.rfind(kJournalHeader, 0), 0u) << journal;
        PutFile(Product("setup.journal"), c.damage(journal));
        const std::map<std::string, std::string> before = FilesBelow(Product());
        if (c.takenBack) {
            YRollBackUpdate(State());
            Sweep();
            EXPECT_EQ(FilesBelow(Product()), kOld);
            continue;
        }
        ExpectToldDamaged();
        EXPECT_EQ(FilesBelow(Product()), before);
    }
}

} // namespace
