// The key-mapping tab from the shipped markup, in the options window of the UI controller, over key maps
// loaded from small scripts of the test's own: the binding lists, deletion, saving and reverting the
// key-map files, the capture of a new key through the controller's input routing on a fake clock, and the
// keyboard, mouse and joystick views with their settings.
#include "vlclient/frontend/KeyMapUIPage.h"
#include "game_engine/render/RenderCore.h"
#include "platform/sys/FileSystem.h"
#include "testkit/ui/CapturingUILog.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "testkit/vlclient/UIOnGl.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIText.h"
#include "ui/core/UITextbox.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIListbox.h"
#include "ui/widgets/UISliderbar.h"
#include "utils/CommandParser.h"
#include "utils/Joystick.h"
#include "vlclient/frontend/KeyMap.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/frontend/VideoOptionsUI.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using testkit::FrontEndHarness;

namespace {

// A joystick whose shape each test sets: buttons, a shift button, hats and their global ids.
class ScriptedJoystick final : public Joystick {
public:
    int32_t GetDeviceCount() override { return devices; }
    int32_t GetCurrentDevice() override { return current; }
    // Both devices carry the same name; an index at or past the device count gives null.
    const char* GetDeviceName(int32_t device) override { return device < devices ? "Test Stick" : nullptr; }
    bool Update(int32_t device) override
    {
        current = device;
        return true;
    }
    bool HasChanged(uint32_t mask) override { return (changed & mask) != 0; }
    int32_t SetAxisScale(int32_t device, float) override { return device; }
    int32_t SetInvertY(int32_t device, bool) override { return device; }
    bool AnswerTrue() override { return true; }
    int32_t GetX(int32_t) override { return 0; }
    int32_t GetY(int32_t) override { return 0; }
    int32_t GetZ(int32_t) override { return 0; }
    int32_t GetRx(int32_t) override { return 0; }
    int32_t GetRy(int32_t) override { return 0; }
    int32_t GetRz(int32_t) override { return 0; }
    int32_t GetPovCount(int32_t) override { return hats; }
    int32_t GetPov(int32_t) override { return -1; }
    bool IsPovCentered(int32_t) override { return true; }
    int32_t GetButtonCount(int32_t) override { return buttons; }
    // The text is built in the shared member `names`, so a returned pointer holds good until the
    // next call. Names count from one: button 3 is "Button 4". An index past the last button gives
    // null.
    const char* GetButtonName(int32_t, int32_t button) override
    {
        names = "Button " + std::to_string(button + 1);
        return button < buttons ? names.c_str() : nullptr;
    }
    bool IsButtonDown(int32_t) override { return false; }
    bool HasShiftButton(int32_t) override { return shiftButton; }
    bool IsShiftDown() override { return false; }
    int32_t GetMaxButtonIds() override { return 20; }
    // Each device gets a block of four ids, and shifted buttons lie ten higher: device 1, button
    // 2, shifted is 4 + 2 + 10 = 16. Ids of 20 and more become -1. The two sticks' ids stay
    // distinct as long as each has at most four buttons; a test that raises the count to 21 lets
    // the ranges overlap.
    int32_t GetButtonId(int32_t device, int32_t button, bool shifted) override
    {
        const int32_t id = device * 4 + button + (shifted ? 10 : 0);
        return button < buttons && id < 20 ? id : -1;
    }
    int32_t GetMaxPovIds() override { return 3; }
    // Hats have ids on the first device alone, where the id equals the hat's index.
    int32_t GetPovId(int32_t device, int32_t hat) override { return hat < hats && device == 0 ? hat : -1; }
    int32_t AnswerZero(int32_t) override { return 0; }
    int32_t GetSlider(int32_t) override { return 0; }

    // The methods read these fields at each call, so a test can change the stick's shape between
    // two clicks and have the page see it when it next asks.
    int32_t devices = 2;
    int32_t buttons = 4;
    int32_t hats = 1;
    bool shiftButton = false;
    uint32_t changed = 0;
    int32_t current = 0;
    std::string names;
};

// The eight default key maps of these tests, by file.
const std::map<std::string, std::string> kDefaultScripts = {
    {"default_global_keymap.lst",
     "km_addbinding M \"Toggle Overhead Map\"\n"
     "km_addbinding Escape \"Clear HUD\"\n"
     "km_addbinding F1 \"Toggle Help\"\nkm_addbinding F2 \"Toggle Help\"\n"
     "km_addbinding F3 \"Toggle Help\"\nkm_addbinding F4 \"Toggle Help\"\n"
     "km_addbinding I \"Toggle Inventory\"\nkm_addbinding J \"Toggle Inventory\"\n"
     "km_addbinding K \"Toggle Inventory\"\n"},
    {"default_overhead_keymap.lst", "km_addbinding C \"Center On Player\"\n"},
    {"default_keymap.lst", "km_addbinding H \"Look Center\"\nkm_addbinding W Forward\n"},
    {"default_soldier_keymap.lst", "km_addbinding Space Jump\nkm_addbinding Shift+A \"Use Item\"\n"
                                   "km_addbinding \"Left Mouse Button\" \"Weapon Fire\"\n"},
    {"default_vehicle_keymap.lst", "km_addbinding H \"Exit Vehicle\"\n"},
    {"default_ground_keymap.lst", "km_addbinding B Brake\n"},
    {"default_air_keymap.lst", "km_addbinding Y \"Flight Elevate\"\n"},
    {"default_betty_keymap.lst", "km_addbinding Y \"Weapon Fire\"\n"},
};

// The tests index this table with the mode constants and loop over it from 0 to 7, so its order
// must stay that of the modes.
const char* const kUserScripts[8] = {
    "user_global_keymap.lst",  "user_overhead_keymap.lst", "user_keymap.lst",     "user_soldier_keymap.lst",
    "user_vehicle_keymap.lst", "user_ground_keymap.lst",   "user_air_keymap.lst", "user_betty_keymap.lst",
};

// A file that is missing or cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A null map gives an empty list, so a missing map shows up as a difference in a comparison
// instead of a crash.
std::vector<std::pair<std::string, std::string>> Bindings(const KeyMap* map)
{
    std::vector<std::pair<std::string, std::string>> list;
    if (map != nullptr)
        map->ListBindings(list);
    return list;
}

class KeyMapUIPageTest : public FrontEndHarness {
protected:
    // The console the key-map scripts run through.
    CommandParser parser;

