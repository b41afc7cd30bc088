// The character list page's controller.
#include "vlclient/frontend/WorldCharacterManagementUIPage.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarProgressionTables.h"
#include "game_objects/model/GameObjectEvent.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIButtonStyle.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIImageStyle.h"
#include "utils/LogDevice.h"
#include "utils/LogDeviceManager.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/frontend/CharacterListFile.h"
#include "vlclient/frontend/CreateCharacterUI.h"
#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/frontend/InstantActionUI.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/GameObjectView.h"
#include "vlclient/shell/VorlaneUI.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// The game object of the client object with the guid, or null.
GameObject* GameObjectByGuid(VorlaneGame* game, uint16_t guid)
{
    // Goes from guid to client object to game object, and a gap at either step, or no game, ends
    // in null.
    ClientGameObject* client = game != nullptr ? game->GetObjectByGuid(guid) : nullptr;
    return client != nullptr ? client->GetGameObject() : nullptr;
}

// The event this page observes between OnShow and OnHide; its arrival refreshes the incentives
// display.
constexpr int32_t kIncentivesChangedEvent = 1;
// The view's yaw when the page takes it: a little turned from straight on.
constexpr int32_t kInitialYaw = 682;
// A zone id that OnCharacterInfo replaces with the empire's sanctuary, as it does with 0.
constexpr int32_t kPlaceholderZone = 10000;
// For this zone no map picture is looked up, and the empire's background is shown instead.
constexpr int32_t kNoZoneImage = 999;

// The cast is unchecked, so typeId has to name the type given as Widget, or a base whose pointer
// the caller is content with.
template <class Widget> Widget* FindChild(UIPage* page, const std::string& path, int typeId)
{
    return page != nullptr ? static_cast<Widget*>(page->GetObjectFromPath(path, typeId)) : nullptr;
}

// Turns each byte into one code unit without decoding UTF-8, so it suits ASCII such as keys and
// numbers. Going through unsigned char keeps a byte like 0xE9 at 0x00E9 instead of sign-extending
// it to 0xFFE9.
UIString Widen(std::string_view text)
{
    UIString out;
    for (char c : text)
        out.push_back(static_cast<unsigned char>(c));
    return out;
}

UIString Number(int64_t value)
{
    return Widen(std::to_string(value));
}

// A decimal property of the button; 0 when missing or not a number.
int32_t ReadInteger(UIButton* button, std::string_view name)
{
    int value = 0;
    return button != nullptr && button->GetPropertyInteger(name, value) ? value : 0;
}

// Tells a missing property from one that holds 0, which ReadInteger cannot. An empty value still
// counts as present.
bool HasProperty(UIButton* button, std::string_view name)
{
    UIString value;
    return button != nullptr && button->GetProperty(name, value);
}

// The home zone shown for a character without a usable zone: empire 1 gives 11, and an unknown
// empire gives 0.
int32_t SanctuaryZone(int32_t empire)
{
    switch (empire) {
    case 0:
        return 12;
    case 1:
        return 11;
    case 2:
        return 13;
    default:
        return 0;
    }
}

// Without a string map the key itself is returned, so the page shows "@createcharacter" rather
// than nothing.
UIString Lookup(std::string_view key)
{
    VorlaneStringMap* map = VorlaneStringMap::Instance();
    if (map == nullptr)
        return Widen(key);
    UIString out;
    map->LookupInto(key, out);
    return out;
}

// Replaces the first "%1" of the localized format: "Rank %1" with 7 becomes "Rank 7". A format
// without the marker comes back unchanged.
UIString RankText(std::string_view formatKey, uint32_t rank)
{
    UIString text = Lookup(formatKey);
    const UIString value = Number(rank);
    const size_t at = text.find(u"%1");
    if (at != UIString::npos)
        text.replace(at, 2, value);
    return text;
}

