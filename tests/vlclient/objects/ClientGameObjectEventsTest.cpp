// The client object's reactions to its generic object's events, raised the way the object model raises them:
// children shown and hidden by slot, the destruction effect by the destroying class, the motion sensor's
// alarm, the state sounds, the cloak look, the deconstruction, the opacity taken from a container, and the
// update-set registrations.
#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "testkit/RecordingWorldEngine.h"
#include "testkit/TempDir.h"
#include "testkit/vlclient/StillAudioHost.h"
#include "utils/DatabaseManager.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/shell/Audio.h"

#include "game_objects/model/GOS_IsCloaking.h"
#include "game_objects/model/GameObject.h"
#include "support/ClientBodyFixture.h"
#include "vlengine/DeconstructionEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

using testkit::BodiedClientObject;

namespace {

// A client class whose slots below the count show their children.
class SlotsObject : public BodiedClientObject {
public:
    using BodiedClientObject::BodiedClientObject;
    // With the default of 0 no slot shows its child. A test that sets 2 makes slots 0 and 1
    // visible, while slot 2 and above hide theirs.
    bool IsChildSlotVisible(GameObject* /*child*/, int32_t slot) override { return slot < visibleSlots; }
    int32_t visibleSlots = 0;
};

// The event sounds, each a sample of its own length in the sound file, so the samples tell them apart.
const std::map<std::string, int> kSounds = {
    {"is_hacked.wav", 1000},    {"is_targeted.wav", 1100}, {"nanite_deconstruction.wav", 1200},
    {"alarm_friend.wav", 1300}, {"alarm_enemy.wav", 1400},
};

// SetUp writes a small sound bank and opens it, MakeAs builds a generic object with a client
// listening to it, and the tests then raise events on the generic object. What came of them is
// read back from two records: the samples in library through Sounds, and the engine calls in the
// journal through Saw and Seen. Neither record empties itself between steps, so a test clears the
// journal before the step it judges, and counts samples from its beginning.
class ClientGameObjectEvents : public testing::Test, public testkit::ClientBodyFixture {
protected:
    // One started sample as the recording library holds it, copied out so that it can be compared
    // after further sounds have played.
    struct Played {
        std::string name;
        float volume;
        int32_t loops;
        float range;
    };

    void SetUp() override
    {
        // The bank is opened by the bare name "fx", so the test runs inside its temporary
        // directory. The old directory is kept for TearDown, since later tests in the same process
        // would otherwise resolve their relative paths here.
        m_start = platform::CurrentDirectory();
        ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
        std::string index;
        int offset = 0;
        // The map iterates by name, so the offsets follow the alphabet and not the order of the
        // initialiser: alarm_enemy.wav takes 0 to 1399, alarm_friend.wav starts at 1400,
        // is_hacked.wav at 2700, is_targeted.wav at 3700 and nanite_deconstruction.wav at 4800.
        for (const auto& [name, length] : kSounds) {
            // Each index line gives name, offset, length, rate and bits, for example
            // "alarm_friend.wav 1400 1300 22050 16".
            index += name + " " + std::to_string(offset) + " " + std::to_string(length) + " 22050 16\n";
            offset += length;
        }
        // The content is filler, as sounds are told apart by length alone. The file must still
        // cover the last index entry, so its size is the sum of the lengths, 6000 bytes.
        dir.Write("fx.wav", std::string(static_cast<size_t>(offset), '\x10'));
        dir.Write("fx.idx", index);
        audio = std::make_unique<Audio>(library, audioHost);
        ASSERT_TRUE(audio->Open3DProvider(InternedName("Fake 3D"), "fx"));
        host.audio = audio.get();
        host.world = &world;
        // Most tests run without a client manager. The one about the update set installs its own
        // and takes it away again.
        host.manager = nullptr;
        definitions.Define("box").Set("type", "generic");
        definitions.Define("hw").Set("type", "heavy_weapon");
    }
    void TearDown() override
    {
        // The objects go first, while host.audio still points at a live Audio, and the database
        // singleton goes last so that the next test starts with its own definitions.
        DropAll();
        audio.reset();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_start);
    }

