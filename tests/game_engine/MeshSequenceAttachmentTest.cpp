// Mesh sequences of saved slab systems hung on each other: a ray reaching only an attached child, children
// ignored or refused with everything hung on them, the decal box in the root's space, and surface effects
// started, advanced at the draws and cancelled by hand or by a change of attachment.
#include "game_engine/anim/MeshSequence.h"
#include "game_engine/effects/SurfaceEffects.h"
#include "game_engine/mesh/LodCurveFactory.h"
#include "game_engine/mesh/MeshSequenceFactory.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "game_engine/spatial/RaytraceTask.h"

#include "MeshTestKit.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using namespace meshtest;

// Refuses the ids it is given.
class RefusingReceiver final : public RaytraceCallback {
public:
    void OnRaytraceDone(bool, RaytraceTask&) override {}
    // The id is recorded before the answer is given, so the list shows refused ids too, in the
    // order they were asked about.
    bool AcceptHit(int32_t guid, const Vector3d&, RaytraceTask&) override
    {
        asked.push_back(guid);
        return !refused.count(guid);
    }
    std::set<int32_t> refused;
    std::vector<int32_t> asked;
};

class TriangleCollector final : public GeometryCallback {
public:
    void OnModelTriangle(Material*, const Vector3d& a, const Vector3d&, const Vector3d&,
                         const Matrix* transform, MeshSequence*) override
    {
        // The counter is inherited, and it is the receiver that raises it, once for each triangle
        // offered. Only the first corner is kept, which is enough to tell which space the triangle
        // is in.
        ++offeredCount;
        corners.push_back(a);
        // The pointer is stored, not the matrix, and the test reads through it after the gathering
        // has returned, so the matrix has to outlive that call.
        transforms.push_back(transform);
    }
    std::vector<Vector3d> corners;
    std::vector<const Matrix*> transforms;
};

class MeshSequenceAttachmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The installed factory is remembered so that TearDown can put it back. GoogleTest runs
        // TearDown before the fixture's members are destroyed, so the global never points at a
        // dead factory.
        previousFactory = MeshSequenceFactory::Install(&factory);
        // A 4 x 4 square at height 0, saved with its triangle tree.
        MeshSystem* built = world.Create("slab");
        const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(4, 0, 0), c = Unlit(0, 4, 0), d = Unlit(4, 4, 0);
        built->AddTri("Top", "Steel", VertexFormat::kUnlit, &a, &b, &c);
        built->AddTri("Top", "Steel", VertexFormat::kUnlit, &c, &b, &d);
        ASSERT_TRUE(built->Save(true));
    }
    void TearDown() override { MeshSequenceFactory::Install(previousFactory); }

    // A slab sequence with its corner at the position.
    MeshSequence* Slab(int32_t id, const Vector3d& position)
    {
        // Creation can yield null, which is passed on as it is; the tests assert on the result
        // before using it.
        MeshSequence* sequence = factory.CreateMeshSequence(id, InternedName("slab"));
        if (sequence)
            sequence->SetPos(0, position);
        return sequence;
    }
    // A vertical ray through (x, y).
    static RaytraceTask Down(float x, float y)
    {
        // The ray runs from height 5 to -5 and so crosses a slab lying at height 0 halfway, if (x,
        // y) is over its square.
        RaytraceTask task;
        task.Begin({x, y, 5.0f}, {x, y, -5.0f}, kRaytraceObjects);
        return task;
    }

    // Members are destroyed in reverse order, so the factory goes before the world that holds the
    // systems and materials its sequences use. Keep the world first.
    MeshWorld world;
    LodCurveFactory curves;
    MeshSequenceFactory factory;
    MeshSequenceFactory* previousFactory = nullptr;
};

bool Translucent(MeshSequence& sequence)
{
    // A sequence without a custom material counts as opaque, so the null test must come before the
    // mask is read.
    const CustomMaterial* custom = sequence.GetCustomMaterial(false);
    return custom && (custom->setMask & RS_ALPHA);
}

