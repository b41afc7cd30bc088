// A system of particles kept as parallel aligned arrays: moved each frame (four at a time on the packed
// path), respawned inside a box around its source (never under the terrain) and drawn as camera-facing quads
// from a dynamic vertex buffer. The kinds are rain, snow and dust.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "platform/gfx/Device.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

class ParticleSource;

// One parameter drawn per particle: first + u x |second - first|, or first when both are equal.
struct ParticleRange {
    float first = 0.0f, second = 0.0f;
};

struct ParticleRanges {
    ParticleRange offset[3];
    ParticleRange velocity[3];
    ParticleRange size;
    ParticleRange life;
};

// One vertex of a particle quad: position and one texture-coordinate pair (20 bytes).
struct ParticleVertex {
    float x, y, z, u, v;
};

class ParticleSystem {
public:
    enum Kind : int32_t { kRain = 0, kSnow = 1, kDust = 4 };
    static constexpr uint32_t kVertexFormat = platform::kFvfXyz | platform::kFvfTex1;
    static constexpr uint32_t kVertexStride = sizeof(ParticleVertex);
    // Four vertices of a quad must be reachable by 16-bit indices.
    static constexpr int32_t kMaxDrawnCapacity = 16384;

    virtual ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Frees any arrays, then allocates every array for capacity entries on 16-byte boundaries and resets the
    // particles; false (capacity 0) when memory runs out.
    virtual bool Allocate(int32_t capacity, bool cameraRelative);
    // Moves every particle slot and respawns those whose life ran out; always true.
    virtual bool Process(float dt);
    // Draws the first active-count particles that are alive and in front of the camera; 0, or the device's
    // error. A system without device objects draws nothing.
    virtual int Render(platform::Device* device, const Vector3d& camera, const Vector3d& forward,
                       const Vector3d& up, const Vector3d& right, bool flag) = 0;
    // Creates the buffers (the index pattern written once) and records the saved and particle state blocks;
    // kGfxFail without a device, without particles, or when a buffer can't be made.
    virtual int RestoreDevice(platform::Device* device);
    // Releases both buffers and deletes both state blocks.
    virtual int InvalidateDevice();
    // Every particle at a fresh place with life 0, so that the first Process respawns them all.
    virtual void ResetParticles();
    // Respawns one particle; it stays dead (life 0) when the candidate is at or under the terrain.
    virtual void SetParticleDefaults(int32_t index);
    // Captures the device's values into the saved block and applies the particle block; EndRenderState
    // applies the saved block again.
    virtual void BeginRenderState(platform::Device& device);
    virtual void EndRenderState(platform::Device& device);
    virtual void FreeArrays();

    // f x capacity rounded, for 0 <= f <= 1; other values are ignored.
    void SetActiveFraction(float f);
    void SetSource(ParticleSource* source) { m_source = source; }
    void SetUseSse(bool use) { m_useSse = use; }
    bool GetUseSse() const { return m_useSse; }
    // The texture drawn on every particle; a reference is held.
    void SetTexture(platform::Texture* texture);

    Kind GetKind() const { return m_kind; }
    int32_t GetCapacity() const { return m_capacity; }
    int32_t GetActiveCount() const { return m_activeCount; }
    bool IsAllocated() const { return m_allocated; }
    bool IsCameraRelative() const { return m_cameraRelative; }
    const ParticleRanges& GetRanges() const { return m_ranges; }
    bool HasDeviceObjects() const { return m_vertexBuffer != nullptr; }

