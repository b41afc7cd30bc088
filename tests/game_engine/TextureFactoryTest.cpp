// Tests of the texture factory on the recording device: lazy loading from the start-up packs, flat-file packs
// and the file database, the budget, the pending queue and eviction, created textures, the texture list and
// the frame statistics.
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/render/FlatFile.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/TextureType.h"
#include "utils/ChunkCursor.h"

#include "RenderFakes.h"
#include "TextureTestKit.h"
#include "testkit/CapturingLogSink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace {

using namespace texturekit;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;

// The fourteen start-up packs by category, in the order the application registers them.
const std::pair<int32_t, const char*> kStartupPacks[] = {
    {1, "dds_ui.fat"},
    {4, "dds_weapons.fat"},
    {8, "dds_vehicles.fat"},
    {16, "dds_objects.fat"},
    {32, "dds_soldiers.fat"},
    {64, "dds_building_textures.fat"},
    {128, "dds_building_lightmaps.fat"},
    {256, "dds_flora.fat"},
    {512, "dds_rocks.fat"},
    {1024, "dds_effects.fat"},
    {2048, "dds_samples.fat"},
    {4096, "dds_loose.fat"},
    {0x4000, "dds_bridges.fat"},
    {0x10000, "dds_skies.fat"},
};

class TextureFactoryTest : public TextureTest {
protected:
    // Each call takes a reference on the texture, making it on the first call for a name, so
    // repeated calls raise its reference count.
    Texture* Get(const char* name) { return factory->GetTexture(InternedName(name)); }

    // Binds a texture to stage 0 at a frame.
    void Bind(Texture* texture, int32_t frame)
    {
        // The global frame counter is set first because binding stamps the texture with the frame
        // it was last used in. Eviction and the statistics both go by that stamp. Binding is also
        // what loads a texture on its first use.
        RenderCounters::frame = frame;
        texture->SetOnStage(&device, 0);
    }

    // Runs the per-frame step over a range of frames.
    void Frames(int32_t first, int32_t last)
    {
        // Both ends are included and Update runs once per frame. Calls may skip frames, as a pass
        // depends on the distance to the last one and not on every frame having been seen.
        for (int32_t frame = first; frame <= last; ++frame) {
            RenderCounters::frame = frame;
            factory->Update();
        }
    }
};

// Each start-up pack serves its own category; a texture made by name searches the slots in order, then the
// file database; nothing is read before the texture is first needed.
TEST_F(TextureFactoryTest, TexturesLoadLazilyFromTheStartupPacksAndTheDatabase)
{
    // Level n of a file made by Dds carries the value tag + n, so a test can tell from the device
    // texture which file and which level it was filled from. Steps of 10 keep the packs' values
    // apart, and the last pack gets 131, which still fits a byte.
    uint8_t tag = 1;
    for (const auto& [category, file] : kStartupPacks) {
        flatpacks::NamedBytes entries = {{std::string(file) + ".dds", Dds(Format::Dxt1, 8, 8, 3, tag)}};
        // One texture lives in the first pack only, and another in both slot 0 and slot 6 with
        // tags 101 and 164, so the tag shows which slot was searched first.
        if (category == 1)
            entries.push_back({"packonly.dds", Dds(Format::Dxt1, 4, 4, 1, 1)});
        if (category == 1 || category == 64)
            entries.push_back({"shared.dds", Dds(Format::Dxt1, 8, 8, 3, uint8_t(100 + category))});
        ASSERT_TRUE(factory->AddTexturePack(category, Pack(file, entries).c_str())) << file;
        tag += 10;
    }
    EXPECT_EQ(factory->GetPack(16), nullptr) << "the map's slot is filled at map load";
    host.files["database.dds"] = Dds(Format::Dxt5, 16, 16, 4, 200);
    // Cleared after the packs are registered, so that the check for an empty record below covers
    // only the making of textures by name.
    device.ClearCalls();

    Texture* shared = Get("shared");
    Texture* database = Get("database");
    Texture* missing = Get("missing");
    EXPECT_EQ(Get("shared"), shared);
    // Asking for the same name twice returns the same object and counts two references.
    EXPECT_EQ(shared->referenceCount, 2);
    EXPECT_TRUE(device.Calls().empty()) << "made by name, nothing is loaded";

    Bind(shared, 1);
    EXPECT_EQ(LevelTag(shared->high, 0), 101) << "slot 0 comes before slot 6";
    // Type numbers of square textures go up by one for each doubling from 4 x 4, so 8 x 8 is one
    // above the base. The attempted flag keeps later binds from searching again, and the charged
    // flag marks the size as counted in the used bytes.
    EXPECT_EQ(shared->highType, TT_DXT1_4X4 + 1);
    EXPECT_EQ(shared->flags & (Texture::kLoadAttempted | Texture::kCharged),
              Texture::kLoadAttempted | Texture::kCharged);
    Bind(database, 1);
    EXPECT_EQ(LevelTag(database->high, 3), 203);
    // Two textures are charged: the 8 x 8 DXT1 one as type 2 and the 16 x 16 DXT5 one as type 12.
    EXPECT_EQ(factory->GetUsedBytes(), TextureTypeSize(2) + TextureTypeSize(12));
    EXPECT_EQ(device.GetTexture(0), database->high);

    // Not found anywhere: no device texture, binds as none, reports 256 by 256.
    Bind(missing, 1);
    EXPECT_EQ(missing->high, nullptr);
    EXPECT_EQ(device.GetTexture(0), nullptr);
    int32_t width = 0;
    int32_t height = 0;
    // A texture that was never loaded has no size of its own and reports the default, and asking
    // for the size does not load it.
    Get("unsized")->GetSize(width, height);
    EXPECT_EQ(width, 256);
    shared->GetSize(width, height);
    EXPECT_EQ(width, 8);

    // Each pack's own texture, through a texture of that category looking in its slot only.
    for (const auto& [category, file] : kStartupPacks) {
        // The texture takes the pack's file name and the entry is that name with .dds added. The
        // category is set by hand before loading, as textures made by name would search every
        // slot.
        Texture* own = Get(file);
        own->category = category;
        EXPECT_TRUE(own->EnsureLoaded());
        EXPECT_NE(own->high, nullptr) << file;
    }
    Texture* wrongSlot = Get("dds_ui.fat");
    // The texture was loaded in the loop above. It has to be released first, or EnsureLoaded would
    // have nothing to look for and the old device texture would still be there.
    wrongSlot->Release(true, false);
    wrongSlot->category = 4;
    wrongSlot->EnsureLoaded();
    EXPECT_EQ(wrongSlot->high, nullptr) << "the weapons slot does not hold the UI's texture";

    EXPECT_TRUE(factory->TextureExists("shared"));
    // The check also looks at the pack entries and the file database, and does not make a texture
    // for what it finds there, as the next line shows.
    EXPECT_TRUE(factory->TextureExists("packonly")) << "an entry of a slot's pack";
    EXPECT_EQ(factory->FindTexture(InternedName("packonly")), nullptr);
    EXPECT_FALSE(factory->TextureExists("absent"));
    // The contents are not a DDS file: being known by name is enough for the texture to exist.
    host.files["absent.dds"] = "known to the database";
    EXPECT_TRUE(factory->TextureExists("absent"));
    // The type is read from the file: DXT5 at 16 x 16 is two doublings above 4 x 4. A name found
    // nowhere gives 0.
    EXPECT_EQ(factory->GetTextureFileType("database"), TT_DXT5_4X4 + 2);
    EXPECT_EQ(factory->GetTextureFileType("nothing"), 0);
}

