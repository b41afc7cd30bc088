// The service, diagnostic and voice host messages.
#include "messages/ServiceMessages.h"

#include <utility>

// ---- NSyncMessage

NSyncMessage::NSyncMessage() = default;

// For senders: type and validity are set here, and records follow through AddRecord. The defaulted
// constructor above sets neither itself, which suits an object about to be unpacked.
NSyncMessage::NSyncMessage(int32_t checksum) : GameMessage(PPT_NSYNC), m_checksum(checksum)
{
    SetValid(true);
}

void NSyncMessage::AddRecord(std::string name, int32_t mapGuid, uint16_t guid, int32_t got)
{
    // The braces fill Record by position, so the order must follow the struct. mapGuid and got are
    // both int32_t, and swapping them would still compile.
    m_records.push_back({std::move(name), mapGuid, guid, got});
    // The vector is changed directly rather than through SetField, so the change has to be
    // reported here.
    MarkChanged();
}

// Writes the checksum, the record count and then the records in the order they were added. Unpack
// has to read the same fields with the same widths in the same order.
void NSyncMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_checksum, 32);
    m_stream.WriteU32(static_cast<uint32_t>(m_records.size()));
    for (const Record& record : m_records) {
        m_stream.WriteString(record.name);
        m_stream.WriteSigned(record.mapGuid, 32);
        m_stream.WriteGuid(record.guid);
        m_stream.WriteSigned(record.got, 32);
    }
}

void NSyncMessage::Unpack()
{
    if (!BeginUnpack(PPT_NSYNC))
        return;
    m_checksum = m_stream.ReadS32();
    // Without this, unpacking into a message that already holds records would append to them.
    m_records.clear();
    // The count comes from the wire: records are read one by one until it or the bytes run out.
    const uint32_t count = m_stream.ReadU32();
    for (uint32_t i = 0; i < count; ++i) {
        Record record;
        m_stream.ReadString(record.name);
        record.mapGuid = m_stream.ReadS32();
        record.guid = m_stream.ReadGuid();
        record.got = m_stream.ReadS32();
        m_records.push_back(std::move(record));
    }
}

void NSyncMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Checksum: %d", m_checksum);
    DumpText(text, "       MapObjects: %d\n", static_cast<int>(m_records.size()));
    for (const Record& record : m_records) {
        DumpText(text, "     *MapObjectRecord: Name( %s ) MapGuid( %d ) Guid( %u ) GOT( %d )\n",
                 record.name.c_str(), record.mapGuid, static_cast<unsigned>(record.guid), record.got);
    }
}

// ---- SoulmarkMessage

SoulmarkMessage::SoulmarkMessage() : GameMessage(PPT_SOULMARK)
{
    SetValid(true);
}

void SoulmarkMessage::SetSubjectId(int32_t subjectId)
{
    m_subjectId = subjectId;
    MarkChanged();
}

void SoulmarkMessage::AddEntry(std::string timeText, int32_t authorId, std::u16string author, int32_t kind,
                               std::u16string text)
{
    m_entries.push_back({std::move(timeText), authorId, std::move(author), kind, std::move(text)});
    MarkChanged();
}

bool SoulmarkMessage::GetEntry(size_t index, Entry& entry) const
{
    // The index is unsigned, so one comparison is enough: with two entries 0 and 1 pass and 2
    // fails, and an empty list refuses every index. On false the caller's entry is left untouched.
    if (index >= m_entries.size())
        return false;
    entry = m_entries[index];
    return true;
}

// Copies just two fields, which spares the time text and author copies that GetEntry makes. On
// false neither output is written.
bool SoulmarkMessage::GetEntryKindAndText(size_t index, int32_t& kind, std::u16string& text) const
{
    if (index >= m_entries.size())
        return false;
    kind = m_entries[index].kind;
    text = m_entries[index].text;
    return true;
}

void SoulmarkMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_subjectId, 32);
    m_stream.WriteU32(static_cast<uint32_t>(m_entries.size()));
    for (const Entry& entry : m_entries) {
        m_stream.WriteString(entry.timeText);
        m_stream.WriteSigned(entry.authorId, 32);
        m_stream.WriteWideString(entry.author);
        m_stream.WriteSigned(entry.kind, 32);
        m_stream.WriteWideString(entry.text);
    }
}

// When BeginUnpack fails the entries are gone but the subject id keeps its earlier value.
void SoulmarkMessage::Unpack()
{
    // Emptied before the type check: a message of another type holds no entries.
    m_entries.clear();
    if (!BeginUnpack(PPT_SOULMARK))
        return;
    m_subjectId = m_stream.ReadS32();
    // The count comes from the wire: entries are read one by one until it or the bytes run out.
    const uint32_t count = m_stream.ReadU32();
    for (uint32_t i = 0; i < count; ++i) {
        Entry entry;
        m_stream.ReadString(entry.timeText);
        entry.authorId = m_stream.ReadS32();
        m_stream.ReadWideString(entry.author);
        entry.kind = m_stream.ReadS32();
        m_stream.ReadWideString(entry.text);
        m_entries.push_back(std::move(entry));
    }
}

// ---- CSAssistMessage

CSAssistMessage::CSAssistMessage() = default;

// Category and subcategory are stored whatever the request type is, but Pack writes them only for
// type 3; for another type they stay on the sending side.
CSAssistMessage::CSAssistMessage(int32_t requestType, int32_t id, std::u16string text, int32_t category,
                                 int32_t subCategory)
    : GameMessage(PPT_CSASSIST), m_requestType(requestType), m_id(id), m_text(std::move(text)),
      m_category(category), m_subCategory(subCategory)
{
    SetValid(true);
}

void CSAssistMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_requestType, 8);
    m_stream.WriteSigned(m_id, 32);
    m_stream.WriteWideString(m_text);
    // Unpack makes the same test on the type it has just read, so the type must be written before
    // this point and the two conditions must stay equal. Otherwise the reader would expect 32 bits
    // that were not written, or leave them unread.
    if (m_requestType == 3) {
        m_stream.WriteSigned(m_category, 16);
        m_stream.WriteSigned(m_subCategory, 16);
    }
}

void CSAssistMessage::Unpack()
{
    if (!BeginUnpack(PPT_CSASSIST))
        return;
    m_requestType = m_stream.ReadU8();
    m_id = m_stream.ReadS32();
    m_stream.ReadWideString(m_text);
    // For other types both fields keep what they held before, so they belong to this message only
    // when the type is 3.
    if (m_requestType == 3) {
        m_category = m_stream.ReadU16();
        m_subCategory = m_stream.ReadU16();
    }
}

// ---- DebugDrawMessage

DebugDrawMessage::DebugDrawMessage() : GameMessage(PPT_DEBUGDRAW)
{
}

// The chosen overload decides the shape. One point gives shape 1, and this is the one constructor
// that sets a size; the others leave it 0, which Pack still writes.
DebugDrawMessage::DebugDrawMessage(int32_t tag, float value, const MessageVector& point, float size)
    : GameMessage(PPT_DEBUGDRAW), m_points{point}, m_tag(tag), m_size(size), m_value(value), m_shape(1)
{
    SetValid(true);
}

DebugDrawMessage::DebugDrawMessage(int32_t tag, float value, const MessageVector& a, const MessageVector& b,
                                   const MessageVector& c)
    : GameMessage(PPT_DEBUGDRAW), m_points{a, b, c}, m_tag(tag), m_value(value), m_shape(2)
{
    SetValid(true);
}

// The shape number is not the point count: two points are shape 3, three points are shape 2.
DebugDrawMessage::DebugDrawMessage(int32_t tag, float value, const MessageVector& a, const MessageVector& b)
    : GameMessage(PPT_DEBUGDRAW), m_points{a, b}, m_tag(tag), m_value(value), m_shape(3)
{
    SetValid(true);
}

void DebugDrawMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_shape, 3);
    m_stream.WriteSigned(m_tag, 32);
    m_stream.WriteFloat(m_value);
    m_stream.WriteFloat(m_size);
    // Two bits hold 0 to 3, just enough for the three points of shape 2. A shape with four points
    // would need a wider count here and in Unpack.
    m_stream.WriteBitsMasked(static_cast<uint32_t>(m_points.size()), 2);
    for (const MessageVector& point : m_points)
        m_stream.WritePosition(point);
}

void DebugDrawMessage::Unpack()
{
    if (!BeginUnpack(PPT_DEBUGDRAW))
        return;
    m_shape = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    m_tag = m_stream.ReadS32();
    m_value = m_stream.ReadFloat("value");
    m_size = m_stream.ReadFloat("size");
    // The number of points comes from this count and not from the shape. It is at most 3, which
    // bounds the loop below.
    const uint32_t count = m_stream.ReadUnsigned(2);
    m_points.clear();
    for (uint32_t i = 0; i < count; ++i)
        m_points.push_back(m_stream.ReadPosition());
}

// ---- VoiceHostRequestMessage

VoiceHostRequestMessage::VoiceHostRequestMessage() = default;

// Leaves m_remote false and the address empty. Pack writes the empty address all the same, so both
// kinds of host share one layout.
VoiceHostRequestMessage::VoiceHostRequestMessage(uint32_t port)
    : GameMessage(PPT_VOICEHOSTREQUEST), m_port(port)
{
    SetValid(true);
}

VoiceHostRequestMessage::VoiceHostRequestMessage(std::string address, uint32_t port)
    : GameMessage(PPT_VOICEHOSTREQUEST), m_remote(true), m_port(port), m_address(std::move(address))
{
    SetValid(true);
}

void VoiceHostRequestMessage::Pack()
{
    BeginPack();
    m_stream.WriteFlag(m_remote);
    // The member has 32 bits but 16 travel, so a port must not exceed 65535: 70000 would go out as
    // 70000 - 65536 = 4464.
    m_stream.WriteShortBits(static_cast<uint16_t>(m_port), 16);
    m_stream.WriteString(m_address);
}

void VoiceHostRequestMessage::Unpack()
{
    if (!BeginUnpack(PPT_VOICEHOSTREQUEST))
        return;
    m_remote = m_stream.ReadFlag();
    m_port = m_stream.ReadU16();
    m_stream.ReadString(m_address);
}

void VoiceHostRequestMessage::Dump(std::string& text)
{
    // The length printed next is that of the packed message, so packing has to come first.
    PackIfNeeded();
    DumpText(text, "Message type: %d (%s)\n      Length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpLine(text, "Port: %u", m_port);
    DumpText(text, "     Address: %s (%s)\n", m_address.c_str(), m_remote ? "remote" : "local");
}

// ---- VoiceHostKillMessage

VoiceHostKillMessage::VoiceHostKillMessage() : GameMessage(PPT_VOICEHOSTKILL)
{
    SetValid(true);
}

void VoiceHostKillMessage::Unpack()
{
    // The result can be ignored because there are no fields to read after the type.
    BeginUnpack(PPT_VOICEHOSTKILL);
}

void VoiceHostKillMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpText(text, "Message type: %d (%s)\n      Length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
}

// ---- AddInventoryRequestMessage

AddInventoryRequestMessage::AddInventoryRequestMessage() = default;

AddInventoryRequestMessage::AddInventoryRequestMessage(uint16_t guid, InternedName className)
    : GameMessage(kType), m_guid(guid), m_className(className)
{
    SetValid(true);
}

void AddInventoryRequestMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    // The name travels as text, and Unpack builds an InternedName from it again on the receiving
    // side.
    m_stream.WriteString(m_className.Text());
}

void AddInventoryRequestMessage::Unpack()
{
    if (!BeginUnpack(kType))
        return;
    m_guid = m_stream.ReadGuid();
    // A name longer than the bytes left reads as empty.
    std::string name;
    m_stream.ReadStringLimited(name, kMaxClassNameChars);
    m_className = InternedName(name.c_str());
}
