// The factory's contact filter driven by synthetic contact records between real instances and fixed models:
// which contacts are kept, how soldiers, vehicles and carrier surfaces rewrite them, and what is recorded for
// the reports.
#include "ContactTestKit.h"

#include <cfloat>

using namespace contacttest;

namespace {

// A suite name of its own over the shared contact fixture. In the tests Filter returns 1 for a
// contact that is kept and 0 for one that is dropped, and it may rewrite the record it is given.
class ContactFilter : public ContactFixture {};

constexpr int32_t kAvatar = PhysicsOwner::kTypeAvatar;
constexpr int32_t kVehicle = PhysicsOwner::kTypeVehicle;
constexpr int32_t kFlight = PhysicsOwner::kTypeFlightVehicle;
constexpr int32_t kHover = PhysicsOwner::kTypeHoverVehicle;

} // namespace

TEST_F(ContactFilter, TwoDropPodsNeverTouch)
{
    FakeOwner& a = NewOwner();
    FakeOwner& b = NewOwner();
    Physics_C* pod1 = Instance("droppod", &a);
    Physics_C* pod2 = Instance("droppod", &b);
    // The contact itself is ordinary, with a unit normal, so the pair of models is the reason it
    // is dropped.
    ContactRecord record = MakeRecord(ModelOf(pod1), ModelOf(pod2), {0, 0, 1}, {0, 0, 0});
    EXPECT_EQ(Filter(record), 0);
    EXPECT_TRUE(factory->AcceptedContacts().empty());
}

TEST_F(ContactFilter, TouchingInstancesKeepContactsUntilTheyOverlapTooFarAndThenWhileBothStayMarked)
{
    FakeOwner& a = NewOwner();
    FakeOwner& b = NewOwner();
    Physics_C* one = Instance("two_man_assault_buggy", &a);
    Physics_C* two = Instance("two_man_assault_buggy", &b);
    // Both instances must be marked as touching for the overlap rule to apply to the pair.
    one->SetTouching(true);
    two->SetTouching(true);
    // Separations are negative where the models overlap, and the points are summed. Two points of
    // -0.025 give 0.05 and are kept; two of -0.075 give 0.15, are dropped and mark both instances.
    // The last row is only 0.02 deep but is dropped all the same, because the marks are still
    // there. The order of the rows matters.
    struct Case {
        float separationEach; // two points each
        int kept;
        bool marked;
    } cases[] = {{-0.025f, 1, false}, {-0.075f, 0, true}, {-0.01f, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.separationEach);
        ContactRecord record = MakeRecord(ModelOf(one), ModelOf(two), {1, 0, 0}, {0, 0, 1},
                                          {c.separationEach, c.separationEach});
        EXPECT_EQ(Filter(record), c.kept);
        EXPECT_EQ(one->IsInterpenetrating(), c.marked);
        EXPECT_EQ(two->IsInterpenetrating(), c.marked);
        // Overlapping instances keep their parameters: no soldier or vehicle rule runs.
        EXPECT_EQ(record.contact.params.Friction(), 5.0f);
    }

    // Attached to each other, they keep their contacts whatever their penetration.
    PhysicsInstanceTestAccess::SetAttachedTo(*two, one);
    // Deeper than the overlap dropped above, and both instances are still marked, so the
    // attachment has to be tested before either of those rules.
    ContactRecord deep = MakeRecord(ModelOf(one), ModelOf(two), {1, 0, 0}, {0, 0, 1}, {-0.5f});
    EXPECT_EQ(Filter(deep), 1);
}

