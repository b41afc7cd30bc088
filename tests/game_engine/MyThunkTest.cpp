// The thin engine calls: screen quads through the clip rectangle into the screen batches, sphere-pack moves
// and the bone queries of mesh sequences.
#include "game_engine/core/MyThunk.h"

#include "AnimationFakes.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/Quaternion.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/ScreenPipeline.h"
#include "game_engine/spatial/SpherePack.h"
#include "game_engine/spatial/SpherePackFactory.h"
#include "testkit/RecordingEngineHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using animfakes::FakeMeshSequence;
using animfakes::Names;

// Keeps every polygon handed to the screen batches, with the number of indices its fan takes.
class RecordingScreenPipeline final : public ScreenPipeline {
public:
    RecordingScreenPipeline() : m_previous(Install(this)) {}
    ~RecordingScreenPipeline() override { Install(m_previous); }
    void Flush() override { ++flushes; }
    void AddPolygon(Material* material, const ScreenVertex* vertices, int count) override
    {
        polygons.push_back({material, {vertices, vertices + count}});
    }
    struct Polygon {
        Material* material;
        std::vector<ScreenVertex> vertices;
        size_t Indices() const { return 3 * (vertices.size() - 2); }
    };
    std::vector<Polygon> polygons;
    int flushes = 0;

private:
    ScreenPipeline* m_previous;
};

ScreenVertex At(float x, float y, float u, float v, uint32_t colour = 0xFF102030)
{
    return {x, y, 0.1f, 0.1f, colour, u, v};
}

// A screen of 100 x 100 pixels: the clip rectangle runs from -0.5 to 100 on both axes.
struct MyThunkScreenTest : testing::Test {
    MyThunkScreenTest()
    {
        renderer.SetScreenWidth(100.0f);
        renderer.SetScreenHeight(100.0f);
        renderer.SetViewport(0, 0, 99, 99);
    }
    // The quad (x0, y0)-(x1, y1) in ring order, texture coordinates 0 to 1.
    void Quad(float x0, float y0, float x1, float y1, bool clip = true)
    {
        thunk.DrawScreenQuad(material.GetHandle(), At(x0, y0, 0, 0), At(x1, y0, 1, 0), At(x1, y1, 1, 1),
                             At(x0, y1, 0, 1), clip);
    }

    RenderCore renderer;
    RecordingScreenPipeline pipeline;
    Material material;
    MyThunk thunk;
};

