// The outfit manager's row upkeep at its largest: the listing of 2,500 outfits redrawn after a burst, beside
// a stable sort of the same names; and the member list of an outfit reconciled with its records at the end
// of a state burst, beside filling a hash map of the members' ids (both linear in the member count).
#include "messages/OutfitMessages.h"
#include "support/QuietLog.h"
#include "ui/core/UIDataSource.h"
#include "vlclient/social/OutfitManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

class BenchOutfitHost final : public OutfitManagerHost {
public:
    UIDataSource members;
    UIDataSource creation;
    UIDataSource titles;
    UIDataSource listing;

    int32_t GetPlayerCharacterId() override { return 1; }
    HUD* GetHud() override { return nullptr; }
    VlComm* GetComm() override { return nullptr; }
    SquadManager* GetSquadManager() override { return nullptr; }
    UIDataSource* FindDataSource(std::string_view path) override
    {
        if (path == OutfitManager::kMemberListPath)
            return &members;
        if (path == OutfitManager::kCreationListPath)
            return &creation;
        if (path == OutfitManager::kTitleListPath)
            return &titles;
        return &listing;
    }
    void TriggerXpEvent(const char*) override {}
    UIString Localize(std::string_view) override { return u"Text"; }
};

// A name that sorts away from its id's order.
std::u16string NameOf(int64_t id)
{
    const std::string text = "Outfit " + std::to_string((id * 7919) % 10007);
    return std::u16string(text.begin(), text.end());
}

struct Stage {
    Stage()
    {
        auto made = std::make_unique<BenchOutfitHost>();
        host = made.get();
        outfits = std::make_unique<OutfitManager>(std::move(made));
        outfits->Initialize();
    }
    bench_support::QuietLog quiet;
    BenchOutfitHost* host = nullptr;
    std::unique_ptr<OutfitManager> outfits;
};

void ListingEvent(OutfitManager& outfits, int32_t kind, uint32_t id, uint32_t points)
{
    OutfitListEventMessage event;
    event.SetAction(kind);
    event.SetOutfitId(id);
    event.SetOutfitName(NameOf(id));
    event.SetLeaderName(u"Leader");
    event.SetPoints(points);
    event.SetMemberCount(12);
    outfits.HandleListEvent(event);
}

// Each pass: a listing burst, then the frame that redraws the rows (reconciled by "OutfitID" and sorted once
// by name). Modes: 0 every outfit's points change (one text of each row), 1 the same listing again (no text
// changes), 2 the first listing (every row made).
void BM_ListingRefresh(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    const int64_t mode = state.range(1);
    Stage stage;
    stage.host->listing.SetSort(UISortAscending, UISortText, "OutfitName");
    uint32_t points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (mode == 2)
            stage.host->listing.Clear();
        ListingEvent(*stage.outfits, OutfitListEventMessage::kBeginList, 0, 0);
        if (mode == 0)
            points += 100;
        for (uint32_t id = 1; id <= count; ++id)
            ListingEvent(*stage.outfits, OutfitListEventMessage::kAddOrUpdate, id, points);
        ListingEvent(*stage.outfits, OutfitListEventMessage::kListComplete, 0, 0);
        state.ResumeTiming();
        stage.outfits->Update(0.016f);
    }
    if (stage.host->listing.GetChildCount() != static_cast<int>(count))
        state.SkipWithError("the listing lost rows");
}
BENCHMARK(BM_ListingRefresh)
    ->Args({2500, 0})
    ->Args({2500, 1})
    ->Args({2500, 2})
    ->Unit(benchmark::kMicrosecond);

void BM_ListingReferenceStableSort(benchmark::State& state)
{
    std::vector<std::u16string> names;
    for (int64_t id = 1; id <= state.range(0); ++id)
        names.push_back(NameOf(id));
    for (auto _ : state) {
        std::vector<std::u16string> sorted = names;
        std::stable_sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_ListingReferenceStableSort)->Arg(2500)->Unit(benchmark::kMicrosecond);

// A joined outfit of n members whose rows exist; each pass changes every member's points inside a burst
// and redraws the rows at its end.
void BM_MemberReconcile(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    Stage stage;
    stage.host->members.SetSort(UISortDescending, UISortInteger, "Points");
    OutfitEventMessage outfit;
    outfit.SetAction(OutfitEventMessage::kState);
    outfit.SetOutfitId(77);
    outfit.SetOutfitName(u"Red Dawn");
    stage.outfits->HandleOutfitEvent(outfit);
    OutfitMemberUpdateMessage standing;
    standing.SetOutfitId(77);
    standing.SetCharacterId(1);
    standing.SetRank(7);
    standing.SetMember(true);
    stage.outfits->HandleMemberUpdate(standing);
    OutfitEventMessage begin;
    begin.SetAction(OutfitEventMessage::kBeginBatch);
    begin.SetOutfitId(77);
    OutfitEventMessage end;
    end.SetAction(OutfitEventMessage::kEndBatch);
    end.SetOutfitId(77);
    stage.outfits->HandleOutfitEvent(begin);
    OutfitMemberEventMessage member;
    member.SetOutfitId(77);
    for (uint32_t id = 1; id <= count; ++id) {
        member.SetCharacterId(id);
        member.SetMemberName(NameOf(id));
        member.SetRank(static_cast<int32_t>(id % 8));
        stage.outfits->HandleMemberEvent(member);
    }
    stage.outfits->HandleOutfitEvent(end);
    stage.outfits->HandleMemberUpdate(standing);
    uint32_t points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        points += 100;
        for (int32_t slot = 0; slot < stage.outfits->GetOutfit()->GetSlotCount(); ++slot)
            stage.outfits->GetOutfit()->GetMember(slot)->SetPoints(points +
                                                                   static_cast<uint32_t>(slot) * 100);
        state.ResumeTiming();
        stage.outfits->RefreshMemberList(false);
    }
    if (stage.host->members.GetChildCount() != static_cast<int>(count))
        state.SkipWithError("the member list lost rows");
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MemberReconcile)->Arg(250)->Arg(500)->Arg(1000)->Arg(1750)->Arg(2500)->Complexity()->Unit(benchmark::kMicrosecond);

void BM_MemberReferenceHashMap(benchmark::State& state)
{
    const auto count = static_cast<int32_t>(state.range(0));
    std::vector<int> rows(static_cast<size_t>(count));
    for (auto _ : state) {
        std::unordered_map<int32_t, int*> byId;
        for (int32_t id = 1; id <= count; ++id)
            byId.emplace(id, &rows[static_cast<size_t>(id - 1)]);
        benchmark::DoNotOptimize(byId.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MemberReferenceHashMap)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(2500)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

} // namespace
