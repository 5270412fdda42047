#include "app/YInstallFolders.h"

#include "app/YFileProcessor.h"
#include "app/YPathMacros.h"
#include "app/YProductLock.h"
#include "app/YSafePlaces.h"
#include "app/YSetupDefinition.h"
#include "core/YException.h"
#include "core/YSystemText.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLItem.h"
#include "platform/YPlatformDirectory.h"
#include "platform/YPlatformRandom.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <utility>

namespace {

constexpr const char* kRecordElement = "createdfolders";
constexpr const char* kFolderElement = "folder";
// On the record when it lists only some of the product's folders; readers that do not know it
// take the record as it is.
constexpr const char* kPartialAttribute = "partial";
constexpr uint32_t kFolderMode = 0755;
// Tries at a temporary name for a folder before giving up (each random, so one taken is rare).
constexpr int kFolderNameAttempts = 100;

// A name of its own beside name for the folder being made: its prefix, then six random letters
// and digits. 0 or an errno value.
int FolderTemporary(const std::string& name, std::string& temporary)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6];
    if (!YPlatformRandomBytes(random, sizeof random))
        return EIO;
    temporary = YPlatformDirectory::TemporaryPrefix(name, kYFolderTemporaryMarker);
    for (const unsigned char byte : random)
        temporary += kLetters[byte % (sizeof kLetters - 1)];
    return 0;
}

// Calls visit for each name of a '/'- or '\\'-separated path, empty ones and "." left out.
template <class Visit> void ForEachName(const std::string& text, Visit visit)
{
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string name = text.substr(start, end - start);
        if (!name.empty() && name != ".")
            visit(name);
        start = end + 1;
    }
}

} // namespace

std::string YFolderPathOf(const YString& path)
{
    const std::string text = YToSystemText(path);
    if (text.empty() || (text[0] != '/' && text[0] != '\\'))
        return std::string();
    std::string folder;
    ForEachName(text, [&](const std::string& name) {
        if (name == "..")
            folder.resize(folder.empty() ? 0 : folder.rfind('/'));
        else
            folder += "/" + name;
    });
    return folder.empty() ? "/" : folder;
}

namespace {

std::string ParentOf(const std::string& folder)
{
    const size_t slash = folder.rfind('/');
    return slash == 0 ? "/" : folder.substr(0, slash);
}

size_t DepthOf(const std::string& folder)
{
    return size_t(std::count(folder.begin(), folder.end(), '/'));
}

} // namespace

bool YFolderPathWithin(const std::string& folder, const std::string& base)
{
    return folder == base || base == "/"
           || (folder.size() > base.size() && folder.compare(0, base.size(), base) == 0
               && folder[base.size()] == '/');
}