TEST_F(TextureFactoryTest, TexturePacksReplaceTheirSlot)
{
    // Categories 2 and 0x2000 have no pack slot, so even a readable pack is refused for them.
    EXPECT_FALSE(factory->AddTexturePack(2, Pack("by_name.fat", {{"a.dds", "x"}}).c_str()));
    EXPECT_FALSE(factory->AddTexturePack(0x2000, Pack("created.fat", {{"a.dds", "x"}}).c_str()));
    EXPECT_FALSE(factory->AddTexturePack(1, dir.File("missing.fat").c_str()));
    EXPECT_EQ(factory->GetPack(0), nullptr);
    EXPECT_TRUE(factory->AddTexturePack(1, Pack("first.fat", {{"a.dds", "x"}}).c_str()));
    // A second pack for the same category is accepted and takes the place of the first, whose
    // entries are then no longer searched.
    EXPECT_TRUE(factory->AddTexturePack(1, Pack("second.fat", {{"b.dds", "x"}}).c_str()));
    ASSERT_NE(factory->GetPack(0), nullptr);
    EXPECT_EQ(factory->GetPack(0)->GetName(), InternedName(dir.File("second.fat").c_str()));
    EXPECT_EQ(factory->GetPack(0)->GetMode(), FileMemory::kStreamed);
    dir.Write("empty.fat", flatpacks::FlatBytes({}));
    // The call returns false, yet the pack that was there before is gone. A failed call can
    // therefore still change the slot.
    EXPECT_FALSE(factory->AddTexturePack(1, dir.File("empty.fat").c_str()));
    EXPECT_EQ(factory->GetPack(0), nullptr) << "a pack without entries leaves the slot empty";
}

