// The game controller's crosshair: the probe ray, the lock-on candidate and its reports to the server, the
// target line and the reticle's colour and hit marker, over scripted rays, cone queries and client objects.
#include "GameControllerFixture.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/spatial/RaytraceFactory.h"
#include "game_objects/definitions/AmmunitionProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/TargetingStates.h"
#include "game_objects/model/Weapon.h"
#include "messages/CombatReportMessages.h"
#include "testkit/vlclient/CachedDefinition.h"
#include "utils/SinCosTables.h"
#include "vlclient/game/CrosshairObjectQueries.h"
#include "vlclient/game/RaytraceQueries.h"
#include "vlclient/hud/Crosshair.h"
#include "vlclient/objects/VehicleRole.h"
#include "vlclient/objects/WeaponRole.h"

#include <cfloat>

namespace gametest {
namespace {

// A reticle that keeps every colour it is given.
class ReticleProbe final : public Crosshair {
public:
    void SetColor(const UIColor& color) override { colors.push_back(color); }
    std::vector<UIColor> colors;
};

// A client object of the tests: placed where its game object is, with a name, a held object, a reticle and
// the weapons of the seats it offers.
class AimClient final : public testkit::StillClientObject, public WeaponRole, public VehicleRole {
public:
    using StillClientObject::StillClientObject;
    ClientGameObject* GetParent() override
    {
        return mObject->mParent != nullptr ? mObject->mParent->mClientObject : nullptr;
    }
    void GetPosition(Vector3d& out) override
    {
        const MessageVector p = mObject->GetPosition();
        out = {p.x, p.y, p.z};
    }
    std::u16string GetDisplayName() override { return name; }
    GameObject* GetHeldObject() override { return held; }
    Crosshair* GetCachedCrosshair() override { return reticle; }
    void SetCachedCrosshair(Crosshair*) override {}
    const char* GetCrosshairName() override { return nullptr; }
    void SetPlacementValid(bool valid) override { placementValid = valid; }
    bool IsPlacementValid() const override { return placementValid; }
    // The weapon part: crosshair and placement kept, the rest idle.
    WeaponRole* AsWeapon() override { return this; }
    bool GetMuzzle(Vector3d&, Matrix&) override { return false; }
    uint32_t GetFireDelayMs() override { return 0; }
    bool IsCharging() override { return false; }
    void SetCharging(bool) override {}
    bool HidesAmmo() override { return false; }
    void StopFiring() override {}
    VehicleRole* AsVehicle() override { return this; }
    bool GetMountAim(ClientGameObject*, WeaponMountAim&) override { return false; }
    void SetBailControls(bool, float, bool, float) override {}
    void SetRefuelPoint(const Vector3d&) override {}
    int32_t GetSeatMountCount(ClientGameObject*) override { return static_cast<int32_t>(seatWeapons.size()); }
    ClientGameObject* GetSeatMountWeapon(ClientGameObject*, int32_t mount, uint32_t& flags) override
    {
        flags = seatWeapons[mount].second;
        return seatWeapons[mount].first;
    }

    std::u16string name = u"Bob";
    GameObject* held = nullptr;
    Crosshair* reticle = nullptr;
    bool placementValid = false;
    std::vector<std::pair<ClientGameObject*, uint32_t>> seatWeapons;
};

class ScriptedQueries final : public CrosshairObjectQueries {
public:
    void FindObjectsInCone(const Vector3d& position, const EulerAngles16&, float halfAngle, float range,
                           std::vector<ClientGameObject*>& out) override
    {
        conePosition = position;
        coneHalfAngle = halfAngle;
        coneRange = range;
        out.insert(out.end(), inCone.begin(), inCone.end());
    }
    float GetMaxInspectDistance(ClientGameObject& object) override
    {
        return inspectDistance.count(&object) != 0 ? inspectDistance[&object] : FLT_MAX;
    }
    bool IsNameVisible(ClientGameObject& object) override { return hiddenNames.count(&object) == 0; }
    uint32_t GetStateTimeMs(ClientGameObject& object) override { return stateTimes[&object]; }

