#pragma once
// YFileProcessor: the file engine of installations, update installations and uninstallations. It
// carries out the "files" elements (components) of a setup definition: counts the work, creates
// the destination folders, writes, keeps, updates or deletes every file and folder as its entry
// says, merges new presets into preset files it keeps, and reports to two progress bars and two
// text lines. In uninstall mode it deletes what an installation of the same definition created.
//
// Names from the definition are untrusted: a file or folder name that is absolute, starts with a
// drive or has a ".." part, or an entry without its name or op, is found before anything is
// written and told as a damaged payload (below; "Invalid file contents." after it for such a
// name), or when uninstalling as a damaged record (YDamagedRecord, status corrupt). A file
// is written complete under a temporary name of its own beside its place (YSetupTemporaryPrefix
// and six random characters) and renamed there: a failure or a kill leaves no short file
// under a final name, and an existing file as it was. A payload entry that cannot be read throws a
// message that starts with "The installer is corrupt, please download it again." (256, a
// YStatusException of status corrupt). A file that cannot be created or written names itself
// and the system's reason; a full disk (or used-up quota) is told instead by the destination
// folder the file goes into (YDiskFullError). With staged changes (updates) nothing is put in
// place until the caller commits them all.

#include "app/YFolderMaker.h"
#include "core/YList.h"
#include "core/YString.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLFwd.h"
#include "platform/YPlatformDirectory.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class YDecodeAhead;
class YEntrySource;
class YLargeResourceLibrary;
class YException;
class YProgressDisplay;
class YStagedChanges;
class YStatusDisplay;

// The options one component or copy is processed with, handed down the recursion.
struct YStringListPair {
    uint8_t uninstall = 0;
    // Folders whose names hold no '.' are flattened into their parent; changed and restored while
    // the recursion runs.
    uint8_t ignoreSubdirs = 0;
    // Rename rules of a copy: a name with source extension i gets destination extension i.
    YStringList sourceExtensions;
    YStringList destinationExtensions;
};

// Temporaries of the installation are named by a digest of their file's name, this marker and six
// random characters (YSetupTemporaryPrefix): as long whatever the file's name. The uninstaller and
// a later run remove those beside a product's files.
inline constexpr const char* kYSetupTemporaryMarker = ".ysetup-partial-";

// The prefix of the installation's temporaries of the file name (a name, not a path).
std::string YSetupTemporaryPrefix(const std::string& name);

// Whether name is one a temporary of the installation gets, of any file: the digest of a file's
// name (YPlatformDirectory::IsUniqueName), the marker, and six random lower-case letters or
// digits. An older run's form (the file's own name for the digest) is not: a user's file can be
// named so ("notes.txt.ysetup-partial-backup").
bool YIsSetupTemporaryName(const std::string& name);
// Whether name is a temporary of the installation of the file file: its prefix (the digest of
// file), and six random characters.
bool YIsSetupTemporaryOf(const std::string& name, const std::string& file);

// One file the installation will write: the "file" entry, where it goes, and whether its folder is
// rewritable (an existing file is then replaced; else it is kept).
struct YPlannedTarget {
    YXMLItem* file = nullptr;
    YString path;
    bool rewritable = true;
};

class YFileProcessor {
public:
    // The size of the one copy buffer, and of the pieces every file is written in.
    static constexpr int kChunkSize = 1 << 20;

    YFileProcessor();
    ~YFileProcessor();
    YFileProcessor(const YFileProcessor&) = delete;
    YFileProcessor& operator=(const YFileProcessor&) = delete;

    // Processes every "files" child of root: writes from library in install mode (uninstall 0;
    // fileText and both bars are needed then), deletes in uninstall mode (library may be null,
    // only totalProgress is used). status is optional. Failures throw, except those of deletions
    // and folder removals, which are counted (GetFailures), and of preset merges, which are
    // dropped.
    void CheckAndCopyFiles(YXMLItem* root, YLargeResourceLibrary* library, YStatusDisplay* status,
                           YStatusDisplay* fileText, YProgressDisplay* fileProgress,
                           YProgressDisplay* totalProgress, uint8_t uninstall);
    // Processes the "file" and "dir" children of element into the folder path, recursively.
    void ExecuteFileOperations(const YString& path, YXMLItem* element, uint8_t checkRewritable,
                               YStringListPair& options);

