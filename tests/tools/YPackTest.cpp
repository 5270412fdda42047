/*
 * Builds payloads from a small product folder and its definition, and checks that what comes out
 * can be read back byte for byte. The fixture lays out the sources and keeps their contents in a
 * map, and the tests compare the entries of the opened library with that map. The same payload is
 * then followed on its way: cut apart by hand and decoded with the system's bzip2, summed with
 * MD5, and joined to a program with a trailer that leads back to it. Broken input has to fail with
 * an exact message and leave no output. The last tests go through the command line and expect the
 * results of the direct calls.
 */
#include "app/YWebDownloaderDocument.h"
#include "core/YException.h"
#include "core/YUTF8.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "io/streams/YSizeStream.h"
#include "io/streams/YStdFileStream.h"
#include "tests/support/YPayloadTest.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTestText.h"
#include "tests/support/YTestZlib.h"
#include "tools/ypack/YPackWriter.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The bytes of the path are taken as UTF-8, which matters here because the product has folders and
// files with accented names.
YString Path(const fs::path& path)
{
    std::string bytes = path.string();
    return YDecodeUTF8(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()));
}

// Starts at the highest byte and shifts down to the lowest, so the bytes 07 00 00 00 give 7. The
// cast to uint8_t keeps a byte above 7F from being extended with its sign. The range from at to at
// + count has to lie inside the string, and count may be 8 at most.
uint64_t LittleEndian(const std::string& bytes, size_t at, int count)
{
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | uint8_t(bytes[at + size_t(i)]);
    return value;
}

// Single quotes keep the shell from splitting a path at its blanks. A path that contains a single
// quote itself does not fit this form.
std::string Quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

// The tree mixes what is stored and what is not. Files to create or update are stored, whatever
// the case of the word, and also below a folder with another op; "delete" and "leave" are not, and
// no source is written for them. The second group names a single file by its path and leaves the
// file's name empty. The XML declaration follows the opening of the raw string directly, since it
// has to be the first thing in the document.
const char kDefinition[] = R"(<?xml version="1.0" encoding="utf-8"?>
<install name="Démo" time="2024-01-02 03:04:05">
  <licence name="licence.txt" agreetext="I agree."/>
  <topimage name="images/top image.tga"/>
  <files name="Main" destination="{programfiles}/Démo" path="Main Program">
    <file name="empty.dat" op="create"/>
    <file name="big.bin" op="update"/>
    <file name="old.txt" op="delete"/>
    <file name="kept.txt" op="leave"/>
    <dir name="Presets Ünïcode" op="create">
      <file name="naïve file.txt" op="Create"/>
      <dir name="Deep" op="other"><file name="e.txt" op="UPDATE"/></dir>
    </dir>
    <dir name="empty folder" op="create"/>
  </files>
  <files name="Tool" destination="{programfiles}/Tool" path="single/tool.exe">
    <file name="" op="create"/>
  </files>
</install>
)";

// A product folder and its definition; contents by the path of the source under the folder.
class YPackBuildTest : public testing::Test {
protected:
    // May be called again within a test, as the failure cases do, to restore the folder and the
    // definition. The keys of the map are paths under the source folder, and EntriesOf builds the
    // same strings from the definition.
    void SetUp() override
    {
        contents = {
            {"licence.txt", "Licence terms.\n"},
            {"images/top image.tga", Generated(3000, true, 1)},
            {"Main Program/empty.dat", ""},
            {"Main Program/big.bin", Generated(3 << 20, false, 2) + Generated(2 << 20, true, 3)},
            {"Main Program/Presets Ünïcode/naïve file.txt", "naïve\n"},
            {"Main Program/Presets Ünïcode/Deep/e.txt", Generated(20000, false, 4)},
            {"single/tool.exe", Generated(40000, true, 5)},
        };
        for (const auto& [name, bytes] : contents) {
            fs::create_directories((source / name).parent_path());
            WriteFile(source / name, bytes);
        }
        // A folder without files adds no entry, so it does not appear in the map.
        fs::create_directories(source / "Main Program/empty folder");
        WriteFile(definition, kDefinition);
    }

    // Leaves the method to its default, which the first test finds to be bzip2.
    void Build() { YPackBuild(Path(definition), Path(source), Path(output)); }

