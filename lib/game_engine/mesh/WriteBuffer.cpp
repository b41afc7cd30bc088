// Write buffers: block growth, binary and text stores, bits, address marks, flattening, export and reading.
#include "game_engine/mesh/WriteBuffer.h"

#include "platform/sys/FileSystem.h"
#include "utils/LogSink.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

// Output collects in a chain of blocks, appended to at m_current and walked from m_first. Numbers
// pass through StoreBytes, which flushes pending bits, takes room from Reserve and records the
// value's address. Formatted text passes through StoreTextBytes, which puts that address back
// afterwards. MarkAddress pushes the recorded address on a stack and Patch pops it, so a value can
// be filled in once later output is known. Reads advance the same used counter as stores, so
// loading and writing share one position.
constexpr uint32_t kDefaultCapacity = 4096;
constexpr size_t kTextLimit = 255;

} // namespace

WriteBufferBlock* WriteBuffer::NewBlock(uint32_t capacity)
{
    auto* block = new WriteBufferBlock;
    if (capacity > 0) {
        // A failed allocation gives a block of capacity 0, not a null block, so callers test the
        // capacity.
        block->data = new (std::nothrow) uint8_t[capacity];
        block->capacity = block->data ? capacity : 0;
    }
    return block;
}

WriteBuffer::WriteBuffer(uint32_t capacity, const void* bytes)
{
    m_first = m_current = NewBlock(capacity);
    // The given memory must hold at least capacity bytes. used stays 0, so reading starts at the
    // first of them.
    if (bytes && m_current->capacity > 0) {
        std::memcpy(m_current->data, bytes, m_current->capacity);
        m_current->readable = m_current->capacity;
    }
    // Until a value is stored or read, the last address is the start of the block, so a mark set
    // now patches the first bytes. With capacity 0 the address is null and Patch skips it.
    m_lastAddress = m_current->data;
    m_lastRoom = m_current->capacity;
}

WriteBuffer::WriteBuffer(const char* fileName)
{
    const uint64_t length = QueryFileLength(fileName);
    const bool tooLarge = length > std::numeric_limits<uint32_t>::max();
    if (tooLarge)
        LogWrite(LOG_ERROR, "WriteBuffer", "WriteBuffer", "%s is too large to load", fileName);
    const uint32_t capacity = length == 0 || tooLarge ? kDefaultCapacity : static_cast<uint32_t>(length);
    m_first = m_current = NewBlock(capacity);
    m_lastAddress = m_current->data;
    m_lastRoom = m_current->capacity;
    if (tooLarge || !fileName || m_current->capacity == 0)
        return;
    if (std::FILE* file = std::fopen(fileName, "rb")) {
        // The count from fread, not the queried length, ends the readable range, so a short read
        // exposes no unfilled bytes.
        m_current->readable =
            static_cast<uint32_t>(std::fread(m_current->data, 1, m_current->capacity, file));
        std::fclose(file);
    }
}

WriteBuffer::~WriteBuffer()
{
    delete[] m_flattened;
    // Marks hold addresses inside the blocks and own nothing.
    delete[] m_marks;
    for (WriteBufferBlock* block = m_first; block;) {
        WriteBufferBlock* next = block->next;
        delete[] block->data;
        delete block;
        block = next;
    }
}

uint8_t* WriteBuffer::Reserve(uint32_t count)
{
    // used never exceeds capacity, so this cannot wrap. With capacity 4096, 4094 used and count 4,
    // two bytes stay spare and a block of 8192 follows; sizes and copies go by used, so the spare
    // bytes do not reach the output.
    if (m_current->capacity - m_current->used >= count)
        return m_current->data + m_current->used;
    const uint64_t doubled = uint64_t(m_current->capacity) * 2;
    const uint64_t capacity =
        std::min<uint64_t>(std::max<uint64_t>(doubled, count), std::numeric_limits<uint32_t>::max());
    WriteBufferBlock* block = NewBlock(static_cast<uint32_t>(capacity));
    // The chain is untouched on failure, so a smaller store may still succeed later, while the
    // error flag stays set.
    if (block->capacity < count) {
        delete[] block->data;
        delete block;
        m_storeError = true;
        return nullptr;
    }
    m_current->next = block;
    m_current = block;
    return block->data;
}