    // Builds the generic object, its property record and a client of type T, and links them. The
    // returned reference stays valid when more objects are made, because the clients vector holds
    // pointers and its growth does not move the objects themselves.
    template <class T = BodiedClientObject> T& MakeAs(const std::string& className)
    {
        // The manager is made with the first object and shared by the later ones, so containers
        // and children in a test come from the same manager.
        if (manager == nullptr)
            manager = std::make_unique<testkit::TestObjectManager>(definitions.Database(), true);
        // The guid counts from 1 and stays unique because every call adds one record: the first
        // object gets 1, the second 2.
        const uint16_t guid = static_cast<uint16_t>(records.size() + 1);
        GameObject* generic = manager->CreateGameObject(InternedName(className.c_str()), guid, 0);
        records.push_back(definitions.Load<ClientGameObjectProperties>(className));
        // The client receives a raw pointer to its properties, so the record has to stay in the
        // records vector for as long as the client lives.
        auto client = std::make_unique<T>(generic, records.back().get());
        T& made = *client;
        clients.push_back(std::move(client));
        if (generic != nullptr) {
            // Events raised on the generic object reach the client through this link. Without it
            // SetHealth or AddChild would change the model and the client would not react.
            generic->mClientListener = &made;
            generic->mClientObject = &made;
        }
        return made;
    }

    // Lists the samples that were started, in the library's order. The name is recovered from the
    // sample's length, which is why the lengths in kSounds must differ; a length outside the table
    // yields "?".
    std::vector<Played> Sounds()
    {
        std::vector<Played> played;
        for (auto handle : library.Samples()) {
            const platform::RecordingSoundLibrary::SampleRecord* sample = library.Sample(handle);
            // A sample can be loaded without having been played. Counting it would make the tests
            // for silence fail, so one with no starts is passed over.
            if (sample == nullptr || sample->starts == 0)
                continue;
            std::string name = "?";
            for (const auto& [sound, length] : kSounds)
                if (sample->info.length == static_cast<uint32_t>(length))
                    name = sound;
            played.push_back({name, sample->volume, sample->loopCount, sample->maximumDistance});
        }
        return played;
    }
    std::vector<std::string> SoundNames()
    {
        std::vector<std::string> names;
        for (const Played& played : Sounds())
            names.push_back(played.name);
        return names;
    }
    bool Saw(const std::string& text)
    {
        return std::find(Journal().begin(), Journal().end(), text) != Journal().end();
    }
    // Keeps the lines that begin with the prefix, in journal order; rfind from position 0 can
    // match nowhere but at the start. Saw, by contrast, wants the whole line to be equal.
    std::vector<std::string> Seen(const std::string& prefix)
    {
        std::vector<std::string> lines;
        for (const std::string& line : Journal())
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    testkit::TempDir dir;
    platform::RecordingSoundLibrary library;
    testkit::StillAudioHost audioHost;
    // Declared after library and audioHost, which it is built over, so that it is destroyed before
    // them even when TearDown has not reset it.
    std::unique_ptr<Audio> audio;
    testkit::RecordingWorldEngine world;

private:
    std::string m_start;
};

// The tests mask both bits together, so one comparison settles both: shown means kDraw set and
// kNeverDraw clear, hidden means the reverse.
constexpr uint32_t kDraw = ClientGameObject::kFlagDraw;
constexpr uint32_t kNeverDraw = ClientGameObject::kFlagNeverDraw;

} // namespace

