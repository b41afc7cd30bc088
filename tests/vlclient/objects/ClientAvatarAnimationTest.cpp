// A soldier's animation states on the recording engine: the movement animation chosen from posture, keys or
// velocity, speed and the held item; emotes, hits, deaths, fire and landings; and the ends of animations.
#include "game_objects/model/Avatar.h"
#include "platform/sys/Rand.h"
#include "utils/EventScheduler.h"
#include "utils/Timer.h"
#include "vlclient/objects/AvatarAnimationTable.h"
#include "vlclient/objects/Behavior.h"

#include "support/ClientAvatarFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testkit::OpenClientAvatar;

// Puts avatars into a posture, speed, armour and held item, calls one animation method, and reads
// the outcome from the avatar's fields or from the recording engine's journal. Movement goes in
// two steps: a timed choice sets the desired slot, and the frame update starts it. Emotes, hits,
// deaths and fire start their slot directly. Random variants are predicted by drawing from the
// same seed first. The four constants are indexes into the avatar's movement keys.
constexpr int kForward = 0;
constexpr int kBackward = 1;
constexpr int kLeft = 2;
constexpr int kRight = 3;

// The player's input drives it.
class LocalBehavior final : public Behavior {
public:
    bool Update(float) override { return true; }
    void ProcessStatePacket(GameMessage&) override {}
    void Suspend() override {}
    void Resume() override {}
    // This answer makes the avatar measure its velocity against its own movement acceleration
    // instead of the fixed reference for remote avatars.
    bool IsLocallyControlled() override { return true; }
};

class ClientAvatarAnimationTest : public testing::Test, public testkit::ClientAvatarFixture {
protected:
    ClientAvatarAnimationTest()
    {
        const std::pair<const char*, const char*> guns[] = {
            {"pistol_gun", "pistol"}, {"rifle_gun", "rifle"}, {"low_gun", "low"}, {"chaingun", "chaingun"}};
        for (const auto& [name, type] : guns)
            definitions.Define(name)
                .Set("type", "weapon")
                .Set("animationtype", type)
                .Set("firemode0_ammo_types", "gun_ammo");
        // The knife and the grenade below share the animation type "base", so their own movement
        // slots are those of an empty hand.
        definitions.Define("knife")
            .Set("type", "weapon")
            .Set("animationtype", "base")
            .Set("is_a_knife", "true")
            .Set("firemode0_ammo_types", "melee_ammo");
        definitions.Define("grenade")
            .Set("type", "hand_grenade")
            .Set("animationtype", "base")
            .Set("firemode0_ammo_types", "grenade_ammo");
        // It has no ammunition type, which is what leaves it without a fire animation in the fire
        // test.
        definitions.Define("unloaded_gun").Set("type", "weapon").Set("animationtype", "rifle");
        definitions.Define("gun_ammo").Set("type", "ammunition");
        // The hit tests move the clock on from this value: 100999 is one millisecond short of a
        // second later, 101000 a full second.
        Timer::Instance()->SetMilliseconds(100000);
    }
    // Tests may set a parent pointer by hand, so the links are cut here. A derived destructor's
    // body runs before the base fixture's members go, so the avatars and their objects still exist
    // at this point.
    ~ClientAvatarAnimationTest() override
    {
        for (auto& client : avatars)
            if (GameObject* generic = client->GetGameObject())
                generic->mParent = nullptr;
    }

    // A soldier with a body animation system, holding an item of the class in his first holster (none for
    // nullptr).
    OpenClientAvatar& Soldier(const char* held = nullptr)
    {
        OpenClientAvatar& avatar = Make();
        // The system is only a handle named "body"; no meshes are loaded and nothing is built, so
        // no arms template comes with it. Tests that need one build the body or set the template
        // themselves.
        avatar.m_animationSystem = Handle("body");
        if (held != nullptr) {
            GameObject* item = Create(held);
            // The item is put into holster 0 as a child and then also named as the held object;
            // the second step is what puts it in his hand.
            AvatarOf(avatar).AddChild(item, 0);
            AvatarOf(avatar).SetHeldObject(item);
        }
        return avatar;
    }
    // The slot the choice wants, chosen at once.
    static int32_t Choose(OpenClientAvatar& avatar)
    {
        // Passing the whole interval makes a choice due whatever time has already run up. The
        // result is the desired slot, which need not be playing.
        avatar.ChooseMovementAnimation(ClientAvatar::kAnimationChoiceSeconds);
        return avatar.GetDesiredAnimation();
    }
    static void Keys(OpenClientAvatar& avatar, std::initializer_list<int> pressed)
    {
        // All keys are released first, so an empty list means standing still.
        avatar.m_moveKeys = {};
        for (int key : pressed)
            avatar.m_moveKeys[static_cast<size_t>(key)] = true;
    }
    // The journal's engine calls without the animation system they went to: a change of armour makes the
    // body, and its system, again.
    std::vector<std::string> SystemCalls()
    {
        std::vector<std::string> calls;
        for (const std::string& line : Journal()) {
            // Cuts the third word: "engine ReleaseAllInfluence body 0" becomes "engine
            // ReleaseAllInfluence 0". A line with fewer than three spaces is kept whole. A failed
            // find gives npos, and npos + 1 wraps to 0, so a later search may start again from the
            // front; that is why all three results are tested.
            const size_t call = line.find(' ');
            const size_t system = line.find(' ', call + 1);
            const size_t rest = line.find(' ', system + 1);
            calls.push_back(call == std::string::npos || system == std::string::npos ||
                                    rest == std::string::npos
                                ? line
                                : line.substr(0, system) + line.substr(rest));
        }
        return calls;
    }
    std::vector<std::string> Triggers()
    {
        std::vector<std::string> found;
        // Whichever system the body has: a change of armour makes the body, and its system, again.
        const std::string call = "engine TriggerAnimation ";
        for (const std::string& line : Journal())
            if (line.rfind(call, 0) == 0)
                found.push_back(line.substr(line.find(' ', call.size()) + 1));
        // The search starts behind the call's name and so finds the space after the system's name.
        // "engine TriggerAnimation body 114 1 null" leaves "114 1 null": slot, rate and template.
        return found;
    }
};

