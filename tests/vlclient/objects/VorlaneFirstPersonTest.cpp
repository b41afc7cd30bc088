// The first-person view over a recording engine: a soldier and its weapons made by the real client object
// manager from definitions, their events delivered by the object model, and the animations' ends run by
// the game's scheduler.
#include "vlclient/objects/VorlaneFirstPerson.h"

#include "game_engine/core/Matrix.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/Weapon.h"
#include "utils/EventScheduler.h"
#include "utils/Timer.h"
#include "vlclient/objects/ClientGameObjectManager.h"

#include "support/DefinitionsFixture.h"
#include "support/FakeClientAvatarHost.h"
#include "support/FakeClientObjectHost.h"
#include "support/FakeFirstPersonEngine.h"
#include "testkit/FakeTimerClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Anim = FirstPersonAnimations;

// Runs the first-person view against a fake engine that writes its calls to a journal, so the
// tests compare lines of text instead of pictures. Soldier makes an avatar the controlled object
// and Give puts an item in its hands; the view follows both and picks arms, weapon and animations.
// RunFor runs the scheduled ends of animations, while Render and ProcessAnims make a frame.
// Scheduler time and Timer time are separate here: RunFor moves only the first, and a test that
// depends on the second sets it itself.
class VorlaneFirstPersonTest : public testing::Test {
protected:
    VorlaneFirstPersonTest()
    {
        Timer::Destroy(); // a timer an earlier test left reads its own clock, not this one
        Timer::SetInstanceClock(&clock);
        host.offlineTraining = true;
        // Timed ends must land in this scheduler, because it is the one RunFor advances.
        avatarHost.scheduler = &scheduler;
        definitions.Define("soldier").Set("type", "avatar");
        for (const char* armour : {"trmlite", "ncmlite", "vsmlite"})
            definitions.Define(armour)
                .Set("armortype", "lite_armor")
                .Set("inventory_x_dim", "9")
                .Set("inventory_y_dim", "6");
        definitions.Define("trhev")
            .Set("armortype", "heavy")
            .Set("inventory_x_dim", "9")
            .Set("inventory_y_dim", "6");
        definitions.Define("beamer").Set("type", "weapon");
        definitions.Define("knife")
            .Set("type", "weapon")
            .Set("is_a_knife", "true")
            .Set("firemode0_ammo_max", "1")
            .Set("firemode2_ammo_max", "1");
        // A step of 120 for each fire mode and a change lasting 400 milliseconds; the angles in
        // the rotate bone test follow from these two numbers.
        definitions.Define("spinner")
            .Set("type", "weapon")
            .Set("fp_rotate_bone", "barrel")
            .Set("fp_rotate_amount", "120")
            .Set("changefiremodetime", "400");
        definitions.Define("swapper")
            .Set("type", "weapon")
            .Set("clientfiremode1_use_alternate_reload_anim", "true");
        for (const char* heavy : {"nchev_falcon", "trhev_dualcycler", "heavy_lobber"})
            definitions.Define(heavy).Set("type", "weapon").Set("clientfiremode0_looping_fire_anim", "true");
        // The delete_after_use flag is what lets the grenade test expect the object to be marked
        // deleted after the throw.
        definitions.Define("frag").Set("type", "hand_grenade").Set("delete_after_use", "true");
        for (const char* placed : {"six", "five", "seven"})
            definitions.Define(placed).Set("type", "weapon");
        // Three offsets, then three angles. The next two definitions hold five and seven numbers,
        // one too few and one too many, and must both be ignored as a whole.
        definitions.Define("fp_six").Set("fp_move", "0.5 -1 2 10 20 30");
        definitions.Define("fp_five").Set("fp_move", "0.5 -1 2 10 20");
        definitions.Define("fp_seven").Set("fp_move", "0.5 -1 2 10 20 30 40");

        manager = std::make_unique<ClientGameObjectManager>();
        host.manager = manager.get();
        manager->SetDefinitionSets(&definitions.Database(), &global.Database());
        EXPECT_TRUE(manager->Initialize());
        Timer::Instance()->SetMilliseconds(1000);

        // Filled before Initialize, because the view loads the bare hands there and asks the
        // engine for their animations. A test that needs another set changes it before it gives
        // the weapon.
        engine.animations["fp_bare_hands"] = {"idle", "bow", "charge", "tr_salute", "nc_salute", "vs_salute"};
        engine.animations["fp_beamer"] = {"idle", "equip", "fire1", "fire2", "reload", "reload2", "holster"};
        view = std::make_unique<VorlaneFirstPerson>(true, engine);
        EXPECT_TRUE(view->Initialize());
    }
    ~VorlaneFirstPersonTest() override
    {
        // The view goes before the manager whose objects it follows. The clock is a member of this
        // fixture, so the Timer that reads it is destroyed and the static clock pointer cleared
        // before the member dies.
        view.reset();
        manager.reset();
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
    }

