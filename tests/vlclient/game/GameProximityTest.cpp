// The game controller's proximity pass over recording parts, zone data with named warp zones and a ground of
// fixed height: teleports along the continents' networks, the destination window of an unnamed zone, the
// warpgate's use and refusals, the map's warpgate request, doors online and offline, medical terminals,
// respawn tubes and resource silos.
#include "GameControllerFixture.h"

#include "game_objects/model/Building.h"
#include "game_objects/model/Door.h"
#include "game_objects/model/Vehicle.h"
#include "messages/SocialCommandMessages.h"
#include "physics/PhysicsFactory.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/TeleportNetwork.h"

#include <algorithm>
#include <cmath>

namespace gametest {
namespace {

// GetZoneId answers this id for every non-empty zone name and AddWarpZone files its building
// records under it. The two must agree, or the records would lie in another zone than the one the
// map was loaded for.
constexpr int32_t kZone = 1;
// Far above the heights at which the tests place their objects, so a height near 40 after a pass
// can only come from the ground query.
constexpr float kGround = 40.0f;

// A physics factory whose only ground lies at a fixed height everywhere.
class FlatGround final : public PhysicsFactory {
public:
    // Apart from QueryGround and AcquireGroundZone, the overrides do nothing or answer null, zero
    // or false, so no physics body comes out of this factory.
    void SetGameContext(PhysicsGameContext*) override {}
    void Reset() override {}
    void InvalidateZones() override {}
    Physics* CreatePhysics(EngineHandle*, const char*, const std::vector<std::string>&) override
    {
        return nullptr;
    }
    int CreateFixedPhysics(const char*, const Vector3d&, const EulerAngles16&, PhysicsOwner*,
                           std::vector<StaticModelRecord*>&) override
    {
        return 0;
    }
    StaticModelRecord* CreateFixedPhysics(const char*, const Vector3d&, float, int) override
    {
        return nullptr;
    }
    StaticModelRecord* CreateFixedPhysics(const char*, const Vector3d&, const EulerAngles16&, int) override
    {
        return nullptr;
    }
    void ReleaseFixedPhysics(StaticModelRecord*, bool) override {}
    void MoveFixedPhysics(StaticModelRecord*, const Vector3d&, const EulerAngles16&, const char*,
                          bool) override
    {
    }
    void GetRaytraceBoundForModel(const char*, Vector3d&, Vector3d&, float&) override {}
    void DrawStaticModel(const StaticModelRecord*) override {}
    void DrawOrientedBox(const Vector3d&, const Vector3d&, const EulerAngles16&) override {}
    void ReleaseFixedRecord(StaticModelRecord*, bool) override {}
    void ReleasePhysics(Physics*) override {}
    void Process(float) override {}
    void SuspendCollisionUntilSeparated(Physics*, Physics*) override {}
    void MarkTouching(Physics*, Physics*) override {}
    void ResolveTouching() override {}
    void AddGhost(Physics*) override {}
    void RemoveGhost(Physics*) override {}
    bool IsGhost(Physics*) override { return false; }
    void RegisterForStepping(Physics*) override {}
    void UnregisterForStepping(Physics*) override {}
    bool IsRegisteredForStepping(Physics*) override { return false; }
    void EnableStaticKindCollision(Physics*, int32_t) override {}
    void DisableStaticKindCollision(Physics*, int32_t) override {}
    void MarkNearbyTouching(Physics*) override {}
    int GetStepCount() override { return 0; }
    // Notes the asked point before it answers, so a test can check from which height the ground
    // was sought as well as the height that was found.
    float QueryGround(const Vector3d& point, Vector3d& normal, int32_t) override
    {
        probes.push_back(point);
        normal = {0.0f, 0.0f, 1.0f};
        return kGround;
    }
    bool AcquireGroundZone(const Vector3d&) override { return true; }

