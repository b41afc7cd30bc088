// A projectile in flight, as the world client's hit senders read it.
#pragma once

#include "messages/MessageObject.h"

class GameObject;

// The projectile's game object with its definition and splash list, and who fired it.
class Projectile : public MessageProjectile {
public:
    // The game object of the one who fired it, or null.
    virtual GameObject* GetOwner() const = 0;
};
