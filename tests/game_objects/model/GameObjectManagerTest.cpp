// The object manager: creation through the type table and the factory with its failure texts, duplicate
// guids, local objects, destruction and late deletion, update requests, searches, class codes, the map
// object checksum (against zlib's Adler-32), Reset and Shutdown.
#include "game_objects/model/GameObjectManager.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "support/ObjectModelFixture.h"
#include "testkit/FatalErrorRecorder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using testkit::ObjectModelTest;
using testkit::RecordingObserver;
using Strings = std::vector<std::string>;

// Refuses to initialize.
class FailingObject : public GameObject {
public:
    using GameObject::GameObject;
    bool Initialize() override { return false; }
};

// Counts its updates; asks for another one while told to.
class UpdatingObject : public GameObject {
public:
    using GameObject::GameObject;
    // A request made from inside Update counts for the next pass, not the running one, so with
    // again set the object updates once per manager Update instead of looping.
    void Update() override
    {
        ++updates;
        if (again)
            mManager->RequestUpdate(this);
    }
    int updates = 0;
    bool again = false;
};

// An avatar-typed class, for the kind tests: kind of avatar and of generic.
class AvatarLike : public GameObject {
public:
    using GameObject::GameObject;
    // Answers yes for two codes, its own and whatever the base accepts. That is why a kind search
    // for generic objects can return a soldier, while a search by exact type does not.
    bool IsKindOf(GameObjectTypeId type) const override
    {
        return type == kGameObjectTypeAvatar || GameObject::IsKindOf(type);
    }
};

class GameObjectManagerTest : public ObjectModelTest {
protected:
    // Returns null when creation is refused, so callers that expect success must check. The
    // position is written after Create has returned, so observers of the creation event do not see
    // it yet. Guid 0 makes a local object.
    GameObject* Make(const char* className, uint16_t guid, float x = 0.0f, float y = 0.0f)
    {
        GameObject* object = manager->Create(className, guid);
        if (object != nullptr)
            object->mPosition = {x, y, 0.0f};
        return object;
    }
    void RegisterAvatars()
    {
        // Registering for a code that already has a creator replaces it, which lets a test first
        // block the avatar code with a null creator and then open it.
        manager->GetFactory().RegisterPlain<AvatarLike, GameObjectProperties>(
            kGameObjectTypeAvatar, "CreateAvatar", &GameObjectManager::GetGameObjectProperties);
    }
    // The lines of the category, "source: text".
    Strings LogOf(const std::string& category) const
    {
        Strings lines;
        for (const testkit::LoggedLine& line : log.Lines()) {
            if (line.category == category)
                lines.push_back(line.source + ": " + line.text);
        }
        return lines;
    }

    // Writes each event it receives to the shared journal as "M", the event number and the
    // object's guid, as in "M 6 #5". It receives nothing until a test subscribes it.
    RecordingObserver everyObject{journal, "M"};
};

TEST_F(GameObjectManagerTest, ObjectsEnterTheTablesAndEventSixGoesToEveryObjectsObservers)
{
    manager->StartObservingEvent(&everyObject, kEventObjectCreated);
    GameObject* first = Make("thing", 5);
    GameObject* second = Make("crate", 9);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager->GetObject(5), first);
    EXPECT_EQ(manager->GetObject(4), nullptr);
    EXPECT_EQ(first->mTypeCode, kGameObjectTypeGeneric);
    // The type list runs newest first: guid 9 was created after guid 5 and stands before it.
    EXPECT_EQ(manager->GetObjectListOfType(kGameObjectTypeGeneric), (std::list<GameObject*>{second, first}));
    // Starts with a leftover entry to show that the call replaces the contents; appending would
    // give three entries.
    std::vector<GameObject*> objects{first};
    manager->GetObjectsOfType(kGameObjectTypeGeneric, objects);
    EXPECT_EQ(objects, (std::vector<GameObject*>{second, first}));
    // The event comes before the client listener is set.
    EXPECT_EQ(journal.Lines(), (Strings{"M 6 #5", "M 6 #9"}));

    // Codes below, above and between the usable ones must give an empty list, not an out-of-range
    // access.
    for (GameObjectTypeId code : {-1, 55, 56, 58, 1000})
        EXPECT_TRUE(manager->GetObjectListOfType(code).empty()) << code;
    // The vector still holds two objects here, so it must be cleared even for a code that has no
    // list.
    manager->GetObjectsOfType(56, objects);
    EXPECT_TRUE(objects.empty());

    manager->StartObservingEvent(&everyObject, kEventMapObjectsLoaded);
    manager->NotifyMapObjectsLoaded();
    // The dash stands where the guid would be: this event belongs to no object.
    EXPECT_EQ(journal.Lines().back(), "M 2 -");
}

