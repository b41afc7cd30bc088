// Creation, destruction and late deletion of game objects, event delivery, searches, class codes and the map
// object checksum.
#include "game_objects/model/GameObjectManager.h"

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/AvatarArmor.h"
#include "game_objects/model/FacilityRegistry.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectObserver.h"
#include "game_objects/model/InventoryGrid.h"
#include "utils/AsciiCase.h"
#include "utils/FatalError.h"
#include "utils/LogSink.h"
#include "utils/Resource.h"
#include "utils/ResourceDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

const char* const kCategory = "GameObjectManager";
const char* const kFactoryCategory = "ServerGameObjectFactory";

// The key is built at the first call rather than while the program loads, so it does not depend on
// the order in which static objects of different source files are made.
const InternedName& TypeKey()
{
    static const InternedName key("type");
    return key;
}

// Not owned: whoever installs it keeps it alive, and nothing here deletes it.
ResourceDatabase* sInstalledDatabase = nullptr;
// Made on first use and never destroyed: objects and definitions may read it until the process ends.
ResourceDatabase* sOwnedDatabase = nullptr;

// Adler-32 (modulus 65521, starting value 1), taking the modulus only as often as the sums need it.
class Adler32 {
public:
    // The count of unreduced bytes carries over between calls, so many short pieces share one
    // modulus just as a single long block would.
    void Add(const uint8_t* bytes, size_t length)
    {
        while (length > 0) {
            const size_t run = std::min(length, kMaxRun - m_pending);
            for (size_t i = 0; i < run; ++i) {
                m_a += bytes[i];
                m_b += m_a;
            }
            bytes += run;
            length -= run;
            m_pending += run;
            if (m_pending == kMaxRun)
                Reduce();
        }
    }

    // Reduces first, so each sum fits its 16 bits. The single byte 97 gives a = 98 and b = 98,
    // hence 0x00620062; no bytes at all give 1.
    uint32_t Value()
    {
        Reduce();
        return (m_b << 16) | m_a;
    }

private:
    static constexpr uint32_t kModulus = 65521;
    // The most bytes after which neither 32-bit sum can have overflowed.
    static constexpr size_t kMaxRun = 5552;

    void Reduce()
    {
        m_a %= kModulus;
        m_b %= kModulus;
        m_pending = 0;
    }

    uint32_t m_a = 1;
    uint32_t m_b = 0;
    size_t m_pending = 0;
};

} // namespace

// Each constructor overwrites this. With two managers alive it names the second, and destroying
// that one leaves null, not the first.
GameObjectManager* GameObjectManager::sInstance = nullptr;

// An installed database wins even when the owned one already exists; taking the installed one away
// brings the same owned one back, with whatever it has loaded.
ResourceDatabase* GameObjectManager::DefinitionDatabase()
{
    if (sInstalledDatabase != nullptr)
        return sInstalledDatabase;
    if (sOwnedDatabase == nullptr)
        sOwnedDatabase = new ResourceDatabase(InternedName("game_objects"));
    return sOwnedDatabase;
}

void GameObjectManager::SetDefinitionDatabase(ResourceDatabase* database)
{
    // Affects only managers that have no definitions yet: Initialize copies the pointer into
    // mDefinitions and does not ask again.
    sInstalledDatabase = database;
}

GameObjectManager::GameObjectManager() : mFactory(GameObjectFactory::Standard())
{
    sInstance = this;
}

GameObjectManager::~GameObjectManager()
{
    // The registry withdraws its registrations while the objects and this manager are whole.
    mFacilityRegistry.reset();
    // Objects still held are deleted without events: the client's part of the manager is gone already.
    std::set<GameObject*> objects(mLocalObjects);
    // A set, so that an object reachable from more than one of the tables is deleted just once.
    mObjectsByGuid.ForEach([&objects](GameObject* object) { objects.insert(object); });
    // A slot is null once the clean-up walk has deleted its object.
    for (GameObject* object : mDestroyedObjects) {
        if (object != nullptr)
            objects.insert(object);
    }
    // States first, while every object they observe is alive; then no observer keeps a record of any
    // of the objects, so each can go in any order.
    for (GameObject* object : objects)
        object->mStates.Clear();
    for (GameObject* object : objects) {
        object->mClientListener = nullptr;
        object->mObservers.ReleaseAll(object);
    }
    for (GameObject* object : objects)
        delete object;
    // A manager made later may have taken the place; its registration must survive this one's end.
    if (sInstance == this)
        sInstance = nullptr;
}