    // Grows through a whole test, across all its cases; back() is the latest query.
    std::vector<Vector3d> probes;
};

class ProximityParts final : public RecordingParts {
public:
    using RecordingParts::RecordingParts;
    // Only the empty name gives 0, so "z1" and any other name lead to the same zone.
    int32_t GetZoneId(const std::string& name) override { return name.empty() ? 0 : kZone; }
    PhysicsFactory* GetPhysicsFactory() override { return &ground; }
    // Keeps each request to show or hide in order, so a repeated request stands out as an extra
    // entry.
    void ShowTeleportDestinations(bool shown) override { windows.push_back(shown); }

    FlatGround ground;
    std::vector<bool> windows;
};

// A HUD that keeps the texts of its message line.
class MessageHud final : public HUD {
public:
    // The text is copied through its iterators into a std::string that Count can search; the other
    // two arguments are dropped.
    void ShowTimedMessage(const UIString& text, float, uint32_t) override
    {
        messages.emplace_back(text.begin(), text.end());
    }
    // Looks for the key anywhere in a message, so text around it does not matter, and counts a
    // message once however often the key occurs in it.
    int Count(const std::string& key) const
    {
        int count = 0;
        for (const std::string& message : messages)
            count += message.find(key) != std::string::npos ? 1 : 0;
        return count;
    }
    std::vector<std::string> messages;
};

// The player (1, empire 0) on map "map", zone 1, at the origin.
class GameProximityTest : public GameControllerTest {
protected:
    GameProximityTest()
    {
        definitions.Define("gate").Set("type", "warpgate");
        definitions.Define("tport").Set("type", "warp_zone");
        definitions.Define("hatch").Set("type", "door");
        // The radius lies between the distances of the terminal test: 3 is within it, 6 is beyond.
        definitions.Define("medterm").Set("type", "medical_terminal").Set("useradius", "4");
        // Smaller than the distance at which a tube is still found: at 1.5 it is usable, at 2.5 it
        // is found but not usable, at 3.5 it is not found.
        definitions.Define("tube").Set("type", "respawn_tube").Set("useradius", "2");
        definitions.Define("silo").Set("type", "resource_silo");
        definitions.Define("base").Set("type", "building");
        definitions.Define("ant")
            .Set("type", "vehicle")
            .Set("canvehiclebedeployed", "true")
            .Set("mountpoint1_name", "driver");
        // The qualified name calls the base class's Initialize directly, without virtual dispatch
        // to an override.
        EXPECT_TRUE(zones.ZoneDataManager::Initialize());
        myParts.zoneData = &zones;
        myParts.hud = &hud;
        comm.Init(false);
        myParts.comm = &comm;
    }
    // The controller is held by the base fixture, which is destroyed after this class's members.
    // It has to go here, while the parts, zones, HUD and connection it was given still exist.
    ~GameProximityTest() override { game.reset(); }

