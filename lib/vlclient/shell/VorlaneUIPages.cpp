// The UI controller's page flow: showing pages, the stack of page sets, the page controllers, and the
// callbacks through which the connections, the game and the map loader move the front end.
#include "vlclient/shell/VorlaneUI.h"

#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "utils/CommandParser.h"
#include "utils/TextConversion.h"
#include "utils/TextFormatting.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/frontend/CreateCharacterUI.h"
#include "vlclient/frontend/HelpUI.h"
#include "vlclient/frontend/LoadingUI.h"
#include "vlclient/frontend/LoginUI.h"
#include "vlclient/frontend/PageHandler.h"
#include "vlclient/frontend/SelectServerUI.h"
#include "vlclient/frontend/VideoOptionsUI.h"
#include "vlclient/frontend/WorldCharacterManagementUI.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/PlayerStatistics.h"
#include "vlclient/shell/App.h"
#include "vlclient/social/FriendsList.h"

#include <algorithm>

namespace {

// More dots than this add nothing the player can read.
constexpr int32_t kMaxProgressDots = 32;

bool Contains(const std::vector<UIPage*>& pages, const UIPage* page)
{
    return std::find(pages.begin(), pages.end(), page) != pages.end();
}

// The front end's message dialog says that the character named on the command line is not in the list.
void SayCharacterNotFound(VorlaneUI& ui, const UIString& name)
{
    // The text pointer stays null when the dialog hands back no text widget, and then nothing
    // further is written.
    UIText* text = nullptr;
    ui.ShowDialog(0x1, UIString(), nullptr, nullptr, nullptr, &text);
    if (text == nullptr)
        return;
    // The name takes the text's "%1"; the table's text is never used as a printf format.
    UIString format;
    VorlaneStringMap::Instance()->LookupInto("@CharacterNotFound", format);
    UIString said;
    FormatLocalizedText(said, format.c_str(), name.c_str(), nullptr);
    text->SetText(said);
    text->SetLocalText(said);
}

} // namespace

// Opens the named page and returns it, or returns null when there is no root page, the name is
// empty or the path finds no page. Despite its name it opens ordinary pages too: those replace
// what is open, while popups join it. The order matters: the open list is settled first, then
// texts are localised, then the handler is attached, and only then does the page become visible.
UIPage* VorlaneUI::FindPopup(std::string_view name)
{
    if (m_rootPage == nullptr || name.empty())
        return nullptr;
    auto* page = static_cast<UIPage*>(m_rootPage->GetObjectFromPath(name, UITypePage));
    if (page == nullptr)
        return nullptr;
    // A page without the "Popup" property counts as an ordinary page, because the flag starts
    // false and a failed read leads to the same branch. An ordinary page that is already open is
    // hidden here with the others, then listed and shown again below.
    bool popup = false;
    if (!page->GetPropertyBoolean("Popup", popup) || !popup)
        HideOpenPages();
    // A popup opened twice stays in the list once, since only ordinary pages empty the list
    // beforehand.
    if (!Contains(m_openPages, page))
        m_openPages.push_back(page);
    LocalizePage(page);

    const auto entry = m_pageHandlers.find(std::string(name));
    // The handler attaches on the page's first opening only. DetachPage clears the flag, so a page
    // that is loaded again under the same name gets its handler back on its next opening.
    if (entry != m_pageHandlers.end() && !entry->second.attached) {
        entry->second.handler->Attach(page);
        entry->second.attached = true;
    }
    if (UIBaseObject* parent = page->GetParent())
        parent->SetFocusChild(page);
    page->SetVisible(true);
    return page;
}

void VorlaneUI::HideOpenPages()
{
    // A page's hide callbacks may change the list (closing a dialog restores a saved set): hide a copy.
    const OpenPageList pages = m_openPages;
    for (UIPage* page : pages)
        page->SetVisible(false);
    // The list is emptied only after the loop, which also drops whatever the hide callbacks added
    // to it meanwhile.
    m_openPages.clear();
}

