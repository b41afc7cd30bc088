// The chat window: binding, the input line and its keys, the road of a typed line, the outgoing queue, the
// channel and receive lists, tells and the looking-for-squad box.
#include "vlclient/social/HUDChat.h"

#include "game_engine/core/Engine3d.h"
#include "game_objects/model/Avatar.h"
#include "messages/ChatMessages.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITextbox.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIListbox.h"
#include "ui/widgets/UIScrollbar.h"
#include "utils/CommandParser.h"
#include "utils/FileBuffer.h"
#include "utils/InternedName.h"
#include "utils/LogSink.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/scripting/OfflineTraining.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/HUDPlayerPane.h"
#include "vlengine/MapContents.h"

#include <algorithm>
#include <strings.h>
#include <utility>

// Binds the chat window's widgets and carries what is typed there to the server, the command
// handler or the engine console. Enter leads from OnMessage through TakeInput to SubmitLine, which
// sends plain text at once; messages given to QueueMessage leave one per Update. The current
// channel picks a row of the receive filter, and the player's choice of either goes through
// FilterChanged, which redisplays the history, tells the server and redraws the list. Widget
// pointers hold from BindWidgets to ForgetWidgets, and mUpdatingLists marks list and checkbox
// changes made by the code, so their callbacks ignore them.
bool HUDChat::sDamageFeedbackOff = false;

namespace {

// Where the running offline mission started the player: the list's start, or the start of the player's
// empire on the map "home"; (0, 0, 0) without a selected mission.
Vector3d OfflineMissionStart(int32_t empire)
{
    // The mission index is checked at both ends before use. The zero vector returned otherwise is
    // what RunOfflineCommand tests for to drop a respawn.
    const OfflineTraining* training = OfflineTraining::Get();
    if (training == nullptr || !training->enabled || training->selectedMission < 0 ||
        static_cast<size_t>(training->selectedMission) >= training->missions.size())
        return {};
    const OfflineMission& mission = training->missions[static_cast<size_t>(training->selectedMission)];
    if (strcasecmp(mission.mapName.Text(), "home") != 0)
        return mission.startPosition;
    // Empire 0 takes the TR start and 2 the VS start; any other number falls to the NC start.
    return empire == 0 ? mission.startPositionTR : empire == 2 ? mission.startPositionVS : mission.startPositionNC;
}

bool IsChatBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

UIString LowerAsciiWord(UIString word)
{
    // Adding 32 turns 'A' (65) into 'a' (97). Letters outside ASCII are left alone, so an accented
    // letter in a command word matches only in the same case.
    for (char16_t& c : word)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
    return word;
}

UIString WidenText(std::string_view text)
{
    UIString wide;
    wide.reserve(text.size());
    // The cast keeps bytes above 127 positive: 0xE9 becomes 0x00E9, where a signed char would
    // widen to 0xFFE9.
    for (char c : text)
        wide.push_back(static_cast<unsigned char>(c));
    return wide;
}

template <class T> T* FindChatWidget(UIPage* page, const char* path, int typeId)
{
    // The cast is unchecked, so T and typeId must name the same widget type. A null page gives
    // null, which lets lookups inside an absent page fail quietly.
    return page != nullptr ? static_cast<T*>(page->GetObjectFromPath(path, typeId)) : nullptr;
}

} // namespace

HUDChat::HUDChat()
{
    // Every category starts shown on every channel, the channel's own too: a player talking on open chat sees
    // open chat, his own lines as the server returns them included. He takes categories out in the receive list.
    for (auto& row : mReceiveFilter)
        for (bool& shown : row)
            shown = true;
}

HUDChat::~HUDChat()
{
    // Takes this object out of the widgets' callback lists before it is gone. After a Detach the
    // pointers are already null and this does nothing.
    ForgetWidgets();
}

int32_t HUDChat::ChannelChatType(int32_t channel)
{
    // Gives the message type for lines typed on a channel. ChatCategory leads back: the command
    // channel gives 7, and 7 gives the command channel. An unknown channel talks on open chat.
    switch (channel) {
    case kSquadChannel:
        return 5;
    case kOutfitChannel:
        return 6;
    case kCommandChannel:
        return 7;
    case kAllianceChannel:
        return 22;
    default:
        return 4;
    }
}

