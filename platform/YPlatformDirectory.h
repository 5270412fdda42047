#pragma once
// A directory held open by its descriptor. Everything below a root the caller trusts is reached a
// level at a time from the descriptor of the level above, never by re-resolving a path: a folder
// on the way that someone swaps for a link meanwhile is refused (ELOOP or ENOTDIR), or, where
// deleting, removed as the link it is. Every function that can fail returns 0 or an errno value;
// names are single path components unless a function says otherwise, and a name that is not one
// (YPlatformIsName: a '/' or a NUL byte in it) is EINVAL.
#include "platform/YPlatformFiles.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct YPlatformLinkObstacle;

class YPlatformDirectory {
public:
    YPlatformDirectory() = default;
    ~YPlatformDirectory();
    YPlatformDirectory(YPlatformDirectory&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    YPlatformDirectory& operator=(YPlatformDirectory&& other) noexcept;
    YPlatformDirectory(const YPlatformDirectory&) = delete;
    YPlatformDirectory& operator=(const YPlatformDirectory&) = delete;

    // Opens the root by its path (a framework path; links in it are followed: the caller chose it).
    int Open(const std::string& path);
    void Close() noexcept;
    bool IsOpen() const noexcept { return m_fd >= 0; }
    int Descriptor() const noexcept { return m_fd; }

    // The directory name inside this one; a link there is ELOOP, anything else ENOTDIR. One the
    // user may pass through but not read is held to be passed through (it cannot be listed).
    int OpenChild(const std::string& name, YPlatformDirectory& child) const;
    // Makes a missing level of a walk: the folder name inside parent, reached as the relative
    // path below the walk's start; 0 or an errno value.
    using MakeLevel = std::function<int(const YPlatformDirectory& parent, const std::string& name,
                                        const std::string& reached)>;
    // Walks a '/'-separated relative path ("" is this directory) a level at a time, making the
    // missing levels when create (through make when given, else as MakeDirectory makes them).
    // ".." is refused (EINVAL): the walk stays below this directory; so is a name holding a NUL
    // byte. With ownLinks a folder link on the way is followed when it, every link and every
    // folder on its way belong to the effective user or root (a user's own arrangement of their
    // home); anything else is ELOOP.
    int OpenPath(const std::string& relative, bool create, YPlatformDirectory& result,
                 bool ownLinks = false, uint32_t permissions = 0755,
                 const MakeLevel& make = {}) const;

    // Of the entry itself: a link is a Link.
    int Status(const std::string& name, YPlatformFileStatus& status) const;
    // Whether the entry name (not followed) is still the file or folder open at fd.
    bool Holds(const std::string& name, int fd) const noexcept;
    // The entries without "." and "..", each with its kind (a link is a Link).
    int List(std::vector<std::pair<std::string, YPlatformFileKind>>& entries) const;

    // With permissions less group and other write (and less the umask).
    int MakeDirectory(const std::string& name, uint32_t permissions = 0755) const;
    int RemoveDirectory(const std::string& name) const;
    // Removes a file or a link (a link as itself); a directory gives EISDIR.
    int DeleteFile(const std::string& name) const;
    // Deletes name and everything below it. A link is deleted as a link and never entered, a
    // folder swapped for one meanwhile too. Stops at the first failure, whose path relative to
    // this directory goes to failedPath (and whether it is a folder to failedDirectory).
    // keepRoot empties name and leaves it.
    int DeleteTree(const std::string& name, bool keepRoot, std::string& failedPath,
                   bool& failedDirectory) const;

    // Opens a file for reading or writing (flags of open(2)) without following a link at its name
    // and without waiting on a pipe or device; only a regular file is accepted (EINVAL otherwise).
    // A file that O_CREAT makes is its owner's alone (kYPlatformNewFileMode).
    int OpenFile(const std::string& name, int flags, int& fd) const;
    // A new temporary beside name, created exclusively (never an existing file or a link) and
    // its owner's alone (kYPlatformNewFileMode), open for writing; its name goes to temporary:
    // "." TemporaryTag(name) "." process id "." counter ".tmp", as long whatever name's length.
    // The caller gives it its final mode by the descriptor once it is complete.
    int CreateTemporary(const std::string& name, int& fd, std::string& temporary) const;
    // A new file named prefix and six random letters and digits, created exclusively (never an
    // existing file or a link) and its owner's alone, open for reading and writing; its name goes
    // to created. For temporaries a later run or the uninstaller finds by prefix.
    int CreateUnique(const std::string& prefix, int& fd, std::string& created) const;
    // Whether text is what CreateUnique puts after the prefix.
    static bool IsUniqueSuffix(const std::string& text) noexcept;
    // Sixteen lower-case hexadecimal digits that stand for name (a digest of its bytes) in the
    // names of its temporaries: a temporary's name never grows with its file's, so a file whose
    // name is as long as a name may be still gets one, and it is still known whose it is.
    static std::string TemporaryTag(const std::string& name);
    // The prefix for CreateUnique of name's temporaries: TemporaryTag(name) and marker.
    static std::string TemporaryPrefix(const std::string& name, const std::string& marker);
    // The one test of a clean-up that removes the program's temporaries by name: only the exact
    // forms the program writes, never a shape a user's own file can have by chance.
    // Whether name is one CreateTemporary gives, of any file: "." tag "." process id "." counter
    // ".tmp", the tag sixteen lower-case hexadecimal digits, each number in decimal as written (no
    // sign, no leading zero, a process id above 0, both within their types). The process id goes
    // to pid when given.
    static bool IsTemporaryName(const std::string& name, int* pid = nullptr) noexcept;
    // The same of file: with its tag only. The form an earlier build wrote, the file's own name in
    // the tag's place, is not taken: a user's file can be named so.
    static bool IsTemporaryOf(const std::string& name, const std::string& file,
                              int* pid = nullptr) noexcept;
    // Whether name is prefix, a process id and a counter: "prefix" pid "." counter, each number
    // as IsTemporaryName takes it (for a name a process makes its own by its id and a count).
    static bool IsNumberedName(const std::string& name, const std::string& prefix,
                               int* pid = nullptr) noexcept;
    // Whether name is one CreateUnique gives for a TemporaryPrefix with marker, of any file: a
    // tag, marker, then a unique suffix.
    static bool IsUniqueName(const std::string& name, const std::string& marker) noexcept;
    // The same of file: with its tag only (not the file's own name, as IsTemporaryOf).
    static bool IsUniqueOf(const std::string& name, const std::string& marker,
                           const std::string& file) noexcept;
    // Renames within this directory or into another one, replacing what is at to (a link there is
    // replaced, not followed).
    int Rename(const std::string& from, const YPlatformDirectory& toDirectory,
               const std::string& to) const;
    // Swaps the entries first and second of this directory at once (both must exist): EINVAL
    // where the file system cannot.
    int Exchange(const std::string& first, const std::string& second) const;
    // Renames from to to within this directory only where nothing is at to: EEXIST otherwise (a
    // folder there, even an empty one, is never replaced).
    int RenameToFree(const std::string& from, const std::string& to) const;
    // Writes bytes into a fresh temporary and renames it over name: a link at name is replaced,
    // never written through. Once written, the file gets permissions (with exact, whatever the
    // umask; else as YPlatformUserFileMode gives them).
    int ReplaceFile(const std::string& name, const std::string& bytes,
                    uint32_t permissions = 0666, bool exact = false) const;
    // Copies a regular file fromName of from over name here (created, or emptied first; left as
    // it is when it is the source itself). A file made gets YPlatformUserFileMode once copied;
    // execute permission goes along. sourceFailed tells which
    // side a failure is on.
    int CopyFile(const YPlatformDirectory& from, const std::string& fromName,
                 const std::string& name, bool& sourceFailed) const;
    // Makes name a link with the contents of the link fromName of from, replacing a file or link
    // at name (a folder there: EEXIST).
    int CopyLink(const YPlatformDirectory& from, const std::string& fromName,
                 const std::string& name) const;

    // The folder a link at name leads to, followed a level at a time by descriptors: the link,
    // every further link and every folder it passes through must be the effective user's or
    // root's (with closed, each folder judged as the safe walk judges a level on its way,
    // YPlatformLevelSafety); anything else is ELOOP, and obstacle (given this folder's path)
    // names the level that made it so.
    int OpenOwnLink(const std::string& name, YPlatformDirectory& child, bool closed = false,
                    YPlatformLinkObstacle* obstacle = nullptr) const;

private:
    // Opens a new file exclusively under names nextName gives (0 or an errno value to stop), up
    // to 100 tries while a name is taken.
    template <class NextName>
    int CreateExclusive(int access, int& fd, std::string& created, NextName nextName) const;

    int m_fd = -1;
};

// Whether name is one level's name: not empty, without '/' and without a NUL byte.
bool YPlatformIsName(const std::string& name);

// The names of a '/'- or '\\'-separated relative path, empty names and "." left out: 0, or EINVAL
// for a ".." (a walk stays below where it starts) or a name holding a NUL byte.
int YPlatformPathNames(const std::string& relative, std::vector<std::string>& names);

// Opens the folder of a framework path as a root and gives the path's last name ("." for the
// root of a volume): for operations on the last level by descriptor. Trailing '/' are ignored.
int YPlatformOpenParent(const std::string& path, YPlatformDirectory& parent, std::string& name);
