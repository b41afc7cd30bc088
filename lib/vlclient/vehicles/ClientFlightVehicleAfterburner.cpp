// The flight vehicle's afterburner, the grief rule on its cruise speed, and its flight effects: engine
// sounds, hardpoint kinds by state and speed, the water spray and wake.
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include "game_engine/core/Matrix.h"
#include "game_objects/definitions/ClientFlightVehicleProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleKind.h"
#include "vlclient/game/WaterHeightManager.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/vehicles/EffectHardpointSet.h"
#include "vlclient/vehicles/EngineSoundSet.h"
#include "vlclient/vehicles/SafeDiv.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int32_t kAfterburnerLoopEndless = 0;
constexpr int32_t kAfterburnerSoundPriority = 1000;
// No second fire sound within this long of the first.
constexpr uint32_t kFireSoundCooldownMs = 2000;
// Below this share of a full capacitor the afterburner fires without its fire sound.
constexpr float kFireSoundCapacitorShare = 0.1f;
// The thrust stages fade out more slowly than the other kinds.
constexpr float kThrustStageFade = 0.5f;
// The wake fades out over a second.
constexpr float kWaterWakeFade = 1.0f;
// The speed shares of the thrust stages.
constexpr float kStageOneFrom = 0.01f;
constexpr float kStageTwoFrom = 0.31f;
constexpr float kStageThreeFrom = 0.51f;

// Converts a frame time to whole milliseconds for the sound timers, dropping the fraction, so
// 0.0167 s gives 16. The negated test also sends NaN to 0. The cap matters because converting a
// float beyond the uint32_t range is undefined behaviour.
uint32_t AfterburnerMilliseconds(float seconds)
{
    if (!(seconds > 0.0f))
        return 0;
    const float ms = seconds * 1000.0f;
    return ms >= 4.0e9f ? 4000000000u : static_cast<uint32_t>(ms);
}

AudioVector AfterburnerAudioPoint(const Vector3d& v)
{
    return AudioVector{v.x, v.y, v.z};
}

// The aircraft's nose: the local x axis of its angles.
Vector3d AfterburnerNoseAxis(const EulerAngles16& angles)
{
    constexpr float kAngleUnitsToRadians = 6.2831853f / 16384.0f;
    // A full turn is 16384 units. The mask wraps any angle, negative ones included, into 0..16383,
    // and the upper half then becomes negative: 12288 turns into -4096, a quarter turn back.
    const auto radians = [](int32_t angle) {
        const int32_t wrapped = angle & 16383;
        return static_cast<float>(wrapped >= 8192 ? wrapped - 16384 : wrapped) * kAngleUnitsToRadians;
    };
    Matrix rotation;
    MatrixFromEuler(rotation, radians(angles.x), radians(angles.y), radians(angles.z));
    Vector3d nose;
    rotation.TransformNormal({1.0f, 0.0f, 0.0f}, nose);
    return nose;
}

} // namespace

// Charge left as a share of a full capacitor. The capacitor is held in seconds of burn and the
// definition in milliseconds, so 3 s left of 12000 ms gives 0.25. Without a fitted afterburner or
// a definition the share is 0.
float ClientFlightVehicle::GetAfterburnerFraction()
{
    if (!IsAfterburnerFitted() || m_flightDefinition == nullptr)
        return 0.0f;
    return SafeDiv(m_afterburner.capacitor, m_flightDefinition->flightafterburnermaxcapacitorduration * 0.001f, 0.0f);
}

void ClientFlightVehicle::StopCloaking()
{
    StopAfterburnerLoop();
    ClientVehicle::StopCloaking();
}

void ClientFlightVehicle::SetHalfOpacity(bool on)
{
    ClientVehicle::SetHalfOpacity(on);
    if (!on && m_flightDefinition != nullptr &&
        m_afterburner.rechargeDelayTimer > m_flightDefinition->flightafterburnercapacitorrechargeratedelay * 0.001f)
        SetAfterburnerReady(true);
}

