// The universe over ODE: object lifetimes and limits, pair switches, the collision stage and the step.
#include "platform/physkit/PhysUniverse.h"

#include "platform/physkit/PhysDiagnostics.h"
#include "platform/physkit/PhysOdeConvert.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace platform {

namespace {

// Contact points asked of ODE for one pair of models.
constexpr int kContactsPerPair = 8;

// FLT_MAX and anything above it mean unlimited friction and become ODE's infinity; a value such as
// 0.8 passes through unchanged.
dReal FrictionLimit(float friction)
{
    return friction >= FLT_MAX ? dInfinity : static_cast<dReal>(friction);
}

// ODE reads the optional members of the surface according to the bits in mode, so each effect
// below sets its bit together with its value. A softness, restitution or slip of zero or less
// leaves its bit clear.
void ApplyParams(const PhysContactParams& params, dSurfaceParameters& surface)
{
    // Each member set in turn: clearing the record as a whole costs more, and this runs per contact kept.
    surface.mode = 0;
    surface.mu = surface.mu2 = 0;
    surface.rho = surface.rho2 = surface.rhoN = 0;
    surface.bounce = surface.bounce_vel = 0;
    surface.soft_erp = surface.soft_cfm = 0;
    surface.motion1 = surface.motion2 = surface.motionN = 0;
    surface.slip1 = surface.slip2 = 0;
    switch (params.Type()) {
    case kPhysContactFrictionless:
        surface.mu = 0;
        break;
    case kPhysContactFriction1D:
        surface.mu = FrictionLimit(params.Friction());
        break;
    default:
        // Without dContactMu2 ODE uses mu for both friction directions; with it, the secondary
        // direction takes its own limit from mu2.
        surface.mode |= dContactMu2;
        surface.mu = FrictionLimit(params.Friction());
        surface.mu2 = FrictionLimit(params.SecondaryFriction());
        break;
    }
    if (params.Softness() > 0.0f) {
        surface.mode |= dContactSoftCFM;
        surface.soft_cfm = params.Softness();
    }
    if (params.Restitution() > 0.0f) {
        surface.mode |= dContactBounce;
        surface.bounce = params.Restitution();
        // A threshold of 0 lets a contact bounce however slowly the bodies meet.
        surface.bounce_vel = 0;
    }
    if (params.PrimarySlip() > 0.0f) {
        surface.mode |= dContactSlip1;
        surface.slip1 = params.PrimarySlip();
    }
    if (params.SecondarySlip() > 0.0f) {
        surface.mode |= dContactSlip2;
        surface.slip2 = params.SecondarySlip();
    }
}

// ODE takes shape sizes from a small positive value to a large one; anything else (negative, zero, not a
// number, infinite) is brought into that range with a diagnostic.
dReal ShapeSize(float size)
{
    constexpr float kSmallest = 1e-6f;
    constexpr float kLargest = 1e6f;
    // A value that is not a number fails both comparisons here and the one below, so it ends as
    // the smallest size. A size of -3 also becomes 1e-6, and infinity becomes 1e6.
    if (size >= kSmallest && size <= kLargest)
        return size;
    const float safe = size > kLargest ? kLargest : kSmallest;
    PhysDiagnostic("PhysUniverse::CreateModel: Shape size %g not valid - using %g.\n", size, safe);
    return safe;
}

} // namespace

// Takes ownership and records the object's index in m_slot, which lets Owns and Drop find it
// without a search. The returned pointer stays good while the list grows, because the list moves
// its unique_ptrs and not the objects.
template <typename T> T* PhysUniverse::Adopt(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> object)
{
    object->m_slot = list.size();
    list.push_back(std::move(object));
    return list.back().get();
}

// Checks that the slot the object claims really holds it, in constant time however long the list
// is. The object's own m_slot is read for this, so the pointer must be null or point at a live
// object. Null and objects of another universe are reported under the operation's name.
template <typename T>
bool PhysUniverse::Owns(const std::vector<std::unique_ptr<T>>& list, const T* object, const char* operation)
{
    if (object && object->m_slot < list.size() && list[object->m_slot].get() == object)
        return true;
    PhysDiagnostic("PhysUniverse::%s: Not an object of this universe.\n", operation);
    return false;
}

// Destroys the object and fills its place with the last one, so removal costs the same for a list
// of any length but does not keep the order. Dropping slot 1 of four objects moves the one in slot
// 3 to slot 1 and corrects its m_slot.
template <typename T> void PhysUniverse::Drop(std::vector<std::unique_ptr<T>>& list, T* object)
{
    // Copied out first, because the move assignment below destroys the object that holds it.
    const size_t slot = object->m_slot;
    if (slot + 1 != list.size()) {
        list[slot] = std::move(list.back());
        list[slot]->m_slot = slot;
    }
    list.pop_back();
}

PhysUniverse::PhysUniverse(const PhysUniverseSizes& sizes) : m_sizes(sizes), m_materials(sizes.materials)
{
    PhysInitOde();
    m_world = dWorldCreate();
    m_space = dSweepAndPruneSpaceCreate(nullptr, dSAP_AXES_XYZ);
    // With cleanup off, destroying the space leaves the shapes alone; they belong to the models,
    // and the destructor destroys them itself.
    dSpaceSetCleanup(m_space, 0);
    m_contactJoints = dJointGroupCreate(0);
    dWorldSetAutoDisableFlag(m_world, 0);
    ReserveContactStorage();
}

// The order follows who refers to whom. Joints go while their ODE world still exists, and shapes
// go before the mesh data they point to. The ODE bodies are not destroyed one by one here, since
// dWorldDestroy frees those still in the world.
PhysUniverse::~PhysUniverse()
{
    m_joints.clear();
    for (auto& model : m_models)
        for (dxGeom* shape : model->m_shapes)
            dGeomDestroy(shape);
    m_models.clear();
    m_bodies.clear();
    for (auto& geometry : m_geometries)
        if (geometry->m_meshData)
            dGeomTriMeshDataDestroy(geometry->m_meshData);
    m_geometries.clear();
    dJointGroupDestroy(m_contactJoints);
    dSpaceDestroy(m_space);
    dWorldDestroy(m_world);
}

