// The particle system: arrays, update with its packed path, respawn, device objects and the billboard draw.
#include "vlengine/ParticleSystem.h"

#include "utils/LogSink.h"
#include "vlengine/ParticleRandom.h"
#include "vlengine/ParticleSource.h"

#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

using namespace platform;

namespace {
// Simulates a fixed pool of particles held in parallel arrays and draws them as textured quads.
// Allocate builds the pool and fills it through ResetParticles; Process then moves every slot and
// hands expired ones to SetParticleDefaults, which draws new values from the ranges and the shared
// random sequence. Device objects live separately: RestoreDevice builds them for the current
// capacity, so it belongs after Allocate, and InvalidateDevice drops them without touching the
// particles.
constexpr const char* kCategory = "ParticleSystem";

// Nulling the pointer makes a second release of the same member do nothing.
template <class T> void ReleaseResource(T*& resource)
{
    if (resource != nullptr)
        resource->Release();
    resource = nullptr;
}
} // namespace

ParticleSystem::ParticleSystem(Kind kind, const ParticleRanges& ranges, const Look& look)
    : m_ranges(ranges), m_kind(kind), m_look(look)
{
}

ParticleSystem::~ParticleSystem()
{
    ReleaseResource(m_vertexBuffer);
    ReleaseResource(m_indexBuffer);
    // The device is borrowed without a reference, so it must still exist here unless
    // InvalidateDevice ran first and set both handles to 0.
    if (m_device != nullptr) {
        if (m_savedBlock != 0)
            m_device->DeleteStateBlock(m_savedBlock);
        if (m_particleBlock != 0)
            m_device->DeleteStateBlock(m_particleBlock);
    }
    ReleaseResource(m_texture);
}

void ParticleSystem::SetTexture(Texture* texture)
{
    // The new reference is taken before the old one is dropped, so setting the same texture again
    // can't destroy it. RestoreDevice records the texture into the state blocks; one set later
    // reaches them only at the next RestoreDevice.
    if (texture != nullptr)
        texture->AddRef();
    ReleaseResource(m_texture);
    m_texture = texture;
}

bool ParticleSystem::Allocate(int32_t capacity, bool cameraRelative)
{
    if (m_allocated)
        FreeArrays();
    m_cameraRelative = cameraRelative;
    capacity = std::max(capacity, 0);
    m_px = MakeArray<float>(capacity);
    m_py = MakeArray<float>(capacity);
    m_pz = MakeArray<float>(capacity);
    m_vx = MakeArray<float>(capacity);
    m_vy = MakeArray<float>(capacity);
    m_vz = MakeArray<float>(capacity);
    m_life = MakeArray<float>(capacity);
    m_size = MakeArray<float>(capacity);
    m_alive = MakeArray<uint8_t>(capacity);
    // One failed array frees them all, so the pool is either complete or absent.
    if (!m_px || !m_py || !m_pz || !m_vx || !m_vy || !m_vz || !m_life || !m_size || !m_alive) {
        FreeArrays();
        m_capacity = m_activeCount = 0;
        return false;
    }
    // The capacity has to be set before ResetParticles, which loops up to it.
    m_capacity = m_activeCount = capacity;
    ResetParticles();
    m_allocated = true;
    return true;
}

void ParticleSystem::FreeArrays()
{
    m_px.reset();
    m_py.reset();
    m_pz.reset();
    m_vx.reset();
    m_vy.reset();
    m_vz.reset();
    m_life.reset();
    m_size.reset();
    m_alive.reset();
    m_allocated = false;
}

void ParticleSystem::SetActiveFraction(float f)
{
    // With a capacity of 1000, 0.25 gives 250; a NaN fails both comparisons and changes nothing.
    // The count limits drawing only, since Process still moves the whole pool, and ResetParticles
    // sets it back to full.
    if (f >= 0.0f && f <= 1.0f)
        m_activeCount = int32_t(std::lround(f * float(m_capacity)));
}

Vector3d ParticleSystem::SourcePosition() const
{
    return m_source != nullptr ? m_source->GetPosition() : Vector3d();
}

