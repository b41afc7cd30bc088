// Tests of materials: definitions from names and from the list, variants, the "mat_" keywords, sort keys,
// writing back and replaying, clones and releases.
#include "game_engine/render/Material.h"
#include "game_engine/render/LightingProperties.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/render/Texture.h"
#include "game_engine/render/TextureStage.h"

#include "MaterialTestKit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Each test compiles small lists of keyword text into a fresh world, asks the factory for
// materials by name and compares their stages, flags and keys with what the name or the listed
// section should give. Asking for a name makes the material if it does not exist yet and takes an
// automatic sort key, so the order of the lookups decides the keys. Lists are read when a factory
// is built, so a test that changes them must set the text first and then rebuild. The two name
// helpers return "(none)" for a null record or texture, which keeps a failed check readable and
// avoids a null dereference.
const char* StageName(const Material* m, int stage)
{
    const TextureStage* record = m->stages[stage].textureStage;
    return record ? record->name.Text() : "(none)";
}

const char* TextureName(const Material* m, int stage)
{
    const Texture* texture = m->stages[stage].GetTextureSource();
    return texture ? texture->name.Text() : "(none)";
}

// Apart from map01 no name here has a section of its own, so the texture, stage record, surface
// and flags come from the spelling of the name.
TEST(MaterialTest, NamesDefineMaterialsByConvention)
{
    testkit::MaterialWorld world("mat_begin map01\nmat_surface terrain\nmat_tilerate 4\nmat_detail dirt\n"
                                 "mat_texture1 map01tex\nmat_stage1 additive\nmat_end\n");

    // This must stay the first lookup in the test: the world has just reset the automatic key, and
    // each material made earlier would push rock past 16.
    const Material* rock = world.Get("rock");
    EXPECT_EQ(rock->sortKey, 16) << "the first automatic key";
    EXPECT_STREQ(TextureName(rock, 0), "rock");
    EXPECT_STREQ(StageName(rock, 0), "default0");
    EXPECT_EQ(rock->surfaceType, 0);
    EXPECT_TRUE(rock->flags & Material::kGlobalLight);
    EXPECT_FALSE(rock->flags & Material::kDefined);
    // Comparing with the mask itself demands each of its bits, where a plain truth check would
    // pass on a single one.
    EXPECT_EQ(rock->flags & Material::kNotDrawn, Material::kNotDrawn);
    EXPECT_EQ(rock->detailName, InternedName("rock"));
    EXPECT_EQ(rock->vertexFormat, 2);
    EXPECT_EQ(rock->lastActiveStage, 0);
    // Record names count stages from one while the array counts from zero, so index 1 carries
    // "disable2".
    for (int i = 1; i < Material::kStageCount; ++i) {
        EXPECT_EQ(rock->stages[i].kind, MaterialStage::kNone);
        EXPECT_STREQ(StageName(rock, i), ("disable" + std::to_string(i + 1)).c_str());
    }

    // One expected outcome per material name; the stage fields are record names, and surface 1 is
    // the terrain type.
    struct Case {
        const char* name;
        const char* texture0;
        const char* stage0;
        const char* texture1; // null: stage 2 stays disabled
        const char* stage1;
        int32_t surface;
        bool globalLight;
    };
    // The part after '+' goes to the first stage and the part before it to the second:
    // "roof+moss_NE" puts moss_NE on stage 0 and roof on stage 1. Endings matter too: _NE selects
    // stage0_outside, and _gf3 is dropped from the texture name, so "brick_gf3" loads brick. A map
    // number makes terrain when it starts the whole name, as in "map02+grass", but not after the
    // '+', as in "base+map07".
    const Case cases[] = {
        {"map010203", "map010203", "map_clamp", nullptr, "disable2", 1, true},
        {"map01+grass", "grass", "stage0", "map01tex", "additive", 1, false}, // map01 is listed
        {"map02+grass", "grass", "stage0", "map02", "stage1", 1, false},
        {"base+map07", "map07", "stage0a", "base", "stage1", 0, true},
        {"roof+moss_NE", "moss_NE", "stage0_outside", "roof", "stage1", 0, true},
        {"x+decal_gf3", "decal", "stage0", "x", "stage1", 0, false},
        {"brick_gf3", "brick", "default0", nullptr, "disable2", 0, true},
        {"ui_panel", "ui_panel", "user_interface", nullptr, "disable2", 0, true},
    };
    for (const Case& c : cases) {
        const Material* m = world.Get(c.name);
        // The checks below read through the pointer, so a null has to end the test here.
        ASSERT_NE(m, nullptr) << c.name;
        // Texture names are interned, keeping the spelling met first in the process.
        EXPECT_STRCASEEQ(TextureName(m, 0), c.texture0) << c.name;
        EXPECT_STREQ(StageName(m, 0), c.stage0) << c.name;
        if (c.texture1) {
            EXPECT_STRCASEEQ(TextureName(m, 1), c.texture1) << c.name;
        }
        EXPECT_STREQ(StageName(m, 1), c.stage1) << c.name;
        EXPECT_EQ(m->surfaceType, c.surface) << c.name;
        EXPECT_EQ(bool(m->flags & Material::kGlobalLight), c.globalLight) << c.name;
        // The overlay flag must be set exactly when the name holds a '+', which is worked out from
        // the name instead of adding a column to the table.
        EXPECT_EQ(bool(m->flags & Material::kOverlay), std::string(c.name).find('+') != std::string::npos);
    }

    // An overlay on a listed base takes over its definition; its first stage moves to the second.
    const Material* listed = world.Get("map01+grass");
    // Rate and detail are set in map01's section alone, so finding them here proves that the
    // section was copied and not just the base's name used.
    EXPECT_FLOAT_EQ(listed->tileRate, 4.0f);
    EXPECT_TRUE(listed->flags & Material::kHasDetail);
    EXPECT_EQ(listed->detailName, InternedName("dirt"));
    EXPECT_EQ(listed->lastActiveStage, 1);
    // map02 is not listed: the terrain type comes from the name of the overlay material itself.
    EXPECT_FLOAT_EQ(world.Get("map02+grass")->tileRate, 0.0f);

    const Material* ui = world.Get("ui_panel");
    // A render state is not a given, since a plain name has none; the ui_ name finds the one
    // called user_interface, which the kit's list has to contain.
    ASSERT_NE(ui->renderState, nullptr);
    EXPECT_EQ(ui->renderState->name, InternedName("user_interface"));
    EXPECT_EQ(ui->lighting->name, InternedName("default_lighting"));
}

