// Building a physics instance from its template (bodies, aggregates, joints), releasing it, its part lookups
// and its report.
#include "physics/Physics_C.h"

#include "physics/CollisionUserData.h"
#include "physics/KitMatrix.h"
#include "physics/PhysicsDebugLog.h"
#include "physics/PhysicsEngineServices.h"
#include "physics/PhysicsFactory_C.h"
#include "physics/PhysicsInstanceBuilder.h"
#include "physics/PhysicsModelTemplate.h"
#include "physics/PhysicsOwner.h"
#include "physics/PhysicsPools.h"
#include "physics/PhysicsTrace.h"
#include "platform/physkit/PhysUniverse.h"
#include "utils/DebugFlags.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <strings.h>

namespace {

// Turns a physics template into a live instance of bodies, geometries, models and constraints held
// in pooled parts. Create sorts the primitives into a primary aggregate, numbered secondary
// aggregates and single bodies, refuses templates that cannot stand, then builds in that order,
// with joints last because they look up finished bodies by name. The steps share one Build record,
// and the parts go into m_parts or an aggregate's members as soon as they are taken, so that
// Release can also take down a half-built instance. The lookups and the report walk the same part
// list.
constexpr float kPi = 3.14159f;
constexpr float kOneTwelfth = 0.083333336f;
// A shorter rounding of one twelfth than kOneTwelfth; swapping one for the other would shift the
// aggregates' inertia slightly.
constexpr float kAggregateFactor = 0.08333f;
constexpr float kAggregateDamping = 100.0f;
constexpr float kSecondaryMemberMass = 0.1f;

// The first four characters are "root", in any case.
bool BeginsWithRoot(const char* text)
{
    return strncasecmp(text, "root", 4) == 0;
}

bool IsRoot(InternedName name)
{
    // Exact and case-sensitive, unlike BeginsWithRoot: a key such as "Root" or "root2" can lead
    // the primary aggregate but does not pass this test.
    return std::strcmp(name.Text(), "root") == 0;
}

// A primitive without a shape gets no body and may just carry a joint. InertiaOf, CrossSection and
// GeometryFor take the cylinder as given when there is neither box nor sphere, so callers must
// have made this test first.
bool HasShape(const PhysicsPrimitive& primitive)
{
    return primitive.box || primitive.sphere || primitive.cylinder;
}

// RPRO constraints are left out, so they do not add to the wheel count by which car wheels divide
// the chassis mass.
bool HasWheelJoint(const PhysicsPrimitive& primitive)
{
    return primitive.carWheel || primitive.prismaticWheel || primitive.springWheel;
}

// The rotation of a primitive's orientation (radians; the third angle taken negated), in row-vector layout.
void SetRotation(Matrix& matrix, const Vector3d& orientation)
{
    const float a = orientation.x;
    const float b = orientation.y;
    const float c = -orientation.z;
    const float sa = std::sin(a), ca = std::cos(a);
    const float sb = std::sin(b), cb = std::cos(b);
    const float sc = std::sin(c), cc = std::cos(c);
    // Zero angles give the identity. An orientation of (0, 0, pi/2) makes c = -pi/2 and the first
    // row (0, 1, 0), so the local x axis turns onto y.
    const float rows[3][3] = {{cc * cb, -sc * cb, -sb},
                              {ca * sc - sa * sb * cc, sa * sb * sc + ca * cc, -sa * cb},
                              {ca * sb * cc + sa * sc, sa * cc - ca * sb * sc, ca * cb}};
    // Just the 3x3 part is written. The builders put the position into row 3 before calling this,
    // and it has to survive.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            matrix.m[row][column] = rows[row][column];
}

platform::PhysVector Kit(const Vector3d& v)
{
    return {v.x, v.y, v.z};
}

// The diagonal inertia of a single body.
Vector3d InertiaOf(const PhysicsPrimitive& primitive)
{
    const float m = primitive.mass;
    // The box is tried before the sphere and the sphere before the cylinder, the same order as in
    // GeometryFor and CrossSection, so that mass, area and collision shape agree. For a box of
    // mass 12 with sides 1, 2 and 3 the result is (13, 10, 5).
    if (primitive.box) {
        const float x = primitive.box->Side(0), y = primitive.box->Side(1), z = primitive.box->Side(2);
        return {m * (y * y + z * z) * kOneTwelfth, m * (x * x + z * z) * kOneTwelfth,
                m * (x * x + y * y) * kOneTwelfth};
    }
    if (primitive.sphere) {
        const float i =
            0.4f * m * primitive.sphere->radius; // the radius to the first power, as the data expect
        return {i, i, i};
    }
    const float r = primitive.cylinder->radius, h = primitive.cylinder->height;
    // The value for the two axes across the cylinder, whose own axis is the first one. Mass 12,
    // height 2 and radius 1 give 12 * 4 / 12 + 12 / 4 = 7.
    const float side = m * h * h * kOneTwelfth + m * r * r / 4.0f;
    return {0.5f * m * r, side, side};
}

// The area seen along the first axis: a box of 4 by 2 by 1.5 counts 3, and a cylinder is seen end
// on as a disc. Callers add these up per primitive, so overlapping shapes are counted twice.
float CrossSection(const PhysicsPrimitive& primitive)
{
    if (primitive.box)
        return primitive.box->Side(1) * primitive.box->Side(2);
    const float r = primitive.sphere ? primitive.sphere->radius : primitive.cylinder->radius;
    return kPi * r * r;
}

// The number after a matched cookie, read as a decimal integer (0 when there is none).
int AggregateNumber(const char* text)
{
    const long value = std::strtol(text, nullptr, 10);
    // Clamps before narrowing, as long can be wider than int. A negative number becomes 0 and so
    // means the primary aggregate.
    if (value > INT_MAX)
        return INT_MAX;
    return value < 0 ? 0 : static_cast<int>(value);
}

} // namespace

// The state of one Create call: the template's primitives in map order and, per primitive, its secondary
// aggregate number (-1 when it is not aggregate-flagged) and whether an aggregate took it.
struct Physics_C::Build {
    Build(const PhysicsModelTemplate& t, InternedName name) : modelTemplate(t), templateName(name) {}

    const PhysicsModelTemplate& modelTemplate;
    InternedName templateName;
    ModelTypeRecord* typeRecord = nullptr;
    // The vectors keys, primitives, aggregate and consumed share one index, that of the primitive
    // in the template's map order. The primitive pointers are borrowed from the template, which
    // has to outlive the Create call.
    std::vector<InternedName> keys;
    std::vector<const PhysicsPrimitive*> primitives;
    std::vector<int> aggregate;
    std::vector<bool> consumed;
    // The primary aggregate's part and body.
    PhysicsPart* primaryPart = nullptr;
    // Null when the template has no primary aggregate; BuildJoints uses this to decide where a
    // chassis or parent body is looked for.
    platform::PhysBody* primaryBody = nullptr;
    // The primitive that leads the primary aggregate (the last shaped one whose key begins with "root").
    long rootLeader = -1;
    // Counts wheel primitives that carry just a joint, with neither aggregate flag nor shape. It
    // divides the chassis mass in BuildJoints, so Create refuses car wheels while it is zero.
    int wheelCount = 0;
};

