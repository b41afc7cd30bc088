// Mesh sections: building, finalising, strips and vertex reordering, the mesh file's section records, and
// handing sections to the draw queues.
#include "game_engine/mesh/MeshSection.h"

#include "game_engine/core/EngineHost.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/mesh/MeshRecordReader.h"
#include "game_engine/mesh/MeshRecordWriter.h"
#include "game_engine/mesh/TriangleStripifier.h"
#include "game_engine/mesh/UberMeshReader.h"
#include "game_engine/mesh/UberMeshWriter.h"
#include "game_engine/mesh/VertexPool.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/DeformDeferredList.h"
#include "game_engine/render/DynamicMeshUnlitVertex.h"
#include "game_engine/render/IndexBuffer.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/render/VertexBuffer.h"
#include "utils/Allocator.h"
#include "utils/ChunkReader.h"
#include "utils/ChunkWriter.h"
#include "utils/LogSink.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Carries a mesh section from its triangles or its file record to the draw queues. A section being
// built stages vertices in its pool and indices in buildIndices; Finalize turns these into the
// final block and sets indices. Read and LoadFromUber set indices directly, to memory in the arena
// or in the uber file's private stream. Whether indices is null thus tells the two states apart,
// and Indices and Save depend on it. Strip conversion works on the build list alone, when Save
// meets a section not yet finalised. Drawing chooses a material first and then either queues the
// section or adds it to that material's batch.
constexpr const char* kSource = "Lib\\game_engine\\mesh";
constexpr int kSectionMissingLine = 809;
constexpr int kSectionBadLine = 740;
constexpr int32_t kNoDraw = 45;
constexpr int32_t kNoDrawNoCollide = 46;
constexpr int32_t kShoreline = 39;

void DefaultStripBuilder(std::span<const uint16_t> list, std::vector<uint16_t>& strip)
{
    BuildTriangleStrip(list, strip);
}

// Shared by all sections and never null: SetStripBuilder puts the default back when it is given
// null.
MeshSection::StripBuilder g_stripBuilder = DefaultStripBuilder;

// Codes a section may carry: the pool formats, screen vertices, and anything past the table.
bool IsReadableFormat(int32_t format)
{
    // Codes up to 15 must be the screen format or have a pool; Read rejects the record otherwise.
    return format > 15 || format == VertexFormat::kScreen || VertexFormat::HasPool(format);
}

void ReportSection(const char* meshName, int line)
{
    const std::string text = std::string("Failed to load mesh section for root object: ") + meshName + "\n";
    EngineError(text.c_str(), kSource, line);
}

// Removes a single '+': "wall++" becomes "wall+". The shortened name is interned because the
// temporary string is gone after the statement, while the section keeps the pointer.
void DropTrailingPlus(const char*& materialName)
{
    const size_t length = std::strlen(materialName);
    if (length > 0 && materialName[length - 1] == '+')
        materialName = InternedName::Make(std::string(materialName, length - 1).c_str());
}

// V must be the pool's own vertex type, since the downcast is unchecked; AddVertex ensures it by
// switching on the pool's format. The copy lets the record lie at any alignment.
template <class V> int32_t AddTo(VertexPool& pool, const void* record)
{
    V vertex;
    std::memcpy(&vertex, record, sizeof(V));
    return static_cast<VertexPoolOf<V>&>(pool).AddVertex(vertex);
}

int32_t AddVertex(VertexPool& pool, const void* record)
{
    switch (pool.GetFormat()) {
    case VertexFormat::kLit:
        return AddTo<LitVertex>(pool, record);
    case VertexFormat::kUnlit:
        return AddTo<UnlitVertex>(pool, record);
    case VertexFormat::kThin:
        return AddTo<ThinVertex>(pool, record);
    case VertexFormat::kRaw:
        return AddTo<RawVertex>(pool, record);
    case VertexFormat::kFat:
        return AddTo<FatVertex>(pool, record);
    case VertexFormat::kDeform:
        return AddTo<DeformVertex>(pool, record);
    default:
        // Negative means no vertex was added, which AddTriangle takes as a refusal.
        return -1;
    }
}

