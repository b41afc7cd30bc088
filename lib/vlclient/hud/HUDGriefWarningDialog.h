// The training grief warning: a dialog whose OK button is revealed a second later with every showing, and
// blinks red and white the first time it appears.
#pragma once

#include "utils/EventScheduler.h"
#include "vlclient/hud/HUDWindow.h"

#include <cstdint>

class UIButton;
class UIText;

// Only its own OK button closes it: Escape does not. Its events run on the game's scheduler while it shows.
class HUDGriefWarningDialog : public HUDWindow, public EventOwner {
public:
    // The scheduled events.
    enum EventId : int32_t { kRevealEvent = 0, kBlinkEvent = 1 };
    static constexpr uint32_t kBlinkMs = 350;
    static constexpr int32_t kBlinkTicks = 40;

    HUDGriefWarningDialog();
    ~HUDGriefWarningDialog() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    bool OnEvent(uint32_t time, ScheduledEvent* event) override;

    int32_t GetRevealDelay() const { return mRevealDelay; }
    int32_t GetBlinkCount() const { return mBlinkCount; }

private:
    EventScheduler* Scheduler();

    UIPage* mDialogPage = nullptr;
    UIButton* mOKButton = nullptr;
    UIText* mText = nullptr;
    ScheduledEvent* mRevealEvent = nullptr;
    ScheduledEvent* mBlinkEvent = nullptr;
    bool mOKShown = false;
    // Never reset: the button blinks in the first showing only.
    int32_t mBlinkCount = 0;
    int32_t mRevealDelay = 1000;
};
