// The key-map manager in a temporary working directory with a real command parser and file database: the
// user and default scripts and the file-time rule, reloading, the user name, and the queries over the key-map
// stack of a fake controlled avatar as object events switch and reset it.
#include "vlclient/frontend/KeyMapManager.h"

#include "platform/sys/FileSystem.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/TempDir.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "vlclient/frontend/GameObjectServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>

namespace {

// Tests loading and querying of the eight key maps, each read from a user script or a default
// script in the working directory. Every test runs in its own temporary folder, and Make builds
// the manager over fake game objects that hold a key-map stack and count registrations. Keys go in
// through OnKeyDown and OnKeyUp, become action states in Frame, and are then read through the
// controlled avatar's stack. Object events are handed straight to the manager. Without a
// controlled avatar no action reads as down, so tests call Control before they ask.
constexpr uint8_t kW = 17, kS = 31, kE = 18, kF = 33, kG = 34, kB = 48, kZ = 44, kShift = 42,
                  kRightShift = 54;
// The numbers that the action names in the scripts have to resolve to: "Jump" must come back as 8,
// for instance.
constexpr int kForward = 0, kBackward = 1, kJump = 8, kBrake = 21, kVoice = 24, kUseItem = 27, kReload = 56,
              kToggleHelp = 104, kZoomIn = 107;

// Game objects as plain records; the manager only passes their addresses back to the fake.
struct FakeObject {
    // Decides whether IsKindOf accepts the object as an avatar, and so whether the manager may
    // take it as context.
    bool avatar = false;
    std::vector<int32_t> stack; // the avatar's key-map stack, bottom first
};

// Replaces the object services. Registrations are only counted and no event is ever forwarded, so
// the tests pass events to the manager themselves and use the counts to see whether each start was
// matched by a stop.
class FakeGameObjects final : public GameObjectServices {
public:
    GameObject* Add(bool avatar, std::vector<int32_t> stack = {})
    {
        objects.push_back(FakeObject{avatar, std::move(stack)});
        // The address serves as the object's identity, so it must not change when more objects are
        // added. A deque keeps it valid on push_back; a vector could move the elements.
        return ToObject(&objects.back());
    }
    static GameObject* ToObject(FakeObject* object) { return reinterpret_cast<GameObject*>(object); }
    // Undoes ToObject. It is valid only for pointers that came from Add.
    static FakeObject* From(GameObject* object) { return reinterpret_cast<FakeObject*>(object); }
    static void SetStack(GameObject* object, std::vector<int32_t> stack)
    {
        From(object)->stack = std::move(stack);
    }

    // Counted up and down instead of set and cleared, so a double registration shows as 2 and a
    // stop too many as -1.
    void StartObservingEvent(GameObjectObserver*, int32_t eventId) override { ++eventObservers[eventId]; }
    void StopObservingEvent(GameObjectObserver*, int32_t eventId) override { --eventObservers[eventId]; }
    void StartObservingObject(GameObjectObserver*, GameObject* object, int32_t eventId) override
    {
        ++objectObservers[{object, eventId}];
    }
    void StopObservingObject(GameObjectObserver*, GameObject* object, int32_t eventId) override
    {
        // Stopping for a null object is allowed and counts nothing.
        if (object)
            --objectObservers[{object, eventId}];
    }
    bool IsKindOf(GameObject* object, int32_t type) override
    {
        // Null is of no kind. Type 0 fits every other object, and the avatar type only those added
        // as avatars.
        return object && (type == 0 || (type == kGameObjectTypeAvatar && From(object)->avatar));
    }
    // Every fake object is its own client object.
    ClientGameObject* GetClientObject(GameObject* object) override
    {
        return reinterpret_cast<ClientGameObject*>(object);
    }
    std::span<const int32_t> GetActiveStack(ClientGameObject* client) override
    {
        // A view of the object's own vector: SetStack makes an earlier span invalid, so the stack
        // has to be fetched anew for each query.
        return reinterpret_cast<FakeObject*>(client)->stack;
    }

    // Registrations still held: event id -> count, and (object, event id) -> count.
    int ObjectRegistrations(GameObject* object) const
    {
        // Adds up all event ids of one object. Entries that went back to 0 stay in the map and add
        // nothing.
        int total = 0;
        for (const auto& [key, count] : objectObservers)
            if (key.first == object)
                total += count;
        return total;
    }

