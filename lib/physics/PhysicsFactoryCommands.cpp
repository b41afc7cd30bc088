// The phys_ command language: argument checks and usage texts, and the template, primitive and material
// interaction selections the commands edit.
#include "physics/PhysicsFactory_C.h"

#include "game_engine/core/EulerAngles16.h"
#include "physics/PhysicsTrace.h"
#include "platform/physkit/PhysUniverse.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

// Turns text commands into physics model templates, their primitives and the contact parameters of
// material pairs. CommandCallback checks the argument count, then RunCommand parses the text and
// either edits the selected object or hands over to a helper. Selections carry state from one
// command to the next: a model command picks the template and clears the primitive, a shape or
// constraint command adds a primitive and selects it, and property commands write to that
// primitive. The material interaction is a separate selection that changing the model leaves
// alone. A command without the selection it needs changes nothing.
const char* const PhysicsFactory_C::kTokens[kCommandCount] = {
    "phys_model",
    "phys_cookie",
    "phys_com_offset",
    "phys_bonewrite",
    "phys_orientation",
    "phys_driverbone",
    "phys_texture",
    "phys_box",
    "phys_sphere",
    "phys_cylinder",
    "phys_collisionboneoffset",
    "phys_offset_lowlimit",
    "phys_offset_highlimit",
    "phys_carwheel",
    "phys_carwheel_locksteering",
    "phys_carwheel_suspension_chassisheight",
    "phys_carwheel_suspension_travel",
    "phys_carwheel_suspension_damping",
    "phys_carwheel_suspension_ztos",
    "phys_carwheel_suspension_softness",
    "phys_carwheel_steers",
    "phys_carwheel_drives",
    "phys_carwheel_brakes",
    "phys_rpro",
    "phys_rpro_linearstrength",
    "phys_rpro_angularstrength",
    "phys_aggregate",
    "phys_material",
    "phys_material_interaction",
    "phys_material_dimensions",
    "phys_material_friction",
    "phys_material_softness",
    "phys_material_adhesion",
    "phys_material_restitution",
    "phys_material_primaryslip",
    "phys_material_secondaryslip",
    "phys_constrain",
    "phys_prismaticwheel",
    "phys_prismaticwheel_suspension_chassisheight",
    "phys_prismaticwheel_suspension_travel",
    "phys_prismaticwheel_suspension_damping",
    "phys_prismaticwheel_suspension_ztos",
    "phys_prismaticwheel_suspension_softness",
    "phys_springwheel",
    "phys_springwheel_suspension_chassisheight",
    "phys_springwheel_suspension_travel",
    "phys_springwheel_suspension_damping",
    "phys_springwheel_suspension_ztos",
    "phys_springwheel_suspension_softness",
    "phys_raytrace_excludedimensions",
};