// Flat-file packs give textures their low textures: loaded at once with preload, else on first need.
TEST_F(TextureFactoryTest, FlatFilePacksGiveLowTextures)
{
    testkit::CapturingLogSink log;
    // The last six characters of an entry name are cut off to get the texture's name: crate_l.dds
    // gives crate. A name of five characters has nothing left to cut.
    const std::string objects = Pack("objects.fat", {{"crate_l.dds", Dds(Format::Dxt1, 32, 32, 5, 10)},
                                                     {"barrel_l.dds", Dds(Format::Dxt5, 16, 16, 4, 20)},
                                                     {"short", "no texture name"}});
    device.ClearCalls();
    // The return value tells whether the pack was registered before, not whether the call worked:
    // it is false the first time and true when the same pack is given again, which adds nothing.
    EXPECT_FALSE(factory->AddFlatFilePack(objects.c_str(), 16, 0, false));
    EXPECT_TRUE(log.Contains("short")) << "an entry name under six characters is skipped";
    EXPECT_TRUE(device.Calls().empty());
    Texture* crate = factory->FindTexture(InternedName("crate"));
    ASSERT_NE(crate, nullptr);
    // The pack makes the texture without taking a reference, unlike GetTexture. The type and size
    // are already known here, although no device call has been made.
    EXPECT_EQ(crate->referenceCount, 0);
    EXPECT_EQ(crate->category, 16);
    EXPECT_EQ(crate->packEntryName, InternedName("crate_l.dds"));
    EXPECT_EQ(crate->lowType, TT_DXT1_4X4 + 3);
    EXPECT_EQ(crate->width, 64) << "reported at twice the low texture's size";
    EXPECT_EQ(crate->flags & (Texture::kLowOnDemand | Texture::kLoadAttempted), Texture::kLowOnDemand);
    EXPECT_TRUE(factory->AddFlatFilePack(objects.c_str(), 16, 0, false)) << "registered once";
    EXPECT_EQ(factory->GetExtraPacks().size(), 1u);

    Bind(crate, 1);
    // Level 4 of the 32 x 32 image carries 10 + 4 = 14, so the whole mip chain was filled.
    EXPECT_EQ(LevelTag(crate->low, 4), 14);
    EXPECT_EQ(device.GetTexture(0), crate->low);
    // The third argument of AddFlatFilePack is the set of categories whose high textures are
    // deferred. It is 0 here, so the low texture is all that crate gets.
    EXPECT_EQ(crate->high, nullptr) << "not deferred: it never gets a high texture";
    EXPECT_EQ(factory->GetUsedBytes(), TextureTypeSize(TT_DXT1_4X4 + 3));
    int32_t width = 0;
    int32_t height = 0;
    crate->GetSize(width, height);
    EXPECT_EQ(width, 64);

    // Preloaded packs load at once; a texture that already has a low texture is not filled again.
    const std::string loose = Pack("loose.fat", {{"crate_l.dds", Dds(Format::Dxt1, 8, 8, 3, 50)},
                                                 {"lamp_l.dds", Dds(Format::Dxt1, 8, 8, 3, 60)}});
    // This pack names crate again with tag 50, so the tag found on crate's low texture shows
    // whether the second entry was taken.
    EXPECT_FALSE(factory->AddFlatFilePack(loose.c_str(), 4096, 0, true));
    Texture* lamp = factory->FindTexture(InternedName("lamp"));
    ASSERT_NE(lamp->low, nullptr);
    EXPECT_EQ(LevelTag(lamp->low, 0), 60);
    EXPECT_EQ(lamp->flags & Texture::kLowOnDemand, 0);
    EXPECT_EQ(LevelTag(crate->low, 0), 10) << "the duplicate entry was skipped";

    // Eviction of the on-demand low texture fetches it again on the next bind.
    crate->Release(true, true);
    // The preloaded lamp is still on the device at this point, so the zero shows that only low
    // textures fetched on demand are charged to the budget.
    EXPECT_EQ(factory->GetUsedBytes(), 0);
    Bind(crate, 2);
    EXPECT_NE(crate->low, nullptr);
    EXPECT_EQ(factory->GetUsedBytes(), TextureTypeSize(TT_DXT1_4X4 + 3));
}

TEST_F(TextureFactoryTest, AMapPackReplacesThePreviousOne)
{
    const std::string first = Pack("first_dxt1.fat", {{"ground_l.dds", Dds(Format::Dxt1, 8, 8, 3, 1)}});
    const std::string second = Pack("second_dxt1.fat", {{"ground_l.dds", Dds(Format::Dxt1, 8, 8, 3, 2)}});
    const std::string flora = Pack("flora.fat", {{"tree00.dds", Dds(Format::Dxt1, 8, 8, 3, 3)}});
    factory->AddFlatFilePack(first.c_str(), TextureFactory::kMapCategory, 0, false);
    factory->AddFlatFilePack(flora.c_str(), 256, 0, false);
    // Without this the second pack would meet the ground texture made by the first. Deleting it
    // lets the new map pack make it afresh.
    factory->DeleteTexture("ground");
    factory->AddFlatFilePack(second.c_str(), TextureFactory::kMapCategory, 0, false);
    // Only the earlier pack of the map category is dropped. The flora pack stays and moves to the
    // front, and the new map pack is added at the end.
    ASSERT_EQ(factory->GetExtraPacks().size(), 2u);
    EXPECT_EQ(factory->GetExtraPacks()[0]->GetName(), InternedName(flora.c_str()));
    EXPECT_EQ(factory->GetExtraPacks()[1]->GetName(), InternedName(second.c_str()));
    // Flat-file packs of the map category are opened as mapped files, while the start-up packs are
    // streamed.
    EXPECT_EQ(factory->GetExtraPacks()[1]->GetMode(), FileMemory::kMapped);
    Texture* ground = factory->FindTexture(InternedName("ground"));
    Bind(ground, 1);
    // Tag 2 comes from the second map pack. The first pack would have given 1.
    EXPECT_EQ(LevelTag(ground->low, 0), 2);
}

