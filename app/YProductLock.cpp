#include "app/YProductLock.h"

#include "app/YDiskFull.h"
#include "app/YExitStatus.h"
#include "app/YProgressDisplay.h"
#include "app/YRegistryKey.h"
#include "core/YException.h"
#include "core/YSynchronizer.h"
#include "core/YSystemText.h"
#include "io/files/YFileSystem.h"
#include "platform/YPlatformDirectory.h"
#include "platform/YPlatformFiles.h"

#include <cerrno>
#include <set>
#include <string>

namespace {

// A note is a few lines a folder; anything far larger was not written by a run.
constexpr int64_t kMaxNoteSize = int64_t(16) << 20;

// Before a folder's line: it was made, or is the product's (a line without a mark names a folder
// an earlier build was about to make).
constexpr char kMadeMark = '+';
// Before a folder about to be made under a temporary name: that name, then the folder's path.
constexpr char kMakingMark = '?';
// Before a folder made under a temporary name: its device and inode, the name, then the path.
constexpr char kMadeAsMark = '=';
// Before the main path of an uninstallation at its last steps.
constexpr char kUninstallingMark = '-';

// One line a folder: '\' and line feeds escaped, so that any name fits on its line.
std::string NoteLine(const std::string& text, char mark)
{
    std::string line(1, mark);
    for (char c : text) {
        if (c == '\\')
            line += "\\\\";
        else if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
    return line + "\n";
}

// The text of a line after its mark, its escapes undone: false for an escape no run writes.
bool Unescape(const std::string& note, size_t begin, size_t end, std::string& text)
{
    text.clear();
    for (size_t i = begin; i < end; ++i) {
        if (note[i] != '\\') {
            text += note[i];
            continue;
        }
        const char next = ++i < end ? note[i] : '\0';
        if (next != '\\' && next != 'n')
            return false;
        text += next == 'n' ? '\n' : next;
    }
    return true;
}

// A decimal number and the space after it, taken from the front of text.
bool TakeNumber(std::string& text, uint64_t& number)
{
    const size_t space = text.find(' ');
    if (space == 0 || space == std::string::npos || space > 20)
        return false;
    number = 0;
    for (size_t i = 0; i < space; ++i) {
        const uint64_t digit = uint64_t(text[i] - '0');
        if (digit > 9 || number > (UINT64_MAX - digit) / 10)
            return false;
        number = number * 10 + digit;
    }
    text.erase(0, space + 1);
    return true;
}

// "name/path": the temporary's name, and the absolute path after it. Only a name of the form the
// folder's own name gives is a run's: any other would have the next run remove a folder of that
// name beside the path.
bool SplitMaking(const std::string& text, std::string& temporary, std::string& path)
{
    const size_t slash = text.find('/');
    if (slash == 0 || slash == std::string::npos)
        return false;
    temporary = text.substr(0, slash);
    path = text.substr(slash);
    return YIsFolderTemporaryOf(temporary, path.substr(path.rfind('/') + 1));
}

// Whether the folder at path is the one of that identity (a link there is none).
bool IsFolder(const std::string& path, uint64_t device, uint64_t inode)
{
    YPlatformFileStatus status;
    return YPlatformGetStatus(path, false, status) == 0
           && status.kind == YPlatformFileKind::Directory && status.device == device
           && status.inode == inode;
}

// What the note names: the folders made, those being made, and the main path of the last
// uninstallation noted.
void ReadFolders(const std::string& note, std::vector<YString>& made,
                 std::vector<YProductLock::Making>& making, YString& uninstalling,
                 std::vector<std::pair<YString, std::string>>& lines)
{
    size_t start = 0;
    while (start < note.size()) {
        const size_t end = note.find('\n', start);
        if (end == std::string::npos)
            break;  // a line cut short by a kill: its folder was not made yet
        const char mark = note[start];
        std::string text, temporary, path;
        uint64_t device = 0, inode = 0;
        if (Unescape(note, start + 1, end, text)) {
            const std::string line = note.substr(start, end + 1 - start);
            if ((mark == kMadeMark || mark == kUninstallingMark) && !text.empty()
                && text[0] == '/') {
                if (mark == kMadeMark) {
                    made.push_back(YFromSystemText(text));
                    lines.emplace_back(made.back(), line);
                } else {
                    uninstalling = YFromSystemText(text);
                }
            } else if (mark == kMakingMark && SplitMaking(text, temporary, path)) {
                making.push_back({YFromSystemText(path), temporary});
                lines.emplace_back(making.back().path, line);
            } else if (mark == kMadeAsMark && TakeNumber(text, device) && TakeNumber(text, inode)
                       && SplitMaking(text, temporary, path)) {
                // Renamed into place, or still under its temporary name: only the one noted is
                // the product's.
                if (IsFolder(path, device, inode))
                    made.push_back(YFromSystemText(path));
                making.push_back({YFromSystemText(path), temporary});
                lines.emplace_back(making.back().path, line);
            }
        }
        start = end + 1;
    }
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
    // As every full disk is told: by the folder, and what to do.
    if (YIsDiskFull(error))
        return YDiskFullError(YInstalledProgramsFolder());
    const YString obstacle = YRegistryObstacleText(error);
    if (obstacle.IsEmpty())
        return YFileSystemError("Cannot create registry key {0}.", error, {installationName});
    YString message =
        YFileSystemError("Cannot create registry key {0}.", 0, {installationName}).message;
    message.Append(" ").Append(obstacle);
    return YException(message, Y_ERROR_GENERAL);
}

} // namespace

bool YIsFolderTemporaryOf(const std::string& temporary, const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return YPlatformDirectory::IsUniqueOf(temporary, kYFolderTemporaryMarker, name);
}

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
    const auto stop = [&] {
        endWait();
        throw YStatusException("Another installation of this software is running.", 0,
                               YExitStatus::kAborted);
    };
    for (;;) {
        // A stop asked for while the run slept is honoured before the lock is tried again: the
        // user who left the wait gets nothing done, even if the other run ended meanwhile.
        if (told && stopping && stopping())
            stop();
        const int error = TakeLock(native, m_lock);
        if (error == 0)
            break;
        if (error != EWOULDBLOCK) {
            endWait();
            throw LockRefused(installationName, error);
        }
        if (stopping && stopping())
            stop();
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
        ReadFolders(note, m_left, m_making, m_uninstalling, m_lines);
}

YProductLock::~YProductLock() { YPlatformRegistryUnlock(m_lock); }

void YProductLock::NoteMaking(const YString& path, const std::string& temporary)
{
    Note(NoteLine(temporary + YToSystemText(path), kMakingMark));
}

void YProductLock::NoteMade(const YString& path, const std::string& temporary, uint64_t device,
                            uint64_t inode)
{
    Note(NoteLine(std::to_string(device) + " " + std::to_string(inode) + " " + temporary
                      + YToSystemText(path),
                  kMadeAsMark));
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

void YProductLock::KeepNoted(const std::vector<YString>& folders)
{
    for (const auto& [path, line] : m_lines)
        for (const YString& folder : folders)
            if (path == folder)
                m_kept.push_back(line);
}

void YProductLock::ClearNote() noexcept
{
    YPlatformRegistryClearLockNote(m_lock);
    std::string kept;
    std::set<std::string> seen;
    for (const std::string& line : m_kept)
        if (seen.insert(line).second)
            kept += line;
    // A failure loses only those lines, as emptying the note did.
    if (!kept.empty())
        YPlatformRegistryAppendLockNote(m_lock, kept);
}