    // Builds a new controller, so nothing the last one remembered, such as a warp zone already
    // entered or a door already asked for, carries over into the next case of a table.
    void StartOn(const std::string& map)
    {
        game.reset();
        game = std::make_unique<VorlaneGame>(myParts);
        game->RequestLoadMap(map, "z1", 100, 10, false, false, 0xFFFFFFFFu);
        // The load is driven by hand: two processing steps, then the finish. The asserts below
        // hold only when the map is in place and no load is pending.
        game->ProcessLoadMap();
        game->ProcessLoadMap();
        game->FinishMapLoad();
        // A failed ASSERT returns from the function it stands in, which is why StartOn returns
        // void; the player is then not created.
        ASSERT_EQ(game->GetMapName(), map);
        ASSERT_FALSE(game->IsMapLoadPending());
        soldier = Create("soldier", 1, {0.0f, 0.0f, 0.0f});
        soldier->mEmpire = 0;
        game->SetPlayerObject(1);
        // Drops what was sent during the load and the taking of control, so the tests count from
        // zero. Only the types are cleared; comm.messages keeps its content, and tests read its
        // back().
        comm.types.clear();
    }
    GameObject* Create(const char* className, uint16_t guid, const Vector3d& at)
    {
        GameObject* object = myParts.objects->Create(className, guid);
        object->SetPosition(at);
        return object;
    }
    // A warp zone object standing for the zone-data building of that map guid and name.
    GameObject* AddWarpZone(uint16_t guid, int32_t mapGuid, const char* name, const Vector3d& at)
    {
        BuildingInformation* record = zones.AddGenericBuildingInformation(kZone, mapGuid, 0);
        record->instanceName = InternedName(name);
        record->position = at;
        GameObject* zone = Create("tport", guid, at);
        // The map object id is the link between the object and its record. Object 20 with map guid
        // 7 gets the name and position of the record filed under 7, not under its own guid.
        zone->mMapObjectId = mapGuid;
        return zone;
    }
    // A building of the empire at the place, powered.
    Building* AddBase(uint16_t guid, int32_t empire, const Vector3d& at)
    {
        auto* base = static_cast<Building*>(Create("base", guid, at));
        base->mEmpire = empire;
        return base;
    }
    // Counts the messages of one type since StartOn cleared the list. The tests use 165 for the
    // warpgate request and 147 for the use of a medical terminal.
    int Sent(int type) const
    {
        return static_cast<int>(std::count(comm.types.begin(), comm.types.end(), type));
    }

    ProximityParts myParts{journal, definitions.Database(), clock};
    ClientZoneDataManager zones;
    MessageHud hud;
    WatchedComm comm;
    // Null until StartOn has created the player; each later StartOn replaces it.
    GameObject* soldier = nullptr;
};

TEST_F(GameProximityTest, AWarpZoneLeadsToTheNextExitClockwiseOnItsMap)
{
    struct Case {
        const char* map;
        const char* from;
        const char* to; // nullptr: the player stays
    };
    // The third row writes the map in capitals and the exit in small letters, so both are matched
    // without regard to case. The last row shows that exits belong to one map: S is an exit of
    // map13 but not of map12.
    const Case cases[] = {
        {"map12", "ab_E_Tport_01", "ab_SW_Tport_01"},
        {"map13", "ab_NE_Tport_01", "ab_S_Tport_01"}, // the last exit wraps to the first
        {"MAP11", "ab_se_Tport_01", "ab_NE_Tport_01"},
        {"map05", "ab_E_Tport_01", nullptr}, // no network on this map
        {"map12", "ab_S_Tport_01", nullptr}, // not an exit of this map
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.map) + " " + c.from);
        StartOn(c.map);
        AddWarpZone(20, 7, c.from, {1.0f, 0.0f, 0.0f});
        // Well away from the origin on both axes, so an arrival cannot be mistaken for a player
        // who stayed. Its height of 5 differs from the ground's 40, which tells the two apart in
        // the checks below.
        const Vector3d far{1000.0f, 2000.0f, 5.0f};
        if (c.to != nullptr)
            AddWarpZone(21, 8, c.to, far);
        // Sounds noted before the pass must not count, since the case expects exactly one
        // "enterworld" or none.
        journal.clear();
        game->UpdateProximity();
        const Vector3d at = soldier->mPosition;
        if (c.to == nullptr) {
            EXPECT_EQ(at.x, 0.0f);
            EXPECT_EQ(at.y, 0.0f);
            EXPECT_TRUE(Lines("sound enterworld").empty());
            continue;
        }
        // 6.5 from the destination's centre, turned by less than a radian, just above the ground.
        const float dx = at.x - far.x;
        const float dy = at.y - far.y;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 6.5f, 1e-3f);
        // The angle of arrival is not fixed, so only its range is checked. From 0 to 1 radian the
        // x offset runs from 6.5 down to 6.5 * cos(1), about 3.51, and the y offset is not
        // negative.
        EXPECT_GT(dx, 6.5f * std::cos(1.0f) - 1e-3f);
        EXPECT_GE(dy, 0.0f);
        // The height comes from the ground query, 40 + 0.05, and not from the destination's own 5.
        EXPECT_FLOAT_EQ(at.z, kGround + 0.05f);
        ASSERT_FALSE(myParts.ground.probes.empty());
        // The ground is sought from 2 above the destination's centre, here from a height of 7.
        EXPECT_FLOAT_EQ(myParts.ground.probes.back().z, far.z + 2.0f);
        EXPECT_EQ(Lines("sound enterworld").size(), 1u);
    }
}

