// A collision model: one geometry placed in the world, either fixed or riding on a body.
#pragma once

#include "platform/physkit/PhysMatrix.h"

#include <cstddef>
#include <cstdint>
#include <unordered_set>

struct dxGeom;

namespace platform {

class PhysBody;
class PhysGeometry;

// Made by the universe from a geometry and a transform, outside the collision space until inserted. A model
// without a body is fixed: it stays at its transform and only bodies collide with it. A frozen model takes
// part in no collision until it is unfrozen.
class PhysModel {
public:
    PhysGeometry* Geometry() const { return m_geometry; }
    PhysBody* Body() const { return m_body; }
    bool IsFixed() const { return m_body == nullptr; }
    bool IsInSpace() const { return m_inSpace; }

    // Places a fixed model (a model on a body moves with its body); a transform that is not finite is refused
    // with a diagnostic.
    void SetTransform(const PhysMatrix& transform);
    // The model's world pose.
    PhysMatrix Transform() const;

    void SetMaterial(int material) { m_material = material; }
    int Material() const { return m_material; }

    void SetUserData(void* data) { m_userData = data; }
    void* UserData() const { return m_userData; }

    void Freeze();
    void Unfreeze();
    bool IsFrozen() const { return m_frozen; }

private:
    friend class PhysUniverse;

    dxGeom* m_geom = nullptr;
    PhysGeometry* m_geometry = nullptr;
    PhysBody* m_body = nullptr;
    void* m_userData = nullptr;
    int m_material = 0;
    bool m_inSpace = false;
    bool m_frozen = false;
    // Models this one does not collide with (kept on both sides).
    std::unordered_set<PhysModel*> m_disabledWith;
    size_t m_slot = 0;
};

} // namespace platform
