// The chat window's command runner: what each command id does with its words, which commands stay in the
// client and which leave as a chat message of their id's type, and the emote names.
#include "vlclient/social/HUDChat.h"

#include "game_objects/model/GameObject.h"
#include "messages/ChatMessages.h"
#include "utils/TypedTextFormat.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/social/ChatCommandTable.h"
#include "vlclient/social/FriendsList.h"
#include "vlclient/social/OutfitManager.h"
#include "vlclient/social/SquadManager.h"

#include <cmath>
#include <memory>
#include <string>

// The position in this table is the emote's number, which DoEmote sends as digits: "@wave" is 4.
// Reordering entries changes what is sent, and a kEmoteCount larger than the list would leave null
// keys for FindEmote to localize.
const char* const HUDChat::kEmoteKeys[kEmoteCount] = {
    "@charge",     "@halt",    "@nod",    "@stinky", "@wave",      "@bow",        "@cabbagepatch", "@cheer",
    "@chestthump", "@choking", "@dunno",  "@fistup", "@followme",  "@help",       "@laugh",        "@move",
    "@no",         "@roundup", "@salute", "@sorry",  "@spreadout", "@thumbsdown", "@yes"};

namespace {

// Lowers A to Z only. Other letters, accented ones included, must match exactly wherever this is
// used for comparing.
std::u16string CommandLowerAscii(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
    return text;
}

// Keeps the low byte of each unit. It serves the voice commands, which take their words as narrow
// strings.
std::string CommandNarrowWord(const UIString& word)
{
    std::string narrow;
    narrow.reserve(word.size());
    for (char16_t c : word)
        narrow.push_back(static_cast<char>(c & 0xFF));
    return narrow;
}

} // namespace

// Appends to the text without clearing it, with one space between words. When first is past the
// last word the text is left as it was, so a command without arguments gives an empty text.
void HUDChat::JoinWords(UIString& text, const std::vector<UIString>& words, size_t first)
{
    for (size_t i = first; i < words.size(); ++i) {
        if (i > first)
            text += u' ';
        text += words[i];
    }
}

// Compares against the localized word, so the add, remove and team words follow the client's
// language. The verbs of DoFirstTimeEvent, by contrast, are fixed English words.
bool HUDChat::SubWordIs(const UIString& word, const char* key)
{
    return CommandLowerAscii(word) == CommandLowerAscii(Localize(key));
}

// Returns 0 so that a caller can set the text and the type in one statement. The error then takes
// the same way through QueueResult as a command, but under type 0 instead of the command's id.
int32_t HUDChat::ErrorText(UIString& text, const char* key)
{
    text = Localize(key);
    return 0;
}

// The name is set only when there is a target, which in ExecuteCommand is the tell command alone.
// The message is moved into the queue, so it cannot be touched here afterwards.
void HUDChat::QueueResult(int32_t type, const UIString& text, const UIString& target)
{
    auto message = std::make_unique<ChatMessage>();
    message->SetChannel(type);
    message->SetWideText(text);
    if (!target.empty())
        message->SetName(target);
    QueueMessage(std::move(message));
}

// A missing comm object counts as not connected. Emotes and suicide then act on the local player
// instead of waiting for a server.
bool HUDChat::IsWorldConnected()
{
    VlComm* comm = GetComm();
    return comm != nullptr && comm->IsConnected();
}

// Localizes every key at the time of the call, so the names follow the current language. If two
// emotes share a localized name the lower index wins; -1 means no match.
int32_t HUDChat::FindEmote(const UIString& name)
{
    const UIString wanted = CommandLowerAscii(name);
    for (int32_t index = 0; index < kEmoteCount; ++index)
        if (CommandLowerAscii(Localize(kEmoteKeys[index])) == wanted)
            return index;
    return -1;
}

