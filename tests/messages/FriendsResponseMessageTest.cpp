// Golden table of the friends response and its ten-entry cap.
#include "messages/FriendsResponseMessage.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A response as the server sends it, announcing `count` friends but carrying only `written` of them.
std::vector<uint8_t> PeerResponse(uint32_t count, uint32_t written)
{
    MessageBitStream stream;
    stream.WriteU8(PPT_FRIENDSRESPONSE);
    stream.WriteByteBits(0, 3);
    stream.WriteByteBits(0, 4);
    stream.WriteFlag(true);
    stream.WriteFlag(true);
    // Four bits hold up to 15, so a peer can announce 12 friends although a response keeps ten.
    stream.WriteByteBits(static_cast<uint8_t>(count), 4);
    for (uint32_t i = 0; i < written; ++i) {
        stream.WriteWideString(std::u16string(1, static_cast<char16_t>(u'a' + i)));
        stream.WriteFlag(i % 2 == 0);
    }
    // Copies the bytes out, because the stream that owns them ends with this function.
    return {stream.GetData(), stream.GetData() + stream.GetByteLength()};
}

} // namespace

TEST(FriendsResponseMessage, Response)
{
    testkit::ExpectGoldenTable<FriendsResponseMessage>({
        {"fresh",
         [] { return std::make_unique<FriendsResponseMessage>(); },
         "73 01 00",
         21,
         [](const FriendsResponseMessage& m) {
             EXPECT_TRUE(m.GetClearList());
             EXPECT_FALSE(m.GetListComplete());
             EXPECT_EQ(m.GetFriendCount(), 0u);
         },
         {"      Message type: 115 (PPT_FRIENDSRESPONSE)", "      length: 3",
          "            Action: friends list", "        Error Code: no error", " Number of Friends: 0"}},
        // 21 bits; "Al": prefix, alignment to 32, two units, online flag (65); "Bo" likewise (113).
        {"two friends",
         [] {
             auto m = std::make_unique<FriendsResponseMessage>();
             m->SetAction(FriendsResponseMessage::kAddFriend);
             m->SetErrorCode(FriendsResponseMessage::kFriendOnFriendList);
             m->SetClearList(false);
             m->SetListComplete(true);
             // The length prefix of Al is 82, the length 2 with the top bit set. It ends at bit 29
             // and three zero bits follow. The later byte C1 holds the online flag of Al and the
             // first seven bits of the next prefix.
             EXPECT_TRUE(m->AddFriend(u"Al", true));
             EXPECT_TRUE(m->AddFriend(u"Bo", false));
             return m;
         },
         "73 28 94 10 41 00 6C 00 C1 00 42 00 6F 00 00",
         113,
         [](const FriendsResponseMessage& m) {
             EXPECT_EQ(m.GetAction(), FriendsResponseMessage::kAddFriend);
             EXPECT_EQ(m.GetErrorCode(), FriendsResponseMessage::kFriendOnFriendList);
             EXPECT_FALSE(m.GetClearList());
             EXPECT_TRUE(m.GetListComplete());
             std::u16string name;
             bool online = false;
             ASSERT_TRUE(m.GetFriend(0, name, online));
             EXPECT_EQ(name, u"Al");
             EXPECT_TRUE(online);
             ASSERT_TRUE(m.GetFriend(1, name, online));
             EXPECT_EQ(name, u"Bo");
             EXPECT_FALSE(online);
             EXPECT_FALSE(m.GetFriend(2, name, online));
         },
         {"            Action: add friend", "        Error Code: friend on friend list",
          " Number of Friends: 2"}},
        {"names of values without one",
         [] {
             auto m = std::make_unique<FriendsResponseMessage>();
             // 5 and 9 fit the three and four bits of their fields, so they arrive unchanged and
             // the dump has to cope with values it has no text for.
             m->SetAction(5);
             m->SetErrorCode(9);
             return m;
         },
         "",
         21,
         nullptr,
         {"            Action: unknown action", "        Error Code: unrecognized error code"}},
    });
    // Validity comes from unpacking, so a response that has just been built does not have it.
    EXPECT_FALSE(FriendsResponseMessage().IsValid());
}

TEST(FriendsResponseMessage, KeepsTenFriends)
{
    // Twelve arrive: all are read so that the stream stays in step, the first ten are kept.
    const std::vector<uint8_t> twelve = PeerResponse(12, 12);
    FriendsResponseMessage received;
    ASSERT_TRUE(received.UnpackFrom(twelve.data(), twelve.size()));
    // The first friend ends at bit 49: 21 bits of header, 8 of prefix, alignment to 32, 16 for the
    // letter and one flag. Each further friend adds 32 bits, so twelve end at 49 + 11 * 32 = 401,
    // which is 51 * 8 - 7. Stopping after ten would leave the position at 337.
    EXPECT_EQ(received.GetStream().GetReadPosition(), twelve.size() * 8 - 7) << "the last byte holds one bit";
    ASSERT_EQ(received.GetFriendCount(), 10u);
    std::u16string name;
    bool online = false;
    ASSERT_TRUE(received.GetFriend(9, name, online));
    // Letters start at a for index 0 and even indexes are online, so index 9 is j and offline.
    // This shows that the first ten stay and later ones do not replace them.
    EXPECT_EQ(name, u"j");
    EXPECT_FALSE(online);
    EXPECT_THAT(testkit::DumpLines(received), ::testing::Contains(" Number of Friends: 10"));

    // A full list refuses the name and returns false, leaving the ten entries as they are.
    EXPECT_FALSE(received.AddFriend(u"k", true));
    EXPECT_EQ(received.GetFriendCount(), 10u);

    // Three announced, one carried: the read runs out, and the friend already read stays.
    const std::vector<uint8_t> cut = PeerResponse(3, 1);
    FriendsResponseMessage partial;
    // One friend ends at bit 49 of 56. The seven bits left cannot supply the 8-bit prefix of the
    // second name, so the read throws there.
    EXPECT_THROW(partial.UnpackFrom(cut.data(), cut.size()), BitStream::EBufferUnderflow);
    EXPECT_EQ(partial.GetFriendCount(), 1u);
}
