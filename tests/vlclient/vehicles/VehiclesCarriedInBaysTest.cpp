// The flight vehicle as a carrier over the client object manager: the bay doors' steps and sounds, the
// vehicles being loaded and unloaded, the drivers the open bays wait for, the cargo riding in its bay while
// the carrier flies, the carried vehicle that goes, and the vehicle that leaves its bay.
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include "game_objects/definitions/ClientCargoMountPointProperties.h"
#include "game_objects/model/CargoMountPoint.h"
#include "game_objects/model/CargoMountZone.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Vehicle.h"
#include "testkit/vlclient/StubHUD.h"
#include "vlclient/vehicles/ClientCargoBay.h"

#include "support/PlacedSoundFixture.h"
#include "support/VehicleFixture.h"
#include "../objects/support/FakePhysicsFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// 90 angle units per second; the door opens to 40 units (0.8789 degrees) from 0.
constexpr const char* kRate = "1.9775";
// Both strings are degrees that the definition turns into whole angle units at 16384 to a full
// turn: 0.8789 * 16384 / 360 gives 40, and 1.9775 * 16384 / 360 gives 90. The first test asserts
// both results, and the step lists there depend on them.
constexpr const char* kOpen = "0.8789";
// Both bays name this one bone. Its number returns in the SetRot line of the journal, and its
// position is where the door sounds are expected.
constexpr int32_t kDoorBone = 7;
// The carrier's driver seat is slot 0, its bays slots 1 and 2.
constexpr uint32_t kFirstBaySlot = 1;

// Each test follows the same order: define the types, call Start, then create objects by name.
// From there a test plays the server's part with Send or AddChild, runs frames by hand with
// UpdateCargoBays, and reads the result from the bay, the door value, the vehicle's flags, the
// journal or the recording HUD.
class VehiclesCarriedInBaysTest : public testing::Test, public testkit::VehicleFixture {
protected:
    VehiclesCarriedInBaysTest()
    {
        host.hud = &hud;
        definitions.Define("trooper").Set("type", "avatar");
        DefineBuggy();
        engine.bones["bay_door"] = kDoorBone;
        // The three coordinates differ so that a sound placed with swapped axes fails its test.
        engine.bonePositions[kDoorBone] = Vector3d{4.0f, 5.0f, 6.0f};
    }

    // A carrier that can fly with two bays 2 units under it, a mount zone 5 units off its left side and a
    // cargo zone that takes buggies.
    void DefineCarrier(const char* name = "lifter", const char* openAngle = kOpen)
    {
        // The name and the opening angle can be changed so that one test can hold two carriers
        // whose doors swing opposite ways. Everything else is shared, so a change here reaches
        // nearly every test below.
        auto& carrier = definitions.Define(name)
                            .Set("type", "flightvehicle")
                            .Set("canfly", "true")
                            .Set("maxspeed", "200")
                            .Set("hasattachedmountzones", "true")
                            .Set("mountpoint1_name", "pilot")
                            .Set("mountpoint1_isdriver", "true")
                            .Set("mountzone1_name", "left")
                            .Set("mountzone1_location", "0 5 0")
                            .Set("mountzone1_mountpointindexes", "1")
                            .Set("mountzone2_name", "right")
                            .Set("mountzone2_location", "0 -5 0")
                            .Set("mountzone2_mountpointindexes", "1")
                            .Set("cargomountzone1_location", "-6 0 0")
                            .Set("cargomountzone1_acceptedvehicles", "buggy")
                            .Set("sound_cargo_bay_open", "bay_open.wav 0.8 60")
                            .Set("sound_cargo_bay_close", "bay_close.wav 0.7 50");
        // Bay number n becomes keys such as cargomountpoint1_rotatebone and the name bay1. The two
        // bays differ in nothing but that name.
        for (const char* n : {"1", "2"}) {
            const std::string key = std::string("cargomountpoint") + n + "_";
            carrier.Set(key + "name", std::string("bay") + n)
                .Set(key + "rotatebone", "bay_door")
                .Set(key + "startangle", "0")
                .Set(key + "endangle", openAngle)
                .Set(key + "openrate", kRate)
                .Set(key + "closerate", kRate)
                .Set(key + "stoppointoffset", "0 0 -2");
        }
    }
    // Every call creates another carrier, so a test that needs the same one again must keep the
    // reference instead of calling twice.
    ClientFlightVehicle& Carrier(const char* name = "lifter")
    {
        GameObject* generic = Create(name);
        auto* carrier = generic != nullptr ? dynamic_cast<ClientFlightVehicle*>(generic->mClientObject) : nullptr;
        EXPECT_NE(carrier, nullptr);
        return *carrier;
    }
    // The slot counts the pilot's seat too, so the first bay is 1 and not 0.
    static CargoMountPoint& Bay(ClientFlightVehicle& carrier, uint32_t slot = kFirstBaySlot)
    {
        return *carrier.GetVehicle()->GetCargoMountPoint(static_cast<int32_t>(slot));
    }
    // The value is in angle units and carries the sign of the end angle, so a door that opens
    // downwards reads negative.
    static float Door(ClientFlightVehicle& carrier, uint32_t slot = kFirstBaySlot)
    {
        return ClientCargoBay::Of(&Bay(carrier, slot))->openingValue;
    }
    // The state the server sets: the old one kept as the previous.
    static void Send(ClientFlightVehicle& carrier, uint32_t state, uint32_t slot = kFirstBaySlot)
    {
        CargoMountPoint& bay = Bay(carrier, slot);
        // The previous state has to be saved before the new one overwrites it. The carrier sees
        // that a state was just entered by the two being different, and a frame that finishes the
        // entry makes them equal again.
        bay.mPreviousState = bay.mState;
        bay.mState = state;
    }
    // Every call makes a new trooper, so two calls never seat the same one twice.
    GameObject& Soldier() { return *Create("trooper"); }