// UTF-8 both ways: the file holds names as the server and the string table give them.
std::string ToUtf8(const UIString& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // A high surrogate followed by a low one is joined into a single code point: D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i skips the second
        // half. A surrogate without its partner falls through to the three-byte form below.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        // The number of bytes follows the size of the code point: 0xE9 becomes C3 A9, 0x20AC
        // becomes E2 82 AC and 0x1F600 becomes F0 9F 98 80.
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// An account name that is safe as part of a file name.
bool IsSafeAccountName(const std::string& name)
{
    // The empty name matters here: ExportCharacterList passes one when there is no connection
    // object, and is stopped by this test.
    if (name.empty() || name.size() > 64)
        return false;
    // Letters, digits, underscore and hyphen only, so neither a path separator nor a dot can get
    // into the file name built from it.
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
    return true;
}

// The format must take exactly one string, as text is the only argument handed on.
void LogError(const char* source, const char* format, const char* text)
{
    LogDeviceManager* logs = LogDeviceManager::Instance();
    LogDevice::Log(logs ? logs->GetDefaultDevice() : nullptr, LOG_ERROR, "WorldCharacterManagementUI", source,
                   format, text);
}

} // namespace

// The widgets hold this object as a callback, so it has to be taken off them before it goes. They
// must still exist at that moment, because Detach calls into them.
WorldCharacterManagementUIPage::~WorldCharacterManagementUIPage()
{
    Detach();
}

// Attach and Detach both go through this list, so the callback is removed from the same widgets it
// was added to. A new widget that needs callbacks belongs here. The zone picture and the
// confirmation buttons are left out because they are registered and released while the page runs.
template <class Visit> void WorldCharacterManagementUIPage::ForEachRegistered(Visit visit)
{
    for (const Slot& slot : m_slots)
        if (slot.button != nullptr)
            visit(static_cast<UIWidget*>(slot.button));
    for (UIWidget* widget : {static_cast<UIWidget*>(m_page), static_cast<UIWidget*>(m_deleteButton),
                             static_cast<UIWidget*>(m_nextButton), static_cast<UIWidget*>(m_closeButton),
                             static_cast<UIWidget*>(m_helpButton), static_cast<UIWidget*>(m_backButton),
                             static_cast<UIWidget*>(m_optionsButton), m_viewWidget})
        if (widget != nullptr)
            visit(widget);
}

// Finds the widgets, registers on them and brings the page to its empty state. It first detaches
// from an earlier page, while the old pointers are still held; a null page therefore amounts to a
// detach.
void WorldCharacterManagementUIPage::Attach(UIPage* page)
{
    Detach();
    m_page = page;
    if (page == nullptr)
        return;
    for (int n = 0; n < kSlotCount; ++n) {
        // The markup counts from 1 and the array from 0: slot 0 is "CharacterSelect.Character1".
        const std::string base = "CharacterSelect.Character" + std::to_string(n + 1);
        Slot& slot = m_slots[n];
        slot.button = FindChild<UIButton>(page, base + ".Button", UITypeButton);
        slot.battle = FindChild<UIText>(page, base + ".Battle", UITypeText);
        slot.command = FindChild<UIText>(page, base + ".Command", UITypeText);
        slot.continent = FindChild<UIText>(page, base + ".Continent", UITypeText);
    }
    m_deleteButton = FindChild<UIButton>(page, "delete", UITypeButton);
    m_incentives.Attach(page);
    m_nextButton = FindChild<UIButton>(page, "FrontendBasic.NextButton", UITypeButton);
    m_backButton = FindChild<UIButton>(page, "FrontendBasic.BackButton", UITypeButton);
    m_helpButton = FindChild<UIButton>(page, "FrontendBasic.HelpButton", UITypeButton);
    m_optionsButton = FindChild<UIButton>(page, "FrontendBasic.OptionsButton", UITypeButton);
    m_closeButton = FindChild<UIButton>(page, "FrontendBasic.CloseButton", UITypeButton);
    // The 3D view is registered on whatever it is; a widget of another type is not used as a view.
    m_viewWidget = FindChild<UIWidget>(page, "CharacterView.3DCharacterView", UITypeWidget);
    m_characterView = GameObjectView::FromWidget(m_viewWidget);
    if (m_characterView != nullptr) {
        m_characterView->SetFramingMode(0);
        m_characterView->SetYaw(kInitialYaw);
    }
    m_zoneImage = FindChild<UIImage>(page, "CharacterView.MapImage", UITypeImage);
    // The picture found here has no callback yet. The flag records whether one was added, so that
    // it is removed only then.
    m_zoneImageRegistered = false;
    // Must follow the lookups, since it visits the member pointers as they stand now.
    ForEachRegistered([this](UIWidget* widget) { widget->AddCallback(this); });
    m_viewControls.Attach(page, this);
    UpdateIncentives();
    // The slots are emptied before ResetButtons, which would otherwise take a CharacterId still on
    // a button for a character and press that slot.
    for (int n = 0; n < kSlotCount; ++n)
        ClearSlot(n);
    ResetButtons();
}