TEST_F(ClientGameObjectEvents, ChildrenShowByTheirSlotAndAHeavyWeaponNeverShows)
{
    SlotsObject& holder = MakeAs<SlotsObject>("box");
    holder.visibleSlots = 2;
    BodiedClientObject& shown = MakeAs("box");
    BodiedClientObject& hidden = MakeAs("box");
    BodiedClientObject& heavy = MakeAs("hw");
    GameObject& parent = *holder.GetGameObject();
    // This child starts with the flags of a hidden object, so the check after AddChild passes only
    // if the event set one bit and cleared the other.
    shown.SetClientFlags(kDraw, false);
    shown.SetClientFlags(kNeverDraw, true);

    parent.AddChild(shown.GetGameObject(), 0);
    parent.AddChild(hidden.GetGameObject(), 5);
    // Slot 1 is below the count of 2, so by its slot alone this child would show. What hides it is
    // its heavy_weapon type.
    parent.AddChild(heavy.GetGameObject(), 1);
    EXPECT_EQ(shown.GetClientFlags() & (kDraw | kNeverDraw), kDraw);
    EXPECT_EQ(hidden.GetClientFlags() & (kDraw | kNeverDraw), kNeverDraw);
    EXPECT_EQ(heavy.GetClientFlags() & (kDraw | kNeverDraw), kNeverDraw) << "a heavy weapon in a shown slot";

    // Moving between slots: into a hidden slot hides, into a shown one shows (not the heavy weapon).
    parent.ChangeChildSlotIndex(shown.GetGameObject(), 7);
    EXPECT_EQ(shown.GetClientFlags() & (kDraw | kNeverDraw), kNeverDraw);
    parent.ChangeChildSlotIndex(hidden.GetGameObject(), 0);
    EXPECT_EQ(hidden.GetClientFlags() & (kDraw | kNeverDraw), kDraw);
    // Slot 3 is still a hidden one, so the child is hidden at the moment it leaves, and the flags
    // read after RemoveChild are the work of the removal.
    parent.ChangeChildSlotIndex(shown.GetGameObject(), 3);
    parent.ChangeChildSlotIndex(heavy.GetGameObject(), 1);
    EXPECT_EQ(heavy.GetClientFlags() & (kDraw | kNeverDraw), kNeverDraw);

    // Leaving the container shows an object in the world, but never a heavy weapon.
    parent.RemoveChild(shown.GetGameObject());
    EXPECT_EQ(shown.GetClientFlags() & (kDraw | kNeverDraw), kDraw);
    parent.RemoveChild(heavy.GetGameObject());
    EXPECT_EQ(heavy.GetClientFlags() & (kDraw | kNeverDraw), kNeverDraw);
}

// The effect name is looked up as the destroyer's class plus "_destruction" in the object's
// definition, then as generic_destruction, and when neither property exists the text
// "generic_destruction" is itself the effect. Auto-repair state 2, or a state that has not
// arrived, suppresses the effect but not the removal of the markers.
TEST_F(ClientGameObjectEvents, TheDestructionEffectFollowsTheDestroyerAndTheDefinition)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> properties;
        const char* destroyer;
        bool arrived;
        int32_t autoRepairState;
        const char* effect; // null: none
    };
    const Case cases[] = {
        {"by class",
         {{"tank_destruction", "boom_tank"}, {"generic_destruction", "boom"}},
         "tank",
         true,
         0,
         "boom_tank"},
        {"class without property", {{"generic_destruction", "boom"}}, "tank", true, 0, "boom"},
        {"no property at all", {}, "tank", true, 0, "generic_destruction"},
        {"no destroyer", {{"tank_destruction", "boom_tank"}}, "", true, 1, "generic_destruction"},
        {"auto-repair state 2", {{"generic_destruction", "boom"}}, "", true, 2, nullptr},
        {"state not arrived", {{"generic_destruction", "boom"}}, "", false, 0, nullptr},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row defines a class of its own, thing0 to thing5, so a property set for one row
        // cannot answer the lookup of another.
        const std::string className = "thing" + std::to_string(index++);
        definitions.Define(className).Set("type", "generic");
        // Set is given no class name here, so the properties must follow directly on the Define
        // they belong to.
        for (const auto& [key, value] : c.properties)
            definitions.Set(key, value);
        BodiedClientObject& object = MakeAs(className);
        GameObject& generic = *object.GetGameObject();
        generic.SetPosition({1, 2, 3});
        generic.SetStateReceived(c.arrived);
        generic.mAutoRepairDamageState = c.autoRepairState;
        object.SetDestroyingClass(InternedName(c.destroyer));
        object.HintEffect() = EffectHandle{Handle("hint"), 0};
        object.CircleEffect() = EffectHandle{Handle("circle"), 0};
        // SetHealth(0) raises the event at once, so position, arrival, repair state, destroyer and
        // markers are all in place before it. Clearing the journal last leaves just the lines of
        // the destruction.
        Journal().clear();
        generic.SetHealth(0.0f);
        const std::vector<std::string> effects = Seen("engine CreateEffect");
        if (c.effect == nullptr)
            EXPECT_TRUE(effects.empty());
        else
            EXPECT_EQ(effects,
                      std::vector<std::string>{std::string("engine CreateEffect ") + c.effect + " 1,2,3 1"});
        // The markers go with the object.
        EXPECT_TRUE(Saw("engine TerminateEffect hint"));
        // The marker checks stand outside the branch above, so they hold for the rows without an
        // effect as well.
        EXPECT_TRUE(Saw("engine TerminateEffect circle"));
        EXPECT_EQ(object.HintEffect(), nullptr);
        EXPECT_EQ(object.CircleEffect(), nullptr);
    }
}