// ---- PlayAnimation ----

TEST_F(ClientAvatarAnimationTest, PlayAnimationStartsOnceAndKeepsTheCurrentSlotOnARefusal)
{
    OpenClientAvatar& avatar = Make();
    EXPECT_FALSE(avatar.PlayAnimation(114, 1.0f, nullptr)) << "no animation system yet";
    avatar.m_animationSystem = Handle("body");
    EXPECT_FALSE(avatar.PlayAnimation(-1, 1.0f, nullptr));
    EXPECT_TRUE(avatar.PlayAnimation(114, 1.5f, nullptr));
    // True means that the slot is running, not that it was started now. The new rate of 1.0 is not
    // sent either, as the single trigger at 1.5 shows.
    EXPECT_TRUE(avatar.PlayAnimation(114, 1.0f, nullptr)) << "already current: not started again";
    EXPECT_THAT(Triggers(), ElementsAre("114 1.5 null"));
    // If a refused slot became the current one, the next request for it would be taken as already
    // running and never reach the engine.
    host.engine.triggerRefused = true;
    EXPECT_FALSE(avatar.PlayAnimation(116, 1.0f, nullptr));
    EXPECT_EQ(avatar.GetCurrentAnimation(), 114);
}

// ---- The movement choice ----

TEST_F(ClientAvatarAnimationTest, TheChoiceIsMadeOnlyEveryTenthOfASecond)
{
    OpenClientAvatar& avatar = Soldier();
    EXPECT_EQ(Choose(avatar), 114);
    Keys(avatar, {kForward});
    // Two steps of 0.05 are needed because the time adds up between calls; the choice above used
    // up its own interval, so the first step is not enough.
    avatar.ChooseMovementAnimation(0.05f);
    EXPECT_EQ(avatar.GetDesiredAnimation(), 114) << "between choices nothing changes";
    avatar.ChooseMovementAnimation(0.05f);
    EXPECT_EQ(avatar.GetDesiredAnimation(), 116);
}

TEST_F(ClientAvatarAnimationTest, WithoutKeysARemoteAvatarFacesItsVelocityPastTheRatioLimit)
{
    struct Case {
        Vector3d velocity;
        int32_t yaw;
        int32_t expected;
    };
    // Remote avatars: reference 10, limit 0.05; facing +x at yaw 0, a quarter turn (4096) faces +y.
    const Case cases[] = {
        {{0.4f, 0.0f, 0.0f}, 0, 114},    // ratio 0.04: "base"
        {{0.6f, 0.0f, 0.0f}, 0, 116},    // walking forward
        {{-0.6f, 0.0f, 0.0f}, 0, 123},   // walking backward
        {{0.0f, -3.0f, 0.0f}, 0, 138},   // strafing right at walking speed
        {{0.0f, 4.0f, 0.0f}, 0, 139},    // strafing left past 3 + 0.2 x (6 - 3): running
        {{0.0f, 3.0f, 0.0f}, 4096, 119}, // running forward along +y
        {{1.5f, -1.5f, 0.0f}, 0, 118},   // forward and right: the diagonal walk
    };
    for (const Case& c : cases) {
        // Each case gets a new soldier, so no velocity, slot or waiting time carries over from the
        // row before.
        OpenClientAvatar& avatar = Soldier();
        avatar.GetGameObject()->mOrientation.z = static_cast<int16_t>(c.yaw);
        avatar.SetVelocity(c.velocity);
        EXPECT_EQ(Choose(avatar), c.expected) << c.velocity.x << "," << c.velocity.y << " yaw " << c.yaw;
    }
}

TEST_F(ClientAvatarAnimationTest, ThePlayersOwnAvatarComparesWithItsMovementAcceleration)
{
    OpenClientAvatar& avatar = Soldier();
    avatar.SetBehavior(new LocalBehavior);
    const float reference = AvatarOf(avatar).GetMovementAcceleration();
    // The speed used next must lie above 0.5, the remote limit of 0.05 x 10. Otherwise "base"
    // would be the answer under either rule and the test would prove nothing.
    ASSERT_GT(reference * 0.2f, 0.5f) << "a speed that a remote avatar's limit would count";
    avatar.SetVelocity({reference * 0.2f, 0.0f, 0.0f});
    EXPECT_EQ(Choose(avatar), 114);
    const float speed = reference * 0.3f;
    avatar.SetVelocity({speed, 0.0f, 0.0f});
    // The acceleration only decides whether he moves at all, somewhere between a fifth and three
    // tenths of it. Walk or run still depends on the absolute speed against 2.6.
    EXPECT_EQ(Choose(avatar), speed > 2.6f ? 119 : 116);
}