// A "vertexpool" chunk from a pool's block (a loaded or finalised section).
template <class V> void WriteBlock(ChunkWriter& writer, const void* data, int32_t count)
{
    writer.BeginChunk("vertexpool", 1, 0);
    ChunkRecordWriter out(writer);
    out.WriteInt32(count);
    // With a count of 0 data is never touched, so Save may pass null for a pool without a block.
    for (int32_t i = 0; i < count; ++i) {
        V vertex;
        std::memcpy(&vertex, static_cast<const char*>(data) + sizeof(V) * size_t(i), sizeof(V));
        vertex.Write(writer);
    }
    writer.EndChunk();
}

void WritePoolBlock(ChunkWriter& writer, int32_t format, const void* data, int32_t count)
{
    switch (format) {
    case VertexFormat::kLit:
        return WriteBlock<LitVertex>(writer, data, count);
    case VertexFormat::kUnlit:
        return WriteBlock<UnlitVertex>(writer, data, count);
    case VertexFormat::kThin:
        return WriteBlock<ThinVertex>(writer, data, count);
    case VertexFormat::kRaw:
        return WriteBlock<RawVertex>(writer, data, count);
    case VertexFormat::kFat:
        return WriteBlock<FatVertex>(writer, data, count);
    case VertexFormat::kDeform:
        return WriteBlock<DeformVertex>(writer, data, count);
    default:
        return;
    }
}

// A strip read back into a list by the strip rule, degenerate triangles dropped.
std::vector<uint16_t> StripToList(const std::vector<uint16_t>& strip)
{
    std::vector<uint16_t> list;
    // Adding to k rather than subtracting from size() keeps strips shorter than three from
    // wrapping the unsigned size.
    for (size_t k = 0; k + 2 < strip.size(); ++k) {
        uint16_t a = strip[k], b = strip[k + 1], c = strip[k + 2];
        // Every second triangle of a strip runs the other way round, so its ends are swapped to
        // keep one winding: 0 1 2 3 gives (0,1,2) and (3,2,1).
        if (k & 1)
            std::swap(a, c);
        if (a == b || b == c || a == c)
            continue;
        list.insert(list.end(), {a, b, c});
    }
    return list;
}

} // namespace

// Returns the builder it replaces so that the caller can put it back; null selects the default.
// The change applies to every section converted afterwards.
MeshSection::StripBuilder MeshSection::SetStripBuilder(StripBuilder builder)
{
    StripBuilder previous = g_stripBuilder;
    g_stripBuilder = builder ? builder : DefaultStripBuilder;
    return previous;
}

// A new section starts with kConvertToStrip set, so Save tries a strip unless the flag is cleared
// or the section is finalised first. A format may yield no pool, which AddTriangle and Save check
// for.
MeshSection::MeshSection(const char* meshName, const char* material, int32_t format, int32_t space,
                         int32_t index, int32_t number)
    : name(meshName), materialName(material), flags(kConvertToStrip), meshNumber(number), sectionIndex(index),
      portalSpace(space), vertexFormat(format), vertexPool(VertexPool::Create(format))
{
}

// The vertex buffer is told to drop the section before the pool is destroyed, while the section it
// is handed is still whole.
MeshSection::~MeshSection()
{
    if (vertexBuffer)
        vertexBuffer->RemoveSection(*this);
    ReleaseIndexBuffer();
    VertexPool::Destroy(vertexPool);
}

const void* MeshSection::GetVertexData()
{
    return vertexPool ? vertexPool->GetVertices() : nullptr;
}

void MeshSection::ReleaseIndexBuffer()
{
    if (indexBuffer)
        indexBuffer->Release();
    indexBuffer = nullptr;
}

// Chooses the final indices when they are set and the build list otherwise; a negative count gives
// an empty span. The span owns nothing, so changing the build list or moving the arena makes it
// stale.
std::span<const uint16_t> MeshSection::Indices() const
{
    if (indices)
        return {indices, static_cast<size_t>(indexCount > 0 ? indexCount : 0)};
    return buildIndices;
}

void MeshSection::ResolveMaterial()
{
    MaterialFactory* factory = MaterialFactory::Get();
    // Without a factory the material is null, and drawing then skips the section unless the pass
    // supplies an override material.
    material = factory ? factory->GetMaterial(InternedName(materialName)) : nullptr;
}