    testkit::RecordingStubHUD hud;
};

// A frame of 0.1 s at 90 units per second moves the door 9 units. Opening gives 9, 18, 27, 36, and
// the fifth step would reach 45 but is held at 40. Closing gives 31, 22, 13, 4, and the next step
// would reach -5 but is held at 0.
TEST_F(VehiclesCarriedInBaysTest, TheDoorStepsAtItsRateAndStopsExactlyAtEitherEnd)
{
    // The open value may lie either side of the closed one.
    DefineCarrier("lifter", kOpen);
    DefineCarrier("lowerer", "-0.8789");
    Start();
    for (const char* name : {"lifter", "lowerer"}) {
        SCOPED_TRACE(name);
        ClientFlightVehicle& carrier = Carrier(name);
        const auto* definition = ClientCargoBay::Of(&Bay(carrier))->GetBayProperties();
        ASSERT_EQ(definition->openrate, 90);
        ASSERT_EQ(std::abs(definition->endangle), 40);
        // Multiplying by the sign mirrors the downward door, so both carriers are compared with
        // the same lists.
        const float sign = definition->endangle > 0 ? 1.0f : -1.0f;
        ClientVehicle* buggy = MakeVehicle();
        // A loading vehicle must be known before the door is fully open, because it decides that
        // the bay goes on to 2. With an unloading vehicle it goes on to 5, as the driver test
        // shows.
        carrier.AttachCargo(buggy->GetGameObject());

        // One frame at rest comes first so that the steps counted below start from 0 and not from
        // the initial -1.
        carrier.UpdateCargoBays(0.1f);
        EXPECT_EQ(Door(carrier), 0.0f) << "from -1 the door settles on the closed value";
        Send(carrier, 1);
        std::vector<float> steps;
        for (int i = 0; i < 6; ++i) {
            carrier.UpdateCargoBays(0.1f);
            steps.push_back(Door(carrier) * sign);
        }
        EXPECT_EQ(steps, (std::vector<float>{9, 18, 27, 36, 40, 40}));
        // No Send asked for 2: the carrier moves the bay on from 1 by itself when the door reaches
        // its end.
        EXPECT_EQ(Bay(carrier).mState, 2u) << "fully open for the loading vehicle";

        Send(carrier, 3);
        steps.clear();
        for (int i = 0; i < 6; ++i) {
            carrier.UpdateCargoBays(0.1f);
            steps.push_back(Door(carrier) * sign);
        }
        EXPECT_EQ(steps, (std::vector<float>{31, 22, 13, 4, 0, 0}));
        EXPECT_TRUE(ClientCargoBay::Of(&Bay(carrier))->IsClosed());
    }
}