namespace {

// The folder holding path, and path's name in it. Reached from the shallowest level above path
// that is one of anchors (the product's roots and places) or the nearest one that is not among
// made, that level taken as it resolves, then a level at a time by descriptors without following a
// link. 0 or an errno value.
int OpenHolder(const std::string& path, const std::set<std::string>& made,
               const std::vector<std::string>& anchors, YPlatformDirectory& holder,
               std::string& name)
{
    if (path == "/")
        return EINVAL;
    name = path.substr(path.rfind('/') + 1);
    const std::string parent = ParentOf(path);
    std::string base = parent;
    while (base != "/" && made.count(base))
        base = ParentOf(base);
    for (const std::string& anchor : anchors)
        if (anchor.size() < base.size() && YFolderPathWithin(parent, anchor))
            base = anchor;
    std::vector<std::string> below;
    for (std::string level = parent; level != base; level = ParentOf(level))
        below.insert(below.begin(), level.substr(level.rfind('/') + 1));
    // The base by the safe walk: a level of it another user could change leads nowhere. A
    // folder the product made is narrowed where an earlier build left it open.
    YPlatformSafeWalk walk;
    walk.narrow = [&made](const std::string& level) { return made.count(level) != 0; };
    if (int error = YPlatformOpenSafeFolder(base, false, holder, walk))
        return error;
    for (const std::string& level : below) {
        YPlatformDirectory next;
        if (int error = holder.OpenChild(level, next))
            return error;
        holder = std::move(next);
    }
    return 0;
}

// Whether name is a temporary the program gives a file of the product in a folder whose files
// are names (their tags in tags): one of the installation's (a file's, one moved aside, the
// installed copy's: of any file, an update may bring names no record lists), the record's only
// where the record is one of names, and a small file's (a menu entry's, ".tag.pid.n.tmp") only
// with the tag of one of names. Tagged forms only: an earlier build's, the file's own name for
// the tag, is a name a user's file can have, and stays.
bool IsOwnTemporary(const std::string& name, const std::set<std::string>& names,
                    const std::set<std::string>& tags)
{
    if (YIsSetupTemporaryName(name))
        return true;
    if (YIsSetupStateTemporaryName(name))
        return names.count(kYSetupStateFileName) != 0;
    return YPlatformDirectory::IsTemporaryName(name) && tags.count(name.substr(1, 16)) != 0;
}

// In a folder a run that died made, whose files are names (their tags in tags): its temporaries,
// and in the main path an installed copy or a state alone.
void ClearLeftFiles(const YPlatformDirectory& folder, bool main, const std::set<std::string>& names,
                    const std::set<std::string>& tags)
{
    std::vector<std::pair<std::string, YPlatformFileKind>> entries;
    if (folder.List(entries) != 0)
        return;
    const std::string copy = YToSystemText(YString("setup") + kYExecutableExtension);
    const std::string state = kYSetupStateFileName;
    bool hasCopy = false, hasState = false;
    for (const auto& [name, kind] : entries) {
        if (kind != YPlatformFileKind::File)
            continue;
        if (IsOwnTemporary(name, names, tags))
            folder.DeleteFile(name);
        hasCopy = hasCopy || name == copy;
        hasState = hasState || name == state;
    }
    if (main && hasCopy != hasState)
        folder.DeleteFile(hasCopy ? copy : state);
}

// Where another run of the product, killed while it made the folder at path outside this run's
// places, left that folder's temporaries (names of the program's own form for it, from the lock's
// note): whether none is left. Each that is there goes when it is an empty folder in a holder no
// other user can change (not even a sticky one others may write), reached by the safe walk; one
// that holds something, or lies where another user could have put it, stays. The caller holds the
// product's lock, so the run that noted them is gone.
bool RemoveStrandedTemporaries(const std::string& path, const std::vector<std::string>& temporaries)
{
    YPlatformDirectory holder;
    YPlatformSafeWalk walk;
    walk.filesGoIn = true;
    const int error = YPlatformOpenSafeFolder(ParentOf(path), false, holder, walk);
    // Without the holder there is nothing at the temporaries' names.
    if (error == ENOENT)
        return true;
    if (error != 0)
        return false;
    bool gone = true;
    for (const std::string& temporary : temporaries) {
        YPlatformFileStatus status;
        if (holder.Status(temporary, status) == ENOENT)
            continue;
        // Only an empty folder goes; a link at the name is no folder of the run's.
        if (status.kind == YPlatformFileKind::Directory)
            holder.RemoveDirectory(temporary);
        gone = gone && holder.Status(temporary, status) == ENOENT;
    }
    return gone;
}

// Absolute, each once, in their order.
std::vector<std::string> FolderPaths(const std::vector<YString>& folders)
{
    std::vector<std::string> paths;
    std::set<std::string> seen;
    for (const YString& folder : folders) {
        std::string path = YFolderPathOf(folder);
        if (!path.empty() && path != "/" && seen.insert(path).second)
            paths.push_back(std::move(path));
    }
    return paths;
}

// Calls visit(path, holder, name) for each of folders (each once) whose holder can be opened
// (OpenHolder, from anchors and the levels among folders).
template <class Visit>
void ForEachHeld(const std::vector<YString>& folders, const std::vector<YString>& anchors,
                 Visit visit)
{
    const std::vector<std::string> paths = FolderPaths(folders);
    const std::vector<std::string> from = FolderPaths(anchors);
    const std::set<std::string> made(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        YPlatformDirectory holder;
        std::string name;
        if (OpenHolder(path, made, from, holder, name) == 0)
            visit(path, holder, name);
    }
}

} // namespace