void MeshSection::Grow(float x, float y, float z)
{
    const float p[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis) {
        // Both tests run for each axis, because a first point put into an inverted box has to set
        // the minimum (0 to 2) and the maximum (3 to 5) together.
        if (p[axis] < bounds[axis])
            bounds[axis] = p[axis];
        if (p[axis] > bounds[axis + 3])
            bounds[axis + 3] = p[axis];
    }
}

// Compares with vertexCount, so it is meaningful only after the loader has set that from the pool.
// A section without a pool has nothing to compare with and passes.
bool MeshSection::CheckIndices() const
{
    if (!vertexPool)
        return true;
    for (uint16_t index : Indices())
        if (index >= vertexCount)
            return false;
    return true;
}

// Reads the section chunk, then the pool that follows it when the format has one. With a writer,
// the record is also passed on to the uber mesh file in the order LoadFromUber reads it. The
// indices stay in the arena, so the arena must outlive their use and Rebase must follow if its
// storage moves.
bool MeshSection::Read(ChunkReader& reader, Allocator& arena, UberMeshWriter* writer, float dx, float dy,
                       const char* meshName)
{
    name = meshName;
    uint8_t major = 0, minor = 0;
    if (!reader.FindChunk("meshsection", major, minor)) {
        ReportSection(meshName, kSectionMissingLine);
        return false;
    }
    ChunkRecordReader record(reader);
    std::string material;
    int32_t words[5] = {};
    // The five words are flags, section index, mesh number, portal space and vertex format. They
    // wait in a local array until the whole head has been read and the format accepted; bounds and
    // indexCount are filled directly.
    if (!record.ReadText(material) || !record.ReadInt32(words[0]) || !record.ReadInt32(words[1]) ||
        !record.ReadInt32(words[2]) || !record.ReadInt32(words[3]) || !record.ReadInt32(words[4]) ||
        !record.ReadFloats(bounds, 6) || !record.ReadInt32(indexCount) || !IsReadableFormat(words[4])) {
        ReportSection(meshName, kSectionBadLine);
        return false;
    }
    materialName = InternedName::Make(material.c_str());
    // kOwnsIndices describes memory held by this object, so a value from the file means nothing
    // here: these indices belong to the arena.
    flags = static_cast<uint32_t>(words[0]) & ~uint32_t(kOwnsIndices);
    sectionIndex = words[1];
    meshNumber = words[2];
    portalSpace = words[3];
    vertexFormat = words[4];
    // Moves x and y of both box corners by the offset also passed to the pool's load, so box and
    // vertices stay in one frame; z is unchanged.
    for (int corner = 0; corner < 6; corner += 3) {
        bounds[corner] -= dx;
        bounds[corner + 1] -= dy;
    }
    // An index takes two bytes, so 1000 indices need 2000 bytes left in the chunk. Testing in 64
    // bits before the arena is asked keeps a damaged count from claiming room.
    if (indexCount < 0 || uint64_t(indexCount) * 2 > record.Remaining()) {
        LogWrite(LOG_ERROR, "Engine3d", "MeshSection", "%s: section of mesh %s has %d indices in %llu bytes",
                 reader.Name().Text(), meshName, indexCount,
                 static_cast<unsigned long long>(record.Remaining()));
        indexCount = 0;
        return false;
    }
    uint8_t* room = arena.Take(static_cast<uint32_t>(indexCount) * 4);
    if (indexCount > 0 && !room) {
        LogWrite(LOG_ERROR, "Engine3d", "MeshSection", "%s: no index room for a section of mesh %s",
                 reader.Name().Text(), meshName);
        indexCount = 0;
        return false;
    }
    if (indexCount > 0) {
        reader.ReadBytes(room, static_cast<uint32_t>(indexCount) * 2);
        // The offset is kept next to the pointer so that Rebase can find the indices again once
        // the arena has a new base address.
        m_arenaOffset = room - arena.Data();
        indices = reinterpret_cast<const uint16_t*>(room);
    }
    // The words go out as they were read, but the bounds are already shifted and the material name
    // still has its trailing '+'. LoadFromUber therefore drops the '+' itself and applies no
    // offset. The indices go to the private stream, apart from the other fields.
    if (writer) {
        writer->WriteString(materialName);
        for (int32_t word : words)
            writer->WriteInt(word);
        writer->WriteBytes(bounds, sizeof(bounds));
        writer->WriteInt(indexCount);
        writer->WritePrivate(indices, indexCount * 2);
    }
    if (flags & kStrip)
        primitive = kStripPrimitive;

    if (VertexFormat::HasPool(vertexFormat)) {
        vertexPool = VertexPool::Create(vertexFormat);
        if (vertexPool) {
            // The deform pool has its own loader; the downcast holds because the pool was created
            // from this same format.
            vertexBytes = vertexFormat == VertexFormat::kDeform
                              ? static_cast<DeformVertexPool*>(vertexPool)->LoadDeform(reader, writer, dx, dy)
                              : vertexPool->Load(reader, dx, dy, writer);
            vertexCount = vertexPool->GetVertexCount();
        }
    }
    // Must come after the name was written on and before the material is looked up, which uses the
    // shortened name.
    DropTrailingPlus(materialName);
    ResolveMaterial();
    if (!CheckIndices()) {
        LogWrite(LOG_ERROR, "Engine3d", "MeshSection",
                 "%s: a section of mesh %s indexes past its %d vertices", reader.Name().Text(), meshName,
                 vertexCount);
        return false;
    }
    return true;
}

