// Golden tables of the friends, squad, squad waypoint, uplink and warpgate requests and the voice host
// announcement.
#include "messages/SocialCommandMessages.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Pins how friends, squad, waypoint, uplink and warpgate requests and the voice host announcement
// are packed and dumped. As a rule a lambda sets more than an action needs, and the getter checks
// then show which values really travelled. Action codes are a few bits wide, so later fields
// straddle bytes until a string aligns the stream. Values wider than their field are cut on the
// wire, and the last test shows where a 16-bit value is read as signed and where it is not.
TEST(SocialCommandMessages, FriendsRequest)
{
    const auto request = [](int32_t action, std::u16string name) {
        auto m = std::make_unique<FriendsRequestMessage>();
        m->SetAction(action);
        m->SetName(std::move(name));
        return m;
    };
    // The list row ends its prefix at bit 19 and is padded to 24. In the add row, 30 is the action
    // 001 with the first five bits of the prefix 82 (two units), and 40 holds the other three
    // bits, 010, before the padding. The text then starts on a byte boundary, low byte of each
    // unit first.
    testkit::ExpectGoldenTable<FriendsRequestMessage>({
        {"list",
         [&] { return request(FriendsRequestMessage::kList, u""); },
         "72 10 00",
         24,
         {},
         {"Message type: 114 (PPT_FRIENDSREQUEST)", "      length: 3", "      action: friends list"}},
        {"add",
         [&] { return request(FriendsRequestMessage::kAdd, u"ab"); },
         "72 30 40 61 00 62 00",
         56,
         [](const FriendsRequestMessage& m) { EXPECT_EQ(m.GetName(), u"ab"); },
         {"      action: add friend"}},
        {"unnamed action", [&] { return request(5, u""); }, "", 24, {}, {"      action: unknown action"}},
    });
}

TEST(SocialCommandMessages, SquadRequests)
{
    const auto membership = [](int32_t action) {
        auto m = std::make_unique<SquadMembershipRequestMessage>();
        m->SetAction(action);
        m->SetRequesterId(0x11);
        m->SetTargetId(0x22);
        m->SetValue(3);
        m->SetPlayerName(u"");
        return m;
    };
    using R = SquadMembershipRequestMessage;
    // The target is present for kick and action 7, and missing for accept and disband, which makes
    // those 32 bits shorter. Action 7 also adds a three-bit value before the name. Its length is
    // 88 bits, the same as for kick, because the value takes up bits that are otherwise padding:
    // 78 + 8 = 86, then two bits of alignment, against 83 and five.
    testkit::ExpectGoldenTable<R>({
        {"kick carries the target",
         [&] { return membership(R::kKick); },
         "",
         8 + 3 + 64 + 5 + 8,
         [](const R& m) {
             EXPECT_EQ(m.GetTargetId(), 0x22u);
             EXPECT_EQ(m.GetValue(), 0);
         },
         {"Message type:   111 (PPT_SQUADMEMBERSHIPREQUEST)", "      length: 11"}},
        {"accept carries none", [&] { return membership(R::kAccept); }, "6F 22 20 00 00 10 00",
         8 + 3 + 32 + 5 + 8,
         [](const R& m) {
             EXPECT_EQ(m.GetRequesterId(), 0x11u);
             EXPECT_EQ(m.GetTargetId(), 0u);
         }},
        {"action 7 carries target and value", [&] { return membership(R::kValueAction); }, "",
         8 + 3 + 64 + 2 + 3 + 8,
         [](const R& m) {
             EXPECT_EQ(m.GetTargetId(), 0x22u);
             EXPECT_EQ(m.GetValue(), 3);
         }},
        {"disband", [&] { return membership(R::kDisband); }, "", 56,
         [](const R& m) { EXPECT_EQ(m.GetTargetId(), 0u); }},
    });

    const auto waypoint = [](int32_t action) {
        auto m = std::make_unique<SquadWaypointRequestMessage>();
        m->SetAction(action);
        m->SetRequesterId(5);
        m->SetIndex(3);
        m->SetValue(400);
        m->SetPosition({1024, 512, 0});
        return m;
    };
    using W = SquadWaypointRequestMessage;
    // A removal stops after the index at bit 50, which needs seven bytes. Setting a waypoint adds
    // a 16-bit value and a 56-bit position, so a reader must know the action before it reads on.
    testkit::ExpectGoldenTable<W>({
        {"removal",
         [&] { return waypoint(W::kRemove); },
         "",
         50,
         [](const W& m) {
             EXPECT_EQ(m.GetByteLength(), 7u);
             EXPECT_EQ(m.GetIndex(), 3);
             EXPECT_EQ(m.GetValue(), 0);
             EXPECT_EQ(m.GetPosition(), MessageVector{});
         },
         {"Message type:   131 (PPT_SQUADWAYPOINTREQUEST)", "      length: 7"}},
        {"set", [&] { return waypoint(W::kSet); }, "", 50 + 16 + 56,
         [](const W& m) {
             EXPECT_EQ(m.GetRequesterId(), 5u);
             // 400 does not fit in eight bits, so this value would come back changed if the field
             // were narrowed to a byte.
             EXPECT_EQ(m.GetValue(), 400);
             EXPECT_EQ(m.GetPosition(), (MessageVector{1024, 512, 0}));
         }},
    });
}

