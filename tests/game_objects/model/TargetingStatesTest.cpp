// The lock-on and automatic targeting states on the frame update: the lock phases and the switch time, the
// turret's aim, charge and shooting phases with the trigger, a bot's interpolated aim, and a vehicle's state
// stream that starts automatic targeting.
#include "game_objects/model/TargetingStates.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectManager.h"
#include "support/AvatarFixture.h"
#include "support/NamePrinter.h"
#include "utils/SinCosTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A turret-like object that records its trigger.
class TriggerRecorder : public GameObject {
public:
    using GameObject::GameObject;
    void SetTriggerPulled(bool pulled) override { triggers.push_back(pulled); }
    std::vector<bool> triggers;
};

class TargetingStatesTest : public testkit::AvatarTestBase {
protected:
    TargetingStatesTest()
    {
        BuildSinCosTables();
        definitions.Define("autogun")
            .Set("type", "generic")
            .Set("autofire_charge_duration", "250")
            .Set("autofire_shooting_duration", "550")
            .Set("autofire_orientation_duration", "250")
            .Set("autofire_damage_duration", "0")
            .Set("autofire_accuracy", "0.99");
        manager = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        manager->listener = &listener;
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

TEST_F(TargetingStatesTest, LockOnPhasesAndTheSwitchTime)
{
    GameObject* owner = manager->Create("thing", 5);
    GameObject* first = manager->Create("thing", 6);
    GameObject* second = manager->Create("crate", 7);
    auto* state = new GOS_IsTargeting;
    owner->mStates.AddState(state);
    state->UpdateTarget(first, 0.5f, 2.0f); // takes the target, still acquiring
    EXPECT_EQ(state->GetRelatedObject(), first);
    state->SetElapsed(0.4f);
    state->UpdateTarget(first, 0.5f, 2.0f);
    state->SetElapsed(0.6f);
    state->UpdateTarget(first, 0.5f, 2.0f); // acquired
    state->UpdateTarget(first, 0.5f, 2.0f); // locked
    state->UpdateTarget(first, 0.5f, 2.0f);
    state->SetElapsed(1.5f);
    state->UpdateTarget(second, 0.5f, 2.0f); // too soon to switch: still locked on the first
    EXPECT_EQ(state->GetRelatedObject(), first);
    EXPECT_EQ(state->GetElapsed(), 1.5f);
    state->SetElapsed(2.5f);
    state->UpdateTarget(second, 0.5f, 2.0f);
    EXPECT_EQ(state->GetRelatedObject(), second);
    EXPECT_EQ(Progress(kStateTargeting), (std::vector<int>{1, 4, 2, 3, 3, 3, 1}));
}

TEST_F(TargetingStatesTest, ATurretAimsChargesShootsAndPauses)
{
    GameObject* target = manager->Create("thing", 6);
    target->SetPosition(Vector3d{10.0f, 10.0f, 0.0f});
    TriggerRecorder owner(manager->GetGameObjectProperties(InternedName("autogun")), 5);
    auto* state = new GOS_IsAutoTargeting(6, manager.get());
    owner.mStates.AddState(state);
    EXPECT_EQ(state->GetRelatedObject(), target);

    // The aim snaps at once: yaw 45 degrees (2048) and no pitch for a target at the eye's height or below.
    owner.mStates.Update(0.1f);
    EXPECT_EQ(owner.mAimAngles.z, 2048);
    EXPECT_EQ(state->GetProgress(), GOS_IsAutoTargeting::kAiming);
    owner.mStates.Update(0.1f);
    owner.mStates.Update(0.1f);
    EXPECT_EQ(state->GetProgress(), GOS_IsAutoTargeting::kAiming); // 200 ms of the 250 ms orientation
    owner.mStates.Update(0.1f);
    EXPECT_EQ(state->GetProgress(), GOS_IsAutoTargeting::kCharging);
    for (int frame = 0; frame < 3; ++frame)
        owner.mStates.Update(0.1f);
    EXPECT_EQ(state->GetProgress(), GOS_IsAutoTargeting::kShooting); // the first update past 250 ms
    EXPECT_TRUE(owner.triggers.empty());
    for (int frame = 0; frame < 5; ++frame)
        owner.mStates.Update(0.1f);
    EXPECT_EQ(owner.triggers, std::vector<bool>(5, true)); // 100 to 500 ms
    owner.mStates.Update(0.1f);
    EXPECT_EQ(owner.triggers.back(), false);
    EXPECT_EQ(state->GetProgress(), GOS_IsAutoTargeting::kIdle);
    owner.mStates.Update(0.1f);
    EXPECT_EQ(state->GetProgress(), GOS_IsAutoTargeting::kAiming);

    // A hit with no damage duration goes straight back to shooting; a dead target ends the state, whose
    // destruction releases the trigger.
    state->OnDamaged(true);
    owner.mStates.Update(0.1f);
    EXPECT_EQ(state->GetProgress(), GOS_IsAutoTargeting::kShooting);
    owner.triggers.clear();
    target->SetHealth(0.0f);
    owner.mStates.Update(0.1f);
    EXPECT_FALSE(owner.IsAutoTargeting());
    EXPECT_EQ(owner.triggers, std::vector<bool>{false});
}

TEST_F(TargetingStatesTest, ABotTurnsTowardsItsTargetByTheTurnRate)
{
    Avatar* bot = MakeAvatar("avatar", 20);
    bot->mTypeCode = kGameObjectTypeAvatarBot; // the bot class is an avatar with this type code
    GameObject* target = manager->Create("thing", 6);
    target->SetPosition(Vector3d{0.0f, 100.0f, 0.0f}); // a quarter turn to the left
    bot->mStates.AddState(new GOS_IsAutoTargeting(6, manager.get()));
    // Turn rate 10 (the default) over 0.1 s blends 0.2777778 of the way from the current aim each frame.
    bot->mStates.Update(0.1f);
    const int32_t firstYaw = bot->mOrientation.z;
    EXPECT_GT(firstYaw, 0);
    EXPECT_LT(firstYaw, 4096);
    for (int frame = 0; frame < 40; ++frame)
        bot->mStates.Update(0.1f);
    EXPECT_NEAR(bot->mOrientation.z, 4096, 4);
    EXPECT_EQ(bot->mOrientation.x, 0);
}

TEST_F(TargetingStatesTest, TheGameObjectStartsAndStopsAutomaticTargeting)
{
    GameObject* owner = manager->Create("thing", 5);
    manager->Create("thing", 6);
    GameObjectState* state = owner->StartAutoTargeting(6);
    ASSERT_NE(state, nullptr);
    EXPECT_STREQ(state->GetName(), "GameObjectState::GOS_IsAutoTargeting");
    EXPECT_EQ(owner->GetAutoTargetGuid(), 6);
    owner->StartAutoTargeting(99); // replaces it; no object 99
    EXPECT_EQ(owner->GetAutoTargetGuid(), 0);
    EXPECT_FALSE(owner->mStates.Update(0.1f)); // without a target it ends
    EXPECT_FALSE(owner->IsAutoTargeting());
}

} // namespace
