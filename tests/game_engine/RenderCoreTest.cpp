// Tests of the renderer's transforms, viewport, screen projection, visibility, device life cycle, frame
// order, gamma ramp and lights, on the recording device with its neighbours faked.
#include "game_engine/render/RenderCore.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/PerformanceMonitor.h"
#include "game_engine/mesh/VertexBufferManager.h"
#include "game_engine/render/IndexBuffer.h"
#include "game_engine/render/Light.h"
#include "game_engine/render/LightFactory.h"
#include "game_engine/render/VertexBuffer.h"
#include "game_engine/spatial/PortalMembership.h"
#include "game_engine/spatial/VisiblePortalCodes.h"

#include "RenderFakes.h"
#include "platform/gfx/RecordingDevice.h"
#include "testkit/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using namespace renderfakes;
using ::testing::ElementsAre;

constexpr float kQuarterTurn = 1.5707964f; // a 90-degree field of view

// Reads back what the device was last sent, which differs from the core's own matrices: the device
// works relative to the camera, the core in world coordinates.
platform::Matrix4 DeviceTransform(const platform::Device& device, platform::TransformId which)
{
    platform::Matrix4 matrix;
    device.GetTransform(which, matrix);
    return matrix;
}

// Camera at the origin looking along +y with z up, 90 degrees, near 1, far 100, on a 1024 x 768 screen.
void LookNorth(RenderCore& core, float nearValue = 1.0f)
{
    // The screen size has to be set before the viewport, because SetViewport clamps its corners to
    // the screen. The corners are inclusive, so 1023 and 767 cover all of 1024 x 768.
    core.SetScreenWidth(1024.0f);
    core.SetScreenHeight(768.0f);
    core.SetViewport(0, 0, 1023, 767);
    core.SetProjection(kQuarterTurn, 1.0f, nearValue, 100.0f);
    core.SetCamera(0, 0, 0, 0, 10, 0, 0, 0, 1);
}

TEST(RenderCoreViewTest, MatricesReachTheDeviceCameraRelativeWithXMirrored)
{
    platform::RecordingDevice device;
    RenderCore core;
    core.SetDevice(&device);
    // Near 1 and far 101 give easy depth terms: far / (far - near) = 101 / 100 = 1.01, and the
    // translation term is minus near times that, -1.01.
    core.SetProjection(kQuarterTurn, 0.75f, 1.0f, 101.0f);
    core.SetCamera(1000, 2000, 10, 1000, 2010, 10, 0, 0, 1);

    // The device's view has the camera at the origin; the engine's keeps the world position.
    const platform::Matrix4 view = DeviceTransform(device, platform::TransformId::View);
    // Row 3 holds the translation, as vectors are rows multiplied from the left.
    for (int column = 0; column < 3; ++column)
        EXPECT_NEAR(view.m[3][column], 0.0f, 1e-4f);
    // Forward is +y, so the depth translation is -(eye . forward) = -2000; the eye's x of 1000 and
    // z of 10 do not enter.
    EXPECT_NEAR(core.GetView().m[3][2], -2000.0f, 1e-2f) << "minus the eye along forward";

    const platform::Matrix4 projection = DeviceTransform(device, platform::TransformId::Projection);
    EXPECT_NEAR(projection.m[0][0], -0.75f, 1e-5f) << "x scale times cot(45 degrees), mirrored";
    EXPECT_NEAR(projection.m[1][1], 1.0f, 1e-5f);
    EXPECT_NEAR(projection.m[2][2], 1.01f, 1e-5f);
    // With 1 here and 0 in m[3][3], w is the view-space depth, which is what the perspective
    // divide uses.
    EXPECT_EQ(projection.m[2][3], 1.0f);
    EXPECT_NEAR(projection.m[3][2], -1.01f, 1e-5f);
    EXPECT_EQ(projection.m[3][3], 0.0f);

    // World matrices lose the camera origin; the same pointer is not sent again, even when changed.
    Matrix world;
    world.SetIdentity();
    // Less the camera position (1000, 2000, 10), this translation becomes (5, 20, 0), which is
    // what the device should hold.
    world.m[3][0] = 1005.0f;
    world.m[3][1] = 2020.0f;
    world.m[3][2] = 10.0f;
    device.ClearCalls();
    core.SetWorldTransform(&world);
    // The matrix changes in place but keeps its address. The core compares pointers and not
    // contents, so the second call sends nothing and the device still has x = 5. A caller that
    // reuses a matrix object cannot count on its new contents being sent.
    world.m[3][0] = 0.0f;
    core.SetWorldTransform(&world);
    EXPECT_EQ(device.CallsStartingWith("SetTransform(256").size(), 1u);
    const platform::Matrix4 sent = DeviceTransform(device, platform::TransformId::World);
    EXPECT_EQ(sent.m[3][0], 5.0f);
    EXPECT_EQ(sent.m[3][1], 20.0f);
    EXPECT_EQ(sent.m[3][2], 0.0f);
    // Null stands for the identity, and it loses the camera origin like any other world matrix: 0
    // - 1000 = -1000.
    core.SetWorldTransform(nullptr);
    EXPECT_EQ(DeviceTransform(device, platform::TransformId::World).m[3][0], -1000.0f) << "the identity";

    // The world-view-projection product stays in world coordinates: the eye projects to the centre.
    const Matrix* product = core.GetWorldViewProjection();
    Vector3d eye{1000, 2000, 10}, projected;
    product->TransformPoint(eye, projected);
    EXPECT_NEAR(projected.x, 0.0f, 1e-3f);
    EXPECT_NEAR(projected.y, 0.0f, 1e-3f);
}