// The factory's way to Physics_C through the builder interface. It holds no state, so the single
// static instance from Physics_C::Builder can serve repeated calls.
class Physics_CBuilder final : public PhysicsInstanceBuilder {
public:
    std::unique_ptr<Physics> Build(PhysicsFactory_C& factory, EngineHandle* mesh,
                                   const PhysicsModelTemplate& modelTemplate, InternedName templateName,
                                   const std::vector<std::string>& partNames) override
    {
        auto instance = std::make_unique<Physics_C>(factory);
        // On failure the unique_ptr destroys the instance, and its destructor runs Release over
        // whatever Create had already put into m_parts.
        if (!instance->Create(mesh, modelTemplate, templateName, partNames))
            return nullptr; // the factory takes its own count back
        // Set after success alone, because Release gives the type record's count back when this is
        // set. Setting it before Create would give the count back here as well as in the factory.
        instance->m_countedInTypeRecord = true;
        return instance;
    }
};

PhysicsInstanceBuilder& Physics_C::Builder()
{
    static Physics_CBuilder builder;
    return builder;
}

// The collision group is drawn from the universe here, so the factory's universe must already
// exist. The destructor reaches the universe through the factory too, which therefore has to
// outlive the instance.
Physics_C::Physics_C(PhysicsFactory_C& factory)
    : m_factory(factory), m_collisionGroup(factory.Universe().NewGroup())
{
}

Physics_C::~Physics_C()
{
    Release();
}

platform::PhysUniverse& Physics_C::Universe() const
{
    return m_factory.Universe();
}

PhysicsEngineServices* Physics_C::Engine() const
{
    return m_factory.EngineServices();
}

platform::PhysBody* Physics_C::PartBody(const PhysicsPart* part)
{
    if (!part)
        return nullptr;
    // A root that is a member of the primary aggregate has no model of its own. Its aggregateModel
    // leads to the body it shares with the other members, so it is asked first.
    if (part->aggregateModel)
        return part->aggregateModel->Body();
    return part->model ? part->model->Body() : nullptr;
}

platform::PhysBody* Physics_C::RootBody() const
{
    return PartBody(m_rootPart);
}

PhysicsPart* Physics_C::TakePart(const char* templateName)
{
    // The pool is bounded, so null is an expected answer. The builders pass it on as false, which
    // makes Create fail.
    PhysicsPart* part = PhysicsPools::Get().parts.Take();
    if (!part)
        PhysicsTrace("Physics_C::Create('%s'): All %zu physics parts are in use.\n", templateName,
                     PhysicsPools::kParts);
    return part;
}

// Finds or makes the collision geometry of a primitive's shape. The owned answer ends up in the
// part's ownsGeometry and tells DestroyPart whether to destroy the geometry or leave it in the
// type record's cache for other instances.
platform::PhysGeometry* Physics_C::GeometryFor(const PhysicsPrimitive& primitive, bool shared, bool& owned)
{
    int32_t kind = GeometryCacheEntry::kBox;
    float a = 0.0f, b = 0.0f, c = 0.0f;
    if (primitive.box) {
        a = primitive.box->Side(0);
        b = primitive.box->Side(1);
        c = primitive.box->Side(2);
    } else if (primitive.sphere) {
        kind = GeometryCacheEntry::kSphere;
        a = primitive.sphere->radius;
    } else {
        kind = GeometryCacheEntry::kCylinder;
        a = primitive.cylinder->radius;
        b = primitive.cylinder->height;
    }
    ModelTypeRecord* record = m_factory.FindTypeRecord(m_modelType);
    // Without a type record there is no cache to share from, so even a shared request then makes a
    // geometry that the part owns.
    owned = !shared || !record;
    if (!owned)
        return m_factory.CachedGeometry(*record, kind, a, b, c);
    platform::PhysUniverse& universe = Universe();
    if (kind == GeometryCacheEntry::kBox)
        return universe.CreateBox(a, b, c);
    return kind == GeometryCacheEntry::kSphere ? universe.CreateSphere(a) : universe.CreateCylinder(a, b);
}

void Physics_C::FillPartFromPrimitive(PhysicsPart& part, const PhysicsPrimitive& primitive)
{
    part.cookie = primitive.cookie;
    part.collisionBoneOffset = primitive.collisionBoneOffset;
    part.centreOfMassOffset = primitive.centreOfMassOffset;
    part.offsetHighLimit = primitive.offsetHighLimit;
    part.offsetLowLimit = primitive.offsetLowLimit;
}

// Resolves bone names to indices of this instance's mesh. A part has either one driver bone or
// lists of bones written per axis: when a driver bone is named, the lists stay unfilled. Without a
// mesh or engine services the driver bone is 0 and no list is touched.
void Physics_C::MapBones(PhysicsPart& part, const PhysicsPrimitive& primitive)
{
    part.driverBone = 0;
    PhysicsEngineServices* engine = Engine();
    if (!m_mesh || !engine)
        return;
    if (primitive.driverBone == InternedName()) {
        for (int axis = 0; axis < PhysicsPart::kAxisCount; ++axis)
            for (InternedName bone : primitive.boneWrites[axis])
                part.boneWrites[axis].push_back(engine->GetBoneIndex(m_mesh, bone));
    } else {
        part.driverBone = engine->GetBoneIndex(m_mesh, primitive.driverBone);
    }
}

// Joins geometry, body and part: makes a model, places it on the body at the relative pose and
// links the two through their user data. Returns null when no model could be made, and the body is
// then left as it was.
platform::PhysModel* Physics_C::AttachModel(platform::PhysGeometry* geometry, platform::PhysBody* body,
                                            const Matrix& relative, platform::PhysMatrix* destination)
{
    platform::PhysUniverse& universe = Universe();
    platform::PhysModel* model = universe.CreateModel(geometry, platform::PhysMatrix::Identity());
    if (!model)
        return nullptr;
    universe.SetBody(model, body, ToKitMatrix(relative));
    // BuildJoints casts this back to a model to measure a wheel's bounding sphere, so a body's
    // user data must stay a PhysModel or null.
    body->SetUserData(model);
    // This record belongs to the instance's side: DestroyPart reads it back from the model and
    // deletes it, so it must come from new and must not be replaced without deleting the old one.
    model->SetUserData(new CollisionUserData{this, kStaticKindInstance, nullptr});
    // Callers pass the worldTransform of the part itself, so the model has to be gone before the
    // part returns to the pool. DestroyPart keeps that order.
    model->SetTransformDestination(destination);
    return model;
}

