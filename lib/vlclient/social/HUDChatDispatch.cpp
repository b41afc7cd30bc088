// The chat window's command runner: what each command id does with its words, which commands stay in the
// client and which leave as a chat message of their id's type, and the emote names.
#include "vlclient/social/HUDChat.h"

#include "game_objects/model/GameObject.h"
#include "messages/ChatMessages.h"
#include "utils/TypedTextFormat.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/social/FriendsList.h"
#include "vlclient/social/OutfitManager.h"
#include "vlclient/social/SquadManager.h"

#include <cmath>
#include <memory>
#include <string>

const char* const HUDChat::kEmoteKeys[kEmoteCount] = {
    "@charge",     "@halt",    "@nod",    "@stinky", "@wave",      "@bow",        "@cabbagepatch", "@cheer",
    "@chestthump", "@choking", "@dunno",  "@fistup", "@followme",  "@help",       "@laugh",        "@move",
    "@no",         "@roundup", "@salute", "@sorry",  "@spreadout", "@thumbsdown", "@yes"};

namespace {

// Command ids the runner tells apart.
enum ChatCommandId : int32_t {
    kCmdTell = 1,
    kCmdOpen = 4,
    kCmdOutfitChat = 6,
    kCmdBroadcastLast = 25,
    kCmdFriends = 26,
    kCmdFoes = 30,
    kCmdFoesAdd = 31,
    kCmdFoesRemove = 32,
    kCmdEmote = 33,
    kCmdIgnore = 34,
    kCmdIgnoreAdd = 35,
    kCmdIgnoreRemove = 36,
    kCmdWho = 38,
    kCmdWhoTeams = 39,
    kCmdFilter = 40,
    kCmdLocation = 41,
    kCmdTime = 45,
    kCmdHelp = 50,
    kCmdFirstTimeEvent = 78,
    kCmdInventoryLayout = 79,
    kCmdToggleStatistics = 99,
    kCmdSuicide = 101,
    kCmdCreateMacro = 102,
    kCmdBugReport = 111,
    kCmdAppeal = 112,
    kCmdUplinkFirst = 128,
    kCmdUplinkLast = 131,
    kCmdVoiceFirst = 133,
    kCmdVoiceLast = 147,
    kCmdAlarm = 148,
};

std::u16string CommandLowerAscii(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
    return text;
}

std::string CommandNarrowWord(const UIString& word)
{
    std::string narrow;
    narrow.reserve(word.size());
    for (char16_t c : word)
        narrow.push_back(static_cast<char>(c & 0xFF));
    return narrow;
}

} // namespace

void HUDChat::JoinWords(UIString& text, const std::vector<UIString>& words, size_t first)
{
    for (size_t i = first; i < words.size(); ++i) {
        if (i > first)
            text += u' ';
        text += words[i];
    }
}

bool HUDChat::SubWordIs(const UIString& word, const char* key)
{
    return CommandLowerAscii(word) == CommandLowerAscii(Localize(key));
}

int32_t HUDChat::ErrorText(UIString& text, const char* key)
{
    text = Localize(key);
    return 0;
}

void HUDChat::QueueResult(int32_t type, const UIString& text, const UIString& target)
{
    auto message = std::make_unique<ChatMessage>();
    message->SetChannel(type);
    message->SetWideText(text);
    if (!target.empty())
        message->SetName(target);
    QueueMessage(std::move(message));
}

bool HUDChat::IsWorldConnected()
{
    VlComm* comm = GetComm();
    return comm != nullptr && comm->IsConnected();
}

int32_t HUDChat::FindEmote(const UIString& name)
{
    const UIString wanted = CommandLowerAscii(name);
    for (int32_t index = 0; index < kEmoteCount; ++index)
        if (CommandLowerAscii(Localize(kEmoteKeys[index])) == wanted)
            return index;
    return -1;
}

