// Vertex pools: welding, finalising, the "vertexpool" chunk, uber binding and decoding on demand.
#include "game_engine/mesh/VertexPool.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/core/PerformanceMonitor.h"
#include "game_engine/mesh/UberMeshReader.h"
#include "game_engine/mesh/UberMeshWriter.h"
#include "game_engine/mesh/VertexBufferManager.h"
#include "game_engine/mesh/VertexPoolWeld.h"
#include "utils/ChunkReader.h"
#include "utils/ChunkWriter.h"
#include "utils/LittleEndian.h"
#include "utils/LogSink.h"

#include <cstring>

namespace {

// Write stamps this chunk as version 1.0 and LoadChunk accepts exactly 1.0, so a change to the
// record layout has to touch both.
constexpr const char* kChunkName = "vertexpool";

template <class V> VertexPool* NewPool(MyMem& memory)
{
    return memory.New<VertexPoolOf<V>>();
}

// Every pool record starts with its position: x and y are its first two floats.
void SubtractOffset(char* record, float dx, float dy)
{
    // The floats are copied out and back because the record is plain bytes here; z and all later
    // fields stay as they are.
    float xy[2];
    std::memcpy(xy, record, sizeof(xy));
    xy[0] -= dx;
    xy[1] -= dy;
    std::memcpy(record, xy, sizeof(xy));
}

} // namespace

VertexPool::~VertexPool()
{
    // The derived part, with its staging array and weld index, is already destroyed here, so
    // nothing called from this destructor may use the pool's virtual methods; ReleaseBlock uses
    // none.
    ReleaseBlock();
}

VertexPool* VertexPool::Create(int32_t format)
{
    MyMem* memory = MyMem::Get();
    if (!memory)
        return nullptr;
    switch (format) {
    case VertexFormat::kLit:
        return NewPool<LitVertex>(*memory);
    case VertexFormat::kUnlit:
        return NewPool<UnlitVertex>(*memory);
    case VertexFormat::kThin:
        return NewPool<ThinVertex>(*memory);
    case VertexFormat::kRaw:
        return NewPool<RawVertex>(*memory);
    case VertexFormat::kFat:
        return NewPool<FatVertex>(*memory);
    case VertexFormat::kDeform:
        return NewPool<DeformVertex>(*memory);
    default:
        return nullptr;
    }
}

void VertexPool::Destroy(VertexPool* pool)
{
    if (pool)
        if (MyMem* memory = MyMem::Get())
            memory->Delete(pool);
}

void VertexPool::ReleaseBlock()
{
    if (!m_block)
        return;
    if (VertexBufferManager* manager = VertexBufferManager::Get())
        manager->Release(m_block);
    m_block = nullptr;
}

// The flag is cleared only by Reset, which Load and BindUber also go through; Finalize and
// ReorderStaged leave it set.
void VertexPool::ReportFull()
{
    if (!m_fullReported)
        LogWrite(LOG_ERROR, "VertexPool", "AddVertex",
                 "a %s pool is full at %d vertices: further vertices are refused",
                 VertexFormat::ReportName(GetFormat()), kMaxVertices);
    m_fullReported = true;
}

// The size comes from m_vertexCount, so callers set the count first and put it back to 0
// themselves on failure. The old block is gone either way. The largest request, 65,536 vertices of
// 40 bytes, is 2,621,440 bytes and fits the 32-bit product.
bool VertexPool::AllocateBlock(bool pinned)
{
    ReleaseBlock();
    VertexBufferManager* manager = VertexBufferManager::Get();
    if (!manager)
        return false;
    m_block = manager->Allocate(m_vertexCount * GetVertexSize(), pinned);
    return m_block != nullptr;
}