// Writes the strengths of a joint from template values and switches the joint on or off to match.
// A null group leaves those three strengths as they are.
void Physics_C::SetStrengths(platform::PhysRelativePose& joint, const float* linear, const float* angular)
{
    // Template strengths are fractions where 1 or more means rigid: 1.0 becomes kRigidStrength,
    // while 0.5 becomes half of kStrengthScale.
    const auto rule = [](float value) { return value >= 1.0f ? kRigidStrength : value * kStrengthScale; };
    if (linear) {
        const float values[3] = {rule(linear[0]), rule(linear[1]), rule(linear[2])};
        joint.SetLinearStrength(values);
    }
    if (angular) {
        const float values[3] = {rule(angular[0]), rule(angular[1]), rule(angular[2])};
        joint.SetAngularStrength(values);
    }
    // The strengths are read back from the joint, so a group that was not passed still counts. One
    // of the six reaching kStrengthOff is enough to keep the joint enabled.
    bool any = false;
    for (int i = 0; i < 3; ++i)
        any = any || joint.LinearStrength(i) >= kStrengthOff || joint.AngularStrength(i) >= kStrengthOff;
    if (any && !joint.IsEnabled())
        joint.Enable();
    else if (!any && joint.IsEnabled())
        joint.Disable();
}

// Makes the given part the instance's root and creates its constraints to the world. Callers make
// sure that m_rootPart is still null, so the first part whose key is exactly "root" wins. On false
// the constraint already made stays attached to the body and goes with it in DestroyPart.
bool Physics_C::MakeRootParts(PhysicsPart& part, const PhysicsPrimitive& primitive, platform::PhysBody* body,
                              InternedName templateName)
{
    part.bone = 0;
    m_rootPart = &part;
    platform::PhysUniverse& universe = Universe();
    m_rootConstraint = universe.CreateRelativePose(body, nullptr);
    if (!m_rootConstraint) {
        PhysicsTrace("Physics_C::Create('%s'): Could not make the root constraint.\n", templateName.Text());
        return false;
    }
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    // The constraint starts with zero strength, so the root is not held to the world until
    // something raises it.
    SetStrengths(*m_rootConstraint, zero, zero);
    // The way from the root's template position back to the model's origin: a root at (0, 0, 1.5)
    // gives (0, 0, -1.5).
    m_rootOffset = Vector3d{} - primitive.position;
    // Two templates, matched by exact name, also get a limit on how far the body may lean. For
    // other templates m_tiltLimit stays unset here.
    if (std::strcmp(templateName.Text(), "rirarodo") == 0 ||
        std::strcmp(templateName.Text(), "twomanhoverbuggy") == 0) {
        m_tiltLimit = universe.CreateConeLimit(body, nullptr);
        if (!m_tiltLimit) {
            PhysicsTrace("Physics_C::Create('%s'): Could not make the tilt limit.\n", templateName.Text());
            return false;
        }
        // Both axes are z, so the cone measures the angle between the body's z axis and the
        // world's.
        m_tiltLimit->SetAxes({0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f});
        m_tiltLimit->SetHalfAngle(kTiltLimit);
    }
    return true;
}

// Returns false at the first failure without undoing anything; the builder then drops the
// instance, which cleans up. It is meant to run once on a fresh instance, because the total mass
// and frontal area are added to and not reset here.
bool Physics_C::Create(EngineHandle* mesh, const PhysicsModelTemplate& modelTemplate,
                       InternedName templateName, const std::vector<std::string>& secondaryNames)
{
    SetModelType(m_factory.ModelTypeOf(templateName));
    m_mesh = mesh;
    for (int i = 0; i < 3; ++i)
        m_orientationDefaults[i] = modelTemplate.orientationDefaults[i];

    Build build(modelTemplate, templateName);
    build.typeRecord = m_factory.FindTypeRecord(m_modelType);
    for (const auto& [key, primitive] : modelTemplate.primitives) {
        build.keys.push_back(key);
        build.primitives.push_back(primitive.get());
    }
    const size_t count = build.primitives.size();
    build.aggregate.assign(count, -1);
    build.consumed.assign(count, false);

    // Secondary aggregate numbers, for this call only: the first name that begins with the primitive's cookie
    // gives the number after the cookie; numbers below 1 (and no match) mean the primary aggregate.
    int primaryCount = 0;
    // Ordered by number, so secondary aggregates are built in ascending order whatever the order
    // of the primitives.
    std::map<int, std::vector<size_t>> secondaries;
    for (size_t i = 0; i < count; ++i) {
        const PhysicsPrimitive& primitive = *build.primitives[i];
        if (!primitive.aggregate)
            continue;
        const char* cookie = primitive.cookie.Text();
        const size_t length = std::strlen(cookie);
        int number = 0;
        for (const std::string& text : secondaryNames) {
            // With cookie "door", the name "door2" gives 2. If "doorframe" comes earlier in the
            // list, it matches first, no number follows the cookie, and the primitive goes to the
            // primary aggregate; the later "door2" is not looked at.
            if (text.compare(0, length, cookie) == 0 && text.size() >= length) {
                number = AggregateNumber(text.c_str() + length);
                break;
            }
        }
        build.aggregate[i] = number;
        if (number >= 1) {
            // A flagged primitive without a shape is not listed, so a number whose primitives are
            // all shapeless makes no aggregate.
            if (HasShape(primitive))
                secondaries[number].push_back(i);
        } else {
            // Shapeless primitives count here too, so a single one of them is enough to ask for a
            // primary aggregate and thus for a root member.
            ++primaryCount;
        }
    }

    // Templates whose instances could not stand are refused before anything is made.
    bool primaryHasRoot = false;
    bool carWheels = false;
    for (size_t i = 0; i < count; ++i) {
        const PhysicsPrimitive& primitive = *build.primitives[i];
        // The aggregate flag is not asked for, so an unflagged body whose key begins with "root"
        // is drawn into the primary aggregate as its leader when one is built. Its consumed mark
        // then stops BuildSingleBodies from making it again.
        if (HasShape(primitive) && BeginsWithRoot(build.keys[i].Text()))
            build.rootLeader = static_cast<long>(i);
        if (!primitive.aggregate && !HasShape(primitive) && HasWheelJoint(primitive))
            ++build.wheelCount;
        carWheels = carWheels || primitive.carWheel;
    }
    if (primaryCount > 0) {
        // The root must have the exact key, a shape, and a place among the members, as leader or
        // with number 0. BuildPrimaryAggregate dereferences m_rootPart after its member loop, and
        // this test is what guarantees that it is set by then.
        for (size_t i = 0; i < count; ++i)
            if (IsRoot(build.keys[i]) && HasShape(*build.primitives[i]) &&
                (static_cast<long>(i) == build.rootLeader || build.aggregate[i] == 0))
                primaryHasRoot = true;
        if (!primaryHasRoot) {
            PhysicsTrace("Physics_C::Create('%s'): The primary aggregate has no member named root.\n",
                         templateName.Text());
            return false;
        }
    }
    // CreateSecondaryAggregate copies its pose from the root body and holds no test for a missing
    // one, so the case is refused here.
    if (!secondaries.empty() && !primaryHasRoot) {
        PhysicsTrace("Physics_C::Create('%s'): A secondary aggregate needs a root body in the primary "
                     "aggregate.\n",
                     templateName.Text());
        return false;
    }
    // BuildJoints divides the chassis mass by wheelCount for car wheels; this refusal keeps that
    // division away from zero.
    if (carWheels && build.wheelCount == 0) {
        PhysicsTrace("Physics_C::Create('%s'): Car wheel constraints need at least one wheel primitive.\n",
                     templateName.Text());
        return false;
    }

    // The primary aggregate has to come first: RootBody answers its body just once its model is
    // attached, and the secondaries read that body.
    if (primaryCount > 0 && !BuildPrimaryAggregate(build))
        return false;
    for (const auto& [number, members] : secondaries)
        if (!CreateSecondaryAggregate(build, members, number))
            return false;
    if (!BuildSingleBodies(build) || !BuildJoints(build))
        return false;
    WriteReport();
    return true;
}

