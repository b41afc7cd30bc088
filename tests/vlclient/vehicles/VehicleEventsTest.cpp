// The client vehicle's reactions to its generic vehicle's events: who entered or left which seat in the chat,
// the damage effects and the controls by health level, auto-repair, power warnings for the driver, the deploy
// state's force field and sounds, and the objects it observes going away.
#include "vlclient/vehicles/ClientVehicle.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/Vehicle.h"
#include "testkit/MemoryFileSource.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/vehicles/DamageEffectGroup.h"
#include "vlclient/vehicles/DamageEffectSet.h"

#include "support/PlacedSoundFixture.h"
#include "support/VehicleFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// %1 takes the soldier's name and %2 the text of his role. The plain and "_self" lines are worded
// differently so that a test can tell which of them was chosen.
constexpr const char* kTexts = "@vehicle_enter_avatar=%1 boarded as %2\n"
                               "@vehicle_enter_avatar_self=%1 took the %2 seat\n"
                               "@vehicle_exit_avatar=%1 left the %2 seat\n"
                               "@vehicle_exit_avatar_self=%1 got out of the %2 seat\n"
                               "@driver=driver\n@gunner=gunner\n@passenger=passenger\n"
                               "@VehiclePowerNormal=power normal\n@VehiclePowerReducing=power reducing\n"
                               "@VehiclePowerCritical=power critical\n@VehiclePowerIsLost=power lost\n";

// The tests change the generic vehicle with AddChild() or SetHealth(), or hand an event straight
// to NotifyObjectChanged(), then read the client vehicle's reaction from the chat lines, its
// flags, its damage groups or the sounds played. Buggy() also calls Start(), so classes that a
// test needs besides the buggy and the trooper are defined before it.
class VehicleEventsTest : public testing::Test, public testkit::VehicleFixture {
protected:
    VehicleEventsTest() : strings(noFiles)
    {
        strings.Parse(kTexts);
        host.strings = &strings;
        definitions.Define("trooper").Set("type", "avatar");
        // One effect for each of the four damage groups, so that every health level has something
        // to make flicker.
        engine.packageEffects["pkg:buggy"] = {{"damage1a"}, {"damage2a"}, {"damage3a"}, {"damage4a"}};
    }

    // The buggy with health levels at 300, 200, 100 and 5 % of 1000, its state received.
    ClientVehicle& Buggy(std::initializer_list<std::pair<const char*, const char*>> extra = {})
    {
        // The last level is a share, not a health value: 0.05 of 1000 is 50, so a health of 60 is
        // still level 3 and 40 is level 4.
        testkit::DefinitionsFixture& buggy = DefineBuggy()
                                                 .Set("maxhealth", "1000")
                                                 .Set("criticalhealthvalue1", "300")
                                                 .Set("criticalhealthvalue2", "200")
                                                 .Set("criticalhealthvalue3", "100")
                                                 .Set("criticalhealthvaluelast_percentage", "0.05");
        // The extras are set after the defaults and before Start(), so they are part of the class
        // by the time the vehicle is made.
        for (const auto& [key, value] : extra)
            buggy.Set(key, value);
        Start();
        ClientVehicle* vehicle = MakeVehicle();
        EXPECT_NE(vehicle, nullptr);
        // A buggy whose state has not been received announces nothing, so the chat tests depend on
        // this.
        vehicle->GetGameObject()->SetStateReceived(true);
        vehicle->GetGameObject()->SetHealth(1000.0f);
        return *vehicle;
    }
    Avatar& Soldier(const char16_t* name)
    {
        // The cast holds because the constructor defines "trooper" with the type "avatar".
        auto* soldier = static_cast<Avatar*>(Create("trooper"));
        soldier->SetName(name);
        return *soldier;
    }
    // The chat lines since the last call.
    std::vector<std::string> Chat()
    {
        std::vector<std::string> lines;
        // Only journal entries that begin with "chat text " count, and substr(10) cuts off exactly
        // those ten characters. m_read then moves to the journal's end, so a bare Chat() call
        // discards what has been said so far. This relies on the journal only growing between
        // calls.
        for (size_t i = m_read; i < journal.size(); ++i)
            if (journal[i].rfind("chat text ", 0) == 0)
                lines.push_back(journal[i].substr(10));
        m_read = journal.size();
        return lines;
    }
    static bool Flickers(ClientVehicle& vehicle, uint32_t code)
    {
        const DamageEffectGroup* group = vehicle.GetDamageEffects()->GetGroup(code);
        // A group that does not exist counts as not flickering.
        return group != nullptr && group->IsFlickering();
    }
    static std::vector<uint32_t> Flickering(ClientVehicle& vehicle)
    {
        std::vector<uint32_t> codes;
        // The group of level n has the code 1 << (n - 1), so level 3 is code 4. The codes come
        // back in rising order, which lets tests compare the whole list.
        for (uint32_t code : {1u, 2u, 4u, 8u})
            if (Flickers(vehicle, code))
                codes.push_back(code);
        return codes;
    }

