// The engine's animation members: finding, building, saving and listing animations, and driving the
// animation systems of mesh sequences.
#include "game_engine/core/Engine3d.h"

#include "game_engine/anim/AnimCurve.h"
#include "game_engine/anim/AnimTrack.h"
#include "game_engine/anim/Animation.h"
#include "game_engine/anim/AnimationFactory.h"
#include "game_engine/anim/AnimationPackage.h"
#include "game_engine/anim/AnimationPackageEntry.h"
#include "game_engine/anim/AnimationPackageFactory.h"
#include "game_engine/anim/AnimationSystem.h"
#include "game_engine/anim/BSpline.h"
#include "game_engine/anim/BoneTemplateFactory.h"
#include "game_engine/anim/CurveType.h"
#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/core/EngineResultLists.h"
#include "game_engine/core/MyMem.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A curve moves when a sample differs from its value at time 0 by more than this in any component.
constexpr float kMotionThreshold = 0.00001f;

// A curve of the keys, or null when there are none. Keys are copied as given.
std::unique_ptr<AnimCurve> BuildCurve(int32_t curveType, int32_t floatsPerKey, const AnimationCurveKeys& keys)
{
    // Null is a normal result here: it stands both for a channel without keys and for keys the
    // spline refuses, and Moves reads it as no motion.
    if (keys.count <= 0 || !keys.times || !keys.values)
        return nullptr;
    const size_t count = size_t(keys.count);
    auto spline = std::make_unique<BSpline>(curveType);
    // The value array must hold count times floatsPerKey floats, since that many are read from it:
    // 10 rotation keys of 4 floats need 40.
    if (!spline->SetKeys(keys.count, std::vector<float>(keys.times, keys.times + count),
                         std::vector<float>(keys.values, keys.values + count * size_t(floatsPerKey))))
        return nullptr;
    auto curve = std::make_unique<AnimCurve>(curveType);
    curve->SetSpline(std::move(spline));
    return curve;
}

// Samples the curve at 0, step, 2 step, ... below the duration. A step that is not a positive number
// samples time 0 only; times are multiples of the step, so a step too small to move a float still ends.
// The spline kernels give no number exactly at the first knot: there the first key's value stands.
bool Moves(AnimCurve* curve, const AnimationCurveKeys& keys, int32_t floats, float duration, float step)
{
    // A curve that exists came from BuildCurve with at least one key and non-null values, which is
    // what makes reading keys.values further down valid.
    if (!curve)
        return false;
    // Four slots are enough for position (3) and rotation (4). A 9-float scale curve would overrun
    // both this array and the sample array, so it must not be passed here.
    float first[4] = {};
    curve->Evaluate(0.0f, first, false);
    for (int32_t k = 0; k < floats; ++k)
        if (!std::isfinite(first[k]))
            first[k] = keys.values[k];
    // The whole curve counts as still in this case, because there is no second time to compare
    // with.
    if (!(step > 0.0f) || !std::isfinite(step))
        return false;
    // Time 0 is already in first, so counting starts at 1. With duration 1.0 and step 0.25 the
    // samples fall at 0.25, 0.5 and 0.75; the end time itself is not sampled. A duration no longer
    // than one step gives no samples and so no motion.
    for (int64_t i = 1;; ++i) {
        const double t = double(step) * double(i);
        if (!(t < double(duration)))
            return false;
        float sample[4] = {};
        // Starting from the base value means that a component Evaluate leaves unwritten compares
        // as unmoved.
        std::copy(first, first + floats, sample);
        curve->Evaluate(float(t), sample, false);
        // Each sample is compared with time 0, not with the one before, so slow drift is caught:
        // from 0, rising by 0.000004 a step, the third sample is 0.000012 away and passes the
        // threshold. A sample that is not a number fails the comparison and does not count as
        // motion.
        for (int32_t k = 0; k < floats; ++k)
            if (std::fabs(sample[k] - first[k]) > kMotionThreshold)
                return true;
    }
}

} // namespace

// The handle is asked from the animation itself and no record is allocated here, so
// ReleaseAnimation has none to free. Null means no factory or no such animation.
EngineHandle* Engine3d::LocateAnimation(InternedName name)
{
    AnimationFactory* factory = AnimationFactory::Get();
    Animation* animation = factory ? factory->GetAnimation(name) : nullptr;
    return animation ? animation->GetHandle() : nullptr;
}