int32_t HUDChat::ChatCategory(int32_t type)
{
    if (type == 4)
        return kOpenChannel;
    if (type == 5)
        return kSquadChannel;
    if (type == 6)
        return kOutfitChannel;
    // The whole range 7 to 21 shares one category, so type 12 is filtered with command chat
    // although typed lines go out as 7.
    if (type >= 7 && type <= 21)
        return kCommandChannel;
    if (type == 22)
        return kAllianceChannel;
    // A type outside these groups has no category; callers must not use -1 as a column of the
    // receive filter.
    return -1;
}

// Binding ---------------------------------------------------------------------------------------------------

bool HUDChat::Attach(UIPage* page)
{
    // Comes before the base attaches, so the filter is loaded even when attaching fails or there
    // is no page.
    LoadLanguageFilter();
    if (!HUDWindow::Attach(page))
        return false;
    if (page == nullptr)
        return true;
    BuildCommandWords();
    page->SetProperty("WantsInput", u"true");
    // The list refresh and the height reads below use the pointers set here, so this has to come
    // first.
    BindWidgets(*page);
    RefreshReceiveList();
    int value = 0;
    // The height is taken only when the property is there; otherwise the member keeps its earlier
    // value.
    if (mStatusArea != nullptr && mStatusArea->GetPropertyInteger("minheight", value))
        mStatusMinHeight = value;
    if (mChatArea != nullptr && mChatArea->GetPropertyInteger("minheight", value))
        mChatMinHeight = value;
    mInputFlags = kInputWhileFocused;
    RefreshInputMode();
    mFocusFollowsPointer = true;
    mNormalOpacity = 0.2f;
    mEscapeCloses = false;
    LoadLayout();
    // The window starts unfocused with its input closed: the pointer or the chat key opens it.
    if (mFocused)
        SetFocused(false, false);
    return true;
}

void HUDChat::BindWidgets(UIPage& page)
{
    mStatusArea = FindChatWidget<UIText>(&page, "OutputStatus", UITypeText);
    mStatusScroll = FindChatWidget<UIScrollbar>(&page, "ScrollOutputStatus", UITypeScrollbar);
    mDivider = FindChatWidget<UIWidget>(&page, "OutputDivider", UITypeWidget);
    mChatArea = FindChatWidget<UIText>(&page, "OutputChat", UITypeText);
    mChatScroll = FindChatWidget<UIScrollbar>(&page, "ScrollOutputChat", UITypeScrollbar);
    // The control page must be found before the widgets looked up inside it; if it is null, they
    // all come out null as well.
    mControlPage = FindChatWidget<UIPage>(&page, "ControlPage", UITypePage);
    mMinimize = FindChatWidget<UIButton>(mControlPage, "Minimize", UITypeButton);
    mToggleSize = FindChatWidget<UICheckbox>(mControlPage, "ToggleSize", UITypeCheckbox);
    mInputBar = FindChatWidget<UIImage>(mControlPage, "InputBar", UITypeImage);
    mInput = FindChatWidget<UITextbox>(mControlPage, "Input", UITypeTextbox);
    mSendCheck = FindChatWidget<UICheckbox>(mControlPage, "SendCheck", UITypeCheckbox);
    mReceiveCheck = FindChatWidget<UICheckbox>(mControlPage, "ReceiveCheck", UITypeCheckbox);
    mLFSCheck = FindChatWidget<UICheckbox>(mControlPage, "LFSCheck", UITypeCheckbox);
    if (mInputBar != nullptr)
        mInputBar->SetVisible(false);
    if (mInput != nullptr)
        mInput->SetVisible(false);
    // The boxes are reset before this window registers for callbacks further down, so on a first
    // binding the resets do not arrive in OnCheckboxSet as clicks.
    for (UICheckbox* box : {mSendCheck, mReceiveCheck, mLFSCheck})
        if (box != nullptr)
            box->SetChecked(false);
    if (mControlPage != nullptr)
        mControlPage->SetVisible(false);
    mSendPage = FindChatWidget<UIPage>(&page, "SendPage", UITypePage);
    mSendList = FindChatWidget<UIListbox>(mSendPage, "SendList", UITypeListbox);
    if (mSendPage != nullptr)
        mSendPage->SetVisible(false);
    // The row selected in the page's own data sets the starting channel; without one mChannel
    // stays as it was.
    if (mSendList != nullptr)
        if (UIData* row = mSendList->GetSelectedData()) {
            int id = 0;
            if (row->GetPropertyInteger("id", id))
                mChannel = id;
        }
    mReceivePage = FindChatWidget<UIPage>(&page, "ReceivePage", UITypePage);
    mReceiveList = FindChatWidget<UIListbox>(mReceivePage, "ReceiveList", UITypeListbox);
    if (mReceivePage != nullptr)
        mReceivePage->SetVisible(false);
    // ForgetWidgets holds the same set of widgets. One added here must be added there too, or it
    // would keep a callback to a window that has let go of it.
    for (UIWidget* widget :
         std::initializer_list<UIWidget*>{mDivider, mMinimize, mToggleSize, mInput, mSendCheck, mReceiveCheck,
                                          mLFSCheck, mSendList, mReceiveList})
        if (widget != nullptr)
            widget->AddCallback(this);
}