void PhysUniverse::SetGravity(float x, float y, float z)
{
    dWorldSetGravity(m_world, x, y, z);
}

// The values are only stored here; Step hands epsilon to ODE as its CFM and gamma as its ERP
// before every step, so a change takes effect at the next one.
void PhysUniverse::SetSolverParameters(float epsilon, float gamma)
{
    m_epsilon = epsilon;
    m_gamma = gamma;
}

void PhysUniverse::SetAutoDisable(bool on)
{
    // Kept as well as passed on, because CreateBody gives the setting to new bodies and Step uses
    // it to decide whether accelerations are watched.
    m_autoDisable = on;
    dWorldSetAutoDisableFlag(m_world, on ? 1 : 0);
    for (auto& body : m_bodies)
        dBodySetAutoDisableFlag(body->m_body, on ? 1 : 0);
}

// The two velocity thresholds are squared speeds, so 0.04 reaches ODE as 0.2; negative values and
// those that are not numbers count as 0. The acceleration thresholds are not given to ODE:
// KeepAwakeWhileAccelerating compares against them after the step.
void PhysUniverse::SetAutoDisableThresholds(float linearVelocity, float acceleration, float angularVelocity,
                                            float angularAcceleration)
{
    // ODE squares the speeds it is given.
    dWorldSetAutoDisableLinearThreshold(m_world, std::sqrt(std::fmax(linearVelocity, 0.0f)));
    dWorldSetAutoDisableAngularThreshold(m_world, std::sqrt(std::fmax(angularVelocity, 0.0f)));
    m_accelerationThreshold = acceleration;
    m_angularAccelerationThreshold = angularAcceleration;
    // Every ODE body carries its own copy of the thresholds, so those that exist already have to
    // be set back to the world's new defaults.
    for (auto& body : m_bodies)
        dBodySetAutoDisableDefaults(body->m_body);
}

// Sets how many contacts a step may keep; a negative number counts as 0, with which no contact is
// kept. The storage is laid out anew and the last step's contact count is reset, so this must not
// be called from a contact callback, while a step is filling that storage.
void PhysUniverse::SetContactBufferSize(int contacts)
{
    m_contactBufferSize = contacts > 0 ? contacts : 0;
    ReserveContactStorage();
}

PhysGeometry* PhysUniverse::CreateBox(float sizeX, float sizeY, float sizeZ)
{
    // The sizes are taken as given; CreateShape brings them into ODE's range when a model is made
    // from the geometry.
    return Adopt(m_geometries, std::make_unique<PhysGeometry>(kPhysBox, sizeX, sizeY, sizeZ));
}

PhysGeometry* PhysUniverse::CreateSphere(float radius)
{
    return Adopt(m_geometries, std::make_unique<PhysGeometry>(kPhysSphere, radius, 0.0f, 0.0f));
}

PhysGeometry* PhysUniverse::CreateCylinder(float radius, float height)
{
    return Adopt(m_geometries, std::make_unique<PhysGeometry>(kPhysCylinder, radius, height, 0.0f));
}

PhysGeometry* PhysUniverse::CreateTriangleList(float extentX, float extentY, float extentZ)
{
    return Adopt(m_geometries, std::make_unique<PhysGeometry>(kPhysTriangleList, extentX, extentY, extentZ));
}

// Replaces all triangles of the list and rebuilds its ODE mesh, also under models that already use
// it. A null pointer or a count of zero or less empties the list.
void PhysUniverse::SetTriangles(PhysGeometry* list, const PhysTriangle* triangles, int count)
{
    if (!Owns(m_geometries, list, "SetTriangles"))
        return;
    if (list->m_kind != kPhysTriangleList) {
        PhysDiagnostic("PhysUniverse::SetTriangles: The geometry is not a triangle list.\n");
        return;
    }
    list->m_triangles.clear();
    for (int i = 0; triangles && i < count; ++i) {
        bool finite = true;
        for (const PhysVector& corner : triangles[i].corners)
            finite = finite && std::isfinite(corner.x) && std::isfinite(corner.y) && std::isfinite(corner.z);
        // A triangle with a corner that is not finite is left out, and the later ones move up: if
        // the second of three is dropped, the third becomes index 1. Triangle numbers reported by
        // contacts follow this shortened list.
        if (finite)
            list->m_triangles.push_back(triangles[i]);
    }
    list->m_vertices.clear();
    list->m_indices.clear();
    for (const PhysTriangle& triangle : list->m_triangles) {
        for (const PhysVector& corner : triangle.corners) {
            // Corners are not shared between triangles. The index is the number of vertices stored
            // so far: for the first corner of the second triangle the array holds 9 floats, which
            // gives index 3.
            list->m_indices.push_back(static_cast<uint32_t>(list->m_vertices.size() / 3));
            list->m_vertices.insert(list->m_vertices.end(), {corner.x, corner.y, corner.z});
        }
    }
    // The models let go of the old mesh before it goes.
    dxTriMeshData* old = list->m_meshData;
    list->m_meshData = nullptr;
    if (!list->m_triangles.empty()) {
        list->m_meshData = dGeomTriMeshDataCreate();
        // ODE keeps pointers to these arrays instead of copying them, so m_vertices and m_indices
        // must not change or move while this mesh data is in use.
        dGeomTriMeshDataBuildSingle(list->m_meshData, list->m_vertices.data(), 3 * sizeof(float),
                                    static_cast<int>(list->m_vertices.size() / 3), list->m_indices.data(),
                                    static_cast<int>(list->m_indices.size()), 3 * sizeof(uint32_t));
    }
    RefreshTriangleShapes(*list);
    if (old)
        dGeomTriMeshDataDestroy(old);
}

void PhysUniverse::RefreshTriangleShapes(PhysGeometry& list)
{
    // Looking at the first shape is enough: a model of a triangle list has exactly one, and
    // AddAggregateElement does not let lists into aggregates.
    for (auto& model : m_models) {
        if (model->m_geometry != &list)
            continue;
        // ODE marks a shape with new mesh data dirty without telling its space, which then never takes the
        // new bounds: the shape leaves the space while its data changes and comes back after. ODE cannot test
        // a mesh without triangles, so while the list is empty the shape stays out.
        dxGeom* shape = model->m_shapes[0];
        if (dGeomGetSpace(shape))
            dSpaceRemove(m_space, shape);
        dGeomTriMeshSetData(shape, list.m_meshData);
        // m_inSpace says whether the model has been inserted, not whether its shape is in the
        // space. A model inserted while its list was empty therefore enters the space here once
        // triangles arrive.
        if (list.m_meshData && model->m_inSpace)
            dSpaceAdd(m_space, shape);
    }
}