TEST(RenderCoreViewTest, TheViewChangesOnlyPastAUnitMoveOrWithAnotherFieldOfView)
{
    RenderCore core;
    core.SetProjection(kQuarterTurn, 1.0f, 1.0f, 100.0f);
    core.SetCamera(0, 0, 0, 0, 10, 0, 0, 0, 1);
    // The counter is static and shared by all cores in the process, so the test looks at
    // differences from this starting value.
    const int32_t start = RenderCounters::viewChanges;
    std::vector<int32_t> counts;
    // The eye moves by half a unit a step. At 1.0 it has moved exactly one unit, which is not
    // enough; at 1.5 the change is counted and 1.5 becomes the new reference. 2.0 and 2.5 are
    // within one unit of it, and 3.0 is past it again. The distance is measured from the last
    // counted view, not from the previous step, or no step would ever count.
    for (int step = 1; step <= 6; ++step) {
        core.SetCamera(0.5f * step, 0, 0, 0.5f * step, 10, 0, 0, 0, 1);
        counts.push_back(RenderCounters::viewChanges - start);
    }
    EXPECT_THAT(counts, ElementsAre(0, 0, 1, 1, 1, 2));
    // New near and far planes alone are not a view change; only the field of view given next is.
    core.SetProjection(kQuarterTurn, 1.0f, 2.0f, 50.0f);
    EXPECT_EQ(RenderCounters::viewChanges - start, 2);
    core.SetProjection(1.0f, 1.0f, 2.0f, 50.0f);
    EXPECT_EQ(RenderCounters::viewChanges - start, 3);
}

TEST(RenderCoreViewTest, ADegenerateProjectionKeepsTheMirroredIdentity)
{
    // The first case has almost no depth range, 0.005 between near and far; the second has a very
    // narrow field of view. Either way the projection stays at its starting value instead of being
    // built from a division by a tiny number.
    for (const auto& [fov, nearValue, farValue] :
         {std::tuple{kQuarterTurn, 5.0f, 5.005f}, std::tuple{0.01f, 1.0f, 100.0f}}) {
        platform::RecordingDevice device;
        RenderCore core;
        core.SetDevice(&device);
        core.SetProjection(fov, 1.0f, nearValue, farValue);
        platform::Matrix4 expected;
        expected.m[0][0] = -1.0f;
        EXPECT_EQ(DeviceTransform(device, platform::TransformId::Projection), expected) << fov;
    }
}

TEST(RenderCoreViewTest, TheViewportIsClampedToTheScreenWithItsGuardRectangle)
{
    platform::RecordingDevice device;
    RenderCore core;
    core.SetDevice(&device);
    core.SetScreenWidth(1024.0f);
    core.SetScreenHeight(768.0f);
    // Corners outside the screen on all four sides: -5 is raised to 0, and 5000 is lowered to the
    // last column 1023 and the last row 767.
    core.SetViewport(-5, -5, 5000, 5000);
    int32_t x0, y0, x1, y1;
    core.GetViewport(x0, y0, x1, y1);
    EXPECT_THAT((std::vector<int32_t>{x0, y0, x1, y1}), ElementsAre(0, 0, 1023, 767));
    core.GetGuardRectangle(x0, y0, x1, y1);
    // The guard rectangle reaches half the viewport's extent past each edge, in whole pixels: 1023
    // / 2 = 511 gives -511 and 1023 + 511 = 1534, and 767 / 2 = 383 gives -383 and 767 + 383 =
    // 1150.
    EXPECT_THAT((std::vector<int32_t>{x0, y0, x1, y1}), ElementsAre(-511, -383, 1534, 1150));
    float top, bottom, left, right;
    core.GetScreenClipRect(top, bottom, left, right);
    EXPECT_THAT((std::vector<float>{top, bottom, left, right}), ElementsAre(-0.5f, 768.0f, -0.5f, 1024.0f));
    platform::Viewport viewport;
    device.GetViewport(viewport);
    // The device takes a size where the core keeps inclusive corners, hence the added one: 1023 -
    // 0 + 1 = 1024.
    EXPECT_EQ(viewport, (platform::Viewport{0, 0, 1024, 768, 0.0f, 1.0f}));
}

