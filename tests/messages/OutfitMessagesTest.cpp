// Golden tables of the outfit requests, membership answers, outfit, member and standing events and outfit
// list entries.
#include "messages/OutfitMessages.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Pins the wire layout of the outfit messages, so that a change in field order, width or condition
// shows up as a failing row. A small lambda fills a message with every value a test needs,
// whatever the action, and a table row pairs it with the expected length in bits, getter checks
// and, in some rows, bytes and dump lines. The action decides which fields travel. A value that
// was set but belongs to another action must therefore read back as its default, which is how the
// rows prove that it was left out.
TEST(OutfitMessages, MembershipRequestCarriesTheFieldsOfItsAction)
{
    using R = OutfitMembershipRequestMessage;
    // Target 9, rank 5 and outfit name "X" are set even for actions that do not send them. A later
    // check for 0 or an empty name would prove nothing if the builder had skipped the setter.
    const auto request = [](int32_t action) {
        auto m = std::make_unique<R>();
        m->SetAction(action);
        m->SetRequesterId(0x01020304);
        m->SetTargetId(9);
        m->SetRank(5);
        m->SetPlayerName(u"");
        m->SetOutfitName(u"X");
        return m;
    };
    // Fields are packed without gaps, and only a string's text is aligned. In the accept row, 8
    // type bits, 3 action bits and 32 requester bits end at bit 43, the name's 8-bit prefix ends
    // at 51, and alignment fills up to 56. The byte 60 is the action 011 followed by the top five
    // bits of the requester's lowest byte, 04. The 80 prefix of the empty name is split over the
    // last two bytes, 30 and 00.
    testkit::ExpectGoldenTable<R>({
        {"accept: requester and an empty name",
         [&] { return request(R::kAccept); },
         "8C 60 80 60 40 30 00",
         56,
         [](const R& m) {
             EXPECT_EQ(m.GetRequesterId(), 0x01020304u);
             EXPECT_EQ(m.GetTargetId(), 0u);
             EXPECT_EQ(m.GetRank(), 0);
             EXPECT_EQ(m.GetOutfitName(), u"");
         },
         {"Message type:   140 (PPT_OUTFITMEMBERSHIPREQUEST)", "      length: 7"}},
        {"set rank: target, then rank", [&] { return request(R::kSetRank); }, "", 8 + 3 + 64 + 3 + 2 + 8,
         [](const R& m) {
             EXPECT_EQ(m.GetTargetId(), 9u);
             // The three rank bits follow the target and end at bit 78. The name prefix then ends
             // at 86, so only two bits of alignment are needed, against five in the rows without a
             // rank.
             EXPECT_EQ(m.GetRank(), 5);
         }},
        {"create: no target, both names", [&] { return request(R::kCreate); }, "", 48 + 8 + 8 + 16,
         [](const R& m) {
             EXPECT_EQ(m.GetTargetId(), 0u);
             // The second name needs no padding: the empty player name has already aligned the
             // stream to bit 56, so prefix and one 16-bit unit end at 80.
             EXPECT_EQ(m.GetOutfitName(), u"X");
         }},
        {"kick", [&] { return request(R::kKick); }, "", 8 + 3 + 64 + 5 + 8,
         [](const R& m) { EXPECT_EQ(m.GetRank(), 0); }},
    });
}

TEST(OutfitMessages, MembershipResponse)
{
    // The result 20 needs five bits, since a three-bit field stops at 7, so swapping the widths of
    // result and reason would lose it. The fields before the name end at bit 83, its prefix at 91,
    // and five bits of alignment put the two units of "Bo" at 96 to 128.
    testkit::ExpectGoldenTable<OutfitMembershipResponseMessage>({
        {"cancelled on disconnect",
         [] {
             auto m = std::make_unique<OutfitMembershipResponseMessage>();
             m->SetAction(OutfitMembershipResponseMessage::kCancelled);
             m->SetReason(OutfitMembershipResponseMessage::kReasonDisconnected);
             m->SetResult(20);
             m->SetFirstId(1);
             m->SetSecondId(2);
             m->SetName(u"Bo");
             return m;
         },
         "", 8 + 3 + 5 + 3 + 64 + 5 + 8 + 32,
         [](const OutfitMembershipResponseMessage& m) {
             // The literal numbers pin the values of the constants used by the builder.
             // Renumbering an enumerator would still round-trip, but would change what the other
             // side reads.
             EXPECT_EQ(m.GetAction(), 4);
             EXPECT_EQ(m.GetResult(), 20);
             EXPECT_EQ(m.GetReason(), 3);
             EXPECT_EQ(m.GetSecondId(), 2u);
             EXPECT_EQ(m.GetName(), u"Bo");
         }},
    });
    // A message that was built but never filled already has a meaningful action, so code that
    // forgets SetAction sends an invitation answer.
    EXPECT_EQ(OutfitMembershipResponseMessage().GetAction(), OutfitMembershipResponseMessage::kInvited);
}