// Callbacks come off first and pointers are cleared afterwards, because the removal finds the
// widgets through those pointers. It may be called repeatedly: with the pointers null there is
// nothing left to visit.
void WorldCharacterManagementUIPage::Detach()
{
    ForEachRegistered([this](UIWidget* widget) { widget->RemoveCallback(this); });
    m_viewControls.Detach(this);
    if (m_zoneImage != nullptr && m_zoneImageRegistered)
        m_zoneImage->RemoveCallback(this);
    ForgetConfirmButtons();
    // Detaching while the page is shown would leave the event subscription behind if only OnHide
    // ended it.
    if (m_observing) {
        if (VorlaneUI* ui = VorlaneUI::Get(); ui != nullptr && ui->GetObjectServices() != nullptr)
            ui->GetObjectServices()->StopObservingEvent(this, kIncentivesChangedEvent);
        m_observing = false;
    }
    m_page = nullptr;
    for (Slot& slot : m_slots)
        slot = Slot{};
    m_deleteButton = m_nextButton = m_closeButton = m_helpButton = m_backButton = m_optionsButton = nullptr;
    m_viewWidget = nullptr;
    m_characterView = nullptr;
    m_zoneImage = nullptr;
    m_zoneImageRegistered = false;
    m_incentives.Detach();
}

// The view controls act on the character view only while the page is visible.
void WorldCharacterManagementUIPage::Update(uint32_t /*milliseconds*/)
{
    if (m_page == nullptr || !m_page->IsVisible() || m_characterView == nullptr)
        return;
    m_viewControls.Apply(*m_characterView);
}

// A null object empties the view. Only a ClientAvatar gets the shown-on-view mark; another kind of
// object is passed to the view as it is.
void WorldCharacterManagementUIPage::ShowInView(ClientGameObject* object)
{
    if (auto* avatar = dynamic_cast<ClientAvatar*>(object))
        avatar->SetShownOnView(true);
    if (m_characterView != nullptr)
        m_characterView->SetGameObject(object);
}

// Resolves the slot's guid anew on each call instead of keeping a pointer, so an object the game
// no longer finds gives null. An object that is not an avatar gives null as well.
ClientGameObject* WorldCharacterManagementUIPage::SlotAvatar(int slot) const
{
    if (slot < 0 || slot >= kSlotCount || m_slots[slot].button == nullptr)
        return nullptr;
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    ClientGameObject* client =
        game != nullptr
            ? game->GetObjectByGuid(static_cast<uint16_t>(ReadInteger(m_slots[slot].button, "CharacterGuid")))
            : nullptr;
    return client != nullptr && dynamic_cast<Avatar*>(client->GetGameObject()) != nullptr ? client : nullptr;
}

void WorldCharacterManagementUIPage::ClearAllSlots()
{
    // The guard set by EnterWorld must not carry over to a new connection, or entering would do
    // nothing there.
    m_entering = false;
    for (int n = 0; n < kSlotCount; ++n)
        ClearSlot(n);
    ResetButtons();
}

// A slot counts as filled exactly when its button has a CharacterId property; the button is the
// only record of that.
int WorldCharacterManagementUIPage::FirstFilledSlot() const
{
    for (int n = 0; n < kSlotCount; ++n)
        if (HasProperty(m_slots[n].button, "CharacterId"))
            return n;
    return -1;
}

int WorldCharacterManagementUIPage::SlotOf(UIWidget* widget) const
{
    for (int n = 0; n < kSlotCount; ++n)
        if (widget != nullptr && widget == m_slots[n].button)
            return n;
    return -1;
}

// 0 stands for no character, and an index of -1 for "nothing selected" is accepted and gives 0
// too.
int32_t WorldCharacterManagementUIPage::SlotCharacterId(int slot) const
{
    return slot >= 0 && slot < kSlotCount ? ReadInteger(m_slots[slot].button, "CharacterId") : 0;
}

