// An aircraft at the ground and the water: where and how a skid contact lands it, the bail refusals, the
// landing-place report by the touched surface, the water that disables it, and its impact reports.
#include "game_objects/model/Avatar.h"
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/Vehicle.h"
#include "messages/AvatarStateMessages.h"
#include "messages/CombatReportMessages.h"
#include "messages/MessageTypes.h"
#include "messages/MountMessages.h"
#include "physics/Physics.h"
#include "vlclient/game/TerrainMap.h"
#include "vlclient/vehicles/ClientFlightVehicle.h"
#include "vlengine/WorldEngine.h"

#include "support/DrivingFixture.h"
#include "utils/SinCosTables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing::ElementsAre;

constexpr int32_t kBail = ClientAvatar::kKeyBailVehicle;

// A world whose every downward ray meets one material at height 0.
class PadWorld final : public WorldEngine {
public:
    bool LocateMeshSystemPosition(EngineHandle*, InternedName, Vector3d&, int32_t[3]) override
    {
        return false;
    }
    void DebugSphere(const Vector3d&, float, uint32_t, float) override {}
    // Answers from the two heights alone: the ray must start at or above 0 and end at or below it.
    // One from 3 to -1 hits, one from 3 to 1 misses.
    bool RaytraceHit(const Vector3d& from, const Vector3d& to, int32_t, uint32_t, WorldRayHit& hit) override
    {
        if (to.z > 0.0f || from.z < 0.0f)
            return false;
        hit.point = {to.x, to.y, 0.0f};
        hit.surfaceType = 2;
        // The handle is only a non-null token made from the string's address. GetMaterialName
        // ignores it and reads the member afresh, so a test can swap the material between two
        // touches.
        hit.material = reinterpret_cast<EngineHandle*>(&materialName);
        return true;
    }
    InternedName GetMaterialName(EngineHandle*) override { return InternedName(materialName.c_str()); }

    std::string materialName = "null";
};

class FlightGroundTest : public testing::Test, public testkit::DrivingFixture {
protected:
    FlightGroundTest()
    {
        BuildSinCosTables();
        // The classes share their speed, radius and mass, so where a test expects one to behave
        // unlike another, the difference comes from the class name and not from these numbers.
        for (const char* name : {"mosquito", "dropship", "orbital_shuttle"})
            definitions.Define(name)
                .Set("type", "flightvehicle")
                .Set("usesphysics", "true")
                .Set("physics", std::string(name) + "_phys")
                .Set("mountpoint1_name", "pilot")
                .Set("mountpoint1_isdriver", "true")
                .Set("mountpoint2_name", "passenger")
                .Set("maxspeed", "36")
                .Set("radius", "5")
                .Set("mass", "1000");
        // With the pad at (22, 20), a contact at (20, 20) is 2 from its centre and inside the
        // radius; one at (35, 20) is 13 away and outside.
        definitions.Define("pad").Set("type", "vehicle_landing_pad").Set("landing_radius", "10");
    }

    // The player in the seat (0 the pilot's, 1 a passenger's) of a new aircraft of the class in the state at
    // the point.
    ClientFlightVehicle& Board(const char* className, int32_t state,
                               const Vector3d& at = {20.0f, 20.0f, 3.0f}, uint32_t seat = 0)
    {
        // One avatar serves the whole test, so a table of cases can call this repeatedly. It has
        // to leave its old seat before taking the next; the earlier aircraft stay in the world.
        if (player == nullptr)
            player = &Player();
        if (GameObject* seatedIn = player->GetGameObject()->mParent)
            seatedIn->RemoveChild(player->GetGameObject());
        GameObject* generic = Create(className);
        auto* aircraft =
            generic != nullptr ? dynamic_cast<ClientFlightVehicle*>(generic->mClientObject) : nullptr;
        EXPECT_NE(aircraft, nullptr);
        generic->SetPosition(at);
        Seat(*player, *aircraft, seat);
        aircraft->GetFlightVehicle()->SetFlightState(state);
        return *aircraft;
    }
    static testkit::FakePhysics& Body(ClientFlightVehicle& aircraft)
    {
        return *static_cast<testkit::FakePhysics*>(aircraft.GetPhysics());
    }
    // Every cell of the 40 x 40 square from the origin carries the landing mark but the one at the point.
    void MarkTerrain(bool leaveOneOut, const Vector3d& unmarked = {24.5f, 24.5f, 0.0f})
    {
        terrain.CreateGeneric();
        // Each call marks all the cells before unmarking one, so a cell left out by an earlier
        // case does not carry over to the next.
        for (int32_t column = 0; column < 10; ++column)
            for (int32_t row = 0; row < 10; ++row)
                terrain.SetCell(column, row, 0.0f, true, 0.0f, false);
        // The point becomes a cell index by whole-number division: 24.5 is cut to 24, and 24 / 4
        // gives 6, so the default leaves out cell (6, 6), spanning 24 to 28.
        if (leaveOneOut)
            terrain.SetCell(static_cast<int32_t>(unmarked.x) / 4, static_cast<int32_t>(unmarked.y) / 4, 0.0f,
                            false, 0.0f, false);
        host.terrain = &terrain;
    }

