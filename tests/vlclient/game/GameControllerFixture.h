// The game controller over recording parts: a client object manager on the object model's test definitions
// that gives each object a recording client object, recording managers and HUD, a watched world client, a
// hand-driven clock and captured log lines. Everything the controller does to its neighbours is written into
// one journal, in order.
#pragma once

#include "../social/FakeVoiceControl.h"
#include "game_objects/definitions/AmmunitionProperties.h"
#include "game_objects/definitions/AvatarProperties.h"
#include "game_objects/definitions/BuildingProperties.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/GameProperties.h"
#include "game_objects/definitions/ImplantProperties.h"
#include "game_objects/definitions/InventoryObjectProperties.h"
#include "game_objects/definitions/LoadObjectProperties.h"
#include "game_objects/definitions/ProjectileProperties.h"
#include "game_objects/definitions/SpawnTubeProperties.h"
#include "game_objects/definitions/TerminalProperties.h"
#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/definitions/WeaponProperties.h"
#include "game_objects/model/GameObject.h"
#include "messages/ChatMessages.h"
#include "support/DefinitionsFixture.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/FakeTimerClock.h"
#include "testkit/MemoryFileSource.h"
#include "testkit/RecordingWorldEngine.h"
#include "testkit/vlclient/CachedDefinition.h"
#include "testkit/vlclient/FakeVorlaneGameParts.h"
#include "testkit/vlclient/StillClientObject.h"
#include "utils/CommandParser.h"
#include "utils/Resource.h"
#include "utils/Timer.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/BuildingPathManager.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/game/VorlaneGameParts.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/AvatarActionRecord.h"
#include "vlclient/objects/AvatarRole.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/VehicleRole.h"
#include "vlclient/objects/WeaponRole.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace gametest {

using Journal = std::vector<std::string>;