    void SetUp() override
    {
        FrontEndHarness::SetUp();
        // The scripts are opened by bare file name, so the test runs inside a directory of its own
        // and remembers where it came from. The base SetUp has to run first because the path is
        // built from the harness's directory.
        m_start = platform::CurrentDirectory();
        m_work = engine.directory.Path() + "/keymaps";
        platform::MakeDirectory(m_work);
        ASSERT_TRUE(platform::ChangeDirectory(m_work));
        for (const auto& [name, text] : kDefaultScripts)
            std::ofstream(name) << text;
        frontEndParts.joystick = &joystick;
        // The caller of the factory owns the page; the fixture keeps a borrowed pointer, valid as
        // long as the UI that holds the page. The factory and the joystick are in place before
        // Open starts the controller.
        frontEndParts.makeKeyMapUI = [this] {
            auto made = std::make_unique<KeyMapUIPage>(&joystick);
            page = made.get();
            return made;
        };
    }
    void TearDown() override
    {
        // The UI is destroyed while the harness, the joystick and the scripts' directory still
        // exist. The working directory belongs to the whole process, so it is put back at the end;
        // otherwise the next test would start in this one's directory.
        ui.reset();
        FrontEndHarness::TearDown();
        platform::ChangeDirectory(m_start);
    }

    // The controller on the offline empire page, the key maps loaded from the test's scripts, and the
    // window opened on its key-mapping tab.
    void Open()
    {
        Start();
        // The manager is shared by the whole process. Reloading before the window opens makes the
        // page's lists and working maps start from the scripts SetUp wrote, not from what an
        // earlier test left behind.
        ASSERT_TRUE(KeyMapManager::Instance()->ReloadKeymaps());
        ui->FindPopup("selectempireoffline");
        Frame();
        ui->OpenOptionsWindow(VideoOptionsUI::kKeyMapTab, true);
        Frame();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->IsPageVisible());
    }

    // For the Soldier mode this gives "VideoOptions.KeymapOptionsPage.SoldierModePage"; the mode's
    // lists and its PageData source are found below that path.
    static std::string ModePath(int mode)
    {
        return std::string("VideoOptions.KeymapOptionsPage.") + KeyMapUIPage::ModeName(mode) + "ModePage";
    }
    UIListbox* List(int mode, const char* name) const
    {
        return static_cast<UIListbox*>(ui->FindObject(ModePath(mode) + "." + name, UITypeListbox));
    }
    UIData* Row(int mode, const std::string& action) const
    {
        auto* rows =
            static_cast<UIDataSource*>(ui->FindObject(ModePath(mode) + ".PageData", UITypeDataSource));
        if (rows == nullptr)
            return nullptr;
        // Rows are matched by their action name. The returned item belongs to the data source, and
        // null stands for a missing source as well as for an action that is not listed.
        for (UIData* item : rows->GetItems()) {
            std::string name;
            if (item->GetPropertyNarrow("ActionName", name) && name == action)
                return item;
        }
        return nullptr;
    }
    // Needs the mode's data source to exist. An action that is not listed gives the number of
    // rows, one past the last valid index.
    int RowIndex(int mode, const std::string& action) const
    {
        auto* rows =
            static_cast<UIDataSource*>(ui->FindObject(ModePath(mode) + ".PageData", UITypeDataSource));
        const UIData* wanted = Row(mode, action);
        const auto& items = rows->GetItems();
        return static_cast<int>(std::find(items.begin(), items.end(), wanted) - items.begin());
    }
    // A missing row and an empty cell both read as "".
    std::string Cell(int mode, const std::string& action, const char* cell) const
    {
        std::string text;
        if (const UIData* item = Row(mode, action))
            item->GetPropertyNarrow(cell, text);
        return text;
    }
    std::string Cells(int mode, const std::string& action) const
    {
        return Cell(mode, action, "Key1") + "|" + Cell(mode, action, "Key2") + "|" +
               Cell(mode, action, "Key3");
    }
    std::string Status() const
    {
        auto* text =
            static_cast<UIText*>(ui->FindObject("VideoOptions.KeymapOptionsPage.StatusMessage", UITypeText));
        return text != nullptr ? UIWideToNarrow(text->GetLocalText()) : "<none>";
    }
    UICheckbox* Box(const std::string& path) const
    {
        return static_cast<UICheckbox*>(
            ui->FindObject("VideoOptions.KeymapOptionsPage." + path, UITypeCheckbox));
    }
    // The player clicks the mode's tab, then a row of one of its lists.
    void Pick(int mode, const std::string& action, const char* list = "CommandList")
    {
        const std::string tab =
            std::string("VideoOptions.KeymapOptionsPage.") + KeyMapUIPage::ModeName(mode) + "Tab";
        // The tab is clicked only when another mode is showing, so picking a row in the current
        // mode leaves the page otherwise as it is.
        if (page->CurrentMode() != mode) {
            ASSERT_TRUE(Press(tab));
        }
        const int row = RowIndex(mode, action);
        UIListbox* box = List(mode, list);
        ASSERT_NE(box, nullptr);
        box->ScrollToRow(row);
        // Apart from the last click by more than a double click's time.
        Frame(1000);
        // Rows are 20 pixels high, and the click aims at the middle of one. Row 12 in a list
        // scrolled by 100 gives 240 - 100 + 10 = 150. Without the scroll before it, a row further
        // down would lie outside the list's visible part.
        const int32_t y = (row * 20 - box->GetScrollLocation().y) + 10;
        ASSERT_TRUE(ClickAt(ModePath(mode) + "." + list, 20, y));
        ASSERT_EQ(page->SelectedRow(), row) << action;
    }
    // A click apart from the last one by more than a double click's time.
    bool Press(std::string_view path)
    {
        Frame(1000);
        return Click(path);
    }
    // A button of the front-end OK/Cancel dialog, and the button's own script, which hides the dialog (the
    // recording script engine runs no script).
    bool Answer(const char* button)
    {
        if (!Press(std::string("Dialogs.FrontendOKCancelDialog.") + button))
            return false;
        ui->HideDialog();
        return true;
    }
    // Keys, mouse and joystick as the controller's input routing hands them on.
    void Down(int32_t code) { ui->OnKeyDown(code, 0, false); }
    void Up(int32_t code) { ui->OnKeyUp(code, 0); }
    void Mouse(int32_t buttons, int32_t wheel = 0)
    {
        MouseState state;
        state.buttons = buttons;
        state.wheel = wheel;
        ui->OnMouseState(state);
    }
    // The event goes straight to the controller, without the fake joystick's own getters, which
    // report centred hats. For hats, the values are angles in hundredths of a degree and -1 means
    // centred.
    void Stick(int32_t kind, std::array<int32_t, 3> values, int32_t device = 0)
    {
        JoystickEvent event;
        event.device = device;
        event.kind = kind;
        for (int i = 0; i < 3; ++i)
            event.values[i] = values[i];
        ui->OnJoystickEvent(event);
    }
    // The player clicks "ChangeBinding", which also reaches the mouse as a held first button.
    void StartCapture()
    {
        ASSERT_TRUE(Press("VideoOptions.KeymapOptionsPage.ChangeBinding"));
        ASSERT_TRUE(page->IsCapturing());
        // While this button counts as held, it is not taken as the new key. A scenario that binds
        // a mouse button therefore sends Mouse(0) first and presses afterwards.
        Mouse(1);
    }
    // The manager's map, which the game uses, as opposed to page->WorkingMap, which holds the
    // edits until a save.
    KeyMap* Live(int mode) const { return KeyMapManager::Instance()->GetKeyMap(mode); }