    // Holds the records for the whole test; an object that was "deleted" by an event is still here
    // and can be controlled again.
    std::deque<FakeObject> objects;
    std::map<int32_t, int> eventObservers;
    std::map<std::pair<GameObject*, int32_t>, int> objectObservers;
};

// Records "setoption" lines, standing in for the user option store.
class RecordingOptions final : public CommandHandler {
public:
    RecordingOptions() { AddToken(InternedName("setoption"), 0); }
    // Records only the option's name, which follows the command itself in the arguments. at()
    // throws if a line comes without one.
    void CommandCallback(int, const std::vector<std::string>& args) override { lines.push_back(args.at(1)); }
    std::vector<std::string> lines;
};

// Any other command, which key-map scripts may not run.
class OtherCommand final : public CommandHandler {
public:
    OtherCommand() { AddToken(InternedName("poke"), 0); }
    // The count has to stay 0 while scripts are read.
    void CommandCallback(int, const std::vector<std::string>&) override { ++calls; }
    int calls = 0;
};

// Indexed by key-map id. With "user" or "default" in front this gives the file name, so id 3
// becomes "default_soldier_keymap.lst".
const char* const kSuffixes[KeyMapCount] = {
    "_global_keymap.lst",  "_overhead_keymap.lst", "_keymap.lst",     "_soldier_keymap.lst",
    "_vehicle_keymap.lst", "_ground_keymap.lst",   "_air_keymap.lst", "_betty_keymap.lst",
};

// Default scripts of the eight key maps for the query tests.
const char* const kDefaultScripts[KeyMapCount] = {
    "km_addbinding F \"Toggle Help\"\nkm_addbinding G \"Voice Transmit\"\nkm_addbinding J Jump\n",
    "km_addbinding Z \"Zoom In\"\n",
    "km_addbinding E Jump\n",
    "km_addbinding W Forward\nkm_addbinding F \"Use Item\"\nkm_addbinding \"Shift+F\" Reload\n"
    "km_addbinding Space Jump\n",
    "km_addbinding S Backward\n",
    "km_addbinding W \"Turn Left\"\n",
    "km_addbinding W \"Flight Elevate\"\n",
    "km_addbinding B Brake\nkm_addbinding W Forward\n",
};

// The fixture for all tests here. Members are destroyed in reverse order, so the parser, the fake
// objects and the options outlive the manager that uses them.
struct KeyMapManagerTest : ::testing::Test {
    // Declared first and so destroyed last, after the destructor's body has left the folder.
    testkit::TempDir dir;
    // Read while the members are initialised, before the constructor's body changes the directory.
    std::string start = platform::CurrentDirectory();
    CommandParser parser;
    FakeGameObjects objects;
    RecordingOptions options;
    testkit::CapturingLogSink log;
    std::unique_ptr<KeyMapManager> manager;

    // The file database is made here, so that it searches this test's folder.
    KeyMapManagerTest()
    {
        platform::ChangeDirectory(dir.Path());
        // Drops a database left from before, which would still know another folder's files.
        DatabaseManager::Destroy();
    }
    ~KeyMapManagerTest() override
    {
        // The order matters: the manager goes before the database it reads its scripts from, and
        // the working directory is left before the temporary folder is removed.
        manager.reset();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(start);
    }

