// The bit stream of a message, with the field encodings that every message class packs and unpacks with.
#pragma once

#include "messages/MessageVector.h"
#include "utils/BitStream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Adds to the plain bit stream the encodings of message fields: masked integers, flags, floats, quantised
// floats, angles, positions, velocities, time stamps, length-prefixed strings and byte blocks. Integers
// travel from their little-endian bytes, each byte most significant bit first; a width that is not a multiple
// of 8 takes the low bits of the last byte. Every read past the bytes held throws BitStream::EBufferUnderflow
// before anything is consumed.
class MessageBitStream : public BitStream {
public:
    // Message streams start over a zeroed buffer of this many bytes and grow by doubling.
    static constexpr unsigned kInitialBytes = 64;
    // Longest string or byte block a length prefix can announce.
    static constexpr size_t kMaxPrefixedCount = 32767;

    MessageBitStream();
    ~MessageBitStream() override;

    // Empties the stream for a new Pack: bit length and read position 0; the buffer stays allocated.
    void Reset();
    // Moves the read position to a bit of the stream (0 to start reading over, which forgets the refused
    // fields of the last read).
    void SetReadPosition(uint32_t bit)
    {
        m_readPosition = bit;
        if (bit == 0)
            m_refusedFloats.clear();
    }
    // Bytes that the written bits take: 0 for no bits, else (bits - 1) / 8 + 1.
    size_t GetByteLength() const;

    // Integers. The masked writers clear the bits at and above `bits` so that a value too wide for its field
    // cannot spill into its neighbours (nothing is cleared for widths of 32 or more).
    void WriteByteBits(uint8_t value, unsigned bits);
    void WriteShortBits(uint16_t value, unsigned bits);
    void WriteBitsMasked(uint32_t value, unsigned bits);
    void WriteU8(uint8_t value) { WriteByteBits(value, 8); }
    void WriteU16(uint16_t value) { WriteShortBits(value, 16); }
    void WriteU32(uint32_t value) { WriteBitsMasked(value, 32); }
    // The low `bits` bits of a two's-complement value.
    void WriteSigned(int32_t value, unsigned bits) { WriteBitsMasked(static_cast<uint32_t>(value), bits); }

    // Reads 0 to 32 bits into a zeroed integer.
    uint32_t ReadUnsigned(unsigned bits);
    uint8_t ReadU8() { return static_cast<uint8_t>(ReadUnsigned(8)); }
    uint16_t ReadU16() { return static_cast<uint16_t>(ReadUnsigned(16)); }
    uint32_t ReadU32() { return ReadUnsigned(32); }
    int8_t ReadS8() { return static_cast<int8_t>(ReadUnsigned(8)); }
    int16_t ReadS16() { return static_cast<int16_t>(ReadUnsigned(16)); }
    int32_t ReadS32() { return static_cast<int32_t>(ReadUnsigned(32)); }
    // Widens the low `bits` bits of a value by copying its top bit upwards.
    static int32_t SignExtend(uint32_t value, unsigned bits);

    // One bit: 1 for true. WriteFlagValue writes 1 only when the stored value equals 1.
    void WriteFlag(bool value) { WriteByteBits(value ? 1 : 0, 1); }
    void WriteFlagValue(int64_t stored) { WriteFlag(stored == 1); }
    bool ReadFlag() { return ReadUnsigned(1) != 0; }

    // 32-bit IEEE float from its little-endian bytes. A value that is no finite number (NaN or an infinity)
    // reads as 0 and is kept, with the field's name (and its index in a repeated field, when given), among
    // the refused fields for the receiver to report: such a value never reaches the engine, physics or UI.
    void WriteFloat(float value);
    float ReadFloat(const char* field, int index = -1);
    // x, y and z as three exact floats: 96 bits; refused components are named "field.x" and so on.
    void WriteFloatVector(const MessageVector& v)
    {
        WriteFloat(v.x);
        WriteFloat(v.y);
        WriteFloat(v.z);
    }
    MessageVector ReadFloatVector(const char* field, int index = -1);

    // A float field that held no finite number: its name and the value the bytes held.
    struct RefusedFloat {
        std::string field;
        float value = 0.0f;
    };
    // The refused fields read since the read position last returned to the start.
    const std::vector<RefusedFloat>& GetRefusedFloats() const { return m_refusedFloats; }

    // A float quantised to `bits` bits over [min, max]: q = floor((v - min) * 2^bits / (max - min) + 0.5),
    // clamped to [0, 2^bits - 1]; read back as min + (max - min) * q / 2^bits. The code is 0 when max = min.
    static uint32_t QuantizeFloat(double value, double min, double max, unsigned bits);
    static double DequantizeFloat(uint32_t code, double min, double max, unsigned bits);
    void WriteQuantizedFloat(double value, double min, double max, unsigned bits);
    double ReadQuantizedFloat(double min, double max, unsigned bits);

