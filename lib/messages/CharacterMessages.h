// The character and zoning messages: character creation and requests, the order to load a map, and the
// zoning handshake.
#pragma once

#include "messages/GameMessage.h"

#include <cstdint>
#include <string>
#include <string_view>

// Type 45: the character creation page's request.
class CharacterCreateRequestMessage : public GameMessage {
public:
    CharacterCreateRequestMessage();
    // gender: 1 male, otherwise female; empire 0 to 2, or -1 for none.
    CharacterCreateRequestMessage(std::u16string_view name, uint8_t head, uint8_t voice, int32_t gender,
                                  int32_t empire);

    void Pack() override;
    void Unpack() override;

    const std::u16string& GetName() const { return m_name; }
    uint8_t GetHead() const { return m_head; }
    uint8_t GetVoice() const { return m_voice; }
    int32_t GetGender() const { return m_gender; }
    int32_t GetEmpire() const { return m_empire; }

private:
    std::u16string m_name;
    uint8_t m_head = 0;
    uint8_t m_voice = 0;
    int32_t m_gender = 0;
    int32_t m_empire = 0;
};

// Type 46: enter the game with a character, delete, restore it, or start instant action.
class CharacterRequestMessage : public GameMessage {
public:
    enum Action : uint32_t { kEnterGame = 0, kDelete = 1, kRestore = 2, kInstantAction = 3 };

    CharacterRequestMessage();
    CharacterRequestMessage(uint32_t characterId, uint32_t action);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint32_t GetCharacterId() const { return m_characterId; }
    uint32_t GetAction() const { return m_action; }

private:
    uint32_t m_characterId = 0;
    uint32_t m_action = 0;
};

// Type 47: the server orders a map load. The names come from the server: whoever turns them into file
// names or console lines passes them through IsSafeMapName first.
class LoadMapMessage : public GameMessage {
public:
    static constexpr size_t kMaxMapName = 127;
    static constexpr size_t kMaxZoneName = 32;

    LoadMapMessage();
    LoadMapMessage(std::string_view mapName, std::string_view zoneName, uint16_t number1, uint32_t number2,
                   bool flag, uint32_t option, uint32_t checksum);

    void Pack() override;
    void Unpack() override;

    const std::string& GetMapName() const { return m_mapName; }
    const std::string& GetZoneName() const { return m_zoneName; }
    uint16_t GetNumber1() const { return m_number1; }
    uint32_t GetNumber2() const { return m_number2; }
    bool GetFlag() const { return m_flag; }
    uint32_t GetOption() const { return m_option; }
    uint32_t GetChecksum() const { return m_checksum; }

    // What the game's map-load request receives besides the names and Number 1.
    uint16_t GetRequestNumber2() const { return static_cast<uint16_t>(m_number2 & 0xFFFF); }
    bool GetRequestFlag() const { return m_flag || m_option != 0; }
    bool IsOptionSet() const { return m_option != 0; }
    // The map name passes IsSafeMapName and the zone name IsLoadableZoneName.
    bool HasSafeNames() const;

private:
    std::string m_mapName;
    std::string m_zoneName;
    uint16_t m_number1 = 0;
    uint32_t m_number2 = 0;
    bool m_flag = false;
    uint32_t m_option = 0;
    uint32_t m_checksum = 0;
};

// Type 65: the zoning handshake; the type byte alone.
class BeginZoningMessage : public GameMessage {
public:
    BeginZoningMessage();

    void Pack() override;
    void Unpack() override;
};

// True for a map or zone name that may become part of a file name or a console line: 1 to maxLength
// characters, each an ASCII letter, digit or "_".
bool IsSafeMapName(std::string_view name, size_t maxLength = LoadMapMessage::kMaxMapName);

// The longest zone name a map load takes.
constexpr size_t kMaxLoadZoneName = 64;
// True for a zone name a map load takes: it is only shown and looked up, never part of a path or a console
// line, so any text of at most kMaxLoadZoneName characters (empty and "No Zone Specified" included) without
// control characters, path separators or "..".
bool IsLoadableZoneName(std::string_view name);
