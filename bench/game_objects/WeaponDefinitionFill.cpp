// Filling 1,000 synthetic weapon definitions of 60 keys each (48 of them fire-mode keys over eight fire
// modes), through the weapon's fire-mode key grammar and keyword dispatch, beside the same fill with the
// fire-mode sub-keys looked up in an unordered_map of lower-cased names. The goal for a full set of
// definitions is under 100 ms.
#include "game_objects/definitions/WeaponProperties.h"
#include "utils/AsciiCase.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr int kClasses = 1000;
constexpr int kFireModes = 8;
// Eight modes with six sub-keys each plus 12 weapon keys. The number only scales the reported
// rate, so it has to be adjusted by hand when the tables in Classes change.
constexpr int kKeysPerClass = 60;

// The weapon definition with its fire-mode sub-keys dispatched through a hash map of lower-cased names;
// the rest as the weapon's own dispatch.
class MapDispatchedWeapon : public WeaponProperties {
public:
    void SetProperty(InternedName key, const char* text) override
    {
        if (!KeyHasPrefix(key, "firemode")) {
            WeaponProperties::SetProperty(key, text);
            return;
        }
        size_t length = 0;
        const char* afterPrefix = key.Text() + std::strlen("firemode");
        // length receives the number of characters the index takes up. A key without an index from
        // 0 to kMaxFireMode is dropped, which also bounds the resize below.
        const std::optional<int32_t> number = ParseKeyIndex(afterPrefix, 0, kMaxFireMode, false, 10, length);
        if (!number)
            return;
        const size_t index = static_cast<size_t>(*number);
        // Modes may arrive in any order. If index 2 comes first, the vector grows to three
        // entries, and 0 and 1 stay null until a key names them.
        if (fire_modes.size() < index + 1)
            fire_modes.resize(index + 1);
        if (!fire_modes[index])
            fire_modes[index] = std::make_unique<FireModeProperties>();
        const std::string_view rest(afterPrefix + length);
        // Nothing follows the index, or only a separator. The mode has been created by then, so a
        // bare "firemode3" still adds it.
        if (rest.size() < 2)
            return;
        // For "firemode3_maxCOF", rest is "_maxCOF" and the sub-key becomes "maxcof". The map's
        // names are lowered in the same way, which makes the lookup ignore case.
        const std::string subKey = AsciiLowerCopy(rest.substr(1));
        const auto& handlers = Handlers();
        const auto found = handlers.find(subKey);
        if (found != handlers.end())
            found->second(*fire_modes[index], text);
        else
            fire_modes[index]->SetSubProperty(subKey, text);
    }

private:
    using Handler = void (*)(FireModeProperties&, const char*);

    static const std::unordered_map<std::string, Handler>& Handlers()
    {
// Each keyword row becomes a lower-cased member name and a lambda that parses the text into that
// member. The lambdas capture nothing, so they convert to the plain function pointers of Handler.
#define MAP_ROW(member, type, def, parser)                                                                   \
    {AsciiLowerCopy(#member), [](FireModeProperties& mode, const char* text) { parser(text, mode.member); }},
        static const std::unordered_map<std::string, Handler> handlers{
            FIRE_MODE_PROPERTIES_KEYWORDS(MAP_ROW)};
#undef MAP_ROW
        return handlers;
    }
};

// The keys and texts of every class, interned ahead as a resource holds them.
std::vector<std::vector<std::pair<InternedName, std::string>>>& Classes()
{
    // Built on the first call and then shared by both benchmarks, so they fill from identical
    // keys.
    static std::vector<std::vector<std::pair<InternedName, std::string>>> classes = [] {
        // Two names have capitals, so the fill also covers the folding of case.
        static const char* const kSubKeys[][2] = {
            {"refiretime", "250"}, {"ammo_max", "30"}, {"ammo_types", "bullet_9mm bullet_9mm_ap"},
            {"AutoLock", "true"},  {"maxCOF", "4.5"},  {"add_damage2", "12"},
        };
        static const char* const kWeaponKeys[][2] = {
            {"animationtype", "rifle"},   {"weaponloadoutid", "3"}, {"changefiremodetime", "0.5"},
            {"hasinfiniteammo", "false"}, {"stack_size_max", "1"},  {"icon_width", "3"},
            {"zoomlevel1", "2"},          {"maxhealth", "100"},     {"radius", "0.4"},
            {"certification", "rifles"},  {"price", "120"},         {"description", "a gun"},
        };
        std::vector<std::vector<std::pair<InternedName, std::string>>> built(kClasses);
        for (int c = 0; c < kClasses; ++c) {
            // Modes come in ascending order, so the vector of fire modes grows by one entry at a
            // time.
            for (int mode = 0; mode < kFireModes; ++mode) {
                for (const auto& subKey : kSubKeys) {
                    const std::string key = "firemode" + std::to_string(mode) + "_" + subKey[0];
                    built[static_cast<size_t>(c)].emplace_back(InternedName(key.c_str()), subKey[1]);
                }
            }
            for (const auto& key : kWeaponKeys)
                built[static_cast<size_t>(c)].emplace_back(InternedName(key[0]), key[1]);
        }
        return built;
    }();
    return classes;
}

template <class Definition> void FillAll(benchmark::State& state)
{
    // Fetched before the loop, so building and interning the keys is not timed.
    const auto& classes = Classes();
    for (auto _ : state) {
        for (const auto& keys : classes) {
            // A new definition per class, so its construction and destruction are counted with the
            // fill.
            Definition definition;
            for (const auto& [key, text] : keys)
                definition.SetProperty(key, text.c_str());
            // Every class has keys for mode 7, so the last entry exists and has been filled.
            benchmark::DoNotOptimize(definition.fire_modes.back()->refiretime);
        }
    }
    // 60,000 keys per iteration, reported as keys per second.
    state.counters["keys"] =
        benchmark::Counter(double(kClasses) * kKeysPerClass, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FillWeaponsFireModeGrammar(benchmark::State& state)
{
    FillAll<WeaponProperties>(state);
}
BENCHMARK(BM_FillWeaponsFireModeGrammar)->Unit(benchmark::kMillisecond);

void BM_FillWeaponsUnorderedMapSubKeys(benchmark::State& state)
{
    FillAll<MapDispatchedWeapon>(state);
}
BENCHMARK(BM_FillWeaponsUnorderedMapSubKeys)->Unit(benchmark::kMillisecond);

} // namespace
