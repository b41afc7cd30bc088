// The world's frame over a recording engine and weather: the order of the calls with the feature bits,
// nothing while a map loads, portals with and without the outdoors, a virtual space, world drawing off, the
// fog's far plane, and the single-step operations.
#include "WorldTestWorld.h"
#include "utils/SinCosTables.h"
#include "vlengine/CameraView.h"

#include <gtest/gtest.h>

using namespace worldtest;

namespace {

// The owner handed to Update. It writes to the same log as the engine and the weather, so its
// event can be checked for its place among their calls.
class RecordingFrame final : public WorldRenderOwner {
public:
    explicit RecordingFrame(WorldLog& log) : m_log(log) {}
    void OnOwnerEvent(float) override { m_log.Note("frame OnOwnerEvent"); }

private:
    WorldLog& m_log;
};

class VorlaneEngineFrameTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, since the tables are shared by its tests.
    static void SetUpTestSuite() { BuildSinCosTables(); }
    VorlaneEngineFrameTest()
    {
        // Any lower phase makes Render and Update do nothing, so the other tests need this set
        // before their first frame.
        rig.world.loadPhase = VorlaneEngine::kLoaded;
        rig.world.terrainTree = Tree("terrain");
        rig.world.objectsTree = Tree("objects");
        rig.world.waterTree = Tree("water");
        // The world and the query must be given the same handle. The virtual space test sets its
        // tree on both for the same reason.
        rig.query.SetMapObjectsTree(rig.world.objectsTree);
        // Shows up as the 6 in "UpdateLiquidFog 6" and as the height that the surface probe
        // reports below the sea.
        rig.world.seaLevel = 6.0f;
    }
    EngineHandle* Tree(const char* name)
    {
        EngineHandle* tree = rig.engine.NewHandle(EHT_QUAD_TREE);
        // The name is what the log prints for this handle, as in "RenderQuadTree terrain".
        rig.engine.names[tree] = name;
        return tree;
    }
    // One frame: Render then Update; the calls they made.
    std::vector<std::string> Frame()
    {
        // Starts each frame with an empty log, so a test may call this repeatedly and still see
        // one frame at a time.
        rig.log.lines.clear();
        rig.world.Render(camera, 0.02f);
        rig.world.Update(0.02f, &frame);
        return rig.log.lines;
    }

    // Must stay the first member: the camera and the frame owner are built from parts of it, and
    // members are constructed in order and destroyed in reverse.
    WorldRig rig;
    CameraView camera{&rig.engine, &rig.host};
    RecordingFrame frame{rig.log};
};

TEST_F(VorlaneEngineFrameTest, OutdoorsWithEveryLayerOn)
{
    rig.host.features = 0x1 | 0x2 | 0x4 | 0x20 | 0x40;
    rig.host.maxYon = 1024.0f;
    // Below maxYon, so 700 becomes the far distance, seen both in the fog state and as the last
    // number of the projection.
    rig.engine.fogEnd = 700.0f;
    EXPECT_EQ(Frame(),
              (std::vector<std::string>{
                  "SetRenderFlag 0", "UpdateAudio", "AdvanceTimeOfDay 0.02 0", "SetAudioListener",
                  "weather UpdateLiquidFog 6", "PushFogState 20953 ff102030 700", "SetFogColor ff102030",
                  "SetProjection 1.122 0.75 0.1 700", "SetViewport 0 0 639 479",
                  "SetCamera 1292 1628 116 -> 1392 1628 116 up 0 0 1", "weather DrawSky", "ResetRenderState",
                  "UpdateLights", "RenderQuadTree terrain", "FlushMeshRender", "FlushMeshRender",
                  "RenderQuadTree water", "RenderQuadTree objects", "FlushMeshRender",
                  // Update
                  "FlushMeshRender", "FlushMeshRenderSorted", "RenderDeferredObjects", "frame OnOwnerEvent",
                  "UpdateWorldEffects", "FlushMeshRender", "FlushMeshRenderSorted", "PopRenderState",
                  "weather SetOutdoorsVisible 1", "weather DrawPrecipitation", "ResetRenderState",
                  "RenderPipelines", "EndWorldRender"}));
    EXPECT_TRUE(rig.world.drawOutdoors);
    EXPECT_FALSE(rig.world.insidePortal);
}

