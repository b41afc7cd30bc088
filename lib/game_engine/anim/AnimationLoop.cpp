// Construction, grid weights and speed of a running loop.
#include "game_engine/anim/AnimationLoop.h"

#include "game_engine/anim/AnimationPackageEntry.h"
#include "game_engine/anim/MeshControl.h"
#include "game_engine/anim/MeshSequence.h"

#include <cstdlib>

namespace {

// Layers of the grid slots: the centre lowest, then the corners, then the edges.
constexpr float kGridLayers[AnimationLoop::kSlotCount] = {0.0f, 0.2f, 0.1f, 0.2f, 0.1f,
                                                          0.2f, 0.1f, 0.2f, 0.1f};
// Starting value for the grid of a loop that is not an overlay; SetFadeOutTime and CapFadeOutTime
// can replace it.
constexpr float kGridFadeOutTime = 0.3f;

} // namespace

// Starts one control for a plain entry, or up to nine for an entry flagged kLooping, whose weights
// SetBlend then steers. A slot keeps its control only if Activate succeeded; otherwise it is null,
// and the other methods skip it. m_activated follows slot 0 alone: without the centre the rest of
// the grid is not started, while a missing outer slot does no more than leave a gap.
AnimationLoop::AnimationLoop(AnimationPackageEntry* entry, MeshSequence* sequence, AnimationSystem* owner,
                             bool overlay, BoneTemplate* boneTemplate)
    : m_entry(entry), m_overlay(overlay)
{
    if (!(entry->flags & AnimationPackageEntry::kLooping)) {
        MeshControl* control = sequence->AllocControl(entry->animationName, owner, boneTemplate);
        if (!control)
            return;
        control->SetSpeed(m_speed);
        control->SetRepeat(overlay ? 1.0f : MeshControl::kEndless);
        m_activated = control->Activate();
        m_slots[0] = m_activated ? control : nullptr;
        return;
    }

    m_grid = true;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        MeshControl* control = sequence->AllocControl(entry->GetRefAnimationName(slot), owner, boneTemplate);
        bool running = false;
        if (control) {
            // Grid controls start at speed 1.0; SetSpeed gives them the loop's speed afterwards.
            control->SetSpeed(1.0f);
            control->SetTargetWeight(0.0f);
            // The extra 1.0 puts an overlay's grid on layers 1.0 to 1.2, above the 0 to 0.2 of a
            // loop that is not an overlay.
            control->SetLayer(kGridLayers[slot] + (overlay ? 1.0f : 0.0f));
            control->SetFloorWeight(0.0f);
            if (overlay) {
                control->SetRepeat(1.0f);
                control->SetFadeInTime(0.0f);
                control->SetFadeOutTime(0.0f);
            } else {
                control->SetRepeat(MeshControl::kEndless);
                control->SetFadeOutTime(kGridFadeOutTime);
            }
            running = control->Activate();
        }
        m_slots[slot] = running ? control : nullptr;
        if (slot == 0) {
            m_activated = running;
            if (!running)
                return;
        }
    }
}

bool AnimationLoop::SetBlend(int32_t x, int32_t y)
{
    if (!m_activated)
        return false;
    if (!m_grid || (x == m_lastX && y == m_lastY))
        return true;
    // The caller's values are stored ahead of RemapBlend, so the test above compares raw input
    // with raw input.
    m_lastX = x;
    m_lastY = y;
    if (m_entry->flags & AnimationPackageEntry::kRefPose)
        m_entry->RemapBlend(x, y);

    const float full = static_cast<float>(kFullDeflection);
    const float xPos = x > 0 ? x / full : 0.0f;
    const float xNeg = x <= 0 ? -x / full : 0.0f;
    const float xMid = 1.0f - std::abs(x) / full;
    const float yPos = y >= 0 ? y / full : 0.0f;
    const float yNeg = y < 0 ? -y / full : 0.0f;
    const float yMid = 1.0f - std::abs(y) / full;
    // The centre keeps weight 1 and the outer slots share the deflection. With x at half of full
    // and y at 0, slot 7 gets 0.5 * 1 and the other outer slots 0; with both at half, slots 5, 6
    // and 7 get 0.25 each.
    const float weights[kSlotCount] = {1.0f,        xMid * yNeg, xNeg * yNeg, xNeg * yMid, xNeg * yPos,
                                       xMid * yPos, xPos * yPos, xPos * yMid, xPos * yNeg};

    // The grid's controls stay in step: each takes the time of the centre.
    const float time = m_slots[0] ? m_slots[0]->GetElapsedTime() : 0.0f;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (!m_slots[slot])
            continue;
        // Input beyond full deflection makes the middle factors negative and the products large.
        // At 1.5 times full on both axes, slot 5 comes to -0.75 and is raised to 0, and slot 6
        // comes to 2.25 and is cut to 2.
        const float weight = weights[slot] < 0.0f ? 0.0f : weights[slot] > 2.0f ? 2.0f : weights[slot];
        m_slots[slot]->SetWeight(weight, time);
    }
    return true;
}

void AnimationLoop::SetSpeed(float speed)
{
    m_speed = speed;
    for (MeshControl* control : m_slots)
        if (control)
            control->SetSpeed(speed);
}

void AnimationLoop::SetFadeOutTime(float seconds)
{
    for (MeshControl* control : m_slots)
        if (control)
            control->SetFadeOutTime(seconds);
}

// Only shortens: a cap of 0.1 turns a fade of 0.3 into 0.1, while a cap of 0.5 leaves it at 0.3.
void AnimationLoop::CapFadeOutTime(float seconds)
{
    for (MeshControl* control : m_slots)
        if (control && control->GetFadeOutTime() > seconds)
            control->SetFadeOutTime(seconds);
}

void AnimationLoop::StopControls()
{
    for (MeshControl*& control : m_slots) {
        if (!control)
            continue;
        // The slot is emptied and the owner removed before Stop runs, so whatever Stop sets off
        // finds neither the control in this loop nor an owner to tell.
        MeshControl* stopping = control;
        control = nullptr;
        stopping->SetOwner(nullptr);
        stopping->Stop();
    }
}

void AnimationLoop::ReleaseControls()
{
    for (MeshControl*& control : m_slots) {
        if (!control)
            continue;
        // The order is that of StopControls; the slot must not keep a pointer to a control that
        // has been given up.
        MeshControl* releasing = control;
        control = nullptr;
        releasing->SetOwner(nullptr);
        releasing->Release();
    }
}

// Drops the pointer without stopping or releasing the control, and tells whether it was in this
// loop. m_activated does not change, even for the centre. A null argument would match the first
// empty slot and give true, so callers pass a real control.
bool AnimationLoop::Forget(const MeshControl* control)
{
    for (MeshControl*& slot : m_slots) {
        if (slot == control) {
            slot = nullptr;
            return true;
        }
    }
    return false;
}
