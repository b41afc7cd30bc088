// The placement check of a held deployable over scripted rays: each case gives the nine samples' surfaces
// (their normals and surface types) and the objects around the spot, and expects the answer and the HUD's
// reason; the held weapon's placement mark as the fixed step sets it; the rays' fan.
#include "GameControllerFixture.h"

#include "game_engine/core/EngineHandle.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "utils/SinCosTables.h"
#include "vlclient/game/DeployPlacementWorld.h"

#include <cmath>
#include <optional>

namespace gametest {
namespace {

// One sample's surface: its normal and surface type; no material stands for a hit without a surface.
struct Surface {
    Vector3d normal{0.0f, 0.0f, 1.0f};
    int32_t type = 1;
    bool material = true;
    int32_t kinds = 0;
};

// A world (and the parts' rays) whose rays hit the scripted surfaces in order (none once the script runs out)
// at their end points, and whose every object query finds the same objects.
class ScriptedWorld final : public DeployPlacementWorld {
public:
    struct Ray {
        Vector3d start;
        Vector3d end;
        int32_t ignoreGuid;
        int32_t mask;
    };

    RaytraceTask* Raytrace(const Vector3d& start, const Vector3d& end, int32_t ignoreGuid, int32_t mask)
    {
        rays.push_back({start, end, ignoreGuid, mask});
        if (rays.size() > script.size())
            return nullptr;
        const Surface& surface = script[rays.size() - 1];
        m_task.Begin(start, end, mask);
        m_task.RecordHit(end, (end - start).Length());
        // A triangle whose (P2 - P1) x (P3 - P2) is the normal.
        const Vector3d& n = surface.normal;
        const Vector3d side = std::fabs(n.z) < 0.9f ? Vector3d{0.0f, 0.0f, 1.0f} : Vector3d{1.0f, 0.0f, 0.0f};
        const Vector3d u = Cross(side, n).Normalized();
        const Vector3d v = Cross(n, u);
        m_task.SetHitTriangle(end, end + u, end + u + v);
        m_task.hitMaterial = surface.material ? &m_materials[surface.type] : nullptr;
        m_task.resultKinds = surface.kinds;
        return &m_task;
    }
    int32_t GetSurfaceType(EngineHandle* material) override
    {
        return static_cast<int32_t>(material - m_materials);
    }
    int32_t GetPortalSpace(const Vector3d&) override { return space; }
    void QueryObjects(const Vector3d&, float radius, uint32_t mask,
                      std::vector<ClientGameObject*>& out) override
    {
        queries.push_back({radius, mask});
        out.insert(out.end(), nearby.begin(), nearby.end());
    }

    std::vector<Surface> script;
    std::vector<Ray> rays;
    std::vector<std::pair<float, uint32_t>> queries;
    std::vector<ClientGameObject*> nearby;
    int32_t space = kOutsideSpace;

private:
    static Vector3d Cross(const Vector3d& a, const Vector3d& b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    RaytraceTask m_task;
    EngineHandle m_materials[64] = {};
};

class PlacementParts final : public RecordingParts {
public:
    using RecordingParts::RecordingParts;
    DeployPlacementWorld& GetPlacementWorld() override { return world; }
    RaytraceTask* Raytrace(const Vector3d& from, const Vector3d& to, int32_t ignoreGuid,
                           int32_t flags) override
    {
        return world.Raytrace(from, to, ignoreGuid, flags);
    }
    ScriptedWorld world;
};

// A HUD that keeps the texts of its message line.
class MessageHud final : public HUD {
public:
    void ShowTimedMessage(const UIString& text, float, uint32_t) override
    {
        messages.emplace_back(text.begin(), text.end());
    }
    std::vector<std::string> messages;
};

std::vector<Surface> Flat(int count = 9)
{
    return std::vector<Surface>(static_cast<size_t>(count), Surface{});
}

// The player (1, empire 0) holds one of the weapons: "turretkit" places "spitfire" (interference range 15)
// on terrain and walls, "minelayer" places "mine" on terrain only, "sensorkit" is itself the deployable,
// "outsidekit" places "spitfire" on terrain outside only, "rifle" deploys nothing.
class GameDeployPlacementTest : public GameControllerTest {
protected:
    GameDeployPlacementTest()
    {
        BuildSinCosTables();
        definitions.Define("spitfire").Set("type", "weapon").Set("deployable_interference_range", "15");
        definitions.Define("mine").Set("type", "weapon");
        definitions.Define("turretkit")
            .Set("type", "weapon")
            .Set("deployable_is_active", "true")
            .Set("deployrange", "4")
            .Set("firemode0_deployed_weapon", "spitfire")
            .Set("firemode0_deploy_on_terrain", "true")
            .Set("firemode0_deploy_on_wall", "true");
        definitions.Define("minelayer")
            .Set("type", "weapon")
            .Set("deployable_is_active", "true")
            .Set("firemode0_deployed_weapon", "mine")
            .Set("firemode0_deploy_on_terrain", "true");
        definitions.Define("outsidekit", "turretkit").Set("firemode0_deploy_outside", "true");
        definitions.Define("sensorkit").Set("type", "weapon").Set("deployable", "true");
        placementParts.hud = &hud;
        game = std::make_unique<VorlaneGame>(placementParts);
        soldier = Objects().Create("soldier", 1);
        soldier->mEmpire = 0;
        game->SetPlayerObject(1);
    }
    ~GameDeployPlacementTest() override { game.reset(); }

