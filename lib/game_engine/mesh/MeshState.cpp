// The per-placement state of one mesh item.
#include "game_engine/mesh/MeshState.h"

#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/mesh/MeshAction.h"
#include "game_engine/mesh/MeshItem.h"
#include "game_engine/mesh/PortalSystemState.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/LeafNode.h"

#include <algorithm>
#include <cstdio>

// Init binds a state to an item and a leaf, and EnsureAction makes the action that holds its
// changeable side when a call first needs one. Keyed effects and animations take a scope: the
// state's own action, or the leaf's portal block, for which BroadcastSpace picks the item's portal
// space or all spaces. World placement is worked out on demand from the item and leaf matrices.
// Each new state takes the next guid, counting downwards, and a handle that points back to it.
MeshState::MeshState() : guid(s_nextGuid--), handle{this, EHT_MESH_STATE}
{
}

MeshState::~MeshState()
{
    MeshAction::Release(action);
    action = nullptr;
    handle.object = nullptr;
}

MeshState* MeshState::FromHandle(const EngineHandle* handle)
{
    // The type tag must match before the cast, since the object pointer alone does not tell what
    // it points to.
    if (!handle || handle->type != EHT_MESH_STATE)
        return nullptr;
    return static_cast<MeshState*>(handle->object);
}

MeshAction* MeshState::EnsureAction()
{
    // The flag is set only when creation succeeds. After a failure the pointer stays null, callers
    // have to test for it, and the next call tries again.
    if (!action) {
        action = MeshAction::Create(*this);
        if (action)
            flags |= kHasAction;
    }
    return action;
}

PortalSystemState* MeshState::GetBlock() const
{
    return leaf ? leaf->portalState : nullptr;
}

void MeshState::Init(MeshItem* meshItem, LeafNode* leafNode)
{
    item = meshItem;
    leaf = leafNode;
    if (!item)
        return;
    Matrix identity;
    identity.SetIdentity();
    item->AttachEffects(leaf ? leaf->GetWorldMatrix() : identity, *this);
    // Animated items take a sequence and return here, so the item's level-of-detail curve is
    // applied only to items that are not animated.
    if (item->flags & MeshItem::kAnimated) {
        if (EnsureAction() && action->GetSequence(item->meshSystem, false))
            flags |= kHasSequence;
        return;
    }
    if (item->lodCurve && EnsureAction()) {
        action->SetLodCurve(item->lodCurve);
        flags |= kItemEffect;
    }
}

void MeshState::OpenMeshState()
{
    // The state counts as touched even if no action can be made.
    flags &= ~kUntouched;
    if (EnsureAction())
        action->Open();
}

void MeshState::CloseMeshState()
{
    flags &= ~kUntouched;
    if (EnsureAction())
        action->Close();
}

bool MeshState::IsClosed()
{
    // Without an action nothing was ever opened, so the state is closed. Otherwise all three bits
    // must be clear after the poll: one that is still closing is not closed yet.
    if (!action)
        return true;
    action->Poll();
    return (action->flags & (MeshAction::kOpen | MeshAction::kOpening | MeshAction::kClosing)) == 0;
}

void MeshState::Locate(Vector3d& position, Quaternion& orientation) const
{
    Matrix world;
    if (item)
        world = item->matrix;
    else
        world.SetIdentity();
    if (leaf) {
        // The copy keeps the multiplication's input apart from its output. The item matrix is
        // applied first, then the leaf's: an item at x = 1 in an unrotated, unscaled leaf at x =
        // 10 ends at x = 11. The translation is then read from the fourth row.
        const Matrix itemMatrix = world;
        Matrix::Multiply(itemMatrix, leaf->GetWorldMatrix(), world);
    }
    position = {world.m[3][0], world.m[3][1], world.m[3][2]};
    orientation = Quaternion::FromMatrix(world);
}

