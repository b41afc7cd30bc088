// The options window: its widgets, tabs, configuration panel and load dialog, and the sound and general
// tabs; the video tab's controls are in VideoOptionsVideoTab.cpp.
#include "vlclient/frontend/VideoOptionsUI.h"

#include "platform/sys/FileSystem.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIString.h"
#include "ui/core/UIText.h"
#include "ui/core/UITextbox.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIDropdownbox.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIListbox.h"
#include "ui/widgets/UISliderbar.h"
#include "utils/AsciiCase.h"
#include "utils/TextConversion.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/frontend/KeyMapUI.h"
#include "vlclient/frontend/OptionsServices.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/frontend/VideoOptionsControls.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/VorlaneUI.h"

#include <algorithm>
#include <string>

namespace {

// Runs the options window as a go-between for the page's widgets and the UserOptions store. Attach
// looks the widgets up and registers the window on them; Open takes a backup of the store and
// shows the page, and OnShow fills the widgets from the store. Edits set m_changed; volume and
// gamma sliders reach the store at once, while the sound and general boxes wait for
// SaveConfiguration to read them back. Cancel closes an unchanged window directly and otherwise
// asks first, and declining restores the backup. Key mappings take the same steps through
// m_keyMapUI, which has its own dirty state and revert.
constexpr const char* kTabBoxes[4] = {"KeymapCheckbox", "VideoCheckbox", "SoundCheckbox", "OptionsCheckbox"};
// Runs parallel to kTabBoxes: the same index is the tab number in SelectTab, m_currentTab and the
// first four help topics.
constexpr const char* kTabPages[4] = {"KeymapOptionsPage", "VideoOptionsPage", "SoundOptionsPage",
                                      "GeneralOptionsPage"};
// The fifth entry is the general topic that ShowHelp falls back to when m_currentTab is outside 0
// to 3.
constexpr const char* kHelpTopics[5] = {"OptionsKeymap", "OptionsVideo", "OptionsSound", "OptionsOther",
                                        "Options"};
// In the order of the music switches.
constexpr const char* kMusicBoxes[OptionSettings::kMusicSwitches] = {
    "SoundSanctuary",      "SoundShuttle",         "SoundSOI",          "SoundSOIWarning",
    "SoundSOICombat",      "SoundTemperate",       "SoundDesert",       "SoundArctic",
    "SoundVolcanic",       "SoundTemperateCombat", "SoundDesertCombat", "SoundArcticCombat",
    "SoundVolcanicCombat", "SoundVictory",         "SoundLoss",         "SoundPromotion",
};
// FillGeneralPage and ReadGeneralPage address these boxes by position, so a change of order here
// must be made in both.
constexpr const char* kGeneralBoxes[5] = {"AlwaysRunCheck", "HeadBobEnabledCheck", "ShowEjectedCasingsCheck",
                                          "ExclamationHelp", "RadarAutoCheck"};
constexpr const char* kDefaultConfiguration = "default";
// SaveConfiguration puts this in the name box in place of "default", so the file the store builds
// its defaults from is not overwritten by a player's settings.
constexpr const char* kRenamedDefault = "userdefault";
// The save-on-exit dialog: OK and Cancel, in the front end's look or the game's.
constexpr uint32_t kDialogOkCancel = 0x2;
// Combined with the OK and Cancel bit: the save-on-exit dialog is opened with 0x3 from the front
// end and with 0x2 in the game.
constexpr uint32_t kDialogFrontEnd = 0x1;

// Ignores ASCII case, so "Default" and "DEFAULT" are treated as the reserved name too.
bool IsDefaultName(const std::u16string& name)
{
    return AsciiEqualsNoCase(UIWideToNarrow(name), kDefaultConfiguration);
}

std::string Narrow(const std::u16string& text)
{
    std::string narrow;
    WideToNarrow(text, narrow);
    return narrow;
}

// The configuration name of an option file's name: the text before the first suffix, any ASCII case; empty
// when the name does not end with the suffix.
std::string ConfigurationOfFile(const std::string& file)
{
    // The suffix is 12 characters long. "Mike_Options.LST" has 16, its last 12 match without
    // regard to case, the lowered copy finds the suffix at position 4, and the result is "Mike"
    // with its own capitals. A file called just "_options.lst" gives an empty name, which
    // ListConfigurations skips.
    const std::string suffix = UserOptions::kFileSuffix;
    if (file.size() < suffix.size() || !AsciiEqualsNoCase(file.substr(file.size() - suffix.size()), suffix))
        return {};
    // The search runs on a lowered copy because find is case-sensitive; the copy has the same
    // length, so the position also fits the original text.
    std::string lower = file;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return file.substr(0, lower.find(suffix));
}

void CheckIf(UICheckbox* box, bool checked)
{
    if (box != nullptr)
        box->SetChecked(checked);
}

void ShowIf(UIWidget* widget, bool visible)
{
    if (widget != nullptr)
        widget->SetVisible(visible);
}

void EnableIf(UIWidget* widget, bool enabled)
{
    if (widget != nullptr)
        widget->SetEnabled(enabled);
}

} // namespace