    ScriptedJoystick joystick;
    KeyMapUIPage* page = nullptr;

private:
    std::string m_start;
    std::string m_work;
};

TEST_F(KeyMapUIPageTest, ListsEachModesBindingsFromTheShippedMarkupAndKeepsTheListsTogether)
{
    // The log must exist before Open, because the messages of interest appear while the markup is
    // loaded.
    testkit::CapturingUILog log;
    Open();
    EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
    EXPECT_EQ(Cells(KeyMapGlobal, "Toggle Overhead Map"), "M||");
    EXPECT_EQ(Cells(KeyMapGlobal, "Toggle Inventory"), "I|J|K");
    // Four keys: the first two, and the last in the third cell.
    EXPECT_EQ(Cells(KeyMapGlobal, "Toggle Help"), "F1|F2|F4");
    EXPECT_EQ(Cells(KeyMapSoldier, "Use Item"), "Shift+A||");
    EXPECT_EQ(page->CurrentMode(), KeyMapGlobal);
    EXPECT_TRUE(ui->IsKeyboardCaptured());

    // A mode tab shows only its own page.
    ASSERT_TRUE(Press("VideoOptions.KeymapOptionsPage.SoldierTab"));
    EXPECT_EQ(page->CurrentMode(), KeyMapSoldier);
    EXPECT_TRUE(Widget(ModePath(KeyMapSoldier))->IsVisible());
    EXPECT_FALSE(Widget(ModePath(KeyMapGlobal))->IsVisible());
    EXPECT_TRUE(Box("SoldierTab")->IsChecked());
    EXPECT_FALSE(Box("GlobalTab")->IsChecked());

    // A row of the second key list: the command list follows, the first key list lets go, column 2.
    Pick(KeyMapSoldier, "Jump", "KeyList2");
    EXPECT_EQ(page->SelectedColumn(), 2);
    EXPECT_EQ(List(KeyMapSoldier, "CommandList")->GetSelectedIndex(), RowIndex(KeyMapSoldier, "Jump"));
    EXPECT_EQ(List(KeyMapSoldier, "KeyList1")->GetSelectedIndex(), -1);
    EXPECT_EQ(Status(), "Jump");

    // A wheel turn toward the player over the first key list moves one row down there and in the commands.
    Pick(KeyMapSoldier, "Jump", "KeyList1");
    UIMessage wheel;
    wheel.type = UIMessageWheel;
    // One wheel notch is 120, and a negative value turns toward the player. The message goes
    // directly to the UI manager and carries a position, so the point has to lie inside the first
    // key list.
    wheel.wheel = -120;
    const UIRect rect = List(KeyMapSoldier, "KeyList1")->GetWorldRect();
    wheel.x = rect.left + 5;
    wheel.y = rect.top + 5;
    UIManager::Instance().ProcessMessage(wheel);
    const int next = RowIndex(KeyMapSoldier, "Jump") + 1;
    EXPECT_EQ(page->SelectedRow(), next);
    EXPECT_EQ(page->SelectedColumn(), 1);
    EXPECT_EQ(List(KeyMapSoldier, "CommandList")->GetSelectedIndex(), next);
    EXPECT_EQ(List(KeyMapSoldier, "KeyList1")->GetSelectedIndex(), next);
}