// Map files carry the map's number in their fourth and fifth characters; without one they are not found,
// not even in the file database.
TEST_F(TextureFactoryTest, MapFilesNeedTheirNumber)
{
    // The names try the edges of the rule: 05 and 49 are accepted, 00 and 50 are just outside the
    // range, X5 is not a number, and map5 ends before its fifth character. All of them are in the
    // pack, so a refusal comes from the name alone.
    flatpacks::NamedBytes entries;
    for (const char* name :
         {"map05_wall.dds", "map49_wall.dds", "map00_wall.dds", "map50_wall.dds", "mapX5_wall.dds", "map5"})
        entries.push_back({name, Dds(Format::Dxt1, 4, 4, 1, 1)});
    ASSERT_TRUE(
        factory->AddTexturePack(TextureFactory::kMapCategory, Pack("dds_map05.fat", entries).c_str()));
    // This one is only in the file database, where a search in the map category must not reach it.
    host.files["map7x_wall.dds"] = Dds(Format::Dxt1, 4, 4, 1, 1);
    for (const auto& [name, found] : {std::pair{"map05_wall.dds", true},
                                      {"map49_wall.dds", true},
                                      {"map00_wall.dds", false},
                                      {"map50_wall.dds", false},
                                      {"mapX5_wall.dds", false},
                                      {"map5", false},
                                      {"map7x_wall.dds", false}}) {
        ChunkCursor cursor;
        EXPECT_EQ(factory->FindTextureData(InternedName(name), cursor, TextureFactory::kMapCategory, false),
                  found)
            << name;
    }
    // Searching by name leaves the number rule out, so the same file is found in the database this
    // time.
    ChunkCursor cursor;
    EXPECT_TRUE(
        factory->FindTextureData(InternedName("map7x_wall.dds"), cursor, Texture::kCategoryByName, false));
    EXPECT_TRUE(
        factory->FindTextureData(InternedName("map05_wall.dds"), cursor, Texture::kCategoryByName, false))
        << "a category without a slot searches every slot";
}

// A deferred texture with its low texture waits for its high texture in the pending queue, which loads one
// texture every five frames, oldest first, and only while the used bytes are within the budget.
TEST_F(TextureFactoryTest, DeferredHighTexturesLoadOneEveryFiveFrames)
{
    // The low textures carry tag 1 and the high ones tag 9, so a look at the first level tells
    // which of the two files was read.
    flatpacks::NamedBytes lows;
    for (const char* name : {"a", "b", "c"}) {
        lows.push_back({std::string(name) + "_l.dds", Dds(Format::Dxt1, 8, 8, 3, 1)});
        host.files[std::string(name) + ".dds"] = Dds(Format::Dxt1, 16, 16, 4, 9);
    }
    // The pack's category 64 is among the deferred ones, 64 | 128, so each texture gets the
    // deferred flag and looks for its high texture later, in the file database.
    factory->AddFlatFilePack(Pack("textures.fat", lows).c_str(), 64, 64 | 128, false);
    Texture* a = factory->FindTexture(InternedName("a"));
    Texture* b = factory->FindTexture(InternedName("b"));
    Texture* c = factory->FindTexture(InternedName("c"));
    EXPECT_EQ(a->flags & Texture::kDeferredHigh, Texture::kDeferredHigh);
    // Binding loads the low texture at once and puts the texture in the queue. The second bind of
    // b must neither add it again nor move it behind a.
    Bind(b, 0);
    Bind(a, 0);
    Bind(b, 0);
    Bind(c, 0);
    EXPECT_THAT(factory->GetPending(), ElementsAre(b, a, c)) << "queued once each, first bound first";

    std::vector<std::pair<int32_t, Texture*>> loads;
    // Going frame by frame records the first frame in which each high texture is present. The
    // search through the earlier records keeps a texture from being noted again in later frames.
    for (int32_t frame = 1; frame <= 16; ++frame) {
        Frames(frame, frame);
        for (Texture* texture : {a, b, c})
            if (texture->high && std::none_of(loads.begin(), loads.end(),
                                              [&](const auto& load) { return load.second == texture; }))
                loads.push_back({frame, texture});
    }
    // The order is that of the first binds, b, a, c, and not that of the pack or the names.
    EXPECT_THAT(loads, ElementsAre(std::pair{5, b}, std::pair{10, a}, std::pair{15, c}));
    EXPECT_EQ(LevelTag(a->high, 0), 9);
    EXPECT_EQ(a->flags & Texture::kCharged, Texture::kCharged);
    Bind(a, 17);
    // Once the high texture is there, the next bind uses it in place of the low one.
    EXPECT_EQ(device.GetTexture(0), a->high);
    // Each texture is charged twice, for its 8 x 8 low texture as type 2 and its 16 x 16 high
    // texture as type 3: the low texture is kept when the high one arrives.
    EXPECT_EQ(factory->GetUsedBytes(), 3 * (TextureTypeSize(2) + TextureTypeSize(3)));
}

TEST_F(TextureFactoryTest, NothingIsQueuedOverBudget)
{
    host.files["big.dds"] = Dds(Format::Dxt1, 64, 64, 6, 1);
    host.files["wall.dds"] = Dds(Format::Dxt1, 16, 16, 4, 2);
    factory->AddFlatFilePack(Pack("textures.fat", {{"wall_l.dds", Dds(Format::Dxt1, 8, 8, 3, 3)}}).c_str(),
                             64, 64, false);
    // The budget is exactly the size of the big 64 x 64 texture. Loading that alone stays within
    // it, and the low texture of wall then takes the sum over.
    factory->SetTextureBudget(TextureTypeSize(5));
    Texture* big = Get("big");
    Bind(big, 0);
    Texture* wall = factory->FindTexture(InternedName("wall"));
    Bind(wall, 0);
    ASSERT_GT(factory->GetUsedBytes(), factory->GetTextureBudget());
    // The low texture is loaded whatever the budget says. Only the queueing for the high texture
    // is held back.
    EXPECT_NE(wall->low, nullptr);
    EXPECT_TRUE(factory->GetPending().empty()) << "over budget";
    // Being refused leaves the texture free to ask again: each later bind repeats the check, and
    // here the budget is still exceeded.
    Bind(wall, 1);
    EXPECT_TRUE(factory->GetPending().empty());

    // The budget pass evicts the big texture once unused for more than 200 frames; the next bind queues.
    Frames(200, 200);
    // big was last used in frame 0, so 200 - 0 is not yet more than 200. The next pass comes five
    // frames later, when 205 - 0 is. The low texture of wall is old by then too, but it is not a
    // candidate.
    EXPECT_NE(big->high, nullptr) << "unused for exactly 200 frames";
    Frames(205, 205);
    EXPECT_EQ(big->high, nullptr);
    EXPECT_LE(factory->GetUsedBytes(), factory->GetTextureBudget());
    // The used bytes are within the budget again, so the same bind that was refused before now
    // queues the texture.
    Bind(wall, 206);
    EXPECT_THAT(factory->GetPending(), ElementsAre(wall));
}

