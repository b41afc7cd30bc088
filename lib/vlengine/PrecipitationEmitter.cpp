// The precipitation emitters: curves, state machine, lighting overrides and their particle sources.
#include "vlengine/PrecipitationEmitter.h"

#include "platform/gfx/DdsTextureLoader.h"
#include "utils/ChunkReader.h"
#include "utils/LogSink.h"
#include "vlengine/WorldEngine.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
// Turns a weather intensity from 0 to 1 into two outputs: the share of particles that a
// ParticleSource keeps active, and a LightModifier record copied into the engine's lighting
// override. SetIntensity writes both at once, while RampTo and FadeTo load a two-key curve and a
// clock that Update then advances. A ramp moves the intensity and so both outputs; a fade moves a
// multiplier that reaches the lighting alone. The dust storm also replaces the two Fill methods
// that build the record. Initialize has to run before ramps and fades, since it gives the curves
// their keys.
constexpr const char* kCategory = "PrecipitationEmitter";

void SetColour(LightModifier::Colour& c, float r, float g, float b, int32_t mode)
{
    c.r = r;
    c.g = g;
    c.b = b;
    c.a = 1.0f;
    c.mode = mode;
}

void SetValue(LightModifier::Value& v, float value, int32_t mode)
{
    v.value = value;
    v.mode = mode;
}

// The fog pulled in by the factor: far distance 400, fog from 0 to 0.48, each blended.
void FillFog(LightModifier& o)
{
    SetValue(o.yon, 400.0f, LightModifier::kBlend);
    SetValue(o.fogStart, 0.0f, LightModifier::kBlend);
    SetValue(o.fogEnd, 0.48f, LightModifier::kBlend);
}

// Falls from about 1 at amount 0 to 0.6667 at amount 1, so full intensity still leaves two thirds;
// 0.5 gives 0.1667 + 0.6667 = 0.8334.
float Grey(float amount)
{
    return (1.0f - amount) * 0.33333334f + 0.6667f;
}

constexpr float kDust1[3] = {140.0f / 255.0f, 102.0f / 255.0f, 53.0f / 255.0f};
constexpr float kDust2[3] = {109.0f / 255.0f, 79.0f / 255.0f, 40.0f / 255.0f};
} // namespace

void FillPrecipitationOverride(float factor, LightModifier& o)
{
    o.weight = factor;
    const float g = Grey(factor);
    for (LightModifier::Colour* c : {&o.diffuse, &o.specular, &o.ambient, &o.fogColor})
        SetColour(*c, g, g, g, LightModifier::kScale);
    FillFog(o);
}

PrecipitationEmitter::PrecipitationEmitter(WorldEngine* engine, WorldHost* host)
    : m_engine(engine), m_host(host)
{
}

PrecipitationEmitter::~PrecipitationEmitter()
{
    // The particle system was handed the raw texture pointer, so the source goes first and the
    // texture reference after it.
    m_source.reset();
    if (m_texture != nullptr)
        m_texture->Release();
}

bool PrecipitationEmitter::Initialize()
{
    for (KeyframeCurve* curve : {&m_rampCurve, &m_fadeCurve}) {
        if (!curve->Allocate(2)) {
            if (curve == &m_fadeCurve)
                return false;
            continue; // a ramp curve without keys evaluates to 0
        }
        curve->AddKey(0, 0.0f, true, 0.0f, 0.0f, 0.0f);
        // Key times are hundredths of a second, since Update evaluates at elapsed * 100; this key
        // sits at 0.05 s until RampTo or FadeTo moves it.
        curve->AddKey(5, 1.0f, true, 0.0f, 0.0f, 0.0f);
    }
    return true;
}