Vector3d ParticleSystem::DrawPlace() const
{
    Vector3d p;
    p.x = ParticleRandom::Range(m_ranges.offset[0].first, m_ranges.offset[0].second);
    p.y = ParticleRandom::Range(m_ranges.offset[1].first, m_ranges.offset[1].second);
    p.z = ParticleRandom::Range(m_ranges.offset[2].first, m_ranges.offset[2].second);
    // Camera-relative particles stay plain offsets in the arrays; RenderBillboards adds the camera
    // position at each draw.
    if (!m_cameraRelative)
        p = p + SourcePosition();
    return p;
}

void ParticleSystem::ResetParticles()
{
    m_activeCount = m_capacity;
    for (int32_t i = 0; i < m_capacity; ++i) {
        const Vector3d p = DrawPlace();
        m_px[i] = p.x;
        m_py[i] = p.y;
        m_pz[i] = p.z;
        // Runs before the velocity and size draws, so an override that takes random numbers shifts
        // those that follow. The terrain is not asked here, unlike in SetParticleDefaults.
        OnRespawn(i, p);
        m_vx[i] = ParticleRandom::Range(m_ranges.velocity[0].first, m_ranges.velocity[0].second);
        m_vy[i] = ParticleRandom::Range(m_ranges.velocity[1].first, m_ranges.velocity[1].second);
        m_vz[i] = ParticleRandom::Range(m_ranges.velocity[2].first, m_ranges.velocity[2].second);
        m_life[i] = 0.0f;
        m_size[i] = ParticleRandom::Range(m_ranges.size.first, m_ranges.size.second);
        m_alive[i] = 1;
    }
}

void ParticleSystem::SetParticleDefaults(int32_t i)
{
    try {
        const Vector3d p = DrawPlace();
        m_px[i] = p.x;
        m_py[i] = p.y;
        m_pz[i] = p.z;
        // Asked with the candidate as it stands: a camera-relative system asks at its relative x and y.
        const float ground = m_source != nullptr ? m_source->GetTerrainHeight(p.x, p.y) : 0.0f;
        // A candidate exactly at ground height is refused too: with ground 3, z = 3 stays dead and
        // z = 3.1 lives. Life 0 makes the next Process try this slot again with a new place, so no
        // loop is needed here.
        if (ground >= p.z) {
            m_life[i] = 0.0f;
            m_alive[i] = 0;
            return;
        }
        OnRespawn(i, p);
        m_vx[i] = ParticleRandom::Range(m_ranges.velocity[0].first, m_ranges.velocity[0].second);
        m_vy[i] = ParticleRandom::Range(m_ranges.velocity[1].first, m_ranges.velocity[1].second);
        m_vz[i] = ParticleRandom::Range(m_ranges.velocity[2].first, m_ranges.velocity[2].second);
        m_life[i] = ParticleRandom::Range(m_ranges.life.first, m_ranges.life.second);
        m_size[i] = ParticleRandom::Range(m_ranges.size.first, m_ranges.size.second);
        m_alive[i] = 1;
    } catch (...) {
        LogWrite(LOG_ERROR, kCategory, "SetParticleDefaults", "General catch :: SetParticleDefaults");
    }
}

void ParticleSystem::ProcessScalar(int32_t from, float dt)
{
    // Dead slots are moved and aged as well, which is what brings them back to
    // SetParticleDefaults. A life of 0.01 with dt 0.016 falls to -0.006 and respawns in the same
    // step.
    for (int32_t i = from; i < m_capacity; ++i) {
        m_px[i] += m_vx[i] * dt;
        m_py[i] += m_vy[i] * dt;
        m_pz[i] += m_vz[i] * dt;
        m_life[i] -= dt;
        if (m_life[i] <= 0.0f)
            SetParticleDefaults(i);
    }
}

