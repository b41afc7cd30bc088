// Fixed collision models: deployed structures and barriers, their poses, moves and releases; the debug
// drawing of fixed models and of instances' models.
#include "physics/PhysicsFactory_C.h"

#include "game_engine/core/EulerAngles16.h"
#include "physics/KitMatrix.h"
#include "physics/PhysicsDebugLog.h"
#include "physics/PhysicsEngineServices.h"
#include "physics/PhysicsPools.h"
#include "physics/PhysicsTrace.h"
#include "platform/physkit/PhysUniverse.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The rotation of three angles with a position as translation.
Matrix PoseOf(const EulerAngles16& angles, const Vector3d& position)
{
    // Translation goes in row 3, the row-vector layout that DrawStaticModel and DrawModel read
    // back when they need a centre. The rotation is built first and the position is then written
    // over that row.
    Matrix pose;
    MatrixFromAngles16(pose, angles);
    pose.m[3][0] = position.x;
    pose.m[3][1] = position.y;
    pose.m[3][2] = position.z;
    return pose;
}

// A short id for log lines only. On a 64-bit build the cast keeps the low 32 bits of the address,
// so two models could print the same id; never use it as a key.
unsigned ModelId(const platform::PhysModel* model)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(model));
}

// Barrier kinds 0..6 carry user data of static kind 1..7; other kinds carry none.
bool IsKnownBarrier(int barrierKind)
{
    return barrierKind >= 0 && barrierKind <= 6;
}

// Kind 0 gives kStaticKindFirstBarrier and kind 6 gives that value plus 6. The fallback for other
// kinds only fills the argument: PlaceFixedModel is then called with hasUserData false and does
// not store it.
int32_t BarrierStaticKind(int barrierKind)
{
    return IsKnownBarrier(barrierKind) ? kStaticKindFirstBarrier + barrierKind : kStaticKindInstance;
}

// Adds angles with the wrap of 32-bit integers (every reader reduces angles to one turn).
int32_t AddAngles(int32_t a, int32_t b)
{
    // The sum is formed in 64 bits because signed 32-bit overflow is undefined behaviour. For
    // example 2147483647 + 1 becomes 2147483648, which narrows to -2147483648.
    return static_cast<int32_t>(static_cast<int64_t>(a) + b);
}

// Converts radians to the integer units of EulerAngles16, rounded to nearest. NaN and infinity
// give 0.
int32_t ToAngle(float radians)
{
    // The clamp keeps the rounded value inside int32_t, whose limit is about 2.147e9, and inside
    // long where that has 32 bits. The finite test comes first because clamping would turn an
    // infinity into an ordinary large angle.
    const float units = radians * PhysicsFactory_C::kRadiansToAngle;
    return std::isfinite(units) ? static_cast<int32_t>(std::lround(std::clamp(units, -1e9f, 1e9f))) : 0;
}

} // namespace

// World pose of one primitive of a structure deployed at position with angles. The primitive's own
// orientation is in radians and is added axis by axis to the structure's angles, not composed as a
// matrix product.
Matrix PhysicsFactory_C::DeployPose(const PhysicsPrimitive& primitive, const Vector3d& position,
                                    const EulerAngles16& angles)
{
    const EulerAngles16 combined{AddAngles(angles.x, ToAngle(primitive.orientation.x)),
                                 AddAngles(angles.y, ToAngle(primitive.orientation.y)),
                                 AddAngles(angles.z, ToAngle(primitive.orientation.z))};
    // The offset is turned by the structure's angles alone, without the primitive's orientation,
    // since it is given in the structure's space. With zero angles, an offset of (10, 0, 0) and a
    // position of (100, 0, 0) place the primitive at (110, 0, 0).
    Matrix base;
    MatrixFromAngles16(base, angles);
    Vector3d offset;
    base.TransformNormal(primitive.position, offset);
    return PoseOf(combined, position + offset);
}

// Returns the geometry of this kind and size from the type record, creating it on the first
// request. A sphere uses a as radius, a cylinder uses a and b, and any other kind is built as a
// box with three sides.
platform::PhysGeometry* PhysicsFactory_C::CachedGeometry(ModelTypeRecord& record, int32_t kind, float a,
                                                         float b, float c)
{
    if (GeometryCacheEntry* entry = record.Find(kind, a, b, c))
        return entry->geometry;
    platform::PhysGeometry* geometry = nullptr;
    if (kind == GeometryCacheEntry::kSphere)
        geometry = m_universe->CreateSphere(a);
    else if (kind == GeometryCacheEntry::kCylinder)
        geometry = m_universe->CreateCylinder(a, b);
    else
        geometry = m_universe->CreateBox(a, b, c);
    // From here on the geometry belongs to the type record, so callers must not destroy it, even
    // when placing a model with it fails.
    record.Add(geometry, kind, a, b, c);
    return geometry;
}

