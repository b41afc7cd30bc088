// Tests of deformed batches on the recording device: skinning against a double-precision reference, run
// splitting, the dynamic-buffer rings, stale and unsafe instances, and deferred translucent instances.
#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/VertexBufferManager.h"
#include "game_engine/mesh/VertexPool.h"
#include "game_engine/render/DeformDeferredList.h"
#include "game_engine/render/DynamicMeshUnlitVertex.h"
#include "game_engine/render/EngineMeshRender.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"

#include "platform/gfx/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace {

// Stands in for the object that owns a skeleton. Tests repoint current or lower bones between
// queueing and flushing, which is how an instance is made stale or left naming a bone its owner
// does not have.
struct FakeOwner : SkinOwner {
    const Matrix* GetSkinMatrices() const override { return current; }
    int32_t GetSkinBoneCount() const override { return bones; }
    const Matrix* current = nullptr;
    int32_t bones = 2;
};

// Every test queues instances on the material's batch, flushes, then reads back what the recording
// device was given. Install returns whatever was installed before, and the fixture keeps it so
// that TearDown can put the globals back for the next test.
class DeformBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousManager = VertexBufferManager::Install(&manager);
        previousMaker = DynamicBatchMaker::Install(&maker);
        core = std::make_unique<RenderCore>();
        core->SetDevice(&device);
        // The camera stands at (100, 200, 300) and looks along +z. Its origin is away from zero on
        // purpose of the checks: drawn positions are relative to it, so a missing subtraction
        // would show up as an error of hundreds.
        core->SetCamera(100, 200, 300, 100, 200, 301, 0, 1, 0);
        queue = std::make_unique<EngineMeshRender>();
        previous = MeshRender::Install(queue.get());
        // Bone 0 turns a quarter about z and moves; bone 1 scales by 2 and moves elsewhere.
        bones[0].SetIdentity();
        // Matrices act on row vectors, with the translation in row 3. Bone 0 therefore takes (1,
        // 0, 0) to (0, 1, 0) and then to (110, 206, 290).
        bones[0].m[0][0] = 0.0f;
        bones[0].m[0][1] = 1.0f;
        bones[0].m[1][0] = -1.0f;
        bones[0].m[1][1] = 0.0f;
        bones[0].m[3][0] = 110.0f;
        bones[0].m[3][1] = 205.0f;
        bones[0].m[3][2] = 290.0f;
        bones[1].SetIdentity();
        for (int i = 0; i < 3; ++i)
            bones[1].m[i][i] = 2.0f;
        bones[1].m[3][0] = 90.0f;
        bones[1].m[3][1] = 210.0f;
        bones[1].m[3][2] = 310.0f;
        // The tests pass this same array to AddInstance. An instance whose array is no longer the
        // owner's current one at the flush is dropped, so the two pointers have to agree.
        owner.current = bones;
        device.BeginScene();
        // Draw counts and indices in the tests start from zero, so anything recorded before this
        // point is thrown away.
        device.ClearDraws();
    }
    void TearDown() override
    {
        device.EndScene();
        MeshRender::Install(previous);
        // The sections go while the manager their vertex pools were made under is still installed.
        sections.clear();
        // The batch came from this maker, so it is handed back before the previous maker returns.
        // The pointer is then cleared because material outlives TearDown.
        maker.Release(material.dynamicBatch);
        material.dynamicBatch = nullptr;
        DynamicBatchMaker::Install(previousMaker);
        VertexBufferManager::Install(previousManager);
    }

    // A deform section of count vertices in a list of count / 3 triangles; vertex i blends bones 0 and 1.
    MeshSection* DeformSection(int32_t count, float weight = 0.25f)
    {
        auto* pool = static_cast<DeformVertexPool*>(VertexPool::Create(VertexFormat::kDeform));
        for (int32_t i = 0; i < count; ++i) {
            DeformVertex v{};
            // Positions run along rows of 50, with z cycling through -3 to 3. Vertex 53 gets x = 3
            // * 0.5 = 1.5, y = 0.25 + 1 = 1.25 and z = 4 - 3 = 1.
            v.x = float(i % 50) * 0.5f;
            v.y = float(i / 50) * 0.25f + 1.0f;
            v.z = float(i % 7) - 3.0f;
            v.nx = 0.0f;
            v.ny = 0.0f;
            // A normal along z is unchanged by bone 0's turn about z but doubled by bone 1's
            // scale, so the result tells which bones touched it.
            v.nz = 1.0f;
            v.u = float(i) / float(count);
            v.v = 0.5f;
            v.firstBone = 0;
            v.secondBone = 1;
            // The weight is the first bone's share and the second bone takes the rest: 0.25 means
            // a quarter of bone 0 and three quarters of bone 1.
            v.weight = weight;
            pool->AddVertex(v);
        }
        // A deque does not move its elements when it grows at the end, so section pointers
        // returned earlier stay valid. The index lists rely on the same rule, since a section
        // keeps a raw pointer to its list's data.
        MeshSection& section = sections.emplace_back();
        section.vertexFormat = VertexFormat::kDeform;
        section.vertexCount = count;
        section.vertexBytes = pool->Finalize(0, 0);
        section.vertexPool = pool;
        std::vector<uint16_t>& indices = indexLists.emplace_back();
        // Rounds down to whole triangles, so a count of 10 would give 9 indices. Each vertex is
        // used once, in order, which makes any offset added by the batch easy to read in the drawn
        // indices.
        for (int32_t i = 0; i < count / 3 * 3; ++i)
            indices.push_back(static_cast<uint16_t>(i));
        section.indices = indices.data();
        section.indexCount = static_cast<int32_t>(indices.size());
        return &section;
    }

    // Copies the recorded bytes of one draw into typed vertices. This holds for draws whose
    // vertices are UnlitVertex; at() throws if the draw does not exist.
    std::vector<UnlitVertex> Drawn(size_t draw) const
    {
        const platform::DrawRecord& record = device.Draws().at(draw);
        std::vector<UnlitVertex> out(record.vertices.size() / sizeof(UnlitVertex));
        std::memcpy(out.data(), record.vertices.data(), out.size() * sizeof(UnlitVertex));
        return out;
    }

    // Vertices per draw, in drawing order. One comparison with the result checks both how many
    // draws there were and where the runs were cut.
    std::vector<size_t> DrawnCounts() const
    {
        std::vector<size_t> counts;
        for (const platform::DrawRecord& draw : device.Draws())
            counts.push_back(draw.vertices.size() / draw.stride);
        return counts;
    }

    // Declared first so that it is built before the other members and destroyed after them.
    MyMem memory{32 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    VertexBufferManager manager;
    VertexBufferManager* previousManager = nullptr;
    DynamicMeshUnlitVertexMaker maker;
    DynamicBatchMaker* previousMaker = nullptr;
    platform::RecordingDevice device;
    std::unique_ptr<RenderCore> core;
    std::unique_ptr<EngineMeshRender> queue;
    MeshRender* previous = nullptr;
    Matrix bones[2];
    FakeOwner owner;
    Material material;
    std::deque<std::vector<uint16_t>> indexLists;
    std::deque<MeshSection> sections;
};

