// The clock, fades and blending of one animation influence.
#include "game_engine/anim/MeshControl.h"

#include "game_engine/anim/Animation.h"
#include "game_engine/anim/AnimationClock.h"
#include "game_engine/anim/AnimationFactory.h"
#include "game_engine/anim/AnimationSystem.h"
#include "game_engine/anim/MeshSequence.h"

#include <cmath>

namespace {

// Runs one animation on a mesh: it keeps the clock, fades the weight, samples the bound tracks and
// blends them into the sequence. Init resets the control and Bind makes its channels; Activate
// then works out the end and fade times and joins the sequence's list. Advance moves the control
// each step until it queues its release, which FinishQueuedRelease completes. The flags carry the
// state between these calls, and a null m_self marks a released control, which is why Advance
// tests it again after each call to the owner.
int32_t g_serial = 0;

// Sampling never reads the very ends of an animation.
constexpr float kEndMargin = 0.001f;

} // namespace

bool MeshControl::Init(InternedName animation, MeshSequence* sequence, AnimationSystem* owner,
                       BoneTemplate* boneTemplate)
{
    m_animationName = animation;
    m_flags = kInitialised | kLooping;
    // Each Init takes a new number, so a reused control can be told from its earlier use.
    m_serial = ++g_serial;
    m_owner = owner;
    m_elapsed = m_cycle = m_endTime = m_fadeOutStart = 0.0f;
    m_speed = 1.0f;
    m_duration = m_halfDuration = 0.0f;
    m_layer = 1.0f;
    m_repeat = kEndless;
    m_notifyTime = kEndless;
    m_targetWeight = 1.0f;
    m_weight = m_weightRate = 0.0f;
    m_fadeInTime = 0.1f;
    m_fadeOutTime = 0.1f;
    m_startWeight = m_floorWeight = 0.0f;
    m_animation = nullptr;
    m_sequence = sequence;
    m_channels.clear();
    m_self = this;
    m_boneTemplate = boneTemplate;
    m_releasing = false;
    return Bind();
}

bool MeshControl::Bind()
{
    AnimationFactory* factory = AnimationFactory::Get();
    m_animation = factory ? factory->GetAnimation(m_animationName) : nullptr;
    if (!m_animation || !m_sequence)
        return false;
    m_animation->EnsureLoaded();
    if (m_animation->GetTrackCount() <= 0)
        return false;

    // Scratch of the main thread, kept with its capacity.
    static std::vector<TrackBinding> bindings;
    m_sequence->BindTracks(*m_animation, m_boneTemplate, bindings);
    if (bindings.empty())
        return false;
    m_channels.clear();
    for (const TrackBinding& binding : bindings)
        m_channels.push_back({binding.track, binding.bone, binding.weight, 0, BoneKey{}});

    m_elapsed = m_cycle = 0.0f;
    m_duration = m_animation->GetDuration();
    m_halfDuration = 0.5f * m_duration;
    // Replaces the value from Init: a 2 second animation fades out over 0.4. A fade-out time of
    // the caller's own has to be set after binding.
    m_fadeOutTime = 0.2f * m_duration;
    return true;
}

bool MeshControl::Activate()
{
    m_flags &= ~kFadingOut;
    // kActive mirrors membership in the sequence's list; testing it first keeps the control from
    // being added twice.
    if (!(m_flags & kActive) && m_sequence && m_sequence->AddControl(this))
        m_flags |= kActive;
    if (!(m_flags & kActive)) {
        // After a false result the control has been released and handed back to the sequence.
        Release();
        return false;
    }
    // Three repeats of 2 seconds end at 6, and a fade of 0.4 starts at 5.6. A repeat count set
    // later has no effect on these times until the next Activate.
    m_endTime = m_repeat * m_duration;
    m_elapsed = m_cycle = 0.0f;
    m_fadeOutStart = m_endTime - m_fadeOutTime;
    if (m_fadeInTime != 0.0f && m_startWeight < m_targetWeight) {
        m_weight = m_startWeight;
        m_flags |= kFadingIn;
        // The test above also keeps this division from a zero fade time. Going from 0 to 1 in 0.1
        // seconds gives a rate of 10.
        m_weightRate = (m_targetWeight - m_startWeight) / m_fadeInTime;
    } else {
        m_weight = m_targetWeight;
    }
    return true;
}