TEST_F(GameObjectManagerTest, ClassesThatCannotBeResolvedOrCreated)
{
    // One class name with the outcome of creating it and the exact log lines expected from each of
    // the two sources.
    struct Case {
        const char* className;
        bool created;
        Strings factoryLines; // category ServerGameObjectFactory
        Strings managerLines; // category GameObjectManager
    };
    // The first two rows fall back to the generic type, one because the definition has no type,
    // the other because its type name is unknown. The last two fail: "nosuch" has no definition,
    // and "soldier" resolves to the avatar code, for which no creator is left.
    const Case cases[] = {
        {"untyped",
         true,
         {"GetObjectTypeFromClassName: No type property found in entry for 'untyped' in game_objects.lst"},
         {}},
        {"mistyped",
         true,
         {},
         {"GetGameObjectTypeFromTypeName: Could not resolve GameObjectTypeName 'teapot'"}},
        {"nosuch",
         false,
         {"GetObjectTypeFromClassName: No entry found for 'nosuch' in game_objects.lst"},
         {"CreateGameObject: Could not locate properties for class 'nosuch'",
          "CreateGameObject: Object 11 of class 'nosuch' could not be created"}},
        {"soldier",
         false,
         {},
         {"CreateGameObject: Object 11 of class 'soldier' could not be resolved to a known GameObjectTypeId",
          "CreateGameObject: Object 11 of class 'soldier' could not be created"}},
    };
    // A manager whose factory builds no avatars.
    manager->GetFactory().Register(kGameObjectTypeAvatar, nullptr);
    for (const Case& c : cases) {
        // The lists are compared whole, so lines from the previous row must be gone.
        log.Clear();
        GameObject* object = manager->Create(c.className, 11);
        EXPECT_EQ(object != nullptr, c.created) << c.className;
        EXPECT_EQ(LogOf("ServerGameObjectFactory"), c.factoryLines) << c.className;
        EXPECT_EQ(LogOf("GameObjectManager"), c.managerLines) << c.className;
        if (object != nullptr) {
            EXPECT_EQ(object->mTypeCode, kGameObjectTypeGeneric);
            // Destroying frees guid 11 for the next row, and the Update then carries out the
            // deletion.
            manager->DestroyGameObject(object, true);
            manager->Update();
        } else {
            EXPECT_EQ(manager->GetObject(11), nullptr);
        }
    }
    // "untyped" is a plain object with its own definition.
    EXPECT_FALSE(manager->HasTypeProperty(InternedName("untyped")));
    EXPECT_TRUE(manager->HasTypeProperty(InternedName("soldier")));

    // Once a class registers for the avatar code, the class resolves.
    RegisterAvatars();
    GameObject* soldier = manager->Create("soldier", 12);
    ASSERT_NE(soldier, nullptr);
    EXPECT_EQ(soldier->mTypeCode, kGameObjectTypeAvatar);
    EXPECT_EQ(manager->GetObjectListOfType(kGameObjectTypeAvatar).front(), soldier);
    EXPECT_EQ(manager->GetObjectIfKindOf(12, kGameObjectTypeAvatar), soldier);
    EXPECT_EQ(manager->GetObjectIfKindOf(12, kGameObjectTypeVehicle), nullptr);
    // Codes that name no creatable class refuse a creator.
    for (GameObjectTypeId code : {7, 14, 19, 21, 47, 55, 56, -1})
        EXPECT_FALSE(manager->GetFactory().Register(code, nullptr)) << code;
}

