// The fade overlay's bands drawn with the shipped "beamballs" material: the start-up data's engine lists,
// compiled as packing compiles them, served to a whole engine, and the bands read back from the GL device.
#include "vlclient/hud/HUDIndicatorDisplay.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/render/EngineListCompiler.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/RenderCore.h"
#include "testkit/GlTestDevice.h"
#include "testkit/SourceTree.h"
#include "testkit/TempDir.h"
#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using testkit::kSize;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(BeamballsGlTest, TheShippedMaterialBlendsTheBandsOverThePictureAtTopAndBottom)
{
    // The lists as the start-up pack carries them.
    testkit::TempDir lists;
    const std::string startup = testkit::DataDir() + "/startup/";
    for (const char* name : {"materials", "stages", "renderstate"})
        lists.Write(std::string(name) + ".lst", ReadFile(startup + name + ".lst"));
    std::vector<std::string> failed;
    EXPECT_EQ(CompileEngineLists(lists.Path(), &failed).size(), 3u);
    EXPECT_TRUE(failed.empty());

    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlDevice();
    ASSERT_TRUE(device);
    constexpr uint32_t kBlue = 0xFF2040E0;
    testkit::Run run;
    {
        testkit::TestEngine engine(nullptr, &testkit::TestEngine::kSmallPools);
        for (const char* name : {"materials", "stages", "renderstate"})
            engine.host.files[std::string(name) + ".adb"] = ReadFile(lists.File(std::string(name) + ".adb"));
        engine->InitResources();
        Material* material = MaterialFactory::Get()->FindListedMaterial(InternedName("beamballs"));
        ASSERT_NE(material, nullptr) << "defined by the shipped list";
        EXPECT_EQ(material->pipeline, Material::kAlphaSort) << "blended";

        engine->SetScreenWidth(float(kSize));
        engine->SetScreenHeight(float(kSize));
        engine->SetDevice(device.get());
        engine->SetViewport(0, 0, kSize - 1, kSize - 1);
        EXPECT_TRUE(engine->BeginScene());
        // Half the height scale and half the percentage: bands of a quarter of the height, 16 pixels.
        DrawBeamballsOverlay(50.0f, 100.0f, kBlue, kBlue);
        EXPECT_TRUE(engine->EndScene());
        testkit::ReadFront(*device, run);
        engine->SetDevice(nullptr);
    }
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    for (uint32_t y : {1u, 14u, kSize - 15, kSize - 2})
        EXPECT_TRUE(testkit::Near(run.At(kSize / 2, y), kBlue))
            << y << " " << std::hex << run.At(kSize / 2, y);
    for (uint32_t y : {18u, kSize / 2, kSize - 19})
        EXPECT_TRUE(testkit::Near(run.At(kSize / 2, y), RenderCore::kDefaultClearColor))
            << y << " " << std::hex << run.At(kSize / 2, y);
}

} // namespace