// Both control structs exist from construction on, with null members, so the event and fill code
// can dereference m_video and m_other even before Attach.
VideoOptionsUI::VideoOptionsUI(VideoOptionsServices services)
    : m_services(std::move(services)), m_video(std::make_unique<VideoControls>()),
      m_other(std::make_unique<OtherTabControls>())
{
    // The window is placed where the markup puts it and stays above the other windows.
    mNoAutoPlace = true;
}

VideoOptionsUI::~VideoOptionsUI()
{
    // The widgets hold this window as a callback target, so it has to be unregistered before it
    // goes away. Without a page there is nothing to undo.
    if (GetPage() != nullptr)
        Detach();
}

// Looked up afresh on each call and null while there is no VorlaneUI; callers check the result
// before using it.
UserOptions* VideoOptionsUI::Store() const
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetUserOptions() : nullptr;
}

KeyMapManager* VideoOptionsUI::KeyMaps() const
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetKeyMaps() : nullptr;
}

void VideoOptionsUI::Register(UIWidget* widget)
{
    // Each widget is registered once even if it is looked up again, so the single RemoveCallback
    // per entry in Detach matches the single AddCallback here.
    if (widget == nullptr ||
        std::find(m_registered.begin(), m_registered.end(), widget) != m_registered.end())
        return;
    widget->AddCallback(this);
    m_registered.push_back(widget);
}

// Returns null for a null parent, which lets the Attach methods look up a whole tab without first
// checking that its page exists. The cast is unchecked, so typeId has to be the id that belongs to
// Widget. With listen set, the widget is also registered for this window's events and unregistered
// in Detach.
template <class Widget>
Widget* VideoOptionsUI::Find(UIPage* parent, const char* path, int typeId, bool listen)
{
    if (parent == nullptr)
        return nullptr;
    auto* widget = static_cast<Widget*>(parent->GetObjectFromPath(path, typeId));
    if (listen)
        Register(widget);
    return widget;
}

// Collects the widgets in dependency order: the tab pages come first because the key-mapping,
// video, sound and general lookups start from them. A null page leaves the window without widgets
// and still counts as success.
bool VideoOptionsUI::Attach(UIPage* page)
{
    HUDWindow::Attach(page);
    if (page == nullptr)
        return true;
    for (int tab = 0; tab < 4; ++tab) {
        m_tabBoxes[tab] = Find<UICheckbox>(page, kTabBoxes[tab], UITypeCheckbox, true);
        m_tabPages[tab] = Find<UIPage>(page, kTabPages[tab], UITypePage, false);
    }
    m_helpButton = Find<UIButton>(page, "HelpButton", UITypeButton, true);
    m_cancelButton = Find<UIButton>(page, "CancelButton", UITypeButton, true);
    m_gameBackground = Find<UIImage>(page, "Background", UITypeImage, false);
    m_frontendBackground = Find<UIImage>(page, "FrontendBackground", UITypeImage, false);
    m_saveButton = Find<UIButton>(page, "LoadSave.SaveButton", UITypeButton, true);
    m_loadButton = Find<UIButton>(page, "LoadSave.LoadButton", UITypeButton, true);
    m_deleteButton = Find<UIButton>(page, "LoadSave.DeleteButton", UITypeButton, true);
    m_defaultButton = Find<UIButton>(page, "LoadSave.DefaultButton", UITypeButton, true);
    m_nameBox = Find<UITextbox>(page, "LoadSave.ConfigurationName", UITypeTextbox, true);
    m_statusText = Find<UIText>(page, "LoadSave.StatusText", UITypeText, false);
    // Limits typing to the 100 characters that CheckConfigurationName accepts; the other rules for
    // names are checked when a button is pressed.
    if (m_nameBox != nullptr)
        m_nameBox->SetMaxLength(static_cast<int32_t>(UserOptions::kMaxConfigurationName));

    m_loadDialog = Find<UIPage>(page, "/Dialogs.OptionsLoad", UITypePage, false);
    if (m_loadDialog != nullptr) {
        // Held while the window is registered on its widgets: the dialogs page may go before the window.
        m_loadDialog->Attach(static_cast<UIBaseObject*>(nullptr));
        m_loadList = Find<UIListbox>(m_loadDialog, "List", UITypeListbox, true);
        m_loadCancel = Find<UIButton>(m_loadDialog, "Cancel", UITypeButton, true);
        m_loadOk = Find<UIButton>(m_loadDialog, "OK", UITypeButton, true);
        m_loadDelete = Find<UIButton>(m_loadDialog, "Delete", UITypeButton, true);
        m_loadBackground = Find<UIImage>(m_loadDialog, "Background", UITypeImage, false);
        m_loadFrontendBackground = Find<UIImage>(m_loadDialog, "FrontendBackground", UITypeImage, false);
    }

    // The key-mapping page is optional: it needs both its tab page and a factory in the services.
    // m_keyMapAttached is kept apart from m_keyMapUI because hiding the window detaches the object
    // without destroying it.
    if (m_tabPages[kKeyMapTab] != nullptr && m_services.makeKeyMapUI) {
        m_keyMapUI = m_services.makeKeyMapUI();
        if (m_keyMapUI) {
            m_keyMapUI->Attach(m_tabPages[kKeyMapTab]);
            m_keyMapAttached = true;
        }
    }
    AttachVideoPage();
    AttachSoundPage();
    UIPage* general = m_tabPages[kGeneralTab];
    for (int i = 0; i < 5; ++i)
        m_other->generalBoxes[i] = Find<UICheckbox>(general, kGeneralBoxes[i], UITypeCheckbox, true);
    m_other->renderNames = Find<UIDropdownbox>(general, "RenderNames", UITypeDropdownbox, true);

    // The clamp holds 1.0 to the upper bound, so the opacity is 0.8.
    mNormalOpacity = std::clamp(1.0f, 0.2f, 0.8f);
    LoadLayout();
    mShowsCursor = true;
    mInputFlags = kInputWhileVisible;
    RefreshInputMode();
    SelectTab(kKeyMapTab);
    return true;
}