void WriteBuffer::StoreBytes(const void* bytes, uint32_t count)
{
    // Pending bits go out first to keep the output in call order, and before Reserve because their
    // byte takes room too.
    FlushBits();
    uint8_t* at = Reserve(count);
    if (!at)
        return;
    std::memcpy(at, bytes, count);
    m_lastAddress = at;
    // Taken before used advances, so the room includes the value's own bytes, as Patch expects.
    m_lastRoom = m_current->capacity - m_current->used;
    m_current->used += count;
}

void WriteBuffer::Store(bool value)
{
    const uint8_t byte = value ? 1 : 0;
    StoreBytes(&byte, 1);
}
void WriteBuffer::Store(int8_t value)
{
    StoreBytes(&value, 1);
}
void WriteBuffer::Store(uint8_t value)
{
    StoreBytes(&value, 1);
}
void WriteBuffer::Store(int16_t value)
{
    StoreBytes(&value, 2);
}
void WriteBuffer::Store(uint16_t value)
{
    StoreBytes(&value, 2);
}
void WriteBuffer::Store(int32_t value)
{
    StoreBytes(&value, 4);
}
void WriteBuffer::Store(uint32_t value)
{
    StoreBytes(&value, 4);
}
void WriteBuffer::Store(float value)
{
    StoreBytes(&value, 4);
}
void WriteBuffer::Store(double value)
{
    StoreBytes(&value, 8);
}

void WriteBuffer::Store(const char* text)
{
    FlushBits();
    if (!text)
        return;
    // Each character is an 8-bit store, so runs are copied into whatever room each block has left.
    size_t count = std::strlen(text);
    // Unlike a number, text may straddle blocks: with capacity 4 and 2 used, "abcde" leaves "ab"
    // here and "cde" in a new block of 8.
    while (count > 0) {
        uint32_t room = m_current->capacity - m_current->used;
        if (room == 0) {
            if (!Reserve(1))
                return;
            room = m_current->capacity - m_current->used;
        }
        const uint32_t run = static_cast<uint32_t>(std::min<size_t>(room, count));
        uint8_t* at = m_current->data + m_current->used;
        std::memcpy(at, text, run);
        m_current->used += run;
        // The last address ends on the final character, and the room counts that character.
        m_lastAddress = at + run - 1;
        m_lastRoom = m_current->capacity - (m_current->used - 1);
        text += run;
        count -= run;
    }
}

void WriteBuffer::StoreTextBytes(const char* text)
{
    FlushBits();
    if (!text)
        return;
    // Saved after the flush, so a flushed byte of bits counts as the last value but the text does
    // not. The text "a\nb" becomes a, 13, 10, b.
    uint8_t* const lastAddress = m_lastAddress;
    const uint32_t lastRoom = m_lastRoom;
    for (const char* line = text;;) {
        const char* end = std::strchr(line, '\n');
        if (!end) {
            Store(line);
            break;
        }
        for (const char* c = line; c != end; ++c)
            Store(static_cast<uint8_t>(*c));
        Store(uint8_t{13});
        Store(uint8_t{10});
        line = end + 1;
    }
    m_lastAddress = lastAddress;
    m_lastRoom = lastRoom;
}

void WriteBuffer::StoreFormatted(const char* format, ...)
{
    char text[kTextLimit + 1];
    va_list args;
    va_start(args, format);
    // Longer results are cut at 255 characters, which "%f" can reach with a very large double.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    StoreTextBytes(text);
}

