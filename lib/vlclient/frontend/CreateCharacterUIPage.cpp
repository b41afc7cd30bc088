// The character creation page's controller.
#include "vlclient/frontend/CreateCharacterUIPage.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/CharacterName.h"
#include "game_objects/model/GameObjectEvent.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITextbox.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIButtonStyle.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIGrid.h"
#include "ui/widgets/UIImage.h"
#include "utils/LogSink.h"
#include "utils/TextFormatting.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/frontend/WorldCharacterManagementUI.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/GameObjectView.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/shell/VorlaneUI.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Runs the page on which a new character's name, sex, head and voice are chosen and sent to the
// server. Attach finds the widgets, starts listening and calls OnShow, which puts the choices back
// to their starting values. Widget callbacks then change those values, and UpdateModel carries
// empire, sex and head over to a preview avatar that it creates when there is none yet.
// SubmitRequest sends the choices and OnActionResult takes the answer, with m_requestPending
// joining the two. The avatar can outlive Detach: ForgetPreview is what lets go of it, on hiding,
// on destruction or when the object itself goes.
constexpr int32_t kObjectGoneEvent = 22;
// The page's m_gender starts at 0, which is neither value, so the first SetGender passes its test
// for an unchanged sex and fills the head grid.
constexpr int32_t kMale = 1;
constexpr int32_t kFemale = 2;
// The voice samples: each row's sample kind names the file, its emote is played by the preview avatar.
struct VoiceSample {
    const char* kind;
    int32_t emote;
};
constexpr VoiceSample kVoiceSamples[5] = {{"VVW", 4}, {"VVE", 22}, {"VVB", 14}, {"VVZ", 8}, {"VVA", 18}};

// Without a string map the key itself comes back, widened character by character, so the caller
// still has a text to show.
UIString Lookup(std::string_view key)
{
    UIString out;
    if (VorlaneStringMap* map = VorlaneStringMap::Instance())
        map->LookupInto(key, out);
    else
        out.assign(key.begin(), key.end());
    return out;
}

GameObjectServices* ObjectServices()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetObjectServices() : nullptr;
}

VorlaneGame* Game()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetGame() : nullptr;
}

// Does nothing when the UI, the game, its object manager or the object is absent, so callers need
// no tests of their own.
void RemoveFromGame(GameObject* object)
{
    VorlaneGame* game = Game();
    ClientGameObjectManager* manager = game != nullptr ? game->GetClientObjectManager() : nullptr;
    if (manager != nullptr && object != nullptr)
        manager->RemoveObject(object, true);
}

} // namespace

// Detach takes the avatar out of the view but keeps the object, so ForgetPreview has to follow to
// stop observing it and take it out of the game.
CreateCharacterUIPage::~CreateCharacterUIPage()
{
    Detach();
    ForgetPreview(true);
}

// A service given to the constructor wins; otherwise the process's one is asked for anew at each
// call and may be null.
Audio* CreateCharacterUIPage::GetAudio() const
{
    return m_audio != nullptr ? m_audio : Audio::Instance();
}