    std::vector<ClientGameObject*> inCone;
    Vector3d conePosition;
    float coneHalfAngle = 0.0f;
    float coneRange = 0.0f;
    std::map<ClientGameObject*, float> inspectDistance;
    std::set<ClientGameObject*> hiddenNames;
    std::map<ClientGameObject*, uint32_t> stateTimes;
};

// The object manager of these tests: definitions of every kind the crosshair meets (ammunition and flight
// vehicles besides the controller fixture's), the client objects owned by the test.
class AimObjectManager final : public ClientGameObjectManager {
public:
    explicit AimObjectManager(ResourceDatabase& definitions) { mDefinitions = &definitions; }
    // The object model's own initialization and creation: the test makes the client objects.
    bool Initialize() override { return GameObjectManager::Initialize(); }
    GameObject* CreateGameObject(InternedName className, uint16_t guid, uintptr_t tag) override
    {
        return GameObjectManager::CreateGameObject(className, guid, tag);
    }
    GameObject* CreateLocalGameObject(InternedName, const Vector3d&, const EulerAngles16&) override
    {
        return nullptr;
    }
    void Update(float) override { GameObjectManager::Update(); }
    void RemoveObject(GameObject* object, bool recursive) override { DestroyGameObject(object, recursive); }
    void ReleaseClientObject(ClientGameObject*) override {}
    GameProperties* GetGlobalProperties(InternedName name) override { return Lookup(m_global, name); }
    GameObjectProperties* GetGameObjectProperties(InternedName name) override
    {
        return Lookup(m_generic, name);
    }
    AvatarProperties* GetAvatarProperties(InternedName name) override { return Lookup(m_avatars, name); }
    VehicleProperties* GetVehicleProperties(InternedName name) override { return Lookup(m_vehicles, name); }
    WeaponProperties* GetWeaponProperties(InternedName name) override { return Lookup(m_weapons, name); }
    AmmunitionProperties* GetAmmunitionProperties(InternedName name) override { return Lookup(m_ammo, name); }
    ProjectileProperties* GetProjectileProperties(InternedName name) override
    {
        return Lookup(m_projectiles, name);
    }

private:
    template <class T> T* Lookup(std::map<InternedName, std::unique_ptr<T>>& cache, InternedName name)
    {
        return testkit::CachedDefinition(cache, *this, mDefinitions, name);
    }

    std::map<InternedName, std::unique_ptr<GameProperties>> m_global;
    std::map<InternedName, std::unique_ptr<GameObjectProperties>> m_generic;
    std::map<InternedName, std::unique_ptr<AvatarProperties>> m_avatars;
    std::map<InternedName, std::unique_ptr<VehicleProperties>> m_vehicles;
    std::map<InternedName, std::unique_ptr<WeaponProperties>> m_weapons;
    std::map<InternedName, std::unique_ptr<AmmunitionProperties>> m_ammo;
    std::map<InternedName, std::unique_ptr<ProjectileProperties>> m_projectiles;
};

// The parts with a camera, scripted immediate rays (a hit on hitGuid, none while it is negative), the cone
// query and the options the crosshair reads.
class AimParts final : public RecordingParts {
public:
    using RecordingParts::RecordingParts;
    bool GetCamera(Vector3d& position, EulerAngles16& angles) override
    {
        position = camera;
        angles = cameraAngles;
        return true;
    }
    RaytraceTask* Raytrace(const Vector3d& from, const Vector3d& to, int32_t ignoreGuid,
                           int32_t flags) override
    {
        rays.push_back({from, to, ignoreGuid, flags});
        if (hitGuid < 0)
            return nullptr;
        task.Begin(from, to, flags);
        task.RecordHit(to, 0.0f);
        task.hitGuid = hitGuid;
        return &task;
    }
    CrosshairObjectQueries* GetCrosshairQueries() override { return scripted ? &queries : nullptr; }
    bool IsLatencyShown() override { return latencyShown; }
    uint32_t GetClientOptionFlags() override { return optionFlags; }
    bool IsFreeCamera() override { return freeCamera; }
    bool IsWorldConnected() override { return true; }
    std::unique_ptr<ClientGameObjectManager> CreateObjectManager() override
    {
        auto made = std::make_unique<AimObjectManager>(*definitionsDatabase);
        aimObjects = made.get();
        return made;
    }

