// Tests of the mesh draw queue on the recording device: grouping by material, capacity flushes, the
// translucent sort and its keys, render classes, the overlay pass and the transient-matrix ring.
#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/render/EngineMeshRender.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"

#include "platform/gfx/RecordingDevice.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace {

// Sections keep a pointer to these indices, so they live at file scope. Each section draws the
// same triangle, whatever its vertex count.
const uint16_t kTriangle[3] = {0, 1, 2};

// Tests queue sections with different vertex counts and compare the order in which those counts
// reach the recording device. No pixels are involved, so a draw's place in the list is the whole
// result.
class MeshRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core = std::make_unique<RenderCore>();
        core->SetDevice(&device);
        // With the camera at the origin, the distance of a section placed by At is simply the
        // length of its offset.
        core->SetCamera(0, 0, 0, 0, 0, 1, 0, 1, 0);
        queue = std::make_unique<EngineMeshRender>();
        previous = MeshRender::Install(queue.get());
        // A scene is kept open for the whole test, so that a flush may draw at any moment. The
        // record is then cleared, so each test starts with an empty list.
        device.BeginScene();
        device.ClearDraws();
    }
    void TearDown() override
    {
        // The scene is ended on the device and not through the core, whose EndScene would flush
        // the queue. Work left over from a test may point to materials that were local to it.
        device.EndScene();
        MeshRender::Install(previous);
        sections.clear();
    }

    // An unlit section of count vertices; draws are told apart by the vertex count they read.
    MeshSection* Section(int32_t count)
    {
        // The queue holds pointers to sections until it flushes. A deque keeps its elements in
        // place as it grows at the end, where a vector could move them; the transforms are stored
        // the same way.
        MeshSection& section = sections.emplace_back();
        section.vertexFormat = VertexFormat::kUnlit;
        section.vertexCount = count;
        section.indices = kTriangle;
        section.indexCount = 3;
        return &section;
    }

    Matrix* At(float x, float y, float z)
    {
        Matrix& matrix = transforms.emplace_back();
        matrix.SetIdentity();
        matrix.m[3][0] = x;
        matrix.m[3][1] = y;
        matrix.m[3][2] = z;
        return &matrix;
    }

    // Dividing the bytes read by a draw by its stride gives its vertex count, which identifies the
    // section. The result is in drawing order.
    std::vector<size_t> DrawnCounts() const
    {
        std::vector<size_t> counts;
        for (const platform::DrawRecord& draw : device.Draws())
            counts.push_back(draw.vertices.size() / draw.stride);
        return counts;
    }

    // Declared first, so it is destroyed last and outlives the core, the queue and the sections.
    MyMem memory{16 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    platform::RecordingDevice device;
    std::unique_ptr<RenderCore> core;
    std::unique_ptr<EngineMeshRender> queue;
    MeshRender* previous = nullptr;
    std::deque<Matrix> transforms;
    std::deque<MeshSection> sections;
    Material a;
    Material b;
};

TEST_F(MeshRenderTest, OpaqueWorkDrawsByMaterialInFirstQueuedOrderNewestFirst)
{
    queue->Queue(Section(3), nullptr, &a, nullptr);
    queue->Queue(Section(4), nullptr, &a, nullptr);
    queue->Queue(Section(5), nullptr, &b, nullptr);
    queue->Queue(Section(6), nullptr, &a, nullptr);
    EXPECT_TRUE(device.Draws().empty());
    queue->Flush();
    // Material a was queued first, so its sections come first, the newest leading: 6, 4, 3. The 5
    // of material b follows, although it was queued before the 6.
    EXPECT_EQ(DrawnCounts(), (std::vector<size_t>{6, 4, 3, 5}));
    EXPECT_EQ(queue->GetEntryCount(), 0);
    EXPECT_EQ(queue->GetMaterialCount(), 0);
}

