// Staged changes on their own, where a test must interfere between their steps: an undo that
// cannot be done, and a file system that cannot swap two names.
#include "app/YStagedChanges.h"
#include "core/YException.h"
#include "core/YSystemText.h"
#include "tests/app/YRefuseExchange.h"
#include "tests/support/YReadFile.h"
#include "tests/support/YTestSandbox.h"

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* kMarker = ".ysetup-partial-";

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Every file below folder with its bytes.
std::map<std::string, std::string> Files(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && !entry.is_symlink())
            files[fs::relative(entry.path(), folder).string()] = YReadFile(entry.path().string());
    return files;
}

class YStagedChangesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_box.MakeDirectory("product/dir");
        ASSERT_EQ(m_base.Open(m_box.Path("product")), 0);
    }
    std::string Dir(const std::string& name = "") const
    {
        return m_box.Path("product/dir") + (name.empty() ? "" : "/" + name);
    }
    // A whole new file for name in the folder "dir", in a temporary named as the processor names
    // them; its name.
    std::string Temporary(const std::string& name, const std::string& bytes)
    {
        const std::string temporary = name + kMarker + "test" + std::to_string(++m_temporaries);
        Write(Dir(temporary), bytes);
        return temporary;
    }

    YTestSandbox m_box;
    YPlatformDirectory m_base;
    int m_temporaries = 0;
};

TEST_F(YStagedChangesTest, AnUndoThatCannotBeDoneKeepsTheOldFile)
{
    // Once committed, something changes the folder before the changes are dropped: the file that
    // holds the old one must stay, wherever the undo left it.
    struct Case {
        const char* what;
        bool replace;  // else a delete
        std::function<void(YTestSandbox&)> interfere;
        const char* folder;  // where the old file must still be afterwards
    };
    const Case cases[] = {
        {"the new file removed", true,
         [](YTestSandbox& box) { fs::remove(box.Path("product/dir/a")); }, "product/dir"},
        {"the folder swapped for a link", true,
         [](YTestSandbox& box) {
             fs::rename(box.Path("product/dir"), box.Path("product/moved"));
             fs::create_symlink(box.Path("outside"), box.Path("product/dir"));
         },
         "product/moved"},
        {"a folder at the deleted name", false,
         [](YTestSandbox& box) { box.MakeDirectory("product/dir/a/inside"); }, "product/dir"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        fs::remove_all(m_box.Path("product"));
        m_box.MakeDirectory("product/dir");
        m_box.MakeDirectory("outside");
        Write(m_box.Path("outside/a"), "outside");
        Write(Dir("a"), "old");
        ASSERT_EQ(m_base.Open(m_box.Path("product")), 0);
        {
            YStagedChanges changes;
            if (row.replace)
                changes.Replace(m_base, "dir", YFromSystemText(Dir()), Temporary("a", "new"), "a");
            else
                changes.Delete(m_base, "dir", YFromSystemText(Dir()), "a");
            changes.Commit();
            row.interfere(m_box);
        }
        int old = 0;
        for (const auto& [path, bytes] : Files(m_box.Path(row.folder)))
            old += bytes == "old";
        EXPECT_EQ(old, 1);
        EXPECT_EQ(YReadFile(m_box.Path("outside/a")), "outside");
    }
}

// In a child process whose file system cannot swap two names, runs body; its exit status, or -1.
int WithoutExchange(const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child == 0) {
        if (!YRefuseExchange())
            _exit(90);
        int status = 91;
        try {
            status = body();
        } catch (...) {
        }
        _exit(status);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST_F(YStagedChangesTest, WithoutASwapTheOldFileIsMovedAsideFirst)
{
    if (kYRefuseExchangeArch == 0)
        GTEST_SKIP() << "no system call filter for this architecture";
    struct Case {
        bool keep;
        std::map<std::string, std::string> expected;
    };
    const Case cases[] = {
        {true, {{"a", "new a"}, {"p", "new p"}, {"pbackup", "old p"}, {"same", "same"}}},
        {false, {{"a", "old a"}, {"p", "old p"}, {"d", "old d"}, {"same", "same"}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.keep ? "kept" : "undone");
        fs::remove_all(Dir());
        m_box.MakeDirectory("product/dir");
        for (const char* name : {"a", "p", "d"})
            Write(Dir(name), std::string("old ") + name);
        Write(Dir("same"), "same");
        const std::string a = Temporary("a", "new a");
        const std::string p = Temporary("p", "new p");
        const int status = WithoutExchange([&] {
            YPlatformDirectory folder;
            if (m_base.OpenPath("dir", false, folder) != 0 || folder.Exchange("a", "same") != EINVAL)
                return 2;
            YStagedChanges changes;
            changes.Replace(m_base, "dir", YFromSystemText(Dir()), a, "a");
            changes.Replace(m_base, "dir", YFromSystemText(Dir()), p, "p", "pbackup");
            changes.Delete(m_base, "dir", YFromSystemText(Dir()), "d");
            changes.Commit();
            if (row.keep)
                changes.Keep();
            return 0;
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Files(Dir()), row.expected);
    }
}

} // namespace
