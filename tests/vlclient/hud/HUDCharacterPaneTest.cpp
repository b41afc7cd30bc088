// The character pane on the shipped markup over the object model: the soldier's ranks and points, the
// certifications by category, the experience events with their filters and messages, and the implant slots
// with their drags, switches and start-up bars.
#include "PlayerPanesHarness.h"

#include "game_objects/definitions/ImplantTable.h"
#include "game_objects/model/AvatarProgressionTables.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIGrid.h"
#include "ui/widgets/UIProgressbar.h"
#include "vlclient/game/VorlaneGame.h"

#include <gtest/gtest.h>

namespace hudtest {
namespace {

// Checks the character pane from both sides: changes to the soldier must show in its widgets, and
// clicks on the widgets must reach the game or the drag manager. The fixture registers its
// definitions and strings before the base set-up, then a test makes a player, opens the pane and
// reads texts, bars and list columns. Most later changes are made with the pane still open, so
// they test its updates and not just its first fill. Start-up bars follow the clock the test sets.
constexpr const char* kCertifications = "CharacterPane.SoldierPage.CertificationPage.CertificationsListbox";
constexpr const char* kEvents = "CharacterPane.EventPage.EventListbox";

class HUDCharacterPaneTest : public PlayerPanesHarness {
protected:
    // The implants differ on purpose: darklight vision takes 20 seconds to start, which gives its
    // bar a span to run over, while surge is automatic and starts at once, so it cannot be dragged
    // and its span is 0.
    HUDCharacterPaneTest()
    {
        definitions.Define("darklight_vision").Set("init_delay", "20");
        definitions.Define("surge").Set("automatic", "true").Set("init_delay", "0");
        definitions.Define("audio_amplifier").Set("init_delay", "0");
        // Experience events as object definitions declare them: one group per resource, or several with a
        // marker after "xp_".
        definitions.Define("medical_terminal")
            .Set("xp_active", "true")
            .Set("xp_event", "xpe_heal")
            .Set("xp_checklist_description", "@XpHealLine")
            .Set("xp_message", "@XpHealMessage");
        definitions.Define("melee_weapons")
            .Set("xp_1_active", "true")
            .Set("xp_1_event", "xpe_magcutter_kill")
            .Set("xp_1_checklist_description", "@XpMagcutterLine")
            .Set("xp_1_message", "@XpMagcutterMessage")
            .Set("xp_2_active", "true")
            .Set("xp_2_event", "xpe_chainblade_kill")
            .Set("xp_2_checklist_description", "@XpChainbladeLine")
            .Set("xp_2_message", "@XpChainbladeMessage");
        table += "@Cert_Title_Weapons=Weapons\n@Cert_Title_Armor=Armor\n@Cert_Title_Vehicles=Vehicles\n"
                 "@Cert_Title_Equipment=Equipment\n@Cert_standard_assault=Standard assault\n"
                 "@Cert_medium_assault=Medium assault\n@Cert_anti_vehicular=Anti-vehicular\n"
                 "@Cert_empire_issue=Empire issue\n@Cert_agile_armor=Agile\n"
                 "@Cert_tank_assault_nc=NC assault tank\n@Cert_tank_assault_tr=TR assault tank\n"
                 "@Cert_buggy_light=Light buggy\n@Cert_Medical=Medical\n"
                 "@FirstTimeEventListNotCompletedOff=All events\n"
                 "@FirstTimeEventListNotCompletedOn=Completed events\n"
                 "@XpHealLine=Heal someone\n@XpMagcutterLine=Kill with a magcutter\n"
                 "@XpChainbladeLine=Kill with a chainblade\n@XpHealMessage=You healed a comrade\n";
    }
    void SetUp() override
    {
        // The object manager holds a static pointer to the fixture's database. It is set before
        // the base set-up, so that objects and panes made there find the definitions, and cleared
        // only after the base tear-down, before the database goes away with the fixture.
        GameObjectManager::SetDefinitionDatabase(&definitions.Database());
        PlayerPanesHarness::SetUp();
    }
    void TearDown() override
    {
        PlayerPanesHarness::TearDown();
        GameObjectManager::SetDefinitionDatabase(nullptr);
    }
    void Open() { hud->ShowCharacterPane(); }
    std::string Shown(const char* path) const { return Narrow(Find<UIText>(path)->GetLocalText()); }
    float Bar(const std::string& path) const { return Find<UIProgressbar>(path)->GetProgress(); }
    // Slots count from 0 and the widgets from 1, so slot 0 has Implant1Progress. The check boxes
    // and grids follow the same rule.
    UIProgressbar* ImplantBar(int32_t slot) const
    {
        return Find<UIProgressbar>("CharacterPane.SoldierPage.Implant" + std::to_string(slot + 1) +
                                   "Progress");
    }
    UICheckbox* Check(int32_t slot) const
    {
        return Find<UICheckbox>("CharacterPane.SoldierPage.Implant" + std::to_string(slot + 1) + "Check");
    }
    UIGrid* Grid(int32_t slot) const
    {
        return Find<UIGrid>("CharacterPane.SoldierPage.Implant" + std::to_string(slot + 1));
    }
    // A soldier of the empire with the three slots open: darklight vision in slot 0, the passive surge in
    // slot 1, slot 2 empty.
    Avatar* Implanted(int32_t empire)
    {
        Avatar* soldier = Player(empire);
        // EXPECT is used because the fatal ASSERT macros work only in functions that return void.
        EXPECT_TRUE(soldier->SetImplantSlotCount(3));
        EXPECT_TRUE(soldier->SetImplant(0, GetImplantTypeByName(InternedName("darklight_vision"))));
        EXPECT_TRUE(soldier->SetImplant(1, GetImplantTypeByName(InternedName("surge"))));
        return soldier;
    }
    // Sends one message to the slot's grid, 16 pixels in from its corner on both axes, with no
    // release after a press.
    void PressOn(int32_t slot, int32_t type = UIMessageLeftDown)
    {
        SendAt(type, "hud.CharacterPane.SoldierPage.Implant" + std::to_string(slot + 1), 16, 16);
    }
};

// The large bar shows the full tenths of the way to the next rank and the small bar the part of a
// tenth left over: at 0.37 they read 0.3 and 0.7.
TEST_F(HUDCharacterPaneTest, RanksShowTheirProgressInTenthsAndGriefRoundsToWholePoints)
{
    Avatar* soldier = Player(0);
    const uint32_t from = GetBattleRankThreshold(4), to = GetBattleRankThreshold(5);
    ASSERT_GT(to, from);
    // Rounding to whole points can shift the progress slightly. The next check allows 0.002, which
    // the small bar magnifies ten times, hence its tolerance of 0.02.
    soldier->SetBattleExperience(from + static_cast<uint32_t>(std::lround(0.37 * (to - from))));
    ASSERT_NEAR(soldier->GetBattleRankProgress(), 0.37f, 0.002f);
    soldier->SetCertificationPoints(7);
    soldier->SetGriefPoints(2.6f);
    Open();
    EXPECT_EQ(Shown("CharacterPane.SoldierPage.BattleRank"), "4");
    EXPECT_NEAR(Bar("CharacterPane.SoldierPage.BattleProgressLarge"), 0.3f, 1e-5f);
    EXPECT_NEAR(Bar("CharacterPane.SoldierPage.BattleProgressSmall"), 0.7f, 0.02f);
    EXPECT_EQ(Shown("CharacterPane.SoldierPage.CertificationPoints"), "7");
    // Grief rounds to the nearest whole: 2.6 shows as 3, and 2.4 below as 2.
    EXPECT_EQ(Shown("CharacterPane.SoldierPage.GriefPoints"), "3");

    // The avatar's changes show while the pane is open.
    soldier->SetGriefPoints(2.4f);
    EXPECT_EQ(Shown("CharacterPane.SoldierPage.GriefPoints"), "2");
    // Experience equal to the threshold already gives the new rank.
    soldier->SetBattleExperience(to);
    EXPECT_EQ(Shown("CharacterPane.SoldierPage.BattleRank"), "5");

    // The avatar going away empties the soldier tab when the pane is next refreshed.
    frontEndParts.game->player = nullptr;
    ControlledObjectChangedEvent none(nullptr, soldier);
    manager->NotifyEventObservers(none);
    EXPECT_EQ(Shown("CharacterPane.SoldierPage.BattleRank"), "");
    EXPECT_EQ(Bar("CharacterPane.SoldierPage.BattleProgressLarge"), 0.0f);
}

TEST_F(HUDCharacterPaneTest, CertificationsAreGroupedUnderEachCategoryTitleOnceAndSortedByText)
{
    // The names are added out of order, so the expected order has to come from the pane. Standard
    // assault and empire issue are not added here, yet are listed too. The tank certification
    // takes the text for the soldier's empire, here the NC one.
    Avatar* soldier = Player(1);
    for (const char* name : {"tank_assault", "medium_assault", "Medical", "agile_armor", "anti_vehicular"})
        ASSERT_TRUE(soldier->AddCertification(InternedName(name))) << name;
    Open();
    EXPECT_EQ(Column(kCertifications, "Internationalize"),
              (std::vector<std::string>{"Weapons", "Anti-vehicular", "Medium assault", "Standard assault",
                                        "Armor", "Agile", "Empire issue", "Vehicles", "NC assault tank",
                                        "Equipment", "Medical"}));
    EXPECT_EQ(Column(kCertifications, "IsHeading"),
              (std::vector<std::string>{"true", "false", "false", "false", "true", "false", "false", "true",
                                        "false", "true", "false"}));
    // Every row carries the row template's width.
    const std::vector<std::string> widths = Column(kCertifications, "Width");
    EXPECT_EQ(widths.front(), "360");
    EXPECT_EQ(std::count(widths.begin(), widths.end(), "360"), static_cast<long>(widths.size()));

    // A certification gained while open is listed at once.
    soldier->AddCertification(InternedName("buggy_light"));
    // Light buggy sorts before NC assault tank, so it takes index 8, right after the Vehicles
    // heading at 7.
    EXPECT_EQ(Column(kCertifications, "Internationalize")[8], "Light buggy");
}

TEST_F(HUDCharacterPaneTest, EventsListTheCatalogueWithTheirMeleeFilterAndTheCompletedSwitch)
{
    Avatar* soldier = Player(0);
    soldier->MarkXpEventSeen(InternedName("xpe_heal"));
    Open();
    const XpEventCatalog& catalog = frontEndParts.game->GetXpEventCatalog();
    // The catalogue holds all three declared events whatever the soldier's empire; the pane does
    // the filtering.
    EXPECT_EQ(catalog.GetChecklist().size(), 3u);
    // A TR soldier never sees the magcutter's event; the heading comes first.
    std::vector<std::string> lines = Column(kEvents, "Internationalize");
    // The order of the events is not checked, so they are sorted first. The sort starts after the
    // heading, which must stay in front.
    std::sort(lines.begin() + 1, lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"All events", "Heal someone", "Kill with a chainblade"}));