TEST_F(KeyMapUIPageTest, DeletingAKeyAsksFirstAndShiftsTheRemainingKeysLeft)
{
    Open();
    Pick(KeyMapGlobal, "Toggle Inventory", "KeyList1");
    ASSERT_TRUE(Press("VideoOptions.KeymapOptionsPage.DeleteBinding"));
    UIText* text = nullptr;
    UIWidget* ok = nullptr;
    UIWidget* cancel = nullptr;
    ASSERT_NE(ui->GetTopDialog(nullptr, &text, &ok, &cancel), nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(UIWideToNarrow(text->GetLocalText()), "Remove the key I from Toggle Inventory?");
    ASSERT_TRUE(Answer("Cancel"));
    EXPECT_EQ(Cells(KeyMapGlobal, "Toggle Inventory"), "I|J|K");
    EXPECT_FALSE(page->IsDirty());

    // No new Pick is needed: cancelling leaves the row and the key column selected.
    ASSERT_TRUE(Press("VideoOptions.KeymapOptionsPage.DeleteBinding"));
    ASSERT_TRUE(Answer("OK"));
    EXPECT_EQ(Cells(KeyMapGlobal, "Toggle Inventory"), "J|K|");
    EXPECT_TRUE(page->IsDirty());
    int action = -1;
    // The exact look-up with no modifiers finds nothing on the code of I, so the binding has gone
    // from the working map and not just from the displayed cell.
    EXPECT_FALSE(page->WorkingMap(KeyMapGlobal)->FindAction(23 /* I */, action, 0, true));
    // The live key maps are untouched until a save.
    EXPECT_TRUE(Live(KeyMapGlobal)->FindAction(23, action, 0, true));
}

TEST_F(KeyMapUIPageTest, SaveWritesEveryKeyMapThatTheManagerReadsBackAlsoOverAReadOnlyFile)
{
    Open();
    Pick(KeyMapGlobal, "Toggle Inventory", "KeyList1");
    ASSERT_TRUE(Press("VideoOptions.KeymapOptionsPage.DeleteBinding"));
    ASSERT_TRUE(Answer("OK"));
    // An older user file with other contents and no write permission. After the save it must hold
    // the working map's Y binding and nothing of the Q line, so the save has to replace the file
    // and not merely append to it or skip it.
    std::ofstream(kUserScripts[KeyMapAir]) << "km_addbinding Q \"Flight Lower\"\n";
    ASSERT_EQ(chmod(kUserScripts[KeyMapAir], 0444), 0);

    ASSERT_TRUE(page->Save());
    EXPECT_FALSE(page->IsDirty());
    // All eight files are written although one mode was edited. The live maps match the working
    // maps afterwards because a successful save makes the manager read the files again.
    for (int mode = 0; mode < 8; ++mode) {
        EXPECT_TRUE(platform::IsRegularFile(kUserScripts[mode])) << kUserScripts[mode];
        EXPECT_EQ(Bindings(Live(mode)), Bindings(page->WorkingMap(mode))) << mode;
    }
    EXPECT_EQ(ReadFile(kUserScripts[KeyMapAir]), "km_addbinding \"Y\" \"Flight Elevate\"\n");
    EXPECT_NE(ReadFile(kUserScripts[KeyMapGlobal]).find("km_addbinding \"J\" \"Toggle Inventory\"\n"),
              std::string::npos);
    int action = -1;
    EXPECT_FALSE(Live(KeyMapGlobal)->FindAction(23, action, 0, true));

    // A file that cannot be replaced: the others are written, the error names it, the edits stay pending.
    Pick(KeyMapGlobal, "Toggle Inventory", "KeyList1");
    ASSERT_TRUE(Press("VideoOptions.KeymapOptionsPage.DeleteBinding"));
    ASSERT_TRUE(Answer("OK"));
    ASSERT_TRUE(platform::RemoveFile(kUserScripts[KeyMapBetty]));
    // A directory under the file's name makes the write fail whatever the user's permissions are,
    // which a read-only flag alone would not guarantee.
    ASSERT_TRUE(platform::MakeDirectory(kUserScripts[KeyMapBetty]));
    EXPECT_FALSE(page->Save());
    EXPECT_TRUE(page->IsDirty());
    EXPECT_EQ(Status(), "The key map user_betty_keymap.lst could not be written.");
    EXPECT_EQ(ReadFile(kUserScripts[KeyMapGlobal]).find("\"J\""), std::string::npos);
    // The file on disk has already lost J, but a save with an error does not reload, so the live
    // map still has the binding.
    EXPECT_TRUE(Live(KeyMapGlobal)->FindAction(36 /* J */, action, 0, true)) << "not reloaded";
}

TEST_F(KeyMapUIPageTest, RestoringDefaultsThenRevertingLeavesTheFilesAndTheLiveMapsAsTheyWere)
{
    Open();
    Pick(KeyMapGlobal, "Toggle Inventory", "KeyList1");
    ASSERT_TRUE(Press("VideoOptions.KeymapOptionsPage.DeleteBinding"));
    ASSERT_TRUE(Answer("OK"));
    ASSERT_TRUE(page->Save());
    // Snapshots of the file and the live map after a real save that removed I. They differ from
    // the defaults, so a revert that wrongly kept the defaults would show up below.
    const std::string saved = ReadFile(kUserScripts[KeyMapGlobal]);
    const auto live = Bindings(Live(KeyMapGlobal));

    // Defaults on the key-mapping tab: the working maps hold the default scripts.
    ASSERT_TRUE(Press("VideoOptions.LoadSave.DefaultButton"));
    EXPECT_TRUE(page->IsDirty());
    EXPECT_EQ(Cells(KeyMapGlobal, "Toggle Inventory"), "I|J|K");
    // Close, and do not save.
    ASSERT_TRUE(Press("VideoOptions.CancelButton"));
    // Cancel in this dialog turns the saving down; the page then drops its edits and takes the
    // working maps back to the live ones.
    ASSERT_TRUE(Press("Dialogs.FrontendOKCancelDialog.Cancel"));
    EXPECT_FALSE(page->IsDirty());
    EXPECT_EQ(ReadFile(kUserScripts[KeyMapGlobal]), saved);
    EXPECT_EQ(Bindings(Live(KeyMapGlobal)), live);
    EXPECT_EQ(Bindings(page->WorkingMap(KeyMapGlobal)), live);
    // A km_ line run later reaches no working map of the page.
    EXPECT_EQ(KeyMapManager::Instance()->GetCommandTarget(), nullptr);
}

TEST_F(KeyMapUIPageTest, ChangeWithNoRowSelectedStartsNoCapture)
{
    Open();
    // A mode whose list holds no rows: nothing is selected there.
    auto* rows = static_cast<UIDataSource*>(ui->FindObject(ModePath(KeyMapBetty) + ".PageData", UITypeDataSource));
    ASSERT_NE(rows, nullptr);
    rows->Clear();
    ASSERT_TRUE(Press(std::string("VideoOptions.KeymapOptionsPage.") + KeyMapUIPage::ModeName(KeyMapBetty) + "Tab"));
    ASSERT_EQ(page->CurrentMode(), KeyMapBetty);
    ASSERT_EQ(page->SelectedRow(), -1);

    ASSERT_TRUE(Press("VideoOptions.KeymapOptionsPage.ChangeBinding"));
    EXPECT_FALSE(page->IsCapturing());
    // Eleven seconds is longer than the ten-second limit of a capture, so a countdown started by
    // mistake would have run out by now and left its mark.
    Frame(11000);
    EXPECT_FALSE(page->IsCapturing());
}

// Scan codes of the keys the capture scenarios press.
constexpr int32_t kScanEscape = 1;
constexpr int32_t kScanCtrl = 29;
constexpr int32_t kScanA = 30;
constexpr int32_t kScanS = 31;
constexpr int32_t kScanH = 35;
constexpr int32_t kScanShift = 42;
constexpr int32_t kScanY = 21;

// The scenarios compare the status with this text to decide which checks apply: a scenario that
// expects it must leave every working map as it was.
const char* const kRemapError = "The key was not changed.";
const char* const kChangeDone = "The key was changed.";
const char* const kWaiting = "Press the new key, mouse button or joystick button...";

class KeyMapCaptureTest;

// A capture on the first key cell of an action: the player's input after "ChangeBinding", the cell's text
// once the capture has ended 600 ms after that input, the status, and what the other modes' maps hold then.
struct CaptureCase {
    // Becomes part of the generated test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    int mode;
    const char* action;
    std::function<void(KeyMapCaptureTest&)> input;
    // Both the expected text of the first key cell and, in a scenario that succeeds, the key name
    // looked up in the working map.
    const char* cell;
    const char* status;
    // May be null, in which case no further checks run.
    std::function<void(KeyMapCaptureTest&)> check;
};

// The scenario functions are lambdas outside the class, so they cannot reach the base fixture's
// protected helpers. The using declarations make those helpers public here.
class KeyMapCaptureTest : public KeyMapUIPageTest, public ::testing::WithParamInterface<CaptureCase> {
public:
    using KeyMapUIPageTest::Cell;
    using KeyMapUIPageTest::Down;
    using KeyMapUIPageTest::Frame;
    using KeyMapUIPageTest::Mouse;
    using KeyMapUIPageTest::Stick;
    using KeyMapUIPageTest::Status;
    using KeyMapUIPageTest::Up;

    // The action the working map of the mode binds to the key name, or "" when none.
    std::string BoundTo(int mode, const std::string& key) const
    {
        uint8_t code = 0;
        int32_t modifiers = 0;
        int action = -1;
        std::string name;
        // The look-up is exact: "H" finds a binding without modifiers, and "Shift+A" needs the
        // Shift one. A name that does not parse also yields "".
        if (KeyMap::ParseKeyName(key, code, modifiers) &&
            page->WorkingMap(mode)->FindAction(code, action, modifiers, true))
            KeyMap::GetActionName(action, name);
        return name;
    }
    bool Capturing() const { return page->IsCapturing(); }
    // The pointer leaves "ChangeBinding", where a pressed mouse button would press it again.
    void PointerAway() { Send(UIMessageMouseMove, "VideoOptions.KeymapOptionsPage.StatusMessage"); }
    std::string FirstCell(int mode, const char* action) const { return Cell(mode, action, "Key1"); }
};

TEST_P(KeyMapCaptureTest, EndsWithTheCapturedKeyOrTheOldText)
{
    const CaptureCase& scenario = GetParam();
    Open();
    Pick(scenario.mode, scenario.action, "KeyList1");
    const std::string before = Cell(scenario.mode, scenario.action, "Key1");
    // Taken before the capture, while the working and live maps still hold the same scripts. The
    // copies therefore serve two checks: that a failed capture changed no working map, and that no
    // capture touches a live one.
    std::vector<std::vector<std::pair<std::string, std::string>>> maps;
    for (int mode = 0; mode < 8; ++mode)
        maps.push_back(Bindings(page->WorkingMap(mode)));

    StartCapture();
    scenario.input(*this);
    // 600 ms exceeds the 500 ms after which a capture closes once input has arrived. In the
    // scenario without input it completes the ten-second limit: 9000 + 400 + 600 = 10000 ms.
    Frame(600);
    EXPECT_FALSE(page->IsCapturing());
    EXPECT_EQ(Cell(scenario.mode, scenario.action, "Key1"), scenario.cell);
    EXPECT_EQ(Status(), scenario.status);
    if (std::string(scenario.status) == kRemapError) {
        EXPECT_FALSE(page->IsDirty());
        for (int mode = 0; mode < 8; ++mode)
            EXPECT_EQ(Bindings(page->WorkingMap(mode)), maps[mode]) << KeyMapUIPage::ModeName(mode);
    } else {
        EXPECT_TRUE(page->IsDirty());
        EXPECT_EQ(BoundTo(scenario.mode, scenario.cell), scenario.action);
        // A change moves the action to the new key, so the previous key must be free in this mode.
        EXPECT_EQ(BoundTo(scenario.mode, before), "") << "the old key stays bound";
    }
    if (scenario.check)
        scenario.check(*this);
    // The live maps wait for a save.
    for (int mode = 0; mode < 8; ++mode)
        EXPECT_EQ(Bindings(Live(mode)), maps[mode]) << KeyMapUIPage::ModeName(mode);
}

const CaptureCase kCaptureCases[] = {
    {"NothingFor10Seconds", KeyMapGlobal, "Toggle Overhead Map",
     [](KeyMapCaptureTest& t) {
         t.Frame(9000);
         EXPECT_TRUE(t.Capturing());
         EXPECT_EQ(t.Status(), kWaiting);
         t.Frame(400);
         EXPECT_TRUE(t.Capturing());
     },
     "M", kRemapError, nullptr},
    {"ShiftCtrlAGivesShiftA", KeyMapGlobal, "Toggle Overhead Map",
     [](KeyMapCaptureTest& t) {
         t.Down(kScanShift);
         t.Down(kScanCtrl);
         t.Down(kScanA);
         // Ctrl is left out of the text. A binding with two modifier bits is never matched by a
         // look-up, so the captured key keeps one modifier.
         EXPECT_EQ(t.FirstCell(KeyMapGlobal, "Toggle Overhead Map"), "Shift+A");
     },
     "Shift+A", kChangeDone, nullptr},
    {"ASWhileAIsHeld", KeyMapGlobal, "Toggle Overhead Map",
     [](KeyMapCaptureTest& t) {
         t.Down(kScanA);
         t.Down(kScanS);
         // The cell shows both held keys while the capture runs, but two ordinary keys do not form
         // a key name. The capture therefore ends with the error and the cell goes back to M.
         EXPECT_EQ(t.FirstCell(KeyMapGlobal, "Toggle Overhead Map"), "A+S");
     },
     "M", kRemapError, nullptr},
    {"ReleasedKeyLeavesTheName", KeyMapGlobal, "Toggle Overhead Map",
     [](KeyMapCaptureTest& t) {
         t.Down(kScanShift);
         t.Down(kScanA);
         // Letting the keys go must not wipe the captured text, or a short press would be
         // forgotten before the 500 ms have passed.
         t.Up(kScanA);
         t.Up(kScanShift);
     },
     "Shift+A", kChangeDone, nullptr},
    {"EscapeEndsAfter500ms", KeyMapGlobal, "Toggle Overhead Map",
     [](KeyMapCaptureTest& t) {
         t.Down(kScanEscape);
         // Escape is not offered as a key: the cell keeps its old text and the capture closes 500
         // ms later, here 400 + 100.
         EXPECT_EQ(t.FirstCell(KeyMapGlobal, "Toggle Overhead Map"), "M");
         t.Frame(400);
         EXPECT_TRUE(t.Capturing());
         t.Frame(100);
         EXPECT_FALSE(t.Capturing());
     },
     "M", kRemapError, nullptr},
    {"StartingClickIsNotCaptured", KeyMapGlobal, "Toggle Overhead Map",
     [](KeyMapCaptureTest& t) {
         // The held button of the click on "ChangeBinding" comes again: still not captured, and the
         // countdown is not shortened.
         t.Mouse(1);
         // Longer than the 500 ms that follow a captured input, so a capture that had taken the
         // held button would have closed by now.
         t.Frame(600);
         EXPECT_TRUE(t.Capturing());
         EXPECT_EQ(t.FirstCell(KeyMapGlobal, "Toggle Overhead Map"), "M");
         t.PointerAway();
         t.Mouse(0);
         t.Mouse(2);
         t.Mouse(0);
     },
     "Mouse Button 2", kChangeDone, nullptr},
    {"AButtonPressedOverChangeBindingIsCaptured", KeyMapGlobal, "Toggle Overhead Map",
     [](KeyMapCaptureTest& t) {
         // The pointer still rests on "ChangeBinding": the click there is the button to bind, and the
         // button it presses does not start the capture again.
         t.Mouse(0);
         t.Mouse(1);
         t.Mouse(0);
         EXPECT_EQ(t.FirstCell(KeyMapGlobal, "Toggle Overhead Map"), "Left Mouse Button");
     },
     "Left Mouse Button", kChangeDone, nullptr},
    {"ButtonAndWheelTogetherGiveTheWheel", KeyMapGlobal, "Toggle Overhead Map",
     [](KeyMapCaptureTest& t) {
         t.PointerAway();
         t.Mouse(0);
         // Button and wheel arrive in the same mouse state, and the wheel takes precedence. -120
         // is one notch toward the player, hence "Mouse Wheel Down".
         t.Mouse(1, -120);
         t.Mouse(0);
     },
     "Mouse Wheel Down", kChangeDone, nullptr},
    {"DiagonalHatIsIgnored", KeyMapGlobal, "Toggle Overhead Map",
     [](KeyMapCaptureTest& t) {
         // 4500 is 45 degrees, between up and right, and names no single direction. 9000 is 90
         // degrees on the first hat and becomes "Joystick POV1 Right". The 600 ms between them
         // show that the diagonal does not start the closing countdown.
         t.Stick(JoystickEvent::kHats, {4500, -1, -1});
         t.Frame(600);
         EXPECT_TRUE(t.Capturing());
         EXPECT_EQ(t.FirstCell(KeyMapGlobal, "Toggle Overhead Map"), "M");
         t.Stick(JoystickEvent::kHats, {9000, -1, -1});
     },
     "Joystick POV1 Right", kChangeDone, nullptr},
    {"SameKeyAgain", KeyMapHud, "Look Center", [](KeyMapCaptureTest& t) { t.Down(kScanH); }, "H", kRemapError,
     nullptr},
    {"SoldierFreesHudNotVehicle", KeyMapSoldier, "Jump", [](KeyMapCaptureTest& t) { t.Down(kScanH); }, "H",
     kChangeDone,
     [](KeyMapCaptureTest& t) {
         // The default scripts bind H in both modes. HUD is an ancestor of Soldier and loses the
         // key; Vehicle is not on that line and keeps it. The working map and the list cell must
         // agree in both cases.
         EXPECT_EQ(t.BoundTo(KeyMapHud, "H"), "");
         EXPECT_EQ(t.FirstCell(KeyMapHud, "Look Center"), "");
         EXPECT_EQ(t.BoundTo(KeyMapVehicle, "H"), "Exit Vehicle");
         EXPECT_EQ(t.FirstCell(KeyMapVehicle, "Exit Vehicle"), "H");
     }},
    {"GlobalFreesAllButBetty", KeyMapGlobal, "Toggle Overhead Map", [](KeyMapCaptureTest& t) { t.Down(kScanY); },
     "Y", kChangeDone,
     [](KeyMapCaptureTest& t) {
         // Y is bound in Air and in Betty. Air lies below Global and gives the key up, whereas
         // Betty stands apart and keeps it.
         EXPECT_EQ(t.BoundTo(KeyMapAir, "Y"), "");
         EXPECT_EQ(t.FirstCell(KeyMapAir, "Flight Elevate"), "");
         EXPECT_EQ(t.BoundTo(KeyMapBetty, "Y"), "Weapon Fire");
     }},
    {"GlobalFreesTheHudAndVehicleKey", KeyMapGlobal, "Toggle Overhead Map",
     [](KeyMapCaptureTest& t) { t.Down(kScanH); }, "H", kChangeDone,
     [](KeyMapCaptureTest& t) {
         // A single capture can free a key in several modes at once: H goes from HUD and from
         // Vehicle.
         EXPECT_EQ(t.BoundTo(KeyMapHud, "H"), "");
         EXPECT_EQ(t.BoundTo(KeyMapVehicle, "H"), "");
     }},
};

INSTANTIATE_TEST_SUITE_P(Scenarios, KeyMapCaptureTest, ::testing::ValuesIn(kCaptureCases),
                         [](const ::testing::TestParamInfo<CaptureCase>& info) { return info.param.name; });

// The device views on the keyboard, mouse and joystick, and their settings.
class KeyMapDeviceViewTest : public KeyMapUIPageTest {
protected:
    static constexpr const char* kKeys = "KeyboardPage.";
    // Key("Row5.K8") leads to "VideoOptions.KeymapOptionsPage.KeyboardPage.Row5.K8".
    UICheckbox* Key(const std::string& path) const { return Box(kKeys + path); }
    // "checked@opacity:tooltip" of a key box.
    std::string Shows(UICheckbox* box) const
    {
        if (box == nullptr)
            return "<none>";
        std::ostringstream text;
        text << (box->IsChecked() ? "on" : "off") << "@" << box->GetOpacity() << ":"
             << UIWideToNarrow(box->GetTooltip());
        return text.str();
    }
    void Mode(int mode)
    {
        ASSERT_TRUE(Press(std::string("VideoOptions.KeymapOptionsPage.") + KeyMapUIPage::ModeName(mode) + "Tab"));
        ASSERT_EQ(page->CurrentMode(), mode);
    }
    UISliderbar* Slider(const std::string& path) const
    {
        return static_cast<UISliderbar*>(
            ui->FindObject("VideoOptions.KeymapOptionsPage." + path, UITypeSliderbar));
    }
};

TEST_F(KeyMapDeviceViewTest, KeyboardShowsOwnRelatedAndShiftedBindings)
{
    Open();
    Mode(KeyMapSoldier);
    // A key bound only in the Global mode, and one bound in the HUD mode: the nearest ancestor's action.
    EXPECT_EQ(Shows(Key("Row5.K8")), "on@0.5:Toggle Overhead Map");
    // The box of H. The Vehicle mode binds this key too, but it is not an ancestor of Soldier, so
    // the HUD action is the one shown.
    EXPECT_EQ(Shows(Key("Row4.K7")), "on@0.5:Look Center");
    EXPECT_EQ(Shows(Key("Row6.K3")), "on@1:Jump");
    EXPECT_EQ(Shows(Key("Row4.K2")), "off@0.5:");

    // Shift ticked: the box of "A" shows the binding of Shift+A; others lose theirs.
    ASSERT_TRUE(Press("VideoOptions.KeymapOptionsPage.KeyboardPage.Mode.Shift"));
    EXPECT_EQ(Shows(Key("Row4.K2")), "on@1:Use Item");
    EXPECT_EQ(Shows(Key("Row6.K3")), "off@0.5:");
    // A second click clears the tick, so the mode loop below sees the bindings without a modifier.
    ASSERT_TRUE(Press("VideoOptions.KeymapOptionsPage.KeyboardPage.Mode.Shift"));
    EXPECT_EQ(Shows(Key("Row4.K2")), "off@0.5:");

    // A Ground key is seen from its ancestors, not from a sibling or a cousin.
    const std::pair<int, const char*> ground[] = {
        {KeyMapVehicle, "on@0.5:Brake"}, {KeyMapHud, "on@0.5:Brake"},   {KeyMapGlobal, "on@0.5:Brake"},
        {KeyMapAir, "off@0.5:"},         {KeyMapSoldier, "off@0.5:"},   {KeyMapGround, "on@1:Brake"},
        {KeyMapBetty, "off@0.5:"},
    };
    for (const auto& [mode, shows] : ground) {
        Mode(mode);
        EXPECT_EQ(Shows(Key("Row5.K6")), shows) << KeyMapUIPage::ModeName(mode);
    }
}

TEST_F(KeyMapDeviceViewTest, ClickingAKeyBoxSelectsItsActionOrStaysUnchecked)
{
    Open();
    Mode(KeyMapSoldier);
    // No action lies on this key. A click normally ticks a checkbox, so the page has to take the
    // tick back, and the mode must not change.
    ASSERT_TRUE(Press("VideoOptions.KeymapOptionsPage.KeyboardPage.Row4.K2"));
    EXPECT_FALSE(Key("Row4.K2")->IsChecked());
    EXPECT_EQ(page->CurrentMode(), KeyMapSoldier);

    // The Global action seen from the Soldier mode.
    ASSERT_TRUE(Press("VideoOptions.KeymapOptionsPage.KeyboardPage.Row5.K8"));
    EXPECT_EQ(page->CurrentMode(), KeyMapGlobal);
    EXPECT_EQ(page->SelectedRow(), RowIndex(KeyMapGlobal, "Toggle Overhead Map"));
    EXPECT_EQ(List(KeyMapGlobal, "CommandList")->GetSelectedIndex(), RowIndex(KeyMapGlobal, "Toggle Overhead Map"));
    EXPECT_TRUE(Widget(ModePath(KeyMapGlobal))->IsVisible());
    // The same box now shows a binding of the current mode, so it goes from half to full opacity.
    EXPECT_EQ(Shows(Key("Row5.K8")), "on@1:Toggle Overhead Map");
}

TEST_F(KeyMapDeviceViewTest, MouseViewShowsButtonsAndTheSensitivityRoundTrips)
{
    Open();
    Mode(KeyMapSoldier);
    ASSERT_TRUE(Press("VideoOptions.KeymapOptionsPage.MouseCheckbox"));
    // The device views are numbered: 1 is the mouse, 2 the first joystick and 3 the second.
    EXPECT_EQ(page->ShownDeviceView(), 1);
    EXPECT_TRUE(Widget("VideoOptions.KeymapOptionsPage.MousePage")->IsVisible());
    EXPECT_FALSE(Widget("VideoOptions.KeymapOptionsPage.KeyboardPage")->IsVisible());
    EXPECT_EQ(Shows(Box("MousePage.M1")), "on@1:Weapon Fire");
    EXPECT_EQ(Shows(Box("MousePage.MDown")), "off@0.5:");

    UserOptions* options = ui->GetUserOptions();
    ASSERT_NE(options, nullptr);
    // The slider's ends stand for 0.2 and 3.0: loading 3.0 puts it at 1000, and saving it at 0
    // stores 0.2.
    options->SetMouseSensitivity(3.0f);
    page->LoadDeviceOptions();
    UISliderbar* slider = Slider("MousePage.MouseSensitivitySlider");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetValue(), 1000);
    EXPECT_FALSE(page->IsDirty()) << "loading is no edit";
    slider->SetValue(0, false);
    page->SaveDeviceOptions();
    EXPECT_NEAR(options->Current().mouseSensitivity, 0.2f, 1e-6);
}

