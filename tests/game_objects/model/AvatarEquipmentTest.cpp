// The avatar's equipment through the object manager: holster names and slots, the backpack grid following
// its items, the held item, the server's queued commands (mount, dismount and bailing from cargo, holster,
// equip), drawing an item of a class, the use checks, automatic holstering, shortcuts and favourites.
#include "game_objects/model/Avatar.h"

#include "game_objects/model/GOS_IsAutoHolstering.h"
#include "game_objects/model/InventoryGrid.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/Weapon.h"
#include "support/AvatarFixture.h"
#include "support/NamePrinter.h"
#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

class AvatarEquipmentTest : public testkit::AvatarTestBase {
protected:
    AvatarEquipmentTest()
    {
        // Pistols fit the hip holsters, rifles the back ones.
        definitions.Define("pistol")
            .Set("type", "weapon")
            .Set("animationtype", "pistol")
            .Set("firemode0_refiretime", "100")
            .Set("firemode1_refiretime", "100");
        definitions.Define("rifle").Set("type", "weapon").Set("animationtype", "rifle");
        definitions.Define("nopvp_tool")
            .Set("type", "inventoryobject")
            .Set("works_nopvp", "true")
            .Set("purchase_empire", "nc");
        // Medium armour without a right hip holster.
        definitions.Define("trmmed").Set("armortype", "med_armor").Set("hasrighthipholster", "false");
        definitions.Define("carrier")
            .Set("type", "vehicle")
            .Set("mountpoint1_isdriver", "true")
            .Set("cargomountpoint1_name", "bay");
        definitions.Define("orbital_shuttle").Set("type", "vehicle").Set("mountpoint1_isdriver", "true");
        RebuildManager();
    }

    // An avatar in lite armour (9 x 6 backpack from slot 6), the journal cleared.
    Avatar* Soldier(uint16_t guid = 20)
    {
        Avatar* avatar = MakeAvatar("trmdef", guid);
        avatar->SetArmorType(Avatar::kArmorLite, 0);
        journal.Clear();
        return avatar;
    }
    GameObject* Item(const char* className, uint16_t guid) { return manager->Create(className, guid); }
};

TEST_F(AvatarEquipmentTest, HolsterNamesAndSlots)
{
    Avatar* avatar = MakeAvatar();
    const std::vector<std::pair<const char*, int32_t>> names = {
        {"righthip", 0}, {"LeftHip", 1}, {"RIGHTBACK", 2}, {"leftback", 3}, {"knife", 4}, {"backpack", 6}};
    for (const auto& [name, slot] : names)
        EXPECT_EQ(avatar->GetSlotIndexByName(InternedName(name)), slot) << name;

    // Without armour only the knife slot is there.
    for (int32_t slot : {0, 1, 2, 3, 5, -1})
        EXPECT_FALSE(avatar->IsHolsterSlotAvailable(slot)) << slot;
    EXPECT_TRUE(avatar->IsHolsterSlotAvailable(4));

    avatar->SetEmpire(0);
    avatar->SetSex(Avatar::kSexMale);
    avatar->SetArmorType(Avatar::kArmorMedium, 0);
    ASSERT_NE(avatar->mArmor, nullptr);
    EXPECT_FALSE(avatar->IsHolsterSlotAvailable(0));
    for (int32_t slot : {1, 2, 3, 4})
        EXPECT_TRUE(avatar->IsHolsterSlotAvailable(slot)) << slot;
    EXPECT_FALSE(avatar->IsHolsterSlotAvailable(5));
}

