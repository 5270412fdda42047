// Generated and mutated STML texts: each is parsed, given images, measured and drawn into a small
// bitmap, and either completes or throws a YException; nothing else, and never endlessly.
#include "controls/stml/YSTML.h"
#include "core/YException.h"
#include "tests/controls/YSTMLTestDrawer.h"

#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace {

// TagSet also gives its sets the names t, u and b, so a generated tag can call up a set, and a set
// can contain a tag of its own name.
const char* const kTags[] = {"b", "i", "s", "l1", "l4", "normal", "cd", "cred", "cblue", "ci",
                             "left", "center", "right", "justify", "p", "tr", "td", "li",
                             "img", "hline", "rectangle", "indicator", "t", "u", "B", "TD"};
const char* const kAttributes[] = {"width", "height", "padding", "cellspaces", "border",
                                   "borderalpha", "valign", "align", "autosize", "invert",
                                   "fillalpha", "fill", "color", "bordercolor", "size", "alpha",
                                   "hspace", "vspace", "value", "min", "max", "middle", "number",
                                   "id", "icon", "bitmap", "singleline", "name"};
// Handed out without regard to what an attribute takes: the edges of 16 and 32 bits, numbers
// beyond them or beyond a double (1e999), names, colours and quoted text.
const char* const kValues[] = {"0", "1", "2", "-1", "100%", "250%", "-7%", "2147483647",
                               "-2147483648", "99999999999", "32767", "-32768", "FF", "80",
                               "00FF0080", "#FF0000", "MaxStdIconSizeX", "windowbordersizey",
                               "center", "bottom", "ok", "bullet3", "question", "1e999", "-1e308",
                               "nan", "0.75", "\"\"", "\"a b\"", "zz"};
const char* const kWords[] = {"Hello", "world", " ", "  ", "a", "&amp;", "&lt;", "&#10;",
                              "&foo;", "x&#10;&#10;y", "\t", "Wide-word-without-blanks",
                              "<![CDATA[ c  d ]]>", "<!-- c -->", "<?x?>"};

// One random engine feeds the whole run, so a text depends on the draws before it; adding a call
// or a list entry changes the texts that follow.
class Generator {
public:
    explicit Generator(uint32_t seed) : m_random(seed) {}

    // Gives 0 to n - 1; n must be at least 1, as a remainder by zero is undefined.
    int Below(int n) { return int(m_random() % uint32_t(n)); }
    template <class T, size_t N> const char* Pick(T (&items)[N]) { return items[Below(int(N))]; }

    // One tag in four closes, whether or not such a tag is open; the others get up to three
    // attributes, which may repeat, and one in eight of those ends in "/>".
    std::string Tag()
    {
        std::string tag = "<";
        const bool closing = Below(4) == 0;
        if (closing)
            tag += "/";
        tag += Pick(kTags);
        if (!closing) {
            for (int n = Below(4); n > 0; --n)
                tag += std::string(" ") + Pick(kAttributes) + "=" + Pick(kValues);
        }
        return tag + (!closing && Below(8) == 0 ? "/>" : ">");
    }

    std::string TagSet()
    {
        static const char* const kNames[] = {"t", "u", "b", "T"};
        std::string set = std::string("<tagset name=") + Pick(kNames) + ">";
        for (int n = Below(5); n > 0; --n)
            set += Tag();
        return set + (Below(5) ? "</tagset>" : "");
    }

    std::string Text()
    {
        std::string text;
        for (int n = 1 + Below(60); n > 0; --n) {
            switch (Below(8)) {
            case 0:
                text += TagSet();
                break;
            case 1:
                // Three times in four the nest is 0 to 3 deep, otherwise 0 to 11; nothing here
                // closes it, so later pieces can land inside.
                for (int depth = Below(Below(4) ? 4 : 12); depth > 0; --depth)
                    text += Below(2) ? "<tr><td autosize=1>" : "<li size=1>";
                break;
            case 2:
                // Numbers run to 79, past the 64 images the table holds, so some find no image.
                text += "<img number=" + std::to_string(Below(80)) + ">";
                break;
            case 3:
            case 4:
                text += Pick(kWords);
                break;
            default:
                text += Tag();
                break;
            }
        }
        return text;
    }