// The order matters: class codes are positions among the loaded names, so everything is loaded
// before they are numbered, and the facility registry is made last, on a manager whose table and
// codes are ready.
bool GameObjectManager::Initialize()
{
    // Definitions that a derived manager has set beforehand are kept.
    if (mDefinitions == nullptr)
        mDefinitions = DefinitionDatabase();
    if (mDefinitions == nullptr)
        return false;
    if (mInitialized)
        return true;
    mInitialized = true;
    mObjectsByGuid.Allocate();
    mDefinitions->LoadAll();
    BuildClassCodes();
    // Codes start at 0, so exactly 1024 classes still fit, the last with code 1023. Beyond that
    // the start goes on after the log line, with the higher codes assigned all the same.
    if (mClassNames.size() > kMaxClassCodes) {
        LogWrite(LOG_ERROR, kCategory, "Initialize",
                 "%zu classes in game_objects; class codes from %zu on do not fit the 10 bits object "
                 "messages carry",
                 mClassNames.size(), kMaxClassCodes);
    }
    mFacilityRegistry = std::make_unique<FacilityRegistry>(*this);
    return mFacilityRegistry->Initialize();
}

// The code of a class depends only on the set of names, not on the order of loading, so two
// programs with the same definitions agree on it. The names "bolt", "ace" and "cat" get 1, 0 and
// 2; adding "art" would then move "bolt" to 2 and "cat" to 3.
void GameObjectManager::BuildClassCodes()
{
    mClassNames.clear();
    mClassCodes.clear();
    for (const Resource* resource : mDefinitions->Resources())
        mClassNames.push_back(resource->Name());
    // Compares the text itself, since the codes must follow the spelling and not whatever order
    // InternedName has of its own.
    std::sort(mClassNames.begin(), mClassNames.end(),
              [](InternedName a, InternedName b) { return std::strcmp(a.Text(), b.Text()) < 0; });
    for (size_t i = 0; i < mClassNames.size(); ++i)
        mClassCodes[mClassNames[i]] = static_cast<int32_t>(i);
}

void GameObjectManager::Reset()
{
    // Collected before anything is destroyed, because DestroyGameObject empties table entries and
    // must not do so under the walk. Children are left out here, as the recursive destruction of
    // their root reaches them.
    std::vector<GameObject*> roots;
    mObjectsByGuid.ForEach([&roots](GameObject* object) {
        if (object->mParent == nullptr)
            roots.push_back(object);
    });
    for (GameObject* object : roots)
        DestroyGameObject(object, true);
    // Takes the first element afresh each round, since one recursive destruction can remove
    // several objects from the set.
    while (!mLocalObjects.empty()) {
        GameObject* object = *mLocalObjects.begin();
        DestroyGameObject(object, true);
        // DestroyGameObject returns early for an object already flagged as deleted; erasing it
        // here as well makes sure the loop ends.
        mLocalObjects.erase(object);
    }
    // Update does the deletion, but also runs queued events and requested updates, which may
    // destroy more objects; hence the loop. Progress is judged by the number waiting before and
    // after.
    while (!mDestroyedObjects.empty()) {
        const size_t waiting = mDestroyedObjects.size();
        Update();
        if (mDestroyedObjects.size() != waiting)
            continue;
        const GameObject* stuck = mDestroyedObjects.front();
        char text[512];
        std::snprintf(text, sizeof(text), "Could not clean up object %d of type %s", stuck->mGuid,
                      stuck->GetClassName());
        LogWrite(LOG_FATAL, kCategory, "Reset", "%s", text);
        FatalError(text, __FILE__, __LINE__);
        break; // reached only when the fatal-error handler returns
    }
    // The guid table holds nothing now but the objects that the clean-up's handlers made; they stay
    // listed, so that they are still found and deleted in their turn.
}

