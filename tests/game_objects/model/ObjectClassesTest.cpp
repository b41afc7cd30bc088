// The item, tool, creature and vehicle classes the factory makes: their kinds, the tools' target tests, the
// flight state in the state stream, the motion sensor, and the memberships that facility events give.
#include "game_objects/model/Building.h"
#include "game_objects/model/CaptureTerminal.h"
#include "game_objects/model/CarriedItems.h"
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/Tools.h"
#include "messages/MessageBitStream.h"

#include "support/AvatarFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ObjectClassesTest : public testkit::AvatarTestBase {
protected:
    // The base class already has a manager when this body runs, so the classes defined here reach
    // the factory only through the rebuild at the end. A new definition must go above that call.
    ObjectClassesTest()
    {
        definitions.Define("medkit_item").Set("type", "medkit");
        definitions.Define("boomer").Set("type", "boomer");
        definitions.Define("he_mine").Set("type", "he_mine");
        definitions.Define("sensor").Set("type", "motion_alarm_sensor_dest");
        definitions.Define("trigger").Set("type", "boomer_trigger");
        definitions.Define("launcher").Set("type", "heavy_weapon");
        definitions.Define("grenade").Set("type", "hand_grenade");
        // The two ammunition amounts differ so that a test can tell which fire mode was used.
        definitions.Define("med_app")
            .Set("type", "applicator")
            .Set("useradius", "4")
            .Set("heal_ammo_required", "7")
            .Set("self_heal_ammo_required", "3");
        definitions.Define("bank").Set("type", "bank").Set("useradius", "4");
        definitions.Define("nano").Set("type", "nano_dispenser").Set("useradius", "4");
        definitions.Define("rek").Set("type", "rek").Set("useradius", "4");
        definitions.Define("uplink").Set("type", "uplink_device");
        definitions.Define("creature").Set("type", "shifter");
        definitions.Define("mosquito").Set("type", "flightvehicle");
        definitions.Define("hover").Set("type", "hovervehicle");
        definitions.Define("repairable_buggy")
            .Set("type", "vehicle")
            .Set("maxhealth", "100")
            .Set("radius", "2")
            .Set("canberepairedbynanodispenser", "true");
        definitions.Define("facility").Set("type", "building").Set("basetype", "tech_plant");
        definitions.Define("capture").Set("type", "capture_terminal");
        RebuildManager();
    }

    // The cast is unchecked: T has to match the type in the class's definition. A failed creation
    // is reported and returned as null, so the caller must not rely on the object.
    template <class T = GameObject>
    T* Make(const char* className, uint16_t guid, const Vector3d& position = {})
    {
        GameObject* object = manager->Create(className, guid);
        EXPECT_NE(object, nullptr) << className;
        if (object != nullptr)
            object->SetPosition(position);
        return static_cast<T*>(object);
    }
    // A tool of the class held by a new avatar of the empire, in the fire mode.
    template <class T> T* Held(const char* className, Avatar* holder, uint32_t fireMode = 0)
    {
        // The tool's guid is the holder's plus 100, so avatar 1 gets tool 101. That allows one
        // tool for each holder, and a test must keep its other guids clear of these.
        T* tool = Make<T>(className, static_cast<uint16_t>(holder->mGuid + 100));
        holder->AddChild(tool, 0);
        tool->mFireMode = fireMode;
        return tool;
    }
};

TEST_F(ObjectClassesTest, TheFactoryMakesEachClassOfItsKinds)
{
    // Each row lists the codes of the base kinds as well as the class's own, because IsKindOf
    // answers for all of them: the trigger is 0, 5, 6 and 31 at once.
    const struct {
        const char* className;
        std::vector<GameObjectTypeId> codes;
        bool destructible;
    } rows[] = {
        {"medkit_item", {0, 5, 12}, false}, {"boomer", {0, 5, 30}, true},
        {"he_mine", {0, 5, 34}, true},      {"sensor", {0, 5, 41}, true},
        {"trigger", {0, 5, 6, 31}, false},  {"launcher", {0, 5, 6, 25}, false},
        {"grenade", {0, 5, 6, 37}, false},  {"med_app", {0, 5, 6, 13}, false},
        {"bank", {0, 5, 6, 29}, false},     {"nano", {0, 5, 6, 24}, false},
        {"rek", {0, 5, 6, 32}, false},      {"uplink", {0, 5, 6, 54}, false},
        {"creature", {0, 2}, false},        {"mosquito", {0, 3, 4}, true},
        {"hover", {0, 3, 27}, true},
    };
    uint16_t guid = 1;
    for (const auto& row : rows) {
        GameObject* object = Make(row.className, guid++);
        ASSERT_NE(object, nullptr) << row.className;
        for (GameObjectTypeId code : row.codes)
            EXPECT_TRUE(object->IsKindOf(code)) << row.className << " " << code;
        EXPECT_FALSE(object->IsKindOf(kGameObjectTypeMapObject)) << row.className;
        EXPECT_EQ(object->IsDestructible(), row.destructible) << row.className;
    }
    EXPECT_FALSE(Make("creature", 50)->mFlags & GameObject::kFlagAnchored) << "a creature starts unanchored";
}

