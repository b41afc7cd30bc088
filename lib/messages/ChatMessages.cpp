// The chat, emote and chat filter messages and the chat channel table.
#include "messages/ChatMessages.h"

#include "utils/TextConversion.h"

#include <utility>

// ---- Chat channel ids

const char* GetChatChannelName(int32_t channel)
{
    // clang-format off
    static const char* const kNames[kChatChannelCount] = {
        /*   0 */ "?invalid", "/tell", "?tellecho", "?tellerror",
        /*   4 */ "/open", "/squad", "/outfit", "/command",
        /*   8 */ "/report", "/com_zone1", "/com_zone2", "/com_zone3",
        /*  12 */ "/com_zone4", "/com_zone5", "/com_zone6", "/com_zone7",
        /*  16 */ "/com_zone8", "/com_zone9", "/com_zone10", "/com_station",
        /*  20 */ "/com_sanctuary", "/com_world", "/alliance", "/broadcast",
        /*  24 */ "/gm", "/gmpopup", "/friends", "/friends add",
        /*  28 */ "/friends remove", "?frienderror", "?unknown", "?unknown",
        /*  32 */ "?unknown", "/emote", "/ignore", "/ignore add",
        /*  36 */ "/ignore remove", "/afk", "/who", "/who teams",
        /*  40 */ "/filter", "/loc", "/warp", "/zone",
        /*  44 */ "/showzones", "/time", "/settime", "/settimespeed",
        /*  48 */ "?systeminfo", "?systempopup", "/help", "/voice",
        /*  52 */ "/lock", "/unlock", "?unknown", "/create",
        /*  56 */ "/sc", "/sethealth", "/setstamina", "/armor",
        /*  60 */ "/sethealth t", "/setcapacitance", "/setgrief", "/setbep",
        /*  64 */ "/setcep", "/hackdoors", "/capturebase", "/setcp",
        /*  68 */ "/certadd", "/certrm", "/setimplantslots", "/addimplant",
        /*  72 */ "/removeimplant", "/enableimplant", "/setfavorite", "/favorite",
        /*  76 */ "?hudgeneric", "/train", "/fte", "/inventory",
        /*  80 */ "/save", "/info", "/sync", "/soulmark",
        /*  84 */ "/advise", "/recall", "/instantaction", "/mine",
        /*  88 */ "?unknown", "/publish", "/unpublish", "/subscribe",
        /*  92 */ "/unsubscribe", "?unknown", "/setbr", "/setcr",
        /*  96 */ "/addbep", "/addcep", "?unknown", "/stats",
        /* 100 */ "/quit", "/suicide", "/macro", "/invite",
        /* 104 */ "/kick", "/yes", "/no", "/cancel",
        /* 108 */ "/promote", "/disband", "/leave", "/bug",
        /* 112 */ "?unknown", "/outfitcreate", "/outfitfromsquad", "/outfitinvite",
        /* 116 */ "/outfitkick", "/outfitaccept", "/outfitdecline", "/outfitcancel",
        /* 120 */ "/outfitpromote", "/outfitleave", "?outfittest", "?announcer",
        /* 124 */ "?announcer_reset", "/empireincentives", "/setbaseresources", "?unknown",
        /* 128 */ "?unknown", "?unknown", "?unknown", "?unknown",
        /* 132 */ "?unknown", "/voice_debug", "/voice_host", "?unknown",
        /* 136 */ "/voice_killhost", "/voice_connect", "/voice_disconnect", "/voice_isconnected",
        /* 140 */ "/voice_enablevox", "/voice_setvoxlevel", "/voice_setvoxdelay", "/voice_enableloopback",
        /* 144 */ "/voice_amplifyin", "/voice_amplifyout", "/voice_who", "/voice_setcodec",
    };
    // clang-format on
    if (channel < 0 || channel >= kChatChannelCount)
        return "?unknown";
    // The index is 0 to 147 here, since -1 or 148 has already returned "?unknown". The array is
    // sized by kChatChannelCount, so raising that constant without adding names would still
    // compile and leave null pointers at the end, which this line would hand out.
    return kNames[channel];
}

// ---- ChatMessage

ChatMessage::ChatMessage() : GameMessage(PPT_CHAT)
{
    SetValid(true);
}

// Any older wide text stays in m_wideText, but m_wide now marks it as out of date, and Pack and
// both getters go by that flag. GetWideText overwrites it when the wide form is next asked for.
void ChatMessage::SetNarrowText(std::string text)
{
    m_narrowText = std::move(text);
    m_wide = false;
    MarkChanged();
}

void ChatMessage::SetWideText(std::u16string text)
{
    m_wideText = std::move(text);
    m_wide = true;
    MarkChanged();
}

void ChatMessage::SetWideText(const char16_t* units, size_t count)
{
    // A null pointer gives an empty text whatever the count says, because building a string from
    // null with a non-zero count is undefined. The count is in 16-bit units, not bytes. The other
    // overload then switches the form and marks the change.
    SetWideText(units != nullptr ? std::u16string(units, count) : std::u16string());
}

const std::string& ChatMessage::GetNarrowText()
{
    // In the wide form the text is converted again on every call, as m_narrowText may be left over
    // from an earlier text. In the narrow form m_narrowText is already the current text. The
    // returned reference is to the member, so a later setter, getter or Unpack can change what it
    // shows.
    if (m_wide && !WideToNarrow(m_wideText, m_narrowText))
        m_narrowText = kNoNarrowForm;
    return m_narrowText;
}

