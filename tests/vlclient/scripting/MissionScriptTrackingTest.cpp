// What the mission script notices of the player on live game objects (the name slots, the observer's
// registrations, the simulated hack, the favourites) and of the widgets of a page loaded from markup.
#include "vlclient/scripting/MissionScript.h"

#include "MissionScriptFixture.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/CaptureTerminal.h"
#include "game_objects/model/GOS_IsHacked.h"
#include "game_objects/model/GameObjectEvent.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/vlclient/FakeMissionScriptHost.h"
#include "testkit/vlclient/ObjectBuilder.h"
#include "testkit/vlclient/StubHUD.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UICheckbox.h"
#include "vlclient/scripting/OfflineTraining.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Slots = std::array<const char*, 8>;

// The HUD's calls the engine makes, in order.
class RecordingHud final : public testkit::StubHUD {
public:
    // Null unless a test sets it, so an engine without a bound page finds none here either.
    UIPage* GetPage() override { return page; }
    void CloseAllPanes() override { calls.push_back("CloseAllPanes"); }
    // Each call is kept as text with its arguments, so one string comparison checks both, and the
    // order in calls shows what the engine did first and last.
    void SetProgress(int32_t kind, int32_t percentage) override
    {
        calls.push_back("SetProgress " + std::to_string(kind) + " " + std::to_string(percentage));
    }
    void ShowProgressBar(bool show, int32_t kind) override
    {
        // The bool is written as 1 or 0, so hiding the bar of kind 1 reads "ShowProgressBar 0 1".
        calls.push_back("ShowProgressBar " + std::to_string(show) + " " + std::to_string(kind));
    }

    UIPage* page = nullptr;
    std::vector<std::string> calls;
};

// Gives each test a fresh engine singleton, a live soldier as the player and a host whose clock,
// HUD and player the test can change. Tests read the engine's own fields directly, so renaming or
// renumbering a slot there breaks them here.
class MissionScriptTrackingTest : public ::testing::Test {
protected:
    MissionScriptTrackingTest()
    {
        testkit::ObjectBuilder::DefineSoldier(definitions);
        // The heavy armour's backpack is 9 by 5, exactly the size of "bigbox" below. The box
        // therefore fits only while that backpack is empty, which the favourites test relies on.
        definitions.Define("trhev")
            .Set("armortype", "heavy")
            .Set("inventory_x_dim", "9")
            .Set("inventory_y_dim", "5");
        definitions.Define("rifle").Set("type", "inventoryobject").Set("fitsinhipholster", "true");
        // The stack limit of 3 is the quantity expected of a medkit that a favourite hands out.
        definitions.Define("medkit").Set("type", "inventoryobject").Set("stack_size_max", "3");
        definitions.Define("bigbox")
            .Set("type", "inventoryobject")
            .Set("icon_width", "9")
            .Set("icon_height", "5");
        // Belongs to another empire than the heavy soldier of the favourites test, so applying the
        // favourite must refuse it.
        definitions.Define("ncgun").Set("type", "inventoryobject").Set("purchase_empire", "nc");
        definitions.Define("crate").Set("type", "generic");
        definitions.Define("buggy").Set("type", "vehicle");
        definitions.Define("terminal").Set("type", "capture_terminal");
    }
    void SetUp() override
    {
        // The host is filled in and installed before Instance() is called, so the engine never
        // sees a half-prepared host.
        host.objects = &objects;
        host.hud = &hud;
        MissionScript::SetHost(&host);
        engine = MissionScript::Instance();
        // While this is false, a change of controlled object moves the observation to the new
        // player; when true, the same event resets the engine.
        engine->stopped = false;
        player = build.Soldier();
        ASSERT_NE(player, nullptr);
        UsePlayer(player);
    }
    void TearDown() override
    {
        // The engine goes first, while its host is still installed; the host pointer is cleared
        // afterwards because the host dies with the fixture.
        MissionScript::Destroy();
        MissionScript::SetHost(nullptr);
        // Without a chosen empire the training state writes no "training.bin" as it goes.
        if (OfflineTraining* training = OfflineTraining::Get()) {
            training->empire = -1;
            OfflineTraining::Destroy();
        }
    }
    // Only swaps the host's pointer. The engine's registrations stay on the former player until it
    // starts observing again, directly or through a change of controlled object.
    void UsePlayer(GameObject* object) { host.player = object; }
    // An unwritten slot reads "null", which differs from the empty text written when the player
    // leaves a mount. Tests can thus tell an untouched slot from an emptied one.
    void ClearSlots()
    {
        for (InternedName& slot : engine->nameSlots)
            slot = InternedName("null");
    }
    // Returns the pointers that Text() gives, not copies, so compare the entries by content as
    // EXPECT_STREQ does; comparing them with == would compare addresses.
    Slots SlotTexts() const
    {
        Slots texts{};
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i] = engine->nameSlots[i].Text();
        return texts;
    }
    // Keeps the order of the engine's records, so comparing the result with a list checks the
    // order of registration as well as its contents.
    std::vector<std::pair<GameObject*, int32_t>> Registrations() const
    {
        std::vector<std::pair<GameObject*, int32_t>> out;
        for (const auto& record : engine->mObservationRecords)
            out.emplace_back(record.object, record.eventId);
        return out;
    }

    // The order of these three members matters: the object manager is built from the definitions'
    // database and the builder from the manager, and they are destroyed in reverse.
    testkit::DefinitionsFixture definitions;
    testkit::TestObjectManager objects{definitions.Database()};
    testkit::ObjectBuilder build{objects};
    RecordingHud hud;
    testkit::FakeMissionScriptHost host;
    MissionScript* engine = nullptr;
    Avatar* player = nullptr;
};