TEST_F(DeformBatchTest, TwoBoneSkinningMatchesADoublePrecisionReference)
{
    DynamicMeshUnlitVertex* batch = material.GetDynamicBatch();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(material.GetDynamicBatch(), batch) << "one batch per material";
    MeshSection* section = DeformSection(99);
    batch->AddInstance(bones, section, 1, nullptr, &owner);
    batch->FlushRun();
    ASSERT_EQ(device.Draws().size(), 1u);
    const std::vector<UnlitVertex> drawn = Drawn(0);
    ASSERT_EQ(drawn.size(), 99u);
    EXPECT_EQ(device.Draws()[0].indices.size(), 99u);

    // The reference starts from the section's own stored vertices, so drawn vertex i and input
    // vertex i are the same one.
    const auto* in = static_cast<const DeformVertex*>(section->GetVertexData());
    for (size_t i = 0; i < drawn.size(); ++i) {
        // Transforms by each bone in doubles, then blends. Vertex 0 is (0, 1, -3): bone 0 gives x
        // = -1 + 110 = 109, bone 1 gives 90, and the blend is 0.25 * 109 + 0.75 * 90 = 94.75,
        // drawn as -5.25 once the camera's x is taken off.
        double blended[3];
        for (int c = 0; c < 3; ++c) {
            double p[2];
            for (int b = 0; b < 2; ++b)
                p[b] = double(in[i].x) * bones[b].m[0][c] + double(in[i].y) * bones[b].m[1][c] +
                       double(in[i].z) * bones[b].m[2][c] + bones[b].m[3][c];
            blended[c] = 0.25 * p[0] + 0.75 * p[1];
        }
        EXPECT_NEAR(drawn[i].x, blended[0] - 100.0, 1e-3) << i;
        EXPECT_NEAR(drawn[i].y, blended[1] - 200.0, 1e-3) << i;
        EXPECT_NEAR(drawn[i].z, blended[2] - 300.0, 1e-3) << i;
        // Blending the normal like the position would give 0.25 * 1 + 0.75 * 2 = 1.75 here.
        EXPECT_NEAR(drawn[i].nz, 1.0f, 1e-6) << "normals by the first bone only";
        EXPECT_EQ(drawn[i].u, in[i].u);
    }
}

