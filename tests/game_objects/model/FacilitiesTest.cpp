// Buildings, their terminals, capture terminal and silo, and the facility registry, made by the factory from
// their definitions and driven through the setters the game session calls.
#include "game_objects/model/Building.h"
#include "game_objects/model/BuildingMountZone.h"
#include "game_objects/model/BuildingPath.h"
#include "game_objects/model/BuildingResourceSilo.h"
#include "game_objects/model/CaptureTerminal.h"
#include "game_objects/model/FacilityRegistry.h"
#include "game_objects/model/Terminal.h"

#include "support/ObjectModelFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testkit::ObjectModelTest;

// Defines a small set of buildings, terminals and other classes, makes objects from them, and
// checks their state, their events and the facility registry's answers. AddChild ties terminals to
// a building, which hands its empire down and watches them: a hack on a capture terminal (event
// 144) becomes the building's own (151). The registry follows buildings as they are made, change
// empire or power, and go, and for an amp station it writes the sphere upgrade back into the
// status bits of the empire's buildings. Tests clear the journal, or drain it with TakeIds, so
// that a comparison covers one step. NotifyMapObjectsLoaded stands for the end of map loading and
// must come after the objects that depend on it are made.
class FacilitiesTest : public ObjectModelTest {
protected:
    FacilitiesTest()
    {
        // Drops the manager the base set up before the definitions grow; the one made at the end
        // of this constructor is given the complete set.
        manager.reset();
        const auto building = [this](const char* name, const char* basetype) -> testkit::DefinitionsFixture& {
            return definitions.Define(name).Set("type", "building").Set("basetype", basetype);
        };
        // The values are picked for the tests below: radius 100 doubles to 200 with the upgrade,
        // and 5 respawn points times 1.5 is 7.5, which has to be rounded. "mine" is listed twice,
        // with counts 0 and 1, to show which entry counts. The two mount zones lie on different
        // axes, so turning the building changes which one is nearest to a point.
        building("amp", "amp_station")
            .Set("soi_radius", "100")
            .Set("soi_amp", "2")
            .Set("num_respawn_points", "5")
            .Set("respawn_point_amp", "1.5")
            .Set("max_deployable_type", "mine")
            .Set("max_deployable_count", "0")
            .Set("max_deployable_type3", "spitfire")
            .Set("max_deployable_count3", "2")
            .Set("max_deployable_type4", "mine")
            .Set("max_deployable_count4", "1")
            .Set("mountzone1_location", "10 0 0")
            .Set("mountzone2_location", "0 20 0");
        // A radius of 50 and no soi_amp, unlike the amp station.
        building("tech", "tech_plant").Set("soi_radius", "50");
        building("cryo", "cryo_facility");
        building("tower", "tower_a");
        building("bunker", "bunker_small");
        building("VT_Building_west", "vt_building");
        building("orbital_building_tr", "orbital_building");
        definitions.Define("capture").Set("type", "capture_terminal").Set("useradius", "5");
        // A maximum is given for amp stations alone, so a silo in a tower has a maximum of 0.
        definitions.Define("silo").Set("type", "resource_silo").Set("amp_station_max_resource_level", "500");
        definitions.Define("genbase").Set("type", "GS_genbase");
        definitions.Define("tube").Set("type", "respawn_tube");
        definitions.Define("order").Set("type", "order_terminal").Set("useradius", "5");
        definitions.Define("vterm").Set("type", "vehicle_terminal").Set("useradius", "5");
        definitions.Define("cert").Set("type", "cert_terminal").Set("useradius", "5");
        definitions.Define("spawnterm").Set("type", "spawn_terminal").Set("useradius", "5");
        definitions.Define("locker").Set("type", "locker").Set("useradius", "5");
        definitions.Define("medical").Set("type", "medical_terminal").Set("useradius", "5");
        definitions.Define("implant_iface").Set("type", "implant_terminal_interface");
        definitions.Define("main").Set("type", "main_terminal");
        definitions.Define("pad").Set("type", "vehicle_creation_pad");
        definitions.Define("mine").Set("type", "he_mine");
        definitions.Define("spitfire").Set("type", "generic");
        definitions.Define("gate").Set("type", "warpgate");
        definitions.Define("buggy").Set("type", "vehicle");
        // Made after the last Define, and given the listener anew, because the listener set on the
        // old manager went with it.
        manager = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        manager->listener = &listener;
    }

    template <class T = GameObject>
    T* Make(const char* className, uint16_t guid, const Vector3d& position = {})
    {
        // The cast to T below is unchecked: the caller must name a T that fits the definition's
        // type. A failure is reported with EXPECT because gtest's ASSERT macros need a function
        // returning void; the caller then gets null.
        GameObject* object = manager->Create(className, guid);
        EXPECT_NE(object, nullptr) << className;
        if (object != nullptr)
            object->SetPosition(position);
        return static_cast<T*>(object);
    }
    Building* MakeBuilding(const char* className, uint16_t guid, const Vector3d& position = {})
    {
        return Make<Building>(className, guid, position);
    }
    FacilityRegistry& Registry() { return *manager->GetFacilityRegistry(); }
    // The ids the listener received since the last call.
    std::vector<int> TakeIds()
    {
        // Copied before the clear, so the next call returns what came after this one.
        std::vector<int> ids = journal.Ids();
        journal.Clear();
        return ids;
    }
};

// --- Building -------------------------------------------------------------------------------------------

