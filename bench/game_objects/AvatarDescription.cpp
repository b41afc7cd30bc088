// The avatar's description in the state stream beside a plain object's: writing and reading (through the
// interpreter) a detailed avatar that carries 10 items (a held pistol and nine backpack medkits, with its
// armour, certifications, an implant, a timer and first-time events), beside a generic crate holding 10
// generic objects, in objects per second.
#include "../tests/game_objects/support/ObjectCreateBytes.h"
#include "../tests/game_objects/support/ObjectCreateWorld.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "messages/ObjectLifecycleMessages.h"
#include "utils/LogSink.h"
#include "utils/Timer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Swallows the lines of deleted objects.
class QuietLog final : public LogSink {
public:
    QuietLog() : m_previous(SetLogSink(this)) {}
    ~QuietLog() override { SetLogSink(m_previous); }
    void Write(int, const char*, const char*, const char*) override {}

private:
    LogSink* m_previous;
};

constexpr int64_t kObjects = 11; // the holder and its 10 children

// An avatar or a crate with its 10 children, and its detailed object-create message.
struct HolderFixture {
    explicit HolderFixture(bool avatar)
    {
        world.Manager().Reset();
        if (avatar) {
            auto* soldier = static_cast<Avatar*>(world.Manager().Create("trmdef", 1));
            soldier->SetEmpire(0);
            soldier->SetSex(Avatar::kSexMale);
            soldier->SetArmorType(Avatar::kArmorStandardIssue, 0);
            soldier->SetName(u"Benchmarked");
            soldier->SetOutfitName(u"Outfit");
            // The rank opens the implant slots that the reader counts its implant records by.
            soldier->SetBattleExperience(1000000);
            soldier->SetImplant(0, 9);
            soldier->SetItemTimer(InternedName("medkit"),
                                  static_cast<uint32_t>(Timer::Instance()->GetCalendarTime()) + 100);
            soldier->MarkXpEventSeen(InternedName("saw_tower"));
            GameObject* pistol = world.Manager().Create("pistol", 2);
            soldier->AddChild(pistol, 0);
            soldier->SetHeldObject(pistol);
            for (uint16_t i = 0; i < 9; ++i)
                soldier->AddChild(world.Manager().Create("medkit", static_cast<uint16_t>(3 + i)), 6u + i);
            holder = soldier;
        } else {
            holder = world.Manager().Create("crate", 1);
            for (uint16_t i = 0; i < 10; ++i)
                holder->AddChild(world.Manager().Create("thing", static_cast<uint16_t>(2 + i)), i);
        }
        holder->SetPosition({4100.5f, 17.25f, 300.0f});
        message = testkit::ObjectCreateBytes(*holder, true);
    }

    QuietLog quiet;
    testkit::ObjectCreateWorld world;
    GameObject* holder = nullptr;
    std::vector<uint8_t> message;
};

void Write(benchmark::State& state, bool avatar)
{
    HolderFixture fixture(avatar);
    MessageBitStream stream;
    for (auto _ : state) {
        stream.Reset();
        fixture.holder->WriteDescriptionToStream(stream, true);
        benchmark::DoNotOptimize(stream.GetData());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.GetByteLength()));
}

// Received through the interpreter, then deleted again for the next round.
void Read(benchmark::State& state, bool avatar)
{
    HolderFixture fixture(avatar);
    fixture.world.Manager().Reset();
    for (auto _ : state) {
        ObjectCreateMessage message;
        message.UnpackFrom(fixture.message.data(), fixture.message.size());
        benchmark::DoNotOptimize(fixture.world.Interpreter().OnReceive(message));
        fixture.world.Manager().Reset();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture.message.size()));
}

void BM_WriteDetailedAvatar(benchmark::State& state)
{
    Write(state, true);
}
BENCHMARK(BM_WriteDetailedAvatar);

void BM_WriteDetailedCrate(benchmark::State& state)
{
    Write(state, false);
}
BENCHMARK(BM_WriteDetailedCrate);

void BM_ReadDetailedAvatar(benchmark::State& state)
{
    Read(state, true);
}
BENCHMARK(BM_ReadDetailedAvatar);

void BM_ReadDetailedCrate(benchmark::State& state)
{
    Read(state, false);
}
BENCHMARK(BM_ReadDetailedCrate);

} // namespace
