#pragma once
// The registry as a file-backed store under the system root: a folder per key below
// "<root>/var/lib/ysetup/registry/HKEY_LOCAL_MACHINE", the key's values in a small text file
// ".values" inside it. Key and value names compare without regard to the case of 'A' to 'Z'.
// Every change of a values file is written to a temporary file beside it and renamed over it, so
// a reader finds the old values or the new ones, never a part. Every function that can fail
// returns 0 or an errno value.
//
// Key paths are names joined with '\'. The path of the uninstall list
// ("software\microsoft\windows\currentversion\uninstall") and the keys above it exist on every
// system: they can be opened before anything was stored, and their folders are made when the
// first key or value goes below them.
#include "platform/YPlatformSafeWalk.h"

#include <cstdint>
#include <memory>
#include <string>

// The value types, with their Windows numbers.
enum YPlatformRegistryType : uint32_t {
    Y_REG_NONE = 0,
    Y_REG_SZ = 1,
    Y_REG_EXPAND_SZ = 2,
    Y_REG_BINARY = 3,
    Y_REG_DWORD = 4,
    Y_REG_MULTI_SZ = 7,
    Y_REG_QWORD = 11,
};

struct YPlatformRegistryValue {
    uint32_t type = Y_REG_NONE;
    // Y_REG_SZ, Y_REG_EXPAND_SZ: UTF-8 text; Y_REG_MULTI_SZ: the strings, each ended by '\0'; any
    // other type but the numbers: the data as stored.
    std::string text;
    uint64_t number = 0;  // Y_REG_DWORD (below 2^32), Y_REG_QWORD
};

// An open key; handles are made by YPlatformRegistryOpenKey and given back with
// YPlatformRegistryCloseKey.
struct YPlatformRegistryKey;
using YPlatformRegistryHandle = YPlatformRegistryKey*;

// The machine-wide root. It is always open; closing it does nothing.
extern const YPlatformRegistryHandle Y_HKEY_LOCAL_MACHINE;

// Opens the key at path below parent (an empty path: the parent itself, in a new handle). With
// create, missing keys on the way are made. Errors: ENOENT (missing without create), EINVAL (an
// empty name inside the path), EACCES (writing denied), and those of the file system.
int YPlatformRegistryOpenKey(YPlatformRegistryHandle parent, const std::string& path, bool create,
                             YPlatformRegistryHandle& key);
void YPlatformRegistryCloseKey(YPlatformRegistryHandle key) noexcept;
// Deletes the key at path below key, with its values; a key that holds keys is refused (ENOTEMPTY),
// and so is the empty path (EINVAL), which would name key itself. The folders of the system keys
// above it that are left empty go with it, and the store's folders when it holds nothing more.
// The key is moved aside first, to a hidden folder its process holds until the folder is gone.
// A key's folder that is another user's, or that holds a folder of another user's, is refused
// (EPERM, YPlatformRegistryLastObstacle names that folder) and left as it is.
int YPlatformRegistryDeleteKey(YPlatformRegistryHandle key, const std::string& path);
// Removes what processes killed while deleting keys directly below key left there (the folders
// they moved the keys aside to, which no process holds any more); a deletion still running is
// left alone. Then the folders of key and the system keys above it, and the store's, that such a
// process (or one killed giving its lock back) left empty. A key whose folder was never made has
// nothing to sweep.
int YPlatformRegistrySweepDeletedKeys(YPlatformRegistryHandle key);

// ENOENT when the key has no value of that name; EINVAL for a values file that does not read,
// EPERM for one the store did not write (YPlatformRegistryLastObstacle names it).
int YPlatformRegistryGetValue(YPlatformRegistryHandle key, const std::string& name,
                              YPlatformRegistryValue& value);
// Adds the value or replaces the one of that name (which keeps its place and spelling). The
// temporaries of the key's values file that writers killed before their rename left (their
// processes gone) go first.
int YPlatformRegistrySetValue(YPlatformRegistryHandle key, const std::string& name,
                              const YPlatformRegistryValue& value);

// 0 when a key could be created below key: the nearest folder of the store on its way can be
// written. EACCES, EROFS or ENOTDIR otherwise (a link where a key's folder would be too: the
// store's folders are walked by descriptors, as for every change). Nothing is changed.
int YPlatformRegistryCheckWritable(YPlatformRegistryHandle key);

// An advisory lock of one process on a name below a key, for work that two processes must not do
// at once (two installations of one product). The lock is a file beside the key's folder, removed
// again by its holder through the folder's descriptor, never by a path that may lead elsewhere.
// The file holds a note of its holder's (below): a holder that dies leaves it to the next one.
struct YPlatformRegistryLock {
    int fd = -1;
    int folder = -1;   // the key's folder, where the file is
    std::string name;  // the file's name in it
    // The key's levels, for the folders of the store left empty once the file is gone.
    std::shared_ptr<const YPlatformRegistryKey> key;
};
// Takes the lock on name below key without waiting: 0 when taken, EWOULDBLOCK while another
// process holds it, else an errno value. With onlyLeft, only a lock whose file a holder left
// (one killed before giving it back) is taken, and nothing is made: ENOENT when there is none.
int YPlatformRegistryTryLock(YPlatformRegistryHandle key, const std::string& name,
                             YPlatformRegistryLock& lock, bool onlyLeft = false);
// Gives a held lock back; nothing when none is held. The file goes only when its note is empty
// (then also the folders of the system keys and of the store left empty); a note stays for the
// next holder.
void YPlatformRegistryUnlock(YPlatformRegistryLock& lock) noexcept;
// The note in a held lock's file (at most limit bytes; EFBIG beyond), appended to (through to the
// disk, with the first line the file's entry and its folder's too), and emptied: 0 or an errno
// value.
int YPlatformRegistryReadLockNote(const YPlatformRegistryLock& lock, int64_t limit,
                                  std::string& bytes);
int YPlatformRegistryAppendLockNote(const YPlatformRegistryLock& lock, const std::string& bytes);
int YPlatformRegistryClearLockNote(const YPlatformRegistryLock& lock);

// What stood in the way of the calling thread's last store operation that failed with EPERM: a
// folder of the store, or of the system above it, that another user could change (reason says
// why; the store's own folders that an earlier build left open to others are narrowed instead),
// or a file at a lock's name, at a key's name or at a key's values file that is not the
// program's own (a link, another user's file, a file with other names, a pipe).
struct YPlatformRegistryObstacle {
    std::string path;
    bool folder = false;
    YPlatformUnsafeReason reason = YPlatformUnsafeReason::None;
    // In the store, which only the program makes (not a folder of the system above it): removing
    // what is there is what mends it.
    bool inStore = false;
};
const YPlatformRegistryObstacle& YPlatformRegistryLastObstacle() noexcept;

// The path of the folder that holds key's values ("" for no key).
std::string YPlatformRegistryKeyFolder(YPlatformRegistryHandle key);

// Tests: while on, every change of the store fails with EACCES, as for a user without the rights.
void YPlatformRegistryDenyWrites(bool deny) noexcept;