// A variant is another listed material whose name adds a hardware suffix; the hardware class
// decides which suffixes are tried.
TEST(MaterialTest, VariantsFollowTheHardwareClass)
{
    testkit::MaterialWorld world("mat_begin wall_gf3\nmat_texture1 wall_fancy\nmat_end\n"
                                 "mat_begin wall_at2\nmat_end\n");
    // The class is set before the first lookup because wall picks its variant while it is being
    // made. Later changes of class reach it through ReselectVariants.
    world.queue.hardwareClass = 2;
    Material* wall = world.Get("wall");
    ASSERT_NE(wall->variant, nullptr);
    EXPECT_EQ(wall->variant->name, InternedName("wall_gf3"));
    EXPECT_EQ(wall->variant->variant, nullptr) << "a variant has no variant of its own";
    // Trying suffixes must leave no materials behind. FindMaterial is used because it just looks,
    // while GetMaterial would make the name it is asked for.
    EXPECT_EQ(world.factory->FindMaterial(InternedName("wall_gf4")), nullptr)
        << "unlisted names are not made";

    world.queue.hardwareClass = 4; // _at3, then _gf3
    world.factory->ReselectVariants();
    // wall_at3 has no section, so the search goes on to wall_gf3; the listed wall_at2 is not taken
    // for this class.
    EXPECT_EQ(wall->variant->name, InternedName("wall_gf3"));
    EXPECT_EQ(GetMaterialDeviceCache().stagesInUse, 4);

    world.queue.hardwareClass = 0;
    world.factory->ReselectVariants();
    // Class 0 has to clear the pointer chosen earlier, not merely skip the search. The stage count
    // falls to 2 with it; that cache is shared by the process, and the kit's destructor puts the
    // count back to 4 for the next test.
    EXPECT_EQ(wall->variant, nullptr);
    EXPECT_EQ(GetMaterialDeviceCache().stagesInUse, 2);
}

