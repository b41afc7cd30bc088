// The client object manager's objects in the world: sphere packs (an avatar's shape, children in containers),
// removal at once and deletion later, range and cone queries, client-only objects at the first free guid, and
// the frame's order under its profiling counters.
#include "game_engine/core/PerformanceMonitor.h"
#include "game_engine/spatial/SpherePackContext.h"
#include "game_objects/model/GameObject.h"
#include "testkit/CapturingLogSink.h"
#include "utils/ResourceDatabase.h"

#include "support/ManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class ManagerWorldTest : public ::testing::Test, protected testkit::ManagerFixture {
protected:
    ManagerWorldTest()
    {
        definitions.Define("tube").Set("type", "respawn_tube").Set("radius", "0.5");
        definitions.Define("trooper").Set("type", "avatar").Set("radius", "0.5");
        definitions.Define("box").Set("type", "inventoryobject");
    }

    // A query result for the client object of the guid.
    SpherePackContext ResultFor(uint16_t guid)
    {
        SpherePackContext result;
        result.guid = guid;
        result.userData = manager->GetObject(guid)->mClientObject;
        return result;
    }
};

TEST_F(ManagerWorldTest, AnAvatarsSpherePackIsACylinderOfRadiusPointNine)
{
    ASSERT_TRUE(Start());
    GameObject* trooper = Create("trooper", 4);
    ASSERT_NE(trooper, nullptr);
    EXPECT_TRUE(engine.Saw("CreateSpherePack factory1 0,0,0 0.5 4 trooper"));
    EXPECT_TRUE(engine.Saw("SetSpherePackCollisionCylinder pack1 0,0,0.9"));
    EXPECT_TRUE(engine.Saw("SetSpherePackCollisionCylinder pack1 0.4"));
    EXPECT_TRUE(engine.Saw("SetSpherePackRadius pack1 0.9"));
    journal.clear();
    ASSERT_NE(Create("tube", 5), nullptr);
    EXPECT_TRUE(engine.Saw("CreateSpherePack factory1 0,0,0 0.5 5 tube"));
    EXPECT_FALSE(engine.Saw("SetSpherePackRadius pack2 0.9"));
}

TEST_F(ManagerWorldTest, AViewTakesTheEnginesVisibilityChangesThenDrawsTheListedObjects)
{
    ASSERT_TRUE(Start());
    GameObject* first = Create("tube", 5);
    GameObject* second = Create("tube", 6);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ClientGameObject& viewer = *second->mClientObject;
    viewer.SetClientFlags(ClientGameObject::kFlagDarkLight, true);
    SpherePackContext seen = ResultFor(5);
    seen.visibilityKind = 1;
    engine.visibilityChanges = {seen};
    journal.clear();
    manager->RenderObjects({0, 0, 0}, 0.1f, &viewer, false);
    EXPECT_EQ(ClientJournal(), (std::vector<std::string>{"ClientMapObject Render dark-light"}));
    EXPECT_NE(first->mFlags & GameObject::kFlagClientActive, 0u);

    seen.visibilityKind = 3; // no longer seen
    engine.visibilityChanges = {seen};
    journal.clear();
    manager->RenderObjects({0, 0, 0}, 0.1f, nullptr, false);
    EXPECT_TRUE(ClientJournal().empty());
    EXPECT_EQ(manager->GetVisibleList().Count(), 0u);
}

TEST_F(ManagerWorldTest, RemovingTakesTheObjectAndItsChildrenOutAtOnceAndDeletesThemLater)
{
    ASSERT_TRUE(Start());
    GameObject* tube = Create("tube", 5);
    GameObject* box = Create("box", 6);
    ASSERT_NE(tube, nullptr);
    ASSERT_NE(box, nullptr);
    // The box keeps its sphere pack inside the tube, so the removal has two to release.
    static_cast<testkit::JournalClient*>(box->mClientObject)->keepsSpherePack = true;
    ASSERT_TRUE(tube->AddChild(box, 0));
    manager->AddToVisibleList(*tube->mClientObject);
    manager->AddToVisibleList(*box->mClientObject);
    ASSERT_EQ(engine.liveSpherePacks, 2);

    manager->RemoveObject(tube, true);
    EXPECT_EQ(engine.liveSpherePacks, 0);
    EXPECT_EQ(manager->GetVisibleList().Count(), 0u);
    EXPECT_EQ(manager->GetObject(5), nullptr);
    EXPECT_EQ(manager->GetObject(6), nullptr);
    // Both client objects live until the object model's late deletion, and no frame updates them again.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "ClientMapObject deleted"), 0);
    journal.clear();
    manager->Update(0.1f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "ClientMapObject deleted"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "ClientInventoryObject deleted"), 1);
    EXPECT_EQ(
        std::count_if(journal.begin(), journal.end(),
                      [](const std::string& line) { return line.find(" Update ") != std::string::npos; }),
        0);
    EXPECT_EQ(manager->GetUpdateSet().Size(), 0u);
}

