// The cloud dome: shapes, storm coverage, haze, scrolling, device objects and the three-pass draw.
#include "vlengine/CloudDome.h"

#include "platform/gfx/DdsTextureLoader.h"
#include "utils/LogSink.h"
#include "vlengine/GeodesicShape.h"
#include "vlengine/PlanarTexCoords.h"
#include "vlengine/SphereShape.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using namespace platform;

namespace {

// Draws storm clouds as a dome plus a haze band, with vertex alpha carrying the clouds' shape.
// Storm cells and eye position decide the dome's alpha, Update scrolls the texture matrix and
// recolours both meshes, and Render recomputes and uploads what has changed before its three
// draws. The meshes in memory are the master copy, so device buffers can be dropped and refilled.
// BuildShapes has to run before RestoreDevice, which refuses empty meshes, and RestoreDevice
// before Render, which otherwise draws nothing. Two dirty flags link the steps: one asks for new
// coverage, the other for a new upload.
constexpr const char* kCategory = "CloudDome";
constexpr uint32_t kVertexFormat = kFvfXyz | kFvfDiffuse | kFvfTex1;
constexpr uint32_t kStride = sizeof(ShapeVertex);
constexpr uint32_t kUsage = kUsageWriteOnly | kUsageDynamic;

template <class T> void ReleaseResource(T*& resource)
{
    if (resource != nullptr)
        resource->Release();
    resource = nullptr;
}

void HoldTexture(Texture*& slot, Texture* texture)
{
    // The new reference is taken before the old one is dropped, so handing in the texture already
    // held can't destroy it in between.
    if (texture != nullptr)
        texture->AddRef();
    ReleaseResource(slot);
    slot = texture;
}

uint32_t AlphaByte(float a)
{
    return uint32_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f)) << 24;
}

// Both buffers of one mesh, with the indices copied in.
int MakeBuffers(Device& device, const ShapeMesh& mesh, VertexBuffer** vertices, IndexBuffer** indices)
{
    // Indices are 16-bit, two bytes each, so a mesh can address at most 65536 vertices. The vertex
    // buffer is left unfilled here and gets its data from UploadVertices during Render. On
    // failure, whatever was already created stays in the caller's pointers, for InvalidateDevice
    // to release.
    if (device.CreateVertexBuffer(uint32_t(mesh.vertexCount) * kStride, kUsage, kVertexFormat, Pool::Default,
                                  vertices) < 0 ||
        device.CreateIndexBuffer(uint32_t(mesh.indexCount) * 2, kUsage, Format::Index16, Pool::Default,
                                 indices) < 0)
        return 1;
    void* data = nullptr;
    if ((*indices)->Lock(0, 0, &data, kLockDiscard) < 0)
        return 1;
    std::memcpy(data, mesh.indices.get(), size_t(mesh.indexCount) * 2);
    (*indices)->Unlock();
    return 0;
}

// A texture missing after the in-memory load is read from the file beside the program's folder.
int LoadMissingTexture(Device& device, Texture*& slot, const char* path)
{
    if (slot != nullptr)
        return 0;
    DdsLoadOptions options;
    std::string error;
    if (CreateTextureFromDdsFile(device, path, options, &slot, &error) < 0) {
        LogWrite(LOG_ERROR, kCategory, "RestoreDevice", "Couldn't load '%s': %s", path, error.c_str());
        slot = nullptr;
        return 1;
    }
    return 0;
}

} // namespace

CloudDome::CloudDome() = default;

CloudDome::~CloudDome()
{
    InvalidateDevice();
    ReleaseResource(m_partlyTexture);
    ReleaseResource(m_fullTexture);
}

int CloudDome::BuildShapes()
{
    PlanarTexCoords domeCoords;
    domeCoords.SetMapping(2.0f, 2.0f, 0.0f, 0.0f);
    GeodesicShapeParams dome;
    dome.radius = kMeshRadius;
    dome.frequency = 5;
    dome.dome = 1;
    dome.closedBase = 0;
    dome.solid = 2;
    dome.generateTexCoords = 1;
    dome.texCoords = &domeCoords;
    if (!GeodesicShape().Build(dome, m_meshA))
        return 1;

    PlanarTexCoords hazeCoords;
    hazeCoords.SetMapping(2.0f, 2.0f, 0.0f, 0.0f);
    SphereShapeParams haze;
    haze.radius = kMeshRadius;
    haze.segments = 64;
    haze.dome = 1;
    haze.closedBase = 0;
    haze.generateTexCoords = 1;
    haze.texCoords = &hazeCoords;
    haze.band = 1;
    haze.firstRing = 11;
    haze.ringCount = 5;
    if (!SphereShape().Build(haze, m_meshB))
        return 1;

    // Needs the finished mesh B, whose heights it reads. Each run lowers the horizon ring again,
    // so it belongs here, once per build.
    ShadeHaze();
    m_textureMatrix = Matrix4{};
    return 0;
}

