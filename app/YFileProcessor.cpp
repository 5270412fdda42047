#include "app/YFileProcessor.h"
#include "app/YReplacingFile.h"

#include "app/YContainedName.h"
#include "app/YDecodeAhead.h"
#include "app/YDiskFull.h"
#include "app/YInstallFolders.h"
#include "app/YSafePlaces.h"
#include "app/YPayloadEntry.h"
#include "io/xml/YPresetMerge.h"
#include "app/YProgressDisplay.h"
#include "app/YSetupDefinition.h"
#include "app/YStagedChanges.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileSystem.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "io/files/YPath.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YStdFileStream.h"
#include "core/YSystemText.h"
#include "io/xml/YXMLItem.h"
#include "platform/YPlatformFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>

namespace {

bool IsNamed(const YXMLItem& item, const char* name)
{
    return YString::CompareNoCase(item.name, name) == 0;
}

bool IsOp(const YString& op, const char* name) { return YString::CompareNoCase(op, name) == 0; }

std::string SystemPath(const YString& path) { return YToSystemText(path); }

// A kept file at target gets the new presets merged in, its old bytes going to target "backup".
bool IsPresetFile(const YString& target) { return target.FindNoCase("presets.") >= 0; }

// A presets file is read whole before it is merged; one larger is no user's presets.
constexpr int64_t kMaxPresetFileSize = int64_t(64) << 20;

// The first path on the way of name, joined to folder, that is a symbolic link ("" for none):
// through its folders, and with whole, also at its last part. An uninstallation must not follow
// one out of the installed tree.
YString LinkOnTheWay(const YString& folder, const YString& name, bool whole)
{
    YString relative = name;
    relative.ReplaceChar(u'\\', "/");
    YStringList parts;
    relative.Split(u'/', parts);
    YString path = folder;
    const int count = whole ? parts.GetCount() : parts.GetCount() - 1;
    for (int i = 0; i < count; ++i) {
        if (parts[i].IsEmpty())
            continue;
        path = YPathJoin(path, parts[i]);
        YPlatformFileStatus status;
        if (YPlatformGetStatus(SystemPath(path), false, status) == 0
            && status.kind == YPlatformFileKind::Link)
            return path;
    }
    return YString();
}

bool PassesLink(const YString& folder, const YString& name, bool whole)
{
    return !LinkOnTheWay(folder, name, whole).IsEmpty();
}

// The folders destinations start from: the system's folders and the main path. The levels of a
// destination below the deepest of them that holds it were made by installations.
std::vector<YString> DestinationBases(YXMLItem& root)
{
    std::vector<YString> bases;
    for (int kind = Y_PATH_DATA; kind <= Y_PATH_TEMP; ++kind) {
        try {
            bases.push_back(YGetSystemPath(kind));
        } catch (const YException&) {
            // Not there on this system: no destination starts from it.
        }
    }
    try {
        bases.push_back(YSetupDefinition(root).GetMainPath());
    } catch (const YException&) {
    }
    return bases;
}

// A folder path as the walk compares it: '/' for '\\', no '/' at the end, "." and ".." levels of
// an absolute path resolved (a destination may climb out of a macro's folder; the walk below a
// base cannot).
YString ProcessorFolderPath(YString path)
{
    path.ReplaceChar(u'\\', "/");
    if (!path.IsEmpty() && path[0] == u'/' && (path.FindNoCase("/.") >= 0 || path.FindNoCase("//") >= 0)) {
        YStringList parts;
        path.Split(u'/', parts);
        std::vector<YString> kept;
        for (int i = 0; i < parts.GetCount(); ++i) {
            if (parts[i].IsEmpty() || parts[i] == ".")
                continue;
            if (parts[i] == "..") {
                if (!kept.empty())
                    kept.pop_back();
                continue;
            }
            kept.push_back(parts[i]);
        }
        path = "/";
        for (const YString& part : kept)
            path = YPathJoin(path, part);
    }
    while (path.GetLength() > 1 && path[path.GetLength() - 1] == u'/')
        path = path.Substring(0, path.GetLength() - 1);
    return path;
}

// The base of bases that holds path deepest ("" for none); orEqual also takes a base that is
// path itself.
YString ProcessorHoldingBase(const YString& destination, const std::vector<YString>& bases,
                             bool orEqual)
{
    const YString path = ProcessorFolderPath(destination);
    YString base;
    for (const YString& listed : bases) {
        const YString candidate = ProcessorFolderPath(listed);
        const int length = candidate.GetLength();
        if (length <= base.GetLength())
            continue;
        if (orEqual && path == candidate)
            base = candidate;
        else if (path.GetLength() > length + 1 && path.Substring(0, length) == candidate
                 && path[length] == u'/')
            base = candidate;
    }
    return base;
}

// Whether a destination, or a level above it up to the folder it starts from, is a link: an
// uninstallation must not follow one to a folder of someone else's.
bool DestinationPassesLink(YString path, const std::vector<YString>& bases)
{
    path = ProcessorFolderPath(path);
    const YString base = ProcessorHoldingBase(path, bases, true);
    if (base.IsEmpty() || base == path)
        return false;  // a base is taken as it resolves
    const int length = base.GetLength();
    return PassesLink(base, path.Substring(length + 1, path.GetLength() - length - 1), true);
}

// Installing never writes through a folder link below the destination: one planted there would
// carry the payload's files anywhere. A link at a file's own name is replaced, not followed. The
// refusal names the link as the walks do.
void RefuseLinkedFolder(const YString& folder, const YString& name,
                        const YStringListPair& options, bool whole)
{
    if (options.uninstall)
        return;
    const YString link = LinkOnTheWay(folder, name, whole);
    if (!link.IsEmpty())
        throw YFileSystemError("Could not create path \"{0}\".", ELOOP, {link});
}

// Sums of sizes from a definition wrap instead of overflowing: they only drive the progress bars.
int64_t Add(int64_t a, int64_t b) { return int64_t(uint64_t(a) + uint64_t(b)); }

// An entry read from the library as it is written.
class LibrarySource : public YEntrySource {
public:
    explicit LibrarySource(std::unique_ptr<YLargeResourceLibraryStream> entry)
        : m_entry(std::move(entry)) {}
    int64_t GetSize() override { return m_entry->GetSize(); }
    int Read(uint8_t* buffer, int count) override { return m_entry->Read(buffer, count); }
    void Finish() override { m_entry->Finish(); }

private:
    std::unique_ptr<YLargeResourceLibraryStream> m_entry;
};

// Stops the decoding ahead when the walk ends, however it ends.
class AheadScope {
public:
    explicit AheadScope(std::unique_ptr<YDecodeAhead>& ahead) : m_ahead(ahead) {}
    ~AheadScope() { m_ahead.reset(); }
    AheadScope(const AheadScope&) = delete;
    AheadScope& operator=(const AheadScope&) = delete;

private:
    std::unique_ptr<YDecodeAhead>& m_ahead;
};

// Restores the options' ignore-subfolders byte when a folder is done.
class IgnoreSubdirsScope {
public:
    explicit IgnoreSubdirsScope(YStringListPair& options)
        : m_options(options), m_saved(options.ignoreSubdirs) {}
    ~IgnoreSubdirsScope() { m_options.ignoreSubdirs = m_saved; }
    IgnoreSubdirsScope(const IgnoreSubdirsScope&) = delete;
    IgnoreSubdirsScope& operator=(const IgnoreSubdirsScope&) = delete;

private:
    YStringListPair& m_options;
    uint8_t m_saved;
};

// Calls visit(component, folder, options, createPath) for every folder the second pass
// processes, in its order: an enabled component's own, then those of its enabled copies.
template <class Visit> void ForEachDestination(YXMLItem& root, uint8_t uninstall, Visit visit)
{
    for (const YDefinitionComponent& component : YSetupDefinition(root).GetComponents()) {
        if (uninstall && !component.IsUninstall())
            continue;
        if (component.IsEnabled()) {
            const YString path = component.GetCurrentPath();
            YStringListPair options;
            options.uninstall = uninstall;
            options.ignoreSubdirs = component.IsIgnoreSubdirs() && path.Find(u'.') < 0;
            visit(component.GetItem(), path, options, component.IsCreatePath());
        }
        for (const YDefinitionCopy& copy : component.GetCopies()) {
            if (!copy.IsEnabled() || !copy.IsWindows())
                continue;
            const YString path = copy.GetCurrentPath();
            YStringListPair options;
            options.uninstall = uninstall;
            options.ignoreSubdirs = copy.IsIgnoreSubdirs() && path.Find(u'.') < 0;
            for (const YDefinitionExtension& rule : copy.GetExtensions()) {
                options.sourceExtensions.Add(rule.GetSource());
                options.destinationExtensions.Add(rule.GetTarget());
            }
            // The component's files go to the copy's folder.
            visit(component.GetItem(), path, options, copy.IsCreatePath());
        }
    }
}

} // namespace

