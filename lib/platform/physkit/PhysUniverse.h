// The rigid-body universe: dynamics world, collision space, materials, and the objects made in them.
#pragma once

#include "platform/physkit/PhysBody.h"
#include "platform/physkit/PhysCarWheel.h"
#include "platform/physkit/PhysConeLimit.h"
#include "platform/physkit/PhysGeometry.h"
#include "platform/physkit/PhysJoint.h"
#include "platform/physkit/PhysMaterialTable.h"
#include "platform/physkit/PhysMatrix.h"
#include "platform/physkit/PhysModel.h"
#include "platform/physkit/PhysRelativePose.h"
#include "platform/physkit/PhysSlider.h"

#include <cstdint>
#include <memory>
#include <vector>

struct dJointFeedback;
struct dxJointGroup;
struct dxSpace;
struct dxWorld;

namespace platform {

// Limits of one universe; the layer refuses what would go past them, with a diagnostic.
struct PhysUniverseSizes {
    int maxBodies = 800;
    int maxConstraints = 4000;
    int extraGeometryTypes = 0;
    int maxModels = 800;
    int maxPairs = 4000;
    int geometryInstances = 3000;
    int materials = 100;
};

// Over ODE: a world stepped with its quick-step solver, one sweep-and-prune space (it takes the many fixed
// world models of the step better than a hash space), and a contact joint group emptied
// after every step. The universe owns every geometry, model and body made through it and destroys what is
// left with itself. What ODE lacks is done here:
// - per-pair collision switches, checked before two models are tested: collision groups (models of one
//   group do not collide, as the models of one object must not) and, beside them, the few pairs switched
//   otherwise than their groups say;
// - triangle lists whose triangles change as a whole: ODE's mesh data is built again from a copy of them;
// - one intersect result per pair of models: the points that ODE finds between their shapes are gathered for
//   the whole step, pair by pair in the order ODE first finds each pair (a model on a body first when the
//   other is fixed); only the points of a pair tested as several pairs of shapes (an aggregate) are brought
//   together. The pair's contact callback is asked once per point before its contact joint is made;
// - the force and torque that each kept contact put on its bodies, read back after the step;
// - auto-disabling on acceleration as well as speed: ODE compares speeds, and a body whose linear or angular
//   acceleration over the last step exceeds its threshold has its idle count started again (as in ODE, a
//   body touching nothing is never put to rest in mid-air);
// - a step that gives the same results on every run: ODE's solver reorders constraints at random, so each
//   universe keeps its own seed of ODE's generator;
// - aggregate geometries (one ODE shape per element on one body), centres of mass away from a body's origin,
//   impulses, angular damping and the joints ODE lacks (see each joint), updated before and after each step;
// - destinations of models' world poses, written after each step.
// The space's change mode is bookkeeping only: ODE takes changes at any time.
class PhysUniverse {
public:
    explicit PhysUniverse(const PhysUniverseSizes& sizes = {});
    ~PhysUniverse();
    PhysUniverse(const PhysUniverse&) = delete;
    PhysUniverse& operator=(const PhysUniverse&) = delete;

    const PhysUniverseSizes& Sizes() const { return m_sizes; }

    // World.
    void SetGravity(float x, float y, float z);
    // The solver's constraint force mixing (epsilon) and error reduction (gamma), given to ODE before each
    // step.
    void SetSolverParameters(float epsilon, float gamma);
    float Epsilon() const { return m_epsilon; }
    float Gamma() const { return m_gamma; }
    void SetAutoDisable(bool on);
    bool AutoDisable() const { return m_autoDisable; }
    // Squared thresholds: a body comes to rest once its speed, acceleration, angular speed and angular
    // acceleration stay below them.
    void SetAutoDisableThresholds(float linearVelocity, float acceleration, float angularVelocity,
                                  float angularAcceleration);
    // The most contact points kept in one step; contacts beyond are dropped. The contact storage is sized
    // here, so a step allocates nothing.
    void SetContactBufferSize(int contacts);
    int ContactBufferSize() const { return m_contactBufferSize; }

    PhysMaterialTable& Materials() { return m_materials; }