TEST_F(FacilitiesTest, ABuildingIsMadeOfItsKindWithItsMountZonesAndNameBits)
{
    Building* amp = MakeBuilding("amp", 1);
    // 0 and 7 are kinds that terminals share; 8 is the building's own.
    for (GameObjectTypeId code : {0, 7, 8})
        EXPECT_TRUE(amp->IsKindOf(code)) << code;
    EXPECT_FALSE(amp->IsKindOf(kGameObjectTypeTerminal));
    EXPECT_EQ(amp->GetBuildingType(), 1);
    // 0xA00 is 0x800 and 0x200: bit 11, and the bit saying that the building holds an empire. Both
    // are set from the start.
    EXPECT_EQ(amp->GetStatusBits(), 0xA00u);
    ASSERT_EQ(amp->GetMountZoneCount(), 2);
    EXPECT_EQ(amp->GetMountZone(0)->GetOwner(), amp);
    // Zone ids count from 1 as in the definition keys, indices from 0, so id 2 is index 1. An
    // index past the end gives null.
    EXPECT_EQ(amp->FindMountZoneById(2), amp->GetMountZone(1));
    EXPECT_EQ(amp->GetMountZone(2), nullptr);

    // The class name alone adds these bits; the definitions have no property for them.
    EXPECT_EQ(MakeBuilding("VT_Building_west", 2)->GetStatusBits(),
              0xA00u | Building::kStatusVirtualTraining);
    EXPECT_EQ(MakeBuilding("orbital_building_tr", 3)->GetStatusBits(), 0xA00u | Building::kStatusOrbital);

    // The nearest zone in world space: the building turned a quarter and moved.
    amp->SetPosition({100.0f, 0.0f, 0.0f});
    // 4096 is a quarter turn here, so a full turn is 16384. Zone 2 at (0, 20, 0) turns to (-20, 0,
    // 0) and moves to (80, 0, 0), exactly the point asked about. Zone 1 ends at (100, 10, 0),
    // about 22 away. Without the rotation neither zone would be at the point.
    amp->SetOrientation(EulerAngles16{0, 0, 4096});
    float distance = -1.0f;
    BuildingMountZone* zone = amp->FindNearestMountZone({80.0f, 0.0f, 0.0f}, distance);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetZoneNumber(), 2);
    EXPECT_NEAR(distance, 0.0f, 1e-3f);

    // A building without zones returns null and leaves the caller's distance as it was, so a
    // caller must test the pointer before reading it.
    float untouched = -1.0f;
    EXPECT_EQ(MakeBuilding("tower", 4)->FindNearestMountZone({}, untouched), nullptr);
    EXPECT_EQ(untouched, -1.0f);
}

TEST_F(FacilitiesTest, TheSphereOfInfluenceIsHorizontalWithItsBoundaryInside)
{
    Building* amp = MakeBuilding("amp", 1, {10.0f, 10.0f, 0.0f});
    // The centre is at x = 10 and the radius 100, so 110 lies exactly on the boundary and still
    // counts as inside; 110.1 is out.
    EXPECT_TRUE(amp->IsInSphereOfInfluence({110.0f, 10.0f, 0.0f}));
    EXPECT_TRUE(amp->IsInSphereOfInfluence({10.0f, 110.0f, 5000.0f})) << "height never matters";
    EXPECT_FALSE(amp->IsInSphereOfInfluence({110.1f, 10.0f, 0.0f}));
    amp->SetStatusBits(Building::kUpgradeSoi, true);
    // The upgrade bit multiplies the radius by soi_amp: 100 x 2. The boundary moves to x = 210 at
    // once.
    EXPECT_EQ(amp->GetSoiRadius(), 200.0f);
    EXPECT_TRUE(amp->IsInSphereOfInfluence({210.0f, 10.0f, 0.0f}));
}

TEST_F(FacilitiesTest, BenefitBitsSetTheUpgradesTheyStandFor)
{
    Building* amp = MakeBuilding("amp", 1);
    // The first four rows take the benefit bits one by one, and 0x3C is all four together: 0x23,
    // 0x0C, 0x10 and 0xC0 add up to 0xFF. The bits in 0x03 stand for no upgrade. Since that row
    // follows the full one, it also shows that a new value clears the upgrades of the old.
    const struct {
        uint32_t benefits;
        uint32_t upgrades;
    } rows[] = {
        {0x04, 0x01 | 0x02 | 0x20},
        {0x10, 0x04 | 0x08},
        {0x08, 0x10},
        {0x20, 0x40 | 0x80},
        {0x3C, 0xFF},
        {0x03, 0x00},
        {0x00, 0x00},
    };
    for (const auto& row : rows) {
        amp->SetBenefits(row.benefits);
        // The mask leaves out the two default bits in 0xA00, which aren't upgrades.
        EXPECT_EQ(amp->GetStatusBits() & 0xFFu, row.upgrades) << row.benefits;
        EXPECT_EQ(amp->GetBenefits(), row.benefits);
    }
    amp->SetBenefits(0x10);
    EXPECT_EQ(amp->GetRespawnPointCount(), 8) << "5 x 1.5 rounded to even";
}

TEST_F(FacilitiesTest, FacilityStatesRaiseTheirEventOnlyOnChange)
{
    Building* amp = MakeBuilding("amp", 1);
    journal.Clear();
    // 0 is the starting value of all three states, so these calls change nothing.
    amp->SetPowerState(0);
    amp->SetGeneratorState(0);
    amp->SetResourceState(0);
    EXPECT_TRUE(TakeIds().empty());
    amp->SetPowerState(1);
    amp->SetGeneratorState(3);
    amp->SetResourceState(2);
    amp->SetResourceState(4);
    EXPECT_EQ(TakeIds(), (std::vector<int>{152, 153, 154, 154}));
    // The previous state is the one before the last change: 0 to 2 to 4 leaves 2.
    EXPECT_EQ(amp->GetPreviousResourceState(), 2);
    EXPECT_EQ(amp->GetPreviousPowerState(), 0);

    amp->SetStatusBit11(true); // set by default
    EXPECT_TRUE(TakeIds().empty());
    amp->SetStatusBit11(false);
    EXPECT_EQ(TakeIds(), std::vector<int>{150});

    amp->SetEmpire(2);
    // The result tells whether the bit changed. Clearing it also takes the empire away, from 2 to
    // -1; the second call finds it already clear and returns false.
    EXPECT_TRUE(amp->SetHoldsEmpire(false)) << "0xA00 has the holds-empire bit";
    EXPECT_EQ(amp->mEmpire, -1);
    EXPECT_FALSE(amp->SetHoldsEmpire(false));
}

