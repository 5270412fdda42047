/*
 * Runs YModule against real files in a sandbox directory and checks what it leaves on disk as well
 * as what it returns. Initialize is fed a fake executable path and hand-built library bytes, and
 * is judged by the module's path, name and resource library afterwards. The GetDataPath tests
 * compare a listing of the whole sandbox tree, so a stray or lost file fails them even when the
 * returned path is right. The service tests go through CallService with names in mixed case. The
 * executable path, the built-in block and the translation table outlive a single module, so each
 * test sets the ones it depends on.
 */
#include "app/YModule.h"
#include "core/YServiceText.h"
#include "core/YObjectSlot.h"
#include "core/YSystemText.h"
#include "core/YTranslationTable.h"
#include "io/YProgramGlobals.h"
#include "io/resources/YResourceLibrary.h"
#include "platform/YPlatformProcess.h"
#include "tests/app/YAppTestSupport.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// The running executable is the file at path for the object's lifetime.
class ExecutableAt {
public:
    // The destructor sets an empty path and does not bring back an earlier one, so two of these
    // objects must not overlap. Declared after the sandbox, the object goes first, while the file
    // it names still exists.
    explicit ExecutableAt(const std::string& path) { YPlatformSetExecutablePath(path); }
    ~ExecutableAt() { YPlatformSetExecutablePath(""); }
};

