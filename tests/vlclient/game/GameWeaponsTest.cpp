// The game controller's weapon, damage and effect handlers: what the player sees of damage, the hit flags
// of its vehicle, reloads and the server's trigger, and the effects and sounds the server names.
#include "GameControllerFixture.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/Weapon.h"
#include "messages/CharacterStatusMessages.h"
#include "messages/DamageReportMessages.h"
#include "messages/EnvironmentMessages.h"
#include "messages/HitMessages.h"
#include "messages/ItemUseMessages.h"
#include "messages/WeaponMessages.h"
#include "platform/sys/Rand.h"

namespace gametest {
namespace {

// The player (1) sits in its buggy (2); another buggy (6) stands apart; a crate (3) at x = 10 and a rifle
// (4) in a crate without client object (5).
class GameWeaponsTest : public GameControllerTest {
protected:
    GameWeaponsTest()
    {
        definitions.Define("ghost").Set("type", "generic");
        MakeGame();
        parts.objects->withoutClient.insert("ghost");
        parts.hud = &hud;
        soldier = Objects().Create("soldier", 1);
        buggy = static_cast<Vehicle*>(Objects().Create("buggy", 2));
        buggy->AddChild(soldier, 0);
        Objects().Create("crate", 3)->SetPosition({10.0f, 0.0f, 0.0f});
        Objects().Create("ghost", 5);
        other = static_cast<Vehicle*>(Objects().Create("buggy", 6));
        for (GameObject* held : {soldier, static_cast<GameObject*>(buggy), static_cast<GameObject*>(other)})
            held->mFlags |= GameObject::kFlagEventsHeld; // posted events stay queued for the test
        game->SetPlayerObject(1);
        journal.clear();
    }
    ~GameWeaponsTest() override { parts.hud = nullptr; }