TEST_F(FacilitiesTest, ChildrenTakeTheBuildingsEmpireButTheCaptureTerminalKeepsItsOwn)
{
    Building* amp = MakeBuilding("amp", 1);
    // Set before any child is added, so the empires seen below come from AddChild itself.
    amp->SetEmpire(1);
    auto* capture = Make<CaptureTerminal>("capture", 2);
    // Differs from the building's empire 1, so keeping it can be told apart from taking it over.
    capture->SetEmpire(0);
    GameObject* generator = Make("genbase", 3);
    GameObject* tube = Make("tube", 4);
    auto* silo = Make<BuildingResourceSilo>("silo", 5);
    ASSERT_TRUE(amp->AddChild(capture, 0));
    ASSERT_TRUE(amp->AddChild(generator, 1));
    ASSERT_TRUE(amp->AddChild(tube, 2));
    ASSERT_TRUE(amp->AddChild(silo, 3));
    EXPECT_EQ(capture->mEmpire, 0);
    EXPECT_EQ(generator->mEmpire, 1);
    EXPECT_EQ(amp->GetCaptureTerminal(), capture);
    EXPECT_EQ(amp->GetGenerator(), generator);
    EXPECT_EQ(amp->GetSpawnTubes(), std::vector<GameObject*>{tube});
    EXPECT_EQ(silo->GetBuilding(), amp);
    // The maximum depends on the building's type, so the silo gets its 500 by being attached to an
    // amp station.
    EXPECT_EQ(silo->GetResourceLevel(), 500.0f) << "a silo starts full";
    EXPECT_EQ(silo->GetLevelTenths(), 10);
    EXPECT_TRUE(amp->HasUsableSpawnTube());
    // At 0 health the only tube no longer counts as usable, and the building answers so without
    // being told.
    tube->SetHealth(0.0f);
    EXPECT_FALSE(amp->HasUsableSpawnTube());

    // A capture terminal's hack is the building's: event 151 follows 144.
    journal.Clear();
    capture->SetHackState(2, 1000, false);
    // The terminal reports first, and the building raises its own event in answer. From here the
    // building counts as hacked by empire 2 and no longer operational.
    EXPECT_EQ(TakeIds(), (std::vector<int>{144, 151}));
    EXPECT_TRUE(amp->IsBuildingHacked());
    EXPECT_EQ(amp->GetHackingEmpire(), 2);
    EXPECT_FALSE(amp->IsOperational());

    // A new empire reaches every child, the capture terminal too.
    amp->SetEmpire(2);
    // A change of empire is stricter than AddChild, which let the capture terminal keep its own.
    EXPECT_EQ(capture->mEmpire, 2);
    EXPECT_EQ(silo->mEmpire, 2);
    EXPECT_FALSE(amp->IsBuildingHacked()) << "the hack is by its own empire now";
    EXPECT_TRUE(amp->IsOperational());

    amp->RemoveChild(capture);
    amp->RemoveChild(tube);
    EXPECT_EQ(amp->GetCaptureTerminal(), nullptr);
    EXPECT_TRUE(amp->GetSpawnTubes().empty());
    journal.Clear();
    // Empire 0 is a real change from 2, so the terminal still raises 144; after the removal no 151
    // follows.
    capture->SetHackState(0, 1000, false);
    EXPECT_EQ(TakeIds(), std::vector<int>{144}) << "no longer watched by the building";
}

TEST_F(FacilitiesTest, DeployablesAreCountedPerClassAndDestroyedBeforeANewEmpire)
{
    Building* amp = MakeBuilding("amp", 1);
    amp->SetEmpire(0);
    // Limits are kept by class code, not by name.
    const int32_t mineCode = manager->Code("mine");
    EXPECT_EQ(amp->GetDeployableLimit(mineCode), 10)
        << "a count of 0 is 10; the later entry does not replace";
    EXPECT_EQ(amp->GetDeployableLimit(manager->Code("spitfire")), 2);
    EXPECT_FALSE(amp->IsLimitedDeployable(manager->Code("tube")));

    // One more than the limit of 2, so that the third is refused.
    GameObject* spitfires[3] = {Make("spitfire", 10), Make("spitfire", 11), Make("spitfire", 12)};
    for (GameObject* s : spitfires)
        s->SetEmpire(0);
    journal.Clear();
    EXPECT_TRUE(amp->CanDeployMore(spitfires[0]));
    amp->AddDeployable(spitfires[0]);
    amp->AddDeployable(spitfires[1]);
    EXPECT_FALSE(amp->CanDeployMore(spitfires[2]));
    // The object passed in just names the class: spitfire 12 was never added, yet the answer is 2.
    EXPECT_EQ(amp->GetDeployedCount(spitfires[2]), 2);
    EXPECT_TRUE(amp->IsDeployableInSoi(spitfires[0]));
    EXPECT_FALSE(amp->CanDeployAt(1, manager->Code("spitfire"), {}));
    // Each added deployable gives one event with change 0. The questions asked in between raise
    // nothing.
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"L 156 #1 deployable=#10 change=0",
                                                         "L 156 #1 deployable=#11 change=0"}));

    // A destroyed deployable is uncounted and removed.
    journal.Clear();
    spitfires[0]->SetHealth(0.0f);
    // Setting the health is enough: the building watches its deployables, lowers the count from 2
    // to 1 and has the object marked as deleted, without an Update.
    EXPECT_EQ(amp->GetDeployedCount(spitfires[2]), 1);
    EXPECT_TRUE(spitfires[0]->mFlags & GameObject::kFlagDeleted);

    // The new empire: every counted deployable goes first, then the children take the empire.
    GameObject* generator = Make("genbase", 3);
    amp->AddChild(generator, 0);
    journal.Clear();
    // Runs inside SetEmpire, while the event is being delivered. That is the one moment when the
    // order can be seen: the deployables are going and the generator still has the old empire 0.
    listener.react = [&](const GameObjectEvent& event) {
        if (event.id == kEventBuildingDeployablesChanged) {
            EXPECT_EQ(generator->mEmpire, 0) << "deployables go before the children change";
        }
    };
    amp->SetEmpire(1);
    // Taken off again because the lambda refers to locals of this test, while the listener belongs
    // to the fixture. The reset further down also raises 156, by which time the generator is of
    // empire 1.
    listener.react = nullptr;
    EXPECT_TRUE(spitfires[1]->mFlags & GameObject::kFlagDeleted);
    EXPECT_EQ(amp->GetDeployedCount(spitfires[2]), 0);
    EXPECT_EQ(generator->mEmpire, 1);

    journal.Clear();
    amp->NotifyDeployablesReset();
    // A reset names no deployable and carries -1 in place of the 0 an added one carries.
    EXPECT_EQ(journal.Lines(), std::vector<std::string>{"L 156 #1 deployable=- change=-1"});
    journal.Clear();
    MakeBuilding("tower", 2)->NotifyDeployablesReset();
    EXPECT_TRUE(journal.Lines().empty()) << "no limits, no reset";
}

