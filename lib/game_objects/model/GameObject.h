// The client's mirror of one world object: identity, class definition, flags, health, empire, placement,
// states, change events, queued commands, the companions it observes, the objects it contains and controls,
// and its description in the server's state stream. Every class of world object derives from it.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "game_objects/model/GameObjectObserver.h"
#include "game_objects/model/GameObjectState.h"
#include "game_objects/model/GameObjectStateSet.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/ObserverRegistry.h"
#include "messages/MessageObject.h"

#include <cstdint>
#include <list>
#include <set>
#include <vector>

class ClientGameObject;
class GameObjectManager;
class GameObjectProperties;
class InventoryGrid;
class MessageBitStream;
struct ObjectDescriptionRead;

class GameObject : public GameObjectObserver, public MessageObject {
public:
    // Bits of mFlags.
    enum Flag : uint32_t {
        kFlagDestroyed = 0x1, // health is 0
        kFlagVaporized = 0x2, // with kFlagDestroyed: the death was a vaporisation
        kFlagTimed = 0x4,     // the timed flag
        kFlagAnchored = 0x8,
        kFlagStateReceived = 0x10,   // a state has been read from the server at least once
        kFlagEventsHeld = 0x20,      // queued commands wait
        kFlagEventsScheduled = 0x40, // on the manager's pending-event list
        kFlagUpdateRequested = 0x80, // on the manager's update-request list
        kFlagDeleted = 0x100,        // destroyed by the manager, deleted at its next update
        kFlagMapObject = 0x200,      // made by the map loader; counted in the map object checksum
        kFlagDeathAnnounced = 0x400, // event 13 has been raised for the current death
        kFlagJammed = 0x800,
        kFlagInsideDome = 0x1000,
        kFlagInsideEnemySoi = 0x2000,   // inside an enemy building's sphere of influence
        kFlagInsideNeutralSoi = 0x4000, // inside the sphere of influence of a building without empire
        kFlagInsideOwnSoi = 0x8000,     // inside the sphere of influence of a building of its own empire
        kFlagBeingRemoved = 0x40000,    // set while the parent removes the object from its slot
        kFlagClientActive = 0x80000,    // in the client object manager's per-frame update list
        // The player behind an avatar lost the connection to the world; set by the game session. (0x2000 is
        // the enemy sphere of influence.)
        kFlagDisconnected = 0x100000,
    };

    // Empire numbers; per-empire tables have three entries in this order.
    enum Empire : int32_t { kEmpireNone = -1, kEmpireTR = 0, kEmpireNC = 1, kEmpireVS = 2 };

    // A queued command: its type and two arguments.
    struct QueuedEvent {
        int32_t type;
        int32_t first;
        int32_t second;
    };

    // The timed flag sets itself again this long after it was cleared.
    static constexpr float kTimedFlagDelay = 0.21f;

    // Only the object manager constructs objects. The definition is required.
    GameObject(GameObjectProperties* properties, uint16_t guid);
    ~GameObject() override;

