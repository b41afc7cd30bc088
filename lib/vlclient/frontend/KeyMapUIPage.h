// The key-mapping tab of the options window: eight working key maps, one per control mode, shown as
// binding lists, edited by capturing a new key or deleting one, written to the user's key-map scripts;
// and the keyboard, mouse and joystick views with the mouse and joystick settings.
#pragma once

#include "ui/core/UIEventCallback.h"
#include "ui/core/UIPage.h"
#include "utils/UIString.h"
#include "vlclient/frontend/KeyMapUI.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Joystick;
class KeyMap;
class KeyMapManager;
class UIButton;
class UICheckbox;
class UIData;
class UIDataSource;
class UIListbox;
class UIScrollbar;
class UISliderbar;
class UIText;
class UIWidget;
class UserOptions;

// Made by the options window and attached to its "KeymapOptionsPage" page. It never edits the live key
// maps: it edits copies, and a save writes the scripts and has the key-map manager load them again.
class KeyMapUIPage final : public KeyMapUI, public UIEventCallback {
public:
    static constexpr int kModeCount = 8;
    // A capture waits this long for input, and ends this long after the last captured input.
    static constexpr int32_t kCaptureWaitMs = 10000;
    static constexpr int32_t kCaptureSettleMs = 500;
    // Positions of each joystick layout.
    static constexpr int kJoystickPositions = 20;
    static constexpr int kJoysticks = 3;

    // The mode names, by key-map id: "Global", "Overhead", "HUD", "Soldier", "Vehicle", "Ground", "Air",
    // "Betty".
    static const char* ModeName(int mode);
    // The mode's parent in the mode tree, or -1.
    static int ParentMode(int mode);

    // The joystick whose buttons and hats the views show and capture (null: none). The key-map manager,
    // the string map and the option store are reached through their owners.
    explicit KeyMapUIPage(Joystick* joystick = nullptr);
    ~KeyMapUIPage() override;
    KeyMapUIPage(const KeyMapUIPage&) = delete;
    KeyMapUIPage& operator=(const KeyMapUIPage&) = delete;

    // PageHandler.
    void Attach(UIPage* page) override;
    void Detach() override;
    // Runs the capture's countdown.
    void Update(uint32_t milliseconds) override;

    // KeyMapUI.
    bool IsPageVisible() const override;
    void OnKeyDown(uint8_t code, int32_t modifiers) override;
    void OnKeyUp(uint8_t code, int32_t modifiers) override;
    void OnMouseInput(const MouseState& state) override;
    void OnJoystickInput(const JoystickEvent& event) override;
    bool Save() override;
    bool Delete() override;
    bool Reload() override;
    bool Revert() override;
    bool RestoreDefaults() override;
    void LoadDeviceOptions() override;
    void SaveDeviceOptions() override;
    bool IsDirty() const override { return m_dirty; }

    // UIEventCallback.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnCheckboxSet(UIWidget* widget) override;
    void OnListboxSelectionChanged(UIWidget* widget) override;
    void OnListboxDoubleClick(UIWidget* widget) override;
    void OnSliderbarChanged(UIWidget* widget) override;
    void OnScrollbarChanged(UIWidget* widget) override;

    // The working map of a mode (null before the first load), the current mode, the selected cell.
    KeyMap* WorkingMap(int mode) const;
    int CurrentMode() const { return m_currentMode; }
    int SelectedRow() const { return m_row; }
    int SelectedColumn() const { return m_column; }
    bool IsCapturing() const { return m_countdown >= 1; }
    // The device view shown: 0 keyboard, 1 mouse, 2 + j joystick j.
    int ShownDeviceView() const { return m_deviceView; }

    // Fills the current mode's rows from its working map.
    void FillBindings();
    void SelectMode(int mode);
    // The keyboard key boxes over the current map, with the modifier selection.
    void RefreshKeyboardView();
    void RefreshMouseView();
    void RefreshJoystickView(int joystick);
    void RefreshJoystickBindings(int joystick);

private:
    struct ModeWidgets {
        UICheckbox* tab = nullptr;
        UIPage* page = nullptr;
        UIDataSource* rows = nullptr;
        UIListbox* commands = nullptr;
        UIListbox* keys1 = nullptr;
        UIListbox* keys2 = nullptr;
        UIScrollbar* scroll = nullptr;
    };
    // The three layouts of the joystick view, position i standing for button or hat direction i.
    struct JoystickLayout {
        std::array<UICheckbox*, kJoystickPositions> boxes{};
        std::array<UIText*, kJoystickPositions> texts{};
        UIPage* page = nullptr;
    };