void HUDChat::ExecuteCommand(int32_t id, const std::vector<UIString>& words)
{
    if (GetPlayerObject() == nullptr)
        return;
    const size_t count = words.size();
    UIString text;
    UIString target;
    int32_t type = 0;
    switch (id) {
    case kCmdTell:
        if (count >= 3) {
            target = words[1];
            JoinWords(text, words, 2);
            type = kCmdTell;
        } else {
            type = ErrorText(text, "@ChatErrInvalidTell");
        }
        break;
    case kCmdOutfitChat:
        if (count >= 2) {
            JoinWords(text, words, 1);
            type = kCmdOutfitChat;
        } else {
            type = ErrorText(text, "@ChatErrInvalidOutfit");
        }
        break;
    case kCmdOpen:
    case 5:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case kCmdBroadcastLast:
    // Warp, zone, show zones, set time and its speed, world kick, super create, armour, favourites, training
    // zone, info, sync, soulmark, abuse, mine, battle plans and the population cap: the server's work.
    case 42:
    case 43:
    case 44:
    case 46:
    case 47:
    case 54:
    case 56:
    case 59:
    case 74:
    case 75:
    case 77:
    case 81:
    case 82:
    case 83:
    case 84:
    case 87:
    case 89:
    case 90:
    case 91:
    case 92:
    case 93:
    // Capture base and the certification setters take no check.
    case 66:
    case 67:
    case 68:
    case 69:
        JoinWords(text, words, 1);
        type = id;
        break;
    case kCmdFriends:
        DoFriends(words);
        return;
    case kCmdFoes:
        type = DoFoes(words, text);
        break;
    case kCmdEmote:
        type = DoEmote(words, text);
        break;
    case kCmdIgnore:
        type = DoIgnore(words, text);
        break;
    // Away, lock and unlock the server, save, damage feedback; recall, respawn, quit.
    case 37:
    case 52:
    case 53:
    case 80:
    case 98:
    case kRecall:
    case kRespawn:
    case kQuit:
        type = id;
        break;
    case kCmdWho:
        type = kCmdWho;
        if (count >= 2) {
            if (SubWordIs(words[1], "@ChatWho_TeamsArg"))
                type = kCmdWhoTeams;
            else
                JoinWords(text, words, 1);
        }
        break;
    case kCmdFilter:
        PrintLocalized(ToggleLanguageFilter() ? "@chatfilter_on" : "@chatfilter_off");
        return;
    case kCmdLocation:
        ShowLocation();
        return;
    case kCmdTime:
        ShowTime();
        return;
    case kCmdHelp:
        ShowHelpTopic("ChatCommands");
        return;
    case 55:
        type = DoCreateVehicle(words, text);
        break;
    case 57:
        type = DoSetHealth(words, text);
        break;
    case 58:
        if (count == 2) {
            text = words[1];
            type = id;
        } else {
            type = ErrorText(text, "@ChatErrSetStaminaParams");
        }
        break;
    case 61:
    case 63:
    case 64:
    case 94:
    case 95:
    case 96:
    case 97: {
        const char* error = id == 61   ? "@ChatErrSetCapacitanceParams"
                            : id == 63 ? "@ChatErrSetBattleExperienceParams"
                            : id == 64 ? "@ChatErrSetCommandExperienceParams"
                            : id == 94 ? "@ChatErrSetBattleRankParams"
                            : id == 95 ? "@ChatErrSetCommandRankParams"
                            : id == 96 ? "@ChatErrAddBattleExperienceParams"
                                       : "@ChatErrAddCommandExperienceParams";
        if (count < 2) {
            type = ErrorText(text, error);
        } else if (count == 2) {
            text = words[1];
            type = id;
        }
        break;
    }
    case 62:
        if (count < 2) {
            type = ErrorText(text, "@ChatErrSetGriefParams");
        } else {
            JoinWords(text, words, 1);
            type = id;
        }
        break;
    // Implant slots, add, remove and enable implant, announcer on and off: nothing for the server to read.
    case 70:
    case 71:
    case 72:
    case 73:
    case 123:
    case 124:
        break;
    case kCmdFirstTimeEvent:
        type = DoFirstTimeEvent(words, text);
        break;
    case kCmdInventoryLayout:
        type = DoInventoryLayout(words);
        break;
    case kCmdToggleStatistics:
        ToggleStatistics();
        return;
    case kCmdSuicide:
        if (IsWorldConnected()) {
            type = kCmdSuicide;
        } else if (GameObject* player = GetPlayerObject()) {
            player->SetHealth(0.0f);
        }
        break;
    case kCmdCreateMacro:
        DoCreateMacro(words);
        break;
    case 103:
    case 104:
    case 105:
    case 106:
    case 107:
    case 108:
    case 109:
    case 110:
        RunSquadCommand(id, words);
        return;
    case kCmdBugReport:
    case kCmdAppeal:
        if (HUD* hud = GetHUD())
            hud->ShowCSManagement();
        return;
    case 113:
    case 114:
    case 115:
    case 116:
    case 117:
    case 118:
    case 119:
    case 121:
        RunOutfitCommand(id, words);
        return;
    case 122:
    case 132:
        return;
    case 125:
        type = DoEmpireIncentives(words, text);
        break;
    case 126:
        type = DoSetBaseResources(words, text);
        break;
    case 127:
        type = DoSetVehicleResources(words, text);
        break;
    case kCmdAlarm:
        if (HUD* hud = GetHUD())
            hud->ShowAlarm();
        return;
    default:
        if (id >= kCmdUplinkFirst && id <= kCmdUplinkLast) {
            RequestUplink(id - kCmdUplinkFirst);
            return;
        }
        if (id >= kCmdVoiceFirst && id <= kCmdVoiceLast) {
            std::vector<std::string> narrow;
            narrow.reserve(count);
            for (const UIString& word : words)
                narrow.push_back(CommandNarrowWord(word));
            RunVoiceCommand(id, narrow);
            break;
        }
        // 0, 65, 120 and every id the table does not give.
        PrintLocalized("@ChatErrInvalidCommand");
        return;
    }
    QueueResult(type, text, target);
}

