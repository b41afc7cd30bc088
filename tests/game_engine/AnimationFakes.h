// Stand-ins for the animation data, the animation factory and the mesh sequence, for the tests and benchmarks
// of animation playback: animations with named tracks (one that reports its sample times, one that evaluates
// real curves) and a sequence with the control pool, influence list and release list a sequence keeps, which
// records what the controls blend into its bones.
#pragma once

#include "game_engine/anim/Animation.h"
#include "game_engine/anim/AnimationFactory.h"
#include "game_engine/anim/BoneKey.h"
#include "game_engine/anim/BoneTemplateFactory.h"
#include "game_engine/anim/CurveSampling.h"
#include "game_engine/anim/MeshControl.h"
#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/Matrix.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace animfakes {

// An animation whose tracks carry bone names, as the sequence binds them.
class NamedTrackAnimation : public Animation {
public:
    NamedTrackAnimation(float seconds, std::vector<InternedName> names) : duration(seconds), trackNames(names)
    {
    }

    // Only counts the calls, so a test can tell how often playback asked for the data.
    void EnsureLoaded() override { ++loads; }
    float GetDuration() const override { return duration; }
    int32_t GetTrackCount() const override { return static_cast<int32_t>(trackNames.size()); }
    InternedName GetTrackName(int32_t track) const override
    {
        // The sign is tested before the conversion to size_t, where -1 would turn into a huge
        // index. A track outside the list yields a default-constructed name instead of an
        // out-of-range read.
        return track >= 0 && size_t(track) < trackNames.size() ? trackNames[size_t(track)] : InternedName();
    }
    void SetFrameStamp(int32_t frame) override { frameStamp = frame; }

    float duration;
    std::vector<InternedName> trackNames;
    int loads = 0;
    // Stays -1 until the first SetFrameStamp, and each later call overwrites it.
    int32_t frameStamp = -1;
};

// Every sample is recorded and says when it was taken: position (time, track, loop ? 1 : 0).
class FakeAnimation : public NamedTrackAnimation {
public:
    struct Sample {
        int32_t track;
        float time;
        bool loop;
    };

    using NamedTrackAnimation::NamedTrackAnimation;

    void SampleTrack(int32_t track, float time, bool loop, BoneKey& key) override
    {
        samples.push_back({track, time, loop});
        key.position = {time, static_cast<float>(track), loop ? 1.0f : 0.0f};
        // Rotation and stretch get fixed values, so a key reused between samples keeps neither
        // from an earlier one.
        key.rotation = {};
        key.stretch = Matrix3::Identity();
    }

    std::vector<Sample> samples;
};

// Each track a degree-2 position curve and a degree-2 quaternion curve over the same knots, evaluated as the
// animation data does: span search, key window, span evaluator. Allocates nothing per sample.
class SplineAnimation : public NamedTrackAnimation {
public:
    // Spreads the knots evenly from 0 to the duration: 5 keys over 2 seconds give 0, 0.5, 1, 1.5
    // and 2. At least two keys are needed, because the spacing divides by keys - 1.
    SplineAnimation(float seconds, std::vector<InternedName> names, int keys)
        : NamedTrackAnimation(seconds, names)
    {
        for (int k = 0; k < keys; ++k)
            knots.push_back(seconds * static_cast<float>(k) / static_cast<float>(keys - 1));
        for (size_t t = 0; t < names.size(); ++t) {
            for (int k = 0; k < keys; ++k) {
                // Track t runs t keys ahead of track 0, so neighbouring tracks differ at the same
                // time. Key 2 of track 1 has a = 0.3 and position (0.3, 0.6, -0.3).
                const float a = 0.1f * static_cast<float>(k + t);
                positions.insert(positions.end(), {a, 2.0f * a, -a});
                // Sine and cosine of the same value make each key a unit quaternion, here a turn
                // about z.
                rotations.insert(rotations.end(), {0.0f, 0.0f, std::sin(a), std::cos(a)});
            }
        }
    }

