// One drawing action of a shared battle plan, as battle-plan messages carry it and the battle-plan manager
// applies it.
#pragma once

#include <cstdint>
#include <string>

struct BattlePlanElement {
    int32_t action = 0;
    float x = 0.0f;
    float y = 0.0f;
    float valueA = 1.0f;
    float valueB = 1.0f;
    std::u16string text;
    uint8_t label = 0;
    uint8_t colour = 0;
    // Kept by the manager; messages never carry it.
    uint8_t flag = 1;
};