TEST(OutfitMessages, SettingsRequest)
{
    using R = OutfitRequestMessage;
    const auto request = [](int32_t action) {
        auto m = std::make_unique<R>();
        m->SetAction(action);
        m->SetRequesterId(3);
        m->SetMessage(u"hi");
        // All eight titles differ, so a title that is dropped or moved shows up at index 0 or 7.
        m->SetRankTitles({u"r0", u"r1", u"r2", u"r3", u"r4", u"r5", u"r6", u"r7"});
        m->SetDecal(200);
        m->SetOpen(true);
        return m;
    };
    // Type, action and requester take 43 bits in each row. The first title's prefix ends at 51 and
    // is aligned to 56, and its text ends at 88. From there on each title starts on a byte
    // boundary and takes exactly 40 bits, giving 368 in all.
    testkit::ExpectGoldenTable<R>({
        {"rank titles: eight strings, each aligned",
         [&] { return request(R::kSetRankTitles); },
         "",
         48 + 8 * (8 + 32),
         [](const R& m) {
             EXPECT_EQ(m.GetRankTitles()[0], u"r0");
             EXPECT_EQ(m.GetRankTitles()[7], u"r7");
             EXPECT_EQ(m.GetMessage(), u"");
         },
         {"Message type:   142 (PPT_OUTFITREQUEST)"}},
        {"message of the day", [&] { return request(R::kSetMessageOfTheDay); }, "", 48 + 8 + 32,
         [](const R& m) {
             EXPECT_EQ(m.GetMessage(), u"hi");
             EXPECT_EQ(m.GetRankTitles()[0], u"");
         }},
        {"decal", [&] { return request(R::kSetDecal); }, "", 43 + 8,
         [](const R& m) { EXPECT_EQ(m.GetDecal(), 200); }},
        {"list window open", [&] { return request(R::kOutfitListWindowOpen); }, "", 43 + 1,
         [](const R& m) { EXPECT_TRUE(m.GetOpen()); }},
        {"unlisted action", [&] { return request(6); }, "", 43,
         [](const R& m) { EXPECT_FALSE(m.GetOpen()); }},
    });
}

TEST(OutfitMessages, OutfitEvent)
{
    using E = OutfitEventMessage;
    const auto event = [](int32_t action) {
        auto m = std::make_unique<E>();
        m->SetAction(action);
        m->SetOutfitId(77);
        m->SetOutfitName(u"O");
        m->SetPoints(1000);
        m->SetSpareValue(4);
        m->SetMessageOfTheDay(u"");
        m->SetDecal(12);
        // False is the opposite of what a message without this field reports, so the flag can be
        // told apart from its default in both the gone and the state row.
        m->SetFormed(false);
        m->SetFormationTimeLeft(60000);
        m->SetOutfitValue(8);
        m->SetNewValue(99);
        return m;
    };
    // In the gone row the byte 69 holds the action 011 and the first five bits of 77 (01001101),
    // and A0 starts with the remaining 101. The state row ends at bit 281: its single formed bit
    // shifts the two 32-bit values after it off the byte boundary, and nothing realigns them.
    testkit::ExpectGoldenTable<E>({
        {"gone: type, action and id", [&] { return event(E::kGone); }, "8F 69 A0 00 00 00", 43,
         [](const E& m) {
             EXPECT_EQ(m.GetOutfitId(), 77u);
             EXPECT_TRUE(m.GetFormed());
             EXPECT_EQ(m.GetNewValue(), 0u);
         }},
        {"new value", [&] { return event(E::kNewValue); }, "", 43 + 32,
         [](const E& m) {
             EXPECT_EQ(m.GetNewValue(), 99u);
             // The points are absent here although the builder set 1000; this action adds just one
             // 32-bit value to the common 43 bits.
             EXPECT_EQ(m.GetPoints(), 0u);
         }},
        {"state",
         [&] { return event(E::kState); },
         "",
         48 + 24 + 64 + 8 * 8 + 8 + 8 + 1 + 64,
         [](const E& m) {
             EXPECT_EQ(m.GetOutfitName(), u"O");
             EXPECT_EQ(m.GetPoints(), 1000u);
             EXPECT_EQ(m.GetSpareValue(), 4u);
             EXPECT_EQ(m.GetDecal(), 12);
             EXPECT_FALSE(m.GetFormed());
             EXPECT_EQ(m.GetFormationTimeLeft(), 60000u);
             EXPECT_EQ(m.GetOutfitValue(), 8u);
             EXPECT_EQ(m.GetNewValue(), 0u);
         },
         {"Message type:   143 (PPT_OUTFITEVENT)"}},
    });
}

