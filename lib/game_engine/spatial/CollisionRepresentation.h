// The simplified collision shape of a mesh system: a named set of primitives that stands in for its triangles
// when collision geometry is gathered, built from authored triangles and kept in its ".crp" file.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/spatial/CollisionPrimitive.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GeometryCallback;
class MeshRecordReader;
class UberMeshReader;
class UberMeshWriter;

// Primitives are kept by name, ordered by the interned name's pointer; a loaded representation also keeps
// them in file order, the order the emit operations then walk.
class CollisionRepresentation {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Collisionrepresentation;

    // An empty representation under the mesh system's name (or the name given for building).
    explicit CollisionRepresentation(InternedName name);
    ~CollisionRepresentation();
    CollisionRepresentation(const CollisionRepresentation&) = delete;
    CollisionRepresentation& operator=(const CollisionRepresentation&) = delete;

    EngineHandle* GetHandle() { return &m_handle; }
    InternedName GetName() const { return m_name; }
    // The file it is saved to and loaded from: the name followed by ".crp".
    std::string GetFileName() const;

    // Adds one triangle to the named primitive, creating it unbuilt when absent; false when the primitive is
    // built already and takes no more.
    bool Add(InternedName primitiveName, const Vector3d& a, const Vector3d& b, const Vector3d& c);
    // As Add, then the primitive's builder takes the transform (an oriented box is fitted in its space).
    bool Add(InternedName primitiveName, const Vector3d& a, const Vector3d& b, const Vector3d& c,
             const Matrix& transform);
    // Builds every primitive and writes the ".crp" file, its geometry transformed when a transform is given.
    // False, writing nothing, without primitives; false when the file can't be created.
    bool Save(const Matrix* transform);
    // Reads the ".crp" file (chunk "crep" 1.0 carrying this name in any letter case), copying what it reads
    // to the uber writer when one is given (presence 0 when nothing was read). False, and empty, when the
    // chunk is missing or old (logged), carries another name, or is damaged (logged).
    bool Load(UberMeshWriter* uberWriter);
    // Reads the uber form; false, and empty, when it holds none or is damaged (logged).
    bool LoadFromUber(UberMeshReader& reader);

    CollisionPrimitive* Find(InternedName primitiveName) const;
    bool GetSphereInfo(InternedName primitiveName, Vector3d& centre, float& radius) const;
    // Bounds, angles 0, 1, 2 and the bounds' midpoint; an oriented box gives its local bounds and the
    // angles of its rotation instead.
    bool GetBoxInfo(InternedName primitiveName, Vector3d& minimum, Vector3d& maximum, int32_t angles[3],
                    Vector3d& centre) const;
    // Debug wire shapes: green for the primitive numbered highlight (in name order, from 0), white for the
    // others; an oriented box named "cdbox0" always red.
    void Render(const Matrix& transform, int32_t highlight) const;
    int32_t PrimitiveCount() const { return static_cast<int32_t>(m_primitives.size()); }
    // The primitive names in name order, at most capacity of them; returns how many were written.
    int32_t GetPrimitiveNames(const char** names, int32_t capacity) const;
    void Report(std::string& text) const;

    // Every primitive to the receiver under the transform, sizes scaled.
    void EmitPrimitives(const Matrix& transform, const Vector3d& scale, GeometryCallback& receiver,
                        uintptr_t user1, uintptr_t user2);
    // Every primitive under local then world, unscaled; a loaded representation sends (user2 << 8) | the
    // primitive's position as the second user word.
    void EmitPrimitivesTransformed(const Matrix& world, const Matrix& local, GeometryCallback& receiver,
                                   uintptr_t user1, uintptr_t user2);

private:
    void Clear();
    bool AddTriangle(InternedName primitiveName, const Vector3d& a, const Vector3d& b, const Vector3d& c,
                     const Matrix* transform);
    bool ReadPrimitives(MeshRecordReader& in, int32_t count, const char* source);
    EngineHandle* Stairs();
    // The primitives in the order the emit operations walk them.
    std::vector<const CollisionPrimitive*> EmitOrder() const;

    InternedName m_name;
    std::map<InternedName, CollisionPrimitive*> m_primitives;
    int32_t m_count = 0;                      // records read from a file
    std::vector<CollisionPrimitive*> m_index; // file order; only for a loaded representation
    bool m_loaded = false;
    EngineHandle m_handle;
    std::vector<std::unique_ptr<CollisionPrimitive>> m_owned;
    EngineHandle* m_stairs = nullptr;
    bool m_stairsLocated = false;
};
