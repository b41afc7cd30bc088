// The orbital shuttle's flight vehicle steps: its lift-off and landing animations and sounds, its launch and
// landing effects by flight state, the far clip it keeps near the player, its fade at the end of the lift-off,
// the passenger camera that holds and then puts the passenger into stasis, and the offline end of a run.
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include "game_engine/anim/AnimationListener.h"
#include "game_objects/definitions/ClientFlightVehicleProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/VehicleKind.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/vehicles/ClientOrbitalShuttlePad.h"
#include "vlclient/vehicles/LaunchEffectSequencer.h"
#include "vlclient/vehicles/SafeDiv.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// Seconds for either animation when the definition gives no usable duration.
constexpr float kDefaultAnimationSeconds = 10.0f;
// Kept squared, since it is compared with HorizontalDistanceSquared; the distance itself is 1024.
constexpr float kNearPlayerSquared = 1024.0f * 1024.0f;
constexpr float kYonNear = 2750.0f;
constexpr float kYonFromHeight = 300.0f;
constexpr float kYonToHeight = 800.0f;
// The fade begins at this share of the lift-off time: with 10 seconds, at second 8. Render then
// takes one second to bring the opacity to 0.
constexpr float kFadeShare = 0.8f;
constexpr float kToEnd = 60.0f;
constexpr float kHoldLookAbove = 5.0f;
// This is 16384 divided by two pi, which turns radians into the 14-bit angle units.
constexpr float kRadiansToAngleUnits = 2607.5945f;
constexpr int32_t kAngleMask = 0x3FFF;
constexpr int32_t kPlayOnce = 1;
// The shuttle's animations in its animation system.
constexpr int32_t kLiftOffAnimation = 0;
constexpr int32_t kLandingAnimation = 1;
constexpr int32_t kPriorityAboard = 4000;
constexpr int32_t kPriorityOthers = 3000;
constexpr uint32_t kWarmUpCode = 256;
constexpr uint32_t kBankCodes[7] = {512, 1024, 2048, 4096, 8192, 0x4000, 0x8000};

// The raw value as a number, the fallback when absent or not a number.
float RawFloat(const ObjectProperties* record, const char* key, float fallback)
{
    std::string text;
    if (record == nullptr || !record->GetValueString(InternedName(key), text))
        return fallback;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    return end != text.c_str() && std::isfinite(value) ? value : fallback;
}

// An empty name counts as absent.
bool RawName(const ObjectProperties* record, const char* key, std::string& out)
{
    return record != nullptr && record->GetValueString(InternedName(key), out) && !out.empty();
}

AudioVector ToAudio(const Vector3d& point) { return AudioVector{point.x, point.y, point.z}; }

// Height is left out on purpose of the measure: a shuttle high above the player still counts as
// near.
float HorizontalDistanceSquared(const Vector3d& a, const Vector3d& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The mask wraps negative angles round: minus a quarter turn is -4096 units and comes out as
// 12288.
int32_t ToAngleUnits(float radians)
{
    return static_cast<int32_t>(std::lround(radians * kRadiansToAngleUnits)) & kAngleMask;
}

// The animation system tells the shuttle when its lift-off (0) or landing (1) animation has ended.
class ShuttleAnimationCallback final : public AnimationListener {
public:
    explicit ShuttleAnimationCallback(ClientFlightVehicle& shuttle) : m_shuttle(shuttle) {}
    void AnimationEnded(int index) override { m_shuttle.OnShuttleAnimationEnded(index); }
    void AnimationTimeReached(int /*index*/, float /*time*/) override {}

private:
    // The shuttle owns this callback through m_shuttleAnimations, so the reference points back to
    // the owner and keeps nothing alive.
    ClientFlightVehicle& m_shuttle;
};

} // namespace

// Only the system that InitializeShuttle created for itself is released here. The vehicle's own
// animation system is never stored in this field.
ClientFlightVehicle::ShuttleCameraRecord::~ShuttleCameraRecord()
{
    if (ownAnimationSystem != nullptr)
        ClientObjectHost::Get().GetEngine().ReleaseAnimationSystem(ownAnimationSystem);
}

