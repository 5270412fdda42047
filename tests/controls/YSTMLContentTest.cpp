#include "controls/stml/YSTMLContent.h"
#include "tests/controls/YSTMLTestDrawer.h"
#include "tests/support/YTestException.h"

#include <gtest/gtest.h>

namespace {

// Records read "stml" text into STML documents once the library is registered.
TEST(YSTMLContent, RecordsParseMeasureAndCopyRichText)
{
    YRegisterSTMLContent();
    STMLTestDrawer drawer(200, 100);
    YContentDataRef holder("", 0x18);
    holder.Edit().SetSTML("one two");
    holder.Edit().SetBorders(1, 2);  // SetSTML starts from a cleared record
    auto* document = dynamic_cast<YSTMLContentDocument*>(holder->GetDocument());
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->GetDocument().IsSingleLine());

    int32_t w = 0, h = 0;
    holder->GetSize(holder, drawer, w, h);
    EXPECT_EQ(h, 10 + 4);
    EXPECT_EQ(w, 70 + 2);
    EXPECT_EQ(holder->GetMinimalHeight(holder, drawer), 14);

    // A copy owns a document of its own with the same content.
    YContentDataRef copy = holder;
    copy.Edit().textAlpha = 10;
    ASSERT_NE(copy->GetDocument(), holder->GetDocument());
    int32_t cw = 0, ch = 0;
    copy->GetSize(copy, drawer, cw, ch);
    EXPECT_EQ(cw, w);
    EXPECT_EQ(ch, h);

    // A syntax error passes out of the record.
    YContentDataRef broken;
    EXPECT_THROW(broken.Edit().SetSTML("<b"), YException);
}

} // namespace
