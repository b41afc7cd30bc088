// The cloud layer: texture loading, drift easing and the dome's placement over the camera.
#include "vlengine/CloudLayer.h"

#include "platform/gfx/DdsTextureLoader.h"
#include "utils/ChunkReader.h"
#include "utils/LogSink.h"
#include "vlengine/CloudDome.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace platform;

namespace {

// The texture made from a whole file read with the chunk reader, or null.
Texture* LoadTexture(Device& device, const char* fileName)
{
    // On success the caller owns the returned reference and has to release it once the dome holds
    // its own.
    ChunkReader file{InternedName(fileName), false};
    if (file.Data() == nullptr) {
        // The weather manager names the weather whose textures the data lacks.
        LogWrite(LOG_DEBUG, "CloudLayer", "Initialize", "'%s' is not in the data", fileName);
        return nullptr;
    }
    DdsLoadOptions options;
    options.maxLevels = 1;
    options.pool = Pool::Managed;
    Texture* texture = nullptr;
    std::string error;
    if (CreateTextureFromDds(device, file.Data(), file.Size(), options, &texture, &error) < 0) {
        LogWrite(LOG_ERROR, "CloudLayer", "Initialize", "Couldn't create '%s': %s", fileName, error.c_str());
        return nullptr;
    }
    return texture;
}

} // namespace

CloudLayer::CloudLayer() = default;

CloudLayer::~CloudLayer()
{
    if (m_dome)
        m_dome->InvalidateDevice();
}

int CloudLayer::Initialize(Device* device)
{
    // The dome and its shapes are made before the device is looked at, so storms and drift can be
    // set even when this returns 1.
    m_dome = std::make_unique<CloudDome>();
    m_dome->BuildShapes();
    if (device == nullptr)
        return 1;
    // Both textures go in before RestoreDevice, which records them in its state blocks and would
    // otherwise look for files of its own.
    for (auto [file, set] : {std::pair{"partly.dds", &CloudDome::SetPartlyTexture},
                             std::pair{"full.dds", &CloudDome::SetFullTexture}}) {
        Texture* texture = LoadTexture(*device, file);
        if (texture == nullptr)
            return 1;
        (m_dome.get()->*set)(texture);
        texture->Release(); // the dome holds it
    }
    // From here on SetDrift may ease; until both textures have loaded, each new drift is taken at
    // once.
    m_hasCurve = true;
    m_device = device;
    m_dome->RestoreDevice(device);
    return 0;
}

int CloudLayer::RestoreDevice(Device* device)
{
    m_device = device;
    if (m_dome)
        m_dome->RestoreDevice(device);
    return 0;
}

int CloudLayer::InvalidateDevice()
{
    if (m_dome)
        m_dome->InvalidateDevice();
    m_device = nullptr;
    return 0;
}

void CloudLayer::ClearStorms()
{
    if (m_dome)
        m_dome->SetStorms(0, nullptr);
}

void CloudLayer::SetStorms(const std::vector<ZoneStorm>& list)
{
    if (m_dome)
        m_dome->SetStormsFromList(list);
}

void CloudLayer::SetDrift(const float (&drift)[2], bool immediate, float seconds)
{
    if (!m_hasCurve || immediate) {
        m_drift[0] = drift[0];
        m_drift[1] = drift[1];
        m_driftChanging = false;
        if (m_dome)
            m_dome->SetDrift(m_drift, 0.3f);
        return;
    }
    // The ease restarts from the drift in force now, even halfway through an earlier one, so the
    // wind doesn't jump.
    m_driftElapsed = 0.0f;
    m_driftDuration = seconds;
    for (int i = 0; i < 2; ++i) {
        m_driftFrom[i] = m_drift[i];
        m_driftTo[i] = drift[i];
    }
    m_driftChanging = true;
}

int CloudLayer::Update(float dt, const Vector3d& cameraMove, uint32_t colour)
{
    if (!m_dome)
        return 0;
    // The dome scrolls with the drift of the previous step; the value eased below counts from the
    // next Update.
    m_dome->Update(dt, cameraMove, colour);
    if (m_driftChanging) {
        m_driftElapsed += dt;
        // Times count in whole hundredths of a second, as the easing's end is kept.
        const float end = float(std::lround(m_driftDuration * 100.0f));
        // The share done is capped at 1, and a duration that rounds to 0 hundredths finishes in
        // one step instead of dividing by zero. With 2.5 seconds the end is 250, so after 1 second
        // t is 0.4 and a drift going from 0 to 0.5 stands at 0.2.
        const float t = end > 0.0f ? std::min(m_driftElapsed * 100.0f, end) / end : 1.0f;
        for (int i = 0; i < 2; ++i)
            m_drift[i] = m_driftFrom[i] + (m_driftTo[i] - m_driftFrom[i]) * t;
        if (m_driftElapsed >= m_driftDuration)
            m_driftChanging = false;
        m_dome->SetDrift(m_drift, 0.3f);
    }
    return 0;
}

int CloudLayer::Render(Device& device, const Vector3d& eye, uint32_t /*colour*/)
{
    if (!m_dome)
        return 0;
    // The dome's 200-unit radius becomes 400 across the ground while its height stays unscaled. No
    // camera position enters this matrix; the eye serves the dome's coverage alone.
    Matrix4 world; // scaling (2, 2, 1), then lowered by 50
    world.m[0][0] = 2.0f;
    world.m[1][1] = 2.0f;
    world.m[3][2] = -50.0f;
    device.SetTransform(TransformId::World, world);
    return m_dome->Render(device, eye);
}