    // Uninstall mode: files that stay where they are (the installed copy of the installer, the
    // state file still being read), full paths. A folder that cannot be removed because it holds
    // only these is not a failure; nor is one that is gone already.
    void SetKeptFiles(const YStringList& paths) { m_keptFiles = paths; }
    // Uninstall mode: no folder is removed; those the run would remove (destinations that it
    // creates, "dir" folders) are listed instead, for the caller who removes the folders the
    // installation made.
    void SetKeepFolders(bool keep) noexcept { m_keepFolders = keep; }
    const std::vector<YString>& GetKeptFolders() const noexcept { return m_keptFolders; }
    // Install mode: the folders are made through maker (not owned; null makes them directly).
    void SetFolderMaker(YFolderMaker* maker) noexcept { m_folderMaker = maker; }
    // The folders that are the product's own (absolute paths): in a folder the run walks at or
    // below one of them, every temporary of the installation (YIsSetupTemporaryName) that a run
    // killed before left goes; elsewhere only those named after the folder's files (and a presets
    // file's backup) do. Installing, a folder is cleared once a run, before the run makes
    // temporaries of its own there.
    void SetProductFolders(std::vector<YString> folders) { m_productFolders = std::move(folders); }
    // Removes only what killed runs left at root's destinations (a record, walked as the
    // uninstallation walks it): in each folder of its entries, the temporaries
    // RemoveStaleTemporaries takes by the product's folders (SetProductFolders). Nothing else is
    // changed or made; a folder that cannot be reached without a link is passed over. A record
    // the walk cannot follow throws before anything is removed.
    void RemoveLeftTemporaries(YXMLItem* root);
    // Install mode: every file written, a replaced one too, gets the installation's fixed mode
    // (0644, programs 0755); otherwise a replaced file keeps its mode and a new one takes the
    // umask's, programs made executable where readable.
    void SetFixedModes(bool fixed) noexcept { m_fixedModes = fixed; }

    // Threads that decode entries ahead of the writing (default: the machine's cores, at most
    // 8); 1 decodes each entry as it is written. What is written and reported stays the same.
    void SetThreads(int threads) noexcept { m_threads = threads; }
    // Decoded bytes held ahead of the writing; a larger entry is decoded as it is written.
    void SetMemoryBound(int64_t bytes) noexcept { m_memoryBound = bytes; }
    // Stored bzip2 entries above this size are decoded block by block on all threads.
    void SetSplitThreshold(int64_t bytes) noexcept { m_splitThreshold = bytes; }

    // The files an installation of root writes ("create" and "update" entries), in its order,
    // for every enabled component and copy with its "currentpath" set. Nothing is written; a
    // definition the walk cannot follow throws YDamagedPayload.
    static void PlanTargets(YXMLItem* root, std::vector<YPlannedTarget>& targets);
    // Called in install mode after each file has been written to its place.
    void SetWrittenHook(std::function<void(YXMLItem* file)> hook) { m_writtenHook = std::move(hook); }

    // Install mode: every new file is left whole in its temporary, deletions and folder removals
    // wait, and the folders made are noted, all in changes (not owned; null: at once, as usual).
    void SetStaging(YStagedChanges* changes) noexcept { m_staging = changes; }

