#include "app/YProductLock.h"

#include "app/YExitStatus.h"
#include "app/YProgressDisplay.h"
#include "app/YRegistryKey.h"
#include "core/YException.h"
#include "core/YSynchronizer.h"
#include "core/YSystemText.h"
#include "io/files/YFileSystem.h"

#include <cerrno>
#include <string>

namespace {

// A note is a few lines a folder; anything far larger was not written by a run.
constexpr int64_t kMaxNoteSize = int64_t(16) << 20;

// Before a folder's line: it was made (a line without it names a folder about to be made).
constexpr char kMadeMark = '+';
// Before the main path of an uninstallation at its last steps.
constexpr char kUninstallingMark = '-';

// One line a folder: '\' and line feeds escaped, so that any name fits on its line.
std::string NoteLine(const std::string& path, char mark)
{
    std::string line = mark ? std::string(1, mark) : std::string();
    for (char c : path) {
        if (c == '\\')
            line += "\\\\";
        else if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
    return line + "\n";
}

// The folders noted as made, and the main path of the last uninstallation noted.
std::vector<YString> NoteFolders(const std::string& note, YString& uninstalling)
{
    std::vector<YString> folders;
    size_t start = 0;
    while (start < note.size()) {
        size_t end = note.find('\n', start);
        if (end == std::string::npos)
            break;  // a line cut short by a kill: its folder was not made yet
        std::string path;
        // Only the folders noted as made, and the uninstallations.
        const char mark = note[start];
        bool valid = mark == kMadeMark || mark == kUninstallingMark;
        for (size_t i = start + 1; i < end && valid; ++i) {
            if (note[i] != '\\') {
                path += note[i];
                continue;
            }
            const char next = ++i < end ? note[i] : '\0';
            valid = next == '\\' || next == 'n';
            path += next == 'n' ? '\n' : next;
        }
        if (valid && !path.empty() && path[0] == '/') {
            if (mark == kMadeMark)
                folders.push_back(YFromSystemText(path));
            else
                uninstalling = YFromSystemText(path);
        }
        start = end + 1;
    }
    return folders;
}

// Takes the lock on the product's name beside the list of installed programs, without waiting:
// 0, EWOULDBLOCK while another run holds it, or an errno value. Taken, no other run of the product
// is live: what a killed one left while deleting the product's entry goes (a sweep that fails
// leaves it to the next run).
int TakeLock(const std::string& name, YPlatformRegistryLock& lock, bool onlyLeft = false)
{
    YPlatformRegistryHandle list = nullptr;
    int error = YPlatformRegistryOpenKey(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath, false, list);
    if (error == 0) {
        error = YPlatformRegistryTryLock(list, name, lock, onlyLeft);
        if (error == 0)
            YPlatformRegistrySweepDeletedKeys(list);
        YPlatformRegistryCloseKey(list);
    }
    return error;
}

// The lock could not be taken: what stands in the way is named, so that its owner can remove it.
YException LockRefused(const YString& installationName, int error)
{
    const YString obstacle = YRegistryObstacleText(error);
    if (obstacle.IsEmpty())
        return YFileSystemError("Cannot create registry key {0}.", error, {installationName});
    YString message =
        YFileSystemError("Cannot create registry key {0}.", 0, {installationName}).message;
    message.Append(" ").Append(obstacle);
    return YException(message, Y_ERROR_GENERAL);
}

} // namespace

YProductLock::YProductLock(const YString& installationName, YStatusDisplay& status,
                           const std::function<bool()>& stopping,
                           const std::function<void(bool waiting)>& waiting)
{
    const std::string native = YToSystemText(installationName);
    bool told = false;
    // The window hears of the wait's end however it ends.
    const auto endWait = [&] {
        if (told && waiting)
            waiting(false);
    };
    for (;;) {
        const int error = TakeLock(native, m_lock);
        if (error == 0)
            break;
        if (error != EWOULDBLOCK) {
            endWait();
            throw LockRefused(installationName, error);
        }
        if (stopping && stopping()) {
            endWait();
            throw YStatusException("Another installation of this software is running.", 0,
                                   YExitStatus::kAborted);
        }
        if (!told) {
            status.SetText("Waiting for another installation of this software to end...");
            told = true;
            if (waiting)
                waiting(true);
        }
        YSleep(kPollMilliseconds);
    }
    endWait();
    ReadNote();
}

std::unique_ptr<YProductLock> YProductLock::TryTake(const YString& installationName,
                                                    bool onlyLeft)
{
    std::unique_ptr<YProductLock> lock(new YProductLock());
    if (TakeLock(YToSystemText(installationName), lock->m_lock, onlyLeft) != 0)
        return nullptr;
    lock->ReadNote();
    return lock;
}

void YProductLock::ReadNote()
{
    std::string note;
    // A note that cannot be read is one that cannot be acted on.
    if (YPlatformRegistryReadLockNote(m_lock, kMaxNoteSize, note) == 0)
        m_left = NoteFolders(note, m_uninstalling);
}

YProductLock::~YProductLock() { YPlatformRegistryUnlock(m_lock); }

void YProductLock::NoteFolder(const YString& path)
{
    Note(NoteLine(YToSystemText(path), 0));
}

void YProductLock::NoteMadeFolder(const YString& path)
{
    Note(NoteLine(YToSystemText(path), kMadeMark));
}

void YProductLock::NoteUninstalling(const YString& mainPath, const std::vector<YString>& folders)
{
    // In one write: a note cut short by a kill ends in a line without its line feed, which names
    // nothing.
    std::string note = NoteLine(YToSystemText(mainPath), kUninstallingMark);
    for (const YString& folder : folders)
        note += NoteLine(YToSystemText(folder), kMadeMark);
    ClearNote();
    Note(note);
}

void YProductLock::Note(const std::string& line)
{
    if (const int error = YPlatformRegistryAppendLockNote(m_lock, line))
        throw YFileSystemError("Could not write file \"{0}\".", error,
                               {YFromSystemText(m_lock.name)});
}

void YProductLock::ClearNote() noexcept
{
    YPlatformRegistryClearLockNote(m_lock);
}
