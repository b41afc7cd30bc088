// Fuzzes the mesh item records: the input is read as a chunk file whose "portal_system" chunk holds item
// records, and as an uber mesh stream of item records; every item read is resolved, reported and has its
// portal spaces taken from its name.
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshItem.h"
#include "game_engine/mesh/MeshRecordReader.h"
#include "game_engine/mesh/UberMeshReader.h"
#include "utils/ChunkReader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The input as an uber mesh stream; reads never leave it.
class SpanUberReader final : public UberMeshReader {
public:
    // The bytes are borrowed, not copied, so they must outlive the reader and every string or view
    // it hands out.
    SpanUberReader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}
    // A short read gives 0, which a caller cannot tell from a stored zero.
    int32_t ReadInt() override
    {
        int32_t value = 0;
        return ReadBytes(&value, 4) ? value : 0;
    }
    // View does the bounds check and the advance. On failure neither the destination nor the
    // position changes.
    bool ReadBytes(void* destination, int32_t count) override
    {
        const uint8_t* p = View(count);
        if (p)
            std::memcpy(destination, p, size_t(count));
        return p != nullptr;
    }
    // A string is a length byte, the text and a zero byte: 5, "steel", 0 takes seven bytes. The
    // result points into the input, and null leaves the position where it was.
    const char* ReadString() override
    {
        if (m_at >= m_size)
            return nullptr;
        const size_t length = m_bytes[m_at];
        // The length test must come first, as it is what keeps the look at the closing zero inside
        // the input. For length 5 at least seven bytes must remain.
        if (m_size - m_at < length + 2 || m_bytes[m_at + 1 + length] != 0)
            return nullptr;
        const char* text = reinterpret_cast<const char*>(m_bytes + m_at + 1);
        m_at += length + 2;
        return text;
    }
    int64_t Remaining() const override { return int64_t(m_size - m_at); }
    const uint8_t* View(int32_t count) override
    {
        // A negative count is refused before the conversion, which would turn it into a huge size.
        // Comparing with what remains avoids a sum that could overflow, and m_at never passes
        // m_size.
        if (count < 0 || m_size - m_at < size_t(count))
            return nullptr;
        const uint8_t* p = m_bytes + m_at;
        m_at += size_t(count);
        return p;
    }

private:
    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_at = 0;
};

void Exercise(MeshItem& item)
{
    std::string report;
    item.Report(report);
    item.ParseSpaceName();
    Vector3d centre;
    item.GetCentroid(centre);
    // Names and indices run in parallel, one index for each name, however the item was read.
    if (item.materialNames.size() != item.materialIndices.size())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MyMem memory{16 << 20, {16, 0, 0, 0, 0, 0, 0, 0, 0}};
    const std::vector<InternedName> table{InternedName("glass+broken"), InternedName("steel")};
    // Caps each of the two passes, so an input with many small records still ends soon.
    constexpr int kMostItems = 64;

    auto copy = std::make_unique<uint8_t[]>(size + 1);
    std::memcpy(copy.get(), data, size);
    ChunkReader reader(InternedName("items.chk"), std::move(copy), uint32_t(size), true);
    uint8_t major = 0, minor = 0;
    // Without this chunk only the first pass is skipped; the uber pass below still runs.
    if (reader.FindChunk("portal_system", major, minor)) {
        ChunkRecordReader records(reader);
        for (int i = 0; i < kMostItems; ++i) {
            MeshItem item;
            // Here the material table goes in with the load, while the uber pass hands it over
            // afterwards through Resolve.
            if (!item.Load(records, table, nullptr))
                break;
            Exercise(item);
        }
    }

    // The second pass reads the raw input from its first byte, with no chunk header expected.
    SpanUberReader uber(data, size);
    UberRecordReader records(uber);
    for (int i = 0; i < kMostItems; ++i) {
        MeshItem item;
        if (!item.LoadFromUber(records))
            break;
        // Resolving comes before Exercise, so that both passes check an item that has met the
        // table.
        item.Resolve(table);
        Exercise(item);
    }
    return 0;
}