TEST_F(AvatarEquipmentTest, TheBackpackGridFollowsItsItems)
{
    Avatar* avatar = Soldier();
    InventoryGrid* grid = avatar->GetInventoryGrid();
    ASSERT_NE(grid, nullptr);
    GameObject* last = Item("medkit", 30);
    GameObject* beyond = Item("medkit", 31);
    avatar->AddChild(last, 59); // 6 + 54 - 1, the last cell
    avatar->AddChild(beyond, 60);
    EXPECT_TRUE(grid->Contains(last));
    EXPECT_FALSE(grid->Contains(beyond));
    EXPECT_EQ(grid->GetCell(8, 5), last);

    // Within the grid the item moves; into a holster it leaves; back in the backpack it is placed again.
    avatar->ChangeChildSlotIndex(last, 7);
    EXPECT_EQ(grid->GetCell(1, 0), last);
    EXPECT_EQ(grid->GetCell(8, 5), nullptr);
    avatar->ChangeChildSlotIndex(last, 1);
    EXPECT_FALSE(grid->Contains(last));
    avatar->ChangeChildSlotIndex(last, 8);
    EXPECT_EQ(grid->GetCell(2, 0), last);
    EXPECT_EQ(avatar->GetChildAt(8), last);

    avatar->RemoveChild(last);
    EXPECT_FALSE(grid->Contains(last));
    EXPECT_EQ(last->mParent, nullptr);
}

TEST_F(AvatarEquipmentTest, TheHeldItemLeavesTheHandsWithTheAvatar)
{
    Avatar* avatar = Soldier();
    GameObject* pistol = Item("pistol", 30);
    GameObject* medkit = Item("medkit", 31);
    avatar->AddChild(pistol, 0);
    avatar->AddChild(medkit, 1);
    journal.Clear();

    avatar->SetHeldObject(pistol);
    avatar->SetHeldObject(pistol); // no change
    avatar->SetHeldObject(medkit);
    EXPECT_EQ(avatar->GetPreviousHeldObject(), pistol);
    avatar->RemoveChild(medkit);
    EXPECT_EQ(avatar->GetHeldObject(), nullptr);
    EXPECT_EQ(avatar->GetPreviousHeldObject(), medkit);
    avatar->SetHeldObject(pistol);
    avatar->RemoveAllChildren();
    EXPECT_EQ(avatar->GetHeldObject(), nullptr);

    Strings held;
    for (const std::string& line : Lines()) {
        if (line.rfind("84 ", 0) == 0)
            held.push_back(line);
    }
    EXPECT_EQ(held, (Strings{"84 #20 new=#30 old=-", "84 #20 new=#31 old=#30", "84 #20 new=- old=#31",
                             "84 #20 new=#30 old=-", "84 #20 new=- old=#30"}));
}

// Only an item the avatar carries goes into his hands: anything else could leave or be deleted without his
// knowing, and his hands would keep a pointer to it.
TEST_F(AvatarEquipmentTest, OnlyAnItemHeCarriesCanBeHeld)
{
    Avatar* avatar = Soldier();
    Avatar* other = Soldier(21);
    GameObject* carried = Item("pistol", 30);
    ASSERT_TRUE(avatar->AddChild(carried, 0));
    avatar->SetHeldObject(carried);
    GameObject* lying = Item("medkit", 31);
    GameObject* othersRifle = Item("rifle", 32);
    ASSERT_TRUE(other->AddChild(othersRifle, 2));
    GameObject* buggy = Item("buggy", 33);
    ASSERT_TRUE(avatar->AddChild(buggy, 1));
    journal.Clear();

    const struct {
        GameObject* object;
        const char* why;
    } refused[] = {
        {lying, "he does not carry it"},
        {othersRifle, "he does not carry it"},
        {buggy, "it is not an item"},
        {other, "it is not an item"},
    };
    for (const auto& [object, why] : refused) {
        testkit::CapturingLogSink log;
        avatar->SetHeldObject(object);
        EXPECT_EQ(avatar->GetHeldObject(), carried) << object->GetClassName();
        EXPECT_TRUE(log.Contains(why)) << object->GetClassName();
    }
    EXPECT_EQ(avatar->GetPreviousHeldObject(), nullptr);
    EXPECT_TRUE(Lines().empty()) << "no event for a refused item";
}

