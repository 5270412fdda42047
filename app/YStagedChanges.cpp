/*
 * Carries out a recorded list of file changes by renaming within each folder, so that every step
 * can be reversed until the result is declared final. Replace, Delete and RemoveFolder only append
 * to the list; GetPlan reads what is on disk without altering it, Commit works through the list,
 * and Keep then discards the old files. Each change's done field links these steps: Apply and
 * MoveAside set it, Undo reads it to pick the reverse rename, and Keep reads it to find the old
 * file. Folders are reopened from their held base for each step, and Keep belongs after a Commit
 * that succeeded.
 */
#include "app/YStagedChanges.h"

#include "app/YDiskFull.h"
#include "app/YFileProcessor.h"
#include "core/YException.h"
#include "core/YSystemText.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "platform/YPlatformFiles.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

YStagedChanges::~YStagedChanges()
{
    if (m_kept)
        return;
    // Last change first, because two may share a name. Say a Delete moved "a" aside and a Replace
    // then created "a": undone in list order, the old file would return to "a", be renamed to the
    // temporary by the second undo, and be deleted below.
    for (auto change = m_changes.rbegin(); change != m_changes.rend(); ++change)
        Undo(*change);
    // An undone exchange or creation has its new file back under the temporary's name, so this
    // removes those as well as the ones never applied.
    for (const Change& change : m_changes) {
        // A change not undone may hold the only copy of the old file in its temporary.
        YPlatformDirectory folder;
        if (change.kind == Kind::kReplace && change.done == Done::kNothing
            && Open(change, folder) == 0)
            folder.DeleteFile(change.temporary);
    }
}

std::shared_ptr<const YPlatformDirectory> YStagedChanges::Hold(const YPlatformDirectory& base,
                                                               const YString& folderPath)
{
    YPlatformFileStatus status;
    if (int error = base.Status(".", status))
        throw YFileSystemError("Could not open file \"{0}\".", error, {folderPath});
    // Keyed by identity rather than by path, so the same folder given through different objects
    // shares one descriptor. The held descriptor also keeps the inode number from being reused for
    // another folder.
    const std::pair<uint64_t, uint64_t> key(status.device, status.inode);
    auto held = m_bases.find(key);
    if (held != m_bases.end())
        return held->second;
    // A descriptor of its own, so the changes do not depend on how long the caller keeps base
    // open.
    auto copy = std::make_shared<YPlatformDirectory>();
    if (int error = base.OpenPath("", false, *copy))
        throw YFileSystemError("Could not open file \"{0}\".", error, {folderPath});
    m_bases.emplace(key, copy);
    return copy;
}

int YStagedChanges::Open(const Change& change, YPlatformDirectory& folder) noexcept
{
    // Undo, Keep and the destructor must not throw, so an exception from the opening becomes an
    // error code like any other.
    try {
        return change.base->OpenPath(change.relative, false, folder);
    } catch (...) {
        return ENOMEM;
    }
}

void YStagedChanges::Add(Kind kind, const YPlatformDirectory& base, const std::string& relative,
                         const YString& folderPath, const std::string& temporary,
                         const std::string& name, const std::string& keepOldAs)
{
    Change change;
    change.kind = kind;
    // Comes before the push_back: if it throws, the list is unchanged.
    change.base = Hold(base, folderPath);
    change.relative = relative;
    change.folderPath = folderPath;
    change.temporary = temporary;
    change.name = name;
    change.keepOldAs = keepOldAs;
    m_changes.push_back(std::move(change));
}

void YStagedChanges::Replace(const YPlatformDirectory& base, const std::string& relative,
                             const YString& folderPath, const std::string& temporary,
                             const std::string& name, const std::string& keepOldAs)
{
    Add(Kind::kReplace, base, relative, folderPath, temporary, name, keepOldAs);
}

void YStagedChanges::Delete(const YPlatformDirectory& base, const std::string& relative,
                            const YString& folderPath, const std::string& name)
{
    Add(Kind::kDelete, base, relative, folderPath, std::string(), name, std::string());
}

void YStagedChanges::RemoveFolder(const YPlatformDirectory& base, const std::string& relative,
                                  const YString& folderPath, const std::string& name)
{
    Add(Kind::kRemoveFolder, base, relative, folderPath, std::string(), name, std::string());
}

int YStagedChanges::MoveAside(const YPlatformDirectory& folder, Change& change)
{
    // A fresh name of the temporaries' kind, which a later run or the uninstallation removes.
    int fd = -1;
    std::string aside;
    if (int error = folder.CreateUnique(YSetupTemporaryPrefix(change.name), fd, aside))
        return error;
    // Only the name was wanted: the empty file reserves it, and the rename below replaces that
    // file in one step.
    close(fd);
    if (int error = folder.Rename(change.name, folder, aside)) {
        folder.DeleteFile(aside);
        return error;
    }
    // Recorded only once the rename has succeeded, so Undo never looks for an old file that did
    // not move.
    change.aside = aside;
    change.done = Done::kMovedAside;
    return 0;
}