PhysGeometry* PhysUniverse::CreateAggregate(int capacity)
{
    auto aggregate = std::make_unique<PhysGeometry>(kPhysAggregate, 0.0f, 0.0f, 0.0f);
    // A negative capacity counts as 0, and such an aggregate takes no elements.
    aggregate->m_capacity = capacity > 0 ? capacity : 0;
    return Adopt(m_geometries, std::move(aggregate));
}

int PhysUniverse::AddAggregateElement(PhysGeometry* aggregate, PhysGeometry* element,
                                      const PhysMatrix& relative)
{
    if (!Owns(m_geometries, aggregate, "AddAggregateElement") ||
        !Owns(m_geometries, element, "AddAggregateElement"))
        return -1;
    // The comparison relies on the order of the kinds: those up to kPhysCylinder count as plain
    // shapes, so a new kind's place in the enumeration decides whether it may go in.
    if (aggregate->m_kind != kPhysAggregate || element->m_kind > kPhysCylinder) {
        PhysDiagnostic("PhysUniverse::AddAggregateElement: Only plain shapes go into an aggregate.\n");
        return -1;
    }
    // Models build one shape per element when they are created, so an element added afterwards
    // would have no shape in them. The aggregate is therefore closed as soon as it is used.
    if (aggregate->m_users > 0 || static_cast<int>(aggregate->m_elements.size()) >= aggregate->m_capacity) {
        PhysDiagnostic("PhysUniverse::AddAggregateElement: The aggregate is in use or full (%d elements).\n",
                       aggregate->m_capacity);
        return -1;
    }
    aggregate->m_elements.push_back({element, relative});
    // The aggregate counts as a user of the element, which keeps DestroyGeometry from removing it
    // underneath.
    ++element->m_users;
    return static_cast<int>(aggregate->m_elements.size()) - 1;
}

void PhysUniverse::SetAggregateElementTransform(PhysGeometry* aggregate, int index,
                                                const PhysMatrix& relative)
{
    if (!Owns(m_geometries, aggregate, "SetAggregateElementTransform") ||
        aggregate->m_kind != kPhysAggregate || index < 0 ||
        index >= static_cast<int>(aggregate->m_elements.size()))
        return;
    // Unlike adding an element, moving one is allowed while models use the aggregate: the number
    // of shapes stays the same, and each such model only places them again.
    aggregate->m_elements[index].relative = relative;
    for (auto& model : m_models)
        if (model->m_geometry == aggregate)
            model->PlaceShapes();
}

void PhysUniverse::SetSphereRadius(PhysGeometry* sphere, float radius)
{
    if (!Owns(m_geometries, sphere, "SetSphereRadius") || sphere->m_kind != kPhysSphere)
        return;
    // The geometry remembers the radius as given, while the ODE shapes get the size brought into
    // range: a radius of 0 is stored as 0 but collides as 1e-6.
    sphere->m_dimensions[0] = radius;
    const dReal size = ShapeSize(radius);
    for (auto& model : m_models) {
        const PhysGeometry& geometry = *model->m_geometry;
        if (&geometry == sphere) {
            dGeomSphereSetRadius(model->m_shapes[0], size);
        } else if (geometry.m_kind == kPhysAggregate) {
            // Shape i of a model belongs to element i of its aggregate, since CreateModel makes
            // them in that order. The search goes on after a match because the same sphere may be
            // several elements.
            for (size_t i = 0; i < geometry.m_elements.size(); ++i)
                if (geometry.m_elements[i].geometry == sphere)
                    dGeomSphereSetRadius(model->m_shapes[i], size);
        }
    }
}

bool PhysUniverse::DestroyGeometry(PhysGeometry* geometry)
{
    if (!Owns(m_geometries, geometry, "DestroyGeometry"))
        return false;
    // The count covers both models and aggregates that hold this geometry as an element, so either
    // keeps it alive.
    if (geometry->m_users > 0) {
        PhysDiagnostic("PhysUniverse::DestroyGeometry: Geometry is used by %d models - not destroyed.\n",
                       geometry->m_users);
        return false;
    }
    // An aggregate gives up its hold on its elements, which may then be destroyed in their turn if
    // nothing else uses them.
    for (const PhysGeometry::Element& element : geometry->m_elements)
        --element.geometry->m_users;
    if (geometry->m_meshData)
        dGeomTriMeshDataDestroy(geometry->m_meshData);
    Drop(m_geometries, geometry);
    return true;
}

// Makes the ODE shape for one plain geometry, in no space; Insert is what adds it to the collision
// space. Aggregates do not come here as a whole, because CreateModel calls this once for each
// element.
dxGeom* PhysUniverse::CreateShape(const PhysGeometry& geometry)
{
    const dReal a = ShapeSize(geometry.Dimension(0));
    switch (geometry.Kind()) {
    case kPhysSphere:
        return dCreateSphere(nullptr, a);
    case kPhysCylinder: {
        const dReal height = ShapeSize(geometry.Dimension(1));
        return dCreateCylinder(nullptr, a, height);
    }
    case kPhysTriangleList:
        // The mesh data is null while the list has no triangles. Such a shape may exist but must
        // stay out of the space, which Insert and RefreshTriangleShapes see to.
        return dCreateTriMesh(nullptr, geometry.m_meshData, nullptr, nullptr, nullptr);
    default: {
        const dReal b = ShapeSize(geometry.Dimension(1));
        const dReal c = ShapeSize(geometry.Dimension(2));
        return dCreateBox(nullptr, a, b, c);
    }
    }
}

