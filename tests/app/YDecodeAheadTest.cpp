// Installing with entries decoded ahead on several threads writes the same tree and reports the
// same texts and positions, in the same order, as decoding each entry when it is written; damaged
// entries fail the same way, and a stopped installation leaves no thread behind.
#include "app/YDecodeAhead.h"
#include "app/YFileProcessor.h"
#include "core/YException.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "io/streams/YBZIPStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YStdFileStream.h"
#include "core/YSystemText.h"
#include "tests/app/YAppTestSupport.h"
#include "tests/app/YRecordingDisplays.h"
#include "tests/support/YReadFile.h"
#include "tests/support/YTestSandbox.h"
#include "tools/ypack/YPackWriter.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Contents = std::map<std::string, std::string>;
// Changes the stored (compressed) bytes of one entry before they are written.
using Damage = std::function<void(std::string& stored)>;

// Text lines with stretches of noise between them, from a seed.
std::string Mixed(size_t size, uint64_t seed)
{
    // The added constant keeps seed 0, which the memory test uses, from giving a state of zero:
    // the shifts and xors below would return zero forever. The same seed gives the same bytes on
    // every run, so a failure can be repeated.
    uint64_t state = seed * 0x9E3779B97F4A7C15ull + 11;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::string bytes;
    while (bytes.size() < size) {
        // On average one draw in four adds 48 noise bytes, each from a draw of its own; the others
        // add a readable line. The noise keeps the stored form from shrinking to almost nothing,
        // the lines leave the encoder something to compress.
        if (next() % 4 == 0) {
            for (int i = 0; i < 48; ++i)
                bytes.push_back(char(next()));
        } else {
            bytes += "file " + std::to_string(next() % 100000) + " of the product\n";
        }
    }
    // The loop stops at or past size, so the last line or stretch of noise may be cut in the
    // middle.
    bytes.resize(size);
    return bytes;
}

// The encoder is terminated and closed before the buffer is read, so that the copy holds the
// complete stream including its end. The length comes from the stream's size, not from the buffer.
std::string BZIPCompressed(const std::string& bytes)
{
    YMemoryStream out;
    YBZIPStream encoder(&out, 1, 100);
    encoder.Write(bytes.data(), int(bytes.size()));
    encoder.Terminate();
    encoder.Close();
    return std::string(reinterpret_cast<const char*>(out.GetSharedBuffer().GetData()),
                       size_t(out.GetSize()));
}

// Every file under folder with its contents; folders as "name/".
Contents ReadTree(const std::string& folder)
{
    Contents tree;
    if (!fs::exists(folder))
        return tree;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(entry.path(), folder).string();
        if (entry.is_directory()) {
            // The trailing slash keeps a folder apart from an empty file, as both have "" for
            // contents.
            tree[relative + "/"] = "";
        } else {
            tree[relative] = YReadFile(entry.path());
        }
    }
    return tree;
}