    // The element names and source paths the library's entries hold, in the payload's order.
    struct Entry {
        // Points into the tree given to EntriesOf, so it may be used only while that library
        // exists.
        YXMLItem* element;
        std::string source;
    };
    std::vector<Entry> EntriesOf(YXMLItem& root)
    {
        std::vector<Entry> entries;
        // A lambda cannot call itself by name, so it receives itself as its first argument. The
        // folder grows on the way down: "Main Program", then "Presets Ünïcode", then "Deep" lead
        // to the key of "e.txt".
        auto walk = [&](auto&& self, YXMLItem& item, const std::string& folder) -> void {
            for (YXMLItem* child : item.GetChildren()) {
                std::string name = Utf8Of(child->GetAttribute("name", ""));
                // An empty name adds no slash, so the file of the second group keeps
                // "single/tool.exe" as its whole path.
                std::string joined = name.empty() ? folder : folder + "/" + name;
                if (Utf8Of(child->name) == "dir")
                    self(self, *child, joined);
                else if (child->HasAttribute("filestart"))
                    entries.push_back({child, joined});
            }
        };
        for (YXMLItem* child : root.GetChildren()) {
            // Groups of files start from their own path, while the licence and the top image stand
            // directly under the root and carry their path in the name. What has no "filestart" is
            // not stored and is passed over.
            if (Utf8Of(child->name) == "files")
                walk(walk, *child, Utf8Of(child->GetAttribute("path", "")));
            else if (child->HasAttribute("filestart"))
                entries.push_back({child, Utf8Of(child->GetAttribute("name", ""))});
        }
        return entries;
    }

    // Has to stay the first member: the three paths below are initialized from it, and members are
    // initialized in the order of their declaration.
    YTestSandbox dir;
    fs::path source = dir.Path("product");
    fs::path definition = dir.Path("install.xml");
    fs::path output = dir.Path("setup.dat");
    std::map<std::string, std::string> contents;
};

TEST_F(YPackBuildTest, PayloadOpensAndYieldsEveryFileExactly)
{
    Build();
    YLargeResourceLibrary library;
    YStdFileStream file(Path(output), Y_FILE_READ);
    library.Open(&file);
    EXPECT_TRUE(library.AreEntriesCompressed());
    EXPECT_TRUE(library.IsBZip2());
    // The last four bytes of a payload tell how it is stored, lowest byte first. The value is 7
    // for bzip2 and 3 for zlib, as the next test compares.
    EXPECT_EQ(LittleEndian(YReadFile(output), fs::file_size(output) - 4, 4), 7u);
    EXPECT_EQ(U16(library.GetAttribute("name", "")), u"D\u00E9mo");
    EXPECT_EQ(U16(library.GetAttribute("time", "")), u"2024-01-02 03:04:05");

    std::vector<Entry> entries = EntriesOf(library);
    // Equal counts, together with the lookup of each path below, show that no file is missing and
    // that nothing else was stored.
    ASSERT_EQ(entries.size(), contents.size());
    // Starting at -1 lets the first entry begin at 0. Since each start has to be greater than the
    // one before, even "empty.dat" takes up some bytes: an empty file is stored as a compressed
    // stream of nothing.
    int64_t previousStart = -1;
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.source);
        ASSERT_EQ(contents.count(entry.source), 1u);
        int64_t start = entry.element->GetRequiredAttribute("filestart").ToInt64();
        EXPECT_GT(start, previousStart);  // stored in document order
        previousStart = start;
        // "filesize" is the size of the file as it was, not of its compressed bytes.
        EXPECT_EQ(entry.element->GetRequiredAttribute("filesize").ToInt64(),
                  int64_t(contents[entry.source].size()));
        auto stream = library.OpenEntry(entry.element, false);
        EXPECT_EQ(ReadAll(*stream, 1 << 20), contents[entry.source]);
    }
    EXPECT_EQ(entries.front().element->GetRequiredAttribute("filestart").ToInt64(), 0);
    // Entries that are not stored get no place.
    YXMLItem* main = library.FindSubItem("files");
    EXPECT_FALSE(main->FindSubItemWithAttribute("file", "op", "delete")->HasAttribute("filestart"));
    EXPECT_FALSE(main->FindSubItemWithAttribute("file", "op", "leave")->HasAttribute("filestart"));
}

