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
    // Opens the running executable (the platform layer's executable path) and looks for its
    // payload. A file that cannot be opened or a length that does not fit in the file throws.
    YSfx();
    ~YSfx() override;

    // Opens path for reading and, when its last 16 bytes are a trailer, sets the window onto the
    // payload. Without a trailer (a file shorter than 16 bytes has none) the stream stays not
    // open; the file stays open either way.
    void OpenPayload(const YString& path);

    // A new stream of the executable part alone (the bytes in front of the payload; it cannot be
    // sought), or of the whole file when there is no payload. It reads its own handle of the file.
    std::unique_ptr<YStream> GetExecutablePart();

private:
    YStdFileStream m_file;
    YString m_path;
    int64_t m_payloadStart = 0;
};