YInstallFolders::YInstallFolders(YProductLock& lock, std::vector<YString> roots,
                                 std::vector<YString> places)
    : m_lock(lock), m_roots(std::move(roots)), m_places(std::move(places))
{
    m_anchors = m_roots;
    m_anchors.insert(m_anchors.end(), m_places.begin(), m_places.end());
}

std::vector<YString> YInstallFolders::ClearLeftFolders(const YString& mainPath)
{
    const std::vector<YString> noted = ClearNotedFiles(mainPath);
    YRemoveCreatedFolders(noted, m_anchors);
    m_left = FoldersStillThere(noted);
    return m_left;
}

std::vector<YString> YInstallFolders::ClearLeftTemporaries()
{
    return FoldersStillThere(ClearNotedFiles(YString()));
}

std::vector<YString> YInstallFolders::ProductsOf(const std::vector<YString>& noted) const
{
    // A level the note shows a run made on its way to a root or place is the product's, whether
    // or not the run got to make the levels below it (killed between making one and noting the
    // next): the levels from it down to the root or place count as listed.
    std::vector<YString> listed = noted;
    listed.insert(listed.end(), m_anchors.begin(), m_anchors.end());
    for (const std::string& level : FolderPaths(noted))
        for (const std::string& anchor : FolderPaths(m_anchors))
            if (anchor != level && YFolderPathWithin(anchor, level))
                for (std::string below = ParentOf(anchor); below.size() > level.size();
                     below = ParentOf(below))
                    listed.push_back(YFromSystemText(below));
    std::vector<YString> refused;
    std::set<std::string> product;
    for (const YString& folder : YProductFolders(listed, m_roots, m_places, refused))
        product.insert(YFolderPathOf(folder));
    std::vector<YString> kept;
    for (const YString& folder : noted)
        if (product.count(YFolderPathOf(folder)))
            kept.push_back(folder);
    return kept;
}

std::vector<YString> YInstallFolders::ClearNotedFiles(const YString& mainPath)
{
    // A note naming a folder elsewhere is not the product's to act on, whoever wrote it. Nor is
    // it this run's to forget: a run of the product killed in another of its places wrote it, and
    // its lines stay for a run that acts there.
    std::vector<YString> noted = ProductsOf(m_lock.GetLeftFolders());
    // A folder a run was making when it died: the temporary it was made under goes, when empty.
    std::vector<YString> making;
    for (const YProductLock::Making& folder : m_lock.GetLeftMakings())
        making.push_back(folder.path);
    const std::vector<YString> madeHere = ProductsOf(making);
    std::vector<YString> elsewhere;
    for (const std::vector<YString>* lists : {&m_lock.GetLeftFolders(), &std::as_const(making)})
        for (const YString& folder : *lists)
            if (std::find(noted.begin(), noted.end(), folder) == noted.end()
                && std::find(madeHere.begin(), madeHere.end(), folder) == madeHere.end())
                elsewhere.push_back(folder);
    // Of those, a folder that never got to its place names nothing once its temporaries are gone:
    // its lines go with them. One that did stays the product's, for the next run that acts there.
    std::set<std::string> placed;
    for (const YString& folder : m_lock.GetLeftFolders())
        placed.insert(YFolderPathOf(folder));
    std::map<std::string, bool> keep;
    std::vector<YString> kept;
    for (const YString& folder : elsewhere) {
        const std::string path = YFolderPathOf(folder);
        if (!keep.count(path)) {
            std::vector<std::string> temporaries;
            for (const YProductLock::Making& made : m_lock.GetLeftMakings())
                if (YFolderPathOf(made.path) == path)
                    temporaries.push_back(made.temporary);
            keep[path] = path.empty() || path == "/" || placed.count(path) || temporaries.empty()
                         || !RemoveStrandedTemporaries(path, temporaries);
        }
        if (keep[path])
            kept.push_back(folder);
    }
    m_lock.KeepNoted(kept);
    ForEachHeld(madeHere, m_anchors,
                [&](const std::string& path, const YPlatformDirectory& holder, const std::string&) {
                    for (const YProductLock::Making& folder : m_lock.GetLeftMakings())
                        if (YFolderPathOf(folder.path) == path)
                            holder.RemoveDirectory(folder.temporary);
                });
    const std::string main = YFolderPathOf(mainPath);
    ForEachHeld(noted, m_anchors, [&](const std::string& path, const YPlatformDirectory& holder,
                                      const std::string& name) {
        YPlatformDirectory folder;
        const OwnNames& own = OwnNamesIn(path);
        if (holder.OpenChild(name, folder) == 0)
            ClearLeftFiles(folder, path == main, own.names, own.tags);
    });
    return noted;
}

