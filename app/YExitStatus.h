#pragma once
// The program's exit status: what the run did, as a script or a package manager reads it.
//   0  done, or a window closed that had nothing to do
//   1  the installation, uninstallation or update failed
//   2  the user aborted a running installation, uninstallation or update
//   3  the payload or the definition is missing, corrupt or damaged
//   4  the update or download server could not be reached or understood
// 255 stays what it was: the user declined a damaged "setup.dat", or the installed copy could
// not be replaced.
enum class YExitStatus : int {
    kSuccess = 0,
    kFailed = 1,
    kAborted = 2,
    kCorrupt = 3,
    kUnreachable = 4,
    kDeclined = 255,
};

// Records the outcome of the running mode from any thread; the first failure reported wins over
// later ones (a failure then an abort is a failure), success never overwrites a failure.
void YReportExitStatus(YExitStatus status) noexcept;
// What was reported since the last reset; kSuccess when nothing was.
YExitStatus YGetReportedExitStatus() noexcept;
// Forgets what was reported (at the start of a run, and between tests).
void YResetExitStatus() noexcept;