// The steps are: settle a clash over the guid, resolve the class to a type code, let the factory
// build, initialize, enter the tables, and only then announce. A failure before the tables are
// touched leaves no trace of the object in them.
GameObject* GameObjectManager::CreateGameObject(InternedName className, uint16_t guid, uintptr_t creationTag)
{
    if (GetObject(guid) != nullptr) {
        // Gives the observers a chance to free the guid, for example by destroying the object that
        // holds it. The table is therefore asked again below, and only a guid still taken makes
        // the call fail.
        NotifyEventObservers(GuidEvent(kEventGuidInUse, guid));
        if (const GameObject* existing = GetObject(guid)) {
            LogWrite(LOG_ERROR, kCategory, "CreateGameObject",
                     "Object %d of class '%s' already exists, existing object is of class '%s'", guid,
                     className.Text(), existing->GetClassName());
            return nullptr;
        }
    }
    // A class that can't be resolved comes back as kGameObjectTypeGeneric, not as an error;
    // whether creation goes on then depends on the factory having an entry for that code.
    const GameObjectTypeId code = GetObjectTypeFromClassName(className);
    GameObject* object = nullptr;
    if (mFactory.Has(code))
        object = mFactory.Create(code, *this, className, guid);
    else
        LogWrite(LOG_ERROR, kCategory, "CreateGameObject",
                 "Object %d of class '%s' could not be resolved to a known GameObjectTypeId", guid,
                 className.Text());
    if (object == nullptr) {
        LogWrite(LOG_ERROR, kCategory, "CreateGameObject", "Object %d of class '%s' could not be created",
                 guid, className.Text());
        return nullptr;
    }
    // Set before Initialize runs, so that the object's own set-up can already reach its manager
    // and knows the code it was made under.
    object->mManager = this;
    object->mTypeCode = code;
    if (!object->Initialize()) {
        LogWrite(LOG_ERROR, kCategory, "CreateGameObject", "Object %d of class '%s' failed to initialize",
                 guid, className.Text());
        // The object was never entered in a table or announced, so it is deleted on the spot
        // instead of waiting for Update. Observers it gained while initializing must drop their
        // records of it first.
        object->mObservers.ReleaseAll(object);
        delete object;
        return nullptr;
    }
    object->mCreationTag = creationTag;
    if (guid != 0) {
        mObjectsByGuid.Set(guid, object);
        std::list<GameObject*>& list = mObjectsByType[code];
        list.push_front(object);
        // The list position is kept in the object so that destruction can unlink it without a
        // search; std::list keeps it valid while other objects come and go.
        object->mTypeListEntry = list.begin();
    } else {
        mLocalObjects.insert(object);
    }
    // Comes last so that an observer that looks the object up by guid or by type finds it.
    NotifyEventObservers(GameObjectEvent(object, kEventObjectCreated));
    return object;
}

// Only unlinks and queues; the memory stays valid until the clean-up in Update, so callers further
// up the stack may still hold the pointer. Children are queued before their parent: for a root
// with child A and grandchild B the queue becomes B, A, root, and they are deleted in that order.
void GameObjectManager::DestroyGameObject(GameObject* object, bool recursive)
{
    if (object == nullptr || (object->mFlags & GameObject::kFlagDeleted) != 0)
        return;
    // Set before anything else, so that a call for the same object from within the steps below
    // returns at once.
    object->mFlags |= GameObject::kFlagDeleted;
    if (object->mParent != nullptr)
        object->mParent->RemoveChild(object);
    if (recursive) {
        // By index: each destruction takes the child out of this vector, and events may change it.
        for (size_t slot = 0; slot < object->mChildren.size(); ++slot) {
            if (GameObject* child = object->mChildren[slot])
                DestroyGameObject(child, true);
        }
    }
    // Without recursive this is what frees the children, which live on without a parent.
    object->RemoveAllChildren();
    if (object->mGuid != 0) {
        // The entry is cleared only if it is really this object's; the saved list position is
        // usable only while the object is in the tables, so both go together.
        if (mObjectsByGuid.Get(object->mGuid) == object) {
            mObjectsByGuid.Set(object->mGuid, nullptr);
            mObjectsByType[object->mTypeCode].erase(object->mTypeListEntry);
        }
    } else {
        mLocalObjects.erase(object);
    }
    // The deleted flag, set once and never cleared, keeps an object from coming here twice.
    mDestroyedObjects.push_back(object);
}

