// The terminals' catalogues as a pane reaches them: terminals made by the client object manager from
// definitions with sales lists, a soldier of the manager as the user, the page or mode set, Populate, and
// the lists read back.
#include "game_objects/definitions/CertificationCatalog.h"
#include "game_objects/definitions/ImplantTable.h"
#include "game_objects/model/ImplantSlots.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/Weapon.h"
#include "testkit/MemoryFileSource.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "utils/AsciiCase.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/vehicles/CatalogueRows.h"
#include "vlclient/vehicles/ClientCertificationTerminal.h"
#include "vlclient/vehicles/ClientImplantTerminalInterface.h"
#include "vlclient/vehicles/ClientOrderTerminal.h"
#include "vlclient/vehicles/ClientVehiclePurchaseTerminal.h"

#include "../objects/support/FakeClientAvatarHost.h"
#include "support/TerminalFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A row as text: "H:" for a heading, "-" for a sub-row, "~" for a greyed-out row, then the class name.
std::vector<std::string> Rows(const ClientTerminal::ItemList& rows)
{
    std::vector<std::string> text;
    for (const CatalogueItem* row : rows) {
        // A heading takes precedence over a sub-row, and the next test leaves a disabled heading
        // without its "~". A greyed-out sub-row would read "-~name".
        std::string line = row->heading ? "H:" : row->subItem ? "-" : "";
        if (row->disabled && !row->heading)
            line += "~";
        // Interned names keep the case they were first made with.
        text.push_back(line + AsciiLowerCopy(row->className.Text()));
    }
    return text;
}

using Names = std::vector<std::string>;

// The fixture defines one small set of classes for all its tests. Expected lists further down
// follow from these definitions, so a change to one usually alters several tests.
class TerminalCataloguesTest : public testing::Test, public testkit::TerminalFixture {
protected:
    void SetUp() override
    {
        definitions.Define("soldier").Set("type", "avatar");
        definitions.Define("bunker").Set("type", "building");
        definitions.Define("plant").Set("type", "building").Set("basetype", "tech_plant");
        definitions.Define("buggy").Set("type", "vehicle");
        // The number in a key gives the place in the catalogue and the rest names the class for
        // sale. The value holds the order type and, optionally, an empire that alone may buy the
        // item or no_AMS, which bars it from terminals in vehicles.
        definitions.Define("order")
            .Set("type", "order_terminal")
            .Set("forsale1_rifle", "ordertype_weapon")
            .Set("forsale2_carbine", "ordertype_weapon empire_nc")
            .Set("forsale3_knife", "ordertype_weapon")
            .Set("forsale4_lasher", "ordertype_weapon empire_vs")
            .Set("forsale5_trhev_antiaircraft", "ordertype_armor empire_tr")
            .Set("forsale6_med_agile", "ordertype_armor no_AMS")
            .Set("forsale7_medkit", "ordertype_equipment no_AMS")
            .Set("forsale8_bank", "ordertype_equipment")
            .Set("forsale9_shells", "ordertype_vehicle_ammo")
            .Set("forsale10_flag", "ordertype_trophy");
        // A weapon's usable ammunition becomes a sub-row beneath it, so the rifle brings
        // rifle_ammo along.
        definitions.Define("rifle")
            .Set("type", "weapon")
            .Set("certification", "standard_assault")
            .Set("useable_object_types", "rifle_ammo");
        definitions.Define("carbine").Set("type", "weapon").Set("certification", "medium_assault");
        definitions.Define("knife").Set("type", "weapon");
        definitions.Define("lasher").Set("type", "weapon").Set("certification", "heavy_assault");
        // This armour reaches its ammunition by way of weapon1: the burster defined next names two
        // kinds, and both become sub-rows of the armour.
        definitions.Define("trhev_antiaircraft")
            .Set("armortype", "heavy")
            .Set("certification", "max_anti_aircraft")
            .Set("weapon1", "burster");
        definitions.Define("burster").Set("type", "weapon").Set("useable_object_types", "burster_ammo flak");
        definitions.Define("med_agile").Set("armortype", "med_armor").Set("certification", "agile_armor");
        definitions.Define("medkit").Set("type", "medkit").Set("certification", "Medical");
        definitions.Define("bank").Set("type", "weapon").Set("certification", "Medical");
        definitions.Define("shells").Set("type", "ammunition").Set("certification", "tank_assault");
        // The sales key spells Flash with a capital while the class is defined in lower case, so
        // the lookup has to ignore case.
        definitions.Define("vehicles")
            .Set("type", "vehicle_terminal")
            .Set("forsale1_lightning", "ordertype_vehicle tech_plant")
            .Set("forsale2_Flash", "ordertype_vehicle");
        definitions.Define("lightning").Set("type", "vehicle").Set("certification", "tank_light");
        definitions.Define("flash").Set("type", "vehicle").Set("certification", "quad_assault");
        definitions.Define("certs").Set("type", "cert_terminal");
        definitions.Define("implants").Set("type", "implant_terminal_interface");
        definitions.Define("surge");
        definitions.Define("targeting");
        ASSERT_TRUE(Start());
    }
    // The certification catalogue outlives a single test. Without the reset, prerequisites added
    // by one test would still hold in the next.
    void TearDown() override { ResetCertificationCatalog(); }

