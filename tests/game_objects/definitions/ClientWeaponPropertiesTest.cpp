// The client inventory object and weapon definitions: poses and size classes, client fire modes and their
// sub-keys, the fire-mode readers with their fallbacks, and the one-time bone resolution.
#include "game_objects/definitions/ClientWeaponProperties.h"
#include "game_objects/definitions/ClientInventoryObjectProperties.h"

#include "support/DefinitionsFixture.h"
#include "support/FakeDefinitionEngine.h"
#include "support/NamePrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds key and text pairs to SetProperty, or loads a resource written in DefinitionsFixture, then
// compares the members and readers that result. Direct calls isolate how one key is parsed, while
// the loaded weapons also carry the firemode keys that the sound fallback and the bone lookups
// depend on. Mode, muzzle and clip numbers in a key are positions in lists that grow to the number
// given, so skipped positions hold a null pointer or the null name, and the readers must cope with
// both. N makes the InternedName in which keys and names are compared.
InternedName N(const char* text)
{
    return InternedName(text);
}

TEST(ClientInventoryObjectProperties, PosesBySizeAndPrefixAndTheirDefaults)
{
    const ClientInventoryObjectProperties fresh;
    EXPECT_EQ(fresh.render_range, -1.0f);
    EXPECT_EQ(fresh.equip_sound, SoundRecord("", 0.5f, 20.0f));
    EXPECT_EQ(fresh.holster_sound, SoundRecord("", 0.5f, 20.0f));
    EXPECT_EQ(fresh.basepose, 0);

    // From a chaingun pose and the large size: the pose by the text's beginning, the size by the whole text.
    const struct {
        const char* key;
        const char* text;
        int32_t pose;
        int32_t size;
    } cases[] = {
        {"basepose", "RifleLong", 2, 2}, {"basepose", "shotgun", 4, 2}, {"basepose", "LOW", 3, 2},
        {"basepose", "pistolero", 1, 2}, {"basepose", "", 4, 2},        {"size_class", "Medium", 4, 1},
        {"size_class", "huge", 4, 2},    {"size_class", "small", 4, 0}, {"size_class", "smallish", 4, 2},
    };
    // A fresh pose is 0, so starting each row at pose 4 and size 2 lets a kept value be told from
    // a reset one. The empty pose text and "huge" match nothing and leave 4 and 2 standing.
    // "pistolero" gives pose 1 because its beginning is enough, while "smallish" does not count as
    // "small".
    for (const auto& c : cases) {
        ClientInventoryObjectProperties item;
        item.SetProperty(N("basepose"), "chaingun");
        item.SetProperty(N("size_class"), "large");
        item.SetProperty(N(c.key), c.text);
        EXPECT_EQ(item.basepose, c.pose) << c.text;
        EXPECT_EQ(item.size_class, c.size) << c.text;
        // A known key is used up even when its text matches nothing, so neither kind of row leaves
        // a raw value behind.
        EXPECT_TRUE(item.RawValues().empty()) << c.text;
    }

    ClientInventoryObjectProperties item;
    item.SetProperty(N("equip_sound"), "draw.wav 0.9");
    // The text has a name and a volume only, so the range stays at the default 20.
    EXPECT_EQ(item.equip_sound, SoundRecord("draw.wav", 0.9f, 20.0f));
    item.SetProperty(N("fitsinhipholster"), "true"); // the carried object's part answers unchanged
    EXPECT_TRUE(item.FitsInHipHolster());
}

