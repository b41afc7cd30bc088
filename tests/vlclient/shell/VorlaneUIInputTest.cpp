// The UI controller's input routing over its real key maps (bindings from a default script in a temporary
// working directory) and the UI library: mouse buttons, wheel and motion scaling, joystick buttons, hats and
// slider, keyboard actions, the key-binding page, and typed text reaching a text box loaded from markup.
#include "platform/sys/FileSystem.h"
#include "testkit/TempDir.h"
#include "testkit/vlclient/StillClientObject.h"
#include "testkit/vlclient/VorlaneUIFixture.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITextbox.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "utils/Joystick.h"
#include "utils/Timer.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/frontend/KeyMapUI.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/shell/InputDevices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testkit::VorlaneUIJournal;

// The key maps' context: one avatar whose stack is the global key map alone.
class KeyMapObjects final : public GameObjectServices {
public:
    void StartObservingEvent(GameObjectObserver*, int32_t) override {}
    void StopObservingEvent(GameObjectObserver*, int32_t) override {}
    void StartObservingObject(GameObjectObserver*, GameObject*, int32_t) override {}
    void StopObservingObject(GameObjectObserver*, GameObject*, int32_t) override {}
    bool IsKindOf(GameObject* object, int32_t) override { return object != nullptr; }
    ClientGameObject* GetClientObject(GameObject* object) override
    {
        return reinterpret_cast<ClientGameObject*>(object);
    }
    std::span<const int32_t> GetActiveStack(ClientGameObject*) override { return stack; }
    std::vector<int32_t> stack{KeyMapGlobal};
};

// The controlled object: an avatar that records the mouse states it is given.
class RecordingAvatar final : public testkit::StillClientObject {
public:
    bool IsKindOf(int32_t kind) override { return kind == 1; }
    void OnMouseLook(const MouseState& input) override { looks.push_back(input); }
    void OnMoveInput(Joystick&) override { ++moves; }
    std::vector<MouseState> looks;
    int moves = 0;
};

// Device 0 and 1 with four buttons each (global ids 0..3 and 4..7) and two hats (ids 0, 1 and 2, 3 beyond
// the three hat ids: -1).
class FakeJoystick final : public Joystick {
public:
    int32_t GetDeviceCount() override { return 2; }
    int32_t GetCurrentDevice() override { return current; }
    const char* GetDeviceName(int32_t) override { return "Stick"; }
    bool Update(int32_t device) override
    {
        current = device;
        return true;
    }
    bool HasChanged(uint32_t) override { return true; }
    int32_t SetAxisScale(int32_t device, float) override { return device; }
    int32_t SetInvertY(int32_t device, bool) override { return device; }
    bool AnswerTrue() override { return true; }
    int32_t GetX(int32_t) override { return 0; }
    int32_t GetY(int32_t) override { return 0; }
    int32_t GetZ(int32_t) override { return 0; }
    int32_t GetRx(int32_t) override { return 0; }
    int32_t GetRy(int32_t) override { return 0; }
    int32_t GetRz(int32_t) override { return 0; }
    int32_t GetPovCount(int32_t) override { return 2; }
    int32_t GetPov(int32_t) override { return -1; }
    bool IsPovCentered(int32_t) override { return true; }
    int32_t GetButtonCount(int32_t) override { return 4; }
    const char* GetButtonName(int32_t, int32_t) override { return nullptr; }
    bool IsButtonDown(int32_t) override { return false; }
    bool HasShiftButton(int32_t) override { return false; }
    bool IsShiftDown() override { return false; }
    int32_t GetMaxButtonIds() override { return 20; }
    int32_t GetButtonId(int32_t device, int32_t button, bool) override { return device * 4 + button; }
    int32_t GetMaxPovIds() override { return 3; }
    int32_t GetPovId(int32_t device, int32_t hat) override
    {
        const int32_t id = device * 2 + hat;
        return id < 3 ? id : -1;
    }
    int32_t AnswerZero(int32_t) override { return 0; }
    int32_t GetSlider(int32_t) override { return 0; }
    int32_t current = 0;
};

