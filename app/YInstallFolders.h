#pragma once
// The folders of an installation. Every folder a run makes goes through YInstallFolders: made
// under a temporary name and renamed into place, noted in the product's lock on the way, and
// listed for the run's record in "setup.state" ("createdfolders", with a "folder" child holding
// the "path" of each). The uninstaller removes
// those of them at the product's places (YProductFolders) and no other, deepest first and only
// when empty; a state without a complete record (written before the record existed, or over such
// a state: marked partial) has the folders its definition names removed as well. The folders get
// 0755 whatever the user's umask.
#include "app/YFolderMaker.h"
#include "core/YString.h"
#include "io/xml/YXMLFwd.h"
#include "platform/YPlatformSafeWalk.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class YProductLock;

class YInstallFolders : public YFolderMaker {
public:
    // The product's roots and places, as YProductFolders takes them (YGetProductPlaces): only
    // there does the run act on what another run left, and every folder it removes is reached
    // from them a level at a time, never through a link.
    YInstallFolders(YProductLock& lock, std::vector<YString> roots, std::vector<YString> places);

    // What a run that died left in the lock's note, of the folders at the product's places
    // (YProductFolders, the levels the note lists down to a root or place included; the note's
    // others are passed over, their lines kept for a run that acts there): the temporaries of the
    // folders it was making go; in the folders it made the temporaries of the installation go,
    // and in mainPath an installed copy or a record found without the other (no uninstaller can
    // use either); then the folders that are empty. Returns those that still hold something. A
    // folder elsewhere that never got to its place is forgotten once its temporaries are gone:
    // each goes when it is an empty folder of the program's own form in a folder no other user
    // can change (the lock held, the run that noted it is gone).
    std::vector<YString> ClearLeftFolders(const YString& mainPath = YString());
    // Of that, only the temporaries go, for a run that records nothing: the folders and the note
    // stay for the next run of the product that does. Returns the folders that are there.
    std::vector<YString> ClearLeftTemporaries();
    // The temporaries runs of the product left in its folders, made by this run or an earlier
    // one (folders: those a record or the note lists; only those at the product's places, as
    // YProductFolders bounds them, reached as the note's are): every file of a form the program
    // gives its own temporaries (the installation's files, the installed copy's and the record's,
    // a menu entry's or another small file's) goes, and nothing else; an earlier build's forms
    // (named after their files, not by their tags) stay.
    void ClearTemporaries(const std::vector<YString>& folders) const;
    // The product's files (absolute paths, YGetProductFiles): in their folders the sweeps above
    // take a small file's temporary (YPlatformDirectory::CreateTemporary's form, which other
    // programs' names may share) only with the tag of one of them, and the record's temporary
    // only where the record is one of them. Elsewhere neither goes.
    void AddOwnFiles(const std::vector<YString>& files);
    // What an uninstallation killed in its last steps left, as its note names it (mainPath its
    // main path, installationName the product's): unless its uninstaller is still there (the
    // installed copy beside the record in mainPath), a record alone in mainPath that is the
    // product's own (naming that main path and that product) goes, then the noted folders at the
    // places given (mainPath and the levels above it the note lists) that are empty. False while
    // the uninstaller is there, or a folder the note names elsewhere is: the note is for a later
    // run then.
    bool FinishUninstall(const YString& mainPath, const YString& installationName);
    // Folders earlier runs of the product made (its record, what a run that died left): this
    // run's record lists them too. Only those a trusted source names (a record read as
    // YLoadSetupState reads it, the lock's note), not those found by what lies in them, are
    // narrowed where an earlier build left them open: anyone may have put a file there.
    void Adopt(const std::vector<YString>& folders, bool trusted = true);

    // Makes every missing level of path (made absolute), reached from the top by the safe walk
    // (YOpenProductFolder): a level another user could change is refused (YUnsafeFolderError),
    // and so is path itself when others may write into it even if it is sticky (the product's
    // files go there); one the product made and an earlier build left open is narrowed. "Could
    // not create path \"{0}\"." with the reason for any other failure.
    void MakePath(const YString& path) override;
    // Makes the missing levels of relative ('/' between names) below root, which must exist and
    // is reached as MakePath reaches a path: below it a link is refused ("Could not create path"
    // with the system's reason), never followed, and every level is judged the same way.
    void MakePathBelow(const YString& root, const YString& relative) override;
    int OpenBelow(const YPlatformDirectory& root, const YString& rootPath, const YString& relative,
                  YPlatformDirectory& folder) override;