TEST_F(ContactFilter, FeetStruckByAFastObjectTellTheSoldierAndEveryFeetContactIsDropped)
{
    FakeOwner& soldier = NewOwner({kAvatar});
    FakeOwner& vehicle = NewOwner({kVehicle});
    Physics_C* avatar = Instance("avatar", &soldier);
    Physics_C* buggy = Instance("two_man_assault_buggy", &vehicle);
    platform::PhysModel* feet = ModelOf(avatar, "feetland");
    ASSERT_NE(feet, nullptr);
    // A squared length of 12 counts as fast and 9 does not, so the limit lies from 9 up to below
    // 12. The contact is dropped either way; only the call to the soldier differs.
    for (const auto& [motion, calls] : {std::pair{Vector3d{2, 2, 2}, 1}, std::pair{Vector3d{3, 0, 0}, 0}}) {
        vehicle.motion = motion; // squared length 12, then 9
        soldier.landed = 0;
        ContactRecord record = MakeRecord(feet, ModelOf(buggy), {0, 0, 1}, {0, 0, 0});
        EXPECT_EQ(Filter(record), 0);
        EXPECT_EQ(soldier.landed, calls);
        // The same with the soldier second.
        soldier.landed = 0;
        // The filter must recognise the feet on either side of the record, since the order of the
        // two models in a contact is not fixed.
        ContactRecord swapped = record.Swapped();
        EXPECT_EQ(Filter(swapped), 0);
        EXPECT_EQ(soldier.landed, calls);
    }
}

TEST_F(ContactFilter, AvatarThatIgnoresContactsHasThemDropped)
{
    FakeOwner& soldier = NewOwner({kAvatar});
    FakeOwner& vehicle = NewOwner({kVehicle});
    soldier.stateFlags = PhysicsOwner::kAvatarIgnoresContacts;
    Physics_C* avatar = Instance("avatar", &soldier);
    Physics_C* buggy = Instance("two_man_assault_buggy", &vehicle);
    // The body is used and not the feet: contacts of the feet are dropped in any case and would
    // prove nothing about the flag.
    ContactRecord record = MakeRecord(ModelOf(avatar, "body"), ModelOf(buggy), {0, 0, 1}, {0, 0, 0});
    EXPECT_EQ(Filter(record), 0);
}

TEST_F(ContactFilter, SoldierWalkingIntoAParkedVehicleKeepsOnlyHisVelocityAlongTheContactAndSlides)
{
    FakeOwner& soldier = NewOwner({kAvatar});
    FakeOwner& vehicle = NewOwner({kVehicle});
    soldier.clientFlags = PhysicsOwner::kClientLocalPlayer;
    soldier.speed = 1.5f;
    vehicle.velocity = {1, 0, 0}; // squared speed 1: parked
    Physics_C* avatar = Instance("avatar", &soldier);
    Physics_C* buggy = Instance("two_man_assault_buggy", &vehicle);
    // Runs the same collision with the soldier first and then second. The result must be the same,
    // although the normal has the opposite sign.
    for (bool soldierFirst : {true, false}) {
        SCOPED_TRACE(soldierFirst);
        // Set again on each pass, because the filter changes the avatar's velocity and the second
        // pass would otherwise start from the first one's result.
        avatar->SetVelocityVector({1.5f, 1.0f, 0.0f});
        // The normal pushes the soldier back along -x.
        const ContactRecord base =
            MakeRecord(ModelOf(avatar, "body"), ModelOf(buggy), {-1, 0, 0}, {0.4f, 0, 1});
        ContactRecord record = soldierFirst ? ContactRecord(base) : base.Swapped();
        if (!soldierFirst)
            for (float& axis : record.contact.normal)
                axis = -axis; // the vehicle first: the normal pushes the vehicle
        EXPECT_EQ(Filter(record), 1);
        Vector3d v;
        avatar->GetVelocityVector(v);
        // The part of the velocity that runs along the normal is taken out: (1.5, 1, 0) times (-1,
        // 0, 0) is -1.5, and removing that leaves (0, 1, 0). The soldier stops pushing into the
        // vehicle but keeps moving along its side.
        EXPECT_NEAR(v.x, 0.0f, 1e-4f);
        EXPECT_NEAR(v.y, 1.0f, 1e-4f);
        const platform::PhysContactParams& p = record.contact.params;
        // With no friction in either direction and a slip of 10, the remaining sideways motion is
        // not held back by the contact.
        EXPECT_EQ(p.Friction(), 0.0f);
        EXPECT_EQ(p.SecondaryFriction(), 0.0f);
        EXPECT_EQ(p.PrimarySlip(), 10.0f);
        EXPECT_EQ(p.SecondarySlip(), 10.0f);
    }

    // A moving vehicle (squared speed 4) leaves the velocity alone.
    vehicle.velocity = {2, 0, 0};
    avatar->SetVelocityVector({1.5f, 1.0f, 0.0f});
    ContactRecord moving = MakeRecord(ModelOf(avatar, "body"), ModelOf(buggy), {-1, 0, 0}, {0.4f, 0, 1});
    // The contact is still kept; only the change to the velocity depends on the vehicle being
    // parked. The limit on the squared speed lies between 1 and 4.
    EXPECT_EQ(Filter(moving), 1);
    Vector3d v;
    avatar->GetVelocityVector(v);
    EXPECT_NEAR(v.x, 1.5f, 1e-4f);
}

