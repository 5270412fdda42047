#pragma once
// YSetupApplication: the installer's application object. Its Run is the main routine: it picks
// the mode from the first argument, from whether the executable carries a payload and from the
// files beside it ("setup.state", "setup.dat", "setup.dat.md5"), and hands over to the setup
// windows, the update-package installer or the web downloader, or writes a payload's digest
// ("md5") or replaces the installed copy with itself ("updatesetup").
#include "app/YWindowsModule.h"
#include "io/streams/YStdFileStream.h"

#include <memory>

class YLargeResourceLibrary;
class YSfx;

class YSetupApplication : public YWindowsModule {
public:
    // The self-replacement's patience with a busy file: attempts, one wait between them.
    static constexpr int kReplaceAttempts = 10000;
    static constexpr int kReplaceWaitMilliseconds = 1000;

    YSetupApplication();
    // The definition library, then the setup-data stream, then the bases.
    ~YSetupApplication() override;

    // The exit code: the status the run reported (YExitStatus: 0 when it did what it was started
    // for; 1 failed, 2 aborted, 3 corrupt or missing payload, 4 server unreachable; 255 when the
    // user declines to install from a corrupt "setup.dat" or the installed copy could not be
    // replaced). A YException from creating the
    // GUI singleton passes on; every other YException is shown here. Whatever Run opened (the
    // payload, "setup.dat", progress windows) is closed on every way out, and the GUI singleton
    // this module created is deleted when Run leaves by an exception. An executable without a
    // payload, "setup.dat" or "setup.state" beside it (an installed copy whose record is gone)
    // says "Sorry. The software definition file has not been found." (3), or, when its own file
    // has been removed since it started (a second uninstaller of a product just removed), "The
    // software has already been uninstalled." (0). A program file longer than its image that ends
    // without a trailer (an installer cut short) and a "setup.dat.md5" that is no regular file
    // are a corrupt installer (3). The executable is read through the file it was started from;
    // "setup.dat" and its digest are read only as regular files, never waited on.
    int Run() override;

    // The running executable's payload while Run runs, else null.
    YSfx* GetPayload() noexcept { return m_payload; }
    // The stream the definition is read from (the payload or "setup.dat") while Run runs.
    YStream* GetDefinitionStream() noexcept { return m_definitionStream; }
    // The definition library: its root is the setup definition ("install"); open while Run runs
    // a wizard or a package installer, empty otherwise.
    YLargeResourceLibrary& GetDefinitionLibrary() noexcept { return *m_definitionLibrary; }

    // Lowers the self-replacement's patience (tests); attempts at least 1.
    void SetReplaceAttempts(int attempts, int waitMilliseconds) noexcept;

private:
    class RunScope;

    // Mode "md5": the digest of the named file (default "setup.dat", in the current directory)
    // into "<file>.md5"; anything but a regular file is refused at once. Failures are shown and
    // reported as a failed run; the result is 0.
    int GenerateMD5();
    // Mode "updatesetup": this executable (the file it was started from) over "setup.exe" in its
    // folder; 0, or -1 after giving up (a line with the reason on standard error). Only a file
    // that is busy is waited for, a second between the attempts; any other failure gives up at
    // once.
    int ReplaceInstalledCopy();
    // The check of "setup.dat" against "setup.dat.md5" in folder; false when the user declines
    // to go on with a damaged file. A missing, empty or unreadable digest skips the check; one
    // that is no regular file (a folder, a pipe, a device) throws: the installer is damaged.
    bool CheckSetupData(const YString& folder);
    // Opens the definition library on the definition stream and runs the wizard or the package
    // installer; a stream that is no library goes to the web downloader.
    void RunDefinition();

    YSfx* m_payload = nullptr;
    YStdFileStream m_setupData;
    YStream* m_definitionStream = nullptr;
    std::unique_ptr<YLargeResourceLibrary> m_definitionLibrary;
    int m_replaceAttempts = kReplaceAttempts;
    int m_replaceWait = kReplaceWaitMilliseconds;
};
