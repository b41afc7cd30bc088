// The avatar made by the object manager: what its class name gives it, its identity setters and their
// events, the armour class names and the armour rebuilt through the manager, the backpack grid the armour
// sizes, its answers as a game object, and what it hands back when it goes.
#include "game_objects/model/Avatar.h"

#include "game_objects/definitions/ArmorProperties.h"
#include "game_objects/model/AvatarArmor.h"
#include "game_objects/model/InventoryGrid.h"
#include "support/AvatarFixture.h"
#include "support/NamePrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Drives avatars made by the fixture's manager through their setters and public fields, then
// compares the avatar's state, the event lines in the journal, and the manager's counts of live
// armour records and grids. Tests clear the journal before a step whose events they want to see
// alone. Two class names serve as starting points: "avatar" gives no empire, sex or armour type,
// while "trmdef" gives empire 0, male and standard issue. Some tests write fields such as mEmpire
// or mAvatarFlags directly, to set up a state without going through the setters under test.
class AvatarTest : public testkit::AvatarTestBase {
protected:
    // Finds the expected record by class name, so a test can compare record pointers with what
    // Worn returns instead of comparing armour values.
    const ArmorProperties* Armor(const char* name) { return manager->GetArmorProperties(InternedName(name)); }
    const ArmorProperties* Worn(const Avatar& avatar)
    {
        // Null stands for no armour worn; the check lets a test ask before the first armour
        // change, when mArmor is still null.
        return avatar.mArmor != nullptr ? avatar.mArmor->mArmorProperties : nullptr;
    }
};

TEST_F(AvatarTest, ANewAvatarOfTheAvatarClassWearsNothing)
{
    Avatar* avatar = MakeAvatar("avatar");
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->mTypeCode, kGameObjectTypeAvatar);
    EXPECT_EQ(avatar->GetArmorType(), Avatar::kArmorNone);
    EXPECT_EQ(avatar->mArmor, nullptr);
    EXPECT_EQ(avatar->GetSex(), Avatar::kSexNone);
    // -1 is no empire; 0 can't serve for that, as it is the empire "trmdef" gives.
    EXPECT_EQ(avatar->mEmpire, -1);
    EXPECT_EQ(avatar->mStamina, 100.0f);
    EXPECT_EQ(avatar->mMaxStamina, 100.0f);
    EXPECT_EQ(avatar->mGrenadeState, 3);
    EXPECT_EQ(avatar->GetCertificationPoints(), 4);
    EXPECT_EQ(avatar->GetArmorTypeName(), nullptr);
    EXPECT_EQ(avatar->GetMaxArmor(), 0.0f);
    EXPECT_EQ(avatar->GetLinkedObject(), nullptr);
    // The answer is a real interned name spelled "null", not a null pointer.
    EXPECT_EQ(avatar->GetNeutralizeName(), InternedName("null"));
    EXPECT_NE(avatar->GetCertifications(), nullptr);
    EXPECT_NE(avatar->GetImplants(), nullptr);
    EXPECT_TRUE(avatar->IsKindOf(kGameObjectTypeGeneric) && avatar->IsKindOf(kGameObjectTypeAvatar));
    EXPECT_FALSE(avatar->IsKindOf(kGameObjectTypeVehicle));
    EXPECT_EQ(manager->liveArmorRecords, 0);
}

TEST_F(AvatarTest, TheClassNameGivesEmpireSexAndArmourWithoutEvents)
{
    // The name is read in parts: "tr" is empire 0, "m" is male, "def" is standard issue.
    Avatar* avatar = MakeAvatar("trmdef");
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->mEmpire, 0);
    EXPECT_EQ(avatar->GetSex(), Avatar::kSexMale);
    EXPECT_EQ(avatar->mArmorType, Avatar::kArmorStandardIssue);
    EXPECT_EQ(avatar->mArmor, nullptr); // built by the first change that needs it
    EXPECT_TRUE(journal.Lines().empty());

    // Through the setters the same values raise nothing more and build nothing: no value changes.
    avatar->ApplyClassName();
    EXPECT_TRUE(journal.Lines().empty());
    EXPECT_EQ(manager->liveArmorRecords, 0);
}