// The values the record is built with serve as fallbacks, so a definition that lacks a key leaves
// the default in place.
std::unique_ptr<ClientFlightVehicle::ShuttleCameraRecord> ClientFlightVehicle::MakeShuttleCameraRecord()
{
    auto record = std::make_unique<ShuttleCameraRecord>();
    const ClientVehicleProperties* definition = GetVehicleDefinition();
    record->holdHeight = RawFloat(definition, "flightosheightforholdingviewpoint", record->holdHeight);
    record->stasisTime = RawFloat(definition, "flightostimebeforestasis", record->stasisTime);
    return record;
}

// Hides the shuttle, binds its two animations and builds the launch effects from their lengths.
// Without a mesh or an animation system, or when the class has animations turned off, that part is
// left out, and the other methods must cope with missing effects.
void ClientFlightVehicle::InitializeShuttle()
{
    if (GetTypeIndex() != kVehicleKindOrbitalShuttle || m_shuttleCamera == nullptr)
        return;
    ShuttleCameraRecord& record = *m_shuttleCamera;
    SetFlightState(kStateShuttleHidden);
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const ClientVehicleProperties* definition = GetVehicleDefinition();
    EngineHandle* mesh = GetMeshSequence(0);
    if (mesh != nullptr && (definition == nullptr || !definition->noanims)) {
        // The vehicle's own system is the one of the class's package, "orbital_shuttle".
        EngineHandle* system = GetAnimationSystem();
        if (system == nullptr) {
            // Created only once, so a second initialization uses the system that is already there.
            if (record.ownAnimationSystem == nullptr)
                record.ownAnimationSystem = engine.CreateAnimationSystem(mesh, InternedName("orbital_shuttle"));
            system = record.ownAnimationSystem;
        }
        if (system != nullptr) {
            if (m_shuttleAnimations == nullptr)
                m_shuttleAnimations = std::make_unique<ShuttleAnimationCallback>(*this);
            // Reserves indices 0 and 1 and names the callback, through which the end of either
            // animation reaches OnShuttleAnimationEnded.
            engine.ReserveAnimIndex(system, 2, m_shuttleAnimations.get());
            std::string liftOff;
            std::string landing;
            if (!RawName(definition, "liftoff_anim_name", liftOff) ||
                !RawName(definition, "land_anim_name land", landing)) {
                liftOff = "liftoff";
                landing = "land";
            }
            // Index 0 is the lift-off and 1 the landing, the same numbers that start an animation
            // and come back when it ends. The lengths below are asked by these indices, so the
            // names are bound first.
            engine.AnimId(system, 0, InternedName(liftOff.c_str()));
            engine.AnimId(system, 1, InternedName(landing.c_str()));
            record.liftOffAnimation = engine.GetAnimationDuration(system, 0);
            record.landingAnimation = engine.GetAnimationDuration(system, 1);
            // The lift-off is timed by the landing key and the landing by the lift-off key.
            const float liftOffSeconds = RawFloat(definition, "land_anim_duration", kDefaultAnimationSeconds);
            const float landingSeconds = RawFloat(definition, "liftoff_anim_duration", kDefaultAnimationSeconds);
            // A time of 0 or less plays the animation at its own length.
            record.liftOffTime = liftOffSeconds > 0.0f ? liftOffSeconds : record.liftOffAnimation;
            record.landingTime = landingSeconds > 0.0f ? landingSeconds : record.landingAnimation;
            // An earlier sequencer is told to release its effects before the new one takes its
            // place.
            if (m_launchEffects != nullptr)
                m_launchEffects->Release();
            m_launchEffects = std::make_unique<LaunchEffectSequencer>(GetEffectPackage(0), definition,
                                                                      record.liftOffAnimation,
                                                                      record.landingAnimation, record.liftOffTime,
                                                                      record.landingTime);
        }
    }
    SetClientFlags(kFlagAlwaysDraw, true);
}