// Lowest byte first: 0x01020304 becomes the bytes 04 03 02 01. The braces build the string from
// four characters, so zero bytes are kept and the length is 4 for every value.
std::string Word(uint32_t value)
{
    return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

// A library file with a plain index naming one resource of size bytes at offset 0.
std::string Yrf(const std::string& id, const std::string& data, size_t size)
{
    // The size written here is the caller's claim and is not taken from data, which lets a case
    // promise 9 bytes where only 3 follow.
    std::string index = "<library><resources><resource id=\"" + id + "\" offset=\"0\" size=\""
                        + std::to_string(size) + "\"/></resources></library>";
    // The header is three words, 12 bytes in all: zero, the index length and the data length.
    // These two lengths are the real ones; only the size inside the index can disagree with the
    // data.
    return Word(0) + Word(uint32_t(index.size())) + Word(uint32_t(data.size())) + index + data;
}

// Keeps the library's own order, so comparisons with an expected list check order and duplicates
// too.
std::vector<std::string> ResourceIds(YModule& module)
{
    std::vector<std::string> ids;
    for (auto* resource : module.GetGlobalResources().GetResources())
        ids.push_back(Utf8(resource->id));
    return ids;
}

// Looks at the attributes and children of the library itself, because an index that was read and
// then abandoned could leave those behind with no resource to show for it.
bool IsEmptyLibrary(YResourceLibrary& library)
{
    return library.GetAttributes().GetCount() == 0 && library.GetChildCount() == 0;
}

// The name comes from the file name without its extension, "x/setup.exe" giving "setup", but only
// when none was set. A name chosen before Initialize stays, while the path is still filled in.
TEST(YModule, InitializeTakesTheExecutablesPathAndName)
{
    YTestSandbox sandbox;
    sandbox.WriteFile("x/setup.exe", "program");
    ExecutableAt executable(sandbox.Path("x/setup.exe"));

    YModule module;
    module.Initialize();
    EXPECT_EQ(Utf8(module.GetModuleFileName()), sandbox.Path("x/setup.exe"));
    EXPECT_EQ(Utf8(module.GetModuleName()), "setup");
    EXPECT_TRUE(IsEmptyLibrary(module.GetGlobalResources()));  // no block, no setup.yrf

    YModule named;
    named.SetModuleName("chosen");
    named.Initialize();
    EXPECT_EQ(Utf8(named.GetModuleName()), "chosen");
    EXPECT_EQ(Utf8(named.GetModuleFileName()), sandbox.Path("x/setup.exe"));
}

// The ".yrf" beside the executable fills an empty library; a broken one leaves nothing behind,
// not even the index it read before the failure.
TEST(YModule, InitializeLoadsTheLibraryBesideTheExecutable)
{
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> ids;  // empty: the library stays empty
    };
    // The broken files fail at different depths. "just text" is 9 bytes, shorter than the 12-byte
    // header. The cut at 20 bytes leaves the header and the first 8 bytes of the index. The
    // oversized resource has a complete index and fails only when its 9 bytes are looked for in 3.
    const Case cases[] = {
        {"whole", Yrf("style", "abc", 3), {"style"}},
        {"resource beyond the data", Yrf("style", "abc", 9), {}},
        {"cut short", Yrf("style", "abc", 3).substr(0, 20), {}},
        {"not a library", "just text", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YTestSandbox sandbox;
        sandbox.WriteFile("x/setup.exe", "program");
        sandbox.WriteFile("x/setup.yrf", c.file);
        ExecutableAt executable(sandbox.Path("x/setup.exe"));

        YModule module;
        module.Initialize();
        EXPECT_EQ(ResourceIds(module), c.ids);
        // An empty id list alone would also be met by a library that kept its attributes, so the
        // failing cases are checked more strictly.
        if (c.ids.empty()) {
            EXPECT_TRUE(IsEmptyLibrary(module.GetGlobalResources()));
        }
        EXPECT_EQ(Utf8(module.GetModuleName()), "setup");  // the steps before stay
    }
}

// The block the program's globals registered comes first; the file beside is then not read.
TEST(YModule, InitializeLoadsTheBuiltInBlock)
{
    // The globals are given a bare pointer and a length, so the bytes are static and stay valid
    // beyond the scope that registers them.
    static const std::string block = Yrf("built-in", "xyz", 3);
    YTestSandbox sandbox;
    sandbox.WriteFile("x/setup.exe", "program");
    sandbox.WriteFile("x/setup.yrf", Yrf("beside", "abc", 3));
    ExecutableAt executable(sandbox.Path("x/setup.exe"));
    {
        YProgramGlobals globals({block.data(), int(block.size())});
        YModule module;
        module.Initialize();
        EXPECT_EQ(ResourceIds(module), std::vector<std::string>{"built-in"});
    }
    // With an empty block registered, the same files on disk now give "beside". This shows that
    // the file was readable all along and had merely been passed over.
    YProgramGlobals unregister({});
    YModule module;
    module.Initialize();
    EXPECT_EQ(ResourceIds(module), std::vector<std::string>{"beside"});
}

// ---------------------------------------------------------------- GetDataPath

// Every folder and file under the sandbox: "path/" for a folder, "path=contents" for a file.
std::vector<std::string> SandboxTree(const YTestSandbox& sandbox)
{
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox.Path())) {
        // Drops the sandbox path and the separator after it, which leaves names that are the same
        // wherever the sandbox lies.
        std::string path = entry.path().string().substr(sandbox.Path().size() + 1);
        if (entry.is_directory())
            entries.push_back(path + "/");
        else
            entries.push_back(path + "=" + sandbox.ReadFile(path));
    }
    // Directory iteration has no specified order, so the list is sorted to be comparable.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The data folder is home/.local/share; every case also has files that must stay as they are.
