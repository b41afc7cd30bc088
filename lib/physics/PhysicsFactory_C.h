// The physics factory: owner of the rigid-body universe, the model templates and their phys_ commands,
// the physics instances and the fixed models of barriers and deployed structures.
#pragma once

#include "physics/CollisionUserData.h"
#include "physics/ModelTypeRecord.h"
#include "physics/PhysicsFactory.h"
#include "physics/PhysicsModelTemplate.h"
#include "physics/PhysicsModelTypes.h"
#include "physics/PhysicsOwner.h"
#include "utils/CommandHandler.h"
#include "utils/InternedName.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class PhysBody;
class PhysContactParams;
class PhysGeometry;
class PhysModel;
class PhysUniverse;
struct PhysCollisionContact;
struct PhysContact;
struct PhysIntersectResult;
struct PhysTriangle;
} // namespace platform
class CommandParser;
class DatabaseManager;
class PhysicsEngineServices;
class PhysicsInstanceBuilder;
class PhysicsZone;

class PhysicsFactory_C final : public PhysicsFactory, public CommandHandler {
public:
    // Solver values given to the world before every step.
    static constexpr float kSolverEpsilon = 0.001f;
    static constexpr float kSolverGamma = 0.3f;
    // An instance, barrier or deploy model is refused when the models in use plus its cost reach this.
    static constexpr int kModelLimit = 799;
    static constexpr int kContactBufferSize = 1000;
    static constexpr int kMaterialLimit = 100;
    // Costs of the two deploy types (the type table gives them none).
    static constexpr int kDropshipFixedCost = 8;
    static constexpr int kAmsFixedCost = 19;
    // Radians to angle units, as the deploy poses convert a primitive's orientation.
    static constexpr float kRadiansToAngle = 2607.5967f;
    // The step's search flags of the sphere-pack query.
    static constexpr uint32_t kNearObjectKinds = 0x2003;
    // Pairs of instances are close within the sum of their radii, never beyond this.
    static constexpr float kPairDistanceLimit = 10.0f;
    static constexpr const char* kScript = "physics.lst";
    static constexpr const char* kBarrierScript = "physics_barrier.lst";

    // The phys_ command ids, in the order the tokens are registered.
    enum Command {
        kModel,
        kCookie,
        kComOffset,
        kBoneWrite,
        kOrientation,
        kDriverBone,
        kTexture,
        kBox,
        kSphere,
        kCylinder,
        kCollisionBoneOffset,
        kOffsetLowLimit,
        kOffsetHighLimit,
        kCarWheel,
        kCarWheelLockSteering,
        kCarWheelChassisHeight,
        kCarWheelTravel,
        kCarWheelDamping,
        kCarWheelZtoS,
        kCarWheelSoftness,
        kCarWheelSteers,
        kCarWheelDrives,
        kCarWheelBrakes,
        kRpro,
        kRproLinearStrength,
        kRproAngularStrength,
        kAggregate,
        kMaterial,
        kMaterialInteraction,
        kMaterialDimensions,
        kMaterialFriction,
        kMaterialSoftness,
        kMaterialAdhesion,
        kMaterialRestitution,
        kMaterialPrimarySlip,
        kMaterialSecondarySlip,
        kConstrain,
        kPrismaticWheel,
        kPrismaticChassisHeight,
        kPrismaticTravel,
        kPrismaticDamping,
        kPrismaticZtoS,
        kPrismaticSoftness,
        kSpringWheel,
        kSpringChassisHeight,
        kSpringTravel,
        kSpringDamping,
        kSpringZtoS,
        kSpringSoftness,
        kRaytraceExcludeDimensions,
        kCommandCount,
    };
    // The tokens of the commands, by id.
    static const char* const kTokens[kCommandCount];

