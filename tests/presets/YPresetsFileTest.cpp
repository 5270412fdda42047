// The presets file: collection order, packing and unpacking (hostile packed texts included), and
// the save that never loses the previous file.
#include "core/YSystemText.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "presets/YPresetsFile.h"
#include "tests/presets/YPresetTestSupport.h"
#include "tests/support/YTestSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

// The tests build preset documents from literal XML, run them through the collector, the packer,
// the unpacker and the save, and compare the results as text. Packing rewrites a document in
// place, so a test that needs the plain form takes its text first. Tests that touch the disk work
// inside their own sandbox and check what remains there after a save that succeeds, fails or meets
// a link.
std::vector<std::string> CollectedNames(YXMLItem& document)
{
    YList<YXMLItem*> presets;
    YCollectPresets(&document, presets);
    std::vector<std::string> names;
    // A preset without the attribute contributes an empty string, so it still takes its place in
    // the compared order.
    for (YXMLItem* preset : presets)
        names.push_back(YToSystemText(preset->GetAttribute("name", "")));
    return names;
}

// Has extra attributes and a child element, so a round trip shows that both come back. The tests
// wrap it in a root element, which makes it child 0.
const char* const kNamedPreset =
    R"(<preset name="Warm" value="FF8000FF" ExchangeIndex="7"><Point x="1" y="2"/></preset>)";

} // namespace

TEST(YPresetsFile, CollectsRootPresetsThenFoldersDepthFirst)
{
    // The presets r2 and r3 follow folder A in the text but must come out before a1, because a
    // folder's own presets precede those of its subfolders. The preset inside b1 is not collected:
    // the walk goes down into folders, not into presets.
    auto document = ParseXML(R"(<presets>
        <preset name="r1"/>
        <Directory Name="A"><preset name="a1"/>
            <Directory Name="B"><preset name="b1"><preset name="inner"/></preset><preset name="b2"/></Directory>
        </Directory>
        <preset name="r2"/><preset name="r3"/></presets>)");
    EXPECT_EQ(CollectedNames(*document),
              (std::vector<std::string>{"r1", "r2", "r3", "a1", "b1", "b2"}));
}

TEST(YPresetsFile, PacksANamedPresetAndUnpacksItAsItWas)
{
    auto document = ParseXML(std::string("<p>") + kNamedPreset + "</p>");
    // Taken before packing, which replaces the attributes and children of this very node.
    const std::string plain = ToText(*document->GetChild(0));
    ASSERT_EQ(YCompressPresets(document.get()), 1);

    YXMLItem* packed = document->GetChild(0);
    // Only the name and the marker stay outside. The value, the ExchangeIndex and the Point child
    // now exist only in the packed text.
    ASSERT_EQ(packed->GetAttributes().GetCount(), 2);
    EXPECT_EQ(packed->GetAttribute("name", ""), YString("Warm"));
    EXPECT_EQ(packed->GetAttribute("compressed", ""), YString("1"));
    EXPECT_EQ(packed->GetChildCount(), 0);
    // The text is hexadecimal, two digits a byte, and these digits are the usual first two bytes
    // of a zlib stream at the highest compression level.
    EXPECT_EQ(packed->GetText().Substring(0, 4), YString("78DA"));

    YXMLItem unpacked;
    YDecompressPreset(*packed, unpacked);
    EXPECT_EQ(ToText(unpacked), plain);
    EXPECT_TRUE(unpacked.HasAttribute("ExchangeIndex"));

    // Only what was added after packing stands beside the packed text; packing again does nothing.
    EXPECT_EQ(YCompressPresets(document.get()), 0);
    // A second packing that wrapped the packed text again would lose the plain preset one level
    // deeper; the marker keeps a packed preset as it is.
    EXPECT_EQ(packed->GetAttributes().GetCount(), 2);
}

TEST(YPresetsFile, PackingStopsAtTheFirstPresetWithoutName)
{
    // Collected in the order "one", the nameless preset, "three", so the stop falls in the middle
    // and leaves one preset on each side of it.
    auto document = ParseXML(
        R"(<p><preset name="one" v="1"/><Directory Name="D"><preset v="2"/><preset name="three" v="3"/></Directory></p>)");
    // The result is 0 although "one" has been packed by then, so a caller cannot read 0 as an
    // unchanged document.
    EXPECT_EQ(YCompressPresets(document.get()), 0);
    YList<YXMLItem*> presets;
    YCollectPresets(document.get(), presets);
    EXPECT_TRUE(presets[0]->HasAttribute("compressed"));
    EXPECT_FALSE(presets[1]->HasAttribute("compressed"));
    // This one has a name and could be packed, but it comes after the stop.
    EXPECT_FALSE(presets[2]->HasAttribute("compressed"));
    EXPECT_EQ(presets[2]->GetAttribute("v", ""), YString("3"));
}

