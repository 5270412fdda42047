#pragma once
// Test helper of the X11 whole-program runs: the environment that shows a program on an Xvfb
// server of the test's own, and the start of a script that runs it in the background. Such a
// script waits for windows as long as they take while its program runs; the run itself is bound
// by the test's deadline (YTestSecondsLeft), so a slow machine never fails it.
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/support/YTestDeadline.h"
#include "tests/support/YXvfbServer.h"

#include <map>
#include <string>

namespace e2e {

// The demo product's installer in box, "quillmere-setup" (the real program in front of its
// payload, "setup.dat" beside it): its path.
inline std::string BuildDemoInstaller(const YTestSandbox& box)
{
    auto Y = [](const std::string& text) { return YFromSystemText(text); };
    YPackBuild(Y(DemoFolder() + "/install.xml"), Y(DemoFolder() + "/files"), Y(box.Path("setup.dat")));
    YPackWriteSfx(Y(Executable()), Y(box.Path("setup.dat")), Y(box.Path("quillmere-setup")));
    fs::permissions(box.Path("quillmere-setup"), fs::perms(0755));
    return box.Path("quillmere-setup");
}

// The real X11 backend on server's display.
inline std::map<std::string, std::string> X11Environment(const YXvfbServer& server)
{
    return {{"DISPLAY", server.Display()}, {"Y_WINDOW_BACKEND", ""}};
}

// Script lines that start program in the background, its output into log, its process id in the
// shell variable name, and kill it when the script ends however it ends.
inline std::string X11BackgroundProgram(const std::string& program, const std::string& log,
                                        const std::string& name)
{
    return "'" + program + "' > '" + log + "' 2>&1 &\n" + name + "=$!\n"
           + "trap 'kill -KILL $" + name + " 2>/dev/null' EXIT\n";
}

// Script lines of a shell function: "window PID SEARCH..." prints the first window that
// "xdotool search SEARCH..." finds once there is one, and fails as soon as the process PID has
// ended.
inline std::string X11WindowFunction()
{
    return "window() {\n"
           "  pid=$1\n"
           "  shift\n"
           "  while kill -0 \"$pid\" 2>/dev/null; do\n"
           "    found=$(xdotool search \"$@\" 2>/dev/null | head -n 1)\n"
           "    [ -n \"$found\" ] && { echo \"$found\"; return 0; }\n"
           "    sleep 0.1\n"
           "  done\n"
           "  return 1\n"
           "}\n";
}

} // namespace e2e
