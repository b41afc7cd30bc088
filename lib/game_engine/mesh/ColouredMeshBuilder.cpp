// Building and saving vertex-coloured mesh systems.
#include "game_engine/mesh/ColouredMeshBuilder.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/spatial/MeshItemDescription.h"
#include "platform/sys/FileSystem.h"
#include "utils/InternedName.h"

// Builds one mesh system at a time out of flat coloured quads and writes it to disk through the
// engine. Begin opens the handle that Quad, Box and Item add to, and End saves and releases it;
// outside that pair those calls do nothing. The collision handle is made by the first quad that
// names a primitive, so it exists only while a system is open. Both handles belong to the builder
// until End or the destructor releases them.
ColouredMeshBuilder::~ColouredMeshBuilder()
{
    if (m_collision != nullptr)
        m_engine.ReleaseCollisionRepresentation(m_collision);
    if (m_open != nullptr)
        m_engine.ReleaseMeshSystem(m_open);
}

bool ColouredMeshBuilder::Begin(const std::string& name, bool withPortalSystem)
{
    if (m_open != nullptr)
        return false;
    m_name = name;
    // Cleared so that an object chosen for an earlier system does not carry over; SetObject
    // therefore has to follow Begin.
    m_object.clear();
    m_open = m_engine.CreateMeshSystem(InternedName(name.c_str()), withPortalSystem);
    return m_open != nullptr;
}

void ColouredMeshBuilder::Quad(const char* material, const Vector3d corners[4], uint32_t colour,
                               const char* primitive)
{
    if (m_open == nullptr)
        return;
    if (primitive != nullptr) {
        if (m_collision == nullptr)
            m_collision = m_engine.CreateCollisionRepresentation(InternedName(m_name.c_str()));
        const InternedName name(primitive);
        m_engine.AddToCollisionRepresentation(m_collision, name, corners[0], corners[1], corners[2]);
        m_engine.AddToCollisionRepresentation(m_collision, name, corners[0], corners[2], corners[3]);
    }
    LitVertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = LitVertex{corners[i].x, corners[i].y, corners[i].z, colour, 0.0f, 0.0f};
    const char* object = m_object.empty() ? m_name.c_str() : m_object.c_str();
    m_engine.AddTri(m_open, object, material, VertexFormat::kLit, &v[0], &v[1], &v[2]);
    m_engine.AddTri(m_open, object, material, VertexFormat::kLit, &v[0], &v[2], &v[3]);
}

void ColouredMeshBuilder::SetObject(const char* object)
{
    m_object = object != nullptr ? object : "";
}

void ColouredMeshBuilder::Box(const char* material, const Vector3d& low, const Vector3d& high,
                              uint32_t colour, const char* primitive)
{
    // Bit 0 of i picks high x, bit 1 high y, bit 2 high z: corner 5 (binary 101) is high x, low y,
    // high z.
    const auto at = [&](int i) {
        return Vector3d{(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z};
    };
    // Each row goes round the rim of its face, neighbours differing in one bit, because Quad
    // splits along corners 0 and 2. In the order 0, 1, 2, 3 the two triangles would overlap and
    // leave part of the face open.
    static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& face : kFaces) {
        const Vector3d corners[4] = {at(face[0]), at(face[1]), at(face[2]), at(face[3])};
        const Vector3d reversed[4] = {corners[3], corners[2], corners[1], corners[0]};
        Quad(material, corners, colour, primitive);
        // No primitive here, or each face would enter the collision representation twice.
        Quad(material, reversed, colour);
    }
}

void ColouredMeshBuilder::Item(const char* name, const char* baseName, const Vector3d& at)
{
    if (m_open == nullptr)
        return;
    MeshItemDescription item;
    item.name = name;
    item.baseName = baseName;
    // Parented by the system itself: the outside.
    item.nodeParent = m_name.c_str();
    item.matrix.SetIdentity();
    item.matrix.m[3][0] = at.x;
    item.matrix.m[3][1] = at.y;
    item.matrix.m[3][2] = at.z;
    m_engine.AddMeshItem(m_open, &item);
}

bool ColouredMeshBuilder::End()
{
    if (m_open == nullptr)
        return false;
    const bool withCollision = m_collision != nullptr;
    // A failed collision save does not stop the mesh save below, but it still makes the result
    // false.
    bool saved = !withCollision || m_engine.SaveCollisionRepresentation(m_collision, nullptr);
    // With the triangle tree, as map meshes have it: rays, decals, shadows and the ground query walk it.
    saved = m_engine.SaveMeshSystem(m_open, withCollision, 1) && saved;
    if (withCollision)
        m_engine.ReleaseCollisionRepresentation(m_collision);
    m_engine.ReleaseMeshSystem(m_open);
    // Nulled so that the destructor does not release them again and Begin accepts another name.
    m_collision = nullptr;
    m_open = nullptr;
    return saved && platform::IsRegularFile(m_name + ".msh");
}
