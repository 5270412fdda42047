// The clipboard functions over the headless clipboard store, which the tests also read and write
// as another program would.
#include "io/streams/YClipboard.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "platform/YHeadlessClipboard.h"
#include "tests/io/YXMLTestTree.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> ClipBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Copies GetSize() bytes out of the block, so a block longer than its data fails a comparison even
// when its first bytes match.
std::vector<uint8_t> BytesOf(const YSharedByteBuffer& block)
{
    return std::vector<uint8_t>(block.GetData(), block.GetData() + block.GetSize());
}

// The local stream is destroyed on return and its hold on the buffer ends there, leaving the
// caller as the only holder. The share count checked in
// ReadingIntoASharedBlockLeavesTheOtherHolderAlone relies on this.
YSharedByteBuffer Block(const std::string& text)
{
    YMemoryStream memory;
    memory.Write(text.data(), int(text.size()));
    memory.Compact();
    return memory.GetSharedBuffer();
}

// Gives each test a fresh store of its own and installs it as the process-wide provider, so no
// contents or armed failures carry over from one test to the next.
class ClipboardTest : public ::testing::Test {
protected:
    // The store already exists here although it is declared further down: member initialisers run
    // before the constructor body.
    ClipboardTest() { YSetClipboardProvider(store); }
    // Some tests remove the provider themselves, so this can be the second removal of the same
    // store. The pointer is still valid because members are destroyed after the destructor body.
    ~ClipboardTest() override { YRemoveClipboardProvider(store.get()); }

    std::shared_ptr<YHeadlessClipboard> store = std::make_shared<YHeadlessClipboard>();
};

TEST_F(ClipboardTest, TextGoesAsUtf16WithItsZeroUnitAndReadsBack)
{
    YSetClipboardText("abc");
    auto bytes = store->Get(Y_CLIPBOARD_UNICODE_TEXT);
    ASSERT_TRUE(bytes);
    // Three characters and the zero unit make four UTF-16 units, low byte first, so eight bytes.
    EXPECT_EQ(*bytes, (std::vector<uint8_t>{'a', 0, 'b', 0, 'c', 0, 0, 0}));
    EXPECT_EQ(U16(YGetClipboardText()), u"abc");

    // The last character lies above U+FFFF and takes two UTF-16 units, so the round trip also
    // covers a surrogate pair.
    const char16_t* greeting = u"Grüße ✓ \U0001F600";
    YSetClipboardText(YString(greeting));
    EXPECT_EQ(U16(YGetClipboardText()), greeting);
}

// Text from another program is read up to its first zero, whatever the block's size.
TEST_F(ClipboardTest, TextReadsStopAtTheFirstZeroAndFallBackToEightBitText)
{
    store->Put(Y_CLIPBOARD_UNICODE_TEXT, {'o', 0, 'k', 0, 0, 0, 'x', 0, 0, 0});
    EXPECT_EQ(U16(YGetClipboardText()), u"ok");

    store->Clear();
    // Only the 8-bit format is present now, so the Unicode read fails and the fallback runs. Byte
    // 0xE9 comes back as U+00E9, and the 'z' after the zero is dropped.
    store->Put(Y_CLIPBOARD_TEXT, {'c', 'a', 'f', 0xE9, 0, 'z'});
    EXPECT_EQ(U16(YGetClipboardText()), u"caf\u00E9");

    store->Clear();
    // A format that is present but empty reads as empty text; the error below needs a clipboard
    // with neither format.
    store->Put(Y_CLIPBOARD_TEXT, {});
    EXPECT_EQ(U16(YGetClipboardText()), u"");
    store->Clear();
    EXPECT_TRUE(U16(ThrownMessage([] { YGetClipboardText(); }))
                    .starts_with(u"No data present in clipboard. "));
}

TEST_F(ClipboardTest, SettingTextReplacesEveryFormat)
{
    // One registered format and the 8-bit text are filled first. If either outlived the new text,
    // a program asking for it would paste the old copy.
    uint32_t format = YRegisterClipboardFormat("ClipboardTest.Replace");
    store->Put(format, ClipBytes("<old/>"));
    store->Put(Y_CLIPBOARD_TEXT, ClipBytes("old"));
    YSetClipboardText("new");
    EXPECT_FALSE(store->Get(format));
    EXPECT_FALSE(store->Get(Y_CLIPBOARD_TEXT));
    EXPECT_EQ(U16(YGetClipboardText()), u"new");
}