TEST_F(YPackBuildTest, BothMethodsStoreEveryFileAndReportBothSizes)
{
    // Both builds write to the same output, the second over the first, so the sizes are kept here
    // by method for the comparison after the loop.
    std::map<int, YPackSizes> sizes;
    for (YPackMethod method : {YPackMethod::BZip2, YPackMethod::ZLib}) {
        const bool bzip2 = method == YPackMethod::BZip2;
        SCOPED_TRACE(bzip2 ? "bzip2" : "zlib");
        const YPackSizes built = YPackBuild(Path(definition), Path(source), Path(output), method);
        sizes[int(method)] = built;
        EXPECT_EQ(built.payload, int64_t(fs::file_size(output)));
        EXPECT_EQ(LittleEndian(YReadFile(output), fs::file_size(output) - 4, 4), bzip2 ? 7u : 3u);
        YLargeResourceLibrary library;
        YStdFileStream file(Path(output), Y_FILE_READ);
        library.Open(&file);
        EXPECT_EQ(library.IsBZip2(), bzip2);
        std::vector<Entry> entries = EntriesOf(library);
        ASSERT_EQ(entries.size(), contents.size());
        for (const Entry& entry : entries) {
            auto stream = library.OpenEntry(entry.element, false);
            EXPECT_EQ(ReadAll(*stream, 1 << 20), contents[entry.source]) << entry.source;
        }
        // The entries end where the index begins.
        EXPECT_EQ(library.GetEntriesEnd(), bzip2 ? built.bzip2Entries : built.zlibEntries);
    }
    // Each build counts the other method as the other build stores it.
    const YPackSizes& b = sizes[int(YPackMethod::BZip2)];
    // Each build reports the entry sizes for both methods, though it stores just one of them. The
    // number a build only counted has to equal the one the other build really wrote; the last
    // check makes sure that the two are not simply the same number.
    const YPackSizes& z = sizes[int(YPackMethod::ZLib)];
    EXPECT_EQ(b.bzip2Entries, z.bzip2Entries);
    EXPECT_EQ(b.zlibEntries, z.zlibEntries);
    EXPECT_NE(b.bzip2Entries, b.zlibEntries);
}

TEST_F(YPackBuildTest, EntriesDecodeWithTheSystemBzip2)
{
    Build();
    const std::string payload = YReadFile(output);
    // The payload ends with a footer of 28 bytes, and the length of the index stands 12 bytes
    // before the end, ahead of the four bytes for the method. For a payload of 1000 bytes with an
    // index of 200, the index starts at 772 and ends at 972, where the footer begins.
    const size_t indexStart = payload.size() - 28 - LittleEndian(payload, payload.size() - 12, 8);
    YLargeResourceLibrary library;
    YStdFileStream file(Path(output), Y_FILE_READ);
    library.Open(&file);
    std::vector<Entry> entries = EntriesOf(library);
    // Stored lengths are recorded nowhere: an entry runs up to the next one, the last to the index.
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].source);
        size_t start = size_t(entries[i].element->GetRequiredAttribute("filestart").ToInt64());
        size_t end = i + 1 < entries.size()
                         ? size_t(entries[i + 1].element->GetRequiredAttribute("filestart").ToInt64())
                         : indexStart;
        // The entry is cut out of the payload as plain bytes and piped to the tool, so this check
        // does not depend on the library's own decoder. The library supplies just the start of
        // each entry.
        ToolRun run = RunTool("bzip2 -d -c", payload.substr(start, end - start));
        ASSERT_EQ(run.exitCode, 0) << "the system's bzip2 is needed";
        EXPECT_EQ(run.output, contents[entries[i].source]);
    }
    // The index is a bzip2 stream of the definition too.
    ToolRun index = RunTool("bzip2 -d -c", payload.substr(indexStart, payload.size() - 28 - indexStart));
    ASSERT_EQ(index.exitCode, 0);
    // rfind with position 0 compares the beginning only.
    EXPECT_EQ(index.output.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
}

