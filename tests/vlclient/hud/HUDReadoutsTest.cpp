// The HUD's crosshair registry, zoom text, target name and readouts on the shipped HUD markup.
#include "HUDHarness.h"

#include "game_engine/core/EngineStatistics.h"
#include "ui/core/UIManager.h"
#include "vlclient/hud/AceCrosshair.h"
#include "vlclient/hud/Crosshair.h"
#include "vlclient/hud/REKCrosshair.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace hudtest;

namespace {

// The zoom factor shown is this value divided by the current field of view, so half of it reads
// "Zoom x2". At the value itself the text fades out.
constexpr float kDefaultFieldOfView = 1.1219975f;

class HUDReadoutsTest : public HUDHarness {};

} // namespace

TEST_F(HUDReadoutsTest, CrosshairsAreMadeByKindAndBoundToTheDefaultPage)
{
    UIPage* page = Find<UIPage>("DefaultCrosshair");
    ASSERT_NE(page, nullptr);
    // A class name makes a new crosshair on each call, so the same name asked for twice must give
    // two different pointers.
    Crosshair* ace = hud->GetCrosshair("AceCrosshair");
    Crosshair* secondAce = hud->GetCrosshair("AceCrosshair");
    ASSERT_NE(ace, nullptr);
    EXPECT_NE(ace, secondAce);
    EXPECT_NE(dynamic_cast<AceCrosshair*>(ace), nullptr);
    EXPECT_NE(dynamic_cast<AceCrosshair*>(secondAce), nullptr);
    EXPECT_NE(dynamic_cast<REKCrosshair*>(hud->GetCrosshair("REKCrosshair")), nullptr);
    Crosshair* cone = hud->GetCrosshair("Rifle");
    // A cast to Crosshair would also succeed for a subclass; typeid on the object shows that
    // "Rifle" gives the plain base class.
    EXPECT_EQ(typeid(*cone), typeid(Crosshair));
    for (const auto& crosshair : hud->GetCrosshairs())
        EXPECT_EQ(crosshair->GetPage(), page);
    EXPECT_TRUE(page->IsVisible());
    // Every crosshair is named after its page: that name finds the first one made.
    EXPECT_EQ(hud->GetCrosshair("DefaultCrosshair"), ace);
    // Two Ace crosshairs, one REK and one for "Rifle" make four. The lookup by page name found an
    // existing one and added nothing.
    EXPECT_EQ(hud->GetCrosshairs().size(), 4u);
    EXPECT_EQ(hud->GetCrosshair(nullptr), nullptr);

    // The shipped page's pieces: all twenty, the flash piece an ellipse, centred in the 800 x 600 HUD.
    for (int piece = 0; piece < Crosshair::kPieceCount; ++piece)
        EXPECT_NE(cone->GetPiece(static_cast<Crosshair::Piece>(piece)), nullptr)
            << Crosshair::kPieceNames[piece];
    EXPECT_NE(cone->GetCOFEllipse(), nullptr);
    // The page's corner plus the crosshair's centre gives the middle of the screen: 249 + 151 =
    // 400 and 149 + 151 = 300.
    EXPECT_EQ(page->GetLocation(), (UIPoint{249, 149}));
    EXPECT_EQ(cone->GetCentre(), (UIPoint{151, 151}));

    // The crosshairs share one page, so hiding them all shows as that single page going invisible.
    hud->HideAllCrosshairs();
    EXPECT_FALSE(page->IsVisible());
}

