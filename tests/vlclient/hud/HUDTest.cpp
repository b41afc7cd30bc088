// The HUD controller on the shipped HUD markup, with recording window classes: making, binding, detaching
// and deleting its windows, its tick and frame, mouse arbitration, the HUD area, panes, escape and dialogs.
#include "vlclient/hud/HUD.h"

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/InventoryGrid.h"
#include "messages/TerminalMessages.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/hud/HUDActiveItems.h"
#include "vlclient/hud/HUDAddSoulMark.h"
#include "vlclient/hud/HUDAlarm.h"
#include "vlclient/hud/HUDCharacterPane.h"
#include "vlclient/hud/HUDDamageDirection.h"
#include "vlclient/hud/HUDDragAndDropManager.h"
#include "vlclient/hud/HUDEscapeMenu.h"
#include "vlclient/hud/HUDExclamation.h"
#include "vlclient/hud/HUDGriefIndicator.h"
#include "vlclient/hud/HUDIndicatorDisplay.h"
#include "vlclient/hud/HUDMinimizeBar.h"
#include "vlclient/hud/HUDOKDialog.h"
#include "vlclient/hud/HUDOutfitInvitation.h"
#include "vlclient/hud/HUDPlayerInterfaceMenu.h"
#include "vlclient/hud/HUDRankPopup.h"
#include "vlclient/hud/HUDRespawnMenu.h"
#include "vlclient/hud/HUDShortcutPage.h"
#include "vlclient/hud/HUDSoldierStatus.h"
#include "vlclient/hud/HUDSoulMarkPane.h"
#include "vlclient/hud/HUDSquadInvitation.h"
#include "vlclient/hud/HUDSquadList.h"
#include "vlclient/hud/HUDStatusIcon.h"
#include "vlclient/hud/HUDVehicleIcons.h"
#include "vlclient/hud/HUDVoiceInvitation.h"
#include "vlclient/hud/PerformancePane.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/HUDRadar.h"
#include "vlclient/social/HUDChat.h"
#include "vlclient/social/HUDOutfitCreationPane.h"
#include "vlclient/social/HUDOutfitPane.h"
#include "vlclient/social/HUDPlayerPane.h"
#include "vlclient/social/HUDVoiceMacro.h"
#include "vlclient/terminals/HUDCSManagement.h"
#include "vlclient/terminals/HUDObjectPane.h"
#include "vlclient/terminals/HUDTrade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// A window of a HUD class that notes its making, binding, unbinding and deletion.
template <class Base> class Recorded : public Base {
public:
    // The base class is built before this body runs, so the "make" line comes after anything
    // Base's own constructor does. The body reads mName because name has already been moved from.
    Recorded(Journal& journal, std::string name) : mJournal(journal), mName(std::move(name))
    {
        mJournal.push_back("make " + mName);
    }
    // A derived destructor's body runs before the base destructor, so the "delete" line is written
    // while the Base part is still whole.
    ~Recorded() override { mJournal.push_back("delete " + mName); }
    bool Attach(UIPage* page) override
    {
        // Noted before the call into Base, so the line marks that binding was tried, whatever
        // Base::Attach returns. Windows bound from inside Base::Attach would be listed after this
        // one.
        mJournal.push_back("attach " + mName);
        return Base::Attach(page);
    }
    void Detach() override
    {
        mJournal.push_back("detach " + mName);
        Base::Detach();
    }

private:
    // Held by reference: the journal belongs to the fixture and has to outlive each recorder,
    // since the destructor still writes to it.
    Journal& mJournal;
    std::string mName;
};

// An object of a HUD class that is no window: its making and deletion.
template <class Base> class RecordedObject : public Base {
public:
    RecordedObject(Journal& journal, std::string name) : mJournal(journal), mName(std::move(name))
    {
        mJournal.push_back("make " + mName);
    }
    ~RecordedObject() override { mJournal.push_back("delete " + mName); }

protected:
    // Protected rather than private, so that the drag manager and performance doubles below can
    // write their own lines.
    Journal& mJournal;
    std::string mName;
};

// The two range steps are stubbed out: the tests use the radar only as one more window to make,
// bind and delete.
class TestRadar : public HUDRadar {
public:
    void RangeUp(bool) override {}
    void RangeDown(bool) override {}
};

class TestMap : public HUDOverheadMap {};

class TestCSManagement : public HUDCSManagement {
public:
    void HandleAppealMessage(CSAssistMessage&) override {}
};

class TestPlayerPane : public HUDPlayerPane {
public:
    void OnSearchResults(AvatarSearchResponseMessage&) override {}
};

// Performance is no window, so the recorder's Attach and Detach don't fit it. Initialize and
// Release write the same "attach" and "detach" lines instead, which lets it appear in the binding
// lists among the windows.
class TestPerformance : public RecordedObject<PerformancePane> {
public:
    using RecordedObject::RecordedObject;
    // The line carries the name the HUD passes in, while Release uses the name given by the maker.
    // The expected "Performance" in the attach list therefore also checks the HUD's argument.
    void Initialize(UIPage*, const char* name) override { mJournal.push_back(std::string("attach ") + name); }
    void Release() override { mJournal.push_back("detach " + mName); }
};

// A drag here is just a flag that a test raises by hand. The HUD reads it through IsDragging and
// ends it through CancelDrag.
class TestDragAndDrop : public RecordedObject<HUDDragAndDropManager> {
public:
    using RecordedObject::RecordedObject;
    bool IsDragging() const override { return dragging; }
    // The line has no name after it, so Lines("CancelDrag") yields one empty string for each call
    // and tests count them by size.
    void CancelDrag() override { mJournal.push_back("CancelDrag"), dragging = false; }
    bool dragging = false;
};

// Keeps the inviter's name as narrow text instead of passing it to the base class, so a test can
// compare it with a plain literal.
class TestSquadInvitation : public HUDSquadInvitation {
public:
    void SetInvitation(const UIString& name) override { WideToNarrow(name, invitedBy); }
    std::string invitedBy;
};

class TestVoiceInvitation : public HUDVoiceInvitation {
public:
    void SetText(const UIString& shown) override { WideToNarrow(shown, text); }
    std::string text;
};

// Text entry is a flag set by the test, so the mouse rules can be checked without typing into a
// real edit field.
class TestChat : public HUDChat {
public:
    bool IsInTextEntry() const override { return entry; }
    bool entry = false;
};

