// Vehicle creation pads as the client object manager makes them: a vehicle hung on the pad bone opens the
// doors once until a close has ended, the server's close, the watchers' events 140 and 141 (never the pad's
// own listener), the bone levelled, the angles given back, and the kill zone of the debug display.
#include "vlclient/vehicles/ClientVehicleCreationPad.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectObserver.h"
#include "vlclient/objects/RenderContext.h"

#include "support/PlacedObjectFixture.h"
#include "support/PlacedSoundFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Counts the events of one id it hears.
class EventCounter final : public GameObjectObserver {
public:
    void NotifyObjectChanged(const GameObjectEvent& event) override { ++heard[event.id]; }
    std::map<int32_t, int> heard;
};

class ClientVehicleCreationPadTest : public ::testing::Test, protected testkit::PlacedObjectFixture {
protected:
    ClientVehicleCreationPadTest()
    {
        definitions.Define("vehicle_pad")
            .Set("type", "vehicle_creation_pad")
            .Set("animattachbonename", "pad_bone")
            .Set("altanimattachbonename", "alt_bone")
            .Set("animname_open", "pad_open")
            .Set("animname_close", "pad_close")
            .Set("desired_anim_open_duration", "4")
            .Set("desired_anim_close_duration", "2")
            .Set("kill_extents_x", "10")
            .Set("kill_extents_y", "6");
        definitions.Define("buggy").Set("type", "vehicle").Set("animattachbonename", "hitch");
        definitions.Define("skimmer")
            .Set("type", "vehicle")
            .Set("animattachbonename", "keel")
            .Set("usealternateattachbonenameifavailable", "true");
        engine.bones = {{"pad_bone", 3}, {"alt_bone", 4}};
        engine.animationDurations = {{0, 8.0f}, {1, 1.0f}};
        engine.boneRotations = {{3, {100, 0, 50}}, {4, {0, 0, 70}}};
    }
    void SetUp() override
    {
        ASSERT_TRUE(Start());
        generic = manager->CreateGameObject(InternedName("vehicle_pad"), 1,
                                            reinterpret_cast<uintptr_t>(Handle("pad_state")));
        pad = ClientOf<ClientVehicleCreationPad>(generic);
        ASSERT_NE(pad, nullptr) << "the manager makes the pad's own class";
        manager->StartObservingEvent(&watcher, kEventDoorOpened);
        manager->StartObservingEvent(&watcher, kEventDoorClosed);
    }
    void TearDown() override
    {
        watcher.StopObservingAllObjects();
        manager.reset();
    }
    GameObject* Vehicle(const char* className, uint16_t guid, const EulerAngles16& angles = {})
    {
        GameObject* vehicle = Create(className, guid);
        EXPECT_NE(vehicle, nullptr);
        if (vehicle != nullptr)
            vehicle->SetOrientation(angles);
        return vehicle;
    }
    size_t Triggers(int32_t index, const char* speed) const
    {
        return Count("engine TriggerAnimation anim:vehicle_pad " + std::to_string(index) + " " + speed +
                     " null");
    }

    EventCounter watcher;
    GameObject* generic = nullptr;
    ClientVehicleCreationPad* pad = nullptr;
};

TEST_F(ClientVehicleCreationPadTest, TheDoorsOpenOnceUntilACloseHasEnded)
{
    EXPECT_FLOAT_EQ(pad->GetOpenDuration(), 8.0f);
    EXPECT_FLOAT_EQ(pad->GetCloseDuration(), 1.0f);
    EXPECT_EQ(pad->GetPadBone(), 3);
    EXPECT_EQ(pad->GetAltPadBone(), 4);
    EXPECT_TRUE(Saw("engine ReserveAnimIndex anim:vehicle_pad 2"));

    struct Step {
        const char* what;
        int action; // 0 a vehicle arrives, 1 the server closes, 2 the close ends
        size_t opens;
        size_t closes;
        int opened; // events 140 the watcher heard so far
        int closed;
    };
    const Step steps[] = {
        {"a vehicle opens the doors", 0, 1, 0, 1, 0},
        {"a second before a close neither replays nor tells", 0, 1, 0, 1, 0},
        {"the close plays and tells", 1, 1, 1, 1, 1},
        {"a second close does nothing", 1, 1, 1, 1, 1},
        {"nor a vehicle while it closes", 0, 1, 1, 1, 1},
        {"the close ends", 2, 1, 1, 1, 1},
        {"then a vehicle opens them again", 0, 2, 1, 2, 1},
    };
    uint16_t guid = 20;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.action == 0)
            generic->AddChild(Vehicle("buggy", guid), guid - 20u);
        else if (step.action == 1)
            pad->CloseDoors();
        else
            pad->AnimationEnded(1);
        ++guid;
        // Speeds: the animation's own length over the pad's wanted length (8 / 4 and 1 / 2).
        EXPECT_EQ(Triggers(0, "2"), step.opens);
        EXPECT_EQ(Triggers(1, "0.5"), step.closes);
        EXPECT_EQ(watcher.heard[kEventDoorOpened], step.opened);
        EXPECT_EQ(watcher.heard[kEventDoorClosed], step.closed);
    }
}