MeshSequence* MeshState::GetMeshStateSequence(bool create)
{
    // Without create this is a plain lookup: no action is made and an existing sequence is not
    // moved.
    if (!create)
        return action ? action->GetSequenceIfAny() : nullptr;
    if (!EnsureAction())
        return nullptr;
    MeshSequence* sequence = action->GetSequence(item ? item->meshSystem : nullptr, IsDestroyed());
    if (!sequence)
        return nullptr;
    flags |= kHasSequence;
    Vector3d position;
    Quaternion orientation;
    Locate(position, orientation);
    // The destroyed offset is added after the item and leaf transforms, so it runs along the world
    // axes whatever the placement's rotation.
    if (IsDestroyed()) {
        position.y -= kDestroyedDropY;
        position.z += kDestroyedShiftZ;
    }
    // The placement is set before the bones are updated, so that the update works from the current
    // position. This is repeated on every call with create set.
    sequence->SetPosQuat(0, position, orientation);
    sequence->UpdateBones();
    return sequence;
}

void MeshState::GetMeshStateLocation(Vector3d& position, Quaternion& orientation) const
{
    Locate(position, orientation);
}

void MeshState::GetMeshStateInfo(std::string& text) const
{
    char line[320];
    // A line longer than 319 characters is cut short, not written past the buffer.
    std::snprintf(line, sizeof line, "MeshState: %s (%s) Guid: %d\r\n", item ? item->baseName.Text() : "null",
                  item ? item->name.Text() : "null", guid);
    text += line;
    if (item)
        item->Report(text);
}

bool MeshState::IsVisible() const
{
    // The comparison is strict: a state drawn in the current frame gives 0, while one last drawn
    // exactly kVisibleFrames ago no longer counts.
    return RenderCounters::frame - lastDrawn < kVisibleFrames;
}

bool MeshState::SetDestroyedMeshState(bool destroyed)
{
    // Only the flag changes here; a sequence moves to its destroyed placement at the next
    // GetMeshStateSequence call with create set.
    if (destroyed)
        flags |= kDestroyed;
    else
        flags &= ~kDestroyed;
    return true;
}

CustomMaterial* MeshState::GetActiveMaterials() const
{
    // Once an action exists its answer is final here, and the item's own table is not consulted.
    if (action)
        return action->GetCustomMaterial();
    return item ? item->customMaterial : nullptr;
}

Material* MeshState::GetActiveMaterial(const Material* key) const
{
    const CustomMaterial* table = GetActiveMaterials();
    if (!table || !key)
        return nullptr;
    // The clamp keeps the loop inside the table for a negative or oversized count. If a key
    // appears twice, the first entry wins.
    const int32_t count = std::clamp(table->swapCount, 0, CustomMaterial::kMaxSwaps);
    for (int32_t i = 0; i < count; ++i)
        if (table->swapFrom[i] == key)
            return table->swapTo[i];
    return nullptr;
}

void MeshState::SetTfactor(uint32_t colour)
{
    if (EnsureAction())
        action->SetTfactor(colour);
}

bool MeshState::BroadcastSpace(int32_t scope, int32_t& space) const
{
    // Success also promises a block, which is why callers may use GetBlock() after the && without
    // a null test. The space is written only on success, and kScopeState is refused here because
    // callers handle it themselves.
    if (!GetBlock())
        return false;
    if (scope == kScopeSpace) {
        if (!item)
            return false;
        space = item->portalSpace1;
        return true;
    }
    if (scope == kScopeAll) {
        space = PortalSystemState::kAllSpaces;
        return true;
    }
    return false;
}

bool MeshState::FadeInKey(InternedName key, float value, int32_t scope)
{
    int32_t space = 0;
    // The key operations need an existing action for every scope, broadcasts included, and do not
    // create one.
    if (!action)
        return false;
    if (scope == kScopeState)
        return action->FadeInKey(key, value);
    return BroadcastSpace(scope, space) && GetBlock()->FadeInKey(key, value, space);
}