// A game object of one kind, with or without an inventory grid.
class Thing final : public GameObject {
public:
    // Every Thing shares one static properties object, so things differ only in guid, kind and
    // grid. Properties() is static and touches no member, which makes it usable while the base
    // class is still being built.
    Thing(uint16_t guid, GameObjectTypeId kind, bool grid = false)
        : GameObject(&Properties(), guid), mKind(kind), mHasGrid(grid)
    {
    }
    // Answers for the one kind given to the constructor and otherwise leaves the question to
    // GameObject, so kinds known to the base class still match.
    bool IsKindOf(GameObjectTypeId type) const override
    {
        return type == mKind || GameObject::IsKindOf(type);
    }
    // The grid is one shared static object. The tests depend only on whether the pointer is null:
    // with a grid a generic object opens as a trunk, without one it opens nothing.
    InventoryGrid* GetInventoryGrid() const override { return mHasGrid ? &Grid() : nullptr; }

private:
    static GameObjectProperties& Properties()
    {
        static GameObjectProperties properties;
        return properties;
    }
    static InventoryGrid& Grid()
    {
        static InventoryGrid grid;
        return grid;
    }
    GameObjectTypeId mKind;
    bool mHasGrid;
};

// A pane of a named class: where it opened, whether it was told it closes, and its deletion.
class TestPane : public HUDObjectPane {
public:
    TestPane(Journal& journal, std::string name, int32_t paneKind, GameObject* paneObject)
        : HUDObjectPane(paneKind, paneObject), mJournal(journal), mName(std::move(name))
    {
    }
    // The pane watches nothing, and its objects live on the test's stack: it forgets the object, so the
    // base has nothing to stop watching.
    ~TestPane() override
    {
        mJournal.push_back("delete pane " + mName);
        object = nullptr;
    }
    // Logs the name and position, for example "open Trunk 50,100", even when it then refuses to
    // open. The result comes from the opens flag, so a test can play out a pane that fails.
    bool Open(const UIPoint& position) override
    {
        mJournal.push_back("open " + mName + " " + std::to_string(position.x) + "," +
                           std::to_string(position.y));
        return opens;
    }
    void OnClose() override { mJournal.push_back("close " + mName); }
    void OnTransactionResponse(const ItemTransactionResponseMessage&) override
    {
        mJournal.push_back("response " + mName);
    }
    // The line starts with "vehicle response", not "response". Lines() matches only at the start
    // of a line, so the two kinds of answer never count for each other.
    void OnVehicleTransactionResponse(const ItemTransactionResponseMessage&) override
    {
        mJournal.push_back("vehicle response " + mName);
    }
    const std::string& Name() const { return mName; }
    // Copied from the fixture's paneOpens when the pane is made, so changing paneOpens later
    // affects new panes only.
    bool opens = true;

private:
    Journal& mJournal;
    std::string mName;
};

// The HUD whose chat output is read by the test.
class ChatReadHUD final : public HUD {
public:
    ChatReadHUD(HUDClasses classes, Journal& journal) : HUD(std::move(classes)), mJournal(journal) {}
    // Replaces the base method without calling it: the text goes to the journal as a "chat" line
    // and not on to the chat window.
    void PrintToChat(const UIString& text) override
    {
        std::string narrow;
        WideToNarrow(text, narrow);
        mJournal.push_back("chat " + narrow);
    }

private:
    Journal& mJournal;
};

// The front end builds the HUD itself, with makers that hand it recorders instead of plain
// windows. All recorders write to one journal, and a test takes journal.size() as a mark before an
// action and reads just the lines written after it.
class HUDTest : public testkit::FrontEndHarness {
protected:
    void SetUp() override
    {
        FrontEndHarness::SetUp();
        // The factory has to be in place before Start(), and the HUD it made is picked up from
        // realHud afterwards. A failed ASSERT in SetUp keeps the test body from running on a null
        // HUD or page.
        frontEndParts.makeHud = [this] { return std::make_unique<ChatReadHUD>(Classes(), journal); };
        Start();
        hud = frontEndParts.realHud;
        ASSERT_NE(hud, nullptr);
        ASSERT_NE(hud->GetPage(), nullptr);
    }
    void TearDown() override
    {
        // The recorders write "delete" lines as they go. The journal is a member of this class and
        // ui of the base class, and C++ destroys derived members first, so ui has to be released
        // here while the journal still exists.
        ui.reset();
        FrontEndHarness::TearDown();
    }

    // Returns a maker that builds the recorder, remembers its raw pointer under the name and hands
    // ownership to the HUD. Made defaults to Recorded<Base>; pass another type where a test needs
    // a double's extra behaviour. The name is captured as a bare pointer, so it must be a string
    // literal or live equally long.
    template <class Base, class Made = Recorded<Base>> HUDClasses::Maker<Base> Window(const char* name)
    {
        return [this, name](HUD&) -> std::unique_ptr<Base> {
            auto made = std::make_unique<Made>(journal, name);
            made_[name] = made.get();
            return made;
        };
    }
    // The same as Window for classes that are no HUDWindow. These can't go into made_, whose
    // values are HUDWindow pointers, so Made() and Shown() don't know them.
    template <class Base, class Made = RecordedObject<Base>> HUDClasses::Maker<Base> Object(const char* name)
    {
        return [this, name](HUD&) -> std::unique_ptr<Base> { return std::make_unique<Made>(journal, name); };
    }
    // paneOpens is read through the captured fixture when the pane is made, not when the maker is
    // set up, so a test can switch it between two calls to OpenPane.
    HUDClasses::PaneMaker Pane(const char* name, int32_t kind)
    {
        return [this, name, kind](HUD&, GameObject* object) -> std::unique_ptr<HUDObjectPane> {
            auto pane = std::make_unique<TestPane>(journal, name, kind, object);
            pane->opens = paneOpens;
            return pane;
        };
    }

