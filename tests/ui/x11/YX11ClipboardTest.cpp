// The X11 clipboard against another program: a second connection that reads our selection and
// owns it with data of its own. Time bounds here are real time.
#include "io/streams/YClipboard.h"
#include "io/streams/YMemoryStream.h"
#include "platform/YClipboardProvider.h"
#include "platform/YPlatformClock.h"
#include "platform/YX11Clipboard.h"
#include "platform/YX11ClipboardPeer.h"
#include "platform/YX11Probe.h"
#include "platform/YX11WindowBackend.h"
#include "tests/support/YHangWatch.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"
#include "tests/ui/x11/YX11TestServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace x11_clipboard_test {

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    uint32_t state = 12345;
    for (uint8_t& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = uint8_t(state >> 16);
    }
    return bytes;
}

std::vector<uint8_t> StreamBytes(YMemoryStream& stream)
{
    std::vector<uint8_t> bytes(size_t(stream.GetSize()));
    stream.Seek(0, 0);
    EXPECT_EQ(stream.Read(bytes.data(), int(bytes.size())), int(bytes.size()));
    return bytes;
}

class X11ClipboardTest : public ::testing::Test {
protected:
    X11ClipboardTest()
        : backend(std::make_shared<YX11WindowBackend>(
              YX11TestDisplay().c_str(),
              [](const std::string& text) { throw std::runtime_error(text); })),
          peer(YX11TestDisplay())
    {
        YSetClipboardProvider(backend->GetClipboardProvider());
    }
    ~X11ClipboardTest() override
    {
        YRemoveClipboardProvider(backend->GetClipboardProvider().get());
    }

    // Our side's loop, run while the other program waits for our answers.
    std::function<void()> Pump()
    {
        return [this] { backend->Wait(YPlatformMilliseconds() + 10); };
    }
    std::string PeerRead(const std::string& target, bool* ok = nullptr)
    {
        std::vector<uint8_t> data;
        std::string type;
        bool read = peer.Read(target, data, type, Pump());
        if (ok)
            *ok = read;
        return std::string(data.begin(), data.end());
    }
    std::vector<std::string> PeerTargets() { return peer.Targets(Pump()); }
    YX11Clipboard::Transfers Transfers()
    {
        return std::dynamic_pointer_cast<YX11Clipboard>(backend->GetClipboardProvider())
            ->GetTransfers();
    }
    void Offer(uint32_t format, const std::vector<uint8_t>& bytes)
    {
        YMemoryStream stream;
        stream.Write(bytes.data(), int(bytes.size()));
        YSetClipboardData(format, stream);
    }
    static bool Has(const std::vector<std::string>& names, const std::string& name)
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    static bool Has(YRecordingSink& sink, YRawInput::Kind kind)
    {
        const auto inputs = sink.Peek();
        return std::any_of(inputs.begin(), inputs.end(),
                           [&](const YRawInput& input) { return input.kind == kind; });
    }
    // A window of ours, shown, active and exposed, whose input goes to sink.
    YBackendWindow ShowWindow(YRecordingSink& sink, const char16_t* title)
    {
        backend->SetInputSink(&sink);
        YBackendWindowParams params;
        params.rect = {100, 100, 120, 90};
        params.title = title;
        params.user = &sink;
        YBackendWindow window = backend->CreateWindow(params);
        backend->SetVisible(window, true);
        backend->Activate(window);
        EXPECT_TRUE(YWaitFor(*backend, [&] { return Has(sink, YRawInput::Expose); }));
        return window;
    }

    std::shared_ptr<YX11WindowBackend> backend;
    YX11ClipboardPeer peer;
};