// Rebuilds the section from three places: its fields from the record, its indices from the private
// stream and its vertices through the pool's binding. Reads must keep the order in which Read
// wrote, since the streams are consumed as they go.
bool MeshSection::LoadFromUber(MeshRecordReader& record, UberMeshReader& reader, const char* meshName)
{
    name = meshName;
    std::string material;
    int32_t words[5] = {};
    if (!record.ReadText(material) || !record.ReadInt32(words[0]) || !record.ReadInt32(words[1]) ||
        !record.ReadInt32(words[2]) || !record.ReadInt32(words[3]) || !record.ReadInt32(words[4]) ||
        !record.ReadFloats(bounds, 6) || !record.ReadInt32(indexCount) || indexCount < 0) {
        LogWrite(LOG_ERROR, "Engine3d", "MeshSection", "Uber record of a section of mesh %s is damaged",
                 meshName);
        indexCount = 0;
        return false;
    }
    materialName = InternedName::Make(material.c_str());
    flags = static_cast<uint32_t>(words[0]) & ~uint32_t(kOwnsIndices);
    sectionIndex = words[1];
    meshNumber = words[2];
    portalSpace = words[3];
    vertexFormat = words[4];
    if (flags & kStrip)
        primitive = kStripPrimitive;
    if (indexCount > 0) {
        // Two bytes an index: a count past half the int range names more bytes than any stream holds.
        const uint8_t* bytes = indexCount <= INT32_MAX / 2 ? reader.TakePrivate(indexCount * 2) : nullptr;
        if (!bytes) {
            LogWrite(LOG_ERROR, "Engine3d", "MeshSection",
                     "Uber mesh %s: %d indices of a section do not fit the private stream", meshName,
                     indexCount);
            indexCount = 0;
            return false;
        }
        // The indices are used in place; the writer keeps them on even offsets of the aligned stream.
        if (reinterpret_cast<uintptr_t>(bytes) % alignof(uint16_t) != 0) {
            LogWrite(LOG_ERROR, "Engine3d", "MeshSection",
                     "Uber mesh %s: the indices of a section lie at an odd offset", meshName);
            indexCount = 0;
            return false;
        }
        // The section only borrows these bytes, so the uber file's data must stay in place for as
        // long as the section is used.
        indices = reinterpret_cast<const uint16_t*>(bytes);
    }
    if (VertexFormat::HasPool(vertexFormat)) {
        int32_t count = 0;
        vertexPool = VertexPool::Create(vertexFormat);
        if (!record.ReadInt32(count) || !vertexPool || !vertexPool->BindUber(reader, count))
            count = 0;
        // Takes the pool's own count, not the number in the record, so CheckIndices tests against
        // what the pool reports after binding.
        vertexCount = vertexPool ? vertexPool->GetVertexCount() : 0;
        vertexBytes = vertexCount * VertexFormat::Size(vertexFormat);
    }
    DropTrailingPlus(materialName);
    ResolveMaterial();
    if (!CheckIndices()) {
        LogWrite(LOG_ERROR, "Engine3d", "MeshSection", "Uber section of mesh %s indexes past its %d vertices",
                 meshName, vertexCount);
        return false;
    }
    return true;
}