void HUDChat::DoFriends(const std::vector<UIString>& words)
{
    FriendsList* friends = GetFriendsList();
    if (words.size() < 2) {
        if (friends != nullptr)
            friends->RequestList();
        return;
    }
    const bool add = SubWordIs(words[1], "@addfriend");
    const bool remove = !add && SubWordIs(words[1], "@removefriend");
    if (!(add || remove) || words.size() < 3) {
        PrintLocalized("@ChatErrInvalidFriends");
        return;
    }
    if (friends == nullptr)
        return;
    for (size_t i = 2; i < words.size(); ++i) {
        if (add)
            friends->AddFriend(words[i]);
        else
            friends->RemoveFriend(words[i]);
    }
}

// The foes and ignore lists differ only in their words, types and error: without a word 1 the list itself,
// with its add or remove word the names from word 2 (an error without any), else the words from 1.
struct ChatListCommand {
    int32_t type;
    const char* addWord;
    int32_t addType;
    const char* removeWord;
    int32_t removeType;
    const char* error;
};

namespace {

constexpr ChatListCommand kFoesCommand{kCmdFoes,        "@addfriend",   kCmdFoesAdd,
                                       "@removefriend", kCmdFoesRemove, "@ChatErrInvalidFoes"};
constexpr ChatListCommand kIgnoreCommand{kCmdIgnore,      "@addignore",     kCmdIgnoreAdd,
                                         "@removeignore", kCmdIgnoreRemove, "@ChatErrInvalidIgnores"};

} // namespace

int32_t HUDChat::RunListCommand(const ChatListCommand& command, const std::vector<UIString>& words,
                                UIString& text)
{
    text.clear();
    if (words.size() < 2)
        return command.type;
    const bool add = SubWordIs(words[1], command.addWord);
    const bool remove = !add && SubWordIs(words[1], command.removeWord);
    if (!add && !remove) {
        JoinWords(text, words, 1);
        return command.type;
    }
    if (words.size() < 3)
        return ErrorText(text, command.error);
    JoinWords(text, words, 2);
    return add ? command.addType : command.removeType;
}

int32_t HUDChat::DoFoes(const std::vector<UIString>& words, UIString& text)
{
    return RunListCommand(kFoesCommand, words, text);
}

int32_t HUDChat::DoIgnore(const std::vector<UIString>& words, UIString& text)
{
    return RunListCommand(kIgnoreCommand, words, text);
}

