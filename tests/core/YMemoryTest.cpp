/*
 * Exercises the memory functions by address and through a function table: blocks are allocated,
 * grown, released and asked for in impossible sizes. A failed request shows up as an exception,
 * not as a null result, and its text may pass through the installed translation table.
 */
#include "core/YMemory.h"
#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

// Under AddressSanitizer an allocation that cannot be had returns null, as the C runtime's does,
// instead of ending the test program.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// Half the range of size_t is more than an allocator can serve, yet adding a small header to it
// cannot wrap round to a small size that would succeed.
constexpr size_t kTooLarge = std::numeric_limits<size_t>::max() / 2;

} // namespace

TEST(YMemory, AllocateResizeAndRelease)
{
    void* block = YAllocateMemory(16);
    ASSERT_NE(block, nullptr);
    // The 16 bytes are 15 characters and their terminator, so the block can be compared as a
    // string after it has grown.
    std::memcpy(block, "0123456789abcde", 16);
    block = YReallocateMemory(block, 4096);
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(static_cast<char*>(block), "0123456789abcde") << "contents kept";
    EXPECT_EQ(YReallocateMemory(block, 0), nullptr) << "size 0 releases";

    block = YReallocateMemory(nullptr, 8);
    ASSERT_NE(block, nullptr) << "a null block is allocated";
    YReleaseMemory(block);
    EXPECT_EQ(YReallocateMemory(nullptr, 0), nullptr);
}

TEST(YMemory, FailuresThrowAndOnlyOutOfMemoryIsTranslated)
{
    // Both messages get an entry, so the English text expected for the null release proves that
    // this message is not looked up.
    auto table = std::make_unique<YTranslationTable>();
    table->Add("Out of memory.", "", "Kein Speicher.");
    table->Add("NULL cannot be released.", "", "NULL kann nicht freigegeben werden.");
    YInstallTranslationTable(std::move(table));

    EXPECT_YEXCEPTION(YReleaseMemory(nullptr), u"NULL cannot be released.", 0);
    EXPECT_YEXCEPTION(YAllocateMemory(kTooLarge), u"Kein Speicher.", 0);
    void* block = YAllocateMemory(32);
    EXPECT_YEXCEPTION(YReallocateMemory(block, kTooLarge), u"Kein Speicher.", 0);
    YReleaseMemory(block);  // a failed resize leaves the block as it was

    // The table stays installed until it is removed; the same failure then gives the untranslated
    // text.
    YRemoveTranslationTable();
    EXPECT_YEXCEPTION(YAllocateMemory(kTooLarge), u"Out of memory.", 0);
}

TEST(YMemory, TheTableHandsOutTheFunctionsInOrder)
{
    EXPECT_EQ(YMemoryFunctions.allocate, &YAllocateMemory);
    EXPECT_EQ(YMemoryFunctions.release, &YReleaseMemory);
    EXPECT_EQ(YMemoryFunctions.reallocate, &YReallocateMemory);
    YMemoryFunctions.hook1();
    YMemoryFunctions.hook2();
}