TEST_F(ClientAvatarAnimationTest, RunningStartsAFifthOfTheWayFromWalkToRunSpeed)
{
    // Forward: walk 2, run 5, so running above 2.6; rates by the walk (2) and run (5) mesh speeds.
    OpenClientAvatar& avatar = Soldier();
    Keys(avatar, {kForward});
    // Exactly 2.6 still walks, since the limit must be passed. The rate is speed over mesh speed,
    // 2.6 / 2 = 1.3, and falls to 2.7 / 5 = 0.54 once the run takes over.
    avatar.SetMovementSpeed(2.6f);
    EXPECT_EQ(Choose(avatar), 116);
    EXPECT_FLOAT_EQ(avatar.GetAnimationRate(), 1.3f);
    avatar.SetMovementSpeed(2.7f);
    EXPECT_EQ(Choose(avatar), 119);
    EXPECT_FLOAT_EQ(avatar.GetAnimationRate(), 2.7f / 5.0f);
    // The larger of the reported speed and the velocity counts.
    avatar.SetMovementSpeed(0.0f);
    avatar.SetVelocity({3.0f, 0.0f, 0.0f});
    EXPECT_EQ(Choose(avatar), 119);
}

TEST_F(ClientAvatarAnimationTest, TheRateStaysWithinAFifthAndFive)
{
    OpenClientAvatar& avatar = Soldier();
    Keys(avatar, {kForward});
    // 0.1 / 2 would be 0.05 and is raised to 0.2.
    avatar.SetMovementSpeed(0.1f);
    Choose(avatar);
    EXPECT_FLOAT_EQ(avatar.GetAnimationRate(), 0.2f);
    AvatarOf(avatar).SetCrouching();
    avatar.SetMovementSpeed(40.0f);
    EXPECT_EQ(Choose(avatar), 129);
    EXPECT_FLOAT_EQ(avatar.GetAnimationRate(), 5.0f);
    // Standing has no mesh speed to divide by: its rate is 1, not the lower limit that a speed of
    // 0 would otherwise give.
    Keys(avatar, {});
    avatar.SetMovementSpeed(0.0f);
    EXPECT_EQ(Choose(avatar), 115);
    EXPECT_FLOAT_EQ(avatar.GetAnimationRate(), 1.0f);
}

TEST_F(ClientAvatarAnimationTest, TheHeldItemsClassPicksTheSet)
{
    struct Case {
        const char* held;
        bool crouched;
        std::initializer_list<int> keys;
        int32_t expected;
    };
    // The chaingun has a slot of its own only for standing still, 255; crouched or moving it uses
    // the low set, 220 and 221. The knife moves like an empty hand.
    const Case cases[] = {
        {nullptr, false, {kForward}, 116},      {"rifle_gun", false, {}, 147},
        {"rifle_gun", false, {kBackward}, 155}, {"pistol_gun", false, {kForward, kLeft}, 186},
        {"pistol_gun", true, {}, 184},          {"low_gun", false, {kRight}, 242},
        {"chaingun", false, {}, 255},           {"chaingun", true, {}, 220},
        {"chaingun", false, {kForward}, 221},   {"knife", false, {kForward}, 116},
    };
    for (const Case& c : cases) {
        OpenClientAvatar& avatar = Soldier(c.held);
        if (c.crouched)
            AvatarOf(avatar).SetCrouching();
        Keys(avatar, c.keys);
        EXPECT_EQ(Choose(avatar), c.expected)
            << (c.held != nullptr ? c.held : "empty hand") << " " << c.crouched;
    }
}

TEST_F(ClientAvatarAnimationTest, AutorunLockdownAndRidingKeepTheirOwnSlots)
{
    OpenClientAvatar& avatar = Soldier("rifle_gun");
    Avatar& generic = AvatarOf(avatar);
    // The flag alone does not give the autorun slot; the speed must also pass the limit worked out
    // below. No key is pressed, so the direction comes from the velocity.
    generic.mAvatarFlags |= 0x4000;
    // (walk 2 + run 5) x 0.6 = 4.2.
    avatar.SetVelocity({5.0f, 0.0f, 0.0f});
    EXPECT_EQ(Choose(avatar), 122) << "autorun with any item";
    avatar.SetVelocity({4.0f, 0.0f, 0.0f});
    EXPECT_EQ(Choose(avatar), 152) << "below the threshold the run forward of the set";
    generic.mAvatarFlags &= ~0x4000u;
    // The velocity of 4 is still set, so the anchored slot wins over movement.
    generic.mAvatarFlags |= Avatar::kAvatarAnchored;
    EXPECT_EQ(Choose(avatar), 280);
    // The anchored flag stays on: the second flag alone turns the answer into the rifle's standing
    // slot.
    generic.mAvatarFlags |= Avatar::kAvatarUnanchoring;
    EXPECT_EQ(Choose(avatar), 147);
}