// Runs a table of actions, each on a new soldier, and compares all eight slots, so a write to a
// wrong slot fails as surely as a missing one.
TEST_F(MissionScriptTrackingTest, ThePlayersEventsWriteTheirNameSlots)
{
    struct Case {
        const char* what;
        std::function<void(Avatar&)> act;
        std::map<size_t, const char*> slots; // the slots that change; the rest stay "null"
    };
    // The lambdas capture the fixture, not a soldier, so rows that name player get whatever the
    // loop below has just stored there. The first two rows show the basic rule: a rifle added at
    // child index 1 writes slots 1 and 3, while a medkit added at index 6, in the backpack, writes
    // slot 1 alone.
    const Case cases[] = {
        {"holstered", [&](Avatar&) { build.Carry(player, "rifle", 1); }, {{1, "rifle"}, {3, "rifle"}}},
        {"put in the backpack", [&](Avatar&) { build.Carry(player, "medkit", 6); }, {{1, "medkit"}}},
        {"added in the hands slot",
         [&](Avatar& p) { p.RaiseEvent(ChildEvent(&p, kEventChildAdded, build.Make("rifle"), 250)); },
         {}},
        {"moved to the hands slot",
         [&](Avatar& p) {
             p.RaiseEvent(ChildSlotChangeEvent(&p, kEventChildSlotChanged, build.Make("rifle"), 6, 250));
         },
         {{7, "rifle"}}},
        {"moved to holster 2",
         [&](Avatar& p) {
             GameObject* rifle = build.Carry(&p, "rifle", 6);
             // Carrying the rifle has already written slot 1. Clearing here leaves only what the
             // move to holster 2 writes, which is slot 3.
             ClearSlots();
             p.ChangeChildSlotIndex(rifle, 2);
         },
         {{3, "rifle"}}},
        {"moved to slot 4",
         [&](Avatar& p) {
             // Index 4 is not treated as a holster: the same event that writes slot 7 for a move
             // to 250 writes nothing here.
             p.RaiseEvent(ChildSlotChangeEvent(&p, kEventChildSlotChanged, build.Make("rifle"), 6, 4));
         },
         {}},
        {"held",
         [&](Avatar& p) {
             GameObject* rifle = build.Carry(&p, "rifle", 0);
             // Adding the rifle to a holster writes slot 3 by itself, so without this clearing the
             // row would pass even if holding an item wrote nothing.
             ClearSlots();
             p.SetHeldObject(rifle);
         },
         {{3, "rifle"}}},
        {"mounted", [&](Avatar& p) { build.Make("crate")->AddChild(&p, 0); }, {{4, "crate"}}},
        {"left without a new parent",
         [&](Avatar& p) { p.RaiseEvent(ParentChangeEvent(&p, kEventParentChanged, nullptr, 0, nullptr, 0)); },
         {{4, ""}}},
        {"put on heavy armour", [&](Avatar& p) { p.SetArmorType(Avatar::kArmorHeavy, 0); }, {{2, "trhev"}}},
        {"given a vehicle", [&](Avatar& p) { p.SetControlledVehicle(build.Make("buggy")); }, {{1, "buggy"}}},
        {"given a shortcut",
         [&](Avatar& p) { p.SetShortcut({.kind = 0, .text1 = "medkit", .text2 = "", .text3 = ""}, 2); },
         {{5, "medkit"}}},
        {"given a shortcut of index -1",
         [&](Avatar& p) { p.RaiseEvent(ShortcutEvent(&p, kEventShortcutSet, -1, 0, "medkit", "", "")); },
         {}},
        {"noticing an object",
         [&](Avatar& p) {
             p.RaiseEvent(SubjectEvent(&p, kEventObjectNotice, build.Make("terminal"), InternedName()));
         },
         {{0, "terminal"}}},
        {"something happening to another soldier",
         [&](Avatar&) { build.Carry(build.Soldier(), "rifle", 0); },
         {}},
    };
    for (const Case& c : cases) {
        Avatar* soldier = build.Soldier();
        ASSERT_NE(soldier, nullptr);
        // Must come before the row's action, since several lambdas reach the soldier through this
        // member and not through their parameter.
        player = soldier;
        UsePlayer(soldier);
        engine->StartObserving();
        // Cleared after StartObserving, not before: starting reads the player's armour into slot
        // 2, which would otherwise show "trmlite" in rows that expect "null".
        ClearSlots();
        c.act(*soldier);
        Slots expected;
        // Slots a row does not list must stay "null". The "holstered" row, for example, overwrites
        // entries 1 and 3 and leaves six to be checked as untouched.
        expected.fill("null");
        for (const auto& [slot, name] : c.slots)
            expected[slot] = name;
        const Slots actual = SlotTexts();
        for (size_t slot = 0; slot < expected.size(); ++slot)
            EXPECT_STREQ(actual[slot], expected[slot]) << c.what << ", slot " << slot;
        engine->StopObserving();
    }
}