// Undoes Attach in an order that matters: callbacks are removed while the widgets are still held,
// then the key-mapping page and the load dialog are let go, then the pointers are cleared. The
// base class comes last because GetPage is still needed above it.
void VideoOptionsUI::Detach()
{
    ForgetSaveOnExitDialog();
    SaveLayout();
    for (UIWidget* widget : m_registered)
        widget->RemoveCallback(this);
    m_registered.clear();
    if (GetPage() != nullptr)
        GetPage()->RemoveCallback(this);
    // The flag prevents a second detach when OnHide has already detached the key-mapping page.
    if (m_keyMapUI && m_keyMapAttached)
        m_keyMapUI->Detach();
    m_keyMapAttached = false;
    m_keyMapUI.reset();
    m_tabBoxes.fill(nullptr);
    m_tabPages.fill(nullptr);
    m_helpButton = m_cancelButton = nullptr;
    m_gameBackground = m_frontendBackground = nullptr;
    m_saveButton = m_loadButton = m_deleteButton = m_defaultButton = nullptr;
    m_nameBox = nullptr;
    m_statusText = nullptr;
    // Gives up the hold taken in Attach. It has to follow the RemoveCallback loop, since the
    // dialog's list and buttons are among the registered widgets.
    if (m_loadDialog != nullptr)
        m_loadDialog->Detach(static_cast<UIBaseObject*>(nullptr));
    m_loadDialog = nullptr;
    m_loadList = nullptr;
    m_loadCancel = m_loadOk = m_loadDelete = nullptr;
    m_loadBackground = m_loadFrontendBackground = nullptr;
    *m_video = VideoControls{};
    *m_other = OtherTabControls{};
    HUDWindow::Detach();
}

void VideoOptionsUI::AttachSoundPage()
{
    UIPage* sound = m_tabPages[kSoundTab];
    OtherTabControls& s = *m_other;
    s.all = Find<UICheckbox>(sound, "SoundAll", UITypeCheckbox, true);
    for (int i = 0; i < OptionSettings::kMusicSwitches; ++i)
        s.music[i] = Find<UICheckbox>(sound, kMusicBoxes[i], UITypeCheckbox, true);
    // No option reads the stereo switch; when a page has one, pressing it still counts as an edit.
    Find<UICheckbox>(sound, "ReverseStereo", UITypeCheckbox, true);
    s.volume2d = Find<UISliderbar>(sound, "SoundVolume2d", UITypeSliderbar, true);
    s.volume3d = Find<UISliderbar>(sound, "SoundVolume3d", UITypeSliderbar, true);
    s.musicVolume = Find<UISliderbar>(sound, "SoundMusic", UITypeSliderbar, true);
    s.mode = Find<UIDropdownbox>(sound, "SoundMode", UITypeDropdownbox, true);
    if (s.mode == nullptr)
        return;
    VorlaneUI* ui = VorlaneUI::Get();
    auto* providers = ui != nullptr ? static_cast<UIDataSource*>(ui->FindObject(
                                          "/Datasources.SoundOptionsDataSource", UITypeDataSource))
                                    : nullptr;
    if (providers == nullptr)
        return;
    // The data source is found by a global path rather than under this page, so it may still have
    // entries from an earlier attach; clearing it first keeps providers from being listed twice.
    providers->Clear();
    UserOptions* store = Store();
    OptionsAudio* audio = store != nullptr ? store->Services().audio : nullptr;
    if (audio == nullptr)
        return;
    int32_t index = 0;
    for (const std::string& name : audio->GetProviderNames()) {
        auto* item = new UIData;
        item->SetName(name);
        // Stores the zero-based position as text, so the third provider gets "2". FillSoundPage
        // reads it back to choose the dropdown row.
        item->SetProperty("index", UINarrowToWide(std::to_string(index++)));
        providers->AddChild(item);
    }
}