    // A float in `steps` equal steps over [min, max], both ends exact; written in `bits` bits (steps <
    // 2^bits).
    static uint32_t QuantizeStep(double value, double min, double max, uint32_t steps);
    static double DequantizeStep(uint32_t code, double min, double max, uint32_t steps);
    void WriteQuantizedStep(double value, double min, double max, unsigned bits, uint32_t steps);
    double ReadQuantizedStep(double min, double max, unsigned bits, uint32_t steps);

    // A 16-bit object id.
    void WriteGuid(uint16_t guid) { WriteU16(guid); }
    uint16_t ReadGuid() { return ReadU16(); }

    // An angle in 1/16384 turns, shifted right arithmetically by AngleShift(bits) and sent as its low `bits`
    // bits (1 to 14); read back shifted left by the same amount, without sign extension.
    void WriteAngle(int32_t angle, unsigned bits);
    int32_t ReadAngle(unsigned bits);

    // The three angles of an orientation in the order held, each as WriteAngle / ReadAngle.
    void WriteAngles(const MessageAngles& angles, unsigned bits)
    {
        for (int32_t angle : angles)
            WriteAngle(angle, bits);
    }
    MessageAngles ReadAngles(unsigned bits)
    {
        MessageAngles angles{};
        for (int32_t& angle : angles)
            angle = ReadAngle(bits);
        return angles;
    }

    // 14 - bits, except 8-bit angles, which are shifted by 7 (one step is 1/128 of a turn).
    static unsigned AngleShift(unsigned bits);

    // x and y as qfloat(20, 0, 8192), z as qfloat(16, 0, 1024): 56 bits.
    void WritePosition(const MessageVector& position);
    MessageVector ReadPosition();
    // A presence flag, set when the length exceeds 0.01; then each component as qfloat(14, -256, 256).
    // An absent velocity reads as the zero vector.
    void WriteVelocity(const MessageVector& velocity);
    MessageVector ReadVelocity();
    static constexpr double kMinSentSpeed = 0.01;

    // An empire (0, 1 or 2) in two bits; 3 on the wire is no empire, read as -1, and -1 is written as 3.
    void WriteEmpire(int32_t empire) { WriteSigned(empire, 2); }
    int32_t ReadEmpire()
    {
        const uint32_t bits = ReadUnsigned(2);
        return bits == 3 ? -1 : static_cast<int32_t>(bits);
    }

    // The sender's message clock stamp, 10 bits.
    void WriteTimestamp(uint32_t stamp) { WriteBitsMasked(stamp, 10); }
    uint32_t ReadTimestamp() { return ReadUnsigned(10); }

    // Length prefix (one byte count | 0x80 up to 127, else two bytes count >> 8 and count & 0xFF), alignment,
    // then the characters. Counts above kMaxPrefixedCount are cut to it.
    void WriteString(std::string_view text);
    void WriteWideString(std::u16string_view text);
    // Reads into a text object: when the prefix announces more characters than the bytes left, the text is
    // empty and nothing more is consumed.
    void ReadString(std::string& text);
    void ReadWideString(std::u16string& text);
    // Reads into a field that keeps at most maxChars characters: too few bytes left leaves the field as it
    // was; otherwise it keeps the first characters up to maxChars or a zero byte, and the whole count is
    // consumed.
    void ReadStringLimited(std::string& text, size_t maxChars);

    // A number from 0 to 32767 in the form of a string length prefix, without the alignment that follows a
    // string's prefix (child slots travel this way). Larger numbers keep their low 15 bits.
    void WritePrefixCount(uint32_t count);
    uint32_t ReadPrefixCount();

    // A byte block with the string prefix, read like ReadString.
    void WriteBlob(const void* bytes, size_t count);
    void ReadBlob(std::vector<uint8_t>& bytes);

    // count raw bytes at the current bit position, no prefix and no alignment.
    void WriteBytes(const void* bytes, size_t count);
    void ReadBytes(void* bytes, size_t count);

    // Moves the write position (zero bits) or the read position to the next byte boundary.
    void AlignWrite();
    void AlignRead();

    // Bytes between the read position's byte and the end of the written bits.
    size_t RemainingBytes() const;
    // Bits between the read position and the end of the written bits. A reader of a count from the wire
    // reserves no more records than these bits can hold.
    size_t RemainingBits() const { return m_bitLength > m_readPosition ? m_bitLength - m_readPosition : 0; }

private:
    void WritePrefix(size_t count);
    size_t ReadPrefix();
    float ReadFloatComponent(const char* field, int index, const char* component);

    std::vector<RefusedFloat> m_refusedFloats;
};
