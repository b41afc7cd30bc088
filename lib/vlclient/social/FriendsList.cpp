// The friends list and its rows.
#include "vlclient/social/FriendsList.h"

#include "messages/FriendsResponseMessage.h"
#include "messages/SocialCommandMessages.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "utils/AsciiCase.h"
#include "utils/LogSink.h"
#include "utils/TypedTextFormat.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/VorlaneUI.h"

#include <algorithm>
#include <memory>

namespace {

// Keeps one process-wide copy of the server's friends list and mirrors it into UI rows. Requests
// go out through Send and leave the entries alone; HandleServerReply passes each valid answer to a
// handler, which changes mEntries, rebuilds the rows and prints a chat line. When an add or remove
// fails, or a reply names a friend not held here, the whole list is asked for again. Since
// RefreshRows also sorts mEntries, an index or reference taken before it no longer holds
// afterwards.
std::unique_ptr<FriendsList>& TheList()
{
    static std::unique_ptr<FriendsList> list;
    return list;
}

// The data source is looked up by the first Instance of the run only.
bool sDataSourceLookedUp = false;

const UIString kTrue = u"true";
const UIString kFalse = u"false";

} // namespace

FriendsList* FriendsList::Instance()
{
    std::unique_ptr<FriendsList>& list = TheList();
    // Making the list and looking up its data source are separate steps, because the list can be
    // made anew while the flag decides alone whether the lookup runs.
    if (!list)
        list = std::make_unique<FriendsList>();
    if (!sDataSourceLookedUp) {
        // Set before the lookup, so a lookup that finds no UI or no data source is not tried again
        // until Destroy resets the flag.
        sDataSourceLookedUp = true;
        if (VorlaneUI* ui = VorlaneUI::Get())
            list->SetDataSource(
                static_cast<UIDataSource*>(ui->FindObject(kDataSourcePath, UIDataSource::TypeId)));
        list->RefreshRows();
    }
    return list.get();
}

void FriendsList::Destroy()
{
    // Pointers handed out by Instance dangle from here on, so callers should ask Instance again
    // rather than keep one.
    TheList().reset();
    // The list goes with the UI controller whose data source it shows in; the next one looks it up afresh.
    sDataSourceLookedUp = false;
}

void FriendsList::Clear()
{
    mEntries.clear();
    // RefreshRows clears the data source before it looks at the entries, so an empty list also
    // empties the rows.
    RefreshRows();
}

HUD* FriendsList::GetHud()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetHud() : nullptr;
}

VlComm* FriendsList::GetComm()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetVlComm() : nullptr;
}

void FriendsList::Send(int32_t action, const UIString& name)
{
    VlComm* comm = GetComm();
    // Without a world client the request is dropped silently; nothing is queued for later.
    if (comm == nullptr)
        return;
    FriendsRequestMessage request;
    request.SetAction(action);
    request.SetName(name);
    comm->SendMessage(request);
}

void FriendsList::RequestList()
{
    Send(FriendsRequestMessage::kList, UIString());
}

void FriendsList::AddFriend(const UIString& name)
{
    Send(FriendsRequestMessage::kAdd, name);
}

void FriendsList::RemoveFriend(const UIString& name)
{
    for (const FriendEntry& entry : mEntries) {
        if (AsciiEqualsNoCase(entry.name, name)) {
            // Sends the stored spelling: typing "bob" for the entry "Bob" asks to remove "Bob",
            // the form FindExact needs if the reply repeats that name.
            SendRemove(entry);
            return;
        }
    }
    Print("@FriendsList_NoRemove_AvatarIsNotFriend", name);
}

void FriendsList::SendRemove(const FriendEntry& entry)
{
    Send(FriendsRequestMessage::kRemove, entry.name);
}

void FriendsList::Print(const char* key)
{
    if (HUD* hud = GetHud())
        hud->PrintLocalizedToChatShort(key);
}

// The name is the text's one argument, never part of its format.
void FriendsList::Print(const char* key, const UIString& name)
{
    if (HUD* hud = GetHud())
        hud->PrintLocalizedToChatShort(key, {TextArgument(name)});
}

void FriendsList::Append(const UIString& name, bool online)
{
    // At 1000 entries the next one is dropped. Duplicates are not looked for, so a name appended
    // twice gives two rows.
    if (mEntries.size() >= kMaxFriends) {
        LogWrite(LOG_ERROR, "FriendsList", "Append",
                 "the list holds %zu friends already; one more is dropped", mEntries.size());
        return;
    }
    mEntries.push_back({name, online});
}

size_t FriendsList::FindExact(const UIString& name) const
{
    for (size_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i].name == name)
            return i;
    // The size stands for "not found"; callers must compare with it before using the index.
    return mEntries.size();
}

void FriendsList::HandleServerReply(FriendsResponseMessage& message)
{
    if (!message.IsValid() || message.GetAction() < 0 || message.GetAction() > 3)
        return;
    std::u16string first;
    bool firstOnline = false;
    // The first friend is read once for the handlers that concern a single friend; hasFirst is
    // false when the reply names nobody.
    const bool hasFirst = message.GetFriend(0, first, firstOnline);
    switch (message.GetAction()) {
    case FriendsResponseMessage::kFriendsList:
        HandleList(message);
        break;
    case FriendsResponseMessage::kAddFriend:
        HandleAdd(message, hasFirst, first, firstOnline);
        break;
    case FriendsResponseMessage::kRemoveFriend:
        HandleRemove(message, hasFirst, first);
        break;
    // The range check above leaves this branch just the action from 0 to 3 that has no case of its
    // own.
    default:
        HandleUpdate(message, hasFirst, first, firstOnline);
        break;
    }
}