// Starts the animation whichever object the event names; the result is true only for an event that
// names an object other than this shuttle. A parent change is heeded for this shuttle alone.
bool ClientFlightVehicle::OnShuttleEvent(const GameObjectEvent& event)
{
    if (m_shuttleCamera == nullptr)
        return false;
    switch (event.id) {
    case kEventShuttleLiftOff:
        StartShuttleLiftOff();
        return event.object != GetGameObject();
    case kEventShuttleLanding:
        StartShuttleLanding();
        return event.object != GetGameObject();
    case kEventParentChanged:
        // The cast relies on the event id: an event with this id has to be a ParentChangeEvent.
        if (event.object == GetGameObject())
            OnShuttleParked(static_cast<const ParentChangeEvent&>(event).newParent);
        return false;
    default:
        return false;
    }
}

namespace {

// Prefers the vehicle's own system and falls back on the one in the record, the same choice as in
// InitializeShuttle. The result is null when neither exists.
EngineHandle* ShuttleSystem(ClientFlightVehicle& shuttle, const ClientFlightVehicle::ShuttleCameraRecord& record)
{
    return shuttle.GetAnimationSystem() != nullptr ? shuttle.GetAnimationSystem() : record.ownAnimationSystem;
}

// The mesh and game object of a shuttle whose animation has started.
struct ShuttleStarted {
    EngineHandle* mesh = nullptr;
    GameObject* generic = nullptr;
    // The game object alone is enough to test, because StartShuttleAnimation fills in both
    // pointers or neither.
    explicit operator bool() const { return generic != nullptr; }
};

// Plays one of the shuttle's animations from the object's place: the animation system let go of every
// influence, the mesh moved to the object and the animation triggered at the rate. Nothing is started when
// the shuttle lacks its animation system, its mesh or its game object.
ShuttleStarted StartShuttleAnimation(ClientFlightVehicle& shuttle,
                                     const ClientFlightVehicle::ShuttleCameraRecord& record, int32_t animation,
                                     float rate)
{
    EngineHandle* system = ShuttleSystem(shuttle, record);
    EngineHandle* mesh = shuttle.GetMeshSequence(0);
    GameObject* generic = shuttle.GetGameObject();
    if (system == nullptr || mesh == nullptr || generic == nullptr)
        return {};
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    engine.ReleaseAllInfluence(system, 0);
    engine.SetPos(mesh, generic->mPosition);
    engine.TriggerAnimation(system, animation, rate, nullptr);
    return {mesh, generic};
}

} // namespace

// Does nothing while a lift-off is already running, so a repeated event does not restart it.
// Lift-off and landing exclude each other: starting one clears the flags, the voice and the sound
// delay of the other.
void ClientFlightVehicle::StartShuttleLiftOff()
{
    if (m_shuttleCamera == nullptr || IsShuttleLiftingOff())
        return;
    const ShuttleCameraRecord& record = *m_shuttleCamera;
    const float seconds = record.liftOffTime;
    // The rate stretches or shortens the animation to the wanted time: 20 seconds of animation in
    // 10 seconds give a rate of 2.
    const float rate = SafeDiv(record.liftOffAnimation, seconds, 1.0f);
    // Leaves before a flag is touched, so a start that fails can be tried again by the next event.
    if (!StartShuttleAnimation(*this, record, kLiftOffAnimation, rate))
        return;
    ClientObjectHost& host = ClientObjectHost::Get();
    SetStasisTimer(false);
    SetShuttleLiftingOff(true);
    SetLiftOffSoundPending(true);
    SetShuttleYonControl(true);
    SetShuttleLanding(false);
    SetLandingSoundPending(false);
    // A landing sound still playing would otherwise run on over the lift-off.
    if (m_landingVoice != 0 && host.GetAudio() != nullptr)
        host.GetAudio()->Stop3D(m_landingVoice);
    m_landingVoice = 0;
    m_landingSoundDelay = 0.0f;
    const float delay = RawFloat(GetVehicleDefinition(), "sound_liftoff_delay", 3.5f);
    // The delay is meant for the animation at its own pace, so it shrinks with a faster rate: 3.5
    // seconds at rate 2 become 1.75.
    m_liftOffSoundDelay = SafeDiv(delay, rate, delay);
    // StepShuttleYon advances this clock, and Render compares it with the fade start.
    m_shuttleClock = 0.0f;
    m_shuttleFadeStart = kFadeShare * seconds;
}

