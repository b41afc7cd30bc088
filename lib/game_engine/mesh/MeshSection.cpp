// What a mesh section's device bookkeeping and vertex pool need of it.
#include "game_engine/mesh/MeshSection.h"

#include "game_engine/mesh/VertexPool.h"
#include "game_engine/render/IndexBuffer.h"
#include "game_engine/render/VertexBuffer.h"

MeshSection::~MeshSection()
{
    if (vertexBuffer)
        vertexBuffer->RemoveSection(*this);
    ReleaseIndexBuffer();
    VertexPool::Destroy(vertexPool);
}

const void* MeshSection::GetVertexData()
{
    return vertexPool ? vertexPool->GetVertices() : nullptr;
}

void MeshSection::ReleaseIndexBuffer()
{
    if (indexBuffer)
        indexBuffer->Release();
    indexBuffer = nullptr;
}