TEST_F(ContactFilter, SoldierOnAFlightVehicleSlidesAndIsMarkedStandingOnItOnlyOnTopOfIt)
{
    // Heights of the normal on both sides of 0.7, the limit for standing on top. Owners and
    // instances are new on each pass, so that the flag from the first cannot carry over to the
    // second.
    for (float z : {0.8f, 0.6f}) {
        SCOPED_TRACE(z);
        FakeOwner& soldier = NewOwner({kAvatar});
        FakeOwner& aircraft = NewOwner({kVehicle, kFlight});
        soldier.clientFlags = PhysicsOwner::kClientLocalPlayer;
        Physics_C* avatar = Instance("avatar", &soldier);
        Physics_C* dropship = Instance("dropship", &aircraft);
        // Completes the normal to unit length: 0.6 beside a z of 0.8, and 0.8 beside a z of 0.6.
        const float side = std::sqrt(1.0f - z * z);
        ContactRecord record =
            MakeRecord(ModelOf(avatar, "body"), ModelOf(dropship), {side, 0, z}, {0, 0, 2});
        EXPECT_EQ(Filter(record), 1);
        const platform::PhysContactParams& p = record.contact.params;
        EXPECT_EQ(p.Friction(), 0.0f);
        EXPECT_EQ(p.PrimarySlip(), 10000.0f);
        EXPECT_EQ(p.SecondarySlip(), 10000.0f);
        const bool onTop = z > 0.7f;
        // The slip is the same on the side and on top; the slide velocity and the soldier's flag
        // are what the angle decides.
        EXPECT_EQ(p.PrimarySlideVelocity(), onTop ? 10000.0f : 0.0f);
        EXPECT_EQ(p.SecondarySlideVelocity(), onTop ? 10000.0f : 0.0f);
        EXPECT_EQ((soldier.stateFlags & PhysicsOwner::kAvatarOnFlightVehicle) != 0, onTop);
    }
}