std::string YSetupTemporaryPrefix(const std::string& name)
{
    return YTemporaryPrefix(name, kYSetupTemporaryMarker);
}

bool YIsSetupTemporaryName(const std::string& name)
{
    return YPlatformDirectory::IsUniqueName(name, kYSetupTemporaryMarker);
}

bool YIsSetupTemporaryOf(const std::string& name, const std::string& file)
{
    return YPlatformDirectory::IsUniqueOf(name, kYSetupTemporaryMarker, file);
}

YFileProcessor::YFileProcessor()
    : m_userFileMode(YPlatformUserFileMode()),
      m_threads(int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)))
{
    m_buffer.Reserve(kChunkSize);
}

YFileProcessor::~YFileProcessor() = default;

void YFileProcessor::CheckAndCopyFiles(YXMLItem* root, YLargeResourceLibrary* library,
                                       YStatusDisplay* status, YStatusDisplay* fileText,
                                       YProgressDisplay* fileProgress,
                                       YProgressDisplay* totalProgress, uint8_t uninstall)
{
    m_library = library;
    m_status = status;
    m_fileText = fileText;
    m_fileProgress = fileProgress;
    m_totalProgress = totalProgress;
    m_totalBytes = m_doneBytes = m_currentFileSize = m_currentFileDone = 0;
    m_totalEntries = m_doneEntries = m_failures = 0;
    m_keptFolders.clear();
    m_clearedFolders.clear();
    m_destination.Clear();
    m_payloadDamaged = false;
    m_damageReason.Clear();
    m_userFileMode = YPlatformUserFileMode();

    // Every name is checked before the first folder is made: a definition that fails here is a
    // damaged payload, or a damaged record when uninstalling.
    try {
        ForEachDestination(*root, uninstall,
                           [](YXMLItem* component, const YString&, YStringListPair& options, bool) {
                               CheckNames(component, options);
                           });
    } catch (const YStatusException&) {
        throw;
    } catch (const YException& e) {
        if (!uninstall)
            PayloadDamaged(e);
        throw YDamagedRecord(e);
    }

    const std::vector<YString> bases = DestinationBases(*root);
    if (m_status)
        m_status->SetText("Checking installation...");
    for (const YDefinitionComponent& component : YSetupDefinition(*root).GetComponents()) {
        int32_t entries = 0;
        int64_t bytes = 0;
        CountEntries(component.GetItem(), uninstall, entries, bytes);
        if (component.IsEnabled()) {
            if (!uninstall && component.IsCreatePath())
                MakeDestination(component.GetCurrentPath(), bases);
            m_totalEntries += entries;
            m_totalBytes = Add(m_totalBytes, bytes);
        }
        // A copy counts whether or not its component is chosen.
        for (const YDefinitionCopy& copy : component.GetCopies()) {
            if (!copy.IsEnabled())
                continue;
            if (!uninstall && copy.IsCreatePath())
                MakeDestination(copy.GetCurrentPath(), bases);
            if (copy.IsWindows()) {
                m_totalEntries += entries;
                m_totalBytes = Add(m_totalBytes, bytes);
            }
        }
    }

    if (m_status)
        m_status->SetText("Copying files...");
    AheadScope aheadScope(m_ahead);
    if (!uninstall && m_threads > 1 && library && library->AreEntriesCompressed()
        && library->CanDuplicate()) {
        std::vector<YXMLItem*> plan;
        ForEachDestination(*root, uninstall,
                           [&plan](YXMLItem* component, const YString&, YStringListPair&, bool) {
                               PlanEntries(component, plan);
                           });
        YDecodeAhead::Options options;
        options.threads = m_threads;
        options.memoryBound = m_memoryBound;
        options.splitThreshold = m_splitThreshold;
        options.chunkSize = kChunkSize;
        try {
            m_ahead = std::make_unique<YDecodeAhead>(*library, plan, options);
        } catch (const YException& e) {
            // The index names entries the payload does not hold.
            PayloadDamaged(e);
        }
    }
    ForEachDestination(*root, uninstall,
                       [this, uninstall, &bases](YXMLItem* component, const YString& path,
                                                 YStringListPair& options, bool createPath) {
                           if (uninstall && DestinationPassesLink(path, bases)) {
                               ++m_failures;  // left alone: what the link leads to is not ours
                               return;
                           }
                           // A folder on the way another user could change: what is there
                           // is not removed through it.
                           if (OpenDestinationRoot(path, bases, uninstall) == EPERM) {
                               ++m_failures;
                               return;
                           }
                           m_destination = path;
                           ExecuteFileOperations(path, component, 1, options);
                           if (uninstall && createPath && m_keepFolders)
                               m_keptFolders.push_back(path);
                           else if (uninstall && createPath)
                               RemoveFolder(path);
                       });
    m_root.Close();
}