// Replaces each direct child's "@key" text with its string-map entry and goes down only into
// children that are pages. The mark "_i" is put on the children, not on the widget passed in, so a
// page opened again is walked again at its top level, while nested pages already done return at
// once.
void VorlaneUI::LocalizePage(UIBaseObject* widget)
{
    if (widget == nullptr || widget->HasProperty("_i"))
        return;
    VorlaneStringMap* map = VorlaneStringMap::Instance();
    UIObjectList children;
    widget->GetChildren(children);
    for (UIBaseObject* child : children) {
        if (child == nullptr)
            continue;
        UIString text;
        // Only a leading '@' makes a text a key. The key keeps its '@' for the lookup, so
        // "@Connecting" is looked up under exactly that name.
        if (child->GetProperty("Text", text) && !text.empty() && text[0] == u'@') {
            std::string key;
            WideToNarrow(text, key);
            UIString localised;
            map->LookupInto(key.c_str(), localised);
            child->SetProperty("Text", localised);
        }
        // The nested page must be walked before it gets its own mark below; marked first, it would
        // return at once and keep its raw keys.
        if (child->IsA(UITypePage))
            LocalizePage(child);
        // The library drops a property set to the empty text, so the mark carries a value.
        child->SetProperty("_i", u"1");
    }
}

// Saves a copy of the open list and leaves the pages themselves as they are. Each push needs a
// matching PopPageSet, or the saved set stays on the stack until ResetPagesTo unwinds it.
void VorlaneUI::PushPageSet()
{
    m_pageStack.push_back(m_openPages);
}

void VorlaneUI::PopPageSet()
{
    // A pop without a matching push does nothing, so the open pages stay as they are.
    if (m_pageStack.empty())
        return;
    // The set is moved out before pop_back destroys its slot on the stack.
    OpenPageList saved = std::move(m_pageStack.back());
    m_pageStack.pop_back();
    for (UIPage* page : m_openPages)
        if (!Contains(saved, page))
            page->SetVisible(false);
    m_openPages = std::move(saved);
}

// Brings the page stack to a known state whatever was open: it unwinds every saved set, opens the
// HUD page, saves that set and opens the wanted page on top. Exactly one saved set remains, and a
// later PopPageSet returns to it.
void VorlaneUI::ResetPagesTo(std::string_view page)
{
    while (!m_pageStack.empty())
        PopPageSet();
    FindPopup("hud");
    PushPageSet();
    FindPopup(page);
}

// Expands string-map keys inside the text before widening it, so callers may pass keys as well as
// plain values such as "false". Returns false when there is no root page, otherwise whatever the
// root page answers for the path.
bool VorlaneUI::SetProperty(std::string_view path, std::string_view text)
{
    if (m_rootPage == nullptr)
        return false;
    std::string expanded;
    VorlaneStringMap::Instance()->ExpandKeysNarrow(text, expanded);
    UIString wide;
    NarrowToWide(expanded, wide);
    return m_rootPage->SetProperty(path, wide);
}

UIBaseObject* VorlaneUI::FindObject(std::string_view path, int typeId) const
{
    return m_rootPage != nullptr ? m_rootPage->GetObjectFromPath(path, typeId) : nullptr;
}

PageHandler* VorlaneUI::GetPageHandler(std::string_view name) const
{
    const auto entry = m_pageHandlers.find(std::string(name));
    return entry != m_pageHandlers.end() ? entry->second.handler : nullptr;
}

// False both for a name without a handler and for a handler whose page has not been opened yet or
// has been detached.
bool VorlaneUI::IsPageAttached(std::string_view name) const
{
    const auto entry = m_pageHandlers.find(std::string(name));
    return entry != m_pageHandlers.end() && entry->second.attached;
}

void VorlaneUI::ShowCredits()
{
    // Checked before the push: without a credits handler nothing would be opened over the saved
    // set, and that set would be left on the stack.
    if (GetPageHandler("Credits") == nullptr)
        return;
    PushPageSet();
    FindPopup("Credits");
}

