// The typed senders of vehicles, seats, cargo, access, collisions, buildings and deploying.
#include "SenderFixture.h"

#include "messages/AttributeMessages.h"
#include "messages/CombatReportMessages.h"
#include "messages/MountMessages.h"
#include "messages/SpawnMessages.h"

#include <gtest/gtest.h>

namespace {

using namespace sendertest;

using VehicleSendersTest = SenderTest;

// The five vectors differ from one another, so a sender that swaps two arguments, such as velocity
// for position or the first object for the second, packs other bytes and fails its row. The
// negative parts show that signs survive too.
const MessageVector kVelocity1{1.0f, 2.0f, 3.0f};
const MessageVector kPosition1{100.0f, 200.0f, 30.0f};
const MessageVector kForce{0.5f, -0.5f, 9.0f};
const MessageVector kVelocity2{-4.0f, 0.0f, 1.0f};
const MessageVector kPosition2{110.0f, 190.0f, 31.0f};

// Sets only what the caller names; guid2, health2 and the vectors keep VehicleImpact's defaults.
// The rows with null pointers compare against these defaults, so they must match what the senders
// fill in for a null.
VehicleImpact Impact(uint16_t guid1, int32_t health1)
{
    VehicleImpact impact;
    impact.guid1 = guid1;
    impact.health1 = health1;
    return impact;
}

VehicleImpact FullImpact()
{
    // The second health is negative so that a sender treating it as unsigned or clamping it to
    // zero would show.
    VehicleImpact impact = Impact(5, 900);
    impact.guid2 = 6;
    impact.health2 = -3;
    impact.velocity1 = kVelocity1;
    impact.velocity2 = kVelocity2;
    impact.position1 = kPosition1;
    impact.position2 = kPosition2;
    impact.impactForce = kForce;
    return impact;
}

// The second object absent: its vectors travel as zeros.
VehicleImpact AloneImpact()
{
    VehicleImpact impact = Impact(5, 900);
    impact.velocity1 = kVelocity1;
    impact.position1 = kPosition1;
    impact.impactForce = kForce;
    return impact;
}

TEST_F(VehicleSendersTest, EachSenderPacksItsMessageWithItsDelivery)
{
    // Packs the expected message and marks it reliable, as every sender in this table must
    // deliver. Such rows check the sender's arguments against the message class; only the rows
    // with literal bytes pin the layout itself.
    const auto built = [](auto&& message) { return Sent{Packed(message), true}; };
    // A row is a name, a call and the messages it must send. Numbers travel low byte first:
    // vehicle 12 is 0C 00 and seat object 300, which is 0x012C, is 2C 01. Bailing must give the
    // same bytes as a dismount with its first flag set, 0F 07 00 80. The two access senders differ
    // in the fourth byte alone, 0A or 0B.
    ExpectRows({
        {"MountVehicle",
         [&] { comm.SendMountVehicle(12, 300, 2); },
         {{{0x0E, 0x0C, 0x00, 0x2C, 0x01, 0x02}, true}}},
        {"DismountVehicle",
         [&] { comm.SendDismountVehicle(7, true, false); },
         {{{0x0F, 0x07, 0x00, 0x80}, true}}},
        {"DismountVehicle kicked",
         [&] { comm.SendDismountVehicle(7, false, true); },
         {built(DismountVehicleMessage(7, 0, 1))}},
        {"BailVehicle", [&] { comm.SendBailVehicle(7); }, {{{0x0F, 0x07, 0x00, 0x80}, true}}},
        {"MountVehicleCargo",
         [&] { comm.SendMountVehicleCargo(1, 2, 3, 4); },
         {built(MountVehicleCargoMessage(1, 2, 3, 4))}},
        {"DismountVehicleCargo",
         [&] { comm.SendDismountVehicleCargo(1, 2, true, true, true); },
         {built(DismountVehicleCargoMessage(1, 2, 1, 1, 1))}},
        {"BailVehicleCargo",
         [&] { comm.SendBailVehicleCargo(1, 2, true); },
         {built(DismountVehicleCargoMessage(1, 2, 1, 1, 0))}},
        {"SetMountAccess",
         [&] { comm.SendSetMountAccess(0x1234, 2); },
         {{{0x2A, 0x34, 0x12, 0x0A, 0x02, 0x00, 0x00, 0x00}, true}}},
        {"SetTrunkAccess",
         [&] { comm.SendSetTrunkAccess(0x1234, 2); },
         {{{0x2A, 0x34, 0x12, 0x0B, 0x02, 0x00, 0x00, 0x00}, true}}},
        {"AirVehicleImpact",
         [&] {
             comm.SendAirVehicleImpact(5, 900, &kVelocity1, &kPosition1, &kForce, 6, -3, &kVelocity2,
                                       &kPosition2);
         },
         {built(AirVehicleImpactMessage(FullImpact()))}},
        {"AirVehicleImpact alone",
         [&] {
             // Null pointers must neither be followed nor leave the vectors out: the expected
             // message carries zeros for them.
             comm.SendAirVehicleImpact(5, 900, &kVelocity1, &kPosition1, &kForce, 0, 0, nullptr, nullptr);
         },
         {built(AirVehicleImpactMessage(AloneImpact()))}},
        {"GroundVehicleImpact",
         [&] {
             comm.SendGroundVehicleImpact(5, 900, &kVelocity1, &kPosition1, &kForce, 6, -3, &kVelocity2,
                                          &kPosition2);
         },
         {built(GroundVehicleImpactMessage(FullImpact()))}},
        {"GroundVehicleImpact nothing known",
         [&] { comm.SendGroundVehicleImpact(5, 0, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr); },
         {built(GroundVehicleImpactMessage(Impact(5, 0)))}},
        {"DismountBuilding",
         [&] { comm.SendDismountBuilding(9, 400); },
         {built(DismountBuildingMessage(9, 400))}},
        {"DeployRequest",
         [&] { comm.SendDeployRequest(9, 300, 1, 2); },
         {built(DeployRequestMessage(9, 300, 1, 2))}},
    });
}

// Reads the packed bytes back through the message classes, which catches a flag or vector placed
// in the wrong field even where sender and constructor agree.
TEST_F(VehicleSendersTest, FieldsReadBackAsTheReceiverSeesThem)
{
    comm.SendBailVehicleCargo(1, 2, true);
    comm.SendAirVehicleImpact(5, 900, &kVelocity1, &kPosition1, &kForce, 0, 0, nullptr, nullptr);
    // Must hold before the indexing below, hence an assertion that ends the test.
    ASSERT_EQ(comm.sent.size(), 2u);

    // The sender takes one flag of its own, yet bail is set as well and kick stays clear.
    const auto bail = Unpacked<DismountVehicleCargoMessage>(comm.sent[0].bytes);
    EXPECT_TRUE(bail->GetBail());
    EXPECT_TRUE(bail->GetExtraFlag());
    EXPECT_FALSE(bail->GetKick());

    const VehicleImpact impact = Unpacked<AirVehicleImpactMessage>(comm.sent[1].bytes)->GetImpact();
    EXPECT_EQ(impact.velocity1, kVelocity1);
    EXPECT_EQ(impact.impactForce, kForce);
    EXPECT_EQ(impact.velocity2, MessageVector{});
    EXPECT_EQ(impact.position2, MessageVector{});
}

} // namespace