EngineHandle* Engine3d::CreateAnimation(InternedName name)
{
    AnimationFactory* factory = AnimationFactory::Get();
    Animation* animation = factory ? factory->CreateAnimation(name) : nullptr;
    return animation ? animation->GetHandle() : nullptr;
}

// The release goes through the factory rather than deleting the object here, and fails if either
// the handle check or the factory is missing.
bool Engine3d::ReleaseAnimation(EngineHandle* handle)
{
    Animation* animation = CheckHandle<Animation>(handle, "ReleaseAnimation");
    AnimationFactory* factory = AnimationFactory::Get();
    return animation && factory && factory->ReleaseAnimation(animation);
}

bool Engine3d::SaveAnimation(EngineHandle* handle)
{
    const Animation* animation = CheckHandle<Animation>(handle, "SaveAnimation");
    return animation && animation->Save();
}

// Builds the three curves from the record, tests position and rotation for motion, and hands the
// animation a track with the curves worth keeping. False means only that the animation handle
// failed its check; a track left out as static still gives true.
bool Engine3d::AddAnimationTrack(const AnimationTrackRecord& record)
{
    Animation* animation = CheckHandle<Animation>(record.animation, "AddAnimationTrack");
    if (!animation)
        return false;
    // A record without a track name gets the literal name "null", so the track and the message
    // below have text to use.
    auto track = std::make_unique<AnimTrack>(InternedName(record.trackName ? record.trackName : "null"));
    // The timing is set before the static test, so the animation takes this record's duration and
    // step even when the track is then left out.
    animation->SetTiming(record.duration, record.step);

    // The widths must match the layout of the record's arrays: 3 floats per position key, 4 per
    // rotation key, 9 per scale key.
    std::unique_ptr<AnimCurve> position = BuildCurve(kCurvePosition, 3, record.position);
    std::unique_ptr<AnimCurve> rotation = BuildCurve(kCurveRotation, 4, record.rotation);
    std::unique_ptr<AnimCurve> scale = BuildCurve(kCurveScale, 9, record.scale);
    // Only position and rotation are measured. A track whose scale alone changes therefore counts
    // as static below.
    const bool positionMoves = Moves(position.get(), record.position, 3, record.duration, record.step);
    const bool rotationMoves = Moves(rotation.get(), record.rotation, 4, record.duration, record.step);
    if (record.skipStatic && !positionMoves && !rotationMoves) {
        std::printf("AnimTrack: %s has no motion or rotation applied to it, beyond the initial base value, "
                    "excluding it from the export.\n",
                    track->name.Text());
        return true;
    }
    // A curve that stays at its base value is not given to the track, whether or not skipStatic is
    // set. If only the rotation moves, the position curve is dropped here.
    if (positionMoves)
        track->position = std::move(position);
    if (rotationMoves)
        track->rotation = std::move(rotation);
    // Scale is kept or dropped by its key count, not by its values: exactly 2 keys drop it, while
    // 1 or 3 keys keep it. With no keys the curve is null and the move passes that null on.
    if (record.scale.count != 2)
        track->scale = std::move(scale);
    // The animation takes ownership of the track; curves not moved into it are freed when this
    // method returns.
    animation->AddTrack(std::move(track));
    return true;
}

const char* const* Engine3d::GetTracks(EngineHandle* handle, int32_t& count)
{
    count = 0;
    Animation* animation = CheckHandle<Animation>(handle, "GetTracks");
    if (!animation)
        return nullptr;
    // Loading has to come before the track count is read, because the count decides which of the
    // two name sources is used.
    animation->EnsureLoaded();
    std::vector<const char*> names;
    if (animation->GetTrackCount() > 0) {
        for (int32_t i = 0; i < animation->GetTrackCount(); ++i)
            names.push_back(animation->GetTrackName(i).Text());
    } else {
        // An animation being built has its tracks by name only.
        for (const auto& [name, track] : animation->GetTrackTable())
            names.push_back(name.Text());
    }
    // The names go into the engine's shared result list, so another call to this method refills
    // the list an earlier caller was given. Copy the names to keep them.
    return EngineResultLists::Fill(EngineResults().list, names, kListCapacity, count);
}

// The line count is cleared first, so a handle that fails its check gives null together with 0
// lines.
const InternedName* Engine3d::GetTrackInfo(EngineHandle* handle, InternedName trackName, int32_t& lineCount)
{
    lineCount = 0;
    const Animation* animation = CheckHandle<Animation>(handle, "GetTrackInfo");
    return animation ? animation->GetTrackInfo(trackName, &lineCount) : nullptr;
}