class RecordingKeyMapUI final : public KeyMapUI {
public:
    explicit RecordingKeyMapUI(VorlaneUIJournal& journal) : m_journal(journal) {}
    bool IsPageVisible() const override { return visible; }
    void OnKeyDown(uint8_t code, int32_t modifiers) override { Note("down", code, modifiers); }
    void OnKeyUp(uint8_t code, int32_t modifiers) override { Note("up", code, modifiers); }
    void OnMouseInput(const MouseState& state) override { Note("mouse", state.buttons, 0); }
    void OnJoystickInput(const JoystickEvent& event) override { Note("joystick", event.kind, 0); }
    void Attach(UIPage*) override {}
    void Detach() override {}
    void Update(uint32_t) override {}
    bool Save() override { return true; }
    bool Delete() override { return true; }
    bool Reload() override { return true; }
    bool Revert() override { return true; }
    bool RestoreDefaults() override { return true; }
    void LoadDeviceOptions() override {}
    void SaveDeviceOptions() override {}
    bool IsDirty() const override { return false; }
    bool visible = true;

private:
    void Note(const char* what, int a, int b)
    {
        m_journal.push_back(std::string("keymapui ") + what + " " + std::to_string(a) + " " +
                            std::to_string(b));
    }
    VorlaneUIJournal& m_journal;
};

// Bindings of the global key map: the mouse's first button, wheel, the stick's first button and hat, and
// two keyboard keys.
constexpr const char* kGlobalKeyMap = "km_addbinding \"Mouse Button 1\" \"Radar Increase\"\n"
                                      "km_addbinding \"Mouse Wheel Up\" \"Zoom In\"\n"
                                      "km_addbinding \"Mouse Wheel Down\" \"Zoom Out\"\n"
                                      "km_addbinding \"Joystick Button 1\" \"Use Quickslot 1\"\n"
                                      "km_addbinding \"Joystick Button 5\" \"Use Quickslot 5\"\n"
                                      "km_addbinding \"Joystick POV1 Up\" \"Squad Msg 1\"\n"
                                      "km_addbinding \"Joystick POV1 Right\" \"Squad Msg 2\"\n"
                                      "km_addbinding \"Joystick POV1 Down\" \"Squad Msg 3\"\n"
                                      "km_addbinding M \"Toggle Overhead Map\"\n"
                                      "km_addbinding C \"Open Chat\"\n"
                                      "km_addbinding Tab \"Toggle Inventory\"\n";
constexpr int32_t kScanM = 50;
constexpr int32_t kScanTab = 15;

class VorlaneUIInputTest : public testkit::VorlaneUIFixture {
protected:
    void SetUp() override
    {
        VorlaneUIFixture::SetUp();
        m_start = platform::CurrentDirectory();
        platform::ChangeDirectory(m_dir.Path());
        m_dir.Write("default_global_keymap.lst", kGlobalKeyMap);
        // The file database indexes the working directory when it is made.
        DatabaseManager::Destroy();
        KeyMapManager::SetInstanceServices({&m_keyObjects, nullptr});
        parts.joystick = &joystick;
    }
    void TearDown() override
    {
        VorlaneUIFixture::TearDown();
        KeyMapManager::Destroy();
        KeyMapManager::SetInstanceServices({});
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_start);
    }

    // The controller with the avatar in control of the key maps and the game.
    VorlaneUI& MakeInGame()
    {
        Make();
        KeyMapManager::Instance()->NotifyObjectChanged(
            ControlledObjectChangedEvent(reinterpret_cast<GameObject*>(&m_avatarToken), nullptr));
        parts.game->controlled = &avatar;
        return *ui;
    }

    // Opens "Login" with the routing value and runs two frames, so that the cursor shown by the first
    // render counts in the second frame's routing.
    void Route(const char* wantsInput, bool cursor = true)
    {
        UIPage* page = ui->FindPopup("Login");
        page->SetProperty("WantsInput", MakeWideString(wantsInput));
        page->SetProperty("ShowCursor", MakeWideString(cursor ? "true" : "false"));
        ui->Update();
        ui->Update();
    }

    // The actions the game saw since the mark, as numbers.
    std::vector<int> ActionsSince(size_t mark) const
    {
        std::vector<int> actions;
        const std::string prefix = "game OnActionPressed ";
        for (const std::string& line : JournalSince(mark))
            if (line.rfind(prefix, 0) == 0)
                actions.push_back(std::stoi(line.substr(prefix.size())));
        return actions;
    }

    void SetOption(const char* key, const char* value)
    {
        ui->GetUserOptions()->CommandCallback(0, {"setoption", key, value});
    }

    CommandParser parser;
    FakeJoystick joystick;
    RecordingAvatar avatar;

