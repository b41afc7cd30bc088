// The interface as a player sees it in offline training: the program with its window (SDL's offscreen driver
// over Mesa) on a copy of the shipped data with the generated training map, the empire and the first mission
// chosen with the pointer, and then the HUD, the radar with a soldier of the player's empire near him, the
// overhead map, the panes of the button bar and the options window's tabs and key-mapping page opened in
// turn as a player opens them. Each is drawn again alone on the GL device and read back: every control of it
// is held to what a player must see (support/DrawnControls.h), and the radar and the map to their pictures.
#include "support/DrawnControls.h"
#include "support/OfflineOnGlTest.h"

#include "game_objects/model/GameObject.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/OfflineMissionEntry.h"
#include "testkit/vlclient/ProgramScreen.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIString.h"
#include "ui/core/UIText.h"
#include "ui/core/UIWidget.h"
#include "utils/CommandParser.h"
#include "vlclient/frontend/VideoOptionsUI.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/map/OverheadMap.h"
#include "vlengine/TrainingMapWriter.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using testkit::HeadlessClient;

constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;
// Frames a step waits before its picture: the pages it opened have laid themselves out and drawn.
constexpr int kSettleFrames = 3;
// A soldier of the player's empire 40 units south of the player's start (a soldier of another empire would
// show only once detected), and the radar's colour for him.
constexpr uint16_t kFriendGuid = 15100;
constexpr float kFriendSouth = 40.0f;
constexpr uint32_t kFriendlyBlip = 0xFF00F2C9;
constexpr uint32_t kWhite = 0xFFFFFFFF;

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

class InterfaceDrawnGlTest : public endtoend::OfflineOnGlTest {
protected:
    // One thing the player does and what the test then checks, a few frames later.
    struct Step {
        std::string name;
        std::function<void()> act;
        std::function<void()> check;
    };

    void SetUp() override
    {
        OfflineOnGlTest::SetUp();
        ASSERT_TRUE(client.WriteTrainingMap());
    }

    // The menus clicked through until the map has loaded; true from then on.
    bool MapLoaded()
    {
        if (!entry.Step(client.clock.ticks))
            return false;
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr && game->IsMapLoaded() && !game->IsMapLoadPending();
    }

    // Runs the steps in turn once the map has loaded, each checked kSettleFrames frames after its act.
    void Play(const std::vector<Step>& steps)
    {
        size_t next = 0;
        int wait = 0;
        bool focused = false;
        const int code = client.Run(
            "",
            [&] {
                client.ReleaseTappedKey();
                if (!MapLoaded())
                    return false;
                if (!focused) {
                    // The window is given the focus, as a player's click would: an offscreen window never
                    // gets it, and the keys go to the focused window.
                    SDL_Event event{};
                    event.type = SDL_WINDOWEVENT;
                    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
                    focused = SDL_PushEvent(&event) == 1;
                    return false;
                }
                if (next >= steps.size())
                    return true;
                if (wait == 0 && steps[next].act)
                    steps[next].act();
                if (++wait < kSettleFrames)
                    return false;
                SCOPED_TRACE(steps[next].name);
                steps[next].check();
                wait = 0;
                return ++next >= steps.size();
            },
            kMaxFrames, kFrameMs);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(next, steps.size()) << "steps taken before the run ended";
    }

    // The controls under the page drawn as a player must see them; the picture kept for the caller.
    void ExpectDrawn(const char* path)
    {
        UIWidget* root = HeadlessClient::Widget(path);
        ASSERT_NE(root, nullptr) << path;
        EXPECT_TRUE(root->IsVisible()) << path;
        const std::vector<std::string> faults = controls.Check(*root);
        EXPECT_TRUE(faults.empty()) << path << ":" << Joined(faults);
        if (const char* keep = std::getenv("VL_KEEP_FRAME"))
            controls.Picture().Keep(std::string(keep) + "." + path + ".ppm");
    }

    // A window hides what lies behind it: the middle half of its rectangle shows the plain screen behind
    // the interface hardly anywhere.
    void ExpectHidesBehind(const char* path)
    {
        const UIRect r = Rect(path);
        const int32_t w = (r.right - r.left) / 4, h = (r.bottom - r.top) / 4;
        const UIRect middle{r.left + w, r.top + h, r.right - w, r.bottom - h};
        const int area = (middle.right - middle.left) * (middle.bottom - middle.top);
        ASSERT_GT(area, 0) << path;
        EXPECT_LT(controls.Picture().Matching(middle, endtoend::DrawnControls::kClearColour, 6) * 20, area)
            << path << " lets the screen behind it show through";
    }

    static UIRect Rect(const char* path)
    {
        const UIWidget* widget = HeadlessClient::Widget(path);
        return widget != nullptr ? widget->GetWorldRect() : UIRect{};
    }

    testkit::OfflineMissionEntry entry{"selectmissionoffline.Mission0.Button"};
    endtoend::DrawnControls controls;
};