TEST_F(ClientGameObjectEvents, AMotionSensorSoundsItsAlarmByTheEmpiresAndItsFlags)
{
    definitions.Define("sensor")
        .Set("type", "motion_alarm_sensor_dest")
        .Set("screamer_friendly_sound", "alarm_friend.wav")
        .Set("screamer_enemy_sound", "alarm_enemy.wav")
        .Set("screamer_loop", "2")
        .Set("screamer_range", "40")
        .Set("screamer_volume", "127")
        .Set("screamer_friendly_active", "true");
    // Built on the sensor class, so it differs in the friendly flag alone and its silence can be
    // put down to that flag.
    definitions.Define("quiet_sensor", "sensor").Set("screamer_friendly_active", "false");
    BodiedClientObject& listener = MakeAs("box");
    BodiedClientObject& player = MakeAs("box");
    BodiedClientObject& sensor = MakeAs("sensor");
    BodiedClientObject& quiet = MakeAs("quiet_sensor");
    player.GetGameObject()->mEmpire = 1;
    sensor.GetGameObject()->mEmpire = 2;
    quiet.GetGameObject()->mEmpire = 1;
    // The event goes to the listener, a plain box, with the sensor as its source. The alarm's
    // sound and settings therefore come from the source object and not from the one that receives
    // the event.
    const auto detect = [&](BodiedClientObject& from) {
        listener.NotifyObjectChanged(GameObjectEvent(from.GetGameObject(), kEventSensorDetection));
    };

    // No player object: silent.
    detect(sensor);
    EXPECT_TRUE(Sounds().empty());
    host.playerObject = player.GetGameObject();
    // Another empire with the enemy flag clear: silent; the same empire with its flag off: silent too.
    detect(sensor);
    detect(quiet);
    EXPECT_TRUE(Sounds().empty());
    // The same empire, friendly flag set: the friendly alarm at full volume (127 of 127).
    sensor.GetGameObject()->mEmpire = 1;
    detect(sensor);
    // The library keeps every sample of the test, so a count of one also confirms that none of the
    // earlier detections made a sound.
    const std::vector<Played> played = Sounds();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name, "alarm_friend.wav");
    EXPECT_NEAR(played[0].volume, 1.0f, 1e-6f);
    EXPECT_EQ(played[0].loops, 2);
    EXPECT_EQ(played[0].range, 40.0f);
}

