// Applies the world server's object-create messages to the object manager: each creates an object with its
// whole description and children and puts it under its parent.
#pragma once

#include <cstdint>

class GameObject;
class GameObjectManager;
class ObjectCreateMessage;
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

private:
    // Destroys the object of a failed read with its children, and every object the read created that did not
    // reach a parent.
    void DiscardFailedRead(GameObject* object, uint16_t guid, const ObjectDescriptionRead& read);

    GameObjectManager* mManager;
};