// Puts one record into the first free slot and keeps its data as properties of the button, from
// which selecting, entering and exporting read it later. The character's game object must already
// be known under the guid; without it the slot stays free.
void WorldCharacterManagementUIPage::OnCharacterInfo(int32_t characterId, int32_t guid, int32_t zoneId)
{
    int free = -1;
    for (int n = 0; n < kSlotCount && free < 0; ++n)
        if (m_slots[n].button != nullptr && !HasProperty(m_slots[n].button, "CharacterId"))
            free = n;
    if (free < 0) {
        LogError("OnCharacterInfo", "%s", "Too many characters for the number of available slots");
        return;
    }
    Slot& slot = m_slots[free];
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    GameObject* object = GameObjectByGuid(game, static_cast<uint16_t>(guid));
    if (object != nullptr) {
        m_accountEmpire = GameObject::EmpireFromTag(object->GetEmpireTag());
        auto* avatar = dynamic_cast<Avatar*>(object);
        if (avatar == nullptr) {
            slot.button->SetText(Lookup("@charactererror"));
        } else {
            const UIString& name = avatar->GetName();
            slot.button->SetText(name);
            int32_t zone = zoneId;
            // Both 0 and the placeholder become the sanctuary, but the noob mark below looks at
            // the original zoneId. With empire 1, zone 0 is stored as ZoneId 11 with CharacterNoob
            // true, and zone 10000 as 11 with false.
            if (zone == 0)
                zone = SanctuaryZone(m_accountEmpire);
            if (zone == kPlaceholderZone)
                zone = SanctuaryZone(m_accountEmpire);
            slot.button->SetProperty("CharacterName", name);
            slot.button->SetProperty("CharacterId", Number(characterId));
            // Object lookups take 16-bit guids, so only the low 16 bits are kept.
            slot.button->SetProperty("CharacterGuid", Number(guid & 0xFFFF));
            slot.button->SetProperty("CharacterNoob", zoneId == 0 ? u"true" : u"false");
            slot.button->SetProperty("ZoneId", Number(zone));
            if (slot.battle != nullptr) {
                slot.battle->SetText(RankText("@WorldCharacterCharacterBattleRankFormat",
                                              GetBattleRankFromExperience(avatar->GetBattleExperience())));
                slot.battle->SetVisible(true);
            }
            if (slot.command != nullptr) {
                slot.command->SetText(RankText("@WorldCharacterCharacterCommandRankFormat",
                                               GetCommandRankFromExperience(avatar->GetCommandExperience())));
                slot.command->SetVisible(true);
            }
            if (slot.continent != nullptr) {
                static constexpr const char* kTrainingKeys[4] = {"", "@VRShooting", "@VRDriving",
                                                                 "@VRCombat"};
                UIString text;
                // The upper 16 bits select a training area and are 0 for an ordinary zone: 0x20005
                // has kind 2 and shows "@VRDriving".
                const uint32_t kind = static_cast<uint32_t>(zone) >> 16;
                if (kind != 0) {
                    // A kind the table does not know shows no continent.
                    if (kind < 4)
                        text = Lookup(kTrainingKeys[kind]);
                } else if (m_zones != nullptr) {
                    if (const char* key = m_zones->GetLocalizedKeyById(zone))
                        text = Lookup(key);
                }
                slot.continent->SetText(text);
                slot.continent->SetVisible(true);
            }
            // The first character is selected at once. This has to come after the properties are
            // set, since the press handler reads them to tell a character from an empty slot.
            if (free == 0)
                PressSlot(0);
        }
    }
    ExportCharacterList(0);
}

// Selects the slot and then takes the same path as the Next button. True means that the name was
// found, not that an enter request went out.
bool WorldCharacterManagementUIPage::SelectCharacterByName(const UIString& name)
{
    for (int n = 0; n < kSlotCount; ++n) {
        UIString value;
        if (m_slots[n].button != nullptr && m_slots[n].button->GetProperty("CharacterName", value) &&
            value == name) {
            PressSlot(n);
            if (m_nextButton != nullptr)
                OnButtonPressed(m_nextButton);
            else
                EnterWorld();
            return true;
        }
    }
    return false;
}

// Only the result of a delete is handled; without a pending one the call is ignored.
void WorldCharacterManagementUIPage::OnActionResult(bool success, int32_t /*code*/)
{
    if (!m_deletePending)
        return;
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->HideDialog();
    m_deletePending = false;
    // A refused delete leaves the character in its slot without a message.
    if (success)
        ClearSlot(m_selectedSlot);
    // Dropped only after ClearSlot has used it. The next filled slot then takes over the
    // selection, or the page returns to its empty state.
    m_selectedSlot = -1;
    const int first = FirstFilledSlot();
    if (first >= 0)
        PressSlot(first);
    else
        ResetButtons();
    ExportCharacterList(0);
}

