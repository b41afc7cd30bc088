// The portal visibility walk: from the outside through the outside portals, or from the region the viewer
// stands in, listing the portals seen per level and drawing the regions behind them, their trees and doors.
#include "game_engine/core/EngineLog.h"
#include "game_engine/mesh/Frustum.h"
#include "game_engine/mesh/LodCurve.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshState.h"
#include "game_engine/mesh/PortalSystemState.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/LeafNode.h"
#include "game_engine/spatial/PortalSystem.h"
#include "game_engine/spatial/PortalWalk.h"
#include "game_engine/spatial/VisiblePortalCodes.h"

#include <cmath>

namespace {

Vector3d ToWorld(const Matrix& transform, const Vector3d& local)
{
    Vector3d world;
    transform.TransformPoint(local, world);
    return world;
}

} // namespace

// Prepares a walk: the viewer is kept in the system's frame for plane tests and in the world for
// occluders. The transform is held by address, so the caller's matrix must outlive the walk.
void PortalWalk::Begin(const Vector3d& viewerInSystem, const Matrix& instanceTransform,
                       PortalSystem* portalSystem, PortalSystemState* meshState, int32_t instance)
{
    outsideSeen = false;
    for (int32_t& count : levelCounts)
        count = 0;
    regionCount = 0;
    viewer = viewerInSystem;
    transform = &instanceTransform;
    eye = ToWorld(instanceTransform, viewer);
    system = portalSystem;
    state = meshState;
    instanceId = instance;
    // A new stamp makes the marks of earlier walks stale at once, so portals and regions needn't
    // be reset one by one.
    ++s_stamp;
}

// Goes through the portals level by level, which fills the region list, and then draws the
// regions. Both lists are emptied on the way, so a second call draws nothing again.
void PortalWalk::RenderLists()
{
    for (int32_t level = 0; level < kLevels; ++level) {
        for (int32_t i = 0; i < levelCounts[level]; ++i)
            levels[level][i]->Render(*this, level);
        levelCounts[level] = 0;
    }
    for (int32_t i = 0; i < regionCount; ++i)
        regions[i]->Render(*this, true);
    regionCount = 0;
}

// Follows the portal into its destination when it faces the viewer and no closed door blocks it.
// Drawing the regions behind comes later, in RenderLists.
void Portal::Visit(PortalWalk& walk, int32_t depth)
{
    if (visitStamp == PortalWalk::s_stamp)
        return;
    // Set before the tests, so a rejected portal isn't tested twice in a walk and a loop of rooms
    // leading back to each other comes to an end.
    visitStamp = PortalWalk::s_stamp;
    // The plane is in the system's frame, hence the viewer in that frame. A viewer too far on the
    // positive side sees the portal from behind and can't look through it.
    if (plane.Value(walk.viewer) > kFacingLimit)
        return;
    // A negative item means a portal without a door, which needs none of the state below. With a
    // door, missing state or an index past the items ends the visit.
    if (item >= 0) {
        if (!walk.state || !walk.state->itemStates || !walk.system ||
            size_t(item) >= walk.system->items.size())
            return;
        MeshItem& door = *walk.system->items[size_t(item)];
        // The door is drawn before its state is asked, so that a closed door is still seen
        // although the walk stops at it. A door without a state counts as open.
        door.Render(*walk.transform, walk.state, MeshItem::kCodeDoor);
        MeshState* doorState = walk.state->GetItemState(door.index);
        if (doorState && doorState->IsClosed())
            return;
    }
    // Portals of the starting region or of the outside are visited at depth 0 and listed at level
    // 1, those one room further at level 2. If the level is full, the portal isn't listed, but the
    // walk still goes on through it.
    const int32_t listed = depth + 1;
    if (listed >= 0 && listed < PortalWalk::kLevels &&
        walk.levelCounts[listed] < PortalWalk::kPortalsPerLevel)
        walk.levels[listed][walk.levelCounts[listed]++] = this;
    if (destination)
        destination->Visit(walk, depth + 1);
}