const std::u16string& ChatMessage::GetWideText()
{
    // Only the first call after a narrow text was set or received converts. Once m_wide is set,
    // later calls return the stored text, and a later Pack writes the wide form. GetNarrowText
    // then derives its answer from the wide text too.
    if (!m_wide) {
        NarrowToWide(m_narrowText, m_wideText);
        m_wide = true;
    }
    return m_wideText;
}

void ChatMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_channel, kChatChannelBits);
    m_stream.WriteFlag(m_wide);
    m_stream.WriteWideString(m_name);
    if (m_wide)
        m_stream.WriteWideString(m_wideText);
    else
        m_stream.WriteString(m_narrowText);
}

void ChatMessage::Unpack()
{
    if (!BeginUnpack(PPT_CHAT))
        return;
    // Seven bits read unsigned give 0 to 127, so a received channel is always a valid index for
    // GetChatChannelName.
    m_channel = static_cast<int32_t>(m_stream.ReadUnsigned(kChatChannelBits));
    m_wide = m_stream.ReadFlag();
    m_stream.ReadWideString(m_name);
    // The form flag precedes the name and the text because it decides which string type is read
    // here. Only the matching member is refilled; the other keeps its old content, which the
    // getters replace or ignore according to m_wide.
    if (m_wide)
        m_stream.ReadWideString(m_wideText);
    else
        m_stream.ReadString(m_narrowText);
}

// ---- EmoteMessage

EmoteMessage::EmoteMessage() : GameMessage(PPT_EMOTE)
{
    SetValid(true);
}

EmoteMessage::EmoteMessage(uint16_t avatarGuid, int32_t emote)
    : GameMessage(PPT_EMOTE), m_emote(emote), m_avatarGuid(avatarGuid)
{
    SetValid(true);
}

void EmoteMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
    m_stream.WriteSigned(m_emote, 8);
}

void EmoteMessage::Unpack()
{
    if (!BeginUnpack(PPT_EMOTE))
        return;
    m_avatarGuid = m_stream.ReadGuid();
    // Read as an unsigned byte, so a received emote is 0 to 255.
    m_emote = m_stream.ReadU8();
}

// ---- SetChatFilterMessage

SetChatFilterMessage::SetChatFilterMessage() = default;

SetChatFilterMessage::SetChatFilterMessage(int32_t currentChannel, bool languageFilter)
    : GameMessage(PPT_SETCHATFILTER), m_currentChannel(currentChannel), m_languageFilter(languageFilter)
{
    SetValid(true);
}

void SetChatFilterMessage::SetChannelFilter(int32_t row, int32_t column, bool shown)
{
    // Both indexes are checked before the array is touched. A call with row 5, for example,
    // changes nothing and does not mark the message for packing.
    if (!InRange(row) || !InRange(column))
        return;
    m_channelFilters[row][column] = shown;
    MarkChanged();
}

bool SetChatFilterMessage::GetChannelFilter(int32_t row, int32_t column) const
{
    return InRange(row) && InRange(column) && m_channelFilters[row][column];
}

// The reference to an array fixes the size at compile time, so only a full 5 x 5 table is accepted
// and no range check is needed. The message is marked once, after the whole copy.
void SetChatFilterMessage::SetChannelFilters(const bool (&filters)[kChannelCount][kChannelCount])
{
    for (int32_t row = 0; row < kChannelCount; ++row)
        for (int32_t column = 0; column < kChannelCount; ++column)
            m_channelFilters[row][column] = filters[row][column];
    MarkChanged();
}

void SetChatFilterMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_currentChannel, 7);
    m_stream.WriteFlag(m_languageFilter);
    // The 25 flags go out row by row with no count in front, so the flag for row 1, column 2 is
    // number 1 x 5 + 2 = 7, counting from 0. Changing kChannelCount would change the layout that
    // both sides must agree on.
    for (const auto& row : m_channelFilters)
        for (bool shown : row)
            m_stream.WriteFlag(shown);
}

void SetChatFilterMessage::Unpack()
{
    if (!BeginUnpack(PPT_SETCHATFILTER))
        return;
    const int32_t channel = static_cast<int32_t>(m_stream.ReadUnsigned(7));
    // The 7-bit field can hold 0 to 127 but only 0 to 4 name a channel, so a received 5 or 100
    // becomes kOpenChannel. Reading goes on afterwards, so the language filter and the flags are
    // still taken from the message.
    m_currentChannel = InRange(channel) ? channel : kOpenChannel;
    m_languageFilter = m_stream.ReadFlag();
    for (auto& row : m_channelFilters)
        for (bool& shown : row)
            shown = m_stream.ReadFlag();
}

void SetChatFilterMessage::Dump(std::string& text)
{
    static const char* const kChannelNames[kChannelCount] = {
        "OPEN_CHANNEL", "SQUAD_CHANNEL", "OUTFIT_CHANNEL", "COMMAND_CHANNEL", "ALLIANCE_CHANNEL"};
    PackIfNeeded();
    DumpHeader(text);
    DumpText(text, "        Language Filter: %s\n", m_languageFilter ? "On" : "Off");
    // The range check matters for messages built by the sending constructor, which stores its
    // channel unchecked; Unpack has already limited a received one. The table of flags is not
    // printed.
    DumpText(text, "        Current Channel: %s\n",
             InRange(m_currentChannel) ? kChannelNames[m_currentChannel] : "Unknown");
}
