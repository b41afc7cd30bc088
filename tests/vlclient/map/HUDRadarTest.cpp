// The radar on the shipped HUD markup: blips placed and coloured about the player, pooled and hidden, the
// stealth levels, the own vehicle and its finder, range steps and automatic range, the heading tape, the
// small mode and the settings in the layout file.
#include "../hud/HUDHarness.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/render/RenderCore.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/vlclient/ObjectBuilder.h"
#include "testkit/vlclient/UIOnGl.h"
#include "ui/widgets/UIEllipse.h"
#include "ui/widgets/UIImage.h"
#include "utils/IniFile.h"
#include "vlclient/map/HUDRadar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/social/ClientSquadMember.h"
#include "vlclient/social/SquadManager.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace hudtest {
namespace {

// A squad of named members in the slots the test fills.
class FakeSquads final : public SquadManager {
public:
    void Put(int32_t slot, const char16_t* name, int32_t id)
    {
        members[static_cast<size_t>(slot)] = std::make_unique<ClientSquadMember>();
        members[static_cast<size_t>(slot)]->SetName(name);
        members[static_cast<size_t>(slot)]->SetId(id);
    }
    ClientSquadMember* GetMember(int32_t slot) const override
    {
        return slot >= 0 && slot < 10 ? members[static_cast<size_t>(slot)].get() : nullptr;
    }
    bool IsMember(int32_t characterId) const override
    {
        for (const auto& member : members)
            if (member != nullptr && member->GetId() == characterId)
                return true;
        return false;
    }

private:
    std::array<std::unique_ptr<ClientSquadMember>, 10> members;
};

// The radar with the objects in range, the range option and the ground under the player given by the test.
class TestRadar final : public HUDRadar {
public:
    std::vector<ClientGameObject*> nearby;
    FakeSquads squads;
    FacilityRegistry* facilities = nullptr;
    bool autoRange = false;
    bool onBase = false;
    using HUDRadar::mInsideRange;
    using HUDRadar::mLayoutDirty;
    using HUDRadar::mRangeMode;

protected:
    GameObject* GetInitialPlayer() override { return nullptr; }
    SquadManager* GetSquads() override { return &squads; }
    FacilityRegistry* GetFacilities() override { return facilities; }
    bool IsAutoRangeOn() override { return autoRange; }
    bool IsBaseSurface(int32_t, int32_t) override { return onBase; }
    std::string GetCurrentMapName() override { return {}; }
    void FindNearby(ClientGameObjectManager*, const Vector3d&) override { mNearby = nearby; }
};

std::vector<int> Rgb(const UIColor& color)
{
    return {color.r, color.g, color.b};
}

class HUDRadarTest : public HUDHarness {
protected:
    HUDRadarTest()
    {
        testkit::ObjectBuilder::DefineSoldier(definitions);
        definitions.Define("game_properties");
        // Vehicles of four kinds, by their radar stealth level 0 to 3.
        const char* vehicles[] = {"ams", "lightning", "prowler", "vanguard"};
        for (int level = 0; level < 4; ++level)
            definitions.Define(vehicles[level])
                .Set("type", "vehicle")
                .Set("radar_stealth_level", std::to_string(level));
        // A communications station and a tech plant, each with an area of 50 units around it.
        definitions.Define("comm")
            .Set("type", "building")
            .Set("basetype", "comm_station")
            .Set("soi_radius", "50");
        definitions.Define("tech")
            .Set("type", "building")
            .Set("basetype", "tech_plant")
            .Set("soi_radius", "50");
        objects = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        build.emplace(*objects);
        moreClasses = [this](HUDClasses& classes) {
            classes.radar = [this](HUD&) {
                auto made = std::make_unique<TestRadar>();
                testRadar = made.get();
                return made;
            };
        };
    }
    void SetUp() override
    {
        HUDHarness::SetUp();
        ASSERT_NE(testRadar, nullptr);
        hud->SetRadarVisible(true, true);
        player = build->MakeAvatar("soldier");
        ASSERT_NE(player, nullptr);
        player->mPosition = {1000.0f, 1000.0f, 0.0f};
        player->mEmpire = 1;
        testRadar->NotifyObjectChanged(ControlledObjectChangedEvent(player, nullptr));
    }
    void TearDown() override
    {
        clients.clear();
        HUDHarness::TearDown();
    }

