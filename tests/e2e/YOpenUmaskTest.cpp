// The whole program run by root under umask 000 beside another user of the machine: every file
// and folder each mode makes (installation, reinstallation, update, package, self-replacement,
// digest, uninstallation, download) is made closed to others, as its own calls ask for it, and
// another user who watches the product's folder never gets a descriptor to write the installed
// program through.
#include "io/hash/YMD5Stream.h"
#include "platform/YPlatformDirectory.h"
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/support/YCreationWatch.h"
#include "tests/support/YOtherUser.h"

#include <cstring>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>

namespace e2e {
namespace {

class YOpenUmask : public YWholeProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_server.Error(), "");
        BuildInstaller();
    }

    // The entry run under umask 000 with its creations recorded: what it asked for, one call a
    // line.
    Ending Watched(const std::string& program, const std::vector<std::string>& arguments,
                   Script script, std::vector<YCreation>& made)
    {
        const std::string record = Path("creations");
        fs::remove(record);
        const int fd = open(record.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        script.beforeEntry = [fd] {
            umask(0);
            return YWatchCreations(fd);
        };
        const Ending ending = Entry(program, arguments, std::move(script));
        close(fd);
        made = YReadCreations(ReadFile(record));
        return ending;
    }

    // Every call asked for a file its owner's alone, or a folder nobody else may write; and the
    // run made something (so the record is known to see it), every name in expected among it.
    static void ExpectClosed(const std::vector<YCreation>& made,
                             const std::vector<std::string>& expected)
    {
        EXPECT_FALSE(made.empty());
        for (const YCreation& call : made) {
            const unsigned open = call.kind == "folder" ? 022 : 077;
            EXPECT_EQ(call.mode & open, 0u) << call.kind << " " << std::oct << call.mode << " "
                                            << call.path;
        }
        for (const std::string& name : expected)
            EXPECT_TRUE(std::any_of(made.begin(), made.end(),
                                    [&name](const YCreation& call) {
                                        return MadeAs(call.path, name);
                                    }))
                << name << " was not seen made";
    }
    // Whether path is where the file or folder expected ("folder/name" or a part of one) was made:
    // under its name, or a file under its temporary's, which carries the tag that stands for the
    // name in its place.
    static bool MadeAs(const std::string& path, const std::string& expected)
    {
        if (path.find(expected) != std::string::npos)
            return true;
        const size_t slash = expected.rfind('/');
        if (slash == std::string::npos || slash + 1 == expected.size())
            return false;
        const std::string folder = expected.substr(0, slash + 1);
        const std::string tag = YPlatformDirectory::TemporaryTag(expected.substr(slash + 1));
        return path.find(folder + tag) != std::string::npos
               || path.find(folder + "." + tag + ".") != std::string::npos;
    }

    // And what is there afterwards is closed to others' writing too.
    void ExpectNothingWritableByOthers() const
    {
        for (const char* part : {"root", "home", "alone", "media"}) {
            if (!fs::exists(Path(part)))
                continue;
            for (const auto& entry : fs::recursive_directory_iterator(Path(part))) {
                struct stat status {};
                ASSERT_EQ(lstat(entry.path().c_str(), &status), 0);
                if (!S_ISLNK(status.st_mode)) {
                    EXPECT_EQ(status.st_mode & 022, 0u) << entry.path();
                }
            }
        }
    }
};