int YFileProcessor::OpenDestinationRoot(const YString& destination,
                                        const std::vector<YString>& bases, bool uninstall)
{
    // The system's folders and the main path are taken as they resolve (the user or the system
    // chose them); the levels below them were made by installations and are walked.
    m_rootPath = ProcessorHoldingBase(destination, bases, true);
    if (m_rootPath.IsEmpty()) {
        // No base holds it: the destination itself, or for an uninstallation its parent.
        m_rootPath = ProcessorFolderPath(destination);
        if (uninstall)
            m_rootPath = ProcessorFolderPath(YGetDirectoryPart(m_rootPath));
    }
    // One not there yet is made on the first write (OpenBelowRoot). Reached from the top by the
    // safe walk: no other user can lead the run elsewhere.
    m_root.Close();
    YPlatformSafeWalk walk;
    const int error = YOpenProductFolder(m_rootPath, false, m_root, walk);
    if (!YPlatformSafeWalkRefused(error, walk))
        return error == EPERM ? EACCES : error;
    if (!uninstall)
        throw YUnsafeFolderError(walk);
    return EPERM;
}

void YFileProcessor::MakeDestination(const YString& destination, const std::vector<YString>& bases)
{
    OpenDestinationRoot(destination, bases, false);
    YPlatformDirectory made;
    m_destination = destination;
    if (int error = OpenBelowRoot(destination, true, made))
        throw WriteFailure("Could not create path \"{0}\".", destination, error);
}

int YFileProcessor::RootRelative(const YString& path, YString& relative) const
{
    const YString normal = ProcessorFolderPath(path);
    const YString prefix = m_rootPath == "/" ? m_rootPath : m_rootPath + "/";
    const int length = prefix.GetLength();
    relative.Clear();
    if (normal != m_rootPath) {
        if (normal.GetLength() <= length || normal.Substring(0, length) != prefix)
            return EINVAL;
        relative = normal.Substring(length, normal.GetLength() - length);
    }
    return 0;
}

