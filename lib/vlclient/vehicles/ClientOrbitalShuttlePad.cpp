// The orbital shuttle pad: its animations on the game's scheduler, its sounds and lights, the countdown on the
// world clock, the buildings' red and green lights and the passenger's flight progress.
#include "vlclient/vehicles/ClientOrbitalShuttlePad.h"

#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleKind.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientAvatarHost.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/vehicles/ClientFlightVehicle.h"
#include "vlclient/vehicles/PlacedObjectFrame.h"
#include "vlclient/vehicles/SafeDiv.h"
#include "vlengine/VorlaneEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Runs a shuttle pad through raising, closing doors, opening doors and lowering. Manager-wide
// events reach NotifyObjectChanged, which plays the matching animation, fades the hangar lights in
// and sets the sound flags. PlayAnimation schedules the animation's end, and OnEvent passes that
// on to OnAnimationEnded, which settles lights and sounds. Offline, the end of the raise also
// launches the shuttle and sends the lift-off event. Update steps the departure countdown and the
// animations, while UpdateLoopingSounds turns the sound flags into voices. The pad observes events
// only if Initialize found an animation system.
constexpr int32_t kFirstPadEvent = kEventShuttleGantryRaised;
constexpr int32_t kLastPadEvent = 149;
constexpr float kLightFadeSeconds = 1.0f;
// A configured duration at or below this is no duration.
constexpr float kMinimumDuration = 0.001f;
// How far below the pad's position, along z, the hangar ambience is placed.
constexpr float kAmbienceDrop = 20.0f;
constexpr int32_t kPlayOnce = 1;
constexpr int32_t kLoopForever = 0;
constexpr int32_t kProgressKind = 1;
constexpr int32_t kBuildingLightChannel = 11;

// The place in this table is the animation index: SetUpAnimations looks key i up into index i, so
// the order must match kRaise, kCloseDoors, kOpenDoors and kLower. Each key with "_duration"
// appended names an optional duration.
const char* const kAnimationKeys[ClientOrbitalShuttlePad::kAnimations] = {
    "animname_raise", "animname_closedoors", "animname_opendoors", "animname_lower"};

// The eight hangar lights' places around the pad, in its own axes.
constexpr Vector3d kLightOffsets[ClientOrbitalShuttlePad::kLights] = {
    {-39.56f, -52.7f, 0.5f}, {39.56f, -52.4f, 0.5f}, {0.0f, -54.4f, 0.5f}, {-41.86f, 0.0f, 0.5f},
    {41.86f, 0.0f, 0.5f},    {-39.56f, 52.4f, 0.5f}, {39.56f, 52.4f, 0.5f}, {0.0f, 54.7f, 0.5f}};

// Borrowed, not owned: an installed host must stay alive until Install is called with another one
// or with null, which brings the program's own host back.
ShuttlePadHost* g_installedHost = nullptr;

class ProgramShuttlePadHost final : public ShuttlePadHost {
public:
    // Either the UI or its world can be missing, and the digits are then dropped.
    void SetClockDigits(int32_t minutes, int32_t seconds) override
    {
        VorlaneUI* ui = VorlaneUI::Get();
        if (VorlaneEngine* world = ui != nullptr ? ui->GetWorld() : nullptr)
            world->SetClockDigits(minutes, seconds);
    }
    void MarkShuttleFacilities() override
    {
        if (VorlaneGame* game = VorlaneGame::Get())
            game->MarkShuttleFacilities();
    }
};

// An empty value counts as absent, so a key without text is treated as not configured.
bool ReadRaw(const ClientGameObjectProperties* record, const char* key, std::string& out)
{
    return record != nullptr && record->GetValueString(InternedName(key), out) && !out.empty();
}

// The raw value as a number; the fallback when absent or not a number.
float ReadRawFloat(const ObjectProperties* record, const char* key, float fallback)
{
    std::string text;
    if (record == nullptr || !record->GetValueString(InternedName(key), text))
        return fallback;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // strtof stops at the first character that does not fit, so "2.5s" reads as 2.5, while "abc"
    // leaves end at the start and gives the fallback. The texts "inf" and "nan" do parse, but
    // isfinite turns them down.
    return end != text.c_str() && std::isfinite(value) ? value : fallback;
}

AudioVector ToAudio(const Vector3d& point) { return AudioVector{point.x, point.y, point.z}; }

// The text "null" stands for no name, just as an empty one does.
bool HasName(InternedName name)
{
    const char* text = name.Text();
    return text != nullptr && text[0] != '\0' && std::strcmp(text, "null") != 0;
}

} // namespace

