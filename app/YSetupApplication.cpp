#include "app/YSetupApplication.h"

#include "app/YDiskFull.h"
#include "app/YExitStatus.h"
#include "app/YFileProcessor.h"
#include "app/YKilledRunSweep.h"
#include "app/YPathMacros.h"
#include "app/YPayloadEntry.h"
#include "app/YProductLock.h"
#include "app/YReplacingFile.h"
#include "app/YSetupDefinition.h"
#include "app/YSetupUserInterface.h"
#include "app/YSfx.h"
#include "app/YUpdateInstall.h"
#include "app/YWebDownloader.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YSynchronizer.h"
#include "core/YSystemErrorText.h"
#include "core/YSystemText.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/hash/YMD5Stream.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "io/xml/YXMLItem.h"
#include "platform/YPlatformFiles.h"
#include "platform/YPlatformProcess.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kSetupDataName = "setup.dat";
constexpr const char* kDigestExtension = ".md5";
constexpr uint32_t kInstalledCopyPermissions = 0755;
// The integrity check hashes in pieces of this size and moves the bar after each.
constexpr int kCheckPiece = 1 << 20;
// A digest file is one short line; nothing beyond this is read.
constexpr int kMaxDigestFileRead = 4096;

constexpr const char* kCorrupt = "The installer is corrupt, please download it again.";
constexpr const char* kNoDefinition = "Sorry. The software definition file has not been found.";
constexpr const char* kAlreadyUninstalled = "The software has already been uninstalled.";
constexpr const char* kCorruptQuestion =
    "We are very sorry, but the installer is corrupt. It is strongly recommended to download it "
    "again.\n\nDo you want to try to install the software anyway?";

// What the run reported, as the process's exit status.
int SetupApplicationExitStatus() { return int(YGetReportedExitStatus()); }

bool IsArgument(const YStringList& arguments, int index, const char* keyword)
{
    return arguments.GetCount() > index
           && YString::CompareNoCase(arguments[index], YString(keyword)) == 0;
}

void ShowError(const YString& text)
{
    YGetSetupDialogs().ShowError(text, nullptr, YString());
}

// The first line of a digest file: at most its first kMaxDigestFileRead bytes, up to a line feed
// or NUL, carriage returns dropped. An empty file has no line.
YString ReadDigestLine(YStream& file)
{
    char bytes[kMaxDigestFileRead];
    int count = 0;
    while (count < kMaxDigestFileRead) {
        const int got = file.Read(bytes + count, kMaxDigestFileRead - count);
        if (got <= 0)
            break;
        count += got;
    }
    if (count == 0)
        throw YException(YTranslate("Could not load a line from stream."), Y_ERROR_STREAM);
    std::string line;
    for (int i = 0; i < count && bytes[i] != '\n' && bytes[i] != '\0'; ++i)
        if (bytes[i] != '\r')
            line.push_back(bytes[i]);
    return YString::FromBytes(line.data(), int(line.size()));
}

// Writes text and a line feed over path through a complete temporary beside it: a failure leaves
// path as it was, never cut short.
void WriteLineReplacing(const YString& path, const YString& text)
{
    YReplacingFile file(path, kYSetupTemporaryMarker);
    file.GetStream().WriteLine(text);
    if (const int error = file.Commit())
        throw YCommitError(path, error);
}

// Whether path names something other than a regular file (a folder, a pipe, a device; links
// followed); false when there is nothing of that name.
bool IsOtherThanFile(const YString& path)
{
    YPlatformFileStatus status;
    return YPlatformGetStatus(YPlatformNativePath(YToSystemText(path)), true, status) == 0
           && status.kind != YPlatformFileKind::File;
}

// Copies the running executable (named source in messages) over target through an executable
// temporary beside target, renamed over it: 0, or the system's error with its text in reason (-1
// for a failure of another kind).
int CopyExecutable(const YString& source, const YString& target, YString& reason)
{
    int error = 0;
    try {
        // The file this program was started from, whatever became of its name.
        int fd = -1;
        YPlatformOpenExecutable(fd);
        YStdFileStream input;
        input.OpenDescriptor(fd, source, Y_FILE_READ);
        YReplacingFile output;
        if ((error = output.Create(target, kYSetupTemporaryMarker)) == 0) {
            input.CopyTo(output.GetStream());
            output.SetPermissions(kInstalledCopyPermissions);
            // A power loss leaves the old copy or the new one whole.
            output.SetWriteThrough();
            error = output.Commit();
        }
    } catch (const YException& e) {
        reason = e.message;
        return -1;
    }
    if (YIsDiskFull(error))
        reason = YDiskFullError(YGetDirectoryPart(target)).message;
    else if (error != 0)
        reason = YSystemErrorSentence(error);
    return error;
}

