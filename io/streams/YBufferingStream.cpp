/*
 * Cuts written bytes into plain blocks, passes each through the processor and EncryptBlock, and
 * stores the results in the inner stream; reading runs the path backwards through DecryptBlock.
 * SetBlockSizes must come before the first Read or Write, and FlushBlock after the last Write. The
 * processor's Before call can divert a short block around the transform, and its After call then
 * does not run. The plain position serves both directions: it counts gathered bytes when writing
 * and delivered bytes when reading.
 */
#include "io/streams/YBufferingStream.h"

#include "core/YException.h"
#include "core/YTranslationTable.h"

#include <algorithm>
#include <cstring>

// The identity processor.

void YBufferingStream::BlockModificationProcessor::Init(int plainSize, int cipherSize)
{
    m_plainSize = plainSize;
    m_cipherSize = cipherSize;
}

bool YBufferingStream::BlockModificationProcessor::BeforeEncrypt(uint8_t* plain, int& count)
{
    // The block may still hold bytes of an earlier one, so the tail is cleared: with 5 bytes in an
    // 8-byte block, bytes 5 to 7 become zero. The count is left as it was.
    if (count < m_plainSize)
        std::memset(plain + count, 0, size_t(m_plainSize - count));
    return true;
}

void YBufferingStream::BlockModificationProcessor::AfterEncrypt(uint8_t*) {}

bool YBufferingStream::BlockModificationProcessor::BeforeDecrypt(uint8_t*, int&)
{
    return true;
}

void YBufferingStream::BlockModificationProcessor::AfterDecrypt(uint8_t*) {}

// Chaining. After every full block, in both directions, X holds the last plain block and Y the
// last cipher block, so a short final block unmasks exactly as it was masked.

void YBufferingStream::CBCBlockModification::Init(int plainSize, int cipherSize)
{
    BlockModificationProcessor::Init(plainSize, cipherSize);
    // Chaining covers only the bytes both block sizes have; the clamp keeps a negative size from
    // becoming a huge size_t.
    size_t chain = size_t(std::max(std::min(plainSize, cipherSize), 0));
    m_lastPlain.assign(chain, 0);
    m_lastCipher.assign(chain, 0);
}

bool YBufferingStream::CBCBlockModification::BeforeEncrypt(uint8_t* plain, int& count)
{
    if (count < m_plainSize) {
        for (int i = 0; i < count; ++i)
            plain[i] ^= m_lastPlain[size_t(i)];
        return false;
    }
    // The plain bytes are saved before the XOR below overwrites them.
    std::copy(plain, plain + m_lastPlain.size(), m_lastPlain.begin());
    for (size_t i = 0; i < m_lastCipher.size(); ++i)
        plain[i] ^= m_lastCipher[i];
    return true;
}

void YBufferingStream::CBCBlockModification::AfterEncrypt(uint8_t* cipher)
{
    std::copy(cipher, cipher + m_lastCipher.size(), m_lastCipher.begin());
}

bool YBufferingStream::CBCBlockModification::BeforeDecrypt(uint8_t* cipher, int& count)
{
    if (count < m_cipherSize) {
        for (int i = 0; i < count; ++i)
            cipher[i] ^= m_lastPlain[size_t(i)];
        return false;
    }
    // AfterDecrypt receives only plain bytes, so the cipher block is parked in X until then; Y is
    // still needed to undo the XOR.
    std::copy(cipher, cipher + m_lastPlain.size(), m_lastPlain.begin());
    return true;
}

void YBufferingStream::CBCBlockModification::AfterDecrypt(uint8_t* plain)
{
    // Here X holds the cipher block just decrypted; it becomes Y and the plain block becomes X.
    for (size_t i = 0; i < m_lastPlain.size(); ++i) {
        // With Y at 0x0F, a plain byte 0x41 went into the cipher as 0x4E; decryption returns 0x4E,
        // and 0x4E ^ 0x0F gives 0x41 again.
        uint8_t t = m_lastCipher[i] ^ plain[i];
        plain[i] = t;
        m_lastCipher[i] = m_lastPlain[i];
        m_lastPlain[i] = t;
    }
}

// The stream.

YBufferingStream::YBufferingStream(YStream* inner) : m_inner(inner) {}

YBufferingStream::~YBufferingStream() = default;

void YBufferingStream::SetBlockSizes(int plainSize, int cipherSize)
{
    m_plain.assign(size_t(std::max(plainSize, 0)), 0);
    m_cipher.assign(size_t(std::max(cipherSize, 0)), 0);
    m_plainPosition = 0;
    m_rawPosition = 0;
    if (!m_processor)
        m_processor = std::make_unique<BlockModificationProcessor>();
    m_processor->Init(plainSize, cipherSize);
}