std::string YFileProcessor::StagedFolder(const YString& path) const
{
    YString relative;
    if (int error = RootRelative(path, relative))
        throw YFileSystemError("Could not open file \"{0}\".", error, {path});
    return SystemPath(relative);
}

int YFileProcessor::OpenBelowRoot(const YString& path, bool create, YPlatformDirectory& folder)
{
    YString relative;
    if (int error = RootRelative(path, relative))
        return error;
    if (!m_root.IsOpen()) {
        if (!create)
            return ENOENT;
        // The root is a folder the installation chose: made as a path, as before any walk.
        if (m_folderMaker)
            m_folderMaker->MakePath(m_rootPath);
        else
            YCreatePath(m_rootPath);
        YPlatformSafeWalk walk;
        const int error = YOpenProductFolder(m_rootPath, false, m_root, walk);
        if (YPlatformSafeWalkRefused(error, walk))
            throw YUnsafeFolderError(walk);
        if (error != 0)
            return error;
    }
    if (!create || !m_folderMaker)
        return m_root.OpenPath(SystemPath(relative), create, folder);
    return m_folderMaker->OpenBelow(m_root, m_rootPath, relative, folder);
}

void YFileProcessor::CountEntries(YXMLItem* component, uint8_t uninstall, int32_t& entries,
                                  int64_t& bytes)
{
    YList<YXMLItem*> files;
    component->CollectSubItems("file", files);
    for (int i = 0; i < files.GetCount(); ++i) {
        if (uninstall) {
            ++entries;
            continue;
        }
        const YDefinitionFile file(files[i]);
        const YString op = file.GetOp();
        if (!IsOp(op, "leave"))
            ++entries;
        if (IsOp(op, "create") || IsOp(op, "update"))
            bytes = Add(bytes, file.GetFileSize());
    }
}

void YFileProcessor::PlanEntries(YXMLItem* element, std::vector<YXMLItem*>& plan)
{
    for (YXMLItem* child : element->GetChildren()) {
        if (IsNamed(*child, "dir")) {
            PlanEntries(child, plan);
        } else if (IsNamed(*child, "file")) {
            const YString op = child->GetAttribute("op", "");
            if (IsOp(op, "create") || IsOp(op, "update"))
                plan.push_back(child);
        }
    }
}

void YFileProcessor::CheckNames(YXMLItem* element, const YStringListPair& options)
{
    for (YXMLItem* child : element->GetChildren()) {
        const bool dir = IsNamed(*child, "dir");
        if (!dir && !IsNamed(*child, "file"))
            continue;
        EntryName(child, element, options);
        child->GetRequiredAttribute("op");
        if (dir)
            CheckNames(child, options);
    }
}

YString YFileProcessor::EntryName(YXMLItem* child, YXMLItem* element,
                                  const YStringListPair& options)
{
    YString name = child->GetRequiredAttribute("name");
    if (name.IsEmpty())
        name = YGetFileNamePart(element->GetRequiredAttribute("path"));
    // The first rule whose source extension matches wins; folders are renamed too.
    if (options.sourceExtensions.GetCount() > 0) {
        const YString extension = YGetFileExtension(name);
        for (int i = 0; i < options.sourceExtensions.GetCount(); ++i) {
            if (YString::CompareNoCase(extension, options.sourceExtensions[i]) == 0) {
                name = YChangeFileExtension(name, options.destinationExtensions[i]);
                break;
            }
        }
    }
    if (!YIsContainedName(name, IsNamed(*child, "file"))) {
        // The payload is damaged; a state naming such an entry would lead the deletions out.
        if (!options.uninstall)
            throw YException(YTranslate("Invalid file contents."), Y_ERROR_STREAM);
        throw YStatusException(YFormatter(YTranslate("The installation's record names \"{0}\", "
                                                     "which lies outside the product; nothing "
                                                     "has been removed."))
                                   .Arg(name)
                                   .GetText(),
                               Y_ERROR_STREAM, YExitStatus::kCorrupt);
    }
    return name;
}