    // What the factory works with. The engine services draw its debug shapes; the parser runs its two
    // scripts and its commands; the database (may be null) opens the disk to the scripts while they run.
    struct Services {
        PhysicsEngineServices* engine = nullptr;
        CommandParser* parser = nullptr;
        DatabaseManager* database = nullptr;
    };

    // The factory, made on first use with the engine, the global parser and the file database.
    static PhysicsFactory_C* GetInstance();
    // The factory if one exists, else null.
    static PhysicsFactory_C* Instance();
    // Deletes the factory made by GetInstance (at shutdown).
    static void DestroyInstance();

    // Sets up the universe, registers the phys_ tokens, runs "physics.lst" and "physics_barrier.lst" with the
    // parser restricted to them, fills the model type table and, with the physics debug bit set, opens
    // "DebugPhysics.log". The factory becomes the process-wide one.
    explicit PhysicsFactory_C(const Services& services);
    ~PhysicsFactory_C() override;

    // PhysicsFactory.
    void SetGameContext(PhysicsGameContext* game) override { m_game = game; }
    void Reset() override;
    void InvalidateZones() override;
    Physics* CreatePhysics(EngineHandle* mesh, const char* templateName,
                           const std::vector<std::string>& partNames) override;
    int CreateFixedPhysics(const char* templateName, const Vector3d& position, const EulerAngles16& angles,
                           PhysicsOwner* owner, std::vector<StaticModelRecord*>& outRecords) override;
    StaticModelRecord* CreateFixedPhysics(const char* templateName, const Vector3d& position, float radius,
                                          int barrierKind) override;
    StaticModelRecord* CreateFixedPhysics(const char* templateName, const Vector3d& position,
                                          const EulerAngles16& angles, int barrierKind) override;
    void ReleaseFixedPhysics(StaticModelRecord* record, bool destroyGeometry) override;
    void MoveFixedPhysics(StaticModelRecord* record, const Vector3d& position, const EulerAngles16& angles,
                          const char* templateName, bool direct) override;
    void GetRaytraceBoundForModel(const char* templateName, Vector3d& minimum, Vector3d& maximum,
                                  float& extent) override;
    void DrawStaticModel(const StaticModelRecord* record) override;
    void DrawOrientedBox(const Vector3d& minimum, const Vector3d& maximum,
                         const EulerAngles16& angles) override;
    void ReleaseFixedRecord(StaticModelRecord* record, bool destroyGeometry) override;
    void ReleasePhysics(Physics* instance) override;
    void Process(float frameTime) override;
    void SuspendCollisionUntilSeparated(Physics* a, Physics* b) override;
    void MarkTouching(Physics* a, Physics* b) override;
    void ResolveTouching() override;
    void AddGhost(Physics* instance) override;
    void RemoveGhost(Physics* instance) override;
    bool IsGhost(Physics* instance) override;
    void RegisterForStepping(Physics* instance) override;
    void UnregisterForStepping(Physics* instance) override;
    bool IsRegisteredForStepping(Physics* instance) override;
    void EnableStaticKindCollision(Physics* instance, int32_t kind) override;
    void DisableStaticKindCollision(Physics* instance, int32_t kind) override;
    void MarkNearbyTouching(Physics* instance) override;
    int GetStepCount() override { return m_stepCount; }
    float QueryGround(const Vector3d& point, Vector3d& outNormal, int32_t key) override;
    bool AcquireGroundZone(const Vector3d& point) override;
    // Releases every instance whose release was asked for during a step, once each.
    void FlushPendingReleases();