// Starts from a detached state, so no pointer into an earlier page survives; a null page leaves
// the controller detached.
void CreateCharacterUIPage::Attach(UIPage* page)
{
    Detach();
    BindPage(page);
    if (page == nullptr)
        return;
    m_bar = FindBarButtons();
    m_viewWidget = Find<UIWidget>("CharacterView.3DCharacterView");
    m_characterView = GameObjectView::FromWidget(m_viewWidget);
    if (m_characterView != nullptr) {
        m_characterView->SetFramingMode(0);
        m_characterView->SetYaw(682);
    }
    static constexpr const char* kBackgrounds[3] = {
        "CharacterView.TRBackground", "CharacterView.NCBackground", "CharacterView.VSBackground"};
    for (int e = 0; e < 3; ++e)
        m_empireBackgrounds[e] = Find<UIImage>(kBackgrounds[e]);
    m_nameBox = Find<UITextbox>("CharacterView.Name");
    m_maleBox = Find<UICheckbox>("Male");
    m_femaleBox = Find<UICheckbox>("Female");
    // Voice 0 has the button "SoundPage.Voice0Text" and the checkbox "SoundPage.Voice0". Widgets
    // count from 0, while m_voice counts from 1.
    for (int i = 0; i < kVoiceCount; ++i) {
        const std::string base = "SoundPage.Voice" + std::to_string(i);
        m_voiceButtons[i] = Find<UIButton>(base + "Text");
        m_voiceBoxes[i] = Find<UICheckbox>(base);
    }
    m_headGrid = Find<UIGrid>("Heads.HeadGrid");
    if (m_headGrid != nullptr)
        m_headGrid->SetSingleSelection(true);
    // Listening starts once the widgets are set up.
    ListenAll(page, m_bar.next, m_bar.back, m_bar.close, m_bar.help, m_bar.options, m_viewWidget, m_nameBox,
              m_maleBox, m_femaleBox, m_headGrid);
    for (int i = 0; i < kVoiceCount; ++i)
        ListenAll(m_voiceButtons[i], m_voiceBoxes[i]);
    m_viewControls.Attach(page, this);
    RefreshVoiceButtons();
    // Called directly so that the prompt, the choices and the preview are set up without waiting
    // for a show event.
    OnShow(page);
}

void CreateCharacterUIPage::Detach()
{
    ReleasePage();
    m_viewControls.Detach(this);
    m_bar = {};
    // The view is emptied only when it holds this page's avatar, and this must come before the
    // view pointer is cleared below.
    if (m_characterView != nullptr && m_characterView->GetGameObject() == m_previewAvatar)
        m_characterView->SetGameObject(nullptr);
    m_viewWidget = nullptr;
    m_characterView = nullptr;
    std::fill(std::begin(m_empireBackgrounds), std::end(m_empireBackgrounds), nullptr);
    m_nameBox = nullptr;
    m_maleBox = m_femaleBox = nullptr;
    m_headGrid = nullptr;
    std::fill(std::begin(m_voiceBoxes), std::end(m_voiceBoxes), nullptr);
    std::fill(std::begin(m_voiceButtons), std::end(m_voiceButtons), nullptr);
}

void CreateCharacterUIPage::Update(uint32_t /*milliseconds*/)
{
    if (m_page == nullptr || !m_page->IsVisible())
        return;
    VorlaneUI* ui = VorlaneUI::Get();
    // The animation advances by the UI's frame time, not by the millisecond argument; without a UI
    // it advances by nothing.
    if (m_previewAvatar != nullptr)
        m_previewAvatar->ProcessAnims(ui != nullptr ? ui->GetFrameSeconds() : 0.0f);
    if (m_characterView == nullptr)
        return;
    m_viewControls.Apply(*m_characterView);
}

void CreateCharacterUIPage::SetEmpire(int32_t empire)
{
    // An account without characters that reaches the page from a free slot has no empire yet: its new
    // character is made for the first empire, the one the page then shows and asks for.
    if (empire < GameObject::kEmpireTR || empire > GameObject::kEmpireVS)
        empire = GameObject::kEmpireTR;
    // m_empire starts at -1 and the value is in range by now, so the first call gets past this
    // test and sets the backgrounds.
    if (empire == m_empire)
        return;
    m_empire = empire;
    // The empire doubles as the index of its background: 1 shows the NC image and hides the other
    // two.
    for (int e = 0; e < 3; ++e)
        if (m_empireBackgrounds[e] != nullptr)
            m_empireBackgrounds[e]->SetVisible(e == empire);
    UpdateModel();
}

// Remembers the last typed character for OnTextboxChanged. A key press clears it and a character
// message sets it, so a key that yields no character leaves 0 rather than the character typed
// before.
bool CreateCharacterUIPage::OnMessage(UIWidget* /*widget*/, const UIMessage& message)
{
    if (message.type == UIMessageKeyDown || message.type == UIMessageKeyRepeat)
        m_lastTypedChar = 0;
    else if (message.type == UIMessageCharacter)
        m_lastTypedChar = static_cast<char16_t>(message.key);
    return true;
}

