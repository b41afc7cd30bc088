// Triggers, play modes, the one-shot queue, loops and the reactions to the controls' callbacks.
#include "game_engine/anim/AnimationSystem.h"

#include "game_engine/anim/AnimationAudioCallback.h"
#include "game_engine/anim/AnimationClock.h"
#include "game_engine/anim/AnimationListener.h"
#include "game_engine/anim/AnimationPackageFactory.h"
#include "game_engine/anim/MeshControl.h"
#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/MyMem.h"
#include "platform/sys/Rand.h"

namespace {

using Entry = AnimationPackageEntry;

// Plays the entries of one package on one mesh sequence as frozen poses, loops, one-shots or
// overlays. A trigger passes a rate limit, finds its entry and hands it to Play, which chooses the
// mode from the entry's flags. The latest one-shot is tracked in m_currentControl, and plain ones
// wait behind it in m_queue; m_loop and m_overlay hold the two kinds of loop. Controls report back
// to their owner: when the tracked one-shot is released, OnControlReleased starts the next queued
// play or else brings back the loop of m_loopEntry.
int32_t g_liveSystems = 0;
// The one array GetTriggerList hands out.
InternedName g_triggerList[AnimationSystem::kMaxTriggerList];

// Above this level of detail grids are not blended.
constexpr int32_t kMaxBlendedLevel = 2;
// One cycle point in this many sounds a "loop_audio_intermittent" loop.
constexpr int kIntermittentOdds = 10;

bool IsFreeze(const Entry* entry)
{
    return (entry->flags & (Entry::kFreezeFrameOne | Entry::kFreezeFrameLast)) != 0;
}

// The looping word alone is enough: "true" with "play_once" loops. "true" with "blended_refpose"
// does not, so PlayOnce gets it and makes it an overlay.
bool IsLooping(const Entry* entry)
{
    if (entry->flags & (Entry::kLoop | Entry::kLoopAudioIntermittent))
        return true;
    return (entry->flags & Entry::kLooping) && !(entry->flags & Entry::kBlendedRefPose);
}

} // namespace

AnimationSystem::AnimationSystem(MeshSequence* sequence, InternedName packageName, EngineHandle* handle)
    : m_packageName(packageName), m_sequence(sequence), m_handle(handle)
{
    // Asked with create set, so an undefined name gives an empty package whose lookups fail;
    // m_package stays null only when there is no factory.
    if (AnimationPackageFactory* factory = AnimationPackageFactory::Get())
        m_package = factory->GetPackage(packageName, true);
    if (m_handle) {
        m_handle->object = this;
        m_handle->type = EHT_ANIMATION_SYSTEM;
    }
    ++g_liveSystems;
}

AnimationSystem::~AnimationSystem()
{
    --g_liveSystems;
    // The one-shot is only detached and plays out by itself, without calling back into a destroyed
    // system; the loops are stopped, as they would not end on their own.
    if (m_currentControl)
        m_currentControl->SetOwner(nullptr);
    m_currentControl = nullptr;
    FreeLoopRecord(m_loop);
    m_loop = nullptr;
    FreeLoopRecord(m_overlay);
    m_overlay = nullptr;
    if (m_handle)
        m_handle->object = nullptr;
}

int32_t AnimationSystem::GetLiveCount()
{
    return g_liveSystems;
}

bool AnimationSystem::AcceptTrigger(InternedName key)
{
    // Three accepted triggers inside the window block the next until the oldest of them leaves it.
    // Refused triggers are not recorded, so repeating them does not prolong the block. The key
    // does not matter: different keys share the limit.
    const float now = AnimationClockSeconds();
    int recent = 0;
    for (const TriggerRecord& record : m_history)
        if (now - record.time < kTriggerWindow)
            ++recent;
    // Exactly three: right after start-up all four records look recent, and triggers pass.
    if (recent == kTriggerHistory - 1)
        return false;
    m_history[m_historyPosition] = {key, now};
    m_historyPosition = (m_historyPosition + 1) % kTriggerHistory;
    return true;
}

// With all times equal, the next AcceptTrigger counts either none or all of the records as recent,
// never exactly three, so it passes.
void AnimationSystem::ResetTriggerHistory()
{
    for (TriggerRecord& record : m_history)
        record.time = 0.0f;
}

