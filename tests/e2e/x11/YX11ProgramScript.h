#pragma once
// Test helper of the X11 whole-program runs: the environment that shows a program on an Xvfb
// server of the test's own, and the start of a script that runs it in the background.
#include "tests/support/YXvfbServer.h"

#include <map>
#include <string>

namespace e2e {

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

} // namespace e2e
