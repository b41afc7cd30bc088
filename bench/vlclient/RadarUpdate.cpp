// The radar's frame over 300 objects around the player (soldiers of both sides, heavy-armour soldiers and
// vehicles of four kinds) on the shipped "Radar" page, its blip pools warm, beside a plain loop that places
// the same number of blip widgets from the same objects. The allocations column counts heap allocations per
// frame: none once the pools are warm.
#include "game_objects/model/Avatar.h"
#include "game_objects/support/DefinitionsFixture.h"
#include "game_objects/support/TestObjectManager.h"
#include "support/AllocationCounter.h"
#include "support/ShippedUIStage.h"
#include "testkit/vlclient/FakeVorlaneUIParts.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIImage.h"
#include "utils/DatabaseManager.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDRadar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/shell/VorlaneUI.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 300;
const char* const kVehicles[] = {"ams", "lightning", "prowler", "vanguard"};

// The radar with the objects in range given by the bench (the range query is the object manager's cost,
// measured with it), automatic range off and no squad.
class BenchRadar final : public HUDRadar {
public:
    std::vector<ClientGameObject*> nearby;
    using HUDRadar::kFriendlyColor;
    using HUDRadar::mPixelsPerUnit;

protected:
    GameObject* GetInitialPlayer() override { return nullptr; }
    SquadManager* GetSquads() override { return nullptr; }
    FacilityRegistry* GetFacilities() override { return nullptr; }
    bool IsAutoRangeOn() override { return false; }
    bool IsBaseSurface(int32_t, int32_t) override { return false; }
    std::string GetCurrentMapName() override { return {}; }
    void FindNearby(ClientGameObjectManager*, const Vector3d&) override { mNearby = nearby; }
};

class RadarParts final : public testkit::FakeVorlaneUIParts {
public:
    FileSource* GetFileSource() override { return DatabaseManager::Instance(); }
    std::unique_ptr<HUD> CreateHud() override
    {
        HUDClasses classes;
        classes.radar = [this](HUD&) {
            auto made = std::make_unique<BenchRadar>();
            radar = made.get();
            return made;
        };
        return std::make_unique<HUD>(std::move(classes));
    }
    BenchRadar* radar = nullptr;
};

// The shipped HUD with its radar shown, the player at (1000, 1000) and 300 objects within 190 units of him:
// 120 friendly and 60 detected enemy soldiers, 30 soldiers in heavy armour, 90 vehicles.
struct RadarScene {
    RadarScene()
    {
        definitions.Define("soldier").Set("type", "avatar");
        definitions.Define("game_properties");
        for (const char* vehicle : kVehicles)
            definitions.Define(vehicle).Set("type", "vehicle");
        objects = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        ui = std::make_unique<VorlaneUI>(false, parts);
        HUD* hud = ui->FindPopup("hud") != nullptr ? ui->GetHud() : nullptr;
        radar = parts.radar;
        if (hud == nullptr || radar == nullptr || radar->GetPage() == nullptr)
            return;
        hud->SetRadarVisible(true, true);
        player = static_cast<Avatar*>(objects->Create("soldier", 1));
        player->mPosition = {1000.0f, 1000.0f, 0.0f};
        player->mEmpire = 1;
        radar->NotifyObjectChanged(ControlledObjectChangedEvent(player, nullptr));
        for (int i = 0; i < kObjects; ++i) {
            const char* className = i < 210 ? "soldier" : kVehicles[i % 4];
            GameObject* object = objects->Create(className, static_cast<uint16_t>(i + 2));
            const float distance = 10.0f + 180.0f * static_cast<float>((i * 37) % kObjects) / kObjects;
            const float angle = 6.2831853f * static_cast<float>((i * 53) % kObjects) / kObjects;
            object->mPosition = {1000.0f + distance * std::cos(angle), 1000.0f + distance * std::sin(angle),
                                 0.0f};
            object->mEmpire = i < 120 || i >= 180 ? 1 : 0;
            if (i >= 120 && i < 180)
                object->SetDetected(player->mGuid, 1.0e6f);
            if (i >= 180 && i < 210)
                static_cast<Avatar*>(object)->SetArmorType(Avatar::kArmorHeavy, 0);
            clients.push_back(std::make_unique<ClientGameObject>(object, nullptr));
            radar->nearby.push_back(clients.back().get());
        }
    }
    ~RadarScene()
    {
        clients.clear();
        ui.reset();
    }
    bool Ready() const { return player != nullptr; }

    bench_support::ShippedUIStage stage{"vl_bench_radar"};
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> objects;
    RadarParts parts;
    std::unique_ptr<VorlaneUI> ui;
    BenchRadar* radar = nullptr;
    Avatar* player = nullptr;
    std::vector<std::unique_ptr<ClientGameObject>> clients;
};

void BM_RadarUpdate300(benchmark::State& state)
{
    RadarScene scene;
    if (!scene.Ready()) {
        state.SkipWithError("the radar did not attach to the shipped HUD");
        return;
    }
    // The first frame fills the pools.
    scene.radar->Update(nullptr, 0.016f);
    long allocations = 0;
    for (auto _ : state) {
        const long before = bench_support::AllocationCount();
        scene.radar->Update(nullptr, 0.016f);
        allocations += bench_support::AllocationCount() - before;
    }
    state.counters["allocations"] =
        benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    state.counters["objects"] = benchmark::Counter(kObjects, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RadarUpdate300)->Unit(benchmark::kMicrosecond);

// The reference: the same objects' horizontal distances tested and 300 blip widgets shown, coloured, placed
// and turned directly, with none of the radar's choices (kinds, pools, visibility rules).
void BM_PlainBlipLoop300(benchmark::State& state)
{
    RadarScene scene;
    if (!scene.Ready()) {
        state.SkipWithError("the radar did not attach to the shipped HUD");
        return;
    }
    scene.radar->Update(nullptr, 0.016f);
    // The pools' blips, as many as the radar showed.
    std::vector<UIImage*> blips;
    UIObjectList children;
    scene.radar->GetPage()->GetObjectFromPath("MapPage", UITypePage)->GetChildren(children);
    for (UIBaseObject* child : children)
        if (auto* image = dynamic_cast<UIImage*>(child); image != nullptr && image->IsVisible())
            blips.push_back(image);
    const float scale = scene.radar->mPixelsPerUnit;
    long allocations = 0;
    for (auto _ : state) {
        const long before = bench_support::AllocationCount();
        const MessageVector p = scene.player->GetPosition();
        size_t used = 0;
        for (ClientGameObject* client : scene.radar->nearby) {
            const MessageVector at = client->GetGameObject()->GetPosition();
            const float dx = at.x - p.x, dy = at.y - p.y;
            if (dx * dx + dy * dy >= 40000.0f || used >= blips.size())
                continue;
            UIImage* blip = blips[used++];
            blip->SetVisible(true);
            blip->SetColor(BenchRadar::kFriendlyColor);
            blip->SetLocation(static_cast<int32_t>(std::lround(dx * scale)) + 94,
                              static_cast<int32_t>(std::lround(-dy * scale)) + 94);
            blip->SetRotation(0.25f);
        }
        benchmark::DoNotOptimize(used);
        allocations += bench_support::AllocationCount() - before;
    }
    state.counters["allocations"] =
        benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    state.counters["objects"] = benchmark::Counter(kObjects, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlainBlipLoop300)->Unit(benchmark::kMicrosecond);

} // namespace
