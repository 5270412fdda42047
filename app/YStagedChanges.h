#pragma once
// YStagedChanges: changes to an installed product made whole or not at all (an update or a
// package). The file processor leaves every new file whole in its temporary beside its place and
// lets deletions and folder removals wait; Commit then puts every file in place, each one it
// replaces or deletes kept aside, so that a failure of a later step, or of saving the state that
// records the changes, puts every file back as it was. Until Keep, destruction undoes what was
// committed and removes the temporaries and the folders made for them. Everything goes by the
// folders' descriptors, each folder opened once.
#include "core/YString.h"
#include "platform/YPlatformDirectory.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class YStagedChanges {
public:
    YStagedChanges() = default;
    ~YStagedChanges();
    YStagedChanges(const YStagedChanges&) = delete;
    YStagedChanges& operator=(const YStagedChanges&) = delete;

    // The folder path is about to be made: the levels of it missing now are removed again (when
    // empty) unless the changes are kept.
    void NoteFolder(const YString& path);
    // temporary, a whole file in folder (whose path is folderPath), is to take the place of name;
    // with keepOldAs the file it replaces stays under that name. Throws when the folder cannot be
    // held (nothing is recorded then).
    void Replace(const YPlatformDirectory& folder, const YString& folderPath,
                 const std::string& temporary, const std::string& name,
                 const std::string& keepOldAs = std::string());
    // The file name of folder is to be deleted.
    void Delete(const YPlatformDirectory& folder, const YString& folderPath, const std::string& name);
    // The folder name of folder is to be removed, when empty, once the changes are kept.
    void RemoveFolder(const YPlatformDirectory& folder, const YString& folderPath,
                      const std::string& name);

    // Puts every file in place, in the order given. A failure puts back those already done and
    // throws, naming the file and the system's reason.
    void Commit();
    // Makes the committed changes final: the old files go (or to the names they are kept under),
    // the folders to remove go. Nothing is undone any more; a failure leaves a file behind.
    void Keep() noexcept;

private:
    enum class Kind { kReplace, kDelete, kRemoveFolder };
    // What Commit did: swapped the temporary and the old file, put a new file where none was, or
    // moved the old file aside (to aside) first.
    enum class Done { kNothing, kExchanged, kCreated, kMovedAside };
    struct Change {
        Kind kind = Kind::kReplace;
        std::shared_ptr<YPlatformDirectory> folder;
        YString folderPath;
        std::string temporary;
        std::string name;
        std::string keepOldAs;
        std::string aside;
        Done done = Done::kNothing;
    };

    void Add(Kind kind, const YPlatformDirectory& folder, const YString& folderPath,
             const std::string& temporary, const std::string& name, const std::string& keepOldAs);
    std::shared_ptr<YPlatformDirectory> Hold(const YPlatformDirectory& folder, const YString& path);
    int Apply(Change& change);
    int MoveAside(Change& change);
    void Undo(Change& change) noexcept;

    std::map<std::string, std::shared_ptr<YPlatformDirectory>> m_folders;
    std::vector<Change> m_changes;
    std::set<std::string> m_madeFolders;
    bool m_kept = false;
};