TEST_F(ContactFilter, PlayerSoldierTouchingAnAggregateMemberMarksHisPositionWithTheMembersCookie)
{
    FakeOwner& soldier = NewOwner({kAvatar});
    FakeOwner& tank = NewOwner({kVehicle});
    soldier.clientFlags = PhysicsOwner::kClientLocalPlayer;
    Physics_C* avatar = Instance("avatar", &soldier);
    // The vanguard is an aggregate: several members share one model, so the model alone does not
    // tell which of them was touched. The element index in the contact point does.
    Physics_C* vanguard = Instance("vanguard", &tank);
    const int track = MemberIndex(vanguard, "dirt_track");
    // A negative index means that there is no such member, and the record below would then name
    // none.
    ASSERT_GE(track, 0);
    // Two points: the second matches the dynamics contact's penetration and touched the track.
    ContactRecord record = MakeRecord(ModelOf(avatar, "body"), ModelOf(vanguard, "hull"), {0, 0, 1},
                                      {1, 2, 3}, {-0.02f, -0.04f});
    record.points[0].element2 = MemberIndex(vanguard, "hull");
    // The two points differ in member and in x, so the cookie and the position reported show which
    // point was used. The first would give hull and x 1.
    record.points[1].element2 = track;
    record.points[1].position[0] = 7.0f;
    // The depth is positive here and negative in the points: 0.04 matches the separation of -0.04.
    // The filter uses this to find the point that belongs to this contact.
    record.contact.penetration = 0.04f;
    EXPECT_EQ(Filter(record), 1);
    ASSERT_EQ(soldier.invalid.size(), 1u);
    EXPECT_EQ(soldier.invalid[0], "dirt_track");
    // The soldier is also told whose vehicle it was, as the owner and not as the physics instance.
    EXPECT_EQ(soldier.invalidOther, &tank);
    EXPECT_EQ(soldier.invalidPoint.x, 7.0f);
}

TEST_F(ContactFilter, OnlyTheCarriersOwnCargoTouchesItsCargoHold)
{
    FakeOwner& carrier = NewOwner({kVehicle, kFlight});
    FakeOwner& vehicle = NewOwner({kVehicle});
    Physics_C* buggy = Instance("two_man_assault_buggy", &vehicle);
    StaticModelRecord hold;
    hold.cookie = InternedName("hold");
    hold.owner = &carrier;
    platform::PhysModel* fixed = Fixed(kStaticKindDropshipFixed, &hold);
    ContactRecord record = MakeRecord(ModelOf(buggy, "chassis"), fixed, {0, 0, 1}, {0, 0, 0});
    // The vehicle is not among the carrier's cargo yet, so it passes through the hold.
    EXPECT_EQ(Filter(record), 0);
    // The second slot is used on purpose: a search that looked only at the first would miss the
    // vehicle. The contact is then kept for the same pair of models.
    carrier.cargo[1] = &vehicle;
    ContactRecord cargo = MakeRecord(ModelOf(buggy, "chassis"), fixed, {0, 0, 1}, {0, 0, 0});
    EXPECT_EQ(Filter(cargo), 1);
    // Fixed models are reported by the address of their record, so the record must outlive the
    // list of accepted contacts that points to it.
    EXPECT_EQ(factory->AcceptedRecords().back(), &hold);
}

TEST_F(ContactFilter, CarrierSurfacesHoldTheirCargoAndScoopsAreFrictionless)
{
    FakeOwner& carrier = NewOwner({kVehicle, kFlight});
    FakeOwner& vehicle = NewOwner({kVehicle});
    // The vehicle is carried cargo; the holding slip in the table is expected for it on this
    // carrier's surfaces.
    carrier.cargo[0] = &vehicle;
    Physics_C* buggy = Instance("two_man_assault_buggy", &vehicle);
    // A ramp or cargo platform holds a vehicle by a primary slip of only 0.0001. Throttle raises
    // that to 0.5, the value a plain hull gives, so the vehicle can drive off, while the secondary
    // slip stays at 1. A scoop has no friction and a slip of 100 both ways. The hull row shows a
    // cookie that none of these rules match.
    struct Case {
        const char* cookie;
        bool throttle;
        float primarySlip;
        float secondarySlip;
        float friction;
    } cases[] = {
        {"rear_ramp", false, 0.0001f, 1.0f, 5.0f},  {"rear_ramp", true, 0.5f, 1.0f, 5.0f},
        {"cargo_plat", false, 0.0001f, 1.0f, 5.0f}, {"scoop_left", false, 100.0f, 100.0f, 0.0f},
        {"hull", false, 0.5f, 0.5f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cookie);
        vehicle.throttle = c.throttle;
        StaticModelRecord surface;
        surface.cookie = InternedName(c.cookie);
        surface.owner = &carrier;
        // A deployed carrier surface of kind 9 reaches no trigger.
        ContactRecord record =
            MakeRecord(ModelOf(buggy, "chassis"), Fixed(9, &surface), {0, 0, 1}, {0, 0, 0});
        EXPECT_EQ(Filter(record), 1);
        const platform::PhysContactParams& p = record.contact.params;
        EXPECT_FLOAT_EQ(p.PrimarySlip(), c.primarySlip);
        EXPECT_FLOAT_EQ(p.SecondarySlip(), c.secondarySlip);
        EXPECT_FLOAT_EQ(p.Friction(), c.friction);
    }
}