TEST(YPresetsFile, UnpacksWhateverTheCompressedValueAndPlainCopies)
{
    auto document = ParseXML(std::string("<p>") + kNamedPreset + "</p>");
    const std::string plain = ToText(*document->GetChild(0));
    YXMLItem copy;
    // Without the "compressed" attribute the unpacker hands over a plain copy, so callers need not
    // ask first which form a preset has.
    YDecompressPreset(*document->GetChild(0), copy);
    EXPECT_EQ(ToText(copy), plain);

    YCompressPresets(document.get());
    // The presence of the attribute marks a packed preset, not its value: "0" unpacks just as "1"
    // does.
    document->GetChild(0)->SetAttribute("compressed", "0");
    // The reader trims the white space the indented writer puts around the text.
    document->GetChild(0)->text = YString("\n\t\t") + document->GetChild(0)->text + "\n\t";
    YXMLItem unpacked;
    YDecompressPreset(*document->GetChild(0), unpacked);
    EXPECT_EQ(ToText(unpacked), plain);
}

TEST(YPresetsFile, HostilePackedTextsThrowInsteadOfCrashing)
{
    auto document = ParseXML(std::string("<p>") + kNamedPreset + "</p>");
    YCompressPresets(document.get());
    // Kept apart because the node's text is overwritten below, while the cases still cut their
    // inputs from the valid one.
    const YString good = document->GetChild(0)->GetText();

    // A zlib stream of 17 MiB of blanks: small when packed, too large once inflated.
    {
        YXMLItem carrier;
        // The count is 17 * 1048576 = 17825792 bytes. The inner block releases them once the
        // packed text has been taken.
        std::string blanks(17 << 20, ' ');
        carrier.SetBinaryData(blanks.data(), int(blanks.size()), true);
        document->GetChild(0)->text = carrier.text;
    }
    const YString bombText = document->GetChild(0)->GetText();

    struct Case {
        const char* what;
        YString text;
    };
    // The odd case cuts one digit from a text of 2n digits. The unpaired digit left over is
    // dropped, leaving n - 1 bytes, and the stream then lacks the last byte of its closing
    // checksum. The non-hex case keeps a valid zlib start, so the bad digits and not the header
    // are what must be noticed.
    const Case cases[] = {
        {"odd digit count", good.Substring(0, good.GetLength() - 1)},
        {"non-hex characters", YString("78DAZZ") + good.Substring(6, 40)},
        {"truncated zlib", good.Substring(0, good.GetLength() / 2)},
        {"neither zlib nor XML", "0102030405"},
        {"empty", ""},
        {"inflates beyond the bound", bombText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YXMLItem preset;
        preset.name = "preset";
        // Without the marker the preset would be copied as plain and nothing would be thrown.
        preset.SetAttribute("compressed", "1");
        preset.text = c.text;
        YXMLItem unpacked;
        EXPECT_THROW(YDecompressPreset(preset, unpacked), YException);
    }

    // A stray last digit is dropped: the rest still unpacks.
    {
        YXMLItem preset;
        preset.SetAttribute("compressed", "1");
        // The opposite of the odd case above: 2n + 1 digits lose the stray one and all n bytes
        // remain.
        preset.text = good + "A";
        YXMLItem unpacked;
        YDecompressPreset(preset, unpacked);
        EXPECT_EQ(unpacked.GetAttribute("name", ""), YString("Warm"));
    }

    // The loop checks only the exception's type. This pass also pins the message and the code that
    // a caller sees when the size bound is hit.
    YXMLItem preset;
    preset.SetAttribute("compressed", "1");
    preset.text = bombText;
    YXMLItem unpacked;
    try {
        YDecompressPreset(preset, unpacked);
        FAIL() << "an oversized document was unpacked";
    } catch (const YException& error) {
        EXPECT_EQ(error.message, YString("Invalid file contents."));
        EXPECT_EQ(error.code, Y_ERROR_STREAM);
    }
}

TEST(YPresetsFile, OversizedHexadecimalTextIsRefusedBeforeDecoding)
{
    YXMLItem preset;
    preset.SetAttribute("compressed", "1");
    // One hexadecimal pair more than the limit, so the digit count keeps the limit's parity and
    // length is what sets this text apart.
    preset.text = Y(std::string(size_t(kYPresetPackedLimit) + 2, '0'));
    YXMLItem unpacked;
    try {
        YDecompressPreset(preset, unpacked);
        FAIL() << "an oversized text was decoded";
    } catch (const YException& error) {
        EXPECT_EQ(error.message, YString("Invalid file contents."));
        EXPECT_EQ(error.code, Y_ERROR_STREAM);
    }
}

TEST(YPresetsFile, SaveCreatesTheFolderPacksAndReadsBackEqual)
{
    // Must exist before the path is asked for, since the user data folder has to resolve to the
    // sandbox's home.
    YTestSandbox box;
    const YString path = YPathJoin(YGetSystemPath(Y_PATH_USERDATA), "YSignalGeneratorpresets.xml");
    // If the folder were already there, the save could pass without creating it.
    ASSERT_FALSE(YDirectoryExists(YGetDirectoryPart(path)));

    // The escaped ampersand and angle brackets must survive writing and reading, both in a folder
    // name left plain and in an attribute that gets packed.
    auto document = ParseXML(std::string("<YSignalGeneratorpresetspresets>") + kNamedPreset +
                             R"(<Directory Name="Mine &amp; yours"><preset name="x" a="&lt;1&gt;"/></Directory>)"
                             "</YSignalGeneratorpresetspresets>");
    YSavePresetsFile(*document, path);
    // The save packs the caller's own document, not a copy, so the comparison below sets packed
    // against packed.
    EXPECT_TRUE(document->GetChild(0)->HasAttribute("compressed"));

    const std::string native = YToSystemText(path);
    // An outside parser confirms the file is well-formed, which reading it back with the same
    // library could not show. The xmllint tool has to be installed for this to give 0.
    EXPECT_EQ(std::system(("xmllint --noout '" + native + "'").c_str()), 0);
    YXMLItem reread;
    reread.LoadFromFile(path);
    EXPECT_EQ(ToText(reread), ToText(*document));
    EXPECT_EQ(reread.name, YString("YSignalGeneratorpresetspresets"));

    // A second save packs nothing and writes the same document.
    const std::string first = box.ReadFile("home/.local/share/YSignalGeneratorpresets.xml");
    YSavePresetsFile(*document, path);
    EXPECT_EQ(box.ReadFile("home/.local/share/YSignalGeneratorpresets.xml"), first);
}

TEST(YPresetsFile, AFailedSaveLeavesThePreviousFileAndNoTemporary)
{
    YTestSandbox box;
    box.MakeDirectory("home/.local");
    box.MakeDirectory("home/.local/share");
    const std::string folder = "home/.local/share";
    const YString path = Y(box.Path(folder + "/ycolorpresets.xml"));
    const std::string previous = "<ycolorpresetspresets><preset value=\"FF0000FF\"/></ycolorpresetspresets>\n";
    box.WriteFile(folder + "/ycolorpresets.xml", previous);

    // The write fails half-way: a document nested deeper than the writer allows.
    auto deep = ParseXML("<ycolorpresetspresets><preset value=\"00FF00FF\"/></ycolorpresetspresets>");
    YXMLItem* level = deep.get();
    // Each new item becomes the parent of the next, giving one chain. The 8 extra levels pass the
    // limit whether or not the root counts as a level.
    for (int i = 0; i < kYXMLMaxDepth + 8; ++i)
        level = level->AddSubItem("d");
    EXPECT_THROW(YSavePresetsFile(*deep, path), YException);
    EXPECT_EQ(box.ReadFile(folder + "/ycolorpresets.xml"), previous);

    // The rename fails: the file's place is taken by a folder.
    const YString blocked = Y(box.Path(folder + "/blocked.xml"));
    // A file cannot be renamed over a folder, and the file kept inside shows whether the folder
    // was emptied or replaced on the way.
    box.MakeDirectory(folder + "/blocked.xml");
    box.WriteFile(folder + "/blocked.xml/keep", "kept");
    auto small = ParseXML("<p><preset value=\"1\"/></p>");
    EXPECT_THROW(YSavePresetsFile(*small, blocked), YException);
    EXPECT_EQ(box.ReadFile(folder + "/blocked.xml/keep"), "kept");

    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(box.Path(folder)))
        left.push_back(entry.path().filename().string());
    // Directory iteration has no defined order. Comparing the whole sorted list exposes a
    // temporary left by either failure, whatever its name.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"blocked.xml", "ycolorpresets.xml"}));
}