    // Whether the last run stopped because a payload entry could not be read, and the reader's
    // words.
    bool IsPayloadDamaged() const noexcept { return m_payloadDamaged; }
    const YString& GetDamageReason() const noexcept { return m_damageReason; }
    // Deletions and folder removals that failed.
    int32_t GetFailures() const noexcept { return m_failures; }
    // Counts a removal that failed outside the processor's own run (the uninstallation's
    // shortcuts).
    void AddFailure() noexcept { ++m_failures; }
    int64_t GetTotalBytes() const noexcept { return m_totalBytes; }
    int64_t GetDoneBytes() const noexcept { return m_doneBytes; }
    int32_t GetTotalEntries() const noexcept { return m_totalEntries; }
    int32_t GetDoneEntries() const noexcept { return m_doneEntries; }

private:
    static void CountEntries(YXMLItem* component, uint8_t uninstall, int32_t& entries,
                             int64_t& bytes);
    // Throws for a name below element that would lead out of its folder.
    static void CheckNames(YXMLItem* element, const YStringListPair& options);
    // The name child gets in its folder: its "name", or the last part of element's "path" when
    // that is empty, with the first matching extension rule applied; checked.
    static YString EntryName(YXMLItem* child, YXMLItem* element, const YStringListPair& options);
    void ProcessDir(const YString& path, const YString& name, YXMLItem* dir, bool rewritable,
                    YStringListPair& options);
    void RemoveFolder(const YString& path);
    // The temporaries an interrupted run left in path: beside element's files, or any in a folder
    // of the product's own.
    void RemoveStaleTemporaries(const YString& path, YXMLItem* element,
                                const YStringListPair& options);
    static void CollectTargets(const YString& path, YXMLItem* element, YStringListPair& options,
                               std::vector<YPlannedTarget>& targets);
    // visit(folder, element, nullptr, rewritable) for element and for every "dir" below it as the
    // walk meets them (a flattened folder with the folder it is flattened into), and
    // visit(folder, element, file, rewritable) for each "file" child, in their order.
    using EntryVisit = std::function<void(const YString& folder, YXMLItem* element,
                                          YXMLItem* file, bool rewritable)>;
    static void WalkEntries(const YString& path, YXMLItem* element, uint8_t checkRewritable,
                            YStringListPair& options, const EntryVisit& visit);
    bool HoldsOnlyKeptFiles(const YString& path);
    void ShowFileText(const char* format, const YString& target);
    void ShowUninstallProgress();
    // Writes file's entry to target, whose folder is folder (opened below the root).
    void WriteFile(const YString& target, const YPlatformDirectory& folder, YXMLItem* file);
    // Opens the root of the destination's changes: the deepest of bases that holds or is
    // destination; without one, destination itself (uninstalling: its parent). It is reached by
    // the safe walk: 0, ENOENT when it is not there yet, EPERM for a level another user could
    // change (installing, that throws YUnsafeFolderError), or an errno value (EACCES for the
    // system's own EPERM).
    int OpenDestinationRoot(const YString& destination, const std::vector<YString>& bases,
                            bool uninstall);
    // Makes destination, a level at a time from its root.
    void MakeDestination(const YString& destination, const std::vector<YString>& bases);
    // The '/'-separated path of path below the root ("" for the root); EINVAL when it is not at
    // or below it.
    int RootRelative(const YString& path, YString& relative) const;
    // The same in system text for the staged changes, which find the folder from the root; throws
    // when it is not below it.
    std::string StagedFolder(const YString& path) const;
    // Opens path, a folder at or below the root, a level at a time from the root's descriptor
    // (making missing levels when create); 0 or an errno value.
    int OpenBelowRoot(const YString& path, bool create, YPlatformDirectory& folder);
    std::unique_ptr<YEntrySource> OpenSource(YXMLItem* file);
    // The failure to make or write path: format naming it, then the system's reason; for want of
    // room, the full disk of the folder FullDiskFolder names (YDiskFullError).
    YException WriteFailure(const char* format, const YString& path, int error) const;
    // A file that could not be written whole: "Could not write file \"{0}\"." as WriteFailure
    // words it (code 256), naming the file, never its temporary.
    YException FileNotWritten(const YString& target, int error) const;
    // The destination path goes into, the folder the person chose; when the folder that holds
    // path lies on another file system mounted below the destination, the top folder of that one.
    YString FullDiskFolder(const YString& path) const;
    // Records that the payload is damaged and throws YDamagedPayload.
    [[noreturn]] void PayloadDamaged(const YException& cause);
    // The entries the walk will write, in its order.
    static void PlanEntries(YXMLItem* element, std::vector<YXMLItem*>& plan);
    void MergePresetFile(const YString& target, const YPlatformDirectory& folder, YXMLItem* file);

    YLargeResourceLibrary* m_library = nullptr;
    YMemoryStream m_buffer;
    int64_t m_totalBytes = 0;
    int64_t m_doneBytes = 0;
    int64_t m_currentFileSize = 0;
    int64_t m_currentFileDone = 0;
    int32_t m_totalEntries = 0;
    int32_t m_doneEntries = 0;
    YStatusDisplay* m_status = nullptr;
    YStatusDisplay* m_fileText = nullptr;
    YProgressDisplay* m_fileProgress = nullptr;
    YProgressDisplay* m_totalProgress = nullptr;
    int32_t m_failures = 0;
    YStringList m_keptFiles;
    bool m_keepFolders = false;
    bool m_fixedModes = false;
    // The mode a new file gets without fixed modes, read once a run rather than once a file.
    uint32_t m_userFileMode;
    std::vector<YString> m_keptFolders;
    YFolderMaker* m_folderMaker = nullptr;
    std::vector<YString> m_productFolders;
    // The folders cleared of stale temporaries this run, by device and inode.
    std::set<std::pair<uint64_t, uint64_t>> m_clearedFolders;
    int m_threads;
    int64_t m_memoryBound = int64_t(64) << 20;
    int64_t m_splitThreshold = int64_t(4) << 20;
    std::unique_ptr<YDecodeAhead> m_ahead;
    std::function<void(YXMLItem*)> m_writtenHook;
    bool m_payloadDamaged = false;
    YString m_damageReason;
    YStagedChanges* m_staging = nullptr;
    // The folder holding the destination being processed, opened once: a folder on the way
    // below it that is swapped for a link is refused, never followed.
    YPlatformDirectory m_root;
    YString m_rootPath;
    // The destination (a component's or a copy's "currentpath") being made or written.
    YString m_destination;
};
