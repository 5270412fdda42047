// The shipped program starts on a machine that has only the C library, X11 and OpenSSL: every
// library the loader would bring in for the built ysetup is one of those.
#include "tests/e2e/YWholeProgramFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace e2e {
namespace {

TEST(YStandaloneProgram, NeedsOnlyTheCLibraryX11AndOpenSSL)
{
    const std::set<std::string> allowed = {
        "linux-vdso.so.1", "ld-linux-x86-64.so.2", "libc.so.6", "libm.so.6", "libpthread.so.0",
        "libdl.so.2",
        // X11 and what its libraries load themselves.
        "libX11.so.6", "libXext.so.6", "libXrandr.so.2", "libXrender.so.1", "libxcb.so.1",
        "libXau.so.6", "libXdmcp.so.6", "libbsd.so.0", "libmd.so.0",
        "libssl.so.3", "libcrypto.so.3",
#ifdef Y_TEST_SHARED_CXX_RUNTIME
        // Sanitized builds keep the shared C++ runtime their own runtimes expect.
        "libstdc++.so.6", "libgcc_s.so.1", "librt.so.1", "libtsan.so.2", "libasan.so.8",
        "libubsan.so.1",
#endif
    };
    YTestSandbox box;
    const ProgramRun run = RunExecutable("/usr/bin/ldd", {Executable()}, box.Path(), box.Path("ldd"), {}, 30);
    ASSERT_EQ(run.ending.status, 0) << run.out << run.err;
    std::istringstream lines(run.out);
    std::string line;
    int libraries = 0;
    while (std::getline(lines, line)) {
        // "\tlibX11.so.6 => /lib/x86_64-linux-gnu/libX11.so.6 (0x...)" or "\t/lib64/ld-linux-x86-64.so.2 (0x...)"
        std::istringstream words(line);
        std::string name;
        if (!(words >> name))
            continue;
        name = name.substr(name.rfind('/') + 1);
        ++libraries;
        EXPECT_TRUE(allowed.count(name)) << name << " is needed:\n" << run.out;
    }
    EXPECT_GE(libraries, 3) << run.out;  // the loader, the C library and libX11 at least
}

} // namespace
} // namespace e2e