// Linux lists one folder per thread of the process under /proc/self/task, so the number of entries
// is the number of live threads, including those that have nothing to do with decoding.
size_t ThreadCount()
{
    return size_t(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

// What one installation leaves to compare: the failure as "message/code", or "" on success, the
// reports in the order they were made, and the files as they stand afterwards. Tests compare whole
// outcomes of different thread counts.
struct DecodeOutcome {
    std::string failure;
    YDisplayLog log;
    Contents tree;
};

// Build packs a definition into "setup.dat" in the sandbox and Install unpacks that file into
// "app", so Build comes first. Install only reads the payload, and one Build therefore serves
// several runs with different thread counts.
class YDecodeAheadTest : public ::testing::Test {
protected:
    // The payload of definition ('@' is the sandbox): each "file" of op create or update stores
    // contents[its name] (empty when absent), compressed, changed by damages[its name].
    void Build(const std::string& definition, const Contents& contents,
               const std::map<std::string, Damage>& damages = {})
    {
        std::string text = definition;
        for (size_t at; (at = text.find('@')) != std::string::npos;)
            text.replace(at, 1, m_box.Path());
        std::unique_ptr<YXMLItem> index = ParseXML(text);
        YStdFileStream out(YFromSystemText(m_box.Path("setup.dat")), Y_FILE_WRITE | Y_FILE_CREATE);
        int64_t offset = 0;
        // A std::function rather than auto, since the lambda calls itself for nested folders. It
        // walks in document order, so the stored entries lie in the payload in the order in which
        // the definition names them.
        std::function<void(YXMLItem&)> add = [&](YXMLItem& element) {
            for (YXMLItem* child : element.GetChildren()) {
                const std::string op = Utf8(child->GetAttribute("op", "").ToLower());
                if (Utf8(child->name) == "file" && (op == "create" || op == "update")) {
                    const std::string name = Utf8(child->GetAttribute("name", ""));
                    const std::string bytes = contents.count(name) ? contents.at(name) : "";
                    std::string stored = BZIPCompressed(bytes);
                    if (damages.count(name))
                        damages.at(name)(stored);
                    // The start counts stored bytes, the size counts unpacked ones. Damage changes
                    // neither the size recorded here nor the place of later entries: an entry cut
                    // by 300 bytes moves the offset by its shortened length, and the next entry
                    // follows directly.
                    child->SetInt64Attribute("filestart", offset);
                    child->SetInt64Attribute("filesize", int64_t(bytes.size()));
                    out.Write(stored.data(), int(stored.size()));
                    offset += int64_t(stored.size());
                }
                add(*child);
            }
        };
        add(*index);
        // The index goes behind the entries and only after the walk, because it carries the starts
        // and sizes the walk has just set.
        YWriteLibraryIndex(out, *index, kYPayloadFlags);
        out.Close();
    }

    // Installs into a fresh "app" folder (prepared first) with the given threads.
    DecodeOutcome Install(int threads, const std::function<void()>& prepare = {},
                const std::function<void(YFileProcessor&)>& configure = {})
    {
        // Emptied before prepare runs, so that files prepare puts into "app" survive until the
        // installation and nothing of an earlier run does.
        fs::remove_all(m_box.Path("app"));
        if (prepare)
            prepare();
        YLargeResourceLibrary library;
        library.GetFileStream().Open(YFromSystemText(m_box.Path("setup.dat")), Y_FILE_READ);
        library.Open(&library.GetFileStream());
        DecodeOutcome run;
        // All four displays write to one log under their own names, so comparing two logs also
        // checks how texts and positions of different displays interleave.
        YRecordingStatus status{"info", run.log}, fileText{"file", run.log};
        YRecordingProgress fileBar{"op", run.log}, totalBar{"total", run.log};
        if (m_probe)
            fileText.probe = m_probe;
        YFileProcessor processor;
        processor.SetThreads(threads);
        // Small bounds, so that workers wait for the writing and entries get split.
        processor.SetMemoryBound(256 << 10);
        processor.SetSplitThreshold(64 << 10);
        if (configure)
            configure(processor);
        // Failure turns a YException into text, and the tree is read afterwards in either case:
        // after a failed run it shows exactly what was left on disk.
        run.failure = Failure([&] {
            processor.CheckAndCopyFiles(&library, &library, &status, &fileText, &fileBar,
                                        &totalBar, 0);
        });
        run.tree = ReadTree(m_box.Path("app"));
        return run;
    }

    YTestSandbox m_box;
    // When set, it is handed to the display of file texts, which lets a test throw from inside the
    // running installation. Empty by default, and then the display is left as it is.
    std::function<std::string()> m_probe;
};

// One payload to install with several thread counts. An empty prepare means that the run starts
// without an "app" folder.
struct Shape {
    const char* name;
    std::string definition;
    Contents contents;
    std::function<void(YTestSandbox&)> prepare;
};

// Adds the contents of count files to contents and returns their elements. Build looks contents up
// by name alone, so prefixes must differ within one definition, also between folders.
std::string Files(const std::string& prefix, int count, size_t size, Contents& contents, int seed)
{
    std::string xml;
    for (int i = 0; i < count; ++i) {
        const std::string name = prefix + std::to_string(i) + ".dat";
        // Lengths vary from size up to twice size: with size 3000, file 81 gets 2997 bytes more,
        // and file 82 gets 3034 % 3001 = 33 more. Each file has its own seed, so bytes written to
        // the wrong file show up.
        contents[name] = Mixed(size + size_t(i) * 37 % (size + 1), uint64_t(seed + i));
        xml += "<file name=\"" + name + "\" op=\"create\"/>";
    }
    return xml;
}

std::vector<Shape> Shapes()
{
    std::vector<Shape> shapes;
    {
        // The 120 files unpack to 510142 bytes together, nearly twice the 262144 bytes Install
        // sets as the memory bound, though each one is at most 5997 bytes long.
        Shape shape{"many small files", "", {}, {}};
        shape.definition = "<install name=\"P\"><files enabled=\"1\" currentpath=\"@/app\">"
                           + Files("s", 120, 3000, shape.contents, 1) + "</files></install>";
        shapes.push_back(shape);
    }
    {
        // No contents are given, so Build stores the compressed form of an empty text with a size
        // of 0, for both operations and inside a folder.
        Shape shape{"empty files", "", {}, {}};
        shape.definition = "<install name=\"P\"><files enabled=\"1\" currentpath=\"@/app\">"
                           "<file name=\"e0\" op=\"create\"/><file name=\"e1\" op=\"create\"/>"
                           "<dir name=\"d\" op=\"create\"><file name=\"e2\" op=\"update\"/></dir>"
                           "</files></install>";
        shapes.push_back(shape);
    }
    {
        // Above the memory bound and the split threshold: several blocks, held never whole.
        Shape shape{"one file larger than the memory bound", "", {}, {}};
        shape.contents["big.bin"] = Mixed(1900000, 7);
        shape.definition = "<install name=\"P\"><files enabled=\"1\" currentpath=\"@/app\">"
                           "<file name=\"big.bin\" op=\"create\"/></files></install>";
        shapes.push_back(shape);
    }
    {
        // Folders, a copy, a kept file, a replaced one, a deletion and entries of every size.
        Shape shape{"a mix", "", {}, {}};
        shape.contents["large.bin"] = Mixed(1000000, 9);
        shape.contents["keep.txt"] = "new keep";
        shape.contents["replace.txt"] = Mixed(300000, 10);
        shape.definition =
            "<install name=\"P\"><files enabled=\"1\" currentpath=\"@/app\">"
            + Files("a", 20, 20000, shape.contents, 20)
            + "<dir name=\"sub\" op=\"create\">" + Files("b", 10, 120000, shape.contents, 40)
            + "<file name=\"large.bin\" op=\"create\"/></dir>"
              "<dir name=\"kept\" op=\"create\" rewritable=\"0\">"
              "<file name=\"keep.txt\" op=\"create\"/></dir>"
              "<file name=\"replace.txt\" op=\"update\"/>"
              "<file name=\"gone.txt\" op=\"delete\"/>"
              "<file name=\"empty\" op=\"create\"/>"
              "<copy enabled=\"1\" currentpath=\"@/app/copy\"/>"
              "</files></install>";
        // Gives the kept, the replaced and the deleted entry something to act on. The old texts
        // differ from the new ones, so it can be told which of the two a run left.
        shape.prepare = [](YTestSandbox& box) {
            box.WriteFile("app/kept/keep.txt", "old keep");
            box.WriteFile("app/replace.txt", "old contents");
            box.WriteFile("app/gone.txt", "to delete");
        };
        shapes.push_back(shape);
    }
    return shapes;
}

} // namespace

TEST_F(YDecodeAheadTest, TreeAndReportsAreTheSameForEveryThreadCount)
{
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        Build(shape.definition, shape.contents);
        auto prepare = [&] {
            if (shape.prepare)
                shape.prepare(m_box);
        };
        // One thread is the reference. It is checked against the packed contents first, as
        // otherwise all thread counts could agree on the same wrong tree.
        const DecodeOutcome sequential = Install(1, prepare);
        ASSERT_EQ(sequential.failure, "");
        // Every entry arrived whole; the kept file stays as it was.
        if (shape.contents.count("keep.txt")) {
            EXPECT_EQ(sequential.tree.at("kept/keep.txt"), "old keep");
        }
        for (const auto& entry : shape.contents) {
            const std::string& name = entry.first;
            if (name == "keep.txt")
                continue;
            // Found by file name alone, since the contents do not say which folder an entry went
            // to. Folders cannot match: the file name of a path ending in a slash is empty.
            auto found = std::find_if(sequential.tree.begin(), sequential.tree.end(),
                                      [&](const auto& file) {
                                          return fs::path(file.first).filename() == name;
                                      });
            ASSERT_NE(found, sequential.tree.end()) << name;
            // Compared inside EXPECT_TRUE so that a mismatch does not print up to megabytes of
            // binary data; the logs below are short texts and are worth printing.
            EXPECT_TRUE(found->second == entry.second) << name;
        }
        for (int threads : {2, 8}) {
            SCOPED_TRACE(threads);
            const DecodeOutcome parallel = Install(threads, prepare);
            EXPECT_EQ(parallel.failure, "");
            EXPECT_TRUE(parallel.tree == sequential.tree);
            EXPECT_EQ(parallel.log, sequential.log);
        }
    }
}

