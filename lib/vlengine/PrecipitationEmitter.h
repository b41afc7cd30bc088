// A precipitation emitter turns the weather intensity (0..1) into falling or drifting particles around the
// camera and a lighting override that darkens the light and pulls the fog in, with timed ramps of the
// intensity and fades of the lighting effect. The kinds are rain, snow and dust storm.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_engine/render/LightModifier.h"
#include "vlengine/KeyframeCurve.h"
#include "vlengine/ParticleSource.h"

#include <cstdint>
#include <memory>

class WorldEngine;
class WorldHost;
namespace platform {
class Device;
class Texture;
} // namespace platform

class PrecipitationEmitter {
public:
    enum State : int32_t { kOff = 0, kOn = 1, kRising = 2, kFalling = 3 };

    // The engine gives the device and the time of day's override record; the host the terrain heights.
    PrecipitationEmitter(WorldEngine* engine, WorldHost* host);
    virtual ~PrecipitationEmitter();
    PrecipitationEmitter(const PrecipitationEmitter&) = delete;
    PrecipitationEmitter& operator=(const PrecipitationEmitter&) = delete;

    // Both curves get the keys (0, 0.0) and (5, 1.0), linear. The kinds then load their texture and make
    // their particle source; false when the fade curve, the device, the texture or the particles fail.
    virtual bool Initialize();
    // One frame of ramp or fade and of the particles; active false writes the neutral override. True.
    virtual bool Update(float dt, bool active, uint8_t flag);
    virtual int Render(platform::Device* device, const Vector3d& camera, const Vector3d& forward,
                       const Vector3d& up, const Vector3d& right, bool flag);
    // The point the particles surround; the next Update hands it to the source.
    virtual void SetPosition(const Vector3d& position);
    // Immediate: a new state, the particle count and the lighting override; the current value changes
    // nothing.
    virtual void SetIntensity(float x);
    // Carries the intensity to the target (clamped to 0..1) over the seconds, on the following Updates.
    virtual void RampTo(bool falling, float seconds, float target);
    // Carries the lighting effect's multiplier to the target over the seconds; the particles do not follow.
    virtual void FadeTo(float seconds, float target);

    // Around device resets; both 0.
    int RestoreDevice(platform::Device* device);
    int InvalidateDevice();

    int32_t GetState() const { return m_state; }
    float GetIntensity() const { return m_intensity; }
    float GetFadeMultiplier() const { return m_fadeMultiplier; }
    bool IsRampRunning() const { return m_rampRunning; }
    bool IsFadeRunning() const { return m_fadeRunning; }
    ParticleSource* GetSource() const { return m_source.get(); }
    platform::Texture* GetTexture() const { return m_texture; }
    const Vector3d& GetPosition() const { return m_position; }

protected:
    // The kind's texture and particle source: the texture file read through the chunk reader, then a source
    // of the capacity and kind given the texture and its device objects.
    bool InitializeParticles(const char* textureFile, int32_t capacity, int32_t kind, bool cameraRelative);
    // The override of SetIntensity (factor x > 0) and of a running ramp or fade (factor intensity x fade).
    virtual void FillIntensityOverride(float x, LightModifier& o) const;
    virtual void FillUpdateOverride(LightModifier& o) const;
    void WriteOverride(const LightModifier& o) const;
    void SetActiveFraction(float f);

    WorldEngine* m_engine;
    WorldHost* m_host;

private:
    std::unique_ptr<ParticleSource> m_source;
    Vector3d m_position;
    platform::Texture* m_texture = nullptr;
    KeyframeCurve m_rampCurve;
    KeyframeCurve m_fadeCurve;
    float m_rampDuration = 0.0f, m_rampElapsed = 0.0f;
    float m_fadeDuration = 0.0f, m_fadeElapsed = 0.0f;
    float m_intensity = 0.0f;
    float m_fadeMultiplier = 1.0f;
    int32_t m_state = kOff;
    bool m_rampRunning = false;
    bool m_fadeRunning = false;
};

// The rain and snow darkening: colours scaled by g = (1 - factor) / 3 + 0.6667, fog pulled in by factor.
void FillPrecipitationOverride(float factor, LightModifier& o);

class RainEmitter : public PrecipitationEmitter {
public:
    using PrecipitationEmitter::PrecipitationEmitter;
    bool Initialize() override;
};

class SnowEmitter : public PrecipitationEmitter {
public:
    using PrecipitationEmitter::PrecipitationEmitter;
    bool Initialize() override;
};

// A dust storm tints the light brown when set and scales it grey, with brown fog, while it ramps or fades.
class DustStormEmitter : public PrecipitationEmitter {
public:
    using PrecipitationEmitter::PrecipitationEmitter;
    bool Initialize() override;

protected:
    void FillIntensityOverride(float x, LightModifier& o) const override;
    void FillUpdateOverride(LightModifier& o) const override;
};
