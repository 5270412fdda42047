#pragma once
// Test helper, the tests' one temporary folder: a fresh folder with a system root ("root") and a
// home ("home") inside, Y_SYSTEM_ROOT and HOME pointed at them, the XDG folder variables and TMPDIR
// unset, for the lifetime of the object, so that no test reaches the real user's files. The
// environment, the current directory and the drive map's letter T are restored and the folder
// removed afterwards.
#include "platform/YPlatformFiles.h"
#include "tests/support/YReadFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

// A link at link owned by another user (nobody), as one planted by someone else; false (and no
// link) where this process may not give a file away (not root).
inline bool YMakeForeignLink(const std::string& target, const std::string& link)
{
    std::filesystem::create_symlink(target, link);
    if (lchown(link.c_str(), 65534, 65534) == 0)
        return true;
    std::filesystem::remove(link);
    return false;
}

class YTestSandbox {
public:
    YTestSandbox()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ysandbox-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_path = pattern;
        m_oldDirectory = std::filesystem::current_path().string();
        for (const char* name : {"Y_SYSTEM_ROOT", "HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR",
                                 "XDG_DESKTOP_DIR", "TMPDIR", "PATH"}) {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        MakeDirectory("root");
        MakeDirectory("home");
        Set("Y_SYSTEM_ROOT", Path("root"));
        Set("HOME", Path("home"));
        for (const char* name : {"XDG_DATA_HOME", "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR", "TMPDIR"})
            Unset(name);
    }
    ~YTestSandbox()
    {
        YPlatformUnmapDrive('T');
        if (chdir(m_oldDirectory.c_str()) != 0)
            std::abort();
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    YTestSandbox(const YTestSandbox&) = delete;
    YTestSandbox& operator=(const YTestSandbox&) = delete;

    // The sandbox folder, or a path inside it.
    std::string Path(const std::string& relative = "") const
    {
        return relative.empty() ? m_path : m_path + "/" + relative;
    }

    static void Set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
    static void Unset(const char* name) { unsetenv(name); }

    void MakeDirectory(const std::string& relative) const
    {
        std::filesystem::create_directories(Path(relative));
    }
    void WriteFile(const std::string& relative, const std::string& contents) const
    {
        std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
        std::ofstream(Path(relative), std::ios::binary) << contents;
    }
    // An executable shell script.
    void WriteScript(const std::string& relative, const std::string& body) const
    {
        WriteFile(relative, "#!/bin/sh\n" + body);
        std::filesystem::permissions(Path(relative), std::filesystem::perms(0755));
    }
    std::string ReadFile(const std::string& relative) const
    {
        return YReadFile(Path(relative));
    }
    void MakeLink(const std::string& target, const std::string& relative) const
    {
        std::filesystem::create_symlink(target, Path(relative));
    }
    // The name a socket leaves at relative once bound (it stays when the socket closes); false
    // when it cannot be made.
    bool MakeSocket(const std::string& relative) const
    {
        const std::string path = Path(relative);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || path.size() >= sizeof address.sun_path) {
            if (fd >= 0)
                close(fd);
            return false;
        }
        path.copy(address.sun_path, path.size());
        const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        return bound;
    }
    // A link owned by another user (nobody), as one planted by someone else; false where this
    // process may not give a file away (not root), the link then removed again.
    bool MakeForeignLink(const std::string& target, const std::string& relative) const
    {
        return YMakeForeignLink(target, Path(relative));
    }
    bool Exists(const std::string& relative) const
    {
        return std::filesystem::exists(std::filesystem::symlink_status(Path(relative)));
    }

private:
    std::string m_path;
    std::string m_oldDirectory;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
