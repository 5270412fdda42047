// The web downloader as the whole program, killed on its way: before each call of a whole download
// that makes, removes or renames an entry or gives one its mode, and while a part's bytes arrive,
// by SIGKILL or by SIGTERM as a logout sends it (the program sets no handler: both end it at
// once). The next run, to its end, leaves in the download folder what was downloaded and the
// state, nothing else. Only what runs of the downloader left goes: names that look alike stay, and
// so does the temporary of a run still under way.
#include "app/YReplacingFile.h"
#include "platform/YPlatformRunLock.h"
#include "tests/e2e/YDownloaderFixture.h"
#include "tests/e2e/YKilledRunFixture.h"
#include "tests/support/YOtherUser.h"

#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <csignal>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace e2e {
namespace {

constexpr const char* kDownloaded = "box The software has successfuly been downloaded.";
constexpr const char* kPartMarker = ".part-";

// size bytes that differ from part to part.
std::string Pattern(int seed, size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + size_t(seed) * 7 + i / 251) & 0xFF);
    return bytes;
}

// A child still running when a test leaves early is ended with it.
struct RunningChild {
    pid_t pid = -1;
    ~RunningChild()
    {
        if (pid > 0) {
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    Ending Reaped()
    {
        const Ending ending = Reap(pid, 60);
        pid = -1;
        return ending;
    }
};

// Another user of the machine (nobody) holding an exclusive lock on a folder they may read, from
// Start until Stop.
class FolderLockHolder {
public:
    ~FolderLockHolder() { Stop(); }
    // True once the lock is held.
    bool Start(const std::string& folder)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return false;
        std::fflush(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            const int fd = YBecomeUser(65534) ? open(folder.c_str(), O_RDONLY | O_DIRECTORY) : -1;
            if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(ready[1], "1", 1) != 1)
                _exit(1);
            for (;;)
                pause();
        }
        close(ready[1]);
        char byte = 0;
        const bool held = m_pid > 0 && read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        return held;
    }
    void Stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
};

class YKilledDownload : public YDownloaderTest {
protected:
    void SetUp() override
    {
        YDownloaderTest::SetUp();
        Publish("m", m_files, {"docs"});
        Media(Definition(Mirror("m")));
    }

    // A run of the downloader; with at, killed before the call it picks.
    Ending Download(At at = {})
    {
        Script script;
        if (at)
            script.beforeEntry = [at] { return YKillAtSyscall(at); };
        return Entry(Path("media/quill.exe"), {}, std::move(script));
    }

    // Every name below the download folder, a folder's with '/'.
    std::set<std::string> Folder() const { return SandboxTree(Path("media/quill")); }
    std::set<std::string> Temporaries() const
    {
        std::set<std::string> found;
        for (const std::string& name : Folder())
            if (name.find(kPartMarker) != std::string::npos
                || name.find(".tmp") != std::string::npos)
                found.insert(name);
        return found;
    }

    // The folder holds the files, whole, the state and others, nothing else.
    void ExpectOnlyTheDownload(const std::set<std::string>& others = {}) const
    {
        std::set<std::string> expected = {"data.bin", "docs/", "docs/notes.txt", "downloader.dat"};
        expected.insert(others.begin(), others.end());
        EXPECT_EQ(Folder(), expected);
        for (const DownloadFile& file : m_files)
            EXPECT_TRUE(ReadFile(Path("media/quill/" + file.name)) == file.Contents()) << file.name;
    }