TEST(RenderCoreViewTest, PointsAreOnScreenWithinFortyPixelsOfItsEdges)
{
    RenderCore core;
    core.SetScreenWidth(1024.0f);
    core.SetScreenHeight(768.0f);
    core.SetViewport(0, 0, 1023, 767);
    // A projection whose w is the point's z and whose x' and y' are its x and y: at z = 1 a point lands at
    // sx = (x + 1) 512, sy = (1 - y) 384.
    Matrix projection;
    projection.SetIdentity();
    projection.m[2][3] = 1.0f;
    projection.m[3][3] = 0.0f;
    core.SetProjectionMatrix(projection);
    // Each pair sits one pixel on either side of the 40-pixel margin. For x = -1 - 39/512 the
    // point lands at sx = -39 and counts as on screen; with 41 it lands at -41 and does not. The
    // upper edge works the same way with 384, and on the right 1 + 39/512 lands at 1024 + 39 =
    // 1063.
    const struct {
        Vector3d point;
        bool onScreen;
    } cases[] = {
        {{-1.0f - 39.0f / 512.0f, 0.0f, 1.0f}, true}, {{-1.0f - 41.0f / 512.0f, 0.0f, 1.0f}, false},
        {{0.0f, 1.0f + 39.0f / 384.0f, 1.0f}, true},  {{0.0f, 1.0f + 41.0f / 384.0f, 1.0f}, false},
        {{1.0f + 39.0f / 512.0f, 0.0f, 1.0f}, true},  {{0.0f, 0.0f, -1.0f}, false}, // behind
    };
    for (const auto& c : cases)
        EXPECT_EQ(core.IsPointOnScreen(c.point), c.onScreen) << c.point.x << " " << c.point.y;

    // In the camera's own plane 1 / w is taken as 1,000,000: the camera origin lands at the centre.
    LookNorth(core);
    EXPECT_TRUE(core.IsPointOnScreen({0, 0, 0}));
    ProjectedPoint screen;
    bool visible = false;
    // The return value is 1 / w. Here w is 0, so the substitute comes back, and since x' and y'
    // are 0 too, the point stays at the centre, 1024 / 2 and 768 / 2.
    EXPECT_EQ(core.ProjectToScreen({0, 0, 0}, screen, visible), 1000000.0f);
    EXPECT_EQ(screen.x, 512.0f);
    EXPECT_EQ(screen.y, 384.0f);
    EXPECT_EQ(screen.flags, -1);
    EXPECT_TRUE(visible);

    // Two units right of the view axis, ten ahead: right of the centre, depth within 0..1.
    const float r = core.ProjectToScreen({2, 10, 0}, screen, visible);
    // w is the depth of 10, so 1 / w = 0.1. With a 90-degree view x' / w = 2 / 10 = 0.2, and sx =
    // (1 + 0.2) * 512 = 614.4.
    EXPECT_NEAR(r, 0.1f, 1e-6f);
    EXPECT_NEAR(screen.x, 512.0f * 1.2f, 1e-3f);
    EXPECT_NEAR(screen.y, 384.0f, 1e-3f);
    EXPECT_GT(screen.z, 0.0f);
    EXPECT_LT(screen.z, 1.0f);
    EXPECT_TRUE(visible);
    core.ProjectToScreen({0, -10, 0}, screen, visible);
    EXPECT_FALSE(visible) << "behind the camera";
    // 25 / 10 = 2.5 gives sx = 3.5 * 512 = 1792, beyond the guard rectangle's right edge at 1534.
    // A point between 1023 and 1534 is off the screen but not past the guard rectangle.
    core.ProjectToScreen({25, 10, 0}, screen, visible);
    EXPECT_FALSE(visible) << "past the guard rectangle";
}

