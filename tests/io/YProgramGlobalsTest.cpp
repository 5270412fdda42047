/*
 * Checks the object that sets up the library's process-wide state: the order of its steps, what
 * each step leaves usable, and whether the embedded resource block can be read as a library. Each
 * test builds YProgramGlobals from the embedded block and then looks at that state through free
 * accessor functions. The first two put the object in an inner scope, so that the checks after the
 * closing brace see the state its destructor leaves behind. Counters, logs and references used
 * after that point are therefore declared outside the scope.
 */
#include "core/YEventHandler.h"
#include "core/YGlobalThreadSlots.h"
#include "core/YRandom.h"
#include "io/text/YCodePages.h"
#include "io/text/YEncoding.h"
#include "io/streams/YMemoryStream.h"
#include "io/YProgramGlobals.h"
#include "io/resources/YResourceLibrary.h"
#include "platform/YPlatformClock.h"
#include "tests/support/YPayloadTest.h"
#include "tests/support/YTestText.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Counts its destructions, standing in for a font descriptor or the loader's registry.
struct Counted : YObject {
    explicit Counted(int& destroyed) : destroyed(destroyed) {}
    ~Counted() override { ++destroyed; }
    // Refers to the test's own counter, which must outlive the object because the destructor still
    // writes to it.
    int& destroyed;
};

// The cast and the dereference are unconditional, so the name must belong to a registered codec
// that is driven by a table. Returning a reference lets a test compare page addresses.
const YCodePage& CodePageNamed(const char* name)
{
    return *static_cast<YEncoding::TableCodec*>(YEncoding::FindCodec(name))->GetCodePage();
}

} // namespace

TEST(YProgramGlobals, BuildsInTheFixedOrderAndTearsDownInReverse)
{
    // Declared outside the scope because the callback also runs from the destructor, after the
    // last statement of the block.
    Log log;
    {
        YProgramGlobals globals(YGetEmbeddedResources(), [&](const char* step, bool built) {
            log.push_back(std::string(built ? "+ " : "- ") + step);
        });
        EXPECT_EQ(log, (Log{"+ built-in resources", "+ thread slots", "+ event lock", "+ codec registry",
                            "+ code pages", "+ random generator", "+ system font list",
                            "+ interface loader registry"}));
        // Drops the build entries, so the comparison after the scope sees the teardown alone.
        log.clear();
    }
    EXPECT_EQ(log, (Log{"- interface loader registry", "- system font list", "- random generator",
                        "- code pages", "- codec registry", "- event lock", "- thread slots",
                        "- built-in resources"}));
}

TEST(YProgramGlobals, EachStepDoesItsPart)
{
    int fontsDestroyed = 0, registryDestroyed = 0, slotsOwnedDestroyed = 0;
    // Taken before the globals are built and used after they are gone: the page object itself
    // stays, and only its reverse table is emptied.
    const YCodePage& page = CodePageNamed("windows-1252");
    // The value is 2^32, whose low 32 bits are all zero. It has to be in place before the
    // constructor runs, since the seed is taken there.
    YPlatformSetClock([]() -> int64_t { return 0x100000000LL; });  // seeds the generator with 0
    {
        YProgramGlobals globals(YGetEmbeddedResources());
        YPlatformSetClock(nullptr);
        YResourceBlock registered = YGetBuiltInResources();
        EXPECT_EQ(registered.data, YGetEmbeddedResources().data);
        EXPECT_EQ(registered.size, YGetEmbeddedResources().size);
        // These two values follow from seed 0, so they also fail if a number is drawn before this
        // point.
        EXPECT_EQ(YRandomNext(), 38);
        EXPECT_EQ(YRandomNext(), 7719);
        YAcquireEventLock();
        YReleaseEventLock();

        YGetSystemFontList().Add(new Counted(fontsDestroyed));
        YGetSystemFontList().Add(new Counted(fontsDestroyed));
        // Setting the slot as owned makes it delete the object at teardown, which the counter
        // shows further down.
        YGetInterfaceLoaderRegistry().Set(YObjectSlot::kOwned, new Counted(registryDestroyed));
        // The thread slots exist, start empty and delete what they own at the end.
        YGlobalThreadSlots* slots = YGetGlobalThreadSlots();
        ASSERT_NE(slots, nullptr);
        EXPECT_EQ(slots->owned, nullptr);
        EXPECT_EQ(slots->count1 + slots->count2 + slots->count3, 0u);
        EXPECT_EQ(slots->slot1.GetValue(), 0u);
        slots->slot1.SetValue(7);
        EXPECT_EQ(slots->slot2.GetValue(), 0u) << "two slots of their own";
        EXPECT_EQ(slots->mutex.Acquire(-1), 0);
        slots->mutex.Release();
        slots->owned = std::make_unique<Counted>(slotsOwnedDestroyed);
        // The reverse table is filled by the first encoding, so its count is checked only after
        // this call.
        page.Encode(0x20AC);
        EXPECT_EQ(page.reverse.GetCount(), 128);
    }
    EXPECT_EQ(fontsDestroyed, 2);
    EXPECT_TRUE(YGetSystemFontList().IsEmpty());
    EXPECT_EQ(registryDestroyed, 1);
    EXPECT_EQ(slotsOwnedDestroyed, 1);
    // The accessor returns null once the globals are gone, so a caller outside their lifetime has
    // no slots to use.
    EXPECT_EQ(YGetGlobalThreadSlots(), nullptr);
    EXPECT_EQ(YGetInterfaceLoaderRegistry().GetKind(), YObjectSlot::kEmpty);
    EXPECT_EQ(page.reverse.GetCount(), 0);
    // Both fill again on their next use.
    EXPECT_EQ(&CodePageNamed("cp1252"), &page);
    // U+20AC is the euro sign, which windows-1252 stores as byte 0x80.
    EXPECT_EQ(page.Encode(0x20AC), 0x80);
}

TEST(YProgramGlobals, TheBuiltInLibraryOpens)
{
    YProgramGlobals globals(YGetEmbeddedResources());
    YResourceBlock block = YGetBuiltInResources();
    ASSERT_NE(block.data, nullptr);
    // The header is three 32-bit words, 12 bytes, and must be there before it is copied out.
    ASSERT_GE(block.size, 12);
    // The header's lengths account for every byte of the block.
    uint32_t words[3];
    std::memcpy(words, block.data, sizeof words);
    EXPECT_EQ(words[0], 0u);
    // After the header come the index, words[1] bytes long, and the data, words[2] bytes long.
    EXPECT_EQ(12u + words[1] + words[2], uint32_t(block.size));

    YMemoryStream memory;
    memory.AttachBuffer(const_cast<void*>(block.data), block.size);
    YResourceLibrary library;
    library.LoadFromMemory(memory);
    EXPECT_EQ(U16(library.name), u"solution");
    ASSERT_EQ(library.GetResources().GetCount(), 1);
    // The default style, stored compressed; its own contents are the style tests' business.
    ASSERT_TRUE(library.HasEntry("YStyle"));
    // The lower-case spelling finds "YStyle", as ids are matched without regard to case.
    YResourceLibrary::Resource* style = library.FindResource("ystyle");
    EXPECT_EQ(style->compressed, 1);
    // The resource brings its own unpacking stream, which is opened over its memory stream, so the
    // inner library loads without an intermediate buffer in the test.
    style->zlibStream.Open(&style->memoryStream, 0, 100);
    YResourceLibrary inner;
    inner.LoadFromStream(style->zlibStream);
    style->zlibStream.Close();
    EXPECT_TRUE(inner.HasEntry("iconleft"));
}