private:
    testkit::TempDir m_dir;
    std::string m_start;
    KeyMapObjects m_keyObjects;
    int m_avatarToken = 0;
};

TEST_F(VorlaneUIInputTest, MouseButtonsAndWheelPressTheirKeysOnceAndOnlyForTheGame)
{
    MakeInGame();
    Route("False");
    ASSERT_FALSE(ui->UIGetsMouse());
    KeyMapManager& keys = *KeyMapManager::Instance();

    size_t mark = parts.journal.size();
    ui->OnMouseState({1, 0, 0, 0});
    ui->OnMouseState({1, 0, 0, 0}); // still held: no second action
    EXPECT_TRUE(keys.IsKeyDown(0xFF));
    ui->OnMouseState({0, 0, 0, 120});
    EXPECT_FALSE(keys.IsKeyDown(0xFF));
    ui->OnMouseState({0, 0, 0, 240}); // the wheel turning on keeps its key held
    ui->OnMouseState({0, 0, 0, 0});
    EXPECT_FALSE(keys.IsKeyDown(0xF7));
    ui->OnMouseState({0, 0, 0, -120});
    EXPECT_EQ(ActionsSince(mark), (std::vector<int>{61, 107, 108}));

    // While the UI has the mouse a press does nothing, and its release still goes out.
    Route("Mouse");
    ASSERT_TRUE(ui->UIGetsMouse());
    mark = parts.journal.size();
    ui->OnMouseState({1, 0, 0, 120});
    EXPECT_FALSE(keys.IsKeyDown(0xFF));
    EXPECT_FALSE(keys.IsKeyDown(0xF7));
    EXPECT_EQ(ActionsSince(mark), std::vector<int>{});
}

TEST_F(VorlaneUIInputTest, CursorAccelerationAbove250CountsPerSecond)
{
    ReleaseInput(); // no input devices, no system pointer: the motion moves the UI's own pointer
    Make();
    ClientOptions::Global().clientFlags |= kClientMouseExclusive;
    Route("Mouse");
    ASSERT_TRUE(ui->UIGetsMouse());
    struct Row {
        int32_t dx;
        int32_t moved; // at 0.1 s a frame
    };
    // 250 counts per second unscaled, 500 doubled, 5000 nearly three times.
    const Row rows[] = {{10, 10}, {25, 25}, {50, 100}, {-50, -100}, {500, 1450}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dx);
        Timer::Instance()->SetFrameSeconds(0.1f);
        UIManager::Instance().SetMouseLocation({2000, 300});
        UIPage* root = ui->GetRootPage();
        root->SetSize({4000, 600});
        ui->OnMouseState({0, row.dx, 0, 0});
        EXPECT_EQ(UIManager::Instance().GetMouseLocation().x, 2000 + row.moved);
    }
    // A zero frame time does not divide by zero: the motion counts as very fast.
    Timer::Instance()->SetFrameSeconds(0.0f);
    UIManager::Instance().SetMouseLocation({2000, 300});
    ui->OnMouseState({0, 1, 0, 0});
    EXPECT_EQ(UIManager::Instance().GetMouseLocation().x, 2003);
}