int32_t VertexPool::Finalize(float dx, float dy)
{
    // The weld index holds indices into the staging array that is emptied below; left in place,
    // the next AddVertex would compare against vertices that are gone.
    ClearWeldIndex();
    ReleaseBlock();
    m_uberSource = nullptr;
    m_positionCursor = 0;
    m_attributeCursor = 0;
    m_vertexCount = GetStagedCount();
    // A second call with nothing newly staged ends here too, after the earlier block was released,
    // so it empties a finalised pool.
    if (m_vertexCount == 0)
        return 0;

    bool justAllocated = false;
    // Pinned, because the staging array is emptied after the copy and no uber source is left to
    // rebuild the data from.
    char* data = AllocateBlock(true) ? m_block->Materialize(justAllocated) : nullptr;
    const int32_t size = GetVertexSize();
    if (!data) {
        // No block could be had (the manager said why): the pool stays empty.
        ReleaseBlock();
        m_vertexCount = 0;
        EmptyStaging();
        return 0;
    }
    std::memcpy(data, StagedData(), static_cast<size_t>(m_vertexCount) * size);
    for (int32_t i = 0; i < m_vertexCount; ++i)
        SubtractOffset(data + static_cast<size_t>(i) * size, dx, dy);
    EmptyStaging();
    return m_vertexCount * size;
}

void VertexPool::Reset()
{
    ClearWeldIndex();
    EmptyStaging();
    ReleaseBlock();
    m_uberSource = nullptr;
    m_positionCursor = 0;
    m_attributeCursor = 0;
    m_vertexCount = 0;
    m_fullReported = false;
}

void* VertexPool::GetVertices()
{
    if (!m_block)
        return nullptr;
    bool justAllocated = false;
    char* data = m_block->Materialize(justAllocated);
    // A block that kept its memory still holds its decoded vertices, so decoding runs only for
    // fresh memory. Finalised and loaded pools have no uber source and skip it.
    if (data && justAllocated && m_uberSource)
        DecodeInto(data);
    return data;
}

void VertexPool::DecodeInto(void* destination)
{
    if (!m_uberSource || !destination)
        return;
    PerformanceMonitor* monitor = PerformanceMonitor::Get();
    if (monitor)
        monitor->StartTimer(PT_UBER_REBUILD);
    // The decode may come in the middle of an uber-mesh load: the load's cursors are put back afterwards.
    UberMeshReader& reader = *m_uberSource;
    const int32_t position = reader.GetPositionCursor();
    const int32_t attribute = reader.GetAttributeCursor();
    // The pool's own cursors, saved by BindUber, are not changed by decoding, so the same vertices
    // can be decoded again after each eviction.
    reader.SetVertexCursors(m_positionCursor, m_attributeCursor);
    DecodeRecords(reader, destination, m_vertexCount);
    reader.SetVertexCursors(position, attribute);
    if (monitor)
        monitor->StopTimer(PT_UBER_REBUILD);
}

void* VertexPool::GetVertex(int32_t i)
{
    const size_t offset = static_cast<size_t>(i) * GetVertexSize();
    // The block decides which count bounds i: m_vertexCount with a block, the staged count without
    // one. For an uber-bound pool the address returned is good only until the block is evicted, so
    // fetch it again instead of keeping it.
    if (m_block) {
        if (i < 0 || i >= m_vertexCount)
            return nullptr;
        char* data = static_cast<char*>(GetVertices());
        return data ? data + offset : nullptr;
    }
    if (i < 0 || i >= GetStagedCount())
        return nullptr;
    return static_cast<char*>(StagedData()) + offset;
}

bool VertexPool::GetPosition(int32_t i, float& x, float& y, float& z)
{
    if (i < 0 || i >= m_vertexCount)
        return false;
    // Each vertex takes one entry in the position stream, so vertex 3 of a pool bound at cursor
    // 500 is entry 503. The sum can't overflow, since BindUber refused ranges ending past
    // INT32_MAX.
    if (m_uberSource)
        return m_uberSource->PositionAt(m_positionCursor + i, x, y, z);
    if (!m_block)
        return false;
    bool justAllocated = false;
    const char* data = m_block->Materialize(justAllocated);
    if (!data)
        return false;
    VertexFormat::CopyPosition(GetFormat(), data + static_cast<size_t>(i) * GetVertexSize(), x, y, z);
    return true;
}

int32_t VertexPool::Load(ChunkReader& reader, float dx, float dy, UberMeshWriter* writer)
{
    return LoadChunk(reader, writer, dx, dy);
}