TEST_F(VehiclesCarriedInBaysTest, EnteringAStateSoundsOnceAtTheDoorBone)
{
    testkit::PlacedSoundFixture sounds(host, {"bay_open.wav", "bay_close.wav"});
    ASSERT_TRUE(sounds.opened);
    DefineCarrier();
    Start();
    ClientFlightVehicle& carrier = Carrier();
    ASSERT_NE(carrier.GetMainMesh(), nullptr);
    // A sound is recognised by its range alone: 60 is the opening one and 50 the closing one, as
    // written in the carrier's definition.
    auto played = [&]() {
        std::vector<float> ranges;
        for (const auto* sound : sounds.Sounds())
            ranges.push_back(sound->maximumDistance);
        return ranges;
    };

    // Opening (1): the open sound once, however many frames the door takes; 2 and 5 are silent.
    for (uint32_t state : {1u, 2u, 5u}) {
        // Two of the three frames in each state come after the entry, so a sound tied to the state
        // itself and not to entering it would show up as extra entries.
        Send(carrier, state);
        for (int i = 0; i < 3; ++i)
            carrier.UpdateCargoBays(0.1f);
    }
    ASSERT_EQ(played(), (std::vector<float>{60.0f}));
    const auto* open = sounds.Sounds()[0];
    EXPECT_FLOAT_EQ(open->volume, 0.8f);
    EXPECT_FLOAT_EQ(open->position[0], 4.0f);
    EXPECT_FLOAT_EQ(open->position[1], 5.0f);
    EXPECT_FLOAT_EQ(open->position[2], 6.0f);

    // Empty (0), carrying (3) and closed (4): the close sound on each entry, once.
    for (uint32_t state : {0u, 3u, 4u}) {
        // Going from one closing state straight to the next still counts as an entry, which is why
        // three changes give three sounds of range 50.
        Send(carrier, state);
        carrier.UpdateCargoBays(0.1f);
        carrier.UpdateCargoBays(0.1f);
    }
    EXPECT_EQ(played(), (std::vector<float>{60.0f, 50.0f, 50.0f, 50.0f}));
}

// Moving the door and turning the bone are separate steps: UpdateCargoBays advances the value, and
// UpdateSteeringAndEffects passes it to the engine. After the settling frame, two opening frames
// bring the value to 18.
TEST_F(VehiclesCarriedInBaysTest, TheDoorBoneTurnsWithTheDoorValue)
{
    DefineCarrier();
    Start();
    ClientFlightVehicle& carrier = Carrier();
    carrier.UpdateCargoBays(0.1f);
    Send(carrier, 1);
    carrier.UpdateCargoBays(0.1f);
    carrier.UpdateCargoBays(0.1f);
    // Emptied here so that only a line written by the next call can satisfy the check.
    journal.clear();
    carrier.UpdateSteeringAndEffects(0.1f);
    EXPECT_TRUE(Saw("engine SetRot seq:lifter " + std::to_string(kDoorBone) + " 0 0 18")) << testing::PrintToString(journal);
}