    TerrainMap terrain;
    ClientAvatar* player = nullptr;
};

// Around (20, 20) the footprint takes cell indices 3 to 6 on both axes, sixteen cells. The nearest
// corner of the unmarked cell (6, 6) is about 5.7 from the centre, beyond the radius of 5, so the
// landing check has to work on the square and not on the circle.
TEST_F(FlightGroundTest, ASkidContactLandsOnMarkedGroundAndOnPadsByClass)
{
    // The footprint of radius 5 at (20, 20) covers the cells from 15 to 25; its far corner cell is (24, 24).
    player = &Player();
    GameObject* pad = Create("pad");
    ASSERT_NE(pad, nullptr);
    pad->SetPosition({22.0f, 20.0f, 0.0f});
    struct Case {
        const char* className;
        bool unmarkedCell;
        Vector3d point;
        int32_t state;
        float friction;
    };
    // The pad stands in all five cases, yet the first lands by the marked ground and goes into
    // Landing, while the second, with the ground refused, is Grounded at once by the pad. A
    // friction of -1 goes with the refused contacts.
    const Case cases[] = {
        {"mosquito", false, {20.0f, 20.0f, 0.0f}, ClientFlightVehicle::kStateLanding, 80.0f},
        {"mosquito", true, {20.0f, 20.0f, 0.0f}, ClientFlightVehicle::kStateGrounded, 40000.0f},
        {"mosquito", true, {35.0f, 20.0f, 0.0f}, ClientFlightVehicle::kStateFlying, -1.0f}, // off the pad
        {"dropship", false, {20.0f, 20.0f, 0.0f}, ClientFlightVehicle::kStateLanding, 80.0f},
        {"dropship", true, {20.0f, 20.0f, 0.0f}, ClientFlightVehicle::kStateFlying, -1.0f}, // even on the pad
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + (c.unmarkedCell ? " unmarked" : " marked"));
        MarkTerrain(c.unmarkedCell);
        ClientFlightVehicle& aircraft =
            Board(c.className, ClientFlightVehicle::kStateFlying, {c.point.x, c.point.y, 3.0f});
        aircraft.SetCruiseSpeed(2.0f);
        aircraft.SetOwnDriveFlags(ClientFlightVehicle::kDriveFlightLower, true);
        EXPECT_FALSE(aircraft.OnSkidContact(true, c.point));
        EXPECT_EQ(aircraft.GetCurrentFlightState(), c.state);
        EXPECT_EQ(Body(aircraft).friction, c.friction);
        EXPECT_EQ(aircraft.GetCruiseSpeed(), c.state == ClientFlightVehicle::kStateFlying ? 2.0f : 0.0f);
    }
}