TEST(MaterialTest, KeywordsFillTheCurrentDefinition)
{
    // Each section isolates one rule, and several give their arguments in capitals to show that
    // case does not matter. The version line stands after the last mat_end because it belongs to
    // the factory and not to a material.
    testkit::MaterialWorld world(
        "mat_begin a\nmat_stage2 DISABLE\nmat_stage3 additive\nmat_stage4 nosuchstage\nmat_vertex_format "
        "bogus\n"
        "mat_end\n"
        "mat_begin b\nmat_vertex_format format0\nmat_surface DOOR\nmat_end\n"
        "mat_begin map05\nmat_surface default\nmat_end\n"
        "mat_begin c\nmat_surface default\nmat_surface nosuch\nmat_end\n"
        "mat_begin glassy\nmat_pipeline alpha_blend\nmat_state glass\nmat_end\n"
        "mat_begin late_glass\nmat_state glass\nmat_pipeline alpha_blend\nmat_end\n"
        "mat_begin cut\nmat_state cutout\nmat_anim_offset -3\nmat_explicit_sort 5\nmat_uindex 1\n"
        "mat_vindex 1 2\nmat_nodownsample\nmat_global_light FALSE\nmat_explicit_light lamp\nmat_end\n"
        "mat_begin w\nmat_texture3 grit\nmat_none2\nmat_sortkey 3 4\nmat_tilerate 3.6\nmat_end\n"
        "mat_version 2.5\n");
    const Material* a = world.Get("a");
    EXPECT_TRUE(a->flags & Material::kDefined);
    EXPECT_STREQ(StageName(a, 1), "disable2");
    EXPECT_STREQ(StageName(a, 2), "additive");
    EXPECT_STREQ(StageName(a, 3), "disable4") << "unknown stage names change nothing";
    // An unknown format name still has an effect: it gives 1, whereas a material without the
    // keyword keeps 2.
    EXPECT_EQ(a->vertexFormat, 1);
    // Index 2 holds "additive", yet the count ends at the first disabled stage, index 1, which
    // leaves 0 as the last active one.
    EXPECT_EQ(a->lastActiveStage, 0) << "stage 2 is the first disabled one";
    EXPECT_EQ(world.Get("b")->vertexFormat, 0);
    EXPECT_EQ(world.Get("b")->surfaceType, GetSurfaceTypeByName("door"));
    EXPECT_TRUE(world.Get("b")->flags & Material::kSeeThrough) << "doors";
    // The word "default" depends on the material's name: it means 1 for a map name such as map05
    // and 0 for others, as c shows.
    EXPECT_EQ(world.Get("map05")->surfaceType, 1);
    EXPECT_EQ(world.Get("c")->surfaceType, 0);

    // An alpha-blending state ends the definition in pipeline 1, whatever the pipeline keyword said.
    for (const char* name : {"glassy", "late_glass"}) {
        EXPECT_EQ(world.Get(name)->pipeline, Material::kAlphaSort) << name;
        EXPECT_TRUE(world.Get(name)->flags & Material::kSeeThrough) << name;
    }

    const Material* cut = world.Get("cut");
    // Alpha testing makes a material see-through without moving it to the sorted pipeline; of the
    // kit's states only glass blends.
    EXPECT_EQ(cut->pipeline, Material::kOpaque);
    EXPECT_TRUE(cut->flags & Material::kSeeThrough) << "alpha test";
    EXPECT_EQ(cut->animOffset, -3);
    EXPECT_EQ(cut->sortKey, 5);
    // These flags are collected in one mask so that a single comparison requires them together.
    // The line "mat_vindex 1 2" has its two numbers and sets its flag, unlike "mat_uindex 1".
    const uint32_t set = Material::kHasAnimOffset | Material::kExplicitSort | Material::kVIndex |
                         Material::kNoDownsample | Material::kExplicitLight;
    EXPECT_EQ(cut->flags & set, set);
    EXPECT_FALSE(cut->flags & Material::kUIndex) << "needs two numbers";
    // Naming the material had switched the global light on, so the keyword must be able to clear a
    // flag as well as set it.
    EXPECT_FALSE(cut->flags & Material::kGlobalLight);
    EXPECT_EQ(cut->explicitLightName, InternedName("lamp"));

    const Material* w = world.Get("w");
    // Stage numbers in keywords count from one: mat_texture3 fills index 2 and mat_none2 clears
    // index 1.
    EXPECT_STREQ(TextureName(w, 2), "grit");
    EXPECT_EQ(w->stages[1].kind, MaterialStage::kNone);
    // The ignored line leaves the automatic key in place, and those start at 16, so 3 could come
    // only from the command.
    EXPECT_NE(w->sortKey, 3) << "a command with too many arguments does nothing";
    ASSERT_NE(w->detailStage, nullptr);
    // A tile rate of 3.6 selects the record for 4, so the rate is not cut down to 3.
    EXPECT_EQ(w->detailStage->name, InternedName("map_detail4"));
    EXPECT_DOUBLE_EQ(world.factory->GetVersion(), 2.5);

    // Without a current material commands change nothing.
    ASSERT_EQ(world.factory->GetCurrentMaterial(), nullptr);
    const char* argv[] = {"mat_sortkey", "1"};
    // The count includes the command name itself. Nothing is checked afterwards: the call passes
    // by returning without using a null material.
    world.factory->Execute(MaterialFactory::kSortKey, 2, argv);
}

