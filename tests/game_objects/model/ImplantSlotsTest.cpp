// The implant slots over implant definitions that the object manager fills: what a slot accepts and
// refuses, enabling and activating, the implant's values through its slot and an empty slot's, and the slot
// count by battle rank.
#include "game_objects/model/ImplantSlots.h"

#include "support/DefinitionsFixture.h"
#include "support/NamePrinter.h"
#include "support/TestObjectManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

InternedName N(const char* text)
{
    return InternedName(text);
}

// The values index the implant table that SetImplant checks: 9 is accepted and 10 is refused as
// beyond it. Three of them pair with a definition made in the fixture's constructor.
constexpr int32_t kTargeting = 1;
constexpr int32_t kDarklight = 3; // no definition
constexpr int32_t kSilentRun = 8;
constexpr int32_t kSurge = 9;

class ImplantSlotsTest : public ::testing::Test {
protected:
    // The definitions have to be in place before the manager is built from their database. The
    // slots are never handed the manager, yet they answer from its definitions, so a live manager
    // is a precondition of each test here.
    ImplantSlotsTest()
    {
        // Values are chosen to differ from the defaults where a test has to tell them apart, such
        // as an init_delay of 30 against the default of 60.
        definitions.Define("surge")
            .Set("init_delay", "30")
            .Set("stamina_consumption_interval", "500")
            .Set("stamina_consumption_interval1", "250")
            .Set("stamina_consumption_amount", "3")
            .Set("effect_data", "1.0")
            .Set("effect_data2", "1.5")
            .Set("heavy_armor_OK", "false")
            .Set("interferes_with", "silent_run")
            .Set("activate_sound", "surge_on 0.8 25")
            .Set("effect", "surge_trail");
        // No values are needed: the definition only has to exist for a slot to accept the implant.
        definitions.Define("silent_run");
        // init_delay stays unset so that a test can read the default through a filled slot.
        definitions.Define("targeting").Set("automatic", "true").Set("vehicle_OK", "false");
        manager = std::make_unique<testkit::TestObjectManager>(definitions.Database());
    }

    // Declared before the manager, so it is destroyed after the manager that was built from its
    // database.
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> manager;
    ImplantSlots slots;
};

TEST_F(ImplantSlotsTest, ASlotTakesOneKnownImplantWithADefinition)
{
    // Slot 1 is filled first, which leaves slot 0 free. The refusals for slot 0 below then come
    // from the type and not from the slot.
    EXPECT_TRUE(slots.SetImplant(1, kSurge));
    EXPECT_EQ(slots.GetImplantProperties(1), manager->GetImplantProperties(N("surge")));

    // Each row breaks one rule. kSilentRun has a definition and sits in no slot, so the rows that
    // use it can fail only because of their slot.
    const struct {
        int32_t slot;
        int32_t type;
        const char* why;
    } refused[] = {
        {1, kSilentRun, "the slot holds an implant"},
        {0, kSurge, "the type is in another slot"},
        {0, kDarklight, "the implant has no definition"},
        {0, -1, "no type"},
        {0, 10, "beyond the table"},
        {3, kSilentRun, "no such slot"},
        {-1, kSilentRun, "no such slot"},
    };
    for (const auto& r : refused)
        EXPECT_FALSE(slots.SetImplant(r.slot, r.type)) << r.why;
    // A refused call leaves the slots as they were. Index 7 is outside the slots and reads like an
    // empty one.
    EXPECT_EQ(slots.GetImplantType(0), kNoImplant);
    EXPECT_EQ(slots.GetImplantType(1), kSurge);
    EXPECT_EQ(slots.GetImplantType(2), kNoImplant);
    EXPECT_EQ(slots.GetImplantType(7), kNoImplant);
    EXPECT_TRUE(slots.HasImplant(kSurge));
    EXPECT_FALSE(slots.HasImplant(kSilentRun));
    EXPECT_FALSE(slots.HasImplant(kNoImplant)); // empty slots hold no implant

    // The type refused three times above is accepted here, which confirms that those refusals were
    // about the slot.
    EXPECT_TRUE(slots.SetImplant(0, kSilentRun));
    // The result tells whether an implant was removed, so an empty slot, an index outside the
    // slots and a second clearing of slot 1 all give false.
    EXPECT_FALSE(slots.ClearImplant(2));
    EXPECT_FALSE(slots.ClearImplant(5));
    EXPECT_TRUE(slots.ClearImplant(1));
    EXPECT_FALSE(slots.ClearImplant(1));
    // Clearing slot 1 also released the type, which may now go into a different slot.
    EXPECT_TRUE(slots.SetImplant(2, kSurge)); // free again
}