    RecordingHud hud{journal};
    GameObject* soldier = nullptr;
    Vehicle* buggy = nullptr;
    Vehicle* other = nullptr;
};

TEST_F(GameWeaponsTest, DamageOutsideThePlayersVehicleShowsAndPostsNothing)
{
    Deliver<DamageMessage>(uint16_t{6}, 30, uint16_t{3}, false);
    EXPECT_TRUE(Lines("hud").empty());
    EXPECT_FALSE(other->HasQueuedEvent(18));
    EXPECT_EQ(other->mHitFlags, (std::array<uint8_t, 4>{}));
}

TEST_F(GameWeaponsTest, DamageToThePlayersVehicleFlashesOrPointsAtItsSource)
{
    platform::SRand(77);
    const int expectedFlag = platform::Rand() & 3;
    platform::SRand(77);
    // A source without client object gives the flash alone.
    Deliver<DamageMessage>(uint16_t{2}, 30, uint16_t{5}, false);
    EXPECT_EQ(Lines("hud"), Journal{"hud flash 30"});
    EXPECT_TRUE(buggy->HasQueuedEvent(18, 30));
    std::array<uint8_t, 4> flags{};
    flags[expectedFlag] = 1;
    EXPECT_EQ(buggy->mHitFlags, flags);

    // A source with one points from it: the crate lies at -x, half a turn round.
    journal.clear();
    Deliver<DamageMessage>(uint16_t{1}, 12, uint16_t{3}, false);
    Deliver<DamageMessage>(uint16_t{1}, 12, uint16_t{3}, true);
    EXPECT_EQ(Lines("hud"), (Journal{"hud damage 3 12.000000 8192 0", "hud flash 12"}));
    EXPECT_TRUE(soldier->HasQueuedEvent(18, 12));
    EXPECT_TRUE(Lines("client 2 JoltByDamage").empty());
}

TEST_F(GameWeaponsTest, HitsWithAPositionAndHitNoticesMarkThePlayer)
{
    Deliver<DamageWithPositionMessage>(25, MessageVector{10.0f, 10.0f, 0.0f});
    Deliver<DamageWithPositionMessage>(5, MessageVector{0.0f, 0.0f, 0.0f});
    Deliver<HitNoticeMessage>(uint16_t{3}, uint16_t{1});
    Deliver<HitNoticeMessage>(uint16_t{3}, uint16_t{6}); // not the controlled object
    EXPECT_EQ(Lines("hud"),
              (Journal{"hud damage 1 25.000000 -6144 0", "hud flash 5", "hud damage 3 20.000000 8192 1"}));
    EXPECT_EQ(Lines("client 2"),
              (Journal{"client 2 JoltByDamage 25.000000", "client 2 JoltByDamage 5.000000"}));
    EXPECT_TRUE(soldier->HasQueuedEvent(18, 25));
}

TEST_F(GameWeaponsTest, ReloadRefillsAndTellsTheControllerOnlyOfTheCurrentFireMode)
{
    auto* rifle = static_cast<Weapon*>(Objects().Create("rifle", 4));
    soldier->AddChild(rifle, 0);
    soldier->RemoveQueuedEvents(5);
    rifle->mWeaponState |= Weapon::kStateDepleted;
    Deliver<ReloadMessage>(uint16_t{4}, 30, 1);
    EXPECT_EQ(rifle->mWeaponState & Weapon::kStateDepleted, 0u);
    EXPECT_FALSE(soldier->HasQueuedEvent(5));
    Deliver<ReloadMessage>(uint16_t{4}, 30, 0);
    EXPECT_TRUE(soldier->HasQueuedEvent(5));

    GameObject* loose = Objects().Create("rifle", 7);
    Deliver<ReloadMessage>(uint16_t{7}, 30, 0);
    EXPECT_TRUE(log.Contains("Attempted to reload weapon 7 that had no theWeaponController"));
    game->ChangeAmmo(*std::make_unique<ChangeAmmoTypeMessage>(loose->GetGuid(), 5));
    EXPECT_TRUE(log.Contains("Attempted to change ammo type for weapon 7 with no controller"));
}

TEST_F(GameWeaponsTest, TheServersTriggerFiresAtOnce)
{
    auto* rifle = static_cast<Weapon*>(Objects().Create("rifle", 4));
    soldier->AddChild(rifle, 0);
    soldier->mFlags |= GameObject::kFlagClientActive;
    SetNow(1000);
    rifle->mNextShotTime = 60000;
    rifle->mWeaponState |= Weapon::kStateFiring;
    ChangeFireStateMessage pull(*rifle);
    rifle->mWeaponState &= ~Weapon::kStateFiring;
    pull.Pack();
    ChangeFireStateMessage received;
    ASSERT_TRUE(received.UnpackFrom(pull.GetBytes(), pull.GetByteLength()));
    game->ChangeFireState(received);
    EXPECT_NE(rifle->mWeaponState & Weapon::kStateFiring, 0u);
    EXPECT_EQ(rifle->mNextShotTime, 1000u);
}

TEST_F(GameWeaponsTest, SoundsAndEffectsPlayOnlyForKnownIds)
{
    Deliver<TriggerSoundMessage>(0, MessageVector{1.0f, 2.0f, 3.0f}, 40u, 0.5f);
    Deliver<TriggerSoundMessage>(6, MessageVector{1.0f, 2.0f, 3.0f}, 40u, 0.5f);
    EXPECT_TRUE(log.Contains("Unknown sound 6"));
    Deliver<TriggerEnvironmentalDamageMessage>(0, uint16_t{2}, 10u);
    // The wire holds one bit of effect id: a wider id reaches the handler only from within the client.
    TriggerEnvironmentalDamageMessage unknown(9, uint16_t{2}, 10u);
    game->OnReceive(unknown);
    EXPECT_TRUE(log.Contains("Unknown environmental damage effect 9"));
    const Journal sounds = Lines("sound3d");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].rfind(std::string("sound3d ") + TriggerSoundMessage::FindSoundName(0)->Text(), 0),
              0u);
    ASSERT_EQ(Lines("effect").size(), 1u);
    EXPECT_EQ(Lines("hud"), (Journal{"hud flash 0", "hud flash 0"}));
    EXPECT_EQ(Lines("client 2 PlayHitReaction").size(), 2u);
}

} // namespace
} // namespace gametest