void Portal::Render(PortalWalk& walk, int32_t level)
{
    // At level 0, or with the viewer nearer than kNearPlane to the portal's plane, the portal
    // counts as seen without a frustum test. Otherwise level 1 is tested with the argument 0,
    // level 2 with 1.
    if (level != 0 && std::fabs(plane.Value(walk.viewer)) >= kNearPlane) {
        if (RenderCore* core = RenderCore::Get()) {
            Vector3d quad[4];
            for (int i = 0; i < 4; ++i)
                quad[i] = ToWorld(*walk.transform, corners[i]);
            if (core->GetFrustum().ClassifyQuad(quad, level - 1) == Frustum::kOutside)
                return;
        }
    }
    if (to == PortalSpace::kOutside)
        walk.outsideSeen = true;
    // listStamp is separate from visitStamp because the walk has already visited the region by
    // now. It keeps a region seen through several portals from being listed twice.
    if (destination && destination->listStamp != PortalWalk::s_stamp &&
        walk.regionCount < PortalWalk::kRegions) {
        destination->listStamp = PortalWalk::s_stamp;
        walk.regions[walk.regionCount++] = destination;
    }
}

void Portal::Draw(const Matrix& transform, uint32_t colour) const
{
    RenderCore* core = RenderCore::Get();
    if (!core)
        return;
    Vector3d c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = ToWorld(transform, corners[i]);
    core->AddWireTri(c[0], c[1], c[2], colour, 0.001f);
    core->AddWireTri(c[0], c[2], c[3], colour, 0.001f);
    // The midpoint of the diagonal from corner 0 to corner 2, which is the centre when the corners
    // form a parallelogram.
    const Vector3d middleLocal = (corners[0] + corners[2]).Scaled(0.5f);
    const Vector3d middle = ToWorld(transform, middleLocal);
    for (int i = 0; i < 4; ++i)
        core->AddWireTri(middle, c[i], c[(i + 1) % 4], colour, 0.001f);
    const Vector3d tip = ToWorld(transform, middleLocal + plane.Normal());
    // Repeating a corner collapses the triangle to a line, which shows the normal from the middle
    // to the tip. The small cross at the tip is drawn the same way.
    core->AddWireTri(middle, tip, tip, 0xFFFFFFFF, 0.001f);
    for (const Vector3d& arm : {Vector3d{0.25f, 0, 0}, Vector3d{0, 0.25f, 0}, Vector3d{0, 0, 0.25f}})
        core->AddWireTri(tip - arm, tip + arm, tip + arm, 0xFFFFFFFF, 0.001f);
}

void PortalRegion::Visit(PortalWalk& walk, int32_t depth)
{
    if (visitStamp == PortalWalk::s_stamp)
        return;
    visitStamp = PortalWalk::s_stamp;
    // The stamp above keeps these occluders from being added twice in a walk. They are in place
    // before the portals are tested, because RenderLists runs after the whole walk.
    if (RenderCore* core = RenderCore::Get())
        for (const Antiportal& antiportal : antiportals)
            core->GetFrustum().AddOccluder(walk.eye, ToWorld(*walk.transform, antiportal.corners[0]),
                                           ToWorld(*walk.transform, antiportal.corners[1]),
                                           ToWorld(*walk.transform, antiportal.corners[2]),
                                           ToWorld(*walk.transform, antiportal.corners[3]));
    for (Portal& portal : portals)
        portal.Visit(walk, depth);
}

void PortalRegion::Render(PortalWalk& walk, bool withCode)
{
    // The instance sits above the low ten bits: instance 3 and space 5 give 3 * 1024 + 5 = 3077. A
    // space code must stay between 0 and 1023, or it would run into the instance.
    const int32_t code = (walk.instanceId << 10) | spaceCode;
    VisiblePortalCodes::Get().Append(code);
    regionItem.Render(*walk.transform, walk.state, code);
    // The tree is queued, not drawn, so the caller must end with FlushTrees.
    if (tree && walk.system)
        walk.system->QueueTree(tree.get(), *walk.transform, walk.state,
                               withCode ? code : PortalSpace::kUndefined);
}

// Visiting comes first, to fill the portal lists. Then the viewer's own region is drawn, then the
// regions behind the portals, and last the queued trees. The result tells whether a listed portal
// opened to the outside.
bool PortalRegion::RenderFromInside(PortalWalk& walk)
{
    Visit(walk, 0);
    const int32_t code = (walk.instanceId << 10) | spaceCode;
    VisiblePortalCodes::Get().Append(code);
    regionItem.Render(*walk.transform, walk.state, code);
    if (tree && walk.system)
        walk.system->QueueTree(tree.get(), *walk.transform, walk.state, PortalSpace::kUndefined);
    walk.RenderLists();
    // Comes after RenderLists because that call queues the trees of the other regions.
    if (walk.system)
        walk.system->FlushTrees();
    return walk.outsideSeen;
}

