#include "app/YUpdateJournal.h"

#include "app/YFileProcessor.h"
#include "app/YReplacingFile.h"
#include "app/YSafePlaces.h"
#include "app/YSetupDefinition.h"
#include "app/YStagedChanges.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YSystemText.h"
#include "core/YTextConversion.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/hash/YMD5Stream.h"
#include "platform/YPlatformDirectory.h"
#include "platform/YPlatformFiles.h"
#include "platform/YPlatformSafeWalk.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The format: this line; a line with the length of the rest and its MD5 (upper-case hexadecimal);
// then the rest: a line "F" and a folder before the files of that folder; a line "f" for each file
// with its name, the new file's inode number and the old one's ("-" for none); a line "R" with the
// record's size, and the record's bytes to the end. Names and folders are written in hexadecimal:
// any byte a name holds is kept. The check finds storage that damaged the journal in place, which
// keeps its length: such bytes must never be written over the record.
// An earlier build's journal has another header and no check: nothing in it can be told from
// damaged bytes, so it is told as damaged and never taken back.
constexpr const char* kHeader = "ysetup update journal 2\n";
// The record, and a line or two a file.
constexpr int64_t kMaxJournalSize = 2 * kYMaxSetupStateSize;

struct JournalFile {
    std::string folder;
    std::string name;
    std::optional<uint64_t> newFile;
    std::optional<uint64_t> oldFile;
};

struct Journal {
    std::vector<JournalFile> files;
    std::string record;
};

YString JournalPath(const YString& statePath)
{
    return YPathJoin(YGetDirectoryPart(YMakeAbsolutePath(statePath)), kYUpdateJournalFileName);
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// A digit as ToHex writes it, or -1.
int HexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ? YHexDigitValue(YChar(uint8_t(c)))
                                                             : -1;
}

bool FromHex(const std::string& text, std::string& bytes)
{
    if (text.empty() || text.size() % 2 != 0)
        return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += char(high * 16 + low);
    }
    return bytes.find('\0') == std::string::npos;
}

std::string Number(const std::optional<uint64_t>& number)
{
    return number ? std::to_string(*number) : std::string("-");
}

bool ParseNumber(const std::string& text, std::optional<uint64_t>& number)
{
    if (text == "-") {
        number.reset();
        return true;
    }
    if (text.empty() || text.size() > 20)
        return false;
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        const uint64_t digit = uint64_t(c - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    number = value;
    return true;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t space = line.find(' ', start);
        fields.push_back(line.substr(start, space - start));
        if (space == std::string::npos)
            return fields;
        start = space + 1;
    }
}

// One name inside its folder: no path, no way out of it.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string Digest(const std::string& bytes, size_t at)
{
    // Bounded by kMaxJournalSize, well below what an int holds.
    return YToSystemText(YGetMD5Hex(bytes.data() + at, int(bytes.size() - at)));
}

// False for anything a run did not write whole. The files and the record from at on.
bool ParseJournalFrom(const std::string& bytes, size_t at, Journal& journal)
{
    std::string folder;
    for (;;) {
        const size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            return false;
        const std::vector<std::string> fields = Fields(bytes.substr(at, end - at));
        at = end + 1;
        if (fields[0] == "R") {
            std::optional<uint64_t> size;
            if (fields.size() != 2 || !ParseNumber(fields[1], size) || !size
                || *size != bytes.size() - at)
                return false;
            journal.record = bytes.substr(at);
            return true;
        }
        if (fields[0] == "F") {
            if (fields.size() != 2 || !FromHex(fields[1], folder) || folder[0] != '/')
                return false;
            continue;
        }
        JournalFile file;
        if (fields[0] != "f" || fields.size() != 4 || folder.empty()
            || !FromHex(fields[1], file.name) || !IsPlainName(file.name)
            || !ParseNumber(fields[2], file.newFile) || !ParseNumber(fields[3], file.oldFile))
            return false;
        file.folder = folder;
        journal.files.push_back(std::move(file));
    }
}

// False for anything a run did not write whole: nothing of the rest is read before its check
// holds.
bool ParseJournal(const std::string& bytes, Journal& journal)
{
    const std::string header = kHeader;
    if (bytes.compare(0, header.size(), header) != 0)
        return false;
    const size_t end = bytes.find('\n', header.size());
    if (end == std::string::npos)
        return false;
    const std::vector<std::string> fields =
        Fields(bytes.substr(header.size(), end - header.size()));
    std::optional<uint64_t> length;
    if (fields.size() != 2 || !ParseNumber(fields[0], length) || !length
        || *length != bytes.size() - (end + 1) || fields[1] != Digest(bytes, end + 1))
        return false;
    return ParseJournalFrom(bytes, end + 1, journal);
}

bool IsFileKind(YPlatformFileKind kind)
{
    return kind == YPlatformFileKind::File || kind == YPlatformFileKind::Link;
}