TEST_F(FacilitiesTest, PathsAndNearestChildren)
{
    BuildingPath path;
    Vector3d point;
    // An empty path answers with index -1; with points, the call returns the point's index and
    // fills in the position.
    EXPECT_EQ(path.GetFirstPoint(point), -1);
    EXPECT_EQ(path.GetLastPoint(point), -1);
    path.Append({1, 0, 0});
    path.Append({2, 0, 0});
    EXPECT_EQ(path.GetLastPoint(point), 1);
    EXPECT_EQ(point.x, 2.0f);
    EXPECT_FALSE(path.GetPoint(-1, point));
    EXPECT_FALSE(path.GetPoint(2, point));
    // Index 5 is past the end of the two points. The call is ignored and doesn't lengthen the
    // path, so RemoveLast leaves exactly one point.
    path.SetPoint(5, {9, 9, 9});
    path.RemoveLast();
    EXPECT_EQ(path.GetCount(), 1);

    Building* tower = MakeBuilding("tower", 1);
    BuildingPath second;
    tower->AddPaths({&path, &second});
    // Starts with one entry to show that CopyPaths appends. It returns the 2 it added, not the
    // size of 3. The pointers are the ones handed in, so the building refers to the caller's paths
    // rather than to copies.
    std::vector<BuildingPath*> copied{nullptr};
    EXPECT_EQ(tower->CopyPaths(copied), 2);
    EXPECT_EQ(copied, (std::vector<BuildingPath*>{nullptr, &path, &second}));

    // Both terminals are 5 away from the origin, so the order in which they were added decides.
    GameObject* near = Make("order", 2, {5, 0, 0});
    GameObject* equal = Make("order", 3, {-5, 0, 0});
    tower->AddChild(near, 0);
    tower->AddChild(equal, 1);
    EXPECT_EQ(tower->FindNearestChildOfClass(InternedName("order"), {}), near) << "first of equals";
    EXPECT_EQ(tower->FindNearestChildOfClass(InternedName("cert"), {}), nullptr);
}

// --- Terminals --------------------------------------------------------------------------------------------

TEST_F(FacilitiesTest, TerminalsAreMadeOfTheirKinds)
{
    const struct {
        const char* className;
        GameObjectTypeId code;
    } rows[] = {
        {"capture", 15},   {"silo", 53},   {"order", 18},   {"vterm", 16},         {"cert", 51},
        {"spawnterm", 49}, {"locker", 39}, {"medical", 20}, {"implant_iface", 36}, {"main", 35},
    };
    uint16_t guid = 1;
    for (const auto& row : rows) {
        GameObject* terminal = Make(row.className, guid++);
        ASSERT_NE(terminal, nullptr);
        // 0 and 7 are shared with buildings and 14 by all terminals; the last code is the class's
        // own. Testing all four shows that a terminal answers to its whole chain of kinds.
        for (GameObjectTypeId code : {0, 7, 14, row.code})
            EXPECT_TRUE(terminal->IsKindOf(code)) << row.className << " " << code;
        EXPECT_FALSE(terminal->IsKindOf(kGameObjectTypeBuilding)) << row.className;
    }
}

