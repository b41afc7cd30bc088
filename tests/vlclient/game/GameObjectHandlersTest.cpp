// The game controller's object handlers: deletion with its fade or explosion and the removal that waits,
// parenting, held objects, armour, building captures and the synchronisation report.
#include "GameControllerFixture.h"

#include "game_objects/model/Avatar.h"
#include "messages/AvatarStateMessages.h"
#include "messages/ObjectLifecycleMessages.h"
#include "messages/ServiceMessages.h"
#include "messages/WorldStateMessages.h"

namespace gametest {
namespace {

// Tests send messages or call the controller directly, then read the result from the object model,
// the journal of client, object and HUD calls, and the log.
class GameObjectHandlersTest : public GameControllerTest {
protected:
    // The journal is not cleared here, so tests either clear it themselves or filter it with
    // Lines.
    GameObjectHandlersTest()
    {
        definitions.Define("bunker").Set("type", "building");
        MakeGame();
        parts.hud = &hud;
    }
    // The parts outlive this class's hud, so their pointer to it is reset before the member is
    // destroyed.
    ~GameObjectHandlersTest() override { parts.hud = nullptr; }

    RecordingHud hud{journal};
};

// An ordinary object deleted with the same false flag fades and waits in the pending list. The
// player sitting inside is what makes this removal immediate.
TEST_F(GameObjectHandlersTest, DeletingTheVehicleThePlayerSitsInRemovesItAtOnce)
{
    GameObject* buggy = Objects().Create("buggy", 2);
    GameObject* soldier = Objects().Create("soldier", 1);
    buggy->AddChild(soldier, 0);
    game->SetPlayerObject(1);
    journal.clear();
    Deliver<ObjectDeleteMessage>(uint16_t{2}, false);
    EXPECT_EQ(Lines("objects RemoveObject"), Journal{"objects RemoveObject 2"});
    EXPECT_TRUE(Lines("client 2 FadeOut").empty());
    EXPECT_TRUE(game->GetPendingRemovals().empty());
}

TEST_F(GameObjectHandlersTest, DeletedObjectsFadeOrExplodeAndWaitForTheirRemoval)
{
    GameObject* buggy = Objects().Create("buggy", 2);
    GameObject* crate = Objects().Create("crate", 3);
    GameObject* gun = Objects().Create("rifle", 4);
    buggy->AddChild(gun, 0);
    Objects().ClientOf(2)->SetClientFlags(0x80, true); // a root whose children explode
    // The pending entry must carry this clock value, which the check for 700 below relies on.
    SetNow(700);
    crate->mFlags |= GameObject::kFlagEventsHeld;
    Deliver<ObjectDeleteMessage>(uint16_t{3}, false);
    Deliver<ObjectDeleteMessage>(uint16_t{4}, true);
    // Only the crate fades. The rifle was deleted with the effect flag under a root whose children
    // explode, so it gets no FadeOut.
    EXPECT_EQ(Lines("client"), Journal{"client 3 FadeOut 1.000000 2"});
    // Fading and exploding objects both stay in the object manager until their wait is over, hence
    // two entries and no RemoveObject yet.
    ASSERT_EQ(game->GetPendingRemovals().size(), 2u);
    EXPECT_EQ(game->GetPendingRemovals()[0].timeMs, 700u);
    EXPECT_TRUE(Lines("objects RemoveObject").empty());

    // A destroyed-by-vaporisation object fades even with the effect flag set.
    GameObject* other = Objects().Create("rifle", 5);
    buggy->AddChild(other, 1);
    // Rifle 4 had the same root and the same effect flag but exploded, so these two flags alone
    // turn the outcome into a fade.
    other->mFlags |= GameObject::kFlagDestroyed | GameObject::kFlagVaporized;
    journal.clear();
    Deliver<ObjectDeleteMessage>(uint16_t{5}, true);
    EXPECT_EQ(Lines("client"), Journal{"client 5 FadeOut 1.000000 2"});
}

TEST_F(GameObjectHandlersTest, AttachToTheCurrentParentOnlyMovesTheSlot)
{
    GameObject* buggy = Objects().Create("buggy", 2);
    GameObject* gun = Objects().Create("rifle", 4);
    buggy->AddChild(gun, 0);
    // The arguments are parent, child and slot. The rifle goes from slot 0 to slot 3 and must
    // leave slot 0 empty.
    game->AttachObjects(2, 4, 3);
    EXPECT_EQ(gun->mParent, buggy);
    EXPECT_EQ(gun->mSlotIndex, 3u);
    EXPECT_EQ(buggy->GetChildAt(0), nullptr);

    log.Clear();
    // Both guids are unknown and both must be logged: a missing child does not cut short the check
    // of the parent.
    game->AttachObjects(8, 9, 0);
    EXPECT_TRUE(log.Contains("Child object with Guid 9 does not exist"));
    EXPECT_TRUE(log.Contains("Parent object with Guid 8 does not exist"));
}

TEST_F(GameObjectHandlersTest, ServerPlacesHeldObjectsOfAvatarsNotYetCreated)
{
    auto* soldier = static_cast<Avatar*>(Objects().Create("soldier", 1));
    GameObject* gun = Objects().Create("rifle", 4);
    soldier->AddChild(gun, 0);
    // The rifle is in slot 0, so holster 1 is empty: the request is logged and no object is placed
    // in the hand.
    Deliver<ObjectHeldMessage>(1, uint16_t{1}, false);
    EXPECT_TRUE(log.Contains("tried to set held object for holster 1, but nothing is there"));
    Deliver<ObjectHeldMessage>(0, uint16_t{1}, false);
    EXPECT_EQ(soldier->GetHeldObject(), gun);

    // Once created, another player's avatar draws the holster itself.
    soldier->mFlags |= GameObject::kFlagStateReceived;
    journal.clear();
    // Holster 2 is empty too, yet the request now goes to the client object as it is, without the
    // lookup that failed above.
    Deliver<ObjectHeldMessage>(2, uint16_t{1}, false);
    EXPECT_EQ(Lines("client 1"), Journal{"client 1 UseHolster 2"});
}

TEST_F(GameObjectHandlersTest, ArmourChangeEmptiesTheAvatar)
{
    auto* soldier = static_cast<Avatar*>(Objects().Create("soldier", 1));
    GameObject* gun = Objects().Create("rifle", 4);
    soldier->AddChild(gun, 0);
    soldier->SetHeldObject(gun);
    journal.clear();
    // The rifle is both a child and the held object, yet it must be told to stop firing just once.
    // Its parent is read afterwards, so the handler has to detach it without destroying it on the
    // spot.
    Deliver<ArmorChangedMessage>(uint16_t{1}, Avatar::kArmorHeavy, 0);
    EXPECT_EQ(gun->mParent, nullptr);
    EXPECT_EQ(Lines("client 4 StopFiring").size(), 1u);
    EXPECT_EQ(soldier->mArmorType, Avatar::kArmorHeavy);
}

TEST_F(GameObjectHandlersTest, CapturedBuildingShowsItsBannerAndChatLine)
{
    parts.strings.Parse(
        "@bunker=Bunker\n@RerOdiradazuvad=the Rebels\n@BuildingEmpireChange=%s taken by %s\n");
    GameObject* bunker = Objects().Create("bunker", 3);
    Deliver<SetEmpireMessage>(uint16_t{3}, 1);
    EXPECT_EQ(bunker->mEmpire, 1);
    // The double space is expected: the building's name is passed with a space at its end, and the
    // template adds its own. The banner gets the empire's key, while the chat line gets its text.
    EXPECT_EQ(Lines("hud"), (Journal{"hud BuildingEmpireChange Bunker  @RerOdiradazuvad",
                                     "hud chat Bunker  taken by the Rebels"}));

    // The same empire again, an empire without a name, and a template of other conversions.
    journal.clear();
    Deliver<SetEmpireMessage>(uint16_t{3}, 1);
    Deliver<SetEmpireMessage>(uint16_t{3}, 7);
    EXPECT_TRUE(Lines("hud").empty());
    parts.strings.Parse("@BuildingEmpireChange=%d taken\n");
    // Empire 0 differs from both empires sent before, so the message counts as a change and
    // reaches the template, whose %d does not fit a name.
    Deliver<SetEmpireMessage>(uint16_t{3}, 0);
    EXPECT_EQ(Lines("hud chat"), Journal{"hud chat @BuildingEmpireChange"});
    EXPECT_TRUE(log.Contains("@BuildingEmpireChange"));

    // While a map loads, a building's new empire is taken without a word.
    game->RequestLoadMap("map05", "z5", 100, 10, true, false, 0xFFFFFFFFu);
    // The bunker is created anew after the load request, and the pointer from before it is not
    // used again.
    bunker = Objects().Create("bunker", 3);
    journal.clear();
    Deliver<SetEmpireMessage>(uint16_t{3}, 2);
    EXPECT_EQ(bunker->mEmpire, 2);
    EXPECT_TRUE(Lines("hud").empty());
}

TEST_F(GameObjectHandlersTest, SyncReportListsEveryDifferingEntry)
{
    GameObject* crate = Objects().Create("crate", 3);
    // The map flag and id are set before the checksum is taken, so the value sent and the one the
    // handler computes describe the same state.
    crate->mFlags |= GameObject::kFlagMapObject;
    crate->mMapObjectId = 12;
    NSyncMessage sync(static_cast<int32_t>(Objects().ComputeMapObjectChecksum()));
    sync.AddRecord("crate", 12, 3, 0);  // the same object
    sync.AddRecord("Crate", 12, 3, 0);  // the name differs in case
    sync.AddRecord("bunker", 40, 9, 8); // no object has guid 9
    DeliverMessage(sync);
    const std::string checksum = std::to_string(Objects().ComputeMapObjectChecksum());
    const std::string rule = "======================================\n";
    // The checksum and the records are judged separately: the report says valid and still lists
    // two entries. The matching first record adds no line, and a side without an object prints
    // null.
    const std::string report =
        rule + "Sync Message\nServer Checksum = " + checksum + "\nLocal Checksum = " + checksum +
        "\nChecksum Valid\n" + rule +
        "Out of Sync Object Report\nKey: ( local - server )\n"
        "Name( crate - Crate ) MapGuid( 12 - 12 ) Guid( 3 - 3 ) GOT( 0 - 0 )\n"
        "Name( null - bunker ) MapGuid( null - 40 ) Guid( null - 9 ) GOT( null - 8 )\n" +
        rule + "End Report \n";
    EXPECT_EQ(Lines("hud chat"), Journal{"hud chat " + report});

    journal.clear();
    Deliver<NSyncMessage>(static_cast<int32_t>(Objects().ComputeMapObjectChecksum() + 1));
    ASSERT_EQ(Lines("hud chat").size(), 1u);
    // The failed text runs straight into the rule, whereas the valid one has a line break between
    // them.
    EXPECT_NE(Lines("hud chat")[0].find("Checksum Failed" + rule), std::string::npos);
}

TEST_F(GameObjectHandlersTest, LongSyncReportsAreLoggedWhole)
{
    NSyncMessage sync(0);
    // None of the 200 guids exists, so each record adds a line of 93 characters, about 18,600 in
    // all.
    for (uint16_t guid = 100; guid < 300; ++guid)
        sync.AddRecord("missing_object_class", guid, guid, 1);
    DeliverMessage(sync);
    // Guid 299 is the last record and "End Report" the closing line, so a log cut short would lose
    // them.
    EXPECT_TRUE(log.Contains("Guid( null - 299 )"));
    EXPECT_TRUE(log.Contains("End Report"));
}

} // namespace
} // namespace gametest