// Builds a model with one shape for a plain geometry or one per element for an aggregate. It
// starts without a body and outside the collision space, so it touches nothing until Insert is
// called. Returns null for a foreign geometry or when the model limit is reached.
PhysModel* PhysUniverse::CreateModel(PhysGeometry* geometry, const PhysMatrix& transform)
{
    if (!Owns(m_geometries, geometry, "CreateModel"))
        return nullptr;
    if (ModelCount() >= m_sizes.maxModels) {
        PhysDiagnostic("PhysUniverse::CreateModel: All %d collision models are in use.\n", m_sizes.maxModels);
        return nullptr;
    }
    auto model = std::make_unique<PhysModel>();
    if (geometry->Kind() == kPhysAggregate) {
        for (const PhysGeometry::Element& element : geometry->Elements())
            model->m_shapes.push_back(CreateShape(*element.geometry));
    } else {
        model->m_shapes.push_back(CreateShape(*geometry));
    }
    model->m_geometry = geometry;
    ++geometry->m_users;
    // NearCallback gets from an ODE shape back to its model through this pointer. It stays valid
    // after adoption, since moving the unique_ptr does not move the model.
    for (dxGeom* shape : model->m_shapes)
        dGeomSetData(shape, model.get());
    model->SetTransform(transform);
    return Adopt(m_models, std::move(model));
}

// Undoes every link to the model before freeing it: the space, its body's list of riders, the
// exception lists of other models and the geometry's use count. A link left behind would point at
// freed memory or keep the geometry from being destroyed.
void PhysUniverse::DestroyModel(PhysModel* model)
{
    if (!Owns(m_models, model, "DestroyModel"))
        return;
    Remove(model);
    if (model->m_body) {
        std::vector<PhysModel*>& riders = model->m_body->m_riders;
        riders.erase(std::remove(riders.begin(), riders.end(), model), riders.end());
    }
    // Goes through a copy, because SetException erases from the model's own list while the loop
    // runs.
    for (PhysModel* other : std::vector<PhysModel*>(model->m_exceptions))
        SetException(model, other, false);
    --model->m_geometry->m_users;
    for (dxGeom* shape : model->m_shapes)
        dGeomDestroy(shape);
    Drop(m_models, model);
}

void PhysUniverse::Insert(PhysModel* model)
{
    if (!Owns(m_models, model, "Insert") || model->m_inSpace)
        return;
    const bool emptyList = model->m_geometry->m_kind == kPhysTriangleList && !model->m_geometry->m_meshData;
    for (dxGeom* shape : model->m_shapes)
        if (!emptyList)
            dSpaceAdd(m_space, shape);
    // Set for an empty triangle list too, although its shape was held back, so that
    // RefreshTriangleShapes knows to add the shape later.
    model->m_inSpace = true;
}

void PhysUniverse::Remove(PhysModel* model)
{
    if (!Owns(m_models, model, "Remove") || !model->m_inSpace)
        return;
    // An inserted model may still have a shape outside the space, namely when its triangle list is
    // empty, so each shape is asked before it is removed.
    for (dxGeom* shape : model->m_shapes)
        if (dGeomGetSpace(shape))
            dSpaceRemove(m_space, shape);
    model->m_inSpace = false;
}

// Ties the model to a body at a relative pose, or with a null body leaves it fixed in the world.
// Pointers are checked before anything changes, so a refused call leaves the old link intact.
void PhysUniverse::SetBody(PhysModel* model, PhysBody* body, const PhysMatrix& relative)
{
    if (!Owns(m_models, model, "SetBody") || (body && !Owns(m_bodies, body, "SetBody")))
        return;
    // The model leaves its old body's list even when the new body is the same one; otherwise it
    // would be listed twice.
    if (model->m_body) {
        std::vector<PhysModel*>& riders = model->m_body->m_riders;
        riders.erase(std::remove(riders.begin(), riders.end(), model), riders.end());
    }
    if (!body) {
        // Keep the model where its body held it.
        const PhysMatrix pose = model->Transform();
        for (dxGeom* shape : model->m_shapes)
            dGeomSetBody(shape, nullptr);
        model->m_body = nullptr;
        model->m_relative = PhysMatrix::Identity();
        model->SetTransform(pose);
        return;
    }
    for (dxGeom* shape : model->m_shapes)
        dGeomSetBody(shape, body->m_body);
    model->m_body = body;
    model->m_relative = relative;
    body->m_riders.push_back(model);
    model->PlaceShapes();
}

namespace {

// What the groups say of a pair.
bool GroupsAllow(const PhysModel* a, const PhysModel* b)
{
    // Models of the same group do not collide with one another, but group 0 means no group, so two
    // models in group 0 pass this test.
    if (a->Group() != 0 && a->Group() == b->Group())
        return false;
    // Confinement must hold from both sides. If a is confined to group 2, b has to be in group 2,
    // and b's own confinement must be 0 or a's group.
    return (a->ConfinedTo() == 0 || a->ConfinedTo() == b->Group()) &&
           (b->ConfinedTo() == 0 || b->ConfinedTo() == a->Group());
}

} // namespace

// Records or clears the pair in both models' lists, so either one can answer for it. The lists are
// kept sorted by address and free of duplicates, which makes repeated calls harmless and lets
// IsException use a binary search.
void PhysUniverse::SetException(PhysModel* a, PhysModel* b, bool exception)
{
    for (auto [model, other] : {std::pair{a, b}, std::pair{b, a}}) {
        std::vector<PhysModel*>& list = model->m_exceptions;
        const auto at = std::lower_bound(list.begin(), list.end(), other);
        const bool listed = at != list.end() && *at == other;
        if (exception && !listed)
            list.insert(at, other);
        else if (!exception && listed)
            list.erase(at);
    }
}

bool PhysUniverse::IsException(const PhysModel* a, const PhysModel* b)
{
    // Looked up in the shorter list: most models have none.
    const std::vector<PhysModel*>& list =
        a->m_exceptions.size() <= b->m_exceptions.size() ? a->m_exceptions : b->m_exceptions;
    // The list belongs to one model of the pair, so the other model is the one to look for in it.
    const PhysModel* other = &list == &a->m_exceptions ? b : a;
    if (list.empty())
        return false;
    // Up to eight entries are simply scanned; longer lists are searched by halves, which depends
    // on the order that SetException keeps.
    if (list.size() <= 8)
        return std::find(list.begin(), list.end(), other) != list.end();
    return std::binary_search(list.begin(), list.end(), other);
}

