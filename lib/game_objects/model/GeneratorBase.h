// A facility generator and its parts (computer and batteries): placed objects that take no commands.
#pragma once

#include "game_objects/model/MapObject.h"

#include <cstdint>

class GeneratorBase : public MapObject {
public:
    GeneratorBase(GameObjectProperties* properties, uint16_t guid);
    ~GeneratorBase() override;

    // True for 0, 7 and 22.
    bool IsKindOf(GameObjectTypeId type) const override;
    // Every command is ignored.
    void ProcessEvent(int32_t type, int32_t first, int32_t second) override;
    int32_t GetSlotIndexByName(InternedName name) const override;
};

// "GS_computer1", "GS_batt1" and "GS_batt2".
class GeneratorPart : public MapObject {
public:
    GeneratorPart(GameObjectProperties* properties, uint16_t guid);
    ~GeneratorPart() override;

    // True for 0, 7 and 23.
    bool IsKindOf(GameObjectTypeId type) const override;
    // Every command is ignored.
    void ProcessEvent(int32_t type, int32_t first, int32_t second) override;
    int32_t GetSlotIndexByName(InternedName name) const override;
};