TEST_F(MeshSequenceAttachmentTest, ARayMeetingOnlyAChildReportsTheChild)
{
    // The hull covers x 100 to 104 and the turret x 0 to 4. Attaching this way leaves the turret
    // where it stood, so a ray can meet either one without touching the other.
    MeshSequence* hull = Slab(-1, {100, 0, 0});
    MeshSequence* turret = Slab(-2, {0, 0, 0});
    ASSERT_TRUE(hull && turret);
    ASSERT_TRUE(turret->Attach(hull, InternedName("null"), 0, false));

    RaytraceTask onHull = Down(101, 1);
    EXPECT_TRUE(hull->RayTest(onHull));
    EXPECT_EQ(onHull.hitInstance, hull->GetHandle());
    EXPECT_EQ(onHull.hitSequence, 0) << "the sequence itself was hit";

    // A hit on a child fills both fields: hitSequence with the child's id and hitInstance with its
    // handle. For a hit on the sequence being tested, hitSequence stays 0.
    RaytraceTask onTurret = Down(1, 1);
    ASSERT_TRUE(hull->RayTest(onTurret));
    EXPECT_EQ(onTurret.hitSequence, -2);
    EXPECT_EQ(onTurret.hitInstance, turret->GetHandle());
    EXPECT_NEAR(onTurret.hitPoint.z, 0.0f, 1e-5f);

    // At x 50 the ray falls into the gap between the two squares, so being attached alone does not
    // produce a hit.
    RaytraceTask beside = Down(50, 1);
    EXPECT_FALSE(hull->RayTest(beside));
}

TEST_F(MeshSequenceAttachmentTest, IgnoredOrRefusedChildrenAreNotTestedNorAnythingOnThem)
{
    // The three squares start at x 100, 0 and 10, so the rays at x 11 can meet only the gunner,
    // two levels below the hull.
    MeshSequence* hull = Slab(-1, {100, 0, 0});
    MeshSequence* turret = Slab(-2, {0, 0, 0});
    MeshSequence* gunner = Slab(-3, {10, 0, 0});
    ASSERT_TRUE(hull && turret && gunner);
    ASSERT_TRUE(turret->Attach(hull, InternedName("null"), 0, false));
    ASSERT_TRUE(gunner->Attach(turret, InternedName("null"), 0, false));

    RaytraceTask onGunner = Down(11, 1);
    ASSERT_TRUE(hull->RayTest(onGunner));
    // The two fields part ways on a deeper chain: hitSequence names the hull's direct child on the
    // way down, while hitInstance names what was really struck. Code that wants the struck object
    // has to use the instance.
    EXPECT_EQ(onGunner.hitSequence, -2) << "each level reports its own child; the top call reports last";
    EXPECT_EQ(onGunner.hitInstance, gunner->GetHandle());

    RefusingReceiver receiver;
    // The ray does not touch the turret, yet refusing it hides the gunner. The question is
    // therefore asked before going down into a child, and a refusal ends that whole branch.
    receiver.refused = {-2};
    RaytraceTask refused = Down(11, 1);
    refused.receiver = &receiver;
    EXPECT_FALSE(hull->RayTest(refused));
    EXPECT_EQ(receiver.asked, std::vector<int32_t>{-2}) << "the gunner is never asked about";
    EXPECT_EQ(refused.hitCount, 0);

    RaytraceTask ignored = Down(11, 1);
    // The ignored id cuts off the branch in the same way, with no receiver set.
    ignored.ignoreGuid = -2;
    EXPECT_FALSE(hull->RayTest(ignored));
}

TEST_F(MeshSequenceAttachmentTest, DecalTrianglesAreGatheredAroundThePointInRootSpace)
{
    MeshSequence* slab = Slab(-1, {10, 20, 0});
    ASSERT_NE(slab, nullptr);
    AABB offsets;
    offsets.minimum = {-0.5f, -0.5f, -0.5f};
    offsets.maximum = {0.5f, 0.5f, 0.5f};

    TriangleCollector near;
    // The point is in world space: less the slab's position (10, 20, 0), it becomes (1, 1, 0), and
    // the box covers 0.5 to 1.5 in x and y. Corners in world space would have x from 10 to 14, so
    // the limit of 4 tells the two spaces apart.
    slab->CollectDecalTriangles(near, {11, 21, 0}, offsets);
    ASSERT_FALSE(near.corners.empty());
    for (size_t i = 0; i < near.corners.size(); ++i) {
        EXPECT_LE(near.corners[i].x, 4.0f) << "corners stay in the root's space";
        ASSERT_NE(near.transforms[i], nullptr);
        // Row 3 of the matrix holds the translation, and 10 is the slab's x.
        EXPECT_EQ(near.transforms[i]->m[3][0], 10.0f) << "with the root's placement beside them";
    }

    TriangleCollector far;
    // In the root's space this point has x 20, so the box begins at 19.5, far beyond the edge at
    // 4.
    slab->CollectDecalTriangles(far, {30, 21, 0}, offsets);
    EXPECT_TRUE(far.corners.empty());

    TriangleCollector full;
    // The point and box are those that gave triangles above, so the limit of 0 alone keeps this
    // collector empty.
    full.primitiveLimit = 0;
    slab->CollectDecalTriangles(full, {11, 21, 0}, offsets);
    EXPECT_TRUE(full.corners.empty());
}

