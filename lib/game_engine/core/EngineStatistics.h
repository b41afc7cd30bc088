// The record of the engine's statistics display: eleven coloured lines of text.
#pragma once

#include <cstdint>

struct EngineStatistics {
    static constexpr int kLineCount = 11;
    static constexpr int kLineLength = 80;

    struct Line {
        char text[kLineLength + 1] = {};
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
    };
    Line lines[kLineCount];
};
