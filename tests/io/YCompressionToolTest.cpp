// Streams made by the system's own tools decode with our readers, and theirs accept ours.
#include "core/YException.h"
#include "io/streams/YBZIPStream.h"
#include "io/streams/YZLibStream.h"
#include "tests/io/ByteVectorStream.h"
#include "tests/support/YPayloadTest.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestPython.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// A temporary file holding the given bytes, removed with the object.
class TempFile {
public:
    explicit TempFile(const std::string& bytes)
    {
        // mkstemp needs the six X at the end and overwrites them in place, so pattern holds the
        // real file name after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "ytoolXXXXXX").string();
        int fd = mkstemp(pattern.data());
        EXPECT_GE(fd, 0);
        close(fd);
        path = pattern;
        // The temporary ofstream is destroyed at the end of this statement, which flushes and
        // closes the file, so a tool started afterwards finds all the bytes.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    ~TempFile() { std::filesystem::remove(path); }
    // Two copies would both remove the same file, the first of them while the other still needs
    // it.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    std::string path;
};

// The zlib producer: python's zlib module, driven by a mode name.
const char kPythonZlib[] = R"(import sys, zlib
mode = sys.argv[1]
data = sys.stdin.buffer.read()
if mode.startswith("level"):
    out = zlib.compress(data, int(mode[5:]))
elif mode == "filtered":
    c = zlib.compressobj(9, zlib.DEFLATED, 15, 9, zlib.Z_FILTERED)
    out = c.compress(data) + c.flush()
elif mode == "smallwindow":
    c = zlib.compressobj(6, zlib.DEFLATED, 9)
    out = c.compress(data) + c.flush()
elif mode == "flushes":
    c = zlib.compressobj(6)
    out = b""
    for i in range(0, len(data), 1000):
        out += c.compress(data[i:i + 1000]) + c.flush(zlib.Z_SYNC_FLUSH if i % 2000 else zlib.Z_FULL_FLUSH)
    out += c.flush()
elif mode == "dictionary":
    c = zlib.compressobj(6, zdict=b"setup file payload")
    out = c.compress(data) + c.flush()
elif mode == "decompress":
    out = zlib.decompress(data)
sys.stdout.buffer.write(out)
)";

// The script goes into a file because the tool's standard input carries the data. The mode becomes
// part of the command line as it stands, so it has to be one plain word.
ToolRun RunPythonZlib(const std::string& mode, const std::string& input)
{
    TempFile script(kPythonZlib);
    return RunTool(std::string(YTestPython()) + " " + script.path + " " + mode, input);
}

std::string SampleData()
{
    static const char* const kWords[] = {"setup ", "file ", "payload ", "index ", "\n"};
    std::mt19937 random(3);
    std::string data;
    // Words up to at least 300000 bytes, then 50000 random ones: a compressible part followed by
    // one that is not. With bzip2 -1, whose blocks hold 100 kB, this spans several blocks.
    while (data.size() < 300000)
        data += kWords[random() % 5];
    for (int i = 0; i < 50000; ++i)
        data += char(random());
    return data;
}

template <class S>
std::string Decode(const std::string& compressed)
{
    ByteVectorStream source(compressed);
    ByteVectorStream target;
    S stream(&source, 0, 100);
    stream.CopyTo(target);
    EXPECT_TRUE(stream.AtEnd());
    return target.data;
}

template <class S>
std::string Encode(const std::string& data, int quality = 100)
{
    ByteVectorStream target;
    S stream(&target, 1, quality);
    stream.Write(data.data(), int(data.size()));
    stream.Terminate();
    return target.data;
}

template <class S>
void ExpectRejected(const std::string& compressed, const char* what)
{
    EXPECT_YEXCEPTION(Decode<S>(compressed), "Source compressed stream has invalid content.",
                      Y_ERROR_STREAM)
        << what;
}

} // namespace

TEST(CompressionTools, Bzip2ToolOutputDecodes)
{
    for (const std::string& data : {std::string(), std::string("hello"), SampleData()}) {
        for (const char* level : {"-1", "-9"}) {
            ToolRun run = RunTool(std::string("bzip2 -c ") + level, data);
            ASSERT_EQ(run.exitCode, 0) << "the bzip2 tool is needed (exit code 127: missing)";
            EXPECT_EQ(Decode<YBZIPStream>(run.output), data) << data.size() << " bytes, " << level;
        }
    }
}

