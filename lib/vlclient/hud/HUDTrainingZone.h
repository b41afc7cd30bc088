// The training zone window: the choice of the shooting range, the driving course or the way home.
#pragma once

#include "game_objects/model/GameObjectObserver.h"
#include "vlclient/hud/HUDWindow.h"

#include <cstdint>

class GameObject;
class UIButton;

// Chosen by its buttons or by typing "1" to "4"; every choice closes it. While shown it watches the player's
// soldier and closes when the soldier dies or goes away.
class HUDTrainingZone : public HUDWindow, public GameObjectObserver {
public:
    // The choices; Shooting and Driving are also the zone types requested.
    enum Choice : int32_t { kCancel = 0, kShooting = 1, kDriving = 2, kHome = 3 };

    HUDTrainingZone();
    ~HUDTrainingZone() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnFocusChanged(bool focused) override;
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    // Acts on the choice for the watched player, then closes.
    void Choose(int32_t choice);

private:
    void StopWatching();

    UIPage* mSelectPage = nullptr;
    UIButton* mCancelButton = nullptr;
    UIButton* mShootingButton = nullptr;
    UIButton* mDrivingButton = nullptr;
    UIButton* mHomeButton = nullptr;
    GameObject* mPlayer = nullptr;
};