// A presets file is read only as a regular file of its folder (through the reader the saved
// window states use, whose tests cover pipes and devices): a link leading out of the folder or a
// folder in its place reads as no file.
TEST(YPresetsFile, OnlyRegularFilesOfTheFolderAreRead)
{
    YTestSandbox box;
    const std::string folder = "home/.local/share";
    const std::string presets = "<ycolorpresetspresets><preset value=\"FF0000FF\"/></ycolorpresetspresets>";
    box.WriteFile(folder + "/kept.xml", presets);
    box.WriteFile("elsewhere/ycolorpresets.xml", presets);
    const YString path = Y(box.Path(folder + "/ycolorpresets.xml"));
    // The lambdas hold references to the sandbox and the folder, which are declared earlier and so
    // outlive them.
    struct Case {
        const char* what;
        std::function<void()> make;
        bool loads;
    } cases[] = {
        {"a link to a file of the folder", [&] { box.MakeLink("kept.xml", folder + "/ycolorpresets.xml"); }, true},
        {"a link leading out of the folder",
         [&] { box.MakeLink(box.Path("elsewhere/ycolorpresets.xml"), folder + "/ycolorpresets.xml"); },
         false},
        {"a folder", [&] { box.MakeDirectory(folder + "/ycolorpresets.xml"); }, false},
    };
    for (const Case& c : cases) {
        // Removes a link itself and not what it leads to, so both target files last through the
        // cases. On the first round nothing is there, which is no error.
        std::filesystem::remove_all(box.Path(folder + "/ycolorpresets.xml"));
        c.make();
        YXMLItem document;
        EXPECT_EQ(YLoadPresetsDocument(document, path), c.loads) << c.what;
        // A refused file must also leave the document empty, not half filled.
        EXPECT_EQ(document.GetChildCount(), c.loads ? 1 : 0) << c.what;
    }
}