    // Declared before strings because members are built in this order and the map's constructor
    // takes this source.
    testkit::MemoryFileSource noFiles;
    VorlaneStringMap strings;

private:
    size_t m_read = 0;
};

TEST_F(VehicleEventsTest, SeatChangesAreAnnouncedOnlyWhenThePlayerIsConcerned)
{
    ClientVehicle& buggy = Buggy();
    Vehicle& vehicle = *buggy.GetVehicle();
    Avatar& player = Soldier(u"Ann");
    Avatar& other = Soldier(u"Bob");
    host.playerObject = &player;

    // Bob takes the gunner's seat of a buggy the player is not in: nothing.
    ASSERT_TRUE(vehicle.AddChild(&other, 1));
    EXPECT_TRUE(Chat().empty());
    vehicle.RemoveChild(&other);
    EXPECT_TRUE(Chat().empty());

    // The player drives: the "_self" line; then Bob boards and leaves: the plain lines, with his role.
    ASSERT_TRUE(vehicle.AddChild(&player, 0));
    // Seat 0 fills %2 with "driver", and since Ann is the player the "_self" text is used: "%1
    // took the %2 seat" becomes this line.
    EXPECT_EQ(Chat(), (std::vector<std::string>{"Ann took the driver seat"}));
    EXPECT_TRUE(buggy.HasStateFlag(ClientVehicle::kStateHasDriver));
    EXPECT_EQ(host.chaseMinimum, 6.0f) << "the class's \"mincamdist\"";
    ASSERT_TRUE(vehicle.AddChild(&other, 1));
    EXPECT_EQ(Chat(), (std::vector<std::string>{"Bob boarded as passenger"}));
    // Bob leaves while Ann is still aboard; with her gone his exit would go unannounced, as in the
    // first part.
    vehicle.RemoveChild(&other);
    EXPECT_EQ(Chat(), (std::vector<std::string>{"Bob left the passenger seat"}));
    vehicle.RemoveChild(&player);
    // The player's own exit is announced although she is no longer in the vehicle afterwards.
    EXPECT_EQ(Chat(), (std::vector<std::string>{"Ann got out of the driver seat"}));
    EXPECT_FALSE(buggy.HasStateFlag(ClientVehicle::kStateHasDriver));

    // A buggy whose state has not come yet says nothing.
    vehicle.SetStateReceived(false);
    ASSERT_TRUE(vehicle.AddChild(&player, 0));
    EXPECT_TRUE(Chat().empty());
}

