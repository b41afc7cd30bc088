// Mesh systems and their files: loading a ".msh" file (copying it to the uber mesh writer when one is
// given), loading from the uber mesh file, and saving.
#include "game_engine/mesh/MeshSystem.h"

#include "game_engine/core/EngineHost.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMemPools.h"
#include "game_engine/mesh/AddendumFactory.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/mesh/MeshRecordReader.h"
#include "game_engine/mesh/MeshRecordWriter.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/Skeleton.h"
#include "game_engine/mesh/UberMeshReader.h"
#include "game_engine/mesh/UberMeshWriter.h"
#include "game_engine/spatial/CollisionRepresentation.h"
#include "game_engine/spatial/MeshSystemAABB.h"
#include "game_engine/spatial/PortalSystem.h"
#include "utils/Allocator.h"
#include "utils/ChunkReader.h"
#include "utils/ChunkWriter.h"
#include "utils/LogSink.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kSource = "Lib\\game_engine\\mesh";
// Both values are handed to EngineError as its line argument in place of this file's real line
// numbers. Having two of them tells a tree missing from a ".msh" load apart from one missing in an
// uber load.
constexpr int kMissingTreeLine = 1496;
constexpr int kMissingUberTreeLine = 4915;

// Names from data become file names: they stay inside the file database's search paths.
bool IsSafeFileName(const char* text)
{
    const std::string name = text;
    // An empty name, a leading slash of either kind and a drive prefix are refused first. For
    // "C:x" the character at index 1 is ':', so it fails here although it holds no slash.
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'))
        return false;
    // Walks the name one path component at a time and refuses it when a whole component is "..".
    // For "a/../b" the first pass compares "a", then start becomes 2 and end 4, and ".." matches.
    // A component such as "..x" passes, because the full component is compared and not its
    // beginning.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        // The last component has no separator after it, so its end is the end of the name. The
        // next start is then size + 1, which ends the loop.
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

void ReportMissingTree(const char* name, int line)
{
    const std::string text = std::string("ERROR: MeshSystem ") + name + " missing ABB!|";
    EngineError(text.c_str(), kSource, line);
}

// Takes the next chunk of that name when one follows; otherwise leaves the reader where it was.
bool FindOptionalChunk(ChunkReader& reader, const char* name, uint8_t& major, uint8_t& minor)
{
    reader.SavePosition();
    if (reader.FindChunk(name, major, minor))
        return true;
    // The search may have moved the reader, and the chunks that come next in the file still have
    // to be found from the old position.
    reader.RestorePosition();
    return false;
}

bool FactoryModeIsZero()
{
    // Without a factory the mode counts as zero, so LoadFile can still mark a system with a
    // relative name as kRelative.
    const MeshFactory* factory = MeshFactory::Get();
    return !factory || factory->mode == 0;
}

} // namespace

// Resolves the name to a file, lets LoadFile read it chunk by chunk, then settles the index arena
// that the sections share. The name must survive Clear, because the file name is built from it
// afterwards. A false result doesn't mean an empty system: meshes read before the failure stay in
// the table.
bool MeshSystem::Load(UberMeshWriter* writer)
{
    Clear();
    // An alias changes only which file is opened. The system's own name is replaced later by the
    // one stored in the file header.
    InternedName fileStem = name;
    if (AddendumFactory* addendum = AddendumFactory::Get()) {
        InternedName alias;
        if (addendum->GetAlias(name, alias))
            fileStem = alias;
    }
    if (!IsSafeFileName(fileStem.Text())) {
        LogWrite(LOG_ERROR, "Engine3d", "MeshSystem", "Mesh file name %s leaves the data folders: refused",
                 fileStem.Text());
        return false;
    }
    const std::string fileName = std::string(fileStem.Text()) + ".msh";
    ChunkReader reader(InternedName(fileName.c_str()), true);
    if (!reader.Data() || reader.Size() == 0)
        return false;
    // Reserves twice the file size for index data, capped to what 32 bits can hold. A file of
    // 2147483647 bytes still gives 4294967294, but one byte more would double past the limit, so
    // UINT32_MAX is used from there on.
    indexArena = std::make_unique<Allocator>(reader.Size() > UINT32_MAX / 2 ? UINT32_MAX : reader.Size() * 2);
    const bool loaded = LoadFile(reader, writer);
    // Runs after a failed LoadFile as well, since some meshes may already hold sections. The order
    // matters: Rebase must see the arena as Trim leaves it, so the sections refer to its final
    // storage.
    indexArena->Trim();
    for (const auto& [meshName, mesh] : meshes)
        for (MeshSection* section : mesh->sections)
            if (section)
                section->Rebase(*indexArena);
    return loaded;
}