TEST_F(X11ClipboardTest, AnotherProgramReadsOurTextAsUtf8)
{
    YSetClipboardText(YString(u"Grüße ✓"));
    std::vector<std::string> targets = PeerTargets();
    EXPECT_TRUE(Has(targets, "TARGETS"));
    EXPECT_TRUE(Has(targets, "UTF8_STRING"));
    EXPECT_TRUE(Has(targets, "text/plain;charset=utf-8"));
    EXPECT_FALSE(Has(targets, "STRING"));  // ✓ has no Latin-1 form
    std::vector<uint8_t> data;
    std::string type;
    ASSERT_TRUE(peer.Read("UTF8_STRING", data, type, Pump()));
    EXPECT_EQ(std::string(data.begin(), data.end()), "Grüße ✓");
    EXPECT_EQ(type, "UTF8_STRING");
    EXPECT_EQ(PeerRead("text/plain;charset=utf-8"), "Grüße ✓");
    bool ok = true;
    PeerRead("STRING", &ok);
    EXPECT_FALSE(ok);

    YSetClipboardText(YString(u"café"));
    EXPECT_TRUE(Has(PeerTargets(), "STRING"));
    EXPECT_EQ(PeerRead("STRING"), "caf\xE9");
    // While we own the selection our own reads come from the store.
    EXPECT_EQ(U16(YGetClipboardText()), u"café");
}

TEST_F(X11ClipboardTest, APrivateFormatIsOfferedByItsNameUntilTextReplacesIt)
{
    uint32_t format = YRegisterClipboardFormat("YX11ClipboardTest.Private");
    YSetClipboardText("text");
    YMemoryStream stream;
    stream.Write("<x a=\"1\"/>", 10);
    YSetClipboardData(format, stream);
    std::vector<std::string> targets = PeerTargets();
    EXPECT_TRUE(Has(targets, "YX11ClipboardTest.Private"));
    EXPECT_TRUE(Has(targets, "UTF8_STRING"));
    EXPECT_EQ(PeerRead("YX11ClipboardTest.Private"), "<x a=\"1\"/>");
    EXPECT_EQ(PeerRead("UTF8_STRING"), "text");

    YSetClipboardText("only text");
    EXPECT_FALSE(Has(PeerTargets(), "YX11ClipboardTest.Private"));
    bool ok = true;
    PeerRead("YX11ClipboardTest.Private", &ok);
    EXPECT_FALSE(ok);
}

TEST_F(X11ClipboardTest, TextOfAnotherOwnerIsReadFromUtf8OrLatin1)
{
    YSetClipboardText("ours");
    peer.Own({{"UTF8_STRING", Bytes("Grüße ✓")}});
    EXPECT_EQ(U16(YGetClipboardText()), u"Grüße ✓");

    peer.Own({{"STRING", Bytes("caf\xE9")}});
    EXPECT_EQ(U16(YGetClipboardText()), u"café");
    YSharedByteBuffer block;
    YReadClipboard(1, block);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.GetData()), size_t(block.GetSize())),
              std::string("caf\xE9", 5));  // with its terminating zero

    uint32_t format = YRegisterClipboardFormat("YX11ClipboardTest.Absent");
    uint32_t offered = YRegisterClipboardFormat("YX11ClipboardTest.Offered");
    peer.Own({{"UTF8_STRING", Bytes("x")}, {"YX11ClipboardTest.Offered", Bytes("y")}});
    std::vector<uint32_t> formats;
    std::string error;
    ASSERT_EQ(YGetClipboardProvider()->ListFormats(formats, error), YClipboardStatus::Ok);
    std::sort(formats.begin(), formats.end());
    EXPECT_EQ(formats, (std::vector<uint32_t>{13, offered}));

    YMemoryStream stream;
    EXPECT_TRUE(U16(ThrownMessage([&] { YGetClipboardData(format, stream); }))
                    .starts_with(u"No data present in clipboard. "));
}

TEST_F(X11ClipboardTest, LargeDataTravelsByIncrBothWays)
{
    uint32_t format = YRegisterClipboardFormat("YX11ClipboardTest.Large");
    std::vector<uint8_t> payload = Pattern(3 << 20);

    YMemoryStream out;
    out.Write(payload.data(), int(payload.size()));
    YSetClipboardData(format, out);
    std::vector<uint8_t> data;
    std::string type;
    ASSERT_TRUE(peer.Read("YX11ClipboardTest.Large", data, type, Pump()));
    EXPECT_TRUE(peer.LastReadIncremental());
    EXPECT_EQ(type, "YX11ClipboardTest.Large");
    EXPECT_TRUE(data == payload);

    std::reverse(payload.begin(), payload.end());
    peer.Own({{"YX11ClipboardTest.Large", payload}});
    YMemoryStream in;
    YGetClipboardData(format, in);
    EXPECT_GT(peer.SentPieces(), 40);
    EXPECT_TRUE(StreamBytes(in) == payload);
}

