// The phys_ command language through the console: the template records it builds, its selections, argument
// checks, usage texts and messages, as one table of cases on a fresh factory each.
#include "PhysicsTestKit.h"

#include "physics/PhysicsModelTemplate.h"
#include "platform/physkit/PhysUniverse.h"

#include <functional>

using namespace physicstest;

namespace {

// Looks a primitive up by the key it was added under. A missing template or key is reported as a
// failure and an empty primitive is returned, so the checks after it fail one by one and the table
// goes on.
const PhysicsPrimitive& Primitive(PhysicsFactory_C& factory, const char* model, const char* key)
{
    const PhysicsModelTemplate* found = factory.FindTemplate(InternedName(model));
    EXPECT_NE(found, nullptr) << model;
    // Static, because the function returns a reference that must remain valid after it returns.
    static const PhysicsPrimitive kNone;
    if (!found)
        return kNone;
    const auto entry = found->primitives.find(InternedName(key));
    EXPECT_NE(entry, found->primitives.end()) << key;
    return entry == found->primitives.end() ? kNone : *entry->second;
}

void ExpectVector(const Vector3d& v, float x, float y, float z)
{
    // EXPECT_FLOAT_EQ allows 4 units in the last place, which absorbs the rounding of computed
    // bounds and angles.
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

void ExpectBox(const PhysicsPrimitive& p, Vector3d lo, Vector3d hi)
{
    // Guards the reads of p.box below. The ASSERT leaves only this helper, so the case that called
    // it carries on with its other checks.
    ASSERT_TRUE(p.box);
    ExpectVector({p.box->minimum[0], p.box->minimum[1], p.box->minimum[2]}, lo.x, lo.y, lo.z);
    ExpectVector({p.box->maximum[0], p.box->maximum[1], p.box->maximum[2]}, hi.x, hi.y, hi.z);
}

// One row of the table: the commands to run in order, the exact trace lines they must print, and
// an optional look at the factory afterwards. An empty trace demands silence, and a null check
// means the messages are the whole test.
struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> trace;
    std::function<void(PhysicsFactory_C&)> check;
};

const platform::PhysContactParams* Pair(PhysicsFactory_C& factory, const char* a, const char* b)
{
    // MaterialIdOf answers 0 for a name that was not entered, so a misspelt material here would
    // look up a pair of material 0 instead of being reported.
    return factory.Universe().Materials().PairParams(factory.MaterialIdOf(InternedName(a)),
                                                     factory.MaterialIdOf(InternedName(b)));
}

const std::vector<Case>& Cases()
{
    // Built on the first call and kept for the rest of the run. The rows do not depend on each
    // other, since each runs on a new factory.
    static const std::vector<Case> cases = {
        {"box without tail: centred at the origin, bound grown to it",
         {"phys_model hull_a", "phys_box hull 10 2 1 4"},
         {},
         [](PhysicsFactory_C& f) {
             const PhysicsPrimitive& p = Primitive(f, "hull_a", "hull");
             // The arguments after the mass are full sizes and are halved around the centre: 2, 1
             // and 4 give 1, 0.5 and 2 on each side.
             ExpectBox(p, {-1, -0.5f, -2}, {1, 0.5f, 2});
             ExpectVector(p.position, 0, 0, 0);
             EXPECT_EQ(p.mass, 10.0f);
             EXPECT_STREQ(p.name.Text(), "hull");
             const PhysicsModelTemplate* t = f.FindTemplate(InternedName("hull_a"));
             ExpectVector(t->boundMinimum, -1, -0.5f, -2);
             ExpectVector(t->boundMaximum, 1, 0.5f, 2);
             // The extent equals the largest coordinate of the bound, here the half depth of 2.
             EXPECT_EQ(t->extent, 2.0f);
         }},
        {"box with tail 0 5 0: the bound keeps the origin, extent 5.5",
         {"phys_model hull_b", "phys_box hull 10 2 1 4 0 5 0"},
         {},
         [](PhysicsFactory_C& f) {
             const PhysicsPrimitive& p = Primitive(f, "hull_b", "hull");
             // The half height of 0.5 around y 5 gives 4.5 to 5.5; the stored box already includes
             // the position.
             ExpectBox(p, {-1, 4.5f, -2}, {1, 5.5f, 2});
             ExpectVector(p.position, 0, 5, 0);
             const PhysicsModelTemplate* t = f.FindTemplate(InternedName("hull_b"));
             // The minimum y is 0 and not 4.5, because the bound starts as the origin and is only
             // widened by boxes.
             ExpectVector(t->boundMinimum, -1, 0, -2);
             ExpectVector(t->boundMaximum, 1, 5.5f, 2);
             EXPECT_EQ(t->extent, 5.5f);
         }},
        {"eleven box arguments are accepted, u v w stored nowhere",
         {"phys_model m", "phys_box b 1 2 2 2 1 2 3 4 5 6"},
         {},
         [](PhysicsFactory_C& f) { ExpectVector(Primitive(f, "m", "b").position, 1, 2, 3); }},
        {"twelve box arguments print the usage text and add nothing",
         {"phys_model m", "phys_box b 1 2 2 2 1 2 3 4 5 6 7"},
         {"usage: phys_box name mass width height depth [x] [y] [z] [u] [v] [w]\n"},
         [](PhysicsFactory_C& f) { EXPECT_TRUE(f.FindTemplate(InternedName("m"))->primitives.empty()); }},
        {"a name used again replaces the earlier primitive",
         {"phys_model m", "phys_box b 1 2 2 2", "phys_cookie first", "phys_sphere b 7 0.5"},
         {},
         [](PhysicsFactory_C& f) {
             const PhysicsPrimitive& p = Primitive(f, "m", "b");
             // Primitives are keyed by name, so the sphere takes the box's entry instead of adding
             // a second one.
             EXPECT_EQ(f.FindTemplate(InternedName("m"))->primitives.size(), 1u);
             EXPECT_EQ(p.mass, 7.0f);
             EXPECT_FALSE(p.box);
             ASSERT_TRUE(p.sphere);
             // The radius is stored squared: 0.5 becomes 0.25.
             EXPECT_EQ(p.sphere->radiusSquared, 0.25f);
             // The cookie given to the box does not pass to its replacement, which starts with the
             // default text "null".
             EXPECT_STREQ(p.cookie.Text(), "null");
             EXPECT_EQ(f.CurrentPrimitive(), &p);
         }},
        {"selecting a template again clears the primitive selection",
         {"phys_model a", "phys_box b 1 1 1 1", "phys_model a", "phys_cookie c"},
         {"PhysicsFactory_C::SetModelCookie('c'): No physics primitive selected.\n"},
         [](PhysicsFactory_C& f) {
             // The refused cookie did not reach the box. That the box is still found shows that
             // naming a template again reopens it with its primitives kept.
             EXPECT_STREQ(Primitive(f, "a", "b").cookie.Text(), "null");
             EXPECT_EQ(f.CurrentTemplate(), f.FindTemplate(InternedName("a")));
             EXPECT_EQ(f.CurrentPrimitive(), nullptr);
         }},
        {"flags: \"2\" is true, \"yes\" reads as 0",
         {"phys_model car", "phys_carwheel w chassis wheel", "phys_carwheel_locksteering false",
          "phys_carwheel_locksteering 2", "phys_carwheel_steers true", "phys_carwheel_steers yes",
          "phys_carwheel_drives -1", "phys_carwheel_brakes 0"},
         {},
         [](PhysicsFactory_C& f) {
             const PhysicsPrimitive& p = Primitive(f, "car", "w");
             ASSERT_TRUE(p.carWheel);
             // The later command wins: false was set first, then 2. A number other than 0 counts
             // as true, and so does the -1 given to drives.
             EXPECT_TRUE(p.carWheel->lockSteering);
             // First set true, then cleared by "yes", which is neither the word true nor a number.
             EXPECT_FALSE(p.carWheel->steers);
             EXPECT_TRUE(p.carWheel->drives);
             EXPECT_FALSE(p.carWheel->brakes);
             EXPECT_STREQ(p.carWheel->chassisBody.Text(), "chassis");
             EXPECT_STREQ(p.carWheel->wheelBody.Text(), "wheel");
             // A constraint is stored under its key "w", yet its own name field stays at the
             // default, so code must find it by key and not by this field.
             EXPECT_STREQ(p.name.Text(), "null");
             // No command here touched the value, so this is the wheel's default.
             EXPECT_EQ(p.carWheel->suspension.zToS, 1.2f);
         }},
        {"metal+dirt selects the pair of dirt metal; metal alone pairs with default",
         {"phys_material_interaction metal+dirt", "phys_material_friction 3",
          "phys_material_interaction metal", "phys_material_restitution 0.5"},
         {},
         [](PhysicsFactory_C& f) {
             // The order of the two names does not matter: the pair was selected as metal+dirt and
             // is read back as dirt and metal.
             EXPECT_EQ(Pair(f, "dirt", "metal")->Friction(), 3.0f);
             EXPECT_EQ(Pair(f, "metal", "default")->Restitution(), 0.5f);
             // Shows that the friction of 3 stayed with the metal and dirt pair and did not leak
             // into this one.
             EXPECT_EQ(Pair(f, "metal", "default")->Friction(), 0.0f);
             EXPECT_EQ(f.CurrentInteraction(), Pair(f, "default", "metal"));
             // Ids are handed out in the order the names first appear, starting at 1: metal, then
             // dirt.
             EXPECT_EQ(f.MaterialIdOf(InternedName("metal")), 1);
             EXPECT_EQ(f.MaterialIdOf(InternedName("dirt")), 2);
             EXPECT_STREQ(f.FindMaterialById(2), "dirt");
             // An id that was not handed out gives the default material's name instead of null.
             EXPECT_STREQ(f.FindMaterialById(7), "default");
         }},
        {"dimensions 3 is refused, 0 to 2 set the friction model",
         {"phys_material_interaction rubber ice", "phys_material_dimensions 1", "phys_material_dimensions 3"},
         {"PhysicsFactory_C::SetMaterialDimensions(3): Dimensions must be 0, 1 or 2.\n"},
         [](PhysicsFactory_C& f) { EXPECT_EQ(Pair(f, "rubber", "ice")->Type(), 1); }},
        {"material parameters need a selected pair",
         {"phys_material_dimensions 0", "phys_material_softness 0.25", "phys_material_primaryslip 1"},
         {"PhysicsFactory_C::SetMaterialDimensions(0): No material interaction selected.\n",
          "PhysicsFactory_C::SetMaterialSoftness(0.250000): No material interaction selected.\n",
          "PhysicsFactory_C::SetMaterialPrimarySlip(1.000000): No material interaction selected.\n"},
         nullptr},
        {"bone writes: an unknown axis is reported, the others are appended",
         {"phys_model m", "phys_box spine_box 1 1 1 1", "phys_bonewrite spine q X",
          "phys_bonewrite neck W w"},
         {"PhysicsFactory_C::AddBoneWriteAxis('spine', 'q'): The axis 'q' does not exist.\n"},
         [](PhysicsFactory_C& f) {
             const PhysicsPrimitive& p = Primitive(f, "m", "spine_box");
             // One unknown axis does not spoil the command: q is reported, and the X after it is
             // still stored.
             ASSERT_EQ(p.boneWrites[PhysicsPrimitive::kAxisX].size(), 1u);
             EXPECT_STREQ(p.boneWrites[PhysicsPrimitive::kAxisX][0].Text(), "spine");
             // Upper and lower case name the same axis and duplicates are kept, so "W w" adds neck
             // twice.
             EXPECT_EQ(p.boneWrites[PhysicsPrimitive::kAxisW].size(), 2u);
             EXPECT_TRUE(p.boneWrites[PhysicsPrimitive::kAxisY].empty());
         }},
        {"an axis with no primitive selected is reported with the received character",
         {"phys_bonewrite spine Y"},
         {"PhysicsFactory_C::AddBoneWriteAxis('spine', 'Y'): No physics primitive selected.\n"},
         nullptr},
        {"silent commands: phys_constrain with 2 or 3 numbers, driver bone, aggregate without primitive",
         {"phys_constrain 1 2", "phys_constrain 1 2 3", "phys_model m", "phys_aggregate a",
          "phys_box b 1 1 1 1", "phys_driverbone head"},
         {},
         [](PhysicsFactory_C& f) {
             const PhysicsPrimitive& p = Primitive(f, "m", "b");
             EXPECT_STREQ(p.driverBone.Text(), "head");
             // The aggregate command came before the box existed and is not remembered for the
             // next primitive.
             EXPECT_FALSE(p.aggregate);
         }},
        {"aggregate with a primitive sets its flag; without a template it is reported",
         {"phys_aggregate early", "phys_model m", "phys_box b 1 1 1 1", "phys_aggregate a"},
         {"PhysicsFactory_C::AddAggregate('early'): No physics model selected.\n"},
         [](PhysicsFactory_C& f) { EXPECT_TRUE(Primitive(f, "m", "b").aggregate); }},
        {"prismatic and spring suspension commands print the car wheel's usage",
         {"phys_prismaticwheel_suspension_travel", "phys_springwheel_suspension_ztos 1 2",
          "phys_raytrace_excludedimensions", "phys_material_interaction a b c", "phys_bonewrite spine"},
         {"usage: phys_carwheel_suspension_travel travel\n", "usage: phys_carwheel_suspension_ztos ztos\n",
          "usage: phys_raytrace_excludedimensions [true | false ]",
          "usage: phys_material_interaction material1 "
          "material2\n",
          "usage: phys_bonewrite bone axis [axis] [axis] [axis] [axis] [axis]\n"},
         nullptr},
        {"suspension values reach car, prismatic and spring wheels but not an RPRO constraint",
         {"phys_model m", "phys_prismaticwheel p c w", "phys_prismaticwheel_suspension_travel 0.3",
          "phys_springwheel s c w", "phys_carwheel_suspension_damping 4", "phys_rpro r a b",
          "phys_carwheel_suspension_damping 2", "phys_carwheel_steers 1", "phys_rpro_linearstrength 1 0.5 0"},
         {"PhysicsFactory_C::SetSuspensionDamping(2.00): Selected physics primitive is not a car wheel "
          "constraint.\n",
          "PhysicsFactory_C::SetSuspensionSteers(1): Selected physics primitive is not a car wheel "
          "constraint.\n"},
         [](PhysicsFactory_C& f) {
             // Each suspension command acts on the wheel selected at that moment, so the 0.3 went
             // to p before s was added.
             EXPECT_EQ(Primitive(f, "m", "p").prismaticWheel->suspension.travel, 0.3f);
             // Stays at 4, because the later damping of 2 was given with the RPRO constraint
             // selected and was refused.
             EXPECT_EQ(Primitive(f, "m", "s").springWheel->suspension.damping, 4.0f);
             const RPROConstraint& r = *Primitive(f, "m", "r").rpro;
             EXPECT_EQ(r.linearStrength[1], 0.5f);
             EXPECT_STREQ(r.parentBody.Text(), "a");
         }},
        {"RPRO strengths need an RPRO constraint",
         {"phys_rpro_angularstrength 1 2 3", "phys_model m", "phys_sphere s 1 1",
          "phys_rpro_angularstrength 1 2 3"},
         {"PhysicsFactory_C::SetRPROAngularStrength(1.00, 2.00, 3.00): No physics primitive selected.\n",
          "PhysicsFactory_C::SetRPROAngularStrength(1.00, 2.00, 3.00): Selected physics primitive is not an "
          "RPRO "
          "constraint.\n"},
         nullptr},
        {"the exclusion flag is set only with a primitive and stops every later box from growing a bound",
         {"phys_raytrace_excludedimensions true", "phys_model a", "phys_box b 1 2 2 2",
          "phys_raytrace_excludedimensions true", "phys_model c", "phys_box d 1 8 8 8",
          "phys_raytrace_excludedimensions false", "phys_box e 1 4 4 4"},
         {},
         [](PhysicsFactory_C& f) {
             // The first exclusion came with no primitive selected and was ignored, so the box of
             // size 2 still counts with its half size of 1.
             EXPECT_EQ(f.FindTemplate(InternedName("a"))->extent, 1.0f);
             // The flag belongs to the factory and survives the change of template. Box d would
             // have given 4 but was skipped; after the flag was cleared, box e gave 2.
             EXPECT_EQ(f.FindTemplate(InternedName("c"))->extent, 2.0f);
             EXPECT_FALSE(f.RaytraceExclusion());
         }},
        {"orientation: the first angle negated, non-box primitives warned but stored",
         {"phys_model m", "phys_box b 1 1 1 1", "phys_orientation 4096 2048 -8192", "phys_sphere s 1 1",
          "phys_orientation 8192 0 0", "phys_model n", "phys_orientation 8192 0 0"},
         {"PhysicsPrimitive::Set Orientation Not Supported for Non Box types",
          "PhysicsFactory_C::SetPhysicsPrimitiveOrient(-3.14, 0.00, 0.00): No physics primitive selected.\n"},
         [](PhysicsFactory_C& f) {
             // Angles become radians at 3.14159 per 8192 units, so 4096 is about 1.571. Only the
             // first angle changes sign; the second and third keep theirs.
             ExpectVector(Primitive(f, "m", "b").orientation, -4096.0f * 3.14159f / 8192.0f,
                          2048.0f * 3.14159f / 8192.0f, -8192.0f * 3.14159f / 8192.0f);
             // The sphere's angle is stored despite the warning: 8192 units make a half turn,
             // negated to -3.14159.
             EXPECT_FLOAT_EQ(Primitive(f, "m", "s").orientation.x, -3.14159f);
         }},
        {"a fourth texture transform is refused",
         {"phys_model m", "phys_box b 1 1 1 1", "phys_texture tread u tc 0.5", "phys_texture tread v tc 1",
          "phys_texture hull u tc 2", "phys_texture extra u tc 3"},
         {"PhysicsFactory_C::AddTextureTransform('extra', 'u', 'tc', 3.00): Selected physics primitive "
          "already has "
          "3 texture transforms.\n"},
         [](PhysicsFactory_C& f) {
             const PhysicsPrimitive& p = Primitive(f, "m", "b");
             // The limit counts entries and not materials: tread takes two of the three slots, one
             // for u and one for v, and hull takes the last.
             EXPECT_EQ(p.textureTransformCount, 3);
             // The refused fourth entry did not overwrite the last slot.
             EXPECT_STREQ(p.textureTransforms[2].material.Text(), "hull");
             EXPECT_EQ(p.textureTransforms[0].factor, 0.5f);
         }},
        {"adds without a template are reported and keep the selection",
         {"phys_box b 1 1 1 1", "phys_sphere s 1 1", "phys_cylinder c 1 1 2", "phys_carwheel w a b",
          "phys_rpro r a b", "phys_prismaticwheel p a b", "phys_springwheel s a b"},
         {"PhysicsFactory_C::AddBox('b'): No physics model selected.\n",
          "PhysicsFactory_C::AddSphere('s'): No physics model selected.\n",
          "PhysicsFactory_C::AddCylinder('c'): No physics model selected.\n",
          "PhysicsFactory_C::AddCarWheelConstraint('w', 'a', 'b'): No physics model selected.\n",
          "PhysicsFactory_C::AddRPROConstraint('r', 'a', 'b'): No physics model selected.\n",
          "PhysicsFactory_C::AddPrismaticConstraint('p', 'a', 'b'): No physics model selected.\n",
          "PhysicsFactory_C::AddSpringConstraint('s', 'a', 'b'): No physics model selected.\n"},
         [](PhysicsFactory_C& f) { EXPECT_EQ(f.CurrentPrimitive(), nullptr); }},
        {"primitive setters without a primitive are reported",
         {"phys_com_offset 1 2 3", "phys_collisionboneoffset 1 0 0", "phys_offset_lowlimit 0 0 -1",
          "phys_offset_highlimit 0 0 1", "phys_driverbone head", "phys_material steel",
          "phys_texture a u t 1", "phys_carwheel_suspension_softness 0.5", "phys_carwheel_locksteering no",
          "phys_carwheel_brakes 1"},
         {"PhysicsFactory_C::SetCenterOfMassOffset(1.00, 2.00, 3.00): No physics primitive selected.\n",
          "PhysicsFactory_C::SetCollisionBoneOffset(1.00, 0.00, 0.00): No physics primitive selected.\n",
          "PhysicsFactory_C::SetOffsetLowLimit(0.00, 0.00, -1.00): No physics primitive selected.\n",
          "PhysicsFactory_C::SetOffsetHighLimit(0.00, 0.00, 1.00): No physics primitive selected.\n",
          "PhysicsFactory_C::SetDriverBone('head'): No physics primitive selected.\n",
          "PhysicsFactory_C::SetMaterial('steel'): No physics primitive selected.\n",
          "PhysicsFactory_C::AddTextureTransform('a', 'u', 't', 1.00): No physics primitive selected.\n",
          "PhysicsFactory_C::SetSuspensionSoftness(0.50): No physics primitive selected.\n",
          "PhysicsFactory_C::SetSuspensionLockSteering(false): No physics primitive selected.\n",
          "PhysicsFactory_C::SetSuspensionBrakes(1): No physics primitive selected.\n"},
         nullptr},
        {"primitive values, defaults and unparsable numbers",
         {"phys_model m", "phys_cylinder c 2.5 0.5 3 1 2 3", "phys_com_offset 0.1 abc 7x",
          "phys_offset_highlimit 0 0 0.2", "phys_material rubber", "phys_cookie tread_left"},
         {},
         [](PhysicsFactory_C& f) {
             const PhysicsPrimitive& p = Primitive(f, "m", "c");
             ASSERT_TRUE(p.cylinder);
             // The three trailing numbers are the centre, in the same place as a box's position,
             // so index 2 reads the 3.
             EXPECT_EQ(p.cylinder->centre[2], 3.0f);
             EXPECT_EQ(p.cylinder->height, 3.0f);
             // Numbers are read as far as they parse: "abc" gives 0 and "7x" gives 7, both without
             // a message.
             ExpectVector(p.centreOfMassOffset, 0.1f, 0, 7);
             ExpectVector(p.offsetHighLimit, 0, 0, 0.2f);
             // Only the high limit was set. The low one keeps its default, the lowest float, which
             // no position can fall below.
             ExpectVector(p.offsetLowLimit, -3.4028235e38f, -3.4028235e38f, -3.4028235e38f);
             EXPECT_STREQ(p.material.Text(), "rubber");
             EXPECT_STREQ(p.cookie.Text(), "tread_left");
             // A cylinder does not grow the bound.
             EXPECT_EQ(f.FindTemplate(InternedName("m"))->extent, 0.0f);
         }},
    };
    return cases;
}

// Adds nothing to the shared fixture; the name groups the tests of the command language.
class PhysCommands : public FactoryFixture {};

} // namespace

