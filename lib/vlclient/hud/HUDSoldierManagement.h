// The HUD's button bar: the buttons that open and close the player's panes (inventory, character, player,
// map, vehicle access, outfit), the vehicle and outfit buttons enabled only when they make sense and
// flashing when they become so.
#pragma once

#include "game_objects/model/GameObjectObserver.h"
#include "vlclient/hud/HUDWindow.h"

#include <cstdint>
#include <map>
#include <string>

class FlashOpacityEffector;
class GameObject;
class OutfitManager;
class UIButton;
class UIImage;
class UIWidget;

// It follows the player's avatar (event 0 from every object), and on it the controlled vehicle (event 68)
// and its removal (event 22). The bar's "minimized" layout key is whether it was hidden when saved.
class HUDSoldierManagement : public HUDWindow, public GameObjectObserver {
public:
    // The HUD may be given later (the UI controller's is used while none is).
    explicit HUDSoldierManagement(HUD* owner = nullptr) : mOwner(owner) {}
    ~HUDSoldierManagement() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    void OnHide(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    bool LoadSettings(const std::string& section, IniFile& file) override;
    bool SaveSettings(const std::string& section, IniFile& file) override;

    // The outfit button is enabled while the player belongs to an outfit or may found one; it flashes when
    // it becomes enabled. The outfit manager calls it when the player's outfit state changed.
    void RefreshStatsButton();
    // The vehicle button is enabled while the avatar has a vehicle; a vehicle other than the last one
    // makes it flash.
    void RefreshVehicleButton();

    GameObject* GetPlayer() const { return mPlayer; }
    // The running flash of a widget, or null.
    FlashOpacityEffector* GetFlash(const UIWidget* widget) const;

protected:
    // The player's outfit standing; the UI controller's game's unless overridden.
    virtual OutfitManager* GetOutfitManager();

private:
    struct Flash {
        FlashOpacityEffector* effector = nullptr;
        // The value the widget's opacity is put back to.
        float start = 0.0f;
    };

    HUD* Owner();
    void SetPlayer(GameObject* player);
    // Pulses the widget's opacity from its start (the colour's alpha with fromColorAlpha, else its opacity)
    // by the amplitude, count times at the period; nothing without a widget or with period 0.
    void StartFlash(UIWidget* widget, float amplitude, float period, int32_t count, bool fromColorAlpha);
    void StopFlash(UIWidget* widget);
    void StopAllFlashes();
    void ForgetWidgets();

    HUD* mOwner = nullptr;
    GameObject* mPlayer = nullptr;
    UIPage* mBarPage = nullptr;
    UIButton* mInventoryButton = nullptr;
    UIButton* mCharacterButton = nullptr;
    UIButton* mPlayerButton = nullptr;
    UIButton* mMapButton = nullptr;
    UIButton* mVehicleButton = nullptr;
    UIButton* mStatsButton = nullptr;
    UIImage* mVehicleGlow = nullptr;
    UIImage* mStatsGlow = nullptr;
    uint16_t mLastVehicle = 0;
    bool mObservingAll = false;
    std::map<const UIWidget*, Flash> mFlashes;
};
