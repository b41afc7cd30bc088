// A live effect package: the effects of one definition bound to one object, switched by index or by key.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/effects/EffectPackageEffect.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <memory>
#include <vector>

struct Matrix;
struct Quaternion;

// The slot index is the effect index of the engine interface. An index at or beyond the slot count does
// nothing and answers false, -1 or null. Key operations act on every slot of the key (TriggerEffect on the
// first only) and answer whether any slot matched.
class EffectPackage {
public:
    EffectPackage(InternedName packageName, int32_t packageId, MeshSequence* sequence,
                  ScriptEventReceiver* receiver);
    // Releases every slot's instance and leaves its sequence's list.
    ~EffectPackage();
    EffectPackage(const EffectPackage&) = delete;
    EffectPackage& operator=(const EffectPackage&) = delete;

    // A slot bound to the package's sequence at the bone (the effector looked up, its lasting instance made).
    void AddBoneSlot(InternedName key, InternedName effectorName, int32_t bone);
    // A slot placed at a point with angles and no parent, recording the bone.
    void AddPlacedSlot(InternedName key, InternedName effectorName, int32_t bone, const Vector3d& at,
                       const int32_t placedAngles[3]);
    // An effect bone "ef_<effector>_<number>[_<end>]" at its point and rotation under the transform (none:
    // the point as it is): a lasting instance at one point, or between the "_a" and "_b" ends once both are
    // known. False for a name without "ef_" or without an infinite effector of the parsed name.
    bool AddEmbeddedEffect(const char* markerName, const Vector3d& point, const Quaternion& rotation,
                           const Matrix* transform);
    // Every slot lets go of its instance and is deleted.
    void ClearSlots();

    int32_t GetEffectIndex(InternedName key) const;
    const char* GetActualEffectName(int32_t index) const;
    int32_t GetBoneIndex(int32_t index) const;
    bool IsInfinite(int32_t index) const;
    bool ToggleEffect(int32_t index);
    void FadeIn(int32_t index, float seconds);
    void FadeOut(int32_t index, float seconds);
    void ChangeEmitter(int32_t index, float interval);
    void SetRawColor(int32_t index, uint32_t colour);
    void SetModulateColor(int32_t index, uint32_t colour);
    void SetWorldPosition(int32_t index, const Vector3d& position);
    void SetWorldPositionAndOrientation(int32_t index, const Vector3d& position, const int32_t newAngles[3]);

    bool TriggerEffect(InternedName key);
    bool FadeInKey(InternedName key, float seconds);
    bool ToggleKey(InternedName key, float seconds);
    bool FadeOutKey(InternedName key, float seconds);
    bool SetIntervalScaleKey(InternedName key, float scale);

    void FadeInAll(float seconds);
    void FadeOutAll(float seconds);

    // The sequence is going: the slots let go of their instances and the package forgets it.
    void DetachSequence(MeshSequence* sequence);
    // Once per engine frame (a second call in the same frame does nothing): every slot steps.
    void Update(int32_t frame, const Vector3d& camera, float frameTime);

    InternedName GetName() const { return m_name; }
    int32_t GetId() const { return m_id; }
    MeshSequence* GetMeshSequence() const { return m_sequence; }
    size_t GetSlotCount() const { return m_slots.size(); }
    EffectPackageEffect* GetSlot(int32_t index) const;
    EngineHandle* GetHandle() { return &m_handle; }

private:
    EffectPackageEffect& NewSlot(InternedName key, InternedName effectorName, int32_t bone);
    // The slot's instance, or null for a bad index or a slot without one.
    Effect* InstanceAt(int32_t index) const;

    InternedName m_name;
    int32_t m_lastUpdateFrame = -1;
    int32_t m_id = 0;
    std::vector<std::unique_ptr<EffectPackageEffect>> m_slots;
    MeshSequence* m_sequence = nullptr;
    ScriptEventReceiver* m_eventReceiver = nullptr;
    EngineHandle m_handle{this, EHT_EFFECT_PACKAGE};
};