    // Change mode of the collision space.
    void BeginChanges() { m_changing = true; }
    void EndChanges() { m_changing = false; }
    bool IsChanging() const { return m_changing; }

    // Geometries. Destroying one that models still use is refused (false, with a diagnostic).
    PhysGeometry* CreateBox(float sizeX, float sizeY, float sizeZ);
    PhysGeometry* CreateSphere(float radius);
    // A cylinder along its z axis.
    PhysGeometry* CreateCylinder(float radius, float height);
    // An aggregate with room for a number of elements, added before any model is made from it.
    PhysGeometry* CreateAggregate(int capacity);
    // Adds an element (a sphere, box or cylinder) at a transform relative to the aggregate; its index, or -1
    // with a diagnostic when the aggregate is full, already used by a model, or the element is not a plain
    // shape of this universe.
    int AddAggregateElement(PhysGeometry* aggregate, PhysGeometry* element, const PhysMatrix& relative);
    // Moves an element within its aggregate, and so within every model made from it.
    void SetAggregateElementTransform(PhysGeometry* aggregate, int index, const PhysMatrix& relative);
    // A triangle list of the given extents, empty until its triangles are set.
    PhysGeometry* CreateTriangleList(float extentX, float extentY, float extentZ);
    // Replaces a triangle list's triangles (copied), which every model using it takes at once; the mesh is
    // built again. Triangles with a corner that is not finite are left out. An empty list touches nothing.
    void SetTriangles(PhysGeometry* list, const PhysTriangle* triangles, int count);
    // A new radius for a sphere, which every model using it takes at once.
    void SetSphereRadius(PhysGeometry* sphere, float radius);
    bool DestroyGeometry(PhysGeometry* geometry);
    int GeometryCount() const { return static_cast<int>(m_geometries.size()); }

    // Collision models; null past the model limit. Destroying a model takes it out of the space and out of
    // every pair switch.
    PhysModel* CreateModel(PhysGeometry* geometry, const PhysMatrix& transform);
    void DestroyModel(PhysModel* model);
    int ModelCount() const { return static_cast<int>(m_models.size()); }
    void Insert(PhysModel* model);
    void Remove(PhysModel* model);
    // Makes a model ride on a body at a transform relative to the body's pose; a null body makes it fixed
    // where it is.
    void SetBody(PhysModel* model, PhysBody* body, const PhysMatrix& relative = PhysMatrix::Identity());
    void MakeFixed(PhysModel* model) { SetBody(model, nullptr); }

    // Pair switches: models of a disabled pair pass through each other.
    void EnablePair(PhysModel* a, PhysModel* b);
    void DisablePair(PhysModel* a, PhysModel* b);
    bool IsPairEnabled(const PhysModel* a, const PhysModel* b) const;
    // Collision groups decide a pair without a switch of its own: the models of one group (other than 0) do
    // not collide with each other, and a model confined to a group collides only with that group's members.
    // A pair switch made afterwards holds over the groups. A group id never given before by this universe:
    uint32_t NewGroup() { return ++m_lastGroup; }
    // Puts a model into a group (0: none), or confines it to one (0: not confined). The pairs whose answer
    // this changes are decided by the groups from now on; the model's other switches stay as they are.
    void SetGroup(PhysModel* model, uint32_t group);
    void ConfineToGroup(PhysModel* model, uint32_t group);

    // Bodies; null past the body limit. Destroying a body leaves its models fixed where they are and
    // destroys its joints.
    PhysBody* CreateBody();
    void DestroyBody(PhysBody* body);
    int BodyCount() const { return static_cast<int>(m_bodies.size()); }

    // Joints between body 0 and body 1 (null: the world); null past the constraint limit, or with a
    // diagnostic when a body that the kind needs is missing or not of this universe. Car wheels and sliders
    // need both bodies; the others need body 0.
    PhysCarWheel* CreateCarWheel(PhysBody* chassis, PhysBody* wheel);
    PhysRelativePose* CreateRelativePose(PhysBody* body0, PhysBody* body1);
    PhysSlider* CreateSlider(PhysBody* chassis, PhysBody* wheel);
    PhysConeLimit* CreateConeLimit(PhysBody* body0, PhysBody* body1);
    void DestroyJoint(PhysJoint* joint);
    // Destroys every joint attached to the body.
    void RemoveJoints(PhysBody* body);
    int JointCount() const { return static_cast<int>(m_joints.size()); }