TEST_F(VorlaneUIInputTest, GameMouseIsScaledSmoothedAndInverted)
{
    MakeInGame();
    Route("False");
    ASSERT_TRUE(ui->GameGetsMouse());
    SetOption("mouse sensitivity", "2.0");
    ui->OnMouseState({0, 3, -4, 0});
    ASSERT_EQ(avatar.looks.size(), 1u);
    EXPECT_EQ(avatar.looks[0], (MouseState{0, 6, -8, 0}));

    SetOption("mouse sensitivity", "1.0");
    SetOption("mouse smooth", "true");
    SetOption("mouse invert", "true");
    ui->OnMouseState({0, 10, 10, 0});
    ui->OnMouseState({0, 0, 0, 0});
    ui->OnMouseState({0, -7, 0, 0});
    ASSERT_EQ(avatar.looks.size(), 4u);
    EXPECT_EQ(avatar.looks[1], (MouseState{0, 5, -5, 0}));
    EXPECT_EQ(avatar.looks[2], (MouseState{0, 2, -2, 0}));
    EXPECT_EQ(avatar.looks[3], (MouseState{0, -2, -1, 0})); // halved toward zero
    SetOption("mouse smooth", "false");
    ui->OnMouseState({0, 1, 0, 0});
    EXPECT_EQ(ui->GetSmoothedX(), 0);

    // The free camera takes the motion and turns the buttons into its forward and back keys.
    parts.camera->mode = 0;
    const size_t before = avatar.looks.size();
    ui->OnMouseState({3, 5, 5, 0});
    EXPECT_EQ(parts.camera->keys, (std::vector<int32_t>{0x148, 0x150}));
    EXPECT_EQ(avatar.looks.size(), before);
}

TEST_F(VorlaneUIInputTest, JoystickButtonsHatsAndSlider)
{
    MakeInGame();
    Route("False");
    KeyMapManager& keys = *KeyMapManager::Instance();

    size_t mark = parts.journal.size();
    ui->OnJoystickEvent({0, JoystickEvent::kButtons, {0b1, 0, 0}});
    ui->OnJoystickEvent({0, JoystickEvent::kButtons, {0b1, 0, 0}}); // held
    // Buttons of the second device never press a key.
    ui->OnJoystickEvent({1, JoystickEvent::kButtons, {0b1, 0, 0}});
    EXPECT_FALSE(keys.IsKeyDown(0xD4 + 4));
    EXPECT_EQ(ActionsSince(mark), (std::vector<int>{33}));
    ui->OnJoystickEvent({0, JoystickEvent::kButtons, {0, 0, 0}});
    EXPECT_FALSE(keys.IsKeyDown(0xD4));

    struct HatRow {
        int32_t value;
        std::vector<int> actions; // up 94, right 95, down 96
    };
    const HatRow hats[] = {
        {0, {94}}, {4500, {94, 95}}, {9000, {95}}, {13500, {95, 96}}, {36000, {94}}, {-1, {}}, {40000, {}},
    };
    for (const HatRow& row : hats) {
        SCOPED_TRACE(row.value);
        mark = parts.journal.size();
        ui->OnJoystickEvent({0, JoystickEvent::kHats, {row.value, -1, -1}});
        EXPECT_EQ(ActionsSince(mark), row.actions);
    }

    struct SliderRow {
        int32_t value;
        int action;
    };
    const SliderRow sliders[] = {{0, 91}, {32767, 87}, {32768, 86}, {65535, 81}};
    for (const SliderRow& row : sliders) {
        mark = parts.journal.size();
        ui->OnJoystickEvent({0, JoystickEvent::kSliders, {row.value, 0, 0}});
        EXPECT_EQ(ActionsSince(mark), std::vector<int>{row.action}) << row.value;
    }

    ui->OnJoystickEvent({0, JoystickEvent::kAxes, {0, 0, 0}});
    EXPECT_EQ(avatar.moves, 1);
}

