#include "app/YWebDownloader.h"

#include "app/YContainedName.h"
#include "app/YDiskFull.h"
#include "app/YExitStatus.h"
#include "app/YFormatByteSize.h"
#include "app/YModule.h"
#include "app/YReplacingFile.h"
#include "app/YSafePlaces.h"
#include "app/YSetupUserInterface.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YRandom.h"
#include "core/YSynchronizer.h"
#include "core/YSystemText.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/hash/YMD5Stream.h"
#include "io/net/YHTTPStream.h"
#include "io/net/YSocketStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YStdFileStream.h"
#include "io/xml/YXMLItem.h"
#include "platform/YPlatformClock.h"
#include "platform/YPlatformDirectory.h"
#include "platform/YPlatformFiles.h"
#include "platform/YPlatformProcess.h"
#include "platform/YPlatformRunLock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <exception>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr const char* kStateFileName = "downloader.dat";
// The state's root attribute naming the definition whose download it is.
constexpr const char* kStateOwnerAttribute = "DownloaderID";
constexpr const char* kIndexName = "INDEX.ZIP";
constexpr const char* kNoMirrors = "No mirrors are available. Please check your internet connection.";
constexpr const char* kNoServer =
    "Could not connect to any download server. Please check your internet connection.";
constexpr const char* kDamaged = "The downloaded file is damaged. Please try again later.";
constexpr const char* kDownloaded = "The software has successfuly been downloaded.";
constexpr const char* kRunInstaller =
    "The software has successfuly been downloaded. Do you want to run the installer now?";
constexpr const char* kStopped =
    "The download has been stopped. Start the downloader again to continue it.";

constexpr int kIndexRedirects = 10;
constexpr int kPartAttempts = 10;
// Whole-file retries in one run: an index whose MD5 is wrong must not download for ever.
constexpr int kFileAttempts = 3;
constexpr int kSpeedParts = 4;
constexpr int kDownloadPieceBytes = 64 * 1024;
constexpr uint32_t kInstallerPermissions = 0755;
// What the downloader makes: nobody but its owner may write there.
constexpr uint32_t kFolderPermissions = 0755;
constexpr uint32_t kFilePermissions = 0644;
// A file's temporary: its name, this marker and six random characters.
constexpr const char* kPartialMarker = ".part-";
// The lock of the runs in the download folder, and how often a run waiting for another's sweep
// looks again.
constexpr const char* kRunLockName = ".downloader.lock";
constexpr int kLockPollMilliseconds = 20;

// The millisecond timer of the start mirror and the speed: 32 bits that wrap.
uint32_t TimeGetTime() { return uint32_t(YPlatformMilliseconds()); }

bool IsIndexItemNamed(const YXMLItem& item, const char* name)
{
    return YString::CompareNoCase(item.name, name) == 0;
}

YString Formatted(const char* format, const YString& text)
{
    return YFormatter(YTranslate(format)).Arg(text).GetText();
}

// Why the downloader writes nothing into the folder at path.
YException DownloadFolderRefusal(YPlatformUnsafeReason reason, const YString& path)
{
    if (reason == YPlatformUnsafeReason::ForeignOwner)
        return YException(
            Formatted("The folder \"{0}\" belongs to another user; nothing is downloaded into it.",
                      path),
            Y_ERROR_GENERAL);
    return YException(
        Formatted("Others may write to the folder \"{0}\"; nothing is downloaded into it.", path),
        Y_ERROR_GENERAL);
}

// A folder the downloader writes into is judged as the product's places are, and must be closed
// to others even when sticky: anyone else could plant files there, or swap what it wrote before
// it is run.
void CheckDownloadFolder(const YPlatformDirectory& folder, const YString& path)
{
    YPlatformUnsafeReason reason = YPlatformUnsafeReason::None;
    if (const int error = YPlatformLevelSafety(folder, false, reason))
        throw YFileSystemError("Could not create path \"{0}\".", error, {path});
    if (reason != YPlatformUnsafeReason::None)
        throw DownloadFolderRefusal(reason, path);
}

// Why what an open file of an earlier run holds must not be trusted (run, or kept as downloaded
// bytes), or null: only a file of the effective user's that nobody else may change and that has
// no other name (a hard link that someone else holds) is.
const char* EarlierFileRefusal(int fd)
{
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_uid != geteuid())
        return "Another user owns it.";
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "Others may write to it.";
    if (info.st_nlink != 1)
        return "It has another name as well (a hard link).";
    return nullptr;
}

