#include "platform/YPlatformRegistry.h"
#include "platform/YPlatformDirectory.h"
#include "tests/support/YLinkSwapRace.h"
#include "tests/support/YTestSandbox.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::string_literals;

namespace {

const std::string kStore = "root/var/lib/ysetup/registry/HKEY_LOCAL_MACHINE";
const std::string kList = "software\\microsoft\\windows\\currentversion\\uninstall";

struct Closer {
    void operator()(YPlatformRegistryKey* key) const { YPlatformRegistryCloseKey(key); }
};
using Key = std::unique_ptr<YPlatformRegistryKey, Closer>;

// The key, or null with the error in *error.
Key OpenKey(YPlatformRegistryHandle parent, const std::string& path, bool create, int* error = nullptr)
{
    YPlatformRegistryHandle key = nullptr;
    int result = YPlatformRegistryOpenKey(parent, path, create, key);
    if (error)
        *error = result;
    return Key(result == 0 ? key : nullptr);
}

YPlatformRegistryValue Value(uint32_t type, std::string text, uint64_t number = 0)
{
    YPlatformRegistryValue value;
    value.type = type;
    value.text = std::move(text);
    value.number = number;
    return value;
}

std::set<std::string> Entries(const YTestSandbox& box, const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(box.Path(folder)))
        names.insert(entry.path().filename().string());
    return names;
}

class PlatformRegistry : public ::testing::Test {
protected:
    ~PlatformRegistry() override { YPlatformRegistryDenyWrites(false); }
    YTestSandbox m_box;
};

} // namespace

TEST_F(PlatformRegistry, ValuesOfEveryTypeSurviveTheTextFile)
{
    Key key = OpenKey(Y_HKEY_LOCAL_MACHINE, "Test\\Values", true);
    ASSERT_TRUE(key);
    struct Case {
        const char* name;
        YPlatformRegistryValue value;
    };
    const Case cases[] = {
        {"Text", Value(Y_REG_SZ, "Ünïcode text")},
        {"", Value(Y_REG_SZ, "the default value has no name")},
        {"Escapes\t\\n\n\r", Value(Y_REG_SZ, "tab\t back\\slash line\nend\r zero\0!"s)},
        {"Expand", Value(Y_REG_EXPAND_SZ, "%SystemRoot%\\x")},
        {"List", Value(Y_REG_MULTI_SZ, "one\0two\0"s)},
        {"DWord", Value(Y_REG_DWORD, "", 0xFFFFFFFFu)},
        {"QWord", Value(Y_REG_QWORD, "", UINT64_MAX)},
        {"Binary", Value(Y_REG_BINARY, "raw")},
        {"Odd type", Value(12345, "kept as it is")},
        {"Empty", Value(Y_REG_SZ, "")},
    };
    for (const Case& c : cases)
        ASSERT_EQ(YPlatformRegistrySetValue(key.get(), c.name, c.value), 0) << c.name;
    // A new handle reads from the file, not from anything the first one kept.
    Key again = OpenKey(Y_HKEY_LOCAL_MACHINE, "test\\values", false);
    ASSERT_TRUE(again);
    for (const Case& c : cases) {
        YPlatformRegistryValue read;
        ASSERT_EQ(YPlatformRegistryGetValue(again.get(), c.name, read), 0) << c.name;
        EXPECT_EQ(read.type, c.value.type) << c.name;
        EXPECT_EQ(read.text, c.value.text) << c.name;
        EXPECT_EQ(read.number, c.value.number) << c.name;
    }
    EXPECT_EQ(Entries(m_box, kStore + "/Test/Values"), std::set<std::string>{".values"})
        << "no temporary file is left behind";
    std::string file = m_box.ReadFile(kStore + "/Test/Values/.values");
    EXPECT_NE(file.find("REG_DWORD\tDWord\t4294967295\n"), std::string::npos) << file;
    EXPECT_NE(file.find("REG_SZ\tEmpty\t\n"), std::string::npos) << file;

    YPlatformRegistryValue read;
    EXPECT_EQ(YPlatformRegistryGetValue(again.get(), "Missing", read), ENOENT);
    EXPECT_EQ(YPlatformRegistrySetValue(key.get(), "Too big", Value(Y_REG_DWORD, "", 1ull << 32)),
              EINVAL);
}

TEST_F(PlatformRegistry, NamesCompareWithoutCaseAndKeepTheirFirstSpelling)
{
    Key key = OpenKey(Y_HKEY_LOCAL_MACHINE, "Software\\Product", true);
    ASSERT_TRUE(key);
    ASSERT_EQ(YPlatformRegistrySetValue(key.get(), "DisplayName", Value(Y_REG_SZ, "one")), 0);
    ASSERT_EQ(YPlatformRegistrySetValue(key.get(), "Second", Value(Y_REG_SZ, "two")), 0);
    ASSERT_EQ(YPlatformRegistrySetValue(key.get(), "DISPLAYNAME", Value(Y_REG_DWORD, "", 7)), 0);

    Key same = OpenKey(Y_HKEY_LOCAL_MACHINE, "SOFTWARE\\product", true);
    ASSERT_TRUE(same);
    YPlatformRegistryValue read;
    ASSERT_EQ(YPlatformRegistryGetValue(same.get(), "displayname", read), 0);
    EXPECT_EQ(read.type, uint32_t(Y_REG_DWORD));
    EXPECT_EQ(read.number, 7u);
    EXPECT_EQ(m_box.ReadFile(kStore + "/Software/Product/.values"),
              "REG_DWORD\tDisplayName\t7\nREG_SZ\tSecond\ttwo\n")
        << "a replaced value keeps its place and name";
    EXPECT_EQ(Entries(m_box, kStore), std::set<std::string>{"Software"});
    EXPECT_EQ(Entries(m_box, kStore + "/Software"), std::set<std::string>{"Product"});
}

