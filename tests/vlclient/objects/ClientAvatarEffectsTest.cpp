// The avatar's collision cylinder by state, its target kind mask, its shield's flashes, the darklight view and
// the checks before it uses its held item, over the recording engine and host.
#include "support/ClientAvatarFixture.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GOS_IsCloaking.h"
#include "testkit/vlclient/StubHUD.h"
#include "utils/EventScheduler.h"
#include "vlclient/objects/AvatarFlags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using testkit::OpenClientAvatar;

std::string G(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A HUD with one of its panes open.
class PaneOpenHUD : public testkit::StubHUD {
public:
    // Put into host.hud by the use-check row that needs an open pane; the other rows run without a
    // HUD.
    bool HasOpenPane() override { return true; }
};

class ClientAvatarEffectsTest : public testing::Test, public testkit::ClientAvatarFixture {
protected:
    // Each call makes one more avatar, so a test can hold several soldiers side by side. Heavy
    // armour gets the anti-personnel subtype and any other armour gets none; the tests pass just
    // the armour type.
    OpenClientAvatar& Soldier(int32_t armor)
    {
        OpenClientAvatar& soldier = Make();
        AvatarOf(soldier).mEmpire = GameObject::kEmpireTR;
        AvatarOf(soldier).SetSex(Avatar::kSexMale);
        AvatarOf(soldier).SetArmorType(armor, armor == Avatar::kArmorHeavy ? Avatar::kArmorSubtypeAntiPersonnel
                                                                            : Avatar::kArmorSubtypeNone);
        return soldier;
    }
    // The player's soldier holding a pistol.
    OpenClientAvatar& Armed(int32_t armor)
    {
        OpenClientAvatar& soldier = Soldier(armor);
        soldier.SetClientFlags(ClientGameObject::kFlagPlayer, true);
        GameObject* pistol = Create("pistol");
        // The pistol sits in slot 1 as a child and is then named as the held object: two separate
        // facts in the model, both set here.
        AvatarOf(soldier).AddChild(pistol, 1);
        AvatarOf(soldier).SetHeldObject(pistol);
        return soldier;
    }
};

TEST_F(ClientAvatarEffectsTest, TheCollisionCylinderFollowsDeathArmourAndStance)
{
    struct Case {
        const char* name;
        int32_t armor;
        bool crouched;
        bool dead;
        // The expected cylinder. The test adds radius and height to get the top of the shape, and
        // stance scales the height that is handed to the engine.
        float radius;
        float height;
        float stance;
    };
    // Armour picks radius and height, crouching changes the stance factor alone. The dead row is
    // heavy and crouched on purpose: it still expects 1.0, 0.2 and stance 1.0, so death must win
    // over both.
    const Case cases[] = {
        {"standing", Avatar::kArmorLite, false, false, 0.4f, 0.85f, 1.0f},
        {"crouched", Avatar::kArmorLite, true, false, 0.4f, 0.85f, 0.65f},
        {"heavy", Avatar::kArmorHeavy, false, false, 0.6f, 1.0f, 1.0f},
        {"heavy crouched", Avatar::kArmorHeavy, true, false, 0.6f, 1.0f, 0.65f},
        {"dead, crouched when it fell", Avatar::kArmorHeavy, true, true, 1.0f, 0.2f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share the handle name "pack", so without this a call left by an earlier row
        // could satisfy the checks of a later one.
        journal.clear();
        OpenClientAvatar& soldier = Soldier(c.armor);
        soldier.SetSpherePack(Handle("pack"));
        soldier.GiveMeshes({Handle("body")});
        // The bone index ties the soldier to the position set on the next line. That position is
        // 0.5 along x and 0.25 up from the soldier's own, which gives a dead body a visible
        // offset.
        soldier.m_bipBone = 7;
        host.engine.bonePositions[7] = {10.5f, 20.0f, 0.25f};
        AvatarOf(soldier).SetPosition({10.0f, 20.0f, 0.0f});
        if (c.crouched)
            AvatarOf(soldier).mAvatarFlags |= Avatar::kAvatarCrouching;
        if (c.dead)
            AvatarOf(soldier).mFlags |= GameObject::kFlagDestroyed;
        soldier.UpdateCollisionShape();
        // Standing lite armour gives 0.4 + 0.85 = 1.25, heavy gives 1.6 and a dead body 1.0 + 0.2
        // = 1.2. For the dead row the offset becomes "0.5,0,1.45", as the pelvis height of 0.25 is
        // added to the top; living soldiers have no sideways offset.
        const float top = c.radius + c.height;
        // A body lies where its pelvis lies.
        const std::string offset = c.dead ? G(0.5f) + ",0," + G(top + 0.25f) : "0,0," + G(top);
        // The same engine name is looked for twice, here with the offset and two lines down with
        // the radius.
        EXPECT_TRUE(host.engine.Saw("SetSpherePackCollisionCylinder pack " + offset));
        EXPECT_TRUE(host.engine.Saw("SetSpherePackRadius pack " + G(top)));
        EXPECT_TRUE(host.engine.Saw("SetSpherePackCollisionCylinder pack " + G(c.radius)));
        // The scale is the height's share of the top, times the stance: 0.85 / 1.25 = 0.68
        // standing and 0.442 crouched, 0.625 and 0.40625 for heavy armour, about 0.167 when dead.
        EXPECT_TRUE(host.engine.Saw("SetSpherePackHeightScale pack " + G(c.height / top * c.stance)));
        // The pack stays at the soldier's own position in every row, dead or alive. The pelvis
        // shift goes into the cylinder's offset and must not be added here as well.
        EXPECT_TRUE(host.engine.Saw("SetSpherePackPos pack 10,20,0"));
    }
}

TEST_F(ClientAvatarEffectsTest, PlasmaBurnLightsAtOnceAndFadesOverASecond)
{
    OpenClientAvatar& soldier = Soldier(Avatar::kArmorLite);
    soldier.GivePackages({Handle("fx")});
    // Both switches are thrown twice, so the counts of one below show that a repeated value starts
    // no second fade.
    soldier.SetBurning(true);
    soldier.SetBurning(true);
    soldier.SetBurning(false);
    soldier.SetBurning(false);
    // Compares whole journal lines, including the "engine " prefix, so a call with another fade
    // time is not counted.
    const auto calls = [&](const std::string& text) { return std::count(journal.begin(), journal.end(), text); };
    EXPECT_EQ(calls("engine FadeInKey fx plasma_burn 0"), 1);
    EXPECT_EQ(calls("engine FadeOutKey fx plasma_burn 1"), 1);
    // Burning is kept in two places, an effect flag and a client flag, and both must be down once
    // it ends.
    EXPECT_FALSE(soldier.HasEffectFlag(AvatarFlags::kEffectBurningKey));
    EXPECT_EQ(soldier.GetClientFlags() & ClientGameObject::kFlagBurning, 0u);
}

TEST_F(ClientAvatarEffectsTest, TheTargetKindMaskMarksHeavyArmourAndShields)
{
    OpenClientAvatar& lite = Soldier(Avatar::kArmorLite);
    OpenClientAvatar& heavy = Soldier(Avatar::kArmorHeavy);
    // Lite armour gives 1 and heavy armour adds 2, making 3. A shield adds 4 to either: 1 + 4 = 5
    // and 3 + 4 = 7.
    EXPECT_EQ(lite.GetTargetKindMask(), 1);
    EXPECT_EQ(heavy.GetTargetKindMask(), 3);
    // Two different effect flags lead to the same shield bit: the personal shield on the lite
    // soldier and the active ability on the heavy one.
    lite.SetEffectFlag(AvatarFlags::kEffectPersonalShield, true);
    heavy.SetEffectFlag(AvatarFlags::kEffectAbilityActive, true);
    EXPECT_EQ(lite.GetTargetKindMask(), 5);
    EXPECT_EQ(heavy.GetTargetKindMask(), 7);
}

TEST_F(ClientAvatarEffectsTest, ARaisedShieldFlashesAtEveryHitAndRestsWithinASecond)
{
    EventScheduler scheduler{0};
    // The host borrows a scheduler that lives on this test's stack, so the pointer has to be taken
    // back before the test returns.
    avatarHost.scheduler = &scheduler;
    OpenClientAvatar& heavy = Soldier(Avatar::kArmorHeavy);
    AvatarOf(heavy).mEmpire = GameObject::kEmpireNC;
    heavy.m_shieldMesh = Handle("shield");
    // The call goes to the generic avatar. The client avatar's flags and the engine call below
    // show that the change reaches it without a direct call from the test.
    AvatarOf(heavy).SetCapacitorShield(true);
    EXPECT_TRUE(heavy.HasEffectFlag(AvatarFlags::kEffectAbilityActive));
    EXPECT_TRUE(heavy.HasEffectFlag(AvatarFlags::kEffectShieldMeshShown));
    EXPECT_TRUE(host.engine.Saw("SurfaceEffectAlphaChange shield 50 4 0 2 0"));
    EXPECT_EQ(heavy.GetTargetKindMask(), 7);

    // Collects the alpha values in the order they were set. The prefix "engine SetAlpha shield "
    // is 23 characters long, so the substring starts at the number, and stoi stops at the first
    // character that is not part of it.
    const auto alphas = [&] {
        std::vector<int> seen;
        for (const std::string& line : journal)
            if (line.rfind("engine SetAlpha shield ", 0) == 0)
                seen.push_back(std::stoi(line.substr(23)));
        return seen;
    };
    // A hit sets alpha 200, which falls by 150 a second towards 50. After 0.5 s it is 200 - 75 =
    // 125; the second hit returns it to 200, 0.6 s later it is 110, and after 0.4 s more it is 50.
    // The last update adds no entry, because the shield is already at rest.
    heavy.PlayHitReaction();
    heavy.UpdateShieldFlash(0.5f);
    heavy.PlayHitReaction();
    heavy.UpdateShieldFlash(0.6f);
    heavy.UpdateShieldFlash(0.4f);
    heavy.UpdateShieldFlash(0.5f);
    EXPECT_EQ(alphas(), (std::vector<int>{200, 125, 200, 110, 50})) << "each hit lights it again; it rests at 50";

    // Lowered, it fades out and is drawn until the fade is over.
    AvatarOf(heavy).SetCapacitorShield(false);
    EXPECT_FALSE(heavy.HasEffectFlag(AvatarFlags::kEffectAbilityActive));
    // The mesh flag outlasts the ability flag, since the shield must still be drawn while its
    // alpha runs down to 0.
    EXPECT_TRUE(heavy.HasEffectFlag(AvatarFlags::kEffectShieldMeshShown));
    EXPECT_TRUE(host.engine.Saw("SurfaceEffectAlphaChange shield 0 1 0 2 0"));
    std::vector<int32_t> kinds;
    for (ScheduledEvent* event : heavy.GetPendingEvents())
        kinds.push_back(event->GetId());
    // Lowering the shield leaves exactly one event waiting on the avatar.
    EXPECT_EQ(kinds, std::vector<int32_t>{38});
    // The soldier outlives the local scheduler, so the waiting event is cancelled while the
    // scheduler still exists, and then the host's pointer is cleared.
    scheduler.Cancel(heavy.GetPendingEvents().front());
    avatarHost.scheduler = nullptr;
}

TEST_F(ClientAvatarEffectsTest, TheDarklightViewBeginsOnceAndItsEndHidesCloakedSoldiersAgain)
{
    // The range expected below, 30.0f, comes from this text in the definition.
    definitions.Define("darklight_vision").Set("effect_data", "30");
    OpenClientAvatar& player = Soldier(Avatar::kArmorLite);
    player.SetClientFlags(ClientGameObject::kFlagPlayer, true);
    OpenClientAvatar& enemy = Soldier(Avatar::kArmorLite);
    AvatarOf(enemy).mStates.AddState(new GOS_IsCloaking);
    OpenClientAvatar& friendly = Soldier(Avatar::kArmorLite);

    // Switched on through the soldier's implant slots, then begun again: one push, one range.
    Avatar& generic = AvatarOf(player);
    // Slot 0 must exist before an implant can go into it, and the implant is enabled before it is
    // activated. The asserts stop the test at the first step that fails, as the later counts would
    // mean nothing.
    ASSERT_TRUE(generic.SetImplantSlotCount(1));
    ASSERT_TRUE(generic.SetImplant(0, 3));
    ASSERT_TRUE(generic.SetImplantEnabled(0, true));
    ASSERT_TRUE(generic.SetImplantActive(0, true));
    // Activating the implant has already begun the view, so this second start must leave the push
    // count at one.
    player.BeginDarklightView();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "host PushViewOverride"), 1);
    EXPECT_NE(player.GetClientFlags() & ClientGameObject::kFlagDarkLight, 0u);
    EXPECT_FLOAT_EQ(player.GetDarkLightRange(), 30.0f);

    // The view showed the cloaked soldier; its end puts him back to unseen and leaves the others.
    enemy.SetOpacity(100, 0, 2, 1, true);
    player.EndDarklightView();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "host PopViewOverride"), 1);
    EXPECT_EQ(player.GetClientFlags() & ClientGameObject::kFlagDarkLight, 0u);
    EXPECT_FLOAT_EQ(player.GetDarkLightRange(), 0.0f);
    // The cloaked soldier goes to 0, while the uncloaked one and the player stay at 255, so the
    // reset depends on the cloaking state and not on being in the list of avatars.
    EXPECT_EQ(enemy.GetOpacity(), 0);
    EXPECT_EQ(friendly.GetOpacity(), 255);
    EXPECT_EQ(player.GetOpacity(), 255);

    // Without an active darklight implant nothing begins.
    ASSERT_TRUE(generic.SetImplantActive(0, false));
    // The count covers the whole test, so a value still at 1 means that this call pushed nothing.
    player.BeginDarklightView();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "host PushViewOverride"), 1);
}

