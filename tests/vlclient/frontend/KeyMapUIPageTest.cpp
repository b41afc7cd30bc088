// The key-mapping tab from the shipped markup, in the options window of the UI controller, over key maps
// loaded from small scripts of the test's own: the binding lists, deletion, saving and reverting the
// key-map files, the capture of a new key through the controller's input routing on a fake clock, and the
// keyboard, mouse and joystick views with their settings.
#include "vlclient/frontend/KeyMapUIPage.h"
#include "platform/sys/FileSystem.h"
#include "testkit/ui/CapturingUILog.h"
#include "testkit/vlclient/FrontEndHarness.h"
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

#include <fstream>
#include <map>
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
    const char* GetButtonName(int32_t, int32_t button) override
    {
        names = "Button " + std::to_string(button + 1);
        return button < buttons ? names.c_str() : nullptr;
    }
    bool IsButtonDown(int32_t) override { return false; }
    bool HasShiftButton(int32_t) override { return shiftButton; }
    bool IsShiftDown() override { return false; }
    int32_t GetMaxButtonIds() override { return 20; }
    int32_t GetButtonId(int32_t device, int32_t button, bool shifted) override
    {
        const int32_t id = device * 4 + button + (shifted ? 10 : 0);
        return button < buttons && id < 20 ? id : -1;
    }
    int32_t GetMaxPovIds() override { return 3; }
    int32_t GetPovId(int32_t device, int32_t hat) override { return hat < hats && device == 0 ? hat : -1; }
    int32_t AnswerZero(int32_t) override { return 0; }
    int32_t GetSlider(int32_t) override { return 0; }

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

const char* const kUserScripts[8] = {
    "user_global_keymap.lst",  "user_overhead_keymap.lst", "user_keymap.lst",     "user_soldier_keymap.lst",
    "user_vehicle_keymap.lst", "user_ground_keymap.lst",   "user_air_keymap.lst", "user_betty_keymap.lst",
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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
        m_start = platform::CurrentDirectory();
        m_work = engine.directory.Path() + "/keymaps";
        platform::MakeDirectory(m_work);
        ASSERT_TRUE(platform::ChangeDirectory(m_work));
        for (const auto& [name, text] : kDefaultScripts)
            std::ofstream(name) << text;
        frontEndParts.joystick = &joystick;
        frontEndParts.makeKeyMapUI = [this] {
            auto made = std::make_unique<KeyMapUIPage>(&joystick);
            page = made.get();
            return made;
        };
    }
    void TearDown() override
    {
        ui.reset();
        FrontEndHarness::TearDown();
        platform::ChangeDirectory(m_start);
    }

    // The controller on the offline empire page, the key maps loaded from the test's scripts, and the
    // window opened on its key-mapping tab.
    void Open()
    {
        Start();
        ASSERT_TRUE(KeyMapManager::Instance()->ReloadKeymaps());
        ui->FindPopup("selectempireoffline");
        Frame();
        ui->OpenOptionsWindow(VideoOptionsUI::kKeyMapTab, true);
        Frame();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->IsPageVisible());
    }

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
        for (UIData* item : rows->GetItems()) {
            std::string name;
            if (item->GetPropertyNarrow("ActionName", name) && name == action)
                return item;
        }
        return nullptr;
    }
    int RowIndex(int mode, const std::string& action) const
    {
        auto* rows =
            static_cast<UIDataSource*>(ui->FindObject(ModePath(mode) + ".PageData", UITypeDataSource));
        const UIData* wanted = Row(mode, action);
        const auto& items = rows->GetItems();
        return static_cast<int>(std::find(items.begin(), items.end(), wanted) - items.begin());
    }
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
        if (page->CurrentMode() != mode) {
            ASSERT_TRUE(Press(tab));
        }
        const int row = RowIndex(mode, action);
        UIListbox* box = List(mode, list);
        ASSERT_NE(box, nullptr);
        box->ScrollToRow(row);
        // Apart from the last click by more than a double click's time.
        Frame(1000);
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
        Mouse(1);
    }
    KeyMap* Live(int mode) const { return KeyMapManager::Instance()->GetKeyMap(mode); }

    ScriptedJoystick joystick;
    KeyMapUIPage* page = nullptr;

private:
    std::string m_start;
    std::string m_work;
};

TEST_F(KeyMapUIPageTest, ListsEachModesBindingsFromTheShippedMarkupAndKeepsTheListsTogether)
{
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

    ASSERT_TRUE(Press("VideoOptions.KeymapOptionsPage.DeleteBinding"));
    ASSERT_TRUE(Answer("OK"));
    EXPECT_EQ(Cells(KeyMapGlobal, "Toggle Inventory"), "J|K|");
    EXPECT_TRUE(page->IsDirty());
    int action = -1;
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
    std::ofstream(kUserScripts[KeyMapAir]) << "km_addbinding Q \"Flight Lower\"\n";
    ASSERT_EQ(chmod(kUserScripts[KeyMapAir], 0444), 0);

    ASSERT_TRUE(page->Save());
    EXPECT_FALSE(page->IsDirty());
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
    ASSERT_TRUE(platform::MakeDirectory(kUserScripts[KeyMapBetty]));
    EXPECT_FALSE(page->Save());
    EXPECT_TRUE(page->IsDirty());
    EXPECT_EQ(Status(), "The key map user_betty_keymap.lst could not be written.");
    EXPECT_EQ(ReadFile(kUserScripts[KeyMapGlobal]).find("\"J\""), std::string::npos);
    EXPECT_TRUE(Live(KeyMapGlobal)->FindAction(36 /* J */, action, 0, true)) << "not reloaded";
}

TEST_F(KeyMapUIPageTest, RestoringDefaultsThenRevertingLeavesTheFilesAndTheLiveMapsAsTheyWere)
{
    Open();
    Pick(KeyMapGlobal, "Toggle Inventory", "KeyList1");
    ASSERT_TRUE(Press("VideoOptions.KeymapOptionsPage.DeleteBinding"));
    ASSERT_TRUE(Answer("OK"));
    ASSERT_TRUE(page->Save());
    const std::string saved = ReadFile(kUserScripts[KeyMapGlobal]);
    const auto live = Bindings(Live(KeyMapGlobal));

    // Defaults on the key-mapping tab: the working maps hold the default scripts.
    ASSERT_TRUE(Press("VideoOptions.LoadSave.DefaultButton"));
    EXPECT_TRUE(page->IsDirty());
    EXPECT_EQ(Cells(KeyMapGlobal, "Toggle Inventory"), "I|J|K");
    // Close, and do not save.
    ASSERT_TRUE(Press("VideoOptions.CancelButton"));
    ASSERT_TRUE(Press("Dialogs.FrontendOKCancelDialog.Cancel"));
    EXPECT_FALSE(page->IsDirty());
    EXPECT_EQ(ReadFile(kUserScripts[KeyMapGlobal]), saved);
    EXPECT_EQ(Bindings(Live(KeyMapGlobal)), live);
    EXPECT_EQ(Bindings(page->WorkingMap(KeyMapGlobal)), live);
    // A km_ line run later reaches no working map of the page.
    EXPECT_EQ(KeyMapManager::Instance()->GetCommandTarget(), nullptr);
}

} // namespace