TEST_F(AvatarTest, ArmourClassNamesFollowEmpireTypeSexAndSubtype)
{
    // A name is empire tag, sex letter, then type: empire 1, female, medium gives "nc" + "f" +
    // "med". Heavy armour drops the sex letter and adds a subtype suffix instead, so it builds
    // even with no sex, and an unlisted subtype such as 7 gives plain "nchev". Other types ignore
    // the subtype, as the stealth row with subtype 2 shows. An empire outside 0 to 2, type none,
    // type 6, or a missing sex on lite armour gives no name.
    const struct {
        int32_t empire, type, sex, subtype;
        const char* name; // null: none can be built
    } cases[] = {
        {0, Avatar::kArmorLite, Avatar::kSexMale, 0, "trmlite"},
        {1, Avatar::kArmorMedium, Avatar::kSexFemale, 0, "ncfmed"},
        {2, Avatar::kArmorStealth, Avatar::kSexMale, 2, "vsmsth"},
        {1, Avatar::kArmorStandardIssue, Avatar::kSexFemale, 0, "ncfsi"},
        {0, Avatar::kArmorHeavy, Avatar::kSexNone, 1, "trhev_antipersonnel"},
        {2, Avatar::kArmorHeavy, Avatar::kSexFemale, 3, "vshev_antiaircraft"},
        {1, Avatar::kArmorHeavy, Avatar::kSexMale, 2, "nchev_antivehicular"},
        {1, Avatar::kArmorHeavy, Avatar::kSexMale, 7, "nchev"},
        {-1, Avatar::kArmorLite, Avatar::kSexMale, 0, nullptr},
        {3, Avatar::kArmorLite, Avatar::kSexMale, 0, nullptr},
        {0, Avatar::kArmorLite, Avatar::kSexNone, 0, nullptr},
        {0, Avatar::kArmorNone, Avatar::kSexMale, 0, nullptr},
        {0, 6, Avatar::kSexMale, 0, nullptr},
    };
    for (const auto& c : cases) {
        // Filled beforehand, so that a refused build can be seen to leave the caller's string
        // untouched.
        std::string name = "unchanged";
        const bool built = Avatar::BuildArmorClassName(c.empire, c.type, c.sex, c.subtype, name);
        EXPECT_EQ(built, c.name != nullptr) << c.empire << " " << c.type << " " << c.sex << " " << c.subtype;
        EXPECT_EQ(name, c.name != nullptr ? c.name : "unchanged");
    }
}

TEST_F(AvatarTest, SettingTheArmourBuildsItOnceAndReleasesTheOldOne)
{
    Avatar* avatar = MakeAvatar("avatar");
    // A class name needs both empire and sex. They are written straight to the fields so that the
    // journal holds the events of the armour change alone.
    avatar->mEmpire = 0;
    avatar->mSex = Avatar::kSexMale;

    avatar->SetArmorType(Avatar::kArmorLite, 0);
    EXPECT_EQ(Worn(*avatar), Armor("trmlite"));
    // The type change (12) is announced before the armour object's change (47).
    EXPECT_EQ(Lines(), (Strings{"12 #20", "47 #20 armor"}));
    EXPECT_EQ(avatar->GetArmorTypeName(), std::string("lite"));
    EXPECT_EQ(avatar->GetArmor(), 80.0f);
    EXPECT_EQ(manager->liveArmorRecords, 1);

    journal.Clear();
    // Same type and same subtype: the call ends without an event or a rebuild.
    avatar->SetArmorType(Avatar::kArmorLite, 0);
    EXPECT_TRUE(journal.Lines().empty());

    avatar->SetArmorType(Avatar::kArmorHeavy, Avatar::kArmorSubtypeAntiPersonnel);
    EXPECT_EQ(Worn(*avatar), Armor("trhev_antipersonnel"));
    EXPECT_EQ(avatar->GetArmorSubtype(), Avatar::kArmorSubtypeAntiPersonnel);
    EXPECT_EQ(avatar->GetArmorSubtypeName(), std::string("per"));
    // Still one live record after the second build, so the lite armour was released when the heavy
    // one replaced it.
    EXPECT_EQ(manager->liveArmorRecords, 1);
    EXPECT_EQ(journal.Ids(), (std::vector<int>{12, 47}));

    // Through the empire and the sex: each change that gives a class name builds exactly once.
    journal.Clear();
    avatar->SetArmorType(Avatar::kArmorHeavy, Avatar::kArmorSubtypeAntiAircraft);
    avatar->SetEmpire(2);
    EXPECT_EQ(Worn(*avatar), Armor("vshev_antiaircraft"));
    avatar->SetArmorType(Avatar::kArmorStandardIssue, 0);
    avatar->SetSexByName("f");
    avatar->SetEmpireByTag("nc");
    // Empire 1, female and standard issue, each set by a separate call, together give "ncfsi".
    EXPECT_EQ(Worn(*avatar), Armor("ncfsi"));
    // The five calls since the journal was cleared are heavy anti-aircraft, empire 2, standard
    // issue, sex "f" and empire "nc". Every one of them leaves a complete class name, so each adds
    // one event 47.
    int armourEvents = 0;
    for (int id : journal.Ids())
        armourEvents += id == 47 ? 1 : 0;
    EXPECT_EQ(armourEvents, 5); // each change that gives a class name rebuilds once, also to no armour
    EXPECT_EQ(manager->liveArmorRecords, 1);

    // A class the manager has no armour for leaves the avatar without armour, on its own type.
    avatar->SetArmorType(Avatar::kArmorMedium, 0);
    // The name "ncfmed" can be built, but no armour is found for it. The old "ncfsi" armour goes
    // all the same, which is why the live count falls to 0.
    EXPECT_EQ(avatar->mArmor, nullptr);
    EXPECT_EQ(avatar->GetArmorType(), Avatar::kArmorMedium);
    EXPECT_EQ(manager->liveArmorRecords, 0);
}