void CreateCharacterUIPage::OnShow(UIWidget* widget)
{
    if (widget == nullptr || widget != m_page)
        return;
    const UIString prompt = Lookup("@EnterCharacterNameHere");
    if (m_nameBox != nullptr) {
        m_nameBox->SetLocalText(prompt);
        m_nameBox->MoveCaretToLineEnd();
        m_promptShown = true;
        m_nameBox->SetFocus();
    }
    // A refused edit writes m_acceptedName back into the box, so the prompt stays up until a first
    // allowed character is typed.
    m_acceptedName = prompt;
    if (m_bar.next != nullptr)
        m_bar.next->SetEnabled(false);
    SelectFirstHead();
    SetGender(kMale);
    // SetGender returns early when the page was already set to male, so the voice, the sample row,
    // the buttons and the model are reset here as well. m_head falls back to 1 until UpdateModel
    // reads the selected cell.
    m_head = 1;
    m_voice = 1;
    m_sampleKind = 0;
    RefreshVoiceButtons();
    UpdateModel();
}

void CreateCharacterUIPage::OnHide(UIWidget* widget)
{
    if (widget == nullptr || widget != m_page)
        return;
    ForgetPreview(true);
    // An accepted character's records replace this page by the list: the wait dialog goes with it.
    if (m_awaitingList) {
        m_awaitingList = false;
        if (VorlaneUI* ui = VorlaneUI::Get())
            if (auto* wait = static_cast<UIPage*>(ui->FindObject("Dialogs.FrontendDialog", UITypePage));
                wait != nullptr && wait->IsVisible())
                ui->HideDialog(wait);
    }
}

void CreateCharacterUIPage::NotifyObjectChanged(const GameObjectEvent& event)
{
    // Passes false because the object is already going: the page just drops its pointers and does
    // not ask the game to remove it.
    if (event.id == kObjectGoneEvent && event.object != nullptr && event.object == m_previewObject)
        ForgetPreview(false);
}

void CreateCharacterUIPage::ForgetPreview(bool remove)
{
    // Kept in a local because the members are cleared before the removal. With observing stopped
    // and the pointers null by then, an event raised during the removal finds no preview to match.
    GameObject* object = m_previewObject;
    if (object != nullptr)
        if (GameObjectServices* services = ObjectServices())
            services->StopObservingObject(this, object, kObjectGoneEvent);
    if (m_characterView != nullptr && m_previewAvatar != nullptr &&
        m_characterView->GetGameObject() == m_previewAvatar)
        m_characterView->SetGameObject(nullptr);
    // Makes a second call harmless: with no avatar left there is nothing to remove.
    const bool hadAvatar = m_previewAvatar != nullptr;
    m_previewAvatar = nullptr;
    m_previewObject = nullptr;
    if (remove && hadAvatar)
        RemoveFromGame(object);
}

// Checks each edit against the name rules and writes the last accepted text back, which undoes a
// refused edit.
void CreateCharacterUIPage::OnTextboxChanged(UIWidget* widget)
{
    if (widget != nullptr && widget == m_nameBox) {
        UIString candidate;
        // While the prompt is up the box holds the prompt mixed with the new input, so the typed
        // character alone is the candidate. Typing "R" gives "R", which replaces the whole prompt
        // if allowed; a following "e" is then read from the box as "Re".
        if (!m_promptShown)
            candidate = m_nameBox->GetLocalText();
        else if (m_lastTypedChar != 0)
            candidate.assign(1, m_lastTypedChar);
        if (IsPartialCharacterName(candidate)) {
            m_acceptedName = candidate;
            m_promptShown = false;
        }
        m_nameBox->SetLocalText(m_acceptedName);
    }
    RefreshNextButton();
}

void CreateCharacterUIPage::RefreshNextButton()
{
    if (m_bar.next == nullptr)
        return;
    // Disabled first, so a missing name box or a prompt still showing leaves the button off
    // without a branch of its own.
    m_bar.next->SetEnabled(false);
    if (m_nameBox != nullptr && !m_promptShown)
        m_bar.next->SetEnabled(IsCompleteCharacterName(m_nameBox->GetLocalText()));
}

