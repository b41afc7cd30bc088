// What animation playback and the alpha fades reach of a mesh sequence (a skinned, animated mesh instance):
// its pool of controls, its list of influences, the binding of animations to its bones and the blend of the
// samples into their poses.
#pragma once

#include "game_engine/core/EngineAngle.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <vector>

class Animation;
class AnimationSystem;
class BoneTemplate;
class MeshControl;
struct BoneKey;
struct Matrix;

// One animated bone of a binding: the animation's track, the sequence's bone and the channel weight.
struct TrackBinding {
    int32_t track = 0;
    int32_t bone = 0;
    float weight = 1.0f;
};

// Implemented by the mesh sequence. Its per-frame step advances the active controls in list order, the first
// with MeshControl::AdvanceGroup over the others; then rebuilds the bones that received samples; then calls
// MeshControl::FinishQueuedRelease on each control of its release list and empties the list.
class MeshSequence {
public:
    static constexpr int32_t kControlPoolSize = 32;
    static constexpr int32_t kMaxActiveControls = 16;
    static constexpr int32_t kMaxQueuedReleases = 16;

    virtual ~MeshSequence() = default;

    // Control pool: takes a control from the free list into the in-use list and runs MeshControl::Init with
    // the arguments and this sequence; a control whose initialisation fails goes back and the result is null,
    // as it is when all are in use.
    virtual MeshControl* AllocControl(InternedName animation, AnimationSystem* owner,
                                      BoneTemplate* boneTemplate) = 0;
    // Puts a control back on the free list (MeshControl::Release calls it).
    virtual void FreeControl(MeshControl* control) = 0;

    // Influences: at most kMaxActiveControls, sorted by MeshControl::GetLayer ascending; a control goes
    // before the first with a greater layer, so the newest of a layer comes last. False when full.
    virtual bool AddControl(MeshControl* control) = 0;
    virtual void RemoveControl(MeshControl* control) = 0;
    // Appends to the release list; false when it holds kMaxQueuedReleases.
    virtual bool QueueRelease(MeshControl* control) = 0;

    // For each bone of the skeleton with a track of its name in the animation: {track, bone, weight}. With a
    // template, bones it does not list are left out and its weight is the channel weight, else 1.0. The list
    // is cleared first.
    virtual void BindTracks(Animation& animation, const BoneTemplate* boneTemplate,
                            std::vector<TrackBinding>& out) = 0;
    // One enable byte per bone at the current level of detail, or null for all bones.
    virtual const uint8_t* GetActiveBoneMask() = 0;
    // Opens a new blend: the first sample each bone receives afterwards replaces its key.
    virtual void NextBlendPass() = 0;
    // Blends an evaluated key into the bone's pose with the weight (0 to 1, or more).
    virtual void BlendBoneKey(const BoneKey& key, int32_t bone, float weight) = 0;

    // The level of detail, 0 to 9.
    virtual int32_t GetLevelOfDetail() = 0;
    // The world position of the first bone, its transforms brought up to date first when stale.
    virtual Vector3d GetFirstBonePosition() = 0;
    // Translucency: an alpha of 256 or more acts as 255; the two blend words; with recurse also the attached
    // children.
    virtual void SetAlpha(int32_t alpha, int32_t sourceBlend, int32_t destBlend, bool recurse) = 0;

    // Bones, as the engine's bone queries reach them.
    virtual int32_t GetBoneCount() = 0;
    // The bone's world matrix (0 <= bone < GetBoneCount), the bone matrices brought up to date first when
    // stale.
    virtual const Matrix& GetBoneMatrix(int32_t bone) = 0;
    // The sequence this one is attached to, or null; an attached sequence's root belongs to its parent.
    virtual MeshSequence* GetParent() = 0;
    // A bone's (0 the root) position or rotation; a value that differs from the bone's is stored and the bone
    // is brought up to date on demand.
    virtual void SetPos(int32_t bone, const Vector3d& position) = 0;
    virtual void SetRot(int32_t bone, EngineAngle x, EngineAngle y, EngineAngle z) = 0;
};