TEST_F(AvatarTest, AChangeWithoutAClassNameKeepsTheArmour)
{
    Avatar* avatar = MakeAvatar("trmdef");
    avatar->SetArmorType(Avatar::kArmorLite, 0);
    journal.Clear();

    // Lite armour has no class name without a sex. The setter announces the new sex (79) but stops
    // before the rebuild, so no 47 follows and "trmlite" stays worn.
    avatar->SetSex(Avatar::kSexNone);
    EXPECT_EQ(Lines(), (Strings{"79 #20"}));
    EXPECT_EQ(Worn(*avatar), Armor("trmlite"));
    EXPECT_EQ(avatar->GetArmorType(), Avatar::kArmorLite);
}

TEST_F(AvatarTest, ArmourChangesEndAnchoringAndTheCapacitorShield)
{
    Avatar* avatar = MakeAvatar("trmdef");
    // Set directly, so the journal starts without events for these flags.
    avatar->mAvatarFlags =
        Avatar::kAvatarAnchored | Avatar::kAvatarUnanchoring | Avatar::kAvatarCapacitorShield;
    avatar->SetArmorTypeByName("LITE");
    EXPECT_EQ(avatar->mAvatarFlags, 0u);
    // Ending the flagged states comes first and gives a single 60 for all three flags; the type
    // and armour events follow.
    EXPECT_EQ(Lines(), (Strings{"60 #20", "12 #20", "47 #20 armor"}));

    // The same type without a subtype changes nothing; an unknown name neither.
    journal.Clear();
    avatar->SetArmorTypeByName("lite");
    avatar->SetArmorTypeByName("plate");
    EXPECT_TRUE(journal.Lines().empty());
    // Names are matched without regard to case. Null is accepted and gives the unknown value, as
    // does a text that belongs to the other list: "si" is no subtype.
    EXPECT_EQ(Avatar::ArmorTypeFromName("DEF"), Avatar::kArmorStandardIssue);
    EXPECT_EQ(Avatar::ArmorTypeFromName(nullptr), Avatar::kUnknownArmorType);
    EXPECT_EQ(Avatar::ArmorSubtypeFromName("Air"), Avatar::kArmorSubtypeAntiAircraft);
    EXPECT_EQ(Avatar::ArmorSubtypeFromName("si"), Avatar::kUnknownArmorSubtype);
}