void YBufferingStream::SetProcessor(std::unique_ptr<BlockModificationProcessor> processor)
{
    m_processor = processor ? std::move(processor) : std::make_unique<BlockModificationProcessor>();
    // Without sizes yet, SetBlockSizes does this later; with them, a chaining processor installed
    // midway starts from zeros.
    if (!m_plain.empty() && !m_cipher.empty())
        m_processor->Init(int(m_plain.size()), int(m_cipher.size()));
}

void YBufferingStream::CheckInitialized() const
{
    if (m_plain.empty() || m_cipher.empty())
        throw YException(YTranslate("Buffering stream has not been initialized."),
                         Y_ERROR_NOT_INITIALIZED);
}

void YBufferingStream::Write(const void* bytes, int count)
{
    CheckInitialized();
    const auto* input = static_cast<const uint8_t*>(bytes);
    const int plainSize = int(m_plain.size());
    // With 8-byte blocks, 3 bytes held and 14 given, this takes 5, then 8, and leaves 1 to wait.
    while (count > 0 && count >= plainSize - m_plainPosition) {
        int take = plainSize - m_plainPosition;
        std::memcpy(m_plain.data() + m_plainPosition, input, size_t(take));
        int n = plainSize;
        m_processor->BeforeEncrypt(m_plain.data(), n);  // a full block is always encrypted
        EncryptBlock(m_plain.data(), m_cipher.data());
        m_processor->AfterEncrypt(m_cipher.data());
        m_inner->Write(m_cipher.data(), int(m_cipher.size()));
        m_plainPosition = 0;
        input += take;
        count -= take;
    }
    if (count > 0) {
        std::memcpy(m_plain.data() + m_plainPosition, input, size_t(count));
        m_plainPosition += count;
    }
}

void YBufferingStream::FlushBlock()
{
    // Data that ended on a block boundary has nothing waiting, so no extra block is added.
    if (m_plainPosition <= 0)
        return;
    int n = m_plainPosition;
    if (m_processor->BeforeEncrypt(m_plain.data(), n)) {
        EncryptBlock(m_plain.data(), m_cipher.data());
        m_processor->AfterEncrypt(m_cipher.data());
        m_inner->Write(m_cipher.data(), int(m_cipher.size()));
    } else {
        // Only n bytes go out, so under chaining 19 bytes in 8-byte blocks are stored as 8 + 8 +
        // 3.
        m_inner->Write(m_plain.data(), n);
    }
    m_plainPosition = 0;
    m_rawPosition = 0;
}

int YBufferingStream::ReadCipherBlock()
{
    // An inner stream may deliver a block in pieces; only its end makes a block short.
    int got = 0;
    const int cipherSize = int(m_cipher.size());
    while (got < cipherSize) {
        int piece = m_inner->Read(m_cipher.data() + got, cipherSize - got);
        if (piece <= 0)
            break;
        got += piece;
    }
    return got;
}

int YBufferingStream::Read(void* buffer, int count)
{
    CheckInitialized();
    if (count < 1)
        return 0;
    auto* output = static_cast<uint8_t*>(buffer);
    const int plainSize = int(m_plain.size());
    int delivered = 0;

    // Leftovers of the block decrypted last come first. After 5 of 8 bytes, a request for 10 takes
    // 3 here and 7 from the next block. A position equal to the block size gives k = 0 and falls
    // through to a new block.
    if (m_plainPosition > 0) {
        int k = std::min(plainSize - m_plainPosition, count);
        std::memcpy(output, m_plain.data() + m_plainPosition, size_t(k));
        if (k == count) {
            m_plainPosition += k;
            return count;
        }
        delivered = k;
        m_plainPosition = 0;
    }
    if (m_rawPosition > 0) {
        int k = std::min(m_rawLength - m_rawPosition, count - delivered);
        std::memcpy(output + delivered, m_cipher.data() + m_rawPosition, size_t(k));
        delivered += k;
        if (delivered == count) {
            m_rawPosition += k;
            return count;
        }
        m_rawPosition = 0;
    }
    while (delivered < count) {
        int n = ReadCipherBlock();
        if (n == 0)
            return delivered;
        int rest = count - delivered;
        if (m_processor->BeforeDecrypt(m_cipher.data(), n)) {
            DecryptBlock(m_cipher.data(), m_plain.data());
            m_processor->AfterDecrypt(m_plain.data());
            int k = std::min(plainSize, rest);
            std::memcpy(output + delivered, m_plain.data(), size_t(k));
            delivered += k;
            m_plainPosition = k;
            m_rawPosition = 0;
        } else {
            int k = std::min(n, rest);
            std::memcpy(output + delivered, m_cipher.data(), size_t(k));
            delivered += k;
            // A short block was unmasked in place, so later reads take its rest from the cipher
            // block, up to n rather than the full block size.
            m_rawLength = n;
            m_rawPosition = k;
            m_plainPosition = 0;
        }
    }
    return count;
}