// Initialize runs before the object counts as created: on failure the caller gets null, neither
// table keeps the object and event 6 is not raised.
TEST_F(GameObjectManagerTest, AnObjectThatFailsToInitializeLeavesNoTrace)
{
    // Takes over the generic code, so the ordinary class "thing" now builds a FailingObject.
    manager->GetFactory().RegisterPlain<FailingObject, GameObjectProperties>(
        kGameObjectTypeGeneric, "CreateGameObject", &GameObjectManager::GetGameObjectProperties);
    manager->StartObservingEvent(&everyObject, kEventObjectCreated);
    EXPECT_EQ(manager->Create("thing", 5), nullptr);
    EXPECT_EQ(manager->GetObject(5), nullptr);
    EXPECT_TRUE(manager->GetObjectListOfType(kGameObjectTypeGeneric).empty());
    EXPECT_TRUE(journal.Lines().empty());
    EXPECT_EQ(LogOf("GameObjectManager"),
              (Strings{"CreateGameObject: Object 5 of class 'thing' failed to initialize"}));
}

// On a taken guid the manager raises event 3 and then looks again. Creation goes on if an observer
// has freed the guid meanwhile; otherwise it is refused and the existing object stays.
TEST_F(GameObjectManagerTest, ADuplicateGuidIsRefusedUnlessAnObserverOfThreeFreesIt)
{
    GameObject* first = Make("thing", 5);
    manager->StartObservingEvent(&everyObject, kEventGuidInUse);
    // The observer is subscribed but has no reaction yet, so nothing frees the guid.
    EXPECT_EQ(Make("crate", 5), nullptr);
    EXPECT_EQ(manager->GetObject(5), first);
    EXPECT_EQ(LogOf("GameObjectManager"), (Strings{"CreateGameObject: Object 5 of class 'crate' already "
                                                   "exists, existing object is of class 'thing'"}));
    EXPECT_EQ(journal.Lines(), (Strings{"M 3 - guid=5"}));

    // Runs in the middle of the second Create. The cast to GuidEvent holds because this observer
    // is subscribed to event 3 alone.
    everyObject.react = [this](const GameObjectEvent& event) {
        manager->DestroyGameObject(manager->GetObject(static_cast<const GuidEvent&>(event).guid), true);
    };
    GameObject* second = Make("crate", 5);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(manager->GetObject(5), second);
    // The old object has lost its guid but still exists, waiting for the next Update.
    EXPECT_EQ(manager->GetDestroyedObjects(), (std::vector<GameObject*>{first}));
    journal.Clear();
    manager->Update();
    EXPECT_EQ(journal.Lines(), (Strings{"L 22 #5"}));
    // Deleting the old object late must not clear the table entry for guid 5, which by now belongs
    // to its successor.
    EXPECT_EQ(manager->GetObject(5), second);
}

// Destruction has two stages. DestroyGameObject takes the object out of the tables at once and
// queues it; the next Update raises event 22 and deletes it, so pointers stay usable until then.
TEST_F(GameObjectManagerTest, DestroyedObjectsLiveUntilTheNextUpdate)
{
    GameObject* doomed = Make("thing", 5);
    GameObject* bystander = Make("thing", 6);
    RecordingObserver watcher(journal, "W");
    manager->StartObservingObject(&watcher, doomed, kEventObjectDeleted);
    manager->StartObservingEvent(&everyObject, kEventObjectDeleted);
    // An event-22 handler that destroys more: the same clean-up deletes that object too.
    watcher.react = [&](const GameObjectEvent&) { manager->DestroyGameObject(bystander, false); };
    // Holds back event 4, posted next, so that it is still pending when the object is destroyed.
    // The journal below shows that it is dropped, not delivered.
    doomed->mFlags |= GameObject::kFlagEventsHeld;
    doomed->PostEvent(4, 0, 0);
    manager->RequestUpdate(doomed);

    manager->DestroyGameObject(doomed, true);
    // A second call on the same object must change nothing. Queued twice, it would be deleted
    // twice; the size check below expects one entry.
    manager->DestroyGameObject(doomed, true);
    EXPECT_TRUE(doomed->mFlags & GameObject::kFlagDeleted);
    EXPECT_EQ(manager->GetObject(5), nullptr);
    EXPECT_EQ(manager->GetObjectListOfType(kGameObjectTypeGeneric), (std::list<GameObject*>{bystander}));
    EXPECT_EQ(manager->GetDestroyedObjects().size(), 1u);
    EXPECT_TRUE(journal.Lines().empty()); // destruction itself raises nothing

    manager->Update();
    // For each object the client listener comes first, then observers of that object, then
    // observers of the event on every object. "W" is missing for #6 because it watched only the
    // doomed object.
    EXPECT_EQ(journal.Lines(), (Strings{"L 22 #5", "W 22 #5", "M 22 #5", "L 22 #6", "M 22 #6"}));
    EXPECT_TRUE(manager->GetDestroyedObjects().empty());
    EXPECT_TRUE(manager->GetObjectsByGuid().IsEmpty());
    EXPECT_EQ(manager->releasedClientObjects, 2);
    // Deletion also removes the record on the observer's side, so the watcher keeps no link to a
    // dead object.
    EXPECT_TRUE(watcher.mObservationRecords.empty());
    EXPECT_EQ(CountLog("Generic object of type thing at address "), 2);
    manager->Update();
    EXPECT_EQ(journal.Lines().size(), 5u);
}