// A client object that writes what the controller does to it.
class RecordingClient final : public testkit::StillClientObject,
                              public WeaponRole,
                              public AvatarRole,
                              public VehicleRole {
public:
    // The journal is kept by reference and shared with all the other recorders, so it must outlive
    // this client.
    RecordingClient(GameObject* object, Journal& journal)
        : testkit::StillClientObject(object), m_journal(journal)
    {
    }
    // Goes from the generic object to its parent and from there to the parent's client object. The
    // result is null without a parent, and also when the parent's class was given no client
    // object.
    ClientGameObject* GetParent() override
    {
        return mObject->mParent != nullptr ? mObject->mParent->mClientObject : nullptr;
    }
    void GetPosition(Vector3d& out) override
    {
        // The object's position has another vector type, so it is copied one component at a time.
        const MessageVector p = mObject->GetPosition();
        out = {p.x, p.y, p.z};
    }
    void ShowTree() override { Note("ShowTree"); }
    void PlayPickupSound(GameObject* item) override { Note("PlayPickupSound " + std::to_string(item->GetGuid())); }
    void OnFootstep(int32_t amplified, int32_t walking) override
    {
        Note("OnFootstep " + std::to_string(amplified) + " " + std::to_string(walking));
    }
    // Fills in the object's own position and zero angles, then answers false to say that there is
    // no separate eye point.
    bool GetEyePoint(Vector3d& eye, EulerAngles16& angles) override
    {
        GetPosition(eye);
        angles = {};
        return false;
    }
    void SetControlled(bool controlled) override { Note(controlled ? "SetControlled 1" : "SetControlled 0"); }
    void EnsurePhysics() override { Note("EnsurePhysics"); }
    void ProcessControls(KeyMapManager&) override { Note("ProcessControls"); }
    void OnActionPressed(int32_t action) override { Note("OnActionPressed " + std::to_string(action)); }
    // Kept in a field and not written to the journal; a test reads the last point from there.
    void SetSeatSearchPoint(const Vector3d& point) override { seatSearchPoint = point; }
    uint32_t GetMovementState() override { return movementState; }
    Vector3d seatSearchPoint;
    void RefreshKeyMaps() override { Note("RefreshKeyMaps"); }
    GameObject* GetHeldObject() override { return held; }
    bool IsDriving() override { return driving; }
    // The weapon part, for the client objects of weapons.
    WeaponRole* AsWeapon() override { return mObject->IsKindOf(kGameObjectTypeWeapon) ? this : nullptr; }
    // Answers that there is no muzzle and leaves both output arguments as they were, so a caller
    // must look at the result first.
    bool GetMuzzle(Vector3d&, Matrix&) override { return false; }
    uint32_t GetFireDelayMs() override { return fireDelayMs; }
    bool IsCharging() override { return charging; }
    // Stores the state as well as noting it, because the controller asks IsCharging later: a
    // second shot during the charge has to find true here.
    void SetCharging(bool on) override
    {
        charging = on;
        Note(on ? "SetCharging 1" : "SetCharging 0");
    }
    Crosshair* GetCachedCrosshair() override { return nullptr; }
    void SetCachedCrosshair(Crosshair*) override {}
    const char* GetCrosshairName() override { return nullptr; }
    // Remembered so that IsPlacementValid gives back what was last set; no journal line is
    // written.
    void SetPlacementValid(bool valid) override { placementValid = valid; }
    bool IsPlacementValid() const override { return placementValid; }
    bool HidesAmmo() override { return false; }
    // to_string writes six decimals, so 0.3 seconds appears as "PlayFireAnimation 0.300000".
    void PlayFireAnimation(float seconds) override { Note("PlayFireAnimation " + std::to_string(seconds)); }
    // The avatar part, for the client objects of avatars.
    AvatarRole* AsAvatar() override { return mObject->IsKindOf(kGameObjectTypeAvatar) ? this : nullptr; }
    void Flinch() override { Note("Flinch"); }
    bool IsScoped() override { return false; }
    void MarkServerHeldChange() override { serverHeldChange = true; }
    // Reads the mark and clears it in one step. One mark therefore covers one held-object change,
    // and the next one counts as the player's.
    bool TakeServerHeldChange() override { return std::exchange(serverHeldChange, false); }
    void SetStasis(bool inStasis) override { Note(inStasis ? "SetStasis 1" : "SetStasis 0"); }
    bool GetFallValues(float&, float&, float&) override { return false; }
    void SetShortcut(const Shortcut&, int32_t) override {}
    void SetFavorites(int32_t, const std::u16string&, const std::string&, int32_t, int32_t) override {}
    void SetSearchCriteria(const std::array<uint8_t, 4>&) override {}
    // Hands out whatever the test put into launchPoint and reports success, so distances from the
    // launch are under the test's control.
    bool GetLaunchPoint(Vector3d& point) override
    {
        point = launchPoint;
        return true;
    }
    // What the server handlers ask of client objects.
    void FadeOut(float seconds, int32_t mode) override
    {
        // Gives, for example, "client 7 FadeOut 1.500000 2".
        Note("FadeOut " + std::to_string(seconds) + " " + std::to_string(mode));
    }
    void PlayHitReaction() override { Note("PlayHitReaction"); }
    void StopFiring() override { Note("StopFiring"); }
    void UseHolster(int32_t holster) override { Note("UseHolster " + std::to_string(holster)); }
    // The avatar's uses, written as the avatar's.
    bool UseObject(GameObject* vehicle) override
    {
        // Written without the "client" prefix that Note adds, so a test that picks lines by
        // "client 7" does not see these uses. A missing vehicle is written as "none".
        m_journal.push_back("avatar UseObject " + std::to_string(mObject->GetGuid()) + " " +
                            (vehicle != nullptr ? std::to_string(vehicle->GetGuid()) : "none"));
        return true;
    }
    bool UseItemOnObject(GameObject* target, GameObject* item, int32_t kind) override
    {
        // A full line reads "avatar UseItem 7 on 9 item 20 fired"; the last word appears for any
        // kind other than 0, and a null target or item becomes "none".
        m_journal.push_back("avatar UseItem " + std::to_string(mObject->GetGuid()) + " on " +
                            (target != nullptr ? std::to_string(target->GetGuid()) : "none") + " item " +
                            (item != nullptr ? std::to_string(item->GetGuid()) : "none") +
                            (kind != 0 ? " fired" : ""));
        return true;
    }
    // The record is a member, so the pointer is valid as long as this client is, and repeated
    // calls share the same record.
    AvatarActionRecord* GetActionRecord() override { return &actionRecord; }
    AvatarActionRecord actionRecord;
    void SetTalkIndicator(float value) override { Note("SetTalkIndicator " + std::to_string(value)); }
    void DropTrackedTarget() override { Note("DropTrackedTarget"); }
    void CancelPendingAction() override { Note("CancelPendingAction"); }
    bool IsLocallyControlled() override { return locallyControlled; }
    bool PlayEmote(int32_t emote) override
    {
        Note("PlayEmote " + std::to_string(emote));
        return true;
    }
    void StartRefuelEffect() override { Note("StartRefuelEffect"); }
    void StartUnloadEffect() override { Note("StartUnloadEffect"); }
    void SetTransferEffect(bool on) override { Note(on ? "SetTransferEffect 1" : "SetTransferEffect 0"); }
    void JoltByDamage(float amount) override { Note("JoltByDamage " + std::to_string(amount)); }
    // The vehicle part, for the client objects of vehicles.
    VehicleRole* AsVehicle() override { return mObject->IsKindOf(kGameObjectTypeVehicle) ? this : nullptr; }
    void SetBailControls(bool hasSpeed, float speed, bool hasTurn, float turn) override
    {
        // The two flags are written as 0 or 1 ahead of their values, as in "SetBailControls 1
        // 2.500000 0 0.000000". A value is written even when its flag is 0.
        Note("SetBailControls " + std::to_string(hasSpeed) + " " + std::to_string(speed) + " " +
             std::to_string(hasTurn) + " " + std::to_string(turn));
    }
    // One coordinate is written; a test that needs to tell silos apart should give them different
    // x values.
    void SetRefuelPoint(const Vector3d& silo) override { Note("SetRefuelPoint " + std::to_string(silo.x)); }
    int32_t GetSeatMountCount(ClientGameObject*) override { return -1; }
    // The flags are set to 0 even though no weapon is returned, so the caller does not read a
    // leftover value.
    ClientGameObject* GetSeatMountWeapon(ClientGameObject*, int32_t, uint32_t& flags) override
    {
        flags = 0;
        return nullptr;
    }
    bool GetMountAim(ClientGameObject*, WeaponMountAim&) override { return false; }
    bool IsPhysicsAtRest() override { return atRest; }
    void AttachCargo(GameObject* vehicle) override
    {
        Note("AttachCargo " + std::to_string(vehicle->GetGuid()));
    }
    void DetachCargo(GameObject* vehicle) override
    {
        Note("DetachCargo " + std::to_string(vehicle->GetGuid()));
    }
    void ResetCargoMounts() override { Note("ResetCargoMounts"); }
    int32_t GetShuttleState() override { return shuttleState; }
    // The state is stored before the line is written, so GetShuttleState returns the new value
    // from then on.
    void SetShuttleState(int32_t state) override
    {
        shuttleState = state;
        Note("SetShuttleState " + std::to_string(state));
    }
    void SetShuttleTimers(float first, float second) override
    {
        Note("SetShuttleTimers " + std::to_string(first) + " " + std::to_string(second));
    }
    void SetShuttleStartTime(float seconds) override
    {
        Note("SetShuttleStartTime " + std::to_string(seconds));
    }
    void RunShuttleStateChange() override { Note("RunShuttleStateChange"); }
    bool FadePackageEffect(const std::string& name, bool fadeIn, float seconds) override
    {
        Note("FadePackageEffect " + name + " " + std::to_string(fadeIn) + " " + std::to_string(seconds));
        return true;
    }

    // From here on come the answers a test may set by hand before the controller asks for them.
    // They are public on purpose and have fixed starting values where one is given.
    uint32_t movementState = 0;
    // Borrowed: the object manager owns the held object, and the test has to clear this if it
    // deletes that object first.
    GameObject* held = nullptr;
    bool charging = false;
    bool driving = false;
    bool placementValid = false;
    uint32_t fireDelayMs = 0;
    bool serverHeldChange = false;
    Vector3d launchPoint;
    bool locallyControlled = false;
    bool atRest = false;
    int32_t shuttleState = 15;

private:
    // Every line starts with "client", the guid and the call, such as "client 7 EnsurePhysics",
    // which is what the tests filter by. The guid is read from the generic object, so that object
    // must still exist.
    void Note(const std::string& what)
    {
        m_journal.push_back("client " + std::to_string(mObject->GetGuid()) + " " + what);
    }
    Journal& m_journal;
};

