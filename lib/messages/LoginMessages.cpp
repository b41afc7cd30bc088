// The login protocol messages and the world ping.
#include "messages/LoginMessages.h"

#include <algorithm>

namespace {

// The dumps print this where a token or password would stand. The line itself stays, so a reader
// still sees which kind of login was sent.
const char kHidden[] = "<hidden>";

// Returns an owned copy, so the viewed text may go away afterwards. The limit counts char units: a
// 40-char name cut to 32 keeps its first 32, while a shorter or empty text comes back whole.
std::string Cut(std::string_view text, size_t maxChars)
{
    return std::string(text.substr(0, std::min(text.size(), maxChars)));
}

} // namespace

// ---- LoginMessage

LoginMessage::LoginMessage() : GameMessage(PPT_LOGIN)
{
}

// Like the other setters here, it stores the values and then calls MarkChanged. A setter that left
// out that call would not tell the base class that the fields differ from what was packed before.
void LoginMessage::SetNumbers(uint32_t number1, uint32_t number2)
{
    m_number1 = number1;
    m_number2 = number2;
    MarkChanged();
}

// The build text is stored at full length, unlike the user name and password, and Unpack likewise
// reads it without passing a limit.
void LoginMessage::SetBuild(std::string_view build)
{
    m_build = build;
    MarkChanged();
}

// No setter turns the token off again: a later SetUserName stores the name, but Pack still sends
// the token. Apart from this method, just Unpack assigns m_hasToken.
void LoginMessage::SetToken(const LoginToken& token)
{
    m_token = token;
    m_hasToken = true;
    MarkChanged();
}

// Cutting happens on entry because Pack writes the stored name as it is, and Unpack reads it with
// the same kMaxUserName limit.
void LoginMessage::SetUserName(std::string_view name)
{
    m_userName = Cut(name, kMaxUserName);
    MarkChanged();
}

void LoginMessage::SetPassword(std::string_view password)
{
    m_password = Cut(password, kMaxPassword);
    MarkChanged();
}

// The flag has to go ahead of the credentials, since Unpack uses it to decide which of the two
// forms follows. A message carries either the token or the name and password, never both.
void LoginMessage::Pack()
{
    BeginPack();
    m_stream.WriteU32(m_number1);
    m_stream.WriteU32(m_number2);
    m_stream.WriteString(m_build);
    m_stream.WriteFlag(m_hasToken);
    if (m_hasToken) {
        // The token goes out as raw bytes with no length in front; both sides take the size from
        // the fixed array type.
        m_stream.WriteBytes(m_token.data(), m_token.size());
    } else {
        m_stream.WriteString(m_userName);
        m_stream.WriteString(m_password);
    }
}

// Just the credentials of the form that was read are overwritten. The others keep what the object
// held before, so callers should ask HasToken before using either.
void LoginMessage::Unpack()
{
    if (!BeginUnpack(PPT_LOGIN))
        return;
    m_number1 = m_stream.ReadU32();
    m_number2 = m_stream.ReadU32();
    m_stream.ReadString(m_build);
    m_hasToken = m_stream.ReadFlag();
    if (m_hasToken) {
        m_stream.ReadBytes(m_token.data(), m_token.size());
    } else {
        m_stream.ReadStringLimited(m_userName, kMaxUserName);
        m_stream.ReadStringLimited(m_password, kMaxPassword);
    }
}

void LoginMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Number 1: %u", m_number1);
    DumpLine(text, "Number 2: %u", m_number2);
    DumpLine(text, "Build: %s", m_build.c_str());
    DumpLine(text, "Has Token: %s", BoolText(m_hasToken));
    if (m_hasToken) {
        DumpLine(text, "Token: %s", kHidden);
    } else {
        DumpLine(text, "User Name: %s", m_userName.c_str());
        DumpLine(text, "Password: %s", kHidden);
    }
}

// ---- LoginRespMessage

LoginRespMessage::LoginRespMessage() = default;

// The name is cut to the limit that Unpack also applies. Error code and token are stored
// independently, so a reply that reports an error can still be given a token.
LoginRespMessage::LoginRespMessage(const LoginToken* token, std::string_view name, uint32_t errorCode,
                                   uint32_t code2, uint32_t code3, uint32_t accountNumber)
    : GameMessage(PPT_LOGINRESP), m_errorCode(errorCode), m_code2(code2), m_code3(code3),
      m_accountNumber(accountNumber), m_name(Cut(name, kMaxName))
{
    if (token != nullptr)
        m_token = *token;
}