TEST_F(ClientAvatarEffectsTest, TheUseChecksRefuseWithTheirTexts)
{
    struct Case {
        const char* name;
        int32_t armor;
        std::function<void(OpenClientAvatar&)> set;
        bool hudPaneOpen;
        // An empty string is not the same as nullptr here: it demands a refusal that gives no
        // text, as with the open HUD pane.
        const char* refusal; // nullptr: any refusal but the named ones
    };
    const Case cases[] = {
        {"equipment lock", Avatar::kArmorLite,
         [](OpenClientAvatar& s) { AvatarOf(s).SetEquipmentLockTime(5.0f); }, false, "@nouse_equipmentlock"},
        {"heavy in autorun", Avatar::kArmorHeavy,
         [](OpenClientAvatar& s) { AvatarOf(s).mVelocity = {0.0f, AvatarOf(s).GetRunSpeed(), 0.0f}; }, false,
         "@nouse_heavyrunmode"},
        {"heavy at walking speed", Avatar::kArmorHeavy,
         [](OpenClientAvatar& s) {
             // Exactly the walking speed, on the x axis: the upper edge of what must not count as
             // autorun. The row above uses the run speed instead.
             AvatarOf(s).mVelocity = {AvatarOf(s).GetAvatarArmor()->GetWalkForwardSpeed(), 0.0f, 0.0f};
         },
         false, nullptr},
        {"invalid position", Avatar::kArmorLite,
         [](OpenClientAvatar& s) { s.SetStateFlag(AvatarFlags::kStateInvalidPosition, true); }, false,
         "@nouse_invalidposition"},
        {"a HUD pane open", Avatar::kArmorLite, [](OpenClientAvatar&) {}, true, ""},
    };
    // Declared outside the loop so that the pointer given to the host stays valid through every
    // row.
    PaneOpenHUD paneOpen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenClientAvatar& soldier = Armed(c.armor);
        c.set(soldier);
        host.hud = c.hudPaneOpen ? &paneOpen : nullptr;
        // A fresh string for each row, so no text from the row before can pass for this one's
        // answer.
        std::string refusal;
        const bool usable = soldier.CanUseHeldItem(refusal);
        if (c.refusal != nullptr) {
            EXPECT_FALSE(usable);
            EXPECT_EQ(refusal, c.refusal);
        } else {
            // This row does not look at the returned bool. It only rules out the two texts that
            // speed or the equipment lock would give, and other checks may still refuse.
            EXPECT_NE(refusal, "@nouse_heavyrunmode");
            EXPECT_NE(refusal, "@nouse_equipmentlock");
        }
    }
    // paneOpen is about to go out of scope, and the fixture's host lives on after it.
    host.hud = nullptr;
}

} // namespace
