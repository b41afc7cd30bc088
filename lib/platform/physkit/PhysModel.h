// A collision model: one geometry placed in the world, either fixed or riding on a body.
#pragma once

#include "platform/physkit/PhysMatrix.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct dxGeom;

namespace platform {

class PhysBody;
class PhysGeometry;

// Made by the universe from a geometry and a transform, outside the collision space until inserted. A model
// without a body is fixed: it stays at its transform and only bodies collide with it. A model on a body sits
// at a transform relative to the body's frame. A frozen model stays in the space and collides as before, but
// never with another frozen model (the models of resting bodies and the fixed world do not meet each other).
// An aggregate model is one ODE shape per element, each riding with the model; a contact names the touched
// element.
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
    // The pose relative to the body's frame given when the model was set on its body.
    const PhysMatrix& Relative() const { return m_relative; }

    // After every step, and when set, the model's world pose is written to the destination (null: nowhere),
    // and each element's world pose to its own.
    void SetTransformDestination(PhysMatrix* destination);
    // False, with a diagnostic, for an element the model does not have.
    bool SetElementDestination(int element, PhysMatrix* destination);

    // The world centre and radius of a sphere that holds the model.
    void BoundingSphere(PhysVector& centre, float& radius) const;

    void SetMaterial(int material) { m_material = material; }
    int Material() const { return m_material; }

    // The collision group (0: none) and the group the model is confined to (0: none), set through the
    // universe.
    uint32_t Group() const { return m_group; }
    uint32_t ConfinedTo() const { return m_confinedTo; }

    void SetUserData(void* data) { m_userData = data; }
    void* UserData() const { return m_userData; }

    void Freeze();
    void Unfreeze();
    bool IsFrozen() const { return m_frozen; }

private:
    friend class PhysUniverse;
    friend class PhysBody;

    // Puts every ODE shape where the model and its geometry say.
    void PlaceShapes();
    void WriteDestinations() const;
    bool HasDestinations() const { return m_destination || !m_elementDestinations.empty(); }
    // The element of an aggregate model that an ODE shape stands for; -1 for other models.
    int ElementOf(const dxGeom* shape) const;

    // One ODE shape, or one per element of an aggregate.
    std::vector<dxGeom*> m_shapes;
    PhysGeometry* m_geometry = nullptr;
    PhysBody* m_body = nullptr;
    PhysMatrix m_pose = PhysMatrix::Identity();
    PhysMatrix m_relative = PhysMatrix::Identity();
    PhysMatrix* m_destination = nullptr;
    std::vector<PhysMatrix*> m_elementDestinations;
    void* m_userData = nullptr;
    int m_material = 0;
    bool m_inSpace = false;
    bool m_frozen = false;
    uint32_t m_group = 0;
    uint32_t m_confinedTo = 0;
    // The models whose pair switch with this one differs from what the groups say, in address order (kept on
    // both sides). Mostly empty: a model's switches are its group's.
    std::vector<PhysModel*> m_exceptions;
    size_t m_slot = 0;
};

} // namespace platform
