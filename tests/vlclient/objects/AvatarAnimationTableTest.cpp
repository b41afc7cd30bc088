// The soldier's 359 animation slots by name, and their binding to a body's animation system when the body is
// built.
#include "vlclient/objects/AvatarAnimationTable.h"

#include "game_objects/model/Avatar.h"
#include "vlclient/objects/ClientAvatar.h"

#include "support/ClientAvatarFixture.h"
#include "support/ManagerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace Slot = AvatarAnimationTable;

// Checks the table that gives each animation slot its name, first by plain lookup and then through
// the binding that hands the names to an engine animation system. The binding tests build an
// avatar on a recording engine and compare the slots it received with the table; the last test
// goes the whole way through a definition, a manager and one frame. The literal names in the first
// test matter, because the binding test takes its expected names from the same table and could not
// notice a wrong one.
TEST(AvatarAnimationTableTest, SlotsCarryTheNamesOfTheirRows)
{
    const std::pair<int32_t, const char*> cases[] = {
        {10, "base_charge"},
        {13, "base_stinky"},
        {29, "emote_base_ncsalute"},
        {35, "emote_base_yes"},
        {36, "pistol_charge"},
        {81, "emote_rifle_ncsalute"},
        {113, "emote_low_yes"},
        {114, "base"},
        {115, "base_crouch"},
        {122, "autorunforward_base"},
        {141, "jumpup_base"},
        {143, "jumpdown_base"},
        {144, "r_bail_idle"},
        {146, "base_fire"},
        {147, "rifle"},
        {155, "walkbackward_rifle"},
        {173, "jumpup_rifle"},
        {175, "jumpdown_rifle"},
        {176, "holster_rifle_right"},
        {180, "reload_rifle"},
        {182, "rifle_fire_crouch"},
        {183, "pistol"},
        {209, "jumpup_pistol"},
        {218, "pistol_fire_crouch"},
        {220, "low_crouch"},
        {245, "jumpup_low"},
        {254, "low_fire_crouch"},
        {255, "mini_chaingun"},
        {258, "equip_knife_crouch"},
        {269, "knife_run_fire3"},
        {274, "grenade_run_fire1_end"},
        {278, "grenade_run_fire1_idle"},
        {285, "jumpthrust_backward"},
        {286, "pain01_base"},
        {289, "pain01_low"},
        {292, "pain01_rifle"},
        {300, "pain03_lockdown"},
        {301, "death01_base"},
        {306, "death01_base_crouch"},
        {316, "death01_pistol_crouch"},
        {340, "death05_low_crouch"},
        {343, "death03_lockdown"},
        {345, "gettinghit_back"},
        {347, "pain01_pistol_crouch"},
        {358, "pain03_low_crouch"},
    };
    for (const auto& [index, name] : cases)
        EXPECT_STREQ(Slot::NameAt(index).Text(), name) << index;
    // These are the edges and gaps: -1 and 359 lie just outside the range, 0 and 9 belong to the
    // unnamed head, and 346 is a hole near the end. Each must give the default name and count as
    // unbound.
    for (int32_t index : {-1, 0, 9, 346, 359}) {
        EXPECT_EQ(Slot::NameAt(index), InternedName()) << index;
        EXPECT_FALSE(Slot::IsBound(index)) << index;
    }
}

TEST(AvatarAnimationTableTest, EveryBoundSlotHasADistinctName)
{
    std::vector<InternedName> seen;
    for (int32_t index = 0; index < Slot::kSlotCount; ++index) {
        EXPECT_EQ(Slot::IsBound(index), Slot::NameAt(index) != InternedName()) << index;
        if (!Slot::IsBound(index))
            continue;
        // Pistols reuse the low pain names; every other name is its slot's own.
        const std::string name = Slot::NameAt(index).Text();
        // rfind with position 0 matches only at the start, so this skips "pain01_low" and
        // "pain03_low_crouch" but keeps "emote_low_yes". Skipped names are not added to seen
        // either.
        if (name.rfind("pain0", 0) == 0 && name.find("_low") != std::string::npos)
            continue;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), Slot::NameAt(index)), 0) << index << " " << name;
        seen.push_back(Slot::NameAt(index));
    }
}

class AvatarAnimationBindingTest : public testing::Test, public testkit::ClientAvatarFixture {};

TEST_F(AvatarAnimationBindingTest, BuildingTheBodyBindsSlotsTenToTheEndInOrder)
{
    testkit::OpenClientAvatar& avatar = Make();
    avatar.GiveMeshes({Handle("body")});
    ASSERT_TRUE(avatar.BuildAnimationSystem());
    const std::string system = host.engine.NameOf(avatar.m_animationSystem);
    // The reservation covers the full 359 although fewer slots are bound, since slots keep their
    // table index and the highest one is 358.
    EXPECT_TRUE(host.engine.Saw("ReserveAnimIndex " + system + " 359")) << system;
    // Indexes 10 to 358 are 349 slots; without 346 that leaves 348, the count the manager test
    // expects.
    std::vector<std::pair<int32_t, std::string>> expected;
    for (int32_t index = 10; index < 359; ++index)
        if (index != 346)
            expected.emplace_back(index, Slot::NameAt(index).Text());
    // Comparing whole vectors also proves the order and that no extra slot was bound.
    EXPECT_EQ(host.engine.boundSlots, expected);
}

TEST_F(AvatarAnimationBindingTest, ANullSystemBindsNothing)
{
    testkit::OpenClientAvatar& avatar = Make();
    avatar.BindAnimationTable(nullptr);
    // An empty journal means that not even the reservation was sent.
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(host.engine.boundSlots.empty());
}

// The way a soldier comes into the world: the manager makes it, its body loads, the body's system is bound,
// and the manager's frame starts "base".
class AvatarAnimationManagerTest : public testing::Test, public testkit::ManagerFixture {
protected:
    void SetUp() override
    {
        definitions.Define("soldier").Set("type", "avatar");
        manager = std::make_unique<ClientGameObjectManager>();
        host.manager = manager.get();
        manager->SetDefinitionSets(&definitions.Database(), &global.Database());
        // A fatal failure here keeps the test body from running, so the test never works with a
        // half-started manager.
        ASSERT_TRUE(manager->Initialize());
    }

    testkit::FakeClientAvatarHost avatarHost;
};

TEST_F(AvatarAnimationManagerTest, ASoldierOfTheManagerIsBoundAndStandsInBase)
{
    GameObject* soldier = manager->CreateGameObject(InternedName("soldier"), 7, 0);
    ASSERT_NE(soldier, nullptr);
    auto* avatar = dynamic_cast<ClientAvatar*>(soldier->mClientObject);
    ASSERT_NE(avatar, nullptr);
    // The test never asks for a body itself, so these bindings show that creating the object is
    // enough.
    ASSERT_EQ(engine.boundSlots.size(), 348u);
    EXPECT_EQ(engine.boundSlots.front().second, "base_charge");
    EXPECT_EQ(engine.boundSlots.back().second, "pain03_low_crouch");
    avatar->SetClientFlags(ClientGameObject::kFlagDrawn, true);
    // One frame of a tenth of a second is as long as the wait between movement choices, so a
    // single update both chooses and starts slot 114.
    manager->Update(0.1f);
    EXPECT_EQ(avatar->GetCurrentAnimation(), 114);
    // The empire is set after creation and still decides the salute, so it is read when the emote
    // plays.
    soldier->mEmpire = GameObject::kEmpireTR;
    EXPECT_TRUE(avatar->PlayEmote(18));
    EXPECT_EQ(avatar->GetCurrentAnimation(), 30) << "a TR soldier's salute";
}

} // namespace