// Eviction: only high textures charged to the budget, unused for more than 200 frames, the oldest, the first
// in table order on ties, one per pass; the evicted texture reloads on its next first use.
TEST_F(TextureFactoryTest, BudgetPassesEvictTheLongestUnused)
{
    for (const char* name : {"one.dds", "two.dds", "three.dds"})
        host.files[name] = Dds(Format::Dxt1, 8, 8, 3, 7);
    Texture* one = Get("one");
    Texture* two = Get("two");
    Texture* three = Get("three");
    for (Texture* texture : {one, two, three})
        Bind(texture, 10);
    // With a budget of zero, any charged texture keeps the factory over budget, so every pass
    // looks for something to evict.
    factory->SetTextureBudget(0);
    factory->SetTrimCache(false);
    // Counts the textures without a high texture. One that is evicted and then loaded again is not
    // counted, so the result is the state now and not a running total.
    auto evicted = [&] {
        int count = 0;
        for (Texture* texture : {one, two, three})
            count += texture->high == nullptr;
        return count;
    };

    Frames(210, 210);
    EXPECT_EQ(evicted(), 0) << "unused for exactly 200 frames";

    // At the next pass two and three are unused for 201 frames and tie; the first in table order goes.
    one->lastUsedFrame = 100;
    two->lastUsedFrame = 14;
    three->lastUsedFrame = 14;
    // The winner of the tie is read from the table itself, so the test does not depend on how the
    // table orders its textures.
    Texture* first = nullptr;
    for (const auto& [name, texture] : factory->GetTextures())
        if (!first && (texture == two || texture == three))
            first = texture;
    Frames(211, 214);
    EXPECT_EQ(evicted(), 0) << "no pass within five frames of the last";
    // Kept to compare by address later: getting the same device texture back proves that it was
    // not created again from the file.
    platform::BaseTexture* firstHigh = first->high;
    Frames(215, 215);
    EXPECT_EQ(evicted(), 1) << "one per pass";
    EXPECT_EQ(first->high, nullptr);
    // Clearing the attempted flag is what lets the next bind load the texture again. Clearing the
    // charged flag goes with taking its size off the used bytes.
    EXPECT_EQ(first->flags & (Texture::kLoadAttempted | Texture::kCharged), 0);
    EXPECT_EQ(factory->GetUsedBytes(), 2 * TextureTypeSize(2));
    EXPECT_EQ(TextureReuseCache::Get().GetEntries().size(), 1u) << "evicted into the reuse cache";

    // Binding also stamps the texture with frame 216, which takes it out of the running for the
    // pass at frame 220.
    Bind(first, 216);
    EXPECT_EQ(first->high, firstHigh) << "loaded again at its next first use, from the reuse cache";
    EXPECT_TRUE(TextureReuseCache::Get().GetEntries().empty());
    Frames(216, 220);
    // The count is one because first is loaded again. The pass at frame 220 took the other one,
    // unused since frame 14, and left the texture last used at frame 100.
    EXPECT_EQ(evicted(), 1) << "the other of the two";
    EXPECT_NE(one->high, nullptr);
}

TEST_F(TextureFactoryTest, WireframeLeavesTheFirstTwoStagesWithoutTexture)
{
    host.files["wall.dds"] = Dds(Format::Dxt1, 8, 8, 3, 7);
    Texture* wall = Get("wall");
    core.SetRenderFlags(RenderCore::kWireframeOverride);
    device.ClearCalls();
    // The same loadable texture goes to each stage in the same frame, so only the stage number can
    // make the difference: 0 and 1 get null, 2 and 3 the real texture.
    for (uint32_t stage : {0u, 1u, 2u, 3u}) {
        RenderCounters::frame = 1;
        wall->SetOnStage(&device, stage);
    }
    EXPECT_THAT(device.CallsStartingWith("SetTexture"),
                ElementsAre("SetTexture(0, null)", "SetTexture(1, null)",
                            testing::StartsWith("SetTexture(2, tex"),
                            testing::StartsWith("SetTexture(3, tex")));
}

