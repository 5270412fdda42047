/*
 * Collects encoded bytes and passes them to the target in batches, after the byte-order mark has
 * gone to the target directly.
 */
#include "io/streams/YBufferedWriter.h"

#include "core/YException.h"
#include "io/text/YEncoding.h"
#include "io/streams/YStream.h"

void YBufferedWriter::Buffer::Flush()
{
    if (fill > 0)
        target->Write(bytes.GetData(), fill);
    // Reached only when the write returned, so a throwing target leaves the bytes pending.
    fill = 0;
}

YBufferedWriter::YBufferedWriter(YStream* target, const YString& encoding)
    : m_target(target), m_codec(YEncoding::FindCodec(encoding))
{
    m_codec->WriteBOM(target);
    m_buffer.target = target;
    m_buffer.bytes.Resize(1024);
}

YBufferedWriter::~YBufferedWriter()
{
    YCatchAll("buffered writer detach", [this] { Detach(); });
}

void YBufferedWriter::Detach()
{
    if (m_buffer.fill > 0)
        m_buffer.Flush();
    m_target = nullptr;
    m_buffer.target = nullptr;
    m_codec = nullptr;
}