void VideoOptionsUI::OnInputModeChanged(bool keyboardWanted)
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(keyboardWanted);
}

// Makes exactly one page visible and checks only its box. A number outside 0 to 3 is ignored and
// the current tab stays, which Open relies on when it passes its argument through.
void VideoOptionsUI::SelectTab(int32_t tab)
{
    if (tab < 0 || tab > 3)
        return;
    for (int i = 0; i < 4; ++i) {
        CheckIf(m_tabBoxes[i], i == tab);
        ShowIf(m_tabPages[i], i == tab);
    }
    m_currentTab = tab;
}

void VideoOptionsUI::Open(int32_t tab, bool frontEnd)
{
    // A window that is already visible is left alone: going on would take a new backup that
    // includes the edits made so far, and declining to save could no longer undo them.
    if (GetPage() == nullptr || GetPage()->IsVisible())
        return;
    // The backup comes before the page is shown, so it holds the settings as they were before the
    // player touched a widget. CloseSaveOnExitDialog returns to it.
    if (UserOptions* store = Store())
        store->TakeBackup();
    m_frontEnd = frontEnd;
    VorlaneUI* ui = VorlaneUI::Get();
    if (HUD* hud = ui != nullptr ? ui->GetHud() : nullptr)
        hud->ShowMouseCursor();
    if (m_gameBackground != nullptr && m_frontendBackground != nullptr) {
        m_frontendBackground->SetVisible(frontEnd);
        m_gameBackground->SetVisible(!frontEnd);
    }
    SelectTab(tab);
    SetVisible(true);
}

void VideoOptionsUI::Update(uint32_t milliseconds)
{
    // The key-mapping page gets time only while its tab is selected and it is attached, so not
    // while OnHide has detached it.
    if (m_currentTab == kKeyMapTab && m_keyMapUI && m_keyMapAttached)
        m_keyMapUI->Update(milliseconds);
}

void VideoOptionsUI::OnShow(UIWidget* widget)
{
    const bool page = widget != nullptr && widget == GetPage();
    if (!page)
        return;
    // The widgets are refilled from the store only when no edit is pending; otherwise the refill
    // would replace boxes the player has changed but not saved.
    if (!m_changed) {
        if (UserOptions* store = Store(); store != nullptr && m_nameBox != nullptr)
            m_nameBox->SetLocalText(store->ConfigurationName());
        ShowIf(m_video->warningText, true);
        ShowStatus("");
        if (m_keyMapUI)
            m_keyMapUI->LoadDeviceOptions();
        FillSoundPage();
        FillVideoPage();
        FillGeneralPage();
    }
    // The key-mapping page lets go of its page while the window is hidden.
    if (m_currentTab == kKeyMapTab && m_keyMapUI && !m_keyMapAttached && m_tabPages[kKeyMapTab] != nullptr) {
        // Counterpart of the detach in OnHide. The flag keeps the page from being attached twice,
        // as on the first show after Attach.
        m_keyMapUI->Attach(m_tabPages[kKeyMapTab]);
        m_keyMapAttached = true;
    }
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(true);
}

void VideoOptionsUI::OnHide(UIWidget* widget)
{
    if (widget == nullptr || widget != GetPage())
        return;
    VorlaneUI* ui = VorlaneUI::Get();
    if (ui != nullptr)
        ui->SetKeyboardCaptured(false);
    // Only the key-mapping tab is handled here. If another tab is current, the page stays
    // attached, and OnShow sees that from the flag.
    if (m_currentTab == kKeyMapTab && m_keyMapUI && m_keyMapAttached) {
        m_keyMapUI->Detach();
        m_keyMapAttached = false;
    }
    if (m_frontEnd)
        if (HUD* hud = ui != nullptr ? ui->GetHud() : nullptr)
            hud->ShowMouseCursor();
}

void VideoOptionsUI::OnCheckboxSet(UIWidget* widget)
{
    // Tab boxes and control pointers may be null when the markup lacks them, so a null widget has
    // to be turned away before the comparisons or it would match a missing one.
    if (widget == nullptr)
        return;
    // Tab boxes, here and in the video sub-tab check below, only switch pages. They return before
    // m_changed is set, so looking through the tabs does not bring up the save question.
    for (int tab = 0; tab < 4; ++tab)
        if (widget == m_tabBoxes[tab]) {
            SelectTab(tab);
            return;
        }
    if (widget == m_video->generalTab || widget == m_video->advancedTab) {
        SelectVideoSubTab(widget == m_video->advancedTab);
        return;
    }
    m_changed = true;
    // The "all" boxes push their state one way onto their group. Nothing here updates them when a
    // single box changes; for the music switches, FillSoundPage works the state out again.
    if (widget == m_video->textureAll) {
        const bool on = m_video->textureAll->IsChecked();
        for (UICheckbox* box : m_video->textures)
            CheckIf(box, on);
    } else if (widget == m_other->all) {
        const bool on = m_other->all->IsChecked();
        for (UICheckbox* box : m_other->music)
            CheckIf(box, on);
    }
}

