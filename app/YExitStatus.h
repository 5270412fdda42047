#pragma once
// The program's exit status: what the run did, as a script or a package manager reads it.
//   0  done, or a window closed that had nothing to do
//   1  the installation, uninstallation or update failed
//   2  the user aborted a running installation, uninstallation or update
//   3  what the person has is missing, corrupt or damaged: the payload or the definition, an
//      update package run from the disk, an installed copy's "setup.state"
//   4  the update or download server could not be reached, or what it sent (an index or a
//      package alike) could not be used
// 255 stays what it was: the user declined a damaged "setup.dat", the installed copy could not
// be replaced, or no display is available (also one lost before the run did anything; work
// that had begun goes on without its windows and ends with its own status).
#include "core/YException.h"

enum class YExitStatus : int {
    kSuccess = 0,
    kFailed = 1,
    kAborted = 2,
    kCorrupt = 3,
    kUnreachable = 4,
    kDeclined = 255,
};

// A failure that knows how it ends the run: a damaged payload (kCorrupt), a server that could not
// be reached or understood (kUnreachable). Caught as any YException.
class YStatusException : public YException {
public:
    YStatusException(YString message, int code, YExitStatus status)
        : YException(std::move(message), code), status(status)
    {
    }
    YExitStatus status;
};

// The status failure ends a run with: its own when it carries one, else fallback.
YExitStatus YExitStatusOf(const YException& failure, YExitStatus fallback) noexcept;

// Records the outcome of the running mode from any thread; the first failure reported wins over
// later ones (a failure then an abort is a failure), success never overwrites a failure.
void YReportExitStatus(YExitStatus status) noexcept;
// What was reported since the last reset; kSuccess when nothing was.
YExitStatus YGetReportedExitStatus() noexcept;
// Forgets what was reported (at the start of a run, and between tests).
void YResetExitStatus() noexcept;

// A run whose display is gone: the loss and then, unless empty, what became of the run's work
// (plain text), a line each on standard error, where the window that would have said it was.
void YTellWithoutDisplay(const YDisplayLost& lost, const YString& outcome) noexcept;