void HUDChat::ForgetWidgets()
{
    // The callbacks come off while the pointers are still set; clearing the pointers first would
    // leave nothing to unregister from.
    for (UIWidget* widget :
         std::initializer_list<UIWidget*>{mDivider, mMinimize, mToggleSize, mInput, mSendCheck, mReceiveCheck,
                                          mLFSCheck, mSendList, mReceiveList})
        if (widget != nullptr)
            widget->RemoveCallback(this);
    mControlPage = mSendPage = mReceivePage = nullptr;
    mStatusArea = mChatArea = nullptr;
    mStatusScroll = mChatScroll = nullptr;
    mDivider = nullptr;
    mInput = nullptr;
    mInputBar = nullptr;
    mToggleSize = mSendCheck = mReceiveCheck = mLFSCheck = nullptr;
    mMinimize = nullptr;
    mSendList = mReceiveList = nullptr;
}

void HUDChat::Detach()
{
    // Saved first, while the widgets are still bound.
    SaveLayout();
    ForgetWidgets();
    // Messages still waiting are thrown away, not sent.
    mOutgoing.clear();
    mInputActive = false;
    HUDWindow::Detach();
}

void HUDChat::BuildCommandWords()
{
    mCommandWords.clear();
    for (const ChatCommandRow& row : ChatCommandTable::Rows()) {
        // A row without a name gets no word here, so it cannot be typed as a command.
        if (row.name == nullptr)
            continue;
        // A leading '@' marks a string table key, so that word follows the player's language;
        // other names are taken as written.
        const UIString word = row.name[0] == '@' ? Localize(row.name) : WidenText(row.name);
        // Words are stored in lower case, as FindCommand looks them up. If two rows give the same
        // word, the later row wins.
        mCommandWords[LowerAsciiWord(word)] = row.id;
    }
}

int32_t HUDChat::FindCommand(const UIString& word) const
{
    const auto found = mCommandWords.find(LowerAsciiWord(word));
    return found != mCommandWords.end() ? found->second : -1;
}

void HUDChat::LoadLanguageFilter()
{
    // Emptied first, so that without a filter file no entries of an earlier load remain.
    mLanguageFilter.Clear();
    FileBuffer file{InternedName(kFilterFile)};
    if (file.Data() == nullptr) {
        LogWrite(LOG_DEBUG, "HUDChat", "LoadLanguageFilter", "No language filter file %s", kFilterFile);
        return;
    }
    mLanguageFilter.Load(file.Data(), file.Size());
}

// Outside
// -----------------------------------------------------------------------------------------------------

VlComm* HUDChat::GetComm()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetVlComm() : nullptr;
}

bool HUDChat::IsOffline()
{
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    // Without a UI or a game the answer is false, so callers take the online path, where a null
    // world client stops the sending.
    return game != nullptr && game->IsOffline();
}

void HUDChat::RunConsoleLine(const std::string& line)
{
    if (Engine3d* engine = Engine3d::Get())
        engine->ExecutePerformanceCommand(line.c_str());
}