TEST(MaterialTest, AutomaticSortKeysWrapFromTheTopBackTo16)
{
    testkit::MaterialWorld world("mat_begin alpha\nmat_sortalpha\nmat_end\n"
                                 "mat_begin given\nmat_sortalpha 7\nmat_end\n");
    // The 240 lookups take the keys 16 to 255, which uses up the range and makes the next key 16
    // again.
    for (int i = 0; i < 240; ++i)
        EXPECT_EQ(world.Get(("m" + std::to_string(i)).c_str())->sortKey, 16 + i);
    // Peeking takes no key; alpha still receives 16 after this line.
    EXPECT_EQ(Material::PeekAutomaticSortKey(), 16);
    // mat_begin defines alpha from its name (key 16), then mat_sortalpha takes the next one.
    const Material* alpha = world.Get("alpha");
    EXPECT_EQ(alpha->sortKey, 17);
    EXPECT_EQ(alpha->pipeline, Material::kAlphaSort);
    EXPECT_EQ(world.Get("given")->sortKey, 7);
    // The trace is 16 and 17 for alpha, 18 for given when its section begins and 19 for its
    // mat_sortalpha, although the stored key is 7. That leaves 20.
    EXPECT_EQ(Material::PeekAutomaticSortKey(), 20) << "the given key still advances the automatic one";
}

