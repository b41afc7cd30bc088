// The physics factory's life, its instances and type records, and its queries.
#include "physics/PhysicsFactory_C.h"

#include "physics/EnginePhysicsServices.h"
#include "physics/Physics.h"
#include "physics/PhysicsDebugLog.h"
#include "physics/PhysicsInstanceBuilder.h"
#include "physics/PhysicsTrace.h"
#include "physics/PhysicsZone.h"
#include "physics/Physics_C.h"
#include "platform/physkit/PhysUniverse.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "utils/ScriptRunGuard.h"
#include "utils/SinCosTables.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds the rigid-body universe, fills the templates and materials by running two command
// scripts, and then creates, releases and queries physics instances. Creation goes from a template
// name to a model type, checks the model budget, counts a user on the type's shared record and
// hands the rest to the builder. Release takes an instance out of the factory's lists before
// deleting it, or queues it while a step is running. The player and ground zones are shared state
// that the queries use and a reset gives back.
PhysicsFactory_C* g_instance = nullptr;
// The factory made by GetInstance, which DestroyInstance deletes.
PhysicsFactory_C* g_ownInstance = nullptr;

// Universe limits: bodies, constraints, extra geometry types, collision models, pairs, geometry instances and
// materials.
platform::PhysUniverseSizes UniverseSizes()
{
    platform::PhysUniverseSizes sizes;
    sizes.maxBodies = 800;
    sizes.maxConstraints = 4000;
    sizes.extraGeometryTypes = 0;
    sizes.maxModels = 800;
    sizes.maxPairs = 4000;
    sizes.geometryInstances = 3000;
    sizes.materials = PhysicsFactory_C::kMaterialLimit;
    return sizes;
}

template <typename T> void Erase(std::vector<T>& list, const T& value)
{
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// Drops a pair when the instance stands on either side of it, since the order within a pair is not
// fixed here.
void ErasePairsWith(std::vector<std::pair<Physics*, Physics*>>& pairs, Physics* instance)
{
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                               [instance](const auto& pair) {
                                   return pair.first == instance || pair.second == instance;
                               }),
                pairs.end());
}

} // namespace

PhysicsFactory_C* PhysicsFactory_C::GetInstance()
{
    // Tests g_instance rather than g_ownInstance, so a factory constructed directly is returned as
    // it is and no second one is made. DestroyInstance leaves such a factory alone.
    if (!g_instance) {
        static EnginePhysicsServices engine;
        // The constructor sets g_instance itself, which is why only the owning pointer is assigned
        // here.
        g_ownInstance = new PhysicsFactory_C({&engine, CommandParser::Global(), DatabaseManager::Instance()});
    }
    return g_instance;
}

PhysicsFactory_C* PhysicsFactory_C::Instance()
{
    return g_instance;
}

void PhysicsFactory_C::DestroyInstance()
{
    delete g_ownInstance;
    g_ownInstance = nullptr;
}