TEST_F(ImplantSlotsTest, EnablingNeedsAnImplantActivatingAnEnabledSlotAndClearingResetsBoth)
{
    ASSERT_TRUE(slots.SetImplant(0, kSurge));
    // The rows run in order on the same slots, so each expected result depends on the rows before
    // it. A call gives true only when it changes the flag: enabling slot 0 gives true and
    // repeating it gives false, and activating behaves the same way. Reordering the rows changes
    // the expected results.
    const struct {
        bool enable; // else activate
        int32_t slot;
        bool on;
        bool result;
    } steps[] = {
        {false, 0, true, false}, // not enabled
        {true, 1, true, false},  // no implant
        {true, 0, false, false}, // already off
        {true, 0, true, true},   {true, 0, true, false}, {false, 0, true, true},   {false, 0, true, false},
        {false, 0, false, true}, {true, 9, true, false}, {false, -1, true, false},
    };
    for (const auto& s : steps) {
        const bool result = s.enable ? slots.SetSlotEnabled(s.slot, s.on) : slots.SetSlotActive(s.slot, s.on);
        EXPECT_EQ(result, s.result) << (s.enable ? "enable " : "activate ") << s.slot << ' ' << s.on;
    }
    // The table ended by deactivating slot 0, which leaves the slot enabled.
    EXPECT_TRUE(slots.IsSlotEnabled(0));
    EXPECT_FALSE(slots.IsSlotActive(0));
    EXPECT_FALSE(slots.IsSlotEnabled(3));

    // Both flags are on again before the clearing, so the checks after it can show that each was
    // reset.
    ASSERT_TRUE(slots.SetSlotActive(0, true));
    ASSERT_TRUE(slots.ClearImplant(0));
    EXPECT_FALSE(slots.IsSlotEnabled(0));
    EXPECT_FALSE(slots.IsSlotActive(0));
    ASSERT_TRUE(slots.SetImplant(0, kSurge));
    EXPECT_FALSE(slots.IsSlotEnabled(0)); // a new implant starts disabled
}

TEST_F(ImplantSlotsTest, OnlyAnEnabledImplantThatIsNotAutomaticCanBeActivated)
{
    // Surge stays disabled while targeting is enabled below. Slot 1 can then be refused only for
    // being automatic, and slot 0 only for being disabled.
    ASSERT_TRUE(slots.SetImplant(0, kSurge));
    ASSERT_TRUE(slots.SetImplant(1, kTargeting));
    ASSERT_TRUE(slots.SetSlotEnabled(1, true));

    // A marker that shows whether a refusal wrote a message. The first three refusals leave it
    // alone, and only the disabled implant replaces it.
    std::string message = "unchanged";
    EXPECT_FALSE(slots.CanActivate(2, &message)); // empty
    EXPECT_FALSE(slots.CanActivate(4, &message)); // no slot
    EXPECT_FALSE(slots.CanActivate(1, &message)); // automatic
    EXPECT_EQ(message, "unchanged");
    EXPECT_FALSE(slots.CanActivate(0, &message));
    EXPECT_EQ(message, "@ImplantNotEnabled");
    // The message is optional, both when the answer is a refusal and when it is not.
    EXPECT_FALSE(slots.CanActivate(0, nullptr));
    ASSERT_TRUE(slots.SetSlotEnabled(0, true));
    EXPECT_TRUE(slots.CanActivate(0, nullptr));
}