TEST_F(TextureFactoryTest, CreatedTexturesAndTheirNames)
{
    device.ClearCalls();
    // The type only gives the size: TT_ARGB8_4X4 + 2 is 16 x 16, and the DXT5 type below makes an
    // A8R8G8B8 texture of 4 x 4, as the recorded calls show. The second argument changes the usage
    // and pool of the device texture.
    Texture* first = factory->CreateDynamicTexture(TT_ARGB8_4X4 + 2, false);
    // An ordinary texture takes the name that the third dynamic texture would get.
    Get("dynamic3");
    Texture* second = factory->CreateDynamicTexture(TT_DXT5_4X4, true);
    EXPECT_EQ(first->name, InternedName("dynamic1"));
    EXPECT_EQ(second->name, InternedName("dynamic2"));
    EXPECT_EQ(factory->CreateDynamicTexture(TT_ARGB8_4X4, false), nullptr) << "dynamic3 exists";
    // The failed call still used up the number 3, so the next one goes on to a free name and
    // succeeds.
    EXPECT_NE(factory->CreateDynamicTexture(TT_ARGB8_4X4, false), nullptr);

    Texture* wide = factory->CreateSizedTexture("shadow", 512, 256, true);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->name, InternedName("shadow0000"));
    EXPECT_EQ(wide->highType, TT_ARGB8_512X256);
    // Neither size is accepted, and the refusals do not use up a number: the next texture is
    // shadow0001.
    EXPECT_EQ(factory->CreateSizedTexture("shadow", 1024, 512, false), nullptr);
    EXPECT_EQ(factory->CreateSizedTexture("shadow", 64, 32, false), nullptr);
    Texture* square = factory->CreateSizedTexture("shadow", 128, 128, false);
    EXPECT_EQ(square->name, InternedName("shadow0001"));
    // 128 is 4 doubled five times.
    EXPECT_EQ(square->highType, TT_ARGB8_4X4 + 5);
    // The list is complete: the refused sizes, the name that was taken and the texture made by
    // name only caused no device texture to be created.
    EXPECT_THAT(device.CallsStartingWith("CreateTexture"),
                ElementsAre(testing::StartsWith("CreateTexture(16, 16, 1, 0x0, A8R8G8B8, 1)"),
                            testing::StartsWith("CreateTexture(4, 4, 1, 0x1, A8R8G8B8, 0)"),
                            testing::StartsWith("CreateTexture(4, 4, 1, 0x0, A8R8G8B8, 1)"),
                            testing::StartsWith("CreateTexture(512, 256, 1, 0x1, A8R8G8B8, 0)"),
                            testing::StartsWith("CreateTexture(128, 128, 1, 0x0, A8R8G8B8, 1)")));
    EXPECT_EQ(square->category, Texture::kCategoryCreated);
    // The attempted flag is set from the start, so no file is looked for under the made-up name,
    // and the other flag keeps the texture out of the reuse cache.
    EXPECT_EQ(square->flags, Texture::kLoadAttempted | Texture::kNotReusable);
    EXPECT_EQ(factory->GetUsedBytes(), 0) << "created textures are not charged";

    // Locking reaches the high texture's first level.
    int32_t pitch = 0;
    uint8_t* pixels = square->Lock(pitch);
    ASSERT_NE(pixels, nullptr);
    // The pitch is in bytes: 128 texels of four bytes each.
    EXPECT_EQ(pitch, 128 * 4);
    EXPECT_EQ(square->flags & Texture::kLocked, Texture::kLocked);
    pixels[0] = 0x5A;
    square->Unlock();
    EXPECT_EQ(LevelTag(square->high, 0), 0x5A);
    // A texture with no high texture on the device has nothing to lock and gives null. Lock does
    // not load it.
    EXPECT_EQ(Get("unloaded")->Lock(pitch), nullptr);

    // Before a device reset, created textures lose their device textures for good; released, they are
    // destroyed, never cached.
    factory->ReleaseDeviceTextures();
    EXPECT_EQ(first->high, nullptr);
    EXPECT_EQ(wide->high, nullptr);
    EXPECT_TRUE(TextureReuseCache::Get().GetEntries().empty());
    EXPECT_TRUE(factory->ReleaseTexture(square));
    EXPECT_EQ(factory->FindTexture(InternedName("shadow0001")), nullptr);
    EXPECT_FALSE(factory->ReleaseTexture(square)) << "no entry of that name any more";
}

TEST_F(TextureFactoryTest, DeletedTexturesGoToTheReuseCache)
{
    host.files["crate.dds"] = Dds(Format::Dxt1, 8, 8, 3, 7);
    Texture* crate = Get("crate");
    ASSERT_TRUE(factory->PreloadTexture("crate"));
    // Preloading takes a reference of its own in addition to the one from Get.
    EXPECT_EQ(crate->referenceCount, 2);
    // Fetched before the deletion, because the texture cannot be asked afterwards. The handle
    // stays readable and is marked as released.
    EngineHandle* handle = crate->GetHandle();
    // Deleting goes by name and does not wait for the references: the count is still 2 here. The
    // charge is taken back, and the device texture moves to the reuse cache.
    EXPECT_TRUE(factory->DeleteTexture("crate"));
    EXPECT_EQ(handle->type, EHT_RELEASED);
    EXPECT_EQ(factory->GetUsedBytes(), 0);
    EXPECT_EQ(TextureReuseCache::Get().GetEntries().size(), 1u);
    EXPECT_FALSE(factory->DeleteTexture("crate"));
    EXPECT_EQ(factory->FindTexture(InternedName("crate")), nullptr);
}

