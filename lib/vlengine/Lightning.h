// The visual parts of a lightning strike: two bolt billboards in the sky and one full-screen flash.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "vlengine/LightningBolt.h"
#include "vlengine/LightningFlash.h"

#include <memory>

class Lightning {
public:
    Lightning() = default;
    ~Lightning();
    Lightning(const Lightning&) = delete;
    Lightning& operator=(const Lightning&) = delete;

    // Creates the bolts (with their textures, "lightning01.dds" and "lightning02.dds") and the flash when
    // they don't exist yet, then restores their device objects. 1 without a device or when a texture can't
    // be made, else 0. Called at start and after every device reset.
    int Initialize(platform::Device* device);
    // The first bolt that is not running strikes for 0.75 x duration with the flash; with both running,
    // nothing happens.
    void Strike(float duration, const Vector3d& position, float size);
    bool Update(float dt);
    // Pass 0 draws the bolts, pass 2 the flash; another pass, or no device, draws nothing and gives 1.
    int Render(int pass, platform::Device* device, const Vector3d& eye, const Vector3d& forward,
               const Vector3d& up, const Vector3d& right, uint32_t colour);
    int InvalidateDevice();

    LightningBolt* GetBoltA() const { return m_boltA.get(); }
    LightningBolt* GetBoltB() const { return m_boltB.get(); }
    LightningFlash* GetFlash() const { return m_flash.get(); }

private:
    std::unique_ptr<LightningBolt> m_boltA;
    std::unique_ptr<LightningBolt> m_boltB;
    std::unique_ptr<LightningFlash> m_flash;
};