TEST_F(MissionScriptTrackingTest, ANoticeOfAHackedObjectRecordsItAsTheLastHacked)
{
    engine->StartObserving();
    GameObject* terminal = build.Make("terminal");
    // The same event is raised twice and only the terminal's state differs between them, so the
    // name can only come from looking at that state when the notice arrives.
    player->RaiseEvent(SubjectEvent(player, kEventObjectNotice, terminal, InternedName()));
    EXPECT_STREQ(engine->lastHackedName.Text(), "null");
    terminal->mStates.AddState(new GOS_IsHacked(terminal, player->GetGuid(), 0, GOS_IsHacked::kUnlimited));
    player->RaiseEvent(SubjectEvent(player, kEventObjectNotice, terminal, InternedName()));
    EXPECT_STREQ(engine->lastHackedName.Text(), "terminal");
}

TEST_F(MissionScriptTrackingTest, ObservingRegistersThePlayersEventsAndReadsItsArmourAndHeldItem)
{
    // Carried and held before observing starts, and the slots cleared after, so "rifle" in slot 3
    // must be read from the player's present state and not from an event.
    GameObject* rifle = build.Carry(player, "rifle", 0);
    player->SetHeldObject(rifle);
    ClearSlots();

    engine->StartObserving();
    // Twelve registrations in the order they are made. The pairs with a null object listen to an
    // event whoever it comes from: 0 is the change of controlled object and 147 the shuttle
    // landing. The ten between are bound to the player.
    const std::vector<std::pair<GameObject*, int32_t>> expected = {
        {nullptr, 0}, {player, 8},  {player, 47},  {player, 84}, {player, 108}, {player, 21},
        {player, 13}, {player, 22}, {player, 103}, {player, 68}, {player, 10},  {nullptr, 147}};
    EXPECT_EQ(Registrations(), expected);
    EXPECT_STREQ(engine->nameSlots[2].Text(), "trmlite");
    EXPECT_STREQ(engine->nameSlots[3].Text(), "rifle");
    // The HUD's windows are reset: the panes close, and with them every exclusive window.
    ASSERT_FALSE(hud.calls.empty());
    // Only the first call is fixed; the reset of the windows may make others after it.
    EXPECT_EQ(hud.calls.front(), "CloseAllPanes");

    // Observing again (as a change of controlled object does) leaves one registration of each.
    engine->StartObserving();
    EXPECT_EQ(Registrations(), expected);
    engine->StopObserving();
    EXPECT_TRUE(Registrations().empty());

    // Without a player only the change of controlled object is watched.
    UsePlayer(nullptr);
    engine->StartObserving();
    EXPECT_EQ(Registrations(), (std::vector<std::pair<GameObject*, int32_t>>{{nullptr, 0}}));
}