void ParticleSystem::ProcessPacked(float dt)
{
#if defined(__SSE__)
    const __m128 step = _mm_set1_ps(dt);
    const __m128 zero = _mm_setzero_ps();
    // Rounds down to whole groups: a capacity of 10 gives 8, and slots 8 and 9 are left to
    // ProcessScalar. The aligned loads below rely on MakeArray's 16-byte boundary, which steps of
    // four floats keep.
    const int32_t groups = m_capacity / 4 * 4;
    for (int32_t i = 0; i < groups; i += 4) {
        _mm_store_ps(&m_px[i], _mm_add_ps(_mm_load_ps(&m_px[i]), _mm_mul_ps(_mm_load_ps(&m_vx[i]), step)));
        _mm_store_ps(&m_py[i], _mm_add_ps(_mm_load_ps(&m_py[i]), _mm_mul_ps(_mm_load_ps(&m_vy[i]), step)));
        _mm_store_ps(&m_pz[i], _mm_add_ps(_mm_load_ps(&m_pz[i]), _mm_mul_ps(_mm_load_ps(&m_vz[i]), step)));
        const __m128 life = _mm_sub_ps(_mm_load_ps(&m_life[i]), step);
        // Stored before the respawns, because SetParticleDefaults writes new lives into this array
        // and a later store would overwrite them.
        _mm_store_ps(&m_life[i], life);
        // One bit per slot: lives of 0.5, -0.1, 0.2 and 0 set bits 1 and 3, so slots i + 1 and i +
        // 3 respawn.
        const int expired = _mm_movemask_ps(_mm_cmple_ps(life, zero));
        for (int k = 0; k < 4; ++k)
            if (expired & (1 << k))
                SetParticleDefaults(i + k);
    }
    ProcessScalar(groups, dt); // a capacity that is no multiple of four ends one by one
#else
    ProcessScalar(0, dt);
#endif
}

bool ParticleSystem::Process(float dt)
{
    if (!m_allocated)
        return true;
    try {
        if (m_useSse)
            ProcessPacked(dt);
        else
            ProcessScalar(0, dt);
    } catch (...) {
        LogWrite(LOG_ERROR, kCategory, "Process", "General catch :: Process");
    }
    return true;
}

int ParticleSystem::RestoreDevice(Device* device)
{
    // Comes before m_device changes, since the old state blocks must be deleted through the device
    // that made them.
    InvalidateDevice();
    if (device == nullptr || m_capacity < 1)
        return kGfxFail;
    // At the limit, 16384 quads use 65536 vertices and the last index is 65535, the largest a
    // 16-bit index holds.
    if (m_capacity > kMaxDrawnCapacity) {
        LogWrite(LOG_ERROR, kCategory, "RestoreDevice", "%d particles are more than 16-bit indices reach",
                 int(m_capacity));
        return kGfxFail;
    }
    m_device = device;
    const uint32_t quads = uint32_t(m_capacity);
    if (device->CreateVertexBuffer(quads * 4 * kVertexStride, kUsageWriteOnly | kUsageDynamic, kVertexFormat,
                                   Pool::Default, &m_vertexBuffer) < 0 ||
        device->CreateIndexBuffer(quads * 12, kUsageWriteOnly | kUsageDynamic, Format::Index16, Pool::Default,
                                  &m_indexBuffer) < 0) {
        InvalidateDevice();
        return kGfxFail;
    }
    void* data = nullptr;
    if (m_indexBuffer->Lock(0, 0, &data, kLockDiscard) < 0) {
        InvalidateDevice();
        return kGfxFail;
    }
    auto* index = static_cast<uint16_t*>(data);
    for (uint32_t q = 0; q < quads; ++q) {
        // Quad 1 gets 4, 6, 5 and 6, 4, 7: two triangles sharing the diagonal between its first
        // and third vertices. The pattern doesn't depend on the particles, so drawing never
        // rewrites it.
        const uint16_t a = uint16_t(4 * q);
        const uint16_t pattern[6] = {a, uint16_t(a + 2), uint16_t(a + 1), uint16_t(a + 2),
                                     a, uint16_t(a + 3)};
        std::memcpy(index + 6 * q, pattern, sizeof pattern);
    }
    m_indexBuffer->Unlock();

    // The same states twice: the first block keeps the device's values while particles draw.
    for (StateBlockHandle* block : {&m_savedBlock, &m_particleBlock}) {
        device->BeginStateBlock();
        device->SetTexture(0, m_texture);
        device->SetTextureStageState(0, StageStateId::TexCoordIndex, 0);
        for (uint32_t stage = 0; stage < 4; ++stage)
            device->SetTextureStageState(stage, StageStateId::TextureTransformFlags, kTexTransformDisable);
        device->SetTextureStageState(0, StageStateId::ColorOp, kOpModulate);
        device->SetTextureStageState(0, StageStateId::ColorArg1, kArgTexture);
        device->SetTextureStageState(0, StageStateId::ColorArg2, kArgCurrent);
        device->SetTextureStageState(0, StageStateId::AlphaOp, kOpSelectArg1);
        device->SetTextureStageState(0, StageStateId::AlphaArg1, kArgTexture);
        for (uint32_t stage = 1; stage < 4; ++stage) {
            device->SetTextureStageState(stage, StageStateId::ColorOp, kOpDisable);
            device->SetTextureStageState(stage, StageStateId::AlphaOp, kOpDisable);
        }
        device->SetRenderState(RenderStateId::ZWriteEnable, 0);
        device->SetRenderState(RenderStateId::AlphaBlendEnable, 1);
        device->SetRenderState(RenderStateId::SrcBlend, m_look.srcBlend);
        device->SetRenderState(RenderStateId::DestBlend, m_look.destBlend);
        device->SetRenderState(RenderStateId::Ambient, 0xFFFFFFFFu);
        device->SetRenderState(RenderStateId::CullMode, kCullNone);
        device->SetRenderState(RenderStateId::Lighting, m_look.lighting ? 1 : 0);
        device->SetVertexFormat(kVertexFormat);
        // The condition is the same in both passes, so both blocks list the same states. A state
        // added to only one of them would either not be set for the particles or not be put back.
        if (m_look.clampAddressing) {
            device->SetTextureStageState(0, StageStateId::AddressU, kAddressClamp);
            device->SetTextureStageState(0, StageStateId::AddressV, kAddressClamp);
        }
        device->EndStateBlock(block);
    }
    return 0;
}

