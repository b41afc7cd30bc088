// The game controller's services over recording parts: dead or waiting, spawn options, the darklight view,
// the sphere-of-influence music job, the second-wind notice and the training-mode test the physics asks.
#include "GameControllerFixture.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/Building.h"
#include "messages/AvatarStateMessages.h"
#include "physics/PhysicsFactory_C.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/game/GameServices.h"

namespace gametest {
namespace {

// Parts whose engine lights by a named definition, with a physics factory when one is given.
class ServiceParts final : public RecordingParts {
public:
    using RecordingParts::RecordingParts;
    std::string GetLightDefinition() override { return light; }
    // Makes the new name current, so a later GetLightDefinition returns it, and notes the change
    // even if the name is the same.
    void SetLightDefinition(const std::string& name) override
    {
        light = name;
        lightChanges.push_back(name);
    }
    PhysicsFactory* GetPhysicsFactory() override { return physics; }

    std::string light = "daylight";
    std::vector<std::string> lightChanges;
    // Not owned. It stays null except in the training-mode test, which sets it before it builds a
    // controller.
    PhysicsFactory* physics = nullptr;
};

// The player (1, empire 0, full health) controlled at the origin.
class GameServicesTest : public GameControllerTest {
protected:
    GameServicesTest()
    {
        // The fraction shows how the notice forms its number: 24.6 appears as 25, so it is rounded
        // and not cut off.
        definitions.Define("second_wind").Set("effect_data", "24.6");
        definitions.Define("amp")
            .Set("type", "building")
            .Set("basetype", "amp_station")
            .Set("soi_radius", "100");
        myParts.hud = &hud;
        // One line of a string table, key before the equals sign; the %d takes the health value.
        myParts.strings.Parse("@ImplantSecondWind=Second wind: %d health\n");
        game = std::make_unique<VorlaneGame>(myParts);
        player = static_cast<Avatar*>(Create("soldier", 1, {}));
        player->mEmpire = 0;
        player->mHealth = 100.0f;
        game->SetPlayerObject(1);
        journal.clear();
        // The options are global to the process, so a test that changes the flags would otherwise
        // affect those that run after it.
        savedFeatures = ClientOptions::Global().featureFlags;
    }
    ~GameServicesTest() override
    {
        // The base fixture holds the controller and outlives this class's members, so the
        // controller is dropped while its parts and HUD still exist. The flags are restored after
        // that, so its end cannot change them again.
        game.reset();
        ClientOptions::Global().featureFlags = savedFeatures;
    }
    GameObject* Create(const char* className, uint16_t guid, const Vector3d& at)
    {
        GameObject* object = myParts.objects->Create(className, guid);
        object->SetPosition(at);
        return object;
    }

