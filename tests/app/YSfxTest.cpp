/*
 * Exercises YSfx, the stream over a payload appended to the running executable, by writing small
 * files and naming each one as that executable. A file is laid out as program image, payload, then
 * a 16-byte trailer holding a signature and the payload length. YSfx finds the payload from the
 * end of the file and serves it as a window, while GetExecutablePart gives the bytes in front of
 * it as a separate stream. The executable path and the held handle are process-wide state, so each
 * must be put back after use.
 */
#include "app/YSetupDefinition.h"
#include "app/YSfx.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "platform/YPlatformProcess.h"
#include "tests/app/YAppTestSupport.h"
#include "tests/support/YTestSandbox.h"
#include "tools/ypack/YPackWriter.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace {

// Builds the trailer: the eight signature bytes, then the length as eight bytes, lowest first.
// Trailer(7) ends in 07 and seven zero bytes; 3000, which is 0x0BB8, gives B8 0B and six zeros.
std::string Trailer(uint64_t length)
{
    std::string trailer = "YSFXYSFX";
    for (int i = 0; i < 8; ++i)
        trailer.push_back(char(length >> (8 * i) & 0xFF));
    return trailer;
}

// Reads from the current position, not from the start, until Read returns zero or less. A caller
// that wants the whole stream again has to seek first.
std::string ReadAll(YStream& stream)
{
    std::string bytes;
    char buffer[7];  // small pieces: reads must stop at the window's end, not at a buffer's
    for (int n; (n = stream.Read(buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, size_t(n));
    return bytes;
}

// Each test points the running executable at a file of its own.
class YSfxTest : public ::testing::Test {
protected:
    // Clears the path the test has set, so that it does not carry over into the next test of the
    // process.
    ~YSfxTest() override { YPlatformSetExecutablePath(""); }

    void UseExecutable(const std::string& bytes)
    {
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before any YSfx opens it.
        std::ofstream(m_dir.Path("setup.exe"), std::ios::binary) << bytes;
        YPlatformSetExecutablePath(m_dir.Path("setup.exe"));
    }

    YTestSandbox m_dir;
};

} // namespace

TEST_F(YSfxTest, FindsThePayloadAndTheExecutablePartInFrontOfIt)
{
    // The literal is split because a hex escape takes every hex digit that follows, and the E of
    // ELF is one. The signature inside the image must be ignored, since it counts only 16 bytes
    // before the end of the file.
    const std::string image = "\x7F" "ELF program image YSFXYSFX inside the image";
    struct Case {
        const char* what;
        std::string file;
        bool open;
        std::string payload;
        std::string executable;
    };
    // With L = 7 the payload starts 23 bytes before the end of the file: 16 for the trailer and 7
    // for the data. Without a valid trailer the stream stays closed and the whole file counts as
    // the executable part.
    const Case cases[] = {
        {"payload behind the image", image + "PAYLOAD" + Trailer(7), true, "PAYLOAD", image},
        {"L = 0", image + Trailer(0), true, "", image},
        {"the whole front is payload", "PAYLOAD" + Trailer(7), true, "PAYLOAD", ""},
        {"nothing but a trailer", Trailer(0), true, "", ""},
        {"no trailer", image + "0123456789abcdef", false, "", image + "0123456789abcdef"},
        {"signature not at the end", image + Trailer(0) + "x", false, "", image + Trailer(0) + "x"},
        {"signature in another case", image + "ysfxysfx" + std::string(8, '\0'), false, "",
         image + "ysfxysfx" + std::string(8, '\0')},
        {"shorter than a trailer", "YSFXYSFX\x04" + std::string(2, '\0'), false, "",
         "YSFXYSFX\x04" + std::string(2, '\0')},
        {"the signature alone", "YSFXYSFX", false, "", "YSFXYSFX"},
        {"an empty file", "", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseExecutable(c.file);
        YSfx sfx;
        ASSERT_EQ(sfx.IsOpen(), c.open);
        if (c.open) {
            EXPECT_EQ(sfx.GetSize(), int64_t(c.payload.size()));
            EXPECT_EQ(ReadAll(sfx), c.payload) << "reading ends before the signature";
            EXPECT_EQ(sfx.GetPosition(), int64_t(c.payload.size()));
        }
        // Asked for in the closed cases too, because the executable part does not depend on a
        // payload being found.
        std::unique_ptr<YStream> part = sfx.GetExecutablePart();
        EXPECT_EQ(part->GetSize(), int64_t(c.executable.size()));
        EXPECT_EQ(ReadAll(*part), c.executable);
    }
}

TEST_F(YSfxTest, BrokenTrailersThrowSeekErrors)
{
    const std::string image = "program image";
    // 13 image bytes and 4 data bytes make 17, the largest length that fits. The first case
    // therefore asks for 18 and the second for 33.
    const uint64_t front = image.size() + 4;  // the bytes in front of the trailer
    struct Case {
        const char* what;
        std::string file;
    };
    // The last two lengths test the arithmetic. 1 << 63 is the most negative signed value, and ~0
    // - 15 is 2^64 - 16, for which 17 - L wraps round to 33, an offset that looks harmless.
    const Case cases[] = {
        {"L one beyond the front", image + "DATA" + Trailer(front + 1)},
        {"L the whole file", image + "DATA" + Trailer(front + 16)},
        {"L negative as a signed number", image + "DATA" + Trailer(uint64_t(1) << 63)},
        {"L wrapping to a small offset", image + "DATA" + Trailer(~uint64_t(0) - 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseExecutable(c.file);
        // The constructor itself throws, so a broken trailer is told apart from a missing one,
        // which only leaves the stream closed.
        EXPECT_EQ(Failure([] { YSfx sfx; }), "Could not perform file seek./256");
    }
}

TEST_F(YSfxTest, AMissingExecutableCannotBeOpened)
{
    YPlatformSetExecutablePath(m_dir.Path("gone.exe"));
    std::string failure = Failure([] { YSfx sfx; });
    EXPECT_NE(failure.find("could not be open"), std::string::npos) << failure;
    EXPECT_EQ(failure.substr(failure.size() - 4), "/257");
}

TEST_F(YSfxTest, PayloadSeeksStayInTheWindowAndTheExecutablePartCannotSeek)
{
    UseExecutable("image" + std::string("0123456789") + Trailer(10));
    YSfx sfx;
    ASSERT_TRUE(sfx.IsOpen());
    std::unique_ptr<YStream> part = sfx.GetExecutablePart();

    // The end of the window is not the end of the file: 16 trailer bytes follow, so a read of zero
    // bytes shows that the window sets the limit.
    sfx.Seek(0, Y_SEEK_END);
    char byte;
    EXPECT_EQ(sfx.Read(&byte, 1), 0) << "the signature is not part of the payload";
    // Three back from the window's size of 10 is position 7, hence the digits 7, 8 and 9.
    sfx.Seek(-3, Y_SEEK_END);
    EXPECT_EQ(ReadAll(sfx), "789");
    sfx.Seek(4, Y_SEEK_BEGIN);
    EXPECT_EQ(sfx.Read(&byte, 1), 1);
    EXPECT_EQ(byte, '4');

    EXPECT_EQ(Failure([&] { part->Seek(0, Y_SEEK_BEGIN); }),
              "Seeking operation is forbidden for the size-stream./256");
    EXPECT_EQ(ReadAll(*part), "image") << "its own handle: the payload's reads did not move it";
}

TEST_F(YSfxTest, TheRealExecutableHasNoPayload)
{
    YPlatformSetExecutablePath("");
    const std::string self = YPlatformExecutablePath();
    ASSERT_FALSE(self.empty());
    YSfx sfx;
    EXPECT_FALSE(sfx.IsOpen());
    EXPECT_EQ(sfx.GetExecutablePart()->GetSize(), int64_t(std::filesystem::file_size(self)));
}

// A program file that ends without a trailer and is longer or shorter than its program image is an
// installer whose last bytes are missing; an image of no known format is never taken for one.
TEST_F(YSfxTest, AFileWithoutATrailerThatIsNotItsProgramImageIsCut)
{
    // A real program image is needed here, since a cut is recognised by comparing the file's
    // length with the length its image should have.
    std::ifstream in("/proc/self/exe", std::ios::binary);
    const std::string program{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Makes sure the program was really read; the subtractions in the table below rely on its
    // size.
    ASSERT_GT(program.size(), 1000u);
    const std::string payload(3000, 'P');
    const std::string installer = program + payload + Trailer(payload.size());
    struct Case {
        const char* what;
        std::string file;
        bool open;
        bool cut;
    };
    // Taking 1000 bytes off the installer removes the 16-byte trailer and 984 payload bytes, which
    // leaves 2016 bytes behind the program: longer than the image, so cut. The case shortened by
    // 16 bytes covers the other direction, a file that ends before its image does.
    const Case cases[] = {
        {"a program alone", program, false, false},
        {"a whole installer", installer, true, false},
        {"an installer without its last 1000 bytes", installer.substr(0, installer.size() - 1000),
         false, true},
        {"an installer without its trailer", installer.substr(0, installer.size() - 16), false, true},
        {"an installer cut 16 bytes before its program's end",
         program.substr(0, program.size() - 16), false, true},
        {"an image of another kind with bytes behind it", "not a program" + payload, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseExecutable(c.file);
        YSfx sfx;
        EXPECT_EQ(sfx.IsOpen(), c.open);
        EXPECT_EQ(sfx.IsCut(), c.cut);
    }
}

// Held as the entry function holds it, the executable is read whatever became of its name.
TEST_F(YSfxTest, TheHeldExecutableIsReadAfterItsNameIsGone)
{
    const std::string image = "\x7F" "ELF the installer program";
    UseExecutable(image + "PAYLOAD" + Trailer(7));
    // The hold has to be taken while the name still exists. From then on the file's data can be
    // read even though its directory entry is removed.
    ASSERT_TRUE(YPlatformHoldExecutable());
    std::filesystem::remove(m_dir.Path("setup.exe"));
    {
        // The inner scope ends this stream before the hold is released.
        YSfx sfx;
        ASSERT_TRUE(sfx.IsOpen());
        EXPECT_EQ(ReadAll(sfx), "PAYLOAD");
        EXPECT_EQ(ReadAll(*sfx.GetExecutablePart()), image);
    }
    // Also needed for the tests that follow: a hold left in place would take precedence over the
    // paths they set.
    YPlatformReleaseExecutable();
    EXPECT_NE(Failure([] { YSfx sfx; }).find("could not be open"), std::string::npos)
        << "by its name again";
}

TEST_F(YSfxTest, ASelfExtractingInstallerOpensAsAPayloadAndItsDefinitionReads)
{
    namespace fs = std::filesystem;
    fs::create_directories(m_dir.Path("product/bin"));
    std::ofstream(m_dir.Path("product/bin/tool.so"), std::ios::binary) << "tool bytes\n";
    std::ofstream(m_dir.Path("product/licence.txt"), std::ios::binary) << "Licence terms.\n";
    std::ofstream(m_dir.Path("install.xml"), std::ios::binary) << R"(<install name="Product">
        <licence name="licence.txt"/>
        <directory id="main" name="Main" default="{programfiles}/Product"/>
        <files name="Core" destination="{main}" path="bin">
            <file name="tool.so" op="create"/></files>
        </install>)";
    const std::string stub = "\x7F" "ELF the installer program";
    std::ofstream(m_dir.Path("ysetup"), std::ios::binary) << stub;
    YPackBuild(YFromSystemText(m_dir.Path("install.xml")), YFromSystemText(m_dir.Path("product")),
               YFromSystemText(m_dir.Path("setup.dat")));
    // Joins stub and package into the same layout the other tests write by hand. The size and stub
    // checks below confirm that nothing else was added to either part.
    YPackWriteSfx(YFromSystemText(m_dir.Path("ysetup")), YFromSystemText(m_dir.Path("setup.dat")),
                  YFromSystemText(m_dir.Path("setup.exe")));
    YPlatformSetExecutablePath(m_dir.Path("setup.exe"));

    YSfx sfx;
    ASSERT_TRUE(sfx.IsOpen());
    EXPECT_EQ(sfx.GetSize(), int64_t(fs::file_size(m_dir.Path("setup.dat"))));
    EXPECT_EQ(ReadAll(*sfx.GetExecutablePart()), stub);

    YLargeResourceLibrary library;
    // The library reads from the stream it is given, so the payload is put at its start first. The
    // stream is declared before the library and therefore outlives it.
    sfx.Seek(0, Y_SEEK_BEGIN);
    library.Open(&sfx);
    YSetupDefinition definition(library);
    EXPECT_EQ(Utf8(definition.GetName()), "Product");
    // The 15 bytes of the licence text include its newline, as do the 11 bytes of the tool file
    // below.
    EXPECT_EQ(definition.FindLicence()->GetFileSize(), 15);
    YDefinitionComponent component = definition.GetComponents().at(0);
    EXPECT_EQ(Utf8(component.GetName()), "Core");
    YDefinitionFile file(component.GetEntries().at(0));
    EXPECT_EQ(file.GetOperation(), YDefinitionOp::Create);
    EXPECT_EQ(file.GetFileSize(), 11);
    EXPECT_EQ(ReadAll(*library.OpenEntry(file.GetItem(), false)), "tool bytes\n");
}
