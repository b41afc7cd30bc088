// Golden tables of the squad membership answers, member events, squad state and squad waypoint events.
#include "messages/SquadMessages.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using testkit::Field;

TEST(SquadMessages, MembershipResponse)
{
    // Action, error and reason take 3, 4 and 2 bits, then come the 32-bit actor and, in the rows
    // other than disband, a 32-bit target. The name's 8-bit prefix is followed by padding to a
    // byte boundary: 17 + 32 + 8 = 57 bits, and 7 more give 64. With a target it is 89 + 7 = 96,
    // so the padding is 7 again.
    testkit::ExpectGoldenTable<SquadMembershipResponseMessage>({
        {"disband carries no target",
         [] {
             return std::make_unique<SquadMembershipResponseMessage>(SquadMembershipResponseMessage::kDisband,
                                                                     0, 0, 0x01020304, 99, u"");
         },
         "70 A0 02 01 81 00 C0 00",
         8 + 3 + 4 + 2 + 32 + 7 + 8,
         [](const SquadMembershipResponseMessage& m) {
             EXPECT_EQ(m.GetActor(), 0x01020304u);
             // The 99 given to the constructor does not travel with a disband, so the receiver
             // holds 0.
             EXPECT_EQ(m.GetTarget(), 0u);
         },
         {"Message type:   112 (PPT_SQUADMEMBERSHIPRESPONSE)", "      length: 8"}},
        {"rejection timed out, with target and name",
         [] {
             return std::make_unique<SquadMembershipResponseMessage>(
                 SquadMembershipResponseMessage::kReject, 0, SquadMembershipResponseMessage::kReasonTimedOut,
                 1, 2, u"Al");
         },
         "", 8 + 3 + 4 + 2 + 32 + 32 + 7 + 8 + 32,
         [](const SquadMembershipResponseMessage& m) {
             EXPECT_EQ(m.GetAction(), SquadMembershipResponseMessage::kReject);
             EXPECT_EQ(m.GetReason(), 2);
             EXPECT_EQ(m.GetTarget(), 2u);
             EXPECT_EQ(m.GetName(), u"Al");
         }},
        {"error 11", [] { return std::make_unique<SquadMembershipResponseMessage>(0, 11, 0, 1, 2, u""); }, "",
         8 + 3 + 4 + 2 + 64 + 7 + 8,
         [](const SquadMembershipResponseMessage& m) { EXPECT_EQ(m.GetError(), 11); }},
    });
}

TEST(SquadMessages, MemberEventCarriesTheFieldsOfItsEvent)
{
    using E = SquadMemberEventMessage;
    // The rows share 63 leading bits, and the event decides what follows: a wing adds 2, a zone
    // 16, an outfit 32. Add starts its sum at 64 because the name prefix would end at bit 71, and
    // one padding bit brings the characters to the byte boundary at 72.
    testkit::ExpectGoldenTable<E>({
        {"delete",
         [] { return std::make_unique<E>(E::kDelete, 7, 1234, u"Al", 3, 2, 9, 5); },
         "",
         63,
         [](const E& m) {
             EXPECT_EQ(m.GetCharacter(), 1234u);
             EXPECT_EQ(m.GetId(), 3);
             // A delete ends after the shared 63 bits, so the name and wing passed to the
             // constructor are not sent and read back as empty and 0.
             EXPECT_EQ(m.GetName(), u"");
             EXPECT_EQ(m.GetWing(), 0);
         },
         {"Message type:   1 (SQUAD EVENT Delete)"}},
        {"add carries every field",
         [] { return std::make_unique<E>(E::kAdd, 7, 1234, u"Al", 3, 2, 900, 5); },
         "",
         64 + 8 + 32 + 2 + 16 + 32,
         [](const E& m) {
             EXPECT_EQ(m.GetName(), u"Al");
             EXPECT_EQ(m.GetWing(), 2);
             EXPECT_EQ(m.GetZone(), 900);
             EXPECT_EQ(m.GetOutfitId(), 5u);
         },
         {"Message type:   0 (SQUAD EVENT Add)",
          "        Data:   squad(7), id(3), character(1234), name(\"Al\")"}},
        {"change wing", [] { return std::make_unique<E>(E::kChangeWing, 7, 1, u"", 3, 1, 900, 5); }, "",
         63 + 2,
         [](const E& m) {
             EXPECT_EQ(m.GetWing(), 1);
             EXPECT_EQ(m.GetZone(), 0);
         }},
        {"change outfit", [] { return std::make_unique<E>(E::kChangeOutfitId, 7, 1, u"", 3, 1, 900, 5); }, "",
         63 + 32, [](const E& m) { EXPECT_EQ(m.GetOutfitId(), 5u); }},
        {"event without a name",
         [] { return std::make_unique<E>(6, 7, 1, u"", 3, 1, 900, 5); },
         "",
         63,
         {},
         {"Message type:   6 (Unknown (6))"}},
    });

    // A change of zone empties a name the receiving object held before.
    testkit::ExpectGolden<E>({"change zone",
                              [] { return std::make_unique<E>(E::kChangeZone, 7, 1, u"", 3, 1, 900, 5); }, "",
                              63 + 16,
                              [](const E& m) {
                                  EXPECT_EQ(m.GetZone(), 900);
                                  // The name does not travel with a zone change, so the receiver
                                  // has to start with "Old" for this check to show that reading
                                  // clears it.
                                  EXPECT_EQ(m.GetName(), u"");
                              }},
                             [] { return std::make_unique<E>(E::kAdd, 0, 0, u"Old", 0, 0, 0, 0); });

    // Its dump shows the fields without packing the message first.
    E unpacked(E::kAdd, 7, 1234, u"Al", 3, 2, 900, 5);
    // The dump has to run before the two checks below, which show that it left the message
    // unpacked and its byte length at 0.
    EXPECT_EQ(testkit::DumpLines(unpacked).size(), 2u);
    EXPECT_FALSE(unpacked.IsPacked());
    EXPECT_EQ(unpacked.GetByteLength(), 0u);
}