// Guid 0 marks a local object. Many can share it, so they are kept in a set of their own, and
// lookups by guid, type lists and nearest searches pass them by.
TEST_F(GameObjectManagerTest, LocalObjectsStayOutOfTheGuidTable)
{
    GameObject* local = Make("thing", 0);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(manager->GetObject(0), nullptr);
    EXPECT_TRUE(manager->GetObjectListOfType(kGameObjectTypeGeneric).empty());
    EXPECT_EQ(manager->GetLocalObjects().count(local), 1u);
    EXPECT_EQ(manager->FindNearestObject({0, 0, 0}, kGameObjectTypeGeneric), nullptr);
    manager->DestroyGameObject(local, true);
    EXPECT_TRUE(manager->GetLocalObjects().empty());
    manager->Update();
    // Local objects take the same late-deletion path and still raise event 22.
    EXPECT_EQ(journal.Lines(), (Strings{"L 22 #0"}));

    // Local creation takes the lowest free guid from 1 upward.
    Make("thing", 1);
    Make("thing", 3);
    GameObject* made = manager->CreateLocalGameObject(InternedName("crate"), {4, 5, 6}, {0, 0, 9});
    ASSERT_NE(made, nullptr);
    // Guids 1 and 3 are taken, so the gap at 2 is filled before 4 is considered.
    EXPECT_EQ(made->mGuid, 2);
    EXPECT_EQ(made->mPosition.y, 5.0f);
    EXPECT_EQ(made->mOrientation.z, 9);
}

TEST_F(GameObjectManagerTest, UpdateRequestsRunOncePerRequestFromTheNextUpdate)
{
    manager->GetFactory().RegisterPlain<UpdatingObject, GameObjectProperties>(
        kGameObjectTypeGeneric, "CreateGameObject", &GameObjectManager::GetGameObjectProperties);
    // The cast is valid because the registration above makes "thing" build an UpdatingObject.
    auto* object = static_cast<UpdatingObject*>(Make("thing", 5));
    manager->RequestUpdate(object);
    // Two requests before the same Update merge into one call.
    manager->RequestUpdate(object);
    manager->Update();
    EXPECT_EQ(object->updates, 1);
    object->again = true;
    manager->RequestUpdate(object);
    manager->Update();
    manager->Update();
    // One update from before plus two passes make 3: the request starts the first pass, and the
    // object's own request starts the second.
    EXPECT_EQ(object->updates, 3);
    object->again = false;
    manager->Update();
    manager->Update();
    // The request left by the third update still runs once, giving 4. With again off nothing
    // follows it, so the second pass adds none.
    EXPECT_EQ(object->updates, 4);
    // A destroyed object's request is dropped with it.
    manager->RequestUpdate(object);
    // The request must go before the object is deleted, or Update would call into freed memory.
    manager->DestroyGameObject(object, false);
    manager->Update();
    EXPECT_TRUE(manager->GetObjectsByGuid().IsEmpty());
}