TEST_F(YPackBuildTest, FailuresLeaveNoPayload)
{
    // Each case breaks one thing in a complete product and names the exact failure, with the
    // message first and the error code after the slash.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string failure;
    } cases[] = {
        {"missing source file",
         [&] { fs::remove(source / "Main Program/Presets Ünïcode/Deep/e.txt"); },
         "Source file \"" + (source / "Main Program/Presets Ünïcode/Deep/e.txt").string()
             + "\" not found. / 0"},
        {"source is a folder", [&] { fs::remove(source / "single/tool.exe");
                                     fs::create_directory(source / "single/tool.exe"); },
         "Source file \"" + (source / "single/tool.exe").string() + "\" not found. / 0"},
        {"missing source folder", [&] { fs::remove_all(source); },
         "The source folder \"" + source.string() + "\" does not exist. / 0"},
        {"missing definition", [&] { fs::remove(definition); },
         "File \"" + definition.string() + "\" could not be open. Make sure it exists. / 257"},
        {"definition cut short",
         [&] { WriteFile(definition, std::string(kDefinition).substr(0, 300)); },
         "The definition \"" + definition.string() + "\" is not a complete XML document. / 0"},
        {"definition that is not XML", [&] { WriteFile(definition, "name = demo\n"); },
         "The definition \"" + definition.string() + "\" is not a complete XML document. / 0"},
        {"licence without a name",
         [&] { WriteFile(definition, "<install><licence filestart=\"0\"/></install>"); },
         "Could not find required attribute (name). / 0"},
    };
    // Every turn starts with SetUp, which undoes what the case before it did to the sources and
    // the definition.
    for (const Case& c : cases) {
        SetUp();
        c.prepare();
        EXPECT_EQ(Failure([&] { Build(); }), c.failure) << c.what;
        EXPECT_FALSE(fs::exists(output)) << c.what;
        // Removing the whole folder is needed because SetUp only adds and overwrites: in one case
        // a folder takes the place of "tool.exe", and no file could be written there. For the case
        // that has already removed the folder this does nothing.
        fs::remove_all(source);
    }
}

TEST_F(YPackBuildTest, IndexAboveTwoMebibytesIsRefused)
{
    // Random hexadecimal text keeps about half its size under bzip2.
    std::string noise = Generated(5 << 20, true, 6);
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // The low four bits of each byte choose one digit, so 5A gives "A". A digit fills eight bits
    // but carries four, which brings the 5 MiB of text down to about 2.5 MiB, still above the
    // limit of 2 MiB.
    for (char c : noise)
        text.push_back(kDigits[uint8_t(c) & 15]);
    WriteFile(definition, "<install name=\"big\"><info>" + text + "</info></install>");
    std::string failure = Failure([&] { Build(); });
    // Just the end of the message is compared, as far as it is fixed.
    EXPECT_NE(failure.find("; a library holds at most 2097152. / 0"), std::string::npos) << failure;
    EXPECT_FALSE(fs::exists(output));
}

TEST(YPackMD5, WritesThirtyTwoUpperCaseDigitsAndALineFeed)
{
    YTestSandbox dir;
    struct Case {
        std::string contents, md5File;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E\n"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72\n"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A\n"},
    };
    for (const Case& c : cases) {
        WriteFile(dir.Path("setup.dat"), c.contents);
        WriteFile(dir.Path("setup.dat.md5"), std::string(100, 'x'));  // replaced whole
        // The function returns the 32 digits alone, while the file holds them with the line feed,
        // hence the one added here.
        EXPECT_EQ(Utf8Of(YPackWriteMD5(Path(dir.Path("setup.dat")))) + "\n", c.md5File);
        EXPECT_EQ(YReadFile(dir.Path("setup.dat.md5")), c.md5File);
    }
}

// A payload of one small file, built as ypack build builds it.
std::string BuildSmallPayload(YTestSandbox& dir, const std::string& name)
{
    // The source lies at "p/a.bin" under the folder given to the build, because the group's path
    // "p" is put in front of the file's name.
    dir.WriteFile("small/install.xml", "<install name=\"Small\"><files name=\"Main\" path=\"p\">"
                                       "<file name=\"a.bin\" op=\"create\"/></files></install>");
    dir.WriteFile("small/files/p/a.bin", Generated(100000, true, 7));
    YPackBuild(Path(dir.Path("small/install.xml")), Path(dir.Path("small/files")),
               Path(dir.Path(name)));
    return YReadFile(dir.Path(name));
}

