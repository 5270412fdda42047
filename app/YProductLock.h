#pragma once
// YProductLock: one installation or uninstallation of a product at a time. It holds the registry
// store's advisory lock on the product's installation name beside the list of installed programs;
// a second run waits, saying so, until the first has ended. The lock's file carries the holder's
// note: the folders it makes, so that a run killed before its "setup.state" lists them leaves them
// to the next run of the product instead of to nobody. A folder is made under a temporary name
// beside its place and renamed into place once complete: noted with that name before it is made,
// and with the name and the folder's identity (device and inode) before the rename. A folder at
// the noted place is the next run's only when it is the one noted (a name someone else took
// meanwhile is theirs), and a temporary the note names goes. An uninstallation about to delete
// its uninstall entry, installed copy and record notes its main path first, and the folders it
// then removes: a run killed among those steps leaves no uninstaller, and the next run of the
// product finishes from the note.
#include "core/YString.h"
#include "platform/YPlatformRegistry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class YStatusDisplay;

// The names a folder is made under beside its place: the digest of its name
// (YPlatformDirectory::TemporaryPrefix), this marker, and six random letters and digits.
inline constexpr const char* kYFolderTemporaryMarker = ".ysetup-folder-";
// Whether temporary is a name of that form for a folder named name.
bool YIsFolderTemporaryOf(const std::string& temporary, const std::string& name);

class YProductLock {
public:
    // How often a run that waits looks again.
    static constexpr int kPollMilliseconds = 100;

    // Waits while another run holds the lock (once taken, what runs of the product killed while
    // deleting its uninstall entry left goes), showing "Waiting for another installation of this
    // software to end..." on status once and telling waiting (true when the wait begins, false
    // when it ends, however it ends); stopping is asked at every look, and true ends the wait:
    // "Another installation of this software is running." with the aborted status. A lock that
    // cannot be taken throws "Cannot create registry key {name}." with the system's reason, or
    // with what stands in the way named.
    YProductLock(const YString& installationName, YStatusDisplay& status,
                 const std::function<bool()>& stopping,
                 const std::function<void(bool waiting)>& waiting = {});
    // Takes the lock only when no other run holds it, never waiting: null then, and when it
    // cannot be taken. With onlyLeft, only where a run killed on its way left the lock's file,
    // making nothing (null where none did: nothing of a killed run is there to find).
    static std::unique_ptr<YProductLock> TryTake(const YString& installationName,
                                                 bool onlyLeft = false);
    // Gives the lock back; its file stays while the note names anything.
    ~YProductLock();
    YProductLock(const YProductLock&) = delete;
    YProductLock& operator=(const YProductLock&) = delete;

    // A folder noted as being made: where it goes, and the temporary name beside it that it is
    // made under.
    struct Making {
        YString path;
        std::string temporary;
    };

    // The folders noted as made when the lock was taken: those of a run that ended without
    // emptying the note (absolute paths, in the order noted; anything else in the note is passed
    // over). A folder noted with its identity is among them only when the folder at its path is
    // that one.
    const std::vector<YString>& GetLeftFolders() const noexcept { return m_left; }
    // Every folder the note names as being made, whether or not it got to its place: a run
    // killed on the way may have left its temporary. A line whose temporary is not of the form
    // the folder's name gives (YIsFolderTemporaryOf) is no run's, and names nothing.
    const std::vector<Making>& GetLeftMakings() const noexcept { return m_making; }
    // The main path of an uninstallation that was killed in its last steps (the last one the note
    // names), or "" when none was.
    const YString& GetUnfinishedUninstall() const noexcept { return m_uninstalling; }
    // Notes a folder before it is made as temporary (a name of the form YIsFolderTemporaryOf
    // tells, beside path): "Could not write file \"{0}\"." naming the lock's file.
    void NoteMaking(const YString& path, const std::string& temporary);
    // Notes the folder made as temporary, whose identity is device and inode, before it is renamed
    // to path; failures as NoteMaking.
    void NoteMade(const YString& path, const std::string& temporary, uint64_t device,
                  uint64_t inode);
    // Notes a folder the holder knows the product's; failures as NoteMaking.
    void NoteMadeFolder(const YString& path);
    // The folders among those noted when the lock was taken that this run does not act on (of
    // another place of the product's, where a run killed elsewhere left them): their lines stay
    // when the note is emptied, for a run that acts there.
    void KeepNoted(const std::vector<YString>& folders);
    // Empties the note, but for the lines of the folders KeepNoted named: what it named is in
    // "setup.state" now, or gone.
    void ClearNote() noexcept;
    // In place of the note: mainPath, whose uninstallation is at its last steps, and folders (made
    // by the product, removed in those steps). Failures as NoteMaking; the note may then be empty.
    void NoteUninstalling(const YString& mainPath, const std::vector<YString>& folders);

private:
    YProductLock() = default;
    void ReadNote();
    void Note(const std::string& line);

    YPlatformRegistryLock m_lock;
    // Each whole line of the note read when the lock was taken that names a folder, with its path.
    std::vector<std::pair<YString, std::string>> m_lines;
    std::vector<std::string> m_kept;
    std::vector<YString> m_left;
    std::vector<Making> m_making;
    YString m_uninstalling;
};