TEST_F(MeshSequenceAttachmentTest, AlphaChangesStartOnlyTowardsANewTargetAndRunAtTheDraws)
{
    RenderCore core;
    MeshSequence* slab = Slab(-1, {0, 0, 0});
    ASSERT_NE(slab, nullptr);
    EXPECT_FALSE(slab->SurfaceEffectAlphaChange(255, 1.0f, 0, 0, 0)) << "already opaque";
    EXPECT_EQ(slab->GetSurfaceEffects().flags, 0u);

    ASSERT_TRUE(slab->SurfaceEffectAlphaChange(0, 1.0f, 0, 0, 0));
    // The refused call leaves the running fade alone: its 2 seconds do not replace the 1 second
    // already set, as the value after the first draw shows.
    EXPECT_FALSE(slab->SurfaceEffectAlphaChange(0, 2.0f, 0, 0, 0)) << "already fading there";
    SurfaceEffects& effects = slab->GetSurfaceEffects();
    // Each draw stands for a new frame: the frame time is set and the frame counter raised before
    // rendering. Half a second takes off 128, and 255 - 128 = 127.
    core.SetFrameTime(0.5f);
    ++RenderCounters::frame;
    slab->RenderMeshSequence(0.5f, {0, 0, 10});
    EXPECT_EQ(effects.alphaFade.current, 127) << "256 units a second from 255";
    EXPECT_TRUE(Translucent(*slab));
    // A full second would take 256 from the 127 that are left, so the value has to stop at the
    // target instead of going below zero.
    core.SetFrameTime(1.0f);
    ++RenderCounters::frame;
    slab->RenderMeshSequence(1.0f, {0, 0, 10});
    EXPECT_EQ(effects.alphaFade.current, 0);
    EXPECT_FALSE(effects.flags & SurfaceEffects::kAlphaChange) << "ended at its target";

    // The same call was refused at the start of the test. It is accepted now because the
    // comparison is with the present alpha of 0.
    EXPECT_TRUE(slab->SurfaceEffectAlphaChange(255, 1.0f, 0, 0, 0)) << "back from the alpha it reached";
}

// The texture-factor alpha of the sequence's second pass; -1 without a second-pass material.
int32_t SecondPassAlpha(MeshSequence& sequence)
{
    // The alpha is the top byte of the factor: 0xC8123456 shifted down by 24 bits is 0xC8, or 200.
    // Absence is reported as -1 because 0 is a possible alpha during a fade.
    const CustomMaterial* custom = sequence.GetCustomMaterial(false);
    if (!custom || !(custom->options & CustomMaterial::kColorSecondMaterial) || !custom->color)
        return -1;
    return int32_t(custom->color->tFactor >> 24);
}

TEST_F(MeshSequenceAttachmentTest, SecondPassChangesFadeInHoldAndFadeOutAtTheDraws)
{
    RenderCore core;
    MeshSequence* hull = Slab(-1, {100, 0, 0});
    MeshSequence* turret = Slab(-2, {0, 0, 0});
    ASSERT_TRUE(hull && turret);
    ASSERT_TRUE(turret->Attach(hull, InternedName("null"), 0, false));
    Material overlay;
    // Only the hull is drawn. The turret's effect moves on because drawing the hull reaches its
    // children, so both must show the same alpha after each step.
    const auto draw = [&](float dt) {
        core.SetFrameTime(dt);
        ++RenderCounters::frame;
        hull->RenderMeshSequence(dt, {0, 0, 10});
    };

    // One second each, at alpha 200 (0xC8), on the hull and its turret.
    EXPECT_TRUE(hull->SurfaceEffectSecondPassChange(&overlay, 0xC8123456, 1.0f, 1.0f, 1.0f, 1));
    EXPECT_EQ(SecondPassAlpha(*hull), -1) << "the material goes on at the first draw";
    // The running times are 0.5, 1, 1.75, 2, 2.5, 2.75 and 3 seconds. The alpha climbs to 200
    // during the first second, holds through the next, and falls during the third: 100 at 2.5, 50
    // at 2.75. At 3 seconds the material comes off, hence -1 and not 0.
    const struct {
        float dt;
        int32_t alpha;
    } timeline[] = {{0.5f, 100}, {0.5f, 200}, {0.75f, 200}, {0.25f, 200},
                    {0.5f, 100}, {0.25f, 50}, {0.25f, -1}};
    float now = 0.0f;
    for (const auto& step : timeline) {
        draw(step.dt);
        now += step.dt;
        EXPECT_EQ(SecondPassAlpha(*hull), step.alpha) << now << " s";
        EXPECT_EQ(SecondPassAlpha(*turret), step.alpha) << "the child at " << now << " s";
    }
    EXPECT_EQ(hull->GetCustomMaterial(false)->color->tFactor & 0xFFFFFF, 0x123456u) << "the colour stays";
    EXPECT_EQ(hull->GetSurfaceEffects().flags, 0u);

    // Zero times: the first draw takes the material off again.
    hull->SurfaceEffectSecondPassChange(&overlay, 0xFFFFFFFF, 0.0f, 0.0f, 0.0f, 0);
    // The material is put on by hand so that there is something to take off; without this the -1
    // after the draw would be true from the outset.
    hull->SetSecondPassMaterial(&overlay, false);
    draw(0.0f);
    EXPECT_EQ(SecondPassAlpha(*hull), -1);
    EXPECT_EQ(hull->GetSurfaceEffects().flags, 0u);
    draw(0.5f);
    EXPECT_EQ(SecondPassAlpha(*hull), -1) << "nothing runs any more";

    // A change started again begins from its start; a fade runs beside it.
    hull->SurfaceEffectSecondPassChange(&overlay, 0xFF000000, 2.0f, 0.0f, 2.0f, 0);
    draw(1.0f);
    // Half of the two-second fade gives 127.5, which rounds to 128.
    EXPECT_EQ(SecondPassAlpha(*hull), 128);
    hull->SurfaceEffectSecondPassChange(&overlay, 0xFF000000, 2.0f, 0.0f, 2.0f, 0);
    ASSERT_TRUE(hull->SurfaceEffectAlphaChange(0, 1.0f, 0, 0, 0));
    draw(0.5f);
    // Half a second into the restarted fade is a quarter of 255, 63.75, rounded to 64. Had the
    // change gone on from its first second, it would stand near 191.
    EXPECT_EQ(SecondPassAlpha(*hull), 64);
    EXPECT_EQ(hull->GetSurfaceEffects().alphaFade.current, 127);
    EXPECT_EQ(hull->GetSurfaceEffects().flags,
              SurfaceEffects::kAlphaChange | SurfaceEffects::kSecondPassChange);
}