int ParticleSystem::InvalidateDevice()
{
    ReleaseResource(m_vertexBuffer);
    ReleaseResource(m_indexBuffer);
    if (m_device != nullptr) {
        if (m_savedBlock != 0)
            m_device->DeleteStateBlock(m_savedBlock);
        if (m_particleBlock != 0)
            m_device->DeleteStateBlock(m_particleBlock);
    }
    // Zero handles keep a repeated call or the destructor from deleting the blocks twice, even
    // though m_device stays set.
    m_savedBlock = m_particleBlock = 0;
    return 0;
}

void ParticleSystem::BeginRenderState(Device& device)
{
    // Capturing must come first; after the apply, the saved block would hold the particles' values
    // instead of the device's.
    device.CaptureStateBlock(m_savedBlock);
    device.ApplyStateBlock(m_particleBlock);
}

void ParticleSystem::EndRenderState(Device& device)
{
    device.ApplyStateBlock(m_savedBlock);
}

int ParticleSystem::RenderBillboards(Device& device, const Vector3d& camera, const Vector3d& forward,
                                     const Vector3d& up, const Vector3d& right)
{
    return DrawQuads(device, [&](ParticleVertex* out, int32_t active) {
        // Counts written quads apart from i, so skipped particles leave no gaps and DrawQuads can
        // draw the first quads * 4 vertices.
        uint32_t quads = 0;
        for (int32_t i = 0; i < active; ++i) {
            if (!m_alive[i])
                continue;
            Vector3d p{m_px[i], m_py[i], m_pz[i]};
            if (m_cameraRelative)
                p = p + camera;
            else if (Dot(p - camera, forward) <= 0.0f)
                continue; // behind the camera or in its side plane
            // The factor makes size the edge length when right and up are perpendicular unit
            // vectors: size 2 gives a half-diagonal of 1.414 and edges of about 2.
            const float h = m_size[i] * 0.707f;
            const Vector3d r = right.Scaled(h), u = up.Scaled(h);
            // The order goes round the diamond, as the index pattern needs: its shared diagonal
            // runs from p - r to p + r.
            const Vector3d corners[4] = {p - r, p + u, p + r, p - u};
            static constexpr float kUv[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
            for (int k = 0; k < 4; ++k)
                out[4 * quads + uint32_t(k)] = {corners[k].x, corners[k].y, corners[k].z, kUv[k][0],
                                                kUv[k][1]};
            ++quads;
        }
        return quads;
    });
}