void CreateCharacterUIPage::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr || PressBarButton(widget, m_bar, "FrontendCreate"))
        return;
    VorlaneUI* ui = VorlaneUI::Get();
    if (widget == m_bar.back) {
        if (ui == nullptr)
            return;
        WorldCharacterManagementUI* list = ui->GetCharacterManagement();
        // With characters on the account, back leads to their list. With none, or without a list
        // controller, it leads to the choice of empire.
        ui->FindPopup(list != nullptr && list->GetCharacterCount() != 0 ? "WorldCharacterManagement"
                                                                        : "SelectEmpire");
    } else if (widget == m_bar.next) {
        SubmitRequest();
    } else {
        for (int i = 0; i < kVoiceCount; ++i)
            if (widget == m_voiceButtons[i])
                ChooseVoice(i);
    }
}

// SetGender and ChooseVoice set each box of their group again, so the checkboxes act as radio
// buttons, even when the user clicks the one already checked.
void CreateCharacterUIPage::OnCheckboxSet(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == m_maleBox) {
        SetGender(kMale);
        return;
    }
    if (widget == m_femaleBox) {
        SetGender(kFemale);
        return;
    }
    for (int i = 0; i < kVoiceCount; ++i)
        if (widget == m_voiceBoxes[i])
            ChooseVoice(i);
}

void CreateCharacterUIPage::ChooseVoice(int index)
{
    // The choice is stored and shown before any sound is considered, so it holds even when no
    // sample can be played.
    m_voice = index + 1;
    RefreshVoiceButtons();
    Audio* audio = GetAudio();
    if (audio == nullptr)
        return;
    // Samples never overlap: a choice made while the last one plays is only a choice.
    if (m_sampleHandle != 0 && audio->IsPlaying2D(m_sampleHandle))
        return;
    // For the first choice after a show, with a male character and index 2, this is row 0: the
    // file is "VVW_male_03.wav" and the emote is 4. The early returns above leave the row
    // unchanged for the next choice.
    const VoiceSample& sample = kVoiceSamples[m_sampleKind];
    char name[64];
    std::snprintf(name, sizeof name, "%s_%s_%02u.wav", sample.kind, m_gender == kMale ? "male" : "female",
                  static_cast<unsigned>(m_voice));
    // The handle is kept so that the next choice can tell whether this sample is still playing.
    m_sampleHandle = audio->Play2D(InternedName(name), 1);
    if (m_previewAvatar != nullptr)
        m_previewAvatar->PlayEmote(sample.emote);
    // Successive choices step through the rows; a show or a change of sex starts them again.
    m_sampleKind = (m_sampleKind + 1) % 5;
}

void CreateCharacterUIPage::RefreshVoiceButtons()
{
    VorlaneUI* ui = VorlaneUI::Get();
    auto* selected = ui != nullptr ? static_cast<UIButtonStyle*>(ui->FindObject(
                                         "/Buttons.FrontendButton.selected", UITypeButtonStyle))
                                   : nullptr;
    auto* plain =
        ui != nullptr
            ? static_cast<UIButtonStyle*>(ui->FindObject("/Buttons.FrontendButton.style", UITypeButtonStyle))
            : nullptr;
    for (int i = 0; i < kVoiceCount; ++i) {
        const bool chosen = i + 1 == m_voice;
        if (m_voiceBoxes[i] != nullptr)
            m_voiceBoxes[i]->SetChecked(chosen);
        // Styles change only when both were found; with just one of them, a button could take a
        // look that it could not lose again.
        if (m_voiceButtons[i] != nullptr && selected != nullptr && plain != nullptr)
            m_voiceButtons[i]->SetStyle(chosen ? selected : plain);
    }
}

// Selects the top left head and scrolls to the top. An empty grid ends up with no selection, and
// UpdateModel then keeps the head it has.
void CreateCharacterUIPage::SelectFirstHead()
{
    if (m_headGrid == nullptr)
        return;
    UIData* first = m_headGrid->GetItemAtCell(0, 0);
    m_headGrid->ClearSelection();
    if (first != nullptr)
        m_headGrid->AddToSelection(first);
    m_headGrid->SetScrollLocation({0, 0});
}