// Reads the chunks in the order Save writes them: header, meshes, portal system, contours, user
// data, skeletons, sections, triangle tree. With a writer, each part is copied as it is read, so
// the sequence of writes here is the layout LoadUberRecords expects. A step added, dropped or
// moved here needs the same change there.
bool MeshSystem::LoadFile(ChunkReader& reader, UberMeshWriter* writer)
{
    uint8_t major = 0, minor = 0;
    if (!reader.FindChunk("meshsystem", major, minor)) {
        EngineLogPrintf(GetEngineLog(), "Failed to read chunk header for file %s\n", reader.Name().Text());
        return false;
    }
    // Two layouts are accepted, 1.1 and 2.0. They share the header and mesh reading below; the old
    // one differs in that no sections are loaded.
    const bool oldLayout = major == 1 && minor == 1;
    if (!oldLayout && !(major == 2 && minor == 0)) {
        EngineLogPrintf(GetEngineLog(), "MeshSystem: %s is the wrong version!\n", name.Text());
        return false;
    }
    ChunkRecordReader record(reader);
    std::string storedName;
    if (!record.ReadText(storedName)) {
        EngineLogPrintf(GetEngineLog(), "Failed to read header string in meshsystem %s\n", name.Text());
        return false;
    }
    // From here on the system carries the name stored in the file, which can differ from the
    // requested one, for example after an alias. The relative name test below and the later
    // messages use the stored name.
    name = InternedName(storedName.c_str());
    int32_t storedFlags = 0;
    record.ReadInt32(storedFlags);
    // A kValid bit found in the file is dropped, so stored data can't declare this copy valid.
    flags = static_cast<uint32_t>(storedFlags) & ~uint32_t(kValid);
    if (HasRelativeName(name.Text()) && FactoryModeIsZero())
        flags |= kRelative;
    record.ReadFloats(bounds, 6);
    // The offset must be settled before the header is copied and before the first mesh is read,
    // because the writer, the meshes, the skeletons, the sections and the tree all receive offsetX
    // and offsetY.
    if (flags & kRelative)
        TakePlacementOffset();
    record.ReadInt32(storedMeshCount);
    if (writer) {
        writer->WriteInt(static_cast<int32_t>(flags));
        writer->WriteBytes(bounds, sizeof(bounds));
        writer->WriteBytes(&offsetX, 4);
        writer->WriteBytes(&offsetY, 4);
        writer->WriteInt(storedMeshCount);
    }
    if (storedMeshCount == 0) {
        EngineLogPrintf(GetEngineLog(), "Null Mesh System (%s), we are not going to load it!\n", name.Text());
        return false;
    }
    // Each mesh needs a chunk of its own, so a count above the number of chunks left can't be
    // true. The negative test comes first because the cast would turn -1 into a huge value.
    if (storedMeshCount < 0 || uint64_t(storedMeshCount) > reader.GetChunksLeft()) {
        LogWrite(LOG_ERROR, "Engine3d", "MeshSystem", "%s: %d meshes in %u chunks: refused",
                 reader.Name().Text(), storedMeshCount, reader.GetChunksLeft());
        return false;
    }

    MyMem* memory = MyMem::Get();
    // Keeps the meshes in the order they were read. Their sections follow later in that same
    // order, which iterating over the meshes table need not give.
    std::vector<Mesh*> fileOrder;
    for (int32_t i = 0; i < storedMeshCount; ++i) {
        Mesh* mesh = memory ? memory->Take<Mesh>() : nullptr;
        if (!mesh)
            return false;
        if (!mesh->Read(reader, writer, offsetX, offsetY) || FindMesh(mesh->name) ||
            FindMeshByNumber(mesh->meshNumber)) {
            // Triangles find their mesh by its number, so a number names one mesh only.
            if (FindMesh(mesh->name) || FindMeshByNumber(mesh->meshNumber))
                LogWrite(LOG_ERROR, "Engine3d", "MeshSystem",
                         "%s: mesh %s or its number %d is stored twice: refused", reader.Name().Text(),
                         mesh->name.Text(), mesh->meshNumber);
            // The mesh isn't in the table yet, so nothing else would give it back to the pool.
            memory->Return(mesh);
            return false;
        }
        // Keeps the counter at or above the highest number in use.
        meshCounter = std::max(meshCounter, mesh->meshNumber);
        // The old layout stores no sections that are read: its meshes keep none.
        if (oldLayout)
            mesh->sectionCount = 0;
        meshes[mesh->name] = mesh;
        fileOrder.push_back(mesh);
    }

    if (flags & kHasPortalSystem) {
        portalSystem = PortalSystem::Create(*this);
        if (!portalSystem || !portalSystem->Read(reader, *this, writer)) {
            // A portal system that can't be read doesn't fail the load. It is destroyed and its
            // flag cleared, so later code, Save included, treats the system as having none.
            PortalSystem::Destroy(portalSystem);
            portalSystem = nullptr;
            flags &= ~uint32_t(kHasPortalSystem);
        }
    }
    if ((flags & kHasContours) && !ReadContours(reader, writer))
        return false;
    if (flags & kHasUserData)
        ReadUserData(reader, writer);
    if (flags & kHasSkeletons)
        ReadSkeletons(reader, writer);
    if (!oldLayout)
        for (Mesh* mesh : fileOrder)
            if (!mesh->LoadSections(reader, *indexArena, writer, offsetX, offsetY))
                return false;
    if (!(flags & kNoTriangleTree)) {
        // memory is known to be non-null here: the count is at least 1, and the mesh loop returns
        // false when there is no pool to take from.
        triangleTree = memory->New<MeshSystemAABB>(*this);
        if (!triangleTree || !triangleTree->Load(reader, writer, offsetX, offsetY) ||
            !triangleTree->HasTree()) {
            // The tree is mandatory unless kNoTriangleTree is set, so a missing or empty one fails
            // the whole load, unlike the collision data below, which is just dropped.
            memory->Delete(triangleTree);
            triangleTree = nullptr;
            ReportMissingTree(name.Text(), kMissingTreeLine);
            return false;
        }
    }
    if (flags & kHasCollision) {
        collision = memory->New<CollisionRepresentation>(name);
        if (collision && !collision->Load(writer)) {
            memory->Delete(collision);
            collision = nullptr;
        }
    }
    FillLodTable();
    return true;
}