// The radar shows the continent faintly behind its blips: the player's own in its middle and one in the
// friendly colour for a soldier of his empire, south of it by his distance at the radar's scale; the overhead
// map shows the terrain picture with the crates and the player's marker where he stands.
TEST_F(InterfaceDrawnGlTest, TheHUDTheRadarAndTheOverheadMapShowTheirPicturesAndMarkers)
{
    const Vector3d start = TrainingMapWriter::kStart;
    Play({
        {"a soldier of the player's empire stands near him",
         [&] {
             CommandParser* commands = CommandParser::Global();
             ASSERT_NE(commands, nullptr);
             commands->Execute("ic_create avatar_bot %f %f %f %u", start.x, start.y - kFriendSouth, start.z,
                               unsigned{kFriendGuid});
             commands->Execute("ic_setempire %u nc", unsigned{kFriendGuid});
         },
         [&] {
             ExpectDrawn("hud");
             const testkit::ProgramScreen& picture = controls.Picture();
             const UIRect radar = Rect("hud.Radar.MapPage");
             const int area = (radar.right - radar.left) * (radar.bottom - radar.top);
             ASSERT_GT(area, 0);
             // The grass shows through at low opacity: blended with the window's background, never in its
             // own colours.
             EXPECT_EQ(picture.Matching(radar, TrainingMapWriter::kGrassColour, 10) +
                           picture.Matching(radar, TrainingMapWriter::kGrassLightColour, 10),
                       0)
                 << "the radar's map is drawn at full opacity";
             int greenish = 0;
             for (int32_t y = radar.top; y < radar.bottom; ++y)
                 for (int32_t x = radar.left; x < radar.right; ++x) {
                     const uint32_t p = picture.At(uint32_t(x), uint32_t(y));
                     const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
                     greenish += g > r + 12 && g > b + 12 ? 1 : 0;
                 }
             EXPECT_GT(greenish, area / 2) << "the continent shows behind the blips";
             // The player's blip in the middle; his friend's 40 units south at 200 units a half width.
             const int32_t cx = (radar.left + radar.right) / 2, cy = (radar.top + radar.bottom) / 2;
             EXPECT_GT(picture.Matching({cx - 4, cy - 4, cx + 4, cy + 4}, kWhite, 10), 0)
                 << "the player's blip";
             const int32_t south = int32_t(kFriendSouth * float(radar.right - radar.left) / 400.0f);
             EXPECT_GT(picture.Matching({cx - 5, cy + south - 5, cx + 5, cy + south + 5}, kFriendlyBlip, 16),
                       0)
                 << "his friend's blip";
             EXPECT_EQ(picture.Matching(picture.Whole(), kFriendlyBlip, 16),
                       picture.Matching({cx - 8, cy + south - 8, cx + 8, cy + south + 8}, kFriendlyBlip, 16))
                 << "and his blip nowhere else";
         }},
        {"M opens the overhead map", [&] { client.TapKey(SDL_SCANCODE_M); },
         [&] {
             ExpectDrawn("hud.OverheadMap");
             const testkit::ProgramScreen& picture = controls.Picture();
             OverheadMap* map =
                 OverheadMap::FromWidget(HeadlessClient::Widget("hud.OverheadMap.MapWindow.OverheadMap"));
             ASSERT_NE(map, nullptr);
             const auto screenAt = [&](float x, float y) {
                 OverlayPoint at;
                 map->MapToScreen({x, y}, at);
                 return UIPoint{int32_t(at.x), int32_t(at.y)};
             };
             // The terrain picture: each section's grass in its colour, a crate's top in the crates'.
             const float size = TrainingMapWriter::kSectionSize;
             const UIPoint dark = screenAt(size * 0.5f, size * 0.5f);
             const UIPoint light = screenAt(size * 1.5f, size * 0.5f);
             EXPECT_GT(picture.Matching({dark.x - 3, dark.y - 3, dark.x + 3, dark.y + 3},
                                        TrainingMapWriter::kGrassColour, 10),
                       30);
             EXPECT_GT(picture.Matching({light.x - 3, light.y - 3, light.x + 3, light.y + 3},
                                        TrainingMapWriter::kGrassLightColour, 10),
                       30);
             const Vector3d crate = TrainingMapWriter::CratePositions()[2];
             const UIPoint onCrate = screenAt(crate.x, crate.y);
             EXPECT_GT(picture.Matching({onCrate.x - 2, onCrate.y - 2, onCrate.x + 2, onCrate.y + 2},
                                        TrainingMapWriter::kCrateColour, 16),
                       0);
             // The player's marker where he stands.
             const UIPoint player = screenAt(start.x, start.y);
             EXPECT_GT(picture.Matching({player.x - 6, player.y - 6, player.x + 6, player.y + 6}, kWhite, 10),
                       10);
         }},
        {"M closes it", [&] { client.TapKey(SDL_SCANCODE_M); },
         [&] { EXPECT_FALSE(HeadlessClient::Widget("hud.OverheadMap")->IsVisible()); }},
    });
}