TEST(OutfitMessages, MemberEventsAndUpdate)
{
    using E = OutfitMemberEventMessage;
    const auto event = [](int32_t action, bool member) {
        auto m = std::make_unique<E>();
        m->SetAction(action);
        m->SetOutfitId(1);
        m->SetCharacterId(2);
        m->SetMemberName(u"");
        m->SetRank(7);
        m->SetPoints(500);
        m->SetLastOnline(3600);
        m->SetMember(member);
        m->SetInviterId(9);
        return m;
    };
    // The receiver held an inviter before: a member's event sets it to 0.
    const auto receiver = [] {
        auto m = std::make_unique<E>();
        m->SetInviterId(5);
        return m;
    };
    // The action takes two bits here, so type, action and both ids end at bit 74, which is the
    // whole remove event. In the other rows the empty name's prefix ends at 82 and is aligned to
    // 88; rank, points, last-online time and member flag bring it to 156. The inviter follows only
    // when the member flag is false, which makes 188, so the flag must be read before it.
    testkit::ExpectGoldenTable<E>(
        {
            {"member: no inviter",
             [&] { return event(E::kAddOrUpdate, true); },
             "",
             80 + 8 + 3 + 64 + 1,
             [](const E& m) {
                 EXPECT_TRUE(m.GetMember());
                 EXPECT_EQ(m.GetInviterId(), 0u);
                 EXPECT_EQ(m.GetRank(), 7);
                 EXPECT_EQ(m.GetLastOnline(), 3600u);
             },
             {"Message type:   144 (PPT_OUTFITMEMBEREVENT)"}},
            {"invited player", [&] { return event(E::kAddOrUpdate, false); }, "", 80 + 8 + 3 + 64 + 1 + 32,
             [](const E& m) {
                 EXPECT_FALSE(m.GetMember());
                 EXPECT_EQ(m.GetInviterId(), 9u);
             }},
            {"remove", [&] { return event(E::kRemove, false); }, "", 74,
             [](const E& m) {
                 EXPECT_EQ(m.GetCharacterId(), 2u);
                 EXPECT_EQ(m.GetPoints(), 0u);
             }},
        },
        receiver);

    // Rank and member flag share the last byte: 70 is 011 for rank 3, then 1 for the flag, then
    // four unused bits. That makes 76 bits in 10 bytes.
    testkit::ExpectGoldenTable<OutfitMemberUpdateMessage>({
        {"standing",
         [] {
             auto m = std::make_unique<OutfitMemberUpdateMessage>();
             m->SetOutfitId(1);
             m->SetCharacterId(2);
             m->SetRank(3);
             m->SetMember(true);
             return m;
         },
         "91 01 00 00 00 02 00 00 00 70",
         76,
         [](const OutfitMemberUpdateMessage& m) {
             EXPECT_EQ(m.GetCharacterId(), 2u);
             EXPECT_EQ(m.GetRank(), 3);
             EXPECT_TRUE(m.GetMember());
         },
         {"Message type:   145 (PPT_OUTFITMEMBERUPDATE)", "      length: 10"}},
    });
}

TEST(OutfitMessages, ListEvent)
{
    using L = OutfitListEventMessage;
    const auto entry = [](int32_t action) {
        auto m = std::make_unique<L>();
        m->SetAction(action);
        m->SetOutfitId(4);
        m->SetListValue(5);
        m->SetPoints(600);
        m->SetMemberCount(7);
        m->SetOutfitName(u"O");
        m->SetLeaderName(u"L");
        return m;
    };
    // The action alone sets the length: 11 bits when the list is complete, 43 with the outfit id
    // for a removal, 192 for an entry. In the last, four 32-bit values end at bit 139, the first
    // name's prefix is padded by five bits, and the second name starts aligned.
    testkit::ExpectGoldenTable<L>({
        {"complete: type and action",
         [&] { return entry(L::kListComplete); },
         "99 20",
         11,
         [](const L& m) { EXPECT_EQ(m.GetOutfitId(), 0u); },
         {"Message type:   153 (PPT_OUTFITLISTEVENT)", "      length: 2"}},
        {"remove", [&] { return entry(L::kRemove); }, "", 43,
         [](const L& m) {
             EXPECT_EQ(m.GetOutfitId(), 4u);
             EXPECT_EQ(m.GetMemberCount(), 0u);
         }},
        {"add", [&] { return entry(L::kAddOrUpdate); }, "", 139 + 5 + 24 + 24,
         [](const L& m) {
             EXPECT_EQ(m.GetListValue(), 5u);
             EXPECT_EQ(m.GetPoints(), 600u);
             EXPECT_EQ(m.GetMemberCount(), 7u);
             EXPECT_EQ(m.GetOutfitName(), u"O");
             EXPECT_EQ(m.GetLeaderName(), u"L");
         }},
    });
}
