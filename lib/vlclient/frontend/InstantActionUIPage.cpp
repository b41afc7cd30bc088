// The instant-action page's controller.
#include "vlclient/frontend/InstantActionUIPage.h"

#include "game_objects/model/Avatar.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIImage.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/GameObjectView.h"
#include "vlclient/shell/VorlaneUI.h"

#include <string>

namespace {

// The view's yaw when a page takes it: a little turned from straight on.
constexpr int32_t kInitialYaw = 682;

// Typed lookup below the page. The cast is unchecked, so typeId has to match Widget or be a base
// the caller is content with.
template <class Widget> Widget* FindChild(UIPage* page, const char* path, int typeId)
{
    return page != nullptr ? static_cast<Widget*>(page->GetObjectFromPath(path, typeId)) : nullptr;
}

// This and the next two helpers accept null, so a page that lacks a widget needs no tests in the
// methods that set its state.
void SetEnabled(UIWidget* widget, bool enabled)
{
    if (widget != nullptr)
        widget->SetEnabled(enabled);
}

void SetVisible(UIWidget* widget, bool visible)
{
    if (widget != nullptr)
        widget->SetVisible(visible);
}

void SetChecked(UICheckbox* box, bool checked)
{
    if (box != nullptr)
        box->SetChecked(checked);
}

} // namespace

InstantActionUIPage::~InstantActionUIPage()
{
    Detach();
}

// The one list of fixed registrations, walked by Attach to add the callback and by Detach to
// remove it, so the two cannot drift apart. The empire background is left out because it changes
// with the character; m_backgroundRegistered tracks it instead.
template <class Visit> void InstantActionUIPage::ForEachRegistered(Visit visit)
{
    for (UIWidget* widget : {static_cast<UIWidget*>(m_page), static_cast<UIWidget*>(m_nextButton),
                             static_cast<UIWidget*>(m_closeButton), static_cast<UIWidget*>(m_helpButton),
                             static_cast<UIWidget*>(m_backButton), static_cast<UIWidget*>(m_optionsButton),
                             static_cast<UIWidget*>(m_sanctuaryChoice),
                             static_cast<UIWidget*>(m_instantActionChoice), m_viewWidget})
        if (widget != nullptr)
            visit(widget);
}

void InstantActionUIPage::Attach(UIPage* page)
{
    // The old page has to go first: the lookups below overwrite the pointers that Detach needs to
    // unregister. A null page therefore only detaches.
    Detach();
    if (page == nullptr)
        return;
    m_page = page;
    m_nextButton = FindChild<UIButton>(page, "FrontendBasic.NextButton", UITypeButton);
    m_closeButton = FindChild<UIButton>(page, "FrontendBasic.CloseButton", UITypeButton);
    m_helpButton = FindChild<UIButton>(page, "FrontendBasic.HelpButton", UITypeButton);
    m_backButton = FindChild<UIButton>(page, "FrontendBasic.BackButton", UITypeButton);
    m_optionsButton = FindChild<UIButton>(page, "FrontendBasic.OptionsButton", UITypeButton);
    m_sanctuaryChoice = FindChild<UICheckbox>(page, "SanctuaryButton", UITypeCheckbox);
    m_instantActionChoice = FindChild<UICheckbox>(page, "InstantActionButton", UITypeCheckbox);
    m_sanctuaryImage = FindChild<UIImage>(page, "SanctuaryImage", UITypeImage);
    m_instantActionImage = FindChild<UIImage>(page, "InstantActionImage", UITypeImage);
    m_descriptionText = FindChild<UIText>(page, "Description.Text", UITypeText);
    // Registered on whatever it is; used as a view only when it is one.
    m_viewWidget = FindChild<UIWidget>(page, "CharacterView.3DCharacterView", UITypeWidget);
    m_characterView = GameObjectView::FromWidget(m_viewWidget);
    if (m_characterView != nullptr) {
        m_characterView->SetFramingMode(0);
        m_characterView->SetYaw(kInitialYaw);
    }
    // Registration waits until the lookups are done, since it walks the members they fill.
    ForEachRegistered([this](UIWidget* widget) { widget->AddCallback(this); });
    m_viewControls.Attach(page, this);
    // This first background is only looked up, not registered, so m_backgroundRegistered stays
    // false until Reset finds an empire's own image.
    m_empireBackground = FindChild<UIImage>(page, "CharacterView.MapImage", UITypeImage);
    m_characterHeading = FindChild<UIButton>(page, "CharacterView.Heading", UITypeButton);
    Reset();
}

