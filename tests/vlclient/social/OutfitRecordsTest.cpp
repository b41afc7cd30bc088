// The outfit records and their rules: the name, title and message rules, the rank rules, the registry's cap
// and ids, member slots, points and the deadlines on the wrapping program clock.
#include "testkit/FakeTimerClock.h"
#include "utils/Timer.h"
#include "vlclient/social/Outfit.h"
#include "vlclient/social/OutfitMember.h"
#include "vlclient/social/OutfitRankRules.h"
#include "vlclient/social/OutfitRegistry.h"
#include "vlclient/social/OutfitTextRules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// `expected` is the text written out even when the name is refused, and `valid` is the answer of
// both NormalizeOutfitName and IsValidOutfitName.
struct NormalizeCase {
    std::u16string text;
    std::u16string expected;
    bool valid;
};

TEST(OutfitTextRulesTest, NormalizeOutfitName)
{
    const std::u16string forty(40, u'q');
    // The cut at 32 units falls right behind the space, leaving 31 letters and a space. The
    // expected 31 letters show that the end is trimmed after the cut as well.
    const std::u16string thirtyOneThenSpace = std::u16string(31, u'a') + u" bcd";
    // A unit that is not allowed is dropped without leaving a gap: "a~b" becomes "ab", which is
    // then refused because two units are too few. Too long a name is cut and accepted, not
    // refused.
    const NormalizeCase cases[] = {
        {u"  Red  Dawn  ", u"Red Dawn", true},
        {u"  abc   defg  ", u"abc defg", true},
        {u"a~b", u"ab", false},
        {forty, std::u16string(32, u'q'), true},
        {thirtyOneThenSpace, std::u16string(31, u'a'), true},
        {u"Caf\u00e9 \u6771\u4eac", u"Caf\u00e9 \u6771\u4eac", true}, // a Latin and two CJK letters
        {u"No\u00a0Break", u"NoBreak", true},                         // the no-break space is dropped
        {u"[Tag]-9 x!", u"[Tag]-9 x!", true},
        {u"\t\nab", u"ab", false}, // control white space is no name unit
        {u"", u"", false},
    };
    for (const NormalizeCase& c : cases) {
        // The old content shows that the output is overwritten in each case, including the empty
        // and the refused ones.
        std::u16string out = u"stale";
        EXPECT_EQ(NormalizeOutfitName(c.text, out), c.valid) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(out, c.expected);
        // This check takes the raw text and judges what normalising makes of it, so "  Red  Dawn
        // " passes here although CheckOutfitName refuses outer and doubled spaces.
        EXPECT_EQ(IsValidOutfitName(c.text), c.valid);
    }
}

TEST(OutfitTextRulesTest, CheckOutfitNameAndTitle)
{
    const std::u16string thirtyThree(33, u'x');
    // These checks judge the text exactly as it stands. The two columns differ only for "Ab" and
    // the empty text: a title has no minimum length, while both share the limit of 32 units.
    const struct {
        std::u16string text;
        bool name;
        bool title;
    } cases[] = {
        {u"Red-Dawn [7th]", true, true},
        {u" Red", false, false},
        {u"Red  Dawn", false, false},
        {u"Red ", false, false},
        {u"Ab", false, true},
        {u"", false, true},
        {thirtyThree, false, false},
        {std::u16string(32, u'x'), true, true},
        {u"Red~Dawn", false, false},
        {u"Caf\u00e9 \u6771", true, true},
        {u"No\u00a0Break", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckOutfitName(c.text), c.name) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(CheckOutfitTitle(c.text), c.title) << std::string(c.text.begin(), c.text.end());
    }
    // The form alone allows a short or trailing-space name; not a leading one.
    EXPECT_TRUE(CheckOutfitNameForm(u"Ab "));
    EXPECT_FALSE(CheckOutfitNameForm(u" Ab"));
    EXPECT_TRUE(IsOutfitWhiteSpace(u' '));
    EXPECT_TRUE(IsOutfitWhiteSpace(u'\u00a0'));
    // The no-break space counts as white space but not as a name character, which is why
    // normalising drops it and joins the words instead of keeping a space.
    EXPECT_FALSE(IsOutfitNameChar(u'\u00a0'));
    EXPECT_FALSE(IsOutfitNameChar(u'~'));
    EXPECT_TRUE(IsOutfitNameChar(u'"'));
}

