// The game controller's server notices: damage feedback lines from the string table's templates, bind
// points, emotes, drop-pod errors and link-dead drivers.
#include "GameControllerFixture.h"

#include "game_objects/model/Avatar.h"
#include "messages/DamageReportMessages.h"
#include "messages/DropPodMessages.h"
#include "messages/EnvironmentMessages.h"
#include "messages/SpawnMessages.h"
#include "testkit/net/DamageFeedbackParties.h"

namespace gametest {
namespace {

using testkit::PartyByClass;
using testkit::PartyByGuid;
using testkit::PartyByName;

// The player Ann (1) in her buggy (2); a crate (3).
class GameNoticesTest : public GameControllerTest {
protected:
    // The journal is emptied last because several tests compare it whole without clearing it
    // first, so an entry left over from creating and seating the objects would make them fail.
    GameNoticesTest()
    {
        MakeGame();
        parts.hud = &hud;
        // The exclamation mark sits only in @WereHitByHealedMessage, so the row ending in "@null!"
        // proves that the healed key was taken and not the damaged one. The conversions fix the
        // argument order: @SelfHitHealedMessage takes verb, amount, part and source.
        parts.strings.Parse("@damaged=hurt\n@healed=mended\n@repaired=fixed\n@revived=raised\n"
                            "@health=health\n@armor=armor\n@shield=shield\n@falling=falling\n"
                            "@crate=Crate\n@rifle=Rifle\n@buggy=Buggy\n@Emote3=waves\n"
                            "@SelfHitDamageMessage=You were %s for %d %s\n"
                            "@SelfHitHealedMessage=You were %s for %d %s by %s\n"
                            "@WereHitByDamagedMessage=You were %s for %d %s by %s\n"
                            "@WereHitByHealedMessage=You were %s for %d %s by %s!\n"
                            "@WereHitByAMessage=%s hit for %d by %s\n"
                            "@WereHitForMessage=Hit for %d %s\n"
                            "@YouHitMessage=You hit %s for %d %s\n"
                            "@YouHitTheMessage=You hit the %s for %d\n"
                            "@YouHitYourMessage=You hit your %s for %d\n"
                            "@YourWasHealedMessage=Your %s was %s for %d %s by %s\n"
                            "@YourWasHitMessage=Your %s was %s for %d %s by %s\n");
        avatar = static_cast<Avatar*>(Objects().Create("soldier", 1));
        avatar->SetName(u"Ann");
        buggy = Objects().Create("buggy", 2);
        // Seating Ann here lets guid 2 stand for "your Buggy" in the damage rows and gives the
        // link-dead test a vehicle she sits in.
        buggy->AddChild(avatar, 0);
        Objects().Create("crate", 3);
        game->SetPlayerObject(1);
        journal.clear();
    }
    // The hud is a member of this class and dies before the base fixture, so the parts must let go
    // of it first.
    ~GameNoticesTest() override { parts.hud = nullptr; }