// Mirror of the lift-off, with the far clip settled at the end. The flags are set before the
// distance test, so a far-off landing still plays with its sound.
void ClientFlightVehicle::StartShuttleLanding()
{
    if (m_shuttleCamera == nullptr || IsShuttleLanding())
        return;
    const ShuttleCameraRecord& record = *m_shuttleCamera;
    const float rate = SafeDiv(record.landingAnimation, record.landingTime, 1.0f);
    const ShuttleStarted started = StartShuttleAnimation(*this, record, kLandingAnimation, rate);
    if (!started)
        return;
    ClientObjectHost& host = ClientObjectHost::Get();
    SetLandingSoundPending(true);
    SetShuttleLanding(true);
    SetLiftOffSoundPending(false);
    SetShuttleLiftingOff(false);
    SetShuttleYonControl(true);
    if (m_liftOffVoice != 0 && host.GetAudio() != nullptr)
        host.GetAudio()->Stop3D(m_liftOffVoice);
    m_liftOffVoice = 0;
    m_liftOffSoundDelay = 0.0f;
    const float delay = RawFloat(GetVehicleDefinition(), "sound_landing_delay", 3.0f);
    m_landingSoundDelay = SafeDiv(delay, rate, delay);

    // Far from the player the landing keeps the world's far clip.
    GameObject* player = host.GetPlayerObject();
    // Returning here leaves the override off, and StepShuttleYon touches the clip of a landing
    // only while the override is on. The choice therefore holds for the whole landing, even if the
    // player comes closer.
    if (player != nullptr &&
        HorizontalDistanceSquared(player->mPosition, started.generic->mPosition) > kNearPlayerSquared)
        return;
    // The landing begins with the short clip distance, and StepShuttleYon widens it as the shuttle
    // comes down.
    host.GetEngine().SetCustomYonState(started.mesh, true, kYonNear);
    SetShuttleYonOverride(true);
}

// Launch and return start their effects and leave at once, which keeps the far clip under control
// during the flight. The other states give the clip back to the world, and the warm-up adds its
// own effect and sound.
void ClientFlightVehicle::OnShuttleStateChanged(int32_t newState)
{
    if (m_launchEffects == nullptr)
        return;
    ClientObjectHost& host = ClientObjectHost::Get();
    EngineHandle* mesh = GetMeshSequence(0);
    switch (newState) {
    case kStateShuttleLaunch:
        for (uint32_t code : kBankCodes)
            m_launchEffects->StartEffect(LaunchEffectSequencer::kLaunch, code, 0.0f);
        return;
    case kStateShuttleReturn:
        m_launchEffects->StartEffect(LaunchEffectSequencer::kLand, kWarmUpCode, 0.0f);
        for (uint32_t code : kBankCodes)
            m_launchEffects->StartEffect(LaunchEffectSequencer::kLand, code, 0.0f);
        return;
    default:
        break;
    }
    // Render fades only while this control is on, so clearing it also ends the fade and lets the
    // opacity return to full.
    SetShuttleYonControl(false);
    if (mesh != nullptr)
        host.GetEngine().SetCustomYonState(mesh, false, 0.0f);
    SetShuttleYonOverride(false);
    if (newState != kStateShuttleWarmUp)
        return;
    m_launchEffects->StartEffect(LaunchEffectSequencer::kLaunch, kWarmUpCode, 0.0f);
    const SoundRecord* sound = m_flightDefinition != nullptr ? &m_flightDefinition->sound_engine_warmup : nullptr;
    Audio* audio = host.GetAudio();
    if (sound == nullptr || !HasSoundName(sound->name) || audio == nullptr || host.IsSoundDisabled())
        return;
    // The object's position is only the starting value; with a mesh, the sound is placed at its
    // first bone, which follows the animation.
    Vector3d point = GetGameObject() != nullptr ? GetGameObject()->mPosition : Vector3d{};
    if (mesh != nullptr)
        host.GetEngine().GetBonePos(mesh, 0, point);
    audio->Play3DSample(sound->name, kPlayOnce, ToAudio(point), AudioVector{}, sound->range * 0.1f, sound->range,
                        sound->volume, kPriorityOthers);
}