TEST(OutfitTextRulesTest, TitlesAndTheMessageOfTheDay)
{
    std::u16string title = u"stale";
    EXPECT_TRUE(NormalizeOutfitTitle(u"", title));
    EXPECT_EQ(title, u"");
    // Dropping the "~" leaves two spaces at the end, and these must go as well.
    EXPECT_TRUE(NormalizeOutfitTitle(u" Big  Boss~ ", title));
    EXPECT_EQ(title, u"Big Boss");

    // Changing letters instead of one repeated letter, so that a cut at the wrong end would show
    // in the comparison.
    std::u16string long300;
    for (int i = 0; i < 300; ++i)
        long300.push_back(static_cast<char16_t>(u'a' + i % 26));
    std::u16string message;
    EXPECT_TRUE(NormalizeMessageOfTheDay(long300, message));
    EXPECT_EQ(message, long300.substr(0, 256));
    // Only the outer white space goes; the line break inside the message and the space behind it
    // stay.
    EXPECT_TRUE(NormalizeMessageOfTheDay(u"\n\r\t Meet at\n the base \n\n", message));
    EXPECT_EQ(message, u"Meet at\n the base");
    // The trim comes first: a 0 unit at the end keeps what lies before it.
    EXPECT_TRUE(NormalizeMessageOfTheDay(std::u16string(u"x \0", 3), message));
    EXPECT_EQ(message, u"x ");
    // Inner 0 units go; the trim ran before them.
    EXPECT_TRUE(NormalizeMessageOfTheDay(std::u16string(u"a\0b", 3), message));
    EXPECT_EQ(message, u"ab");
    EXPECT_TRUE(IsValidMessageOfTheDay(long300.substr(0, 256)));
    // Normalising shortens a long message and accepts it, but the validity check refuses even one
    // unit over 256.
    EXPECT_FALSE(IsValidMessageOfTheDay(long300.substr(0, 257)));
    // The length 3 is passed because a string built from the literal alone would end at the 0 unit
    // and hold just "a".
    EXPECT_FALSE(IsValidMessageOfTheDay(std::u16string(u"a\0b", 3)));
}

TEST(OutfitRankRulesTest, Kicking)
{
    // The acting member has id 10 in all rows, so target 10 means oneself. Rank 5 may kick rank 3
    // but not rank 4, rank 2 may not even kick rank 1, and anyone but the leader may remove
    // himself.
    const struct {
        int32_t actorRank;
        int32_t targetId;
        int32_t targetRank;
        bool allowed;
    } cases[] = {
        {5, 10, 5, true}, // an officer leaves
        {5, 20, 3, true},  {5, 20, 4, false}, {5, 20, 6, false},
        {5, 20, 8, true},  {7, 10, 7, false}, // the leader cannot kick himself
        {7, 20, 6, true},  {7, 20, 0, true},  {2, 10, 2, true},
        {2, 20, 1, false}, {2, 20, 3, false}, {7, 0, 0, false}, // no target
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanKickMember(10, c.actorRank, c.targetId, c.targetRank), c.allowed)
            << c.actorRank << " " << c.targetId << " " << c.targetRank;
}

TEST(OutfitRankRulesTest, SettingRanks)
{
    // The ranks each actor may give a target: bit r for rank r.
    const auto allowed = [](int32_t actorId, int32_t actorRank, int32_t targetId, int32_t targetRank) {
        // Packing the answers into one number checks the refused ranks together with the allowed
        // ones: ranks 4 and 5 alone give 16 + 32 = 48.
        int bits = 0;
        for (int32_t rank = 0; rank < 8; ++rank)
            bits |= CanSetRank(actorId, actorRank, targetId, targetRank, rank) ? 1 << rank : 0;
        return bits;
    };
    EXPECT_EQ(allowed(10, 7, 20, 3), 0xff & ~(1 << 3)); // the leader: every rank but 3
    // An officer can only raise, and only to below his own rank: rank 6 may give a rank 3 member 4
    // or 5, but not 6, nor 3 or less.
    EXPECT_EQ(allowed(10, 6, 20, 3), (1 << 4) | (1 << 5));
    EXPECT_EQ(allowed(10, 5, 20, 2), (1 << 3) | (1 << 4));
    EXPECT_EQ(allowed(10, 3, 20, 1), 0);
    EXPECT_EQ(allowed(10, 7, 10, 3), 0); // never oneself
    EXPECT_EQ(allowed(10, 7, 0, 3), 0);
}

