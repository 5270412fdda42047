#pragma once
// Test helper: a file system of its own (tmpfs) mounted at a folder for the object's lifetime, to
// be filled up: its limits are moved to what it holds, so that the next file made, or the next
// page written, fails with ENOSPC where the test wants it. Mounting needs root; Mount says why it
// could not, and the test skips then.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>

class YSmallDisk {
public:
    YSmallDisk() = default;
    ~YSmallDisk()
    {
        if (!m_folder.empty())
            umount2(m_folder.c_str(), MNT_DETACH);
    }
    YSmallDisk(const YSmallDisk&) = delete;
    YSmallDisk& operator=(const YSmallDisk&) = delete;

    // Mounts it at folder (made when missing) with tmpfs options ("size=1m,nr_inodes=64"): "" or
    // the system's reason.
    std::string Mount(const std::string& folder, const std::string& options)
    {
        std::filesystem::create_directories(folder);
        if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return std::strerror(errno);
        m_folder = folder;
        return "";
    }

    // New limits (tmpfs options); false when refused, as below what it holds.
    bool Limit(const std::string& options)
    {
        return mount("tmpfs", m_folder.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
    }
    // Room for inodes more files or folders than it holds now, and for pages more pages of data.
    bool Leave(uint64_t inodes, uint64_t pages)
    {
        struct statvfs now {};
        if (statvfs(m_folder.c_str(), &now) != 0)
            return false;
        const uint64_t usedInodes = now.f_files - now.f_ffree;
        const uint64_t usedPages = now.f_blocks - now.f_bfree;
        // A limit of 0 would be none.
        if (usedInodes + inodes == 0 || usedPages + pages == 0)
            return false;
        return Limit("size=" + std::to_string((usedPages + pages) * now.f_frsize)
                     + ",nr_inodes=" + std::to_string(usedInodes + inodes));
    }

private:
    std::string m_folder;
};