// Runs the stasis time, the far clip, the animations, the effects and the offline sequence, in
// that order. Animations are advanced before the end marker is read, so an end reached in this
// step can be acted on in the same step.
void ClientFlightVehicle::ShuttleStep(float seconds)
{
    if (m_shuttleCamera == nullptr || GetTypeIndex() != kVehicleKindOrbitalShuttle)
        return;
    ShuttleCameraRecord& record = *m_shuttleCamera;
    // Opens the new frame for ShuttlePassengerEyePoint, which sets the mark when it advances the
    // animations itself.
    record.steppedThisFrame = false;
    // Time is collected here until UpdateShuttleSounds takes it, so the sound delays stay right
    // even if the two do not run equally often.
    record.soundSeconds += seconds;
    ClientObjectHost& host = ClientObjectHost::Get();
    GameObject* generic = GetGameObject();
    GameObject* player = host.GetPlayerObject();

    // Stasis: the passenger held at the hold height leaves the shuttle after the stasis time.
    if (IsStasisTimer()) {
        record.stasisTimer += seconds;
        // After the request the time starts again at 0, so a passenger who is still aboard is
        // asked out once more only after another full wait.
        if (record.stasisTimer >= record.stasisTime) {
            if (player != nullptr && generic != nullptr && player->mParent == generic) {
                if (VlComm* comm = host.GetComm())
                    comm->SendDismountVehicle(player->GetGuid(), false, false);
                record.stasisTimer = 0.0f;
            } else {
                // Held just below the limit instead of growing, so the next step with time on it
                // checks again whether the player sits in the shuttle.
                record.stasisTimer = std::nextafter(record.stasisTime, 0.0f);
            }
        }
    }

    StepShuttleYon(seconds);
    // With the player aboard, the passenger camera advances the animations instead; doing it here
    // too would run them at double speed.
    if (!IsPlayerAboard())
        ShuttleAnimationStep(seconds);
    if (m_launchEffects != nullptr)
        m_launchEffects->Update(seconds);

    // Offline nobody else ends the run: the lift-off's end starts the return, the landing's end gives the
    // shuttle to the nearest pad.
    if (m_shuttleCompletion == -1 || host.IsConnected() || generic == nullptr)
        return;
    const int32_t completion = m_shuttleCompletion;
    // Cleared before the end is acted on, so each end is handled once and a new one reported
    // meanwhile is not lost.
    m_shuttleCompletion = -1;
    GameObjectManager* manager = generic->mManager;
    if (completion == 0) {
        SetFlightState(kStateShuttleReturn);
        if (manager != nullptr) {
            // OnShuttleEvent answers this same event id by starting the landing animation, which
            // closes the offline circle.
            const GameObjectEvent landing(generic, kEventShuttleLanding);
            manager->NotifyObjectObservers(landing);
            manager->NotifyEventObservers(landing);
        }
    } else if (completion == 1 && manager != nullptr) {
        std::vector<GameObject*> pads;
        manager->GetObjectsOfType(kGameObjectTypeOrbitalShuttlePad, pads);
        GameObject* nearest = nullptr;
        float best = std::numeric_limits<float>::max();
        for (GameObject* pad : pads) {
            const Vector3d d = pad->mPosition - generic->mPosition;
            const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
            // Distances are compared squared and in all three dimensions. Of two pads equally far
            // the first in the list wins, and with no pads nothing happens.
            if (distance < best) {
                best = distance;
                nearest = pad;
            }
        }
        if (auto* pad = nearest != nullptr ? dynamic_cast<ClientOrbitalShuttlePad*>(nearest->mClientObject) : nullptr)
            pad->SetShuttle(this);
    }
}

