/*
 * Implements a stream over one buffered stdio handle used for both reading and writing, and a
 * console variant over two. The file stream remembers which way the handle was last used; reads
 * and writes pass through Prepare, which flushes and repositions when the direction changes.
 * Failed writes, flushes and closes meet in ThrowWriteError, which keeps the system's reason
 * before it throws. The end of the file is tracked in a member, so that AtEnd need not measure the
 * file on each call.
 */
#include "io/streams/YStdFileStream.h"

#include "core/YByteBuffer.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YSystemErrorText.h"
#include "core/YTranslationTable.h"
#include "core/YSystemText.h"
#include "platform/YPlatformError.h"
#include "platform/YPlatformFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The path as the system takes it: UTF-8, '\' turned into '/', drive letters mapped.
std::string SystemPath(const YString& path)
{
    return YPlatformNativePath(YToSystemText(path));
}

// stdio opens a directory for reading; the system the streams were made for refuses it.
bool IsDirectoryPath(const std::string& path)
{
    YPlatformFileStatus status;
    // A failed status query counts as "not a directory", which leaves it to the opening call to
    // report the actual error.
    return YPlatformGetStatus(path, true, status) == 0 && status.kind == YPlatformFileKind::Directory;
}

// Writing takes precedence over reading, and creating counts only together with writing: mode 3
// gives "r+b", 6 gives "w+b". Mode 4 alone gives null, and Open then throws without looking at the
// disk.
const char* ModeText(int mode)
{
    if (mode & Y_FILE_WRITE)
        return (mode & Y_FILE_CREATE) ? "w+b" : "r+b";
    return (mode & Y_FILE_READ) ? "rb" : nullptr;
}

YString WithPath(const char* message, const YString& path)
{
    return YFormatter(YTranslate(message)).Arg(path).GetText();
}

[[noreturn]] void ThrowSeekError()
{
    throw YException(YTranslate("Could not perform file seek."), Y_ERROR_STREAM);
}

int SeekWhence(int origin)
{
    switch (origin) {
    case Y_SEEK_BEGIN: return SEEK_SET;
    case Y_SEEK_CURRENT: return SEEK_CUR;
    case Y_SEEK_END: return SEEK_END;
    // Seek takes the negative value as an invalid origin and throws.
    default: return -1;
    }
}

} // namespace

// ---------------------------------------------------------------- YStdFileStream

YStdFileStream::YStdFileStream(const YString& path, int mode)
{
    Open(path, mode);
}

YStdFileStream::~YStdFileStream()
{
    // An exception that left a destructor would terminate the program.
    try {
        Close();
    } catch (const YException&) {
        // A destructor cannot report; callers that need to know close explicitly.
    }
}

int64_t YStdFileStream::Open(const YString& path, int mode)
{
    // Runs before the path is replaced, so a failure to close names the old file, and the new one
    // is then not opened.
    Close();
    if (!path.IsEmpty())
        m_path = path;
    const char* modeText = ModeText(mode);
    std::FILE* file = nullptr;
    int error = 0;
    if (!m_path.IsEmpty() && modeText) {
        std::string systemPath = SystemPath(m_path);
        if (IsDirectoryPath(systemPath)) {
            error = EISDIR;
        } else if ((mode & Y_FILE_REGULAR) && !(mode & Y_FILE_WRITE)) {
            // A pipe or a device is never opened, so nothing that opening one does happens.
            int fd = -1;
            error = YPlatformOpenRegularFile(systemPath, fd);
            // fdopen owns the descriptor only when it succeeds. On failure it must be closed here,
            // and errno is saved first because close may change it.
            if (error == 0 && !(file = fdopen(fd, "rb"))) {
                error = errno;
                close(fd);
            }
        } else if (mode & Y_FILE_CREATE) {
            int fd = -1;
            bool made = false;
            error = YPlatformCreateFile(systemPath, fd, made);
            // Unlike fopen, fdopen does not empty a file for "w+b", so that part rests with
            // YPlatformCreateFile.
            if (error == 0 && !(file = fdopen(fd, modeText))) {
                error = errno;
                close(fd);
            }
            // Close sets the mode only of a file made by this call, not of one that already
            // existed.
            m_made = file && made;
        } else {
            errno = 0;
            file = std::fopen(systemPath.c_str(), modeText);
            error = errno;
        }
    }
    if (!file) {
        if (mode & Y_FILE_CREATE) {
            // A full disk, a read-only file system and a missing folder differ only in the reason.
            YString message = WithPath("File \"{0}\" could not be created. Make sure there is no "
                                       "write-protected file already existing.", m_path);
            if (error != 0 && YPlatformHasErrorText(error))
                message.Append(" ").Append(YSystemErrorSentence(error));
            throw YException(message, Y_ERROR_OPEN);
        }
        throw YException(WithPath("File \"{0}\" could not be open. Make sure it exists.", m_path),
                         Y_ERROR_OPEN);
    }
    // The handles must be set before the size is measured, because GetSize checks that the stream
    // is open.
    m_readHandle = m_writeHandle = file;
    m_writeError = 0;
    m_direction = Direction::None;
    try {
        m_sizeAtOpen = GetSize();
    } catch (const YException&) {
        Close();  // a file that cannot be measured (a pipe) cannot be used as a stream
        throw;
    }
    m_end = m_sizeAtOpen;
    return m_sizeAtOpen;
}