// Copies the first count bytes of the open file into target; false when it holds fewer or cannot
// be read.
bool CopyConfirmedBytes(int fd, int64_t count, YStream& target)
{
    std::vector<char> piece(kDownloadPieceBytes);
    for (int64_t offset = 0; offset < count;) {
        const ssize_t n = pread(fd, piece.data(),
                                size_t(std::min<int64_t>(kDownloadPieceBytes, count - offset)),
                                off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        target.Write(piece.data(), int(n));
        offset += n;
    }
    return true;
}

// One GET of url into body (from its position): false for a status other than 2xx and for a body
// longer than limit, refused before it is read when the reply announces its length. A reply that
// ends before its announced length, every failure of the connection and a stop, throw; insecure
// then tells whether the peer could not be verified or a redirect would have left TLS.
bool Fetch(const YString& url, int redirects, int64_t limit, YMemoryStream& body, YNetStop& stop,
           bool& insecure)
{
    YHTTPStream http;
    http.SetStop(&stop);
    try {
        http.SetURL(url);
        if (!http.Execute(redirects) || http.GetSize() > limit)
            return false;
        return YCopyAtMost(http, body, limit);
    } catch (const YException&) {
        insecure = http.GetFailure() == YNetFailure::kInsecure;
        throw;
    }
}

// Whether a name of the index would lead to one of the downloader's own files (the state, the
// runs' lock or its guard, at the top of the folder) or below one. Judged by the levels the walk
// into the folder makes of it: "./downloader.dat", ".\downloader.dat" and "downloader.dat/" are
// the state. A ".." the walk refuses is refused before, as a name that leaves the folder.
bool IsDownloaderOwnName(const YString& name)
{
    std::vector<std::string> levels;
    if (YPlatformPathNames(YToSystemText(name), levels) != 0 || levels.empty())
        return false;
    const std::string& first = levels.front();
    return first == kStateFileName || first == kRunLockName
           || first == std::string(kRunLockName) + YPlatformRunLock::kGuardSuffix;
}

// Every name of an index stays inside the download folder, clear of the downloader's own files,
// and every file and part has its required attributes; throws the first fault.
void CheckIndexItems(const YXMLItem& index)
{
    for (const YXMLItem* child : index.GetChildren()) {
        const bool file = IsIndexItemNamed(*child, "File");
        if (!file && !IsIndexItemNamed(*child, "Directory"))
            continue;
        if (!YIsContainedName(child->text, file) || IsDownloaderOwnName(child->text))
            throw YException(YTranslate("Invalid file contents."), Y_ERROR_STREAM);
        if (!file)
            continue;
        child->GetRequiredAttribute("ID");
        child->GetRequiredAttribute("md5");
        for (const YXMLItem* part : child->GetChildren())
            if (IsIndexItemNamed(*part, "Part"))
                part->GetRequiredAttribute("md5");
    }
}

// The attributes only the downloader writes, of the root and of each file: an index fetched
// afresh has no progress, whatever its mirror says.
void ForgetProgress(YXMLItem& index)
{
    for (const char* name : {"Downloaded", "DownloadedTotal"})
        index.RemoveAttribute(name);
    for (YXMLItem* child : index.GetChildren())
        if (IsIndexItemNamed(*child, "File"))
            for (const char* name : {"Finished", "NextPartIndex", "NextPartSize"})
                child->RemoveAttribute(name);
}

// A decimal attribute; below 0 (or missing) counts as 0.
int64_t NonNegative(const YXMLItem& item, const char* name)
{
    return std::max<int64_t>(0, item.GetAttribute(name, "0").ToInt64());
}

// "Finished" is present on a complete file; the downloader clears it to "0".
bool IsFinished(const YXMLItem& file) { return file.GetAttribute("Finished", "0") != YString("0"); }

// The MD5 of what an open file holds from its start: 0, or the errno value of the failed read.
int DownloaderDescriptorMD5(int fd, YString& hex)
{
    YMD5Stream digest;
    std::vector<char> piece(kDownloadPieceBytes);
    for (off_t offset = 0;;) {
        const ssize_t n = pread(fd, piece.data(), piece.size(), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        digest.Write(piece.data(), int(n));
        offset += n;
    }
    digest.Finalize();
    hex = digest.GetDigestHex();
    return 0;
}

// Whether name is a temporary of a save of the state ("." tag "." process id "." counter ".tmp",
// YPlatformDirectory::CreateTemporary).
bool IsStateTemporary(const std::string& name)
{
    return YPlatformDirectory::IsTemporaryOf(name, kStateFileName);
}

// Whether nobody else may change what the folder holds, as for a folder the download writes into:
// what is in another is not surely this program's.
bool IsClosedFolder(const YPlatformDirectory& folder)
{
    YPlatformUnsafeReason reason = YPlatformUnsafeReason::None;
    return YPlatformLevelSafety(folder, false, reason) == 0
           && reason == YPlatformUnsafeReason::None;
}

// Deletes from folder the temporaries of its files (the names of the state's files in it), and
// with state those of the state file; nothing else, and never one of files.
void DeleteTemporaries(const YPlatformDirectory& folder, const std::set<std::string>& files,
                       bool state)
{
    // A file's temporaries are its tag, the marker and a unique suffix; each tag leads to its
    // file. What an earlier build named after the file itself stays: a user's file may be so named.
    std::map<std::string, std::string> byTag;
    for (const std::string& file : files)
        byTag[YPlatformDirectory::TemporaryTag(file)] = file;
    const std::string marker = kPartialMarker;
    std::vector<std::pair<std::string, YPlatformFileKind>> entries;
    if (folder.List(entries) != 0)
        return;
    for (const auto& [name, kind] : entries) {
        if (kind == YPlatformFileKind::Directory || files.count(name))
            continue;
        const size_t at = name.rfind(marker);
        const auto file = at == std::string::npos ? byTag.end() : byTag.find(name.substr(0, at));
        const bool partial =
            file != byTag.end() && YPlatformDirectory::IsUniqueOf(name, marker, file->second);
        if (partial || (state && IsStateTemporary(name)))
            folder.DeleteFile(name);
    }
}

bool SameDigest(const YString& a, const YString& b) { return YString::CompareNoCase(a, b) == 0; }

// Counters from a state file may be anything up to the largest number: sums stop there.
int64_t Plus(int64_t a, int64_t b) { return a > INT64_MAX - b ? INT64_MAX : a + b; }

// The progress window of a run whose display may go away: a loss met in any of its calls is kept
// in lost and answered as a confirmed Cancel, so the run stops where a Cancel stops it, with its
// progress saved, instead of unwinding from inside a progress call. Nothing reaches the window
// after the loss.
class DownloadProgressWindow final : public YProgressWindowContext {
public:
    DownloadProgressWindow(std::unique_ptr<YProgressWindowContext> window,
                           std::optional<YDisplayLost>& lost)
        : m_window(std::move(window)), m_lost(lost)
    {
    }

    void ShowAndUpdate() override { Guard([this] { m_window->ShowAndUpdate(); }); }
    void Hide() override { Guard([this] { m_window->Hide(); }); }
    void SetInfo(const YString& text, int level) override
    {
        Guard([&] { m_window->SetInfo(text, level); });
    }
    void SetRange(double minimum, double maximum, int level) override
    {
        Guard([&] { m_window->SetRange(minimum, maximum, level); });
    }
    void SetPosition(double position, int level) override
    {
        Guard([&] { m_window->SetPosition(position, level); });
    }
    void UpdateAndSetBase() override { Guard([this] { m_window->UpdateAndSetBase(); }); }
    void Update() override { Guard([this] { m_window->Update(); }); }
    void ShowCancelButton(bool visible) override
    {
        Guard([&] { m_window->ShowCancelButton(visible); });
    }
    void SetCustomStatistics(const YString& text) override
    {
        Guard([&] { m_window->SetCustomStatistics(text); });
    }
    bool IsCancelled() override
    {
        bool cancelled = false;
        Guard([&] { cancelled = m_window->IsCancelled(); });
        return cancelled || m_lost.has_value();
    }
    void SetCancelCheck(bool enabled) override
    {
        Guard([&] { m_window->SetCancelCheck(enabled); });
    }

private:
    template <class Call>
    void Guard(Call&& call)
    {
        if (m_lost)
            return;
        try {
            call();
        } catch (const YDisplayLost& lost) {
            m_lost = lost;
        }
    }

    std::unique_ptr<YProgressWindowContext> m_window;
    std::optional<YDisplayLost>& m_lost;
};

class Downloader {
public:
    explicit Downloader(YModule& module) : m_module(module) {}

    // The whole run after the definition was read.
    void Run(YXMLItem& definition);
    // Hides the progress window without closing it: closing the last visible window ends the
    // program's loops, a message box's among them.
    void HideProgress()
    {
        if (m_progress)
            m_progress->Hide();
    }
    // The display's loss, once the run met it.
    const std::optional<YDisplayLost>& Loss() const { return m_lost; }
    void NoteLoss(const YDisplayLost& lost)
    {
        if (!m_lost)
            m_lost = lost;
    }
    // Whether this run saved the state: its download had begun.
    bool HasSaved() const { return m_saved; }
    // Whether every file is downloaded and checked.
    bool IsComplete() const { return m_complete; }

private:
    enum class Outcome { Done, Cancelled };

    void ReadMirrors(YXMLItem& definition, const YString& id);
    void OpenFolder();
    // The state of the download of the definition id, when the folder holds one.
    bool LoadState(const YString& id);
    // False when the user cancelled.
    bool FetchIndex();
    // Fetch on a thread of its own while this (the GUI) thread keeps the progress window
    // answering; a Cancel stops the transfer at once. Throws what the transfer threw, after
    // noting a peer that could not be verified.
    bool Transfer(const YString& url, int redirects, int64_t limit, YMemoryStream& body);
    // The mirrors could not serve: what a peer that could not be verified said, else fallback.
    [[noreturn]] void ThrowUnreachable(const char* fallback);
    // Every name of the fetched index stays inside the download folder and every file and part has
    // its required attributes, or the run fails before anything is created from it.
    void CheckIndex();
    Outcome DownloadFile(YXMLItem& file);
    // One part into body, from the current mirror on, which moves on after each failed attempt;
    // false after every attempt failed, or
    // (cancelled set) when the user cancelled between attempts.
    // name: the part's file on the mirror.
    bool FetchPart(const YString& name, const YString& md5, YMemoryStream& body, bool& cancelled);
    void MeasureSpeed(int64_t bytes, uint32_t start, int64_t fileBytes);
    void OfferInstaller();
    // Closes the progress window; the run was cancelled.
    Outcome Cancel()
    {
        YReportExitStatus(YExitStatus::kAborted);
        m_progress.reset();
        return Outcome::Cancelled;
    }

    // The progress of file: its confirmed parts and bytes, and the total with them.
    void Store(YXMLItem& file, int64_t index, int64_t bytes)
    {
        file.SetInt64Attribute("NextPartIndex", index);
        file.SetInt64Attribute("NextPartSize", bytes);
        m_downloadedTotal = Plus(m_downloaded, bytes);
    }
    // A file to be downloaded again from its first part: its bytes leave "Downloaded", which
    // counts them again when it is complete.
    void Restart(YXMLItem& file)
    {
        if (IsFinished(file)) {
            m_downloaded = std::max<int64_t>(0, m_downloaded - NonNegative(file, "NextPartSize"));
            file.SetAttribute("Finished", "0");
        }
        Store(file, 0, 0);
    }
    void SaveState();
    // Takes the lock of the runs in the download folder, kept until this run ends: alone when no
    // other run holds it, and then what killed runs left goes first (SweepTemporaries); shared
    // with the runs under way otherwise. False when the user cancelled the wait for another run's
    // sweep.
    bool TakeRunLock();
    // Removes what runs killed on their way left in the folders of the state's files: the
    // temporaries of those files and of the state, nothing else.
    void SweepTemporaries();
    // A failure to write into the download folder, or (a full disk) by the folder.
    YException WriteError(const char* format, int error, const YString& path) const;
    double Position(int64_t bytes) const { return double(std::clamp<int64_t>(bytes, 0, m_size)); }

    YModule& m_module;
    std::vector<YString> m_mirrors;
    int m_mirror = 0;
    // Outlives the progress window, which notes a loss here.
    std::optional<YDisplayLost> m_lost;
    std::unique_ptr<YProgressWindowContext> m_progress;
    YNetStop m_netStop;
    // The first failure of a peer that could not be verified among the current attempts.
    YString m_insecure;
    YString m_folder;
    // The download folder, opened once: its own files are reached from it and never by name.
    YPlatformDirectory m_directory;
    YPlatformRunLock m_runLock;
    YString m_statePath;
    YXMLItem m_state;
    int64_t m_size = 0;
    int64_t m_downloaded = 0;
    int64_t m_downloadedTotal = 0;
    double m_speedSum = 0;
    int32_t m_speedParts = 0;
    bool m_saved = false;
    bool m_complete = false;
};

void Downloader::ReadMirrors(YXMLItem& definition, const YString& id)
{
    YXMLItemIterator mirrors(&definition, "Mirror");
    while (YXMLItem* mirror = mirrors.Next()) {
        YString base = mirror->text;
        if (base.IsEmpty() || base[base.GetLength() - 1] != u'/')
            base.Append("/");
        base.Append(id).Append("/");
        m_mirrors.push_back(base);
    }
}

void Downloader::Run(YXMLItem& definition)
{
    YString id;
    try {
        id = definition.GetRequiredAttribute("ID");
    } catch (const YException& e) {
        throw YStatusException(e.message, e.code, YExitStatus::kCorrupt);
    }
    ReadMirrors(definition, id);
    if (m_mirrors.empty())
        throw YStatusException(YTranslate(kNoMirrors), Y_ERROR_GENERAL, YExitStatus::kCorrupt);

    // The cancel is polled between parts and attempts, where the progress is saved; it must not
    // unwind the run from inside a progress call, and neither must a lost display.
    m_progress = std::make_unique<DownloadProgressWindow>(
        YGetSetupDialogs().CreateProgressWindow(YTranslate("Connecting the download server..."),
                                                nullptr, 0.0, 0.0, 0.0, true,
                                                id + YTranslate(" downloader")),
        m_lost);
    m_progress->SetCancelCheck(false);
    m_progress->ShowAndUpdate();
    m_progress->ShowCancelButton(true);

    OpenFolder();
    const bool resumed = LoadState(id);
    if (!resumed) {
        if (!FetchIndex()) {
            Cancel();
            return;
        }
        CheckIndex();
        ForgetProgress(m_state);
        m_state.SetAttribute(kStateOwnerAttribute, id);
    }
    // Stopped before this run wrote anything (the display lost meanwhile): nothing to keep.
    if (!TakeRunLock() || m_progress->IsCancelled()) {
        Cancel();
        return;
    }
    m_size = NonNegative(m_state, "Size");
    m_downloaded = NonNegative(m_state, "Downloaded");
    m_downloadedTotal = NonNegative(m_state, "DownloadedTotal");
    if (!resumed)
        SaveState();

    // Below the download folder nothing is followed.
    YXMLItemIterator directories(&m_state, "Directory");
    while (YXMLItem* directory = directories.Next()) {
        YPlatformDirectory made;
        if (const int error = m_directory.OpenPath(YToSystemText(directory->text), true, made,
                                                   false, kFolderPermissions))
            throw WriteError("Could not create path \"{0}\".", error,
                             YPathJoin(m_folder, directory->text));
    }

    const uint32_t random = TimeGetTime() * 214013u + 2531011u;
    YRandomSeed(random);
    m_mirror = int((random >> 16) % uint32_t(m_mirrors.size()));

    m_progress->SetInfo(YTranslate("Downloading files..."), 0);
    m_progress->SetRange(0.0, double(m_size), 0);
    m_progress->SetPosition(Position(m_downloadedTotal), 0);
    m_progress->UpdateAndSetBase();

    YXMLItemIterator files(&m_state, "File");
    while (YXMLItem* file = files.Next()) {
        if (DownloadFile(*file) == Outcome::Cancelled)
            return;
    }
    SaveState();
    m_complete = true;
    m_progress->Hide();
    // Nothing more is written here: the installer it may start is no run of the downloader's.
    m_runLock.Release();
    OfferInstaller();
}

void Downloader::OpenFolder()
{
    // Made when missing, by nobody else writable. Its path is taken by the safe walk, as the
    // product's places are: every level one no other user can change, a link followed only when
    // it and every link and folder it passes through are such levels (the user's own
    // arrangement), the folder itself closed to others even when sticky. Whoever could change any
    // of it would choose where the state, the parts and the installer are written and run.
    m_folder = YGetDownloadFolder(m_module.GetModuleFileName());
    YPlatformSafeWalk walk;
    walk.filesGoIn = true;
    const int error = YOpenProductFolder(m_folder, true, m_directory, walk);
    if (YPlatformSafeWalkRefused(error, walk)) {
        if (walk.reason == YPlatformUnsafeReason::ForeignLink)
            throw YFileSystemError("Could not create path \"{0}\".", ELOOP, {m_folder});
        throw DownloadFolderRefusal(walk.reason, YFromSystemText(walk.level));
    }
    if (error != 0)
        throw YFileSystemError("Could not create path \"{0}\".", error, {m_folder});
    m_statePath = YPathJoin(m_folder, kStateFileName);
}

bool Downloader::LoadState(const YString& id)
{
    // Only a regular file of the folder: a link planted at its name is never followed (it is
    // deleted as the link it is and the index fetched again), a pipe never waited on. A state
    // that fails the checks of an index (changed by hand) is deleted too: the mirrors' index
    // decides then.
    YPlatformHeldFile file;
    int error = m_directory.OpenFile(kStateFileName, O_RDONLY, file.fd);
    if (error == ENOENT)
        return false;
    // Nor is one someone else could have written (theirs, open to others, or with another name)
    // the user's progress: the run starts afresh and saving the state replaces it.
    if (error == 0 && EarlierFileRefusal(file.fd))
        return false;
    bool loaded = false;
    std::string bytes;
    if (error == 0 && YPlatformReadOpenFile(file.fd, kYMaxDownloaderIndexBytes, bytes) == 0) {
        try {
            YMemoryStream stream;
            stream.Write(bytes.data(), int(bytes.size()));
            stream.Seek(0, Y_SEEK_BEGIN);
            loaded = YLoadDownloaderDocument(stream, kYMaxDownloaderIndexBytes, m_state);
            if (loaded)
                CheckIndexItems(m_state);
            // Another download's, left by a downloader of the same name: not this one's progress.
            // An earlier build's names none, and is resumed as it always was.
            if (loaded && m_state.HasAttribute(kStateOwnerAttribute)
                && m_state.GetAttribute(kStateOwnerAttribute, "") != id)
                loaded = false;
        } catch (const YException&) {
            loaded = false;
        }
    }
    if (!loaded) {
        m_state.Assign(YXMLItem());
        error = m_directory.DeleteFile(kStateFileName);
        if (error != 0 && error != ENOENT)
            throw YFileSystemError("Could not delete file \"{0}\".", error, {m_statePath});
    }
    return loaded;
}

bool Downloader::FetchIndex()
{
    m_insecure.Clear();
    for (const YString& mirror : m_mirrors) {
        try {
            YMemoryStream reply;
            if (Transfer(mirror + kIndexName, kIndexRedirects, kYMaxDownloaderIndexBytes, reply)) {
                reply.Seek(0, Y_SEEK_BEGIN);
                if (YLoadDownloaderDocument(reply, kYMaxDownloaderIndexBytes, m_state))
                    return true;
            }
        } catch (const YException&) {
            // Unreachable, or not an index: the next mirror may serve one.
        }
        if (m_progress->IsCancelled())
            return false;
    }
    m_state.Assign(YXMLItem());
    ThrowUnreachable(kNoServer);
}

void Downloader::ThrowUnreachable(const char* fallback)
{
    // A certificate that does not verify, or a redirect out of TLS, may be someone between the
    // user and the mirrors: said as it is, not as being offline.
    throw YStatusException(m_insecure.IsEmpty() ? YTranslate(fallback) : m_insecure,
                           Y_ERROR_GENERAL, YExitStatus::kUnreachable);
}

void Downloader::CheckIndex()
{
    try {
        CheckIndexItems(m_state);
    } catch (const YException& e) {
        // What the mirror served cannot be used.
        throw YStatusException(e.message, e.code, YExitStatus::kUnreachable);
    }
}

void Downloader::SaveState()
{
    m_state.SetInt64Attribute("Downloaded", m_downloaded);
    m_state.SetInt64Attribute("DownloadedTotal", m_downloadedTotal);
    // Written beside it and renamed over it: a run that ends half-way through the write must not
    // lose the progress of the earlier ones. A link planted at its name is replaced.
    YMemoryStream bytes;
    m_state.SaveCompressed(bytes, "utf-8");
    const YSharedByteBuffer data = bytes.GetSharedBuffer();
    const int error = m_directory.ReplaceFile(
        kStateFileName,
        std::string(reinterpret_cast<const char*>(data.GetData()), size_t(bytes.GetSize())),
        kFilePermissions);
    if (error != 0)
        throw WriteError("Could not create file \"{0}\".", error, m_statePath);
    m_saved = true;
}

YException Downloader::WriteError(const char* format, int error, const YString& path) const
{
    if (YIsDiskFull(error))
        return YDiskFullError(YGetDirectoryPart(path));
    return YFileSystemError(format, error, {path});
}

bool Downloader::TakeRunLock()
{
    // A run under way has its temporaries in the folders and holds the lock shared until it ends:
    // what is there while no run holds it, killed runs left. The lock's file is one only this
    // user can open, so nobody else can keep the sweep away or a run from its lock.
    const auto wait = [this] {
        YSleep(kLockPollMilliseconds);
        m_progress->Update();
        return !m_progress->IsCancelled();
    };
    int error = m_runLock.Take(m_directory, kRunLockName, wait);
    if (error == 0 && m_runLock.IsAlone()) {
        SweepTemporaries();
        error = m_runLock.Share(wait);
    }
    if (error == ECANCELED)
        return false;
    const YString path = YPathJoin(m_folder, YFromSystemText(m_runLock.FailedName()));
    // Only what is at the guard's name is never cleared: a run could not tell it from another's.
    if (error == EEXIST)
        throw YException(Formatted("The file \"{0}\" is in the way: it is not this program's own. "
                                   "Please remove it and try again.",
                                   path),
                         Y_ERROR_GENERAL);
    if (error != 0)
        throw WriteError("Could not create file \"{0}\".", error, path);
    return true;
}

void Downloader::SweepTemporaries()
{
    // The folders by identity, with the names of the state's files in each.
    using Identity = std::pair<dev_t, ino_t>;
    struct Folder {
        YPlatformDirectory directory;
        std::set<std::string> files;
    };
    std::map<Identity, Folder> folders;
    const auto add = [&folders](YPlatformDirectory directory, const std::string& file) {
        struct stat info {};
        if (fstat(directory.Descriptor(), &info) != 0)
            return Identity{};
        Folder& folder = folders[{info.st_dev, info.st_ino}];
        if (!folder.directory.IsOpen())
            folder.directory = std::move(directory);
        if (!file.empty())
            folder.files.insert(file);
        return Identity{info.st_dev, info.st_ino};
    };
    // The download folder holds the state's temporaries too.
    Identity top{};
    YPlatformDirectory whole;
    if (m_directory.OpenPath(std::string(), false, whole) == 0)
        top = add(std::move(whole), std::string());
    YXMLItemIterator files(&m_state, "File");
    while (YXMLItem* file = files.Next()) {
        YPlatformDirectory folder;
        std::string name;
        // Reached as its download reaches it: a link on the way is not followed.
        if (YOpenFolderBelow(m_directory, file->text, false, folder, name) == 0)
            add(std::move(folder), name);
    }
    for (const auto& [identity, folder] : folders)
        if (identity == top || IsClosedFolder(folder.directory))
            DeleteTemporaries(folder.directory, folder.files, identity == top);
}

Downloader::Outcome Downloader::DownloadFile(YXMLItem& file)
{
    const YString path = YPathJoin(m_folder, file.text);
    if (IsFinished(file)) {
        YPlatformDirectory folder;
        std::string name;
        YPlatformFileStatus status;
        // Whatever is there now is judged when it is used (a link or pipe is refused then).
        if (YOpenFolderBelow(m_directory, file.text, false, folder, name) == 0
            && folder.Status(name, status) == 0)
            return Outcome::Done;
        Restart(file);
    }
    const YString fileID = YURLEncodePath(file.GetRequiredAttribute("ID"));
    const YString md5 = file.GetRequiredAttribute("md5");
    std::vector<YXMLItem*> parts;
    YXMLItemIterator partItems(&file, "Part");
    while (YXMLItem* part = partItems.Next())
        parts.push_back(part);

    for (int failures = 0;;) {
        YPlatformDirectory folder;
        std::string name;
        if (const int error = YOpenFolderBelow(m_directory, file.text, false, folder, name))
            throw YTemporaryCreationError(path, error);
        CheckDownloadFolder(folder, YGetDirectoryPart(path));

        int64_t index = file.GetAttribute("NextPartIndex", "0").ToInt64();
        int64_t bytes = file.GetAttribute("NextPartSize", "0").ToInt64();
        if (index < 0 || bytes < 0 || index > int64_t(parts.size())) {
            index = 0;
            bytes = 0;
        }
        // What an earlier run confirmed is read from what is at the name (never a link or a
        // pipe), and only from a file nobody else could have written or can read through another
        // name; bytes behind it came from an attempt that did not finish.
        YPlatformHeldFile earlier;
        const int opened = bytes > 0 ? folder.OpenFile(name, O_RDONLY, earlier.fd) : ENOENT;
        if (opened != 0 && opened != ENOENT && opened != ELOOP && opened != EINVAL)
            throw YFileSystemError("File \"{0}\" could not be open. Make sure it exists.", opened,
                                   {path});
        const bool usable = opened == 0 && !EarlierFileRefusal(earlier.fd);

        // The file is written into a new temporary beside its name and renamed into place: what
        // is at the name now (someone else's file, a hard link to a file elsewhere) is replaced,
        // never written through.
        YReplacingFile target;
        if (const int error =
                target.Create(std::move(folder), name, path, kPartialMarker, kFilePermissions))
            throw YTemporaryCreationError(path, error);
        YStdFileStream& stream = target.GetStream();
        // A state that does not fit the file (changed by hand, or a crash before the file's last
        // bytes reached the disk) starts the file again.
        if (bytes > 0 && (!usable || !CopyConfirmedBytes(earlier.fd, bytes, stream))) {
            stream.Seek(0, Y_SEEK_BEGIN);
            stream.Truncate();
            index = 0;
            bytes = 0;
        }
        const auto commit = [&] {
            if (const int error = target.Commit())
                throw YCommitError(path, error);
        };

        for (size_t p = size_t(index); p < parts.size(); ++p) {
            const YXMLItem& part = *parts[p];
            const YString partMD5 = part.GetRequiredAttribute("md5");
            const YString partName = fileID + "." + YURLEncodePath(part.text) + ".zip";
            const uint32_t start = TimeGetTime();
            YMemoryStream body;
            bool cancelled = false;
            const bool fetched = FetchPart(partName, partMD5, body, cancelled);
            if (!fetched) {
                commit();
                Store(file, index, bytes);
                SaveState();
                if (cancelled)
                    return Cancel();
                ThrowUnreachable(kNoMirrors);
            }
            const YSharedByteBuffer data = body.GetSharedBuffer();
            stream.Write(data.GetData(), int(body.GetSize()));
            ++index;
            bytes += body.GetSize();
            m_progress->SetPosition(Position(Plus(m_downloaded, bytes)), 0);
            MeasureSpeed(body.GetSize(), start, bytes);
            if (m_progress->IsCancelled()) {
                commit();
                Store(file, index, bytes);
                SaveState();
                return Cancel();
            }
        }

        m_progress->SetInfo(YTranslate("Checking file integrity..."), 0);
        stream.Seek(0, Y_SEEK_BEGIN);
        YMD5Stream digest;
        stream.CopyTo(digest);
        digest.Finalize();
        if (SameDigest(digest.GetDigestHex(), md5)) {
            commit();
            m_progress->SetInfo(YTranslate("Downloading..."), 0);
            file.SetAttribute("Finished", "1");
            // Its size stays with it, to be taken out of "Downloaded" if it is ever fetched again.
            Store(file, index, bytes);
            m_downloaded = Plus(m_downloaded, bytes);
            SaveState();
            return Outcome::Done;
        }

        // The temporary goes with target; nothing at the name was touched.
        m_progress->SetInfo(YTranslate("Download failed, retrying..."), 0);
        Store(file, 0, 0);
        if (++failures == kFileAttempts) {
            SaveState();
            throw YException(YTranslate(kDamaged), Y_ERROR_GENERAL);
        }
    }
}

bool Downloader::FetchPart(const YString& name, const YString& md5, YMemoryStream& body,
                           bool& cancelled)
{
    m_insecure.Clear();
    for (int attempt = 0; attempt < kPartAttempts; ++attempt) {
        try {
            body.Reset();
            if (Transfer(m_mirrors[size_t(m_mirror)] + name, 0, kYMaxDownloaderPartBytes, body)) {
                const YSharedByteBuffer data = body.GetSharedBuffer();
                if (SameDigest(YGetMD5Hex(data.GetData(), int(body.GetSize())), md5))
                    return true;
            }
        } catch (const YException&) {
            // Unreachable, or the reply broke off: the next mirror is tried.
        }
        m_mirror = (m_mirror + 1) % int(m_mirrors.size());
        if (m_progress->IsCancelled()) {
            cancelled = true;
            return false;
        }
    }
    return false;
}

bool Downloader::Transfer(const YString& url, int redirects, int64_t limit, YMemoryStream& body)
{
    m_netStop.Reset();
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
    bool fetched = false;
    bool insecure = false;
    std::exception_ptr failure;
    std::thread worker([&, url] {
        try {
            fetched = Fetch(url, redirects, limit, body, m_netStop, insecure);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        finishedChanged.notify_one();
    });
    // Whatever the window's messages throw, the thread ends before its locals go.
    struct WebTransferJoin {
        std::thread& worker;
        YNetStop& stop;
        ~WebTransferJoin()
        {
            if (worker.joinable()) {
                stop.Stop();
                worker.join();
            }
        }
    } join{worker, m_netStop};

    std::unique_lock<std::mutex> lock(mutex);
    while (!finishedChanged.wait_for(lock, std::chrono::milliseconds(20), [&] { return finished; })) {
        lock.unlock();
        m_progress->Update();
        if (m_progress->IsCancelled())
            m_netStop.Stop();
        lock.lock();
    }
    lock.unlock();
    worker.join();
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const YException& e) {
            if (insecure && m_insecure.IsEmpty())
                m_insecure = e.message;
            throw;
        }
    }
    return fetched;
}

void Downloader::MeasureSpeed(int64_t bytes, uint32_t start, int64_t fileBytes)
{
    const double seconds = double(TimeGetTime() - start) * 0.001;
    m_speedSum += double(bytes) / std::max(seconds, 0.0001);
    if (++m_speedParts < kSpeedParts)
        return;
    const auto speed = int64_t(m_speedSum / kSpeedParts);
    m_progress->SetCustomStatistics(YFormatter("Speed: {0}/s\nDownloaded: {1}\nTotal size: {2}")
                                        .Arg(YFormatByteSize(speed))
                                        .Arg(YFormatByteSize(Plus(m_downloaded, fileBytes)))
                                        .Arg(YFormatByteSize(m_size))
                                        .GetText());
    m_speedSum = 0;
    m_speedParts = 0;
}

void Downloader::OfferInstaller()
{
    // Only what the index lists and what passed its MD5 is offered: the folder may hold other
    // files. The files directly in the folder count, judged by the levels the walk makes of their
    // names ("./setup.exe" is setup.exe), compared without case or accents; the first in that
    // order wins.
    YXMLItem* installer = nullptr;
    YString installerName;
    YXMLItemIterator files(&m_state, "File");
    while (YXMLItem* file = files.Next()) {
        std::vector<std::string> levels;
        if (!IsFinished(*file) || YPlatformPathNames(YToSystemText(file->text), levels) != 0
            || levels.size() != 1)
            continue;
        const YString name = YFromSystemText(levels.front());
        if (YString::CompareNoCase(YGetFileExtension(name), "exe") != 0
            || name.FindNoCase("setup") < 0)
            continue;
        if (!installer || YString::CompareNoCase(name, installerName) < 0) {
            installer = file;
            installerName = name;
        }
    }
    // Nobody is there to answer: the download is complete and the run says so without a box.
    if (m_lost)
        throw *m_lost;
    if (!installer) {
        YGetSetupDialogs().ShowInformation(YTranslate(kDownloaded), nullptr, false, YString());
        return;
    }

    // Checked again: it may have changed since the run that finished it. Checked, made
    // executable and run through one descriptor: a name swapped meanwhile changes nothing, and a
    // link planted at its name is never followed. A file of this run passes every check; one of
    // an earlier run only when nobody else could have changed it since.
    const YString path = YPathJoin(m_folder, installerName);
    YPlatformHeldFile program;
    int error = m_directory.OpenFile(YToSystemText(installerName), O_RDONLY, program.fd);
    const char* refusal = error == 0 ? EarlierFileRefusal(program.fd) : nullptr;
    YString digest;
    if (error == 0 && !refusal)
        error = DownloaderDescriptorMD5(program.fd, digest);
    if (error != 0 || refusal || !SameDigest(digest, installer->GetRequiredAttribute("md5"))) {
        Restart(*installer);
        SaveState();
        if (refusal)
            throw YException(Formatted("Could not execute file \"{0}\".", path) + " "
                                 + YTranslate(refusal),
                             Y_ERROR_GENERAL);
        // A link or something else than a file where it was: said as it is.
        if (error == ELOOP || error == EINVAL)
            throw YFileSystemError("Could not execute file \"{0}\".", error, {path});
        throw YException(YTranslate(kDamaged), Y_ERROR_GENERAL);
    }
    if (fchmod(program.fd, kInstallerPermissions) != 0)
        throw YFileSystemError("Could not execute file \"{0}\".", errno, {path});
    if (!YGetSetupDialogs().AskQuestion(YTranslate(kRunInstaller), nullptr, true, YString()))
        return;
    int exitCode = 0;
    error = YPlatformSpawnOpenFile(program.fd, YToSystemText(path), {}, std::string(), false,
                                   exitCode);
    if (error != 0)
        throw YFileSystemError("Could not execute file \"{0}\".", error, {path});
}

} // namespace

