// The UI drawn the way the program draws it, for tests that read its pixels back: a screen on the offscreen
// GL device, the shipped markup, font and texture stages, and one frame of the UI manager's pages through
// the engine-backed screen canvas.
#pragma once

#include "game_engine/KeywordListFiles.h"
#include "platform/sys/FileSystem.h"
#include "testkit/GlTestDevice.h"
#include "testkit/TempDir.h"
#include "testkit/TestEngine.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "utils/DatabaseManager.h"
#include "vlclient/shell/ScreenCanvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace testkit {

// An offscreen GL device with a back buffer of width x height; null, with the test failed, without GL.
inline std::unique_ptr<platform::GlDevice> MakeGlScreen(uint32_t width, uint32_t height)
{
    platform::PresentParams screen = TestScreen();
    screen.backBufferWidth = width;
    screen.backBufferHeight = height;
    return MakeGlDevice(screen);
}

// The engine reads the shipped font's images, which the pages draw their text with.
inline void AddShippedFontImages(TestEngine& engine)
{
    for (const char* image : {"ui_font.dds", "ui_null.dds"}) {
        engine.host.files[image] = ReadWholeFile(StartupDataDir() + "/" + image);
        ASSERT_FALSE(engine.host.files[image].empty()) << image;
    }
}

// The shipped texture-stage list, compiled and served to the engine's lists while it lives. Among its stages
// is the interface's, which modulates the texture's alpha by the vertex alpha: without it the engine's
// default stage takes the texture's alpha alone, and every opacity draws as full. Made before the engine is
// first asked for a stage (that is, before the pages load), since the engine opens its list then.
class ShippedStageList {
public:
    ShippedStageList() { Compile(); }

private:
    void Compile()
    {
        const std::string text = ReadWholeFile(StartupDataDir() + "/stages.lst");
        ASSERT_FALSE(text.empty()) << "stages.lst";
        files.Compile("stages", "sc_begin", text);
    }

    KeywordListFiles files;
};

// A new file database over the shipped startup folder (it indexes the folder it starts in).
inline void UseStartupDatabase()
{
    const std::string start = platform::CurrentDirectory();
    DatabaseManager::Destroy();
    ASSERT_TRUE(platform::ChangeDirectory(StartupDataDir()));
    DatabaseManager::Instance()->AddPath(StartupDataDir());
    DatabaseManager::Instance()->DiskReadAllowed = 1;
    ASSERT_TRUE(platform::ChangeDirectory(start));
}

// The shipped root page from the file database, made the UI manager's root; null when it does not load.
inline UIPage* LoadShippedRoot()
{
    UILoader loader;
    loader.SetFileSource(DatabaseManager::Instance());
    UIPage* root = loader.LoadPage("ui_root.ui");
    if (root != nullptr)
        UIManager::Instance().SetRootPage(root);
    return root;
}

// One frame of the UI manager's pages on a screen of width x height cleared black (with the clear flags),
// read back from the front buffer. Every device call is expected to succeed; the run holds their results.
inline Run DrawUIFrame(platform::Device& device, uint32_t width, uint32_t height,
                       uint32_t clearFlags = platform::kClearTarget)
{
    ScreenCanvas canvas({int32_t(width), int32_t(height)});
    canvas.SetClipEnabled(true);
    canvas.SetClipRect({0, 0, int32_t(width) - 1, int32_t(height) - 1});
    Run run;
    run(device.Clear(clearFlags, 0xFF000000, 1.0f, 0));
    run(device.BeginScene());
    EXPECT_TRUE(canvas.BeginFrame());
    UIManager::Instance().Render(canvas);
    canvas.Flush();
    run(device.EndScene());
    ReadFront(device, run, width, height);
    for (size_t i = 0; i < run.results.size(); ++i)
        EXPECT_EQ(run.results[i], platform::kGfxOk) << "device call " << i;
    return run;
}

} // namespace testkit