TEST(OutfitRankRulesTest, LeavingAndTheLeadersRights)
{
    EXPECT_FALSE(CanLeaveOutfit(10, 7));
    EXPECT_FALSE(CanLeaveOutfit(0, 3));
    EXPECT_TRUE(CanLeaveOutfit(10, 6));
    // Inviting does not need an actor id, whereas leaving with id 0 is refused above.
    EXPECT_TRUE(CanInviteToOutfit(0, 4));
    EXPECT_FALSE(CanInviteToOutfit(10, 3));
    // The right to invite has an upper bound too: it starts at rank 4, but rank 8 does not have
    // it.
    EXPECT_FALSE(CanInviteToOutfit(10, 8));
    // A decal needs both the leader's rank and 1,000,000 points; exactly that many is enough, and
    // no amount makes up for a lower rank.
    EXPECT_TRUE(CanSetOutfitDecal(10, 7, 1000000));
    EXPECT_FALSE(CanSetOutfitDecal(10, 7, 999999));
    EXPECT_FALSE(CanSetOutfitDecal(10, 6, 4000000000u));
    EXPECT_TRUE(CanEditOutfitTitles(10, 7));
    EXPECT_FALSE(CanEditOutfitMessage(10, 6));
}

class OutfitRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old timer is destroyed first so that the next Timer::Instance() is made on the fake
        // clock.
        Timer::Destroy();
        Timer::SetInstanceClock(&clock);
    }
    void TearDown() override
    {
        // The timer goes before its clock is withdrawn, because the clock is a member of this
        // fixture and dies with it.
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
    }
    PlayerOutfitMember* Member(Outfit& outfit, int32_t id)
    {
        // The constructor enters the member into the outfit, which then owns it. Callers keep the
        // pointer only for checks, or delete it to make the member leave.
        auto* member = new PlayerOutfitMember(&outfit);
        member->SetId(id);
        return member;
    }

    testkit::FakeTimerClock clock;
};

TEST_F(OutfitRecordsTest, TheRegistryStopsAt2500AndRefusesAUsedId)
{
    OutfitRegistry registry;
    // Declared after the registry so that the outfits are destroyed first and leave it. The
    // registry deletes whatever it still holds, which would free them twice.
    std::vector<std::unique_ptr<Outfit>> outfits;
    for (int32_t id = 1; id <= 2500; ++id) {
        outfits.push_back(std::make_unique<Outfit>());
        ASSERT_TRUE(registry.Register(outfits.back().get(), id));
    }
    // Full: the outfit stays in the registry it was in, under its id.
    OutfitRegistry other;
    PlayerOutfit extra(&other, 9000);
    EXPECT_FALSE(registry.Register(&extra, 9001));
    EXPECT_EQ(extra.GetRegistry(), &other);
    EXPECT_EQ(extra.GetId(), 9000);
    outfits.pop_back(); // id 2500 leaves as it is deleted
    EXPECT_EQ(registry.FindById(2500), nullptr);

    // A used id: the outfit left its registry for the attempt and is in none.
    EXPECT_FALSE(registry.Register(&extra, 7));
    EXPECT_EQ(extra.GetRegistry(), nullptr);
    EXPECT_EQ(extra.GetId(), 0);
    EXPECT_EQ(other.FindById(9000), nullptr);
    // This works because deleting outfit 2500 freed both a place under the cap and the id.
    EXPECT_TRUE(registry.Register(&extra, 2500));
    EXPECT_TRUE(registry.Register(&extra, 3)); // already entered: stays under its id
    EXPECT_EQ(extra.GetId(), 2500);

    outfits[4]->SetName(u"Fifth");
    EXPECT_EQ(registry.FindByName(u"Fifth"), outfits[4].get());
    // Outfit names are looked up with case, unlike member names.
    EXPECT_EQ(registry.FindByName(u"fifth"), nullptr);
    // Index 4 holds id 5, since the ids started at 1. The change moves the registry entry along,
    // so the old id finds nothing.
    outfits[4]->ChangeId(6000);
    EXPECT_EQ(registry.FindById(5), nullptr);
    EXPECT_EQ(registry.FindById(6000), outfits[4].get());
    EXPECT_TRUE(registry.Unregister(&extra));
    EXPECT_FALSE(registry.Unregister(&extra));
}

