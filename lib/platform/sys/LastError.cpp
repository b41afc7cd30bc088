// A thread-local last error code.
#include "platform/sys/LastError.h"

namespace platform {

namespace {
thread_local uint32_t t_lastError = kErrorSuccess;
} // namespace

void SetLastError(uint32_t code)
{
    t_lastError = code;
}

uint32_t GetLastError()
{
    return t_lastError;
}

} // namespace platform