    struct Ray {
        Vector3d from, to;
        int32_t ignoreGuid, flags;
    };
    Vector3d camera;
    EulerAngles16 cameraAngles;
    std::vector<Ray> rays;
    int32_t hitGuid = -1;
    RaytraceTask task;
    ScriptedQueries queries;
    bool scripted = true;
    bool latencyShown = false;
    uint32_t optionFlags = 0;
    bool freeCamera = false;
    ResourceDatabase* definitionsDatabase = nullptr;
    AimObjectManager* aimObjects = nullptr;
};

// The player (1, TR, at the origin) holds a launcher (2) loaded with lock-on missiles (3); a rifle (4) lies
// about. Targets: a light soldier (10), a heavy soldier (11), a buggy (12) and a jet (13), each with a
// soldier aboard (14, 15), and a crate (16); all NC, 100 ahead along x unless moved.
class GameCrosshairTest : public GameControllerTest {
protected:
    GameCrosshairTest()
    {
        BuildSinCosTables();
        definitions.Define("jet").Set("type", "flightvehicle");
        definitions.Define("launcher").Set("type", "weapon").Set("firemode0_ammo_types", "lock_ammo");
        definitions.Define("mine_layer").Set("type", "weapon").Set("deployable_is_active", "true");
        definitions.Define("lock_ammo").Set("type", "ammunition").Set("projectile", "missile");
        definitions.Define("missile")
            .Set("type", "projectile")
            .Set("autolock_angle", "10")
            .Set("autolock_range", "300")
            .Set("autolock_activate_duration", "0.5")
            .Set("autolock_deactivate_duration", "1.5");
        aimParts.definitionsDatabase = &definitions.Database();
        game = std::make_unique<VorlaneGame>(aimParts);
        aimParts.hud = &hud;
        aimParts.comm = &comm;
        comm.Init(false);

        player = Make("soldier", 1, 0);
        launcher = static_cast<Weapon*>(Make("launcher", 2, 0));
        launcher->AddChild(Make("lock_ammo", 3, 0), 0);
        rifle = static_cast<Weapon*>(Make("rifle", 4, 0));
        Client(player).held = launcher;
        missile = Objects().GetProjectileProperties(InternedName("missile"));

        light = Make("soldier", 10, 1);
        heavy = Make("soldier", 11, 1);
        static_cast<Avatar*>(heavy)->mArmorType = 2;
        buggy = Make("buggy", 12, 1);
        jet = Make("jet", 13, 1);
        buggy->AddChild(Make("soldier", 14, 1), 0);
        jet->AddChild(Make("soldier", 15, 1), 0);
        crate = Make("crate", 16, 1);
        for (GameObject* target : {light, heavy, buggy, jet, crate})
            target->SetPosition({100.0f, 0.0f, 0.0f});
        game->SetPlayerObject(1);
        journal.clear();
    }
    ~GameCrosshairTest() override
    {
        game.reset();
        aimParts.hud = nullptr;
    }

    AimObjectManager& Objects() { return *aimParts.aimObjects; }
    GameObject* Make(const char* className, uint16_t guid, int32_t empire)
    {
        GameObject* object = Objects().CreateGameObject(InternedName(className), guid, 0);
        object->SetEmpire(empire);
        clients.push_back(std::make_unique<AimClient>(object));
        object->mClientObject = clients.back().get();
        return object;
    }
    static AimClient& Client(GameObject* object) { return *static_cast<AimClient*>(object->mClientObject); }
    void Aim(std::vector<GameObject*> targets)
    {
        aimParts.queries.inCone.clear();
        for (GameObject* target : targets)
            aimParts.queries.inCone.push_back(target->mClientObject);
    }
    GameObject* Tracked() const
    {
        return game->GetTrackedTarget() != nullptr ? game->GetTrackedTarget()->GetGameObject() : nullptr;
    }
    // The tracked-target reports sent so far, as "detector:guids" (guids joined by commas).
    std::vector<std::string> Reports() const
    {
        std::vector<std::string> reports;
        for (const auto& bytes : comm.messages) {
            ObjectDetectedMessage message;
            if (!message.UnpackFrom(bytes.data(), static_cast<int>(bytes.size())))
                continue;
            std::string text = std::to_string(message.GetDetectorGuid()) + "/" +
                               std::to_string(message.GetSenderGuid()) + " kind " +
                               std::to_string(message.GetDetectionType()) + ":";
            for (size_t i = 0; i < message.GetDetectedCount(); ++i)
                text += (i != 0 ? "," : "") + std::to_string(message.GetDetected(i));
            reports.push_back(text);
        }
        return reports;
    }
    std::string Line() const
    {
        const UIString& line = game->GetTargetLine();
        return std::string(line.begin(), line.end());
    }
    GOS_IsTargeting* StartLockOn()
    {
        auto* state = new GOS_IsTargeting();
        player->mStates.AddState(state);
        return state;
    }