TEST_F(FacilitiesTest, InteractionCodesFollowTheBuildingThenTheClass)
{
    Building* amp = MakeBuilding("amp", 1);
    amp->SetEmpire(0);
    auto* capture = Make<CaptureTerminal>("capture", 2);
    amp->AddChild(capture, 0);
    // Set by hand, since attaching a capture terminal doesn't give it the building's empire.
    capture->SetEmpire(0);
    GameObject* soldier = Make("soldier", 50, {1, 0, 0});
    soldier->SetEmpire(0);
    GameObject* enemy = Make("soldier", 51, {1, 0, 0});
    enemy->SetEmpire(1);
    // 50 away, beyond the useradius of 5, whereas the other two actors stand 1 away.
    GameObject* far = Make("soldier", 52, {50, 0, 0});
    far->SetEmpire(1);

    struct Row {
        const char* className;
        int own, other, farEnemy;
    };
    // Code 24 is the answer to another empire's actor in reach, and 0 means no interaction. The
    // interface and main terminals have no useradius in their definitions, and they answer 24 to
    // the far enemy too. The capture terminal gives 20 to its own empire and to the enemy alike.
    const Row rows[] = {
        {"order", 5, 24, 0},          {"vterm", 1, 24, 0},  {"cert", 4, 24, 0},
        {"spawnterm", 2, 24, 0},      {"locker", 3, 24, 0}, {"medical", 0, 24, 0},
        {"implant_iface", 0, 24, 24}, {"main", 0, 24, 24},  {"capture", 20, 20, 0},
    };
    uint16_t guid = 10;
    for (const Row& row : rows) {
        // The capture terminal already attached is used again, so the building doesn't get a
        // second one.
        GameObject* terminal =
            row.className == std::string("capture") ? capture : Make(row.className, guid++);
        // By now guid has moved on, so the slots run from 11 upwards and stay clear of slot 0,
        // which holds the capture terminal.
        if (terminal != capture)
            amp->AddChild(terminal, guid);
        EXPECT_EQ(terminal->GetInteraction(soldier), row.own) << row.className;
        EXPECT_EQ(terminal->GetInteraction(enemy), row.other) << row.className;
        EXPECT_EQ(terminal->GetInteraction(far), row.farEnemy) << row.className;
    }

    GameObject* locker = amp->FindNearestChildOfClass(InternedName("locker"), {});
    // The hacked state lifts the empire check for the locker: the enemy's answer goes from 24 to
    // the 3 its own empire gets.
    locker->mStates.SetState(kStateHacked, true);
    EXPECT_EQ(locker->GetInteraction(enemy), 3) << "a hacked locker opens to anyone";

    GameObject* order = amp->FindNearestChildOfClass(InternedName("order"), {});
    capture->SetHackState(1, 10000, false);
    // The steps from here pile up conditions without removing any, which shows their order: a
    // hacked building gives 23, a destroyed terminal 21 over that, and missing power 22 over both.
    EXPECT_EQ(order->GetInteraction(soldier), 23);
    order->SetHealth(0.0f);
    EXPECT_EQ(order->GetInteraction(soldier), 21);
    amp->SetPowerState(Building::kUnpowered);
    EXPECT_EQ(order->GetInteraction(soldier), 22) << "unpowered before destroyed";

    // A mounted actor gets nothing from an order terminal.
    GameObject* buggy = Make("buggy", 60);
    // Belongs to no building, so the hack and the missing power above play no part. The 0 comes
    // from the soldier now being a child of the vehicle.
    GameObject* fresh = Make("order", 61);
    buggy->AddChild(soldier, 0);
    EXPECT_EQ(fresh->GetInteraction(soldier), 0);
}

TEST_F(FacilitiesTest, ACaptureTerminalCountsItsHackDown)
{
    auto* capture = Make<CaptureTerminal>("capture", 2);
    capture->SetEmpire(1);
    journal.Clear();
    capture->SetHackState(2, 3000, false);
    // previous=-1 means that no empire was hacking before.
    EXPECT_EQ(journal.Lines(), std::vector<std::string>{"L 144 #2 previous=-1 new=2"});
    EXPECT_TRUE(capture->IsTerminalHacked());
    // The remaining time is worked out from the clock when asked: 3000 less the 1000 passed, with
    // no Update in between.
    AdvanceMilliseconds(1000);
    EXPECT_EQ(capture->GetHackTimeRemaining(), 2000u);

    // The same empire restarts the time without an event, unless forced.
    journal.Clear();
    capture->SetHackState(2, 3000, false);
    EXPECT_TRUE(journal.Lines().empty());
    EXPECT_EQ(capture->GetHackTimeRemaining(), 3000u);
    capture->SetHackState(2, 3000, true);
    // A forced report raises the event even though previous and new are both 2.
    EXPECT_EQ(journal.Lines(), std::vector<std::string>{"L 144 #2 previous=2 new=2"});
    AdvanceMilliseconds(5000);
    // 5000 ms have passed of 3000. The value is unsigned, so without the limit at 0 the
    // subtraction would wrap to a huge time.
    EXPECT_EQ(capture->GetHackTimeRemaining(), 0u) << "never negative";

    // The server's attribute: the empire in the high half, tenths of a second in the low.
    capture->SetHackStateFromAttribute((1u << 16) | 25u);
    // The value is 0x00010019: 1 in the high half, and 25 tenths in the low half, which makes 2500
    // ms.
    EXPECT_EQ(capture->GetHackingEmpire(), 1);
    EXPECT_FALSE(capture->IsTerminalHacked()) << "its own empire";
    EXPECT_EQ(capture->GetHackTimeRemaining(), 2500u);
    // The high half is read as a signed 16-bit number, so 0xFFFF is -1, no empire.
    capture->SetHackStateFromAttribute(0xFFFF0000u);
    EXPECT_EQ(capture->GetHackingEmpire(), -1);
    EXPECT_EQ(capture->GetHackTimeRemaining(), 0u);

    // An empire outside -1..2 is refused.
    journal.Clear();
    capture->SetHackStateFromAttribute(7u << 16);
    // The refused value leaves the old state in place, raises no event and writes one log line.
    EXPECT_EQ(capture->GetHackingEmpire(), -1);
    EXPECT_TRUE(journal.Lines().empty());
    EXPECT_EQ(CountLog("hacking empire 7 is no empire"), 1);
}