namespace {

// The argument counts a command accepts and the usage text it prints for any other count.
struct CommandSpec {
    // The token the usage text names (the wheel commands of one ending share the car wheel's), or null when
    // a wrong count is ignored silently.
    const char* usageToken;
    const char* arguments;
    // Both bounds are inclusive and count only what follows the command token, so "phys_sphere
    // ball 5 2" has three arguments and just meets the sphere's minimum.
    int minimum;
    int maximum;
    // Rows that leave this out end their usage text with a line feed; the raytrace row sets it to
    // false and prints its text without one.
    bool lineFeed = true;
};

constexpr const char* kChassisHeightUsage = "phys_carwheel_suspension_chassisheight";
constexpr const char* kTravelUsage = "phys_carwheel_suspension_travel";
constexpr const char* kDampingUsage = "phys_carwheel_suspension_damping";
constexpr const char* kZtoSUsage = "phys_carwheel_suspension_ztos";
constexpr const char* kSoftnessUsage = "phys_carwheel_suspension_softness";

// Indexed by command id, so a row must sit at the same position as its token in kTokens; a row
// inserted in only one table would check every later command against the wrong counts. RunCommand
// reads arguments without bounds checks, so a minimum must cover each argument its case reads
// unconditionally.
const CommandSpec kSpecs[PhysicsFactory_C::kCommandCount] = {
    {"phys_model", "name", 1, 1},
    {"phys_cookie", "name", 1, 1},
    {"phys_com_offset", "x y z", 3, 3},
    {"phys_bonewrite", "bone axis [axis] [axis] [axis] [axis] [axis]", 2, 7},
    {"phys_orientation", "[xangle] [yangle] [zangle]", 3, 3},
    {"phys_driverbone", "bone", 1, 1},
    {"phys_texture", "material axis texcoord factor", 4, 4},
    {"phys_box", "name mass width height depth [x] [y] [z] [u] [v] [w]", 5, 11},
    {"phys_sphere", "name mass radius [x] [y] [z] [u] [v] [w]", 3, 9},
    {"phys_cylinder", "name mass radius height [x] [y] [z] [u] [v] [w]", 4, 10},
    {"phys_collisionboneoffset", "x y z", 3, 3},
    {"phys_offset_lowlimit", "x y z", 3, 3},
    {"phys_offset_highlimit", "x y z", 3, 3},
    {"phys_carwheel", "name chassisbody wheelbody", 3, 3},
    {"phys_carwheel_locksteering", "locksteering", 1, 1},
    {kChassisHeightUsage, "height", 1, 1},
    {kTravelUsage, "travel", 1, 1},
    {kDampingUsage, "damping", 1, 1},
    {kZtoSUsage, "ztos", 1, 1},
    {kSoftnessUsage, "softness", 1, 1},
    {"phys_carwheel_steers", "steers", 1, 1},
    {"phys_carwheel_drives", "drives", 1, 1},
    {"phys_carwheel_brakes", "brakes", 1, 1},
    {"phys_rpro", "name parentbody childbody", 3, 3},
    {"phys_rpro_linearstrength", "x y z", 3, 3},
    {"phys_rpro_angularstrength", "x y z", 3, 3},
    {"phys_aggregate", "name", 1, 1},
    {"phys_material", "name", 1, 1},
    {"phys_material_interaction", "material1 material2", 1, 2},
    {"phys_material_dimensions", "dimensions", 1, 1},
    {"phys_material_friction", "slip", 1, 1},
    {"phys_material_softness", "softness", 1, 1},
    {"phys_material_adhesion", "adhesion", 1, 1},
    {"phys_material_restitution", "restitution", 1, 1},
    {"phys_material_primaryslip", "slip", 1, 1},
    {"phys_material_secondaryslip", "slip", 1, 1},
    {nullptr, "x y z", 3, 3},
    {"phys_prismaticwheel", "name chassisbody wheelbody", 3, 3},
    {kChassisHeightUsage, "height", 1, 1},
    {kTravelUsage, "travel", 1, 1},
    {kDampingUsage, "damping", 1, 1},
    {kZtoSUsage, "ztos", 1, 1},
    {kSoftnessUsage, "softness", 1, 1},
    {"phys_springwheel", "name chassisbody wheelbody", 3, 3},
    {kChassisHeightUsage, "height", 1, 1},
    {kTravelUsage, "travel", 1, 1},
    {kDampingUsage, "damping", 1, 1},
    {kZtoSUsage, "ztos", 1, 1},
    {kSoftnessUsage, "softness", 1, 1},
    {"phys_raytrace_excludedimensions", "[true | false ]", 1, 1, false},
};

// Decimal text as a float: text that is no number reads as 0 and trailing characters are ignored.
float Number(const std::string& text)
{
    return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

int Integer(const std::string& text)
{
    // strtol gives 0 for text without a leading number and stops at the first character that does
    // not fit, so "2.9" reads as 2.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // The clamp matters where long is wider than int: "3000000000" becomes 2147483647 instead of
    // wrapping to a negative number.
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// Exactly "true" or "false", otherwise a non-zero integer.
bool Flag(const std::string& text)
{
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    // The two words match in lower case only. "TRUE" or "yes" falls through to the integer parse,
    // reads as 0 and gives false, while "-1" gives true.
    return Integer(text) != 0;
}

InternedName Name(const std::string& text)
{
    return InternedName(text.c_str());
}

// The radians of an orientation component as an angle of 16384 units a turn, rounded, read as 16 bits.
int32_t AngleOf(float radians)
{
    // std::clamp would let a NaN through and std::lround has no defined result for one, so NaN
    // becomes 0 first. The bounds are those of a 16-bit integer, which keeps the narrowing below
    // from wrapping.
    const float clamped = std::isnan(radians) ? 0.0f : std::clamp(radians, -32768.0f, 32767.0f);
    return static_cast<int16_t>(std::lround(clamped));
}

// The suspension value a wheel command sets, and the name its messages give.
struct SuspensionField {
    // A pointer to member, so one setter can write whichever suspension value the command names,
    // in the suspension of any wheel kind.
    float WheelSuspension::*field;
    const char* name;
};

// Folds the car, prismatic and spring variants of a command into one field; which wheel is written
// depends on the selected primitive, not on the command's prefix.
SuspensionField SuspensionFieldOf(PhysicsFactory_C::Command command)
{
    switch (command) {
    case PhysicsFactory_C::kCarWheelChassisHeight:
    case PhysicsFactory_C::kPrismaticChassisHeight:
    case PhysicsFactory_C::kSpringChassisHeight:
        return {&WheelSuspension::chassisHeight, "SetSuspensionChassisHeight"};
    case PhysicsFactory_C::kCarWheelTravel:
    case PhysicsFactory_C::kPrismaticTravel:
    case PhysicsFactory_C::kSpringTravel:
        return {&WheelSuspension::travel, "SetSuspensionTravel"};
    case PhysicsFactory_C::kCarWheelDamping:
    case PhysicsFactory_C::kPrismaticDamping:
    case PhysicsFactory_C::kSpringDamping:
        return {&WheelSuspension::damping, "SetSuspensionDamping"};
    case PhysicsFactory_C::kCarWheelZtoS:
    case PhysicsFactory_C::kPrismaticZtoS:
    case PhysicsFactory_C::kSpringZtoS:
        return {&WheelSuspension::zToS, "SetSuspensionZtoS"};
    // Reached by the three softness commands. A new suspension command needs its own case above,
    // or its value would be written to softness.
    default:
        return {&WheelSuspension::softness, "SetSuspensionSoftness"};
    }
}

} // namespace

// Entry point for one parsed line: args[0] is the command token and the rest are its arguments. A
// bad id or an empty list is ignored without a message; a wrong argument count stops the command
// before anything is changed.
void PhysicsFactory_C::CommandCallback(int id, const std::vector<std::string>& args)
{
    // The id indexes kSpecs and is cast to Command below, so it has to be in range first.
    if (id < 0 || id >= kCommandCount || args.empty())
        return;
    const CommandSpec& spec = kSpecs[id];
    // Leaves out the token in args[0], to match the way kSpecs counts.
    const int count = static_cast<int>(args.size()) - 1;
    if (count < spec.minimum || count > spec.maximum) {
        if (spec.usageToken)
            PhysicsTrace("usage: %s %s%s", spec.usageToken, spec.arguments, spec.lineFeed ? "\n" : "");
        return;
    }
    RunCommand(static_cast<Command>(id), args);
}

// Expects a count that CommandCallback has already checked against kSpecs. Short edits are made in
// place; work that adds primitives, picks a wheel kind or touches materials goes to the helpers
// below.
void PhysicsFactory_C::RunCommand(Command command, const std::vector<std::string>& args)
{
    const int count = static_cast<int>(args.size()) - 1;
    // Index 0 is the first argument after the token. There is no bounds check here, so optional
    // arguments must be compared with count before they are read.
    auto arg = [&args](int index) -> const std::string& { return args[index + 1]; };
    auto vector = [&arg](int first) {
        return Vector3d{Number(arg(first)), Number(arg(first + 1)), Number(arg(first + 2))};
    };
    // The optional pose tail [x] [y] [z] [u] [v] [w] from a position on; absent values are 0.
    auto pose = [&](int first, float out[6]) {
        // With "phys_box hull 10 2 4 6 0 0 1" count is 8 and the tail starts at 5, so x, y and z
        // read 0, 0 and 1, and the last three values stay 0.
        for (int i = 0; i < 6; ++i)
            out[i] = first + i < count ? Number(arg(first + i)) : 0.0f;
    };
    // The selection as it was before this command. Cases that add a primitive change
    // m_currentPrimitive, so code running after them must read the member and not this copy.
    PhysicsPrimitive* primitive = m_currentPrimitive;

    switch (command) {
    case kModel:
        SelectModel(Name(arg(0)));
        break;
    case kCookie:
        if (primitive)
            primitive->cookie = Name(arg(0));
        else
            PhysicsTrace("PhysicsFactory_C::SetModelCookie('%s'): No physics primitive selected.\n",
                         arg(0).c_str());
        break;
    case kComOffset:
    case kCollisionBoneOffset:
    case kOffsetLowLimit:
    case kOffsetHighLimit: {
        // Parsed before the selection is checked because the message prints the three numbers too.
        const Vector3d v = vector(0);
        if (!primitive) {
            const char* name = command == kComOffset             ? "SetCenterOfMassOffset"
                               : command == kCollisionBoneOffset ? "SetCollisionBoneOffset"
                               : command == kOffsetLowLimit      ? "SetOffsetLowLimit"
                                                                 : "SetOffsetHighLimit";
            PhysicsTrace("PhysicsFactory_C::%s(%.2f, %.2f, %.2f): No physics primitive selected.\n", name,
                         v.x, v.y, v.z);
            break;
        }
        Vector3d& target = command == kComOffset             ? primitive->centreOfMassOffset
                           : command == kCollisionBoneOffset ? primitive->collisionBoneOffset
                           : command == kOffsetLowLimit      ? primitive->offsetLowLimit
                                                             : primitive->offsetHighLimit;
        target = v;
        break;
    }
    case kBoneWrite: {
        const InternedName bone = Name(arg(0));
        // Each axis is handled on its own, so one unknown letter does not stop the others:
        // "phys_bonewrite turret x q z" adds x and z and reports q.
        for (int i = 1; i < count; ++i)
            AddBoneWriteAxis(bone, arg(i));
        break;
    }
    case kOrientation: {
        // The command takes 16384 units a turn and the primitive receives radians, with the sign
        // of x reversed: 4096 for x gives about -1.5708, while 4096 for y gives about +1.5708. The
        // message prints these converted values, not the typed ones.
        const float x = -Number(arg(0)) * 3.14159f / 8192.0f;
        const float y = Number(arg(1)) * 3.14159f / 8192.0f;
        const float z = Number(arg(2)) * 3.14159f / 8192.0f;
        if (primitive)
            primitive->Set(x, y, z);
        else
            PhysicsTrace(
                "PhysicsFactory_C::SetPhysicsPrimitiveOrient(%.2f, %.2f, %.2f): No physics primitive "
                "selected.\n",
                x, y, z);
        break;
    }
    case kDriverBone:
        if (primitive)
            primitive->driverBone = Name(arg(0));
        else
            PhysicsTrace("PhysicsFactory_C::SetDriverBone('%s'): No physics primitive selected.\n",
                         arg(0).c_str());
        break;
    case kTexture: {
        const float factor = Number(arg(3));
        if (!primitive) {
            PhysicsTrace(
                "PhysicsFactory_C::AddTextureTransform('%s', '%s', '%s', %.2f): No physics primitive "
                "selected.\n",
                arg(0).c_str(), arg(1).c_str(), arg(2).c_str(), factor);
        } else if (!primitive->AddTextureTransform(Name(arg(0)), Name(arg(1)), Name(arg(2)), factor)) {
            PhysicsTrace("PhysicsFactory_C::AddTextureTransform('%s', '%s', '%s', %.2f): Selected physics "
                         "primitive already has %d texture transforms.\n",
                         arg(0).c_str(), arg(1).c_str(), arg(2).c_str(), factor,
                         PhysicsPrimitive::kMaxTextureTransforms);
        }
        break;
    }
    case kBox: {
        float tail[6];
        // The pose starts after the name, the mass and the three sizes. For a sphere it starts at
        // 3 and for a cylinder at 4, because they have fewer sizes.
        pose(5, tail);
        AddBox(Name(arg(0)), Number(arg(1)), Number(arg(2)), Number(arg(3)), Number(arg(4)), tail);
        // Must follow AddBox, which stores the extents and selects the primitive this reads.
        // Spheres and cylinders do not extend the raytrace bound.
        ExtendRaytraceBound();
        break;
    }
    case kSphere: {
        float tail[6];
        pose(3, tail);
        AddSphere(Name(arg(0)), Number(arg(1)), Number(arg(2)), tail);
        break;
    }
    case kCylinder: {
        float tail[6];
        pose(4, tail);
        AddCylinder(Name(arg(0)), Number(arg(1)), Number(arg(2)), Number(arg(3)), tail);
        break;
    }
    case kCarWheel:
    case kRpro:
    case kPrismaticWheel:
    case kSpringWheel:
        AddConstraint(command, Name(arg(0)), Name(arg(1)), Name(arg(2)));
        break;
    case kCarWheelLockSteering:
    case kCarWheelSteers:
    case kCarWheelDrives:
    case kCarWheelBrakes:
        SetCarWheelFlag(command, Flag(arg(0)));
        break;
    case kCarWheelChassisHeight:
    case kCarWheelTravel:
    case kCarWheelDamping:
    case kCarWheelZtoS:
    case kCarWheelSoftness:
    case kPrismaticChassisHeight:
    case kPrismaticTravel:
    case kPrismaticDamping:
    case kPrismaticZtoS:
    case kPrismaticSoftness:
    case kSpringChassisHeight:
    case kSpringTravel:
    case kSpringDamping:
    case kSpringZtoS:
    case kSpringSoftness:
        // All fifteen suspension commands end here; SetSuspension works out the field from the
        // command and the wheel from the primitive.
        SetSuspension(command, Number(arg(0)));
        break;
    case kRproLinearStrength:
    case kRproAngularStrength: {
        // An array, because SetRproStrength copies the three values as a block into the linear or
        // the angular strengths.
        const float values[3] = {Number(arg(0)), Number(arg(1)), Number(arg(2))};
        SetRproStrength(command, values);
        break;
    }
    case kAggregate:
        // The name is only echoed; with a template but no primitive the command does nothing.
        if (!m_currentTemplate)
            PhysicsTrace("PhysicsFactory_C::AddAggregate('%s'): No physics model selected.\n",
                         arg(0).c_str());
        else if (primitive)
            primitive->aggregate = true;
        break;
    case kMaterial:
        if (primitive)
            primitive->material = Name(arg(0));
        else
            PhysicsTrace("PhysicsFactory_C::SetMaterial('%s'): No physics primitive selected.\n",
                         arg(0).c_str());
        break;
    case kMaterialInteraction:
        SelectMaterialInteraction(args);
        break;
    case kMaterialDimensions:
        SetMaterialDimensions(Integer(arg(0)));
        break;
    case kMaterialFriction:
    case kMaterialSoftness:
    case kMaterialAdhesion:
    case kMaterialRestitution:
    case kMaterialPrimarySlip:
    case kMaterialSecondarySlip:
        SetMaterialParameter(command, Number(arg(0)));
        break;
    case kConstrain:
        // Reads its three numbers and changes nothing.
        break;
    case kRaytraceExcludeDimensions:
        // The flag belongs to the factory, not to the primitive, and it is read while a phys_box
        // runs. It therefore affects boxes added after it, and neither a new model nor a new
        // primitive resets it here. Without a selected primitive the command is ignored silently.
        if (primitive)
            m_raytraceExclusion = Flag(arg(0));
        break;
    // Not a command but the size of the tables; CommandCallback rejects this value before it gets
    // here.
    case kCommandCount:
        break;
    }
}

// Finds or creates the template of that name. Naming an existing model again keeps its primitives,
// so later commands add to it instead of starting over.
void PhysicsFactory_C::SelectModel(InternedName name)
{
    auto& slot = m_templates[name];
    if (!slot)
        slot = std::make_unique<PhysicsModelTemplate>();
    m_currentTemplate = slot.get();
    // Property commands check only the primitive, so keeping the old one would let them go on
    // editing the previous model.
    m_currentPrimitive = nullptr;
}

// Stores the primitive in the selected template, which owns it, and makes it the target of the
// following property commands. Callers must have checked that a template is selected.
PhysicsPrimitive* PhysicsFactory_C::AddPrimitive(InternedName key,
                                                 std::unique_ptr<PhysicsPrimitive> primitive)
{
    // Shapes and constraints share this map, so a key used twice destroys the earlier primitive,
    // whichever kind it was. The selection is set again right after, which matters when the
    // destroyed primitive was the selected one.
    auto& slot = m_currentTemplate->primitives[key];
    slot = std::move(primitive);
    m_currentPrimitive = slot.get();
    return m_currentPrimitive;
}

// Builds a box centred on its own origin and places it by the first three pose values. It also
// leaves its extents in the factory for the raytrace bound.
void PhysicsFactory_C::AddBox(InternedName name, float mass, float width, float height, float depth,
                              const float pose[6])
{
    if (!m_currentTemplate) {
        PhysicsTrace("PhysicsFactory_C::AddBox('%s'): No physics model selected.\n", name.Text());
        return;
    }
    auto box = std::make_unique<BoxShape>();
    const float sizes[3] = {width, height, depth};
    for (int axis = 0; axis < 3; ++axis) {
        // Sizes are full lengths: a width of 2 spans -1 to 1 on the first axis, and a depth of 6
        // spans -3 to 3 on the third.
        box->minimum[axis] = -sizes[axis] / 2.0f;
        box->maximum[axis] = sizes[axis] / 2.0f;
        // Kept outside the shape so ExtendRaytraceBound can build the corners; the next box
        // overwrites them.
        m_lastBoxMinimum[axis] = box->minimum[axis];
        m_lastBoxMaximum[axis] = box->maximum[axis];
    }
    auto primitive = std::make_unique<PhysicsPrimitive>();
    primitive->box = std::move(box);
    primitive->mass = mass;
    primitive->SetPosition(pose[0], pose[1], pose[2]);
    primitive->name = name;
    AddPrimitive(name, std::move(primitive));
}

void PhysicsFactory_C::AddSphere(InternedName name, float mass, float radius, const float pose[6])
{
    if (!m_currentTemplate) {
        PhysicsTrace("PhysicsFactory_C::AddSphere('%s'): No physics model selected.\n", name.Text());
        return;
    }
    auto sphere = std::make_unique<SphereShape>();
    sphere->radius = radius;
    // The square is stored beside the radius, so code that changes the radius later has to update
    // both.
    sphere->radiusSquared = radius * radius;
    auto primitive = std::make_unique<PhysicsPrimitive>();
    primitive->sphere = std::move(sphere);
    primitive->mass = mass;
    primitive->SetPosition(pose[0], pose[1], pose[2]);
    primitive->name = name;
    AddPrimitive(name, std::move(primitive));
}

void PhysicsFactory_C::AddCylinder(InternedName name, float mass, float radius, float height,
                                   const float pose[6])
{
    if (!m_currentTemplate) {
        PhysicsTrace("PhysicsFactory_C::AddCylinder('%s'): No physics model selected.\n", name.Text());
        return;
    }
    auto cylinder = std::make_unique<CylinderShape>();
    // Stored as the full height, not halved the way the box sizes are.
    cylinder->height = height;
    cylinder->radius = radius;
    cylinder->radiusSquared = radius * radius;
    auto primitive = std::make_unique<PhysicsPrimitive>();
    primitive->cylinder = std::move(cylinder);
    primitive->mass = mass;
    primitive->SetPosition(pose[0], pose[1], pose[2]);
    primitive->name = name;
    AddPrimitive(name, std::move(primitive));
}

// Widens the template's bound by the eight corners of the last box. It runs once in each phys_box,
// before any phys_orientation can reach the new primitive.
void PhysicsFactory_C::ExtendRaytraceBound()
{
    // The template check also covers a phys_box given without a model: AddBox has then returned
    // early, and the stored extents are not those of this command.
    if (!m_currentTemplate || !m_currentPrimitive || m_raytraceExclusion)
        return;
    const float* lo = m_lastBoxMinimum;
    const float* hi = m_lastBoxMaximum;
    // All eight corners are needed, since under a rotation any of them can become the extreme on
    // an axis.
    AddBoundPoint(hi[0], hi[1], hi[2]);
    AddBoundPoint(hi[0], lo[1], hi[2]);
    AddBoundPoint(hi[0], hi[1], lo[2]);
    AddBoundPoint(hi[0], lo[1], lo[2]);
    AddBoundPoint(lo[0], hi[1], hi[2]);
    AddBoundPoint(lo[0], lo[1], hi[2]);
    AddBoundPoint(lo[0], hi[1], lo[2]);
    AddBoundPoint(lo[0], lo[1], lo[2]);
}

void PhysicsFactory_C::AddBoundPoint(float x, float y, float z)
{
    // Dereferenced without a check, as is the template below; ExtendRaytraceBound has tested both.
    const PhysicsPrimitive& primitive = *m_currentPrimitive;
    Matrix rotation;
    MatrixFromAngles16(rotation, {AngleOf(primitive.orientation.x), AngleOf(primitive.orientation.y),
                                  AngleOf(primitive.orientation.z)});
    Vector3d point;
    rotation.TransformNormal({x, y, z}, point);
    // The position is added after the rotation, so the corner turns about the box's own centre and
    // not about the model's origin.
    point = point + primitive.position;
    Vector3d minimum = m_currentTemplate->boundMinimum;
    Vector3d maximum = m_currentTemplate->boundMaximum;
    // Starting from the present bound means a point can only widen it: with a maximum x of 1, a
    // corner at x = 3 moves it to 3 and a corner at x = 0 leaves it.
    minimum.Set(std::min(minimum.x, point.x), std::min(minimum.y, point.y), std::min(minimum.z, point.z));
    maximum.Set(std::max(maximum.x, point.x), std::max(maximum.y, point.y), std::max(maximum.z, point.z));
    m_currentTemplate->SetRaytraceBound(minimum, maximum);
}

// Makes a primitive that holds a constraint instead of a shape, and selects it so the suspension,
// flag or strength commands that follow apply to it. The two body names are stored without being
// looked up, so a misspelt one is not reported here.
void PhysicsFactory_C::AddConstraint(Command command, InternedName name, InternedName first,
                                     InternedName second)
{
    if (!m_currentTemplate) {
        const char* operation = command == kCarWheel         ? "AddCarWheelConstraint"
                                : command == kRpro           ? "AddRPROConstraint"
                                : command == kPrismaticWheel ? "AddPrismaticConstraint"
                                                             : "AddSpringConstraint";
        PhysicsTrace("PhysicsFactory_C::%s('%s', '%s', '%s'): No physics model selected.\n", operation,
                     name.Text(), first.Text(), second.Text());
        return;
    }
    auto primitive = std::make_unique<PhysicsPrimitive>();
    switch (command) {
    case kCarWheel:
        primitive->carWheel = std::make_unique<CarWheelConstraint>();
        primitive->carWheel->chassisBody = first;
        primitive->carWheel->wheelBody = second;
        break;
    case kRpro:
        primitive->rpro = std::make_unique<RPROConstraint>();
        primitive->rpro->parentBody = first;
        primitive->rpro->childBody = second;
        break;
    case kPrismaticWheel:
        primitive->prismaticWheel = std::make_unique<PrismaticConstraint>();
        primitive->prismaticWheel->chassisBody = first;
        primitive->prismaticWheel->wheelBody = second;
        break;
    // The spring wheel, the only other command RunCommand sends here. A new constraint command
    // needs its own case, or it would be built as a spring.
    default:
        primitive->springWheel = std::make_unique<SpringConstraint>();
        primitive->springWheel->chassisBody = first;
        primitive->springWheel->wheelBody = second;
        break;
    }
    AddPrimitive(name, std::move(primitive));
}

void PhysicsFactory_C::AddBoneWriteAxis(InternedName bone, const std::string& axis)
{
    // Only the first character counts, so "yaw" selects the y axis. An empty argument becomes a
    // null character.
    const char received = axis.empty() ? '\0' : axis[0];
    if (!m_currentPrimitive) {
        PhysicsTrace("PhysicsFactory_C::AddBoneWriteAxis('%s', '%c'): No physics primitive selected.\n",
                     bone.Text(), received);
        return;
    }
    // The cast to unsigned char is required because std::tolower is undefined for negative values,
    // which a plain char can hold for non-ASCII text.
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(received)));
    static const char kAxes[PhysicsPrimitive::kAxisCount + 1] = "xyzuvw";
    for (int list = 0; list < PhysicsPrimitive::kAxisCount; ++list) {
        if (lower == kAxes[list]) {
            // The position of the letter in kAxes is the list index: "X" goes to list 0 and "w" to
            // list 5. Nothing filters repeats, so naming an axis twice stores the bone twice.
            m_currentPrimitive->boneWrites[list].push_back(bone);
            return;
        }
    }
    PhysicsTrace("PhysicsFactory_C::AddBoneWriteAxis('%s', '%c'): The axis '%c' does not exist.\n",
                 bone.Text(), received, lower);
}

