// A squad member as the client shows it: the base record plus a flag word (speaking and its countdown, voice
// connected, talking) and the values of the squad state message. Following the member's avatar and placing
// its overhead-map markers belong to the client object layer, which derives from this and overrides the
// three hooks at the end; here they follow nothing and place nothing.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "vlclient/social/SquadMember.h"

#include <cstdint>

class GameObject;
class OHI_UIOverlayObject;

class ClientSquadMember : public SquadMember {
public:
    // Bits of the flag word.
    static constexpr uint32_t kSpeaking = 0x1;
    static constexpr uint32_t kVoiceConnected = 0x4;
    static constexpr uint32_t kTalking = 0x8;
    // Squad list refreshes a speaking mark lasts.
    static constexpr int32_t kSpeakingRefreshes = 10;

    uint32_t GetFlags() const { return m_flags; }
    // The chat showed a live line of this member: marked for ten list refreshes.
    void MarkSpeaking();
    bool IsSpeaking() const { return (m_flags & kSpeaking) != 0; }
    // One list refresh: lowers the countdown of a set mark and clears the mark when it reaches 0.
    void CountSpeaking();
    int32_t GetSpeakingCountdown() const { return m_speakingCountdown; }
    void SetVoiceConnected(bool connected) { SetFlag(kVoiceConnected, connected); }
    bool IsVoiceConnected() const { return (m_flags & kVoiceConnected) != 0; }
    void SetTalking(bool talking) { SetFlag(kTalking, talking); }
    bool IsTalking() const { return (m_flags & kTalking) != 0; }

    // The squad state message's further values for this member.
    void SetStatus(int32_t statusWord, int32_t statusValue, int32_t waypointZone, const Vector3d& waypoint);
    int32_t GetStatusWord() const { return m_statusWord; }
    int32_t GetStatusValue() const { return m_statusValue; }
    int32_t GetWaypointZone() const { return m_waypointZone; }
    const Vector3d& GetWaypointPosition() const { return m_waypointPosition; }

    // Stores the character id and looks the member's avatar up again.
    virtual void SetCharacterId(int32_t characterId) { SetId(characterId); }
    // Places the member's own overhead-map items; the squad manager calls it every frame.
    virtual void UpdateMapMarkers() {}
    // The avatar carrying this member's character id (with liveOnly, not one being destroyed), or null.
    virtual GameObject* GetTrackedAvatar(bool /*liveOnly*/) { return nullptr; }
    // The member's marker on the overhead map, or null.
    virtual OHI_UIOverlayObject* GetMemberMarker() { return nullptr; }

private:
    void SetFlag(uint32_t bit, bool on) { m_flags = on ? (m_flags | bit) : (m_flags & ~bit); }

    uint32_t m_flags = 0;
    int32_t m_statusWord = 0;
    int32_t m_statusValue = 0;
    int32_t m_waypointZone = 0;
    Vector3d m_waypointPosition{0.0f, 0.0f, 0.0f};
    int32_t m_speakingCountdown = 0;
};