TEST_F(PlatformRegistry, KeyNamesThatAreNoFileNamesStayInsideTheirKey)
{
    Key parent = OpenKey(Y_HKEY_LOCAL_MACHINE, "Parent", true);
    ASSERT_TRUE(parent);
    const std::string names[] = {"..", ".", "a/b", ".hidden", "%2E", "nul\0l"s};
    for (const std::string& name : names) {
        Key key = OpenKey(parent.get(), name, true);
        ASSERT_TRUE(key) << name;
        ASSERT_EQ(YPlatformRegistrySetValue(key.get(), "Name", Value(Y_REG_SZ, name)), 0) << name;
    }
    for (const std::string& name : names) {
        Key key = OpenKey(parent.get(), name, false);
        ASSERT_TRUE(key) << name;
        YPlatformRegistryValue read;
        ASSERT_EQ(YPlatformRegistryGetValue(key.get(), "Name", read), 0) << name;
        EXPECT_EQ(read.text, name);
    }
    EXPECT_EQ(Entries(m_box, kStore), std::set<std::string>{"Parent"});
    EXPECT_EQ(Entries(m_box, kStore + "/Parent").size(), std::size(names));

    int error = 0;
    for (const char* path : {"\\x", "x\\", "x\\\\y"}) {
        EXPECT_FALSE(OpenKey(parent.get(), path, true, &error)) << path;
        EXPECT_EQ(error, EINVAL) << path;
    }
}

