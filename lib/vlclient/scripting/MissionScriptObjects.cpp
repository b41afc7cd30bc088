// Mission script engine: the builders of the object and avatar keywords.
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/ObjectEvents.h"

namespace {

// Makes the event (which joins the engine's events), names it and appends it to the root.
template <class Event> Event* AppendObjectEvent(MissionScript& engine, const char* name)
{
    // The event becomes a child of the root before the calling builder has filled its fields, so
    // it is complete only once that builder returns. Children are added in call order.
    auto* event = new Event();
    event->SetName(InternedName(name));
    engine.rootEvent->AddChild(event);
    return event;
}

} // namespace

// Only records the request in an event; the three coordinates are joined into one position.
void MissionScript::BuildCreateObject(const std::string& className, float x, float y, float z, int32_t guid,
                                      int32_t quantity)
{
    auto* event = AppendObjectEvent<CreateObjectEvent>(*this, "$create_object");
    event->className = className;
    event->position = {x, y, z};
    event->guid = guid;
    event->quantity = quantity;
}

// Empire, gender and armor are neighbouring parameters of the same type, so a swapped pair would
// still compile. Their order has to match the "trrrittti" shape of the keyword.
void MissionScript::BuildCreateAvatar(const std::string& name, float x, float y, float z, int32_t guid,
                                      const std::string& empire, const std::string& gender,
                                      const std::string& armor, int32_t face)
{
    auto* event = AppendObjectEvent<CreateAvatarEvent>(*this, "$create_avatar");
    event->avatarName = name;
    event->position = {x, y, z};
    event->guid = guid;
    event->empireTag = empire;
    event->gender = gender;
    event->armorType = armor;
    event->faceId = face;
}

void MissionScript::BuildSetAvatarArmor(int32_t guid, const std::string& armor)
{
    auto* event = AppendObjectEvent<SetAvatarArmorEvent>(*this, "$set_avatar_armor");
    event->guid = guid;
    event->armorType = armor;
}

void MissionScript::BuildSetAvatarName(int32_t guid, const std::string& name)
{
    auto* event = AppendObjectEvent<SetAvatarNameEvent>(*this, "$set_avatar_name");
    event->guid = guid;
    event->avatarName = name;
}

void MissionScript::BuildSetEmpire(int32_t guid, const std::string& empire)
{
    auto* event = AppendObjectEvent<SetEmpireEvent>(*this, "$set_empire");
    event->guid = guid;
    // The empire is kept as the script's text and is not turned into a number here, unlike the
    // integer filter of BuildSetPosition.
    event->empireTag = empire;
}

void MissionScript::BuildSetOrientation(int32_t guid, int32_t angle)
{
    auto* event = AppendObjectEvent<SetOrientationEvent>(*this, "$set_orientation");
    event->guid = guid;
    event->angle = angle;
}

void MissionScript::BuildSetPosition(int32_t guid, float x, float y, float z, int32_t empire)
{
    // The event keeps the name its builder has always given it.
    auto* event = AppendObjectEvent<SetPositionEvent>(*this, "$set_Position");
    event->guid = guid;
    event->position = {x, y, z};
    // This is -1 when the script line has no fifth argument.
    event->empireFilter = empire;
}

// A line without an argument arrives here with kOfflineAvatarId, the default set during
// conversion.
void MissionScript::BuildDestroyObject(int32_t guid)
{
    AppendObjectEvent<DestroyObjectEvent>(*this, "$destroy_object")->guid = guid;
}

// A line that gives only the name arrives with waitOnly false.
void MissionScript::BuildAddCertification(const std::string& name, bool waitOnly)
{
    auto* event = AppendObjectEvent<AddCertificationEvent>(*this, "$add_certification");
    event->certificationName = name;
    event->waitOnly = waitOnly;
}