TEST_F(KeyMapDeviceViewTest, JoystickViewsKeepEachSticksSettingsAndShowTwentyButtons)
{
    // One button more than the view has labels for. Button 20 still gets its text, and the markup
    // has no box for a twenty-first.
    joystick.buttons = 21;
    Open();
    const std::string layout = "VideoOptions.KeymapOptionsPage.JoystickPage.JoyLayout.";
    ASSERT_TRUE(Press("VideoOptions.KeymapOptionsPage.Joy1Checkbox"));
    EXPECT_EQ(page->ShownDeviceView(), 2);
    EXPECT_TRUE(Widget("VideoOptions.KeymapOptionsPage.JoystickPage")->IsVisible());
    EXPECT_FALSE(Widget(layout + "Shifted")->IsVisible()) << "no shift button";
    auto* last = static_cast<UIText*>(ui->FindObject(layout + "Normal.J20Text", UITypeText));
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->IsVisible());
    EXPECT_EQ(UIWideToNarrow(last->GetLocalText()), "Button 20");
    EXPECT_EQ(ui->FindObject(layout + "Normal.J21", UITypeCheckbox), nullptr);

    auto* reverse = static_cast<UICheckbox*>(ui->FindObject(layout + "ReversePilotChecked", UITypeCheckbox));
    auto* sensitivity =
        static_cast<UISliderbar*>(ui->FindObject(layout + "JoystickSensitivitySlider", UITypeSliderbar));
    ASSERT_NE(reverse, nullptr);
    ASSERT_NE(sensitivity, nullptr);
    ASSERT_TRUE(Press(layout + "ReversePilotChecked"));
    ASSERT_TRUE(reverse->IsChecked());
    sensitivity->SetValue(700, true);
    EXPECT_TRUE(page->IsDirty());

    // The second stick has a shift button and its own settings.
    joystick.shiftButton = true;
    // Changed before the click, since the page lays out the stick's buttons when its view is
    // shown. With four buttons, the text of the fifth must be hidden.
    joystick.buttons = 4;
    ASSERT_TRUE(Press("VideoOptions.KeymapOptionsPage.Joy2Checkbox"));
    EXPECT_EQ(page->ShownDeviceView(), 3);
    EXPECT_TRUE(Widget(layout + "Shifted")->IsVisible());
    EXPECT_FALSE(Widget(layout + "Normal.J5Text")->IsVisible());
    EXPECT_FALSE(reverse->IsChecked());
    // Both sticks share one slider widget, so a page that did not swap the values would still show
    // the first stick's 700.
    EXPECT_NE(sensitivity->GetValue(), 700);
    sensitivity->SetValue(100, true);

    ASSERT_TRUE(Press("VideoOptions.KeymapOptionsPage.Joy1Checkbox"));
    // Nothing has been saved yet: the first stick's tick and its 700 come back from the values the
    // page keeps for each stick.
    EXPECT_TRUE(reverse->IsChecked());
    EXPECT_EQ(sensitivity->GetValue(), 700);
    page->SaveDeviceOptions();
    const OptionSettings& saved = ui->GetUserOptions()->Current();
    EXPECT_TRUE(saved.joystickReversePilot[0]);
    EXPECT_FALSE(saved.joystickReversePilot[1]);
    // The slider maps 0 to 1000 onto 0.4 to 3.0. 700 gives 1.82 + 0.4 = 2.22 for the first stick,
    // and 100 gives 0.26 + 0.4 = 0.66 for the second.
    EXPECT_NEAR(saved.joystickSensitivity[0], 700 * 0.0026f + 0.4f, 1e-4);
    EXPECT_NEAR(saved.joystickSensitivity[1], 100 * 0.0026f + 0.4f, 1e-4);
}