    Click("hud.CharacterPane.EventTab");
    Click("hud.CharacterPane.EventPage.CompletedOn");
    EXPECT_TRUE(Find<UICheckbox>("CharacterPane.EventPage.CompletedOn")->IsChecked());
    EXPECT_FALSE(Find<UICheckbox>("CharacterPane.EventPage.CompletedOff")->IsChecked());
    EXPECT_EQ(Column(kEvents, "Internationalize"),
              (std::vector<std::string>{"Completed events", "Heal someone"}));
    EXPECT_EQ(Column(kEvents, "IsChecked"), (std::vector<std::string>{"-", "true"}));
    // The row keeps the string's key, and the text is looked up when the message is shown. The
    // heading has neither check nor message and reads as "-".
    EXPECT_EQ(Column(kEvents, "EventSign"), (std::vector<std::string>{"-", "@XpHealMessage"}));

    // A double click on the event shows its message for a minute.
    auto* list = Find<UIListbox>(kEvents);
    // Index 0 is the heading, so 1 is the only completed event.
    list->SetSelectedIndex(1);
    character->OnListboxDoubleClick(list);
    HUDExclamation* popup = hud->GetExclamation();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(Find("ExclamationHelp")->IsVisible());
    EXPECT_EQ(popup->GetHoldMs(), HUDCharacterPane::kMessageHoldMs);
    EXPECT_EQ(Shown("ExclamationHelp.Text"), "You healed a comrade");