// Streams placed back to back, as parallel compressors and "cat a.bz2 b.bz2" make them, decode
// to the whole text as "bzip2 -d" gives it, whatever the pieces the base delivers.
TEST(CompressionTools, ConcatenatedBzip2StreamsDecodeToTheEnd)
{
    const std::string first = SampleData();
    const std::string second = "the second stream\n";
    ToolRun one = RunTool("bzip2 -c -9", first);
    ToolRun two = RunTool("bzip2 -c -1", second);
    ToolRun empty = RunTool("bzip2 -c", "");
    ASSERT_EQ(one.exitCode, 0) << "the bzip2 tool is needed (exit code 127: missing)";
    // The streams differ in block size, so the decoder has to start afresh for each, and the empty
    // one in the middle must not pass for the end: the text of two has to appear a second time
    // after it.
    const std::string joined = one.output + two.output + empty.output + two.output;
    ToolRun tool = RunTool("bzip2 -d -c", joined);
    ASSERT_EQ(tool.exitCode, 0);
    ASSERT_EQ(tool.output, first + second + second);
    // Pieces of 1 and 3 bytes split the header of a following stream over several base reads; 1 <<
    // 30 hands over all the streams at once.
    for (int piece : {1, 3, 4096, 1 << 30}) {
        ByteVectorStream source(joined, piece);
        ByteVectorStream target;
        YBZIPStream stream(&source, 0, 100);
        stream.CopyTo(target);
        EXPECT_TRUE(stream.AtEnd()) << piece;
        EXPECT_EQ(target.data.size(), tool.output.size()) << piece;
        // Compared inside EXPECT_TRUE so that a mismatch does not print hundreds of kilobytes.
        EXPECT_TRUE(target.data == tool.output) << piece;
        EXPECT_EQ(stream.GetPosition(), int64_t(tool.output.size())) << piece;
    }
    // What follows a stream is another stream or nothing: a cut or foreign second part fails
    // rather than giving the first stream alone as the whole.
    for (const std::string& cut : {two.output.substr(0, two.output.size() / 2), std::string("BZ")})
        EXPECT_YEXCEPTION(Decode<YBZIPStream>(one.output + cut),
                          "Source compressed stream has invalid content.", Y_ERROR_GENERAL)
            << cut.size() << " bytes of a second stream";
    // These bytes do not begin a bzip2 header, so they are wrong rather than cut short, and the
    // code differs from the loop above.
    ExpectRejected<YBZIPStream>(one.output + "trailing text", "foreign bytes after a stream");
    // A container whose entries lie back to back asks for the first stream alone.
    ByteVectorStream source(one.output + "other entries");
    ByteVectorStream target;
    YBZIPStream single(&source, 0, 100);
    // Set before reading starts; without it the bytes after the first stream would be taken for a
    // second one and fail.
    single.SetSingleStream(true);
    single.CopyTo(target);
    EXPECT_TRUE(single.AtEnd());
    EXPECT_TRUE(target.data == first);
}

TEST(CompressionTools, Bzip2ToolDecodesOursAtEveryQuality)
{
    for (const std::string& data : {std::string(), SampleData()}) {
        // 1, 10 and 11 all come out as block size 1, from levels 0, 0 and 1; 50 gives 4 and 100
        // gives 9.
        for (int quality : {1, 10, 11, 50, 100}) {
            ToolRun run = RunTool("bzip2 -d -c", Encode<YBZIPStream>(data, quality));
            ASSERT_EQ(run.exitCode, 0) << "the bzip2 tool is needed (exit code 127: missing)";
            EXPECT_EQ(run.output, data) << data.size() << " bytes, quality " << quality;
        }
    }
}

TEST(CompressionTools, PythonZlibOutputDecodes)
{
    const std::string data = SampleData();
    // The modes vary what the reader meets: level0 stores without compressing, smallwindow names a
    // 512-byte window in the header, and flushes puts a sync or full flush point after each 1000
    // bytes, which leaves empty stored blocks amid the data.
    for (const char* mode : {"level0", "level1", "level6", "level9", "filtered", "smallwindow",
                             "flushes"}) {
        ToolRun run = RunPythonZlib(mode, data);
        ASSERT_EQ(run.exitCode, 0) << "python3 is needed (exit code 127: missing)";
        EXPECT_EQ(Decode<YZLibStream>(run.output), data) << mode;
    }
    ToolRun empty = RunPythonZlib("level9", "");
    ASSERT_EQ(empty.exitCode, 0);
    EXPECT_EQ(Decode<YZLibStream>(empty.output), "");
}

TEST(CompressionTools, PythonZlibDecodesOurs)
{
    for (const std::string& data : {std::string(), std::string("hello"), SampleData()}) {
        // Python's decompress raises an error on a stream without its end, which makes the script
        // exit with a failure, so the exit code also checks what Terminate wrote.
        ToolRun run = RunPythonZlib("decompress", Encode<YZLibStream>(data));
        ASSERT_EQ(run.exitCode, 0) << "python3 is needed (exit code 127: missing)";
        EXPECT_EQ(run.output, data) << data.size() << " bytes";
    }
}

TEST(CompressionTools, FormatsOurReadersDoNotTakeAreRejected)
{
    // A preset dictionary the reader cannot supply, and the gzip wrapper around deflate data.
    ToolRun dictionary = RunPythonZlib("dictionary", "setup file payload setup file");
    ASSERT_EQ(dictionary.exitCode, 0) << "python3 is needed (exit code 127: missing)";
    // The header announces the dictionary, so inflate stops and asks for it before any data comes
    // out.
    ExpectRejected<YZLibStream>(dictionary.output, "preset dictionary");
    ToolRun gzip = RunTool("gzip -c -9", "hello");
    ASSERT_EQ(gzip.exitCode, 0) << "the gzip tool is needed (exit code 127: missing)";
    // A gzip file starts with 1F 8B, which is neither a zlib header nor "BZh".
    ExpectRejected<YZLibStream>(gzip.output, "gzip");
    ExpectRejected<YBZIPStream>(gzip.output, "gzip as bzip2");
}