TEST_F(MissionScriptTrackingTest, ObjectLessAndLifeEventsFollowTheScriptsState)
{
    engine->StartObserving();
    // Raised by a crate that has nothing to do with the player, which works because event 147 is
    // registered without an object.
    build.Make("crate")->RaiseEvent(kEventShuttleLanding);
    EXPECT_TRUE(engine->event147Received);

    // A new controlled object while running moves the observation to the new player.
    Avatar* next = build.Soldier();
    // The host must name the new player before the event is raised, because StartObserving takes
    // no argument and finds the player through the host.
    UsePlayer(next);
    next->RaiseEvent(ControlledObjectChangedEvent(next, player));
    EXPECT_FALSE(engine->stopped);
    EXPECT_EQ(Registrations().size(), 12u);
    for (const auto& [object, id] : Registrations())
        EXPECT_TRUE(object == nullptr || object == next) << id;

    // The player's death ends the observation.
    next->SetHealth(0.0f);
    EXPECT_TRUE(Registrations().empty());

    // Once stopped, a change of controlled object resets the engine.
    engine->StartObserving();
    engine->activatedWidgets.insert("Ok");
    engine->stopped = true;
    next->RaiseEvent(ControlledObjectChangedEvent(next, player));
    EXPECT_TRUE(engine->activatedWidgets.empty());
    // Was set by the landing at the start of the test, so false here shows the reset cleared it.
    EXPECT_FALSE(engine->event147Received);
    EXPECT_TRUE(Registrations().empty());
}

TEST_F(MissionScriptTrackingTest, AFiveSecondHackShowsHalfwayAtTwoAndAHalfAndCompletesAtFive)
{
    OfflineTraining::Create()->empire = 1;
    auto* terminal = static_cast<CaptureTerminal*>(build.Make("terminal"));
    // The hack runs from 10000 to 15000; the times in the table below are absolute, not counted
    // from its start.
    host.timeMs = 10000;

    engine->StartHack(5000, terminal);
    EXPECT_TRUE(player->mStates.IsPresent(kStateHacking));
    // Another target and a longer time, so if this call were taken, both the target and the
    // percentages below would change.
    engine->StartHack(15000, build.Make("terminal")); // ignored while one runs
    EXPECT_EQ(engine->hackTarget, terminal);

    // The percentage is elapsed time over duration: 2500 of 5000 gives 50. At 14999 it is 99.98,
    // which already shows as 100 although the hack still runs; it completes at 15000.
    const std::pair<uint32_t, const char*> frames[] = {
        {12500, "SetProgress 1 50"}, {14999, "SetProgress 1 100"}, {15000, "SetProgress 1 100"}};
    for (const auto& [now, call] : frames) {
        // Drops the calls of StartHack and of the earlier frames, so that front() is the first
        // call of this frame.
        hud.calls.clear();
        host.timeMs = now;
        engine->UpdateHack();
        ASSERT_FALSE(hud.calls.empty()) << now;
        EXPECT_EQ(hud.calls.front(), call) << now;
        EXPECT_EQ(engine->hackInProgress, now < 15000) << now;
    }
    EXPECT_TRUE(terminal->IsHacked());
    EXPECT_EQ(terminal->GetHackingEmpire(), 1);
    EXPECT_STREQ(engine->lastHackedName.Text(), "terminal");
    EXPECT_FALSE(player->mStates.IsPresent(kStateHacking));
    // The bar is hidden after the final 100, so the hiding must be the last call.
    EXPECT_EQ(hud.calls.back(), "ShowProgressBar 0 1");
    EXPECT_EQ(engine->hackTarget, nullptr);
}