TEST(RenderCoreViewTest, SpheresAndBoxesAreClassifiedAgainstTheView)
{
    RenderCore core;
    // The near plane at 4 is what makes the next two cases differ. Both spheres end short of it,
    // at y = 2.1 and y = 1.5, so the frustum alone would call both outside.
    LookNorth(core, 4.0f);
    // The camera within the radius itself (not its square) answers crossing at once; farther, the frustum
    // decides, here outside although the camera lies in the sphere.
    EXPECT_EQ(core.ClassifySphere({0, -1.9f, 0}, 4.0f, nullptr, 16.0f), Frustum::kCrossing);
    EXPECT_EQ(core.ClassifySphere({0, -2.5f, 0}, 4.0f, nullptr, 16.0f), Frustum::kOutside);
    EXPECT_EQ(core.ClassifySphere({0, 20, 0}, 1.0f, nullptr, 1.0f), Frustum::kInside);

    // A membership in portal spaces none of which is visible hides the sphere.
    PortalMembership membership;
    membership.slotA.code = 1029;
    VisiblePortalCodes& visible = VisiblePortalCodes::Get();
    // The list of visible codes is one shared object, so it is emptied before use and again
    // afterwards; a code left in it would carry over into other tests.
    visible.Clear();
    EXPECT_EQ(core.ClassifySphere({0, 20, 0}, 1.0f, &membership, 1.0f), Frustum::kOutside);
    visible.Append(1029);
    EXPECT_EQ(core.ClassifySphere({0, 20, 0}, 1.0f, &membership, 1.0f), Frustum::kInside);
    visible.Clear();
    // A membership without any code is not tied to a portal space, so the empty list of visible
    // codes does not hide the sphere.
    const PortalMembership unrestricted;
    EXPECT_EQ(core.ClassifySphere({0, 20, 0}, 1.0f, &unrestricted, 1.0f), Frustum::kInside);

    // Boxes are six floats, the minimum corner and then the maximum corner. Both boxes are the
    // same size, one 10 to 12 units ahead and one as far behind.
    const float ahead[6] = {-1, 10, -1, 1, 12, 1};
    const float behind[6] = {-1, -12, -1, 1, -10, 1};
    EXPECT_EQ(core.FrustumTestBox(ahead), Frustum::kInside);
    EXPECT_EQ(core.FrustumTestBox(behind), Frustum::kOutside);
}

TEST(RenderCoreViewTest, OccludersNearTheCameraHideWhatLiesBehindThem)
{
    RenderCore core;
    LookNorth(core);
    // A small quad off to the right two units ahead: beyond z' but within w, so it is in view.
    const Vector3d eye{0, 0, 0};
    // Seen from the eye the quad spans x / y from 0.55 to 0.95 and z / y from -0.2 to 0.2. The box
    // below spans x / y from 6.5 / 11 = 0.59 to 8 / 10 = 0.8 and z / y up to 0.05, so it lies
    // wholly in the quad's shadow.
    const Vector3d a{1.1f, 2, -0.4f}, b{1.9f, 2, -0.4f}, c{1.9f, 2, 0.4f}, d{1.1f, 2, 0.4f};
    const Vector3d minimum{6.5f, 10, -0.5f}, maximum{8, 11, 0.5f};
    EXPECT_EQ(core.ClassifyBox(minimum, maximum), Frustum::kInside);
    ASSERT_TRUE(core.AddOccluder(eye, a, b, c, d));
    EXPECT_EQ(core.ClassifyBox(minimum, maximum), Frustum::kOutside);
    // This box stays within x / y of -0.1 to 0.1, clear of the shadow that starts at 0.55.
    EXPECT_EQ(core.ClassifyBox({-1, 10, -1}, {1, 11, 1}), Frustum::kInside) << "not in its shadow";

    // Setting the camera clears the occluders and remembers how many there were.
    core.SetCamera(0, 0, 0, 0, 10, 0, 0, 0, 1);
    EXPECT_EQ(core.GetPreviousOccluderCount(), 1);
    EXPECT_EQ(core.ClassifyBox(minimum, maximum), Frustum::kInside);
}

TEST(RenderCoreViewTest, ClipRegionsRefineTheVisibilityTest)
{
    RenderCore core;
    LookNorth(core);
    const float box[6] = {-1, 10, -1, 1, 12, 1};
    EXPECT_EQ(core.GetClipRegionCount(), 0);
    // A narrow pyramid from the eye through a quad well to the left of the box, keyed by portal 5.
    const Vector3d pyramid[5] = {{0, 0, 0}, {-9, 10, -1}, {-8, 10, -1}, {-8, 10, 1}, {-9, 10, 1}};
    ASSERT_TRUE(core.AddClipRegion(2, pyramid, 0, 0, 5, 0));
    // The count is the highest index used plus one: filling index 2 alone gives 3.
    EXPECT_EQ(core.GetClipRegionCount(), 3);
    EXPECT_EQ(core.VisibilityTestBox(box, 5, 37), Frustum::kOutside);
    // With no region under key 6, the view frustum decides alone, and the box is inside it.
    EXPECT_EQ(core.VisibilityTestBox(box, 6, 37), Frustum::kInside) << "no volume of that key";
    // Index 16 is out of range and is refused without being stored.
    EXPECT_FALSE(core.AddClipRegion(16, pyramid, 0, 0, 5, 0));
    core.SetCamera(0, 0, 0, 0, 10, 0, 0, 0, 1);
    EXPECT_EQ(core.GetClipRegionCount(), 0);
}

TEST(RenderCoreViewTest, FacingToCameraIsTheCosineToTheEye)
{
    RenderCore core;
    core.SetCamera(0, 0, 0, 0, 10, 0, 0, 0, 1);
    EXPECT_NEAR(core.FacingToCamera({0, 10, 0}, {0, -1, 0}), 1.0f, 1e-6f);
    EXPECT_NEAR(core.FacingToCamera({0, 10, 0}, {1, 0, 0}), 0.0f, 1e-6f);
    // At the eye the direction has no length and cannot be normalised, so (1, 1, 1) stands in for
    // it, and its product with the normal (1, 0, 0) is 1.
    EXPECT_NEAR(core.FacingToCamera({0, 0, 0}, {1, 0, 0}), 1.0f, 1e-6f) << "at the eye: ones";
}

