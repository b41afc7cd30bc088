// The engine's portal members: the world drawn from inside a placed mesh system's portal region, what the
// regions tell of themselves, and the portal memberships of moving objects and sphere packs.
#include "game_engine/core/Engine3d.h"

#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/PortalMembership.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/LeafNode.h"
#include "game_engine/spatial/PortalRegion.h"
#include "game_engine/spatial/PortalSpace.h"
#include "game_engine/spatial/PortalSystem.h"
#include "game_engine/spatial/QuadTree.h"
#include "game_engine/spatial/SpherePack.h"
#include "game_engine/spatial/Universe.h"
#include "game_engine/spatial/VisiblePortalCodes.h"

namespace {

// The region to walk from: the current one when it belongs to the leaf's portal system, else the leaf's
// region holding the eye (the current region may be another building's), or none.
PortalRegion* StartRegion(LeafNode& leaf, PortalSystem& system, const Vector3d& eye)
{
    PortalRegion* current = QuadTree::GetLastLocatedRegion();
    if (current && system.FindRegion(current->spaceCode) == current)
        return current;
    Vector3d local;
    leaf.GetInverseMatrix().TransformPoint(eye, local);
    return system.LocateRegion(local);
}

// The walk keeps pointing at the placement until the frame's queued work is drawn, so it gets a matrix of
// the frame's own rather than the leaf's shared matrix record, which another leaf may take meanwhile.
const Matrix& FramePlacement(LeafNode& leaf)
{
    static Matrix withoutQueue;
    MeshRender* queue = MeshRender::Get();
    Matrix* kept = queue ? queue->NextMatrix() : &withoutQueue;
    *kept = leaf.GetWorldMatrix();
    return *kept;
}

} // namespace

bool Engine3d::RenderFromPortalLocation(EngineHandle* handle, const Vector3d& eye, uint32_t clearColour)
{
    VisiblePortalCodes& codes = VisiblePortalCodes::Get();
    codes.Clear();
    LeafNode* leaf = CheckHandle<LeafNode>(handle, "RenderFromPortalLocation");
    if (!leaf)
        return true;
    // Drawn here, the leaf is not drawn again by its tree this frame.
    leaf->walkMark = RenderCounters::frame;
    const Vector3d viewer = eye;
    PortalSystem* system = leaf->GetPortalRegion();
    PortalRegion* region = system ? StartRegion(*leaf, *system, viewer) : nullptr;
    if (!region) {
        // Nothing to walk: nothing hides the outside either.
        codes.Append(PortalSpace::kOutside);
        return true;
    }
    const bool outsideSeen =
        system->RenderFromRegion(*region, viewer, FramePlacement(*leaf), leaf->id, leaf->portalState);
    if (!outsideSeen)
        ClearTargetColor(clearColour);
    return outsideSeen;
}

const char* Engine3d::GetPortalInfo(EngineHandle* handle, std::string& text)
{
    text.clear();
    LeafNode* leaf = CheckHandle<LeafNode>(handle, "GetPortalInfo");
    PortalRegion* current = QuadTree::GetLastLocatedRegion();
    if (!leaf || !leaf->GetPortalRegion() || !current)
        return nullptr;
    current->Report(text);
    return text.c_str();
}

const char* Engine3d::GetPortalRegion(EngineHandle* handle)
{
    PortalRegion* current = QuadTree::GetLastLocatedRegion();
    if (!CheckHandle<LeafNode>(handle, "GetPortalRegion") || !current)
        return nullptr;
    return current->name.Text();
}

const char* Engine3d::GetLeafNodePortalRegion(EngineHandle* handle)
{
    LeafNode* leaf = CheckHandle<LeafNode>(handle, "GetPortalRegion");
    PortalSystem* system = leaf ? leaf->GetPortalRegion() : nullptr;
    return system ? system->name.Text() : nullptr;
}

EngineHandle* Engine3d::CreatePortalMembership()
{
    MyMem* memory = MyMem::Get();
    PortalMembership* membership = memory ? memory->New<PortalMembership>() : nullptr;
    return membership ? membership->GetHandle() : nullptr;
}

bool Engine3d::ReleasePortalMembership(EngineHandle* handle)
{
    PortalMembership* membership = CheckHandle<PortalMembership>(handle, "ReleasePortalMembership");
    if (!membership)
        return false;
    if (MyMem* memory = MyMem::Get())
        memory->Delete(membership);
    return true;
}

int32_t Engine3d::NewPortalPos(EngineHandle* handle, const Vector3d& position)
{
    PortalMembership* membership = CheckHandle<PortalMembership>(handle, "NewPortalPos");
    return membership ? membership->Update(position) : PortalMembership::kNoSpace;
}

bool Engine3d::GetPortalMembership(EngineHandle* handle, int32_t& codeA, int32_t& codeB)
{
    codeA = codeB = PortalMembership::kNoSpace;
    const PortalMembership* membership = CheckHandle<PortalMembership>(handle, "GetPortalMembership");
    if (!membership)
        return false;
    codeA = membership->slotA.code;
    codeB = membership->slotB.code;
    return true;
}

bool Engine3d::IsOutside(EngineHandle* handle)
{
    if (handle && handle->type == EHT_SPHERE_PACK) {
        const SpherePack* spherePack = CheckHandle<SpherePack>(handle, "IsOutside");
        return spherePack && spherePack->portalMembership && spherePack->portalMembership->IsOutside();
    }
    const PortalMembership* membership = CheckHandle<PortalMembership>(handle, "IsOutside");
    return membership && membership->IsOutside();
}

bool Engine3d::SetSpherePackPortalState(EngineHandle* handle, bool on)
{
    SpherePack* spherePack = CheckHandle<SpherePack>(handle, "SetSpherePackPortalState");
    if (!spherePack)
        return false;
    spherePack->SetPortalMembership(nullptr);
    if (!on)
        return true;
    MyMem* memory = MyMem::Get();
    PortalMembership* membership = memory ? memory->New<PortalMembership>() : nullptr;
    if (membership)
        membership->meshSequence = spherePack->meshSequence;
    spherePack->SetPortalMembership(membership);
    return true;
}

bool Engine3d::SetOutside(EngineHandle* handle, bool outside)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "SetOutside");
    if (!sequence)
        return false;
    sequence->SetOutside(outside);
    return true;
}

int32_t Engine3d::GetGroundCode(const Vector3d& position)
{
    Universe* universe = Universe::Get();
    return universe ? universe->GetPortalCode(position) : PortalMembership::kOutside;
}