// The object manager of the tests: definitions from the fixture's database, a recording client object for
// every object of a class not listed in withoutClient, removal through the object model's late deletion.
class TestClientObjectManager final : public ClientGameObjectManager {
public:
    // The definitions are set here, before Initialize runs, so the property lookups have their
    // database from the start.
    TestClientObjectManager(ResourceDatabase& definitions, Journal& journal) : m_journal(journal)
    {
        mDefinitions = &definitions;
    }
    // Lets a test see when the controller deletes its object manager relative to its other
    // neighbours. The journal must therefore outlive the manager.
    ~TestClientObjectManager() override { m_journal.push_back("objects deleted"); }

    bool Initialize() override
    {
        m_journal.push_back("objects Initialize");
        return GameObjectManager::Initialize();
    }
    // Objects made by the client alone are not supported in these tests; callers get null.
    GameObject* CreateLocalGameObject(InternedName, const Vector3d&, const EulerAngles16&) override
    {
        return nullptr;
    }
    // The base class builds the generic object first and the recording client is attached
    // afterwards. Nothing is attached when the creation fails or the class is listed in
    // withoutClient.
    GameObject* CreateGameObject(InternedName className, uint16_t guid, uintptr_t tag) override
    {
        GameObject* object = GameObjectManager::CreateGameObject(className, guid, tag);
        if (object != nullptr && withoutClient.count(className.Text()) == 0) {
            auto client = std::make_unique<RecordingClient>(object, m_journal);
            // The object gets a plain pointer, while the map in the next line holds the ownership.
            object->mClientObject = client.get();
            // std::move is just a cast here; the pointer is moved by the assignment itself, after
            // client.get() has supplied the key.
            m_clients[client.get()] = std::move(client);
        }
        return object;
    }
    // Shorthand for the tests, with a plain class name and tag 0. It takes the same path as the
    // controller's own creations, and may return null as that does.
    GameObject* Create(const char* className, uint16_t guid)
    {
        return CreateGameObject(InternedName(className), guid, 0);
    }
    // Needs a living object with this guid whose client was made by CreateGameObject. Neither the
    // lookup nor the cast is checked, so it must not be used for classes in withoutClient or for
    // objects given another client by a test.
    RecordingClient* ClientOf(uint16_t guid)
    {
        return static_cast<RecordingClient*>(GetObject(guid)->mClientObject);
    }

