// How a message box lays out its message, read back from the presented frame: lines break at
// blanks, a word is cut only when it alone is wider than the widest box, the box is centred on
// the work area at the size it ends with, and a window manager that holds the box to the size
// limits it is given keeps that size.
#include "tests/lists/YMessageBoxTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void ExpectCentredAndKept(const YShownBox& seen)
{
    // As much of the work area on either side, but for the odd pixel.
    const YRect area = YGetWorkArea(nullptr);
    const int width = seen.rect.right - seen.rect.left + 1;
    const int height = seen.rect.bottom - seen.rect.top + 1;
    EXPECT_LE(std::abs((seen.rect.left + seen.rect.right) - (area.left + area.right)), 1)
        << "box from " << seen.rect.left << " to " << seen.rect.right;
    EXPECT_LE(std::abs((seen.rect.top + seen.rect.bottom) - (area.top + area.bottom)), 1)
        << "box from " << seen.rect.top << " to " << seen.rect.bottom;
    EXPECT_GE(seen.rect.left, area.left);
    EXPECT_LE(seen.rect.right, area.right);
    // The box cannot be resized: a window manager holds it to these, and must leave it as it is.
    EXPECT_LE(seen.limits.x, width);
    EXPECT_LE(seen.limits.y, height);
    EXPECT_GE(seen.limits.width, width);
    EXPECT_GE(seen.limits.height, height);
}

} // namespace

TEST(YMessageBoxLayout, MessagesOfWordsBreakAtBlanksInACentredBox)
{
    struct Case {
        const char* what;
        std::string text;
        size_t lines;  // 0: more than one
    };
    std::string sentence;
    for (int i = 0; i < 24; ++i)
        sentence += "A few short words go by. ";
    sentence += "The end.";
    const Case cases[] = {
        {"the uninstaller's message", "Uninstallation has been completed.", 1},
        {"a sentence of short words", sentence, 0},
    };
    YDialogsGui g;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const YShownBox seen = YShowBoxAndRead(g, c.text);
        ASSERT_EQ(seen.read.firstUnmatched, -1)
            << "line " << seen.read.firstUnmatched << " is no run of the text; read so far " << YJoinedLines(seen.read.lines);
        EXPECT_TRUE(seen.read.allRead) << YJoinedLines(seen.read.lines);
        if (c.lines > 0)
            EXPECT_EQ(seen.read.lines.size(), c.lines) << YJoinedLines(seen.read.lines);
        else
            EXPECT_GT(seen.read.lines.size(), 1u) << YJoinedLines(seen.read.lines);
        EXPECT_TRUE(YLinesEndWithWords(seen.read, YString::FromBytes(c.text.c_str())))
            << "a line ends inside a word: " << YJoinedLines(seen.read.lines);
        ExpectCentredAndKept(seen);
    }
}

TEST(YMessageBoxLayout, APathWiderThanTheScreenIsCutAtItsSlashesInACentredBox)
{
    std::string path;
    while (path.size() < 4000)
        path += "/quillmere-notes-" + std::to_string(path.size());
    const std::string text = "Could not create path \"" + path + "\". File name too long";
    YDialogsGui g;
    const YShownBox seen = YShowBoxAndRead(g, text);
    ASSERT_EQ(seen.read.firstUnmatched, -1)
        << "line " << seen.read.firstUnmatched << " is no run of the text; read so far " << YJoinedLines(seen.read.lines);
    EXPECT_TRUE(seen.read.allRead);
    ASSERT_GT(seen.read.lines.size(), 5u);
    // The words before the path have a line of their own; the path's lines end at a slash.
    EXPECT_EQ(seen.read.lines.front(), "Could not create path");
    for (size_t i = 1; i + 1 < seen.read.lines.size(); ++i)
        EXPECT_EQ(seen.read.lines[i].back(), '/') << "line " << i << ": " << seen.read.lines[i];
    ExpectCentredAndKept(seen);
}
