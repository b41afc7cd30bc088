// The calling thread's last error code, set by operations that fail for a reason callers may ask about.
#pragma once

#include <cstdint>

namespace platform {

// Codes with the same values as the ones the client's settings code names.
constexpr uint32_t kErrorSuccess = 0;
constexpr uint32_t kErrorInvalidData = 13;

void SetLastError(uint32_t code);
uint32_t GetLastError();

} // namespace platform