// The previous held item is only compared with, but it must not outlive its object: a new item at the same
// address would pass for it.
TEST_F(AvatarEquipmentTest, HandsForgetAnItemThatIsDeleted)
{
    Avatar* avatar = Soldier();
    GameObject* pistol = Item("pistol", 30);
    GameObject* medkit = Item("medkit", 31);
    ASSERT_TRUE(avatar->AddChild(pistol, 0));
    ASSERT_TRUE(avatar->AddChild(medkit, 1));
    avatar->SetHeldObject(pistol);
    avatar->SetHeldObject(medkit);

    // The held item deleted leaves the hands at once; the one held before goes when it is deleted.
    manager->DestroyGameObject(medkit, true);
    EXPECT_EQ(avatar->GetHeldObject(), nullptr);
    EXPECT_EQ(avatar->GetPreviousHeldObject(), medkit);
    manager->Update();
    EXPECT_EQ(avatar->GetPreviousHeldObject(), nullptr);

    avatar->SetHeldObject(pistol);
    avatar->RemoveChild(pistol);
    EXPECT_EQ(avatar->GetPreviousHeldObject(), pistol);
    manager->DestroyGameObject(pistol, true);
    manager->Update();
    EXPECT_EQ(avatar->GetPreviousHeldObject(), nullptr);
}

TEST_F(AvatarEquipmentTest, HolsterAndEquipCommands)
{
    Avatar* avatar = Soldier();
    Avatar* other = MakeAvatar("trmdef", 21);
    GameObject* pistol = Item("pistol", 30);
    GameObject* foreign = Item("medkit", 31);
    avatar->AddChild(pistol, 0);
    other->AddChild(foreign, 0);
    journal.Clear();

    avatar->PostEvent(9, 30, 0);
    EXPECT_EQ(avatar->GetHeldObject(), pistol);
    // An item of another avatar can't be taken in hand: the hands empty.
    avatar->PostEvent(9, 31, 0);
    EXPECT_EQ(avatar->GetHeldObject(), nullptr);
    journal.Clear();
    avatar->PostEvent(9, 31, 0); // nothing held, nothing happens
    avatar->PostEvent(9, 999, 0);
    EXPECT_TRUE(journal.Lines().empty());

    avatar->PostEvent(9, 30 + 0x10000, 0); // the guid is the low 16 bits
    EXPECT_EQ(avatar->GetHeldObject(), pistol);
    avatar->PostEvent(8, 0, 0);
    EXPECT_EQ(avatar->GetHeldObject(), nullptr);
    EXPECT_EQ(avatar->GetPreviousHeldObject(), pistol);

    // Mounted, holster and equip are refused and the base handling does not run.
    Vehicle* carrier = static_cast<Vehicle*>(manager->Create("carrier", 40));
    avatar->SetHeldObject(pistol);
    avatar->PostEvent(6, 40, 0);
    ASSERT_EQ(avatar->mParent, carrier);
    journal.Clear();
    avatar->PostEvent(8, 0, 0);
    avatar->PostEvent(9, 0, 0);
    EXPECT_TRUE(journal.Lines().empty());
    EXPECT_EQ(avatar->GetHeldObject(), pistol);
}

TEST_F(AvatarEquipmentTest, MountDismountAndBailingFromCargo)
{
    Avatar* driver = Soldier(20);
    Avatar* passenger = Soldier(21);
    Vehicle* carrier = static_cast<Vehicle*>(manager->Create("carrier", 40));
    Vehicle* cargo = static_cast<Vehicle*>(manager->Create("carrier", 41));
    ASSERT_NE(carrier, nullptr);
    ASSERT_NE(cargo, nullptr);

    driver->PostEvent(7, 0, 0); // no parent: refused
    EXPECT_EQ(driver->mParent, nullptr);
    driver->PostEvent(6, 41, 0);
    passenger->PostEvent(6, 41 + 0x70000, 2);
    ASSERT_EQ(driver->mParent, cargo);
    EXPECT_EQ(cargo->GetDriver(), driver);
    EXPECT_EQ(passenger->mSlotIndex, 2u);
    driver->PostEvent(6, 41, 0); // re-mounting the parent is refused
    EXPECT_EQ(driver->mParent, cargo);
    carrier->AddChild(cargo, 1);

    // The passenger leaves the carried vehicle; the driver takes the vehicle out of the carrier.
    passenger->PostEvent(20, 0, 0);
    EXPECT_EQ(passenger->mParent, nullptr);
    EXPECT_EQ(cargo->mParent, carrier);
    driver->PostEvent(7, 0, 0);
    EXPECT_EQ(cargo->mParent, nullptr);
    EXPECT_EQ(driver->mParent, cargo);
    driver->PostEvent(7, 0, 0);
    EXPECT_EQ(driver->mParent, nullptr);
}

