// The waits for the player's game events on live game objects, run from script lines through the console,
// and the action that hands the player an item, offline on the player's own objects and online to the server.
#include "MissionScriptFixture.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Weapon.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "testkit/vlclient/StillClientObject.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/PlayerWaitEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The player's client object, holding what the test gives it.
class HoldingClient final : public testkit::StillClientObject {
public:
    using StillClientObject::StillClientObject;
    GameObject* GetHeldObject() override { return held; }
    // Null stands for empty hands. The pointer does not own the object; a test aims it at
    // something the player already carries.
    GameObject* held = nullptr;
};

class PlayerWaitsTest : public testkit::MissionScriptFixture {
protected:
    PlayerWaitsTest()
    {
        // The ammunition class is defined along with the gun because the gun's fire mode names it.
        // The 30 set as the gun's maximum is the quantity the backpack test later expects in its
        // ammunition child.
        definitions.Define("gun_ammo").Set("type", "ammunition");
        definitions.Define("gun")
            .Set("type", "weapon")
            .Set("fitsinhipholster", "true")
            .Set("firemode0_ammo_types", "gun_ammo")
            .Set("firemode0_ammo_max", "30");
        definitions.Define("rifle").Set("type", "inventoryobject").Set("fitsinhipholster", "true");
        definitions.Define("hugebox")
            .Set("type", "inventoryobject")
            .Set("icon_width", "10")
            .Set("icon_height", "10");
        player = build.Soldier({.guid = MissionScript::kOfflineAvatarId});
        host.player = player;
        // The client is reachable two ways, through the host and through the avatar. The last part
        // of the equip test clears only the host's pointer, so the two links have to stay
        // separate.
        client = std::make_unique<HoldingClient>(player);
        host.playerClient = client.get();
        player->mClientObject = client.get();
    }
    ~PlayerWaitsTest() override
    {
        // The script engine goes first, while the player and client its events may look at still
        // exist. The avatar's link is cleared next, because the client is a member of this class
        // and is destroyed before the base fixture is.
        MissionScript::Destroy();
        player->mClientObject = nullptr;
    }
    // The lines, then a wait that never ends: the script never ends, so its end never resets the objects.
    void Lesson(const std::string& lines)
    {
        StartScript("$begin lesson\n" + lines + "$unpack never_unpacked\n$end\n");
        // A wait line makes two events, a companion and then the wait itself, so the closing
        // "$unpack" takes the last two places. With the eleven events of DescribeTexts these are
        // indexes 9 and 10.
        const std::vector<ScriptEvent*>& events = engine->rootEvent->GetChildren();
        holdTime = events[events.size() - 2];
        hold = events.back();
    }
    // Whether the script still runs after the frames.
    // Whether the lesson's lines still hold the walk after the frames.
    bool Waits(int frames = 3)
    {
        RunFrames(frames, 0.05f);
        // Arriving at either event of the closing pair means the lesson's own lines are done.
        // Checking only the last one would report a wait while the walk was still on its
        // companion.
        return engine->currentEvent != holdTime && engine->currentEvent != hold;
    }

    Avatar* player = nullptr;
    ScriptEvent* holdTime = nullptr;
    ScriptEvent* hold = nullptr;
    std::unique_ptr<HoldingClient> client;
};