TEST_F(ClientVehicleCreationPadTest, TheVehicleHangsOnTheLevelledPadBoneAndGetsItsAnglesBack)
{
    GameObject* buggy = Vehicle("buggy", 20, {10, 20, 300});
    generic->AddChild(buggy, 0);
    EXPECT_EQ(pad->GetVehicleAngles().z, 300);
    // The pad bone's first angle was turned: the bone is levelled, keeping its third.
    EXPECT_TRUE(Saw("engine SetRot seq:pad_state 3 0 0 50"));
    EXPECT_TRUE(Saw("engine AttachSequence seq:buggy seq:pad_state pad_bone hitch"));

    // The vehicle turns while on the pad; leaving, it has its arrival angles again.
    buggy->SetOrientation({0, 0, 9000});
    journal.clear();
    generic->RemoveChild(buggy);
    EXPECT_EQ(buggy->mOrientation.z, 300);
    EXPECT_EQ(buggy->mOrientation.x, 10);
    EXPECT_TRUE(Saw("engine SetRot seq:buggy 0 10 20 300"));

    // A vehicle that asks for the alternative bone hangs there; a level bone is left as it is.
    journal.clear();
    generic->AddChild(Vehicle("skimmer", 21), 1);
    EXPECT_TRUE(Saw("engine AttachSequence seq:skimmer seq:pad_state alt_bone keel"));
    EXPECT_TRUE(Lines("engine SetRot seq:pad_state").empty());
}

TEST_F(ClientVehicleCreationPadTest, TheOpenPlaysTheActivationSoundAtThePad)
{
    testkit::PlacedSoundFixture sound(host, {"vehicle_construction_pad_activate.wav"});
    ASSERT_TRUE(sound.opened);
    generic->SetPosition({12.0f, 0.0f, 0.0f});
    generic->AddChild(Vehicle("buggy", 20), 0);
    const auto played = sound.Sounds();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_FLOAT_EQ(played[0]->maximumDistance, 50.0f);
    EXPECT_FLOAT_EQ(played[0]->volume, 1.0f);
    EXPECT_EQ(played[0]->loopCount, 1);
    EXPECT_FLOAT_EQ(played[0]->position[0], 12.0f);
}

TEST_F(ClientVehicleCreationPadTest, TheKillZoneIsDrawnByWhetherThePlayerStandsInIt)
{
    GameObject* player = Create("buggy", 30);
    host.playerObject = player;
    generic->RaiseEvent(kEventStateReceivedChanged); // the zone is laid out when the state arrives
    engine.debugFlags = 0x40000;
    struct Case {
        Vector3d at;
        const char* colour;
    };
    const Case cases[] = {{{1.0f, 1.0f, 2.0f}, "FF0000FF"}, {{30.0f, 0.0f, 2.0f}, "FFFF0000"}};
    for (const Case& c : cases) {
        player->SetPosition(c.at);
        journal.clear();
        pad->Render(RenderContext{});
        const auto wires = Lines("engine AddWireTri");
        ASSERT_EQ(wires.size(), 2u);
        for (const std::string& wire : wires)
            EXPECT_NE(wire.find(c.colour), std::string::npos) << wire;
    }
    engine.debugFlags = 0;
    journal.clear();
    pad->Render(RenderContext{});
    EXPECT_TRUE(Lines("engine AddWireTri").empty());
}

} // namespace