void VorlaneUI::ApplyGameResolution()
{
    const ClientOptions& options = ClientOptions::Global();
    const uint32_t backBuffers = (options.featureFlags & kFeatureTripleBuffer) != 0 ? 2 : 1;
    App::Instance()->ChangeDisplayMode(static_cast<uint32_t>(options.width),
                                       static_cast<uint32_t>(options.height), options.windowed, backBuffers);
    ResizeRootPage();
}

void VorlaneUI::ApplyFrontEndResolution()
{
    const ClientOptions& options = ClientOptions::Global();
    const uint32_t backBuffers = (options.featureFlags & kFeatureTripleBuffer) != 0 ? 2 : 1;
    App::Instance()->ChangeDisplayMode(1024, 768, options.windowed, backBuffers);
    ResizeRootPage();
}

void VorlaneUI::ResizeRootPage()
{
    const ClientOptions& options = ClientOptions::Global();
    if (m_rootPage != nullptr)
        m_rootPage->SetSize({options.width, options.height});
    if (m_hud != nullptr)
        m_hud->UpdateArea();
}

void VorlaneUI::OnLoginConnected()
{
    // A new login starts the player's counters afresh.
    PlayerStatistics::Instance().Reset();
    if (m_login != nullptr)
        m_login->ShowAuthenticating();
}

// Passes the login connection on to the server selection, then either shows the server list or,
// when the command line names a world, connects to it without showing the page.
void VorlaneUI::ShowSelectServer()
{
    if (m_login != nullptr)
        m_login->ShowTransferring();
    // The connection is handed over before either branch below, since ConnectToWorld may be called
    // straight away. Without a login controller it is set to null.
    if (m_selectServer != nullptr)
        m_selectServer->SetLoginComm(m_login != nullptr ? m_login->GetLoginComm() : nullptr);
    const std::string& world = ClientOptions::Global().CommandLineWorldName;
    if (world.empty()) {
        // The progress box is hidden only when the player has to choose. On the direct way to a
        // named world it is left as it is.
        SetProperty("Login.Login_Progress.visible", "false");
        FindPopup("SelectServer");
    } else if (m_selectServer != nullptr) {
        m_selectServer->ConnectToWorld(world);
    }
}

void VorlaneUI::OnLoginConnectFailed()
{
    SetProperty("Login.Login_Progress.visible", "false");
    if (m_login != nullptr)
        m_login->ShowError("@loginconnectionfailed");
}

void VorlaneUI::ShowConnectProgress(int32_t attempts)
{
    if (m_rootPage == nullptr)
        return;
    UIString text;
    VorlaneStringMap::Instance()->LookupInto("@Connecting", text);
    // The clamp also guards the cast: a negative count turned into size_t would ask for a huge
    // string. An attempt count of 3 adds three dots, 50 adds 32 and -1 adds none.
    text.append(static_cast<size_t>(std::clamp(attempts, 0, kMaxProgressDots)), u'.');
    m_rootPage->SetProperty("Login.Login_Progress.Status_Message.Text", text);
}

void VorlaneUI::ShowLoginError(std::string_view key)
{
    if (m_login != nullptr)
        m_login->ShowError(key);
}

void VorlaneUI::OnLoginDisconnected(bool quitting)
{
    if (quitting) {
        Quit();
        return;
    }
    // The login controller reports the loss on its own page. Without one, a dialog carries the
    // commands that deal with it.
    if (m_login != nullptr)
        m_login->ShowError("@LoginDisconnected");
    else
        ShowDialog(0x1, u"@LoginDisconnected", "Enabled = false\nui_waslogindisconnect\nui_hidedialog",
                   nullptr);
}

void VorlaneUI::OnWorldConnecting()
{
    if (m_login != nullptr)
        m_login->CloseLoginConnection();
    if (m_characterManagement != nullptr)
        m_characterManagement->ClearAllSlots();
    // Starts a new character list: until its end arrives, ShowCharacterManagement collects entries
    // without opening the page. Left true from an earlier world, the flag would open the page at
    // the first entry.
    m_characterListReceived = false;
}