// Shortens the far clip while the shuttle climbs and restores it on the way down. It acts only
// between the start of an animation and the next state that gives the control back.
void ClientFlightVehicle::StepShuttleYon(float seconds)
{
    if (!IsShuttleYonControl())
        return;
    ClientObjectHost& host = ClientObjectHost::Get();
    ClientObjectEngine& engine = host.GetEngine();
    GameObject* generic = GetGameObject();
    GameObject* player = host.GetPlayerObject();
    EngineHandle* mesh = GetMeshSequence(0);
    // With no player or no game object the shuttle counts as near, so the clip is still kept.
    const bool nearPlayer = player == nullptr || generic == nullptr ||
                            HorizontalDistanceSquared(player->mPosition, generic->mPosition) <= kNearPlayerSquared;
    Vector3d bone;
    if (mesh != nullptr)
        engine.GetBonePos(mesh, 0, bone);
    // The height of the first bone in world coordinates, not above the ground below it. Without a
    // mesh it is never used, since both branches ask for one.
    const float height = bone.z;
    const float world = engine.GetYonDistance();
    // The world's far clip at 300 high, 2750 from 800 up, in a line between.
    const auto ruledYon = [&]() {
        if (height > kYonToHeight)
            return kYonNear;
        // With a world distance of 5000 and a height of 550, halfway between the limits, this
        // gives 5000 - 2250 * 250 / 500 = 3875.
        return world - (world - kYonNear) * (kYonFromHeight - height) / (kYonFromHeight - kYonToHeight);
    };
    if (IsShuttleLiftingOff()) {
        // Counted before the early return, because the fade in Render needs the clock even when
        // the shuttle is far away.
        m_shuttleClock += seconds;
        if (!nearPlayer || mesh == nullptr)
            return;
        if (!IsShuttleYonOverride()) {
            // The override starts at height 300 with the world's own distance, so nothing jumps;
            // from the next step on the rule takes over.
            if (height >= kYonFromHeight) {
                engine.SetCustomYonState(mesh, true, world);
                SetShuttleYonOverride(true);
            }
        } else {
            engine.SetCustomYonState(mesh, true, ruledYon());
        }
    } else if (IsShuttleLanding() && IsShuttleYonOverride() && nearPlayer && mesh != nullptr) {
        // At height 300 the rule has come back to the world's distance, so the override can be
        // dropped without a visible change.
        if (height <= kYonFromHeight) {
            engine.SetCustomYonState(mesh, false, 0.0f);
            SetShuttleYonOverride(false);
        } else {
            engine.SetCustomYonState(mesh, true, ruledYon());
        }
    }
}

void ClientFlightVehicle::ShuttleAnimationStep(float seconds)
{
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    // The pad, which is the parent, is advanced by the same time as the shuttle, so that their
    // animations stay in step while the player rides.
    if (IsPlayerAboard()) {
        if (ClientGameObject* parent = GetParent()) {
            if (EngineHandle* mesh = parent->GetMeshSequence(0)) {
                engine.SetMeshSequenceFlagBit(mesh, false);
                engine.ProcessAnims(mesh, seconds);
            }
            if (EngineHandle* pack = parent->GetSpherePack())
                engine.SetSpherePackFlagBit(pack, true);
        }
    }
    if (EngineHandle* mesh = GetMeshSequence(0)) {
        engine.SetMeshSequenceFlagBit(mesh, false);
        engine.ProcessAnims(mesh, seconds);
    }
    if (EngineHandle* pack = GetSpherePack())
        engine.SetSpherePackFlagBit(pack, true);
}

// Only notes what has ended. The offline follow-up is left to ShuttleStep, which keeps state
// changes and new animations out of the animation system's own callback.
void ClientFlightVehicle::OnShuttleAnimationEnded(int32_t index)
{
    if (m_shuttleCamera == nullptr)
        return;
    const bool offline = !ClientObjectHost::Get().IsConnected();
    if (index == 0) {
        if (m_launchEffects != nullptr)
            m_launchEffects->Stop(LaunchEffectSequencer::kLaunch);
        if (offline)
            m_shuttleCompletion = 0;
    } else if (index == 1) {
        // The landing's end releases the held passenger camera, which then follows the shuttle
        // again.
        SetStasisTimer(false);
        if (m_launchEffects != nullptr)
            m_launchEffects->Stop(LaunchEffectSequencer::kLand);
        if (offline)
            m_shuttleCompletion = 1;
    }
}

