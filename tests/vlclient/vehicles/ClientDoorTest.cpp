// Doors and door locks made by the object manager from their definitions: their placed mesh state opens and
// closes with the server's events, and their sounds play once where and as loud as the definition says.
#include "vlclient/vehicles/ClientDoor.h"
#include "game_objects/model/GameObject.h"
#include "vlclient/vehicles/ClientDoorLock.h"

#include "support/PlacedObjectFixture.h"
#include "support/PlacedSoundFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs doors and a door lock through the object manager and raises the opened and closed events on
// them by hand. Each event can leave two traces: a mesh state line in the engine journal and a
// sound in the sound fixture, so every test checks both sides. The classes defined in the
// constructor differ in their sound settings: own sounds, none set, or "null". The sound fixture
// has to be up before the manager starts and has to outlive it.
class ClientDoorTest : public ::testing::Test, protected testkit::PlacedObjectFixture {
protected:
    ClientDoorTest()
    {
        // A sound setting reads file, volume, range: "hatch_open.wav 0.5 12" is expected to play
        // at volume 0.5 with a maximum distance of 12.
        definitions.Define("hatch")
            .Set("type", "door")
            .Set("radius", "4")
            .Set("open_sound", "hatch_open.wav 0.5 12")
            .Set("close_sound", "hatch_shut.wav 0.7 14");
        // Leaving the sound settings out is not the same as "null": this class falls back to
        // default sounds, while mute_door below plays none.
        definitions.Define("plain_door").Set("type", "door").Set("radius", "2");
        definitions.Define("mute_door")
            .Set("type", "door")
            .Set("open_sound", "null")
            .Set("close_sound", "null");
        definitions.Define("keypad").Set("type", "lock_external");
    }
    void SetUp() override
    {
        // The two facility_door files are named by no definition above, so they can serve only
        // classes that set no sound of their own.
        sound = std::make_unique<testkit::PlacedSoundFixture>(
            host,
            std::vector<std::string>{"hatch_open.wav", "hatch_shut.wav", "facility_door_interior_open.wav",
                                     "facility_door_interior_close.wav"});
        ASSERT_TRUE(sound->opened);
        ASSERT_TRUE(Start());
    }
    void TearDown() override
    {
        // The manager goes first, so that its objects are gone before the sound fixture they play
        // through.
        manager.reset();
        sound.reset();
    }

    // The object of the class at the position, with a placed mesh state of the name.
    GameObject* Place(const char* className, const Vector3d& position, const char* meshState)
    {
        // Counting up before use gives every object of a test its own guid, starting at 1.
        GameObject* object = Create(className, ++m_guid);
        if (object != nullptr) {
            object->SetPosition(position);
            // Without a name the object keeps no placed mesh state, which is how a test gets a
            // door with nothing to open.
            if (meshState != nullptr)
                object->mClientObject->SetEngineMeshState(Handle(meshState));
        }
        return object;
    }

    std::unique_ptr<testkit::PlacedSoundFixture> sound;

private:
    uint16_t m_guid = 0;
};

TEST_F(ClientDoorTest, DoorOpensAndClosesItsMeshStateWithItsOwnSoundsAtItsCentre)
{
    GameObject* door = Place("hatch", {3.0f, 4.0f, 0.0f}, "hatch_state");
    ASSERT_NE(ClientOf<ClientDoor>(door), nullptr);
    EXPECT_EQ(door->mClientObject->GetMaxInspectDistance(), 20.0f);

    door->RaiseEvent(kEventDoorOpened);
    door->RaiseEvent(kEventDoorClosed);
    EXPECT_EQ(Lines("engine OpenMeshState"), std::vector<std::string>{"engine OpenMeshState hatch_state"});
    EXPECT_EQ(Lines("engine CloseMeshState"), std::vector<std::string>{"engine CloseMeshState hatch_state"});

    // Sounds come in the order they were started: index 0 is the opening, index 1 the closing.
    const auto sounds = sound->Sounds();
    ASSERT_EQ(sounds.size(), 2u);
    struct Expected {
        float range;
        float volume;
    };
    const Expected expected[] = {{12.0f, 0.5f}, {14.0f, 0.7f}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(sounds[i]->maximumDistance, expected[i].range);
        EXPECT_FLOAT_EQ(sounds[i]->volume, expected[i].volume);
        EXPECT_EQ(sounds[i]->loopCount, 1);
        // The centre: half the class radius above the position.
        EXPECT_FLOAT_EQ(sounds[i]->position[0], 3.0f);
        EXPECT_FLOAT_EQ(sounds[i]->position[1], 4.0f);
        // The hatch has radius 4 and stands at height 0, so its centre is at 0 + 4 / 2 = 2.
        EXPECT_FLOAT_EQ(sounds[i]->position[2], 2.0f);
    }
}

TEST_F(ClientDoorTest, DoorsAndLocksPlayTheirDefaultsAndOpenNothingWithoutAMeshState)
{
    struct Case {
        const char* className;
        float range;
        float volume;
    };
    const Case cases[] = {
        {"plain_door", 30.0f, 0.8f}, // the definition's defaults
        {"keypad", 25.0f, 0.6f},     // a lock's own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        journal.clear();
        sound->library.ClearCalls();
        // Sounds are counted from here, so that each case checks only the two it starts itself.
        const size_t before = sound->Sounds().size();
        GameObject* object = Place(c.className, {1.0f, 0.0f, 0.0f}, nullptr);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->mClientObject->GetMaxInspectDistance(), 20.0f);
        object->RaiseEvent(kEventDoorOpened);
        object->RaiseEvent(kEventDoorClosed);
        EXPECT_TRUE(Lines("engine OpenMeshState").empty());
        const auto sounds = sound->Sounds();
        // One sound for each event, although there is no mesh state to move: the sound does not
        // depend on it.
        ASSERT_EQ(sounds.size(), before + 2);
        for (size_t i = before; i < sounds.size(); ++i) {
            EXPECT_FLOAT_EQ(sounds[i]->maximumDistance, c.range);
            EXPECT_FLOAT_EQ(sounds[i]->volume, c.volume);
        }
    }
    // A lock's sound stands still at its position.
    EXPECT_FLOAT_EQ(sound->Sounds().back()->position[2], 0.0f);
    // The last sound is the keypad's closing one, so the keypad has to stay the last case.
    EXPECT_FLOAT_EQ(sound->Sounds().back()->velocity[0], 0.0f);
}

TEST_F(ClientDoorTest, SoundsNamedNullAreSkippedButTheDoorStillMoves)
{
    GameObject* door = Place("mute_door", {}, "mute_state");
    ASSERT_NE(door, nullptr);
    door->RaiseEvent(kEventDoorOpened);
    EXPECT_TRUE(Saw("engine OpenMeshState mute_state"));
    EXPECT_TRUE(sound->Sounds().empty());
}

} // namespace
