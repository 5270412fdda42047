/*
 * Runs the file stream against real files in a sandbox, then the console stream against redirected
 * standard input and output. The file tests cover opening, switching between reading and writing,
 * seeking, cutting, error reports and permissions. Results are mostly checked twice: through the
 * stream, and by reading the file back separately once the stream is closed, because small writes
 * can wait in stdio's buffer until then. Some tests change state of the whole process, such as the
 * umask or standard input, and must put it into a known state before they end.
 */
#include "core/YException.h"
#include "io/streams/YStdFileStream.h"
#include "tests/io/YStreamBytes.h"
#include "tests/support/YReadFile.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTestText.h"

#include <cstdio>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture object for each test, so no test sees the stream or sandbox
// object of another.
class YStdFileStreamTest : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_temp.Path(name); }
    YString YPath(const std::string& name) const
    {
        std::string path = Path(name);
        return YString::FromBytes(path.c_str());
    }
    void Put(const std::string& name, const std::string& bytes) const
    {
        // The temporary is destroyed at the end of the statement, which flushes and closes the
        // file before a test opens it.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    // Reads the file apart from the stream under test, so bytes still waiting in an open stream's
    // buffer would be missing. Close the stream first.
    std::string Get(const std::string& name) const
    {
        return YReadFile(Path(name));
    }

    YTestSandbox m_temp;
};

// The count must not be negative, because it becomes the size of the buffer unchecked. The result
// is cut to what Read returned.
std::string ReadSome(YStream& stream, int count)
{
    std::string bytes(size_t(count), '\0');
    bytes.resize(size_t(stream.Read(bytes.data(), count)));
    return bytes;
}


} // namespace

TEST_F(YStdFileStreamTest, OpenFailuresNameTheFile)
{
    Put("plain", "data");
    const std::u16string openText = u"\" could not be open. Make sure it exists.";
    const std::u16string createText =
        u"\" could not be created. Make sure there is no write-protected file already existing.";
    struct Case { std::string path; int mode; std::u16string message; };
    // Cases with Y_FILE_CREATE expect the "created" text, the others the "open" text. The system's
    // reason is expected just where writing and creating are asked for together.
    const Case cases[] = {
        {Path("missing"), Y_FILE_READ, openText},
        {Path("missing"), Y_FILE_WRITE, openText},
        // The system's reason follows: a full disk and a read-only file system read differently.
        {Path("plain") + "/below", Y_FILE_WRITE | Y_FILE_CREATE, createText + u" Not a directory."},
        {Path("missing") + "/below", Y_FILE_WRITE | Y_FILE_CREATE,
         createText + u" No such file or directory."},
        {m_temp.Path(), Y_FILE_WRITE | Y_FILE_CREATE, createText + u" Is a directory."},
        {Path("plain"), 0, openText},             // no mode: the file is not tried
        {Path("plain"), Y_FILE_CREATE, createText},
        {m_temp.Path(), Y_FILE_READ, openText},  // a directory is not a file
    };
    for (const Case& c : cases) {
        YStdFileStream stream;
        YException e = Thrown([&] { stream.Open(YString::FromBytes(c.path.c_str()), c.mode); });
        EXPECT_EQ(e.code, Y_ERROR_OPEN) << c.path;
        EXPECT_EQ(U16(e.message), u"File \"" + U16(YString::FromBytes(c.path.c_str())) + c.message);
        EXPECT_FALSE(stream.IsOpen());
    }
    EXPECT_EQ(Get("plain"), "data") << "a failed open with mode 4 alone touches nothing";

    YStdFileStream unnamed;
    // This stream has never had a path, so there is none to fall back on and the message shows an
    // empty name.
    EXPECT_EQ(U16(Thrown([&] { unnamed.Open("", Y_FILE_READ); }).message),
              u"File \"\" could not be open. Make sure it exists.");
    EXPECT_EQ(Thrown([] { YStdFileStream(YString(), Y_FILE_READ); }).code, Y_ERROR_OPEN)
        << "the opening constructor throws";
}