// Releases the system through the mesh sequence that owns it, then frees the handle record if this
// interface allocated it. The type is tested by hand instead of with CheckHandle, so a record
// whose object is already null still gets as far as being freed.
bool Engine3d::ReleaseAnimationSystem(EngineHandle* handle)
{
    if (!handle || handle->type != EHT_ANIMATION_SYSTEM)
        return false;
    bool released = false;
    // The object must be read before the record is deleted below. A system without a sequence is
    // not released, and the result stays false even if the record is freed.
    if (auto* system = static_cast<AnimationSystem*>(handle->object)) {
        MeshSequence* sequence = system->GetSequence();
        released = sequence && sequence->ReleaseAnimationSystem(system);
    }
    // Only the records this interface made are its to free; a system's own embedded handle is not.
    if (EngineResults().animationSystemHandles.erase(handle) > 0)
        if (MyMem* memory = MyMem::Get())
            memory->Delete(handle);
    return released;
}

bool Engine3d::ComputeRefPose(EngineHandle* handle, int32_t x, int32_t y)
{
    AnimationSystem* system = CheckHandle<AnimationSystem>(handle, "ComputeRefPose");
    return system && system->ComputeRefPose(x, y);
}

bool Engine3d::ReserveAnimIndex(EngineHandle* handle, int32_t count, AnimationListener* listener)
{
    AnimationSystem* system = CheckHandle<AnimationSystem>(handle, "ReserveAnimIndex");
    return system && system->ReserveAnimIndex(count, listener);
}

bool Engine3d::AnimId(EngineHandle* handle, int32_t index, InternedName key)
{
    AnimationSystem* system = CheckHandle<AnimationSystem>(handle, "AnimId");
    return system && system->AnimId(index, key);
}

// True says that the handle passed its check and the callback was handed over.
bool Engine3d::RegisterAudioCallback(EngineHandle* handle, AnimationAudioCallback* callback)
{
    AnimationSystem* system = CheckHandle<AnimationSystem>(handle, "RegisterAudioCallback");
    if (!system)
        return false;
    system->RegisterAudioCallback(callback);
    return true;
}

// Any nonzero forgetLoop counts as true.
bool Engine3d::ReleaseAllInfluence(EngineHandle* handle, int32_t forgetLoop)
{
    AnimationSystem* system = CheckHandle<AnimationSystem>(handle, "ReleaseAllInfluence");
    if (!system)
        return false;
    system->ReleaseAllInfluence(forgetLoop != 0);
    return true;
}

bool Engine3d::HasTrigger(EngineHandle* handle, InternedName key)
{
    const AnimationSystem* system = CheckHandle<AnimationSystem>(handle, "HasTrigger");
    return system && system->HasTrigger(key);
}

// The four overloads share one pattern: check the system, then pass the speed and the checked bone
// template to the matching trigger call. This one picks the animation by key.
bool Engine3d::TriggerAnimation(EngineHandle* handle, InternedName key, float speed,
                                EngineHandle* boneTemplate)
{
    AnimationSystem* system = CheckHandle<AnimationSystem>(handle, "TriggerAnimation");
    if (!system)
        return false;
    // A template handle that fails its check does not stop the trigger; the system is then called
    // with a null template.
    return system->Trigger(key, speed, CheckHandle<BoneTemplate>(boneTemplate, "TriggerAnimation"));
}

// Picks the animation by its index instead of its key, and goes to a separate system call.
bool Engine3d::TriggerAnimation(EngineHandle* handle, int32_t index, float speed, EngineHandle* boneTemplate)
{
    AnimationSystem* system = CheckHandle<AnimationSystem>(handle, "TriggerAnimation");
    if (!system)
        return false;
    return system->TriggerIndex(index, speed, CheckHandle<BoneTemplate>(boneTemplate, "TriggerAnimation"));
}

// The record's type selects this overload, and with it the idle variant of the trigger; only its
// key is read.
bool Engine3d::TriggerAnimation(EngineHandle* handle, const TriggerWhenIdleRecord& record, float speed,
                                EngineHandle* boneTemplate)
{
    AnimationSystem* system = CheckHandle<AnimationSystem>(handle, "TriggerAnimation");
    if (!system)
        return false;
    return system->TriggerWhenIdle(record.key, speed,
                                   CheckHandle<BoneTemplate>(boneTemplate, "TriggerAnimation"));
}