// The fakes share one journal, so the order of calls across different neighbours can be checked.
// Device calls are kept apart in the recording device and compared separately.
class RenderCoreDeviceTest : public ::testing::Test {
protected:
    RenderCoreDeviceTest()
        : materials(journal), queue(journal), shadows(journal), application(journal)
    {
        VertexBufferManager::Install(&vertexData);
        core.SetRenderApp(&application);
    }

    // The journal and the device's scene and clear calls, merged in order from the last call.
    std::vector<std::string> Take()
    {
        // Hands over the journal's entries and empties it, so each expectation sees just what
        // happened since the last call.
        std::vector<std::string> merged = journal;
        journal.clear();
        return merged;
    }

    // The memory manager first: the buffer records and the vertex-data blocks come from it.
    MyMem memory{4 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    VertexBufferManager vertexData;
    // Has to come before the fakes, which take a reference to it in the constructor.
    Journal journal;
    FakeMaterialFactory materials;
    EngineCommandParser parser;
    LightFactory lights;
    FakeMeshRender queue;
    FakeShadowFactory shadows;
    FakeRenderApp application;
    platform::RecordingDevice device;
    // Declared last and so destroyed first, while the device, the fakes and the vertex data it
    // uses still exist.
    RenderCore core;
};

TEST_F(RenderCoreDeviceTest, DeviceSetUpCreatesBuffersAndProbesCompressedFormats)
{
    const struct {
        platform::Format refused;
        uint32_t passFlags;
    } cases[] = {{platform::Format::Unknown, 0},
                 {platform::Format::Dxt5, RenderCore::kNoDxt5},
                 {platform::Format::Dxt1, RenderCore::kNoDxt1}};
    // Format::Unknown means that nothing is refused, so the first pass expects neither flag. The
    // flags must also be set afresh for each device: the third pass expects kNoDxt1 alone, without
    // the kNoDxt5 of the second.
    for (const auto& c : cases) {
        platform::RecordingDevice probed;
        if (c.refused != platform::Format::Unknown)
            probed.RefuseFormat(c.refused);
        core.SetDevice(&probed);
        EXPECT_EQ(core.passFlags & (RenderCore::kNoDxt5 | RenderCore::kNoDxt1), c.passFlags);
        EXPECT_EQ(probed.LiveResourceCount(platform::Pool::Managed), 0u) << "probes are released";
        // The probed device lives for one pass only, so the core has to give up the buffers made
        // on it before the pass ends.
        core.ReleaseDeviceResources();
    }
    journal.clear();

    device.ClearCalls();
    core.SetDevice(&device);
    EXPECT_FALSE(core.IsDeviceAbsent());
    EXPECT_THAT(Take(), ElementsAre("InvalidateDeviceCache"));
    // The fourteen shared section buffers, then the two dynamic unlit buffers of 8,000 vertices; 64 dynamic
    // index buffers of 48,000 indices in the default pool.
    EXPECT_EQ(device.CallsStartingWith("CreateVertexBuffer(").size(), 16u);
    EXPECT_EQ(core.GetVertexBufferMap().GetCount(), 16u);
    for (int i = 0; i < RenderCore::kDynamicVertexBuffers; ++i) {
        const VertexBuffer* buffer = core.GetDynamicVertexBuffer(i);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->format, 2);
        EXPECT_EQ(buffer->capacity, RenderCore::kDynamicVertices);
        EXPECT_EQ(buffer->usedVertices, 1);
        EXPECT_NE(buffer->device, nullptr);
    }
    EXPECT_EQ(core.GetIndexBufferMap().GetCount(), size_t(RenderCore::kDynamicIndexBuffers));
    // The last index, to show that the whole array was filled.
    const IndexBuffer* indices = core.GetDynamicIndexBuffer(RenderCore::kDynamicIndexBuffers - 1);
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(indices->indexCount, RenderCore::kDynamicIndices);
    EXPECT_FALSE(indices->managed);

    // A second set-up keeps the buffers it has.
    device.ClearCalls();
    core.SetDevice(&device);
    EXPECT_THAT(Take(), ElementsAre("InvalidateDeviceCache"));
    EXPECT_TRUE(device.CallsStartingWith("CreateVertexBuffer(").empty());
    EXPECT_TRUE(device.CallsStartingWith("CreateIndexBuffer(").empty());