TEST_F(PlayerWaitsTest, EachSlotWaitEndsWhenItsSlotNamesTheTargetInAnyCase)
{
    // Each keyword is paired with the index in nameSlots that its wait reads. The test writes the
    // slot directly, so no game object has to cause the event.
    const struct {
        const char* keyword;
        size_t slot;
    } cases[] = {{"$use", 0}, {"$add_shortcut", 5}, {"$mount", 4}, {"$unpack", 7}, {"$wait_close", 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        Lesson(std::string(c.keyword) + " Crate\n");
        // A filled slot is not enough: "box" must leave the wait in place, while "CRATE" ends it
        // although the line spells it "Crate".
        engine->nameSlots[c.slot] = InternedName("box");
        EXPECT_TRUE(Waits());
        engine->nameSlots[c.slot] = InternedName("CRATE");
        EXPECT_FALSE(Waits());
        // The closing "$unpack" keeps the script running, so it is reset before the next case
        // starts its own.
        engine->Reset();
    }
}

TEST_F(PlayerWaitsTest, ArmorComparesOnlyTheFirstThreeLetters)
{
    // Both names are cut to at most three letters and compared without case. "TRMxyz" and
    // "trmlite" both become "trm" and match; "tr" stays two letters long, so it matches "TR" but
    // not "trm", whichever side is the shorter.
    const struct {
        const char* target;
        const char* worn;
        bool ends;
    } cases[] = {{"TRMxyz", "trmlite", true}, {"trm", "trmhev", true}, {"trh", "trmlite", false},
                 {"tr", "trmlite", false},    {"tr", "TR", true},      {"trmlite", "tr", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " / " + c.worn);
        Lesson(std::string("$armor ") + c.target + "\n");
        engine->nameSlots[2] = InternedName(c.worn);
        EXPECT_EQ(Waits(), !c.ends);
        engine->Reset();
    }
}

TEST_F(PlayerWaitsTest, ArmorEndsWhenThePlayerPutsOnArmourOfThoseLetters)
{
    // The heavy suit needs its own definition before the player can change into it. Its name
    // shares "trh" with the target "TRHxx", and the test fills no slot by hand, so the change of
    // armour itself must reach the wait.
    definitions.Define("trhev").Set("armortype", "heavy").Set("inventory_x_dim", "9").Set("inventory_y_dim", "5");
    Lesson("$armor TRHxx\n");
    EXPECT_TRUE(Waits()) << "the player starts in trmlite";
    player->SetArmorType(Avatar::kArmorHeavy, 0);
    EXPECT_FALSE(Waits());
}

TEST_F(PlayerWaitsTest, GetNamingAClassTwiceNeedsTwoPickupsUnlessTheClassIsHeld)
{
    // Into the backpack: each pickup counts once.
    Lesson("$get rifle RIFLE\n");
    // Slots from 6 up belong to the backpack, slots 0 and 1 are the hip holsters. The first pickup
    // accounts for one of the two names only, so the wait goes on until the second.
    build.Carry(player, "rifle", 6);
    EXPECT_TRUE(Waits());
    build.Carry(player, "rifle", 8);
    EXPECT_FALSE(Waits());

    // Into a holster: the holstered class also satisfies the second name a frame later.
    Lesson("$get rifle rifle\n");
    build.Carry(player, "rifle", 0);
    // Four frames instead of the usual three leave room for the second name, which is satisfied
    // one frame after the first.
    EXPECT_FALSE(Waits(4));
}

TEST_F(PlayerWaitsTest, EquipWaitsUntilThePlayerHoldsAnObjectOfTheClass)
{
    // Both objects sit in holsters from the start, so carrying the class is shown not to be
    // enough; only what the client reports as held counts.
    GameObject* rifle = build.Carry(player, "rifle", 0);
    GameObject* gun = build.Carry(player, "gun", 1);
    Lesson("$equip Rifle\n");
    EXPECT_TRUE(Waits()) << "nothing held";
    client->held = gun;
    EXPECT_TRUE(Waits());
    client->held = rifle;
    EXPECT_FALSE(Waits());
    // Without the player's client object it waits.
    Lesson("$equip rifle\n");
    // The client still holds the rifle and the avatar still points to it. The missing host pointer
    // alone keeps this wait from ending.
    host.playerClient = nullptr;
    EXPECT_TRUE(Waits());
}

TEST_F(PlayerWaitsTest, AddInventoryOfflinePutsAWeaponInTheFirstFreeHolsterElseTheBackpack)
{
    Lesson("$add_inventory gun\n");
    EXPECT_FALSE(Waits());
    GameObject* first = player->GetChildAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetClassName(), "gun");

    // With both hip holsters taken it goes to the first free place of the backpack, with its ammunition.
    build.Carry(player, "rifle", 1);
    Lesson("$add_inventory gun\n");
    EXPECT_FALSE(Waits());
    GameObject* packed = nullptr;
    // The search starts at 6 to pass over the holsters, and empty places give null. The slot index
    // checked below then proves that the gun took the first backpack place, not just any.
    for (uint32_t slot = 6; slot < player->mChildren.size() && packed == nullptr; ++slot)
        packed = player->GetChildAt(slot);
    ASSERT_NE(packed, nullptr);
    EXPECT_STREQ(packed->GetClassName(), "gun");
    EXPECT_EQ(packed->mSlotIndex, 6u);
    GameObject* ammo = packed->GetChildAt(0);
    ASSERT_NE(ammo, nullptr);
    EXPECT_STREQ(ammo->GetClassName(), "gun_ammo");
    EXPECT_EQ(ammo->GetQuantity(), 30);
}

TEST_F(PlayerWaitsTest, AddInventoryOfAnItemThatFitsNowhereLeavesNothingInTheWorld)
{
    // The count is taken before the line runs, so an item that was made for the player and then
    // left behind when no place was found would show as a higher number.
    const size_t before = objects.GetObjectsByGuid().Count();
    Lesson("$add_inventory hugebox\n");
    EXPECT_FALSE(Waits());
    const size_t after = objects.GetObjectsByGuid().Count();
    EXPECT_EQ(after, before);
}

TEST_F(PlayerWaitsTest, AddInventoryOnlineAsksTheWorldServer)
{
    testkit::CapturingVlComm comm;
    host.connected = true;
    host.comm = &comm;
    Lesson("$add_inventory gun\n");
    EXPECT_FALSE(Waits());
    EXPECT_EQ(comm.Types(), std::vector<int>{139});
    // The empty first holster tells the online path from the offline one, which would have put the
    // gun there.
    EXPECT_EQ(player->GetChildAt(0), nullptr) << "nothing is made here";
}

TEST_F(PlayerWaitsTest, DescribeTexts)
{
    Lesson("$use crate 500\n$get a b\n$equip gun\n$wait_close Page.Sub\n$add_inventory gun\n");
    std::vector<std::string> texts;
    for (ScriptEvent* event : engine->rootEvent->GetChildren())
        texts.push_back(event->Describe());
    // Four waits make two events each, "$add_inventory" makes one and the closing "$unpack" two: 8
    // + 1 + 2 = 11. That is why the waits stand at the odd indexes 1 to 7 and "$add_inventory" at
    // 8.
    ASSERT_EQ(texts.size(), 11u);
    EXPECT_EQ(texts[1], "Waiting On: \n\t-> $use Object Name: crate");
    EXPECT_EQ(texts[3], "Waiting On: \n\t-> $get Object Name: a Object Name: b");
    EXPECT_EQ(texts[5], "Waiting On: \n\t-> $equip Waiting to Equip: gun");
    EXPECT_EQ(texts[7], "Waiting On: \n\t-> $wait_close Waiting to close HUD Page: Page.Sub");
    EXPECT_EQ(texts[8], "$add_inventory Waiting to add this inventory object: gun");
}

} // namespace