TEST(ClientWeaponProperties, FireModeKeysMakeTheModeAndHandItTheSubKey)
{
    ClientWeaponProperties weapon;
    // Mode number 1 makes the list two entries long and leaves entry 0 null; what follows the
    // underscore is read by the new mode itself.
    weapon.SetProperty(N("clientfiremode1_fire_sound"), "weapon_fire.wav 0.9");
    ASSERT_EQ(weapon.client_fire_modes.size(), 2u);
    EXPECT_EQ(weapon.client_fire_modes[0], nullptr);
    // The volume 0.9 comes from the text and the range 200 from the fire sound's own default,
    // unlike the 20 of the equip sound.
    EXPECT_EQ(weapon.GetFireSound(1), SoundRecord("weapon_fire.wav", 0.9f, 200.0f));
    EXPECT_EQ(weapon.GetFireSound(0), ClientWeaponProperties::NoSound());

    weapon.SetProperty(N("clientfiremode3"), ""); // no sub-key: the mode is made with its defaults
    weapon.SetProperty(N("clientfiremode64_crosshair"), "x"); // beyond the fire modes: dropped
    // A negative number is dropped too, so the size checked next comes from mode 3 alone: 3 + 1 =
    // 4.
    weapon.SetProperty(N("clientfiremode-1_crosshair"), "x");
    ASSERT_EQ(weapon.client_fire_modes.size(), 4u);
    ASSERT_NE(weapon.GetClientFireMode(3), nullptr);
    EXPECT_EQ(weapon.GetClientFireMode(3)->recoiltime, 1.0f);

    weapon.SetProperty(N("clientfiremode1_muzzle2"), "muzzle_b");
    weapon.SetProperty(N("clientfiremode1_muzzle10"), "muzzle_far"); // muzzles stop at 9
    const std::vector<InternedName> muzzles{NullName(), NullName(), N("muzzle_b")};
    // Muzzle 2 stretches the list to three names with null names at 0 and 1; the refused muzzle 10
    // must not stretch it further.
    EXPECT_EQ(weapon.GetClientFireMode(1)->muzzle_names, muzzles);
    const InternedName expected[] = {NullName(), NullName(), N("muzzle_b"), NullName()};
    // Shots 0 to 2 read the three entries in order. Shot 3 lies past them and must still give a
    // name, here the null name that entry 0 also holds.
    for (uint32_t shot = 0; shot < 4; ++shot)
        EXPECT_EQ(weapon.GetMuzzleName(shot, 1), expected[shot]) << shot;
    EXPECT_EQ(weapon.GetMuzzleName(0, 3), InternedName()); // a mode without muzzles
    EXPECT_EQ(weapon.GetMuzzleName(0, 9), InternedName()); // an absent mode

    weapon.SetProperty(N("clientfiremode1_cliptexturename2"), "clip_b");
    weapon.SetProperty(N("CLIENTFIREMODE1_Crosshair"), "cross_a");
    weapon.SetProperty(N("clientfiremode1_recoilsXYZ"), "true"); // prefix sub-keys match any ending
    // This key also begins with "recoil", yet it must reach the bone name and leave the recoil
    // switch from the line above alone.
    weapon.SetProperty(N("clientfiremode1_recoilbone_gun"), "bone_slide");
    weapon.SetProperty(N("clientfiremode1_looping_fire_sound"), "1");
    weapon.SetProperty(N("clientfiremode1_looping_fire_soundx"), "0"); // whole-word sub-key: ignored
    weapon.SetProperty(N("clientfiremode1_gleam"), "bright");
    const ClientFireMode& mode = *weapon.GetClientFireMode(1);
    EXPECT_EQ(mode.clip_texture_names, (std::vector<InternedName>{NullName(), NullName(), N("clip_b")}));
    EXPECT_EQ(mode.crosshair, N("cross_a"));
    EXPECT_TRUE(weapon.Recoils(1));
    EXPECT_EQ(mode.recoilbone, N("bone_slide"));
    EXPECT_TRUE(weapon.IsLoopingFireSound(1));
    // Mode 3 made the list four long, so entry 2 exists but is null; the reader has to check the
    // pointer as well as the size.
    EXPECT_FALSE(weapon.IsLoopingFireSound(2));
    EXPECT_TRUE(weapon.RawValues().empty()); // fire-mode keys are never kept raw
}

// An absent mode and a mode told "true" both play the animation. Once "FALSE" has been read, a
// later "true" changes nothing, so the order of the calls decides the result here, unlike for
// members where the last value wins.
TEST(ClientWeaponProperties, OnlyFalseStopsTheFireAnimationForGood)
{
    ClientWeaponProperties weapon;
    EXPECT_TRUE(weapon.PlaysFireAnimation(0)); // absent
    weapon.SetProperty(N("clientfiremode0_play_fire_animation"), "true");
    EXPECT_TRUE(weapon.PlaysFireAnimation(0));
    weapon.SetProperty(N("clientfiremode0_play_fire_animation"), "FALSE");
    EXPECT_FALSE(weapon.PlaysFireAnimation(0));
    weapon.SetProperty(N("clientfiremode0_play_fire_animation"), "true");
    EXPECT_FALSE(weapon.PlaysFireAnimation(0));
}

