// The game controller's repair reports and object actions over recording parts and HUD: the repair bar of
// the object under the crosshair, and the server's anchoring, notification and stealth actions.
#include "GameControllerFixture.h"

#include "game_engine/spatial/RaytraceTask.h"
#include "game_objects/model/Avatar.h"
#include "messages/AttributeMessages.h"
#include "messages/AvatarStateMessages.h"
#include "messages/ObjectProgressMessages.h"

namespace gametest {
namespace {

// A HUD that writes its progress bar and message line into the journal.
class ProgressHud final : public HUD {
public:
    explicit ProgressHud(Journal& journal) : m_journal(journal) {}
    void ShowProgressBar(bool show, int32_t kind) override
    {
        m_journal.push_back("hud ShowProgressBar " + std::to_string(show) + " " + std::to_string(kind));
    }
    void SetProgress(int32_t kind, int32_t percent) override
    {
        m_journal.push_back("hud SetProgress " + std::to_string(kind) + " " + std::to_string(percent));
    }
    void ShowTimedMessage(const UIString& text, float, uint32_t) override
    {
        m_journal.push_back("hud message " + std::string(text.begin(), text.end()));
    }

private:
    Journal& m_journal;
};

// The player (1) aims at the crate (9); the other soldier (2) stands by.
class GameTimedActionsTest : public GameControllerTest {
protected:
    GameTimedActionsTest()
    {
        MakeGame();
        parts.hud = &hud;
        Objects().Create("soldier", 1);
        Objects().Create("soldier", 2);
        Objects().Create("crate", 9);
        game->SetPlayerObject(1);
        AimAt(9);
        journal.clear();
    }
    ~GameTimedActionsTest() override { parts.hud = nullptr; }
    void AimAt(int32_t guid)
    {
        RaytraceTask task;
        task.Begin({0, 0, 0}, {0, 0, -100}, kRaytraceObjects);
        task.hitGuid = guid;
        game->OnRaytraceDone(true, task);
    }

    ProgressHud hud{journal};
};

TEST_F(GameTimedActionsTest, ARepairOfTheAimedObjectEndsOnceAtAHundredPercent)
{
    Deliver<RepairMessage>(9, 40);
    EXPECT_TRUE(game->IsRepairing());
    Deliver<RepairMessage>(9, 100);
    EXPECT_FALSE(game->IsRepairing());
    EXPECT_EQ(Lines("hud"), (Journal{"hud SetProgress 2 40", "hud SetProgress 2 100",
                                     "hud message (@NoRepairRequired)", "hud ShowProgressBar 0 2"}));

    // A report on any other object hides the bar.
    game->ShowRepairProgress(true, true, Objects().GetObject(9));
    journal.clear();
    Deliver<RepairMessage>(2, 50);
    EXPECT_FALSE(game->IsRepairing());
    EXPECT_EQ(Lines("hud"), Journal{"hud ShowProgressBar 0 2"});
}

TEST_F(GameTimedActionsTest, ObjectActionsAnchorNotifyAndSwitchStealthOnlyOnTheirKinds)
{
    auto* other = static_cast<Avatar*>(Objects().GetObject(2));
    GameObject* crate = Objects().GetObject(9);
    Deliver<GenericObjectActionMessage>(crate, 0);
    EXPECT_EQ(crate->mFlags & GameObject::kFlagAnchored, 0u);
    other->mFlags &= ~GameObject::kFlagTimed;
    Deliver<GenericObjectActionMessage>(other, 0);
    EXPECT_NE(other->mFlags & GameObject::kFlagAnchored, 0u);
    Deliver<GenericObjectActionMessage>(other, 1);
    EXPECT_EQ(other->mFlags & GameObject::kFlagAnchored, 0u);

    for (int32_t action : {6, 6, 7, 7}) {
        Deliver<GenericObjectActionMessage>(other, action);
        EXPECT_EQ((other->mAvatarFlags & Avatar::kAvatarAlternateRadarStealth) != 0, action == 6);
    }
}

TEST_F(GameTimedActionsTest, AVehicleTimerRunsFromTheCurrentSecond)
{
    SetNow(12500);
    Deliver<AvatarVehicleTimerMessage>(Objects().GetObject(1), InternedName("jeep"), 30);
    EXPECT_EQ(static_cast<Avatar*>(Objects().GetObject(1))->GetItemTimer(InternedName("jeep")), 42u);
}

TEST_F(GameTimedActionsTest, AnItemPickedUpIsHeardFromItsTakerBesideItsHandlingSound)
{
    definitions.Define("kit").Set("type", "medkit").Set("handling_sound", "kit_handle.wav");
    GameObject* soldier = Objects().GetObject(2);
    GameObject* kit = Objects().Create("kit", 20);
    kit->SetPosition({7.0f, 0.0f, 0.0f});
    journal.clear();
    Deliver<GenericObjectAction2Message>(GenericObjectAction2Message::kAvatarPickUpObject, soldier, kit);
    EXPECT_EQ(Lines("client"), Journal{"client 2 PlayPickupSound 20"});
    EXPECT_EQ(Lines("sound3d").size(), 1u);

    // A drop lands with the drop sound of the detach; an object that is no item is not picked up.
    journal.clear();
    Deliver<GenericObjectAction2Message>(GenericObjectAction2Message::kAvatarDropObject, soldier, kit);
    Deliver<GenericObjectAction2Message>(GenericObjectAction2Message::kAvatarPickUpObject, soldier,
                                         Objects().GetObject(9));
    EXPECT_TRUE(Lines("client").empty());
    EXPECT_EQ(Lines("sound3d"), Journal{"sound3d kit_handle.wav 7.000000 20.000000 1.000000"});
}

} // namespace
} // namespace gametest
