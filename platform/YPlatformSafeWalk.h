#pragma once
// The walk by which a run that may act as root reaches the folders it writes into or deletes
// from: from "/" a level at a time by descriptors, every level one that no other user can change.
// Such a level belongs to the effective user or root, and nobody else may write into it, by its
// mode or an access list, unless it is sticky (a shared folder such as /tmp, whose entries only
// their owners may move or remove) and only passed through. A link is followed only where it,
// every further link and every folder it passes through are such levels too (the user's own
// arrangement). Once every level down to a folder is one, the folder's path leads there whatever
// anyone else on the machine does.
#include "platform/YPlatformDirectory.h"

#include <functional>
#include <string>

// What makes a level one that another user could change.
enum class YPlatformUnsafeReason {
    None,
    ForeignLink,   // a link of another user's, or one leading through what others may change
    ForeignOwner,  // the level belongs to another user
    OpenToOthers,  // others may write into it (sticky, it passes only on the way)
};

// The one judge of a level, wherever a walk meets it (a folder on its way, one a link passes
// through, the folder it ends at): reason is why the open level may not be trusted, None when it
// may. Group write counts as others' unless the group is root's or the effective user's own, and
// with an access list the group bits are its mask, so there write may be any named user's or
// group's. shared lets a sticky folder pass (others may add entries but not move another's: fine
// on the way); without it, as for a folder the run's own files go into, it does not, since names
// others put there would be taken for the run's. 0 or the system's error.
int YPlatformLevelSafety(const YPlatformDirectory& level, bool shared,
                         YPlatformUnsafeReason& reason);

// Where following a link was refused (YPlatformDirectory::OpenOwnLink): given base, the path of
// the folder that holds the link, level names the level on the link's way that another user could
// change (the link itself, a further link, a folder it passes through) and reason says why.
struct YPlatformLinkObstacle {
    std::string base;
    std::string level;
    YPlatformUnsafeReason reason = YPlatformUnsafeReason::None;
};

struct YPlatformSafeWalk {
    // Whether a link on the way is followed as told above; without, any link is refused (ELOOP):
    // below a folder the program made, nothing of the kind is its own.
    bool ownLinks = true;
    // Asked with the path of a level of the effective user's that others may write: true narrows
    // it (group and other write taken away) instead of refusing it. For folders the program itself
    // made, which an earlier build could leave open.
    std::function<bool(const std::string& level)> narrow;
    // With narrow: a level it accepts passes as it stands, unnarrowed. For a look ahead of a run
    // that will narrow it, which changes nothing.
    bool lookOnly = false;
    // Makes a missing level (with create): the folder name inside parent, level its path; 0 or an
    // errno value. Without it the level is made as YPlatformDirectory::MakeDirectory makes it.
    std::function<int(const YPlatformDirectory& parent, const std::string& name,
                      const std::string& level)>
        make;
    // The folder the walk ends at is one the run's own files go into: sticky or not, it is
    // refused when others may write into it (YPlatformLevelSafety without shared). The levels on
    // the way may still be sticky.
    bool filesGoIn = false;
    // Where the walk stopped on a failure: the level's path (a link's own path for a link), and
    // after EPERM why it was refused.
    std::string level;
    YPlatformUnsafeReason reason = YPlatformUnsafeReason::None;
    // For a link refused (ForeignLink) for a level on its way other than itself (a further link,
    // a folder it passes through): that level's path and why; "" otherwise.
    std::string cause;
    YPlatformUnsafeReason causeReason = YPlatformUnsafeReason::None;
};

// Whether a walk's result is a level it refused (EPERM with a reason), not a failure of the
// system's that happens to be EPERM (an immutable folder, a security module).
inline bool YPlatformSafeWalkRefused(int error, const YPlatformSafeWalk& walk)
{
    return error == EPERM && walk.reason != YPlatformUnsafeReason::None;
}

// Opens the folder at path (an absolute framework path; '.' levels skipped, ".." and a name
// holding a NUL byte refused with EINVAL) by the safe walk. Without create a missing level ends
// the walk with ENOENT; with it, the missing levels are made, and one that someone else made
// meanwhile is judged like any other. 0, EPERM for a level refused (walk says which and why:
// YPlatformSafeWalkRefused), or an errno value.
int YPlatformOpenSafeFolder(const std::string& path, bool create, YPlatformDirectory& folder,
                            YPlatformSafeWalk& walk);
// The same below an open folder the caller has judged: relative ('/'-separated) is walked from it.
// The levels' paths told to walk are base joined with the levels' names.
int YPlatformOpenSafeFolderBelow(const YPlatformDirectory& top, const std::string& base,
                                 const std::string& relative, bool create,
                                 YPlatformDirectory& folder, YPlatformSafeWalk& walk);

// Judges a level the caller opened itself as the walk judges each of its levels (narrowing it
// where walk.narrow accepts its path, or with lookOnly letting it pass when it is the user's own;
// shared as for YPlatformLevelSafety): 0, EPERM with walk telling why, or the system's error.
int YPlatformJudgeLevel(const YPlatformDirectory& level, const std::string& path,
                        YPlatformSafeWalk& walk, bool shared = true);

// Takes group and other write away from a level of the effective user's (an own folder an earlier
// build left open): 0, EPERM when it is another user's, or the system's error.
int YPlatformNarrowLevel(const YPlatformDirectory& level);

// A file the run acts on as root (a record of what it installed): a regular file with one name,
// belonging to the effective user or root, that nobody else may write.
enum class YPlatformUnsafeFile { None, NotRegular, ForeignOwner, OpenToOthers, SeveralNames };
// Opens name inside folder for reading without following a link or waiting on a pipe: 0 with the
// descriptor in fd, EPERM when the file is not such a file (why says what), or an errno value.
int YPlatformOpenSafeFile(const YPlatformDirectory& folder, const std::string& name, int& fd,
                          YPlatformUnsafeFile& why);
