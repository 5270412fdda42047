#pragma once
// YFileProcessor: the file engine of installations, update installations and uninstallations. It
// carries out the "files" elements (components) of a setup definition: counts the work, creates
// the destination folders, writes, keeps, updates or deletes every file and folder as its entry
// says, merges new presets into preset files it keeps, and reports to two progress bars and two
// text lines. In uninstall mode it deletes what an installation of the same definition created.
//
// Names from the definition are untrusted: a file or folder name that is absolute, starts with a
// drive or has a ".." part throws "Invalid file contents." (256) before anything is written. A file
// that exists is replaced by a complete successor written beside it and renamed over it, and a new
// file whose write fails is removed: a failure leaves no short file, and the old file as it was.

#include "core/YList.h"
#include "core/YString.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLFwd.h"

#include <cstdint>
#include <memory>
#include <vector>

class YDecodeAhead;
class YEntrySource;
class YLargeResourceLibrary;
class YProgressDisplay;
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

    // Threads that decode entries ahead of the writing (default: the machine's cores, at most
    // 8); 1 decodes each entry as it is written. What is written and reported stays the same.
    void SetThreads(int threads) noexcept { m_threads = threads; }
    // Decoded bytes held ahead of the writing; a larger entry is decoded as it is written.
    void SetMemoryBound(int64_t bytes) noexcept { m_memoryBound = bytes; }
    // Stored bzip2 entries above this size are decoded block by block on all threads.
    void SetSplitThreshold(int64_t bytes) noexcept { m_splitThreshold = bytes; }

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
    bool HoldsOnlyKeptFiles(const YString& path) const;
    void ShowFileText(const char* format, const YString& target);
    void ShowUninstallProgress();
    void WriteFile(const YString& target, YXMLItem* file);
    std::unique_ptr<YEntrySource> OpenSource(YXMLItem* file);
    // The entries the walk will write, in its order.
    static void PlanEntries(YXMLItem* element, std::vector<YXMLItem*>& plan);
    void MergePresetFile(const YString& target, YXMLItem* file);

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
    int m_threads;
    int64_t m_memoryBound = int64_t(64) << 20;
    int64_t m_splitThreshold = int64_t(4) << 20;
    std::unique_ptr<YDecodeAhead> m_ahead;
};
