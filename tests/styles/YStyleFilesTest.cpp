// Style files: reading and writing the library, damaged files, the settings written into the
// definition and read back, the style folders, the choice of a style file and the start-up
// lookup of a definition.
#include "io/files/YPath.h"
#include "io/streams/YStdFileStream.h"
#include "platform/YPlatformProcess.h"
#include "styles/YStyleFiles.h"
#include "tests/support/YHeadlessFixture.h"
#include "tests/support/YPayloadTest.h"
#include "tests/support/YStyleDefinitionFixture.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// Write leaves the position at the end of the stream, so the Seek back to 0 is what lets
// LoadLibrary see the bytes. An empty string gives it a stream of no length. Exceptions pass
// straight through, which the EXPECT_THROW checks rely on.
void LoadBytes(YBaseStyle& style, const std::string& bytes)
{
    YMemoryStream stream;
    stream.Write(bytes.data(), int(bytes.size()));
    stream.Seek(0, Y_SEEK_BEGIN);
    style.LoadLibrary(stream);
}

// Reads four bytes in the machine's own byte order. memcpy is used because the offset need not be
// aligned for a uint32_t. There is no range check, so the caller must make sure that at + 4 does
// not pass the end of the string.
uint32_t WordAt(const std::string& bytes, size_t at)
{
    uint32_t word;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

// Each test gets a new instance. Members are destroyed in reverse order, so the style goes before
// the definition it was loaded from, and the sandbox goes last.
class YStyleFilesTest : public testing::Test {
protected:
    YTestSandbox sandbox;
    YStyleDefinitionFixture definition;
    YTestBaseStyle style;
};

TEST_F(YStyleFilesTest, DamagedLibrariesFailAndKeepThePreviousOne)
{
    // The marker has to be set before LoadInto, since it is how the loop below tells that the
    // library from this load is still the one in place.
    definition.definition.SetAttribute("marker", "first");
    definition.LoadInto(style);
    std::string good = definition.Pack();
    // The word at offset 4 is the size of the index, and the index itself starts at offset 12. The
    // cuts and edits below are placed by these two numbers.
    uint32_t indexSize = WordAt(good, 4);
    std::string badZlib = good;
    // XOR with a value other than zero is certain to change the byte, whatever it was. Offsets 2
    // and 5 into the index lie past the two header bytes that open a zlib stream, so the damage is
    // in the compressed data itself.
    badZlib[12 + 2] = char(badZlib[12 + 2] ^ 0x55);
    badZlib[12 + 5] = char(badZlib[12 + 5] ^ 0x55);
    // Header and index stay whole here; what is missing is the last 100 bytes of the data they
    // describe.
    std::string shortData = good.substr(0, good.size() - 100);
    std::string hugeIndex = good;
    // 0x7FFFFFF0 is still positive as a signed 32-bit number, and so is the sum with the 12 bytes
    // ahead of the index (0x7FFFFFFC). A check for negative sizes would therefore not catch it;
    // the size has to be compared with what the stream holds.
    uint32_t huge = 0x7FFFFFF0;
    std::memcpy(hugeIndex.data() + 4, &huge, 4);

    // The cuts go from inside the first 12 bytes (7 bytes kept) to the middle of the index (12 +
    // indexSize / 2 kept), and the last case is an empty stream.
    for (const std::string& bytes :
         {good.substr(0, 7), good.substr(0, 12 + indexSize / 2), badZlib, shortData, hugeIndex,
          std::string()}) {
        EXPECT_THROW(LoadBytes(style, bytes), YException) << bytes.size();
        // The same style is used for all the cases, so this also shows that the failures before
        // this one left nothing behind.
        EXPECT_EQ(U16(style.GetResources().GetAttribute("marker", "")), u"first");
    }
}

TEST_F(YStyleFilesTest, AResourceBeyondTheDataFails)
{
    // The index places the icon beyond the end of the data block.
    std::string bytes = definition.Pack();
    // Editing a loaded library and saving it again gives a file whose index is well formed and
    // wrong in one value, which patching the packed bytes could not do easily.
    YResourceLibrary library;
    YMemoryStream stream;
    stream.Write(bytes.data(), int(bytes.size()));
    stream.Seek(0, Y_SEEK_BEGIN);
    library.LoadFromStream(stream);
    for (YXMLItem* item : library.FindSubItem("resources")->GetChildren())
        if (item->GetAttribute("id", "") == YString("iconleft"))
            item->SetInt64Attribute("offset", 1 << 30);
    YMemoryStream saved;
    library.Save(saved);
    YTestBaseStyle fresh;
    // Loading and initializing share one block because the test leaves open which of the two
    // notices the bad offset. The style is a new one, so no earlier library can hide the failure.
    EXPECT_THROW(
        {
            LoadBytes(fresh, ContentsOf(saved));
            fresh.Initialize(nullptr);
        },
        YException);
}

TEST_F(YStyleFilesTest, SavedLibraryHoldsTheDefinitionAsChangedInMemory)
{
    definition.LoadInto(style);
    // Initialize comes before SaveLibrary on purpose: it adds elements to the definition in
    // memory, and the test is about those reaching the saved bytes.
    style.Initialize(nullptr);
    YMemoryStream saved;
    style.SaveLibrary(saved);
    saved.Seek(0, Y_SEEK_BEGIN);
    YTestBaseStyle copy;
    copy.LoadLibrary(saved);
    // The elements Initialize added are written too.
    ASSERT_NE(copy.GetResources().FindSubItem("contentrendering"), nullptr);
    copy.Initialize(nullptr);
    // The copy has nothing but the saved bytes to work from, so a cursor image of the right width
    // shows that they are enough to initialize a style.
    EXPECT_EQ(copy.GetStdCursor(int(YStdCursor::Hollow), nullptr, 0)->GetImage()->GetWidth(), 4);
}

TEST_F(YStyleFilesTest, SettingsReplaceMainColoursGivenAndResetTheScale)
{
    // A scale other than 1 in the definition is needed to tell a reset from a value left alone:
    // the settings below name no scale, and both attributes must still go from 2 to 1.
    definition.definition.SetAttribute("ResizeX", "2");
    definition.definition.SetAttribute("ResizeY", "2");
    definition.LoadInto(style);
    YXMLItem settings;
    // One colour is given. maincolor1 takes the new value, while maincolor0 and maincolor3 must
    // keep those of the definition.
    settings.SetAttribute("maincolor1", "12345678");
    style.LoadSettings(settings);
    YXMLItem& loaded = style.GetResources();
    EXPECT_EQ(U16(loaded.GetAttribute("maincolor0", "")), u"FF000080");
    EXPECT_EQ(U16(loaded.GetAttribute("maincolor1", "")), u"12345678");
    EXPECT_EQ(U16(loaded.GetAttribute("maincolor3", "")), u"80808080");
    EXPECT_EQ(U16(loaded.GetAttribute("ResizeX", "")), u"1.000000000000");
    EXPECT_EQ(U16(loaded.GetAttribute("ResizeY", "")), u"1.000000000000");

    // Text that is not a usable number gives 1, and 1e9 is cut to the upper limit of 8. The scale
    // is stored with 12 decimals, so the 15 digits of 0.333333333333333 come back as
    // 0.333333333333.
    struct Case {
        const char* text;
        double resize;
    } cases[] = {{"nan", 1.0}, {"1e9", 8.0}, {"1.3", 1.3}, {"0.333333333333333", 0.333333333333}};
    for (const Case& c : cases) {
        settings.SetAttribute("ResizeX", c.text);
        style.LoadSettings(settings);
        // LoadSettings writes the scale into the definition; Initialize is run after it, before
        // GetResizeX is asked for the result. ResizeY is in none of these settings and so stays at
        // 1.
        style.Initialize(nullptr);
        EXPECT_DOUBLE_EQ(style.GetResizeX(), c.resize) << c.text;
        EXPECT_EQ(style.GetResizeY(), 1.0);
    }
}

TEST_F(YStyleFilesTest, SavedSettingsReadBackToTheSameScale)
{
    definition.LoadInto(style);
    for (double resize : {1.0, 1.1, 1.7777777777777777, 0.3, 7.123456789012345}) {
        YXMLItem settings;
        // 17 significant digits are enough to carry a double through text unchanged, so any
        // rounding seen afterwards comes from the style and not from this test.
        settings.SetAttribute("ResizeX", YString::Format("%.17g", resize));
        style.LoadSettings(settings);
        style.Initialize(nullptr);
        // The first load already rounds to 12 decimals: 1.7777777777777777 becomes 1.777777777778.
        // The later check compares with this value, not with resize, and can be exact because a
        // second round trip must not move it again.
        double first = style.GetResizeX();
        YXMLItem saved;
        style.SaveSettings(saved);
        // The settings that were loaded held no colours, so this one comes from the definition:
        // saving writes the colours in use, not just those that were given.
        EXPECT_EQ(U16(saved.GetAttribute("maincolor2", "")), u"0000FF80");
        style.LoadSettings(saved);
        style.Initialize(nullptr);
        EXPECT_EQ(style.GetResizeX(), first) << resize;
        YXMLItem again;
        style.SaveSettings(again);
        EXPECT_EQ(U16(again.GetAttribute("ResizeX", "")), U16(saved.GetAttribute("ResizeX", "")));
    }
}

TEST_F(YStyleFilesTest, StyleFoldersAndTheOverride)
{
    std::string data = sandbox.Path("root/var/lib");
    EXPECT_EQ(YTestUtf8(style.GetStylesDirectory()), data + "/YStyles");
    // The same call is made before and after the folder under home exists. The common folder is
    // the answer until then, and the user's folder takes over as soon as it is there.
    EXPECT_EQ(YTestUtf8(YGetTexturedStylesDirectory(YString())), data + "/YTexturedStyles");
    sandbox.MakeDirectory("home/.local/share/YTexturedStyles");
    EXPECT_EQ(YTestUtf8(YGetTexturedStylesDirectory(YString())),
              sandbox.Path("home/.local/share/YTexturedStyles"));
    // Neither this folder nor "/elsewhere" is created in the sandbox. Both are returned as given,
    // so a folder that was set explicitly wins without having to exist, and "/elsewhere" wins over
    // the user's folder made above.
    style.SetStylesDirectoryOverride("/somewhere/styles");
    EXPECT_EQ(YTestUtf8(style.GetStylesDirectory()), "/somewhere/styles");
    EXPECT_EQ(YTestUtf8(YGetTexturedStylesDirectory("/elsewhere")), "/elsewhere");
}

TEST_F(YStyleFilesTest, TheStyleFileIsChosenByNameDefaultOrFoldingOrder)
{
    const std::string folder = "root/var/lib/YTexturedStyles/";
    YString directory = YGetTexturedStylesDirectory(YString());
    // YChooseStyleFile changes the name it is passed to that of the file it chose, so the result
    // joins both to check that they agree. The directory is captured by reference, and assigning
    // it further down redirects the later calls.
    auto choose = [&](const char* requested) {
        YString name = requested;
        YString path = YChooseStyleFile(directory, name, "Default");
        return YTestUtf8(name) + " " + YTestUtf8(YGetFileNamePart(path));
    };
    const char* const kNone = "No styles are available. Please reinstall the software.";
    YString unchanged = "Blue";
    // With no style file to choose, the call throws and must leave the requested name as it was.
    EXPECT_YEXCEPTION(YChooseStyleFile(directory, unchanged, "Default"), kNone, 0);
    EXPECT_EQ(U16(unchanged), u"Blue");

    // Ignoring case, "a" comes before "B"; by character code it would be the other way round (97
    // against 66). "0.txt" would sort ahead of both and shows that files with another extension
    // are passed over.
    sandbox.WriteFile(folder + "B.yrf", "b");
    sandbox.WriteFile(folder + "a.yrf", "a");
    sandbox.WriteFile(folder + "0.txt", "not a style");
    EXPECT_EQ(choose(""), "a a.yrf");
    EXPECT_EQ(choose("Missing"), "a a.yrf");
    EXPECT_EQ(choose("B"), "B B.yrf");
    // Once a Default exists it replaces the first in order for empty and unknown names, but a
    // requested name that exists still comes first.
    sandbox.WriteFile(folder + "Default.yrf", "d");
    EXPECT_EQ(choose(""), "Default Default.yrf");
    EXPECT_EQ(choose("Missing"), "Default Default.yrf");
    EXPECT_EQ(choose("B"), "B B.yrf");

    // The user's folder shadows the common one, even when it holds fewer styles.
    sandbox.WriteFile("home/.local/share/YTexturedStyles/Mine.yrf", "m");
    directory = YGetTexturedStylesDirectory(YString());
    // B.yrf is still in the common folder, yet it is not found: the two folders are not merged.
    // With no Default in the user's folder either, the first file there is taken.
    EXPECT_EQ(choose("B"), "Mine Mine.yrf");
    EXPECT_EQ(choose(""), "Mine Mine.yrf");
}

// The sandbox is declared ahead of the headless application so that it is set up first and torn
// down last. The "origin" attribute marks each definition, and reading it back tells which of
// several places Initialize loaded from.
class YStyleStartupTest : public testing::Test {
protected:
    YStyleStartupTest() { definition.definition.SetAttribute("origin", "fixture"); }
    YString Origin() { return style.GetResources().GetAttribute("origin", ""); }
    std::string ModuleFolder()
    {
        return YTestUtf8(YGetDirectoryPart(gui.application.GetModuleFileName()));
    }

    YTestSandbox sandbox;
    YHeadlessFixture gui;
    YStyleDefinitionFixture definition;
    YTestBaseStyle style;
};

TEST_F(YStyleStartupTest, TheBuiltInDefinitionComesFirst)
{
    for (bool compressed : {false, true}) {
        YResourceLibrary builtIn;
        builtIn.name = "builtin";
        // A whole packed library is stored as one resource inside another library. The size in the
        // index is that of the stored bytes, so for the compressed case it is the size after
        // compression.
        std::string bytes = definition.Pack();
        std::string stored = compressed ? YTestZlib(bytes) : bytes;
        YXMLItem* entry = builtIn.AddSubItem("resources")->AddSubItem("resourceystyle");
        entry->SetAttribute("id", "ystyle");
        entry->SetAttribute("compressed", compressed ? "1" : "0");
        entry->SetAttribute("offset", "0");
        entry->SetInt64Attribute("size", int64_t(stored.size()));
        builtIn.GetData().Resize(int(stored.size()));
        std::memcpy(builtIn.GetData().GetData(), stored.data(), stored.size());
        YMemoryStream packed;
        builtIn.Save(packed);
        packed.Seek(0, Y_SEEK_BEGIN);
        YResourceLibrary loaded;
        loaded.LoadFromStream(packed);
        gui.application.builtInResources = &loaded;

        YTestBaseStyle fresh;
        fresh.Initialize(gui.windows.get());
        EXPECT_EQ(U16(fresh.GetResources().GetAttribute("origin", "")), u"fixture");
        EXPECT_EQ(fresh.GetWindows(), gui.windows.get());
        // The application outlives this pass of the loop but "loaded" does not, so the pointer has
        // to be cleared before the closing brace.
        gui.application.builtInResources = nullptr;
    }
}

TEST_F(YStyleStartupTest, ADamagedBuiltInFallsBackToTheFileBesideTheProgram)
{
    // The entry is found by its id and its five bytes are within the data, so the lookup gets as
    // far as reading them; what fails is their content.
    YResourceLibrary builtIn;
    YXMLItem* entry = builtIn.AddSubItem("resources")->AddSubItem("resourceystyle");
    entry->SetAttribute("id", "ystyle");
    entry->SetAttribute("offset", "0");
    entry->SetAttribute("size", "5");
    builtIn.GetData().Resize(5);
    std::memcpy(builtIn.GetData().GetData(), "junk!", 5);
    gui.application.builtInResources = &builtIn;

    // Both files exist for the first lookup, so "beside" shows which one has precedence. They are
    // then removed one at a time to uncover the next step: the current folder, and finally the
    // exception.
    definition.definition.SetAttribute("origin", "beside");
    WriteFile(ModuleFolder() + "/ystyle.yrf", definition.Pack());
    definition.definition.SetAttribute("origin", "current");
    sandbox.WriteFile("cwd/ystyle.yrf", definition.Pack());
    ASSERT_EQ(chdir(sandbox.Path("cwd").c_str()), 0);

    style.Initialize(gui.windows.get());
    EXPECT_EQ(U16(Origin()), u"beside");

    std::filesystem::remove(ModuleFolder() + "/ystyle.yrf");
    // A new style is needed for each lookup, because Initialize keeps a library that is already
    // loaded and would not search again.
    YTestBaseStyle second;
    second.Initialize(gui.windows.get());
    EXPECT_EQ(U16(second.GetResources().GetAttribute("origin", "")), u"current");

    std::filesystem::remove(sandbox.Path("cwd/ystyle.yrf"));
    YTestBaseStyle third;
    EXPECT_YEXCEPTION(third.Initialize(gui.windows.get()), "No style definition has been found.", 0);
    EXPECT_FALSE(third.HasResources());
    gui.application.builtInResources = nullptr;
}

TEST_F(YStyleStartupTest, WithoutAnApplicationTheExecutableIsTheProgramFile)
{
    definition.definition.SetAttribute("origin", "executable");
    sandbox.WriteFile("bin/ystyle.yrf", definition.Pack());
    sandbox.WriteFile("bin/program", "");
    // A failed ASSERT returns from the test at once. Resetting the path in a destructor covers
    // that way out too, so the setting does not carry over to later tests.
    struct ExecutableGuard {
        explicit ExecutableGuard(const std::string& path) { YPlatformSetExecutablePath(path); }
        ~ExecutableGuard() { YPlatformSetExecutablePath(""); }
    } executable(sandbox.Path("bin/program"));
    // The root of the sandbox holds no ystyle.yrf, so the definition cannot come from the current
    // folder and must be the one beside the program.
    ASSERT_EQ(chdir(sandbox.Path().c_str()), 0);
    style.Initialize(nullptr);
    EXPECT_EQ(U16(Origin()), u"executable");
}

TEST_F(YStyleStartupTest, ALoadedLibraryIsKeptByInitialize)
{
    // This file is not a library. Had Initialize gone looking for a definition in the current
    // folder, it could not have ended with the origin "fixture".
    sandbox.WriteFile("cwd/ystyle.yrf", "whatever");
    ASSERT_EQ(chdir(sandbox.Path("cwd").c_str()), 0);
    definition.LoadInto(style);
    style.Initialize(gui.windows.get());
    EXPECT_EQ(U16(Origin()), u"fixture");
}

}  // namespace