    // The step's parts: far objects lose their physics (every 30th step) unless their release mark is cleared
    // or they are registered for stepping, near ones and registered ones get it and are activated (every
    // step); each returns how many it changed. Both do nothing while the player zone does not exist.
    int ReleaseFarPhysics();
    int ActivateNearPhysics();
    // The world statics of an active instance follow its collision zone; released when it is deactivated.
    void SyncWorldStatics(Physics* instance);
    // Adds the map's water in the zone's gathered box, as the owner gives it, to the world triangles.
    void AppendWaterTriangles(const PhysicsZone& zone, PhysicsOwner& owner);
    void ReleaseWorldStatics(Physics* instance);
    // What an instance's activation asks of the factory: the active list, its world triangle model kept apart
    // from every other instance and fixed model, and its collisions with the other active instances.
    void AddActiveInstance(Physics* instance);
    void RemoveActiveInstance(Physics* instance);
    void DisableWorldModelPairs(Physics* instance);
    void SetCollisionWithActiveInstances(Physics* instance);
    // Whether the game runs a training mission: every instance activated then is a ghost. A test set here
    // answers first; otherwise the game controller given as context answers; false without either.
    void SetTrainingModeTest(std::function<bool()> test) { m_trainingMode = std::move(test); }
    bool IsTrainingMode() const;
    // Whether two instances are close: their owners' positions within the sum of their radii, at most 10.
    static bool AreClose(Physics* a, Physics* b);

    // The step's state, for the game's debug views and tests.
    float Accumulator() const { return m_accumulator; }
    PhysicsZone* PlayerZone() const { return m_playerZone; }
    PhysicsZone* GroundZone() const { return m_groundZone; }
    const std::vector<Physics*>& Ghosts() const { return m_ghosts; }
    const std::vector<std::pair<Physics*, Physics*>>& SuspendedPairs() const { return m_suspendedPairs; }
    const std::vector<std::pair<Physics*, Physics*>>& TouchingPairs() const { return m_touchingPairs; }

    // While a scope lives the factory counts as stepping: releases wait for FlushPendingReleases.
    class StepScope {
    public:
        explicit StepScope(PhysicsFactory_C& factory) : m_factory(factory) { m_factory.m_inStep = true; }
        ~StepScope() { m_factory.m_inStep = false; }
        StepScope(const StepScope&) = delete;
        StepScope& operator=(const StepScope&) = delete;

    private:
        PhysicsFactory_C& m_factory;
    };
    bool IsInStep() const { return m_inStep; }

    // The builder CreatePhysics asks for each instance: the instance class's unless replaced (null: none can
    // be made).
    void SetInstanceBuilder(PhysicsInstanceBuilder* builder) { m_builder = builder; }
    PhysicsEngineServices* EngineServices() const { return m_services.engine; }

    // The phys_ commands (CommandHandler).
    void CommandCallback(int id, const std::vector<std::string>& args) override;

    // The universe and what is alive in it.
    platform::PhysUniverse& Universe() { return *m_universe; }
    // Collision models alive in the universe, whoever made them.
    int CollisionModelsInUse() const;
    const std::vector<Physics*>& Instances() const { return m_instances; }
    const std::vector<Physics*>& ActiveInstances() const { return m_activeInstances; }
    const std::vector<StaticModelRecord*>& FixedModels() const { return m_fixedModels; }

    // Templates and the model type table.
    const PhysicsModelTemplate* FindTemplate(InternedName name) const;
    PhysicsModelType ModelTypeOf(InternedName name) const;

    // Type records of the types in use: the first record of a type, made with a count of 0 when absent.
    ModelTypeRecord* FindTypeRecord(PhysicsModelType type) const;
    ModelTypeRecord* FindOrAddTypeRecord(PhysicsModelType type);
    // Lowers the user count of a type's record; at 0 the record and its cached geometries are destroyed.
    void ReleaseTypeRecordUser(PhysicsModelType type);
    // Destroys a type's record with its cached geometries when its count is 0; false when there is no such
    // record or it still has users.
    bool DeleteTypeRecordIfUnused(PhysicsModelType type);
    size_t TypeRecordCount() const { return m_typeRecords.size(); }

    // The geometry of a kind and size that the type record shares, made and cached when it has none (kind 0
    // sphere: radius; 1 box: the three sides; 2 cylinder: radius and height).
    platform::PhysGeometry* CachedGeometry(ModelTypeRecord& record, int32_t kind, float a, float b, float c);

