// A soldier whose body and head models were built and saved with the engine's own authoring members, loaded
// by the avatar's Initialize and drawn by the manager's RenderObjects on the real engine over the GL device
// (Mesa), then read back: the body and the head hung on it both show where the soldier stands; and the tint of
// the dead player's view on what the engine lights.
#include "game_engine/core/EngineHandle.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/Skeleton.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/render/Light.h"
#include "game_engine/render/RenderCore.h"
#include "game_objects/definitions/ClientAvatarProperties.h"
#include "game_objects/model/Avatar.h"
#include "testkit/FakeTimerClock.h"
#include "testkit/vlclient/SmallWorldMap.h"
#include "utils/Timer.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObjectManager.h"

#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/UnlitVertexColourLists.h"
#include "utils/SinCosTables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using testkit::kSize;

constexpr uint32_t kBodyRed = 0xFFE02020;
constexpr uint32_t kHeadGreen = 0xFF20E020;
constexpr uint32_t kClearBlue = 0xFF2020E0;

class ClientAvatarGlTest : public testing::Test {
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
        // The TR light armour's male body with its head bone 5.5 above the root, and the head whose own root
        // is its hardpoint "head"; each a box on its root bone.
        SaveBoxModel("trmlite", {-1.5f, -1.5f, 0.0f}, {1.5f, 1.5f, 5.0f}, kBodyRed, {"bip01", "bip01_head"});
        SaveBoxModel("trlite_m_head_a", {-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 2.0f}, kHeadGreen, {"head"});
        e.SetScreenWidth(float(kSize));
        e.SetScreenHeight(float(kSize));
        e.SetDevice(device.get());
        e.SetViewport(0, 0, kSize - 1, kSize - 1);
        e.SetCamera(0, 0, 0, 0, 10, 0, 0, 0, 1);
        e.SetProjection(1.2f, 1.0f, 0.1f, 100.0f);

        definitions.Define("soldier").Set("type", "avatar");
        definitions.Define("trmlite")
            .Set("armortype", "lite_armor")
            .Set("inventory_x_dim", "9")
            .Set("inventory_y_dim", "6");
        objects = std::make_unique<testkit::TestObjectManager>(definitions.Database(), true);
        generic = static_cast<Avatar*>(objects->CreateGameObject(InternedName("soldier"), 1, 0));
        ASSERT_NE(generic, nullptr);
        generic->SetEmpire(GameObject::kEmpireTR);
        generic->SetSex(Avatar::kSexMale);
        generic->SetArmorType(Avatar::kArmorLite, Avatar::kArmorSubtypeNone);
        generic->mPosition = {1.5f, 14.0f, -4.0f};
        record = definitions.Load<ClientAvatarProperties>("soldier");
        client = std::make_unique<ClientAvatar>(generic, record.get());
        generic->mClientObject = client.get();
        generic->mClientListener = client.get();
        ASSERT_TRUE(client->Initialize());
        ASSERT_NE(client->GetMeshSequence(0), nullptr) << "the armour's body loads";
        drawing.AddToVisibleList(*client);
    }
    void TearDown() override
    {
        if (client != nullptr) {
            drawing.RemoveFromVisibleList(*client);
            generic->mClientObject = nullptr;
            generic->mClientListener = nullptr;
            client.reset();
        }
        objects.reset();
        if (engine)
            (*engine)->SetDevice(nullptr);
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
    }

    // A model of one box riding its root bone, with a chain of bones (the second 5.5 above the first), built
    // and saved through the engine's authoring members where its file reads find it.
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
            bones[i].key.position = {0.0f, 0.0f, i == 0 ? 0.0f : 5.5f};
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

    // One view of the manager's visible list over the clear colour, read back.
    void Frame()
    {
        ++RenderCounters::frame;
        Engine3d& e = **engine;
        e.BeginScene();
        e.ClearTargetColor(kClearBlue);
        e.ClearDepth();
        drawing.RenderObjects({0, 0, 0}, 0.016f, nullptr, false);
        e.EndScene();
        testkit::ReadFront(*device, run);
        ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    }
    // A square across the view at y = 10 lit only by the ambient colour of the global light slot, drawn on
    // its own through the engine's renderer; the colour at its centre.
    uint32_t LitSquare()
    {
        struct NormalVertex {
            float x, y, z, nx, ny, nz;
        };
        const NormalVertex square[4] = {
            {-4, 10, 4, 0, -1, 0}, {4, 10, 4, 0, -1, 0}, {-4, 10, -4, 0, -1, 0}, {4, 10, -4, 0, -1, 0}};
        Light lamp;
        lamp.diffuse = {0.0f, 0.0f, 0.0f, 1.0f};
        lamp.specular = {0.0f, 0.0f, 0.0f, 1.0f};
        lamp.ambient = {0.6f, 0.5f, 0.4f, 1.0f};
        platform::Material matte;
        matte.diffuse = matte.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
        RenderCore* core = RenderCore::Get();
        Engine3d& e = **engine;
        e.BeginScene();
        e.ClearTargetColor(kClearBlue);
        e.ClearDepth();
        core->PushRenderState(RS_CULLNONE | RS_LIGHTING, 0, 0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f, 0xFFFFFFFF, 0, 5,
                              6);
        core->ApplyLightSet(0, &lamp, nullptr);
        core->SetWorldTransform(nullptr);
        run(device->SetMaterial(matte));
        run(device->SetTextureStageState(0, platform::StageStateId::ColorOp, platform::kOpSelectArg1));
        run(device->SetTextureStageState(0, platform::StageStateId::ColorArg1, platform::kArgDiffuse));
        run(device->SetVertexFormat(platform::kFvfXyz | platform::kFvfNormal));
        run(device->DrawPrimitiveUP(platform::PrimitiveType::TriangleStrip, 2, square, sizeof(NormalVertex)));
        core->PopRenderState();
        e.EndScene();
        testkit::ReadFront(*device, run);
        EXPECT_THAT(run.results, ::testing::Each(platform::kGfxOk));
        return PixelAt({0.0f, 10.0f, 0.0f});
    }
    // The frame's pixel where the world point lands.
    uint32_t PixelAt(const Vector3d& point)
    {
        ProjectedPoint projected;
        bool onScreen = false;
        (*engine)->ProjectToScreen(&point, &projected, &onScreen);
        EXPECT_TRUE(onScreen);
        return run.At(uint32_t(projected.x), uint32_t(projected.y));
    }

    // Declared in the order they are made; torn down in reverse.
    testkit::FakeTimerClock clock;
    ClientGameObjectManager drawing; // only its visible list and render pass are used
    std::unique_ptr<platform::GlDevice> device;
    testkit::KeywordListFiles lists;
    std::unique_ptr<testkit::TestEngine> engine;
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> objects;
    Avatar* generic = nullptr;
    std::unique_ptr<ClientAvatarProperties> record;
    std::unique_ptr<ClientAvatar> client;
    testkit::Run run;
};

