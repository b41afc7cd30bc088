// The weather manager: storm evaluation, shelter, precipitation, lightning timing, sounds, liquid fog, the
// sky and precipitation passes, and the device reset pair.
#include "vlengine/WeatherManager.h"

#include "platform/gfx/Device.h"
#include "platform/sys/Rand.h"
#include "utils/LogSink.h"
#include "utils/Timer.h"
#include "vlengine/CloudLayer.h"
#include "vlengine/Lightning.h"
#include "vlengine/ParticleRandom.h"
#include "vlengine/PrecipitationEmitter.h"
#include "vlengine/SkyDome.h"
#include "vlengine/WeatherSoundBank.h"
#include "vlengine/WorldEngine.h"
#include "vlengine/WorldHost.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <utility>

namespace {

// Turns the storms of a weather message into one intensity at the camera and drives precipitation,
// clouds, lightning and sound from it. OnWeatherMessage spreads the storms over the zones; Update
// re-evaluates them on a timer, then steps shelter, emitters, clouds, sounds and lightning.
// UpdateLiquidFog leaves the liquid state and the sky and fog colours that DrawSky and
// DrawPrecipitation read, so it belongs before them in a frame. RestoreDevice and InvalidateDevice
// form a pair around a device reset. Emitters, sound bank and sky dome may be null, and their
// users check for it.
WeatherManager* g_instance = nullptr;

// Sound kinds of the bank.
constexpr int32_t kRainSound = 0;
constexpr int32_t kSnowSound = 1;
// Kind 2 gets no sample in Initialize, though EvaluateStorms fades it out with the other ambience
// kinds.
constexpr int32_t kSandstormSound = 3;
constexpr int32_t kCloseThunder = 4;
constexpr int32_t kDistantThunder = 5;

// The side of a zone's square in world units; storm positions are stored as fractions of it.
constexpr float kZoneSize = 8192.0f;

void NormaliseAxis(Vector3d& v)
{
    // A zero vector has no direction and is left as it is; one already of unit length needs no
    // work.
    const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
    if (squared != 0.0f && squared != 1.0f)
        v = v.Normalized();
}

bool IsOrbitalStationZone(int32_t zone)
{
    // OnWeatherMessage gives these zones no storms, so EvaluateStorms finds an empty list there
    // and clears the weather.
    return zone >= 14 && zone <= 16;
}

uint8_t Byte(uint32_t colour, int shift)
{
    return uint8_t((colour >> shift) & 0xFF);
}

// Runs an emitter's step when the zone selects it, it exists and it is not off.
template <class Emitter, class Step> void ForRunning(bool active, Emitter* emitter, Step step)
{
    if (active && emitter != nullptr && emitter->GetState() != PrecipitationEmitter::kOff)
        step(*emitter);
}

} // namespace

WeatherManager* WeatherManager::Instance()
{
    return g_instance;
}

WeatherManager* WeatherManager::Create(WorldEngine* engine, WorldHost* host, const Timer* timer)
{
    // Later calls return the existing manager and ignore their arguments.
    if (g_instance == nullptr) {
        g_instance = new WeatherManager(engine, host, timer);
        g_instance->Initialize();
    }
    return g_instance;
}

void WeatherManager::Destroy()
{
    // Deleting null does nothing, so this may be called when no manager exists.
    delete g_instance;
    g_instance = nullptr;
}

WeatherManager::WeatherManager(WorldEngine* engine, WorldHost* host, const Timer* timer)
    : m_engine(engine), m_host(host), m_timer(timer)
{
}

WeatherManager::~WeatherManager()
{
    if (g_instance == this)
        g_instance = nullptr;
}