// A failure of the self-replacement that may clear by itself: the file is in use.
bool MayClear(int error) { return error == EBUSY || error == ETXTBSY; }

// Whether both paths name one file: the same device and inode.
bool IsSameFile(const YString& first, const YString& second)
{
    YPlatformFileStatus a, b;
    return YPlatformGetStatus(YToSystemText(first), true, a) == 0
           && YPlatformGetStatus(YToSystemText(second), true, b) == 0 && a.device == b.device
           && a.inode == b.inode;
}

void WriteErrorLine(const YString& text)
{
    const std::string line = YToSystemText(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace

// What Run opens, released on every way out: the pointers into the run's payload and streams are
// cleared, the library that read the payload goes (it points at the payload), "setup.dat" is
// closed and, unless the way out keeps it for the destructor, the GUI singleton this module made
// is deleted.
class YSetupApplication::RunScope {
public:
    explicit RunScope(YSetupApplication& application)
        : m_application(application), m_spare(std::make_unique<YLargeResourceLibrary>())
    {
    }
    ~RunScope()
    {
        m_application.m_payload = nullptr;
        m_application.m_definitionStream = nullptr;
        m_application.m_definitionLibrary.swap(m_spare);
        m_spare.reset();
        try {
            m_application.m_setupData.Close();
        } catch (const YException&) {
            // Read only: nothing to lose.
        }
        if (!m_keepWindows)
            m_application.DestroyWindows();
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

    // The ways that leave the GUI singleton to the module's destructor.
    void KeepWindows() noexcept { m_keepWindows = true; }

private:
    YSetupApplication& m_application;
    std::unique_ptr<YLargeResourceLibrary> m_spare;
    bool m_keepWindows = false;
};

YSetupApplication::YSetupApplication()
    : m_definitionLibrary(std::make_unique<YLargeResourceLibrary>())
{
}

YSetupApplication::~YSetupApplication() = default;

void YSetupApplication::SetReplaceAttempts(int attempts, int waitMilliseconds) noexcept
{
    m_replaceAttempts = std::max(attempts, 1);
    m_replaceWait = std::max(waitMilliseconds, 0);
}

int YSetupApplication::Run()
{
    YResetExitStatus();
    CreateWindows();
    // Declared before the scope: the library the scope releases reads from it.
    std::unique_ptr<YSfx> sfx;
    RunScope scope(*this);
    const YStringList& arguments = GetArguments();

    if (IsArgument(arguments, 0, "md5")) {
        scope.KeepWindows();
        GenerateMD5();
        return SetupApplicationExitStatus();
    }

    try {
        const YString folder = YGetDirectoryPart(GetModuleFileName());
        YSetCurrentDirectory(folder);
        sfx = std::make_unique<YSfx>();
        m_payload = sfx.get();

        // No trailer and not the program alone: an installer whose end is missing.
        if (sfx->IsCut())
            throw YException(YTranslate(kCorrupt), Y_ERROR_STREAM);
        if (!sfx->IsOpen() && YFileExists(YPathJoin(folder, kYSetupStateFileName))) {
            if (IsArgument(arguments, 0, "update")) {
                YGetSetupRunners().RunUpdateInstaller();
                scope.KeepWindows();
                return SetupApplicationExitStatus();
            }
            if (IsArgument(arguments, 0, "updatesetup")
                || YString::CompareNoCase(YGetFileTitle(GetModuleFileName()), "updatesetup") == 0) {
                scope.KeepWindows();
                if (ReplaceInstalledCopy() != 0)
                    YReportExitStatus(YExitStatus::kDeclined);
                return SetupApplicationExitStatus();
            }
            YGetSetupRunners().RunUninstallWindow();
            return SetupApplicationExitStatus();
        }

        if (sfx->IsOpen()) {
            m_definitionStream = sfx.get();
        } else {
            // Neither a payload nor "setup.dat": an installed copy whose record is gone, or whose
            // product another uninstaller removed, its file with it, as this one started.
            if (!YFileExists(YPathJoin(folder, kSetupDataName))) {
                if (YPlatformExecutableRemoved()) {
                    YGetSetupDialogs().ShowInformation(YTranslate(kAlreadyUninstalled), nullptr,
                                                       false, YString());
                    return SetupApplicationExitStatus();
                }
                YReportExitStatus(YExitStatus::kCorrupt);
                ShowError(YTranslate(kNoDefinition));
                return SetupApplicationExitStatus();
            }
            if (!CheckSetupData(folder)) {
                scope.KeepWindows();
                YReportExitStatus(YExitStatus::kDeclined);
                return SetupApplicationExitStatus();
            }
            m_setupData.Open(YPathJoin(folder, kSetupDataName), Y_FILE_READ | Y_FILE_REGULAR);
            m_definitionStream = &m_setupData;
        }
        RunDefinition();
    } catch (const YDisplayLost&) {
        // Nothing the run did is left to tell: the entry says the display is gone.
        throw;
    } catch (const YStatusException& e) {
        // A failure that knows what it is (the installed product's damaged record) says so.
        YReportExitStatus(e.status);
        ShowError(e.message);
    } catch (const YException&) {
        YReportExitStatus(YExitStatus::kCorrupt);
        ShowError(YTranslate(kCorrupt));
    }
    return SetupApplicationExitStatus();
}

void YSetupApplication::RunDefinition()
{
    YStream& stream = *m_definitionStream;
    try {
        m_definitionLibrary->Open(&stream);
    } catch (const YException&) {
        // A payload that is no library is a downloader definition. Its own failure to read is
        // the caller's: the installer is corrupt.
        stream.Seek(0, Y_SEEK_BEGIN);
        YRunWebDownloader(*this, stream);
        return;
    }
    // A failure of the wizard or the package installer is theirs to report: the payload opened,
    // so it is not a downloader definition.
    try {
        if (m_definitionLibrary->HasSubItem("updateinformation"))
            YRunUpdatePackage(*m_definitionLibrary, stream);
        else
            YGetSetupRunners().RunSetupWizard(*this);
    } catch (const YDisplayLost&) {
        throw;
    } catch (const YMissingAttributeError& e) {
        // A definition without what the wizard reads is a damaged payload.
        const YStatusException damaged = YDamagedPayload(e);
        YReportExitStatus(damaged.status);
        ShowError(damaged.message);
    } catch (const YException& e) {
        // A damaged payload the wizard met is a corrupt installer.
        YReportExitStatus(YExitStatusOf(e, YExitStatus::kFailed));
        ShowError(e.message);
    }
}

int YSetupApplication::GenerateMD5()
{
    YConsoleStream& console = GetConsole();
    bool written = false;
    try {
        YSetupDialogs& dialogs = YGetSetupDialogs();
        const YStringList& arguments = GetArguments();
        console.WriteLine("Generate MD5");
        const YString name = arguments.GetCount() > 1 ? arguments[1] : YString(kSetupDataName);
        console.WriteLine(name);
        // A pipe would be waited on for ever, a device read without end.
        if (IsOtherThanFile(name))
            throw YException(YFormatter(YTranslate("File \"{0}\" could not be open. It is not a "
                                                   "regular file."))
                                 .Arg(name)
                                 .GetText(),
                             Y_ERROR_OPEN);
        YStdFileStream file(name, Y_FILE_READ | Y_FILE_REGULAR);
        console.WriteLine("Processing...");

        YMD5Stream md5;
        {
            std::unique_ptr<YProgressWindowContext> progress = dialogs.CreateProgressWindow(
                YString(), nullptr, 0.0, 1.0, 0.0, false, YTranslate("Generating MD5..."));
            progress->ShowAndUpdate();
            file.CopyTo(md5);
            md5.Finalize();
            progress->Hide();
        }
        file.Close();
        const YString digits = md5.GetDigestHex();
        console.WriteLine(YString("Resulting hash: ") + digits);

        WriteLineReplacing(name + kDigestExtension, digits);
        written = true;
        dialogs.SetClipboardText(digits);
        YString shown = digits;
        dialogs.AskForText("Resulting MD5 hash is", shown, false, nullptr, YString());
    } catch (const YDisplayLost& lost) {
        // The digest file is written and its digits are on the console: only the box is lost.
        if (!written)
            throw;
        YTellWithoutDisplay(lost, YString());
    } catch (const YException& e) {
        try {
            ShowError(e.message);
        } catch (const YDisplayLost& lost) {
            // The clipboard went with the display; the digest file is what the run was for.
            if (!written)
                throw;
            YTellWithoutDisplay(lost, YString());
            return 0;
        }
        YReportExitStatus(YExitStatus::kFailed);
    }
    return 0;
}

int YSetupApplication::ReplaceInstalledCopy()
{
    const YString source = GetModuleFileName();
    const YString target =
        YPathJoin(YGetDirectoryPart(source), YString("setup") + kYExecutableExtension);
    const YString statePath = YPathJoin(YGetDirectoryPart(target), kYSetupStateFileName);
    // What killed runs left goes first (a replacement killed before its rename left its copy's
    // temporary): the lock this run then takes and gives back leaves no file that would tell the
    // next run to look.
    YSweepKilledRuns(statePath);
    // "setup updatesetup" in the installed folder: the copy is already this file.
    if (IsSameFile(source, target))
        return 0;

    // The product held while the copy is written, when no other run holds it: a run that starts
    // meanwhile then leaves its temporary alone. One that holds it (whose step may have started
    // this) is not waited for.
    std::unique_ptr<YProductLock> lock;
    try {
        YXMLItem state;
        YLoadSetupState(state, statePath);
        lock = YProductLock::TryTake(YSetupDefinition(state).GetInstallationName());
    } catch (const YException&) {
        // Without a readable record there is no product to hold.
    }

    YString failure;
    for (int attempt = 0; attempt < m_replaceAttempts; ++attempt) {
        // A copy still running its last moments may hold its file; nothing else clears by waiting
        // (a folder that cannot be written, a full disk).
        if (attempt > 0)
            YSleep(m_replaceWait);
        const int error = CopyExecutable(source, target, failure);
        if (error == 0)
            return 0;
        if (!MayClear(error))
            break;
    }
    WriteErrorLine(YFormatter("Could not replace the installed copy \"{0}\": {1}")
                       .Arg(target)
                       .Arg(failure)
                       .GetText());
    return -1;
}

bool YSetupApplication::CheckSetupData(const YString& folder)
{
    // A digest that is there but no file (a folder, a pipe, a device) is a damaged installer, not
    // a missing digest: the payload would go unchecked.
    const YString digestPath = YPathJoin(folder, YString(kSetupDataName) + kDigestExtension);
    if (IsOtherThanFile(digestPath))
        throw YException(YTranslate(kCorrupt), Y_ERROR_STREAM);
    bool proceed = true;
    YCatchAll("No md5 is available.", [&] {
        // Never waited on: a pipe put there meanwhile is not opened.
        YStdFileStream file(digestPath, Y_FILE_READ | Y_FILE_REGULAR);
        const YString expected = ReadDigestLine(file);
        const int64_t size =
            file.Open(YPathJoin(folder, kSetupDataName), Y_FILE_READ | Y_FILE_REGULAR);

        YSetupDialogs& dialogs = YGetSetupDialogs();
        YMD5Stream md5;
        {
            std::unique_ptr<YProgressWindowContext> progress = dialogs.CreateProgressWindow(
                YString(), nullptr, 0.0, double(size), 0.0, false,
                YTranslate("Checking installer integrity..."));
            progress->ShowAndUpdate();
            std::vector<char> buffer(static_cast<size_t>(kCheckPiece));
            for (;;) {
                const int got = file.Read(buffer.data(), kCheckPiece);
                if (got <= 0)
                    break;
                md5.Write(buffer.data(), got);
                progress->SetPosition(double(file.GetPosition()), 0);
            }
            progress->Hide();
        }
        file.Close();
        md5.Finalize();
        if (YString::CompareNoCase(md5.GetDigestHex(), expected) != 0)
            proceed = dialogs.AskQuestion(YTranslate(kCorruptQuestion), nullptr, false, YString());
    });
    return proceed;
}
