// The implant definition: defaults, stamina intervals by consumption mode, effect values, the interference
// set and the sounds; and the implant table's lookups.
#include "game_objects/definitions/ImplantProperties.h"

#include "game_objects/definitions/ImplantTable.h"
#include "support/DefinitionsFixture.h"
#include "support/NamePrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Exercises one implant definition through its keys and readers, then the table that links implant
// names to type numbers. The two belong together: the type number is also the bit position in the
// interference set, so the table's order decides what interferes_with stores. Interval and effect
// keys write numbered list entries within fixed bounds, and their readers never fail on a bad
// index but return a fallback. The interval reader also maps a mode to a different entry than the
// one its number suggests.
InternedName N(const char* text)
{
    return InternedName(text);
}

using Steps = std::vector<std::pair<const char*, const char*>>;

TEST(ImplantProperties, AnImplantWithoutPropertiesHasItsDefaults)
{
    testkit::DefinitionsFixture defs;
    defs.Define("plain_implant");
    const auto implant = defs.Load<ImplantProperties>("plain_implant");
    ASSERT_NE(implant, nullptr);
    EXPECT_EQ(implant->init_delay, 60u);
    EXPECT_TRUE(implant->heavy_armor_OK);
    EXPECT_TRUE(implant->vehicle_OK);
    EXPECT_FALSE(implant->automatic);
    EXPECT_EQ(implant->interference_set, 0u);
    EXPECT_EQ(implant->stamina_consumption_amount, 0u);
    EXPECT_EQ(implant->effect, N(""));
    // The three sounds share one set of defaults: no name, volume 0.6, range 20.
    for (const ImplantSound* sound :
         {&implant->activate_sound, &implant->deactivate_sound, &implant->looping_active_sound}) {
        EXPECT_EQ(sound->name, N(""));
        EXPECT_EQ(sound->volume, 0.6f);
        EXPECT_EQ(sound->range, 20.0f);
    }
    // Both lists are still empty, so the readers cannot fall back on entry 0 and give zero.
    EXPECT_EQ(implant->GetStaminaConsumptionInterval(0), 0);
    EXPECT_EQ(implant->GetEffectData(0), 0.0f);
}

TEST(ImplantProperties, StaminaIntervalsAreKeptByModeAndReadWithTheirFallback)
{
    const struct {
        Steps steps;
        std::vector<int32_t> intervals;
    } cases[] = {
        {{{"stamina_consumption_interval", "10"}, {"stamina_consumption_interval3", "20"}}, {10, 0, 0, 20}},
        {{{"stamina_consumption_interval3", "20"}, {"Stamina_Consumption_Interval", "10"}}, {10, 0, 0, 20}},
        {{{"stamina_consumption_interval4", "7"}}, {0, 0, 0, 0, 7}},
        {{{"stamina_consumption_interval0", "x"}}, {0}},
        {{{"stamina_consumption_intervalx", "5"}}, {5}}, // no digits: mode 0
        {{{"stamina_consumption_interval7", "5"}}, {}},
        {{{"stamina_consumption_interval-1", "5"}}, {}},
    };
    // The first two rows set the same keys in opposite order and expect the same list: the plain
    // key fills entry 0 without cutting off entry 3, and entry 3 grows the list without losing
    // entry 0. Unreadable text still makes the entry, as {0} shows. Modes 7 and -1 are refused and
    // leave the list empty.
    for (const auto& c : cases) {
        ImplantProperties implant;
        for (const auto& [key, text] : c.steps)
            implant.SetProperty(N(key), text);
        EXPECT_EQ(implant.stamina_consumption_intervals, c.intervals) << c.steps.back().first;
        // Refused numbers count as handled, so they are not kept raw either.
        EXPECT_TRUE(implant.RawValues().empty()) << c.steps.back().first;
    }

    ImplantProperties implant;
    implant.SetProperty(N("stamina_consumption_interval"), "10");
    implant.SetProperty(N("stamina_consumption_interval3"), "20");
    // Modes 0 to 3 read entries 2, 3, 4 and 1; an entry beyond the list, and any other mode, entry 0.
    const struct {
        int32_t mode;
        int32_t interval;
    } reads[] = {{0, 0}, {1, 20}, {2, 10}, {3, 0}, {4, 10}, {-1, 10}, {99, 10}};
    // The list is {10, 0, 0, 20}. Mode 1 reads entry 3, which is 20. Mode 2 wants entry 4, which
    // does not exist, and so gets the 10 of entry 0. Mode 3 reads entry 1, whose 0 is a real entry
    // and therefore does not trigger the fallback.
    for (const auto& r : reads)
        EXPECT_EQ(implant.GetStaminaConsumptionInterval(r.mode), r.interval) << r.mode;
}