// Clean-up comes first, so that neither of the two walks below meets an object destroyed before
// this call. Objects destroyed during the walks stay in memory until the next clean-up, which
// keeps the remaining pointers usable.
void GameObjectManager::Update()
{
    CleanUpDestroyedObjects();

    // Two lists take turns. If list 0 is current, it is walked now while list 1, emptied of the
    // entries walked last time, collects what is scheduled meanwhile; that waits for the next
    // Update, so an object that schedules itself again can't keep this walk going.
    std::vector<GameObject*>& pending = mPendingEventLists[mCurrentPendingEventList];
    mCurrentPendingEventList ^= 1;
    mPendingEventLists[mCurrentPendingEventList].clear();
    // All flags are cleared before the first object runs; otherwise an object that an earlier one
    // schedules again would count as listed already and be missed.
    for (GameObject* object : pending)
        object->mFlags &= ~GameObject::kFlagEventsScheduled;
    for (size_t i = 0; i < pending.size(); ++i)
        pending[i]->ProcessQueuedEvents();

    // The swap happens only here, after the events, so an update requested while the queued events
    // were processed still runs in this same call.
    std::vector<GameObject*>& requests = mUpdateRequestLists[mCurrentUpdateRequestList];
    mCurrentUpdateRequestList ^= 1;
    mUpdateRequestLists[mCurrentUpdateRequestList].clear();
    for (GameObject* object : requests)
        object->mFlags &= ~GameObject::kFlagUpdateRequested;
    for (size_t i = 0; i < requests.size(); ++i)
        requests[i]->Update();
}

// Takes each object out of everything that could still lead to it, raises its deletion event while
// it is whole, and only then deletes it.
void GameObjectManager::CleanUpDestroyedObjects()
{
    if (mCleaningUp)
        return; // an event-22 handler that runs an update: the running walk takes the new objects too
    mCleaningUp = true;
    // By index: the handlers of event 22 may destroy further objects, which join the walk.
    for (size_t i = 0; i < mDestroyedObjects.size(); ++i) {
        GameObject* object = mDestroyedObjects[i];
        // The flag means that the object is on the current list, as Update clears it for those on
        // the list being walked; so one list is enough to search. Left there, the pointer would be
        // used after the deletion.
        if ((object->mFlags & GameObject::kFlagEventsScheduled) != 0) {
            RemoveFromList(mPendingEventLists[mCurrentPendingEventList], object);
            object->mFlags &= ~GameObject::kFlagEventsScheduled;
        }
        if ((object->mFlags & GameObject::kFlagUpdateRequested) != 0) {
            RemoveFromList(mUpdateRequestLists[mCurrentUpdateRequestList], object);
            object->mFlags &= ~GameObject::kFlagUpdateRequested;
        }
        // DestroyGameObject did this already, but the object may have been given a parent or
        // children again while it waited.
        if (object->mParent != nullptr)
            object->mParent->RemoveChild(object);
        object->RemoveAllChildren();
        object->RaiseEvent(kEventObjectDeleted);
        // After the event, so that its handlers can still see who controlled the object.
        if (object->mController != nullptr)
            GameObject::SetController(object, nullptr);
        object->ReleaseControlledObjects();
        DeleteObject(object);
        // Later handlers can look at the list during the walk; the slot must not hold a pointer to
        // freed memory. The slot itself stays, so the index remains right.
        mDestroyedObjects[i] = nullptr;
    }
    mDestroyedObjects.clear();
    mCleaningUp = false;
}

// Cuts the links to the client side and to the observers before the object goes; the events have
// been raised by then.
void GameObjectManager::DeleteObject(GameObject* object)
{
    ClientGameObject* clientObject = object->mClientObject;
    // Detached before the release, so that nothing called from there reaches the client object
    // through this one.
    object->mClientObject = nullptr;
    object->mClientListener = nullptr;
    ReleaseClientObject(clientObject);
    object->mObservers.ReleaseAll(object);
    LogWrite(LOG_DEBUG, kCategory, "CleanUpDestroyedObjects",
             "Generic object of type %s at address %p deleted", object->GetClassName(),
             static_cast<void*>(object));
    delete object;
}

void GameObjectManager::RemoveFromList(std::vector<GameObject*>& list, GameObject* object)
{
    const auto found = std::find(list.begin(), list.end(), object);
    if (found != list.end())
        list.erase(found);
}