    // A soldier of the empire in the armour, made the player's object.
    Avatar& Soldier(int32_t empire = GameObject::kEmpireTR, int32_t armour = Avatar::kArmorLite)
    {
        // Guids count up from 1, so no two objects of a test share one. The cast holds because
        // "soldier" is defined with the type avatar.
        auto* avatar = static_cast<Avatar*>(manager->CreateGameObject(InternedName("soldier"), ++m_guid, 0));
        avatar->SetEmpire(empire);
        avatar->SetArmorType(armour, 0);
        // Raised last, so the view finds the empire and the armour already set when it chooses the
        // arms and their skin.
        manager->NotifyEventObservers(ControlledObjectChangedEvent(avatar, nullptr));
        return *avatar;
    }
    // A new object of the class put in the avatar's hands.
    GameObject* Give(Avatar& avatar, const char* className)
    {
        GameObject* item = manager->CreateGameObject(InternedName(className), ++m_guid, 0);
        // Carried, as a held object is: taking it out of the avatar lets go of it.
        avatar.AddChild(item, 100u + m_guid);
        avatar.SetHeldObject(item);
        return item;
    }
    // RunUntil takes an absolute time, so the steps are summed: RunFor(1500) and then RunFor(1001)
    // run everything due up to 2501.
    void RunFor(uint32_t milliseconds)
    {
        m_now += milliseconds;
        scheduler.RunUntil(m_now);
    }
    // The shared beginning collects both TriggerAnimation and TriggerEffect lines, so an empty
    // result means that neither an animation nor an effect was started.
    std::vector<std::string> Triggers() const { return engine.Lines("Trigger"); }

    testkit::FakeTimerClock clock;
    testkit::FakeClientObjectHost host;
    testkit::FakeClientAvatarHost avatarHost;
    testkit::FakeFirstPersonEngine engine;
    testkit::DefinitionsFixture definitions;
    testkit::DefinitionsFixture global;
    EventScheduler scheduler{0};
    // Held by pointer so that the destructor, and the test that destroys the view early, can
    // choose the moment each one ends.
    std::unique_ptr<ClientGameObjectManager> manager;
    std::unique_ptr<VorlaneFirstPerson> view;

private:
    uint16_t m_guid = 0;
    uint32_t m_now = 0;
};

TEST_F(VorlaneFirstPersonTest, StartsWithBareHandsWhoseIdleComesOnTheFirstFrame)
{
    EXPECT_TRUE(view->IsBareHands());
    EXPECT_EQ(view->GetArmsMesh(), engine.Handle("mesh:fp_bare_hands"));
    EXPECT_EQ(view->GetWeaponMesh(), nullptr);
    EXPECT_TRUE(engine.Saw("ReserveAnimIndex anim:fp_bare_hands@mesh:fp_bare_hands 62"));
    // The name is looked up under its index even though the fake's bare hands have no such
    // animation.
    EXPECT_TRUE(engine.Saw("AnimId anim:fp_bare_hands@mesh:fp_bare_hands 23 flipswitch"));
    view->Render({}, {}, {}, 0.01f);
    EXPECT_EQ(Triggers(),
              std::vector<std::string>{"TriggerAnimation fp_bare_hands@mesh:fp_bare_hands idle 1"});
    EXPECT_EQ(view->GetCurrentAnimation(), Anim::kIdle);
}