    // An order terminal on its own (not in a building or vehicle) on the page, populated for the user.
    ClientOrderTerminal* OrderPage(ClientGameObject* user, int32_t page)
    {
        // Each call makes a new terminal. The page is set before Populate because the lists are
        // built for the page that is current at that moment.
        auto* terminal = ClientOf<ClientOrderTerminal>(Create("order"));
        terminal->SetUser(user);
        terminal->SetPageOrMode(page);
        terminal->Populate(user);
        return terminal;
    }

    testkit::FakeClientAvatarHost avatarHost;
};

TEST_F(TerminalCataloguesTest, TheSalesListBecomesTheCatalogueAndItsEmpireLists)
{
    auto* terminal = ClientOf<ClientOrderTerminal>(Create("order"));
    ASSERT_NE(terminal, nullptr);
    ASSERT_EQ(terminal->GetCatalogue().size(), 10u);
    // Index 5 is the sixth sale, med_agile. Its order type has lost the "ordertype_" prefix, and
    // no_AMS has become allowedInVehicle = false.
    const CatalogueItem& agile = *terminal->GetCatalogue()[5];
    EXPECT_STREQ(agile.orderType.Text(), "armor");
    EXPECT_FALSE(agile.allowedInVehicle);
    EXPECT_EQ(agile.sortValue, 9999);
    EXPECT_EQ(agile.displayText, u"@med_agile") << "no string table: the key";
    EXPECT_STREQ(agile.requiredCertification.Text(), "agile_armor");
    EXPECT_STREQ(terminal->GetCatalogue()[2]->requiredCertification.Text(), "none") << "a class without one";
    // The flag is for sale but no class of that name is defined, which gives "null" and not the
    // "none" of a class without a certification.
    EXPECT_STREQ(terminal->GetCatalogue()[9]->requiredCertification.Text(), "null") << "no definition";
    // Items of every empire are in all three lists, in catalogue order; the others only in their empire's.
    EXPECT_EQ(Rows(terminal->GetItemsTR()), (Names{"rifle", "knife", "trhev_antiaircraft", "med_agile",
                                                   "medkit", "bank", "shells", "flag"}));
    EXPECT_EQ(Rows(terminal->GetItemsNC()),
              (Names{"rifle", "carbine", "knife", "med_agile", "medkit", "bank", "shells", "flag"}));
    EXPECT_EQ(Rows(terminal->GetItemsVS()),
              (Names{"rifle", "knife", "lasher", "med_agile", "medkit", "bank", "shells", "flag"}));
    // Both switches are global, so building a catalogue must leave them as it found them or later
    // object creation would be affected.
    EXPECT_FALSE(VehicleDefaultChildrenEnabled) << "the lookups' switches are put back";
    EXPECT_FALSE(WeaponDefaultAmmoEnabled);
}