void YFileProcessor::ExecuteFileOperations(const YString& path, YXMLItem* element,
                                           uint8_t checkRewritable, YStringListPair& options)
{
    // "rewritable" (default 1) can only switch a subtree off.
    const bool rewritable =
        checkRewritable && element->GetAttribute("rewritable", "1").ToInt64(10) != 0;
    // What a killed run left beside these files goes first (also when installing: the product's
    // files are this run's now, under the product's lock), before this run makes temporaries of
    // its own there (an update keeps them until all of it is in place).
    RemoveStaleTemporaries(path, element, options);
    for (YXMLItem* child : element->GetChildren()) {
        const bool file = IsNamed(*child, "file");
        if (!file && !IsNamed(*child, "dir"))
            continue;
        const YString name = EntryName(child, element, options);
        if (!file) {
            ProcessDir(path, name, child, rewritable, options);
            continue;
        }
        const YString target = YPathJoin(path, name);
        const YString op = child->GetRequiredAttribute("op");
        m_currentFileSize = m_currentFileDone = 0;

        if (options.uninstall || IsOp(op, "delete")) {
            if (options.uninstall)
                ShowUninstallProgress();
            else
                ShowFileText("deleting file {0} ({1} of {2})", target);
            ++m_doneEntries;
            if (options.uninstall && PassesLink(path, name, false)) {
                ++m_failures;  // left alone: what the link leads to is not ours
                continue;
            }
            RefuseLinkedFolder(path, name, options, false);
            if (rewritable) {
                YPlatformDirectory folder;
                const std::string last = SystemPath(YGetFileNamePart(target));
                YPlatformFileStatus status;
                const int error = OpenBelowRoot(YGetDirectoryPart(target), false, folder);
                if (error == ELOOP || error == ENOTDIR) {
                    // A folder swapped for a link meanwhile: what it leads to is not ours.
                    if (options.uninstall)
                        ++m_failures;
                    else
                        throw YFileSystemError("Could not delete file \"{0}\".", error, {target});
                } else if (error == 0 && folder.Status(last, status) == 0) {
                    if (m_staging)
                        m_staging->Delete(m_root, StagedFolder(YGetDirectoryPart(target)),
                                          YGetDirectoryPart(target), last);
                    else if (folder.DeleteFile(last) != 0)
                        ++m_failures;
                }
            }
        } else if (IsOp(op, "create") || IsOp(op, "update")) {
            ShowFileText("creating file {0} ({1} of {2})", target);
            RefuseLinkedFolder(path, name, options, false);
            YPlatformDirectory folder;
            if (int error = OpenBelowRoot(YGetDirectoryPart(target), true, folder))
                throw WriteFailure("Could not create path \"{0}\".", YGetDirectoryPart(target),
                                   error);
            YPlatformFileStatus kept;
            // A link at the name is not a kept file: it is replaced.
            if (!rewritable && folder.Status(SystemPath(YGetFileNamePart(target)), kept) == 0
                && kept.kind != YPlatformFileKind::Link) {
                // A kept file is not counted as done; a kept preset file gets the new presets.
                if (IsPresetFile(target))
                    YCatchAll("Merge presets", [&] { MergePresetFile(target, folder, child); });
                continue;
            }
            WriteFile(target, folder, child);
            ++m_doneEntries;
            if (m_writtenHook)
                m_writtenHook(child);
        }
        // "leave" and unknown ops do nothing.
    }
}

void YFileProcessor::RemoveStaleTemporaries(const YString& path, YXMLItem* element,
                                            const YStringListPair& options)
{
    // In the product's own folders every temporary is a killed run's (the product's lock is held):
    // those of files only that run brought, and the short names of files moved aside, too. A
    // folder shared with others (a system folder holding a destination) keeps all but those named
    // after the product's files there.
    const bool own = std::any_of(m_productFolders.begin(), m_productFolders.end(),
                                 [&](const YString& root) { return YIsFolderWithin(path, root); });
    std::vector<std::string> names;
    for (YXMLItem* child : element->GetChildren()) {
        if (!IsNamed(*child, "file"))
            continue;
        const YString name = EntryName(child, element, options);
        names.push_back(SystemPath(name));
        // A merge killed before its backup was in place left that backup's temporary.
        if (IsPresetFile(YPathJoin(path, name)))
            names.push_back(names.back() + "backup");
    }
    if (names.empty() && !own)
        return;
    YPlatformDirectory folder;
    YPlatformFileStatus status;
    std::vector<std::pair<std::string, YPlatformFileKind>> entries;
    if (OpenBelowRoot(path, false, folder) != 0 || folder.Status(".", status) != 0)
        return;
    // Installing, once a run: a folder met again holds this run's own temporaries by then.
    const bool first = m_clearedFolders.emplace(status.device, status.inode).second;
    if ((!first && !options.uninstall) || folder.List(entries) != 0)
        return;
    for (const auto& [name, kind] : entries) {
        if (kind != YPlatformFileKind::File)
            continue;
        if (own && YIsSetupTemporaryName(name)) {
            folder.DeleteFile(name);
            continue;
        }
        for (const std::string& file : names) {
            if (YIsSetupTemporaryOf(name, file)) {
                folder.DeleteFile(name);
                break;
            }
        }
    }
}

void YFileProcessor::PlanTargets(YXMLItem* root, std::vector<YPlannedTarget>& targets)
{
    // A definition the walk cannot follow (a name leading out, an entry without its op) is a
    // damaged payload.
    try {
        ForEachDestination(*root, 0,
                           [&targets](YXMLItem* component, const YString& path,
                                      YStringListPair& options, bool) {
                               CollectTargets(path, component, options, targets);
                           });
    } catch (const YStatusException&) {
        throw;
    } catch (const YException& e) {
        throw YDamagedPayload(e);
    }
}

void YFileProcessor::CollectTargets(const YString& path, YXMLItem* element,
                                    YStringListPair& options, std::vector<YPlannedTarget>& targets)
{
    WalkEntries(path, element, 1, options,
                [&](const YString& folder, YXMLItem* holder, YXMLItem* file, bool rewritable) {
                    if (!file)
                        return;
                    const YString op = file->GetRequiredAttribute("op");
                    if (IsOp(op, "create") || IsOp(op, "update")) {
                        const YString name = EntryName(file, holder, options);
                        targets.push_back({file, YPathJoin(folder, name), rewritable});
                    }
                });
}