    AimParts aimParts{journal, definitions.Database(), clock};
    RecordingHud hud{journal};
    WatchedComm comm;
    std::vector<std::unique_ptr<AimClient>> clients;
    GameObject* player = nullptr;
    Weapon* launcher = nullptr;
    Weapon* rifle = nullptr;
    ProjectileProperties* missile = nullptr;
    GameObject *light = nullptr, *heavy = nullptr, *buggy = nullptr, *jet = nullptr, *crate = nullptr;
};

TEST_F(GameCrosshairTest, AutolockFlagsChooseWhatTheNearestObjectLocksOn)
{
    constexpr uint32_t kLock = ProjectileProperties::kFlagAutolock;
    constexpr uint32_t kHeavy = ProjectileProperties::kFlagAutolockHeavy;
    constexpr uint32_t kSoldier = ProjectileProperties::kFlagAutolockSoldier;
    constexpr uint32_t kVehicle = ProjectileProperties::kFlagAutolockVehicle;
    constexpr uint32_t kFlight = ProjectileProperties::kFlagAutolockFlightVehicle;
    GameObject* inBuggy = buggy->GetChildAt(0);
    GameObject* inJet = jet->GetChildAt(0);
    const struct {
        uint32_t flags;
        GameObject* aimed;
        GameObject* locked;
    } cases[] = {
        {kLock | kHeavy, light, nullptr},
        {kLock | kHeavy, heavy, heavy},
        {kLock | kSoldier, light, light},
        {kLock | kSoldier, heavy, heavy},
        {kLock | kHeavy | kSoldier, light, light},
        {kHeavy | kSoldier, heavy, nullptr}, // the ammunition can't lock at all
        {kLock | kVehicle, buggy, buggy},
        {kLock | kVehicle, jet, nullptr},
        {kLock | kFlight, jet, jet},
        {kLock | kFlight, buggy, nullptr},
        // A seated soldier is locked through its vehicle, by the vehicle's flags alone.
        {kLock | kSoldier, inBuggy, nullptr},
        {kLock | kVehicle, inBuggy, buggy},
        {kLock | kFlight, inJet, jet},
        {kLock | kVehicle, inJet, nullptr},
        {kLock | kSoldier | kVehicle | kFlight | kHeavy, crate, nullptr},
    };
    for (const auto& c : cases) {
        missile->projectile_flags = c.flags;
        Aim({c.aimed});
        game->UpdateHeldWeapon(launcher);
        EXPECT_EQ(Tracked(), c.locked) << "flags " << c.flags << " aimed at " << c.aimed->GetGuid();
    }
    EXPECT_FLOAT_EQ(aimParts.queries.coneHalfAngle, 10.0f);
    EXPECT_FLOAT_EQ(aimParts.queries.coneRange, 300.0f);
}

TEST_F(GameCrosshairTest, OnlyTheNearestObjectOfTheRegionInSightIsLocked)
{
    missile->projectile_flags =
        ProjectileProperties::kFlagAutolock | ProjectileProperties::kFlagAutolockSoldier;
    aimParts.camera = {0.0f, 0.0f, 0.0f};
    GameObject* shot = Make("shot", 20, 1);
    GameObject* elsewhere = Make("soldier", 21, 1);
    Client(elsewhere).SetRegion(7);
    shot->SetPosition({5.0f, 0.0f, 0.0f});
    elsewhere->SetPosition({6.0f, 0.0f, 0.0f});
    light->SetPosition({50.0f, 0.0f, 0.0f});
    heavy->SetPosition({40.0f, 0.0f, 0.0f});
    crate->SetPosition({30.0f, 0.0f, 0.0f});

    // Projectiles and other regions are passed over; the crate is nearest and can't be locked, so nothing is.
    Aim({light, shot, elsewhere, crate, heavy});
    game->UpdateHeldWeapon(launcher);
    EXPECT_EQ(Tracked(), nullptr);
    EXPECT_TRUE(aimParts.rays.empty()) << "no ray for an object that does not qualify";

    // Of the soldiers the nearer one, if the ray from the player reaches it.
    Aim({light, shot, elsewhere, heavy});
    aimParts.hitGuid = 16; // the crate stands in the way
    game->UpdateHeldWeapon(launcher);
    EXPECT_EQ(Tracked(), nullptr);
    ASSERT_EQ(aimParts.rays.size(), 1u);
    EXPECT_EQ(aimParts.rays[0].ignoreGuid, 1);
    EXPECT_EQ(aimParts.rays[0].flags, 15);
    EXPECT_FLOAT_EQ(aimParts.rays[0].to.x, heavy->GetSphereCenter().x);
    for (int32_t hit : {11, -1}) { // a hit on the target itself or no hit at all
        aimParts.hitGuid = hit;
        game->UpdateHeldWeapon(launcher);
        EXPECT_EQ(Tracked(), heavy) << hit;
    }

    // A cloaking target, and with "autolock_iff" one of the player's own empire, are not locked.
    heavy->mStates.SetState(kStateCloaking, true);
    game->UpdateHeldWeapon(launcher);
    EXPECT_EQ(Tracked(), nullptr);
    heavy->mStates.RemoveState(kStateCloaking);
    missile->projectile_flags |= ProjectileProperties::kFlagAutolockIff;
    heavy->SetEmpire(0);
    game->UpdateHeldWeapon(launcher);
    EXPECT_EQ(Tracked(), nullptr);
    heavy->SetEmpire(2);
    game->UpdateHeldWeapon(launcher);
    EXPECT_EQ(Tracked(), heavy);

    // A free camera, a held weapon without lock-on and a launcher without ammunition lock nothing.
    aimParts.freeCamera = true;
    game->UpdateHeldWeapon(launcher);
    EXPECT_EQ(Tracked(), nullptr);
    aimParts.freeCamera = false;
    game->UpdateHeldWeapon(rifle);
    EXPECT_EQ(Tracked(), nullptr);
    launcher->RemoveChild(launcher->GetChildAt(0));
    game->UpdateHeldWeapon(launcher);
    EXPECT_EQ(Tracked(), nullptr);
}

TEST_F(GameCrosshairTest, TheTrackedTargetIsReportedOnChangeAndAgainEveryTwoAndAHalfSecondsWhileLocking)
{
    ClientGameObject* target = heavy->mClientObject;
    // Without the lock-on state only a change is reported, a lock given up with an empty list.
    for (int step = 0; step < 400; ++step)
        game->SetTrackedTarget(target);
    game->SetTrackedTarget(nullptr);
    game->SetTrackedTarget(nullptr);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"1/1 kind 1:11", "1/1 kind 1:"}));

    // With it, the same target goes out again once the timer passes 2.5 s: every 150th fixed step.
    GOS_IsTargeting* lockOn = StartLockOn();
    comm.messages.clear();
    std::vector<int> reportSteps;
    for (int step = 0; step < 460; ++step) {
        const size_t before = comm.messages.size();
        game->SetTrackedTarget(target);
        if (comm.messages.size() != before)
            reportSteps.push_back(step);
    }
    ASSERT_EQ(reportSteps.size(), 4u);
    EXPECT_EQ(reportSteps.front(), 0);
    for (size_t i = 1; i < reportSteps.size(); ++i)
        EXPECT_NEAR((reportSteps[i] - reportSteps[i - 1]) * VorlaneGame::kFixedStep, 2.5f, 0.02f) << i;
    EXPECT_EQ(lockOn->GetRelatedObject(), heavy) << "the lock-on state follows the target";
    // No target is never re-sent.
    comm.messages.clear();
    for (int step = 0; step < 400; ++step)
        game->SetTrackedTarget(nullptr);
    EXPECT_EQ(Reports(), std::vector<std::string>{"1/1 kind 1:"});

    // A weapon that can't lock drops the target at its next fixed step, and it is reported no more.
    game->SetTrackedTarget(target);
    missile->projectile_flags = 0;
    comm.messages.clear();
    for (int step = 0; step < 400; ++step)
        game->UpdateHeldWeapon(launcher);
    EXPECT_EQ(Reports(), std::vector<std::string>{"1/1 kind 1:"});
}