    // With every event listed again, a double click shows nothing.
    Find("ExclamationHelp")->SetVisible(false);
    Click("hud.CharacterPane.EventPage.CompletedOff");
    list->SetSelectedIndex(1);
    character->OnListboxDoubleClick(list);
    EXPECT_FALSE(Find("ExclamationHelp")->IsVisible());

    // An event completed while open is checked at once; an NC soldier sees the magcutter instead.
    soldier->AddXpEvent(InternedName("xpe_chainblade_kill"), nullptr);
    // The two checked rows are the healing event marked at the start and the chainblade kill just
    // added.
    const std::vector<std::string> checks = Column(kEvents, "IsChecked");
    EXPECT_EQ(std::count(checks.begin(), checks.end(), "true"), 2);
    // A new player of the other empire replaces the soldier, and the open pane lists the events
    // again without being reopened.
    Player(1);
    lines = Column(kEvents, "Internationalize");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Kill with a magcutter"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "Kill with a chainblade"), lines.end());
}

TEST_F(HUDCharacterPaneTest, ImplantIconsDragOnlyWhenActivatableAndEmptySlotsShowNothing)
{
    Implanted(0);
    Open();
    UIDataSource* icons = Grid(0)->GetDataSource();
    ASSERT_NE(icons, nullptr);
    // Fatal, because the next line takes a reference to the first item.
    ASSERT_EQ(icons->GetItems().size(), 1u);
    const UIData& icon = *icons->GetItems()[0];
    EXPECT_EQ(Property(icon, "T"), "/Icons.shortcut");
    EXPECT_EQ(Property(icon, "name"), "darklight_vision");
    EXPECT_EQ(Property(icon, "guid"), "0");
    // Half opacity marks an implant that is not enabled yet; once enabled it is drawn at 1.
    EXPECT_EQ(Property(icon, "opacity"), "0.500000");
    // The expected text is made with the UI's own colour formatter, so the test does not depend on
    // how a colour is written.
    EXPECT_EQ(Property(icon, "imagecolor"), Narrow([] {
                  UIString text;
                  UIFormatColor(text, UIColor{255, 255, 255, 255});
                  return text;
              }()));
    EXPECT_TRUE(Grid(2)->GetDataSource()->GetItems().empty());
    EXPECT_FALSE(Check(2)->IsEnabled());
    EXPECT_FALSE(Check(0)->IsEnabled()); // not enabled yet

    PressOn(0);
    PressOn(1); // the passive surge
    PressOn(2); // nothing there
    // Only the press on slot 0 leaves a trace: the drag manager is cleared, then given the
    // shortcut. The other two do not even clear it.
    EXPECT_EQ(drag->noted, (std::vector<std::string>{"clear", "drag 2 darklight_vision 0"}));
    // Nothing starts while an item is dragged.
    drag->noted.clear();
    // Any object will do as the dragged item, so the player's avatar serves.
    drag->item = frontEndParts.game->player;
    PressOn(0);
    drag->item = nullptr;
    EXPECT_TRUE(drag->noted.empty());
}

