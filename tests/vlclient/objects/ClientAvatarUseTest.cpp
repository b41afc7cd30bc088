// The player's avatar using vehicles and items and working its holsters: the place of a vehicle it reaches
// by distance, the refusals, the use that waits for the held item to go away, and the draws and put-aways,
// with the requests decoded from the bytes the world connection writes and the HUD's texts written down.
#include "../vehicles/support/VehicleFixture.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/GameObjectState.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/Weapon.h"
#include "messages/MessageTypes.h"
#include "messages/MountMessages.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "testkit/vlclient/FakeMissionScriptHost.h"
#include "testkit/vlclient/StubHUD.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/scripting/MissionScript.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;

class ClientAvatarUseTest : public testing::Test, public testkit::VehicleFixture {
protected:
    ClientAvatarUseTest()
    {
        definitions.Define("trmdef").Set("type", "avatar");
        definitions.Define("trmlite").Set("armortype", "lite_armor");
        definitions.Define("trhev_antipersonnel").Set("armortype", "heavy");
        definitions.Define("pistol").Set("type", "weapon").Set("equiptime", "500").Set("holstertime", "400");
        definitions.Define("tower").Set("type", "building");
        host.offlineTraining = false;
        host.hud = &hud;
        host.comm = &comm;
    }

    // A vehicle class with its trunk, its driver's mount zone and a deploy-only equipment zone at those
    // offsets (ahead, left and right of its centre along the axes).
    void DefineVehicle(const std::string& name, float trunk, float mount, float equipment)
    {
        definitions.Define(name)
            .Set("type", "vehicle")
            .Set("useradius", "10")
            .Set("trunklocation", std::to_string(trunk) + " 0 0")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true")
            .Set("mountzone1_mountpointindexes", "1")
            .Set("mountzone1_location", "0 " + std::to_string(mount) + " 0")
            .Set("equipmentmountpoint1_name", "tube_mount")
            .Set("equipmentmountzone1_location", "0 -" + std::to_string(equipment) + " 0")
            .Set("equipmentmountzone1_equipmentmountpointindexes", "1");
    }
    // The player's avatar at the origin, of empire 0, in light armour.
    ClientAvatar& Player()
    {
        if (manager == nullptr)
            Start();
        GameObject* generic = Create("trmdef");
        auto* avatar = dynamic_cast<ClientAvatar*>(generic->mClientObject);
        avatar->SetClientFlags(ClientGameObject::kFlagPlayer, true);
        AvatarOf(*avatar).mEmpire = 0;
        AvatarOf(*avatar).SetArmorType(Avatar::kArmorLite, 0);
        host.controlled = avatar;
        host.playerObject = generic;
        return *avatar;
    }
    Vehicle& Place(const char* className, int32_t empire = 0)
    {
        GameObject* vehicle = Create(className);
        vehicle->mEmpire = empire;
        vehicle->SetPosition({0.0f, 0.0f, 0.0f});
        return *static_cast<Vehicle*>(vehicle);
    }
    // A pistol in the avatar's holster slot.
    GameObject& Holster(ClientAvatar& avatar, int32_t slot)
    {
        GameObject* pistol = Create("pistol");
        EXPECT_TRUE(AvatarOf(avatar).AddChild(pistol, static_cast<uint32_t>(slot)));
        return *pistol;
    }
    // The scheduler run the milliseconds on.
    void Run(uint32_t ms)
    {
        now += ms;
        scheduler.RunUntil(now);
    }
    static Avatar& AvatarOf(ClientAvatar& avatar) { return *avatar.GetAvatar(); }
    std::vector<int> SentTypes() const { return comm.Types(); }
    void Clear()
    {
        comm.sent.clear();
        hud.Clear();
        journal.clear();
    }

    testkit::RecordingStubHUD hud;
    testkit::CapturingVlComm comm;
    uint32_t now = 0;
};