void VideoOptionsUI::OnSliderbarChanged(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    m_changed = true;
    // These sliders are applied while they move so that the player hears or sees the result. The
    // store is therefore already changed before any save, and giving up the edits needs
    // RevertToBackup.
    if (UserOptions* store = Store()) {
        const OtherTabControls& s = *m_other;
        if (widget == s.volume2d)
            store->SetVolume2D(s.volume2d->GetValue());
        else if (widget == s.volume3d)
            store->SetVolume3D(s.volume3d->GetValue());
        else if (widget == s.musicVolume)
            store->SetMusicVolume(s.musicVolume->GetValue());
        else if (widget == m_video->brightness || widget == m_video->contrast)
            ApplyGammaSlider(*store, static_cast<UISliderbar*>(widget));
    }
    ReadVideoPage();
}

void VideoOptionsUI::OnDropdownboxSelectionChanged(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == m_video->quality) {
        if (UserOptions* store = Store()) {
            // The list starts at the store's group 1, hence the offset: row 0 runs group 1
            // (recommended), row 1 group 2 (low) and row 4 group 5 (custom).
            store->ResetToDefaults(m_video->quality->GetSelectedItemIndex() + 1, false);
            // The widgets must take over the preset before ReadVideoPage below; otherwise the old
            // widget states would be read back over the values just set.
            FillVideoPage();
        }
    }
    m_changed = true;
    ReadVideoPage();
}

void VideoOptionsUI::OnListboxSelectionChanged(UIWidget* widget)
{
    if (widget != nullptr && widget == m_loadList)
        EnableLoadDialogButtons();
    ReadVideoPage();
}

void VideoOptionsUI::OnListboxDoubleClick(UIWidget* widget)
{
    if (widget != nullptr && widget == m_loadList)
        LoadSelectedConfiguration();
    ReadVideoPage();
}

void VideoOptionsUI::OnTextboxChanged(UIWidget* widget)
{
    if (widget == nullptr || widget != m_nameBox)
        return;
    // Only the reserved "default" name switches the buttons off while typing. Other unusable names
    // are refused with a message by CheckedBoxName once a button is pressed.
    const bool allowed = !IsDefaultName(m_nameBox->GetLocalText());
    EnableIf(m_deleteButton, allowed);
    EnableIf(m_saveButton, allowed);
}

void VideoOptionsUI::EnableLoadDialogButtons()
{
    // Load and delete both need a selected row, so this runs again after the list is filled, a
    // selection changes or an entry is removed.
    const bool selected = m_loadList != nullptr && m_loadList->GetSelectedData() != nullptr;
    EnableIf(m_loadOk, selected);
    EnableIf(m_loadDelete, selected);
}

void VideoOptionsUI::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    // The dialog's buttons are tested first. The null check above matters here as well: both
    // pointers are null while no dialog is open. The comparison is made before the call, because
    // closing the dialog clears the two pointers.
    if (widget == m_exitDialogOk || widget == m_exitDialogCancel) {
        CloseSaveOnExitDialog(widget == m_exitDialogOk);
        return;
    }
    VorlaneUI* ui = VorlaneUI::Get();
    if (widget == m_saveButton) {
        SaveConfiguration();
    } else if (widget == m_loadButton) {
        ListConfigurations();
    } else if (widget == m_loadOk) {
        LoadSelectedConfiguration();
    } else if (widget == m_loadCancel) {
        if (ui != nullptr)
            ui->HideDialog(m_loadDialog);
    } else if (widget == m_loadDelete) {
        DeleteSelectedConfiguration();
    } else if (widget == m_deleteButton) {
        DeleteConfiguration();
    } else if (widget == m_defaultButton) {
        RestoreTabDefaults();
    } else if (widget == m_helpButton) {
        ShowHelp();
    } else if (widget == m_cancelButton) {
        Cancel();
    }
}

void VideoOptionsUI::ShowStatus(const char* text)
{
    if (m_statusText != nullptr)
        m_statusText->SetText(UINarrowToWide(text));
}

// Copies the box text into name even when it is refused, so a caller may use it only on true. A
// missing box gives an empty name. The status line shows the reason for a refusal and is emptied
// on success.
bool VideoOptionsUI::CheckedBoxName(std::u16string& name)
{
    name = m_nameBox != nullptr ? m_nameBox->GetLocalText() : std::u16string();
    if (const char* problem = UserOptions::CheckConfigurationName(name)) {
        ShowStatus(problem);
        return false;
    }
    ShowStatus("");
    return true;
}

void VideoOptionsUI::SetKeyMapUserName(const std::u16string& name)
{
    // The key map manager keeps this name as state, so it has to be set before m_keyMapUI saves,
    // reloads or deletes.
    if (KeyMapManager* keyMaps = KeyMaps())
        keyMaps->SetUserName(Narrow(name));
}