// The carrier deals with one vehicle at a time. Naming a vehicle to load drops the one being
// unloaded and the other way round, and the dropped vehicle's link back to the carrier must be
// cleared with it, or it would go on pointing at a carrier that no longer handles it.
TEST_F(VehiclesCarriedInBaysTest, LoadingAndUnloadingVehiclesExcludeEachOther)
{
    DefineCarrier();
    Start();
    ClientFlightVehicle& carrier = Carrier();
    ClientVehicle* first = MakeVehicle();
    ClientVehicle* second = MakeVehicle();
    EXPECT_FALSE(carrier.IsBeingPushed());

    carrier.AttachCargo(first->GetGameObject());
    EXPECT_EQ(carrier.GetLoadingVehicle(), first);
    EXPECT_EQ(carrier.GetUnloadingVehicle(), nullptr);
    EXPECT_TRUE(carrier.IsCarryingVehicle());
    EXPECT_TRUE(carrier.IsBeingPushed());
    EXPECT_EQ(first->GetRotatedChild(), carrier.GetGameObject()) << "nobody leaves a vehicle being loaded";

    // The argument is the vehicle now being unloaded, not the one to release: the first vehicle is
    // let go although it is never named here.
    carrier.DetachCargo(second->GetGameObject());
    EXPECT_EQ(carrier.GetLoadingVehicle(), nullptr);
    EXPECT_EQ(carrier.GetUnloadingVehicle(), second);
    EXPECT_EQ(first->GetRotatedChild(), nullptr);
    EXPECT_EQ(second->GetRotatedChild(), carrier.GetGameObject());

    carrier.AttachCargo(first->GetGameObject());
    EXPECT_EQ(carrier.GetLoadingVehicle(), first);
    EXPECT_EQ(carrier.GetUnloadingVehicle(), nullptr);
    EXPECT_EQ(second->GetRotatedChild(), nullptr);

    // Null is a valid argument and means that no vehicle is being handled any more.
    carrier.AttachCargo(nullptr);
    EXPECT_EQ(carrier.GetLoadingVehicle(), nullptr);
    EXPECT_FALSE(carrier.IsCarryingVehicle());
    EXPECT_FALSE(carrier.IsBeingPushed());
    EXPECT_EQ(first->GetRotatedChild(), nullptr);
}

TEST_F(VehiclesCarriedInBaysTest, OpenBaysWaitForTheVehiclesDriver)
{
    DefineCarrier();
    Start();
    ClientFlightVehicle& carrier = Carrier();
    ClientVehicle* buggy = MakeVehicle();

    // Loading: locked while the bay opens, and until it has a driver once open.
    carrier.AttachCargo(buggy->GetGameObject());
    Send(carrier, 1);
    // Five frames move the door up to 45 units, enough for the swing of 40 even from the initial
    // -1.
    for (int i = 0; i < 5; ++i)
        carrier.UpdateCargoBays(0.1f);
    ASSERT_EQ(Bay(carrier).mState, 2u);
    EXPECT_TRUE(buggy->HasStateFlag(ClientVehicle::kStateControlsLimited));
    for (int i = 0; i < 3; ++i)
        carrier.UpdateCargoBays(0.1f);
    // While the previous state is still 1, the entry into 2 is not finished, and each frame tries
    // again until a driver sits in the vehicle.
    EXPECT_EQ(Bay(carrier).mPreviousState, 1u) << "a bay waiting for a driver keeps its bookkeeping";
    EXPECT_TRUE(buggy->HasStateFlag(ClientVehicle::kStateControlsLimited));
    ASSERT_TRUE(buggy->GetVehicle()->AddChild(&Soldier(), 0));
    carrier.UpdateCargoBays(0.1f);
    EXPECT_EQ(Bay(carrier).mPreviousState, 2u);
    EXPECT_FALSE(buggy->HasStateFlag(ClientVehicle::kStateControlsLimited));

    // Unloading: the controls come back at full opening; the bay in 5 waits for a driver too.
    ClientVehicle* empty = MakeVehicle();
    // This turns the carrier to unloading, so the next full opening ends in 5 instead of 2.
    carrier.DetachCargo(empty->GetGameObject());
    // Locked by hand, so that the release at full opening can be seen.
    empty->SetControlsLimited(true);
    Send(carrier, 4);
    carrier.UpdateCargoBays(0.1f);
    Send(carrier, 1);
    for (int i = 0; i < 5; ++i)
        carrier.UpdateCargoBays(0.1f);
    ASSERT_EQ(Bay(carrier).mState, 5u);
    // Unlike loading, unloading gives the controls back with the seat still empty. Only the bay's
    // bookkeeping waits for the driver.
    EXPECT_FALSE(empty->HasStateFlag(ClientVehicle::kStateControlsLimited));
    carrier.UpdateCargoBays(0.1f);
    EXPECT_EQ(Bay(carrier).mPreviousState, 1u);
    ASSERT_TRUE(empty->GetVehicle()->AddChild(&Soldier(), 0));
    carrier.UpdateCargoBays(0.1f);
    EXPECT_EQ(Bay(carrier).mPreviousState, 5u);

    // Empty again: the door closes and the vehicle is let go.
    Send(carrier, 0);
    carrier.UpdateCargoBays(0.1f);
    EXPECT_EQ(carrier.GetUnloadingVehicle(), nullptr);
    EXPECT_FALSE(carrier.IsCarryingVehicle());
}