bool Physics_C::BuildPrimaryAggregate(Build& build)
{
    const char* templateName = build.templateName.Text();
    // Starts the bounds inside out so that the first box or sphere replaces them: with a box
    // minimum of -2, fmin(1e10, -2) gives -2. The bounds feed the inertia below.
    m_boundsMinimum = {1e10f, 1e10f, 1e10f};
    m_boundsMaximum = {-1e10f, -1e10f, -1e10f};
    platform::PhysUniverse& universe = Universe();

    PhysicsPart* aggregate = TakePart(templateName);
    if (!aggregate)
        return false;
    // Listed before it is filled, so that a failure further down still leaves the part where
    // Release finds it. The members below are listed under the aggregate for the same reason.
    m_parts.push_back(aggregate);
    aggregate->name = aggregate->cookie = InternedName("aggregate");
    aggregate->isAggregate = 1;
    std::vector<size_t> members;
    // The leader goes in first and so becomes element 0; the loop below skips it to avoid adding
    // it twice.
    if (build.rootLeader >= 0)
        members.push_back(static_cast<size_t>(build.rootLeader));
    for (size_t i = 0; i < build.primitives.size(); ++i)
        if (build.aggregate[i] == 0 && static_cast<long>(i) != build.rootLeader &&
            HasShape(*build.primitives[i]))
            members.push_back(i);
    aggregate->aggregateGeometry = universe.CreateAggregate(static_cast<int>(members.size()) + 1);
    aggregate->body = universe.CreateBody();
    if (!aggregate->body) {
        PhysicsTrace("Physics_C::Create('%s'): Could not make a body.\n", templateName);
        return false;
    }
    platform::PhysBody* body = aggregate->body;
    // The body stays disabled while it is put together, and nothing in Create enables it.
    body->Disable();
    build.primaryPart = aggregate;
    build.primaryBody = body;
    // One material for the whole aggregate, looked up by the template's name; the members' own
    // materials are not used.
    const int material = m_factory.MaterialIdOf(build.templateName);

    float massSum = 0.0f;
    for (size_t i : members) {
        const PhysicsPrimitive& primitive = *build.primitives[i];
        PhysicsPart* member = TakePart(templateName);
        if (!member)
            return false;
        // Members are listed in the order in which their elements are added, so member i matches
        // element i. SetElementDestination and WriteReport rely on this, and a skipped or
        // reordered member would receive another one's transform.
        aggregate->members.push_back(member);
        member->geometry = GeometryFor(primitive, true, member->ownsGeometry);
        if (primitive.box) {
            const BoxShape& box = *primitive.box;
            m_boundsMinimum = {std::fmin(m_boundsMinimum.x, box.minimum[0]),
                               std::fmin(m_boundsMinimum.y, box.minimum[1]),
                               std::fmin(m_boundsMinimum.z, box.minimum[2])};
            m_boundsMaximum = {std::fmax(m_boundsMaximum.x, box.maximum[0]),
                               std::fmax(m_boundsMaximum.y, box.maximum[1]),
                               std::fmax(m_boundsMaximum.z, box.maximum[2])};
        } else if (primitive.sphere) {
            const SphereShape& sphere = *primitive.sphere;
            const float r = sphere.radius;
            m_boundsMinimum = {std::fmin(m_boundsMinimum.x, sphere.centre[0] - r),
                               std::fmin(m_boundsMinimum.y, sphere.centre[1] - r),
                               std::fmin(m_boundsMinimum.z, sphere.centre[2] - r)};
            m_boundsMaximum = {std::fmax(m_boundsMaximum.x, sphere.centre[0] + r),
                               std::fmax(m_boundsMaximum.y, sphere.centre[1] + r),
                               std::fmax(m_boundsMaximum.z, sphere.centre[2] + r)};
        }
        massSum += primitive.mass;
        m_totalMass += primitive.mass;
        m_frontalArea += CrossSection(primitive);
        const bool leader = static_cast<long>(i) == build.rootLeader;
        // The leader is renamed, so a key such as "Root_main" is known as "root" from here on. The
        // original key is still used for the exact root test and the bone lookup below.
        member->name = leader ? InternedName("root") : build.keys[i];
        FillPartFromPrimitive(*member, primitive);
        member->localTransform.m[3][0] = primitive.position.x;
        member->localTransform.m[3][1] = primitive.position.y;
        member->localTransform.m[3][2] = primitive.position.z;
        SetRotation(member->localTransform, primitive.orientation);
        // The members share one body, so its centre of mass comes from a member whose name begins
        // with root. If several do, the last one processed stays.
        if (BeginsWithRoot(member->name.Text()))
            body->SetCentreOfMassTransform(platform::PhysMatrix::Translation(primitive.centreOfMassOffset.x,
                                                                             primitive.centreOfMassOffset.y,
                                                                             primitive.centreOfMassOffset.z));
        // Tests the key and not the new name, and lets just the first exact root through. Other
        // members get their bone and reference position instead.
        if (IsRoot(build.keys[i]) && !m_rootPart) {
            if (!MakeRootParts(*member, primitive, body, build.templateName))
                return false;
        } else if (m_mesh && Engine()) {
            member->bone = Engine()->GetBoneIndex(m_mesh, build.keys[i]);
            member->referencePosition = primitive.position;
        }
        MapBones(*member, primitive);
        // A negative answer means that the element was not added, and the build fails rather than
        // letting members and elements drift apart.
        if (universe.AddAggregateElement(aggregate->aggregateGeometry, member->geometry,
                                         ToKitMatrix(member->localTransform)) < 0)
            return false;
        build.consumed[i] = true;
    }

    // The relative pose is the identity because each member already carries its own offset inside
    // the aggregate geometry.
    platform::PhysModel* model = AttachModel(aggregate->aggregateGeometry, body,
                                             PhysicsPart::IdentityMatrix(), &aggregate->worldTransform);
    if (!model) {
        PhysicsTrace("Physics_C::Create('%s'): Could not make a collision model.\n", templateName);
        return false;
    }
    aggregate->model = model;
    model->SetMaterial(material);
    body->SetAngularDamping(kAggregateDamping);
    // Gives the root member a way to the shared body. PartBody, and with it RootBody, answers null
    // for this part until the line has run.
    m_rootPart->aggregateModel = model;
    for (size_t i = 0; i < aggregate->members.size(); ++i)
        model->SetElementDestination(static_cast<int>(i), &aggregate->members[i]->worldTransform);
    const float dx = m_boundsMaximum.x - m_boundsMinimum.x;
    const float dy = m_boundsMaximum.y - m_boundsMinimum.y;
    const float dz = m_boundsMaximum.z - m_boundsMinimum.z;
    // The inertia is that of one solid box filling the bounds. Mass 120 and bounds of 2 by 4 by 1
    // give about 120 * (16 + 1) / 12 = 170 around x. The total holds just the primary members'
    // masses here, as nothing else has been built yet.
    const float mass = m_totalMass;
    body->SetMass(massSum, mass * (dy * dy + dz * dz) * kAggregateFactor,
                  mass * (dx * dx + dz * dz) * kAggregateFactor,
                  mass * (dx * dx + dy * dy) * kAggregateFactor);
    return true;
}