TEST_F(GameObjectManagerTest, NearestAndRangeSearchesGoInGuidOrder)
{
    RegisterAvatars();
    // Created in the order 9, 7, 8, 20, so that results in guid order cannot be mistaken for
    // creation order.
    GameObject* far = Make("crate", 9, 10.0f, 0.0f);
    GameObject* nearCrate = Make("crate", 7, 3.0f, 0.0f);
    GameObject* nearThing = Make("thing", 8, 0.0f, 3.0f); // as near as crate 7, later in guid order
    GameObject* soldier = Make("soldier", 20, 0.0f, 1.0f);
    far->mMapObjectId = 44;
    nearThing->mMapObjectId = 44;
    const Vector3d origin{0.0f, 0.0f, 0.0f};

    // The soldier, at distance 1, wins a generic search because the search goes by kind, not by
    // exact type.
    EXPECT_EQ(manager->FindNearestObject(origin, kGameObjectTypeGeneric), soldier);
    EXPECT_EQ(manager->FindNearestObject(origin, kGameObjectTypeAvatar), soldier);
    EXPECT_EQ(manager->FindNearestObject(origin, kGameObjectTypeVehicle), nullptr);
    EXPECT_EQ(manager->FindNearestObjectWithin(origin, kGameObjectTypeAvatar, 1.0f),
              nullptr); // below, not at
    EXPECT_EQ(manager->FindNearestObjectWithin(origin, kGameObjectTypeGeneric, 1.01f), soldier);
    // Class names match regardless of case. Of the two crates, the one at distance 3 beats the one
    // at 10.
    EXPECT_EQ(manager->FindNearestObjectOfClass(origin, kGameObjectTypeGeneric, "CRATE"), nearCrate);
    EXPECT_EQ(manager->FindNearestObjectOfClass(origin, kGameObjectTypeGeneric, "thing"), nearThing);
    // The crate lies at exactly 3, and the limit is exclusive here too.
    EXPECT_EQ(manager->FindNearestObjectOfClassWithin(origin, kGameObjectTypeGeneric, "crate", 3.0f),
              nullptr);
    EXPECT_EQ(manager->FindNearestObjectOfClassWithin(origin, kGameObjectTypeGeneric, "crate", 3.5f),
              nearCrate);
    // Objects 8 and 9 share map id 44; the lower guid is found first.
    EXPECT_EQ(manager->FindObjectByMapObjectId(44), nearThing);
    EXPECT_EQ(manager->FindObjectByMapObjectId(45), nullptr);

    std::vector<GameObject*> found;
    // Holds a stale value to show that the output vectors are replaced, not extended.
    std::vector<float> distances{99.0f};
    EXPECT_EQ(manager->FindObjectsInRange(origin, kGameObjectTypeGeneric, 3.5f, found, distances), 3u);
    EXPECT_EQ(found, (std::vector<GameObject*>{nearCrate, nearThing, soldier}));
    // These are squared distances, 3 * 3 = 9 and 1 * 1 = 1, in the same order as the objects
    // found, which is guid order and not nearest first.
    EXPECT_EQ(distances, (std::vector<float>{9.0f, 9.0f, 1.0f}));
    // The two objects at exactly 3 drop out and the soldier remains.
    EXPECT_EQ(manager->FindObjectsInRange(origin, kGameObjectTypeGeneric, 3.0f, found, distances), 1u);

    // The stale entry must vanish in the first sorted search, which clears the map and matches the
    // exact type: the soldier, an avatar, is left out.
    std::multimap<float, GameObject*> sorted{{0.5f, nullptr}};
    EXPECT_EQ(manager->FindObjectsInRangeSorted(origin, kGameObjectTypeGeneric, 20.0f, sorted, true, false),
              3u);
    std::vector<std::pair<float, GameObject*>> order(sorted.begin(), sorted.end());
    // Unlike the vector search, the keys are true distances, 3 and not 9. Equal keys keep their
    // insertion order, so crate 7 stays ahead of thing 8.
    EXPECT_EQ(order, (std::vector<std::pair<float, GameObject*>>{
                         {3.0f, nearCrate}, {3.0f, nearThing}, {10.0f, far}}));
    // By kind, added to what is there.
    EXPECT_EQ(manager->FindObjectsInRangeSorted(origin, kGameObjectTypeGeneric, 2.0f, sorted, false, true),
              1u);
    // The call above returned 1, the number it added, not the size of the map: three earlier
    // entries plus the soldier make 4.
    EXPECT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted.begin()->second, soldier);
}