// A round trip: define, save, compile the saved text, define again, and compare the text that both
// generations write.
TEST(MaterialTest, WrittenMaterialsCompileBackIntoEqualMaterials)
{
    const std::string list =
        "mat_begin crate\nmat_surface metal\nmat_texture1 crate_a\nmat_stage1 stage0\nmat_texture2 crate_b\n"
        "mat_stage2 stage1\nmat_stage3 disable\nmat_lighting shiny\nmat_tilerate 4\nmat_detail "
        "grain\nmat_end\n"
        "mat_begin pane\nmat_state glass\nmat_sortkey 3\nmat_anim_offset 2\nmat_nodownsample\n"
        "mat_vertex_format format1\nmat_explicit_light lamp\nmat_global_light false\nmat_none1\n"
        "mat_stage1 additive\nmat_end\n";
    testkit::MaterialWorld world(list);
    // Two of the names are listed and two come from naming alone. Saving has to write both kinds,
    // so after the rebuild rock and map03+sand carry the defined flag as well.
    const char* names[] = {"crate", "pane", "rock", "map03+sand"};
    for (const char* name : names)
        world.Get(name);

    std::string crate;
    world.Get("crate")->Dissassemble(crate);
    EXPECT_EQ(crate.find("mat_stage3"), std::string::npos) << "a disabled stage writes no line";
    // The rate is written with two decimals and the detail line follows it directly, so this
    // search fixes both the format and the order.
    EXPECT_NE(crate.find("mat_tilerate 4.00\nmat_detail grain\n"), std::string::npos) << crate;
    EXPECT_NE(crate.find("mat_surface metal\n"), std::string::npos);

    ASSERT_TRUE(world.factory->SaveMaterials());
    // Binary mode hands the compiler the bytes exactly as they were saved, without line-end
    // translation.
    std::ifstream in("materials.lst", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // SetMaterials replaces an empty text with an unused section, so an empty file has to be
    // caught here and not in the comparisons further down.
    ASSERT_FALSE(written.empty());

    // A factory over the written list defines the same materials, which write the same text again.
    std::vector<std::string> before;
    // The expected texts are stored as strings because Rebuild destroys the factory these
    // materials belong to.
    for (const char* name : names) {
        before.emplace_back();
        world.Get(name)->Dissassemble(before.back());
    }
    // The text has to be compiled before Rebuild, since the new factory works on the lists as they
    // are at that moment.
    world.SetMaterials(written);
    world.Rebuild();
    for (size_t i = 0; i < std::size(names); ++i) {
        Material* after = world.Get(names[i]);
        ASSERT_NE(after, nullptr) << names[i];
        EXPECT_TRUE(after->flags & Material::kDefined) << names[i];
        std::string text;
        after->Dissassemble(text);
        EXPECT_EQ(text, before[i]);
    }
    const Material* pane = world.Get("pane");
    EXPECT_EQ(pane->sortKey, 3);
    EXPECT_EQ(pane->pipeline, Material::kAlphaSort);
    EXPECT_EQ(pane->animOffset, 2);
    EXPECT_EQ(pane->vertexFormat, 1);
    // Clearing the texture source and choosing a stage record are independent: mat_none1 leaves
    // the kind at none while "additive" stays, and both must survive the round trip.
    EXPECT_EQ(pane->stages[0].kind, MaterialStage::kNone);
    EXPECT_STREQ(StageName(pane, 0), "additive");
    const Material* crateAgain = world.Get("crate");
    EXPECT_STREQ(TextureName(crateAgain, 1), "crate_b");
    EXPECT_EQ(crateAgain->lighting->name, InternedName("shiny"));
    EXPECT_FLOAT_EQ(crateAgain->tileRate, 4.0f);
    // Saving wrote the list into the working directory, so the test removes it again.
    std::remove("materials.lst");
}

TEST(MaterialTest, ClonesCopyAndReleasesKeepTheMapRight)
{
    testkit::MaterialWorld world("mat_begin glass\nmat_state glass\nmat_texture2 smear\nmat_end\n");
    Material* glass = world.Get("glass");
    // Taken after glass exists, so that the difference seen below comes from cloning alone.
    const int32_t nextKey = Material::PeekAutomaticSortKey();

    // The test compares this pointer and does not read through it, so a non-null address is
    // enough.
    auto* owner = reinterpret_cast<CgBinding*>(&world);
    Material* clone = world.factory->CloneMaterial(InternedName("glass"), owner);
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, glass);
    // Building the clone takes a key of its own, but the copy then overwrites it with the key of
    // glass, which is why the two sort keys agree below.
    EXPECT_EQ(Material::PeekAutomaticSortKey(), nextKey + 1) << "the clone was built from the name first";
    EXPECT_EQ(clone->name, glass->name);
    EXPECT_EQ(clone->renderState, glass->renderState);
    EXPECT_EQ(clone->sortKey, glass->sortKey);
    EXPECT_STREQ(TextureName(clone, 1), "smear");
    EXPECT_EQ(clone->userData, owner);
    // The handle is the one thing that must not be copied as it is: it has to lead to the clone,
    // not to glass.
    EXPECT_EQ(clone->handle.object, clone);
    EXPECT_EQ(world.factory->FindMaterial(InternedName("glass")), glass);

    EXPECT_TRUE(world.factory->ReleaseMaterial(clone));
    EXPECT_EQ(world.factory->FindMaterial(InternedName("glass")), glass) << "a clone leaves the entry alone";
    // Cloning does not need a listed section; an unlisted name is first made by the naming rules.
    // A null owner is accepted.
    EXPECT_EQ(world.factory->CloneMaterial(InternedName("nothing_listed"), nullptr)->name,
              InternedName("nothing_listed"));

    // Releasing a material that is its name's entry removes the entry, and nothing keeps pointing at it.
    world.queue.hardwareClass = 1;
    world.SetMaterials("mat_begin door_gf3\nmat_end\n");
    world.Rebuild();
    Material* door = world.Get("door");
    ASSERT_NE(door->variant, nullptr);
    // The variant is the entry for its own name, unlike the clone above, so releasing it must
    // remove that entry and clear the pointer in door.
    EXPECT_TRUE(world.factory->ReleaseMaterial(door->variant));
    EXPECT_EQ(door->variant, nullptr);
    EXPECT_EQ(world.factory->FindMaterial(InternedName("door_gf3")), nullptr);
    EXPECT_TRUE(world.factory->ReleaseMaterialByName(InternedName("door")));
    // The first call removed the entry, so the second finds nothing and reports false.
    EXPECT_FALSE(world.factory->ReleaseMaterialByName(InternedName("door")));
}

