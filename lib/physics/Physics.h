// A physics instance: the simulated bodies of one game object, made and released by the physics factory.
#pragma once

// The factory holds instances through this interface and deletes them when they are released.
class Physics {
public:
    virtual ~Physics() = default;
};