// Only a regular file opens for reading as one, through a link too; a pipe or a device is never
// waited on, nor opened at all (opening one may act: a pipe's writers waiting for a reader go on).
TEST_F(YStdFileStreamTest, ARegularFileOnlyOpensAtOnceOrNotAtAll)
{
    Put("plain", "data");
    // Nobody writes to this pipe, so an ordinary blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", Path("zero"));
    fs::create_symlink(Path("pipe"), Path("pipelink"));
    fs::create_symlink(Path("plain"), Path("link"));
    fs::create_directory(Path("folder"));
    for (const char* name : {"plain", "link"}) {
        YStdFileStream stream;
        // Open returns the size of the file, here the 4 bytes of "data".
        EXPECT_EQ(stream.Open(YPath(name), Y_FILE_READ | Y_FILE_REGULAR), 4) << name;
        EXPECT_EQ(ReadSome(stream, 10), "data") << name;
    }
    // Every opening of the pipe is an event of its watch; a look at it is none (on this system).
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, Path("pipe").c_str(), IN_OPEN), 0);
    char events[1024];
    // O_PATH yields a descriptor that refers to the file without opening it for input or output.
    // The probe finds out whether this system reports even that as an IN_OPEN event.
    const int looked = open(Path("pipe").c_str(), O_PATH | O_CLOEXEC);
    ASSERT_GE(looked, 0);
    close(looked);
    // This read also removes the probe's event from the queue, so that it cannot be mistaken later
    // for an opening by the stream.
    const bool lookIsOpen = read(watch, events, sizeof events) > 0;
    for (const char* name : {"pipe", "pipelink", "zero", "folder"}) {
        YStdFileStream stream;
        EXPECT_THROW(stream.Open(YPath(name), Y_FILE_READ | Y_FILE_REGULAR), YException) << name;
        EXPECT_FALSE(stream.IsOpen()) << name;
    }
    // Where a mere look counts as an opening the two cannot be told apart, so the check is left
    // out.
    if (!lookIsOpen) {
        // The watch is non-blocking, so with no event waiting read returns -1 at once.
        EXPECT_LT(read(watch, events, sizeof events), 0) << "the pipe was opened";
    }
    close(watch);
}

TEST_F(YStdFileStreamTest, AnEmptyPathReopensTheRememberedFile)
{
    Put("kept", "0123456789");
    YStdFileStream stream;
    EXPECT_EQ(stream.Open(YPath("kept"), Y_FILE_READ), 10);
    // The reopened stream starts at the beginning again: "ab" replaces the first two bytes, and
    // the other eight stay.
    EXPECT_EQ(stream.Open("", Y_FILE_WRITE), 10) << "same file, now writable";
    WriteBytes(stream, "ab");
    stream.Close();
    EXPECT_EQ(Get("kept"), "ab23456789");

    // After a failed open the stream keeps the new path.
    EXPECT_EQ(Thrown([&] { stream.Open(YPath("gone"), Y_FILE_READ); }).code, Y_ERROR_OPEN);
    // The failed open has already replaced "kept" with "gone", so the empty path now means "gone"
    // and fails as well.
    EXPECT_EQ(U16(Thrown([&] { stream.Open("", Y_FILE_READ); }).message),
              u"File \"" + U16(YPath("gone")) + u"\" could not be open. Make sure it exists.");
}