TEST_F(MissionScriptTrackingTest, AHackWhoseTargetWentAwayEndsWithoutTouchingIt)
{
    GameObject* terminal = build.Make("terminal");
    host.timeMs = 0;
    engine->StartHack(5000, terminal);
    // The terminal is destroyed and the manager updated while the hack is still running. The clock
    // then jumps to 6000, past its end at 5000, so the engine has to notice that its target is
    // gone before it marks or names it.
    objects.DestroyGameObject(terminal, true);
    objects.Update();
    host.timeMs = 6000;
    engine->UpdateHack();
    EXPECT_FALSE(engine->hackInProgress);
    EXPECT_STREQ(engine->lastHackedName.Text(), "null");

    UsePlayer(nullptr);
    engine->StartHack(5000, nullptr); // no player: nothing starts
    EXPECT_FALSE(engine->hackInProgress);
}

// Follows one favourite from saving to applying it on two soldiers. The heavy one keeps what is in
// its holsters, so the saved rifle has to find a free one; the other has its holster emptied
// first.
TEST_F(MissionScriptTrackingTest, AFavouriteSavedTwiceKeepsTheSecondAndHeavyArmourKeepsItsHolsters)
{
    build.Carry(player, "rifle", 0);
    engine->SaveFavorite(3, "first");
    build.Carry(player, "medkit", 6);
    build.Carry(player, "ncgun", 7);
    // The backpack starts at index 6, and 6 plus a row of nine is 15, the start of its second row.
    // The medkit at 6 and the gun at 7 are in the row above, so nothing overlaps.
    build.Carry(player, "bigbox", 15); // the backpack's last five rows
    engine->SaveFavorite(3, "second");
    ASSERT_EQ(engine->favorites.size(), 1u);
    // The favourite's name comes first, then the class names by rising child index: 0, 6, 7 and
    // 15.
    EXPECT_EQ(engine->favorites[3],
              (std::vector<std::string>{"second", "rifle", "medkit", "ncgun", "bigbox"}));

    // A heavy soldier of empire 0 (a backpack of five rows) with a rifle in holster 0, something in the kept
    // slot 4 and an old item in the backpack.
    Avatar* heavy = build.Soldier({.armor = Avatar::kArmorHeavy});
    UsePlayer(heavy);
    GameObject* holstered = build.Carry(heavy, "rifle", 0);
    GameObject* knife = build.Carry(heavy, "medkit", 4);
    GameObject* old = build.Carry(heavy, "medkit", 6);
    ASSERT_TRUE(holstered && knife && old);

    engine->ApplyFavorite(3);
    EXPECT_EQ(heavy->GetChildAt(0), holstered);
    EXPECT_EQ(heavy->GetChildAt(4), knife);
    EXPECT_TRUE(old->mFlags & GameObject::kFlagDeleted);
    // The rifle takes the free hip holster 1, the medkit the backpack's first place with its stack; the other
    // empire's gun and the box that then finds no room are destroyed, not left in the world.
    ASSERT_NE(heavy->GetChildAt(1), nullptr);
    EXPECT_STREQ(heavy->GetChildAt(1)->GetClassName(), "rifle");
    ASSERT_NE(heavy->GetChildAt(6), nullptr);
    EXPECT_STREQ(heavy->GetChildAt(6)->GetClassName(), "medkit");
    // The saved list holds class names without quantities, so the medkit comes back as a full
    // stack of 3, not with the count it was saved with.
    EXPECT_EQ(heavy->GetChildAt(6)->GetQuantity(), 3);
    // The box needs the whole 9 by 5 backpack, and the medkit already lies in its first place, so
    // nothing may follow index 6.
    for (uint32_t slot = 7; slot < heavy->mChildren.size(); ++slot) {
        EXPECT_EQ(heavy->GetChildAt(slot), nullptr) << slot;
    }
    // Looks for items that were made but never placed: an object without a parent that is not an
    // avatar must be marked deleted.
    for (GameObject* made : objects.GetLocalObjects()) {
        const bool loose = made->mParent == nullptr && !made->IsKindOf(kGameObjectTypeAvatar);
        EXPECT_TRUE(!loose || (made->mFlags & GameObject::kFlagDeleted) != 0) << made->GetClassName();
    }

    // A slot never saved changes nothing.
    const size_t before = heavy->mChildren.size();
    engine->ApplyFavorite(9);
    EXPECT_EQ(heavy->mChildren.size(), before);

    // Other armour gives up its holsters too, all but 4 and 5.
    UsePlayer(player);
    GameObject* liteRifle = player->GetChildAt(0);
    GameObject* liteKnife = build.Carry(player, "medkit", 4);
    engine->ApplyFavorite(3);
    EXPECT_TRUE(liteRifle->mFlags & GameObject::kFlagDeleted);
    ASSERT_NE(player->GetChildAt(0), nullptr);
    // A rifle is in holster 0 before and after, so only comparing the pointers shows that it was
    // replaced.
    EXPECT_NE(player->GetChildAt(0), liteRifle);
    EXPECT_EQ(player->GetChildAt(4), liteKnife);
}