TEST_F(GameProximityTest, AnUnnamedWarpZoneOpensTheDestinationWindowOnceUntilThePlayerWalksAway)
{
    StartOn("map12");
    AddWarpZone(20, 7, "warpzone_7", {1.0f, 0.0f, 0.0f});
    // Two passes on the same spot must give a single request to show the window, which proves that
    // the zone is remembered while the player stands in it.
    game->UpdateProximity();
    game->UpdateProximity();
    EXPECT_EQ(myParts.windows, std::vector<bool>{true});
    EXPECT_TRUE(game->IsNoDestinationShown());
    EXPECT_EQ(soldier->mPosition.x, 0.0f);

    soldier->SetPosition({1.0f, 1.5f, 0.0f}); // 1.5 from the zone: still within the square root of 2.5
    game->UpdateProximity();
    EXPECT_TRUE(game->IsNoDestinationShown());
    // 1.7 squared is 2.89, over the limit of 2.5, while 1.5 squared is 2.25 and under it. Leaving
    // forgets the current zone and hides the window with a single request.
    soldier->SetPosition({1.0f, 1.7f, 0.0f});
    game->UpdateProximity();
    EXPECT_FALSE(game->IsNoDestinationShown());
    EXPECT_EQ(game->GetCurrentWarpZone(), nullptr);
    EXPECT_EQ(myParts.windows, (std::vector<bool>{true, false}));
}

TEST_F(GameProximityTest, AMountedPlayerIsToldToDismountAndNotMoved)
{
    definitions.Define("buggy2").Set("type", "vehicle").Set("mountpoint1_name", "driver");
    StartOn("map12");
    AddWarpZone(20, 7, "ab_E_Tport_01", {1.0f, 0.0f, 0.0f});
    AddWarpZone(21, 8, "ab_SW_Tport_01", {500.0f, 0.0f, 0.0f});
    GameObject* buggy = Create("buggy2", 2, {0.0f, 0.0f, 0.0f});
    // The zone has a valid destination, so the seat alone is what keeps the player from being
    // moved.
    buggy->AddChild(soldier, 0);
    game->UpdateProximity();
    // The destination is at x 500, so a player still below 100 was not teleported.
    EXPECT_LT(soldier->mPosition.x, 100.0f);
    EXPECT_EQ(Lines("sound spawn07.wav").size(), 1u);
    // Either the training text or the plain one may appear, but only one of them in total. The "@"
    // keeps the second key from also matching inside the first, where "Training" stands before
    // "Dismount".
    EXPECT_EQ(hud.Count("TrainingDismountVehicleToTransferMessage") +
                  hud.Count("@DismountVehicleToTransferMessage"),
              1);
}

