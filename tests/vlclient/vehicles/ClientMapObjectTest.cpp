// The placed object's client object: its animation system only with an animation bone and a first mesh
// sequence, its animations through the reserved indices, and one update at creation unless it uses physics.
#include "vlclient/vehicles/ClientMapObject.h"
#include "game_objects/definitions/ClientGameObjectProperties.h"

#include "support/PlacedObjectFixture.h"

#include <gtest/gtest.h>

namespace {

// The classes defined here differ in one property at a time, so a test can tie a result to it:
// lamp names an animation bone, null_lamp gives the word null as its bone, rolling_tube turns
// physics on, and tube and bare_lamp set nothing beyond the type.
class ClientMapObjectTest : public ::testing::Test, protected testkit::PlacedObjectFixture {
protected:
    ClientMapObjectTest()
    {
        definitions.Define("tube").Set("type", "respawn_tube");
        definitions.Define("lamp").Set("type", "respawn_tube").Set("animattachbonename", "hips");
        definitions.Define("bare_lamp").Set("type", "respawn_tube");
        definitions.Define("null_lamp").Set("type", "respawn_tube").Set("animattachbonename", "null");
        definitions.Define("rolling_tube").Set("type", "respawn_tube").Set("usesphysics", "true");
    }
};

TEST_F(ClientMapObjectTest, AnimationSystemNeedsAnAnimationBoneAndAFirstMeshSequence)
{
    ASSERT_TRUE(Start());
    struct Case {
        const char* className;
        bool meshState;
        bool animates;
    };
    // Bone and mesh state vary separately. Only the first row has both, and only it may animate.
    const Case cases[] = {
        {"lamp", true, true},
        {"lamp", false, false}, // no mesh state: no first mesh sequence
        {"bare_lamp", true, false},
        {"null_lamp", true, false},
    };
    uint16_t guid = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + (c.meshState ? " with a mesh state" : ""));
        // Naming the base class in the call bypasses any override in a derived manager, so the
        // loop can wrap the generic object itself and choose whether a mesh state is set before
        // Initialize.
        GameObject* generic =
            manager->GameObjectManager::CreateGameObject(InternedName(c.className), ++guid, 0);
        ASSERT_NE(generic, nullptr);
        auto* record = manager->GetDefinitionStore().GetPlacedObject(InternedName(c.className));
        journal.clear();
        {
            // The enclosing block ends this object's life before the release is counted and before
            // the generic object it points to is destroyed. Both steps below depend on that order.
            ClientMapObject object(generic, record);
            if (c.meshState)
                object.SetEngineMeshState(Handle("state"));
            EXPECT_TRUE(object.Initialize());
            EXPECT_EQ(object.GetAnimationSystem() != nullptr, c.animates);
            // Without an animation system the call must report false for these indices, although
            // Initialize still succeeded.
            for (uint32_t index : {0u, 1u, 7u})
                EXPECT_EQ(object.PlayAnimation(index, 0.5f), c.animates);
            if (c.animates) {
                EXPECT_TRUE(Saw("engine CreateAnimationSystem seq:state lamp"));
                EXPECT_TRUE(Saw("engine TriggerAnimation anim:lamp 1 1 null"));
            }
        }
        EXPECT_EQ(Count("engine ReleaseAnimationSystem anim:lamp"), c.animates ? 1u : 0u);
        EXPECT_TRUE(Lines("engine CreateMeshSequence").empty()); // placed objects load no meshes of their own
        manager->DestroyGameObject(generic, true);
    }
}

TEST_F(ClientMapObjectTest, PlainPlacedObjectIsUpdatedOnceUnlessItUsesPhysics)
{
    ASSERT_TRUE(Start());
    GameObject* still = Create("tube", 1);
    GameObject* rolling = Create("rolling_tube", 2);
    ASSERT_NE(ClientOf<ClientMapObject>(still), nullptr);
    ASSERT_NE(ClientOf<ClientMapObject>(rolling), nullptr);
    // Both objects come from the manager, so the flags show what creation left behind: the still
    // one is outside the update set, the rolling one in it.
    EXPECT_EQ(still->mClientObject->GetClientFlags() & ClientGameObject::kFlagInUpdateSet, 0u);
    EXPECT_NE(rolling->mClientObject->GetClientFlags() & ClientGameObject::kFlagInUpdateSet, 0u);
    EXPECT_TRUE(ClientOf<ClientMapObject>(still)->KeepsSpherePackInParent());
}

} // namespace