void PhysUniverse::EnablePair(PhysModel* a, PhysModel* b)
{
    if (!Owns(m_models, a, "EnablePair") || !Owns(m_models, b, "EnablePair") || a == b)
        return;
    // An exception means the opposite of what the groups say, so one is stored only if the groups
    // forbid the pair. If they allow it already, any exception is cleared.
    SetException(a, b, !GroupsAllow(a, b));
}

void PhysUniverse::DisablePair(PhysModel* a, PhysModel* b)
{
    if (!Owns(m_models, a, "DisablePair") || !Owns(m_models, b, "DisablePair") || a == b)
        return;
    // The mirror of EnablePair: the exception is needed when the groups would allow the pair, and
    // is cleared when they forbid it anyway.
    SetException(a, b, GroupsAllow(a, b));
}

bool PhysUniverse::IsPairEnabled(const PhysModel* a, const PhysModel* b) const
{
    // An exception turns the groups' answer round: allowed without exception or forbidden with one
    // gives true, and the other two cases give false. A model paired with itself counts as
    // enabled.
    return a == b || GroupsAllow(a, b) != IsException(a, b);
}

void PhysUniverse::SetGroup(PhysModel* model, uint32_t group)
{
    Regroup(model, group, model->m_confinedTo, "SetGroup");
}

void PhysUniverse::ConfineToGroup(PhysModel* model, uint32_t group)
{
    Regroup(model, model->m_group, group, "ConfineToGroup");
}

void PhysUniverse::Regroup(PhysModel* model, uint32_t group, uint32_t confinedTo, const char* operation)
{
    if (!Owns(m_models, model, operation))
        return;
    // A switched pair whose answer the groups now change takes the groups' answer.
    const std::vector<PhysModel*> switched = model->m_exceptions;
    // The groups' answers are noted before the model changes, to be compared with the new ones
    // afterwards.
    std::vector<char> allowed(switched.size());
    for (size_t i = 0; i < switched.size(); ++i)
        allowed[i] = GroupsAllow(model, switched[i]);
    model->m_group = group;
    model->m_confinedTo = confinedTo;
    // Since an exception inverts the groups' answer, keeping it across a change would flip the
    // pair. Say a pair was switched off while the groups allowed it: if they now forbid it, the
    // old exception would switch it on, so it is dropped. Where the answer is unchanged, the
    // switch stays.
    for (size_t i = 0; i < switched.size(); ++i)
        if (GroupsAllow(model, switched[i]) != static_cast<bool>(allowed[i]))
            SetException(model, switched[i], false);
}

PhysBody* PhysUniverse::CreateBody()
{
    if (BodyCount() >= m_sizes.maxBodies) {
        PhysDiagnostic("PhysUniverse::CreateBody: All %d bodies are in use.\n", m_sizes.maxBodies);
        return nullptr;
    }
    auto body = std::make_unique<PhysBody>();
    body->m_body = dBodyCreate(m_world);
    dBodySetData(body->m_body, body.get());
    dBodySetAutoDisableFlag(body->m_body, m_autoDisable ? 1 : 0);
    return Adopt(m_bodies, std::move(body));
}

// Joints on the body are destroyed with it, but its models live on: each is detached and stays
// fixed where the body last held it.
void PhysUniverse::DestroyBody(PhysBody* body)
{
    if (!Owns(m_bodies, body, "DestroyBody"))
        return;
    RemoveJoints(body);
    // A copy is needed, because SetBody takes each model out of the body's own list during the
    // loop.
    const std::vector<PhysModel*> riders = body->m_riders;
    for (PhysModel* model : riders)
        SetBody(model, nullptr);
    dBodyDestroy(body->m_body);
    Drop(m_bodies, body);
}

// The common check before any joint is made; every refusal is reported under the caller's name.
// Where needBoth is false, a null second body is accepted and skips the ownership test, which
// would otherwise reject it.
bool PhysUniverse::JointBodiesValid(PhysBody* body0, PhysBody* body1, bool needBoth, const char* operation)
{
    if (!body0 || (needBoth && !body1)) {
        PhysDiagnostic("PhysUniverse::%s: The joint needs %s.\n", operation,
                       needBoth ? "two bodies" : "a body");
        return false;
    }
    if (!Owns(m_bodies, body0, operation) || (body1 && !Owns(m_bodies, body1, operation)))
        return false;
    if (body0 == body1) {
        PhysDiagnostic("PhysUniverse::%s: A joint cannot join a body to itself.\n", operation);
        return false;
    }
    if (JointCount() >= m_sizes.maxConstraints) {
        PhysDiagnostic("PhysUniverse::%s: All %d constraints are in use.\n", operation,
                       m_sizes.maxConstraints);
        return false;
    }
    return true;
}

PhysCarWheel* PhysUniverse::CreateCarWheel(PhysBody* chassis, PhysBody* wheel)
{
    if (!JointBodiesValid(chassis, wheel, true, "CreateCarWheel"))
        return nullptr;
    return static_cast<PhysCarWheel*>(
        Adopt(m_joints, std::unique_ptr<PhysJoint>(new PhysCarWheel(m_world, chassis, wheel))));
}

PhysRelativePose* PhysUniverse::CreateRelativePose(PhysBody* body0, PhysBody* body1)
{
    if (!JointBodiesValid(body0, body1, false, "CreateRelativePose"))
        return nullptr;
    return static_cast<PhysRelativePose*>(
        Adopt(m_joints, std::unique_ptr<PhysJoint>(new PhysRelativePose(m_world, body0, body1))));
}

PhysSlider* PhysUniverse::CreateSlider(PhysBody* chassis, PhysBody* wheel)
{
    if (!JointBodiesValid(chassis, wheel, true, "CreateSlider"))
        return nullptr;
    // PhysSlider's constructor is private with this class as a friend, so std::make_unique could
    // not call it. Adopt returns the base type of the joint list, hence the cast back.
    return static_cast<PhysSlider*>(
        Adopt(m_joints, std::unique_ptr<PhysJoint>(new PhysSlider(m_world, chassis, wheel))));
}