// Builds one numbered aggregate with its own body, then a second part that holds this body to the
// world. Unlike the primary aggregate it has no root of its own and takes its starting pose from
// the root body, so the primary aggregate must be finished.
bool Physics_C::CreateSecondaryAggregate(Build& build, const std::vector<size_t>& members, int number)
{
    const char* templateName = build.templateName.Text();
    platform::PhysUniverse& universe = Universe();
    PhysicsPart* aggregate = TakePart(templateName);
    if (!aggregate)
        return false;
    m_parts.push_back(aggregate);
    char name[32];
    // Number 2 gives "aggregate2". The holder made below gets the same name, but the aggregate is
    // listed first, so a search by name meets the part with the model.
    std::snprintf(name, sizeof name, "aggregate%d", number);
    aggregate->name = aggregate->cookie = InternedName(name);
    aggregate->isAggregate = 1;
    aggregate->secondaryAggregateIndex = number;
    aggregate->aggregateGeometry = universe.CreateAggregate(static_cast<int>(members.size()));
    aggregate->body = universe.CreateBody();
    if (!aggregate->body) {
        PhysicsTrace("Physics_C::Create('%s'): Could not make a body.\n", templateName);
        return false;
    }
    platform::PhysBody* body = aggregate->body;
    body->Disable();
    // Secondary aggregates get the plastic material whatever their template or members say.
    const int material = m_factory.MaterialIdOf(InternedName("plastic"));
    const platform::PhysBody* root = RootBody();
    // Member offsets are given in the template's space, as for the primary aggregate. Starting at
    // the root body's position and centre of mass lets both sets of offsets line up.
    body->SetPosition(root->Position());
    body->SetCentreOfMassTransform(root->CentreOfMassTransform());

    for (size_t i : members) {
        const PhysicsPrimitive& primitive = *build.primitives[i];
        PhysicsPart* member = TakePart(templateName);
        if (!member)
            return false;
        aggregate->members.push_back(member);
        // Boxes are shared; spheres and cylinders get their own, so that a member's radius is its alone.
        member->geometry = GeometryFor(primitive, primitive.box != nullptr, member->ownsGeometry);
        // The template mass counts towards the instance's total, although the aggregate's own body
        // is given a fixed mass per member below.
        m_totalMass += primitive.mass;
        m_frontalArea += CrossSection(primitive);
        // Named by cookie, where primary members are named by key; the bone lookup below still
        // goes by the key.
        member->name = primitive.cookie;
        FillPartFromPrimitive(*member, primitive);
        member->secondaryAggregateIndex = number;
        member->localTransform.m[3][0] = primitive.position.x;
        member->localTransform.m[3][1] = primitive.position.y;
        member->localTransform.m[3][2] = primitive.position.z;
        SetRotation(member->localTransform, primitive.orientation);
        if (m_mesh && Engine()) {
            member->bone = Engine()->GetBoneIndex(m_mesh, build.keys[i]);
            member->referencePosition = primitive.position;
        }
        MapBones(*member, primitive);
        if (universe.AddAggregateElement(aggregate->aggregateGeometry, member->geometry,
                                         ToKitMatrix(member->localTransform)) < 0)
            return false;
        build.consumed[i] = true;
    }

    platform::PhysModel* model = AttachModel(aggregate->aggregateGeometry, body,
                                             PhysicsPart::IdentityMatrix(), &aggregate->worldTransform);
    if (!model) {
        PhysicsTrace("Physics_C::Create('%s'): Could not make a collision model.\n", templateName);
        return false;
    }
    aggregate->model = model;
    model->SetMaterial(material);
    // Three members weigh 0.3 together, whatever their template masses, which keeps these bodies
    // light.
    body->SetMass(kSecondaryMemberMass * static_cast<float>(members.size()));
    for (size_t i = 0; i < aggregate->members.size(); ++i)
        model->SetElementDestination(static_cast<int>(i), &aggregate->members[i]->worldTransform);

    // Held to the world at the root body's pose, which every synchronisation moves.
    PhysicsPart* holder = TakePart(templateName);
    if (!holder)
        return false;
    // The holder is a part of its own with no body, model or geometry, so code that walks m_parts
    // has to test for those. Its constraint goes away with the joints of the aggregate's body.
    m_parts.push_back(holder);
    holder->name = aggregate->name;
    holder->secondaryAggregateIndex = number;
    holder->relativePose = universe.CreateRelativePose(body, nullptr);
    if (!holder->relativePose) {
        PhysicsTrace("Physics_C::Create('%s'): Could not make a constraint.\n", templateName);
        return false;
    }
    const float rigid[3] = {kRigidStrength, kRigidStrength, kRigidStrength};
    SetStrengths(*holder->relativePose, rigid, rigid);
    return true;
}

