// The avatar taking and leaving seats: the seat sequence started by the seating itself, the bail-out from a
// flying carrier with its air-brake effect and landing push, the exit point kept once, and the seat
// animation set's name.
#include "support/CarSeatFixture.h"

#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/Vehicle.h"
#include "vlclient/objects/AvatarFlags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using testkit::CarSeatFixture;
using testkit::OpenClientAvatar;

class ClientAvatarSeatEntryTest : public CarSeatFixture {
protected:
    // The player's avatar, alive.
    OpenClientAvatar& Player()
    {
        OpenClientAvatar& avatar = CarSeatFixture::Player();
        avatar.GetGameObject()->mHealth = 100.0f;
        return avatar;
    }
    bool Saw(const std::string& prefix) const
    {
        return std::any_of(journal.begin(), journal.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
    static std::string Text(const Vector3d& v)
    {
        char text[96];
        std::snprintf(text, sizeof text, "%g,%g,%g", v.x, v.y, v.z);
        return text;
    }
};

// Seated by the object model (as the world server's mount does), the soldier's mount sequence starts with
// the seat's animation, and its end seats him idle.
TEST_F(ClientAvatarSeatEntryTest, SeatingTheSoldierStartsHisMountSequence)
{
    OpenClientAvatar& avatar = Player();
    GameObject* car = Create("car");
    car->mPosition = {4.0f, 5.0f, 6.0f};
    host.engine.animationDurations[2] = 1.0f;
    ASSERT_TRUE(car->AddChild(avatar.GetGameObject(), 0));
    EXPECT_EQ(avatar.GetLastSeat(), 1);
    EXPECT_EQ(avatar.m_specialState, 2) << "mounting";
    EXPECT_TRUE(avatar.HasStateFlag(AvatarFlags::kStateMountSequence));
    scheduler.RunUntil(1100);
    EXPECT_EQ(avatar.m_specialState, -1);
    EXPECT_FALSE(avatar.HasControlFlag(AvatarFlags::kControlBusy));
}

// Leaving a vehicle a flying carrier holds: in carrier state 6 the soldier bails out at the vehicle, falls
// with the air-brake effect following him and is watched from 3.5 above (once); in state 9 (landed) he gets
// out at the carrier.
TEST_F(ClientAvatarSeatEntryTest, LeavingACarriedVehicleBailsInFlightAndStepsOutAtALandedCarrier)
{
    for (const int32_t state : {6, 9}) {
        OpenClientAvatar& avatar = Player();
        GameObject* car = Create("car");
        auto* carrier = static_cast<FlightVehicle*>(Create("flyer"));
        carrier->mPosition = {0.0f, 20.0f, 60.0f};
        ASSERT_TRUE(carrier->AddChild(car, 0));
        car->mPosition = {10.0f, 0.0f, 50.0f};
        carrier->SetFlightState(state);
        ASSERT_TRUE(car->AddChild(avatar.GetGameObject(), 0));
        journal.clear();
        car->RemoveChild(avatar.GetGameObject());
        GameObject* generic = avatar.GetGameObject();
        if (state == 6) {
            EXPECT_EQ(avatar.m_specialState, 144);
            EXPECT_TRUE(avatar.HasStateFlag(AvatarFlags::kStateBailing));
            EXPECT_TRUE(Saw("engine TriggerAnimation")) << "r_bail_idle";
            EXPECT_EQ(Text(generic->mPosition), "10,0,50");
            Vector3d reference;
            avatar.GetSeatReferencePosition(reference);
            EXPECT_EQ(Text(reference), "10,0,53.5");
            avatar.GetSeatReferencePosition(reference);
            EXPECT_EQ(Text(reference), "10,0,50") << "the exit is answered once";
            avatar.UpdateBailOut(0.1f);
            avatar.UpdateBailOut(0.1f);
            EXPECT_TRUE(Saw("engine CreateEffect bailout_idle_effect"));
            EXPECT_TRUE(Saw("engine SetEffectPosition"));
        } else {
            EXPECT_NE(avatar.m_specialState, 144);
            EXPECT_EQ(Text(generic->mPosition), "0,20,60");
        }
        Drop(avatar);
    }
}

// The landing ends the idle effect, starts the landing effect and pushes the body up by its weight.
TEST_F(ClientAvatarSeatEntryTest, TheBailLandingPushesTheBodyUpByItsWeight)
{
    testkit::FakePhysicsFactory factory(journal);
    host.physicsFactory = &factory;
    OpenClientAvatar& avatar = Player();
    avatar.CreatePhysics();
    Physics* physics = avatar.GetPhysics();
    ASSERT_NE(physics, nullptr);
    physics->SetTotalMass(80.0f);
    avatar.m_specialState = 144;
    avatar.UpdateBailOut(0.1f);
    journal.clear();
    avatar.PlayBailLandingEffect();
    EXPECT_TRUE(Saw("engine TerminateEffect"));
    EXPECT_TRUE(Saw("engine CreateEffect bailout_landing_effect"));
    EXPECT_TRUE(Saw("physics AddModelForce 0,0,784.8"));
    EXPECT_EQ(avatar.m_bailEffect, nullptr);
    Drop(avatar);
    host.physicsFactory = nullptr;
}

TEST_F(ClientAvatarSeatEntryTest, TheSeatSetNameFollowsArmourSexAndEmpire)
{
    struct Case {
        bool heavy;
        int32_t empire;
        int32_t sex;
        const char* name;
    };
    const Case cases[] = {
        {true, GameObject::kEmpireVS, Avatar::kSexMale, "driver_vshev"},
        {true, 5, Avatar::kSexMale, "driver_nchev"},
        {true, GameObject::kEmpireTR, Avatar::kSexFemale, "driver_trhev"},
        {false, GameObject::kEmpireTR, Avatar::kSexFemale, "z_driver"},
        {false, GameObject::kEmpireNC, Avatar::kSexMale, "driver"},
    };
    for (const Case& c : cases) {
        OpenClientAvatar& avatar = Player();
        if (c.heavy)
            AvatarOf(avatar).SetArmorType(Avatar::kArmorHeavy, 0);
        AvatarOf(avatar).mEmpire = c.empire;
        AvatarOf(avatar).mSex = c.sex;
        GameObject* car = Create("car");
        avatar.SetupSeatAnimations(car, 0);
        std::string name;
        EXPECT_TRUE(avatar.GetSeatAnimationName(car, 0, name));
        EXPECT_EQ(name, c.name) << c.heavy << " " << c.empire;
        Drop(avatar);
    }
}

} // namespace