TEST(SocialCommandMessages, UplinkAndWarpgateRequests)
{
    // Three kind bits follow the type, so kind 3 (011) fills the top of the second byte as 60 and
    // the message is 11 bits long.
    testkit::ExpectGoldenTable<UplinkRequestMessage>({
        {"strike",
         [] {
             auto m = std::make_unique<UplinkRequestMessage>();
             m->SetKind(UplinkRequestMessage::kStrike);
             return m;
         },
         "A3 60",
         11,
         [](const UplinkRequestMessage& m) { EXPECT_EQ(m.GetKind(), 3); },
         {"Message type: 163 (PPT_UPLINKREQUEST)", "      length: 2"}},
    });

    const auto warp = [](int32_t zone, std::string name) {
        auto m = std::make_unique<WarpgateRequestMessage>();
        m->SetWarpgateGuid(0x1234);
        m->SetRemoteZoneId(zone);
        m->SetRemoteWarpgateName(std::move(name));
        return m;
    };
    // Guid and zone id are 16 bits each, low byte first, and the name follows at bit 40 without
    // padding. An empty name still sends its prefix byte 80.
    testkit::ExpectGoldenTable<WarpgateRequestMessage>({
        {"empty destination name",
         [&] { return warp(0x0102, ""); },
         "A5 34 12 02 01 80",
         48,
         [](const WarpgateRequestMessage& m) {
             EXPECT_EQ(m.GetWarpgateGuid(), 0x1234);
             EXPECT_EQ(m.GetRemoteZoneId(), 0x0102);
         },
         {"Message type: 165 (PPT_WARPGATEREQUEST)", "         warpgate GUID: 4660",
          "        remote zone ID: 258", "  remote warpgate name: "}},
        {"the zone id keeps 16 bits",
         [&] { return warp(0x12345, "gate2"); },
         "",
         40 + 8 + 40,
         [](const WarpgateRequestMessage& m) {
             // 0x12345 (74565) loses its upper part and arrives as 0x2345 (9029). Nothing reports
             // the loss, so callers must keep zone ids below 65536.
             EXPECT_EQ(m.GetRemoteZoneId(), 0x2345);
             EXPECT_EQ(m.GetRemoteWarpgateName(), "gate2");
         },
         {"  remote warpgate name: gate2"}},
    });
}

TEST(SocialCommandMessages, VoiceHostInfo)
{
    // The receiving message starts with member 7, a number that no row sends, so a member id that
    // was never read cannot pass as a correct one.
    const auto receiver = [] { return std::make_unique<VoiceHostInfoMessage>(7); };
    const auto info = [](int32_t member, std::string address, int32_t port) {
        auto m = std::make_unique<VoiceHostInfoMessage>(member);
        m->SetAddress(std::move(address));
        m->SetPort(port);
        return m;
    };
    // The member id is 16 bits wide and signed: -1 is sent as FF FF and must be extended again
    // when read. Type and member end at bit 24, so the address prefix is aligned; an empty address
    // costs one byte, and the 16-bit port closes the message.
    testkit::ExpectGoldenTable<VoiceHostInfoMessage>(
        {
            {"no host",
             [&] { return info(VoiceHostInfoMessage::kNoHost, "", 0); },
             "B1 FF FF 80 00 00",
             48,
             [](const VoiceHostInfoMessage& m) { EXPECT_EQ(m.GetMemberId(), -1); },
             {"Message type: 177 (PPT_VOICEHOSTINFO)", "      Length: 6", "   Member ID: -1",
              "     Address: ", "        Port: 0"}},
            {"host",
             [&] { return info(2, "10.0.0.1", 3784); },
             "",
             24 + 8 + 64 + 16,
             [](const VoiceHostInfoMessage& m) {
                 EXPECT_EQ(m.GetAddress(), "10.0.0.1");
                 EXPECT_EQ(m.GetPort(), 3784);
             },
             {"   Member ID: 2", "     Address: 10.0.0.1", "        Port: 3784"}},
            {"200-character address", [&] { return info(1, std::string(200, 'a'), 65535); }, "",
             24 + 16 + 1600 + 16,
             [](const VoiceHostInfoMessage& m) {
                 // Byte 3 is the first after type and member id. A length of 200 does not fit in
                 // the seven bits of a one-byte prefix, so two bytes are used, 00 and then C8
                 // without the 80 marker.
                 EXPECT_EQ(m.GetBytes()[3], 0x00);
                 EXPECT_EQ(m.GetBytes()[4], 0xC8);
                 EXPECT_EQ(m.GetAddress().size(), 200u);
                 // The port has the same bits as member id -1 but must come back as 65535, so it
                 // is read as unsigned.
                 EXPECT_EQ(m.GetPort(), 65535);
             }},
        },
        receiver);
}
