// Decals and projected shadows drawn on the GL device over a floor tile of a real quadtree, read back: a
// decal shows its one texture cell at the hit and nothing beyond, and a shadow darkens the floor under its
// caster.
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/effects/Decal.h"
#include "game_engine/effects/DecalFactory.h"
#include "game_engine/effects/Shadow.h"
#include "game_engine/effects/ShadowFactory.h"
#include "game_engine/effects/ShadowPackage.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialDeviceCache.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/render/Texture.h"
#include "game_engine/render/TextureFactory.h"
#include "game_engine/spatial/MeshFaceCache.h"
#include "game_engine/spatial/QuadTree.h"
#include "game_engine/spatial/Universe.h"
#include "platform/sys/Rand.h"

#include "MaterialTestKit.h"
#include "WorldTestKit.h"
#include "testkit/GlTestDevice.h"
#include "testkit/RecordingEngineHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using testkit::kSize;

// The materials draw their texture unlit.
const char* const kMaterials = "mat_begin atlas\nmat_stage1 plain\nmat_state user_interface\nmat_end\n"
                               "mat_begin shade\nmat_stage1 plain\nmat_state user_interface\nmat_end\n"
                               "mat_begin ground\nmat_stage1 plain\nmat_state user_interface\nmat_end\n";
// Point filtering keeps neighbouring texels from mixing, so a pixel of the atlas shows one cell's
// pure colour and can be compared with kCells.
const char* const kStages = "sc_begin plain\nsc_magfilter point\nsc_minfilter point\nsc_end\n"
                            "sc_begin disable1\nsc_colorop disable\nsc_alphaop disable\nsc_end\n"
                            "sc_begin disable2\nsc_colorop disable\nsc_alphaop disable\nsc_end\n"
                            "sc_begin disable3\nsc_colorop disable\nsc_alphaop disable\nsc_end\n"
                            "sc_begin disable4\nsc_colorop disable\nsc_alphaop disable\nsc_end\n";