TEST_F(YStdFileStreamTest, AClosedStreamRefusesEverything)
{
    YStdFileStream stream;
    char byte = 0;
    // Wrapping the calls as functions lets one loop demand the same code and message from each of
    // them.
    const std::function<void()> calls[] = {
        [&] { stream.Read(&byte, 1); },      [&] { stream.Write("x", 1); },
        [&] { stream.Seek(0, Y_SEEK_BEGIN); }, [&] { stream.GetPosition(); },
        [&] { stream.GetSize(); },           [&] { stream.Flush(); },
        [&] { stream.Truncate(); },          [&] { stream.AtEnd(); },
    };
    for (const auto& call : calls) {
        YException e = Thrown(call);
        EXPECT_EQ(e.code, Y_ERROR_NOT_INITIALIZED);
        EXPECT_EQ(U16(e.message), u"File stream is not initialized.");
    }
    EXPECT_FALSE(stream.IsOpen());
    // Closing a stream that was never opened must not throw, however often it is done.
    stream.Close();
    stream.Close();

    Put("once", "x");
    stream.Open(YPath("once"), Y_FILE_READ);
    stream.Close();
    // After Close the stream answers just as one that was never opened.
    EXPECT_EQ(Thrown([&] { stream.Read(&byte, 1); }).code, Y_ERROR_NOT_INITIALIZED);
}

TEST_F(YStdFileStreamTest, ReadingAndWritingTakeTurnsOnOneHandle)
{
    // Each switch of direction must land at the logical position, not where stdio's buffer is.
    Put("turns", "abcdefgh");
    // Y_FILE_WRITE without Y_FILE_READ still allows reading. C demands a flush or a seek between
    // reading and writing on one stdio stream, and the callers here do none, so the class has to
    // see to it. Traced through: "ab" is read, "XY" replaces "cd", "ef" is read, "Z" replaces "g",
    // and "h" is left.
    YStdFileStream stream(YPath("turns"), Y_FILE_WRITE);
    EXPECT_EQ(ReadSome(stream, 2), "ab");
    WriteBytes(stream, "XY");
    EXPECT_EQ(stream.GetPosition(), 4);
    EXPECT_EQ(ReadSome(stream, 2), "ef");
    WriteBytes(stream, "Z");
    EXPECT_EQ(ReadSome(stream, 10), "h");
    stream.Close();
    EXPECT_EQ(Get("turns"), "abXYefZh");

    YStdFileStream fresh(YPath("new"), Y_FILE_WRITE | Y_FILE_CREATE);
    WriteBytes(fresh, "hello world");
    fresh.Seek(0, Y_SEEK_BEGIN);
    EXPECT_EQ(ReadSome(fresh, 5), "hello");
    // Reading "hello" left the position at 5, so this replaces the space.
    WriteBytes(fresh, "_");
    fresh.Seek(0, Y_SEEK_BEGIN);
    EXPECT_EQ(ReadSome(fresh, 100), "hello_world");
    EXPECT_EQ(ReadSome(fresh, 100), "") << "reading at the end gives 0";
}

TEST_F(YStdFileStreamTest, CountsOfZeroOrLessDoNothing)
{
    Put("three", "abc");
    YStdFileStream stream(YPath("three"), Y_FILE_WRITE);
    char buffer[4] = {};
    // The last count is the smallest int, written as a subtraction because 2147483648 does not fit
    // an int. Turned into an unsigned size, a negative count would become huge, so it has to be
    // stopped before that.
    for (int count : {0, -1, -2147483647 - 1}) {
        EXPECT_EQ(stream.Read(buffer, count), 0) << count;
        stream.Write("zz", count);
        EXPECT_EQ(stream.GetPosition(), 0);
    }
    EXPECT_EQ(stream.GetSize(), 3);
}

TEST_F(YStdFileStreamTest, AtEndCountsWhatWasWritten)
{
    Put("ten", "0123456789");
    YStdFileStream stream(YPath("ten"), Y_FILE_WRITE);
    EXPECT_FALSE(stream.AtEnd());
    stream.Seek(0, Y_SEEK_END);
    EXPECT_TRUE(stream.AtEnd());
    WriteBytes(stream, std::string(100, 'w'));
    // The write began at 10 and grew the file to 110. A size remembered from opening would be out
    // of date here.
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_EQ(stream.GetSize(), 110);
    EXPECT_EQ(stream.GetPosition(), 110) << "GetSize leaves the position";
    stream.Seek(10, Y_SEEK_BEGIN);
    EXPECT_FALSE(stream.AtEnd()) << "the bytes written after opening are still to come";
    // From 10 to the new end at 110 there are 100 bytes, so the request for 200 comes back short.
    EXPECT_EQ(ReadSome(stream, 200).size(), 100u);
    EXPECT_TRUE(stream.AtEnd());
}