    // One step: the collision stage with the pair callbacks, then the dynamics.
    void Step(float seconds);
    // Contact points kept and turned into contact joints in the last step.
    int LastContactCount() const { return m_lastContacts; }
    // The dynamics contacts kept in the last step, in the order they were kept, with their forces. They stay
    // where they are until the next step begins.
    PhysContact& KeptContact(int index) { return m_kept[index]; }

private:
    static void NearCallback(void* data, dxGeom* g1, dxGeom* g2);
    // Tests a pair that may touch and gathers its points.
    [[gnu::noinline]] void Collide(dxGeom* g1, dxGeom* g2, PhysModel* m1, PhysModel* m2);
    // The pair of models that the points of a test go to: a new one, or for models of several shapes the
    // pair already found this step.
    int FoundPairOf(PhysModel* model1, PhysModel* model2, bool severalShapes);
    // Hands the gathered points to the pair callbacks, pair by pair, and makes the joints of those kept.
    void ConvertContacts();
    // Switches a pair otherwise than its groups say, or back.
    static void SetException(PhysModel* a, PhysModel* b, bool exception);
    void Regroup(PhysModel* model, uint32_t group, uint32_t confinedTo, const char* operation);
    static bool IsException(const PhysModel* a, const PhysModel* b);
    void KeepContact(PhysContact& contact);
    void ReadContactForces();
    void ReserveContactStorage();
    void KeepAwakeWhileAccelerating(float seconds);
    dxGeom* CreateShape(const PhysGeometry& geometry);
    // Points every model of a triangle list at its current mesh (none while empty).
    void RefreshTriangleShapes(PhysGeometry& list);
    bool JointBodiesValid(PhysBody* body0, PhysBody* body1, bool needBoth, const char* operation);

    // Owning lists with each object's slot stored in it, so removal is constant time; an object that is not
    // in the list is refused with a diagnostic.
    template <typename T> static T* Adopt(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> object);
    template <typename T>
    static bool Owns(const std::vector<std::unique_ptr<T>>& list, const T* object, const char* operation);
    template <typename T> static void Drop(std::vector<std::unique_ptr<T>>& list, T* object);

    PhysUniverseSizes m_sizes;
    PhysMaterialTable m_materials;
    dxWorld* m_world = nullptr;
    dxSpace* m_space = nullptr;
    dxJointGroup* m_contactJoints = nullptr;
    float m_epsilon = 0.001f;
    float m_gamma = 0.3f;
    bool m_autoDisable = false;
    float m_accelerationThreshold = 0.0f;
    float m_angularAccelerationThreshold = 0.0f;
    int m_contactBufferSize = 1000;
    bool m_changing = false;
    unsigned long m_seed = 0;
    int m_contactsThisStep = 0;
    int m_lastContacts = 0;
    std::vector<std::unique_ptr<PhysGeometry>> m_geometries;
    std::vector<std::unique_ptr<PhysModel>> m_models;
    std::vector<std::unique_ptr<PhysBody>> m_bodies;
    std::vector<std::unique_ptr<PhysJoint>> m_joints;

    uint32_t m_lastGroup = 0;

    // A pair of models with points this step, in the result's order.
    struct FoundPair {
        PhysModel* model1;
        PhysModel* model2;
        int count;
        int next; // where its next point goes once the points are brought together
    };
    std::vector<FoundPair> m_foundPairs;
    // The pairs of models of several shapes among them, whose points may come in several runs.
    std::vector<int> m_compoundPairs;
    // The points in the order found, each with its pair.
    std::vector<PhysCollisionContact> m_found;
    std::vector<int> m_foundPairOf;
    // Set when a pair's points came in more than one run: they are brought together into m_pairPoints.
    bool m_pairsSplit = false;
    std::vector<PhysCollisionContact> m_pairPoints;
    std::vector<PhysContact> m_kept;
    std::vector<dJointFeedback> m_feedback;
};

} // namespace platform
