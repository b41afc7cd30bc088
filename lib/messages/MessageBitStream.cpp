// The field encodings of message streams.
#include "messages/MessageBitStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

uint32_t LowMask(unsigned bits)
{
    // Shifting a 32-bit 1 by 32 or more places is undefined, so full widths take the constant.
    // Three bits give 8 - 1 = 7, and zero bits give 0.
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

// The little-endian bytes of a value, whatever the host order.
void ToLittleEndian(uint32_t value, uint8_t out[4])
{
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
    out[2] = static_cast<uint8_t>(value >> 16);
    out[3] = static_cast<uint8_t>(value >> 24);
}

// q = floor(x + 0.5) clamped to [0, top]; a NaN gives 0.
uint32_t RoundClamped(double x, uint32_t top)
{
    // Rounding and clamping stay in double because converting an out-of-range double to an
    // unsigned integer is undefined.
    const double rounded = std::floor(x + 0.5);
    // The negated test also catches NaN, which fails every ordered comparison; "rounded < 0.0"
    // would let it reach the cast.
    if (!(rounded >= 0.0))
        return 0;
    if (rounded >= static_cast<double>(top))
        return top;
    return static_cast<uint32_t>(rounded);
}

} // namespace

MessageBitStream::MessageBitStream() : BitStream(kInitialBytes)
{
}

MessageBitStream::~MessageBitStream() = default;

void MessageBitStream::Reset()
{
    m_bitLength = 0;
    m_readPosition = 0;
    // The read position was set directly, not through SetReadPosition, so the refused fields need
    // clearing here or they would be reported against the next message.
    m_refusedFloats.clear();
}

size_t MessageBitStream::GetByteLength() const
{
    const size_t bits = GetBitLength();
    // Zero bits are handled apart because 0 - 1 would wrap. 8 bits give 1 byte and 9 give 2.
    return bits == 0 ? 0 : (bits - 1) / 8 + 1;
}

void MessageBitStream::WriteByteBits(uint8_t value, unsigned bits)
{
    if (bits < 8)
        value = static_cast<uint8_t>(value & LowMask(bits));
    WriteBits(&value, bits);
}

void MessageBitStream::WriteShortBits(uint16_t value, unsigned bits)
{
    if (bits < 16)
        value = static_cast<uint16_t>(value & LowMask(bits));
    uint8_t bytes[4];
    ToLittleEndian(value, bytes);
    WriteBits(bytes, bits);
}

void MessageBitStream::WriteBitsMasked(uint32_t value, unsigned bits)
{
    uint8_t bytes[4];
    ToLittleEndian(value & LowMask(bits), bytes);
    // The width is capped because the array holds four bytes; a larger width would read past it.
    WriteBits(bytes, std::min(bits, 32u));
}

uint32_t MessageBitStream::ReadUnsigned(unsigned bits)
{
    // The bytes start at zero because a narrow read fills only some of them: 12 bits touch two,
    // and the others must add nothing to the result.
    uint8_t bytes[4] = {0, 0, 0, 0};
    ReadBits(bytes, std::min(bits, 32u));
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

int32_t MessageBitStream::SignExtend(uint32_t value, unsigned bits)
{
    if (bits == 0 || bits >= 32)
        return static_cast<int32_t>(value);
    const uint32_t sign = 1u << (bits - 1);
    value &= LowMask(bits);
    // Flipping the sign bit and then subtracting it copies it upwards without a branch. With 4
    // bits the sign is 8: 15 becomes 7 - 8 = -1, and 5 becomes 13 - 8 = 5.
    return static_cast<int32_t>((value ^ sign) - sign);
}

void MessageBitStream::WriteFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteU32(bits);
}

float MessageBitStream::ReadFloat(const char* field, int index)
{
    return ReadFloatComponent(field, index, nullptr);
}

MessageVector MessageBitStream::ReadFloatVector(const char* field, int index)
{
    MessageVector v;
    // Separate statements fix the read order to x, y, z, as WriteFloatVector sends them.
    v.x = ReadFloatComponent(field, index, "x");
    v.y = ReadFloatComponent(field, index, "y");
    v.z = ReadFloatComponent(field, index, "z");
    return v;
}

float MessageBitStream::ReadFloatComponent(const char* field, int index, const char* component)
{
    // All 32 bits are consumed before the value is judged, so a refused float does not shift the
    // fields after it.
    const uint32_t bits = ReadU32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value))
        return value;
    // An entry of a repeated field is named by its index after the repeated part: "clouds[1].locationX".
    std::string name = field != nullptr ? field : "?";
    // Without a dot, find returns npos and the minimum turns the insertion into an append, so
    // "zone" with index 2 becomes "zone[2]".
    if (index >= 0)
        name.insert(std::min(name.find('.'), name.size()), "[" + std::to_string(index) + "]");
    if (component != nullptr)
        name += std::string(".") + component;
    m_refusedFloats.push_back({std::move(name), value});
    return 0.0f;
}