TEST_F(ManagerWorldTest, ADestroyedObjectLeavesTheEngineAtOnceSoThatItsGuidCanBeMadeAgain)
{
    ASSERT_TRUE(Start());
    GameObject* tube = Create("tube", 5);
    ASSERT_NE(tube, nullptr);
    manager->AddToVisibleList(*tube->mClientObject);
    // As the object messages destroy an object whose description could not be read, with no frame between
    // that and the world server's next create of the guid.
    manager->DestroyGameObject(tube, true);
    EXPECT_EQ(engine.liveSpherePacks, 0);
    EXPECT_EQ(manager->GetVisibleList().Count(), 0u);
    journal.clear();
    ASSERT_NE(Create("tube", 5), nullptr);
    EXPECT_TRUE(engine.Saw("CreateSpherePack factory1 0,0,0 0.5 5 tube"));
    EXPECT_EQ(engine.liveSpherePacks, 1);
    manager->Update(0.1f);
    EXPECT_EQ(engine.liveSpherePacks, 1);
}

TEST_F(ManagerWorldTest, AChildInAContainerLosesItsSpherePackAndGetsItBackWhenTakenOut)
{
    ASSERT_TRUE(Start());
    GameObject* box = Create("box", 6);
    ASSERT_NE(box, nullptr);
    ClientGameObject& client = *box->mClientObject;
    manager->AddToVisibleList(client);
    manager->OnChildAttached(client);
    EXPECT_EQ(client.GetSpherePack(), nullptr);
    EXPECT_EQ(client.GetVisibleListNode(), nullptr);
    EXPECT_EQ(engine.liveSpherePacks, 0);
    EXPECT_TRUE(manager->OnChildDetached(client));
    EXPECT_NE(client.GetSpherePack(), nullptr);
    EXPECT_EQ(engine.liveSpherePacks, 1);
}

