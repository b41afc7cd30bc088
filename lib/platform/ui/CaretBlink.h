// How fast text carets blink.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// The caret blink time in milliseconds (half a period: shown, then hidden for as long); none when the caret
// should not blink at all. The desktop offers no common setting, so it is 530 ms unless the host set it.
std::optional<uint32_t> CaretBlinkMillis();
void SetCaretBlinkMillis(std::optional<uint32_t> millis);

} // namespace platform