TEST_F(X11ClipboardTest, SilentStalledAndOversizedOwnersAreGivenUp)
{
    uint32_t format = YRegisterClipboardFormat("YX11ClipboardTest.Bounds");
    YMemoryStream stream;
    struct Case {
        const char* what;
        size_t size;
        bool answer;
        int stallAfter;
        const char16_t* prefix;
        bool waits;
    } cases[] = {
        {"never answers", 10, false, -1, u"No data present in clipboard. ", true},
        {"stalls in INCR", 1 << 20, true, 3, u"No data present in clipboard. ", true},
        {"above 64 MiB", (64 << 20) + 1, true, 0, u"System memory error occured. ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        peer.Own({{"YX11ClipboardTest.Bounds", std::vector<uint8_t>(c.size, 'x')}}, c.answer,
                 64 * 1024, c.stallAfter);
        int64_t start = YPlatformMilliseconds();
        YException thrown = Thrown([&] { YGetClipboardData(format, stream); });
        int64_t waited = YPlatformMilliseconds() - start;
        EXPECT_TRUE(U16(thrown.message).starts_with(c.prefix)) << U16(thrown.message).size();
        EXPECT_EQ(thrown.code, 0);
        if (c.waits) {
            EXPECT_GE(waited, 950);
        }
        EXPECT_LT(waited, 5000);
    }
    // The clipboard is still usable afterwards.
    peer.Own({{"YX11ClipboardTest.Bounds", Bytes("fine")}});
    YGetClipboardData(format, stream);
    EXPECT_EQ(StreamBytes(stream), Bytes("fine"));
}

// An owner that trickles its answer (a byte every 0.9 s, by INCR: each piece in time) is given
// up when the read's bound is reached, as a stalled one is; the text read's fallback to 8-bit
// text does not wait for it again.
TEST_F(X11ClipboardTest, AnOwnerTricklingItsAnswerIsGivenUpAtTheBound)
{
    const std::vector<uint8_t> text = Bytes(std::string(20, 'x'));
    peer.Own({{"UTF8_STRING", text}, {"STRING", text}}, true, 1, -1, 900);
    const int64_t start = YPlatformMilliseconds();
    YException thrown = Thrown([] { YGetClipboardText(); });
    const int64_t waited = YPlatformMilliseconds() - start;
    EXPECT_EQ(U16(thrown.message), u"No data present in clipboard. The program holding the "
                                   u"clipboard stopped sending its data.");
    EXPECT_GE(peer.SentPieces(), 2) << "the owner was sending";
    EXPECT_GE(waited, YX11Clipboard::kReadMilliseconds - 50);
    EXPECT_LT(waited, YX11Clipboard::kReadMilliseconds + 1000);
}