    // An object of the class at an offset from the player, in range for the radar.
    template <class T = GameObject> T* Near(const char* className, float dx, float dy, int32_t empire)
    {
        GameObject* made = build->Make(className);
        made->mPosition = {1000.0f + dx, 1000.0f + dy, 0.0f};
        made->mEmpire = empire;
        clients.push_back(std::make_unique<ClientGameObject>(made, nullptr));
        testRadar->nearby.push_back(clients.back().get());
        return static_cast<T*>(made);
    }
    UIImage* Blip(const std::string& name) { return Find<UIImage>("Radar.MapPage." + name); }
    // Every blip of the name under "MapPage": the template and its clones.
    std::vector<UIImage*> Blips(const std::string& name, bool visibleOnly = false)
    {
        std::vector<UIImage*> found;
        UIObjectList children;
        Find<UIPage>("Radar.MapPage")->GetChildren(children);
        for (UIBaseObject* child : children)
            if (auto* image = dynamic_cast<UIImage*>(child);
                image != nullptr && image->GetName() == name && (!visibleOnly || image->IsVisible()))
                found.push_back(image);
        return found;
    }
    void Frame() { testRadar->Update(nullptr, 0.05f); }

    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> objects;
    std::optional<testkit::ObjectBuilder> build;
    std::vector<std::unique_ptr<ClientGameObject>> clients;
    TestRadar* testRadar = nullptr;
    Avatar* player = nullptr;
};

TEST_F(HUDRadarTest, BlipsArePlacedAndColouredAboutThePlayer)
{
    // The shipped range is 200 over a 200-pixel circle: half a pixel a unit; the soldier blip is 12 pixels.
    Near("soldier", 20.0f, 0.0f, 1);
    // An enemy soldier is hidden from the radar unless detected.
    GameObject* enemy = Near("soldier", 0.0f, 40.0f, 0);
    Frame();
    // The template is the pool's first blip; clones go in front of it.
    UIImage* friendBlip = Blip("SoldierBlip");
    EXPECT_EQ(Rgb(friendBlip->GetColor()), (std::vector<int>{0, 242, 201}));
    enemy->SetDetected(player->mGuid, 30.0f);
    Frame();
    auto* fov = Find<UIEllipse>("Radar.MapPage.FOV");
    ASSERT_NE(fov, nullptr);
    // Each blip centred on its place: the circle's middle, half a pixel a unit from it.
    const int32_t middleX = fov->GetLocation().x + fov->GetWidth() / 2;
    const int32_t middleY = fov->GetLocation().y + fov->GetHeight() / 2;
    ASSERT_TRUE(friendBlip->IsVisible());
    EXPECT_EQ(friendBlip->GetWidth(), 12);
    EXPECT_EQ(friendBlip->GetLocation().x, middleX + 10 - 6);
    EXPECT_EQ(friendBlip->GetLocation().y, middleY - 6);
    EXPECT_EQ(Rgb(friendBlip->GetColor()), (std::vector<int>{0, 242, 201}));

    // The second soldier is a clone of the template, put in front of the page's children.
    const std::vector<UIImage*> soldiers = Blips("SoldierBlip");
    ASSERT_EQ(soldiers.size(), 2u);
    UIImage* enemyBlip = soldiers[0] == friendBlip ? soldiers[1] : soldiers[0];
    EXPECT_EQ(enemyBlip->GetLocation().y, middleY - 20 - 6);
    EXPECT_EQ(Rgb(enemyBlip->GetColor()), (std::vector<int>{222, 78, 78}));

    // The same frame again makes no clone; a third soldier makes one more; without objects every blip hides.
    Frame();
    EXPECT_EQ(Blips("SoldierBlip").size(), 2u);
    Near("soldier", -20.0f, 0.0f, 1);
    Frame();
    Frame();
    EXPECT_EQ(Blips("SoldierBlip", true).size(), 3u);
    EXPECT_EQ(Blips("SoldierBlip").size(), 3u);
    testRadar->nearby.clear();
    Frame();
    EXPECT_FALSE(friendBlip->IsVisible());
    EXPECT_FALSE(enemyBlip->IsVisible());
    // Mounted, the player has no blip.
    EXPECT_TRUE(Blip("PlayerBlip")->IsVisible());
    GameObject* seat = build->Make("ams");
    player->mParent = seat;
    Frame();
    EXPECT_FALSE(Blip("PlayerBlip")->IsVisible());
    player->mParent = nullptr;
}

TEST_F(HUDRadarTest, SquadMembersTakeTheirBlipsAndBlinkWhenHighlighted)
{
    testRadar->squads.Put(9, u"Nine", 19);
    testRadar->squads.Put(0, u"Zero", 10);
    auto* nine = Near<Avatar>("soldier", 10.0f, 0.0f, 1);
    nine->SetName(u"Nine");
    auto* zero = Near<Avatar>("soldier", -10.0f, 0.0f, 1);
    zero->SetName(u"Zero");
    const std::vector<int> squad = {255, 220, 0}, highlighted = {255, 255, 0};
    Frame();
    EXPECT_TRUE(Blip("SquadBlip0")->IsVisible());
    EXPECT_TRUE(Blip("SquadBlip1")->IsVisible());
    EXPECT_FALSE(Blip("SoldierBlip")->IsVisible());
    EXPECT_GT(Blip("SquadBlip0")->GetLocation().x, Blip("SquadBlip1")->GetLocation().x);
    EXPECT_EQ(Rgb(Blip("SquadBlip0")->GetColor()), squad);

    // A member who speaks blinks every 100 ms for four seconds.
    testRadar->HighlightSquadMember(nine);
    std::vector<std::vector<int>> seen;
    for (int frame = 0; frame < 4; ++frame) {
        Frame();
        seen.push_back(Rgb(Blip("SquadBlip0")->GetColor()));
    }
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{highlighted, highlighted, squad, squad}));
    for (int frame = 0; frame < 80; ++frame)
        Frame();
    EXPECT_EQ(Rgb(Blip("SquadBlip0")->GetColor()), squad);
    EXPECT_EQ(Rgb(Blip("SquadBlip1")->GetColor()), squad);

    // With a squad blip missing from the page, members are drawn as soldiers.
    UIPage* page = testRadar->GetPage();
    testRadar->Detach();
    auto* mapPage = Find<UIPage>("Radar.MapPage");
    mapPage->RemoveChild(Blip("SquadBlip9"));
    ASSERT_TRUE(testRadar->Attach(page));
    hud->SetRadarVisible(true, true);
    testRadar->NotifyObjectChanged(ControlledObjectChangedEvent(player, nullptr));
    Frame();
    EXPECT_FALSE(Blip("SquadBlip0")->IsVisible());
    const std::vector<UIImage*> soldiers = Blips("SoldierBlip", true);
    ASSERT_EQ(soldiers.size(), 2u);
    EXPECT_EQ(Rgb(soldiers[0]->GetColor()), (std::vector<int>{0, 242, 201}));
}

