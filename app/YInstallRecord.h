#pragma once
// YInstallRecord: "setup.state" while an installation runs. The state file is written before the
// uninstall entry and brought up to date as the steps finish, so that the uninstaller of a run
// that failed, was stopped or was killed removes what that run installed and nothing else. Until
// the run ends the record is the definition without the "file" entries that are not the run's yet:
// a file that replaces an existing one is recorded once all its places have been written. A file
// that goes where nothing was is recorded from the start; the uninstaller removes it only where
// it is, and it appears there only complete (YFileProcessor). Over an earlier installation of the
// product the run records everything from the start (RecordAll), as the earlier state did, and
// keeps the earlier state's entries the new definition does not name (what its updates added),
// with the places they lie at where the new definition has others.
#include "core/YString.h"
#include "io/xml/YXMLItem.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class YPathMacros;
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
    // Saves the record as it stands, through to the disk with its folder's entry: a power loss
    // leaves it whole, as it was saved last.
    void Save();
    // One place of file has been written; saves when that recorded the file and the last save is
    // long enough ago.
    void Written(YXMLItem* file);
    // Every file is the run's now: the record is the whole definition from here on.
    void RecordAll() { m_pending.clear(); }
    // The state of the installation the run goes over: each component keeps the entries of
    // earlier's component at the same position with the same destinations that it does not name
    // itself; an earlier component at other places, and earlier's earlier places, are kept as
    // earlier places (YKeepEarlierPlaces).
    void KeepEarlierEntries(const YXMLItem& earlier);

private:
    void Prune(const YXMLItem& original, YXMLItem& copy) const;
    void AddEarlierEntries(YXMLItem& record);

    YXMLItem& m_root;
    YString m_path;
    YXMLItem m_earlier;
    // Files not recorded yet, with the places still to be written.
    std::unordered_map<const YXMLItem*, int> m_pending;
    bool m_unsaved = false;
    int64_t m_lastSave = 0;
};

// Adds the "file" and "dir" entries of added to those of recorded (two components, or two "dir"
// elements), each file once: a file recorded under the same name at the same level is replaced by
// added's entry when replace is set and else stays; a folder of the same name and the same
// "rewritable" setting takes added's entries the same way, any other is added whole. Other
// children of added but "copy" are appended. What an installation and its updates put in place is
// thus all listed, for the uninstaller.
void YRecordEntries(YXMLItem& recorded, const YXMLItem& added, bool replace = true);

// Whether a "files" element of a state keeps the entries of a component's earlier places: those
// an update's "removelastfilefrompath" moved the component from, or those a reinstallation chose
// other places than. The uninstaller walks it as any component; updates never pair it, and a
// reinstallation keeps it.
bool YIsEarlierPlaces(const YXMLItem& component);
// Appends component to root's "files" elements, marked as earlier places; its entries join those
// of such an element that has the same settings (places, copies, rules) instead.
void YKeepEarlierPlaces(YXMLItem& root, const YXMLItem& component);

// The folders an earlier installation of the product made, when its record is gone or cannot be
// read: those of the product's places (the main path, the chosen directories, the destinations
// and the menu's folders of root) that hold, at any depth, the installed copy, a record, or a file
// or shortcut root puts there. The system's folders (of the path macros) and those above them are
// never among them, nor a link.
std::vector<YString> YFoldersOfLostRecord(YXMLItem& root, const YString& mainPath,
                                          const YPathMacros& macros, int32_t adminRights);
