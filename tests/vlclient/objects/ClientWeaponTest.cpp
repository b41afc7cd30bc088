// The client weapon as the manager makes it: the muzzle effect chosen per shot and fire mode, the shot
// sounds' priorities, the recoil of its bone, the fire loop and its return with the listener, fire-mode
// changes of a knife, draw and holster, zoom steps, the grenade's throw speed, what its destruction stops,
// and a shot fired through the generic weapon.
#include "vlclient/objects/ClientWeapon.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Weapon.h"
#include "vlclient/objects/ClientHandGrenade.h"
#include "vlclient/objects/ClientHeavyWeapon.h"

#include "support/ClientWeaponFixture.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include <string>
#include <vector>

namespace {

// Drives client weapons through the generic weapon behind them and checks what reaches the engine
// and the sound library. The constructor writes the shared weapon definitions; a test may add its
// own, then calls Held for a weapon made from one of them and sends it events, fire-mode changes
// or direct calls. Results are read back from two logs: EngineCalls and Effects read the engine's
// journal, while Started and StartedNames read the sounds begun. Both logs keep growing, so a test
// clears the journal or the library's calls just before the step it checks.
class ClientWeaponTest : public testing::Test, public testkit::ClientWeaponFixture {
protected:
    ClientWeaponTest()
    {
        // Two fire modes; mode 1 fires from two muzzles, each mode with its own shot sound.
        definitions.Define("rifle")
            .Set("type", "weapon")
            .Set("hasinfiniteammo", "true")
            .Set("firemode0_ammo_max", "10")
            .Set("firemode1_ammo_max", "10")
            .Set("clientfiremode0_muzzle0", "m0")
            .Set("clientfiremode0_fire_sound", "fire.wav 0.9 40")
            .Set("clientfiremode0_dryfire_sound", "dry.wav")
            .Set("clientfiremode1_muzzle0", "m1a")
            .Set("clientfiremode1_muzzle1", "m1b");
        // The two modes are deliberately uneven: mode 0 has a change sound but no muzzle, mode 1 a
        // muzzle but no change sound. The tests can so tell a mode's own entry from a fallback.
        definitions.Define("knife")
            .Set("type", "weapon")
            .Set("is_a_knife", "true")
            .Set("firemode0_ammo_max", "1")
            .Set("firemode1_ammo_max", "1")
            .Set("clientfiremode0_changefiremode_sound", "mode0.wav")
            .Set("clientfiremode1_muzzle0", "m1")
            .Set("looping_sound", "loop.wav 0.6 40")
            .Set("equip_sound", "equip.wav")
            .Set("holster_sound", "holster.wav");
        // Fire mode 1 has a client entry but no muzzle.
        definitions.Define("bare")
            .Set("type", "weapon")
            .Set("firemode0_ammo_max", "1")
            .Set("firemode1_ammo_max", "1")
            .Set("clientfiremode1_crosshair", "dot");
        // Seven modes, 0 to 6, are one more than the six whose shots are counted, so mode 5 is the
        // last that works and mode 6 the first that does not.
        definitions.Define("seven").Set("type", "weapon");
        // Set without a Define before it goes to the definition made last, here "seven"; a Define
        // placed in between would send these keys elsewhere.
        for (int mode = 0; mode < 7; ++mode)
            definitions.Set("firemode" + std::to_string(mode) + "_ammo_max", "1")
                .Set("clientfiremode" + std::to_string(mode) + "_muzzle0", "m");
        definitions.Define("minigun")
            .Set("type", "weapon")
            .Set("hasinfiniteammo", "true")
            .Set("firemode0_ammo_max", "10")
            .Set("firemode0_refiretime", "100")
            .Set("clientfiremode0_looping_fire_sound", "true")
            .Set("clientfiremode0_fire_sound", "fire.wav 0.8 40")
            .Set("clientfiremode0_fire_spinup_sound", "spinup.wav")
            .Set("clientfiremode0_fire_spindown_sound", "spindown.wav");
        // The recoil test's numbers come from here: 0.1 units out and back in 0.2 seconds, so the
        // far end falls at 0.1 seconds.
        definitions.Define("kicker")
            .Set("type", "weapon")
            .Set("firemode0_ammo_max", "1")
            .Set("clientfiremode0_recoils", "true")
            .Set("clientfiremode0_recoilbone", "slide")
            .Set("clientfiremode0_recoiltime", "0.2")
            .Set("clientfiremode0_recoildistance", "0.1");
        // Takes the keys of "kicker" and replaces the recoil time alone, so a difference in
        // behaviour can come only from the 0.
        definitions.Define("stiff", "kicker").Set("clientfiremode0_recoiltime", "0");
        // This index is what the engine's SetPos calls name, as in "SetPos seq:kicker 3".
        definitionEngine.bones["slide"] = 3;
    }

