// The player of one animation package on one mesh sequence: triggers by key or reserved index, play modes,
// the queue of one-shots, the running loop and overlay, grid blending, start sounds, the game's callbacks and
// the trigger rate limit.
#pragma once

#include "game_engine/anim/AnimationLoop.h"
#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <deque>
#include <vector>

class AnimationAudioCallback;
class AnimationListener;
class AnimationPackage;
class AnimationPackageEntry;
class BoneTemplate;
class MeshControl;
class MeshSequence;

// Made by its mesh sequence, which keeps a list of its systems. Time advances only through the sequence's
// controls, which report back through the three callbacks below. A play mode is read from the entry's flags:
// the freeze modes pose once; "loop", "loop_audio_intermittent" and grid entries (but for "blended_refpose")
// loop; everything else plays once.
class AnimationSystem {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Animationsystem;
    // Triggers within this many seconds of each other are counted by the rate limit.
    static constexpr float kTriggerWindow = 0.3f;
    static constexpr int kTriggerHistory = 4;
    // The most keys GetTriggerList returns.
    static constexpr int32_t kMaxTriggerList = 1024;

    // Gets the package of that name (created empty when missing) and makes the handle, when given, refer to
    // this system with type 16.
    AnimationSystem(MeshSequence* sequence, InternedName packageName, EngineHandle* handle);
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    // Called by every control this system owns as it is released, before anything else changes; the system
    // may start another animation from inside.
    virtual void OnControlReleased(MeshControl* control);
    // Half cycle (wrapped false) and wrap (true) of a control.
    virtual void OnCycle(MeshControl* control, bool wrapped);
    // A control's elapsed time passed its notify time.
    virtual void OnTimeReached(MeshControl* control, float time);
    // Stops the loop and the overlay (their controls fade out ownerless); controls still running go on
    // without owner. The handle is emptied.
    virtual ~AnimationSystem();

    // Starts the entry of the key; false when refused by the rate limit or without package, sequence or
    // entry. The template masks the animation to its bones.
    bool Trigger(InternedName key, float speed, BoneTemplate* boneTemplate);
    // Starts the entry bound at a reserved index. An unbound index, or a play that fails, tells the listener
    // AnimationEnded (index).
    bool TriggerIndex(int32_t index, float speed, BoneTemplate* boneTemplate);
    // As Trigger, but false without counting while one-shots wait in the queue.
    bool TriggerWhenIdle(InternedName key, float speed, BoneTemplate* boneTemplate);
    // Stops the running one-shot, then starts the key's entry with its clock at startTime; true whenever the
    // rate limit let it through.
    bool Restart(InternedName key, float speed, BoneTemplate* boneTemplate, float startTime = 0.0f);

    bool HasTrigger(InternedName key) const;
    // The keys of the package in its order, at most kMaxTriggerList, in one array shared by every caller and
    // overwritten by the next call; null and 0 without keys.
    const InternedName* GetTriggerList(int32_t& count) const;

    // Replaces the reserved table by count empty indices and keeps the listener; true.
    bool ReserveAnimIndex(int32_t count, AnimationListener* listener);
    // Stores the key at the index and binds the package's entry of that key (or nothing); true when the
    // entry exists, false without package or table and for an index outside it.
    bool AnimId(int32_t index, InternedName key);
    // The key stored at the index ("null" when none was), or null outside the table.
    const char* GetAnimationKey(int32_t index) const;

    // The duration of the entry's animation in seconds; 0 without package, entry or animation.
    float GetAnimationDuration(InternedName key) const;
    float GetAnimationDurationAt(int32_t index) const;
    // Poses the skeleton once with the entry's animation at the time, or at its end, after stopping what was
    // played since the last release; the result of the pose's activation (false without entry).
    bool SetAnimationTime(InternedName key, float time);
    bool SetAnimationTimeAt(int32_t index, float time);
    bool SetAnimationEnd(InternedName key);
    bool SetAnimationEndAt(int32_t index);