    // Reacts to events of observed objects: the interaction object destroyed or deleted, a companion
    // deleted, and the states related to a deleted object.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // Called once by the manager after construction; false makes the manager delete the object.
    virtual bool Initialize();
    // True for 0 only; each class answers for its own code and its bases' codes as well.
    bool IsKindOf(GameObjectTypeId type) const override;
    virtual InternedName MapChildClassName(InternedName name) const;
    // Called once by the manager's next update after RequestUpdate.
    virtual void Update();
    // Called by the client object manager once the client object exists.
    virtual void CreateDefaultChildren();
    virtual int32_t GetQuantity() const;
    virtual void SetQuantity(int32_t quantity);
    // Keeps the old position in mPreviousPosition; a new one is stored and the client listener told.
    virtual void SetPosition(const Vector3d& position);
    // A new orientation is stored and the client listener told.
    virtual void SetOrientation(const EulerAngles16& orientation);
    // A new empire keeps the old one in mPreviousEmpire and raises event 15.
    virtual void SetEmpire(int32_t empire);
    // A new health (negative stored as 0) raises event 16; reaching 0 marks the object destroyed and, once
    // per death, logs it, calls OnDestroyed and raises event 13.
    virtual void SetHealth(float health);
    virtual bool IsDoor() const;
    virtual bool IsAlive() const;
    virtual void SetTimedFlag(bool set);
    // Counts a cleared timed flag down, setting it again at the end; a set flag adds the time to
    // mTimedFlagTime.
    virtual void UpdateTimedFlag(float seconds);
    virtual bool IsTimedFlagSet() const;
    virtual float GetTimedFlagTime() const;
    // Takes the value only while the timed flag is set.
    virtual void SetTimedFlagTime(float seconds);
    virtual void OnTimedFlagSet();
    virtual void OnTimedFlagCleared();
    // True when neither anchored nor timed flag is set.
    virtual bool CanAnchor() const;
    virtual void TryAnchor();
    // Sets the anchored flag and the timed flag.
    virtual void Anchor();
    // Clears the anchored flag only.
    virtual void Unanchor();
    virtual InventoryGrid* GetInventoryGrid() const;
    virtual void SetLinkedObject(GameObject* object);
    virtual GameObject* GetLinkedObject() const;
    // Handles one queued command: type 0 kills the object; the base ignores every other type.
    virtual void ProcessEvent(int32_t type, int32_t first, int32_t second);
    virtual int32_t GetSlotIndexByName(InternedName name) const;
    // Whether the child could go into the slot: not into an occupied slot below GetNumChildSlots; into a
    // slot of the inventory grid only an inventory object whose rectangle fits there over free cells.
    virtual bool CanAddChildAt(GameObject* child, uint32_t slot);
    // Puts the child into the slot, growing the slot vector, and makes this object its controller: events
    // 21 on the child (when its parent or slot changed) and 8. An occupied slot raises event 30 first; an
    // occupant still there afterwards is logged and removed. The child must have left any other parent.
    // False when nothing was added: a null child, a slot beyond 16 bits, a child that is this object or one
    // of its parents, or the same child again (after event 30).
    virtual bool AddChild(GameObject* child, uint32_t slot);
    // Moves a child of this object to another slot: events 21, 9 (about the child, to this object's client
    // listener) and 10; an occupant of the new slot is handled as AddChild handles it. Anything that is not
    // a child of this object is logged and left alone.
    virtual void ChangeChildSlotIndex(GameObject* child, uint32_t slot);
    virtual int32_t GetNumChildSlots() const;
    virtual bool IsValidSlotIndex(uint32_t slot) const;
    virtual bool IsInValidSlot(const GameObject* child) const;
    // Takes a child of this object out of its slot and releases its control: events 11 and, unless the child
    // is deleted, 21. Anything that is not a child of this object is logged and left alone.
    virtual void RemoveChild(GameObject* child);
    // RemoveChild on the occupant of every slot, in slot order; then the slot vector is empty.
    virtual void RemoveAllChildren();
    virtual float GetMovementAcceleration() const;
    // Whether the class can cloak (the definition's cloak_isactive).
    virtual bool CanCloak() const;
    virtual uint32_t GetCloakAtMaxSpeed() const;
    virtual uint32_t GetCloakAtZeroSpeed() const;
    virtual void SetTriggerPulled(bool pulled);
    virtual void SetAimAngles(const EulerAngles16& angles);
    virtual const EulerAngles16* GetAimAngles() const;
    virtual void SetAimOrigin(const Vector3d& origin);
    virtual const Vector3d* GetAimOrigin() const;
    // The position plus the definition's sphere offset, turned with the orientation unless its first two
    // angles are 0.
    virtual void GetSphereCenter(Vector3d& center) const;
    virtual int32_t HasAI() const;
    virtual bool IsDestructible() const;
    virtual bool CanRepairArmor(bool onlyWhenDamaged) const;
    virtual bool IsDamaged() const;
    virtual int32_t GetRadarStealthLevel() const;
    // The interaction code of an actor looking at the object; 0 for none.
    virtual int32_t GetInteraction(GameObject* actor);
    // Inserts or erases the key and raises event 36 every time.
    virtual void SetMembership(bool member, int32_t key);
    // The nearest entry of the list; null when it is farther than maxDistance.
    virtual GameObject* FindNearestWithinA(const std::vector<GameObject*>& list, float& distanceSquared,
                                           float maxDistance) const;
    virtual GameObject* FindNearestWithinB(const std::vector<GameObject*>& list, float& distanceSquared,
                                           float maxDistance) const;
    // The entry (null entries skipped) nearest to this object, the first of equals; with the squared
    // distance, or the largest float and null when the list has none.
    virtual GameObject* FindNearestA(const std::vector<GameObject*>& list, float& distanceSquared) const;
    virtual GameObject* FindNearestB(const std::vector<GameObject*>& list, float& distanceSquared) const;
    // Called by SetHealth when the object dies.
    virtual void OnDestroyed();
    // The parts of the object's description in the state stream that classes extend, each calling its base
    // first. The state: the position block (objects without parent), empire, destroyed and vaporized.
    virtual void WriteStateToStream(MessageBitStream& stream, bool detailed) const;
    virtual void ReadStateFromStream(MessageBitStream& stream, bool detailed, bool isChild);
    // What a class sends after the children; nothing here.
    virtual void WriteDetailsToStream(MessageBitStream& stream, bool detailed) const;
    virtual void ReadDetailsFromStream(MessageBitStream& stream, bool detailed, bool isChild);