void VorlaneUI::ShowSelectServerError(std::string_view key)
{
    // The page comes before the dialog, because opening an ordinary page hides everything in the
    // open list.
    FindPopup("SelectServer");
    UIString text;
    // The key is only widened here, not looked up in the string map.
    NarrowToWide(std::string(key), text);
    ShowDialog(0x1, text, nullptr, nullptr);
}

void VorlaneUI::OnWorldDisconnected(bool expected)
{
    // The character's friends and counters end with his session, whether he left or lost the world.
    FriendsList::Instance()->Clear();
    PlayerStatistics::Instance().Reset();
    ClientOptions& options = ClientOptions::Global();
    // Both names are cleared in either case. Otherwise the next login would go straight to the old
    // world in ShowSelectServer and pick the old character in ShowCharacterManagement.
    options.CommandLineWorldName.clear();
    options.CommandLineCharacterName.clear();
    // After an unexpected loss the player gets a dialog first, and the return to the login page is
    // left to the dialog's command instead of being made here.
    if (!expected) {
        ShowDialog(0x1, u"@WorldConnectionLost", "ui_wasworlddisconnect", nullptr);
        return;
    }
    ReturnToLogin();
}

void VorlaneUI::ShowSelectEmpire()
{
    FindPopup("SelectEmpire");
    // With the name gone, the end of the next character list opens the management page instead of
    // entering the world by itself.
    ClientOptions::Global().CommandLineCharacterName.clear();
}

// Called once for each character and once more to end the list. A guid whose low 16 bits are not
// zero is a character's entry; zero there marks the end, so 0x10000 ends the list just as 0 does.
void VorlaneUI::ShowCharacterManagement(int32_t characterId, int32_t guid, int32_t zoneId)
{
    if ((guid & 0xFFFF) != 0) {
        // An entry that comes after the list has ended brings the page up at once.
        if (m_characterListReceived) {
            FindPopup("WorldCharacterManagement");
        } else if (m_rootPage != nullptr) {
            // The list is still arriving: the controller collects it without showing its page.
            auto entry = m_pageHandlers.find("WorldCharacterManagement");
            auto* page =
                static_cast<UIPage*>(m_rootPage->GetObjectFromPath("WorldCharacterManagement", UITypePage));
            // Uses the same attached flag as FindPopup, so opening the page later does not attach
            // the handler a second time.
            if (entry != m_pageHandlers.end() && !entry->second.attached && page != nullptr) {
                entry->second.handler->Attach(page);
                entry->second.attached = true;
            }
        }
        // This comes after the attaching above, so the controller already has its page when the
        // entry reaches it.
        if (m_characterManagement != nullptr)
            m_characterManagement->OnCharacterInfo(characterId, guid, zoneId);
        return;
    }
    m_characterListReceived = true;
    // A reference, not a copy: clearing it further down clears the global option itself, which is
    // why the widened copy is taken first.
    std::string& name = ClientOptions::Global().CommandLineCharacterName;
    UIString missing;
    if (!name.empty()) {
        if (m_login != nullptr)
            m_login->ShowEnteringWorld();
        UIString wide;
        NarrowToWide(name, wide);
        // When the character is found the page is never opened, and the name stays set.
        if (m_characterManagement != nullptr && m_characterManagement->SelectCharacterByName(wide))
            return;
        // Said once: from here the player picks his character himself, and a list sent again after he
        // creates one does not say it again.
        missing = wide;
        name.clear();
    }
    FindPopup("WorldCharacterManagement");
    // The message follows the page, since opening the page could hide a dialog shown before it.
    if (!missing.empty())
        SayCharacterNotFound(*this, missing);
}

// Hands the result to the HUD and both character pages without choosing between them; each must
// decide for itself whether the result concerns it.
void VorlaneUI::OnActionResult(bool success, int32_t code)
{
    if (m_hud != nullptr)
        m_hud->OnActionResult(success, code);
    if (m_createCharacter != nullptr)
        m_createCharacter->OnActionResult(success, code);
    if (m_characterManagement != nullptr)
        m_characterManagement->OnActionResult(success, code);
}