bool WorldCharacterManagementUIPage::OnMessage(UIWidget* widget, const UIMessage& message)
{
    // EnterWorld works on the selected slot, not on this widget, so it relies on the press that
    // came before the double click having selected the slot.
    if (message.type == UIMessageLeftDoubleClick && SlotOf(widget) >= 0) {
        EnterWorld();
        return false;
    }
    return true;
}

void WorldCharacterManagementUIPage::OnShow(UIWidget* widget)
{
    if (widget != m_page || m_page == nullptr)
        return;
    // Coming back to the page, for example after a failed entry, allows a new enter request.
    m_entering = false;
    ResetButtons();
    UpdateIncentives();
    VorlaneUI* ui = VorlaneUI::Get();
    // The flag keeps a repeated show from subscribing twice, and stays false while there are no
    // object services, so a later show tries again.
    if (!m_observing && ui != nullptr && ui->GetObjectServices() != nullptr) {
        ui->GetObjectServices()->StartObservingEvent(this, kIncentivesChangedEvent);
        m_observing = true;
    }
}

void WorldCharacterManagementUIPage::OnHide(UIWidget* widget)
{
    if (widget != m_page || m_page == nullptr || !m_observing)
        return;
    VorlaneUI* ui = VorlaneUI::Get();
    if (ui != nullptr && ui->GetObjectServices() != nullptr)
        ui->GetObjectServices()->StopObservingEvent(this, kIncentivesChangedEvent);
    m_observing = false;
}

void WorldCharacterManagementUIPage::NotifyObjectChanged(const GameObjectEvent& event)
{
    if (event.id == kIncentivesChangedEvent)
        UpdateIncentives();
}

void WorldCharacterManagementUIPage::UpdateIncentives()
{
    VorlaneUI* ui = VorlaneUI::Get();
    m_incentives.Update(ui != nullptr ? ui->GetGame() : nullptr, true);
}

// Releases the dialog's two buttons. The loop runs over the addresses of the members so that it
// can also null them, after which a press of those buttons no longer matches in OnButtonPressed.
void WorldCharacterManagementUIPage::ForgetConfirmButtons()
{
    for (UIButton** button : {&m_confirmOkButton, &m_confirmCancelButton}) {
        if (*button != nullptr) {
            (*button)->RemoveCallback(this);
            (*button)->SetEnabled(false);
        }
        *button = nullptr;
    }
}

// Calls the press handler directly, without going through the button.
void WorldCharacterManagementUIPage::PressSlot(int slot)
{
    if (slot >= 0 && slot < kSlotCount && m_slots[slot].button != nullptr)
        OnButtonPressed(m_slots[slot].button);
}