    void SampleTrack(int32_t track, float time, bool loop, BoneKey& key) override
    {
        (void)loop;
        const int32_t keys = static_cast<int32_t>(knots.size());
        // One span serves both curves, because they share the knots. The search starts from key 0
        // on each call, so a sample does not depend on the one before it.
        const int32_t span = FindKeyAtOrAfter(keys, knots.data(), time, 0);
        // Points lie track after track, so with 5 keys the positions of track 2 begin at float 2 *
        // 5 * 3 = 30. The result goes through a pointer to x, which relies on the components being
        // adjacent floats.
        Evaluate(positions.data() + track * keys * 3, 3, span, time, &key.position.x);
        Evaluate(rotations.data() + track * keys * 4, 4, span, time, &key.rotation.x);
    }

    // One knot list for all tracks. The two arrays below hold 3 and 4 floats per key, grouped by
    // track.
    std::vector<float> knots;
    std::vector<float> positions;
    std::vector<float> rotations;

private:
    // Gathers the keys around the span, then evaluates them at the given time. The windows live on
    // the stack, so k and p are valid only within this call.
    void Evaluate(const float* points, int32_t dimension, int32_t span, float time, float* out)
    {
        const SplineKeys curve{2, static_cast<int32_t>(knots.size()), knots.data(), 0, points};
        float knotWindow[kMaxSpanWindowKeys];
        float pointWindow[kMaxSpanWindowKeys * kMaxSplineDimension];
        const float* k = nullptr;
        const float* p = nullptr;
        GatherSpanKeys(dimension, nullptr, curve, nullptr, span, knotWindow, pointWindow, k, p);
        // The evaluator gets pointers moved two keys into the window, the degree of the curve, so
        // that it can reach back to the keys before them. Points step by dimension floats per key,
        // hence 2 * dimension.
        EvaluateSpan(2, dimension, k + 2, p + 2 * dimension, time, out);
    }
};

// Looks animations up in a map of borrowed pointers. It neither creates nor deletes them, so an
// added animation must outlive its use here. An unknown name gives nullptr, and adding a name
// again replaces the earlier entry.
class FakeAnimationFactory : public AnimationFactory {
public:
    Animation* GetAnimation(InternedName name) override
    {
        const auto found = animations.find(name);
        return found != animations.end() ? found->second : nullptr;
    }
    void Add(const char* name, Animation& animation) { animations[InternedName(name)] = &animation; }

    std::map<InternedName, Animation*> animations;
};

// One call of BlendBoneKey.
struct BlendCall {
    int32_t bone;
    float weight;
    BoneKey key;
    // The value of the sequence's pass counter at the time of the call, by which LastPass selects.
    int32_t pass;
};

// The sequence's side of playback. Its fixed arrays keep the frame step free of allocations; the blend record
// is kept only while recordBlends is set.
class FakeMeshSequence : public MeshSequence {
public:
    explicit FakeMeshSequence(std::vector<InternedName> names) : boneNames(names)
    {
        // The free list points into m_pool inside this same object, so the sequence has to stay in
        // place once built. Controls are taken from the back, which hands out the last pool slot
        // first and reuses the most recently freed one next.
        for (MeshControl& control : m_pool)
            m_free.push_back(&control);
        poses.resize(names.size());
    }

    MeshControl* AllocControl(InternedName animation, AnimationSystem* owner,
                              BoneTemplate* boneTemplate) override
    {
        // Counts attempts, including those that fail on an empty pool or in Init; inUse counts the
        // controls currently handed out.
        ++allocations;
        if (m_free.empty())
            return nullptr;
        MeshControl* control = m_free.back();
        m_free.pop_back();
        // Raised before Init, so that a Release on the failure path which ends in FreeControl
        // leaves the count balanced.
        ++inUse;
        if (!control->Init(animation, this, owner, boneTemplate)) {
            control->Release();
            return nullptr;
        }
        return control;
    }
    void FreeControl(MeshControl* control) override
    {
        // Must be called once per allocated control, as nothing here looks for a control that is
        // already on the list.
        m_free.push_back(control);
        --inUse;
    }