TEST_F(MyThunkScreenTest, QuadsAreClippedToTheScreenBeforeTheyAreQueued)
{
    const struct {
        const char* what;
        float x0, y0, x1, y1;
        size_t vertices, indices;
    } cases[] = {
        {"inside", 10, 10, 20, 20, 4, 6},
        {"left of the screen", -30, 10, -10, 20, 0, 0},
        {"across the top left corner", -10, -10, 10, 10, 4, 6},
        {"across the right edge", 90, 10, 110, 20, 4, 6},
        {"across the whole screen", -10, -10, 110, 110, 4, 6},
    };
    for (const auto& c : cases) {
        pipeline.polygons.clear();
        Quad(c.x0, c.y0, c.x1, c.y1);
        if (c.vertices == 0) {
            EXPECT_TRUE(pipeline.polygons.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(pipeline.polygons.size(), 1u) << c.what;
        EXPECT_EQ(pipeline.polygons[0].material, &material);
        EXPECT_EQ(pipeline.polygons[0].vertices.size(), c.vertices) << c.what;
        EXPECT_EQ(pipeline.polygons[0].Indices(), c.indices) << c.what;
    }
}

TEST_F(MyThunkScreenTest, ACornerCutOffLeavesAFiveVertexFanWithInterpolatedCoordinates)
{
    // A diamond around the screen's top left corner: the top line cuts off its top point, the left line its
    // left point, and a pentagon is left.
    thunk.DrawScreenQuad(material.GetHandle(), At(0, -10, 0.5f, 0, 0xFF0000FF), At(10, 0, 1, 0.5f),
                         At(0, 10, 0.5f, 1), At(-10, 0, 0, 0.5f), true);
    ASSERT_EQ(pipeline.polygons.size(), 1u);
    const std::vector<ScreenVertex>& fan = pipeline.polygons[0].vertices;
    ASSERT_EQ(fan.size(), 5u);
    EXPECT_EQ(pipeline.polygons[0].Indices(), 9u) << "three triangles";
    for (const ScreenVertex& vertex : fan) {
        EXPECT_GE(vertex.x, -0.5f);
        EXPECT_GE(vertex.y, -0.5f);
    }
    // Where the edge from the top point to the right point crosses the top line y = -0.5: 95% of the way,
    // with u and v interpolated and the colour of the edge's first vertex.
    bool found = false;
    for (const ScreenVertex& vertex : fan)
        if (vertex.y == -0.5f && vertex.x > 0.0f) {
            found = true;
            EXPECT_FLOAT_EQ(vertex.x, 9.5f);
            EXPECT_FLOAT_EQ(vertex.u, 0.975f);
            EXPECT_FLOAT_EQ(vertex.v, 0.475f);
            EXPECT_EQ(vertex.colour, 0xFF0000FFu);
        }
    EXPECT_TRUE(found);
}

TEST_F(MyThunkScreenTest, WithoutTheClipFlagTheQuadIsQueuedAsGivenAndRotationReordersTheCorners)
{
    Quad(-30, -30, -10, -10, false);
    ASSERT_EQ(pipeline.polygons.size(), 1u);
    EXPECT_EQ(pipeline.polygons[0].vertices.size(), 4u) << "no clipping asked for";

    // The UI's strip order (top left, top right, bottom left, bottom right) becomes a ring.
    pipeline.polygons.clear();
    thunk.DrawScreenQuadRotated(material.GetHandle(), At(0, 0, 0, 0), At(10, 0, 1, 0), At(0, 10, 0, 1),
                                At(10, 10, 1, 1), false);
    ASSERT_EQ(pipeline.polygons.size(), 1u);
    const std::vector<ScreenVertex>& ring = pipeline.polygons[0].vertices;
    const float expected[4][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(ring[k].x, expected[k][0]) << k;
        EXPECT_EQ(ring[k].y, expected[k][1]) << k;
    }
}

TEST(MyThunkSpherePackTest, MovingTwiceToTheSameSpotDoesTheWorkOnce)
{
    testkit::RecordingEngineHost host;
    MyMem memory{8 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    SpherePackFactory* factory = memory.New<SpherePackFactory>();
    SpherePack* a = factory->CreateSpherePack({10, 10, 0}, 1.0f, nullptr, 1, "a");
    SpherePack* b = factory->CreateSpherePack({20, 20, 0}, 1.0f, nullptr, 2, "b");
    MyThunk thunk;

    thunk.MoveSpherePack(a->GetHandle(), {100, 10, 0});
    ASSERT_EQ(factory->GetCellHead(1), a) << "moved into the next cell";
    // Another pack pushed into the same cell comes first; moving a to where it is already must not relink
    // it in front again.
    b->SetPosition({110, 10, 0});
    ASSERT_EQ(factory->GetCellHead(1), b);
    a->SetCentreOffset({0, 0, 5});
    thunk.MoveSpherePack(a->GetHandle(), {100, 10, 0});
    EXPECT_EQ(a->position.z, 0.0f) << "the same position, bit for bit: nothing done";
    EXPECT_EQ(factory->GetCellHead(1), b);
    thunk.MoveSpherePack(a->GetHandle(), {100, 10, 1});
    EXPECT_EQ(a->position.z, 6.0f) << "a new position takes the offset";
    memory.Delete(factory);
}

Matrix Translated(float x, float y, float z)
{
    Matrix matrix;
    matrix.SetIdentity();
    matrix.m[3][0] = x;
    matrix.m[3][1] = y;
    matrix.m[3][2] = z;
    return matrix;
}

struct MyThunkBoneTest : testing::Test {
    MyThunkBoneTest() : sequence(Names("bone", 2))
    {
        sequence.boneMatrices = {Translated(1, 2, 3), Translated(4, 5, 6)};
    }
    EngineHandle* Handle() { return &handle; }

    FakeMeshSequence sequence;
    EngineHandle handle{static_cast<MeshSequence*>(&sequence), EHT_MESH_SEQUENCE};
    MyThunk thunk;
};

TEST_F(MyThunkBoneTest, BoneQueriesAnswerOnlyForBonesOfTheSkeleton)
{
    Vector3d position{-1, -1, -1};
    EXPECT_TRUE(thunk.GetBonePos(Handle(), 1, position));
    EXPECT_EQ(position.x, 4.0f);
    EXPECT_EQ(position.z, 6.0f);
    EXPECT_EQ(sequence.boneUpdates, 1)
        << "the bone matrix is asked for, so a stale one is brought up to date";

    for (int32_t bone : {-1, 2}) {
        Vector3d untouched{7, 7, 7};
        Quaternion q{9, 9, 9, 9};
        int32_t angles[3] = {5, 5, 5};
        EXPECT_FALSE(thunk.GetBonePos(Handle(), bone, untouched)) << bone;
        EXPECT_FALSE(thunk.GetBoneQuat(Handle(), bone, q)) << bone;
        EXPECT_FALSE(thunk.GetBoneRot(Handle(), bone, angles)) << bone;
        EXPECT_EQ(untouched.x, 7.0f);
        EXPECT_EQ(q.w, 9.0f);
        EXPECT_EQ(angles[0], 5);
    }
    EXPECT_EQ(sequence.boneUpdates, 1);
}

TEST_F(MyThunkBoneTest, BoneRotationsComeFromTheBoneMatrix)
{
    Quaternion q;
    ASSERT_TRUE(thunk.GetBoneQuat(Handle(), 0, q));
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, 1.0f);

    // Half a turn about z: x and y axes reversed. The trace is -1, so the largest diagonal element decides.
    Matrix half = Translated(0, 0, 0);
    half.m[0][0] = -1.0f;
    half.m[1][1] = -1.0f;
    sequence.boneMatrices[1] = half;
    ASSERT_TRUE(thunk.GetBoneQuat(Handle(), 1, q));
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(std::fabs(q.z), 1.0f);
    EXPECT_EQ(q.w, 0.0f);

    // A quarter turn about z in the engine's row layout (x axis onto y) gives the positive z quaternion, and
    // its angles read back as a quarter turn.
    Matrix quarter;
    quarter.SetRotationFromRadians(0.0f, 0.0f, 1.5707964f);
    ASSERT_NEAR(quarter.m[0][1], 1.0f, 1e-6f) << "the x axis turns onto y";
    sequence.boneMatrices[1] = quarter;
    ASSERT_TRUE(thunk.GetBoneQuat(Handle(), 1, q));
    EXPECT_NEAR(q.z, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-5f);
    int32_t angles[3];
    ASSERT_TRUE(thunk.GetBoneRot(Handle(), 1, angles));
    EXPECT_EQ(angles[2], 4096);
}

TEST_F(MyThunkBoneTest, TheRootOfAnAttachedSequenceIsLeftToItsParent)
{
    FakeMeshSequence parent(Names("p", 1));
    EXPECT_TRUE(thunk.SetPos(Handle(), 0, {1, 2, 3}));
    EXPECT_TRUE(thunk.SetRot(Handle(), 0, 1, 2, 3));
    sequence.parent = &parent;
    EXPECT_FALSE(thunk.SetPos(Handle(), 0, {4, 5, 6}));
    EXPECT_FALSE(thunk.SetRot(Handle(), 0, 4, 5, 6));
    EXPECT_TRUE(thunk.SetRot(Handle(), 1, 0, 4096 - 100, 0)) << "other bones still move";
    ASSERT_EQ(sequence.setPos.size(), 1u);
    ASSERT_EQ(sequence.setRot.size(), 2u);
    EXPECT_EQ(sequence.setRot[1].first, 1);
    EXPECT_EQ(sequence.setRot[1].second.y, 3996);
}

} // namespace
