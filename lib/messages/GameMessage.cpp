// The message base: the Pack and Unpack frame and the dumps.
#include "messages/GameMessage.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Appends printf-style output to text. The stack buffer serves short results; a longer one is
// formatted a second time into a string of the exact size. When formatting fails, text stays as it
// was.
void AppendV(std::string& text, const char* format, va_list args)
{
    char buffer[1024];
    va_list copy;
    // The first vsnprintf uses up args, so the second pass needs its own copy, which is ended on
    // both ways out.
    va_copy(copy, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (length < 0) {
        va_end(copy);
        return;
    }
    // The returned length leaves out the terminating zero: 1023 characters fit whole, while 1024
    // would lose the last one and take the other branch.
    if (static_cast<size_t>(length) < sizeof buffer) {
        text.append(buffer, static_cast<size_t>(length));
    } else {
        std::string large(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(large.data(), large.size(), format, copy);
        text.append(large.data(), static_cast<size_t>(length));
    }
    va_end(copy);
}

bool IsAsciiLetterOrDigit(uint8_t byte)
{
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

} // namespace

GameMessage::GameMessage() = default;

GameMessage::GameMessage(int type) : m_type(type)
{
}

GameMessage::~GameMessage() = default;

void GameMessage::Dump(std::string& text)
{
    // Pack is virtual, so a derived message without its own Dump still shows all its fields in the
    // hex bytes.
    PackIfNeeded();
    DumpGeneric(text);
}

void GameMessage::Pack()
{
    BeginPack();
}

void GameMessage::Unpack()
{
    m_stream.SetReadPosition(0);
    m_type = m_stream.ReadU8();
}

bool GameMessage::UnpackFrom(const void* bytes, size_t count)
{
    m_stream.SetData(bytes, static_cast<uint32_t>(count));
    m_stream.SetReadPosition(0);
    // The stream already holds the wire form. Marking it packed before Unpack keeps a later Dump
    // from packing again over the received bytes.
    m_packed = true;
    Unpack();
    return m_valid;
}

const uint8_t* GameMessage::GetBytes() const
{
    return m_stream.GetData();
}

void GameMessage::BeginPack()
{
    m_stream.Reset();
    m_stream.WriteU8(static_cast<uint8_t>(m_type));
    m_packed = true;
}

bool GameMessage::BeginUnpack(int expected)
{
    m_stream.SetReadPosition(0);
    // The received type is stored even on a mismatch, so GetType() then tells what actually
    // arrived.
    m_type = m_stream.ReadU8();
    // This is only the first verdict; a derived Unpack may still withdraw it after checking its
    // fields.
    m_valid = m_type == expected;
    return m_valid;
}

void GameMessage::PackIfNeeded()
{
    if (!m_packed)
        Pack();
}

// Does not pack by itself: callers run PackIfNeeded first, or the length would be that of an
// unpacked or outdated stream.
void GameMessage::DumpHeader(std::string& text) const
{
    DumpText(text, "Message type:   %d (%s)\n        length: %d\n", m_type, GetTypeName(),
             static_cast<int>(GetByteLength()));
}

void GameMessage::DumpLine(std::string& text, const char* format, ...)
{
    text.append(8, ' ');
    va_list args;
    va_start(args, format);
    AppendV(text, format, args);
    va_end(args);
    text.push_back('\n');
}

void GameMessage::DumpText(std::string& text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendV(text, format, args);
    va_end(args);
}

void GameMessage::DumpGeneric(std::string& text) const
{
    const size_t length = GetByteLength();
    const uint8_t* bytes = GetBytes();
    DumpText(text, "Message type:   %d (%s)\n        length: %d\n        binary: ", m_type, GetTypeName(),
             static_cast<int>(length));
    for (size_t i = 0; i < length; ++i)
        DumpText(text, "%02X ", bytes[i]);
    text += "\n        text:   ";
    // Each byte takes three columns here as in the hex row, so byte 0x41 shows as " A " in step
    // with its "41 ".
    for (size_t i = 0; i < length; ++i) {
        if (IsAsciiLetterOrDigit(bytes[i])) {
            text += ' ';
            text += static_cast<char>(bytes[i]);
            text += ' ';
        } else {
            text += "   ";
        }
    }
}

std::string TableName(const char* const* names, size_t count, int64_t value)
{
    // The sign is tested before the cast, as a negative value would turn into a huge unsigned one.
    // A null entry marks a gap in the table and is reported as unknown too.
    if (value >= 0 && static_cast<uint64_t>(value) < count && names[value] != nullptr)
        return names[value];
    return "Unknown (" + std::to_string(value) + ")";
}

std::string EmpireName(int64_t empire)
{
    static const char* const kEmpires[] = {"TR", "NC", "VS"};
    return TableName(kEmpires, empire);
}

float AngleToDegrees(int32_t angle)
{
    const float radiansPerUnit = static_cast<float>(2.0 * 3.14159265358979323846 / 16384.0);
    // The remainder keeps the sign of the angle: 4096 gives about 90 degrees, -4096 about -90, and
    // a full turn of 16384 gives 0.
    return static_cast<float>(angle % 16384) * radiansPerUnit * 57.295776f;
}