TEST_F(ClientGameObjectEvents, StatesSoundAndRegisterTheObjectForUpdates)
{
    // This manager is local to the test and dies before TearDown drops the objects. The object
    // must therefore be taken out of it and host.manager cleared before the test ends.
    ClientGameObjectManager clientManager;
    host.manager = &clientManager;
    BodiedClientObject& object = MakeAs("box");
    GameObject& generic = *object.GetGameObject();

    // A state on its way registers the object, whose states are then stepped every frame.
    generic.mStates.SetState(kStateHacked, true);
    EXPECT_NE(object.GetClientFlags() & ClientGameObject::kFlagInUpdateSet, 0u);
    EXPECT_NE(object.GetClientFlags() & ClientGameObject::kFlagTimedStates, 0u);
    EXPECT_EQ(SoundNames(), std::vector<std::string>{"is_hacked.wav"});
    const Played hacked = Sounds()[0];
    EXPECT_NEAR(hacked.volume, 0.6f, 1e-6f);
    EXPECT_EQ(hacked.range, 25.0f);
    EXPECT_EQ(hacked.loops, 1);
    // The targeting state (4) is not the targeted one (5), which no state of the model raises.
    generic.mStates.SetState(kStateTargeting, true);
    generic.mStates.SetState(kStateHacked, false);
    // The list is still the one sample from the first change: setting the targeting state adds
    // none, and neither does clearing the hacked state.
    EXPECT_EQ(SoundNames(), std::vector<std::string>{"is_hacked.wav"});

    // Health coming back registers an object that left the set.
    clientManager.RemoveUpdatable(&object);
    // The flag has to go along with the registration. Were it still set, the check after
    // SetHealth(10) would pass without the object having been registered again.
    object.SetClientFlags(ClientGameObject::kFlagInUpdateSet, false);
    // Dropping to 0 does not register the object. It takes the rise from 0 to 10 to do that, which
    // is why the flag is checked after both calls.
    generic.SetHealth(0.0f);
    EXPECT_EQ(object.GetClientFlags() & ClientGameObject::kFlagInUpdateSet, 0u);
    generic.SetHealth(10.0f);
    EXPECT_NE(object.GetClientFlags() & ClientGameObject::kFlagInUpdateSet, 0u);
    clientManager.RemoveUpdatable(&object);
    object.SetClientFlags(ClientGameObject::kFlagInUpdateSet, false);
    host.manager = nullptr;
}

TEST_F(ClientGameObjectEvents, ASecondDeconstructionChangesNothing)
{
    definitions.Define("turret").Set("type", "generic");
    BodiedClientObject& object = MakeAs("turret");
    object.GetGameObject()->SetPosition({4, 5, 6});
    // Without a mesh there is nothing to take down.
    object.StartDeconstruction(0);
    EXPECT_EQ(object.GetDeconstruction(), nullptr);

    object.GiveMeshes({Handle("mesh")});
    object.StartDeconstruction(1);
    DeconstructionEffects* running = object.GetDeconstruction();
    ASSERT_NE(running, nullptr);
    EXPECT_NE(object.GetClientFlags() & ClientGameObject::kFlagDeconstructing, 0u);
    // The second call passes another argument than the first, yet the same effects object must
    // still be there afterwards, neither replaced nor ended.
    object.StartDeconstruction(0);
    EXPECT_EQ(object.GetDeconstruction(), running);
    // One sound for three calls: the attempt without a mesh and the repeated one were both silent.
    EXPECT_EQ(SoundNames(), std::vector<std::string>{"nanite_deconstruction.wav"});
    const Played sound = Sounds()[0];
    EXPECT_EQ(sound.range, 30.0f);
    EXPECT_EQ(sound.volume, 1.0f);

    // The render pass finishes it.
    object.FinishDeconstruction();
    EXPECT_EQ(object.GetDeconstruction(), nullptr);
    EXPECT_EQ(object.GetClientFlags() & ClientGameObject::kFlagDeconstructing, 0u);
}