// Word 0 is the command itself and the arguments start at word 1. A case that breaks reaches
// QueueResult with whatever type and text it set, by default 0 and empty; a case that returns
// queues nothing itself. A new case must choose between the two deliberately.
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
        // Needs the command, a name and at least one word of text. With the words tell, Rook, on,
        // my, way the target is "Rook" and the text "on my way".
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
    case kCmdSquad:
    case kCmdCommandChat:
    case kCmdReport:
    case kCmdZone1:
    case kCmdZone2:
    case kCmdZone3:
    case kCmdZone4:
    case kCmdZone5:
    case kCmdZone6:
    case kCmdZone7:
    case kCmdZone8:
    case kCmdZone9:
    case kCmdZone10:
    case kCmdStation:
    case kCmdHome:
    case kCmdAll:
    case kCmdAlliance:
    case kCmdBroadcast:
    case kCmdGameMaster:
    case kCmdGameMasterPopup:
    // The server's work.
    case kCmdWarp:
    case kCmdZone:
    case kCmdShowZones:
    case kCmdSetTime:
    case kCmdSetTimeSpeed:
    case kCmdWorldKick:
    case kCmdSuperCreate:
    case kCmdArmor:
    case kCmdSetFavorite:
    case kCmdUseFavorite:
    case kCmdTrainingZone:
    case kCmdInfo:
    case kCmdSync:
    case kCmdSoulmark:
    case kCmdAbuse:
    case kCmdMine:
    case kCmdBattlePlanPublish:
    case kCmdBattlePlanUnpublish:
    case kCmdBattlePlanSubscribe:
    case kCmdBattlePlanUnsubscribe:
    case kCmdPopulationCap:
    // Capture base and the certification setters take no check.
    case kCmdCaptureBase:
    case kCmdSetCertificationPoints:
    case kCmdAddCertification:
    case kCmdRemoveCertification:
        // These share one path: the id becomes the message type and the words go out unchecked.
        // With no arguments the text is simply empty.
        JoinWords(text, words, 1);
        type = id;
        break;
    case kCmdFriends:
        // Returns because FriendsList makes its own requests; a queued message here would come on
        // top of them.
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
    // The server's work, without words.
    case kCmdAway:
    case kCmdLockServer:
    case kCmdUnlockServer:
    case kCmdSave:
    case kCmdShowDamage:
        type = id;
        break;
    // Recalling, respawning or quitting drops the player's cloak first.
    case kCmdRecall:
    case kCmdRespawn:
    case kCmdQuit:
        DropPlayerCloak();
        type = id;
        break;
    case kCmdWho:
        type = kCmdWho;
        if (count >= 2) {
            // The localized teams word changes the message type itself and leaves the text empty,
            // and words after it are dropped. Anything else stays an ordinary who with its words
            // as the text.
            if (SubWordIs(words[1], "@ChatWho_TeamsArg"))
                type = kCmdWhoTeams;
            else
                JoinWords(text, words, 1);
        }
        break;
    case kCmdFilter:
        // What the toggle returns picks the message, so the printed line tells the state the
        // filter has just taken.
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
    case kCmdCreateVehicle:
        type = DoCreateVehicle(words, text);
        break;
    case kCmdSetHealth:
        type = DoSetHealth(words, text);
        break;
    case kCmdSetStamina:
        // Exactly one argument is accepted. Any other number gives the parameter error under type
        // 0.
        if (count == 2) {
            text = words[1];
            type = id;
        } else {
            type = ErrorText(text, "@ChatErrSetStaminaParams");
        }
        break;
    case kCmdSetCapacitance:
    case kCmdSetBattleExperience:
    case kCmdSetCommandExperience:
    case kCmdSetBattleRank:
    case kCmdSetCommandRank:
    case kCmdAddBattleExperience:
    case kCmdAddCommandExperience: {
        // The last arm of this chain is the fallback. An id added to the cases above without its
        // own arm would report the command experience error.
        const char* error = id == kCmdSetCapacitance         ? "@ChatErrSetCapacitanceParams"
                            : id == kCmdSetBattleExperience  ? "@ChatErrSetBattleExperienceParams"
                            : id == kCmdSetCommandExperience ? "@ChatErrSetCommandExperienceParams"
                            : id == kCmdSetBattleRank        ? "@ChatErrSetBattleRankParams"
                            : id == kCmdSetCommandRank       ? "@ChatErrSetCommandRankParams"
                            : id == kCmdAddBattleExperience  ? "@ChatErrAddBattleExperienceParams"
                                                             : "@ChatErrAddCommandExperienceParams";
        if (count < 2) {
            type = ErrorText(text, error);
        } else if (count == 2) {
            text = words[1];
            type = id;
        }
        break;
    }
    case kCmdSetGrief:
        if (count < 2) {
            type = ErrorText(text, "@ChatErrSetGriefParams");
        } else {
            JoinWords(text, words, 1);
            type = id;
        }
        break;
    // Nothing for the server to read.
    case kCmdSetImplantSlots:
    case kCmdAddImplant:
    case kCmdRemoveImplant:
    case kCmdEnableImplant:
    case kCmdAnnouncer:
    case kCmdAnnouncerStop:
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
        // Connected, the command goes out as a message. Offline nobody would answer it, so the
        // local player's health is set to zero directly.
        if (IsWorldConnected()) {
            type = kCmdSuicide;
        } else if (GameObject* player = GetPlayerObject()) {
            player->SetHealth(0.0f);
        }
        break;
    case kCmdCreateMacro:
        DoCreateMacro(words);
        break;
    case kCmdSquadInvite:
    case kCmdSquadKick:
    case kCmdSquadAcceptInvitation:
    case kCmdSquadRejectInvitation:
    case kCmdSquadCancelInvitation:
    case kCmdSquadPromote:
    case kCmdSquadDisband:
    case kCmdSquadLeave:
        // The squad commands go through SquadManager, which takes the names one by one, so nothing
        // is queued for them here.
        RunSquadCommand(id, words);
        return;
    case kCmdBugReport:
    case kCmdAppeal:
        if (HUD* hud = GetHUD())
            hud->ShowCSManagement();
        return;
    case kCmdOutfitCreate:
    case kCmdOutfitCreateFromSquad:
    case kCmdOutfitInvite:
    case kCmdOutfitKick:
    case kCmdOutfitAcceptInvitation:
    case kCmdOutfitRejectInvitation:
    case kCmdOutfitCancelInvitation:
    case kCmdOutfitLeave:
        RunOutfitCommand(id, words);
        return;
    case kCmdOutfitTest:
    case kCmdSwe:
        return;
    case kCmdEmpireIncentives:
        type = DoEmpireIncentives(words, text);
        break;
    case kCmdSetBaseResources:
        type = DoSetBaseResources(words, text);
        break;
    case kCmdSetVehicleResources:
        type = DoSetVehicleResources(words, text);
        break;
    case kCmdAlarm:
        if (HUD* hud = GetHUD())
            hud->ShowAlarm();
        return;
    default:
        // Relies on the uplink ids being consecutive: the offset from the first one is the request
        // number, so kCmdUplinkFriendly gives 0. An id inserted in the middle would shift those
        // after it.
        if (id >= kCmdUplinkFriendly && id <= kCmdUplinkStrike) {
            RequestUplink(id - kCmdUplinkFriendly);
            return;
        }
        if (id >= kCmdVoiceDebug && id <= kCmdVoiceSetCodec) {
            // Every word is narrowed, the command word included, so the arguments keep the
            // positions they have in the other handlers.
            std::vector<std::string> narrow;
            narrow.reserve(count);
            for (const UIString& word : words)
                narrow.push_back(CommandNarrowWord(word));
            RunVoiceCommand(id, narrow);
            break;
        }
        // The hack doors and outfit promote commands, and every id the table does not give.
        PrintLocalized("@ChatErrInvalidCommand");
        return;
    }
    QueueResult(type, text, target);
}

