// One named shape of a collision representation: its type, bounds and shape record, the builder it grows
// from, and its stored record.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/AABB.h"
#include "game_engine/mesh/TriangleList.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class GeometryCallback;
class MeshRecordReader;
class MeshRecordWriter;
struct EngineHandle;

enum CollisionPrimitiveType : int32_t {
    kCollisionSphere = 0,
    kCollisionBox = 1,
    kCollisionCylinder = 2,
    kCollisionTriangleList = 3,
    kCollisionNull = 4,    // a name without a shape
    kCollisionUnbuilt = 5, // still taking triangles; never stored
    kCollisionOrientedBox = 6,
};

struct CollisionSphere {
    Vector3d centre;
    float radius = 0.0f;
    float radiusSquared = 0.0f;
    int32_t words[2] = {0, 0}; // carried as held
};

// Stands on its base point (the centre of the bottom face); the axis is always z.
struct CollisionCylinder {
    Vector3d base;
    float height = 0.0f;
    float radius = 0.0f;
    float radiusSquared = 0.0f;
    int32_t words[2] = {0, 0}; // carried as held
};

// A box in its own space under a transform (rotation rows, translation in the last row).
struct CollisionOrientedBox {
    Matrix transform;
    AABB localBounds;
    int32_t words[2] = {0, 0}; // carried as held
};

// The shape of an unbuilt primitive: the points of every triangle added, in the order received.
struct CollisionPrimitiveBuilder {
    int32_t kind = kCollisionBox;
    AABB bounds;
    std::vector<Vector3d> points;
    Matrix transform; // identity until an Add with a transform replaces it
};

class CollisionPrimitive {
public:
    // The shape a name makes by its first five characters: "cdsph" sphere, "cdbox" oriented box, "cdcyl"
    // cylinder, "cdtri" triangle list, "cdnul" null; any other name a box.
    static int32_t KindFromName(const char* name);

    // An unbuilt primitive with an empty builder of the kind its name makes.
    CollisionPrimitive(InternedName name, int32_t number);
    // Reads one stored record; null when it is damaged or cut short (failure says why). Types other than
    // 0-4 and 6 are refused.
    static std::unique_ptr<CollisionPrimitive> Read(MeshRecordReader& in, int32_t number,
                                                    const char*& failure);

    // Adds one triangle's points to the builder, which then takes the transform when one is given; false for
    // a built primitive, which takes no more.
    bool Add(const Vector3d& a, const Vector3d& b, const Vector3d& c, const Matrix* transform);
    // Fits the shape to the points received and drops the builder; a built primitive stays as it is.
    void Build();
    // Writes the record; with a transform the geometry is written transformed (and an oriented box's
    // translation is moved in the held record itself).
    void Write(MeshRecordWriter& out, const Matrix* transform);

    // The shape handed to a receiver: under transform with scale, or under local then world unscaled.
    void Emit(const Matrix& transform, const Vector3d& scale, GeometryCallback& receiver,
              EngineHandle* stairs, uintptr_t user1, uintptr_t user2) const;
    void EmitTransformed(const Matrix& world, const Matrix& local, const Matrix& combined,
                         GeometryCallback& receiver, EngineHandle* stairs, uintptr_t user1,
                         uintptr_t user2) const;
    void Render(const Matrix& transform, uint32_t colour) const;
    // The type line and the type's details of the report.
    void Report(int32_t position, std::string& text) const;

    const CollisionSphere* GetSphere() const { return std::get_if<CollisionSphere>(&m_shape); }
    const AABB* GetBox() const { return std::get_if<AABB>(&m_shape); }
    const CollisionCylinder* GetCylinder() const { return std::get_if<CollisionCylinder>(&m_shape); }
    // Null for a triangle list read with no triangles.
    const TriangleList* GetTriangleList() const;
    const CollisionOrientedBox* GetOrientedBox() const { return std::get_if<CollisionOrientedBox>(&m_shape); }
    // The builder while the primitive is unbuilt, else null.
    CollisionPrimitiveBuilder* GetBuilder();
    const CollisionPrimitiveBuilder* GetBuilder() const;

    InternedName name;
    int32_t type = kCollisionUnbuilt;
    AABB bounds;        // all zero until built or read
    int32_t number = 0; // position in the file, or the count of primitives when it was added

private:
    CollisionPrimitive() = default;

    std::variant<std::monostate, CollisionSphere, AABB, CollisionCylinder, std::unique_ptr<TriangleList>,
                 CollisionOrientedBox, std::unique_ptr<CollisionPrimitiveBuilder>>
        m_shape;
};