PhysicsFactory_C::PhysicsFactory_C(const Services& services)
    : m_services(services), m_builder(&Physics_C::Builder())
{
    // Set before anything else, so code reached from the scripts below that asks for the factory
    // gets this one instead of starting another.
    g_instance = this;
    BuildSinCosTables();

    m_universe = std::make_unique<platform::PhysUniverse>(UniverseSizes());
    m_universe->SetSolverParameters(kSolverEpsilon, kSolverGamma);
    m_universe->SetContactBufferSize(kContactBufferSize);
    m_universe->SetGravity(0.0f, 0.0f, -9.81f); // z is up
    m_universe->SetAutoDisable(true);
    m_universe->SetAutoDisableThresholds(0.05f, 0.5f, 0.01f, 0.02f);

    platform::PhysMaterialTable& materials = m_universe->Materials();
    // Id 0 is also what MaterialIdOf gives for an unknown name, so these values govern contacts
    // between two such materials.
    platform::PhysContactParams* defaults = materials.PairParams(0, 0);
    defaults->SetType(platform::kPhysContactFriction2D);
    defaults->SetFriction(0.0f);
    defaults->SetSoftness(0.0f);
    defaults->SetRestitution(0.0f);
    // Visits each unordered pair once, a material with itself included: 100 materials give 100 *
    // 101 / 2 = 5050 registrations.
    for (int j = 0; j < kMaterialLimit; ++j)
        for (int i = 0; i <= j; ++i)
            materials.SetPairCallback(i, j, &PhysicsFactory_C::ContactCallback, this);
    m_acceptedContacts.reserve(kContactBufferSize);
    m_acceptedRecords.reserve(kContactBufferSize);

    // The tokens must be registered before the scripts run, because the script lines are
    // dispatched through them.
    for (int id = 0; id < kCommandCount; ++id)
        AddToken(InternedName(kTokens[id]), id);
    if (m_services.parser) {
        // Only the phys_ commands and the parser's own may run from the two scripts.
        ScriptRunGuard guard(m_services.database, m_services.parser, this, nullptr);
        m_services.parser->RunBatch({"batch", kScript});
        m_services.parser->RunBatch({"batch", kBarrierScript});
    }

    const PhysicsModelTypeEntry* entries = PhysicsModelTypes::Entries();
    for (int i = 0; i < PhysicsModelTypes::kEntryCount; ++i)
        m_modelTypes[InternedName(entries[i].name)] = entries[i].type;

    PhysicsDebugLog::Open();
}

PhysicsFactory_C::~PhysicsFactory_C()
{
    // The list is moved out first, so the loop walks a local copy that nothing done by an
    // instance's destructor can change. The clear that follows is needed because a moved-from
    // vector has no guaranteed content.
    const std::vector<Physics*> instances = std::move(m_instances);
    m_instances.clear();
    for (Physics* instance : instances)
        delete instance;
    m_activeInstances.clear();
    m_ghosts.clear();
    m_stepped.clear();
    m_pendingReleases.clear();
    m_suspendedPairs.clear();
    m_touchingPairs.clear();
    GiveBackZones();
    // Fixed records live in the process-wide pool: give them back before their models go with the universe.
    ReleaseAllFixedModels();
    m_typeRecords.clear();
    m_universe.reset();
    m_templates.clear();
    PhysicsDebugLog::Close();
    // Only the registered factory clears the pointer; if another was constructed later, that one
    // stays registered.
    if (g_instance == this)
        g_instance = nullptr;
    // Covers a deletion that does not come through DestroyInstance, which would otherwise delete
    // the same factory again.
    if (g_ownInstance == this)
        g_ownInstance = nullptr;
}

int PhysicsFactory_C::CollisionModelsInUse() const
{
    return m_universe->ModelCount();
}

const PhysicsModelTemplate* PhysicsFactory_C::FindTemplate(InternedName name) const
{
    const auto found = m_templates.find(name);
    return found == m_templates.end() ? nullptr : found->second.get();
}

PhysicsModelType PhysicsFactory_C::ModelTypeOf(InternedName name) const
{
    const auto found = m_modelTypes.find(name);
    return found == m_modelTypes.end() ? PhysicsModelTypes::kNone : found->second;
}

namespace {

// Records of names outside the table carry kNoType, so they are found again by that.
PhysicsModelType RecordType(PhysicsModelType type)
{
    return type >= 0 && type < PhysicsModelTypes::kNoType ? type : PhysicsModelTypes::kNoType;
}

} // namespace

ModelTypeRecord* PhysicsFactory_C::FindTypeRecord(PhysicsModelType type) const
{
    // Normalised the same way as when a record is added, so all types outside the table share one
    // record and one user count.
    const PhysicsModelType wanted = RecordType(type);
    for (const auto& record : m_typeRecords)
        if (record->type == wanted)
            return record.get();
    return nullptr;
}