// Makes a body for each shaped primitive that no aggregate took. If no aggregate has supplied a
// root, the first one with the exact key "root" becomes it.
bool Physics_C::BuildSingleBodies(Build& build)
{
    const char* templateName = build.templateName.Text();
    platform::PhysUniverse& universe = Universe();
    for (size_t i = 0; i < build.primitives.size(); ++i) {
        const PhysicsPrimitive& primitive = *build.primitives[i];
        // The consumed test catches the unflagged leader that the primary aggregate took; the flag
        // test leaves out primitives meant for aggregates.
        if (build.consumed[i] || primitive.aggregate || !HasShape(primitive))
            continue;
        PhysicsPart* part = TakePart(templateName);
        if (!part)
            return false;
        m_parts.push_back(part);
        part->name = build.keys[i];
        part->geometry = GeometryFor(primitive, true, part->ownsGeometry);
        part->body = universe.CreateBody();
        if (!part->body) {
            PhysicsTrace("Physics_C::Create('%s'): Could not make a body.\n", templateName);
            return false;
        }
        platform::PhysBody* body = part->body;
        body->Disable();
        const Vector3d inertia = InertiaOf(primitive);
        body->SetMass(primitive.mass, inertia.x, inertia.y, inertia.z);
        m_totalMass += primitive.mass;
        m_frontalArea += CrossSection(primitive);
        FillPartFromPrimitive(*part, primitive);

        const bool root = IsRoot(build.keys[i]);
        // The root's body stays where it was created and its model carries the position as an
        // offset. Other bodies move to the position themselves, with the model centred on them: a
        // wheel at (1, 2, 0) has its body there and a zero offset, so joints can read its place
        // from the body.
        if (root) {
            part->localTransform.m[3][0] = primitive.position.x;
            part->localTransform.m[3][1] = primitive.position.y;
            part->localTransform.m[3][2] = primitive.position.z;
            body->SetCentreOfMassTransform(platform::PhysMatrix::Translation(primitive.centreOfMassOffset.x,
                                                                             primitive.centreOfMassOffset.y,
                                                                             primitive.centreOfMassOffset.z));
        } else {
            body->SetPosition(Kit(primitive.position));
        }
        // Must come before AttachModel, which reads localTransform to place the model on the body.
        SetRotation(part->localTransform, primitive.orientation);
        part->model = AttachModel(part->geometry, body, part->localTransform, &part->worldTransform);
        if (!part->model) {
            PhysicsTrace("Physics_C::Create('%s'): Could not make a collision model.\n", templateName);
            return false;
        }
        part->model->SetMaterial(m_factory.MaterialIdOf(primitive.material));

        // When a root exists already, a further primitive with that key is treated as an ordinary
        // body with a bone.
        if (!root || m_rootPart) {
            if (m_mesh && Engine()) {
                part->bone = Engine()->GetBoneIndex(m_mesh, build.keys[i]);
                part->referencePosition = primitive.position;
            }
        } else if (!MakeRootParts(*part, primitive, body, build.templateName)) {
            return false;
        }
        MapBones(*part, primitive);
    }
    return true;
}

// Stops at the first part with the name, even if that part has no model, and then answers null.
// Members of an aggregate are not searched. The start index lets RPRO joints skip the primary
// aggregate's part.
platform::PhysBody* Physics_C::FindJointBody(InternedName name, size_t from) const
{
    for (size_t i = from; i < m_parts.size(); ++i)
        if (m_parts[i]->name == name)
            return m_parts[i]->model ? m_parts[i]->model->Body() : nullptr;
    return nullptr;
}