// Puts the old file of one entry back under its name, or takes away the file the update added,
// then removes the temporaries of the name: 0 or the errno value of the step that failed. Each
// step finds the files by their inode numbers, so that a step done before is not done again. The
// folder is reached as the update reached it, never through a level another user could change.
int RollBackFile(const JournalFile& file)
{
    YPlatformSafeWalk walk;
    YPlatformDirectory folder;
    if (const int error = YOpenProductFolder(YFromSystemText(file.folder), false, folder, walk)) {
        if (YPlatformSafeWalkRefused(error, walk))
            throw YUnsafeFolderError(walk);
        return error == ENOENT || error == ENOTDIR ? 0 : error;  // gone, and all of it with it
    }
    std::vector<std::pair<std::string, YPlatformFileKind>> entries;
    if (const int error = folder.List(entries))
        return error;
    YPlatformFileStatus status;
    const bool present = folder.Status(file.name, status) == 0;
    if (file.oldFile) {
        if (!present || status.inode != *file.oldFile) {
            for (const auto& [entry, kind] : entries) {
                YPlatformFileStatus held;
                if (!IsFileKind(kind) || !YIsSetupTemporaryOf(entry, file.name)
                    || folder.Status(entry, held) != 0 || held.inode != *file.oldFile)
                    continue;
                // In one step over the new file, if it is there.
                if (const int error = folder.Rename(entry, folder, file.name))
                    return error;
                break;
            }
        }
    } else if (file.newFile && present && IsFileKind(status.kind)
               && status.inode == *file.newFile) {
        if (const int error = folder.DeleteFile(file.name))
            return error;
    }
    // The new file's temporary, and a name reserved to move the old file aside.
    for (const auto& [entry, kind] : entries) {
        if (!IsFileKind(kind) || !YIsSetupTemporaryOf(entry, file.name))
            continue;
        const int error = folder.DeleteFile(entry);
        if (error != 0 && error != ENOENT)
            return error;
    }
    return 0;
}

// Whether the old file of an entry is where taking it back would find it: at its name, or under
// a temporary of the name. One that is nowhere says the journal was not written for the files
// there (damaged, or the files copied since): acting on it would remove temporaries that may hold
// an old file's only copy.
bool OldFileThere(const JournalFile& file)
{
    if (!file.oldFile)
        return true;
    YPlatformSafeWalk walk;
    YPlatformDirectory folder;
    std::vector<std::pair<std::string, YPlatformFileKind>> entries;
    // A folder that cannot be reached is told, or was removed with all of it, when taken back.
    if (YOpenProductFolder(YFromSystemText(file.folder), false, folder, walk) != 0
        || folder.List(entries) != 0)
        return true;
    YPlatformFileStatus status;
    if (folder.Status(file.name, status) == 0 && status.inode == *file.oldFile)
        return true;
    for (const auto& [entry, kind] : entries) {
        if (IsFileKind(kind) && YIsSetupTemporaryOf(entry, file.name)
            && folder.Status(entry, status) == 0 && status.inode == *file.oldFile)
            return true;
    }
    return false;
}

void WriteAll(YStream& stream, const std::string& bytes)
{
    constexpr size_t kPiece = size_t(1) << 20;
    for (size_t done = 0; done < bytes.size(); done += kPiece)
        stream.Write(bytes.data() + done, int(std::min(kPiece, bytes.size() - done)));
}

// The folder of the record at state (absolute), reached by the safe walk, and the record's name:
// 0, EPERM (walk says which level and why) or an errno value.
int OpenStateFolder(const YString& state, YPlatformDirectory& folder, std::string& name,
                    YPlatformSafeWalk& walk)
{
    name = YToSystemText(YGetFileNamePart(state));
    return YOpenProductFolder(YGetDirectoryPart(state), false, folder, walk);
}

// Reads name in folder, a file only the user or root can have written: 0, EPERM when it is not
// such a file, or an errno value.
int ReadSafeFile(const YPlatformDirectory& folder, const std::string& name, int64_t limit,
                 std::string& bytes)
{
    int fd = -1;
    YPlatformUnsafeFile why = YPlatformUnsafeFile::None;
    if (const int error = YPlatformOpenSafeFile(folder, name, fd, why))
        return error;
    const int error = YPlatformReadOpenFile(fd, limit, bytes);
    close(fd);
    return error;
}

} // namespace