// Settles the name first, then saves the key maps, then moves the widgets into the store and
// writes the option file. Without a name box the key maps are not saved, and the options go to the
// store's current configuration.
void VideoOptionsUI::SaveConfiguration()
{
    std::u16string name;
    if (m_nameBox != nullptr) {
        if (IsDefaultName(m_nameBox->GetLocalText()))
            m_nameBox->SetLocalText(UINarrowToWide(kRenamedDefault));
        // A name that cannot be a file name saves nothing and keeps the window open with the reason.
        if (!CheckedBoxName(name))
            return;
    }
    if (m_keyMapUI && m_nameBox != nullptr) {
        SetKeyMapUserName(name);
        m_keyMapUI->Save();
    }
    bool saved = true;
    if (UserOptions* store = Store()) {
        // The pages have to be read before Save, because sound and general boxes changed since the
        // last fill exist only in the widgets. Reading also applies those settings that take
        // effect at once.
        ReadSoundPage();
        ReadVideoPage();
        ReadGeneralPage();
        if (m_keyMapUI)
            m_keyMapUI->SaveDeviceOptions();
        // The store builds the file name from its configuration name, so the new name has to be in
        // place before Save or the previous configuration's file would be written.
        if (m_nameBox != nullptr)
            store->SetConfigurationName(name);
        saved = store->Save();
        // Clearing the flag makes the next OnShow refill the widgets from the store.
        m_changed = false;
    }
    Hide();
    // The video settings are committed and the window closes either way; the player learns the file
    // was not written.
    if (!saved)
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->ShowDialog(m_frontEnd ? kDialogFrontEnd : 0, u"@SaveOptionsError", nullptr, nullptr);
}

void VideoOptionsUI::ListConfigurations()
{
    UIDataSource* list = m_loadList != nullptr ? m_loadList->GetDataSource() : nullptr;
    if (m_loadDialog == nullptr || list == nullptr)
        return;
    // The list is rebuilt from the directory each time the dialog opens, so files added or removed
    // meanwhile are reflected.
    list->Clear();
    std::vector<std::string> names;
    platform::DirectoryReader reader;
    // Option files are written to and read from the working directory.
    if (reader.Open(platform::CurrentDirectory())) {
        platform::DirectoryEntry entry;
        while (reader.Next(entry)) {
            if (entry.type != platform::EntryType::Regular)
                continue;
            const std::string name = ConfigurationOfFile(entry.name);
            // An empty name means the file is not an option file or has nothing before the suffix.
            // The "default" configuration is left out, so it can be neither loaded nor deleted
            // from this dialog.
            if (name.empty() || AsciiEqualsNoCase(name, kDefaultConfiguration))
                continue;
            UIString wide;
            NarrowToWide(name, wide);
            // Only names that the load and delete paths will accept are offered, since both run
            // the same check again.
            if (UserOptions::CheckConfigurationName(wide) == nullptr)
                names.push_back(name);
        }
    }
    // A directory is read in no dependable order. The sort compares bytes, so "Zed" comes before
    // "anna".
    std::sort(names.begin(), names.end());
    int32_t slot = 1;
    for (const std::string& name : names) {
        auto* item = new UIData;
        item->SetName(name);
        item->SetProperty("slot", UINarrowToWide(std::to_string(slot++)));
        list->AddChild(item);
    }
    // The first row is chosen before the buttons are updated, because EnableLoadDialogButtons
    // looks at the selection; with an empty list both buttons end up disabled.
    m_loadList->SetSelectedIndex(0);
    m_loadList->ScrollToRow(0);
    EnableLoadDialogButtons();
    ShowIf(m_loadBackground, !m_frontEnd);
    ShowIf(m_loadFrontendBackground, m_frontEnd);
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ShowDialogByName("OptionsLoad");
}

// Reached from the OK button and from a double click on the list. The key maps are reloaded first,
// then the store switches configuration and the tabs are filled from it. The dialog is closed even
// when the name is refused, but stays open when no row is selected.
void VideoOptionsUI::LoadSelectedConfiguration()
{
    const UIData* item = m_loadList != nullptr ? m_loadList->GetSelectedData() : nullptr;
    if (item == nullptr)
        return;
    UIString name;
    NarrowToWide(item->GetName(), name);
    if (m_nameBox != nullptr)
        m_nameBox->SetLocalText(name);
    if (UserOptions::CheckConfigurationName(name) == nullptr) {
        if (m_keyMapUI) {
            SetKeyMapUserName(name);
            m_keyMapUI->Reload();
        }
        UserOptions* store = Store();
        // The name has to be set before Load, which runs the file of the current configuration.
        // The store also records it in "machine.ini", so this configuration is used at the next
        // start.
        if (store != nullptr && m_nameBox != nullptr && store->SetConfigurationName(name)) {
            store->Load();
            FillSoundPage();
            FillVideoPage();
            FillGeneralPage();
            // Comes after Load so that the key-mapping page shows the device options of the new
            // configuration.
            if (m_keyMapUI)
                m_keyMapUI->LoadDeviceOptions();
        }
    }
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->HideDialog(m_loadDialog);
}