TEST_F(GameObjectManagerTest, MapObjectChecksumIsAdler32OverTheMapObjectsInGuidOrder)
{
    // With no objects at all the result is 0, which differs from the 1 that Adler-32 gives for
    // empty input.
    EXPECT_EQ(manager->ComputeMapObjectChecksum(), 0u);
    Make("thing", 4);
    EXPECT_EQ(manager->ComputeMapObjectChecksum(), 1u); // objects, but none of the map

    // Longer than the 256 characters of a name that enter the checksum.
    const std::string longName(300, 'Q');
    definitions.Define("Tower_A").Set("type", "generic");
    definitions.Define(longName).Set("type", "generic");
    RegisterAvatars();
    GameObject* tower = Make("Tower_A", 0x1234);
    GameObject* soldier = Make("soldier", 0x0102);
    GameObject* named = Make(longName.c_str(), 0x0200);
    ASSERT_TRUE(tower && soldier && named);
    // 0x12345 enters as 0x2345, and the soldier's -2 as 0xFFFE.
    tower->mMapObjectId = 0x12345; // only the low 16 bits count
    soldier->mMapObjectId = -2;
    for (GameObject* object : {tower, soldier, named})
        object->mFlags |= GameObject::kFlagMapObject;

    std::string bytes;
    // Appends one object's record: the name without a terminator, then 16-bit map id, 16-bit guid
    // and 32-bit code, each low byte first. For the soldier the numbers become FE FF, 02 01 and 01
    // 00 00 00.
    auto add = [&bytes](const std::string& name, uint16_t id, uint16_t guid, uint32_t code) {
        bytes += name;
        bytes += {char(id & 0xFF), char(id >> 8), char(guid & 0xFF), char(guid >> 8)};
        bytes += {char(code & 0xFF), char(code >> 8 & 0xFF), char(code >> 16 & 0xFF), char(code >> 24)};
    };
    // Records follow ascending guids, 0x0102, 0x0200, 0x1234, not creation order, with names in
    // lower case. Object 4 has no map flag and adds nothing.
    add("soldier", 0xFFFE, 0x0102, 1);
    add(std::string(256, 'q'), 0, 0x0200, 0);
    add("tower_a", 0x2345, 0x1234, 0);
    // The inner call with a null buffer yields the Adler-32 starting value, 1.
    const uint32_t expected = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                                      static_cast<uInt>(bytes.size()));
    EXPECT_EQ(manager->ComputeMapObjectChecksum(), expected);

    // Enough bytes that the sums are reduced many times on the way, as zlib reduces them.
    bytes.clear();
    add("soldier", 0xFFFE, 0x0102, 1);
    add(std::string(256, 'q'), 0, 0x0200, 0);
    // Guids 1000 to 2999 lie between 0x0200 (512) and 0x1234 (4660), so their records belong
    // before the tower's. Each has 256 + 8 bytes, 528,000 in all.
    for (uint16_t guid = 1000; guid < 3000; ++guid) {
        Make(longName.c_str(), guid)->mFlags |= GameObject::kFlagMapObject;
        add(std::string(256, 'q'), 0, guid, 0);
    }
    add("tower_a", 0x2345, 0x1234, 0);
    EXPECT_EQ(manager->ComputeMapObjectChecksum(),
              adler32(1, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Reset carries the late deletion through by itself, with no Update, and covers local objects as
// well. Shutdown also drops the initialized state, after which the manager can be started again.
TEST_F(GameObjectManagerTest, ResetDeletesEverythingAndShutdownForgetsTheStart)
{
    Make("thing", 5);
    Make("crate", 6);
    Make("thing", 0);
    manager->Reset();
    EXPECT_TRUE(manager->GetObjectsByGuid().IsEmpty());
    EXPECT_TRUE(manager->GetLocalObjects().empty());
    EXPECT_TRUE(manager->GetDestroyedObjects().empty());
    // Two objects with guids and one local object each raise event 22 once.
    EXPECT_EQ(journal.Ids(), (std::vector<int>{22, 22, 22}));

    Make("thing", 5);
    manager->Shutdown();
    EXPECT_FALSE(manager->IsInitialized());
    EXPECT_EQ(manager->GetObject(5), nullptr);
    manager->Shutdown(); // nothing left to do
    EXPECT_TRUE(manager->Initialize());
    // Guid 5 was in use before Shutdown and must be free after the restart.
    EXPECT_NE(Make("thing", 5), nullptr);
}

// A clean-up that keeps finding new destroyed objects ends the program through the fatal-error path.
TEST_F(GameObjectManagerTest, ResetThatCannotCleanUpIsFatal)
{
    // The first deletion starts an object that destroys a new one in every update.
    struct Spawner : GameObject {
        using GameObject::GameObject;
        // Leaves one more destroyed object behind each time and books its own next run, so the
        // queue of destroyed objects is refilled in every pass.
        void Update() override
        {
            mManager->DestroyGameObject(mManager->CreateGameObject(InternedName("thing"), 0, 0), false);
            mManager->RequestUpdate(this);
        }
    };
    // Both "thing" and "crate" are generic, so both now build Spawners. The ones destroyed at once
    // have no update request and do not multiply.
    manager->GetFactory().RegisterPlain<Spawner, GameObjectProperties>(
        kGameObjectTypeGeneric, "CreateGameObject", &GameObjectManager::GetGameObjectProperties);
    Make("thing", 5);
    bool started = false;
    // Runs when Reset deletes object 5 and brings in a living Spawner during the clean-up. The
    // flag stops later deletions, which raise the same event, from adding more.
    everyObject.react = [&](const GameObjectEvent&) {
        if (started)
            return;
        started = true;
        manager->RequestUpdate(manager->CreateGameObject(InternedName("crate"), 0, 0));
    };
    manager->StartObservingEvent(&everyObject, kEventObjectDeleted);

    // Takes the fatal error in place of ending the program, so the test can go on and inspect the
    // text.
    testkit::FatalErrorRecorder fatal;
    manager->Reset();
    ASSERT_EQ(fatal.Texts().size(), 1u);
    EXPECT_NE(fatal.Texts()[0].find("Could not clean up object 0 of type thing"), std::string::npos);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back().level, LOG_FATAL);
    EXPECT_EQ(log.Lines().back().source, "Reset");
    // The handler refers to the local variable started, which is gone once the test body ends, so
    // no later deletion may reach it.
    manager->StopObservingEvent(&everyObject, kEventObjectDeleted);
}

// Class codes need a database of their own: they are numbered when the manager starts.
TEST(GameObjectClassCodes, FollowStrcmpOrderOfTheDefinitionNames)
{
    // Set up before the manager, so that lines logged while it starts are captured.
    testkit::CapturingLogSink log;
    testkit::DefinitionsFixture definitions;
    // Defined out of order, with mixed case and an underscore, so that neither definition order
    // nor a caseless sort would pass.
    for (const char* name : {"alpha", "Zeta", "beta", "Beta_2", "_under"})
        definitions.Define(name).Set("type", "generic");
    testkit::TestObjectManager manager(definitions.Database());
    // Byte order puts capitals before the underscore and the underscore before small letters, so
    // "Zeta" precedes "alpha".
    const char* order[] = {"Beta_2", "Zeta", "_under", "alpha", "beta"};
    ASSERT_EQ(manager.GetClassCount(), 5u);
    for (int32_t code = 0; code < 5; ++code) {
        InternedName name;
        ASSERT_TRUE(manager.GetClassNameByCode(code, name));
        EXPECT_STREQ(name.Text(), order[code]);
        EXPECT_EQ(manager.GetClassCode(InternedName(order[code])), code);
    }
    // Holds a known name to show that a failed lookup leaves the output argument untouched.
    InternedName unchanged("alpha");
    EXPECT_FALSE(manager.GetClassNameByCode(5, unchanged));
    EXPECT_FALSE(manager.GetClassNameByCode(-1, unchanged));
    EXPECT_STREQ(unchanged.Text(), "alpha");
    // An unknown class gives 0, which is also the code of "Beta_2", so the result alone does not
    // tell whether the class exists.
    EXPECT_EQ(manager.GetClassCode(InternedName("nosuch")), 0);
    // The definitions carry their code.
    EXPECT_EQ(manager.GetGameObjectProperties(InternedName("beta"))->class_code, 4);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(GameObjectClassCodes, MoreThanTenBitsOfClassesIsAnError)
{
    testkit::CapturingLogSink log;
    testkit::DefinitionsFixture definitions;
    // Ten bits hold the codes 0 to 1023, so 1025 classes are one more than fits.
    for (int i = 0; i < 1025; ++i)
        definitions.Define("class" + std::to_string(i));
    testkit::TestObjectManager manager(definitions.Database());
    // The error does not stop the numbering: all classes are still counted, and a single line is
    // logged for the whole excess.
    EXPECT_EQ(manager.GetClassCount(), 1025u);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LOG_ERROR);
    EXPECT_EQ(log.Lines()[0].source, "Initialize");
}

} // namespace