int32_t VertexPool::LoadChunk(ChunkReader& reader, UberMeshWriter* writer, float dx, float dy)
{
    // Anything staged or loaded earlier is dropped before the chunk is even looked at, so a failed
    // load also leaves the pool empty.
    Reset();
    // The chunk must follow its section's chunk directly; a search further on would take the pool of a
    // later section.
    uint8_t major = 0;
    uint8_t minor = 0;
    const bool found = reader.PeekChunk(kChunkName, major, minor) && major == 1 && minor == 0;
    uint8_t countBytes[4];
    if (!found || !reader.ReadBytes(countBytes, sizeof(countBytes))) {
        if (writer)
            writer->WriteInt(0);
        return 0;
    }
    // A stored count of 2^31 or more turns negative here and is caught by the range check below.
    const int32_t count = static_cast<int32_t>(GetU32LE(countBytes));
    const int32_t recordSize = VertexFormat::FileRecordSize(GetFormat());
    const int64_t available = reader.Cursor().Remaining();
    // Checked before any block is requested. The bytes needed are file bytes, not memory bytes:
    // ten deform vertices need 380 in the chunk but take 400 in the block.
    if (count < 0 || count > kMaxVertices || int64_t(count) * recordSize > available) {
        LogWrite(LOG_ERROR, "VertexPool", "Load",
                 "%s: a %s chunk of %lld bytes can't hold %d %s records; the pool stays empty",
                 reader.Name().Text(), kChunkName, static_cast<long long>(available), count,
                 VertexFormat::ReportName(GetFormat()));
        if (writer)
            writer->WriteInt(0);
        return 0;
    }

    m_vertexCount = count;
    bool justAllocated = false;
    char* data = AllocateBlock(true) ? m_block->Materialize(justAllocated) : nullptr;
    if (!data) {
        ReleaseBlock();
        m_vertexCount = 0;
        if (writer)
            writer->WriteInt(0);
        return 0;
    }
    // Written only once the block is there, so the count in the stream matches the number of
    // records that follow it.
    if (writer)
        writer->WriteInt(count);
    const int32_t size = GetVertexSize();
    for (int32_t i = 0; i < count; ++i) {
        char* record = data + static_cast<size_t>(i) * size;
        // The offset is subtracted before the record goes to the uber writer. The streams
        // therefore hold shifted positions, which is why DecodeInto and GetPosition apply no
        // offset of their own.
        ReadFileRecord(reader, record);
        SubtractOffset(record, dx, dy);
        if (writer)
            WriteUberRecord(*writer, record);
    }
    return count * size;
}

bool VertexPool::BindUber(UberMeshReader& reader, int32_t count)
{
    Reset();
    // Held in 64 bits so that the sums below can be tested against INT32_MAX without overflowing:
    // a cursor of 2,147,483,600 plus 100 vertices is refused, not wrapped.
    const int64_t position = reader.GetPositionCursor();
    const int64_t attribute = reader.GetAttributeCursor();
    const int64_t words = VertexFormat::UberWordsPerVertex(GetFormat());
    if (count < 0 || count > kMaxVertices || position + count > INT32_MAX ||
        attribute + words * count > INT32_MAX) {
        LogWrite(LOG_ERROR, "VertexPool", "BindUber", "refused %d %s vertices at stream positions %lld, %lld",
                 count, VertexFormat::ReportName(GetFormat()), static_cast<long long>(position),
                 static_cast<long long>(attribute));
        return false;
    }
    // The cursors move past the vertices even when no block can be had, so that the next pool binds to its
    // own vertices.
    reader.SetVertexCursors(static_cast<int32_t>(position + count),
                            static_cast<int32_t>(attribute + words * count));
    m_vertexCount = count;
    // Unpinned, because the manager may evict this data: GetVertices can decode it again from the
    // streams.
    if (!AllocateBlock(false)) {
        m_vertexCount = 0;
        return false;
    }
    // The reader is kept by address and not owned, so it and its streams must outlive the binding.
    m_uberSource = &reader;
    m_positionCursor = static_cast<int32_t>(position);
    m_attributeCursor = static_cast<int32_t>(attribute);
    return true;
}