TEST_F(TerminalCataloguesTest, WeaponsAreGroupedUnderHeadingsAndEmptyGroupsHeadTheUnavailableRows)
{
    // Empire 1 reads the NC list: the carbine shows up among the rows below and the lasher does
    // not.
    ClientGameObject* user = User(1);
    avatar->AddCertification(InternedName("standard_assault"));
    ClientOrderTerminal* terminal = OrderPage(user, ClientOrderTerminal::kPageWeapons);
    EXPECT_EQ(Rows(terminal->GetAvailableItems()),
              (Names{"H:standard_assault", "rifle", "-rifle_ammo", "H:none", "knife"}));
    // A group with nothing to show still gets its heading here. Heavy assault is empty because its
    // one weapon, the lasher, is sold to the VS only.
    EXPECT_EQ(Rows(terminal->GetUnavailableItems()),
              (Names{"H:medium_assault", "~carbine", "H:sniper", "H:heavy_assault", "H:anti_vehicular",
                     "H:special_assault"}));
    // Index 2 follows the medium_assault heading and the carbine, so it is the sniper heading.
    const CatalogueItem& sniper = *terminal->GetUnavailableItems()[2];
    EXPECT_EQ(sniper.displayText, u"@sniper");
    EXPECT_EQ(sniper.requiredCertification, InternedName("sniper"));
    // Five available rows and six unavailable ones make eleven, so index 5 is where the
    // unavailable part begins.
    EXPECT_EQ(terminal->GetShownItems().size(), 11u) << "the available rows, then the unavailable ones";
    EXPECT_EQ(terminal->GetShownItems()[5], terminal->GetUnavailableItems()[0]);
}