TEST_F(PhysCommands, TableOfCases)
{
    for (const Case& c : Cases()) {
        // Adds the row's name to every failure inside the loop, including those raised in the
        // shared helpers.
        SCOPED_TRACE(c.name);
        // A new factory for each row, so templates, materials and selections cannot carry over to
        // the next one.
        PhysicsFactory_C& factory = Make();
        // Cleared after the factory is made, so that neither its creation nor the row before adds
        // to the lines compared.
        trace.lines.clear();
        Run(c.lines);
        // Compares the whole list, so an extra, missing or reordered message fails the row. It
        // runs before the check, which may issue further calls.
        EXPECT_EQ(trace.lines, c.trace);
        if (c.check)
            c.check(factory);
    }
}

TEST_F(PhysCommands, NegativeMaterialValuesBecomeZeroWithTheLayersWarning)
{
    Make();
    Run({"phys_material_interaction tyre road", "phys_material_friction 2", "phys_material_friction -1",
         "phys_material_adhesion 0.5"});
    const platform::PhysContactParams* pair = factory->CurrentInteraction();
    ASSERT_NE(pair, nullptr);
    // The -1 is not ignored: it overwrites the earlier 2 with 0.
    EXPECT_EQ(pair->Friction(), 0.0f);
    EXPECT_EQ(pair->Adhesion(), 0.5f);
    // The warning arrives in diagnostics and not in lines, because it comes from the physics kit
    // and not from the factory. The valid adhesion adds none.
    ASSERT_EQ(trace.diagnostics.size(), 1u);
    EXPECT_EQ(trace.diagnostics[0],
              "PhysContactParams::SetFriction: Negative friction not valid - setting to zero.\n");
}