TEST_F(YStdFileStreamTest, TruncateCutsAtThePosition)
{
    Put("long", std::string(100, 'l'));
    YStdFileStream stream(YPath("long"), Y_FILE_WRITE);
    EXPECT_EQ(ReadSome(stream, 40).size(), 40u);  // stdio has read ahead past 40
    stream.Truncate();
    EXPECT_EQ(stream.GetSize(), 40);
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_EQ(ReadSome(stream, 10), "") << "nothing stale from the read-ahead";
    // Grows the file from 40 to 44 bytes. The cut at 38 below then removes this text and two of
    // the older letters.
    WriteBytes(stream, "tail");
    stream.Seek(38, Y_SEEK_BEGIN);
    stream.Truncate();
    stream.Close();
    EXPECT_EQ(Get("long"), std::string(38, 'l'));

    YStdFileStream readOnly(YPath("long"), Y_FILE_READ);
    EXPECT_EQ(readOnly.GetSize(), 38);
    EXPECT_EQ(Thrown([&] { readOnly.Truncate(); }).code, Y_ERROR_STREAM)
        << "a read-only handle cannot cut the file";
}

TEST_F(YStdFileStreamTest, SeekFailures)
{
    Put("s", "abc");
    YStdFileStream stream(YPath("s"), Y_FILE_READ);
    struct Case { int64_t offset; int origin; };
    // Offset -4 from the end of three bytes would be position -1. Such a target is an error in a
    // file stream, not clamped as in a size-stream, and an unknown origin gives the same code and
    // message.
    for (Case c : {Case{-1, Y_SEEK_BEGIN}, {-4, Y_SEEK_END}, {0, 3}}) {
        YException e = Thrown([&] { stream.Seek(c.offset, c.origin); });
        EXPECT_EQ(e.code, Y_ERROR_STREAM) << c.offset << " from " << c.origin;
        EXPECT_EQ(U16(e.message), u"Could not perform file seek.");
    }
    // The refused seeks must leave the stream usable.
    stream.Seek(-1, Y_SEEK_END);
    EXPECT_EQ(ReadSome(stream, 5), "c");
}

TEST_F(YStdFileStreamTest, PositionsAreSixtyFourBit)
{
    // The cast comes before the shift because 5 << 30 does not fit a 32-bit int. The value is
    // 5368709127, and an offset kept in 32 bits would wrap to 1073741831.
    const int64_t far = (int64_t(5) << 30) + 7;  // past 4 GiB, a sparse file
    YStdFileStream stream(YPath("big"), Y_FILE_WRITE | Y_FILE_CREATE);
    // A seek beyond the end is allowed when writing, and the byte written there is what makes the
    // file that long.
    stream.Seek(far, Y_SEEK_BEGIN);
    WriteBytes(stream, "!");
    EXPECT_EQ(stream.GetPosition(), far + 1);
    EXPECT_EQ(stream.GetSize(), far + 1);
    // Steps back over the "!", the one byte left for the read of 4.
    stream.Seek(-1, Y_SEEK_CURRENT);
    EXPECT_EQ(ReadSome(stream, 4), "!");
    stream.Close();
    EXPECT_EQ(YStdFileStream(YPath("big"), Y_FILE_READ).GetSize(), far + 1);
}