TEST_F(AvatarEquipmentTest, CommandsThatOnlyAnnounceThemselves)
{
    Avatar* avatar = Soldier();
    for (int32_t type : {4, 5, 10, 15})
        avatar->PostEvent(type, 0, 0);
    avatar->PostEvent(18, 35, 0);
    EXPECT_EQ(Lines(), (Strings{"85 #20", "99 #20", "59 #20", "46 #20"}));
    EXPECT_EQ(avatar->mDamageSpread, 35.0f);
    avatar->PostEvent(0, 0, 0); // the base kills
    EXPECT_TRUE(avatar->IsDestroyed());
}

TEST_F(AvatarEquipmentTest, DrawingAnItemOfAClass)
{
    Avatar* avatar = Soldier();
    auto* grouped = static_cast<Weapon*>(Item("pistol", 30));
    auto* pistol = static_cast<Weapon*>(Item("pistol", 31));
    avatar->AddChild(Item("medkit", 32), 0);
    avatar->AddChild(grouped, 6);
    avatar->AddChild(pistol, 8);
    grouped->SetMembership(true, 3);
    journal.Clear();

    // The grouped pistol is passed over; the other goes into the free hip holster, in hand, in fire mode 1.
    avatar->DrawItemOfClass(InternedName("pistol"), 1);
    EXPECT_EQ(pistol->mSlotIndex, 1u);
    EXPECT_EQ(avatar->GetHeldObject(), pistol);
    EXPECT_EQ(pistol->GetFireMode(), 1u);
    EXPECT_FALSE(avatar->GetInventoryGrid()->Contains(pistol));

    // With both hip holsters taken, a pistol fits no free holster and nothing happens.
    grouped->SetMembership(false, 3);
    journal.Clear();
    avatar->DrawItemOfClass(InternedName("pistol"), 0);
    EXPECT_EQ(grouped->mSlotIndex, 6u);
    EXPECT_EQ(avatar->GetHeldObject(), pistol);
    EXPECT_TRUE(journal.Lines().empty());

    // A rifle goes to the first back holster.
    GameObject* rifle = Item("rifle", 33);
    avatar->AddChild(rifle, 20);
    avatar->DrawItemOfClass(InternedName("rifle"), 0);
    EXPECT_EQ(rifle->mSlotIndex, 2u);
    EXPECT_EQ(avatar->GetHeldObject(), rifle);
}