// The trunk is taken only when strictly nearest; of a mount zone and an equipment zone at the same distance
// the equipment zone is.
TEST_F(ClientAvatarUseTest, TheTrunkMountOrEquipmentPointNearestTheSoldierIsUsed)
{
    struct Case {
        const char* name;
        float trunk, mount, equipment;
        int sent;              // the request's type, -1 none
        const char* shown;     // the HUD's timed message, or null
        const char* printed;   // the chat line, or null
    };
    const Case cases[] = {
        {"v_trunk", 1.0f, 2.0f, 2.0f, PPT_USEITEM, nullptr, nullptr},
        {"v_tie_trunk_mount", 1.0f, 1.0f, 2.0f, PPT_MOUNTVEHICLE, nullptr, nullptr},
        {"v_mount", 2.0f, 1.0f, 1.5f, PPT_MOUNTVEHICLE, nullptr, nullptr},
        {"v_tie_mount_equipment", 2.0f, 1.0f, 1.0f, -1, nullptr, "(@VehicleMustBeDeployed)"},
        {"v_far", 3.0f, 3.0f, 3.0f, -1, "(@TooFarFromObject)", nullptr},
    };
    for (const Case& c : cases)
        DefineVehicle(c.name, c.trunk, c.mount, c.equipment);
    ClientAvatar& avatar = Player();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vehicle& vehicle = Place(c.name);
        Clear();
        avatar.ReleaseEvents();
        EXPECT_EQ(avatar.UseObject(&vehicle), c.sent != -1);
        EXPECT_EQ(SentTypes(), c.sent == -1 ? std::vector<int>{} : std::vector<int>{c.sent});
        EXPECT_EQ(hud.shown, c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
        EXPECT_EQ(hud.chat, c.printed ? std::vector<std::string>{c.printed} : std::vector<std::string>{});
        if (c.sent == PPT_MOUNTVEHICLE) {
            auto request = comm.Last<MountVehicleMessage>();
            ASSERT_NE(request, nullptr);
            EXPECT_EQ(request->GetMountingGuid(), avatar.GetGuid());
            EXPECT_EQ(request->GetVehicleGuid(), vehicle.GetGuid());
            EXPECT_EQ(request->GetSeat(), 0) << "the driver's seat, the vehicle's first";
        }
        manager->RemoveObject(&vehicle, true);
        manager->Update(0.1f);
    }
}

TEST_F(ClientAvatarUseTest, RefusalsComeInOrderAndSendNothing)
{
    DefineVehicle("jeep", 3.0f, 1.0f, 3.0f);
    ClientAvatar& avatar = Player();
    Vehicle& vehicle = Place("jeep");

    avatar.HoldEvents(1.0f);
    EXPECT_FALSE(avatar.UseObject(&vehicle));
    EXPECT_THAT(hud.shown, ElementsAre("(@Busy)"));
    avatar.ReleaseEvents();

    Clear();
    vehicle.SetVelocity({3.0f, 0.0f, 0.0f});
    EXPECT_FALSE(avatar.UseObject(&vehicle));
    EXPECT_THAT(hud.shown, ElementsAre("(@TooFastToMount)"));
    vehicle.SetVelocity({0.0f, 0.0f, 0.0f});

    Clear();
    vehicle.SetPosition({20.0f, 0.0f, 0.0f});
    EXPECT_FALSE(avatar.UseObject(&vehicle));
    EXPECT_THAT(hud.shown, ElementsAre("(@TooFarFromObject)")) << "beyond the vehicle's use radius";
    EXPECT_TRUE(SentTypes().empty());
}

