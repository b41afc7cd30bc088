// The door's commands and its open height.
#include "game_objects/model/Door.h"

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/ValueParsers.h"
#include "game_objects/model/GameObjectEvent.h"

#include <cmath>
#include <string>

// Keeps a door's open state, driven by queued commands, and reads its open height once in
// Initialize. ProcessEvent passes commands to Open and Close, which raise an event only when the
// state really changes.
Door::Door(GameObjectProperties* properties, uint16_t guid) : MapObject(properties, guid)
{
}

Door::~Door() = default;

bool Door::Initialize()
{
    const bool initialized = MapObject::Initialize();
    std::string text;
    float height = 0.0f;
    // A missing or unreadable height keeps the default of 3 and doesn't make Initialize fail; -4.5
    // becomes 4.5.
    if (mProperties->GetValueString(InternedName("player_open_door_height"), text) &&
        ParseFloat(text.c_str(), height))
        mOpenHeight = std::fabs(height);
    return initialized;
}

bool Door::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeDoor || MapObject::IsKindOf(type);
}

void Door::ProcessEvent(int32_t type, int32_t first, int32_t second)
{
    MapObject::ProcessEvent(type, first, second);
    if (type == kCommandOpen)
        Open();
    else if (type == kCommandClose)
        Close();
}

bool Door::IsDoor() const
{
    return true;
}

void Door::Open()
{
    if (mOpen != 0)
        return;
    // Set before the event goes out, so that observers asking IsOpen get the new state.
    mOpen = 1;
    RaiseEvent(kEventDoorOpened);
}

void Door::Close()
{
    if (mOpen == 0)
        return;
    mOpen = 0;
    RaiseEvent(kEventDoorClosed);
}
