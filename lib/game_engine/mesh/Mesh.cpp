// Meshes: the "mesh" chunk, their sections' reading, building and finalising, and drawing.
#include "game_engine/mesh/Mesh.h"

#include "game_engine/core/EngineHost.h"
#include "game_engine/core/MyMemPools.h"
#include "game_engine/mesh/MeshRecordReader.h"
#include "game_engine/mesh/MeshRecordWriter.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/UberMeshWriter.h"
#include "utils/ChunkReader.h"
#include "utils/ChunkWriter.h"
#include "utils/LogSink.h"

#include <algorithm>
#include <string>

namespace {

// Loads, builds, saves and draws meshes whose sections are pooled records owned by the mesh. There
// are two ways in: Read then LoadSections (or their uber counterparts) fill the section array
// directly, while FindOrCreateSection collects sections in a map by material until Finalize moves
// them into the array. The header must be read before the sections, since it supplies the section
// count and portal space they use. Drawing walks the array by sectionCount, so that count and the
// array's size have to stay in step, and a section may sit in the map or the array but not in
// both.
constexpr const char* kSource = "Lib\\game_engine\\mesh";
constexpr int kMeshMissingLine = 961;
constexpr int kNoDataLine = 989;
constexpr int kSectionMissingLine = 809;

// Bounds and box hold one corner in elements 0 to 2 and the other in 3 to 5. Both corners of the
// box are tried against both ends, so a box with swapped corners still works: x values 5 and 2 on
// empty bounds give 5..5 first, then 2..5.
void GrowBy(float bounds[6], const float box[6])
{
    for (int axis = 0; axis < 3; ++axis) {
        bounds[axis] = std::min(bounds[axis], box[axis]);
        bounds[axis + 3] = std::max(bounds[axis + 3], box[axis]);
        bounds[axis] = std::min(bounds[axis], box[axis + 3]);
        bounds[axis + 3] = std::max(bounds[axis + 3], box[axis + 3]);
    }
}

// A mesh number or section count that the 16-bit lookups can't hold.
bool OutsideLookups(int32_t meshNumber, int32_t sectionCount)
{
    // A count of 65536 passes because its highest index is 65535, while a mesh number of 65536
    // does not. A negative count passes here, so callers must refuse it first.
    return meshNumber < 0 || meshNumber > Mesh::kMaxMeshNumber || sectionCount > Mesh::kMaxSectionCount;
}

// Null is accepted, so callers can hand over empty array slots without testing them.
void ReturnSection(MeshSection* section)
{
    if (!section)
        return;
    if (MyMem* memory = MyMem::Get())
        memory->Return(section);
}

} // namespace

// The bounds keep their inverted defaults (1e9 low, -1e9 high), so the first box passed to GrowBy
// sets both ends.
Mesh::Mesh(InternedName meshName, InternedName system, int32_t number, int32_t space)
    : name(meshName), systemName(system), meshNumber(number), portalSpace(space), handle{this, EHT_MESH}
{
}

Mesh::~Mesh()
{
    DestroySections();
}

// Returns what the map and the array own and leaves the mesh empty. Both containers are cleared so
// that no section can be returned to the pool twice.
void Mesh::DestroySections()
{
    for (auto& [material, section] : sectionsByMaterial)
        ReturnSection(section);
    sectionsByMaterial.clear();
    for (MeshSection* section : sections)
        ReturnSection(section);
    sections.clear();
    // The draw loops and GetSection index the array up to this count, so it must drop to zero with
    // the array.
    sectionCount = 0;
    currentSection = nullptr;
}