void YFileProcessor::WalkEntries(const YString& path, YXMLItem* element, uint8_t checkRewritable,
                                 YStringListPair& options, const EntryVisit& visit)
{
    // The walk of ExecuteFileOperations and ProcessDir, writing nothing.
    const bool rewritable =
        checkRewritable && element->GetAttribute("rewritable", "1").ToInt64(10) != 0;
    visit(path, element, nullptr, rewritable);
    for (YXMLItem* child : element->GetChildren()) {
        const bool file = IsNamed(*child, "file");
        if (!file && !IsNamed(*child, "dir"))
            continue;
        const YString name = EntryName(child, element, options);
        if (file) {
            visit(path, element, child, rewritable);
            continue;
        }
        IgnoreSubdirsScope scope(options);
        if (options.ignoreSubdirs) {
            if (name.Find(u'.') < 0) {
                WalkEntries(path, child, rewritable, options, visit);
                continue;
            }
            options.ignoreSubdirs = 0;
        }
        WalkEntries(YPathJoin(path, name), child, rewritable, options, visit);
    }
}

void YFileProcessor::RemoveLeftTemporaries(YXMLItem* root)
{
    m_clearedFolders.clear();
    // A record the walk cannot follow is not acted on.
    ForEachDestination(*root, 1,
                       [](YXMLItem* component, const YString&, YStringListPair& options, bool) {
                           CheckNames(component, options);
                       });
    const std::vector<YString> bases = DestinationBases(*root);
    ForEachDestination(
        *root, 1,
        [this, &bases](YXMLItem* component, const YString& path, YStringListPair& options, bool) {
            if (DestinationPassesLink(path, bases))
                return;
            if (OpenDestinationRoot(path, bases, true) == EPERM)
                return;
            // A folder swapped for a link is not opened below the root: nothing there goes.
            WalkEntries(path, component, 1, options,
                        [&](const YString& folder, YXMLItem* element, YXMLItem* file, bool) {
                            if (!file)
                                RemoveStaleTemporaries(folder, element, options);
                        });
        });
    m_root.Close();
}

void YFileProcessor::ProcessDir(const YString& path, const YString& name, YXMLItem* dir,
                                bool rewritable, YStringListPair& options)
{
    const YString target = YPathJoin(path, name);
    const YString op = dir->GetRequiredAttribute("op");
    m_currentFileSize = m_currentFileDone = 0;

    IgnoreSubdirsScope scope(options);
    if (options.uninstall && PassesLink(path, name, true)) {
        // A folder replaced by a link is neither entered nor removed.
        ShowUninstallProgress();
        ++m_failures;
        return;
    }
    if (options.ignoreSubdirs) {
        // A plain folder level disappears; a dotted one (a bundle) stays whole, subtree included.
        if (name.Find(u'.') < 0) {
            ExecuteFileOperations(path, dir, rewritable, options);
            return;
        }
        options.ignoreSubdirs = 0;
    }
    RefuseLinkedFolder(path, name, options, true);
    if (!options.uninstall && IsOp(op, "create")) {
        ShowFileText("creating directory {0} ({1} of {2})", target);
        YPlatformDirectory made;
        if (int error = OpenBelowRoot(target, true, made))
            throw WriteFailure("Could not create path \"{0}\".", target, error);
    }
    ExecuteFileOperations(target, dir, rewritable, options);
    if (options.uninstall && m_keepFolders) {
        ShowUninstallProgress();
        m_keptFolders.push_back(target);
    } else if (options.uninstall || IsOp(op, "delete")) {
        if (options.uninstall)
            ShowUninstallProgress();
        else
            ShowFileText("deleting directory {0} ({1} of {2})", target);
        // Removed whether rewritable or not; one that still holds files counts as a failure.
        RemoveFolder(target);
    }
}

void YFileProcessor::RemoveFolder(const YString& path)
{
    // From the folder above: the destination itself from a parent opened by its path.
    YPlatformDirectory parent;
    std::string name;
    int error;
    if (ProcessorFolderPath(path) == m_rootPath) {
        error = YPlatformOpenParent(SystemPath(path), parent, name);
    } else {
        error = OpenBelowRoot(YGetDirectoryPart(path), false, parent);
        name = SystemPath(YGetFileNamePart(path));
    }
    YPlatformFileStatus status;
    if (error != 0 || parent.Status(name, status) != 0)
        return;  // not there (a folder on the way gone or swapped for a link: nothing of ours)
    if (status.kind != YPlatformFileKind::Directory) {
        // A link in its place is left; one the user chose as the root is no failure.
        if (ProcessorFolderPath(path) != m_rootPath)
            ++m_failures;
        return;
    }
    if (m_staging) {
        // The root's parent is held as it was opened; any other folder is found from the root.
        const YString above = YGetDirectoryPart(path);
        if (ProcessorFolderPath(path) == m_rootPath)
            m_staging->RemoveFolder(parent, std::string(), above, name);
        else
            m_staging->RemoveFolder(m_root, StagedFolder(above), above, name);
        return;
    }
    if (parent.RemoveDirectory(name) != 0 && !HoldsOnlyKeptFiles(path))
        ++m_failures;
}

