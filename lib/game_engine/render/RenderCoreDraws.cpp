// The renderer's immediate draws: mesh sections, vertex buffers with and without indices, caller-memory
// vertices in the four layouts, and the choice of a material's passes and vertex shader.
#include "game_engine/render/RenderCore.h"

#include "game_engine/core/EngineLog.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/render/IndexBuffer.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/render/ScreenVertex.h"
#include "game_engine/render/ShaderFactory.h"
#include "game_engine/render/VertexBuffer.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/GfxResource.h"

namespace {

// Turns geometry from three sources into device draws: mesh sections, standalone vertex buffers
// and arrays in caller memory. ChoosePasses reduces a material and its override to at most two
// materials, and the buffer draws repeat the geometry for each of them, while the caller-memory
// draws go through DrawUser with the one material given. Before a draw, ChooseShader selects
// either the material's vertex shader or the fixed vertex format; m_programBound carries that
// choice over to the next draw. Triangles sent to the device are added to
// RenderCounters::primitives once for each pass.
constexpr int32_t kStripType = 1;

platform::PrimitiveType DevicePrimitive(int32_t type)
{
    return type == kStripType ? platform::PrimitiveType::TriangleStrip
                              : platform::PrimitiveType::TriangleList;
}

// A strip of 5 gives 3 triangles and a list of 7 gives 2, the odd vertex being ignored. Counts too
// small for one triangle come out as 0, never negative, so callers can cast the result to
// unsigned.
int32_t Primitives(int32_t type, int32_t count)
{
    const int32_t primitives = type == kStripType ? count - 2 : count / 3;
    return primitives > 0 ? primitives : 0;
}

} // namespace

// Fills passes from the front and returns how many entries are valid, from 0 to 2; the rest of the
// array stays uninitialised. An override with kColorSecondMaterial replaces the material's own
// second pass even when it supplies none itself.
int RenderCore::ChoosePasses(Material* material, CustomMaterial* override, Material* passes[2])
{
    if (!material)
        return 0;
    Material* second = nullptr;
    if (override && (override->options & CustomMaterial::kColorSecondMaterial)) {
        // Once the material's render state is seen to set RS_ALPHA, the latch stays on in this
        // method, and the override's second material is ignored for that material from then on.
        if (!material->overridePassLatched && material->renderState &&
            (material->renderState->setMask & RS_ALPHA))
            material->overridePassLatched = true;
        if (!material->overridePassLatched && override->color)
            second = override->color->secondMaterial;
    } else if (material->flags & Material::kSecondPass) {
        second = material->secondMaterial;
    }
    Material* first = material;
    if (override && (override->options & CustomMaterial::kNoSecondPass))
        second = nullptr;
    // This runs after the kNoSecondPass test, so an override with both options, or one whose
    // material has no second pass, yields no passes and nothing is drawn.
    if (override && (override->options & CustomMaterial::kSecondPassOnly)) {
        first = second;
        second = nullptr;
    }
    int count = 0;
    if (first)
        passes[count++] = first;
    if (second)
        passes[count++] = second;
    return count;
}

// Uses m_device without a test, so callers must check it first. When the shader binds, the fixed
// vertex format is not set.
void RenderCore::ChooseShader(Material* material, CustomMaterial* override, uint32_t fvf)
{
    if (material && material->vertexShader && material->vertexShader->Bind(material, override)) {
        m_programBound = true;
        return;
    }
    // A program left by an earlier draw has to be taken off before the fixed format is used; the
    // flag saves the device call when none is bound.
    if (m_programBound) {
        m_device->SetProgram(platform::ProgramStage::Vertex, nullptr);
        m_programBound = false;
    }
    m_device->SetVertexFormat(fvf);
}

void RenderCore::DrawSection(const Matrix* matrix, Light* light, Material* material, CustomMaterial* override,
                             MeshSection& section)
{
    SetDrawLight(light ? light : m_defaultDrawLight);
    SetWorldTransform(matrix);
    Material* passes[2];
    const int count = ChoosePasses(material, override, passes);
    for (int pass = 0; pass < count; ++pass) {
        BindMaterial(passes[pass], override);
        // The frame is stamped before placement is tried, so it also marks sections that end up
        // not being drawn.
        section.lastDrawnFrame = RenderCounters::frame;
        // A section without a vertex buffer gets two attempts at placement before this pass is
        // skipped.
        if (!section.vertexBuffer && !m_vertexBufferMap.PlaceSection(section) &&
            !m_vertexBufferMap.PlaceSection(section)) {
            EngineLogPrintf(GetEngineLog(), "Section %s has no vertex buffer: not drawn\n", section.name);
            continue;
        }
        VertexBuffer& buffer = *section.vertexBuffer;
        if (buffer.dirty)
            buffer.Upload();
        IndexBuffer* indices = section.indexBuffer;
        // This ends the whole draw, not just the pass, because neither condition depends on the
        // pass material.
        if (buffer.format == VertexFormat::kDeform || !indices)
            return;
        // A strip's triangles follow from its index count, 10 indices making 8, while a list uses
        // the count stored with the buffer.
        const int32_t primitives =
            section.primitive == kStripType ? indices->indexCount - 2 : indices->triangleCount;
        if (!m_device || primitives <= 0 || !buffer.device || !indices->device)
            continue;
        ChooseShader(passes[pass], override, buffer.fvf);
        m_device->SetStreamSource(0, buffer.device, static_cast<uint32_t>(buffer.stride));
        // The section's start is passed as the base vertex, so its indices count from its own
        // first vertex: with bufferStart 200, index 3 reads vertex 203.
        m_device->SetIndices(indices->device, static_cast<uint32_t>(section.bufferStart));
        m_device->DrawIndexedPrimitive(DevicePrimitive(section.primitive), 0,
                                       static_cast<uint32_t>(section.bufferCount), 0,
                                       static_cast<uint32_t>(primitives));
        RenderCounters::primitives += primitives;
    }
}

