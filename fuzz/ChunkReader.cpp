// Navigates arbitrary bytes as a chunk file: every chunk by name, peeks, saved positions, body reads and the
// text lines.
#include "utils/ChunkReader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

class CountingLines final : public LineHandler {
public:
    // Taking the length reads the line up to its terminating zero, so a line handed over
    // unterminated shows up as a read past its end.
    void HandleLine(const char* line) override { total += std::strlen(line); }
    size_t total = 0;
};

std::unique_ptr<uint8_t[]> Copy(const uint8_t* data, size_t size)
{
    // The extra byte stays zero because make_unique clears the array, and it gives an empty input
    // a real allocation; the length passed to the reader leaves it out.
    auto copy = std::make_unique<uint8_t[]>(size + 1);
    // An empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (size > 0)
        std::memcpy(copy.get(), data, size);
    return copy;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader takes a 32-bit length, so a larger size would be cut by the cast below.
    if (size > 0xFFFFFFFFu)
        return 0;
    const auto length = static_cast<uint32_t>(size);
    ChunkReader reader(InternedName("fuzz.chunk"), Copy(data, size), length, true);
    uint8_t major = 0;
    uint8_t minor = 0;
    reader.PeekChunk("chunky", major, minor);
    reader.SavePosition();
    uint8_t body[64];
    for (int taken = 0; taken < 100000 && reader.NextChunk(); ++taken) {
        const uint32_t remaining = reader.Cursor().Remaining();
        // The read is capped by both the buffer and what remains: with 100 bytes left it takes 64,
        // with 10 left it takes 10.
        reader.ReadBytes(body, remaining < sizeof(body) ? remaining : sizeof(body));
        reader.PeekChunk(reader.Cursor().CurrentChunk().name, major, minor);
    }
    // Going back to the position saved before the walk lets the search start from there, not from
    // where the loop stopped.
    reader.RestorePosition();
    reader.FindChunk("missing", major, minor);

    CountingLines lines;
    ChunkReader text(InternedName("fuzz.lst"), Copy(data, size), length, false);
    text.ForEachLine(lines);
    return 0;
}