TEST_F(ImplantSlotsTest, ASlotAnswersForItsImplantAndAnEmptySlotWithDefaults)
{
    // Slots 2 and 0 are filled and slot 1 is left empty, which the loop at the end relies on.
    ASSERT_TRUE(slots.SetImplant(2, kSurge));
    ASSERT_TRUE(slots.SetImplant(0, kTargeting));
    EXPECT_EQ(slots.GetInitDelay(2), 30u);
    EXPECT_EQ(slots.GetInitDelay(0), 60u); // the definition's default
    // The second argument picks the interval: 3 reaches the 250 of stamina_consumption_interval1,
    // while 0 reaches the 500 of stamina_consumption_interval.
    EXPECT_EQ(slots.GetStaminaConsumptionInterval(2, 3), 250);
    EXPECT_EQ(slots.GetStaminaConsumptionInterval(2, 0), 500);
    EXPECT_EQ(slots.GetStaminaConsumptionAmount(2), 3u);
    // Index 2 reads effect_data2, and index 5, which the definition does not set, reads as zero.
    EXPECT_EQ(slots.GetEffectData(2, 2), 1.5f);
    EXPECT_EQ(slots.GetEffectData(2, 5), 0.0f);
    EXPECT_TRUE(slots.InterferesWith(2, kSilentRun));
    EXPECT_FALSE(slots.InterferesWith(2, kTargeting));
    EXPECT_FALSE(slots.IsHeavyArmorOK(2));
    EXPECT_TRUE(slots.IsVehicleOK(2));
    EXPECT_FALSE(slots.IsVehicleOK(0));
    EXPECT_TRUE(slots.IsAutomatic(0));
    // The property text "surge_on 0.8 25" is split into its parts: the first word becomes the name
    // and the second the volume.
    EXPECT_EQ(slots.GetActivateSound(2).name, N("surge_on"));
    EXPECT_EQ(slots.GetActivateSound(2).volume, 0.8f);
    EXPECT_EQ(slots.GetDeactivateSound(2).volume, 0.6f); // the definition's default sound
    EXPECT_EQ(slots.GetEffectName(2), N("surge_trail"));

    // Slot 1 exists but is empty, while 3 and -1 are outside the slots; all three must give the
    // same answers. Numbers come back as zero, but the heavy armour and vehicle questions come
    // back true, so an empty slot never stands in the way of either.
    for (const int32_t empty : {1, 3, -1}) {
        EXPECT_EQ(slots.GetInitDelay(empty), 0u) << empty;
        EXPECT_EQ(slots.GetStaminaConsumptionInterval(empty, 0), 0) << empty;
        EXPECT_EQ(slots.GetStaminaConsumptionAmount(empty), 0u) << empty;
        EXPECT_FALSE(slots.IsAutomatic(empty)) << empty;
        EXPECT_EQ(slots.GetEffectData(empty, 0), 0.0f) << empty;
        EXPECT_FALSE(slots.InterferesWith(empty, kSurge)) << empty;
        EXPECT_TRUE(slots.IsHeavyArmorOK(empty)) << empty;
        EXPECT_TRUE(slots.IsVehicleOK(empty)) << empty;
        for (const ImplantSound& sound : {slots.GetActivateSound(empty), slots.GetDeactivateSound(empty),
                                          slots.GetLoopingActiveSound(empty)}) {
            EXPECT_EQ(sound.name, N("")) << empty;
            // This volume differs from the 0.6 that a definition without a sound of its own gives,
            // so the two defaults must not be merged.
            EXPECT_EQ(sound.volume, 0.5f) << empty;
            EXPECT_EQ(sound.range, 30.0f) << empty;
        }
        EXPECT_EQ(slots.GetEffectName(empty), N("")) << empty;
        EXPECT_FALSE(slots.IsSlotActive(empty)) << empty;
    }
}

// The slot count of each battle rank under a game properties resource made by fill.
TEST(ImplantSlotCount, BattleRanksOpenSlotsByTheGameProperties)
{
    // Ranks are compared as unsigned numbers. With the defaults 0, 6 and 12, battle rank 11
    // reaches two of them and 12 all three. Battle rank -1 becomes 4294967295 and reaches all
    // three too, whereas a property of -1 becomes a threshold that even battle rank 1000 stays
    // below.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> ranks;
        std::vector<std::pair<int32_t, int32_t>> counts; // battle rank, slots
    } cases[] = {
        {"default ranks 0, 6, 12",
         {},
         {{0, 1}, {1, 1}, {5, 1}, {6, 2}, {11, 2}, {12, 3}, {40, 3}, {-1, 3}}}, // -1 compares as the largest
        {"ranks 1, 12, 24",
         {{"implant_slot_rank0", "1"}, {"implant_slot_rank1", "12"}, {"implant_slot_rank2", "24"}},
         {{0, 0}, {1, 1}, {11, 1}, {12, 2}, {23, 2}, {24, 3}}},
        {"a negative rank never opens its slot", {{"implant_slot_rank2", "-1"}}, {{6, 2}, {1000, 2}}},
    };
    // GetImplantSlotCount takes only the battle rank, so its answer depends on the manager alive
    // at the time. Each case therefore builds its own, after its properties are set.
    for (const auto& c : cases) {
        testkit::DefinitionsFixture definitions;
        // The Set calls in the loop below name no definition; they apply to the one defined here.
        definitions.Define("game_properties");
        for (const auto& [key, value] : c.ranks)
            definitions.Set(key, value);
        testkit::TestObjectManager manager(definitions.Database());
        for (const auto& [rank, count] : c.counts)
            EXPECT_EQ(GetImplantSlotCount(rank), count) << c.name << ", battle rank " << rank;
    }

    // Having no game_properties definition is different from having an empty one: the first opens
    // no slots, the second falls back to the default ranks.
    testkit::DefinitionsFixture empty;
    testkit::TestObjectManager manager(empty.Database());
    EXPECT_EQ(GetImplantSlotCount(30), 0); // no game properties
}

} // namespace