void CloudDome::SetPartlyTexture(Texture* texture)
{
    HoldTexture(m_partlyTexture, texture);
}

void CloudDome::SetFullTexture(Texture* texture)
{
    HoldTexture(m_fullTexture, texture);
}

void CloudDome::ShadeHaze()
{
    float zmax = 0.0f;
    for (uint32_t i = 1; i < m_meshB.vertexCount; ++i) {
        float& z = m_meshB.vertices[i].z;
        if (z > -1.0f && z < 1.0f)
            z -= 0.1f; // the horizon ring drops a little below the plane
        zmax = std::max(zmax, z);
    }
    for (uint32_t i = 0; i < m_meshB.vertexCount; ++i) {
        // The alpha follows a logarithm from opaque at z = 0 to clear at zmax: the bottom gives 1
        // + ln(1.02)/ln(50), clamped to 1, half height gives 1 + ln(0.52)/ln(50) = 0.83, and the
        // top gives 1 + ln(0.02)/ln(50) = 0. The added 0.02 keeps the logarithm's argument above
        // zero at the top.
        ShapeVertex& v = m_meshB.vertices[i];
        // With no height the band has no top: every vertex stays opaque.
        const float a = zmax > 0.0f ? 1.0f + std::log(1.0f - v.z / zmax + 0.02f) / std::log(50.0f) : 1.0f;
        v.colour = AlphaByte(a) | 0xFFFFFFu;
    }
}

void CloudDome::SetStorms(int32_t count, const CloudStorm* records)
{
    count = std::max(count, 0);
    // A changed count resets the whole list and forces new coverage; with an equal count only a
    // record that differs does, so repeating the same storms costs no dome pass. A count of 0
    // never touches records, which may then be null.
    if (size_t(count) != m_storms.size()) {
        m_storms.assign(size_t(count), CloudStorm{});
        m_coverageDirty = true;
    }
    for (int32_t i = 0; i < count; ++i)
        if (!(m_storms[size_t(i)] == records[i])) {
            m_storms[size_t(i)] = records[i];
            m_coverageDirty = true;
        }
}

void CloudDome::SetStormsFromList(const std::vector<ZoneStorm>& list)
{
    // v runs opposite to the square's y axis, so it is flipped: u 0.5 and v 0.25 land at (4096,
    // 6144). A stored radius of 51 becomes 51 * 2500 / 255 + 200 = 700 units.
    std::vector<CloudStorm> records;
    records.reserve(list.size());
    for (const ZoneStorm& s : list)
        records.push_back({s.u * 8192.0f, (1.0f - s.v) * 8192.0f, s.radius * 2500.0f / 255.0f + 200.0f,
                           s.intensity / 255.0f});
    SetStorms(int32_t(records.size()), records.data());
}

void CloudDome::SetDrift(const float (&drift)[2], float scale)
{
    m_driftX = drift[0];
    m_driftY = drift[1];
    m_driftScale = scale;
}

int CloudDome::Update(float dt, const Vector3d& cameraMove, uint32_t colour)
{
    const float wind = m_driftSpeed * dt * m_driftScale;
    // fmod keeps each offset between -1 and 1 by dropping whole units, so it can't grow until
    // float precision suffers; 0.98 plus 0.05 becomes 0.03. The camera's share is multiplied by dt
    // too, so cameraMove acts as a speed.
    m_scrollU = std::fmod(m_scrollU + dt * cameraMove.x * 0.05f - m_driftX * wind, 1.0f);
    m_scrollV = std::fmod(m_scrollV - dt * cameraMove.y * 0.05f - m_driftY * wind, 1.0f);
    m_textureMatrix.m[2][0] = m_scrollU;
    m_textureMatrix.m[2][1] = m_scrollV;

    // The vertices are rewritten and uploaded again just when the colour changes. Only the low 24
    // bits are taken, since the alpha byte holds the dome's coverage or the haze's fade.
    if (colour != m_lastColour) {
        m_lastColour = colour;
        const uint32_t rgb = colour & 0xFFFFFFu;
        for (ShapeMesh* mesh : {&m_meshA, &m_meshB})
            for (uint32_t i = 0; i < mesh->vertexCount; ++i)
                mesh->vertices[i].colour = (mesh->vertices[i].colour & 0xFF000000u) | rgb;
        m_verticesDirty = true;
    }
    return 0;
}