TEST_F(VehiclesCarriedInBaysTest, TheCargoRidesAtItsBayOffsetOnlyWhileFlying)
{
    DefineCarrier();
    Start();
    ClientFlightVehicle& carrier = Carrier();
    ClientVehicle* buggy = MakeVehicle();
    Vehicle& lifter = *carrier.GetVehicle();
    carrier.AttachCargo(buggy->GetGameObject());
    // Seating the vehicle in the slot is enough to put the bay in 3, with no Send.
    ASSERT_TRUE(lifter.AddChild(buggy->GetGameObject(), kFirstBaySlot));
    // The loaded vehicle: its bay carries it and the carrier controls it.
    EXPECT_EQ(Bay(carrier).mState, 3u);
    EXPECT_EQ(buggy->GetGameObject()->mController, &lifter);
    EXPECT_EQ(Bay(carrier).mOccupant, buggy->GetGameObject());

    GameObject& cargo = *buggy->GetGameObject();
    // Far from the carrier, so a cargo that was moved cannot be mistaken for one left alone.
    cargo.mPosition = Vector3d{100.0f, 100.0f, 100.0f};
    lifter.mPosition = Vector3d{10.0f, 20.0f, 30.0f};
    // The turn is about the vertical axis and the bay's offset lies along it, so the turn leaves
    // the expected place at 10, 20, 30 - 2 = 28 and shows only in the cargo's own orientation.
    lifter.mOrientation = EulerAngles16{0, 0, 4096};
    carrier.PlaceCargo();
    EXPECT_EQ(cargo.mPosition.x, 100.0f) << "grounded: the cargo stays where it is";

    carrier.SetFlightState(ClientFlightVehicle::kStateFlying);
    carrier.PlaceCargo();
    EXPECT_NEAR(cargo.mPosition.x, 10.0f, 1e-4f);
    EXPECT_NEAR(cargo.mPosition.y, 20.0f, 1e-4f);
    EXPECT_NEAR(cargo.mPosition.z, 28.0f, 1e-4f);
    EXPECT_EQ(cargo.mOrientation.z, 4096);
}

// The vehicle is only attached, never seated in a slot, so the carrier must react through its
// loading vehicle. It then empties both bays, including the one that was merely opening.
TEST_F(VehiclesCarriedInBaysTest, ACarriedVehicleThatGoesEmptiesEveryBay)
{
    DefineCarrier();
    Start();
    for (bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "destroyed");
        ClientFlightVehicle& carrier = Carrier();
        ClientVehicle* buggy = MakeVehicle();
        carrier.AttachCargo(buggy->GetGameObject());
        // The two bays start from different states, neither of them 0, so the check on the
        // previous state means something for both: 3 for the first and 1 for the second.
        Send(carrier, 3, kFirstBaySlot);
        Send(carrier, 1, kFirstBaySlot + 1);
        if (deleted)
            Remove(*buggy);
        else
            buggy->GetGameObject()->SetHealth(0.0f);
        EXPECT_EQ(carrier.GetLoadingVehicle(), nullptr);
        EXPECT_FALSE(carrier.IsCarryingVehicle());
        for (uint32_t slot : {kFirstBaySlot, kFirstBaySlot + 1}) {
            EXPECT_EQ(Bay(carrier, slot).mState, 0u);
            // Deleted, the manager's frame has run the bays since.
            if (!deleted) {
                EXPECT_NE(Bay(carrier, slot).mPreviousState, 0u) << "the old state stays the previous one";
            }
        }
    }
}

