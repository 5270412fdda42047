#pragma once
// YInstallRecord: "setup.state" while an installation runs. The state file is written before the
// uninstall entry and brought up to date as the steps finish, so that the uninstaller of a run
// that failed, was stopped or was killed removes what that run installed and nothing else. Until
// the run ends the record is the definition without the "file" entries that are not the run's yet:
// a file that replaces an existing one is recorded once all its places have been written. A file
// that goes where nothing was is recorded from the start; the uninstaller removes it only where
// it is, and it appears there only complete (YFileProcessor). Over an earlier installation of the
// product the run records everything from the start (RecordAll), as the earlier state did.
#include "core/YString.h"
#include "io/xml/YXMLFwd.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

struct YPlannedTarget;

class YInstallRecord {
public:
    // Saves of files recorded one by one are at most this often; a kill in between leaves the
    // replaced files of that moment unrecorded (they were there before the run).
    static constexpr int64_t kSaveIntervalMilliseconds = 250;

    // root: the definition with its run-time attributes; path: the state file.
    YInstallRecord(YXMLItem& root, const YString& path) : m_root(root), m_path(path) {}

    // The files the run will write: a file with a place that is taken now waits to be recorded.
    void Plan(const std::vector<YPlannedTarget>& targets);
    // Saves the record as it stands.
    void Save();
    // One place of file has been written; saves when that recorded the file and the last save is
    // long enough ago.
    void Written(YXMLItem* file);
    // Every file is the run's now: the record is the whole definition from here on.
    void RecordAll() { m_pending.clear(); }

private:
    void Prune(const YXMLItem& original, YXMLItem& copy) const;

    YXMLItem& m_root;
    YString m_path;
    // Files not recorded yet, with the places still to be written.
    std::unordered_map<const YXMLItem*, int> m_pending;
    bool m_unsaved = false;
    int64_t m_lastSave = 0;
};
