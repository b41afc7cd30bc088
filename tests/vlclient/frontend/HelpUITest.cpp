// The help window from the shipped markup: opening at a topic, collapsible headings, the labels and texts
// of the string table, and the window's own buttons.
#include "testkit/ui/CapturingUILog.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIListbox.h"

#include <gtest/gtest.h>

#include <string>

using testkit::FrontEndHarness;

namespace {

// Drives the help window through the UI manager as a player would, with messages sent to widgets
// found by their path. The list shows only the headings and the topics under expanded headings,
// while the window keeps all items, so the helpers look in two places: Listed and RowOf see what
// is on screen, Item and Property see everything. Opening a topic or toggling a heading changes
// the "IsExpanded" property and with it the rows. Start has to run before any helper is used, as
// they all go through the UI it sets up.
constexpr const char* kList = "Help.HelpList";
// The height of a row of the list in the markup.
constexpr int32_t kRowHeight = 18;

class HelpUITest : public FrontEndHarness {
protected:
    void SetUp() override
    {
        FrontEndHarness::SetUp();
        // Set after the base has set itself up, so that each test starts from the same time.
        clock.ticks = 1000;
    }
    void TearDown() override
    {
        // The UI goes first, while everything the harness provides is still there.
        ui.reset();
        FrontEndHarness::TearDown();
    }