ModelTypeRecord* PhysicsFactory_C::FindOrAddTypeRecord(PhysicsModelType type)
{
    if (ModelTypeRecord* record = FindTypeRecord(type))
        return record;
    auto record = std::make_unique<ModelTypeRecord>();
    record->type = RecordType(type);
    // The vector holds pointers to the records, so a record's address stays valid when the vector
    // grows and callers may keep it until the record is erased.
    m_typeRecords.push_back(std::move(record));
    return m_typeRecords.back().get();
}

void PhysicsFactory_C::ReleaseTypeRecordUser(PhysicsModelType type)
{
    ModelTypeRecord* record = FindTypeRecord(type);
    if (!record)
        return;
    // The count stops at 0. With two users the first call leaves 1 and the record stays; the
    // second reaches 0 and the record goes.
    if (record->users > 0)
        --record->users;
    DeleteTypeRecordIfUnused(type);
}

bool PhysicsFactory_C::DeleteTypeRecordIfUnused(PhysicsModelType type)
{
    ModelTypeRecord* record = FindTypeRecord(type);
    if (!record || record->users != 0)
        return false;
    // The geometries belong to the universe and are reached through the record's cache, so they
    // have to be destroyed before the record is erased.
    for (const auto& entry : record->cache)
        m_universe->DestroyGeometry(entry->geometry);
    for (auto it = m_typeRecords.begin(); it != m_typeRecords.end(); ++it) {
        if (it->get() == record) {
            m_typeRecords.erase(it);
            // The erase invalidates the iterator and leaves the record pointer dangling, so the
            // loop must end here.
            break;
        }
    }
    return true;
}

int PhysicsFactory_C::MaterialIdOf(InternedName name) const
{
    const auto found = m_materials.find(name);
    return found == m_materials.end() ? 0 : found->second;
}

const char* PhysicsFactory_C::FindMaterialById(int id) const
{
    // The map is keyed by name, so this is a linear search; if several names share an id, the
    // first in map order is returned.
    for (const auto& [name, materialId] : m_materials)
        if (materialId == id)
            return name.Text();
    return "default";
}

Physics* PhysicsFactory_C::CreatePhysics(EngineHandle* mesh, const char* templateName,
                                         const std::vector<std::string>& partNames)
{
    const InternedName name(templateName);
    const PhysicsModelType type = ModelTypeOf(name);
    // With 790 models in use, a cost of 8 gives 798 and passes, while a cost of 9 gives 799 and is
    // refused. This runs before the template lookup, so an unknown name can be refused here too.
    if (CollisionModelsInUse() + PhysicsModelTypes::Cost(type) >= kModelLimit) {
        PhysicsTrace("PhysicsFactory_C::CreatePhysics('%s'): Could not create physics model as we are out of "
                     "models (this would crash Karma).\n",
                     name.Text());
        return nullptr;
    }
    const PhysicsModelTemplate* modelTemplate = FindTemplate(name);
    if (!modelTemplate) {
        PhysicsTrace("PhysicsFactory_C::CreatePhysics('%s'): The desired physics model does not exist.\n",
                     name.Text());
        return nullptr;
    }
    if (!m_builder) {
        PhysicsTrace("PhysicsFactory_C::CreatePhysics('%s'): No physics instance builder is installed.\n",
                     name.Text());
        return nullptr;
    }
    // Counted before the build, so the type's record exists and has a user while the builder runs.
    // A failed build gives the user back, which also removes a record made just for it.
    ++FindOrAddTypeRecord(type)->users;
    std::unique_ptr<Physics> instance = m_builder->Build(*this, mesh, *modelTemplate, name, partNames);
    if (!instance) {
        ReleaseTypeRecordUser(type);
        return nullptr;
    }
    // Ownership passes from the unique_ptr to this list of raw pointers; ReleasePhysics or the
    // destructor deletes the instance.
    m_instances.push_back(instance.release());
    return m_instances.back();
}

