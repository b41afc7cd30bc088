// The chat window's display: every chat type to its area with its colour and prefix, the kept messages and
// their redisplay, local lines, the location and kill lines, and the two output areas.
#include "vlclient/social/HUDChat.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/ChatMessages.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIFontCharacter.h"
#include "ui/widgets/UITextStyle.h"
#include "utils/InternedName.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDRadar.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/ChatNameSubstitution.h"
#include "vlclient/social/ClientSquadMember.h"
#include "vlclient/social/SquadManager.h"

#include <algorithm>
#include <cstdio>

namespace {

// A colour travels inside the line's text as a backslash, "#" and six hex digits, and is put in
// front of what it colours.
constexpr const char16_t* kWhite = u"\\#FFFFFF";
constexpr const char16_t* kGreen = u"\\#00FF00";
constexpr const char16_t* kBroadcastColour = u"\\#C0C0FF";
constexpr const char16_t* kGameMasterColour = u"\\#FF8080";

// Chat types the display treats apart.
enum : int32_t {
    kTell = 1,
    kTellEcho = 2,
    kNotice = 3,
    kOpen = 4,
    kSquad = 5,
    kOutfit = 6,
    kCommand = 7,
    kReport = 8,
    // The ten zone types must stay consecutive: ChannelPrefixKey uses the distance from kFirstZone
    // as an index into its ten keys.
    kFirstZone = 9,
    kLastZone = 18,
    kStation = 19,
    kHome = 20,
    kGlobal = 21,
    kAlliance = 22,
    kBroadcast = 23,
    kGameMaster = 24,
    kGameMasterPopup = 25,
    kFirstKeyedNotice = 27,
    kLastKeyedNotice = 29,
    kEmote = 33,
    kLocalLine = 48,
    kNoticeDialog = 49,
    kVoiceMacro = 51,
    kGameMasterKeyedPopup = 52,
    kTimedNotice = 76,
    // The same number that DoInventoryLayout returns for its request; an incoming message of this
    // type carries the layout text.
    kInventoryLayout = 79,
    kReshown = 88,
    kDamageFeedbackSwitch = 98,
    kNoticePopup = 100,
};

// Gives the localization key of the prefix, or null for types shown without one, such as open chat
// and emotes. Type 12 is three past kFirstZone and gives "@chat_prefix_zone_4".
const char* ChannelPrefixKey(int32_t type)
{
    static constexpr const char* kZoneKeys[10] = {
        "@chat_prefix_zone_1", "@chat_prefix_zone_2", "@chat_prefix_zone_3", "@chat_prefix_zone_4",
        "@chat_prefix_zone_5", "@chat_prefix_zone_6", "@chat_prefix_zone_7", "@chat_prefix_zone_8",
        "@chat_prefix_zone_9", "@chat_prefix_zone_10"};
    if (type >= kFirstZone && type <= kLastZone)
        return kZoneKeys[type - kFirstZone];
    switch (type) {
    case kTell:
        return "@chat_prefix_tell";
    case kTellEcho:
        return "@chat_prefix_tellecho";
    case kSquad:
        return "@chat_prefix_squad";
    case kOutfit:
        return "@chat_prefix_outfit";
    case kCommand:
        return "@chat_prefix_command";
    case kReport:
        return "@chat_prefix_report";
    case kStation:
        return "@chat_prefix_station";
    case kHome:
        return "@chat_prefix_home";
    case kGlobal:
        return "@chat_prefix_global";
    case kAlliance:
        return "@chat_prefix_alliance";
    case kBroadcast:
        return "@chat_prefix_broadcast";
    case kGameMaster:
    case kGameMasterPopup:
    case kGameMasterKeyedPopup:
        return "@chat_prefix_gm";
    default:
        return nullptr;
    }
}

const char16_t* ChannelColour(int32_t type)
{
    // Covers 5 to 22, so the ten zone types are green as well. Tells, open chat and emotes fall
    // through to white.
    if (type >= kSquad && type <= kAlliance)
        return kGreen;
    if (type == kBroadcast)
        return kBroadcastColour;
    if (type == kGameMaster || type == kGameMasterPopup || type == kGameMasterKeyedPopup)
        return kGameMasterColour;
    return kWhite;
}

// Every type accepted here is drawn in the chat area by AddMessage. RedisplayHistory depends on
// that: it clears only the chat area, so a kept type drawn in the status area would appear there
// twice.
bool IsKeptType(int32_t type)
{
    return (type >= kTell && type <= kGameMasterPopup) || type == kEmote || type == kNoticeDialog ||
           type == kGameMasterKeyedPopup;
}

// Folds only a to z; any other character has to be identical. Lengths are compared first, which
// also keeps b[i] in range.
bool EqualsIgnoringAsciiCase(const UIString& a, const UIString& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z')
            x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z')
            y = static_cast<char16_t>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

UIString Widen(std::string_view text)
{
    UIString wide;
    wide.reserve(text.size());
    for (char c : text)
        wide.push_back(static_cast<unsigned char>(c));
    return wide;
}

// Returns the colour without the leading backslash, which the caller must write first to form a
// colour code. Unknown empires get white.
const char16_t* EmpireColour(int32_t empire)
{
    switch (empire) {
    case 0:
        return u"#DE4E4E";
    case 1:
        return u"#6572D6";
    case 2:
        return u"#92579E";
    default:
        return u"#FFFFFF";
    }
}

// Code 0 means no class. True is returned only with a name that is neither null nor empty, so
// callers may use name.Text() without another test.
bool ClassNameOfCode(int32_t code, InternedName& name)
{
    GameObjectManager* manager = GameObjectManager::Instance();
    return code != 0 && manager != nullptr && manager->GetClassNameByCode(code, name) &&
           name.Text() != nullptr && name.Text()[0] != '\0';
}

} // namespace

// Builds colour, prefix, name and text in that order: a squad line from Rook reads as the prefix,
// a space, "Rook: " and the words. The text is taken by value, so the language filter changes only
// the shown line; a kept message stays unfiltered, and a redisplay applies the filter as it then
// stands.
UIString HUDChat::ComposeLine(const char16_t* colour, const char* prefixKey, const UIString& name,
                              UIString text)
{
    UIString line = colour;
    if (prefixKey != nullptr) {
        line += Localize(prefixKey);
        if (!name.empty())
            line += u' ';
    }
    if (!name.empty()) {
        line += name;
        line += u": ";
    }
    if (mLanguageFilterOn)
        ApplyLanguageFilter(text);
    line += text;
    return line;
}

void HUDChat::ApplyLanguageFilter(UIString& text) const
{
    mLanguageFilter.Apply(text);
}

// Every line but the location line passes through here. The type selects the text, the area and
// any side effect; cases that return leave no line of their own, and the rest go on to
// highlighting, keeping and AppendLine. RedisplayHistory passes live as false.
void HUDChat::AddMessage(ChatMessage& message, bool live)
{
    const int32_t type = message.GetChannel();
    const UIString name(message.GetName());
    HUD* hud = GetHUD();
    const int32_t category = ChatCategory(type);
    // A negative category is not filtered. For the others an mChannel out of range drops the
    // message, which also keeps the array index valid. Since this returns early, a filtered
    // message is not kept either and will not turn up in a redisplay.
    if (category >= 0 && (mChannel < 0 || mChannel >= kChannelCount || !mReceiveFilter[mChannel][category]))
        return;
    UIString line;
    Area area = Area::Chat;
    bool kept = IsKeptType(type);
    switch (type) {
    case kTell:
    case kTellEcho:
    case kOpen:
    case kSquad:
    case kOutfit:
    case kCommand:
    case kReport:
    case kStation:
    case kHome:
    case kGlobal:
    case kAlliance:
    case kBroadcast:
    case kGameMaster:
    case kEmote:
    case kFirstZone:
    case kFirstZone + 1:
    case kFirstZone + 2:
    case kFirstZone + 3:
    case kFirstZone + 4:
    case kFirstZone + 5:
    case kFirstZone + 6:
    case kFirstZone + 7:
    case kFirstZone + 8:
    case kLastZone:
        line = ComposeLine(ChannelColour(type), ChannelPrefixKey(type), name, message.GetWideText());
        // Also runs during a redisplay. The kept messages go through oldest first, so the latest
        // tell shown is the one that remains.
        if (type == kTell)
            mLastTellSender = name;
        break;
    case kNotice:
        // The sender's name goes into the first "%s" by a plain scan: the text is never run as a format.
        line = kWhite + SubstituteSenderName(ExpandKeys(message.GetWideText()), name, kNoticeUnits);
        break;
    case kFirstKeyedNotice:
    case kFirstKeyedNotice + 1:
    case kLastKeyedNotice:
        line =
            kWhite + FormatTypedText(Localize(message.GetNarrowText()), {TextArgument(name)}, kNoticeUnits);
        area = Area::Status;
        break;
    case kGameMasterPopup:
        // The popup belongs to the first arrival only. Without the mReplaying test each redisplay
        // would open it again, while the line below is wanted both times.
        if (!mReplaying && hud != nullptr)
            hud->ShowOKMessage(Localize("@chat_prefix_popup_gm_header") + name +
                               Localize("@chat_prefix_popup_gm_footer") + message.GetWideText());
        line = ComposeLine(ChannelColour(type), ChannelPrefixKey(type), name, message.GetWideText());
        break;
    case kNoticeDialog: {
        const UIString text = ExpandKeys(message.GetWideText());
        if (!mReplaying && hud != nullptr)
            hud->ShowOKMessage(text);
        line = kWhite + text;
        break;
    }
    case kGameMasterKeyedPopup: {
        const UIString text = Localize(message.GetNarrowText());
        if (!mReplaying && hud != nullptr)
            hud->ShowOKMessage(text);
        line = ComposeLine(ChannelColour(type), ChannelPrefixKey(type), name, text);
        break;
    }
    case kVoiceMacro:
        if (hud != nullptr)
            hud->PassVoiceMacroMessage(message, name);
        return;
    case kTimedNotice:
        if (hud != nullptr)
            hud->ShowTimedMessage(Localize(message.GetNarrowText()), 2.0f, 0);
        return;
    case kInventoryLayout:
        // The answer to the layout request: it is written to the file or printed, depending on the
        // name DoInventoryLayout left behind.
        SaveInventoryLayout(message.GetNarrowText());
        return;
    case kReshown:
        // Changes the caller's message and runs it through again as a local line. That type has no
        // case of its own and ends in the default branch, so the recursion goes one level deep.
        message.SetChannel(kLocalLine);
        AddMessage(message, true);
        return;
    case kDamageFeedbackSwitch:
        // Each such message flips the flag, so two in a row leave it as it was.
        sDamageFeedbackOff = !sDamageFeedbackOff;
        message.SetNarrowText(sDamageFeedbackOff ? "Damage feedback off" : "Damage feedback on");
        message.SetChannel(kLocalLine);
        AddMessage(message, true);
        return;
    case kNoticePopup:
        if (hud != nullptr)
            hud->ShowChatDialog(ExpandKeys(message.GetWideText()));
        message.SetChannel(kLocalLine);
        AddMessage(message, true);
        return;
    default:
        // Local lines and types without a case land here: white, with keys expanded, in the status
        // area and not kept.
        line = kWhite + ExpandKeys(message.GetWideText());
        area = Area::Status;
        kept = false;
        break;
    }
    // An echo of the player's own tell is left out, so the name on it does not count as someone
    // speaking.
    if (live && !mReplaying && type != kTellEcho && !name.empty())
        HighlightSpeaker(name);
    if (kept && live && !mReplaying)
        Keep(message);
    AppendLine(area, line);
}

// Makes a copy of its own because the message belongs to the caller. Wide text is copied only if
// there is some, so a keyed message is kept as its key and localized anew on redisplay. Past
// kReceivedLimit the oldest entries go first.
void HUDChat::Keep(ChatMessage& message)
{
    auto copy = std::make_unique<ChatMessage>();
    copy->SetChannel(message.GetChannel());
    copy->SetName(message.GetName());
    copy->SetNarrowText(message.GetNarrowText());
    if (message.IsWide())
        copy->SetWideText(message.GetWideText());
    mReceived.push_back(std::move(copy));
    while (mReceived.size() > kReceivedLimit)
        mReceived.pop_front();
}

void HUDChat::HighlightSpeaker(const UIString& name)
{
    SquadManager* squad = SquadManager::Instance();
    ClientSquadMember* member = squad != nullptr ? squad->FindMemberByName(name) : nullptr;
    // The found member's name is compared once more in full, ignoring ASCII case, so that a looser
    // match by the lookup would not mark the wrong member.
    if (member == nullptr || !EqualsIgnoringAsciiCase(member->GetName(), name))
        return;
    HUD* hud = GetHUD();
    if (HUDRadar* radar = hud != nullptr ? hud->GetRadar() : nullptr)
        radar->HighlightSquadMember(member->GetTrackedAvatar(false));
    // Marked even when there is no HUD or radar to show the highlight.
    member->MarkSpeaking();
}

// The message lives only for this call, which is enough because local lines are not kept. It has
// no name, so no speaker is highlighted.
void HUDChat::PrintText(const UIString& text)
{
    ChatMessage message;
    message.SetChannel(kLocalLine);
    message.SetWideText(text);
    AddMessage(message, true);
}

void HUDChat::PrintLocalized(const char* key, std::initializer_list<TextArgument> arguments)
{
    if (key != nullptr)
        PrintText(FormatTypedText(Localize(key), arguments, kPrintUnits));
}

// Writes straight to the status area instead of through AddMessage, so the receive filter and key
// expansion do not apply to it. Without a player there is no position, and nothing is shown.
void HUDChat::ShowLocation()
{
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
    if (player == nullptr)
        return;
    const char* zoneKey = ZoneTable::Instance().GetLocalizedKeyById(game->GetZoneId());
    const UIString zone = zoneKey != nullptr ? Localize(zoneKey) : UIString();
    const auto position = player->GetPosition();
    char place[96];
    // Coordinates are rounded to whole numbers. The size given to snprintf cuts an overlong text
    // to 95 characters and the terminator.
    std::snprintf(place, sizeof place, "%.0f, %.0f, %.0f", position.x, position.y, position.z);
    // The format's "%1" and "%2" take the zone and the place.
    const UIString format = Localize("@ChatLocFormat");
    const UIString where = Widen(place);
    UIString line;
    // A single pass over the format, so inserted text is not searched for markers again. With "%1:
    // %2" and the place "10, -4, 200" the line is the zone, ": " and the place. Any other "%", one
    // at the very end included, is copied as it is.
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && (format[i + 1] == u'1' || format[i + 1] == u'2')) {
            line += format[i + 1] == u'1' ? zone : where;
            ++i;
            continue;
        }
        line += format[i];
    }
    AppendLine(Area::Status, kWhite + line);
}