ShuttlePadHost& ShuttlePadHost::Get()
{
    static ProgramShuttlePadHost program;
    return g_installedHost != nullptr ? *g_installedHost : program;
}

void ShuttlePadHost::Install(ShuttlePadHost* host) { g_installedHost = host; }

ClientOrbitalShuttlePad::ClientOrbitalShuttlePad(GameObject* generic, ClientGameObjectProperties* record)
    : ClientMapObject(generic, record), m_scheduler(ClientAvatarHost::Get().GetScheduler())
{
    // The ranges set here stay in force where the definition has no "_range" value, since
    // ReadSoundSettings passes the present range as its fallback.
    m_gantry.range = 500.0f;
    m_gantry.delay = 2.0f;
    m_steam.range = 100.0f;
    m_claxon.range = 500.0f;
    m_ambience.range = 50.0f;
    ShuttlePadHost::Get().MarkShuttleFacilities();
}

ClientOrbitalShuttlePad::~ClientOrbitalShuttlePad()
{
    GameObject* generic = GetGameObject();
    // Observation is undone only if Initialize began it, and over the same ids, so that the
    // manager is not left notifying a pad that is gone.
    if (m_observing && generic != nullptr && generic->mManager != nullptr)
        for (int32_t id = kFirstPadEvent; id <= kLastPadEvent; ++id)
            generic->mManager->StopObservingEvent(this, id);
    // A pending end would otherwise call OnEvent on a destroyed pad.
    if (m_pendingEnd != nullptr && m_scheduler != nullptr)
        m_scheduler->Cancel(m_pendingEnd);
    m_pendingEnd = nullptr;
    CancelAll();
    Audio* audio = ClientObjectHost::Get().GetAudio();
    for (Sound* sound : {&m_gantry, &m_steam, &m_claxon, &m_ambience})
        if (audio != nullptr && sound->voice != 0)
            audio->Stop3D(sound->voice);
}

bool ClientOrbitalShuttlePad::Initialize()
{
    const bool initialized = ClientMapObject::Initialize();
    GameObject* generic = GetGameObject();
    if (GetAnimationSystem() != nullptr) {
        if (generic != nullptr && generic->mManager != nullptr) {
            for (int32_t id = kFirstPadEvent; id <= kLastPadEvent; ++id)
                generic->mManager->StartObservingEvent(this, id);
            m_observing = true;
        }
        SetUpAnimations();
        ReadSoundSettings();
        ReadDockDuration();
    }
    // A package that is already there is kept. The light indices are not looked up at this point;
    // Update does that once a package exists.
    if (GetEffectPackage(0) == nullptr)
        CreateEffectPackages();
    return initialized;
}