TEST_F(ContactFilter, HoverPadOnACarrierRampIsPushedByItsOwnThrust)
{
    FakeOwner& carrier = NewOwner({kVehicle, kFlight});
    FakeOwner& hover = NewOwner({kVehicle, kHover});
    hover.local = true;
    hover.thrust = {0, 3, 0};
    // The push is the lateral 4 along x and the thrust 3 along y. Their length is 5, so the
    // direction is (0.8, 0.6).
    hover.lateral[0] = 4.0f; // (4, 3) scaled to unit length
    // Names the part that receives the push. It is the root, although the contact is on the pad.
    hover.drivePart = "root";
    Physics_C* instance = Instance("twomanhoverbuggy", &hover);
    StaticModelRecord ramp;
    ramp.cookie = InternedName("ramp");
    ramp.owner = &carrier;
    ContactRecord record = MakeRecord(ModelOf(instance, "dirt_pad"), Fixed(8, &ramp), {0, 0, 1}, {0, 0, 0});
    carrier.cargo[0] = &hover;
    // Clears what has already been applied to the root, so that the force read below comes from
    // the filter alone.
    instance->ClearModelForces(instance->FindModelById(InternedName("root")));
    EXPECT_EQ(Filter(record), 1);
    EXPECT_FLOAT_EQ(record.contact.params.PrimarySlip(), 1e-5f);
    EXPECT_FLOAT_EQ(record.contact.params.SecondarySlip(), 1e-5f);
    Vector3d force;
    instance->GetModelForce(instance->FindModelById(InternedName("root")), force);
    const float mass = instance->GetTotalMass();
    // The unit direction is multiplied by the mass of the whole instance, not of the touched pad.
    // The force thus gives every hover vehicle the same acceleration, whatever its weight.
    EXPECT_NEAR(force.x, 0.8f * mass, 1e-2f);
    EXPECT_NEAR(force.y, 0.6f * mass, 1e-2f);
}