bool PrecipitationEmitter::InitializeParticles(const char* textureFile, int32_t capacity, int32_t kind,
                                               bool cameraRelative)
{
    platform::Device* device = m_engine != nullptr ? m_engine->GetDevice() : nullptr;
    if (device == nullptr) {
        LogWrite(LOG_ERROR, kCategory, "Initialize", "No device for '%s'", textureFile);
        return false;
    }
    {
        ChunkReader file{InternedName(textureFile), false};
        if (file.Data() == nullptr) {
            // The weather manager names the weather whose textures the data lacks.
            LogWrite(LOG_DEBUG, kCategory, "Initialize", "'%s' is not in the data", textureFile);
            return false;
        }
        std::string error;
        platform::Texture* texture = nullptr;
        if (platform::CreateTextureFromDds(*device, file.Data(), file.Size(), platform::DdsLoadOptions{},
                                           &texture, &error) < 0) {
            LogWrite(LOG_ERROR, kCategory, "Initialize", "Couldn't create '%s': %s", textureFile,
                     error.c_str());
            return false;
        }
        // The old texture is released only once the new one exists, so a failed load leaves the
        // emitter with the one it had.
        if (m_texture != nullptr)
            m_texture->Release();
        m_texture = texture;
    }
    if (!m_source)
        m_source = std::make_unique<ParticleSource>(m_host);
    if (!m_source->Create(capacity, kind, true, cameraRelative))
        return false;
    m_source->GetSystem()->SetTexture(m_texture);
    // An intensity set before the system existed could not reach it, because SetActiveFraction
    // skips a missing source; it is applied here.
    m_source->GetSystem()->SetActiveFraction(m_intensity);
    m_source->RestoreDevice(device);
    return true;
}

void PrecipitationEmitter::SetPosition(const Vector3d& position)
{
    m_position = position;
}

void PrecipitationEmitter::SetActiveFraction(float f)
{
    if (m_source && m_source->GetSystem())
        m_source->GetSystem()->SetActiveFraction(f);
}

void PrecipitationEmitter::WriteOverride(const LightModifier& o) const
{
    // The whole record is replaced, so callers start from a default LightModifier and fill in what
    // differs.
    if (LightModifier* target = m_engine != nullptr ? m_engine->GetLightingOverride() : nullptr)
        *target = o;
}

void PrecipitationEmitter::FillIntensityOverride(float x, LightModifier& o) const
{
    FillPrecipitationOverride(x, o);
}

void PrecipitationEmitter::FillUpdateOverride(LightModifier& o) const
{
    // Intensity 0.8 with a fade multiplier of 0.5 gives factor 0.4: weight 0.4 and grey 0.2 +
    // 0.6667 = 0.8667.
    FillPrecipitationOverride(m_intensity * m_fadeMultiplier, o);
}

void PrecipitationEmitter::SetIntensity(float x)
{
    if (x == m_intensity)
        return;
    x = std::clamp(x, 0.0f, 1.0f);
    // The comparison needs the old intensity, so m_intensity is stored only after the state is
    // chosen: 0.2 to 0.6 gives kRising, 0.2 to 1 gives kOn.
    if (m_intensity < x)
        m_state = x >= 1.0f ? kOn : kRising;
    else
        m_state = x <= 0.0f ? kOff : kFalling;
    // An immediate value ends a pending ramp, which would otherwise overwrite it on a later
    // Update; a running fade goes on.
    m_rampRunning = false;
    m_intensity = x;
    SetActiveFraction(x);
    LightModifier o; // neutral: weight 1, colours white, every mode keep
    if (x > 0.0f)
        FillIntensityOverride(x, o);
    WriteOverride(o);
}

void PrecipitationEmitter::RampTo(bool falling, float seconds, float target)
{
    target = std::clamp(target, 0.0f, 1.0f);
    m_rampElapsed = 0.0f;
    m_rampDuration = seconds;
    m_state = falling ? kFalling : kRising;
    if (m_rampCurve.GetCount() >= 2) {
        // Starting from the present intensity avoids a jump: a ramp from 0.2 to 1 over 2.5 s gets
        // the keys (0, 0.2) and (250, 1).
        m_rampCurve.Key(0).value = m_intensity;
        m_rampCurve.Key(1).time = int32_t(std::lround(seconds * 100.0f));
        m_rampCurve.Key(1).value = target;
    }
    m_rampRunning = true;
}

void PrecipitationEmitter::FadeTo(float seconds, float target)
{
    target = std::clamp(target, 0.0f, 1.0f);
    m_fadeElapsed = 0.0f;
    m_fadeDuration = seconds;
    if (m_fadeCurve.GetCount() >= 2) {
        m_fadeCurve.Key(0).value = m_fadeMultiplier;
        m_fadeCurve.Key(1).time = int32_t(std::lround(seconds * 100.0f));
        m_fadeCurve.Key(1).value = target;
    }
    m_fadeRunning = true;
}

