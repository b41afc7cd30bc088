// The class rules of instances against fixed models and the world, reached through the factory's contact
// filter with synthetic contact records; every case also with the instance as the pair's second model.
#include "ContactTestKit.h"

#include <cfloat>
#include <cmath>
#include <functional>

using namespace contacttest;

namespace {

constexpr int32_t kAvatar = PhysicsOwner::kTypeAvatar;
constexpr int32_t kVehicle = PhysicsOwner::kTypeVehicle;
constexpr int32_t kFlight = PhysicsOwner::kTypeFlightVehicle;
constexpr int32_t kWorld = kStaticKindWorldTriangles;

// Angle units of a number of degrees.
int32_t Degrees(float degrees)
{
    // A full turn is 16384 units, so 90 degrees are 4096 and 45 degrees 2048. The result is
    // rounded to the nearest unit: 20 degrees are 910.2 and give 910.
    return static_cast<int32_t>(std::lround(degrees * 16384.0f / 360.0f));
}

// Every filter call works on an instance's part and a fixed model. The outcome is read from three
// places: the returned count, the parameters written into the record's contact, and what the fake
// owner or the instance took note of.
class ContactRules : public ContactFixture {
protected:
    // Runs the filter on the record and on its swapped twin, each after the setup, and hands both results and
    // contacts to the check.
    void BothOrders(const ContactRecord& base, const std::function<void()>& setup,
                    const std::function<void(int kept, const platform::PhysContact&)>& check)
    {
        for (bool swapped : {false, true}) {
            SCOPED_TRACE(swapped ? "instance second" : "instance first");
            // Each order gets its own copy, because the filter writes its results into the
            // record's contact. Owners and instances are shared by both orders, so the setup has
            // to put back whatever the first run changed there.
            ContactRecord record = swapped ? base.Swapped() : ContactRecord(base);
            setup();
            const int kept = Filter(record);
            check(kept, record.contact);
        }
    }

    static Vector3d RootForce(Physics_C* instance)
    {
        Vector3d force;
        // The filter's push is a force gathered on the root model. No step runs here, so it can be
        // read back right after the filter call.
        instance->GetModelForce(instance->FindModelById(InternedName("root")), force);
        return force;
    }
    static void ClearRootForce(Physics_C* instance)
    {
        // Clearing in the setup keeps the push of the first order out of the value read after the
        // second.
        instance->ClearModelForces(instance->FindModelById(InternedName("root")));
    }
};

// These are the values a contact carries when the class rule leaves its surface parameters alone.
// They are compared exactly, since no arithmetic is expected on them.
void ExpectMaterialParams(const platform::PhysContact& contact)
{
    EXPECT_EQ(contact.params.Friction(), 5.0f);
    EXPECT_EQ(contact.params.PrimarySlip(), 0.5f);
    EXPECT_EQ(contact.params.SecondarySlip(), 0.5f);
    EXPECT_EQ(contact.params.Restitution(), 0.3f);
}

// Sliding means no friction in either direction. Slip and restitution differ between the rules, so
// the caller passes them.
void ExpectSlide(const platform::PhysContact& contact, float slip, float restitution)
{
    EXPECT_EQ(contact.params.Friction(), 0.0f);
    EXPECT_EQ(contact.params.SecondaryFriction(), 0.0f);
    EXPECT_FLOAT_EQ(contact.params.PrimarySlip(), slip);
    EXPECT_FLOAT_EQ(contact.params.SecondarySlip(), slip);
    EXPECT_FLOAT_EQ(contact.params.Restitution(), restitution);
}

} // namespace