    // Keeps the list sorted by layer, with a new control behind those of its own layer: adding
    // layer 1 to layers 0, 1, 2 puts it at index 2. A full list is left unchanged and reported
    // with false.
    bool AddControl(MeshControl* control) override
    {
        if (activeCount >= kMaxActiveControls)
            return false;
        int32_t at = 0;
        while (at < activeCount && active[at]->GetLayer() <= control->GetLayer())
            ++at;
        // The tail moves up by one slot within the same array, so it is copied from the back; a
        // forward copy would overwrite entries before they were moved.
        std::copy_backward(active.begin() + at, active.begin() + activeCount,
                           active.begin() + activeCount + 1);
        active[at] = control;
        ++activeCount;
        return true;
    }
    // Closes the gap and keeps the order of the rest. A control that is not in the list is
    // ignored.
    void RemoveControl(MeshControl* control) override
    {
        auto end = active.begin() + activeCount;
        auto found = std::find(active.begin(), end, control);
        if (found != end) {
            std::copy(found + 1, end, found);
            --activeCount;
        }
    }
    bool QueueRelease(MeshControl* control) override
    {
        if (releaseCount >= kMaxQueuedReleases)
            return false;
        releaseList[releaseCount++] = control;
        return true;
    }

    void BindTracks(Animation& animation, const BoneTemplate* boneTemplate,
                    std::vector<TrackBinding>& out) override
    {
        out.clear();
        // The cast is unchecked: animations bound here must derive from NamedTrackAnimation.
        const auto& tracks = static_cast<NamedTrackAnimation&>(animation).trackNames;
        // Bindings come out in bone order, whatever the track order. With bones hip, knee, toe and
        // tracks toe, hip the result is track 1 to bone 0 and track 0 to bone 2; knee has no track
        // and is skipped. Of tracks with equal names the first is bound.
        for (int32_t bone = 0; bone < static_cast<int32_t>(boneNames.size()); ++bone) {
            const auto track = std::find(tracks.begin(), tracks.end(), boneNames[bone]);
            if (track == tracks.end())
                continue;
            float weight = 1.0f;
            // A bone for which the template gives no weight is left out altogether. Without a
            // template each matched bone keeps weight 1.
            if (boneTemplate && !boneTemplate->GetWeight(boneNames[bone], weight))
                continue;
            out.push_back({static_cast<int32_t>(track - tracks.begin()), bone, weight});
        }
    }
    const uint8_t* GetActiveBoneMask() override { return boneMask.empty() ? nullptr : boneMask.data(); }
    void NextBlendPass() override { ++pass; }
    void BlendBoneKey(const BoneKey& key, int32_t bone, float weight) override
    {
        if (recordBlends)
            blends.push_back({bone, weight, key, pass});
        // A plain weighted write: the first sample of a pass replaces the pose, later ones mix into it.
        Pose& pose = poses[bone];
        // Poses start at pass -1 and the counter at 0, so the first blend ever also counts as the
        // first of its pass. It is stored whole, ignoring its weight.
        if (pose.pass != pass) {
            pose.pass = pass;
            pose.key = key;
            return;
        }
        // A second sample of x = 8 with weight 0.25 over a stored x = 4 gives 2 + 3 = 5. Only
        // position and rotation are mixed; the rest of the key stays as the first sample of the
        // pass left it.
        pose.key.position = key.position.Scaled(weight) + pose.key.position.Scaled(1.0f - weight);
        float* q = &pose.key.rotation.x;
        const float* s = &key.rotation.x;
        for (int i = 0; i < 4; ++i)
            q[i] = weight * s[i] + (1.0f - weight) * q[i];
        // A component-wise mix of two unit quaternions is generally shorter than 1, so the length
        // is restored before the next sample mixes in.
        NormalizeQuaternionFast(q);
    }

    int32_t GetLevelOfDetail() override { return levelOfDetail; }
    Vector3d GetFirstBonePosition() override { return firstBone; }
    void SetAlpha(int32_t alpha, int32_t sourceBlend, int32_t destBlend, bool recurse) override
    {
        alphaCalls.push_back({alpha, sourceBlend, destBlend, recurse ? 1 : 0});
    }

