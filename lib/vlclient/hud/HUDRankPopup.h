// The rank popup: announces a change of battle or command rank for a few seconds, with the empire's small
// logo on both sides of the text.
#pragma once

#include "utils/EventScheduler.h"
#include "utils/UIString.h"
#include "vlclient/hud/HUDWindow.h"

#include <cstdint>

class UIImage;
class UIText;

class HUDRankPopup : public HUDWindow {
public:
    static constexpr float kOpacity = 0.6f;

    HUDRankPopup() = default;
    ~HUDRankPopup() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    // Shows the text (an "@" key is localised) with the empire's logos (0, 1, 2; others leave the icons as
    // they are) for the seconds; a second call restarts the time.
    virtual void Show(const UIString& text, int32_t empire, float seconds);

protected:
    // The game's scheduler, which runs the hide; null without a game (the popup then stays up).
    virtual EventScheduler* GetScheduler();

private:
    class HideTimer final : public EventOwner {
    public:
        explicit HideTimer(HUDRankPopup& popup) : mPopup(popup) {}
        bool OnEvent(uint32_t time, ScheduledEvent* event) override;

    private:
        HUDRankPopup& mPopup;
    };

    void CancelHide();

    UIPage* mPopupPage = nullptr;
    UIText* mText = nullptr;
    UIImage* mLeftIcon = nullptr;
    UIImage* mRightIcon = nullptr;
    HideTimer mHideTimer{*this};
    ScheduledEvent* mHideEvent = nullptr;
};
