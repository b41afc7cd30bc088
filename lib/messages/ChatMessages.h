// Chat lines, emotes and the player's chat filter settings, with the table of chat channel ids.
#pragma once

#include "messages/GameMessage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

// Chat command and channel ids 0 to 147, shared by chat messages and the chat window's command table.
constexpr int32_t kChatChannelCount = 148;
// Bits of a chat message's channel field: only ids 0 to 127 travel.
constexpr unsigned kChatChannelBits = 7;

// The command word of a chat channel id ("/tell", "?tellecho", ...), "?unknown" for ids without one.
const char* GetChatChannelName(int32_t channel);

// Type 18: one chat line on a channel, with the speaker's name. The text is held in 8-bit or 16-bit form and
// converted on demand; it travels in the form held.
class ChatMessage : public GameMessage {
public:
    // The narrow text a wide text with a unit above 255 turns into (a string-table key).
    static constexpr const char* kNoNarrowForm = "@ERRNoWCharToCharConversion";

    // Type 18 and valid: channel 0, narrow form, every text empty.
    ChatMessage();

    void Pack() override;
    void Unpack() override;

    // Replace the text and switch to its form; the next send or dump packs again.
    void SetNarrowText(std::string text);
    void SetWideText(std::u16string text);
    void SetWideText(const char16_t* units, size_t count);

    // The text in 8-bit form. A wide text is narrowed first; a unit above 255 gives kNoNarrowForm. The form
    // held does not change.
    const std::string& GetNarrowText();
    // The text in 16-bit form. A narrow text is widened and the message switches to the wide form without
    // being marked for packing again, so bytes already packed stay as they are until the next Pack.
    const std::u16string& GetWideText();
    bool IsWide() const { return m_wide; }

    void SetChannel(int32_t channel) { SetField(m_channel, channel); }
    int32_t GetChannel() const { return m_channel; }
    void SetName(std::u16string name) { SetField(m_name, std::move(name)); }
    const std::u16string& GetName() const { return m_name; }

private:
    int32_t m_channel = 0;
    bool m_wide = false;
    std::string m_narrowText;
    std::u16string m_wideText;
    std::u16string m_name;
};

// Type 36: an avatar plays an emote. The client only receives it; Pack writes the same layout.
class EmoteMessage : public GameMessage {
public:
    // Type 36 and valid, avatar 0 and emote 0.
    EmoteMessage();
    EmoteMessage(uint16_t avatarGuid, int32_t emote);

    void Pack() override;
    void Unpack() override;

    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    // One byte travels.
    int32_t GetEmote() const { return m_emote; }

private:
    int32_t m_emote = 0;
    uint16_t m_avatarGuid = 0;
};

// Type 98: which channels' lines show in each of the five filtered chat channels, the channel being edited
// and the language filter.
class SetChatFilterMessage : public GameMessage {
public:
    enum Channel : int32_t {
        kOpenChannel = 0,
        kSquadChannel = 1,
        kOutfitChannel = 2,
        kCommandChannel = 3,
        kAllianceChannel = 4,
    };
    static constexpr int32_t kChannelCount = 5;

    // The receiving form: type 0 and not valid until Unpack; every flag clear.
    SetChatFilterMessage();
    // The sending form: type 98 and valid; the sender then copies its table in.
    SetChatFilterMessage(int32_t currentChannel, bool languageFilter);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    // Whether lines of channel `column` show in channel `row`; indexes outside 0 to 4 are ignored (Get
    // answers false).
    void SetChannelFilter(int32_t row, int32_t column, bool shown);
    bool GetChannelFilter(int32_t row, int32_t column) const;
    void SetChannelFilters(const bool (&filters)[kChannelCount][kChannelCount]);

    // 0 to 4; the reader turns any other value into 0.
    int32_t GetCurrentChannel() const { return m_currentChannel; }
    bool GetLanguageFilter() const { return m_languageFilter; }

private:
    static bool InRange(int32_t channel) { return channel >= 0 && channel < kChannelCount; }

    bool m_channelFilters[kChannelCount][kChannelCount] = {};
    int32_t m_currentChannel = 0;
    bool m_languageFilter = false;
};