void ClientFlightVehicle::UpdateLoopingSounds()
{
    ClientGameObject::UpdateLoopingSounds();
    ClientObjectHost& host = ClientObjectHost::Get();
    if (host.GetAudio() == nullptr || host.IsSoundDisabled())
        return;
    Vehicle* vehicle = GetVehicle();
    if (EngineSoundSet* engine = GetEngineSounds(); engine != nullptr && !m_engineSoundsReleased &&
                                                    vehicle != nullptr) {
        if (vehicle->IsDeconstructing()) {
            // Taken apart: the engine falls silent for good.
            for (size_t layer = 0; layer < EngineSoundSet::kLayerCount; ++layer)
                if (const uint32_t voice = engine->GetPlayId(static_cast<EngineSoundSet::Layer>(layer)))
                    host.GetAudio()->Stop3D(voice);
            // This flag keeps the whole engine block from running again, so the voices are stopped
            // once and the engine set is not updated afterwards.
            m_engineSoundsReleased = true;
            StopAfterburnerLoop();
        } else {
            Vector3d centre;
            GetCenterPoint(centre);
            engine->Update(centre, SafeDiv(m_flightSpeed, GetVmax(), 0.0f));
        }
    }
    // Tested after the engine block, so a loop stopped there by the deconstruction is not stepped
    // again in the same pass. The method has no time argument, hence the stored frame time.
    if (IsAfterburnerLoopActive())
        StepAfterburnerLoop(m_frameSeconds);
    UpdateShuttleSounds();
}

void ClientFlightVehicle::ApplyWheelDrive(float seconds)
{
    ClientVehicle::ApplyWheelDrive(seconds);
    RemoteDropPodStep();
    // Driving on wheels burns nothing: each step drops leftover thrust and build-up and lets the
    // capacitor charge.
    if (IsAfterburnerFitted())
        RechargeAfterburner(seconds);
}

void ClientFlightVehicle::SetCruiseSpeed(float speed)
{
    if (IsControllerGriefLimited()) {
        // The absolute value keeps the lower bound at or below the upper one, which std::clamp
        // requires. A cap of 0.3 with a top speed of 50 holds the cruise speed within -15..15.
        const float limit = std::fabs(GetGriefCap() * GetVmax());
        speed = std::clamp(speed, -limit, limit);
    } else if (IsGriefNotice()) {
        // Clearing the notice first makes the chat line appear once when the limit is lifted, not
        // on every later speed change.
        SetGriefNotice(false);
        PrintChat("@GriefCanAfterburn");
    }
    ClientVehicle::SetCruiseSpeed(speed);
}

void ClientFlightVehicle::UpdateSteeringAndEffects(float /*seconds*/)
{
    UpdateWeaponMountBones();
    UpdateFlightEffects();
    UpdateCargoDoorBones();
}

// The recharge used when the craft is not flying. Unlike a release in flight, it zeroes the thrust
// at once instead of letting it die out.
void ClientFlightVehicle::RechargeAfterburner(float seconds)
{
    AfterburnerState& a = m_afterburner;
    a.buildUpTime = 0.0f;
    a.turbulenceTime = 0.0f;
    a.force = 0.0f;
    ChargeCapacitor(seconds);
}

// Counts up the delay since the last burn and refills the capacitor only once that delay has
// passed. StepAfterburner restarts the delay by zeroing the timer on release.
void ClientFlightVehicle::ChargeCapacitor(float seconds)
{
    if (m_flightDefinition == nullptr)
        return;
    const ClientFlightVehicleProperties& d = *m_flightDefinition;
    AfterburnerState& a = m_afterburner;
    const float delay = d.flightafterburnercapacitorrechargeratedelay * 0.001f;
    a.rechargeDelayTimer += seconds;
    if (a.rechargeDelayTimer <= delay)
        return;
    // Ready returns as soon as the delay is over, even with the capacitor almost empty. A button
    // still held after running dry therefore fires again from a small charge.
    SetAfterburnerReady(true);
    // Pinning the timer at the delay stops it growing without bound. Any later positive step still
    // passes the test above, and the thrust fade in StepAfterburner, which divides the timer by
    // the delay, stays at zero.
    a.rechargeDelayTimer = delay;
    const float full = d.flightafterburnermaxcapacitorduration * 0.001f;
    // Charge gained per second. A 10 s capacitor with a 20000 ms recharge time gains 0.5 s of burn
    // each second. The fallback for a recharge time of zero is the full charge per second.
    const float rate = SafeDiv(full, d.flightafterburnercapacitorrechargerate * 0.001f, full);
    a.capacitor = std::min(a.capacitor + seconds * rate, full);
}