TEST(SquadMessages, StateQuantisesHealthAndListsWaypoints)
{
    using S = SquadStateMessage;
    const auto two = [] {
        auto m = std::make_unique<S>(42);
        S::Member first;
        // EXPECT is used here because a GoogleTest ASSERT returns from the function without a
        // value, which does not compile in a lambda that returns the message.
        EXPECT_EQ(m->AddMember(11), 0);
        first.character = 11;
        first.health = 100.0f;
        first.armor = 50.0f;
        first.position = {1024, 2048, 64};
        first.valueA = 5;
        first.valueB = 6;
        EXPECT_TRUE(m->SetMember(0, first));
        S::Member second;
        second.character = 22;
        second.health = 0.8f;
        second.valueB = 9; // dropped: Value B travels only with a Value A
        second.waypoint = 7;
        second.waypointPosition = {512, 256, 0};
        EXPECT_EQ(m->AddMember(22), 1);
        EXPECT_TRUE(m->SetMember(1, second));
        return m;
    };
    // A member is 32 + 7 + 7 + 56 bits plus a flag, and the flag is followed by 32 bits for Value
    // A and Value B when Value A is set. That makes 135 bits for the first member and 103 for the
    // second. Waypoints are not part of these records: they form a list of their own at the end,
    // with a 4-bit count and 4 + 16 + 56 bits per entry.
    testkit::ExpectGoldenTable<S>({
        {"empty", [] { return std::make_unique<S>(0x0102); }, "77 02 01 00", 8 + 16 + 4 + 4,
         [](const S& m) {
             EXPECT_EQ(m.GetSquad(), 0x0102);
             EXPECT_EQ(m.GetCount(), 0);
         }},
        {"two members, the second with a waypoint",
         two,
         "",
         8 + 16 + 4 + (32 + 7 + 7 + 56 + 1 + 32) + (32 + 7 + 7 + 56 + 1) + 4 + (4 + 16 + 56),
         [](const S& m) {
             // The count must hold before the pointers from GetMember are dereferenced, since it
             // gives nullptr for a place that is not in use.
             ASSERT_EQ(m.GetCount(), 2);
             const S::Member& first = *m.GetMember(0);
             // Health and armor travel in steps of 100/64. 100 is step 64, which is why seven bits
             // are needed, and 50 is step 32, so both come back exactly.
             EXPECT_EQ(first.health, 100.0f);
             EXPECT_EQ(first.armor, 50.0f);
             EXPECT_EQ(first.position, (MessageVector{1024, 2048, 64}));
             EXPECT_EQ(first.valueA, 5);
             EXPECT_EQ(first.valueB, 6);
             EXPECT_EQ(first.waypoint, 0);
             const S::Member& second = *m.GetMember(1);
             EXPECT_EQ(second.character, 22u);
             // 0.8 is 0.512 of a step, so a quantiser that truncated would give 0 here.
             EXPECT_EQ(second.health, 1.5625f) << "0.8 travels as one step of 100/64";
             EXPECT_EQ(second.valueB, 0);
             EXPECT_EQ(second.waypoint, 7);
             EXPECT_EQ(second.waypointPosition, (MessageVector{512, 256, 0}));
             EXPECT_EQ(m.GetMember(2), nullptr);
         },
         {"Message type:   119 (PPT_SQUADSTATE)", "         count: 2"}},
    });

    // The waypoint list: count 1, then member 1.
    const std::unique_ptr<S> sent = two();
    // Packing comes first because a message that was not packed has no bytes to hand over.
    sent->Pack();
    MessageBitStream stream;
    stream.SetData(sent->GetBytes(), static_cast<uint32_t>(sent->GetByteLength()));
    // Skips the header of 28 bits and the two member records of 135 and 103 bits, which puts the
    // read position at bit 266, the waypoint count.
    stream.SetReadPosition(8 + 16 + 4 + 135 + 103);
    EXPECT_EQ(stream.ReadUnsigned(4), 1u);
    EXPECT_EQ(stream.ReadUnsigned(4), 1u);
}