TEST_F(VorlaneFirstPersonTest, PrioritiesDecideWhatPlays)
{
    Avatar& avatar = Soldier();
    Give(avatar, "beamer");
    RunFor(1500); // the equip ends
    // With the equip over, this frame starts the idle; the check below needs it to be playing
    // already when it is asked for again.
    view->Render({}, {}, {}, 0.01f);
    engine.journal.clear();

    // The idle loop is not started again.
    EXPECT_TRUE(view->PlayAnimation(Anim::kIdle, 0.0f));
    // The call returns true although nothing was triggered: the result says that the idle is
    // playing, not that it was started anew.
    EXPECT_TRUE(Triggers().empty());
    // A fire (priority 2) holds off an emote (priority 1) until its end.
    EXPECT_TRUE(view->PlayAnimation(Anim::kFire1, 0.0f));
    EXPECT_FALSE(view->PlayEmote(0));
    EXPECT_EQ(view->GetCurrentAnimation(), Anim::kFire1);
    // Long enough for the fire's end event to run, which takes the priority back to 0 and leaves
    // nothing pending.
    RunFor(1001);
    EXPECT_EQ(view->GetCurrentPriority(), 0);
    EXPECT_EQ(view->GetPendingTimedCount(), 0);
}

TEST_F(VorlaneFirstPersonTest, AMissingThirdReloadPlaysTheSecondOnBothSystemsAndEndsUnderItsIndex)
{
    // No "reload3" in the set, which forces the fallback.
    engine.animations["fp_swapper"] = {"reload", "reload2"};
    Avatar& avatar = Soldier();
    auto* weapon = static_cast<Weapon*>(Give(avatar, "swapper"));
    RunFor(1500);
    engine.journal.clear();
    // Fire mode 1 with the alternate reload asks for the third reload, which the arms lack.
    weapon->mFireMode = 1;
    avatar.RaiseEvent(kEventReloadCommand);
    // One animation set drives two meshes, the arms and the weapon, so the replacement must reach
    // both or hands and weapon would move apart.
    EXPECT_EQ(Triggers(),
              (std::vector<std::string>{"TriggerAnimation fp_swapper@mesh:fp_bare_hands reload2 1",
                                        "TriggerAnimation fp_swapper@mesh:fp_swapper reload2 1"}));
    ASSERT_EQ(view->GetPendingEvents().size(), 1u);
    // The end event carries the index of what really plays, kReload2, while the current animation
    // stays the one asked for, kReload3. Code that matches the two must allow for the difference.
    EXPECT_EQ(view->GetPendingEvents()[0]->GetId(), Anim::kReload2);
    EXPECT_EQ(view->GetCurrentAnimation(), Anim::kReload3);
}

TEST_F(VorlaneFirstPersonTest, TheRotateBoneTurnsWithTheFireMode)
{
    // The bone must be known before the weapon is given, since its index is looked up when the
    // weapon is taken in hand.
    engine.bones["barrel"] = 4;
    Avatar& avatar = Soldier();
    auto* weapon = static_cast<Weapon*>(Give(avatar, "spinner"));
    ASSERT_EQ(view->GetRotateBone(), 4);
    // Draws a frame at the given Timer time and returns the angles of the last turn of bone 4, or
    // "none" if the frame did not turn it.
    auto angleAt = [&](uint32_t milliseconds) {
        Timer::Instance()->SetMilliseconds(milliseconds);
        engine.journal.clear();
        view->Render({}, {}, {}, 0.01f);
        const std::vector<std::string> turns = engine.Lines("SetRot mesh:fp_spinner 4");
        return turns.empty() ? std::string("none")
                             : turns.back().substr(std::string("SetRot mesh:fp_spinner 4 ").size());
    };
    weapon->mFireMode = 1;
    // Fire mode 1 at rest: 1 x 120 = 120.
    EXPECT_EQ(angleAt(2000), "<0,120,0>");
    // The change never plays an animation: it starts the turn, once, from one step on.
    EXPECT_FALSE(view->PlayAnimation(Anim::kChangeFireMode1, 0.0f));
    EXPECT_FALSE(view->PlayAnimation(Anim::kChangeFireMode1, 0.0f));
    EXPECT_EQ(view->GetCurrentAnimation(), FirstPersonAnimations::kNone);
    // The turn starts one step ahead, at 120 + 120 = 240, and runs back over 400 milliseconds:
    // after 200 it stands at 240 - 60 = 180, after 400 at the mode's own 120. The second call
    // above added no further step.
    EXPECT_EQ(angleAt(2000), "<0,240,0>");
    EXPECT_EQ(angleAt(2200), "<0,180,0>");
    EXPECT_EQ(angleAt(2400), "<0,120,0>");
    weapon->mFireMode = 3;
    // 3 x 120 = 360, which is written as 0.
    EXPECT_EQ(angleAt(3000), "<0,0,0>");
}