// Advances the afterburner by one frame and returns its push and shake, both zero without a
// definition. One of three paths runs: not flying (recharge only), burning (drain and build up),
// or released (fade the thrust, then recharge).
void ClientFlightVehicle::StepAfterburner(float seconds, Vector3d& thrust, Vector3d& turbulence)
{
    thrust = {};
    turbulence = {};
    if (m_flightDefinition == nullptr)
        return;
    const ClientFlightVehicleProperties& d = *m_flightDefinition;
    AfterburnerState& a = m_afterburner;
    const uint32_t elapsed = AfterburnerMilliseconds(seconds);
    // Runs down in every state, so the pause between fire sounds also passes while the button is
    // up. Comparing first avoids unsigned wrap-around.
    m_afterburnerCooldown = m_afterburnerCooldown > elapsed ? m_afterburnerCooldown - elapsed : 0;

    const float full = d.flightafterburnermaxcapacitorduration * 0.001f;
    const float buildUp = d.flightafterburnerbuildup * 0.001f;
    const float delay = d.flightafterburnercapacitorrechargeratedelay * 0.001f;
    float shake = 0.0f;
    if (!IsFlyingState(GetCurrentFlightState())) {
        RechargeAfterburner(seconds);
    } else if (IsFlightAfterburnersHeld() && IsAfterburnerReady()) {
        // True only on the first frame of a burn, because the firing flag is set further down. The
        // sounds and the build-up start are therefore set up once per burn.
        if (!IsAfterburnerFiring()) {
            if (m_afterburnerCooldown == 0 && a.capacitor > kFireSoundCapacitorShare * full) {
                PlayAtCentre(d.sound_afterburner_fire.name.Text(), d.sound_afterburner_fire.range,
                             d.sound_afterburner_fire.volume);
                m_afterburnerCooldown = kFireSoundCooldownMs;
            }
            // Starting the fade-in and clearing the fade-out takes over a loop still fading from
            // the previous burn. StepAfterburnerLoop then works from these counters.
            m_afterburnerFadeIn = d.sound_afterburner_fadeintime_ms;
            m_afterburnerFadeOut = 0;
            SetAfterburnerLoopActive(true);
            // The build-up resumes where the thrust stands.
            a.buildUpTime = SafeDiv(d.flightafterburnerbuildup, d.flightafterburnerforce, 0.0f) * a.force * 0.001f;
        }
        a.buildUpTime = std::min(a.buildUpTime + seconds, buildUp);
        // The capacitor drains one second per second of burn. The frame that empties it still
        // delivers thrust; with ready cleared, the next flying frame takes the release path even
        // if the button stays down.
        a.capacitor -= seconds;
        if (a.capacitor <= 0.0f) {
            a.capacitor = 0.0f;
            SetAfterburnerReady(false);
        }
        a.turbulenceTime += seconds;
        // The shake's phase comes from the charge used, not from a clock. At a frequency of 2,
        // 0.125 s of used charge is a quarter turn, where the sine peaks at 1.
        const float turns = (full - a.capacitor) * d.flightafterburnerturbulencefrequency;
        const float wave = std::sin(turns * 2.0f * std::numbers::pi_v<float>);
        const float startTime = d.flightafterburnerturbulencestartduration * 0.001f;
        if (a.turbulenceTime < startTime) {
            shake = wave * d.flightafterburnerturbulencestart;
        } else {
            shake = wave * d.flightafterburnerturbulencestandard;
            // Holding the time at the end of the start phase keeps the standard strength in use
            // until a release resets it to zero.
            a.turbulenceTime = startTime;
        }
        SetAfterburnerFiring(true);
        // Thrust grows linearly with the build-up: 0.5 s into a 2 s build-up gives a quarter of
        // the full force. With no build-up time the fallback of 1 gives full force at once.
        a.force = d.flightafterburnerforce * SafeDiv(a.buildUpTime, buildUp, 1.0f);
    } else {
        a.buildUpTime = std::max(a.buildUpTime - seconds, 0.0f);
        a.turbulenceTime = 0.0f;
        // The first frame after a burn records the thrust to fade from and restarts the recharge
        // delay. Charging begins only on the following frames.
        if (IsAfterburnerFiring()) {
            a.forceAtRelease = a.force;
            a.rechargeDelayTimer = 0.0f;
            const uint32_t fadeOut = d.sound_afterburner_fadeouttime_ms;
            m_afterburnerFadeOut = fadeOut;
            // Released mid fade-in: the fade-out starts at the level the fade-in reached.
            if (m_afterburnerFadeIn > 0) {
                // With 250 ms left of a 1000 ms fade-in, 0.75 was reached. A 2000 ms fade-out then
                // starts at 1500, which StepAfterburnerLoop turns back into a volume share of
                // 0.75, so the loudness does not jump.
                const float reached =
                    1.0f - SafeDiv(static_cast<float>(m_afterburnerFadeIn),
                                   static_cast<float>(d.sound_afterburner_fadeintime_ms), 1.0f);
                m_afterburnerFadeOut =
                    static_cast<uint32_t>(std::lround(std::clamp(reached, 0.0f, 1.0f) * static_cast<float>(fadeOut)));
                m_afterburnerFadeIn = 0;
            }
        } else {
            ChargeCapacitor(seconds);
        }
        SetAfterburnerFiring(false);
        // The thrust dies out over the recharge delay.
        a.force = std::max(1.0f - SafeDiv(a.rechargeDelayTimer, delay, 1.0f), 0.0f) * a.forceAtRelease;
    }
    if (GameObject* generic = GetGameObject())
        thrust = AfterburnerNoseAxis(generic->mOrientation).Scaled(a.force);
    turbulence = {0.0f, 0.0f, shake};
}