// Turns a filled record into a live fixed model. The caller must set record.transform beforehand,
// because the model is created from it. On false nothing was inserted or listed, and the caller
// still has to give back the record and any geometry it owns.
bool PhysicsFactory_C::PlaceFixedModel(StaticModelRecord& record, platform::PhysGeometry* geometry,
                                       int32_t staticKind, bool hasUserData)
{
    platform::PhysModel* model = m_universe->CreateModel(geometry, ToKitMatrix(record.transform));
    if (!model)
        return false;
    m_universe->Insert(model);
    m_universe->MakeFixed(model);
    // The user data points back at the pool record, so the record must outlive the model.
    // ReleaseFixedRecord deletes this allocation.
    if (hasUserData)
        model->SetUserData(new CollisionUserData{nullptr, staticKind, &record});
    // Each new model switches off its pairs with the fixed models listed before it, so the fourth
    // one makes three calls. This runs before the record is added to the list, which keeps the
    // model from being paired with itself.
    for (StaticModelRecord* other : m_fixedModels)
        if (other->model)
            m_universe->DisablePair(model, other->model);
    record.model = model;
    m_fixedModels.push_back(&record);
    return true;
}

// Builds one fixed model for each box or sphere primitive of a deployed structure and returns how
// many were made. Records are appended to outRecords, which is not cleared. Other model types, an
// exhausted model budget or an unknown template give 0.
int PhysicsFactory_C::CreateFixedPhysics(const char* templateName, const Vector3d& position,
                                         const EulerAngles16& angles, PhysicsOwner* owner,
                                         std::vector<StaticModelRecord*>& outRecords)
{
    const InternedName name(templateName);
    const PhysicsModelType type = ModelTypeOf(name);
    if (type != PhysicsModelTypes::kDropshipFixed && type != PhysicsModelTypes::kAmsFixed)
        return 0;
    const int cost = type == PhysicsModelTypes::kDropshipFixed ? kDropshipFixedCost : kAmsFixedCost;
    // The whole cost of the type is checked up front, before any primitive is looked at. Reaching
    // the limit already counts as full: with a limit of 100 and a cost of 5, 94 models in use pass
    // and 95 are refused.
    if (CollisionModelsInUse() + cost >= kModelLimit)
        return 0;
    const PhysicsModelTemplate* modelTemplate = FindTemplate(name);
    if (!modelTemplate) {
        PhysicsTrace(
            "PhysicsFactory_C::CreateFixedPhysics('%s'): The desired physics model does not exist.\n",
            name.Text());
        return 0;
    }
    const int32_t staticKind =
        type == PhysicsModelTypes::kDropshipFixed ? kStaticKindDropshipFixed : kStaticKindAmsFixed;
    RecordPool<StaticModelRecord>& pool = PhysicsPools::Get().staticModels;
    int made = 0;
    for (const auto& [key, primitive] : modelTemplate->primitives) {
        if (!primitive->box && !primitive->sphere)
            continue;
        StaticModelRecord* record = pool.Take();
        // An empty pool skips the primitive instead of undoing the earlier ones, so a structure
        // can come out partial. The return value counts only the models really placed.
        if (!record)
            continue;
        // A box wins when a primitive has both shapes. This geometry bypasses the type record's
        // cache and belongs to this model alone, which is why the failure path below destroys it.
        platform::PhysGeometry* geometry =
            primitive->box ? m_universe->CreateBox(primitive->box->Side(0), primitive->box->Side(1),
                                                   primitive->box->Side(2))
                           : m_universe->CreateSphere(primitive->sphere->radius);
        record->type = type;
        record->owner = owner;
        // The cookie is how MoveFixedPhysics later finds the primitive this record was built from.
        record->cookie = primitive->cookie;
        record->transform = DeployPose(*primitive, position, angles);
        if (!PlaceFixedModel(*record, geometry, staticKind, true)) {
            m_universe->DestroyGeometry(geometry);
            pool.Give(record);
            continue;
        }
        // Counted like barriers, so that releasing the model gives back what it took.
        ++FindOrAddTypeRecord(type)->users;
        outRecords.push_back(record);
        ++made;
        if (PhysicsDebugLog::IsOpen())
            PhysicsDebugLog::Write("***** Activated Static Model of type %d, model id %x *************\n",
                                   type, ModelId(record->model));
    }
    return made;
}