    // 44 makers for the HUD's lasting objects, 36 of them windows that land in made_, followed by
    // eight for panes that come and go. Adding or removing one changes the lists and the counts 44
    // and 37 in the tests below.
    HUDClasses Classes()
    {
        HUDClasses c;
        c.minimizeBar = Window<HUDMinimizeBar>("MinimizeBar");
        c.radar = Window<HUDRadar, Recorded<TestRadar>>("Radar");
        c.characterPane = Window<HUDCharacterPane>("CharacterPane");
        c.statisticsPane = Window<HUDWindow>("StatisticsPane");
        c.outfitPane = Window<HUDOutfitPane>("OutfitPane");
        c.outfitCreationPane = Window<HUDOutfitCreationPane>("OutfitCreationPane");
        c.outfitListPane = Window<HUDWindow>("OutfitListPane");
        c.playerPane = Window<HUDPlayerPane, Recorded<TestPlayerPane>>("PlayerPane");
        c.soldierStatus = Window<HUDSoldierStatus>("SoldierStatus");
        c.chat = Window<HUDChat, Recorded<TestChat>>("Chat");
        c.voiceMacro = Window<HUDVoiceMacro>("VoiceMacro");
        c.overheadMap = Window<HUDOverheadMap, Recorded<TestMap>>("OverheadMap");
        c.shortcuts = Window<HUDShortcutPage>("ShortcutPage");
        c.soldierManagement = Window<HUDWindow>("SoldierManagement");
        c.playerInterfaceMenu = Window<HUDPlayerInterfaceMenu>("PlayerInterfaceMenu");
        c.escapeMenu = Window<HUDEscapeMenu>("EscapeMenu");
        c.bugReport = Window<HUDWindow>("BugReport");
        c.csManagement = Window<HUDCSManagement, Recorded<TestCSManagement>>("CSManagement");
        c.csNewRequest = Window<HUDWindow>("CSNewRequest");
        c.alarm = Window<HUDAlarm>("Alarm");
        c.soulMark = Window<HUDSoulMarkPane>("SoulMark");
        c.addSoulMark = Window<HUDAddSoulMark>("AddSoulMark");
        c.respawnMenu = Window<HUDRespawnMenu>("RespawnMenu");
        c.indicatorDisplay = Object<HUDIndicatorDisplay>("IndicatorDisplay");
        c.activeItems = Window<HUDActiveItems>("ActiveItems");
        c.vehicleIcons = Window<HUDVehicleIcons>("VehicleIcons");
        c.outfitInvitation = Window<HUDOutfitInvitation>("OutfitInvitation");
        c.squadInvitation = Window<HUDSquadInvitation, Recorded<TestSquadInvitation>>("SquadInvitation");
        c.voiceInvitation = Window<HUDVoiceInvitation, Recorded<TestVoiceInvitation>>("VoiceInvitation");
        c.squadList = Window<HUDSquadList>("SquadList");
        c.friends = Window<HUDWindow>("Friends");
        c.exclamation = Window<HUDExclamation>("Exclamation");
        c.griefWarningDialog = Window<HUDWindow>("GriefWarningDialog");
        c.trainingZone = Window<HUDWindow>("TrainingZone");
        c.performance = Object<PerformancePane, TestPerformance>("Performance");
        // Written out instead of using Object() because the tests need the typed pointer to raise
        // the dragging flag.
        c.dragAndDrop = [this](HUD&) -> std::unique_ptr<HUDDragAndDropManager> {
            auto made = std::make_unique<TestDragAndDrop>(journal, "DragAndDrop");
            drag = made.get();
            return made;
        };
        c.avatarOxygen = Window<HUDWindow>("AvatarOxygen");
        c.vehicleOxygen = Window<HUDWindow>("VehicleOxygen");
        c.damageDirection = Object<HUDDamageDirection>("DamageDirection");
        c.rankPopup = Window<HUDRankPopup>("RankPopup");
        c.radarIcon = Object<HUDStatusIcon>("RadarIcon");
        c.mosquitoIcon = Object<HUDStatusIcon>("MosquitoIcon");
        c.crouchIcon = Object<HUDStatusIcon>("CrouchIcon");
        c.griefIndicator = Object<HUDGriefIndicator>("GriefIndicator");

        // Each maker fixes the kind its pane reports. Six of the eight share kObject, so for those
        // the HUD has to choose by the object's type, which PanesAreMadeByKindAndObject checks.
        c.inventory = Pane("Inventory", HUDObjectPane::kInventory);
        c.corpse = Pane("Corpse", HUDObjectPane::kObject);
        c.equipment = Pane("Equipment", HUDObjectPane::kObject);
        c.vehicleTerminal = Pane("Vehicle", HUDObjectPane::kObject);
        c.implant = Pane("Implant", HUDObjectPane::kObject);
        c.certification = Pane("Certification", HUDObjectPane::kObject);
        c.trunk = Pane("Trunk", HUDObjectPane::kObject);
        c.vehicleAccess = Pane("VehicleAccess", HUDObjectPane::kVehicleAccess);
        return c;
    }

    // The journal's lines that begin with the prefix, without it.
    std::vector<std::string> Lines(const std::string& prefix, size_t from = 0) const
    {
        // from is an index into the journal, usually a mark taken earlier. rfind with position 0
        // can match only at the start, so it serves as a "begins with" test: "open Trunk 50,100"
        // with prefix "open " gives "Trunk 50,100". The prefix "delete " also matches "delete pane
        // X", giving "pane X".
        std::vector<std::string> lines;
        for (size_t i = from; i < journal.size(); ++i)
            if (journal[i].rfind(prefix, 0) == 0)
                lines.push_back(journal[i].substr(prefix.size()));
        return lines;
    }
    // The path is relative to the HUD's page, with dots between levels, as in
    // "ActiveItems.SoldierStatus". The lookup asks for a page, which is what the static_cast
    // relies on.
    UIPage* Page(const std::string& path) const
    {
        return static_cast<UIPage*>(ui->FindObject("hud." + path, UITypePage));
    }
    // at() throws on an unknown name, so a misspelt window fails the test instead of adding a null
    // entry as operator[] would.
    HUDWindow* Made(const std::string& name) const { return made_.at(name); }
    bool Shown(const std::string& name) const { return Made(name)->IsVisible(); }
    std::string Property(const char* name) const
    {
        UIString value;
        hud->GetPage()->GetProperty(name, value);
        std::string narrow;
        WideToNarrow(value, narrow);
        return narrow;
    }
    // The HUD page on the screen, every window of it hidden.
    void HideAll()
    {
        // The HUD page itself is shown while its windows are hidden, because some mouse rules
        // count a window only while this page is visible. Windows without a page are skipped.
        hud->GetPage()->SetVisible(true);
        for (auto& [name, window] : made_)
            if (window->GetPage() != nullptr)
                window->GetPage()->SetVisible(false);
    }

    // Shared by every recorder of the fixture, in the order things happened. It is never cleared,
    // so lines from SetUp stay in front and tests that look at one step need a mark.
    Journal journal;
    // Borrowed, like drag and the pointers in made_: the objects go when ui is released, after
    // which none of these may be used.
    HUD* hud = nullptr;
    TestDragAndDrop* drag = nullptr;
    bool paneOpens = true;
    std::map<std::string, HUDWindow*> made_;
};