void YStdFileStream::OpenForAppend(const YString& path)
{
    try {
        // This mode does not create a file, so a missing one throws and is made in the handler,
        // where the position is already at the end of the empty file.
        Open(path, Y_FILE_WRITE);
        Seek(0, Y_SEEK_END);
    } catch (const YException&) {
        Open(path, Y_FILE_WRITE | Y_FILE_CREATE);
    }
}

void YStdFileStream::OpenDescriptor(int fd, const YString& path, int mode)
{
    Close();
    m_path = path;
    const bool write = (mode & Y_FILE_WRITE) != 0;
    std::FILE* file = fd >= 0 ? fdopen(fd, write ? "r+b" : "rb") : nullptr;
    if (!file) {
        // The descriptor belongs to this stream from the call on, so it is closed even when no
        // handle could be made for it.
        if (fd >= 0)
            close(fd);
        if (!write)
            throw YException(WithPath("File \"{0}\" could not be open. Make sure it exists.", m_path),
                             Y_ERROR_OPEN);
        throw YException(WithPath("File \"{0}\" could not be created. Make sure there is no "
                                  "write-protected file already existing.", m_path),
                         Y_ERROR_OPEN);
    }
    m_readHandle = m_writeHandle = file;
    m_writeError = 0;
    m_direction = Direction::None;
    m_sizeAtOpen = GetSize();
    m_end = m_sizeAtOpen;
}

void YStdFileStream::Close()
{
    // Clearing both members first means that the stream counts as closed even if an exception ends
    // this call, and that a second call finds nothing to close.
    std::FILE* read = std::exchange(m_readHandle, nullptr);
    std::FILE* write = std::exchange(m_writeHandle, nullptr);
    m_direction = Direction::None;
    // The first failure's reason is the one told.
    int error = 0;
    const auto note = [&error](bool failed) {
        if (failed && error == 0)
            error = errno != 0 ? errno : EIO;
    };
    // Complete now: the file this stream made gets its final mode before anyone else may open it.
    if (std::exchange(m_made, false) && write) {
        errno = 0;
        // The buffered bytes go out before the mode changes, and both steps must precede fclose,
        // after which the descriptor is gone.
        note(std::fflush(write) != 0);
        fchmod(fileno(write), mode_t(YPlatformUserFileMode()));
    }
    // Cleared so that an older errno is not taken for the reason; a failure that sets none is
    // noted as EIO.
    errno = 0;
    if (read)
        note(std::fclose(read) != 0);
    // A file stream holds the same handle twice, and closing it a second time would be undefined
    // behaviour.
    if (write && write != read)
        note(std::fclose(write) != 0);
    if (error != 0)
        ThrowWriteError(error);
}

void YStdFileStream::CheckOpen() const
{
    if (!m_readHandle && !m_writeHandle)
        throw YException(YTranslate("File stream is not initialized."), Y_ERROR_NOT_INITIALIZED);
}

void YStdFileStream::ThrowWriteError(int error)
{
    // Zero is replaced by EIO because GetWriteError uses 0 for "no failure".
    m_writeError = error != 0 ? error : EIO;
    // The handle is null when Close reports a failure, as it has been closed by then.
    if (m_writeHandle)
        std::clearerr(m_writeHandle);  // the stream stays usable after the failure
    throw YException(WithPath("Error writing to file \"{0}\". Probably disk full.", m_path),
                     Y_ERROR_STREAM);
}

void YStdFileStream::FlushPending()
{
    if (m_direction == Direction::Writing) {
        if (std::fflush(m_writeHandle) != 0)
            ThrowWriteError(errno);
        m_direction = Direction::None;
    }
}

// After a write, a read flushes the output and then seeks by 0, the positioning call C asks for; a
// write after a read needs only the seek. Repeated calls in one direction skip both and keep the
// buffer useful.
void YStdFileStream::Prepare(Direction direction)
{
    if (m_direction != direction && m_direction != Direction::None
        && m_readHandle == m_writeHandle) {
        FlushPending();
        if (fseeko(m_readHandle, 0, SEEK_CUR) != 0)
            ThrowSeekError();
    }
    m_direction = direction;
}

void YStdFileStream::Write(const void* bytes, int count)
{
    CheckOpen();
    if (count <= 0)
        return;
    Prepare(Direction::Writing);
    const auto* next = static_cast<const char*>(bytes);
    while (count > 0) {
        // fwrite may accept only part of the bytes, so the loop goes on with the rest; accepting
        // none is the failure.
        size_t written = std::fwrite(next, 1, size_t(count), m_writeHandle);
        if (written == 0)
            ThrowWriteError(errno);
        next += written;
        count -= int(written);
    }
    // ftello includes bytes still in the buffer, so no flush is needed. With the end at 100, ten
    // bytes written at 20 leave it there, while ten written at 95 move it to 105.
    m_end = std::max<int64_t>(m_end, ftello(m_writeHandle));
}

