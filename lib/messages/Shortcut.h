// One shortcut slot's record as avatars keep it and the shortcut message carries it.
#pragma once

#include <cstdint>
#include <string>

struct Shortcut {
    // Kind -1: the slot holds no shortcut.
    static constexpr int32_t kNone = -1;

    uint16_t index = 0;
    int32_t kind = kNone;
    std::string name;
    std::string label;
    std::string text;
};
