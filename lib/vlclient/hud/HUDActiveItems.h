// The active items bar: the strip across the screen that shows what the player can act with now (the
// equipment slots, the soldier status, the vehicle gauges) and the buttons of the main windows.
#pragma once

#include "game_objects/model/GameObjectObserver.h"
#include "vlclient/hud/HUDWindow.h"

#include <array>
#include <cstdint>
#include <memory>

class EquipmentSlotDisplay;
class GameObject;
class HUDVehicleIcons;
class UIButton;
class UICheckbox;
class UIImage;
class UIProgressbar;
class UIText;

// It follows the player's controlled object (event 0 from every object) and lays its sub-pages out from left
// to right in a fixed order, showing those the situation calls for and spreading the free width between them.
// Every widget is optional. The soldier status, shortcut and vehicle-icons windows are the HUD's.
class HUDActiveItems : public HUDWindow, public GameObjectObserver {
public:
    // Layout modes.
    enum Mode : int32_t {
        kModeNone = 0,    // in the orbital shuttle, or no living player yet
        kModeOnFoot = 1,  // slots shown, not mounted, not in heavy armour
        kModeHeavy = 2,   // not mounted, heavy armour
        kModeDriving = 3, // driving a vehicle that is not a drop pod
        kModeGunner = 4,  // mounted, the seat controls weapons
        kModeRiding = 5,  // mounted, no weapons
    };

    // The HUD may be given later (the UI controller's is used while none is).
    explicit HUDActiveItems(HUD* hud = nullptr);
    ~HUDActiveItems() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    bool LoadSettings(const std::string& section, IniFile& file) override;
    bool SaveSettings(const std::string& section, IniFile& file) override;
    void OnAreaChanged() override;
    void OnWindowRectChanged(UIWidget* widget, const UIRect& rect) override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnCheckboxSet(UIWidget* widget) override;
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    // Docked at the top of the screen (else at the bottom); saved as "bartop".
    bool IsDockedTop() const { return mBarAtTop; }
    // What the HUD calls; each does nothing without the player where it needs one.
    virtual void Refresh();
    virtual void UpdateSpeedometer();
    virtual void UpdateAltimeter();
    virtual void UpdateVehicleHealth();
    virtual void SetResourceLevel(float fraction);
    virtual void UpdateCapacitor();
    virtual void SetCloaking(bool on);
    virtual void SetCloakProgress(float fraction);
    virtual void SelectHeldSlot();
    virtual void UpdateAmmoCounts();
    virtual void UpdateReserveAmmo();
    virtual void UpdateHeldAmmoIcon();
    virtual void UpdateHeldFireModes();
    // The seats of the player's vehicle after a child joined (null) or left it.
    virtual void UpdateVehicleIcons(GameObject* removedChild);
    // The keys of the holsters, after the key map changed.
    virtual void UpdateHolsterTexts();

    // The vehicle the player sits in, climbing out of carried vehicles to the outermost; null on foot.
    GameObject* GetPlayerVehicle() const;
    void SetPlayerObject(GameObject* object);
    GameObject* GetPlayer() const { return mPlayer; }
    int32_t GetLayoutMode() const { return mLayoutMode; }
    EquipmentSlotDisplay* GetSlot(int32_t index) const;
    EquipmentSlotDisplay* GetHeldSlot() const { return mHeldSlot; }

    // The layout steps, public for the HUD's own placement and for tests.
    void Layout(int32_t mode);
    int32_t ApplyMode(int32_t mode);
    int32_t Compress(int32_t total, int32_t available);
    void Arrange(int32_t total, int32_t available);
    void PlaceVertically();

private:
    HUD* Controller();
    void StopWatchingPlayer();
    void RefreshSlots();
    void SetStealthPageVisible(bool visible);
    // The root page's size: 800 by 600 without a root.
    UIPoint ScreenSize() const;
    void ForgetWidgets();

    int32_t mLayoutMode = 0;
    bool mBarAtTop = false;
    // The next Layout runs even for an unchanged mode (the base's mLayoutDirty is the layout file's).
    bool mArrangeDirty = true;
    GameObject* mPlayer = nullptr;
    HUD* mHUDController = nullptr;
    UIPage* mMainPage = nullptr;
    HUDVehicleIcons* mVehicleIconsWindow = nullptr;
    UICheckbox* mVehicleIconToggle = nullptr;
    UIPage* mVehicleStatusPage = nullptr;
    UIProgressbar* mVehicleStatusBar = nullptr;
    UIPage* mVehiclePage = nullptr;
    UIPage* mSpeedometerPage = nullptr;
    UIText* mSpeedText = nullptr;
    UIImage* mForwardIndicator = nullptr;
    UIImage* mReverseIndicator = nullptr;
    UIImage* mCruiseMarker = nullptr;
    float mLastSpeed = -100.0f;
    UIPage* mVehicleStatusInner = nullptr;
    bool mShowAfterburner = false;
    UIProgressbar* mAfterburnerBar = nullptr;
    UIText* mAfterburnerLabel = nullptr;
    bool mShowResource = false;
    UIProgressbar* mResourceBar = nullptr;
    UIText* mResourceLabel = nullptr;
    UIProgressbar* mVehicleHealthBar = nullptr;
    UIText* mVehicleHealthLabel = nullptr;
    UIPage* mAltimeterPage = nullptr;
    UIImage* mAltimeterMarker = nullptr;
    float mLastAltitude = 500.0f;
    bool mShowSlots = false;
    UIPage* mInventoryPage = nullptr;
    EquipmentSlotDisplay* mHeldSlot = nullptr;
    std::array<std::unique_ptr<EquipmentSlotDisplay>, 6> mSlots;
    UIPage* mHeavyPage = nullptr;
    UIProgressbar* mCapacitorBar = nullptr;
    UIPage* mStealthPage = nullptr;
    UIProgressbar* mCloakBar = nullptr;
    UIImage* mCloakImage = nullptr;
    bool mCloaking = false;
    UIPage* mControlPage = nullptr;
    UIButton* mManagementButton = nullptr;
    UIPage* mControlMapPage = nullptr;
    UIButton* mRadarButton = nullptr;
    UIButton* mChatButton = nullptr;
    HUDWindow* mShortcutWindow = nullptr;
    HUDWindow* mSoldierStatusWindow = nullptr;
};
