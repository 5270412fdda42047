#pragma once
// YSfx: the payload a self-extracting executable carries behind its image, as a stream of its own.
// The file ends with the payload, the 8 bytes "YSFXYSFX" and the payload's length L (64-bit
// little-endian); an executable without them is just its image.
#include "io/streams/YSizeStream.h"
#include "io/streams/YStdFileStream.h"

#include <cstdint>
#include <memory>

class YSfx : public YSizeStream {
public:
    // Opens the running executable and looks for its payload. The file is the one the program was
    // started from, read through the system's handle on it: its name may have been removed since
    // (a second uninstaller, an installer deleted while it starts). A file that cannot be opened
    // or a length that does not fit in the file throws.
    YSfx();
    ~YSfx() override;

    // Opens path for reading and, when its last 16 bytes are a trailer, sets the window onto the
    // payload. Without a trailer (a file shorter than 16 bytes has none) the stream stays not
    // open; the file stays open either way.
    void OpenPayload(const YString& path);

    // Whether the file ends without a trailer and is not its program image alone: an installer
    // whose last bytes are missing (a download that stopped short), in its payload (more than the
    // image is there) or in its program (less than the image is there).
    bool IsCut() const noexcept { return m_cut; }

    // A new stream of the executable part alone (the bytes in front of the payload; it cannot be
    // sought), or of the whole file when there is no payload. It reads its own handle of the file.
    std::unique_ptr<YStream> GetExecutablePart();

private:
    // Takes over fd, the open file named path (-1: it could not be opened, which throws), and
    // looks for the payload in it.
    void OpenPayloadOn(int fd, const YString& path);

    YStdFileStream m_file;
    int m_fd = -1;  // the descriptor m_file reads: its file is opened again for the executable part
    YString m_path;
    int64_t m_payloadStart = 0;
    bool m_cut = false;
};