    // Waits (20 s at most) until the server was asked for route.
    bool AwaitRequest(const std::string& route) const
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limit) {
            for (const std::string& request : m_server.Requests())
                if (request.find(" " + route + " ") != std::string::npos)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // route's reply held after its first 8 KiB (its head and some of the part) until gate exists.
    void HoldHalfWay(const std::string& route, const std::string& gate)
    {
        m_server.SetFault(route, "{\"gate\": " + YJsonText(gate) + ", \"gate_at\": 8192}");
    }

    // The download folder and its folder "docs" made as the downloader makes them, and open to the
    // other user to read, as the way to them is.
    void FoldersOthersMayRead()
    {
        m_box.MakeDirectory("media/quill/docs");
        for (const char* folder : {"", "media", "media/quill", "media/quill/docs"})
            ASSERT_EQ(chmod(Path(folder).c_str(), 0755), 0);
    }

    // A first run held half-way through a part, its temporary in the folder, and once whileHeld
    // has run a second run downloading into the same folder from a mirror of its own: the second
    // leaves that temporary alone, and the first then finishes as well.
    void TwoRunsAtOnce(const std::function<void()>& whileHeld = {})
    {
        Publish("m2", m_files, {"docs"});
        m_box.WriteFile("definition.dat", Definition(Mirror("m2")));
        YPackWriteSfx(Y(Executable()), Y(Path("definition.dat")), Y(Path("media/quill.bin")));
        fs::permissions(Path("media/quill.bin"), fs::perms(0755));
        const std::string route = m_files[1].PartRoute("m", 1);
        HoldHalfWay(route, Path("gate"));
        RunningChild first{StartEntry(Path("media/quill.exe"), {}, Script(), Path("first"))};
        ASSERT_GT(first.pid, 0);
        ASSERT_TRUE(AwaitRequest(route));
        const std::set<std::string> held = Temporaries();
        ASSERT_EQ(held.size(), 1u);
        if (whileHeld)
            whileHeld();

        const Ending second = Entry(Path("media/quill.bin"), {}, Script());
        ASSERT_FALSE(second.killed) << ReadFile(Path("log"));
        EXPECT_EQ(second.status, 0) << Err();
        EXPECT_EQ(Log(), (std::vector<std::string>{kDownloaderWindow, kDownloaded}));
        EXPECT_EQ(Temporaries(), held);

        m_box.WriteFile("gate", "");
        const Ending ending = first.Reaped();
        ASSERT_FALSE(ending.killed) << ReadFile(Path("first"));
        EXPECT_EQ(ending.status, 0) << ReadFile(Path("first.err"));
        EXPECT_EQ(Lines(ReadFile(Path("first"))),
                  (std::vector<std::string>{kDownloaderWindow, kDownloaded}));
        ExpectOnlyTheDownload();
    }

    // A file in a folder of the index and one in the download folder, in parts of 16 KiB.
    const std::vector<DownloadFile> m_files = {
        {"docs/notes.txt", "notes", {Pattern(1, 16384), Pattern(2, 16384)}},
        {"data.bin", "data", {Pattern(3, 16384), Pattern(4, 16384), Pattern(5, 9000)}},
    };
};

} // namespace

// Killed before each call of a whole download that makes, removes or renames an entry or gives
// one its mode (its folders, each file's temporary given its mode and renamed into place, each
// save of the state): the next run finishes the download and leaves nothing else.
TEST_F(YKilledDownload, AtEachFileSystemCallTheNextRunLeavesOnlyTheDownload)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    const std::string calls = Path("calls");
    const Ending whole = Download(RecordCalls(calls, &EveryCall, [](const YSyscallKillCall& call) {
        return std::to_string(int(call.kind)) + " " + call.name;
    }));
    ASSERT_FALSE(whole.killed) << ReadFile(Path("log"));
    ASSERT_EQ(whole.status, 0) << Err();
    ExpectOnlyTheDownload();
    const std::vector<std::string> names = Lines(ReadFile(calls));
    ASSERT_GT(names.size(), 10u);

    for (size_t point = 1; point <= names.size(); ++point) {
        SCOPED_TRACE("killed before call " + std::to_string(point) + " of "
                     + std::to_string(names.size()) + ", \"" + names[point - 1] + "\"");
        fs::remove_all(Path("media/quill"));
        const Ending killed = Download(KillAtCall(&EveryCall, point));
        ASSERT_TRUE(killed.killed) << "ended by itself: " << ReadFile(Path("log"));
        const Ending again = Download();
        ASSERT_FALSE(again.killed) << ReadFile(Path("log"));
        EXPECT_EQ(again.status, 0) << Err();
        EXPECT_EQ(Log(), (std::vector<std::string>{kDownloaderWindow, kDownloaded}));
        ExpectOnlyTheDownload();
    }
}

// Killed by SIGKILL or SIGTERM while each part's reply is half-way: the file's temporary holds
// what came before it. The next run removes it and finishes the download.
TEST_F(YKilledDownload, KilledWhileAPartArrivesTheNextRunLeavesOnlyTheDownload)
{
    for (const DownloadFile& file : m_files) {
        for (size_t part = 0; part < file.parts.size(); ++part) {
            for (const int signal : {SIGKILL, SIGTERM}) {
                const std::string route = file.PartRoute("m", part);
                SCOPED_TRACE(route + (signal == SIGKILL ? ", SIGKILL" : ", SIGTERM"));
                fs::remove_all(Path("media/quill"));
                m_server.ClearRequests();
                HoldHalfWay(route, Path("never"));
                RunningChild run{StartEntry(Path("media/quill.exe"), {}, Script(), Path("log"))};
                ASSERT_GT(run.pid, 0);
                ASSERT_TRUE(AwaitRequest(route));
                kill(run.pid, signal);
                const Ending killed = run.Reaped();
                m_server.ClearFault(route);
                ASSERT_TRUE(killed.killed) << "ended by itself: " << ReadFile(Path("log"));
                ASSERT_EQ(Temporaries().size(), 1u);

                const Ending again = Download();
                ASSERT_FALSE(again.killed) << ReadFile(Path("log"));
                EXPECT_EQ(again.status, 0) << Err();
                EXPECT_EQ(Log(), (std::vector<std::string>{kDownloaderWindow, kDownloaded}));
                ExpectOnlyTheDownload();
            }
        }
    }
}