// Resets the loop's flag, voice and both fades. The state is cleared even when there is no audio
// device, so no old voice number is kept. Voice 0 means none is playing.
void ClientFlightVehicle::StopAfterburnerLoop()
{
    SetAfterburnerLoopActive(false);
    if (m_afterburnerLoopVoice != 0)
        if (Audio* audio = ClientObjectHost::Get().GetAudio())
            audio->Stop3D(m_afterburnerLoopVoice);
    m_afterburnerLoopVoice = 0;
    m_afterburnerFadeIn = 0;
    m_afterburnerFadeOut = 0;
}

// Moves the fades on first, then places or restarts the voice. The fade counters therefore keep
// running while the craft is out of hearing, and a voice that comes back starts at the right
// level.
void ClientFlightVehicle::StepAfterburnerLoop(float seconds)
{
    if (m_flightDefinition == nullptr)
        return;
    const ClientFlightVehicleProperties& d = *m_flightDefinition;
    const uint32_t elapsed = AfterburnerMilliseconds(seconds);
    if (m_afterburnerFadeIn > 0) {
        m_afterburnerFadeIn = m_afterburnerFadeIn > elapsed ? m_afterburnerFadeIn - elapsed : 0;
    } else if (m_afterburnerFadeOut > 0) {
        // Unsigned: the fade stops at 0, however long the frame.
        if (elapsed >= m_afterburnerFadeOut) {
            StopAfterburnerLoop();
            return;
        }
        // The test above guarantees that this subtraction leaves at least 1.
        m_afterburnerFadeOut -= elapsed;
    } else if (!IsAfterburnerReady()) {
        StopAfterburnerLoop();
        return;
    }

    ClientObjectHost& host = ClientObjectHost::Get();
    Audio* audio = host.GetAudio();
    if (audio == nullptr || host.IsSoundDisabled())
        return;
    const SoundRecord& loop = d.sound_afterburner_loop;
    Vector3d centre;
    GetCenterPoint(centre);
    const AudioVector fromListener = audio->ToListenerFrame(AfterburnerAudioPoint(centre));
    const float distance = std::sqrt(fromListener.x * fromListener.x + fromListener.y * fromListener.y +
                                     fromListener.z * fromListener.z);
    if (distance > loop.range) {
        // Out of hearing the voice goes; the loop's state stays.
        if (m_afterburnerLoopVoice != 0)
            audio->Stop3D(m_afterburnerLoopVoice);
        m_afterburnerLoopVoice = 0;
        return;
    }
    float volume = loop.volume;
    if (m_afterburnerFadeIn > 0)
        volume *= 1.0f - SafeDiv(static_cast<float>(m_afterburnerFadeIn),
                                 static_cast<float>(d.sound_afterburner_fadeintime_ms), 1.0f);
    else if (m_afterburnerFadeOut > 0)
        volume *= SafeDiv(static_cast<float>(m_afterburnerFadeOut),
                          static_cast<float>(d.sound_afterburner_fadeouttime_ms), 0.0f);
    volume = std::clamp(volume, 0.0f, 1.0f);
    // A voice dropped for distance or one that ended by itself is started anew here; otherwise the
    // playing voice just follows the craft and the fade. Without a sound name the number stays 0.
    if (m_afterburnerLoopVoice == 0 || audio->Is3DFinished(m_afterburnerLoopVoice)) {
        m_afterburnerLoopVoice = HasSoundName(loop.name)
                                     ? audio->Play3D(loop.name, kAfterburnerLoopEndless, AfterburnerAudioPoint(centre), loop.range, volume,
                                                     kAfterburnerSoundPriority)
                                     : 0;
    } else {
        audio->Update3D(m_afterburnerLoopVoice, AfterburnerAudioPoint(centre));
        audio->Set3DSoundVolume(m_afterburnerLoopVoice, volume);
    }
}