TEST_F(PlatformRegistry, TheUninstallListIsThereBeforeAnythingIsStored)
{
    int error = 0;
    Key list = OpenKey(Y_HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                       false, &error);
    ASSERT_TRUE(list) << error;
    EXPECT_FALSE(m_box.Exists("root/var")) << "opening writes nothing";
    EXPECT_FALSE(OpenKey(Y_HKEY_LOCAL_MACHINE, "software\\other", false, &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(OpenKey(list.get(), "Product", false, &error));
    EXPECT_EQ(error, ENOENT);

    Key product = OpenKey(list.get(), "Product", true, &error);
    ASSERT_TRUE(product) << error;
    EXPECT_TRUE(m_box.Exists(kStore + "/SOFTWARE/Microsoft/Windows/CurrentVersion/Uninstall/Product"));
    Key found = OpenKey(Y_HKEY_LOCAL_MACHINE, kList + "\\PRODUCT", false, &error);
    EXPECT_TRUE(found) << error;
}

TEST_F(PlatformRegistry, DeniedWritesChangeNothing)
{
    Key list = OpenKey(Y_HKEY_LOCAL_MACHINE, kList, false);
    Key existing = OpenKey(list.get(), "Existing", true);
    ASSERT_TRUE(existing);
    YPlatformRegistryDenyWrites(true);
    int error = 0;
    EXPECT_FALSE(OpenKey(list.get(), "New", true, &error));
    EXPECT_EQ(error, EACCES);
    EXPECT_TRUE(OpenKey(list.get(), "existing", true)) << "an existing key opens";
    EXPECT_EQ(YPlatformRegistrySetValue(existing.get(), "v", Value(Y_REG_SZ, "x")), EACCES);
    EXPECT_EQ(YPlatformRegistryDeleteKey(list.get(), "Existing"), EACCES);
    YPlatformRegistryDenyWrites(false);
    EXPECT_EQ(Entries(m_box, kStore + "/software/microsoft/windows/currentversion/uninstall"),
              std::set<std::string>{"Existing"});
}

TEST_F(PlatformRegistry, DeletingTakesTheKeyWithItsValuesButNotAKeyWithKeys)
{
    Key key = OpenKey(Y_HKEY_LOCAL_MACHINE, "Parent\\Child", true);
    ASSERT_EQ(YPlatformRegistrySetValue(key.get(), "v", Value(Y_REG_SZ, "x")), 0);
    Key parent = OpenKey(Y_HKEY_LOCAL_MACHINE, "Parent", false);
    EXPECT_EQ(YPlatformRegistryDeleteKey(Y_HKEY_LOCAL_MACHINE, "parent"), ENOTEMPTY);
    EXPECT_EQ(YPlatformRegistryDeleteKey(parent.get(), ""), EINVAL) << "the key itself";
    EXPECT_EQ(YPlatformRegistryDeleteKey(parent.get(), "CHILD"), 0);
    EXPECT_EQ(Entries(m_box, kStore + "/Parent"), std::set<std::string>{})
        << "nothing left, not even the folder moved aside";
    EXPECT_EQ(YPlatformRegistryDeleteKey(parent.get(), "Child"), ENOENT);
    EXPECT_EQ(YPlatformRegistryDeleteKey(Y_HKEY_LOCAL_MACHINE, kList), ENOENT)
        << "a system key never stored";
    YPlatformRegistryValue read;
    EXPECT_EQ(YPlatformRegistryGetValue(key.get(), "v", read), ENOENT);
    EXPECT_EQ(YPlatformRegistrySetValue(key.get(), "v", Value(Y_REG_SZ, "x")), ENOENT)
        << "a deleted key is not made again through an old handle";
}

// A key's folder an earlier build left open to others, in which another user put a folder (named
// as a key, hidden, or at the deletion's lock), or the key's folder theirs: the deletion is refused
// (EPERM) naming their folder, and removes nothing. Once their folder is gone, the key goes.
TEST_F(PlatformRegistry, DeletingAKeyNamesAnotherUsersFolderInTheWayAndLeavesIt)
{
    const std::string key = kStore + "/Product";
    const struct {
        const char* what;
        std::string theirs;  // below the store
    } cases[] = {
        {"their folder named as a key", key + "/Theirs"},
        {"their hidden folder", key + "/.theirs"},
        {"their folder at the deletion's lock", key + "/.deleting"},
        {"the key's folder theirs", key},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_box.Path("root/var"));
        {
            Key product = OpenKey(Y_HKEY_LOCAL_MACHINE, "Product", true);
            ASSERT_EQ(YPlatformRegistrySetValue(product.get(), "Name", Value(Y_REG_SZ, "p")), 0);
        }
        ASSERT_EQ(chmod(m_box.Path(key).c_str(), 0777), 0);
        m_box.WriteFile(c.theirs + "/file", "theirs");
        ASSERT_EQ(chown(m_box.Path(c.theirs).c_str(), 65534, 65534), 0);
        const std::string tree = YListTree(m_box.Path(key));

        EXPECT_EQ(YPlatformRegistryDeleteKey(Y_HKEY_LOCAL_MACHINE, "Product"), EPERM);
        const YPlatformRegistryObstacle& obstacle = YPlatformRegistryLastObstacle();
        EXPECT_EQ(obstacle.path, m_box.Path(c.theirs));
        EXPECT_TRUE(obstacle.folder);
        EXPECT_TRUE(obstacle.inStore);
        EXPECT_EQ(obstacle.reason, YPlatformUnsafeReason::ForeignOwner);
        EXPECT_EQ(YListTree(m_box.Path(key)), tree) << "nothing is removed";
        EXPECT_EQ(m_box.ReadFile(c.theirs + "/file"), "theirs");

        std::filesystem::remove_all(m_box.Path(c.theirs));
        if (c.theirs == key)
            continue;
        EXPECT_EQ(YPlatformRegistryDeleteKey(Y_HKEY_LOCAL_MACHINE, "Product"), 0);
        EXPECT_FALSE(m_box.Exists(key));
    }
}

// The system keys exist with or without their folders: the ones an entry's deletion leaves empty go,
// and the store's own folders with the last key. Anything holding a value or a key stays.
TEST_F(PlatformRegistry, DeletingTheLastEntryLeavesNoEmptySystemFolders)
{
    Key list = OpenKey(Y_HKEY_LOCAL_MACHINE, kList, false);
    ASSERT_TRUE(list);
    for (const char* name : {"First", "Second"}) {
        Key entry = OpenKey(list.get(), name, true);
        ASSERT_EQ(YPlatformRegistrySetValue(entry.get(), "DisplayName", Value(Y_REG_SZ, name)), 0);
    }
    ASSERT_EQ(YPlatformRegistryDeleteKey(list.get(), "First"), 0);
    EXPECT_EQ(Entries(m_box, kStore + "/software/microsoft/windows/currentversion/uninstall"),
              std::set<std::string>{"Second"});
    ASSERT_EQ(YPlatformRegistryDeleteKey(list.get(), "Second"), 0);
    EXPECT_EQ(Entries(m_box, "root/var/lib"), std::set<std::string>{}) << "the store's folders too";
    // The list is still there, and takes a new entry.
    EXPECT_TRUE(OpenKey(Y_HKEY_LOCAL_MACHINE, kList, false));
    EXPECT_TRUE(OpenKey(list.get(), "Third", true));
    EXPECT_TRUE(OpenKey(Y_HKEY_LOCAL_MACHINE, kList + "\\third", false));

    // A key of anyone else stays, empty or not; so do system keys holding values.
    Key software = OpenKey(Y_HKEY_LOCAL_MACHINE, "software", false);
    ASSERT_EQ(YPlatformRegistrySetValue(software.get(), "kept", Value(Y_REG_SZ, "x")), 0);
    EXPECT_TRUE(OpenKey(Y_HKEY_LOCAL_MACHINE, "Vendor\\Tool", true));
    ASSERT_EQ(YPlatformRegistryDeleteKey(Y_HKEY_LOCAL_MACHINE, "Vendor\\Tool"), 0);
    ASSERT_EQ(YPlatformRegistryDeleteKey(list.get(), "Third"), 0);
    EXPECT_EQ(Entries(m_box, kStore), (std::set<std::string>{"Vendor", "software"}));
    EXPECT_EQ(Entries(m_box, kStore + "/software"), std::set<std::string>{".values"});
}

TEST_F(PlatformRegistry, AValuesFileThatDoesNotReadIsRefused)
{
    Key key = OpenKey(Y_HKEY_LOCAL_MACHINE, "Broken", true);
    ASSERT_TRUE(key);
    const std::string files[] = {
        "REG_SZ\tno line end",
        "REG_SZ only a name\n",
        "REG_SZ\tname\tbad escape \\q\n",
        "REG_DWORD\tname\t4294967296\n",
        "REG_DWORD\tname\t-1\n",
        "REG_QWORD\tname\t18446744073709551616\n",
        "4\tname\t1\n",  // a number type must be written by its name
        "REG_WHATEVER\tname\tx\n",
        std::string((1 << 20) + 1, 'x'),
    };
    for (const std::string& file : files) {
        m_box.WriteFile(kStore + "/Broken/.values", file);
        YPlatformRegistryValue read;
        EXPECT_EQ(YPlatformRegistryGetValue(key.get(), "name", read), EINVAL) << file.substr(0, 40);
        EXPECT_EQ(YPlatformRegistrySetValue(key.get(), "other", Value(Y_REG_SZ, "")), EINVAL);
    }
}

// A writer killed before it renamed its new values over the old leaves its temporary: the next
// change of the key removes those of writers that no longer run, and nothing else.
TEST_F(PlatformRegistry, TheValuesTemporariesOfKilledWritersGoWithTheNextChange)
{
    Key key = OpenKey(Y_HKEY_LOCAL_MACHINE, "Vendor\\Product", true);
    ASSERT_TRUE(key);
    ASSERT_EQ(YPlatformRegistrySetValue(key.get(), "Name", Value(Y_REG_SZ, "first")), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child), live = std::to_string(getpid());
    const std::string tag = "." + YPlatformDirectory::TemporaryTag(".values") + ".";
    const std::string folder = kStore + "/Vendor/Product/";
    const std::set<std::string> gone = {tag + dead + ".0.tmp"};
    // A live writer's, names the store never writes (numbers with a leading zero among them), and
    // the form an earlier build wrote, the file's own name for its tag: not surely the store's.
    const std::set<std::string> kept = {tag + live + ".2.tmp", tag + dead + ".x.tmp",
                                        tag + dead + ".3.tmp.old", ".other." + dead + ".0.tmp",
                                        tag + "0" + dead + ".4.tmp", tag + dead + ".05.tmp",
                                        "..values.0" + dead + ".1.tmp",
                                        "..values." + dead + ".1.tmp"};
    for (const std::set<std::string>* names : {&gone, &kept})
        for (const std::string& name : *names)
            m_box.WriteFile(folder + name, "REG_SZ\tName\tleft\n");
    ASSERT_EQ(YPlatformRegistrySetValue(key.get(), "Name", Value(Y_REG_SZ, "second")), 0);
    std::set<std::string> expected = kept;
    expected.insert(".values");
    EXPECT_EQ(Entries(m_box, folder), expected);
    YPlatformRegistryValue read;
    ASSERT_EQ(YPlatformRegistryGetValue(key.get(), "Name", read), 0);
    EXPECT_EQ(read.text, "second");
}

// Something that is no key's folder at a key's name, or no values file the store wrote at a key's
// values file, is named as the obstacle (EPERM): its owner can then remove it. It is neither
// written through nor read.
TEST_F(PlatformRegistry, WhatStandsAtAKeysNameOrItsValuesFileIsNamed)
{
    m_box.WriteFile("outside/values", "REG_SZ\tvictim\tprecious\n");
    const std::string outside = m_box.Path("outside/values");
    const struct {
        const char* what;
        std::string at;  // below the store
        std::function<void(const std::string& path)> plant;
    } cases[] = {
        {"a file at the key's name", "Product", [](const std::string& path) {
             std::ofstream{path} << "a file";
         }},
        {"a link at the key's name", "Product", [&](const std::string& path) {
             std::filesystem::create_symlink(m_box.Path("outside"), path);
         }},
        {"a pipe at the values file", "Product/.values", [](const std::string& path) {
             ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
         }},
        {"a link at the values file", "Product/.values", [&](const std::string& path) {
             std::filesystem::create_symlink(outside, path);
         }},
        {"a second name of a file", "Product/.values", [&](const std::string& path) {
             std::filesystem::create_hard_link(outside, path);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_box.Path("root/var"));
        m_box.MakeDirectory(kStore + (c.at == "Product" ? "" : "/Product"));
        c.plant(m_box.Path(kStore + "/" + c.at));
        YPlatformRegistryHandle key = nullptr;
        int error = YPlatformRegistryOpenKey(Y_HKEY_LOCAL_MACHINE, "Product", true, key);
        if (error == 0) {
            error = YPlatformRegistrySetValue(key, "Name", Value(Y_REG_SZ, "x"));
            YPlatformRegistryValue read;
            EXPECT_EQ(YPlatformRegistryGetValue(key, "victim", read), EPERM);
            YPlatformRegistryCloseKey(key);
        }
        EXPECT_EQ(error, EPERM);
        EXPECT_EQ(YPlatformRegistryLastObstacle().path, m_box.Path(kStore + "/" + c.at));
        EXPECT_FALSE(YPlatformRegistryLastObstacle().folder);
        EXPECT_EQ(m_box.ReadFile("outside/values"), "REG_SZ\tvictim\tprecious\n");
    }
}

TEST_F(PlatformRegistry, AKeyFolderSwappedForALinkIsNeverWrittenThrough)
{
    m_box.WriteFile("outside/.values", "REG_SZ\tvictim\tprecious\n");
    m_box.WriteFile("outside/Product/.values", "REG_SZ\tvictim\tprecious\n");
    const std::string before = YListTree(m_box.Path("outside"));
    m_box.MakeDirectory("held");
    ASSERT_TRUE(OpenKey(Y_HKEY_LOCAL_MACHINE, "Vendor\\Product", true));
    YLinkSwapRace race(m_box.Path(kStore + "/Vendor"), m_box.Path("outside"),
                       m_box.Path("held/Vendor"));
    auto storeAndDelete = [&] {
        Key key = OpenKey(Y_HKEY_LOCAL_MACHINE, "Vendor\\Product", true);
        const int stored =
            key ? YPlatformRegistrySetValue(key.get(), "victim", Value(Y_REG_SZ, "changed")) : -1;
        return stored != 0 ? stored : YPlatformRegistryDeleteKey(Y_HKEY_LOCAL_MACHINE, "Vendor\\Product");
    };
    race.Run(storeAndDelete);
    EXPECT_GT(race.Swaps(), 0);
    EXPECT_EQ(YListTree(m_box.Path("outside")), before);
    EXPECT_EQ(storeAndDelete(), 0) << "without the race";
}

// Whether a key could be made is judged on the folders the store would walk: a link or a file
// where a key's folder is leaves no place for one, even when what the link leads to is writable.
TEST_F(PlatformRegistry, WritabilityIsCheckedOnTheFoldersAKeyWouldBeMadeIn)
{
    // A handle keeps its levels as named, whatever becomes of their folders.
    Key key = OpenKey(Y_HKEY_LOCAL_MACHINE, "Vendor\\Product", true);
    ASSERT_TRUE(key);
    const std::string vendor = kStore + "/Vendor";
    const struct {
        const char* what;
        std::function<void()> make;
        int error;
    } cases[] = {
        {"no store yet", [] {}, 0},
        {"the key there", [&] { m_box.MakeDirectory(vendor + "/Product"); }, 0},
        {"only the level above", [&] { m_box.MakeDirectory(vendor); }, 0},
        {"a link where a key's folder is",
         [&] {
             m_box.MakeDirectory(kStore);
             m_box.MakeDirectory("outside/Product");
             m_box.MakeLink(m_box.Path("outside"), vendor);
         },
         ENOTDIR},
        {"a file where a key's folder is", [&] { m_box.WriteFile(vendor, ""); }, ENOTDIR},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(m_box.Path("root/var"));
        std::filesystem::remove_all(m_box.Path("outside"));
        c.make();
        EXPECT_EQ(YPlatformRegistryCheckWritable(key.get()), c.error) << c.what;
    }
    YPlatformRegistryDenyWrites(true);
    EXPECT_EQ(YPlatformRegistryCheckWritable(key.get()), EACCES);
}

// A holder that ends with a note in the lock's file leaves the file to the next holder, who reads
// the note; the last holder to empty it takes the file and the store's folders it made with it.
// The file and its folder are the holder's alone: no other user can open the file to hold it.
TEST_F(PlatformRegistry, ALockKeepsItsNoteForTheNextHolder)
{
    const std::string list = kStore + "/software/microsoft/windows/currentversion/uninstall";
    Key key = OpenKey(Y_HKEY_LOCAL_MACHINE, kList, false);
    YPlatformRegistryLock first;
    ASSERT_EQ(YPlatformRegistryTryLock(key.get(), "Product", first), 0);
    std::string note;
    EXPECT_EQ(YPlatformRegistryReadLockNote(first, 1024, note), 0);
    EXPECT_EQ(note, "");
    ASSERT_EQ(YPlatformRegistryAppendLockNote(first, "/a\n"), 0);
    ASSERT_EQ(YPlatformRegistryAppendLockNote(first, "/b\n"), 0);
    YPlatformRegistryUnlock(first);
    struct stat file {}, folder {};
    ASSERT_EQ(stat(m_box.Path(list + "/.locks/product.lock").c_str(), &file), 0);
    ASSERT_EQ(stat(m_box.Path(list + "/.locks").c_str(), &folder), 0);
    EXPECT_EQ(file.st_mode & 07777, 0600u);
    EXPECT_EQ(folder.st_mode & 07777, 0700u);

    YPlatformRegistryLock second;
    ASSERT_EQ(YPlatformRegistryTryLock(key.get(), "PRODUCT", second), 0);
    EXPECT_EQ(YPlatformRegistryReadLockNote(second, 1024, note), 0);
    EXPECT_EQ(note, "/a\n/b\n");
    EXPECT_EQ(YPlatformRegistryReadLockNote(second, 3, note), EFBIG);
    ASSERT_EQ(YPlatformRegistryClearLockNote(second), 0);
    YPlatformRegistryUnlock(second);
    EXPECT_FALSE(m_box.Exists("root/var/lib/ysetup")) << "the store's folders went with the file";
    EXPECT_TRUE(m_box.Exists("root/var/lib"));

    // A key of another product keeps the folders above it.
    Key other = OpenKey(key.get(), "Other", true);
    YPlatformRegistryLock third;
    ASSERT_EQ(YPlatformRegistryTryLock(key.get(), "Product", third), 0);
    YPlatformRegistryUnlock(third);
    EXPECT_EQ(Entries(m_box, list), std::set<std::string>{"Other"});
}

// A run killed while appending to its note can leave the last line cut short: the next holder's
// line starts a line of its own, and nothing of the cut one is left to be read as a folder.
TEST_F(PlatformRegistry, ALineAppendedToANoteNeverRunsIntoOneCutShort)
{
    const std::string list = kStore + "/software/microsoft/windows/currentversion/uninstall";
    const std::string longLine = "+/" + std::string(5000, 'l') + "\n";
    Key key = OpenKey(Y_HKEY_LOCAL_MACHINE, kList, false);
    const struct {
        const char* what;
        std::string left, kept;
    } cases[] = {
        {"a whole note", "+/own\n", "+/own\n"},
        {"a line cut after a whole one", "+/own\n+/cu", "+/own\n"},
        {"a cut line alone", "+/cu", ""},
        {"a cut uninstall", "+/own\n?temp/path\n-/ma", "+/own\n?temp/path\n"},
        {"a cut line longer than a read", "+/own\n+/" + std::string(9000, 'c'), "+/own\n"},
        {"a long whole line before the cut", longLine + "=1 2 temp/pa", longLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_box.Path("root/var"));
        m_box.WriteFile(list + "/.locks/product.lock", c.left);
        ASSERT_EQ(chmod(m_box.Path(list + "/.locks/product.lock").c_str(), 0600), 0);
        YPlatformRegistryLock second;
        ASSERT_EQ(YPlatformRegistryTryLock(key.get(), "Product", second), 0);
        ASSERT_EQ(YPlatformRegistryAppendLockNote(second, "+/second/run/folder\n"), 0);
        YPlatformRegistryUnlock(second);

        YPlatformRegistryLock after;
        ASSERT_EQ(YPlatformRegistryTryLock(key.get(), "Product", after), 0);
        std::string note;
        EXPECT_EQ(YPlatformRegistryReadLockNote(after, 1 << 16, note), 0);
        EXPECT_EQ(note, c.kept + "+/second/run/folder\n");
        ASSERT_EQ(YPlatformRegistryClearLockNote(after), 0);
        YPlatformRegistryUnlock(after);
    }
}

// An earlier build kept the lock's file beside the keys, open to others to read, so that anyone
// could hold it: the next holder takes its note over (its own cut line and the earlier one's
// dropped, so that no two run together) and removes it, also where only that file was left, but
// not while it is held. One that is not the user's own is named, and nothing is taken.
TEST_F(PlatformRegistry, TheLockAnEarlierBuildLeftIsTakenOver)
{
    const std::string list = kStore + "/software/microsoft/windows/currentversion/uninstall";
    Key key = OpenKey(Y_HKEY_LOCAL_MACHINE, kList, false);
    struct Case {
        const char* what;
        std::string own;  // the note of the lock's file in its folder, "-" for none
        std::string expected;
    } cases[] = {
        {"only the earlier file", "-", "+/made\n-/uninstalling\n"},
        {"a note of its own, cut short", "+/own\n+/cu", "+/own\n+/made\n-/uninstalling\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_box.Path("root/var"));
        m_box.WriteFile(list + "/.product.lock", "+/made\n-/uninstalling\n+/cut");
        ASSERT_EQ(chmod(m_box.Path(list + "/.product.lock").c_str(), 0644), 0);
        if (c.own != "-") {
            m_box.WriteFile(list + "/.locks/product.lock", c.own);
            ASSERT_EQ(chmod(m_box.Path(list + "/.locks/product.lock").c_str(), 0600), 0);
        }
        // Left by a killed run: the sweep's way of taking it.
        YPlatformRegistryLock lock;
        ASSERT_EQ(YPlatformRegistryTryLock(key.get(), "Product", lock, true), 0);
        std::string note;
        EXPECT_EQ(YPlatformRegistryReadLockNote(lock, 1024, note), 0);
        EXPECT_EQ(note, c.expected);
        EXPECT_FALSE(m_box.Exists(list + "/.product.lock"));
        ASSERT_EQ(YPlatformRegistryClearLockNote(lock), 0);
        YPlatformRegistryUnlock(lock);
        EXPECT_FALSE(m_box.Exists("root/var/lib/ysetup"));
    }

    // Held (a run of the earlier build still writing it, or anyone who may read it): it is left
    // for a later holder, neither read nor waited for.
    std::filesystem::remove_all(m_box.Path("root/var"));
    m_box.WriteFile(list + "/.product.lock", "+/made\n");
    const int earlier = open(m_box.Path(list + "/.product.lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(earlier, 0);
    ASSERT_EQ(flock(earlier, LOCK_EX | LOCK_NB), 0);
    {
        YPlatformRegistryLock lock;
        ASSERT_EQ(YPlatformRegistryTryLock(key.get(), "Product", lock), 0);
        std::string note;
        EXPECT_EQ(YPlatformRegistryReadLockNote(lock, 1024, note), 0);
        EXPECT_EQ(note, "");
        YPlatformRegistryUnlock(lock);
    }
    close(earlier);
    EXPECT_EQ(m_box.ReadFile(list + "/.product.lock"), "+/made\n");
    std::filesystem::remove_all(m_box.Path("root/var"));

    // Judged as a values file is: another name of a file elsewhere, or a file others may write,
    // is not the store's own.
    const struct {
        const char* what;
        std::function<void(const std::string& path)> plant;
    } refused[] = {
        {"another name of a file elsewhere",
         [&](const std::string& path) {
             ASSERT_EQ(link(m_box.Path("outside/file").c_str(), path.c_str()), 0);
         }},
        {"a file others may write",
         [&](const std::string& path) {
             std::filesystem::copy_file(m_box.Path("outside/file"), path);
             ASSERT_EQ(chmod(path.c_str(), 0666), 0);
         }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_box.Path("root/var"));
        m_box.WriteFile("outside/file", "+/elsewhere\n");
        m_box.MakeDirectory(list);
        c.plant(m_box.Path(list + "/.product.lock"));
        for (const bool onlyLeft : {false, true}) {
            YPlatformRegistryLock lock;
            EXPECT_EQ(YPlatformRegistryTryLock(key.get(), "Product", lock, onlyLeft), EPERM);
            EXPECT_EQ(YPlatformRegistryLastObstacle().path, m_box.Path(list + "/.product.lock"));
            EXPECT_EQ(lock.fd, -1);
        }
        EXPECT_EQ(m_box.ReadFile(list + "/.product.lock"), "+/elsewhere\n");
        EXPECT_FALSE(m_box.Exists(list + "/.locks"));
    }
}

// The lock's file is removed from the folder it was made in, and only while it is the file
// locked: a key's folder swapped for a link, or another file put at the lock's name, is left.
TEST_F(PlatformRegistry, UnlockingRemovesOnlyTheLockedFileWhereItWasMade)
{
    const std::string list = kStore + "/software/microsoft/windows/currentversion/uninstall";
    const struct {
        const char* what;
        std::function<void()> swap;
        std::string gone, kept;
    } cases[] = {
        {"the key's folder swapped for a link",
         [&] {
             std::filesystem::rename(m_box.Path(list), m_box.Path("held"));
             m_box.MakeLink(m_box.Path("outside"), list);
         },
         "held/.locks/product.lock", "outside/.locks/product.lock"},
        {"another file at the lock's name",
         [&] {
             std::filesystem::rename(m_box.Path(list + "/.locks/product.lock"),
                                     m_box.Path("held.lock"));
             m_box.MakeLink(m_box.Path("outside/.locks/product.lock"),
                            list + "/.locks/product.lock");
         },
         "", list + "/.locks/product.lock"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(m_box.Path("root/var"));
        std::filesystem::remove_all(m_box.Path("held"));
        std::filesystem::remove_all(m_box.Path("held.lock"));
        m_box.WriteFile("outside/.locks/product.lock", "the user's");
        const std::string before = YListTree(m_box.Path("outside"));
        Key key = OpenKey(Y_HKEY_LOCAL_MACHINE, kList, false);
        YPlatformRegistryLock lock;
        ASSERT_EQ(YPlatformRegistryTryLock(key.get(), "Product", lock), 0) << c.what;
        c.swap();
        YPlatformRegistryUnlock(lock);
        EXPECT_EQ(lock.fd, -1) << c.what;
        EXPECT_EQ(YListTree(m_box.Path("outside")), before) << c.what;
        if (!c.gone.empty()) {
            EXPECT_FALSE(m_box.Exists(c.gone)) << c.what << ": the lock's file stayed";
        }
        EXPECT_TRUE(std::filesystem::is_symlink(m_box.Path(c.kept))
                    || std::filesystem::is_regular_file(m_box.Path(c.kept)))
            << c.what;
    }
}

// Two processes taking and giving back one lock on an otherwise empty store: each gives back the
// store's folders it leaves empty, which the other may have just made on its way to the lock. A
// try ends with the lock or with "held", never with a folder gone from under it.
TEST_F(PlatformRegistry, LockingWhileAnotherProcessGivesItsLockBackFindsItsFolders)
{
    constexpr int kRounds = 1000;
    auto round = [] {
        Key list = OpenKey(Y_HKEY_LOCAL_MACHINE, kList, false);
        if (!list)
            return EINVAL;
        YPlatformRegistryLock lock;
        const int error = YPlatformRegistryTryLock(list.get(), "Product", lock);
        YPlatformRegistryUnlock(lock);
        return error == EWOULDBLOCK ? 0 : error;
    };
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        int error = 0;
        for (int i = 0; i < kRounds && error == 0; ++i)
            error = round();
        _exit(error & 0xFF);
    }
    int error = 0;
    for (int i = 0; i < kRounds && error == 0; ++i)
        error = round();
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_EQ(error, 0) << std::strerror(error);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << std::strerror(WEXITSTATUS(status));
    EXPECT_FALSE(m_box.Exists("root/var/lib/ysetup"));
}

// A key whose deletion a kill cut short stays in the folder it was moved aside to until a sweep,
// which takes only what no deletion holds: a key still being deleted (its process holds the lock
// file inside, the process's alone), and a link or a file of such a name, stay. What anyone else
// holds keeps nothing: a lock on the folder itself, or on a lock file others may open. A deletion
// sweeps what it finds beside it too.
TEST_F(PlatformRegistry, ASweepTakesWhatKilledDeletionsLeftAndNothingElse)
{
    Key list = OpenKey(Y_HKEY_LOCAL_MACHINE, kList, false);
    Key kept = OpenKey(list.get(), "Kept", true);
    ASSERT_EQ(YPlatformRegistrySetValue(kept.get(), "DisplayName", Value(Y_REG_SZ, "kept")), 0);
    const std::string folder = kStore + "/software/microsoft/windows/currentversion/uninstall";
    // Moved aside whole, half deleted, and made but not yet taken.
    m_box.WriteFile(folder + "/.deleted.4242.0/.values", "REG_SZ\tDisplayName\tgone\n");
    m_box.WriteFile(folder + "/.deleted.4242.1/.values.tmp-abc123", "REG_SZ\t");
    m_box.MakeDirectory(folder + "/.deleted.4242.2");
    const auto holding = [&](const std::string& path, int flags, mode_t mode) {
        const int fd = open(m_box.Path(path).c_str(), flags | O_CLOEXEC, mode);
        EXPECT_GE(fd, 0) << path;
        EXPECT_EQ(fchmod(fd, mode), 0);
        EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << path;
        return fd;
    };
    // Held as a deletion holds it, and held in ways anyone who may read can.
    m_box.WriteFile(folder + "/.deleted.77.0/.values", "REG_SZ\tDisplayName\tgoing\n");
    const int deleting =
        holding(folder + "/.deleted.77.0/.deleting", O_RDWR | O_CREAT | O_EXCL, 0600);
    m_box.WriteFile(folder + "/.deleted.78.0/.values", "REG_SZ\tDisplayName\theld\n");
    const int heldFolder = holding(folder + "/.deleted.78.0", O_RDONLY | O_DIRECTORY, 0755);
    m_box.WriteFile(folder + "/.deleted.79.0/.values", "REG_SZ\tDisplayName\topen\n");
    const int openFile =
        holding(folder + "/.deleted.79.0/.deleting", O_RDWR | O_CREAT | O_EXCL, 0644);
    // Not the store's.
    m_box.WriteFile("outside/inner/file", "the user's");
    m_box.MakeDirectory("outside/empty");
    m_box.MakeLink(m_box.Path("outside"), folder + "/.deleted.link");
    m_box.WriteFile(folder + "/.deleted.file", "a file");
    // Folders named like them (the name a deletion gives is exact), and one of another user's.
    std::set<std::string> lookAlikes = {".deleted.x", ".deleted.012.0", ".deleted.5",
                                        ".deleted.4242.0.bak", ".deleted.0.1", ".deleted."};
    for (const std::string& name : lookAlikes)
        m_box.WriteFile(folder + "/" + name + "/notes.txt", "theirs");
    if (geteuid() == 0) {
        m_box.WriteFile(folder + "/.deleted.90.0/notes.txt", "theirs");
        ASSERT_EQ(chown(m_box.Path(folder + "/.deleted.90.0").c_str(), 65534, 65534), 0);
        lookAlikes.insert(".deleted.90.0");
    }
    const std::string outside = YListTree(m_box.Path("outside"));

    EXPECT_EQ(YPlatformRegistrySweepDeletedKeys(list.get()), 0);
    std::set<std::string> stay = {"Kept", ".deleted.77.0", ".deleted.link", ".deleted.file"};
    stay.insert(lookAlikes.begin(), lookAlikes.end());
    EXPECT_EQ(Entries(m_box, folder), stay);
    for (const std::string& name : lookAlikes)
        EXPECT_EQ(m_box.ReadFile(folder + "/" + name + "/notes.txt"), "theirs") << name;
    EXPECT_TRUE(m_box.Exists(folder + "/.deleted.77.0/.values"));
    EXPECT_EQ(YListTree(m_box.Path("outside")), outside);
    close(heldFolder);
    close(openFile);

    // Its process killed, the lock goes with it.
    close(deleting);
    ASSERT_EQ(YPlatformRegistryDeleteKey(list.get(), "Kept"), 0);
    stay.erase("Kept");
    stay.erase(".deleted.77.0");
    EXPECT_EQ(Entries(m_box, folder), stay);
    EXPECT_EQ(YListTree(m_box.Path("outside")), outside);
}

// Deleting a key waits only for another deletion of the store's: a lock anyone who may read holds
// on the key's folder, or on a file of another user's at the name of the deletion's lock, holds
// nothing up; a second deletion of one key waits for the first and finds the key gone.
TEST_F(PlatformRegistry, DeletingAKeyWaitsOnlyForAnotherDeletion)
{
    const std::string folder = kStore + "/software/microsoft/windows/currentversion/uninstall";
    Key list = OpenKey(Y_HKEY_LOCAL_MACHINE, kList, false);
    {
        Key product = OpenKey(list.get(), "Product", true);
        ASSERT_EQ(YPlatformRegistrySetValue(product.get(), "DisplayName", Value(Y_REG_SZ, "p")), 0);
    }
    const int heldFolder =
        open(m_box.Path(folder + "/Product").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(heldFolder, 0);
    ASSERT_EQ(flock(heldFolder, LOCK_EX | LOCK_NB), 0);
    const int planted = open(m_box.Path(folder + "/Product/.deleting").c_str(),
                             O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(planted, 0);
    ASSERT_EQ(fchown(planted, 65534, 65534), 0);
    ASSERT_EQ(flock(planted, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(YPlatformRegistryDeleteKey(list.get(), "Product"), 0);
    EXPECT_FALSE(m_box.Exists(folder + "/Product"));
    close(heldFolder);
    close(planted);

    // A deletion of the store's holding the lock: the second one waits for it.
    {
        Key product = OpenKey(list.get(), "Product", true);
        ASSERT_EQ(YPlatformRegistrySetValue(product.get(), "DisplayName", Value(Y_REG_SZ, "p")), 0);
    }
    const int first = open(m_box.Path(folder + "/Product/.deleting").c_str(),
                           O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(first, 0);
    ASSERT_EQ(flock(first, LOCK_EX | LOCK_NB), 0);
    std::atomic<int> result{-1};
    std::thread second([&] { result = YPlatformRegistryDeleteKey(list.get(), "Product"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(result.load(), -1) << "the second deletion did not wait";
    // The first deletion ends: the key is gone by then.
    std::filesystem::rename(m_box.Path(folder + "/Product"), m_box.Path(folder + "/.deleted.1.0"));
    std::filesystem::remove_all(m_box.Path(folder + "/.deleted.1.0"));
    close(first);
    second.join();
    EXPECT_EQ(result.load(), ENOENT);
}

// A process killed while it removed the store's folders left empty leaves some of them, the
// deepest gone or not: the sweep takes those that are empty, and stops at one holding anything.
TEST_F(PlatformRegistry, ASweepTakesTheEmptyStoreFoldersAKilledRunLeft)
{
    Key list = OpenKey(Y_HKEY_LOCAL_MACHINE, kList, false);
    ASSERT_TRUE(list);
    const std::string levels = kStore + "/software/microsoft/windows/currentversion";
    for (const std::string& left : {levels + "/uninstall", levels, kStore + "/software"}) {
        SCOPED_TRACE(left);
        m_box.MakeDirectory(left);
        EXPECT_EQ(YPlatformRegistrySweepDeletedKeys(list.get()), 0);
        EXPECT_EQ(Entries(m_box, "root/var/lib"), std::set<std::string>{});
    }
    // A key of anyone else's keeps the folders above it.
    m_box.MakeDirectory(levels + "/uninstall");
    m_box.MakeDirectory(kStore + "/software/Vendor");
    EXPECT_EQ(YPlatformRegistrySweepDeletedKeys(list.get()), 0);
    EXPECT_EQ(Entries(m_box, kStore + "/software"), std::set<std::string>{"Vendor"});
}