TEST_F(FacilitiesTest, TheSiloClampsItsLevelAndShowsTenths)
{
    Building* amp = MakeBuilding("amp", 1);
    auto* silo = Make<BuildingResourceSilo>("silo", 2);
    // Attaching it to an amp station gives the maximum of 500 and a full silo, the state the first
    // row starts from.
    amp->AddChild(silo, 0);
    struct Row {
        float level;
        float stored;
        int32_t tenths;
        std::vector<int> events;
    };
    // The events depend on the row before. 42 comes for a full silo and 43 for an empty one, even
    // if it already was; 41 follows when the stored level changed, and 40 when the tenths did. So
    // 480 to 500 gives no 40, as both show 10, and 500 to 900 gives 42 alone, as the stored level
    // stays 500. Low levels show at least 1 until the silo is really empty.
    const Row rows[] = {
        {20.0f, 20.0f, 1, {41, 40}},    // 0.04 of the maximum shows 1
        {480.0f, 480.0f, 10, {41, 40}}, // 0.96 shows 10
        {500.0f, 500.0f, 10, {42, 41}}, // the maximum is full
        {900.0f, 500.0f, 10, {42}},     // above it as well
        {0.0f, 0.0f, 0, {43, 41, 40}},  // 0 is empty
        {-5.0f, 0.0f, 0, {43}},         // below it as well
        {125.0f, 125.0f, 2, {41, 40}},  // 2.5 rounds to even
        {175.0f, 175.0f, 4, {41, 40}},  // 3.5 as well
    };
    for (const Row& row : rows) {
        journal.Clear();
        silo->SetResourceLevel(row.level);
        EXPECT_EQ(silo->GetResourceLevel(), row.stored) << row.level;
        EXPECT_EQ(silo->GetLevelTenths(), row.tenths) << row.level;
        EXPECT_EQ(journal.Ids(), row.events) << row.level;
    }

    // A building type without a maximum: empty and full at once, tenths 0.
    Building* tower = MakeBuilding("tower", 3);
    auto* other = Make<BuildingResourceSilo>("silo", 4);
    tower->AddChild(other, 0);
    EXPECT_EQ(other->GetResourceLevel(), 0.0f);
    EXPECT_EQ(other->GetLevelTenths(), 0);

    // Without a building the tenths are 10.
    auto* lone = Make<BuildingResourceSilo>("silo", 5);
    lone->SetResourceLevel(3.0f);
    EXPECT_EQ(lone->GetLevelTenths(), 10);

    // A driver of its own empire at the silo.
    amp->SetEmpire(0);
    GameObject* buggy = Make("buggy", 6);
    GameObject* driver = Make("soldier", 7);
    driver->SetEmpire(0);
    EXPECT_EQ(silo->GetInteraction(driver), 0) << "on foot";
    buggy->AddChild(driver, 0);
    // The opposite of an order terminal, which has nothing for a mounted actor: here the same
    // driver gets 0 on foot and 8 in a vehicle.
    EXPECT_EQ(silo->GetInteraction(driver), 8);
}

TEST_F(FacilitiesTest, AVehicleTerminalFindsItsPadOnceTheMapIsLoaded)
{
    auto* near = Make<VehiclePurchaseTerminal>("vterm", 1);
    auto* lonely = Make<VehiclePurchaseTerminal>("vterm", 2, {5000, 0, 0});
    GameObject* pad = Make("pad", 3, {999, 0, 0});
    // The search for a pad runs on this call, not when a terminal is made, because the pad may be
    // made later, as it is here. The pad is 999 from the first terminal and 4001 from the second,
    // which is too far.
    manager->NotifyMapObjectsLoaded();
    EXPECT_EQ(near->GetControlledPad(), pad);
    EXPECT_EQ(lonely->GetControlledPad(), nullptr);
    EXPECT_EQ(CountLog("Could not locate a nearby vehicle creation pad to control, this terminal will not "
                       "function"),
              1);

    // The pad is dropped when deleted, and not looked for again.
    manager->DestroyGameObject(pad, true);
    manager->Update();
    // The terminal lets go of the pad when it is deleted, so it doesn't keep a pointer to an
    // object that is gone.
    EXPECT_EQ(near->GetControlledPad(), nullptr);
    Make("pad", 4);
    // A second call starts no new search, although pad 4 is at the same place as the terminal. The
    // log count of 1 shows that the other terminal didn't search again either.
    manager->NotifyMapObjectsLoaded();
    EXPECT_EQ(near->GetControlledPad(), nullptr);
    EXPECT_EQ(CountLog("Could not locate"), 1);
}

TEST_F(FacilitiesTest, AMedicalTerminalAnnouncesItsActiveFlagAndAdvancedCare)
{
    auto* medical = Make<MedicalTerminal>("medical", 1);
    journal.Clear();
    // The flag starts at 0, so of these three calls just the step from 0 to 1 is announced.
    medical->SetActive(0);
    medical->SetActive(1);
    medical->SetActive(1);
    EXPECT_EQ(journal.Ids(), std::vector<int>{158});

    medical->SetEmpire(2);
    EXPECT_FALSE(medical->IsAdvancedMedicalAvailable());
    Building* cryo = MakeBuilding("cryo", 2);
    cryo->SetEmpire(2);
    // The terminal isn't a child of the cryo facility; sharing its empire is enough.
    EXPECT_TRUE(medical->IsAdvancedMedicalAvailable()) << "its empire holds a cryo facility";
}

// --- Facility registry ------------------------------------------------------------------------------------