// Without arguments it asks for the list. Otherwise it needs the localized add or remove word and
// at least one name, and makes one request per name, so a name cannot contain a space.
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
    // The words are checked before the list is tested for null, so a mistyped command is reported
    // even when there is no friends list.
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
    // Sent both for the bare command and when word 1 is neither the add nor the remove word.
    int32_t type;
    // A localization key and not the word itself; SubWordIs looks it up on each comparison.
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

// Returns the message type and fills the text for ExecuteCommand to queue. With the words foes,
// add, Rook, Pike (add in the client's language) it returns kCmdFoesAdd and the text "Rook Pike".
int32_t HUDChat::RunListCommand(const ChatListCommand& command, const std::vector<UIString>& words,
                                UIString& text)
{
    text.clear();
    if (words.size() < 2)
        return command.type;
    const bool add = SubWordIs(words[1], command.addWord);
    // Add is tried first and rules out remove, so a language that used one word for both would get
    // add.
    const bool remove = !add && SubWordIs(words[1], command.removeWord);
    if (!add && !remove) {
        // Joined from word 1, because here the unknown word is itself part of the text; after add
        // or remove the join starts at word 2.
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
    // Exactly one argument is allowed. Extra words give -1, the same as an unknown name, and so
    // the same error.
    const int32_t emote = words.size() == 2 ? FindEmote(words[1]) : -1;
    if (emote < 0)
        return ErrorText(text, "@ChatErrInvalidEmote");
    // Only while offline does the client play the emote on its own here. In both cases the number
    // is still returned for queueing.
    if (!IsWorldConnected())
        PlayOwnEmote(emote);
    const std::string digits = std::to_string(emote);
    // The digits are ASCII, so each char widens to the same character: emote 4 becomes the text
    // "4".
    text.assign(digits.begin(), digits.end());
    return kCmdEmote;
}

// Works in two steps. The first switch handles the commands that need arguments and reports
// missing ones even without a squad manager; the second handles the rest and does nothing when the
// manager is null.
void HUDChat::RunSquadCommand(int32_t id, const std::vector<UIString>& words)
{
    SquadManager* squads = GetSquadManager();
    const size_t count = words.size();
    switch (id) {
    case kCmdSquadInvite:
    case kCmdSquadKick:
        if (count < 2) {
            PrintLocalized(id == kCmdSquadInvite ? "@ChatErrInvalidInvite" : "@ChatErrInvalidKick");
            return;
        }
        if (squads != nullptr)
            for (size_t i = 1; i < count; ++i) {
                if (id == kCmdSquadInvite)
                    squads->InviteByName(words[i]);
                else
                    squads->RemoveByName(words[i]);
            }
        return;
    case kCmdSquadPromote:
        // A promotion takes exactly one name, so too many and too few have separate messages.
        // Invite and kick accept any number from one upwards.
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
    case kCmdSquadAcceptInvitation:
        squads->AcceptInvitation();
        break;
    case kCmdSquadRejectInvitation:
        squads->RejectInvitation();
        break;
    case kCmdSquadCancelInvitation:
        // Without a name the manager's general cancel is used. With names the loop cancels each
        // one; it does not run for a bare command, so the two cannot both happen.
        if (count < 2)
            squads->CancelInvitation();
        for (size_t i = 1; i < count; ++i)
            squads->CancelInvitationOf(words[i]);
        break;
    case kCmdSquadDisband:
        squads->Disband();
        break;
    case kCmdSquadLeave:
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
    // A null error marks the commands that may come without arguments. A new outfit command that
    // needs a word has to be added to this chain, or the count check below lets it through.
    const char* error = id == kCmdOutfitCreate || id == kCmdOutfitCreateFromSquad
                            ? "@ChatErrInvalidOutfitCreate"
                        : id == kCmdOutfitInvite ? "@ChatErrInvalidOutfitInvite"
                        : id == kCmdOutfitKick   ? "@ChatErrInvalidOutfitKick"
                                                 : nullptr;
    if (error != nullptr && count < 2) {
        PrintLocalized(error);
        return;
    }
    if (outfits == nullptr)
        return;
    switch (id) {
    case kCmdOutfitCreate:
    case kCmdOutfitCreateFromSquad: {
        // The outfit name is all the words joined, so it may contain spaces. The invite, kick and
        // cancel cases instead take each word as a separate name.
        UIString name;
        JoinWords(name, words, 1);
        outfits->RequestCreate(name, id == kCmdOutfitCreateFromSquad);
        break;
    }
    case kCmdOutfitInvite:
        for (size_t i = 1; i < count; ++i)
            outfits->RequestInvite(words[i]);
        break;
    case kCmdOutfitKick:
        for (size_t i = 1; i < count; ++i)
            outfits->Kick(words[i]);
        break;
    case kCmdOutfitAcceptInvitation:
        outfits->AcceptInvitation();
        break;
    case kCmdOutfitRejectInvitation:
        outfits->RejectInvitation();
        break;
    case kCmdOutfitCancelInvitation:
        if (count < 2)
            outfits->CancelInvitation();
        for (size_t i = 1; i < count; ++i)
            outfits->CancelInvitation(words[i]);
        break;
    case kCmdOutfitLeave:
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
    // A NaN, infinite or negative time becomes 0 here, since converting such a value to an
    // unsigned integer would be undefined.
    const double day = std::isfinite(seconds) && seconds > 0.0f ? static_cast<double>(seconds) : 0.0;
    // The remainder is taken while the value is still a double, so the cast sees at most 23, or 59
    // for the minutes. For 90061 seconds, 25 whole hours give 1 and 1501 whole minutes give 1,
    // shown as "1:01".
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