void HUDChat::RunOfflineCommand(int32_t type)
{
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    if (game == nullptr)
        return;
    if (type == kRespawn) {
        // Back at the facility nearest the mission's start, as the map's respawn places the player offline.
        const Vector3d start = OfflineMissionStart(game->GetPlayerEmpire());
        HUD* hud = GetHUD();
        HUDOverheadMap* map = hud != nullptr ? hud->GetOverheadMap() : nullptr;
        // The exact comparison with zero works because OfflineMissionStart returns a plain zero
        // vector, not a computed one, when no mission is selected.
        if (start.x == 0.0f && start.y == 0.0f && start.z == 0.0f)
            LogWrite(LOG_INFO, "HUDChat", "Update", "No offline mission to respawn in; the request is dropped");
        else if (map != nullptr)
            map->RespawnAvatarOffline(start, true);
        return;
    }
    if (type == kQuit) {
        // No server is there to end the session: the program ends as its own quit command ends it.
        ui->Quit();
        return;
    }
    if (type != kRecall)
        return;
    // The sanctuary of the player's empire.
    const int32_t empire = game->GetPlayerEmpire();
    // Empire 0 goes to "home2", 2 to "home3" and any other to "home1".
    const char* zone = empire == 0 ? "home2" : empire == 2 ? "home3" : "home1";
    const char* map = ZoneTable::GetMapNameByName(zone);
    // An offline install may not hold the sanctuary's map: its load would end the program, so the player
    // stays where he is and is told why.
    if (map == nullptr || !MapContents::IsOnThisMachine(map)) {
        // With no map name the zone name is logged instead, as a null pointer must not reach %s.
        LogWrite(LOG_INFO, "HUDChat", "RunOfflineCommand", "The recall's map %s is not on this machine",
                 map != nullptr ? map : zone);
        PrintLocalized("@ChatErrRecallOffline");
        return;
    }
    if (CommandParser* parser = CommandParser::Global())
        parser->Dispatch({"vlc_loadmap", map, zone});
}

UIString HUDChat::Localize(std::string_view key)
{
    // Tries the HUD, then the shared string map, and at last shows the key itself, so there is
    // text even before the tables exist.
    HUD* hud = GetHUD();
    if (hud != nullptr)
        return hud->Localize(key);
    VorlaneStringMap* map = VorlaneStringMap::Instance();
    return map != nullptr ? map->LookupString(key) : WidenText(key);
}

UIString HUDChat::ExpandKeys(std::u16string_view text)
{
    HUD* hud = GetHUD();
    // The shared map is used only when there is no HUD. A HUD without a string map leaves the text
    // unexpanded.
    VorlaneStringMap* map = hud != nullptr ? hud->GetStringMap() : VorlaneStringMap::Instance();
    if (map == nullptr)
        return UIString(text);
    UIString out;
    map->ExpandKeys(text, out);
    return out;
}

// Input
// -------------------------------------------------------------------------------------------------------

void HUDChat::BeginInput(bool slash)
{
    // Before the widgets are bound (the base takes the focus while it attaches) there is no input to open.
    if (mPage == nullptr || mInput == nullptr || mInputActive)
        return;
    if (mMinimized)
        SetMinimized(false);
    // On a hidden page the input stays closed, yet the window still takes the focus at the end.
    if (mPage->IsVisible()) {
        // Set before the focus calls below, so that a BeginInput reached again through
        // OnFocusChanged returns at the check above.
        mInputActive = true;
        for (UIWidget* widget : std::initializer_list<UIWidget*>{mControlPage, mInputBar, mInput})
            if (widget != nullptr)
                widget->SetVisible(true);
        if (mInput != nullptr) {
            mInput->SetEnabled(true);
            if (mControlPage != nullptr)
                mControlPage->SetFocusChild(mInput);
            // Without the cast the two branches would be pointers to unrelated widget types, and
            // the conditional would not compile.
            mPage->SetFocusChild(mControlPage != nullptr ? static_cast<UIBaseObject*>(mControlPage) : mInput);
            mInput->SetFocused(true);
            // The slash goes only into an empty box, so a line left half typed is kept.
            if (mInput->GetLocalText().empty() && slash)
                ShowInputText(u"/");
        }
    }
    SetFocused(true, false);
}

void HUDChat::EndInput()
{
    if (mInputActive) {
        // Cleared before the input loses its focus: OnDeactivate tests this flag and would
        // otherwise ask the HUD to close the entry once more.
        mInputActive = false;
        if (mPage != nullptr && mPage->IsVisible() && mInput != nullptr) {
            mInput->SetFocused(false);
            mInput->SetEnabled(false);
            for (UIWidget* widget :
                 std::initializer_list<UIWidget*>{mInput, mInputBar, mControlPage, mSendPage, mReceivePage})
                if (widget != nullptr)
                    widget->SetVisible(false);
            // The squad search box is left out, since its check stands for a running search and
            // not for an open list.
            for (UICheckbox* box : {mSendCheck, mReceiveCheck})
                if (box != nullptr)
                    box->SetChecked(false);
        }
    }
    SetFocused(false, false);
}

