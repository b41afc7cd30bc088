// Building, saving, loading, emitting, drawing and reporting a collision representation.
#include "game_engine/spatial/CollisionRepresentation.h"

#include "game_engine/mesh/MeshRecordReader.h"
#include "game_engine/mesh/MeshRecordWriter.h"
#include "game_engine/mesh/UberMeshWriter.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "utils/AsciiCase.h"
#include "utils/ChunkReader.h"
#include "utils/ChunkWriter.h"
#include "utils/LogSink.h"

#include <cstdio>

namespace {

// The smallest stored primitive: an empty name's NUL, the type and the bounds.
constexpr int64_t kMinimumRecordSize = 29;

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kRed = 0xFFFF0000;

} // namespace

CollisionRepresentation::CollisionRepresentation(InternedName name)
    : m_name(name), m_handle{this, EHT_COLLISION_REPRESENTATION}
{
}

CollisionRepresentation::~CollisionRepresentation()
{
    Clear();
    m_handle.object = nullptr;
}

// Empties the lookup map and the file-order list before the owning vector, because both hold raw
// pointers to the primitives m_owned frees. The name and the looked-up stairs handle are kept, so
// the object can be loaded or built again.
void CollisionRepresentation::Clear()
{
    m_primitives.clear();
    m_index.clear();
    m_owned.clear();
    m_count = 0;
    m_loaded = false;
}

std::string CollisionRepresentation::GetFileName() const
{
    return std::string(m_name.Text()) + ".crp";
}

bool CollisionRepresentation::Add(InternedName primitiveName, const Vector3d& a, const Vector3d& b,
                                  const Vector3d& c)
{
    return AddTriangle(primitiveName, a, b, c, nullptr);
}

bool CollisionRepresentation::Add(InternedName primitiveName, const Vector3d& a, const Vector3d& b,
                                  const Vector3d& c, const Matrix& transform)
{
    return AddTriangle(primitiveName, a, b, c, &transform);
}

// Both Add overloads end here; a null transform means none was given. The first triangle for a new
// name creates the primitive, and later triangles with that name join it.
bool CollisionRepresentation::AddTriangle(InternedName primitiveName, const Vector3d& a, const Vector3d& b,
                                          const Vector3d& c, const Matrix* transform)
{
    CollisionPrimitive* primitive = Find(primitiveName);
    if (!primitive) {
        // PrimitiveCount() is read before the map gains the new entry, so the first primitive gets
        // number 0 and the second 1. Each primitive is its own heap object, so the raw pointer in
        // the map stays valid when m_owned grows.
        m_owned.push_back(std::make_unique<CollisionPrimitive>(primitiveName, PrimitiveCount()));
        primitive = m_owned.back().get();
        m_primitives[primitiveName] = primitive;
    }
    if (primitive->Add(a, b, c, transform))
        return true;
    LogWrite(LOG_ERROR, "CollisionRepresentation", "Add",
             "%s: primitive %s is built and takes no more triangles", m_name.Text(), primitiveName.Text());
    return false;
}

bool CollisionRepresentation::Save(const Matrix* transform)
{
    // Tested before the file is opened, so an empty representation leaves an existing file
    // untouched.
    if (m_primitives.empty())
        return false;
    // Building closes each primitive to new triangles, so after a save AddTriangle refuses more
    // for these names, even when the file could not be created.
    for (auto& [name, primitive] : m_primitives)
        primitive->Build();
    const std::string fileName = GetFileName();
    ChunkWriter writer;
    if (!writer.Open(fileName, true)) {
        LogWrite(LOG_ERROR, "CollisionRepresentation", "Save", "%s can't be created", fileName.c_str());
        return false;
    }
    // Load accepts this id and version only, and reads the name, the count and the primitives in
    // the order they are written here. A change to the layout has to be made on both sides.
    writer.BeginChunk("crep", 1, 0);
    ChunkRecordWriter out(writer);
    out.WriteText(m_name.Text());
    // The count and the loop below both come from m_primitives, so they agree. Records go out in
    // map order, not in the order the primitives were added, and that becomes the emit order once
    // the file is loaded.
    out.WriteInt32(PrimitiveCount());
    for (auto& [name, primitive] : m_primitives)
        primitive->Write(out, transform);
    writer.EndChunk();
    writer.Close();
    return true;
}