TEST_F(ObjectClassesTest, EachToolDecidesItsOwnTargets)
{
    // The avatars stand on one line, so a distance is just the x value: the near friend is at 3,
    // the far one at 4, exactly the tools' use radius, and the enemy at 1, where only its empire
    // can rule it out.
    Avatar* medic = MakeAvatar("avatar", 1);
    medic->SetEmpire(0);
    Avatar* friendNear = MakeAvatar("avatar", 2);
    friendNear->SetEmpire(0);
    friendNear->SetPosition({3, 0, 0});
    Avatar* friendFar = MakeAvatar("avatar", 3);
    friendFar->SetEmpire(0);
    friendFar->SetPosition({4, 0, 0});
    Avatar* enemy = MakeAvatar("avatar", 4);
    enemy->SetEmpire(1);
    enemy->SetPosition({1, 0, 0});

    auto* applicator = Held<Applicator>("med_app", medic);
    EXPECT_FALSE(applicator->CanUseOn(friendNear)) << "a healthy friend";
    // One point of damage is enough to make each of them a candidate, which leaves distance and
    // empire to decide.
    friendNear->SetHealth(friendNear->mMaxHealth - 1);
    friendFar->SetHealth(friendFar->mMaxHealth - 1);
    enemy->SetHealth(enemy->mMaxHealth - 1);
    EXPECT_TRUE(applicator->CanUseOn(friendNear));
    EXPECT_FALSE(applicator->CanUseOn(friendFar)) << "nearer than the use radius only";
    EXPECT_FALSE(applicator->CanUseOn(enemy));
    EXPECT_FALSE(applicator->CanUseOn(nullptr));
    EXPECT_EQ(applicator->GetAmmoPerUse(), 7);
    // In this mode the target no longer matters. The near friend is still damaged, but the
    // undamaged medic is what counts, and once the medic is hurt even a null target is accepted.
    applicator->mFireMode = 1;
    EXPECT_FALSE(applicator->CanUseOn(friendNear)) << "self-heal: the holder must be damaged";
    EXPECT_EQ(applicator->GetAmmoPerUse(), 3);
    medic->SetHealth(medic->mMaxHealth - 1);
    EXPECT_TRUE(applicator->CanUseOn(nullptr));

    Avatar* engineer = MakeAvatar("avatar", 10);
    engineer->SetEmpire(0);
    auto* bank = Held<Bank>("bank", engineer);
    // The far friend at exactly 4 is accepted here but was refused by the applicator: the two
    // tools treat the boundary differently, and sharing one range check would break one of them.
    EXPECT_TRUE(bank->CanUseOn(friendFar)) << "the boundary is inside";
    EXPECT_FALSE(bank->CanUseOn(enemy));
    EXPECT_FALSE(bank->CanUseOn(Make("repairable_buggy", 60))) << "only avatars take armour";
    bank->mFireMode = 1;
    EXPECT_FALSE(bank->CanUseOn(nullptr)) << "no armour to repair on the holder";

    Avatar* mechanic = MakeAvatar("avatar", 20);
    mechanic->SetEmpire(0);
    auto* nano = Held<NanoDispenser>("nano", mechanic);
    // The reach grows by the target's radius, 4 + 2 = 6, so a buggy at 5.5 is within it and at 6.5
    // is not.
    GameObject* buggy = Make("repairable_buggy", 61, {5.5f, 0, 0});
    buggy->SetEmpire(0);
    EXPECT_FALSE(nano->CanUseOn(buggy)) << "a fully repaired vehicle of its own empire";
    buggy->SetHealth(50.0f);
    EXPECT_TRUE(nano->CanUseOn(buggy)) << "4 plus the buggy's radius 2";
    buggy->SetPosition({6.5f, 0, 0});
    EXPECT_FALSE(nano->CanUseOn(buggy));
    // Well within reach again and still damaged, so only the empire varies in the next checks.
    buggy->SetPosition({1, 0, 0});
    buggy->SetEmpire(-1);
    EXPECT_TRUE(nano->CanUseOn(buggy)) << "no empire";
    buggy->SetEmpire(1);
    EXPECT_FALSE(nano->CanUseOn(buggy));
    // This friend is damaged, near and of the same empire, so only its class can be the reason.
    EXPECT_FALSE(nano->CanUseOn(friendNear)) << "its class may not be repaired";

    Avatar* hacker = MakeAvatar("avatar", 30);
    auto* rek = Held<Rek>("rek", hacker);
    // The distance of 6 is exactly the use radius plus the buggy's radius, so this tool includes
    // the boundary. The buggy still belongs to empire 1, which doesn't stop it.
    buggy->SetPosition({6, 0, 0});
    EXPECT_TRUE(rek->CanUseOn(buggy));
    EXPECT_FALSE(rek->CanUseOn(nullptr));

    Avatar* commander = MakeAvatar("avatar", 40);
    // The device needs no target; the holder's command rank decides. In fire mode 0, rank 0 is too
    // low and rank 2 is enough.
    auto* uplink = Held<UplinkDevice>("uplink", commander, 0);
    EXPECT_FALSE(uplink->CanUseOn(nullptr)) << "rank 0 opens no ability";
    commander->SetCommandRank(2);
    EXPECT_TRUE(uplink->CanUseOn(nullptr));
    // Without a holder there is no rank to ask for, and the answer has to be false rather than a
    // failure.
    auto* loose = Make<UplinkDevice>("uplink", 41);
    EXPECT_FALSE(loose->CanUseOn(nullptr)) << "no holder";
}