// Builds a barrier from the first box primitive of the template and returns its record, or null on
// failure. One call makes at most one model.
StaticModelRecord* PhysicsFactory_C::CreateFixedPhysics(const char* templateName, const Vector3d& position,
                                                        const EulerAngles16& angles, int barrierKind)
{
    const InternedName name(templateName);
    const PhysicsModelType type = ModelTypeOf(name);
    // Only barrier types are held to the budget here; a template of another type goes on without
    // this check.
    if (PhysicsModelTypes::IsBarrier(type) && CollisionModelsInUse() + 1 >= kModelLimit) {
        PhysicsTrace(
            "PhysicsFactory_C::CreateFixedPhysics('%s'): Could not create physics model as we are out of "
            "models (this would crash Karma).\n",
            name.Text());
        return nullptr;
    }
    const PhysicsModelTemplate* modelTemplate = FindTemplate(name);
    if (!modelTemplate) {
        PhysicsTrace(
            "PhysicsFactory_C::CreateFixedPhysics('%s'): The desired physics model does not exist.\n",
            name.Text());
        return nullptr;
    }
    // The type record is needed before any model exists because it holds the cached geometry. Its
    // user count rises only after success, so the failure path has to drop a record nobody uses.
    ModelTypeRecord* typeRecord = FindOrAddTypeRecord(type);
    RecordPool<StaticModelRecord>& pool = PhysicsPools::Get().staticModels;
    StaticModelRecord* made = nullptr;
    for (const auto& [key, primitive] : modelTemplate->primitives) {
        if (!primitive->box)
            continue;
        const BoxShape& box = *primitive->box;
        platform::PhysGeometry* geometry =
            CachedGeometry(*typeRecord, GeometryCacheEntry::kBox, box.Side(0), box.Side(1), box.Side(2));
        StaticModelRecord* record = pool.Take();
        if (!record) {
            PhysicsDebugLog::Write("***** Could not create fixed physics for '%s' *************\n",
                                   name.Text());
            continue;
        }
        record->type = type;
        // The given pose is used as it is, without the primitive's own offset and orientation. A
        // later move with direct set computes its pose the same way.
        record->transform = PoseOf(angles, position);
        if (!PlaceFixedModel(*record, geometry, BarrierStaticKind(barrierKind),
                             IsKnownBarrier(barrierKind))) {
            // The box stays in the type record's cache, so only the pool record is returned. No
            // further primitive is tried.
            pool.Give(record);
            break;
        }
        made = record;
        break;
    }
    if (!made) {
        // Nothing was made: the type record keeps no user for it.
        DeleteTypeRecordIfUnused(type);
        return nullptr;
    }
    // One user per placed model, given back by ReleaseFixedRecord.
    ++typeRecord->users;
    PhysicsDebugLog::Write("***** Activated Static Barrier Model of type %d, model id %x *************\n",
                           barrierKind, ModelId(made->model));
    return made;
}

// Builds a spherical barrier. The size comes from the radius argument; the template only has to
// contain some sphere, whose own radius is not used.
StaticModelRecord* PhysicsFactory_C::CreateFixedPhysics(const char* templateName, const Vector3d& position,
                                                        float radius, int barrierKind)
{
    const InternedName name(templateName);
    const PhysicsModelType type = ModelTypeOf(name);
    if (PhysicsModelTypes::IsBarrier(type) && CollisionModelsInUse() + 1 >= kModelLimit) {
        PhysicsTrace(
            "PhysicsFactory_C::CreateFixedPhysics('%s'): Could not create physics model as we are out of "
            "models (this would crash Karma).\n",
            name.Text());
        return nullptr;
    }
    const PhysicsModelTemplate* modelTemplate = FindTemplate(name);
    if (!modelTemplate) {
        PhysicsTrace(
            "PhysicsFactory_C::CreateFixedPhysics('%s'): The desired physics model does not exist.\n",
            name.Text());
        return nullptr;
    }
    if (!modelTemplate->FirstSphere())
        return nullptr;
    RecordPool<StaticModelRecord>& pool = PhysicsPools::Get().staticModels;
    // Taken before the type record is looked up or added, so an empty pool leaves nothing to undo.
    StaticModelRecord* record = pool.Take();
    if (!record)
        return nullptr;
    ModelTypeRecord* typeRecord = FindOrAddTypeRecord(type);
    // The radius is part of the cache key, so barriers of one type and equal radius share a sphere
    // while a new radius adds another entry. The two zeros fill the sizes a sphere lacks.
    platform::PhysGeometry* geometry =
        CachedGeometry(*typeRecord, GeometryCacheEntry::kSphere, radius, 0.0f, 0.0f);
    record->type = type;
    // A sphere has no orientation.
    record->transform = PoseOf({}, position);
    if (!PlaceFixedModel(*record, geometry, BarrierStaticKind(barrierKind), IsKnownBarrier(barrierKind))) {
        pool.Give(record);
        DeleteTypeRecordIfUnused(type);
        return nullptr;
    }
    ++typeRecord->users;
    PhysicsDebugLog::Write("***** Activated Static Barrier Model of type %d, model id %x *************\n",
                           barrierKind, ModelId(record->model));
    return record;
}