    // Defined here: the devices' part of the page, in a file of its own, uses it too.
    template <class Widget> Widget* Find(UIPage* parent, const std::string& path, int typeId)
    {
        return parent != nullptr ? static_cast<Widget*>(parent->GetObjectFromPath(path, typeId)) : nullptr;
    }
    void Listen(UIWidget* widget);
    void AttachDeviceViews();
    void LocalizeRows(UIDataSource* rows);
    // The page and every page above it are visible.
    bool IsShownOnScreen() const;
    // The tab came into view: the working maps from the live ones unless edited, the keyboard taken.
    void ShowPage();
    void LoadKeymaps();
    void SyncSelection(UIListbox* changed);
    void SelectRows(UIListbox* changed);
    void SetCapture(bool on);
    void StartCapture();
    bool CanEditSelection(bool deletion);
    void RefreshButtons();
    UIData* SelectedItem() const;
    // "key2" in column 2, "key1" otherwise.
    const char* TargetCell() const;
    void SetTargetCellText(const UIString& text);
    UIString TargetCellText() const;
    void ShowStatus(const char* key);
    void ShowStatusText(const UIString& text);
    void ClearKeyCell(UIDataSource* rows, const std::string& actionName, const std::string& keyName);
    void ConfirmDelete();
    void DeleteSelectedBinding();
    void ForgetDialog();
    bool WriteKeymap(int mode);

    // Capture.
    void SetCapturedKeyName(const std::string& name);
    std::string BuildCapturedKeyName() const;
    bool ApplyCapturedBinding(const std::string& oldName, const std::string& newName);
    void FreeKey(int mode, uint8_t code, int32_t modifiers);
    void ShowJoystickViewIfNeeded(int joystick);

    // Device views.
    void ShowDeviceView(int index, UICheckbox* box, UIWidget* view);
    void RefreshKeyBoxes(const std::vector<UICheckbox*>& boxes);
    void RefreshShownDeviceView();
    bool ShowBinding(UICheckbox* box, KeyMap* map, uint8_t code);
    bool ShowRelatedBinding(UICheckbox* box, int mode, uint8_t code, bool up, bool down);
    void RefreshJoystickLayout(JoystickLayout& layout, int joystick, int kind);
    void SelectActionByName(UICheckbox* box);
    void SetModifierSelection(int32_t selection);
    void StoreShownJoystickSettings();
    void ShowJoystickSettings(int joystick);
    bool IsKeyBox(UIWidget* widget) const;

    KeyMapManager* Manager() const;
    UserOptions* Options() const;

    Joystick* m_joystick = nullptr;
    UIPage* m_page = nullptr;
    UIWidget* m_windowPage = nullptr;
    std::vector<UIWidget*> m_listened;
    bool m_dirty = false;
    int m_column = 0;
    int m_row = -1;
    bool m_inSelection = false;
    uint8_t m_selectedCode = 0;
    int32_t m_selectedModifiers = 0;
    int32_t m_selectedAction = 0;

    UIText* m_status = nullptr;
    UIButton* m_deleteButton = nullptr;
    UIButton* m_changeButton = nullptr;
    std::array<ModeWidgets, kModeCount> m_modes{};
    int m_currentMode = -1;
    // The current lists and rows: mode 0's after attach, the selected mode's after the first SelectMode.
    UIPage* m_currentPage = nullptr;
    UIDataSource* m_currentRows = nullptr;
    UIListbox* m_currentCommands = nullptr;
    UIListbox* m_currentKeys1 = nullptr;
    UIListbox* m_currentKeys2 = nullptr;
    UIScrollbar* m_currentScroll = nullptr;
    KeyMap* m_currentMap = nullptr;

    int32_t m_countdown = 0;
    int32_t m_mouseSuppression = 0;
    UIString m_savedCellText;
    std::array<uint8_t, 256> m_pressed{};
    uint32_t m_lastUpdate = 0;
    UIWidget* m_dialogOk = nullptr;
    UIWidget* m_dialogCancel = nullptr;
    std::array<std::unique_ptr<KeyMap>, kModeCount> m_maps;

    // Device views.
    int m_deviceView = 0;
    UIWidget* m_shownView = nullptr;
    UICheckbox* m_keyboardBox = nullptr;
    UICheckbox* m_mouseBox = nullptr;
    std::array<UICheckbox*, kJoysticks> m_joystickBoxes{};
    UIPage* m_keyboardView = nullptr;
    UIPage* m_mouseView = nullptr;
    UIPage* m_joystickView = nullptr;
    std::array<UICheckbox*, 3> m_modifierBoxes{};
    int32_t m_modifierSelection = 0;
    std::vector<UICheckbox*> m_keyboardKeys;
    std::vector<UICheckbox*> m_mouseKeys;
    JoystickLayout m_normal;
    JoystickLayout m_shifted;
    JoystickLayout m_hats;
    bool m_hasNormal = false;
    bool m_hasShifted = false;
    bool m_hasHats = false;
    UIText* m_joystickName = nullptr;
    UICheckbox* m_joystickReverse = nullptr;
    UISliderbar* m_joystickSensitivity = nullptr;
    int m_lastJoystick = 0;
    std::array<uint8_t, kJoysticks> m_reversePilot{};
    std::array<int32_t, kJoysticks> m_sensitivity{};
    // "FreelookCheck", "InvertMouseCheck", "SmoothingCheck", "SteerCheck", "ReversePilotCheck".
    std::array<UICheckbox*, 5> m_mouseChecks{};
    // "MouseSensitivitySlider", "MouseSteerSensitivitySlider", "MouseAutoCenterSlider".
    std::array<UISliderbar*, 3> m_mouseSliders{};
};