    ServiceParts myParts{journal, definitions.Database(), clock};
    RecordingHud hud{journal};
    Avatar* player = nullptr;
    uint32_t savedFeatures = 0;
};

TEST_F(GameServicesTest, DeadOrWaitingByHealthAndRespawnWait)
{
    struct Case {
        const char* name;
        float health;
        bool waiting;
        bool expected;
    };
    const Case cases[] = {
        {"alive", 100.0f, false, false},
        {"no health", 0.0f, false, true},
        {"below zero", -5.0f, false, true},
        {"waiting at full health", 100.0f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->mHealth = c.health;
        game->SetWaitingRespawn(c.waiting);
        EXPECT_EQ(game->IsPlayerDeadOrWaiting(), c.expected);
    }
    // The last row left the player waiting at full health. With the wait cleared, only the
    // server's dead state can make the next answer true.
    game->SetWaitingRespawn(false);
    Deliver<AvatarDeadStateMessage>(AvatarDeadStateMessage::kDead, 0u, 0u, MessageVector{}, 0);
    EXPECT_TRUE(game->IsPlayerDeadOrWaiting()) << "the server's dead state at full health";
    Deliver<AvatarDeadStateMessage>(AvatarDeadStateMessage::kAlive, 0u, 0u, MessageVector{}, 0);
    EXPECT_FALSE(game->IsPlayerDeadOrWaiting());
    player->mHealth = 0.0f;
    // The health is 0 at this point, so the false answer comes from the missing avatar and not
    // from a living one.
    game->SetPlayerObjectPtr(nullptr);
    EXPECT_FALSE(game->IsPlayerDeadOrWaiting()) << "no player avatar";
}

TEST_F(GameServicesTest, SpawnOptionsOfflineOnlineAndInHeavyArmour)
{
    player->SetArmorType(Avatar::kArmorHeavy, Avatar::kArmorSubtypeNone);
    ASSERT_EQ(player->GetArmorType(), Avatar::kArmorHeavy);
    game->SetWaitingRespawn(true);
    ASSERT_TRUE(game->IsOffline());
    // Heavy armour and waiting are both set here, yet offline neither takes an option away.
    for (int32_t option = 0; option < VorlaneGame::kBindKinds; ++option)
        EXPECT_TRUE(game->IsSpawnOptionAvailable(option)) << "offline, option " << option;

    game->OnLoginConnectionOpened();
    ASSERT_FALSE(game->IsOffline());
    for (int32_t option = 0; option < VorlaneGame::kBindKinds; ++option)
        game->SetSpawnOption(option, true);
    game->SetSpawnOption(4, false);
    // Options 1 and 2 are refused for heavy armour while waiting, 4 because it was switched off
    // above. The list needs kBindKinds entries, since the loop uses the option as its index.
    const bool waitingHeavy[] = {true, false, false, true, false, true};
    for (int32_t option = 0; option < VorlaneGame::kBindKinds; ++option)
        EXPECT_EQ(game->IsSpawnOptionAvailable(option), waitingHeavy[option]) << "option " << option;

    // The armour bars options 1 and 2 only while the player waits to respawn.
    game->SetWaitingRespawn(false);
    EXPECT_TRUE(game->IsSpawnOptionAvailable(1));
    EXPECT_TRUE(game->IsSpawnOptionAvailable(2));
    game->SetWaitingRespawn(true);
    player->SetTrainingMode(1);
    EXPECT_TRUE(game->IsSpawnOptionAvailable(2)) << "an avatar in training may use every option";
    EXPECT_TRUE(game->IsSpawnOptionAvailable(4));
}

TEST_F(GameServicesTest, DarklightViewKeepsTheFirstSavedLight)
{
    ClientOptions& options = ClientOptions::Global();
    // Both bits are set first, so that their clearing by the push and their return by the pop can
    // be seen.
    options.featureFlags |= 0x401;
    game->PopViewOverride();
    EXPECT_TRUE(myParts.lightChanges.empty()) << "a pop without a push does nothing";

    game->PushViewOverride();
    // A second push must not save the light again: it would store "darklight_vision" and lose
    // "daylight". It also makes no second light change.
    game->PushViewOverride();
    EXPECT_EQ(myParts.lightChanges, std::vector<std::string>{"darklight_vision"});
    EXPECT_EQ(game->GetSavedView(), "daylight");
    EXPECT_EQ(options.featureFlags & 0x401u, 0u);
    EXPECT_NE(options.featureFlags & 0x100000u, 0u);

    // Pushes are not counted: the first pop restores light and flags, the second finds nothing
    // saved and does nothing.
    game->PopViewOverride();
    game->PopViewOverride();
    EXPECT_EQ(myParts.lightChanges, (std::vector<std::string>{"darklight_vision", "daylight"}));
    // The mask covers all three bits, so equality with 0x401 proves that 0x100000 is gone and the
    // other two are back.
    EXPECT_EQ(options.featureFlags & 0x100401u, 0x401u);
}

TEST_F(GameServicesTest, SoiMusicTakesTheNearestFacilityWithAnEmpire)
{
    // At 10 it stays the nearest building throughout the test, yet it is passed over each time.
    Building* neutral = static_cast<Building*>(Create("amp", 20, {10.0f, 0.0f, 0.0f}));
    neutral->mEmpire = -1;
    game->UpdateSoiMusic();
    EXPECT_EQ(game->GetSoiBuilding(), nullptr) << "a building of no empire never selects";

    GameObject* farther = Create("amp", 21, {0.0f, 90.0f, 0.0f});
    farther->mEmpire = 1;
    // One unit beyond the radius of 100, while the building at 90 is inside it. Neither shares the
    // player's empire 0, so any empire will do.
    GameObject* outside = Create("amp", 22, {101.0f, 0.0f, 0.0f});
    outside->mEmpire = 2;
    game->UpdateSoiMusic();
    EXPECT_EQ(game->GetSoiBuilding(), farther);

    // The distance is the square root of 50² + 30², about 58.3, so it replaces the building at 90.
    GameObject* nearer = Create("amp", 23, {0.0f, -50.0f, 30.0f});
    nearer->mEmpire = 2;
    game->UpdateSoiMusic();
    EXPECT_EQ(game->GetSoiBuilding(), nearer);
}

TEST_F(GameServicesTest, SecondWindIsToldOnlyForThePlayersOwnAvatar)
{
    Create("soldier", 2, {5.0f, 0.0f, 0.0f});
    // The lowest bit says on or off and the bits above it hold the implant's number: 7 gives 15
    // for on, and 15 - 1 = 14 is the same implant switched off.
    const int32_t secondWindOn = (7 << 1) | 1;
    game->OnImplantActive(myParts.objects->ClientOf(2), secondWindOn);
    EXPECT_TRUE(Lines("hud chat").empty());

    game->OnImplantActive(myParts.objects->ClientOf(1), secondWindOn - 1);
    EXPECT_TRUE(Lines("hud chat").empty()) << "switching off says nothing";
    game->OnImplantActive(myParts.objects->ClientOf(1), secondWindOn);
    EXPECT_EQ(Lines("hud chat"), std::vector<std::string>{"hud chat Second wind: 25 health"});
}

TEST_F(GameServicesTest, TheGamesFootstepRuleEndsInTheSteppingObjectsFootstep)
{
    // Exactly 10 from the player, as 6² + 8² = 100. Soldier 3 stands just beyond 10, and soldier 4
    // is nearer but of the player's own empire.
    Create("soldier", 2, {6.0f, 8.0f, 0.0f})->mEmpire = 1;
    Create("soldier", 3, {10.0f, 0.5f, 0.0f})->mEmpire = 1;
    Create("soldier", 4, {5.0f, 0.0f, 0.0f})->mEmpire = 0;
    // Lets each of the three take one step, soldier 3 with 0 as second argument and the others
    // with 1. It empties the journal afterwards, so another call would return only its own lines.
    const auto steps = [this] {
        for (uint16_t guid = 2; guid <= 4; ++guid)
            game->PlayFootstep(myParts.objects->ClientOf(guid), guid == 3 ? 0 : 1);
        std::vector<std::string> lines = Lines("client");
        journal.clear();
        return lines;
    };
    // The last number of each line is the argument passed on; the one before it is 0 for a step
    // that is not amplified.
    EXPECT_EQ(steps(), (std::vector<std::string>{"client 2 OnFootstep 0 1", "client 3 OnFootstep 0 0",
                                                 "client 4 OnFootstep 0 1"}))
        << "without the implant no step is amplified";
}

TEST_F(GameServicesTest, PhysicsAsksTheControllerForTrainingMode)
{
    ClientOptions& options = ClientOptions::Global();
    options.featureFlags &= ~0x800u;
    PhysicsFactory_C factory{PhysicsFactory_C::Services{}};
    EXPECT_FALSE(factory.IsTrainingMode()) << "no controller";
    // The factory has to be in the parts before the new controller is built, because its
    // construction is what ties the two together.
    game.reset();
    myParts.physics = &factory;
    game = std::make_unique<VorlaneGame>(myParts);
    EXPECT_FALSE(factory.IsTrainingMode());
    options.featureFlags |= 0x800;
    EXPECT_TRUE(IsTrainingMode());
    EXPECT_TRUE(factory.IsTrainingMode());
    // The factory is a local of this test, so the controller must go before it does and not wait
    // for the fixture's destructor.
    game.reset();
    EXPECT_FALSE(factory.IsTrainingMode()) << "the controller let go of the factory";
}

} // namespace
} // namespace gametest