// The pools of each format.

template <class V> bool VertexPoolOf<V>::WeldLess::operator()(int32_t a, int32_t b) const
{
    // The comparator points at the pool's vector itself, not at its elements, so it stays valid
    // when the staging array grows or is replaced. Two vertices weld when neither compares less
    // than the other.
    return vertexweld::Compare((*staging)[a], (*staging)[b]) < 0;
}

template <class V> bool VertexPoolOf<V>::WeldLess::operator()(int32_t a, const V& b) const
{
    return vertexweld::Compare((*staging)[a], b) < 0;
}

template <class V> bool VertexPoolOf<V>::WeldLess::operator()(const V& a, int32_t b) const
{
    return vertexweld::Compare(a, (*staging)[b]) < 0;
}

template <class V> int32_t VertexPoolOf<V>::AddVertex(const V& vertex)
{
    // Looked up before the limit is tested, so a full pool still answers for vertices it already
    // holds. Adding A, B, A gives 0, 1, 0.
    const auto found = m_weld.find(vertex);
    if (found != m_weld.end())
        return *found;
    if (m_staging.size() >= static_cast<size_t>(kMaxVertices)) {
        ReportFull();
        return -1;
    }
    const auto index = static_cast<int32_t>(m_staging.size());
    // Staged before it is indexed, because the insertion compares through the staging array and
    // reads the element at this index.
    m_staging.push_back(vertex);
    m_weld.insert(index);
    return index;
}

template <class V> void VertexPoolOf<V>::ReorderStaged(const std::vector<int32_t>& order)
{
    std::vector<V> reordered;
    reordered.reserve(order.size());
    // Indices out of range are skipped, ones left out drop their vertex and repeated ones copy it:
    // A, B, C with order 2, 0, 2, 7 becomes C, A, C.
    for (int32_t index : order)
        if (index >= 0 && static_cast<size_t>(index) < m_staging.size())
            reordered.push_back(m_staging[static_cast<size_t>(index)]);
    m_weld.clear();
    m_staging = std::move(reordered);
    // The set refuses an index whose vertex equals one already in it, so a later AddVertex of a
    // repeated vertex gets its first index.
    for (int32_t i = 0; i < static_cast<int32_t>(m_staging.size()); ++i)
        m_weld.insert(i);
}

// Only staged vertices are written, so this has to run before Finalize, which empties them;
// afterwards the chunk would carry a count of 0.
template <class V> void VertexPoolOf<V>::Write(ChunkWriter& writer) const
{
    writer.BeginChunk(kChunkName, 1, 0);
    uint8_t count[4];
    PutU32LE(count, static_cast<uint32_t>(m_staging.size()));
    writer.Write(count, sizeof(count));
    // Written one by one, since a file record can be shorter than the vertex in memory, as with
    // deform vertices.
    for (const V& vertex : m_staging)
        vertex.Write(writer);
    writer.EndChunk();
}

template <class V> bool VertexPoolOf<V>::ReadFileRecord(ChunkReader& reader, void* vertex) const
{
    return static_cast<V*>(vertex)->Read(reader);
}

template <class V> void VertexPoolOf<V>::WriteUberRecord(UberMeshWriter& writer, const void* vertex) const
{
    static_cast<const V*>(vertex)->WriteUber(writer);
}

template <class V>
void VertexPoolOf<V>::DecodeRecords(UberMeshReader& reader, void* destination, int32_t count) const
{
    // The records are read in sequence from wherever the reader's cursors stand, so the caller
    // must place them first, as DecodeInto does.
    V* vertices = static_cast<V*>(destination);
    for (int32_t i = 0; i < count; ++i)
        vertices[i].ReadUber(reader);
}

// The template's larger members are defined only in this source, and the header declares these
// instantiations extern. A new format needs a line here, one there and a case in Create.
template class VertexPoolOf<LitVertex>;
template class VertexPoolOf<UnlitVertex>;
template class VertexPoolOf<ThinVertex>;
template class VertexPoolOf<RawVertex>;
template class VertexPoolOf<FatVertex>;
template class VertexPoolOf<DeformVertex>;