TEST_F(VorlaneFirstPersonTest, PlacementReadsExactlySixValuesAndTurnsTheArmsAboutTheEye)
{
    struct Row {
        const char* weapon;
        const char* placement;
    };
    // The arms hang 1.6 below the eye, so without a placement z is 30 - 1.6 = 28.4 and the eye
    // lies (0,0,1.6) from their root. The six values add (0.5,-1,2) to the position, giving z = 30
    // + 2 - 1.6 = 30.4, and (10,20,30) to the angles (4,5,6). The turning point is the eye seen
    // from the moved root: (-0.5, 1, 1.6 - 2 = -0.4).
    const Row rows[] = {
        {"fp_six", "SetPosRot mesh:fp_bare_hands 0 (10.5,19,30.4) <14,25,36> (-0.5,1,-0.4)"},
        {"fp_five", "SetPosRot mesh:fp_bare_hands 0 (10,20,28.4) <4,5,6> (0,0,1.6)"},
        {"fp_seven", "SetPosRot mesh:fp_bare_hands 0 (10,20,28.4) <4,5,6> (0,0,1.6)"},
    };
    Avatar& avatar = Soldier();
    for (const Row& row : rows) {
        // The placement is the resource of the weapon's first-person name: "fp_six" is worn as "six".
        Give(avatar, row.weapon + 3);
        engine.journal.clear();
        view->Render({}, {10.0f, 20.0f, 30.0f}, {4, 5, 6}, 0.01f);
        EXPECT_EQ(engine.Lines("SetPosRot"), std::vector<std::string>{row.placement}) << row.weapon;
    }
}

TEST_F(VorlaneFirstPersonTest, HeavyArmourWearsTheWeaponAsArmsWithItsEmpiresSet)
{
    struct Row {
        const char* weapon;
        const char* set;
    };
    // The first two weapons use the animation set of their own name. The third begins with neither
    // "nchev" nor "trhev" and gets the "vshev" set, although the soldier is of the TR empire: the
    // set follows the weapon's name, not the wearer.
    const Row rows[] = {{"nchev_falcon", "fp_nchev_falcon"},
                        {"trhev_dualcycler", "fp_trhev_dualcycler"},
                        {"heavy_lobber", "fp_vshev_comet"}};
    Avatar& avatar = Soldier(GameObject::kEmpireTR, Avatar::kArmorHeavy);
    for (const Row& row : rows) {
        engine.journal.clear();
        Give(avatar, row.weapon);
        EXPECT_TRUE(view->IsHeavyMode());
        EXPECT_EQ(view->GetWeaponMesh(), nullptr);
        const std::string arms = std::string("mesh:fp_") + row.weapon;
        // In heavy mode the active mesh is the arms' own, as there is no separate weapon mesh;
        // with a weapon in light hands it is the weapon's.
        EXPECT_EQ(view->GetActiveMesh(), engine.Handle(arms));
        EXPECT_TRUE(engine.Saw("CreateAnimationSystem " + arms + " " + row.set)) << row.weapon;
        // The heavy arms take the empire's swap package of the rank tier.
        EXPECT_TRUE(engine.Saw("SetSwapPackage " + arms + " tr1")) << row.weapon;
    }
}

TEST_F(VorlaneFirstPersonTest, LightArmsShowTheirEmpiresSkin)
{
    Soldier(GameObject::kEmpireNC);
    EXPECT_TRUE(engine.Saw("ShowMaterial mesh:fp_bare_hands nc_l_skin"));
    // The journal is not cleared in this test, so the counts include Initialize: no skin was shown
    // before there was a soldier. One material is shown and eleven are hidden.
    EXPECT_EQ(engine.Lines("ShowMaterial").size(), 1u);
    EXPECT_EQ(engine.Lines("HideMaterial").size(), 11u);
    EXPECT_TRUE(engine.Saw("SetSkin mesh:fp_bare_hands fp_nc_l_1_skin"));
}

