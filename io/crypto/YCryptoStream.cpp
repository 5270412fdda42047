#include "io/crypto/YCryptoStream.h"

#include "io/streams/YMemoryStream.h"

void YCryptoStream::ReadKeyFromBytes(const void* bytes, int count, bool privatePart)
{
    YMemoryStream memory;
    // The memory stream only reads the lent bytes.
    memory.AttachBuffer(const_cast<void*>(bytes), count);
    ReadKey(memory, privatePart);
}