// The save writes a fresh temporary of its own and renames it: a link planted at the file's name
// or at the name the temporary once had is replaced or left alone, and a folder on the way below
// the user's folder that was swapped for a link is refused. What the links lead to never changes.
TEST(YPresetsFile, PlantedLinksAreNeverWrittenThrough)
{
    YTestSandbox box;
    const std::string folder = "home/.local/share";
    const YString path = Y(box.Path(folder + "/ycolorpresets.xml"));
    const std::string outside = box.Path("outside");
    // A false result from plant means the link could not be set up, and the case is skipped.
    struct Case {
        const char* what;
        std::function<bool()> plant;
        bool saves;
    } cases[] = {
        {"a link at the old temporary's name",
         [&] {
             box.MakeLink(outside + "/victim", folder + "/ycolorpresets.xml.partial");
             return true;
         },
         true},
        {"a link at the file's name",
         [&] {
             box.MakeLink(outside + "/victim", folder + "/ycolorpresets.xml");
             return true;
         },
         true},
        // Folders swapped for someone else's links (the user's own links are theirs to follow).
        {"the folder swapped for a link",
         [&] {
             std::filesystem::remove_all(box.Path(folder));
             return box.MakeForeignLink(outside, folder);
         },
         false},
        {"a folder above it swapped for a link",
         [&] {
             // With this folder the path still resolves through the link, to outside/share, so a
             // save that followed it would have a place to write.
             box.MakeDirectory("outside/share");
             std::filesystem::remove_all(box.Path("home/.local"));
             return box.MakeForeignLink(outside, "home/.local");
         },
         false},
    };
    for (const Case& c : cases) {
        // Starts each case afresh. If the previous case left a link here, only the link goes; the
        // folder it led to is removed by the next line.
        std::filesystem::remove_all(box.Path("home/.local"));
        std::filesystem::remove_all(outside);
        box.MakeDirectory(folder);
        box.WriteFile("outside/victim", "the user's");
        if (!c.plant())
            continue;  // links cannot be given away here (not root)
        // Listed after planting, because a case may itself add to the outside folder.
        std::vector<std::string> before;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(outside))
            before.push_back(entry.path().string());

        auto document = ParseXML("<ycolorpresetspresets><preset value=\"FF0000FF\"/></ycolorpresetspresets>");
        bool saved = true;
        try {
            YSavePresetsFile(*document, path);
        } catch (const YException&) {
            saved = false;
        }
        EXPECT_EQ(saved, c.saves) << c.what;
        // The contents catch a write through a link, and the comparison of names below catches a
        // file created or removed beside it.
        EXPECT_EQ(box.ReadFile("outside/victim"), "the user's") << c.what;
        std::vector<std::string> after;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(outside))
            after.push_back(entry.path().string());
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before) << c.what;
        if (c.saves) {
            // The link itself is examined, not its target: a planted link still in place would
            // otherwise count as the regular file it leads to.
            EXPECT_TRUE(std::filesystem::is_regular_file(
                std::filesystem::symlink_status(box.Path(folder + "/ycolorpresets.xml"))))
                << c.what;
            YXMLItem reread;
            EXPECT_TRUE(YLoadPresetsDocument(reread, path)) << c.what;
            EXPECT_EQ(reread.GetChildCount(), 1) << c.what;
        }
    }
}
