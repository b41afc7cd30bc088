// A mesh sequence drawn on the GL device and read back: a two-bone skinned strip posed with a bone rotation
// covers what a double-precision reference of its corners predicts, and a rigid mesh bound to the turned
// bone follows it; a hidden material draws nothing, the skeleton view lights its joints, a shadow caster
// fills its texture, and a sequence at alpha 128 blends half over the background.
#include "game_engine/anim/MeshSequence.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/MeshSequenceFactory.h"
#include "game_engine/mesh/Skeleton.h"
#include "game_engine/render/EngineMeshRender.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/render/Texture.h"
#include "game_engine/render/TextureStage.h"

#include "platform/gfx/GfxResource.h"
#include "testkit/GlRenderCore.h"
#include "testkit/GlEngineFrame.h"
#include "testkit/GlTestDevice.h"

#include "MeshTestKit.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

using namespace meshtest;
using testkit::kSize;

constexpr uint32_t kRed = 0xFFFF0000;

// Points in the plane y = 10, as (x, z).
struct Point2 {
    double x, z;
};

// How far p lies inside the triangle (the smallest distance to its edges), negative outside.
double Inside(const Point2& p, const std::array<Point2, 3>& t)
{
    const double area = (t[1].x - t[0].x) * (t[2].z - t[0].z) - (t[2].x - t[0].x) * (t[1].z - t[0].z);
    const double sign = area < 0 ? -1.0 : 1.0;
    double nearest = 1e9;
    for (int i = 0; i < 3; ++i) {
        const Point2& a = t[size_t(i)];
        const Point2& b = t[size_t((i + 1) % 3)];
        const double length = std::hypot(b.x - a.x, b.z - a.z);
        const double d = sign * ((b.x - a.x) * (p.z - a.z) - (p.x - a.x) * (b.z - a.z)) / length;
        nearest = std::min(nearest, d);
    }
    return nearest;
}

class MeshSequenceGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = testkit::MakeGlDevice();
        ASSERT_TRUE(device);
        core = testkit::MakeGlRenderCore(*device);
        previousQueue = MeshRender::Install(&queue);
        previousMaker = DynamicBatchMaker::Install(&maker);
        previousFactory = MeshSequenceFactory::Install(&factory);
    }
    void TearDown() override
    {
        MeshSequenceFactory::Install(previousFactory);
        DynamicBatchMaker::Install(previousMaker);
        MeshRender::Install(previousQueue);
    }

    // Draws the sequence in a scene with vertex colours straight through and reads the frame back.
    void Draw(MeshSequence& sequence)
    {
        ++RenderCounters::frame;
        core->BeginScene();
        testkit::PushVertexColourState(*core, *device, run);
        sequence.RenderMeshSequence(0.016f, {0, 0, 0});
        core->RenderDebugWire(0.016f);
        core->EndScene();
        core->PopRenderState();
        testkit::ReadFront(*device, run);
        ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    }
    uint32_t PixelAt(const Point2& p)
    {
        ProjectedPoint projected;
        bool visible = false;
        core->ProjectToScreen({float(p.x), 10.0f, float(p.z)}, projected, visible);
        return run.At(uint32_t(projected.x), uint32_t(projected.y));
    }

    // A sequence of "crane": the strip runs along x from -6 to 6, 4 high; the right end (x = 6) rides on the
    // arm, whose joint is at the origin. The flag, a red square beside the arm's end, is bound to the arm.
    MeshSequence* Crane()
    {
        MeshSystem* built = world.Create("crane");
        const float columns[3] = {-6.0f, 0.0f, 6.0f};
        DeformVertex v[3][2] = {};
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 2; ++r) {
                DeformVertex& vertex = v[c][r];
                vertex.x = columns[c];
                vertex.z = r == 0 ? -2.0f : 2.0f;
                vertex.ny = -1.0f;
                vertex.firstBone = vertex.secondBone = c == 2 ? 1 : 0;
                vertex.weight = 1.0f;
            }
        for (int c = 0; c < 2; ++c) {
            EXPECT_TRUE(
                built->AddTri("Strip", "Skin", VertexFormat::kDeform, &v[c][1], &v[c][0], &v[c + 1][1]));
            EXPECT_TRUE(
                built->AddTri("Strip", "Skin", VertexFormat::kDeform, &v[c + 1][1], &v[c][0], &v[c + 1][0]));
        }
        const LitVertex a = Lit(4, 0, 4.5f, kRed), b = Lit(6, 0, 4.5f, kRed), c = Lit(4, 0, 2.5f, kRed),
                        d = Lit(6, 0, 2.5f, kRed);
        EXPECT_TRUE(built->AddTri("Flag", "Paint", VertexFormat::kLit, &a, &c, &b));
        EXPECT_TRUE(built->AddTri("Flag", "Paint", VertexFormat::kLit, &b, &c, &d));
        SkeletonBone bones[2];
        bones[0].name = InternedName("bip01");
        bones[1].name = InternedName("bip01_arm");
        bones[1].parent = 0;
        for (SkeletonBone& bone : bones)
            bone.key.rotation = {0, 0, 0, 1};
        auto* skeleton = world.memory.New<Skeleton>("Bip01", bones, 2);
        skeleton->entries = {{InternedName("strip"), 0, -1, nullptr}, {InternedName("flag"), 0, 1, nullptr}};
        built->AddSkeleton(skeleton);
        EXPECT_TRUE(built->Save(false));

        return factory.CreateMeshSequence(0, InternedName("crane"));
    }

    // The sections leave the renderer's buffers before the renderer goes.
    MeshWorld world;
    std::unique_ptr<platform::GlDevice> device;
    std::unique_ptr<RenderCore> core;
    EngineMeshRender queue;
    MeshRender* previousQueue = nullptr;
    DynamicMeshUnlitVertexMaker maker;
    DynamicBatchMaker* previousMaker = nullptr;
    MeshSequenceFactory factory;
    MeshSequenceFactory* previousFactory = nullptr;
    testkit::Run run;
};

