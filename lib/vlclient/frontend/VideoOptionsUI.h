// The options window: key-mapping, video, sound and general tabs over the user option store, and the
// panel that saves, loads, deletes and resets named configurations.
#pragma once

#include "vlclient/frontend/DisplayModeList.h"
#include "vlclient/frontend/OptionSettings.h"
#include "vlclient/hud/HUDWindow.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class KeyMapUI;
class KeyMapManager;
class UIButton;
class UICheckbox;
class UIDataSource;
class UIDropdownbox;
class UIImage;
class UIListbox;
class UIPage;
class UISliderbar;
class UIText;
class UITextbox;
class UserOptions;

// What the window makes and reads beside its page; each has a default for the running program.
struct VideoOptionsServices {
    // Makes the key-mapping page when the markup has its tab page; null (or a null page) leaves the tab
    // without one.
    std::function<std::unique_ptr<KeyMapUI>()> makeKeyMapUI;
    // The display modes the resolution list is built from; by default the renderer's adapter 0.
    std::function<std::vector<DisplayModeSize>()> displayModes;
};

// Bound once to the root page's child page "VideoOptions", hidden; the UI controller opens it at a tab. The
// controls edit the option store's current values at once; closing without saving can restore the copy
// taken when the window opened.
class VideoOptionsUI : public HUDWindow {
public:
    static constexpr int32_t kKeyMapTab = 0;
    static constexpr int32_t kVideoTab = 1;
    static constexpr int32_t kSoundTab = 2;
    static constexpr int32_t kGeneralTab = 3;
    static constexpr int32_t kNoTab = 4;
    // The preset whose detailed video controls the player may change.
    static constexpr int32_t kCustomPreset = 4;

    explicit VideoOptionsUI(VideoOptionsServices services = {});
    ~VideoOptionsUI() override;

    // UIEventCallback.
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnCheckboxSet(UIWidget* widget) override;
    void OnDropdownboxSelectionChanged(UIWidget* widget) override;
    void OnListboxSelectionChanged(UIWidget* widget) override;
    void OnListboxDoubleClick(UIWidget* widget) override;
    void OnSliderbarChanged(UIWidget* widget) override;
    void OnTextboxChanged(UIWidget* widget) override;

    // HUDWindow.
    bool Attach(UIPage* page) override;
    void Detach() override;
    // The window wants the keyboard exactly while it is shown.
    void OnInputModeChanged(bool keyboardWanted) override;

    // The per-frame hook while the window is shown, with the timer's milliseconds.
    virtual void Update(uint32_t milliseconds);
    // Unless the window is shown: keeps a backup of the options, shows the background of the front end or
    // of the game, selects the tab and shows the window.
    virtual void Open(int32_t tab, bool frontEnd);
    // The key-mapping page, or null.
    virtual KeyMapUI* GetKeyMapUI() { return m_keyMapUI.get(); }

    // Tab 0..3: its box checked and its page shown, the others cleared and hidden.
    void SelectTab(int32_t tab);
    int32_t GetCurrentTab() const { return m_currentTab; }
    bool IsFrontEnd() const { return m_frontEnd; }
    bool IsChanged() const { return m_changed; }

    // Controls from the store and back.
    void FillVideoPage();
    void ReadVideoPage();
    void FillSoundPage();
    void ReadSoundPage();
    void FillGeneralPage();
    void ReadGeneralPage();

private:
    // The controls of the video tab, and of the sound and general tabs.
    struct VideoControls;
    struct OtherTabControls;

    UserOptions* Store() const;
    KeyMapManager* KeyMaps() const;
    void Register(UIWidget* widget);
    template <class Widget> Widget* Find(UIPage* parent, const char* path, int typeId, bool listen);
    void AttachVideoPage();
    void AttachSoundPage();
    void BuildResolutionList();
    void SelectVideoSubTab(bool advanced);
    // Enabled at full opacity under the custom preset, else disabled at half.
    void ApplyCustomOnly(bool custom);
    // A gamma slider's value into the store, at once, while the display runs full screen.
    void ApplyGammaSlider(UserOptions& store, UISliderbar* slider);

    // The configuration commands.
    void SaveConfiguration();
    void ListConfigurations();
    void LoadSelectedConfiguration();
    void DeleteSelectedConfiguration();
    void DeleteConfiguration();
    void RestoreTabDefaults();
    void ShowHelp();
    void Cancel();
    void CloseSaveOnExitDialog(bool save);
    void ForgetSaveOnExitDialog();
    // The name in the box, checked as a configuration name; false (and the reason shown) when refused.
    bool CheckedBoxName(std::u16string& name);
    void ShowStatus(const char* text);
    void SetKeyMapUserName(const std::u16string& name);
    void EnableLoadDialogButtons();

    VideoOptionsServices m_services;
    std::unique_ptr<KeyMapUI> m_keyMapUI;
    // The key-mapping page handler is attached to its page.
    bool m_keyMapAttached = false;
    int32_t m_currentTab = kNoTab;
    bool m_frontEnd = false;
    bool m_changed = false;
    std::vector<UIWidget*> m_registered;

    std::array<UICheckbox*, 4> m_tabBoxes{};
    std::array<UIPage*, 4> m_tabPages{};
    UIButton* m_helpButton = nullptr;
    UIButton* m_cancelButton = nullptr;
    UIImage* m_gameBackground = nullptr;
    UIImage* m_frontendBackground = nullptr;
    UIButton* m_saveButton = nullptr;
    UIButton* m_loadButton = nullptr;
    UIButton* m_deleteButton = nullptr;
    UIButton* m_defaultButton = nullptr;
    UITextbox* m_nameBox = nullptr;
    UIText* m_statusText = nullptr;

    UIPage* m_loadDialog = nullptr;
    UIListbox* m_loadList = nullptr;
    UIButton* m_loadCancel = nullptr;
    UIButton* m_loadOk = nullptr;
    UIButton* m_loadDelete = nullptr;
    UIImage* m_loadBackground = nullptr;
    UIImage* m_loadFrontendBackground = nullptr;

    UIWidget* m_exitDialogOk = nullptr;
    UIWidget* m_exitDialogCancel = nullptr;

    std::unique_ptr<VideoControls> m_video;
    std::unique_ptr<OtherTabControls> m_other;
};
