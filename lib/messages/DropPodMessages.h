// The messages about getting into the world from orbit: the answer to a drop-pod launch, the flight of a
// falling drop pod and the timetable of the orbital shuttles.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageVector.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Type 84: the answer to the player's drop-pod launch request.
class DropPodLaunchResponseMessage : public GameMessage {
public:
    static constexpr size_t kMaxZone = 32;

    DropPodLaunchResponseMessage();
    // The zone is cut to kMaxZone characters.
    DropPodLaunchResponseMessage(int32_t error, uint16_t guid, std::string_view zone, float dropX,
                                 float dropY);

    void Pack() override;
    // A zone announcing more characters than remain keeps the text the field had.
    void Unpack() override;

    int32_t GetError() const { return m_error; }
    uint16_t GetGuid() const { return m_guid; }
    const std::string& GetZone() const { return m_zone; }
    float GetDropX() const { return m_dropX; }
    float GetDropY() const { return m_dropY; }

private:
    int32_t m_error = 0;
    uint16_t m_guid = 0;
    std::string m_zone;
    float m_dropX = 0.0f;
    float m_dropY = 0.0f;
};

// Type 105: the state of a drop pod falling from orbit.
class DropPodFreeFallingMessage : public GameMessage {
public:
    DropPodFreeFallingMessage();
    DropPodFreeFallingMessage(uint16_t guid, const MessageVector& dropPosition, const MessageVector& velocity,
                              const MessageVector& camPosition);

    // Store the three angles, each negative one with 16384 added once, and mark the message for packing.
    void SetCamRotation(const MessageAngles& angles);
    void SetFreefallRotation(const MessageAngles& angles);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    const MessageVector& GetDropPosition() const { return m_dropPosition; }
    const MessageVector& GetVelocity() const { return m_velocity; }
    const MessageVector& GetCamPosition() const { return m_camPosition; }
    const MessageAngles& GetCamRotation() const { return m_camRotation; }
    const MessageAngles& GetFreefallRotation() const { return m_freefallRotation; }

private:
    uint16_t m_guid = 0;
    MessageVector m_dropPosition;
    MessageVector m_velocity;
    MessageVector m_camPosition;
    MessageAngles m_camRotation{};
    MessageAngles m_freefallRotation{};
};

// Type 90: the state and timing of the orbital shuttles and their pads; each entry names a pad, the shuttle
// on it and the shuttle's offset in tenths.
class OrbitalShuttleTimeMessage : public GameMessage {
public:
    // The count travels in 3 bits.
    static constexpr uint32_t kMaxEntries = 7;
    // Offsets travel as (Offset + kOffsetBias) in 6 bits.
    static constexpr int32_t kOffsetBias = 20;

    explicit OrbitalShuttleTimeMessage(uint32_t count = 0);

    // Sets the number of entries (at most kMaxEntries); new entries are zero.
    void SetCount(uint32_t count);
    void SetEntry(size_t index, uint16_t padGuid, uint16_t shuttleGuid, int32_t offset);
    void SetTiming(int32_t state, int32_t spareState, int32_t timer, int32_t period, bool flag,
                   int32_t syncTime);

    void Pack() override;
    void Unpack() override;

    uint32_t GetCount() const { return static_cast<uint32_t>(m_padGuids.size()); }
    int32_t GetState() const { return m_state; }
    int32_t GetSpareState() const { return m_spareState; }
    int32_t GetTimer() const { return m_timer; }
    int32_t GetPeriod() const { return m_period; }
    bool GetFlag() const { return m_flag; }
    int32_t GetSyncTime() const { return m_syncTime; }
    const std::vector<uint16_t>& GetPadGuids() const { return m_padGuids; }
    const std::vector<uint16_t>& GetShuttleGuids() const { return m_shuttleGuids; }
    const std::vector<int32_t>& GetOffsets() const { return m_offsets; }

private:
    int32_t m_state = 0;
    int32_t m_spareState = 0;
    int32_t m_timer = 0;
    int32_t m_period = 0;
    bool m_flag = true;
    int32_t m_syncTime = 0;
    std::vector<uint16_t> m_padGuids;
    std::vector<uint16_t> m_shuttleGuids;
    std::vector<int32_t> m_offsets;
};