bool Mesh::Read(ChunkReader& reader, UberMeshWriter* writer, float dx, float dy)
{
    uint8_t major = 0, minor = 0;
    if (!reader.FindChunk("mesh", major, minor)) {
        const std::string text = std::string("Failed to load mesh data from file ") + reader.Name().Text();
        EngineError(text.c_str(), kSource, kMeshMissingLine);
        return false;
    }
    ChunkRecordReader record(reader);
    std::string meshName, system;
    // The chain stops at the first field that fails, leaving the later members at their previous
    // values. The names are still interned below, so the log lines can name the mesh as far as it
    // was read.
    const bool complete = record.ReadText(meshName) && record.ReadText(system) &&
                          record.ReadInt32(portalSpace) && record.ReadFloats(bounds, 6) &&
                          record.ReadInt32(nextSectionIndex) && record.ReadInt32(meshNumber) &&
                          record.ReadInt32(sectionCount);
    name = InternedName(meshName.c_str());
    systemName = InternedName(system.c_str());
    // Corners start at elements 0 and 3, so x and y of both ends move and z stays. With dx 10, an
    // x range of 10..30 becomes 0..20.
    for (int corner = 0; corner < 6; corner += 3) {
        bounds[corner] -= dx;
        bounds[corner + 1] -= dy;
    }
    // The field order must match what LoadFromUber reads. The bounds are copied after the shift,
    // which is why that method takes no offset.
    if (writer) {
        writer->WriteString(name.Text());
        writer->WriteString(systemName.Text());
        writer->WriteInt(portalSpace);
        writer->WriteBytes(bounds, sizeof(bounds));
        writer->WriteInt(nextSectionIndex);
        writer->WriteInt(meshNumber);
        writer->WriteInt(sectionCount);
    }
    if (!complete || sectionCount < 0) {
        LogWrite(LOG_ERROR, "Engine3d", "Mesh", "%s: mesh chunk of %s is damaged", reader.Name().Text(),
                 name.Text());
        // Zero keeps later loops off an array that has not been sized for this count.
        sectionCount = 0;
        return false;
    }
    if (OutsideLookups(meshNumber, sectionCount)) {
        LogWrite(LOG_ERROR, "Engine3d", "Mesh", "%s: mesh %s has number %d and %d sections",
                 reader.Name().Text(), name.Text(), meshNumber, sectionCount);
        sectionCount = 0;
        return false;
    }
    return true;
}

// Must run before LoadSectionsFromUber, which uses the count and portal space set here and reads
// on from the same record.
bool Mesh::LoadFromUber(MeshRecordReader& record)
{
    std::string meshName, system;
    const bool complete = record.ReadText(meshName) && record.ReadText(system) &&
                          record.ReadInt32(portalSpace) && record.ReadFloats(bounds, 6) &&
                          record.ReadInt32(nextSectionIndex) && record.ReadInt32(meshNumber) &&
                          record.ReadInt32(sectionCount);
    name = InternedName(meshName.c_str());
    systemName = InternedName(system.c_str());
    if (!complete || sectionCount < 0) {
        LogWrite(LOG_ERROR, "Engine3d", "Mesh", "Uber record of mesh %s is damaged", name.Text());
        sectionCount = 0;
        return false;
    }
    if (OutsideLookups(meshNumber, sectionCount)) {
        LogWrite(LOG_ERROR, "Engine3d", "Mesh", "Uber mesh %s has number %d and %d sections", name.Text(),
                 meshNumber, sectionCount);
        sectionCount = 0;
        return false;
    }
    return true;
}