TEST_F(MeshSequenceGlTest, ATurnedBoneCarriesItsVerticesAndItsRigidMesh)
{
    MeshSequence* crane = Crane();
    ASSERT_NE(crane, nullptr);
    crane->SetPos(0, {0, 10, 0});
    crane->SetRot(1, 0, 4096, 0); // a quarter turn about y
    Draw(*crane);

    // The reference: the arm's quarter turn about y takes (x, z) to (z, -x) for row vectors; everything then
    // moves 10 along y.
    const double angle = 3.14159265358979323846 / 2.0;
    const double s = std::sin(angle / 2), w = std::cos(angle / 2);
    const double row0[2] = {1 - 2 * s * s, -2 * s * w}; // (x, z) parts of rows 0 and 2
    const double row2[2] = {2 * s * w, 1 - 2 * s * s};
    auto arm = [&](double x, double z) {
        return Point2{x * row0[0] + z * row2[0], x * row0[1] + z * row2[1]};
    };
    const Point2 p[3][2] = {{{-6, -2}, {-6, 2}}, {{0, -2}, {0, 2}}, {arm(6, -2), arm(6, 2)}};
    std::vector<std::array<Point2, 3>> drawn;
    for (int col = 0; col < 2; ++col) {
        drawn.push_back({p[col][1], p[col][0], p[col + 1][1]});
        drawn.push_back({p[col + 1][1], p[col][0], p[col + 1][0]});
    }
    drawn.push_back({arm(4, 4.5), arm(4, 2.5), arm(6, 4.5)});
    drawn.push_back({arm(6, 4.5), arm(4, 2.5), arm(6, 2.5)});
    const uint32_t background = RenderCore::kDefaultClearColor;
    int covered = 0, clear = 0;
    for (double x = -9; x <= 9; x += 0.25)
        for (double z = -9; z <= 9; z += 0.25) {
            double inside = -1e9;
            for (const auto& triangle : drawn)
                inside = std::max(inside, Inside({x, z}, triangle));
            const Point2 at{x, z};
            // Half a unit is more than a pixel and a half here: the edges themselves are not judged.
            if (inside > 0.5) {
                EXPECT_FALSE(testkit::Near(PixelAt(at), background)) << x << ", " << z;
                ++covered;
            } else if (inside < -0.5) {
                EXPECT_TRUE(testkit::Near(PixelAt(at), background)) << x << ", " << z;
                ++clear;
            }
        }
    EXPECT_GT(covered, 150);
    EXPECT_GT(clear, 3000);

    const Point2 flag = arm(5, 3.5);
    EXPECT_TRUE(testkit::Near(PixelAt(flag), kRed)) << "the flag follows the arm";
    EXPECT_TRUE(testkit::Near(PixelAt({5, 3.5}), background)) << "not where it was bound";
}

TEST_F(MeshSequenceGlTest, HiddenMaterialsAndTheSkeletonView)
{
    MeshSequence* crane = Crane();
    ASSERT_NE(crane, nullptr);
    crane->SetPos(0, {0, 10, 0});
    const uint32_t background = RenderCore::kDefaultClearColor;

    crane->HideMaterial("paint");
    Draw(*crane);
    EXPECT_TRUE(testkit::Near(PixelAt({5, 3.5}), background)) << "the hidden flag";
    EXPECT_FALSE(testkit::Near(PixelAt({-3, 0}), background)) << "the strip still drawn";

    crane->ShowMaterial("paint");
    Draw(*crane);
    EXPECT_TRUE(testkit::Near(PixelAt({5, 3.5}), kRed)) << "shown again";

    // The skeleton view: a cross on each joint, the selected root marked.
    crane->HideMaterial("paint");
    crane->HideMaterial("skin");
    crane->RenderSkeleton(0);
    Draw(*crane);
    ProjectedPoint joint;
    bool visible = false;
    core->ProjectToScreen({0, 10, 0}, joint, visible);
    bool lit = false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            lit = lit || !testkit::Near(
                             run.At(uint32_t(std::lround(joint.x)) + dx, uint32_t(std::lround(joint.y)) + dy),
                             background);
    EXPECT_TRUE(lit);
    EXPECT_TRUE(testkit::Near(PixelAt({-3, 0}), background)) << "wires only";
}