TEST_F(ObjectClassesTest, TheFlightStateTravelsInEightBits)
{
    auto* from = Make<FlightVehicle>("mosquito", 1);
    auto* to = Make<FlightVehicle>("mosquito", 2);
    // Only the low eight bits travel: 300 - 256 = 44 arrives at the other vehicle.
    from->SetFlightState(300);
    MessageBitStream stream;
    from->WriteStateToStream(stream, false);
    journal.Clear();
    to->ReadStateFromStream(stream, false, false);
    EXPECT_EQ(to->GetFlightState(), 44);
    std::vector<std::string> flight;
    // Reading a state may raise other events too, so only the lines of the flight state event are
    // compared.
    for (const std::string& line : journal.Lines())
        if (line.rfind("L 120", 0) == 0)
            flight.push_back(line);
    EXPECT_EQ(flight, std::vector<std::string>{"L 120 #2 new=44 old=0"});

    // The same bits are read again into a vehicle that already has state 44, so nothing changes
    // and no event may follow.
    stream.SetReadPosition(0);
    journal.Clear();
    to->ReadStateFromStream(stream, false, false);
    for (const std::string& line : journal.Lines())
        EXPECT_NE(line.rfind("L 120", 0), 0u) << "an unchanged state raises nothing";
}

TEST_F(ObjectClassesTest, AMotionSensorStoresItsDetectionWithOrWithoutATarget)
{
    auto* sensor = Make<MotionAlarmSensor>("sensor", 1);
    journal.Clear();
    // A null target stores guid 0 but still records the time and raises the event.
    sensor->SetDetectedTarget(1234, nullptr);
    EXPECT_EQ(sensor->GetDetectedTargetGuid(), 0);
    EXPECT_EQ(sensor->GetDetectionTime(), 1234u);
    EXPECT_EQ(journal.Ids(), std::vector<int>{14});

    Avatar* intruder = MakeAvatar("avatar", 2);
    // The new time, 30, is lower than the stored 1234 and the detection is taken all the same.
    // With a target, the intruder is marked as detected as well.
    sensor->SetDetectedTarget(30, intruder);
    EXPECT_EQ(sensor->GetDetectedTargetGuid(), 2);
    EXPECT_TRUE(intruder->IsDetected());
}

TEST_F(ObjectClassesTest, WatchersBecomeMembersOfHackedTerminalsAndUnpoweredBuildings)
{
    // Terminal and building both start with empire 0, so the hack state of 1 set below differs
    // from the terminal's own empire, and the later 0 matches it again.
    auto* building = Make<Building>("facility", 1);
    auto* capture = Make<CaptureTerminal>("capture", 2);
    building->AddChild(capture, 0);
    building->SetEmpire(0);
    capture->SetEmpire(0);
    GameObject* vehicle = Make("repairable_buggy", 3);
    GameObject* sensor = Make("sensor", 4);
    // A vehicle and a sensor are both tried, as each has to react to these events. They must be
    // observing before the states change, since the memberships come from the events.
    for (GameObject* watcher : {vehicle, sensor}) {
        manager->StartObservingObject(watcher, capture, kEventHackStateChanged);
        manager->StartObservingObject(watcher, building, kEventBuildingPowerStateChanged);
    }

    capture->SetHackState(1, 1000, false);
    building->SetPowerState(Building::kUnpowered);
    // The whole set is compared, so an additional membership would fail just as a missing one
    // would.
    for (GameObject* watcher : {vehicle, sensor}) {
        EXPECT_EQ(watcher->mMembership, (std::set<int32_t>{144, 152})) << watcher->GetClassName();
    }
    // Undoing both states has to take both memberships away again and leave nothing behind.
    capture->SetHackState(0, 0, false);
    building->SetPowerState(0);
    for (GameObject* watcher : {vehicle, sensor})
        EXPECT_TRUE(watcher->mMembership.empty()) << watcher->GetClassName();
}

} // namespace