TEST_F(OutfitRecordsTest, TheRegistryDeletesWhatItStillHolds)
{
    auto registry = std::make_unique<OutfitRegistry>();
    auto* outfit = new PlayerOutfit(registry.get(), 4);
    Member(*outfit, 1);
    EXPECT_EQ(OutfitRegistry::Instance(), registry.get());
    registry.reset(); // deletes the outfit and its member (the leak checker would tell)
    EXPECT_EQ(OutfitRegistry::Instance(), nullptr);
}

TEST_F(OutfitRecordsTest, AFourthMemberTakesTheEmptiedSlot)
{
    Outfit outfit;
    PlayerOutfitMember* first = Member(outfit, 1);
    PlayerOutfitMember* second = Member(outfit, 2);
    Member(outfit, 3);
    // The member is selected before it is deleted, to show that the outfit clears its selection
    // and keeps no dangling pointer.
    outfit.SetSelectedMember(second);
    delete second;
    EXPECT_EQ(outfit.GetSelectedMember(), nullptr);
    EXPECT_EQ(outfit.GetMember(1), nullptr);
    PlayerOutfitMember* fourth = Member(outfit, 4);
    // Deleting a member leaves a hole and does not shift the others. The next member fills that
    // hole, so the slot count stays at 3.
    EXPECT_EQ(fourth->GetSlot(), 1);
    EXPECT_EQ(outfit.GetMemberCount(), 3);
    EXPECT_EQ(outfit.GetSlotCount(), 3);
    EXPECT_EQ(outfit.FindMember(4), fourth);

    // A swap updates both slots; a member of another outfit neither moves nor leaves.
    EXPECT_TRUE(outfit.MoveMember(first, 2));
    EXPECT_EQ(outfit.GetMember(2), first);
    EXPECT_EQ(outfit.GetMember(0)->GetId(), 3);
    EXPECT_EQ(outfit.GetMember(0)->GetSlot(), 0);
    // With three slots the last index is 2, so a move cannot create a new slot.
    EXPECT_FALSE(outfit.MoveMember(first, 3));
    Outfit other;
    PlayerOutfitMember* stranger = Member(other, 9);
    EXPECT_FALSE(outfit.RemoveMember(stranger));
    EXPECT_FALSE(outfit.MoveMember(stranger, 0));
    // Joining here takes it out of the other outfit.
    EXPECT_TRUE(outfit.AddMember(stranger));
    EXPECT_EQ(other.GetMemberCount(), 0);
    EXPECT_EQ(other.GetMember(0), nullptr);
    // Slots 0 to 2 are taken, so the newcomer gets a new one at the end.
    EXPECT_EQ(stranger->GetSlot(), 3);
    EXPECT_EQ(outfit.CountAcceptedMembers(), 0);
}

TEST_F(OutfitRecordsTest, NamesCompareIgnoringTheCaseOfAToZOnly)
{
    Outfit outfit;
    Member(outfit, 1)->SetName(u"\u00e9mile Zed");
    EXPECT_NE(outfit.FindMemberByName(u"\u00e9MILE zed"), nullptr);
    // Only A to Z are folded, so the accented capital does not match its small letter.
    EXPECT_EQ(outfit.FindMemberByName(u"\u00c9mile Zed"), nullptr);
    EXPECT_EQ(outfit.FindMemberByName(u"mile Zed"), nullptr);
}