// Makes no calls of its own that change the HUD: it reads the journal and the state that SetUp
// left behind.
TEST_F(HUDTest, WindowsAreMadeInOrderBoundToTheirPagesAndLeftAsTheGameExpects)
{
    const std::vector<std::string> made = {"MinimizeBar",
                                           "Radar",
                                           "CharacterPane",
                                           "StatisticsPane",
                                           "OutfitPane",
                                           "OutfitCreationPane",
                                           "OutfitListPane",
                                           "PlayerPane",
                                           "SoldierStatus",
                                           "Chat",
                                           "VoiceMacro",
                                           "OverheadMap",
                                           "ShortcutPage",
                                           "SoldierManagement",
                                           "PlayerInterfaceMenu",
                                           "EscapeMenu",
                                           "BugReport",
                                           "CSManagement",
                                           "CSNewRequest",
                                           "Alarm",
                                           "SoulMark",
                                           "AddSoulMark",
                                           "RespawnMenu",
                                           "IndicatorDisplay",
                                           "ActiveItems",
                                           "VehicleIcons",
                                           "OutfitInvitation",
                                           "SquadInvitation",
                                           "VoiceInvitation",
                                           "SquadList",
                                           "Friends",
                                           "Exclamation",
                                           "GriefWarningDialog",
                                           "TrainingZone",
                                           "Performance",
                                           "DragAndDrop",
                                           "AvatarOxygen",
                                           "VehicleOxygen",
                                           "DamageDirection",
                                           "RankPopup",
                                           "RadarIcon",
                                           "MosquitoIcon",
                                           "CrouchIcon",
                                           "GriefIndicator"};
    EXPECT_EQ(Lines("make "), made);
    // Binding follows its own order, not the order of making: SoldierStatus is made ninth but
    // bound second. The list has 37 entries against 44 made; the indicator display, drag manager,
    // damage direction, three status icons and grief indicator write no "attach" line.
    const std::vector<std::string> attached = {"MinimizeBar",
                                               "SoldierStatus",
                                               "Chat",
                                               "VoiceMacro",
                                               "Radar",
                                               "SquadList",
                                               "Friends",
                                               "Exclamation",
                                               "GriefWarningDialog",
                                               "TrainingZone",
                                               "CharacterPane",
                                               "StatisticsPane",
                                               "VehicleIcons",
                                               "ActiveItems",
                                               "OutfitPane",
                                               "OutfitCreationPane",
                                               "OutfitListPane",
                                               "PlayerPane",
                                               "OverheadMap",
                                               "ShortcutPage",
                                               "SoldierManagement",
                                               "PlayerInterfaceMenu",
                                               "EscapeMenu",
                                               "BugReport",
                                               "CSManagement",
                                               "CSNewRequest",
                                               "Alarm",
                                               "SoulMark",
                                               "AddSoulMark",
                                               "RespawnMenu",
                                               "OutfitInvitation",
                                               "SquadInvitation",
                                               "VoiceInvitation",
                                               "Performance",
                                               "AvatarOxygen",
                                               "VehicleOxygen",
                                               "RankPopup"};
    EXPECT_EQ(Lines("attach "), attached);
    // These two windows live on pages nested inside the ActiveItems page, not directly under the
    // HUD page.
    EXPECT_EQ(Made("SoldierStatus")->GetPage(), Page("ActiveItems.SoldierStatus"));
    EXPECT_EQ(Made("ShortcutPage")->GetPage(), Page("ActiveItems.ShortcutPage"));

    EXPECT_FALSE(hud->GetPage()->IsVisible());
    EXPECT_FALSE(Page("PingInfo")->IsVisible());
    for (const char* hidden : {"VoiceMacro", "GriefWarningDialog", "TrainingZone", "CharacterPane",
                               "StatisticsPane", "VehicleIcons", "PlayerPane"})
        EXPECT_FALSE(Shown(hidden)) << hidden;
    // True although the HUD page was just found hidden: a window's IsVisible does not take the HUD
    // page's state into account. Checks that depend on the whole chain being visible have to show
    // the HUD page first.
    EXPECT_TRUE(Shown("ShortcutPage"));
    for (const char* indicator :
         {"FrontDamageIndicator", "LeftDamageIndicator", "RightDamageIndicator", "RearDamageIndicator"})
        EXPECT_FALSE(Page(indicator)->IsVisible()) << indicator;

    // The frame rate's own page, in front, with a copy of the readout.
    UIText* copy = hud->GetFramerateCopy();
    ASSERT_NE(copy, nullptr);
    // The copy is the only handle to this page, so the page is reached as its parent.
    auto* framerate = static_cast<UIPage*>(copy->GetParent());
    EXPECT_EQ(framerate->GetSize(), (UIPoint{700, 400}));
    EXPECT_EQ(framerate->GetLocation(), (UIPoint{5, 150}));
    EXPECT_EQ(framerate->GetParent(), hud->GetPage());
    EXPECT_EQ(copy->GetName(), "Framerate");
}

TEST_F(HUDTest, DetachingUnbindsEveryWindowAndAttachingAgainMakesNone)
{
    // Kept from before the detach, because GetPage() returns null afterwards and CreateWindows
    // needs the same page again.
    UIPage* page = hud->GetPage();
    // Every window's page, with how many hold it besides the focus: bound again, each is held as before.
    const auto holders = [](const UIPage* bound) {
        const UIBaseObject* parent = bound->GetParent();
        // The type test has to come before the static_cast, and && stops there for a parent that
        // is no page. Focus may rest on a different page after rebinding, so its hold is taken
        // off: a count of 3 on the focused page is recorded as 2.
        const bool focused = parent != nullptr && parent->IsA(UITypePage) &&
                             static_cast<const UIPage*>(parent)->GetFocusChild() == bound;
        return bound->GetReferenceCount() - (focused ? 1 : 0);
    };
    std::map<std::string, int> holds;
    for (const auto& [name, window] : made_)
        if (UIPage* bound = window->GetPage())
            holds[name] = holders(bound);
    // Guards the comparison below: if no page had been recorded, the loop over holds would pass
    // without checking anything.
    ASSERT_TRUE(holds.count("OverheadMap"));
    const size_t mark = journal.size();
    hud->DetachWindows();
    EXPECT_EQ(hud->GetPage(), nullptr);
    // The same 37 names as in the attach list but in yet another order. MinimizeBar, for one, is
    // bound first and unbound fourth from last.
    const std::vector<std::string> detached = {"Radar",
                                               "CharacterPane",
                                               "StatisticsPane",
                                               "ActiveItems",
                                               "VehicleIcons",
                                               "OutfitPane",
                                               "OutfitCreationPane",
                                               "OutfitListPane",
                                               "PlayerPane",
                                               "SoldierStatus",
                                               "Chat",
                                               "VoiceMacro",
                                               "Performance",
                                               "SquadList",
                                               "Friends",
                                               "Exclamation",
                                               "GriefWarningDialog",
                                               "TrainingZone",
                                               "OverheadMap",
                                               "ShortcutPage",
                                               "SoldierManagement",
                                               "PlayerInterfaceMenu",
                                               "EscapeMenu",
                                               "BugReport",
                                               "CSManagement",
                                               "CSNewRequest",
                                               "Alarm",
                                               "SoulMark",
                                               "AddSoulMark",
                                               "RespawnMenu",
                                               "OutfitInvitation",
                                               "SquadInvitation",
                                               "VoiceInvitation",
                                               "MinimizeBar",
                                               "AvatarOxygen",
                                               "VehicleOxygen",
                                               "RankPopup"};
    EXPECT_EQ(Lines("detach ", mark), detached);
    // Detaching only unbinds. The objects stay alive without a page, which is why Made() may still
    // be used here.
    EXPECT_TRUE(Lines("delete ", mark).empty());
    EXPECT_EQ(Made("RankPopup")->GetPage(), nullptr);

    // Binds the existing objects to the page again: 37 new "attach" lines and no "make" line. A
    // HUD that ran its makers again would show up in the first of the two checks.
    hud->CreateWindows(page);
    EXPECT_TRUE(Lines("make ", mark).empty());
    EXPECT_EQ(Lines("attach ", mark).size(), 37u);
    EXPECT_EQ(Made("Chat")->GetPage(), Page("Chat"));
    // A window that came back without a page yields -1, which matches no recorded count, so the
    // failure names the window instead of reading through a null page.
    for (const auto& [name, count] : holds)
        EXPECT_EQ(Made(name)->GetPage() != nullptr ? holders(Made(name)->GetPage()) : -1, count) << name;
    // One frame-rate page, not a second one.
    size_t framePages = 0;
    UIObjectList children;
    page->GetChildren(children);
    for (UIBaseObject* child : children)
        framePages += child == hud->GetFramerateCopy()->GetParent();
    EXPECT_EQ(framePages, 1u);

    // All 44 go with the HUD, the customer-service windows too.
    ui.reset();
    // With ui gone, hud, page and the pointers in made_ are dangling, and only the journal is read
    // from here on. MinimizeBar was made first and has to be deleted last.
    const std::vector<std::string> deleted = Lines("delete ", mark);
    EXPECT_EQ(deleted.size(), 44u);
    EXPECT_NE(std::find(deleted.begin(), deleted.end(), "CSManagement"), deleted.end());
    EXPECT_NE(std::find(deleted.begin(), deleted.end(), "CSNewRequest"), deleted.end());
    EXPECT_EQ(deleted.back(), "MinimizeBar");
}