// The token has no flag in front of it, unlike in LoginMessage: its 32 bytes are written even when
// they are zero, and Unpack reads them unconditionally.
void LoginRespMessage::Pack()
{
    BeginPack();
    m_stream.WriteBytes(m_token.data(), m_token.size());
    m_stream.WriteU32(m_errorCode);
    m_stream.WriteU32(m_code2);
    m_stream.WriteU32(m_code3);
    m_stream.WriteU32(m_accountNumber);
    m_stream.WriteString(m_name);
}

void LoginRespMessage::Unpack()
{
    if (!BeginUnpack(PPT_LOGINRESP))
        return;
    m_stream.ReadBytes(m_token.data(), m_token.size());
    m_errorCode = m_stream.ReadU32();
    m_code2 = m_stream.ReadU32();
    m_code3 = m_stream.ReadU32();
    m_accountNumber = m_stream.ReadU32();
    m_stream.ReadStringLimited(m_name, kMaxName);
}

void LoginRespMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Token: %s", kHidden);
    DumpLine(text, "Error Code: %u", m_errorCode);
    DumpLine(text, "Code 2: %u", m_code2);
    DumpLine(text, "Code 3: %u", m_code3);
    DumpLine(text, "Account Number: %u", m_accountNumber);
    DumpLine(text, "Name: %s", m_name.c_str());
}

// ---- ConnectToWorldRequestMessage

ConnectToWorldRequestMessage::ConnectToWorldRequestMessage() = default;

ConnectToWorldRequestMessage::ConnectToWorldRequestMessage(std::string_view worldName,
                                                           const LoginToken* token)
    : GameMessage(PPT_CONNECTTOWORLDREQUEST), m_worldName(Cut(worldName, kMaxWorldName))
{
    if (token != nullptr)
        m_token = *token;
}

// Here the name goes ahead of the token, the reverse of LoginRespMessage.
void ConnectToWorldRequestMessage::Pack()
{
    BeginPack();
    m_stream.WriteString(m_worldName);
    m_stream.WriteBytes(m_token.data(), m_token.size());
}

void ConnectToWorldRequestMessage::Unpack()
{
    if (!BeginUnpack(PPT_CONNECTTOWORLDREQUEST))
        return;
    m_stream.ReadStringLimited(m_worldName, kMaxWorldName);
    m_stream.ReadBytes(m_token.data(), m_token.size());
}

void ConnectToWorldRequestMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "World Name: %s", m_worldName.c_str());
    DumpLine(text, "Token: %s", kHidden);
}

// ---- ConnectToWorldMessage

ConnectToWorldMessage::ConnectToWorldMessage() = default;

ConnectToWorldMessage::ConnectToWorldMessage(std::string_view world, uint16_t port, std::string_view address)
    : GameMessage(PPT_CONNECTTOWORLD), m_world(Cut(world, kMaxWorld)),
      m_address(Cut(address, kMaxAddressSet)), m_port(port)
{
}

ConnectToWorldMessage::ConnectToWorldMessage(std::string_view world, uint16_t port, uint32_t address)
    : GameMessage(PPT_CONNECTTOWORLD), m_world(Cut(world, kMaxWorld)), m_port(port)
{
    // Each shift brings one byte to the bottom and the mask drops the bytes above it. For
    // 0x01020304 the shift by 16 leaves 0x0102, and the mask keeps 2. Four numbers of up to three
    // digits and three dots make at most 15 characters, so no Cut is needed.
    m_address = std::to_string((address >> 24) & 0xFF) + "." + std::to_string((address >> 16) & 0xFF) + "." +
                std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

void ConnectToWorldMessage::SetAddress(std::string_view address)
{
    m_address = Cut(address, kMaxAddressSet);
    MarkChanged();
}

void ConnectToWorldMessage::Pack()
{
    BeginPack();
    m_stream.WriteString(m_world);
    m_stream.WriteString(m_address);
    m_stream.WriteU16(m_port);
}

void ConnectToWorldMessage::Unpack()
{
    if (!BeginUnpack(PPT_CONNECTTOWORLD))
        return;
    m_stream.ReadStringLimited(m_world, kMaxWorld);
    m_stream.ReadStringLimited(m_address, kMaxAddress);
    m_port = m_stream.ReadU16();
}

void ConnectToWorldMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "World: %s", m_world.c_str());
    DumpLine(text, "Address: %s", m_address.c_str());
    DumpLine(text, "Port: %d", m_port);
}

// ---- WorldStatusMessage