TEST_F(AvatarEquipmentTest, UseChecks)
{
    Avatar* avatar = Soldier();
    GameObject* medkit = Item("medkit", 30);
    GameObject* tool = Item("nopvp_tool", 31);
    avatar->AddChild(medkit, 0);
    avatar->AddChild(tool, 1);
    std::string message;

    struct Case {
        GameObject* held;
        bool mounted;
        bool pvpAllowed;
        bool inDome;
        bool expected;
        const char* message;
    };
    Vehicle* carrier = static_cast<Vehicle*>(manager->Create("carrier", 40));
    const Case cases[] = {
        {nullptr, false, true, false, false, "@nouse_noheldobject"},
        {nullptr, true, true, false, true, ""},
        {nullptr, true, false, false, false, "@nouse_nopvp"},
        {medkit, false, true, false, true, ""},
        {medkit, false, false, false, false, "@nouse_nopvp"},
        {medkit, false, true, true, false, "@nouse_nopvp"},
        {tool, false, false, true, true, ""},
    };
    for (const Case& c : cases) {
        avatar->SetHeldObject(c.held);
        if (c.mounted && avatar->mParent == nullptr)
            carrier->AddChild(avatar, 0);
        if (!c.mounted && avatar->mParent != nullptr)
            avatar->RemoveFromParent();
        manager->mPvpAllowed = c.pvpAllowed;
        avatar->SetInsideDome(c.inDome);
        message.clear();
        EXPECT_EQ(avatar->CanUseHeldObject(message), c.expected) << c.message;
        EXPECT_EQ(message, c.message);
    }

    // Training allows everything; the quick check looks at the item and the area's rule only.
    avatar->SetHeldObject(medkit);
    manager->mPvpAllowed = false;
    EXPECT_FALSE(avatar->CanUseHeldObjectNow(true));
    EXPECT_FALSE(avatar->IsPvpAllowedHere());
    avatar->SetTrainingMode(1);
    EXPECT_TRUE(avatar->CanUseHeldObject(message));
    EXPECT_TRUE(avatar->IsPvpAllowedHere());
    EXPECT_TRUE(avatar->CanUseHeldObjectNow(false));
    avatar->SetTrainingMode(0);

    // The full check also waits for the equipment lock.
    manager->mPvpAllowed = true;
    avatar->SetInsideDome(false);
    EXPECT_TRUE(avatar->CanUseHeldObjectNow(false));
    avatar->SetEquipmentLockTime(10.0f);
    EXPECT_FALSE(avatar->CanUseHeldObjectNow(false));
    EXPECT_TRUE(avatar->CanUseHeldObjectNow(true));
    avatar->SetHeldObject(nullptr);
    EXPECT_FALSE(avatar->CanUseHeldObjectNow(false));
    EXPECT_TRUE(avatar->CanUseHeldObjectNow(true));

    // Items bought by one empire only.
    EXPECT_TRUE(avatar->CanUseEmpireItem(medkit));
    EXPECT_FALSE(avatar->CanUseEmpireItem(tool));
    avatar->SetEmpire(1);
    EXPECT_TRUE(avatar->CanUseEmpireItem(tool));
}

TEST_F(AvatarEquipmentTest, CountingItemsOfAClass)
{
    Avatar* avatar = Soldier();
    GameObject* holstered = Item("medkit", 30);
    GameObject* packed = Item("medkit", 31);
    GameObject* deleted = Item("medkit", 32);
    GameObject* other = Item("nopvp_tool", 33);
    holstered->SetQuantity(2);
    packed->SetQuantity(3);
    avatar->AddChild(holstered, 0);
    avatar->AddChild(packed, 7);
    avatar->AddChild(deleted, 8);
    avatar->AddChild(other, 9);
    deleted->mFlags |= GameObject::kFlagDeleted;

    EXPECT_EQ(avatar->CountItemsOfClass(packed, true), 2);
    EXPECT_EQ(avatar->CountItemsOfClass(holstered, true), 3);
    EXPECT_EQ(avatar->CountItemsOfClass(holstered, false), 3);
    EXPECT_EQ(avatar->CountItemsOfClass(packed, false), 0);
    deleted->mFlags &= ~GameObject::kFlagDeleted;
}