TEST_F(YOpenUmask, EveryModeMakesItsFilesClosedToOthersFromTheStart)
{
    if (!YSyscallKillPointUnsupported().empty())
        GTEST_SKIP() << "this system cannot watch a process's calls ("
                     << YSyscallKillPointUnsupported() << ")";
    std::vector<YCreation> made;
    const auto install = [this, &made] {
        m_server.SetIndex("<updates/>");
        Script script;
        script.act = &AcceptDefaults;
        return Watched(Path("build/quillmere-setup"), {}, std::move(script), made);
    };
    {
        SCOPED_TRACE("installation");
        const Ending ending = install();
        ASSERT_FALSE(ending.killed);
        ASSERT_EQ(ending.status, 0) << Err();
        // The installed copy, its record, the product's files and folders, the menu entries, the
        // uninstall entry's values and the product's lock.
        ExpectClosed(made, {"/Quillmere Notes/setup.exe", "/Quillmere Notes/setup.state",
                            "/Quillmere Notes/docs/manual.txt", "/Quillmere Notes/Manual.desktop", "/registry/",
                            ".lock"});
        ExpectNothingWritableByOthers();
    }
    {
        SCOPED_TRACE("reinstallation");
        ASSERT_EQ(install().status, 0) << Err();
        ExpectClosed(made, {"/Quillmere Notes/setup.exe", "/Quillmere Notes/setup.state"});
        ExpectNothingWritableByOthers();
    }
    {
        SCOPED_TRACE("update from the server");
        m_box.WriteFile("update/install.xml",
                        "<install name=\"Quillmere Notes\"><files name=\"Notebook\" path=\"program\">"
                        "<dir name=\"docs\" op=\"update\"><file name=\"changes.txt\" op=\"update\"/>"
                        "</dir></files></install>");
        m_box.WriteFile("update/files/program/docs/changes.txt", "1.1  search\n");
        Pack("update", "update.dat");
        m_server.SetUpdate("Quillmere 1.1", Path("update/update.dat"));
        m_server.SetIndex("<updates><update name=\"Quillmere 1.1\" size=\""
                          + std::to_string(fs::file_size(Path("update/update.dat")))
                          + "\" time=\"2027-02-01 10:00:00\" filename=\"Quillmere 1.1.dat\">Search.</update>"
                            "</updates>");
        const Ending ending =
            Watched(Main("setup.exe"), {"update"}, Pressing("updateinstaller", "Process"), made);
        ASSERT_FALSE(ending.killed);
        ASSERT_EQ(ending.status, 0) << Err();
        EXPECT_EQ(Log().back(), "box Updates has been successfuly installed.");
        ExpectClosed(made, {"/docs/changes.txt", "/Quillmere Notes/setup.state"});
        ExpectNothingWritableByOthers();
    }
    {
        SCOPED_TRACE("update package");
        m_box.WriteFile("package/install.xml",
                        "<install name=\"Quillmere Notes\" installationname=\"QuillmereNotes\">"
                        "<updateinformation name=\"Quillmere Extras\" package=\"1\" "
                        "time=\"2027-03-01 08:00:00\">Tips.</updateinformation>"
                        "<files name=\"Notebook\" path=\"program\"><dir name=\"tips\" op=\"create\">"
                        "<file name=\"tips.txt\" op=\"create\"/></dir></files></install>");
        m_box.WriteFile("package/files/program/tips/tips.txt", "Write first.\n");
        Pack("package", "extras.dat", "quillmere-extras");
        const Ending ending = Watched(Path("package/quillmere-extras"), {},
                                      Pressing("updateinstaller", "Process"), made);
        ASSERT_FALSE(ending.killed);
        ASSERT_EQ(ending.status, 0) << Err();
        ExpectClosed(made, {"/tips/tips.txt", "/Quillmere Notes/tips", "/Quillmere Notes/setup.exe"});
        ExpectNothingWritableByOthers();
    }
    {
        SCOPED_TRACE("self-replacement");
        fs::copy_file(Executable(), Main("ysetup-new"));
        fs::permissions(Main("ysetup-new"), fs::perms(0755));
        const Ending ending = Watched(Main("ysetup-new"), {"updatesetup"}, Script(), made);
        ASSERT_FALSE(ending.killed);
        ASSERT_EQ(ending.status, 0) << Err();
        fs::remove(Main("ysetup-new"));
        ExpectClosed(made, {"/Quillmere Notes/setup.exe"});
        ExpectNothingWritableByOthers();
    }
    {
        SCOPED_TRACE("digest");
        m_box.MakeDirectory("alone");
        fs::copy_file(Path("build/setup.dat"), Path("alone/setup.dat"));
        fs::current_path(Path("alone"));
        const Ending ending =
            Watched(Executable(), {"md5", "setup.dat"}, Pressing("EditDialog", "Ok"), made);
        fs::current_path(Path());
        ASSERT_FALSE(ending.killed);
        ASSERT_EQ(ending.status, 0) << Err();
        ExpectClosed(made, {"/alone/setup.dat.md5"});
        ExpectNothingWritableByOthers();
    }
    {
        SCOPED_TRACE("uninstallation");
        const Ending ending =
            Watched(Main("setup.exe"), {}, Pressing("uninstaller", "Uninstall"), made);
        ASSERT_FALSE(ending.killed);
        ASSERT_EQ(ending.status, 0) << Err();
        EXPECT_EQ(Log().back(), "box Uninstallation has been completed.");
        // Moving keys aside and the lock's note.
        ExpectClosed(made, {"/registry/", ".lock"});
        ExpectNothingWritableByOthers();
    }
    {
        SCOPED_TRACE("download");
        const std::string first(40000, 'a'), second = "and the rest\n";
        const auto md5 = [](const std::string& bytes) {
            return Utf8(YGetMD5Hex(bytes.data(), int(bytes.size())));
        };
        m_box.WriteFile("www/m/Quill/INDEX.ZIP",
                        "<download Size=\"" + std::to_string(first.size() + second.size())
                            + "\"><Directory>notes</Directory><File ID=\"notes\" md5=\""
                            + md5(first + second) + "\">notes/big.txt<Part md5=\"" + md5(first)
                            + "\">a</Part><Part md5=\"" + md5(second) + "\">b</Part></File>"
                            + "</download>");
        m_box.WriteFile("www/m/Quill/notes.a.zip", first);
        m_box.WriteFile("www/m/Quill/notes.b.zip", second);
        m_server.SetFolder(Path("www"));
        m_box.MakeDirectory("media");
        fs::copy_file(Executable(), Path("media/quill.exe"));
        m_box.WriteFile("media/setup.dat", "<downloader ID=\"Quill\"><Mirror>http://"
                                               + m_server.Address("/m") + "</Mirror></downloader>");
        const Ending ending = Watched(Path("media/quill.exe"), {}, Script(), made);
        ASSERT_FALSE(ending.killed);
        ASSERT_EQ(ending.status, 0) << Err();
        EXPECT_TRUE(ReadFile(Path("media/quill/notes/big.txt")) == first + second);
        ExpectClosed(made, {"/media/quill/notes", "/media/quill/notes/big.txt",
                            "/media/quill/downloader.dat"});
        ExpectNothingWritableByOthers();
    }
}