// Beside the temporaries of the index's files and of the state, the folder holds names that only
// look like them: of a file the index does not list, in another folder than their file's, with
// another suffix, of the form an earlier build wrote (named after their file, as a user may name
// a copy), and a folder. The run removes the temporaries and keeps every other name.
TEST_F(YKilledDownload, OnlyTheTemporariesOfItsFilesAndStateGo)
{
    const std::string data = YTemporaryPrefix("data.bin", kPartMarker);
    const std::string notes = YTemporaryPrefix("notes.txt", kPartMarker);
    const std::string state = "." + YPlatformDirectory::TemporaryTag("downloader.dat");
    const std::vector<std::string> temporaries = {
        data + "k3x9q0",
        "docs/" + notes + "a1b2c3",
        state + ".4242.17.tmp",
    };
    const std::set<std::string> alike = {
        "data.bin.part-zz0000",
        "data.bin.part-backup",
        "docs/notes.txt.part-000000",
        ".downloader.dat.4242.3.tmp",
        YTemporaryPrefix("other.bin", kPartMarker) + "k3x9q0",
        "other.bin.part-k3x9q0",
        notes + "a1b2c3",
        "docs/" + data + "a1b2c3",
        "docs/" + state + ".4242.17.tmp",
        data + "K3X9Q0",
        data + "k3x9q",
        data + "k3x9q0z",
        data + "k3x9-0",
        state + ".4242.tmp",
        state + ".42a.17.tmp",
        state + ".4242.17.tmp.bak",
        state + ".04242.17.tmp",
        state + ".4242.017.tmp",
        ".downloader.dat.04242.3.tmp",
        ".notes.2024.1.tmp",
        "data.bin.part-",
        "user notes.txt",
    };
    for (const std::string& name : temporaries)
        m_box.WriteFile("media/quill/" + name, "left");
    for (const std::string& name : alike)
        m_box.WriteFile("media/quill/" + name, "the user's");
    m_box.MakeDirectory("media/quill/" + data + "f01der");
    // Closed to others whatever the umask, as the downloader makes them.
    for (const char* folder : {"media/quill", "media/quill/docs"})
        ASSERT_EQ(chmod(Path(folder).c_str(), 0755), 0);

    const Ending ending = Download();
    ASSERT_FALSE(ending.killed) << ReadFile(Path("log"));
    EXPECT_EQ(ending.status, 0) << Err();
    EXPECT_EQ(Log(), (std::vector<std::string>{kDownloaderWindow, kDownloaded}));
    std::set<std::string> kept = alike;
    kept.insert(data + "f01der/");
    ExpectOnlyTheDownload(kept);
    for (const std::string& name : alike)
        EXPECT_EQ(ReadFile(Path("media/quill/" + name)), "the user's") << name;
}

// A run held half-way through a part, its temporary in the folder, while a second run downloads
// into the same folder from a mirror of its own: the second leaves that temporary alone, and the
// first then finishes as well.
TEST_F(YKilledDownload, TheTemporaryOfARunUnderWayIsLeftToIt)
{
    TwoRunsAtOnce();
}

// The user opens the runs' lock to the group and gives it a second name (chmod -R g+r, a backup
// by hard links) while a run downloads: a second run at that moment joins that lock, leaves the
// first run's temporary alone, and both finish.
TEST_F(YKilledDownload, ALiveRunsLockOpenedToOthersStaysItsLock)
{
    TwoRunsAtOnce([&] {
        const std::string lock = Path("media/quill/.downloader.lock");
        ASSERT_EQ(chmod(lock.c_str(), 0640), 0);
        ASSERT_EQ(link(lock.c_str(), Path("lock-backup").c_str()), 0);
    });
}