PhysConeLimit* PhysUniverse::CreateConeLimit(PhysBody* body0, PhysBody* body1)
{
    if (!JointBodiesValid(body0, body1, false, "CreateConeLimit"))
        return nullptr;
    return static_cast<PhysConeLimit*>(
        Adopt(m_joints, std::unique_ptr<PhysJoint>(new PhysConeLimit(m_world, body0, body1))));
}

void PhysUniverse::DestroyJoint(PhysJoint* joint)
{
    if (!Owns(m_joints, joint, "DestroyJoint"))
        return;
    Drop(m_joints, joint);
}

void PhysUniverse::RemoveJoints(PhysBody* body)
{
    // Runs from the end because Drop fills the gap with the last joint. Dropping index 2 of four
    // brings down joint 3, which has been tested already, so none is skipped.
    for (size_t i = m_joints.size(); i-- > 0;)
        if (i < m_joints.size() && m_joints[i]->Attaches(body))
            Drop(m_joints, m_joints[i].get());
}

void PhysUniverse::NearCallback(void* data, dxGeom* g1, dxGeom* g2)
{
    // Most pairs the space offers are turned away here, before the work of testing them is set up.
    PhysModel* m1 = static_cast<PhysModel*>(dGeomGetData(g1));
    PhysModel* m2 = static_cast<PhysModel*>(dGeomGetData(g2));
    PhysBody* b1 = m1->m_body;
    PhysBody* b2 = m2->m_body;
    if (b1 == b2)
        return; // two fixed models, or two models of one body
    // Nothing is gained by testing two frozen models, or a pair in which no body is awake. A fixed
    // model has no body, so it is tested only against a model whose body is enabled.
    if ((m1->m_frozen && m2->m_frozen) ||
        !((b1 && dBodyIsEnabled(b1->m_body)) || (b2 && dBodyIsEnabled(b2->m_body))))
        return;
    static_cast<PhysUniverse*>(data)->Collide(g1, g2, m1, m2);
}

// Gathers the contact points of one pair of shapes into m_found for ConvertContacts to work
// through after the whole space has been tested. No contact joint is made here.
void PhysUniverse::Collide(dxGeom* g1, dxGeom* g2, PhysModel* m1, PhysModel* m2)
{
    if (!IsPairEnabled(m1, m2))
        return;
    dContactGeom found[kContactsPerPair];
    const int count = dCollide(g1, g2, kContactsPerPair, found, sizeof(dContactGeom));
    if (count == 0)
        return;
    // A model on a body comes first when the other is fixed; two models on bodies by their places in the
    // universe, so every point of the pair has one order.
    const bool swap = m2->m_body && (!m1->m_body || m2->m_slot < m1->m_slot);
    const bool severalShapes = m1->m_shapes.size() > 1 || m2->m_shapes.size() > 1;
    // Asked for only once points are known to exist, so shapes that merely come near each other do
    // not add a pair.
    const int pair = FoundPairOf(swap ? m2 : m1, swap ? m1 : m2, severalShapes);
    const int member1 = m1->ElementOf(g1);
    const int member2 = m2->ElementOf(g2);
    // ODE's normal points towards the first shape's model. When the models change places it is
    // turned round, so that it points towards model1 of the pair in either case.
    const float sign = swap ? -1.0f : 1.0f;
    for (int i = 0; i < count; ++i) {
        // The capacity set by ReserveContactStorage is the limit, so the vector does not
        // reallocate during a step. Stopping here can leave a pair without points, which
        // ConvertContacts passes with nothing to do.
        if (m_found.size() == m_found.capacity())
            return; // more points than a step can keep; the rest of this step's pairs are not gathered
        const dContactGeom& geom = found[i];
        PhysCollisionContact point;
        for (int axis = 0; axis < 3; ++axis) {
            point.position[axis] = static_cast<float>(geom.pos[axis]);
            point.normal[axis] = sign * static_cast<float>(geom.normal[axis]);
        }
        // Separation is negative while the shapes overlap: a depth of 0.01 is stored as -0.01, and
        // ConvertContacts turns it back into a penetration.
        point.separation = -static_cast<float>(geom.depth);
        // Where ElementOf gives a negative number, ODE's side index is used instead; for a
        // triangle mesh that is the triangle hit.
        const int element1 = member1 >= 0 ? member1 : geom.side1;
        const int element2 = member2 >= 0 ? member2 : geom.side2;
        point.element1 = swap ? element2 : element1;
        point.element2 = swap ? element1 : element2;
        // Notes that a pair has gone on after another pair's points came between, as in A A B A.
        // Unless this happens, the points already lie together by pair and need no sorting.
        if (!m_foundPairOf.empty() && m_foundPairOf.back() != pair && m_foundPairs[pair].count > 0)
            m_pairsSplit = true;
        m_found.push_back(point);
        m_foundPairOf.push_back(pair);
        ++m_foundPairs[pair].count;
    }
}

// Returns the index of the pair's record, adding an empty one if needed. The models must come in
// the order Collide settles on, because (a, b) and (b, a) would be taken for two pairs.
int PhysUniverse::FoundPairOf(PhysModel* model1, PhysModel* model2, bool severalShapes)
{
    // Two models of one shape each are tested once a step, so their pair is new; only the pairs of models of
    // several shapes are looked for, and there are few.
    if (severalShapes)
        for (int pair : m_compoundPairs)
            if (m_foundPairs[pair].model1 == model1 && m_foundPairs[pair].model2 == model2)
                return pair;
    const int pair = static_cast<int>(m_foundPairs.size());
    m_foundPairs.push_back({model1, model2, 0, 0});
    if (severalShapes)
        m_compoundPairs.push_back(pair);
    return pair;
}