TEST_F(ClientAvatarAnimationTest, PagesDeathAndTheBailIdleOverrideTheChoice)
{
    OpenClientAvatar& creation = Soldier("rifle_gun");
    creation.SetShownOnCreation(true);
    // The rifle's own forward walk is not used on this page, while the view page below does take
    // the rifle's slot.
    EXPECT_EQ(Choose(creation), 116) << "no weapon variant";
    OpenClientAvatar& view = Soldier("rifle_gun");
    view.SetShownOnView(true);
    EXPECT_EQ(Choose(view), 155);
    OpenClientAvatar& bailing = Soldier();
    bailing.SetSpecialState(144);
    // -1 says that no movement slot is wanted, so nothing competes with the bail or death
    // animation.
    EXPECT_EQ(Choose(bailing), -1);
    OpenClientAvatar& dead = Soldier();
    AvatarOf(dead).mFlags |= GameObject::kFlagDestroyed;
    EXPECT_EQ(Choose(dead), -1);
}

TEST_F(ClientAvatarAnimationTest, ThePreviewWalkFollowsItsTableAndARifleAlwaysWalksBackward)
{
    OpenClientAvatar& bare = Soldier();
    // The arguments pick a cell of the walk table; a first argument of 3 gives -1 instead of a
    // slot.
    EXPECT_EQ(bare.GetPreviewWalkAnimation(0, 2), 135);
    EXPECT_EQ(bare.GetPreviewWalkAnimation(2, 4), 140);
    EXPECT_EQ(bare.GetPreviewWalkAnimation(3, 0), -1);
    OpenClientAvatar& rifle = Soldier("rifle_gun");
    EXPECT_EQ(rifle.GetPreviewWalkAnimation(1, 1), 155);
    EXPECT_STREQ(AvatarAnimationTable::NameAt(155).Text(), "walkbackward_rifle");
    OpenClientAvatar& chaingun = Soldier("chaingun");
    // The chaingun gets its standing slot here, not a walk.
    EXPECT_EQ(chaingun.GetPreviewWalkAnimation(1, 0), 255);
}

TEST_F(ClientAvatarAnimationTest, UpdateStartsTheChoiceAtItsRateUnlessABailStateOwnsTheBody)
{
    OpenClientAvatar& avatar = Soldier();
    avatar.SetClientFlags(ClientGameObject::kFlagDrawn, true);
    Keys(avatar, {kForward});
    // 3.0 is above 2.6, so he runs, and 3.0 / 5 gives the rate of 0.6.
    avatar.SetMovementSpeed(3.0f);
    avatar.Update(0.1f);
    EXPECT_THAT(Triggers(), ElementsAre("119 0.6 null"));
    Journal().clear();
    // The choice is still made in this state, as the new desired slot 126 shows; only the start is
    // held back.
    avatar.SetSpecialState(4);
    Keys(avatar, {kBackward});
    avatar.Update(0.1f);
    EXPECT_EQ(avatar.GetDesiredAnimation(), 126);
    EXPECT_TRUE(Triggers().empty()) << "leaving by a bail exit";
}

TEST_F(ClientAvatarAnimationTest, ASoldierLostFromViewStartsItsAnimationAgainWhenSeen)
{
    OpenClientAvatar& avatar = Soldier();
    avatar.SetClientFlags(ClientGameObject::kFlagDrawn, true);
    avatar.Update(0.1f);
    avatar.SetClientFlags(ClientGameObject::kFlagDrawn, false);
    // The frame without drawing releases the slot and forgets it as current. Without that, the
    // later start of 114 would be taken as already running and send nothing.
    avatar.Update(0.1f);
    avatar.SetClientFlags(ClientGameObject::kFlagDrawn, true);
    // No further update follows, so the visibility call itself starts the animation.
    avatar.OnVisibilityChanged(true);
    EXPECT_THAT(Triggers(), ElementsAre("114 1 null", "114 1 null")) << "released in between";
}

// ---- Emotes ----

TEST_F(ClientAvatarAnimationTest, EmotesMapTheirTypeIntoTheHeldItemsSet)
{
    struct Case {
        int32_t empire;
        const char* held;
        int32_t type;
        int32_t expected;
    };
    // A type first becomes a slot of the empty-hand set, then the held item's offset is added: 26
    // for a pistol, 52 for a rifle, 78 for low guns and the chaingun. Type 18 has a slot per
    // empire, so NC with a rifle is 29 + 52 = 81. Types 30 and 280 are used as slots themselves,
    // hence 280 + 78 = 358, and so is 18 when there is no empire.
    const Case cases[] = {
        {GameObject::kEmpireNC, "rifle_gun", 18, 81},  {GameObject::kEmpireTR, nullptr, 18, 30},
        {GameObject::kEmpireVS, "pistol_gun", 18, 57}, {GameObject::kEmpireNone, nullptr, 18, 18},
        {GameObject::kEmpireTR, nullptr, 0, 10},       {GameObject::kEmpireTR, nullptr, 13, 23},
        {GameObject::kEmpireTR, "low_gun", 15, 104},   {GameObject::kEmpireTR, "chaingun", 22, 113},
        {GameObject::kEmpireTR, nullptr, 30, 30},      {GameObject::kEmpireTR, "low_gun", 280, 358},
    };
    for (const Case& c : cases) {
        OpenClientAvatar& avatar = Soldier(c.held);
        AvatarOf(avatar).mEmpire = c.empire;
        Journal().clear();
        EXPECT_TRUE(avatar.PlayEmote(c.type)) << c.type;
        EXPECT_THAT(Triggers(), ElementsAre(std::to_string(c.expected) + " 1 null")) << c.type;
        // The type is remembered, not the slot it was turned into.
        EXPECT_EQ(avatar.GetLastEmote(), c.type);
    }
}