    // What messages read of the object.
    uint16_t GetGuid() const override { return mGuid; }
    MessageVector GetPosition() const override;
    MessageAngles GetAngles() const override;
    MessageVector GetVelocity() const override;
    // The class's own state bits; the base has none.
    uint32_t GetStateFlags() const override;

    // The class name: the definition's name.
    const char* GetClassName() const;
    float GetRadius() const;
    float GetUseRadius() const;
    Vector3d GetSphereCenter() const;
    // The sphere centre plus the local offset turned with the orientation.
    void LocalToWorld(const Vector3d& local, Vector3d& world) const;
    // Keeps the old velocity in mPreviousVelocity; a new one raises event 37.
    void SetVelocity(const Vector3d& velocity);
    // Raises event 23 every time.
    void SetScale(const Vector3d& scale);
    // Raises event 19 every time.
    void SetMaxHealth(float maxHealth);
    // A new value is kept within 0 and the definition's max_shield_strength and raises event 24 with the old.
    void SetShieldStrength(float strength);
    void SetStateReceived(bool received);
    bool IsDestroyed() const { return (mFlags & kFlagDestroyed) != 0; }
    // Destroyed by a vaporisation: flags 0x1 and 0x2 both set.
    bool IsVaporized() const;
    // Compares with IsVaporized: on a living object it changes nothing (false) or sets 0x2 (true), which
    // marks the next death a vaporisation.
    void SetVaporized(bool vaporized);
    void SetJammed(bool jammed);
    void SetInsideDome(bool inside);
    void SetClientActive(bool active);
    void SetAutoRepairInactive(bool inactive);
    void SetAutoRepairDamageState(int32_t state);
    // Raises event 38 with the value.
    void RaiseEvent38(int32_t value);
    // Observes the new interaction object for events 22 and 13 in place of the old one and raises event 35
    // when it changed or when forced.
    void SetInteractionObject(GameObject* object, bool force);
    // The two companions, each observed for event 22 while stored, and a value kept with them.
    void SetLinkedObjects(GameObject* first, GameObject* second, int32_t value);
    // "TR", "NC" or "VS"; null for any other empire.
    const char* GetEmpireTag() const { return EmpireTag(mEmpire); }
    static const char* EmpireTag(int32_t empire);
    // 0, 1 or 2 for "TR", "NC", "VS" in any letter case; -1 otherwise.
    static int32_t EmpireFromTag(const char* tag);
    void SetEmpireByTag(const char* tag);