TEST_F(HUDTest, TheTickAdvancesInSixteenMillisecondStepsAcrossTheWrap)
{
    struct Case {
        uint32_t first, second, expected;
    };
    // The remainder has to exceed 16 before a step is taken. From 1000 to 1100 the gap of 100
    // gives six steps, 1096, with 4 left over. A gap of exactly 16 takes no step, 17 takes one.
    // Across the wrap 0xFFFFFFF0 to 0x40 is a gap of 80: four steps of 16 reach 0x30 and the last
    // 16 stay.
    for (const Case& c : {Case{1000, 1100, 1096}, Case{1000, 1016, 1000}, Case{1000, 1017, 1016},
                          Case{0xFFFFFFF0u, 0x40u, 0x30u}}) {
        // A new HUD for each case, because the first tick is taken as it is and becomes the
        // starting point: 1000 stays 1000 and isn't rounded to a multiple of 16.
        HUD fresh;
        fresh.Tick(c.first);
        fresh.Tick(c.second);
        EXPECT_EQ(static_cast<uint32_t>(fresh.GetLastTick()), c.expected) << c.first << " " << c.second;
    }
}

TEST_F(HUDTest, TheFrameDeletesClosedPanesAndDialogsAndEndsADragUnlessTheCursorShows)
{
    Thing avatar(1, kGameObjectTypeAvatar);
    ASSERT_TRUE(hud->OpenPane(&avatar, HUDObjectPane::kInventory));
    // Closing only marks the pane; it is still owned by the HUD until the next UpdateFrame. The
    // same goes for the dialog hidden below, so neither pointer may be used once the frame has
    // run.
    hud->ClosePane(&avatar, false);
    HUDOKDialog* dialog = hud->CreateOKDialog(false);
    dialog->SetVisible(true);
    dialog->Hide();
    const size_t mark = journal.size();
    hud->UpdateFrame(0.016f);
    EXPECT_EQ(Lines("delete pane ", mark), std::vector<std::string>{"Inventory"});
    // The drag is cancelled in a frame without the cursor even though no drag was under way, so
    // CancelDrag has to cope with being called idle.
    EXPECT_EQ(Lines("CancelDrag", mark).size(), 1u);
    EXPECT_EQ(hud->FindPane(&avatar), nullptr);

    drag->dragging = true;
    // With the cursor shown the frame leaves the drag alone, so the flag raised one line earlier
    // survives.
    hud->ShowMouseCursor();
    hud->UpdateFrame(0.016f);
    EXPECT_TRUE(drag->dragging);
}

TEST_F(HUDTest, TheHUDKeepsTheMouseForPanesDragsAndTheWindowsThatNeedIt)
{
    HideAll();
    hud->ShowMouseCursor();
    // With nothing that needs the mouse the refresh gives it up, and takes down the cursor that
    // was shown just before.
    hud->RefreshMouseInput(true);
    EXPECT_EQ(Property("WantsInput"), "False");
    EXPECT_EQ(Property("ShowCursor"), "False");

    // A pane keeps the mouse, with the pointer to work it: a mouse taken from the game and moving no
    // pointer would move nothing at all.
    Thing avatar(1, kGameObjectTypeAvatar);
    ASSERT_TRUE(hud->OpenPane(&avatar, HUDObjectPane::kInventory));
    // Switched off by hand so that the True expected below can only come from the refresh.
    hud->GetPage()->SetProperty("ShowCursor", u"False");
    hud->RefreshMouseInput(false);
    EXPECT_EQ(Property("WantsInput"), "Mouse");
    EXPECT_EQ(Property("ShowCursor"), "True");
    // With true as argument an open pane no longer holds the mouse, while with false it did. A
    // running drag holds it in spite of the true, as the next check shows.
    hud->RefreshMouseInput(true);
    EXPECT_EQ(Property("WantsInput"), "False");
    drag->dragging = true;
    hud->RefreshMouseInput(true);
    EXPECT_EQ(Property("WantsInput"), "Mouse");
    drag->dragging = false;
    // No refresh is asked for here: closing the panes works out the mouse input again by itself,
    // turning the "Mouse" left from the drag into "False".
    hud->CloseAllPanes();
    EXPECT_EQ(Property("WantsInput"), "False");
    EXPECT_FALSE(hud->IsMouseModeNeeded());

    // Windows that need the mouse: some only while the HUD page shows.
    struct Case {
        const char* window;
        bool needsHudPage;
    };
    // Each window is tried with the HUD page shown and then hidden. CharacterPane needs the mouse
    // in the first state only, VoiceMacro in both. Friends is the counterexample: it is visible
    // and yet never needs the mouse, so its flag has no effect.
    for (const Case& c :
         {Case{"CharacterPane", true}, Case{"StatisticsPane", true}, Case{"PlayerPane", true},
          Case{"OutfitPane", true}, Case{"OutfitCreationPane", true}, Case{"BugReport", true},
          Case{"VoiceMacro", false}, Case{"TrainingZone", false}, Case{"PlayerInterfaceMenu", false},
          Case{"Exclamation", false}, Case{"SoulMark", false}, Case{"AddSoulMark", false},
          Case{"RespawnMenu", false}, Case{"Friends", false}}) {
        // Needed on every round: it hides the window of the round before and shows the HUD page
        // again, which that round left hidden.
        HideAll();
        // The help popup shows only with a text.
        if (std::string(c.window) == "Exclamation")
            static_cast<HUDExclamation*>(Made(c.window))->SetHelpText("@OK");
        Made(c.window)->GetPage()->SetVisible(true);
        const bool friends = std::string(c.window) == "Friends";
        EXPECT_EQ(hud->IsMouseModeNeeded(), !friends) << c.window;
        hud->GetPage()->SetVisible(false);
        EXPECT_EQ(hud->IsMouseModeNeeded(), !friends && !c.needsHudPage) << c.window;
    }
    HideAll();
    // All windows are hidden at this point, so text entry alone has to make the HUD want the
    // mouse. The cast holds because Classes() makes the chat as a TestChat.
    static_cast<TestChat*>(hud->GetChat())->entry = true;
    EXPECT_TRUE(hud->IsMouseModeNeeded());
}