int32_t HUDChat::DoEmote(const std::vector<UIString>& words, UIString& text)
{
    const int32_t emote = words.size() == 2 ? FindEmote(words[1]) : -1;
    if (emote < 0)
        return ErrorText(text, "@ChatErrInvalidEmote");
    if (!IsWorldConnected())
        PlayOwnEmote(emote);
    const std::string digits = std::to_string(emote);
    text.assign(digits.begin(), digits.end());
    return kCmdEmote;
}

void HUDChat::RunSquadCommand(int32_t id, const std::vector<UIString>& words)
{
    SquadManager* squads = GetSquadManager();
    const size_t count = words.size();
    switch (id) {
    case 103:
    case 104:
        if (count < 2) {
            PrintLocalized(id == 103 ? "@ChatErrInvalidInvite" : "@ChatErrInvalidKick");
            return;
        }
        if (squads != nullptr)
            for (size_t i = 1; i < count; ++i) {
                if (id == 103)
                    squads->InviteByName(words[i]);
                else
                    squads->RemoveByName(words[i]);
            }
        return;
    case 108:
        if (count > 2)
            PrintLocalized("@ChatErrInvalidPromoteTooMany");
        else if (count < 2)
            PrintLocalized("@ChatErrInvalidPromote");
        else if (squads != nullptr)
            squads->PromoteByName(words[1]);
        return;
    default:
        break;
    }
    if (squads == nullptr)
        return;
    switch (id) {
    case 105:
        squads->AcceptInvitation();
        break;
    case 106:
        squads->RejectInvitation();
        break;
    case 107:
        if (count < 2)
            squads->CancelInvitation();
        for (size_t i = 1; i < count; ++i)
            squads->CancelInvitationOf(words[i]);
        break;
    case 109:
        squads->Disband();
        break;
    case 110:
        squads->Leave();
        break;
    default:
        break;
    }
}

void HUDChat::RunOutfitCommand(int32_t id, const std::vector<UIString>& words)
{
    OutfitManager* outfits = GetOutfitManager();
    const size_t count = words.size();
    const char* error = id == 113 || id == 114 ? "@ChatErrInvalidOutfitCreate"
                        : id == 115            ? "@ChatErrInvalidOutfitInvite"
                        : id == 116            ? "@ChatErrInvalidOutfitKick"
                                               : nullptr;
    if (error != nullptr && count < 2) {
        PrintLocalized(error);
        return;
    }
    if (outfits == nullptr)
        return;
    switch (id) {
    case 113:
    case 114: {
        UIString name;
        JoinWords(name, words, 1);
        outfits->RequestCreate(name, id == 114);
        break;
    }
    case 115:
        for (size_t i = 1; i < count; ++i)
            outfits->RequestInvite(words[i]);
        break;
    case 116:
        for (size_t i = 1; i < count; ++i)
            outfits->Kick(words[i]);
        break;
    case 117:
        outfits->AcceptInvitation();
        break;
    case 118:
        outfits->RejectInvitation();
        break;
    case 119:
        if (count < 2)
            outfits->CancelInvitation();
        for (size_t i = 1; i < count; ++i)
            outfits->CancelInvitation(words[i]);
        break;
    case 121:
        outfits->Leave();
        break;
    default:
        break;
    }
}

void HUDChat::ShowTime()
{
    // Whole hours and minutes of the world's day: a clock never shows "24:xx" or ":60".
    const float seconds = GetTimeOfDay();
    const double day = std::isfinite(seconds) && seconds > 0.0f ? static_cast<double>(seconds) : 0.0;
    const auto hours = static_cast<uint32_t>(std::fmod(std::floor(day / 3600.0), 24.0));
    const auto minutes = static_cast<uint32_t>(std::fmod(std::floor(day / 60.0), 60.0));
    uint32_t clockHours = 0;
    uint32_t clockMinutes = 0;
    uint32_t clockSeconds = 0;
    GetClockTime(clockHours, clockMinutes, clockSeconds);
    const UIString gameTime =
        FormatTypedText(u"%u:%02u", {TextArgument(hours), TextArgument(minutes)}, kHintTextUnits);
    const UIString clockTime = FormatTypedText(
        u"%u:%02u:%02u", {TextArgument(clockHours), TextArgument(clockMinutes), TextArgument(clockSeconds)},
        kHintTextUnits);
    PrintLocalized("@ShowTime", {TextArgument(gameTime), TextArgument(clockTime)});
}
