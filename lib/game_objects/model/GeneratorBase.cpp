// The generator and its parts.
#include "game_objects/model/GeneratorBase.h"

// Two kinds of map object that differ in the type code they add to those MapObject accepts; both
// ignore events.
GeneratorBase::GeneratorBase(GameObjectProperties* properties, uint16_t guid) : MapObject(properties, guid)
{
}

GeneratorBase::~GeneratorBase() = default;

bool GeneratorBase::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeGeneratorBase || MapObject::IsKindOf(type);
}

void GeneratorBase::ProcessEvent(int32_t, int32_t, int32_t)
{
}

// Gives 0 for any name, so the result doesn't tell a known name from an unknown one.
int32_t GeneratorBase::GetSlotIndexByName(InternedName) const
{
    return 0;
}

GeneratorPart::GeneratorPart(GameObjectProperties* properties, uint16_t guid) : MapObject(properties, guid)
{
}

GeneratorPart::~GeneratorPart() = default;

bool GeneratorPart::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeGeneratorPart || MapObject::IsKindOf(type);
}

void GeneratorPart::ProcessEvent(int32_t, int32_t, int32_t)
{
}

// As for the generator, the answer is 0 whatever the name.
int32_t GeneratorPart::GetSlotIndexByName(InternedName) const
{
    return 0;
}
