#include "core/YException.h"
#include "io/streams/YBufferingStream.h"
#include "tests/io/ByteVectorStream.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// A toy block transform that shows what it was given: the cipher block is the plain block
// repeated up to the cipher size, each byte plus 1.
class TwiceStream : public YBufferingStream {
public:
    // Sets the block sizes unless told to leave that to the test.
    TwiceStream(YStream* inner, int plainSize, int cipherSize, bool setSizes = true)
        : YBufferingStream(inner), m_plainSize(plainSize), m_cipherSize(cipherSize)
    {
        if (setSizes)
            SetBlockSizes(plainSize, cipherSize);
    }
    void EncryptBlock(const uint8_t* plain, uint8_t* cipher) override
    {
        for (int i = 0; i < m_cipherSize; ++i)
            cipher[i] = uint8_t(plain[i % m_plainSize] + 1);
    }
    void DecryptBlock(const uint8_t* cipher, uint8_t* plain) override
    {
        for (int i = 0; i < m_plainSize; ++i)
            plain[i] = uint8_t(cipher[i] - 1);
    }

private:
    int m_plainSize, m_cipherSize;
};

// Counts the processor calls it sees.
class CountingProcessor : public YBufferingStream::BlockModificationProcessor {
public:
    explicit CountingProcessor(int* inits) : m_inits(inits) {}
    void Init(int plainSize, int cipherSize) override
    {
        ++*m_inits;
        BlockModificationProcessor::Init(plainSize, cipherSize);
    }

private:
    int* m_inits;
};

} // namespace

TEST(YBufferingStream, IdentityProcessorPadsTheLastBlockWithZeros)
{
    ByteVectorStream inner;
    TwiceStream stream(&inner, 4, 8);
    stream.Write("abc", 3);
    EXPECT_EQ(inner.data, "");  // gathered, not yet a block
    stream.Write("def", 3);
    EXPECT_EQ(inner.data, "bcdebcde");
    stream.FlushBlock();
    EXPECT_EQ(inner.data, std::string("bcdebcdefg\1\1fg\1\1", 16));
    stream.FlushBlock();  // nothing gathered: nothing written
    EXPECT_EQ(inner.data.size(), 16u);

    // Reading back gives the padded blocks, then the number delivered at the end.
    ByteVectorStream source(inner.data);
    TwiceStream reader(&source, 4, 8);
    char buffer[16];
    EXPECT_EQ(reader.Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(reader.Read(buffer, 16), 5);
    EXPECT_EQ(std::string(buffer, 5), std::string("def\0\0", 5));
    EXPECT_EQ(reader.Read(buffer, 16), 0);
    EXPECT_EQ(reader.Read(buffer, 0), 0);
}

TEST(YBufferingStream, CBCChainsBlocksAndMasksTheTail)
{
    ByteVectorStream inner;
    TwiceStream stream(&inner, 4, 4);
    stream.SetProcessor(std::make_unique<YBufferingStream::CBCBlockModification>());
    stream.Write("\x10\x20\x30\x40\x01\x02\x03\x04\x05\x06", 10);
    stream.FlushBlock();
    // c1 = E(p1); c2 = E(p2 ^ c1); the tail is XORed with p2.
    EXPECT_EQ(inner.data, "\x11\x21\x31\x41"
                          "\x11\x24\x33\x46"
                          "\x04\x04");

    for (int piece : {1, 3, 10}) {
        ByteVectorStream source(inner.data);
        TwiceStream reader(&source, 4, 4);
        reader.SetProcessor(std::make_unique<YBufferingStream::CBCBlockModification>());
        std::string plain;
        char buffer[16];
        for (int got; (got = reader.Read(buffer, piece)) > 0;)
            plain.append(buffer, size_t(got));
        EXPECT_EQ(plain, "\x10\x20\x30\x40\x01\x02\x03\x04\x05\x06") << piece;
    }
}

TEST(YBufferingStream, ProcessorsAreInitialisedWithTheBlockSizes)
{
    ByteVectorStream inner;
    TwiceStream stream(&inner, 2, 2, false);
    int inits = 0;
    // No block sizes yet: the processor waits for them.
    stream.SetProcessor(std::make_unique<CountingProcessor>(&inits));
    EXPECT_EQ(inits, 0);
    stream.SetBlockSizes(2, 2);
    EXPECT_EQ(inits, 1);
    stream.SetProcessor(std::make_unique<CountingProcessor>(&inits));
    EXPECT_EQ(inits, 2);
    // None given: the identity processor, which pads.
    stream.SetProcessor(nullptr);
    stream.Write("x", 1);
    stream.FlushBlock();
    EXPECT_EQ(inner.data, std::string("y\1", 2));
}

TEST(YBufferingStream, UnusableBeforeBlockSizesAreSet)
{
    ByteVectorStream inner;
    TwiceStream stream(&inner, 4, 4, false);
    char buffer[4];
    EXPECT_YEXCEPTION(stream.Write("abc", 3), u"Buffering stream has not been initialized.", 258);
    EXPECT_YEXCEPTION(stream.Read(buffer, 4), u"Buffering stream has not been initialized.", 258);
}

TEST(YBufferingStream, DestructionDoesNotFlush)
{
    ByteVectorStream inner;
    {
        TwiceStream stream(&inner, 4, 4);
        stream.Write("abcdef", 6);
    }
    EXPECT_EQ(inner.data, "bcde");
}