TEST_F(OutfitRecordsTest, PointsClampAndDeadlinesWrap)
{
    Outfit outfit;
    outfit.SetPoints(4000000000u);
    EXPECT_EQ(outfit.GetPoints(), 1000000000u);
    outfit.SetPoints(999999999u);
    // The sum is 4,999,999,999, more than 32 bits hold. Added without care it would wrap to
    // 705,032,703, which lies below the cap and would pass unnoticed.
    outfit.AddPoints(4000000000u);
    EXPECT_EQ(outfit.GetPoints(), 1000000000u);

    // The deadline lies across the wrap of the 32-bit millisecond clock.
    Timer::Instance()->SetMilliseconds(0xFFFFFF00u);
    // 0xFFFFFF00 + 0x200 wraps to a deadline of 0x100. A plain comparison of now with the deadline
    // would call it expired at once.
    outfit.SetCreationRemaining(0x200);
    EXPECT_FALSE(outfit.IsCreationExpired());
    Timer::Instance()->SetMilliseconds(0x80);
    EXPECT_EQ(outfit.GetCreationRemaining(), 0x80u);
    Timer::Instance()->SetMilliseconds(0x100);
    // The deadline itself already counts as expired, and the remaining time stays at 0 and does
    // not wrap below it.
    EXPECT_TRUE(outfit.IsCreationExpired());
    EXPECT_EQ(outfit.GetCreationRemaining(), 0u);
    // The clock still stands at the deadline, so only the created state can turn the answer.
    outfit.SetCreated();
    EXPECT_FALSE(outfit.IsCreationExpired());

    PlayerOutfitMember member;
    // Accepted first, so that the call below is a real change back to pending and starts a new
    // invitation period.
    member.SetAccepted(true);
    Timer::Instance()->SetMilliseconds(1000);
    member.SetAccepted(false); // a pending invitee again: five minutes from now
    EXPECT_EQ(member.GetInvitationRemaining(), 300000u);
}

TEST_F(OutfitRecordsTest, SecondsOfflineCountFromTheCalendar)
{
    PlayerOutfitMember member;
    EXPECT_EQ(member.GetSecondsOffline(), 0u);
    const auto now = static_cast<uint32_t>(Timer::Instance()->GetCalendarTime());
    member.SetLastOnline(now - 90000);
    EXPECT_EQ(member.GetSecondsOffline(), 90000u);
    member.SetLastOnline(now + 50); // ahead of the clock
    // The unsigned difference would be 4,294,967,246 seconds, so a time ahead of the clock has to
    // be caught and given as 0.
    EXPECT_EQ(member.GetSecondsOffline(), 0u);
}

TEST_F(OutfitRecordsTest, MemberRulesActAsTheMember)
{
    Outfit outfit;
    PlayerOutfitMember* officer = Member(outfit, 10);
    officer->SetRank(5);
    PlayerOutfitMember* low = Member(outfit, 20);
    low->SetRank(2);
    EXPECT_TRUE(officer->CanKick(low));
    EXPECT_FALSE(officer->CanKick(nullptr));
    EXPECT_TRUE(officer->CanSetRank(low, 4));
    // An officer may not give his own rank, so 4 is the highest that rank 5 can hand out.
    EXPECT_FALSE(officer->CanSetRank(low, 5));
    EXPECT_TRUE(officer->IsOfficer());
    EXPECT_FALSE(officer->IsLeader());
    officer->SetRank(7);
    // The rank is now enough, but the outfit has no points yet; both are needed.
    EXPECT_FALSE(officer->CanSetDecal());
    outfit.SetPoints(1000000);
    EXPECT_TRUE(officer->CanSetDecal());
    PlayerOutfitMember loose;
    loose.SetRank(7);
    // Rank 7 alone makes no leader: without an outfit the member has none of the leader's rights.
    EXPECT_FALSE(loose.IsLeader());
    EXPECT_FALSE(loose.CanSetDecal());
}

} // namespace