// Returns false only for a damaged chunk, which makes LoadFile fail. A missing chunk counts as
// zero contours, and the writer still gets that zero because the copied flags announce a count.
// Contours are copied only after the whole chunk has been checked, so a damaged one puts none of
// them in the uber file.
bool MeshSystem::ReadContours(ChunkReader& reader, UberMeshWriter* writer)
{
    contours.clear();
    uint8_t major = 0, minor = 0;
    if (!FindOptionalChunk(reader, "contours", major, minor)) {
        if (writer)
            writer->WriteInt(0);
        return true;
    }
    ChunkRecordReader record(reader);
    int32_t count = 0;
    record.ReadInt32(count);
    // Each contour takes at least the 4 bytes of its point count, so 10 contours need 40 bytes or
    // more. This bounds the loop before any vector is allocated.
    if (count < 0 || uint64_t(count) * 4 > record.Remaining()) {
        LogWrite(LOG_ERROR, "Engine3d", "MeshSystem", "%s: %d contours do not fit their chunk: refused",
                 reader.Name().Text(), count);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t points = 0;
        // A point is three 4-byte floats. The product is formed in 64 bits because 400000000
        // points would need 4800000000 bytes, which wraps in 32 bits and could pass the
        // comparison.
        if (!record.ReadInt32(points) || points < 0 || uint64_t(points) * 12 > record.Remaining()) {
            LogWrite(LOG_ERROR, "Engine3d", "MeshSystem", "%s: contour %d does not fit its chunk: refused",
                     reader.Name().Text(), i);
            contours.clear();
            return false;
        }
        std::vector<Vector3d>& contour = contours.emplace_back(size_t(points));
        for (Vector3d& point : contour)
            record.ReadFloats(&point.x, 3);
    }
    if (writer) {
        writer->WriteInt(static_cast<int32_t>(contours.size()));
        for (const std::vector<Vector3d>& contour : contours) {
            writer->WriteInt(static_cast<int32_t>(contour.size()));
            for (const Vector3d& point : contour)
                writer->WriteBytes(&point.x, 12);
        }
    }
    return true;
}