    // Before a reset every default-pool buffer goes; the shared buffers' records stay.
    core.ReleaseDeviceResources();
    EXPECT_THAT(Take(), ElementsAre("ResetDeviceCache"));
    EXPECT_EQ(device.LiveResourceCount(platform::Pool::Default), 0u);
    EXPECT_EQ(core.GetDynamicVertexBuffer(0), nullptr);
    EXPECT_EQ(core.GetDynamicIndexBuffer(0), nullptr);
    // Of the 16 records, the two dynamic buffers' are gone and the 14 shared ones remain.
    EXPECT_EQ(core.GetVertexBufferMap().GetCount(), 14u);
    EXPECT_EQ(device.Reset(platform::PresentParams{}), platform::kGfxOk);

    // A restore makes the buffers again and sends the block in force whole.
    core.PushRenderState(RS_ALPHA, 0, 0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f, 0xFFFFFFFF, 0, 5, 6);
    device.ClearCalls();
    core.RestoreDeviceResources();
    EXPECT_THAT(Take(), ElementsAre("InvalidateDeviceCache"));
    EXPECT_EQ(device.CallsStartingWith("SetRenderState(").size(), 17u) << "every state the block drives";
    EXPECT_EQ(device.CallsStartingWith("CreateVertexBuffer(").size(), 16u);
    EXPECT_NE(core.GetDynamicIndexBuffer(0), nullptr);
}

TEST_F(RenderCoreDeviceTest, ScenesAndFramesRunTheirStepsInOrder)
{
    testkit::TempDir dir;
    PerformanceMonitor monitor(nullptr, dir.File("performance.txt").c_str());
    // Made before the scene begins, so that BeginScene can find it by name and take it as the draw
    // light.
    Light* interiorLight = lights.GetLight(InternedName("global_interior"), true);
    core.SetDevice(&device);
    journal.clear();
    device.ClearCalls();

    EXPECT_TRUE(core.BeginScene());
    EXPECT_THAT(Take(), ElementsAre("GetMaterial debug_texture"));
    // Clear flag 1 is the colour target and 2 the depth buffer, so 3 clears both, and it does so
    // before the scene is opened.
    EXPECT_THAT(device.Calls(), ElementsAre("Clear(3, 0xff6574d5, 1, 0)", "BeginScene()"));
    EXPECT_EQ(core.GetDrawLight(), interiorLight);
    EXPECT_TRUE(core.InScene());
    // A matrix is skipped when its pointer equals the last one, so the remembered pointer is
    // dropped here; otherwise a matrix reused from the last scene would not be sent.
    EXPECT_EQ(core.GetWorldTransform(), nullptr) << "the world matrix is sent again in the new scene";

    device.ClearCalls();
    EXPECT_TRUE(core.EndScene());
    EXPECT_THAT(Take(), ElementsAre("Flush", "FlushSorted", "Shadows"));
    EXPECT_THAT(device.Calls(), ElementsAre("EndScene()"));
    EXPECT_FALSE(core.InScene());

    RenderCounters::primitives = 12;
    RenderCounters::uploads = 3;
    // One frame past the sweep interval, so that this EndFrame is due to sweep the vertex data.
    const int32_t frame = RenderCounters::frame =
        vertexData.GetLastSweep() + VertexBufferManager::kSweepInterval + 1;
    EXPECT_TRUE(core.EndFrame());
    EXPECT_THAT(Take(), ElementsAre("ResetBatchCounter", "ResetMatrixRing", "OnFrame"));
    EXPECT_EQ(vertexData.GetLastSweep(), frame) << "the vertex-data sweep runs before the counter advances";
    EXPECT_EQ(RenderCounters::frame, frame + 1);
    // The finished frame's count is kept as the previous one before the running counter goes back
    // to zero.
    EXPECT_EQ(RenderCounters::previousPrimitives, 12);
    EXPECT_EQ(RenderCounters::primitives, 0);
    EXPECT_EQ(RenderCounters::uploads, 0);
    EXPECT_EQ(monitor.GetLogThreshold(), 15.0f);
    EXPECT_TRUE(monitor.GetFlags() & PerformanceMonitor::kMonitoring);

    // Only the first frame configures the monitor; the next scene finds its lights and material known.
    monitor.SetLogThreshold(30);
    // EndFrame passes on what the application's frame call returns.
    application.frameResult = false;
    EXPECT_FALSE(core.EndFrame());
    EXPECT_EQ(monitor.GetLogThreshold(), 30.0f);
    Take();
    core.BeginScene();
    EXPECT_THAT(Take(), ::testing::IsEmpty());

    // A reset in the middle of a scene ends it on the device and reopens it on the new one.
    device.ClearCalls();
    // The core is still in a scene from the BeginScene above. The scene must be closed before the
    // buffers are released, so EndScene is the device's first call, and it comes once.
    core.ReleaseDeviceResources();
    ASSERT_FALSE(device.Calls().empty());
    EXPECT_EQ(device.Calls().front(), "EndScene()");
    EXPECT_EQ(device.CallsStartingWith("EndScene(").size(), 1u);
    platform::RecordingDevice replacement;
    core.SetDeviceAndResume(&replacement);
    EXPECT_TRUE(replacement.InScene());
    core.EndScene();

    core.SetRenderApp(nullptr);
    EXPECT_FALSE(core.EndFrame());
    EXPECT_FALSE(core.OnStartup(0));
}