void PhysicsFactory_C::SetSuspension(Command command, float value)
{
    const SuspensionField field = SuspensionFieldOf(command);
    PhysicsPrimitive* primitive = m_currentPrimitive;
    if (!primitive) {
        PhysicsTrace("PhysicsFactory_C::%s(%.2f): No physics primitive selected.\n", field.name, value);
        return;
    }
    // Takes the suspension of whichever wheel constraint the primitive holds. The command's prefix
    // is not compared with it, so phys_springwheel_suspension_travel on a car wheel sets the car
    // wheel's travel.
    WheelSuspension* suspension = primitive->carWheel         ? &primitive->carWheel->suspension
                                  : primitive->prismaticWheel ? &primitive->prismaticWheel->suspension
                                  : primitive->springWheel    ? &primitive->springWheel->suspension
                                                              : nullptr;
    if (!suspension) {
        PhysicsTrace(
            "PhysicsFactory_C::%s(%.2f): Selected physics primitive is not a car wheel constraint.\n",
            field.name, value);
        return;
    }
    suspension->*field.field = value;
}

void PhysicsFactory_C::SetCarWheelFlag(Command command, bool value)
{
    PhysicsPrimitive* primitive = m_currentPrimitive;
    // Null both without a primitive and with one that is no car wheel, so the checks below test
    // the primitive first to choose the right message.
    CarWheelConstraint* wheel = primitive ? primitive->carWheel.get() : nullptr;
    // Handled apart from the other three flags because its messages print true or false where
    // theirs print 1 or 0.
    if (command == kCarWheelLockSteering) {
        const char* text = value ? "true" : "false";
        if (!primitive)
            PhysicsTrace("PhysicsFactory_C::SetSuspensionLockSteering(%s): No physics primitive selected.\n",
                         text);
        else if (!wheel)
            PhysicsTrace(
                "PhysicsFactory_C::SetSuspensionLockSteering(%s): Selected physics primitive is not a car "
                "wheel constraint.\n",
                text);
        else
            wheel->lockSteering = value;
        return;
    }
    const char* name = command == kCarWheelSteers   ? "SetSuspensionSteers"
                       : command == kCarWheelDrives ? "SetSuspensionDrives"
                                                    : "SetSuspensionBrakes";
    if (!primitive) {
        PhysicsTrace("PhysicsFactory_C::%s(%d): No physics primitive selected.\n", name, value ? 1 : 0);
        return;
    }
    if (!wheel) {
        PhysicsTrace("PhysicsFactory_C::%s(%d): Selected physics primitive is not a car wheel constraint.\n",
                     name, value ? 1 : 0);
        return;
    }
    // A reference to the member the command names, so the assignment below changes the wheel
    // itself.
    bool& flag = command == kCarWheelSteers   ? wheel->steers
                 : command == kCarWheelDrives ? wheel->drives
                                              : wheel->brakes;
    flag = value;
}

