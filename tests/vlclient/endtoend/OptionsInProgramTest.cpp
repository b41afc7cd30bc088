// The options window as a player reaches it in the running program, headless with "-off" on a copy of the
// shipped data: from the offline empire page's Options button onto the key-mapping tab, where the overhead
// map's key is changed to K and saved, after which K opens the map in the game and M no longer does; and in
// the game from Escape's menu onto the video tab, where a preset is picked from its drop-down list with the
// pointer and Save keeps the player's configuration; and the video tab's brightness slider, pressed with the
// pointer, fades the device's gamma ramp when the display runs full screen and is shut, with its notice
// shown, in a window; and on a display that lists one screen size only, the video tab shows the window's own
// size, which Save keeps.
#include "game_objects/model/GameObject.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlSystem.h"
#include "testkit/GammaDisplayGlSystem.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITextbox.h"
#include "ui/widgets/UIDropdownbox.h"
#include "ui/widgets/UIListbox.h"
#include "ui/widgets/UISliderbar.h"
#include "utils/IniFile.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/frontend/KeyMapUIPage.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/frontend/VideoOptionsUI.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/shell/Renderer.h"
#include "vlclient/shell/VorlaneUI.h"

#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// The GL system of the program on a display that lists a single screen size, 1280 by 1024, as an X server of
// one screen does: the shipped window of 1024 by 768 is not among its modes.
class OneScreenSizeGlSystem final : public platform::GlSystem {
public:
    uint32_t AdapterModeCount(uint32_t adapter) const override
    {
        return static_cast<uint32_t>(Modes(adapter).size());
    }
    platform::GfxResult EnumAdapterMode(uint32_t adapter, uint32_t mode,
                                        platform::DisplayMode& out) const override
    {
        const std::vector<platform::DisplayMode> modes = Modes(adapter);
        if (mode >= modes.size())
            return platform::kGfxInvalidCall;
        out = modes[mode];
        return platform::kGfxOk;
    }

private:
    std::vector<platform::DisplayMode> Modes(uint32_t adapter) const
    {
        std::vector<platform::DisplayMode> kept;
        for (uint32_t m = 0; m < platform::GlSystem::AdapterModeCount(adapter); ++m) {
            platform::DisplayMode mode;
            if (!platform::GfxFailed(platform::GlSystem::EnumAdapterMode(adapter, m, mode)) &&
                mode.width == 1280 && mode.height == 1024) {
                kept.push_back(mode);
                break;
            }
        }
        return kept;
    }
};

constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 900;
// The global mode's key map, the one whose binding the player changes.
constexpr int32_t kGlobalKeyMap = 0;
constexpr int kOverheadMapRow = 11;
// The options window's tabs.
constexpr int32_t kKeyMapTab = 0;
constexpr int32_t kVideoTab = 1;
// The video tab's quality presets, shown by a drop-down box whose rows are 20 high; the last is "Custom".
constexpr const char* kQualityBox = "VideoOptions.VideoOptionsPage.GeneralVideo.VideoQuality";
constexpr int32_t kCustomRow = 4;
constexpr int32_t kDropdownRowHeight = 20;
constexpr const char* kBrightnessSlider = "VideoOptions.VideoOptionsPage.GeneralVideo.VideoGammaBrightness";
constexpr const char* kGammaNotice = "VideoOptions.VideoOptionsPage.GeneralVideo.VideoGammaNotice";

using testkit::HeadlessClient;

class OptionsInProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(client.packed);
        ASSERT_TRUE(client.WriteTrainingMap());
        client.realGame = true;
        client.commandLine = "-off -headless";
    }

    // The player's way from the splash page to the offline empire page, and from there (once `ready` holds)
    // into the first mission. True while the front end still has the player's attention.
    bool FrontEnd(bool ready)
    {
        const std::string page = HeadlessClient::ActivePage();
        const UIWidget* dialog = HeadlessClient::Widget("Dialogs.DefaultOKDialog");
        if (dialog != nullptr && dialog->IsVisible()) {
            if (MayClick())
                HeadlessClient::Click("Dialogs.DefaultOKDialog.OK");
            return true;
        }
        if (page == "SplashScreen") {
            HeadlessClient::Click("SplashScreen");
            return true;
        }
        if (!ready)
            return page != "selectempireoffline";
        if (page == "selectempireoffline" && MayClick()) {
            HeadlessClient::Click(empirePicked ? "selectempireoffline.FrontendBasic.NextButton"
                                               : "selectempireoffline.Logos.NC.Button");
            empirePicked = true;
        } else if (page == "selectmissionoffline" && MayClick() && !missionStarted) {
            HeadlessClient::Click(missionPicked ? "selectmissionoffline.FrontendBasic.NextButton"
                                                : "selectmissionoffline.Mission0.Button");
            missionStarted = missionPicked;
            missionPicked = true;
        }
        VorlaneGame* game = VorlaneGame::Get();
        return game == nullptr || !game->IsMapLoaded() || game->IsMapLoadPending() ||
               game->GetPlayerObject() == nullptr;
    }

    // A second between clicks, as a player's single clicks come.
    bool MayClick()
    {
        if (client.clock.ticks < lastClickAt + 1000)
            return false;
        lastClickAt = client.clock.ticks;
        return true;
    }
    // Waits `ms` from the first call of the step, then answers true once.
    bool Waited(uint32_t ms)
    {
        if (waitStart == 0)
            waitStart = client.clock.ticks;
        if (client.clock.ticks < waitStart + ms)
            return false;
        waitStart = 0;
        return true;
    }

    // A click on the list's row, counted from its top, rows `rowHeight` high.
    static bool ClickRow(const char* list, int row, int32_t rowHeight)
    {
        return ClickRow(HeadlessClient::Widget(list), row, rowHeight);
    }
    static bool ClickRow(const UIWidget* widget, int row, int32_t rowHeight)
    {
        if (widget == nullptr)
            return false;
        const UIRect rect = widget->GetWorldRect();
        HeadlessClient::ClickAt((rect.left + rect.right) / 2, rect.top + row * rowHeight + rowHeight / 2);
        return true;
    }

    static VideoOptionsUI* Options()
    {
        VorlaneUI* ui = VorlaneUI::Get();
        return ui != nullptr ? ui->GetVideoOptions() : nullptr;
    }
    static bool OptionsShown()
    {
        VideoOptionsUI* options = Options();
        return options != nullptr && options->GetPage() != nullptr && options->GetPage()->IsVisible();
    }
    static bool Shown(const char* path)
    {
        const UIWidget* widget = HeadlessClient::Widget(path);
        return widget != nullptr && widget->IsVisible();
    }
    static KeyMapUIPage* KeyMapPage()
    {
        VideoOptionsUI* options = Options();
        return options != nullptr ? dynamic_cast<KeyMapUIPage*>(options->GetKeyMapUI()) : nullptr;
    }
    static bool OverheadMapShown()
    {
        VorlaneUI* ui = VorlaneUI::Get();
        HUD* hud = ui != nullptr ? ui->GetHud() : nullptr;
        HUDOverheadMap* map = hud != nullptr ? hud->GetOverheadMap() : nullptr;
        return map != nullptr && map->IsVisible();
    }
    // The text of the selected row's first key in the global key list.
    static std::string SelectedKey1()
    {
        auto* list = static_cast<UIListbox*>(
            HeadlessClient::Widget("VideoOptions.KeymapOptionsPage.GlobalModePage.KeyList1"));
        UIDataSource* rows = list != nullptr ? list->GetDataSource() : nullptr;
        UIData* row = rows != nullptr ? rows->GetDataAt(kOverheadMapRow) : nullptr;
        UIString text;
        if (row == nullptr || !row->GetProperty("Key1", text))
            return "";
        return UIWideToNarrow(text);
    }

    std::string FileText(const std::string& name) const
    {
        std::ifstream in(client.dir.File(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    HeadlessClient client;
    int64_t lastClickAt = 0;
    int64_t waitStart = 0;
    bool empirePicked = false;
    bool missionPicked = false;
    bool missionStarted = false;
    bool mPressed = false;
    bool mOpened = false;
};

TEST_F(OptionsInProgramTest, TheOverheadMapsKeyChangedOnTheKeyMappingTabIsSavedAndTakesEffectInTheGame)
{
    testkit::StepTrace trace({
        "the empire page's Options button opens the window on the key-mapping tab over the front end's "
        "background",
        "the overhead map's row of the global mode is selected",
        "Change Binding waits for a key",
        "K pressed: half a second later the row's first key shows K",
        "Save closes the window and writes the user's global key map",
        "the mission's map loads with the player's soldier",
        "K opens the overhead map",
        "K closes it again",
        "M no longer opens it",
    });
    std::string savedKeyMap;
    const int code = client.Run(
        "",
        [&] {
            client.ReleaseTappedKey();
            const bool frontEnd = FrontEnd(trace.Reached() >= 5);
            if (trace.Next() == 1 && HeadlessClient::ActivePage() == "selectempireoffline" && !frontEnd &&
                !OptionsShown() && MayClick())
                HeadlessClient::Click("selectempireoffline.FrontendBasic.OptionsButton");
            trace.Check(trace.Next() == 1 && OptionsShown() && Options()->GetCurrentTab() == kKeyMapTab &&
                        Options()->IsFrontEnd() && Shown("VideoOptions.FrontendBackground") &&
                        !Shown("VideoOptions.Background"));
            if (trace.Next() == 2 && MayClick()) {
                HeadlessClient::Click("VideoOptions.KeymapOptionsPage.GlobalTab");
                ClickRow("VideoOptions.KeymapOptionsPage.GlobalModePage.CommandList", kOverheadMapRow, 20);
            }
            KeyMapUIPage* keys = KeyMapPage();
            trace.Check(trace.Next() == 2 && keys != nullptr && keys->CurrentMode() == kGlobalKeyMap &&
                        keys->SelectedRow() == kOverheadMapRow);
            if (trace.Next() == 3 && MayClick())
                HeadlessClient::Click("VideoOptions.KeymapOptionsPage.ChangeBinding");
            if (trace.Check(trace.Next() == 3 && keys != nullptr && keys->IsCapturing()))
                client.TapKey(SDL_SCANCODE_K);
            if (trace.Next() == 4 && keys != nullptr && !keys->IsCapturing() && Waited(500))
                trace.Check(SelectedKey1() == "K");
            if (trace.Next() == 5 && MayClick())
                HeadlessClient::Click("VideoOptions.LoadSave.SaveButton");
            if (trace.Next() == 5 && !OptionsShown()) {
                KeyMapManager* maps = VorlaneUI::Get()->GetKeyMaps();
                if (maps != nullptr)
                    savedKeyMap = FileText(maps->GetUserKeymapPath(kGlobalKeyMap));
                trace.Check(!savedKeyMap.empty());
            }
            trace.Check(trace.Next() == 6 && !frontEnd);
            if (trace.Next() == 7 && Waited(1000))
                client.TapKey(SDL_SCANCODE_K);
            trace.Check(trace.Next() == 7 && OverheadMapShown());
            if (trace.Next() == 8 && Waited(500))
                client.TapKey(SDL_SCANCODE_K);
            trace.Check(trace.Next() == 8 && !OverheadMapShown());
            if (trace.Next() == 9 && !mPressed && Waited(500)) {
                client.TapKey(SDL_SCANCODE_M);
                mPressed = true;
            }
            if (trace.Next() == 9 && mPressed && Waited(1000))
                trace.Check(!OverheadMapShown());
            if (trace.Next() == 9 && OverheadMapShown())
                mOpened = true;
            return trace.IsDone();
        },
        kMaxFrames, kFrameMs);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_FALSE(mOpened) << "M opened the map after the key was changed";
    EXPECT_NE(savedKeyMap.find("Toggle Overhead Map"), std::string::npos) << savedKeyMap;
}

TEST_F(OptionsInProgramTest, TheEscapeMenusVideoEntryOpensTheVideoTabAndSaveKeepsTheConfiguration)
{
    testkit::StepTrace trace({
        "the mission's map loads with the player's soldier",
        "Escape shows the escape menu",
        "its video entry opens the window on the video tab over the game's background",
        "a click on the quality drop-down opens its list under the face",
        "a click on a row where the list is drawn picks that preset",
        "Save closes the window",
    });
    std::string configuration;
    int32_t pickedRow = -1;
    const int code = client.Run(
        "",
        [&] {
            client.ReleaseTappedKey();
            const bool frontEnd = FrontEnd(true);
            trace.Check(trace.Next() == 1 && !frontEnd);
            if (trace.Next() == 2 && Waited(1000))
                client.TapKey(SDL_SCANCODE_ESCAPE);
            trace.Check(trace.Next() == 2 && Shown("hud.EscapeMenu"));
            if (trace.Next() == 3 && MayClick())
                ClickRow("hud.EscapeMenu.MenuPage.Menu", 2, 24);
            if (trace.Check(trace.Next() == 3 && OptionsShown() && Options()->GetCurrentTab() == kVideoTab &&
                            !Options()->IsFrontEnd() && Shown("VideoOptions.Background") &&
                            !Shown("VideoOptions.FrontendBackground")))
                if (const auto* name = static_cast<const UITextbox*>(
                        HeadlessClient::Widget("VideoOptions.LoadSave.ConfigurationName")))
                    configuration = UIWideToNarrow(name->GetLocalText());
            auto* quality = static_cast<UIDropdownbox*>(HeadlessClient::Widget(kQualityBox));
            if (trace.Next() == 4 && quality != nullptr && MayClick())
                HeadlessClient::Click(kQualityBox);
            trace.Check(trace.Next() == 4 && quality != nullptr && quality->IsOpen());
            if (trace.Next() == 5 && pickedRow < 0 && MayClick()) {
                // The row other than the current preset's: "Custom", or "High" when custom is set.
                pickedRow = quality->GetSelectedItemIndex() == kCustomRow ? kCustomRow - 1 : kCustomRow;
                ClickRow(quality->GetListbox(), pickedRow, kDropdownRowHeight);
            }
            trace.Check(trace.Next() == 5 && quality != nullptr && !quality->IsOpen() &&
                        quality->GetSelectedItemIndex() == pickedRow);
            if (trace.Next() == 6 && MayClick())
                HeadlessClient::Click("VideoOptions.LoadSave.SaveButton");
            trace.Check(trace.Next() == 6 && !OptionsShown());
            return trace.IsDone();
        },
        kMaxFrames, kFrameMs);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(trace.IsDone()) << trace.Describe();
    ASSERT_FALSE(configuration.empty());
    // The name "default" is kept for the shipped settings: the player's are saved as "userdefault".
    const std::string saved = configuration == "default" ? "userdefault" : configuration;
    EXPECT_FALSE(FileText(saved + "_options.lst").empty()) << saved;
}

// What the brightness slider did to the program: its value and the store's brightness before and after the
// press, the device's gamma ramp before the press and two seconds after it, the notice and the slider's look.
struct GammaSliderRun {
    bool done = false;
    std::string reached;
    int32_t valueBefore = -1, valueAfter = -1;
    float brightnessBefore = 0.0f, brightnessAfter = 0.0f, contrast = 0.0f;
    platform::GammaRamp rampBefore{}, rampAfter{};
    bool noticeShown = false;
    bool sliderEnabled = false;
    float sliderOpacity = 0.0f;
};

class GammaSliderInProgramTest : public OptionsInProgramTest {
protected:
    void TearDown() override { Renderer::SetSystemFactory(nullptr); }

    // From the empire page's Options button onto the video tab, then a press on the brightness slider at
    // nine tenths of its track, with the display full screen or in a window as machine.ini says.
    GammaSliderRun PressBrightness(bool fullScreen)
    {
        IniFile(client.dir.File("machine.ini"))
            .WriteString("video", "fullscreen", fullScreen ? "true" : "false");
        // A display that takes gamma ramps, as a monitor does.
        Renderer::SetSystemFactory([] { return std::make_unique<testkit::GammaDisplayGlSystem>(); });
        testkit::StepTrace trace({
            "the empire page's Options button opens the window",
            "the video tab's box shows the video tab",
            "the brightness slider is pressed",
            "two seconds later the device's gamma ramp is read",
        });
        GammaSliderRun run;
        const auto device = [] {
            Renderer* renderer = Renderer::Get();
            return renderer != nullptr ? renderer->GetDevice() : nullptr;
        };
        const int code = client.Run(
            "",
            [&] {
                const bool frontEnd = FrontEnd(false);
                if (trace.Next() == 1 && HeadlessClient::ActivePage() == "selectempireoffline" && !frontEnd &&
                    !OptionsShown() && MayClick())
                    HeadlessClient::Click("selectempireoffline.FrontendBasic.OptionsButton");
                trace.Check(trace.Next() == 1 && OptionsShown());
                if (trace.Next() == 2 && MayClick())
                    HeadlessClient::Click("VideoOptions.VideoCheckbox");
                auto* slider = static_cast<UISliderbar*>(HeadlessClient::Widget(kBrightnessSlider));
                UserOptions* store = UserOptions::Instance();
                platform::Device* shown = device();
                if (trace.Check(trace.Next() == 2 && OptionsShown() &&
                                Options()->GetCurrentTab() == kVideoTab && slider != nullptr &&
                                store != nullptr && shown != nullptr)) {
                    run.valueBefore = slider->GetValue();
                    run.brightnessBefore = store->Current().gammaBrightness;
                    run.noticeShown = Shown(kGammaNotice);
                    run.sliderEnabled = slider->IsEnabled() && slider->IsActivated();
                    run.sliderOpacity = slider->GetOpacity();
                    shown->GetGammaRamp(run.rampBefore);
                }
                if (trace.Next() == 3 && slider != nullptr && MayClick()) {
                    const UIRect rect = slider->GetWorldRect();
                    const int32_t thumb = 10;
                    HeadlessClient::ClickAt(rect.left + thumb / 2 + (rect.right - rect.left - thumb) * 9 / 10,
                                            (rect.top + rect.bottom) / 2);
                    trace.Check(true);
                    run.valueAfter = slider->GetValue();
                    run.brightnessAfter = store->Current().gammaBrightness;
                    run.contrast = store->Current().gammaContrast;
                }
                if (trace.Next() == 4 && Waited(2000) && shown != nullptr) {
                    shown->GetGammaRamp(run.rampAfter);
                    trace.Check(true);
                }
                return trace.IsDone();
            },
            kMaxFrames, kFrameMs);
        EXPECT_EQ(code, 0);
        run.done = trace.IsDone();
        run.reached = trace.Describe();
        return run;
    }
};

TEST_F(GammaSliderInProgramTest, FullScreenTheBrightnessSliderFadesTheDevicesGammaRamp)
{
    const GammaSliderRun run = PressBrightness(true);
    ASSERT_TRUE(run.done) << run.reached;
    EXPECT_FALSE(run.noticeShown);
    EXPECT_TRUE(run.sliderEnabled);
    EXPECT_FLOAT_EQ(run.sliderOpacity, 1.0f);
    // Nine tenths of the track: 900 of 1000, brightness 0.25 + 0.9.
    EXPECT_EQ(run.valueAfter, 900);
    EXPECT_NEAR(run.brightnessAfter, 1.15f, 1e-4f);
    // Entry i of each colour: (contrast x 64 + the nearest integer of sqrt(i x i x brightness)) x 255.
    const int contrast = static_cast<int>(std::lround(run.contrast * 64.0f));
    for (int i : {10, 100, 200}) {
        const int expected =
            std::min(65535, (contrast + static_cast<int>(std::lround(std::sqrt(i * i * 1.15)))) * 255);
        EXPECT_EQ(run.rampAfter.green[i], expected) << i;
        EXPECT_EQ(run.rampAfter.red[i], expected) << i;
    }
    EXPECT_NE(run.rampBefore.green[100], run.rampAfter.green[100]);
}

TEST_F(GammaSliderInProgramTest, InAWindowTheSliderIsShutAndTheNoticeShown)
{
    const GammaSliderRun run = PressBrightness(false);
    ASSERT_TRUE(run.done) << run.reached;
    EXPECT_TRUE(run.noticeShown);
    EXPECT_FALSE(run.sliderEnabled);
    EXPECT_FLOAT_EQ(run.sliderOpacity, 0.5f);
    EXPECT_EQ(run.valueAfter, run.valueBefore);
    EXPECT_FLOAT_EQ(run.brightnessAfter, run.brightnessBefore);
    for (int i : {10, 100, 200})
        EXPECT_EQ(run.rampAfter.green[i], run.rampBefore.green[i]) << i;
}

TEST_F(OptionsInProgramTest, OnADisplayOfOneScreenSizeTheVideoTabShowsTheWindowsSizeAndSaveKeepsIt)
{
    Renderer::SetSystemFactory([] { return std::make_unique<OneScreenSizeGlSystem>(); });
    constexpr const char* kResolution = "VideoOptions.VideoOptionsPage.GeneralVideo.VideoResolution";
    testkit::StepTrace trace({
        "the empire page's Options button opens the window",
        "the video tab's box shows the video tab with its resolution list",
        "Save closes the window",
    });
    std::vector<std::string> listed;
    std::string shown;
    std::pair<int32_t, int32_t> kept{0, 0};
    const int code = client.Run(
        "",
        [&] {
            const bool frontEnd = FrontEnd(false);
            if (trace.Next() == 1 && HeadlessClient::ActivePage() == "selectempireoffline" && !frontEnd &&
                !OptionsShown() && MayClick())
                HeadlessClient::Click("selectempireoffline.FrontendBasic.OptionsButton");
            trace.Check(trace.Next() == 1 && OptionsShown());
            if (trace.Next() == 2 && MayClick())
                HeadlessClient::Click("VideoOptions.VideoCheckbox");
            const auto* box = static_cast<const UIDropdownbox*>(HeadlessClient::Widget(kResolution));
            const UIDataSource* source = box != nullptr ? box->GetDataSource() : nullptr;
            if (trace.Check(trace.Next() == 2 && OptionsShown() && Options()->GetCurrentTab() == kVideoTab &&
                            source != nullptr)) {
                for (const UIData* item : source->GetItems())
                    listed.push_back(item->GetName());
                const UIData* selected = box->GetSelectedData();
                shown = selected != nullptr ? selected->GetName() : "";
            }
            if (trace.Next() == 3 && MayClick())
                HeadlessClient::Click("VideoOptions.LoadSave.SaveButton");
            if (trace.Check(trace.Next() == 3 && !OptionsShown()))
                if (const UserOptions* store = UserOptions::Instance())
                    kept = {store->Current().screenWidth, store->Current().screenHeight};
            return trace.IsDone();
        },
        kMaxFrames, kFrameMs);
    Renderer::SetSystemFactory(nullptr);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_EQ(listed, (std::vector<std::string>{"1280 x 1024", "1024 x 768"}));
    EXPECT_EQ(shown, "1024 x 768");
    EXPECT_EQ(kept, (std::pair<int32_t, int32_t>{1024, 768})) << "saved as the window is";
}

} // namespace