TEST_F(YDecodeAheadTest, ADamagedEntryFailsAsInOrderAndStopsTheInstallationThere)
{
    struct Case {
        const char* name;
        Damage damage;
        std::string failure;
    };
    // A damaged entry is a corrupt installer, with the decoder's reason.
    const std::string kInvalid = "The installer is corrupt, please download it again.\n"
                                 "Source compressed stream has invalid content./"
                                 + std::to_string(Y_ERROR_STREAM);
    const Case cases[] = {
        {"flipped byte in its data", [](std::string& s) { s[s.size() / 2] ^= 0x04; }, kInvalid},
        {"truncated last block", [](std::string& s) { s.resize(s.size() - 300); }, kInvalid},
        // The combined CRC lies in the last bytes, after the end magic; the blocks stay intact.
        {"wrong stream CRC", [](std::string& s) { s[s.size() - 2] ^= 0x01; }, kInvalid},
    };
    // Decoded whole by one worker, and split at its blocks.
    for (size_t size : {size_t(150000), size_t(1000000)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", size " + std::to_string(size));
            // The damaged entry stands between two intact ones: the first must arrive whole, and
            // the third must not appear, even if a worker had already decoded it when the second
            // failed.
            Contents contents{{"a.txt", Mixed(200000, 1)},
                              {"b.txt", Mixed(size, 2)},
                              {"c.txt", Mixed(200000, 3)}};
            Build("<install name=\"P\"><files enabled=\"1\" currentpath=\"@/app\">"
                  "<file name=\"a.txt\" op=\"create\"/><file name=\"b.txt\" op=\"create\"/>"
                  "<file name=\"c.txt\" op=\"create\"/></files></install>",
                  contents, {{"b.txt", c.damage}});
            const DecodeOutcome sequential = Install(1);
            EXPECT_EQ(sequential.failure, c.failure);
            // Only the first file may be there, so a partly written "b.txt" left behind would fail
            // this too.
            EXPECT_TRUE(sequential.tree == (Contents{{"a.txt", contents["a.txt"]}}));
            for (int threads : {2, 8}) {
                SCOPED_TRACE(threads);
                const DecodeOutcome parallel = Install(threads);
                EXPECT_EQ(parallel.failure, sequential.failure);
                EXPECT_TRUE(parallel.tree == sequential.tree);
                EXPECT_EQ(parallel.log, sequential.log);
            }
        }
    }
}

