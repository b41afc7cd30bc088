// The first-person arms and the weapon in their hand, built and saved with the engine's own authoring
// members, drawn by the view's Render on the real engine over the GL device (Mesa) and read back: they cover
// the middle of the picture in front of the eye, and a frame that only advances the animations draws nothing.
#include "game_engine/core/EngineHandle.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/Skeleton.h"
#include "game_engine/mesh/VertexFormat.h"
#include "testkit/FakeTimerClock.h"
#include "testkit/UnlitVertexColourLists.h"
#include "testkit/vlclient/SmallWorldMap.h"
#include "utils/Timer.h"
#include "vlclient/objects/VorlaneFirstPerson.h"
#include "utils/SinCosTables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using testkit::kSize;

constexpr uint32_t kArmsRed = 0xFFE02020;
constexpr uint32_t kWeaponGreen = 0xFF20E020;
constexpr uint32_t kClearBlue = 0xFF2020E0;

class VorlaneFirstPersonGlTest : public testing::Test {
protected:
    void SetUp() override
    {
        Timer::Destroy(); // a timer an earlier test left reads its own clock, not this one
        Timer::SetInstanceClock(&clock);
        BuildSinCosTables();
        device = testkit::MakeGlDevice();
        ASSERT_TRUE(device);
        testkit::CompileUnlitVertexColourLists(lists, "paint");
        engine = std::make_unique<testkit::TestEngine>(nullptr, &testkit::TestEngine::kSmallPools);
        Engine3d& e = **engine;
        e.InitResources();
        // The arms hang 1.6 below the eye: a box 1.6 above their root shows at eye height, left of the
        // middle, and the right hand's bone holds the weapon's box right of the middle.
        SaveBoxModel("fp_bare_hands", {-0.6f, 2.0f, 1.4f}, {-0.05f, 3.0f, 1.8f}, kArmsRed,
                     {"bip01", "bip01_r_hand"});
        SaveBoxModel("fp_beamer", {0.05f, 2.0f, -0.2f}, {0.6f, 3.0f, 0.2f}, kWeaponGreen, {"bip01"});
        e.SetScreenWidth(float(kSize));
        e.SetScreenHeight(float(kSize));
        e.SetDevice(device.get());
        e.SetViewport(0, 0, kSize - 1, kSize - 1);
        e.SetCamera(0, 0, 0, 0, 10, 0, 0, 0, 1);
        e.SetProjection(1.2f, 1.0f, 0.1f, 100.0f);
        view = std::make_unique<VorlaneFirstPerson>(true);
        view->Initialize();
    }
    void TearDown() override
    {
        view.reset();
        if (engine)
            (*engine)->SetDevice(nullptr);
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
    }