void YInstallFolders::ClearTemporaries(const std::vector<YString>& folders) const
{
    std::vector<YString> refused;
    ForEachHeld(YProductFolders(folders, m_roots, m_places, refused), m_anchors,
                [this](const std::string& path, const YPlatformDirectory& holder,
                       const std::string& name) {
                    YPlatformDirectory folder;
                    const OwnNames& own = OwnNamesIn(path);
                    if (holder.OpenChild(name, folder) == 0)
                        ClearLeftFiles(folder, false, own.names, own.tags);
                });
}

void YInstallFolders::AddOwnFiles(const std::vector<YString>& files)
{
    for (const YString& file : files) {
        const std::string path = YFolderPathOf(file);
        if (path.size() <= 1)
            continue;
        OwnNames& own = m_ownNames[ParentOf(path)];
        const std::string name = path.substr(path.rfind('/') + 1);
        if (own.names.insert(name).second)
            own.tags.insert(YPlatformDirectory::TemporaryTag(name));
    }
}

const YInstallFolders::OwnNames& YInstallFolders::OwnNamesIn(const std::string& folder) const
{
    static const OwnNames kNone;
    const auto found = m_ownNames.find(folder);
    return found == m_ownNames.end() ? kNone : found->second;
}

std::vector<YString> YInstallFolders::FoldersStillThere(const std::vector<YString>& noted) const
{
    std::vector<YString> kept;
    ForEachHeld(noted, m_anchors, [&](const std::string& path, const YPlatformDirectory& holder,
                                      const std::string& name) {
        YPlatformFileStatus status;
        if (holder.Status(name, status) == 0 && status.kind == YPlatformFileKind::Directory)
            kept.push_back(YFromSystemText(path));
    });
    return kept;
}

void YInstallFolders::CheckPlaces(const char* tail)
{
    YCheckProductPlaces(m_anchors, MakingWalk(true).narrow, tail);
}

void YInstallFolders::NarrowPlaces()
{
    YNarrowProductFolders(m_anchors, MakingWalk(true).narrow);
}

namespace {

// Whether the record in mainPath is the product's own: it reads, and names that folder as its
// main path and installationName as the product's.
bool IsOwnRecord(const YString& mainPath, const YString& installationName)
{
    try {
        YXMLItem state;
        YLoadSetupState(state, YPathJoin(mainPath, kYSetupStateFileName));
        YCheckSetupState(state);
        return YFolderPathOf(state.GetRequiredAttribute("mainpath")) == YFolderPathOf(mainPath)
               && YString::CompareNoCase(YSetupDefinition(state).GetInstallationName(),
                                         installationName) == 0;
    } catch (const YException&) {
        return false;
    }
}

} // namespace