    // Containment. The child in the slot; null for an empty slot or one beyond the slot vector.
    GameObject* GetChildAt(uint32_t slot) const;
    // The outermost container; the object itself when it has no parent.
    GameObject* GetRootParent();
    // Whether the other object is this object or one of its containers, however far out.
    bool IsInParentChain(const GameObject* other) const;
    void RemoveFromParent();
    // Makes the controller control the object (null: none), moving it off its previous controller's list;
    // a controller that is the object itself, or a loop of controllers through it, is logged and kept.
    static void SetController(GameObject* object, GameObject* controller);
    // Every object this one controls gets no controller.
    void ReleaseControlledObjects();

    // The description in the state stream. Written with its child record header (class code, guid, and the
    // slot when the object has a parent); the Description form starts at the state, as object-create
    // messages carry it. Non-detailed descriptions leave out children in slots from GetNumChildSlots on.
    void WriteToStream(MessageBitStream& stream, bool detailed) const;
    void WriteDescriptionToStream(MessageBitStream& stream, bool detailed) const;
    // Reads a description, from the state on, into this object, creating its children through the manager.
    // isChild: the object has a parent, so its state has no position block. False when a child record names
    // an unknown class, a child can't be created or read, or the description breaks the limits of one read
    // (ObjectDescriptionRead); the children added so far stay. A read past the stream's end throws
    // BitStream::EBufferUnderflow. The second form counts against, and records into, a read that the caller
    // keeps (the message interpreter, to clean up after a failure).
    bool ReadFromStream(MessageBitStream& stream, bool detailed, bool isChild);
    bool ReadFromStream(MessageBitStream& stream, bool detailed, bool isChild, ObjectDescriptionRead& read);

    // Events: the client listener (the parent's for event 9), then the object's observers of the id, then
    // the manager-wide observers of the id.
    void RaiseEvent(const GameObjectEvent& event);
    void RaiseEvent(int32_t eventId);

    // Queued commands: appended, then the queue is processed unless held.
    void PostEvent(int32_t type, int32_t first, int32_t second);
    // Processes queued commands in order until the queue is empty or the object is held; a held object
    // with commands left is scheduled with the manager.
    void ProcessQueuedEvents();
    // Removes every queued command of the type, keeping the order of the rest.
    void RemoveQueuedEvents(int32_t type);
    bool HasQueuedEvent(int32_t type) const;
    bool HasQueuedEvent(int32_t type, int32_t first) const;

    // Observer registrations on this object (through the manager's StartObservingObject and
    // StopObservingObject). RemoveObserver with all set removes the registration whatever its count; with
    // keepRecord set the observer's record stays (the observer is withdrawing its records itself).
    void AddObserver(GameObjectObserver* observer, int32_t eventId);
    void RemoveObserver(GameObjectObserver* observer, int32_t eventId, bool all = false,
                        bool keepRecord = false);

    // State queries and the state operations that need no state class of their own.
    bool IsCloaking() const { return mStates.IsPresent(kStateCloaking); }
    // The last progress the cloaking state reported; 0 without one.
    int32_t GetCloakingProgress() const;
    // When the class can cloak and no cloak runs: a cloaking state whose flag (disturbed) is the value.
    void StartCloaking(bool disturbed);
    void StopCloaking();
    // Ends a running cloak, or starts one with its flag clear when the class can cloak.
    virtual void ToggleCloaking();
    // The running cloak's level, reported when it changed.
    void SetCloakingLevel(int32_t level);
    bool IsAutoTargeting() const { return mStates.IsPresent(kStateAutoTargeting); }
    // A new automatic targeting of the object of that guid, replacing a running one; returns it.
    GameObjectState* StartAutoTargeting(uint16_t targetGuid);
    void StopAutoTargeting();
    // The guid of the auto-targeting state's related object; 0 without one.
    uint16_t GetAutoTargetGuid() const;
    bool IsDetected() const { return mStates.IsPresent(kStateDetected); }
    // A detection by the detector for the seconds (rounded; -1 for no end), added when none is present; the
    // present one restarts its time. Returns the detection.
    GameObjectState* SetDetected(uint16_t detectorGuid, float seconds);
    bool IsInfoSearching() const { return mStates.IsPresent(kStateInfoSearch); }
    // Adds a bot logic state, which steps a bot avatar once per update.
    void AddBotAIState();
    bool IsTraining() const { return mStates.IsPresent(kStateTraining); }
    // The mode of the training state; 0 without one.
    int32_t GetTrainingMode() const;
    // A mode other than 0 goes into the present training state, or a new one; 0 removes it. Returns the
    // training state (null for 0).
    GameObjectState* SetTrainingMode(int32_t mode);
    bool IsHacked() const { return mStates.IsPresent(kStateHacked); }
    // The empire of the object's hacked state; -1 without one. A capture terminal and its building answer
    // with the terminal's hack.
    virtual int32_t GetHackingEmpire() const;

