#pragma once
// Test helper: gives one more user write to a file or folder by an access list, written as the
// system stores it (no tool needed). The group bits become the list's mask, as they would.
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <sys/xattr.h>

// False (nothing changed) where the file system keeps no access lists.
inline bool YGrantWriteByList(const std::string& path, uid_t user)
{
    // Version 2, then {tag, permissions, id} each: owner rwx, the named user rwx, owning group
    // r-x, mask rwx, others r-x.
    struct Entry {
        uint16_t tag;
        uint16_t permissions;
        uint32_t id;
    };
    const uint32_t version = 2;
    const Entry entries[] = {{0x01, 7, 0xFFFFFFFF}, {0x02, 7, uint32_t(user)},
                             {0x04, 5, 0xFFFFFFFF}, {0x10, 7, 0xFFFFFFFF},
                             {0x20, 5, 0xFFFFFFFF}};
    std::string bytes(reinterpret_cast<const char*>(&version), sizeof version);
    bytes.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return setxattr(path.c_str(), "system.posix_acl_access", bytes.data(), bytes.size(), 0) == 0;
}