TEST_F(GameCrosshairTest, TheTargetLineNamesTheObjectWithItsDistanceInTheWeaponsRangeOrTheUseReachColour)
{
    aimParts.strings.Parse("@InspectObject=%1 %2\n@TrackObject=Tracking %1 %2\n");
    aimParts.camera = {0.0f, 0.0f, 0.0f};
    AimClient& target = Client(light);
    light->SetPosition({20.0f, 0.0f, 0.0f});
    Client(player).held = rifle;
    rifle->mRange = 20.0f;
    game->UpdateUseTarget(&target);
    EXPECT_EQ(Line(), "Bob \\#FF0000[20.0m]") << "at exactly the weapon's range";
    rifle->mRange = 20.01f;
    game->UpdateUseTarget(&target);
    EXPECT_EQ(Line(), "Bob \\#00FF00[20.0m]");
    Client(player).held = nullptr;
    game->UpdateUseTarget(&target);
    EXPECT_EQ(Line(), "Bob \\#FF0000[20.0m]") << "no weapon, out of the use key's reach";
    // Without a weapon the colour says whether the use key reaches him: a soldier answers it within the
    // players' interaction range, 1.5.
    light->SetPosition({1.4f, 0.0f, 0.0f});
    game->UpdateUseTarget(&target);
    EXPECT_EQ(Line(), "Bob \\#00FF00[1.4m]") << "no weapon, within the use key's reach";
    light->SetPosition({20.0f, 0.0f, 0.0f});

    // The state's age while latencies are shown, and the invulnerable mark, for avatars only.
    SetNow(10000);
    aimParts.latencyShown = true;
    const struct {
        uint32_t stateTime;
        const char* expected;
    } ages[] = {{9500, "Bob \\#FF0000[20.0m] \\#00FF00500ms"}, {9499, "Bob \\#FF0000[20.0m] \\#FF0000501ms"}};
    for (const auto& age : ages) {
        aimParts.queries.stateTimes[&target] = age.stateTime;
        game->UpdateUseTarget(&target);
        EXPECT_EQ(Line(), age.expected);
    }
    target.SetClientFlags(0x100, true);
    game->UpdateUseTarget(&target);
    EXPECT_EQ(Line(), "Bob \\#FF0000[20.0m] \\#FF0000501ms\\#FF0000(Invulnerable)");
    Client(crate).name = u"Crate";
    game->UpdateUseTarget(crate->mClientObject);
    EXPECT_EQ(Line(), "Crate \\#FF0000[100.0m]");
    // A name is outside text: its escapes are made inert, the distance's colour is kept.
    Client(crate).name = u"Cr\\#00FF00ate";
    game->UpdateUseTarget(crate->mClientObject);
    EXPECT_EQ(Line(), "Cr\\\\#00FF00ate \\#FF0000[100.0m]");

    // The tracked target has its own template.
    aimParts.latencyShown = false;
    target.SetClientFlags(0x100, false);
    game->SetTrackedTarget(&target);
    game->UpdateUseTarget(&target);
    EXPECT_EQ(Line(), "Tracking Bob \\#FF0000[20.0m]");
}