// The zones stand at y 5 and y -5 at the carrier's height of 50. From y -4 and z 48 the right one
// is about 2.2 units away and the left one about 9.2. The vehicle is put there from a carrying bay
// whether the carrier flies or not, but only a flying carrier leaves the landing flash pending.
TEST_F(VehiclesCarriedInBaysTest, AVehicleLeavingItsBayStandsAtTheNearestMountZone)
{
    DefineCarrier();
    Start();
    struct Case {
        uint32_t bayState;
        int32_t flightState;
        bool placed;
        bool flash;
    };
    for (const Case& c : {Case{3, ClientFlightVehicle::kStateFlying, true, true},
                          Case{3, ClientFlightVehicle::kStateGrounded, true, false},
                          Case{5, ClientFlightVehicle::kStateGrounded, false, false}}) {
        SCOPED_TRACE(testing::Message() << "bay " << c.bayState << " flight " << c.flightState);
        // The HUD is shared by all rounds, so without this the count of one message would fail
        // from the second round on.
        hud.Clear();
        ClientFlightVehicle& carrier = Carrier();
        Vehicle& lifter = *carrier.GetVehicle();
        ClientVehicle* buggy = MakeVehicle();
        GameObject& player = Soldier();
        host.playerObject = &player;
        ASSERT_TRUE(buggy->GetVehicle()->AddChild(&player, 0));
        ASSERT_TRUE(lifter.AddChild(buggy->GetGameObject(), kFirstBaySlot));
        carrier.SetFlightState(c.flightState);
        // This must follow AddChild, which sets the bay to 3 itself and would undo the 5 of the
        // last case.
        Send(carrier, c.bayState);
        lifter.mPosition = Vector3d{100.0f, 0.0f, 50.0f};
        GameObject& cargo = *buggy->GetGameObject();
        cargo.mPosition = Vector3d{100.0f, -4.0f, 48.0f};

        // Removing the child is what triggers the placing, so the flight state, bay state and both
        // positions have to be set before it.
        lifter.RemoveChild(&cargo);
        if (c.placed) {
            EXPECT_NEAR(cargo.mPosition.x, 100.0f, 1e-4f);
            EXPECT_NEAR(cargo.mPosition.y, -5.0f, 1e-4f) << "the right-hand zone is nearer";
            EXPECT_NEAR(cargo.mPosition.z, 50.0f, 1e-4f);
        } else {
            EXPECT_EQ(cargo.mPosition.y, -4.0f) << "it drove out of the open bay itself";
        }
        EXPECT_EQ(std::count(hud.shown.begin(), hud.shown.end(), "(@CargoIsDismountedMessage)"), 1)
            << testing::PrintToString(hud.shown);
        EXPECT_EQ(buggy->HasStateFlag(ClientVehicle::kStateBailFlashPending), c.flash);
        // The next round brings its own player, so the pointer is not left on this round's
        // soldier.
        host.playerObject = nullptr;
    }
}

