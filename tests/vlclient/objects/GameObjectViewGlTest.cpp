// The game-object view on the real engine over the GL device (Mesa): a box authored with the engine's own
// members, shown by a view laid out in a page and drawn through the UI manager and the screen canvas, fills
// the view's rectangle and nothing beyond it; the engine's viewport and projection are the same after.
#include "testkit/ui/FreshUIManager.h"
#include "testkit/vlclient/GlObjectStage.h"
#include "testkit/vlclient/SmallWorldMap.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/GameObjectView.h"
#include "vlclient/shell/ScreenCanvas.h"

#include <gtest/gtest.h>

namespace {

using testkit::kSize;

constexpr uint32_t kRed = 0xFFE02020;
constexpr uint32_t kClearBlue = 0xFF2020E0;
// The view's rectangle on the 64 x 64 screen.
constexpr int32_t kViewLeft = 20, kViewTop = 12, kViewWidth = 24, kViewHeight = 30;

class GameObjectViewGlTest : public testkit::GlObjectStage {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartEngine("boxface"));
        // A box of radius 1 about the object's origin; each face wound both ways.
        testkit::EngineMeshWriter meshes(**engine, *lists);
        meshes.Box("box", "boxface", {-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}, kRed);
        ASSERT_TRUE(meshes.SaveAll());
        Aim({0, 0, 0}, {0, 10, 0}, {0, 0, 1});

        definitions.Define("box").Set("type", "generic").Set("radius", "1");
        ASSERT_NO_FATAL_FAILURE(CreateObject("box"));
        generic->SetPosition({500.0f, 600.0f, 30.0f});
        Hang<ClientGameObject>();
        ASSERT_TRUE(client->Initialize());
        ASSERT_NE(client->GetMeshSequence(0), nullptr) << "the saved mesh loads by the class name";

        // The UI manager holds the root page while it shows it, and lets go of it (and the view) at the end.
        auto* root = new UIPage;
        root->SetName("root");
        root->SetSize({int32_t(kSize), int32_t(kSize)});
        view = new GameObjectView;
        view->SetName("View");
        view->SetLocation(kViewLeft, kViewTop);
        view->SetSize({kViewWidth, kViewHeight});
        root->AddChild(view);
        UIManager::Instance().SetRootPage(root);
    }
    void TearDown() override
    {
        if (view != nullptr)
            view->SetGameObject(nullptr);
        GlObjectStage::TearDown();
    }

    // One frame of the UI over the clear colour, read back.
    void Frame()
    {
        ScreenCanvas canvas({int32_t(kSize), int32_t(kSize)});
        canvas.SetClipEnabled(true);
        canvas.SetClipRect({0, 0, int32_t(kSize) - 1, int32_t(kSize) - 1});
        GlObjectStage::Frame(kClearBlue, [&](Engine3d&) {
            canvas.BeginFrame();
            UIManager::Instance().Render(canvas);
            canvas.Flush();
        });
    }
    bool InsideView(uint32_t x, uint32_t y) const
    {
        return int32_t(x) >= kViewLeft && int32_t(x) < kViewLeft + kViewWidth && int32_t(y) >= kViewTop &&
               int32_t(y) < kViewTop + kViewHeight;
    }

    testkit::FreshUIManager freshUI;
    GameObjectView* view = nullptr;
};

TEST_F(GameObjectViewGlTest, TheShownBoxFillsTheViewAndNothingBeyondIt)
{
    // Without an object the view draws nothing.
    Frame();
    EXPECT_TRUE(
        testkit::ColourNear(run.At(kViewLeft + kViewWidth / 2, kViewTop + kViewHeight / 2), kClearBlue, 8));

    view->SetGameObject(client.get());
    Frame();
    int outside = 0, missing = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const uint32_t pixel = run.At(x, y);
            if (InsideView(x, y))
                missing += testkit::ColourNear(pixel, kRed, 8) ? 0 : 1;
            else
                outside += testkit::ColourNear(pixel, kClearBlue, 8) ? 0 : 1;
        }
    // The box, close before the view's camera, covers the whole viewport of the view.
    EXPECT_EQ(missing, 0) << "centre " << std::hex << run.At(kViewLeft + kViewWidth / 2, kViewTop + 2);
    EXPECT_EQ(outside, 0) << "beside the view " << std::hex << run.At(kViewLeft - 1, kViewTop + 5) << " "
                          << run.At(kViewLeft + kViewWidth, kViewTop + 5);

    // The engine's viewport and the object's place in the world are as they were.
    int32_t viewport[4] = {};
    (*engine)->GetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    EXPECT_EQ(viewport[2], int32_t(kSize) - 1);
    EXPECT_EQ(viewport[3], int32_t(kSize) - 1);
    EXPECT_EQ(generic->mPosition.x, 500.0f);
    EXPECT_EQ(generic->mPosition.z, 30.0f);
}

} // namespace