void WriteBuffer::StoreText(bool value)
{
    StoreTextBytes(value ? "true" : "false");
}
void WriteBuffer::StoreText(int8_t value)
{
    StoreFormatted("%d", value);
}
void WriteBuffer::StoreText(uint8_t value)
{
    StoreFormatted("%u", value);
}
void WriteBuffer::StoreText(int16_t value)
{
    StoreFormatted("%d", value);
}
void WriteBuffer::StoreText(uint16_t value)
{
    StoreFormatted("%u", value);
}
void WriteBuffer::StoreText(int32_t value)
{
    StoreFormatted("%d", value);
}
void WriteBuffer::StoreText(uint32_t value)
{
    StoreFormatted("%u", value);
}
void WriteBuffer::StoreText(float value)
{
    StoreFormatted("%f", double(value));
}
void WriteBuffer::StoreText(double value)
{
    StoreFormatted("%f", value);
}
void WriteBuffer::StoreText(const char* text)
{
    StoreTextBytes(text);
}

void WriteBuffer::StoreBit(bool bit)
{
    m_bits = static_cast<uint8_t>((m_bits << 1) | (bit ? 1 : 0));
    if (++m_bitCount < 8)
        return;
    // The count must be 0 before Store, which calls FlushBits; left at 8, the same byte would go
    // out twice.
    m_bitCount = 0;
    Store(m_bits);
    m_bits = 0;
}

void WriteBuffer::FlushBits()
{
    if (m_bitCount == 0)
        return;
    // Moves the pending bits to the top of the byte: 1, 0, 1 gives m_bits 5, and 5 << 5 stores
    // 160.
    const uint8_t byte = static_cast<uint8_t>(m_bits << (8 - m_bitCount));
    // Cleared before Store, which calls FlushBits again and would otherwise recurse without end.
    m_bitCount = 0;
    m_bits = 0;
    Store(byte);
}

void WriteBuffer::Pad()
{
    FlushBits();
    uint8_t* const lastAddress = m_lastAddress;
    const uint32_t lastRoom = m_lastRoom;
    // A size of 13 gives 8 - 5 = 3 zero bytes; a size of 16 gives 8, which the outer remainder
    // turns into none. The last address is put back, so padding cannot be marked by mistake.
    for (uint64_t n = (8 - GetSize() % 8) % 8; n > 0; --n)
        Store(uint8_t{0});
    m_lastAddress = lastAddress;
    m_lastRoom = lastRoom;
}

bool WriteBuffer::MarkAddress()
{
    if (m_markCount == m_markCapacity) {
        if (m_markCapacity == std::numeric_limits<uint32_t>::max())
            return false;
        const uint32_t capacity =
            m_markCapacity == 0
                ? 1
                : std::min<uint64_t>(uint64_t(m_markCapacity) * 2, std::numeric_limits<uint32_t>::max());
        // Capacity grows 1, 2, 4 and so on. The old stack is kept until the new one exists, so
        // failed growth loses no marks.
        Mark* marks = new (std::nothrow) Mark[capacity];
        if (!marks)
            return false;
        std::copy(m_marks, m_marks + m_markCount, marks);
        delete[] m_marks;
        m_marks = marks;
        m_markCapacity = capacity;
    }
    m_marks[m_markCount++] = {m_lastAddress, m_lastRoom};
    return true;
}

void WriteBuffer::Patch(const void* bytes, uint32_t count)
{
    if (m_markCount == 0)
        return;
    // The mark is popped even when the value does not fit, which keeps outer marks paired with
    // their patches. Patches therefore run in the reverse order of the marks.
    const Mark mark = m_marks[--m_markCount];
    if (mark.address && mark.room >= count)
        std::memcpy(mark.address, bytes, count);
}

void WriteBuffer::PatchMarked(bool value)
{
    const uint8_t byte = value ? 1 : 0;
    Patch(&byte, 1);
}
void WriteBuffer::PatchMarked(int8_t value)
{
    Patch(&value, 1);
}
void WriteBuffer::PatchMarked(uint8_t value)
{
    Patch(&value, 1);
}
void WriteBuffer::PatchMarked(int16_t value)
{
    Patch(&value, 2);
}
void WriteBuffer::PatchMarked(uint16_t value)
{
    Patch(&value, 2);
}
void WriteBuffer::PatchMarked(int32_t value)
{
    Patch(&value, 4);
}
void WriteBuffer::PatchMarked(uint32_t value)
{
    Patch(&value, 4);
}
void WriteBuffer::PatchMarked(float value)
{
    Patch(&value, 4);
}
void WriteBuffer::PatchMarked(double value)
{
    Patch(&value, 8);
}

