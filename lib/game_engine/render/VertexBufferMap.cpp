// The renderer's vertex buffers: game and shared buffers, device resets, and placing sections with eviction.
#include "game_engine/render/VertexBufferMap.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/render/IndexBufferMap.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/VertexBuffer.h"
#include "platform/gfx/Device.h"
#include "platform/sys/Rand.h"
#include "utils/LogSink.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

// Owns the records of the vertex buffers and decides which shared buffer holds each placed mesh
// section. Records outlive their device buffers: SetDevice fills in the missing ones,
// ReleaseDeviceObjects drops them, and only Release and ReleaseAll delete records. PlaceSection
// first looks for free room, then evicts idle sections by their age in frames, using a seeded
// random visiting order. Placing changes only the bookkeeping and marks the buffer dirty; the
// vertices reach the device in a later VertexBuffer::Upload.
struct SharedBuffers {
    int32_t format;
    int count;
    int32_t bytes;
};

// The sizes are byte budgets that CreateSharedBuffers turns into whole vertices. Together they
// make 14 buffers and at most 10,976,000 bytes.
constexpr SharedBuffers kSharedBuffers[] = {
    {VertexFormat::kFat, 6, 1'000'000},
    {VertexFormat::kUnlit, 6, 800'000},
    {VertexFormat::kThin, 1, 80'000},
    {VertexFormat::kLit, 1, 96'000},
};

} // namespace

VertexBufferMap::VertexBufferMap(IndexBufferMap& indexBuffers) : m_indexBuffers(indexBuffers)
{
}

VertexBufferMap::~VertexBufferMap()
{
    ReleaseAll();
}

VertexBuffer* VertexBufferMap::NewRecord(int32_t format, int32_t count, bool shared)
{
    MyMem* memory = MyMem::Get();
    VertexBuffer* buffer = memory ? memory->New<VertexBuffer>() : nullptr;
    if (!buffer)
        return nullptr;
    // The number is not reset by ReleaseAll, so a key is not reused. The ordered map therefore
    // walks buffers in the order they were made.
    buffer->id = ++m_nextId;
    buffer->format = format;
    buffer->capacity = count;
    // Only shared buffers have room to hand out; a game buffer reports none.
    buffer->freeVertices = shared ? count : 0;
    // A format without device buffers gets fvf 0. The stride follows from fvf, and
    // CreateDeviceBuffer refuses a stride that is not positive.
    buffer->fvf = VertexFormat::HasDeviceBuffer(format) ? VertexFormat::Fvf(format) : 0;
    buffer->stride = static_cast<int32_t>(platform::FvfStride(buffer->fvf));
    buffer->shared = shared;
    buffer->handle = {buffer, EHT_VERTEX_BUFFER};
    m_buffers[buffer->id] = buffer;
    return buffer;
}

void VertexBufferMap::CreateSharedBuffers()
{
    for (const SharedBuffers& group : kSharedBuffers) {
        // Integer division drops a partial vertex at the end of the budget.
        const int32_t capacity = group.bytes / VertexFormat::Size(group.format);
        for (int i = 0; i < group.count; ++i)
            NewRecord(group.format, capacity, true);
    }
    // Keeps later SetDevice calls from adding a second set; ReleaseAll clears it so that the next
    // device gets new ones.
    m_sharedCreated = true;
}

bool VertexBufferMap::CreateDeviceBuffer(VertexBuffer& buffer, const void* data)
{
    if (!m_device || buffer.stride <= 0 || buffer.capacity <= 0)
        return false;
    const auto bytes = static_cast<uint32_t>(buffer.capacity) * static_cast<uint32_t>(buffer.stride);
    platform::VertexBuffer* device = nullptr;
    if (!platform::GfxSucceeded(
            m_device->CreateVertexBuffer(bytes, platform::kUsageDynamic | platform::kUsageWriteOnly,
                                         buffer.fvf, platform::Pool::Default, &device)) ||
        !device)
        return false;
    // Must be stored before the fill, because Lock works on the record's device pointer. Shared
    // buffers are left unfilled here, as Upload writes their contents.
    buffer.device = device;
    if (!buffer.shared) {
        if (void* bits = buffer.Lock()) {
            if (data)
                std::memcpy(bits, data, bytes);
            else
                std::memset(bits, 0, bytes);
            buffer.Unlock();
        }
    }
    return true;
}

void VertexBufferMap::ReleaseDeviceBuffer(VertexBuffer& buffer)
{
    // Unlocking comes first, while the device buffer still exists, and also forgets the pointer
    // into its memory.
    buffer.Unlock();
    if (buffer.device)
        buffer.device->Release();
    buffer.device = nullptr;
}

void VertexBufferMap::SetDevice(platform::Device* device)
{
    // Buffers of the old device go before the new one is stored. Setting the same device again
    // keeps the existing buffers and makes only the missing ones, as after ReleaseDeviceObjects.
    if (device != m_device)
        ReleaseDeviceObjects();
    m_device = device;
    if (!device)
        return;
    if (!m_sharedCreated)
        CreateSharedBuffers();
    for (auto& [id, buffer] : m_buffers) {
        if (buffer->device)
            continue;
        CreateDeviceBuffer(*buffer, nullptr);
        buffer->dirty = true;
    }
}

VertexBuffer* VertexBufferMap::Create(int32_t format, const void* data, int32_t count, int32_t drawCount)
{
    // Widened before multiplying: 100,000,000 vertices of 32 bytes are 3,200,000,000 bytes, which
    // would overflow 32 bits but is refused here.
    const int64_t bytes = int64_t(count) * VertexFormat::Size(format);
    if (count < 0 || bytes > INT32_MAX) {
        LogWrite(LOG_ERROR, "VertexBufferMap", "Create", "refused a buffer of %d %s", count,
                 VertexFormat::ReportName(format));
        return nullptr;
    }
    VertexBuffer* buffer = NewRecord(format, count, false);
    if (!buffer)
        return nullptr;
    buffer->usedVertices = std::clamp(drawCount, 0, count);
    // The result is not checked: the record is returned even when no device buffer was made, and a
    // later SetDevice tries again with zeros instead of data.
    CreateDeviceBuffer(*buffer, data);
    return buffer;
}

void VertexBufferMap::Release(VertexBuffer* buffer)
{
    if (!buffer)
        return;
    // Ids of different maps can coincide, so the pointer is compared too. The id is read from the
    // record, which must still exist.
    const auto found = m_buffers.find(buffer->id);
    if (found == m_buffers.end() || found->second != buffer)
        return;
    m_buffers.erase(found);
    // Detaching clears each section's pointer to the record before the record is deleted. Going
    // from the back means nothing has to be shifted.
    while (!buffer->sections.empty())
        buffer->DetachSection(buffer->sections.size() - 1);
    ReleaseDeviceBuffer(*buffer);
    if (MyMem* memory = MyMem::Get())
        memory->Delete(buffer);
}

void VertexBufferMap::ReleaseDeviceObjects()
{
    for (auto& [id, buffer] : m_buffers)
        ReleaseDeviceBuffer(*buffer);
}

void VertexBufferMap::ReleaseAll()
{
    MyMem* memory = MyMem::Get();
    for (auto& [id, buffer] : m_buffers) {
        while (!buffer->sections.empty())
            buffer->DetachSection(buffer->sections.size() - 1);
        ReleaseDeviceBuffer(*buffer);
        if (memory)
            memory->Delete(buffer);
    }
    m_buffers.clear();
    m_sharedCreated = false;
    // Sections too large for a buffer may be reported again after this.
    m_refused.clear();
}

void VertexBufferMap::SetPlacementSeed(uint32_t seed)
{
    m_random = seed;
    m_seeded = true;
}

int VertexBufferMap::NextVisit(int remaining)
{
    return platform::NextRand(m_random) % remaining;
}

void VertexBufferMap::Put(MeshSection& section, VertexBuffer& buffer)
{
    // A section detached by Release still has its index buffer and keeps it; one evicted by
    // EvictOldest gets a new one.
    if (!section.indexBuffer)
        section.indexBuffer = m_indexBuffers.Create(section.indices, section.indexCount, &section, true);
    buffer.AddSection(section);
}

bool VertexBufferMap::EvictOldest(VertexBuffer& buffer, int32_t threshold)
{
    const int32_t frame = RenderCounters::frame;
    // The list's size stands for "none found yet".
    size_t oldest = buffer.sections.size();
    int32_t oldestAge = 0;
    for (size_t i = 0; i < buffer.sections.size(); ++i) {
        const int32_t age = frame - buffer.sections[i]->lastDrawnFrame;
        // At frame 5000, sections last drawn at 900, 500 and 4990 have ages 4100, 4500 and 10;
        // with threshold 4001 the second goes first. On equal ages the earlier in the list wins.
        if (age >= threshold && age > 0 && (oldest == buffer.sections.size() || age > oldestAge)) {
            oldest = i;
            oldestAge = age;
        }
    }
    if (oldest == buffer.sections.size())
        return false;
    MeshSection& section = *buffer.sections[oldest];
    buffer.DetachSection(oldest);
    section.ReleaseIndexBuffer();
    return true;
}

bool VertexBufferMap::PlaceSection(MeshSection& section)
{
    if (section.vertexBuffer)
        return true;
    const int32_t format = section.vertexFormat;
    const int32_t count = section.vertexCount;
    if (!VertexFormat::HasDeviceBuffer(format) || count <= 0)
        return false;

    // A section that no empty buffer of its format could hold is refused before anything is evicted.
    int32_t largest = 0;
    for (const auto& [id, buffer] : m_buffers)
        if (buffer->shared && buffer->format == format)
            largest = std::max(largest, buffer->capacity);
    if (count > largest) {
        // The insert fails for a section already in the set, which silences repeated reports.
        if (!m_refused.insert(&section).second)
            return false;
        LogWrite(LOG_ERROR, "VertexBufferMap", "PlaceSection",
                 "section %s of %d %s can't fit a vertex buffer (the largest holds %d)", section.name, count,
                 VertexFormat::ReportName(format), largest);
        return false;
    }

    for (auto& [id, buffer] : m_buffers)
        if (buffer->shared && buffer->format == format && buffer->freeVertices >= count) {
            Put(section, *buffer);
            return true;
        }

    if (!m_seeded)
        SetPlacementSeed(static_cast<uint32_t>(platform::Rand()));
    std::vector<VertexBuffer*> buffers;
    buffers.reserve(m_buffers.size());
    for (const auto& [id, buffer] : m_buffers)
        buffers.push_back(buffer);
    std::vector<int> visits(buffers.size());
    std::iota(visits.begin(), visits.end(), 0);
    // The thresholds run 4001, 3501 and so on down to 1, so long-idle sections go first and the
    // last pass accepts whatever was not drawn this frame.
    for (int pass = 0; pass < kPasses; ++pass) {
        const int32_t threshold = kFirstThreshold - pass * kThresholdStep;
        for (int remaining = static_cast<int>(visits.size()); remaining > 0; --remaining) {
            const int r = NextVisit(remaining);
            VertexBuffer& buffer = *buffers[static_cast<size_t>(visits[r])];
            // Moves the visited entry behind the part still to be drawn from, so each buffer comes
            // up once per pass. Game buffers and other formats also use up a random number before
            // they are skipped.
            std::swap(visits[r], visits[remaining - 1]);
            if (!buffer.shared || buffer.format != format)
                continue;
            int evicted = 0;
            // Room is tested after the batch, not after each eviction, so up to 40 sections may
            // leave even when fewer would do.
            while (evicted < kEvictionsPerBuffer && EvictOldest(buffer, threshold))
                ++evicted;
            if (buffer.freeVertices >= count) {
                Put(section, buffer);
                return true;
            }
        }
    }
    // Sections evicted during the search stay unplaced although this one found no room.
    return false;
}