TEST_F(VehiclesCarriedInBaysTest, AVehicleLetGoInTheAirFlashesOnceWhereItLands)
{
    DefineCarrier();
    // A made-up address that serves only as an identity to compare with the part in the recorded
    // call. It points at no object and must not be dereferenced.
    PhysicsPart* const root = reinterpret_cast<PhysicsPart*>(0x200);
    physics.models = {{"root", root}};
    physics.groundHeight = 10.0f;
    Start();
    ClientFlightVehicle& carrier = Carrier();
    Vehicle& lifter = *carrier.GetVehicle();
    ClientVehicle* buggy = MakeVehicle();
    ASSERT_NE(buggy->GetPhysics(), nullptr);
    auto& body = *static_cast<testkit::FakePhysics*>(buggy->GetPhysics());
    body.SetTotalMass(800.0f);
    // Falling at the start, so that the zero speed checked at the end shows that the landing
    // stopped it.
    body.velocity = Vector3d{0.0f, 0.0f, -12.0f};
    GameObject& cargo = *buggy->GetGameObject();
    ASSERT_TRUE(lifter.AddChild(&cargo, kFirstBaySlot));
    carrier.SetFlightState(ClientFlightVehicle::kStateFlying);
    Send(carrier, 3);
    lifter.mPosition = Vector3d{100.0f, 0.0f, 50.0f};
    lifter.RemoveChild(&cargo);
    ASSERT_TRUE(buggy->HasStateFlag(ClientVehicle::kStateBailFlashPending));

    // The search is limited to position 0, so it tests whether a line starts with the effect's
    // name, whatever position or other values follow.
    const auto flashes = [&] {
        return std::count_if(journal.begin(), journal.end(), [](const std::string& line) {
            return line.rfind("engine CreateEffect vehicle_bail_impact_flash", 0) == 0;
        });
    };
    // Falling, 4.5 above the ground: nothing yet.
    cargo.SetPosition(Vector3d{100.0f, -5.0f, 14.5f});
    buggy->Update(0.1f);
    EXPECT_EQ(flashes(), 0);
    EXPECT_TRUE(buggy->HasStateFlag(ClientVehicle::kStateBailFlashPending));
    // Within 4.0: set down on the ground with its flash, held up against its weight and stopped.
    cargo.SetPosition(Vector3d{100.0f, -5.0f, 13.5f});
    // Cleared so that the first recorded call is one made by the landing update.
    body.bodyCalls.clear();
    buggy->Update(0.1f);
    EXPECT_EQ(flashes(), 1);
    EXPECT_FALSE(buggy->HasStateFlag(ClientVehicle::kStateBailFlashPending));
    EXPECT_NEAR(cargo.mPosition.z, 10.0f, 1e-4f);
    ASSERT_FALSE(body.bodyCalls.empty());
    EXPECT_EQ(body.bodyCalls.front().part, root);
    // The upward force equals the weight: 800 * 9.81 = 7848.
    EXPECT_NEAR(body.bodyCalls.front().value.z, 800.0f * 9.81f, 1e-2f);
    EXPECT_EQ(body.velocity.z, 0.0f);
    // Once only.
    buggy->Update(0.1f);
    // The vehicle is still within reach of the ground, so it is the cleared flag that keeps the
    // flash from repeating.
    EXPECT_EQ(flashes(), 1);
}

// Acceptance needs three things together: the zone belongs to this carrier, the object is a
// vehicle, and its type is in the zone's list.
TEST_F(VehiclesCarriedInBaysTest, TheCarrierTakesTheVehiclesItsOwnZoneAccepts)
{
    DefineCarrier();
    definitions.Define("tank").Set("type", "vehicle");
    Start();
    ClientFlightVehicle& carrier = Carrier();
    // Made from the same definition, so its own zone accepts buggies as well. The refusal below
    // can therefore come only from whose zone it is.
    ClientFlightVehicle& other = Carrier();
    CargoMountZone& zone = *carrier.GetVehicle()->GetCargoMountZone(0);
    EXPECT_TRUE(carrier.AcceptsCargo(zone, *Create("buggy")));
    EXPECT_FALSE(carrier.AcceptsCargo(zone, *Create("tank"))) << "not in the zone's list";
    EXPECT_FALSE(carrier.AcceptsCargo(zone, Soldier())) << "not a vehicle";
    EXPECT_FALSE(other.AcceptsCargo(zone, *Create("buggy"))) << "another carrier's zone";
}

} // namespace

// The list is added to and never cleared, so a caller can collect seats from several sources in
// one list. Each bay adds its name, a space and its number, in slot order.
TEST_F(VehiclesCarriedInBaysTest, TheCargoSeatsAreListedByNameAndBayNumberAfterWhatTheListHeld)
{
    DefineCarrier();
    definitions.Define("bare").Set("type", "flightvehicle").Set("canfly", "true");
    Start();
    std::vector<std::string> seats{"kept"};
    Carrier().ListCargoSeats(seats);
    EXPECT_EQ(seats, (std::vector<std::string>{"kept", "bay1 1", "bay2 2"}));
    seats.clear();
    // A carrier without bays adds nothing, and the list stays as it was.
    Carrier("bare").ListCargoSeats(seats);
    EXPECT_TRUE(seats.empty());
}