bool MeshControl::SetWeight(float weight, float time)
{
    m_elapsed = time;
    m_cycle = std::fmod(time, m_duration);
    const float clamped = weight < 0.0f ? 0.0f : weight > 2.0f ? 2.0f : weight;
    m_targetWeight = m_weight = clamped;
    // The weight is now set by hand, so a running fade must not go on changing it.
    m_flags &= ~(kFadingIn | kFadingOut);
    if (!m_sequence)
        return true;
    if (clamped >= kMinimumWeight && !(m_flags & kActive)) {
        if (m_sequence->AddControl(this))
            m_flags |= kActive;
    } else if (clamped < kMinimumWeight && (m_flags & kActive)) {
        // The control leaves the list but is not released, so a later, higher weight can bring it
        // back.
        m_sequence->RemoveControl(this);
        m_flags &= ~kActive;
    }
    return true;
}

void MeshControl::SetRepeat(float count)
{
    m_repeat = count;
    // The flag decides how Advance samples: with it the cycle time wraps, without it the time is
    // held just inside the ends.
    if (count > 1.0f)
        m_flags |= kLooping;
    else
        m_flags &= ~kLooping;
}

void MeshControl::SetNotifyFraction(float fraction)
{
    m_flags |= kNotifyPending;
    // Uses the duration known now, so it has to follow Bind. The time is compared with the total
    // elapsed time: 1.5 of a 2 second animation is reached at 3, in the second cycle.
    m_notifyTime = fraction * m_duration;
}

void MeshControl::SeekTo(float time)
{
    m_elapsed = time;
    m_cycle = std::fmod(time, m_duration);
}

void MeshControl::Stop()
{
    if (!m_self || (m_flags & kReleaseQueued))
        return;
    if (m_flags & kActive) {
        // Moves the end to the moment the fade will finish, where Advance queues the release.
        m_endTime = m_elapsed + m_fadeOutTime;
        if (m_fadeOutTime != 0.0f && m_weight >= m_floorWeight) {
            // Re-entering the list one layer up puts the fading control above the others of its old layer.
            m_sequence->RemoveControl(this);
            m_flags &= ~kActive;
            m_layer += 1.0f;
            if (m_sequence->AddControl(this)) {
                m_flags = (m_flags | kActive | kFadingOut) & ~kFadingIn;
                m_weightRate = (m_weight - m_floorWeight) / m_fadeOutTime;
                return;
            }
        }
    }
    // Reached when the control is not in the list, has no fade to run, or could not re-enter the
    // list.
    Release();
}

void MeshControl::Release()
{
    // Stops a nested call, should the owner's reaction or the sequence release this control again.
    if (m_releasing)
        return;
    m_releasing = true;
    // The owner is told first, while the channels, the animation and the sequence are still in
    // place.
    if (m_owner)
        m_owner->OnControlReleased(this);
    if ((m_flags & kActive) && m_sequence)
        m_sequence->RemoveControl(this);
    m_channels.clear();
    m_self = nullptr;
    m_animation = nullptr;
    m_flags = 0;
    m_owner = nullptr;
    MeshSequence* sequence = m_sequence;
    m_sequence = nullptr;
    if (sequence)
        sequence->FreeControl(this);
    m_releasing = false;
}

void MeshControl::FinishQueuedRelease()
{
    if (!(m_flags & kReleaseQueued))
        return;
    m_flags &= ~kReleaseQueued;
    Release();
}

float MeshControl::ClampToAnimation(float time) const
{
    // With a duration of 2, a time of 2.5 becomes 1.999 and -1 becomes 0.001. The lower bound is
    // applied last and wins for very short animations.
    const float last = m_duration - kEndMargin;
    if (time > last)
        time = last;
    if (time < kEndMargin)
        time = kEndMargin;
    return time;
}

void MeshControl::PoseAll(float time)
{
    const float t = ClampToAnimation(time);
    for (Channel& channel : m_channels) {
        m_animation->SampleTrack(channel.track, t, false, channel.sample);
        // Uses the channel weight alone: neither the fade weight nor the bone mask applies to a
        // frozen or held pose.
        m_sequence->BlendBoneKey(channel.sample, channel.bone, channel.weight);
    }
}