bool WeatherManager::Initialize()
{
    const auto make = [&](auto& slot) {
        using Emitter = typename std::remove_reference_t<decltype(slot)>::element_type;
        slot = std::make_unique<Emitter>(m_engine, m_host);
        // An emitter that cannot start is dropped, and its null pointer then means "not available"
        // everywhere else. The cloud layer and the lightning are kept even when they fail, and
        // RestoreDevice tries them again.
        if (!slot->Initialize())
            slot.reset();
    };
    make(m_snow);
    make(m_rain);
    make(m_dust);

    platform::Device* device = m_engine != nullptr ? m_engine->GetDevice() : nullptr;
    m_cloudLayer = std::make_unique<CloudLayer>();
    const bool clouds = m_cloudLayer->Initialize(device) == 0;
    m_lightning = std::make_unique<Lightning>();
    const bool lightning = m_lightning->Initialize(device) == 0;
    // What could not start for want of its textures (or of a device), said once.
    std::string missing;
    for (const auto& [started, name] : {std::pair{m_snow != nullptr, "snow"},
                                        {m_rain != nullptr, "rain"},
                                        {m_dust != nullptr, "dust storms"},
                                        {clouds, "clouds"},
                                        {lightning, "lightning"}})
        if (!started)
            missing += (missing.empty() ? "" : ", ") + std::string(name);
    if (!missing.empty())
        LogWrite(LOG_INFO, "WeatherManager", "Initialize",
                 "The weather's textures are not in the data: %s are not drawn", missing.c_str());

    if (m_host == nullptr)
        return true; // no sound without the host's audio
    // NowMs reads the same timer, so lightning checks and the sound bank share one clock.
    if (m_timer == nullptr)
        m_timer = Timer::Instance();
    m_sounds = std::make_unique<WeatherSoundBank>(*m_host, *m_timer);
    const char* const ambience[3][3] = {{"rain_light.wav", "rain_medium.wav", "rain_hardest.wav"},
                                        {"wind_01.wav", "snow_medium.wav", "snow_heavy.wav"}};
    // The kind doubles as the row of the table, which works because rain is 0 and snow is 1.
    // Levels count from 1, hence the column level - 1.
    for (int32_t kind : {kRainSound, kSnowSound})
        for (int32_t level = 1; level <= 3; ++level)
            m_sounds->AddSample(kind, level, InternedName(ambience[kind][level - 1]));
    // Sandstorms have no graded recordings: each level gets the same two samples.
    for (int32_t level = 1; level <= 3; ++level)
        for (const char* name : {"sandstorm_01.wav", "sandstorm_02.wav"})
            m_sounds->AddSample(kSandstormSound, level, InternedName(name));
    // Thunder has no levels; its samples all sit at level 0, and UpdateSounds plays them with
    // intensity 0.
    for (const char* name :
         {"lightning_distance_01.wav", "lightning_distance_02.wav", "lightning_distance_03.wav"})
        m_sounds->AddSample(kDistantThunder, 0, InternedName(name));
    for (const char* name : {"lightning_close_01.wav", "lightning_close_02.wav", "lightning_close_03.wav"})
        m_sounds->AddSample(kCloseThunder, 0, InternedName(name));
    return true;
}

int32_t WeatherManager::CurrentZone() const
{
    return m_host != nullptr ? m_host->GetCurrentZone() : 0;
}

uint32_t WeatherManager::WeatherOptions() const
{
    // Without a host to ask, both kinds of effect count as switched on.
    return m_host != nullptr ? m_host->GetWeatherOptions() : (kParticleEffects | kCloudEffects);
}

uint32_t WeatherManager::NowMs() const
{
    return m_timer != nullptr ? m_timer->GetMilliseconds() : 0;
}

void WeatherManager::SetPlayerIndoors(bool indoors)
{
    // A real change alone raises the flag, so repeated calls with the same value do not restart
    // the volume fade in UpdateSounds.
    if (indoors != m_playerIndoors)
        m_volumeChangePending = true;
    m_playerIndoors = indoors;
}

void WeatherManager::SetOutdoorsVisible(bool visible)
{
    if (visible != m_outdoorsVisible)
        m_volumeChangePending = true;
    m_outdoorsVisible = visible;
}

void WeatherManager::ReadCameraAxes()
{
    // If the device or its view matrix cannot be had, the axes of the last successful read stay in
    // use.
    platform::Device* device = m_engine != nullptr ? m_engine->GetDevice() : nullptr;
    if (device == nullptr)
        return;
    platform::Matrix4 view;
    if (device->GetTransform(platform::TransformId::View, view) < 0)
        return;
    // The camera's axes in world space are the columns of the view matrix's upper 3 by 3 part, so
    // each vector takes one element from each row.
    m_right = {view.m[0][0], view.m[1][0], view.m[2][0]};
    m_up = {view.m[0][1], view.m[1][1], view.m[2][1]};
    m_forward = {view.m[0][2], view.m[1][2], view.m[2][2]};
    NormaliseAxis(m_right);
    NormaliseAxis(m_up);
    NormaliseAxis(m_forward);
}