TEST_F(PhysCommands, MaterialsPastTheKitsLimitLeaveNoInteractionSelected)
{
    Make();
    // Each single name pairs with the default material, so m1 to m99 take the ids 1 to 99. With
    // the default at 0 that makes 100 materials.
    for (int i = 1; i < 100; ++i)
        Run({"phys_material_interaction m" + std::to_string(i)});
    EXPECT_EQ(factory->MaterialIdOf(InternedName("m99")), 99);
    Run({"phys_material_interaction m100+m1"});
    // The pair of m99 was selected before this command. The failure clears that selection instead
    // of keeping it, so later values cannot change the wrong pair.
    EXPECT_EQ(factory->CurrentInteraction(), nullptr);
    EXPECT_EQ(factory->MaterialIdOf(InternedName("m100")), 0); // not entered
    // Drops what the earlier commands may have printed, so the comparison sees the friction
    // command alone.
    trace.lines.clear();
    Run({"phys_material_friction 1"});
    EXPECT_EQ(trace.lines, std::vector<std::string>{
                               "PhysicsFactory_C::SetMaterialFriction(1.000000): No material interaction "
                               "selected.\n"});
}

TEST_F(PhysCommands, WithoutThePhysicsDebugBitNothingIsTraced)
{
    // Turns the debug bits off before the factory is made; the object has to stay in scope while
    // the commands run.
    DebugBits off(0);
    Make();
    // The same box command without a template prints a message in the table above, so the silence
    // here comes from the cleared bits.
    Run({"phys_box b 1 1 1 1", "phys_model"});
    EXPECT_TRUE(trace.lines.empty());
}

TEST_F(PhysCommands, TraceLinesAreCutAtTheirBuffer)
{
    Make();
    // No primitive is selected, so the refusal message repeats the name, and its 3000 characters
    // make the line longer than the trace buffer.
    Run({"phys_cookie " + std::string(3000, 'n')});
    ASSERT_EQ(trace.lines.size(), 1u);
    // One less than the buffer size, because the last byte holds the terminating zero.
    EXPECT_EQ(trace.lines[0].size(), static_cast<size_t>(kPhysicsTraceSize - 1));
}