TEST_F(GameProximityTest, AWarpgateIsUsedOrRefusedOncePerApproach)
{
    StartOn("map12");
    // Without a gate in use the request is refused and nothing is sent, whatever name is given.
    EXPECT_FALSE(game->RequestWarpgateTransfer(3, "far_gate")); // no gate yet
    EXPECT_EQ(Sent(165), 0);

    GameObject* gate = Create("gate", 30, {3.0f, 0.0f, 0.0f});
    gate->mEmpire = 1;
    // Standing at the gate for two passes gives one refusal; the gate is remembered until the
    // player has left its reach.
    game->UpdateProximity();
    game->UpdateProximity();
    EXPECT_EQ(hud.Count("WarpGateNotOwnedByPlayersEmpire"), 1);
    EXPECT_EQ(comm.types.size(), 0u);
    soldier->SetPosition({30.0f, 0.0f, 0.0f}); // out of the gate's reach
    game->UpdateProximity();
    soldier->SetPosition({0.0f, 0.0f, 0.0f});
    game->UpdateProximity();
    EXPECT_EQ(hud.Count("WarpGateNotOwnedByPlayersEmpire"), 2);

    // A gate of the player's own empire is used, and the map may then ask for a destination.
    soldier->SetPosition({30.0f, 0.0f, 0.0f});
    // This pass out of reach is needed: without it the gate would still count as dealt with, and
    // its change of owner would go unnoticed.
    game->UpdateProximity();
    gate->mEmpire = 0;
    soldier->SetPosition({0.0f, 0.0f, 0.0f});
    game->UpdateProximity();
    EXPECT_EQ(hud.Count("UsingWarpGate"), 1);
    EXPECT_EQ(comm.types.size(), 1u); // the use request
    // The guid in the message is 30, that of the gate just used, so it is not taken from the first
    // argument, 70000.
    ASSERT_TRUE(game->RequestWarpgateTransfer(70000, "far_gate"));
    ASSERT_EQ(Sent(165), 1);
    WarpgateRequestMessage request;
    // The last message sent is unpacked from its raw bytes, so the check covers what goes over the
    // wire.
    ASSERT_TRUE(
        request.UnpackFrom(comm.messages.back().data(), static_cast<int>(comm.messages.back().size())));
    EXPECT_EQ(request.GetWarpgateGuid(), 30);
    EXPECT_EQ(request.GetRemoteWarpgateName(), "far_gate");
}

TEST_F(GameProximityTest, APassengerAtAWarpgateGetsNothing)
{
    definitions.Define("bus").Set("type", "vehicle").Set("mountpoint1_name", "driver");
    StartOn("map12");
    GameObject* driver = Create("soldier", 3, {0.0f, 0.0f, 0.0f});
    GameObject* bus = Create("bus", 2, {0.0f, 0.0f, 0.0f});
    // Seat 1 and another soldier as the vehicle's controller make the player a passenger.
    bus->AddChild(soldier, 1);
    GameObject::SetController(bus, driver);
    GameObject* gate = Create("gate", 30, {3.0f, 0.0f, 0.0f});
    // An enemy gate, because a player on foot would be refused with a message here. The empty
    // message list therefore shows that a passenger gets not even the refusal.
    gate->mEmpire = 1;
    game->UpdateProximity();
    EXPECT_TRUE(hud.messages.empty());
    EXPECT_TRUE(comm.types.empty());
}

TEST_F(GameProximityTest, OnlineADoorIsAskedForAgainOnlyAfterTwoSeconds)
{
    StartOn("map12");
    // Opening the login connection takes the controller out of its offline state, so it asks the
    // server for the door instead of opening it itself.
    game->OnLoginConnectionOpened();
    Create("hatch", 40, {2.0f, 0.0f, 1.0f});
    // The times are in milliseconds. The first pass asks at 10000; at 11900 only 1900 have passed
    // and nothing is sent; at 12000 the full 2000 have passed and the second request goes out.
    SetNow(10000);
    game->UpdateProximity();
    game->UpdateProximity();
    SetNow(11900);
    game->UpdateProximity();
    EXPECT_EQ(comm.types.size(), 1u);
    SetNow(12000);
    game->UpdateProximity();
    EXPECT_EQ(comm.types.size(), 2u);
    EXPECT_EQ(game->GetDoorInRange()->GetGuid(), 40);

    // Above the door's open height it is not wanted, once it is decided on again.
    soldier->SetPosition({2.0f, 0.0f, 4.5f});
    game->UpdateProximity();
    EXPECT_EQ(game->GetDoorInRange()->GetGuid(), 40);
    SetNow(14000);
    game->UpdateProximity();
    EXPECT_EQ(game->GetDoorInRange(), nullptr);
    EXPECT_EQ(comm.types.size(), 2u);
}