void CloudDome::ComputeCoverage(const Vector3d& eye)
{
    const uint32_t rgb = m_meshA.vertexCount > 0 ? m_meshA.vertices[0].colour & 0xFFFFFFu : 0;
    for (uint32_t i = 0; i < m_meshA.vertexCount; ++i) {
        ShapeVertex& v = m_meshA.vertices[i];
        const float px = v.x * kCoverageSpread + eye.x;
        const float py = v.y * kCoverageSpread + eye.y;
        float g = 0.0f;
        for (const CloudStorm& s : m_storms) {
            const float reach = s.radius + kCoverageFade;
            const float dx = px - s.x, dy = py - s.y;
            if (std::fabs(dx) >= reach || std::fabs(dy) >= reach)
                continue;
            // With radius 700 the reach is 1300, so a point 1000 units away gets 1 - 300/600 =
            // 0.5. The strongest cell wins, so overlapping fades don't add up.
            const float d = std::sqrt(dx * dx + dy * dy);
            float c = 0.0f;
            if (d < s.radius)
                c = 1.0f;
            else if (d < reach)
                c = 1.0f - (d - s.radius) / kCoverageFade;
            g = std::max(g, c);
        }
        v.colour = AlphaByte(g) | rgb;
    }
    m_verticesDirty = true;
    m_coverageDirty = false;
    m_lastEye[0] = eye.x;
    m_lastEye[1] = eye.y;
    m_lastEye[2] = eye.z;
}

int CloudDome::UploadVertices(VertexBuffer* buffer, const ShapeMesh& mesh)
{
    void* data = nullptr;
    const GfxResult locked = buffer->Lock(0, 0, &data, kLockDiscard);
    if (locked < 0)
        return locked;
    std::memcpy(data, mesh.vertices.get(), size_t(mesh.vertexCount) * kStride);
    buffer->Unlock();
    return 0;
}

int CloudDome::Render(Device& device, const Vector3d& eye)
{
    if (m_storms.empty())
        return 0;
    // Without recorded states (the textures could not be had) there is nothing to draw with.
    if (m_stateFull == 0 || m_vertexBufferA == nullptr || m_vertexBufferB == nullptr)
        return 0;
    // Taken before the first state is changed, so finish can put the caller's values back; every
    // exit below has to go through it.
    device.CaptureStateBlock(m_stateSaved);
    device.ApplyStateBlock(m_stateFull);
    device.SetTransform(TransformId::Texture0, m_textureMatrix);
    device.SetStreamSource(0, m_vertexBufferA, kStride);
    device.SetIndices(m_indexBufferA, 0);

    // Coverage must be settled before the upload below, since it writes mesh A and sets
    // m_verticesDirty. Only x and y matter, as storms have no height.
    if (m_coverageDirty || std::fabs(m_lastEye[0] - eye.x) > kCoverageMove ||
        std::fabs(m_lastEye[1] - eye.y) > kCoverageMove)
        ComputeCoverage(eye);

    const auto finish = [&](int result) {
        device.ApplyStateBlock(m_stateSaved);
        return result;
    };
    if (m_verticesDirty)
        if (const int r = UploadVertices(m_vertexBufferA, m_meshA); r < 0)
            return finish(r);
    GfxResult r = device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, m_meshA.vertexCount, 0,
                                              m_meshA.triangleCount);
    if (r < 0)
        return finish(r);
    // This block changes just the texture and the alpha operation; the rest still comes from
    // m_stateFull, so the order of the two applies matters. Doubled alpha saturates early: with an
    // opaque texel, coverage 0.5 already gives full opacity.
    device.ApplyStateBlock(m_statePartly);
    r = device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, m_meshA.vertexCount, 0,
                                    m_meshA.triangleCount);
    if (r < 0)
        return finish(r);

    device.SetStreamSource(0, m_vertexBufferB, kStride);
    device.SetIndices(m_indexBufferB, 0);
    device.ApplyStateBlock(m_stateHaze);
    if (m_verticesDirty)
        if (const int u = UploadVertices(m_vertexBufferB, m_meshB); u < 0)
            return finish(u);
    r = device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, m_meshB.vertexCount, 0,
                                    m_meshB.triangleCount);
    if (r < 0)
        return finish(r);
    // Cleared only once both buffers have been refilled and drawn; after a failed pass the flag
    // stays set and the next Render uploads again.
    m_verticesDirty = false;
    return finish(0);
}