TEST_F(VorlaneFirstPersonTest, EmotesPlayTheirAnimationAndTheSaluteOfTheEmpire)
{
    struct Row {
        int32_t emote;
        int32_t empire;
        const char* played; // null: nothing
    };
    // Emote 18 is the salute and depends on the empire; empire 3 has none. Emotes 23 and -1 stand
    // for indices without an animation, and they must be refused without a trigger.
    const Row rows[] = {
        {0, GameObject::kEmpireTR, "charge"},     {5, GameObject::kEmpireTR, "bow"},
        {18, GameObject::kEmpireTR, "tr_salute"}, {18, GameObject::kEmpireNC, "nc_salute"},
        {18, GameObject::kEmpireVS, "vs_salute"}, {18, 3, nullptr},
        {23, GameObject::kEmpireTR, nullptr},     {-1, GameObject::kEmpireTR, nullptr},
    };
    Avatar& avatar = Soldier();
    for (const Row& row : rows) {
        // Writing the field directly tells the view nothing, so ApplySkin is called by hand to
        // make it take up the new empire.
        avatar.mEmpire = row.empire;
        view->ApplySkin();
        RunFor(2000); // the previous emote ends
        engine.journal.clear();
        EXPECT_EQ(view->PlayEmote(row.emote), row.played != nullptr) << row.emote << " " << row.empire;
        const std::vector<std::string> expected =
            row.played != nullptr
                ? std::vector<std::string>{std::string("TriggerAnimation fp_bare_hands@mesh:fp_bare_hands ") +
                                           row.played + " 1"}
                : std::vector<std::string>{};
        EXPECT_EQ(Triggers(), expected) << row.emote << " " << row.empire;
    }
}

TEST_F(VorlaneFirstPersonTest, HolsteringAnEmptyMagazineUsesTheOpenChamberOnlyWhenTheArmsHaveIt)
{
    for (const bool armsHaveIt : {true, false}) {
        // Assigned anew in each round, otherwise the open chamber animation inserted in the first
        // round would still be there in the second.
        engine.animations["fp_beamer"] = {"equip", "holster"};
        if (armsHaveIt)
            engine.animations["fp_beamer"].insert("holster_chmbropen");
        Avatar& avatar = Soldier();
        Give(avatar, "beamer");
        RunFor(1500);
        view->SetChamberOpen(true);
        engine.journal.clear();
        // Emptying the hands starts the holster. The arms' trigger comes first in the journal,
        // hence front() below.
        avatar.SetHeldObject(nullptr);
        const std::string holster = armsHaveIt ? "holster_chmbropen" : "holster";
        EXPECT_EQ(Triggers().front(), "TriggerAnimation fp_beamer@mesh:fp_bare_hands " + holster + " 1")
            << holster;
        // The holster's end shows bare hands on the next frame.
        RunFor(1001);
        // The end event only notes that a new selection is due; the change to bare hands is made
        // by the next frame.
        EXPECT_TRUE(view->IsReselectPending());
        view->ProcessAnims(0.01f);
        EXPECT_TRUE(view->IsBareHands());
    }
}

TEST_F(VorlaneFirstPersonTest, ShotsOfALoopingHeavyWeaponOnlyTriggerTheMuzzleEffects)
{
    Avatar& avatar = Soldier(GameObject::kEmpireTR, Avatar::kArmorHeavy);
    for (const char* weapon : {"trhev_dualcycler", "nchev_falcon"}) {
        GameObject* held = Give(avatar, weapon);
        // A frame before the journal is cleared, so that whatever the new weapon starts is not
        // counted as part of the shot.
        view->Render({}, {}, {}, 0.01f);
        engine.journal.clear();
        held->RaiseEvent(kEventWeaponShotFired);
        const std::string package = std::string("TriggerEffect fx:fp_") + weapon;
        // Triggers() would list an animation as well, so the exact match also proves that the shot
        // started none. Only trhev_dualcycler fires a second effect.
        const std::vector<std::string> expected =
            std::string(weapon) == "trhev_dualcycler"
                ? std::vector<std::string>{package + " fire1", package + " fire2"}
                : std::vector<std::string>{package + " fire1"};
        EXPECT_EQ(Triggers(), expected) << weapon;
    }
}