// A read that waits for another program holds the backend's loop when it runs on the loop's
// thread: a close request (as a task bar sends it) or a click for one of our windows ends it, and
// then reaches the loop as usual, within a second. A read on another thread leaves the loop
// running and goes on to its bound.
TEST_F(X11ClipboardTest, ACloseRequestOrAClickDuringAReadIsAnsweredWithinASecond)
{
    YX11Probe probe(YX11TestDisplay());
    YRecordingSink sink;
    YBackendWindow window = ShowWindow(sink, u"pasting");
    auto has = [&](YRawInput::Kind kind) { return Has(sink, kind); };
    const unsigned long id = backend->GetNativeId(window);

    const struct Case {
        const char* what;
        YRawInput::Kind kind;
        bool worker;
        // Given up for the person, whose paste then does nothing; else a failure to tell.
        bool interrupted;
        const char16_t* message;
    } cases[] = {
        {"a close request", YRawInput::Close, false, true,
         u"Error accessing clipboard. Reading the clipboard was given up: a window of the program "
         u"was asked to close."},
        {"a click", YRawInput::ButtonDown, false, true,
         u"Error accessing clipboard. Reading the clipboard was given up: a window of the program "
         u"was clicked."},
        {"a close request, the read on a worker", YRawInput::Close, true, false,
         u"No data present in clipboard. The program holding the clipboard stopped sending its "
         u"data."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A read given up is not asked of the same owner again at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(YX11Clipboard::kAnswerMilliseconds));
        sink.Take();
        peer.Own({{"UTF8_STRING", Bytes(std::string(20, 'x'))}}, true, 1, -1, 900);
        std::atomic<int64_t> sentAt{-1};
        std::thread user([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (c.kind == YRawInput::Close) {
                probe.SendDelete(id);
            } else {
                probe.MovePointer(150, 140);
                probe.Click(1);
            }
            sentAt = YPlatformMilliseconds();
        });
        std::atomic<bool> read{false};
        YException thrown("", 0);
        bool interrupted = false;
        auto paste = [&] {
            thrown = Thrown([&] {
                try {
                    YGetClipboardText();
                } catch (const YClipboardInterrupted&) {
                    interrupted = true;
                    throw;
                }
            });
            read = true;
        };
        std::thread reader;
        if (c.worker)
            reader = std::thread(paste);
        else
            paste();
        ASSERT_TRUE(YWaitFor(*backend, [&] { return has(c.kind); }));
        const int64_t answered = YPlatformMilliseconds();
        user.join();
        EXPECT_LT(answered - sentAt.load(), 1000);
        if (c.worker) {
            EXPECT_FALSE(read.load()) << "the loop answered while the read went on";
            YWaitFor(*backend, [&] { return read.load(); });
            reader.join();
        }
        EXPECT_EQ(U16(thrown.message), c.message);
        EXPECT_EQ(interrupted, c.interrupted);
    }
    backend->DestroyWindow(window);
    backend->SetInputSink(nullptr);
}

// A worker's read does not stop the GUI thread's loop, which may take the answer itself.
TEST_F(X11ClipboardTest, AReadOnAnotherThreadWorksBesideTheLoop)
{
    peer.Own({{"UTF8_STRING", Bytes("from the peer")}});
    std::atomic<bool> done{false};
    YString text;
    std::thread worker([&] {
        text = YGetClipboardText();
        done = true;
    });
    while (!done.load())
        backend->Wait(YPlatformMilliseconds() + 5);
    worker.join();
    EXPECT_EQ(U16(text), u"from the peer");
}

// Another program may name one of our windows as the requestor of a large answer: the window's
// own input goes on while the answer runs and after it ended.
TEST_F(X11ClipboardTest, OurWindowAsTheRequestorOfALargeAnswerKeepsItsInput)
{
    YX11Probe probe(YX11TestDisplay());
    YRecordingSink sink;
    YBackendWindow window = ShowWindow(sink, u"requestor");
    auto has = [&](YRawInput::Kind kind) { return Has(sink, kind); };
    const unsigned long id = backend->GetNativeId(window);
    auto reaches = [&](const char* when, int32_t width) {
        SCOPED_TRACE(when);
        sink.Take();
        probe.MovePointer(110, 110);
        probe.Click(1);
        EXPECT_TRUE(YWaitFor(*backend, [&] { return has(YRawInput::ButtonDown); }));
        probe.MoveResize(id, {100, 100, width, 90});
        EXPECT_TRUE(YWaitFor(*backend, [&] { return has(YRawInput::Configure); }));
    };

    uint32_t format = YRegisterClipboardFormat("YX11ClipboardTest.ToOurWindow");
    std::vector<uint8_t> payload = Pattern(1 << 20);
    Offer(format, payload);
    peer.Ask("YX11ClipboardTest.ToOurWindow", "PEER_TAKE", id);
    ASSERT_TRUE(YWaitFor(*backend, [&] { return Transfers().count == 1; }));
    reaches("while the answer runs", 150);
    std::vector<uint8_t> data;
    ASSERT_TRUE(peer.TakeFrom(id, "PEER_TAKE", data, Pump()));
    EXPECT_TRUE(data == payload);
    EXPECT_EQ(Transfers().count, 0u);
    reaches("after the answer ended", 180);
    backend->SetInputSink(nullptr);
}