namespace {

// The steps a style with a folder of style files takes on its settings.
class YFolderStyle : public YTestBaseStyle {
public:
    // The file is picked by the "Style" attribute of the settings. LoadStyleFile leaves the name
    // of the file it really loaded in styleName, which may differ from the one requested.
    void LoadSettings(YXMLItem& settings) override
    {
        LoadStyleFile(settings, YGetTexturedStylesDirectory(YString()), styleName, "Default");
    }
    void SaveSettings(YXMLItem& settings) override
    {
        // The base class writes colours and scale, and the name is added to them. It is the name
        // of the loaded file, so a request that fell back is saved as "Default".
        YBaseStyle::SaveSettings(settings);
        settings.SetAttribute("Style", styleName);
    }
    YString styleName;
};

TEST_F(YStyleFilesTest, SettingsLoadTheChosenFileAndNameIt)
{
    const std::string folder = "root/var/lib/YTexturedStyles/";
    definition.definition.SetAttribute("origin", "default");
    sandbox.WriteFile(folder + "Default.yrf", definition.Pack());
    definition.definition.SetAttribute("origin", "dark");
    sandbox.WriteFile(folder + "Dark.yrf", definition.Pack());
    sandbox.WriteFile(folder + "Broken.yrf", "not a library");

    YFolderStyle folderStyle;
    YXMLItem settings;
    // The settings are still empty here, so no name is requested and the default file is loaded.
    folderStyle.LoadSettings(settings);
    EXPECT_EQ(U16(folderStyle.styleName), u"Default");
    EXPECT_EQ(U16(folderStyle.GetResources().GetAttribute("origin", "")), u"default");

    settings.SetAttribute("Style", "Dark");
    settings.SetAttribute("ResizeX", "1.5");
    folderStyle.LoadSettings(settings);
    folderStyle.Initialize(nullptr);
    EXPECT_EQ(U16(folderStyle.styleName), u"Dark");
    EXPECT_EQ(folderStyle.GetResizeX(), 1.5);

    // A file that does not load leaves the name and the library as they were.
    settings.SetAttribute("Style", "Broken");
    // Unlike a missing file, one that exists but is damaged does not fall back to the default: the
    // exception reaches the caller.
    EXPECT_THROW(folderStyle.LoadSettings(settings), YException);
    EXPECT_EQ(U16(folderStyle.styleName), u"Dark");
    EXPECT_EQ(U16(folderStyle.GetResources().GetAttribute("origin", "")), u"dark");

    // A missing file falls back to "Default", and that name is written back.
    settings.SetAttribute("Style", "Gone");
    folderStyle.LoadSettings(settings);
    folderStyle.Initialize(nullptr);
    YXMLItem saved;
    folderStyle.SaveSettings(saved);
    EXPECT_EQ(U16(saved.GetAttribute("Style", "")), u"Default");
    // The scale of 1.5 is still in the settings, and falling back to another file does not lose
    // it.
    EXPECT_EQ(U16(saved.GetAttribute("ResizeX", "")), u"1.500000000000");
}

}  // namespace