void ClientFlightVehicle::UpdateShuttleSounds()
{
    if (m_shuttleCamera == nullptr || m_flightDefinition == nullptr)
        return;
    const float seconds = m_shuttleCamera->soundSeconds;
    // Emptied before the checks for audio, mesh and object, so time that passes without them is
    // not taken off a delay later in one piece.
    m_shuttleCamera->soundSeconds = 0.0f;
    ClientObjectHost& host = ClientObjectHost::Get();
    Audio* audio = host.GetAudio();
    EngineHandle* mesh = GetMeshSequence(0);
    GameObject* generic = GetGameObject();
    if (audio == nullptr || mesh == nullptr || generic == nullptr)
        return;
    Vector3d point;
    host.GetEngine().GetBonePos(mesh, 0, point);
    GameObject* player = host.GetPlayerObject();
    const int32_t priority = player != nullptr && player->mParent == generic ? kPriorityAboard : kPriorityOthers;

    // The references lead to the vehicle's own fields, so changes made through a copied entry
    // last. Only pending is a snapshot; it is changed through clearPending.
    struct Voice {
        bool pending;
        uint32_t& voice;
        float& delay;
        const SoundRecord& sound;
        void (ClientFlightVehicle::*clearPending)(bool);
    };
    for (Voice v : {Voice{IsLiftOffSoundPending(), m_liftOffVoice, m_liftOffSoundDelay,
                          m_flightDefinition->sound_liftoff, &ClientFlightVehicle::SetLiftOffSoundPending},
                    Voice{IsLandingSoundPending(), m_landingVoice, m_landingSoundDelay,
                          m_flightDefinition->sound_landing, &ClientFlightVehicle::SetLandingSoundPending}}) {
        // An entry is skipped when nothing is waiting and nothing plays. Pending stays set while
        // the sound plays, and the voice number keeps it from being started twice.
        if (!v.pending && v.voice == 0)
            continue;
        // A delay that reaches 0 lets the sound start in this same call: with 0.1 seconds left and
        // 0.1 gone, it plays now.
        if (v.delay > 0.0f)
            v.delay = std::max(v.delay - seconds, 0.0f);
        if (v.delay > 0.0f)
            continue;
        if (v.voice != 0) {
            if (audio->Is3DFinished(v.voice)) {
                v.voice = 0;
                (this->*v.clearPending)(false);
            } else {
                audio->Update3D(v.voice, ToAudio(point));
            }
        } else if (HasSoundName(v.sound.name) && !host.IsSoundDisabled()) {
            v.voice = audio->Play3DSample(v.sound.name, kPlayOnce, ToAudio(point), AudioVector{},
                                          v.sound.range * 0.1f, v.sound.range, v.sound.volume, priority);
            // A sound that could not be started is given up. While sounds are disabled this point
            // is not reached, so a waiting sound stays pending.
            if (v.voice == 0)
                (this->*v.clearPending)(false);
        }
    }
}

// Vehicles without a shuttle record are drawn the general way. A hidden shuttle is marked as not
// drawn and skipped.
void ClientFlightVehicle::Render(const RenderContext& context)
{
    if (m_shuttleCamera == nullptr) {
        ClientVehicle::Render(context);
        return;
    }
    if ((m_flightDefinition != nullptr && !m_flightDefinition->flightrender) ||
        GetCurrentFlightState() == kStateShuttleHidden) {
        SetClientFlags(kFlagDrawn, false);
        return;
    }
    const bool fading = IsShuttleYonControl() && IsShuttleLiftingOff();
    if (fading) {
        int32_t opacity = GetOpacity();
        // The opacity falls from 255 to 0 within one second: with a start at 8, clock 8.5 gives
        // 0.5 * 255, rounded to 128, and from 9 on it stays 0.
        if (m_shuttleClock >= m_shuttleFadeStart)
            opacity = std::max(0, static_cast<int32_t>(
                                      std::lround((1.0f - (m_shuttleClock - m_shuttleFadeStart)) * 255.0f)));
        SetOpacity(opacity, 0, 2, 1, false);
    }
    ClientVehicle::Render(context);
    // Done after drawing and only outside the fade, so a shuttle that faded away is fully visible
    // on its next run.
    if (GetOpacity() <= 254 && !fading)
        SetOpacity(255, 0, 2, 1, false);
}

