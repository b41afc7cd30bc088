// The client's definition records: made once per class and map, loaded parent first, named with the class
// code, taken from the global set when the class asks for "resource", and missing without a resource.
#include "vlclient/objects/ClientDefinitionStore.h"

#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"

#include <gtest/gtest.h>

namespace {

class ClientDefinitionStoreTest : public ::testing::Test {
protected:
    ClientDefinitionStoreTest()
    {
        own.Define("base_crate")
            .Set("type", "mapobject")
            .Set("physics", "box")
            .Set("ambient_sound_maxrange", "5");
        own.Define("crate", "base_crate").Set("ambient_sound_maxrange", "7").Set("destroyedphysics", "wreck");
        own.Define("shared_gun").Set("resource", "yes");
        own.Define("shared_child", "shared_gun");
        global.Define("shared_gun").Set("type", "weapon").Set("meshsequence", "global_gun");
        global.Define("shared_child").Set("type", "weapon").Set("physics", "global_child");
        manager = std::make_unique<testkit::TestObjectManager>(own.Database(), true);
        store.SetDatabases(&own.Database(), &global.Database());
    }

    testkit::DefinitionsFixture own;
    testkit::DefinitionsFixture global;
    std::unique_ptr<testkit::TestObjectManager> manager;
    ClientDefinitionStore store{nullptr};
};

TEST_F(ClientDefinitionStoreTest, ARecordIsMadeOnceAndLoadedParentFirst)
{
    ClientDefinitionStore named(manager.get());
    named.SetDatabases(&own.Database(), nullptr);
    ClientGameObjectProperties* crate = named.GetPlacedObject(InternedName("crate"));
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->ambient_sound_maxrange, 7.0f); // the class overrides its parent
    EXPECT_EQ(crate->physics, InternedName("box")); // inherited
    EXPECT_EQ(crate->destroyedphysics, InternedName("wreck"));
    EXPECT_EQ(crate->name, InternedName("crate"));
    EXPECT_EQ(crate->second_name, InternedName("crate_d"));
    EXPECT_EQ(crate->class_code, manager->GetClassCode(InternedName("crate")));

    // A second object of the class shares the record; a change to the resource is not read again.
    own.Define("crate", "base_crate").Set("ambient_sound_maxrange", "9");
    EXPECT_EQ(named.Get(ClientDefinitionMap::kPlacedObject, InternedName("crate")), crate);
    EXPECT_EQ(crate->ambient_sound_maxrange, 7.0f);
    // Each map keeps its own record of a class.
    EXPECT_NE(named.Get(ClientDefinitionMap::kShifter, InternedName("crate")), nullptr);
    EXPECT_EQ(named.Count(), 2u);
}

TEST_F(ClientDefinitionStoreTest, ResourceRedirectsToTheGlobalSetFromTheClassOrAnAncestor)
{
    ClientWeaponProperties* gun = store.GetWeapon(InternedName("shared_gun"));
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->meshsequence, std::vector<InternedName>{InternedName("global_gun")});
    ClientWeaponProperties* child = store.GetWeapon(InternedName("shared_child"));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->physics, InternedName("global_child"));
}

TEST_F(ClientDefinitionStoreTest, WithoutAResourceThereIsNoRecord)
{
    EXPECT_EQ(store.GetPlacedObject(InternedName("no_such_class")), nullptr);
    ClientDefinitionStore noGlobal(nullptr);
    noGlobal.SetDatabases(&own.Database(), nullptr);
    EXPECT_EQ(noGlobal.GetWeapon(InternedName("shared_gun")), nullptr);
    EXPECT_EQ(noGlobal.Count(), 0u);
    ClientDefinitionStore noSets(nullptr);
    EXPECT_EQ(noSets.GetAvatar(InternedName("crate")), nullptr);
}

TEST_F(ClientDefinitionStoreTest, ClearDeletesEveryRecord)
{
    ASSERT_NE(store.GetPlacedObject(InternedName("crate")), nullptr);
    ASSERT_NE(store.GetWeapon(InternedName("shared_gun")), nullptr);
    store.Clear();
    EXPECT_EQ(store.Count(), 0u);
}

} // namespace
