// The certification catalogue, its game-property rules and the certification set.
#include "game_objects/definitions/CertificationCatalog.h"
#include "game_objects/definitions/CertificationSet.h"

#include "game_objects/definitions/GameProperties.h"
#include "support/DefinitionsFixture.h"
#include "support/NamePrinter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

InternedName N(const char* text)
{
    return InternedName(text);
}

// Expected lists are compared as vectors, so the order of the names counts as well as their
// presence.
std::vector<InternedName> Names(std::initializer_list<const char*> texts)
{
    std::vector<InternedName> names;
    for (const char* text : texts)
        names.emplace_back(text);
    return names;
}

// The catalogue is state shared by the whole process, and its rules load only once until it is
// reset. Resetting before and after each test keeps costs, flags and prerequisites from one test
// out of the next, and out of other suites in the same program.
class CertificationTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCertificationCatalog(); }
    void TearDown() override { ResetCertificationCatalog(); }

    // Game properties of a "game_properties" resource with the given raw keys, and the rules loaded from
    // them.
    void LoadRules(const std::vector<std::pair<std::string, std::string>>& keys)
    {
        // The fixture and the loaded properties are local and gone when this returns, so whatever
        // the tests check afterwards has to be held by the catalogue itself.
        testkit::DefinitionsFixture defs;
        defs.Define("game_properties");
        for (const auto& [key, words] : keys)
            defs.Set(key, words);
        const auto properties = defs.Load<GameProperties>("game_properties");
        // Only the first call after a reset has an effect, so a test that needs a second set of
        // rules must call ResetCertificationCatalog in between.
        LoadCertificationRules(properties.get());
    }
};

TEST_F(CertificationTest, TheCatalogueAnswersForItsNamesAndDefaultsForOthers)
{
    // The vector starts with a foreign name to show that the call replaces the contents: appending
    // would give 32 entries with stale in front.
    std::vector<InternedName> all{N("stale")};
    GetAllCertificationNames(all);
    ASSERT_EQ(all.size(), 31u);
    EXPECT_EQ(all.front(), N("standard_assault"));
    // Names compare without regard to case: this entry equals sniper here and SNIPER in the rows
    // below.
    EXPECT_EQ(all[5], N("sniper"));
    // Position and id part ways here. No certification has id 18, so empire_issue is at position
    // 18 with id 19, and the last entry is at position 30 with id 31. Never use a position in this
    // list as an id.
    EXPECT_EQ(all[18], N("empire_issue"));
    EXPECT_EQ(all.back(), N("combat_engineering"));

    // One expected answer per query function. Names outside the catalogue share the row 32, -1, 0,
    // false, false: an id one past the highest, no category and no cost.
    struct Row {
        const char* name;
        int32_t id, category, cost;
        bool isDefault, empireSpecific;
    };
    const Row rows[] = {
        {"standard_assault", 0, 0, 0, true, false}, {"SNIPER", 5, 0, 1, false, false},
        {"buggy_assault", 9, 2, 1, false, true},    {"transport_heavy", 17, 2, 1, false, false},
        {"empire_issue", 19, 1, 0, true, false},    {"max_anti_vehicular", 25, 1, 1, false, true},
        {"hacking", 28, 3, 1, false, false},        {"combat_engineering", 31, 3, 1, false, false},
        {"jetpack", 32, -1, 0, false, false},       {"null", 32, -1, 0, false, false},
        {"None", 32, -1, 0, false, false},
    };
    for (const Row& row : rows) {
        const InternedName name(row.name);
        EXPECT_EQ(IsCertification(name), row.id != 32) << row.name;
        EXPECT_EQ(GetCertificationId(name), row.id) << row.name;
        EXPECT_EQ(GetCertificationCategory(name), row.category) << row.name;
        EXPECT_EQ(GetCertificationCost(name), row.cost) << row.name;
        EXPECT_EQ(IsDefaultCertification(name), row.isDefault) << row.name;
        EXPECT_EQ(GetCertificationFlag(name), row.empireSpecific) << row.name;
        EXPECT_TRUE(GetPrerequisites(name).empty()) << row.name;
        // Id 32 is shared by every unknown name, so it cannot be turned back into the name that
        // was asked for.
        if (row.id != 32) {
            EXPECT_EQ(GetCertificationName(row.id), name) << row.name;
        }
    }
    // 18 is the gap inside the range; the others lie below or above it. All of them give the null
    // name.
    for (const int32_t id : {18, -1, 32, 1000})
        EXPECT_EQ(GetCertificationName(id), N("null")) << id;

    const std::pair<const char*, int32_t> categories[] = {{"weapons", 0},   {"ARMOR", 1},   {"vehicles", 2},
                                                          {"equipment", 3}, {"armour", -1}, {"null", -1}};
    // Category names match in any case but must be spelled as the catalogue has them: ARMOR is 1,
    // armour is -1.
    for (const auto& [category, index] : categories)
        EXPECT_EQ(GetCategoryIndex(N(category)), index) << category;

    // Writes for a name outside the catalogue change nothing.
    SetCertificationCost(N("jetpack"), 5);
    SetDefaultCertification(N("jetpack"), true);
    AddPrerequisite(N("jetpack"), N("Sniper"));
    EXPECT_FALSE(IsCertification(N("jetpack")));
    EXPECT_EQ(GetCertificationCost(N("jetpack")), 0);
    EXPECT_FALSE(IsDefaultCertification(N("jetpack")));
    EXPECT_TRUE(GetPrerequisites(N("jetpack")).empty());
}