TEST_F(HUDRadarTest, StealthLevelsHideEnemiesNotFriends)
{
    // Levels 0 to 3 of enemy vehicles, then the same of friendly ones: 1 (without a communications facility),
    // 2 and 3 hide an enemy; 3 hides a friend too.
    const char* vehicles[] = {"ams", "lightning", "prowler", "vanguard"};
    const char* blips[] = {"AmsBlip", "LightningBlip", "ProwlerBlip", "VanguardBlip"};
    for (int32_t empire : {0, 1}) {
        testRadar->nearby.clear();
        for (int level = 0; level < 4; ++level)
            Near(vehicles[level], 10.0f * level, 10.0f, empire);
        Frame();
        for (int level = 0; level < 4; ++level) {
            UIImage* clone = nullptr;
            UIObjectList children;
            Find<UIPage>("Radar.MapPage")->GetChildren(children);
            for (UIBaseObject* child : children)
                if (auto* image = dynamic_cast<UIImage*>(child);
                    image != nullptr && image->GetName() == blips[level] && image->IsVisible())
                    clone = image;
            const bool shown = empire == 1 ? level < 3 : level == 0;
            EXPECT_EQ(clone != nullptr, shown) << "empire " << empire << " level " << level;
        }
    }
}

TEST_F(HUDRadarTest, StealthLevelOneShowsInTheEmpiresAreasWhileItHoldsACommunicationsStation)
{
    testRadar->facilities = objects->GetFacilityRegistry();
    ASSERT_NE(testRadar->facilities, nullptr);
    // The player's tech plant gives an area around the player; the communications station stands far off.
    GameObject* tech = build->Make("tech");
    tech->mPosition = {1000.0f, 1000.0f, 0.0f};
    tech->mEmpire = 1;
    GameObject* comm = build->Make("comm");
    comm->mPosition = {3000.0f, 3000.0f, 0.0f};
    comm->mEmpire = 0;
    // Enemy vehicles of levels 0 to 3 inside the area, and one of level 1 outside it.
    Near("ams", 10.0f, 0.0f, 0);
    Near("lightning", 10.0f, 10.0f, 0);
    Near("lightning", 120.0f, 0.0f, 0);
    Near("prowler", 0.0f, 10.0f, 0);
    GameObject* vanguard = Near("vanguard", -10.0f, 0.0f, 0);

    struct Case {
        int32_t commEmpire;
        size_t ams, lightning, prowler, vanguard;
    };
    // Only the level-1 vehicle inside the area shows, and only while the player's empire holds the station.
    for (const Case& c : {Case{0, 1, 0, 0, 0}, Case{1, 1, 1, 0, 0}}) {
        comm->mEmpire = c.commEmpire;
        Frame();
        EXPECT_EQ(Blips("AmsBlip", true).size(), c.ams) << c.commEmpire;
        EXPECT_EQ(Blips("LightningBlip", true).size(), c.lightning) << c.commEmpire;
        EXPECT_EQ(Blips("ProwlerBlip", true).size(), c.prowler) << c.commEmpire;
        EXPECT_EQ(Blips("VanguardBlip", true).size(), c.vanguard) << c.commEmpire;
    }
    // A detected enemy shows whatever its level.
    vanguard->SetDetected(player->mGuid, 30.0f);
    Frame();
    EXPECT_EQ(Blips("VanguardBlip", true).size(), 1u);
    testRadar->facilities = nullptr;
}