    // Before a run writes anything: every level of the product's roots and places that exists is
    // one no other user can change, the roots and places themselves not even sticky
    // (YCheckProductPlaces; the product's own folders, adopted or made, narrowed where an earlier
    // build left them open). Throws YUnsafeFolderError with tail.
    void CheckPlaces(const char* tail);
    // The same without refusing: the product's own folders on the way are narrowed, for a run
    // that only removes (whose walks leave what they cannot trust).
    void NarrowPlaces();

    // Adopted and made, in that order.
    const std::vector<YString>& GetFolders() const noexcept { return m_folders; }
    // After a failure before any record listed them: the folders this run made go when empty,
    // and the note is emptied when nothing it named is left.
    void RemoveMade() noexcept;

private:
    // Clears the files of the note's folders at the product's places, as ClearLeftFolders does,
    // and returns those folders.
    std::vector<YString> ClearNotedFiles(const YString& mainPath);
    // Of noted (the lock's note), the folders at the product's places.
    std::vector<YString> ProductsOf(const std::vector<YString>& noted) const;
    std::vector<YString> FoldersStillThere(const std::vector<YString>& noted) const;
    // The names of the product's files in a folder, and their temporary tags.
    struct OwnNames {
        std::set<std::string> names;
        std::set<std::string> tags;
    };
    // Those of folder (as YFolderPathOf gives it).
    const OwnNames& OwnNamesIn(const std::string& folder) const;
    void Record(const YString& path);
    // The walk that makes the missing levels (MakeFolder) and narrows the product's own folders.
    YPlatformSafeWalk MakingWalk(bool ownLinks);
    // Makes the folder at path as name inside parent, through a temporary and noted on the way
    // (YProductLock): 0 or an errno value.
    int MakeFolder(const YPlatformDirectory& parent, const std::string& name,
                   const std::string& path);

    YProductLock& m_lock;
    std::vector<YString> m_roots;
    std::vector<YString> m_places;
    std::vector<YString> m_anchors;  // both
    std::vector<YString> m_folders;
    std::vector<YString> m_made;
    std::vector<YString> m_left;
    std::set<std::string> m_known;
    std::set<std::string> m_narrowable;
    std::map<std::string, OwnNames> m_ownNames;  // by folder
};

// The temporaries an interrupted run left in mainPath (reached by the safe walk): of "setup.state",
// and every one of the installation's (the installed copy's, a file's, one moved aside).
void YRemoveSetupTemporaries(const YString& mainPath);

// Whether path is root or lies below it, both absolute ('.' and '..' levels resolved first); false
// when either is not absolute.
bool YIsFolderWithin(const YString& path, const YString& root);
// An absolute path as folders compare: '/' between names, '.' and '..' levels resolved, no '/' at
// the end; "" for a path that is not absolute.
std::string YFolderPathOf(const YString& path);
// Whether folder is base or lies below it, both as YFolderPathOf gives them.
bool YFolderPathWithin(const std::string& folder, const std::string& base);

// The record of a state: whether it is complete. False for a state without one, and for one
// marked partial (written over an earlier state without a complete record: the folders it lists
// are only some of the product's).
bool YReadCreatedFolders(const YXMLItem& state, std::vector<YString>& folders);
// Puts the record into root, in place of any it held.
void YWriteCreatedFolders(YXMLItem& root, const std::vector<YString>& folders,
                          bool complete = true);

// The recorded folders that can be the product's: at or below one of roots, one of places, or a
// level above one of those that the record lists on every level down to it (levels a run made to
// reach it). The others go to refused, among them every path that is not absolute or holds a "."
// or ".." level: such a path may resolve through a link elsewhere than it reads.
std::vector<YString> YProductFolders(const std::vector<YString>& recorded,
                                     const std::vector<YString>& roots,
                                     const std::vector<YString>& places,
                                     std::vector<YString>& refused);

// Removes those of folders (absolute paths) that are empty, deepest first, each from the level
// above it, reached by descriptors from the shallowest folder above it that is one of anchors (the
// product's roots and places) or the nearest one that is not among folders (that one taken as it
// resolves): a link on the way or in a folder's place is neither entered nor removed. Folders at
// or below one of left stay.
void YRemoveCreatedFolders(const std::vector<YString>& folders,
                           const std::vector<YString>& anchors = {},
                           const std::vector<YString>& left = {});
// How many of candidates are among made and still folders (not links) where they were.
int YCountMadeFoldersLeft(const std::vector<YString>& candidates, const std::vector<YString>& made);
