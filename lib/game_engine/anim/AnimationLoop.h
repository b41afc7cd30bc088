// The controls of one running loop: one control for an ordinary entry, nine for a grid of reference poses
// blended by a two-dimensional position.
#pragma once

#include "game_engine/core/MyMemKind.h"

#include <cstdint>

class AnimationPackageEntry;
class AnimationSystem;
class BoneTemplate;
class MeshControl;
class MeshSequence;

// Made by its animation system through the memory manager. A grid's centre (slot 0) has the lowest layer, so
// it writes the pose and the others blend over it in layer order, corners (slots 2, 4, 6, 8) before edges.
// An overlay loop plays its controls once, a layer above everything else.
class AnimationLoop {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::AnimationLoop;
    static constexpr int kSlotCount = 9;
    // Grid blend positions are in 1/4096 units: 4096 is full deflection.
    static constexpr int32_t kFullDeflection = 4096;

    // Takes the entry's controls from the sequence, owned by owner, and activates them; IsActivated reports
    // whether the control of slot 0 runs. A grid builds no further slot once slot 0 failed; a failing slot
    // stays empty.
    AnimationLoop(AnimationPackageEntry* entry, MeshSequence* sequence, AnimationSystem* owner, bool overlay,
                  BoneTemplate* boneTemplate);
    AnimationLoop(const AnimationLoop&) = delete;
    AnimationLoop& operator=(const AnimationLoop&) = delete;

    bool IsActivated() const { return m_activated; }
    bool IsGrid() const { return m_grid; }
    bool IsOverlay() const { return m_overlay; }
    AnimationPackageEntry* GetEntry() const { return m_entry; }
    MeshControl* GetSlot(int slot) const { return m_slots[slot]; }
    float GetSpeed() const { return m_speed; }

    // Weights the grid's slots by the position (x, y): the centre always 1, the edges and corners by the
    // deflection towards them; weights under 0.005 take a control out of the sequence's influences. All
    // slots are put at the elapsed time of slot 0. False when slot 0 did not run; true without change for an
    // ordinary loop or the position of the last call.
    bool SetBlend(int32_t x, int32_t y);
    // The loop's speed, given to every control.
    void SetSpeed(float speed);
    void SetFadeOutTime(float seconds);
    // Limits every control's fade-out time to at most seconds.
    void CapFadeOutTime(float seconds);
    // Every control with its owner cleared: stopped (fading out), or released at once; the slots empty.
    void StopControls();
    void ReleaseControls();
    // Empties the slot of a control that is being released on its own; true when the loop held it.
    bool Forget(const MeshControl* control);

private:
    AnimationPackageEntry* m_entry;
    MeshControl* m_slots[kSlotCount] = {};
    int32_t m_lastX = kFullDeflection;
    int32_t m_lastY = -kFullDeflection;
    bool m_grid = false;
    bool m_activated = false;
    float m_speed = 1.0f;
    bool m_overlay;
};