// The keyboard view drawn on the OpenGL device the way the program draws the UI, and read back.
class KeyMapDeviceViewGlTest : public KeyMapDeviceViewTest {
protected:
    // The size of the screen and of the frame read back. Pixels are addressed with kWidth as the
    // row length, so the device and the draw call must both use these values.
    static constexpr uint32_t kWidth = 1024, kHeight = 768;
    // A bound key box's fill: the shipped key-box style's checked face.
    static constexpr uint32_t kFill = 0x1E7F74;

    void SetUp() override
    {
        device = testkit::MakeGlScreen(kWidth, kHeight);
        ASSERT_TRUE(device);
        ASSERT_NO_FATAL_FAILURE(testkit::AddShippedFontImages(engine));
        ASSERT_NO_FATAL_FAILURE(stages.emplace());
        // The render core gets its device before the base fixture sets up the front end. TearDown
        // goes the other way: the UI is released while the device is still set, and the core's
        // plain pointer is cleared before the device member is destroyed.
        RenderCore::Get()->SetDevice(device.get());
        KeyMapDeviceViewTest::SetUp();
    }
    void TearDown() override
    {
        KeyMapDeviceViewTest::TearDown();
        RenderCore::Get()->SetDevice(nullptr);
    }
    std::vector<uint32_t> Draw()
    {
        Frame();
        return testkit::DrawUIFrame(*device, kWidth, kHeight, platform::kClearTarget | platform::kClearZBuffer)
            .pixels;
    }
    // The colour over `beneath` at the opacity.
    static uint32_t Over(uint32_t beneath, uint32_t colour, double opacity)
    {
        uint32_t mixed = 0;
        // Each of the three colour channels is blended and rounded by itself, and the top byte
        // stays zero. Over black at 0.5, 0x1E7F74 becomes 15, 64 and 58, which is 0x0F403A.
        for (int shift : {0, 8, 16}) {
            const double channel =
                testkit::Channel(beneath, shift) * (1.0 - opacity) + testkit::Channel(colour, shift) * opacity;
            mixed |= uint32_t(std::lround(channel)) << shift;
        }
        return mixed;
    }