// True means the release is waiting and the control can still be used in this step. False means it
// has already been released, and the caller has to return at once.
bool MeshControl::QueueForRelease()
{
    if (m_flags & kReleaseQueued)
        return true;
    m_flags |= kReleaseQueued;
    if (m_sequence->QueueRelease(this))
        return true;
    m_flags &= ~kReleaseQueued;
    Release();
    return false;
}

void MeshControl::Advance(float dt, bool first)
{
    // A control released earlier in the same step (by an owner's reaction) has nothing left to do.
    if (!m_self || !m_animation)
        return;
    m_animation->SetFrameStamp(AnimationFrameNumber());
    // Speed scales the fades as well: at speed 2 they take half the time.
    const float step = dt * m_speed;
    if (first)
        m_sequence->NextBlendPass();

    if (m_flags & kFadingIn) {
        m_weight += step * m_weightRate;
        if (m_weight > m_targetWeight) {
            m_weight = m_targetWeight;
            m_flags &= ~kFadingIn;
        }
    }
    if (m_flags & kFadingOut) {
        m_weight -= step * m_weightRate;
        if (m_weight < m_floorWeight) {
            m_weight = m_floorWeight;
            m_flags &= ~kFadingOut;
        }
    }

    if (m_flags & (kFrozenAtEnd | kFrozenAtTime)) {
        if (m_flags & kFrozenAtEnd)
            m_elapsed = m_cycle = m_duration;
        PoseAll(m_elapsed);
        QueueForRelease();
        return;
    }

    m_elapsed += step;
    m_cycle += step;
    if ((m_flags & kNotifyPending) && m_notifyTime < m_elapsed) {
        // Cleared before the call, so that a new notification set by the owner inside it is kept.
        m_flags &= ~kNotifyPending;
        if (m_owner) {
            m_owner->OnTimeReached(this, m_elapsed);
            if (!m_self)
                return;
        }
    }

    // Tested before the fade, so a step that jumps past both times goes straight to the release.
    if (m_elapsed >= m_endTime) {
        if (m_flags & kHold)
            PoseAll(m_duration);
        QueueForRelease();
        return;
    }

    if (!(m_flags & kFadingOut) && m_elapsed >= m_fadeOutStart) {
        if (m_fadeOutTime == 0.0f) {
            if (!QueueForRelease())
                return;
        } else {
            if (m_flags & kActive)
                m_sequence->RemoveControl(this);
            // As in Stop, the fading control re-enters the list one layer up.
            m_layer += 1.0f;
            if (m_sequence->AddControl(this)) {
                m_flags = (m_flags | kActive | kFadingOut) & ~kFadingIn;
                m_weightRate = (m_weight - m_floorWeight) / m_fadeOutTime;
            } else {
                m_flags &= ~kActive;
                if (!QueueForRelease())
                    return;
            }
        }
    }

    if (m_cycle < m_duration) {
        if (m_owner && !(m_flags & kHalfSignalled) && m_cycle >= m_halfDuration) {
            m_flags |= kHalfSignalled;
            m_owner->OnCycle(this, false);
            if (!m_self)
                return;
        }
    } else {
        // fmod copes with steps longer than a cycle: 4.5 in a 2 second animation leaves 0.5, with
        // a single signal to the owner.
        m_cycle = std::fmod(m_cycle, m_duration);
        if (m_owner) {
            // Arms the halfway signal again for the new cycle.
            m_flags &= ~kHalfSignalled;
            m_owner->OnCycle(this, true);
            if (!m_self)
                return;
        }
    }

    if (m_weight <= 0.0f)
        return;
    const uint8_t* mask = m_sequence->GetActiveBoneMask();
    const bool looping = (m_flags & kLooping) != 0;
    const float t = looping ? m_cycle : ClampToAnimation(m_cycle);
    for (Channel& channel : m_channels) {
        // A null mask lets every channel through.
        if (mask && !mask[channel.bone])
            continue;
        m_animation->SampleTrack(channel.track, t, looping, channel.sample);
        // A channel weight of 0.5 in a control faded to 0.4 blends with 0.2.
        m_sequence->BlendBoneKey(channel.sample, channel.bone, channel.weight * m_weight);
    }
}

void MeshControl::AdvanceGroup(int32_t count, MeshControl* const* others, float dt)
{
    // This control goes first because it opens the blend pass that the others then add to.
    Advance(dt, true);
    for (int32_t i = 0; i < count; ++i)
        others[i]->Advance(dt, false);
}
