// The record of a game object event, made on the stack by whoever raises the event, and the payload records
// of the events that carry values.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/model/game_object_events.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class AvatarArmor;
class GameObject;

class GameObjectEvent {
public:
    GameObjectEvent(GameObject* eventObject, int32_t eventId) : object(eventObject), id(eventId) {}
    virtual ~GameObjectEvent() = default;

    // The object the event is about; null for the events that have none.
    GameObject* object;
    int32_t id;
};

// Event 0.
class ControlledObjectChangedEvent : public GameObjectEvent {
public:
    ControlledObjectChangedEvent(GameObject* next, GameObject* previous)
        : GameObjectEvent(next, kEventControlledObjectChanged), newObject(next), previousObject(previous)
    {
    }

    GameObject* newObject;
    GameObject* previousObject;
};

// Event 3.
class GuidEvent : public GameObjectEvent {
public:
    GuidEvent(int32_t eventId, uint16_t eventGuid) : GameObjectEvent(nullptr, eventId), guid(eventGuid) {}

    uint16_t guid;
};

// Events 8 and 11 (the child and its slot) and 30 (the occupant and the slot).
class ChildEvent : public GameObjectEvent {
public:
    ChildEvent(GameObject* parent, int32_t eventId, GameObject* eventChild, int32_t eventSlot)
        : GameObjectEvent(parent, eventId), child(eventChild), slot(eventSlot)
    {
    }

    GameObject* child;
    int32_t slot;
};

// Event 9, about the child.
class SlotChangeEvent : public GameObjectEvent {
public:
    SlotChangeEvent(GameObject* child, int32_t eventId, int32_t fromSlot, int32_t toSlot)
        : GameObjectEvent(child, eventId), oldSlot(fromSlot), newSlot(toSlot)
    {
    }

    int32_t oldSlot;
    int32_t newSlot;
};

// Event 10, about the parent.
class ChildSlotChangeEvent : public GameObjectEvent {
public:
    ChildSlotChangeEvent(GameObject* parent, int32_t eventId, GameObject* eventChild, int32_t fromSlot,
                         int32_t toSlot)
        : GameObjectEvent(parent, eventId), child(eventChild), oldSlot(fromSlot), newSlot(toSlot)
    {
    }

    GameObject* child;
    int32_t oldSlot;
    int32_t newSlot;
};

// Event 21.
class ParentChangeEvent : public GameObjectEvent {
public:
    ParentChangeEvent(GameObject* child, int32_t eventId, GameObject* fromParent, int32_t fromSlot,
                      GameObject* toParent, int32_t toSlot)
        : GameObjectEvent(child, eventId), oldParent(fromParent), oldSlot(fromSlot), newParent(toParent),
          newSlot(toSlot)
    {
    }

    GameObject* oldParent;
    int32_t oldSlot;
    GameObject* newParent;
    int32_t newSlot;
};

// Events 16, 24, 74 and 81: the old value.
class FloatValueEvent : public GameObjectEvent {
public:
    FloatValueEvent(GameObject* eventObject, int32_t eventId, float eventValue)
        : GameObjectEvent(eventObject, eventId), value(eventValue)
    {
    }

    float value;
};

// Events 38, 52, 63, 65, 91, 102 and 109.
class IntValueEvent : public GameObjectEvent {
public:
    IntValueEvent(GameObject* eventObject, int32_t eventId, int32_t eventValue)
        : GameObjectEvent(eventObject, eventId), value(eventValue)
    {
    }

    int32_t value;
};

// Events 116, 120 and 121: a state's new and old values.
class StateTransitionEvent : public GameObjectEvent {
public:
    StateTransitionEvent(GameObject* eventObject, int32_t eventId, int32_t next, int32_t previous)
        : GameObjectEvent(eventObject, eventId), newState(next), oldState(previous)
    {
    }

    int32_t newState;
    int32_t oldState;
};