void ClientOrbitalShuttlePad::SetUpAnimations()
{
    EngineHandle* system = GetAnimationSystem();
    if (system == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    engine.ReserveAnimIndex(system, kAnimations, this);
    const ClientGameObjectProperties* record = GetProperties();
    for (int32_t i = 0; i < kAnimations; ++i) {
        const auto at = static_cast<size_t>(i);
        std::string name;
        m_animFound[at] = ReadRaw(record, kAnimationKeys[i], name) &&
                          engine.AnimId(system, i, InternedName(name.c_str()));
        m_animDuration[at] = engine.GetAnimationDuration(system, i);
        m_animRate[at] = 1.0f;
        const float configured =
            ReadRawFloat(record, (std::string(kAnimationKeys[i]) + "_duration").c_str(), 0.0f);
        if (configured > kMinimumDuration) {
            // The rate fits the animation into the configured time: 12 seconds of animation
            // configured to last 6 give 12 / 6 = 2.0, and 6 becomes the duration PlayAnimation
            // reckons with. The rate must be taken before the duration is overwritten, or it would
            // come out as 1.0.
            m_animRate[at] = SafeDiv(m_animDuration[at], configured, 1.0f);
            m_animDuration[at] = configured;
        }
    }
}

void ClientOrbitalShuttlePad::ReadSoundSettings()
{
    const ClientGameObjectProperties* record = GetProperties();
    struct Key {
        const char* name;
        Sound* sound;
        uint32_t bit;
    };
    for (const Key& key : {Key{"sound_gantry_moving", &m_gantry, kGantryConfigured},
                           Key{"sound_steam_issuing", &m_steam, kSteamConfigured},
                           Key{"sound_alert_claxon", &m_claxon, kClaxonConfigured},
                           Key{"sound_ambient_shuttle_hangar", &m_ambience, kAmbienceConfigured}}) {
        std::string name;
        // Only a real name sets the configured bit, and without that bit UpdateLoopingSounds keeps
        // the sound off. Range and volume are read either way.
        if (ReadRaw(record, key.name, name) && HasName(InternedName(name.c_str()))) {
            key.sound->name = InternedName(name.c_str());
            m_soundFlags |= key.bit;
        }
        // The keys are built from the sound's own key, for example "sound_steam_issuing_range"; a
        // missing or unreadable value leaves the present one.
        key.sound->range = ReadRawFloat(record, (std::string(key.name) + "_range").c_str(), key.sound->range);
        key.sound->volume = ReadRawFloat(record, (std::string(key.name) + "_volume").c_str(), key.sound->volume);
    }
    // Holds until the next raise or lower event, when GantryDelay replaces it with a delay scaled
    // to the animation.
    m_gantry.delay = ReadRawFloat(record, "sound_gantry_moving_delay", 2.0f);
}

void ClientOrbitalShuttlePad::ReadDockDuration()
{
    ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager();
    const ClientVehicleProperties* shuttle =
        manager != nullptr ? manager->GetVehicleDefinition(InternedName("orbital_shuttle")) : nullptr;
    // Without a shuttle definition or a value this is 0, and StepCountdown then finds no flight
    // left after a countdown and shows no progress bar.
    m_dockDuration = ReadRawFloat(shuttle, "dock_duration", 0.0f);
}

void ClientOrbitalShuttlePad::NotifyObjectChanged(const GameObjectEvent& event)
{
    ClientMapObject::NotifyObjectChanged(event);
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    if (event.object == generic) {
        // The id is tested before the casts, which hold only for a child event. The cached shuttle
        // is dropped when that very child leaves, so that ShuttleVehicle does not go on using it;
        // the removal of another child changes nothing.
        if (event.id == kEventChildRemoved && static_cast<const ChildEvent&>(event).child != nullptr &&
            m_shuttle != nullptr && static_cast<const ChildEvent&>(event).child == m_shuttle->GetGameObject())
            m_shuttle = nullptr;
        return;
    }
    // The manager-wide events of a run (147 offline carries the shuttle that fired it).
    switch (event.id) {
    case kEventShuttleGantryRaised:
        // Set before the gantry flag comes on, because UpdateLoopingSounds counts this delay down
        // as soon as it sees the flag.
        m_gantry.delay = GantryDelay(kRaise);
        PlayAnimation(kRaise, 0.0f);
        FadeLightsIn();
        m_soundFlags |= kGantryOn | kSteamOn | kClaxonOn;
        break;
    case kEventShuttleLiftOff:
        // A repeated event in the same run does not restart the doors, since PlayAnimation turns
        // down an index that has already played.
        PlayAnimation(kCloseDoors, 0.0f);
        FadeLightsIn();
        SetSounds(false, false, true);
        break;
    case kEventShuttleLanding:
        PlayAnimation(kOpenDoors, 0.0f);
        FadeLightsIn();
        SetSounds(false, false, true);
        break;
    case kEventShuttleGantryLowered:
        m_gantry.delay = GantryDelay(kLower);
        PlayAnimation(kLower, 0.0f);
        FadeLightsIn();
        SetSounds(true, false, true);
        break;
    default:
        break;
    }
}

float ClientOrbitalShuttlePad::GantryDelay(int32_t index) const
{
    const float delay = ReadRawFloat(GetProperties(), "sound_gantry_moving_delay", 2.0f);
    // At a rate of 2.0 the configured 2 seconds become 1, so the sound still starts at the same
    // point of the movement.
    return SafeDiv(delay, m_animRate[static_cast<size_t>(index)], delay);
}

// Flight vehicles take a path of their own: the object manager is told, and the bone names of both
// definitions tie vehicle and pad together. The vehicle becomes m_shuttle in place of the one
// before, whatever its vehicle kind. Other children go to the base.
void ClientOrbitalShuttlePad::OnChildAttached(ClientGameObject* child, int32_t slot)
{
    GameObject* generic = child != nullptr ? child->GetGameObject() : nullptr;
    if (generic == nullptr || !generic->IsKindOf(kGameObjectTypeFlightVehicle)) {
        ClientMapObject::OnChildAttached(child, slot);
        return;
    }
    if (ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager())
        manager->OnChildAttached(*child);
    const ClientGameObjectProperties* own = GetProperties();
    const ClientGameObjectProperties* theirs = child->GetProperties();
    if (own != nullptr && theirs != nullptr)
        child->SetAttachmentNames(own->animattachbonename, theirs->animattachbonename, 0);
    m_shuttle = child;
}

// Null both when there is no shuttle and when the object is of another class, so callers must test
// the answer.
ClientFlightVehicle* ClientOrbitalShuttlePad::ShuttleVehicle() const
{
    return dynamic_cast<ClientFlightVehicle*>(m_shuttle);
}

void ClientOrbitalShuttlePad::OnActionPressed(int32_t /*action*/) { Activate(); }

// Starts a run without a server. The raise event goes to the manager's observers, so this pad
// starts its own animation through NotifyObjectChanged and not by a direct call. With a connection
// nothing happens here.
void ClientOrbitalShuttlePad::Activate()
{
    ClientObjectHost& host = ClientObjectHost::Get();
    GameObject* generic = GetGameObject();
    if (host.IsConnected() || GetAnimationSystem() == nullptr || generic == nullptr)
        return;
    if (generic->mManager != nullptr)
        generic->mManager->NotifyEventObservers(GameObjectEvent(nullptr, kEventShuttleGantryRaised));
    if (ClientFlightVehicle* shuttle = ShuttleVehicle())
        shuttle->SetFlightState(ClientFlightVehicle::kStateShuttleWarmUp);
}

// For offline use only. Makes the vehicle a child of the pad, unless it is one already, with the
// present child count as its slot, and plays the lowering. The sounds are switched here because
// this path sends no event that would do it.
void ClientOrbitalShuttlePad::SetShuttle(ClientGameObject* shuttle)
{
    GameObject* generic = GetGameObject();
    GameObject* vehicle = shuttle != nullptr ? shuttle->GetGameObject() : nullptr;
    if (ClientObjectHost::Get().IsConnected() || generic == nullptr || vehicle == nullptr)
        return;
    m_shuttle = shuttle;
    if (vehicle->mParent != generic)
        generic->AddChild(vehicle, static_cast<uint32_t>(generic->mChildren.size()));
    m_shuttle = shuttle;
    PlayAnimation(kLower, 0.0f);
    SetSounds(true, false, true);
}

// Answers whether the engine started the animation, not whether the call was accepted: an index
// whose animation was not found is marked played and finished and still gives false. An index
// plays once, until the next kRaise clears the marks.
bool ClientOrbitalShuttlePad::PlayAnimation(uint32_t index, float startTime)
{
    // Turning down the current index first also keeps a repeated raise from clearing the marks of
    // its own run.
    if (index >= static_cast<uint32_t>(kAnimations) || static_cast<int32_t>(index) == m_currentAnim)
        return false;
    if (index == kRaise) {
        m_played.fill(false);
        m_finished.fill(false);
    }
    EngineHandle* system = GetAnimationSystem();
    if (system == nullptr || m_played[index])
        return false;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    EngineHandle* sequence = GetMeshSequence(0);
    // Only one end can be pending. The animation it belongs to is moved to its final pose and its
    // event is cancelled, so that its end cannot come in later and act on the new animation.
    if (m_pendingEnd != nullptr) {
        if (sequence != nullptr)
            engine.ProcessAnims(sequence, kToEnd);
        if (m_scheduler != nullptr)
            m_scheduler->Cancel(m_pendingEnd);
        m_pendingEnd = nullptr;
    }
    m_played[index] = true;
    m_currentAnim = static_cast<int32_t>(index);
    m_currentStart = startTime;
    if (!m_animFound[index]) {
        m_finished[index] = true;
        return false;
    }
    const bool started = engine.TriggerAnimation(system, static_cast<int32_t>(index), m_animRate[index], nullptr);
    // Seconds still to play: a duration of 10 entered at 4 leaves 6, scheduled as 6000
    // milliseconds, and ProcessAnims moves the sequence to the entry point.
    const float left = m_animDuration[index] - startTime;
    if (left > 0.0f) {
        if (started && startTime > 0.01f && sequence != nullptr)
            engine.ProcessAnims(sequence, startTime);
        if (m_scheduler != nullptr) {
            const auto delay = static_cast<uint32_t>(std::lround(left * 1000.0f));
            // The animation index travels as the event's id, which OnEvent reads back.
            m_pendingEnd = m_scheduler->Schedule(static_cast<int32_t>(index), delay, 0, 0, nullptr, this);
        }
    } else {
        // Entered at or past its end, the animation gets no scheduled event, so OnAnimationEnded
        // does not run and no change of lights or sounds and no lift-off follows. RestorePose
        // needs just that: the pose without its effects.
        m_finished[index] = true;
        if (started && sequence != nullptr)
            engine.ProcessAnims(sequence, startTime);
    }
    return started;
}

bool ClientOrbitalShuttlePad::OnEvent(uint32_t /*time*/, ScheduledEvent* event)
{
    if (event == nullptr)
        return true;
    // Cleared before OnAnimationEnded, which can start the next animation through the lift-off
    // event. That PlayAnimation would otherwise try to cancel the event now being delivered, and
    // clearing afterwards would lose the newly scheduled one.
    m_pendingEnd = nullptr;
    OnAnimationEnded(event->GetId());
    return true;
}

void ClientOrbitalShuttlePad::OnAnimationEnded(int32_t index)
{
    if (index < 0 || index >= kAnimations)
        return;
    // The end comes from the scheduler while the pose moves by frame steps, so the two can drift
    // apart; this brings the pose to its end. An index that is no longer current leaves the
    // sequence alone.
    if (index == m_currentAnim)
        if (EngineHandle* sequence = GetMeshSequence(0))
            ClientObjectHost::Get().GetEngine().ProcessAnims(sequence, kToEnd);
    // Must come before the switch: the lift-off event sent below can make kCloseDoors current, and
    // a reset after it would wipe that out.
    m_currentAnim = -1;
    m_finished[static_cast<size_t>(index)] = true;
    switch (index) {
    case kRaise:
        SetSounds(false, false, true);
        if (!ClientObjectHost::Get().IsConnected()) {
            // Fetched before DetachShuttle, which clears m_shuttle. The lift-off event goes last,
            // so its observers find the shuttle already launched and off the pad.
            ClientFlightVehicle* shuttle = ShuttleVehicle();
            if (shuttle != nullptr)
                shuttle->SetFlightState(ClientFlightVehicle::kStateShuttleLaunch);
            DetachShuttle();
            GameObject* generic = GetGameObject();
            if (generic != nullptr && generic->mManager != nullptr)
                generic->mManager->NotifyEventObservers(GameObjectEvent(nullptr, kEventShuttleLiftOff));
        }
        break;
    case kCloseDoors:
        FadeLightsOut();
        SetSounds(false, false, false);
        break;
    case kOpenDoors:
        SetSounds(false, false, true);
        break;
    case kLower:
        FadeLightsOut();
        SetSounds(false, false, false);
        break;
    default:
        break;
    }
}

// Takes the orbital shuttle off the pad and leaves it at the pose of the attachment bone. The
// children are searched by vehicle kind instead of using m_shuttle, which can hold another flight
// vehicle.
void ClientOrbitalShuttlePad::DetachShuttle()
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    GameObject* shuttle = nullptr;
    for (GameObject* child : generic->mChildren)
        if (child != nullptr && child->IsKindOf(kGameObjectTypeFlightVehicle) &&
            static_cast<Vehicle*>(child)->GetVehicleKind() == kVehicleKindOrbitalShuttle) {
            shuttle = child;
            break;
        }
    if (shuttle == nullptr)
        return;
    // The pad's own pose is the fallback. The bone's position replaces it when it can be read, and
    // the bone's rotation is asked for only then.
    Vector3d position = generic->mPosition;
    EulerAngles16 angles = generic->mOrientation;
    EngineHandle* sequence = GetMeshSequence(0);
    const ClientGameObjectProperties* record = GetProperties();
    if (sequence != nullptr && record != nullptr && HasName(record->animattachbonename)) {
        ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
        const int32_t bone = engine.GetBoneIndex(sequence, record->animattachbonename);
        Vector3d at;
        int32_t turn[3] = {0, 0, 0};
        if (engine.GetBonePos(sequence, bone, at)) {
            position = at;
            if (engine.GetBoneRot(sequence, bone, turn))
                angles = EulerAngles16{turn[0], turn[1], turn[2]};
        }
    }
    // Done after the search loop and not inside it, since removing a child changes the list the
    // loop walks.
    generic->RemoveChild(shuttle);
    shuttle->SetPosition(position);
    shuttle->SetOrientation(angles);
    m_shuttle = nullptr;
}

