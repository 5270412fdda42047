#include "app/YWebDownloader.h"

#include "app/YContainedName.h"
#include "app/YFormatByteSize.h"
#include "app/YModule.h"
#include "app/YReplacingFile.h"
#include "app/YSetupUserInterface.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YRandom.h"
#include "core/YSystemText.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/hash/YMD5Stream.h"
#include "io/net/YHTTPStream.h"
#include "io/net/YSocketStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YStdFileStream.h"
#include "io/streams/YZLibStream.h"
#include "io/xml/YXMLItem.h"
#include "platform/YPlatformClock.h"
#include "platform/YPlatformDirectory.h"
#include "platform/YPlatformFiles.h"
#include "platform/YPlatformProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kStateFileName = "downloader.dat";
constexpr const char* kIndexName = "INDEX.ZIP";
constexpr const char* kNoMirrors = "No mirrors are available. Please check your internet connection.";
constexpr const char* kNoServer =
    "Could not connect to any download server. Please check your internet connection.";
constexpr const char* kDamaged = "The downloaded file is damaged. Please try again later.";
constexpr const char* kDownloaded = "The software has successfuly been downloaded.";
constexpr const char* kRunInstaller =
    "The software has successfuly been downloaded. Do you want to run the installer now?";

constexpr int kIndexRedirects = 10;
constexpr int kPartAttempts = 10;
// Whole-file retries in one run: an index whose MD5 is wrong must not download for ever.
constexpr int kFileAttempts = 3;
constexpr int kSpeedParts = 4;
constexpr int kDownloadPieceBytes = 64 * 1024;
constexpr uint32_t kInstallerPermissions = 0755;

// The millisecond timer of the start mirror and the speed: 32 bits that wrap.
uint32_t TimeGetTime() { return uint32_t(YPlatformMilliseconds()); }

bool IsIndexItemNamed(const YXMLItem& item, const char* name)
{
    return YString::CompareNoCase(item.name, name) == 0;
}

YException InvalidContents()
{
    return YException(YTranslate("Invalid file contents."), Y_ERROR_STREAM);
}

// Copies source from its position to its end into target; false as soon as more than limit bytes
// came (target then holds some of them).
bool CopyBounded(YStream& source, YStream& target, int64_t limit)
{
    std::vector<char> piece(kDownloadPieceBytes);
    int64_t copied = 0;
    for (;;) {
        const int count = source.Read(piece.data(), kDownloadPieceBytes);
        if (count <= 0)
            return true;
        copied += count;
        if (copied > limit)
            return false;
        target.Write(piece.data(), count);
    }
}

// Loads document from source's position: zlib data first, else plain XML, each at most limit
// bytes, or "Invalid file contents." before more is held. False when the bytes hold no markup.
bool LoadDocument(YStream& source, int64_t limit, YXMLItem& document)
{
    YMemoryStream raw;
    if (!CopyBounded(source, raw, limit))
        throw InvalidContents();
    raw.Seek(0, Y_SEEK_BEGIN);

    // A few compressed bytes may inflate to far more than the bound.
    enum class Inflated { No, Yes, TooLarge } inflated = Inflated::No;
    YMemoryStream text;
    try {
        YZLibStream zlib(&raw, 0, 100);
        inflated = CopyBounded(zlib, text, limit) ? Inflated::Yes : Inflated::TooLarge;
    } catch (const YException&) {
        // Not zlib data: plain XML, perhaps.
    }
    if (inflated == Inflated::TooLarge)
        throw InvalidContents();
    if (inflated == Inflated::Yes) {
        text.Seek(0, Y_SEEK_BEGIN);
        try {
            if (document.Load(text))
                return true;
        } catch (const YException&) {
        }
    }
    raw.Seek(0, Y_SEEK_BEGIN);
    return document.Load(raw);
}