// Finds out which control was pressed by comparing pointers. A null widget is turned away first,
// because it would match any member whose control is missing from the page.
void WorldCharacterManagementUIPage::OnButtonPressed(UIWidget* widget)
{
    VorlaneUI* ui = VorlaneUI::Get();
    if (widget == nullptr)
        return;
    if (widget == m_deleteButton) {
        if (ui == nullptr)
            return;
        UIWidget* ok = nullptr;
        UIWidget* cancel = nullptr;
        // Buttons of an earlier confirmation are released before the dialog hands out new ones, so
        // their callback is not left behind.
        ForgetConfirmButtons();
        ui->ShowDialog(0x3, u"@ConfirmCharDeletion", nullptr, nullptr, nullptr, nullptr, &ok, &cancel);
        m_confirmOkButton = ok != nullptr && ok->IsA(UITypeButton) ? static_cast<UIButton*>(ok) : nullptr;
        m_confirmCancelButton =
            cancel != nullptr && cancel->IsA(UITypeButton) ? static_cast<UIButton*>(cancel) : nullptr;
        for (UIButton* button : {m_confirmOkButton, m_confirmCancelButton})
            if (button != nullptr) {
                button->AddCallback(this);
                button->SetEnabled(true);
            }
        return;
    }
    // The confirmed delete only sends the request. The slot stays filled and selected until
    // OnActionResult, which the pending flag prepares for, reports the outcome.
    if (widget == m_confirmOkButton && m_confirmOkButton != nullptr) {
        ForgetConfirmButtons();
        const int32_t id = SlotCharacterId(m_selectedSlot);
        if (ui != nullptr) {
            if (VlComm* comm = ui->GetVlComm())
                comm->SendCharacterDelete(static_cast<uint32_t>(id));
            ui->ShowDialog(0x9, u"@CharDeleting", nullptr, nullptr);
        }
        m_deletePending = true;
        return;
    }
    if (widget == m_confirmCancelButton && m_confirmCancelButton != nullptr) {
        ForgetConfirmButtons();
        return;
    }
    if (widget == m_nextButton) {
        EnterWorld();
        return;
    }
    if (widget == m_closeButton) {
        if (ui != nullptr)
            ui->ConfirmQuit();
        return;
    }
    if (widget == m_helpButton) {
        if (ui != nullptr)
            ui->ShowHelpTopic("FrontendCharacter", true);
        return;
    }
    if (widget == m_backButton) {
        if (ui == nullptr)
            return;
        // With no characters, Back leads to the empire selection. Otherwise it asks first, and the
        // command text given to the dialog performs the disconnect.
        const int first = FirstFilledSlot();
        if (first < 0) {
            ui->FindPopup("SelectEmpire");
            return;
        }
        PressSlot(first);
        ui->ShowDialog(0x3, u"@CheckDisconnect",
                       "Enabled=false\nParent.Cancel.Enabled=false\nvlcomm_disconnect\nui_hidedialog",
                       nullptr);
        return;
    }
    if (widget == m_optionsButton) {
        if (ui != nullptr)
            ui->OpenOptionsWindow(0, true);
        return;
    }
    const int slot = SlotOf(widget);
    if (slot < 0)
        return;
    // A slot without a character opens character creation with the account's empire preset and
    // leaves nothing selected. A filled one becomes the selection and is shown.
    UIString id;
    if (!m_slots[slot].button->GetProperty("CharacterId", id) || id.empty()) {
        m_selectedSlot = -1;
        if (ui != nullptr) {
            ui->FindPopup("CreateCharacter");
            if (CreateCharacterUI* create = ui->GetCreateCharacter())
                create->SetEmpire(m_accountEmpire);
        }
    } else {
        m_selectedSlot = slot;
        ShowSelectedCharacter();
    }
    // Runs for both outcomes, so the highlight also goes away when an empty slot was pressed.
    RefreshSlotStyles();
}

// Uses the same empire numbers as SanctuaryZone, 0 to 2; another value has no background.
UIImage* WorldCharacterManagementUIPage::EmpireBackground(int32_t empire) const
{
    static constexpr const char* kPaths[3] = {"CharacterView.TRBackground", "CharacterView.NCBackground",
                                              "CharacterView.VSBackground"};
    if (empire < 0 || empire > 2)
        return nullptr;
    return FindChild<UIImage>(m_page, kPaths[empire], UITypeImage);
}

void WorldCharacterManagementUIPage::ShowSelectedCharacter()
{
    if (m_selectedSlot < 0)
        return;
    UIButton* button = m_slots[m_selectedSlot].button;
    VorlaneUI* ui = VorlaneUI::Get();
    ClientGameObject* avatar = SlotAvatar(m_selectedSlot);
    // Without an avatar the previous view and picture stay, and the Next and Delete buttons are
    // not enabled here.
    if (avatar == nullptr)
        return;
    ShowInView(avatar);
    // The old picture may be a map or an empire background. It is hidden and released before the
    // pointer is dropped, as otherwise two pictures could be visible together.
    if (m_zoneImage != nullptr) {
        m_zoneImage->SetVisible(false);
        if (m_zoneImageRegistered)
            m_zoneImage->RemoveCallback(this);
    }
    m_zoneImage = nullptr;
    m_zoneImageRegistered = false;
    const int32_t zone = ReadInteger(button, "ZoneId");
    if (zone != kNoZoneImage) {
        static constexpr const char* kTrainingStyles[4] = {nullptr, "/Frontend.ZoneImages.TrainingSHStyle",
                                                           "/Frontend.ZoneImages.TrainingDRStyle",
                                                           "/Frontend.ZoneImages.TrainingCOStyle"};
        // Kinds 1 to 3 have fixed training pictures. Kind 0 builds the name from the zone, padded
        // to two digits: zone 4 gives "/Frontend.ZoneImages.Map04Style". A higher kind leaves the
        // path empty and so gets no map.
        const uint32_t kind = static_cast<uint32_t>(zone) >> 16;
        std::string path;
        if (kind >= 1 && kind <= 3) {
            path = kTrainingStyles[kind];
        } else if (kind == 0) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "/Frontend.ZoneImages.Map%02dStyle", zone);
            path = buffer;
        }
        auto* style = path.empty() || ui == nullptr
                          ? nullptr
                          : static_cast<UIImageStyle*>(ui->FindObject(path, UITypeImageStyle));
        UIImage* image = FindChild<UIImage>(m_page, "CharacterView.MapImage", UITypeImage);
        if (style != nullptr && image != nullptr) {
            m_zoneImage = image;
            m_zoneImage->AddCallback(this);
            m_zoneImageRegistered = true;
            m_zoneImage->SetStyle(style);
            // The picture at its own size (a mirrored fragment counts by its extent), centred beside the
            // view.
            const UIPoint size = style->GetSize();
            m_zoneImage->SetSize({std::abs(size.x), std::abs(size.y)});
            m_zoneImage->CenterInParent();
        }
    }
    // Reached without a picture when the zone has none, its style is unknown or the image widget
    // is missing; the empire's background stands in.
    if (m_zoneImage == nullptr)
        m_zoneImage = EmpireBackground(m_accountEmpire);
    if (m_zoneImage != nullptr)
        m_zoneImage->SetVisible(true);
    if (m_nextButton != nullptr)
        m_nextButton->SetEnabled(true);
    if (m_deleteButton != nullptr)
        m_deleteButton->SetEnabled(true);
}