TEST_F(AvatarTest, TheArmourSizesTheBackpackGrid)
{
    Avatar* avatar = MakeAvatar("trmdef");
    GameObject* inside = manager->Create("medkit", 30);
    GameObject* outside = manager->Create("medkit", 31);
    // Children in backpack slots before the grid exists are placed when the armour lays it out.
    avatar->AddChild(inside, 59); // the last cell of 9 x 6 from slot 6
    // The grid covers 54 cells from slot 6, so slots 6 to 59; slot 60 is the first one past it.
    // This object remains a child but gets no place in the grid.
    avatar->AddChild(outside, 60);
    avatar->SetArmorType(Avatar::kArmorLite, 0);

    InventoryGrid* grid = avatar->GetInventoryGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetFirstSlot(), 6u);
    EXPECT_EQ(grid->GetWidth(), 9u);
    EXPECT_EQ(grid->GetHeight(), 6u);
    EXPECT_TRUE(grid->Contains(inside));
    EXPECT_FALSE(grid->Contains(outside));
    EXPECT_EQ(manager->liveGrids, 1);

    // The base's slot tests see the holsters alone.
    EXPECT_EQ(avatar->mChildren.size(), 61u);
    EXPECT_EQ(avatar->GetNumChildSlots(), 5);
    EXPECT_FALSE(avatar->IsValidSlotIndex(5));
}

TEST_F(AvatarTest, IdentitySetters)
{
    Avatar* avatar = MakeAvatar("avatar");
    avatar->SetName(u"Vex");
    avatar->SetName(u"Vex");
    EXPECT_EQ(avatar->GetName(), u"Vex");
    // The name setter doesn't compare with the old value: setting the same name twice raises 93
    // twice.
    EXPECT_EQ(journal.Ids(), (std::vector<int>{93, 93}));

    journal.Clear();
    // The face is two packed 4-bit halves: low 3 and high 5 make 0x53, and a later low of 0xA
    // makes 0x5A with the high half kept. Unlike the name, an unchanged face raises nothing, so
    // five calls give two events.
    avatar->SetFaceLow(3);
    avatar->SetFaceHigh(5);
    EXPECT_EQ(avatar->GetFace(), 0x53u);
    avatar->SetFaceHigh(5);
    avatar->SetFaceLow(3);
    avatar->SetFace(0x53);
    EXPECT_EQ(journal.Ids(), (std::vector<int>{75, 75}));
    avatar->SetFaceLow(0xA);
    EXPECT_EQ(avatar->GetFace(), 0x5Au);

    journal.Clear();
    avatar->SetAuxValue(7);
    avatar->SetAuxValue(7);
    // Like the name, the auxiliary value is announced on every call, changed or not.
    EXPECT_EQ(journal.Ids(), (std::vector<int>{58, 58}));

    journal.Clear();
    GameObject* other = manager->Create("thing", 40);
    avatar->SetLinkedObject(other);
    avatar->SetLinkedObject(other);
    EXPECT_EQ(avatar->GetLinkedObject(), other);
    avatar->SetLinkedObject(nullptr);
    // Three calls, two events: linking the same object again is silent, while clearing the link
    // counts as a change.
    EXPECT_EQ(journal.Ids(), (std::vector<int>{70, 70}));
}

TEST_F(AvatarTest, SexByName)
{
    const struct {
        const char* text;
        bool known;
        int32_t sex;
    } cases[] = {
        {"FEMALE", true, 2}, {"female", true, 2}, {"FeMaLe", true, 2}, {"F", true, 2}, {"f", true, 2},
        {"male", true, 1},   {"M", true, 1},      {"none", true, 0},   {"n", true, 0}, {"fem", false, 1},
        {"", false, 1},      {"MALES", false, 1}, {nullptr, false, 1},
    };
    for (const auto& c : cases) {
        Avatar* avatar = MakeAvatar("avatar", 50);
        // Starting from male shows that an unknown text keeps the old sex, rather than resetting
        // it to none.
        avatar->mSex = Avatar::kSexMale;
        EXPECT_EQ(avatar->SetSexByName(c.text), c.known) << (c.text ? c.text : "(null)");
        EXPECT_EQ(avatar->GetSex(), c.sex) << (c.text ? c.text : "(null)");
        // Known texts that mean male are accepted but change nothing, so they raise no event, just
        // like the refused ones.
        EXPECT_EQ(journal.Lines().empty(), c.sex == 1) << (c.text ? c.text : "(null)");
        manager->DestroyGameObject(avatar, true);
        manager->Update();
    }
    EXPECT_STREQ(Avatar::SexLetter(2), "F");
    EXPECT_STREQ(Avatar::SexName(1), "MALE");
    EXPECT_EQ(Avatar::SexName(3), nullptr);
}