TEST_F(FlightGroundTest, NoLandingTooFastWithoutFlightLowerOrOnTheBody)
{
    MarkTerrain(false);
    struct Case {
        const char* name;
        float forwardShare;
        bool lower;
        bool skid;
    };
    // Each row spoils one condition of a landing on this fully marked ground. The top speed is
    // about 10 m/s (36 km/h), so 0.36 is about 3.6 m/s and too fast, while 0.1 is 1 m/s and leaves
    // the other two rows to fail for their own reason.
    const Case cases[] = {
        {"above the landing speed", 0.36f, true, true},
        {"without Flight Lower", 0.1f, false, true},
        {"on the body", 0.1f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientFlightVehicle& aircraft = Board("mosquito", ClientFlightVehicle::kStateFlying);
        aircraft.SetForwardSpeed(c.forwardShare * aircraft.GetMaxForwardSpeed());
        aircraft.SetOwnDriveFlags(ClientFlightVehicle::kDriveFlightLower, c.lower);
        aircraft.OnSkidContact(c.skid, {20.0f, 20.0f, 0.0f});
        EXPECT_EQ(aircraft.GetCurrentFlightState(), ClientFlightVehicle::kStateFlying);
        // A refused contact is still remembered when the hull touched: only the last row, with
        // skid false, sets the body contact.
        EXPECT_EQ(aircraft.IsBodyContact(), !c.skid);
    }
}

TEST_F(FlightGroundTest, WithoutPowerAnyContactInFlightStartsTheLanding)
{
    MarkTerrain(false);
    // Flight Lower is not set here and the second pass touches with the hull, two things that
    // refuse the landing of a powered aircraft. The cruise speed is set after the power is cut, so
    // its zero comes from the contact.
    for (bool skid : {true, false}) {
        ClientFlightVehicle& aircraft = Board("mosquito", ClientFlightVehicle::kStateFlying);
        aircraft.GetVehicle()->mPowered = 0;
        aircraft.SetCruiseSpeed(5.0f);
        aircraft.OnSkidContact(skid, {20.0f, 20.0f, 0.0f});
        EXPECT_EQ(aircraft.GetCurrentFlightState(), ClientFlightVehicle::kStateLanding) << skid;
        EXPECT_EQ(aircraft.GetCruiseSpeed(), 0.0f) << "the driving stops";
    }
}

TEST_F(FlightGroundTest, BailIsRefusedInTheShuttleOnTheGroundLandingAndInSanctuaries)
{
    struct Case {
        const char* className;
        int32_t state;
        uint32_t seat;
        int32_t zone;
        const char* shown; // null: the bail goes
    };
    // Some rows give several reasons at once to pin which message wins: the shuttle grounded in
    // zone 12 still shows the shuttle's refusal. A flying mosquito in zone 12 refuses its pilot
    // but lets the passenger in seat 1 go.
    const Case cases[] = {
        {"orbital_shuttle", ClientFlightVehicle::kStateFlying, 1, 0, "(@CannotBailFromHart)"},
        {"orbital_shuttle", ClientFlightVehicle::kStateGrounded, 0, 12, "(@CannotBailFromHart)"},
        {"mosquito", ClientFlightVehicle::kStateFlying, 0, 12, "(@Vehicle_CannotBailInSanctuaries)"},
        {"mosquito", ClientFlightVehicle::kStateGrounded, 1, 0, "(@Bail_OnGroundSimplyDismount)"},
        {"mosquito", ClientFlightVehicle::kStateLanding, 1, 0, "(@Bail_LandingCannotBail)"},
        {"mosquito", ClientFlightVehicle::kStateFlying, 1, 12, nullptr},
        {"mosquito", ClientFlightVehicle::kStateFlying, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " state " + std::to_string(c.state) + " seat " +
                     std::to_string(c.seat));
        host.currentZone = c.zone;
        ClientFlightVehicle& aircraft = Board(c.className, c.state, {20.0f, 20.0f, 50.0f}, c.seat);
        // Cleared after boarding, so messages shown or sent while seating the player do not count
        // as the answer to the bail.
        hud.Clear();
        comm.sent.clear();
        // True comes back for refusals as well, so only the shown text and the sent message tell
        // whether the bail went.
        EXPECT_TRUE(aircraft.RequestBail());
        if (c.shown != nullptr) {
            EXPECT_THAT(hud.shown, ElementsAre(c.shown));
            EXPECT_TRUE(SentTypes().empty());
        } else {
            EXPECT_TRUE(hud.shown.empty());
            ASSERT_THAT(SentTypes(), ElementsAre(PPT_DISMOUNTVEHICLE));
            EXPECT_TRUE(comm.Last<DismountVehicleMessage>()->GetBail());
        }
    }
}

TEST_F(FlightGroundTest, TheFirstContactSurfaceReportsLandingPlacesAndAnyOtherSurfaceWithdrawsTheReport)
{
    PadWorld world;
    host.world = &world;
    ClientFlightVehicle& aircraft =
        Board("mosquito", ClientFlightVehicle::kStateGrounded, {20.0f, 20.0f, 0.5f});
    // Records one contact and has it processed at once. The argument is the touched surface's
    // kind: 3 for a building's, 0 for another.
    const auto touch = [&](uint32_t material) {
        const char* part = "hull";
        aircraft.OnContact(part, {0.0f, 0.0f, 100.0f}, {}, {0.0f, 0.0f, 1.0f}, {20.0f, 20.0f, 0.0f},
                           material);
        aircraft.ProcessContacts(1, 1);
    };
    // Gathers the flags of all terrain reports sent so far. Nothing is cleared between the steps,
    // so each expectation lists the whole history and also shows that no extra report went out.
    const auto reports = [&] {
        std::vector<bool> out;
        const std::vector<int> types = comm.Types();
        for (size_t i = 0; i < types.size(); ++i)
            if (types[i] == PPT_VEHICLE_ON_INVALID_TERRAIN)
                out.push_back(comm.Unpacked<VehicleOnInvalidTerrainMessage>(i)->GetOnInvalidTerrain());
        return out;
    };
    // A building's surface under a landing pad's material: reported once the ray is armed, then not again.
    world.materialName = "base_landing_pad_01";
    aircraft.SetOwnDriveFlags(ClientVehicle::kDriveTerrainRayArmed, true);
    touch(3);
    // The first touch used up the armed ray, so it is armed again. The second touch then meets the
    // same pad and stays silent, as only a change is reported.
    aircraft.SetOwnDriveFlags(ClientVehicle::kDriveTerrainRayArmed, true);
    touch(3);
    EXPECT_THAT(reports(), ElementsAre(true));
    EXPECT_FALSE(aircraft.HasDriveFlag(ClientVehicle::kDriveTerrainRayArmed)) << "the ray is disarmed";
    // Another kind of surface withdraws it, though the ray would still meet the pad.
    touch(0);
    EXPECT_THAT(reports(), ElementsAre(true, false));
    // A building's plain floor withdraws it too.
    aircraft.SetOwnDriveFlags(ClientVehicle::kDriveTerrainRayArmed, true);
    // Reports the pad afresh, as the last report was a withdrawal. The next touch has the same
    // surface kind 3 and differs only in the material name the ray finds, so the name decides.
    touch(3);
    world.materialName = "floor_tiles";
    aircraft.SetOwnDriveFlags(ClientVehicle::kDriveTerrainRayArmed, true);
    touch(3);
    EXPECT_THAT(reports(), ElementsAre(true, false, true, false));
}

TEST_F(FlightGroundTest, DeepWaterDisablesTheAircraftOnceAndPushesItDown)
{
    ClientFlightVehicle& aircraft =
        Board("mosquito", ClientFlightVehicle::kStateFlying, {20.0f, 20.0f, 0.0f});
    // "water_maxdragdepth" 2: one metre under the surface is half way down, no harm yet.
    aircraft.EnterWater(1.0f);
    EXPECT_FALSE(aircraft.IsDisabledByWater());
    // Pitch 0, so the push down is the depth fraction times "flightwatermaxdownwardvelocity" (0.1), by the
    // mass.
    EXPECT_NEAR(aircraft.GetWaterPush().z, -0.5f * 0.1f * 1000.0f, 1e-3f);
    hud.Clear();
    // At 5 m the depth fraction would be 2.5 but stops at 1, so the push is -100 and not -250. The
    // second call repeats the depth to show that the message comes only once.
    aircraft.EnterWater(5.0f);
    aircraft.EnterWater(5.0f);
    EXPECT_TRUE(aircraft.IsDisabledByWater());
    EXPECT_FALSE(aircraft.GetVehicle()->IsPowered());
    EXPECT_THAT(hud.shown, ElementsAre("(@VehicleIsDisabledDueToWater)"));
    EXPECT_NEAR(aircraft.GetWaterPush().z, -0.1f * 1000.0f, 1e-3f);
    // The next frame holds it: no controls, no speed.
    Body(aircraft).enabled = true;
    // Set again after the disabling, so the zero expected below is the frame update's doing.
    aircraft.SetCruiseSpeed(5.0f);
    aircraft.UpdateDrive(0.1f, false);
    EXPECT_TRUE(aircraft.HasStateFlag(ClientVehicle::kStateControlsLimited));
    EXPECT_EQ(aircraft.GetCruiseSpeed(), 0.0f);
}

TEST_F(FlightGroundTest, AnImpactIsReportedAsAnAircraftsImpact)
{
    ClientFlightVehicle& aircraft = Board("mosquito", ClientFlightVehicle::kStateFlying);
    GameObject* soldier = Create("trmdef");
    aircraft.SetForwardSpeed(5.0f);
    comm.sent.clear();
    const char* own = "root";
    const char* theirs = "root";
    aircraft.OnContactWith(soldier->mClientObject, {10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f},
                           soldier->mPosition, 0, 0, own, theirs);
    // The contact is aged by 0.6 s before the check, which expects exactly one message by then. In
    // it the aircraft comes first and the object it struck second.
    aircraft.AgeContacts(0.6f);
    EXPECT_THAT(SentTypes(), ElementsAre(PPT_AIRVEHICLEIMPACT));
    auto report = comm.Last<AirVehicleImpactMessage>();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetImpact().guid1, aircraft.GetGuid());
    EXPECT_EQ(report->GetImpact().guid2, soldier->GetGuid());
}

} // namespace