TEST_F(FacilitiesTest, TheRegistryListsBuildingsAndAnswersNearestQuestions)
{
    Building* a = MakeBuilding("tech", 1, {10, 0, 0});
    Building* b = MakeBuilding("amp", 2, {-10, 0, 0});
    Building* tower = MakeBuilding("tower", 3, {1, 0, 0});
    GameObject* gate = Make("gate", 4);
    // Listed in the order they were made. The tower is a building but no facility, and the
    // warpgate has a list of its own, so the facility count is 2.
    EXPECT_EQ(Registry().GetBuildings(), (std::vector<Building*>{a, b, tower}));
    EXPECT_EQ(Registry().GetWarpgates(), std::vector<GameObject*>{gate});
    EXPECT_EQ(Registry().GetFacilityCount(), 2);

    a->SetEmpire(0);
    b->SetEmpire(0);
    tower->SetEmpire(0);
    // -1 asks for any empire. The tower is 1 away, the other two 10 each.
    EXPECT_EQ(Registry().FindNearestBuilding({}, -1, false), tower);
    EXPECT_EQ(Registry().FindNearestBuilding({20, 0, 0}, 1, false), nullptr);
    auto* silo = Make<BuildingResourceSilo>("silo", 5);
    b->AddChild(silo, 0);
    // The last argument asks for a building with a silo, so the amp station wins over the nearer
    // tower.
    EXPECT_EQ(Registry().FindNearestBuilding({}, 0, true), b);

    // Ties keep the first added; kinds 4 and 5 only; the spawn bit is needed.
    EXPECT_EQ(Registry().FindNearestTowerOrFacility(0, 0, 0, 0, 5), a);
    EXPECT_EQ(Registry().FindNearestTowerOrFacility(0, 0, 0, 0, 4), tower);
    EXPECT_EQ(Registry().FindNearestTowerOrFacility(0, 0, 0, 0, 3), nullptr);
    // Bit 11 is the spawn bit. It is set by default, so the searches above passed until this call.
    tower->SetStatusBit11(false);
    EXPECT_EQ(Registry().FindNearestTowerOrFacility(0, 0, 0, 0, 4), nullptr);

    // Building a stands at x = 10 with radius 50, so x = -40 is exactly on its boundary. Building
    // b is nearer, but the first match in list order is returned. At x = -45 the point is 55 from
    // a and 35 from b, so b is the answer.
    EXPECT_EQ(Registry().FindBuildingContaining(0, {-40, 0, 0}), a) << "the first whose boundary holds it";
    EXPECT_EQ(Registry().FindBuildingContaining(0, {-45, 0, 0}), b);
    EXPECT_EQ(Registry().FindBuildingContaining(1, {-45, 0, 0}), nullptr);
    EXPECT_EQ(Registry().CountBuildingsOfType(1), 1);
    EXPECT_EQ(Registry().CountBuildingsOfEmpire(0), 3);
    EXPECT_EQ(Registry().CountBuildingsOfTypeAndEmpire(4, 0), 1);

    // The warpgate and the buildings leave the lists when deleted.
    manager->DestroyGameObject(gate, true);
    manager->DestroyGameObject(a, true);
    manager->Update();
    EXPECT_TRUE(Registry().GetWarpgates().empty());
    // The remaining buildings keep their order, which matters for the searches that prefer the
    // first one added.
    EXPECT_EQ(Registry().GetBuildings(), (std::vector<Building*>{b, tower}));
    EXPECT_EQ(Registry().GetFacilityCount(), 1);
}

TEST_F(FacilitiesTest, SoiStatusMarksEnemyNeutralAndOwnBuildings)
{
    Building* own = MakeBuilding("tech", 1, {0, 0, 0});
    Building* neutral = MakeBuilding("tech", 2, {20, 0, 0});
    Building* enemy = MakeBuilding("tech", 3, {500, 0, 0});
    own->SetEmpire(0);
    enemy->SetEmpire(1);
    // The value is chosen to come back as the status of an actor inside this building's sphere.
    own->SetBenefits(0x14);
    (void)neutral;
    GameObject* soldier = Make("soldier", 10, {10, 0, 0});
    soldier->SetEmpire(0);
    // At x = 10 the soldier is inside two spheres of radius 50. The result is the benefits of the
    // building of its own empire, and both flags are set.
    EXPECT_EQ(Registry().ComputeSoiStatus(soldier), 0x14u);
    EXPECT_EQ(soldier->mFlags & 0xE000u, GameObject::kFlagInsideOwnSoi | GameObject::kFlagInsideNeutralSoi);
    soldier->SetPosition({520, 0, 0});
    EXPECT_EQ(Registry().ComputeSoiStatus(soldier), 0u);
    // The flags are worked out afresh: own and neutral are gone, and just the enemy's is set.
    // 0xE000 covers the three flags, and an enemy sphere gives no benefits.
    EXPECT_EQ(soldier->mFlags & 0xE000u, GameObject::kFlagInsideEnemySoi);
}

// An amp station with its generator and capture terminal, made and announced as a map loads them.
struct AmpStation {
    // Plain pointers to objects the manager holds; they can't be used after the manager's Reset.
    Building* building;
    CaptureTerminal* capture;
};

// Adds what the registry's empire-wide rules need: a complete amp station made in one call, and a
// look at the sphere upgrade bit.
class FacilityRulesTest : public FacilitiesTest {
protected:
    AmpStation MakeAmp(uint16_t guid, int32_t empire)
    {
        // The guid sets the place, for instance x = 10000 for guid 10, which keeps stations far
        // from each other and from buildings at the origin. The station takes three guids in a
        // row, so callers must leave the next two free.
        AmpStation amp{MakeBuilding("amp", guid, {static_cast<float>(guid) * 1000.0f, 0, 0}), nullptr};
        amp.capture = Make<CaptureTerminal>("capture", static_cast<uint16_t>(guid + 1));
        amp.building->AddChild(amp.capture, 0);
        amp.building->AddChild(Make("genbase", static_cast<uint16_t>(guid + 2)), 1);
        // After the children are attached, so that the capture terminal takes the empire as well;
        // AddChild alone would leave it without.
        amp.building->SetEmpire(empire);
        return amp;
    }
    bool SoiBit(const Building* building) const
    {
        return (building->GetStatusBits() & Building::kUpgradeSoi) != 0;
    }
};