void PhysicsFactory_C::SetRproStrength(Command command, const float values[3])
{
    const char* name = command == kRproLinearStrength ? "SetRPROLinearStrength" : "SetRPROAngularStrength";
    PhysicsPrimitive* primitive = m_currentPrimitive;
    if (!primitive) {
        PhysicsTrace("PhysicsFactory_C::%s(%.2f, %.2f, %.2f): No physics primitive selected.\n", name,
                     values[0], values[1], values[2]);
        return;
    }
    if (!primitive->rpro) {
        PhysicsTrace("PhysicsFactory_C::%s(%.2f, %.2f, %.2f): Selected physics primitive is not an RPRO "
                     "constraint.\n",
                     name, values[0], values[1], values[2]);
        return;
    }
    // Both strengths are arrays that must hold at least the three floats copied here.
    float* target =
        command == kRproLinearStrength ? primitive->rpro->linearStrength : primitive->rpro->angularStrength;
    std::copy(values, values + 3, target);
}

// Gives a material name its id, registering the name on first use so that later commands get the
// same id.
int PhysicsFactory_C::MaterialIdFor(InternedName name)
{
    // Id 0 is reserved for "default", which is never entered in the map.
    if (name == InternedName("default"))
        return 0;
    const auto found = m_materials.find(name);
    if (found != m_materials.end())
        return found->second;
    const int id = m_universe->Materials().NewMaterialId();
    // A negative id means that none was given out. It is returned but not remembered, so the next
    // use of the name asks again.
    if (id >= 0)
        m_materials[name] = id;
    return id;
}

