// One animation influence on a mesh sequence: an animation bound to the sequence's bones with its own clock,
// speed, repeat count, weight, fades and layer.
#pragma once

#include "game_engine/anim/BoneKey.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <vector>

class Animation;
class AnimationSystem;
class BoneTemplate;
class MeshSequence;

// Controls live in a fixed pool of their sequence. An animation system takes one for every animation it
// starts and hears of its release, its cycle points and its notify time; a control without owner poses the
// bones once. Every frame the sequence advances its active controls in layer order; each samples its
// animation's tracks at its own time and blends the samples into the bones' poses with its weight. Times are
// seconds of animation time: the frame step scaled by the speed.
class MeshControl {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshcontrol;

    enum Flags : uint32_t {
        kInitialised = 0x1, // set with kLooping by Init; nothing reads it
        kFadingOut = 0x2,
        kFadingIn = 0x4,
        kActive = 0x8,          // in the sequence's influences
        kLooping = 0x10,        // more than one pass: sample times wrap instead of being clamped
        kFrozenAtEnd = 0x20,    // pose at the end once, then release
        kHold = 0x40,           // at the end time pose at the end once, then release
        kHalfSignalled = 0x80,  // the half-cycle OnCycle of this pass was sent
        kNotifyPending = 0x100, // OnTimeReached is due once the elapsed time passes the notify time
        kFrozenAtTime = 0x200,  // pose at the elapsed time once, then release
        kReleaseQueued = 0x400, // in the sequence's release list
    };

    // A repeat count that never ends in practice.
    static constexpr float kEndless = 1e9f;
    // Below this a weight takes the control out of the influences.
    static constexpr float kMinimumWeight = 0.005f;

    // One animated bone: its track, its bone, its weight and the last sample.
    struct Channel {
        int32_t track;
        int32_t bone;
        float weight;
        int32_t spare; // cleared at binding
        BoneKey sample;
    };

    MeshControl() = default;
    MeshControl(const MeshControl&) = delete;
    MeshControl& operator=(const MeshControl&) = delete;

    // Fills the defaults, stores the arguments, takes the next serial number and binds; the result of Bind.
    bool Init(InternedName animation, MeshSequence* sequence, AnimationSystem* owner,
              BoneTemplate* boneTemplate);
    // Loads the animation and builds one channel per bone with a track; false when the animation is missing,
    // has no tracks or no bone of the sequence has a track. The fade-out time becomes 0.2 x the duration.
    bool Bind();
    // Enters the influences, starts the clock at 0 and the fade-in from the start weight; false, with the
    // control released, when the sequence has no room.
    bool Activate();
    // Jumps to a time and a weight (limited to 0..2) without fading; below kMinimumWeight the control leaves
    // the influences, from it on it enters them, keeping its place in the pool either way. True.
    bool SetWeight(float weight, float time);
    // Looping when the count is above 1.
    void SetRepeat(float count);
    // Notifies the owner once the elapsed time passes fraction x duration.
    void SetNotifyFraction(float fraction);
    // The elapsed time alone; the cycle position stays.
    void SetElapsedTime(float time) { m_elapsed = time; }
    // The elapsed time, and the cycle position with it (its remainder by the duration).
    void SeekTo(float time);
    // Fades out over the fade-out time, moved one layer up so that it blends over its old layer, and is
    // released at the end; released at once when it cannot fade. Nothing once queued for release.
    void Stop();
    // Tells the owner first, then leaves the influences and goes back to the pool. A release from inside that
    // call is ignored.
    void Release();
    // One frame of dt seconds; first opens the sequence's blend for the frame.
    void Advance(float dt, bool first);
    // Advance on this control as the first, then on each of the count others.
    void AdvanceGroup(int32_t count, MeshControl* const* others, float dt);
    // The sequence's release of a listed control after the frame's step: releases it when it is still
    // queued (a control released meanwhile is not).
    void FinishQueuedRelease();

    void SetOwner(AnimationSystem* owner) { m_owner = owner; }
    AnimationSystem* GetOwner() const { return m_owner; }
    void SetSpeed(float speed) { m_speed = speed; }
    float GetSpeed() const { return m_speed; }
    // The sort key of the sequence's influences; change it only while the control is not active.
    void SetLayer(float layer) { m_layer = layer; }
    float GetLayer() const { return m_layer; }
    void SetTargetWeight(float weight) { m_targetWeight = weight; }
    void SetStartWeight(float weight) { m_startWeight = weight; }
    void SetFloorWeight(float weight) { m_floorWeight = weight; }
    void SetFadeInTime(float seconds) { m_fadeInTime = seconds; }
    void SetFadeOutTime(float seconds) { m_fadeOutTime = seconds; }
    float GetFadeOutTime() const { return m_fadeOutTime; }
    void AddFlags(uint32_t bits) { m_flags |= bits; }
    uint32_t GetFlags() const { return m_flags; }

    // True from Init to Release.
    bool IsInUse() const { return m_self != nullptr; }
    InternedName GetAnimationName() const { return m_animationName; }
    MeshSequence* GetSequence() const { return m_sequence; }
    int32_t GetSerial() const { return m_serial; }
    float GetElapsedTime() const { return m_elapsed; }
    float GetCycleTime() const { return m_cycle; }
    float GetEndTime() const { return m_endTime; }
    float GetDuration() const { return m_duration; }
    float GetWeight() const { return m_weight; }
    const std::vector<Channel>& GetChannels() const { return m_channels; }

    // Links of the sequence's free and in-use lists.
    MeshControl* next = nullptr;
    MeshControl* previous = nullptr;

private:
    // Into the release list; released at once when the list is full. False when the control is gone.
    bool QueueForRelease();
    // Every channel sampled at the time (clamped, no wrapping) and applied with its channel weight alone.
    void PoseAll(float time);
    float ClampToAnimation(float time) const;

    InternedName m_animationName;
    uint32_t m_flags = 0;
    int32_t m_serial = 0;
    AnimationSystem* m_owner = nullptr;
    float m_elapsed = 0.0f;
    float m_cycle = 0.0f;
    float m_endTime = 0.0f;
    float m_fadeOutStart = 0.0f;
    float m_speed = 1.0f;
    float m_duration = 0.0f;
    float m_halfDuration = 0.0f;
    float m_layer = 1.0f;
    float m_repeat = kEndless;
    float m_notifyTime = kEndless;
    float m_targetWeight = 1.0f;
    float m_weight = 0.0f;
    float m_weightRate = 0.0f;
    float m_fadeInTime = 0.1f;
    float m_fadeOutTime = 0.1f;
    float m_startWeight = 0.0f;
    float m_floorWeight = 0.0f;
    Animation* m_animation = nullptr;
    MeshSequence* m_sequence = nullptr;
    // Kept with their capacity between uses, so that a control taken again allocates nothing.
    std::vector<Channel> m_channels;
    MeshControl* m_self = nullptr;
    BoneTemplate* m_boneTemplate = nullptr;
    bool m_releasing = false;
};