void YWriteUpdateJournal(const YString& statePath, const YStagedChanges& changes)
{
    const YString state = YMakeAbsolutePath(statePath);
    YPlatformSafeWalk walk;
    YPlatformDirectory folder;
    std::string name;
    if (const int error = OpenStateFolder(state, folder, name, walk)) {
        if (YPlatformSafeWalkRefused(error, walk))
            throw YUnsafeFolderError(walk);
        throw YFileSystemError("Could not open file \"{0}\".", error, {state});
    }
    std::string record;
    if (const int error = ReadSafeFile(folder, name, kYMaxSetupStateSize, record))
        throw YFileSystemError("Could not open file \"{0}\".", error, {state});
    std::string text;
    std::string current;
    for (const YStagedChanges::Planned& planned : changes.GetPlan()) {
        const std::string path = YToSystemText(YMakeAbsolutePath(planned.folderPath));
        if (path != current) {
            text += "F " + Hex(path) + "\n";
            current = path;
        }
        text += "f " + Hex(planned.name) + " " + Number(planned.newFile) + " "
                + Number(planned.oldFile) + "\n";
    }
    text += "R " + std::to_string(record.size()) + "\n";
    text += record;
    text = kHeader + std::to_string(text.size()) + " " + Digest(text, 0) + "\n" + text;
    const YString journalPath = JournalPath(state);
    if (int64_t(text.size()) > kMaxJournalSize)
        throw YFileSystemError("Could not write file \"{0}\".", EFBIG, {journalPath});
    YReplacingFile file(journalPath, kYSetupTemporaryMarker);
    file.SetPermissions(kYSetupStateMode);
    // On the disk before the first file changes: a power loss never leaves it cut short.
    file.SetWriteThrough();
    WriteAll(file.GetStream(), text);
    if (const int error = file.Commit())
        throw YCommitError(journalPath, error);
}

void YRemoveUpdateJournal(const YString& statePath)
{
    const YString path = JournalPath(statePath);
    YPlatformDirectory folder;
    std::string name;
    int error = YPlatformOpenParent(YToSystemText(path), folder, name);
    if (error == 0 && (error = folder.DeleteFile(name)) == ENOENT)
        error = 0;
    if (error == 0)
        error = YPlatformWriteThrough(folder.Descriptor());
    if (error != 0)
        throw YFileSystemError("Could not delete file \"{0}\".", error, {path});
}

YDamagedJournal::YDamagedJournal(const YString& journalPath)
    : YStatusException(YDamagedRecord(
          YException(YFormatter(YTranslate("An update was interrupted, and its list of the files "
                                           "it changed, \"{0}\", is cut short or damaged."))
                         .Arg(journalPath)
                         .GetText(),
                     Y_ERROR_STREAM),
          kYUpdateJournalFileName))
{
}

void YRollBackUpdate(const YString& statePath)
{
    const YString state = YMakeAbsolutePath(statePath);
    const YString journalPath = JournalPath(state);
    YPlatformSafeWalk walk;
    YPlatformDirectory folder;
    std::string stateName;
    int error = OpenStateFolder(state, folder, stateName, walk);
    if (YPlatformSafeWalkRefused(error, walk)) {
        // Not acted on where another user could have written it; without one, nothing to do.
        YPlatformFileStatus status;
        if (YPlatformGetStatus(YToSystemText(journalPath), false, status) == ENOENT)
            return;
        throw YUnsafeFolderError(walk);
    }
    if (error == ENOENT || error == ENOTDIR)
        return;
    if (error != 0)
        throw YFileSystemError("Could not open file \"{0}\".", error, {journalPath});
    std::string bytes;
    error = ReadSafeFile(folder, kYUpdateJournalFileName, kMaxJournalSize, bytes);
    if (error == ENOENT)
        return;
    Journal journal;
    if (error == EPERM || error == EINVAL || error == ELOOP) {
        // No journal a run wrote (another user could have written it): nothing it says is
        // believed.
        folder.DeleteFile(kYUpdateJournalFileName);
        return;
    }
    // The product's own, but not whole: which files are of which version cannot be told.
    if (error == EFBIG || (error == 0 && !ParseJournal(bytes, journal)))
        throw YDamagedJournal(journalPath);
    if (error != 0)
        throw YFileSystemError("Could not open file \"{0}\".", error, {journalPath});
    bytes.clear();
    for (const JournalFile& file : journal.files)
        if (!OldFileThere(file))
            throw YDamagedJournal(journalPath);

    // The files first: a record that names the old version is only written over old files.
    for (auto file = journal.files.rbegin(); file != journal.files.rend(); ++file) {
        if (const int failed = RollBackFile(*file))
            throw YFileSystemError(
                "Could not write file \"{0}\".", failed,
                {YPathJoin(YFromSystemText(file->folder), YFromSystemText(file->name))});
    }
    // A product whose record is gone is not given one again.
    YPlatformFileStatus status;
    if (folder.Status(stateName, status) == 0) {
        YReplacingFile file(state, kYSetupStateTemporaryMarker);
        file.SetPermissions(kYSetupStateMode);
        // On the disk before the journal goes.
        file.SetWriteThrough();
        WriteAll(file.GetStream(), journal.record);
        if (const int failed = file.Commit())
            throw YCommitError(state, failed);
    }
    error = folder.DeleteFile(kYUpdateJournalFileName);
    if (error != 0 && error != ENOENT)
        throw YFileSystemError("Could not delete file \"{0}\".", error, {journalPath});
}