TEST(ImplantProperties, EffectDataInterferenceAndSounds)
{
    ImplantProperties implant;
    implant.SetProperty(N("effect_data2"), "1.5");
    implant.SetProperty(N("effect_data"), "0.25");
    implant.SetProperty(N("effect_data63"), "9");
    implant.SetProperty(N("effect_data64"), "9");
    implant.SetProperty(N("effect_data-1"), "9");
    // Entry 63 is the highest accepted and sets the size; 64 and -1 after it must not change it.
    EXPECT_EQ(implant.effect_data.size(), 64u);
    EXPECT_EQ(implant.GetEffectData(0), 0.25f);
    // A gap entry that no key has set reads as zero, just like an index out of range.
    EXPECT_EQ(implant.GetEffectData(1), 0.0f);
    EXPECT_EQ(implant.GetEffectData(2), 1.5f);
    EXPECT_EQ(implant.GetEffectData(63), 9.0f);
    EXPECT_EQ(implant.GetEffectData(64), 0.0f);
    EXPECT_EQ(implant.GetEffectData(-1), 0.0f);

    // Bits only add; words that name no implant are passed over.
    implant.SetProperty(N("interferes_with"), "surge SILENT_RUN jetpack");
    implant.SetProperty(N("interferes_with"), "targeting");
    // "surge" is bit 9, "SILENT_RUN" bit 8 and "targeting" bit 1; the second call keeps the bits
    // of the first.
    EXPECT_EQ(implant.interference_set, (1u << 9) | (1u << 8) | (1u << 1));
    EXPECT_TRUE(implant.InterferesWith(9));
    EXPECT_FALSE(implant.InterferesWith(0));
    // Shifting a 32-bit value by -1 or 40 is undefined in C++, so such types have to be turned
    // away before the bit test.
    EXPECT_FALSE(implant.InterferesWith(-1));
    EXPECT_FALSE(implant.InterferesWith(40));

    implant.SetProperty(N("activate_sound"), "implant_on");
    // Volume and range are optional after the name, and words beyond them are ignored. The line
    // above gives a name alone and keeps 0.6 and 20.
    implant.SetProperty(N("deactivate_sound"), "implant_off 0.9 35 extra");
    implant.SetProperty(N("effect"), "surge glow");
    // "yes" does not count as true, so the flag stays false.
    implant.SetProperty(N("automatic"), "yes");
    implant.SetProperty(N("vehicle_OK"), "FALSE");
    implant.SetProperty(N("implant_icon"), "surge.dds");
    EXPECT_EQ(implant.activate_sound.name, N("implant_on"));
    EXPECT_EQ(implant.activate_sound.volume, 0.6f);
    EXPECT_EQ(implant.activate_sound.range, 20.0f);
    EXPECT_EQ(implant.deactivate_sound.volume, 0.9f);
    EXPECT_EQ(implant.deactivate_sound.range, 35.0f);
    // Unlike a sound's text, this one is not split at the space.
    EXPECT_EQ(implant.effect, N("surge glow"));
    EXPECT_FALSE(implant.automatic);
    EXPECT_FALSE(implant.vehicle_OK);
    std::string icon;
    EXPECT_TRUE(implant.GetValueString(N("implant_icon"), icon));
    // Only the icon is raw; the refused effect numbers and the unknown word "jetpack" left nothing
    // behind.
    EXPECT_EQ(implant.RawValues().size(), 1u);
}

TEST(ImplantTable, NamesAndTypesLookEachOtherUp)
{
    const std::vector<InternedName>& names = GetImplantNames();
    // Stops the test on a wrong size, since the loop below indexes the names by type.
    ASSERT_EQ(names.size(), 10u);
    // A type is the position of its name, and the lookups have to undo each other for each one.
    for (int32_t type = 0; type < kImplantTypeCount; ++type) {
        EXPECT_EQ(GetImplantTypeByName(names[static_cast<size_t>(type)]), type);
        EXPECT_EQ(GetImplantNameByType(type), names[static_cast<size_t>(type)]);
    }
    EXPECT_EQ(names.front(), N("advanced_regen"));
    EXPECT_EQ(GetImplantTypeByName(N("surge")), 9);
    EXPECT_EQ(GetImplantTypeByName(N("Darklight_Vision")), 3);
    EXPECT_EQ(GetImplantTypeByName(N("null")), -1);
    EXPECT_EQ(GetImplantTypeByName(N("")), -1);
    // The name "null" and type -1 stand for no implant in both directions.
    EXPECT_EQ(GetImplantNameByType(10), N("null"));
    EXPECT_EQ(GetImplantNameByType(-1), N("null"));
}

} // namespace