    // Debug drawing of one collision model of an instance, or with an aggregate model the member of that
    // index, through the engine's debug shapes; the colour tells a highlighted model, a model on a body and a
    // fixed one apart.
    void DrawModel(bool highlight, const platform::PhysModel* model,
                   const platform::PhysModel* aggregateModel, int memberIndex);

    // Materials: the id of a material name (0, the default material, when the name is unknown), and the
    // name of an id ("default" when no name has it).
    int MaterialIdOf(InternedName name) const;
    const char* FindMaterialById(int id) const;

    // The command state, for the instance builder and tests.
    PhysicsModelTemplate* CurrentTemplate() const { return m_currentTemplate; }
    PhysicsPrimitive* CurrentPrimitive() const { return m_currentPrimitive; }
    platform::PhysContactParams* CurrentInteraction() const { return m_currentInteraction; }
    bool RaytraceExclusion() const { return m_raytraceExclusion; }

    // The contact callback of every material pair, registered with the factory as its context.
    static bool ContactCallback(void* factory, const platform::PhysIntersectResult& result,
                                const platform::PhysCollisionContact& point, platform::PhysContact& contact);
    // The contact filter: 1 keeps the contact, 0 drops it. It may rewrite the contact's parameters, friction
    // direction, surface velocity and user word; a kept contact is appended, with the fixed record it touched
    // (or null), to the accepted contacts.
    int OnContact(const platform::PhysIntersectResult& result, const platform::PhysCollisionContact& point,
                  platform::PhysContact& contact);
    // The rules of an instance (of model type t, touching through its model) against a fixed model or world
    // geometry of a static kind with its record (may be null): the carrier surfaces, then the rule of the
    // instance's class. True drops the contact.
    bool ApplyStaticContactRules(PhysicsModelType t, const platform::PhysIntersectResult& result,
                                 platform::PhysContact& contact, platform::PhysModel* model,
                                 Physics* instance, int32_t staticKind, StaticModelRecord* record);
    // A locally driven hover vehicle on a carrier's ramp or platform: pushed by its own thrust.
    void DriveOnCarrierSurface(Physics* instance, platform::PhysContact& contact);

    // The contacts kept during the current kit step and, in step with them, the fixed record each touched or
    // null. Their storage stays between steps.
    const std::vector<platform::PhysContact*>& AcceptedContacts() const { return m_acceptedContacts; }
    const std::vector<StaticModelRecord*>& AcceptedRecords() const { return m_acceptedRecords; }
    void ClearAcceptedContacts();

    // The contact reports after a kit step: every accepted contact, in the order accepted, becomes the
    // reports to the client objects it concerns.
    void ReportAcceptedContacts();
    void DispatchContactReport(platform::PhysContact& contact, StaticModelRecord* record);
    void ReportFixedModelContact(platform::PhysContact& contact, platform::PhysBody* body,
                                 StaticModelRecord* record);
    void ReportInstanceContact(platform::PhysContact& contact, platform::PhysBody* body0,
                               platform::PhysBody* body1, uint32_t surfaceWord);

private:
    // Template editing, one operation per command.
    void SelectModel(InternedName name);
    void AddBox(InternedName name, float mass, float width, float height, float depth, const float pose[6]);
    void AddSphere(InternedName name, float mass, float radius, const float pose[6]);
    void AddCylinder(InternedName name, float mass, float radius, float height, const float pose[6]);
    PhysicsPrimitive* AddPrimitive(InternedName key, std::unique_ptr<PhysicsPrimitive> primitive);
    void ExtendRaytraceBound();
    void AddBoundPoint(float x, float y, float z);
    void AddConstraint(Command command, InternedName name, InternedName first, InternedName second);
    void AddBoneWriteAxis(InternedName bone, const std::string& axis);
    void SetSuspension(Command command, float value);
    void SetCarWheelFlag(Command command, bool value);
    void SetRproStrength(Command command, const float values[3]);
    void SelectMaterialInteraction(const std::vector<std::string>& args);
    int MaterialIdFor(InternedName name);
    void SetMaterialParameter(Command command, float value);
    void SetMaterialDimensions(int dimensions);
    void RunCommand(Command command, const std::vector<std::string>& args);