TEST_F(MeshSequenceGlTest, AShadowCasterFillsItsTextureWhereItStands)
{
    // "mast": one bone carrying a red square of half a unit across, upright in the x-z plane, in both
    // windings (the shadow view's mirrored projection turns the winding over).
    MeshSystem* built = world.Create("mast");
    const LitVertex a = Lit(-0.25f, 0, 0.25f, kRed), b = Lit(0.25f, 0, 0.25f, kRed),
                    c = Lit(-0.25f, 0, -0.25f, kRed), d = Lit(0.25f, 0, -0.25f, kRed);
    ASSERT_TRUE(built->AddTri("Sail", "Paint", VertexFormat::kLit, &a, &c, &b));
    ASSERT_TRUE(built->AddTri("Sail", "Paint", VertexFormat::kLit, &b, &c, &d));
    ASSERT_TRUE(built->AddTri("Sail", "Paint", VertexFormat::kLit, &a, &b, &c));
    ASSERT_TRUE(built->AddTri("Sail", "Paint", VertexFormat::kLit, &b, &d, &c));
    SkeletonBone bone;
    bone.name = InternedName("bip01");
    bone.key.rotation = {0, 0, 0, 1};
    auto* skeleton = world.memory.New<Skeleton>("Bip01", &bone, 1);
    skeleton->entries = {{InternedName("sail"), 0, 0, nullptr}};
    built->AddSkeleton(skeleton);
    ASSERT_TRUE(built->Save(false));
    MeshSequence* mast = factory.CreateMeshSequence(0, InternedName("mast"));
    ASSERT_NE(mast, nullptr);
    mast->SetPos(0, {3, 10, 0});
    mast->UpdateBones();

    platform::Texture* target = nullptr;
    ASSERT_EQ(device->CreateTexture(32, 32, 1, platform::kUsageRenderTarget, platform::Format::A8R8G8B8,
                                    platform::Pool::Default, &target),
              platform::kGfxOk);
    Texture texture;
    texture.high = target;
    texture.width = texture.height = 32;
    texture.flags = Texture::kLoadAttempted;
    Material shadowMaterial;
    EXPECT_TRUE(mast->RenderShadowCaster(&texture, &shadowMaterial, {0, 1, 0}));

    platform::LockedRect locked;
    ASSERT_EQ(target->LockRect(0, locked, platform::kLockReadOnly), platform::kGfxOk);
    auto texel = [&](int x, int y) {
        uint32_t value = 0;
        std::memcpy(&value, static_cast<const uint8_t*>(locked.bits) + y * locked.pitch + x * 4, 4);
        return value;
    };
    const uint32_t centre = texel(16, 16), corner = texel(1, 1);
    target->UnlockRect(0);
    texture.high = nullptr;
    target->Release();
    EXPECT_NE(centre, 0u) << "the caster, seen from 0.6 towards the light";
    EXPECT_EQ(corner, 0u) << "cleared around it";
}

TEST_F(MeshSequenceGlTest, AtAlpha128TheSequenceBlendsHalfOverTheBackground)
{
    MeshSequence* crane = Crane();
    ASSERT_NE(crane, nullptr);
    crane->SetPos(0, {0, 10, 0});
    // Translucent draws take the sorted pass's own states: the flag's material has to bring what real
    // materials bring, a texture stage (whose alpha the override replaces by the texture factor's) and a
    // render-state block that draws its pre-lit vertices unlit and from both sides.
    Mesh* flagMesh = crane->GetMeshSystem()->FindMesh(InternedName("flag"));
    ASSERT_TRUE(flagMesh && flagMesh->sectionCount > 0);
    Material* paint = flagMesh->sections[0]->material;
    ASSERT_NE(paint, nullptr);
    TextureStage flat{InternedName("flat")};
    flat.colorOp = flat.alphaOp = platform::kOpSelectArg1;
    flat.colorArg1 = flat.alphaArg1 = platform::kArgDiffuse;
    RenderState unlit;
    unlit.setMask |= RS_CULLNONE;
    unlit.clearMask = RS_LIGHTING;
    paint->stages[0].textureStage = &flat;
    paint->renderState = &unlit;

    crane->SetAlpha(128, 0, 0, false);
    Draw(*crane);
    paint->stages[0].textureStage = nullptr;
    paint->renderState = nullptr;
    const uint32_t background = RenderCore::kDefaultClearColor;
    const uint32_t flag = PixelAt({5, 3.5});
    for (int shift : {16, 8, 0}) {
        const int expected =
            (int((kRed >> shift) & 0xFF) * 128 + int((background >> shift) & 0xFF) * 127) / 255;
        EXPECT_NEAR(int((flag >> shift) & 0xFF), expected, 3) << std::hex << flag << " channel " << shift;
    }
}

} // namespace