TEST_F(DeformBatchTest, WeightOneEqualsTheFirstBoneAlone)
{
    // The two instances differ in the third argument, 1 and then 0. With a weight of 1 the second
    // bone's share is nothing, so both must give the same positions. They share one draw, the
    // first in vertices 0 to 29 and the second in 30 to 59.
    DynamicMeshUnlitVertex* batch = material.GetDynamicBatch();
    batch->AddInstance(bones, DeformSection(30, 1.0f), 1, nullptr, &owner);
    batch->AddInstance(bones, DeformSection(30, 1.0f), 0, nullptr, &owner);
    batch->FlushRun();
    ASSERT_EQ(device.Draws().size(), 1u);
    const std::vector<UnlitVertex> drawn = Drawn(0);
    ASSERT_EQ(drawn.size(), 60u);
    for (size_t i = 0; i < 30; ++i) {
        EXPECT_FLOAT_EQ(drawn[i].x, drawn[i + 30].x);
        EXPECT_FLOAT_EQ(drawn[i].y, drawn[i + 30].y);
        EXPECT_FLOAT_EQ(drawn[i].z, drawn[i + 30].z);
    }
    // The second instance's indices follow the first's vertices.
    EXPECT_EQ(device.Draws()[0].indices[30], 30u);
}

TEST_F(DeformBatchTest, RunsSplitAtThirtyTwoInstancesOverridesAndFullBuffers)
{
    DynamicMeshUnlitVertex* batch = material.GetDynamicBatch();
    MeshSection* small = DeformSection(3);
    // One instance more than a run holds: 32 * 3 = 96 vertices in the first draw and the last 3 in
    // a second.
    for (int i = 0; i < 33; ++i)
        batch->AddInstance(bones, small, 1, nullptr, &owner);
    batch->FlushRun();
    EXPECT_EQ(DrawnCounts(), (std::vector<size_t>{96, 3}));

    device.ClearDraws();
    CustomMaterial override;
    batch->AddInstance(bones, small, 1, nullptr, &owner);
    // The override cuts the run on both sides. The third instance matches the first but is not
    // merged with it, so the order of adding is kept.
    batch->AddInstance(bones, small, 1, &override, &owner);
    batch->AddInstance(bones, small, 1, nullptr, &owner);
    batch->FlushRun();
    EXPECT_EQ(device.Draws().size(), 3u) << "plain, custom, plain";

    device.ClearDraws();
    const int32_t vertexRing = core->DynamicVertexRing();
    const int32_t indexRing = core->DynamicIndexRing();
    // Two of these make 6000 vertices, and the third would bring the draw to 9000, past what one
    // buffer takes, so it starts a new one.
    MeshSection* large = DeformSection(3000);
    for (int i = 0; i < 3; ++i)
        batch->AddInstance(bones, large, 1, nullptr, &owner);
    batch->FlushRun();
    EXPECT_EQ(DrawnCounts(), (std::vector<size_t>{6000, 3000}));
    EXPECT_EQ(core->DynamicVertexRing(), vertexRing); // two steps round a ring of two
    // Each of the two draws moves the index ring on by one, wrapping at its length.
    EXPECT_EQ(core->DynamicIndexRing(), (indexRing + 2) % RenderCore::kDynamicIndexBuffers);
}