    KeyMapManager& Make()
    {
        // The old manager goes first: the "km_" commands belong to the first that registers them.
        manager.reset();
        manager = std::make_unique<KeyMapManager>(KeyMapManagerServices{&objects, &options});
        // The reference is good until the next Make, which destroys the manager behind it.
        return *manager;
    }
    void WriteDefaults()
    {
        for (int id = 0; id < KeyMapCount; ++id)
            dir.Write(std::string("default") + kSuffixes[id], kDefaultScripts[id]);
    }
    // Gives a file the modification time of another, moved by the given seconds.
    void SetTime(const std::string& name, const std::string& reference, int seconds)
    {
        // Sets the times explicitly, since two files written one after the other could get the
        // same time or differ by an unknown amount.
        std::filesystem::last_write_time(dir.File(name),
                                         std::filesystem::last_write_time(dir.File(reference)) +
                                             std::chrono::seconds(seconds));
    }
    // The action map id binds to W without modifiers, or -1.
    int ActionOfW(int32_t id)
    {
        const KeyMap* map = manager->GetKeyMap(id);
        int action = -1;
        // A key map that is not loaded gives -1 too, the same as one that does not bind W.
        return map && map->FindAction(kW, action, 0, true) ? action : -1;
    }
    // Makes the avatar the controlled object.
    void Control(GameObject* next, GameObject* previous = nullptr)
    {
        // Calls the manager directly with the new and the previous object, so it works whether or
        // not StartObserving was called.
        manager->NotifyObjectChanged(ControlledObjectChangedEvent(next, previous));
    }
    // Also bypasses the registrations: the manager gets the event even for objects it does not
    // observe and has to tell by the object whether it matters.
    void Raise(GameObject* object, int32_t id) { manager->NotifyObjectChanged(GameObjectEvent(object, id)); }
    void Frame(int32_t modifiers = 0)
    {
        // The running frame is closed, the next one opened with its modifiers, and only then are
        // the action states updated. A key pressed or released between two calls therefore shows
        // in the actions after the next one.
        manager->EndFrame();
        manager->BeginFrame(modifiers);
        manager->UpdateActionStates();
    }
};

} // namespace