TEST(MaterialTest, AMaterialMadeWhereAReleasedOneWasBindsInFull)
{
    // The renderer skips binding the material it bound last; a released record reused for another material
    // must not be taken for it.
    testkit::MaterialWorld world("mat_begin glass\nmat_state glass\nmat_end\n");
    world.core.PushRenderState(0, 0, 0, 0.0f, 0, 0.0f, 0.0f, 0, 0, 0, 0); // bindings build over this
    // Taken before a material is bound, this is the value a material without a render state must
    // bring back.
    const uint32_t baseFlags = world.core.GetCurrentState().flags;
    Material* glass = world.Get("glass");
    world.core.BindMaterial(glass, nullptr);
    // If glass left the flags unchanged, the final comparison would succeed even with the second
    // bind skipped.
    ASSERT_NE(world.core.GetCurrentState().flags, baseFlags);

    EXPECT_TRUE(world.factory->ReleaseMaterial(glass));
    Material* rock = world.Get("rock");
    // The test depends on both materials sharing one address. The old pointer serves for this
    // comparison and is not read through after the release.
    ASSERT_EQ(static_cast<void*>(rock), static_cast<void*>(glass)) << "the pool hands the record out again";
    world.core.BindMaterial(rock, nullptr);
    EXPECT_EQ(world.core.GetCurrentState().flags, baseFlags) << "rock has no render state of its own";
}

TEST(MaterialTest, AnOverlayLookupDuringADefinitionKeepsFillingIt)
{
    // "top+base" looks its base up while it is being defined; the base's own section must not end it.
    testkit::MaterialWorld world("mat_begin base\nmat_surface rock\nmat_end\n"
                                 "mat_begin top+base\nmat_sortkey 4\nmat_end\n");
    // The sort key line follows mat_begin, so it arrives only if "top+base" is still the current
    // material after the nested lookup.
    const Material* top = world.Get("top+base");
    EXPECT_EQ(top->sortKey, 4);
    EXPECT_TRUE(top->flags & Material::kDefined);
}

