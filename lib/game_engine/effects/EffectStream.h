// Bounded writing and reading of effect byte code and op streams: values packed without padding, pointers
// in pointer-sized slots, every access checked against the buffer's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Writes into a caller's buffer up to a limit. A value that does not fit is not written and sets the sticky
// failed flag; the length stays where it was.
class EffectStreamWriter {
public:
    EffectStreamWriter(void* buffer, int32_t limit)
        : m_data(static_cast<uint8_t*>(buffer)), m_limit(buffer && limit > 0 ? limit : 0)
    {
    }

    bool PutBytes(const void* bytes, size_t count)
    {
        if (m_failed || count > static_cast<size_t>(m_limit - m_length)) {
            m_failed = true;
            return false;
        }
        std::memcpy(m_data + m_length, bytes, count);
        m_length += static_cast<int32_t>(count);
        return true;
    }
    // Any trivially copyable value: a byte, a 32-bit word, a float, a pointer or a whole record.
    template <class T> bool Put(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        return PutBytes(&value, sizeof(T));
    }
    // Overwrites a value written earlier at an offset (a total filled in once it is known).
    template <class T> void PutAt(int32_t offset, const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if (offset >= 0 && static_cast<size_t>(offset) + sizeof(T) <= static_cast<size_t>(m_length))
            std::memcpy(m_data + offset, &value, sizeof(T));
    }

    // Forgets what was written after a length (an instruction cut short).
    void Rewind(int32_t length)
    {
        if (length >= 0 && length < m_length)
            m_length = length;
    }

    int32_t Length() const { return m_length; }
    int32_t Limit() const { return m_limit; }
    bool Failed() const { return m_failed; }
    // Lowers the limit (to keep room for an end marker); never below the length.
    void SetLimit(int32_t limit) { m_limit = limit < m_length ? m_length : limit; }

private:
    uint8_t* m_data;
    int32_t m_limit;
    int32_t m_length = 0;
    bool m_failed = false;
};

// Reads from a buffer of a known length. A value past the end reads as zero and sets the sticky failed flag.
class EffectStreamReader {
public:
    EffectStreamReader(const void* buffer, int32_t length)
        : m_data(static_cast<const uint8_t*>(buffer)), m_length(buffer && length > 0 ? length : 0)
    {
    }

    template <class T> T Get()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        if (m_failed || sizeof(T) > static_cast<size_t>(m_length - m_position)) {
            m_failed = true;
            m_position = m_length;
            return value;
        }
        std::memcpy(&value, m_data + m_position, sizeof(T));
        m_position += static_cast<int32_t>(sizeof(T));
        return value;
    }
    // The address of the next value, for operands changed in place; null past the end.
    uint8_t* Here() const
    {
        return m_position < m_length ? const_cast<uint8_t*>(m_data) + m_position : nullptr;
    }
    bool Skip(int32_t count)
    {
        if (m_failed || count < 0 || count > m_length - m_position) {
            m_failed = true;
            m_position = m_length;
            return false;
        }
        m_position += count;
        return true;
    }

    int32_t Position() const { return m_position; }
    bool AtEnd() const { return m_position >= m_length; }
    bool Failed() const { return m_failed; }

private:
    const uint8_t* m_data;
    int32_t m_length;
    int32_t m_position = 0;
    bool m_failed = false;
};
