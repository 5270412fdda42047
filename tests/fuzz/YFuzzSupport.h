#pragma once
// Shared pieces of the fuzz targets: input bytes as streams and texts, parsed documents, and the
// checks that end a run with a report when a property breaks.
#include "core/YException.h"
#include "core/YSystemText.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "tests/support/YTestXml.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// A broken property: reported, then the run ends as a crash so the fuzzer keeps the input.
#define Y_FUZZ_CHECK(condition, what)                                                        \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            std::fprintf(stderr, "property broken: %s (%s:%d)\n", what, __FILE__, __LINE__); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)

// Consumes the input from the front: a selector byte, then pieces.
class YFuzzInput {
public:
    YFuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Up to the next 0 byte (consumed) or the end.
    std::string Piece()
    {
        std::string piece;
        while (m_at < m_size && m_data[m_at] != 0)
            piece += char(m_data[m_at++]);
        if (m_at < m_size)
            ++m_at;
        return piece;
    }
    std::string Rest()
    {
        std::string rest(reinterpret_cast<const char*>(m_data + m_at), m_size - m_at);
        m_at = m_size;
        return rest;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

inline void YFuzzFill(YMemoryStream& stream, const std::string& bytes)
{
    stream.Write(bytes.data(), int(bytes.size()));
    stream.Seek(0, Y_SEEK_BEGIN);
}

// Text from UTF-8 bytes, the way files and payloads give it.
inline YString YFuzzText(const std::string& bytes) { return YFromSystemText(bytes); }

// The document the bytes hold, or null when they do not load.
inline std::unique_ptr<YXMLItem> YFuzzDocument(const std::string& bytes)
{
    auto root = std::make_unique<YXMLItem>();
    try {
        YMemoryStream stream;
        YFuzzFill(stream, bytes);
        if (!root->Load(stream))
            return nullptr;
    } catch (const YException&) {
        return nullptr;
    }
    return root;
}

// The compact document in UTF-8.
inline std::string YFuzzWritten(YXMLItem& root) { return YTestWrittenXml(root); }