void HUDChat::AddKillMessage(const HUD::KillReportParty& killer, const HUD::KillReportParty& weapon,
                             const HUD::KillReportParty& victim)
{
    // The weapon symbol is a character of the status area's font, and PrintText puts the line in
    // that same area, so the code looked up here matches the font it is drawn with.
    UITextStyle* style = mStatusArea != nullptr ? mStatusArea->GetFont() : nullptr;
    if (style == nullptr)
        return;
    char16_t glyph = u'?';
    InternedName weaponClass;
    UIBaseObject* named = nullptr;
    // The weapon's class name is the name of its symbol in the font. With no class or no such
    // child the "suicide" symbol is used, and "?" remains if that is not a font character either.
    if (ClassNameOfCode(weapon.objectClass, weaponClass))
        named = style->GetChild(weaponClass.Text());
    if (named == nullptr)
        named = style->GetChild("suicide");
    if (auto* character = dynamic_cast<UIFontCharacter*>(named))
        glyph = static_cast<char16_t>(character->GetCode());
    auto sideText = [this](const HUD::KillReportParty& side) {
        UIString name(side.name);
        InternedName className;
        // A party without a name of its own is shown by its localized class name. With neither,
        // the side is empty.
        if (name.empty() && ClassNameOfCode(side.objectClass, className))
            name = Localize(std::string("@") + className.Text());
        if (name.empty())
            return UIString();
        UIString text = u"\\";
        text += EmpireColour(side.empire);
        if (side.uncoloured)
            text += u"[" + name + u"]";
        else
            text += name;
        if (text.size() > 511)
            text.resize(511);
        return text;
    };
    UIString line;
    // Without a killer's class, or when killer and victim are the same, only the victim is named.
    // The symbol then needs its own colour code, as no killer's name with its colour stands before
    // it.
    if (killer.objectClass != 0 && killer.id != victim.id) {
        line = sideText(killer) + u' ' + glyph + u' ' + sideText(victim);
    } else {
        line = u"\\";
        line += EmpireColour(victim.empire);
        line += glyph;
        line += u' ';
        line += sideText(victim);
    }
    // Two sides of 511 units with two spaces and the symbol make 1025, so the longest kill line
    // loses its last two units.
    if (line.size() > 1023)
        line.resize(1023);
    PrintText(line);
}

