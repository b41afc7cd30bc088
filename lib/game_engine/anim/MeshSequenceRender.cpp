// Drawing a mesh sequence: the level of detail, the controls run while drawing, the level's meshes with the
// skin matrices, and the shadow.
#include "game_engine/anim/MeshSequence.h"

#include "game_engine/anim/MeshSequenceBase.h"
#include "game_engine/effects/EffectPackageFactory.h"
#include "game_engine/effects/Shadow.h"
#include "game_engine/effects/SurfaceEffects.h"
#include "game_engine/mesh/LodCurve.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshSequenceFactory.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"

#include <cmath>

namespace {

// Draws a mesh sequence at most once per frame. RenderMeshSequence updates the surface effects,
// then either draws the mesh system with one root matrix or, for a deformable sequence, picks a
// level, runs throttled controls and draws by bones. Controls run before the draw helpers, which
// recompute the bone matrices if they are dirty, so meshes get the pose of this frame. ChooseLevel
// keeps its answer until the view changes or the sequence has moved far enough.
float Distance2(const Vector3d& a, const Vector3d& b)
{
    const Vector3d d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

} // namespace

int32_t MeshSequence::ChooseLevel(const Vector3d& reference, const Vector3d& eye)
{
    // The stored level holds while the view counter is unchanged. RenderMeshSequence sets the
    // stamp to -1 to force a new choice after a move.
    if (m_levelState.viewStamp == RenderCounters::viewChanges)
        return m_levelState.level;
    // The curve shared through the base comes first and the sequence's own is the fallback. With
    // neither, the last level is kept.
    const LodCurve* curve = m_base && m_base->levelCurve ? m_base->levelCurve : m_levelState.curve;
    if (!curve)
        return m_levelState.level;
    Vector3d camera = eye;
    float fieldOfView = 1.0f;
    if (const RenderCore* core = RenderCore::Get()) {
        camera = core->GetCameraOrigin();
        float xScale = 0.0f, nearValue = 0.0f, farValue = 0.0f;
        core->GetProjection(fieldOfView, xScale, nearValue, farValue);
    }
    // The curve answers the renderer's forced level itself.
    const float distance = std::sqrt(Distance2(camera, reference));
    // The curve sees a scaled distance: 200 units with a field of view value of 0.5 and a scale of
    // 1 ask for 100.
    m_levelState.level = curve->GetLevel(distance * fieldOfView * m_levelState.scale);
    m_levelState.viewStamp = RenderCounters::viewChanges;
    return m_levelState.level;
}

void MeshSequence::RenderMeshSequence(float t, const Vector3d& eye)
{
    // A second call in the same frame returns here, so neither the effects nor the controls
    // advance twice.
    if (m_lastDrawnFrame == RenderCounters::frame)
        return;
    m_lastDrawnFrame = RenderCounters::frame;
    m_surfaceEffects.Update();

    if (EffectPackageFactory* packages = EffectPackageFactory::Get())
        for (EffectPackage* package : m_effectPackages)
            packages->QueueEffectPackage(package);

    const MeshSequenceFactory* factory = MeshSequenceFactory::Get();
    CustomMaterial* custom = m_surfaceEffects.GetCustomMaterial(false);
    if (!m_deformable) {
        BuildRootMatrix();
        if (MeshSystem* system = GetMeshSystem())
            system->Render(eye, &m_rootMatrix, nullptr, custom, 0, nullptr);
    } else {
        // The reference position: the parent's root bone for an attached sequence.
        Vector3d reference = m_position;
        if (m_parent) {
            reference = m_parent->m_position;
            if (m_parent->m_boneCount > 0) {
                // The parent may have been posed since its matrices were last built, so they are
                // refreshed before the root bone's translation is read from row 3.
                if (m_parent->m_dirty && m_parent->m_currentRecord)
                    m_parent->ComputeBones(false);
                const Matrix& root = m_parent->m_world[0];
                reference = {root.m[3][0], root.m[3][1], root.m[3][2]};
            }
        }

        int32_t level = 0;
        float distance2 = 0.0f;
        // At full resolution the level stays 0 and distance2 stays 0, so the far test below does
        // not pass for a limit of 0 or more.
        if (!(m_flags & kFullResolution)) {
            distance2 = Distance2(eye, reference);
            // The squared limit 1.0 means a move of more than one unit. The stored position
            // changes only then, so small moves add up until they pass it.
            if (Distance2(m_lastLevelPosition, reference) > 1.0f) {
                m_lastLevelPosition = reference;
                m_levelState.viewStamp = -1;
            }
            level = ChooseLevel(reference, eye);
            const int32_t minimum = factory ? factory->GetMinimumLevel() : 0;
            // The minimum is applied only if there is something to draw at that level: deformed
            // level meshes, or a record for it.
            if (minimum != 0 && level < minimum &&
                (m_base->hasLevelMeshes || (minimum < m_base->levelCount && m_base->GetLevelRecord(minimum))))
                level = minimum;
        }

        uint8_t deformation = factory ? factory->GetDeformation() : 1;
        const bool farSwitch = factory ? factory->GetFarAnimationSwitch() : true;
        if ((m_flags & kFarThrottled) && m_activeCount > 0 && farSwitch) {
            if (distance2 > m_farAnimationDistance2) {
                const float step =
                    factory ? factory->GetFarAnimationStep() : MeshSequenceFactory::kFarAnimationStep;
                m_farAnimationTime += t;
                if (m_farAnimationTime > step) {
                    // Controls advance by whole steps and the rest is kept: with a step of 0.5 and
                    // 1.25 saved, they run for 1.0 and 0.25 stays.
                    const float remainder = std::fmod(m_farAnimationTime, step);
                    RunControls(m_farAnimationTime - remainder);
                    m_farAnimationTime = remainder;
                }
                // Far sequences draw with deformation 0 in every frame, not just in those where
                // the controls run.
                deformation = 0;
            } else {
                RunControls(t);
                m_farAnimationTime = 0.0f;
            }
        }

        if (m_base->hasLevelMeshes)
            DrawLevelMeshes(level, deformation);
        else
            DrawRigidBindings(level);
    }

    // An attached sequence or one with the alpha state set does not update its shadow.
    const bool translucent = custom && (custom->setMask & RS_ALPHA);
    if ((m_flags & kCastsShadow) && m_shadow && !m_parent && !translucent)
        m_shadow->Update(t, m_position, m_rootRotation, eye);
}

void MeshSequence::DrawLevelMeshes(int32_t level, uint8_t deformation)
{
    m_currentLevel = level;
    if (!m_currentRecord)
        return;
    if (m_dirty)
        ComputeBones((m_flags & kFullResolution) != 0);
    CustomMaterial* custom = m_surfaceEffects.GetCustomMaterial(false);
    const Matrix* skin = GetSkinMatrices();
    // The level picks only the deformed mesh. The bindings below come from the current record,
    // which this method does not switch.
    if (Mesh* deformed = m_base->GetLevelDeformedMesh(level))
        deformed->RenderBatched(skin, custom, deformation, this);
    for (const LodMeshBinding& binding : m_currentRecord->bindings) {
        if (!binding.mesh)
            continue;
        // A mesh bound to bone -1 gets the whole matrix array, while a rigid one gets the matrix
        // of its single root bone, after IsBone has checked the index.
        if (binding.skeletonBone < 0)
            binding.mesh->RenderBatched(skin, custom, deformation, this);
        else if (IsBone(binding.rootBone))
            binding.mesh->Render(&m_skin[size_t(binding.rootBone)], custom);
    }
}

void MeshSequence::DrawRigidBindings(int32_t level)
{
    if (level != m_currentLevel) {
        m_currentLevel = level;
        // The record is switched only when the level changes. A level outside the base's range
        // gives null.
        SetLod(level >= 0 && level < m_base->levelCount ? m_base->GetLevelRecord(level) : nullptr);
    }
    if (!m_currentRecord)
        return;
    if (m_dirty)
        ComputeBones(false);
    for (const LodMeshBinding& binding : m_currentRecord->bindings)
        if (binding.mesh && binding.skeletonBone >= 0 && IsBone(binding.rootBone))
            binding.mesh->Render(&m_skin[size_t(binding.rootBone)],
                                 m_surfaceEffects.GetCustomMaterial(false));
}