namespace {

// The viewer in the system's frame: its offset from the instance, projected on the transform's axis rows.
Vector3d IntoSystem(const Vector3d& viewer, const Matrix& transform)
{
    // Subtracting the translation and projecting on the rows undoes the transform when the rows
    // are of unit length and at right angles. With (0, 1, 0) as the first row, an offset of (0, 5,
    // 0) gives a local x of 5.
    const Vector3d offset{viewer.x - transform.m[3][0], viewer.y - transform.m[3][1],
                          viewer.z - transform.m[3][2]};
    Vector3d local;
    local.x = offset.x * transform.m[0][0] + offset.y * transform.m[0][1] + offset.z * transform.m[0][2];
    local.y = offset.x * transform.m[1][0] + offset.y * transform.m[1][1] + offset.z * transform.m[1][2];
    local.z = offset.x * transform.m[2][0] + offset.y * transform.m[2][1] + offset.z * transform.m[2][2];
    return local;
}

int32_t InstanceIdOf(const PortalSystemState& state)
{
    return state.leaf ? state.leaf->id : 0;
}

void ClearLighting()
{
    if (MeshRender* queue = MeshRender::Get())
        queue->lightingSlot = nullptr;
}

} // namespace

int32_t PortalSystem::SelectLevel(const Matrix& transform, PortalSystemState& state)
{
    // The level is settled once per frame and state, so later calls in the same frame agree with
    // the first even if the distance differs.
    if (state.lodViewStamp == RenderCounters::frame)
        return state.lodLevel;
    // The system's own curve comes before the one in the state. With neither, the last level stays
    // in force.
    LodCurve* curve = lodCurve ? lodCurve : state.lodCurve;
    if (!curve)
        return state.lodLevel;
    float distance = 0.0f;
    float fieldOfView = 1.0f;
    if (RenderCore* core = RenderCore::Get()) {
        const Vector3d camera = core->GetCameraOrigin();
        const Vector3d at{transform.m[3][0], transform.m[3][1], transform.m[3][2]};
        distance = (at - camera).Length();
        float xScale = 0, nearValue = 0, farValue = 0;
        core->GetProjection(fieldOfView, xScale, nearValue, farValue);
    }
    // A narrower view makes the system count as nearer: at distance 100, a field of view of 0.5
    // and a scale of 1 give 50, while a scale of 2 gives 100 again.
    state.lodLevel = curve->GetLevel(distance * fieldOfView * state.lodScale);
    state.lodViewStamp = RenderCounters::frame;
    return state.lodLevel;
}

void PortalSystem::Render(const Vector3d& viewPoint, const Matrix& transform, const Matrix& secondTransform,
                          int32_t pass, PortalSystemState& state)
{
    (void)secondTransform, (void)pass;
    const int32_t level = SelectLevel(transform, state);
    // RenderAtLevel doesn't start a new item stamp itself, so it is done here.
    MeshItem::NextVisitStamp();
    RenderAtLevel(viewPoint, transform, InstanceIdOf(state), &state, level);
}

void PortalSystem::RenderWhole(const Matrix& transform, void* drawState)
{
    // The pointer must be null or point to a PortalSystemState, as the cast can't check it. Null
    // is accepted and means level 0.
    RenderLodMesh(transform, static_cast<PortalSystemState*>(drawState));
}

void PortalSystem::RenderLodMesh(const Matrix& transform, PortalSystemState* lodState)
{
    if (!exteriorMesh)
        return;
    const int32_t level = lodState ? SelectLevel(transform, *lodState) : 0;
    // The mesh takes a pointer to a matrix that isn't const, so it gets a copy of the caller's.
    Matrix placed = transform;
    // Level 0 is the exterior mesh, and levels 1 to 4 use the slot one lower, so level 2 draws
    // slots[1]. Other levels and empty slots draw nothing.
    if (level == 0)
        exteriorMesh->Render(&placed, nullptr);
    else if (level >= 1 && level <= 4 && slots[level - 1].mesh)
        slots[level - 1].mesh->Render(&placed, nullptr);
}