// DeleteConfiguration takes its name from the name box, so the selected name is put there for the
// call and the player's own text is restored afterwards.
void VideoOptionsUI::DeleteSelectedConfiguration()
{
    UIData* item = m_loadList != nullptr ? m_loadList->GetSelectedData() : nullptr;
    if (item == nullptr || m_nameBox == nullptr)
        return;
    const UIString kept = m_nameBox->GetLocalText();
    UIString name;
    NarrowToWide(item->GetName(), name);
    m_nameBox->SetLocalText(name);
    DeleteConfiguration();
    // The name was copied out of the item earlier, so the item can be removed from the list now;
    // the buttons are then updated for whatever selection remains.
    if (UIDataSource* list = m_loadList->GetDataSource())
        list->RemoveChild(item);
    EnableLoadDialogButtons();
    m_nameBox->SetLocalText(kept);
    // DeleteConfiguration left the key map manager on the deleted name; this points it back at the
    // name in the box, provided that name is usable.
    if (UserOptions::CheckConfigurationName(kept) == nullptr)
        SetKeyMapUserName(kept);
}

void VideoOptionsUI::DeleteConfiguration()
{
    std::u16string name;
    // A refused name removes nothing: "../x" would otherwise delete a file outside the folder.
    if (!CheckedBoxName(name))
        return;
    // Key maps are stored under the same user name as the options, so both are removed together.
    if (m_keyMapUI) {
        SetKeyMapUserName(name);
        m_keyMapUI->Delete();
    }
    platform::RemoveFile(Narrow(name) + UserOptions::kFileSuffix);
}

// Resets only the groups that belong to the current tab: 7 and 8 (mouse and joysticks) with the
// key maps, 1 (recommended) for video, 6 for sound and 9 for the general page. The widgets are
// filled again afterwards, since the reset changes the store and not the page.
void VideoOptionsUI::RestoreTabDefaults()
{
    UserOptions* store = Store();
    switch (m_currentTab) {
    case kKeyMapTab:
        if (m_keyMapUI)
            m_keyMapUI->RestoreDefaults();
        if (store != nullptr) {
            store->ResetToDefaults(7, true);
            store->ResetToDefaults(8, true);
        }
        if (m_keyMapUI)
            m_keyMapUI->LoadDeviceOptions();
        break;
    case kVideoTab:
        if (store != nullptr)
            store->ResetToDefaults(1, true);
        FillVideoPage();
        break;
    case kSoundTab:
        if (store != nullptr)
            store->ResetToDefaults(6, true);
        FillSoundPage();
        break;
    case kGeneralTab:
        if (store != nullptr)
            store->ResetToDefaults(9, true);
        FillGeneralPage();
        break;
    default:
        break;
    }
}

void VideoOptionsUI::ShowHelp()
{
    const int32_t topic = m_currentTab >= 0 && m_currentTab < 4 ? m_currentTab : 4;
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ShowHelpTopic(kHelpTopics[topic], m_frontEnd);
}

void VideoOptionsUI::Cancel()
{
    // Key map edits are tracked by m_keyMapUI and not by m_changed, so both have to be unchanged
    // for the window to close without asking.
    const bool keyMapsChanged = m_keyMapUI && m_keyMapUI->IsDirty();
    if (!m_changed && !keyMapsChanged) {
        Hide();
        return;
    }
    VorlaneUI* ui = VorlaneUI::Get();
    if (ui == nullptr)
        return;
    // Cancel may be pressed again while an earlier dialog's buttons are still registered. They are
    // released first, since the two pointers are about to be overwritten.
    ForgetSaveOnExitDialog();
    UIWidget* ok = nullptr;
    UIWidget* cancel = nullptr;
    // The window closes the dialog itself on either button.
    ui->ShowDialog((m_frontEnd ? kDialogFrontEnd : 0) | kDialogOkCancel, u"@SaveOptionsOnExit", "", "",
                   nullptr, nullptr, &ok, &cancel);
    m_exitDialogOk = ok;
    m_exitDialogCancel = cancel;
    for (UIWidget* button : {ok, cancel})
        if (button != nullptr) {
            // Holds the buttons as long as this window is registered on them, so that
            // ForgetSaveOnExitDialog can still remove the callback if the dialog has gone by then.
            button->Attach(static_cast<UIBaseObject*>(nullptr));
            button->AddCallback(this);
        }
}

// Removes the callback before giving up the hold, as the button may not survive the Detach.
// Clearing both pointers makes a repeated call harmless, and Detach, Cancel and
// CloseSaveOnExitDialog all rely on that.
void VideoOptionsUI::ForgetSaveOnExitDialog()
{
    for (UIWidget* button : {m_exitDialogOk, m_exitDialogCancel})
        if (button != nullptr) {
            button->RemoveCallback(this);
            button->Detach(static_cast<UIBaseObject*>(nullptr));
        }
    m_exitDialogOk = m_exitDialogCancel = nullptr;
}