TEST_F(HUDRadarTest, OwnVehicleAndFinder)
{
    auto* vehicle = Near<Vehicle>("ams", 30.0f, 0.0f, 1);
    player->SetControlledVehicle(vehicle);
    Frame();
    auto* finder = Find<UIEllipse>("Radar.MapPage.VehicleFinder");
    ASSERT_NE(finder, nullptr);
    EXPECT_FALSE(finder->IsVisible());
    UIImage* shown = nullptr;
    UIObjectList children;
    Find<UIPage>("Radar.MapPage")->GetChildren(children);
    for (UIBaseObject* child : children)
        if (auto* image = dynamic_cast<UIImage*>(child);
            image != nullptr && image->GetName() == "AmsBlip" && image->IsVisible())
            shown = image;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Rgb(shown->GetColor()), Rgb(finder->GetColor()));

    // Out of range the finder points at it: due north is a quarter turn back from east.
    testRadar->nearby.clear();
    vehicle->mPosition = {1000.0f, 1500.0f, 0.0f};
    Frame();
    EXPECT_TRUE(finder->IsVisible());
    EXPECT_FLOAT_EQ(finder->GetRotation(), 0.0f);
    vehicle->mPosition = {1500.0f, 1000.0f, 0.0f};
    Frame();
    EXPECT_FLOAT_EQ(finder->GetRotation(), 0.25f);
    player->SetControlledVehicle(nullptr);
}