bool YFileProcessor::HoldsOnlyKeptFiles(const YString& path)
{
    if (m_keptFiles.GetCount() == 0)
        return false;
    YPlatformDirectory folder;
    std::vector<std::pair<std::string, YPlatformFileKind>> entries;
    if (OpenBelowRoot(path, false, folder) != 0 || folder.List(entries) != 0)
        return false;
    for (const auto& [name, kind] : entries) {
        const YString entry = YPathJoin(path, YFromSystemText(name));
        bool kept = false;
        for (int i = 0; i < m_keptFiles.GetCount() && !kept; ++i)
            kept = kind == YPlatformFileKind::File && entry == m_keptFiles[i];
        if (!kept)
            return false;
    }
    // An empty folder that would not go is a real failure.
    return !entries.empty();
}

void YFileProcessor::ShowFileText(const char* format, const YString& target)
{
    if (m_fileText) {
        m_fileText->SetText(YFormatter(format)
                                .Arg(target)
                                .Arg(int64_t(m_doneEntries))
                                .Arg(int64_t(m_totalEntries))
                                .GetText());
    }
}

void YFileProcessor::ShowUninstallProgress()
{
    if (m_totalProgress)
        m_totalProgress->SetRange(0, double(m_totalEntries), double(m_doneEntries));
}

void YFileProcessor::WriteFile(const YString& target, const YPlatformDirectory& folder,
                               YXMLItem* file)
{
    // Every file is written complete under a temporary name of its own beside its place, then
    // renamed there: a killed or failed run never leaves a short file under the final name, and
    // two runs never write into one temporary. All of it through the folder's descriptor.
    const std::string name = SystemPath(YGetFileNamePart(target));
    YPlatformFileStatus existing;
    const bool replacing = folder.Status(name, existing) == 0;
    int fd = -1;
    std::string temporary;
    // Named after the file, so that the uninstaller finds one an interrupted run left.
    if (int error = folder.CreateUnique(YSetupTemporaryPrefix(name), fd, temporary))
        throw WriteFailure("Could not create file \"{0}\".", target, error);
    try {
        std::unique_ptr<YEntrySource> entry;
        try {
            entry = OpenSource(file);
            m_currentFileSize = entry->GetSize();
        } catch (const YException& e) {
            PayloadDamaged(e);
        }
        uint8_t* buffer = m_buffer.GetCurrentData();
        for (;;) {
            // Once per chunk, before it is read.
            if (m_totalProgress)
                m_totalProgress->SetRange(0, double(m_totalBytes), double(m_doneBytes));
            if (m_fileProgress)
                m_fileProgress->SetRange(0, double(m_currentFileSize), double(m_currentFileDone));
            int count = 0;
            try {
                count = entry->Read(buffer, kChunkSize);
            } catch (const YException& e) {
                PayloadDamaged(e);
            }
            if (count <= 0)
                break;
            for (int done = 0; done < count;) {
                const ssize_t put = write(fd, buffer + done, size_t(count - done));
                if (put < 0 && errno == EINTR)
                    continue;
                if (put <= 0)
                    throw FileNotWritten(target, put < 0 ? errno : ENOSPC);
                done += int(put);
            }
            m_doneBytes += count;
            m_currentFileDone += count;
        }
        try {
            // An entry that ends early must not leave a short file behind as if it were complete.
            if (m_currentFileDone != m_currentFileSize)
                YThrowReadError();
            entry->Finish();
        } catch (const YException& e) {
            PayloadDamaged(e);
        }
        entry.reset();
        // Set before the rename: a program never shows under its name without its bit.
        if (m_fixedModes) {
            YPlatformSetInstalledFileMode(fd);
        } else {
            const bool kept = replacing && existing.kind == YPlatformFileKind::File;
            fchmod(fd, mode_t(kept ? existing.permissions & 07777 : m_userFileMode));
            YPlatformMarkProgramExecutable(fd);
        }
        const int closed = close(fd);
        fd = -1;
        if (closed != 0)
            throw FileNotWritten(target, errno);
        if (m_staging) {
            m_staging->Replace(m_root, StagedFolder(YGetDirectoryPart(target)),
                               YGetDirectoryPart(target), temporary, name);
            return;
        }
        if (int error = folder.Rename(temporary, folder, name))
            throw FileNotWritten(target, error);
    } catch (...) {
        // The failure being reported is the one that counts.
        if (fd >= 0)
            close(fd);
        folder.DeleteFile(temporary);
        throw;
    }
}

YString YFileProcessor::FullDiskFolder(const YString& path) const
{
    // The destination the person chose, unless a file system of its own is mounted below it on
    // the way: its disk is not the one that is full then, but the one mounted there.
    YString folder = YGetDirectoryPart(path);
    YPlatformFileStatus destination, holder;
    if (YPlatformGetStatus(SystemPath(m_destination), true, destination) != 0
        || YPlatformGetStatus(SystemPath(folder), true, holder) != 0
        || destination.device == holder.device)
        return m_destination.IsEmpty() ? folder : m_destination;
    for (;;) {
        const YString above = YGetDirectoryPart(folder);
        YPlatformFileStatus status;
        if (above.IsEmpty() || above == folder
            || YPlatformGetStatus(SystemPath(above), true, status) != 0
            || status.device != holder.device)
            return folder;
        folder = above;
    }
}

YException YFileProcessor::WriteFailure(const char* format, const YString& path, int error) const
{
    if (YIsDiskFull(error))
        return YDiskFullError(FullDiskFolder(path));
    return YFileSystemError(format, error, {path});
}

