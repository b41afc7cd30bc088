// The orbital shuttle pad: the hangar gantry that raises and lowers the shuttle, its doors, lights, sounds,
// the departure countdown on the world clock and the passenger's flight progress.
#pragma once

#include "utils/EventScheduler.h"
#include "utils/InternedName.h"
#include "vlclient/vehicles/ClientMapObject.h"

#include <array>
#include <cstdint>
#include <vector>

class ClientFlightVehicle;

// What the pad reaches beyond the client objects' host: the world clock and the game's flag that the map
// has shuttle facilities. The program's host answers through the game controller and the world engine;
// tests install their own for their lifetime.
class ShuttlePadHost {
public:
    virtual ~ShuttlePadHost() = default;
    static ShuttlePadHost& Get();
    static void Install(ShuttlePadHost* host);

    // The world clock's two two-digit numbers (minutes and seconds).
    virtual void SetClockDigits(int32_t minutes, int32_t seconds) = 0;
    // The map has shuttle facilities (the flag a sanctuary map sets at its load).
    virtual void MarkShuttleFacilities() = 0;
};

// The server drives a run with the manager-wide events 145 to 148 and the shuttle-time message; offline the
// pad runs it itself: 145 raise, raise ended (146), 146 close doors; 147 open doors, 148 or a landed shuttle
// lower. Animation ends come from the game's scheduler.
class ClientOrbitalShuttlePad : public ClientMapObject, public EventOwner {
public:
    enum Animation : int32_t { kRaise = 0, kCloseDoors = 1, kOpenDoors = 2, kLower = 3, kAnimations = 4 };
    // The sound bits: configured, then on.
    enum SoundFlag : uint32_t {
        kGantryConfigured = 0x1,
        kSteamConfigured = 0x2,
        kClaxonConfigured = 0x4,
        kAmbienceConfigured = 0x8,
        kGantryOn = 0x10,
        kSteamOn = 0x20,
        kClaxonOn = 0x40,
    };
    enum PadFlag : uint32_t {
        kLightLookupPending = 0x1,
        kCountdownRunning = 0x2,
        kLightsFadedIn = 0x4,
        kProgressShown = 0x8,
        kBuildingLightsRed = 0x10,
        kBuildingsCollected = 0x20,
    };
    static constexpr int32_t kLights = 8;
    static constexpr int32_t kSoundPriority = 2000;
    // Seconds that carry an animation to its end.
    static constexpr float kToEnd = 60.0f;

    ClientOrbitalShuttlePad(GameObject* generic, ClientGameObjectProperties* record);
    ~ClientOrbitalShuttlePad() override;

    bool Initialize() override;
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    bool WantsUpdate() override { return true; }
    using ClientGameObject::Update;
    void Update(float seconds) override;
    void OnActionPressed(int32_t action) override;
    bool IsChildSlotVisible(GameObject* /*child*/, int32_t /*slot*/) override { return true; }
    void ApplySkins() override;
    void UpdateLoopingSounds() override;
    bool PlayAnimation(uint32_t index, float startTime) override;
    void SetUpAnimations() override;
    void OnChildAttached(ClientGameObject* child, int32_t slot) override;

    // The scheduled end of the playing animation.
    bool OnEvent(uint32_t time, ScheduledEvent* event) override;

    // Offline, the pad's activation: the manager-wide event 145 and the shuttle's warm-up (state 11). The
    // action key and the game's pad activation both come here.
    void Activate();
    void ReadSoundSettings();
    void ReadDockDuration();
    // Offline, the landed shuttle comes back to the pad: a child in a new last slot, lowered with gantry and
    // claxon.
    void SetShuttle(ClientGameObject* shuttle);
    void OnAnimationEnded(int32_t index);

    // The pose of a state reached before the player came: raised from state 2 on, with the doors closed
    // (3, 5) or open (4).
    void RestorePose(int32_t state);

    // The game session's hooks of the shuttle-time message.
    int32_t GetShuttleState() override { return m_shuttleState; }
    void SetShuttleState(int32_t state) override { m_shuttleState = state; }
    void SetShuttleTimers(float departure, float flight) override;
    void SetShuttleStartTime(float seconds) override;
    void RunShuttleStateChange() override { RestorePose(m_shuttleState); }

    // What tests and the shuttle read.
    ClientGameObject* GetShuttle() const { return m_shuttle; }
    int32_t GetCurrentAnimation() const { return m_currentAnim; }
    bool IsPlayed(int32_t index) const { return m_played[static_cast<size_t>(index)]; }
    bool IsFinished(int32_t index) const { return m_finished[static_cast<size_t>(index)]; }
    float GetAnimationDuration(int32_t index) const { return m_animDuration[static_cast<size_t>(index)]; }
    float GetAnimationRate(int32_t index) const { return m_animRate[static_cast<size_t>(index)]; }
    uint32_t GetSoundFlags() const { return m_soundFlags; }
    uint32_t GetPadFlags() const { return m_padFlags; }
    float GetTimeToDeparture() const { return m_timeToDeparture; }
    float GetFlightRemaining() const { return m_flightRemaining; }
    float GetDockDuration() const { return m_dockDuration; }
    float GetGantryDelay() const { return m_gantry.delay; }
    float GetPendingSkip() const { return m_pendingSkip; }
    const std::vector<uint16_t>& GetShuttleBuildings() const { return m_shuttleBuildings; }

private:
    struct Sound {
        InternedName name;
        uint32_t voice = 0;
        float delay = 0.0f;
        float range = 0.0f;
        float volume = 1.0f;
    };

    void SetSounds(bool gantry, bool steam, bool claxon);
    void FadeLightsIn();
    void FadeLightsOut();
    void LookUpLights();
    void DetachShuttle();
    void CollectShuttleBuildings();
    void SetBuildingLights(bool red);
    void StepCountdown(float seconds);
    void AdvanceAnimations(float seconds);
    ClientFlightVehicle* ShuttleVehicle() const;
    // Keeps the voice of a configured sound that is on: played once at the point when it has none (or it has
    // ended), else moved there; stopped when off.
    void KeepVoice(Sound& sound, bool on, const Vector3d& point, int32_t loopCount);
    Vector3d SoundPoint();
    float GantryDelay(int32_t index) const;

    ClientGameObject* m_shuttle = nullptr;
    std::array<bool, kAnimations> m_played{};
    std::array<bool, kAnimations> m_finished{};
    std::array<float, kAnimations> m_animDuration{};
    std::array<bool, kAnimations> m_animFound{};
    std::array<float, kAnimations> m_animRate{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_currentAnim = -1;
    float m_currentStart = 0.0f;
    std::array<int32_t, kLights> m_lightEffects{-1, -1, -1, -1, -1, -1, -1, -1};
    EventScheduler* m_scheduler = nullptr;
    ScheduledEvent* m_pendingEnd = nullptr;
    uint32_t m_soundFlags = 0;
    Sound m_gantry;
    Sound m_steam;
    Sound m_claxon;
    Sound m_ambience;
    float m_pendingSkip = -1.0f;
    int32_t m_shuttleState = 15;
    float m_timeToDeparture = 0.0f;
    float m_flightRemaining = 0.0f;
    float m_dockDuration = 0.0f;
    uint32_t m_padFlags = kLightLookupPending;
    std::vector<uint16_t> m_shuttleBuildings;
    bool m_observing = false;
};
