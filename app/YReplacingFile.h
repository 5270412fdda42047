#pragma once
// A file written whole over a path through a temporary beside it, by the folder's descriptor: the
// folder is opened once, the temporary (YTemporaryPrefix of the path's name and a marker, then six
// random characters) is created there exclusively and its owner's alone, written, given its final
// permissions through its own descriptor once complete, and renamed over the name within the
// folder. A link planted at either name is never written through, and nothing is reopened by
// name. Until committed, the temporary goes with the object. Every message names the path, the
// file the user knows, never the temporary; a failure for want of room names the path's folder,
// whose disk is full (YDiskFullError).
#include "core/YException.h"
#include "core/YString.h"
#include "io/streams/YStdFileStream.h"
#include "platform/YPlatformDirectory.h"

#include <cstdint>
#include <string>

class YReplacingFile {
public:
    YReplacingFile() = default;
    // Create, a failure thrown as YTemporaryCreationError.
    YReplacingFile(const YString& path, const char* marker);
    ~YReplacingFile();
    YReplacingFile(const YReplacingFile&) = delete;
    YReplacingFile& operator=(const YReplacingFile&) = delete;

    // Opens path's folder and makes the temporary there: 0 or an errno value. Once only.
    int Create(const YString& path, const char* marker);
    // The same in a folder already held (taken over), beside name there; the file is to get
    // permissions as YPlatformUserFileMode gives them; path names the file in messages.
    int Create(YPlatformDirectory folder, const std::string& name, const YString& path,
               const char* marker, uint32_t permissions = 0666);

    // The temporary, open for writing at its start; its messages name the path, or the full disk
    // of its folder.
    YStdFileStream& GetStream() noexcept { return m_stream; }

    // The file is to get exactly these permissions (the umask aside) once complete.
    void SetPermissions(uint32_t permissions) noexcept { m_permissions = permissions & 07777; }
    // The file is to reach the disk before it is renamed over the path, and the rename before
    // Commit returns: a power loss then leaves the file whole, or the one it replaces.
    void SetWriteThrough() noexcept { m_writeThrough = true; }
    // Closes the stream (data that cannot be written throws), gives the complete file its
    // permissions and renames it over the path: 0 or an errno value (the temporary then goes
    // with the object).
    int Commit();

private:
    // A write that fails for want of room throws YDiskFullError(folder) instead.
    class Stream : public YStdFileStream {
    public:
        YString folder;

        void Write(const void* bytes, int count) override;
        int Read(void* buffer, int count) override;
        void Seek(int64_t offset, int origin) override;
        void Flush() override;
        void Truncate() override;
        int64_t GetSize() override;
        void Close() override;

    private:
        template <class Step> auto Telling(Step step) -> decltype(step());
    };

    YPlatformDirectory m_folder;
    std::string m_name;
    std::string m_temporary;
    int m_fd = -1;
    uint32_t m_permissions = 0;
    Stream m_stream;
    bool m_writeThrough = false;
    bool m_committed = false;
};

// The prefix of the temporaries of the file name with marker: a digest of the name, then the
// marker (YPlatformDirectory::TemporaryPrefix). As long whatever the name's length; a later run
// or the uninstaller finds the temporaries of a file by it.
std::string YTemporaryPrefix(const std::string& name, const char* marker);

// The failure to make a temporary for the file at path (Y_ERROR_OPEN, "File ... could not be
// created." naming path, with the system's reason; for want of room, YDiskFullError of its folder).
YException YTemporaryCreationError(const YString& path, int error);
// The failure of Commit (an errno value) for the file at path: "Could not write file \"{0}\"."
// naming path, with the system's reason; for want of room, YDiskFullError of its folder.
YException YCommitError(const YString& path, int error);