// Writing one format keeps the others this program put there (as several formats of one copy).
TEST_F(ClipboardTest, DataGoesBesideWhatIsThereAndComesBackShared)
{
    uint32_t format = YRegisterClipboardFormat("ClipboardTest.Data");
    YSetClipboardText("text");
    YMemoryStream out;
    out.Reserve(100);  // capacity above the size: only the bytes go
    out.Write("payload", 7);
    YSetClipboardData(format, out);
    EXPECT_EQ(*store->Get(format), ClipBytes("payload"));
    EXPECT_EQ(U16(YGetClipboardText()), u"text");

    YMemoryStream in;
    // The old contents are 14 bytes and the payload 7, so any leftover would show in the size. The
    // position must return to 0 for the Read below to start at the first byte.
    in.Write("stale contents", 14);
    YGetClipboardData(format, in);
    EXPECT_EQ(in.GetSize(), 7);
    EXPECT_EQ(in.GetPosition(), 0);
    // Eight zeroed bytes with seven read leave a final zero, which EXPECT_STREQ needs.
    char read[8] = {};
    EXPECT_EQ(in.Read(read, 8), 7);
    EXPECT_STREQ(read, "payload");
}

TEST_F(ClipboardTest, AnEmptyBlockPutsNothingEvenWithoutAClipboard)
{
    uint32_t format = YRegisterClipboardFormat("ClipboardTest.Empty");
    // The format holds data beforehand, so an empty write that cleared or replaced it would be
    // noticed.
    store->Put(format, ClipBytes("kept"));
    YMemoryStream empty;
    YSetClipboardData(format, empty);
    YWriteClipboard(format, YSharedByteBuffer());
    EXPECT_EQ(*store->Get(format), ClipBytes("kept"));

    YRemoveClipboardProvider(store.get());
    // With no provider, writing real data throws. This call passes by returning normally, so the
    // empty check has to come before the clipboard is opened.
    YSetClipboardData(format, empty);
}

TEST_F(ClipboardTest, AnAbsentFormatIsNoData)
{
    uint32_t format = YRegisterClipboardFormat("ClipboardTest.Absent");
    // The clipboard is not empty, it just lacks this format, so the error has to depend on the
    // format asked for.
    YSetClipboardText("text");
    YMemoryStream stream;
    YException thrown = Thrown([&] { YGetClipboardData(format, stream); });
    EXPECT_TRUE(U16(thrown.message).starts_with(u"No data present in clipboard. "));
    EXPECT_EQ(thrown.code, 0);
}

// The block is copied before it is written and ends exactly as long as the data.
TEST_F(ClipboardTest, ReadingIntoASharedBlockLeavesTheOtherHolderAlone)
{
    uint32_t format = YRegisterClipboardFormat("ClipboardTest.Shared");
    store->Put(format, ClipBytes("new"));
    YSharedByteBuffer block = Block("the other holder's bytes");
    // Both variables now share one buffer. The read must move block to its own buffer, which
    // leaves other as the sole holder with a share count of 1.
    YSharedByteBuffer other = block;
    YReadClipboard(format, block);
    EXPECT_EQ(BytesOf(block), ClipBytes("new"));
    EXPECT_EQ(BytesOf(other), ClipBytes("the other holder's bytes"));
    EXPECT_EQ(other.GetShareCount(), 1);

    // A block held alone is reused, and shrinks or grows to the data.
    store->Put(format, ClipBytes("a longer piece of data"));
    // The block held 3 bytes after the first read and must now grow to 22.
    YReadClipboard(format, block);
    EXPECT_EQ(BytesOf(block), ClipBytes("a longer piece of data"));
}