TEST(YPackSfx, ProgramPayloadAndTrailer)
{
    YTestSandbox dir;
    // A program that ends before the bytes appended to it.
    const std::string stub = "#!/bin/sh\nexit 3\n";
    const std::string payload = BuildSmallPayload(dir, "setup.dat");
    WriteFile(dir.Path("stub"), stub);

    // The installer takes over the execute bits of the program, and the modes change from turn to
    // turn so that bits left from the previous output would be noticed. Other permission bits are
    // not compared.
    for (fs::perms mode : {fs::perms(0755), fs::perms(0644), fs::perms(0700)}) {
        fs::permissions(dir.Path("stub"), mode);
        YPackWriteSfx(Path(dir.Path("stub")), Path(dir.Path("setup.dat")), Path(dir.Path("setup")));
        std::string expected = stub + payload + "YSFXYSFX";
        // The trailer has 16 bytes: the mark of eight characters and the length of the payload in
        // eight bytes, lowest first. A length of 0x1234 is written as 34 12 and six zeros.
        for (int i = 0; i < 8; ++i)
            expected.push_back(char(uint64_t(payload.size()) >> (8 * i)));
        EXPECT_EQ(YReadFile(dir.Path("setup")), expected);
        fs::perms execute = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
        EXPECT_EQ(fs::status(dir.Path("setup")).permissions() & execute, mode & execute);
    }
    fs::permissions(dir.Path("stub"), fs::perms(0755));
    YPackWriteSfx(Path(dir.Path("stub")), Path(dir.Path("setup.dat")), Path(dir.Path("setup")));
    // The exit code 3 comes from the script, which shows that the program in front still runs with
    // the payload appended.
    EXPECT_EQ(RunTool(Quoted(dir.Path("setup"))).exitCode, 3);
}

TEST(YPackSfx, RefusesAPayloadThatDoesNotOpenAsALibrary)
{
    YTestSandbox dir;
    const std::string library = BuildSmallPayload(dir, "good.dat");
    WriteFile(dir.Path("stub"), "#!/bin/sh\nexit 3\n");
    fs::permissions(dir.Path("stub"), fs::perms(0755));
    std::string damagedIndex = library;
    // Exclusive or with a value other than zero changes the byte whatever it was, so the damage is
    // certain.
    damagedIndex[damagedIndex.size() - 40] ^= 0x5A;  // inside the index or its footer
    const std::string definition = "<downloader ID=\"Quill\"><Mirror>http://m/</Mirror></downloader>";
    const std::string otherRoot = "<product ID=\"Quill\"><Mirror>http://m/</Mirror></product>";
    struct Case {
        const char* name;
        std::string payload;
        bool accepted;
    } cases[] = {
        {"a text file", "Quillmere release notes\n", false},
        {"random bytes", Generated(50000, true, 9), false},
        {"a library cut short", library.substr(0, library.size() / 2), false},
        {"a library whose index is damaged", damagedIndex, false},
        {"an empty file", "", false},
        {"a library", library, true},
        // A downloader's definition is a payload of its own kind, plain or compressed, its root
        // of any name, as the downloader reads it.
        {"a downloader definition", definition, true},
        {"a compressed downloader definition", YTestZlib(definition), true},
        {"a definition with another root", otherRoot, true},
        {"a compressed definition with another root", YTestZlib(otherRoot), true},
        {"blanks", " \n\t\n", false},
        {"a compressed text", YTestZlib("Quillmere release notes\n"), false},
        {"a definition beyond the downloader's bound",
         YTestZlib(definition + std::string(size_t(kYMaxDownloaderDefinitionBytes), ' ')),
         false},
    };
    const std::string ypack = Quoted(YPACK_PATH);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir.Path("payload"), c.payload);
        // The output of the case before is removed first, so that the checks on its existence
        // speak about this case alone.
        fs::remove(dir.Path("setup"));
        const ToolRun run = RunTool(ypack + " sfx --stub " + Quoted(dir.Path("stub")) + " --payload " +
                                    Quoted(dir.Path("payload")) + " --out " + Quoted(dir.Path("setup")) +
                                    " 2>&1");
        if (c.accepted) {
            EXPECT_EQ(run.exitCode, 0) << run.output;
            EXPECT_TRUE(fs::exists(dir.Path("setup")));
            continue;
        }
        // A payload that is refused gives 1, unlike mistakes in the arguments, which give 2 in the
        // command line test. The reason inside the parentheses is left open, and only the text
        // around it is compared.
        EXPECT_EQ(run.exitCode, 1) << run.output;
        const std::string start = "ypack: \"" + dir.Path("payload") + "\" is not a payload (";
        EXPECT_EQ(run.output.substr(0, start.size()), start) << run.output;
        EXPECT_NE(run.output.find("Build one with ypack build."), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(dir.Path("setup"))) << "nothing is written";
    }
}