    // The elapsed time is not used. The base's Update is where objects destroyed earlier are
    // really deleted, so tests call this after a removal.
    void Update(float) override
    {
        m_journal.push_back("objects Update");
        GameObjectManager::Update();
    }
    // The guid is written before the object is destroyed. DestroyGameObject leaves the deletion
    // itself to a later Update.
    void RemoveObject(GameObject* object, bool recursive) override
    {
        m_journal.push_back("objects RemoveObject " + std::to_string(object->GetGuid()));
        DestroyGameObject(object, recursive);
    }
    void Reset() override
    {
        m_journal.push_back("objects Reset");
        GameObjectManager::Reset();
    }
    // Erasing the entry deletes the recording client. An address that is not in the map, such as a
    // test's own client, is left alone.
    void ReleaseClientObject(ClientGameObject* client) override
    {
        m_clients.erase(client); // by address: a test may have given the object a client of its own
    }
    // Each of these getters passes its own cache to Lookup, and the type of that cache decides
    // which kind of properties is built.
    GameProperties* GetGlobalProperties(InternedName name) override { return Lookup(m_global, name); }
    GameObjectProperties* GetGameObjectProperties(InternedName name) override
    {
        return Lookup(m_generic, name);
    }
    AvatarProperties* GetAvatarProperties(InternedName name) override { return Lookup(m_avatars, name); }
    VehicleProperties* GetVehicleProperties(InternedName name) override { return Lookup(m_vehicles, name); }
    WeaponProperties* GetWeaponProperties(InternedName name) override { return Lookup(m_weapons, name); }
    InventoryObjectProperties* GetInventoryObjectProperties(InternedName name) override
    {
        return Lookup(m_inventory, name);
    }
    AmmunitionProperties* GetAmmunitionProperties(InternedName name) override { return Lookup(m_ammo, name); }
    ProjectileProperties* GetProjectileProperties(InternedName name) override
    {
        return Lookup(m_projectiles, name);
    }
    ImplantProperties* GetImplantProperties(InternedName name) override { return Lookup(m_implants, name); }
    BuildingProperties* GetBuildingProperties(InternedName name) override
    {
        return Lookup(m_buildings, name);
    }
    TerminalProperties* GetTerminalProperties(InternedName name) override
    {
        return Lookup(m_terminals, name);
    }
    SpawnTubeProperties* GetSpawnTubeProperties(InternedName name) override
    {
        return Lookup(m_spawnTubes, name);
    }

    // Class names, not guids. The set is read when an object is created, so a name added later
    // does not change objects that already exist.
    std::set<std::string> withoutClient;

private:
    // Shared by all the property getters: it takes the properties from the given cache, with the
    // fixture's database behind it, and the cache owns what it returns.
    template <class T> T* Lookup(std::map<InternedName, std::unique_ptr<T>>& cache, InternedName name)
    {
        return testkit::CachedDefinition(cache, *this, mDefinitions, name);
    }

    Journal& m_journal;
    // Owns the recording clients, keyed by the same address that the objects hold in
    // mClientObject, so ReleaseClientObject can find an entry without knowing the object.
    std::map<ClientGameObject*, std::unique_ptr<RecordingClient>> m_clients;
    // One map for each kind of properties, since a name can be asked for under more than one kind
    // and each needs its own object.
    std::map<InternedName, std::unique_ptr<GameProperties>> m_global;
    std::map<InternedName, std::unique_ptr<GameObjectProperties>> m_generic;
    std::map<InternedName, std::unique_ptr<AvatarProperties>> m_avatars;
    std::map<InternedName, std::unique_ptr<VehicleProperties>> m_vehicles;
    std::map<InternedName, std::unique_ptr<WeaponProperties>> m_weapons;
    std::map<InternedName, std::unique_ptr<InventoryObjectProperties>> m_inventory;
    std::map<InternedName, std::unique_ptr<AmmunitionProperties>> m_ammo;
    std::map<InternedName, std::unique_ptr<ProjectileProperties>> m_projectiles;
    std::map<InternedName, std::unique_ptr<ImplantProperties>> m_implants;
    std::map<InternedName, std::unique_ptr<BuildingProperties>> m_buildings;
    std::map<InternedName, std::unique_ptr<TerminalProperties>> m_terminals;
    std::map<InternedName, std::unique_ptr<SpawnTubeProperties>> m_spawnTubes;
};