TEST_F(HUDReadoutsTest, ZoomTextFollowsTheFieldOfView)
{
    Crosshair* crosshair = hud->GetCrosshair("Rifle");
    UIText* zoom = Text("BaseCrosshair.Zoom");
    ASSERT_NE(zoom, nullptr);
    UIManager& manager = UIManager::Instance();

    // Half the default gives a factor of 2. The change starts one effector, which fades the text,
    // and passes the new value on to the radar.
    hud->SetFieldOfView(kDefaultFieldOfView / 2);
    EXPECT_EQ(Narrow(zoom->GetLocalText()), "Zoom x2");
    EXPECT_EQ(manager.GetRunningEffectorCount(), 1);
    EXPECT_EQ(journal.back(), "radar fov " + std::to_string(kDefaultFieldOfView / 2));
    // Enough frames for the fade to finish; while zoomed the text settles at half opacity, not
    // full.
    for (int i = 0; i < 200; ++i)
        Frame();
    EXPECT_FLOAT_EQ(zoom->GetOpacity(), 0.5f);

    // The same value again restarts nothing.
    const size_t lines = journal.size();
    // The earlier fade has run out by now, so a count of 0 proves that no new one started, and the
    // unchanged journal that the radar wasn't told again.
    hud->SetFieldOfView(kDefaultFieldOfView / 2);
    EXPECT_EQ(manager.GetRunningEffectorCount(), 0);
    EXPECT_EQ(journal.size(), lines);

    // Zoom x 2 doubles the crosshair's radius for the same cone.
    hud->SetFieldOfView(kDefaultFieldOfView * 0.9f);
    // The factor is now 1 / 0.9, about 1.11, and the text isn't rewritten: it keeps the last real
    // zoom.
    EXPECT_EQ(Narrow(zoom->GetLocalText()), "Zoom x2");
    hud->SetFieldOfView(kDefaultFieldOfView);
    EXPECT_EQ(Narrow(zoom->GetLocalText()), "Zoom x2");
    for (int i = 0; i < 200; ++i)
        Frame();
    // Back at the default the text vanishes through its opacity alone; its last wording stays in
    // the widget.
    EXPECT_FLOAT_EQ(zoom->GetOpacity(), 0.0f);
    // The factor is cut to a whole number, not rounded: 7.5 reads x7, not x8.
    hud->SetFieldOfView(kDefaultFieldOfView / 7.5f);
    EXPECT_EQ(Narrow(zoom->GetLocalText()), "Zoom x7");
    // A field of view of 0 or below is no zoom.
    hud->SetFieldOfView(0.0f);
    // Neither value may reach the division as a factor, so the text still holds x7 from the call
    // before them.
    hud->SetFieldOfView(-1.0f);
    EXPECT_EQ(Narrow(zoom->GetLocalText()), "Zoom x7");
    EXPECT_FLOAT_EQ(crosshair->GetRadius(), Crosshair::kMinimumRadius);
}

TEST_F(HUDReadoutsTest, ReadoutColoursFollowTheirThresholds)
{
    // One row per check: the setter to call, the text widget it writes to, the value, and the
    // wording and colour expected.
    struct Case {
        void (HUD::*set)(int32_t);
        const char* text;
        int32_t value;
        const char* shown;
        UIColor color;
    };
    // The values sit on both sides of the limits, which belong to the better colour: a ping of 500
    // is still yellow and 501 is red, 300 is green and 301 yellow. A negative value keeps its sign
    // and counts as green.
    const Case cases[] = {
        {&HUD::SetPing, "PingInfo.Ping", 500, "500 ms", UIColor::yellow},
        {&HUD::SetPing, "PingInfo.Ping", 501, "501 ms", UIColor::red},
        {&HUD::SetPing, "PingInfo.Ping", 300, "300 ms", UIColor::green},
        {&HUD::SetAveragePing, "PingInfo.Avg", 301, "301 ms", UIColor::yellow},
        {&HUD::SetAveragePing, "PingInfo.Avg", -15, "-15 ms", UIColor::green},
        {&HUD::SetUpstreamRate, "PingInfo.Upstream", 2000, "2000 B/s", UIColor::yellow},
        {&HUD::SetUpstreamRate, "PingInfo.Upstream", 2001, "2001 B/s", UIColor::red},
        {&HUD::SetDownstreamRate, "PingInfo.Downstream", 1500, "1500 B/s", UIColor::green},
        {&HUD::SetDownstreamRate, "PingInfo.Downstream", 1501, "1501 B/s", UIColor::yellow},
    };
    // Several rows write to the same widget, so each is checked before the next setter runs.
    for (const Case& c : cases) {
        (hud->*c.set)(c.value);
        EXPECT_EQ(Shown(c.text), c.shown);
        EXPECT_EQ(Text(c.text)->GetTextColor(), c.color) << c.shown;
    }
    // Here higher is better and a limit belongs to the better colour: 20.0 is already yellow and
    // 40.0 green. 39.96 would print as 40.0 with one decimal but stays yellow, so the colour must
    // come from the unrounded rate.
    const std::pair<float, UIColor> rates[] = {
        {19.9f, UIColor::red}, {20.0f, UIColor::yellow}, {39.96f, UIColor::yellow}, {40.0f, UIColor::green}};
    for (const auto& [rate, color] : rates) {
        hud->SetFrameRate(rate);
        EXPECT_EQ(Text("PingInfo.Framerate")->GetTextColor(), color) << rate;
    }
    // The text left by the last row, with one decimal.
    EXPECT_EQ(Shown("PingInfo.Framerate"), "40.0 f/s");

    hud->SetStatsVisible(true);
    EXPECT_TRUE(Find<UIPage>("PingInfo")->IsVisible());
    hud->SetStatsVisible(false);
    EXPECT_FALSE(Find<UIPage>("PingInfo")->IsVisible());
}

