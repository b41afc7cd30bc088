// The contact reports after a kit step: which client objects hear about each accepted contact and with what,
// from dynamics contacts between real instances; and the whole path on real steps of the rigid-body layer,
// from the layer's contacts through the filter to the reports.
#include "ContactTestKit.h"

#include <cmath>

using namespace contacttest;

namespace {

constexpr int32_t kAvatar = PhysicsOwner::kTypeAvatar;
constexpr int32_t kVehicle = PhysicsOwner::kTypeVehicle;
constexpr int32_t kFlight = PhysicsOwner::kTypeFlightVehicle;

// Contacts are filled in by hand and passed straight to DispatchContactReport, so no step and no
// filter runs in these tests. What an owner hears depends on the two bodies, the record passed
// alongside, game.player and the parent links set up in the test.
class ContactReports : public ContactFixture {
protected:
    // A dynamics contact between two bodies (or one body and the world) with distinct forces on each side.
    static platform::PhysContact Between(platform::PhysModel* model1, platform::PhysModel* model2)
    {
        // A null model leaves a null body, which stands for the world on that side. The forces
        // belong to the bodies by position: body1 gets force1 and body2 gets force2, so swapping
        // the arguments changes which force a receiver should see.
        platform::PhysContact contact;
        contact.body1 = model1 ? model1->Body() : nullptr;
        contact.body2 = model2 ? model2->Body() : nullptr;
        // The normal has unit length (0.36 + 0.64 = 1), and y and z differ, so a flipped sign or
        // exchanged axes would show in the checks.
        const float normal[3] = {0.0f, 0.6f, 0.8f};
        for (int axis = 0; axis < 3; ++axis) {
            contact.normal[axis] = normal[axis];
            contact.position[axis] = 10.0f + axis;
            // The sides are opposite: force1 is (1, 2, 3) and force2 (-1, -2, -3), torque1 is (5,
            // 6, 7) and torque2 (-5, -6, -7). The position is (10, 11, 12). The literal vectors
            // expected in the tests come from these values.
            contact.force1[axis] = 1.0f + axis;
            contact.force2[axis] = -1.0f - axis;
            contact.torque1[axis] = 5.0f + axis;
            contact.torque2[axis] = -5.0f - axis;
        }
        return contact;
    }
};

void ExpectVector(const Vector3d& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

} // namespace

TEST_F(ContactReports, TwoSoldiersReportNothing)
{
    FakeOwner& a = NewOwner({kAvatar});
    FakeOwner& b = NewOwner({kAvatar});
    // One of the two is the player, so the silence can't be put down to a missing player.
    game.player = &a;
    Physics_C* one = Instance("avatar", &a);
    Physics_C* two = Instance("avatar", &b);
    platform::PhysContact contact = Between(ModelOf(one, "body"), ModelOf(two, "body"));
    factory->DispatchContactReport(contact, nullptr);
    EXPECT_TRUE(a.objects.empty());
    EXPECT_TRUE(b.objects.empty());
    // A contact that nobody hears about must also leave the count alone and not reset an owner.
    EXPECT_EQ(a.resets + b.resets, 0);
    EXPECT_EQ(one->GetContactCount(), 0);
}

TEST_F(ContactReports, PlayerOnFootMakesTheParkedVehicleHearAboutHimAndHearsBack)
{
    FakeOwner& soldier = NewOwner({kAvatar});
    FakeOwner& vehicle = NewOwner({kVehicle});
    game.player = &soldier;
    Physics_C* avatar = Instance("avatar", &soldier);
    Physics_C* buggy = Instance("two_man_assault_buggy", &vehicle);
    // Different materials on the two sides show which one a report puts first.
    ModelOf(avatar, "body")->SetMaterial(3);
    ModelOf(buggy, "chassis")->SetMaterial(4);

    for (bool playerFirst : {true, false}) {
        SCOPED_TRACE(playerFirst);
        soldier.objects.clear();
        vehicle.objects.clear();
        // Both counts go back to zero for each order, since the end of the pass expects exactly
        // one contact on each instance.
        avatar->SetContactCount(0);
        buggy->SetContactCount(0);
        platform::PhysContact contact = playerFirst
                                            ? Between(ModelOf(avatar, "body"), ModelOf(buggy, "chassis"))
                                            : Between(ModelOf(buggy, "chassis"), ModelOf(avatar, "body"));
        factory->DispatchContactReport(contact, nullptr);
        // With the player first the vehicle is body2 and takes force2, (-1, -2, -3). In the other
        // order it is body1 and takes force1, (1, 2, 3).
        const float sign = playerFirst ? -1.0f : 1.0f; // the force on the vehicle's body
        ASSERT_EQ(vehicle.objects.size(), 1u);
        const FakeOwner::ObjectReport& heard = vehicle.objects[0];
        EXPECT_EQ(heard.other, &soldier);
        ExpectVector(heard.force, sign * 1, sign * 2, sign * 3);
        // The vehicle gets the contact's normal unturned in both orders, unlike the soldier below.
        ExpectVector(heard.normal, 0.0f, 0.6f, 0.8f);
        EXPECT_EQ(heard.ownMaterial, 4);
        EXPECT_EQ(heard.otherMaterial, 3);
        EXPECT_EQ(heard.ownName, "chassis");
        EXPECT_EQ(heard.otherName, "body");

        ASSERT_EQ(soldier.objects.size(), 1u);
        const FakeOwner::ObjectReport& back = soldier.objects[0];
        EXPECT_EQ(back.other, &vehicle);
        // The soldier hears the same force as the vehicle, the one on the vehicle's body and not
        // the one on his own. With the player first his own side would be (1, 2, 3), yet (-1, -2,
        // -3) is expected.
        ExpectVector(back.force, sign * 1, sign * 2, sign * 3);
        // The normal is turned round when the player's body is the second.
        const float turn = playerFirst ? 1.0f : -1.0f;
        ExpectVector(back.normal, 0.0f, turn * 0.6f, turn * 0.8f);
        // Each receiver gets its own material and part first.
        EXPECT_EQ(back.ownMaterial, 3);
        EXPECT_EQ(back.otherMaterial, 4);
        EXPECT_EQ(back.ownName, "body");
        EXPECT_EQ(back.otherName, "chassis");
        // One contact is counted once on each instance, although it gives two reports.
        EXPECT_EQ(avatar->GetContactCount(), 1);
        EXPECT_EQ(buggy->GetContactCount(), 1);
    }

    // Without a player only the soldier hears, still with his own material and part first.
    game.player = nullptr;
    soldier.objects.clear();
    vehicle.objects.clear();
    // The vehicle's body comes first here, so material 3 in the first place can't simply follow
    // the order of the contact's bodies.
    platform::PhysContact contact = Between(ModelOf(buggy, "chassis"), ModelOf(avatar, "body"));
    factory->DispatchContactReport(contact, nullptr);
    EXPECT_TRUE(vehicle.objects.empty());
    ASSERT_EQ(soldier.objects.size(), 1u);
    EXPECT_EQ(soldier.objects[0].ownMaterial, 3);
    EXPECT_EQ(soldier.objects[0].otherMaterial, 4);
    EXPECT_EQ(soldier.objects[0].ownName, "body");
}

TEST_F(ContactReports, DriverIntoAWallHearsAWorldContactWithThePartAndSurfaceWord)
{
    FakeOwner& driver = NewOwner({kAvatar});
    FakeOwner& vehicle = NewOwner({kVehicle});
    // The parent link is what places the player inside the vehicle. The reports then go to the
    // vehicle's owner, whose instance has the body.
    driver.parent = &vehicle;
    game.player = &driver;
    Physics_C* buggy = Instance("two_man_assault_buggy", &vehicle);
    for (const char* part : {"chassis", "dirt_wheel"}) {
        SCOPED_TRACE(part);
        vehicle.world.clear();
        for (bool bodyFirst : {true, false}) {
            platform::PhysContact contact =
                bodyFirst ? Between(ModelOf(buggy, part), nullptr) : Between(nullptr, ModelOf(buggy, part));
            // The word is set on the contact itself and must come out of the report unchanged.
            contact.userWord = 417;
            factory->DispatchContactReport(contact, nullptr);
        }
        // The list is cleared for each part but not between the two orders, so entry 0 is from the
        // contact with the body first and entry 1 from the one with the world first.
        ASSERT_EQ(vehicle.world.size(), 2u);
        const FakeOwner::WorldReport& first = vehicle.world[0];
        EXPECT_EQ(first.name, part);
        ExpectVector(first.force, 1, 2, 3);
        ExpectVector(first.torque, 5, 6, 7);
        ExpectVector(first.normal, 0.0f, 0.6f, 0.8f);
        ExpectVector(first.position, 10, 11, 12);
        EXPECT_EQ(first.word, 417u);
        ExpectVector(vehicle.world[1].force, -1, -2, -3); // the body's own side
    }
    EXPECT_TRUE(vehicle.objects.empty());
    // Four contacts were dispatched, two parts in two orders, and nothing set the contact count
    // back in between, so the owner is reset a single time.
    EXPECT_EQ(vehicle.resets, 1);
}

TEST_F(ContactReports, ASoldiersWorldContactIsReportedOnTheMemberNearestToItInHeight)
{
    FakeOwner& soldier = NewOwner({kAvatar});
    Physics_C* player = Instance("player", &soldier);
    // Standing at height 10 makes the test depend on world heights: 10.2, 11.4 and 10.8 lie 0.2,
    // 1.4 and 0.8 above the soldier's position.
    player->WarpToPosition({0.0f, 0.0f, 10.0f});
    for (const auto& [height, member] :
         {std::pair{10.2f, "boots"}, std::pair{11.4f, "head"}, std::pair{10.8f, "torso"}}) {
        SCOPED_TRACE(member);
        // The body in contact is the torso each time, so the reported name has to come from the
        // contact's height and not from the body that was hit.
        platform::PhysContact contact = Between(ModelOf(player, "torso"), nullptr);
        contact.position[2] = height;
        soldier.world.clear();
        factory->DispatchContactReport(contact, nullptr);
        ASSERT_EQ(soldier.world.size(), 1u);
        EXPECT_EQ(soldier.world[0].name, member);
    }
}

TEST_F(ContactReports, ContactCountStopsAt255AndTheOwnerIsResetOnceBeforeTheFirstReport)
{
    FakeOwner& vehicle = NewOwner({kVehicle});
    Physics_C* buggy = Instance("two_man_assault_buggy", &vehicle);
    platform::PhysContact contact = Between(ModelOf(buggy, "chassis"), nullptr);
    for (int i = 0; i < 300; ++i)
        factory->DispatchContactReport(contact, nullptr);
    // The count has to stick at its top value. One that wrapped at 256 would end at 300 - 256 = 44
    // and would pass through zero again on the way.
    EXPECT_EQ(buggy->GetContactCount(), 255);
    // The cap limits the count, not the reports: all 300 contacts still reach the owner.
    EXPECT_EQ(vehicle.world.size(), 300u);
    EXPECT_EQ(vehicle.resets, 1);
    // The single entry is 0, so no report had come in yet when the reset happened.
    EXPECT_EQ(vehicle.resetAtReport, std::vector<int>{0});
}

TEST_F(ContactReports, CarrierFixedModelContactsReachOnlyTheVehicleThePlayerSitsIn)
{
    FakeOwner& player = NewOwner({kAvatar});
    FakeOwner& carrier = NewOwner({kVehicle, kFlight});
    FakeOwner& vehicle = NewOwner({kVehicle});
    game.player = &player;
    Physics_C* buggy = Instance("two_man_assault_buggy", &vehicle);
    ModelOf(buggy, "chassis")->SetMaterial(4);
    StaticModelRecord ramp;
    ramp.cookie = InternedName("ramp");
    ramp.owner = &carrier;
    Fixed(8, &ramp)->SetMaterial(6);
    // The contact has no second body. The ramp's name and its owner reach the dispatch through the
    // record passed as the second argument.
    platform::PhysContact contact = Between(ModelOf(buggy, "chassis"), nullptr);

    factory->DispatchContactReport(contact, &ramp); // the player is in neither vehicle
    EXPECT_TRUE(carrier.objects.empty());
    EXPECT_TRUE(vehicle.objects.empty());
    // A contact that has no receiver does not reset the owner either, so the reset expected
    // further down belongs to the next dispatch.
    EXPECT_EQ(vehicle.resets, 0);

    player.parent = &carrier;
    factory->DispatchContactReport(contact, &ramp);
    ASSERT_EQ(carrier.objects.size(), 1u);
    EXPECT_EQ(carrier.objects[0].other, &vehicle);
    EXPECT_EQ(carrier.objects[0].ownMaterial, 6);
    EXPECT_EQ(carrier.objects[0].otherMaterial, 4);
    EXPECT_EQ(carrier.objects[0].ownName, "ramp");
    EXPECT_EQ(carrier.objects[0].otherName, "chassis");
    EXPECT_EQ(vehicle.resets, 1); // the report counts for the vehicle's instance
    EXPECT_EQ(buggy->GetContactCount(), 1);

    player.parent = &vehicle;
    factory->DispatchContactReport(contact, &ramp);
    // A size of one also shows that the dispatch before, with the player in the carrier, sent
    // nothing to the vehicle.
    ASSERT_EQ(vehicle.objects.size(), 1u);
    EXPECT_EQ(vehicle.objects[0].other, &carrier);
    ExpectVector(vehicle.objects[0].force, 1, 2, 3);
    EXPECT_EQ(vehicle.objects[0].ownName, "chassis");
    EXPECT_EQ(vehicle.objects[0].otherName, "ramp");
}

namespace {

// The box weighs 60 and is 0.3 high, so at rest its centre is 0.15 above the ground. The cookie is
// the name that the world reports must carry.
const char* const kCrate = R"(
phys_model deadplayer
phys_box root 60 0.6 1.8 0.3
phys_cookie body
)";

} // namespace