// The shared search behind the four public forms. A null className or maxDistance means no such
// restriction. Squared distances are compared throughout, which saves the square root.
GameObject* GameObjectManager::FindNearest(const Vector3d& position, GameObjectTypeId type,
                                           const char* className, const float* maxDistance) const
{
    GameObject* nearest = nullptr;
    float nearestDistance = 0.0f;
    const float limit = maxDistance != nullptr ? *maxDistance * *maxDistance : 0.0f;
    mObjectsByGuid.ForEach([&](GameObject* object) {
        // The distance first: the type and class tests are only needed for a candidate.
        const float d2 = object->mPosition.DistanceSquared(position);
        // Strictly nearer is needed to replace the candidate, so of two equally distant objects
        // the one with the lower guid stays.
        if (nearest != nullptr && !(d2 < nearestDistance))
            return;
        // The bound itself is outside: with a maximum of 10 the limit is 100, and an object
        // exactly 10 away is passed over.
        if (maxDistance != nullptr && !(d2 < limit))
            return;
        if (!object->IsKindOf(type))
            return;
        if (className != nullptr && !AsciiEqualsNoCase(object->GetClassName(), className))
            return;
        nearest = object;
        nearestDistance = d2;
    });
    return nearest;
}

GameObject* GameObjectManager::FindNearestObject(const Vector3d& position, GameObjectTypeId type)
{
    return FindNearest(position, type, nullptr, nullptr);
}

GameObject* GameObjectManager::FindNearestObjectWithin(const Vector3d& position, GameObjectTypeId type,
                                                       float maxDistance)
{
    return FindNearest(position, type, nullptr, &maxDistance);
}

// A null class name finds nothing; handed on to FindNearest it would mean any class.
GameObject* GameObjectManager::FindNearestObjectOfClass(const Vector3d& position, GameObjectTypeId type,
                                                        const char* className)
{
    return className != nullptr ? FindNearest(position, type, className, nullptr) : nullptr;
}

GameObject* GameObjectManager::FindNearestObjectOfClassWithin(const Vector3d& position, GameObjectTypeId type,
                                                              const char* className, float maxDistance)
{
    return className != nullptr ? FindNearest(position, type, className, &maxDistance) : nullptr;
}

void GameObjectManager::OnMapLoaded()
{
}

// The event carries no object, so its observers can't rely on event.object.
void GameObjectManager::NotifyMapObjectsLoaded()
{
    NotifyEventObservers(GameObjectEvent(nullptr, kEventMapObjectsLoaded));
}

// The sum depends on the order of its input, so the walk in guid order is part of the result.
// Objects without the map flag add nothing; if there are only such objects the result is 1, the
// sum of no bytes, and not 0.
uint32_t GameObjectManager::ComputeMapObjectChecksum() const
{
    if (mObjectsByGuid.IsEmpty())
        return 0;
    Adler32 sum;
    mObjectsByGuid.ForEach([&sum](const GameObject* object) {
        if ((object->mFlags & GameObject::kFlagMapObject) == 0)
            return;
        uint8_t name[256];
        const char* text = object->GetClassName();
        size_t length = 0;
        // Lower case makes the spelling of a class name in different cases count the same. At most
        // 256 characters enter, without the ending zero.
        for (; length < sizeof(name) && text[length] != '\0'; ++length)
            name[length] = static_cast<uint8_t>(AsciiToLower(text[length]));
        sum.Add(name, length);
        const uint16_t guid = object->mGuid;
        const uint32_t id = static_cast<uint32_t>(object->mMapObjectId);
        const uint32_t code = static_cast<uint32_t>(object->mTypeCode);
        // Written byte by byte, lowest first, so the result is the same on any processor. Only the
        // low 16 bits of the map object id count. Id 0x0102, guid 0x0304 and code 5 give 02 01 04
        // 03 05 00 00 00.
        const uint8_t fields[8] = {
            static_cast<uint8_t>(id),         static_cast<uint8_t>(id >> 8),
            static_cast<uint8_t>(guid),       static_cast<uint8_t>(guid >> 8),
            static_cast<uint8_t>(code),       static_cast<uint8_t>(code >> 8),
            static_cast<uint8_t>(code >> 16), static_cast<uint8_t>(code >> 24),
        };
        sum.Add(fields, sizeof(fields));
    });
    return sum.Value();
}

// DeleteObject calls this for every object it deletes, also with null when there was no client
// object, so an override has to accept null.
void GameObjectManager::ReleaseClientObject(ClientGameObject*)
{
}

ArmorProperties* GameObjectManager::GetArmorProperties(InternedName)
{
    return nullptr;
}

AmmunitionProperties* GameObjectManager::GetAmmunitionProperties(InternedName)
{
    return nullptr;
}

