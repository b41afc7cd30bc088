// The client object manager's creation of objects: the client class and record each generic object gets,
// the steps of a creation in order, records shared and loaded once, the records the object model asks for,
// and failures that leave neither object.
#include "game_objects/model/AvatarArmor.h"
#include "game_objects/model/GameObject.h"
#include "testkit/CapturingLogSink.h"

#include "support/ManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The constructor fills both definition sets before a test calls Start. A test then sets the
// fixture's switches (what the client objects answer, what the engine refuses, whether the host is
// connected), makes objects through Create, and checks the manager's lookups, the engine's sphere
// pack count and the journal. Switches that bear on initialization have to be set before Start or
// Reset, since that is when they are read.
class ManagerCreateTest : public ::testing::Test, protected testkit::ManagerFixture {
protected:
    ManagerCreateTest()
    {
        definitions.Define("gun").Set("type", "heavy_weapon");
        definitions.Define("jet").Set("type", "flightvehicle");
        definitions.Define("spawner").Set("type", "spawn_player");
        definitions.Define("tube").Set("type", "respawn_tube");
        definitions.Define("bolt").Set("type", "projectile");
        definitions.Define("crate").Set("type", "trade_container").Set("physics", "crate_box");
        definitions.Define("kit").Set("type", "medkit");
        definitions.Define("crawler").Set("type", "shifter");
        // This class turns its sphere pack off in its definition, so creation must succeed
        // although the object has none.
        definitions.Define("still").Set("type", "generic").Set("getsspherepack", "false");
        // The same name stands in both sets. Only the global entry has a physics value, so reading
        // "global_box" proves that the record came from there.
        definitions.Define("shared").Set("type", "generic").Set("resource", "yes");
        global.Define("shared").Set("type", "generic").Set("physics", "global_box");
    }

    // The journal's lines about one client class.
    std::vector<std::string> JournalOf(const std::string& clientClass) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : journal) {
            // Searching backwards from position 0 is a prefix test. The added space keeps a class
            // name from matching a longer one that begins with it; "ClientMapObject made" yields
            // "made".
            if (line.rfind(clientClass + " ", 0) == 0)
                lines.push_back(line.substr(clientClass.size() + 1));
        }
        return lines;
    }
};

TEST_F(ManagerCreateTest, EachObjectGetsItsClientClassWithTheRecordOfItsMap)
{
    ASSERT_TRUE(Start());
    struct Case {
        const char* className;
        const char* clientClass; // "" for the plain client object
        // The lambdas spell out their return type so that each converts to this one pointer type,
        // whatever record type its getter returns.
        ClientGameObjectProperties* (*record)(ClientGameObjectManager&, InternedName);
    };
    const Case cases[] = {
        {"gun", "ClientHeavyWeapon",
         [](ClientGameObjectManager& m, InternedName n) -> ClientGameObjectProperties* {
             return m.GetDefinitionStore().GetWeapon(n);
         }},
        {"jet", "ClientFlightVehicle",
         [](ClientGameObjectManager& m, InternedName n) -> ClientGameObjectProperties* {
             return m.GetDefinitionStore().GetFlightVehicle(n);
         }},
        {"spawner", "ClientSpawnPoint",
         [](ClientGameObjectManager& m, InternedName n) -> ClientGameObjectProperties* {
             return m.GetDefinitionStore().GetPlacedObject(n);
         }},
        {"tube", "ClientMapObject",
         [](ClientGameObjectManager& m, InternedName n) -> ClientGameObjectProperties* {
             return m.GetDefinitionStore().GetPlacedObject(n);
         }},
        {"bolt", "ClientProjectile",
         [](ClientGameObjectManager& m, InternedName n) -> ClientGameObjectProperties* {
             return m.GetDefinitionStore().GetProjectile(n);
         }},
        {"kit", "ClientInventoryObject",
         [](ClientGameObjectManager& m, InternedName n) -> ClientGameObjectProperties* {
             return m.GetDefinitionStore().GetInventoryObject(n);
         }},
        {"crawler", "ClientShifter",
         [](ClientGameObjectManager& m, InternedName n) -> ClientGameObjectProperties* {
             return m.GetDefinitionStore().GetShifter(n);
         }},
        {"crate", "",
         [](ClientGameObjectManager& m, InternedName n) -> ClientGameObjectProperties* {
             return m.GetDefinitionStore().GetPlacedObject(n);
         }},
    };
    // Guids follow the order of the table: gun 10, jet 11, spawner 12, tube 13, bolt 14, kit 15,
    // crawler 16, crate 17. The checks after the loop use 10, 11, 15 and 16 directly, so inserting
    // or moving a row means changing them.
    uint16_t guid = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        // Each case starts with an empty journal, so the first line belongs to this object and the
        // crate's check for no lines at all is not upset by earlier cases.
        journal.clear();
        GameObject* generic = Create(c.className, guid++);
        ASSERT_NE(generic, nullptr);
        ClientGameObject* client = generic->mClientObject;
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(client->GetGameObject(), generic);
        // Compares pointers, not contents: the store must hand out the very record that the object
        // wears.
        EXPECT_EQ(client->GetProperties(), c.record(*manager, InternedName(c.className)));
        if (*c.clientClass != '\0')
            EXPECT_EQ(JournalOf(c.clientClass).front(), "made");
        else
            EXPECT_TRUE(ClientJournal().empty()); // no registered class: a plain client object
    }
    // The object model's side reads the same record where both sides share a map: a heavy weapon's, a
    // medkit's (the inventory-object map) and a shifter's (the shifter map, which creatures use).
    for (uint16_t shared : {10, 15, 16}) {
        GameObject* generic = manager->GetObject(shared);
        // The cast brings the client record to the generic record's type, so that both sides are
        // compared as pointers to the same kind of object.
        EXPECT_EQ(generic->mProperties,
                  static_cast<GameObjectProperties*>(generic->mClientObject->GetProperties()));
    }
    // A flight vehicle's generic side reads the vehicle map; its client side the flight-vehicle map.
    EXPECT_NE(manager->GetObject(11)->mProperties,
              static_cast<GameObjectProperties*>(manager->GetObject(11)->mClientObject->GetProperties()));
}