void ClientFlightVehicle::UpdateFlightEffects()
{
    EffectHardpointSet* effects = GetHardpoints();
    Vehicle* vehicle = GetVehicle();
    if (effects == nullptr || vehicle == nullptr || GetTypeIndex() == kVehicleKindDropPod)
        return;
    // This test precedes every switch below, so an unpowered or water-disabled craft shows no
    // effects, lights included.
    if (!vehicle->IsPowered() || HasStateFlag(kStateDisabledByWater)) {
        effects->StopAllEffects();
        return;
    }
    auto Switch = [effects](uint32_t kind, bool on, float fade) {
        if (on)
            effects->StartEffect(kind, fade);
        else
            effects->StopEffect(kind, fade);
    };
    using Kind = EffectHardpointSet::Kind;
    Switch(Kind::kTailLights, vehicle->mBrake, kHardpointFade);
    if (vehicle->HasDriver()) {
        effects->StartEffect(Kind::kHeadlights, kHardpointFade);
    } else {
        effects->StopEffect(Kind::kHeadlights, kHardpointFade);
        effects->StopEffect(Kind::kExhaust, kHardpointFade);
    }

    // The share is signed, so flying backwards falls below the first stage and shows no thrust.
    const float f = SafeDiv(GetForwardSpeed(), GetVmax(), 0.0f);
    const int32_t state = GetCurrentFlightState();
    // Which thrust stage shows (0: none), and whether the afterburner does.
    auto ShowStage = [&](int32_t stage, bool afterburner) {
        // Each call sets all three stages, so a change of stage fades the old one out while the
        // new one fades in, and no two stages are left switched on.
        Switch(Kind::kThrust1, stage == 1, stage == 1 ? kHardpointFade : kThrustStageFade);
        Switch(Kind::kThrust2, stage == 2, stage == 2 ? kHardpointFade : kThrustStageFade);
        Switch(Kind::kThrust3, stage == 3, stage == 3 ? kHardpointFade : kThrustStageFade);
        Switch(Kind::kAfterburner, afterburner, kHardpointFade);
    };
    if (state == kStateGrounded) {
        ShowStage(0, false);
    } else if (IsFlyingState(state)) {
        Switch(Kind::kExhaust, IsFlightElevateHeld() && !HasStateFlag(kStateDisabledByWater) && !IsCeilingDamping(),
               kHardpointFade);
        // For example, 0.2 of top speed shows stage one, 0.4 stage two and 0.51 stage three. Above
        // top speed with the afterburner held and ready, stage two is shown together with the
        // afterburner effect in place of stage three.
        if (f <= kStageOneFrom)
            ShowStage(0, false);
        else if (f < kStageTwoFrom)
            ShowStage(1, false);
        else if (f < kStageThreeFrom)
            ShowStage(2, false);
        else if (IsFlightAfterburnersHeld() && IsAfterburnerReady() && f > 1.0f)
            ShowStage(2, true);
        else
            ShowStage(3, false);
    }
    const float contrailFrom = m_flightDefinition != nullptr ? m_flightDefinition->flightcontrailthrottlevalue : 0.3f;
    Switch(Kind::kContrail, f >= contrailFrom, kHardpointFade);
    if (!IsFlightElevateHeld()) {
        effects->StopEffect(Kind::kExhaust, kHardpointFade);
        SetExhaustShown(false);
    } else if (!IsExhaustShown()) {
        // The flag limits this start to the first frame of a press. On later frames the ceiling
        // test above can keep the exhaust off without being overridden here.
        effects->StartEffect(Kind::kExhaust, kHardpointFade);
        SetExhaustShown(true);
    }
}