ApplicatorProperties* GameObjectManager::GetApplicatorProperties(InternedName)
{
    return nullptr;
}

InventoryObjectProperties* GameObjectManager::GetInventoryObjectProperties(InternedName)
{
    return nullptr;
}

WeaponProperties* GameObjectManager::GetWeaponProperties(InternedName)
{
    return nullptr;
}

SpawnTubeProperties* GameObjectManager::GetSpawnTubeProperties(InternedName)
{
    return nullptr;
}

ProjectileProperties* GameObjectManager::GetProjectileProperties(InternedName)
{
    return nullptr;
}

ImplantProperties* GameObjectManager::GetImplantProperties(InternedName)
{
    return nullptr;
}

AvatarProperties* GameObjectManager::GetAvatarProperties(InternedName)
{
    return nullptr;
}

CreatureProperties* GameObjectManager::GetCreatureProperties(InternedName)
{
    return nullptr;
}

TerminalProperties* GameObjectManager::GetTerminalProperties(InternedName)
{
    return nullptr;
}

VehicleProperties* GameObjectManager::GetVehicleProperties(InternedName)
{
    return nullptr;
}

// Null has two causes: no definition of that name, or no memory. The base lookup finds no armour,
// so a manager gets records from here only when it overrides GetArmorProperties.
AvatarArmor* GameObjectManager::GetArmorRecord(InternedName armorClass)
{
    ArmorProperties* properties = GetArmorProperties(armorClass);
    return properties != nullptr ? new (std::nothrow) AvatarArmor(properties) : nullptr;
}

// Matches the plain new in GetArmorRecord; a manager that allocates its records in another way has
// to override both.
void GameObjectManager::ReleaseArmorRecord(AvatarArmor* armor)
{
    delete armor;
}

InventoryGrid* GameObjectManager::CreateInventoryGrid()
{
    return new (std::nothrow) InventoryGrid;
}

// The counterpart of CreateInventoryGrid, and to be overridden together with it.
void GameObjectManager::DestroyInventoryGrid(InventoryGrid* grid)
{
    delete grid;
}

bool GameObjectManager::StartObservingEvent(GameObjectObserver* observer, int32_t eventId)
{
    if (observer == nullptr)
        return false;
    mEventObservers.Add(nullptr, observer, eventId);
    return true;
}

// The registry reports a position only when the registration really left the list; running
// deliveries must then be told, or they would skip an observer.
void GameObjectManager::StopObservingEvent(GameObjectObserver* observer, int32_t eventId)
{
    const size_t position = mEventObservers.Remove(nullptr, observer, eventId, false, false);
    if (position != ObserverRegistry::kNotFound)
        OnRegistrationRemoved(nullptr, eventId, position);
}

bool GameObjectManager::StartObservingObject(GameObjectObserver* observer, GameObject* object,
                                             int32_t eventId)
{
    if (observer == nullptr || object == nullptr)
        return false;
    object->AddObserver(observer, eventId);
    return true;
}

void GameObjectManager::StopObservingObject(GameObjectObserver* observer, GameObject* object, int32_t eventId)
{
    if (object != nullptr)
        object->RemoveObserver(observer, eventId);
}

// All registrations on the old object end before the first new one is made. With no new object
// this only stops. The observer is registered on the new object for each id, whether or not it was
// on the old one.
void GameObjectManager::MoveObjectObservation(GameObjectObserver* observer, GameObject* from, GameObject* to,
                                              std::span<const int32_t> eventIds)
{
    for (int32_t id : eventIds)
        StopObservingObject(observer, from, id);
    if (to != nullptr)
        for (int32_t id : eventIds)
            StartObservingObject(observer, to, id);
}

void GameObjectManager::WithdrawObservation(GameObjectObserver* observer, GameObject* object, int32_t eventId)
{
    if (object != nullptr) {
        object->RemoveObserver(observer, eventId, true, true);
        return;
    }
    const size_t position = mEventObservers.Remove(nullptr, observer, eventId, true, true);
    if (position != ObserverRegistry::kNotFound)
        OnRegistrationRemoved(nullptr, eventId, position);
}