TEST_F(YDecodeAheadTest, AStoppedInstallationStopsEveryWorker)
{
    Contents contents;
    const std::string definition = "<install name=\"P\"><files enabled=\"1\" currentpath=\"@/app\">"
                                   + Files("f", 40, 150000, contents, 3)
                                   + "<file name=\"big.bin\" op=\"create\"/></files></install>";
    // With it the payload unpacks to about 8 million bytes against a bound of 262144, so much of
    // the work is still undone when the run is stopped.
    contents["big.bin"] = Mixed(2000000, 5);
    Build(definition, contents);
    // Counted before the first run and compared with, rather than a fixed number, since the
    // process may have other threads of its own.
    const size_t before = ThreadCount();
    // The person cancels while the fifth file is being written.
    int texts = 0;
    // Throws at exactly the fifth file text, out of the display's call and through the
    // installation, as a cancellation would.
    m_probe = [&texts]() -> std::string {
        if (++texts == 5)
            throw YException("Cancelled by the user.");
        return "";
    };
    for (int threads : {2, 8}) {
        SCOPED_TRACE(threads);
        // The probe holds this counter by reference. Left at 5 by the first run, it would go on to
        // 6 in the second and not throw at all.
        texts = 0;
        const DecodeOutcome run = Install(threads);
        EXPECT_EQ(run.failure, "Cancelled by the user./" + std::to_string(Y_ERROR_GENERAL));
        // Install has returned, so its processor is destroyed by now, and any worker still counted
        // would have outlived it.
        EXPECT_EQ(ThreadCount(), before);
        // Four files done, nothing of the fifth or after.
        EXPECT_EQ(run.tree.size(), 4u);
        EXPECT_FALSE(run.tree.count("f4.dat"));
    }
}