    // A model of one box riding its root bone, with a chain of bones (the hand 1.6 above the root), built and
    // saved through the engine's authoring members where its file reads find it.
    void SaveBoxModel(const char* name, const Vector3d& low, const Vector3d& high, uint32_t colour,
                      const std::vector<const char*>& boneNames)
    {
        Engine3d& e = **engine;
        EngineHandle* system = e.CreateMeshSystem(InternedName(name), false);
        ASSERT_NE(system, nullptr);
        const auto at = [&](int i) {
            return Vector3d{(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z};
        };
        static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        for (const auto& face : kFaces)
            for (bool reversed : {false, true}) {
                LitVertex v[4];
                for (int i = 0; i < 4; ++i) {
                    const Vector3d corner = at(face[reversed ? 3 - i : i]);
                    v[i] = LitVertex{corner.x, corner.y, corner.z, colour, 0.0f, 0.0f};
                }
                ASSERT_TRUE(e.AddTri(system, name, "paint", VertexFormat::kLit, &v[0], &v[1], &v[2]));
                ASSERT_TRUE(e.AddTri(system, name, "paint", VertexFormat::kLit, &v[0], &v[2], &v[3]));
            }
        std::vector<SkeletonBone> bones(boneNames.size());
        for (size_t i = 0; i < bones.size(); ++i) {
            bones[i].name = InternedName(boneNames[i]);
            bones[i].parent = int32_t(i) - 1;
            bones[i].key.position = {0.0f, 0.0f, i == 0 ? 0.0f : 1.6f};
            bones[i].key.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
        }
        auto* skeleton = MyMem::Get()->New<Skeleton>("Bip01", bones.data(), int32_t(bones.size()));
        ASSERT_NE(skeleton, nullptr);
        skeleton->entries = {{InternedName(name), 0, 0, nullptr}};
        ASSERT_TRUE(static_cast<MeshSystem*>(system->object)->AddSkeleton(skeleton));
        ASSERT_TRUE(e.SaveMeshSystem(system, false, 0));
        e.ReleaseMeshSystem(system);
        std::ifstream file(std::string(name) + ".msh", std::ios::binary);
        ASSERT_TRUE(file);
        lists.dir.Write(std::string(name) + ".msh", std::string(std::istreambuf_iterator<char>(file), {}));
    }

    // One frame over the clear colour as the UI controller makes it: the view drawn (or only advanced), the
    // mesh lists flushed, then read back.
    void Frame(bool drawn)
    {
        ++RenderCounters::frame;
        Engine3d& e = **engine;
        e.BeginScene();
        e.ClearTargetColor(kClearBlue);
        e.ClearDepth();
        if (drawn)
            view->Render({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0.016f);
        else
            view->ProcessAnims(0.016f);
        e.FlushMeshRender();
        e.FlushMeshRenderSorted();
        e.EndScene();
        testkit::ReadFront(*device, run);
        ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    }
    uint32_t PixelAt(const Vector3d& point)
    {
        ProjectedPoint projected;
        bool onScreen = false;
        (*engine)->ProjectToScreen(&point, &projected, &onScreen);
        EXPECT_TRUE(onScreen);
        return run.At(uint32_t(projected.x), uint32_t(projected.y));
    }

    testkit::FakeTimerClock clock;
    std::unique_ptr<platform::GlDevice> device;
    testkit::KeywordListFiles lists;
    std::unique_ptr<testkit::TestEngine> engine;
    std::unique_ptr<VorlaneFirstPerson> view;
    testkit::Run run;
};

TEST_F(VorlaneFirstPersonGlTest, TheArmsAndTheWeaponInTheirHandDrawInFrontOfTheEye)
{
    ASSERT_NE(view->GetArmsMesh(), nullptr) << "the arms' model loads";
    Frame(true);
    EXPECT_TRUE(testkit::Near(PixelAt({-0.3f, 2.5f, 0.0f}), kArmsRed))
        << std::hex << PixelAt({-0.3f, 2.5f, 0.0f});
    EXPECT_TRUE(testkit::Near(PixelAt({0.0f, 2.5f, 1.0f}), kClearBlue)) << "above the arms";

    view->SelectWeapon("beamer");
    ASSERT_NE(view->GetWeaponMesh(), nullptr) << "the weapon's model loads";
    Frame(true);
    EXPECT_TRUE(testkit::Near(PixelAt({-0.3f, 2.5f, 0.0f}), kArmsRed))
        << std::hex << PixelAt({-0.3f, 2.5f, 0.0f});
    EXPECT_TRUE(testkit::Near(PixelAt({0.3f, 2.5f, 0.0f}), kWeaponGreen))
        << std::hex << PixelAt({0.3f, 2.5f, 0.0f});
}

TEST_F(VorlaneFirstPersonGlTest, AFrameThatOnlyAdvancesTheAnimationsDrawsNothing)
{
    view->SelectWeapon("beamer");
    Frame(false);
    for (const Vector3d& point : {Vector3d{-0.3f, 2.5f, 0.0f}, Vector3d{0.3f, 2.5f, 0.0f}})
        EXPECT_TRUE(testkit::Near(PixelAt(point), kClearBlue)) << std::hex << PixelAt(point);
}

} // namespace