YException YFileProcessor::FileNotWritten(const YString& target, int error) const
{
    YException failure = WriteFailure("Could not write file \"{0}\".", target, error);
    failure.code = Y_ERROR_STREAM;
    return failure;
}

void YFileProcessor::PayloadDamaged(const YException& cause)
{
    m_payloadDamaged = true;
    m_damageReason = cause.message;
    throw YDamagedPayload(cause);
}

std::unique_ptr<YEntrySource> YFileProcessor::OpenSource(YXMLItem* file)
{
    if (m_ahead) {
        if (std::unique_ptr<YEntrySource> decoded = m_ahead->Take(file))
            return decoded;
    }
    return std::make_unique<LibrarySource>(m_library->OpenEntry(file, false));
}

void YFileProcessor::MergePresetFile(const YString& target, const YPlatformDirectory& folder,
                                     YXMLItem* file)
{
    const std::string name = SystemPath(YGetFileNamePart(target));
    // The old bytes are read once: the backup gets exactly what was merged.
    std::string old;
    mode_t oldMode = 0;
    {
        int fd = -1;
        if (int error = folder.OpenFile(name, O_RDWR, fd))
            throw YFileSystemError("Could not open file \"{0}\".", error, {target});
        struct stat info {};
        int error = fstat(fd, &info) != 0 ? errno : 0;
        if (error == 0)
            error = YPlatformReadOpenFile(fd, kMaxPresetFileSize, old);
        close(fd);
        if (error != 0)
            throw YFileSystemError("Could not open file \"{0}\".", error, {target});
        oldMode = mode_t(info.st_mode & 07777);
    }
    YXMLItem existing;
    {
        YMemoryStream in;
        if (!old.empty())
            in.Write(old.data(), int(old.size()));
        in.Seek(0, Y_SEEK_BEGIN);
        existing.Load(in);
    }
    YXMLItem arrived;
    {
        std::unique_ptr<YLargeResourceLibraryStream> entry = m_library->OpenEntry(file, false);
        arrived.Load(*entry);
    }
    if (YMergePresets(existing, arrived, 0) <= 0)
        return;

    // The merged file is complete before the old one becomes the backup.
    const std::string backup = name + "backup";
    int fd = -1;
    std::string temporary;
    std::string backupTemporary;
    // Named after the file, so that the uninstaller finds one an interrupted run left.
    if (int error = folder.CreateUnique(YSetupTemporaryPrefix(name), fd, temporary))
        throw YFileSystemError("Could not create file \"{0}\".", error, {target});
    try {
        YPlatformFileStatus status;
        {
            YStdFileStream out;
            const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
            out.OpenDescriptor(copy, target);
            existing.WriteDocument(out, true, "utf-8");
            out.Close();
        }
        // Its mode once it is complete: nobody else could open it while it was written.
        if (m_fixedModes)
            YPlatformSetInstalledFileMode(fd);
        else if (folder.Status(name, status) == 0 && status.kind == YPlatformFileKind::File)
            fchmod(fd, mode_t(status.permissions & 07777));
        else
            fchmod(fd, mode_t(m_userFileMode));
        if (close(std::exchange(fd, -1)) != 0)
            throw FileNotWritten(target, errno);
        if (m_staging) {
            // The old file becomes the backup when the changes are kept.
            m_staging->Replace(m_root, StagedFolder(YGetDirectoryPart(target)),
                               YGetDirectoryPart(target), temporary, name, backup);
            return;
        }
        // A copy of the old file becomes the backup while the old one stays at its name, which
        // the merged file then replaces in one step: a kill leaves one of the two there, never
        // none (a run finding none writes the factory presets).
        const YString backupPath = target + "backup";
        // A failed creation leaves a name tried, which may be another file's.
        std::string made;
        if (int error = folder.CreateUnique(YSetupTemporaryPrefix(backup), fd, made))
            throw YFileSystemError("Could not create file \"{0}\".", error, {backupPath});
        backupTemporary = std::move(made);
        if (int error = YPlatformWriteAll(fd, old.data(), old.size()))
            throw FileNotWritten(backupPath, error);
        fchmod(fd, oldMode);
        if (close(std::exchange(fd, -1)) != 0)
            throw FileNotWritten(backupPath, errno);
        // A file or link at the backup's name is replaced by the rename; a folder is not.
        if (folder.Status(backup, status) == 0 && status.kind == YPlatformFileKind::Directory) {
            std::string failedPath;
            bool failedDirectory = false;
            if (int error = folder.DeleteTree(backup, false, failedPath, failedDirectory))
                throw YFileSystemError("Could not delete file \"{0}\".", error, {backupPath});
        }
        if (int error = folder.Rename(backupTemporary, folder, backup))
            throw YFileSystemError("Could not rename file \"{0}\" to \"{1}\".", error,
                                   {target, backupPath});
        backupTemporary.clear();
        if (int error = folder.Rename(temporary, folder, name))
            throw FileNotWritten(target, error);
    } catch (...) {
        if (fd >= 0)
            close(fd);
        if (!backupTemporary.empty())
            folder.DeleteFile(backupTemporary);
        folder.DeleteFile(temporary);
        throw;
    }
}