void WeatherManager::Update(const Vector3d& eye, float seconds)
{
    ReadCameraAxes();
    const Vector3d cameraMove = eye - m_lastEye;
    // A move this large in one update is a jump, such as a teleport. Filling the timer makes the
    // check below pass in this same update, and the flag makes clouds and sounds switch without
    // their slow fades.
    if (cameraMove.x * cameraMove.x + cameraMove.y * cameraMove.y + cameraMove.z * cameraMove.z >=
        kJumpDistance * kJumpDistance) {
        m_forceEvaluate = true;
        m_evaluateTimer = kEvaluateInterval;
    }
    // Has to come before EvaluateStorms, which measures the storms' distances from m_lastEye, and
    // after cameraMove, which needs the old value.
    m_lastEye = eye;
    m_evaluateTimer += seconds;
    if (m_evaluateTimer >= kEvaluateInterval) {
        m_evaluateTimer = 0.0f;
        EvaluateStorms(m_forceEvaluate);
        m_forceEvaluate = false;
    }

    float fadeTarget = 1.0f;
    // Runs before the emitters are stepped, so that a change of shelter reaches them in the same
    // update.
    UpdateShelter();
    if (m_shelter == 2)
        fadeTarget = 0.0f;
    const auto step = [&](PrecipitationEmitter& emitter) {
        if (m_shelterChanged)
            emitter.FadeTo(0.1f, fadeTarget);
        emitter.SetPosition(eye);
        emitter.Update(seconds, true, m_shelterChanged ? 1 : 0);
        // Heavier precipitation lowers the shade: intensity 0 gives 200, 0.5 gives 100 and 1 gives
        // 0. UpdateLiquidFog turns a lower shade into a higher fog alpha.
        m_precipitationShade = int32_t(std::lround(200.0f - 200.0f * emitter.GetIntensity()));
    };
    // EvaluateStorms leaves exactly one of the three flags set, and ClearPrecipitation none, so at
    // most one emitter decides the shade.
    ForRunning(m_snowActive, m_snow.get(), step);
    ForRunning(m_rainActive, m_rain.get(), step);
    ForRunning(m_dustActive, m_dust.get(), step);
    // Cleared after the emitters have run, as the step above reads it for both FadeTo and Update.
    m_shelterChanged = false;
    if (m_cloudLayer)
        m_cloudLayer->Update(seconds, cameraMove, m_skyColour);

    UpdateSounds();
    if (m_lightning)
        m_lightning->Update(seconds);
}

void WeatherManager::UpdateShelter()
{
    // 1 is outdoors, 2 indoors with no view out, 3 indoors with the outdoors in sight.
    // Precipitation is hidden in state 2 alone.
    m_shelter = !m_playerIndoors ? 1 : (m_outdoorsVisible ? 3 : 2);
    // The previous value 0 means no state has been worked out yet, so the first one is taken over
    // without a fade.
    if (m_previousShelter != 0 && m_shelter != m_previousShelter) {
        m_precipitationVisible = m_shelter != 2;
        m_shelterChanged = true;
    }
    m_previousShelter = m_shelter;
}

void WeatherManager::UpdateSounds()
{
    if (!m_sounds)
        return;
    // Indoors with a view out the weather is muffled to 0.35, without one it is silent; going back
    // outdoors fades up over twice the time.
    if (m_volumeChangePending) {
        if (m_playerIndoors && m_outdoorsVisible)
            m_sounds->SetMasterVolume(0.35f, 500);
        else if (m_playerIndoors)
            m_sounds->SetMasterVolume(0.0f, 500);
        else
            m_sounds->SetMasterVolume(1.0f, 1000);
        m_volumeChangePending = false;
    }
    const uint32_t now = NowMs();
    if (m_lightningEnabled && now >= m_nextLightningCheck) {
        // A draw from 0 to 9999: with m_strikeChance at 1000 about one check in ten is a strike.
        // The second draw, from 0 to 4999, makes about 7 in 100 of those close when m_closeChance
        // is 350.
        const int32_t strike = platform::Rand() % 10000;
        if (strike <= m_strikeChance) {
            const int32_t close = platform::Rand() % 5000;
            if (close > m_closeChance) {
                m_sounds->Play(kDistantThunder, 0.0f, 0);
            } else {
                // Indoors a close strike is heard but no bolt is started.
                if (!m_playerIndoors && m_lightning)
                    m_lightning->Strike(1.0f, DrawBoltPosition(), 1.0f);
                m_sounds->Play(kCloseThunder, 0.0f, 0);
            }
        }
        // The next check falls at a random time below the interval, whether or not this one
        // struck. The max keeps the divisor from being zero.
        m_nextLightningCheck = now + uint32_t(platform::Rand() % std::max(m_lightningInterval, 1));
    }
    m_sounds->Update();
}