TEST_F(ClientAvatarAnimationTest, TheJumpEmoteTakesItsVariantFromTheGenerator)
{
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        platform::SRand(seed);
        const int32_t expected = platform::Rand() % 2 == 0 ? 25 : 24;
        // The seed is set again so that the emote draws the number just used for the prediction.
        // The soldier is made in between, so making one must not draw from the generator.
        platform::SRand(seed);
        OpenClientAvatar& avatar = Soldier();
        Journal().clear();
        avatar.PlayEmote(14);
        EXPECT_THAT(Triggers(), ElementsAre(std::to_string(expected) + " 1 null")) << seed;
    }
}

TEST_F(ClientAvatarAnimationTest, EmotesAreRefusedSeatedDeadOrOutsideTheTable)
{
    OpenClientAvatar& avatar = Soldier("low_gun");
    EXPECT_FALSE(avatar.PlayEmote(-1));
    EXPECT_FALSE(avatar.PlayEmote(400));
    EXPECT_FALSE(avatar.PlayEmote(281)) << "281 + 78 is one past the table";
    OpenClientAvatar& vehicle = Soldier();
    // Any parent counts as a seat here; a second avatar's object serves for it.
    avatar.GetGameObject()->mParent = vehicle.GetGameObject();
    EXPECT_FALSE(avatar.PlayEmote(1));
    // The parent is removed before the soldier is killed, so the next refusal can only come from
    // his death.
    avatar.GetGameObject()->mParent = nullptr;
    AvatarOf(avatar).mFlags |= GameObject::kFlagDestroyed;
    EXPECT_FALSE(avatar.PlayEmote(1));
    EXPECT_TRUE(Triggers().empty());
    // A refused emote must leave no trace, or the avatar would count as emoting.
    EXPECT_EQ(avatar.GetLastEmote(), -1);
}

TEST_F(ClientAvatarAnimationTest, AMovingAvatarEmotesWithItsArmsOnly)
{
    OpenClientAvatar& avatar = Make();
    avatar.GiveMeshes({Handle("mesh")});
    // The body is really built here because the build supplies the arms template that the trigger
    // names.
    ASSERT_TRUE(avatar.BuildAnimationSystem());
    AvatarOf(avatar).mAvatarFlags |= Avatar::kAvatarMoving;
    // Type 4 is slot 14 with an empty hand.
    avatar.PlayEmote(4);
    EXPECT_TRUE(host.engine.Saw("TriggerAnimation " + host.engine.NameOf(avatar.m_animationSystem) +
                                " 14 1 template:just_arms"));
}

// ---- Hits ----

TEST_F(ClientAvatarAnimationTest, TwoHitsWithinASecondPlayOnePainAnimation)
{
    OpenClientAvatar& avatar = Soldier("rifle_gun");
    avatar.SetClientFlags(ClientGameObject::kFlagDrawn, true);
    avatar.PlayHitReaction();
    Timer::Instance()->SetMilliseconds(100999);
    avatar.PlayHitReaction();
    ASSERT_EQ(Triggers().size(), 1u);
    // stoi reads the leading number and stops at the space. The rifle's standing pain slots are
    // 292 to 294.
    const int32_t first = std::stoi(Triggers()[0]);
    EXPECT_GE(first, 292);
    EXPECT_LE(first, 294);
    Timer::Instance()->SetMilliseconds(101000);
    // The second pick may be the same slot as the first, and a current slot is not started again.
    // Clearing it makes the second trigger certain.
    avatar.m_currentAnimation = -1;
    avatar.PlayHitReaction();
    EXPECT_EQ(Triggers().size(), 2u);
}