TEST_F(HUDTest, TheHUDAreaLeavesOutTheDockedBars)
{
    auto* root = static_cast<UIPage*>(hud->GetPage()->GetRoot());
    // A fixed screen size makes the expected edges below plain numbers.
    root->SetSize({800, 600});
    HUDActiveItems* bar = hud->GetActiveItems();
    // The figures 60 and 540 below rest on this height from the markup. If the bar's page changes,
    // this fails first and shows why.
    ASSERT_EQ(bar->GetPage()->GetHeight(), 60);
    // The last two numbers act as right and lower edges, not as extents: with the bar at the top y
    // becomes 60 and the fourth number stays 600 instead of shrinking to 540.
    auto area = [] {
        const HUDWindow::Area& a = HUDWindow::GetArea();
        return std::vector<int32_t>{a.x, a.y, a.width, a.height};
    };
    // Each window is docked as a drag leaves it: moved into the upper or lower half of the screen.
    auto drag = [](HUDWindow* window, int32_t y) {
        // The rectangle change is reported by hand after the move, because that notice is what
        // makes the window dock and the area follow. This local drag hides the fixture's member of
        // the same name.
        window->GetPage()->SetLocation(0, y);
        window->OnWindowRectChanged(window->GetPage(), UIRect{});
    };
    // At 10 the bar of height 60 lies in the upper half, so the area starts at 60. At 500 it lies
    // in the lower half, so the area starts at 0 and ends at 600 - 60 = 540.
    drag(bar, 10);
    EXPECT_EQ(area(), (std::vector<int32_t>{0, 60, 800, 600}));
    drag(bar, 500);
    EXPECT_EQ(area(), (std::vector<int32_t>{0, 0, 800, 540}));

    HUDSquadList* squads = hud->GetSquadList();
    squads->GetPage()->SetVisible(true);
    // Read from the page rather than written as a number, so the expectations follow the markup.
    const int32_t list = squads->GetPage()->GetHeight();
    drag(squads, 500);
    // The bar is still docked below, so the two heights add up there: 600 - 60 - list. Moved to
    // the top, the list gives the area its upper edge while the bar keeps the lower one at 540.
    EXPECT_EQ(area(), (std::vector<int32_t>{0, 0, 800, 540 - list}));
    drag(squads, 10);
    EXPECT_EQ(area(), (std::vector<int32_t>{0, list, 800, 540}));
}

TEST_F(HUDTest, PanesAreMadeByKindAndObject)
{
    struct Case {
        GameObjectTypeId type;
        bool grid;
        int32_t kind;
        const char* pane; // null: none
    };
    // Kind 0 gives an inventory even for a generic object. Kind 1 is decided by the object: its
    // type first, and for a generic one whether it has a grid. Kind 3 works for an avatar but not
    // for a vehicle, and 4 and -1 make nothing.
    const Case cases[] = {
        {kGameObjectTypeGeneric, false, 0, "Inventory"},
        {kGameObjectTypeAvatar, false, 1, "Corpse"},
        {kGameObjectTypeOrderTerminal, false, 1, "Equipment"},
        {kGameObjectTypeVehicleTerminal, false, 1, "Vehicle"},
        {kGameObjectTypeImplantTerminalInterface, false, 1, "Implant"},
        {kGameObjectTypeCertificationTerminal, false, 1, "Certification"},
        {kGameObjectTypeGeneric, true, 1, "Trunk"},
        {kGameObjectTypeGeneric, false, 1, nullptr},
        {kGameObjectTypeAvatar, false, 3, "VehicleAccess"},
        {kGameObjectTypeVehicle, false, 3, nullptr},
        {kGameObjectTypeAvatar, false, 4, nullptr},
        {kGameObjectTypeAvatar, false, -1, nullptr},
    };
    uint16_t guid = 100;
    for (const Case& c : cases) {
        // Lives for one round only, while panes are kept by object address, and the next round's
        // object may get the same address. The close and the frame at the end of the loop have to
        // remove the pane before that happens.
        Thing object(guid++, c.type, c.grid);
        const size_t mark = journal.size();
        EXPECT_EQ(hud->OpenPane(&object, c.kind), c.pane != nullptr) << c.kind << " " << c.type;
        HUDObjectPane* pane = hud->FindPane(&object);
        if (c.pane != nullptr) {
            ASSERT_NE(pane, nullptr);
            EXPECT_EQ(static_cast<TestPane*>(pane)->Name(), c.pane);
            // 100,100 is where a pane goes when it is opened alone through OpenPane.
            EXPECT_EQ(Lines("open ", mark), std::vector<std::string>{std::string(c.pane) + " 100,100"});
            EXPECT_TRUE(pane->IsVisible() || pane->GetPage() == nullptr);
        } else {
            EXPECT_EQ(pane, nullptr);
        }
        hud->CloseAllPanes();
        hud->UpdateFrame(0.0f);
    }

    // A pane that cannot open goes at once.
    paneOpens = false;
    Thing terminal(1, kGameObjectTypeOrderTerminal);
    const size_t mark = journal.size();
    // A pane that refuses to open is deleted inside OpenPane itself. No frame has run between the
    // mark and the next check, unlike with a pane that was open and then closed.
    EXPECT_FALSE(hud->OpenPane(&terminal, 1));
    EXPECT_EQ(Lines("delete pane ", mark), std::vector<std::string>{"Equipment"});
    EXPECT_FALSE(hud->HasOpenPane());
}