    std::unique_ptr<platform::GlDevice> device;
    std::optional<testkit::ShippedStageList> stages;
};

TEST_F(KeyMapDeviceViewGlTest, ABoundKeyBoxIsDrawnAtFullOpacityAndARelatedOneAtHalf)
{
    Open();
    Mode(KeyMapSoldier);
    UICheckbox* bound = Key("Row6.K3");
    UICheckbox* related = Key("Row5.K8");
    ASSERT_EQ(Shows(bound), "on@1:Jump");
    ASSERT_EQ(Shows(related), "on@0.5:Toggle Overhead Map");
    const std::vector<uint32_t> shown = Draw();
    // What lies under the two boxes.
    bound->SetVisible(false);
    related->SetVisible(false);
    // The half-opaque box mixes with the page behind it, so the expected colour depends on that
    // background. Drawing the same frame without the boxes supplies it pixel by pixel.
    const std::vector<uint32_t> beneath = Draw();
    bound->SetVisible(true);
    related->SetVisible(true);
    ASSERT_EQ(shown.size(), size_t(kWidth) * kHeight);
    ASSERT_EQ(beneath.size(), shown.size());

    // A pixel of each box's fill beside its label.
    for (const auto& [box, opacity] : {std::pair{bound, 1.0}, std::pair{related, 0.5}}) {
        const UIRect rect = box->GetWorldRect();
        // One pixel in from the box's top left corner, in an image stored row by row: a corner at
        // left 20, top 10 gives 11 * 1024 + 21 = 11285.
        const size_t at = size_t(rect.top + 1) * kWidth + size_t(rect.left + 1);
        const uint32_t expected = Over(beneath[at], kFill, opacity);
        // The tolerance of 3 allows for the device rounding its blending differently from Over.
        EXPECT_TRUE(testkit::Near(shown[at], expected, 3))
            << opacity << std::hex << " " << shown[at] << " for " << expected;
    }
}

} // namespace