TEST_F(ClientAvatarAnimationTest, PainTakesItsBaseFromPostureArmourAndClass)
{
    struct Case {
        const char* held;
        bool crouched;
        bool heavy;
        bool deployed;
        int32_t base;
        int32_t count;
    };
    // Heavy armour ignores the held item: standing it has two variants from 286, deployed three
    // from 298. Crouching moves the other soldiers to bases from 347 on.
    const Case cases[] = {
        {nullptr, false, false, false, 286, 3},      {nullptr, true, false, false, 350, 3},
        {"pistol_gun", false, false, false, 289, 3}, {"pistol_gun", true, false, false, 347, 3},
        {"rifle_gun", true, false, false, 353, 3},   {"low_gun", false, false, false, 295, 3},
        {"chaingun", true, false, false, 356, 3},    {"rifle_gun", false, true, false, 286, 2},
        {"rifle_gun", false, true, true, 298, 3},
    };
    for (const Case& c : cases) {
        OpenClientAvatar& avatar = Soldier(c.held);
        Avatar& generic = AvatarOf(avatar);
        if (c.heavy)
            generic.SetArmorType(Avatar::kArmorHeavy, Avatar::kArmorSubtypeAntiPersonnel);
        if (c.crouched)
            generic.mAvatarFlags |= Avatar::kAvatarCrouching;
        if (c.deployed)
            generic.mAvatarFlags |= Avatar::kAvatarAnchored;
        avatar.SetClientFlags(ClientGameObject::kFlagDrawn, true);
        platform::SRand(11);
        // Scales a draw below 32768 to an offset from 0 to count - 1: a draw of 16384 with three
        // variants gives 49152 / 32768, cut to 1. Multiplying before dividing is essential, as the
        // integer division would otherwise always give 0.
        const int32_t expected = c.base + platform::Rand() * c.count / 32768;
        platform::SRand(11);
        // A change of armour makes the body again and writes its own calls, so the journal is
        // cleared just before the hit.
        Journal().clear();
        avatar.PlayHitReaction();
        EXPECT_THAT(Triggers(), ElementsAre(std::to_string(expected) + " 1 null"))
            << (c.held != nullptr ? c.held : "empty") << " crouched " << c.crouched << " heavy " << c.heavy;
    }
}

TEST_F(ClientAvatarAnimationTest, AHitUnseenOrOnTheMoveOnlyStartsTheWait)
{
    OpenClientAvatar& avatar = Soldier();
    // This hit plays nothing but still starts the one-second wait, which then swallows the next
    // one.
    avatar.PlayHitReaction();
    avatar.SetClientFlags(ClientGameObject::kFlagDrawn, true);
    avatar.PlayHitReaction();
    EXPECT_TRUE(Triggers().empty()) << "not drawn at the first hit, and the second came within the second";
    Timer::Instance()->SetMilliseconds(102000);
    // The wait is long over at 102000, so it is the pressed key that stops the animation. The hit
    // starts a new wait, which ends exactly at 103000.
    Keys(avatar, {kLeft});
    avatar.PlayHitReaction();
    EXPECT_TRUE(Triggers().empty());
    Timer::Instance()->SetMilliseconds(103000);
    Keys(avatar, {});
    avatar.PlayHitReaction();
    EXPECT_EQ(Triggers().size(), 1u);
}

TEST_F(ClientAvatarAnimationTest, AShieldTakesTheHitWithoutAnAnimation)
{
    OpenClientAvatar& avatar = Soldier();
    avatar.SetClientFlags(ClientGameObject::kFlagDrawn, true);
    avatar.SetEffectFlag(AvatarFlags::kEffectAbilityActive, true);
    avatar.PlayHitReaction();
    avatar.SetEffectFlag(AvatarFlags::kEffectAbilityActive, false);
    avatar.SetEffectFlag(AvatarFlags::kEffectPersonalShield, true);
    avatar.PlayHitReaction();
    EXPECT_TRUE(Triggers().empty());
    avatar.SetEffectFlag(AvatarFlags::kEffectPersonalShield, false);
    // The clock has not moved since the first hit, so this one can only play if the shielded hits
    // started no wait.
    avatar.PlayHitReaction();
    EXPECT_EQ(Triggers().size(), 1u) << "the shields kept no pain time";
}

// ---- Deaths ----

TEST_F(ClientAvatarAnimationTest, DeathsTakeTheirVariantsFromArmourSexClassAndPosture)
{
    struct Case {
        const char* held;
        int32_t empire;
        int32_t sex;
        bool crouched;
        bool heavy;
        bool deployed;
        int32_t base;
        int32_t count;
    };
    // Without heavy armour a man has five variants and a woman three. In heavy armour the count
    // follows the empire, three for TR and two for NC, and the held item does not matter. Being
    // deployed overrides crouching.
    const Case cases[] = {
        {nullptr, GameObject::kEmpireTR, Avatar::kSexMale, false, false, false, 301, 5},
        {nullptr, GameObject::kEmpireTR, Avatar::kSexFemale, true, false, false, 306, 3},
        {"pistol_gun", GameObject::kEmpireNC, Avatar::kSexMale, true, false, false, 316, 5},
        {"rifle_gun", GameObject::kEmpireNC, Avatar::kSexMale, false, false, false, 321, 5},
        {"low_gun", GameObject::kEmpireVS, Avatar::kSexFemale, true, false, false, 336, 3},
        {"chaingun", GameObject::kEmpireVS, Avatar::kSexMale, false, false, false, 331, 5},
        {"rifle_gun", GameObject::kEmpireTR, Avatar::kSexMale, false, true, false, 301, 3},
        {"rifle_gun", GameObject::kEmpireNC, Avatar::kSexMale, false, true, false, 301, 2},
        {"rifle_gun", GameObject::kEmpireVS, Avatar::kSexMale, true, true, true, 341, 3},
    };
    for (const Case& c : cases) {
        OpenClientAvatar& avatar = Soldier(c.held);
        Avatar& generic = AvatarOf(avatar);
        if (c.heavy)
            generic.SetArmorType(Avatar::kArmorHeavy, Avatar::kArmorSubtypeAntiPersonnel);
        generic.mEmpire = c.empire;
        generic.SetSex(c.sex);
        if (c.crouched)
            generic.mAvatarFlags |= Avatar::kAvatarCrouching;
        if (c.deployed)
            generic.mAvatarFlags |= Avatar::kAvatarAnchored;
        // One soldier dies three times, and different seeds may pick the same slot. This works
        // only because the influence is released before each trigger.
        for (uint32_t seed : {5u, 6u, 7u}) {
            platform::SRand(seed);
            const int32_t expected = c.base + platform::Rand() * c.count / 32768;
            platform::SRand(seed);
            Journal().clear();
            // The return value is the slot that was started.
            EXPECT_EQ(avatar.PlayDeathAnimation(), expected) << c.base << " seed " << seed;
            // Released first, so a repeated slot starts again.
            EXPECT_THAT(SystemCalls(),
                        ElementsAre("engine ReleaseAllInfluence 0",
                                    "engine TriggerAnimation " + std::to_string(expected) + " 1 null"));
        }
    }
}