// Empties only what is shown. The messages in mReceived stay, which is what lets RedisplayHistory
// fill the area again.
void HUDChat::ClearChatArea()
{
    if (mChatArea == nullptr)
        return;
    mChatArea->SetLocalText(UIString());
    mChatArea->SetScrollLocation({0, 0});
}

void HUDChat::EndSession()
{
    if (mInputActive)
        EndInput();
    mReceived.clear();
    mOutgoing.clear();
    mInputHistory.clear();
    // Reset together with the history, so the cursor does not point at entries that are gone.
    mHistoryCursor = 0;
    mLastTellSender.clear();
    ClearChatArea();
    if (mStatusArea != nullptr) {
        mStatusArea->SetLocalText(UIString());
        mStatusArea->SetScrollLocation({0, 0});
    }
}

void HUDChat::RedisplayHistory()
{
    ClearChatArea();
    // While this is set, AddMessage opens no popups, highlights nobody and keeps nothing. Kept
    // types also do not reach the cases that rewrite a message's channel, so the stored messages
    // come through unchanged.
    mReplaying = true;
    // The kept list does not change while it is shown again: nothing is kept during a redisplay.
    for (const std::unique_ptr<ChatMessage>& message : mReceived)
        AddMessage(*message, false);
    mReplaying = false;
}