TEST_F(MeshRenderTest, TheLastFreeEntryFlushesEverythingAndTheNextStartsANewGeneration)
{
    MeshSection* section = Section(3);
    // One entry is left free, so nothing may be drawn yet. The two materials alternate, which
    // keeps both of them listed.
    for (int i = 0; i < EngineMeshRender::kMaxEntries - 1; ++i)
        queue->Queue(section, nullptr, i % 2 ? &a : &b, nullptr);
    EXPECT_TRUE(device.Draws().empty());
    const int32_t generation = queue->GetFlushGeneration();
    queue->Queue(section, nullptr, &a, nullptr);
    // The entry that fills the queue is part of the flush it sets off, so the number of draws is
    // the full capacity and not one less.
    EXPECT_EQ(device.Draws().size(), size_t(EngineMeshRender::kMaxEntries));
    EXPECT_EQ(queue->GetFlushGeneration(), generation + 1);
    // The flush changed the generation, so a material listed before it has to be listed anew;
    // otherwise its new entry would belong to no group.
    queue->Queue(section, nullptr, &a, nullptr);
    EXPECT_EQ(queue->GetMaterialCount(), 1) << "the material is listed again";
}

TEST_F(MeshRenderTest, TranslucentWorkDrawsFarthestFirstUnderTheSortedPass)
{
    a.pipeline = Material::kAlphaSort;
    queue->Queue(Section(3), At(0, 0, 10), &a, nullptr);
    queue->Queue(Section(4), At(0, 0, 20), &a, nullptr);
    queue->Queue(Section(5), At(0, 0, 100), &a, nullptr);
    queue->Queue(Section(6), At(0, 0, 3000), &a, nullptr); // past where a plain shift would wrap
    queue->Queue(Section(7), nullptr, &a, nullptr);        // at the camera
    queue->Flush();
    EXPECT_TRUE(device.Draws().empty()) << "translucent work waits for the sorted flush";
    queue->FlushSorted();
    // Distances 3000, 100, 20 and 10 give 6, 5, 4, 3, and the section without a transform counts
    // as distance 0 and comes last. The square of 3000 shifted left by 8 is 2,304,000,000, more
    // than a signed 32-bit key can hold, which is why the distance is capped.
    EXPECT_EQ(DrawnCounts(), (std::vector<size_t>{6, 5, 4, 3, 7}));
    // The sorted pass must leave no trace: its flag is cleared and the render state it pushed is
    // popped again.
    EXPECT_EQ(core->passFlags & RenderCore::kSortedPass, 0u);
    EXPECT_EQ(core->GetStackDepth(), 0);
}