Vector3d WeatherManager::DrawBoltPosition()
{
    // z starts at 0.1, so the bolt is always above the horizontal. The direction is made unit
    // length first, so that the scale alone sets a distance of 1 to 3.
    Vector3d p{ParticleRandom::Range(-1.0f, 1.0f), ParticleRandom::Range(-1.0f, 1.0f),
               ParticleRandom::Range(0.1f, 1.0f)};
    NormaliseAxis(p);
    const float scale = ParticleRandom::Range(1.0f, 3.0f);
    return {p.x * scale, p.y * scale, p.z * scale};
}

const std::vector<ZoneStorm>& WeatherManager::GetZoneStorms(int32_t zone)
{
    // A zone with no storms yields an empty list, added on the spot, which is why this is not
    // const. OnWeatherMessage clears the lists, so the reference should not be kept across it.
    return m_zoneStorms[zone];
}

void WeatherManager::EvaluateStorms(bool immediate)
{
    // m_zone changes in OnWeatherMessage and not here, so after a change of zone the old zone's
    // storms count until the next message.
    const std::vector<ZoneStorm>& storms = m_zoneStorms[m_zone];
    if (storms.empty()) {
        if (m_sounds)
            m_sounds->FadeOutAll(immediate ? 0 : 10000);
        m_lightningEnabled = false;
        m_intensity = 0.0f;
        ClearPrecipitation();
        return;
    }

    float sum = 0.0f;
    for (const ZoneStorm& s : storms) {
        const float weight = s.intensity / 255.0f;
        // The byte maps to world units: 255 is a radius of 2500.
        const float radius = s.radius / 255.0f * 2500.0f;
        // v runs against world y: a v of 0.25 lies at y 8192 - 2048 = 6144.
        const float dx = m_lastEye.x - s.u * kZoneSize, dy = m_lastEye.y - (kZoneSize - s.v * kZoneSize);
        const float d = std::sqrt(dx * dx + dy * dy);
        float f = 0.0f;
        // Full strength within a quarter of the radius, then a straight fall to zero at one and a
        // quarter radii. With a radius of 1000, a storm 750 away counts half. A zero radius adds
        // nothing and would otherwise divide by zero.
        if (radius > 0.0f)
            f = d < radius / 4.0f ? 1.0f : std::clamp(1.0f - (d - radius / 4.0f) / radius, 0.0f, 1.0f);
        sum += f * weight;
    }
    // Coverage up to 0.25 counts as clear sky, and the rest is stretched to 0..1. The logarithm
    // then rises steeply at first: a sum of 0.475 gives 0.3 here and an intensity of about 0.68.
    // The small constant is 1/30, so the curve starts at 0, and the clamp trims the slight excess
    // at the top.
    const float over = (sum - 0.25f) * 1.3333334f;
    const float intensity =
        over <= 0.0f ? 0.0f : std::clamp(1.0f + std::log(over + 0.033333335f) / std::log(30.0f), 0.0f, 1.0f);
    m_intensity = intensity;

    // Environment 3 has snow and 0 has dust; every other value, and a missing host, means rain.
    const int32_t environment = m_host != nullptr ? m_host->GetZoneEnvironment(m_zone) : 1;
    m_snowActive = environment == 3;
    m_dustActive = environment == 0;
    m_rainActive = !m_snowActive && !m_dustActive;
    PrecipitationEmitter* selected = m_snowActive   ? static_cast<PrecipitationEmitter*>(m_snow.get())
                                     : m_dustActive ? static_cast<PrecipitationEmitter*>(m_dust.get())
                                                    : static_cast<PrecipitationEmitter*>(m_rain.get());
    // The flag stays set even if that emitter could not be made, so the matching sound still plays
    // below.
    if (selected != nullptr)
        selected->RampTo(intensity <= 0.0f, 5.0f, intensity);
    if (m_cloudLayer) {
        m_cloudLayer->SetStorms(storms);
        m_cloudLayer->SetDrift(m_drift, immediate, 10.0f);
    }

    // Lightning is timed in UpdateSounds, which also does nothing without a sound bank, so its
    // settings below are not needed.
    if (!m_sounds)
        return;
    const int32_t fade = immediate ? 0 : 5000;
    if (CurrentZone() != 0) {
        // The stop lists name the ambience kinds other than the chosen one. Thunder, kinds 4 and
        // 5, is left out so that a clap can ring out.
        const auto switchTo = [&](int32_t kind, std::initializer_list<int32_t> stops) {
            for (int32_t stop : stops)
                m_sounds->FadeOutKind(stop, 0);
            m_sounds->Play(kind, intensity, fade);
        };
        if (m_snowActive)
            switchTo(kSnowSound, {0, 2, 3});
        else if (m_rainActive)
            switchTo(kRainSound, {1, 2, 3});
        else
            switchTo(kSandstormSound, {0, 1, 2});
    } else {
        for (int32_t kind = 0; kind <= 3; ++kind)
            m_sounds->FadeOutKind(kind, 0);
        m_lightningEnabled = false;
    }
    if (m_rainActive) {
        m_lightningEnabled = intensity >= 0.25f;
        if (m_lightningEnabled) {
            // At intensity 0.25 the checks are up to 17500 ms apart with a strike chance of 2125
            // and a close chance of 838; at full intensity the figures are 10000, 1000 and 350.
            m_lightningInterval = int32_t(std::lround((1.0f - intensity) * 10000.0f + 10000.0f));
            m_strikeChance = int32_t(std::lround((1.0f - intensity) * 1500.0f + 1000.0f));
            m_closeChance = int32_t(std::lround((1.0f - intensity) * 650.0f + 350.0f));
        }
    }
}

