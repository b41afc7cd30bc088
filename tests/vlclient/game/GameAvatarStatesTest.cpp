// Avatar states from the world server reach client avatars through the game's handler: another player's
// avatar takes them into its network behaviour, and the avatar the game makes the player's switches to local
// control, where a state corrects it at once.
#include "GameControllerFixture.h"

#include "game_objects/model/Avatar.h"
#include "messages/ObjectStateMessages.h"
#include "utils/SinCosTables.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/LocalPlayerBehavior.h"
#include "vlclient/objects/NetworkPlayerBehavior.h"

#include <memory>
#include <vector>

namespace gametest {
namespace {

class GameAvatarStatesTest : public GameControllerTest {
protected:
    GameAvatarStatesTest()
    {
        BuildSinCosTables();
        MakeGame();
        Objects().withoutClient.insert("soldier");
        for (uint16_t guid : {5, 6}) {
            GameObject* generic = Objects().Create("soldier", guid);
            avatars.push_back(std::make_unique<ClientAvatar>(generic, nullptr));
            generic->mClientObject = avatars.back().get();
            generic->mClientListener = avatars.back().get();
            avatars.back()->SwitchToNetworkBehavior();
        }
    }
    ~GameAvatarStatesTest() override
    {
        // The test's own clients let go of their objects and end before the game deletes those objects.
        for (auto& avatar : avatars) {
            avatar->GetGameObject()->mClientObject = nullptr;
            avatar->GetGameObject()->mClientListener = nullptr;
        }
        avatars.clear();
        game.reset();
    }

    std::vector<std::unique_ptr<ClientAvatar>> avatars;
};

TEST_F(GameAvatarStatesTest, AnotherPlayersStateFeedsItsBehaviourAndThePlayersOwnIsCorrected)
{
    game->SetPlayerObject(6);
    ClientAvatar& other = *avatars[0];
    ClientAvatar& own = *avatars[1];
    auto* network = dynamic_cast<NetworkPlayerBehavior*>(other.GetBehavior());
    ASSERT_NE(network, nullptr);
    ASSERT_NE(dynamic_cast<LocalPlayerBehavior*>(own.GetBehavior()), nullptr) << "the player's avatar";

    SetNow(4000);
    PlayerStateMessage::State state;
    state.guid = 5;
    state.position = {3.0f, 4.0f, 0.0f};
    state.crouched = true;
    Deliver<PlayerStateMessage>(state);
    EXPECT_EQ(network->GetReceiveTime(), 4000u);
    EXPECT_FLOAT_EQ(network->GetPacketPosition().y, 4.0f);
    EXPECT_TRUE(static_cast<Avatar*>(other.GetGameObject())->IsCrouching());

    state.guid = 6;
    state.position = {7.0f, 8.0f, 0.0f};
    state.heading = 512;
    Deliver<PlayerStateMessage>(state);
    EXPECT_FLOAT_EQ(own.GetGameObject()->mPosition.x, 7.0f);
    EXPECT_EQ(own.GetGameObject()->mOrientation.z, 512);
    EXPECT_FALSE(static_cast<Avatar*>(own.GetGameObject())->IsCrouching()) << "a correction places, no more";
}

} // namespace
} // namespace gametest