int YStagedChanges::Apply(Change& change)
{
    YPlatformDirectory folder;
    if (int error = Open(change, folder))
        return error;
    YPlatformFileStatus status;
    const bool present = folder.Status(change.name, status) == 0;
    switch (change.kind) {
    // Waits for Keep: until then the folder may hold old files set aside, and an undo needs it in
    // place.
    case Kind::kRemoveFolder:
        return 0;
    case Kind::kDelete:
        // A folder at the name is not a file of the product's to delete.
        if (!present || status.kind == YPlatformFileKind::Directory)
            return 0;
        return MoveAside(folder, change);
    case Kind::kReplace:
        break;
    }
    if (!present) {
        if (int error = folder.Rename(change.temporary, folder, change.name))
            return error;
        change.done = Done::kCreated;
        return 0;
    }
    if (status.kind == YPlatformFileKind::Directory)
        return EISDIR;
    // One step: the new file under the name, the old one under the temporary's.
    int error = folder.Exchange(change.temporary, change.name);
    if (error == 0) {
        change.done = Done::kExchanged;
        return 0;
    }
    // Any other error returns with done still kNothing, so there is nothing to undo for this
    // change.
    if (error != EINVAL && error != ENOSYS)
        return error;
    // A file system that cannot swap: the old file aside first (undone with the others when the
    // new one cannot follow).
    if ((error = MoveAside(folder, change)) != 0)
        return error;
    // done stays kMovedAside whether or not this succeeds: in both cases the undo renames the old
    // file back to name, over the new one if it got there.
    return folder.Rename(change.temporary, folder, change.name);
}

void YStagedChanges::Undo(Change& change) noexcept
{
    if (change.done == Done::kNothing)
        return;
    YPlatformDirectory folder;
    if (Open(change, folder) != 0)
        return;
    int error = 0;
    switch (change.done) {
    case Done::kNothing:
        return;
    case Done::kExchanged:
        error = folder.Exchange(change.temporary, change.name);
        break;
    case Done::kCreated:
        error = folder.Rename(change.name, folder, change.temporary);
        break;
    case Done::kMovedAside:
        error = folder.Rename(change.aside, folder, change.name);
        break;
    }
    // After a failure done stays set, so a change that Commit could not undo is tried once more by
    // the destructor.
    if (error == 0) {
        change.done = Done::kNothing;
        change.aside.clear();
    }
}

std::vector<YStagedChanges::Planned> YStagedChanges::GetPlan() const
{
    std::vector<Planned> plan;
    for (const Change& change : m_changes) {
        if (change.kind == Kind::kRemoveFolder)
            continue;
        YPlatformDirectory folder;
        if (const int error = Open(change, folder))
            throw YFileSystemError("Could not open file \"{0}\".", error, {change.folderPath});
        Planned planned;
        planned.folderPath = change.folderPath;
        planned.name = change.name;
        YPlatformFileStatus status;
        if (change.kind == Kind::kReplace) {
            if (const int error = folder.Status(change.temporary, status))
                throw YFileSystemError("Could not open file \"{0}\".", error,
                                       {YPathJoin(change.folderPath, YFromSystemText(change.name))});
            // Renames and exchanges move names, not inodes: this is the number name will show once
            // the change is applied.
            planned.newFile = status.inode;
        }
        // What Apply takes the place of: a file or a link, never a folder.
        if (folder.Status(change.name, status) == 0
            && status.kind != YPlatformFileKind::Directory)
            planned.oldFile = status.inode;
        else if (change.kind == Kind::kDelete)
            continue;
        plan.push_back(std::move(planned));
    }
    return plan;
}

void YStagedChanges::Commit()
{
    // On failure at i = 2 the inner loop visits 2, 1, 0; testing before the decrement keeps the
    // unsigned index from wrapping below zero.
    for (size_t i = 0; i < m_changes.size(); ++i) {
        Change& change = m_changes[i];
        if (const int error = Apply(change)) {
            // This one too: it may have moved its old file aside before it failed.
            for (size_t j = i + 1; j-- > 0;)
                Undo(m_changes[j]);
            // A name moved aside may need room in its folder.
            if (YIsDiskFull(error))
                throw YDiskFullError(change.folderPath);
            const YString path =
                YPathJoin(change.folderPath, YFromSystemText(change.name));
            throw YFileSystemError(change.kind == Kind::kDelete ? "Could not delete file \"{0}\"."
                                                                : "Could not write file \"{0}\".",
                                   error, {path});
        }
    }
}

void YStagedChanges::Keep() noexcept
{
    for (Change& change : m_changes) {
        YPlatformDirectory folder;
        if (Open(change, folder) != 0)
            continue;
        if (change.kind == Kind::kRemoveFolder) {
            // Fails on a folder that still has contents, which then stays. Since Keep follows the
            // list, a folder's deletions must be added before its removal, and inner folders
            // before outer ones.
            folder.RemoveDirectory(change.name);
            continue;
        }
        // Where the old file is now, if anywhere.
        std::string old;
        if (change.done == Done::kExchanged)
            old = change.temporary;
        else if (change.done == Done::kMovedAside)
            old = change.aside;
        // Nothing was replaced: the file is new, or the one to delete was not there.
        if (old.empty())
            continue;
        if (!change.keepOldAs.empty()) {
            YPlatformFileStatus status;
            std::string failedPath;
            bool failedDirectory = false;
            // Whatever holds the name from before goes first, a whole folder included, since a
            // file cannot be renamed over a folder.
            if (folder.Status(change.keepOldAs, status) == 0)
                folder.DeleteTree(change.keepOldAs, false, failedPath, failedDirectory);
            if (folder.Rename(old, folder, change.keepOldAs) == 0)
                continue;
        }
        folder.DeleteFile(old);
    }
    // From here the destructor does nothing. Without this it would act on the done values still
    // set and try to reverse the changes.
    m_kept = true;
}
