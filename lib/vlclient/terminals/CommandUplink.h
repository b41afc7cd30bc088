// The command uplink: the player's reveal, jamming and strike requests, the server's answers printed to
// the chat, and the revealed positions drawn as timed markers on the overhead map's command layer.
#pragma once

#include <cstdint>

class HUD;
class HUDOverheadMap;
class OHI_UIOverlayImage;
class UplinkPositionEventMessage;
class UplinkResponseMessage;
class VlComm;

// Every marker drawn between two clears shares the timeline that began at the last clear: it shows its
// full colour for 30 s after it, fades over the rest of its lifespan and goes at last clear + lifespan.
class CommandUplink {
public:
    // The kinds of the request (type 163).
    enum Request : int32_t { kRevealFriendly = 0, kRevealEnemy = 1, kJam = 2, kStrike = 3, kBlockDone = 4 };
    static constexpr uint32_t kFriendlyColour = 0xFF00FFFFu;
    static constexpr uint32_t kEnemyColour = 0xFFFF0000u;
    static constexpr uint32_t kJammingColour = 0x80C0C0C0u;
    // How long a marker keeps its full colour after the last clear, in ms.
    static constexpr int64_t kFullColourMs = 30000;
    // The largest jamming radius drawn, in world units (the width of a map).
    static constexpr float kMaxRadius = 8192.0f;

    // The process's uplink over the program's HUD and world client, made on first use.
    static CommandUplink& Instance();

    CommandUplink() = default;
    virtual ~CommandUplink() = default;
    CommandUplink(const CommandUplink&) = delete;
    CommandUplink& operator=(const CommandUplink&) = delete;

    // The chat commands: each sends the request of its kind.
    void RequestFriendlyReveal() { SendRequest(kRevealFriendly); }
    void RequestEnemyReveal() { SendRequest(kRevealEnemy); }
    void RequestJamming() { SendRequest(kJam); }
    void RequestStrike() { SendRequest(kStrike); }

    // The world server's result of a request (type 164) and its position events (type 159).
    virtual void HandleResponse(UplinkResponseMessage& response);
    virtual void HandlePositionEvent(UplinkPositionEventMessage& event);

    // The clock's milliseconds at the last clear; 0 before the first.
    int64_t GetLastClear() const { return m_lastClear; }

protected:
    // The services the uplink reaches; tests give their own. Each null when there is none.
    virtual HUD* GetHud();
    virtual VlComm* GetComm();

private:
    void SendRequest(int32_t kind);
    void DrawMarker(OHI_UIOverlayImage& marker, HUDOverheadMap& map, UplinkPositionEventMessage& event,
                    int64_t now);

    int64_t m_lastClear = 0;
};
