// The process-wide 15-bit linear congruential generator, and the system's random source.
#include "platform/sys/Rand.h"

#include <cerrno>
#include <sys/random.h>

namespace platform {

namespace {
uint32_t g_randState = 1;
}

int Rand()
{
    return NextRand(g_randState);
}

void SRand(uint32_t seed)
{
    g_randState = seed;
}

bool SystemRandomBytes(void* out, size_t length)
{
    auto* bytes = static_cast<unsigned char*>(out);
    while (length > 0) {
        const ssize_t got = ::getrandom(bytes, length, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += got;
        length -= size_t(got);
    }
    return true;
}

} // namespace platform