void FriendsList::HandleList(FriendsResponseMessage& message)
{
    // On an error the entries held so far stay as they are.
    if (message.GetErrorCode() != FriendsResponseMessage::kNoError) {
        // The chat window expands the key when it shows the line.
        if (HUD* hud = GetHud())
            hud->PrintToChat(std::string_view("@FriendsList_NoList_UnknownError"));
        return;
    }
    if (message.GetClearList())
        mEntries.clear();
    std::u16string name;
    bool online = false;
    // GetFriend returning false ends the loop; this starts again at index 0, so the first friend
    // read by the caller is included.
    for (size_t i = 0; message.GetFriend(i, name, online); ++i)
        Append(name, online);
    // Until the last part arrives the rows keep showing the earlier state, although mEntries has
    // already changed.
    if (message.GetListComplete())
        RefreshRows();
}

void FriendsList::HandleAdd(FriendsResponseMessage& message, bool hasFirst, const UIString& name, bool online)
{
    const int32_t code = message.GetErrorCode();
    if (code != FriendsResponseMessage::kNoError) {
        // A refused add may mean that this copy is out of step with the server, so the list is
        // fetched again besides telling the player why.
        RequestList();
        const char* key =
            code == FriendsResponseMessage::kFriendNotFound       ? "@FriendsList_NoAdd_AvatarNotFound"
            : code == FriendsResponseMessage::kFriendOnIgnoreList ? "@FriendsList_NoAdd_OnIgnoreList"
            : code == FriendsResponseMessage::kFriendOnFriendList ? "@FriendsList_NoAdd_AvatarIsFriend"
                                                                  : "@FriendsList_NoAdd_UnknownError";
        if (hasFirst)
            Print(key, name);
        else
            Print(key);
        return;
    }
    if (!hasFirst)
        return;
    Append(name, online);
    RefreshRows();
    Print("@FriendsList_Friend_Added", name);
}

void FriendsList::HandleRemove(FriendsResponseMessage& message, bool hasFirst, const UIString& name)
{
    const int32_t code = message.GetErrorCode();
    if (code != FriendsResponseMessage::kNoError) {
        RequestList();
        const char* key = code == FriendsResponseMessage::kRequestingAvatarInvalid
                              ? "@FriendsList_NoRemove_RequestingAvatarNotFound"
                          : code == FriendsResponseMessage::kFriendNotFound
                              ? "@FriendsList_NoRemove_AvatarNotFound"
                          : code == FriendsResponseMessage::kFriendNotOnFriendList
                              ? "@FriendsList_NoRemove_AvatarIsNotFriend"
                              : "@FriendsList_NoRemove_UnknownError";
        if (hasFirst)
            Print(key, name);
        else
            Print(key);
        return;
    }
    if (!hasFirst)
        return;
    const size_t found = FindExact(name);
    // The server removed a friend this copy does not hold, so the whole list is asked for instead
    // of guessing, and no chat line is printed.
    if (found == mEntries.size()) {
        RequestList();
        return;
    }
    mEntries.erase(mEntries.begin() + static_cast<std::ptrdiff_t>(found));
    RefreshRows();
    Print("@FriendsList_Friend_Removed", name);
}

void FriendsList::HandleUpdate(FriendsResponseMessage& message, bool hasFirst, const UIString& name,
                               bool online)
{
    if (message.GetErrorCode() != FriendsResponseMessage::kNoError) {
        Print("@FriendsList_NoUpdate_UnknownError");
        return;
    }
    if (!hasFirst)
        return;
    const size_t found = FindExact(name);
    if (found == mEntries.size()) {
        RequestList();
        return;
    }
    // The flag is the first sort key, so the friend's row usually moves; RefreshRows may put
    // another entry at this index.
    mEntries[found].online = online;
    RefreshRows();
    Print(online ? "@FriendsList_Update_Online" : "@FriendsList_Update_Offline", name);
}

bool FriendsList::CompareEntries(const FriendEntry& a, const FriendEntry& b)
{
    // An online "Zed" goes before an offline "Abe"; names decide only between entries with the
    // same flag.
    if (a.online != b.online)
        return a.online;
    // UIString compares its 16-bit units as unsigned numbers, a prefix first.
    return a.name < b.name;
}

void FriendsList::RefreshRows()
{
    // Without a data source the sort is skipped too, so mEntries stays in the order the entries
    // came.
    if (mDataSource == nullptr)
        return;
    mDataSource->Clear();
    if (mEntries.empty())
        return;
    // Sorts the entries themselves, not a copy, so GetEntries shows the same order as the rows.
    // Entries with equal flag and name keep their order.
    std::stable_sort(mEntries.begin(), mEntries.end(), CompareEntries);
    for (const FriendEntry& entry : mEntries) {
        auto* row = new UIData;
        row->SetProperty("Internationalize", entry.name);
        // Both the flag and its opposite are set, as text, so a row can bind to either without
        // negating it.
        row->SetProperty("IsOnline", entry.online ? kTrue : kFalse);
        row->SetProperty("IsNotOnline", entry.online ? kFalse : kTrue);
        mDataSource->AddChild(row);
    }
}