// ---- Fire ----

TEST_F(ClientAvatarAnimationTest, TheFireChoiceFollowsClassAndPosture)
{
    struct Case {
        const char* held;
        bool crouched;
        bool heavy;
        bool deployed;
        int32_t expected; // -1: no animation
    };
    // The chaingun has no standing fire slot but borrows the low set's when crouched. Heavy armour
    // replaces the rifle's slots with 146, or 281 when deployed.
    const Case cases[] = {
        {"pistol_gun", false, false, false, 217},  {"pistol_gun", true, false, false, 218},
        {"rifle_gun", false, false, false, 181},   {"rifle_gun", true, false, false, 182},
        {"low_gun", false, false, false, 253},     {"low_gun", true, false, false, 254},
        {"chaingun", false, false, false, -1},     {"chaingun", true, false, false, 254},
        {"rifle_gun", false, true, false, 146},    {"rifle_gun", false, true, true, 281},
        {"unloaded_gun", false, false, false, -1},
    };
    for (const Case& c : cases) {
        OpenClientAvatar& avatar = Soldier(c.held);
        Avatar& generic = AvatarOf(avatar);
        if (c.heavy)
            generic.SetArmorType(Avatar::kArmorHeavy, Avatar::kArmorSubtypeAntiPersonnel);
        if (c.crouched)
            generic.mAvatarFlags |= Avatar::kAvatarCrouching;
        if (c.deployed)
            generic.mAvatarFlags |= Avatar::kAvatarAnchored;
        Journal().clear();
        // The result tells whether an animation was started.
        EXPECT_EQ(avatar.PlayWeaponFireAnimation(), c.expected != -1) << c.held;
        if (c.expected == -1)
            EXPECT_TRUE(Triggers().empty()) << c.held;
        else
            EXPECT_THAT(Triggers(), ElementsAre(std::to_string(c.expected) + " 1 null")) << c.held;
    }
}

TEST_F(ClientAvatarAnimationTest, AGunFiresNoBodyAnimationOnTheMove)
{
    OpenClientAvatar& avatar = Soldier("rifle_gun");
    Keys(avatar, {kForward});
    EXPECT_FALSE(avatar.PlayWeaponFireAnimation());
    Keys(avatar, {});
    // This flag belongs to mFlags and here means being off the ground. It is not kAvatarAnchored
    // in mAvatarFlags, which marks a deployed soldier.
    AvatarOf(avatar).mFlags |= GameObject::kFlagAnchored;
    EXPECT_FALSE(avatar.PlayWeaponFireAnimation()) << "airborne";
    // Each cause is taken away before the next is set, so every refusal has one reason.
    AvatarOf(avatar).mFlags &= ~GameObject::kFlagAnchored;
    AvatarOf(avatar).mAvatarFlags |= Avatar::kAvatarJumpJets;
    EXPECT_FALSE(avatar.PlayWeaponFireAnimation());
    OpenClientAvatar& empty = Soldier();
    EXPECT_FALSE(empty.PlayWeaponFireAnimation());
    EXPECT_TRUE(Triggers().empty());
}

TEST_F(ClientAvatarAnimationTest, AThrownGrenadeUsesTheArmsAndHidesTheOneInTheHand)
{
    OpenClientAvatar& avatar = Soldier("grenade");
    GameObject* grenade = AvatarOf(avatar).GetHeldObject();
    OpenClientAvatar& inHand = Make();
    // The grenade gets a client object by hand, so that hiding it can be seen in that object's
    // flags.
    grenade->mClientObject = &inHand;
    avatar.m_armsTemplate = Handle("arms");
    // A gun would refuse to fire with this key pressed; the grenade throws all the same, using the
    // arms template.
    Keys(avatar, {kForward});
    avatar.PlayAnimation(116, 1.0f, nullptr);
    Journal().clear();
    EXPECT_TRUE(avatar.PlayWeaponFireAnimation());
    // The running slot 116 is released before the throw starts, and the order of the two calls is
    // part of the check.
    EXPECT_THAT(Journal(),
                ElementsAre("engine ReleaseAllInfluence body 0", "engine TriggerAnimation body 274 1 arms"));
    EXPECT_NE(inHand.GetClientFlags() & ClientGameObject::kFlagNeverDraw, 0u);
    AvatarOf(avatar).mAvatarFlags |= Avatar::kAvatarCrouching;
    Journal().clear();
    EXPECT_TRUE(avatar.PlayWeaponFireAnimation());
    EXPECT_THAT(Triggers(), ElementsAre("276 1 arms"));
    // The link is taken off again because the avatar it points to belongs to the fixture, not to
    // the grenade.
    grenade->mClientObject = nullptr;
}