void WeatherManager::OnWeatherMessage(WeatherMessage& message)
{
    // Each message replaces the whole state, so nothing of the previous storms is kept.
    m_zoneStorms.clear();
    m_clouds = message.GetClouds();
    m_storms = message.GetStorms();
    const int32_t zoneCount = m_host != nullptr ? m_host->GetZoneCount() : 0;
    float rect[4];
    // Every zone gets every storm, mostly far outside its square; a zone without a rectangle gets none.
    for (const WeatherStorm& storm : m_storms)
        for (int32_t z = 1; z <= zoneCount; ++z) {
            if (IsOrbitalStationZone(z))
                continue;
            m_host->GetZoneOverview(z, rect);
            const float width = rect[2] - rect[0], height = rect[3] - rect[1];
            // An empty rectangle would divide by zero below.
            if (width == 0.0f || height == 0.0f)
                continue;
            // Stored as fractions of the zone's rectangle: with an x range of -1000 to 1000, a
            // storm at 500 gets 0.75. Values below 0 or above 1 are kept, so a storm outside the
            // zone can still reach into it.
            m_zoneStorms[z].push_back({(storm.locationX - rect[0]) / width,
                                       (storm.locationY - rect[1]) / height, storm.intensity, storm.radius});
        }

    // The zone first, so that the drift is taken in the zone the player is now in.
    const int32_t current = CurrentZone();
    if (current != m_zone) {
        // A new zone makes the next Update evaluate at once; in the same zone, new storms wait for
        // the regular interval.
        m_zone = current;
        m_evaluateTimer = kEvaluateInterval;
        m_forceEvaluate = true;
    }
    if (!m_clouds.empty() && m_host != nullptr) {
        m_host->GetZoneOverview(m_zone, rect);
        const float width = rect[2] - rect[0], height = rect[3] - rect[1];
        if (width != 0.0f && height != 0.0f)
            for (const WeatherCloud& cloud : m_clouds) {
                m_drift[0] = cloud.velocityX / width;
                m_drift[1] = -cloud.velocityY / height;
            }
    }
}