TEST_F(TextureFactoryTest, CubeMapsLoadOnceOrFailForGood)
{
    // The last argument asks for a cube map header. The data of six faces with one 4 x 4 level
    // each must follow it.
    std::vector<uint8_t> cube = testkit::DdsHeader(Format::A8R8G8B8, 4, 4, 1, true);
    const uint8_t blue[4] = {0xFF, 0, 0, 0xFF};
    for (int face = 0; face < 6; ++face)
        testkit::AppendLevel(cube, Format::A8R8G8B8, 4, 4, blue);
    host.files["cubemap_sky.dds"] = std::string(cube.begin(), cube.end());
    Texture* sky = Get("cubemap_sky");
    // The flag is there before anything is loaded, so it comes from the texture's name and not
    // from the file.
    EXPECT_EQ(sky->flags & Texture::kCubeMap, Texture::kCubeMap);
    EXPECT_TRUE(sky->EnsureLoaded());
    ASSERT_NE(sky->high, nullptr);
    EXPECT_TRUE(sky->high->IsCube());
    EXPECT_EQ(sky->flags & Texture::kNotReusable, Texture::kNotReusable);

    Texture* broken = Get("cubemap_broken");
    EXPECT_FALSE(broken->EnsureLoaded());
    // A valid file is put in place after the failure, so the second false can only come from the
    // remembered attempt.
    host.files["cubemap_broken.dds"] = host.files["cubemap_sky.dds"];
    EXPECT_FALSE(broken->EnsureLoaded()) << "never tried again";
    EXPECT_EQ(broken->high, nullptr);
}

TEST_F(TextureFactoryTest, DownsampledTexturesTakeTheirHighTextureFromTheirOwnEntry)
{
    Refuse(Format::Dxt5);
    factory->SetDownsample(true);
    EXPECT_FALSE(factory->GetDownsample()) << "never without DXT5";
    device.AllowFormat(Format::Dxt5);
    core.SetDevice(&device);
    factory->SetDownsample(true);
    EXPECT_TRUE(factory->GetDownsample());

    // A decoy: a deferred texture would normally take its high texture from this file. Tag 90
    // would show up if that happened here.
    host.files["wall.dds"] = Dds(Format::Dxt1, 64, 64, 7, 90);
    factory->AddFlatFilePack(Pack("textures.fat", {{"wall_l.dds", Dds(Format::Dxt1, 64, 64, 7, 10)}}).c_str(),
                             64, 64, true);
    Texture* wall = factory->FindTexture(InternedName("wall"));
    EXPECT_EQ(wall->flags & Texture::kDownsampled, Texture::kDownsampled);
    // The file is 64 x 64, but the low texture is made as 32 x 32, three doublings above 4 x 4.
    // Its first level is the file's second, with tag 10 + 1 = 11.
    EXPECT_EQ(wall->lowType, TT_DXT1_4X4 + 3);
    EXPECT_EQ(LevelTag(wall->low, 0), 11) << "one size smaller, from the file's second level";
    EXPECT_EQ(wall->width, 64);
    Bind(wall, 0);
    // The bind in frame 0 queued the texture, and the pass in frame 5 loads the high one.
    Frames(1, 5);
    ASSERT_NE(wall->high, nullptr);
    EXPECT_EQ(wall->highType, TT_DXT1_4X4 + 4);
    EXPECT_EQ(LevelTag(wall->high, 0), 10) << "the full image of its own pack entry, not wall.dds";
}

TEST_F(TextureFactoryTest, TextureMemoryByCategory)
{
    host.files["high.dds"] = Dds(Format::Dxt5, 8, 8, 3, 1);
    Bind(Get("high"), 0);
    // The last argument preloads the pack, so its low textures are on the device without a bind.
    factory->AddFlatFilePack(Pack("objects.fat", {{"one_l.dds", Dds(Format::Dxt1, 8, 8, 3, 1)},
                                                  {"five_l.dds", Dds(Format::Dxt5, 8, 8, 3, 1)},
                                                  {"idle_l.dds", Dds(Format::Dxt5, 8, 8, 3, 1)}})
                                 .c_str(),
                             16, 0, true);
    // This texture stays in the table but loses its low texture, and must then count neither as
    // memory nor as a texture.
    factory->FindTexture(InternedName("idle"))->Release(true, false);
    int32_t count = 0;
    // Low textures are weighted by format, eight times for DXT1 and four times for DXT5. These are
    // the ratios of 32-bit texels to the compressed blocks.
    EXPECT_EQ(factory->GetTextureMemory(16, count), 8 * TextureTypeSize(2) + 4 * TextureTypeSize(11));
    EXPECT_EQ(count, 2);
    // The categories are a bit mask. Category 2 adds the texture made by name, whose high texture
    // is counted at its plain size, without the factor.
    EXPECT_EQ(factory->GetTextureMemory(2 | 16, count),
              TextureTypeSize(11) + 8 * TextureTypeSize(2) + 4 * TextureTypeSize(11));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(factory->GetTextureMemory(1, count), 0);
    EXPECT_EQ(count, 0);
}

// The effect system's counts as the statistics read them; registered as the effect system while it lives.
class FakeEffects final : public EffectFactory {
public:
    // The list number is used as an index without a check, so it must be 0, 1 or 2.
    int32_t GetRunningEffectCount(int list) const override { return counts[list]; }
    int32_t GetEffectBytes() const override { return bytes; }

    int32_t counts[3] = {};
    int32_t bytes = 0;
};

