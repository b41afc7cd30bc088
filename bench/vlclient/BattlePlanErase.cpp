// One relayed battle-plan message of 32 erase actions applied to a plan of 1,199 points, beside a
// brute-force scan that tests every point against the same 32 circles (a floor: it removes nothing).
#include "messages/MapOverlayMessages.h"
#include "vlclient/map/BattlePlanManager.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

class BenchPlans final : public BattlePlanManager {
protected:
    VlComm* GetComm() override { return nullptr; }
    int32_t GetPlayerCommandRank() override { return -1; }
    std::u16string GetPlayerName() override { return {}; }
    int32_t GetPlayerCharacterId() override { return 0; }
    HUDOverheadMap* GetOverheadMap() override { return nullptr; }
    uint32_t GetTimeMs() override { return 0; }
    bool IsKnownZone(int32_t id) override { return id == 4; }
    EngineHandle* GetLineMaterial() override { return nullptr; }
};

BattlePlanElement Point(int32_t type, float x, float y)
{
    BattlePlanElement element;
    element.action = type;
    element.x = x;
    element.y = y;
    element.valueB = 40.0f;
    return element;
}

// 1,199 points of 40 lines across the map, sent as a sender's messages: one short of the 1,200 children at
// which a plan refuses erasures.
void DrawPlan(BenchPlans& plans)
{
    BattlePlanMessage message;
    message.SetSender(7, u"c");
    message.SetPlanId(4);
    for (int line = 0; line < 40; ++line) {
        for (int i = 0; i < (line == 39 ? 29 : 30); ++i) {
            if (message.GetActionCount() >= BattlePlanMessage::kMaxActions - 1) {
                plans.HandleMessage(message);
                message.Clear();
            }
            if (i == 0)
                message.AddAction(Point(BattlePlanManager::kActionLineStyle, 0, 0));
            message.AddAction(Point(BattlePlanManager::kActionLinePoint, float(i * 40), float(line * 40)));
        }
    }
    plans.HandleMessage(message);
}

// 32 erasures far from every point: each scans the whole plan and removes nothing, so every iteration
// does the same work.
void FillEraseMessage(BattlePlanMessage& message)
{
    message.SetSender(7, u"c");
    message.SetPlanId(4);
    message.AddAction(Point(BattlePlanManager::kActionBeginErase, 0, 0));
    for (int i = 0; i < 31; ++i)
        message.AddAction(Point(BattlePlanManager::kActionErase, 5000.0f + float(i * 64), 5000.0f));
}

void BM_BattlePlanEraseMessage(benchmark::State& state)
{
    BenchPlans plans;
    DrawPlan(plans);
    BattlePlan* plan = plans.FindPlan(4);
    if (plan == nullptr || plan->mLayer->GetChildCount() < 1000) {
        state.SkipWithError("the plan was not drawn");
        return;
    }
    BattlePlanMessage erase;
    FillEraseMessage(erase);
    for (auto _ : state)
        plans.HandleMessage(erase);
    benchmark::DoNotOptimize(plan->mLayer->GetChildCount());
}
BENCHMARK(BM_BattlePlanEraseMessage);

void BM_BruteForceEraseScan(benchmark::State& state)
{
    std::vector<float> xs, ys;
    for (int line = 0; line < 40; ++line)
        for (int i = 0; i < 30; ++i) {
            xs.push_back(float(i * 40));
            ys.push_back(float(line * 40));
        }
    int hits = 0;
    for (auto _ : state) {
        for (int e = 0; e < 31; ++e) {
            const float cx = 5000.0f + float(e * 64), cy = 5000.0f;
            for (size_t p = 0; p < xs.size(); ++p) {
                const float dx = xs[p] - cx, dy = ys[p] - cy;
                hits += dx * dx + dy * dy < 1600.0f;
            }
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_BruteForceEraseScan);

} // namespace
