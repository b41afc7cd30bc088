// The caret blink time setting.
#include "platform/ui/CaretBlink.h"

namespace platform {

namespace {
std::optional<uint32_t> g_blinkMillis = 530;
}

std::optional<uint32_t> CaretBlinkMillis()
{
    return g_blinkMillis;
}

void SetCaretBlinkMillis(std::optional<uint32_t> millis)
{
    g_blinkMillis = millis;
}

} // namespace platform