// One GET of url into body (from its position): false for a status other than 2xx and for a body
// longer than limit, refused before it is read when the reply announces its length. A reply that
// ends before its announced length, every failure of the connection and a stop, throw.
bool Fetch(const YString& url, int redirects, int64_t limit, YMemoryStream& body, YNetStop& stop)
{
    YHTTPStream http;
    http.SetStop(&stop);
    http.SetURL(url);
    if (!http.Execute(redirects) || http.GetSize() > limit)
        return false;
    return CopyBounded(http, body, limit);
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

// Closes a descriptor when it goes out of scope.
struct DownloaderOpenFile {
    int fd = -1;
    DownloaderOpenFile() = default;
    DownloaderOpenFile(const DownloaderOpenFile&) = delete;
    DownloaderOpenFile& operator=(const DownloaderOpenFile&) = delete;
    ~DownloaderOpenFile()
    {
        if (fd >= 0)
            close(fd);
    }
};

bool SameDigest(const YString& a, const YString& b) { return YString::CompareNoCase(a, b) == 0; }

// Counters from a state file may be anything up to the largest number: sums stop there.
int64_t Plus(int64_t a, int64_t b) { return a > INT64_MAX - b ? INT64_MAX : a + b; }

class Downloader {
public:
    explicit Downloader(YModule& module) : m_module(module) {}

    // The whole run after the definition was read.
    void Run(YXMLItem& definition);
    // Closes the progress window (a failure ends the run).
    void CloseProgress() { m_progress.reset(); }

private:
    enum class Outcome { Done, Cancelled };

    void ReadMirrors(YXMLItem& definition, const YString& id);
    bool LoadState();
    // False when the user cancelled.
    bool FetchIndex();
    // Fetch on a thread of its own while this (the GUI) thread keeps the progress window
    // answering; a Cancel stops the transfer at once. Throws what the transfer threw.
    bool Transfer(const YString& url, int redirects, int64_t limit, YMemoryStream& body);
    // Every name of the index stays inside the download folder, or the run fails before anything
    // is created from it.
    void CheckNames();
    Outcome DownloadFile(YXMLItem& file);
    // One part into body, from the current mirror on, which moves on after each failed attempt;
    // false after every attempt failed, or
    // (cancelled set) when the user cancelled between attempts.
    // name: the part's file on the mirror.
    bool FetchPart(const YString& name, const YString& md5, YMemoryStream& body, bool& cancelled);
    void MeasureSpeed(int64_t bytes, uint32_t start, int64_t fileBytes);
    void OfferInstaller();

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
    double Position(int64_t bytes) const { return double(std::clamp<int64_t>(bytes, 0, m_size)); }

    YModule& m_module;
    std::vector<YString> m_mirrors;
    int m_mirror = 0;
    std::unique_ptr<YProgressWindowContext> m_progress;
    YNetStop m_netStop;
    YString m_folder;
    // The download folder, opened once: its own files are reached from it and never by name.
    YPlatformDirectory m_directory;
    YString m_statePath;
    YXMLItem m_state;
    int64_t m_size = 0;
    int64_t m_downloaded = 0;
    int64_t m_downloadedTotal = 0;
    double m_speedSum = 0;
    int32_t m_speedParts = 0;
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
    const YString id = definition.GetRequiredAttribute("ID");
    ReadMirrors(definition, id);
    if (m_mirrors.empty())
        throw YException(YTranslate(kNoMirrors), Y_ERROR_GENERAL);

    // The cancel is polled between parts and attempts, where the progress is saved; it must not
    // unwind the run from inside a progress call.
    m_progress = YGetSetupDialogs().CreateProgressWindow(
        YTranslate("Connecting the download server..."), nullptr, 0.0, 0.0, 0.0, true,
        id + YTranslate(" downloader"));
    m_progress->SetCancelCheck(false);
    m_progress->ShowAndUpdate();
    m_progress->ShowCancelButton(true);

    m_folder = YGetDownloadFolder(m_module.GetModuleFileName());
    YCreatePath(m_folder);
    if (const int error = m_directory.Open(YToSystemText(m_folder)))
        throw YFileSystemError("Could not create path \"{0}\".", error, {m_folder});
    m_statePath = YPathJoin(m_folder, kStateFileName);

    const bool resumed = LoadState();
    if (!resumed && !FetchIndex()) {
        m_progress.reset();
        return;
    }
    CheckNames();
    m_size = NonNegative(m_state, "Size");
    m_downloaded = NonNegative(m_state, "Downloaded");
    m_downloadedTotal = NonNegative(m_state, "DownloadedTotal");
    if (!resumed)
        SaveState();

    // Below the download folder nothing is followed: its folders may be open to others.
    YXMLItemIterator directories(&m_state, "Directory");
    while (YXMLItem* directory = directories.Next()) {
        YPlatformDirectory made;
        if (const int error = m_directory.OpenPath(YToSystemText(directory->text), true, made))
            throw YFileSystemError("Could not create path \"{0}\".", error,
                                   {YPathJoin(m_folder, directory->text)});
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
        if (DownloadFile(*file) == Outcome::Cancelled) {
            m_progress.reset();
            return;
        }
    }
    SaveState();
    m_progress->Hide();
    OfferInstaller();
}

bool Downloader::LoadState()
{
    // Only a regular file of the folder: a link planted at its name is never followed (it is
    // deleted as the link it is and the index fetched again), a pipe never waited on.
    DownloaderOpenFile file;
    int error = m_directory.OpenFile(kStateFileName, O_RDONLY, file.fd);
    if (error == ENOENT)
        return false;
    bool loaded = false;
    std::string bytes;
    if (error == 0 && YPlatformReadOpenFile(file.fd, kYMaxDownloaderIndexBytes, bytes) == 0) {
        try {
            YMemoryStream stream;
            stream.Write(bytes.data(), int(bytes.size()));
            stream.Seek(0, Y_SEEK_BEGIN);
            loaded = LoadDocument(stream, kYMaxDownloaderIndexBytes, m_state);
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
    for (const YString& mirror : m_mirrors) {
        try {
            YMemoryStream reply;
            if (Transfer(mirror + kIndexName, kIndexRedirects, kYMaxDownloaderIndexBytes, reply)) {
                reply.Seek(0, Y_SEEK_BEGIN);
                if (LoadDocument(reply, kYMaxDownloaderIndexBytes, m_state))
                    return true;
            }
        } catch (const YException&) {
            // Unreachable, or not an index: the next mirror may serve one.
        }
        if (m_progress->IsCancelled())
            return false;
    }
    m_state.Assign(YXMLItem());
    throw YException(YTranslate(kNoServer), Y_ERROR_GENERAL);
}

void Downloader::CheckNames()
{
    for (const YXMLItem* child : m_state.GetChildren()) {
        const bool file = IsIndexItemNamed(*child, "File");
        if ((file || IsIndexItemNamed(*child, "Directory")) && !YIsContainedName(child->text, file))
            throw InvalidContents();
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
        std::string(reinterpret_cast<const char*>(data.GetData()), size_t(bytes.GetSize())));
    if (error != 0)
        throw YFileSystemError("Could not create file \"{0}\".", error, {m_statePath});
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
        YStdFileStream stream;
        {
            YPlatformDirectory folder;
            std::string name;
            int fd = -1;
            int error = YOpenFolderBelow(m_directory, file.text, false, folder, name);
            if (error == 0)
                error = folder.OpenFile(name, O_RDWR | O_CREAT, fd);
            if (error != 0)
                throw YTemporaryCreationError(path, "", error);
            stream.OpenDescriptor(fd, path);
            stream.Seek(0, Y_SEEK_END);
        }
        int64_t index = file.GetAttribute("NextPartIndex", "0").ToInt64();
        int64_t bytes = file.GetAttribute("NextPartSize", "0").ToInt64();
        // A state that does not fit the file (changed by hand, or a crash before the file's
        // last bytes reached the disk) starts the file again.
        if (index < 0 || bytes < 0 || index > int64_t(parts.size()) || bytes > stream.GetSize()) {
            index = 0;
            bytes = 0;
        }
        // Bytes behind the last confirmed part came from an attempt that did not finish.
        stream.Seek(bytes, Y_SEEK_BEGIN);
        stream.Truncate();

        for (size_t p = size_t(index); p < parts.size(); ++p) {
            const YXMLItem& part = *parts[p];
            const YString partMD5 = part.GetRequiredAttribute("md5");
            const YString name = fileID + "." + YURLEncodePath(part.text) + ".zip";
            const uint32_t start = TimeGetTime();
            YMemoryStream body;
            bool cancelled = false;
            const bool fetched = FetchPart(name, partMD5, body, cancelled);
            if (!fetched) {
                stream.Close();
                Store(file, index, bytes);
                SaveState();
                if (cancelled)
                    return Outcome::Cancelled;
                throw YException(YTranslate(kNoMirrors), Y_ERROR_GENERAL);
            }
            const YSharedByteBuffer data = body.GetSharedBuffer();
            stream.Write(data.GetData(), int(body.GetSize()));
            ++index;
            bytes += body.GetSize();
            m_progress->SetPosition(Position(Plus(m_downloaded, bytes)), 0);
            MeasureSpeed(body.GetSize(), start, bytes);
            if (m_progress->IsCancelled()) {
                stream.Close();
                Store(file, index, bytes);
                SaveState();
                return Outcome::Cancelled;
            }
        }

        m_progress->SetInfo(YTranslate("Checking file integrity..."), 0);
        stream.Seek(0, Y_SEEK_BEGIN);
        YMD5Stream digest;
        stream.CopyTo(digest);
        digest.Finalize();
        stream.Close();
        if (SameDigest(digest.GetDigestHex(), md5)) {
            m_progress->SetInfo(YTranslate("Downloading..."), 0);
            file.SetAttribute("Finished", "1");
            // Its size stays with it, to be taken out of "Downloaded" if it is ever fetched again.
            Store(file, index, bytes);
            m_downloaded = Plus(m_downloaded, bytes);
            SaveState();
            return Outcome::Done;
        }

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
    std::exception_ptr failure;
    std::thread worker([&, url] {
        try {
            fetched = Fetch(url, redirects, limit, body, m_netStop);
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
    if (failure)
        std::rethrow_exception(failure);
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
    // files, put there by anyone. The files directly in the folder count, names compared
    // without case or accents, the first in that order wins.
    YXMLItem* installer = nullptr;
    YXMLItemIterator files(&m_state, "File");
    while (YXMLItem* file = files.Next()) {
        YString name = file->text;
        name.ReplaceChar(u'\\', "/");
        if (!IsFinished(*file) || name.Find(u'/') >= 0
            || YString::CompareNoCase(YGetFileExtension(name), "exe") != 0
            || name.FindNoCase("setup") < 0)
            continue;
        if (!installer || YString::CompareNoCase(name, installer->text) < 0)
            installer = file;
    }
    if (!installer) {
        YGetSetupDialogs().ShowInformation(YTranslate(kDownloaded), nullptr, false, YString());
        return;
    }

    // Checked again: it may have changed since the run that finished it. Checked, made
    // executable and run through one descriptor: a name swapped meanwhile changes nothing, and a
    // link planted at its name is never followed.
    const YString path = YPathJoin(m_folder, installer->text);
    DownloaderOpenFile program;
    int error = m_directory.OpenFile(YToSystemText(installer->text), O_RDONLY, program.fd);
    YString digest;
    if (error == 0)
        error = DownloaderDescriptorMD5(program.fd, digest);
    if (error != 0 || !SameDigest(digest, installer->GetRequiredAttribute("md5"))) {
        Restart(*installer);
        SaveState();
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
    // Nothing but blanks is no definition: the installer itself is damaged (the caller says so).
    if (!LoadDocument(payload, kYMaxDownloaderDefinitionBytes, definition))
        throw InvalidContents();
    Downloader downloader(module);
    try {
        downloader.Run(definition);
    } catch (const YException& e) {
        downloader.CloseProgress();
        YGetSetupDialogs().ShowError(e.message, nullptr, YString());
    }
}