// Events 32 and 142: the other object of the event.
class RelatedObjectEvent : public GameObjectEvent {
public:
    RelatedObjectEvent(GameObject* eventObject, int32_t eventId, GameObject* otherObject)
        : GameObjectEvent(eventObject, eventId), other(otherObject)
    {
    }

    GameObject* other;
};

// Events 39, 89 and 101: the new value.
class BoolValueEvent : public GameObjectEvent {
public:
    BoolValueEvent(GameObject* eventObject, int32_t eventId, bool eventValue)
        : GameObjectEvent(eventObject, eventId), value(eventValue)
    {
    }

    bool value;
};

// Event 27.
class StateChangeEvent : public GameObjectEvent {
public:
    StateChangeEvent(GameObject* owner, int32_t eventId, int32_t eventStateId, bool eventAdded)
        : GameObjectEvent(owner, eventId), stateId(eventStateId), added(eventAdded)
    {
    }

    int32_t stateId;
    bool added;
};

// Event 28.
class StateProgressEvent : public GameObjectEvent {
public:
    StateProgressEvent(GameObject* owner, int32_t eventId, int32_t eventStateId, int32_t eventValue)
        : GameObjectEvent(owner, eventId), stateId(eventStateId), value(eventValue)
    {
    }

    int32_t stateId;
    int32_t value;
};

// Event 35.
class InteractionChangeEvent : public GameObjectEvent {
public:
    InteractionChangeEvent(GameObject* eventObject, int32_t eventId, GameObject* from, GameObject* to)
        : GameObjectEvent(eventObject, eventId), oldObject(from), newObject(to)
    {
    }

    GameObject* oldObject;
    GameObject* newObject;
};

// Event 36.
class MembershipEvent : public GameObjectEvent {
public:
    MembershipEvent(GameObject* eventObject, int32_t eventId, bool eventMember, int32_t eventKey)
        : GameObjectEvent(eventObject, eventId), member(eventMember), key(eventKey)
    {
    }

    bool member;
    int32_t key;
};

// Event 144: a capture terminal's hacking empire before and after.
class HackStateEvent : public GameObjectEvent {
public:
    HackStateEvent(GameObject* eventObject, int32_t eventId, int32_t previous, int32_t next)
        : GameObjectEvent(eventObject, eventId), previousEmpire(previous), newEmpire(next)
    {
    }

    int32_t previousEmpire;
    int32_t newEmpire;
};

// Event 156: the deployable (null when the counts were reset) and the change: 0 counted, 1 uncounted, -1
// reset.
class DeployableEvent : public GameObjectEvent {
public:
    static constexpr int32_t kAdded = 0;
    static constexpr int32_t kRemoved = 1;
    static constexpr int32_t kReset = -1;

    DeployableEvent(GameObject* building, int32_t eventId, GameObject* eventDeployable, int32_t eventChange)
        : GameObjectEvent(building, eventId), deployable(eventDeployable), change(eventChange)
    {
    }

    GameObject* deployable;
    int32_t change;
};

// Event 47: the armour now worn (null when the manager had none for the class).
class ArmorChangedEvent : public GameObjectEvent {
public:
    ArmorChangedEvent(GameObject* avatar, int32_t eventId, AvatarArmor* newArmor)
        : GameObjectEvent(avatar, eventId), armor(newArmor)
    {
    }

    AvatarArmor* armor;
};

// Events 51 and 64: the old experience.
class UnsignedValueEvent : public GameObjectEvent {
public:
    UnsignedValueEvent(GameObject* eventObject, int32_t eventId, uint32_t eventValue)
        : GameObjectEvent(eventObject, eventId), value(eventValue)
    {
    }

    uint32_t value;
};

// Event 61: a certification added (true) or removed.
class CertificationEvent : public GameObjectEvent {
public:
    CertificationEvent(GameObject* avatar, int32_t eventId, bool eventAdded, InternedName certification)
        : GameObjectEvent(avatar, eventId), added(eventAdded), name(certification)
    {
    }

