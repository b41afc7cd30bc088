// Golden tables of the combat and vehicle reports: lash, projectile state, AI damage, detections, vehicle
// impacts and vehicle sub-states.
#include "messages/CombatReportMessages.h"
#include "FakeMessageObject.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using testkit::FakeMessageObject;
using testkit::Field;

// Both tables check what survives packing: the cut time stamp of a lash, the coarser angles of a
// projectile, and the fields that must be there on receipt.
TEST(CombatReportMessages, LashAndProjectileState)
{
    testkit::ExpectGoldenTable<LashMessage>({
        {"source, target, projectile and place",
         [] {
             // The source lives only until the lambda returns, while the message is packed later.
             // The message therefore has to take the guid in its constructor and must not keep the
             // pointer.
             FakeMessageObject source(7);
             // The time stamp has ten bits on the wire, so 1029 = 1024 + 5 arrives as 5. With the
             // type, three 16-bit guids and 56 bits for the place, that makes 8 + 10 + 48 + 56 =
             // 122 bits, which the dump rounds up to 16 bytes.
             return std::make_unique<LashMessage>(1029, &source, FakeMessageObject(8), FakeMessageObject(9),
                                                  MessageVector{4096, 0, 512});
         },
         "",
         122,
         [](const LashMessage& m) {
             EXPECT_EQ(m.GetTimeStamp(), 5u) << "low 10 bits";
             EXPECT_EQ(m.GetSourceGuid(), 7);
             EXPECT_EQ(m.GetHitLocation(), (MessageVector{4096, 0, 512}));
         },
         {"        length: 16", Field("Time Stamp: 5"), Field("Target Guid: 8"), Field("Projectile Guid: 9"),
          Field("Hit Location: 4096.00, 0.00, 512.00")}},
    });
    // A lash without a source is sent but not valid on receipt.
    LashMessage sent(1, nullptr, FakeMessageObject(8), FakeMessageObject(9), MessageVector{});
    sent.Pack();
    LashMessage received;
    // The missing source is reported through the return value, not by an exception, so a caller
    // has to look at the result before using the fields.
    EXPECT_FALSE(received.UnpackFrom(sent.GetBytes(), sent.GetByteLength()));

    testkit::ExpectGoldenTable<ProjectileStateMessage>({
        {"in flight",
         [] {
             // Each angle is sent in steps of 128. 8192 is a multiple and comes back unchanged,
             // while 16383 is cut to 127 steps and comes back as 127 * 128 = 16256.
             return std::make_unique<ProjectileStateMessage>(0x0102, MessageVector{10, 20, 30},
                                                             MessageVector{1.5f, -2, 0.25f},
                                                             MessageAngles{8192, 16383, 0}, 3);
         },
         "", 225,
         [](const ProjectileStateMessage& m) {
             EXPECT_EQ(m.GetVelocity(), (MessageVector{1.5f, -2, 0.25f}));
             EXPECT_EQ(m.GetOrientation(), (MessageAngles{8192, 16256, 0}));
             EXPECT_EQ(m.GetMode(), 3);
             EXPECT_FALSE(m.GetHit());
         }},
        {"the strike",
         [] {
             // The length is 225 bits here as in the row before, so a strike does not make the
             // message longer than a projectile in flight.
             return std::make_unique<ProjectileStateMessage>(0x0102, MessageVector{}, MessageVector{},
                                                             MessageAngles{}, 0, true, 0x0304);
         },
         "", 225,
         [](const ProjectileStateMessage& m) {
             EXPECT_TRUE(m.GetHit());
             EXPECT_EQ(m.GetHitGuid(), 0x0304);
         }},
    });
    ProjectileStateMessage quiet;
    std::string text;
    quiet.Dump(text);
    EXPECT_EQ(text, "");
}

