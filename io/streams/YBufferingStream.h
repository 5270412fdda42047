#pragma once
// YBufferingStream: turns a block transform into a stream over an inner stream that holds the
// transformed blocks; a block-modification processor prepares the blocks (zero padding or
// cipher-block chaining) and decides what becomes of a short final block.
// Not for protecting secrets: chaining starts from a zero vector, a short final block is only
// masked, and nothing authenticates the data.
#include "io/streams/YStream.h"

#include <cstdint>
#include <memory>
#include <vector>

class YBufferingStream : public YStream {
public:
    // The identity processor: plain blocks are zero-padded to the plain size and always
    // transformed. The base of every processor.
    class BlockModificationProcessor {
    public:
        virtual ~BlockModificationProcessor() = default;
        virtual void Init(int plainSize, int cipherSize);
        // True: encrypt the block (count bytes, padded here as the processor sees fit). False:
        // the processor has changed the count bytes in place and they are stored as they are.
        virtual bool BeforeEncrypt(uint8_t* plain, int& count);
        virtual void AfterEncrypt(uint8_t* cipher);
        // True: decrypt the block. False: the count bytes were changed back in place.
        virtual bool BeforeDecrypt(uint8_t* cipher, int& count);
        virtual void AfterDecrypt(uint8_t* plain);

    protected:
        int m_plainSize = 0;
        int m_cipherSize = 0;
    };

    // Cipher-block chaining from a zero vector. A short final block is not encrypted: it is
    // XORed with the last plain block, so a message shorter than a block is stored unchanged.
    class CBCBlockModification : public BlockModificationProcessor {
    public:
        void Init(int plainSize, int cipherSize) override;
        bool BeforeEncrypt(uint8_t* plain, int& count) override;
        void AfterEncrypt(uint8_t* cipher) override;
        bool BeforeDecrypt(uint8_t* cipher, int& count) override;
        void AfterDecrypt(uint8_t* plain) override;

    private:
        std::vector<uint8_t> m_lastPlain;   // X
        std::vector<uint8_t> m_lastCipher;  // Y
    };

    // inner is not owned. No blocks until SetBlockSizes.
    explicit YBufferingStream(YStream* inner);
    YBufferingStream(const YBufferingStream&) = delete;
    YBufferingStream& operator=(const YBufferingStream&) = delete;
    // Does not flush: the owner calls FlushBlock after the last Write.
    ~YBufferingStream() override;

    // Full plain blocks are transformed and written at once; the rest waits in the plain block.
    void Write(const void* bytes, int count) override;
    // A stream is used either for writing or for reading, never both.
    int Read(void* buffer, int count) override;

    // Writes out a partly filled plain block, as the processor decides.
    virtual void FlushBlock();
    virtual void EncryptBlock(const uint8_t* plain, uint8_t* cipher) = 0;
    virtual void DecryptBlock(const uint8_t* cipher, uint8_t* plain) = 0;

    // Allocates both blocks, forgets gathered bytes and initialises the processor (installing the
    // identity processor when there is none).
    void SetBlockSizes(int plainSize, int cipherSize);
    // Installs processor (or a new identity processor when null); the stream owns it.
    void SetProcessor(std::unique_ptr<BlockModificationProcessor> processor);

private:
    void CheckInitialized() const;
    // Reads until the cipher block is full or the inner stream has no more; returns the count.
    int ReadCipherBlock();

    YStream* m_inner;
    std::vector<uint8_t> m_plain;
    std::vector<uint8_t> m_cipher;
    int m_plainPosition = 0;
    int m_rawPosition = 0;
    int m_rawLength = 0;
    std::unique_ptr<BlockModificationProcessor> m_processor;
};
