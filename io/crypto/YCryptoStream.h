#pragma once
// YCryptoStream: a buffering stream whose block transform is a cipher, with the key operations
// its ciphers share. privatePart selects the private half of a key pair; symmetric ciphers
// ignore it.
#include "core/YString.h"
#include "io/streams/YBufferingStream.h"

class YCryptoStream : public YBufferingStream {
public:
    using YBufferingStream::YBufferingStream;

    virtual void SetKeyLength(int bits) = 0;
    // What flag means belongs to the cipher.
    virtual void GenerateKey(bool flag) = 0;
    virtual void WriteKey(YStream& stream, bool privatePart) = 0;
    virtual void ReadKey(YStream& stream, bool privatePart) = 0;
    virtual void SetKeyText(const YString& text, bool privatePart) = 0;

    // ReadKey from count bytes in memory.
    void ReadKeyFromBytes(const void* bytes, int count, bool privatePart);
};