TEST(RenderCoreFrameTest, WithoutNeighboursOrDeviceTheFrameStillCounts)
{
    RenderCore core;
    const int32_t frame = RenderCounters::frame;
    EXPECT_TRUE(core.BeginScene());
    EXPECT_TRUE(core.EndScene());
    // Without an application to run, EndFrame answers false, yet it still advances the frame
    // counter.
    EXPECT_FALSE(core.EndFrame());
    EXPECT_EQ(RenderCounters::frame, frame + 1);
    EXPECT_EQ(core.GetAvailableTextureMemory(), 0u);
}

TEST(RenderCoreGammaTest, TheRampScalesAndClampsEachChannel)
{
    platform::RecordingDevice device;
    RenderCore core;
    core.SetDevice(&device);
    // Each entry is (index + offset) * scale, limited to 0 to 65535. With offset 10 and scale 100,
    // entry 0 is 1000; with offset -10, entry 5 would be -5 * 256 and becomes 0. At gamma 1, entry
    // 255 with scale 256 is 65280. At gamma 2 the same entry exceeds 65535 and is cut off there.
    const struct {
        float gamma, offset, red, green, blue;
        int index;
        uint16_t r, g, b;
    } cases[] = {
        {1.0f, 0.0f, 256.0f, 128.0f, 0.0f, 255, 65280, 32640, 0},
        {2.0f, 0.0f, 256.0f, 1.0f, 1.0f, 255, 65535, 361, 361}, // round(sqrt(2) 255) = 361
        {1.0f, -10.0f, 256.0f, 256.0f, 256.0f, 5, 0, 0, 0},
        {1.0f, 10.0f, 100.0f, -1.0f, 1.0f, 0, 1000, 0, 10},
    };
    for (const auto& c : cases) {
        core.SetGammaRamp(c.gamma, c.offset, c.red, c.green, c.blue);
        platform::GammaRamp ramp;
        device.GetGammaRamp(ramp);
        EXPECT_EQ(ramp.red[c.index], c.r) << c.gamma << " " << c.offset;
        EXPECT_EQ(ramp.green[c.index], c.g) << c.gamma << " " << c.offset;
        EXPECT_EQ(ramp.blue[c.index], c.b) << c.gamma << " " << c.offset;
    }
}