// Replaces all three switches at once, so a caller states the full picture each time. The
// configured bits are left as they are, and the ambience has no switch.
void ClientOrbitalShuttlePad::SetSounds(bool gantry, bool steam, bool claxon)
{
    m_soundFlags &= ~(kGantryOn | kSteamOn | kClaxonOn);
    m_soundFlags |= (gantry ? kGantryOn : 0u) | (steam ? kSteamOn : 0u) | (claxon ? kClaxonOn : 0u);
}

void ClientOrbitalShuttlePad::LookUpLights()
{
    EngineHandle* package = GetEffectPackage(0);
    if (package == nullptr)
        return;
    // Cleared only past the package test, so Update tries again each frame until a package exists
    // and then looks the lights up once.
    m_padFlags &= ~kLightLookupPending;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    for (int32_t i = 0; i < kLights; ++i) {
        char name[16];
        // The names count from 1 and the array from 0: place 0 holds "lights1" and place 7 holds
        // "lights8". The fades skip a negative index.
        std::snprintf(name, sizeof name, "lights%d", i + 1);
        m_lightEffects[static_cast<size_t>(i)] = engine.GetEffectIndex(package, InternedName(name));
    }
}

void ClientOrbitalShuttlePad::FadeLightsIn()
{
    GameObject* generic = GetGameObject();
    EngineHandle* package = GetEffectPackage(0);
    // The flag lets several events of a run ask for the lights while only the first one after a
    // fade-out starts the fade.
    if ((m_padFlags & kLightsFadedIn) != 0 || generic == nullptr)
        return;
    m_padFlags |= kLightsFadedIn;
    if (package == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const EngineAngles turn{generic->mOrientation.x, generic->mOrientation.y, generic->mOrientation.z};
    for (int32_t i = 0; i < kLights; ++i) {
        const int32_t effect = m_lightEffects[static_cast<size_t>(i)];
        if (effect < 0)
            continue;
        engine.FadeIn(package, effect, kLightFadeSeconds);
        // The offsets are in the pad's axes, so each is turned by the pad's orientation before the
        // position is added. An unturned pad at (100, 200, 10) has its second light at (139.56,
        // 147.6, 10.5).
        engine.SetWorldPositionAndOrientation(
            package, effect, generic->mPosition + RotateOffset(kLightOffsets[i], generic->mOrientation), turn);
    }
}

void ClientOrbitalShuttlePad::FadeLightsOut()
{
    if ((m_padFlags & kLightsFadedIn) == 0)
        return;
    m_padFlags &= ~kLightsFadedIn;
    EngineHandle* package = GetEffectPackage(0);
    if (package == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    for (int32_t effect : m_lightEffects)
        if (effect >= 0)
            engine.FadeOut(package, effect, kLightFadeSeconds);
}

void ClientOrbitalShuttlePad::SetShuttleTimers(float departure, float flight)
{
    // The game session hands the departure already as (milliseconds + 1) / 1000.
    m_timeToDeparture = departure;
    m_padFlags |= kCountdownRunning;
    // This value matters only if the departure is already up by the next step; while time is left,
    // StepCountdown sets the remaining flight to m_dockDuration in each frame.
    m_flightRemaining = flight;
}

void ClientOrbitalShuttlePad::SetShuttleStartTime(float seconds)
{
    // Kept until AdvanceAnimations adds it to a single step. A later call replaces it and does not
    // add to it; zero or less changes nothing.
    if (seconds > 0.0f)
        m_pendingSkip = seconds;
}

// Brings the pad to the pose of a run's state by playing the steps that lead there: states above 1
// raise it, 3 and 5 then close the doors, and 4 opens them. The raise must go first, because it
// clears the played marks that could turn the door animation down.
void ClientOrbitalShuttlePad::RestorePose(int32_t state)
{
    if (state <= 1)
        return;
    PlayAnimation(kRaise, kToEnd);
    if (state == 3 || state == 5)
        PlayAnimation(kCloseDoors, kToEnd);
    else if (state == 4)
        PlayAnimation(kOpenDoors, kToEnd);
}

void ClientOrbitalShuttlePad::Update(float seconds)
{
    ClientGameObject::Update(seconds);
    if ((m_padFlags & kLightLookupPending) != 0)
        LookUpLights();
    if ((m_padFlags & kCountdownRunning) != 0)
        StepCountdown(seconds);
    AdvanceAnimations(seconds);
}

// While time is left, the buildings show red and the flight is held at its full length. From zero
// on they show green and the flight runs down, shown as progress to a player who rides the
// shuttle.
void ClientOrbitalShuttlePad::StepCountdown(float seconds)
{
    bool justCollected = false;
    // justCollected forces the first setting of the lights: the red flag may already match the
    // wanted colour although no building has been given its effects yet. After that the lights are
    // set only when the colour changes.
    if ((m_padFlags & kBuildingsCollected) == 0) {
        CollectShuttleBuildings();
        m_padFlags |= kBuildingsCollected;
        justCollected = true;
    }
    // Rounded to the nearest second and held at 0 or above: 89.6 seconds give 90, shown as 1
    // minute and 30 seconds.
    const auto whole = static_cast<int32_t>(std::lround(std::max(m_timeToDeparture, 0.0f)));
    ShuttlePadHost::Get().SetClockDigits(whole / 60, whole % 60);
    // Taken before the subtraction: with 0.02 seconds left and a frame of 0.05 it is still true,
    // so the flight loses nothing in that frame and starts to run down in the next.
    const bool wasCounting = m_timeToDeparture > 0.0f;
    m_timeToDeparture -= seconds;

    ClientObjectHost& host = ClientObjectHost::Get();
    HUD* hud = host.GetHud();
    bool progressShown = false;
    if (m_timeToDeparture <= 0.0f) {
        m_timeToDeparture = 0.0f;
        if ((m_padFlags & kBuildingLightsRed) != 0 || justCollected)
            SetBuildingLights(false);
        // The frame the flight ends still shows 0 percent; the bar goes on the next.
        // The departure's own frame shows the whole flight still to come.
        const bool flying = m_flightRemaining > 0.0f;
        if (!wasCounting)
            m_flightRemaining = std::max(m_flightRemaining - seconds, 0.0f);
        GameObject* player = host.GetPlayerObject();
        const bool riding = player != nullptr && player->IsKindOf(kGameObjectTypeAvatar) &&
                            static_cast<Avatar*>(player)->IsInOrbitalShuttle();
        if (riding && flying) {
            m_padFlags |= kProgressShown;
            progressShown = true;
            if (hud != nullptr) {
                hud->SetProgressText("@OrbitalShuttleStatus");
                // The percentage runs down from 100 to 0: with a dock duration of 60 seconds, 45
                // seconds left give 100 / 60 * 45 = 75.
                hud->SetProgress(kProgressKind, static_cast<int32_t>(std::lround(
                                                    SafeDiv(100.0f, m_dockDuration, 0.0f) * m_flightRemaining)));
            }
        }
    } else {
        m_flightRemaining = m_dockDuration;
        if ((m_padFlags & kBuildingLightsRed) == 0 || justCollected)
            SetBuildingLights(true);
    }
    // The bar is hidden once, and only if this pad put it up, so that a bar shown by something
    // else is left alone.
    if (!progressShown && (m_padFlags & kProgressShown) != 0) {
        m_padFlags &= ~kProgressShown;
        if (hud != nullptr)
            hud->HideProgressBar();
    }
}

// Keeps guids and not pointers, so that SetBuildingLights finds a building that has since been
// removed missing and skips it. The text "orbital_building_" may stand anywhere in the class name.
void ClientOrbitalShuttlePad::CollectShuttleBuildings()
{
    m_shuttleBuildings.clear();
    ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager();
    if (manager == nullptr)
        return;
    std::vector<GameObject*> buildings;
    manager->GetObjectsOfType(kGameObjectTypeBuilding, buildings);
    for (GameObject* building : buildings) {
        const char* name = building != nullptr ? building->GetClassName() : nullptr;
        if (name != nullptr && std::strstr(name, "orbital_building_") != nullptr)
            m_shuttleBuildings.push_back(building->GetGuid());
    }
    std::sort(m_shuttleBuildings.begin(), m_shuttleBuildings.end());
}

void ClientOrbitalShuttlePad::SetBuildingLights(bool red)
{
    if (red)
        m_padFlags |= kBuildingLightsRed;
    else
        m_padFlags &= ~kBuildingLightsRed;
    ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager();
    if (manager == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    // Two effects go on each building, the "on" of the chosen colour and the "off" of the other:
    // red gives "hart_red_on" with "hart_green_off".
    const InternedName on(red ? "hart_red_on" : "hart_green_on");
    const InternedName off(red ? "hart_green_off" : "hart_red_off");
    for (uint16_t guid : m_shuttleBuildings) {
        GameObject* building = manager->GetObject(guid);
        if (building == nullptr)
            continue;
        // The mesh state is found by class name and position, and a building for which none is
        // found is passed over.
        EngineHandle* state = engine.LocateObject(InternedName(building->GetClassName()), building->mPosition);
        if (state == nullptr)
            continue;
        engine.AddMeshStateSurfaceEffect(state, on, kBuildingLightChannel, "hart");
        engine.AddMeshStateSurfaceEffect(state, off, kBuildingLightChannel, "hart");
    }
}

void ClientOrbitalShuttlePad::AdvanceAnimations(float seconds)
{
    if (GetAnimationSystem() == nullptr)
        return;
    // With the player aboard, the shuttle advances the pad with its own camera.
    ClientFlightVehicle* shuttle = ShuttleVehicle();
    // A step here as well would move the animations twice in a frame. A pending skip is kept
    // meanwhile, because it is used up only further down.
    if (shuttle != nullptr && shuttle->IsPlayerAboard())
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    EngineHandle* sequence = GetMeshSequence(0);
    if (sequence == nullptr)
        return;
    float step = seconds;
    // A jump made once: a skip of 5 seconds with a frame of 0.03 moves the animations by 5.03, and
    // the next frame moves them by its own time alone.
    if (m_pendingSkip > 0.0f) {
        step += m_pendingSkip;
        m_pendingSkip = 0.0f;
    }
    engine.SetMeshSequenceFlagBit(sequence, false);
    engine.ProcessAnims(sequence, step);
    if (EngineHandle* pack = GetSpherePack())
        engine.SetSpherePackFlagBit(pack, true);
}

void ClientOrbitalShuttlePad::ApplySkins()
{
    GameObject* generic = GetGameObject();
    std::vector<EngineHandle*>* meshes = GetMeshList();
    if (generic == nullptr || meshes == nullptr)
        return;
    // Empire 0 takes "tr" and 2 takes "vs"; every other value ends up with "nc".
    const char* package = generic->mEmpire == 0 ? "tr" : generic->mEmpire == 2 ? "vs" : "nc";
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    for (EngineHandle* mesh : *meshes)
        engine.SetSwapPackage(mesh, InternedName(package), nullptr);
}

Vector3d ClientOrbitalShuttlePad::SoundPoint()
{
    GameObject* generic = GetGameObject();
    Vector3d point = generic != nullptr ? generic->mPosition : Vector3d{};
    EngineHandle* sequence = GetMeshSequence(0);
    const ClientGameObjectProperties* record = GetProperties();
    if (sequence != nullptr && record != nullptr && HasName(record->animattachbonename)) {
        ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
        const int32_t bone = engine.GetBoneIndex(sequence, record->animattachbonename);
        Vector3d at;
        // An index of 0 or less is not taken as a bone. The pad's own position then stands, as it
        // does when the bone's position cannot be read.
        if (bone > 0 && engine.GetBonePos(sequence, bone, at))
            point = at;
    }
    return point;
}

// Brings one voice in line with its switch and has to be called again and again: each call starts,
// moves or stops the voice as needed. A voice of 0 means that nothing plays.
void ClientOrbitalShuttlePad::KeepVoice(Sound& sound, bool on, const Vector3d& point, int32_t loopCount)
{
    ClientObjectHost& host = ClientObjectHost::Get();
    Audio* audio = host.GetAudio();
    if (audio == nullptr)
        return;
    if (!on || host.IsSoundDisabled()) {
        if (sound.voice != 0)
            audio->Stop3D(sound.voice);
        sound.voice = 0;
        return;
    }
    // A finished voice is forgotten first, so that the test below starts the sound anew. This is
    // how sounds played with kPlayOnce go on for as long as they are switched on.
    if (sound.voice != 0 && audio->Is3DFinished(sound.voice))
        sound.voice = 0;
    // With a range of 500 the two distances passed are 50 and 500. If the audio answers 0, the
    // voice stays empty and the next call tries again.
    if (sound.voice == 0)
        sound.voice = audio->Play3DSample(sound.name, loopCount, ToAudio(point), AudioVector{},
                                          sound.range * 0.1f, sound.range, sound.volume, kSoundPriority);
    else
        audio->Update3D(sound.voice, ToAudio(point));
}

void ClientOrbitalShuttlePad::UpdateLoopingSounds()
{
    ClientMapObject::UpdateLoopingSounds();
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    const Vector3d point = SoundPoint();
    const bool gantryOn = (m_soundFlags & kGantryConfigured) != 0 && (m_soundFlags & kGantryOn) != 0;
    // The delay counts calls and not elapsed time: each call takes off 0.1, so a delay of 2.0
    // lasts about 20 calls.
    if (gantryOn && m_gantry.delay > 0.0f)
        m_gantry.delay = std::max(m_gantry.delay - 0.1f, 0.0f);
    // Until the delay has run out the gantry counts as off, which also stops a voice left from an
    // earlier movement.
    KeepVoice(m_gantry, gantryOn && m_gantry.delay <= 0.0f, point, kPlayOnce);
    KeepVoice(m_steam, (m_soundFlags & kSteamConfigured) != 0 && (m_soundFlags & kSteamOn) != 0, point, kPlayOnce);
    // The claxon stays at the pad's position, whereas gantry and steam sound from the point that
    // SoundPoint finds.
    KeepVoice(m_claxon, (m_soundFlags & kClaxonConfigured) != 0 && (m_soundFlags & kClaxonOn) != 0,
              generic->mPosition, kPlayOnce);
    Vector3d below = generic->mPosition;
    below.z -= kAmbienceDrop;
    // Only the configured bit counts here, so the ambience loops whatever step of a run the pad is
    // in.
    KeepVoice(m_ambience, (m_soundFlags & kAmbienceConfigured) != 0, below, kLoopForever);
}