TEST(CombatReportMessages, AIDamageCutsTheClassName)
{
    const std::string longName(70, 'p');
    // The time goes out before the class name although the constructor takes it last: 77 is the 4D
    // 00 00 00 in front of the prefix 0x86. Everything ahead of the characters comes to 8 + 16 +
    // 16 + 32 + 8 = 80 bits. The sender itself cuts the long name, which is why the second row
    // counts 63 characters and not 70.
    testkit::ExpectGoldenTable<AIDamageMessage>({
        {"short name",
         [] { return std::make_unique<AIDamageMessage>(0x0102, 0x0304, "bullet", 77); },
         "5B 02 01 04 03 4D 00 00 00 86 62 75 6C 6C 65 74",
         128,
         [](const AIDamageMessage& m) {
             EXPECT_EQ(m.GetAttackerGuid(), 0x0304);
             EXPECT_EQ(m.GetProjectileClass(), "bullet");
             EXPECT_EQ(m.GetTime(), 77u);
         },
         {"        binary: 5B 02 01 04 03 4D 00 00 00 86 62 75 6C 6C 65 74 "}},
        {"name of 70 characters travels as 63",
         [&] { return std::make_unique<AIDamageMessage>(1, 2, longName, 0); }, "", 80 + 63 * 8,
         [](const AIDamageMessage& m) { EXPECT_EQ(m.GetProjectileClass(), std::string(63, 'p')); }},
    });
}

TEST(CombatReportMessages, ObjectDetected)
{
    const FakeMessageObject player(0x11);
    // Whatever the list holds, 54 bits precede it, and each detected object adds a 16-bit guid.
    // The dump prints guids in decimal, so 0x11 shows as 17 and 0x22 as 34.
    testkit::ExpectGoldenTable<ObjectDetectedMessage>({
        {"missile lock on one object",
         [&] { return std::make_unique<ObjectDetectedMessage>(FakeMessageObject(0x22), player, player, 1); },
         "",
         8 + 16 + 16 + 8 + 6 + 16,
         [](const ObjectDetectedMessage& m) {
             ASSERT_EQ(m.GetDetectedCount(), 1u);
             EXPECT_EQ(m.GetDetected(0), 0x22);
             EXPECT_EQ(m.GetDetectionType(), 1);
         },
         {" Detector: 17", " Sender: 17", " Object Count: 1", " Type: Missile Lock!",
          " Detected Object[0]: 34"}},
        {"sixty found, fifty kept",
         [&] {
             auto m = std::make_unique<ObjectDetectedMessage>(player, player, 0);
             // Guids start at 1, so the object at index i has guid i + 1. Index 49 holding 50
             // shows that the first fifty are kept and later additions are dropped.
             for (uint16_t guid = 1; guid <= 60; ++guid)
                 m->AddDetected(FakeMessageObject(guid));
             return m;
         },
         "",
         54 + 50 * 16,
         [](const ObjectDetectedMessage& m) {
             EXPECT_EQ(m.GetDetectedCount(), 50u);
             EXPECT_EQ(m.GetDetected(49), 50);
         },
         {" Object Count: 50", " Type: Standard"}},
        {"a type without a name",
         [&] { return std::make_unique<ObjectDetectedMessage>(player, player, 7); },
         "",
         54,
         {},
         {" Type: Unknown (7)"}},
    });
}

