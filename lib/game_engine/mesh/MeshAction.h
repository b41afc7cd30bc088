// The behaviour of one placed mesh item beyond standing still: door states, its animated sequence, its
// effect keys and its own material overrides.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/effects/EffectScriptEvent.h"
#include "game_engine/mesh/MeshSystem.h"
#include "utils/InternedName.h"

#include <cstdint>

class AnimationSystem;
class CustomMaterial;
class EffectPackage;
class LodCurve;
class MeshSequence;
class MeshState;
class Skeleton;
struct Matrix;

// One per mesh state that needs it, made on the state's first need and released with it. A door is closed,
// opening, open or closing; with an animated sequence its transitions play the package entries "open" and
// "close" and finish a second after they start, without one the flags switch at once. Animation requests
// wait for the next drawing of the item, which catches up on the time that passed. The action receives the
// script events of the effects of its two packages (the item's effect bones and the package of its name).
//
// The operations are virtual so that the state's tests can stand in for an action.
class MeshAction : public ScriptEventReceiver {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshaction;
    static constexpr float kTransitionSeconds = 1.0f;
    // Durations above this are no guide to where a late animation should start.
    static constexpr float kLongestCatchUp = 10000.0f;
    static constexpr float kMarkerFadeSeconds = 1.0f;

    enum Flags : uint32_t {
        kRotating = 0x8,
        kHasMarkerEffects = 0x10,
        kOpen = 0x40,
        kClosed = 0x80,
        kOpening = 0x100,
        kClosing = 0x200,
        kAnimationPending = 0x400,
    };

    // The custom material starts as a copy of the item's, when it has one.
    explicit MeshAction(MeshState& state);
    // Releases the packages, the animation system, both sequences and the custom material.
    ~MeshAction() override;
    MeshAction(const MeshAction&) = delete;
    MeshAction& operator=(const MeshAction&) = delete;

    // Makes an action through the installed maker (tests), else through the engine memory manager; null
    // without one.
    using Maker = MeshAction* (*)(MeshState& state);
    static MeshAction* Create(MeshState& state)
    {
        if (s_maker)
            return s_maker(state);
        MyMem* memory = MyMem::Get();
        return memory ? memory->New<MeshAction>(state) : nullptr;
    }
    static void Release(MeshAction* action)
    {
        if (MyMem* memory = MyMem::Get())
            memory->Delete(action);
    }
    // Registers a maker (null restores the default); returns the previous one.
    static Maker InstallMaker(Maker maker)
    {
        Maker previous = s_maker;
        s_maker = maker;
        return previous;
    }

    void TriggerScriptEvent(const EffectScriptEvent& event) override { HandleScriptEvent(event); }
    // Rotation and spin (true when it changed something), or an effect key, interior lighting, surface
    // effect or animation request through the mesh state (false).
    virtual bool HandleScriptEvent(const EffectScriptEvent& event);
    // The animated sequence of the mesh system, made on first use when the system has skeletons (with its
    // animation system, "idle" requested when the package has it); the destroyed variant when asked and
    // present.
    virtual MeshSequence* GetSequence(MeshSystem* system, bool destroyed);
    virtual MeshSequence* GetSequenceIfAny() { return sequence; }
    // Before every drawing of the item: queues the packages, starts a pending animation and polls.
    virtual void Update();
    // Finishes a due opening or closing.
    virtual void Poll();
    virtual void Open();
    virtual void Close();
    // Requests the animation of the key for the next drawing; false when the package has no such key.
    virtual bool Trigger(InternedName key);
    // Cancels a pending request of the key, or stops what the last request started; false without an
    // animation system.
    virtual bool StopAnimation(InternedName key);
    // Effect keys of the action's two effect packages: true when either accepted the key.
    virtual bool FadeInKey(InternedName key, float value);
    virtual bool FadeOutKey(InternedName key, float value);
    virtual bool ToggleKey(InternedName key, float value);
    virtual bool SetEmitterTimeScale(InternedName key, float scale);
    virtual void SetTfactor(uint32_t colour);
    // The action's custom material when it holds any override, else null.
    virtual CustomMaterial* GetCustomMaterial();
    // Takes the swaps of a surface effect (its tag; null for all) off the action's custom material, or off
    // the sequence's.
    virtual void RemoveSurfaceEffect(CustomMaterial* itemCustom, const char* tag);
    virtual void SetLodCurve(LodCurve* curve);
    // The effect markers of the skeleton, and the effect package of the base name, at the world transform.
    virtual void AttachMarkerEffects(const Skeleton* skeleton, const Matrix& world);
    virtual void AttachNamedEffects(InternedName baseName, const Skeleton* skeleton, const Matrix& world);

    uint32_t flags = kClosed;
    float spinFactor = 1.0f;
    int32_t rotationAngles[3] = {0, 0, 0}; // engine angle units
    float rotationAccumulators[3] = {0.0f, 0.0f, 0.0f};
    MeshSequence* sequence = nullptr;          // owned
    MeshSequence* destroyedSequence = nullptr; // owned
    AnimationSystem* animationSystem = nullptr;
    EffectPackage* markerPackage = nullptr; // owned
    EffectPackage* namedPackage = nullptr;  // owned
    MeshState* meshState = nullptr;         // the owner
    float transitionEnd = 0.0f;             // engine clock seconds
    // Owned: the target of the item's surface effects.
    CustomMaterial* customMaterial = nullptr;
    // The level-of-detail record the item is drawn with, or null.
    MeshLodState* lodState = nullptr;
    float pendingTime = 0.0f;
    InternedName pendingKey{"null"};

private:
    void CreateSequence(MeshSystem& system);
    void Request(InternedName key);

    EngineHandle m_animationHandle{nullptr, EHT_RELEASED};
    MeshLodState m_lod;

    static inline Maker s_maker = nullptr;
};