// Uses the decoder directly, without a file processor, because the peak of the memory held is
// asked of the decoder itself. Both contents are larger than the bound, 3000000 and 6000000 bytes
// against 2097152, so holding either one whole would break it.
TEST_F(YDecodeAheadTest, LargeEntriesAreDecodedInPiecesWithinTheMemoryBound)
{
    const std::string unit = Mixed(1000, 4);
    std::string repeated;
    while (repeated.size() < 3000000)
        repeated += unit;
    std::string runs;
    for (int i = 0; i < 2; ++i)
        runs += std::string(2000000, '\0') + Mixed(1000000, uint64_t(i));
    struct Case {
        const char* name;
        std::string contents;
    };
    const Case cases[] = {
        // Stored in a few kilobytes, below the split threshold, yet several blocks and above the
        // memory bound once unpacked: judged by its stored size, the walk alone would decode it.
        {"stored far smaller than it unpacks", repeated},
        // Blocks that unpack to megabytes of runs: decoded by workers, they would be held past
        // the bound.
        {"blocks of long runs", runs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build("<install name=\"P\"><files enabled=\"1\" currentpath=\"@/app\">"
              "<file name=\"z.bin\" op=\"create\"/></files></install>",
              {{"z.bin", c.contents}});
        YLargeResourceLibrary library;
        library.GetFileStream().Open(YFromSystemText(m_box.Path("setup.dat")), Y_FILE_READ);
        library.Open(&library.GetFileStream());
        // The element comes from the opened library, whose index has the starts and sizes. The
        // same pointer is given to the constructor and to Take, which asks for the entry by it.
        YXMLItem* file = library.FindSubItem("files")->FindSubItem("file");
        ASSERT_NE(file, nullptr);
        YDecodeAhead::Options options;
        options.threads = 4;
        options.memoryBound = 2 << 20;
        options.splitThreshold = 256 << 10;
        options.chunkSize = 1 << 16;
        // Declared after the library and before the source, so on leaving the scope the source
        // goes first, then the decoder, and the library they read from last.
        YDecodeAhead ahead(library, {file}, options);
        std::unique_ptr<YEntrySource> source = ahead.Take(file);
        ASSERT_NE(source, nullptr);
        std::string read(size_t(source->GetSize()), '\0');
        for (size_t at = 0; at < read.size();) {
            // A read may return less than was asked for, so the position moves by what was
            // returned. A result of 0 before the end fails the test here instead of looping
            // forever.
            const int got = source->Read(reinterpret_cast<uint8_t*>(read.data() + at),
                                         int(std::min<size_t>(read.size() - at, 1 << 16)));
            ASSERT_GT(got, 0);
            at += size_t(got);
        }
        source->Finish();
        EXPECT_TRUE(read == c.contents);
        // Shows that decoded data was held at some point; with a peak of 0 the limit checked next
        // would be met without proving anything.
        EXPECT_GT(ahead.GetPeakHeld(), 0);
        EXPECT_LE(ahead.GetPeakHeld(), options.memoryBound);
    }
}