// Closes the gap for deliveries in progress. With observers A, B, C and B being called at index 1,
// B's removal of itself puts C at 1; the index drops to 0 and the loop's step brings it to 1, so C
// is neither skipped nor is A called twice. Removals behind the current position need no change.
void GameObjectManager::OnRegistrationRemoved(GameObject* object, int32_t eventId, size_t position)
{
    // The whole stack is searched, because deliveries nest and several of them may be going
    // through the same list.
    for (DeliveryFrame* frame : mDeliveryStack) {
        if (frame->object == object && frame->eventId == eventId && frame->index >= position)
            --frame->index; // may wrap below 0; the delivery's step after the call brings it back
    }
}

void GameObjectManager::NotifyObjectObservers(const GameObjectEvent& event)
{
    if (event.object != nullptr)
        Deliver(event.object->mObservers, event.object, event);
}

void GameObjectManager::NotifyEventObservers(const GameObjectEvent& event)
{
    Deliver(mEventObservers, nullptr, event);
}

// The frame on the stack is what lets OnRegistrationRemoved adjust this loop from outside. The
// list pointer is held across all calls, so the registry has to keep the list in place while
// observers come and go.
void GameObjectManager::Deliver(const ObserverRegistry& registry, GameObject* frameObject,
                                const GameObjectEvent& event)
{
    const ObserverRegistry::List* list = registry.Find(event.id);
    if (list == nullptr || list->empty())
        return;
    DeliveryFrame frame{frameObject, event.id, 0};
    mDeliveryStack.push_back(&frame);
    // Pops on every way out, an exception included; a frame left behind would point into a stack
    // area no longer in use. Nested deliveries end before the outer one, so the last entry is this
    // one.
    struct PopFrame {
        std::vector<DeliveryFrame*>& stack;
        ~PopFrame() { stack.pop_back(); }
    } pop{mDeliveryStack};
    // The list and the position are read again after every call: observers register and unregister
    // during the delivery.
    for (; frame.index < list->size(); ++frame.index)
        (*list)[frame.index].observer->NotifyObjectChanged(event);
}

// The flag stands for membership of the current list, which makes the test for duplicates free of
// a search. The object must not be null.
void GameObjectManager::ScheduleEventProcessing(GameObject* object)
{
    if ((object->mFlags & GameObject::kFlagEventsScheduled) != 0)
        return;
    mPendingEventLists[mCurrentPendingEventList].push_back(object);
    object->mFlags |= GameObject::kFlagEventsScheduled;
}

// Works like ScheduleEventProcessing with its own flag and lists; a request made from within a
// requested update is served by the next manager update.
void GameObjectManager::RequestUpdate(GameObject* object)
{
    if ((object->mFlags & GameObject::kFlagUpdateRequested) != 0)
        return;
    mUpdateRequestLists[mCurrentUpdateRequestList].push_back(object);
    object->mFlags |= GameObject::kFlagUpdateRequested;
}

GameObject* GameObjectManager::GetObject(uint16_t guid) const
{
    return mObjectsByGuid.Get(guid);
}

// Null both for a free guid and for an object of another kind; a caller can't tell the two apart.
GameObject* GameObjectManager::GetObjectIfKindOf(uint16_t guid, GameObjectTypeId type) const
{
    GameObject* object = GetObject(guid);
    return object != nullptr && object->IsKindOf(type) ? object : nullptr;
}

// The list is the live one, not a copy: creating or destroying objects of this type changes it
// under a caller who is walking it.
const std::list<GameObject*>& GameObjectManager::GetObjectListOfType(GameObjectTypeId type) const
{
    // Static, so that the returned reference stays valid after the call.
    static const std::list<GameObject*> none;
    return HasObjectList(type) ? mObjectsByType[type] : none;
}

// Replaces the vector's contents with a copy, so the caller can create or destroy objects while
// going through it. Only objects made under exactly this code are in it, unlike the searches that
// use IsKindOf.
void GameObjectManager::GetObjectsOfType(GameObjectTypeId type, std::vector<GameObject*>& objects) const
{
    const std::list<GameObject*>& list = GetObjectListOfType(type);
    objects.assign(list.begin(), list.end());
}

// Walks the table, so it costs time in proportion to its size; local objects, which are not in the
// table, are not found.
GameObject* GameObjectManager::FindObjectByMapObjectId(int32_t id) const
{
    return mObjectsByGuid.FindFirst([id](const GameObject* object) { return object->mMapObjectId == id; });
}