void InstantActionUIPage::Detach()
{
    // The callbacks are removed while the pointers are still set; clearing them first would leave
    // the widgets calling this controller. The character and its id are kept, so they carry over
    // to the next Attach.
    ForEachRegistered([this](UIWidget* widget) { widget->RemoveCallback(this); });
    m_viewControls.Detach(this);
    if (m_empireBackground != nullptr && m_backgroundRegistered)
        m_empireBackground->RemoveCallback(this);
    m_page = nullptr;
    m_nextButton = m_closeButton = m_helpButton = m_backButton = m_optionsButton = nullptr;
    m_sanctuaryChoice = m_instantActionChoice = nullptr;
    m_sanctuaryImage = m_instantActionImage = nullptr;
    m_descriptionText = nullptr;
    m_viewWidget = nullptr;
    m_characterView = nullptr;
    m_characterHeading = nullptr;
    m_empireBackground = nullptr;
    m_backgroundRegistered = false;
}

void InstantActionUIPage::Update(uint32_t /*milliseconds*/)
{
    if (m_page == nullptr || !m_page->IsVisible() || m_characterView == nullptr)
        return;
    m_viewControls.Apply(*m_characterView);
}

// Brings the page to its starting state: the current character in the view, its empire's
// background behind it, and no choice made. It runs on Attach, each time the page is shown, and
// when Enter finds no character. Without a view the character part is skipped, but the choices are
// still cleared.
void InstantActionUIPage::Reset()
{
    if (m_characterView != nullptr) {
        // The view is emptied first, so it stays empty when there is no character.
        m_characterView->SetGameObject(nullptr);
        if (m_character != nullptr) {
            m_characterView->SetGameObject(m_character);
            GameObject* object = m_character->GetGameObject();
            if (m_characterHeading != nullptr)
                if (const auto* avatar = dynamic_cast<const Avatar*>(object))
                    m_characterHeading->SetText(avatar->GetName());
            // The previous background is hidden and unregistered before the pointer is reused;
            // otherwise two empires' images could show at once and the old one would keep its
            // callback.
            if (m_empireBackground != nullptr) {
                m_empireBackground->SetVisible(false);
                if (m_backgroundRegistered)
                    m_empireBackground->RemoveCallback(this);
            }
            m_empireBackground = nullptr;
            m_backgroundRegistered = false;
            static constexpr const char* kBackgrounds[3] = {
                "CharacterView.TRBackground", "CharacterView.NCBackground", "CharacterView.VSBackground"};
            // The empire indexes kBackgrounds, so 1 picks "CharacterView.NCBackground". A
            // character without an object counts as -1, and a value outside 0 to 2 leaves the page
            // without an empire background.
            const int32_t empire = object != nullptr ? GameObject::EmpireFromTag(object->GetEmpireTag()) : -1;
            if (empire >= 0 && empire <= 2)
                m_empireBackground = FindChild<UIImage>(m_page, kBackgrounds[empire], UITypeImage);
            if (m_empireBackground != nullptr) {
                m_empireBackground->AddCallback(this);
                m_backgroundRegistered = true;
                m_empireBackground->SetVisible(true);
            }
        }
    }
    // The order matters. EnableChoosing turns Next on, and the two Choose calls with false turn it
    // off again, hide both images and clear m_instantAction. Each of them also ticks its own box,
    // so both boxes are unticked afterwards. The page ends with the choices enabled, neither
    // taken, and Next disabled.
    EnableChoosing(true);
    ChooseInstantAction(false);
    ChooseSanctuary(false);
    SetChecked(m_instantActionChoice, false);
    SetChecked(m_sanctuaryChoice, false);
    ShowDescription("@InstantActionDefaultDescription");
}

// Close and Help are not included, so the player can still quit or read help after an entry has
// been sent.
void InstantActionUIPage::EnableChoosing(bool enabled)
{
    SetEnabled(m_nextButton, enabled);
    SetEnabled(m_backButton, enabled);
    SetEnabled(m_optionsButton, enabled);
    SetEnabled(m_instantActionChoice, enabled);
    SetEnabled(m_sanctuaryChoice, enabled);
}