TEST_F(CertificationTest, DisplayKeysCarryTheEmpireOnlyWhereTheCertificationDoes)
{
    // The empire number picks the ending: 0 gives _tr, 1 gives _nc and 2 gives _vs.
    EXPECT_EQ(GetCertificationTextKey(N("tank_assault"), 1), "@Cert_tank_assault_nc");
    EXPECT_EQ(GetCertificationDescriptionKey(N("max_anti_aircraft"), 2),
              "@CertDescription_max_anti_aircraft_vs");
    EXPECT_EQ(GetCertificationTextKey(N("buggy_assault"), 0), "@Cert_buggy_assault_tr");
    // With -1 there is no empire, so even an empire-specific certification gets the plain key.
    EXPECT_EQ(GetCertificationTextKey(N("buggy_assault"), -1), "@Cert_buggy_assault");
    // tank_light is the same for all empires, so the 1 is ignored.
    EXPECT_EQ(GetCertificationTextKey(N("tank_light"), 1), "@Cert_tank_light");
}

TEST_F(CertificationTest, AFreshSetHoldsTheDefaultCertifications)
{
    const CertificationSet fresh;
    EXPECT_EQ(fresh.GetNames(), Names({"standard_assault", "empire_issue"}));

    // A cost of 0 in the rules also marks the certification as default. A set takes its defaults
    // when it is constructed, so the rules have to be loaded before the set is made.
    LoadRules({{"cert_cost_Sniper", "0"}});
    const CertificationSet withSniper;
    // Defaults come in catalogue order: Sniper at position 5 falls between positions 0 and 18.
    EXPECT_EQ(withSniper.GetNames(), Names({"standard_assault", "Sniper", "empire_issue"}));
}

TEST_F(CertificationTest, AddRemoveAndContainsFollowTheirRules)
{
    CertificationSet set;
    // The set does hold this one, but a default certification cannot be removed; it is still
    // listed at the end of the sequence.
    EXPECT_FALSE(set.Remove(N("standard_assault")));
    // None counts as always held, so it can never be added, yet it does not show up in GetNames.
    EXPECT_FALSE(set.Add(N("None")));
    // Already held as a default, and found despite the different case. A second Add of the same
    // name returns false and leaves no duplicate.
    EXPECT_FALSE(set.Add(N("EMPIRE_ISSUE")));
    EXPECT_TRUE(set.Contains(N("none")));
    EXPECT_TRUE(set.Add(N("medium_assault")));
    EXPECT_TRUE(set.Add(N("Medical")));
    EXPECT_FALSE(set.Add(N("medical")));
    EXPECT_FALSE(set.Remove(N("Repair")));
    EXPECT_TRUE(set.Remove(N("medium_assault")));
    // Added names follow the defaults in the order they were added, and the removed medium_assault
    // leaves no gap.
    EXPECT_EQ(set.GetNames(), Names({"standard_assault", "empire_issue", "Medical"}));

    EXPECT_TRUE(set.HasCertificationInCategory(N("equipment")));
    // Nothing from this category was added: empire_issue, a default of category 1, is enough to
    // satisfy it.
    EXPECT_TRUE(set.HasCertificationInCategory(N("armor")));
    EXPECT_FALSE(set.HasCertificationInCategory(N("vehicles")));
    // Medical is a held certification but no category name, so the answer is false.
    EXPECT_FALSE(set.HasCertificationInCategory(N("Medical")));

    // A set made this way still holds the two defaults. Removing a name it lacks changes nothing,
    // and None stays contained.
    CertificationSet empty;
    empty.Remove(N("nothing"));
    EXPECT_TRUE(empty.Contains(N("None")));
    EXPECT_FALSE(empty.Contains(N("Sniper")));
}

