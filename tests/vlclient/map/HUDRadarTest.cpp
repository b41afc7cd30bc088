// The radar on the shipped HUD markup: blips placed and coloured about the player, pooled and hidden, the
// stealth levels, the own vehicle and its finder, range steps and automatic range, the heading tape, the
// small mode and the settings in the layout file.
#include "../hud/HUDHarness.h"

#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/vlclient/ObjectBuilder.h"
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
    bool autoRange = false;
    bool onBase = false;
    using HUDRadar::mInsideRange;
    using HUDRadar::mLayoutDirty;
    using HUDRadar::mRangeMode;

protected:
    GameObject* GetInitialPlayer() override { return nullptr; }
    SquadManager* GetSquads() override { return &squads; }
    FacilityRegistry* GetFacilities() override { return nullptr; }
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
    const int32_t originX = fov->GetLocation().x + fov->GetWidth() / 2 - 6;
    const int32_t originY = fov->GetLocation().y + fov->GetHeight() / 2 - 6;
    ASSERT_TRUE(friendBlip->IsVisible());
    EXPECT_EQ(friendBlip->GetWidth(), 12);
    EXPECT_EQ(friendBlip->GetLocation().x, originX + 10 - 6);
    EXPECT_EQ(friendBlip->GetLocation().y, originY - 6);
    EXPECT_EQ(Rgb(friendBlip->GetColor()), (std::vector<int>{0, 242, 201}));

    // The second soldier is a clone of the template, put in front of the page's children.
    const std::vector<UIImage*> soldiers = [&] {
        std::vector<UIImage*> found;
        UIObjectList children;
        Find<UIPage>("Radar.MapPage")->GetChildren(children);
        for (UIBaseObject* child : children)
            if (auto* image = dynamic_cast<UIImage*>(child);
                image != nullptr && image->GetName() == "SoldierBlip")
                found.push_back(image);
        return found;
    }();
    ASSERT_EQ(soldiers.size(), 2u);
    UIImage* enemyBlip = soldiers[0] == friendBlip ? soldiers[1] : soldiers[0];
    EXPECT_EQ(enemyBlip->GetLocation().y, originY - 20 - 6);
    EXPECT_EQ(Rgb(enemyBlip->GetColor()), (std::vector<int>{222, 78, 78}));

    // The same frame again makes no clone; without objects every blip hides.
    Frame();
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
    };
    for (const Case& c : {Case{"150", 200.0f}, Case{"50", 50.0f}, Case{"100", 100.0f}}) {
        file.WriteString("Radar", "distance", c.distance);
        file.WriteString("Radar", "inside_range", "0");
        testRadar->LoadSettings("Radar", file);
        EXPECT_EQ(testRadar->GetRange(), c.range) << c.distance;
        // A stored range the radar can't use keeps the default.
        EXPECT_EQ(testRadar->mInsideRange, 50.0f);
    }
    testRadar->RangeDown(false);
    testRadar->SaveSettings("Radar", file);
    EXPECT_EQ(file.ReadFloat("Radar", "distance", 0.0), 50.0);
    EXPECT_TRUE(file.ReadBool("Radar", "mode", false));
    std::remove(path.c_str());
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