void PortalSystem::RenderAtLevel(const Vector3d& viewer, const Matrix& transform, int32_t instanceId,
                                 PortalSystemState* state, int32_t level)
{
    MeshItem::s_walk.level = level;
    MeshItem::s_walk.startedInRegionZero = true;
    if (level < 0 || level >= kLodSlots)
        return;
    Mesh* chosen = nullptr;
    // Level 0 leaves chosen null, so the exterior item gets no alternative mesh. A higher level
    // without a mesh ends the call before portals or trees are drawn.
    if (level > 0) {
        chosen = slots[level - 1].mesh;
        if (!chosen)
            return;
    }
    // There is no return between here and the end, so lighting that was set is cleared again. That
    // has to wait for FlushTrees, because the queued trees are drawn there.
    const bool lit = state && state->UpdateLighting();
    exteriorItem.RenderAlternative(chosen, transform, state, 0, (instanceId << 10) | PortalSpace::kOutside);

    PortalWalk walk;
    walk.Begin(IntoSystem(viewer, transform), transform, this, state, instanceId);
    if (exteriorTree)
        exteriorTree->Render(transform, state, PortalSpace::kOutside);
    for (Portal& portal : outsidePortals)
        portal.Visit(walk, 0);
    walk.RenderLists();
    FlushTrees();
    if (lit)
        ClearLighting();
}

// Draws the exterior and what is seen back in through the outside portals, and returns the number
// of queued trees drawn. It starts no new item stamp, so when RenderFromRegion calls it, both
// share one.
int32_t PortalSystem::RenderOutsideThroughPortals(const Vector3d& viewer, const Matrix& transform,
                                                  int32_t instanceId, PortalSystemState* state)
{
    MeshItem::s_walk.level = 0;
    MeshItem::s_walk.startedInRegionZero = true;
    exteriorItem.Render(transform, state, (instanceId << 10) | PortalSpace::kOutside);
    if (exteriorTree)
        exteriorTree->Render(transform, state, PortalSpace::kOutside);
    PortalWalk walk;
    // This second walk has a stamp of its own, so regions already visited from the inside can be
    // entered again from here.
    walk.Begin(IntoSystem(viewer, transform), transform, this, state, instanceId);
    for (Portal& portal : outsidePortals)
        portal.Visit(walk, 0);
    walk.RenderLists();
    return FlushTrees();
}

// Draws from the region the viewer stands in and adds the outside if a portal showed it. The list
// of visible codes is rebuilt from empty, and holdsItems is true just while the drawing lasts.
bool PortalSystem::RenderFromRegion(PortalRegion& region, const Vector3d& viewer, const Matrix& transform,
                                    int32_t instanceId, PortalSystemState* state)
{
    VisiblePortalCodes& codes = VisiblePortalCodes::Get();
    codes.Clear();
    codes.holdsItems = true;
    MeshItem::NextVisitStamp();
    MeshItem::s_walk.startedInRegionZero = false;
    const bool lit = state && state->UpdateLighting();
    PortalWalk walk;
    walk.Begin(IntoSystem(viewer, transform), transform, this, state, instanceId);
    const bool outsideSeen = region.RenderFromInside(walk);
    FlushTrees();
    if (outsideSeen) {
        codes.Append(PortalSpace::kOutside);
        RenderOutsideThroughPortals(viewer, transform, instanceId, state);
    }
    codes.holdsItems = false;
    if (lit)
        ClearLighting();
    return outsideSeen;
}

// Puts off drawing a tree until FlushTrees. The transform is copied, but the state and the tree
// are kept as pointers and must live until then. A null tree or one that comes when the queue is
// full is dropped.
void PortalSystem::QueueTree(MeshSystemAABV* queued, const Matrix& transform, PortalSystemState* state,
                             int32_t code)
{
    if (!queued || m_deferredCount >= kMaxDeferredTrees)
        return;
    DeferredTree& entry = m_deferred[m_deferredCount++];
    entry.transform = transform;
    entry.state = state;
    entry.code = code;
    entry.tree = queued;
}

int32_t PortalSystem::FlushTrees()
{
    // Taken before the queue is emptied, since the count is the return value.
    const int32_t drawn = m_deferredCount;
    for (int32_t i = 0; i < m_deferredCount; ++i)
        m_deferred[i].tree->Render(m_deferred[i].transform, m_deferred[i].state, m_deferred[i].code);
    m_deferredCount = 0;
    return drawn;
}