void PhysicsFactory_C::SelectMaterialInteraction(const std::vector<std::string>& args)
{
    // args still includes the token, so the first material is args[1] and a size of 3 means that
    // both were given.
    std::string first = args[1];
    std::string second = "default";
    if (args.size() == 3) {
        second = args[2];
    } else if (const size_t plus = first.find('+'); plus != std::string::npos) {
        // The second name has to be copied out before the first is cut short. "rubber+ice" gives
        // "rubber" and "ice", a lone "rubber" is paired with "default", and in "a+b+c" only the
        // first plus splits, leaving "b+c" as the second name.
        second = first.substr(plus + 1);
        first.resize(plus);
    }
    const int a = MaterialIdFor(Name(first));
    const int b = MaterialIdFor(Name(second));
    // The parameters belong to the universe's material table and only a pointer is kept, so the
    // material commands that follow edit the pair in place until another pair is selected.
    m_currentInteraction = m_universe->Materials().PairParams(a, b);
}

void PhysicsFactory_C::SetMaterialDimensions(int dimensions)
{
    if (!m_currentInteraction) {
        PhysicsTrace("PhysicsFactory_C::SetMaterialDimensions(%d): No material interaction selected.\n",
                     dimensions);
        return;
    }
    // Checked here so that SetType receives only 0, 1 or 2. Text that is no number has already
    // been read as 0 and is accepted.
    if (dimensions < 0 || dimensions > 2) {
        PhysicsTrace("PhysicsFactory_C::SetMaterialDimensions(%d): Dimensions must be 0, 1 or 2.\n",
                     dimensions);
        return;
    }
    m_currentInteraction->SetType(dimensions);
}