void PhysicsFactory_C::ReleaseFixedPhysics(StaticModelRecord* record, bool destroyGeometry)
{
    ReleaseFixedRecord(record, destroyGeometry);
}

// Undoes PlaceFixedModel and the user count, then returns the record to the pool. Null, or a
// record the pool does not hold, is ignored. With destroyGeometry false, a geometry owned by this
// model alone is left alive.
void PhysicsFactory_C::ReleaseFixedRecord(StaticModelRecord* record, bool destroyGeometry)
{
    RecordPool<StaticModelRecord>& pool = PhysicsPools::Get().staticModels;
    if (!record || !pool.Holds(record))
        return;
    if (platform::PhysModel* model = record->model) {
        // The cast must match the type allocated in PlaceFixedModel. The pointer is cleared at
        // once so that nothing can reach the freed data through the model while it is being
        // removed.
        delete static_cast<CollisionUserData*>(model->UserData());
        model->SetUserData(nullptr);
        // Read now, because the geometry is reached only through the model, which is about to be
        // destroyed.
        platform::PhysGeometry* geometry = model->Geometry();
        m_universe->Remove(model);
        m_universe->DestroyModel(model);
        record->model = nullptr;
        // A geometry a type record shares is destroyed with that record, never here.
        const ModelTypeRecord* typeRecord = FindTypeRecord(record->type);
        if (destroyGeometry && !(typeRecord && typeRecord->Caches(geometry)))
            m_universe->DestroyGeometry(geometry);
    }
    auto listed = std::find(m_fixedModels.begin(), m_fixedModels.end(), record);
    if (listed != m_fixedModels.end())
        m_fixedModels.erase(listed);
    // This must follow the cache test above: losing its last user can end the type record, and the
    // test needs that record to recognise shared geometry. The type is cleared only after this
    // call has read it.
    ReleaseTypeRecordUser(record->type);
    record->type = 0;
    pool.Give(record);
}

void PhysicsFactory_C::ReleaseAllFixedModels()
{
    // Each release takes its record off the list, which is what ends the loop. That relies on
    // every listed record still being held by the pool, since ReleaseFixedRecord returns early for
    // others. Working from the back avoids shifting the remaining entries.
    while (!m_fixedModels.empty())
        ReleaseFixedRecord(m_fixedModels.back(), true);
}

// Sets a new absolute pose. With direct the pose is taken as given and templateName is not read;
// otherwise it is rebuilt from the template as at deployment, so the pieces of a structure keep
// their arrangement. If the template or primitive is not found, nothing moves.
void PhysicsFactory_C::MoveFixedPhysics(StaticModelRecord* record, const Vector3d& position,
                                        const EulerAngles16& angles, const char* templateName, bool direct)
{
    if (!record || !PhysicsPools::Get().staticModels.Holds(record))
        return;
    Matrix transform;
    if (direct) {
        transform = PoseOf(angles, position);
    } else {
        const PhysicsModelTemplate* modelTemplate = FindTemplate(InternedName(templateName));
        if (!modelTemplate)
            return;
        const PhysicsPrimitive* source = nullptr;
        for (const auto& [key, primitive] : modelTemplate->primitives) {
            // The first primitive with the same cookie is used, so cookies need to be unique
            // within a template.
            if (primitive->cookie == record->cookie) {
                source = primitive.get();
                break;
            }
        }
        if (!source)
            return;
        transform = DeployPose(*source, position, angles);
    }
    // Both copies must change together: DrawStaticModel takes the pose from the record, while the
    // physics model keeps its own.
    record->transform = transform;
    if (record->model)
        record->model->SetTransform(ToKitMatrix(transform));
}

// The three outputs are left untouched when the template is unknown, so callers should initialise
// them.
void PhysicsFactory_C::GetRaytraceBoundForModel(const char* templateName, Vector3d& minimum,
                                                Vector3d& maximum, float& extent)
{
    const InternedName name(templateName);
    const PhysicsModelTemplate* modelTemplate = FindTemplate(name);
    if (!modelTemplate) {
        PhysicsTrace("PhysicsFactory_C::GetRaytraceBoundForModel('%s'): The desired physics model does not "
                     "exist.\n",
                     name.Text());
        return;
    }
    minimum = modelTemplate->boundMinimum;
    maximum = modelTemplate->boundMaximum;
    extent = modelTemplate->extent;
}