TEST_F(HUDCharacterPaneTest, SwitchesAskTheGameAndARefusalPutsThemBack)
{
    Avatar* soldier = Implanted(0);
    // The implant must be enabled first, since its check box takes no clicks before that.
    ASSERT_TRUE(soldier->SetImplantEnabled(0, true));
    Open();
    ASSERT_TRUE(Check(0)->IsEnabled());
    const UIData& icon = *Grid(0)->GetDataSource()->GetItems()[0];
    EXPECT_EQ(Property(icon, "opacity"), "1.000000");

    // Accepted: the switch stays on until the server answers.
    Click("hud.CharacterPane.SoldierPage.Implant1Check");
    EXPECT_TRUE(Check(0)->IsChecked());
    // No server answers in this test, so the switch is put back by hand to start the refusal from
    // off.
    Check(0)->SetChecked(false);
    // Refused (the avatar is on probation, the pane not told yet): the switch goes back off.
    soldier->mAvatarFlags |= Avatar::kAvatarImplantProbation;
    Click("hud.CharacterPane.SoldierPage.Implant1Check");
    EXPECT_FALSE(Check(0)->IsChecked());
    soldier->mAvatarFlags &= ~Avatar::kAvatarImplantProbation;

    // The server's answer shows: active and enabled in green.
    ASSERT_TRUE(soldier->SetImplantActive(0, true));
    EXPECT_TRUE(Check(0)->IsChecked());
    UIString green;
    UIFormatColor(green, UIColor{0, 136, 0, 255});
    // The item is fetched again because the refresh may have replaced the one that the earlier
    // reference points to.
    EXPECT_EQ(Property(*Grid(0)->GetDataSource()->GetItems()[0], "imagecolor"), Narrow(green));
}