void VideoOptionsUI::CloseSaveOnExitDialog(bool save)
{
    ForgetSaveOnExitDialog();
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->HideDialog();
    if (save) {
        SaveConfiguration();
    } else {
        // Puts back the settings taken in Open, including volumes and gamma that the sliders had
        // already applied. Clearing m_changed then makes the next OnShow fill the widgets from the
        // restored values.
        if (UserOptions* store = Store())
            store->RevertToBackup();
        if (m_keyMapUI)
            m_keyMapUI->Revert();
        m_changed = false;
    }
    Hide();
}

void VideoOptionsUI::FillSoundPage()
{
    UserOptions* store = Store();
    if (store == nullptr)
        return;
    const OptionSettings& current = store->Current();
    const OtherTabControls& s = *m_other;
    // The "all" box is checked only when every music switch is on; a single switch that is off
    // clears it.
    bool all = true;
    for (int i = 0; i < OptionSettings::kMusicSwitches; ++i) {
        all = all && current.musicSwitches[i];
        CheckIf(s.music[i], current.musicSwitches[i]);
    }
    CheckIf(s.all, all);
    if (s.volume2d != nullptr)
        s.volume2d->SetValue(current.volume2d, false);
    if (s.volume3d != nullptr)
        s.volume3d->SetValue(current.volume3d, false);
    if (s.musicVolume != nullptr)
        s.musicVolume->SetValue(current.musicVolume, false);
    if (s.mode != nullptr) {
        // Row 0 is the fallback when the stored provider is not in the list, for example because
        // it was saved on a machine with other sound hardware.
        int32_t index = 0;
        if (const UIDataSource* providers = s.mode->GetDataSource())
            for (const UIData* item : providers->GetItems())
                if (item->GetName() == current.soundProvider) {
                    std::string text;
                    item->GetPropertyNarrow("index", text);
                    index = std::atoi(text.c_str());
                    break;
                }
        s.mode->SetSelectedItemIndex(index);
    }
}

// Each missing widget is skipped, so its setting keeps the value in the store. These setters take
// effect at once, unlike the general page's plain switches.
void VideoOptionsUI::ReadSoundPage()
{
    UserOptions* store = Store();
    if (store == nullptr)
        return;
    const OtherTabControls& s = *m_other;
    for (int i = 0; i < OptionSettings::kMusicSwitches; ++i)
        if (s.music[i] != nullptr)
            store->SetMusicOption(static_cast<MusicSwitch>(i), s.music[i]->IsChecked());
    if (s.volume2d != nullptr)
        store->SetVolume2D(s.volume2d->GetValue());
    if (s.volume3d != nullptr)
        store->SetVolume3D(s.volume3d->GetValue());
    if (s.musicVolume != nullptr)
        store->SetMusicVolume(s.musicVolume->GetValue());
    // Items are named after the provider, so the name goes straight to the store. With no selected
    // row the provider stays as it is.
    if (const UIData* provider = s.mode != nullptr ? s.mode->GetSelectedData() : nullptr)
        store->SetSoundProvider(provider->GetName());
}

void VideoOptionsUI::FillGeneralPage()
{
    UserOptions* store = Store();
    if (store == nullptr)
        return;
    const OptionSettings& c = store->Current();
    // The order has to match kGeneralBoxes: values[3], for instance, is shown in the
    // "ExclamationHelp" box.
    const bool values[5] = {c.alwaysRun, c.headBob, c.ejectedCasings, c.exclamationHelp, c.radarAuto};
    for (int i = 0; i < 5; ++i)
        CheckIf(m_other->generalBoxes[i], values[i]);
    if (m_other->renderNames != nullptr)
        m_other->renderNames->SetSelectedItemIndex(c.nameDisplayType);
}

void VideoOptionsUI::ReadGeneralPage()
{
    UserOptions* store = Store();
    if (store == nullptr)
        return;
    // Box numbers follow kGeneralBoxes, as in FillGeneralPage. A box the page does not have leaves
    // its setting unchanged.
    const auto& boxes = m_other->generalBoxes;
    if (boxes[0] != nullptr)
        store->SetAlwaysRun(boxes[0]->IsChecked());
    if (boxes[1] != nullptr)
        store->SetHeadBob(boxes[1]->IsChecked());
    if (boxes[2] != nullptr)
        store->SetEjectedCasings(boxes[2]->IsChecked());
    if (boxes[3] != nullptr)
        store->SetExclamationHelp(boxes[3]->IsChecked());
    if (boxes[4] != nullptr)
        store->SetRadarAuto(boxes[4]->IsChecked());
    // The row number itself is the stored name display type, the same mapping FillGeneralPage uses
    // to select the row.
    if (m_other->renderNames != nullptr)
        store->SetNameDisplayType(m_other->renderNames->GetSelectedItemIndex());
}
