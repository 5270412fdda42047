// Numbers in the stored forms: values next to 0 are left out, and what a file holds reads back
// finite.
#include "editors/YStoredValues.h"
#include "io/xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

TEST(StoredDouble, StoringLeavesOutWhatIsNextToZero)
{
    const struct {
        double value;
        bool written;
    } cases[] = {
        {0.0, false}, {-0.0, false}, {1e-51, false}, {-1e-51, false},
        {1e-49, true}, {-1e-49, true}, {0.25, true}, {-3.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        YXMLItem item;
        item.SetAttribute("v", "7");  // a value stored before goes when the new one is left out
        YStoreDouble(item, "v", c.value);
        ASSERT_EQ(item.HasAttribute("v"), c.written);
        if (c.written)
            EXPECT_EQ(YReadStoredDouble(item, "v"), c.value) << "reads back exactly";
        else
            EXPECT_EQ(YReadStoredDouble(item, "v", 5.0), 5.0);
    }
}

TEST(StoredDouble, ReadingTakesWhatIsNoFiniteNumberAsZero)
{
    const struct {
        const char* text;  // null: no attribute
        double read;
    } cases[] = {
        {nullptr, 4.5}, {"2.5", 2.5}, {"-1e-3", -1e-3}, {"nan", 0.0},
        {"inf", 0.0},   {"-inf", 0.0}, {"1e999", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "missing");
        YXMLItem item;
        if (c.text)
            item.SetAttribute("v", c.text);
        const double read = YReadStoredDouble(item, "v", 4.5);
        EXPECT_TRUE(std::isfinite(read));
        EXPECT_EQ(read, c.read);
    }
    YXMLItem empty;
    EXPECT_EQ(YReadStoredDouble(empty, "v"), 0.0) << "missing reads as 0 by default";
}

} // namespace