// Training is the script page in most of these tests. Paths are relative to it and joined by dots,
// so the innermost page is "Pane.Inner".
constexpr const char* kPageMarkup = "<Page name='Screen' Size='300,300'><Page name='Training' Size='200,200'>"
                                    "<Button name='Ok' Location='10,10' Size='40,20'/>"
                                    "<Checkbox name='Agree' Location='10,40' Size='20,20'/>"
                                    "<Page name='Pane' Location='100,100' Size='50,50'>"
                                    "<Page name='Inner' Size='10,10'/></Page>"
                                    "</Page></Page>";

class MissionScriptPageTest : public MissionScriptTrackingTest {
protected:
    void SetUp() override
    {
        MissionScriptTrackingTest::SetUp();
        UIObjectList tops;
        ASSERT_TRUE(loader.LoadFromBuffer(kPageMarkup, tops, false));
        screen = static_cast<UIPage*>(tops.front());
        UIManager::Instance().SetRootPage(screen);
        page = static_cast<UIPage*>(screen->GetObjectFromPath("Training", UITypePage));
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        // The engine is destroyed while the page is still the root, so it can take its callbacks
        // off live widgets before the page is let go.
        MissionScriptTrackingTest::TearDown();
        UIManager::Instance().SetRootPage(nullptr);
    }
    UIWidget* Find(const char* path) const
    {
        return static_cast<UIWidget*>(page->GetObjectFromPath(path, UITypeWidget));
    }

    // Declared before the loader, so the fresh UI manager exists before it and outlives it.
    testkit::FreshUIManager freshUI;
    UILoader loader;
    UIPage* screen = nullptr;
    UIPage* page = nullptr;
};

TEST_F(MissionScriptPageTest, WatchedWidgetsRecordTheirActivationUntilCleared)
{
    engine->BindPage(page);
    EXPECT_EQ(engine->GetScriptPage(), page);
    EXPECT_TRUE(engine->WatchWidget("Ok"));
    // Watching a widget twice succeeds but adds nothing: the set below holds three names after
    // four successful calls, and the button has one callback, so a single ClearActivation takes it
    // off.
    EXPECT_TRUE(engine->WatchWidget("Ok"));
    EXPECT_TRUE(engine->WatchWidget("Agree"));
    EXPECT_TRUE(engine->WatchWidget("Pane.Inner"));
    EXPECT_FALSE(engine->WatchWidget("Missing"));
    EXPECT_EQ(engine->watchedWidgets.size(), 3u);
    EXPECT_EQ(Find("Ok")->GetCallbackCount(), 1);
    EXPECT_FALSE(engine->HasActivatedWidgets());

    static_cast<UIButton*>(Find("Ok"))->Press();
    // Checking the box from code counts as an activation just as a press does.
    static_cast<UICheckbox*>(Find("Agree"))->SetChecked(true);
    EXPECT_EQ(engine->activatedWidgets, (std::set<std::string>{"Agree", "Ok"}));
    EXPECT_TRUE(engine->HasActivatedWidgets());

    // Hiding a watched page names it relative to the script page.
    Find("Pane.Inner")->SetVisible(false);
    EXPECT_STREQ(engine->nameSlots[6].Text(), "Pane.Inner");

    // Slots 0 and 7 are filled by hand, and 6 by the hiding above, so the checks below have
    // something to lose: clearing resets slots 0 to 6 and leaves 7 alone.
    engine->nameSlots[7] = InternedName("rifle");
    engine->nameSlots[0] = InternedName("terminal");
    engine->ClearActivation();
    EXPECT_FALSE(engine->HasActivatedWidgets());
    EXPECT_TRUE(engine->watchedWidgets.empty());
    EXPECT_EQ(Find("Ok")->GetCallbackCount(), 0);
    for (size_t slot = 0; slot < 7; ++slot)
        EXPECT_STREQ(engine->nameSlots[slot].Text(), "null") << slot;
    EXPECT_STREQ(engine->nameSlots[7].Text(), "rifle");

    // A press no longer counts once unwatched.
    static_cast<UIButton*>(Find("Ok"))->Press();
    EXPECT_FALSE(engine->HasActivatedWidgets());
}