TEST_F(MeshSequenceAttachmentTest, CancellingAndReattachingEndTheRunningEffects)
{
    MeshSequence* hull = Slab(-1, {100, 0, 0});
    MeshSequence* turret = Slab(-2, {0, 0, 0});
    MeshSequence* gunner = Slab(-3, {10, 0, 0});
    ASSERT_TRUE(hull && turret && gunner);
    Material overlay;

    // Cancelling must not create a custom material on a sequence that never had one.
    turret->CancelSurfaceEffects(true);
    EXPECT_EQ(turret->GetCustomMaterial(false), nullptr) << "nothing running, nothing changed";
    EXPECT_EQ(turret->GetSurfaceEffects().flags, 0u);

    ASSERT_TRUE(turret->SurfaceEffectAlphaChange(0, 1.0f, 0, 0, 1));
    // No draw happens in this part, so the alpha and the second-pass material are set by hand to
    // give the cancel something to undo. The custom material itself remains afterwards; only its
    // settings are reset.
    turret->SetAlpha(100, 0, 0, false);
    turret->SurfaceEffectSecondPassChange(&overlay, 0xFFFFFFFF, 1.0f, 1.0f, 1.0f, 0);
    turret->SetSecondPassMaterial(&overlay, false);
    turret->CancelSurfaceEffects(false);
    EXPECT_FALSE(Translucent(*turret)) << "opaque again";
    EXPECT_FALSE(turret->GetCustomMaterial(false)->options & CustomMaterial::kColorSecondMaterial);
    EXPECT_EQ(turret->GetSurfaceEffects().flags, 0u);

    ASSERT_TRUE(turret->Attach(hull, InternedName("null"), 0, false));
    ASSERT_TRUE(gunner->Attach(turret, InternedName("null"), 0, false));
    // The effects start after both attachments, because attaching ends whatever is running and
    // would clear them too early.
    ASSERT_TRUE(turret->SurfaceEffectAlphaChange(0, 1.0f, 0, 0, 0));
    ASSERT_TRUE(gunner->SurfaceEffectAlphaChange(0, 1.0f, 0, 0, 0));
    turret->DetachSequence();
    EXPECT_EQ(turret->GetSurfaceEffects().flags, 0u) << "detaching ends its own";
    EXPECT_EQ(gunner->GetSurfaceEffects().flags, 0u) << "and its children's";

    ASSERT_TRUE(turret->Attach(hull, InternedName("null"), 0, false));
    ASSERT_TRUE(turret->SurfaceEffectAlphaChange(0, 1.0f, 0, 0, 0));
    // The parent is the same as before, so even an attachment that changes nothing in the chain
    // ends the effect.
    ASSERT_TRUE(turret->Attach(hull, InternedName("null"), 0, false));
    EXPECT_EQ(turret->GetSurfaceEffects().flags, 0u) << "attaching again ends them too";
}

} // namespace
