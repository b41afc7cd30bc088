// An aircraft in the running program with the loopback world server: the client object the program makes of
// the server's aircraft is a flight vehicle, and the flight states the server sends of it change its state
// once and start its lift-off sound on the program's sound library.
#include "support/WorldServerTest.h"

#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectObserver.h"
#include "messages/ObjectStateMessages.h"
#include "platform/audio/RecordingSoundLibrary.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-aircraft-0123456789abcd";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kAircraftGuid = 321;
// The soldier and the aircraft start 8 units apart along x, at the positions their create records
// carry.
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
const Vector3d kAircraftAt{48.0f, 40.0f, 1.5f};
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 900;
// The lift-off sound's range tells its voice from any other.
constexpr float kLiftOffRange = 173.0f;

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    // The 173 that ends the sound_liftoff line has to equal kLiftOffRange, because the test finds
    // the lift-off voice by its range. The wave name has to match the entry in the test's sound
    // bank.
    adb.Section("mosquito")
        .Line("add_resource mosquito")
        .Line("add_property mosquito type flightvehicle")
        .Line("add_property mosquito maxspeed 200")
        .Line("add_property mosquito mountpoint1_name driver")
        .Line("add_property mosquito mountpoint1_isdriver true")
        .Line("add_property mosquito sound_liftoff liftoff.wav 0.8 173");
    return adb;
}

// Counts the flight state events of one object.
class FlightStateEvents final : public GameObjectObserver {
public:
    void NotifyObjectChanged(const GameObjectEvent& event) override
    {
        // Other events are passed over. The limit to one object comes from the registration, which
        // names the aircraft alone.
        if (event.id == kEventFlightStateChanged)
            ++count;
    }
    int count = 0;
};

class FlightVehicleInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        SetUpEntry(entry, kToken, Definitions(), kSoldierGuid,
                   {{"soldier", kSoldierGuid, kSoldierAt}, {"mosquito", kAircraftGuid, kAircraftAt}});
    }
    // Sends the aircraft's own creation position again with each state, so the flight status is
    // the only thing the test varies.
    void SendFlightState(int32_t flightStatus)
    {
        VehicleStateMessage::State state;
        state.guid = kAircraftGuid;
        state.position = {kAircraftAt.x, kAircraftAt.y, kAircraftAt.z};
        state.flightStatus = flightStatus;
        VehicleStateMessage message(state);
        client.world.SendRecords({&message});
    }

    Entry entry;
    platform::RecordingSoundLibrary library;
};

TEST_F(FlightVehicleInWorldTest, TheServersAircraftIsAFlightVehicleAndItsLiftOffStateSoundsOnce)
{
    UseSoundBank(library, "liftoff.wav 0 2000 22050 16\n");
    // Declared outside the run, so the count can still be read after the program has ended.
    FlightStateEvents events;
    ClientFlightVehicle* aircraft = nullptr;
    int32_t stateSeen = -1;
    int frame = 0;
    int liftOffVoices = 0;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the server's aircraft is a flight vehicle", "grounded by the server: no change",
         "flying by the server: the state changes once and the lift-off sound plays"},
        [&](testkit::StepTrace& t) {
            GameObjectManager* objects = GameObjectManager::Instance();
            GameObject* generic = objects != nullptr ? objects->GetObject(kAircraftGuid) : nullptr;
            if (generic == nullptr)
                return;
            // Counts from the first frame on which the aircraft exists and is not reset between
            // steps, so the limits of 20 and 60 below share one count.
            ++frame;
            if (t.Next() == 4) {
                // The cast gives null for a client object of another class. Observing starts only
                // once it succeeds, before the first flight state is sent, so no change goes
                // uncounted.
                aircraft = dynamic_cast<ClientFlightVehicle*>(generic->mClientObject);
                if (t.Check(aircraft != nullptr))
                    objects->StartObservingObject(&events, generic, kEventFlightStateChanged);
                return;
            }
            if (t.Next() == 5) {
                // Every fifth frame of 50 ms is one state each 250 ms: by frame 20 the grounded
                // state has gone out on frames such as 5, 10, 15 and 20.
                if (frame % 5 == 0)
                    SendFlightState(ClientFlightVehicle::kStateGrounded);
                // The count never falls, so a single event here keeps this step from passing and
                // the run ends without its trace done.
                t.Check(frame >= 20 && events.count == 0);
                return;
            }
            if (frame % 5 == 0)
                SendFlightState(ClientFlightVehicle::kStateFlying);
            stateSeen = static_cast<FlightVehicle*>(generic)->GetFlightState();
            liftOffVoices = VoicesOfRange(library, kLiftOffRange);
            // Waiting until frame 60 lets the flying state arrive several times, on frames 25, 30
            // and so on, so a repeat that raised a second event or voice would show in the counts.
            if (t.Check(frame >= 60 && stateSeen == ClientFlightVehicle::kStateFlying))
                objects->StopObservingObject(&events, generic, kEventFlightStateChanged);
        },
        kMaxFrames, kFrameMs);
    // The program's objects are gone with it: nothing is left to withdraw from.
    events.mObservationRecords.clear();
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_EQ(stateSeen, ClientFlightVehicle::kStateFlying);
    EXPECT_EQ(events.count, 1);
    EXPECT_EQ(liftOffVoices, 1);
}

} // namespace