// With active true, this takes the choice: Next is enabled, and the image and description follow.
// With false it only clears those, yet still ticks the instant-action box, which Reset undoes.
void InstantActionUIPage::ChooseInstantAction(bool active)
{
    m_instantAction = active;
    SetEnabled(m_nextButton, active);
    SetChecked(m_instantActionChoice, true);
    SetChecked(m_sanctuaryChoice, false);
    SetVisible(m_instantActionImage, active);
    SetVisible(m_sanctuaryImage, false);
    ShowDescription(active ? "@InstantActionHotSpotDescription" : "@InstantActionDefaultDescription");
}

void InstantActionUIPage::ChooseSanctuary(bool active)
{
    // Sanctuary has no flag of its own. It is the false value of m_instantAction that Enter sends,
    // so it is false here whether or not the choice is active.
    m_instantAction = false;
    SetEnabled(m_nextButton, active);
    SetChecked(m_instantActionChoice, false);
    SetChecked(m_sanctuaryChoice, true);
    SetVisible(m_instantActionImage, false);
    SetVisible(m_sanctuaryImage, active);
    ShowDescription(active ? "@InstantActionSanctuaryDescription" : "@InstantActionDefaultDescription");
}

void InstantActionUIPage::ShowDescription(std::string_view key)
{
    if (m_descriptionText == nullptr)
        return;
    // Each char of the key becomes one character of the UIString, which holds only for plain ASCII
    // keys.
    m_descriptionText->SetText(UIString(key.begin(), key.end()));
    m_descriptionText->SetEnabled(true);
    m_descriptionText->SetVisibleSilently(true);
    // A description scrolled down earlier would otherwise leave the new one starting partway.
    m_descriptionText->SetScrollLocation({0, 0});
}

// Sends the entry request for the chosen character with the current m_instantAction, so a choice
// has to be made before the call. An id of 0 means there is no one to enter with, and the page is
// reset instead.
void InstantActionUIPage::Enter()
{
    if (m_characterId == 0) {
        Reset();
        return;
    }
    VorlaneUI* ui = VorlaneUI::Get();
    if (ui != nullptr) {
        // The game is told that zoning begins before the request goes out.
        if (VorlaneGame* game = ui->GetGame())
            game->OnBeginZoning();
        if (VlComm* comm = ui->GetVlComm())
            comm->SendCharacterEnter(static_cast<uint32_t>(m_characterId), m_instantAction);
        ui->ApplyGameResolution();
    }
    // Blocks a second request while the first is under way: Next and both choices stay disabled
    // until Reset enables the choices again.
    EnableChoosing(false);
    if (m_characterView != nullptr)
        m_characterView->SetGameObject(nullptr);
}

bool InstantActionUIPage::OnMessage(UIWidget* widget, const UIMessage& message)
{
    if (message.type != UIMessageLeftDoubleClick || widget == nullptr)
        return true;
    // A choice disabled by the entry already sent does not enter again.
    if (widget == m_instantActionChoice && widget->IsEnabled()) {
        // A double click chooses and enters in one step. The choice comes first because Enter
        // sends the flag it sets. False is returned only when an entry was attempted; other
        // messages give true.
        ChooseInstantAction(true);
        Enter();
        return false;
    }
    if (widget == m_sanctuaryChoice && widget->IsEnabled()) {
        ChooseSanctuary(true);
        Enter();
        return false;
    }
    return true;
}

void InstantActionUIPage::OnShow(UIWidget* widget)
{
    // The background and other widgets report here too, so only the page itself counts. This is
    // where a character set before the page was shown reaches the view.
    if (widget != nullptr && widget == m_page)
        Reset();
}

void InstantActionUIPage::OnCheckboxSet(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    // Ticking one box unticks the other through the Choose methods, so the two act as a pair of
    // radio buttons.
    if (widget == m_instantActionChoice)
        ChooseInstantAction(true);
    else if (widget == m_sanctuaryChoice)
        ChooseSanctuary(true);
}

void InstantActionUIPage::OnButtonPressed(UIWidget* widget)
{
    VorlaneUI* ui = VorlaneUI::Get();
    // Without a UI no button acts, Next included.
    if (widget == nullptr || ui == nullptr)
        return;
    if (widget == m_nextButton) {
        Enter();
    } else if (widget == m_closeButton) {
        ui->ConfirmQuit();
    } else if (widget == m_helpButton) {
        ui->ShowHelpTopic("InstantActionHelp", true);
    } else if (widget == m_backButton) {
        // Going back forgets the character, so an Enter before a new id is set only resets the
        // page.
        m_characterId = 0;
        ui->FindPopup("WorldCharacterManagement");
    } else if (widget == m_optionsButton) {
        ui->OpenOptionsWindow(0, true);
    }
}