TEST_F(GameCrosshairTest, TheTargetLineIsHiddenForWhatThePlayerCantInspect)
{
    aimParts.strings.Parse("@InspectObject=%1 %2\n");
    AimClient& enemy = Client(light);
    AimClient& friendly = Client(Make("soldier", 30, 0));
    friendly.GetGameObject()->SetPosition({100.0f, 0.0f, 0.0f});

    aimParts.queries.hiddenNames = {&enemy, &friendly};
    game->UpdateUseTarget(&enemy);
    EXPECT_EQ(Line(), "") << "an enemy whose name is not shown";
    game->UpdateUseTarget(&friendly);
    EXPECT_EQ(Line(), "Bob \\#FF0000[100.0m]") << "the player's own empire is always named";
    aimParts.queries.hiddenNames.clear();
    light->mStates.SetState(kStateCloaking, true);
    game->UpdateUseTarget(&enemy);
    EXPECT_EQ(Line(), "") << "a cloaking enemy";
    light->mStates.RemoveState(kStateCloaking);

    aimParts.queries.inspectDistance[&enemy] = 99.9f;
    game->UpdateUseTarget(&enemy);
    EXPECT_EQ(Line(), "") << "beyond its inspection distance";
    aimParts.queries.inspectDistance[&enemy] = 100.0f;
    game->UpdateUseTarget(&enemy);
    EXPECT_EQ(Line(), "Bob \\#FF0000[100.0m]");
    enemy.name.clear();
    game->UpdateUseTarget(&enemy);
    EXPECT_EQ(Line(), "") << "without a name";

    // The vehicle the player sits in, and no target.
    buggy->AddChild(player, 1);
    game->UpdateUseTarget(buggy->mClientObject);
    EXPECT_EQ(Line(), "");
    game->UpdateUseTarget(nullptr);
    EXPECT_EQ(Line(), "");
}