void HUDChat::OnFocusChanged(bool focused)
{
    // Keyboard capture follows the focus in both directions, so an unfocused chat window does not
    // hold on to the keys.
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(focused);
    if (focused)
        BeginInput(false);
    else
        EndInput();
}

void HUDChat::OnDeactivate(UIWidget* widget)
{
    HUDWindow::OnDeactivate(widget);
    // Closing goes through the HUD instead of calling EndInput here. The flag limits it to an
    // input that is still open.
    if (widget == mInput && mInputActive)
        if (HUD* hud = GetHUD())
            hud->CloseChatEntry();
}

void HUDChat::ShowInputText(const UIString& text)
{
    if (mInput == nullptr)
        return;
    mInput->SetLocalText(text);
    // The caret goes behind the text so that typing continues a recalled line or a prepared
    // command.
    mInput->MoveCaretToEnd();
}

void HUDChat::BeginTell(const UIString& name)
{
    // The entry is opened before the text is set, and without a slash, because the prepared line
    // replaces the whole input.
    if (mPage != nullptr && mPage->IsVisible() && !mInputActive)
        if (HUD* hud = GetHUD())
            hud->OpenChatEntry(false);
    UIString line = Localize("@ChatTell");
    line += u' ';
    // An empty name answers the last sender. If the key reads "/t" and that sender was "Bob", the
    // box shows "/t Bob " with the caret ready for the message.
    line += name.empty() ? mLastTellSender : name;
    line += u' ';
    ShowInputText(line);
}

void HUDChat::SetLFSChecked(bool on)
{
    if (mLFSCheck == nullptr || mLFSCheck->IsChecked() == on)
        return;
    // The guard keeps OnCheckboxSet from starting or stopping a squad search when the box merely
    // follows a state set elsewhere.
    mUpdatingLists = true;
    mLFSCheck->SetChecked(on);
    mUpdatingLists = false;
}

void HUDChat::TakeInput()
{
    const UIString text = mInput->GetLocalText();
    // Emptied before the line is submitted, so that text a command puts into the box is not wiped
    // afterwards. OnMessage has already checked that mInput is not null.
    mInput->SetLocalText(UIString());
    if (!text.empty()) {
        mInputHistory.push_back(text);
        if (mInputHistory.size() > kHistoryLimit)
            mInputHistory.erase(mInputHistory.begin());
        // Taken after the oldest line may have been dropped. One past the newest line means "not
        // browsing", so the next Up shows the line just entered.
        mHistoryCursor = static_cast<uint32_t>(mInputHistory.size());
        SubmitLine(text);
    }
    // An empty line closes the entry as well. The flag is read again because the submitted command
    // may already have closed it.
    if (mPage != nullptr && mPage->IsVisible() && mInputActive)
        if (HUD* hud = GetHUD())
            hud->CloseChatEntry();
}

void HUDChat::RecallHistory(bool up)
{
    const uint32_t size = static_cast<uint32_t>(mInputHistory.size());
    if (mHistoryCursor > size)
        mHistoryCursor = size;
    if (up && mHistoryCursor > 0)
        --mHistoryCursor;
    else if (!up && mHistoryCursor < size)
        ++mHistoryCursor;
    ShowInputText(mHistoryCursor < size ? mInputHistory[mHistoryCursor] : UIString());
}

