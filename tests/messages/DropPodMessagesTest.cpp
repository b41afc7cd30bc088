// Golden tables of the drop pod and orbital shuttle messages.
#include "messages/DropPodMessages.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>

TEST(DropPodMessages, LaunchResponse)
{
    // The type, a 4-bit error and the guid end at bit 28, and the zone's prefix at bit 36. Its
    // characters start at the next byte border, 40, and the two floats add 64, which gives 104
    // bits plus 8 for each character.
    testkit::ExpectGoldenTable<DropPodLaunchResponseMessage>({
        {"zone is down",
         [] { return std::make_unique<DropPodLaunchResponseMessage>(4, 0x0102, "Ceryshen", 1024.5f, -3.0f); },
         "",
         104 + 8 * 8,
         [](const DropPodLaunchResponseMessage& m) {
             EXPECT_EQ(m.GetError(), 4);
             EXPECT_EQ(m.GetGuid(), 0x0102);
             EXPECT_EQ(m.GetZone(), "Ceryshen");
             EXPECT_EQ(m.GetDropX(), 1024.5f);
             EXPECT_EQ(m.GetDropY(), -3.0f);
         },
         {"Message type:   84 (PPT_DROPPODLAUNCHRESPONSE)"}},
    });

    // A peer's 40-character zone: 32 kept, Drop X read after all 40.
    MessageBitStream stream;
    stream.WriteU8(PPT_DROPPODLAUNCHRESPONSE);
    // The error takes only four bits, so the guid after it does not start on a byte border. A
    // hand-made message has to keep these exact widths or all later fields shift.
    stream.WriteBitsMasked(0, 4);
    stream.WriteGuid(9);
    stream.WriteString(std::string(40, 'z'));
    stream.WriteFloat(12.5f);
    stream.WriteFloat(7.0f);
    DropPodLaunchResponseMessage received;
    ASSERT_TRUE(received.UnpackFrom(stream.GetData(), stream.GetByteLength()));
    EXPECT_EQ(received.GetZone(), std::string(32, 'z'));
    // Drop X and Drop Y come out right only if the reader moves past all 40 characters, including
    // the eight it does not keep.
    EXPECT_EQ(received.GetDropX(), 12.5f);
    EXPECT_EQ(received.GetDropY(), 7.0f);
}

TEST(DropPodMessages, FreeFalling)
{
    testkit::ExpectGoldenTable<DropPodFreeFallingMessage>({
        {"velocity scaled by 1000, negative angles made whole",
         [] {
             auto m = std::make_unique<DropPodFreeFallingMessage>(
                 0x0102, MessageVector{100, 200, 300}, MessageVector{1.5f, 0, -2}, MessageVector{4, 5, 6});
             // Negative angles are wrapped into a full turn of 16384 and sent in steps of 128. So
             // -1 becomes 16383, then 127 steps, and arrives as 16256, shown as 357.19 degrees.
             // -8192 becomes 8192, exactly half a turn.
             m->SetCamRotation({-1, 4096, 0});
             m->SetFreefallRotation({8192, 0, -8192});
             return m;
         },
         "",
         360,
         [](const DropPodFreeFallingMessage& m) {
             EXPECT_EQ(m.GetVelocity(), (MessageVector{1.5f, 0, -2}));
             EXPECT_EQ(m.GetDropPosition(), (MessageVector{100, 200, 300}));
             EXPECT_EQ(m.GetCamRotation(), (MessageAngles{16256, 4096, 0}));
             EXPECT_EQ(m.GetFreefallRotation(), (MessageAngles{8192, 0, 8192}));
         },
         {"           Guid: 258", "  Drop Position: 100.00, 200.00, 300.00",
          "   Cam Position: 4.00, 5.00, 6.00", "   Cam Rotation: 357.19, 90.00, 0.00",
          "       Velocity: 1.50, 0.00, -2.00", "Freefalling Rot: 180.00, 0.00, 180.00"}},
    });

    // The velocity travels as 1500, 0 and -2000; the cam rotation's -1 as 16383, sent as 127.
    DropPodFreeFallingMessage sent(1, MessageVector{}, MessageVector{1.5f, 0, -2}, MessageVector{});
    sent.SetCamRotation({-1, 0, 0});
    // The setter wraps the angle at once, before any packing. The loss to steps of 128 comes only
    // with Pack.
    EXPECT_EQ(sent.GetCamRotation()[0], 16383);
    sent.Pack();
    MessageBitStream reader;
    reader.SetData(sent.GetBytes(), static_cast<uint32_t>(sent.GetByteLength()));
    // This skips the type, the guid and the drop position to land on the velocity. Reading it raw
    // shows the factor of 1000, which the table cannot show because the receiver divides it out
    // again.
    reader.SetReadPosition(8 + 16 + 96);
    EXPECT_EQ(reader.ReadFloatVector("v"), (MessageVector{1500, 0, -2000}));
    // Drop position, velocity and cam position are three vectors of 96 bits, 288 together, so bit
    // 312 is the first angle of the cam rotation.
    reader.SetReadPosition(8 + 16 + 288);
    EXPECT_EQ(reader.ReadU8(), 127u);
}

