// The player pane's friends page drawn the way the program draws it (markup and font from data/startup,
// the program's canvases, the OpenGL device) and read back: the no-friends text shows over an empty list
// and is gone once the server's list brings a friend.
#include "game_engine/core/Engine3d.h"
#include "game_engine/render/RenderCore.h"
#include "messages/FriendsResponseMessage.h"
#include "platform/sys/FileSystem.h"
#include "testkit/TestEngine.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "testkit/vlclient/UIOnGl.h"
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

// The device, the engine's screen size, the HUD area and the pixel index in LitPixels share this
// size and have to agree.
constexpr uint32_t kWidth = 1024, kHeight = 768;

// Needs neither a HUD nor a connection, since the test hands the server's list straight to
// HandleServerReply.
class Friends final : public FriendsList {
protected:
    HUD* GetHud() override { return nullptr; }
    VlComm* GetComm() override { return nullptr; }
};

// The friends list is the one thing the friends page gets here; the other lookups answer null.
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

// Pixels of the rectangle whose brightest channel passes 160.
int LitPixels(const std::vector<uint32_t>& pixels, const UIRect& area)
{
    int lit = 0;
    // The rectangle is clipped to the screen so the index stays inside the frame; right and bottom
    // are exclusive.
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, int32_t(kHeight)); ++y)
        for (int x = std::max(area.left, 0); x < std::min(area.right, int32_t(kWidth)); ++x) {
            // Pixels are stored row by row: x 10, y 2 is index 2 * 1024 + 10 = 2058.
            const uint32_t p = pixels[size_t(y) * kWidth + size_t(x)];
            // The channels at bits 16, 8 and 0 are compared and the top byte is left out. A
            // brightest value of exactly 160 does not count as lit.
            if (std::max({testkit::Channel(p, 16), testkit::Channel(p, 8), testkit::Channel(p, 0)}) > 160)
                ++lit;
        }
    return lit;
}

// Draws the same page twice, before and after a list with one friend arrives, and counts bright
// pixels where the no-friends text lies.
TEST(PlayerPaneGlTest, TheNoFriendsTextDrawsOverAnEmptyListAndGoesWithTheFirstFriend)
{
    // Created outside the inner block so that it outlives the engine that draws with it.
    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlScreen(kWidth, kHeight);
    ASSERT_TRUE(device);
    testkit::FreshUIManager freshUI;
    {
        testkit::TestEngine engine(nullptr, &testkit::TestEngine::kSmallPools);
        ASSERT_NO_FATAL_FAILURE(testkit::AddShippedFontImages(engine));
        engine->SetScreenWidth(float(kWidth));
        engine->SetScreenHeight(float(kHeight));
        RenderCore::Get()->SetDevice(device.get());

        ASSERT_NO_FATAL_FAILURE(testkit::UseStartupDatabase());
        TextureCanvasFactory images;
        UIManager& manager = UIManager::Instance();
        // The factory is registered before the markup is loaded, so that it is there for the
        // images the pages name.
        manager.AddCanvasFactory(&images);
        UIPage* root = testkit::LoadShippedRoot();
        ASSERT_NE(root, nullptr);
        // The dynamic casts give null for a missing object as well as for one of another type, so
        // the assertions below cover both.
        auto* hudPage = dynamic_cast<UIPage*>(root->FindObject("/hud"));
        auto* page = dynamic_cast<UIPage*>(root->FindObject("/hud.PlayerPane"));
        auto* rows = dynamic_cast<UIDataSource*>(root->FindObject(FriendsList::kDataSourcePath));
        ASSERT_NE(hudPage, nullptr);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(rows, nullptr);

        Friends friends;
        friends.SetDataSource(rows);
        // Declared out here so the pixels can be checked after the pane is detached and the shared
        // state is put back.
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
            // Tab 1 is the friends page, which holds the text being measured.
            pane.SelectTab(1);
            auto* text =
                dynamic_cast<UIWidget*>(root->FindObject("/hud.PlayerPane.FriendsPage.NoFriendsText"));
            ASSERT_NE(text, nullptr);
            // Copied now because the comparison runs after the UI has been taken down.
            area = text->GetWorldRect();

            // Both buffers are cleared for each frame, so nothing of the first drawing can remain
            // in the second.
            const auto draw = [&] {
                return testkit::DrawUIFrame(*device, kWidth, kHeight,
                                            platform::kClearTarget | platform::kClearZBuffer)
                    .pixels;
            };
            before = draw();
            FriendsResponseMessage list;
            list.AddFriend(u"Alice", true);
            list.SetListComplete(true);
            // Packing and then unpacking its own bytes leaves the message as a receiver would read
            // it.
            list.Pack();
            ASSERT_TRUE(list.UnpackFrom(list.GetBytes(), list.GetByteLength()));
            friends.HandleServerReply(list);
            after = draw();
            pane.Detach();
            HUDWindow::SetArea(savedArea);
        }
        // The rows live in the loaded page's data source rather than in friends, so they are
        // cleared separately. Then the page, the device and the database are released while the
        // engine still exists.
        rows->Clear();
        manager.SetRootPage(nullptr);
        RenderCore::Get()->SetDevice(nullptr);
        DatabaseManager::Destroy();

        // LitPixels indexes by width and height without checking the buffer, so the sizes are
        // asserted first.
        ASSERT_EQ(before.size(), size_t(kWidth) * kHeight);
        ASSERT_EQ(after.size(), size_t(kWidth) * kHeight);
        // The first frame needs more than 30 bright pixels to show the text is there. The second
        // must have none, so Alice's row may not light this area either.
        EXPECT_GT(LitPixels(before, area), 30);
        EXPECT_EQ(LitPixels(after, area), 0);
    }
}

} // namespace