TEST_F(ClipboardTest, FailuresCarryTheirTextAndTheReason)
{
    uint32_t format = YRegisterClipboardFormat("ClipboardTest.Failures");
    YSharedByteBuffer block;
    // Each case breaks one step in arrange, then makes the call. The expected message is the
    // operation's own text, a space and the provider's reason.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"write, no clipboard", [&] { YRemoveClipboardProvider(store.get()); },
         [&] { YSetClipboardText("x"); },
         "Error opening system clipboard. No clipboard is available."},
        {"read, no clipboard", [&] { YRemoveClipboardProvider(store.get()); },
         [&] { YReadClipboard(format, block); },
         "Error accessing clipboard. No clipboard is available."},
        {"write, open fails", [&] { store->FailNextOpen("Busy."); },
         [&] { YWriteClipboard(format, Block("x")); }, "Error opening system clipboard. Busy."},
        {"text, open fails", [&] { store->FailNextOpen("Busy."); },
         [&] { YSetClipboardText("x"); }, "Error opening system clipboard. Busy."},
        {"write, set fails", [&] { store->FailNextSet("Refused."); },
         [&] { YWriteClipboard(format, Block("x")); }, "Error accessing clipboard. Refused."},
        {"read, open fails", [&] { store->FailNextOpen("Busy."); },
         [&] { YReadClipboard(format, block); }, "Error accessing clipboard. Busy."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case may have removed the provider, so it is installed again each time. The
        // data is stored before arrange, while nothing has been made to fail yet.
        YSetClipboardProvider(store);
        store->Put(format, ClipBytes("before"));
        c.arrange();
        EXPECT_YEXCEPTION(c.call(), c.message, 0);
        // Asks the store directly, which works even with the provider removed. A failed write must
        // leave the old data, so the clipboard may not end up emptied when setting the new data
        // fails.
        EXPECT_EQ(*store->Get(format), ClipBytes("before"));
    }
}

// One failed open is taken by the text read, and the 8-bit read after it finds the text.
TEST_F(ClipboardTest, TheTextFallbackRunsOnAnyFailureOfTheFirstRead)
{
    store->Put(Y_CLIPBOARD_TEXT, ClipBytes("plain"));
    // The two formats hold different text, so the result tells which one was read.
    store->Put(Y_CLIPBOARD_UNICODE_TEXT, {'w', 0, 0, 0});
    store->FailNextOpen("Busy.");
    EXPECT_EQ(U16(YGetClipboardText()), u"plain");
}

TEST(ClipboardFormats, NamesRegisterOncePerProcess)
{
    uint32_t first = YRegisterClipboardFormat("ClipboardTest.Format A");
    // Registered formats take ids from 0xC000 to 0xFFFF, the range Windows uses for them.
    EXPECT_GE(first, 0xC000u);
    EXPECT_LE(first, 0xFFFFu);
    EXPECT_EQ(YRegisterClipboardFormat("ClipboardTest.Format A"), first);
    // The narrow and the YString overload must share one registry, so the same name gives the same
    // id through both.
    EXPECT_EQ(YRegisterClipboardFormat(YString(u"ClipboardTest.Format A")), first);
    uint32_t second = YRegisterClipboardFormat("ClipboardTest.Format B");
    EXPECT_NE(second, first);
    EXPECT_GE(second, 0xC000u);
    // An empty name is not registered and yields 0. In the other direction, an id below the
    // registered range has no name and yields an empty string.
    EXPECT_EQ(YRegisterClipboardFormat(""), 0u);
    EXPECT_EQ(YPlatformClipboardFormatName(second), "ClipboardTest.Format B");
    EXPECT_EQ(YPlatformClipboardFormatName(13), "");
}

TEST_F(ClipboardTest, ANestedDocumentComesBackAsAnEqualTree)
{
    YXMLItem document;
    document.name = "exchange";
    YXMLItem* preset = document.AddSubItem("preset");
    // Holds non-ASCII letters and characters that XML must escape, so encoding and escaping both
    // have to survive the round trip.
    preset->SetAttribute("name", YString(u"Grüße & <more>"));
    YXMLItem* value = preset->AddSubItem("value");
    value->text = "1.5";
    preset->AddSubItem("empty");
    document.AddSubItem("second")->SetAttribute("id", "2");

    uint32_t format = YRegisterClipboardFormat("ClipboardTest.Document");
    document.CopyToClipboard(format);
    auto bytes = store->Get(format);
    ASSERT_TRUE(bytes);
    // The XML declaration must start at the very first byte, with nothing such as a byte order
    // mark before it.
    EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 5), "<?xml");

    YXMLItem loaded;
    loaded.LoadFromClipboard(format);
    EXPECT_EQ(Describe(loaded), Describe(document));
    ExpectLinked(loaded);
}

} // namespace