// Requests for large content that never take a piece: they share one copy of it, and those
// beyond the bound are refused until a running answer ends; asking again for the same property
// starts its answer over in its place.
TEST_F(X11ClipboardTest, StalledLargeAnswersShareOneCopyAndAreBounded)
{
    uint32_t format = YRegisterClipboardFormat("YX11ClipboardTest.Stalled");
    std::vector<uint8_t> payload = Pattern(1 << 20);
    Offer(format, payload);
    const int bound = int(YX11Clipboard::kMaxTransfers);
    const int asked = bound + 24;
    for (int i = 0; i < asked; ++i)
        peer.Ask("YX11ClipboardTest.Stalled", "PEER_STALLED_" + std::to_string(i));
    YX11ClipboardPeer::Answers answers = peer.TakeAnswers(asked, Pump());
    EXPECT_EQ(answers.accepted, bound);
    EXPECT_EQ(answers.refused, asked - bound);
    EXPECT_EQ(Transfers().count, size_t(bound));
    EXPECT_EQ(Transfers().bytes, payload.size());

    for (int i = 0; i < 3; ++i)
        peer.Ask("YX11ClipboardTest.Stalled", "PEER_STALLED_0");
    EXPECT_EQ(peer.TakeAnswers(3, Pump()).accepted, 3);
    EXPECT_EQ(Transfers().count, size_t(bound));
    std::vector<uint8_t> data;
    ASSERT_TRUE(peer.TakeFrom(0, "PEER_STALLED_0", data, Pump()));
    EXPECT_TRUE(data == payload);
    EXPECT_EQ(Transfers().count, size_t(bound - 1));
    peer.Ask("YX11ClipboardTest.Stalled", "PEER_STALLED_NEXT");
    EXPECT_EQ(peer.TakeAnswers(1, Pump()).accepted, 1);
}


// The server goes away and the clipboard is the first to use the connection again: each call
// ends with the loss, on the thread of the loop as on a worker, and none says the clipboard is
// empty.
TEST(X11ClipboardConnection, CallsAfterALostServerEndUnavailable)
{
    enum Call { Write, Read, List };
    const struct Case {
        const char* what;
        Call call;
        bool worker;
    } cases[] = {
        {"ListFormats", List, false}, {"ListFormats, worker", List, true},
        {"Read", Read, false},        {"Read, worker", Read, true},
        {"Write", Write, false},      {"Write, worker", Write, true},
    };
    auto server = std::make_unique<YXvfbServer>();
    // One connection per case, all lost at once.
    std::vector<std::shared_ptr<YX11WindowBackend>> backends;
    for (size_t i = 0; i < std::size(cases); ++i)
        backends.push_back(std::make_shared<YX11WindowBackend>(
            server->Display().c_str(),
            [](const std::string& text) { throw std::runtime_error(text); }));
    server.reset();
    YHangWatch watch("a clipboard call after the X server went away");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        std::shared_ptr<YClipboardProvider> provider = backends[i]->GetClipboardProvider();
        YClipboardStatus status = YClipboardStatus::Ok;
        std::string error;
        auto call = [&] {
            std::vector<uint8_t> bytes{'a', 0, 0, 0};
            std::vector<uint32_t> formats;
            if (c.call == Write)
                status = provider->Write({{Y_CLIPBOARD_UNICODE_TEXT, bytes}}, true, error);
            else if (c.call == Read)
                status = provider->Read(Y_CLIPBOARD_UNICODE_TEXT, bytes, error);
            else
                status = provider->ListFormats(formats, error);
        };
        if (c.worker)
            std::thread(call).join();
        else
            call();
        EXPECT_EQ(status, YClipboardStatus::Unavailable);
        EXPECT_EQ(error, "The connection to the X server was lost.");
    }
    // And the backends end, under the same watch.
    backends.clear();
}

} // namespace x11_clipboard_test