bool Mesh::LoadSections(ChunkReader& reader, Allocator& arena, UberMeshWriter* writer, float dx, float dy)
{
    if (!reader.Data()) {
        const std::string text = std::string("Failed to load mesh file ") + name.Text();
        EngineError(text.c_str(), kSource, kNoDataLine);
        return false;
    }
    // Every section takes a chunk of its own: a count past the chunks left, or past the chunk headers that
    // the bytes after the cursor can hold, names sections that are missing.
    const int64_t bytesLeft = int64_t(reader.Size()) - (reader.Cursor().Cursor() - reader.Data());
    // Read has already refused negative counts, which would become huge in the unsigned
    // comparison. The byte product is taken in 64 bits so it cannot overflow, and the test comes
    // before the array is sized from the count.
    if (uint64_t(sectionCount) > reader.GetChunksLeft() ||
        int64_t(sectionCount) * ChunkHeader::kSize > bytesLeft) {
        const std::string text =
            std::string("Failed to load mesh section for root object: ") + name.Text() + "\n";
        EngineError(text.c_str(), kSource, kSectionMissingLine);
        sectionCount = 0;
        return false;
    }
    MyMem* memory = MyMem::Get();
    // Null slots show which indices are still free, and they keep the array usable when loading
    // stops halfway: sections stored so far stay owned by the mesh.
    sections.assign(size_t(sectionCount), nullptr);
    for (int32_t i = 0; i < sectionCount; ++i) {
        MeshSection* section = memory ? memory->Take<MeshSection>() : nullptr;
        if (!section)
            return false;
        const bool read = section->Read(reader, arena, writer, dx, dy, name.Text());
        const int32_t index = section->sectionIndex;
        // A section is placed by its own index, not by file order: with a count of 3, indices 2,
        // 0, 1 fill the array, while a second 0 is refused. Since the loop stores exactly
        // sectionCount sections at distinct indices, success means that no slot is left null.
        if (read && (index < 0 || index >= sectionCount || sections[size_t(index)])) {
            LogWrite(LOG_ERROR, "Engine3d", "Mesh",
                     "%s: mesh %s has a section at index %d of %d twice or outside", reader.Name().Text(),
                     name.Text(), index, sectionCount);
        } else if (read) {
            section->portalSpace = portalSpace;
            sections[size_t(index)] = section;
            continue;
        }
        // The section is not in the array yet, so the destructor would not find it; it has to go
        // back to the pool here.
        ReturnSection(section);
        return false;
    }
    return true;
}

bool Mesh::LoadSectionsFromUber(MeshRecordReader& record, UberMeshReader& reader)
{
    MyMem* memory = MyMem::Get();
    // No more sections than the memory manager's pool holds.
    if (sectionCount > MyMem::kPoolCapacities[1]) {
        LogWrite(LOG_ERROR, "Engine3d", "Mesh", "Uber mesh %s names %d sections", name.Text(), sectionCount);
        sectionCount = 0;
        return false;
    }
    sections.assign(size_t(sectionCount), nullptr);
    for (int32_t i = 0; i < sectionCount; ++i) {
        MeshSection* section = memory ? memory->Take<MeshSection>() : nullptr;
        if (!section)
            return false;
        const bool read = section->LoadFromUber(record, reader, name.Text());
        const int32_t index = section->sectionIndex;
        if (read && index >= 0 && index < sectionCount && !sections[size_t(index)]) {
            section->portalSpace = portalSpace;
            sections[size_t(index)] = section;
            continue;
        }
        // The index is only worth reporting when the section itself was read.
        if (read)
            LogWrite(LOG_ERROR, "Engine3d", "Mesh",
                     "Uber mesh %s has a section at index %d of %d twice or outside", name.Text(), index,
                     sectionCount);
        ReturnSection(section);
        return false;
    }
    return true;
}

// Only sections still being built are searched. After Finalize has emptied the map, the same
// material gets a new section with a new index.
MeshSection* Mesh::FindOrCreateSection(InternedName materialName, int32_t vertexFormat, int32_t space)
{
    // Shortcut for runs of the same material. A different format only skips the shortcut; the map
    // lookup below can still return this same section.
    if (currentSection && currentSection->materialName == materialName.Text() &&
        currentSection->vertexFormat == vertexFormat)
        return currentSection;
    const auto found = sectionsByMaterial.find(materialName);
    if (found != sectionsByMaterial.end()) {
        currentSection = found->second;
        return currentSection;
    }
    MyMem* memory = MyMem::Get();
    MeshSection* section = memory ? memory->Take<MeshSection>(name.Text(), materialName.Text(), vertexFormat,
                                                              space, nextSectionIndex, meshNumber)
                                  : nullptr;
    if (!section)
        return nullptr;
    // Advanced only once the section exists, so a failed allocation uses up no index.
    ++nextSectionIndex;
    sectionsByMaterial[materialName] = section;
    currentSection = section;
    return section;
}