YString YGetDownloadFolder(const YString& moduleFileName)
{
    YString folder = YRemoveFileExtension(moduleFileName);
    if (folder == moduleFileName)
        folder.Append(".download");
    return folder;
}

void YRunWebDownloader(YModule& module, YStream& payload)
{
    YXMLItem definition;
    YReadDownloaderDefinition(payload, definition);
    Downloader downloader(module);
    std::optional<YString> failure;
    try {
        downloader.Run(definition);
    } catch (const YDisplayLost& lost) {
        downloader.NoteLoss(lost);
    } catch (const YException& e) {
        failure = e.message;
        YReportExitStatus(YExitStatusOf(e, YExitStatus::kFailed));
    }
    if (!failure && !downloader.Loss())
        return;
    if (failure && !downloader.Loss()) {
        // The box first, the window's end after it (with the downloader).
        downloader.HideProgress();
        try {
            YGetSetupDialogs().ShowError(*failure, nullptr, YString());
            return;
        } catch (const YDisplayLost& lost) {
            downloader.NoteLoss(lost);
        }
    }
    // Without a display the run tells what became of the download, and ends as the download did:
    // a failure with its status, a complete download with 0, one stopped on its way as a Cancel
    // stops it (its progress saved for the next run) with 2. A run that wrote nothing yet ends as
    // any run whose display is gone.
    const YDisplayLost lost = *downloader.Loss();
    if (failure) {
        YTellWithoutDisplay(lost, *failure);
    } else if (downloader.IsComplete()) {
        YTellWithoutDisplay(lost, YTranslate(kDownloaded));
    } else if (downloader.HasSaved()) {
        YReportExitStatus(YExitStatus::kAborted);
        YTellWithoutDisplay(lost, YTranslate(kStopped));
    } else {
        throw lost;
    }
}
