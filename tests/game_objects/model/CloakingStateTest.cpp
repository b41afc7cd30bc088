// The cloak state on objects made by the object manager: its level climbing halfway to the speed's target
// each update, fade-in steps, damage keeping it down, disturbance, the reduced target and forced reports;
// the speed factor's limits; and the avatar's personal shield holding its cloak as it is.
#include "game_objects/model/GOS_IsCloaking.h"

#include "game_objects/model/Avatar.h"
#include "support/AvatarFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

constexpr int32_t kPersonalShield = 5;

class CloakingStateTest : public testkit::AvatarTestBase {
protected:
    // A cloaking crate (guid 30, 250 health), the journal cleared.
    GOS_IsCloaking* CloakedCrate(bool disturbed = false)
    {
        crate = manager->Create("crate", 30);
        crate->StartCloaking(disturbed);
        journal.Clear();
        return static_cast<GOS_IsCloaking*>(crate->mStates.GetState(kStateCloaking));
    }
    // The levels the state reported since the journal was cleared.
    std::vector<int> Reports() const
    {
        std::vector<int> levels;
        for (const std::string& line : Lines()) {
            const std::string prefix = "28 #30 state=7 value=";
            if (line.rfind(prefix, 0) == 0)
                levels.push_back(std::stoi(line.substr(prefix.size())));
        }
        return levels;
    }

    GameObject* crate = nullptr;
};

TEST_F(CloakingStateTest, TheLevelClimbsHalfwayToItsTargetAndFadesInAgain)
{
    GOS_IsCloaking* cloak = CloakedCrate();
    ASSERT_NE(cloak, nullptr);
    EXPECT_STREQ(cloak->GetName(), "GameObjectState::GOS_IsCloaking");
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(cloak->Update(0.1f));
    // The halving rounds down: the level settles one below the target 50, reported once.
    EXPECT_EQ(Reports(), (std::vector<int>{25, 37, 43, 46, 48, 49}));
    EXPECT_EQ(crate->GetCloakingProgress(), 49);
    EXPECT_FLOAT_EQ(cloak->GetLevelFraction(), 0.49f);

    journal.Clear();
    cloak->AddFadeInStep();
    cloak->Update(0.1f);
    EXPECT_TRUE(cloak->IsFadingIn());
    cloak->Update(0.1f);
    EXPECT_FALSE(cloak->IsFadingIn());
    EXPECT_EQ(Reports(), (std::vector<int>{24, 37}));

    // A reduced cloak aims 25 lower; a forced report repeats an unchanged level.
    journal.Clear();
    cloak->SetReduced(true);
    for (int i = 0; i < 6; ++i)
        cloak->Update(0.1f);
    EXPECT_EQ(cloak->GetLevel(), 25);
    journal.Clear();
    cloak->ForceReport();
    cloak->Update(0.1f);
    cloak->Update(0.1f);
    EXPECT_EQ(Reports(), (std::vector<int>{25}));
}

TEST_F(CloakingStateTest, DamageKeepsTheCloakDown)
{
    GOS_IsCloaking* cloak = CloakedCrate();
    for (int i = 0; i < 3; ++i)
        cloak->Update(0.1f);
    // 250 to 239.6 is 10.4 points: 10. An update of 0.25 s takes its step of 3 and one more off the delay.
    crate->SetHealth(239.6f);
    EXPECT_EQ(cloak->GetDamageDelay(), 10);
    crate->SetHealth(245.0f); // healing adds nothing
    EXPECT_EQ(cloak->GetDamageDelay(), 10);
    cloak->Update(0.25f);
    EXPECT_EQ(cloak->GetDamageDelay(), 6);
    EXPECT_EQ(cloak->GetLevel(), 21); // (43 + 0) >> 1
    cloak->Update(0.25f);
    cloak->Update(0.25f);
    EXPECT_EQ(cloak->GetDamageDelay(), 0);
    EXPECT_EQ(cloak->GetLevel(), 5);
    cloak->Update(0.25f);
    EXPECT_EQ(cloak->GetLevel(), 27);
}

TEST_F(CloakingStateTest, ADisturbedCloakClimbsByItsStepAlone)
{
    GOS_IsCloaking* cloak = CloakedCrate(true);
    cloak->Update(1.0f); // step 12: (0 + 12) >> 1
    EXPECT_EQ(cloak->GetLevel(), 6);
    cloak->Update(1.0f); // (6 + 18) >> 1
    EXPECT_EQ(cloak->GetLevel(), 12);
}

TEST_F(CloakingStateTest, SpeedFactorsAndSetLevels)
{
    GOS_IsCloaking* cloak = CloakedCrate();
    struct Case {
        float speed;
        float reference;
        float factor;
    };
    const Case cases[] = {{0.0f, 10.0f, 0.9999f},
                          {10.0f, 10.0f, 0.0001f},
                          {-25.0f, 10.0f, 0.0001f},
                          {-2.5f, 10.0f, 0.75f},
                          {3.0f, 0.0f, 0.0001f}};
    for (const Case& c : cases) {
        cloak->SetSpeedFactor(c.speed, c.reference);
        EXPECT_FLOAT_EQ(cloak->GetSpeedFactor(), c.factor) << c.speed << " " << c.reference;
    }

    crate->SetCloakingLevel(70);
    crate->SetCloakingLevel(70); // the last report is still the level before: reported again
    EXPECT_EQ(cloak->GetLevel(), 70);
    EXPECT_EQ(Reports(), (std::vector<int>{70, 70}));
}

TEST_F(CloakingStateTest, TheAvatarsPersonalShieldHoldsItsCloakAsItIs)
{
    Avatar* avatar = MakeAvatar("trmdef");
    avatar->SetArmorType(Avatar::kArmorStealth, 0);
    ASSERT_TRUE(avatar->CanCloak());
    avatar->SetImplantSlotCount(1);
    ASSERT_TRUE(avatar->SetImplant(0, kPersonalShield));
    ASSERT_TRUE(avatar->SetImplantEnabled(0, true));

    // Shield inactive: the toggle starts and ends the cloak.
    avatar->ToggleCloaking();
    EXPECT_TRUE(avatar->IsCloaking());
    avatar->ToggleCloaking();
    EXPECT_FALSE(avatar->IsCloaking());

    // Shield active: the toggle leaves things as they are, cloaked or not.
    ASSERT_TRUE(avatar->SetImplantActive(0, true));
    avatar->ToggleCloaking();
    EXPECT_FALSE(avatar->IsCloaking());
    avatar->StartCloaking(false);
    ASSERT_TRUE(avatar->IsCloaking());
    avatar->ToggleCloaking();
    EXPECT_TRUE(avatar->IsCloaking());

    // A plain marker of the cloaking id is no cloak: damage and levels pass it by.
    GameObject* marked = manager->Create("crate", 41);
    marked->mStates.SetState(kStateCloaking, true);
    EXPECT_EQ(GOS_IsCloaking::From(marked->mStates.GetState(kStateCloaking)), nullptr);
    marked->SetHealth(10.0f);
    marked->SetCloakingLevel(5);
    EXPECT_EQ(marked->GetCloakingProgress(), 0);

    // A plain object that can't cloak never starts.
    GameObject* thing = manager->Create("thing", 40);
    thing->ToggleCloaking();
    EXPECT_FALSE(thing->IsCloaking());
}

} // namespace
