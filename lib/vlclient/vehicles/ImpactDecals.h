// The fading of the impact decals on a client object: those on its own meshes, or, for a placed object, the
// bullet and broken-glass decals of the world near it.
#pragma once

class ClientGameObject;

class ImpactDecals {
public:
    // Weakens the object's decals by the amount (strength 0..100): on its first mesh sequence when it has one
    // and is not a placed object with a world mesh state; otherwise the world decals "decal_terminalbullet"
    // and "decal_glassbreaka" within its sphere pack's radius; nothing without either.
    static void Fade(ClientGameObject& object, float amount);
};
