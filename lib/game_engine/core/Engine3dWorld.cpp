// The world's members of Engine3d: what map loading asks of the engine beyond its facilities' own members.
#include "game_engine/core/Engine3d.h"

#include "game_engine/render/DynamicLightFactory.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/LeafNode.h"
#include "game_engine/spatial/QuadTree.h"
#include "game_engine/spatial/Universe.h"

namespace {

// The map's terrain surfaces while a map is loaded; the engine only keeps it for whoever asks.
SurfaceSource* g_surfaceSource = nullptr;

} // namespace

// The replacement is written just when the result is true. A name whose alias is itself counts as
// having none, so a caller that follows aliases does not circle on that name.
bool Engine3d::ResolveMeshAlias(InternedName name, InternedName& replacement)
{
    InternedName alias;
    if (!GetAddendumAlias(name, alias) || alias == name)
        return false;
    replacement = alias;
    return true;
}

int32_t Engine3d::GetMeshRenderCount()
{
    return RenderCounters::frame;
}

// The pointer is stored without taking ownership, and null clears it. Whoever sets it must replace
// or clear it before the source is destroyed.
void Engine3d::SetSurfaceSource(SurfaceSource* source)
{
    g_surfaceSource = source;
}

SurfaceSource* Engine3d::GetSurfaceSource()
{
    return g_surfaceSource;
}

// Returns the id of the leaf the objects quadtree locates at the position, or 0 for none; a leaf
// whose id is 0 is reported as none too. On success the bounds hold the world box's minimum, its
// maximum and the object's position, in that order; otherwise they are untouched.
int32_t Engine3d::PickBuilding(const Vector3d& position, Vector3d bounds[3], int32_t)
{
    const Universe* universe = Universe::Get();
    QuadTree* objects = universe ? universe->GetObjectsQuadTree() : nullptr;
    LeafNode* leaf = objects ? objects->LocatePortal(position) : nullptr;
    if (!leaf)
        return 0;
    LeafNodeInfo info;
    leaf->GetLeafNodeInfo(info);
    if (info.id == 0)
        return 0;
    bounds[0] = info.worldBox.minimum;
    bounds[1] = info.worldBox.maximum;
    bounds[2] = info.position;
    return info.id;
}

void Engine3d::ClearLights()
{
    if (DynamicLightFactory* lights = DynamicLightFactory::Get())
        lights->Clear();
}

void Engine3d::RenderDeferredObjects()
{
    MeshRender* queue = MeshRender::Get();
    if (!queue)
        return;
    // The push with empty masks brackets the flush, so the pop takes the state back to where it
    // was. The return for a missing queue comes before it, which keeps pushes and pops balanced.
    PushRenderState(0, 0);
    queue->FlushSorted();
    PopRenderState();
}

// The order matters: the plain queue goes out before the sorted one, and the state is reapplied
// once both are done.
void Engine3d::EndWorldRender(float)
{
    FlushMeshRender();
    FlushMeshRenderSorted();
    ReapplyRenderState();
}

std::string Engine3d::TakeExceptionText()
{
    return std::string();
}