    uint32_t mFlags = kFlagTimed;
    GameObjectManager* mManager = nullptr;
    ClientGameObject* mClientObject = nullptr;
    GameObjectListener* mClientListener = nullptr;
    ObserverRegistry mObservers;
    GameObject* mParent = nullptr;
    uint32_t mSlotIndex = 0;
    GameObject* mController = nullptr;
    GameObjectProperties* mProperties;
    uint16_t mGuid;
    GameObjectTypeId mTypeCode = kGameObjectTypeGeneric;
    std::list<GameObject*>::iterator mTypeListEntry{};
    int32_t mMapObjectId = 0;
    // What the creator passed to CreateGameObject (the map loader: a value of its object record).
    uintptr_t mCreationTag = 0;
    Vector3d mPosition;
    EulerAngles16 mOrientation;
    Vector3d mScale{1.0f, 1.0f, 1.0f};
    int32_t mEmpire = kEmpireNone;
    float mHealth;
    float mMaxHealth;
    // The clock's milliseconds when the health last changed or the object last left a parent.
    uint32_t mHealthTime = 0;
    float mTimedFlagCountdown = 0.0f;
    float mTimedFlagTime = 0.0f;
    std::vector<GameObject*> mChildren;
    std::vector<GameObject*> mControlledObjects;
    int32_t mChildCount = 0;
    std::vector<QueuedEvent> mEventQueue;
    GameObject* mLinkedObjectA = nullptr;
    GameObject* mLinkedObjectB = nullptr;
    int32_t mLinkValue = 0;
    Vector3d mPreviousPosition;
    Vector3d mPreviousVelocity;
    Vector3d mVelocity;
    GameObjectStateSet mStates{this};
    EulerAngles16 mAimAngles;
    Vector3d mAimOrigin;
    int32_t mPreviousEmpire = kEmpireNone;
    float mShieldStrength = 0.0f;
    GameObject* mInteractionObject = nullptr;
    std::set<int32_t> mMembership;
    bool mAutoRepairInactive = false;
    int32_t mAutoRepairDamageState = 0;

protected:
    // Observation through the manager (nothing without one).
    void Observe(GameObject* object, int32_t eventId);
    void StopObserving(GameObject* object, int32_t eventId);

private:
    // A drop of health keeps a running cloak down for the damage, in whole points.
    void AddCloakingDamage(float oldHealth, float newHealth);
    // The description of a child record's object, one level down in the read.
    bool ReadDescription(MessageBitStream& stream, bool detailed, bool isChild, ObjectDescriptionRead& read,
                         int depth);
    // Grows the slot vector to hold the slot.
    void GrowChildSlots(uint32_t slot);
    // After event 30: removes an occupant still in the slot (logged); false when the slot can't be freed or
    // holds the child itself.
    bool FreeSlotFor(GameObject* child, uint32_t slot, const char* source);
    // Whether the child sits in one of this object's slots as its parent says; logged when not.
    bool HoldsChild(const GameObject* child, const char* source) const;
    // Sets or clears bits of mFlags; true when that changed them.
    bool ChangeFlag(uint32_t bits, bool set);
};