bool AnimationSystem::Trigger(InternedName key, float speed, BoneTemplate* boneTemplate)
{
    // The rate limit comes first in the test, so a key without an entry also takes a place in the
    // history.
    if (!AcceptTrigger(key) || !m_package || !m_sequence)
        return false;
    Entry* entry = m_package->FindEntry(key);
    if (!entry)
        return false;
    // Set before Play, since a freeze entry goes through ReleaseAllInfluence, which does nothing
    // while this is false.
    m_played = true;
    return Play(entry, speed, boneTemplate);
}

bool AnimationSystem::TriggerIndex(int32_t index, float speed, BoneTemplate* boneTemplate)
{
    if (index < 0 || index >= static_cast<int32_t>(m_reservedEntries.size()))
        return false;
    Entry* entry = m_reservedEntries[index];
    if (!entry) {
        // A reserved index without an entry is reported as ended at once, so the listener hears of
        // an end although nothing played.
        if (m_listener)
            m_listener->AnimationEnded(index);
        return false;
    }
    if (!AcceptTrigger(entry->triggerKey))
        return false;
    m_played = true;
    if (Play(entry, speed, boneTemplate))
        return true;
    if (m_listener)
        m_listener->AnimationEnded(index);
    return false;
}

bool AnimationSystem::TriggerWhenIdle(InternedName key, float speed, BoneTemplate* boneTemplate)
{
    // Only the queue is tested, not the running one-shot: during a one-shot, a first plain entry
    // is still queued, and further calls are refused until it leaves the queue. The refusal does
    // not touch the trigger history.
    if (!m_queue.empty())
        return false;
    return Trigger(key, speed, boneTemplate);
}

bool AnimationSystem::Restart(InternedName key, float speed, BoneTemplate* boneTemplate, float startTime)
{
    if (!AcceptTrigger(key))
        return false;
    // Empties m_currentControl, so Play starts a plain one-shot now and does not queue it. The
    // pointer is then set again only by a new one-shot; loops, overlays and frozen poses ignore
    // the start time.
    StopCurrentOwnerless();
    m_currentEntry = nullptr;
    Entry* entry = m_package ? m_package->FindEntry(key) : nullptr;
    if (entry) {
        m_played = true;
        // The new one-shot's clock and its place in the cycle both start at the start time.
        if (Play(entry, speed, boneTemplate) && m_currentControl)
            m_currentControl->SeekTo(startTime);
    }
    return true;
}

bool AnimationSystem::Play(Entry* entry, float speed, BoneTemplate* boneTemplate)
{
    if (!m_sequence)
        return false;
    // Tested before looping, so "true" with a freeze mode still gives a still pose.
    if (IsFreeze(entry))
        return PoseOnce(entry, 0.0f, (entry->flags & Entry::kFreezeFrameLast) != 0);
    if (IsLooping(entry))
        return PlayLoop(entry, boneTemplate);
    return PlayOnce(entry, speed, boneTemplate);
}

bool AnimationSystem::PlayOnce(Entry* entry, float speed, BoneTemplate* boneTemplate)
{
    const uint32_t flags = entry->flags;
    const bool overlay = (flags & Entry::kBlendedRefPose) != 0;
    // Only a plain one-shot waits its turn and ends the loop. Blending entries, overlays and plays
    // masked by a bone template start at once and leave the loop running. The queued record can
    // hold a null template because this branch requires one.
    if (!(flags & Entry::kPlayOnceBlend) && !overlay && !boneTemplate) {
        if (m_currentControl) {
            m_queue.push_back({entry, speed, nullptr});
            return true;
        }
        if (m_loop) {
            // The loop must be gone by the middle of the held animation: for one of 1.2 seconds
            // its fade-out is cut to at most 0.6.
            if (flags & Entry::kPlayOnceHold)
                m_loop->CapFadeOutTime(0.5f * entry->GetDuration());
            AnimationLoop* loop = m_loop;
            // m_loopEntry is kept, which is how OnControlReleased can bring the loop back after
            // the one-shot.
            m_loop = nullptr;
            FreeLoopRecord(loop);
        }
    }

    if (overlay) {
        AnimationLoop* previous = m_overlay;
        m_overlay = nullptr;
        FreeLoopRecord(previous);
        m_overlay = BuildLoop(entry, true, boneTemplate);
        if (m_overlay) {
            // The overlay starts at the position last given to ComputeRefPose, as a new loop does,
            // and need not wait for the next call.
            m_overlay->SetBlend(m_blendX, m_blendY);
            m_overlay->SetSpeed(speed);
        }
        m_overlayEntry = entry;
        return true;
    }

    // A control that still runs ("play_once_blend", or masked by a template) plays out beside the new one.
    m_currentEntry = entry;
    bool result = true;
    if (MeshControl* control = m_sequence->AllocControl(entry->animationName, this, boneTemplate)) {
        control->SetRepeat(1.0f);
        control->SetSpeed(speed);
        if (flags & Entry::kPlayOnceHold) {
            control->AddFlags(MeshControl::kHold);
            control->SetFloorWeight(1.0f);
            control->SetFadeOutTime(0.0f);
        }
        result = control->Activate();
        m_currentControl = result ? control : nullptr;
        if (result && entry->notifyFraction != 0.0f)
            control->SetNotifyFraction(entry->notifyFraction);
    }
    PlayStartSound(entry);
    return result;
}