TEST_F(CertificationTest, CostRulesClampAndMarkDefaults)
{
    LoadRules(
        {{"cert_cost_medium_assault", "-5"}, {"CERT_COST_HACKING", "3"}, {"cert_cost_repair", "cheap"}});
    // -5 is raised to 0, and the default mark follows from the clamped cost, so a negative rule
    // acts just like a rule of 0.
    EXPECT_EQ(GetCertificationCost(N("medium_assault")), 0);
    EXPECT_TRUE(IsDefaultCertification(N("medium_assault")));
    EXPECT_EQ(GetCertificationCost(N("Hacking")), 3);
    EXPECT_FALSE(IsDefaultCertification(N("Hacking")));
    EXPECT_EQ(GetCertificationCost(N("Repair")), 1); // no integer: unchanged

    SetCertificationCost(N("Repair"), -2);
    // The direct setter clamps in the same way, -2 to 0; unlike a rule it does not touch the
    // default mark.
    EXPECT_EQ(GetCertificationCost(N("Repair")), 0);
    EXPECT_FALSE(IsDefaultCertification(N("Repair"))); // the cost alone leaves the flag
}

TEST_F(CertificationTest, RulesApplyOncePerProcessUntilReset)
{
    LoadCertificationRules(nullptr); // without properties the one chance is spent
    LoadRules({{"cert_cost_Sniper", "0"}});
    // The null call above used up the load, so the rule that makes Sniper free was never applied.
    EXPECT_FALSE(IsDefaultCertification(N("Sniper")));

    ResetCertificationCatalog();
    LoadRules({{"cert_cost_Sniper", "0"}});
    EXPECT_TRUE(IsDefaultCertification(N("Sniper")));
    LoadRules({{"cert_cost_Sniper", "4"}});
    // The rule with cost 4 came after a load that had already counted, so the 0 from the first one
    // stands.
    EXPECT_EQ(GetCertificationCost(N("Sniper")), 0);

    ResetCertificationCatalog();
    // Reset brings back the built-in cost and clears the default mark, and it also allows the next
    // load.
    EXPECT_EQ(GetCertificationCost(N("Sniper")), 1);
    EXPECT_FALSE(IsDefaultCertification(N("Sniper")));
}

TEST_F(CertificationTest, PrerequisiteRulesReplaceTheWholeList)
{
    // Prerequisites are put in by hand first so that replacing can be told from appending: Repair
    // must be gone from advanced_medical once its rule has been read.
    AddPrerequisite(N("advanced_medical"), N("Repair"));
    AddPrerequisite(N("advanced_hacking"), N("Hacking"));
    LoadRules({{"cert_prereq_advanced_medical", "Medical None"},
               {"cert_prereq_heavy_assault", "medium_assault"},
               {"cert_prereq_advanced_hacking", ""}});
    EXPECT_EQ(GetPrerequisites(N("advanced_medical")), Names({"Medical", "None"}));
    EXPECT_EQ(GetPrerequisites(N("heavy_assault")), Names({"medium_assault"}));
    EXPECT_TRUE(GetPrerequisites(N("advanced_hacking")).empty());

    CertificationSet set;
    EXPECT_FALSE(set.HasPrerequisitesFor(N("advanced_medical")));
    // The rule lists Medical and None, but None counts as held by every set, so only Medical is
    // reported missing.
    EXPECT_EQ(set.GetMissingPrerequisites(N("advanced_medical")), Names({"Medical"}));
    EXPECT_TRUE(set.HasPrerequisitesFor(N("None")));
    EXPECT_TRUE(set.GetMissingPrerequisites(N("None")).empty());
    set.Add(N("Medical"));
    EXPECT_TRUE(set.HasPrerequisitesFor(N("advanced_medical")));

    set.Add(N("medium_assault"));
    set.Add(N("heavy_assault"));
    set.Add(N("advanced_medical"));
    // heavy_assault is held and names medium_assault as its prerequisite, so medium_assault still
    // has a dependent.
    EXPECT_FALSE(set.HasNoDependents(N("medium_assault")));
    EXPECT_EQ(set.GetDependents(N("medium_assault")), Names({"heavy_assault"}));
    EXPECT_EQ(set.GetDependents(N("Medical")), Names({"advanced_medical"}));
    EXPECT_TRUE(set.Remove(N("heavy_assault")));
    // Only held certifications count as dependents: the rule for heavy_assault still exists, but
    // the set no longer holds it.
    EXPECT_TRUE(set.HasNoDependents(N("medium_assault")));
    // For None the two queries do not mirror each other: this one is false although the list of
    // dependents is empty. Do not derive one from the other.
    EXPECT_FALSE(set.HasNoDependents(N("None")));
    EXPECT_TRUE(set.GetDependents(N("None")).empty());
}

} // namespace