void CreateCharacterUIPage::SetGender(int32_t gender)
{
    // The boxes are set before the test for an unchanged sex, so a click on the box already
    // checked cannot leave it cleared.
    if (m_maleBox != nullptr)
        m_maleBox->SetChecked(gender == kMale);
    if (m_femaleBox != nullptr)
        m_femaleBox->SetChecked(gender != kMale);
    if (gender == m_gender)
        return;
    m_gender = gender;
    if (m_headGrid != nullptr) {
        const bool male = gender == kMale;
        // Five columns of heads: 11 rows make 55 cells for male, 10 rows make 50 for female.
        m_headGrid->SetCellCount({5, male ? 11 : 10});
        VorlaneUI* ui = VorlaneUI::Get();
        const char* path = male ? "/DataSources.MaleHeads" : "/DataSources.FemaleHeads";
        if (auto* source =
                ui != nullptr ? static_cast<UIDataSource*>(ui->FindObject(path, UITypeDataSource)) : nullptr)
            m_headGrid->SetDataSource(source);
        // Must come after the data source is changed, since it selects an item of the source the
        // grid has at that moment.
        SelectFirstHead();
        m_voice = 1;
        m_sampleKind = 0;
        RefreshVoiceButtons();
    }
    for (int i = 0; i < kVoiceCount; ++i) {
        if (m_voiceButtons[i] == nullptr)
            continue;
        // The keys count from 0, so "@MaleVoice0" labels the button that selects voice 1. The key
        // itself is handed to SetText, without a lookup here.
        const std::string key = (gender == kMale ? "@MaleVoice" : "@FemaleVoice") + std::to_string(i);
        m_voiceButtons[i]->SetText(UIString(key.begin(), key.end()));
    }
    UpdateModel();
}

void CreateCharacterUIPage::OnGridSelectionChanged(UIWidget* widget)
{
    if (widget == nullptr || widget != m_headGrid)
        return;
    UIPoint location;
    if (UIGrid::GetItemLocation(m_headGrid->GetSelectedItem(), location)) {
        // Scrolls just enough to show the chosen head's row.
        const int64_t cellHeight = m_headGrid->GetCellSize().y;
        // With cells 64 high, row 5 spans 320 to 384. In a grid 256 high scrolled to 0 its bottom
        // is out of sight, so the scroll becomes 384 - 256 = 128. The 64-bit sums keep a large row
        // number from overflowing.
        const int64_t top = int64_t{location.y} * cellHeight;
        const int64_t bottom = top + cellHeight;
        UIPoint scroll = m_headGrid->GetScrollLocation();
        if (top < scroll.y)
            scroll.y = static_cast<int32_t>(top);
        else if (bottom > int64_t{scroll.y} + m_headGrid->GetHeight())
            scroll.y = static_cast<int32_t>(std::max<int64_t>(bottom - m_headGrid->GetHeight(), 0));
        m_headGrid->SetScrollLocation(scroll);
    }
    // Runs even when the selected item has no location, in which case the avatar keeps its head.
    UpdateModel();
}

