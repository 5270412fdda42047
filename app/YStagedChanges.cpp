#include "app/YStagedChanges.h"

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
    for (auto change = m_changes.rbegin(); change != m_changes.rend(); ++change)
        Undo(*change);
    for (const Change& change : m_changes)
        if (change.kind == Kind::kReplace)
            change.folder->DeleteFile(change.temporary);
    // Deepest first: a folder is empty once those below it are gone.
    std::vector<std::string> folders(m_madeFolders.begin(), m_madeFolders.end());
    std::sort(folders.begin(), folders.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& folder : folders)
        YPlatformRemoveDirectory(folder);
}

void YStagedChanges::NoteFolder(const YString& path)
{
    for (YString level = path; !level.IsEmpty() && !YFileExists(level);) {
        m_madeFolders.insert(YToSystemText(level));
        const YString parent = YGetDirectoryPart(level);
        if (parent == level)
            break;
        level = parent;
    }
}

std::shared_ptr<YPlatformDirectory> YStagedChanges::Hold(const YPlatformDirectory& folder,
                                                         const YString& path)
{
    const std::string key = YToSystemText(path);
    auto held = m_folders.find(key);
    if (held != m_folders.end())
        return held->second;
    auto copy = std::make_shared<YPlatformDirectory>();
    if (int error = folder.OpenPath("", false, *copy))
        throw YFileSystemError("Could not open file \"{0}\".", error, {path});
    m_folders.emplace(key, copy);
    return copy;
}

void YStagedChanges::Add(Kind kind, const YPlatformDirectory& folder, const YString& folderPath,
                         const std::string& temporary, const std::string& name,
                         const std::string& keepOldAs)
{
    Change change;
    change.kind = kind;
    change.folder = Hold(folder, folderPath);
    change.folderPath = folderPath;
    change.temporary = temporary;
    change.name = name;
    change.keepOldAs = keepOldAs;
    m_changes.push_back(std::move(change));
}

void YStagedChanges::Replace(const YPlatformDirectory& folder, const YString& folderPath,
                             const std::string& temporary, const std::string& name,
                             const std::string& keepOldAs)
{
    Add(Kind::kReplace, folder, folderPath, temporary, name, keepOldAs);
}

void YStagedChanges::Delete(const YPlatformDirectory& folder, const YString& folderPath,
                            const std::string& name)
{
    Add(Kind::kDelete, folder, folderPath, std::string(), name, std::string());
}

void YStagedChanges::RemoveFolder(const YPlatformDirectory& folder, const YString& folderPath,
                                  const std::string& name)
{
    Add(Kind::kRemoveFolder, folder, folderPath, std::string(), name, std::string());
}

int YStagedChanges::MoveAside(Change& change)
{
    // A fresh name of the temporaries' kind, which a later uninstallation removes.
    int fd = -1;
    std::string aside;
    if (int error = change.folder->CreateUnique(change.name + kYSetupTemporaryMarker, fd, aside))
        return error;
    close(fd);
    if (int error = change.folder->Rename(change.name, *change.folder, aside)) {
        change.folder->DeleteFile(aside);
        return error;
    }
    change.aside = aside;
    return 0;
}

int YStagedChanges::Apply(Change& change)
{
    YPlatformDirectory& folder = *change.folder;
    YPlatformFileStatus status;
    const bool present = folder.Status(change.name, status) == 0;
    switch (change.kind) {
    case Kind::kRemoveFolder:
        return 0;
    case Kind::kDelete:
        // A folder at the name is not a file of the product's to delete.
        if (!present || status.kind == YPlatformFileKind::Directory)
            return 0;
        if (int error = MoveAside(change))
            return error;
        change.done = Done::kMovedAside;
        return 0;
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
    if (error != EINVAL && error != ENOSYS)
        return error;
    // A file system that cannot swap: the old file aside first.
    if ((error = MoveAside(change)) != 0)
        return error;
    if ((error = folder.Rename(change.temporary, folder, change.name)) != 0) {
        folder.Rename(change.aside, folder, change.name);
        change.aside.clear();
        return error;
    }
    change.done = Done::kMovedAside;
    return 0;
}

void YStagedChanges::Undo(Change& change) noexcept
{
    YPlatformDirectory& folder = *change.folder;
    switch (change.done) {
    case Done::kNothing:
        return;
    case Done::kExchanged:
        folder.Exchange(change.temporary, change.name);
        break;
    case Done::kCreated:
        folder.Rename(change.name, folder, change.temporary);
        break;
    case Done::kMovedAside:
        folder.Rename(change.aside, folder, change.name);
        change.aside.clear();
        break;
    }
    change.done = Done::kNothing;
}

void YStagedChanges::Commit()
{
    for (size_t i = 0; i < m_changes.size(); ++i) {
        Change& change = m_changes[i];
        if (const int error = Apply(change)) {
            for (size_t j = i; j-- > 0;)
                Undo(m_changes[j]);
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
        YPlatformDirectory& folder = *change.folder;
        if (change.kind == Kind::kRemoveFolder) {
            folder.RemoveDirectory(change.name);
            continue;
        }
        // Where the old file is now, if anywhere.
        std::string old;
        if (change.done == Done::kExchanged)
            old = change.temporary;
        else if (change.done == Done::kMovedAside)
            old = change.aside;
        if (old.empty())
            continue;
        if (!change.keepOldAs.empty()) {
            YPlatformFileStatus status;
            std::string failedPath;
            bool failedDirectory = false;
            if (folder.Status(change.keepOldAs, status) == 0)
                folder.DeleteTree(change.keepOldAs, false, failedPath, failedDirectory);
            if (folder.Rename(old, folder, change.keepOldAs) == 0)
                continue;
        }
        folder.DeleteFile(old);
    }
    m_kept = true;
}