// The panes of the HUD's button bar, then the options window from the game menu: each of its tabs, the video
// tab's advanced page and the key-mapping page's modes and devices, opened with the pointer as a player opens
// them, every control of each drawn as it must be.
TEST_F(InterfaceDrawnGlTest, TheButtonBarsPanesAndTheOptionsWindowsTabsDrawEveryControl)
{
    std::vector<Step> steps;
    const auto click = [](const std::string& path) {
        return [path] { ASSERT_TRUE(HeadlessClient::Click(path.c_str())) << path; };
    };
    const auto drawn = [this](const std::string& path) {
        return [this, path] { ExpectDrawn(path.c_str()); };
    };
    steps.push_back({"Left Alt brings the pointer", [&] { client.TapKey(SDL_SCANCODE_LALT); }, [] {}});
    // Each pane opened from the bar hides what lies behind it, and closes as a player closes it: the
    // inventory by its key, the others by their close buttons.
    const struct {
        const char* button;
        const char* pane;
        std::function<void()> close;
    } panes[] = {
        {"button_inventory", "hud.Inventory", [&] { client.TapKey(SDL_SCANCODE_I); }},
        {"button_character", "hud.CharacterPane", click("hud.CharacterPane.CloseButton")},
        {"button_player", "hud.PlayerPane", click("hud.PlayerPane.CloseButton")},
    };
    for (const auto& [button, pane, close] : panes) {
        const std::string path = std::string("hud.SoldierManagement.") + button;
        steps.push_back({path + " opens " + pane, click(path), [this, pane = pane] {
                             ExpectDrawn(pane);
                             ExpectHidesBehind(pane);
                         }});
        steps.push_back({std::string(pane) + " closes", close, [pane = pane] {
                             const UIWidget* shown = HeadlessClient::Widget(pane);
                             EXPECT_TRUE(shown != nullptr && !shown->IsVisible()) << pane;
                         }});
    }
    steps.push_back(
        {"Escape shows the game menu", [&] { client.TapKey(SDL_SCANCODE_ESCAPE); }, drawn("hud.EscapeMenu")});
    steps.push_back({"its video entry opens the options window on the video tab",
                     [] {
                         const UIRect menu = Rect("hud.EscapeMenu.MenuPage.Menu");
                         constexpr int32_t kItemHeight = 24, kVideoItem = 2;
                         HeadlessClient::ClickAt((menu.left + menu.right) / 2,
                                                 menu.top + kVideoItem * kItemHeight + kItemHeight / 2);
                     },
                     [this] {
                         ExpectDrawn("VideoOptions");
                         ExpectHidesBehind("VideoOptions");
                     }});
    for (const char* tab :
         {"VideoOptionsPage.AdvancedTab", "SoundCheckbox", "OptionsCheckbox", "KeymapCheckbox",
          "KeymapOptionsPage.OverheadTab", "KeymapOptionsPage.HUDTab", "KeymapOptionsPage.SoldierTab",
          "KeymapOptionsPage.VehicleTab", "KeymapOptionsPage.GroundTab", "KeymapOptionsPage.AirTab",
          "KeymapOptionsPage.BettyTab", "KeymapOptionsPage.MouseCheckbox"})
        steps.push_back({std::string(tab) + " shows its page", click(std::string("VideoOptions.") + tab),
                         drawn("VideoOptions")});
    Play(steps);
}

// The zone the player enters is named, the training map too, and once: a mission that loads the map he is
// already on says nothing new.
TEST_F(InterfaceDrawnGlTest, TheZoneEntryNoticeNamesTheTrainingZoneOnce)
{
    const auto status = [] {
        const auto* area = static_cast<const UIText*>(HeadlessClient::Widget("hud.Chat.OutputStatus"));
        return area != nullptr ? UIWideToNarrow(area->GetLocalText()) : std::string();
    };
    const auto count = [](const std::string& text, const std::string& line) {
        int found = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++found;
        return found;
    };
    bool reloaded = false;
    Play({
        {"the first mission's map is in", nullptr,
         [&] { EXPECT_EQ(count(status(), "You have entered the Training Zone."), 1) << status(); }},
        {"the next mission loads the same map again",
         [&] { reloaded = CommandParser::Global()->ExecuteLine("vlc_loadmap map14"); }, [] {}},
        {"and its load has finished", nullptr,
         [&] {
             VorlaneGame* game = VorlaneGame::Get();
             ASSERT_TRUE(reloaded);
             ASSERT_TRUE(game != nullptr && game->IsMapLoaded() && !game->IsMapLoadPending());
             EXPECT_EQ(count(status(), "You have entered the Training Zone."), 1) << status();
             EXPECT_EQ(count(status(), "Combat is allowed here."), 1) << status();
         }},
    });
}

} // namespace
