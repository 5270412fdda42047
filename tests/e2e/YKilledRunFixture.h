#pragma once
// Test helper of the whole-program runs killed at a system call: a whole run first records the
// calls of a kind, one line each, then a run is killed before each of them in turn. The demo's
// installer and uninstaller run so, and the sandbox is put back as it was before installation.
#include "platform/YPlatformSanitizer.h"
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/support/YSyscallKillPoint.h"

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// Picks a call the watcher is handed: the one a run is killed before, or one to record.
using At = std::function<bool(const YSyscallKillCall&)>;

// Every call the watcher is handed.
inline bool EveryCall(const YSyscallKillCall&) { return true; }

// A call that gives a new folder or file its mode.
inline bool SetsMode(const YSyscallKillCall& call)
{
    return call.kind == YSyscallKillCall::SetMode;
}

// The point-th call pick accepts (from 1). Each run counts anew, in its own child's copy.
inline At KillAtCall(At pick, size_t point)
{
    return [pick = std::move(pick), point, seen = size_t(0)](const YSyscallKillCall& call) mutable {
        return pick(call) && ++seen == point;
    };
}

// The points, from 1 to count, a loop kills a run at: every one. Under AddressSanitizer each run
// costs several times as much, and the sanitizer looks at the same code whichever point a run
// ends at: there every third point and the last are tried (the normal build tries them all).
inline std::vector<size_t> KillPoints(size_t count)
{
    constexpr size_t step = Y_ASAN ? 3 : 1;
    std::vector<size_t> points;
    for (size_t point = 1; point <= count; point += step)
        points.push_back(point);
    if (!points.empty() && points.back() != count)
        points.push_back(count);
    return points;
}

// Kills nothing: appends a line to the file calls for each call pick accepts (what line makes of
// it, else its name), so that the lines of a whole run count the points to kill a run at.
inline At RecordCalls(const std::string& calls, At pick,
                      std::function<std::string(const YSyscallKillCall&)> line = {})
{
    return [calls, pick = std::move(pick), line = std::move(line)](const YSyscallKillCall& call) {
        if (pick(call))
            AppendLine(calls, (line ? line(call) : call.name) + "\n");
        return false;
    };
}

class YKilledRunTest : public YWholeProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_server.Error(), "");
        BuildInstaller();
        MakeSystemFolders();
        m_before = Sandbox();
    }

    // The sandbox as it was before anything was installed.
    void RestoreBefore()
    {
        for (const char* part : {"root", "home"})
            fs::remove_all(Path(part));
        MakeSystemFolders();
    }

    // The installer accepting every default, killed before the call at picks.
    Ending InstallKilled(At at)
    {
        m_server.SetIndex("<updates/>");
        Script script;
        script.act = &AcceptDefaults;
        script.beforeEntry = [at] { return YKillAtSyscall(at); };
        return Entry(Path("build/quillmere-setup"), {}, std::move(script));
    }

    // The uninstaller with its button pressed (the product's copy at program, by default the
    // demo's in its usual place); with at, killed before the call it picks.
    Ending Uninstall(At at = {}, const std::string& program = "")
    {
        Script script = Pressing("uninstaller", "Uninstall");
        if (at)
            script.beforeEntry = [at] { return YKillAtSyscall(at); };
        return Entry(program.empty() ? Main("setup.exe") : program, {}, std::move(script));
    }

    // An update or package run from the disk (the program at path) with Process pressed; with at,
    // killed before the call it picks.
    Ending RunPackage(const std::string& path, At at = {})
    {
        Script script = Pressing("updateinstaller", "Process");
        if (at)
            script.beforeEntry = [at] { return YKillAtSyscall(at); };
        return Entry(path, {}, std::move(script));
    }

    // The uninstaller says that everything went, and nothing of the product is left.
    void UninstallLeavesNothing(const std::string& program = "")
    {
        const Ending removed = Uninstall({}, program);
        ASSERT_FALSE(removed.killed) << ReadFile(Path("log"));
        EXPECT_EQ(removed.status, 0) << Err();
        EXPECT_EQ(Log(), (std::vector<std::string>{"window uninstaller", kEverythingRemoved}));
        EXPECT_EQ(Sandbox(), m_before);
    }

    // The installer run again, every default accepted, and then the uninstaller leave nothing.
    void InstallAgainAndUninstall(const std::string& program = "")
    {
        const Ending again = Install();
        ASSERT_FALSE(again.killed) << ReadFile(Path("log"));
        EXPECT_EQ(again.status, 0) << ReadFile(Path("log")) << Err();
        UninstallLeavesNothing(program);
    }

    // The installer killed before each call pick accepts in turn (KillPoints of the calls a whole
    // run, which must succeed, counts first), each run after prepare puts the sandbox as it must
    // find it, and then followed by after.
    void KillEachInstallation(const At& pick, const std::function<void()>& prepare,
                              const std::function<void()>& after)
    {
        const std::string calls = Path("calls");
        fs::remove(calls);
        const Ending whole = InstallKilled(RecordCalls(calls, pick));
        ASSERT_FALSE(whole.killed) << ReadFile(Path("log"));
        ASSERT_EQ(whole.status, 0) << Err();
        const std::vector<std::string> names = Lines(ReadFile(calls));
        ASSERT_GT(names.size(), 10u);
        for (const size_t point : KillPoints(names.size())) {
            SCOPED_TRACE("killed before call " + std::to_string(point) + " of "
                         + std::to_string(names.size()) + ", \"" + names[point - 1] + "\"");
            prepare();
            const Ending killed = InstallKilled(KillAtCall(pick, point));
            ASSERT_TRUE(killed.killed) << "ended by itself: " << ReadFile(Path("log"));
            ASSERT_NO_FATAL_FAILURE(after());
        }
    }

    static constexpr const char* kEverythingRemoved = "box Uninstallation has been completed.";

    std::set<std::string> m_before;
};

} // namespace e2e