TEST_F(YPackBuildTest, SelfExtractingInstallerCarriesTheLibrary)
{
    Build();
    // The program is not run in this test, so any bytes will do.
    const std::string stub = Generated(7000, true, 8);
    WriteFile(dir.Path("ysetup"), stub);
    fs::path installer = dir.Path("installer");
    YPackWriteSfx(Path(dir.Path("ysetup")), Path(output), Path(installer));

    // Found the way the installer finds it: through the trailer.
    const std::string bytes = YReadFile(installer);
    ASSERT_EQ(bytes.substr(bytes.size() - 16, 8), "YSFXYSFX");
    int64_t length = int64_t(LittleEndian(bytes, bytes.size() - 8, 8));
    YStdFileStream file(Path(installer), Y_FILE_READ);
    // Counting back from the end finds the payload without knowing the size of the program: 7000
    // bytes of program, the payload and the 16 bytes of trailer put the start at 7000. The library
    // then sees a stream that begins with its first entry, so the positions in the index hold
    // unchanged.
    YSizeStream window(&file, false, true, int64_t(bytes.size()) - 16 - length, length);
    YLargeResourceLibrary library;
    library.Open(&window);
    for (const Entry& entry : EntriesOf(library)) {
        auto stream = library.OpenEntry(entry.element, false);
        EXPECT_EQ(ReadAll(*stream), contents[entry.source]) << entry.source;
    }
}

TEST_F(YPackBuildTest, CommandLine)
{
    const std::string ypack = Quoted(YPACK_PATH);
    const std::string built = dir.Path("cli.dat");
    // The cases run in this order and build on each other. The build with zlib writes the payload
    // first, the one with "--out=" writes it again with the default method, and the md5 and sfx
    // commands then work on that file.
    struct Case {
        std::string arguments;
        int exitCode;
        std::string outputStart;
    } cases[] = {
        {"--help", 0, "Usage:\n"},
        {"build --help", 0, "Usage:\n"},
        {"", 2, "ypack: no command given\nTry 'ypack --help'.\n"},
        {"pack", 2, "ypack: unknown command 'pack'"},
        {"build --definition " + Quoted(definition), 2, "ypack: missing --source"},
        {"build --source a --source b", 2, "ypack: '--source' given twice"},
        {"build --definition", 2, "ypack: '--definition' needs a value"},
        {"build --destination x", 2, "ypack: unknown argument '--destination'"},
        {"build --definition " + Quoted(definition) + " --source " + Quoted(source) + " --out "
             + Quoted(built) + " --method lzma",
         2, "ypack: unknown method 'lzma' (bzip2 or zlib)"},
        {"build --definition " + Quoted(definition) + " --source " + Quoted(source) + " --out "
             + Quoted(built) + " --method zlib",
         0, "payload: "},
        {"md5", 2, "ypack: md5 takes one file"},
        {"md5 /nonexistent/setup.dat", 1,
         "ypack: File \"/nonexistent/setup.dat\" could not be open. Make sure it exists.\n"},
        {"build --definition " + Quoted(definition) + " --source " + Quoted(source)
             + " --out=" + Quoted(built),
         0, "payload: "},
        {"md5 " + Quoted(built), 0, ""},
        {"sfx --stub " + Quoted(definition) + " --payload " + Quoted(built) + " --out "
             + Quoted(built + ".run"),
         0, ""},
    };
    for (const Case& c : cases) {
        ToolRun run = RunTool(ypack + " " + c.arguments + " 2>&1");
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.output;
        // Only the beginning is compared, so a case with an empty text checks nothing but the exit
        // code.
        EXPECT_EQ(run.output.substr(0, c.outputStart.size()), c.outputStart) << c.arguments;
    }
    // The command writes what the library writes.
    Build();
    // The two files agree because the last command line build used the default method, as Build
    // does. A case with another method placed after it would break this comparison.
    EXPECT_EQ(YReadFile(built), YReadFile(output));
    EXPECT_EQ(YReadFile(built + ".md5").size(), 33u);
    // The definition file serves as the program here, since joining does not ask what the program
    // is. The 16 bytes are the trailer.
    EXPECT_EQ(fs::file_size(built + ".run"), fs::file_size(definition) + fs::file_size(built) + 16);
}

} // namespace
