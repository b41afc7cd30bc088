// The detection, guiding, experience search and training states on the frame update and the hand-driven
// clock: when they end, the marker they leave on a guided object, which objects the search reports, and the
// object's operations that set detection and training mode.
#include "game_objects/model/SimpleObjectStates.h"

#include "game_objects/model/Avatar.h"
#include "support/AvatarFixture.h"
#include "support/NamePrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

class SimpleObjectStatesTest : public testkit::AvatarTestBase {
protected:
    // Runs the owner's states for the frames, each of the given length; the frames until the set has no
    // state running, or -1 when they all still run.
    int RunFrames(GameObject* owner, int frames, float seconds)
    {
        for (int frame = 1; frame <= frames; ++frame) {
            if (!owner->mStates.Update(seconds))
                return frame;
        }
        return -1;
    }
    // The progress values that the journal holds for the state.
    std::vector<int> Progress(int stateId) const
    {
        std::vector<int> values;
        const std::string prefix = "state=" + std::to_string(stateId) + " value=";
        for (const std::string& line : journal.Lines()) {
            const size_t at = line.find(prefix);
            if (line.rfind("L 28 ", 0) == 0 && at != std::string::npos)
                values.push_back(std::stoi(line.substr(at + prefix.size())));
        }
        return values;
    }
};

TEST_F(SimpleObjectStatesTest, DetectionEndsWhenItsDurationHasPassed)
{
    GameObject* crate = manager->Create("crate", 5);
    GameObjectState* state = crate->SetDetected(9, 2.0f);
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(crate->IsDetected());
    EXPECT_EQ(static_cast<GOS_IsDetected*>(state)->GetDetectorGuid(), 9);
    EXPECT_STREQ(state->GetName(), "GameObjectState::GOS_IsDetected");
    // Half-second frames: 0, 25, 50, 75, 100 percent; the frame that reports 100 ends it.
    EXPECT_EQ(RunFrames(crate, 10, 0.5f), 5);
    EXPECT_EQ(Progress(kStateDetected), (std::vector<int>{0, 25, 50, 75, 100}));
    EXPECT_FALSE(crate->IsDetected());

    // Detections under half a second round to 0 seconds and end at the first look, at 100 percent.
    journal.Clear();
    crate->SetDetected(9, 0.4f);
    EXPECT_EQ(static_cast<GOS_IsDetected*>(crate->mStates.GetState(kStateDetected))->GetDuration(), 0);
    EXPECT_EQ(RunFrames(crate, 3, 0.1f), 1);
    EXPECT_EQ(Progress(kStateDetected), (std::vector<int>{100}));
}

TEST_F(SimpleObjectStatesTest, AnUnlimitedDetectionRunsOnAndRestartsWhenSetAgain)
{
    GameObject* crate = manager->Create("crate", 5);
    GameObjectState* state = crate->SetDetected(9, -1.0f);
    EXPECT_EQ(RunFrames(crate, 50, 10.0f), -1);
    EXPECT_EQ(state->GetElapsed(), 500.0f);
    EXPECT_TRUE(Progress(kStateDetected).empty());

    // Setting it again keeps the state (and its duration) and restarts its time.
    journal.Clear();
    EXPECT_EQ(crate->SetDetected(12, 3.0f), state);
    EXPECT_EQ(state->GetElapsed(), 0.0f);
    EXPECT_EQ(static_cast<GOS_IsDetected*>(state)->GetDuration(), -1);
    EXPECT_TRUE(journal.Lines().empty());
}

TEST_F(SimpleObjectStatesTest, GuidingMarksTheGuidedObjectWhileItLasts)
{
    Avatar* avatar = MakeAvatar();
    GameObject* missile = manager->Create("thing", 6);
    avatar->mStates.AddState(new GOS_IsGuiding(missile));
    EXPECT_TRUE(missile->mStates.IsPresent(kStateGuided));
    EXPECT_TRUE(avatar->mStates.GetState(kStateGuiding)->HasRelatedObject(missile));

    avatar->mStates.RemoveState(kStateGuiding);
    EXPECT_FALSE(missile->mStates.IsPresent(kStateGuided));

    // A guided object that goes takes the guiding state with it.
    avatar->mStates.AddState(new GOS_IsGuiding(missile));
    manager->DestroyGameObject(missile, true);
    manager->Update();
    EXPECT_FALSE(avatar->mStates.IsPresent(kStateGuiding));
}