TEST(MaterialTest, OverlaysFollowTheirBaseWhenMaterialTextRuns)
{
    testkit::MaterialWorld world("mat_begin slab\nmat_surface concrete\nmat_end\n");
    Material* overlay = world.Get("slab+moss");
    // "slabs" merely starts with the same letters as "slab"; it shows that bases are matched by
    // their whole name.
    Material* other = world.Get("slabs+moss");
    // Without this starting value the later change to metal would prove nothing.
    ASSERT_EQ(overlay->surfaceType, GetSurfaceTypeByName("concrete"));

    // Material text run by the engine interface redefines the base: overlays built on it follow.
    world.core.renderFlags |= RenderCore::kExecutingScript;
    // The arrays have the layout the command parser uses, with the command name first and counted,
    // so mat_end passes a count of 1.
    const char* begin[] = {"mat_begin", "slab"};
    const char* surface[] = {"mat_surface", "metal"};
    const char* end[] = {"mat_end"};
    world.factory->Execute(MaterialFactory::kBegin, 2, begin);
    world.factory->Execute(MaterialFactory::kSurface, 2, surface);
    world.factory->Execute(MaterialFactory::kEnd, 1, end);
    // No new lookup happens in between: the existing overlay object has to change, because others
    // may hold its pointer.
    EXPECT_EQ(overlay->surfaceType, GetSurfaceTypeByName("metal"));
    EXPECT_EQ(world.factory->FindMaterial(InternedName("slab+moss")), overlay) << "redefined in place";
    EXPECT_EQ(other->surfaceType, 0) << "its base \"slabs\" is not listed";
    world.core.renderFlags &= ~uint32_t(RenderCore::kExecutingScript);

    // Listed sections by prefix, and textures whose files are missing.
    std::vector<InternedName> names;
    // The prefix matches in any case. "slab+moss" and "slabs+moss" exist as materials but have no
    // section, so one name is found.
    world.factory->FindMaterialsWithPrefix("SL", names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], InternedName("slab"));
    world.factory->ReportMissingTextures();
    EXPECT_TRUE(world.log.Contains("MISSING TEXTURES: slab+moss"));
    // New materials are not announced until the missing textures have been reported; the lookup
    // below, made after that report, is.
    EXPECT_FALSE(world.log.Contains("NEW MATERIAL"));
    world.Get("afterwards");
    EXPECT_TRUE(world.log.Contains("NEW MATERIAL: afterwards"));
}

TEST(MaterialTest, SurfaceNamesAndTheSizesOfStages)
{
    // 47 is the highest number that still has its own name here; 48 and -1 lie outside the table
    // and read as "default" instead of running past its ends.
    EXPECT_EQ(GetSurfaceTypeByName("NoCollide"), 47);
    EXPECT_EQ(GetSurfaceTypeByName("nonsense"), 0);
    EXPECT_STREQ(GetSurfaceTypeName(20), "water");
    EXPECT_STREQ(GetSurfaceTypeName(48), "default");
    EXPECT_STREQ(GetSurfaceTypeName(-1), "default");

    testkit::MaterialWorld world;
    Material* plain = world.Get("plain+top");
    EXPECT_EQ(plain->GetBaseName(), "plain");
    EXPECT_EQ(plain->GetOverlayName(), "top");
    // Starting at -1 shows that the call writes zeros for a stage without a texture and does not
    // simply leave the outputs alone.
    int32_t width = -1, height = -1;
    plain->GetMaterialSize(3, width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    plain->ForceTexture(3, "forced");
    EXPECT_STREQ(TextureName(plain, 3), "forced");
    const std::vector<InternedName> names = world.factory->GetTextureNames(InternedName("plain+top"));
    // The result skips empty stages: top, plain and the forced texture give three names, so index
    // 2 of the list is stage 3 of the material.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[2], InternedName("forced"));
}

} // namespace