TEST_F(HUDTest, PanesAreReusedRevivedToggledAndPlacedBesideTheInventory)
{
    Thing avatar(1, kGameObjectTypeAvatar);
    Thing crate(2, kGameObjectTypeGeneric, true);
    Thing order(3, kGameObjectTypeOrderTerminal);

    hud->OpenInventory(&avatar);
    HUDObjectPane* inventory = hud->FindPane(&avatar);
    // Integer division, as the HUD's own placing must give the same whole pixels: a width of 800
    // would give 266.
    const UIPoint third{hud->GetPage()->GetWidth() / 3, hud->GetPage()->GetHeight() / 3};
    EXPECT_EQ(Lines("open "), std::vector<std::string>{"Inventory " + std::to_string(third.x) + "," +
                                                       std::to_string(third.y)});
    // Asking again keeps the pane that is there: the same pointer, and still a single "open" line
    // in the whole journal.
    hud->OpenInventory(&avatar);
    EXPECT_EQ(hud->FindPane(&avatar), inventory);
    EXPECT_EQ(Lines("open ").size(), 1u);
    EXPECT_TRUE(hud->IsInventoryOpen());
    hud->CloseAllPanes();
    hud->UpdateFrame(0.0f);

    // A container beside the inventory, then a terminal in its place beside the same inventory.
    size_t mark = journal.size();
    // The container opens first, on the left at 50,100, and the inventory to its right at 500,100.
    hud->OpenContainerWithInventory(&avatar, &crate);
    EXPECT_EQ(Lines("open ", mark), (std::vector<std::string>{"Trunk 50,100", "Inventory 500,100"}));
    inventory = hud->FindPane(&avatar);
    mark = journal.size();
    hud->OpenTerminal(&avatar, &order);
    // Only the terminal's pane is opened, yet below both old panes are told they close. The
    // inventory is closed with the rest and then revived without a second Open, so its pointer
    // stays the same and the frame deletes just the trunk.
    EXPECT_EQ(Lines("open ", mark), std::vector<std::string>{"Equipment 50,100"});
    // Open panes are kept by object address, so they close in no fixed order.
    std::vector<std::string> closed = Lines("close ", mark);
    std::sort(closed.begin(), closed.end());
    EXPECT_EQ(closed, (std::vector<std::string>{"Inventory", "Trunk"}));
    EXPECT_EQ(hud->FindPane(&avatar), inventory);
    EXPECT_EQ(inventory->GetPage(), nullptr); // no markup page: the test panes stay unbound
    hud->UpdateFrame(0.0f);
    EXPECT_EQ(Lines("delete pane ", mark), std::vector<std::string>{"Trunk"});
    hud->CloseAllPanes();
    hud->UpdateFrame(0.0f);

    // The vehicle, implant and certification terminals open alone.
    for (GameObjectTypeId type : {kGameObjectTypeVehicleTerminal, kGameObjectTypeImplantTerminalInterface,
                                  kGameObjectTypeCertificationTerminal}) {
        // Declared inside the loop, so its pane has to be closed and deleted by the frame before
        // the round ends.
        Thing terminal(10, type);
        mark = journal.size();
        hud->OpenTerminal(&avatar, &terminal);
        const std::vector<std::string> opened = Lines("open ", mark);
        ASSERT_EQ(opened.size(), 1u) << type;
        EXPECT_NE(opened[0].find(" 100,100"), std::string::npos) << opened[0];
        EXPECT_FALSE(hud->IsInventoryOpen());
        hud->CloseAllPanes();
        hud->UpdateFrame(0.0f);
    }

    // Closed and opened again before the frame: the same pane comes back.
    hud->OpenPane(&order, 1);
    HUDObjectPane* equipment = hud->FindPane(&order);
    // The second argument ends up in closedByServer. The pane still exists because no frame has
    // run yet, which is why it may be read on the next line.
    hud->ClosePane(&order, true);
    EXPECT_TRUE(equipment->closedByServer);
    mark = journal.size();
    // Reopening takes the pane out of those waiting to be deleted. If it stayed marked, the frame
    // below would delete a pane that is open again.
    EXPECT_TRUE(hud->OpenPane(&order, 1));
    EXPECT_EQ(hud->FindPane(&order), equipment);
    hud->UpdateFrame(0.0f);
    EXPECT_TRUE(Lines("delete pane ", mark).empty());
    EXPECT_FALSE(hud->IsInventoryOpen());

    // Toggling: the open kind closes, another kind opens.
    EXPECT_TRUE(hud->TogglePane(&order, 1));
    hud->UpdateFrame(0.0f);
    EXPECT_FALSE(hud->HasOpenPane());
    EXPECT_TRUE(hud->TogglePane(&avatar, 0));
    // The avatar already has an inventory pane, but of another kind, so this replaces it instead
    // of closing it. Afterwards FindPane finds the vehicle access pane for the same object.
    EXPECT_TRUE(hud->TogglePane(&avatar, 3));
    EXPECT_EQ(hud->FindPane(&avatar)->kind, HUDObjectPane::kVehicleAccess);
}

TEST_F(HUDTest, TransactionAnswersGoToThePanesOfTheirTerminal)
{
    Thing avatar(1, kGameObjectTypeAvatar);
    Thing vehicles(2, kGameObjectTypeVehicleTerminal);
    Thing implants(3, kGameObjectTypeImplantTerminalInterface);
    hud->OpenPane(&vehicles, 1);
    hud->OpenPane(&implants, 1);
    hud->OpenPane(&avatar, 0);
    // Its content plays no part: the test panes ignore the message and only note which handler was
    // called.
    const ItemTransactionResponseMessage response;
    const size_t mark = journal.size();
    for (GameObject* terminal : {static_cast<GameObject*>(&vehicles), static_cast<GameObject*>(&implants),
                                 static_cast<GameObject*>(&avatar)})
        hud->DeliverTransactionResponse(terminal, response);
    // The vehicle terminal's pane gets its answer through the handler of its own, the implant
    // terminal's through the general one. The avatar's inventory pane gets neither, although an
    // answer is delivered for the avatar too.
    EXPECT_EQ(Lines("vehicle response ", mark), std::vector<std::string>{"Vehicle"});
    EXPECT_EQ(Lines("response ", mark), std::vector<std::string>{"Implant"});
}

