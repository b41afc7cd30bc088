// Golden tables of the object state messages: player, vehicle and child object states, the generic state
// value and the jump state.
#include "messages/ObjectStateMessages.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using testkit::Field;

namespace {

// Only the guid is set. The other fields keep their defaults, so a row that changes one of them
// shows that field's effect alone.
PlayerStateMessage::State StandingAvatar()
{
    PlayerStateMessage::State s;
    s.guid = 0x0102;
    return s;
}

} // namespace

// The message grows with what is set: 116 bits when standing, more when there is a velocity, a
// posture, a path or cloaking. The bit counts of the rows matter because a reader must follow the
// same conditions to stay in step.
TEST(ObjectStateMessages, PlayerState)
{
    testkit::ExpectGoldenTable<PlayerStateMessage>({
        {"standing with nothing set is all clear",
         [] { return std::make_unique<PlayerStateMessage>(StandingAvatar()); },
         "08 02 01 00 00 00 00 00 00 00 00 00 00 00 10",
         116,
         [](const PlayerStateMessage& m) {
             EXPECT_EQ(m.GetState().guid, 0x0102);
             EXPECT_EQ(m.GetState().pathNum, 0);
         },
         {"Message type:   8 (PPT_PLAYERSTATE)", "        length: 15", Field("Guid: 258"),
          Field("Time Stamp: 0"), Field("Position: 0.00, 0.00, 0.00"), Field("Heading: 0.0"),
          Field("Velocity: 0.00, 0.00, 0.00"),
          // The flags share one line without a line end, and path 0 prints as -1.
          "        Look: 0.0, 0.0        Crouched: false        Jumping: false        Jump Thrusting: false"
          "        Cloaking: 0        Path Num: -1"}},
        {"moving, crouched, on a path and cloaked",
         [] {
             PlayerStateMessage::State s = StandingAvatar();
             s.position = {100.5f, 200.25f, 50.0f};
             // The 42 extra bits in this row's length are the three 14-bit components. The
             // velocity's presence flag is already part of the 116.
             s.velocity = {3.0f, -4.0f, 0.0f};
             s.heading = 4096;
             s.look1 = 16383;
             s.timeStamp = 1030; // the low 10 bits travel: 6
             s.crouched = true;
             s.pathNum = 200; // the low 7 bits travel: 72
             s.cloaking = true;
             s.cloakValue = 0x33;
             return std::make_unique<PlayerStateMessage>(s);
         },
         "",
         116 + 42 + 4 + 7 + 1 + 8,
         [](const PlayerStateMessage& m) {
             const PlayerStateMessage::State& s = m.GetState();
             // The tolerances are one quantisation step each: 8192 / 2^20 is 1/128 for x and y,
             // 1024 / 2^16 is 1/64 for z, and 512 / 2^14 is 1/32 for velocities.
             EXPECT_NEAR(s.position.x, 100.5f, 1.0f / 128);
             EXPECT_NEAR(s.position.y, 200.25f, 1.0f / 128);
             EXPECT_NEAR(s.position.z, 50.0f, 1.0f / 64);
             EXPECT_NEAR(s.velocity.x, 3.0f, 1.0f / 32);
             EXPECT_NEAR(s.velocity.y, -4.0f, 1.0f / 32);
             EXPECT_EQ(s.heading, 4096);
             // Look angles use the 8-bit form, which drops the low seven bits of 16383. The dump
             // shows the result in degrees: 16256 * 360 / 16384 is 357.2.
             EXPECT_EQ(s.look1, 16256);
             EXPECT_EQ(s.timeStamp, 6u);
             EXPECT_TRUE(s.crouched);
             EXPECT_FALSE(s.jumping);
             // The dump prints one less than the path number, so 72 appears as 71, just as path 0
             // appears as -1.
             EXPECT_EQ(s.pathNum, 72);
             EXPECT_TRUE(s.cloaking);
             EXPECT_EQ(s.cloakValue, 0x33);
         },
         {Field("Time Stamp: 6"), Field("Heading: 90.0"), Field("Velocity: 3.00, -4.00, 0.00"),
          "        Look: 357.2, 0.0        Crouched: true        Jumping: false        Jump Thrusting: false"
          "        Cloaking: 51        Path Num: 71"}},
        {"a cloak value without cloaking does not travel",
         [] {
             PlayerStateMessage::State s = StandingAvatar();
             // With cloaking off the bytes are the same as in the first row, and the receiver gets
             // 0, not 9.
             s.cloakValue = 9;
             return std::make_unique<PlayerStateMessage>(s);
         },
         "08 02 01 00 00 00 00 00 00 00 00 00 00 00 10", 116,
         [](const PlayerStateMessage& m) { EXPECT_EQ(m.GetState().cloakValue, 0); }},
    });

    PlayerStateMessage cut(StandingAvatar());
    testkit::ExpectUnderflowWhenCut(cut);
}