TEST_F(KeyMapManagerTest, UserScriptUnlessTheDefaultIsNewer)
{
    struct Case {
        const char* name;
        const char* user;     // null: no user script
        const char* fallback; // null: no default script
        int userAge;          // the user script's time less the default script's, in seconds
        bool loaded;
        int action; // what W does in the loaded key map
    };
    // The user script wins when it is newer or equally old and binds something. In all other cases
    // the default script is used if there is one. "fallback" binds W to Forward and "user" to
    // Jump, so the action tells which script was read.
    const Case cases[] = {
        {"user newer", "km_addbinding W Jump\n", "km_addbinding W Forward\n", 10, true, kJump},
        {"same time", "km_addbinding W Jump\n", "km_addbinding W Forward\n", 0, true, kJump},
        {"user older", "km_addbinding W Jump\n", "km_addbinding W Forward\n", -10, true, kForward},
        {"user binds nothing", "# nothing here\n", "km_addbinding W Forward\n", 10, true, kForward},
        {"user binds badly", "km_addbinding W Fly\n", "km_addbinding W Forward\n", 10, true, kForward},
        {"only default", nullptr, "km_addbinding W Forward\n", 0, true, kForward},
        {"only user", "km_addbinding W Jump\n", nullptr, 0, true, kJump},
        {"neither", nullptr, nullptr, 0, false, -1},
        {"both empty", "\n", "# none\n", 0, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The files of the previous case are still in the folder.
        std::filesystem::remove(dir.File("user_soldier_keymap.lst"));
        std::filesystem::remove(dir.File("default_soldier_keymap.lst"));
        if (c.fallback)
            dir.Write("default_soldier_keymap.lst", c.fallback);
        if (c.user)
            dir.Write("user_soldier_keymap.lst", c.user);
        // With only one script there is nothing to compare.
        if (c.user && c.fallback)
            SetTime("user_soldier_keymap.lst", "default_soldier_keymap.lst", c.userAge);
        // The database is made again for each case, so that it finds the files just written and
        // not those of the case before.
        DatabaseManager::Destroy();
        log.Clear();
        KeyMapManager& keyMaps = Make();
        EXPECT_EQ(keyMaps.LoadKeymap(KeyMapSoldier), c.loaded);
        // Loading must not leave the key map as the target of later commands, and that holds for a
        // failed load as well.
        EXPECT_EQ(keyMaps.GetCommandTarget(), nullptr);
        EXPECT_EQ(ActionOfW(KeyMapSoldier), c.action);
        if (c.loaded) {
            EXPECT_TRUE(keyMaps.GetKeyMap(KeyMapSoldier)->ScriptLoaded());
        } else {
            EXPECT_EQ(keyMaps.GetKeyMap(KeyMapSoldier), nullptr);
            ASSERT_FALSE(log.Lines().empty());
            // The last line is the one about the map as a whole; others may come before it. The 3
            // in its text is the soldier map's id.
            const testkit::LoggedLine& line = log.Lines().back();
            EXPECT_EQ(line.text, "Could not find 3 keymap script");
            EXPECT_EQ(line.level, LOG_ERROR);
            EXPECT_EQ(line.category, "KeyMapManager");
            EXPECT_EQ(line.source, "Initialize");
        }
    }
}

TEST_F(KeyMapManagerTest, OneMissingMapLeavesTheOthersLoaded)
{
    WriteDefaults();
    // There is no user script either, so key map 0 has nothing to load from.
    std::filesystem::remove(dir.File("default_global_keymap.lst"));
    // Key-map scripts may also set options, but run nothing else.
    OtherCommand other;
    // "poke" is a registered command, so it is the limit on scripts that keeps it from running.
    // The binding after it still has to be read, or the key map would count as empty and fail to
    // load.
    dir.Write("default_betty_keymap.lst",
              "setoption \"game always run\" true\npoke\nkm_addbinding B Brake\n");
    KeyMapManager& keyMaps = Make();
    // A single missing map makes the result false, though the other seven are there.
    EXPECT_FALSE(keyMaps.LoadAllKeymaps());
    EXPECT_EQ(keyMaps.GetKeyMap(KeyMapGlobal), nullptr);
    for (int id = 1; id < KeyMapCount; ++id)
        EXPECT_NE(keyMaps.GetKeyMap(id), nullptr) << id;
    EXPECT_TRUE(log.Contains("Could not find 0 keymap script"));
    EXPECT_EQ(options.lines, std::vector<std::string>{"game always run"});
    EXPECT_EQ(other.calls, 0);
}

TEST_F(KeyMapManagerTest, ReloadDropsAMapWhoseScriptsVanishedAndFindsNewOnes)
{
    WriteDefaults();
    KeyMapManager& keyMaps = Make();
    ASSERT_TRUE(keyMaps.LoadAllKeymaps());
    // The last entry is the top, so the global map is asked first, then 2, then 3.
    GameObject* avatar = objects.Add(true, {3, 2, 0});
    Control(avatar);

    std::filesystem::remove(dir.File("default_soldier_keymap.lst"));
    // Written after the database indexed the directory.
    dir.Write("user_keymap.lst", "km_addbinding W Backward\n");
    // False because the soldier map is gone. The reload also has to look at the directory afresh,
    // or it would miss the user script just written for map 2.
    EXPECT_FALSE(keyMaps.ReloadKeymaps());
    EXPECT_EQ(keyMaps.GetKeyMap(KeyMapSoldier), nullptr);
    EXPECT_EQ(ActionOfW(KeyMapHud), kBackward);

    // Input and queries go on over the remaining maps.
    keyMaps.OnKeyDown(kW);
    Frame();
    // W now falls to map 2, where the new script binds it to Backward. With the soldier map still
    // loaded, Forward would read as down.
    EXPECT_TRUE(keyMaps.IsActionDown(kBackward));
    EXPECT_FALSE(keyMaps.IsActionDown(kForward));

    // The script back again: the map comes back.
    WriteDefaults();
    EXPECT_TRUE(keyMaps.ReloadKeymaps());
    EXPECT_EQ(ActionOfW(KeyMapSoldier), kForward);
}

TEST_F(KeyMapManagerTest, ScriptNamesFollowACheckedUserName)
{
    KeyMapManager& keyMaps = Make();
    EXPECT_EQ(keyMaps.UserName(), "user");
    const std::pair<int32_t, const char*> names[] = {
        {0, "user_global_keymap.lst"},  {1, "user_overhead_keymap.lst"}, {2, "user_keymap.lst"},
        {3, "user_soldier_keymap.lst"}, {4, "user_vehicle_keymap.lst"},  {5, "user_ground_keymap.lst"},
        {6, "user_air_keymap.lst"},     {7, "user_betty_keymap.lst"},
    };
    for (const auto& [id, name] : names) {
        EXPECT_EQ(keyMaps.GetUserKeymapPath(id), name);
        // Cuts off the four letters of "user", so both paths are compared through the same ending.
        EXPECT_EQ(keyMaps.GetDefaultKeymapPath(id), "default" + std::string(name).substr(4));
    }
    // Ids just outside 0 to 7 share one fixed name instead of reading past the table.
    for (int32_t id : {-1, 8}) {
        EXPECT_EQ(keyMaps.GetUserKeymapPath(id), "default_keymap.lst");
        EXPECT_EQ(keyMaps.GetDefaultKeymapPath(id), "default_keymap.lst");
    }

    // The name becomes part of a file name, so an empty one, path separators, control characters
    // and more than 100 characters are refused. The name with the embedded zero needs its length
    // given, as it would otherwise end at "nul" and be accepted.
    const std::string refused[] = {"",
                                   "../up",
                                   "a/b",
                                   "a\\b",
                                   "tab\there",
                                   std::string("nul\0x", 5),
                                   std::string(101, 'n'),
                                   std::string(300, 'n')};
    for (const std::string& name : refused) {
        EXPECT_FALSE(keyMaps.SetUserName(name)) << name;
        // A refused name changes nothing.
        EXPECT_EQ(keyMaps.UserName(), "user");
    }
    // Exactly 100 characters is still accepted, one less than the refused 101.
    ASSERT_TRUE(keyMaps.SetUserName(std::string(100, 'p')));
    ASSERT_TRUE(keyMaps.SetUserName("pilot"));
    EXPECT_EQ(keyMaps.GetUserKeymapPath(KeyMapAir), "pilot_air_keymap.lst");

    // The new name takes effect at the next load.
    dir.Write("pilot_air_keymap.lst", "km_addbinding W Jump\n");
    // There is no default script in the folder, so the key map can only come from the new user's
    // file.
    EXPECT_TRUE(keyMaps.LoadKeymap(KeyMapAir));
    EXPECT_EQ(ActionOfW(KeyMapAir), kJump);
}

TEST_F(KeyMapManagerTest, HeldActionsFollowTheAvatarsStack)
{
    WriteDefaults();
    KeyMapManager& keyMaps = Make();
    ASSERT_TRUE(keyMaps.LoadAllKeymaps());
    // All keys go down once, before there is an avatar. The cases below change only the stack, so
    // every difference comes from the maps on it.
    for (uint8_t key : {kW, kS, kE, kG, kB})
        keyMaps.OnKeyDown(key);
    Frame();
    // No controlled avatar: nothing reads down.
    EXPECT_FALSE(keyMaps.IsActionDown(kForward) || keyMaps.IsActionDown(kVoice));

    GameObject* avatar = objects.Add(true);
    Control(avatar);
    struct Case {
        const char* situation;
        std::vector<int32_t> stack;
        bool forward, backward, jump, voice;
    };
    // Each result follows from the default scripts. On foot, W is Forward in map 3, E is Jump in
    // map 2 and G is Voice Transmit in map 0. In a ground vehicle W turns left, so Forward is up,
    // while S gives Backward from map 4. With map 0 alone Jump is up, because its key there is J,
    // which is not held.
    const Case cases[] = {
        {"on foot", {3, 2, 0}, true, false, true, true},
        {"ground vehicle", {5, 4, 2, 0}, false, true, true, true},
        {"flight vehicle", {6, 4, 2, 0}, false, true, true, true},
        {"non-vehicle parent", {2, 0}, false, false, true, true},
        {"destroyed", {0}, false, false, false, true},
        {"map view", {1, 0}, false, false, false, true},
        {"empty stack", {}, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        // No frame runs in between: the stack is read at the time of the question, so the change
        // counts at once.
        FakeGameObjects::SetStack(avatar, c.stack);
        EXPECT_EQ(keyMaps.IsActionDown(kForward), c.forward);
        EXPECT_EQ(keyMaps.IsActionDown(kBackward), c.backward);
        EXPECT_EQ(keyMaps.IsActionDown(kJump), c.jump);
        // G is bound in the global map alone, so voice is lost only when the stack is empty.
        EXPECT_EQ(keyMaps.IsActionDown(kVoice), c.voice);
        // Map 7 is loaded but on no stack the avatar builds.
        EXPECT_FALSE(keyMaps.IsActionDown(kBrake));
        EXPECT_NE(keyMaps.GetKeyMap(KeyMapBetty), nullptr);
    }
    FakeGameObjects::SetStack(avatar, {3, 2, 0});
    // None of these numbers may read as down, in this frame or the last, and -1 must not be used
    // as an index.
    for (int32_t action : {-1, 25, 30, 119})
        EXPECT_FALSE(keyMaps.IsActionDown(action) || keyMaps.WasActionDown(action)) << action;

    // Released: still down for the rest of the frame, then down only in the previous frame.
    keyMaps.OnKeyUp(kW);
    EXPECT_FALSE(keyMaps.IsKeyDown(kW));
    EXPECT_TRUE(keyMaps.IsActionDown(kForward));
    Frame();
    EXPECT_FALSE(keyMaps.IsActionDown(kForward));
    EXPECT_TRUE(keyMaps.WasActionDown(kForward));
    Frame();
    EXPECT_FALSE(keyMaps.WasActionDown(kForward));
}

TEST_F(KeyMapManagerTest, DeathAndMountChangesDropHeldKeysUntilPressedAgain)
{
    WriteDefaults();
    KeyMapManager& keyMaps = Make();
    ASSERT_TRUE(keyMaps.LoadAllKeymaps());
    GameObject* avatar = objects.Add(true, {3, 2, 0});
    Control(avatar);
    // Both events must behave alike, so each goes through the same steps.
    for (int32_t id : {kEventObjectDestroyed, kEventParentChanged}) {
        SCOPED_TRACE(id);
        keyMaps.OnKeyDown(kW);
        Frame();
        ASSERT_TRUE(keyMaps.IsActionDown(kForward));
        Raise(avatar, id);
        // The reset takes effect at once, without a frame, and clears the previous frame's state
        // as well.
        EXPECT_FALSE(keyMaps.IsActionDown(kForward) || keyMaps.WasActionDown(kForward));
        // W has not been released, yet a further frame must not bring the action back.
        Frame();
        EXPECT_FALSE(keyMaps.IsActionDown(kForward));
        // The manager's own flag stays, so the input layer reports the next press as a new one.
        EXPECT_TRUE(keyMaps.IsKeyDown(kW));
        // A second press without a release in between is enough to make the action start again.
        keyMaps.OnKeyDown(kW);
        Frame();
        EXPECT_TRUE(keyMaps.IsActionDown(kForward));
        // Released so that the second event starts with the key up.
        keyMaps.OnKeyUp(kW);
        Frame();
    }
    // Other events change nothing.
    keyMaps.OnKeyDown(kW);
    Frame();
    // This is neither of the two events above, so the held key has to survive it.
    Raise(avatar, 27);
    EXPECT_TRUE(keyMaps.IsActionDown(kForward));
}

TEST_F(KeyMapManagerTest, ControlledObjectEventsMoveTheContextAndRegistrations)
{
    WriteDefaults();
    KeyMapManager& keyMaps = Make();
    ASSERT_TRUE(keyMaps.LoadAllKeymaps());
    keyMaps.StartObserving();
    // The second call must not register again, or the count below would be 2.
    keyMaps.StartObserving();
    EXPECT_EQ(objects.eventObservers[kEventControlledObjectChanged], 1);

    GameObject* first = objects.Add(true, {3, 2, 0});
    GameObject* second = objects.Add(true, {2, 0});
    GameObject* turret = objects.Add(false, {3, 2, 0});
    Control(first);
    EXPECT_EQ(keyMaps.Context(), reinterpret_cast<ClientGameObject*>(first));
    // Three registrations, for destruction, a change of parent and deletion, as the loop checks
    // one by one.
    EXPECT_EQ(objects.ObjectRegistrations(first), 3);
    for (int32_t id : {kEventObjectDestroyed, kEventParentChanged, kEventObjectDeleted})
        EXPECT_EQ((objects.objectObservers[{first, id}]), 1) << id;

    Control(second, first);
    EXPECT_EQ(keyMaps.Context(), reinterpret_cast<ClientGameObject*>(second));
    // The previous object must be let go entirely, or its death would later reset the keys of the
    // new one.
    EXPECT_EQ(objects.ObjectRegistrations(first), 0);
    EXPECT_EQ(objects.ObjectRegistrations(second), 3);

    // A controlled object that is no avatar leaves no context.
    Control(turret, second);
    EXPECT_EQ(keyMaps.Context(), nullptr);
    EXPECT_EQ(objects.ObjectRegistrations(second), 0);
    EXPECT_EQ(objects.ObjectRegistrations(turret), 0);

    // Another object going away changes nothing; the avatar going away ends the context.
    Control(first, turret);
    // The event reaches the manager although the object is no longer observed, so the manager has
    // to compare it with the avatar in control.
    Raise(second, kEventObjectDeleted);
    EXPECT_EQ(keyMaps.Context(), reinterpret_cast<ClientGameObject*>(first));
    Raise(first, kEventObjectDeleted);
    EXPECT_EQ(keyMaps.Context(), nullptr);
    keyMaps.OnKeyDown(kW);
    Frame();
    EXPECT_FALSE(keyMaps.IsActionDown(kForward));

    // Destruction leaves no registration behind.
    Control(second);
    manager.reset();
    EXPECT_EQ(objects.eventObservers[kEventControlledObjectChanged], 0);
    EXPECT_EQ(objects.ObjectRegistrations(second), 0);
}

TEST_F(KeyMapManagerTest, KeyLookupsSearchTheStackExactMatchesFirst)
{
    WriteDefaults();
    KeyMapManager& keyMaps = Make();
    ASSERT_TRUE(keyMaps.LoadAllKeymaps());
    int action = -1;
    int32_t where = -9;
    // With -1 the stack is searched, and without an avatar there is none.
    EXPECT_FALSE(keyMaps.FindAction(kF, action, where, -1));
    GameObject* avatar = objects.Add(true, {3, 2, 0});
    Control(avatar);

    struct Case {
        int32_t modifiers;
        uint8_t code;
        int32_t keyMap; // asked
        bool eventsOnly;
        bool found;
        int action;
        int32_t where;
    };
    // The stack is {3, 2, 0} with 0 on top. A first pass wants the exact modifiers in any map, and
    // only then does a second pass ignore them. So Shift+F gives Reload from map 3, although the
    // global F lies above it. B is bound in map 7 alone, which is not on the stack, so it is not
    // found.
    const Case cases[] = {
        // F in the global map and the soldier map: the top of the stack wins.
        {0, kF, -1, false, true, kToggleHelp, 0},
        {0, kF, -1, true, true, kToggleHelp, 0},
        // Shift+F only in the soldier map: the exact pass finds it before the global F.
        {ModShift, kF, -1, false, true, kReload, 3},
        {ModShift, kF, -1, true, true, kReload, 3},
        // Shift+G: no exact binding anywhere, the loose pass finds G.
        {ModShift, kG, -1, false, true, kVoice, 0},
        // Held bindings are found only by FindAction.
        {0, kW, -1, false, true, kForward, 3},
        {0, kW, -1, true, false, -1, -9},
        // A named key map answers from its event bindings alone, on the stack or not.
        {0, kF, 3, false, true, kUseItem, 3},
        {ModShift, kF, 3, true, true, kReload, 3},
        {0, kW, 3, false, false, -1, -9},
        {0, kZ, 1, true, true, kZoomIn, 1},
        {0, kB, -1, false, false, -1, -9},
        {0, kF, 8, false, false, -1, -9},
        {0, kF, -2, true, false, -1, -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.code) << " mods " << c.modifiers << " map " << c.keyMap);
        // The lookups take no modifiers as an argument; they use those of the running frame.
        keyMaps.BeginFrame(c.modifiers);
        // Set to values that no lookup returns. A failed search must leave both untouched, which
        // is why the cases expect -1 and -9.
        action = -1;
        where = -9;
        const bool found = c.eventsOnly ? keyMaps.FindEventAction(c.code, action, where, c.keyMap)
                                        : keyMaps.FindAction(c.code, action, where, c.keyMap);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(action, c.action);
        EXPECT_EQ(where, c.where);
        // Clears the modifiers before the next case.
        keyMaps.EndFrame();
    }

    // Key labels come from the topmost map that binds the action.
    std::vector<std::string> keys;
    // Jump is on J in map 0, on E in map 2 and on Space in map 3. Only the topmost map's key is
    // returned, not all three.
    EXPECT_TRUE(keyMaps.GetKeysForAction(kJump, keys));
    EXPECT_EQ(keys, std::vector<std::string>{"J"});
    EXPECT_TRUE(keyMaps.GetKeysForAction(kReload, keys));
    EXPECT_EQ(keys, std::vector<std::string>{"Shift+F"});
    // Brake is bound in map 7, which is loaded but not on the stack.
    EXPECT_FALSE(keyMaps.GetKeysForAction(kBrake, keys));
    // In a vehicle the soldier map is off the stack, and the key for Reload goes with it.
    FakeGameObjects::SetStack(avatar, {4, 2, 0});
    EXPECT_FALSE(keyMaps.GetKeysForAction(kReload, keys));
}

TEST_F(KeyMapManagerTest, KeyNamesAndTheFrameModifiers)
{
    KeyMapManager& keyMaps = Make();
    std::string text = "unchanged";
    // The names come from loaded key maps. Without one the call fails and leaves the text alone,
    // and the reverse lookup gives 0 for no key.
    EXPECT_FALSE(keyMaps.KeyCodeToName(kW, text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(keyMaps.KeyCodeForName("W"), 0);

    WriteDefaults();
    ASSERT_TRUE(keyMaps.LoadAllKeymaps());
    EXPECT_TRUE(keyMaps.KeyCodeToName(kW, text));
    EXPECT_EQ(text, "W");

    keyMaps.BeginFrame(ModShift);
    // The frame's modifiers are passed on to every key map, not just kept in the manager.
    EXPECT_EQ(keyMaps.GetKeyMap(KeyMapAir)->FrameModifiers(), ModShift);
    EXPECT_EQ(keyMaps.KeyCodeForName("Shift+W"), kW);
    // A name has to match the frame's modifiers exactly: while Shift is held "Shift+W" gives 17
    // and plain "W" gives 0. After EndFrame it is the other way round.
    EXPECT_EQ(keyMaps.KeyCodeForName("W"), 0);
    keyMaps.EndFrame();
    EXPECT_EQ(keyMaps.FrameModifiers(), 0);
    EXPECT_EQ(keyMaps.GetKeyMap(KeyMapAir)->FrameModifiers(), 0);
    EXPECT_EQ(keyMaps.KeyCodeForName("W"), kW);
    EXPECT_EQ(keyMaps.KeyCodeForName("Shift+W"), 0);
    EXPECT_EQ(keyMaps.KeyCodeForName("Nothing"), 0);
}

TEST_F(KeyMapManagerTest, KeyFlagsFoldRightHandModifiersAndUseTheLowByte)
{
    // Shift is bound as a key of its own here, by its left-hand code 42.
    dir.Write("default_global_keymap.lst", "km_addbinding Shift \"Voice Transmit\"\n");
    KeyMapManager& keyMaps = Make();
    ASSERT_TRUE(keyMaps.LoadKeymap(KeyMapGlobal));
    Control(objects.Add(true, {0}));

    // 0x100 | 54 is 310, and only the low byte 54 counts. The right Shift also sets the flag of
    // the left one, so a binding to Shift works with either.
    keyMaps.OnKeyDown(0x100 | kRightShift);
    EXPECT_TRUE(keyMaps.IsKeyDown(kShift));
    EXPECT_TRUE(keyMaps.IsKeyDown(kRightShift));
    Frame(ModShift);
    EXPECT_TRUE(keyMaps.IsActionDown(kVoice));
    keyMaps.OnKeyUp(kRightShift);
    // Releasing the right key clears the folded flag as well, or Shift would stay stuck.
    EXPECT_FALSE(keyMaps.IsKeyDown(kShift));
    Frame();
    EXPECT_FALSE(keyMaps.IsActionDown(kVoice));

    keyMaps.OnKeyDown(kShift);
    Frame(ModShift);
    // Clears the manager's own key flags along with the action states, unlike the object events,
    // which leave the flags set.
    keyMaps.ResetAll();
    EXPECT_FALSE(keyMaps.IsKeyDown(kShift));
    EXPECT_FALSE(keyMaps.IsActionDown(kVoice) || keyMaps.WasActionDown(kVoice));
    // The key was never released, but the next frame must not bring the action back.
    Frame();
    EXPECT_FALSE(keyMaps.IsActionDown(kVoice));
}

TEST_F(KeyMapManagerTest, CommandTargetIgnoresNull)
{
    WriteDefaults();
    KeyMapManager& keyMaps = Make();
    ASSERT_TRUE(keyMaps.LoadAllKeymaps());
    KeyMap* hud = keyMaps.GetKeyMap(KeyMapHud);
    keyMaps.SetCommandTarget(hud);
    // Null leaves the earlier target in place instead of clearing it.
    keyMaps.SetCommandTarget(nullptr);
    EXPECT_EQ(keyMaps.GetCommandTarget(), hud);
    // Commands from the parser go to the target. The HUD map's script does not bind W, so Brake
    // can only come from this line.
    parser.ExecuteLine("km_addbinding W Brake");
    EXPECT_EQ(ActionOfW(KeyMapHud), kBrake);
}