TEST_F(ClientAvatarGlTest, TheBodyAndTheHeadHungOnItDrawWhereTheSoldierStands)
{
    Frame();
    // The body stands on the soldier's position (-4 up to 1), the head on the body's head bone (1.5 up to
    // 3.5); a head left on its own root would be inside the body. The boxes turn with the soldier's yaw
    // offset, and a square box looks the same turned.
    const Vector3d body{1.5f, 12.5f, -2.0f};
    const Vector3d head{1.5f, 12.5f, 2.5f};
    EXPECT_TRUE(testkit::Near(PixelAt(body), kBodyRed)) << std::hex << PixelAt(body);
    EXPECT_TRUE(testkit::Near(PixelAt(head), kHeadGreen)) << std::hex << PixelAt(head);
    EXPECT_TRUE(testkit::Near(PixelAt({1.5f, 12.5f, 4.5f}), kClearBlue)) << "above the head";
    EXPECT_TRUE(testkit::Near(PixelAt({-3.0f, 12.5f, 2.5f}), kClearBlue)) << "beside the soldier";

    // Moved, the soldier takes its head along.
    generic->SetPosition({-1.5f, 14.0f, -4.0f});
    Frame();
    EXPECT_TRUE(testkit::Near(PixelAt({-1.5f, 12.5f, 2.5f}), kHeadGreen));
    EXPECT_TRUE(testkit::Near(PixelAt({2.2f, 12.5f, 2.5f}), kClearBlue));
}

TEST_F(ClientAvatarGlTest, TheDeathTintColoursWhatIsLitUntilItIsReset)
{
    const uint32_t plain = LitSquare();
    EXPECT_TRUE(testkit::Near(plain, 0xFF998066)) << std::hex << plain;
    // Where the dead player's view rests from six seconds on.
    client->SetDeathViewTint(-0.2f, -0.2f, 0.615f);
    const uint32_t tinted = LitSquare();
    EXPECT_FALSE(testkit::Near(tinted, plain)) << std::hex << tinted;
    EXPECT_LT(testkit::Channel(tinted, 16), testkit::Channel(plain, 16)) << "darker";
    EXPECT_GT(testkit::Channel(tinted, 16), testkit::Channel(tinted, 8)) << "and red";
    client->ResetDeathViewTint();
    EXPECT_TRUE(testkit::Near(LitSquare(), plain)) << std::hex << LitSquare();
}

} // namespace
