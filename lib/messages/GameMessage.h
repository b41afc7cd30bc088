// The base of every login and world protocol message: its stream, type, validity, the Pack and Unpack frame
// and the dumps for the network logs.
#pragma once

#include "messages/MessageBitStream.h"
#include "messages/MessageTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

// A message packs its fields into its own stream (type byte first), unpacks them from it, and dumps itself
// as text. Pack and Unpack of every class follow the same frame:
//   Pack:   BeginPack(), then the fields in wire order.
//   Unpack: if (!BeginUnpack(id)) return; then the fields in wire order.
// A type byte that does not match leaves the message invalid with its constructor values. A read past the
// bytes held throws BitStream::EBufferUnderflow out of Unpack and UnpackFrom; the receivers catch it.
class GameMessage {
public:
    GameMessage();
    explicit GameMessage(int type);
    virtual ~GameMessage();

    GameMessage(const GameMessage&) = delete;
    GameMessage& operator=(const GameMessage&) = delete;

    // Appends a readable description to text, packing first when the message is not packed. The base dump
    // shows the header, every byte in hex and the letters and digits among them.
    virtual void Dump(std::string& text);
    // Writes the message into its stream; the base writes the type byte only.
    virtual void Pack();
    // Reads the message from its stream; the base reads the type byte only and leaves valid alone.
    virtual void Unpack();

    // Loads a copy of the bytes into the stream, marks it packed and unpacks. Returns IsValid().
    bool UnpackFrom(const void* bytes, size_t count);

    bool IsValid() const { return m_valid; }
    bool IsPacked() const { return m_packed; }
    int GetType() const { return m_type; }
    const char* GetTypeName() const { return GetMessageTypeName(m_type); }

    // The packed form: GetByteLength() bytes from GetBytes(), GetBitLength() bits.
    size_t GetByteLength() const { return m_stream.GetByteLength(); }
    size_t GetBitLength() const { return m_stream.GetBitLength(); }
    const uint8_t* GetBytes() const;
    const MessageBitStream& GetStream() const { return m_stream; }

protected:
    // Starts a Pack: empties the stream, writes the type byte and marks the message packed.
    void BeginPack();
    // Starts an Unpack: rewinds, reads the type byte and sets valid to (type == expected). Returns valid.
    bool BeginUnpack(int expected);
    // Packs when not packed, so that a dump always shows the packed form.
    void PackIfNeeded();
    // Classes whose setters change fields after construction call this so the next send or dump packs again.
    void MarkChanged() { m_packed = false; }
    // Stores a field's new value and marks the message for packing again: the body of every setter.
    template <class Field, class Value> void SetField(Field& field, Value&& value)
    {
        field = std::forward<Value>(value);
        MarkChanged();
    }
    void SetType(int type) { m_type = type; }
    void SetValid(bool valid) { m_valid = valid; }

    // The header of the class dumps: "Message type:   %d (%s)\n        length: %d\n".
    void DumpHeader(std::string& text) const;
    // Appends one field line: eight blanks, the formatted text and a line end.
    static void DumpLine(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Appends formatted text exactly as given (own indentation, no line end added).
    static void DumpText(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The generic dump body: header, hex bytes and text column.
    void DumpGeneric(std::string& text) const;

    MessageBitStream m_stream;

private:
    int m_type = 0;
    bool m_valid = false;
    bool m_packed = false;
};

// Names a value from a constant table when it lies inside it, else "Unknown (n)"; for dumps of wire values.
std::string TableName(const char* const* names, size_t count, int64_t value);

template <size_t N> std::string TableName(const char* const (&names)[N], int64_t value)
{
    return TableName(names, N, value);
}

// "TR", "NC" or "VS" for empires 0 to 2, else "Unknown (n)".
std::string EmpireName(int64_t empire);

// An angle in 1/16384 turns as the dumps print it: (angle modulo 16384) x 2 pi / 16384 in single precision,
// times 57.295776.
float AngleToDegrees(int32_t angle);

// "true" or "false", as the dumps print booleans.
inline const char* BoolText(bool value)
{
    return value ? "true" : "false";
}