// A manager of the social and map families that writes its calls under its name; the messages it is handed
// are not these tests' concern.
template <class Base> class RecordingManager : public Base {
public:
    // The name becomes the first word or words of each line, so managers built from this template
    // can be told apart in the shared journal.
    RecordingManager(Journal& journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
    // The body runs before the members are destroyed, so the name can still be read here.
    ~RecordingManager() override { m_journal.push_back(m_name + " deleted"); }
    // Note returns nothing, so the comma expression writes the line and then yields true: the
    // start-up goes on as if the manager had initialised.
    bool Initialize() override { return Note("Initialize"), true; }
    void Update(float) override { Note("Update"); }
    void Reset() override { Note("Reset"); }

private:
    // Joins the name and the call with a space, for example "outfits Update".
    void Note(const std::string& what) { m_journal.push_back(m_name + " " + what); }
    Journal& m_journal;
    std::string m_name;
};

// The squad manager's calls from the controller, under "squads"; it is handed no message here.
class RecordingSquadManager : public SquadManager {
public:
    // Written by hand and not from the template above, because this manager is driven through
    // BindSquadList and ResetSquad in place of Initialize and Reset.
    explicit RecordingSquadManager(Journal& journal) : m_journal(journal) {}
    ~RecordingSquadManager() override { m_journal.push_back("squads deleted"); }
    void BindSquadList() override { m_journal.push_back("squads BindSquadList"); }
    void Update(float) override { m_journal.push_back("squads Update"); }
    void ResetSquad() override { m_journal.push_back("squads ResetSquad"); }
    void HandleSquadReply(SquadMembershipResponseMessage&) override {}
    void HandleSquadEvent(SquadMemberEventMessage&) override {}
    void HandleSquadState(SquadStateMessage&) override {}
    void HandleWaypointEvent(SquadWaypointEventMessage&) override {}

private:
    Journal& m_journal;
};

// Adds no behaviour; it is the final class that CreateSquadManager makes, while its base stays
// open for a test that wants to override a handler.
class RecordingSquads final : public RecordingSquadManager {
public:
    using RecordingSquadManager::RecordingSquadManager;
};

class RecordingOutfits final : public RecordingManager<OutfitManager> {
public:
    // The fixed name is what tests filter by; the template does the recording and the handlers
    // below do nothing.
    explicit RecordingOutfits(Journal& journal) : RecordingManager(journal, "outfits") {}
    void HandleMembershipResponse(OutfitMembershipResponseMessage&) override {}
    void HandleOutfitEvent(OutfitEventMessage&) override {}
    void HandleMemberEvent(OutfitMemberEventMessage&) override {}
    void HandleMemberUpdate(OutfitMemberUpdateMessage&) override {}
    void HandleListEvent(OutfitListEventMessage&) override {}
};

class RecordingBattlePlans final : public RecordingManager<BattlePlanManager> {
public:
    // The name has a space in it, so a line reads "battle plans Update" and a filter must use both
    // words.
    explicit RecordingBattlePlans(Journal& journal) : RecordingManager(journal, "battle plans") {}
    void HandleMessage(BattlePlanMessage&) override {}
};

class RecordingLabels final : public NameLabelCanvas {
public:
    explicit RecordingLabels(Journal& journal) : m_journal(journal) {}
    ~RecordingLabels() override { m_journal.push_back("labels deleted"); }
    // Writes the line and reports success through the comma operator, so the controller carries on
    // with its start-up.
    bool Initialize() override { return m_journal.push_back("labels Initialize"), true; }
    void Reset() override { m_journal.push_back("labels Reset"); }
    // Not recorded, as it is asked for by object and frame and would fill the journal.
    void Draw(ClientGameObject*, float, bool) override {}

private:
    Journal& m_journal;
};

class RecordingHud final : public HUD {
public:
    explicit RecordingHud(Journal& journal) : m_journal(journal) {}
    // The HUD calls with an empty body leave no trace in the journal; a test that needs one of
    // them has to give it a line first.
    void SetFrameRate(float) override {}
    void SetFieldOfView(float) override {}
    void DrawIndicators(ClientGameObject*, bool) override {}
    void RefreshMouseInput(bool) override {}
    void ShowMouseCursor() override {}
    void UpdateArea() override {}
    void OnActionResult(bool, int32_t) override {}
    // Returns the key as it came, so key numbers in a test mean the same before and after the HUD.
    int32_t TranslateKey(int32_t key) override { return key; }
    void Attach(UIPage*) override {}
    void Detach() override {}
    void Update(uint32_t) override {}
    void UpdateFrame(float) override { m_journal.push_back("hud Update"); }
    void Reset() override { m_journal.push_back("hud Reset"); }
    void SetPing(int32_t milliseconds) override
    {
        m_journal.push_back("hud ping " + std::to_string(milliseconds) + " ms");
    }
    void ShowProgressBar(bool show, int32_t kind) override
    {
        m_journal.push_back("hud ShowProgressBar " + std::to_string(show) + " " + std::to_string(kind));
    }
    void SetProgress(int32_t kind, int32_t percent) override
    {
        m_journal.push_back("hud SetProgress " + std::to_string(kind) + " " + std::to_string(percent));
    }
    void PrintToChat(const UIString& text) override
    {
        // Copies the text character by character into a narrow string, which keeps plain ASCII;
        // test texts should stay within that.
        m_journal.push_back("hud chat " + std::string(text.begin(), text.end()));
    }
    void PrintLocalizedToChat(const char* key) override
    {
        // Writes the key and not its text, so the line does not depend on the string map.
        m_journal.push_back(std::string("hud chat key ") + key);
    }
    void AddChatMessage(ChatMessage& message) override
    {
        const std::u16string& name = message.GetName();
        const std::u16string& text = message.GetWideText();
        // The channel comes first as a number, then the sender and the text, for example "hud chat
        // 3 soldier: hello". The 16-bit characters are narrowed one by one, so this is exact for
        // ASCII.
        m_journal.push_back("hud chat " + std::to_string(message.GetChannel()) + " " +
                            std::string(name.begin(), name.end()) + ": " +
                            std::string(text.begin(), text.end()));
    }
    void OnDamageFeedback(float amount) override
    {
        // The cast drops the fraction, so 12.9 is written as "hud flash 12".
        m_journal.push_back("hud flash " + std::to_string(static_cast<int32_t>(amount)));
    }
    void OnDamage(uint16_t source, float amount, int32_t direction, bool refreshOnly) override
    {
        // The order is source, amount, direction, refresh flag: damage of 12.5 from guid 5 in
        // direction 2 gives "hud damage 5 12.500000 2 0".
        m_journal.push_back("hud damage " + std::to_string(source) + " " + std::to_string(amount) + " " +
                            std::to_string(direction) + " " + std::to_string(refreshOnly));
    }
    bool IsDamageFeedbackShown() override { return damageFeedbackShown; }
    void ShowSomeoneAttemptingHeal() override { m_journal.push_back("hud SomeoneAttemptingHeal"); }
    void ShowSomeoneAttemptingRepair() override { m_journal.push_back("hud SomeoneAttemptingRepair"); }
    void ShowCargoIsDismounting() override { m_journal.push_back("hud CargoIsDismounting"); }
    void ShowDeployingMessage() override { m_journal.push_back("hud Deploying"); }
    void ShowUndeployingMessage() override { m_journal.push_back("hud Undeploying"); }
    void ShowPlayerBound() override { m_journal.push_back("hud PlayerBound"); }
    void ShowPlayerUnbound() override { m_journal.push_back("hud PlayerUnbound"); }
    void ShowBuildingEmpireChange(const UIString& text, const char* key) override
    {
        // The text is narrowed as in PrintToChat. The key is appended as a C string, so it must
        // not be null.
        m_journal.push_back("hud BuildingEmpireChange " + std::string(text.begin(), text.end()) + " " + key);
    }
    void ShowDriverLinkDead(bool confirmed, const char* className, bool aircraft) override
    {
        // Both flags appear as 0 or 1 around the class name, as in "hud DriverLinkDead 1 buggy 0".
        // The class name must not be null, here and in the calls below.
        m_journal.push_back("hud DriverLinkDead " + std::to_string(confirmed) + " " + className + " " +
                            std::to_string(aircraft));
    }
    void ShowDriverLinkDeadHasParent(bool confirmed, const char* className) override
    {
        m_journal.push_back("hud DriverLinkDeadHasParent " + std::to_string(confirmed) + " " + className);
    }
    void ShowDriverParentLinkDead(bool confirmed, const char* className) override
    {
        m_journal.push_back("hud DriverParentLinkDead " + std::to_string(confirmed) + " " + className);
    }
    void ShowDriverParentBackInControl(const char* className) override
    {
        m_journal.push_back(std::string("hud DriverParentBackInControl ") + className);
    }
    void ShowVehicleIsNowLanding(const char* className) override
    {
        m_journal.push_back(std::string("hud VehicleIsNowLanding ") + className);
    }
    void ShowVehicleBadPositionBailingOccupants(const char* className) override
    {
        m_journal.push_back(std::string("hud VehicleBadPositionBailingOccupants ") + className);
    }
    void ShowMaxHealthAdjustment() override { m_journal.push_back("hud MaxHealthAdjustment"); }
    void ShowExclamationText(const char* key, int32_t holdMs) override
    {
        m_journal.push_back(std::string("hud exclamation ") + key + " " + std::to_string(holdMs));
    }

    // The answer to IsDamageFeedbackShown; a test sets it to false to see what the controller does
    // when the feedback is turned off.
    bool damageFeedbackShown = true;

private:
    Journal& m_journal;
};

// A world client whose connection counts as open; every message handed over is kept by its type.
class WatchedComm final : public VlComm {
public:
    // Claims an open connection without any network, so code that sends only while connected goes
    // on to Send.
    bool IsConnected() const override { return true; }
    // Takes the place of the network: the bytes are copied and success is reported. Declaring this
    // overload hides the base's other Send functions, so the using line below brings them back.
    bool Send(const uint8_t* data, int length, bool) override
    {
        // The first byte of a message is its type. An empty message is noted as -1, which no byte
        // value can equal, so types and messages keep the same length and index.
        types.push_back(length > 0 ? data[0] : -1);
        // The data is copied, as the caller's buffer may be reused after the call. A length of
        // zero or less gives an empty entry.
        messages.emplace_back(data, data + (length > 0 ? length : 0));
        return true;
    }
    using VlComm::Send;
    // Held as int and not as a byte, to leave room for the -1 of an empty message.
    std::vector<int> types;
    std::vector<std::vector<uint8_t>> messages;
};

class RecordingParts : public testkit::FakeVorlaneGameParts {
public:
    // All three arguments are kept by reference, so the journal, the database and the clock must
    // outlive these parts.
    RecordingParts(Journal& journal, ResourceDatabase& definitions, testkit::FakeTimerClock& clock)
        : m_journal(journal), m_definitions(definitions), m_clock(clock)
    {
    }
    void StartupStep(const char* label) override { m_journal.push_back(std::string("step ") + label); }
    // Kept apart from the journal, so trace texts do not disturb tests that compare journal lines.
    void Trace(const char* text) override { traces.push_back(text); }
    // This and the next few getters return what the test put into the fields below; the pointers
    // are null until then, so the controller runs without that neighbour.
    HUD* GetHud() override { return hud; }
    ClientZoneDataManager* GetZoneData() override { return zoneData; }
    VlComm* GetComm() override { return comm; }
    float GetNiceLevel() override { return niceLevel; }
    TimerClock& GetClock() override { return m_clock; }
    void ResetWorldViews() override { m_journal.push_back("world views Reset"); }
    // A queued map load sets the client's training option: the loads asked for, by their option.
    void SetTrainingOption(bool training) override { trainingOptions.push_back(training); }
    void PlaySound2D(const char* name) override { m_journal.push_back(std::string("sound ") + name); }
    void PlaySound3D(const char* name, const Vector3d& p, float range, float volume) override
    {
        // Of the position just x is written, then range and volume, each with six decimals.
        m_journal.push_back(std::string("sound3d ") + name + " " + std::to_string(p.x) + " " +
                            std::to_string(range) + " " + std::to_string(volume));
    }
    void CreateEffect(const char* name, const Vector3d& p, const int32_t angles[3]) override
    {
        // Writes x and the first of the three angles; the angles pointer is read without a check
        // and must not be null.
        m_journal.push_back(std::string("effect ") + name + " " + std::to_string(p.x) + " " +
                            std::to_string(angles[0]));
    }
    void RefreshMapBindPoints() override { m_journal.push_back("map RefreshBindPoints"); }
    void OnDropPodLaunchError(int32_t code) override
    {
        m_journal.push_back("map DropPodError " + std::to_string(code));
    }
    void ShowOKDialog(const char* key) override { m_journal.push_back(std::string("dialog ") + key); }
    void PlayFirstPersonEmote(int32_t emote) override
    {
        m_journal.push_back("first person emote " + std::to_string(emote));
    }
    VorlaneStringMap* GetStringMap() override { return &strings; }

    // Passes the ownership to the controller and keeps a plain pointer for the tests. The pointer
    // refers to the manager made last and is no longer valid once its controller is gone.
    std::unique_ptr<ClientGameObjectManager> CreateObjectManager() override
    {
        auto made = std::make_unique<TestClientObjectManager>(m_definitions, m_journal);
        objects = made.get();
        return made;
    }
    std::unique_ptr<SplashHitTester> CreateObjectRegistry() override
    {
        // An empty function means no registry at all, so the controller gets null unless a test
        // sets makeRegistry before making the game.
        return makeRegistry ? makeRegistry() : nullptr;
    }
    std::unique_ptr<NameLabelCanvas> CreateNameLabels(ClientGameObjectManager& objects) override
    {
        // A test can supply real labels here, built on the controller's own object manager. The
        // parameter hides the member of the same name, so the manager passed in is the one used.
        if (makeLabels)
            return makeLabels(objects);
        return std::make_unique<RecordingLabels>(m_journal);
    }
    // The voice control: the script's fake when a test gives one, else none (as on this platform).
    VoiceClientSetup GetVoiceClientSetup() override
    {
        VoiceClientSetup setup;
        // The function captures these parts and may be called long after this method has returned,
        // so the parts must live as long as the controller that holds it.
        setup.openControl = [this](platform::voice::NativeWindow, std::string& whyNot) {
            m_journal.push_back("voice OpenControl");
            // Set in both cases; the reason matters when the result is null, which is so as long
            // as no script is given.
            whyNot = "unavailable";
            // The fake is built on the test's script, which the test owns and must keep alive
            // while the control is in use.
            return voiceScript != nullptr ? std::make_unique<voicetest::FakeVoiceControl>(*voiceScript)
                                          : nullptr;
        };
        return setup;
    }
    std::unique_ptr<SquadManager> CreateSquadManager() override
    {
        return std::make_unique<RecordingSquads>(m_journal);
    }
    std::unique_ptr<OutfitManager> CreateOutfitManager() override
    {
        return std::make_unique<RecordingOutfits>(m_journal);
    }
    std::unique_ptr<BattlePlanManager> CreateBattlePlanManager() override
    {
        return std::make_unique<RecordingBattlePlans>(m_journal);
    }

    // Set by CreateObjectManager and null before the first controller is made; the controller owns
    // the manager.
    TestClientObjectManager* objects = nullptr;
    // Makes the name labels in place of the recording ones.
    std::function<std::unique_ptr<NameLabelCanvas>(ClientGameObjectManager&)> makeLabels;
    // Makes the object registry; none without it.
    std::function<std::unique_ptr<SplashHitTester>()> makeRegistry;
    // These three are borrowed. The test that sets one owns the object and has to keep it alive
    // while the controller may use it.
    HUD* hud = nullptr;
    ClientZoneDataManager* zoneData = nullptr;
    VlComm* comm = nullptr;
    float niceLevel = 0.0f;
    std::vector<std::string> traces;
    // One entry for each map load asked for, in order: the size gives the number of loads and each
    // value the option.
    std::vector<bool> trainingOptions;
    // An empty file source for the string map below. It has to be declared before strings, which
    // is initialised with it.
    testkit::MemoryFileSource noFiles;
    // The texts of the notices; the tests add the keys they read.
    VorlaneStringMap strings{noFiles};
    // Read when the voice control is opened, not when the setup is handed out, so a test may still
    // set it after making the game.
    voicetest::FakeVoiceScript* voiceScript = nullptr;

private:
    Journal& m_journal;
    ResourceDatabase& m_definitions;
    testkit::FakeTimerClock& m_clock;
};

// The classes: "soldier" (avatar), "buggy" (vehicle), "rifle" (weapon), "crate" (generic), and the
// projectiles "shot" (armed 5 units from its launch), "bomb" (as "shot", with an area of
// damage) and "tracer" (as "shot", tracked).
class GameControllerTest : public ::testing::Test {
protected:
    GameControllerTest()
    {
        // The tests create objects by these names, and the "type" value decides which kind of
        // object a name gives.
        definitions.Define("soldier").Set("type", "avatar");
        definitions.Define("buggy").Set("type", "vehicle");
        definitions.Define("rifle").Set("type", "weapon");
        definitions.Define("crate").Set("type", "generic");
        definitions.Define("shot")
            .Set("type", "projectile")
            .Set("lifespan", "2")
            .Set("minimum_detonation_distance", "5");
        // The second argument names the definition to build on: the lifespan of 2 and the arming
        // distance of 5 come from "shot", and just the difference is set here.
        definitions.Define("bomb", "shot").Set("damage_type", "1");
        definitions.Define("tracer", "shot").Set("exists_on_remote_clients", "true");
        // Left without values: the definition has to exist so that the global properties can be
        // found, and their defaults will do.
        definitions.Define("game_properties");
        // The order matters. The fake clock is set first, then a timer left by an earlier test is
        // destroyed, so that the Instance call below makes a new one on the fake clock.
        Timer::SetInstanceClock(&clock);
        Timer::Destroy();
        Timer::Instance();
        // A program run earlier in this process leaves its map's building paths in the process-wide
        // manager, where the controller's places action would find them.
        testkit::RecordingWorldEngine noEngine;
        // Extracting from no input leaves the manager empty, so the tests do not depend on what
        // ran before them in the same process.
        BuildingPathManager::Instance().ExtractPaths({}, noEngine, "");
    }
    ~GameControllerTest() override
    {
        // The controller goes first, while the timer, the parts and the journal its neighbours
        // write to still exist. The clock is taken away last, so no later timer is made on a clock
        // that has ended with this fixture.
        game.reset();
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
    }
    void MakeGame()
    {
        // Not done in the constructor, so a test can change the parts first or build a controller
        // class of its own instead.
        game = std::make_unique<VorlaneGame>(parts);
        // Start-up writes many lines; clearing them leaves a test with just what it causes itself.
        // A test of the start-up has to make its controller without this helper.
        journal.clear();
    }
    // Needs a controller to have been made from parts, by MakeGame or directly; before that the
    // pointer is null.
    TestClientObjectManager& Objects() { return *parts.objects; }
    // Hands the controller the message as the world client would: packed, then unpacked from its bytes.
    template <class M> void DeliverMessage(M& sent)
    {
        // Packing writes into the message, which is why it is taken by a non-const reference.
        sent.Pack();
        // A second, default-made message takes the bytes, so a field that is lost in packing or
        // unpacking shows up as a wrong result in the test.
        M received;
        // A failed ASSERT leaves this helper and not the test, so the controller gets no half-read
        // message but the test's next lines still run.
        ASSERT_TRUE(received.UnpackFrom(sent.GetBytes(), sent.GetByteLength()));
        game->OnReceive(received);
    }
    template <class M, class... Args> void Deliver(Args&&... args)
    {
        // Builds the message from the arguments and names it, since DeliverMessage cannot take a
        // temporary.
        M sent(std::forward<Args>(args)...);
        DeliverMessage(sent);
    }
    // Sets the absolute time and does not add to it; to step forward, a test adds to the timer's
    // present value.
    void SetNow(uint32_t ms) { Timer::Instance()->SetMilliseconds(ms); }
    // The journal's lines that start with the prefix, in order.
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        // Filters a copy, so the journal stays whole and can be searched again with another
        // prefix.
        std::vector<std::string> lines;
        // rfind with position 0 can match at the very start alone, which makes it a starts-with
        // test. The prefix may end inside a word: "client 2" also picks the lines of client 20.
        for (const std::string& line : journal)
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    // The order of these members matters: clock, definitions and journal come before parts, which
    // is built from them, and are destroyed after it.
    testkit::FakeTimerClock clock;
    testkit::CapturingLogSink log;
    CommandParser commands;
    testkit::DefinitionsFixture definitions;
    Journal journal;
    RecordingParts parts{journal, definitions.Database(), clock};
    // Declared last, and so would be destroyed first, but the destructor already resets it by hand
    // because the timer must outlive it.
    std::unique_ptr<VorlaneGame> game;
};

} // namespace gametest