TEST_F(SimpleObjectStatesTest, TrainingModeIsHeldByItsState)
{
    GameObject* crate = manager->Create("crate", 5);
    EXPECT_EQ(crate->GetTrainingMode(), 0);
    GameObjectState* state = crate->SetTrainingMode(2);
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(crate->IsTraining());
    EXPECT_EQ(crate->GetTrainingMode(), 2);

    journal.Clear();
    EXPECT_EQ(crate->SetTrainingMode(3), state); // changed in place, no event
    EXPECT_EQ(crate->GetTrainingMode(), 3);
    EXPECT_TRUE(journal.Lines().empty());

    EXPECT_EQ(crate->SetTrainingMode(0), nullptr);
    EXPECT_FALSE(crate->IsTraining());
    EXPECT_EQ(crate->GetTrainingMode(), 0);
    EXPECT_EQ(Strings(journal.Lines()), (Strings{"L 27 #5 state=16 removed"}));
}

TEST_F(SimpleObjectStatesTest, TheSearchReportsNewEventsOfObjectsInRangeAfterItsInterval)
{
    // trmdef searches every 500 ms within 20 units.
    Avatar* avatar = MakeAvatar("trmdef");
    auto place = [this](const char* className, uint16_t guid, float x) {
        GameObject* object = manager->Create(className, guid);
        object->SetPosition({x, 0.0f, 0.0f});
        return object;
    };
    place("beacon", 31, 4.0f);         // within its xp_distance of 5
    place("beacon", 32, 6.0f);         // the same event, farther
    place("far_beacon", 33, 19.0f);    // no xp_distance
    place("far_beacon", 34, 21.0f);    // out of range
    place("use_beacon", 35, 1.0f);     // only on use
    place("generic_beacon", 36, 1.0f); // type code 0
    GameObject* dead = place("beacon", 37, 4.5f);
    dead->SetHealth(0.0f);
    avatar->MarkXpEventSeen(InternedName("saw_generic"));

    avatar->mStates.AddState(new GOS_InfoSearch);
    journal.Clear();
    // Frames of 0.2 s: the first search comes once more than 0.5 s have passed since the start.
    EXPECT_EQ(RunFrames(avatar, 3, 0.2f), -1);
    EXPECT_TRUE(journal.Lines().empty());
    EXPECT_EQ(RunFrames(avatar, 1, 0.2f), -1);
    EXPECT_EQ(Strings(journal.Lines()),
              (Strings{"L 77 #20 names=saw_beacon subject=#31", "L 28 #20 state=13 value=1",
                       "L 77 #20 names=saw_far_beacon subject=#33", "L 28 #20 state=13 value=1"}));

    // Events met are not reported again, at the next search 0.6 s after the first; an event forgotten is,
    // with the nearest object that carries it, at the search after that.
    journal.Clear();
    place("far_beacon", 38, 2.0f);
    EXPECT_EQ(RunFrames(avatar, 3, 0.2f), -1);
    EXPECT_TRUE(journal.Lines().empty());
    place("beacon", 39, 1.0f);
    avatar->mFirstTimeEvents.erase(InternedName("saw_beacon"));
    EXPECT_EQ(RunFrames(avatar, 2, 0.2f), -1);
    EXPECT_TRUE(journal.Lines().empty());
    EXPECT_EQ(RunFrames(avatar, 1, 0.2f), -1);
    EXPECT_EQ(Strings(journal.Lines()),
              (Strings{"L 77 #20 names=saw_beacon subject=#39", "L 28 #20 state=13 value=1"}));
}

} // namespace