uint32_t MessageBitStream::QuantizeFloat(double value, double min, double max, unsigned bits)
{
    // An empty range would divide by zero below.
    if (max == min)
        return 0;
    const double scale = std::ldexp(1.0, static_cast<int>(bits));
    // The scale is 2^bits but the top code is 2^bits - 1, so max itself is not representable. Over
    // [0, 8192] with 20 bits a step is 1/128, and 8192 reads back as 8191.9921875.
    return RoundClamped((value - min) * scale / (max - min), LowMask(bits));
}

double MessageBitStream::DequantizeFloat(uint32_t code, double min, double max, unsigned bits)
{
    return min + (max - min) * static_cast<double>(code) / std::ldexp(1.0, static_cast<int>(bits));
}

void MessageBitStream::WriteQuantizedFloat(double value, double min, double max, unsigned bits)
{
    // Neither the range nor the width travels, so the reader must pass the same min, max and bits.
    WriteBitsMasked(QuantizeFloat(value, min, max, bits), bits);
}

double MessageBitStream::ReadQuantizedFloat(double min, double max, unsigned bits)
{
    return DequantizeFloat(ReadUnsigned(bits), min, max, bits);
}

uint32_t MessageBitStream::QuantizeStep(double value, double min, double max, uint32_t steps)
{
    if (max == min)
        return 0;
    // Here the top code is steps itself, which makes max exact. Over [0, 1] with 4 steps, 0.5
    // gives 2 and 1 gives 4, so the field needs 3 bits.
    return RoundClamped((value - min) * steps / (max - min), steps);
}

double MessageBitStream::DequantizeStep(uint32_t code, double min, double max, uint32_t steps)
{
    if (steps == 0)
        return min;
    return min + (max - min) * static_cast<double>(code) / static_cast<double>(steps);
}

void MessageBitStream::WriteQuantizedStep(double value, double min, double max, unsigned bits, uint32_t steps)
{
    WriteBitsMasked(QuantizeStep(value, min, max, steps), bits);
}

double MessageBitStream::ReadQuantizedStep(double min, double max, unsigned bits, uint32_t steps)
{
    return DequantizeStep(ReadUnsigned(bits), min, max, steps);
}

void MessageBitStream::WriteAngle(int32_t angle, unsigned bits)
{
    bits = std::clamp(bits, 1u, 14u);
    // The shift rounds down: with 10 bits it is 4, so angle 100 is sent as 6 and reads back as 96.
    WriteBitsMasked(static_cast<uint32_t>(angle >> AngleShift(bits)), bits);
}

int32_t MessageBitStream::ReadAngle(unsigned bits)
{
    bits = std::clamp(bits, 1u, 14u);
    // Negative angles come back as their positive equivalent: -16 in 10 bits is sent as 1023 and
    // reads as 16368, one full turn higher.
    return static_cast<int32_t>(ReadUnsigned(bits) << AngleShift(bits));
}

unsigned MessageBitStream::AngleShift(unsigned bits)
{
    // The subtraction is unsigned and would wrap above 14 bits, which is why WriteAngle and
    // ReadAngle clamp the width first.
    return bits == 8 ? 7 : 14 - bits;
}

void MessageBitStream::WritePosition(const MessageVector& position)
{
    // Coordinates outside the range are clamped to its ends, so a negative x is sent as 0.
    WriteQuantizedFloat(position.x, 0.0, 8192.0, 20);
    WriteQuantizedFloat(position.y, 0.0, 8192.0, 20);
    WriteQuantizedFloat(position.z, 0.0, 1024.0, 16);
}

MessageVector MessageBitStream::ReadPosition()
{
    MessageVector position;
    position.x = static_cast<float>(ReadQuantizedFloat(0.0, 8192.0, 20));
    position.y = static_cast<float>(ReadQuantizedFloat(0.0, 8192.0, 20));
    position.z = static_cast<float>(ReadQuantizedFloat(0.0, 1024.0, 16));
    return position;
}

void MessageBitStream::WriteVelocity(const MessageVector& velocity)
{
    const double x = velocity.x, y = velocity.y, z = velocity.z;
    // A NaN component makes this comparison false, so such a velocity is sent as absent.
    const bool present = std::sqrt(x * x + y * y + z * z) > kMinSentSpeed;
    WriteFlag(present);
    if (!present)
        return;
    // Zero survives exactly: it becomes code 8192 of 16384, which reads back as 0. One step is
    // 1/32.
    WriteQuantizedFloat(x, -256.0, 256.0, 14);
    WriteQuantizedFloat(y, -256.0, 256.0, 14);
    WriteQuantizedFloat(z, -256.0, 256.0, 14);
}

MessageVector MessageBitStream::ReadVelocity()
{
    MessageVector velocity;
    if (!ReadFlag())
        return velocity;
    velocity.x = static_cast<float>(ReadQuantizedFloat(-256.0, 256.0, 14));
    velocity.y = static_cast<float>(ReadQuantizedFloat(-256.0, 256.0, 14));
    velocity.z = static_cast<float>(ReadQuantizedFloat(-256.0, 256.0, 14));
    return velocity;
}

