// One equipment slot of the active items bar: the item's icon, its loaded and reserve ammunition, its fire
// modes, the key that draws it and the highlight while it is in hand.
#pragma once

#include <array>
#include <cstdint>

class GameObject;
class HUD;
class UIButton;
class UIImage;
class UIPage;
class UIProgressbar;
class UIText;
class Weapon;

// A plain record owned by the bar. Slots 0 to 4 show the player's holster of that index; -1 shows the held
// object while the player is mounted. Every widget is optional.
class EquipmentSlotDisplay {
public:
    explicit EquipmentSlotDisplay(HUD* hud) : mHUD(hud) {}

    // Finds the slot page under the parent and its widgets, shows the holster key, hides the highlight and
    // dims the page; true (a missing parent or page binds nothing).
    bool Init(UIPage* parent, const char* name, int32_t slotIndex, int32_t actionId);
    // Shows the slot's item, or empties the slot.
    void Refresh(GameObject* player);
    void UpdateAmmoCount(GameObject* player);
    void UpdateReserveAmmo(GameObject* player);
    void UpdateAmmoIcon(GameObject* player);
    void UpdateFireModeColours(GameObject* player);
    void UpdateWeaponIcon(GameObject* item, GameObject* player);
    void UpdateHolsterText();
    // Shows or hides the highlight and sets the page's opacity (1.0 in hand, else 0.5).
    void SetHighlighted(bool on);

    // The item the slot shows: the held object while the player is mounted, else the player's child in the
    // slot (null outside its slots).
    GameObject* GetItem(GameObject* player) const;

    int32_t mSlotIndex = -1;
    int32_t mActionId = 0;
    UIPage* mPage = nullptr;
    UIButton* mAmmoCount = nullptr;
    UIImage* mAmmoIcon = nullptr;
    UIText* mReserveAmmo = nullptr;
    std::array<UIButton*, 4> mModeButtons{};
    UIText* mHolsterText = nullptr;
    UIProgressbar* mAmmoBar = nullptr;
    UIImage* mHighlight = nullptr;
    UIPage* mWeaponIconPage = nullptr;
    UIImage* mWeaponIcon = nullptr;

private:
    // Whether a weapon shows no ammunition: its definition's first flag or its client's hide flag.
    static bool HidesAmmo(const Weapon& weapon);

    HUD* mHUD;
};