TEST_F(ContactFilter, WorldTrianglesRecordNoFixedModelAndTheTouchedTrianglesWordAsUserWord)
{
    FakeOwner& vehicle = NewOwner({kVehicle});
    Physics_C* buggy = Instance("two_man_assault_buggy", &vehicle);
    // Three triangles of the surface types default, grass and metal.
    platform::PhysUniverse& universe = factory->Universe();
    platform::PhysGeometry* list = universe.CreateTriangleList(100.0f, 100.0f, 100.0f);
    std::vector<platform::PhysTriangle> made(3);
    const uint32_t words[3] = {0, 41, 32};
    // The triangles have the same shape and differ only in their word, so the word reported shows
    // which index was looked up.
    for (size_t i = 0; i < made.size(); ++i) {
        made[i].corners[1] = {1.0f, 0.0f, 0.0f};
        made[i].corners[2] = {0.0f, 1.0f, 0.0f};
        made[i].word = words[i];
    }
    universe.SetTriangles(list, made.data(), static_cast<int>(made.size()));
    platform::PhysModel* triangles = Fixed(kStaticKindWorldTriangles, nullptr, list);
    StaticModelRecord barrier;
    platform::PhysModel* wall = Fixed(3, &barrier);
    // The checks at the end use fixed indices, so the list has to start empty.
    factory->ClearAcceptedContacts();

    ContactRecord ground =
        MakeRecord(ModelOf(buggy, "chassis"), triangles, {0, 0, 1}, {0, 0, 0}, {-0.01f}, -1, 2);
    EXPECT_EQ(Filter(ground), 1);
    // The last two arguments above are the element indices of the first and second model. The
    // triangle list is second and has index 2, whose word is 32; the -1 belongs to the buggy.
    EXPECT_EQ(ground.contact.userWord, 32u);
    ContactRecord swapped =
        MakeRecord(triangles, ModelOf(buggy, "chassis"), {0, 0, 1}, {0, 0, 0}, {-0.01f}, 1, -1);
    EXPECT_EQ(Filter(swapped), 1);
    // With the list as the first model, the index comes from the first element: 1 gives the word
    // 41.
    EXPECT_EQ(swapped.contact.userWord, 41u);
    // A triangle the list does not have reports none.
    ContactRecord beyond =
        MakeRecord(ModelOf(buggy, "chassis"), triangles, {0, 0, 1}, {0, 0, 0}, {-0.01f}, -1, 3);
    EXPECT_EQ(Filter(beyond), 1);
    // Index 3 is one past the end of three triangles. The contact is still kept, but the word
    // falls back to 0 and no memory behind the list is read.
    EXPECT_EQ(beyond.contact.userWord, 0u);
    ContactRecord barrierContact =
        MakeRecord(ModelOf(buggy, "chassis"), wall, {0, 0, 1}, {0, 0, 0}, {-0.01f}, -1, 9);
    EXPECT_EQ(Filter(barrierContact), 1);
    // The index 9 is ignored for this kind of model, as it has no triangle words to look up.
    EXPECT_EQ(barrierContact.contact.userWord, 0u);
    // A model without user data is world geometry without a record.
    platform::PhysModel* bare = factory->Universe().CreateModel(factory->Universe().CreateSphere(1.0f),
                                                                platform::PhysMatrix::Identity());
    ContactRecord loose = MakeRecord(ModelOf(buggy, "chassis"), bare, {0, 0, 1}, {0, 0, 0}, {-0.01f}, -1, 5);
    EXPECT_EQ(Filter(loose), 1);

    EXPECT_EQ(loose.contact.userWord, 0u);

    // All five contacts were kept, in the order of the calls. Asserting the size first keeps the
    // indexing below within the list.
    ASSERT_EQ(factory->AcceptedContacts().size(), 5u);
    // The list holds the address of the caller's own contact and not a copy. This is why each
    // record has a variable of its own that lives until the end of the test.
    EXPECT_EQ(factory->AcceptedContacts()[0], &ground.contact);
    EXPECT_EQ(factory->AcceptedRecords()[0], nullptr);
    EXPECT_EQ(factory->AcceptedRecords()[1], nullptr);
    EXPECT_EQ(factory->AcceptedRecords()[2], nullptr);
    // Of the five, only the barrier has a record to report; the triangles and the model without
    // user data give null.
    EXPECT_EQ(factory->AcceptedRecords()[3], &barrier);
    EXPECT_EQ(factory->AcceptedRecords()[4], nullptr);
}

TEST_F(ContactFilter, VehiclesGetTheirFrictionAndSlipFromTheirSurfaceContactAnswer)
{
    FakeOwner& vehicle = NewOwner({kVehicle});
    vehicle.surfaceAnswer = true;
    // The four answers are, in order, friction, secondary friction, primary slip and secondary
    // slip, as the checks at the end show.
    vehicle.surface[0] = 0.0f;
    vehicle.surface[1] = 10.0f;
    vehicle.surface[2] = 100.0f;
    vehicle.surface[3] = 100.0f;
    Physics_C* buggy = Instance("two_man_assault_buggy", &vehicle);
    ContactRecord record = MakeRecord(ModelOf(buggy, "dirt_wheel"), Fixed(10), {0, 0, 1}, {0, 0, 0});
    EXPECT_EQ(Filter(record), 1);
    // The vehicle is asked once for the contact and gets the cookie of the touched part, so that
    // it can answer differently for wheels and hull.
    ASSERT_EQ(vehicle.surfaceCookies.size(), 1u);
    EXPECT_EQ(vehicle.surfaceCookies[0], "dirt_wheel");
    const platform::PhysContactParams& p = record.contact.params;
    EXPECT_EQ(p.Friction(), 0.0f);
    EXPECT_EQ(p.SecondaryFriction(), 10.0f);
    EXPECT_EQ(p.PrimarySlip(), 100.0f);
    EXPECT_EQ(p.SecondarySlip(), 100.0f);
}