// Draws the vertices in order without indices; usedVertices, not the buffer's capacity, sets the
// number of triangles.
void RenderCore::RenderVertexBuffer(Material* material, CustomMaterial* override, int32_t type,
                                    VertexBuffer& buffer)
{
    Material* passes[2];
    const int count = ChoosePasses(material, override, passes);
    for (int pass = 0; pass < count; ++pass) {
        BindMaterial(passes[pass], override);
        const int32_t primitives = Primitives(type, buffer.usedVertices);
        if (!m_device || !buffer.device || primitives == 0)
            continue;
        ChooseShader(passes[pass], override, buffer.fvf);
        if (buffer.dirty && buffer.IsShared())
            buffer.Upload();
        m_device->SetStreamSource(0, buffer.device, static_cast<uint32_t>(buffer.stride));
        m_device->DrawPrimitive(DevicePrimitive(type), 0, static_cast<uint32_t>(primitives));
        RenderCounters::primitives += primitives;
    }
}

// Unlike DrawSection, this sets the shader, streams and indices once, ahead of the passes, and
// only the material binding changes between them. The vertex shader therefore comes from the
// material passed in, whichever passes are chosen.
void RenderCore::RenderIndexedBuffer(Material* material, CustomMaterial* override, int32_t type,
                                     IndexBuffer* indices, VertexBuffer& buffer)
{
    if (buffer.format == VertexFormat::kDeform || !indices)
        return;
    const int32_t primitives = type == kStripType ? indices->indexCount - 2 : indices->triangleCount;
    if (!m_device || !buffer.device || !indices->device || primitives <= 0)
        return;
    ChooseShader(material, override, buffer.fvf);
    if (buffer.dirty && buffer.IsShared())
        buffer.Upload();
    m_device->SetStreamSource(0, buffer.device, static_cast<uint32_t>(buffer.stride));
    m_device->SetIndices(indices->device, static_cast<uint32_t>(indices->baseVertex));
    Material* passes[2];
    const int count = ChoosePasses(material, override, passes);
    for (int pass = 0; pass < count; ++pass) {
        BindMaterial(passes[pass], override);
        m_device->DrawIndexedPrimitive(DevicePrimitive(type), 0, static_cast<uint32_t>(indices->vertexCount),
                                       0, static_cast<uint32_t>(primitives));
        RenderCounters::primitives += primitives;
    }
}

// Shared end of the DrawIndexedUser overloads, which differ in vertex format and stride. The
// material is bound before the arguments are tested, so it becomes current even when nothing is
// drawn. The number of triangles comes from indexCount; vertexCount only tells the device how many
// vertices the indices may reach.
void RenderCore::DrawUser(Material* material, CustomMaterial* override, int32_t type, uint32_t indexCount,
                          const uint16_t* indices, uint32_t vertexCount, const void* vertices, uint32_t fvf,
                          uint32_t stride)
{
    BindMaterial(material, override);
    const int32_t primitives = Primitives(type, static_cast<int32_t>(indexCount));
    if (!m_device || primitives == 0 || vertexCount == 0 || !indices || !vertices)
        return;
    ChooseShader(material, override, fvf);
    m_device->DrawIndexedPrimitiveUP(DevicePrimitive(type), 0, vertexCount, static_cast<uint32_t>(primitives),
                                     indices, platform::Format::Index16, vertices, stride);
    RenderCounters::primitives += primitives;
}

void RenderCore::DrawIndexedUser(Material* material, CustomMaterial* override, int32_t type,
                                 uint32_t indexCount, const uint16_t* indices, uint32_t vertexCount,
                                 const Vector3d* vertices)
{
    // The stride below is the literal 12, so padding or an added member in Vector3d would make the
    // device read the positions wrongly.
    static_assert(sizeof(Vector3d) == 12, "position-only vertices are 12 bytes");
    DrawUser(material, override, type, indexCount, indices, vertexCount, vertices, platform::kFvfXyz, 12);
}

void RenderCore::DrawIndexedUser(Material* material, CustomMaterial* override, int32_t type,
                                 uint32_t indexCount, const uint16_t* indices, uint32_t vertexCount,
                                 const SpriteVertex* vertices)
{
    DrawUser(material, override, type, indexCount, indices, vertexCount, vertices, SpriteVertex::kFvf,
             sizeof(SpriteVertex));
}

void RenderCore::DrawIndexedUser(Material* material, CustomMaterial* override, int32_t type,
                                 uint32_t indexCount, const uint16_t* indices, uint32_t vertexCount,
                                 const ScreenVertex* vertices)
{
    // Only this overload obeys the flag, and it returns before DrawUser, so the bound material is
    // left as it was.
    if (screenDrawSuppressed)
        return;
    DrawUser(material, override, type, indexCount, indices, vertexCount, vertices, ScreenVertex::kFvf,
             sizeof(ScreenVertex));
}

void RenderCore::DrawIndexedUser(Material* material, CustomMaterial* override, int32_t type,
                                 uint32_t indexCount, const uint16_t* indices, uint32_t vertexCount,
                                 const UnlitVertex* vertices)
{
    DrawUser(material, override, type, indexCount, indices, vertexCount, vertices,
             VertexFormat::Fvf(VertexFormat::kUnlit), sizeof(UnlitVertex));
}
