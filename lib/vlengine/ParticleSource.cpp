// The particle source: creation of its system by kind, and the calls it passes on.
#include "vlengine/ParticleSource.h"

#include "vlengine/CpuHasSse.h"
#include "vlengine/DustParticleSystem.h"
#include "vlengine/RainParticleSystem.h"
#include "vlengine/SnowParticleSystem.h"
#include "vlengine/WorldHost.h"

// Owns at most one particle system and passes updates, drawing and device calls on to it; until
// Create has made one, these calls do nothing. The system keeps a pointer back to this object and
// asks it for the source position and, through the host, for terrain heights.
ParticleSource::ParticleSource(WorldHost* host) : m_host(host)
{
}

ParticleSource::~ParticleSource() = default;

bool ParticleSource::Create(int32_t capacity, int32_t kind, bool useSse, bool cameraRelative)
{
    // An existing system is kept and kind is then not looked at; only the path, capacity and
    // placement are set anew.
    if (!m_system) {
        switch (kind) {
        case ParticleSystem::kRain:
            m_system = std::make_unique<RainParticleSystem>();
            break;
        case ParticleSystem::kSnow:
            m_system = std::make_unique<SnowParticleSystem>();
            break;
        case ParticleSystem::kDust:
            m_system = std::make_unique<DustParticleSystem>();
            break;
        default:
            return false;
        }
        // Must come before Allocate, whose reset of the particles already reads the source
        // position.
        m_system->SetSource(this);
    }
    m_useSse = useSse && CpuHasSse();
    m_system->SetUseSse(m_useSse);
    // The buffers were sized for the old capacity, so RestoreDevice has to run again before
    // anything is drawn.
    m_system->InvalidateDevice();
    return m_system->Allocate(capacity, cameraRelative);
}

void ParticleSource::Update(float dt)
{
    if (m_system)
        m_system->Process(dt);
}

int ParticleSource::Render(platform::Device* device, const Vector3d& camera, const Vector3d& forward,
                           const Vector3d& up, const Vector3d& right, bool flag)
{
    return m_system ? m_system->Render(device, camera, forward, up, right, flag) : 0;
}

int ParticleSource::RestoreDevice(platform::Device* device)
{
    if (m_system)
        m_system->RestoreDevice(device);
    return 0;
}

int ParticleSource::InvalidateDevice()
{
    if (m_system)
        m_system->InvalidateDevice();
    return 0;
}

void ParticleSource::SetUseSse(bool use)
{
    m_useSse = use && CpuHasSse();
    if (m_system)
        m_system->SetUseSse(m_useSse);
}

float ParticleSource::GetTerrainHeight(float x, float y) const
{
    return m_host != nullptr ? m_host->GetTerrainHeightAt(x, y) : 0.0f;
}
