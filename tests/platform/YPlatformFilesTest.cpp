/*
 * Checks the platform functions that take plain paths, and those that start programs or read the
 * running executable, on files in a YTestSandbox. A call's return value is an errno value for its
 * own failure; what a started program did comes back separately, through its exit code. The drive
 * map, the executable path and the hold on the executable are state of the whole process: the
 * tests set the path, read through it and end by clearing it, so that a later test sees the real
 * program again.
 */
#include "platform/YPlatformFiles.h"
#include "platform/YPlatformProcess.h"
#include "tests/support/YTestSandbox.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

TEST(PlatformFiles, NativePathsUseSlashesAndMappedDrives)
{
    YTestSandbox box;
    // Mapped by a small letter and used below by both, so the case of a drive letter makes no
    // difference.
    YPlatformMapDrive('t', "/mnt/t");
    struct Case { const char* path; const char* native; };
    // "T:x" gets the slash it lacks and becomes /mnt/t/x. "C:/x" stays as it is because C is not
    // mapped, and "1:/x" because a digit is no drive letter.
    const Case cases[] = {
        {"/usr\\lib", "/usr/lib"}, {"a\\b\\c", "a/b/c"},       {"T:", "/mnt/t"},
        {"t:/x/y", "/mnt/t/x/y"},  {"T:\\x", "/mnt/t/x"},      {"T:x", "/mnt/t/x"},
        {"C:/x", "C:/x"},          {"1:/x", "1:/x"},           {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YPlatformNativePath(c.path), c.native) << c.path;
    // Mapping a drive to nothing differs from never mapping it: the path comes back empty, where
    // the unmapped C: above was left unchanged.
    YPlatformMapDrive('T', "");
    EXPECT_EQ(YPlatformNativePath("T:/x"), "") << "a drive without a medium";
}

TEST(PlatformFiles, RenameNeverReplacesAndReaderReportsLinksAsLinks)
{
    YTestSandbox box;
    box.WriteFile("a", "1");
    box.WriteFile("b", "2");
    // The system's plain rename would replace "b" without a word; this one must report EEXIST and
    // leave both files, as the next rename of "a" needs it still there.
    EXPECT_EQ(YPlatformRename(box.Path("a"), box.Path("b")), EEXIST);
    EXPECT_EQ(box.ReadFile("b"), "2");
    EXPECT_EQ(YPlatformRename(box.Path("a"), box.Path("c")), 0);

    box.MakeDirectory("d/sub");
    box.MakeLink(box.Path("d/sub"), "d/link");
    box.WriteFile("d/file", "");
    YPlatformDirectoryReader reader;
    ASSERT_EQ(reader.Open(box.Path("d")), 0);
    // A set, because a folder's entries come in no fixed order.
    std::set<std::pair<std::string, YPlatformFileKind>> entries;
    std::string name;
    YPlatformFileKind kind;
    while (reader.Next(name, kind))
        entries.insert({name, kind});
    // Reaching the end closes the reader, with no call to do so, and the same object is opened
    // again below.
    EXPECT_FALSE(reader.IsOpen());
    using K = YPlatformFileKind;
    // "link" leads to a folder and is still reported as a link, so a caller descending into
    // folders does not follow it by mistake. "." and ".." are reported too; callers have to skip
    // them.
    EXPECT_EQ(entries, (std::set<std::pair<std::string, K>>{{".", K::Directory},
                                                          {"..", K::Directory},
                                                          {"sub", K::Directory},
                                                          {"link", K::Link},
                                                          {"file", K::File}}));
    EXPECT_EQ(reader.Open(box.Path("none")), ENOENT);
}

TEST(PlatformFiles, TheUnnamedProbeLeavesNothingInTheFolder)
{
    YTestSandbox box;
    box.MakeDirectory("folder");
    box.WriteFile("file", "1");
    struct Case {
        std::string path;
        int error;
    };
    const Case cases[] = {
        {box.Path("folder"), 0},
        {box.Path("file"), ENOTDIR},
        {box.Path("none"), ENOENT},
        // A file system without unnamed files: the caller tries another way.
        {"/proc", EOPNOTSUPP},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YPlatformProbeFolderUnnamed(c.path), c.error) << c.path;
    // Read after the probes have run: a probe that made a named file and left it would show here.
    YPlatformDirectoryReader reader;
    ASSERT_EQ(reader.Open(box.Path("folder")), 0);
    std::string name;
    YPlatformFileKind kind;
    while (reader.Next(name, kind))
        EXPECT_TRUE(name == "." || name == "..") << name;
}

TEST(PlatformProcess, ReportsExitCodesSignalsAndStartFailures)
{
    YTestSandbox box;
    box.WriteScript("exit7", "exit 7\n");
    box.WriteScript("killed", "kill -9 $$\n");
    // A value no program here exits with, so a code that was never set cannot pass for a result.
    int code = -5;
    EXPECT_EQ(YPlatformSpawn(box.Path("exit7"), {}, "", true, code), 0);
    EXPECT_EQ(code, 7);
    EXPECT_EQ(YPlatformSpawn(box.Path("killed"), {}, "", true, code), 0);
    // A program ended by a signal gives 128 plus the signal's number, as shells do: 137 for signal
    // 9. The call itself still returns 0, since the start succeeded.
    EXPECT_EQ(code, 128 + 9);
    // A program that cannot be started is reported by the return value, not as an exit code of the
    // program.
    EXPECT_EQ(YPlatformSpawn(box.Path("none"), {}, "", true, code), ENOENT);
    box.WriteFile("plain", "not a program");
    EXPECT_EQ(YPlatformSpawn(box.Path("plain"), {}, "", true, code), EACCES);
    // A working directory that is not there is ignored.
    EXPECT_EQ(YPlatformSpawn(box.Path("exit7"), {}, box.Path("gone"), true, code), 0);
    EXPECT_EQ(code, 7);
}

// The program that runs is the file held open, not what its name leads to by then; a script's
// interpreter reads it through the same descriptor.
TEST(PlatformProcess, AnOpenFileRunsWhateverItsNameBecomes)
{
    YTestSandbox box;
    box.WriteScript("setup", "echo \"$1\" > '" + box.Path("ran") + "'\nexit 3\n");
    // The descriptor pins the file itself; the rename below changes what the name leads to, not
    // what is open here.
    const int fd = open(box.Path("setup").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Swapped after the check: the name now leads elsewhere.
    box.WriteScript("other", "echo swapped > '" + box.Path("ran") + "'\n");
    ASSERT_EQ(rename(box.Path("other").c_str(), box.Path("setup").c_str()), 0);

    int code = -5;
    EXPECT_EQ(YPlatformSpawnOpenFile(fd, "shown", {"arg"}, "", true, code), 0);
    // Exit code 3 and the argument in "ran" both come from the first script. The swapped one would
    // have written "swapped" and ended with 0.
    EXPECT_EQ(code, 3);
    EXPECT_EQ(box.ReadFile("ran"), "arg\n");
    // The caller's descriptor keeps its close-on-exec flag.
    EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    close(fd);

    // A program is loaded before the exec closes the descriptor: the child does not keep it.
    std::filesystem::copy_file("/bin/sh", box.Path("native"));
    const int native = open(box.Path("native").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    ASSERT_GE(native, 0);
    // In the child, "self" is the child, so this path exists there only if the descriptor was
    // inherited.
    const std::string held = "/proc/self/fd/" + std::to_string(native);
    // The shell ends with 9 if it finds the descriptor and with 4 if not, so the exit code carries
    // the answer.
    EXPECT_EQ(YPlatformSpawnOpenFile(native, "sh", {"-c", "test -e " + held + " && exit 9; exit 4"},
                                     "", true, code),
              0);
    EXPECT_EQ(code, 4) << "9: the program inherited the descriptor";
    close(native);

    box.WriteFile("plain", "not a program");
    const int plain = open(box.Path("plain").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(YPlatformSpawnOpenFile(plain, "plain", {}, "", true, code), EACCES);
    close(plain);
    // An invalid descriptor is a failed start like any other: the call returns EBADF and runs
    // nothing.
    EXPECT_EQ(YPlatformSpawnOpenFile(-1, "none", {}, "", true, code), EBADF);
}

TEST(PlatformFiles, ReplaceRenamesOverAnExistingFile)
{
    YTestSandbox box;
    box.WriteFile("new", "fresh");
    box.WriteFile("old", "stale");
    // Unlike YPlatformRename, this one takes the place of an existing file. With the source gone,
    // the second call must fail and leave the target as it is.
    EXPECT_EQ(YPlatformReplaceFile(box.Path("new"), box.Path("old")), 0);
    EXPECT_EQ(box.ReadFile("old"), "fresh");
    EXPECT_FALSE(box.Exists("new"));
    EXPECT_EQ(YPlatformReplaceFile(box.Path("new"), box.Path("old")), ENOENT);
    EXPECT_EQ(box.ReadFile("old"), "fresh");
}

TEST(PlatformProcess, ExecutablePathCanBePointedAtAFixture)
{
    // Read before the path is overridden, to compare with once the override is taken back.
    const std::string real = YPlatformExecutablePath();
    ASSERT_FALSE(real.empty());
    EXPECT_EQ(real.substr(real.rfind('/') + 1), "test_platform");
    // The path is returned as given; no file has to exist there.
    YPlatformSetExecutablePath("/fixtures/setup.exe");
    EXPECT_EQ(YPlatformExecutablePath(), "/fixtures/setup.exe");
    YPlatformSetExecutablePath("");
    EXPECT_EQ(YPlatformExecutablePath(), real);
}

// The bytes of the file open at fd, from its start.
static std::string PlatformReadAll(int fd)
{
    std::string bytes;
    char piece[4096];
    // Reads at the offset reached so far, which leaves the descriptor's own position where it was.
    // The loop ends at the end of the file or at an error, so after an error the result is the
    // part read until then.
    for (ssize_t n; (n = pread(fd, piece, sizeof piece, off_t(bytes.size()))) > 0;)
        bytes.append(piece, size_t(n));
    return bytes;
}

// Once held, the executable read is the file the program started from, whatever becomes of its
// name; without the hold, the name is followed again.
TEST(PlatformProcess, TheHeldExecutableIsReadAfterItsNameIsGone)
{
    YTestSandbox box;
    box.WriteFile("setup.exe", "the program it started from");
    // Set before the hold, since the hold is taken on the file this path names at that moment.
    YPlatformSetExecutablePath(box.Path("setup.exe"));
    ASSERT_TRUE(YPlatformHoldExecutable());
    EXPECT_FALSE(YPlatformHoldExecutable()) << "held once";
    EXPECT_FALSE(YPlatformExecutableRemoved());

    struct Case {
        const char* what;
        bool put;  // another file put under the name
    };
    // Each round starts with a file under the name and puts one back at the end for the next to
    // remove. That later file has the same bytes but is not the one held.
    for (const Case c : {Case{"its name removed", false}, Case{"another file under its name", true}}) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(unlink(box.Path("setup.exe").c_str()), 0);
        if (c.put)
            box.WriteFile("setup.exe", "another program");
        // Two opens, because descriptors duplicated from one another would share a position: after
        // a byte read through the first, the second must still stand at 0.
        int first = -1, second = -1;
        ASSERT_EQ(YPlatformOpenExecutable(first), 0);
        ASSERT_EQ(YPlatformOpenExecutable(second), 0);
        char byte = 0;
        ASSERT_EQ(read(first, &byte, 1), 1);
        EXPECT_EQ(lseek(second, 0, SEEK_CUR), 0) << "each open has a position of its own";
        EXPECT_EQ(PlatformReadAll(second), "the program it started from");
        EXPECT_NE(fcntl(first, F_GETFD) & FD_CLOEXEC, 0);
        close(first);
        close(second);
        // True in both rounds: a different file under the name counts as removed just as a missing
        // one does.
        EXPECT_TRUE(YPlatformExecutableRemoved());
        EXPECT_EQ(YPlatformExecutablePath(), box.Path("setup.exe"));
        box.WriteFile("setup.exe", "the program it started from");
    }

    // From here on the name decides again: the new file is read, and once that is gone too the
    // open fails with ENOENT.
    YPlatformReleaseExecutable();
    box.WriteFile("setup.exe", "a new program");
    int fd = -1;
    ASSERT_EQ(YPlatformOpenExecutable(fd), 0);
    EXPECT_EQ(PlatformReadAll(fd), "a new program");
    close(fd);
    ASSERT_EQ(unlink(box.Path("setup.exe").c_str()), 0);
    EXPECT_EQ(YPlatformOpenExecutable(fd), ENOENT);
    EXPECT_FALSE(YPlatformHoldExecutable()) << "nothing to hold";
    YPlatformSetExecutablePath("");

    // The real program, through the system's handle on its image.
    ASSERT_EQ(YPlatformOpenExecutable(fd), 0);
    struct stat opened {}, named {};
    ASSERT_EQ(fstat(fd, &opened), 0);
    ASSERT_EQ(stat(YPlatformExecutablePath().c_str(), &named), 0);
    EXPECT_EQ(opened.st_ino, named.st_ino);
    close(fd);
    EXPECT_FALSE(YPlatformExecutableRemoved());
}

// A program's image is what its headers reach; bytes behind it (a payload) are not part of it, and
// a file cut inside it still declares it whole.
TEST(PlatformProcess, TheProgramImageEndsWhereItsHeadersReach)
{
    YTestSandbox box;
    const int image = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(image, 0);
    const std::string self = PlatformReadAll(image);
    close(image);
    ASSERT_GT(self.size(), sizeof(Elf64_Ehdr));
    Elf64_Ehdr header;
    std::memcpy(&header, self.data(), sizeof header);
    ASSERT_EQ(header.e_ident[EI_CLASS], ELFCLASS64);
    ASSERT_NE(header.e_shoff, 0u);
    // Where the segments end: the whole image of a program without section headers.
    uint64_t loaded = header.e_phoff + uint64_t(header.e_phnum) * header.e_phentsize;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, self.data() + header.e_phoff + uint64_t(i) * header.e_phentsize,
                    sizeof segment);
        loaded = std::max(loaded, segment.p_offset + segment.p_filesz);
    }
    // Makes sure that cutting the file at the segments really removes something; otherwise the
    // cases with and without section headers would be the same.
    ASSERT_LT(loaded + 100, self.size()) << "sections behind the segments";
    std::string unsectioned = self.substr(0, loaded);
    // The header is rewritten to declare no section headers, so that the shortened file is a
    // complete program in itself and not one cut short.
    Elf64_Ehdr bare = header;
    bare.e_shoff = 0;
    bare.e_shnum = 0;
    bare.e_shstrndx = 0;
    std::memcpy(unsectioned.data(), &bare, sizeof bare);

    struct Case {
        const char* what;
        std::string bytes;
        // The size expected, or -1 where the bytes are no program whose headers can be read.
        int64_t image;
    };
    // The size comes from the headers, not from the length of the file: 1000 bytes added behind
    // the program or 16 cut from its end both still give self.size(). A caller can tell a damaged
    // file by an image larger than the file. The ELF magic is written as two literals because the
    // E would otherwise be read as one more digit of the \x escape.
    const Case cases[] = {
        {"this program", self, int64_t(self.size())},
        {"this program with bytes behind it", self + std::string(1000, 'p'), int64_t(self.size())},
        // Its section headers, the last of it, declared where the file no longer reaches.
        {"this program cut 16 bytes before its end", self.substr(0, self.size() - 16),
         int64_t(self.size())},
        {"this program cut inside its segments", self.substr(0, loaded - 100),
         int64_t(self.size())},
        {"without section headers", unsectioned, int64_t(loaded)},
        {"without section headers, bytes behind it", unsectioned + "pp", int64_t(loaded)},
        {"without section headers, cut 16 bytes before its end",
         unsectioned.substr(0, unsectioned.size() - 16), int64_t(loaded)},
        {"a script", "#!/bin/sh\nexit 0\n", -1},
        {"an ELF header cut short", self.substr(0, 40), -1},
        {"the ELF magic alone", "\x7f" "ELF", -1},
        {"an empty file", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box.WriteFile("program", c.bytes);
        const int fd = open(box.Path("program").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(YPlatformProgramImageSize(fd), c.image);
        close(fd);
    }
}

// Programs become executable for whoever may read them; anything else keeps its mode.
TEST(PlatformFiles, ProgramsAreMarkedExecutableByTheirFirstBytes)
{
    YTestSandbox box;
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t before;
        uint32_t after;
    };
    // Whoever has read gets execute: 0644 becomes 0755, 0640 becomes 0750 and 0600 becomes 0700,
    // so nobody gains access they did not have. The first bytes decide, "#!" or the four of the
    // ELF magic; a lone "#" or three bytes of the magic are not enough.
    const Case cases[] = {
        {"script", "#!/bin/sh\necho hi\n", 0644, 0755},
        {"ELF program", std::string("\x7f" "ELF\x02\x01\x01", 7), 0640, 0750},
        {"owner alone", "#!x", 0600, 0700},
        {"text", "# not a program\n", 0644, 0644},
        {"'#' alone", "#", 0644, 0644},
        {"empty", "", 0644, 0644},
        {"ELF cut short", "\x7f" "EL", 0644, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.WriteFile("file", c.bytes);
        // Set in each round, because the cases share one file name and the mode before the call is
        // part of the case.
        ASSERT_EQ(YPlatformSetPermissions(box.Path("file"), c.before), 0);
        // Being no program is not an error: the call returns 0 there as well and leaves the mode
        // alone.
        EXPECT_EQ(YPlatformMarkProgramExecutable(box.Path("file")), 0);
        YPlatformFileStatus status;
        ASSERT_EQ(YPlatformGetStatus(box.Path("file"), false, status), 0);
        EXPECT_EQ(status.permissions, c.after);
    }

    // A link is not followed: its target keeps its mode.
    box.WriteFile("target.sh", "#!/bin/sh\n");
    ASSERT_EQ(YPlatformSetPermissions(box.Path("target.sh"), 0644), 0);
    ASSERT_EQ(symlink(box.Path("target.sh").c_str(), box.Path("link").c_str()), 0);
    // The refusal is reported as ELOOP, so a caller can tell a link from a file that simply was no
    // program.
    EXPECT_EQ(YPlatformMarkProgramExecutable(box.Path("link")), ELOOP);
    YPlatformFileStatus status;
    ASSERT_EQ(YPlatformGetStatus(box.Path("target.sh"), false, status), 0);
    EXPECT_EQ(status.permissions, 0644u);
    EXPECT_EQ(YPlatformMarkProgramExecutable(box.Path("missing")), ENOENT);
}