// Another user who may read the download folder holds a lock on it the whole time: the run still
// removes what a killed run left, and downloads.
TEST_F(YKilledDownload, AnotherUsersLockOnTheFolderDoesNotStopTheSweep)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the other user is played by root";
    ASSERT_NO_FATAL_FAILURE(FoldersOthersMayRead());
    FolderLockHolder other;
    ASSERT_TRUE(other.Start(Path("media/quill")));
    const std::string left[] = {YTemporaryPrefix("data.bin", kPartMarker) + "k3x9q0",
                                "docs/" + YTemporaryPrefix("notes.txt", kPartMarker) + "a1b2c3",
                                "." + YPlatformDirectory::TemporaryTag("downloader.dat") + ".4242.17.tmp"};
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        fs::remove(Path("media/quill/data.bin"));
        fs::remove(Path("media/quill/docs/notes.txt"));
        fs::remove(Path("media/quill/downloader.dat"));
        for (const std::string& name : left)
            m_box.WriteFile("media/quill/" + name, "left");
        const Ending ending = Download();
        ASSERT_FALSE(ending.killed) << ReadFile(Path("log"));
        EXPECT_EQ(ending.status, 0) << Err();
        EXPECT_EQ(Log(), (std::vector<std::string>{kDownloaderWindow, kDownloaded}));
        ExpectOnlyTheDownload();
    }
}

// Another user locks the download folder as a first run starts and lets go while it downloads: a
// second run at that moment leaves the first run's temporary alone, and both finish.
TEST_F(YKilledDownload, AnotherUsersLockAtAStartNeverLeavesARunWithoutItsLock)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the other user is played by root";
    ASSERT_NO_FATAL_FAILURE(FoldersOthersMayRead());
    FolderLockHolder other;
    ASSERT_TRUE(other.Start(Path("media/quill")));
    TwoRunsAtOnce([&] { other.Stop(); });
}

} // namespace e2e

namespace e2e {

// Whatever else is at the name of the runs' lock in the download folder (never this user's lock: a
// user's own doing) is replaced, never opened or followed, or the run says in words what is in
// the way: a folder, or a stranger at the name of the guard under which runs clear the lock's name
// one at a time. A guard a killed run left goes.
TEST_F(YKilledDownload, WhateverElseIsAtTheLocksNameIsReplacedOrToldInWords)
{
    const std::string folder = Path("media/quill");
    const std::string lock = folder + "/.downloader.lock";
    const std::string guard = lock + YPlatformRunLock::kGuardSuffix;
    m_box.WriteFile("target", "precious");
    struct Case {
        const char* what;
        std::function<void()> plant;
        // The box of a refusal, or none when the download goes on.
        std::string refusal;
    };
    const Case cases[] = {
        {"a socket", [&] { ASSERT_TRUE(m_box.MakeSocket("media/quill/.downloader.lock")); }, ""},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); }, ""},
        {"a link, and the guard a killed run left",
         [&] {
             ASSERT_EQ(symlink(Path("target").c_str(), lock.c_str()), 0);
             m_box.WriteFile("media/quill/.downloader.lock.clearing", "");
             ASSERT_EQ(chmod(guard.c_str(), 0600), 0);
         },
         ""},
        {"a folder", [&] { m_box.MakeDirectory("media/quill/.downloader.lock/inside"); },
         "box Could not create file \"" + lock + "\". Is a directory."},
        {"links at the lock's name and the guard's",
         [&] {
             ASSERT_EQ(symlink(Path("target").c_str(), lock.c_str()), 0);
             ASSERT_EQ(symlink(Path("target").c_str(), guard.c_str()), 0);
         },
         "box The file \"" + guard + "\" is in the way: it is not this program's own. Please "
         "remove it and try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        m_box.MakeDirectory("media/quill");
        c.plant();
        const std::set<std::string> planted = Folder();
        const Ending ending = Download();
        ASSERT_FALSE(ending.killed) << ReadFile(Path("log"));
        if (c.refusal.empty()) {
            EXPECT_EQ(ending.status, 0) << Err();
            EXPECT_EQ(Log(), (std::vector<std::string>{kDownloaderWindow, kDownloaded}));
            ExpectOnlyTheDownload();
        } else {
            EXPECT_EQ(ending.status, 1) << Err();
            EXPECT_EQ(Log(), (std::vector<std::string>{kDownloaderWindow, c.refusal}));
            for (const std::string& name : planted)
                EXPECT_TRUE(Folder().count(name)) << name << " left as it was";
        }
        EXPECT_EQ(ReadFile(Path("target")), "precious");
    }
}

} // namespace e2e