TEST_F(VorlaneFirstPersonTest, ShotsPlayTheFireAnimationOfTheModeAndAKnifeAlternates)
{
    // Both weapons get the same four animations, so a knife playing "fire3" comes from its being a
    // knife and not from a missing animation.
    engine.animations["fp_beamer"] = {"fire1", "fire2", "fire3", "fire4"};
    engine.animations["fp_knife"] = engine.animations["fp_beamer"];
    struct Row {
        const char* weapon;
        uint32_t mode;
        const char* played;
    };
    // A knife's other modes play "fire3" (its first mode alternates by the weapon's shot counter).
    const Row rows[] = {{"beamer", 0, "fire1"},
                        {"beamer", 1, "fire2"},
                        {"beamer", 3, "fire4"},
                        {"beamer", 5, "fire1"},
                        {"knife", 2, "fire3"}};
    Avatar& avatar = Soldier();
    for (const Row& row : rows) {
        auto* weapon = static_cast<Weapon*>(Give(avatar, row.weapon));
        // Set after the weapon is in hand, since the mode counts at the moment of the shot. Modes
        // 0, 1 and 3 play the animation numbered one higher; mode 5 has none of its own and falls
        // back to "fire1".
        weapon->mFireMode = row.mode;
        RunFor(2000);
        view->Render({}, {}, {}, 0.01f);
        RunFor(2000);
        engine.journal.clear();
        weapon->RaiseEvent(kEventWeaponShotFired);
        ASSERT_FALSE(engine.Lines("TriggerAnimation").empty()) << row.weapon << " " << row.mode;
        EXPECT_EQ(engine.Lines("TriggerAnimation").front(), std::string("TriggerAnimation fp_") + row.weapon +
                                                                "@mesh:fp_bare_hands " + row.played + " 1")
            << row.weapon << " " << row.mode;
    }
}

TEST_F(VorlaneFirstPersonTest, AKnifesFirstModeAlternatesItsTwoStrikesByTheWeaponsShotCounter)
{
    engine.animations["fp_knife"] = {"fire1", "fire2", "fire3"};
    Avatar& avatar = Soldier();
    GameObject* knife = Give(avatar, "knife");
    RunFor(2000);
    view->Render({}, {}, {}, 0.01f);
    std::vector<std::string> strikes;
    // No time passes between the two shots, so the second strike has to start without waiting for
    // the end of the first.
    for (int shot = 0; shot < 2; ++shot) {
        engine.journal.clear();
        knife->RaiseEvent(kEventWeaponShotFired);
        ASSERT_FALSE(engine.Lines("TriggerAnimation").empty());
        strikes.push_back(engine.Lines("TriggerAnimation").front());
    }
    // Which strike comes first is left open; the test asks only that the two differ and that both
    // are "fire1" or "fire2".
    EXPECT_NE(strikes[0], strikes[1]);
    for (const std::string& strike : strikes)
        EXPECT_TRUE(strike.find(" fire1 ") != std::string::npos ||
                    strike.find(" fire2 ") != std::string::npos)
            << strike;
}

TEST_F(VorlaneFirstPersonTest, ProjectilesLeaveTheShownWeaponsMuzzle)
{
    // The fake puts bone N at (N, 0, 0); "muzzlea" serves when the weapon has no "ef_muzzlea".
    engine.bones["muzzlea"] = 6;
    Avatar& avatar = Soldier();
    Give(avatar, "beamer");
    Vector3d muzzle;
    Matrix rotation;
    EXPECT_FALSE(view->GetMuzzle(muzzle, rotation)) << "not drawn yet";
    view->Render({}, {}, {}, 0.01f);
    ASSERT_TRUE(view->GetMuzzle(muzzle, rotation));
    EXPECT_EQ(view->GetActiveMesh(), engine.Handle("mesh:fp_beamer"));
    EXPECT_EQ(muzzle.x, 6.0f);
    // ProcessAnims advances the animations without drawing, and the muzzle is given out only while
    // the view is being drawn, so the same call now fails.
    view->ProcessAnims(0.01f);
    EXPECT_FALSE(view->GetMuzzle(muzzle, rotation)) << "third person";
}