// Shared by Load and LoadFromUber, with source naming the caller in the log. It is all or nothing:
// one unreadable record clears those already read, so callers see either the full set or an empty
// representation.
bool CollisionRepresentation::ReadPrimitives(MeshRecordReader& in, int32_t count, const char* source)
{
    for (int32_t position = 0; position < count; ++position) {
        const char* failure = nullptr;
        std::unique_ptr<CollisionPrimitive> primitive = CollisionPrimitive::Read(in, position, failure);
        if (!primitive) {
            LogWrite(LOG_ERROR, "CollisionRepresentation", source, "%s: primitive %d: %s", m_name.Text(),
                     position, failure);
            Clear();
            return false;
        }
        // A later primitive of the same name takes the name; both keep their places in file order.
        m_primitives[primitive->name] = primitive.get();
        // The raw pointers have to be taken before the move on the next line, which leaves
        // primitive null.
        m_index.push_back(primitive.get());
        m_owned.push_back(std::move(primitive));
    }
    // Counts records, not names: a file holding a, b and a again gives 3 here and in m_index,
    // while PrimitiveCount() returns 2. m_loaded is set only now, so a failed read never switches
    // the emit operations to file order.
    m_count = count;
    m_loaded = true;
    return true;
}

// When a uber writer is given, each way out writes a presence number first: 0 on failure, or 1
// followed by the name, the count and the primitives. LoadFromUber relies on finding that number,
// so a new early return must write it too.
bool CollisionRepresentation::Load(UberMeshWriter* uberWriter)
{
    Clear();
    const std::string fileName = GetFileName();
    ChunkReader reader(InternedName(fileName.c_str()), true);
    uint8_t major = 0;
    uint8_t minor = 0;
    if (!reader.FindChunk("crep", major, minor) || major != 1 || minor != 0) {
        if (uberWriter)
            uberWriter->WriteInt(0);
        LogWrite(LOG_ERROR, "CollisionRepresentation", "Load", "Failed to load collision rep: %s",
                 fileName.c_str());
        return false;
    }
    ChunkRecordReader in(reader);
    std::string name;
    if (!in.ReadText(name) || !AsciiEqualsNoCase(name, m_name.Text())) {
        if (uberWriter)
            uberWriter->WriteInt(0);
        return false;
    }
    int32_t count = 0;
    bool read = in.ReadInt32(count) && count >= 0;
    // Rejects an impossible count before any primitive is read: 100 primitives need at least 2900
    // bytes. The constant is 64 bits wide, so the product can't overflow for any 32-bit count.
    if (read && count * kMinimumRecordSize > reader.Cursor().Remaining()) {
        LogWrite(LOG_ERROR, "CollisionRepresentation", "Load", "%s: %d primitives can't fit in the chunk",
                 fileName.c_str(), count);
        read = false;
    } else if (read) {
        read = ReadPrimitives(in, count, "Load");
    } else {
        // Reached both when the count can't be read and when it is negative.
        LogWrite(LOG_ERROR, "CollisionRepresentation", "Load", "%s: primitive count is missing",
                 fileName.c_str());
    }
    reader.Release();
    if (!read) {
        if (uberWriter)
            uberWriter->WriteInt(0);
        return false;
    }
    // Written only after all primitives were read, so the uber data never gets a partial record.
    // Walking m_index rather than the map keeps file order and repeated names, and makes the
    // number of records match count.
    if (uberWriter) {
        UberRecordWriter out(*uberWriter);
        out.WriteInt32(1);
        out.WriteText(name.c_str());
        out.WriteInt32(count);
        for (CollisionPrimitive* primitive : m_index)
            primitive->Write(out, nullptr);
    }
    return true;
}

bool CollisionRepresentation::LoadFromUber(UberMeshReader& reader)
{
    Clear();
    UberRecordReader in(reader);
    int32_t presence = 0;
    std::string name;
    int32_t count = 0;
    if (!in.ReadInt32(presence)) {
        LogWrite(LOG_ERROR, "CollisionRepresentation", "LoadFromUber", "%s: uber record is missing",
                 m_name.Text());
        return false;
    }
    // Presence 0 is what Load writes for a file it could not use, so this is an expected outcome
    // and is not logged. The representation was emptied above.
    if (presence == 0)
        return false;
    if (!in.ReadText(name) || !in.ReadInt32(count) || count < 0) {
        LogWrite(LOG_ERROR, "CollisionRepresentation", "LoadFromUber", "%s: uber record is damaged",
                 m_name.Text());
        return false;
    }
    return ReadPrimitives(in, count, "LoadFromUber");
}

CollisionPrimitive* CollisionRepresentation::Find(InternedName primitiveName) const
{
    const auto found = m_primitives.find(primitiveName);
    return found != m_primitives.end() ? found->second : nullptr;
}

// Returns false for an unknown name and for a primitive that has no sphere; centre and radius are
// then left as the caller had them.
bool CollisionRepresentation::GetSphereInfo(InternedName primitiveName, Vector3d& centre, float& radius) const
{
    const CollisionPrimitive* primitive = Find(primitiveName);
    const CollisionSphere* sphere = primitive ? primitive->GetSphere() : nullptr;
    if (!sphere)
        return false;
    centre = sphere->centre;
    radius = sphere->radius;
    return true;
}