TEST_F(HUDReadoutsTest, TheTargetLineKeepsItsColoursAndFitsANameOfSeveralWords)
{
    UIText* name = Text("BaseCrosshair.TargettedObjectName");
    EXPECT_FLOAT_EQ(name->GetOpacity(), 0.0f);
    // The leading @ would normally mark a string table key, and \#00FF00 switches the colour for
    // the distance behind it. Both must reach the widget untouched.
    const UIString line = u"@Equipment terminal \\#00FF00[4.2m]";
    hud->SetTargetName(line);
    EXPECT_FLOAT_EQ(name->GetOpacity(), 1.0f);
    // Not looked up as a key; the distance's colour escape is kept for the text style.
    EXPECT_EQ(name->GetLocalText(), line);
    // Wide enough for a name of a few words and its distance, not the hundred pixels of a single word.
    EXPECT_GE(name->GetSize().x, 240);
    // An empty name hides the line at once, with no frames run in between.
    hud->SetTargetName(UIString());
    EXPECT_FLOAT_EQ(name->GetOpacity(), 0.0f);
    EXPECT_TRUE(hud->GetTargetName().empty());
}

TEST_F(HUDReadoutsTest, RadarVisibilityHonoursItsMinimisedState)
{
    // While the radar is minimised, a second argument of false leaves it hidden and true shows it
    // anyway. A first argument of false hides it even when the second is true.
    radar->SetMinimizedForTest(true);
    hud->SetRadarVisible(true, false);
    EXPECT_FALSE(radar->IsVisible());
    hud->SetRadarVisible(true, true);
    EXPECT_TRUE(radar->IsVisible());
    hud->SetRadarVisible(false, true);
    EXPECT_FALSE(radar->IsVisible());
}

TEST_F(HUDReadoutsTest, EngineStatisticsLinesInTheirColours)
{
    UIText* copy = hud->GetFramerateCopy();
    ASSERT_NE(copy, nullptr);
    // No record is set yet, so the text stays empty and its page, if it has one, stays hidden.
    hud->RefreshEngineStatistics();
    EXPECT_EQ(Narrow(copy->GetLocalText()), "");
    EXPECT_FALSE(copy->GetParent() != nullptr && static_cast<UIPage*>(copy->GetParent())->IsVisible());

    EngineStatistics record;
    std::strcpy(record.lines[0].text, "Triangles 1200");
    record.lines[0].red = 0xFF;
    record.lines[0].blue = 0x0A;
    // Fills the whole line without writing a terminator, so the copy has to stop at the line
    // length.
    std::memset(record.lines[1].text, 'x', EngineStatistics::kLineLength);
    hud->statistics = &record;
    hud->RefreshEngineStatistics();
    const std::string shown = Narrow(copy->GetLocalText());
    // The colour escape takes 8 characters, the text 14 and the line break 1, so the second line
    // starts at 23 and the 24th character is its backslash. Green was left unset and prints as 00.
    EXPECT_EQ(shown.substr(0, 24), "\\#FF000ATriangles 1200\n\\");
    EXPECT_EQ(shown.find("\\#000000" + std::string(80, 'x') + "\n"), 23u);
    EXPECT_TRUE(static_cast<UIPage*>(copy->GetParent())->IsVisible());
}

TEST_F(HUDReadoutsTest, ColorizeReachesMarkedWidgetsInChildPages)
{
    hud->Colorize(UIColor::cyan);
    EXPECT_EQ(Find("DefaultCrosshair.Reticle")->GetColor(), UIColor::cyan);
    EXPECT_EQ(Find("DefaultCrosshair.ReticleLeft")->GetColor(), UIColor::cyan);
    // A piece on the same page that isn't marked keeps its white.
    EXPECT_EQ(Find("DefaultCrosshair.COF_Left")->GetColor(), UIColor::white);
}

TEST_F(HUDReadoutsTest, KillMessagesGoToTheChat)
{
    // The weapon has no name; its third value, 44, is what appears between the two names in the
    // journal.
    HUD::KillReportParty killer{u"Ann", 7, 300, 1, true};
    HUD::KillReportParty weapon{u"", 0, 44, -1, false};
    HUD::KillReportParty victim{u"Bob", 9, 0, -1, false};
    hud->ShowKillMessage(killer, weapon, victim);
    EXPECT_EQ(journal.back(), "kill Ann,44,Bob");
}