TEST_F(VorlaneUIInputTest, KeyActionsComeFromUncapturedScanCodes)
{
    MakeInGame();
    Route("Shared");
    ASSERT_TRUE(ui->GameGetsKeyboard());
    KeyMapManager& keys = *KeyMapManager::Instance();

    size_t mark = parts.journal.size();
    ui->OnKeyDown(kScanM, 0, false);
    ui->OnKeyInput(kScanM, 0, false);
    EXPECT_TRUE(ui->IsMapViewShown());
    ui->OnKeyInput(kScanM, 0, true); // a repeat runs nothing
    ui->OnKeyInput(0, 'm', false);   // nor does the typed character
    ui->OnKeyUp(kScanM, 0);
    EXPECT_EQ(ActionsSince(mark), (std::vector<int>{74}));
    EXPECT_FALSE(keys.IsKeyDown(kScanM));

    // A captured keyboard still presses the key but runs no action.
    ui->SetKeyboardCaptured(true);
    ui->Update();
    mark = parts.journal.size();
    ui->OnKeyDown(kScanM, 0, false);
    ui->OnKeyInput(kScanM, 0, false);
    EXPECT_TRUE(keys.IsKeyDown(kScanM));
    EXPECT_EQ(ActionsSince(mark), std::vector<int>{});
    ui->OnKeyUp(kScanM, 0);
    ui->SetKeyboardCaptured(false);
    ui->Update();

    // A character the camera uses counts as captured; one it hands back changed runs nothing either.
    parts.camera->consumeKeys = true;
    EXPECT_EQ(ui->RouteKeyInput(kScanM, 'm', false), 'm');
    EXPECT_EQ(parts.camera->keys.back(), 'm');
    EXPECT_EQ(ActionsSince(mark), std::vector<int>{});
}

TEST_F(VorlaneUIInputTest, TheKeyBindingPageTakesKeysMouseAndJoystickWhileItWaits)
{
    MakeInGame();
    Route("False");
    RecordingKeyMapUI page(parts.journal);
    parts.videoOptions->keyMapUI = &page;
    ui->FindPopup("VideoOptions");
    ui->Update();

    size_t mark = parts.journal.size();
    ui->OnKeyDown(kScanM, 0, false);
    ui->OnKeyUp(kScanM, 0);
    ui->OnMouseState({2, 0, 0, 0});
    ui->OnJoystickEvent({0, JoystickEvent::kButtons, {1, 0, 0}});
    std::vector<std::string> seen;
    for (const std::string& line : JournalSince(mark))
        if (line.rfind("keymapui", 0) == 0)
            seen.push_back(line);
    EXPECT_EQ(seen, (std::vector<std::string>{"keymapui down 50 0", "keymapui up 50 0", "keymapui mouse 2 0",
                                              "keymapui joystick 2 0"}));
    // The joystick event went to the page alone.
    EXPECT_FALSE(KeyMapManager::Instance()->IsKeyDown(0xD4));

    page.visible = false;
    mark = parts.journal.size();
    ui->OnKeyDown(kScanM, 0, false);
    EXPECT_EQ(JournalSince(mark), std::vector<std::string>{});
}

TEST_F(VorlaneUIInputTest, TypedTextReachesTheFocusedTextBoxAndTabMovesOn)
{
    std::string markup = testkit::kVorlaneRootMarkup;
    markup.insert(markup.rfind("</Page>"),
                  "<Page name='Entry' Visible='false' WantsInput='True'>"
                  "<Textbox name='User' Size='200,14'/>"
                  "<Textbox name='Password' Location='0,20' Size='200,14'/></Page>\n");
    parts.files.Add("ui_root.ui", markup);
    MakeInGame();
    UIPage* entry = ui->FindPopup("Entry");
    ASSERT_NE(entry, nullptr);
    ui->Update();
    ui->Update();
    ASSERT_TRUE(ui->UIGetsKeyboard());
    ASSERT_FALSE(ui->GameGetsKeyboard());
    auto* user = static_cast<UITextbox*>(ui->FindObject("Entry.User", UITypeTextbox));
    auto* password = static_cast<UITextbox*>(ui->FindObject("Entry.Password", UITypeTextbox));
    ASSERT_TRUE(user && password);
    ui->GetRootPage()->SetFocusChild(entry);
    entry->SetFocusChild(user);

    const size_t mark = parts.journal.size();
    auto type = [this](int32_t scanCode, int32_t character) {
        ui->OnKeyDown(scanCode, character, false);
        ui->OnKeyInput(scanCode, character, false);
        if (scanCode != 0)
            ui->OnKeyUp(scanCode, 0);
    };
    type(0, 'a');
    type(0, 'b');
    type(kScanTab, 0); // bound to "Toggle Inventory", but the UI used it
    type(0, 'm');
    EXPECT_EQ(user->GetLocalText(), u"ab");
    EXPECT_EQ(password->GetLocalText(), u"m");
    EXPECT_EQ(ActionsSince(mark), std::vector<int>{});
}

} // namespace
