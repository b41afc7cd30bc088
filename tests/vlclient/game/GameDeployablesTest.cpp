// The game controller's deploy results over recording parts and HUD: each result's line on the deploy
// channel with the object's localised name and the facility's name from the zone data.
#include "GameControllerFixture.h"

#include "messages/TerminalMessages.h"
#include "vlclient/game/ClientZoneDataManager.h"

namespace gametest {
namespace {

class GameDeployablesTest : public GameControllerTest {
protected:
    GameDeployablesTest()
    {
        parts.strings.Parse("@spitfire_turret=Spitfire\n@DeploySuccessfulDeployment=%s placed %d/%d at %s\n"
                            "@DeployFailureMaximumObjectsExceeded=%s limit %d/%d at %s\n"
                            "@DeployFailureInvalidDeployment=%s invalid\n"
                            "@DeploySuccessfulMineDeployment=mine %d/%d %s\n");
        EXPECT_TRUE(zones.ZoneDataManager::Initialize());
        parts.zoneData = &zones;
        parts.hud = &hud;
        MakeGame();
        Objects().Create("soldier", 1);
    }
    ~GameDeployablesTest() override
    {
        parts.hud = nullptr;
        parts.zoneData = nullptr;
    }

    ClientZoneDataManager zones;
    RecordingHud hud{journal};
};

TEST_F(GameDeployablesTest, EachResultWritesItsLineOnTheDeployChannel)
{
    Deliver<ObjectDeployedMessage>(0, InternedName("spitfire_turret"), 1, 5, 7);
    EXPECT_TRUE(Lines("hud chat").empty()); // no controlled avatar yet
    game->SetPlayerObject(1);
    journal.clear();
    for (int32_t status : {0, 1, 2, 3, 4, 5})
        Deliver<ObjectDeployedMessage>(status, InternedName("spitfire_turret"), 2, 5, 7);
    EXPECT_EQ(Lines("hud chat"),
              (Journal{"hud chat 48 : Spitfire placed 2/5 at ", "hud chat 48 : Spitfire limit 2/5 at ",
                       "hud chat 48 : Spitfire invalid", "hud chat 48 : mine 2/5 Spitfire",
                       "hud chat 48 : mine 2/5 Spitfire"}));
}

} // namespace
} // namespace gametest