TEST_F(VehicleEventsTest, AVehicleParkedInABuildingAnnouncesNothing)
{
    definitions.Define("garage").Set("type", "building");
    ClientVehicle& buggy = Buggy();
    GameObject* garage = Create("garage");
    ASSERT_NE(garage, nullptr);
    // The buggy's state is received and the player herself takes the driver's seat, so its place
    // inside the building is what keeps the chat empty.
    ASSERT_TRUE(garage->AddChild(buggy.GetGameObject(), 0));
    Avatar& player = Soldier(u"Ann");
    host.playerObject = &player;
    ASSERT_TRUE(buggy.GetVehicle()->AddChild(&player, 0));
    EXPECT_TRUE(Chat().empty());
}

TEST_F(VehicleEventsTest, HealthLevelsStartAndStopTheirDamageGroups)
{
    ClientVehicle& buggy = Buggy();
    Vehicle& vehicle = *buggy.GetVehicle();
    Avatar& player = Soldier(u"Ann");
    host.playerObject = &player;
    ASSERT_TRUE(vehicle.AddChild(&player, 0));
    // Control and full throttle are set up first, so that their loss at level 4 shows as a change.
    buggy.SetControlled(true);
    ASSERT_TRUE(buggy.IsLocallyControlled());
    buggy.SetTargetThrottle(1.0f);

    // Straight from full to level 4: all four groups, and the local driver loses the controls.
    vehicle.SetHealth(40.0f);
    EXPECT_EQ(buggy.GetDamageLevel(), 4);
    EXPECT_EQ(Flickering(buggy), (std::vector<uint32_t>{1, 2, 4, 8}));
    EXPECT_TRUE(buggy.HasStateFlag(ClientVehicle::kStatePowerLost));
    EXPECT_TRUE(buggy.HasStateFlag(ClientVehicle::kStateControlsLimited));
    EXPECT_FALSE(buggy.IsLocallyControlled()) << "the server drives";
    EXPECT_EQ(buggy.GetTargetThrottle(), 0.0f);

    // Rising level by level stops the groups from the top; above level 1 all are out.
    const struct {
        float health;
        int32_t level;
        std::vector<uint32_t> flickering;
    } rises[] = {
        {60.0f, 3, {1, 2, 4}},
        {150.0f, 2, {1, 2}},
        {250.0f, 1, {1}},
        {301.0f, 0, {}},
    };
    for (const auto& rise : rises) {
        SCOPED_TRACE(rise.health);
        vehicle.SetHealth(rise.health);
        EXPECT_EQ(buggy.GetDamageLevel(), rise.level);
        EXPECT_EQ(Flickering(buggy), rise.flickering);
    }
    EXPECT_FALSE(buggy.HasStateFlag(ClientVehicle::kStatePowerLost));
    EXPECT_FALSE(buggy.HasStateFlag(ClientVehicle::kStateControlsLimited));
    EXPECT_TRUE(buggy.IsLocallyControlled()) << "handed back to the driver";

    // One jump from level 4 to full health stops every group at once.
    vehicle.SetHealth(10.0f);
    vehicle.SetHealth(1000.0f);
    EXPECT_EQ(buggy.GetDamageLevel(), 0);
    EXPECT_TRUE(Flickering(buggy).empty());

    // A drop to level 2 starts only groups 1 and 2.
    vehicle.SetHealth(180.0f);
    EXPECT_EQ(Flickering(buggy), (std::vector<uint32_t>{1, 2}));
    // Level 2 leaves the driver his controls, unlike level 4 above.
    EXPECT_TRUE(buggy.IsLocallyControlled());
}

TEST_F(VehicleEventsTest, AutoRepairEndsTheWreckAtHalfHealth)
{
    ClientVehicle& buggy = Buggy({{"hasautorepair", "TRUE"}});
    Vehicle& vehicle = *buggy.GetVehicle();
    vehicle.SetHealth(100.0f);
    // The flag is set by hand; the test is only about what clears it. Half of the 1000 maximum is
    // 500, so 499 must still leave the wreck.
    buggy.SetStateFlag(ClientVehicle::kStateWrecked, true);
    vehicle.SetHealth(499.0f);
    EXPECT_TRUE(buggy.HasStateFlag(ClientVehicle::kStateWrecked));
    vehicle.SetHealth(500.0f);
    EXPECT_FALSE(buggy.HasStateFlag(ClientVehicle::kStateWrecked)) << "exactly half";
}