TEST_F(GameProximityTest, OfflineTheClientOpensTheNearDoorAndClosesItBehindThePlayer)
{
    StartOn("map12");
    ASSERT_TRUE(game->IsOffline());
    auto* first = static_cast<Door*>(Create("hatch", 40, {3.0f, 0.0f, 0.0f}));
    // 12 from the player at the start and thus beyond the reach of 5, while the first door at 3 is
    // within it.
    auto* second = static_cast<Door*>(Create("hatch", 41, {12.0f, 0.0f, 0.0f}));
    game->UpdateProximity();
    EXPECT_TRUE(first->IsOpen());
    EXPECT_FALSE(second->IsOpen());

    soldier->SetPosition({10.0f, 0.0f, 0.0f}); // the second is nearer now
    // The clock has not moved since the first pass, so offline the change of doors does not wait
    // for the two seconds that hold online. The old door, now 7 away, is closed in the same pass
    // as the new one, 2 away, is opened.
    game->UpdateProximity();
    EXPECT_FALSE(first->IsOpen());
    EXPECT_TRUE(second->IsOpen());

    soldier->SetPosition({10.0f, 0.0f, 0.0f});
    // The door is now 6 away and the first one 7, so neither is in reach: the open one is closed
    // and the tracker is left without a door.
    second->SetPosition({16.0f, 0.0f, 0.0f}); // nearest, but beyond the reach of 5
    game->UpdateProximity();
    EXPECT_FALSE(second->IsOpen());
    EXPECT_EQ(game->GetDoorTracker().GetDoor(), nullptr);
    EXPECT_TRUE(comm.types.empty()); // offline nothing is asked of the server
}