// The use waits for the put-away of the held pistol: the request goes when the put-away is over, and not
// at all when the vehicle is deleted meanwhile.
TEST_F(ClientAvatarUseTest, AHeldItemIsPutAwayFirstAndDeletingTheVehicleCancelsTheUse)
{
    DefineVehicle("jeep", 3.0f, 1.0f, 3.0f);
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted meanwhile" : "kept");
        ClientAvatar& avatar = Player();
        GameObject& pistol = Holster(avatar, 1);
        AvatarOf(avatar).SetHeldObject(&pistol);
        avatar.ReleaseEvents(); // the draw's hold is over
        Vehicle& vehicle = Place("jeep");
        Clear();
        EXPECT_FALSE(avatar.UseObject(&vehicle));
        EXPECT_TRUE(SentTypes().empty());
        EXPECT_EQ(avatar.GetPendingUseTarget(), &vehicle);
        EXPECT_EQ(AvatarOf(avatar).GetHeldObject(), nullptr) << "the put-away command ran";
        if (deleted) {
            manager->RemoveObject(&vehicle, true);
            manager->Update(0.1f);
            EXPECT_EQ(avatar.GetPendingUseTarget(), nullptr);
        }
        Run(300);
        EXPECT_TRUE(SentTypes().empty()) << "the put-away takes 0.4 s";
        Run(200);
        EXPECT_EQ(SentTypes(), deleted ? std::vector<int>{} : std::vector<int>{PPT_MOUNTVEHICLE})
            << testing::PrintToString(hud.shown) << testing::PrintToString(journal);
        EXPECT_EQ(avatar.GetPendingUseTarget(), nullptr);
    }
}

TEST_F(ClientAvatarUseTest, AnotherEmpiresVehicleInABuildingIsRefusedOnlineWithItsClassAndMountedOffline)
{
    DefineVehicle("jeep", 3.0f, 1.0f, 3.0f);
    ClientAvatar& avatar = Player();
    Vehicle& vehicle = Place("jeep", 1);
    GameObject* tower = Create("tower");
    ASSERT_TRUE(tower->AddChild(&vehicle, 0));
    vehicle.SetPosition({0.0f, 0.0f, 0.0f});

    EXPECT_FALSE(avatar.UseObject(&vehicle));
    EXPECT_THAT(hud.shown, ElementsAre("(@DifferingVehicleEmpire)"));
    EXPECT_TRUE(SentTypes().empty());

    Clear();
    host.offlineTraining = true;
    EXPECT_TRUE(avatar.UseObject(&vehicle));
    EXPECT_TRUE(Saw("mount locally " + std::to_string(avatar.GetGuid()) + " " + std::to_string(vehicle.GetGuid()) +
                    " 0"));
    EXPECT_EQ(vehicle.mEmpire, 0) << "the vehicle takes the soldier's empire";
}

// The left hip holster's pistol is drawn; once the draw is over the same action puts it away.
TEST_F(ClientAvatarUseTest, TheHolsterActionDrawsItsItemAndAgainPutsItAway)
{
    ClientAvatar& avatar = Player();
    GameObject& pistol = Holster(avatar, 1);
    avatar.OnActionPressed(ClientAvatar::kKeyUseLeftHipHolster);
    EXPECT_EQ(AvatarOf(avatar).GetHeldObject(), &pistol);
    EXPECT_EQ(avatar.GetCurrentHolster(), 1);
    Run(600);
    EXPECT_FALSE(avatar.HasControlFlag(AvatarFlags::kControlDrawPending));
    avatar.OnActionPressed(ClientAvatar::kKeyUseLeftHipHolster);
    avatar.ReleaseEvents();
    EXPECT_EQ(AvatarOf(avatar).GetHeldObject(), nullptr);
    EXPECT_EQ(avatar.GetCurrentHolster(), -1);
}