int YStdFileStream::Read(void* buffer, int count)
{
    CheckOpen();
    if (count <= 0)
        return 0;
    Prepare(Direction::Reading);
    size_t delivered = std::fread(buffer, 1, size_t(count), m_readHandle);
    // A short count at the end of the file is a normal result. The error mark is cleared so that
    // it is not taken for a failure of a later read.
    if (delivered < size_t(count) && !std::feof(m_readHandle) && std::ferror(m_readHandle)) {
        std::clearerr(m_readHandle);
        throw YException(WithPath("Error reading from file \"{0}\".", m_path), Y_ERROR_STREAM);
    }
    return int(delivered);
}

void YStdFileStream::Seek(int64_t offset, int origin)
{
    CheckOpen();
    // fseeko would flush as well, but a full disk would then be reported as a failed seek instead
    // of a write error.
    FlushPending();
    int whence = SeekWhence(origin);
    if (whence < 0 || fseeko(m_readHandle, off_t(offset), whence) != 0)
        ThrowSeekError();
    m_direction = Direction::None;
}

int64_t YStdFileStream::GetPosition()
{
    CheckOpen();
    return ftello(m_readHandle);
}

void YStdFileStream::Flush()
{
    CheckOpen();
    if (std::fflush(m_writeHandle) != 0)
        ThrowWriteError(errno);
}

bool YStdFileStream::AtEnd()
{
    // Compares with the tracked end, so bytes that another program appends after opening do not
    // count.
    return GetPosition() >= m_end;
}

void YStdFileStream::Truncate()
{
    CheckOpen();
    // Flushing also drops read-ahead, which could hold bytes the file is about to lose.
    if (std::fflush(m_writeHandle) != 0)
        ThrowWriteError(errno);
    m_direction = Direction::None;
    int64_t position = ftello(m_writeHandle);
    if (!YPlatformTruncateFile(m_writeHandle, position))
        ThrowWriteError(errno);
    // The end may move backwards here, whereas Write only ever raises it.
    m_end = position;
}

// Measures by seeking to the end and back, so it works only on files that can seek and leaves the
// position unchanged. Pending output is flushed first so that it counts in the size.
int64_t YStdFileStream::GetSize()
{
    CheckOpen();
    FlushPending();
    off_t here = ftello(m_readHandle);
    if (here < 0 || fseeko(m_readHandle, 0, SEEK_END) != 0)
        ThrowSeekError();
    off_t size = ftello(m_readHandle);
    if (fseeko(m_readHandle, here, SEEK_SET) != 0)
        ThrowSeekError();
    // The seeks above already satisfy the rule for changing direction, so the next read or write
    // needs no further one.
    m_direction = Direction::None;
    return size;
}

bool YStdFileStream::IsOpen()
{
    return m_readHandle || m_writeHandle;
}

// ---------------------------------------------------------------- YConsoleStream

YConsoleStream::YConsoleStream()
{
    m_readHandle = stdin;
    m_writeHandle = stdout;
}

YConsoleStream::~YConsoleStream()
{
    // The base destructor runs after this one and calls Close, which would otherwise close the
    // process's standard input and output.
    m_readHandle = nullptr;
    m_writeHandle = nullptr;
}

void YConsoleStream::Write(const void* bytes, int count)
{
    CheckOpen();
    if (count > 0)
        std::fwrite(bytes, 1, size_t(count), m_writeHandle);
}

int YConsoleStream::Read(void* buffer, int count)
{
    CheckOpen();
    auto* out = static_cast<unsigned char*>(buffer);
    int delivered = 0;
    // The count is tested before fgetc, so a full buffer does not cost a byte of input. An int
    // holds the result to keep EOF distinct from byte 255.
    for (int c; delivered < count && (c = std::fgetc(m_readHandle)) != EOF;)
        out[delivered++] = static_cast<unsigned char>(c);
    return delivered;
}

int YConsoleStream::ReadLine(char* buffer, int size)
{
    CheckOpen();
    if (size < 2) {
        if (size == 1)
            buffer[0] = 0;
        return Y_LINE_BUFFER_FULL;
    }
    if (!std::fgets(buffer, size, m_readHandle)) {
        buffer[0] = 0;
        return Y_LINE_NO_DATA;
    }
    // Line readers skip every carriage return, so CR LF input reads like LF input.
    char* end = std::remove(buffer, buffer + std::strlen(buffer), '\r');
    // "ab\r\n" is now "ab\n", and the line feed goes next. The first test covers a line of
    // carriage returns alone, which leaves nothing to look at. The zero is written anew because
    // the removal did not move the old one.
    if (end > buffer && end[-1] == '\n')
        --end;
    *end = 0;
    return Y_LINE_ENDED;
}

void YConsoleStream::WriteString(const YString& text)
{
    // Bytes, not wide output: a stdio stream locked to wide characters drops narrow writes.
    YSharedByteBuffer bytes = text.ToUTF8Bytes(false);
    Write(bytes.GetData(), bytes.GetSize());
}

void YConsoleStream::WriteLine(const YString& text)
{
    WriteString(text);
    Write("\n", 1);
}
