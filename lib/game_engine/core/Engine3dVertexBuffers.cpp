// The engine's vertex-buffer members: game vertex buffers made, filled, drawn with a material and released
// through the renderer's buffer map.
#include "game_engine/core/Engine3d.h"

#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/VertexBuffer.h"

#include <algorithm>

namespace {

// The game's counts are triangles of a triangle list; the buffer keeps the vertices its draw uses.
constexpr int32_t kTriangleList = 0;

// Three vertices go to each triangle of a list. The product is taken in 64 bits, so a very large
// count cannot overflow before it is limited to the range from 0 to the buffer's capacity. With a
// capacity of 300, 50 triangles give 150 vertices, 200 give 300 and -1 gives 0.
int32_t VerticesOf(int32_t triangles, const VertexBuffer& buffer)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(triangles) * 3, 0, buffer.capacity));
}

} // namespace

// Both counts go to the buffer map as they come, without the triangle conversion used by the
// unlock and draw members. The result is null when there is no renderer or the map makes no
// buffer.
EngineHandle* Engine3d::CreateVertexBuffer(int32_t format, const void* data, int32_t count, int32_t drawCount)
{
    RenderCore* core = RenderCore::Get();
    VertexBuffer* buffer = core ? core->GetVertexBufferMap().Create(format, data, count, drawCount) : nullptr;
    return buffer ? buffer->GetHandle() : nullptr;
}

bool Engine3d::ReleaseVertexBuffer(EngineHandle* handle)
{
    VertexBuffer* buffer = CheckHandle<VertexBuffer>(handle, "ReleaseVertexBuffer");
    RenderCore* core = RenderCore::Get();
    if (!buffer || !core)
        return false;
    core->GetVertexBufferMap().Release(buffer);
    return true;
}

// Null means the handle did not resolve to a vertex buffer, so the caller must test the pointer
// before writing through it.
void* Engine3d::LockVertexBuffer(EngineHandle* handle)
{
    VertexBuffer* buffer = CheckHandle<VertexBuffer>(handle, "LockVertexBuffer");
    return buffer ? buffer->Lock() : nullptr;
}

bool Engine3d::UnlockVertexBuffer(EngineHandle* handle)
{
    VertexBuffer* buffer = CheckHandle<VertexBuffer>(handle, "UnlockVertexBuffer");
    if (!buffer)
        return false;
    buffer->Unlock();
    return true;
}

bool Engine3d::UnlockVertexBuffer(EngineHandle* handle, int32_t triangles)
{
    VertexBuffer* buffer = CheckHandle<VertexBuffer>(handle, "UnlockVertexBuffer");
    if (!buffer)
        return false;
    // The caller's triangle count reaches the buffer as vertices, already held to its capacity.
    buffer->Unlock(VerticesOf(triangles, *buffer));
    return true;
}

bool Engine3d::RenderVertexBuffer(EngineHandle* bufferHandle, EngineHandle* materialHandle, int32_t triangles)
{
    VertexBuffer* buffer = CheckHandle<VertexBuffer>(bufferHandle, "RenderVertexBuffer");
    Material* material = CheckHandle<Material>(materialHandle, "RenderVertexBuffer");
    RenderCore* core = RenderCore::Get();
    if (!buffer || !material || !core)
        return false;
    // The count is written into the buffer rather than passed to the draw, so it outlasts this
    // call and also serves the overload that takes no count.
    buffer->usedVertices = VerticesOf(triangles, *buffer);
    core->RenderVertexBuffer(material, nullptr, kTriangleList, *buffer);
    return true;
}

// Draws with the vertex count the buffer already holds.
bool Engine3d::RenderVertexBuffer(EngineHandle* bufferHandle, EngineHandle* materialHandle)
{
    VertexBuffer* buffer = CheckHandle<VertexBuffer>(bufferHandle, "RenderVertexBuffer");
    Material* material = CheckHandle<Material>(materialHandle, "RenderVertexBuffer");
    RenderCore* core = RenderCore::Get();
    if (!buffer || !material || !core)
        return false;
    core->RenderVertexBuffer(material, nullptr, kTriangleList, *buffer);
    return true;
}