bool YInstallFolders::FinishUninstall(const YString& mainPath, const YString& installationName)
{
    // The main path as the uninstallation reached it.
    YPlatformDirectory main;
    YPlatformSafeWalk walk;
    std::vector<std::pair<std::string, YPlatformFileKind>> entries;
    if (YOpenProductFolder(mainPath, false, main, walk) == 0 && main.List(entries) == 0) {
        const std::string copy = YToSystemText(YString("setup") + kYExecutableExtension);
        bool hasCopy = false, hasState = false;
        for (const auto& [name, kind] : entries) {
            hasCopy = hasCopy || (kind == YPlatformFileKind::File && name == copy);
            hasState = hasState || (kind == YPlatformFileKind::File && name == kYSetupStateFileName);
        }
        // A working uninstaller finishes by itself.
        if (hasCopy && hasState)
            return false;
        if (hasState && IsOwnRecord(mainPath, installationName))
            main.DeleteFile(kYSetupStateFileName);
    }
    std::vector<YString> refused;
    YRemoveCreatedFolders(YProductFolders(m_lock.GetLeftFolders(), m_roots, m_places, refused),
                          m_anchors);
    for (const std::string& path : FolderPaths(refused)) {
        YPlatformFileStatus status;
        if (YPlatformGetStatus(path, false, status) == 0)
            return false;
    }
    return true;
}

void YInstallFolders::Adopt(const std::vector<YString>& folders, bool trusted)
{
    for (const YString& folder : folders) {
        Record(folder);
        if (trusted)
            m_narrowable.insert(YFolderPathOf(folder));
    }
}

void YInstallFolders::Record(const YString& path)
{
    const std::string folder = YFolderPathOf(path);
    if (!folder.empty() && folder != "/" && m_known.insert(folder).second)
        m_folders.push_back(YFromSystemText(folder));
}

void YInstallFolders::MakePath(const YString& path)
{
    const std::string target = YFolderPathOf(YMakeAbsolutePath(path));
    if (target.empty())
        throw YFileSystemError("Could not create path \"{0}\".", EINVAL, {path});
    // From the top, every level one no other user can change; the missing ones made and noted.
    YPlatformSafeWalk walk = MakingWalk(true);
    YPlatformDirectory made;
    const int error = YPlatformOpenSafeFolder(target, true, made, walk);
    if (YPlatformSafeWalkRefused(error, walk))
        throw YUnsafeFolderError(walk);
    if (error != 0)
        throw YFileSystemError("Could not create path \"{0}\".", error, {path});
}

void YInstallFolders::MakePathBelow(const YString& root, const YString& relative)
{
    const std::string path = YFolderPathOf(YMakeAbsolutePath(root));
    YPlatformSafeWalk top;
    top.narrow = MakingWalk(false).narrow;
    top.filesGoIn = true;
    YPlatformDirectory current, made;
    int error = path.empty() ? EINVAL : YPlatformOpenSafeFolder(path, false, current, top);
    if (YPlatformSafeWalkRefused(error, top))
        throw YUnsafeFolderError(top);
    if (error == 0)
        error = OpenBelow(current, YFromSystemText(path), relative, made);
    if (error != 0)
        throw YFileSystemError("Could not create path \"{0}\".", error,
                               {YPathJoin(root, relative)});
}

int YInstallFolders::OpenBelow(const YPlatformDirectory& root, const YString& rootPath,
                               const YString& relative, YPlatformDirectory& folder)
{
    // Below a folder of the product's nothing is followed, and every level is judged as above.
    YPlatformSafeWalk walk = MakingWalk(false);
    const int error = YPlatformOpenSafeFolderBelow(root, YFolderPathOf(rootPath),
                                                   YToSystemText(relative), true, folder, walk);
    if (YPlatformSafeWalkRefused(error, walk))
        throw YUnsafeFolderError(walk);
    return error;
}

YPlatformSafeWalk YInstallFolders::MakingWalk(bool ownLinks)
{
    YPlatformSafeWalk walk;
    walk.ownLinks = ownLinks;
    // Where it ends the product's files go: not into a folder others may write, sticky or not.
    walk.filesGoIn = true;
    // A folder the product made, which an earlier build could leave open to others, is narrowed.
    walk.narrow = [this](const std::string& level) { return m_narrowable.count(level) != 0; };
    walk.make = [this](const YPlatformDirectory& parent, const std::string& name,
                       const std::string& level) { return MakeFolder(parent, name, level); };
    return walk;
}