TEST_F(ManagerCreateTest, ACreationRunsItsStepsInOrderAndSharesTheClassRecord)
{
    ASSERT_TRUE(Start());
    testkit::CapturingLogSink log;
    GameObject* first = Create("tube", 5);
    GameObject* second = Create("tube", 6);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The first object's four steps end before the second one's begin. No Update line follows,
    // because these objects want updates and join the update set instead.
    EXPECT_EQ(JournalOf("ClientMapObject"),
              (std::vector<std::string>{"made", "Initialize", "PostCreate", "SwitchToNetworkBehavior", "made",
                                        "Initialize", "PostCreate", "SwitchToNetworkBehavior"}));
    testkit::JournalClient* client = ClientOf(first);
    EXPECT_EQ(first->mClientListener, client);
    EXPECT_NE(client->GetSpherePack(), nullptr);
    EXPECT_NE(client->GetClientFlags() & ClientGameObject::kFlagInUpdateSet, 0u);
    EXPECT_TRUE(manager->GetUpdateSet().Contains(client));
    // One record for the class, named and numbered once.
    ClientGameObjectProperties* record = client->GetProperties();
    // The second creation finds the record that the first one loaded, so both objects point to the
    // same one.
    EXPECT_EQ(ClientOf(second)->GetProperties(), record);
    EXPECT_EQ(record->name, InternedName("tube"));
    EXPECT_EQ(record->second_name, InternedName("tube_d"));
    EXPECT_EQ(record->class_code, manager->GetClassCode(InternedName("tube")));
    EXPECT_TRUE(log.Contains("Created game object of type 'tube' (guid = 5)"));
}

TEST_F(ManagerCreateTest, AnObjectThatWantsNoUpdatesIsUpdatedOnceWithZero)
{
    // Set before any object exists, because the creation itself asks whether the object wants
    // updates.
    wantsUpdate = false;
    ASSERT_TRUE(Start());
    GameObject* generic = Create("tube", 5);
    ASSERT_NE(generic, nullptr);
    // The single update is the last step of the creation, with an elapsed time of zero, since no
    // later frame will update the object.
    EXPECT_EQ(JournalOf("ClientMapObject").back(), "Update 0.000000");
    EXPECT_FALSE(manager->GetUpdateSet().Contains(ClientOf(generic)));
    // An object of a class that uses physics joins the update set all the same.
    definitions.Define("heavy_tube").Set("type", "respawn_tube").Set("usesphysics", "true");
    GameObject* heavy = Create("heavy_tube", 6);
    ASSERT_NE(heavy, nullptr);
    EXPECT_TRUE(manager->GetUpdateSet().Contains(heavy->mClientObject));
}

TEST_F(ManagerCreateTest, AnArmourRecordWearsTheArmourMapsDefinition)
{
    definitions.Define("light_armor").Set("type", "armor");
    ASSERT_TRUE(Start());
    AvatarArmor* armor = manager->GetArmorRecord(InternedName("light_armor"));
    ASSERT_NE(armor, nullptr);
    EXPECT_EQ(armor->GetArmorProperties(),
              manager->GetDefinitionStore().GetArmor(InternedName("light_armor")));
    // A record obtained from GetArmorRecord is handed back to the manager here rather than deleted
    // by the caller.
    manager->ReleaseArmorRecord(armor);
    EXPECT_EQ(manager->GetArmorRecord(InternedName("no_such_armor")), nullptr);
}