void CloudDome::RecordStateBlocks(Device& device)
{
    const auto recordFull = [&](StateBlockHandle* block) {
        // Calls between BeginStateBlock and EndStateBlock are recorded for later, not applied, and
        // the texture pointer goes in as it is now. A texture set afterwards reaches the draw only
        // after another RestoreDevice.
        device.BeginStateBlock();
        device.SetTexture(0, m_fullTexture);
        device.SetTextureStageState(0, StageStateId::TexCoordIndex, 0);
        device.SetTextureStageState(0, StageStateId::TextureTransformFlags, kTexTransformCount2);
        device.SetTextureStageState(0, StageStateId::ColorOp, kOpModulate);
        device.SetTextureStageState(0, StageStateId::ColorArg1, kArgTexture);
        device.SetTextureStageState(0, StageStateId::ColorArg2, kArgDiffuse);
        device.SetTextureStageState(0, StageStateId::AlphaOp, kOpModulate);
        device.SetTextureStageState(0, StageStateId::AlphaArg1, kArgTexture);
        device.SetTextureStageState(0, StageStateId::AlphaArg2, kArgDiffuse);
        device.SetRenderState(RenderStateId::CullMode, kCullNone);
        device.SetRenderState(RenderStateId::DitherEnable, 1);
        device.SetRenderState(RenderStateId::AlphaBlendEnable, 1);
        device.SetRenderState(RenderStateId::ShadeMode, kShadeGouraud);
        device.SetRenderState(RenderStateId::SrcBlend, kBlendSrcAlpha);
        device.SetRenderState(RenderStateId::DestBlend, kBlendInvSrcAlpha);
        device.SetRenderState(RenderStateId::FogEnable, 0);
        device.SetRenderState(RenderStateId::ZWriteEnable, 0);
        device.SetRenderState(RenderStateId::Lighting, 0);
        device.SetTextureStageState(0, StageStateId::MagFilter, kFilterLinear);
        device.SetTextureStageState(0, StageStateId::MinFilter, kFilterLinear);
        for (uint32_t stage = 1; stage < 4; ++stage) {
            device.SetTextureStageState(stage, StageStateId::TextureTransformFlags, kTexTransformDisable);
            device.SetTextureStageState(stage, StageStateId::ColorOp, kOpDisable);
            device.SetTextureStageState(stage, StageStateId::AlphaOp, kOpDisable);
        }
        device.SetVertexFormat(kVertexFormat);
        device.EndStateBlock(block);
    };
    recordFull(&m_stateFull);
    // Recorded from the same list, so it covers each state the other blocks change. A state newly
    // added to the partly or haze block must also go into recordFull, or Render can't restore it.
    recordFull(&m_stateSaved); // Render captures the device's own values into it

    device.BeginStateBlock();
    device.SetTexture(0, m_partlyTexture);
    device.SetTextureStageState(0, StageStateId::AlphaOp, kOpModulate2x);
    device.EndStateBlock(&m_statePartly);

    // The haze passes the vertex colour; the stage reads the missing texture as opaque white.
    device.BeginStateBlock();
    device.SetTexture(0, nullptr);
    device.SetTextureStageState(0, StageStateId::TextureTransformFlags, kTexTransformDisable);
    device.SetTextureStageState(0, StageStateId::ColorOp, kOpSelectArg1);
    device.SetTextureStageState(0, StageStateId::ColorArg1, kArgDiffuse);
    device.SetTextureStageState(0, StageStateId::AlphaOp, kOpModulate);
    device.SetTextureStageState(0, StageStateId::AlphaArg1, kArgTexture);
    device.SetTextureStageState(0, StageStateId::AlphaArg2, kArgDiffuse);
    device.EndStateBlock(&m_stateHaze);
}

int CloudDome::RestoreDevice(Device* device)
{
    InvalidateDevice();
    if (device == nullptr)
        return 1;
    m_device = device;
    if (m_meshA.vertexCount == 0 || m_meshB.vertexCount == 0 ||
        MakeBuffers(*device, m_meshA, &m_vertexBufferA, &m_indexBufferA) != 0 ||
        MakeBuffers(*device, m_meshB, &m_vertexBufferB, &m_indexBufferB) != 0)
        return 1;
    if (LoadMissingTexture(*device, m_fullTexture, "../full.dds") != 0 ||
        LoadMissingTexture(*device, m_partlyTexture, "../partly.dds") != 0)
        return 1;
    // Comes after the textures because the blocks record their pointers. When an earlier step
    // fails, the handles stay 0 and Render draws nothing.
    RecordStateBlocks(*device);
    m_verticesDirty = true;
    return 0;
}

int CloudDome::InvalidateDevice()
{
    ReleaseResource(m_vertexBufferA);
    ReleaseResource(m_indexBufferA);
    ReleaseResource(m_vertexBufferB);
    ReleaseResource(m_indexBufferB);
    // Must run before m_device is cleared, as blocks are deleted through the device that made
    // them. The textures are kept for the next RestoreDevice.
    if (m_device != nullptr)
        for (StateBlockHandle block : {m_stateFull, m_statePartly, m_stateHaze, m_stateSaved})
            if (block != 0)
                m_device->DeleteStateBlock(block);
    m_stateFull = m_statePartly = m_stateHaze = m_stateSaved = 0;
    m_device = nullptr;
    return 0;
}