bool AnimationSystem::PlayLoop(Entry* entry, BoneTemplate* boneTemplate)
{
    // Triggering the running loop again neither restarts it nor repeats its sound.
    if (m_loop && m_loop->GetEntry() == entry)
        return true;
    AnimationLoop* previous = m_loop;
    m_loop = nullptr;
    FreeLoopRecord(previous);

    AnimationLoop* loop = BuildLoop(entry, false, boneTemplate);
    // SetBlend fails when the control of slot 0 does not run. The loop then goes before it is
    // stored, and m_loopEntry is cleared so that no later one-shot tries to bring it back.
    if (!loop || !loop->SetBlend(m_blendX, m_blendY)) {
        FreeLoopRecord(loop);
        m_loopEntry = nullptr;
        return false;
    }
    m_loop = loop;
    loop->SetSpeed(m_loopedSpeed);
    m_loopEntry = entry;
    // An intermittent loop is silent at its start; its sound comes from OnCycle alone.
    if (!(entry->flags & Entry::kLoopAudioIntermittent))
        PlayStartSound(entry);
    return true;
}

bool AnimationSystem::PoseOnce(Entry* entry, float time, bool atEnd)
{
    if (!m_sequence)
        return false;
    // Clears queue, loop and one-shot at once, without fading, so they do not blend into the pose.
    // The loop entry is kept for a later one-shot to return to.
    ReleaseAllInfluence(false);
    return StartPose(entry, time, atEnd);
}

bool AnimationSystem::StartPose(Entry* entry, float time, bool atEnd)
{
    m_currentEntry = entry;
    // Without an owner the pose's control calls nothing back here, and as it is not stored in
    // m_currentControl, the next one-shot does not queue behind it.
    MeshControl* control = m_sequence->AllocControl(entry->animationName, nullptr, nullptr);
    if (!control)
        return false;
    control->SetRepeat(1.0f);
    control->AddFlags(atEnd ? MeshControl::kFrozenAtEnd : MeshControl::kFrozenAtTime);
    const bool active = control->Activate();
    if (active)
        control->SetWeight(1.0f, atEnd ? 0.0f : time);
    return active;
}

void AnimationSystem::PlayStartSound(Entry* entry)
{
    if ((entry->flags & Entry::kHasSound) && m_sequence)
        entry->PlayAudio(m_sequence->GetFirstBonePosition(), Vector3d{});
    if (entry->callbackType != 0 && m_audioCallback)
        m_audioCallback->PlayAnimationAudio(entry->callbackType, entry->volume, entry->range);
}

AnimationLoop* AnimationSystem::BuildLoop(Entry* entry, bool overlay, BoneTemplate* boneTemplate)
{
    MyMem* memory = MyMem::Get();
    return memory ? memory->New<AnimationLoop>(entry, m_sequence, this, overlay, boneTemplate) : nullptr;
}

// Stops the controls before the record is deleted: they fade out on their own, without owner, and
// outlive it. ReleaseLoopRecord is the form without the fade.
void AnimationSystem::FreeLoopRecord(AnimationLoop* loop)
{
    if (!loop)
        return;
    loop->StopControls();
    MyMem::Get()->Delete(loop);
}

void AnimationSystem::ReleaseLoopRecord(AnimationLoop* loop)
{
    if (!loop)
        return;
    loop->ReleaseControls();
    MyMem::Get()->Delete(loop);
}