// Ownership passes from map to array here. With nothing in the map it returns before touching the
// bounds, so a repeated call shifts nothing.
int32_t Mesh::Finalize(float dx, float dy)
{
    if (sectionsByMaterial.empty())
        return 0;
    int32_t size = static_cast<int32_t>(sections.size());
    // The array must reach the highest index in use. With 2 slots filled and new sections at 2 and
    // 4 it grows to 5, leaving slot 3 null.
    for (const auto& [material, section] : sectionsByMaterial)
        size = std::max(size, section->sectionIndex + 1);
    sections.resize(size_t(size), nullptr);
    int32_t triangles = 0;
    for (auto& [material, section] : sectionsByMaterial) {
        MeshSection*& slot = sections[size_t(section->sectionIndex)];
        ReturnSection(slot); // an index is handed out once; nothing sits there
        slot = section;
        triangles += section->Finalize(dx, dy);
    }
    sectionCount = size;
    // The array owns these sections now; leaving them in the map would make DestroySections return
    // them twice.
    sectionsByMaterial.clear();
    // Otherwise FindOrCreateSection could hand out a finalised section for further building.
    currentSection = nullptr;
    for (int corner = 0; corner < 6; corner += 3) {
        bounds[corner] -= dx;
        bounds[corner + 1] -= dy;
    }
    return triangles;
}

// The pointers stay owned by the mesh. A map that is not empty hides the array entirely, and its
// sections come in the order of the material keys, not of their indices.
std::vector<MeshSection*> Mesh::SavedSections() const
{
    std::vector<MeshSection*> saved;
    if (!sectionsByMaterial.empty()) {
        for (const auto& [material, section] : sectionsByMaterial)
            saved.push_back(section);
        return saved;
    }
    for (MeshSection* section : sections)
        if (section)
            saved.push_back(section);
    return saved;
}

// The fields follow the order in which Read expects them. The count comes from SavedSections
// because sectionCount covers only the array, null slots included, and not the sections still in
// the map.
void Mesh::Save(ChunkWriter& writer)
{
    writer.BeginChunk("mesh", 2, 0);
    ChunkRecordWriter out(writer);
    out.WriteText(name.Text());
    out.WriteText(systemName.Text());
    out.WriteInt32(portalSpace);
    out.WriteFloats(bounds, 6);
    out.WriteInt32(nextSectionIndex);
    out.WriteInt32(meshNumber);
    out.WriteInt32(static_cast<int32_t>(SavedSections().size()));
    writer.EndChunk();
}

void Mesh::SaveSections(ChunkWriter& writer)
{
    for (MeshSection* section : SavedSections())
        section->Save(writer);
}

// Starts from the current bounds without resetting them, so the box can widen but not shrink. The
// returned pointer is to the mesh's own member and lives as long as the mesh.
const float* Mesh::ComputeBounds()
{
    for (MeshSection* section : SavedSections())
        GrowBy(bounds, section->bounds);
    return bounds;
}

void Mesh::Render(const Matrix* transform, CustomMaterial* custom)
{
    // Finalize may leave gaps between indices, so null slots are skipped. Sections still in the
    // map are not drawn.
    for (int32_t i = 0; i < sectionCount; ++i)
        if (MeshSection* section = sections[size_t(i)])
            section->Render(transform, custom);
}

void Mesh::RenderBatched(const Matrix* transform, CustomMaterial* custom, uint8_t deformationFlag,
                         const SkinOwner* owner)
{
    for (int32_t i = 0; i < sectionCount; ++i)
        if (MeshSection* section = sections[size_t(i)])
            section->RenderBatched(transform, custom, deformationFlag, owner);
}