// The knife key draws the knife with the armour's knife equip animation, crouched with its crouched form; the
// second press puts it away with the knife's holster animation, crouched its crouched form.
TEST_F(ClientAvatarUseTest, TheKnifeIsDrawnAndPutAwayWithItsCrouchedAnimationsWhenCrouched)
{
    definitions.Define("blade").Set("type", "weapon").Set("is_a_knife", "true").Set("animationtype", "base");
    // The animation indices the soldier's body was told to play, in order.
    const auto played = [&] {
        std::vector<int> indices;
        for (const std::string& line : journal) {
            int index = -1;
            char system[64] = {};
            if (std::sscanf(line.c_str(), "engine TriggerAnimation %63s %d", system, &index) == 2)
                indices.push_back(index);
        }
        return indices;
    };
    struct Case {
        bool crouched;
        int draw, putAway;
    };
    for (const Case c : {Case{false, 257, 259}, Case{true, 258, 260}}) {
        SCOPED_TRACE(c.crouched ? "crouched" : "standing");
        ClientAvatar& avatar = Player();
        Avatar& generic = AvatarOf(avatar);
        GameObject* knife = Create("blade");
        ASSERT_TRUE(generic.AddChild(knife, 4));
        if (c.crouched)
            generic.mAvatarFlags |= Avatar::kAvatarCrouching;
        Clear();
        avatar.OnActionPressed(ClientAvatar::kKeyUseKnifeHolster);
        ASSERT_EQ(generic.GetHeldObject(), knife);
        EXPECT_THAT(played(), ElementsAre(c.draw));
        Run(2000);
        avatar.ReleaseEvents();
        Clear();
        avatar.OnActionPressed(ClientAvatar::kKeyUseKnifeHolster);
        avatar.ReleaseEvents();
        EXPECT_EQ(generic.GetHeldObject(), nullptr);
        EXPECT_THAT(played(), testing::Contains(c.putAway));
    }
}

TEST_F(ClientAvatarUseTest, HeavyArmourAndAWeaponMidShotLeaveTheHolstersAlone)
{
    ClientAvatar& avatar = Player();
    GameObject& pistol = Holster(avatar, 1);
    Holster(avatar, 0);
    AvatarOf(avatar).SetArmorType(Avatar::kArmorHeavy, Avatar::kArmorSubtypeAntiPersonnel);
    avatar.UseHolster(1);
    EXPECT_EQ(AvatarOf(avatar).GetHeldObject(), nullptr);

    AvatarOf(avatar).SetArmorType(Avatar::kArmorLite, 0);
    AvatarOf(avatar).SetHeldObject(&pistol);
    static_cast<Weapon&>(pistol).mWeaponState |= Weapon::kStateFiring;
    avatar.UseHolster(0);
    EXPECT_EQ(AvatarOf(avatar).GetHeldObject(), &pistol);
}

// Offline a REK on a capture terminal starts the mission script's hack for 15 s, on any other target for 5 s;
// online the use only goes to the server.
TEST_F(ClientAvatarUseTest, AREKUsedOfflineStartsTheMissionScriptsHackForItsTarget)
{
    definitions.Define("rek").Set("type", "rek");
    definitions.Define("capture").Set("type", "capture_terminal");
    definitions.Define("small_lock").Set("type", "lock_small");
    ClientAvatar& avatar = Player();
    testkit::FakeMissionScriptHost scriptHost;
    scriptHost.player = avatar.GetGameObject();
    MissionScript::Destroy();
    MissionScript::SetHost(&scriptHost);
    MissionScript* script = MissionScript::Instance();
    GameObject* rek = Create("rek");
    struct Case {
        const char* target;
        bool offline;
        uint32_t hackMs;
    };
    const Case cases[] = {{"capture", true, 15000}, {"small_lock", true, 5000}, {"capture", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + (c.offline ? " offline" : " online"));
        host.offlineTraining = c.offline;
        script->CancelHack();
        script->hackDurationMs = 0;
        AvatarOf(avatar).mStates.RemoveState(kStateHacking);
        Clear();
        GameObject* target = Create(c.target);
        EXPECT_TRUE(avatar.UseItemOnObject(target, rek, 1));
        EXPECT_EQ(script->hackDurationMs, c.hackMs);
        EXPECT_EQ(script->hackTarget, c.hackMs != 0 ? target : nullptr);
        EXPECT_THAT(SentTypes(), ElementsAre(PPT_USEITEM));
    }
    MissionScript::Destroy();
    MissionScript::SetHost(nullptr);
}