TEST(SquadMessages, StateKeepsTenMembersAndStaysInStep)
{
    // Twelve records and three waypoint entries: one for a kept member, one for a dropped record and one for
    // a place not in use.
    MessageBitStream stream;
    stream.WriteU8(PPT_SQUADSTATE);
    stream.WriteU16(3);
    stream.WriteBitsMasked(12, 4);
    // Characters are numbered 100 + place, so the checks below can tell which record ended up
    // where.
    for (uint32_t i = 0; i < 12; ++i) {
        stream.WriteU32(100 + i);
        stream.WriteQuantizedStep(50, 0, 100, 7, 64);
        stream.WriteQuantizedStep(50, 0, 100, 7, 64);
        stream.WritePosition({});
        // Only the last record carries the two optional values, and it is one of those the
        // receiver drops. The reader must still step over these 32 bits, or it would take the
        // waypoint count from them.
        stream.WriteFlag(i == 11);
        if (i == 11) {
            stream.WriteU16(1);
            stream.WriteU16(2);
        }
    }
    stream.WriteBitsMasked(3, 4);
    // Each waypoint value is its place plus one, so place 9 carries 10.
    for (uint32_t place : {9u, 11u, 15u}) {
        stream.WriteBitsMasked(place, 4);
        stream.WriteU16(static_cast<uint16_t>(place + 1));
        stream.WritePosition({8, 8, 8});
    }
    stream.WriteU8(0xEE); // a following byte the message must not reach

    SquadStateMessage received;
    ASSERT_TRUE(received.UnpackFrom(stream.GetData(), stream.GetByteLength()));
    // The message ends at bit 28 + 11 * 103 + 135 + 4 + 3 * 76 = 1528. This is a multiple of 8, so
    // the extra byte starts right there with no padding between.
    EXPECT_EQ(received.GetStream().GetReadPosition(), stream.GetBitLength() - 8);
    ASSERT_EQ(received.GetCount(), 10);
    EXPECT_EQ(received.GetMember(9)->character, 109u);
    EXPECT_EQ(received.GetMember(9)->waypoint, 10);
    // Character 110 was in the eleventh record and was dropped. kMaxMembers is the answer for "no
    // such place", here and when AddMember finds the squad full.
    EXPECT_EQ(received.FindMember(110), SquadStateMessage::kMaxMembers);
    EXPECT_EQ(received.GetMember(10), nullptr);

    // A full squad takes no one more; a known member keeps its place.
    EXPECT_EQ(received.AddMember(555), SquadStateMessage::kMaxMembers);
    EXPECT_EQ(received.GetCount(), 10);
    EXPECT_EQ(received.AddMember(104), 4);
    EXPECT_FALSE(received.SetMember(10, {}));

    SquadStateMessage cut;
    // 40 bytes are 320 bits. The second record ends at bit 234 and the third would end at 337, so
    // the data runs out inside the third. A short read throws and does not return false.
    EXPECT_THROW(cut.UnpackFrom(stream.GetData(), 40), BitStream::EBufferUnderflow);
}

TEST(SquadMessages, WaypointEvent)
{
    using W = SquadWaypointEventMessage;
    // Both events share 66 bits, and a set adds the 16-bit value, the position and a 3-bit kind.
    testkit::ExpectGoldenTable<W>({
        {"remove",
         [] {
             return std::make_unique<W>(W::kRemove, 1, 2, 300, MessageVector{8, 8, 8}, 5, 77);
         },
         "",
         66,
         [](const W& m) {
             // 66 bits take up nine bytes, the last one holding just two of them.
             EXPECT_EQ(m.GetByteLength(), 9u);
             EXPECT_EQ(m.GetCharacter(), 77u);
             EXPECT_EQ(m.GetIndex(), 2);
             // The 300 passed to the constructor is not sent with a remove, so the value reads as
             // 0.
             EXPECT_EQ(m.GetValue(), 0);
         },
         {"Message type:   132 (PPT_SQUADWAYPOINTEVENT)", "      length: 9"}},
        {"set",
         [] {
             return std::make_unique<W>(W::kSet, 1, 3, 300, MessageVector{8, 8, 8}, 5, 77);
         },
         "", 66 + 16 + 56 + 3,
         [](const W& m) {
             EXPECT_EQ(m.GetSquad(), 1);
             EXPECT_EQ(m.GetValue(), 300);
             EXPECT_EQ(m.GetPosition(), (MessageVector{8, 8, 8}));
             EXPECT_EQ(m.GetKind(), 5);
         }},
    });
}
