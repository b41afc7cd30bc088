// The events that populate a mission's world and shape its soldiers: objects and computer-controlled
// soldiers created, their armour, name, empire, heading and place set, objects destroyed and certifications
// granted. Most of them act through the "ic_" console commands, run as token lines.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "vlclient/scripting/ScriptEvent.h"

#include <cstdint>
#include <string>

// Creates an object of the class 1.0 above the ground found under the position, of the player's empire; an
// item (which has no physics to settle it) is laid on the ground, an "ams" starts deploying, a vehicle shows
// to the player.
class CreateObjectEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override;

    std::string className;
    Vector3d position;
    int32_t guid = 0;
    int32_t quantity = 1;
};

// Creates a computer-controlled soldier on the ground under the position, of the empire named by the tag
// ("EN": the one opposed to the player), dressed and named, showing to the player.
class CreateAvatarEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override;

    std::string avatarName;
    Vector3d position;
    int32_t guid = 0;
    std::string empireTag;
    std::string gender;
    std::string armorType;
    int32_t faceId = 0;
};

class SetAvatarArmorEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override;

    int32_t guid = 0;
    std::string armorType;
};

class SetAvatarNameEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override;

    int32_t guid = 0;
    std::string avatarName;
};

// "EN" names the empire opposed to the player; any other tag goes to "ic_setempire" as written.
class SetEmpireEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override;

    int32_t guid = 0;
    std::string empireTag;
};

// Turns the object to the heading (16384 units to the turn), keeping its other two angles.
class SetOrientationEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override;

    int32_t guid = 0;
    int32_t angle = 0;
};

// Moves the object, when it is of the filter's empire (-1: any), to the position as given.
class SetPositionEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override;

    int32_t guid = 0;
    Vector3d position;
    int32_t empireFilter = -1;
};

// Sets the health of the object (the player by default) to 0.
class DestroyObjectEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override { return std::string(); }

    int32_t guid = 15010;
};

// Grants the player the certification, or with waitOnly waits until the player holds it.
class AddCertificationEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override { return std::string(); }

    std::string certificationName;
    bool waitOnly = false;
};