uint64_t WriteBuffer::GetSize() const
{
    // Pending bits are not counted, so code that needs the final size flushes them first.
    uint64_t size = 0;
    for (const WriteBufferBlock* block = m_first; block; block = block->next)
        size += block->used;
    return size;
}

void WriteBuffer::CopyInto(uint8_t* destination) const
{
    for (const WriteBufferBlock* block = m_first; block; block = block->next) {
        if (block->used > 0)
            std::memcpy(destination, block->data, block->used);
        destination += block->used;
    }
}

uint8_t* WriteBuffer::Flatten(uint8_t* destination)
{
    // This may add a byte, so a caller sizing its own destination must flush before asking
    // GetSize.
    FlushBits();
    if (!destination) {
        // Frees the copy from an earlier call, so pointers to it end here.
        delete[] m_flattened;
        m_flattened = nullptr;
        const uint64_t size = GetSize();
        if (size == 0)
            return nullptr;
        m_flattened = new (std::nothrow) uint8_t[size];
        if (!m_flattened)
            return nullptr;
        destination = m_flattened;
    }
    CopyInto(destination);
    m_markCount = 0;
    return destination;
}

bool WriteBuffer::ExportToFile(const char* fileName)
{
    if (!fileName)
        return false;
    FlushBits();
    std::vector<uint8_t> bytes;
    try {
        // The blocks are joined because the file is written from one contiguous range. Marks stay
        // usable afterwards, unlike after Flatten.
        bytes.resize(GetSize());
    } catch (const std::bad_alloc&) {
        return false;
    }
    CopyInto(bytes.data());
    return platform::WriteFileReplacing(fileName, bytes.data(), bytes.size());
}

bool WriteBuffer::ExportToFile(std::FILE* file)
{
    if (!file)
        return false;
    FlushBits();
    // Blocks written before a failure remain in the file.
    for (const WriteBufferBlock* block = m_first; block; block = block->next)
        if (block->used > 0 && std::fwrite(block->data, 1, block->used, file) != block->used)
            return false;
    return true;
}

bool WriteBuffer::Read(void* value, uint32_t count)
{
    WriteBufferBlock& block = *m_current;
    // The first test guards the subtraction: a block filled by stores has readable 0 and would
    // wrap. With 10 readable and 8 used, a read of 4 fails and the position stays at 8.
    if (block.used > block.readable || block.readable - block.used < count) {
        m_readError = true;
        return false;
    }
    // Recorded so that a value just read can be marked and patched in the loaded bytes.
    m_lastAddress = block.data + block.used;
    m_lastRoom = block.capacity - block.used;
    std::memcpy(value, m_lastAddress, count);
    block.used += count;
    return true;
}

uint8_t WriteBuffer::ReadByte()
{
    // A failed Read leaves this 0 in place, so only HasReadError tells it from a stored 0.
    uint8_t value = 0;
    Read(&value, 1);
    return value;
}

uint16_t WriteBuffer::ReadWord()
{
    uint16_t value = 0;
    Read(&value, 2);
    return value;
}

uint32_t WriteBuffer::ReadDword()
{
    uint32_t value = 0;
    Read(&value, 4);
    return value;
}

float WriteBuffer::ReadFloat()
{
    float value = 0;
    Read(&value, 4);
    return value;
}

uint64_t QueryFileLength(const char* fileName)
{
    if (!fileName)
        return 0;
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file)
        return 0;
    struct stat info {};
    // Opening a directory for reading can succeed, so the file type is checked as well.
    const bool regular = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    std::fclose(file);
    return regular ? static_cast<uint64_t>(info.st_size) : 0;
}
