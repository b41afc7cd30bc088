// The overhead map's respawn pages: a small map of a respawn zone on which the player picks a respawn
// point, and the respawn countdown (with a release form that nothing starts).
#pragma once

#include "vlclient/hud/HUDWindow.h"

#include <cstdint>

class HUDOverheadMap;
class OHI_UIOverlayMap;
class OverheadMap;
class UIPage;
class UIProgressbar;

class HUDRespawnPointPage final : public HUDWindow {
public:
    explicit HUDRespawnPointPage(HUDOverheadMap* owner) : mOwner(owner) {}
    ~HUDRespawnPointPage() override;
    bool Attach(UIPage* page) override;
    void Detach() override;
    // A release on a respawn marker of the small map chooses its kind.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void SetZone(int32_t zone, OHI_UIOverlayMap* map);
    int32_t GetZone() const { return mZone; }
    OHI_UIOverlayMap* GetOverlayMap() const;
    // The marker under the pointer selected, the others not.
    void UpdateHover();

private:
    HUDOverheadMap* mOwner;
    OverheadMap* mMap = nullptr;
    int32_t mZone = 0;
};

class HUDRespawnProgressPage final : public HUDWindow {
public:
    explicit HUDRespawnProgressPage(HUDOverheadMap* /*owner*/) {}
    ~HUDRespawnProgressPage() override;
    bool Attach(UIPage* page) override;
    void Detach() override;
    void OnShow(UIWidget* widget) override;
    void Update(uint32_t now);
    // The release form (true) shows neither bar; the countdown form shows the respawn bar.
    void SetReleaseForm(bool release);
    bool IsReleaseForm() const { return mReleaseForm; }
    // Totals are at least 1 millisecond; the time left stays within [0, total].
    void SetRespawnTotal(int32_t total);
    void SetRespawnRemaining(int32_t remaining);
    int32_t GetRespawnRemaining() const { return mRespawnLeft; }

private:
    void Forget();

    UIPage* mRelease = nullptr;
    UIProgressbar* mReleaseBar = nullptr;
    UIPage* mCountdown = nullptr;
    UIProgressbar* mCountdownBar = nullptr;
    uint32_t mLastUpdate = 0;
    bool mReleaseForm = true;
    int32_t mReleaseLeft = 0;
    int32_t mReleaseTotal = 1;
    int32_t mRespawnLeft = 0;
    int32_t mRespawnTotal = 1;
};