// Turns the points found into contact joints, pair by pair, asking the materials' callback about
// each point. It stops as soon as the contact buffer is full, and the points after that have no
// effect in this step.
void PhysUniverse::ConvertContacts()
{
    const PhysCollisionContact* points = m_found.data();
    if (m_pairsSplit) {
        // Each pair's points together, in the order found.
        int start = 0;
        // Each pair's first place is the sum of the counts before it: counts of 3 and 1 give
        // starts 0 and 3. The loop below advances next as it places points, so A A B A becomes A A
        // A B.
        for (FoundPair& pair : m_foundPairs) {
            pair.next = start;
            start += pair.count;
        }
        m_pairPoints.resize(m_found.size());
        for (size_t i = 0; i < m_found.size(); ++i)
            m_pairPoints[static_cast<size_t>(m_foundPairs[static_cast<size_t>(m_foundPairOf[i])].next++)] =
                m_found[i];
        points = m_pairPoints.data();
    }
    for (const FoundPair& pair : m_foundPairs) {
        if (m_contactsThisStep >= m_contactBufferSize)
            return;
        PhysModel* m1 = pair.model1;
        PhysModel* m2 = pair.model2;
        const PhysCollisionContact* pairPoints = points;
        // This works because pairs are recorded in the order of their first points, so the runs of
        // points follow one another as the pairs do.
        points += pair.count;

        PhysIntersectResult result;
        result.model1 = m1;
        result.model2 = m2;
        result.contacts = pairPoints;
        result.count = pair.count;
        float mean[3] = {0.0f, 0.0f, 0.0f};
        for (int i = 0; i < pair.count; ++i)
            for (int axis = 0; axis < 3; ++axis)
                mean[axis] += pairPoints[i].normal[axis];
        const float length = std::sqrt(mean[0] * mean[0] + mean[1] * mean[1] + mean[2] * mean[2]);
        // Normals that cancel out, such as two opposite ones, have no mean direction; the result's
        // normal is then left as it was constructed.
        if (length > 0.0f)
            for (int axis = 0; axis < 3; ++axis)
                result.normal[axis] = mean[axis] / length;

        // Callback and parameters depend on the two materials alone, so they are looked up once
        // for the pair and not for every point.
        const PhysMaterialTable::Callback callback = m_materials.PairCallback(m1->m_material, m2->m_material);
        // What every dynamics contact of the pair starts as.
        PhysContact fresh;
        fresh.body1 = m1->m_body;
        fresh.body2 = m2->m_body;
        if (const PhysContactParams* pairParams = m_materials.PairParams(m1->m_material, m2->m_material))
            fresh.params = *pairParams;
        for (int i = 0; i < pair.count; ++i) {
            const PhysCollisionContact& point = pairPoints[i];
            if (m_contactsThisStep >= m_contactBufferSize)
                return;
            // The contact is built directly in the next free slot. A point the callback refuses
            // does not advance m_contactsThisStep, which KeepContact does, so the next point
            // overwrites it.
            PhysContact& contact = m_kept[m_contactsThisStep];
            contact = fresh;
            for (int axis = 0; axis < 3; ++axis) {
                contact.position[axis] = point.position[axis];
                contact.normal[axis] = point.normal[axis];
            }
            contact.penetration = -point.separation;
            if (callback.function && !callback.function(callback.context, result, point, contact))
                continue;
            KeepContact(contact);
        }
    }
}

namespace {

float Dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The part of a vector along the contact plane, scaled to unit length; false when nothing is left.
bool PlaneDirection(const float vector[3], const float normal[3], float direction[3])
{
    if (vector[0] == 0.0f && vector[1] == 0.0f && vector[2] == 0.0f)
        return false; // the usual case: no direction given
    // Takes away the part along the normal, which must have unit length. For vector (1, 0, 1) and
    // normal (0, 0, 1) this leaves (1, 0, 0).
    const float along = Dot(vector, normal);
    for (int axis = 0; axis < 3; ++axis)
        direction[axis] = vector[axis] - along * normal[axis];
    const float length = std::sqrt(Dot(direction, direction));
    // A vector almost parallel to the normal leaves too little to give a reliable direction; the
    // negated test also catches a length that is not a number.
    if (!(length > 1e-6f))
        return false;
    for (int axis = 0; axis < 3; ++axis)
        direction[axis] /= length;
    return true;
}

} // namespace

// Makes the ODE contact joint for a contact already stored in m_kept at index m_contactsThisStep.
// The caller must have checked that the buffer has room, since the same index is used for the
// feedback.
void PhysUniverse::KeepContact(PhysContact& contact)
{
    // Every member set here rather than the whole record cleared first: this runs for every contact kept.
    dContact joint;
    // ODE's vectors have a fourth component for padding, which is set to 0 here along with the
    // rest.
    for (int axis = 0; axis < 4; ++axis) {
        joint.geom.pos[axis] = axis < 3 ? contact.position[axis] : 0;
        joint.geom.normal[axis] = axis < 3 ? contact.normal[axis] : 0;
        joint.fdir1[axis] = 0;
    }
    joint.geom.depth = contact.penetration;
    joint.geom.g1 = nullptr;
    joint.geom.g2 = nullptr;
    joint.geom.side1 = 0;
    joint.geom.side2 = 0;
    ApplyParams(contact.params, joint.surface);

    // The primary friction direction: the one given, else the surface velocity's; the secondary one is
    // normal x primary, as ODE makes it.
    float primary[3];
    bool haveDirection = PlaneDirection(contact.frictionDirection, contact.normal, primary);
    if (!haveDirection && contact.HasSurfaceVelocity())
        haveDirection = PlaneDirection(contact.surfaceVelocity, contact.normal, primary);
    float motion1 = contact.params.PrimarySlideVelocity();
    float motion2 = contact.params.SecondarySlideVelocity();
    if (haveDirection) {
        joint.surface.mode |= dContactFDir1;
        for (int axis = 0; axis < 3; ++axis)
            joint.fdir1[axis] = primary[axis];
        // The surface velocity is split along the two friction directions and added to the slide
        // velocities. With normal (0, 0, 1) and primary (1, 0, 0) the secondary is (0, 1, 0), so a
        // velocity of (2, 3, 0) adds 2 and 3.
        if (contact.HasSurfaceVelocity()) {
            const float* n = contact.normal;
            const float secondary[3] = {n[1] * primary[2] - n[2] * primary[1],
                                        n[2] * primary[0] - n[0] * primary[2],
                                        n[0] * primary[1] - n[1] * primary[0]};
            motion1 += Dot(contact.surfaceVelocity, primary);
            motion2 += Dot(contact.surfaceVelocity, secondary);
        }
    }
    if (motion1 != 0.0f) {
        joint.surface.mode |= dContactMotion1;
        joint.surface.motion1 = motion1;
    }
    if (motion2 != 0.0f) {
        joint.surface.mode |= dContactMotion2;
        joint.surface.motion2 = motion2;
    }

    // This index ties together the contact in m_kept, its ODE joint and its feedback, and
    // ReadContactForces relies on that to match them up.
    const int index = m_contactsThisStep++;
    dJointID id = dJointCreateContact(m_world, m_contactJoints, &joint);
    // A null body stands for the fixed world on that side of the joint.
    dJointAttach(id, contact.body1 ? contact.body1->m_body : nullptr,
                 contact.body2 ? contact.body2->m_body : nullptr);
    // ODE keeps this address and writes the forces there while it solves, so m_feedback must not
    // be resized before the step is done.
    dJointSetFeedback(id, &m_feedback[index]);
}