TEST(ContactRuleAngles, AcosArgumentsAreClampedAndRounded)
{
    // Rounding in a dot product can push a cosine just past 1, where acos has no result. The clamp
    // turns such values into 0 or a half turn, 8192 units.
    EXPECT_EQ(AngleUnitsFromCosine(1.0000001f), 0);
    EXPECT_EQ(AngleUnitsFromCosine(-1.0000001f), 8192);
    EXPECT_EQ(AngleUnitsFromCosine(0.0f), 4096);
    // The lookup answers null for a class without a rule, so callers have to allow for that. The
    // last check compares addresses, as rules are shared objects.
    EXPECT_EQ(ContactRuleFor(-1), nullptr);
    EXPECT_EQ(ContactRuleFor(6), nullptr); // drop pods have no rule
    EXPECT_EQ(ContactRuleFor(43), &HoverContactRule);
}

TEST_F(ContactRules, SoldiersFeetStruckOnBarriersExceptKindFive)
{
    FakeOwner& soldier = NewOwner({kAvatar});
    Physics_C* avatar = Instance("avatar", &soldier);
    // The contact is dropped for both kinds. What differs is whether the soldier is told of the
    // landing: once for kind 1, not at all for kind 5. The count is copied into the lambda by name
    // because a structured binding can't be captured directly in C++17.
    for (const auto& [kind, calls] : {std::pair{5, 0}, std::pair{1, 1}}) {
        SCOPED_TRACE(kind);
        StaticModelRecord barrier;
        const ContactRecord base =
            MakeRecord(ModelOf(avatar, "feetland"), Fixed(kind, &barrier), {0, 0, 1}, {0, 0, 0});
        BothOrders(
            base, [&] { soldier.landed = 0; },
            [&, calls = calls](int kept, const platform::PhysContact&) {
                EXPECT_EQ(kept, 0);
                EXPECT_EQ(soldier.landed, calls);
            });
    }
}

TEST_F(ContactRules, SoldiersPassThroughCarrierHoldsAndKindTwoBarriersWithoutAPush)
{
    FakeOwner& soldier = NewOwner({kAvatar});
    // The soldier has speed, so the zero force expected below is not merely that of a soldier
    // standing still.
    soldier.speed = 2.0f;
    Physics_C* avatar = Instance("avatar", &soldier);
    for (int kind : {8, 2}) {
        SCOPED_TRACE(kind);
        StaticModelRecord fixed;
        const ContactRecord base =
            MakeRecord(ModelOf(avatar, "body"), Fixed(kind, &fixed), {1, 0, 0}, {0.3f, 0, 1});
        BothOrders(
            base, [&] { ClearRootForce(avatar); },
            [&](int kept, const platform::PhysContact&) {
                EXPECT_EQ(kept, 0);
                EXPECT_EQ(RootForce(avatar).x, 0.0f);
                // The trigger must not even be asked for these kinds, so the drop is decided
                // before that question.
                EXPECT_TRUE(soldier.pathKinds.empty());
            });
    }
}

TEST_F(ContactRules, SoldierWalkingIntoAWallIsStoppedByAPushAndTheFloorUnderHimStands)
{
    FakeOwner& soldier = NewOwner({kAvatar});
    soldier.speed = 2.0f;
    soldier.position = {10, 20, 1};
    Physics_C* avatar = Instance("avatar", &soldier);
    const float mass = avatar->GetTotalMass();
    const Vector3d n{0.6f, 0.8f, 0.0f};
    struct Case {
        float ahead;
        // The first number is how far the contact lies from the soldier along the normal. At 0.3
        // it is a wall, dropped and replaced by a push; at 0.05 it counts as ground under him and
        // is kept without one.
        int kept;
    } cases[] = {{0.3f, 0}, {0.05f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ahead);
        // For 0.3 the point is (10.18, 20.24, 1), level with the soldier's position.
        const Vector3d at = soldier.position + n.Scaled(c.ahead);
        const ContactRecord base = MakeRecord(ModelOf(avatar, "body"), Fixed(kWorld), n, at);
        BothOrders(
            base, [&] { ClearRootForce(avatar); },
            [&](int kept, const platform::PhysContact&) {
                EXPECT_EQ(kept, c.kept);
                const Vector3d force = RootForce(avatar);
                // The push takes away a speed of 2 within a sixtieth of a second: force = mass * 2
                // * 60, directed against the normal. It must come out the same whichever model is
                // first.
                const float strength = c.kept ? 0.0f : mass * 2.0f * 60.0f;
                EXPECT_NEAR(force.x, -n.x * strength, 1e-2f);
                EXPECT_NEAR(force.y, -n.y * strength, 1e-2f);
            });
    }
    // A barrier the soldier's trigger answers for is dropped before any push; one that passes through world
    // contacts is dropped too.
    soldier.pathAnswer = true;
    StaticModelRecord barrier;
    // The contact is at the soldier's own position, closer than the 0.05 that was kept above, so
    // distance is not what drops it.
    EXPECT_EQ(Filter(MakeRecord(ModelOf(avatar, "body"), Fixed(4, &barrier), n, soldier.position)), 0);
    ASSERT_EQ(soldier.pathKinds.size(), 1u);
    EXPECT_EQ(soldier.pathKinds[0], 4);
    soldier.stateFlags = PhysicsOwner::kAvatarPassesThroughWorld;
    EXPECT_EQ(Filter(MakeRecord(ModelOf(avatar, "body"), Fixed(kWorld), n, soldier.position)), 0);
}