// Makes at most one joint per primitive, trying car wheel, RPRO, prismatic and spring in that
// order. A body that cannot be found costs just that joint and a trace line, whereas an empty pool
// or a failed creation fails the whole Create.
bool Physics_C::BuildJoints(Build& build)
{
    const char* templateName = build.templateName.Text();
    platform::PhysUniverse& universe = Universe();
    size_t afterPrimary = 0;
    bool primaryHasRootMember = false;
    if (build.primaryPart) {
        for (size_t i = 0; i < m_parts.size(); ++i)
            if (m_parts[i] == build.primaryPart)
                afterPrimary = i + 1;
        for (const PhysicsPart* member : build.primaryPart->members)
            primaryHasRootMember = primaryHasRootMember || BeginsWithRoot(member->name.Text());
    }
    // Members of the primary aggregate have no entries in m_parts, so a name such as "root" could
    // not be found there. It is sent straight to the aggregate's body when there is one.
    const auto chassisOf = [&](InternedName name) {
        if (build.primaryBody && BeginsWithRoot(name.Text()))
            return build.primaryBody;
        return FindJointBody(name, 0);
    };
    // Measures the wheel through the model that AttachModel stored in the body's user data; a body
    // without a model counts as radius 0.
    const auto boundingRadius = [](const platform::PhysBody* wheel) {
        const auto* model = static_cast<const platform::PhysModel*>(wheel->UserData());
        platform::PhysVector centre;
        float radius = 0.0f;
        if (model)
            model->BoundingSphere(centre, radius);
        return radius;
    };

    for (size_t i = 0; i < build.primitives.size(); ++i) {
        const PhysicsPrimitive& primitive = *build.primitives[i];
        if (primitive.carWheel) {
            const CarWheelConstraint& record = *primitive.carWheel;
            platform::PhysBody* chassis = chassisOf(record.chassisBody);
            platform::PhysBody* wheel = FindJointBody(record.wheelBody, 0);
            if (!chassis) {
                PhysicsTrace(
                    "Physics_C::Create(): Could not locate chassis body '%s' for car wheel constraint.\n",
                    record.chassisBody.Text());
                continue;
            }
            if (!wheel) {
                PhysicsTrace(
                    "Physics_C::Create(): Could not locate wheel body '%s' for car wheel constraint.\n",
                    record.wheelBody.Text());
                continue;
            }
            PhysicsPart* part = TakePart(templateName);
            if (!part)
                return false;
            m_parts.push_back(part);
            part->name = build.keys[i];
            part->cookie = primitive.cookie;
            part->carWheel = universe.CreateCarWheel(chassis, wheel);
            if (!part->carWheel)
                return false;
            platform::PhysCarWheel& joint = *part->carWheel;
            // The wheel body already stands at its template position, so the joint is placed at
            // the wheel's centre.
            joint.SetPosition(wheel->Position());
            const platform::PhysMatrix pose = chassis->Transform();
            // The wheels spin about the chassis's first axis, across its nose (the second): a wheel spun about
            // the nose pushed the vehicle sideways. A positive hinge speed rolls them forward.
            joint.SetHingeAxis({pose.m[0][0], pose.m[0][1], pose.m[0][2]});
            // The third row of the chassis pose, its own z axis in world space.
            joint.SetSteeringAxis({pose.m[2][0], pose.m[2][1], pose.m[2][2]});
            const WheelSuspension& s = record.suspension;
            // The chassis mass is split evenly over the wheels. Mass 1000 on 4 wheels gives a
            // share of 250; with zToS 0.5 and travel 0.2 the stiffness is 19.62 * 250 / 0.1 =
            // 49050, and a damping value of 1 gives sqrt(250 * 49050), about 3502.
            const float share = chassis->Mass() / static_cast<float>(build.wheelCount);
            const float stiffness = 2.0f * 9.81f * share / (s.zToS * s.travel);
            const float damping = s.damping * std::sqrt(share * stiffness);
            // The rest position, with the travel allowed to both sides: radius 0.4, chassis height
            // 0.3 and travel 0.2 give a reference of 0.1 and limits of -0.1 and 0.3.
            const float reference = boundingRadius(wheel) - s.chassisHeight;
            joint.SetSuspension(stiffness, damping, s.softness, reference - s.travel, reference + s.travel,
                                reference);
            joint.SetSteeringLock(record.lockSteering);
        } else if (primitive.rpro) {
            const RPROConstraint& record = *primitive.rpro;
            platform::PhysBody* parent = nullptr;
            platform::PhysBody* child = nullptr;
            // With a root member in the primary aggregate, its body is the parent whatever
            // parentBody says, and the child is looked for behind the aggregate's part. Otherwise
            // both names are searched from the start.
            if (build.primaryBody && primaryHasRootMember) {
                parent = build.primaryBody;
                child = FindJointBody(record.childBody, afterPrimary);
            } else {
                parent = FindJointBody(record.parentBody, 0);
                child = FindJointBody(record.childBody, 0);
            }
            if (!parent) {
                PhysicsTrace("Physics_C::Create(): Could not locate parent body '%s' for RPRO constraint.\n",
                             record.parentBody.Text());
                continue;
            }
            if (!child) {
                PhysicsTrace("Physics_C::Create(): Could not locate child body '%s' for RPRO constraint.\n",
                             record.childBody.Text());
                continue;
            }
            PhysicsPart* part = TakePart(templateName);
            if (!part)
                return false;
            m_parts.push_back(part);
            part->name = build.keys[i];
            part->cookie = primitive.cookie;
            part->relativePose = universe.CreateRelativePose(parent, child);
            if (!part->relativePose)
                return false;
            // The child's position in the parent's frame, less the parent's centre-of-mass offset:
            // (1, 0, 0.5) with an offset of (0, 0, 0.2) attaches at (1, 0, 0.3). The child is
            // attached at its own zero point.
            const platform::PhysVector inParent =
                parent->Transform().InverseTransformPoint(child->Position());
            const platform::PhysVector offset = parent->CentreOfMassTransform().TranslationPart();
            part->relativePose->SetAttachment(
                0, {inParent.x - offset.x, inParent.y - offset.y, inParent.z - offset.z});
            part->relativePose->SetAttachment(1, {0.0f, 0.0f, 0.0f});
            SetStrengths(*part->relativePose, record.linearStrength, record.angularStrength);
        } else if (primitive.prismaticWheel || primitive.springWheel) {
            const bool prismatic = primitive.prismaticWheel != nullptr;
            const InternedName chassisName =
                prismatic ? primitive.prismaticWheel->chassisBody : primitive.springWheel->chassisBody;
            const InternedName wheelName =
                prismatic ? primitive.prismaticWheel->wheelBody : primitive.springWheel->wheelBody;
            const char* kind = prismatic ? "Prismatic" : "Spring";
            platform::PhysBody* chassis = chassisOf(chassisName);
            platform::PhysBody* wheel = FindJointBody(wheelName, 0);
            if (!chassis) {
                PhysicsTrace(
                    "Physics_C::Create(): Could not locate chassis body '%s' for %s wheel constraint.\n",
                    chassisName.Text(), kind);
                continue;
            }
            if (!wheel) {
                PhysicsTrace(
                    "Physics_C::Create(): Could not locate wheel body '%s' for %s wheel constraint.\n",
                    wheelName.Text(), kind);
                continue;
            }
            PhysicsPart* part = TakePart(templateName);
            if (!part)
                return false;
            m_parts.push_back(part);
            part->name = build.keys[i];
            part->cookie = primitive.cookie;
            platform::PhysSlider* joint = universe.CreateSlider(chassis, wheel);
            if (!joint)
                return false;
            (prismatic ? part->prismatic : part->spring) = joint;
            // A fixed axis along z, where the car wheel takes its axes from the chassis pose.
            joint->SetAxis({0.0f, 0.0f, 1.0f});
            const WheelSuspension& s =
                prismatic ? primitive.prismaticWheel->suspension : primitive.springWheel->suspension;
            const float radius = boundingRadius(wheel);
            if (prismatic) {
                // Radius 0.4, chassis height 0.3 and travel 0.2 give a top of 0.3. The slider may
                // move from 0 to there, and its limit position starts at the top.
                const float top = radius - s.chassisHeight + s.travel;
                joint->SetStops(0.0f, top);
                joint->SetLimitPosition(top);
                joint->SetStopStiffness(FLT_MAX, 1.0f);
                joint->SetStopDamping(1.0f, 0.1f);
                joint->SetStopRestitution(0.2f, 0.2f);
                // A prismatic wheel starts without drive, while the spring wheel below has its
                // motor running from the start.
                joint->SetMotorOn(false);
            } else {
                // A fixed eighth of the chassis mass, independent of the number of wheels. Mass
                // 800 gives a share of 100, and with zToS 0.5 and travel 0.2 a stiffness of 19.62
                // * 100 / 0.1 = 19620.
                const float share = chassis->Mass() * 0.125f;
                const float stiffness = 2.0f * 9.81f * share / (s.zToS * s.travel);
                const float damping = s.damping * std::sqrt(stiffness * share);
                const float reference = radius - s.chassisHeight;
                const platform::PhysVector at = wheel->Position();
                // The first attachment lies at height 0 directly below or above the wheel, and the
                // second at the wheel's own position.
                joint->SetAttachments({at.x, at.y, 0.0f}, at);
                joint->SetStops(reference - s.travel, reference + s.travel);
                joint->SetStopStiffness(FLT_MAX, stiffness);
                joint->SetStopDamping(FLT_MAX, damping);
                joint->SetStopRestitution(0.0f, s.softness);
                joint->SetMotor(20.0f, 30.0f);
                joint->SetMotorOn(true);
            }
            joint->SetLimitsOn(true);
        }
    }
    return true;
}

