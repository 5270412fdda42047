#pragma once
// YStagedChanges: changes to an installed product made whole or not at all (an update or a
// package). The file processor leaves every new file whole in its temporary beside its place and
// lets deletions and folder removals wait; Commit then puts every file in place, each one it
// replaces or deletes kept aside, so that a failure of a later step, or of saving the state that
// records the changes, puts every file back as it was. Until Keep, destruction undoes what was
// committed and removes the temporaries; the folders made for them are the folder maker's
// (YInstallFolders). Every folder is reached from a base folder held for the run (the processor's
// root), a level at a time without following links, and opened only while a step needs it: an
// update may touch more folders than a process may hold open.
#include "core/YString.h"
#include "platform/YPlatformDirectory.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class YStagedChanges {
public:
    YStagedChanges() = default;
    ~YStagedChanges();
    YStagedChanges(const YStagedChanges&) = delete;
    YStagedChanges& operator=(const YStagedChanges&) = delete;

    // Each change names its folder as base, a folder held open meanwhile, and the '/'-separated
    // path below it (relative, "" for base itself); folderPath is the folder's path for messages.
    // Throws when base cannot be held (nothing is recorded then).

    // temporary, a whole file in the folder, is to take the place of name; with keepOldAs the
    // file it replaces stays under that name.
    void Replace(const YPlatformDirectory& base, const std::string& relative,
                 const YString& folderPath, const std::string& temporary, const std::string& name,
                 const std::string& keepOldAs = std::string());
    // The file name of the folder is to be deleted.
    void Delete(const YPlatformDirectory& base, const std::string& relative,
                const YString& folderPath, const std::string& name);
    // The folder name of the folder is to be removed, when empty, once the changes are kept.
    void RemoveFolder(const YPlatformDirectory& base, const std::string& relative,
                      const YString& folderPath, const std::string& name);

    // One file Commit puts in place or deletes: its folder's path (as given), its name, and the
    // inode numbers of the new file (its temporary's) and of the file it replaces or deletes;
    // either is none where there is no such file.
    struct Planned {
        YString folderPath;
        std::string name;
        std::optional<uint64_t> newFile;
        std::optional<uint64_t> oldFile;
    };
    // Before Commit: what it will do, in its order. Throws when a folder or a new file cannot
    // be found.
    std::vector<Planned> GetPlan() const;

    // Puts every file in place, in the order given. A failure puts back those already done and
    // throws, naming the file and the system's reason.
    void Commit();
    // Makes the committed changes final: the old files go (or to the names they are kept under),
    // the folders to remove go. Nothing is undone any more; a failure leaves a file behind.
    void Keep() noexcept;

private:
    enum class Kind { kReplace, kDelete, kRemoveFolder };
    // What Commit did and is not undone: swapped the temporary and the old file, put a new file
    // where none was, or moved the old file aside (to aside) first. An undo that fails leaves it
    // set, and the file holding the old one is kept.
    enum class Done { kNothing, kExchanged, kCreated, kMovedAside };
    struct Change {
        Kind kind = Kind::kReplace;
        std::shared_ptr<const YPlatformDirectory> base;
        std::string relative;
        YString folderPath;
        std::string temporary;
        std::string name;
        std::string keepOldAs;
        std::string aside;
        Done done = Done::kNothing;
    };

    void Add(Kind kind, const YPlatformDirectory& base, const std::string& relative,
             const YString& folderPath, const std::string& temporary, const std::string& name,
             const std::string& keepOldAs);
    std::shared_ptr<const YPlatformDirectory> Hold(const YPlatformDirectory& base,
                                                   const YString& folderPath);
    static int Open(const Change& change, YPlatformDirectory& folder) noexcept;
    static int Apply(Change& change);
    static int MoveAside(const YPlatformDirectory& folder, Change& change);
    static void Undo(Change& change) noexcept;

    // The bases by their device and inode: one descriptor each.
    std::map<std::pair<uint64_t, uint64_t>, std::shared_ptr<const YPlatformDirectory>> m_bases;
    std::vector<Change> m_changes;
    bool m_kept = false;
};