TEST_F(HUDRadarTest, RangeStepsAndAutomaticRange)
{
    EXPECT_EQ(testRadar->GetRange(), 200.0f);
    testRadar->mLayoutDirty = false;
    testRadar->RangeUp(false);
    EXPECT_EQ(testRadar->GetRange(), 200.0f);
    EXPECT_TRUE(testRadar->mLayoutDirty);
    testRadar->RangeUp(true);
    EXPECT_EQ(testRadar->GetRange(), 50.0f);
    testRadar->RangeDown(true);
    EXPECT_EQ(testRadar->GetRange(), 200.0f);
    testRadar->RangeDown(false);
    EXPECT_EQ(testRadar->GetRange(), 100.0f);
    EXPECT_EQ(Narrow(Find<UIText>("Radar.Control.MainControl.Distance")->GetLocalText()), "100");

    // Automatic range outdoors on a base takes the base range once; a step there is kept for next time.
    testRadar->autoRange = true;
    testRadar->onBase = false;
    Frame();
    EXPECT_EQ(testRadar->GetRange(), 200.0f);
    testRadar->onBase = true;
    Frame();
    EXPECT_EQ(testRadar->GetRange(), 100.0f);
    testRadar->RangeDown(false);
    EXPECT_EQ(testRadar->GetRange(), 50.0f);
    Frame();
    EXPECT_EQ(testRadar->GetRange(), 50.0f);
    testRadar->onBase = false;
    Frame();
    testRadar->onBase = true;
    Frame();
    EXPECT_EQ(testRadar->GetRange(), 50.0f);
}

TEST_F(HUDRadarTest, AutomaticRangeSwitchesIndoorsOnceAndAStepThereIsKeptForNextTime)
{
    // The player's client object says whether it is outside.
    class PlayerClient final : public ClientGameObject {
    public:
        using ClientGameObject::ClientGameObject;
        bool IsOutside() override { return outside; }
        bool outside = true;
    } client(player, nullptr);
    player->mClientObject = &client;
    testRadar->autoRange = true;
    Frame();
    EXPECT_EQ(testRadar->GetRange(), 200.0f);

    struct Case {
        bool outside;
        void (*step)(HUDRadar&);
        float range;
        float insideRange;
    };
    const auto none = [](HUDRadar&) {};
    const auto down = [](HUDRadar& radar) { radar.RangeDown(false); };
    for (const Case& c : {Case{false, none, 50.0f, 50.0f},
                          // A step indoors sets the range kept for indoors; the next frame keeps it.
                          Case{false, down, 100.0f, 100.0f}, Case{false, none, 100.0f, 100.0f},
                          Case{true, none, 200.0f, 100.0f}, Case{false, none, 100.0f, 100.0f}}) {
        client.outside = c.outside;
        c.step(*testRadar);
        Frame();
        EXPECT_EQ(testRadar->GetRange(), c.range) << c.outside;
        EXPECT_EQ(testRadar->mInsideRange, c.insideRange) << c.outside;
    }
    player->mClientObject = nullptr;
}

TEST_F(HUDRadarTest, HeadingTapeAndSmallMode)
{
    testRadar->SetLargeMode(false);
    EXPECT_EQ(testRadar->GetPage()->GetWidth(), HUDRadar::kSmallWidth);
    EXPECT_TRUE(Find<UIPage>("Radar.HeadingPage")->IsVisible());
    EXPECT_FALSE(Find<UIPage>("Radar.MapPage")->IsVisible());
    // Heading north of the tape's zero: a quarter turn is just under 120.5 pixels.
    struct Case {
        int32_t heading;
        int32_t x;
    };
    for (const Case& c : {Case{6144, 0}, Case{2048, -120}, Case{6144 + 8192, -241}}) {
        player->mOrientation = {0, 0, c.heading};
        Frame();
        EXPECT_EQ(Find<UIImage>("Radar.HeadingPage.Heading")->GetLocation().x, c.x) << c.heading;
    }
    testRadar->SetLargeMode(true);
    EXPECT_TRUE(Find<UIPage>("Radar.MapPage")->IsVisible());
}

