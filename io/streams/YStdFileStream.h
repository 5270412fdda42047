#pragma once
// YStdFileStream: the stream over a file on disk, on a buffered C stdio handle; every failure is a
// YException naming the file. YConsoleStream: the same class over standard input and output.
#include "io/streams/YStream.h"

#include <cstdio>

// Open mode bits of YStdFileStream::Open.
enum YFileOpenMode : int {
    Y_FILE_READ = 1,    // read only
    Y_FILE_WRITE = 2,   // read and write; the file must exist
    // With Y_FILE_WRITE: create the file or empty an existing one. A file made is its owner's
    // alone until it is closed, then gets the mode the umask leaves, never writable by others.
    Y_FILE_CREATE = 4,
    // With Y_FILE_READ: only a regular file (links followed), looked at before it is opened: a
    // pipe or a device is never opened; anything else cannot be opened.
    Y_FILE_REGULAR = 8,
};

class YStdFileStream : public YStream {
public:
    // A closed stream with an empty path.
    YStdFileStream() = default;
    // Constructs and opens; a failure propagates.
    YStdFileStream(const YString& path, int mode);
    YStdFileStream(const YStdFileStream&) = delete;
    YStdFileStream& operator=(const YStdFileStream&) = delete;
    ~YStdFileStream() override;

    // Closes what is open and opens path (an empty path reopens the remembered one) with mode
    // bits; returns the file's size. A file that cannot be created throws (code 257) a message
    // naming it, followed by the system's reason (a full disk, a read-only file system, ...).
    int64_t Open(const YString& path, int mode);
    // Opens for reading and writing at the end of the file; creates it when that fails.
    void OpenForAppend(const YString& path);
    // Takes over an open descriptor of a regular file (read and write, or read only with the mode
    // Y_FILE_READ; closed with the stream, or at once when it cannot be taken), at its start; path
    // names it in messages.
    void OpenDescriptor(int fd, const YString& path, int mode = Y_FILE_WRITE);
    // Closes the handles; closing a closed stream does nothing. Data that cannot be flushed on
    // closing throws the write error after both handles are closed.
    virtual void Close();

    void Write(const void* bytes, int count) override;
    int Read(void* buffer, int count) override;
    void Seek(int64_t offset, int origin) override;
    int64_t GetPosition() override;
    void Flush() override;
    // True at or beyond the furthest of the size at open and the last byte written.
    bool AtEnd() override;
    // Cuts the file at the current position.
    void Truncate() override;
    int64_t GetSize() override;
    bool IsOpen() override;

    // The path of the last Open (empty before any).
    const YString& GetPath() const noexcept { return m_path; }
    // The system's reason (an errno value) of the last write, flush or close that failed since
    // the file was opened, 0 when none did: a full disk is told apart from other failures.
    int GetWriteError() const noexcept { return m_writeError; }

protected:
    // Throws "File stream is not initialized." (code 258) when no handle is open.
    void CheckOpen() const;

    // A file stream holds one handle in both; only the console stream has two.
    std::FILE* m_readHandle = nullptr;
    std::FILE* m_writeHandle = nullptr;

private:
    // What the shared handle did last: C requires a positioning call between writing and
    // reading on one handle, or data is stale or misplaced.
    enum class Direction { None, Reading, Writing };

    void Prepare(Direction direction);
    void FlushPending();
    // Throws the write error, keeping error (an errno value) as GetWriteError's.
    [[noreturn]] void ThrowWriteError(int error);

    YString m_path;
    int64_t m_sizeAtOpen = 0;
    int64_t m_end = 0;  // the furthest of the size at open and the end of what was written
    Direction m_direction = Direction::None;
    bool m_made = false;  // this stream made the file: it gets its final mode on closing
    int m_writeError = 0;
};

// The process's standard input and output as a stream; text goes out as UTF-8 bytes. Destroying
// it leaves both open.
class YConsoleStream : public YStdFileStream {
public:
    YConsoleStream();
    ~YConsoleStream() override;

    void Write(const void* bytes, int count) override;
    int Read(void* buffer, int count) override;
    // One input line (at most size - 1 bytes), its line feed and carriage returns dropped: 0, or
    // 2 when nothing could be read. A longer line comes back in pieces, each with 0.
    int ReadLine(char* buffer, int size) override;
    void WriteString(const YString& text) override;
    void WriteLine(const YString& text) override;
};
