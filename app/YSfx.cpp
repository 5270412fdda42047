#include "app/YSfx.h"

#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "core/YSystemText.h"
#include "platform/YPlatformFiles.h"
#include "platform/YPlatformProcess.h"

#include <cstring>

namespace {

constexpr int kTrailerSize = 16;
constexpr char kSignature[8] = {'Y', 'S', 'F', 'X', 'Y', 'S', 'F', 'X'};

} // namespace

YSfx::YSfx() : YSizeStream(nullptr, false, false, 0, 0)
{
    int fd = -1;
    YPlatformOpenExecutable(fd);
    OpenPayloadOn(fd, YFromSystemText(YPlatformExecutablePath()));
}

YSfx::~YSfx()
{
    // The window does not own the file; close it before the window part goes.
    SetWindow(nullptr, false, false, 0, 0);
    try {
        m_file.Close();
    } catch (const YException&) {
        // Read only: nothing to lose.
    }
}

void YSfx::OpenPayload(const YString& path)
{
    int fd = -1;
    YPlatformOpenRegularFile(YPlatformNativePath(YToSystemText(path)), fd);
    OpenPayloadOn(fd, path);
}

void YSfx::OpenPayloadOn(int fd, const YString& path)
{
    SetWindow(nullptr, false, false, 0, 0);
    m_payloadStart = 0;
    m_cut = false;
    m_path = path;
    m_fd = -1;
    m_file.OpenDescriptor(fd, path, Y_FILE_READ);
    m_fd = fd;
    const int64_t fileSize = m_file.GetSize();
    // Too short to hold a trailer: an image without a payload, like one whose last bytes differ.
    if (fileSize < kTrailerSize)
        return;

    m_file.Seek(-kTrailerSize, Y_SEEK_END);
    char signature[sizeof kSignature] = {};
    m_file.Read(signature, sizeof signature);
    if (std::memcmp(signature, kSignature, sizeof kSignature) != 0) {
        // Bytes behind the program that end without a trailer were a payload once; a file
        // shorter than its program lost the payload and the program's own end.
        const int64_t image = YPlatformProgramImageSize(fd);
        m_cut = image >= 0 && fileSize != image;
        return;
    }

    unsigned char bytes[8];
    if (m_file.Read(bytes, sizeof bytes) != int(sizeof bytes))
        YThrowReadError();
    uint64_t length = 0;
    for (int i = 7; i >= 0; --i)
        length = length << 8 | bytes[i];

    // A length beyond the bytes in front of the trailer would wrap the offset from the end.
    if (length > uint64_t(fileSize - kTrailerSize))
        throw YException(YTranslate("Could not perform file seek."), Y_ERROR_STREAM);
    const int64_t start = fileSize - kTrailerSize - int64_t(length);
    m_file.Seek(start, Y_SEEK_BEGIN);
    m_payloadStart = start;
    SetWindow(&m_file, false, true, start, int64_t(length));
}

std::unique_ptr<YStream> YSfx::GetExecutablePart()
{
    int copy = -1;
    if (m_fd >= 0)
        YPlatformReopenForReading(m_fd, copy);
    auto file = std::make_unique<YStdFileStream>();
    file->OpenDescriptor(copy, m_path, Y_FILE_READ);
    if (!IsOpen())
        return file;
    auto part = std::make_unique<YSizeStream>(file.get(), true, false, 0, m_payloadStart);
    file.release();  // the window owns it now
    return part;
}
