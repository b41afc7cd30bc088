// Applies the world server's object messages to the object manager: creation with the object's whole
// description and children under its parent, deletion, the held object, avatar and projectile states, and
// the dispatch of a raw message by its type.
#pragma once

#include <cstddef>
#include <cstdint>

class GameObject;
class GameObjectManager;
class ObjectCreateMessage;
class ObjectDeleteMessage;
class ObjectHeldMessage;
class PlayerStateMessage;
class ProjectileStateMessage;
struct ObjectDescriptionRead;

class GameObjectNetMessageInterpreter {
public:
    explicit GameObjectNetMessageInterpreter(GameObjectManager* manager) : mManager(manager) {}
    virtual ~GameObjectNetMessageInterpreter();

    // Types 23 and 24: creates the object of the message's class under its guid, reads its description
    // (detailed for type 24; without position block under a parent) and adds it to its parent when the
    // parent exists. Null for an unknown class code or a failed creation (the manager logs why), and when the
    // description fails to read: the object and every object its read created are then destroyed again and
    // the failure logged. A description cut short throws BitStream::EBufferUnderflow after that clean-up.
    GameObject* OnReceive(ObjectCreateMessage& message);
    // Type 25: destroys the object with its children; an unknown guid is logged.
    void OnReceive(ObjectDeleteMessage& message);
    // Type 49: the avatar holds the carried object in the slot; an empty or out-of-range slot changes
    // nothing; an unknown guid or an object that is no avatar is logged.
    void OnReceive(ObjectHeldMessage& message);
    // Type 8: the avatar's position, heading, view angles, crouching, anchoring and path index; an unknown
    // guid or an object that is no avatar is logged.
    void OnReceive(PlayerStateMessage& message);
    // Type 61: the projectile takes the server's state; an unknown guid or an object that is no projectile is
    // logged.
    void OnReceive(ProjectileStateMessage& message);
    // Unpacks a raw message and hands it to its handler: types 8, 23, 24, 25, 49 and 61 are applied, 12, 27
    // and 54 only unpacked, every other type ignored. A message cut short throws BitStream::EBufferUnderflow
    // after its message object is freed.
    void Receive(const uint8_t* bytes, size_t length);

private:
    // Destroys the object of a failed read with its children, and every object the read created that did not
    // reach a parent.
    void DiscardFailedRead(GameObject* object, uint16_t guid, const ObjectDescriptionRead& read);

    GameObjectManager* mManager;
};