// Damaged user data is logged and left empty, and the load goes on. A stored size of zero is valid
// and stays silent. The writer gets a size in each case, zero included, because the uber loader
// reads one whenever kHasUserData is set.
void MeshSystem::ReadUserData(ChunkReader& reader, UberMeshWriter* writer)
{
    uint8_t major = 0, minor = 0;
    userData.clear();
    if (FindOptionalChunk(reader, "USER_DATA", major, minor)) {
        ChunkRecordReader record(reader);
        int32_t size = 0;
        const uint8_t* bytes = nullptr;
        // The conditions run left to right: the size is checked as positive and within the chunk
        // before the cast to unsigned and the call to View.
        if (record.ReadInt32(size) && size > 0 && uint64_t(size) <= record.Remaining() &&
            (bytes = record.View(static_cast<uint32_t>(size))) != nullptr)
            userData.assign(bytes, bytes + size);
        else if (size != 0)
            LogWrite(LOG_ERROR, "Engine3d", "MeshSystem", "%s: user data of %d bytes does not fit its chunk",
                     reader.Name().Text(), size);
    }
    if (writer) {
        writer->WriteInt(static_cast<int32_t>(userData.size()));
        writer->WriteBytes(userData.data(), static_cast<int32_t>(userData.size()));
    }
}

// Works in two passes: all records are read first, then copied to the writer, and only then
// attached and registered. The uber file thus gets the count of skeletons really read, not the
// count stored in the chunk, which can be higher when a record is damaged.
void MeshSystem::ReadSkeletons(ChunkReader& reader, UberMeshWriter* writer)
{
    std::vector<Skeleton*> read;
    uint8_t major = 0, minor = 0;
    MyMem* memory = MyMem::Get();
    // A chunk with another major version is treated like a missing one: no skeleton is read and
    // the writer gets a zero count.
    if (FindOptionalChunk(reader, "skeletons", major, minor) && major == 2 && memory) {
        ChunkRecordReader record(reader);
        int32_t count = 0;
        record.ReadInt32(count);
        for (int32_t i = 0; i < count; ++i) {
            Skeleton* skeleton = memory->New<Skeleton>();
            if (!skeleton)
                break;
            // A damaged record leaves the reader somewhere inside it: the skeletons after it are lost too.
            if (!skeleton->ReadRecord(record, minor == 1, offsetX, offsetY)) {
                memory->Delete(skeleton);
                break;
            }
            read.push_back(skeleton);
        }
    }
    // Copied before Attach and before duplicates are dropped. LoadUberRecords does both steps
    // itself on the copied records.
    if (writer) {
        writer->WriteInt(static_cast<int32_t>(read.size()));
        for (const Skeleton* skeleton : read)
            skeleton->WriteUberRecord(*writer);
    }
    for (Skeleton* skeleton : read) {
        skeleton->Attach(*this);
        // The first skeleton of a name wins; a later one is deleted.
        if (FindSkeleton(skeleton->name)) {
            memory->Delete(skeleton);
            continue;
        }
        RegisterSkeleton(skeleton);
    }
}

bool MeshSystem::LoadFromUber(UberMeshReader& cursor)
{
    kind = kFromUber;
    Clear();
    UberRecordReader record(cursor);
    if (!LoadUberRecords(record, cursor)) {
        LogWrite(LOG_ERROR, "Engine3d", "MeshSystem", "Uber record of mesh system %s is damaged",
                 name.Text());
        return false;
    }
    return true;
}