TEST_F(VorlaneEngineFrameTest, FeatureBitsGateTheLayers)
{
    struct Case {
        uint32_t features;
        std::vector<std::string> drawn; // the quadtree draws and the weather's sky and precipitation
    };
    // Bit 0x1 chooses between drawing the sky and disabling its effects, so one of the two lines
    // appears in every case. Bits 0x2, 0x4 and 0x20 switch terrain, objects and water. In the last
    // case 0x400 and 0x800 add no line that the filter keeps.
    const Case cases[] = {
        {0x0, {"weather DisableSkyEffects"}},
        {0x2, {"weather DisableSkyEffects", "RenderQuadTree terrain"}},
        {0x1 | 0x4, {"weather DrawSky", "RenderQuadTree objects", "weather DrawPrecipitation"}},
        {0x20, {"weather DisableSkyEffects", "RenderQuadTree water"}},
        {0x400 | 0x2 | 0x800, {"weather DisableSkyEffects", "RenderQuadTree terrain"}},
    };
    for (const Case& c : cases) {
        rig.host.features = c.features;
        std::vector<std::string> drawn;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Other weather lines, such as the liquid fog, are left out.
        for (const std::string& line : Frame())
            if (line.rfind("RenderQuadTree", 0) == 0 || line.rfind("weather Draw", 0) == 0 ||
                line.rfind("weather Disable", 0) == 0)
                drawn.push_back(line);
        EXPECT_EQ(drawn, c.drawn) << std::hex << c.features;
        // Bit 0x400 draws nothing but is passed on as the last number of this call, so the line
        // must be present exactly when the bit is set.
        EXPECT_EQ(rig.log.Has("AdvanceTimeOfDay 0.02 1"), (c.features & 0x400) != 0);
    }
}

TEST_F(VorlaneEngineFrameTest, NothingIsDrawnWhileAMapLoads)
{
    // With every feature bit set, an empty log can only come from the load phase.
    rig.host.features = 0xFFFFFFFF;
    for (int phase = 0; phase < VorlaneEngine::kLoaded; ++phase) {
        rig.world.loadPhase = phase;
        EXPECT_TRUE(Frame().empty()) << phase;
    }
}

TEST_F(VorlaneEngineFrameTest, APortalWithoutOutdoorsDrawsNoQuadtreeAndNoSky)
{
    rig.host.features = 0x1 | 0x2 | 0x4 | 0x20;
    EngineHandle* leaf = Tree("leaf");
    // Portals are registered under the tree they belong to; an entry for the objects tree puts the
    // camera inside a portal.
    rig.engine.portals[rig.world.objectsTree] = leaf;
    Frame();
    EXPECT_TRUE(rig.log.Has("RenderFromPortalLocation leaf 000000"));
    EXPECT_EQ(rig.log.Count("RenderQuadTree"), 0u);
    EXPECT_TRUE(rig.log.Has("weather DisableSkyEffects"));
    EXPECT_TRUE(rig.log.Has("weather SetOutdoorsVisible 0"));
    EXPECT_TRUE(rig.world.insidePortal);
    EXPECT_EQ(rig.world.leafValue, 77);
    // A portal that shows the outdoors draws them after it.
    rig.engine.portalShowsOutdoors = true;
    Frame();
    // Terrain, water and objects, whose bits are all set above.
    EXPECT_EQ(rig.log.Count("RenderQuadTree"), 3u);
}

TEST_F(VorlaneEngineFrameTest, AVirtualSpaceDrawsItsTreeButNeverTheOutdoors)
{
    rig.host.features = 0x1 | 0x2 | 0x4 | 0x20;
    rig.world.virtualSpaceTree = Tree("space");
    rig.query.SetVirtualSpaceTree(rig.world.virtualSpaceTree);
    Frame();
    // The bits for terrain, objects and water are set, yet the space's own tree is the only one
    // drawn.
    EXPECT_EQ(rig.log.Starting("RenderQuadTree"), (std::vector<std::string>{"RenderQuadTree space"}));
    EXPECT_FALSE(rig.world.drawOutdoors);
    // Inside one of its portals the space draws from the portal in its own colour.
    EngineHandle* leaf = Tree("room");
    rig.engine.portals[rig.world.virtualSpaceTree] = leaf;
    Frame();
    EXPECT_TRUE(rig.log.Has("RenderFromPortalLocation room d0d0ff"));
    // The draw from the portal replaces the draw of the space's tree instead of adding to it.
    EXPECT_EQ(rig.log.Count("RenderQuadTree"), 0u);
}