    // Stored, and given to the running loop and each of its controls.
    void SetLoopedPlaybackSpeed(float speed);
    float GetLoopedPlaybackSpeed() const { return m_loopedSpeed; }
    // The grid blend position (1/4096 units) of the loop and the overlay; (0, 0) while the sequence's level
    // of detail is above 2. False without a sequence.
    bool ComputeRefPose(int32_t x, int32_t y);
    bool RegisterAudioCallback(AnimationAudioCallback* callback);
    // Stops everything triggered since the last release, at once: the queue, the loop (its entry forgotten
    // too when forgetLoop is set) and the running one-shot; the overlay plays on. Nothing when nothing was
    // triggered. True.
    bool ReleaseAllInfluence(bool forgetLoop);

    // Starts the first queued one-shot; false when the queue is empty.
    bool PlayNextQueued();
    // Poses once with the entry, at the time or at its end (no lookup).
    bool PoseOnce(AnimationPackageEntry* entry, float time, bool atEnd);
    // Every trigger time of the rate limit back to 0.
    void ResetTriggerHistory();

    InternedName GetPackageName() const { return m_packageName; }
    AnimationPackage* GetPackage() const { return m_package; }
    MeshSequence* GetSequence() const { return m_sequence; }
    EngineHandle* GetHandle() const { return m_handle; }
    MeshControl* GetCurrentControl() const { return m_currentControl; }
    AnimationLoop* GetLoop() const { return m_loop; }
    AnimationLoop* GetOverlay() const { return m_overlay; }
    AnimationPackageEntry* GetLoopEntry() const { return m_loopEntry; }
    size_t GetQueueLength() const { return m_queue.size(); }
    // Animation systems alive in the process.
    static int32_t GetLiveCount();

private:
    struct QueuedPlay {
        AnimationPackageEntry* entry;
        float speed;
        BoneTemplate* boneTemplate;
    };
    struct TriggerRecord {
        InternedName key;
        float time = 0.0f;
    };

    // The rate limit: refuses a fourth trigger within kTriggerWindow, else records the key.
    bool AcceptTrigger(InternedName key);
    bool Play(AnimationPackageEntry* entry, float speed, BoneTemplate* boneTemplate);
    bool PlayLoop(AnimationPackageEntry* entry, BoneTemplate* boneTemplate);
    bool PlayOnce(AnimationPackageEntry* entry, float speed, BoneTemplate* boneTemplate);
    // An ownerless control frozen at the time or at the end, at full weight.
    bool StartPose(AnimationPackageEntry* entry, float time, bool atEnd);
    void PlayStartSound(AnimationPackageEntry* entry);
    AnimationLoop* BuildLoop(AnimationPackageEntry* entry, bool overlay, BoneTemplate* boneTemplate);
    // Stops the loop record's controls (fading out) and frees it.
    void FreeLoopRecord(AnimationLoop* loop);
    // Releases the loop record's controls at once and frees it.
    void ReleaseLoopRecord(AnimationLoop* loop);
    // Stops or releases the running one-shot with its owner cleared, and forgets it.
    void StopCurrentOwnerless();
    void ReleaseCurrentOwnerless();
    AnimationPackageEntry* EntryAt(int32_t index) const;
    // The first reserved index bound to the entry, or -1.
    int32_t IndexOf(const AnimationPackageEntry* entry) const;

    InternedName m_packageName;
    MeshSequence* m_sequence;
    AnimationPackage* m_package = nullptr;
    EngineHandle* m_handle;
    AnimationPackageEntry* m_currentEntry = nullptr;
    MeshControl* m_currentControl = nullptr;
    AnimationLoop* m_loop = nullptr;
    AnimationPackageEntry* m_loopEntry = nullptr;
    AnimationLoop* m_overlay = nullptr;
    AnimationPackageEntry* m_overlayEntry = nullptr;
    std::deque<QueuedPlay> m_queue;
    int32_t m_blendX = -AnimationLoop::kFullDeflection;
    int32_t m_blendY = AnimationLoop::kFullDeflection;
    std::vector<AnimationPackageEntry*> m_reservedEntries;
    std::vector<InternedName> m_reservedKeys;
    AnimationListener* m_listener = nullptr;
    AnimationAudioCallback* m_audioCallback = nullptr;
    bool m_played = false;
    float m_loopedSpeed = 1.0f;
    int32_t m_historyPosition = 0;
    TriggerRecord m_history[kTriggerHistory];
};