TEST(CombatReportMessages, VehicleImpacts)
{
    VehicleImpact impact;
    impact.guid1 = 1;
    impact.guid2 = 2;
    // A negative health and one above 255 show that the field is signed and wider than a byte.
    impact.health1 = -5;
    impact.health2 = 300;
    impact.velocity1 = {1.5f, 0, -3};
    impact.position2 = {100, 200, 30};
    impact.impactForce = {0.125f, 9, 8};
    // One lambda serves both tables because it takes the impact message type that air and ground
    // messages share. It captures the impact by copy, so it compares against the values set above.
    const auto check = [impact](const VehicleImpactMessage& m) {
        EXPECT_EQ(m.GetImpact().health1, -5);
        EXPECT_EQ(m.GetImpact().health2, 300);
        EXPECT_EQ(m.GetImpact().velocity1, impact.velocity1);
        EXPECT_EQ(m.GetImpact().position2, impact.position2);
        EXPECT_EQ(m.GetImpact().impactForce, impact.impactForce);
    };
    testkit::ExpectGoldenTable<AirVehicleImpactMessage>({
        {"air",
         [&] { return std::make_unique<AirVehicleImpactMessage>(impact); },
         "",
         472,
         check,
         {Field("Health1: -5"), Field("Velocity1: 1.50, 0.00, -3.00")}},
    });
    testkit::ExpectGoldenTable<GroundVehicleImpactMessage>({
        {"ground", [&] { return std::make_unique<GroundVehicleImpactMessage>(impact); }, "", 472, check},
    });

    // The impact force is the last line, and there is only one.
    GroundVehicleImpactMessage ground(impact);
    const std::vector<std::string> lines = testkit::DumpLines(ground);
    EXPECT_EQ(lines.back(), Field("ImpactForce: 0.12, 9.00, 8.00"));
    // The last-line check alone would not notice an earlier second copy of the force, so the lines
    // that mention it are counted too. The force 0.125 appears with two decimals as 0.12.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("ImpactForce") != std::string::npos; }),
              1);
    // An air impact is not read as a ground one.
    AirVehicleImpactMessage air(impact);
    air.Pack();
    GroundVehicleImpactMessage other;
    // Both kinds pack the same impact into the same 472 bits, so the length cannot tell them
    // apart. The receiver has to refuse the message by its type.
    EXPECT_FALSE(other.UnpackFrom(air.GetBytes(), air.GetByteLength()));
}

TEST(CombatReportMessages, VehicleSubState)
{
    testkit::ExpectGoldenTable<VehicleSubStateMessage>({
        {"slow, with damage mask 5",
         [] {
             // A speed this small counts as standing still: one clear bit is sent instead of the
             // velocity, and the receiver gets a zero vector. A full turn is 16384, so 4096 prints
             // as 90 degrees and 8192 as 180.
             auto m = std::make_unique<VehicleSubStateMessage>(0x0102, 0x0304, MessageVector{1.5f, 2, 3},
                                                               MessageVector{0.005f, 0, 0},
                                                               MessageAngles{4096, 0, 8192}, true);
             // This sets the mask and also the flag that announces it. Mask 5 is bits 0 and 2,
             // which the dump lists lowest bit first as 1 0 1 0.
             m->SetDamageInfo(5);
             return m;
         },
         "",
         8 + 32 + 96 + 30 + 1 + 1 + 1 + 4,
         [](const VehicleSubStateMessage& m) {
             EXPECT_EQ(m.GetVelocity(), MessageVector{});
             EXPECT_EQ(m.GetDamageMask(), 5u);
             EXPECT_TRUE(m.GetHasDamageInfo());
             EXPECT_EQ(m.GetOrientation(), (MessageAngles{4096, 0, 8192}));
         },
         {Field("Guid: 258"), " Avatar Guid: 772", Field("Position: 1.50, 2.00, 3.00"),
          Field("Orientation: 90.00, 0.00, 180.00"), Field("Velocity: 0.00 0.00 0.00"),
          "\t   Last Packet: true", " Has Damage Info: 1 (1 0 1 0)"}},
        {"moving, no damage",
         [] {
             // A moving vehicle needs 43 bits where the slow one needed 1: the set flag and 42
             // bits of velocity. Without SetDamageInfo the four mask bits are left out and the
             // mask reads as 0.
             return std::make_unique<VehicleSubStateMessage>(1, 2, MessageVector{}, MessageVector{0, 10, 0},
                                                             MessageAngles{}, false);
         },
         "",
         8 + 32 + 96 + 30 + 43 + 1 + 1,
         [](const VehicleSubStateMessage& m) {
             // The packed velocity is not exact, so it is compared with a tolerance, unlike the
             // position and angles of the slow row.
             EXPECT_NEAR(m.GetVelocity().y, 10, 0.05);
             EXPECT_EQ(m.GetDamageMask(), 0u);
         },
         {" Has Damage Info: 0 (0 0 0 0)"}},
    });
}