    // Contacts.
    int InstancePairRules(const platform::PhysIntersectResult& result, platform::PhysContact& contact,
                          Physics* i1, Physics* i2, float penetration);
    bool IsPendingRelease(const Physics* instance) const;
    int Accept(platform::PhysContact& contact, StaticModelRecord* record, uint32_t surfaceWord);
    // Raises an instance's contact count for one report, telling its owner first when it is the step's first.
    static void CountReport(Physics* instance);

    // Fixed models.
    bool PlaceFixedModel(StaticModelRecord& record, platform::PhysGeometry* geometry, int32_t staticKind,
                         bool hasUserData);
    static Matrix DeployPose(const PhysicsPrimitive& primitive, const Vector3d& position,
                             const EulerAngles16& angles);
    void ReleaseAllFixedModels();

    // The step.
    void SubStep(PhysicsOwner* player, int index);
    bool IsNear(PhysicsOwner* owner, const Vector3d& centre) const;
    void GiveBackZones();
    void TraceStaticChange(const char* format, const platform::PhysModel* model) const;
    void DestroyWorldStatic(StaticModelRecord* record);

    Services m_services;
    std::unique_ptr<platform::PhysUniverse> m_universe;
    PhysicsGameContext* m_game = nullptr;
    PhysicsInstanceBuilder* m_builder = nullptr;

    int m_stepCount = 0;
    int m_thirtyStepCounter = 0;
    float m_accumulator = 0.0f;
    bool m_inStep = false;
    // The search radius and squared activation distance of the current frame.
    float m_searchRadius = 5.0f;
    float m_activationDistance = 25.0f;
    PhysicsZone* m_playerZone = nullptr;
    PhysicsZone* m_groundZone = nullptr;
    std::function<bool()> m_trainingMode;
    // Scratch lists of the step, kept to spare allocations.
    std::vector<void*> m_nearValues;
    std::vector<platform::PhysTriangle> m_triangles;
    std::vector<PhysicsOwner::WaterPatch> m_waterPatches;

    std::vector<Physics*> m_instances; // owned
    std::vector<Physics*> m_activeInstances;
    std::vector<Physics*> m_ghosts;
    std::vector<Physics*> m_stepped;
    std::vector<Physics*> m_pendingReleases;
    std::vector<std::pair<Physics*, Physics*>> m_suspendedPairs;
    std::vector<std::pair<Physics*, Physics*>> m_touchingPairs;
    std::vector<StaticModelRecord*> m_fixedModels;
    std::vector<platform::PhysContact*> m_acceptedContacts;
    std::vector<StaticModelRecord*> m_acceptedRecords;
    PhysicsOwner* m_previousPlayerRoot = nullptr;

    std::map<InternedName, std::unique_ptr<PhysicsModelTemplate>, InternedNameTextLess> m_templates;
    std::map<InternedName, int> m_materials;
    PhysicsModelTemplate* m_currentTemplate = nullptr;
    PhysicsPrimitive* m_currentPrimitive = nullptr;
    platform::PhysContactParams* m_currentInteraction = nullptr;
    bool m_raytraceExclusion = false;
    float m_lastBoxMinimum[3] = {0.0f, 0.0f, 0.0f};
    float m_lastBoxMaximum[3] = {0.0f, 0.0f, 0.0f};

    std::map<InternedName, PhysicsModelType> m_modelTypes;
    std::vector<std::unique_ptr<ModelTypeRecord>> m_typeRecords;
};
