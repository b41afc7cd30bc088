// The world's members of Engine3d: what map loading asks of the engine beyond its facilities' own members.
#include "game_engine/core/Engine3d.h"

#include "game_engine/render/RenderCore.h"

namespace {

// The map's terrain surfaces while a map is loaded; the engine only keeps it for whoever asks.
SurfaceSource* g_surfaceSource = nullptr;

} // namespace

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

void Engine3d::SetSurfaceSource(SurfaceSource* source)
{
    g_surfaceSource = source;
}

SurfaceSource* Engine3d::GetSurfaceSource()
{
    return g_surfaceSource;
}
