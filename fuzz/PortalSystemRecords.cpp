// Fuzzes the portal system's records: the input is read as a mesh file whose "portal_system" chunk is read
// (its uber record recorded and loaded back), and as an uber record loaded directly; every system read is
// listed, located in and walked from each of its regions.
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/UberMeshReader.h"
#include "game_engine/mesh/UberMeshWriter.h"
#include "game_engine/spatial/PortalSystem.h"
#include "utils/ChunkReader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Bytes appended by a loader, read back from the front; reads never leave them.
class SpanUber final : public UberMeshWriter, public UberMeshReader {
public:
    SpanUber() = default;
    SpanUber(const uint8_t* data, size_t size) : bytes(data, data + size) {}
    void WriteInt(int32_t value) override { WriteBytes(&value, 4); }
    int32_t WriteBytes(const void* data, int32_t count) override
    {
        const auto* p = static_cast<const uint8_t*>(data);
        // Writes go to the end and leave the read position alone, so a record can be written in
        // full and then read from its first byte by the same object.
        bytes.insert(bytes.end(), p, p + count);
        return count;
    }
    // Stored as a length byte, the characters and a terminating zero: "hall" takes 6 bytes, 4 then
    // the text then 0. Text over 255 characters does not fit the length byte, so nothing is
    // written for it.
    void WriteString(const char* text) override
    {
        const size_t length = std::strlen(text);
        if (length > 255)
            return;
        bytes.push_back(uint8_t(length));
        WriteBytes(text, int32_t(length) + 1);
    }
    int32_t ReadInt() override
    {
        int32_t value = 0;
        // A short read gives 0 and leaves the position where it was, so a caller can't tell it
        // from a stored 0.
        return ReadBytes(&value, 4) ? value : 0;
    }
    bool ReadBytes(void* destination, int32_t count) override
    {
        const uint8_t* p = View(count);
        if (p)
            std::memcpy(destination, p, size_t(count));
        return p != nullptr;
    }
    const char* ReadString() override
    {
        if (at >= bytes.size())
            return nullptr;
        const size_t length = bytes[at];
        // With a length of 4, six bytes must remain and the sixth must be zero. On failure the
        // position stays put.
        if (bytes.size() - at < length + 2 || bytes[at + 1 + length] != 0)
            return nullptr;
        // Points into the buffer itself, so a later write that reallocates it leaves this pointer
        // dangling.
        const char* text = reinterpret_cast<const char*>(&bytes[at + 1]);
        at += length + 2;
        return text;
    }
    int64_t Remaining() const override { return int64_t(bytes.size() - at); }
    const uint8_t* View(int32_t count) override
    {
        // The sign test comes first because a negative count would turn into a huge size_t. The
        // position never passes the end, so the subtraction can't wrap.
        if (count < 0 || bytes.size() - at < size_t(count))
            return nullptr;
        const uint8_t* p = bytes.data() + at;
        at += size_t(count);
        return p;
    }

    std::vector<uint8_t> bytes;
    size_t at = 0;
};

void Exercise(PortalSystem& portals)
{
    std::vector<const char*> names;
    portals.GetRegionNames(names);
    for (const char* name : names) {
        std::vector<const char*> texts;
        // The returned count must match the list it filled, even for names that came from damaged
        // input.
        if (portals.GetPortalDescriptions(InternedName(name), texts) != int32_t(texts.size()))
            __builtin_trap();
    }
    Matrix placed;
    placed.SetIdentity();
    for (const auto& [code, region] : portals.regions) {
        const Vector3d centre = (region->boundsMin + region->boundsMax).Scaled(0.5f);
        portals.LocateRegion(centre);
        portals.RenderFromRegion(*region, centre, placed, 1, nullptr);
    }
    std::string report;
    portals.Report(report);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MyMem memory{16 << 20, {16, 0, 0, 0, 0, 0, 0, 0, 0}};
    static MeshSystem system(InternedName("hall"), MeshSystem::kBuilt);

    auto copy = std::make_unique<uint8_t[]>(size + 1);
    std::memcpy(copy.get(), data, size);
    ChunkReader reader(InternedName("hall.msh"), std::move(copy), uint32_t(size), true);
    // Declared outside the block because the second system loads what the first one recorded, even
    // when that read failed partway.
    SpanUber recorded;
    {
        PortalSystem portals(&system);
        if (portals.Read(reader, system, &recorded))
            Exercise(portals);
    }
    {
        PortalSystem fromRecord(&system);
        if (fromRecord.Load(recorded, system))
            Exercise(fromRecord);
    }
    // The raw input skips the chunk parsing here, so it can hold records the program's own writer
    // would not produce.
    SpanUber direct(data, size);
    PortalSystem loaded(&system);
    if (loaded.Load(direct, system))
        Exercise(loaded);
    return 0;
}
