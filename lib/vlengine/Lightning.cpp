// Lightning: bolt placement and textures, strikes and the passes that draw them.
#include "vlengine/Lightning.h"

#include "platform/gfx/DdsTextureLoader.h"
#include "utils/ChunkReader.h"
#include "utils/LogSink.h"

#include <string>

namespace {

// Places a new bolt and gives it the texture read from the file; false when the texture can't be made (the
// bolt stays, without texture).
bool MakeBolt(std::unique_ptr<LightningBolt>& bolt, platform::Device& device, const Vector3d& position,
              const char* textureFile)
{
    // Assigned before the texture is read, which is why the bolt exists even when this function
    // returns false.
    bolt = std::make_unique<LightningBolt>();
    bolt->SetPosition(position);
    bolt->SetSize(500.0f);
    ChunkReader file{InternedName(textureFile), false};
    if (file.Data() == nullptr) {
        // The weather manager names the weather whose textures the data lacks.
        LogWrite(LOG_DEBUG, "Lightning", "Initialize", "'%s' is not in the data", textureFile);
        return false;
    }
    platform::DdsLoadOptions options;
    options.maxLevels = 1;
    options.pool = platform::Pool::Managed;
    platform::Texture* texture = nullptr;
    std::string error;
    // A negative result means failure, and error then supplies the text for the log.
    if (platform::CreateTextureFromDds(device, file.Data(), file.Size(), options, &texture, &error) < 0) {
        LogWrite(LOG_ERROR, "Lightning", "Initialize", "Couldn't create '%s': %s", textureFile,
                 error.c_str());
        return false;
    }
    bolt->SetTexture(texture);
    texture->Release(); // the bolt holds it
    return true;
}

} // namespace

Lightning::~Lightning()
{
    // Lets the bolts and the flash drop their device objects while they still exist; the members
    // are destroyed after this body.
    InvalidateDevice();
}

int Lightning::Initialize(platform::Device* device)
{
    if (device == nullptr)
        return 1;
    // Bolts that exist are left as they are, so a call after a device reset goes on to the
    // restoring below. A texture failure returns before any RestoreDevice call.
    if (!m_boltA && !MakeBolt(m_boltA, *device, {-500.0f, 0.0f, 300.0f}, "lightning01.dds"))
        return 1;
    if (!m_boltB && !MakeBolt(m_boltB, *device, {500.0f, 300.0f, 300.0f}, "lightning02.dds"))
        return 1;
    if (!m_flash)
        m_flash = std::make_unique<LightningFlash>();
    m_boltA->RestoreDevice(device);
    m_boltB->RestoreDevice(device);
    m_flash->RestoreDevice(device);
    return 0;
}

void Lightning::Strike(float duration, const Vector3d& position, float size)
{
    // The first bolt has precedence; the second is used only while the first is running or absent.
    LightningBolt* bolt = nullptr;
    if (m_boltA && !m_boltA->IsRunning())
        bolt = m_boltA.get();
    else if (m_boltB && !m_boltB->IsRunning())
        bolt = m_boltB.get();
    if (bolt == nullptr)
        return;
    // The flash outlasts the bolt: a duration of 2 runs the bolt for 1.5 and the flash for 2.
    bolt->Trigger(0.75f * duration, position, size);
    // Reached only when a bolt was free, so a dropped strike gives no flash either. A strike on
    // the second bolt triggers the flash again even if the first strike's flash is still going.
    if (m_flash)
        m_flash->Trigger(duration);
}

bool Lightning::Update(float dt)
{
    if (m_boltA)
        m_boltA->Update(dt);
    if (m_boltB)
        m_boltB->Update(dt);
    if (m_flash)
        m_flash->Update(dt);
    return true;
}

int Lightning::Render(int pass, platform::Device* device, const Vector3d& eye, const Vector3d& forward,
                      const Vector3d& up, const Vector3d& right, uint32_t colour)
{
    if (device == nullptr)
        return 1;
    // Either bolt may be null before Initialize has succeeded; the pass still gives 0 then, as the
    // flash pass does without a flash.
    if (pass == 0) {
        for (LightningBolt* bolt : {m_boltA.get(), m_boltB.get()})
            if (bolt != nullptr)
                bolt->Render(device, eye, forward, up, right, colour);
        return 0;
    }
    if (pass == 2) {
        if (m_flash)
            m_flash->Render(device);
        return 0;
    }
    return 1;
}

int Lightning::InvalidateDevice()
{
    // Keeps the objects themselves, so a later Initialize only has to restore them. The null
    // checks allow a call before anything was created, as from the destructor.
    if (m_boltA)
        m_boltA->InvalidateDevice();
    if (m_boltB)
        m_boltB->InvalidateDevice();
    if (m_flash)
        m_flash->InvalidateDevice();
    return 0;
}