TEST_F(ManagerWorldTest, TheConeKeepsWhatLiesWithinItsHalfAngleAndNeverADestroyedObject)
{
    ASSERT_TRUE(Start());
    // Along +x (yaw 0) from the origin: on the axis, 10 degrees off it, behind, and destroyed on the axis.
    const Vector3d places[] = {{10, 0, 0}, {10, 1.763f, 0}, {-10, 0, 0}, {20, 0, 0}};
    for (uint16_t guid = 1; guid <= 4; ++guid) {
        GameObject* tube = Create("tube", guid);
        ASSERT_NE(tube, nullptr);
        tube->SetPosition(places[guid - 1]);
        engine.queryResults.push_back(ResultFor(guid));
    }
    manager->GetObject(4)->SetHealth(0.0f);
    ASSERT_TRUE(manager->GetObject(4)->IsDestroyed());
    const auto cone = [&](float halfAngle, const EulerAngles16& angles) {
        std::vector<uint16_t> guids;
        std::vector<ClientGameObject*> found;
        manager->FindObjectsInCone({0, 0, 0}, angles, halfAngle, 50.0f, found, 0);
        for (ClientGameObject* object : found)
            guids.push_back(object->GetGameObject()->GetGuid());
        return guids;
    };
    // A tube's sphere centre is its position (no sphere offset).
    EXPECT_EQ(cone(0.0f, {}), (std::vector<uint16_t>{1}));
    EXPECT_EQ(cone(9.9f, {}), (std::vector<uint16_t>{1}));
    EXPECT_EQ(cone(10.1f, {}), (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(cone(90.0f, {}), (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(cone(0.0f, EulerAngles16{0, 0, 8192}),
              (std::vector<uint16_t>{3})); // a half turn looks along -x

    // The range query hands over every result with a client object, never more than 400.
    std::vector<ClientGameObject*> found;
    manager->FindObjectsInRange({0, 0, 0}, 50.0f, 0, found);
    EXPECT_EQ(found.size(), 4u);
    engine.queryResults.assign(450, ResultFor(1));
    engine.queryResults.push_back({}); // no client object
    found.clear();
    manager->FindObjectsInRange({0, 0, 0}, 50.0f, 0, found);
    EXPECT_EQ(found.size(), ClientGameObjectManager::kMaxQueryResults);
}

TEST_F(ManagerWorldTest, ALocalObjectTakesTheFirstFreeGuidOnlyOfflineInTraining)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(Create("tube", 1), nullptr);
    ASSERT_NE(Create("tube", 2), nullptr);
    ASSERT_NE(Create("tube", 4), nullptr);
    const Vector3d place{100, 200, 30};
    GameObject* local =
        manager->CreateLocalGameObject(InternedName("tube"), place, EulerAngles16{0, 0, 4096});
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->GetGuid(), 3);
    EXPECT_EQ(local->mPosition.x, place.x);
    EXPECT_EQ(local->mPosition.y, place.y);
    EXPECT_EQ(local->mPosition.z, place.z);
    EXPECT_EQ(local->mOrientation.z, 4096);
    EXPECT_NE(local->mFlags & GameObject::kFlagStateReceived, 0u);

    host.connected = true;
    EXPECT_EQ(manager->CreateLocalGameObject(InternedName("tube"), place, {}), nullptr);
    host.connected = false;
    host.offlineTraining = false;
    EXPECT_EQ(manager->CreateLocalGameObject(InternedName("tube"), place, {}), nullptr);
}

TEST_F(ManagerWorldTest, NoLocalObjectWhenEveryGuidIsTaken)
{
    ASSERT_TRUE(Start());
    // Generic objects alone fill the table faster than whole creations would.
    for (uint32_t guid = 1; guid <= ClientGameObjectManager::kMaxLocalGuid; ++guid)
        ASSERT_NE(manager->GameObjectManager::CreateGameObject(InternedName("tube"),
                                                               static_cast<uint16_t>(guid), 0),
                  nullptr);
    EXPECT_EQ(manager->CreateLocalGameObject(InternedName("tube"), {}, {}), nullptr);
    EXPECT_EQ(manager->GetObject(0), nullptr);
}

// An updatable that notes which of the frame's profiling counters run while it is updated.
class CounterWitness : public Updatable {
public:
    explicit CounterWitness(std::vector<std::string>& journal) : m_journal(journal) {}
    void Update(const Timer&) override
    {
        const PerformanceMonitor* monitor = PerformanceMonitor::Get();
        m_journal.push_back(std::string("update set") +
                            ((monitor->GetTimer(PT_GAME_OBJECT).flags & 1) != 0 ? " 18" : "") +
                            ((monitor->GetTimer(PT_CLOCK_PROCESS).flags & 1) != 0 ? " 19" : ""));
    }

private:
    std::vector<std::string>& m_journal;
};

TEST_F(ManagerWorldTest, TheFrameStepsRaysThenRefreshesThenPendingEventsThenTheUpdateSet)
{
    ASSERT_TRUE(Start());
    testkit::CapturingLogSink log; // the monitor's keywords find no engine command parser here
    // A counter that always moves on, so that every measurement counts.
    PerformanceMonitor monitor([] {
        static uint64_t cycles = 0;
        return ++cycles;
    });
    monitor.StartMonitoring();
    GameObject* tube = Create("tube", 5);
    ASSERT_NE(tube, nullptr);
    CounterWitness witness(journal);
    manager->AddUpdatable(&witness);
    // A destroyed object is deleted with the pending events, under counter 18.
    GameObject* leaving = Create("tube", 6);
    ASSERT_NE(leaving, nullptr);
    manager->RemoveObject(leaving, true);
    manager->NotifyDefinitionsChanged();
    journal.clear();
    manager->Update(0.25f);
    EXPECT_EQ(journal, (std::vector<std::string>{"engine UpdateSpherePacks 0.25", "ClientMapObject Refresh",
                                                 "ClientMapObject deleted", "ClientMapObject Update 0.000000",
                                                 "update set 19"}));
    EXPECT_EQ(monitor.GetTimer(PT_GAME_OBJECT).count, 1);
    EXPECT_EQ(monitor.GetTimer(PT_CLOCK_PROCESS).count, 1);
    // Refreshed once per change.
    journal.clear();
    manager->Update(0.25f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "ClientMapObject Refresh"), 0);
    // A class defined again (typed at the console) is a change of the definitions too.
    definitions.Database().CommandCallback(ResourceDatabase::kAddResource, {"add_resource", "tube"});
    journal.clear();
    manager->Update(0.25f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "ClientMapObject Refresh"), 1);
    manager->RemoveUpdatable(&witness);
}

} // namespace