// Clears the selection and the view and disables what needs a character. The first filled slot is
// pressed last, so that whatever the press enables is not switched off again by the steps before
// it.
void WorldCharacterManagementUIPage::ResetButtons()
{
    m_selectedSlot = -1;
    ShowInView(nullptr);
    if (m_deleteButton != nullptr)
        m_deleteButton->SetEnabled(false);
    if (m_nextButton != nullptr)
        m_nextButton->SetEnabled(false);
    if (m_backButton != nullptr)
        m_backButton->SetEnabled(true);
    if (m_optionsButton != nullptr)
        m_optionsButton->SetEnabled(true);
    if (m_zoneImage != nullptr)
        m_zoneImage->SetVisible(false);
    const int first = FirstFilledSlot();
    if (first >= 0)
        m_slots[first].button->Press();
}

void WorldCharacterManagementUIPage::ClearSlot(int slot)
{
    if (slot < 0 || slot >= kSlotCount)
        return;
    Slot& s = m_slots[slot];
    if (s.button != nullptr) {
        s.button->SetText(Lookup("@createcharacter"));
        // Removing this property is what makes the slot free again for OnCharacterInfo.
        s.button->RemoveProperty("CharacterId");
        s.button->RemoveProperty("CharacterGuid");
        s.button->RemoveProperty("ZoneId");
        if (VorlaneUI* ui = VorlaneUI::Get())
            if (auto* plain = static_cast<UIButtonStyle*>(
                    ui->FindObject("/Buttons.FrontendButton.style", UITypeButtonStyle)))
                s.button->SetStyle(plain);
    }
    for (UIText* text : {s.battle, s.command, s.continent})
        if (text != nullptr)
            text->SetVisible(false);
}

// Sets every slot's style anew, so the previous highlight needs no tracking. If either style is
// missing nothing is changed, which avoids a half-updated list.
void WorldCharacterManagementUIPage::RefreshSlotStyles()
{
    VorlaneUI* ui = VorlaneUI::Get();
    if (ui == nullptr)
        return;
    auto* plain =
        static_cast<UIButtonStyle*>(ui->FindObject("/Buttons.FrontendButton.style", UITypeButtonStyle));
    auto* selected =
        static_cast<UIButtonStyle*>(ui->FindObject("/Buttons.FrontendButton.selected", UITypeButtonStyle));
    if (plain == nullptr || selected == nullptr)
        return;
    for (int n = 0; n < kSlotCount; ++n)
        if (m_slots[n].button != nullptr)
            m_slots[n].button->SetStyle(n == m_selectedSlot && SlotCharacterId(n) != 0 ? selected : plain);
}