TEST_F(GameProximityTest, AMedicalTerminalHealsAHurtPlayerOfItsEmpireOnceASecond)
{
    struct Case {
        const char* name;
        int32_t terminalEmpire;
        bool unpowered;
        float distance;
        float health;
        int sent; // medical terminal uses after two passes in one second and one in the next
    };
    // Each row after the first changes one condition of the first, so a count of 0 can be laid to
    // that condition.
    const Case cases[] = {
        {"hurt, own empire, in reach", 0, false, 3.0f, 50.0f, 2},
        {"at full health", 0, false, 3.0f, 100.0f, 0},
        {"another empire's terminal", 1, false, 3.0f, 50.0f, 0},
        {"in an unpowered building", 0, true, 3.0f, 50.0f, 0},
        {"beyond its use radius", 0, false, 6.0f, 50.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartOn("map12");
        soldier->mHealth = c.health;
        Building* base = AddBase(50, 0, {0.0f, 0.0f, 0.0f});
        base->SetPowerState(c.unpowered ? Building::kUnpowered : 0);
        GameObject* terminal = Create("medterm", 51, {});
        ASSERT_TRUE(base->AddChild(terminal, 1));
        // Set after the terminal was attached, so its distance from the player at the origin is
        // exactly the one of the case, whatever its place in the building.
        terminal->SetPosition({c.distance, 0.0f, 0.0f});
        // The terminal's own empire is what the case varies; the building around it stays with
        // empire 0.
        terminal->mEmpire = c.terminalEmpire;
        GameObject* rifle = Create("rifle", 52, {0.0f, 0.0f, 0.0f});
        // Slot 3 is the one the holster call below must name.
        ASSERT_TRUE(soldier->AddChild(rifle, 3));
        myParts.objects->ClientOf(1)->held = rifle;
        journal.clear();
        SetNow(20000);
        game->UpdateProximity();
        game->UpdateProximity();
        // The two passes at 20000 give one use between them; a full second later the next is
        // allowed, which makes 2.
        SetNow(21000);
        game->UpdateProximity();
        EXPECT_EQ(Sent(147), c.sent);
        // The held weapon goes back to its holster before each use.
        EXPECT_EQ(Lines("client 1 UseHolster 3").size(), static_cast<size_t>(c.sent));
    }
}

TEST_F(GameProximityTest, ARespawnTubeIsUsableInItsEmpiresWorkingBuildingOrDeployedVehicle)
{
    struct Case {
        const char* name;
        bool inVehicle; // the tube's parent: a vehicle, else a building
        int32_t empire; // of the parent
        int32_t state;  // the building's power state or the vehicle's deploy state
        float distance; // of the tube from the player
        bool inUse;     // an avatar holds the tube
        // Found and usable are separate answers: a tube in reach is reported even when its empire,
        // its building's power, its vehicle's state or its use radius forbids the use.
        bool found;
        bool usable;
    };
    const Case cases[] = {
        {"own building", false, 0, 0, 1.5f, false, true, true},
        {"another empire's building", false, 1, 0, 1.5f, false, true, false},
        {"unpowered building", false, 0, Building::kUnpowered, 1.5f, false, true, false},
        {"beyond its use radius", false, 0, 0, 2.5f, false, true, false},
        {"out of reach", false, 0, 0, 3.5f, false, false, false},
        {"in use", false, 0, 0, 1.5f, true, false, false},
        {"deployed vehicle", true, 0, 3, 1.5f, false, true, true},
        {"vehicle not deployed", true, 0, 0, 1.5f, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartOn("map12");
        game->UpdateProximity(); // no tube around: the player may be offered one from now on
        GameObject* parent = nullptr;
        if (c.inVehicle) {
            // The parent stands 30 away in every case, so a tube that is found was measured by its
            // own position.
            parent = Create("ant", 50, {30.0f, 0.0f, 0.0f});
            static_cast<Vehicle*>(parent)->SetDeployState(c.state);
        } else {
            parent = AddBase(50, 0, {30.0f, 0.0f, 0.0f});
            static_cast<Building*>(parent)->SetPowerState(c.state);
        }
        // The tube's own empire is left as created; the rows differ only in the parent's.
        parent->mEmpire = c.empire;
        GameObject* tube = Create("tube", 51, {});
        ASSERT_TRUE(parent->AddChild(tube, 2));
        tube->SetPosition({c.distance, 0.0f, 0.0f});
        // Taken by the soldier for the case's look only: the parent that holds it stays its controller, whose
        // list the tube leaves as it is deleted.
        GameObject* const holder = tube->mController;
        if (c.inUse)
            tube->mController = soldier;
        SetNow(30000);
        game->UpdateProximity();
        EXPECT_EQ(game->GetRespawnTube(), c.found ? tube : nullptr);
        EXPECT_EQ(game->IsRespawnTubeUsable(), c.usable);
        tube->mController = holder;
    }

    // A player who became the controlled object in a tube is not offered it before he has left every tube;
    // mounted, he is offered none.
    definitions.Define("buggy2").Set("type", "vehicle").Set("mountpoint1_name", "driver");
    StartOn("map12");
    GameObject* tube = Create("tube", 51, {});
    ASSERT_TRUE(AddBase(50, 0, {30.0f, 0.0f, 0.0f})->AddChild(tube, 2));
    tube->SetPosition({1.0f, 0.0f, 0.0f});
    SetNow(40000);
    // The tube is already there in the first pass after the player took control, unlike in the
    // cases above, so it is not usable although it is only 1 away.
    game->UpdateProximity();
    EXPECT_FALSE(game->IsRespawnTubeUsable());
    // 9 from the tube, out of reach. This pass without any tube lifts the bar, and coming back
    // makes the same tube usable.
    soldier->SetPosition({10.0f, 0.0f, 0.0f});
    game->UpdateProximity();
    soldier->SetPosition({0.0f, 0.0f, 0.0f});
    game->UpdateProximity();
    EXPECT_TRUE(game->IsRespawnTubeUsable());
    Create("buggy2", 2, {0.0f, 0.0f, 0.0f})->AddChild(soldier, 0);
    game->UpdateProximity();
    EXPECT_EQ(game->GetRespawnTube(), nullptr);
    EXPECT_FALSE(game->IsRespawnTubeUsable());
}

TEST_F(GameProximityTest, AVehicleDeployingNearASiloOfItsEmpireIsToldWhereItStands)
{
    StartOn("map12");
    auto* ant = static_cast<Vehicle*>(Create("ant", 2, {0.0f, 0.0f, 0.0f}));
    ant->mEmpire = 0;
    ASSERT_TRUE(ant->AddChild(soldier, 0));
    // Nearer than the silo added later, so distance alone would favour it.
    GameObject* enemySilo = Create("silo", 60, {5.0f, 0.0f, 0.0f});
    enemySilo->mEmpire = 1;
    SetNow(50000);
    ant->SetDeployState(1);
    game->UpdateProximity();
    EXPECT_TRUE(Lines("client 2 SetRefuelPoint").empty()); // another empire's silo

    GameObject* silo = Create("silo", 61, {8.0f, 0.0f, 0.0f});
    // A silo of no empire serves too. At 8 it is farther than the enemy's at 5, which is passed
    // over. The earlier pass found nothing and so did not use up the second, as this one at the
    // same time is told.
    silo->mEmpire = GameObject::kEmpireNone;
    game->UpdateProximity();
    game->UpdateProximity(); // once a second
    ant->SetDeployState(3);
    // A full second has passed, so only the deploy state, now 3 instead of 1, can be the reason
    // for the silence.
    SetNow(51000);
    game->UpdateProximity(); // deployed, not refuelling
    EXPECT_EQ(Lines("client 2 SetRefuelPoint"), (std::vector<std::string>{"client 2 SetRefuelPoint 8.000000"}));
    EXPECT_EQ(hud.Count("Vehicle_ValidDeployRegionForBuildingRefuel"), 1);
}

TEST_F(GameProximityTest, AMountedPlayerKeepsTheDoorUnlessHisVehiclesSeatLockForbidsIt)
{
    definitions.Define("buggy2").Set("type", "vehicle").Set("mountpoint1_name", "driver");
    StartOn("map12");
    game->OnLoginConnectionOpened();
    auto* buggy = static_cast<Vehicle*>(Create("buggy2", 2, {0.0f, 0.0f, 0.0f}));
    buggy->AddChild(soldier, 0);
    // At 9 across and 4 up the door is out of a walker's reach of 5 but is still chosen for a
    // player in a vehicle.
    Create("hatch", 40, {9.0f, 0.0f, 4.0f}); // beyond a pedestrian's reach
    game->UpdateProximity();
    ASSERT_NE(game->GetDoorInRange(), nullptr);
    EXPECT_EQ(comm.types.size(), 1u);

    // The lock of -1 forbids the door to this vehicle. The clock is moved far past the two seconds
    // so that the door is decided on again; it is dropped and no further request is sent.
    buggy->SetSeatLock(-1);
    SetNow(100000);
    game->UpdateProximity();
    EXPECT_EQ(game->GetDoorInRange(), nullptr);
    EXPECT_EQ(comm.types.size(), 1u);
    EXPECT_TRUE(game->GetNearObjects().empty()); // the pass's list lives only while it runs
}

TEST(TeleportNetworkTest, OverlongOrMalformedNamesHaveNoDestination)
{
    // Filled beforehand so the end of the test can prove that a refused name leaves the output
    // string untouched.
    std::string destination = "unchanged";
    // The names are empty, with a prefix of three letters, with a direction of three letters, and
    // with hyphens in place of underscores.
    for (const char* name : {"", "abc_E_Tport_01", "ab_NWX_Tport_01", "ab-E-Tport-01"})
        EXPECT_EQ(TeleportNetwork::FindDestination("map12", name, destination),
                  TeleportNetwork::Result::kBadName)
            << name;
    // A null name is accepted as input and answered like a malformed one.
    EXPECT_EQ(TeleportNetwork::FindDestination("map12", nullptr, destination),
              TeleportNetwork::Result::kBadName);
    EXPECT_EQ(destination, "unchanged");
}

} // namespace
} // namespace gametest