    int32_t GetBoneCount() override { return static_cast<int32_t>(boneMatrices.size()); }
    void GetBoneTransform() override { ++boneUpdates; }
    const Matrix* GetBoneMatrix(int32_t bone) override { return &boneMatrices[size_t(bone)]; }
    MeshSequence* GetParent() override { return parent; }
    void SetPos(int32_t bone, const Vector3d& position) override { setPos.push_back({bone, position}); }
    void SetRot(int32_t bone, EngineAngle x, EngineAngle y, EngineAngle z) override
    {
        setRot.push_back({bone, {x, y, z}});
    }

    // The sequence's frame: every active control advanced in list order, then the release list.
    void ProcessAnims(float dt)
    {
        // With no active control the frame ends here, and queued releases wait for a frame that
        // has one.
        if (activeCount == 0)
            return;
        std::array<MeshControl*, kMaxActiveControls> group;
        const int32_t count = activeCount;
        // Works on a copy, because controls may add or remove entries of the active list while
        // they advance.
        std::copy(active.begin(), active.begin() + count, group.begin());
        // The first control advances the group and receives the others as a count and a pointer;
        // for a single control the count is 0.
        group[0]->AdvanceGroup(count - 1, group.data() + 1, dt);
        std::array<MeshControl*, kMaxQueuedReleases> releasing;
        // Read after the advance, so releases queued during it are finished in this same frame.
        const int32_t released = releaseCount;
        std::copy(releaseList.begin(), releaseList.begin() + released, releasing.begin());
        // Emptied before the loop, so a release queued while another is finishing lands in a fresh
        // list for a later frame.
        releaseCount = 0;
        for (int32_t i = 0; i < released; ++i)
            releasing[i]->FinishQueuedRelease();
    }

    std::vector<MeshControl*> Active() const { return {active.begin(), active.begin() + activeCount}; }
    bool IsActive(const MeshControl* control) const
    {
        return std::find(active.begin(), active.begin() + activeCount, control) !=
               active.begin() + activeCount;
    }
    // The blends of the last pass, in order.
    std::vector<BlendCall> LastPass() const
    {
        std::vector<BlendCall> calls;
        for (const BlendCall& call : blends)
            if (call.pass == pass)
                calls.push_back(call);
        return calls;
    }

    struct Pose {
        int32_t pass = -1;
        BoneKey key;
    };
    struct AlphaCall {
        int32_t alpha, sourceBlend, destBlend, recurse;
    };

    std::vector<InternedName> boneNames;
    std::vector<uint8_t> boneMask;
    std::vector<Pose> poses;
    int32_t levelOfDetail = 0;
    Vector3d firstBone;
    int32_t pass = 0;
    bool recordBlends = true;
    std::vector<BlendCall> blends;
    std::vector<AlphaCall> alphaCalls;
    std::vector<Matrix> boneMatrices;
    int boneUpdates = 0;
    MeshSequence* parent = nullptr;
    std::vector<std::pair<int32_t, Vector3d>> setPos;
    std::vector<std::pair<int32_t, EngineAngles>> setRot;
    int32_t inUse = 0;
    int allocations = 0;
    // Only the first activeCount entries count; RemoveControl leaves old pointers behind them.
    std::array<MeshControl*, kMaxActiveControls> active{};
    int32_t activeCount = 0;
    std::array<MeshControl*, kMaxQueuedReleases> releaseList{};
    int32_t releaseCount = 0;

private:
    std::array<MeshControl, kControlPoolSize> m_pool;
    std::vector<MeshControl*> m_free;
};

// Interned names "prefix0" .. "prefix<n-1>".
inline std::vector<InternedName> Names(const char* prefix, int n)
{
    std::vector<InternedName> names;
    for (int i = 0; i < n; ++i)
        names.emplace_back((std::string(prefix) + std::to_string(i)).c_str());
    return names;
}

} // namespace animfakes