namespace {

constexpr uint32_t kSphereColour = 0x00ff00;
constexpr uint32_t kBoxColour = 0x00ffff;
constexpr uint32_t kCentreColour = 0xffff00;
constexpr uint32_t kOrientedBoxColour = 0xff0000;
constexpr uint32_t kHighlightColour = 0xff00ff;
constexpr uint32_t kBodyColour = 0xffffff;
constexpr float kDrawValue = 0.00001f;

} // namespace

// Draws a record's model at the pose stored in the record, with the shape read from the geometry.
// Kinds other than sphere and box draw nothing.
void PhysicsFactory_C::DrawStaticModel(const StaticModelRecord* record)
{
    if (!record || !record->model || !m_services.engine)
        return;
    const platform::PhysGeometry* geometry = record->model->Geometry();
    const Vector3d centre{record->transform.m[3][0], record->transform.m[3][1], record->transform.m[3][2]};
    if (geometry->Kind() == platform::kPhysSphere) {
        m_services.engine->DebugSphere(centre, geometry->Radius(), kSphereColour, kDrawValue);
    } else if (geometry->Kind() == platform::kPhysBox) {
        // Dimensions are full side lengths and the box is centred on its pose, so sides 4, 2 and 6
        // give corners (-2, -1, -3) and (2, 1, 3).
        const Vector3d half{geometry->Dimension(0) / 2.0f, geometry->Dimension(1) / 2.0f,
                            geometry->Dimension(2) / 2.0f};
        m_services.engine->DebugBox(Vector3d{} - half, half, record->transform, kBoxColour, kDrawValue);
        m_services.engine->DebugCross(centre, kCentreColour, kDrawValue);
    }
}

void PhysicsFactory_C::DrawOrientedBox(const Vector3d& minimum, const Vector3d& maximum,
                                       const EulerAngles16& angles)
{
    if (!m_services.engine)
        return;
    // No position is added to this matrix, so the two corners must already carry any offset.
    Matrix rotation;
    MatrixFromAngles16(rotation, angles);
    m_services.engine->DebugBox(minimum, maximum, rotation, kOrientedBoxColour, kDrawValue);
}

// Draws a single model, or one member of an aggregate. When aggregateModel is given, model is
// ignored and memberIndex picks the element; otherwise memberIndex is unused.
void PhysicsFactory_C::DrawModel(bool highlight, const platform::PhysModel* model,
                                 const platform::PhysModel* aggregateModel, int memberIndex)
{
    if (!m_services.engine)
        return;
    const platform::PhysGeometry* geometry = nullptr;
    platform::PhysMatrix pose;
    const platform::PhysModel* drawn = aggregateModel ? aggregateModel : model;
    if (!drawn)
        return;
    if (aggregateModel) {
        const auto& elements = aggregateModel->Geometry()->Elements();
        if (memberIndex < 0 || memberIndex >= static_cast<int>(elements.size()))
            return;
        geometry = elements[memberIndex].geometry;
        // The member's relative pose comes first because translations sit in row 3. A member at
        // (0, 0, 2) in an unrotated aggregate at (10, 0, 0) is drawn at (10, 0, 2).
        pose = platform::Multiply(elements[memberIndex].relative, aggregateModel->Transform());
    } else {
        geometry = model->Geometry();
        pose = model->Transform();
    }
    // Highlighting wins over the body test. For a member, the body tested is the aggregate's, and
    // a model without a body takes the sphere colour whatever its shape.
    const uint32_t colour = highlight ? kHighlightColour : drawn->Body() ? kBodyColour : kSphereColour;
    const Matrix transform = FromKitMatrix(pose);
    const Vector3d centre{pose.m[3][0], pose.m[3][1], pose.m[3][2]};
    if (geometry->Kind() == platform::kPhysSphere) {
        m_services.engine->DebugSphere(centre, geometry->Radius(), colour, kDrawValue);
    } else if (geometry->Kind() == platform::kPhysBox) {
        const Vector3d half{geometry->Dimension(0) / 2.0f, geometry->Dimension(1) / 2.0f,
                            geometry->Dimension(2) / 2.0f};
        m_services.engine->DebugBox(Vector3d{} - half, half, transform, colour, kDrawValue);
        m_services.engine->DebugCross(centre, kCentreColour, kDrawValue);
    }
}