TEST_F(TerminalCataloguesTest, APlayerReadsTheShippedTextsOfTheRows)
{
    // Read in binary mode so that the bytes reach the string map unchanged, and stored under the
    // plain name in memory.
    std::ifstream file(testkit::StartupDataDir() + "/english.str", std::ios::binary);
    testkit::MemoryFileSource files;
    files.Add("english.str",
              std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    VorlaneStringMap strings(files);
    // Set before any terminal is made, so the rows take their texts from this table and not from
    // the keys.
    host.strings = &strings;
    ClientGameObject* user = User(1);
    ClientOrderTerminal* order = OrderPage(user, ClientOrderTerminal::kPageWeapons);
    // A text that starts with an opening bracket is taken as missing. Only headings are checked on
    // the order terminal, since its other rows are classes made up by the fixture; on the
    // certification terminal every row is checked.
    for (const CatalogueItem* row : order->GetShownItems())
        EXPECT_TRUE(!row->heading || row->displayText.front() != u'(')
            << "no text for " << row->className.Text();
    EXPECT_EQ(order->GetUnavailableItems()[2]->displayText, u"Sniper rifles");

    auto* certs = ClientOf<ClientCertificationTerminal>(Create("certs"));
    certs->SetUser(user);
    certs->Populate(user);
    EXPECT_EQ(certs->GetUnavailableItems()[0]->displayText, u"Weapons");
    for (const CatalogueItem* row : certs->GetShownItems())
        EXPECT_NE(row->displayText.front(), u'(') << "no text for " << row->className.Text();
    // The string map is a local of this test, so the host's pointer to it is cleared before it
    // goes out of scope.
    host.strings = nullptr;
}

TEST_F(TerminalCataloguesTest, MaxArmoursBringTheirWeaponsSubRowsAndOtherPagesSortTheirOwnWay)
{
    ClientGameObject* user = User(0);
    avatar->AddCertification(InternedName("max_anti_aircraft"));
    avatar->AddCertification(InternedName("Medical"));
    ClientOrderTerminal* armour = OrderPage(user, ClientOrderTerminal::kPageArmor);
    // The burster itself gets no row; its two kinds of ammunition stand directly under the armour.
    EXPECT_EQ(Rows(armour->GetAvailableItems()), (Names{"trhev_antiaircraft", "-burster_ammo", "-flak"}));
    // A sub-row takes over the certification of the row it belongs to, here that of the armour.
    EXPECT_STREQ(armour->GetAvailableItems()[1]->requiredCertification.Text(), "max_anti_aircraft");
    EXPECT_EQ(Rows(armour->GetUnavailableItems()), (Names{"~med_agile"}));

    ClientOrderTerminal* equipment = OrderPage(user, ClientOrderTerminal::kPageEquipment);
    // The catalogue has the medkit seventh and the bank eighth, so this order shows that the
    // equipment page sorts by name.
    EXPECT_EQ(Rows(equipment->GetAvailableItems()), (Names{"bank", "medkit"}));
    ClientOrderTerminal* ammunition = OrderPage(user, ClientOrderTerminal::kPageVehicleAmmo);
    // The user lacks tank_assault, so the row is greyed out, yet it stays in the available list
    // and does not move to the unavailable one.
    EXPECT_EQ(Rows(ammunition->GetAvailableItems()), (Names{"~shells"})) << "listed whatever the user holds";
    // An unknown page number is harmless: it fills neither list.
    ClientOrderTerminal* nothing = OrderPage(user, 7);
    EXPECT_TRUE(nothing->GetShownItems().empty());
}

TEST_F(TerminalCataloguesTest, InAVehicleItemsNotForVehiclesAreUnavailableEvenWhenCertified)
{
    ClientGameObject* user = User(0);
    avatar->AddCertification(InternedName("Medical"));
    GameObject* buggy = Create("buggy");
    auto* terminal = ClientOf<ClientOrderTerminal>(Create("order"));
    // Being a child of a vehicle object is what makes the terminal count as in a vehicle.
    // OrderPage is not used for it because that helper makes a terminal standing on its own.
    ASSERT_TRUE(buggy->AddChild(terminal->GetGameObject(), 0));
    ASSERT_TRUE(terminal->IsInVehicle());
    terminal->SetPageOrMode(ClientOrderTerminal::kPageEquipment);
    terminal->Populate(user);
    EXPECT_EQ(Rows(terminal->GetAvailableItems()), (Names{"bank"}));
    // The user holds the Medical certification for both items. The medkit is refused solely for
    // its no_AMS, and it is greyed out as well.
    EXPECT_EQ(Rows(terminal->GetUnavailableItems()), (Names{"~medkit"}));
    EXPECT_FALSE(terminal->IsArmorAvailable("ncmmed")) << "agile is no_AMS";
    EXPECT_TRUE(OrderPage(user, 0)->IsArmorAvailable("ncmmed")) << "outside a vehicle";
    EXPECT_FALSE(terminal->IsArmorAvailable("trmlite")) << "no lite armour for sale";
}

TEST(ArmorNamesMatch, ByArmourWord)
{
    // The word for the kind of armour decides: si or standard_issue, lite, med, sth or stealth,
    // and hev. For hev the text after the first six characters must match too, ignoring case:
    // "trhev_antiaircraft" and "nchev_antiaircraft" both leave "antiaircraft". "trhev_x" leaves
    // "x" against nothing and fails, while "trhev_" leaves nothing and matches "hev". Names
    // without a known word, empty ones included, do not match.
    const struct {
        const char* className;
        const char* armorName;
        bool matches;
    } cases[] = {
        {"standard_issue_armor", "trmsi", true},
        {"si_suit", "vsfsi", true},
        {"lite_armor", "trmsi", false},
        {"lite_armor", "ncmlite", true},
        {"med_armor", "ncmmed", true},
        {"med_armor", "ncmlite", false},
        {"stealth_armor", "vsfsth", true},
        {"sth", "vsfsth", true},
        {"trhev_antiaircraft", "nchev_antiaircraft", true},
        {"trhev_ANTIAIRCRAFT", "vshev_antiaircraft", true},
        {"trhev_antiaircraft", "trhev_antipersonnel", false},
        {"med_armor", "nchev_antiaircraft", false},
        {"hev", "trhev", true}, // both shorter than seven: empty tails
        {"trhev_x", "hev", false},
        {"trhev_", "hev", true},
        {"lite_armor", "unknown", false},
        {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArmorNamesMatch(c.className, c.armorName), c.matches)
            << c.className << " / " << c.armorName;
}

TEST_F(TerminalCataloguesTest, TechPlantVehiclesAreGreyedOutUnlessHeldInASanctuaryOrInTraining)
{
    // The lightning is the vehicle marked tech_plant. Any one of the three conditions is enough to
    // lift the greying, so each case turns on at most one.
    const struct {
        const char* name;
        bool sanctuary;
        bool training;
        bool techPlant;
        bool greyed;
    } cases[] = {
        {"no tech plant", false, false, false, true},
        {"sanctuary", true, false, false, false},
        {"training", false, true, false, false},
        {"the facility's empire holds one", false, false, true, false},
    };
    // Nothing in the loop removes the objects it makes. The case with a plant held by empire 0
    // stands last, and a case added after it must reckon with that plant.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClientGameObject* user = User(0);
        avatar->AddCertification(InternedName("tank_light"));
        auto* terminal = InBuilding<ClientVehiclePurchaseTerminal>("bunker", "vehicles");
        // The plant counts for the terminal when its empire is that of the building the terminal
        // stands in. Both are 0 in the last case; elsewhere the plant belongs to empire 1.
        building->SetEmpire(0);
        GameObject* plant = Create("plant");
        plant->SetEmpire(c.techPlant ? 0 : 1);
        terminalHost.sanctuary = c.sanctuary;
        host.training = c.training;
        terminal->SetUser(user);
        terminal->Populate(user);
        // The flash needs quad_assault, which this user lacks, so the lightning is the one
        // available row. Greying does not move it out of this list, which is why the flag is
        // checked separately.
        ASSERT_EQ(terminal->GetAvailableItems().size(), 1u);
        const CatalogueItem& lightning = *terminal->GetAvailableItems()[0];
        EXPECT_STREQ(lightning.className.Text(), "lightning");
        EXPECT_EQ(lightning.disabled, c.greyed);
    }
}

TEST_F(TerminalCataloguesTest, VehiclesAreSortedByNameWithTheAvailableFirst)
{
    ClientGameObject* user = User(2);
    avatar->AddCertification(InternedName("quad_assault"));
    auto* terminal = ClientOf<ClientVehiclePurchaseTerminal>(Create("vehicles"));
    terminal->SetUser(user);
    terminal->Populate(user);
    // The lightning is unavailable here for want of tank_light, so it follows the flash and
    // carries the mark for a greyed-out row.
    EXPECT_EQ(Rows(terminal->GetShownItems()), (Names{"flash", "~lightning"}));
}

TEST_F(TerminalCataloguesTest, CertificationRowsByEmpireHeldOrToLearnWithCategoryHeadings)
{
    // Heavy and special assault both build on medium assault. The user holds heavy but not
    // special, so one link tests giving up a certification and the other learning one.
    AddPrerequisite(InternedName("heavy_assault"), InternedName("medium_assault"));
    AddPrerequisite(InternedName("special_assault"), InternedName("medium_assault"));
    ClientGameObject* user = User(1);
    avatar->AddCertification(InternedName("medium_assault"));
    avatar->AddCertification(InternedName("heavy_assault"));
    avatar->AddCertification(InternedName("buggy_assault"));
    avatar->SetCertificationPoints(1);
    auto* terminal = ClientOf<ClientCertificationTerminal>(Create("certs"));
    terminal->SetUser(user);
    terminal->Populate(user);

    // Skips headings and returns null when the row is absent. Most calls below dereference the
    // result at once, so a row in the wrong list ends the test with a crash, not a failed check.
    const auto find = [](const ClientTerminal::ItemList& rows, const char* name) -> const CatalogueItem* {
        for (const CatalogueItem* row : rows)
            if (!row->heading && row->className == InternedName(name))
                return row;
        return nullptr;
    };
    // Both references are taken once and read again after each Populate, so they show the rebuilt
    // lists. Row pointers from before a Populate are not kept.
    const ClientTerminal::ItemList& held = terminal->GetAvailableItems();
    const ClientTerminal::ItemList& toLearn = terminal->GetUnavailableItems();
    ASSERT_NE(find(held, "buggy_assault"), nullptr);
    EXPECT_EQ(find(held, "buggy_assault")->displayText, u"@Cert_buggy_assault_nc") << "the NC row only";
    EXPECT_EQ(find(toLearn, "tank_assault")->displayText, u"@Cert_tank_assault_nc");
    // 31 certifications with five of them in three versions: 26 + 5 * 3 = 41 rows in the
    // catalogue.
    EXPECT_EQ(terminal->GetCatalogue().size(), 31u + 2u * 5u) << "five empire-specific rows come thrice";
    // In the held list, disabled means that the certification cannot be given up: it is a default
    // one, or another held one depends on it.
    EXPECT_TRUE(find(held, "standard_assault")->disabled) << "a default certification";
    EXPECT_TRUE(find(held, "medium_assault")->disabled) << "heavy assault needs it";
    EXPECT_FALSE(find(held, "heavy_assault")->disabled);
    EXPECT_FALSE(find(toLearn, "special_assault")->disabled) << "affordable, prerequisite held";
    EXPECT_FALSE(find(toLearn, "Sniper")->disabled);

    avatar->RemoveCertification(InternedName("medium_assault"));
    avatar->RemoveCertification(InternedName("heavy_assault"));
    // The running timer locks changes altogether, which greys out even a held certification that
    // nothing depends on.
    avatar->StartNeutralizeTimer(InternedName("heavy_assault"), 60);
    terminal->Populate(user);
    EXPECT_TRUE(find(toLearn, "special_assault")->disabled) << "its prerequisite is gone";
    EXPECT_TRUE(find(held, "buggy_assault")->disabled) << "changes are locked";
    avatar->SetCertificationPoints(0);
    terminal->Populate(user);
    EXPECT_TRUE(find(toLearn, "Sniper")->disabled) << "too dear";

    // Each list runs by category, each category under its heading, names sorted within it.
    std::vector<std::string> headings;
    // Starts at a value that no category is expected to have, so a row standing before the first
    // heading fails the comparison.
    int32_t category = -1;
    for (const CatalogueItem* row : toLearn) {
        if (row->heading) {
            headings.push_back(row->className.Text());
            // The value -1 places a heading ahead of the rows of its category.
            EXPECT_EQ(row->sortValue, -1);
            category = row->armorOrCategory;
        } else {
            EXPECT_EQ(row->armorOrCategory, category) << row->className.Text();
        }
    }
    EXPECT_EQ(headings, (Names{"@Cert_Title_Weapons", "@Cert_Title_Armor", "@Cert_Title_Vehicles",
                               "@Cert_Title_Equipment"}));
    EXPECT_TRUE(toLearn[0]->heading);

    terminal->SetPageOrMode(1);
    terminal->Populate(user);
    EXPECT_TRUE(terminal->GetShownItems().empty()) << "another mode leaves the lists empty";
}

TEST_F(TerminalCataloguesTest, FullImplantSlotsGreyOutEveryUnfittedImplant)
{
    ClientGameObject* user = User(0);
    ASSERT_TRUE(avatar->SetImplantSlotCount(2));
    // One of the two slots is filled, so the remaining implants can still be bought and are listed
    // as unavailable but not greyed out.
    ASSERT_TRUE(avatar->SetImplant(0, GetImplantTypeByName(InternedName("surge"))));
    auto* terminal = ClientOf<ClientImplantTerminalInterface>(Create("implants"));
    terminal->SetUser(user);
    terminal->Populate(user);
    EXPECT_EQ(Rows(terminal->GetAvailableItems()), (Names{"surge"}));
    // With the fitted surge this makes ten implants in all, although the fixture defines just two
    // of them as classes.
    ASSERT_EQ(terminal->GetUnavailableItems().size(), 9u);
    EXPECT_FALSE(terminal->GetUnavailableItems()[0]->disabled) << "slot 1 is free";
    EXPECT_STREQ(terminal->GetUnavailableItems()[0]->className.Text(), "advanced_regen") << "sorted by name";

    // Fills the last slot. The targeting implant moves to the available list, and the rest turn
    // grey because there is nowhere to put them.
    ASSERT_TRUE(avatar->SetImplant(1, GetImplantTypeByName(InternedName("targeting"))));
    terminal->Populate(user);
    EXPECT_EQ(Rows(terminal->GetAvailableItems()), (Names{"surge", "targeting"}));
    for (const CatalogueItem* row : terminal->GetUnavailableItems())
        EXPECT_TRUE(row->disabled) << row->className.Text();
}

TEST_F(TerminalCataloguesTest, RebuildsOwnTheirRowsAndADeletedUserIsDropped)
{
    ClientGameObject* user = User(1);
    auto* order = ClientOf<ClientOrderTerminal>(Create("order"));
    auto* certs = ClientOf<ClientCertificationTerminal>(Create("certs"));
    for (int round = 0; round < 3; ++round) {
        // The casts give the braced list a single element type, without which the loop over two
        // terminal classes would not compile.
        for (ClientTerminal* terminal :
             {static_cast<ClientTerminal*>(order), static_cast<ClientTerminal*>(certs)}) {
            terminal->SetUser(user);
            // The rounds use page or mode 0, 1 and 0 again, so every Populate after the first has
            // to replace the rows of the one before.
            terminal->SetPageOrMode(round % 2);
            terminal->Populate(user);
        }
    }
    EXPECT_EQ(order->GetUser(), user);
    manager->DestroyGameObject(avatar, true);
    // The user is read after the manager's update, once the deletion has been carried through.
    // Both terminals must forget it by then, or they would keep a dangling pointer.
    manager->GameObjectManager::Update();
    EXPECT_EQ(order->GetUser(), nullptr) << "the deletion of the user drops it";
    EXPECT_EQ(certs->GetUser(), nullptr);
}

TEST(CatalogueRows, SortsAreStableAndFoldAsciiCase)
{
    // The list holds pointers into this array, so a sort moves pointers and the rows stay where
    // they are.
    CatalogueItem rows[4];
    const char16_t* texts[] = {u"beta", u"Alpha", u"BETA", u"alpha"};
    std::vector<CatalogueItem*> list;
    for (int i = 0; i < 4; ++i) {
        rows[i].displayText = texts[i];
        // Rows 0 and 2 get the value 0, rows 1 and 3 the value 1, which cuts across the order by
        // name.
        rows[i].sortValue = i % 2;
        list.push_back(&rows[i]);
    }
    SortRowsByName(list);
    // "Alpha" and "alpha" are equal once case is folded, so row 1 stays ahead of row 3, and
    // likewise row 0 ahead of row 2.
    EXPECT_EQ(list, (std::vector<CatalogueItem*>{&rows[1], &rows[3], &rows[0], &rows[2]}));
    // Sorts the list already ordered by name. Rows of equal value keep that order, which is what
    // allows sorting by name first and by group afterwards.
    SortRowsBySortValue(list);
    EXPECT_EQ(list, (std::vector<CatalogueItem*>{&rows[0], &rows[2], &rows[1], &rows[3]}));
}

} // namespace
