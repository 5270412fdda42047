/*
 * Tests the resource library format: a 12-byte header, an XML index that may be zlib-packed, and a
 * data block that the index entries point into. Helpers build such files by hand or through the
 * library's own API, feed them to the loaders, and reduce the outcome to strings that are easy to
 * compare. LoadFromMemory keeps using the bytes of the stream it is given, while LoadFromStream
 * holds its own copy, so most checks run both on the same bytes. The later tests cover lookup by
 * id, a missing resource list, malformed files and loading from disk.
 */
#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YZLibStream.h"
#include "tests/support/YPayloadTest.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Stores the lowest byte first, so Word(5) is 05 00 00 00 and Word(0x80000000) is 00 00 00 80.
std::string Word(uint32_t value)
{
    return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

std::string Zlib(const std::string& bytes)
{
    YMemoryStream out;
    YZLibStream zlib(&out, 1, 100);
    zlib.Write(bytes.data(), int(bytes.size()));
    // Finishes the compressed data, so it has to come after the last write and before the output
    // is taken.
    zlib.Terminate();
    zlib.Close();
    return ContentsOf(out);
}

// A library file put together by hand.
std::string Yrf(const std::string& index, const std::string& data)
{
    // The header is a zero word, the index length and the data length. Tests of bad lengths join
    // these parts themselves, because here the lengths always fit.
    return Word(0) + Word(uint32_t(index.size())) + Word(uint32_t(data.size())) + index + data;
}

// Fills the caller's stream, rewinds it for the loader, and returns the same pointer so that the
// call can stand inside a load expression. The caller still owns the stream, which must live as
// long as a library that borrows its bytes.
YMemoryStream* Memory(YMemoryStream& stream, const std::string& bytes)
{
    stream.Write(bytes.data(), int(bytes.size()));
    stream.Seek(0, Y_SEEK_BEGIN);
    return &stream;
}

// The bytes a resource holds, unpacked when it is compressed.
std::string Unpacked(YResourceLibrary::Resource& resource)
{
    // The branch is needed because GetMemoryStream throws for a compressed resource; that case
    // reads through the resource's own zlib stream instead.
    if (!resource.compressed)
        return ReadAll(*resource.GetMemoryStream());
    resource.zlibStream.Open(&resource.memoryStream, 0, 100);
    std::string bytes = ReadAll(resource.zlibStream);
    // Closed again so that the same resource can be unpacked a second time.
    resource.zlibStream.Close();
    return bytes;
}

// "id:compressed:bytes" of every resource, in order.
std::vector<std::string> Described(YResourceLibrary& library)
{
    std::vector<std::string> out;
    for (YResourceLibrary::Resource* resource : library.GetResources())
        out.push_back(Utf8Of(resource->id) + ":" + std::to_string(resource->compressed) + ":"
                      + Unpacked(*resource));
    return out;
}

const std::string kPicture = Generated(5000, true, 3);
const std::string kStyleText = Generated(20000, false, 4);

// A style-like library built through the API: a plain and a compressed resource, one with a
// longer element name, and an element that is not a resource.
void BuildStyle(YResourceLibrary& library)
{
    std::string packed = Zlib(kStyleText);
    // The picture comes first and the packed text directly behind it, so the second resource's
    // offset equals the picture's size.
    std::string data = kPicture + packed;
    library.name = "ystyle";
    YXMLItem* resources = library.AddSubItem("resources");
    auto add = [&](const char* element, const char* id, size_t offset, size_t size,
                   const char* compressed) {
        YXMLItem* item = resources->AddSubItem(element);
        item->SetAttribute("id", id);
        item->SetInt64Attribute("offset", int64_t(offset));
        item->SetInt64Attribute("size", int64_t(size));
        // A null argument leaves the attribute out altogether, which must load as not compressed.
        if (compressed)
            item->SetAttribute("compressed", compressed);
    };
    add("resource", "Picture", 0, kPicture.size(), nullptr);
    add("resourceText", "Definition", kPicture.size(), packed.size(), "1");
    // Its offset and size would be valid, so the element name alone keeps it out of the list.
    add("xresource", "updatetopimage", 0, 10, nullptr);
    // The offset equals the length of the data, which is allowed for a size of 0. The value 256 is
    // 0x100, whose low byte is 0, so the resource counts as plain. The tag in capitals is still
    // accepted.
    add("RESOURCE", "Empty", data.size(), 0, "256");  // only the low 8 bits count
    // The block must have its full size before the bytes are copied into it.
    library.GetData().Resize(int(data.size()));
    std::memcpy(library.GetData().GetData(), data.data(), data.size());
}

// What BuildStyle should load back as. It is built from the two strings above, and objects at this
// level are initialized in the order they appear in the file, so it must stay below them.
const std::vector<std::string> kStyleResources = {
    "Picture:0:" + kPicture, "Definition:1:" + kStyleText, "Empty:0:"};

TEST(YResourceLibrary, SavedLibraryLoadsBackFromStreamAndMemory)
{
    YResourceLibrary original;
    BuildStyle(original);
    YMemoryStream saved;
    original.Save(saved);
    const std::string bytes = ContentsOf(saved);
    EXPECT_EQ(bytes.substr(0, 4), Word(0));
    // The index starts at byte 12, directly after the header.
    EXPECT_EQ(bytes.substr(12, 2), "\x78\xDA");  // a zlib index at level 9

    YMemoryStream source;
    YResourceLibrary fromStream;
    fromStream.LoadFromStream(*Memory(source, bytes));
    EXPECT_EQ(Described(fromStream), kStyleResources);
    EXPECT_EQ(U16(fromStream.name), u"ystyle");
    // A library loaded from a plain stream owns its data block and does not depend on the stream
    // afterwards.
    EXPECT_FALSE(fromStream.GetData().IsBorrowed());

    YMemoryStream memory;
    YResourceLibrary fromMemory;
    fromMemory.LoadFromMemory(*Memory(memory, bytes));
    EXPECT_EQ(Described(fromMemory), kStyleResources);
    // The data block is the memory stream's own bytes, not a copy.
    EXPECT_TRUE(fromMemory.GetData().IsBorrowed());
    // The data block is the last part of the file, so it starts at the file's end minus the size
    // of the picture and the packed text. Packing the text again gives its size.
    EXPECT_EQ(fromMemory.GetData().GetData(), memory.GetSharedBuffer().GetData() + bytes.size()
                                                  - kPicture.size() - Zlib(kStyleText).size());

    // Loading again replaces everything.
    YMemoryStream other;
    // The new file has an index without resources and no data, so anything still listed would come
    // from the earlier load. The library's name is that of the index's root element.
    fromMemory.LoadFromMemory(*Memory(other, Yrf("<lib/>", "")));
    EXPECT_TRUE(fromMemory.GetResources().IsEmpty());
    EXPECT_EQ(U16(fromMemory.name), u"lib");
}

TEST(YResourceLibrary, PlainTextIndexLoadsLikeACompressedOne)
{
    const std::string index =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><solution><resources>"
        "<resource id=\"a\" offset=\"0\" size=\"3\"/>"
        "<resource id=\"b\" offset=\"3\" size=\"2\" compressed=\"0\"/>"
        "</resources></solution>";
    // Nothing in the header says whether the index is packed, so the loader has to tell from the
    // index bytes. Resource a takes bytes 0 to 2 of "abcde" and b takes bytes 3 and 4.
    for (const std::string& stored : {index, Zlib(index)}) {
        YMemoryStream memory, stream;
        YResourceLibrary fromMemory, fromStream;
        fromMemory.LoadFromMemory(*Memory(memory, Yrf(stored, "abcde")));
        fromStream.LoadFromStream(*Memory(stream, Yrf(stored, "abcde")));
        const std::vector<std::string> expected = {"a:0:abc", "b:0:de"};
        EXPECT_EQ(Described(fromMemory), expected);
        EXPECT_EQ(Described(fromStream), expected);
    }
}

TEST(YResourceLibrary, NestedLibraryLoadsOutOfItsResource)
{
    YResourceLibrary inner;
    BuildStyle(inner);
    YMemoryStream innerBytes;
    inner.Save(innerBytes);
    const std::string nested = ContentsOf(innerBytes);
    // The xresource element has neither offset nor size. It has to be passed over before those
    // attributes are asked for, or loading would throw for the missing one.
    const std::string index = "<solution><resources><resource id=\"ystyle\" offset=\"0\" size=\""
                              + std::to_string(nested.size())
                              + "\"/><xresource id=\"updatetopimage\" filename=\"updatetop.tga\"/>"
                                "</resources></solution>";

    YMemoryStream memory;
    YResourceLibrary outer;
    outer.LoadFromMemory(*Memory(memory, Yrf(index, nested)));
    ASSERT_EQ(outer.GetResources().GetCount(), 1);
    YResourceLibrary::Resource* style = outer.FindResource("YSTYLE");
    EXPECT_EQ(style->memoryStream.GetSize(), int64_t(nested.size()));

    YResourceLibrary loaded;
    // The bytes of this resource are a complete library file with a header of its own, so its
    // stream can go straight to a second loader.
    loaded.LoadFromMemory(*style->GetMemoryStream());
    EXPECT_EQ(Described(loaded), kStyleResources);
}

TEST(YResourceLibrary, FindingResources)
{
    // The first two ids differ only in case. The third has compressed 257, which is 0x101: its low
    // byte is 1, so it counts as compressed although its two bytes are no zlib data. It is never
    // unpacked here.
    const std::string index =
        "<lib><resources>"
        "<resource id=\"Twice\" offset=\"0\" size=\"1\"/>"
        "<resource id=\"twice\" offset=\"1\" size=\"1\"/>"
        "<resource id=\"Plain\" offset=\"0\" size=\"2\" compressed=\"257\"/>"
        "</resources></lib>";
    YMemoryStream memory;
    YResourceLibrary library;
    library.LoadFromMemory(*Memory(memory, Yrf(index, "xy")));

    YResourceLibrary::Resource* found = library.FindResource("TWICE");
    // Reading the stream directly leaves it at its end. The next line gets the byte again only
    // because GetMemoryStream goes back to the start.
    EXPECT_EQ(ReadAll(found->memoryStream), "x");  // the first in index order
    EXPECT_EQ(ReadAll(*library.FindResource("twice")->GetMemoryStream()), "x");  // rewound
    // Matching ignores the accent as well as the case, but the whole id must match: a mere
    // beginning such as "Plai" does not.
    EXPECT_TRUE(library.HasEntry(YString(u"pla\u00EDn")));
    EXPECT_FALSE(library.HasEntry("Plai"));
    // HasEntry answers false for an unknown id, whereas FindResource throws, so callers never get
    // a null resource from a failed search.
    EXPECT_EQ(Failure([&] { library.FindResource("missing"); }),
              "Cannot find requested resource (missing). / 0");
    EXPECT_EQ(Failure([&] { library.FindResource("plain")->GetMemoryStream(); }),
              "Attempt to attach compressed resource using memory-stream. / 0");
}

TEST(YResourceLibrary, IndexWithoutResourcesGetsAnEmptyList)
{
    YMemoryStream memory;
    YResourceLibrary library;
    library.LoadFromMemory(*Memory(memory, Yrf("<solution><other/></solution>", "abc")));
    EXPECT_TRUE(library.GetResources().IsEmpty());
    // The loader adds the missing element itself, so code that walks the resource list needs no
    // special case for such an index.
    YXMLItem* resources = library.FindSubItem("resources");
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(resources->GetChildCount(), 0);
}

TEST(YResourceLibrary, MalformedLengthsAndPlaces)
{
    // Failure puts the message and the error code into one string, so each expectation covers
    // both.
    const std::string kRead = "Could not read required data from stream. / 256";
    const std::string kInvalid = "Invalid file contents. / 256";
    auto indexWith = [](const std::string& attributes) {
        return "<lib><resources><resource id=\"r\" " + attributes + "/></resources></lib>";
    };
    // Offset 1 plus size 3 ends exactly at the end of the 4 data bytes, the furthest a resource
    // may reach.
    const std::string good = indexWith("offset=\"1\" size=\"3\"");
    // Holds just the first two words; the cases add the data length they want to test.
    const std::string header = Word(0) + Word(uint32_t(good.size()));
    // The two loaders differ where the file is shorter than its header claims. LoadFromMemory
    // reports invalid contents, while LoadFromStream fails in the read that comes up short. With 4
    // data bytes, offset 2 and size 3 would end at 5 and are refused. In the overflow case, offset
    // 2 plus the largest 64-bit size would wrap to a negative sum, so a plain comparison of that
    // sum with the data length would let it through.
    struct Case {
        const char* what;
        std::string bytes;
        // The expected outcome for each loader, where "none" means that nothing was thrown.
        std::string fromMemory, fromStream;
    } cases[] = {
        {"intact", Yrf(good, "abcd"), "none", "none"},
        {"no header", "", kRead, kRead},
        {"four bytes", Word(0), kRead, kRead},
        {"eleven bytes", (Word(0) + Word(5) + Word(5)).substr(0, 11), kRead, kRead},
        {"index length 2^31", Word(0) + Word(0x80000000u) + Word(4) + good + "abcd", kInvalid,
         kInvalid},
        {"data length 2^32 - 1", header + Word(0xFFFFFFFFu) + good + "abcd", kInvalid, kInvalid},
        {"index longer than the bytes", Word(0) + Word(100000) + Word(0) + good, kInvalid, kRead},
        {"data longer than the bytes", header + Word(5) + good + "abcd", kInvalid, kRead},
        {"resource past the data", Yrf(indexWith("offset=\"2\" size=\"3\""), "abcd"), kInvalid,
         kInvalid},
        {"resource after the data", Yrf(indexWith("offset=\"5\" size=\"0\""), "abcd"), kInvalid,
         kInvalid},
        {"negative offset", Yrf(indexWith("offset=\"-1\" size=\"2\""), "abcd"), kInvalid, kInvalid},
        {"negative size", Yrf(indexWith("offset=\"1\" size=\"-1\""), "abcd"), kInvalid, kInvalid},
        {"offset and size overflow together",
         Yrf(indexWith("offset=\"2\" size=\"9223372036854775807\""), "abcd"), kInvalid, kInvalid},
        {"no size", Yrf(indexWith("offset=\"0\""), "abcd"),
         "Could not find required attribute (size). / 0",
         "Could not find required attribute (size). / 0"},
        {"no id", Yrf("<lib><resources><resource offset=\"0\" size=\"1\"/></resources></lib>", "a"),
         "Could not find required attribute (id). / 0",
         "Could not find required attribute (id). / 0"},
    };
    for (const Case& c : cases) {
        // New streams and libraries for each case, so a load that failed halfway cannot affect the
        // next one.
        YMemoryStream memory, stream;
        YResourceLibrary fromMemory, fromStream;
        EXPECT_EQ(Failure([&] { fromMemory.LoadFromMemory(*Memory(memory, c.bytes)); }),
                  c.fromMemory)
            << c.what;
        EXPECT_EQ(Failure([&] { fromStream.LoadFromStream(*Memory(stream, c.bytes)); }),
                  c.fromStream)
            << c.what;
    }
}

TEST(YResourceLibrary, LoadsFromAFile)
{
    YTestSandbox dir;
    YResourceLibrary original;
    BuildStyle(original);
    YMemoryStream saved;
    original.Save(saved);
    WriteFile(dir.Path("style.yrf"), ContentsOf(saved));

    YResourceLibrary library;
    library.LoadFromFile(YString::FromBytes(dir.Path("style.yrf").c_str()));
    EXPECT_EQ(Described(library), kStyleResources);
    // The missing file is reported by its path, with an error code different from the one for bad
    // contents.
    EXPECT_EQ(Failure([&] { library.LoadFromFile("/nonexistent/style.yrf"); }),
              "File \"/nonexistent/style.yrf\" could not be open. Make sure it exists. / 257");
}

} // namespace