    // Each shot: the generic weapon's shot command, as its firing step posts it.
    static void Shoot(ClientWeapon& weapon, int shots = 1)
    {
        // Posting the command directly leaves out the firing step and its refire time, so several
        // shots can follow each other without the clock moving.
        for (int i = 0; i < shots; ++i)
            GenericOf(weapon).ProcessEvent(Weapon::kCommandShot, 0, 0);
    }
    // The effects triggered on the package, in order.
    std::vector<std::string> Effects(const std::string& package) const
    {
        // The space after the package name keeps a package whose name merely begins the same from
        // matching. Each call is then cut down to the effect: for "TriggerEffect pkg:rifle fire1"
        // the first 14 + 9 + 1 = 24 characters go and "fire1" stays.
        std::vector<std::string> effects;
        for (const std::string& call : EngineCalls("TriggerEffect " + package + " "))
            effects.push_back(call.substr(std::string("TriggerEffect ").size() + package.size() + 1));
        return effects;
    }
};

TEST_F(ClientWeaponTest, EachShotTriggersTheMuzzleEffectOfItsFireModeAndShotCount)
{
    using Names = std::vector<std::string>;
    struct Case {
        const char* weapon;
        uint32_t fireMode;
        int shots;
        Names effects;
        uint32_t counted; // shots counted for the mode
    };
    // The effect depends on the number of muzzles as well as the mode: in mode 1 the rifle's two
    // muzzles take turns with "fire2" and "fire3", while the knife's single one repeats "fire3". A
    // mode out of range must give no effect, no animation and no count.
    const Case cases[] = {
        {"rifle", 1, 4, {"fire2", "fire3", "fire2", "fire3"}, 4}, // two muzzles alternate
        {"rifle", 0, 2, {"fire1", "fire1"}, 2},
        {"knife", 0, 2, {"fire1", "fire1"}, 2},
        {"knife", 1, 2, {"fire3", "fire3"}, 2},
        {"bare", 1, 2, {"fire1", "fire1"}, 2}, // no muzzle: the default effect, no division by zero
        {"rifle", 2, 2, {}, 0},                // beyond the weapon's fire modes
        {"seven", 6, 2, {}, 0},                // beyond the six counted modes
        {"seven", 5, 1, {"fire1"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.weapon << " mode " << c.fireMode);
        ClientWeapon& weapon = Held(c.weapon);
        GenericOf(weapon).SetFireMode(c.fireMode);
        // A fire-mode change can make engine calls of its own, such as the knife's key fade, so
        // the journal is emptied after it and before the shots.
        journal.clear();
        Shoot(weapon, c.shots);
        EXPECT_EQ(Effects(std::string("pkg:") + c.weapon), c.effects);
        EXPECT_EQ(EngineCalls("TriggerAnimationByName").size(), c.effects.size()) << "one \"fire01\" a shot";
        EXPECT_EQ(weapon.GetShotCount(), c.counted);
        // Asking for the current mode and asking for it by number must agree, also for modes 2 and
        // 6 here, which are out of range and must read as 0.
        EXPECT_EQ(weapon.GetShotCount(static_cast<int32_t>(c.fireMode)), c.counted);
    }
}

TEST_F(ClientWeaponTest, AHolderNotDrawnThisFrameShowsNoEffectButTheShotIsHeardAndCounted)
{
    ClientWeapon& weapon = Held("rifle");
    // Only the holder's drawn flag is cleared; the weapon's own flags stay as they were. The
    // effect therefore has to depend on whoever holds the weapon.
    holder->mClientObject->SetClientFlags(ClientGameObject::kFlagDrawn, false);
    Shoot(weapon);
    EXPECT_TRUE(EngineCalls("TriggerEffect").empty());
    // An ASSERT, because Started().front() below needs at least one sound in the list.
    ASSERT_EQ(StartedNames(), std::vector<std::string>{"fire.wav"});
    const Played shot = Started().front();
    EXPECT_EQ(shot.loopCount, 1);
    // The 40 is the last value of the "fire.wav 0.9 40" entry and the 0.9 its volume; the minimum
    // distance comes to 0.075 * 40 = 3.
    EXPECT_FLOAT_EQ(shot.minimumDistance, 0.075f * 40.0f);
    EXPECT_FLOAT_EQ(shot.volume, 0.9f);
    EXPECT_EQ(weapon.GetShotCount(), 1u);
}

TEST_F(ClientWeaponTest, ThePlayersShotsOutrankOthersWhileDryFireAndJamsRankWithOthers)
{
    struct Case {
        const char* what;
        bool player;
        int32_t busyVoice; // the priority of the sound on the only voice
        bool heard;
    };
    // Each pair sits on either side of a limit. The player's shot takes the voice from a sound of
    // priority 3999 but not from one of 4000; another holder's shot, and the player's own dry fire
    // and jam, do so at 1999 but not at 2000. A sound of the limit's own priority keeps the voice.
    const Case cases[] = {
        {"shot", true, 3999, true},   {"shot", true, 4000, false}, {"shot", false, 1999, true},
        {"shot", false, 2000, false}, {"dry", true, 1999, true},   {"dry", true, 2000, false},
        {"jam", true, 1999, true},    {"jam", true, 2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " player " << c.player << " over " << c.busyVoice);
        ClientWeapon& weapon = Held("rifle", c.player);
        OccupyTheOnlyVoice(c.busyVoice);
        // Drops the sound that fills the voice from the log, so that StartedNames shows only what
        // the weapon managed to start.
        library.ClearCalls();
        const std::string what = c.what;
        if (what == "shot")
            Shoot(weapon);
        else
            GenericOf(weapon).ProcessEvent(what == "dry" ? Weapon::kCommandOutOfAmmo : Weapon::kCommandJammed,
                                           0, 0);
        // The rifle's definition names no jam sound, so "weapon_jammed.wav" is expected without
        // any entry for it.
        const std::string sound = what == "shot"  ? "fire.wav"
                                  : what == "dry" ? "dry.wav"
                                                  : "weapon_jammed.wav";
        EXPECT_EQ(StartedNames(), c.heard ? std::vector<std::string>{sound} : std::vector<std::string>{});
        // Frees the voice again; otherwise this case's sound would still hold it when the next
        // case fills it with its own priority.
        audio->StopAll();
    }
}

TEST_F(ClientWeaponTest, TheRecoilBoneGoesOutAndBackWithinTheRecoilTime)
{
    ClientWeapon& weapon = Held("kicker");
    Shoot(weapon);
    ASSERT_TRUE(weapon.GetWeaponFlags() & ClientWeapon::kWeaponRecoiling);
    journal.clear();
    // The offset rises over the first half of the recoil time and falls over the second: 0.1 of
    // 0.2 seconds gives the full distance of 0.1, and another 0.1 brings it back to 0.
    weapon.UpdateRecoil(0.1f);
    EXPECT_FLOAT_EQ(weapon.GetRecoilOffset(), 0.1f) << "the far end at half the time";
    weapon.UpdateRecoil(0.1f);
    EXPECT_FLOAT_EQ(weapon.GetRecoilOffset(), 0.0f) << "back at the full time";
    EXPECT_FALSE(weapon.GetWeaponFlags() & ClientWeapon::kWeaponRecoiling);
    // The bone is moved by the negated offset along x. The last call puts it exactly at 0, so no
    // remainder of the recoil is left in the pose.
    EXPECT_EQ(EngineCalls("SetPos"),
              (std::vector<std::string>{"SetPos seq:kicker 3 -0.1,0,0", "SetPos seq:kicker 3 0,0,0"}));
    weapon.UpdateRecoil(0.1f);
    EXPECT_EQ(EngineCalls("SetPos").size(), 2u) << "at rest it no longer moves the bone";

    // A recoil time of 0 moves nothing.
    ClientWeapon& stiff = Held("stiff");
    Shoot(stiff);
    journal.clear();
    stiff.UpdateRecoil(0.1f);
    EXPECT_FALSE(stiff.GetWeaponFlags() & ClientWeapon::kWeaponRecoiling);
    EXPECT_TRUE(EngineCalls("SetPos").empty());
}

TEST_F(ClientWeaponTest, TheFireLoopSpinsUpAndDownAndComesBackWithTheListener)
{
    ClientWeapon& weapon = Held("minigun", true);
    Weapon& generic = GenericOf(weapon);
    generic.StartFiring();
    EXPECT_EQ(StartedNames(), (std::vector<std::string>{"spinup.wav", "fire.wav"}))
        << "the loop's own shots play no shot sound";
    // A count of 0 repeats until stopped, against 1 for a single shot's sound. It is an ASSERT
    // since a sound that ended by itself would make the range checks below meaningless.
    ASSERT_EQ(Started()[1].loopCount, 0);
    EXPECT_FLOAT_EQ(Started()[1].minimumDistance, 0.075f * 40.0f);
    EXPECT_TRUE(weapon.GetWeaponFlags() & ClientWeapon::kWeaponFireLoop);
    EXPECT_EQ(EngineCalls("TriggerAnimationByName anim:minigun fire01_idle").size(), 1u);

    // The listener walks away beyond the sound's range and comes back.
    holder->mPosition = {50.0f, 0.0f, 0.0f};
    weapon.UpdateLoopingSounds();
    EXPECT_EQ(library.PlayingSampleCount(), 1) << "only the spin-up plays on";
    // The flag records that the loop is wanted, not that a sample is playing. UpdateLoopingSounds
    // needs it to start the sound again; clearing it when the sound goes out of range would leave
    // the weapon silent for the rest of the burst.
    EXPECT_TRUE(weapon.GetWeaponFlags() & ClientWeapon::kWeaponFireLoop) << "still wanted";
    holder->mPosition = {10.0f, 0.0f, 0.0f};
    weapon.UpdateLoopingSounds();
    EXPECT_EQ(StartedNames().back(), "fire.wav") << "started again";

    // Empties the log of the spin-up and both loop starts, so the next check sees just what
    // stopping begins.
    library.ClearCalls();
    generic.StopFiring();
    EXPECT_EQ(StartedNames(), std::vector<std::string>{"spindown.wav"});
    EXPECT_FALSE(weapon.GetWeaponFlags() & ClientWeapon::kWeaponFireLoop);
    EXPECT_EQ(EngineCalls("ReleaseAllInfluence anim:minigun").size(), 1u);
    EXPECT_EQ(EngineCalls("TriggerAnimationByName anim:minigun fire01_end").size(), 1u);
    EXPECT_EQ(Effects("pkg:minigun").back(), "cool_down") << "the shots fired leave it to cool";
}

TEST_F(ClientWeaponTest, AKnifeSwitchedOnHumsAndGlowsAndSwitchedOffFallsSilent)
{
    ClientWeapon& knife = Held("knife");
    GenericOf(knife).SetFireMode(1);
    EXPECT_EQ(StartedNames(), (std::vector<std::string>{"mode0.wav", "loop.wav"}))
        << "mode 1 has no change sound of its own";
    // The hum uses a factor of 0.05 where shots and the fire loop use 0.075, so the same 40 gives
    // 2 here and not 3.
    EXPECT_FLOAT_EQ(Started()[1].minimumDistance, 0.05f * 40.0f);
    EXPECT_EQ(EngineCalls("FadeInKey"), std::vector<std::string>{"FadeInKey pkg:knife active 0.5"});
    // The two are the change sound and the hum. After switching back the total is again 2, because
    // a second change sound has taken the hum's place.
    EXPECT_EQ(library.PlayingSampleCount(), 2);

    GenericOf(knife).SetFireMode(0);
    EXPECT_EQ(EngineCalls("FadeOutKey"), std::vector<std::string>{"FadeOutKey pkg:knife active 0.5"});
    EXPECT_FALSE(knife.GetWeaponFlags() & ClientWeapon::kWeaponLoopingSound);
    EXPECT_EQ(library.PlayingSampleCount(), 2) << "the two change sounds play out, the hum has stopped";
}

TEST_F(ClientWeaponTest, DrawingAndHolsteringPlayTheirSoundsAndHolsteringStopsEverything)
{
    // A heavy weapon with two meshes has one effect package for each, so both packages are given
    // their effects before the weapon is made.
    definitions.Define("trhev_dualcycler").Set("type", "heavy_weapon").Set("meshsequence", "left right");
    for (const char* package : {"pkg:left", "pkg:right"})
        engine.packageEffects[package] = {{"fire1"}, {"active"}, {"glow"}};
    ClientWeapon& knife = Held("knife");
    GenericOf(knife).SetFireMode(1);
    library.ClearCalls();
    // Switching to mode 1 has already started the hum. It is stopped first so that "loop.wav" in
    // the list can only come from OnDrawn.
    knife.StopLoopingSound();
    knife.OnDrawn();
    EXPECT_EQ(StartedNames(), (std::vector<std::string>{"equip.wav", "loop.wav"}));

    library.ClearCalls();
    journal.clear();
    // Stands for a burst cut short by holstering; the shots left must drop to 0, or the weapon
    // could go on firing them when drawn again.
    GenericOf(knife).mBurstShotsLeft = 3;
    knife.OnHolstered();
    EXPECT_EQ(StartedNames(), std::vector<std::string>{"holster.wav"});
    EXPECT_FALSE(knife.GetWeaponFlags() & ClientWeapon::kWeaponLoopingSound);
    EXPECT_EQ(EngineCalls("FadeOutKey"), std::vector<std::string>{"FadeOutKey pkg:knife active 0.5"});
    EXPECT_EQ(GenericOf(knife).mBurstShotsLeft, 0u);

    ClientWeapon& cycler = Held("trhev_dualcycler");
    EXPECT_NE(dynamic_cast<ClientHeavyWeapon*>(&cycler), nullptr);
    journal.clear();
    cycler.OnDrawn();
    // The space in "FadeIn " keeps out the "FadeInKey" calls, which start with the same letters.
    EXPECT_EQ(EngineCalls("FadeIn "),
              (std::vector<std::string>{"FadeIn pkg:left glow 0.5", "FadeIn pkg:right glow 0.5"}));
}

TEST_F(ClientWeaponTest, ZoomStepsRoundTheFireModesLevelsWithASoundOnlyWhenTheLevelChanges)
{
    // Adds a second level to the rifle's mode 0, so the steps go 0, 1 and back to 0, with factors
    // 1.0 and 2.0.
    definitions.Define("scope", "rifle").Set("firemode0_zoomlevel1", "2.0");
    // Keeps each call only up to its closing bracket, which leaves the number that tells the two
    // sounds apart: 300 on the way to step 1 and 400 on the way back to step 0.
    const auto zoomSounds = [this] {
        std::vector<std::string> loads;
        for (const std::string& call : library.CallsStartingWith("QuickLoadMem"))
            loads.push_back(call.substr(0, call.find(')') + 1));
        return loads;
    };

    ClientWeapon& single = Held("rifle");
    single.NextZoomLevel();
    EXPECT_EQ(single.GetZoomStep(), 0);
    EXPECT_TRUE(zoomSounds().empty()) << "one zoom level: no sound";

    ClientWeapon& scope = Held("scope");
    scope.NextZoomLevel();
    EXPECT_EQ(scope.GetZoomStep(), 1);
    scope.NextZoomLevel();
    EXPECT_EQ(scope.GetZoomStep(), 0);
    EXPECT_EQ(zoomSounds(), (std::vector<std::string>{"QuickLoadMem(300)", "QuickLoadMem(400)"}));

    // Smooth zoom moves by quarter steps and stops on the level; without it the factor jumps.
    scope.NextZoomLevel();
    scope.SetSmoothZoom(true);
    std::vector<float> factors;
    // Four steps of 0.25 lead from 1.0 to 2.0, and the fifth shows that the factor does not
    // overshoot. Quarters are exact in binary, so the floats can be compared for equality.
    for (int i = 0; i < 5; ++i) {
        scope.UpdateZoom();
        factors.push_back(scope.GetZoomFactor());
    }
    EXPECT_EQ(factors, (std::vector<float>{1.25f, 1.5f, 1.75f, 2.0f, 2.0f}));
    // NextZoomLevel changes only the step; the factor follows at the next UpdateZoom, here in a
    // single jump from 2.0 to 1.0.
    scope.NextZoomLevel();
    scope.SetSmoothZoom(false);
    scope.UpdateZoom();
    EXPECT_EQ(scope.GetZoomFactor(), 1.0f);
}

TEST_F(ClientWeaponTest, TheAnimationClassAndTheAvatarsReloadFollowTheAnimationType)
{
    struct Case {
        const char* type; // "" leaves "animationtype" out
        int32_t animationClass;
        int32_t reload;
    };
    // Leaving the type out must give the same as "pistol". The reload number is not unique to a
    // class: "base" shares 216 with the pistol, and "low" shares 252 with "chaingun".
    const Case cases[] = {
        {"", 1, 216},    {"pistol", 1, 216},   {"rifle", 2, 180},
        {"low", 3, 252}, {"chaingun", 4, 252}, {"base", 0, 216},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Every case needs its own name, so that no case reuses a definition whose type was set by
        // an earlier one.
        const std::string name = std::string("typed_") + c.type;
        definitions.Define(name).Set("type", "weapon");
        if (*c.type != '\0')
            definitions.Set("animationtype", c.type);
        ClientWeapon& weapon = Held(name.c_str());
        EXPECT_EQ(weapon.GetAnimationClass(), c.animationClass);
        EXPECT_EQ(weapon.GetAvatarReloadAnimation(), c.reload);
    }
}

TEST_F(ClientWeaponTest, AGrenadesThrowSpeedGrowsWithTheTimeTheKeyWasHeld)
{
    definitions.Define("frag")
        .Set("type", "hand_grenade")
        .Set("grenade_minimum_velocity", "10")
        .Set("grenade_maximum_velocity", "30")
        .Set("grenade_full_throw_duration", "1000");
    definitions.Define("instant", "frag").Set("grenade_full_throw_duration", "0");
    struct Case {
        const char* grenade;
        uint32_t start;
        uint32_t now;
        float speed;
    };
    // Speed runs in a straight line from 10 to 30 over 1000 ms and stays there: held 500 it is 10
    // + 20 * 0.5 = 20, held 4000 it is 30. With the clock behind, the unsigned 4000 - 5000 wraps
    // to 4294966296, which is far past the full time. A duration of 0 gives full speed at once,
    // without a division.
    const Case cases[] = {
        {"frag", 5000, 5000, 10.0f},    {"frag", 5000, 5500, 20.0f}, {"frag", 5000, 9000, 30.0f},
        {"frag", 5000, 4000, 30.0f}, // a clock behind the start counts as held long
        {"instant", 5000, 5000, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.grenade << " held " << c.now - c.start);
        // Held returns the base class, so the cast also checks that the "hand_grenade" type made a
        // grenade; it yields null for another class, and the ASSERT then stops before the pointer
        // is used.
        auto* grenade = dynamic_cast<ClientHandGrenade*>(&Held(c.grenade));
        ASSERT_NE(grenade, nullptr);
        grenade->SetThrowStart(c.start);
        grenade->ComputeThrowSpeed(c.now);
        EXPECT_FLOAT_EQ(grenade->GetThrowSpeed(), c.speed);
    }
}

TEST_F(ClientWeaponTest, RemovingAWeaponStopsItsLoopsAndReleasesItsAnimations)
{
    ClientWeapon& knife = Held("knife");
    GenericOf(knife).SetFireMode(1);
    ASSERT_TRUE(knife.GetWeaponFlags() & ClientWeapon::kWeaponLoopingSound);
    journal.clear();
    // The checks after the removal read only the library and the journal, never the knife, whose
    // reference must not be relied on once its object has been removed.
    manager->RemoveObject(knife.GetGameObject(), true);
    manager->Update(0.1f);
    EXPECT_EQ(library.PlayingSampleCount(), 1) << "only the change sound plays out";
    EXPECT_EQ(EngineCalls("FadeOutKey"), std::vector<std::string>{"FadeOutKey pkg:knife active 0.5"});
    EXPECT_EQ(EngineCalls("ReleaseAnimationSystem"),
              std::vector<std::string>{"ReleaseAnimationSystem anim:knife"});
}

// The way the game reaches it: the manager makes the weapon from its definition, the generic weapon's
// firing step fires it, and the effect plays on the engine.
TEST_F(ClientWeaponTest, AWeaponMadeByTheManagerAndFiredByTheGenericWeaponPlaysItsEffect)
{
    ClientWeapon& weapon = Held("rifle", true);
    // Compares the exact type: a dynamic_cast would also accept a derived class such as the heavy
    // weapon.
    EXPECT_EQ(typeid(weapon), typeid(ClientWeapon));
    EXPECT_TRUE(engine.Saw("CreateEffectPackage seq:rifle rifle"));
    Weapon& generic = GenericOf(weapon);
    EXPECT_EQ(generic.mWeaponState & Weapon::kStateConsumesAmmo, 0u) << "the client spends no ammunition";
    generic.StartFiring();
    EXPECT_EQ(Effects("pkg:rifle"), std::vector<std::string>{"fire1"});
    // The clock and the manager's update are moved separately and must stay in step: 500 ms on one
    // and 0.5 seconds on the other. The firing step then finds the next shot due.
    Advance(500);
    manager->Update(0.5f);
    EXPECT_EQ(Effects("pkg:rifle"), (std::vector<std::string>{"fire1", "fire1"})) << "the next shot is due";
    EXPECT_EQ(StartedNames(), (std::vector<std::string>{"fire.wav", "fire.wav"}));

    weapon.StopFiring(); // as the game controller asks it
    // Waits as long as it took for the second shot to come due, so a weapon that was still firing
    // would show a third one here.
    Advance(500);
    manager->Update(0.5f);
    EXPECT_EQ(generic.mWeaponState & Weapon::kStateFiring, 0u);
    EXPECT_EQ(Effects("pkg:rifle"), (std::vector<std::string>{"fire1", "fire1", "cool_down"}))
        << "no third shot; the stop cools it down";
}

TEST_F(ClientWeaponTest, AValidPlacementIsTheWeaponsOwnMarkAndLeavesItDrawn)
{
    ClientWeapon& weapon = Held("rifle", true);
    // The whole flag word is kept and compared, so a change to any client flag fails the test, not
    // just one to a particular bit. The weapon's flags are a separate word, where the same bit
    // value can mean something else.
    const uint32_t drawing = weapon.GetClientFlags();
    weapon.SetPlacementValid(true);
    EXPECT_TRUE(weapon.IsPlacementValid());
    EXPECT_EQ(weapon.GetWeaponFlags() & ClientWeapon::kWeaponPlacementValid,
              ClientWeapon::kWeaponPlacementValid);
    EXPECT_EQ(weapon.GetClientFlags(), drawing) << "the client object's flags, its never-draw bit among them";
    weapon.SetPlacementValid(false);
    EXPECT_FALSE(weapon.IsPlacementValid());
    EXPECT_EQ(weapon.GetClientFlags(), drawing);
}

} // namespace