TEST(YModule, GetDataPathMovesEarlierDataIntoTheMakersFolder)
{
    const std::string share = "home/.local/share/";
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;  // below share
        std::string folderName;
        std::string result;                        // below share
        std::vector<std::string> after;            // below share, every entry
    };
    // With both folders present their contents are merged. When a file blocks the maker's folder,
    // the new path is still returned but the old data stays where it was. In the last case the
    // supposed old folder is the maker's folder itself, which must not be moved into itself:
    // "other" stays put and an empty subfolder is made.
    const Case cases[] = {
        {"neither folder", {}, "setup", "Korvanta/setup",
         {"Korvanta/", "Korvanta/setup/"}},
        {"old folder only", {{"setup/a.txt", "A"}, {"setup/sub/b.txt", "B"}}, "setup",
         "Korvanta/setup",
         {"Korvanta/", "Korvanta/setup/", "Korvanta/setup/a.txt=A", "Korvanta/setup/sub/",
          "Korvanta/setup/sub/b.txt=B"}},
        {"both folders", {{"setup/a.txt", "old"}, {"Korvanta/setup/b.txt", "new"}}, "setup",
         "Korvanta/setup",
         {"Korvanta/", "Korvanta/setup/", "Korvanta/setup/a.txt=old",
          "Korvanta/setup/b.txt=new"}},
        {"a file where the maker's folder goes", {{"setup/a.txt", "A"}, {"Korvanta", "file"}},
         "setup", "Korvanta/setup", {"Korvanta=file", "setup/", "setup/a.txt=A"}},
        {"the maker's own name", {{"Korvanta/other/x.txt", "X"}}, "Korvanta",
         "Korvanta/Korvanta",
         {"Korvanta/", "Korvanta/Korvanta/", "Korvanta/other/", "Korvanta/other/x.txt=X"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YTestSandbox sandbox;
        // These two files lie outside the data folder and must turn up unchanged in the final
        // listing.
        sandbox.WriteFile("root/keep.txt", "root");
        sandbox.WriteFile("home/keep.txt", "home");
        sandbox.MakeDirectory(share);
        for (const auto& [path, contents] : c.files)
            sandbox.WriteFile(share + path, contents);

        YModule module;
        EXPECT_EQ(Utf8(module.GetDataPath(YFromSystemText(c.folderName))),
                  sandbox.Path(share + c.result));

        // The expected list covers the entire sandbox, the fixed entries plus the case's own under
        // share. It is sorted again below because the appended entries belong before
        // "home/keep.txt".
        std::vector<std::string> expected = {"home/", "home/.local/", "home/.local/share/",
                                             "home/keep.txt=home", "root/", "root/keep.txt=root"};
        for (const std::string& entry : c.after)
            expected.push_back(share + entry);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(SandboxTree(sandbox), expected);
    }
}

// Names that would make the old place the data folder itself, or lead out of it, are refused
// before anything is touched.
TEST(YModule, GetDataPathRefusesNamesOutsideOneFolder)
{
    // The refusal covers both slash styles and any "..", even inside a harmless-looking name such
    // as "x..y".
    for (const char* name : {"", ".", "..", "a/b", "a\\b", "../setup", "x..y"}) {
        SCOPED_TRACE(name);
        // The folder "a/b" really exists below the data folder, so its refusal cannot be put down
        // to a missing source.
        YTestSandbox sandbox;
        sandbox.WriteFile("home/.local/share/a/b/data.txt", "A");
        sandbox.WriteFile("home/.local/share/Korvanta/setup/s.txt", "S");
        sandbox.WriteFile("home/setup/h.txt", "H");
        const std::vector<std::string> before = SandboxTree(sandbox);

        YModule module;
        // The message carries the name exactly as given, so for the empty name the quoted path
        // ends in a slash.
        EXPECT_YEXCEPTION(module.GetDataPath(YString::FromBytes(name)),
                          "Could not create path \"" + sandbox.Path("home/.local/share/Korvanta/")
                              + name + "\".",
                          0);
        EXPECT_EQ(SandboxTree(sandbox), before);
    }
}

// Initialize is not called: a module name that was set is enough. The folder exists once the call
// returns, so callers need not create it.
TEST(YModule, GetDataPathWithoutANameUsesTheModuleName)
{
    YTestSandbox sandbox;
    YModule module;
    module.SetModuleName("setup");
    EXPECT_EQ(Utf8(module.GetDataPath()), sandbox.Path("home/.local/share/Korvanta/setup"));
    EXPECT_TRUE(std::filesystem::is_directory(sandbox.Path("home/.local/share/Korvanta/setup")));
}

// ---------------------------------------------------------------- services

class PluginModule : public YModule {
public:
    // Records the text that CallService took from the first slot, which makes the conversion
    // visible to the test.
    void RegisterAllPlugins(const YString& name) override { calls.push_back(Utf8(name)); }
    std::vector<std::string> calls;
};

// 7 differs from both the 0 of the built-in service and the -1 of an unknown name, so the result
// alone tells which route was taken.
int32_t AnswerSeven(YModule&, YServiceArgs&)
{
    return 7;
}

TEST(YModule, CallServiceFindsNamesWithoutCase)
{
    struct Case {
        const char* name;
        const char* service;
        YObject* object;        // first slot, owned by the record
        int32_t result;
        std::vector<std::string> plugins;
    };
    // Lives on the stack and is no YServiceText, so it must be passed as borrowed, and its slot is
    // expected to read as empty text.
    YObject foreign;
    // The byte E9 must arrive as the character U+00E9. The NUL case passes its length of 5
    // explicitly, since a plain literal would already end at "ab". "YRegisterAllPlugin" lacks only
    // the last letter, so a prefix match would wrongly find it.
    const Case cases[] = {
        {"text", "yREGISTERallPlugins", new YServiceText("Plug-ins"), 0, {"Plug-ins"}},
        {"8-bit text", "YRegisterAllPlugins", new YServiceText("caf\xE9"), 0, {"caf\u00E9"}},
        {"cut at NUL", "YRegisterAllPlugins", new YServiceText(std::string("ab\0cd", 5)), 0,
         {"ab"}},
        {"null slot", "YRegisterAllPlugins", nullptr, 0, {""}},
        {"foreign object", "yregisterallplugins", &foreign, 0, {""}},
        {"registered", "ANSWER", nullptr, 7, {}},
        {"unknown", "YRegisterAllPlugin", nullptr, -1, {}},
        {"null name", nullptr, nullptr, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PluginModule module;
        module.RegisterService("Answer", &AnswerSeven);
        // Only the objects made with new are handed over. Each goes to one record, so the table of
        // cases can be walked only once.
        bool owned = c.object && c.object != &foreign;
        YServiceArgs args(owned ? YObjectSlot::kOwned : YObjectSlot::kBorrowed, c.object);
        EXPECT_EQ(module.CallService(c.service, args), c.result);
        EXPECT_EQ(module.calls, c.plugins);
    }
}

// The table holds 64 services; one more is refused rather than written past its end.
TEST(YModule, The65thServiceIsRefused)
{
    // Static storage keeps the pointers from c_str() valid for as long as a module may hold them.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (int i = 0; i < 65; ++i)
            list.push_back("service" + std::to_string(i));
        return list;
    }();
    YModule module;
    // Fills the table with names 0 to 63, leaving names[64] as the first one too many. Raising
    // kMaxServices needs a longer list of names.
    for (int i = 0; i < YModule::kMaxServices; ++i)
        module.RegisterService(names[size_t(i)].c_str(), &AnswerSeven);
    EXPECT_YEXCEPTION(module.RegisterService(names[64].c_str(), &AnswerSeven),
                      "The service table is full.", 0);
    // The refused call must leave no trace: the count stays at 64, the last accepted name still
    // answers and the refused one is unknown.
    EXPECT_EQ(module.GetServiceCount(), 64);
    YServiceArgs args(YObjectSlot::kBorrowed, nullptr);
    EXPECT_EQ(module.CallService("service63", args), 7);
    EXPECT_EQ(module.CallService("service64", args), -1);
}

// The table is shared by the whole process, yet a module that neither installed nor initialized
// anything removes it on destruction. Afterwards YTranslate returns its key unchanged.
TEST(YModule, TheDestructorRemovesTheTranslationTable)
{
    auto table = std::make_unique<YTranslationTable>();
    table->Add("Yes", "", "Ja");
    YInstallTranslationTable(std::move(table));
    {
        YModule module;
        EXPECT_EQ(Utf8(YTranslate("Yes")), "Ja");
    }
    EXPECT_EQ(YGetTranslationTable(), nullptr);
    EXPECT_EQ(Utf8(YTranslate("Yes")), "Yes");
}

} // namespace