// Call after the arena's storage has moved. An offset of 64 puts indices at the new base plus 64;
// a negative offset marks indices that do not lie in the arena, and these are left alone.
void MeshSection::Rebase(const Allocator& arena)
{
    if (m_arenaOffset < 0)
        return;
    indices = indexCount > 0 && arena.Data() ? reinterpret_cast<const uint16_t*>(arena.Data() + m_arenaOffset)
                                             : nullptr;
}

// Works in two passes: all three corners must enter the pool before the box grows or an index is
// appended. A refused corner thus never leaves part of a triangle in the build list, whose length
// stays a multiple of three.
bool MeshSection::AddTriangle(const void* a, const void* b, const void* c)
{
    if (!vertexPool) {
        LogWrite(LOG_ERROR, "Engine3d", "MeshSection",
                 "Section %s of mesh %s: format %d has no vertices to index", materialName, name,
                 vertexFormat);
        return false;
    }
    int32_t corners[3];
    const void* records[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        corners[i] = AddVertex(*vertexPool, records[i]);
        if (corners[i] < 0) {
            // The pool logged it once; the corners staged already stay unreferenced.
            LogWrite(LOG_ERROR, "Engine3d", "MeshSection",
                     "Section %s of mesh %s is full at %d vertices: triangle dropped", materialName, name,
                     kMaxVertices);
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        float x = 0, y = 0, z = 0;
        VertexFormat::CopyPosition(vertexFormat, records[i], x, y, z);
        Grow(x, y, z);
        buildIndices.push_back(static_cast<uint16_t>(corners[i]));
    }
    return true;
}

// Ends the building phase and returns the number of triangles in the list: 300 indices give 100.
// The build list is moved away, so another call without new triangles would clear the indices and
// return 0. An empty section returns before the pool and the bounds are touched.
int32_t MeshSection::Finalize(float dx, float dy)
{
    ResolveMaterial();
    m_ownedIndices.clear();
    flags &= ~uint32_t(kOwnsIndices);
    indices = nullptr;
    indexCount = static_cast<int32_t>(buildIndices.size());
    if (indexCount == 0)
        return 0;
    m_ownedIndices = std::move(buildIndices);
    buildIndices.clear();
    // The pointer is taken after the move because it must refer to the vector that now holds the
    // data; m_ownedIndices may not be resized while it is in use.
    indices = m_ownedIndices.data();
    flags |= kOwnsIndices;
    if (vertexPool) {
        vertexBytes = vertexPool->Finalize(dx, dy);
        vertexCount = vertexPool->GetVertexCount();
    }
    // The same offset as the vertices received in the pool's Finalize, so the box still encloses
    // them.
    for (int corner = 0; corner < 6; corner += 3) {
        bounds[corner] -= dx;
        bounds[corner + 1] -= dy;
    }
    return indexCount / 3;
}

// Renumbers the staged vertices by first use along the strip and rewrites the strip to match. It
// needs buildIndices to hold a strip, not a list. For the strip 5 3 9 7 the order becomes 5, 3, 9,
// 7 and the new strip is 0 1 2 3.
void MeshSection::OptimizeVertices()
{
    if (vertexFormat == VertexFormat::kDeform) {
        EngineLogPrintf(GetEngineLog(), "Not stripping deformed vertices\n");
        return;
    }
    if ((vertexFormat != VertexFormat::kUnlit && vertexFormat != VertexFormat::kFat) || !vertexPool ||
        buildIndices.size() < 3)
        return;
    const std::vector<uint16_t>& strip = buildIndices;
    // One entry per staged vertex, giving its new number; -1 means not met yet.
    vertexRemap.assign(static_cast<size_t>(vertexPool->GetStagedCount()), -1);
    std::vector<int32_t> order;
    std::vector<uint16_t> triangles;
    for (size_t k = 0; k + 2 < strip.size(); ++k) {
        uint16_t corners[3] = {strip[k], strip[k + 1], strip[k + 2]};
        // Triangles are collected in their true winding, which puts the newest corner of an odd
        // one first. The encoding below relies on this.
        if (k & 1)
            std::swap(corners[0], corners[2]);
        for (uint16_t corner : corners) {
            if (corner >= vertexRemap.size())
                return; // an index past the staged vertices: leave the section as it is
            int32_t& mapped = vertexRemap[corner];
            if (mapped < 0) {
                mapped = static_cast<int32_t>(order.size());
                order.push_back(corner);
            }
            triangles.push_back(static_cast<uint16_t>(mapped));
        }
    }
    // Vertices and indices have to change together: order[n] is the old number of new vertex n.
    // Nothing after this point can abandon the work.
    vertexPool->ReorderStaged(order);
    std::vector<uint16_t> encoded(triangles.begin(), triangles.begin() + 3);
    // Each triangle after the first adds one index, its newest corner: place 0 in an odd triangle,
    // where the ends were swapped, and place 2 in an even one.
    for (size_t k = 1; k * 3 < triangles.size(); ++k)
        encoded.push_back(triangles[k * 3 + ((k & 1) ? 0 : 2)]);
    buildIndices = std::move(encoded);
}

// Replaces the build list by a strip when that saves enough, and otherwise leaves a list. Lit
// sections and those with fewer than three indices are skipped, and an empty result from the
// builder changes nothing.
void MeshSection::ConvertToStrip()
{
    if (vertexFormat == VertexFormat::kLit || buildIndices.size() < 3) {
        EngineLogPrintf(GetEngineLog(), "Skipping Strip for Mesh Section: %s : %d\n", materialName,
                        static_cast<int>(buildIndices.size()));
        return;
    }
    EngineLogPrintf(GetEngineLog(), "Trying to convert into a triangle strip.\n");
    std::vector<uint16_t> strip;
    g_stripBuilder(buildIndices, strip);
    if (strip.empty())
        return;
    // Taken before the strip replaces the list, as the comparison below needs the old length.
    const size_t listLength = buildIndices.size();
    EngineLogPrintf(GetEngineLog(), "Indexed Triangle List: %d indices, Triangle Strip is %d indices.\n",
                    static_cast<int>(listLength), static_cast<int>(strip.size()));
    buildIndices = std::move(strip);
    EngineLogPrintf(GetEngineLog(), "Optimizing Vertices\n");
    OptimizeVertices();
    // The strip must be at least a quarter shorter: a list of 300 indices is replaced by a strip
    // of 225 or fewer. Primitive and flags change together so that the saved record tells Read
    // what the indices are.
    if (buildIndices.size() <= listLength - listLength / 4 && vertexFormat != VertexFormat::kDeform) {
        primitive = kStripPrimitive;
        flags = (flags & ~uint32_t(kConvertToStrip)) | kStrip;
        return;
    }
    EngineLogPrintf(
        GetEngineLog(),
        "Triangle strip inserts too many connector triangles, we are going to just keep it as a list\n");
    // The old list cannot simply be kept, because OptimizeVertices may have renumbered the
    // vertices it refers to. Decoding the current strip gives a list that matches them.
    buildIndices = StripToList(buildIndices);
}

// Writes the section chunk and, for a section with a pool, a vertex chunk after it, the order in
// which Read looks for them. A section still being built may be changed by this, as conversion
// replaces its indices and can reorder its vertices.
void MeshSection::Save(ChunkWriter& writer)
{
    const bool building = indices == nullptr;
    if (building && (flags & kConvertToStrip))
        ConvertToStrip();
    // Taken only after the conversion, which replaces the build list and would leave an earlier
    // span dangling. The flags below are written after it for the same reason, so that they show
    // the strip.
    const std::span<const uint16_t> list = Indices();
    writer.BeginChunk("meshsection", 2, 0);
    ChunkRecordWriter out(writer);
    out.WriteText(materialName);
    out.WriteInt32(static_cast<int32_t>(flags & ~uint32_t(kOwnsIndices)));
    out.WriteInt32(sectionIndex);
    out.WriteInt32(meshNumber);
    out.WriteInt32(portalSpace);
    out.WriteInt32(vertexFormat);
    out.WriteFloats(bounds, 6);
    out.WriteInt32(static_cast<int32_t>(list.size()));
    for (uint16_t index : list) {
        uint8_t bytes[2];
        PutRecordU16(bytes, index);
        out.Write(bytes, 2);
    }
    writer.EndChunk();
    if (!vertexPool)
        return;
    // While building, the vertices are still staged in the pool, which writes them itself;
    // afterwards they are written from its block. If there is no block, a pool with count 0 is
    // written for formats that have one.
    if (building)
        vertexPool->Write(writer);
    else if (const void* data = GetVertexData())
        WritePoolBlock(writer, vertexFormat, data, vertexCount);
    else
        WritePoolBlock(writer, vertexFormat, nullptr, 0);
}

void MeshSection::Render(const Matrix* transform, CustomMaterial* custom)
{
    ChooseAndQueue(transform, custom, false, 0, nullptr);
}

// Always takes the batch path, even for a section not marked as deformed; the deformation flag and
// owner are passed through to the batch.
void MeshSection::RenderBatched(const Matrix* transform, CustomMaterial* custom, uint8_t deformationFlag,
                                const SkinOwner* owner)
{
    ChooseAndQueue(transform, custom, true, deformationFlag, owner);
}

// Settles the material first, since hiding, swapping and the surface type can each end the
// drawing. Only then does it choose between the plain queue and the material's batch.
void MeshSection::ChooseAndQueue(const Matrix* transform, CustomMaterial* custom, bool batched,
                                 uint8_t deformationFlag, const SkinOwner* owner)
{
    MeshRender* queue = MeshRender::Get();
    if (!queue)
        return;
    RenderCore* core = RenderCore::Get();
    const bool overridden = core && (core->passFlags & RenderCore::kMaterialOverride);
    // An override pass draws with its one material and ignores the custom material's hiding and
    // swaps, though the custom material is still passed on.
    Material* chosen = overridden ? core->GetOverrideMaterial() : material;
    CustomMaterial* passedOn = custom;
    if (custom && !overridden) {
        if ((custom->setMask & RS_HIDE_MATERIAL) && custom->IsHidden(chosen))
            return;
        // When the custom material does nothing beyond swapping and hiding, the swap is settled
        // here and null is passed on. With any option or other set bit, the whole custom material
        // goes along and no swap is made here.
        if (custom->options == 0 && (custom->setMask & RS_SWAP) &&
            !(custom->setMask & ~uint32_t(RS_SWAP | RS_HIDE_MATERIAL))) {
            Material* to = nullptr;
            if (custom->FindSwap(chosen, to))
                chosen = to;
            passedOn = nullptr;
        }
    }
    // Tested after the swap, because a swap may also lead to no material.
    if (!chosen)
        return;
    const int32_t surface = chosen->GetSurfaceType();
    if (surface == kNoDraw || surface == kNoDrawNoCollide)
        return;
    const int32_t hardware = queue->hardwareClass;
    if (surface == kShoreline && (hardware == 0 || hardware == 3 || hardware == 6))
        return;
    // A section marked kDeformed goes on to the batch even when it comes from Render, with flag 0
    // and no owner.
    if (!batched && !(flags & kDeformed)) {
        queue->Queue(this, transform, chosen, passedOn);
        return;
    }
    if (queue->switches & MeshRender::kSkipDeformed)
        return;
    DynamicMeshUnlitVertex* batch = chosen->GetDynamicBatch();
    if (!batch)
        return;
    // The pipeline is judged by the section's own material, or its variant if it has one, even
    // when a swap or override chose the batch. The chosen material stands in only when the section
    // has none.
    Material* own = material ? material : chosen;
    Material* effective = own->variant ? own->variant : own;
    if (effective->GetEffectivePipeline(passedOn) == Material::kAlphaSort) {
        // Alpha-sorted instances are held back: the batch joins the deferred list and stores the
        // instance as deferred.
        DeformDeferredList::Add(*batch);
        batch->AddDeferred(transform, this, deformationFlag, passedOn, owner);
    } else {
        batch->AddInstance(transform, this, deformationFlag, passedOn, owner);
    }
    // Needed on both paths, so that the queue knows of the batch whether its instances are
    // immediate or deferred.
    queue->RegisterDeformBatch(batch);
}