// World drawing off (the full-screen map): the frame stops before the deferred pass, which runs only with
// the world drawn.
TEST_F(VorlaneEngineFrameTest, WorldDrawingOff)
{
    // Bit 0x200 turns world drawing off and overrides the sky and terrain bits beside it.
    // PushFogState and PopRenderState are both absent from the list below; one without the other
    // would leave the render state stack unbalanced.
    rig.host.features = 0x200 | 0x1 | 0x2;
    rig.world.editorEnabled = true;
    rig.world.mapLoader = rig.host.CreateMapScript(InternedName("map05"));
    EXPECT_EQ(Frame(),
              (std::vector<std::string>{"SetRenderFlag 0", "UpdateAudio", "AdvanceTimeOfDay 0.02 0",
                                        "SetAudioListener", "weather DisableSkyEffects", "FlushMeshRender",
                                        "FlushMeshRenderSorted", "RenderPipelines"}));
    // The status is filled in although the world is not drawn.
    EXPECT_STREQ(rig.world.editorStatus, "editing");
}

TEST_F(VorlaneEngineFrameTest, FarPlaneIsTheSmallerOfMaxYonAndTheFogEnd)
{
    // A liquid fog end of 0 means no limit; taken as a distance it would pull the far plane of the
    // first two cases to 0. In the third, 50 wins over both 1024 and 8192.
    const struct {
        float maxYon;
        float fogEnd;
        float liquidFogEnd;
        float farPlane;
    } cases[] = {{400, 8192, 0, 400}, {400, 300, 0, 300}, {1024, 8192, 50, 50}};
    for (const auto& c : cases) {
        rig.host.maxYon = c.maxYon;
        rig.engine.fogEnd = c.fogEnd;
        rig.weather.liquidFogEnd = c.liquidFogEnd;
        Frame();
        EXPECT_FLOAT_EQ(camera.farPlane, c.farPlane) << c.maxYon << " " << c.fogEnd;
    }
}

TEST_F(VorlaneEngineFrameTest, ExceptionTextIsTakenOnceAndTheRenderFlagFollowsItsBit)
{
    rig.engine.exceptionText = "bad mesh";
    rig.host.renderFlags = 1u << 6;
    Frame();
    EXPECT_TRUE(rig.engine.exceptionText.empty());
    EXPECT_TRUE(rig.log.Has("SetRenderFlag 1"));
}

TEST_F(VorlaneEngineFrameTest, SingleSteps)
{
    // None of the layer bits are set, yet terrain, water and objects are drawn below: these steps
    // do not check them. The precipitation step leaves no line, and the sky step disables the
    // effects instead of drawing.
    rig.host.features = 0x40;
    rig.log.lines.clear();
    rig.world.DrawTerrain({});
    rig.world.DrawWater({});
    rig.world.DrawObjects({});
    rig.world.DrawTriangleWeb({});
    rig.world.DrawPrecipitation({}, 0.1f);
    rig.world.DrawSky({}, 0.1f);
    EXPECT_EQ(rig.log.lines,
              (std::vector<std::string>{"RenderQuadTree terrain", "FlushMeshRender", "RenderQuadTree water",
                                        "RenderQuadTree objects", "FlushMeshRender", "FlushMeshRender",
                                        "weather DisableSkyEffects"}));
    EXPECT_EQ(VorlaneEngine::PassThrough(&rig), &rig);

    // The surface probe: from 75 above to 20 below, only above the sea and outside a virtual space.
    float height = 0.0f;
    InternedName material("none");
    // The point at height 3 lies under the sea level of 6. The probe answers false but still
    // writes the sea level to the height, which started at 0.
    EXPECT_FALSE(rig.world.ProbeSurfaceBelow({5, 5, 3}, height, material));
    EXPECT_FLOAT_EQ(height, 6.0f);
    WorldRayHit hit;
    hit.material = rig.engine.LocateMaterial(InternedName("mud"));
    // The key matches the first number of the "RaytraceHit 8" line, so the prepared hit answers
    // that ray.
    rig.engine.rays[8] = hit;
    EXPECT_TRUE(rig.world.ProbeSurfaceBelow({5, 5, 10}, height, material));
    // From a height of 10 the ray starts at 10 + 75 = 85 and ends at 10 - 20 = -10.
    EXPECT_TRUE(rig.log.Has("RaytraceHit 8 5 5 85 -> 5 5 -10"));
    EXPECT_STREQ(material.Text(), "mud");
}

} // namespace