void PhysUniverse::ReadContactForces()
{
    for (int i = 0; i < m_lastContacts; ++i) {
        const dJointFeedback& feedback = m_feedback[i];
        PhysContact& contact = m_kept[i];
        for (int axis = 0; axis < 3; ++axis) {
            contact.force1[axis] = static_cast<float>(feedback.f1[axis]);
            contact.torque1[axis] = static_cast<float>(feedback.t1[axis]);
            contact.force2[axis] = static_cast<float>(feedback.f2[axis]);
            contact.torque2[axis] = static_cast<float>(feedback.t2[axis]);
        }
    }
}

// Sizes all per-step arrays from the contact buffer size, so that gathering points needs no
// allocation during a step. A buffer of 100 contacts reserves room for 408 found points.
void PhysUniverse::ReserveContactStorage()
{
    // A pair's points are kept or dropped one by one, so far more may be found than kept.
    const size_t found = static_cast<size_t>(m_contactBufferSize) * 4 + kContactsPerPair;
    m_found.clear();
    m_found.reserve(found);
    m_foundPairOf.clear();
    m_foundPairOf.reserve(found);
    m_foundPairs.clear();
    m_foundPairs.reserve(found);
    m_compoundPairs.clear();
    m_compoundPairs.reserve(found);
    m_pairPoints.clear();
    m_pairPoints.reserve(found);
    m_kept.resize(static_cast<size_t>(m_contactBufferSize));
    m_feedback.resize(static_cast<size_t>(m_contactBufferSize));
    // The stored contacts no longer belong to a finished step, so none are reported until the next
    // one.
    m_lastContacts = 0;
}

// Runs one step in a fixed order: joints and bodies prepare, the space is tested, contacts become
// joints, ODE solves, and only then are forces read, joints finished and poses written out. Later
// stages use what the earlier ones leave in the members.
void PhysUniverse::Step(float seconds)
{
    dWorldSetCFM(m_world, m_epsilon);
    dWorldSetERP(m_world, m_gamma);
    // Accelerations are worked out over the length of the step, so a step of zero length is left
    // out. Velocities have to be remembered now, before anything in the step changes them.
    const bool watchAcceleration = m_autoDisable && seconds > 0.0f;
    if (watchAcceleration)
        for (auto& body : m_bodies)
            body->RememberVelocities();
    for (auto& joint : m_joints)
        if (joint->IsEnabled())
            joint->BeforeStep(seconds);
    for (auto& body : m_bodies)
        if (body->HasStepWork() && body->IsEnabled())
            body->BeginStep(seconds);
    m_contactsThisStep = 0;
    // Clearing keeps the capacity reserved earlier, on which Collide's limit depends.
    m_found.clear();
    m_foundPairOf.clear();
    m_foundPairs.clear();
    m_compoundPairs.clear();
    m_pairsSplit = false;
    dSpaceCollide(m_space, this, &PhysUniverse::NearCallback);
    ConvertContacts();
    m_lastContacts = m_contactsThisStep;
    // A contact whose bodies the step leaves at rest is given no forces.
    std::fill_n(m_feedback.begin(), m_lastContacts, dJointFeedback{});

    // ODE's quick step draws on a random generator shared by the whole process. The universe runs
    // it from its own seed and puts the other one back, so other users of ODE neither disturb its
    // results nor are disturbed by them.
    const unsigned long otherSeed = dRandGetSeed();
    dRandSetSeed(m_seed);
    dWorldQuickStep(m_world, seconds);
    m_seed = dRandGetSeed();
    dRandSetSeed(otherSeed);
    ReadContactForces();
    // Contact joints last for a single step; without this, old contacts would pile up and go on
    // acting in the next one.
    dJointGroupEmpty(m_contactJoints);
    for (auto& joint : m_joints)
        if (joint->IsEnabled())
            joint->AfterStep(seconds);
    if (watchAcceleration)
        KeepAwakeWhileAccelerating(seconds);
    // Done last, so that what is written out reflects the poses after the step.
    for (auto& model : m_models)
        if (model->HasDestinations())
            model->WriteDestinations();
}

// ODE judges idleness by velocity, so a body just starting to move could be put to sleep.
// Exceeding either threshold prevents that. Bodies already disabled are passed over, because
// enabling them here would wake them.
void PhysUniverse::KeepAwakeWhileAccelerating(float seconds)
{
    for (auto& body : m_bodies) {
        if (!dBodyIsEnabled(body->m_body))
            continue;
        float linear, angular;
        body->Accelerations(seconds, linear, angular);
        if (linear > m_accelerationThreshold || angular > m_angularAccelerationThreshold)
            dBodyEnable(body->m_body); // starts ODE's idle count again
    }
}

// Finds the geometry behind an element number from a contact. For a model that is not an aggregate
// the number is ignored, as it may be a triangle's, and the whole geometry is returned. A null
// model or a number outside the aggregate gives null.
const PhysGeometry* ElementGeometry(const PhysModel* model, int element)
{
    if (!model)
        return nullptr;
    const PhysGeometry* geometry = model->Geometry();
    if (geometry->Kind() != kPhysAggregate)
        return geometry;
    if (element < 0 || element >= static_cast<int>(geometry->Elements().size()))
        return nullptr;
    return geometry->Elements()[element].geometry;
}

} // namespace platform