void WeatherManager::UpdateLiquidFog(const Vector3d& eye, float& fogEnd, float& fogStart, float& fogDensity,
                                     uint32_t& fogColourInOut, float liquidLevel)
{
    bool lava = false;
    float level = liquidLevel;
    // Above the given level the eye may still be in some other liquid, so a ray from 100 above the
    // eye to 1 below it looks for a surface, and a hit replaces the level. At or below the given
    // level no ray is cast and the liquid is treated as water.
    if (eye.z > level && m_engine != nullptr) {
        Vector3d hit;
        int32_t surface = -1;
        if (m_engine->Raytrace({eye.x, eye.y, eye.z + 100.0f}, {eye.x, eye.y, eye.z - 1.0f}, 0, 8, hit,
                               surface)) {
            lava = surface == kLavaSurface;
            level = hit.z;
        }
    }
    const uint32_t liquidColour = lava ? 0xFF5000u : 0x081015u;
    const float deepEnd = lava ? 10.0f : 100.0f;
    // The thickness of the layer under the surface in which the view blends from air to liquid: 2
    // units for water, almost nothing for lava.
    const float depth = lava ? 0.01f : 2.0f;

    uint32_t colour = 0;
    int32_t alpha = 0;
    if (eye.z > level) {
        m_liquidState = 0;
        // White leaves the caller's colour almost unchanged in the multiplication below.
        colour = 0xFFFFFFu;
    } else if (eye.z <= level - depth) {
        m_liquidState = 2;
        fogEnd = deepEnd;
        fogStart = 0.0f;
        fogDensity = 0.1f;
        colour = liquidColour;
    } else {
        // f is 1 at the surface and 0 at the bottom of the layer, so the fog values meet those of
        // the other two branches at either end. Half a unit into water f is 0.75 and alpha is 64.
        const float f = (eye.z - (level - depth)) / depth;
        fogStart *= f;
        fogDensity = (fogDensity - 0.1f) * f + 0.1f;
        fogEnd = (fogEnd - deepEnd) * f + deepEnd;
        m_liquidState = 1;
        for (int shift : {16, 8, 0}) {
            const float c = float(Byte(liquidColour, shift));
            colour |= uint32_t(std::lround(std::clamp(c + f * (255.0f - c), 0.0f, 255.0f))) << shift;
        }
        alpha = int32_t(std::lround(std::clamp(255.0f - 255.0f * f, 0.0f, 255.0f)));
    }

    uint32_t sky = 0;
    // Multiplies byte by byte. The shift divides by 256, so even white darkens slightly: 200
    // becomes 199. The tint's top byte is 0, so the result's is too.
    for (int shift : {24, 16, 8, 0})
        sky |= uint32_t((uint32_t(Byte(colour, shift)) * Byte(fogColourInOut, shift)) >> 8) << shift;
    m_skyColour = sky;
    fogColourInOut = sky;
    // Out of the liquid with no precipitation this is 255 - 199 = 56; at full precipitation the
    // shade is 0 and the fog alpha 255.
    const uint32_t fogAlpha = 255u - ((uint32_t(255 - alpha) * uint32_t(m_precipitationShade)) >> 8);
    m_fogColour = (sky & 0xFFFFFFu) | (fogAlpha << 24);
    if (m_host != nullptr)
        fogEnd = std::min(fogEnd, m_host->GetMaxYon());
}

void WeatherManager::DrawSky(const Vector3d& eye, float dt)
{
    // With the eye fully under the surface the sky is skipped, but in the blending layer it is
    // still drawn.
    if (!m_drawEnabled || !m_skyDome || m_liquidState == 2)
        return;
    m_skyDome->Render(m_fogColour, eye, dt);
    platform::Device* device = m_engine != nullptr ? m_engine->GetDevice() : nullptr;
    if ((WeatherOptions() & kCloudEffects) == 0 || device == nullptr)
        return;
    float fov = 0.0f, aspect = 0.0f, nearZ = 0.0f, farZ = 0.0f;
    const bool hasProjection = m_engine->GetProjection(fov, aspect, nearZ, farZ);
    // The clouds and the lightning get a far plane of 15000 so that it does not cut them off. The
    // old projection has to be put back afterwards, or later drawing would use the wide range.
    if (hasProjection)
        m_engine->SetProjection(fov, aspect, nearZ, 15000.0f);
    if (m_cloudLayer)
        m_cloudLayer->Render(*device, eye, m_skyColour);
    if (m_lightning)
        m_lightning->Render(0, device, eye, m_forward, m_up, m_right, m_skyColour);
    if (hasProjection)
        m_engine->SetProjection(fov, aspect, nearZ, farZ);
}