TEST_F(ContactRules, TankHullStopsDrivingHeadOnSlidesWhenScrapingAndKeepsItsParametersOverturned)
{
    FakeOwner& owner = NewOwner({kVehicle});
    Physics_C* tank = Instance("vanguard", &owner);
    const int hull = MemberIndex(tank, "hull");
    // An index of -1 marks the side without a member in the record, so a hull that was not found
    // must end the test here.
    ASSERT_GE(hull, 0);
    struct Case {
        const char* name;
        Vector3d velocity;
        int32_t tilt;
        bool stopped;
        bool slides;
    } cases[] = {
        {"head-on", {-3, 0, 0}, 0, true, false},
        {"scraping", {0, 3, 0}, 0, false, true},
        {"at rest", {0, 0, 0}, 0, false, true},
        {"tilted 110 degrees", {0, 3, 0}, Degrees(110), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner.angles = {c.tilt, 0, 0};
        const ContactRecord base =
            MakeRecord(ModelOf(tank, "hull"), Fixed(kWorld), {1, 0, 0}, {0, 0, 0}, {-0.01f}, hull, -1);
        BothOrders(
            base,
            [&] {
                // The drive values are set again for each order. Otherwise the zero left by the
                // first order would let the head-on case pass in the second without the rule doing
                // anything.
                owner.drivePower = owner.driveCommand = -1.0f;
                tank->SetVelocityVector(c.velocity);
            },
            [&](int kept, const platform::PhysContact& contact) {
                EXPECT_EQ(kept, 1);
                // A head-on hit takes both the power and the command to zero; the other cases must
                // leave both at -1.
                EXPECT_EQ(owner.drivePower, c.stopped ? 0.0f : -1.0f);
                EXPECT_EQ(owner.driveCommand, c.stopped ? 0.0f : -1.0f);
                if (c.slides)
                    ExpectSlide(contact, 0.01f, 0.0f);
                else
                    ExpectMaterialParams(contact);
            });
    }
}

TEST_F(ContactRules, TankTracksNeverSlideSidewaysWhateverTheirHeading)
{
    FakeOwner& owner = NewOwner({kVehicle});
    Physics_C* tank = Instance("vanguard", &owner);
    const ContactRecord base = MakeRecord(ModelOf(tank, "dirt_track"), Fixed(kWorld), {1, 0, 0}, {0, 0, 0},
                                          {-0.01f}, MemberIndex(tank, "dirt_track"), -1);
    BothOrders(
        base,
        [&] {
            tank->SetVelocityVector({-3, 0, 0});
        },
        [&](int kept, const platform::PhysContact& contact) {
            EXPECT_EQ(kept, 1);
            // Velocity and normal are those of the hull's head-on case, yet the drive power stays:
            // stopping the drive belongs to the hull and not to the tracks.
            EXPECT_EQ(owner.drivePower, -1.0f);
            EXPECT_EQ(contact.params.Friction(), 0.0f);
            // The largest float as the second friction holds the track firmly sideways, while zero
            // as the first lets it run freely along its own direction.
            EXPECT_EQ(contact.params.SecondaryFriction(), 3.4028235e38f);
            EXPECT_FLOAT_EQ(contact.params.PrimarySlip(), 0.01f);
            EXPECT_FLOAT_EQ(contact.params.SecondarySlip(), 0.01f);
            EXPECT_EQ(contact.params.Restitution(), 0.0f);
        });
}

TEST_F(ContactRules, BuggyPartsSlideOnlyWhenTiltedPastFortyFiveDegrees)
{
    FakeOwner& owner = NewOwner({kVehicle});
    Physics_C* buggy = Instance("two_man_assault_buggy", &owner);
    // The limit of 45 degrees is 2048 units. The two cases lie on either side of it, with 1365
    // units for 30 degrees and 2276 for 50.
    for (const auto& [degrees, slides] : {std::pair{30.0f, false}, std::pair{50.0f, true}}) {
        SCOPED_TRACE(degrees);
        owner.angles = {0, Degrees(degrees), 0};
        const ContactRecord base = MakeRecord(ModelOf(buggy, "chassis"), Fixed(kWorld), {0, 0, 1}, {0, 0, 0});
        BothOrders(
            base, [] {},
            [&, slides = slides](int kept, const platform::PhysContact& contact) {
                EXPECT_EQ(kept, 1);
                if (slides)
                    ExpectSlide(contact, 0.01f, 0.3f); // restitution unchanged
                else
                    ExpectMaterialParams(contact);
            });
    }
}

TEST_F(ContactRules, LinkedVehiclesRestOnFloorsAndPassThroughWalls)
{
    FakeOwner& owner = NewOwner({kVehicle});
    owner.linked = true;
    Physics_C* buggy = Instance("two_man_assault_buggy", &owner);
    // What counts is the upright part of the normal: 0.9 is a floor and is kept, 0.2 is a wall and
    // is dropped. The x part, about 0.44 or 0.98, brings the normal to unit length.
    for (const auto& [z, kept] : {std::pair{0.9f, 1}, std::pair{0.2f, 0}}) {
        SCOPED_TRACE(z);
        const ContactRecord base = MakeRecord(ModelOf(buggy, "dirt_wheel"), Fixed(kWorld),
                                              {std::sqrt(1.0f - z * z), 0, z}, {0, 0, 0});
        BothOrders(
            base, [] {},
            [&, kept = kept](int result, const platform::PhysContact&) { EXPECT_EQ(result, kept); });
    }
}

TEST_F(ContactRules, UtilityVehicleTracksMoveTheGroundAtItsSpeedAndItsFloorNeverTouches)
{
    FakeOwner& owner = NewOwner({kVehicle});
    owner.forwardSpeed = 5.0f;
    owner.angles = {Degrees(20), 0, Degrees(30)}; // the roll is left out of the forward axis
    Physics_C* ams = Instance("ams", &owner);
    Matrix rotation;
    MatrixFromAngles16(rotation, {0, 0, Degrees(30)});
    // The forward axis is the first row of a matrix built from the heading alone. At 30 degrees
    // its x part is 0.87, its y part is 0.5 in size and its z part is zero.
    const Vector3d forward{rotation.m[0][0], rotation.m[0][1], rotation.m[0][2]};
    const ContactRecord tracks = MakeRecord(ModelOf(ams, "dirt_track"), Fixed(kWorld), {0, 0, 1}, {0, 0, 0},
                                            {-0.01f}, MemberIndex(ams, "dirt_track"), -1);
    BothOrders(
        tracks, [] {},
        [&](int kept, const platform::PhysContact& contact) {
            EXPECT_EQ(kept, 1);
            ExpectSlide(contact, 0.01f, 0.0f);
            // The ground is given the vehicle's speed along that axis: 5 * 0.87 = 4.33 in x and
            // 2.5 in size in y. The tracks have no friction of their own, so this motion is what
            // carries the drive.
            EXPECT_NEAR(contact.surfaceVelocity[0], 5.0f * forward.x, 1e-5f);
            EXPECT_NEAR(contact.surfaceVelocity[1], 5.0f * forward.y, 1e-5f);
            EXPECT_NEAR(contact.surfaceVelocity[2], 5.0f * forward.z, 1e-5f);
            EXPECT_NEAR(contact.frictionDirection[0], forward.x, 1e-5f);
            EXPECT_NEAR(contact.frictionDirection[1], forward.y, 1e-5f);
            EXPECT_TRUE(contact.HasSurfaceVelocity());
        });
    // The deck meets level ground exactly as the tracks did and is still dropped, so the part
    // decides and not the normal.
    const ContactRecord floor = MakeRecord(ModelOf(ams, "floor_deck"), Fixed(kWorld), {0, 0, 1}, {0, 0, 0},
                                           {-0.01f}, MemberIndex(ams, "floor_deck"), -1);
    BothOrders(
        floor, [] {}, [](int kept, const platform::PhysContact&) { EXPECT_EQ(kept, 0); });
}

TEST_F(ContactRules, AircraftGearIsFrictionlessWhileFlyingAndTellsTheAircraftOfItsSkids)
{
    FakeOwner& owner = NewOwner({kVehicle, kFlight});
    Physics_C* mosquito = Instance("mosquito", &owner);
    // State 6 counts as flying and state 8 does not. In both the contact is kept and the aircraft
    // is told; just the surface parameters differ.
    for (const auto& [state, flying] : {std::pair{6, true}, std::pair{8, false}}) {
        SCOPED_TRACE(state);
        owner.flightState = state;
        const ContactRecord base = MakeRecord(ModelOf(mosquito, "dirt_gear"), Fixed(kWorld), {0, 0, 1},
                                              {0, 0, 0}, {-0.01f}, MemberIndex(mosquito, "dirt_gear"), -1);
        // The list is emptied for each order, so a size of one means one notice per filtered
        // contact.
        BothOrders(
            base, [&] { owner.skids.clear(); },
            [&, flying = flying](int kept, const platform::PhysContact& contact) {
                EXPECT_EQ(kept, 1);
                if (flying)
                    ExpectSlide(contact, 0.1f, 0.3f);
                else
                    ExpectMaterialParams(contact);
                ASSERT_EQ(owner.skids.size(), 1u);
                EXPECT_TRUE(owner.skids[0]);
            });
    }
    // The aircraft's answer decides.
    owner.skidAnswer = true;
    EXPECT_EQ(Filter(MakeRecord(ModelOf(mosquito, "hull"), Fixed(kWorld), {0, 0, 1}, {0, 0, 0}, {-0.01f},
                                MemberIndex(mosquito, "hull"), -1)),
              0);
    // The notice says whether the touching part is landing gear: true for the gear above, false
    // for the hull. The aircraft is asked in both cases, and a yes drops the contact.
    EXPECT_FALSE(owner.skids.back());
}

TEST_F(ContactRules, LightTankSkidBoneIsPitchedToTheGroundOncePerStep)
{
    FakeOwner& owner = NewOwner({kVehicle});
    Physics_C* lightning = Instance("lightning", &owner);
    engine.bones["skidbone"] = 7;
    const float s = std::sin(0.3490659f); // ground pitched 20 degrees
    const float c = std::cos(0.3490659f);
    // The cosine between the axis and the normal is s = 0.342, which is 70 degrees or 3186 units.
    // The expected pitch is 4096 - 3186 = 910 units, the 20 degrees of the slope.
    const int32_t a = AngleUnitsFromCosine(s); // between the forward axis (1, 0, 0) and the ground normal
    const ContactRecord base =
        MakeRecord(ModelOf(lightning, "dirt_skidbone"), Fixed(kWorld), {s, 0, c}, {0, 0, 0});
    PhysicsPart* skid = lightning->FindPartByModel(ModelOf(lightning, "dirt_skidbone"));
    ASSERT_NE(skid, nullptr);
    BothOrders(
        base,
        [&] {
            // The part's contact count tells the rule whether the bone was already turned in this
            // step, so zero lets it turn again.
            skid->contactCount = 0; // a new step
            engine.rotations.clear();
        },
        [&](int kept, const platform::PhysContact&) {
            EXPECT_EQ(kept, 1);
            ContactRecord again(base);
            EXPECT_EQ(Filter(again), 1); // a second contact in the same step
            // The second contact is kept and counted, but it must not turn the bone again. There
            // is still one rotation while the count has gone to 2.
            ASSERT_EQ(engine.rotations.size(), 1u);
            EXPECT_EQ(engine.rotations[0].first, 7);
            EXPECT_EQ(engine.rotations[0].second.x, 0);
            EXPECT_EQ(engine.rotations[0].second.y, 4096 - a);
            EXPECT_EQ(engine.rotations[0].second.z, 0);
            EXPECT_EQ(skid->contactCount, 2);
        });
    // A bone the mesh does not know is left alone.
    engine.bones.clear();
    // The count has to be zero here, or the missing rotation could come from the once-per-step
    // rule and not from the unknown bone.
    skid->contactCount = 0;
    engine.rotations.clear();
    ContactRecord unknown(base);
    EXPECT_EQ(Filter(unknown), 1);
    EXPECT_TRUE(engine.rotations.empty());
}

TEST_F(ContactRules, HoverPadsRideOnTheirThrustUnderLocalControl)
{
    FakeOwner& owner = NewOwner({kVehicle, PhysicsOwner::kTypeHoverVehicle});
    owner.local = true;
    // Thrust has no x part and the sideways value has just that one, so the surface velocity (1,
    // 2, 0.5) shows that both sources are brought together.
    owner.thrust = {0, 2, 0.5f};
    owner.lateral[0] = 1.0f;
    Physics_C* hover = Instance("twomanhoverbuggy", &owner);
    const ContactRecord base = MakeRecord(ModelOf(hover, "dirt_pad"), Fixed(kWorld), {0, 0, 1}, {0, 0, 0});
    BothOrders(
        base, [] {},
        [&](int kept, const platform::PhysContact& contact) {
            EXPECT_EQ(kept, 1);
            EXPECT_EQ(contact.surfaceVelocity[0], 1.0f);
            EXPECT_EQ(contact.surfaceVelocity[1], 2.0f);
            EXPECT_EQ(contact.surfaceVelocity[2], 0.5f);
            EXPECT_EQ(contact.params.SecondaryFriction(), 0.0f);
        });
}

TEST_F(ContactRules, VehiclesAskTheirTriggerForBarrierKindsOnly)
{
    FakeOwner& owner = NewOwner({kVehicle});
    // The trigger would answer yes to anything. The world contact and the one of kind 9 are kept
    // because it is not asked about them.
    owner.pathAnswer = true;
    Physics_C* buggy = Instance("two_man_assault_buggy", &owner);
    StaticModelRecord barrier;
    EXPECT_EQ(Filter(MakeRecord(ModelOf(buggy, "chassis"), Fixed(5, &barrier), {0, 0, 1}, {0, 0, 0})), 0);
    EXPECT_EQ(Filter(MakeRecord(ModelOf(buggy, "chassis"), Fixed(kWorld), {0, 0, 1}, {0, 0, 0})), 1);
    StaticModelRecord ams;
    EXPECT_EQ(Filter(MakeRecord(ModelOf(buggy, "chassis"), Fixed(9, &ams), {0, 0, 1}, {0, 0, 0})), 1);
    // The list holds kind 5 alone, which proves that the two kept contacts never reached the
    // trigger.
    EXPECT_EQ(owner.pathKinds, std::vector<int32_t>{5});
}
