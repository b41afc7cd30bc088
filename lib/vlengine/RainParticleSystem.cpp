// Rain drops: their ranges, anchors and streak quads.
#include "vlengine/RainParticleSystem.h"

namespace {
// Velocity z is drawn from (-9.5, -11.5) as first + u |second - first|: drops fall at 7.5 to 9.5 units/s.
constexpr ParticleRanges kRain{{{-20, 20}, {-20, 20}, {-0.5f, 15}},
                               {{-0.25f, 0.25f}, {-0.125f, 0.125f}, {-9.5f, -11.5f}},
                               {0.0125f, 0.0125f},
                               {0.5f, 1.0f}};
} // namespace

// Within the class, kRain is the particle kind inherited from the base; ::kRain is the table of
// ranges above.
RainParticleSystem::RainParticleSystem()
    : ParticleSystem(kRain, ::kRain, {platform::kBlendSrcAlpha, platform::kBlendInvSrcAlpha, false, false})
{
}

bool RainParticleSystem::Allocate(int32_t capacity, bool cameraRelative)
{
    // The anchors exist before the base resets the particles, which writes them.
    m_ax = MakeArray<float>(capacity);
    m_ay = MakeArray<float>(capacity);
    m_az = MakeArray<float>(capacity);
    // One failed array gives up all three, and the zeroed counts leave no particles to index into
    // missing arrays.
    if (!m_ax || !m_ay || !m_az) {
        FreeArrays();
        m_capacity = m_activeCount = 0;
        return false;
    }
    return ParticleSystem::Allocate(capacity, cameraRelative);
}

void RainParticleSystem::FreeArrays()
{
    ParticleSystem::FreeArrays();
    m_ax.reset();
    m_ay.reset();
    m_az.reset();
}

void RainParticleSystem::OnRespawn(int32_t index, const Vector3d& place)
{
    m_ax[index] = place.x;
    m_ay[index] = place.y;
    // The anchor stays put while the drop moves, so the streak starts upright and then leans with
    // the drift. Born at z 10 the anchor is at 11; at z 9, moved 0.1 in x, the direction to it is
    // (-0.1, 0, 2) before normalizing.
    m_az[index] = place.z + 1.0f;
}

int RainParticleSystem::Render(platform::Device* device, const Vector3d& camera, const Vector3d& forward,
                               const Vector3d&, const Vector3d&, bool)
{
    if (device == nullptr)
        return platform::kGfxInvalidCall;
    return DrawQuads(*device, [&](ParticleVertex* out, int32_t active) {
        uint32_t quads = 0;
        for (int32_t i = 0; i < active; ++i) {
            if (!m_alive[i])
                continue;
            const Vector3d p{m_px[i], m_py[i], m_pz[i]};
            // Drops on or behind the camera plane get no quad.
            if (Dot(p - camera, forward) <= 0.0f)
                continue;
            const Vector3d s = (Vector3d{m_ax[i], m_ay[i], m_az[i]} - p).Normalized();
            // Perpendicular to both the streak and the line to the camera, so the thin quad turns
            // its face to the viewer; size 0.0125 gives a half width of 0.00625.
            const Vector3d w = Cross(s, camera - p).Normalized().Scaled(m_size[i] * 0.5f);
            const Vector3d e = p - s.Scaled(0.5f); // the far end, half a unit away from the anchor
            const Vector3d corners[4] = {e - w, e + w, p + w, p - w};
            static constexpr float kUv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            for (int k = 0; k < 4; ++k)
                out[4 * quads + uint32_t(k)] = {corners[k].x, corners[k].y, corners[k].z, kUv[k][0],
                                                kUv[k][1]};
            // Counts written quads only, so skipped drops leave no gaps in the vertex output.
            ++quads;
        }
        return quads;
    });
}
