#include "platform/YPlatformRandom.h"

#include <cerrno>
#include <sys/random.h>

bool YPlatformRandomBytes(void* buffer, size_t count)
{
    auto* out = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        // Large requests and signals may cut a call short; go on from where it stopped.
        ssize_t got = getrandom(out, count, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out += got;
        count -= size_t(got);
    }
    return true;
}
