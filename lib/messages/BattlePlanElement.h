// One drawing action of a shared battle plan, as battle-plan messages carry it and the battle-plan manager
// applies it.
#pragma once

#include <cstdint>
#include <string>

struct BattlePlanElement {
    // What the element does; the message carries the fields each action needs.
    enum Action : int32_t {
        kActionClear = 0,
        kActionLineStyle = 1,
        kActionLinePoint = 2,
        kActionEndLine = 3,
        kActionBeginErase = 4,
        kActionErase = 5,
        kActionSetText = 6,
        kActionRemoveText = 7,
        kActionPlanBegin = 8,
        kActionPlanEnd = 9,
        kActionRepublishChanged = 10,
        kActionRepublishAll = 11,
        kActionEditOn = 12,
        kActionEditOff = 13,
        kActionViewOn = 14,
        kActionViewOff = 15,
    };

    int32_t action = kActionClear;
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