// Frees what a part made and returns it to the pool. The aggregateModel is left alone, because it
// is borrowed from the aggregate's part, which destroys it as its own model.
void Physics_C::DestroyPart(PhysicsPart* part)
{
    platform::PhysUniverse& universe = Universe();
    RecordPool<PhysicsPart>& pool = PhysicsPools::Get().parts;
    if (part->model) {
        // Has to come before DestroyModel, since the pointer is read from the model itself.
        delete static_cast<CollisionUserData*>(part->model->UserData());
        universe.DestroyModel(part->model);
    }
    if (part->body) {
        // Joints are not freed through the parts that name them; they go with the bodies they are
        // attached to. Parts that hold just a joint therefore return to the pool with nothing to
        // destroy.
        universe.RemoveJoints(part->body);
        universe.DestroyBody(part->body);
    }
    if (part->aggregateGeometry)
        universe.DestroyGeometry(part->aggregateGeometry);
    // Geometry from the type record's cache is not owned and stays for other instances. Owned
    // geometry goes after the model that used it.
    if (part->geometry && part->ownsGeometry)
        universe.DestroyGeometry(part->geometry);
    // The members go after the aggregate geometry that contains theirs, and before the part is
    // given back, as the list lives in that part.
    for (PhysicsPart* member : part->members)
        DestroyPart(member);
    pool.Give(part);
}

// Takes the instance down: contacts first, then what exists only while active, then the parts and
// finally the type record's count. The destructor runs it again after an explicit call, so the
// part list, root pointers and count flag are cleared on the way.
void Physics_C::Release()
{
    // Comes first so that the owner's contacts are handled while the parts and models still exist.
    if (m_owner)
        m_owner->ProcessContacts(1, 1);
    platform::PhysUniverse& universe = Universe();
    // What exists only while active: the zone, the world statics and the world triangle model.
    ReleaseCollisionZone();
    m_factory.ReleaseWorldStatics(this);
    ReleaseWorldModel();
    if (m_active) {
        // Models are removed inside a change section; one that is already open is used instead of
        // starting a second.
        if (!universe.IsChanging())
            universe.BeginChanges();
        for (PhysicsPart* part : m_parts) {
            // Holders and joint parts have no model and so nothing to remove.
            if (!part->model)
                continue;
            if (platform::PhysBody* body = part->model->Body())
                body->Disable();
            universe.Remove(part->model);
        }
        universe.EndChanges();
    }
    for (PhysicsPart* part : m_parts)
        DestroyPart(part);
    m_parts.clear();
    m_rootPart = nullptr;
    m_rootConstraint = nullptr;
    m_tiltLimit = nullptr;
    if (m_countedInTypeRecord) {
        // Cleared before the call, so a second Release cannot give the same count back twice.
        m_countedInTypeRecord = false;
        m_factory.ReleaseTypeRecordUser(m_modelType);
    }
    universe.BeginChanges();
}

// Create gives aggregate members no model of their own, so a hit on a compound shape answers the
// aggregate's part and not the member that was touched.
PhysicsPart* Physics_C::FindPartByModel(const platform::PhysModel* model) const
{
    // Without this test a null model would match the first joint or holder part, whose model is
    // null as well.
    if (!model)
        return nullptr;
    for (PhysicsPart* part : m_parts) {
        if (part->model == model)
            return part;
        for (PhysicsPart* member : part->members)
            if (member->model == model)
                return member;
    }
    return nullptr;
}

// Shared geometry can belong to several parts at once, for example wheels of equal size, and then
// the first in list order is answered. An aggregate's compound geometry is not compared, just the
// geometries of its members.
PhysicsPart* Physics_C::FindPartByGeometry(const platform::PhysGeometry* geometry) const
{
    if (!geometry)
        return nullptr;
    for (PhysicsPart* part : m_parts) {
        if (part->geometry == geometry)
            return part;
        for (PhysicsPart* member : part->members)
            if (member->geometry == geometry)
                return member;
    }
    return nullptr;
}

void Physics_C::WriteReport() const
{
    // Open is asked last, so the log is not opened while tracing is off or the instance has no
    // owner to name.
    if (!DebugFlags::Any(DebugFlags::kPhysicsTrace) || !m_owner || !PhysicsDebugLog::Open())
        return;
    const char* stars = "\n***********************************************************************\n";
    const char* model = m_owner->GetModelName();
    PhysicsDebugLog::Write("%s", stars);
    PhysicsDebugLog::Write("\nINFORMATION FOR MODEL %s\n", model);
    if (m_rootConstraint) {
        const platform::PhysVector at = m_rootConstraint->Attachment(1);
        PhysicsDebugLog::Write("\n Root Constraint Pos: %.4f, %.4f, %.4f", at.x, at.y, at.z);
    }
    for (const PhysicsPart* part : m_parts) {
        // Leaves out holders and joint parts, which have no position to report.
        if (!part->model && !part->aggregateGeometry)
            continue;
        PhysicsDebugLog::Write("\n Model Part %s ", part->cookie.Text());
        if (!part->isAggregate) {
            const platform::PhysVector at = part->model->Transform().TranslationPart();
            const platform::PhysVector body = part->model->Body()->Position();
            PhysicsDebugLog::Write("\n Model Position: %.4f, %.4f, %.4f", at.x, at.y, at.z);
            PhysicsDebugLog::Write("\n Body  Position: %.4f, %.4f, %.4f", body.x, body.y, body.z);
            continue;
        }
        const auto& elements = part->aggregateGeometry->Elements();
        for (size_t i = 0; i < part->members.size(); ++i) {
            const PhysicsPart* member = part->members[i];
            if (member->model && member->model->Body()) {
                const platform::PhysVector body = member->model->Body()->Position();
                PhysicsDebugLog::Write("\n Body  Position: %.4f, %.4f, %.4f", body.x, body.y, body.z);
            }
            PhysicsDebugLog::Write("\n Sub Model No: %d", static_cast<int>(i));
            PhysicsDebugLog::Write("\n Sub Model Name: %s", member->cookie.Text());
            // Element i belongs to member i, as both were added in the same order; the bound
            // covers an aggregate with fewer elements than members.
            if (i < elements.size()) {
                const platform::PhysVector at = elements[i].relative.TranslationPart();
                PhysicsDebugLog::Write("\n Sub Model Position: %.4f, %.4f, %.4f", at.x, at.y, at.z);
            }
        }
    }
    // A template without a root leaves this null, and the centre-of-mass lines are then left out.
    if (const platform::PhysBody* root = RootBody()) {
        const platform::PhysVector offset = root->CentreOfMassTransform().TranslationPart();
        const platform::PhysVector centre = root->CentreOfMass();
        PhysicsDebugLog::Write("\n COM Offset:   %.4f, %.4f, %.4f", offset.x, offset.y, offset.z);
        PhysicsDebugLog::Write("\n COM Position: %.4f, %.4f, %.4f", centre.x, centre.y, centre.z);
    }
    PhysicsDebugLog::Write("\nEND INFORMATION FOR MODEL %s\n", model);
    PhysicsDebugLog::Write("%s", stars);
}