// Another user of the machine (nobody) watching a folder: every file that appears there is opened
// for writing at once and the descriptor kept, to write that user's program through it later.
class AnotherUser {
public:
    explicit AnotherUser(const std::string& folder) : m_folder(folder)
    {
        if (pipe(m_ready) != 0 || pipe(m_go) != 0 || pipe(m_report) != 0)
            return;
        std::fflush(nullptr);
        m_pid = fork();
        if (m_pid == 0)
            Watch();  // never returns
        close(m_ready[1]);
        close(m_go[0]);
        close(m_report[1]);
        char ready = 0;
        m_watching = read(m_ready[0], &ready, 1) == 1 && ready == 'R';
    }
    ~AnotherUser()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool Watching() const { return m_watching; }

    // Writes theirs through every descriptor they got: the names of those files, one a line.
    std::string WriteThroughWhatTheyGot(const std::string& theirs)
    {
        m_theirs = theirs;
        std::string got;
        if (write(m_go[1], theirs.data(), theirs.size()) != ssize_t(theirs.size()))
            return "(not told)";
        close(m_go[1]);
        char buffer[4096];
        for (ssize_t n; (n = read(m_report[0], buffer, sizeof buffer)) > 0;)
            got.append(buffer, size_t(n));
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        return got;
    }

private:
    // In the forked child: system calls and fixed buffers only.
    [[noreturn]] void Watch()
    {
        close(m_ready[0]);
        close(m_go[1]);
        close(m_report[0]);
        if (!YBecomeUser(65534))
            _exit(3);
        const int folder = open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int notices = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (folder < 0 || notices < 0
            || inotify_add_watch(notices, m_folder.c_str(),
                                 IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_CLOSE_WRITE)
                   < 0)
            _exit(4);
        if (write(m_ready[1], "R", 1) != 1)
            _exit(5);
        static int kept[256];
        static char names[256][256];
        int count = 0;
        static char theirs[1 << 16];
        size_t theirsSize = 0;
        for (;;) {
            pollfd waits[2] = {{notices, POLLIN, 0}, {m_go[0], POLLIN, 0}};
            if (poll(waits, 2, -1) < 0)
                continue;
            alignas(inotify_event) static char events[1 << 16];
            const ssize_t n = read(notices, events, sizeof events);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->len == 0 || count == 256)
                    continue;
                bool known = false;
                for (int i = 0; i < count && !known; ++i)
                    known = std::strcmp(names[i], event->name) == 0;
                if (known)
                    continue;
                const int fd = openat(folder, event->name,
                                      O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0)
                    continue;
                kept[count] = fd;
                std::strncpy(names[count], event->name, sizeof names[count] - 1);
                ++count;
            }
            if (waits[1].revents == 0)
                continue;
            // Told: their program, until the end of the pipe.
            for (ssize_t got; (got = read(m_go[0], theirs + theirsSize,
                                          sizeof theirs - theirsSize)) > 0;)
                theirsSize += size_t(got);
            for (int i = 0; i < count; ++i) {
                if (pwrite(kept[i], theirs, theirsSize, 0) == ssize_t(theirsSize))
                    (void)!ftruncate(kept[i], off_t(theirsSize));
                (void)!write(m_report[1], names[i], std::strlen(names[i]));
                (void)!write(m_report[1], "\n", 1);
            }
            _exit(0);
        }
    }

    std::string m_folder;
    std::string m_theirs;
    int m_ready[2] = {-1, -1};
    int m_go[2] = {-1, -1};
    int m_report[2] = {-1, -1};
    pid_t m_pid = -1;
    bool m_watching = false;
};