int YInstallFolders::MakeFolder(const YPlatformDirectory& parent, const std::string& name,
                                const std::string& path)
{
    // Made under a name of its own, noted before, and renamed into place once complete and noted
    // with its identity: a run killed on the way leaves a temporary the note names, which the
    // next run removes, or the noted folder in its place, which the next run takes as made. A
    // name someone else took meanwhile is theirs, and so is a folder there that is not the noted.
    const YString folder = YFromSystemText(path);
    std::string temporary;
    int error = EEXIST;
    for (int attempt = 0; error == EEXIST && attempt < kFolderNameAttempts; ++attempt) {
        if ((error = FolderTemporary(name, temporary)) != 0)
            return error;
        m_lock.NoteMaking(folder, temporary);
        error = parent.MakeDirectory(temporary, kFolderMode);
    }
    if (error != 0)
        return error;
    try {
        YPlatformDirectory made;
        YPlatformFileStatus identity;
        // The mode asked for, also where the umask took some of it.
        if ((error = parent.OpenChild(temporary, made)) == 0
            && fchmod(made.Descriptor(), kFolderMode) != 0)
            error = errno;
        if (error == 0)
            error = parent.Status(temporary, identity);
        if (error == 0) {
            m_lock.NoteMade(folder, temporary, identity.device, identity.inode);
            error = parent.RenameToFree(temporary, name);
        }
    } catch (...) {
        parent.RemoveDirectory(temporary);
        throw;
    }
    if (error != 0) {
        parent.RemoveDirectory(temporary);
        return error;
    }
    Record(folder);
    m_narrowable.insert(path);
    m_made.push_back(folder);
    return 0;
}

void YInstallFolders::RemoveMade() noexcept
{
    try {
        std::vector<YString> folders = m_made;
        folders.insert(folders.end(), m_left.begin(), m_left.end());
        YRemoveCreatedFolders(folders, m_anchors);
        for (const std::string& path : FolderPaths(folders)) {
            YPlatformFileStatus status;
            if (YPlatformGetStatus(path, false, status) == 0)
                return;  // the next run of the product finds it in the note
        }
        m_lock.ClearNote();
    } catch (...) {
        // The note stays for the next run.
    }
}

void YRemoveSetupTemporaries(const YString& mainPath)
{
    YPlatformDirectory folder;
    YPlatformSafeWalk walk;
    std::vector<std::pair<std::string, YPlatformFileKind>> entries;
    if (YOpenProductFolder(mainPath, false, folder, walk) != 0 || folder.List(entries) != 0)
        return;
    const std::set<std::string> names = {YToSystemText(YString("setup") + kYExecutableExtension),
                                         kYSetupStateFileName};
    std::set<std::string> tags;
    for (const std::string& file : names)
        tags.insert(YPlatformDirectory::TemporaryTag(file));
    for (const auto& [name, kind] : entries) {
        if (kind == YPlatformFileKind::File && IsOwnTemporary(name, names, tags))
            folder.DeleteFile(name);
    }
}

bool YIsFolderWithin(const YString& path, const YString& root)
{
    const std::string folder = YFolderPathOf(path);
    const std::string base = YFolderPathOf(root);
    return !folder.empty() && !base.empty() && YFolderPathWithin(folder, base);
}

bool YReadCreatedFolders(const YXMLItem& state, std::vector<YString>& folders)
{
    folders.clear();
    const YXMLItem* record = state.FindSubItem(kRecordElement);
    if (!record)
        return false;
    for (const YXMLItem* child : record->GetChildren())
        if (YString::CompareNoCase(child->name, kFolderElement) == 0)
            folders.push_back(child->GetAttribute("path", YString()));
    return record->GetAttribute(kPartialAttribute, YString("0")) == YString("0");
}