TEST_F(VehicleEventsTest, PowerTextsGoOnlyToTheLocalDriver)
{
    ClientVehicle& buggy = Buggy();
    Vehicle& vehicle = *buggy.GetVehicle();
    Avatar& player = Soldier(u"Ann");
    Avatar& other = Soldier(u"Bob");
    host.playerObject = &player;
    // The event goes straight to the client vehicle with the new state as next; previous is 0 in
    // every call.
    auto power = [&](int32_t next) {
        StateTransitionEvent event(&vehicle, kEventVehiclePowerStateChanged, next, 0);
        buggy.NotifyObjectChanged(event);
    };

    // The player rides as gunner: no text.
    ASSERT_TRUE(vehicle.AddChild(&other, 0));
    ASSERT_TRUE(vehicle.AddChild(&player, 1));
    // Discards the boarding lines, so that the next check sees only power texts.
    Chat();
    power(2);
    EXPECT_TRUE(Chat().empty());
    vehicle.RemoveChild(&other);
    vehicle.RemoveChild(&player);
    ASSERT_TRUE(vehicle.AddChild(&player, 0));
    Chat();

    // States 0, 1 and 2 each have a text, while 4 and -1 have none and must pass silently. State 3
    // is sent separately below because it also sets flags, which must still be clear after this
    // loop.
    for (int32_t state : {0, 1, 2, 4, -1})
        power(state);
    EXPECT_EQ(Chat(), (std::vector<std::string>{"power normal", "power reducing", "power critical"}));
    EXPECT_FALSE(buggy.HasStateFlag(ClientVehicle::kStatePowerLost));
    power(3);
    EXPECT_EQ(Chat(), (std::vector<std::string>{"power lost"}));
    EXPECT_TRUE(buggy.HasStateFlag(ClientVehicle::kStatePowerLost));
    EXPECT_TRUE(buggy.HasStateFlag(ClientVehicle::kStateControlsLimited));
}

TEST_F(VehicleEventsTest, DeployStatesSwitchTheForceFieldOfTheMobileBaseOnly)
{
    // Defined before Buggy() because that call starts the fixture; MakeVehicle("ams") then finds
    // its class.
    DefineBuggy("ams");
    ClientVehicle& buggy = Buggy();
    ClientVehicle& ams = *MakeVehicle("ams");
    ams.GetGameObject()->SetStateReceived(true);
    Vehicle& vehicle = *ams.GetVehicle();
    auto deploy = [&](ClientVehicle& target, int32_t next, int32_t previous) {
        StateTransitionEvent event(target.GetGameObject(), kEventVehicleDeployStateChanged, next, previous);
        target.NotifyObjectChanged(event);
    };
    // State 3 is deployed, 2 deploying and 0 not deployed. The buggy gets the same move to 3
    // below, so only the class differs.
    deploy(ams, 3, 2);
    EXPECT_TRUE(ams.HasDriveFlag(ClientVehicle::kDriveForceFieldOn));
    deploy(buggy, 3, 2);
    EXPECT_FALSE(buggy.HasDriveFlag(ClientVehicle::kDriveForceFieldOn)) << "no dome but the mobile base's";
    deploy(ams, 0, 1);
    EXPECT_FALSE(ams.HasDriveFlag(ClientVehicle::kDriveForceFieldOn));
    deploy(ams, 2, 0);
    EXPECT_FALSE(ams.HasDriveFlag(ClientVehicle::kDriveForceFieldOn)) << "deploying, not yet deployed";

    // Arriving already deploying before its state came: it stands deployed.
    vehicle.SetStateReceived(false);
    // The same event as the last one above, but with the state not yet received it counts as
    // deployed and turns the field on.
    deploy(ams, 2, 0);
    EXPECT_TRUE(ams.HasDriveFlag(ClientVehicle::kDriveForceFieldOn));
    EXPECT_TRUE(ams.HasStateFlag(ClientVehicle::kStateZoneMarkersRefresh));
}