TEST_F(TextureFactoryTest, FrameStatisticsLines)
{
    renderfakes::Journal journal;
    // Neither this object nor the effects are handed to the factory. They only have to be alive
    // when the statistics are formatted.
    renderfakes::FakeMeshRender queue(journal);
    queue.frameRate = 59.6f;
    FakeEffects effects;
    effects.counts[0] = 1;
    effects.counts[1] = 20;
    effects.counts[2] = 180;
    effects.bytes = 8000;
    // The fraction shows that the width is rounded, not cut off: 1023.6 is printed as 1024, just
    // as the frame rate of 59.6 is printed as 60.
    core.SetScreenWidth(1023.6f);
    core.SetScreenHeight(768.0f);
    RenderCounters::primitives = 1234;

    host.files["a.dds"] = Dds(Format::Dxt1, 8, 8, 3, 1);
    host.files["b.dds"] = Dds(Format::Dxt1, 4, 4, 2, 1);
    factory->AddFlatFilePack(Pack("loose.fat", {{"crate_l.dds", Dds(Format::Dxt5, 4, 4, 2, 1)}}).c_str(),
                             4096, 0, true);
    Texture* a = Get("a");
    Texture* b = Get("b");
    Texture* c = factory->FindTexture(InternedName("crate"));
    // Repeated binds in one frame, including the one to stage 1 below, count once per texture, so
    // five binds here give a count of three.
    for (Texture* texture : {a, b, c, a, b})
        Bind(texture, 3);
    a->SetOnStage(&device, 1);

    FrameStatisticsLines lines;
    factory->FormatFrameStatistics(lines);
    EXPECT_STREQ(lines.text[0], "1024x768 Tris:   1234 FR:  60");
    EXPECT_STREQ(lines.text[1], "TexCount:    3 TexHigh:    2 TexLow:    1 TexSize: 0.00 MB");
    // The sum 1 + 20 + 180 = 201 comes first, then the lists from the last to the first. A sum of
    // 201 turns the line red, while the 200 further down leaves it white.
    EXPECT_STREQ(lines.text[2], "Effects: ( 201) (180, 20,  1)");
    EXPECT_EQ(lines.colour[2], 0xFF0000u);
    EXPECT_STREQ(lines.text[3], "EffectBytes: 8000");
    // 8000 bytes are still shown in white and 8001 in red, so the limit itself is allowed.
    EXPECT_EQ(lines.colour[3], 0xFFFFFFu);
    EXPECT_STREQ(lines.text[4], "TotalOnDemand: 0.00");

    // The counters start again; a texture counts again in a later frame only.
    effects.counts[0] = 0;
    effects.bytes = 8001;
    // Frame 3 already counted this texture, and formatting the lines did not clear its stamp. Only
    // b, bound in a new frame, is counted.
    Bind(a, 3);
    Bind(b, 4);
    factory->FormatFrameStatistics(lines);
    EXPECT_STREQ(lines.text[1], "TexCount:    1 TexHigh:    1 TexLow:    0 TexSize: 0.00 MB");
    EXPECT_EQ(lines.colour[2], 0xFFFFFFu);
    EXPECT_EQ(lines.colour[3], 0xFF0000u);
    // The counter is global and outlives the fixture, so it is put back for the tests that follow.
    RenderCounters::primitives = 0;
}

// "texture.txt": a header line and one line per texture of a named category (not the map's, not the skies'),
// with its pack from the engine host's file database.
TEST_F(TextureFactoryTest, TextureListNamesCategoriesAndPacks)
{
    // The list is written to the current directory, so the test moves into its own directory for
    // the call. With a null buffer getcwd allocates the string, which is freed at the end.
    char* previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);

    host.files["rock.dds"] = Dds(Format::Dxt1, 8, 8, 3, 1);
    host.packEntries["rock.dds"] = {"data/textures.pak", 1000, 600};
    Texture* rock = Get("rock");
    Bind(rock, 0);
    // The second request only raises the reference count, which the list shows as 2.
    Get("rock");
    // With two category bits set, the list names the texture after the rocks category alone.
    factory->AddFlatFilePack(Pack("rocks.fat", {{"stone_l.dds", Dds(Format::Dxt5, 4, 4, 2, 1)}}).c_str(),
                             512 | 64, 0, false);
    factory->AddFlatFilePack(Pack("map_dxt1.fat", {{"field_l.dds", Dds(Format::Dxt1, 4, 4, 2, 1)}}).c_str(),
                             TextureFactory::kMapCategory, 0, false);
    factory->AddFlatFilePack(Pack("skies.fat", {{"cloud_l.dds", Dds(Format::Dxt1, 4, 4, 2, 1)}}).c_str(),
                             0x10000, 0, false);
    factory->CreateSizedTexture("target", 4, 4, true);
    // An existing file must be replaced and not added to, which the check of the first line below
    // would show.
    dir.Write("texture.txt", "old contents");
    factory->WriteTextureList();

    std::istringstream text(dir.Read("texture.txt"));
    std::string header;
    std::getline(text, header);
    EXPECT_EQ(header, "Name,Category,SizeHigh,SizeLow,Format,Width,Height,RefCount,Pack,Len,Clen");
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    // The order of the lines is left open. The Format column goes by the low texture: rock and
    // target0000 have none and read unknown, although the file of rock is DXT1. The low texture of
    // stone is 4 x 4, and its size is listed as twice that.
    EXPECT_THAT(lines, UnorderedElementsAreArray({
                           std::string("rock,unkown,43,0,unknown,8,8,2,data/textures.pak,1000,600"),
                           std::string("stone,rocks,0,21,DXT5,8,8,0,*NOT FOUND,0,0"),
                           std::string("target0000,procedural,87,0,unknown,4,4,0,*NOT FOUND,0,0"),
                       }));
    // The current directory belongs to the whole process, so it is restored for the tests that run
    // after this one.
    EXPECT_EQ(chdir(previous), 0);
    std::free(previous);
}

} // namespace