TEST_F(YStdFileStreamTest, OpenForAppendContinuesOrCreates)
{
    Put("part", "first");
    YStdFileStream stream;
    stream.OpenForAppend(YPath("part"));
    EXPECT_EQ(stream.GetPosition(), 5);
    WriteBytes(stream, "+more");
    // The stream is still open on "part". Opening another file must first bring the buffered
    // "+more" to the old one, which the check of "part" below proves.
    stream.OpenForAppend(YPath("fresh"));
    EXPECT_EQ(stream.GetSize(), 0);
    WriteBytes(stream, "new");
    stream.Close();
    EXPECT_EQ(Get("part"), "first+more");
    EXPECT_EQ(Get("fresh"), "new");
}

TEST_F(YStdFileStreamTest, PathsUseSlashesAndUTF8)
{
    fs::create_directory(m_temp.Path("sub"));
    Put("sub/inner", "in");
    // A backslash is an ordinary character in a Linux file name, so without conversion to slashes
    // this file would not be found.
    std::string backslashed = m_temp.Path() + "\\sub\\inner";
    YStdFileStream stream(YString::FromBytes(backslashed.c_str()), Y_FILE_READ);
    EXPECT_EQ(ReadSome(stream, 10), "in");

    YString accented = YPath("") + YString(u"/caf\u00E9");
    YStdFileStream created(accented, Y_FILE_WRITE | Y_FILE_CREATE);
    created.Close();
    // Looks for the name by its bytes on disk: U+00E9 must have become C3 A9.
    EXPECT_TRUE(fs::exists(Path("caf\xC3\xA9")));
}

TEST_F(YStdFileStreamTest, WriteFailuresAreReported)
{
    // Writes to /dev/full fail with ENOSPC on Linux, which imitates a full disk without filling
    // one.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const std::u16string message = u"Error writing to file \"/dev/full\". Probably disk full.";

    // The system's reason is kept: a full disk is told apart from other failures.
    YStdFileStream big("/dev/full", Y_FILE_WRITE);
    EXPECT_EQ(big.GetWriteError(), 0);
    // One mebibyte is far more than stdio normally buffers, so the failure already shows in the
    // write itself.
    YException e = Thrown([&] { WriteBytes(big, std::string(1 << 20, 'x')); });
    EXPECT_EQ(e.code, Y_ERROR_STREAM);
    EXPECT_EQ(U16(e.message), message);
    EXPECT_EQ(big.GetWriteError(), ENOSPC);
    EXPECT_TRUE(big.IsOpen()) << "the stream stays open";

    // Small writes sit in stdio's buffer; the failure shows when they reach the file.
    YStdFileStream flushed("/dev/full", Y_FILE_WRITE);
    WriteBytes(flushed, "x");
    EXPECT_EQ(U16(Thrown([&] { flushed.Flush(); }).message), message);
    EXPECT_EQ(flushed.GetWriteError(), ENOSPC);

    YStdFileStream closed("/dev/full", Y_FILE_WRITE);
    WriteBytes(closed, "x");
    // Close has to report the lost byte and still give up the handle. The error code stays
    // readable on the closed stream.
    EXPECT_EQ(U16(Thrown([&] { closed.Close(); }).message), message);
    EXPECT_EQ(closed.GetWriteError(), ENOSPC);
    EXPECT_FALSE(closed.IsOpen());
    // Opened again, it has no failure yet.
    closed.Open("/dev/full", Y_FILE_WRITE);
    EXPECT_EQ(closed.GetWriteError(), 0);
}

// ---------------------------------------------------------------- console

TEST(YConsoleStream, WritesUTF8BytesToStandardOutput)
{
    testing::internal::CaptureStdout();
    {
        YConsoleStream console;
        console.WriteString(YString(u"caf\u00E9 "));
        console.WriteLine(YString(u"\u20AC"));
        console.Write("ok\n", 3);
        console.Flush();
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "caf\xC3\xA9 \xE2\x82\xAC\nok\n");
    // Mode 0 asks for the orientation without setting it, and a positive answer would mean wide. A
    // wide stdout would no longer take byte output properly.
    EXPECT_LE(std::fwide(stdout, 0), 0) << "standard output stays byte-oriented";

    // Standard output is still open after the stream was destroyed.
    testing::internal::CaptureStdout();
    YConsoleStream().WriteLine("again");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "again\n");
}

