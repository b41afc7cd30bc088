// One effect of a live effect package: its key and effector, where it is bound, and the instance it keeps.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>

class Effect;
class Effector;
class MeshSequence;
class ScriptEventReceiver;

// A slot keeps a persistent instance when its effector is infinite (made hidden, shown by switching it on),
// and fires one-shot instances otherwise, which the effect system runs and frees on its own. Angles are
// engine angle units (16384 a turn).
struct EffectPackageEffect {
    enum Flag : uint32_t {
        kEndAKnown = 0x1,
        kEndBKnown = 0x2,
        kHasParent = 0x4,
        kInfinite = 0x8, // a persistent instance exists or will be rebuilt
        kEmbedded = 0x10,
        kBetweenEnds = 0x20,
        kSwitchedOn = 0x40,
    };

    EffectPackageEffect() = default;
    ~EffectPackageEffect() { Release(); }
    EffectPackageEffect(const EffectPackageEffect&) = delete;
    EffectPackageEffect& operator=(const EffectPackageEffect&) = delete;

    // Lets go of the instance: a spooled one goes back to the effect system at once, any other stops being
    // infinite and expires at its next update. Nothing without an instance.
    void Release();

    // The effector is looked up (logging a miss) and, when it is infinite, the persistent instance is made at
    // the slot's position and angles on its parent and bone.
    void Bind();
    // A new persistent instance of the effector in the slot's place (between its ends for a two-point slot):
    // hidden unless switched on, with the receiver and the key. Null when the effect system refuses.
    Effect* CreatePersistent(int mode);
    // Fires a one-shot of the effector in the slot's place; shown only while switched on. Not kept.
    Effect* FireOneShot();
    // The slot's instance, or a fired one-shot when it has none.
    Effect* InstanceOrOneShot() { return instance ? instance : FireOneShot(); }

    // Switches the slot: a one-shot fired and shown, or the instance faded in or out over half a second.
    // The new state.
    bool Switch();
    void FadeIn(float seconds);
    void FadeOut(float seconds);
    // Fades in when there is no instance or it is hidden, otherwise fades out.
    void Toggle(float seconds);

    // One frame: rebuilds the instance of a recompiled effector, then runs a shown instance.
    void Update(const Vector3d& camera, float frameTime);

    InternedName key;
    InternedName effectorName;
    int32_t markerNumber = 0;
    int32_t markerEnd = 0; // 0 one point, 1 end "a", 2 end "b"
    Effect* instance = nullptr;
    Effector* effector = nullptr;
    uint32_t flags = 0;
    Vector3d position; // the extent (horizontal distance, 0, 0) for a slot between two ends
    Vector3d endA;
    Vector3d endB;
    int32_t angles[3] = {0, 0, 0};
    MeshSequence* parent = nullptr;
    int32_t boneIndex = 0;
    int32_t seenRevision = -1;
    ScriptEventReceiver* eventReceiver = nullptr;

private:
    // Hidden unless switched on, with the receiver and the key name.
    void Adopt(Effect& made) const;
};
