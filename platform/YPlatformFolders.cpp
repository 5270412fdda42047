/*
 * Maps a folder kind to a Linux path built from the environment, which is read anew at each call.
 * Machine-wide paths are appended to the system root; per-user ones come from an absolute XDG
 * variable or from $HOME. Only kinds 3 and 15 look at the file system, so the other paths are
 * returned whether or not they exist. The output string is assigned only on the way to returning
 * 0: a failing call leaves the caller's value as it was.
 */
#include "platform/YPlatformFolders.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace {

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    // Unset and set-but-empty both become "", because a std::string must not be built from a null
    // pointer.
    return value ? value : "";
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

// "" for "/", so that "<root>/opt" becomes "/opt".
std::string SystemRoot() { return WithoutTrailingSlashes(Variable("Y_SYSTEM_ROOT")); }

bool IsDirectory(const std::string& path)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a directory counts; a failing stat counts as no
    // directory.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// $HOME joined with below ("" for $HOME itself), or ENOENT without $HOME.
int UnderHome(const char* below, std::string& folder)
{
    std::string home = Variable("HOME");
    // Tested before the slashes go, since HOME="/" is valid and also ends up empty.
    if (home.empty())
        return ENOENT;
    home = WithoutTrailingSlashes(home);
    // "/home/a/" with "/Desktop" gives "/home/a/Desktop"; "/" with "/Desktop" gives "/Desktop",
    // and "/" with nothing below gives "/" instead of "".
    folder = home.empty() && !*below ? "/" : home + below;
    return 0;
}

// An XDG variable holding an absolute path (relative values are to be ignored), else $HOME/below.
int XdgOrHome(const char* variable, const char* below, std::string& folder)
{
    std::string value = Variable(variable);
    if (!value.empty() && value[0] == '/') {
        folder = value;
        return 0;
    }
    return UnderHome(below, folder);
}

} // namespace

int YPlatformGetFolder(int kind, std::string& folder)
{
    const std::string root = SystemRoot();
    auto machine = [&](const char* below) {
        folder = root + below;
        return 0;
    };
    switch (kind) {
    case 0: return machine("/var/lib");
    case 1: return XdgOrHome("XDG_DATA_HOME", "/.local/share", folder);
    case 2: return UnderHome("", folder);
    case 3: {
        // Linux has no machine-wide documents folder of its own: it is there only when made.
        std::string documents = root + "/srv/documents";
        if (!IsDirectory(documents))
            return ENOENT;
        folder = documents;
        return 0;
    }
    case 4: return XdgOrHome("XDG_DOCUMENTS_DIR", "/Documents", folder);
    case 5: return machine("/opt");
    case 6: return machine("/opt/common");
    case 7:
    case 9: return machine("/usr/share/applications");
    case 8:
    case 10: return UnderHome("/.local/share/applications", folder);
    case 11: return machine("/usr/share/desktop");
    case 12: return XdgOrHome("XDG_DESKTOP_DIR", "/Desktop", folder);
    case 13: return machine("/usr/lib");
    case 14: return machine("/usr/share/fonts");
    case 15: {
        std::string temp = Variable("TMPDIR");
        if (temp.empty())
            temp = "/tmp";
        if (!IsDirectory(temp))
            return ENOENT;
        folder = temp;
        return 0;
    }
    default: return EINVAL;
    }
}