TEST(YConsoleStream, ReadsLinesFromStandardInput)
{
    YTestSandbox temp;
    std::string path = temp.Path("input");
    std::ofstream(path, std::ios::binary) << "abc\r\nlonger line\nx\ry\nrest";
    // Replaces standard input for the whole process, not just for this test.
    ASSERT_NE(std::freopen(path.c_str(), "rb", stdin), nullptr);
    {
        YConsoleStream console;
        // Room for seven characters and the ending NUL, so "longer line" comes back as "longer "
        // and "line".
        char buffer[8];
        struct Line { std::string text; int code; };
        std::vector<Line> lines;
        // Five calls return text, and two more show that the end is reported again each time.
        for (int i = 0; i < 7; ++i) {
            int code = console.ReadLine(buffer, sizeof buffer);
            lines.push_back({buffer, code});
        }
        // A piece cut off by a full buffer has code 0 here, whereas the ReadLine of the YStream
        // base class gives 1. Code 2 means that nothing was left.
        const std::vector<std::pair<std::string, int>> expected = {
            {"abc", 0}, {"longer ", 0}, {"line", 0}, {"xy", 0}, {"rest", 0}, {"", 2}, {"", 2}};
        ASSERT_EQ(lines.size(), expected.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, expected[i].first) << i;
            EXPECT_EQ(lines[i].code, expected[i].second) << i;
        }
    }
    // Opening the file again starts over at its first byte and clears the end-of-file state.
    ASSERT_NE(std::freopen(path.c_str(), "rb", stdin), nullptr);
    {
        YConsoleStream console;
        // Unlike ReadLine, Read keeps the carriage return. The file has 25 bytes, so 20 remain
        // after these five.
        EXPECT_EQ(ReadSome(console, 5), "abc\r\n");
        EXPECT_EQ(ReadSome(console, 0), "");
        EXPECT_EQ(ReadSome(console, 100).size(), 20u);
    }
    // Leaves standard input on an empty source, so later reads in this process meet the end at
    // once and do not wait.
    ASSERT_NE(std::freopen("/dev/null", "rb", stdin), nullptr);
}

// A file the stream makes is its owner's alone while it is written, whatever the umask, and gets
// what the umask leaves (never group or other write) once closed; an existing file keeps its mode.
TEST_F(YStdFileStreamTest, AMadeFileIsClosedToOthersUntilItIsComplete)
{
    // If stat fails the result is 07777, which equals none of the modes expected below, so a
    // missing file fails the check.
    const auto modeOf = [](const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777u;
    };
    const std::string made = Path("made.txt"), kept = Path("kept.txt");
    Put("kept.txt", "old");
    ASSERT_EQ(chmod(kept.c_str(), 0640), 0);
    // With a umask of 0 the system masks nothing, so the modes seen below are the stream's own
    // choice. The umask belongs to the whole process and is restored after the block.
    const mode_t before = umask(0);
    {
        YStdFileStream stream(YPath("made.txt"), Y_FILE_WRITE | Y_FILE_CREATE);
        stream.Write("new", 3);
        EXPECT_EQ(modeOf(made), 0600u) << "while written";
        // Closed explicitly, because the wider mode is given at closing and has to be checked
        // while the block still runs.
        stream.Close();
        EXPECT_EQ(modeOf(made), 0644u) << "once complete";
        YStdFileStream again(YPath("kept.txt"), Y_FILE_WRITE | Y_FILE_CREATE);
        // The end of the block destroys this stream and so writes out its bytes before Get reads
        // the file.
        again.Write("new", 3);
    }
    umask(before);
    EXPECT_EQ(modeOf(kept), 0640u);
    EXPECT_EQ(Get("kept.txt"), "new");
}