TEST_F(HUDCharacterPaneTest, StartUpBarsRunOnTheImplantsTimeAndWaitBelowFullUntilEnabled)
{
    Avatar* soldier = Implanted(0);
    Open();
    now = 100000;
    // Progress id 6 belongs to implant slot 0, and the value is a percentage. Half of the
    // 20-second span is taken as done, so the start is set 10000 ms before now and the end 10000
    // ms after: 90000 and 110000.
    hud->SetProgress(6, 50);
    EXPECT_FLOAT_EQ(ImplantBar(0)->GetProgress(), 0.5f);
    EXPECT_EQ(character->GetImplantTimerStart(0), 90000u);
    EXPECT_EQ(character->GetImplantTimerEnd(0), 110000u);

    now = 105000;
    character->UpdateImplantTimers(0.016f);
    // 15000 of the 20000 ms have passed. The bar is worked out from the clock, not from the frame
    // time handed in.
    EXPECT_FLOAT_EQ(ImplantBar(0)->GetProgress(), 0.75f);
    // At most every 2 s.
    now = 106000;
    character->UpdateImplantTimers(0.016f);
    // Only 1000 ms have passed since the last update, so the bar keeps 0.75 instead of moving to
    // 0.8.
    EXPECT_FLOAT_EQ(ImplantBar(0)->GetProgress(), 0.75f);
    now = 130000;
    character->UpdateImplantTimers(0.016f);
    // The end was at 110000, but time alone does not fill the bar; it waits at the cap until the
    // implant is reported enabled, which fills it and resets the timer.
    EXPECT_FLOAT_EQ(ImplantBar(0)->GetProgress(), HUDCharacterPane::kTimerCap);

    ASSERT_TRUE(soldier->SetImplantEnabled(0, true));
    EXPECT_FLOAT_EQ(ImplantBar(0)->GetProgress(), 1.0f);
    EXPECT_EQ(character->GetImplantTimerStart(0), 0u);

    // An implant that starts at once has a span of 0: its bar waits at the cap.
    character->SetImplantProgress(1, 0.5f, soldier);
    // More than 2 seconds after the last update at 130000, so this one is not skipped.
    now = 140000;
    character->UpdateImplantTimers(0.016f);
    EXPECT_FLOAT_EQ(ImplantBar(1)->GetProgress(), HUDCharacterPane::kTimerCap);
}

TEST_F(HUDCharacterPaneTest, TheTabsAndButtonsSwitchPagesAndPanes)
{
    Player(2);
    Open();
    EXPECT_TRUE(Find("CharacterPane.SoldierPage")->IsVisible());
    EXPECT_FALSE(Find("CharacterPane.EventPage")->IsVisible());
    Click("hud.CharacterPane.EventTab");
    EXPECT_FALSE(Find("CharacterPane.SoldierPage")->IsVisible());
    EXPECT_TRUE(Find("CharacterPane.EventPage")->IsVisible());
    // The tab of the page in front takes no input, so a second click cannot uncheck it.
    EXPECT_FALSE(Find<UICheckbox>("CharacterPane.EventTab")->GetsInput());
    Click("hud.CharacterPane.SoldierTab");
    EXPECT_TRUE(Find("CharacterPane.SoldierPage")->IsVisible());

    // The button sits on the soldier page, so that tab has to be in front again before the click.
    Click("hud.CharacterPane.SoldierPage.StatsButton");
    EXPECT_TRUE(Find("StatisticsPane")->IsVisible());
    EXPECT_FALSE(Find("CharacterPane")->IsVisible());
}

} // namespace
} // namespace hudtest