bool MeshState::FadeOutKey(InternedName key, float value, int32_t scope)
{
    int32_t space = 0;
    if (!action)
        return false;
    if (scope == kScopeState)
        return action->FadeOutKey(key, value);
    return BroadcastSpace(scope, space) && GetBlock()->FadeOutKey(key, value, space);
}

bool MeshState::ToggleKey(InternedName key, float value, int32_t scope)
{
    int32_t space = 0;
    if (!action)
        return false;
    if (scope == kScopeState)
        return action->ToggleKey(key, value);
    return BroadcastSpace(scope, space) && GetBlock()->ToggleKey(key, value, space);
}

bool MeshState::SetEmitterTimeScale(InternedName key, float value, int32_t scope)
{
    int32_t space = 0;
    if (!action)
        return false;
    if (scope == kScopeState)
        return action->SetEmitterTimeScale(key, value);
    return BroadcastSpace(scope, space) && GetBlock()->SetEmitterTimeScale(key, value, space);
}

bool MeshState::TriggerAnimation(InternedName animation, int32_t scope)
{
    int32_t space = 0;
    if (scope == kScopeState)
        return action && action->Trigger(animation);
    // Both broadcasts need the item: the animation operations pass their space whatever the scope.
    return item && BroadcastSpace(scope, space) && GetBlock()->TriggerAnimation(animation, space);
}

bool MeshState::StopAnimation(InternedName animation, int32_t scope)
{
    int32_t space = 0;
    if (scope == kScopeState)
        return action && action->StopAnimation(animation);
    return item && BroadcastSpace(scope, space) && GetBlock()->StopAnimation(animation, space);
}

bool MeshState::AddSurfaceEffect(InternedName key, int32_t scope, const char* name)
{
    int32_t space = 0;
    if (scope == kScopeState) {
        // The item is checked before EnsureAction, so a key it does not have leaves the state
        // without a needless action.
        if (!item || !(item->flags & MeshItem::kHasEffects) || !item->HasSurfaceEffect(key) ||
            !EnsureAction())
            return false;
        return item->ApplySurfaceEffect(action->customMaterial, key, name, action->GetSequenceIfAny());
    }
    return item && BroadcastSpace(scope, space) && GetBlock()->AddSurfaceEffect(key, name, space);
}

bool MeshState::RemoveSurfaceEffect(int32_t scope, const char* name)
{
    int32_t space = 0;
    // True means that an action was there to take the request, not that an effect of that name was
    // found.
    if (scope == kScopeState) {
        if (!action)
            return false;
        action->RemoveSurfaceEffect(item ? item->customMaterial : nullptr, name);
        return true;
    }
    return item && BroadcastSpace(scope, space) && GetBlock()->RemoveSurfaceEffect(name, space);
}

bool MeshState::SetInteriorLighting(InternedName light, float duration, int32_t scope)
{
    PortalSystemState* block = GetBlock();
    // Lighting is set on the whole block, so any scope but kScopeAll is refused.
    return scope == kScopeAll && block && block->SetInteriorLighting(light, duration);
}

int32_t MeshState::TriggerScriptEvent(const EffectScriptEvent& event)
{
    if (!EnsureAction())
        return 0;
    return action->HandleScriptEvent(event) ? 1 : 0;
}

void MeshState::UpdateAction()
{
    // No action is created here, so a state without one costs only this test.
    if (action)
        action->Update();
}

void MeshState::AttachEmbeddedEffects(const Skeleton* skeleton, const Matrix& world)
{
    if (EnsureAction())
        action->AttachMarkerEffects(skeleton, world);
}

void MeshState::CreateEffectPackage(InternedName baseName, const Skeleton* skeleton, const Matrix& world)
{
    if (EnsureAction())
        action->AttachNamedEffects(baseName, skeleton, world);
}

MeshLodState* MeshState::GetItemEffectRecord() const
{
    // The record is handed out only when Init applied the item's own curve, which is when
    // kItemEffect is set in this code.
    return (flags & kItemEffect) && action ? action->lodState : nullptr;
}