TEST(ObjectStateMessages, VehicleState)
{
    // Damage bits are not part of State and have to be set on the finished message. A value of 0
    // counts as no damage information, so the four bits are then left out.
    const auto vehicle = [](float turn, int32_t flightStatus, uint32_t damage) {
        VehicleStateMessage::State s;
        s.guid = 0x0102;
        s.agreementId = 5;
        s.turn = turn;
        s.brakes = true;
        s.flightStatus = flightStatus;
        auto m = std::make_unique<VehicleStateMessage>(s);
        m->SetDamageBits(damage);
        return m;
    };
    testkit::ExpectGoldenTable<VehicleStateMessage>({
        {"parked, braking",
         [&] { return vehicle(0.0f, 0, 0); },
         "1B 02 01 A0 00 00 00 00 00 00 00 00 00 00 00 0F 80",
         130,
         [](const VehicleStateMessage& m) {
             EXPECT_EQ(m.GetState().agreementId, 5);
             EXPECT_NEAR(m.GetState().turn, 0.0f, 1e-6f);
             EXPECT_TRUE(m.GetState().brakes);
             EXPECT_FALSE(m.HasDamageInfo());
         },
         {"Message type:   27 (PPT_VEHICLESTATE)", Field("Guid: 258"), "Agreement Id: 5",
          Field("Turn: 0.000000"), Field("Brakes: on"), Field("Orientation: 0.00, 0.00, 0.00"),
          Field("Velocity: 0.00 0.00 0.00"), "   Flight Status: 0", "     Path Number: 0",
          " Has Damage Info: 0 (0 0 0 0)", Field("Cloaking: 0")}},
        {"flight status 33 sends its low 5 bits; damage bits 0101",
         [&] { return vehicle(0.0f, 33, 0b0101); },
         "",
         130 + 5 + 4,
         [](const VehicleStateMessage& m) {
             // 33 is 100001 in binary and its low five bits are 1. A flight status of 0 leaves
             // those five bits out, so this row is 5 + 4 bits longer than the parked one. The dump
             // lists the damage bits lowest first: 0101 prints as 1 0 1 0.
             EXPECT_EQ(m.GetState().flightStatus, 1);
             EXPECT_TRUE(m.HasDamageInfo());
             EXPECT_EQ(m.GetDamageBits(), 0b0101u);
         },
         {"   Flight Status: 1", " Has Damage Info: 1 (1 0 1 0)"}},
        {"full right turn reads back a step over 1", [&] { return vehicle(1.0f, 0, 0); }, "", 130,
         [](const VehicleStateMessage& m) { EXPECT_EQ(m.GetState().turn, std::nextafter(1.0f, 2.0f)); }},
    });

    struct TurnCase {
        float turn;
        uint32_t code;
        float readBack;
    };
    // Code 30 reads back exactly one float step above 1 (checked in the row above).
    for (const TurnCase& c : {TurnCase{-1.0f, 0, -1.0f}, TurnCase{-3.0f, 0, -1.0f}, TurnCase{0.0f, 15, 0.0f},
                              TurnCase{1.0f, 30, std::nextafter(1.0f, 2.0f)}, TurnCase{5.0f, 30, 1.0000001f},
                              TurnCase{NAN, 0, -1.0f}}) {
        SCOPED_TRACE(c.turn);
        // Codes 0 to 30 cover -1 to 1 in steps of 1/15, an odd number of codes, so straight ahead
        // has one of its own, 15. Values outside are clamped: -3 gives 0 and 5 gives 30. NaN gives
        // 0 as well and so reads back as -1, not as straight ahead.
        EXPECT_EQ(VehicleStateMessage::TurnCode(c.turn), c.code);
        EXPECT_NEAR(VehicleStateMessage::TurnFromCode(c.code), c.readBack, 1e-6f);
    }

    // Clearing drops the damage flags and the packed form.
    auto cleared = vehicle(0.0f, 0, 0b1111);
    // Packing first gives Clear a packed form to drop. Without it the last two checks would say
    // nothing, as there would be no packed bits to begin with.
    cleared->Pack();
    cleared->Clear();
    EXPECT_FALSE(cleared->HasDamageInfo());
    EXPECT_EQ(cleared->GetDamageBits(), 0u);
    EXPECT_EQ(cleared->GetBitLength(), 0u);
    EXPECT_FALSE(cleared->IsPacked());
}

TEST(ObjectStateMessages, ChildGenericAndJumpStates)
{
    // Both angles use the 8-bit form: 8192 / 128 is 64, sent as 40, and 16383 is cut to 127, sent
    // as 7F. The second comes back as 16256, which the dump turns into 357.19 degrees, while 8192
    // is exactly 180.
    testkit::ExpectGoldenTable<ChildObjectStateMessage>({
        {"turret aim",
         [] { return std::make_unique<ChildObjectStateMessage>(0x0102, 8192, 16383); },
         "1D 02 01 40 7F",
         40,
         [](const ChildObjectStateMessage& m) {
             EXPECT_EQ(m.GetOrientation1(), 8192);
             EXPECT_EQ(m.GetOrientation2(), 16256);
         },
         {Field("Guid: 258"), Field("Orientation: 180.00, 357.19")}},
    });
    // The state is an unsigned 32-bit value with its top bit set. It is sent low byte first and
    // must come back unchanged, without being taken for a negative number.
    testkit::ExpectGoldenTable<GenericObjectStateMessage>({
        {"state word",
         [] { return std::make_unique<GenericObjectStateMessage>(0x0102, 0xA1B2C3D4u); },
         "1C 02 01 D4 C3 B2 A1",
         56,
         [](const GenericObjectStateMessage& m) { EXPECT_EQ(m.GetState(), 0xA1B2C3D4u); },
         {"        binary: 1C 02 01 D4 C3 B2 A1 "}},
    });
    // The jump state is a single bit after the type. The message is 9 bits long but takes two
    // bytes, and the seven padding bits stay zero.
    testkit::ExpectGoldenTable<AvatarJumpMessage>({
        {"set", [] { return std::make_unique<AvatarJumpMessage>(true); }, "33 80", 9,
         [](const AvatarJumpMessage& m) { EXPECT_TRUE(m.GetJumpState()); }},
        {"cleared", [] { return std::make_unique<AvatarJumpMessage>(false); }, "33 00", 9,
         [](const AvatarJumpMessage& m) { EXPECT_FALSE(m.GetJumpState()); }},
    });
}
