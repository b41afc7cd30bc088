// Golden tables of the player search messages and the ten-entry cap of search results.
#include "messages/PlayerSearchMessages.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Pins the wire form and dump text of the player search messages, from the criteria and state a
// player sends to the list of results. Most rows go through the golden table; the cap on results
// is tested with a stream written by hand, because AddAvatar refuses to build a list that long.
// Results are the delicate part: entries vary in length and follow each other directly, so a
// reader that skips a field or an entry loses its place for everything behind it.
TEST(PlayerSearchMessages, CriteriaStateAndRequest)
{
    testkit::ExpectGoldenTable<AvatarSearchCriteriaMessage>({
        {"criteria 0 and 9",
         [] {
             // The four criteria bytes form a mask with the first byte lowest: 0x01 sets bit 0,
             // and 0x02 in the second byte sets bit 9, giving 0x201. The guid is also sent low
             // byte first, so 0x0102 becomes 02 01 and dumps as 258.
             return std::make_unique<AvatarSearchCriteriaMessage>(0x0102, SearchCriteria{0x01, 0x02, 0, 0});
         },
         "63 02 01 01 02 00 00",
         56,
         [](const AvatarSearchCriteriaMessage& m) {
             EXPECT_EQ(m.GetAvatarGuid(), 0x0102);
             EXPECT_EQ(SearchCriteriaMask(m.GetCriteria()), 0x201u);
         },
         {"Message type: 99 (PPT_AVATARSEARCHCRITERIAMESSAGE)", "      length: 7", " Avatar Guid: 258",
          "    Criteria: 0X201"}},
    });
    // The flag is a single bit after 24 bits of type and guid. It sits at the top of the fourth
    // byte, hence 80 and a length of 25 bits.
    testkit::ExpectGoldenTable<AvatarSearchStateMessage>({
        {"looking",
         [] { return std::make_unique<AvatarSearchStateMessage>(0x0102, true); },
         "64 02 01 80",
         25,
         [](const AvatarSearchStateMessage& m) { EXPECT_TRUE(m.GetIsActive()); },
         {"Message type: 100 (PPT_AVATARSEARCHSTATEMESSAGE)", " Avatar Guid: 258", "   Is Active: 1"}},
    });
    testkit::ExpectGoldenTable<AvatarSearchRequestMessage>({
        {"request",
         [] { return std::make_unique<AvatarSearchRequestMessage>(0x0102); },
         "65 02 01",
         24,
         [](const AvatarSearchRequestMessage& m) { EXPECT_EQ(m.GetAvatarGuid(), 0x0102); },
         {"Message type: 101 (PPT_AVATARSEARCHREQUEST)", " Avatar Guid: 258"}},
    });

    // Built for sending, never valid; the receiving criteria start at 0.
    EXPECT_FALSE(AvatarSearchRequestMessage(1).IsValid());
    EXPECT_FALSE(AvatarSearchStateMessage(1, true).IsValid());
    EXPECT_EQ(SearchCriteriaMask(AvatarSearchCriteriaMessage().GetCriteria()), 0u);
}