void PhysicsFactory_C::SetMaterialParameter(Command command, float value)
{
    struct Setter {
        // The name used in the message when no interaction is selected.
        const char* name;
        // A pointer to member function, so the six commands share one check and one call.
        void (platform::PhysContactParams::*set)(float);
    };
    // The last branch takes everything not named before it, which for the commands RunCommand
    // sends is the secondary slip. The value goes to the setter without a range check here.
    const Setter setter =
        command == kMaterialFriction
            ? Setter{"SetMaterialFriction", &platform::PhysContactParams::SetFriction}
        : command == kMaterialSoftness
            ? Setter{"SetMaterialSoftness", &platform::PhysContactParams::SetSoftness}
        : command == kMaterialAdhesion
            ? Setter{"SetMaterialAdhesion", &platform::PhysContactParams::SetAdhesion}
        : command == kMaterialRestitution
            ? Setter{"SetMaterialRestitution", &platform::PhysContactParams::SetRestitution}
        : command == kMaterialPrimarySlip
            ? Setter{"SetMaterialPrimarySlip", &platform::PhysContactParams::SetPrimarySlip}
            : Setter{"SetMaterialSecondarySlip", &platform::PhysContactParams::SetSecondarySlip};
    if (!m_currentInteraction) {
        PhysicsTrace("PhysicsFactory_C::%s(%f): No material interaction selected.\n", setter.name, value);
        return;
    }
    (m_currentInteraction->*setter.set)(value);
}