TEST(AvatarNames, CharacterNamesAreLettersAndDigitsOfThreeToThirtyOne)
{
    const struct {
        std::u16string name;
        bool valid;
        bool validCharacter;
    } cases[] = {
        {u"", true, false},
        {u"ab", true, false},
        {u"ab3", true, true},
        {u"Vex_1", false, false},
        {u"two words", false, false},
        {std::u16string(31, u'a'), true, true},
        {std::u16string(32, u'a'), false, false},
        {u"J\u00fcrgen", true, true},                // Latin-1 letter
        {u"\u30c6\u30b9\u30c8", true, true},         // katakana
        {u"\u0416\u0443\u043a", true, true},         // Cyrillic
        {u"abc\u00d7", false, false},                // multiplication sign
        {u"abc\u0301", false, false},                // a combining mark
        {u"ab\xd83d\xde00", false, false},           // a surrogate pair
        {std::u16string(u"abc\0_!", 6), true, true}, // the name ends at its first 0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Avatar::IsValidName(c.name), c.valid) << c.name.size();
        EXPECT_EQ(Avatar::IsValidCharacterName(c.name), c.validCharacter) << c.name.size();
    }
}

TEST_F(AvatarTest, GameObjectAnswers)
{
    Avatar* avatar = MakeAvatar("trmdef");
    EXPECT_TRUE(avatar->IsDestructible());
    // With false the answer doesn't depend on armour being worn. With true it needs armour below
    // its maximum: none worn and 80 of 80 are both refused, 60 is accepted.
    EXPECT_TRUE(avatar->CanRepairArmor(false));
    EXPECT_FALSE(avatar->CanRepairArmor(true)); // no armour
    EXPECT_EQ(avatar->GetRadarStealthLevel(), 2);
    EXPECT_EQ(avatar->GetMovementAcceleration(), 45.0f);
    EXPECT_FALSE(avatar->CanCloak());

    avatar->SetArmorType(Avatar::kArmorLite, 0);
    EXPECT_FALSE(avatar->CanRepairArmor(true)); // at full armour
    avatar->SetArmor(60.0f);
    EXPECT_TRUE(avatar->CanRepairArmor(true));
    EXPECT_EQ(avatar->GetRadarStealthLevel(), 3);
    avatar->mAvatarFlags |= Avatar::kAvatarAlternateRadarStealth;
    // The flag overrides the level that comes from the armour: lite gives 3, and with the flag set
    // it is 1.
    EXPECT_EQ(avatar->GetRadarStealthLevel(), 1);
    EXPECT_EQ(avatar->GetMovementAcceleration(), 30.0f);

    avatar->SetArmorType(Avatar::kArmorStealth, 0);
    EXPECT_TRUE(avatar->CanCloak());

    EXPECT_FALSE(avatar->IsDamaged());
    EXPECT_TRUE(avatar->IsAlive());
    avatar->SetHealth(0.0f);
    EXPECT_TRUE(avatar->IsDamaged());
    // Health of exactly 0 already counts as dead.
    EXPECT_FALSE(avatar->IsAlive());
}

TEST_F(AvatarTest, DestructionHandsBackArmourAndGrid)
{
    Avatar* avatar = MakeAvatar("trmdef");
    avatar->SetArmorType(Avatar::kArmorLite, 0);
    // Confirms there is something to hand back; otherwise the zeros at the end would prove
    // nothing.
    ASSERT_EQ(manager->liveArmorRecords, 1);
    ASSERT_EQ(manager->liveGrids, 1);
    manager->DestroyGameObject(avatar, true);
    manager->Update();
    // Read after Update, so the whole removal has run by the time the counts are compared.
    EXPECT_EQ(manager->liveArmorRecords, 0);
    EXPECT_EQ(manager->liveGrids, 0);
}

} // namespace