TEST_F(MeshRenderTest, SortKeys)
{
    Material plain;
    plain.sortKey = 7;
    Material explicitSort;
    explicitSort.flags = Material::kExplicitSort;
    explicitSort.sortKey = 42;
    Matrix far;
    far.SetIdentity();
    far.m[3][0] = 100000.0f;
    const Vector3d camera{0, 0, 0};
    // A key is the squared distance shifted left by 8, plus the material's own sort key. The
    // offset (3, 4, 0) gives 25, so 25 * 256 + 7 = 6407. With kExplicitSort the distance is
    // ignored and 42 is used as it stands. At 100000 the square goes past the limit and
    // kMaxKeyDistance takes its place.
    const struct {
        const Material* material;
        const Matrix* transform;
        int32_t key;
    } cases[] = {
        {&plain, nullptr, 7},
        {&plain, At(3, 4, 0), (25 << 8) + 7},
        {&explicitSort, At(3, 4, 0), 42},
        {&plain, &far, static_cast<int32_t>(uint32_t(EngineMeshRender::kMaxKeyDistance) << 8) + 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EngineMeshRender::SortKey(*c.material, c.transform, camera), c.key);
    EXPECT_GT(EngineMeshRender::SortKey(plain, &far, camera), 0) << "far keys never wrap negative";
}

TEST_F(MeshRenderTest, RenderClassesSendSectionsToTheirLists)
{
    // A blending block makes an opaque material sorted for good; so does a blending override, for once.
    RenderState blending;
    blending.setMask = RS_ALPHA;
    Material blended;
    blended.renderState = &blending;
    queue->Queue(Section(3), nullptr, &blended, nullptr);
    // Queueing rewrites the material itself here, so later sections with it are sorted without
    // another look at the render state.
    EXPECT_EQ(blended.pipeline, Material::kAlphaSort);
    CustomMaterial override;
    override.setMask = RS_ALPHA;
    // The override sends this one section to the sorted list, which now holds two, while the
    // shared material a stays opaque for its other users.
    queue->Queue(Section(3), nullptr, &a, &override);
    EXPECT_EQ(queue->GetSortedCount(), 2);
    EXPECT_EQ(a.pipeline, Material::kOpaque);

    // The variant decides the class.
    Material variant;
    variant.pipeline = Material::kAlphaSort;
    // Material b is opaque by itself; the class is read from its variant, so the section counts as
    // sorted.
    b.variant = &variant;
    queue->Queue(Section(3), nullptr, &b, nullptr);
    EXPECT_EQ(queue->GetSortedCount(), 3);

    // Landing zones only with the switch; blended work only in an overlay pass; unknown classes never.
    Material landing;
    landing.surfaceType = EngineMeshRender::kLandingZone;
    queue->Queue(Section(3), nullptr, &landing, nullptr);
    // Without the switch the landing zone section is dropped, not kept for later: after the switch
    // is set, it has to be queued again to be counted.
    EXPECT_EQ(queue->GetEntryCount(), 0);
    queue->switches |= MeshRender::kAdmitLandingZone;
    queue->Queue(Section(3), nullptr, &landing, nullptr);
    EXPECT_EQ(queue->GetEntryCount(), 1);
    Material overlay;
    overlay.pipeline = Material::kAlphaBlend;
    queue->Queue(Section(3), nullptr, &overlay, nullptr);
    Material unknown;
    unknown.pipeline = 9;
    queue->Queue(Section(3), nullptr, &unknown, nullptr);
    EXPECT_EQ(queue->GetOverlayCount(), 0);
    // The one entry is the landing zone section from above. Neither the blended section outside an
    // overlay pass nor the one with class 9 was added to a list.
    EXPECT_EQ(queue->GetEntryCount(), 1);
}

TEST_F(MeshRenderTest, AnOverlayPassDrawsItsBlendedWorkAtItsEnd)
{
    Material overlay;
    overlay.pipeline = Material::kAlphaBlend;
    queue->BeginOverlayPass(0x80FFFFFF);
    queue->Queue(Section(3), nullptr, &overlay, nullptr);
    queue->Queue(Section(4), nullptr, &a, nullptr);
    EXPECT_EQ(queue->GetOverlayCount(), 1);
    queue->EndOverlayPass();
    // The blended section was queued first but drawn last: EndOverlayPass draws the opaque 4 and
    // then the blended 3 on top of it.
    EXPECT_EQ(DrawnCounts(), (std::vector<size_t>{4, 3}));
    EXPECT_EQ(core->GetStackDepth(), 0);
    EXPECT_EQ(queue->overlayOpen, 0);
}

TEST_F(MeshRenderTest, TheMatrixRingFlushesQueuedWorkBeforeItComesRound)
{
    Matrix* first = queue->NextMatrix();
    first->m[3][2] = 5.0f;
    a.pipeline = Material::kAlphaSort;
    queue->Queue(Section(3), first, &a, nullptr);
    queue->Queue(Section(4), nullptr, &b, nullptr);
    // Counting from 1 makes up for the matrix already taken, so the ring is used up exactly and
    // has not yet come round.
    for (int i = 1; i < EngineMeshRender::kMatrixCount; ++i)
        queue->NextMatrix();
    EXPECT_TRUE(device.Draws().empty());
    EXPECT_EQ(queue->NextMatrix(), first) << "the 4,001st matrix is the first again";
    // Wrapping draws everything queued, opaque before sorted, because a queued section may still
    // point to the slot about to be reused.
    EXPECT_EQ(DrawnCounts(), (std::vector<size_t>{4, 3})) << "drawn while the first matrix still held 5";

    // A new frame starts the ring over without flushing.
    queue->ResetMatrixRing();
    device.ClearDraws();
    queue->Queue(Section(3), nullptr, &b, nullptr);
    EXPECT_EQ(queue->NextMatrix(), first);
    EXPECT_TRUE(device.Draws().empty());
}

TEST_F(MeshRenderTest, TheRendererFlushesTheQueueAtItsSceneEnd)
{
    a.pipeline = Material::kAlphaSort;
    queue->Queue(Section(3), At(0, 0, 10), &a, nullptr);
    queue->Queue(Section(4), nullptr, &b, nullptr);
    // The core opens a scene of its own, so the one from SetUp is ended first. It is opened again
    // after the core's EndScene, to match the EndScene in TearDown.
    device.EndScene();
    core->BeginScene();
    queue->Queue(Section(5), nullptr, &b, nullptr);
    core->EndScene();
    device.BeginScene();
    // Work queued before BeginScene is kept and drawn with the rest: 5 and 4 share material b and
    // come newest first, then the translucent 3 from the sorted flush.
    EXPECT_EQ(DrawnCounts(), (std::vector<size_t>{5, 4, 3}));
}

} // namespace