void MessageBitStream::WritePrefixCount(uint32_t count)
{
    // The top bit of the first byte tells the two forms apart. 5 is sent as 0x85, while 300 is
    // sent as 0x01 0x2C, whose first byte has that bit clear.
    if (count <= 127) {
        WriteU8(static_cast<uint8_t>(count | 0x80));
    } else {
        WriteU8(static_cast<uint8_t>((count >> 8) & 0x7F));
        WriteU8(static_cast<uint8_t>(count & 0xFF));
    }
}

uint32_t MessageBitStream::ReadPrefixCount()
{
    const uint8_t first = ReadU8();
    if (first & 0x80)
        return first & 0x7F;
    // The first byte is the high part: 0x01 0x2C gives 1 * 256 + 44 = 300.
    return static_cast<uint32_t>(first) * 256 + ReadU8();
}

void MessageBitStream::WritePrefix(size_t count)
{
    WritePrefixCount(static_cast<uint32_t>(count));
    // The padding follows the count, and ReadPrefix skips it at the same point; both must change
    // together.
    AlignWrite();
}

size_t MessageBitStream::ReadPrefix()
{
    const size_t count = ReadPrefixCount();
    AlignRead();
    return count;
}

void MessageBitStream::WriteString(std::string_view text)
{
    WriteBlob(text.data(), text.size());
}

void MessageBitStream::WriteWideString(std::u16string_view text)
{
    const size_t count = std::min(text.size(), kMaxPrefixedCount);
    WritePrefix(count);
    // The prefix counts 16-bit units, not bytes, so 3 units take 6 bytes. Each goes low byte
    // first, as ReadU16 expects.
    std::vector<uint8_t> bytes(count * 2);
    for (size_t i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(text[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    if (!bytes.empty())
        WriteBits(bytes.data(), static_cast<unsigned>(bytes.size() * 8));
}

void MessageBitStream::ReadString(std::string& text)
{
    const size_t count = ReadPrefix();
    // The check comes before the resize, so a count larger than the data left causes no
    // allocation. The prefix itself is already consumed.
    if (RemainingBytes() < count) {
        text.clear();
        return;
    }
    text.resize(count);
    if (count > 0)
        ReadBits(text.data(), static_cast<unsigned>(count * 8));
}

void MessageBitStream::ReadWideString(std::u16string& text)
{
    const size_t count = ReadPrefix();
    if (RemainingBytes() < count) {
        text.clear();
        return;
    }
    text.resize(count);
    for (size_t i = 0; i < count; ++i)
        text[i] = static_cast<char16_t>(ReadU16());
}

void MessageBitStream::ReadStringLimited(std::string& text, size_t maxChars)
{
    const size_t count = ReadPrefix();
    if (RemainingBytes() < count)
        return;
    // The whole string is read into a temporary so that the read position ends after it even when
    // less is kept: with 10 characters and a limit of 4, all 10 are consumed.
    std::string all(count, '\0');
    if (count > 0)
        ReadBits(all.data(), static_cast<unsigned>(count * 8));
    const size_t kept = std::min(count, maxChars);
    text.assign(all.data(), strnlen(all.data(), kept));
}

void MessageBitStream::WriteBlob(const void* bytes, size_t count)
{
    // The cut comes before the prefix is written, so the announced count matches the bytes that
    // follow.
    count = std::min(count, kMaxPrefixedCount);
    WritePrefix(count);
    if (count > 0)
        WriteBits(bytes, static_cast<unsigned>(count * 8));
}

void MessageBitStream::ReadBlob(std::vector<uint8_t>& bytes)
{
    const size_t count = ReadPrefix();
    if (RemainingBytes() < count) {
        bytes.clear();
        return;
    }
    bytes.resize(count);
    if (count > 0)
        ReadBits(bytes.data(), static_cast<unsigned>(count * 8));
}

void MessageBitStream::WriteBytes(const void* bytes, size_t count)
{
    // The count is not sent, so the reader must know it from elsewhere.
    if (count > 0)
        WriteBits(bytes, static_cast<unsigned>(count * 8));
}

void MessageBitStream::ReadBytes(void* bytes, size_t count)
{
    if (count > 0)
        ReadBits(bytes, static_cast<unsigned>(count * 8));
}

void MessageBitStream::AlignWrite()
{
    const unsigned used = GetBitLength() % 8;
    if (used != 0) {
        const uint8_t zero = 0;
        // After 13 bits, 5 are used in the last byte and 3 zero bits bring the length to 16. An
        // aligned stream gets none.
        WriteBits(&zero, 8 - used);
    }
}

void MessageBitStream::AlignRead()
{
    const size_t position = GetReadPosition();
    // Rounds up to a multiple of 8: 13 becomes 16, and 16 stays.
    SetReadPosition((position + 7) / 8 * 8);
}

size_t MessageBitStream::RemainingBytes() const
{
    // Both divisions round down: an incomplete last byte is not counted, while a partly read byte
    // counts whole. The string readers call this just after ReadPrefix has aligned the position.
    const size_t end = GetBitLength() / 8;
    const size_t at = GetReadPosition() / 8;
    return end > at ? end - at : 0;
}