TEST_F(HUDTest, EscapeClosesTheOpenWindowsElseTheMapViewElseOpensTheMenu)
{
    ui->Update();
    HideAll();
    Thing avatar(1, kGameObjectTypeAvatar);
    hud->OpenPane(&avatar, 0);
    hud->ShowCharacterPane();
    EXPECT_FALSE(hud->HasOpenPane()); // the character pane is exclusive
    // Opened again after the character pane, so that a pane and a window are both up. One key
    // press has to clear both, give the mouse back and, while the game is online, leave the menu
    // closed.
    hud->OpenPane(&avatar, 0);
    ui->HandleKeyAction(43);
    EXPECT_FALSE(hud->HasOpenPane());
    EXPECT_FALSE(Shown("CharacterPane"));
    EXPECT_FALSE(Shown("EscapeMenu"));
    EXPECT_EQ(Property("WantsInput"), "False");

    // Offline the menu follows.
    frontEndParts.game->offline = true;
    // Offline, the same press does two things: it closes the pane and then still opens the menu,
    // where online it stops after closing.
    hud->OpenPane(&avatar, 0);
    ui->HandleKeyAction(43);
    EXPECT_FALSE(hud->HasOpenPane());
    EXPECT_TRUE(Shown("EscapeMenu"));
    EXPECT_TRUE(HUDWindow::sSuppressHover);
    // The flag is static, shared by all HUD windows, and keeps its value until something sets it,
    // so it is lowered here before the next steps.
    HUDWindow::sSuppressHover = false;
    frontEndParts.game->offline = false;

    // The map view only closes.
    HideAll();
    ui->ToggleMapView(true);
    // Without this check the next press could find no map view to close and would test the wrong
    // branch.
    ASSERT_TRUE(ui->IsMapViewShown());
    ui->HandleKeyAction(43);
    EXPECT_FALSE(ui->IsMapViewShown());
    EXPECT_FALSE(Shown("EscapeMenu"));

    // Second press with nothing left to close, so the menu opens this time.
    ui->HandleKeyAction(43);
    EXPECT_TRUE(Shown("EscapeMenu"));
    HideAll();
    // Called directly with false: with nothing to close, the menu stays shut.
    hud->HandleEscape(false);
    EXPECT_FALSE(Shown("EscapeMenu"));
}

TEST_F(HUDTest, DialogsAreHiddenCopiesInFrontAndGoOnceReleased)
{
    for (bool withCancel : {false, true}) {
        UIPage* source = Page(withCancel ? "OKCancelDialog" : "OKDialog");
        HUDOKDialog* dialog = hud->CreateOKDialog(withCancel);
        UIPage* copy = dialog->GetPage();
        ASSERT_NE(copy, nullptr);
        // The dialog works on a copy, so the page in the markup stays unused and can serve for
        // further dialogs. The copy is a direct child of the HUD page, first in its list, and
        // hidden until the caller shows it.
        EXPECT_NE(copy, source);
        EXPECT_EQ(copy->GetParent(), hud->GetPage());
        EXPECT_FALSE(copy->IsVisible());
        UIObjectList children;
        hud->GetPage()->GetChildren(children);
        EXPECT_EQ(children.front(), copy);
        EXPECT_TRUE(dialog->GetOKButton()->IsVisible());
        // Fatal, because the next check reads through the cancel button when there should be one.
        ASSERT_EQ(dialog->GetCancelButton() != nullptr, withCancel);
        if (withCancel) {
            EXPECT_TRUE(dialog->GetCancelButton()->IsVisible());
        }
        hud->ReleaseDialog(dialog);
        // Released a second time on purpose. The dialog still exists until the frame, so the
        // second call has a live object, and the HUD must not queue it twice or the frame would
        // delete it twice.
        hud->ReleaseDialog(dialog);
        hud->UpdateFrame(0.0f); // deleted once
    }

    // The OK button hides the message and the frame deletes it.
    HideAll();
    // Takes the cursor away first, so that the HUD has no reason of its own to hold the mouse when
    // the message appears.
    hud->GetPage()->SetProperty("ShowCursor", u"False");
    hud->ShowOKMessage(u"Out of ammunition");
    EXPECT_EQ(Property("WantsInput"), "False"); // recomputed: nothing needs the mouse
    UIObjectList children;
    hud->GetPage()->GetChildren(children);
    // ShowOKMessage hands back no dialog here, so the message is found as the front child, where
    // new dialogs are put.
    auto* shown = static_cast<UIPage*>(children.front());
    EXPECT_TRUE(shown->IsVisible());
    auto* text = static_cast<UIText*>(shown->GetObjectFromPath("Text", UITypeText));
    std::string narrow;
    WideToNarrow(text->GetLocalText(), narrow);
    EXPECT_EQ(narrow, "Out of ammunition");
    static_cast<UIButton*>(shown->GetObjectFromPath("OKButton", UITypeButton))->Press();
    EXPECT_FALSE(shown->IsVisible());
    hud->UpdateFrame(0.0f);

    // With the cursor shown the HUD keeps it: only the dialog's own window asks for the mouse.
    hud->ShowMouseCursor();
    hud->ShowOKMessage(u"Again");
    EXPECT_EQ(Property("WantsInput"), "Mouse");
    EXPECT_EQ(Property("ShowCursor"), "True");
}

TEST_F(HUDTest, TogglingTheContextHelpSaysSoInTheChat)
{
    UserOptions* options = UserOptions::Instance();
    ASSERT_NE(options, nullptr);
    // Sets the starting state, since the options object is shared and not made by this test. From
    // on, the first toggle says off and the second says on, leaving the option as it was set here.
    options->SetExclamationHelp(true);
    const size_t mark = journal.size();
    hud->ToggleExclamationHelp();
    hud->ToggleExclamationHelp();
    EXPECT_EQ(Lines("chat ", mark),
              (std::vector<std::string>{"Context help popups are off.", "Context help popups are on."}));
    EXPECT_TRUE(options->Current().exclamationHelp);
}

TEST_F(HUDTest, ThePointerOnTheHUDPageItselfEndsTheHoverSuppression)
{
    ui->FindPopup("hud");
    // With every window hidden nothing lies over the point 600,300, so the mouse message reaches
    // the HUD page itself and not a window on it.
    HideAll();
    Frame();
    HUDWindow::sSuppressHover = true;
    SendAt(UIMessageMouseMove, "hud", 600, 300);
    // The flag is read only after another frame, since the pointer move sent above has to be
    // worked through first.
    Frame();
    EXPECT_FALSE(HUDWindow::sSuppressHover);
}

TEST_F(HUDTest, InvitationsAreShownWithWhoInvitedAndTheVoiceText)
{
    hud->ShowSquadInvitation(u"Ranger");
    EXPECT_EQ(static_cast<TestSquadInvitation*>(hud->GetSquadInvitation())->invitedBy, "Ranger");
    // Holds while the HUD page is still hidden, because Shown() asks the window alone.
    EXPECT_TRUE(Shown("SquadInvitation"));
    hud->ShowVoiceInvitation();
    EXPECT_EQ(static_cast<TestVoiceInvitation*>(hud->GetVoiceInvitation())->text,
              "Your squad leader invites you to the squad voice channel.");
    // IsVoiceInvitationVisible, unlike Shown(), is checked with the HUD page on the screen, so the
    // page is shown first. That way the later false can only come from hiding the invitation.
    hud->GetPage()->SetVisible(true);
    EXPECT_TRUE(hud->IsVoiceInvitationVisible());
    hud->HideVoiceInvitation();
    EXPECT_FALSE(hud->IsVoiceInvitationVisible());
}

} // namespace
