// The hacked and hacking states on a real owner, the start of a cloak, and the texts of the hack actions.
#include "game_objects/model/GOS_IsHacked.h"
#include "game_objects/model/GOS_IsHacking.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/HackRules.h"
#include "support/ObjectModelFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testkit::ObjectModelTest;

class HackStatesTest : public ObjectModelTest {
protected:
    // Initialised in the member declarations, which works because the base fixture, and with it
    // the manager, is constructed first.
    GameObject* crate = manager->Create("crate", 8);
    GameObject* thing = manager->Create("thing", 9);
};

TEST_F(HackStatesTest, AHackedStateReportsItsTimeAndEndsWhenItIsUp)
{
    struct Row {
        float duration;
        int32_t reportAfterFive; // the progress after updates of 5 s and 0 s
        bool endsAtTen;          // ended by the update at which 10 s have passed
    };
    const Row rows[] = {
        {GOS_IsHacked::kUnlimited, 0, false},
        {10.0f, 50, true},
        {20.0f, 25, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.duration);
        // The unlimited hack of the first row is still there when the second row adds its own. The
        // 50 read in that row shows that the new state takes over.
        crate->mStates.AddState(new GOS_IsHacked(crate, 5, 1, row.duration));
        EXPECT_TRUE(crate->mStates.Update(5.0f));
        // The end is tested against the time before the current update. This call sees 5 s and
        // keeps the 10 s hack, with progress 5 / 10 = 50; the update of 0 s then sees 10 s and
        // ends it.
        EXPECT_TRUE(crate->mStates.Update(5.0f));
        EXPECT_EQ(crate->mStates.GetState(kStateHacked)->GetProgress(), row.reportAfterFive);
        crate->mStates.Update(0.0f);
        EXPECT_EQ(crate->IsHacked(), !row.endsAtTen);
    }

    // A hack of no time is over at once.
    crate->mStates.AddState(new GOS_IsHacked(crate, 5, 1, 0.0f));
    crate->mStates.Update(0.0f);
    EXPECT_FALSE(crate->IsHacked());
}

TEST_F(HackStatesTest, StatesCarryTheirIdsAndFields)
{
    auto* hacked = new GOS_IsHacked(crate, 5, 2, 30.0f);
    crate->mStates.AddState(hacked);
    EXPECT_EQ(hacked->GetId(), kStateHacked);
    EXPECT_EQ(std::string(hacked->GetName()), "GameObjectState::GOS_IsHacked");
    EXPECT_EQ(hacked->GetHackerGuid(), 5);
    EXPECT_EQ(hacked->GetHackingEmpire(), 2);
    // The crate given to the constructor is the related object.
    EXPECT_TRUE(hacked->HasRelatedObject(crate));

    auto* hacking = new GOS_IsHacking;
    thing->mStates.AddState(hacking);
    EXPECT_EQ(hacking->GetId(), kStateHacking);
    EXPECT_EQ(std::string(hacking->GetName()), "GameObjectState::GOS_IsHacking");
    // -1 marks a duration that has not been set, as distinct from 0, which is a hack of no time.
    EXPECT_EQ(hacking->duration, -1);
}

TEST_F(HackStatesTest, ACloakStartsOnlyOnAClassThatCanCloakAndOnlyOnce)
{
    crate->StartCloaking(true);
    // The argument of StartCloaking is kept as the state's flag, so the flag tells which of the
    // two calls made the running cloak.
    ASSERT_TRUE(crate->IsCloaking());
    EXPECT_TRUE(crate->mStates.GetState(kStateCloaking)->GetFlag());
    crate->StartCloaking(false);
    EXPECT_TRUE(crate->mStates.GetState(kStateCloaking)->GetFlag()) << "the running cloak stays";

    // The definition of "thing" doesn't allow cloaking, so the call does nothing.
    thing->StartCloaking(false);
    EXPECT_FALSE(thing->IsCloaking());
}

TEST(HackActionTexts, CodesOutsideTheTableNameAnInvalidHack)
{
    struct Row {
        int32_t code;
        const char* text;
        const char* verb;
    };
    // Codes on both sides of the table fall back to the invalid texts, -3 included, although
    // GetHackAction returns it. Text and verb are separate entries: those of 8 and 12 are not the
    // text with "Action" added.
    const Row rows[] = {
        {-4, "@HackInvalid", "@HackInvalidAction"},
        {-3, "@HackInvalid", "@HackInvalidAction"},
        {-1, "@HackCancel", "@HackCancelAction"},
        {3, "@HackAccessTerminal", "@HackAccessTerminalAction"},
        {8, "@HackClientIFF", "@HackPurgeClientIFFAction"},
        {12, "@HackLocker", "@HackLockering"},
        {13, "@HackInvalid", "@HackInvalidAction"},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(GetHackActionText(row.code), row.text) << row.code;
        EXPECT_STREQ(GetHackActionVerb(row.code), row.verb) << row.code;
    }
}

} // namespace