// As with the idle record, the type selects the behaviour and only the key is read; this one goes
// to Restart.
bool Engine3d::TriggerAnimation(EngineHandle* handle, const TriggerRestartRecord& record, float speed,
                                EngineHandle* boneTemplate)
{
    AnimationSystem* system = CheckHandle<AnimationSystem>(handle, "TriggerAnimation");
    if (!system)
        return false;
    return system->Restart(record.key, speed, CheckHandle<BoneTemplate>(boneTemplate, "TriggerAnimation"),
                           0.0f);
}

bool Engine3d::SetLoopedPlaybackSpeed(EngineHandle* handle, float speed)
{
    AnimationSystem* system = CheckHandle<AnimationSystem>(handle, "SetLoopedPlaybackSpeed");
    if (!system)
        return false;
    system->SetLoopedPlaybackSpeed(speed);
    return true;
}

// A failed handle check gives 1.0, which leaves a caller that multiplies by the speed unaffected.
float Engine3d::GetLoopedPlaybackSpeed(EngineHandle* handle)
{
    const AnimationSystem* system = CheckHandle<AnimationSystem>(handle, "GetLoopedPlaybackSpeed");
    return system ? system->GetLoopedPlaybackSpeed() : 1.0f;
}

// Count is zeroed before the check so that a null list never comes with an old count.
const InternedName* Engine3d::GetTriggerList(EngineHandle* handle, int32_t& count)
{
    count = 0;
    const AnimationSystem* system = CheckHandle<AnimationSystem>(handle, "GetTriggerList");
    return system ? system->GetTriggerList(count) : nullptr;
}

EngineHandle* Engine3d::LocateBoneTemplate(InternedName name)
{
    BoneTemplateFactory* factory = BoneTemplateFactory::Get();
    BoneTemplate* found = factory ? factory->GetBoneTemplate(name) : nullptr;
    return found ? found->GetHandle() : nullptr;
}

const char* Engine3d::GetAnimationKey(EngineHandle* handle, int32_t index)
{
    const AnimationSystem* system = CheckHandle<AnimationSystem>(handle, "GetAnimationKey");
    return system ? system->GetAnimationKey(index) : nullptr;
}

// 0 is also what a failed handle check gives, so guard against it before dividing by the duration.
float Engine3d::GetAnimationDuration(EngineHandle* handle, InternedName key)
{
    const AnimationSystem* system = CheckHandle<AnimationSystem>(handle, "GetAnimationDuration");
    return system ? system->GetAnimationDuration(key) : 0.0f;
}

float Engine3d::GetAnimationDuration(EngineHandle* handle, int32_t index)
{
    const AnimationSystem* system = CheckHandle<AnimationSystem>(handle, "GetAnimationDuration");
    return system ? system->GetAnimationDurationAt(index) : 0.0f;
}

// Key and index overloads lead to differently named system calls, so a change to one form does not
// reach the other.
bool Engine3d::SetAnimationTime(EngineHandle* handle, InternedName key, float time)
{
    AnimationSystem* system = CheckHandle<AnimationSystem>(handle, "SetAnimationTime");
    return system && system->SetAnimationTime(key, time);
}

bool Engine3d::SetAnimationTime(EngineHandle* handle, int32_t index, float time)
{
    AnimationSystem* system = CheckHandle<AnimationSystem>(handle, "SetAnimationTime");
    return system && system->SetAnimationTimeAt(index, time);
}

bool Engine3d::SetAnimationEnd(EngineHandle* handle, InternedName key)
{
    AnimationSystem* system = CheckHandle<AnimationSystem>(handle, "SetAnimationEnd");
    return system && system->SetAnimationEnd(key);
}

bool Engine3d::SetAnimationEnd(EngineHandle* handle, int32_t index)
{
    AnimationSystem* system = CheckHandle<AnimationSystem>(handle, "SetAnimationEnd");
    return system && system->SetAnimationEndAt(index);
}

// Needs no animation system: it looks up the package by name, then the entry by key. Any missing
// link, be it factory, package or entry, ends the chain and gives 0.
float Engine3d::GetPackageAnimationDuration(InternedName packageName, InternedName key)
{
    AnimationPackageFactory* factory = AnimationPackageFactory::Get();
    AnimationPackage* package = factory ? factory->GetPackage(packageName, false) : nullptr;
    const AnimationPackageEntry* entry = package ? package->FindEntry(key) : nullptr;
    return entry ? entry->GetDuration() : 0.0f;
}
