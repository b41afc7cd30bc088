// The equipment slots of the active items bar and the soldier status window, on the shipped markup: the
// ammunition counts and reserves, the fire-mode buttons, the icons and the holster keys.
#include "ActiveItemsHarness.h"

#include "game_objects/model/Weapon.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIProgressbar.h"

#include <gtest/gtest.h>

namespace hudtest {
namespace {

constexpr const char* kSlot1 = "ActiveItems.InventoryPage.Slot1.";
constexpr const char* kSlot5 = "ActiveItems.InventoryPage.Slot5.";

class EquipmentSlotTest : public ActiveItemsHarness {
protected:
    // A TR man in light armour, not yet the player's.
    Avatar* Soldier() { return MakeSoldier(0, Avatar::kArmorLite, Avatar::kSexMale); }
    // An object of the class with the quantity, put into the parent's slot.
    GameObject* Put(GameObject* parent, const char* className, uint32_t slot, int32_t quantity = 1)
    {
        GameObject* object = Make(className);
        object->SetQuantity(quantity);
        EXPECT_TRUE(parent->AddChild(object, slot)) << className << " in " << slot;
        return object;
    }
    std::string Text(const std::string& path) const
    {
        auto* widget = Find(path);
        if (widget != nullptr && widget->IsA(UITypeButton))
            return Narrow(static_cast<UIButton*>(widget)->GetLocalText());
        return Narrow(Find<UIText>(path)->GetLocalText());
    }
    float Bar(const std::string& path) const { return Find<UIProgressbar>(path)->GetProgress(); }
    std::vector<int> ModesShown(const char* slot) const
    {
        std::vector<int> shown;
        for (int i = 1; i <= 4; ++i)
            if (Visible(std::string(slot) + "Mode" + std::to_string(i)))
                shown.push_back(i);
        return shown;
    }
};

TEST_F(EquipmentSlotTest, APistolShowsItsRoundsAndTheBackpacksReserve)
{
    Avatar* soldier = Soldier();
    GameObject* pistol = Put(soldier, "pistol", 0);
    Put(pistol, "pistol_ammo", 0, 7);
    // Rounds in a holster are not reserve; those in the backpack are.
    Put(soldier, "pistol_ammo", 2, 5);
    Put(soldier, "pistol_ammo", 6, 20);
    Put(soldier, "pistol_ammo", 8, 3);
    Control(soldier);

    EXPECT_EQ(Text(std::string(kSlot1) + "AmmoCount"), "7");
    EXPECT_FLOAT_EQ(Bar(std::string(kSlot1) + "AmmoProgress"), 7.0f / 12.0f);
    EXPECT_EQ(Text(std::string(kSlot1) + "ReserveAmmo"), "23");
    EXPECT_TRUE(Visible(std::string(kSlot1) + "AmmoIcon"));
    EXPECT_EQ(Narrow(Find(std::string(kSlot1) + "AmmoIcon")->GetLocalTooltip()), "Pistol rounds");
    EXPECT_EQ(ModesShown(kSlot1), std::vector<int>{1});
}

TEST_F(EquipmentSlotTest, GrenadesCountTheSameClassCarriedElsewhere)
{
    Avatar* soldier = Soldier();
    Put(soldier, "frag", 4, 3);
    Put(soldier, "frag", 6, 2);
    Put(soldier, "frag", 7, 4);
    Control(soldier);
    EXPECT_EQ(Text(std::string(kSlot5) + "ReserveAmmo"), "6");
    // A grenade is a weapon without fire modes or ammunition: no mode button, the count a full 1.
    EXPECT_EQ(ModesShown(kSlot5), std::vector<int>{});
    EXPECT_EQ(Text(std::string(kSlot5) + "AmmoCount"), "1");
}

TEST_F(EquipmentSlotTest, AWeaponThatHidesItsAmmunitionShowsNoCountAndAFullBar)
{
    Avatar* soldier = Soldier();
    GameObject* pistol = Put(soldier, "pistol", 0);
    Put(pistol, "pistol_ammo", 0, 7);
    Client(pistol).hidesAmmo = true;
    Control(soldier);
    EXPECT_FALSE(Visible(std::string(kSlot1) + "AmmoCount"));
    EXPECT_FALSE(Visible(std::string(kSlot1) + "ReserveAmmo"));
    EXPECT_FLOAT_EQ(Bar(std::string(kSlot1) + "AmmoProgress"), 1.0f);
}

TEST_F(EquipmentSlotTest, ASpecialFireModeSwapsTheButtons)
{
    Avatar* soldier = Soldier();
    auto* launcher = static_cast<Weapon*>(Put(soldier, "launcher", 0));
    Control(soldier);
    EXPECT_EQ(ModesShown(kSlot1), (std::vector<int>{1, 2}));
    EXPECT_EQ(Narrow(Find(std::string(kSlot1) + "Mode2")->GetLocalTooltip()), "Burst");
    EXPECT_EQ(Find(std::string(kSlot1) + "Mode1")->GetColor(), (UIColor{255, 220, 0, 255}));
    EXPECT_EQ(Find(std::string(kSlot1) + "Mode2")->GetColor(), (UIColor{128, 110, 0, 255}));

    launcher->SetFireMode(2);
    bar->GetSlot(0)->Refresh(soldier);
    EXPECT_EQ(ModesShown(kSlot1), std::vector<int>{3});
    EXPECT_EQ(Find(std::string(kSlot1) + "Mode3")->GetColor(), (UIColor{255, 220, 0, 255}));
}

TEST_F(EquipmentSlotTest, WeaponIconsAreLookedUpInOrderAndScaledToTheSlot)
{
    Avatar* soldier = Soldier();
    auto* pistol = static_cast<Weapon*>(Put(soldier, "pistol", 0));
    Put(soldier, "launcher", 2);
    Put(soldier, "medkit", 4);
    Control(soldier);
    auto icon = [this](const std::string& slot) { return Find<UIImage>(slot + "WeaponIconPage.WeaponIcon"); };
    auto style = [this](const char* name) {
        return static_cast<UIImageStyle*>(ui->FindObject(std::string("ItemIcons1GridHigh.") + name, 0));
    };
    // No empire-and-sex icon: the first fire mode's (40 x 20) at height 17.
    UIImage* pistolIcon = icon(kSlot1);
    EXPECT_EQ(pistolIcon->GetStyle(), style("pistol_fm1"));
    EXPECT_EQ(pistolIcon->GetSize(), (UIPoint{34, 17}));
    EXPECT_EQ(Narrow(pistolIcon->GetLocalTooltip()), "Pistol");
    // Another fire mode has no icon of its own: the plain class icon.
    pistol->SetFireMode(1);
    bar->GetSlot(0)->UpdateFireModeColours(soldier);
    EXPECT_EQ(pistolIcon->GetStyle(), style("pistol"));
    // 160 x 20 is 136 wide at height 17: clamped to 67 wide.
    UIImage* launcherIcon = icon("ActiveItems.InventoryPage.Slot2.");
    EXPECT_EQ(launcherIcon->GetStyle(), style("launcher"));
    EXPECT_EQ(launcherIcon->GetSize(), (UIPoint{67, 8}));
    // An item that is no weapon takes its empire's icon.
    EXPECT_EQ(icon(kSlot5)->GetStyle(), style("medkit_TR"));
}

TEST_F(EquipmentSlotTest, HolsterTextsShowTheBoundKeyOrNothing)
{
    hud->keyNames[29] = "1";
    Control(Soldier());
    bar->UpdateHolsterTexts();
    EXPECT_EQ(Text(std::string(kSlot1) + "HolsterText"), "1");
    EXPECT_EQ(Text("ActiveItems.InventoryPage.Slot3.HolsterText"), "");
}

TEST_F(EquipmentSlotTest, AnEmptyOrMissingSlotShowsNothing)
{
    Avatar* soldier = Soldier();
    Control(soldier);
    EXPECT_FALSE(Visible(std::string(kSlot1) + "AmmoCount"));
    EXPECT_FALSE(Visible(std::string(kSlot1) + "WeaponIconPage.WeaponIcon"));
    EXPECT_FLOAT_EQ(Bar(std::string(kSlot1) + "AmmoProgress"), 1.0f);
    // A slot index beyond the player's slots is empty.
    EquipmentSlotDisplay beyond(hud);
    beyond.mSlotIndex = 40;
    EXPECT_EQ(beyond.GetItem(soldier), nullptr);
}

TEST_F(EquipmentSlotTest, SoldierStatusShowsValueOverMaximum)
{
    struct Case {
        int32_t index;
        int32_t maximum;
        int32_t value;
        const char* text;
        const char* path;
        float bar;
    };
    for (const Case& c : {Case{0, 100, 75, "75/100", "Health", 0.75f},
                          Case{1, 50, 10, "10/50", "Armor", 0.2f}, Case{2, 0, 0, "0/0", "Stamina", 0.0f}}) {
        status->SetValue(c.index, c.value);
        status->SetMaximum(c.index, c.maximum);
        EXPECT_EQ(
            Narrow(Find<UIText>(std::string("ActiveItems.SoldierStatus.") + c.path + "Text")->GetLocalText()),
            c.text);
        EXPECT_FLOAT_EQ(
            Find<UIProgressbar>(std::string("ActiveItems.SoldierStatus.") + c.path)->GetProgress(), c.bar);
    }
}

} // namespace
} // namespace hudtest