void YWriteCreatedFolders(YXMLItem& root, const std::vector<YString>& folders, bool complete)
{
    // The element is kept once made: the definition's own list of elements then changes only on
    // the first call, which the wizard makes before the installation's thread reads it.
    YXMLItem* record = root.FindSubItem(kRecordElement);
    if (record)
        record->DeleteSubItems(kFolderElement);
    else
        record = root.AddSubItem(kRecordElement);
    if (complete)
        record->RemoveAttribute(kPartialAttribute);
    else
        record->SetAttribute(kPartialAttribute, YString("1"));
    for (const YString& folder : folders)
        record->AddSubItem(kFolderElement)->SetAttribute("path", folder);
}

std::vector<YString> YProductFolders(const std::vector<YString>& recorded,
                                     const std::vector<YString>& roots,
                                     const std::vector<YString>& places,
                                     std::vector<YString>& refused)
{
    refused.clear();
    std::vector<std::string> paths(recorded.size());
    std::set<std::string> listed;
    for (size_t i = 0; i < recorded.size(); ++i) {
        const std::string text = YToSystemText(recorded[i]);
        bool plain = !text.empty() && text[0] == '/';
        for (size_t start = 0; plain && start <= text.size();) {
            const size_t end = std::min(text.find_first_of("/\\", start), text.size());
            const std::string name = text.substr(start, end - start);
            plain = name != "." && name != "..";
            start = end + 1;
        }
        if (plain && (paths[i] = YFolderPathOf(recorded[i])) != "/")
            listed.insert(paths[i]);
        else
            paths[i].clear();
    }
    // Each root or place made absolute, and whether it is a root.
    std::vector<std::pair<std::string, bool>> targets;
    for (const std::vector<YString>* list : {&roots, &places})
        for (const YString& target : *list)
            if (std::string path = YFolderPathOf(target); !path.empty())
                targets.emplace_back(std::move(path), list == &roots);
    // Every level from path down to target, both included, is listed.
    const auto listedDownTo = [&](const std::string& path, std::string target) {
        for (; target.size() > path.size(); target = ParentOf(target))
            if (!listed.count(target))
                return false;
        return target == path;
    };
    std::vector<YString> kept;
    for (size_t i = 0; i < recorded.size(); ++i) {
        const std::string& path = paths[i];
        bool product = false;
        for (size_t t = 0; !product && !path.empty() && t < targets.size(); ++t) {
            const auto& [target, root] = targets[t];
            product = (root && YFolderPathWithin(path, target))
                      || (YFolderPathWithin(target, path) && listedDownTo(path, target));
        }
        (product ? kept : refused).push_back(recorded[i]);
    }
    return kept;
}

void YRemoveCreatedFolders(const std::vector<YString>& folders,
                           const std::vector<YString>& anchors, const std::vector<YString>& left)
{
    std::vector<std::string> paths = FolderPaths(folders);
    const std::set<std::string> made(paths.begin(), paths.end());
    const std::vector<std::string> from = FolderPaths(anchors);
    std::stable_sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        return DepthOf(a) > DepthOf(b);
    });
    for (const std::string& path : paths) {
        const YString folder = YFromSystemText(path);
        if (std::any_of(left.begin(), left.end(),
                        [&](const YString& root) { return YIsFolderWithin(folder, root); }))
            continue;
        YPlatformDirectory holder;
        std::string name;
        // A level on the way that is a link, or gone: nothing there is the run's. rmdir takes an
        // empty folder only, and never a link in its place.
        if (OpenHolder(path, made, from, holder, name) == 0)
            holder.RemoveDirectory(name);
    }
}

int YCountMadeFoldersLeft(const std::vector<YString>& candidates, const std::vector<YString>& made)
{
    const std::vector<std::string> paths = FolderPaths(made);
    const std::set<std::string> known(paths.begin(), paths.end());
    int count = 0;
    for (const std::string& path : FolderPaths(candidates)) {
        YPlatformFileStatus status;
        if (known.count(path) && YPlatformGetStatus(path, false, status) == 0
            && status.kind == YPlatformFileKind::Directory)
            ++count;
    }
    return count;
}
