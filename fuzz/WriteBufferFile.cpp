// Fuzzes write buffers loaded from files: the input is written to a file, loaded, and read to its end in a
// cycle of byte, word, dword and float reads. Every loaded byte is read once and as it is in the file;
// reads that do not fit, and every read past the end, answer 0 with the error flag.
#include "ScratchFolder.h"

#include "game_engine/mesh/WriteBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ScratchFolder scratch;
    if (scratch.Path().empty())
        return 0;
    const std::string path = scratch.File("input.bin");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    if (!written)
        return 0;
    if (QueryFileLength(path.c_str()) != size)
        __builtin_trap();

    // A wider read that no longer fits answers 0 and sets the flag without moving; the byte read that
    // comes every fourth step always fits, so the loop ends.
    WriteBuffer buffer(path.c_str());
    constexpr size_t kWidths[4] = {1, 2, 4, 4};
    size_t consumed = 0;
    bool refused = false;
    for (size_t step = 0; consumed < size; ++step) {
        const size_t width = kWidths[step % 4];
        uint32_t value = 0;
        switch (step % 4) {
        case 0:
            value = buffer.ReadByte();
            break;
        case 1:
            value = buffer.ReadWord();
            break;
        case 2:
            value = buffer.ReadDword();
            break;
        default: {
            const float read = buffer.ReadFloat();
            std::memcpy(&value, &read, 4);
            break;
        }
        }
        if (size - consumed < width) {
            refused = true;
            if (value != 0)
                __builtin_trap();
        } else {
            uint32_t expected = 0;
            std::memcpy(&expected, data + consumed, width);
            if (value != expected)
                __builtin_trap();
            consumed += width;
        }
        if (buffer.HasReadError() != refused)
            __builtin_trap();
    }
    // At the end every reader refuses without moving.
    if (buffer.ReadByte() != 0 || buffer.ReadWord() != 0 || buffer.ReadDword() != 0 ||
        buffer.ReadFloat() != 0 || !buffer.HasReadError())
        __builtin_trap();
    return 0;
}