bool HUDChat::OnMessage(UIWidget* widget, const UIMessage& message)
{
    // Key repeats count as presses, so holding Up or Down walks on through the history.
    const bool keyDown = message.type == UIMessageKeyDown || message.type == UIMessageKeyRepeat;
    const bool pageOpen = mPage != nullptr && mPage->IsVisible() && mInputActive;
    if (keyDown && widget == mInput && mInput != nullptr) {
        switch (message.key) {
        case UIMessage::Enter:
            TakeInput();
            return false;
        case UIMessage::Escape:
            if (pageOpen)
                if (HUD* hud = GetHUD())
                    hud->CloseChatEntry();
            return false;
        case UIMessage::Up:
            RecallHistory(true);
            return false;
        case UIMessage::Down:
            RecallHistory(false);
            return false;
        default:
            break;
        }
    }
    // Escape closes an open entry from the window's other widgets too; the input's own Escape was
    // handled above.
    if (keyDown && message.key == UIMessage::Escape && pageOpen) {
        if (HUD* hud = GetHUD())
            hud->CloseChatEntry();
        return false;
    }
    const bool buttonDown = message.type == UIMessageLeftDown || message.type == UIMessageMiddleDown ||
                            message.type == UIMessageRightDown;
    if (buttonDown && widget == mInput && mInput != nullptr) {
        if (message.type == UIMessageLeftDown && mPage != nullptr && mPage->IsVisible() && !mInputActive)
            if (HUD* hud = GetHUD())
                hud->OpenChatEntry(false);
    } else if (buttonDown && !mDividerDragging) {
        // Remembers where a press began, except while the divider is being dragged, whose origin
        // must not move.
        if (UIManager* manager = UIManager::Existing())
            mDragOrigin = manager->GetMouseLocation();
    }
    if (widget == mDivider && mDivider != nullptr) {
        switch (message.type) {
        case UIMessageDragStart:
        case UIMessageLeftDown:
            // A drag start and a button press can both arrive for one drag; the flag lets the
            // capture begin once and end once.
            if (!mDividerDragging) {
                CaptureDividerPath(true);
                mDividerDragging = true;
            }
            return false;
        case UIMessageDrop:
        case UIMessageDragCancel:
        case UIMessageLeftUp:
            if (mDividerDragging) {
                CaptureDividerPath(false);
                mDividerDragging = false;
            }
            return false;
        default:
            break;
        }
    }
    // Accepted from any widget, since the pointer can leave the narrow divider while it is
    // dragged.
    if (mDividerDragging && (message.type == UIMessageMouseMove || message.type == UIMessageDragOver)) {
        DragDivider(message);
        return false;
    }
    return HUDWindow::OnMessage(widget, message);
}

// The road of a typed line
// ------------------------------------------------------------------------------------

void HUDChat::SubmitLine(const UIString& text)
{
    if (text.empty())
        return;
    size_t start = 0;
    // Leading blanks go first, so "  /word" still counts as a command.
    while (start < text.size() && IsChatBlank(text[start]))
        ++start;
    const UIString line = text.substr(start);
    if (line.empty() || line[0] != u'/') {
        UIString escaped;
        escaped.reserve(line.size());
        // Doubles backslashes for the line sent to the server, so one typed backslash travels as
        // two. The offline path shows the plain line instead.
        for (char16_t c : line) {
            escaped.push_back(c);
            if (c == u'\\')
                escaped.push_back(u'\\');
        }
        ChatMessage message;
        message.SetChannel(ChannelChatType(mChannel));
        if (IsOffline()) {
            // No server sends the line back: it is shown as the server's copy would show it.
            if (Avatar* avatar = GetPlayerAvatar())
                message.SetName(avatar->GetName());
            message.SetWideText(line);
            AddMessage(message, true);
            return;
        }
        message.SetWideText(std::move(escaped));
        if (VlComm* comm = GetComm())
            comm->Send(message, true);
        return;
    }
    std::vector<UIString> words;
    size_t i = 0;
    while (i < line.size()) {
        // Runs of blanks separate words and never make empty ones: "/word  Bob hi" gives "/word",
        // "Bob" and "hi". The first word keeps its slash, so the command table's words need
        // theirs.
        while (i < line.size() && IsChatBlank(line[i]))
            ++i;
        const size_t begin = i;
        while (i < line.size() && !IsChatBlank(line[i]))
            ++i;
        if (i > begin)
            words.push_back(line.substr(begin, i - begin));
    }
    const int32_t id = words.empty() ? -1 : FindCommand(words[0]);
    if (id >= 0) {
        ExecuteCommand(id, words);
        return;
    }
    // Not ours: the engine's console may know it (its monitor commands); the player is told all the same.
    std::string narrow;
    // The slash is left out of both the count and the copy, which starts at 1. The line holds at
    // least that slash, so the subtraction cannot wrap.
    const size_t count = std::min(line.size() - 1, kConsoleLineLimit);
    narrow.reserve(count);
    for (size_t k = 1; k <= count; ++k)
        narrow.push_back(static_cast<char>(line[k] & 0xFF));
    RunConsoleLine(narrow);
    // The typed line goes in as an argument, not as part of the format, and with its slash.
    PrintLocalized("@ChatUnknownCommand", {TextArgument(std::u16string_view(line))});
}