void PhysicsFactory_C::ReleasePhysics(Physics* instance)
{
    if (!instance)
        return;
    // During a step the instance stays alive and listed, and is queued once however often its
    // release is asked for. FlushPendingReleases then does the real work.
    if (m_inStep) {
        if (std::find(m_pendingReleases.begin(), m_pendingReleases.end(), instance) ==
            m_pendingReleases.end())
            m_pendingReleases.push_back(instance);
        return;
    }
    // Up to here the pointer is only compared, not dereferenced, so one that was already deleted
    // is simply not found.
    const auto found = std::find(m_instances.begin(), m_instances.end(), instance);
    if (found == m_instances.end())
        return; // not an instance of this factory, or released already
    m_instances.erase(found);
    // Whether or not the instance still counts as enabled: an auto-disabled instance is in the active list
    // too.
    Erase(m_activeInstances, instance);
    ErasePairsWith(m_suspendedPairs, instance);
    ErasePairsWith(m_touchingPairs, instance);
    Erase(m_ghosts, instance);
    Erase(m_stepped, instance);
    delete instance;
}

void PhysicsFactory_C::FlushPendingReleases()
{
    std::vector<Physics*> pending;
    // Swapped into a local list because ReleasePhysics may append to the member while this loop
    // runs. If a step is still active, each instance is just queued again.
    pending.swap(m_pendingReleases);
    for (Physics* instance : pending)
        ReleasePhysics(instance);
}

void PhysicsFactory_C::Reset()
{
    // Instances, templates and type records survive a reset; only the zones and the remembered
    // player root are dropped.
    GiveBackZones();
    m_previousPlayerRoot = nullptr;
    if (PhysicsDebugLog::IsOpen())
        PhysicsDebugLog::Write("\n$$$$ RESET : num models %d, num static models %d *************\n",
                               static_cast<int>(m_activeInstances.size()),
                               static_cast<int>(m_fixedModels.size()));
}

void PhysicsFactory_C::GiveBackZones()
{
    PhysicsZone::Give(m_playerZone);
    PhysicsZone::Give(m_groundZone);
    // Nulled so that a later call, such as the destructor's after a Reset, does not give the same
    // zone back twice, and so that the queries see that no zone exists.
    m_playerZone = nullptr;
    m_groundZone = nullptr;
}

void PhysicsFactory_C::InvalidateZones()
{
    // Unlike GiveBackZones this keeps the zones and only clears them; an instance may have none.
    for (Physics* instance : m_instances)
        if (PhysicsZone* zone = instance->GetCollisionZone())
            zone->Clear();
    if (m_playerZone)
        m_playerZone->Clear();
    if (m_groundZone)
        m_groundZone->Clear();
}

float PhysicsFactory_C::QueryGround(const Vector3d& point, Vector3d& outNormal, int32_t key)
{
    // Without a ground zone the result is -1 and outNormal is left untouched.
    if (!m_groundZone)
        return -1.0f;
    PhysicsZone& zone = *m_groundZone;
    const Vector3d& last = zone.cachedPoint;
    // The distance is measured from the point of the last recomputation, not of the last query, so
    // small moves add up. With a cached x of 5.0, a query at 5.08 reuses the result, and the next
    // at 5.16 is 0.16 away and recomputes.
    if (key != zone.queryKey || std::fabs(point.x - last.x) > 0.1f || std::fabs(point.y - last.y) > 0.1f ||
        std::fabs(point.z - last.z) > 0.1f) {
        zone.cachedPoint = point;
        zone.queryKey = key;
        zone.UpdateGroundZ(true);
    }
    // Filled on a cache hit as well, from the surface values left by the last update.
    outNormal = {static_cast<float>(zone.surface[0]), static_cast<float>(zone.surface[1]),
                 static_cast<float>(zone.surface[2])};
    return zone.groundHeight;
}

bool PhysicsFactory_C::AcquireGroundZone(const Vector3d& point)
{
    return m_groundZone && m_groundZone->Acquire(point);
}