// The member is emptied and the owner cleared before the stop, so this end is not taken for a
// finished one-shot, which would start the queue or the loop.
void AnimationSystem::StopCurrentOwnerless()
{
    MeshControl* control = m_currentControl;
    m_currentControl = nullptr;
    if (control) {
        control->SetOwner(nullptr);
        control->Stop();
    }
}

void AnimationSystem::ReleaseCurrentOwnerless()
{
    MeshControl* control = m_currentControl;
    m_currentControl = nullptr;
    if (control) {
        control->SetOwner(nullptr);
        control->Release();
    }
}

bool AnimationSystem::PlayNextQueued()
{
    if (m_queue.empty())
        return false;
    // Copied before the pop destroys the record, as Play still needs its fields.
    const QueuedPlay next = m_queue.front();
    m_queue.pop_front();
    return Play(next.entry, next.speed, next.boneTemplate);
}

void AnimationSystem::OnControlReleased(MeshControl* control)
{
    if (control == m_currentControl) {
        if (m_listener && m_currentEntry) {
            const int32_t index = IndexOf(m_currentEntry);
            if (index >= 0)
                m_listener->AnimationEnded(index);
        }
        // The listener may have stopped everything or started another one-shot meanwhile: that stands.
        if (control == m_currentControl) {
            // Must be empty before the next play, or PlayOnce would see a running one-shot and
            // queue the entry again.
            m_currentControl = nullptr;
            if (!m_queue.empty()) {
                PlayNextQueued();
            } else if (m_currentEntry && m_loopEntry &&
                       !(m_currentEntry->flags &
                         (Entry::kPlayOnceHold | Entry::kFreezeFrameOne | Entry::kFreezeFrameLast))) {
                // Held and frozen entries do not get here, so their last pose is not replaced by
                // the loop. The speed has no effect, as PlayLoop uses m_loopedSpeed; a loop that
                // kept running beside a blended one-shot is left as it is.
                Play(m_loopEntry, 1.0f, nullptr);
            }
        }
    }
    // A loop whose lead control goes ends with it; a control released on its own leaves its slot, so that
    // nothing stops it again once its pool entry serves another animation.
    if (m_loop) {
        // Read before Forget, which empties the slot. Forget in turn comes before the loop is
        // freed, so that StopControls does not touch the control already being released.
        const bool lead = m_loop->GetSlot(0) == control;
        m_loop->Forget(control);
        if (lead) {
            AnimationLoop* loop = m_loop;
            m_loop = nullptr;
            FreeLoopRecord(loop);
        }
    }
    if (m_overlay) {
        const bool lead = m_overlay->GetSlot(0) == control;
        m_overlay->Forget(control);
        if (lead) {
            AnimationLoop* overlay = m_overlay;
            m_overlay = nullptr;
            m_overlayEntry = nullptr;
            FreeLoopRecord(overlay);
        }
    }
}

void AnimationSystem::OnCycle(MeshControl* control, bool wrapped)
{
    (void)wrapped;
    // Only slot 0 of the main loop counts, so a grid of nine controls sounds once per cycle and an
    // overlay not at all.
    if (!m_loop || m_loop->GetSlot(0) != control || !m_loopEntry)
        return;
    if (!(m_loopEntry->flags & Entry::kHasSound) && m_loopEntry->callbackType == 0)
        return;
    // A draw divisible by 10 sounds; the other nine remainders stay silent. Ordinary loops skip
    // the draw and sound at each cycle point.
    if ((m_loopEntry->flags & Entry::kLoopAudioIntermittent) && platform::Rand() % kIntermittentOdds != 0)
        return;
    PlayStartSound(m_loopEntry);
}

void AnimationSystem::OnTimeReached(MeshControl* control, float time)
{
    // Loops and one-shots that were overtaken by a newer one are ignored.
    if (control == m_currentControl && m_listener)
        m_listener->AnimationTimeReached(IndexOf(m_currentEntry), time);
}

bool AnimationSystem::HasTrigger(InternedName key) const
{
    return m_package && m_package->FindEntry(key);
}

const InternedName* AnimationSystem::GetTriggerList(int32_t& count) const
{
    // All systems share the array, so the next call on any of them overwrites the names; callers
    // must copy what they want to keep.
    count = m_package ? m_package->GetTriggerList(g_triggerList, kMaxTriggerList) : 0;
    return count > 0 ? g_triggerList : nullptr;
}