void HUDChat::QueueMessage(std::unique_ptr<ChatMessage> message)
{
    if (message)
        mOutgoing.push_back(std::move(message));
}

void HUDChat::Update(float /*seconds*/)
{
    if (mOutgoing.empty())
        return;
    // One message leaves per call, in the order queued. It is taken off the queue before it is
    // handled, so a command that clears or extends the queue cannot touch the message in use.
    std::unique_ptr<ChatMessage> message = std::move(mOutgoing.front());
    mOutgoing.pop_front();
    if (IsOffline()) {
        const int32_t type = message->GetChannel();
        // Offline, these three commands are carried out locally; other queued messages are
        // dropped.
        if (type == kRecall || type == kRespawn || type == kQuit)
            RunOfflineCommand(type);
        return;
    }
    if (VlComm* comm = GetComm())
        comm->Send(*message, true);
}

// Lists and boxes
// ---------------------------------------------------------------------------------------------

void HUDChat::OnButtonPressed(UIWidget* widget)
{
    // The null check keeps a null widget from matching an unbound button.
    if (widget == mMinimize && mMinimize != nullptr)
        SetMinimized(true);
}

void HUDChat::OnCheckboxSet(UIWidget* widget)
{
    if (widget == nullptr || mUpdatingLists)
        return;
    if (widget == mSendCheck) {
        const bool open = mSendCheck->IsChecked();
        // Marks the row of the current channel before the list shows, which also catches up with a
        // channel that ApplyChatSettings set without touching the list.
        SelectChannelRow(mChannel);
        if (mReceivePage != nullptr)
            mReceivePage->SetVisible(false);
        // The send and receive lists exclude each other. The other box is unchecked under the
        // guard, or its callback would run this method again.
        if (mReceiveCheck != nullptr) {
            mUpdatingLists = true;
            mReceiveCheck->SetChecked(false);
            mUpdatingLists = false;
        }
        if (mSendPage != nullptr)
            mSendPage->SetVisible(open);
    } else if (widget == mReceiveCheck) {
        const bool open = mReceiveCheck->IsChecked();
        if (mSendPage != nullptr)
            mSendPage->SetVisible(false);
        if (mSendCheck != nullptr) {
            mUpdatingLists = true;
            mSendCheck->SetChecked(false);
            mUpdatingLists = false;
        }
        if (mReceivePage != nullptr)
            mReceivePage->SetVisible(open);
    } else if (widget == mLFSCheck) {
        HUD* hud = GetHUD();
        HUDPlayerPane* pane = hud != nullptr ? hud->GetPlayerPane() : nullptr;
        VorlaneUI* ui = VorlaneUI::Get();
        VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
        // The avatar is null when there is no game or the player's object is of another kind, and
        // it is passed on to the pane like that.
        auto* avatar = game != nullptr ? dynamic_cast<Avatar*>(game->GetPlayerObject()) : nullptr;
        if (pane == nullptr)
            return;
        if (mLFSCheck->IsChecked()) {
            pane->SelectTab(2);
            pane->SetVisible(true);
            // A search that does not start hides the pane again.
            if (!pane->StartLookingForSquad(avatar))
                pane->SetVisible(false);
        } else {
            pane->StopLookingForSquad(avatar);
            pane->SetVisible(false);
        }
    } else if (widget == mToggleSize) {
        mLayoutDirty = true;
        ApplySizeMode(mToggleSize->IsChecked(), false);
    }
}

void HUDChat::SelectChannelRow(int32_t channel)
{
    UIDataSource* rows = mSendList != nullptr ? mSendList->GetDataSource() : nullptr;
    if (rows == nullptr)
        return;
    // Rows are found by their "id" property, not their position, so the list may be in any order.
    // A channel without a row leaves the selection alone.
    for (int index = 0; index < rows->GetChildCount(); ++index) {
        int id = -1;
        UIData* row = rows->GetDataAt(index);
        if (row != nullptr && row->GetPropertyInteger("id", id) && id == channel) {
            if (mSendList->GetSelectedIndex() != index) {
                mUpdatingLists = true;
                mSendList->SetSelectedIndex(index);
                mUpdatingLists = false;
            }
            return;
        }
    }
}