WorldStatusMessage::WorldStatusMessage() : GameMessage(PPT_WORLDSTATUS)
{
}

void WorldStatusMessage::SetText(std::u16string_view text)
{
    m_text = text;
    MarkChanged();
}

void WorldStatusMessage::AddWorld(const World& world)
{
    // The count travels in one byte, so a 256th world would be announced as 0 with its records
    // still following. A world past the limit is dropped silently, and MarkChanged is not called.
    if (m_worlds.size() >= 255)
        return;
    World kept = world;
    kept.name = Cut(world.name, kMaxWorldName);
    // Pack uses this count as its bound when it indexes the fixed address array, so it must not
    // exceed the array's size. A count of 200 is kept as 10.
    kept.addressCount = static_cast<uint8_t>(std::min<size_t>(world.addressCount, kMaxAddresses));
    m_worlds.push_back(kept);
    MarkChanged();
}

void WorldStatusMessage::Pack()
{
    BeginPack();
    m_stream.WriteWideString(m_text);
    m_stream.WriteU8(static_cast<uint8_t>(m_worlds.size()));
    for (const World& world : m_worlds) {
        m_stream.WriteString(world.name);
        m_stream.WriteU16(world.number);
        m_stream.WriteU8(world.type);
        m_stream.WriteU8(world.status);
        m_stream.WriteU8(world.addressCount);
        // Just the slots in use travel, six bytes each; the reader learns how many from the count
        // written before them.
        for (size_t i = 0; i < world.addressCount; ++i) {
            m_stream.WriteU32(world.addresses[i].address);
            m_stream.WriteU16(world.addresses[i].port);
        }
        m_stream.WriteEmpire(world.need);
    }
}

void WorldStatusMessage::Unpack()
{
    if (!BeginUnpack(PPT_WORLDSTATUS))
        return;
    // Clearing makes a second Unpack replace the list instead of appending to it. It comes after
    // the BeginUnpack check, so a refused stream leaves the old list in place.
    m_worlds.clear();
    m_stream.ReadWideString(m_text);
    const unsigned count = m_stream.ReadU8();
    for (unsigned index = 0; index < count; ++index) {
        World world;
        m_stream.ReadStringLimited(world.name, kMaxWorldName);
        world.number = m_stream.ReadU16();
        world.type = m_stream.ReadU8();
        world.status = m_stream.ReadU8();
        world.addressCount = m_stream.ReadU8();
        // A record announcing more addresses than a world holds ends the list; earlier worlds stay.
        if (world.addressCount > kMaxAddresses)
            return;
        // The count is at most kMaxAddresses here, so the index stays inside the array. Slots past
        // the count keep their zero defaults.
        for (size_t i = 0; i < world.addressCount; ++i) {
            world.addresses[i].address = m_stream.ReadU32();
            world.addresses[i].port = m_stream.ReadU16();
        }
        world.need = m_stream.ReadEmpire();
        m_worlds.push_back(std::move(world));
    }
}

void WorldStatusMessage::Dump(std::string& text)
{
    // The names are indexed by the status value, so their order must follow the WorldStatus enum:
    // 0 up, 1 locked, 2 down.
    static const char* const kStatusNames[] = {"Up", "Locked", "Down"};
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Worlds: %d", static_cast<int>(m_worlds.size()));
    for (size_t i = 0; i < m_worlds.size(); ++i) {
        const unsigned status = m_worlds[i].status;
        DumpLine(text, "World( %d ): ", static_cast<int>(i));
        // Unpack stores the status byte unchecked, so the range is tested before the table is
        // indexed; a status of 3 prints as invalid.
        DumpText(text, "             Status:       %s\n", status < 3 ? kStatusNames[status] : "(Invalid)");
    }
}

// ---- PingMessage

PingMessage::PingMessage() = default;

// The send time is whatever the caller passes in; no clock is read here.
PingMessage::PingMessage(uint32_t worldIndex, uint32_t sendTime)
    : GameMessage(PPT_PING), m_worldIndex(worldIndex), m_sendTime(sendTime)
{
}

// The payload is two 32-bit values, world index first. Both have the same width, so a swap on one
// side would go unnoticed.
void PingMessage::Pack()
{
    BeginPack();
    m_stream.WriteU32(m_worldIndex);
    m_stream.WriteU32(m_sendTime);
}

void PingMessage::Unpack()
{
    if (!BeginUnpack(PPT_PING))
        return;
    m_worldIndex = m_stream.ReadU32();
    m_sendTime = m_stream.ReadU32();
}
