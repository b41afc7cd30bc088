// The shipped default key maps, loaded by the key-map manager from a copy of data/: within every stack of
// key maps the controlled soldier takes part in at once (on foot, in a ground or a flying vehicle, inside
// another object, dead, with the overhead map open), no key is bound twice, so that the stack's order never
// hides a binding; and the keys a player presses first do what the soldier's maps say.
#include "vlclient/frontend/KeyMapManager.h"

#include "platform/sys/FileSystem.h"
#include "testkit/SourceTree.h"
#include "testkit/TempDir.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "vlclient/frontend/GameObjectServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

// One controlled soldier whose key-map stack (bottom first) the test sets.
class OneSoldier final : public GameObjectServices {
public:
    void StartObservingEvent(GameObjectObserver*, int32_t) override {}
    void StopObservingEvent(GameObjectObserver*, int32_t) override {}
    void StartObservingObject(GameObjectObserver*, GameObject*, int32_t) override {}
    void StopObservingObject(GameObjectObserver*, GameObject*, int32_t) override {}
    bool IsKindOf(GameObject*, int32_t type) override { return type == 0 || type == kGameObjectTypeAvatar; }
    ClientGameObject* GetClientObject(GameObject* object) override
    {
        return reinterpret_cast<ClientGameObject*>(object);
    }
    std::span<const int32_t> GetActiveStack(ClientGameObject*) override { return stack; }

    GameObject* Object() { return reinterpret_cast<GameObject*>(this); }
    std::vector<int32_t> stack;
};

// The stacks the controlled soldier's client object builds, bottom first.
struct Situation {
    const char* name;
    std::vector<int32_t> stack;
};
const Situation kSituations[] = {
    {"on foot", {KeyMapSoldier, KeyMapHud, KeyMapGlobal}},
    {"in a ground vehicle", {KeyMapGround, KeyMapVehicle, KeyMapHud, KeyMapGlobal}},
    {"in a flying vehicle", {KeyMapAir, KeyMapVehicle, KeyMapHud, KeyMapGlobal}},
    {"inside another object", {KeyMapHud, KeyMapGlobal}},
    {"dead", {KeyMapGlobal}},
    {"with the overhead map open", {KeyMapOverhead, KeyMapGlobal}},
};

class ShippedKeyMapsTest : public ::testing::Test {
protected:
    ShippedKeyMapsTest()
    {
        namespace fs = std::filesystem;
        for (const fs::directory_entry& entry : fs::directory_iterator(testkit::DataDir()))
            if (entry.path().filename().string().starts_with("default_") &&
                entry.path().extension() == ".lst")
                fs::copy_file(entry.path(), dir.File(entry.path().filename().string()));
        platform::ChangeDirectory(dir.Path());
        DatabaseManager::Destroy(); // made again on first use, searching this test's folder
        manager = std::make_unique<KeyMapManager>(KeyMapManagerServices{&soldier, nullptr});
    }
    ~ShippedKeyMapsTest() override
    {
        manager.reset();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(start);
    }

    // The action a key (code) pressed without modifiers triggers with the stack: the first binding found from
    // the stack's top down, as the interface asks.
    std::string Pressed(const std::vector<int32_t>& stack, uint8_t code)
    {
        soldier.stack = stack;
        manager->NotifyObjectChanged(ControlledObjectChangedEvent(soldier.Object(), nullptr));
        manager->BeginFrame(0);
        int action = -1;
        int32_t map = -1;
        std::string name;
        if (manager->FindAction(code, action, map, -1))
            KeyMap::GetActionName(action, name);
        manager->EndFrame();
        return name;
    }

    testkit::TempDir dir;
    std::string start = platform::CurrentDirectory();
    CommandParser parser;
    OneSoldier soldier;
    std::unique_ptr<KeyMapManager> manager;
};

TEST_F(ShippedKeyMapsTest, NoKeyIsBoundTwiceInKeyMapsActiveAtOnce)
{
    ASSERT_TRUE(manager->LoadAllKeymaps());
    for (const Situation& situation : kSituations) {
        SCOPED_TRACE(situation.name);
        // Each binding (modifiers and key, as the maps name it) with the maps and actions that use it.
        std::map<std::string, std::vector<std::string>> uses;
        for (int32_t id : situation.stack) {
            const KeyMap* map = manager->GetKeyMap(id);
            ASSERT_NE(map, nullptr) << id;
            std::vector<std::pair<std::string, std::string>> bindings;
            map->ListBindings(bindings);
            for (const auto& [key, action] : bindings)
                uses[key].push_back("map " + std::to_string(id) + " " + action);
        }
        for (const auto& [key, actions] : uses) {
            std::string all;
            for (const std::string& action : actions)
                all += " [" + action + "]";
            EXPECT_EQ(actions.size(), 1u) << key << " is bound" << all;
        }
    }
}

// The keys of the soldier's and the vehicles' own actions reach them through the maps searched before theirs.
TEST_F(ShippedKeyMapsTest, TheSoldierReloadsWithRAndVehiclesSteerAndClimbWithTheirOwnKeys)
{
    ASSERT_TRUE(manager->LoadAllKeymaps());
    constexpr uint8_t kR = 19, kSpace = 57, kBackspace = 14, kA = 30, kW = 17;
    EXPECT_EQ(Pressed(kSituations[0].stack, kR), "Reload");
    EXPECT_EQ(Pressed(kSituations[0].stack, kBackspace), "Open Chat Reply");
    EXPECT_EQ(Pressed(kSituations[0].stack, kSpace), "Jump");
    EXPECT_EQ(Pressed(kSituations[1].stack, kSpace), "Brake");
    EXPECT_EQ(Pressed(kSituations[1].stack, kA), "Turn Left");
    EXPECT_EQ(Pressed(kSituations[2].stack, kSpace), "Flight Elevate");
    EXPECT_EQ(Pressed(kSituations[2].stack, kW), "Forward");
}

} // namespace