// Follows the shuttle until the camera rises above the hold height, then stays at that point and
// looks after the shuttle as it climbs on. The caller must have made sure that the shuttle record
// exists.
void ClientFlightVehicle::ShuttlePassengerEyePoint(GameObject* occupant, Vector3d& position, EulerAngles16& angles)
{
    ShuttleCameraRecord& record = *m_shuttleCamera;
    ClientObjectHost& host = ClientObjectHost::Get();
    // The passenger's camera advances the shuttle and its pad once a frame, after the frame's moves.
    if (IsPlayerAboard() && !record.steppedThisFrame) {
        GameObject* player = host.GetPlayerObject();
        if (player != nullptr && player->IsKindOf(kGameObjectTypeAvatar)) {
            record.steppedThisFrame = true;
            ShuttleAnimationStep(host.GetEngine().GetFrameTime());
        }
    }
    // Asked after the animation step above, so the eye point belongs to this frame's pose and does
    // not lag behind the shuttle.
    ClientVehicle::GetPassengerEyePoint(occupant, position, angles);
    if (!IsStasisTimer() && position.z <= record.holdHeight)
        return;
    // The first frame above the hold height fixes the point and starts the time. From then on the
    // stasis flag alone keeps the hold, even if the live point sinks below that height again.
    if (!IsStasisTimer()) {
        record.heldPoint = position;
        record.stasisTimer = 0.0f;
    }
    const Vector3d live = position;
    position = record.heldPoint;
    // The view turns only once the live point is more than 5 above the held one. Upward pitch is
    // negative: 10 ahead and 10 up gives minus 45 degrees, or -2048 units, wrapped to 14336.
    if (live.z - record.heldPoint.z > kHoldLookAbove) {
        const float dx = live.x - record.heldPoint.x;
        const float dy = live.y - record.heldPoint.y;
        const float yaw = std::atan2(dy, dx);
        const float pitch = std::atan2(record.heldPoint.z - live.z, std::sqrt(dx * dx + dy * dy));
        angles = EulerAngles16{0, ToAngleUnits(pitch), ToAngleUnits(yaw)};
    }
    // This flag makes ShuttleStep count toward the dismount.
    SetStasisTimer(true);
}

// The first bone stands in for the centre, because it moves with the animation. Without a record,
// mesh or bone position the general answer is used.
void ClientFlightVehicle::GetCenterPoint(Vector3d& position)
{
    EngineHandle* mesh = m_shuttleCamera != nullptr ? GetMeshSequence(0) : nullptr;
    if (mesh != nullptr && ClientObjectHost::Get().GetEngine().GetBonePos(mesh, 0, position))
        return;
    ClientVehicle::GetCenterPoint(position);
}

// Attached to a parent, the shuttle takes its position, remembers it and runs its animations to
// the end. Once detached, object and mesh are put back at the remembered place, from which the
// next lift-off starts.
void ClientFlightVehicle::OnShuttleParked(GameObject* newParent)
{
    GameObject* generic = GetGameObject();
    if (m_shuttleCamera == nullptr || generic == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    EngineHandle* mesh = GetMeshSequence(0);
    if (newParent != nullptr) {
        generic->SetPosition(newParent->mPosition);
        m_shuttleCamera->parkedPosition = newParent->mPosition;
        if (mesh != nullptr)
            engine.ProcessAnims(mesh, kToEnd);
    } else {
        generic->SetPosition(m_shuttleCamera->parkedPosition);
        if (mesh != nullptr)
            engine.SetPos(mesh, m_shuttleCamera->parkedPosition);
    }
}