TEST(PlayerSearchMessages, Response)
{
    // The header is type, guid, two flag bits and an 8-bit count: 8 + 16 + 2 + 8 = 34. In the
    // empty response the byte 80 is the set clear flag, the unset second flag and the first six
    // bits of the count.
    testkit::ExpectGoldenTable<AvatarSearchResponseMessage>({
        {"no entries",
         [] { return std::make_unique<AvatarSearchResponseMessage>(0x0102); },
         "66 02 01 80 00",
         34,
         [](const AvatarSearchResponseMessage& m) {
             // The builder sets neither flag, so clearing earlier results is the default and a
             // sender that wants to append must turn it off.
             EXPECT_TRUE(m.GetClearResults());
             EXPECT_FALSE(m.GetSecondFlag());
             EXPECT_EQ(m.GetAvatarCount(), 0u);
         },
         {"      Message type: 102 (PPT_AVATARSEARCHRESPONSE)", "      length: 5", "       Avatar Guid: 258",
          " Number of Avatars: 0"}},
        // 34 bits of header; "Al": prefix, alignment, 2 units, criteria, count 0 (to bit 116); "Bo" with one
        // text "x" (to bit 224).
        {"a player and a squad leader",
         [] {
             auto m = std::make_unique<AvatarSearchResponseMessage>(0x0102);
             m->SetClearResults(false);
             m->SetSecondFlag(true);
             EXPECT_TRUE(m->AddAvatar(u"Al", 0x201, {}));
             EXPECT_TRUE(m->AddAvatar(u"Bo", 0xFFFFFFFF, {u"x"}));
             return m;
         },
         "",
         224,
         [](const AvatarSearchResponseMessage& m) {
             EXPECT_FALSE(m.GetClearResults());
             EXPECT_TRUE(m.GetSecondFlag());
             std::u16string name;
             uint32_t criteria = 0;
             // The stale text shows that GetAvatar replaces the caller's list and does not append
             // to it, so one vector can be reused across entries.
             std::vector<std::u16string> lookingFor{u"stale"};
             ASSERT_TRUE(m.GetAvatar(0, name, criteria, lookingFor));
             EXPECT_EQ(name, u"Al");
             EXPECT_EQ(criteria, 0x201u);
             EXPECT_TRUE(lookingFor.empty());
             ASSERT_TRUE(m.GetAvatar(1, name, criteria, lookingFor));
             EXPECT_EQ(name, u"Bo");
             EXPECT_EQ(criteria, 0xFFFFFFFFu);
             EXPECT_EQ(lookingFor, std::vector<std::u16string>{u"x"});
             // An index equal to the count is refused through the return value, so callers can
             // loop until GetAvatar fails.
             EXPECT_FALSE(m.GetAvatar(2, name, criteria, lookingFor));
         },
         {" Number of Avatars: 2"}},
        {"at most 15 looking-for texts travel with an entry",
         [] {
             auto m = std::make_unique<AvatarSearchResponseMessage>(1);
             // The number of texts travels in four bits, whose largest value is 15. A sixteenth
             // text does not make AddAvatar fail; it is dropped, and count and texts still agree.
             EXPECT_TRUE(m->AddAvatar(u"", 0, std::vector<std::u16string>(16, u"")));
             return m;
         },
         // Name prefix and alignment to bit 48, criteria, count (84); the first text's prefix is aligned to
         // 96, each later one takes a byte.
         "", 96 + 14 * 8,
         [](const AvatarSearchResponseMessage& m) {
             std::u16string name;
             uint32_t criteria = 0;
             std::vector<std::u16string> lookingFor;
             ASSERT_TRUE(m.GetAvatar(0, name, criteria, lookingFor));
             EXPECT_EQ(lookingFor.size(), 15u);
         }},
    });
    EXPECT_FALSE(AvatarSearchResponseMessage(1).IsValid());
}

// Twelve entries arrive: all are read so that the stream stays in step, the first ten are kept, and a full
// list refuses more.
TEST(PlayerSearchMessages, ResponseKeepsTenEntries)
{
    // The writes must follow the order in which the message reads: type, guid, clear flag, second
    // flag, count, then for each entry the name, criteria, a four-bit text count and the texts.
    MessageBitStream stream;
    stream.WriteU8(PPT_AVATARSEARCHRESPONSE);
    stream.WriteGuid(7);
    stream.WriteFlag(true);
    stream.WriteFlag(false);
    stream.WriteU8(12);
    for (int i = 0; i < 12; ++i) {
        // Letters and criteria both rise with the index, so an entry names its own position: index
        // 9 is "j" with criteria 9.
        stream.WriteWideString(std::u16string(1, static_cast<char16_t>(u'a' + i)));
        stream.WriteU32(static_cast<uint32_t>(i));
        stream.WriteBitsMasked(1, 4);
        stream.WriteWideString(u"squad");
    }
    const std::vector<uint8_t> bytes(stream.GetData(), stream.GetData() + stream.GetByteLength());

    AvatarSearchResponseMessage received;
    ASSERT_TRUE(received.UnpackFrom(bytes.data(), bytes.size()));
    // This is the proof that entries eleven and twelve were consumed. Stopping after the tenth
    // would give the same list but leave the read position short of the end.
    EXPECT_EQ(received.GetStream().GetReadPosition(), stream.GetBitLength());
    ASSERT_EQ(received.GetAvatarCount(), 10u);
    std::u16string name;
    uint32_t criteria = 0;
    std::vector<std::u16string> lookingFor;
    ASSERT_TRUE(received.GetAvatar(9, name, criteria, lookingFor));
    EXPECT_EQ(name, u"j");
    EXPECT_EQ(criteria, 9u);
    EXPECT_THAT(testkit::DumpLines(received), ::testing::Contains(" Number of Avatars: 10"));

    // The cap holds for sending as well as for receiving: the refused entry leaves the count at
    // ten.
    EXPECT_FALSE(received.AddAvatar(u"k", 0, {}));
    EXPECT_EQ(received.GetAvatarCount(), 10u);
}