// ---- Landing, bail-out and animation ends ----

TEST_F(ClientAvatarAnimationTest, LandingWithoutABodyStartsTheSetsJumpDownAtOnce)
{
    // The chaingun lands with the low set's slot, 247.
    const std::pair<const char*, int32_t> cases[] = {
        {nullptr, 143}, {"pistol_gun", 211}, {"rifle_gun", 175}, {"low_gun", 247}, {"chaingun", 247}};
    for (const auto& [held, expected] : cases) {
        OpenClientAvatar& avatar = Soldier(held);
        Journal().clear();
        avatar.OnLanded();
        EXPECT_EQ(avatar.GetBailLandingState(), 1);
        EXPECT_THAT(Triggers(), ElementsAre(std::to_string(expected) + " 1 null")) << expected;
    }
}

TEST_F(ClientAvatarAnimationTest, LandingIsAnimatedWhileStillAirborneThenForgottenOnTheGround)
{
    OpenClientAvatar& avatar = Soldier("rifle_gun");
    GameObject& generic = *avatar.GetGameObject();
    generic.mFlags |= GameObject::kFlagAnchored;
    // State 1 marks a landing that is due. The update plays it and moves to 2, so it is not
    // started again each frame; touching the ground resets it to 0.
    avatar.m_bailLandingState = 1;
    avatar.UpdateLandingAnimations(0.1f);
    EXPECT_THAT(Triggers(), ElementsAre("175 1 null"));
    EXPECT_EQ(avatar.GetBailLandingState(), 2);
    generic.mFlags &= ~GameObject::kFlagAnchored;
    avatar.UpdateLandingAnimations(0.1f);
    EXPECT_EQ(avatar.GetBailLandingState(), 0);
}

TEST_F(ClientAvatarAnimationTest, TheBailLandingPlaysForItsDurationThenGivesTheBodyBack)
{
    EventScheduler scheduler(0);
    avatarHost.scheduler = &scheduler;
    OpenClientAvatar& avatar = Soldier();
    // The length is in seconds and the scheduler counts milliseconds, so the landing ends at 1250;
    // the two runs below stop just before and just after.
    host.engine.animationDurations[145] = 1.25f;
    // Special state 144 is what makes this a bail landing; without it the same landing state plays
    // the held item's jump-down.
    avatar.SetSpecialState(144);
    avatar.SetStateFlag(AvatarFlags::kStateBailing, true);
    avatar.SetEffectFlag(AvatarFlags::kEffectBailIdleLoop, true);
    avatar.m_bailLandingState = 1;
    avatar.UpdateLandingAnimations(0.1f);
    EXPECT_EQ(avatar.GetSpecialState(), 145);
    EXPECT_THAT(Triggers(), ElementsAre("145 1 null"));
    EXPECT_FALSE(avatar.HasStateFlag(AvatarFlags::kStateBailing));
    EXPECT_FALSE(avatar.HasEffectFlag(AvatarFlags::kEffectBailIdleLoop));
    scheduler.RunUntil(1249);
    EXPECT_EQ(avatar.GetSpecialState(), 145);
    scheduler.RunUntil(1251);
    EXPECT_EQ(avatar.GetSpecialState(), -1);
    // Without a length the landing is over at once.
    host.engine.animationDurations.clear();
    // With no length known, the state must already be cleared when the update returns, as no
    // scheduler run follows.
    avatar.SetSpecialState(144);
    avatar.m_bailLandingState = 1;
    avatar.UpdateLandingAnimations(0.1f);
    EXPECT_EQ(avatar.GetSpecialState(), -1);
}

TEST_F(ClientAvatarAnimationTest, AnimationEndsLeadToTheirFollowers)
{
    OpenClientAvatar& avatar = Soldier();
    avatar.PlayEmote(5);
    EXPECT_EQ(avatar.GetLastEmote(), 5);
    // Type 5 plays slot 15 with an empty hand, so this is the end of that emote and clears it.
    avatar.AnimationEnded(15);
    EXPECT_EQ(avatar.GetLastEmote(), -1);
    Journal().clear();
    // Each jump-up slot is followed by the next index: 141 leads to 142, 245 to 246.
    for (int32_t jumpUp : {141, 173, 209, 245})
        avatar.AnimationEnded(jumpUp);
    EXPECT_THAT(Triggers(), ElementsAre("142 1 null", "174 1 null", "210 1 null", "246 1 null"));
    // A choice is made first so that a desired slot exists and its reset to -1 can be seen.
    avatar.ChooseMovementAnimation(0.1f);
    avatar.AnimationEnded(177);
    EXPECT_EQ(avatar.GetCurrentAnimation(), -1);
    EXPECT_EQ(avatar.GetDesiredAnimation(), -1);
    // With no time passed a choice would not normally be due, so the new slot proves that the wait
    // was cut short.
    avatar.ChooseMovementAnimation(0.0f);
    EXPECT_EQ(avatar.GetDesiredAnimation(), 114) << "the equip's end forces a choice at once";
}

} // namespace