TEST(DropPodMessages, OrbitalShuttleTime)
{
    // An empty message has 114 bits and each entry adds 38: two 16-bit guids and a 6-bit offset.
    testkit::ExpectGoldenTable<OrbitalShuttleTimeMessage>({
        {"no entries", [] { return std::make_unique<OrbitalShuttleTimeMessage>(); }, "", 114,
         [](const OrbitalShuttleTimeMessage& m) {
             EXPECT_EQ(m.GetCount(), 0u);
             EXPECT_TRUE(m.GetFlag());
         }},
        {"three entries with offsets at and past the ends",
         [] {
             // The count is given first, and the entries are then filled in by index below it.
             auto m = std::make_unique<OrbitalShuttleTimeMessage>(3);
             m->SetTiming(2, 1, 5000, 60000, false, 1234);
             m->SetEntry(0, 10, 20, -20);
             m->SetEntry(1, 11, 21, 43);
             // Six bits hold 64 values, here -20 to 43, sent as 0 to 63. An offset of 44 would
             // need 44 + 20 = 64, which does not fit, and it arrives as -20.
             m->SetEntry(2, 12, 22, 44);
             return m;
         },
         "", 114 + 3 * 38,
         [](const OrbitalShuttleTimeMessage& m) {
             EXPECT_EQ(m.GetState(), 2);
             EXPECT_EQ(m.GetSpareState(), 1);
             EXPECT_EQ(m.GetTimer(), 5000);
             EXPECT_EQ(m.GetPeriod(), 60000);
             EXPECT_FALSE(m.GetFlag());
             EXPECT_EQ(m.GetSyncTime(), 1234);
             EXPECT_EQ(m.GetPadGuids(), (std::vector<uint16_t>{10, 11, 12}));
             EXPECT_EQ(m.GetShuttleGuids(), (std::vector<uint16_t>{20, 21, 22}));
             EXPECT_EQ(m.GetOffsets(), (std::vector<int32_t>{-20, 43, -20}));
         }},
    });

    // Packing leaves the held offsets alone, so packing twice sends the same bytes; the count stops at 7.
    OrbitalShuttleTimeMessage twice(2);
    twice.SetEntry(0, 1, 2, 5);
    twice.Pack();
    const std::string first = testkit::HexOf(twice);
    // Packing again has to start from an empty stream; appending to the first result would make
    // the second one longer.
    twice.Pack();
    EXPECT_EQ(testkit::HexOf(twice), first);
    EXPECT_EQ(twice.GetOffsets()[0], 5);
    // A count that is too high is cut silently, so the caller has to read GetCount to learn how
    // many entries there are.
    twice.SetCount(9);
    EXPECT_EQ(twice.GetCount(), 7u);
}
