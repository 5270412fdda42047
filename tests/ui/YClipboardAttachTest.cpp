// The window system installs its backend's clipboard while it is attached, and takes it away
// with it.
#include "io/streams/YClipboard.h"
#include "tests/support/YHeadlessFixture.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>

namespace {

TEST(ClipboardAttach, TheHeadlessBackendsStoreServesWhileTheWindowSystemLives)
{
    {
        // The inner scope ends the fixture, so the two calls after it run when its clipboard is
        // gone.
        YHeadlessFixture fixture;
        YSetClipboardText("abc");
        auto bytes = fixture.backend->GetClipboard().Get(13);
        ASSERT_TRUE(bytes);
        // Three characters and the terminator at two bytes each make 8.
        EXPECT_EQ(bytes->size(), 8u);
        fixture.backend->GetClipboard().Put(1, {'h', 'i', 0});
        // Only the next open fails, and the read below still returns the text, so it has to try
        // again.
        fixture.backend->GetClipboard().FailNextOpen("Another program holds it.");
        EXPECT_EQ(U16(YGetClipboardText()), u"hi");
    }
    EXPECT_YEXCEPTION(YSetClipboardText("x"),
                      "Error opening system clipboard. No clipboard is available.", 0);
    EXPECT_YEXCEPTION(YGetClipboardText(), "Error accessing clipboard. No clipboard is available.",
                      0);
}

} // namespace