void HUDChat::AppendLine(Area which, const UIString& line)
{
    UIText* area = which == Area::Status ? mStatusArea : mChatArea;
    if (area == nullptr)
        return;
    const int32_t height = area->GetHeight();
    const UIPoint extentBefore = area->GetScrollExtent();
    // Measured before the line is added, since the new line moves the bottom. Half an area's
    // height counts as near: with height 200 and extent 1000, a scroll position of 700 follows the
    // new text and 699 stays where it is.
    const bool nearBottom = area->GetScrollLocation().y + height >= extentBefore.y - height / 2;
    // The line break goes in front of each line but the first, so the text does not end in an
    // empty line.
    UIString text = area->GetLocalText().empty() ? UIString() : UIString(u"\n");
    text += line;
    area->AppendLocalText(text);
    // The last index counts from zero, hence the one added. Trimming comes before the scroll
    // below, so the extent read there is that of the shortened text.
    const int32_t lines = area->GetLastLineIndex() + 1;
    if (lines > kLineLimit)
        area->RemoveLines(lines - kLineLimit);
    if (nearBottom) {
        const UIPoint extent = area->GetScrollExtent();
        // Text shorter than the area would give a negative position, so 0 is the least.
        area->SetScrollLocation({area->GetScrollLocation().x, std::max(0, extent.y - height)});
    }
}

// Moves by one whole area height per call. The clamped setter takes the raw target, which can lie
// above the start or past the end.
void HUDChat::ScrollArea(UIText* area, bool up)
{
    if (area == nullptr)
        return;
    const int32_t height = area->GetHeight();
    const UIPoint& at = area->GetScrollLocation();
    area->SetScrollLocationClamped({at.x, up ? at.y - height : at.y + height});
}

void HUDChat::ScrollChatUp()
{
    ScrollArea(mChatArea, true);
}

void HUDChat::ScrollChatDown()
{
    ScrollArea(mChatArea, false);
}

void HUDChat::ScrollStatusUp()
{
    ScrollArea(mStatusArea, true);
}

void HUDChat::ScrollStatusDown()
{
    ScrollArea(mStatusArea, false);
}