TEST_F(ClientGameObjectEvents, AnObjectTakesItsContainersOpacityButThePlayersObjectKeepsItsOwn)
{
    BodiedClientObject& vehicle = MakeAs("box");
    BodiedClientObject& passenger = MakeAs("box");
    BodiedClientObject& player = MakeAs("box");
    player.SetClientFlags(ClientGameObject::kFlagPlayer, true);
    // 128 and 200 differ from each other and from the full 255, so each opacity read below can
    // have come from one source only.
    vehicle.SetOpacity(128, 0, 2, 1, true);
    player.SetOpacity(200, 0, 2, 1, true);
    // Gives the passenger a contact before it enters, so that there is something for the entry to
    // reset.
    passenger.OnContact({20, 0, 0}, {0, 0, 1}, {}, true);

    vehicle.GetGameObject()->AddChild(passenger.GetGameObject(), 0);
    vehicle.GetGameObject()->AddChild(player.GetGameObject(), 1);
    EXPECT_EQ(passenger.GetOpacity(), 128);
    EXPECT_EQ(player.GetOpacity(), 200);
    // Entering or leaving zeroes the contact sums.
    EXPECT_EQ(passenger.GetContactGroup(true).sum.x, 0.0f);

    vehicle.GetGameObject()->RemoveChild(passenger.GetGameObject());
    vehicle.GetGameObject()->RemoveChild(player.GetGameObject());
    // On leaving, the passenger returns to full opacity and does not keep the vehicle's 128. The
    // player's object holds its 200 through both moves.
    EXPECT_EQ(passenger.GetOpacity(), 255);
    EXPECT_EQ(player.GetOpacity(), 200);
}

TEST_F(ClientGameObjectEvents, TheSimpleReactionsOfTheOwnObject)
{
    BodiedClientObject& object = MakeAs("box");
    BodiedClientObject& other = MakeAs("box");
    GameObject& generic = *object.GetGameObject();
    // Two meshes, so that the scale check below shows the change reaching each of them and not
    // just the first.
    object.GiveMeshes({Handle("m0"), Handle("m1")});

    // The state's arrival shows a top-level object.
    object.SetClientFlags(kDraw, false);
    generic.SetStateReceived(true);
    EXPECT_NE(object.GetClientFlags() & kDraw, 0u);

    generic.SetJammed(true);
    EXPECT_NE(object.GetClientFlags() & ClientGameObject::kFlagJammed, 0u);
    generic.SetJammed(false);
    EXPECT_EQ(object.GetClientFlags() & ClientGameObject::kFlagJammed, 0u);

    Journal().clear();
    generic.SetScale({2, 2, 3});
    EXPECT_EQ(Seen("engine SetScale"),
              (std::vector<std::string>{"engine SetScale m0 2,2,3", "engine SetScale m1 2,2,3"}));

    // Events of other objects that concern this one only from afar change nothing here.
    other.GetGameObject()->SetJammed(true);
    // The jammed change of the other object is handed straight to this client. Its own flag was
    // cleared above, so a set flag would mean the client had ignored whose event it was.
    object.NotifyObjectChanged(GameObjectEvent(other.GetGameObject(), kEventJammedChanged));
    EXPECT_EQ(object.GetClientFlags() & ClientGameObject::kFlagJammed, 0u);

    // A vaporisation hides the object and ends its circle, not its hint.
    object.HintEffect() = EffectHandle{Handle("hint"), 0};
    object.CircleEffect() = EffectHandle{Handle("circle"), 0};
    // Switched on first, so that finding the flag clear afterwards shows the vaporisation itself
    // took it away.
    generic.SetClientActive(true);
    generic.SetVaporized(true);
    EXPECT_EQ(object.GetClientFlags() & kDraw, 0u);
    EXPECT_EQ(generic.mFlags & GameObject::kFlagClientActive, 0u);
    EXPECT_EQ(object.CircleEffect(), nullptr);
    EXPECT_EQ(object.HintEffect(), (EffectHandle{Handle("hint"), 0}));
    // The deletion ends both.
    object.NotifyObjectChanged(GameObjectEvent(&generic, kEventObjectDeleted));
    EXPECT_EQ(object.HintEffect(), nullptr);
}