// Creates the preview avatar if there is none, then gives it the current empire, sex and head.
// Without a view it does nothing, and m_head keeps its value.
void CreateCharacterUIPage::UpdateModel()
{
    if (m_characterView == nullptr)
        return;
    if (m_previewAvatar == nullptr) {
        VorlaneGame* game = Game();
        ClientGameObject* client = game != nullptr ? game->CreateLocalObject("avatar", {}, {}, 0) : nullptr;
        if (client == nullptr) {
            LogWrite(LOG_ERROR, "CreateCharacter", "UpdateModel", "Could not allocate mAvatar");
            return;
        }
        GameObject* object = client->GetGameObject();
        // The class is checked once here, which is what makes the unchecked casts to Avatar
        // further down valid. An object of another class is taken out of the game again.
        if (dynamic_cast<Avatar*>(object) == nullptr) {
            RemoveFromGame(object);
            LogWrite(LOG_ERROR, "CreateCharacter", "UpdateModel",
                     "Creating object of class 'avatar' did not create an object of type GOT_Avatar");
            return;
        }
        // Set only after the checks have passed, so a failed creation is tried again at the next
        // call.
        m_previewAvatar = client;
        static_cast<Avatar*>(object)->SetArmorType(5, 0);
        if (auto* avatar = dynamic_cast<ClientAvatar*>(client))
            avatar->SetShownOnCreation(true);
        client->TriggerAnimation("walkforward_base", 1.0f);
        m_characterView->SetGameObject(client);
        game->DetachFromWorld(client);
        if (GameObjectServices* services = ObjectServices()) {
            services->StopObservingObject(this, m_previewObject, kObjectGoneEvent);
            // From here on event 22 of this object reaches NotifyObjectChanged, which drops the
            // pointers before they can dangle.
            services->StartObservingObject(this, object, kObjectGoneEvent);
        }
        m_previewObject = object;
    }
    // Not null here: the avatar and its object are set together above and cleared together in
    // ForgetPreview.
    auto* avatar = static_cast<Avatar*>(m_previewObject);
    avatar->SetEmpire(m_empire);
    avatar->SetSex(m_gender);
    UIPoint location;
    // Row and column each fill four bits of the head value.
    if (m_headGrid != nullptr && UIGrid::GetItemLocation(m_headGrid->GetSelectedItem(), location) &&
        location.x >= 0 && location.x < 16 && location.y >= 0 && location.y < 16) {
        // The cell in column 3 of row 2 sets the high part to 3 and the low part to 2. m_head is
        // then read back from the avatar, so the request carries the head the preview shows.
        avatar->SetFaceLow(location.y);
        avatar->SetFaceHigh(location.x);
        m_head = static_cast<int32_t>(avatar->GetFace() & 0xFFu);
    }
}

void CreateCharacterUIPage::SubmitRequest()
{
    // A second press of the next button while an answer is due sends nothing.
    if (m_requestPending)
        return;
    const UIString name = m_nameBox != nullptr ? m_nameBox->GetLocalText() : UIString();
    VorlaneUI* ui = VorlaneUI::Get();
    if (ui != nullptr) {
        ui->ShowDialog(0x8, u"@CharRegistering", nullptr, nullptr);
        // The casts to a byte lose nothing: m_head is 1 or masked to eight bits, and m_voice runs
        // from 1 to 5.
        if (VlComm* comm = ui->GetVlComm())
            comm->SendCharacterCreateRequest(name, static_cast<uint8_t>(m_head),
                                             static_cast<uint8_t>(m_voice), m_gender, m_empire);
    }
    m_requestPending = true;
}

// Ends a pending request; an answer that arrives when none is pending is ignored.
void CreateCharacterUIPage::OnActionResult(bool success, int32_t code)
{
    if (!m_requestPending)
        return;
    m_requestPending = false;
    VorlaneUI* ui = VorlaneUI::Get();
    if (ui == nullptr)
        return;
    if (success) {
        // The server's records refill the list, which then replaces this page.
        if (WorldCharacterManagementUI* list = ui->GetCharacterManagement())
            list->ClearAllSlots();
        // The wait dialog stays up on success; OnHide sees this flag and takes it down when the
        // page goes.
        m_awaitingList = true;
        return;
    }
    ui->HideDialog();
    // Codes 1 and 2 have messages of their own; any other code is shown as a number in a general
    // message.
    if (code == 1 || code == 2) {
        ui->ShowDialog(0x1, code == 1 ? u"@CharExists" : u"@CharInvalid", nullptr, nullptr);
        return;
    }
    UIText* text = nullptr;
    // Opened with an empty text and asked for its text widget, because the message must be put
    // together with the code first.
    ui->ShowDialog(0x1, UIString(), nullptr, nullptr, nullptr, &text);
    if (text != nullptr) {
        // The text's "%1" takes the code; the table's text is never used as a printf format.
        const std::string number = std::to_string(code);
        const UIString value(number.begin(), number.end());
        const UIString format = Lookup("@CharUnknownError");
        UIString formatted;
        FormatLocalizedText(formatted, format.c_str(), value.c_str(), nullptr);
        text->SetText(formatted);
        text->SetLocalText(formatted);
    }
}