void VorlaneUI::ShowLoadingScreen(std::string_view mapName)
{
    if (m_loading == nullptr)
        return;
    auto* page = m_rootPage != nullptr
                     ? static_cast<UIPage*>(m_rootPage->GetObjectFromPath("Loading", UITypePage))
                     : nullptr;
    // A load that starts while the loading page is already up only restarts the progress below.
    // Saving the page set again would need two pops, but OnLoadingFinished makes one.
    if (page != nullptr && !page->IsVisible()) {
        if (m_help && m_help->IsVisible())
            m_help->SetVisible(false);
        if (m_videoOptions && m_videoOptions->IsVisible())
            m_videoOptions->SetVisible(false);
        // The set is saved before the loading page opens, so it holds the pages from before the
        // load and not the loading page itself.
        PushPageSet();
        FindPopup("Loading");
        SetProperty("Loading.RunEngine", "true");
    }
    m_loading->BeginLoad(mapName);
}

void VorlaneUI::OnLoadingFinished()
{
    SetProperty("Loading.RunEngine", "false");
    const bool offline = m_game && m_game->IsOffline();
    // When an online session lost its connection during the load, the page set is not restored and
    // the HUD is not opened; the disconnect handling decides what is shown next. An offline game
    // has no connection to check and goes on.
    if (!offline && !IsConnected())
        return;
    PopPageSet();
    if (m_showHudAfterLoading)
        FindPopup("HUD");
    if (m_loading != nullptr)
        m_loading->FinishLoad();
}

// Goes through the command parser, so quitting takes the same way as a typed "quit". Without a
// global parser the call does nothing.
void VorlaneUI::Quit()
{
    if (CommandParser* parser = CommandParser::Global())
        parser->ExecuteLine("quit");
}

void VorlaneUI::ReturnToLogin()
{
    // Dialogs go first, because closing one may restore a saved page set, and that must not happen
    // after the pages have been reset. The limit of 64 ends the loop even if a dialog refuses to
    // close.
    for (int guard = 0; guard < 64 && GetTopDialog() != nullptr; ++guard)
        HideDialog();
    ResetPagesTo("login");
    if (m_login != nullptr)
        m_login->RequestConnect();
}

int32_t VorlaneUI::MapHudKey(int32_t key)
{
    // Without a HUD the key passes through unchanged.
    return m_hud != nullptr ? m_hud->TranslateKey(key) : key;
}

// Takes a page out of the tree along with every pointer this controller keeps to it, and returns
// it only if someone else still holds it. The handler stays registered and can be attached again.
UIPage* VorlaneUI::DetachPage(std::string_view name)
{
    if (m_rootPage == nullptr)
        return nullptr;
    auto* page = static_cast<UIPage*>(m_rootPage->GetObjectFromPath(name, UITypePage));
    if (page == nullptr)
        return nullptr;
    const auto entry = m_pageHandlers.find(std::string(name));
    // The handler lets go while the page is still whole and in the tree.
    if (entry != m_pageHandlers.end() && entry->second.attached) {
        entry->second.handler->Detach();
        entry->second.attached = false;
    }
    // The page may go with its parent's reference: nothing here may keep pointing at it.
    std::erase(m_openPages, page);
    for (OpenPageList& saved : m_pageStack)
        std::erase(saved, page);
    UIBaseObject* parent = page->GetParent();
    // A temporary reference keeps the page alive through RemoveChild. If only the parent held it,
    // the count goes from 1 to 2, back to 1 after the removal, and the Detach below ends it. With
    // one more holder it stands at 2 after the removal, and the page is returned.
    page->Attach(nullptr);
    if (parent != nullptr)
        parent->RemoveChild(page);
    // The caller gets the page only when something besides this call still holds it.
    const bool kept = page->GetReferenceCount() > 1;
    // The count is read before this release, because the page may be gone afterwards.
    page->Detach(nullptr);
    return kept ? page : nullptr;
}