bool AnimationSystem::ReserveAnimIndex(int32_t count, AnimationListener* listener)
{
    // A new reservation drops all earlier indices and replaces the listener; a negative count
    // reserves nothing.
    const size_t size = count > 0 ? static_cast<size_t>(count) : 0;
    m_reservedEntries.assign(size, nullptr);
    m_reservedKeys.assign(size, InternedName());
    m_listener = listener;
    return true;
}

bool AnimationSystem::AnimId(int32_t index, InternedName key)
{
    if (!m_package || index < 0 || index >= static_cast<int32_t>(m_reservedEntries.size()))
        return false;
    // The key is stored even when the package has no such entry, so GetAnimationKey can still
    // return it while TriggerIndex reports an immediate end.
    m_reservedKeys[index] = key;
    m_reservedEntries[index] = m_package->FindEntry(key);
    return m_reservedEntries[index] != nullptr;
}

const char* AnimationSystem::GetAnimationKey(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(m_reservedKeys.size()))
        return nullptr;
    return m_reservedKeys[index].Text();
}

Entry* AnimationSystem::EntryAt(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(m_reservedEntries.size()))
        return nullptr;
    return m_reservedEntries[index];
}

int32_t AnimationSystem::IndexOf(const Entry* entry) const
{
    // An entry reserved under several indices is reported under the lowest.
    for (size_t i = 0; i < m_reservedEntries.size(); ++i)
        if (m_reservedEntries[i] == entry)
            return static_cast<int32_t>(i);
    return -1;
}

float AnimationSystem::GetAnimationDuration(InternedName key) const
{
    const Entry* entry = m_package ? m_package->FindEntry(key) : nullptr;
    return entry ? entry->GetDuration() : 0.0f;
}

float AnimationSystem::GetAnimationDurationAt(int32_t index) const
{
    const Entry* entry = EntryAt(index);
    return entry ? entry->GetDuration() : 0.0f;
}

// Posing bypasses AcceptTrigger, so calls in quick succession are not refused; the same holds for
// the three methods after it.
bool AnimationSystem::SetAnimationTime(InternedName key, float time)
{
    Entry* entry = m_package ? m_package->FindEntry(key) : nullptr;
    return entry && PoseOnce(entry, time, false);
}

bool AnimationSystem::SetAnimationTimeAt(int32_t index, float time)
{
    Entry* entry = EntryAt(index);
    return entry && PoseOnce(entry, time, false);
}

bool AnimationSystem::SetAnimationEnd(InternedName key)
{
    Entry* entry = m_package ? m_package->FindEntry(key) : nullptr;
    return entry && PoseOnce(entry, 0.0f, true);
}

bool AnimationSystem::SetAnimationEndAt(int32_t index)
{
    Entry* entry = EntryAt(index);
    return entry && PoseOnce(entry, 0.0f, true);
}

void AnimationSystem::SetLoopedPlaybackSpeed(float speed)
{
    // Kept for loops started later as well; one-shots and overlays use the speed of their own
    // trigger.
    m_loopedSpeed = speed;
    if (m_loop)
        m_loop->SetSpeed(speed);
}

bool AnimationSystem::ComputeRefPose(int32_t x, int32_t y)
{
    if (!m_sequence)
        return false;
    // At level 3 a position of (4096, 0) becomes (0, 0), leaving the weight on the centre pose.
    // The changed position is also the one stored, so loops built later start from the centre too.
    if (m_sequence->GetLevelOfDetail() > kMaxBlendedLevel)
        x = y = 0;
    m_blendX = x;
    m_blendY = y;
    if (m_loop)
        m_loop->SetBlend(x, y);
    if (m_overlay)
        m_overlay->SetBlend(x, y);
    return true;
}

bool AnimationSystem::RegisterAudioCallback(AnimationAudioCallback* callback)
{
    // One callback at a time: a new one replaces the last, and null turns the calls off.
    m_audioCallback = callback;
    return true;
}

bool AnimationSystem::ReleaseAllInfluence(bool forgetLoop)
{
    // Nothing was triggered since the last release, so the history and the queue are left alone
    // too.
    if (!m_played)
        return true;
    m_played = false;
    ResetTriggerHistory();
    // Emptied with the rest, so that no waiting play follows the one-shot released below.
    m_queue.clear();
    AnimationLoop* loop = m_loop;
    m_loop = nullptr;
    ReleaseLoopRecord(loop);
    if (forgetLoop)
        m_loopEntry = nullptr;
    ReleaseCurrentOwnerless();
    return true;
}