void HUDChat::OnListboxSelectionChanged(UIWidget* widget)
{
    if (widget == nullptr || mUpdatingLists)
        return;
    if (widget == mSendList)
        OnSendRowChosen();
    else if (widget == mReceiveList)
        OnReceiveRowChosen();
}

void HUDChat::OnSendRowChosen()
{
    UIData* row = mSendList->GetSelectedData();
    int id = -1;
    if (row == nullptr || !row->GetPropertyInteger("id", id))
        return;
    // The id is taken without a range check, so code that indexes mReceiveFilter with mChannel has
    // to check it first, as the methods below do.
    mChannel = id;
    // Each channel has its own filter row, so changing the channel also changes which lines are
    // shown.
    FilterChanged();
    if (mSendCheck != nullptr) {
        mUpdatingLists = true;
        mSendCheck->SetChecked(false);
        mUpdatingLists = false;
    }
    if (mSendPage != nullptr)
        mSendPage->SetVisible(false);
}

void HUDChat::OnReceiveRowChosen()
{
    UIData* row = mReceiveList->GetSelectedData();
    if (row == nullptr)
        return;
    bool in = false;
    int id = -1;
    row->GetPropertyBoolean("in", in);
    // The id becomes a column of the filter, so a row without one, or with one outside the table,
    // is ignored.
    if (!row->GetPropertyInteger("id", id) || id < 0 || id >= kChannelCount)
        return;
    // The first index is the channel talked on and the second the category shown: a choice made on
    // one channel does not change the others.
    if (mChannel >= 0 && mChannel < kChannelCount)
        mReceiveFilter[mChannel][id] = !in;
    row->SetProperty("in", in ? u"false" : u"true");
    FilterChanged();
    // The selection is dropped so that choosing the same row again counts as a change and toggles
    // it back. The guard keeps this from coming back as a choice.
    mUpdatingLists = true;
    mReceiveList->SetSelectedIndex(-1);
    mUpdatingLists = false;
}

void HUDChat::SetChannel(int32_t channel)
{
    mChannel = channel;
    // Selects the row under the guard, so OnSendRowChosen does not run and FilterChanged is called
    // just once, below.
    SelectChannelRow(channel);
    FilterChanged();
}

void HUDChat::FilterChanged()
{
    RedisplayHistory();
    SendChatFilter();
    RefreshReceiveList();
}

void HUDChat::RefreshReceiveList()
{
    UIDataSource* rows = mReceiveList != nullptr ? mReceiveList->GetDataSource() : nullptr;
    if (rows == nullptr || mChannel < 0 || mChannel >= kChannelCount)
        return;
    for (int index = 0; index < rows->GetChildCount(); ++index) {
        int id = -1;
        UIData* row = rows->GetDataAt(index);
        // The range check on the id protects the column index; the one on mChannel above protects
        // the row.
        if (row != nullptr && row->GetPropertyInteger("id", id) && id >= 0 && id < kChannelCount)
            row->SetProperty("in", mReceiveFilter[mChannel][id] ? u"true" : u"false");
    }
}

void HUDChat::SendChatFilter()
{
    // A channel outside the table is reported as open chat; mChannel itself stays unchanged.
    const int32_t channel = mChannel >= 0 && mChannel < kChannelCount ? mChannel : kOpenChannel;
    SetChatFilterMessage message(channel, mLanguageFilterOn);
    // The whole table goes out, not just the row that changed.
    message.SetChannelFilters(mReceiveFilter);
    if (VlComm* comm = GetComm())
        comm->Send(message, true);
}

void HUDChat::ApplyChatSettings(SetChatFilterMessage& message)
{
    // Settings that arrive replace the whole table, and nothing is sent back, unlike in
    // FilterChanged, so they are not echoed to their sender.
    for (int32_t row = 0; row < kChannelCount; ++row)
        for (int32_t column = 0; column < kChannelCount; ++column)
            mReceiveFilter[row][column] = message.GetChannelFilter(row, column);
    mChannel = message.GetCurrentChannel();
    mLanguageFilterOn = message.GetLanguageFilter();
    RefreshReceiveList();
    RedisplayHistory();
}

bool HUDChat::ToggleLanguageFilter()
{
    // The receive list is not redrawn, as its rows show categories and not this switch. The new
    // state is returned to the caller.
    mLanguageFilterOn = !mLanguageFilterOn;
    SendChatFilter();
    RedisplayHistory();
    return mLanguageFilterOn;
}