TEST_F(GameCrosshairTest, WithoutAnswersOfTheirOwnThePartsLeaveTheQuestionsToTheObjects)
{
    aimParts.strings.Parse("@InspectObject=%1 %2\n");
    aimParts.scripted = false;
    // The tests' client objects have no definition record that lets an enemy's name show.
    game->UpdateUseTarget(light->mClientObject);
    EXPECT_EQ(Line(), "");
    heavy->SetEmpire(0);
    game->UpdateUseTarget(heavy->mClientObject);
    EXPECT_EQ(Line(), "Bob \\#FF0000[100.0m]");
    // The manager's cone finds nothing without an engine.
    missile->projectile_flags =
        ProjectileProperties::kFlagAutolock | ProjectileProperties::kFlagAutolockSoldier;
    game->UpdateHeldWeapon(launcher);
    EXPECT_EQ(Tracked(), nullptr);
}

TEST_F(GameCrosshairTest, TheReticleShowsTheTargetsEmpireRangeAndTheLockOn)
{
    ReticleProbe reticle;
    Client(launcher).reticle = &reticle;
    const UIColor white = reticle.GetDefaultColor(), red = reticle.GetEnemyColor(),
                  green = reticle.GetFriendlyColor(), yellow = reticle.GetRangeColor();
    launcher->mRange = 100.0f;
    GameObject* friendly = Make("soldier", 30, 0);
    friendly->SetPosition({50.0f, 0.0f, 0.0f});
    const struct {
        GameObject* target;
        int32_t playerEmpire;
        UIColor expected;
    } cases[] = {
        {light, 0, red},   {friendly, 0, green}, {light, -1, white},
        {crate, 0, white}, {buggy, 0, red},      {nullptr, 0, white},
    };
    for (const auto& c : cases) {
        player->mEmpire = c.playerEmpire;
        game->UpdateTargetDisplay(c.target != nullptr ? c.target->mClientObject : nullptr);
        EXPECT_EQ(reticle.colors.back(), c.expected) << (c.target != nullptr ? c.target->GetGuid() : 0);
    }
    player->mEmpire = 0;
    launcher->mRange = 99.9f;
    game->UpdateTargetDisplay(light->mClientObject);
    EXPECT_EQ(reticle.colors.back(), yellow) << "beyond the weapon's range";

    // While locking on (and not in the free camera), the lock's phase decides.
    GOS_IsTargeting* lockOn = StartLockOn();
    lockOn->ReportProgress(GOS_IsTargeting::kAcquiring);
    game->UpdateTargetDisplay(light->mClientObject);
    EXPECT_EQ(reticle.colors.back(), (UIColor{0, 255, 0, 255}));
    lockOn->ReportProgress(GOS_IsTargeting::kLockedHeld);
    game->UpdateTargetDisplay(nullptr);
    EXPECT_EQ(reticle.colors.back(), (UIColor{255, 0, 0, 255}));
    lockOn->ReportProgress(GOS_IsTargeting::kLocked);
    game->UpdateTargetDisplay(nullptr);
    EXPECT_EQ(reticle.colors.back(), white);
    aimParts.freeCamera = true;
    game->UpdateTargetDisplay(light->mClientObject);
    EXPECT_EQ(reticle.colors.back(), yellow);
}

