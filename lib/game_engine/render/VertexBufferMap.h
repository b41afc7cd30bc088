// The renderer's device vertex buffers, kept in an ordered map by running number, and the placement of mesh
// sections into the shared ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

namespace platform {
class Device;
}
class IndexBufferMap;
class MeshSection;
class VertexBuffer;

// Records come from the memory manager under the kind "Vertexbuffer". A new buffer first advances the
// running number and takes the result (the first is 1).
//
// The shared buffers, made the first time a device is set: six fat buffers of 1,000,000 bytes, six unlit
// ones of 800,000, one thin of 80,000 and one lit of 96,000. A section is placed in the first buffer of its
// format with room; when none has room, sections not drawn for a long time are evicted, in nine passes with
// falling age thresholds, visiting the buffers in a random order.
class VertexBufferMap {
public:
    static constexpr int kPasses = 9;
    static constexpr int32_t kFirstThreshold = 4001;
    static constexpr int32_t kThresholdStep = 500;
    static constexpr int kEvictionsPerBuffer = 40;

    // Section index buffers come from indexBuffers.
    explicit VertexBufferMap(IndexBufferMap& indexBuffers);
    // Releases everything.
    ~VertexBufferMap();
    VertexBufferMap(const VertexBufferMap&) = delete;
    VertexBufferMap& operator=(const VertexBufferMap&) = delete;

    // Makes the records live on a device: when it is another device than before, every device buffer is
    // released first; the shared buffers are made the first time there is a device; then every record
    // without a device buffer gets one (shared ones turn dirty, game ones are zero-filled and dirty). Null
    // releases every device buffer.
    void SetDevice(platform::Device* device);
    // A game buffer of count vertices of a format, filled from data (zeros when null), whose whole-buffer
    // draw uses drawCount vertices. Without a device, or for a format without device buffers, the record has
    // no device buffer. Null for a negative count or one too large for a buffer.
    VertexBuffer* Create(int32_t format, const void* data, int32_t count, int32_t drawCount);
    // Releases one buffer's device buffer and record; its sections become unplaced. A record of another map
    // is ignored.
    void Release(VertexBuffer* buffer);
    // Before a device reset: releases every device buffer and keeps every record.
    void ReleaseDeviceObjects();
    // At shutdown: releases every device buffer and record; every section becomes unplaced.
    void ReleaseAll();

    // Places an unplaced section in a shared buffer of its format, evicting idle sections when none has
    // room; false when it stays unplaced. A section larger than an empty buffer of its format fails at once,
    // with one log line.
    bool PlaceSection(MeshSection& section);
    // Seeds the generator of the eviction passes' visiting order; without it the first eviction search seeds
    // it from the process-wide random sequence.
    void SetPlacementSeed(uint32_t seed);

    size_t GetCount() const { return m_buffers.size(); }
    const std::map<int32_t, VertexBuffer*>& GetBuffers() const { return m_buffers; }

private:
    VertexBuffer* NewRecord(int32_t format, int32_t count, bool shared);
    void CreateSharedBuffers();
    // Makes the record's device buffer; a game buffer is filled from data or zeros.
    bool CreateDeviceBuffer(VertexBuffer& buffer, const void* data);
    static void ReleaseDeviceBuffer(VertexBuffer& buffer);
    // Moves the section into the buffer, with an index buffer when it has none.
    void Put(MeshSection& section, VertexBuffer& buffer);
    // Evicts the oldest section at least threshold frames old (and older than this frame); false when none.
    bool EvictOldest(VertexBuffer& buffer, int32_t threshold);
    int NextVisit(int remaining);

    std::map<int32_t, VertexBuffer*> m_buffers;
    int32_t m_nextId = 0;
    IndexBufferMap& m_indexBuffers;
    platform::Device* m_device = nullptr;
    bool m_sharedCreated = false;
    uint32_t m_random = 0;
    bool m_seeded = false;
    // Sections already reported as too large, so that each is reported once.
    std::set<const MeshSection*> m_refused;
};