TEST_F(VorlaneFirstPersonTest, TheGrenadeSequenceDrivesTheAvatarsGrenadeStateAndUsesUpTheGrenade)
{
    // The three "fire1" parts are the priming, the hold and the throw, in that order.
    engine.animations["fp_frag"] = {"equip", "fire1_start", "fire1_idle", "fire1_end"};
    engine.durations["fire1_start"] = 0.5f;
    Avatar& avatar = Soldier();
    GameObject* grenade = Give(avatar, "frag");
    RunFor(1500);
    view->Render({}, {}, {}, 0.01f);

    // The avatar's state and the view take turns: 0 starts the priming, whose end sets 1; 2 starts
    // the throw, whose end sets 3. The test sets 0 and 2, the view sets 1 and 3.
    avatar.SetGrenadeState(0);
    EXPECT_TRUE(view->IsGrenadeSequence());
    EXPECT_EQ(view->GetCurrentAnimation(), Anim::kGrenadePrime);
    // The priming lasts 0.5 seconds, so 501 milliseconds reach just past its end.
    RunFor(501); // primed: the avatar holds it
    EXPECT_EQ(avatar.mGrenadeState, 1);
    view->Render({}, {}, {}, 0.01f);
    EXPECT_EQ(view->GetCurrentAnimation(), Anim::kGrenadeHold);

    avatar.SetGrenadeState(2);
    EXPECT_EQ(view->GetCurrentAnimation(), Anim::kGrenadeThrow);
    RunFor(1001); // thrown
    EXPECT_EQ(avatar.mGrenadeState, 3);
    EXPECT_FALSE(view->IsGrenadeSequence());
    // The last grenade is used up: the manager deletes it, and the emptied hands holster to bare hands.
    EXPECT_NE(grenade->mFlags & GameObject::kFlagDeleted, 0u);
    EXPECT_EQ(view->GetHeldObject(), nullptr);
    // Until now the grenade was only marked; after this update the pointer must not be read again.
    manager->Update(0.01f);
    RunFor(1001);
    view->ProcessAnims(0.01f);
    EXPECT_TRUE(view->IsBareHands());
}

TEST_F(VorlaneFirstPersonTest, TheTrainingLookAndTheCloakEnd)
{
    // Set before the soldier arrives, so that the arms take the training look from the start.
    host.training = true;
    Avatar& avatar = Soldier();
    view->Render({}, {}, {}, 0.01f);
    EXPECT_TRUE(engine.Saw("SetFirstPassState mesh:fp_bare_hands 1")); // its own look, and the second pass
    EXPECT_FALSE(engine.Saw("SetFirstPassState mesh:fp_bare_hands 0"));
    EXPECT_TRUE(engine.Saw("SetTfactor mesh:fp_bare_hands 80FFFFFF"));
    EXPECT_TRUE(engine.Saw("SetSecondPassMaterial mesh:fp_bare_hands vr_effect"));
    engine.journal.clear();
    avatar.RaiseEvent(StateChangeEvent(&avatar, kEventStateChanged, 7, true));
    EXPECT_TRUE(view->IsCloaked());
    avatar.RaiseEvent(StateChangeEvent(&avatar, kEventStateChanged, 7, false));
    // The whole journal is compared, so switching state 7 on and off makes just these two calls:
    // full alpha again, then first pass state 1, the one the training look had before the cloak.
    EXPECT_EQ(engine.journal, (std::vector<std::string>{"SurfaceEffectAlphaChange mesh:fp_bare_hands 255 1",
                                                        "SetFirstPassState mesh:fp_bare_hands 1"}));
}

TEST_F(VorlaneFirstPersonTest, TheDestroyedViewLeavesNoEventScheduled)
{
    engine.animations["fp_frag"] = {"equip", "fire1_start"};
    Avatar& avatar = Soldier();
    Give(avatar, "frag");
    avatar.SetGrenadeState(0);
    EXPECT_EQ(view->GetPendingEvents().size(), 2u); // the priming animation's end and the hold
    // The scheduler outlives the view, so both pending events have to be cancelled here, or RunFor
    // would run them on a destroyed object.
    view.reset();
    RunFor(5000); // nothing reaches the destroyed view
    // The end of the priming would have set the state to 1, so a state still at 0 shows that the
    // event never ran.
    EXPECT_EQ(avatar.mGrenadeState, 0);
    EXPECT_EQ(VorlaneFirstPerson::Get(), nullptr);
}

} // namespace