// Offline an item picked up goes to the first free holster it fits that the armour has, though no higher slot
// was ever filled, else to the inventory's first free place; a weapon comes with its fire modes' ammunition.
// Online only the request goes.
TEST_F(ClientAvatarUseTest, AnItemPickedUpOfflineTakesTheFirstFreeHolsterThatFitsElseTheGrid)
{
    definitions.Define("trmlite")
        .Set("inventory_x_dim", "9")
        .Set("inventory_y_dim", "6")
        .Set("hasrightbackholster", "false");
    definitions.Define("sidearm_ammo").Set("type", "ammunition");
    definitions.Define("sidearm")
        .Set("type", "weapon")
        .Set("fitsinhipholster", "true")
        .Set("firemode0_ammo_types", "sidearm_ammo")
        .Set("firemode0_ammo_max", "12");
    definitions.Define("long_rifle").Set("type", "weapon").Set("animationtype", "rifle");
    definitions.Define("box").Set("type", "inventoryobject");
    ClientAvatar& avatar = Player();
    Avatar& generic = AvatarOf(avatar);
    Holster(avatar, 0);
    ASSERT_EQ(generic.mChildren.size(), 1u) << "nothing above the right hip yet";

    GameObject* box = Create("box");
    host.offlineTraining = false;
    EXPECT_TRUE(avatar.UseItemOnObject(box, nullptr, 0));
    EXPECT_THAT(SentTypes(), ElementsAre(PPT_PICKUPITEM));
    EXPECT_EQ(box->mParent, nullptr) << "online the server moves it";

    // Made before the pickups, which make the sidearm's ammunition under the next local guid.
    GameObject* sidearm = Create("sidearm");
    GameObject* rifle = Create("long_rifle");
    host.offlineTraining = true;
    Clear();
    EXPECT_TRUE(avatar.UseItemOnObject(sidearm, nullptr, 0));
    EXPECT_EQ(sidearm->mParent, &generic);
    EXPECT_EQ(sidearm->mSlotIndex, 1u) << "the free left hip, the first pickup";
    const GameObject* ammo = sidearm->GetChildAt(0);
    ASSERT_NE(ammo, nullptr) << "fire mode 0's ammunition";
    EXPECT_STREQ(ammo->GetClassName(), "sidearm_ammo");
    EXPECT_EQ(ammo->GetQuantity(), 12);

    EXPECT_TRUE(avatar.UseItemOnObject(box, nullptr, 0));
    EXPECT_GE(box->mSlotIndex, 6u) << "fits no holster: the inventory";
    EXPECT_TRUE(avatar.UseItemOnObject(rifle, nullptr, 0));
    EXPECT_EQ(rifle->mSlotIndex, 3u) << "the armour has no right back holster";
    EXPECT_TRUE(SentTypes().empty());
}

// Seated, the seat's look hides the holstered items at the hip or at the back, or the whole soldier.
TEST_F(ClientAvatarUseTest, TheSeatsLookHidesTheHipOrBackHolstersOrTheWholeSoldier)
{
    struct Case {
        const char* look;
        bool hipShown, backShown, soldierShown;
    };
    const Case cases[] = {{"hidehip", false, true, true},
                          {"hideback", true, false, true},
                          {"hideavatar", false, false, false}, // the soldier hidden with all he carries
                          {"renderifcurrentchildin1stperson", true, true, true}};
    const auto drawn = [](GameObject& object) {
        return (object.mClientObject->GetClientFlags() & ClientGameObject::kFlagDraw) != 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look);
        const std::string className = std::string("car_") + c.look;
        definitions.Define(className)
            .Set("type", "vehicle")
            .Set("mountpoint1_name", "driver")
            .Set(std::string("mountpoint1_") + c.look, "true");
        ClientAvatar& avatar = Player();
        GameObject& hip = Holster(avatar, 1);
        GameObject& back = Holster(avatar, 2);
        avatar.ShowTree();
        Vehicle& car = Place(className.c_str());
        ASSERT_TRUE(car.AddChild(avatar.GetGameObject(), 0));
        avatar.MountSequence(&car, 0, true);
        EXPECT_EQ(drawn(hip), c.hipShown);
        EXPECT_EQ(drawn(back), c.backShown);
        EXPECT_EQ(drawn(*avatar.GetGameObject()), c.soldierShown);
    }
}

} // namespace