bool CollisionRepresentation::GetBoxInfo(InternedName primitiveName, Vector3d& minimum, Vector3d& maximum,
                                         int32_t angles[3], Vector3d& centre) const
{
    const CollisionPrimitive* primitive = Find(primitiveName);
    if (!primitive)
        return false;
    minimum = primitive->bounds.minimum;
    maximum = primitive->bounds.maximum;
    // Taken from the primitive's own bounds before an oriented box replaces minimum and maximum
    // with local ones. Bounds from (0,0,0) to (4,2,2) give (2,1,1), and that centre stays even
    // when the box's local bounds are returned.
    centre = (minimum + maximum).Scaled(0.5f);
    angles[0] = 0;
    angles[1] = 1;
    angles[2] = 2;
    if (const CollisionOrientedBox* box = primitive->GetOrientedBox()) {
        minimum = box->localBounds.minimum;
        maximum = box->localBounds.maximum;
        box->transform.GetAngles(angles[0], angles[1], angles[2]);
    }
    return true;
}

void CollisionRepresentation::Render(const Matrix& transform, int32_t highlight) const
{
    // Counts in the same map order as GetPrimitiveNames, so the highlighted number is also that
    // name's index there. A highlight of -1 matches none.
    int32_t number = 0;
    for (const auto& [name, primitive] : m_primitives) {
        uint32_t colour = number == highlight ? kGreen : kWhite;
        // Tested after the highlight, so red wins over green for this box.
        if (primitive->type == kCollisionOrientedBox && AsciiEqualsNoCase(name.Text(), "cdbox0"))
            colour = kRed;
        primitive->Render(transform, colour);
        ++number;
    }
}

int32_t CollisionRepresentation::GetPrimitiveNames(const char** names, int32_t capacity) const
{
    int32_t written = 0;
    for (const auto& [name, primitive] : m_primitives) {
        // A capacity of zero or less stops here before the first write, and names is not touched.
        if (written >= capacity)
            break;
        names[written++] = name.Text();
    }
    return written;
}

void CollisionRepresentation::Report(std::string& text) const
{
    char line[512];
    // snprintf cuts a very long name to what the buffer holds instead of running past it.
    std::snprintf(line, sizeof(line), "Crep: %s contains %d primitives.\r\n", m_name.Text(),
                  PrimitiveCount());
    text += line;
    // Numbers in the report start at 1, while Render's highlight starts at 0.
    int32_t position = 1;
    for (const auto& [name, primitive] : m_primitives)
        primitive->Report(position++, text);
}

// Looks the material up on the first call only and keeps the answer even when it is null. The
// material therefore has to be available before the first emit, or this representation goes on
// emitting with a null stairs handle.
EngineHandle* CollisionRepresentation::Stairs()
{
    if (!m_stairsLocated) {
        m_stairsLocated = true;
        MaterialFactory* factory = MaterialFactory::Get();
        Material* material = factory ? factory->GetMaterial(InternedName("stairs")) : nullptr;
        m_stairs = material ? material->GetHandle() : nullptr;
    }
    return m_stairs;
}

// A loaded representation uses m_index, which also holds primitives whose name a later record took
// over. One built with Add has no m_index entries, so the map supplies the order.
std::vector<const CollisionPrimitive*> CollisionRepresentation::EmitOrder() const
{
    std::vector<const CollisionPrimitive*> order;
    if (m_loaded) {
        order.assign(m_index.begin(), m_index.end());
    } else {
        order.reserve(m_primitives.size());
        for (const auto& [name, primitive] : m_primitives)
            order.push_back(primitive);
    }
    return order;
}

void CollisionRepresentation::EmitPrimitives(const Matrix& transform, const Vector3d& scale,
                                             GeometryCallback& receiver, uintptr_t user1, uintptr_t user2)
{
    EngineHandle* stairs = Stairs();
    for (const CollisionPrimitive* primitive : EmitOrder())
        primitive->Emit(transform, scale, receiver, stairs, user1, user2);
}

void CollisionRepresentation::EmitPrimitivesTransformed(const Matrix& world, const Matrix& local,
                                                        GeometryCallback& receiver, uintptr_t user1,
                                                        uintptr_t user2)
{
    EngineHandle* stairs = Stairs();
    Matrix combined;
    // local is the first factor and world the second, matching the order in which they apply. It
    // is computed once here and shared by all primitives.
    Matrix::Multiply(local, world, combined);
    if (m_loaded) {
        // The position fills the low eight bits and user2 moves above it: user2 5 at position 3
        // gives 1283. A receiver can split the two again only for positions 0 to 255.
        for (size_t position = 0; position < m_index.size(); ++position)
            m_index[position]->EmitTransformed(world, local, combined, receiver, stairs, user1,
                                               (user2 << 8) | position);
        return;
    }
    // Without a file order there is no position to send, so user2 goes through unshifted.
    for (const auto& [name, primitive] : m_primitives)
        primitive->EmitTransformed(world, local, combined, receiver, stairs, user1, user2);
}