    // The particle arrays, capacity entries each.
    const float* PositionX() const { return m_px.get(); }
    const float* PositionY() const { return m_py.get(); }
    const float* PositionZ() const { return m_pz.get(); }
    const float* VelocityX() const { return m_vx.get(); }
    const float* VelocityY() const { return m_vy.get(); }
    const float* VelocityZ() const { return m_vz.get(); }
    const float* Life() const { return m_life.get(); }
    const float* Size() const { return m_size.get(); }
    const uint8_t* Alive() const { return m_alive.get(); }

protected:
    struct AlignedFree {
        void operator()(void* p) const { std::free(p); }
    };
    template <class T> using AlignedArray = std::unique_ptr<T[], AlignedFree>;
    // An array of count entries on a 16-byte boundary, zeroed; null when memory runs out.
    template <class T> static AlignedArray<T> MakeArray(int32_t count)
    {
        // aligned_alloc wants a size that is a multiple of the alignment.
        const size_t bytes = ((size_t(std::max(count, 1)) * sizeof(T)) + 15) & ~size_t(15);
        void* p = std::aligned_alloc(16, bytes);
        if (p != nullptr)
            std::memset(p, 0, bytes);
        return AlignedArray<T>(static_cast<T*>(p));
    }

    // What the kinds' state blocks differ in.
    struct Look {
        uint32_t srcBlend, destBlend;
        bool lighting;
        bool clampAddressing;
    };

    ParticleSystem(Kind kind, const ParticleRanges& ranges, const Look& look);

    // The source's position, or the origin without a source.
    Vector3d SourcePosition() const;
    // A position drawn from the offset ranges, plus the source position unless camera-relative.
    Vector3d DrawPlace() const;
    // The billboard draw of snow and dust: a diamond of half-diagonal size x 0.707 per particle.
    int RenderBillboards(platform::Device& device, const Vector3d& camera, const Vector3d& forward,
                         const Vector3d& up, const Vector3d& right);
    // Locks the vertex buffer, lets the writer fill quads, draws them; the quad writer returns how many.
    template <class QuadWriter> int DrawQuads(platform::Device& device, QuadWriter&& write);
    // Respawns particle i with the drawn place already known alive; rain adds its anchor.
    virtual void OnRespawn(int32_t /*index*/, const Vector3d& /*place*/) {}

    ParticleSource* m_source = nullptr;
    AlignedArray<float> m_px, m_py, m_pz, m_vx, m_vy, m_vz, m_life, m_size;
    AlignedArray<uint8_t> m_alive;
    int32_t m_activeCount = 0;
    ParticleRanges m_ranges;
    platform::Device* m_device = nullptr;
    bool m_useSse = false;
    bool m_allocated = false;
    bool m_cameraRelative = false;
    int32_t m_capacity = 0;
    platform::Texture* m_texture = nullptr;
    platform::IndexBuffer* m_indexBuffer = nullptr;
    platform::VertexBuffer* m_vertexBuffer = nullptr;
    platform::StateBlockHandle m_savedBlock = 0;
    platform::StateBlockHandle m_particleBlock = 0;

private:
    void Respawn(int32_t index);
    void ProcessScalar(int32_t from, float dt);
    void ProcessPacked(float dt);

    Kind m_kind;
    Look m_look;
};

template <class QuadWriter> int ParticleSystem::DrawQuads(platform::Device& device, QuadWriter&& write)
{
    if (m_vertexBuffer == nullptr || m_indexBuffer == nullptr)
        return 0;
    BeginRenderState(device);
    device.SetStreamSource(0, m_vertexBuffer, kVertexStride);
    device.SetIndices(m_indexBuffer, 0);
    void* data = nullptr;
    const int32_t active = std::min(m_activeCount, m_capacity);
    int result = m_vertexBuffer->Lock(0, uint32_t(active) * 4 * kVertexStride, &data, platform::kLockDiscard);
    if (result < 0) {
        EndRenderState(device); // the device is left as it was, also on failure
        return result;
    }
    const uint32_t quads = write(static_cast<ParticleVertex*>(data), active);
    m_vertexBuffer->Unlock();
    if (quads > 0)
        result =
            device.DrawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, quads * 4, 0, quads * 2);
    EndRenderState(device);
    return result < 0 ? result : 0;
}