TEST_F(GameCrosshairTest, PlacementToolsAndSeatWeaponsColourTheirOwnReticle)
{
    // A deploying weapon: valid placement marks the reticle, whatever is aimed at.
    ReticleProbe toolReticle;
    GameObject* tool = Make("mine_layer", 40, 0);
    Client(tool).reticle = &toolReticle;
    Client(player).held = tool;
    Client(tool).SetPlacementValid(true);
    game->UpdateTargetDisplay(light->mClientObject);
    EXPECT_TRUE(toolReticle.IsPlacementValid());
    EXPECT_EQ(toolReticle.colors.back(), toolReticle.GetFriendlyColor());
    Client(tool).SetPlacementValid(false);
    game->UpdateTargetDisplay(light->mClientObject);
    EXPECT_FALSE(toolReticle.IsPlacementValid());
    EXPECT_EQ(toolReticle.colors.back(), toolReticle.GetEnemyColor());

    // Seated with nothing in hand: the seat's selected weapon; none selected, or no reticle, draws nothing.
    Client(player).held = nullptr;
    buggy->AddChild(player, 1);
    ReticleProbe seatReticle;
    Client(launcher).reticle = &seatReticle;
    Client(buggy).seatWeapons = {{rifle->mClientObject, 0x0}, {launcher->mClientObject, 0x0}};
    game->UpdateTargetDisplay(nullptr);
    EXPECT_TRUE(seatReticle.colors.empty());
    Client(buggy).seatWeapons[1].second = 0x8;
    game->UpdateTargetDisplay(nullptr);
    EXPECT_EQ(seatReticle.colors.size(), 1u);
    Client(launcher).reticle = nullptr;
    game->UpdateTargetDisplay(nullptr);
    EXPECT_EQ(seatReticle.colors.size(), 1u);
}

TEST_F(GameCrosshairTest, TheHitMarkerShowsInTheHitEmpiresColourUntilItsTimeRunsOut)
{
    ReticleProbe reticle;
    Client(launcher).reticle = &reticle;
    const struct {
        uint32_t options;
        int32_t empire;
        UIColor expected;
    } cases[] = {
        {0, 1, {255, 175, 15, 255}},         {0x80000, 0, {124, 252, 0, 255}},
        {0x80000, 1, {32, 32, 229, 255}},    {0x80000, 2, {192, 32, 192, 255}},
        {0x80000, -1, {255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        aimParts.optionFlags = c.options;
        game->SetHitMarker(c.empire, 0.2f);
        game->UpdateTargetDisplay(nullptr);
        EXPECT_TRUE(reticle.IsFlashActive()) << c.empire;
        EXPECT_EQ(reticle.GetFlashColor(), c.expected) << c.empire;
    }
    // 0.2 s lasts twelve fixed steps (the marker shows while its time is not negative), then it goes.
    game->SetHitMarker(1, 0.2f);
    int shown = 0;
    for (int step = 0; step < 20; ++step) {
        game->UpdateTargetDisplay(nullptr);
        shown += reticle.IsFlashActive() ? 1 : 0;
    }
    EXPECT_EQ(shown, 12);
    EXPECT_FALSE(reticle.IsFlashActive());
}

TEST_F(GameCrosshairTest, TheFramesLockOnAndReportAsTheFixedStepsRun)
{
    missile->projectile_flags =
        ProjectileProperties::kFlagAutolock | ProjectileProperties::kFlagAutolockHeavy;
    ReticleProbe reticle;
    Client(launcher).reticle = &reticle;
    StartLockOn()->ReportProgress(GOS_IsTargeting::kAcquiring);
    Aim({heavy});
    // Three seconds of frames: the target is taken on the first fixed step and sent again after 2.5 s.
    for (int frame = 0; frame < 180; ++frame) {
        SetNow(static_cast<uint32_t>(frame * 1000 / 60));
        game->Update(1.0f / 60.0f);
    }
    EXPECT_EQ(Tracked(), heavy);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"1/1 kind 1:11", "1/1 kind 1:11"}));
    ASSERT_FALSE(reticle.colors.empty());
    EXPECT_EQ(reticle.colors.back(), (UIColor{0, 255, 0, 255})) << "acquiring";
}

TEST_F(GameCrosshairTest, TheProbeQueuesOneHighPriorityRayAlongTheCamera)
{
    MyMem memory{4 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    RaytraceFactory rays{8, 8, 8, 8, 8, 8};
    aimParts.camera = {1.0f, 2.0f, 3.0f};
    game->ProbeCrosshairTarget();
    EXPECT_TRUE(game->IsProbePending());
    game->ProbeCrosshairTarget();
    EXPECT_EQ(rays.GetPending(RaytraceFactory::kHigh), 1) << "one ray at a time";
    ProcessRaytraces(); // nothing to hit: the probe finds no use target
    EXPECT_FALSE(game->IsProbePending());
    EXPECT_EQ(game->GetUseTarget(), nullptr);
    game->ProbeCrosshairTarget();
    EXPECT_EQ(rays.GetPending(RaytraceFactory::kHigh), 1);
    EXPECT_TRUE(CancelRaytraces(game.get()));
}

} // namespace
} // namespace gametest