void ClientFlightVehicle::UpdateWaterEffects()
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    const WaterHeightManager& water = WaterHeightManager::Instance();
    float waterHeight = 0.0f;
    bool secondLayer = false;
    const bool wet = water.GetWaterInfoAt(generic->mPosition.x, generic->mPosition.y, waterHeight, secondLayer);
    // Water below the craft's own position does not count: the surface has to be higher than its
    // origin.
    SetOverWater(wet && waterHeight > generic->mPosition.z);
    if (IsOverWater() && IsLocallyControlled())
        EnterWater(waterHeight);

    const ClientFlightVehicleProperties* d = m_flightDefinition;
    EffectHardpointSet* effects = GetHardpoints();
    EngineHandle* mesh = GetMainMesh();
    if (d == nullptr || mesh == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    // Looked up once; 0 (the root) stands for a bone the mesh lacks.
    if (m_waterEffectBone < 0) {
        m_waterEffectBone = HasSoundName(d->flight_water_effect_tail_bone)
                                ? std::max(engine.GetBoneIndex(mesh, d->flight_water_effect_tail_bone), 0)
                                : 0;
        // The bone's distance from the root is measured once along with the lookup. It is needed
        // only for a real bone, as the root index leaves the method before the spray is computed.
        if (m_waterEffectBone > 0) {
            Vector3d tail;
            Vector3d root;
            engine.GetBonePos(mesh, m_waterEffectBone, tail);
            engine.GetBonePos(mesh, 0, root);
            m_waterEffectReach = (tail - root).Length();
        }
    }
    if (effects == nullptr || effects->GetPackage() == nullptr || m_waterEffectBone <= 0 ||
        (GetFlags() & kFlagDrawn) == 0)
        return;
    const float f = SafeDiv(GetForwardSpeed(), GetVmax(), 0.0f);
    const float p = d->flight_water_effect_spray_pct;
    const float root = d->flight_water_effect_tail_root_dist;
    // How far ahead of the tail bone the spray sits. With p 0.5, root 10 and a reach of 4, it is 4
    // at rest, 7 at a share of 0.25, 10 at 0.5, 5 at 0.75 and 0 at full speed. Both formulas meet
    // at root when f equals p, so the point does not jump.
    const float l = f > p ? (1.0f - std::min(f, 1.0f)) * SafeDiv(root, 1.0f - p, 0.0f)
                          : root - (root - m_waterEffectReach) * SafeDiv(p - f, p, 0.0f);
    Vector3d spray;
    engine.GetBonePos(mesh, m_waterEffectBone, spray);
    // Only the heading is kept, so pitch and roll do not swing the spray point away from the
    // bone's height.
    const EulerAngles16 heading{0, 0, generic->mOrientation.z};
    spray = spray + AfterburnerNoseAxis(heading).Scaled(l);
    float sprayWater = 0.0f;
    bool sprayLayer = false;
    const float radius = GetRadius();
    // The surface may lie from half a radius below the point to a full radius above it. With a
    // radius of 4 and the point at height 10, water from 8 to 14 counts.
    const bool sprayWet = water.GetWaterInfoAt(spray.x, spray.y, sprayWater, sprayLayer) &&
                          sprayWater >= spray.z - 0.5f * radius && sprayWater <= spray.z + radius;
    using Kind = EffectHardpointSet::Kind;
    if (sprayWet) {
        const Kind kind = f > p ? Kind::kWake : Kind::kWaterSpray;
        effects->StartMember(kind, 0, kHardpointFade);
        if (kind == Kind::kWake)
            effects->StopMember(Kind::kWaterSpray, 0, kHardpointFade);
        // Placed on every wet frame, because the point moves with the craft and its speed.
        effects->PlaceEffect(kind, spray, EngineAngles{}, 0);
    } else {
        effects->StopMember(Kind::kWake, 0, kWaterWakeFade);
        effects->StopMember(Kind::kWaterSpray, 0, kHardpointFade);
    }
}