void WorldCharacterManagementUIPage::EnterWorld()
{
    // One double click reaches the slot more than once; the request goes out once until the page shows again.
    if (m_entering)
        return;
    ShowInView(nullptr);
    // No selection also gives 0 here. A nonzero id proves that the selected index is in range and
    // its button exists, which the unchecked access further down depends on.
    const int32_t id = SlotCharacterId(m_selectedSlot);
    if (id == 0) {
        ResetButtons();
        return;
    }
    // Exported with the id before leaving the page, so that the file marks the character being
    // entered.
    ExportCharacterList(id);
    VorlaneUI* ui = VorlaneUI::Get();
    if (ui == nullptr)
        return;
    UIString noob;
    m_slots[m_selectedSlot].button->GetProperty("CharacterNoob", noob);
    // m_entering stays false on this path, because no request has been sent from here.
    if (noob == u"true") {
        // The instant-action page sends the enter request itself.
        if (InstantActionUI* instantAction = ui->GetInstantAction()) {
            instantAction->SetCharacterId(id);
            instantAction->SetCharacter(SlotAvatar(m_selectedSlot));
        }
        ui->FindPopup("InstantAction");
        return;
    }
    // Set before the request goes out, so a further press or double click stops at the guard
    // above.
    m_entering = true;
    if (VlComm* comm = ui->GetVlComm())
        comm->SendCharacterEnter(static_cast<uint32_t>(id), false);
    if (VorlaneGame* game = ui->GetGame())
        game->OnBeginZoning();
    ui->ApplyGameResolution();
}

// Rewrites the account's character file: first the records the reader kept, then this world's
// filled slots. With an enteredId the mark moves to that character; with 0 the mark found in the
// old file is preserved.
void WorldCharacterManagementUIPage::ExportCharacterList(int32_t enteredId)
{
    VorlaneUI* ui = VorlaneUI::Get();
    VlComm* comm = ui != nullptr ? ui->GetVlComm() : nullptr;
    const std::string accountName = comm != nullptr ? comm->GetLoginName() : std::string();
    // Past this test comm is known to be non-null, since without it the name is empty and refused.
    if (!IsSafeAccountName(accountName)) {
        LogError("ExportCharacterList", "No character file for the account name \"%s\"", accountName.c_str());
        return;
    }
    const std::string worldName =
        comm != nullptr && comm->GetWorldName() != nullptr ? comm->GetWorldName() : "";
    const std::string display = ToUtf8(Lookup("@" + worldName));
    const std::string fileName = "characters_" + accountName + ".txt";

    CharacterListFile list;
    // A missing file is no error: the list stays empty and the file is made from the slots alone.
    if (std::ifstream in(fileName, std::ios::binary); in)
        list.Read(in, display);
    const std::vector<std::vector<std::string>>& kept = list.kept;
    const std::vector<std::string>& mark = list.mark;

    std::ostringstream out;
    for (const auto& record : kept) {
        // Entering a character clears the mark on the kept records, so the mark is not left on a
        // character of another world.
        const bool flag = enteredId == 0 && !mark.empty() && record[0] == mark[0] && record[1] == mark[1];
        out << record[0] << ',' << record[1] << ',' << record[2] << ',' << (flag ? 1 : 0) << ',' << record[3]
            << '\n';
    }
    int32_t written = 0;
    for (int n = 0; n < kSlotCount; ++n) {
        UIButton* button = m_slots[n].button;
        if (!HasProperty(button, "CharacterId"))
            continue;
        UIString name;
        button->GetProperty("CharacterName", name);
        const std::string name8 = ToUtf8(name);
        // With an enteredId of 42, only the slot whose CharacterId is 42 gets 1. With 0, the slot
        // is compared by world display name and character name, because the file holds no ids.
        const bool flag = enteredId != 0 ? ReadInteger(button, "CharacterId") == enteredId
                                         : !mark.empty() && display == mark[0] && name8 == mark[1];
        out << display << ',' << name8 << ',' << m_accountEmpire << ',' << (flag ? 1 : 0) << ',' << worldName
            << '\n';
        ++written;
    }

    // Written beside the file and renamed over it, so a failed write never leaves half a list.
    const std::string temporary = fileName + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file)
            return;
        file << out.str();
        // Closed before the test, since closing flushes the buffer and a full disk may show only
        // then.
        file.close();
        if (!file) {
            std::remove(temporary.c_str());
            return;
        }
    }
    // If the rename fails, the temporary file is removed so that it does not stay beside the list.
    if (std::rename(temporary.c_str(), fileName.c_str()) != 0) {
        std::remove(temporary.c_str());
        return;
    }
    // Set only once the file is in place; after a failed export the count still belongs to the
    // last successful one.
    m_characterCount = written;
}