TEST_F(HUDRadarTest, SettingsRoundTripThroughTheLayoutFile)
{
    const std::string path = (std::filesystem::temp_directory_path() / "radar_settings_test.ini").string();
    std::remove(path.c_str());
    IniFile file(path);
    struct Case {
        const char* distance;
        float range;
        int32_t index;
    };
    for (const Case& c : {Case{"150", 200.0f, 2}, Case{"50", 50.0f, 0}, Case{"100", 100.0f, 1}}) {
        file.WriteString("Radar", "distance", c.distance);
        file.WriteString("Radar", "inside_range", "0");
        testRadar->LoadSettings("Radar", file);
        EXPECT_EQ(testRadar->GetRange(), c.range) << c.distance;
        EXPECT_EQ(testRadar->GetRangeIndex(), c.index) << c.distance;
        // A stored range the radar can't use keeps the default.
        EXPECT_EQ(testRadar->mInsideRange, 50.0f);
    }
    testRadar->RangeDown(false);
    testRadar->SaveSettings("Radar", file);
    EXPECT_EQ(file.ReadFloat("Radar", "distance", 0.0), 50.0);
    EXPECT_TRUE(file.ReadBool("Radar", "mode", false));
    std::remove(path.c_str());
}

// The radar drawn as the program draws the HUD: the shipped markup and its texture on the OpenGL device.
class HUDRadarGlTest : public HUDRadarTest {
protected:
    static constexpr uint32_t kWidth = 800, kHeight = 600;
    HUDRadarGlTest()
    {
        // The harness's engine has no pools, so no material by name: the markup's pictures need them. An
        // engine with pools replaces it before anything uses it.
        engine.engine.reset();
        Engine3d::DestroySingletons();
        EngineInitParams params;
        params.host = &engine.host;
        params.arenaSize = testkit::TestEngine::kArenaSize;
        params.poolCapacities = &testkit::TestEngine::kSmallPools;
        engine.engine = std::make_unique<Engine3d>(params);
        // The screen and the blips' picture are there before the UI controller's image canvases look it up,
        // as in the program.
        device = testkit::MakeGlScreen(kWidth, kHeight);
        engine.host.files["ui_null.dds"] = testkit::ReadWholeFile(testkit::StartupDataDir() + "/ui_null.dds");
        engine->SetScreenWidth(float(kWidth));
        engine->SetScreenHeight(float(kHeight));
        RenderCore::Get()->SetDevice(device.get());
    }
    ~HUDRadarGlTest() override { RenderCore::Get()->SetDevice(nullptr); }

    std::unique_ptr<platform::GlDevice> device;
};

TEST_F(HUDRadarGlTest, AFriendlySoldiersBlipDrawsAtItsPixelInTheFriendlyColour)
{
    ASSERT_TRUE(device);
    // 40 units east: clear of the player's own blip.
    Near("soldier", 40.0f, 0.0f, 1);
    Frame();
    UIImage* blip = Blip("SoldierBlip");
    ASSERT_TRUE(blip->IsVisible());
    const UIRect rect = blip->GetWorldRect();
    const std::vector<uint32_t> pixels =
        testkit::DrawUIFrame(*device, kWidth, kHeight, platform::kClearTarget | platform::kClearZBuffer)
            .pixels;
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    auto at = [&pixels](int32_t x, int32_t y) { return pixels[size_t(y) * kWidth + size_t(x)]; };
    // The blip's middle and inner corners in the friendly colour, over the map, the field of view and the
    // window's background; just outside it, not.
    for (const auto& [x, y] :
         {std::pair{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2},
          std::pair{rect.left + 1, rect.top + 1}, std::pair{rect.right - 2, rect.bottom - 2}})
        EXPECT_TRUE(testkit::Near(at(x, y), 0x00F2C9)) << x << "," << y << std::hex << " " << at(x, y);
    EXPECT_FALSE(testkit::Near(at(rect.right + 1, rect.top + 1), 0x00F2C9));
}

TEST(HUDRadarFloorTest, FloorOfAHeightAboveTheBase)
{
    struct Case {
        int32_t kind;
        double height;
        int32_t floor;
    };
    for (const Case& c : {Case{1, 3.0, 3}, Case{1, -10.0, 0}, Case{1, 200.0, 4}, Case{8, 0.0, 4},
                          Case{-3, 5.0, 0}, Case{40, 5.0, 0}})
        EXPECT_EQ(HUDRadar::FloorForHeight(c.kind, c.height), c.floor) << c.kind << " " << c.height;
}

} // namespace
} // namespace hudtest
