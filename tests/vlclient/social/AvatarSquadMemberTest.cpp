// The squad member that follows its avatar: tracking by character id through finds, takeovers, destruction
// and deletion; the live and stored values; the speaking flash; and the overhead-map markers the squad
// manager places every frame, with the member made by the squad manager as the program makes it.
#include "../vehicles/support/VehicleFixture.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/OHI_UIOverlayImage.h"
#include "vlclient/social/AvatarSquadFactory.h"
#include "vlclient/social/AvatarSquadMember.h"
#include "vlclient/social/Squad.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class FakeSquadWorld : public AvatarSquadMember::World {
public:
    GameObjectManager* GetObjectManager() override { return manager; }
    GameObject* GetPlayerObject() override { return player; }
    int32_t GetPlayerZone() override { return 4; }
    HUDOverheadMap* GetOverheadMap() override { return map; }

    GameObjectManager* manager = nullptr;
    GameObject* player = nullptr;
    HUDOverheadMap* map = nullptr;
};

class AvatarSquadMemberTest : public testing::Test, public testkit::VehicleFixture {
protected:
    AvatarSquadMemberTest()
    {
        definitions.Define("trmdef").Set("type", "avatar");
        Start();
        world->manager = manager.get();
    }

    // A soldier carrying the character id, with its name, health and armour.
    Avatar& Soldier(uint32_t characterId, const char16_t* name, float health = 100.0f)
    {
        auto* avatar = static_cast<Avatar*>(Create("trmdef"));
        avatar->SetName(name);
        avatar->SetLinkedValue(characterId);
        avatar->SetHealth(health);
        avatar->SetPosition({10.0f, 20.0f, 0.0f});
        manager->Update(0.0f);
        return *avatar;
    }
    std::unique_ptr<AvatarSquadMember> Member(int32_t characterId)
    {
        auto member = std::make_unique<AvatarSquadMember>(world);
        member->SetCharacterId(characterId);
        return member;
    }

    std::shared_ptr<FakeSquadWorld> world = std::make_shared<FakeSquadWorld>();
};

TEST_F(AvatarSquadMemberTest, AMemberFollowsItsAvatarAndKeepsTheLastValuesWhenItGoes)
{
    Avatar& ann = Soldier(42, u"Ann", 50.0f);
    auto member = Member(42);
    const float found = AvatarSquadMember::HealthPercent(ann);
    EXPECT_EQ(member->GetTrackedAvatar(false), &ann);
    EXPECT_EQ(member->GetName(), u"Ann");
    EXPECT_EQ(member->GetZone(), 4) << "live: the player's zone";
    ann.SetPosition({30.0f, 40.0f, 1.0f});
    EXPECT_FLOAT_EQ(member->GetPosition()->x, 30.0f);
    ann.SetHealth(40.0f);
    EXPECT_FLOAT_EQ(member->GetHealth(), found) << "another player's health is the stored one";

    // Destroyed: still tracked, but not live; the values fall back to the copy made at destruction.
    ann.SetHealth(0.0f);
    manager->Update(0.0f);
    ASSERT_TRUE(ann.IsDestroyed());
    EXPECT_EQ(member->GetTrackedAvatar(false), &ann);
    EXPECT_EQ(member->GetTrackedAvatar(true), nullptr);
    EXPECT_FLOAT_EQ(member->GetPosition()->x, 30.0f);
    EXPECT_EQ(member->GetZone(), 0) << "the stored zone";

    // Deleted: no longer tracked, the name stays.
    manager->RemoveObject(&ann, true);
    manager->Update(0.1f);
    EXPECT_EQ(member->GetTrackedAvatar(false), nullptr);
    EXPECT_EQ(member->GetName(), u"Ann");
}

TEST_F(AvatarSquadMemberTest, ATakeoverMovesTrackingAtOnceAndTheSameIdSearchesNothing)
{
    Avatar& first = Soldier(42, u"Ann");
    auto member = Member(42);
    Avatar& second = Soldier(7, u"Bea");
    second.SetLinkedValue(42);
    manager->Update(0.0f);
    EXPECT_EQ(member->GetTrackedAvatar(false), &second);
    EXPECT_EQ(member->GetName(), u"Bea");

    // The same id again does not search: the first soldier is not found back.
    member->SetCharacterId(42);
    EXPECT_NE(member->GetTrackedAvatar(false), &first);
    EXPECT_EQ(member->GetTrackedAvatar(false), &second);
    // The id taken away ends the tracking.
    second.SetLinkedValue(8);
    manager->Update(0.0f);
    EXPECT_EQ(member->GetTrackedAvatar(false), nullptr);
    EXPECT_EQ(Member(0)->GetTrackedAvatar(false), nullptr) << "id 0 tracks nothing";
}

TEST_F(AvatarSquadMemberTest, ThePlayersOwnEntryReadsItsAvatarAndHidesItsMarkers)
{
    Avatar& me = Soldier(42, u"Me", 100.0f);
    me.SetMaxArmor(0.0f);
    world->player = &me;
    HUDOverheadMap map;
    world->map = &map;
    auto member = Member(42);
    me.SetHealth(25.0f);
    EXPECT_FLOAT_EQ(member->GetHealth(), AvatarSquadMember::HealthPercent(me));
    EXPECT_GT(member->GetHealth(), 0.0f);
    EXPECT_FLOAT_EQ(member->GetArmor(), 0.0f) << "an armour maximum of 0 gives 0";
    member->UpdateMapMarkers();
    for (OHI_UIOverlayObject* marker :
         {member->GetMemberMarker(), static_cast<OHI_UIOverlayObject*>(member->GetWaypointMarker()),
          static_cast<OHI_UIOverlayObject*>(member->GetTargetMarker())}) {
        EXPECT_FALSE(marker->IsShown());
        EXPECT_FALSE(marker->IsEnabled());
        EXPECT_EQ(marker->id, 42);
    }

    // Another player's member marker shows; its waypoint and target wait for an order.
    Soldier(9, u"Bea");
    auto other = Member(9);
    other->UpdateMapMarkers();
    EXPECT_TRUE(other->GetMemberMarker()->IsShown());
    EXPECT_FALSE(other->GetWaypointMarker()->IsShown());
    // Without the map window nothing is placed.
    world->map = nullptr;
    auto unplaced = Member(9);
    unplaced->UpdateMapMarkers();
    EXPECT_EQ(unplaced->GetMemberMarker()->id, 0);
}

TEST_F(AvatarSquadMemberTest, SpeakingFlashesTheMarkerAndSetsTheCountdown)
{
    auto member = Member(42);
    member->UpdateMapMarkers();
    EXPECT_EQ(member->GetMemberMarker()->GetStateColorValue(false).GetAnimation(), nullptr);
    member->MarkSpeaking();
    member->UpdateMapMarkers();
    EXPECT_TRUE(member->IsSpeaking());
    EXPECT_EQ(member->GetSpeakingCountdown(), ClientSquadMember::kSpeakingRefreshes);
    const OverlayColorAnimation* flash = member->GetMemberMarker()->GetStateColorValue(false).GetAnimation();
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->loops, 20);
}

TEST_F(AvatarSquadMemberTest, TheProgramsSquadManagerMakesFollowingMembers)
{
    Avatar& ann = Soldier(42, u"Ann");
    AvatarSquadFactory factory(world);
    std::unique_ptr<ClientSquadMember> member = factory.CreateMember();
    member->SetCharacterId(42);
    EXPECT_EQ(member->GetTrackedAvatar(false), &ann);
}

} // namespace
