// The player pane's friends page drawn the way the program draws it (markup and font from data/startup,
// the program's canvases, the OpenGL device) and read back: the no-friends text shows over an empty list
// and is gone once the server's list brings a friend.
#include "game_engine/core/Engine3d.h"
#include "game_engine/render/RenderCore.h"
#include "messages/FriendsResponseMessage.h"
#include "platform/sys/FileSystem.h"
#include "testkit/GlTestDevice.h"
#include "testkit/TestEngine.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "utils/DatabaseManager.h"
#include "vlclient/shell/ScreenCanvas.h"
#include "vlclient/shell/TextureCanvas.h"
#include "vlclient/social/FriendsList.h"
#include "vlclient/social/HUDPlayerPane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWidth = 1024, kHeight = 768;

class Friends final : public FriendsList {
protected:
    HUD* GetHud() override { return nullptr; }
    VlComm* GetComm() override { return nullptr; }
};

class Pane final : public HUDPlayerPane {
public:
    FriendsList* friends = nullptr;

protected:
    GameObject* GetPlayerObject() override { return nullptr; }
    GameObjectServices* GetObjectServices() override { return nullptr; }
    SquadManager* GetSquadManager() override { return nullptr; }
    VlComm* GetComm() override { return nullptr; }
    FriendsList* GetFriendsList() override { return friends; }
};

// Presents and copies the whole front buffer, rows from the top.
std::vector<uint32_t> ReadScreen(platform::Device& device)
{
    std::vector<uint32_t> pixels;
    platform::Surface* image = nullptr;
    if (device.Present() != platform::kGfxOk ||
        device.CreateImageSurface(kWidth, kHeight, platform::Format::A8R8G8B8, &image) != platform::kGfxOk)
        return pixels;
    platform::LockedRect rect;
    if (device.CopyFrontBuffer(image) == platform::kGfxOk &&
        image->LockRect(rect, platform::kLockReadOnly) == platform::kGfxOk) {
        pixels.resize(size_t(kWidth) * kHeight);
        for (uint32_t y = 0; y < kHeight; ++y)
            std::memcpy(&pixels[size_t(y) * kWidth],
                        static_cast<uint8_t*>(rect.bits) + size_t(y) * rect.pitch, kWidth * 4);
        image->UnlockRect();
    }
    image->Release();
    return pixels;
}

// Pixels of the rectangle whose brightest channel passes 160.
int LitPixels(const std::vector<uint32_t>& pixels, const UIRect& area)
{
    int lit = 0;
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, int32_t(kHeight)); ++y)
        for (int x = std::max(area.left, 0); x < std::min(area.right, int32_t(kWidth)); ++x) {
            const uint32_t p = pixels[size_t(y) * kWidth + size_t(x)];
            if (std::max({testkit::Channel(p, 16), testkit::Channel(p, 8), testkit::Channel(p, 0)}) > 160)
                ++lit;
        }
    return lit;
}

TEST(PlayerPaneGlTest, TheNoFriendsTextDrawsOverAnEmptyListAndGoesWithTheFirstFriend)
{
    platform::PresentParams screen = testkit::TestScreen();
    screen.backBufferWidth = kWidth;
    screen.backBufferHeight = kHeight;
    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlDevice(screen);
    ASSERT_TRUE(device);
    testkit::FreshUIManager freshUI;
    {
        testkit::TestEngine engine(nullptr, &testkit::TestEngine::kSmallPools);
        for (const char* image : {"ui_font.dds", "ui_null.dds"}) {
            engine.host.files[image] = testkit::ReadWholeFile(testkit::StartupDataDir() + "/" + image);
            ASSERT_FALSE(engine.host.files[image].empty()) << image;
        }
        engine->SetScreenWidth(float(kWidth));
        engine->SetScreenHeight(float(kHeight));
        RenderCore::Get()->SetDevice(device.get());

        const std::string start = platform::CurrentDirectory();
        DatabaseManager::Destroy();
        ASSERT_TRUE(platform::ChangeDirectory(testkit::StartupDataDir()));
        DatabaseManager::Instance()->AddPath(testkit::StartupDataDir());
        DatabaseManager::Instance()->DiskReadAllowed = 1;
        ASSERT_TRUE(platform::ChangeDirectory(start));
        TextureCanvasFactory images;
        UIManager& manager = UIManager::Instance();
        manager.AddCanvasFactory(&images);
        UILoader loader;
        loader.SetFileSource(DatabaseManager::Instance());
        UIPage* root = loader.LoadPage("ui_root.ui");
        ASSERT_NE(root, nullptr);
        manager.SetRootPage(root);
        auto* hudPage = dynamic_cast<UIPage*>(root->FindObject("/hud"));
        auto* page = dynamic_cast<UIPage*>(root->FindObject("/hud.PlayerPane"));
        auto* rows = dynamic_cast<UIDataSource*>(root->FindObject(FriendsList::kDataSourcePath));
        ASSERT_NE(hudPage, nullptr);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(rows, nullptr);

        Friends friends;
        friends.SetDataSource(rows);
        std::vector<uint32_t> before, after;
        UIRect area;
        {
            // The HUD's area, as the HUD lays its windows out in it.
            const HUDWindow::Area savedArea = HUDWindow::GetArea();
            HUDWindow::SetArea({0, 0, int32_t(kWidth), int32_t(kHeight)});
            Pane pane;
            pane.friends = &friends;
            pane.Attach(page);
            hudPage->SetVisible(true);
            pane.SetVisible(true);
            pane.SelectTab(1);
            auto* text =
                dynamic_cast<UIWidget*>(root->FindObject("/hud.PlayerPane.FriendsPage.NoFriendsText"));
            ASSERT_NE(text, nullptr);
            area = text->GetWorldRect();

            const auto draw = [&] {
                ScreenCanvas canvas({int32_t(kWidth), int32_t(kHeight)});
                canvas.SetClipEnabled(true);
                canvas.SetClipRect({0, 0, int32_t(kWidth) - 1, int32_t(kHeight) - 1});
                EXPECT_EQ(
                    device->Clear(platform::kClearTarget | platform::kClearZBuffer, 0xFF000000, 1.0f, 0),
                    platform::kGfxOk);
                EXPECT_EQ(device->BeginScene(), platform::kGfxOk);
                EXPECT_TRUE(canvas.BeginFrame());
                manager.Render(canvas);
                canvas.Flush();
                EXPECT_EQ(device->EndScene(), platform::kGfxOk);
                return ReadScreen(*device);
            };
            before = draw();
            FriendsResponseMessage list;
            list.AddFriend(u"Alice", true);
            list.SetListComplete(true);
            list.Pack();
            ASSERT_TRUE(list.UnpackFrom(list.GetBytes(), list.GetByteLength()));
            friends.HandleServerReply(list);
            after = draw();
            pane.Detach();
            HUDWindow::SetArea(savedArea);
        }
        rows->Clear();
        manager.SetRootPage(nullptr);
        RenderCore::Get()->SetDevice(nullptr);
        DatabaseManager::Destroy();

        ASSERT_EQ(before.size(), size_t(kWidth) * kHeight);
        ASSERT_EQ(after.size(), size_t(kWidth) * kHeight);
        EXPECT_GT(LitPixels(before, area), 30);
        EXPECT_EQ(LitPixels(after, area), 0);
    }
}

} // namespace