bool PrecipitationEmitter::Update(float dt, bool active, uint8_t)
{
    if (!active) {
        // The ramp and fade clocks stand still while inactive, but the particles below still move
        // on.
        WriteOverride(LightModifier());
    } else {
        bool changed = false;
        if (m_fadeRunning) {
            // The ramp holds still while a fade runs.
            if (m_fadeElapsed >= m_fadeDuration)
                m_fadeRunning = false;
            // The end test comes before this step, so the frame that clears the flag still
            // evaluates once more: a 1 s fade at dt 0.5 evaluates at 50, 100 and 150.
            m_fadeElapsed += dt;
            m_fadeMultiplier = m_fadeCurve.Evaluate(m_fadeElapsed * 100.0f);
            changed = true;
        } else if (m_rampRunning && m_state >= kRising) {
            m_rampElapsed += dt;
            // The state ends the ramp: kOn and kOff lie below kRising, so the branch condition
            // keeps later frames out, while this frame still evaluates the curve.
            if (m_rampElapsed >= m_rampDuration)
                m_state = m_state == kRising ? kOn : kOff;
            m_intensity = m_rampCurve.Evaluate(m_rampElapsed * 100.0f);
            // A ramp cancels what an earlier fade left, so the lighting follows the intensity
            // alone again.
            m_fadeMultiplier = 1.0f;
            SetActiveFraction(m_intensity);
            changed = true;
        }
        if (changed) {
            LightModifier o;
            FillUpdateOverride(o);
            WriteOverride(o);
        }
    }
    if (m_source) {
        m_source->Update(dt);
        m_source->SetPosition(m_position);
    }
    return true;
}

int PrecipitationEmitter::Render(platform::Device* device, const Vector3d& camera, const Vector3d& forward,
                                 const Vector3d& up, const Vector3d& right, bool flag)
{
    if (m_source)
        m_source->Render(device, camera, forward, up, right, flag);
    return 0;
}

int PrecipitationEmitter::RestoreDevice(platform::Device* device)
{
    return m_source ? m_source->RestoreDevice(device) : 0;
}

int PrecipitationEmitter::InvalidateDevice()
{
    return m_source ? m_source->InvalidateDevice() : 0;
}

bool RainEmitter::Initialize()
{
    return PrecipitationEmitter::Initialize() &&
           InitializeParticles("rain_64x64.dds", 12000, ParticleSystem::kRain, false);
}

bool SnowEmitter::Initialize()
{
    return PrecipitationEmitter::Initialize() &&
           InitializeParticles("snow_64x64.dds", 12000, ParticleSystem::kSnow, false);
}

bool DustStormEmitter::Initialize()
{
    return PrecipitationEmitter::Initialize() &&
           InitializeParticles("duststorm.dds", 16, ParticleSystem::kDust, true);
}

void DustStormEmitter::FillIntensityOverride(float x, LightModifier& o) const
{
    o.weight = x;
    SetColour(o.diffuse, kDust1[0], kDust1[1], kDust1[2], LightModifier::kBlend);
    for (LightModifier::Colour* c : {&o.specular, &o.ambient, &o.fogColor})
        SetColour(*c, kDust1[0], kDust1[1], kDust1[2], LightModifier::kScale);
    FillFog(o);
}

void DustStormEmitter::FillUpdateOverride(LightModifier& o) const
{
    o.weight = GetIntensity() * GetFadeMultiplier();
    // The grey follows the intensity only, so a fade changes just the weight: intensity 1 with
    // multiplier 0.5 gives weight 0.5 and grey 0.6667.
    const float g = Grey(GetIntensity());
    for (LightModifier::Colour* c : {&o.diffuse, &o.specular, &o.ambient})
        SetColour(*c, g, g, g, LightModifier::kScale);
    SetColour(o.fogColor, kDust2[0], kDust2[1], kDust2[2], LightModifier::kBlend);
    FillFog(o);
}
