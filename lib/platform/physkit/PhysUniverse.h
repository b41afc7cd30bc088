// The rigid-body universe: dynamics world, collision space, materials, and the objects made in them.
#pragma once

#include "platform/physkit/PhysBody.h"
#include "platform/physkit/PhysGeometry.h"
#include "platform/physkit/PhysMaterialTable.h"
#include "platform/physkit/PhysMatrix.h"
#include "platform/physkit/PhysModel.h"

#include <cstdint>
#include <memory>
#include <vector>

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

// Over ODE: a world stepped with its quick-step solver, one hash space, and a contact joint group emptied
// after every step. The universe owns every geometry, model and body made through it and destroys what is
// left with itself. What ODE lacks is done here:
// - per-pair collision switches, a table checked before two models are tested;
// - the per-pair contact callback, asked once per contact point before its contact joint is made;
// - auto-disabling on acceleration as well as speed: ODE compares speeds, and a body whose linear or angular
//   acceleration over the last step exceeds its threshold has its idle count started again (as in ODE, a
//   body touching nothing is never put to rest in mid-air);
// - a step that gives the same results on every run: ODE's solver reorders constraints at random, so each
//   universe keeps its own seed of ODE's generator.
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
    // The most contact points kept in one step; contacts beyond are dropped.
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

    // Bodies; null past the body limit. Destroying a body leaves its models fixed where they are.
    PhysBody* CreateBody();
    void DestroyBody(PhysBody* body);
    int BodyCount() const { return static_cast<int>(m_bodies.size()); }

    // One step: the collision stage with the pair callbacks, then the dynamics.
    void Step(float seconds);
    // Contact points kept and turned into contact joints in the last step.
    int LastContactCount() const { return m_lastContacts; }

private:
    static void NearCallback(void* data, dxGeom* g1, dxGeom* g2);
    void Collide(dxGeom* g1, dxGeom* g2);
    void KeepAwakeWhileAccelerating(float seconds);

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
};

} // namespace platform