TEST_F(FacilityRulesTest, TheFirstAmpStationWidensEverySphereOfTheEmpire)
{
    Building* tech = MakeBuilding("tech", 1);
    tech->SetEmpire(0);
    Building* enemyTech = MakeBuilding("tech", 2);
    enemyTech->SetEmpire(1);
    const AmpStation first = MakeAmp(10, 0);
    manager->NotifyMapObjectsLoaded();
    EXPECT_EQ(Registry().GetHeldCount(0, 1), 1);
    // The tech plant is 10000 away from the station, so the bit goes by empire and not by
    // distance.
    EXPECT_TRUE(SoiBit(tech));
    EXPECT_TRUE(SoiBit(first.building));
    EXPECT_FALSE(SoiBit(enemyTech));
    EXPECT_TRUE(Registry().EmpireHoldsType(0, 1));
    EXPECT_FALSE(Registry().EmpireHoldsType(-1, 1));
    EXPECT_FALSE(Registry().EmpireHoldsType(0, 5)) << "types 1 to 4 only";

    // Unpowered: the count drops to 0 and the bit goes; powered again it comes back.
    journal.Clear();
    first.building->SetPowerState(1);
    EXPECT_EQ(Registry().GetHeldCount(0, 1), 0);
    EXPECT_FALSE(SoiBit(tech));
    // The power event comes first, then 157 follows from the count reaching 0.
    EXPECT_EQ(TakeIds(), (std::vector<int>{152, 157}));
    first.building->SetPowerState(0);
    EXPECT_TRUE(SoiBit(tech));

    // A second amp station changes no bits (the count goes 1 to 2).
    const AmpStation second = MakeAmp(20, 0);
    manager->NotifyMapObjectsLoaded();
    // Cleared by hand as a probe: the count now goes from 2 to 1 and back to 2, and if either step
    // touched the bits, the tech plant would get its bit back.
    tech->SetStatusBits(Building::kUpgradeSoi, false);
    second.building->SetPowerState(1);
    second.building->SetPowerState(0);
    EXPECT_EQ(Registry().GetHeldCount(0, 1), 2);
    EXPECT_FALSE(SoiBit(tech));

    // A power change while the capture terminal is hacked counts nothing.
    tech->SetStatusBits(Building::kUpgradeSoi, true);
    second.capture->SetEmpire(0);
    second.capture->SetHackState(1, 60000, false);
    // A station counts while it is powered and not hacked by another empire, so the hack takes the
    // count from 2 to 1.
    EXPECT_EQ(Registry().GetHeldCount(0, 1), 1) << "the hack takes the station out";
    // The station is already out of the count because of the hack. Losing power as well must not
    // take it out a second time, or the count would fall to 0.
    second.building->SetPowerState(1);
    EXPECT_EQ(Registry().GetHeldCount(0, 1), 1);
    second.building->SetPowerState(0);
    second.capture->SetHackState(1, 60000, true);
    EXPECT_EQ(Registry().GetHeldCount(0, 1), 1) << "a forced report of the same hack counts nothing";
    // -1 ends the hack. Power is back by now, so the station counts again.
    second.capture->SetHackState(-1, 0, false);
    EXPECT_EQ(Registry().GetHeldCount(0, 1), 2);
}

TEST_F(FacilityRulesTest, OneEmpireHoldingEveryFacilityIsRecordedUntilTheNextChange)
{
    std::vector<int> facilityEvents;
    // A second observer beside the fixture's listener, registered for one event, so its list holds
    // nothing else.
    testkit::RecordingObserver watcher{journal, "W"};
    watcher.react = [&](const GameObjectEvent& event) { facilityEvents.push_back(event.id); };
    manager->StartObservingEvent(&watcher, kEventFacilitiesChanged);

    Building* tech = MakeBuilding("tech", 1);
    Building* cryo = MakeBuilding("cryo", 2);
    Building* tower = MakeBuilding("tower", 3);
    tech->SetEmpire(2);
    // The cryo facility has no empire yet, and one facility without the same empire is enough to
    // leave no holder.
    EXPECT_EQ(Registry().GetHolder(), -1);
    tower->SetEmpire(1);
    EXPECT_EQ(Registry().GetHolder(), -1) << "towers are not facilities";
    cryo->SetEmpire(2);
    EXPECT_EQ(Registry().GetHolder(), 2);
    // The event marks a change of holder, not of any building: the first two changes left the
    // holder at -1 and raised none.
    EXPECT_EQ(facilityEvents.size(), 1u);

    // The next change of a facility clears the record; a change that completes the set records it again.
    cryo->SetEmpire(1);
    EXPECT_EQ(Registry().GetHolder(), -1);
    EXPECT_EQ(facilityEvents.size(), 2u);
    cryo->SetEmpire(2);
    EXPECT_EQ(Registry().GetHolder(), 2);
    // The previous holder is -1, not 2, because the record was cleared in between.
    EXPECT_EQ(Registry().GetPreviousHolder(), -1);
    EXPECT_EQ(facilityEvents.size(), 3u);
    tower->SetEmpire(0);
    EXPECT_EQ(Registry().GetHolder(), 2) << "a tower changes nothing";
    tech->SetEmpire(0);
    EXPECT_EQ(Registry().GetHolder(), -1);
    // The four events are the holder going to 2, to none, to 2 and to none again.
    EXPECT_EQ(facilityEvents.size(), 4u);
    // The watcher is a local of this test and the manager outlives it, so it has to be taken off
    // before the test returns.
    manager->StopObservingEvent(&watcher, kEventFacilitiesChanged);
}

TEST_F(FacilityRulesTest, TheRulesWorkAgainAfterAResetAndASecondMap)
{
    // The second pass uses the same guids and expects the same numbers, so anything left over from
    // the first map would show.
    for (int map = 0; map < 2; ++map) {
        SCOPED_TRACE(map);
        Building* tech = MakeBuilding("tech", 1);
        const AmpStation amp = MakeAmp(10, 0);
        tech->SetEmpire(0);
        manager->NotifyMapObjectsLoaded();
        EXPECT_EQ(Registry().GetFacilityCount(), 2);
        // The tech plant and the amp station are all the facilities there are, and both are of
        // empire 0.
        EXPECT_EQ(Registry().GetHolder(), 0);
        amp.building->SetPowerState(1);
        EXPECT_EQ(Registry().GetHeldCount(0, 1), 0);
        EXPECT_FALSE(SoiBit(tech));
        amp.building->SetPowerState(0);
        EXPECT_TRUE(SoiBit(tech));
        EXPECT_EQ(Registry().GetHeldCount(0, 1), 1);
        // All objects of this pass are gone after this call, tech and amp included; the next pass
        // makes its own.
        manager->Reset();
        EXPECT_EQ(Registry().GetBuildingCount(), 0);
        EXPECT_EQ(Registry().GetFacilityCount(), 0);
        EXPECT_EQ(Registry().GetFacilitiesOfEmpire(0), 0);
        // The held counts have to be cleared along with the lists. A leftover 1 would make the
        // next map's station the second one, and a change from 1 to 2 sets no bits.
        EXPECT_EQ(Registry().GetHeldCount(0, 1), 0);
        EXPECT_EQ(Registry().GetHeldCount(0, 4), 0);
    }
}

} // namespace