// The installation and a reinstallation over it, run by root under umask 000 while another user
// watches the program's folder: nothing there opens for them, and the installed program is the
// installer's own.
TEST_F(YOpenUmask, AnotherUserNeverWritesTheInstalledProgramThroughATemporary)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "another user is played by root";
    // The other user may look into the sandbox, as into any folder of the machine.
    ASSERT_EQ(chmod(Path().c_str(), 0755), 0);
    m_box.MakeDirectory("root/opt/Quillmere Notes");
    const std::string theirs = "#!/bin/sh\necho theirs\n";
    for (const char* run : {"installation", "reinstallation"}) {
        SCOPED_TRACE(run);
        AnotherUser nobody(Main());
        ASSERT_TRUE(nobody.Watching());
        Script script;
        script.act = &AcceptDefaults;
        script.beforeEntry = [] {
            umask(0);
            return true;
        };
        m_server.SetIndex("<updates/>");
        const Ending ending = Entry(Path("build/quillmere-setup"), {}, std::move(script));
        ASSERT_FALSE(ending.killed);
        ASSERT_EQ(ending.status, 0) << Err();
        EXPECT_EQ(nobody.WriteThroughWhatTheyGot(theirs), "");
        EXPECT_TRUE(ReadFile(Main("setup.exe")) == ReadFile(Executable()))
            << "the installed program is not the installer's";
        EXPECT_TRUE(ReadFile(Main("setup.state")).find("<install") != std::string::npos);
    }
}

} // namespace
} // namespace e2e