    std::string Mutate(std::string text)
    {
        static const char kAlphabet[] = "<>/=\"!?&;# -%ab\n\x01";
        // The text can be empty, from a nest of depth 0 or after deletions, and Below(0) would
        // divide by zero.
        for (int n = 1 + Below(6); n > 0 && !text.empty(); --n) {
            const size_t at = size_t(Below(int(text.size())));
            switch (Below(3)) {
            case 0:
                text.erase(at, 1 + size_t(Below(4)));
                break;
            case 1:
                // Taking 1 off keeps out the terminating zero, which would cut the text short at
                // c_str() in Exercise.
                text.insert(at, 1, kAlphabet[Below(int(sizeof kAlphabet - 1))]);
                break;
            default:
                // substr makes its copy before the insertion, so the piece, up to 29 characters,
                // may overlap its target.
                text.insert(at, text.substr(size_t(Below(int(text.size()))), size_t(Below(30))));
                break;
            }
        }
        return text;
    }

private:
    std::mt19937 m_random;
};

// Parses, fills images and measures and draws the document every way the controls do.
void Exercise(const std::string& text, STMLTestDrawer& drawer, YBitmap& image)
{
    YSTML document;
    try {
        document.Parse(YString::FromBytes(text.c_str()));
    } catch (const YException&) {
        // A syntax error keeps what was built: that is measured and drawn all the same.
    }
    try {
        // Tags divisible by 3 get the bitmap, the others kind 1 or 2 with a small number in place
        // of an address: tag 62 gets kind 2 and number 2. The table takes 64 images, so tag 64
        // throws at the latest and ends the loop with the earlier images in place.
        for (uint32_t tag = 0; tag < 70; ++tag)
            document.InsertImage(tag, tag % 3 == 0 ? YSTMLImageSlots::kBitmap : int32_t(tag % 3),
                                 tag % 3 == 0 ? &image
                                              : reinterpret_cast<YObject*>(intptr_t(tag % 60)));
    } catch (const YException&) {
    }
    // An exception from here on is left to the caller and skips the remaining calls for this text.
    for (int32_t width : {0, 1, 37, 300, -20, std::numeric_limits<int32_t>::max()}) {
        int32_t used = 0;
        document.GetHeightForWidth(&drawer, width, &used, -1);
    }
    document.GetMinimalWidth(&drawer, 1);
    document.GetLineHeight(&drawer, -1);
    document.GetWidthForHeight(&drawer, 20, -1);
    document.Draw(&drawer, 0, 0, 63, 47, 0, -1, YColor{0, 0, 0, 0});
    // This rectangle starts left of the bitmap and has its bottom above its top.
    document.Draw(&drawer, -30, 10, 20, 5, 1, 3, YColor{9, 9, 9, 9});
    // Copied after layout and drawn without being measured first, while the original is still
    // alive.
    YSTML copy(document);
    copy.Draw(&drawer, 5, 5, 40, 40, 0, -1, YColor{0, 0, 0, 0});
    document.CanWrap();
}

TEST(YSTMLFuzz, GeneratedAndMutatedTextsCompleteOrThrow)
{
    STMLTestDrawer drawer(64, 48);
    YBitmap image;
    image.Create(YSize{5, 3}, false);
    Generator generator(20261214);
    for (int i = 0; i < 2000; ++i) {
        std::string text = generator.Text();
        if (i % 2)
            text = generator.Mutate(text);
        const auto start = std::chrono::steady_clock::now();
        // A YException is an accepted outcome; another type, such as std::bad_alloc, fails the
        // test, but the loop goes on.
        try {
            Exercise(text, drawer, image);
        } catch (const YException&) {
        } catch (...) {
            ADD_FAILURE() << "foreign exception for: " << text;
        }
        // Not a speed check: a guard against runaway expansion.
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_LT(elapsed, std::chrono::seconds(10)) << text;
    }
}

} // namespace
