// The whole program over the demo product whose places lie two levels and more below folders
// that are missing (its program folder in "acme/tools" below the system's folder of programs, and
// neither the menus' folder nor the two levels above it, as on a new account): a first
// installation killed at each call that gives a new folder or file its mode leaves levels above a
// place made, or their temporaries (a folder's mode is set between noting it and renaming it into
// place, after the level above was made); the installation run again and the uninstaller after it
// leave nothing.
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/support/YSyscallKillPoint.h"

#include <set>
#include <string>
#include <vector>

namespace e2e {
namespace {

using At = std::function<bool(const YSyscallKillCall&)>;

class YKilledDeepPlaces : public YWholeProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_server.Error(), "");
        std::string definition = ReadFile(DemoFolder() + "/install.xml");
        const std::string main = "default=\"{programfiles}/Quillmere Notes\"";
        const size_t at = definition.find(main);
        ASSERT_NE(at, std::string::npos);
        definition.replace(at, main.size(),
                           "default=\"{programfiles}/acme/tools/Quillmere Notes\"");
        const std::string opening = "<install ";
        ASSERT_NE(definition.find(opening), std::string::npos);
        definition.insert(definition.find(opening) + opening.size(),
                          "updateaddress=\"" + m_server.Address() + "\" ");
        m_box.WriteFile("build/install.xml", definition);
        YPackBuild(Y(Path("build/install.xml")), Y(DemoFolder() + "/files"),
                   Y(Path("build/setup.dat")));
        YPackWriteMD5(Y(Path("build/setup.dat")));
        YPackWriteSfx(Y(Executable()), Y(Path("build/setup.dat")),
                      Y(Path("build/quillmere-setup")));
        fs::permissions(Path("build/quillmere-setup"), fs::perms(0755));
        MakeSystemFolders();
        fs::remove_all(Root("usr"));
        m_before = Sandbox();
    }

    std::string DeepMain(const std::string& relative) const
    {
        return Root("opt/acme/tools/Quillmere Notes/" + relative);
    }

    Ending InstallKilled(At at)
    {
        m_server.SetIndex("<updates/>");
        Script script;
        script.act = &AcceptDefaults;
        script.beforeEntry = [at] { return YKillAtSyscall(at); };
        return Entry(Path("build/quillmere-setup"), {}, std::move(script));
    }

    std::set<std::string> m_before;
};

} // namespace

TEST_F(YKilledDeepPlaces, AtEachModeTheNextInstallationAndUninstallLeaveNothing)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    const std::string calls = Path("calls");
    const Ending whole = InstallKilled([calls](const YSyscallKillCall& call) {
        if (call.kind == YSyscallKillCall::SetMode)
            AppendLine(calls, call.name + "\n");
        return false;
    });
    ASSERT_FALSE(whole.killed) << ReadFile(Path("log"));
    ASSERT_EQ(whole.status, 0) << Err();
    ASSERT_TRUE(fs::exists(DeepMain("quillmere.sh")));
    ASSERT_TRUE(fs::is_directory(Root("usr/share/applications/Quillmere Notes")));
    const std::vector<std::string> names = Lines(ReadFile(calls));
    ASSERT_GT(names.size(), 10u);

    for (size_t point = 1; point <= names.size(); ++point) {
        SCOPED_TRACE("killed before call " + std::to_string(point) + " of "
                     + std::to_string(names.size()) + ", \"" + names[point - 1] + "\"");
        for (const char* part : {"root", "home"})
            fs::remove_all(Path(part));
        MakeSystemFolders();
        fs::remove_all(Root("usr"));
        const Ending killed =
            InstallKilled([point, seen = size_t(0)](const YSyscallKillCall& call) mutable {
                return call.kind == YSyscallKillCall::SetMode && ++seen == point;
            });
        ASSERT_TRUE(killed.killed) << "ended by itself: " << ReadFile(Path("log"));
        const Ending again = Install();
        ASSERT_FALSE(again.killed) << ReadFile(Path("log"));
        EXPECT_EQ(again.status, 0) << Err();
        const Ending removed =
            Entry(DeepMain("setup.exe"), {}, Pressing("uninstaller", "Uninstall"));
        ASSERT_FALSE(removed.killed) << ReadFile(Path("log"));
        EXPECT_EQ(removed.status, 0) << Err();
        EXPECT_EQ(Log(), (std::vector<std::string>{"window uninstaller",
                                                   "box Uninstallation has been completed."}));
        EXPECT_EQ(Sandbox(), m_before);
    }
}

} // namespace e2e
