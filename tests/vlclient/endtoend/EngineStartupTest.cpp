// The program's start-up as it reaches the engine: the client run headless in this process on a copy of the
// shipped data, with the optional engine files the data lacks made by our own writers (the camera-shake
// animation in a patch pack, the uber animations, a texture pack), read back from the running engine; the
// same start-up on the shipped data alone names each missing file in the log and goes on; and gamma set
// through the option store fades the device's gamma ramp.
#include "game_engine/AnimationDataFiles.h"
#include "game_engine/anim/Animation.h"
#include "game_engine/anim/AnimationFactory.h"
#include "game_engine/anim/CurveType.h"
#include "game_engine/anim/UberAnim.h"
#include "game_engine/core/MyMem.h"
#include "game_objects/model/EffectTimeScale.h"
#include "platform/gfx/Device.h"
#include "testkit/DdsBuilder.h"
#include "testkit/GammaDisplayGlSystem.h"
#include "testkit/TestEngine.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "utils/PackDirectory.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/shell/Renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The camera-shake animation "camerashake" (one track that pushes the camera) saved as ".anm" and written
// into the uber animation file "anims.ubr", both in the folder.
void WriteAnimations(const std::string& folder)
{
    animdata::AnimationFolder animations;
    MyMem memory(1 << 22, {0, 0, 0, 0, 0, 0, 0, 0, 256});
    AnimationFactory factory;
    Animation* shake = factory.CreateAnimation(InternedName("camerashake"));
    shake->SetTiming(1.0f, 0.1f);
    shake->AddTrack(animdata::Track("boom", animdata::Curve(kCurvePosition, {0.5f, 0.0f, 0.25f}),
                                    animdata::Curve(kCurveRotation, {0, 0, 0, 1})));
    ASSERT_TRUE(shake->Save());
    factory.ReleaseAnimation(shake);
    ASSERT_TRUE(factory.BeginUberAnimations(InternedName("anims")));
    ASSERT_TRUE(factory.AddUberAnimation(InternedName("camerashake")));
    ASSERT_TRUE(factory.SaveUberAnimations());
    for (const char* name : {"camerashake.anm", "anims.ubr"})
        std::filesystem::copy_file(animations.dir.File(name), folder + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
}

// The texture pack "dds_ui.fat" holding "packtest.dds", written by the engine's flat-file members.
void WriteTexturePack(const std::string& path)
{
    testkit::TestEngine engine;
    const uint8_t red[4] = {0, 0, 255, 255};
    std::vector<uint8_t> dds = testkit::DdsHeader(platform::Format::A8R8G8B8, 4, 4, 1);
    testkit::AppendLevel(dds, platform::Format::A8R8G8B8, 4, 4, red);
    engine.host.files["packtest.dds"] = std::string(dds.begin(), dds.end());
    EngineHandle* pack = engine->CreateFlatFile("dds_ui.fat");
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(engine->AddToFlatFile(pack, "packtest.dds"), 1);
    ASSERT_EQ(engine->SaveFlatFile(pack), 1);
    engine->ReleaseFlatFile(pack);
    std::filesystem::copy_file(engine.directory.File("dds_ui.fat"), path,
                               std::filesystem::copy_options::overwrite_existing);
}

// What the running engine answered on the first frame after start-up.
struct EngineSeen {
    bool checked = false;
    bool joltSource = false;
    bool uberAnimations = false;
    bool packTexture = false;
    bool optionsReachEngine = false;
    float effectTimeScale = 0.0f;
};

void LookAtEngine(EngineSeen& seen)
{
    Engine3d* engine = Engine3d::Get();
    if (seen.checked || engine == nullptr)
        return;
    seen.checked = true;
    int32_t keys = 0;
    seen.joltSource = engine->GetJoltKeys(keys) != nullptr && keys == 1;
    AnimationFactory* animations = AnimationFactory::Get();
    seen.uberAnimations =
        animations != nullptr && animations->GetUberAnim() != nullptr && animations->GetUberAnim()->IsOpen();
    seen.packTexture = engine->IsTextureAvailable(InternedName("packtest"));
    seen.optionsReachEngine = ClientOptions::Global().Engine() != nullptr;
    // Flying objects scale their frames by the engine's effect time scale.
    engine->SetEffectTimeScale(0.5f);
    seen.effectTimeScale = EffectTimeScale::Current();
    engine->SetEffectTimeScale(1.0f);
}

TEST(EngineStartupTest, TheOptionalEngineFilesOurWritersMakeAreTakenAtStartUp)
{
    testkit::HeadlessClient client;
    ASSERT_TRUE(client.packed);
    const std::string extra = client.dir.File("patch");
    ASSERT_TRUE(std::filesystem::create_directory(extra));
    WriteAnimations(extra);
    WriteTexturePack(client.dir.File("dds_ui.fat"));
    std::filesystem::rename(extra + "/anims.ubr", client.dir.File("anims.ubr"));
    // The animation is read through the file database, which reads packs at start-up.
    const std::string start = platform::CurrentDirectory();
    size_t files = 0;
    ASSERT_TRUE(platform::ChangeDirectory(client.dir.Path()));
    const bool packed = PackDirectory("patch1", extra, files);
    platform::ChangeDirectory(start);
    ASSERT_TRUE(packed && files == 1);

    EngineSeen seen;
    client.Run("", [&] {
        if (client.frames >= 3)
            LookAtEngine(seen);
        return seen.checked;
    });
    ASSERT_TRUE(seen.checked);
    EXPECT_TRUE(seen.joltSource) << "the camera-shake source, from the patch pack";
    EXPECT_TRUE(seen.uberAnimations) << "anims.ubr";
    EXPECT_TRUE(seen.packTexture) << "dds_ui.fat";
    EXPECT_TRUE(seen.optionsReachEngine);
    EXPECT_FLOAT_EQ(seen.effectTimeScale, 0.5f);
    for (const char* missing : {"anims.ubr\" is not in the data folder", "\"dds_ui.fat\"", "\"camerashake\""})
        EXPECT_EQ(client.FileHolding(missing), "") << missing << ": the file was there";
}

TEST(EngineStartupTest, EachOptionalFileTheShippedDataLacksIsNamedOnceAndStartUpGoesOn)
{
    testkit::HeadlessClient client;
    ASSERT_TRUE(client.packed);
    bool running = false;
    client.Run("", [&] {
        running = Engine3d::Get() != nullptr && client.frames >= 3;
        return running;
    });
    ASSERT_TRUE(running);
    const std::string log = client.Log("client_info.log");
    for (const char* line : {"\"anims.ubr\" is not in the data folder: start-up goes on without it",
                             "The camera-shake animation \"camerashake\" is not in the data",
                             "The texture pack \"dds_ui.fat\" is not in the data folder",
                             "The texture pack \"dds_skies.fat\" is not in the data folder",
                             "No uber mesh is loaded (\"uber.ubr\" is missing or unreadable)"}) {
        const size_t at = log.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        if (at != std::string::npos) {
            EXPECT_EQ(log.find(line, at + 1), std::string::npos) << line << ": named once";
        }
    }
}

TEST(EngineStartupTest, GammaSetThroughTheOptionStoreFadesTheDevicesGammaRamp)
{
    testkit::HeadlessClient client;
    ASSERT_TRUE(client.packed);
    Renderer::SetSystemFactory([] { return std::make_unique<testkit::GammaDisplayGlSystem>(); });
    platform::GammaRamp before, after;
    bool read = false;
    client.Run("", [&] {
        Renderer* renderer = Renderer::Get();
        platform::Device* device = renderer != nullptr ? renderer->GetDevice() : nullptr;
        if (device == nullptr || client.frames < 3)
            return false;
        if (client.frames == 3) {
            device->GetGammaRamp(before);
            UserOptions::Instance()->SetGammaBrightness(1.25f);
            UserOptions::Instance()->SetGammaContrast(0.5f);
        }
        // Brightness fades by 0.2 and contrast by 40 a second: both are there after 1.25 s of 16 ms frames.
        if (client.frames < 3 + 100)
            return false;
        device->GetGammaRamp(after);
        read = true;
        return true;
    });
    Renderer::SetSystemFactory(nullptr);
    ASSERT_TRUE(read);
    EXPECT_NE(before.green[100], after.green[100]) << "the start-up ramp until the options change";
    // Entry i: (contrast 0.5 x 64 + the nearest integer of sqrt(i x i x brightness)) x 255, at most 65535.
    EXPECT_EQ(after.green[100], (32 + 112) * 255);
    EXPECT_EQ(after.red[10], (32 + 11) * 255);
    EXPECT_EQ(after.blue[255], 65535);
}

} // namespace