    TestClientObjectManager& Objects() { return *placementParts.objects; }
    // The weapon (a new guid each time) in the player's hand.
    RecordingClient* Hold(const char* className)
    {
        if (GameObject* old = Objects().ClientOf(1)->held)
            soldier->RemoveChild(old);
        GameObject* weapon = Objects().Create(className, m_nextWeaponGuid++);
        EXPECT_TRUE(soldier->AddChild(weapon, 3));
        Objects().ClientOf(1)->held = weapon;
        return static_cast<RecordingClient*>(weapon->mClientObject);
    }
    // One check from the first sample of the script on.
    bool Check()
    {
        hud.messages.clear();
        placementParts.world.rays.clear();
        Vector3d start, position;
        EulerAngles16 angles;
        float radius = 0.0f;
        RaytraceTask* hit = nullptr;
        return game->CheckDeployPlacement(start, position, angles, radius, hit);
    }

    // The keys of the HUD's messages (the tests' string table has no texts: a key shows as "(key)").
    std::vector<std::string> Reasons() const
    {
        std::vector<std::string> keys;
        for (const std::string& message : hud.messages)
            keys.push_back(message.size() > 2 ? message.substr(1, message.size() - 2) : message);
        return keys;
    }

    MessageHud hud;
    PlacementParts placementParts{journal, definitions.Database(), clock};
    GameObject* soldier = nullptr;

private:
    uint16_t m_nextWeaponGuid = 100;
};

TEST_F(GameDeployPlacementTest, NineSampleTable)
{
    const float slope50 = 50.0f * 3.14159265f / 180.0f;
    const Surface wall{{1.0f, 0.0f, 0.0f}, 2};
    struct Case {
        const char* name;
        const char* weapon;
        std::vector<Surface> samples;
        bool valid;
        const char* message; // the HUD's reason, or null for none
    };
    std::vector<Surface> centreOnWall = Flat(8);
    centreOnWall.push_back(wall);
    std::vector<Surface> lastMisses = Flat(8);
    std::vector<Surface> withoutSurface = Flat();
    withoutSurface[4].material = false;
    std::vector<Surface> onObjectSphere = Flat();
    onObjectSphere[0].kinds = 0x1000;
    const Case cases[] = {
        {"flat ground", "turretkit", Flat(), true, nullptr},
        {"centre ray on a wall", "turretkit", centreOnWall, false, nullptr},
        {"a wall everywhere", "turretkit", std::vector<Surface>(9, wall), true, nullptr},
        {"50 degree slope, terrain only", "minelayer",
         std::vector<Surface>(9, Surface{{std::sin(slope50), 0.0f, std::cos(slope50)}, 1}), false,
         "@UnableToDeployGroundTooSteep"},
        {"a wall for terrain only", "minelayer", std::vector<Surface>(9, wall), false, nullptr},
        {"a surface type terrain never takes", "minelayer", std::vector<Surface>(9, Surface{{0, 0, 1}, 2}),
         false, nullptr},
        {"a ceiling for a self-deploying sensor", "sensorkit",
         std::vector<Surface>(9, Surface{{0.0f, 0.0f, -1.0f}, 7}), true, nullptr},
        {"the centre ray hits nothing", "turretkit", lastMisses, false, nullptr},
        {"a hit without a surface", "turretkit", withoutSurface, false, nullptr},
        {"a hit on an object's sphere", "turretkit", onObjectSphere, false, nullptr},
        {"terrain outside for an outside-only kit", "outsidekit",
         std::vector<Surface>(9, Surface{{0, 0, 1}, 7}), true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hold(c.weapon);
        placementParts.world.script = c.samples;
        EXPECT_EQ(Check(), c.valid);
        EXPECT_EQ(hud.messages.size(), c.message != nullptr ? 1u : 0u);
        if (c.message != nullptr && !hud.messages.empty()) {
            EXPECT_NE(hud.messages[0].find(c.message), std::string::npos) << hud.messages[0];
        }
    }
}

TEST_F(GameDeployPlacementTest, ObjectsAroundTheSpotInterfere)
{
    Hold("turretkit");
    placementParts.world.script = Flat();
    GameObject* first = Objects().Create("spitfire", 10);
    first->mEmpire = 0;
    first->SetPosition({5.0f, 0.0f, 0.0f});
    placementParts.world.nearby = {Objects().ClientOf(10)};
    EXPECT_FALSE(Check());
    EXPECT_EQ(Reasons(), std::vector<std::string>{"@DeployObjectInterference"});
    // The deployed class's own interference range, not the kit's, is searched, for the listed kinds.
    ASSERT_FALSE(placementParts.world.queries.empty());
    EXPECT_EQ(placementParts.world.queries[0], (std::pair<float, uint32_t>{15.0f, 0x16002u}));

    // Another empire's, or a destroyed one, does not interfere; another class only right at the spot.
    first->mEmpire = 1;
    EXPECT_TRUE(Check());
    first->mEmpire = 0;
    first->SetHealth(0.0f);
    EXPECT_TRUE(Check());
    GameObject* crate = Objects().Create("crate", 11);
    placementParts.world.nearby = {Objects().ClientOf(11)};
    crate->SetPosition({2.0f, 0.0f, 0.0f});
    EXPECT_TRUE(Check());
    // The spot is the centre ray's end: 1.3 times the range of 4 ahead of the eye.
    crate->SetPosition({5.2f, 0.5f, 0.0f});
    EXPECT_FALSE(Check());
    EXPECT_EQ(Reasons(), std::vector<std::string>{"@DeployObjectInterference"});
}

TEST_F(GameDeployPlacementTest, AnOutsideOnlyKitRefusesTheInsideOfBuildings)
{
    Hold("outsidekit");
    placementParts.world.script = Flat();
    placementParts.world.space = 3;
    EXPECT_FALSE(Check());
    EXPECT_EQ(Reasons(), std::vector<std::string>{"@DeployObjectOutsideOnly"});
    placementParts.world.space = DeployPlacementWorld::kOutsideSpace;
    placementParts.world.script[6].type = 2; // a building's floor, outside
    EXPECT_FALSE(Check());
    EXPECT_TRUE(hud.messages.empty());
}

TEST_F(GameDeployPlacementTest, TheRaysFanOutFromTheEyeAndTheSpotIsTheCentreRays)
{
    Hold("turretkit");
    placementParts.world.script = Flat();
    Vector3d start, position;
    EulerAngles16 angles{-1, -1, -1};
    float radius = 0.0f;
    RaytraceTask* hit = nullptr;
    ASSERT_TRUE(game->CheckDeployPlacement(start, position, angles, radius, hit));
    const auto& rays = placementParts.world.rays;
    ASSERT_EQ(rays.size(), 9u);
    for (size_t i = 0; i < rays.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rays[i].ignoreGuid, 1);
        EXPECT_EQ(rays[i].mask, 0x807);
        EXPECT_NEAR((rays[i].end - rays[i].start).Length(), i < 8 ? 8.0f : 5.2f, 1e-3f);
    }
    // The eye looks along +x: the first ray is pitched, the third and fourth turned, the centre straight.
    EXPECT_GT(std::fabs(rays[0].end.z), 1.0f);
    EXPECT_NEAR(rays[0].end.y, 0.0f, 1e-3f);
    EXPECT_GT(std::fabs(rays[2].end.y), 1.0f);
    EXPECT_NEAR(rays[8].end.x, 5.2f, 1e-3f);
    EXPECT_NEAR(position.x, 5.2f, 1e-3f);
    EXPECT_EQ(angles.x, 0);
    EXPECT_EQ(angles.y, 0);
    EXPECT_FLOAT_EQ(radius, 15.0f);
    EXPECT_NE(hit, nullptr);

    // A wall facing +y stands upright (a quarter turn of pitch) and faces a quarter turn of yaw.
    placementParts.world.script = std::vector<Surface>(9, Surface{{0.0f, 1.0f, 0.0f}, 2});
    placementParts.world.rays.clear();
    ASSERT_TRUE(game->CheckDeployPlacement(start, position, angles, radius, hit));
    EXPECT_EQ(angles.y, 4096);
    EXPECT_EQ(angles.z, 4096);
}

TEST_F(GameDeployPlacementTest, TheFixedStepMarksTheHeldWeaponsPlacement)
{
    RecordingClient* weapon = Hold("rifle");
    const auto Mark = [&] {
        weapon->SetPlacementValid(false);
        placementParts.world.rays.clear();
        game->UpdateDeployPlacement();
        return weapon->IsPlacementValid();
    };
    EXPECT_TRUE(Mark()); // a weapon that deploys nothing is always valid
    EXPECT_TRUE(placementParts.world.rays.empty());

    weapon = Hold("minelayer");
    placementParts.world.script = Flat();
    EXPECT_TRUE(Mark());
    EXPECT_NEAR(game->GetDeployPlacement().position.x, 2.6f, 1e-3f); // 1.3 times the default range of 2
    placementParts.world.script.clear();
    EXPECT_FALSE(Mark());

    // A busy player deploys nothing.
    placementParts.world.script = Flat();
    Objects().ClientOf(1)->SetClientFlags(0x20, true);
    EXPECT_FALSE(Mark());
}

} // namespace
} // namespace gametest
