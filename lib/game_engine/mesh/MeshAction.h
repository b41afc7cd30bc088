// The behaviour of one placed mesh item beyond standing still: door states, its animated sequence, its
// effect keys and its own material overrides.
#pragma once

#include "game_engine/core/MyMem.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>

class CustomMaterial;
class LodCurve;
class MeshSequence;
class MeshState;
class MeshSystem;
class Skeleton;
struct Matrix;
struct MeshLodState;

// One per mesh state that needs it, made on the state's first need and released with it. The operations are
// virtual so that the state's tests can stand in for an action; until an operation is given its behaviour
// it answers plainly (no sequence, no key accepted).
class MeshAction {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshaction;
    static constexpr int32_t kScriptEventValues = 11;

    enum Flags : uint32_t {
        kRotating = 0x8,
        kHasMarkerEffects = 0x10,
        kOpen = 0x40,
        kClosed = 0x80,
        kOpening = 0x100,
        kClosing = 0x200,
        kAnimationPending = 0x400,
    };

    explicit MeshAction(MeshState& state) : meshState(&state) {}
    virtual ~MeshAction() = default;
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

    // The eleven values of a script event; the first is its kind.
    virtual bool TriggerScriptEvent(const int32_t* values)
    {
        (void)values;
        return false;
    }
    // The animated sequence of the mesh system, made on first use; the destroyed variant when asked and
    // present.
    virtual MeshSequence* GetSequence(MeshSystem* system, bool destroyed)
    {
        (void)system, (void)destroyed;
        return nullptr;
    }
    virtual MeshSequence* GetSequenceIfAny() { return nullptr; }
    // Before every drawing of the item.
    virtual void Update() { Poll(); }
    // Finishes a due opening or closing.
    virtual void Poll() {}
    virtual void Open() {}
    virtual void Close() {}
    virtual bool Trigger(InternedName key)
    {
        (void)key;
        return false;
    }
    virtual bool StopAnimation(InternedName key)
    {
        (void)key;
        return false;
    }
    // Effect keys of the action's two effect packages: true when either accepted the key.
    virtual bool FadeInKey(InternedName key, float value)
    {
        (void)key, (void)value;
        return false;
    }
    virtual bool FadeOutKey(InternedName key, float value)
    {
        (void)key, (void)value;
        return false;
    }
    virtual bool ToggleKey(InternedName key, float value)
    {
        (void)key, (void)value;
        return false;
    }
    virtual bool SetEmitterTimeScale(InternedName key, float scale)
    {
        (void)key, (void)scale;
        return false;
    }
    virtual void SetTfactor(uint32_t colour) { (void)colour; }
    // The action's custom material when it holds any override, else null.
    virtual CustomMaterial* GetCustomMaterial() { return nullptr; }
    // Takes the swaps of a surface effect (its tag; null for all) off the action's custom material.
    virtual void RemoveSurfaceEffect(CustomMaterial* itemCustom, const char* tag)
    {
        (void)itemCustom, (void)tag;
    }
    virtual void SetLodCurve(LodCurve* curve) { (void)curve; }
    // The effect markers of the skeleton, and the effect package of the base name, at the world transform.
    virtual void AttachMarkerEffects(const Skeleton* skeleton, const Matrix& world)
    {
        (void)skeleton, (void)world;
    }
    virtual void AttachNamedEffects(InternedName baseName, const Skeleton* skeleton, const Matrix& world)
    {
        (void)baseName, (void)skeleton, (void)world;
    }

    uint32_t flags = kClosed;
    MeshState* meshState = nullptr; // the owner
    // Owned: the target of the item's surface effects.
    CustomMaterial* customMaterial = nullptr;
    // The level-of-detail record the item is drawn with, or null.
    MeshLodState* lodState = nullptr;

private:
    static inline Maker s_maker = nullptr;
};