TEST_F(AvatarEquipmentTest, AutoHolsteringGivesTheItemBack)
{
    Avatar* avatar = Soldier();
    GameObject* pistol = Item("pistol", 30);
    avatar->AddChild(pistol, 0);
    avatar->SetHeldObject(pistol);
    journal.Clear();

    avatar->StartAutoHolstering();
    ASSERT_TRUE(avatar->IsAutoHolstering());
    EXPECT_EQ(avatar->GetHeldObject(), nullptr);
    auto* state = static_cast<GOS_IsAutoHolstering*>(avatar->mStates.GetState(kStateAutoHolstering));
    EXPECT_EQ(state->GetHolsteredObject(), pistol);
    avatar->PostEvent(21, 0, 0);
    EXPECT_FALSE(avatar->IsAutoHolstering());
    EXPECT_EQ(avatar->GetHeldObject(), pistol);

    // Starting again while holstered keeps the first item: the old state gives it back first.
    avatar->StartAutoHolstering();
    avatar->StartAutoHolstering();
    avatar->StopAutoHolstering();
    EXPECT_EQ(avatar->GetHeldObject(), pistol);

    // A deleted item ends the holster and is not drawn again.
    avatar->StartAutoHolstering();
    manager->DestroyGameObject(pistol, true);
    manager->Update();
    EXPECT_FALSE(avatar->IsAutoHolstering());
    EXPECT_EQ(avatar->GetHeldObject(), nullptr);

    // The avatar's own deletion ends a holster safely.
    GameObject* rifle = Item("rifle", 31);
    avatar->AddChild(rifle, 2);
    avatar->SetHeldObject(rifle);
    avatar->StartAutoHolstering();
    manager->DestroyGameObject(avatar, true);
    manager->Update();
    EXPECT_EQ(manager->GetObject(20), nullptr);
}

TEST_F(AvatarEquipmentTest, ShortcutsAndFavorites)
{
    Avatar* avatar = MakeAvatar();
    Avatar::Shortcut shortcut;
    shortcut.slot = 7;
    shortcut.kind = 2;
    shortcut.text1 = "a";
    shortcut.text2 = "b";
    shortcut.text3 = "c";
    avatar->SetShortcut(shortcut, 3);
    avatar->SetShortcut(shortcut, 8);
    avatar->SetShortcut(shortcut, -1);
    avatar->SetSpecialShortcut(shortcut);
    EXPECT_EQ(avatar->GetShortcut(3)->slot, 3u);
    EXPECT_EQ(avatar->GetShortcut(3)->kind, 2);
    EXPECT_EQ(avatar->GetShortcut(8), nullptr);
    EXPECT_EQ(avatar->GetSpecialShortcut().slot, 9u);

    avatar->SetFavorite(9, u"Tank", "lite;gun", 2, 1);
    avatar->SetFavorite(10, u"Lost", "", 0, 0);
    EXPECT_TRUE(avatar->HasFavorites());
    EXPECT_TRUE(avatar->HasFavorite(9));
    EXPECT_FALSE(avatar->HasFavorite(10));
    std::u16string name;
    std::string contents;
    EXPECT_TRUE(avatar->GetFavorite(9, name, contents));
    EXPECT_EQ(name, u"Tank");
    EXPECT_EQ(contents, "lite;gun");
    EXPECT_FALSE(avatar->GetFavorite(10, name, contents));
    EXPECT_FALSE(avatar->GetFavorite(0, name, contents));
    int32_t type = -1;
    int32_t subtype = -1;
    EXPECT_TRUE(avatar->GetFavoriteArmor(9, type, subtype));
    EXPECT_EQ(type, 2);
    EXPECT_EQ(subtype, 1);
    EXPECT_FALSE(avatar->GetFavoriteArmor(0, type, subtype));
    avatar->ClearFavorite(9);
    avatar->ClearFavorite(10);
    EXPECT_FALSE(avatar->HasFavorites());

    EXPECT_EQ(Lines(), (Strings{"103 #20 index=3 kind=2 a,b,c slot=3", "103 #20 index=9 kind=2 a,b,c slot=9",
                                "90 #20 index=9 name=Tank", "90 #20 index=9 name="}));
}

TEST_F(AvatarEquipmentTest, InAnOrbitalShuttle)
{
    Avatar* avatar = Soldier();
    EXPECT_FALSE(avatar->IsInOrbitalShuttle());
    manager->Create("orbital_shuttle", 40)->AddChild(avatar, 0);
    EXPECT_TRUE(avatar->IsInOrbitalShuttle());
    avatar->RemoveFromParent();
    manager->Create("carrier", 41)->AddChild(avatar, 0);
    EXPECT_FALSE(avatar->IsInOrbitalShuttle());
}

} // namespace