// Opaque black is far from the four cell colours and from the grey, so a pixel that was drawn on
// can be told from one that was not.
constexpr uint32_t kClear = 0xFF000000;
constexpr uint32_t kGrey = 0xFFC0C0C0;
// The four cells of the atlas: red, green, blue and white.
constexpr uint32_t kCells[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

class DecalShadowGlTest : public ::testing::Test {
protected:
    // The initializer saves the current directory before the body changes it. The lists have to be
    // written before MaterialFactory is made, which is why the factory is created at the end of
    // the body and not as a plain member.
    DecalShadowGlTest() : m_previousDirectory(std::filesystem::current_path())
    {
        std::filesystem::current_path(files.dir.Path());
        Material::ResetAutomaticSortKey();
        files.Compile("stages", "sc_begin", kStages);
        files.Compile("renderstate", "rsc_begin", testkit::StandardStates());
        files.Compile("lprops", "lpc_begin", testkit::StandardLighting());
        files.Compile("materials", "mat_begin", kMaterials);
        factory = std::make_unique<MaterialFactory>();
    }
    ~DecalShadowGlTest() override
    {
        // The factory goes before the device cache is reset, so its materials are gone by then.
        // The cache is shared by the whole process, so its stage count is put back for the next
        // test. The directory is left before the members, files among them, are destroyed.
        factory.reset();
        GetMaterialDeviceCache().Reset();
        GetMaterialDeviceCache().stagesInUse = 4;
        std::filesystem::current_path(m_previousDirectory);
    }
    Material* Get(const char* name) { return factory->GetMaterial(InternedName(name)); }
    void SetUp() override
    {
        EngineSinTable::Build();
        platform::SRand(3);
        device = testkit::MakeGlDevice();
        ASSERT_TRUE(device);
        core.SetScreenWidth(float(kSize));
        core.SetScreenHeight(float(kSize));
        core.SetDevice(device.get());
        // The viewport is given by its last pixel and not by its size, hence kSize - 1.
        core.SetViewport(0, 0, kSize - 1, kSize - 1);
        core.SetProjection(1.2f, 1.0f, 0.5f, 200.0f);
        core.SetCamera(105, 95, 20, 105, 105, 0, 0, 0, 1);
        // The device is new, so what the materials remember of an earlier device's state does not
        // hold for it and must be dropped before the first draw.
        factory->InvalidateDeviceCache();

        // The floor from (100, 100) to (110, 110) in unit squares, so that a shadow gathers only those near
        // its caster.
        worldtest::PlacedMeshSystem& floor = meshes.Add("floor");
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                floor.AddSquare(float(x), float(y), float(x + 1), float(y + 1), 0.0f);
        // The squares have to be complete before Build, and the mesh built before the quadtree
        // places it by name.
        floor.Build();
        terrain->AddQuadTree(InternedName("floor"), 1, {100, 100, 0}, worldtest::kUnitScale,
                             worldtest::kNoRotation);
        universe.SetStructures(nullptr, terrain->GetHandle(), nullptr, nullptr);
        // Install returns the factory that was in place; it is kept so that TearDown can put it
        // back before this fixture's own factory is destroyed.
        previousShadows = ShadowFactory::Install(&shadows);
    }
    // The decals are cleared while their terrain exists, and the terrain is deleted while memory
    // does. The device member is declared after core and so is destroyed before it, which is why
    // core must let go of it here.
    void TearDown() override
    {
        ShadowFactory::Install(previousShadows);
        decals.ClearAllDecals();
        memory.Delete(terrain);
        MeshFaceCache::Release();
        core.SetDevice(nullptr);
    }

    // A 4 x 4 texture whose pixel (x, y) is colour(x, y).
    template <class F> static Texture* MakeTexture(const char* prefix, F colour)
    {
        Texture* texture = TextureFactory::Get()->CreateSizedTexture(prefix, 4, 4, false);
        EXPECT_NE(texture, nullptr);
        int32_t pitch = 0;
        // When the texture could not be made or locked, bits is null: the loop and the unlock are
        // skipped, and the caller gets the texture pointer as it is, to check for itself.
        uint8_t* bits = texture ? texture->Lock(pitch) : nullptr;
        for (int y = 0; bits && y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const uint32_t c = colour(x, y);
                // Rows are pitch bytes apart, which may be more than the 16 bytes of four pixels,
                // so pixel (x, y) starts at y * pitch + x * 4.
                std::memcpy(bits + size_t(y) * size_t(pitch) + size_t(x) * 4, &c, 4);
            }
        if (bits)
            texture->Unlock();
        return texture;
    }
    // The screen pixel of a world point.
    std::pair<uint32_t, uint32_t> Pixel(const Vector3d& point)
    {
        // The projection uses the camera set in SetUp, so it matches the frame that was drawn.
        // Fractions are cut off, which gives the pixel that holds the point. A point out of view
        // is recorded as a failure.
        ProjectedPoint projected;
        bool visible = false;
        core.ProjectToScreen(point, projected, visible);
        EXPECT_TRUE(visible);
        return {uint32_t(projected.x), uint32_t(projected.y)};
    }
    // One frame: the floor in grey when asked, then the draws; read back.
    testkit::Run Frame(bool floor, const std::function<void()>& draws)
    {
        testkit::Run run;
        EXPECT_TRUE(core.BeginScene());
        core.ClearTarget(kClear);
        core.ClearDepth();
        if (floor) {
            // The state pushed here is popped after the floor is drawn, so the draws that follow
            // start from the same state whether or not a floor was asked for.
            core.PushRenderState(RS_CULLNONE, RS_LIGHTING | RS_ZENABLE, 0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f,
                                 0xFFFFFFFF, 0, 5, 6);
            // The quadtree tile supplies triangles for marks and shadows but is not drawn by these
            // tests. This square covers the same ground, given in world coordinates, which is why
            // the world transform below is null.
            const UnlitVertex square[4] = {{100, 100, 0, 0, 0, 1, 0, 0},
                                           {110, 100, 0, 0, 0, 1, 1, 0},
                                           {110, 110, 0, 0, 0, 1, 1, 1},
                                           {100, 110, 0, 0, 0, 1, 0, 1}};
            const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
            core.SetWorldTransform(nullptr);
            core.DrawIndexedUser(Get("ground"), nullptr, 0, 6, indices, 4, square);
            core.PopRenderState();
        }
        draws();
        EXPECT_TRUE(core.EndScene());
        // The picture is read after EndScene because work queued during the scene is finished
        // there.
        testkit::ReadFront(*device, run);
        EXPECT_EQ(run.pixels.size(), size_t(kSize) * kSize);
        return run;
    }

    testkit::CapturingLogSink log;
    testkit::RecordingEngineHost host;
    EngineLog engineLog{"engine3d.txt"};
    MyMem memory{32 << 20, {64, 0, 0, 0, 500, 2000, 2000, 2000, 0}};
    EngineCommandParser parser;
    testkit::KeywordListFiles files;
    renderfakes::Journal journal;
    renderfakes::FakeMeshRender queue{journal};
    RenderCore core;
    std::unique_ptr<MaterialFactory> factory;
    std::unique_ptr<platform::GlDevice> device;
    worldtest::MeshDirectory meshes;
    Universe universe;
    QuadTree* terrain = memory.New<QuadTree>(0.0f, 0.0f, 8192.0f, 8192.0f, 5);
    DecalFactory decals;
    ShadowFactory shadows;
    ShadowFactory* previousShadows = nullptr;

private:
    std::filesystem::path m_previousDirectory;
};

TEST_F(DecalShadowGlTest, ADecalShowsItsCellAtTheHitAndNothingBeyondIt)
{
    // Each cell is 2 x 2 pixels: pixel (3, 0) gives 0 * 2 + 1, the green cell, and pixel (0, 3)
    // gives 1 * 2 + 0, the blue one.
    Texture* atlas = MakeTexture("atlas", [](int x, int y) { return kCells[(y / 2) * 2 + x / 2]; });
    ASSERT_NE(atlas, nullptr);
    Get("atlas")->ForceTexture(0, atlas->name.Text());
    // The long range keeps the distance fade small. At about 22 units the alpha is 1 - 22 / 1000 =
    // 0.98, which shifts a full channel by about 6, inside the tolerance of 12. The default range
    // of 40 would leave 0.44 and the colours would not match.
    host.files["decals.lst"] =
        "decal_begin mark\ndecal_material atlas\ndecal_cell 4\ndecal_size 4\ndecal_range 1000\ndecal_end\n";
    ASSERT_TRUE(decals.LoadList());

    RaytraceTask hit;
    hit.Begin({105, 105, 2}, {105, 105, -2}, kRaytraceTerrain);
    hit.hitPoint = {105, 105, 0};
    // No material is put into the slot: the package has neither an include nor an exclude list, so
    // this test does not depend on the surface type.
    RaytraceResultSlot& slot = hit.results[RaytraceTask::kTerrainSlot];
    slot.hitPoint = hit.hitPoint;
    slot.hitTriangle[0] = {100, 100, 0};
    slot.hitTriangle[1] = {110, 100, 0};
    slot.hitTriangle[2] = {100, 110, 0};
    hit.resultKinds = kResultTerrain;
    const int32_t angles[3] = {0, 0, 0};
    ASSERT_TRUE(decals.PlaceDecal(decals.GetPackage(InternedName("mark")), &hit, hit.hitPoint, angles));

    // The cell the decal took, from its texture coordinates.
    Decal* decal = nullptr;
    decals.ForEachDecal([&](Decal& d) { decal = &d; });
    ASSERT_NE(decal, nullptr);
    auto& piece = const_cast<Decal::Piece&>(decal->GetPiece(0));
    ASSERT_GT(piece.vertexCount, 0);
    float u = 0, v = 0;
    // The mean of the coordinates falls inside the cell, whereas a single vertex may lie on the
    // border at 0.5, which two cells share. A mean of u 0.75 and v 0.25 gives index 0 + 1, the
    // green cell.
    for (int32_t i = 0; i < piece.vertexCount; ++i) {
        u += piece.vertices.Vertex(i)->u / float(piece.vertexCount);
        v += piece.vertices.Vertex(i)->v / float(piece.vertexCount);
    }
    const uint32_t cell = kCells[(v >= 0.5f ? 2 : 0) + (u >= 0.5f ? 1 : 0)];

    // The floor is left out, so whatever is not the clear colour was drawn by the decal.
    const testkit::Run run = Frame(false, [&] { decals.RenderDecals(0.01f); });
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    const auto [x, y] = Pixel({105, 105, 0});
    EXPECT_TRUE(testkit::Near(run.At(x, y), cell, 12)) << std::hex << run.At(x, y) << " for " << cell;
    int marked = 0;
    for (uint32_t pixel : run.pixels) {
        if (testkit::Near(pixel, kClear, 12))
            continue;
        ++marked;
        EXPECT_TRUE(testkit::Near(pixel, cell, 12)) << std::hex << pixel << ": another cell's texels";
    }
    EXPECT_GT(marked, 10);
    // The mark covers 4 x 4 of the tile's 10 x 10 units, so a decal spread over the whole tile
    // would show up here as too many pixels.
    EXPECT_LT(marked, int(kSize * kSize / 2)) << "the mark, not the whole floor";
}

TEST_F(DecalShadowGlTest, AShadowDarkensTheFloorUnderItsCaster)
{
    Texture* dark = MakeTexture("dark", [](int, int) { return 0xFF202020u; });
    ASSERT_NE(dark, nullptr);
    Get("shade")->ForceTexture(0, dark->name.Text());
    Texture* grey = MakeTexture("grey", [](int, int) { return kGrey; });
    Get("ground")->ForceTexture(0, grey->name.Text());
    host.files["shadows.lst"] =
        "shadow_begin jeep\nshadow_material shade\nshadow_terrain\nshadow_bound 1.5 2 "
        "0.5\nshadow_render_to_texture\nshadow_end\n";
    ASSERT_TRUE(shadows.LoadList());
    Shadow shadow(nullptr, shadows.GetPackage(InternedName("jeep")));
    ASSERT_NE(shadow.GetMaterial(), nullptr);

    // The floor is already in the target when the shadow is drawn, and Update has to place the
    // shadow under its caster, one unit above the floor, before RenderShadows draws it.
    const testkit::Run run = Frame(true, [&] {
        shadow.Update(0.01f, {105, 105, 1}, Quaternion{}, core.GetCameraOrigin());
        EXPECT_TRUE(shadows.RenderShadows());
    });
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    const auto [x, y] = Pixel({105, 105, 0});
    // This point is 3.5 units from the caster in both x and y, well away from the shadow, and must
    // keep the plain grey.
    const auto [fx, fy] = Pixel({108.5f, 108.5f, 0});
    EXPECT_TRUE(testkit::Near(run.At(fx, fy), kGrey, 12)) << std::hex << run.At(fx, fy) << ": the floor away";
    // Floor and shadow textures have equal red, green and blue, so one channel is enough. The
    // floor has 0xC0 there, and the shadow must bring it below half of that.
    EXPECT_LT(testkit::Channel(run.At(x, y), 8), 0x60) << std::hex << run.At(x, y) << ": under the caster";
    EXPECT_EQ(shadows.GetSilhouetteCount(), 0) << "render-to-texture shadows are plain in mode 1";

    // In mode 4 the shared target is made, put into the shadow's material, and its silhouette queued.
    // The scene's end draws the silhouettes and empties their queue.
    shadows.SetShadowMode(4);
    // The picture does not matter this time. The count has to be taken inside the callback, while
    // the scene is still open, because afterwards the queue is empty again.
    Frame(false, [&] {
        shadow.Update(0.01f, {105, 105, 1}, Quaternion{}, core.GetCameraOrigin());
        shadows.RenderShadows();
        EXPECT_EQ(shadows.GetSilhouetteCount(), 1);
    });
    EXPECT_EQ(shadows.GetSilhouetteCount(), 0);
    ASSERT_NE(ShadowFactory::GetSharedTexture(), nullptr);
    EXPECT_EQ(shadow.GetMaterial()->stages[0].GetTextureSource(), ShadowFactory::GetSharedTexture());
}

} // namespace