// Both vectors are replaced and stay parallel: entry i of one belongs to entry i of the other.
size_t GameObjectManager::FindObjectsInRange(const Vector3d& position, GameObjectTypeId type, float radius,
                                             std::vector<GameObject*>& objects,
                                             std::vector<float>& distancesSquared) const
{
    objects.clear();
    distancesSquared.clear();
    const float limit = radius * radius;
    mObjectsByGuid.ForEach([&](GameObject* object) {
        const float d2 = object->mPosition.DistanceSquared(position);
        if (d2 < limit && object->IsKindOf(type)) {
            objects.push_back(object);
            distancesSquared.push_back(d2);
        }
    });
    return objects.size();
}

size_t GameObjectManager::FindObjectsInRangeSorted(const Vector3d& position, GameObjectTypeId type,
                                                   float radius, std::multimap<float, GameObject*>& objects,
                                                   bool clearFirst, bool byKind) const
{
    // Without clearing, the results of several searches gather in one map; the returned count
    // covers this search alone. With 4 entries present and 2 found, it returns 2 and the map holds
    // 6.
    if (clearFirst)
        objects.clear();
    size_t inserted = 0;
    const float limit = radius * radius;
    mObjectsByGuid.ForEach([&](GameObject* object) {
        const float d2 = object->mPosition.DistanceSquared(position);
        if (!(d2 < limit))
            return;
        if (byKind ? !object->IsKindOf(type) : object->mTypeCode != type)
            return;
        // The key is the real distance, not the square that FindObjectsInRange gives: a squared
        // distance of 25 is stored under 5. Objects at equal distances are all kept.
        objects.emplace(std::sqrt(d2), object);
        ++inserted;
    });
    return inserted;
}

// An unknown class gives 0, which is also the code of the first class in the order.
int32_t GameObjectManager::GetClassCode(InternedName className) const
{
    const auto found = mClassCodes.find(className);
    return found != mClassCodes.end() ? found->second : 0;
}

// When the code is out of range, className is left as it was.
bool GameObjectManager::GetClassNameByCode(int32_t code, InternedName& className) const
{
    if (code < 0 || static_cast<size_t>(code) >= mClassNames.size())
        return false;
    className = mClassNames[code];
    return true;
}

// Goes from the class name to its definition, from there to the text of its "type" property, and
// from that to the code. Each step that fails logs its own line and ends in the generic type, as
// does a call made while there are no definitions.
GameObjectTypeId GameObjectManager::GetObjectTypeFromClassName(InternedName className) const
{
    Resource* resource = mDefinitions != nullptr ? mDefinitions->Find(className) : nullptr;
    if (resource == nullptr) {
        LogWrite(LOG_ERROR, kFactoryCategory, "GetObjectTypeFromClassName",
                 "No entry found for '%s' in game_objects.lst", className.Text());
        return kGameObjectTypeGeneric;
    }
    InternedName typeName;
    if (!resource->GetProperty(TypeKey(), typeName)) {
        LogWrite(LOG_ERROR, kFactoryCategory, "GetObjectTypeFromClassName",
                 "No type property found in entry for '%s' in game_objects.lst", className.Text());
        return kGameObjectTypeGeneric;
    }
    return GetGameObjectTypeFromTypeName(typeName);
}

GameObjectTypeId GameObjectManager::GetGameObjectTypeFromTypeName(InternedName typeName)
{
    GameObjectTypeId code = kGameObjectTypeGeneric;
    if (!FindGameObjectType(typeName, code)) {
        LogWrite(LOG_ERROR, kCategory, "GetGameObjectTypeFromTypeName",
                 "Could not resolve GameObjectTypeName '%s'", typeName.Text());
        return kGameObjectTypeGeneric;
    }
    return code;
}

// Asks without logging, so a caller can test a class before GetObjectTypeFromClassName would
// report it as an error.
bool GameObjectManager::HasTypeProperty(InternedName className) const
{
    const Resource* resource = mDefinitions != nullptr ? mDefinitions->Find(className) : nullptr;
    return resource != nullptr && resource->HasProperty(TypeKey());
}

GameProperties* GameObjectManager::GetGameProperties()
{
    static const InternedName name("game_properties");
    return GetGlobalProperties(name);
}

void GameObjectManager::Shutdown()
{
    if (!mInitialized)
        return;
    // Cleared before Reset, so that a handler calling Shutdown again during the clean-up returns
    // at once.
    mInitialized = false;
    // Reset leaves nothing in the tables but objects that its handlers made, which stay for the destructor.
    Reset();
}