void WeatherManager::DrawPrecipitation(const Vector3d& eye, float /*dt*/)
{
    // Stricter than DrawSky: precipitation stops as soon as the eye is in the blending layer.
    if (!m_drawEnabled || !m_precipitationVisible || m_liquidState != 0)
        return;
    platform::Device* device = m_engine != nullptr ? m_engine->GetDevice() : nullptr;
    if (device == nullptr)
        return;
    platform::Matrix4 world;
    // Shifts the world by minus the eye, so that the camera's position becomes the origin.
    world.m[3][0] = -eye.x;
    world.m[3][1] = -eye.y;
    world.m[3][2] = -eye.z;
    device->SetTransform(platform::TransformId::World, world);
    const bool tinted = m_skyColour != 0;
    const auto draw = [&](PrecipitationEmitter& emitter) {
        emitter.Render(device, eye, m_forward, m_up, m_right, tinted);
    };
    // Dust comes before the option test, so switching particle effects off hides snow, rain and
    // this lightning pass but not a dust storm.
    ForRunning(m_dustActive, m_dust.get(), draw);
    if ((WeatherOptions() & kParticleEffects) == 0)
        return;
    ForRunning(m_snowActive, m_snow.get(), draw);
    ForRunning(m_rainActive, m_rain.get(), draw);
    if (m_lightning)
        m_lightning->Render(2, device, eye, m_forward, m_up, m_right, m_skyColour);
}

void WeatherManager::DisableSkyEffects()
{
    if (m_skyDome)
        m_skyDome->DisableEffects();
}

void WeatherManager::CreateSkyDome(InternedName skyName)
{
    m_skyDome.reset(); // the old dome releases its meshes and effects first
    m_skyDome = std::make_unique<SkyDome>(skyName, m_engine,
                                          m_host != nullptr ? m_host->GetObjectDatabase() : nullptr);
}

bool WeatherManager::HasSkyEffect(InternedName name) const
{
    return m_skyDome && m_skyDome->HasEffectLayer(name);
}

int WeatherManager::RestoreDevice()
{
    // The flag pairs this with InvalidateDevice: a second call in a row does nothing.
    if (m_deviceObjectsLive)
        return 0;
    m_deviceObjectsLive = true;
    platform::Device* device = m_engine != nullptr ? m_engine->GetDevice() : nullptr;
    if (device == nullptr)
        return 0;
    for (PrecipitationEmitter* emitter :
         {static_cast<PrecipitationEmitter*>(m_rain.get()), static_cast<PrecipitationEmitter*>(m_dust.get()),
          static_cast<PrecipitationEmitter*>(m_snow.get())})
        if (emitter != nullptr)
            if (const int r = emitter->RestoreDevice(device); r < 0)
                return r;
    if (m_cloudLayer)
        m_cloudLayer->RestoreDevice(device);
    if (m_lightning)
        if (const int r = m_lightning->Initialize(device); r < 0)
            return r;
    return 0;
}

int WeatherManager::InvalidateDevice()
{
    if (!m_deviceObjectsLive)
        return 0;
    m_deviceObjectsLive = false;
    int result = 0;
    // Unlike RestoreDevice this goes on after a failure, so that each part gets to release its
    // device objects, and it returns the first error.
    const auto keep = [&](int r) {
        if (r < 0 && result == 0)
            result = r;
    };
    for (PrecipitationEmitter* emitter :
         {static_cast<PrecipitationEmitter*>(m_rain.get()), static_cast<PrecipitationEmitter*>(m_dust.get()),
          static_cast<PrecipitationEmitter*>(m_snow.get())})
        if (emitter != nullptr)
            keep(emitter->InvalidateDevice());
    if (m_lightning)
        keep(m_lightning->InvalidateDevice());
    if (m_cloudLayer)
        keep(m_cloudLayer->InvalidateDevice());
    return result;
}

void WeatherManager::ClearPrecipitation()
{
    // With the flags off, Update no longer steps the emitters, so their intensity is set to zero
    // directly here instead of being ramped down.
    m_snowActive = m_rainActive = m_dustActive = false;
    for (PrecipitationEmitter* emitter :
         {static_cast<PrecipitationEmitter*>(m_snow.get()), static_cast<PrecipitationEmitter*>(m_rain.get()),
          static_cast<PrecipitationEmitter*>(m_dust.get())})
        if (emitter != nullptr)
            emitter->SetIntensity(0.0f);
    if (m_cloudLayer)
        m_cloudLayer->ClearStorms();
    // The shade Update would compute for zero intensity. No emitter runs to set it now, so without
    // this line the fog would keep the last storm's value.
    m_precipitationShade = 200;
}