// Takes the fields back in the order LoadFile wrote them. Meshes, contours, user data and
// skeletons come through record, while the portal system, tree and collision data load from the
// cursor that record was built on, so a step can't be moved without changing the writing side too.
bool MeshSystem::LoadUberRecords(MeshRecordReader& record, UberMeshReader& cursor)
{
    int32_t storedFlags = 0;
    if (!record.ReadInt32(storedFlags) || !record.ReadFloats(bounds, 6) || !record.ReadFloats(&offsetX, 1) ||
        !record.ReadFloats(&offsetY, 1) || !record.ReadInt32(storedMeshCount) || storedMeshCount < 0 ||
        storedMeshCount > MyMem::kPoolCapacities[2])
        return false;
    flags = static_cast<uint32_t>(storedFlags) & ~uint32_t(kValid);
    // The record already holds the offset that LoadFile took when it was copied, so a relative
    // system is marked as having one.
    m_offsetTaken = (flags & kRelative) != 0;
    MyMem* memory = MyMem::Get();
    if (!memory)
        return false;
    std::vector<Mesh*> fileOrder;
    for (int32_t i = 0; i < storedMeshCount; ++i) {
        Mesh* mesh = memory->Take<Mesh>();
        if (!mesh)
            return false;
        // Names and numbers must be unique here too, as triangles find their mesh by its number.
        // The refused mesh was not registered yet and goes back to the pool.
        if (!mesh->LoadFromUber(record) || FindMesh(mesh->name) || FindMeshByNumber(mesh->meshNumber)) {
            memory->Return(mesh);
            return false;
        }
        meshCounter = std::max(meshCounter, mesh->meshNumber);
        meshes[mesh->name] = mesh;
        fileOrder.push_back(mesh);
    }
    if (flags & kHasPortalSystem) {
        portalSystem = PortalSystem::Create(*this);
        if (!portalSystem || !portalSystem->Load(cursor, *this)) {
            PortalSystem::Destroy(portalSystem);
            portalSystem = nullptr;
            flags &= ~uint32_t(kHasPortalSystem);
        }
    }
    if (flags & kHasContours) {
        int32_t count = 0;
        if (!record.ReadInt32(count) || count < 0 || uint64_t(count) * 4 > record.Remaining()) {
            LogWrite(LOG_ERROR, "Engine3d", "MeshSystem",
                     "Uber mesh system %s: %d contours do not fit the record", name.Text(), count);
            return false;
        }
        for (int32_t i = 0; i < count; ++i) {
            int32_t points = 0;
            if (!record.ReadInt32(points) || points < 0 || uint64_t(points) * 12 > record.Remaining()) {
                LogWrite(LOG_ERROR, "Engine3d", "MeshSystem",
                         "Uber mesh system %s: %d points of contour %d do not fit the record", name.Text(),
                         points, i);
                return false;
            }
            // One view covers all points of the contour. A null view is accepted only for a
            // contour without points.
            const uint8_t* bytes = record.View(static_cast<uint32_t>(points) * 12);
            if (!bytes && points > 0)
                return false;
            std::vector<Vector3d>& contour = contours.emplace_back(size_t(points));
            for (int32_t p = 0; p < points; ++p)
                for (int axis = 0; axis < 3; ++axis)
                    (&contour[size_t(p)].x)[axis] = RecordFloat(bytes + 12 * p + 4 * axis);
        }
    }
    if (flags & kHasUserData) {
        int32_t size = 0;
        if (!record.ReadInt32(size) || size < 0 || uint64_t(size) > record.Remaining())
            return false;
        const uint8_t* bytes = record.View(static_cast<uint32_t>(size));
        if (size > 0 && !bytes)
            return false;
        userData.assign(bytes, bytes + size);
    }
    if (flags & kHasSkeletons) {
        int32_t count = 0;
        if (!record.ReadInt32(count) || count < 0)
            return false;
        for (int32_t i = 0; i < count; ++i) {
            Skeleton* skeleton = memory->New<Skeleton>();
            if (!skeleton || !skeleton->ReadUberRecord(record)) {
                // Stricter than ReadSkeletons, which keeps the skeletons before a damaged one:
                // here the sections come next in the same record, so a skeleton that can't be read
                // fails the load.
                memory->Delete(skeleton);
                return false;
            }
            skeleton->Attach(*this);
            if (FindSkeleton(skeleton->name))
                memory->Delete(skeleton);
            else
                RegisterSkeleton(skeleton);
        }
    }
    // Sections were copied in the order of the meshes, so they are handed out in that order again
    // and not in table order.
    for (Mesh* mesh : fileOrder)
        if (!mesh->LoadSectionsFromUber(record, cursor))
            return false;
    if (!(flags & kNoTriangleTree)) {
        triangleTree = memory->New<MeshSystemAABB>(*this);
        if (!triangleTree || !triangleTree->LoadFromUber(cursor) || !triangleTree->HasTree()) {
            memory->Delete(triangleTree);
            triangleTree = nullptr;
            ReportMissingTree(name.Text(), kMissingUberTreeLine);
            return false;
        }
    }
    if (flags & kHasCollision) {
        collision = memory->New<CollisionRepresentation>(name);
        if (collision && !collision->LoadFromUber(cursor)) {
            memory->Delete(collision);
            collision = nullptr;
        }
    }
    FillLodTable();
    return true;
}