TEST_F(DeformBatchTest, StaleAndUnsafeInstancesAreSkippedAndTheRestDraw)
{
    DynamicMeshUnlitVertex* batch = material.GetDynamicBatch();
    MeshSection* section = DeformSection(6);
    // This pointer is current when it is added and goes stale two lines later, so the check that
    // drops it has to happen at the flush.
    batch->AddInstance(bones, section, 1, nullptr, &owner);
    // The copy holds equal matrices at another address: staleness is judged by the array's
    // address, not by its contents.
    Matrix newer[2] = {bones[0], bones[1]};
    owner.current = newer; // the owner moved on after queueing
    batch->AddInstance(newer, section, 1, nullptr, &owner);

    FakeOwner oneBone;
    oneBone.current = bones;
    oneBone.bones = 1; // the section names bone 1
    batch->AddInstance(bones, section, 1, nullptr, &oneBone);
    // Passed with 0 and a good owner, so its vertex count is the one reason left to refuse it.
    batch->AddInstance(bones, DeformSection(8001), 0, nullptr, &owner);
    batch->FlushRun();
    EXPECT_EQ(DrawnCounts(), (std::vector<size_t>{6}));
    // Indices from 0 show that the dropped instances, one of which was queued first, used up no
    // vertex space.
    EXPECT_EQ(device.Draws()[0].indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(DeformBatchTest, QueuedRunsDrawWithTheOpaqueWorkAndTranslucentOnesAfterTheSortedWork)
{
    DynamicMeshUnlitVertex* batch = material.GetDynamicBatch();
    batch->AddInstance(bones, DeformSection(3), 1, nullptr, &owner);
    // Registering twice must still draw the batch once.
    queue->RegisterDeformBatch(batch);
    queue->RegisterDeformBatch(batch);
    queue->Flush();
    EXPECT_EQ(DrawnCounts(), (std::vector<size_t>{3}));

    // Translucent: after the sorted list, even an empty one.
    device.ClearDraws();
    DeformDeferredList::Add(*batch);
    batch->AddDeferred(bones, DeformSection(6), 1, nullptr, &owner);
    // The batch is registered as well as deferred, yet Flush draws nothing: its deferred instance
    // waits for FlushSorted.
    queue->RegisterDeformBatch(batch);
    queue->Flush();
    EXPECT_TRUE(device.Draws().empty());
    queue->FlushSorted();
    EXPECT_EQ(DrawnCounts(), (std::vector<size_t>{6}));
    EXPECT_EQ(batch->GetDeferredCount(), 0);
    EXPECT_EQ(DeformDeferredList::GetCount(), 0);
    // Every render state pushed while drawing has been popped again.
    EXPECT_EQ(core->GetStackDepth(), 0);
}

} // namespace