TEST_F(MissionScriptPageTest, BindingAnotherPageOrResettingLetsGoOfThePageAndItsWidgets)
{
    engine->BindPage(page);
    ASSERT_TRUE(engine->WatchWidget("Ok"));
    UIWidget* pane = Find("Pane");
    // The new page lies inside the old one, yet the old page and its watched button must both lose
    // their callbacks.
    engine->BindPage(static_cast<UIPage*>(pane));
    EXPECT_EQ(page->GetCallbackCount(), 0);
    EXPECT_EQ(Find("Ok")->GetCallbackCount(), 0);
    EXPECT_EQ(pane->GetCallbackCount(), 1);
    // Names are looked up under the bound page first, then by the library's path search.
    EXPECT_TRUE(engine->WatchWidget("Inner"));
    // The button is not under Pane, which is now bound, so this succeeds through the wider path
    // search; the name after it exists nowhere and fails.
    EXPECT_TRUE(engine->WatchWidget("Ok"));
    EXPECT_FALSE(engine->WatchWidget("Pane.Missing"));

    engine->Reset();
    EXPECT_EQ(pane->GetCallbackCount(), 0);
    EXPECT_EQ(Find("Pane.Inner")->GetCallbackCount(), 0);
    EXPECT_EQ(engine->scriptPage, nullptr);

    // Unbound, the script works on the HUD's page, and lets go of its widgets there too.
    hud.page = page;
    EXPECT_EQ(engine->GetScriptPage(), page);
    EXPECT_TRUE(engine->WatchWidget("Ok"));
    EXPECT_EQ(Find("Ok")->GetCallbackCount(), 1);
    engine->ClearActivation();
    EXPECT_EQ(Find("Ok")->GetCallbackCount(), 0);
    static_cast<UIButton*>(Find("Ok"))->Press();
    EXPECT_FALSE(engine->HasActivatedWidgets());
    // Takes the page back from the HUD before TearDown destroys the engine and releases the page.
    hud.page = nullptr;
}

TEST_F(MissionScriptTrackingTest, TheActionLocksAreNeverBypassed)
{
    EXPECT_FALSE(engine->IsActionLockBypassed());
}

// The same operations as a running script reaches them: its start observes the player, its frames drive the
// hack, and Reset ends both.
class MissionScriptTrackingRunTest : public testkit::MissionScriptFixture {
protected:
    RecordingHud hud;
};

TEST_F(MissionScriptTrackingRunTest, AScriptsFramesDriveTheHackAndItsStartAndResetTheObservation)
{
    Avatar* player = build.Soldier();
    ASSERT_NE(player, nullptr);
    host.player = player;
    host.hud = &hud;
    host.timeMs = 1000;
    // The long wait keeps the script running through the frames below, so the observation ends by
    // Reset and not by the script finishing.
    StartScript("$begin lesson\n$wait 100000\n");
    ASSERT_TRUE(engine->IsRunning());
    EXPECT_EQ(engine->mObservationRecords.size(), 12u);

    GameObject* crate = build.Make("crate");
    engine->StartHack(5000, crate);
    // The hack began at 1000, so 3500 is 2500 of 5000, or 50 percent, and 6000 is its end.
    host.timeMs = 3500;
    RunFrames(1, 0.016f);
    ASSERT_FALSE(hud.calls.empty());
    EXPECT_EQ(hud.calls.back(), "SetProgress 1 50");
    host.timeMs = 6000;
    RunFrames(1, 0.016f);
    // The target here is a generic crate, so a hack does not need a capture terminal to complete.
    EXPECT_TRUE(crate->IsHacked());
    EXPECT_STREQ(engine->lastHackedName.Text(), "crate");
    EXPECT_EQ(hud.calls.back(), "ShowProgressBar 0 1");

    engine->Reset();
    EXPECT_TRUE(engine->mObservationRecords.empty());
    // Stopped, the engine's frames move no hack on.
    engine->StartHack(5000, crate);
    hud.calls.clear();
    host.timeMs = 20000;
    engine->Update(0.016f);
    EXPECT_TRUE(hud.calls.empty());
    EXPECT_TRUE(engine->hackInProgress);
}

} // namespace
