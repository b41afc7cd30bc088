// The bug report message.
#include "messages/BugReportMessage.h"

#include <utility>

namespace {

// Shared by Pack and Unpack for bug type, repeat and location, so both sides change together. Four
// bits have room for the named values 0 to 5 and for 15, the pattern of -1.
constexpr unsigned kChoiceBits = 4;

// Counts UTF-16 units, not characters. A text at or under the limit is left as it is, and nothing
// is ever padded.
void KeepFirstUnits(std::u16string& text, size_t units)
{
    if (text.size() > units)
        text.resize(units);
}

} // namespace

BugReportMessage::BugReportMessage() : GameMessage(PPT_BUGREPORT)
{
    SetValid(true);
}

BugReportMessage::BugReportMessage(Record record) : GameMessage(PPT_BUGREPORT), m_record(std::move(record))
{
    // The limits are applied to the stored record, after the move, so Pack can write both texts
    // without checking their length.
    KeepFirstUnits(m_record.summary, kMaxSummaryUnits);
    KeepFirstUnits(m_record.description, kMaxDescriptionUnits);
    SetValid(true);
}

const char* BugReportMessage::GetBugTypeName(int32_t bugType)
{
    static const char* const kNames[] = {"crash", "gameplay", "art", "sound", "hardware", "other"};
    // Tested before the range check, which would otherwise turn -1 into "<unknown type>".
    if (bugType == -1)
        return "invalid type";
    // The bound follows from the table's size, so a name added at the end is accepted at once;
    // with six names, 6 is the first value refused.
    if (bugType < 0 || bugType >= static_cast<int32_t>(sizeof kNames / sizeof kNames[0]))
        return "<unknown type>";
    return kNames[bugType];
}

const char* BugReportMessage::GetLocationName(int32_t location)
{
    static const char* const kNames[] = {"zone",
                                         "orbital station",
                                         "sanctuary",
                                         "combat training",
                                         "shooting gallery training",
                                         "vehicle training"};
    if (location == -1)
        return "invalid location";
    if (location < 0 || location >= static_cast<int32_t>(sizeof kNames / sizeof kNames[0]))
        return "<unknown location>";
    return kNames[location];
}

void BugReportMessage::Pack()
{
    BeginPack();
    m_stream.WriteU32(m_record.versionMajor);
    m_stream.WriteU32(m_record.versionMinor);
    m_stream.WriteString(m_record.versionText);
    m_stream.WriteSigned(m_record.bugType, kChoiceBits);
    m_stream.WriteSigned(m_record.repeat, kChoiceBits);
    m_stream.WriteSigned(m_record.location, kChoiceBits);
    // Eight bits, unlike the three choices before it; Unpack takes them as an unsigned byte, 0 to
    // 255.
    m_stream.WriteSigned(m_record.locationIndex, 8);
    m_stream.WritePosition(m_record.position);
    m_stream.WriteWideString(m_record.summary);
    m_stream.WriteWideString(m_record.description);
}

void BugReportMessage::Unpack()
{
    if (!BeginUnpack(PPT_BUGREPORT))
        return;
    m_record.versionMajor = m_stream.ReadU32();
    m_record.versionMinor = m_stream.ReadU32();
    m_stream.ReadString(m_record.versionText);
    // The choices are read unsigned: a -1 sent as 15 stays 15 here, and GetBugTypeName then gives
    // "<unknown type>", not "invalid type".
    m_record.bugType = static_cast<int32_t>(m_stream.ReadUnsigned(kChoiceBits));
    m_record.repeat = static_cast<int32_t>(m_stream.ReadUnsigned(kChoiceBits));
    m_record.location = static_cast<int32_t>(m_stream.ReadUnsigned(kChoiceBits));
    m_record.locationIndex = m_stream.ReadU8();
    m_record.position = m_stream.ReadPosition();
    // The whole texts are consumed; only their first units are kept.
    m_stream.ReadWideString(m_record.summary);
    KeepFirstUnits(m_record.summary, kMaxSummaryUnits);
    m_stream.ReadWideString(m_record.description);
    KeepFirstUnits(m_record.description, kMaxDescriptionUnits);
}

// Prints the version, type, location and position; the repeat choice, the summary and the
// description are left out, so they must be taken from GetRecord.
void BugReportMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpText(text, "Message type: %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, "    version: %u.%u (%s)\n", m_record.versionMajor, m_record.versionMinor,
             m_record.versionText.c_str());
    DumpText(text, "   bug type: %s\n", GetBugTypeName(m_record.bugType));
    DumpText(text, "   location: %s\n", GetLocationName(m_record.location));
    DumpText(text, "   location index: %u\n", static_cast<unsigned>(m_record.locationIndex));
    DumpText(text, "   position: ( %f, %f, %f )\n", static_cast<double>(m_record.position.x),
             static_cast<double>(m_record.position.y), static_cast<double>(m_record.position.z));
}