TEST_F(VehicleEventsTest, AnObservedObjectDestroyedIsLetGoButItsContactRecordStays)
{
    ClientVehicle& buggy = Buggy();
    Avatar& soldier = Soldier(u"Able");
    buggy.SetRotatedChild(&soldier);
    buggy.OnObjectContact(&soldier, {10.0f, 0.0f, 0.0f});
    ASSERT_EQ(buggy.GetContactCount(), 1u);
    // Only the event is delivered and the soldier himself still exists. The rotated child must be
    // dropped on the event alone.
    buggy.NotifyObjectChanged(GameObjectEvent(&soldier, kEventObjectDestroyed));
    EXPECT_EQ(buggy.GetRotatedChild(), nullptr);
    EXPECT_EQ(buggy.GetContactCount(), 1u) << "only a deletion takes the contact record";
}

TEST_F(VehicleEventsTest, ACloakingVehicleCloaksOnlyUnderADriverInStealthArmour)
{
    ClientVehicle& buggy = Buggy({{"cloak_isactive", "true"}});
    Vehicle& vehicle = *buggy.GetVehicle();
    Avatar& plain = Soldier(u"Able");
    Avatar& sneak = Soldier(u"Baker");
    // The armour is set before he boards, since the cloak is judged as the driver takes his seat.
    sneak.SetArmorType(Avatar::kArmorStealth, 0);

    vehicle.StartCloaking(false);
    ASSERT_TRUE(vehicle.IsCloaking());
    // Boarding in stealth armour keeps the cloak, which shows that it is the plain soldier's
    // armour, not boarding as such, that ends it below.
    ASSERT_TRUE(vehicle.AddChild(&sneak, 0));
    EXPECT_TRUE(vehicle.IsCloaking());
    vehicle.RemoveChild(&sneak);
    ASSERT_TRUE(vehicle.AddChild(&plain, 0));
    EXPECT_FALSE(vehicle.IsCloaking());
}

TEST_F(VehicleEventsTest, DeployingAndUndeployingEachPlayTheirOwnSound)
{
    testkit::PlacedSoundFixture sound(host, {"rig_out.wav", "rig_in.wav"});
    ASSERT_TRUE(sound.opened);
    // Each sound is given as file, volume and range. The two differ in both numbers, so the checks
    // below can tell which one played.
    ClientVehicle& buggy = Buggy({{"sound_deploy", "rig_out.wav 0.5 30"}, {"sound_undeploy", "rig_in.wav 0.7 40"}});
    Vehicle& vehicle = *buggy.GetVehicle();
    auto deploy = [&](int32_t next, int32_t previous) {
        StateTransitionEvent event(&vehicle, kEventVehicleDeployStateChanged, next, previous);
        buggy.NotifyObjectChanged(event);
    };
    // A full cycle: 2 plays the deploy sound and 1 the undeploy sound, while reaching 3 or 0 is
    // silent, as is the last event, which changes nothing.
    deploy(2, 0);
    deploy(3, 2);
    deploy(1, 3);
    deploy(0, 1);
    deploy(0, 0);
    // Only the two moves sound: deploying the deploy sound (range 30), undeploying the undeploy sound (40).
    const auto played = sound.Sounds();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_FLOAT_EQ(played[0]->maximumDistance, 30.0f);
    EXPECT_FLOAT_EQ(played[0]->volume, 0.5f);
    EXPECT_FLOAT_EQ(played[1]->maximumDistance, 40.0f);
    EXPECT_FLOAT_EQ(played[1]->volume, 0.7f);
}

} // namespace