    // Looked up anew on each call and not checked for null; the type passed has to match the cast.
    UIListbox* List() const { return static_cast<UIListbox*>(ui->FindObject(kList, UITypeListbox)); }
    // The names of the listed items, in order.
    std::vector<std::string> Listed() const
    {
        // Topics under a collapsed heading are missing here, though Item still finds them.
        std::vector<std::string> names;
        for (const UIData* item : List()->GetDataSource()->GetItems())
            names.push_back(item->GetName());
        return names;
    }
    int RowOf(const std::string& name) const
    {
        const std::vector<std::string> names = Listed();
        const auto at = std::find(names.begin(), names.end(), name);
        // -1 means the item is not listed at the moment, not that it does not exist.
        return at == names.end() ? -1 : static_cast<int>(at - names.begin());
    }
    std::string Selected() const
    {
        const UIData* item = List()->GetSelectedData();
        // An empty string stands for no selection.
        return item != nullptr ? item->GetName() : std::string();
    }
    UIData* Item(const char* name) const
    {
        // Searches all items whether listed or not, so it works for topics under collapsed
        // headings and for the headings themselves.
        return static_cast<UIData*>(frontEndParts.helpWindow->GetAllItems()->GetChild(name));
    }
    std::string Property(const char* name, const char* property) const
    {
        // An item that does not exist reads as an empty string.
        std::string value;
        if (const UIData* item = Item(name))
            item->GetPropertyNarrow(property, value);
        return value;
    }
    std::u16string ShownText() const
    {
        return static_cast<UIText*>(ui->FindObject("Help.HelpText", UITypeText))->GetLocalText();
    }
    // The player's hand on a row of the list.
    void SendToRow(int32_t type, const std::string& name)
    {
        const int row = RowOf(name);
        ASSERT_GE(row, 0) << name;
        // Aims at the middle of the row: row 3 gives 3 * 18 + 9 = 63. The list's scroll location
        // is not part of the sum. A failed ASSERT leaves only this helper, and the calling test
        // goes on.
        ASSERT_TRUE(SendAt(type, kList, 20, row * kRowHeight + kRowHeight / 2));
    }
    void ClickRow(const std::string& name)
    {
        // Each message looks up the row again, so it follows the item if an earlier message moved
        // it.
        SendToRow(UIMessageMouseMove, name);
        SendToRow(UIMessageLeftDown, name);
        SendToRow(UIMessageLeftUp, name);
    }
    // A path that leads to no widget also reads as not visible.
    bool Visible(const char* path) const { return Widget(path) != nullptr && Widget(path)->IsVisible(); }
};

TEST_F(HelpUITest, EveryTopicThePagesAskForIsAnItemWithItsLabelAndText)
{
    // Created before Start, so that it catches what is logged while the markup loads.
    testkit::CapturingUILog log;
    Start();
    EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
    ASSERT_NE(frontEndParts.helpWindow, nullptr);
    EXPECT_FALSE(Visible("Help")) << "attached hidden";
    for (const char* topic : {"FrontendServer",
                              "FrontendEmpire",
                              "FrontendCharacter",
                              "FrontendCreate",
                              "InstantActionHelp",
                              "OfflineMissionSelectHelp",
                              "HUDView",
                              "MapView",
                              "ChatCommands",
                              "HUDInventory",
                              "HUDEquipment",
                              "HUDVehicle",
                              "HUDVehicleAccess",
                              "HUDCorpse",
                              "HUDTrunk",
                              "HUDLocker",
                              "HUDImplant",
                              "HUDCertification",
                              "HUDTrade",
                              "HUDPlayerPane",
                              "HUDCharacterPane",
                              "HUDStatisticsPane",
                              "HUDOutfitPane",
                              "HUDOutfitListPane",
                              "HUDOutfitCreationPane",
                              "HUDFriends",
                              "HUDAlarm",
                              "HUDExclamation",
                              "HUDBugReport",
                              "HUDCSManagement",
                              "HUDCSNewRequest",
                              "Options",
                              "OptionsVideo",
                              "OptionsSound",
                              "OptionsKeymap",
                              "OptionsOther",
                              "HelpItem"})
        EXPECT_NE(Item(topic), nullptr) << topic;

    // "Internationalize" holds the label's text and "Text" the key of the topic's text, for every item.
    for (const UIData* item : frontEndParts.helpWindow->GetAllItems()->GetItems()) {
        std::string label;
        std::string text;
        item->GetPropertyNarrow("Internationalize", label);
        item->GetPropertyNarrow("Text", text);
        EXPECT_FALSE(label.empty() || label.front() == '(') << item->GetName() << ": " << label;
        // The key is built from the item's name: "HUDTrade" has to carry "@HelpHUDTradeText", and
        // the string table must know that key.
        EXPECT_EQ(text, "@Help" + item->GetName() + "Text");
        EXPECT_NE(VorlaneStringMap::Instance()->Find(text), nullptr) << text;
    }
    EXPECT_EQ(Property("FrontendServer", "Internationalize"), "Choosing a world");
}

TEST_F(HelpUITest, APageHelpButtonOpensItsTopicExpandingTheCollapsedHeading)
{
    Start();
    ui->FindPopup("SelectServer");
    Frame();
    // The rest of the test depends on this: only a heading that starts collapsed can show that the
    // button expands it.
    ASSERT_EQ(Property("HeadingFrontend", "IsExpanded"), "false");
    EXPECT_EQ(RowOf("FrontendServer"), -1) << "under a collapsed heading";

    ASSERT_TRUE(Click("SelectServer.FrontendBasic.HelpButton"));
    EXPECT_TRUE(Visible("Help"));
    EXPECT_EQ(Property("HeadingFrontend", "IsExpanded"), "true");
    EXPECT_EQ(Selected(), "FrontendServer");
    // The topic's row is scrolled to the top unless the list ends before that. With an extent of
    // 360 and a height of 200, row 10 would ask for 180 but get 160.
    EXPECT_EQ(List()->GetScrollLocation().y, std::min(RowOf("FrontendServer") * kRowHeight,
                                                      List()->GetScrollExtent().y - List()->GetHeight()));
    EXPECT_EQ(ShownText(), *VorlaneStringMap::Instance()->Find("@HelpFrontendServerText"));
    // The window has two backgrounds and shows one at a time; a page of the front end gets this
    // one.
    EXPECT_TRUE(Visible("Help.FrontendBackground"));
    EXPECT_FALSE(Visible("Help.Background"));

    // The window's own help button opens its topic with the game's background; Close hides it.
    ASSERT_TRUE(Click("Help.HelpButton"));
    EXPECT_EQ(Selected(), "HelpItem");
    EXPECT_FALSE(Visible("Help.FrontendBackground"));
    EXPECT_TRUE(Visible("Help.Background"));
    ASSERT_TRUE(Click("Help.CancelButton"));
    EXPECT_FALSE(Visible("Help"));
}

TEST_F(HelpUITest, UnknownTopicsSelectTheFirstRowAndAnItemSelectedByThePlayerShowsItsText)
{
    Start();
    ui->FindPopup("hud"); // in the game: the splash page takes every click
    ui->ShowHelpTopic("HUDTrade", false);
    ASSERT_EQ(Selected(), "HUDTrade");
    // HUDTrade was selected just before, so row 0 can only come from this call. The window stays
    // open, without an error for the player.
    ui->ShowHelpTopic("NoSuchTopic", false);
    EXPECT_TRUE(Visible("Help"));
    EXPECT_EQ(List()->GetSelectedIndex(), 0);
    EXPECT_EQ(List()->GetScrollLocation().y, 0);
    // Names compare exactly.
    ui->ShowHelpTopic("hudtrade", false);
    EXPECT_EQ(List()->GetSelectedIndex(), 0);

    // The row can be clicked because opening HUDTrade expanded the heading that HUDCorpse is under
    // too, and the list is back at its top.
    ClickRow("HUDCorpse");
    EXPECT_EQ(Selected(), "HUDCorpse");
    EXPECT_EQ(ShownText(), *VorlaneStringMap::Instance()->Find("@HelpHUDCorpseText"));
}

TEST_F(HelpUITest, AHeadingTogglesOnReleaseAndAgainOnADoubleClick)
{
    Start();
    ui->FindPopup("hud"); // in the game: the splash page takes every click
    // Opening HelpItem expands its own heading only, which leaves the topics of "HeadingWorld"
    // unlisted for the check below.
    ui->ShowHelpTopic("HelpItem", false);
    ASSERT_EQ(RowOf("HUDView"), -1);

    ClickRow("HeadingWorld");
    EXPECT_EQ(Property("HeadingWorld", "IsExpanded"), "true");
    EXPECT_EQ(RowOf("HUDView"), RowOf("HeadingWorld") + 1) << "its topics follow it";
    // 15 rows in all: the other four headings are still collapsed and add only themselves.
    EXPECT_EQ(Listed().size(), 6u + 1u + 8u) << "six headings, the first one's topic and these";

    // Only the double-click message is sent, without a press or release, so the second toggle
    // cannot come from a release.
    SendToRow(UIMessageLeftDoubleClick, "HeadingWorld");
    EXPECT_EQ(Property("HeadingWorld", "IsExpanded"), "false");
    EXPECT_EQ(RowOf("HUDView"), -1);

    // A release on a topic toggles nothing.
    ClickRow("HelpItem");
    // Toggling on the release would have set the topic's heading to "false" here.
    EXPECT_EQ(Property("HeadingBasics", "IsExpanded"), "true");
}

TEST_F(HelpUITest, AFirstToggleOfAHeadingThatNeverSaidCollapsesIt)
{
    Start();
    ui->FindPopup("hud"); // in the game: the splash page takes every click
    ui->ShowHelpTopic("HelpItem", false);
    // A heading without "IsExpanded" counts as expanded when toggled.
    Item("HeadingBasics")->RemoveProperty("IsExpanded");
    // The property is gone at this point. If its absence meant collapsed, this click would write
    // "true" and HelpItem would stay listed.
    ClickRow("HeadingBasics");
    EXPECT_EQ(Property("HeadingBasics", "IsExpanded"), "false");
    EXPECT_EQ(RowOf("HelpItem"), -1);
}

} // namespace