    bool added;
    InternedName name;
};

// Event 70: the old linked value.
class LinkedValueEvent : public GameObjectEvent {
public:
    LinkedValueEvent(GameObject* eventObject, int32_t eventId, uintptr_t previous)
        : GameObjectEvent(eventObject, eventId), value(previous)
    {
    }

    uintptr_t value;
};

// Event 77: first-time experience events that happened, and the object they happened with.
class FirstTimeEventsEvent : public GameObjectEvent {
public:
    FirstTimeEventsEvent(GameObject* avatar, int32_t eventId, std::vector<InternedName> eventNames,
                         GameObject* eventSubject)
        : GameObjectEvent(avatar, eventId), names(std::move(eventNames)), subject(eventSubject)
    {
    }

    std::vector<InternedName> names;
    GameObject* subject;
};

// Events 78 (an object's experience event, by name) and 108 (a notice about an object; the name "null").
class SubjectEvent : public GameObjectEvent {
public:
    SubjectEvent(GameObject* eventObject, int32_t eventId, GameObject* eventSubject, InternedName eventName)
        : GameObjectEvent(eventObject, eventId), subject(eventSubject), name(eventName)
    {
    }

    GameObject* subject;
    InternedName name;
};

// Events 86 (slot, type, active), 87 (slot, type, or -1 when removed) and 88 (slot, enabled; type of the
// slot).
class ImplantEvent : public GameObjectEvent {
public:
    ImplantEvent(GameObject* avatar, int32_t eventId, int32_t eventSlot, int32_t eventType, bool eventFlag)
        : GameObjectEvent(avatar, eventId), slot(eventSlot), implantType(eventType), flag(eventFlag)
    {
    }

    int32_t slot;
    int32_t implantType;
    bool flag;
};

// Events 135 (the object hit, contact point and normal), 136 (the object hit or null, and the projectile's
// position as the point) and 139 (the normal only).
class ProjectileImpactEvent : public GameObjectEvent {
public:
    ProjectileImpactEvent(GameObject* projectile, int32_t eventId, GameObject* hitObject, const Vector3d& at,
                          const Vector3d& surfaceNormal)
        : GameObjectEvent(projectile, eventId), hit(hitObject), point(at), normal(surfaceNormal)
    {
    }

    GameObject* hit;
    Vector3d point;
    Vector3d normal;
};

// Event 84: the item now in the avatar's hands and the one it held before (either may be null).
class HeldObjectEvent : public GameObjectEvent {
public:
    HeldObjectEvent(GameObject* avatar, int32_t eventId, GameObject* next, GameObject* previous)
        : GameObjectEvent(avatar, eventId), newObject(next), oldObject(previous)
    {
    }

    GameObject* newObject;
    GameObject* oldObject;
};

// Event 90: the favourite's index and a copy of its name (empty when it was cleared).
class FavoriteEvent : public GameObjectEvent {
public:
    FavoriteEvent(GameObject* avatar, int32_t eventId, int32_t favoriteIndex, std::u16string favoriteName)
        : GameObjectEvent(avatar, eventId), index(favoriteIndex), name(std::move(favoriteName))
    {
    }

    int32_t index;
    std::u16string name;
};

// Event 103: the shortcut's index, its kind and three texts, and the index again as its slot number.
class ShortcutEvent : public GameObjectEvent {
public:
    ShortcutEvent(GameObject* avatar, int32_t eventId, int32_t shortcutIndex, int32_t shortcutKind,
                  std::string first, std::string second, std::string third)
        : GameObjectEvent(avatar, eventId), index(shortcutIndex), kind(shortcutKind), text1(std::move(first)),
          text2(std::move(second)), text3(std::move(third)), slot(shortcutIndex)
    {
    }

    int32_t index;
    int32_t kind;
    std::string text1;
    std::string text2;
    std::string text3;
    int32_t slot;
};