TEST_F(ManagerCreateTest, ResourceRedirectTakesTheGlobalSetAndFailsWithoutIt)
{
    ASSERT_TRUE(Start());
    GameObject* shared = Create("shared", 5);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->mClientObject->GetProperties()->physics, InternedName("global_box"));

    // The records are dropped once no object wears them: the first object goes first.
    manager->RemoveObject(shared, true);
    // The qualified call runs the base manager's update alone, which carries out the late deletion
    // of the removed object. Without it the object would still wear its record when the store is
    // cleared.
    manager->GameObjectManager::Update();
    manager->SetDefinitionSets(&definitions.Database(), nullptr);
    // Clearing forces the next creation to load the record again; a record still in the store
    // would hide that the global set is gone.
    manager->GetDefinitionStore().Clear();
    // The first set still defines "shared", so the failure comes from the redirect having no
    // global set to go to, not from an unknown class.
    EXPECT_EQ(Create("shared", 6), nullptr);
    EXPECT_EQ(manager->GetObject(6), nullptr);
}

TEST_F(ManagerCreateTest, AFailedStepLeavesNeitherObject)
{
    struct Case {
        const char* what;
        bool initializes;
        bool spherePacks;
    };
    // Each case breaks one step and leaves the other working, so a failure is traced to that step.
    for (const Case& c : {Case{"Initialize fails", false, true}, Case{"no sphere pack", true, false}}) {
        SCOPED_TRACE(c.what);
        journal.clear();
        initializes = c.initializes;
        engine.refuseSpherePacks = !c.spherePacks;
        // Start runs once per case, after the switches are set. The first case ends with a live
        // object at guid 7, so the second relies on Start having got rid of it.
        ASSERT_TRUE(Start());
        EXPECT_EQ(Create("tube", 7), nullptr);
        EXPECT_EQ(manager->GetObject(7), nullptr);
        // The client object is deleted within the failed creation, while the generic object waits
        // for the update below.
        EXPECT_EQ(JournalOf("ClientMapObject").back(), "deleted");
        EXPECT_EQ(manager->GetUpdateSet().Size(), 0u);
        manager->Update(0.1f); // the generic object's late deletion
        EXPECT_TRUE(manager->GetDestroyedObjects().empty());
        EXPECT_EQ(engine.liveSpherePacks, 0);
        // The guid is free again.
        initializes = true;
        engine.refuseSpherePacks = false;
        EXPECT_NE(Create("tube", 7), nullptr);
    }
    // An unknown class makes neither object.
    EXPECT_EQ(Create("no_such_class", 8), nullptr);
}

TEST_F(ManagerCreateTest, AClassThatWantsNoSpherePackIsMadeWithoutOne)
{
    ASSERT_TRUE(Start());
    GameObject* still = Create("still", 5);
    ASSERT_NE(still, nullptr);
    // A missing sphere pack is no failure here, unlike in the test above, where the engine refuses
    // one that the class wants.
    EXPECT_EQ(still->mClientObject->GetSpherePack(), nullptr);
    EXPECT_EQ(engine.liveSpherePacks, 0);
}

TEST_F(ManagerCreateTest, ResetDestroysTheObjectsAndKeepsTheRecords)
{
    ASSERT_TRUE(Start());
    GameObject* generic = Create("tube", 5);
    ASSERT_NE(generic, nullptr);
    // Kept across Reset to be compared with the new object's record at the end; this holds because
    // Reset leaves the definition store alone.
    ClientGameObjectProperties* record = generic->mClientObject->GetProperties();
    // Gives Reset a listed object to take off, so that the empty list below means something.
    manager->AddToVisibleList(*generic->mClientObject);
    const size_t records = manager->GetDefinitionStore().Count();
    manager->Reset();
    // No Update comes between, so Reset deletes the objects at once instead of leaving them to the
    // late deletion that follows RemoveObject.
    EXPECT_EQ(manager->GetObject(5), nullptr);
    EXPECT_EQ(JournalOf("ClientMapObject").back(), "deleted");
    EXPECT_EQ(manager->GetVisibleList().Count(), 0u);
    EXPECT_EQ(manager->GetUpdateSet().Size(), 0u);
    EXPECT_EQ(engine.liveSpherePacks, 0);
    EXPECT_NE(manager->GetSpherePackFactory(), nullptr); // made again
    EXPECT_EQ(manager->GetDefinitionStore().Count(), records);
    GameObject* again = Create("tube", 5);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->mClientObject->GetProperties(), record);
}

TEST_F(ManagerCreateTest, TheOfflineProximityHelperRunsOnlyOfflineUnderItsDebugFlag)
{
    engine.debugFlags = 0x2000000;
    ASSERT_TRUE(Start());
    EXPECT_NE(manager->GetOfflineProximity(), nullptr);
    // The debug flag stays set, so the connection alone keeps the helper away. The choice is made
    // again at each Reset.
    host.connected = true;
    manager->Reset();
    EXPECT_EQ(manager->GetOfflineProximity(), nullptr);
    host.connected = false;
    // The reverse case: offline again, but without the flag.
    engine.debugFlags = 0;
    manager->Reset();
    EXPECT_EQ(manager->GetOfflineProximity(), nullptr);
}

TEST_F(ManagerCreateTest, InitializeFailsWithoutASpherePackFactory)
{
    engine.refuseFactories = true;
    EXPECT_FALSE(Start());
    // The manager still exists after the failed start and can be asked for its factory.
    EXPECT_EQ(manager->GetSpherePackFactory(), nullptr);
}

} // namespace