TEST(ClientWeaponProperties, SoundReadersFallBackToFireModeZero)
{
    testkit::DefinitionsFixture defs;
    // The firemode keys describe the weapon's own fire modes and the clientfiremode keys their
    // client side. use_common_ammo sits on the former but steers which client mode the reload
    // readers look at, so the two sets have to be loaded together.
    defs.Define("gun")
        .Set("type", "weapon")
        .Set("firemode0_refiretime", "100")
        .Set("firemode2_use_common_ammo", "true")
        .Set("clientfiremode0_reload_sound", "reload0.wav")
        .Set("clientfiremode0_changefiremode_sound", "click0.wav")
        .Set("clientfiremode1_changefiremode_sound", "click1.wav")
        .Set("clientfiremode2_reload_sound", "reload2.wav")
        .Set("clientfiremode2_altreload_sound", "alt2.wav")
        .Set("clientfiremode2_crosshair", "cross");
    const auto gun = defs.Load<ClientWeaponProperties>("gun");
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->GetReloadSound(2).name, N("reload0.wav")); // mode 2 fires the common ammunition
    // Mode 2 has "alt2.wav" of its own, but it is passed over for the empty sound of mode 0: the
    // ammunition picks the mode, not whether a sound is present.
    EXPECT_EQ(gun->GetAltReloadSound(2).name, N(""));         // so fire mode 0's, which has none
    EXPECT_EQ(gun->GetReloadSound(0).name, N("reload0.wav"));
    // Mode 2 exists without a change sound and borrows "click0.wav" from mode 0, while mode 1
    // below keeps its own.
    EXPECT_EQ(gun->GetChangeFireModeSound(2).name, N("click0.wav"));
    EXPECT_EQ(gun->GetChangeFireModeSound(1).name, N("click1.wav"));
    // The fallback serves existing modes only; an absent mode gets no sound rather than that of
    // mode 0.
    EXPECT_EQ(gun->GetChangeFireModeSound(7), ClientWeaponProperties::NoSound());
    EXPECT_EQ(gun->GetSpinUpSound(7), N(""));
    EXPECT_EQ(gun->GetReloadSound(5), ClientWeaponProperties::NoSound());
}

TEST(ClientWeaponProperties, BonesAreLookedUpOncePerFireMode)
{
    testkit::FakeDefinitionEngine engine;
    // Only the muzzle bones are known to the engine, so the later lookup of "slide" is bound to
    // fail.
    engine.bones = {{"muzzle_a", 7}, {"muzzle_b", 8}};
    testkit::DefinitionsFixture defs;
    defs.Define("rifle")
        .Set("type", "weapon")
        .Set("firemode0_refiretime", "100")
        .Set("firemode1_refiretime", "200")
        .Set("clientfiremode0_muzzle0", "muzzle_a")
        .Set("clientfiremode0_muzzle1", "muzzle_b")
        .Set("clientfiremode0_recoils", "true")
        .Set("clientfiremode0_recoilbone", "slide")
        .Set("clientfiremode1_recoils", "true")
        .Set("clientfiremode1_recoilbone", "null")
        .Set("clientfiremode2_muzzle0", "muzzle_a");
    const auto rifle = defs.Load<ClientWeaponProperties>("rifle");
    ASSERT_NE(rifle, nullptr);
    EngineHandle* const mesh = engine.Handle<EngineHandle>(3);

    rifle->ResolveFireModeBones(0, mesh);
    // The recorded order is part of the check: the muzzles by number first, then the recoil bone.
    EXPECT_EQ(engine.boneLookups, (std::vector<std::string>{"muzzle_a", "muzzle_b", "slide"}));
    EXPECT_EQ(engine.lastMesh, mesh);
    EXPECT_EQ(rifle->GetClientFireMode(0)->muzzle_bones, (std::vector<int32_t>{7, 8}));
    // The resource says that mode 0 recoils, but the failed lookup switches it off.
    EXPECT_FALSE(rifle->Recoils(0)); // the mesh has no "slide"
    rifle->ResolveFireModeBones(0, mesh);
    // A repeated call must neither ask the engine again nor append to the bones; appending would
    // leave four entries instead of two.
    EXPECT_EQ(engine.boneLookups.size(), 3u);
    EXPECT_EQ(rifle->GetClientFireMode(0)->muzzle_bones.size(), 2u);

    rifle->ResolveFireModeBones(1, mesh); // a recoil bone of "null" is not looked up
    // With no lookup made there is none to fail, so recoil stays on.
    EXPECT_TRUE(rifle->Recoils(1));
    rifle->ResolveFireModeBones(2, mesh); // the weapon has no fire mode 2
    rifle->ResolveFireModeBones(4000000000u, mesh);
    EXPECT_EQ(engine.boneLookups.size(), 3u);
    EXPECT_TRUE(rifle->GetClientFireMode(2)->muzzle_bones.empty());
    // Mode 2 is marked as done although nothing was looked up for it, and the huge number above
    // must not stretch this list beyond its three entries.
    EXPECT_EQ(rifle->fire_modes_resolved, (std::vector<bool>{true, true, true}));
}

} // namespace