TEST(RenderCoreLightTest, LightsAreUploadedCameraRelative)
{
    platform::RecordingDevice device;
    RenderCore core;
    core.SetDevice(&device);
    core.SetCamera(100, 200, 10, 100, 210, 10, 0, 0, 1);
    Light sun;
    sun.type = Light::kPoint;
    sun.position = {110, 200, 10};
    sun.direction = {0, 0, -1};
    sun.diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
    const Vector3d offset{0, 0, 1};
    // The offset is added after the camera is taken away: (110, 200, 10) - (100, 200, 10) + (0, 0,
    // 1) = (10, 0, 1).
    core.ApplyLightSet(0, &sun, &offset);
    platform::Light sent;
    bool enabled = false;
    device.GetLight(0, sent);
    device.GetLightEnable(0, enabled);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(sent.type, platform::LightType::Point);
    EXPECT_EQ(sent.position, (platform::GfxVector3{10, 0, 1}));
    EXPECT_EQ(sent.diffuse, (platform::ColorValue{0.5f, 0.25f, 1.0f, 1.0f}));
    EXPECT_EQ(core.GetSunDirection().z, -1.0f);

    // A local light is placed by its matrix, its colours scaled by its intensity.
    Light lamp;
    lamp.type = Light::kSpot;
    lamp.position = {1, 0, 0};
    lamp.direction = {1, 0, 0};
    lamp.intensity = 0.5f;
    Matrix placement;
    // A quarter turn about z takes +x to +y. The lamp's (1, 0, 0) becomes (0, 1, 0), the placement
    // moves it to (100, 206, 10), and less the camera that is (0, 6, 0). The direction is turned
    // but not moved, which gives (0, 1, 0).
    placement.SetRotationFromAxisAngle(kQuarterTurn, 0, 0, 1);
    placement.m[3][0] = 100.0f;
    placement.m[3][1] = 205.0f;
    placement.m[3][2] = 10.0f;
    core.SetLocalLight(2, &lamp, placement);
    device.GetLight(2, sent);
    EXPECT_NEAR(sent.position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(sent.position.y, 6.0f, 1e-5f);
    EXPECT_NEAR(sent.direction.y, 1.0f, 1e-5f);
    // Intensity scales red, green and blue; alpha stays at 1.
    EXPECT_EQ(sent.diffuse, (platform::ColorValue{0.5f, 0.5f, 0.5f, 1.0f}));
    core.DisableLight(2);
    device.GetLightEnable(2, enabled);
    EXPECT_FALSE(enabled);
    // The call is ignored for slot 0, so the global light stays on.
    core.DisableLight(0);
    device.GetLightEnable(0, enabled);
    EXPECT_TRUE(enabled) << "slot 0 belongs to the global light";
}

TEST(RenderCoreLightTest, TheGlobalLightIsMadeWhenMissingAndGivesItsFog)
{
    EngineCommandParser parser;
    LightFactory lights;
    RenderCore core;
    EXPECT_EQ(core.GetGlobalLightName(), InternedName("global_light"));

    // Starting values unlike any expected result, so that each output the call writes can be seen.
    uint32_t colour = 1;
    float yon = 2, start = 3, end = 4;
    // With no global light the call answers false but still fills in usable defaults.
    EXPECT_FALSE(core.GetGlobalLightFog(colour, yon, start, end));
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_EQ(yon, 8192.0f);
    EXPECT_EQ(start, 0.1f);
    EXPECT_EQ(end, 1.0f);

    core.SetGlobalLight(InternedName("dusk"));
    ASSERT_NE(core.GetGlobalLight(), nullptr);
    // The false asks the factory not to create the light, so finding it shows that SetGlobalLight
    // made it there.
    EXPECT_EQ(core.GetGlobalLight(), lights.GetLight(InternedName("dusk"), false));
    Light& dusk = *core.GetGlobalLight();
    dusk.fogColor = 0xFF203040;
    dusk.yon = 900.0f;
    EXPECT_TRUE(core.GetGlobalLightFog(colour, yon, start, end));
    EXPECT_EQ(colour, 0xFF203040u);
    EXPECT_EQ(yon, 900.0f);
    // These come from the light itself and differ from the 0.1 and 1.0 given when there is none.
    EXPECT_EQ(start, 0.2f);
    EXPECT_EQ(end, 0.8f);

    // A global light of this type also gives false, but here the outputs keep what the caller had
    // in them, unlike the case of no light at all. Callers cannot rely on defaults after every
    // false.
    dusk.type = Light::kPoint;
    colour = 7;
    EXPECT_FALSE(core.GetGlobalLightFog(colour, yon, start, end));
    EXPECT_EQ(colour, 7u) << "untouched";
}

TEST(RenderCoreKeyTest, TheBarKeyTogglesThePerformanceDisplay)
{
    testkit::TempDir dir;
    PerformanceMonitor monitor(nullptr, dir.File("performance.txt").c_str());
    RenderCore core;
    core.OnKey('a');
    EXPECT_FALSE(monitor.GetFlags() & PerformanceMonitor::kLoggingEnabled);
    core.OnKey('|');
    EXPECT_TRUE(monitor.GetFlags() & PerformanceMonitor::kLoggingEnabled);
    core.OnKey('|');
    EXPECT_FALSE(monitor.GetFlags() & PerformanceMonitor::kLoggingEnabled);
}

TEST(RenderCoreClockTest, TheEngineClockSumsFrameTimes)
{
    RenderCore core;
    for (int i = 0; i < 3; ++i)
        core.SetFrameTime(0.016f);
    EXPECT_NEAR(core.GetEngineTime(), 0.048f, 1e-6f);
    EXPECT_EQ(core.GetEngineTimeMs(), 48);
    // The frame time is the last value set, while the engine time is the sum of all three: 3 * 16
    // ms = 48 ms.
    EXPECT_EQ(core.GetFrameTime(), 0.016f);
}

TEST(RenderCoreClearTest, ClearsAndStageSwitchesReachTheDevice)
{
    platform::RecordingDevice device;
    RenderCore core;
    core.SetDevice(&device);
    device.ClearCalls();
    core.ClearTarget(0xFF000000);
    core.ClearDepth();
    core.ClearToFog();
    core.ClearTextureStage(1);
    EXPECT_THAT(device.Calls(), ElementsAre("Clear(1, 0xff000000, 1, 0)", "Clear(2, 0x00000000, 1, 0)",
                                            "Clear(1, 0xff6574d5, 1, 0)", "SetTexture(1, null)"));
    device.ClearCalls();
    // Sharpened first, so that the zero bias and linear filter read back below show the reset at
    // work. The two calls together make eight device calls.
    core.SetMipmapBiasSharp();
    core.ResetMipmapBias();
    uint32_t bias = 0, filter = 0;
    device.GetTextureStageState(1, platform::StageStateId::MipMapLodBias, bias);
    device.GetTextureStageState(1, platform::StageStateId::MagFilter, filter);
    EXPECT_EQ(bias, platform::FloatBits(0.0f));
    EXPECT_EQ(filter, uint32_t(platform::kFilterLinear));
    EXPECT_EQ(device.Calls().size(), 8u);
}

} // namespace