// Writes everything to a ".part" file and renames it at the end, so a save that stops halfway
// doesn't leave a partial file under the real name. Besides writing, it changes the system itself:
// bounds are recomputed, kNoTriangleTree may be set and the triangle tree may be replaced.
bool MeshSystem::Save(bool withTriangleTree)
{
    if (!IsSafeFileName(name.Text())) {
        LogWrite(LOG_ERROR, "Engine3d", "MeshSystem", "Mesh file name %s leaves the data folders: not saved",
                 name.Text());
        return false;
    }
    const std::string fileName = std::string(name.Text()) + ".msh";
    const std::string partName = fileName + ".part";
    ChunkWriter writer;
    if (!writer.Open(partName, true)) {
        LogWrite(LOG_ERROR, "Engine3d", "MeshSystem", "Can't create %s", partName.c_str());
        return false;
    }
    // Starts with an inverted box so that the first mesh sets all six values: a mesh reaching from
    // 10 to 20 in x turns 1e9 into 10 and -1e9 into 20. Without meshes the box stays inverted.
    std::fill(bounds, bounds + 3, 1e9f);
    std::fill(bounds + 3, bounds + 6, -1e9f);
    for (const auto& [meshName, mesh] : meshes)
        GrowBounds(mesh->ComputeBounds());
    // Must happen before the header is written, because LoadFile demands a tree whenever this flag
    // is absent. The flag also stays set in memory.
    if (!withTriangleTree)
        flags |= kNoTriangleTree;

    writer.BeginChunk("meshsystem", 2, 0);
    {
        ChunkRecordWriter out(writer);
        out.WriteText(name.Text());
        out.WriteInt32(static_cast<int32_t>(flags));
        out.WriteFloats(bounds, 6);
        out.WriteInt32(static_cast<int32_t>(meshes.size()));
    }
    writer.EndChunk();
    for (const auto& [meshName, mesh] : meshes)
        mesh->Save(writer);
    if (portalSystem && (flags & kHasPortalSystem))
        portalSystem->Save(writer, *this);
    if (flags & kHasContours) {
        EngineLogPrintf(GetEngineLog(), "MeshSystem: %s has %d contours and are being saved!!!\n",
                        name.Text(), GetContourCount());
        writer.BeginChunk("contours", 2, 0);
        ChunkRecordWriter out(writer);
        out.WriteInt32(GetContourCount());
        for (const std::vector<Vector3d>& contour : contours) {
            out.WriteInt32(static_cast<int32_t>(contour.size()));
            for (const Vector3d& point : contour)
                out.WriteFloats(&point.x, 3);
        }
        writer.EndChunk();
    }
    if (!userData.empty()) {
        writer.BeginChunk("USER_DATA", 2, 0);
        ChunkRecordWriter out(writer);
        out.WriteInt32(static_cast<int32_t>(userData.size()));
        out.Write(userData.data(), static_cast<uint32_t>(userData.size()));
        writer.EndChunk();
    }
    if (flags & kHasSkeletons) {
        // The minor version 1 makes ReadSkeletons pass true to ReadRecord, so it has to stay in
        // step with what Skeleton::Write produces.
        writer.BeginChunk("skeletons", 2, 1);
        ChunkRecordWriter out(writer);
        out.WriteInt32(static_cast<int32_t>(skeletons.size()));
        for (const auto& [key, skeleton] : skeletons)
            skeleton->Write(writer);
        writer.EndChunk();
    }
    // Iterates the same unchanged table as the mesh loop above, so the sections come out in the
    // order LoadFile collects the meshes.
    for (const auto& [meshName, mesh] : meshes)
        mesh->SaveSections(writer);
    if (withTriangleTree) {
        CollectMeshSystem();
        MyMem* memory = MyMem::Get();
        MeshSystemAABB* tree = memory ? memory->New<MeshSystemAABB>(*this) : nullptr;
        if (tree) {
            // Build also writes the tree to the file, so it has to run before Close. The old tree
            // is deleted only after the new one is built.
            tree->Build(writer);
            memory->Delete(triangleTree);
            triangleTree = tree;
        }
    }
    // The file has to be closed before the rename, so that its buffered data is out and no open
    // handle blocks the move.
    writer.Close();
    if (std::rename(partName.c_str(), fileName.c_str()) != 0) {
        LogWrite(LOG_ERROR, "Engine3d", "MeshSystem", "Can't replace %s", fileName.c_str());
        std::remove(partName.c_str());
        return false;
    }
    return true;
}
