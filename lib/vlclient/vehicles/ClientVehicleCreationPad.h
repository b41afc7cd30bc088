// The client object of a vehicle creation pad: a bought vehicle is hung on its pad bone while the pad's doors
// open, and the doors close when the server says so; the open and the close tell the pad's watchers.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "vlclient/vehicles/ClientMapObject.h"

#include <array>
#include <cstdint>

class ClientVehicleCreationPad : public ClientMapObject {
public:
    // The reserved animation indices.
    enum Animation : uint32_t { kOpen = 0, kClose = 1 };
    // The length of an animation until its own is found.
    static constexpr float kDefaultDuration = 2.0f;
    // The kill zone's colours in the skeleton debug display: the player inside it, and not.
    static constexpr uint32_t kKillZoneOccupied = 0xFF0000FF;
    static constexpr uint32_t kKillZoneClear = 0xFFFF0000;

    ClientVehicleCreationPad(GameObject* generic, ClientGameObjectProperties* record);

    // The placed object's, then the animations and the pad bones ("animattachbonename", and
    // "altanimattachbonename" unless it is "null").
    bool Initialize() override;
    // After the base reaction: 7 lays the kill zone out; 8 with a vehicle hangs it on the pad bone, remembers
    // its angles and opens the doors (event 140 to the watchers when the open starts); 11 gives a leaving
    // vehicle its angles back.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    bool WantsUpdate() override { return true; }
    bool IsChildSlotVisible(GameObject* /*child*/, int32_t /*slot*/) override { return true; }
    using ClientGameObject::Update;
    // The base update; the animations advance here when the pad was not drawn.
    void Update(float seconds) override;
    // Marks the pad drawn and draws its shown children; in the skeleton debug display also the skeleton and
    // the kill zone, coloured by whether the player stands in it.
    void Render(const RenderContext& context) override;
    // Reserves "animname_open" and "animname_close"; a found animation's length replaces the default.
    void SetUpAnimations() override;
    // The close's end lets both animations play again.
    void OnAnimationCallback(int32_t index) override;

    // Starts an animation at the speed, once until the close has ended; from the start time when it is above
    // 0.01 s. The open plays the pad's activation sound. False without an animation system, when it has
    // played already, or when the engine does not start it.
    bool PlayPadAnimation(uint32_t index, float startTime, float speed);
    // The server's word that the vehicle is out: the close plays, and when it starts the pad's watchers hear
    // event 141. What the game calls when the pad's object action arrives.
    void CloseDoors();

    const EulerAngles16& GetVehicleAngles() const { return m_vehicleAngles; }
    float GetOpenDuration() const { return m_durations[kOpen]; }
    float GetCloseDuration() const { return m_durations[kClose]; }
    int32_t GetPadBone() const { return m_padBone; }
    int32_t GetAltPadBone() const { return m_altPadBone; }

private:
    void OnVehicleAdded(GameObject* vehicle);
    void OnChildLeft(GameObject* child);
    // Sends the event to the pad's observers and to the event's, never to the pad's own listener.
    void TellWatchers(int32_t eventId);
    // The bone's index on the first mesh sequence, -1 for none.
    int32_t FindBone(InternedName name);
    void RenderKillZone();

    EulerAngles16 m_vehicleAngles;
    std::array<bool, 2> m_played{};
    std::array<float, 2> m_durations{kDefaultDuration, kDefaultDuration};
    int32_t m_padBone = -1;
    int32_t m_altPadBone = -1;
};