    // It writes to the fixture's shared journal, which lets a test check the order of HUD, map,
    // sound and client calls against each other.
    RecordingHud hud{journal};
    Avatar* avatar = nullptr;
    GameObject* buggy = nullptr;
};

// The kind picks the template family and the verb may pick within it: for kind 0, verb 0 takes
// @SelfHitDamageMessage and verb 1 @SelfHitHealedMessage. Verb 3 prints nothing for kinds 0 and 1
// but reads "raised" for kind 7.
TEST_F(GameNoticesTest, DamageFeedbackFillsTheKeyOfItsKindAndVerb)
{
    // No rifle object exists in this test; the party carries a class code, and the line must still
    // name it "Rifle".
    const int32_t rifle = Objects().GetClassCode(InternedName("rifle"));
    // Part 0 to 3 reads health, armor, shield, falling, and verb 0 to 3 hurt, mended, fixed,
    // raised. So {1, guid 3, guid 1, 2, 0} with amount 25 gives "You were hurt for 25 shield by
    // Crate". A guid without an object, such as 9, is named "@null".
    const struct {
        int32_t kind;
        DamageFeedbackParty source;
        DamageFeedbackParty target;
        int32_t part;
        int32_t verb;
        const char* line; // null: nothing printed
    } cases[] = {
        {0, PartyByName(u"Bob"), PartyByGuid(1), 0, 0, "You were hurt for 25 health"},
        {0, PartyByName(u"Bob"), PartyByGuid(1), 1, 1, "You were mended for 25 armor by Bob"},
        {0, PartyByName(u"Bob"), PartyByGuid(1), 0, 3, nullptr},
        {1, PartyByGuid(3), PartyByGuid(1), 2, 0, "You were hurt for 25 shield by Crate"},
        {1, PartyByGuid(9), PartyByGuid(1), 2, 2, "You were fixed for 25 shield by @null!"},
        {1, PartyByGuid(1), PartyByGuid(1), 0, 3, nullptr},
        {2, PartyByClass(rifle), PartyByGuid(2), 0, 0, "Buggy hit for 25 by Rifle"},
        {3, PartyByName(u"Bob"), PartyByGuid(1), 3, 0, "Hit for 25 falling"},
        {4, PartyByGuid(1), PartyByName(u"Cy"), 0, 0, "You hit Cy for 25 health"},
        {5, PartyByGuid(1), PartyByGuid(3), 0, 0, "You hit the Crate for 25"},
        {6, PartyByGuid(1), PartyByGuid(2), 0, 0, "You hit your Buggy for 25"},
        {7, PartyByName(u"Bob"), PartyByGuid(2), 1, 2, "Your Buggy was fixed for 25 armor by Bob"},
        {7, PartyByName(u"Bob"), PartyByGuid(2), 1, 3, "Your Buggy was raised for 25 armor by Bob"},
    };
    // Comparing the full list of chat lines also catches a line printed twice, or one printed
    // where the row expects none.
    for (const auto& c : cases) {
        journal.clear();
        Deliver<DamageFeedbackMessage>(c.kind, c.source, c.target, c.part, 25, c.verb);
        EXPECT_EQ(Lines("hud chat"),
                  c.line != nullptr ? Journal{std::string("hud chat ") + c.line} : Journal{})
            << c.kind << " " << c.verb;
    }
}

// The two messages differ only in their verb, 0 and then 1, and the journal is not cleared between
// them, so the single line expected must come from the heal.
TEST_F(GameNoticesTest, DamageFeedbackSwitchSilencesDamageButNotHeals)
{
    hud.damageFeedbackShown = false;
    Deliver<DamageFeedbackMessage>(0, PartyByName(u"Bob"), PartyByGuid(1), 0, 25, 0);
    Deliver<DamageFeedbackMessage>(0, PartyByName(u"Bob"), PartyByGuid(1), 0, 25, 1);
    EXPECT_EQ(Lines("hud chat"), Journal{"hud chat You were mended for 25 health by Bob"});

    // A template whose conversions take other arguments is refused: its key shows.
    parts.strings.Parse("@SelfHitHealedMessage=You were %s for %s\n");
    journal.clear();
    // The amount 25 is a number, but the second conversion of the new template is %s, so the text
    // cannot be filled.
    Deliver<DamageFeedbackMessage>(0, PartyByName(u"Bob"), PartyByGuid(1), 0, 25, 1);
    EXPECT_EQ(Lines("hud chat"), Journal{"hud chat @SelfHitHealedMessage"});
    EXPECT_TRUE(log.Contains("@SelfHitHealedMessage"));
}

// One info struct is reused for three messages, so a field that is not set again keeps its earlier
// value.
TEST_F(GameNoticesTest, BindRepliesKeepTheBindTableAndAnnounceOnlyWhenAsked)
{
    BindPlayerInfo info;
    info.action = 5;
    info.bindType = 2;
    info.bound = true;
    info.notify = true;
    info.dataA = 4;
    info.dataB = 77;
    info.locationName = "tower";
    Deliver<BindPlayerMessage>(info);
    // Action 5 stores the bind point and refreshes the map, but stays silent even though notify is
    // set.
    EXPECT_EQ(journal, Journal{"map RefreshBindPoints"});
    EXPECT_EQ(game->GetKind2BindValue(), 77);
    EXPECT_EQ(game->GetBindPoint(2).name, "tower");
    EXPECT_EQ(game->GetBindPoint(2).zoneId, 4);
    // The mask has one bit per bind type: type 2 gives 1 << 2 = 4.
    EXPECT_EQ(game->GetSpawnOptions(), 1u << 2);

    info.action = 1;
    info.bindType = 1;
    journal.clear();
    // With its events held, the avatar keeps event 10 in its queue, where the check below can find
    // it.
    avatar->mFlags |= GameObject::kFlagEventsHeld;
    Deliver<BindPlayerMessage>(info);
    EXPECT_EQ(journal, (Journal{"hud PlayerBound", "sound spawn07.wav", "hud chat key @BindBound"}));
    EXPECT_TRUE(avatar->HasQueuedEvent(10));

    info.action = 2;
    info.bound = false;
    info.notify = false;
    journal.clear();
    Deliver<BindPlayerMessage>(info);
    EXPECT_TRUE(journal.empty());
    // The mask is still 4: bit 1 is not set for bind type 1, and unbinding that type leaves the
    // bit of type 2 alone.
    EXPECT_EQ(game->GetSpawnOptions(), 1u << 2);
}

TEST_F(GameNoticesTest, EmotesSetTheTalkIndicatorAndPlayOnlyKnownEmotes)
{
    // Emote 12 raises the talk indicator and does nothing more, so the indicator does not depend
    // on the emote being known.
    game->Emote(1, 12);
    EXPECT_EQ(journal, Journal{"client 1 SetTalkIndicator 1.000000"});
    journal.clear();
    // The chat text joins the avatar's name with the string of @Emote3. The first person entry is
    // expected for avatar 1, which is the player.
    game->Emote(1, 3);
    EXPECT_EQ(journal, (Journal{"client 1 SetTalkIndicator 1.000000", "hud chat 33 Ann: waves",
                                "client 1 PlayEmote 3", "first person emote 3"}));
    journal.clear();
    game->Emote(3, 3); // not an avatar
    EXPECT_TRUE(journal.empty());
}

TEST_F(GameNoticesTest, DropPodErrorsNameTheirKeys)
{
    // The order is the mapping: code 1 is the first key and code 8 the last, so a new key must go
    // at the index of its code minus one.
    const char* keys[] = {"@InvalidContinentChosenErr", "@LocationWithingBldgSOIErr",
                          "@InvalidDropLocationErr",    "@ZoneIsDownErr",
                          "@ZoneAlreadyFullErr",        "@CannotDropOntoAnEnemyHomeBaseErr",
                          "@AvatarNotInStasis",         "@CannotLandOnLockedContinent"};
    // Codes 0 and 9 lie just outside the known range 1 to 8 and must reach neither the map nor the
    // chat.
    for (int32_t code = 0; code <= 9; ++code) {
        journal.clear();
        Deliver<DropPodLaunchResponseMessage>(code, uint16_t{1}, "home1", 1.0f, 2.0f);
        if (code < 1 || code > 8)
            EXPECT_TRUE(journal.empty()) << code;
        else
            EXPECT_EQ(journal, (Journal{"map DropPodError " + std::to_string(code),
                                        std::string("hud chat key ") + keys[code - 1]}));
    }
}

TEST_F(GameNoticesTest, LinkDeadTextsFollowWhereThePlayerSits)
{
    // This makes a chain of three: the avatar in buggy 2, which rides on buggy 5. Messages about 2
    // concern her own vehicle, those about 5 its carrier.
    Objects().Create("buggy", 5)->AddChild(buggy, 1); // the player's buggy rides on buggy 5
    // For the carried buggy, states 2 and 3 give the flag 0 and 1; for the carrier, states 4 and 5
    // do the same.
    const struct {
        uint16_t vehicle;
        int32_t state;
        const char* shown; // null: nothing
    } cases[] = {
        {2, 0, nullptr}, // the buggy is carried: the plain driver texts do not apply
        {2, 3, "hud DriverLinkDeadHasParent 1 buggy"},
        {2, 2, "hud DriverLinkDeadHasParent 0 buggy"},
        {5, 4, "hud DriverParentLinkDead 0 buggy"},
        {5, 5, "hud DriverParentLinkDead 1 buggy"},
        {5, 1, nullptr},
        {5, 6, "hud DriverParentBackInControl buggy"},
        {2, 7, "hud VehicleIsNowLanding buggy"},
        {2, 8, "hud VehicleBadPositionBailingOccupants buggy"},
        {3, 7, nullptr}, // not a vehicle
    };
    for (const auto& c : cases) {
        journal.clear();
        Deliver<LinkDeadAwarenessMessage>(uint16_t{1}, c.vehicle, c.state);
        EXPECT_EQ(journal, c.shown != nullptr ? Journal{c.shown} : Journal{}) << c.vehicle << " " << c.state;
    }
    // The buggy is taken off its carrier and the avatar seated again, so it has no parent and
    // state 1 now shows the plain driver text.
    buggy->RemoveChild(avatar);
    Objects().GetObject(5)->RemoveChild(buggy);
    buggy->AddChild(avatar, 0);
    journal.clear();
    Deliver<LinkDeadAwarenessMessage>(uint16_t{1}, uint16_t{2}, 1);
    EXPECT_EQ(journal, Journal{"hud DriverLinkDead 1 buggy 0"});
}

} // namespace
} // namespace gametest