TEST_F(ContactFilter, ReleasingInactiveAndDegenerateContactsAreDropped)
{
    FakeOwner& vehicle = NewOwner({kVehicle});
    Physics_C* buggy = Instance("two_man_assault_buggy", &vehicle);
    platform::PhysModel* ground = Fixed(kStaticKindWorldTriangles);

    // This normal is 0.009 long where a unit vector is expected, too short to give a direction.
    ContactRecord flat = MakeRecord(ModelOf(buggy, "chassis"), ground, {0, 0, 0.009f}, {0, 0, 0});
    EXPECT_EQ(Filter(flat), 0);

    {
        // While the scope is open the factory counts as being in a step, so the release below is
        // put off and the instance still exists. Its contacts must already be refused, whichever
        // side it is on.
        PhysicsFactory_C::StepScope step(*factory);
        factory->ReleasePhysics(buggy); // waits for the end of the step
        ContactRecord releasing = MakeRecord(ModelOf(buggy, "chassis"), ground, {0, 0, 1}, {0, 0, 0});
        EXPECT_EQ(Filter(releasing), 0);
        EXPECT_EQ(Filter(releasing.Swapped()), 0);
    }
    // Carries out the delayed release now that the step is over. The buggy pointer must not be
    // used after this.
    factory->FlushPendingReleases();

    FakeOwner& other = NewOwner({kVehicle});
    // Taken straight from the factory and never activated, which is the state under test.
    auto* idle = static_cast<Physics_C*>(factory->CreatePhysics(nullptr, "two_man_assault_buggy", {}));
    ASSERT_NE(idle, nullptr);
    idle->SetGameObject(&other);
    ContactRecord inactive = MakeRecord(ModelOf(idle, "chassis"), ground, {0, 0, 1}, {0, 0, 0});
    EXPECT_EQ(Filter(inactive), 0);
    // Covers all the calls above: a dropped contact must not leave an entry behind for the
    // reports.
    EXPECT_TRUE(factory->AcceptedContacts().empty());
}

TEST_F(ContactFilter, PenetrationTraceLinesGoToTheDebugFile)
{
    FakeOwner& a = NewOwner({kVehicle});
    FakeOwner& b = NewOwner({kVehicle});
    Physics_C* one = Instance("two_man_assault_buggy", &a);
    Physics_C* two = Instance("two_man_assault_buggy", &b);
    one->SetTouching(true);
    two->SetTouching(true);
    // A single point of -0.2 gives the sum of 0.20 quoted in the message, deeper than the overlap
    // limit for touching instances.
    ContactRecord record = MakeRecord(ModelOf(one), ModelOf(two), {1, 0, 0}, {0, 0, 1}, {-0.2f});
    EXPECT_EQ(Filter(record), 0);
    // Destroying the factory also ends the life of the instances, so the pointers above are no
    // longer valid. It has to come before the read, as text still buffered might not be in the
    // file yet.
    factory.reset(); // closes the file
    const std::string text = dir.Read(PhysicsDebugLog::kFileName);
    EXPECT_NE(
        text.find("\nHave a penetration sum of 0.20 between FakeClass (ques ? 1) and FakeClass (ques ? 1) - "
                  "throwing away contact, as the objects were interpenetrating too much"),
        std::string::npos);
}
