// The character and zoning messages.
#include "messages/CharacterMessages.h"

#include <algorithm>

// ---- CharacterCreateRequestMessage

CharacterCreateRequestMessage::CharacterCreateRequestMessage() = default;

CharacterCreateRequestMessage::CharacterCreateRequestMessage(std::u16string_view name, uint8_t head,
                                                             uint8_t voice, int32_t gender, int32_t empire)
    : GameMessage(PPT_CHARACTERCREATEREQUEST), m_name(name), m_head(head), m_voice(voice), m_gender(gender),
      m_empire(empire)
{
}

void CharacterCreateRequestMessage::Pack()
{
    BeginPack();
    m_stream.WriteWideString(m_name);
    m_stream.WriteU8(m_head);
    m_stream.WriteU8(m_voice);
    // Two bits, read back unsigned, so the receiver gets a value from 0 to 3.
    m_stream.WriteSigned(m_gender, 2);
    m_stream.WriteEmpire(m_empire);
}

void CharacterCreateRequestMessage::Unpack()
{
    if (!BeginUnpack(PPT_CHARACTERCREATEREQUEST))
        return;
    m_stream.ReadWideString(m_name);
    m_head = m_stream.ReadU8();
    m_voice = m_stream.ReadU8();
    m_gender = static_cast<int32_t>(m_stream.ReadUnsigned(2));
    m_empire = m_stream.ReadEmpire();
}

// ---- CharacterRequestMessage

CharacterRequestMessage::CharacterRequestMessage() = default;

CharacterRequestMessage::CharacterRequestMessage(uint32_t characterId, uint32_t action)
    : GameMessage(PPT_CHARACTERREQUEST), m_characterId(characterId), m_action(action)
{
}

void CharacterRequestMessage::Pack()
{
    BeginPack();
    m_stream.WriteU32(m_characterId);
    m_stream.WriteU32(m_action);
}

void CharacterRequestMessage::Unpack()
{
    if (!BeginUnpack(PPT_CHARACTERREQUEST))
        return;
    m_characterId = m_stream.ReadU32();
    m_action = m_stream.ReadU32();
}

void CharacterRequestMessage::Dump(std::string& text)
{
    // Indexed by the action's number: 0 enters the game, 1 deletes, 2 restores, 3 is instant
    // action. The order must stay that of the numbers sent.
    static const char* const kActionLines[] = {
        "        Action:      Enter Game\n",
        "        Action:      Delete\n",
        "        Action:      Restore\n",
        "        Action:      Instant Action\n",
    };
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "CharacterId: %u", m_characterId);
    // An action of 4 or more adds no line; the header and the character id are still printed.
    if (m_action < std::size(kActionLines))
        text += kActionLines[m_action];
}

// ---- LoadMapMessage

LoadMapMessage::LoadMapMessage() = default;

// Cuts both names to the same limits that Unpack passes when reading, so an overlong name is
// shortened before it is ever packed.
LoadMapMessage::LoadMapMessage(std::string_view mapName, std::string_view zoneName, uint16_t number1,
                               uint32_t number2, bool flag, uint32_t option, uint32_t checksum)
    : GameMessage(PPT_LOADMAP), m_mapName(mapName.substr(0, std::min(mapName.size(), kMaxMapName))),
      m_zoneName(zoneName.substr(0, std::min(zoneName.size(), kMaxZoneName))), m_number1(number1),
      m_number2(number2), m_flag(flag), m_option(option), m_checksum(checksum)
{
}

void LoadMapMessage::Pack()
{
    BeginPack();
    m_stream.WriteString(m_mapName);
    m_stream.WriteString(m_zoneName);
    m_stream.WriteU16(m_number1);
    m_stream.WriteU32(m_number2);
    m_stream.WriteFlag(m_flag);
    m_stream.WriteU32(m_option);
    m_stream.WriteU32(m_checksum);
}

void LoadMapMessage::Unpack()
{
    if (!BeginUnpack(PPT_LOADMAP))
        return;
    m_stream.ReadStringLimited(m_mapName, kMaxMapName);
    m_stream.ReadStringLimited(m_zoneName, kMaxZoneName);
    m_number1 = m_stream.ReadU16();
    m_number2 = m_stream.ReadU32();
    m_flag = m_stream.ReadFlag();
    m_option = m_stream.ReadU32();
    m_checksum = m_stream.ReadU32();
}

bool LoadMapMessage::HasSafeNames() const
{
    // Unpack stores the names without this test, so a receiver has to ask for it before using
    // them. The two rules differ: the map name must be non-empty and made of letters, digits and
    // underscores, while the zone name may be empty and contain other characters.
    return IsSafeMapName(m_mapName, kMaxMapName) && IsLoadableZoneName(m_zoneName);
}

// ---- BeginZoningMessage

BeginZoningMessage::BeginZoningMessage() : GameMessage(PPT_BEGINZONING)
{
}

void BeginZoningMessage::Pack()
{
    // The message has no fields, so starting the pack is all there is to do.
    BeginPack();
}

void BeginZoningMessage::Unpack()
{
    // The result can be ignored because no reads follow that would depend on it.
    BeginUnpack(PPT_BEGINZONING);
}

bool IsSafeMapName(std::string_view name, size_t maxLength)
{
    // The empty name is refused explicitly, since all_of is true for an empty range.
    if (name.empty() || name.size() > maxLength)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        // Spelled-out ranges do not depend on the locale. "map_14" passes; "map.14" and "map/14"
        // do not.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

bool IsLoadableZoneName(std::string_view name)
{
    // Two dots in a row are refused anywhere, while single dots are accepted: "a.b" passes, "a..b"
    // does not.
    if (name.size() > kMaxLoadZoneName || name.find("..") != std::string_view::npos)
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, a byte such as 0xE9 would be negative and count as below 0x20; as
        // unsigned it is 233 and passes. Control characters and both slashes are what this test
        // refuses.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f || c == '/' || c == '\\';
    });
}