// A resting box on real steps: the layer's contacts reach the filter, the kept ones carry the box's weight to
// its owner's reports, and dropped ones carry nothing.
class ContactStep : public ContactFixture {};

TEST_F(ContactStep, ARestingBoxIsCarriedByItsKeptContactsAndFallsThroughDroppedOnes)
{
    for (bool drop : {false, true}) {
        SCOPED_TRACE(drop);
        // Each pass works on its own factory, which is dropped at the end, so the builder has to
        // be set again before an instance is made.
        Make(kCrate);
        factory->SetInstanceBuilder(&Physics_C::Builder());
        FakeOwner& owner = NewOwner({kAvatar});
        if (drop)
            owner.stateFlags = PhysicsOwner::kAvatarPassesThroughWorld;
        Physics_C* crate = Instance("deadplayer", &owner);
        // With half the height at 0.15, the box starts 0.01 above the ground's top face.
        crate->WarpToPosition({0.0f, 0.0f, 0.16f});
        platform::PhysUniverse& universe = factory->Universe();
        // The slab is 1 high and centred at -0.5, so it reaches from -1 to 0.
        platform::PhysModel* ground = universe.CreateModel(universe.CreateBox(20.0f, 20.0f, 1.0f),
                                                           platform::PhysMatrix::Translation(0, 0, -0.5f));
        CollisionUserData world{nullptr, kStaticKindWorldTriangles, nullptr};
        ground->SetUserData(&world);
        universe.Insert(ground);

        float carried = 0.0f;
        for (int step = 0; step < 60; ++step) {
            crate->RootBody()->Enable(); // kept awake, so that every step has its contacts
            // The accepted list and the owner's reports are emptied before each step, so that the
            // checks compare a single step's contacts and the values after the loop are those of
            // the last step.
            factory->ClearAcceptedContacts();
            owner.world.clear();
            universe.Step(Physics_C::kStepSize);
            ASSERT_EQ(static_cast<int>(factory->AcceptedContacts().size()), universe.LastContactCount());
            for (int i = 0; i < universe.LastContactCount(); ++i) {
                // Addresses are compared: the list points at the universe's own contacts, in their
                // order, so the reports read their forces from there. The record is null because
                // the ground's user data has none.
                EXPECT_EQ(factory->AcceptedContacts()[i], &universe.KeptContact(i));
                EXPECT_EQ(factory->AcceptedRecords()[i], nullptr);
            }
            factory->ReportAcceptedContacts();
            carried = 0.0f;
            for (const FakeOwner::WorldReport& report : owner.world) {
                EXPECT_EQ(report.name, "body");
                carried += report.force.z;
            }
        }
        Vector3d position;
        crate->GetPosition(position);
        if (drop) {
            EXPECT_EQ(universe.LastContactCount(), 0);
            EXPECT_TRUE(owner.world.empty());
            // Below -1 the centre has passed the underside of the slab, so the box went right
            // through and did not just sink in.
            EXPECT_LT(position.z, -1.0f);
        } else {
            EXPECT_EQ(owner.world.size(), 4u);
            // The upward forces of the last step add up to the weight, 60 * 9.81 = 588.6, within
            // one percent (about 5.9).
            EXPECT_NEAR(carried, 60.0f * 9.81f, 0.01f * 60.0f * 9.81f);
            EXPECT_NEAR(position.z, 0.15f, 0.01f);
        }
        // The user data is a local of this pass, so the ground lets go of it before the factory is
        // torn down.
        ground->SetUserData(nullptr);
        factory.reset();
    }
}
