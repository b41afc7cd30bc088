// Windows on SDL's offscreen driver: placement by client area, the full-screen style, close requests,
// display areas and the screen saver.
#include "platform/window/Window.h"
#include "platform/window/Display.h"
#include "platform/window/EventPump.h"
#include "platform/window/ScreenSaver.h"
#include "platform/window/VideoSession.h"

#include "testkit/OffscreenDisplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using platform::ScreenRect;

// The offscreen member is built before SetUp starts the session and destroyed after the session is
// gone, so the driver choice holds for the session's whole life.
struct WindowTest : ::testing::Test {
    testkit::OffscreenVideo offscreen;
    std::unique_ptr<platform::VideoSession> session;

    void SetUp() override
    {
        std::string error;
        session = platform::VideoSession::Start(platform::VideoSession::Kind::Display, error);
        ASSERT_TRUE(session) << error;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
};

TEST_F(WindowTest, AWindowIsPlacedByItsClientAreaAndMovedAndResizedTheSameWay)
{
    EXPECT_EQ(session->DriverName(), "offscreen");
    std::string error;
    // The rectangle holds edges, not sizes: 350 - 30 gives a client width of 320 and 240 - 40 a
    // height of 200. The client rectangle itself starts at 0, 0, and its place on the screen comes
    // from ClientOrigin.
    auto window = platform::Window::Create("Vorlane", ScreenRect{30, 40, 350, 240}, false, error);
    ASSERT_TRUE(window) << error;
    EXPECT_NE(window->Id(), 0u);
    EXPECT_EQ(platform::Window::IdOf(window->Handle()), window->Id());
    EXPECT_EQ(window->GetClientRect(), (ScreenRect{0, 0, 320, 200}));
    int32_t x = 0, y = 0;
    window->ClientOrigin(x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    // The frame may be larger than the client area by whatever border the window has, so these are
    // bounds and not exact values.
    const ScreenRect frame = window->GetWindowRect();
    EXPECT_LE(frame.left, 30);
    EXPECT_LE(frame.top, 40);
    EXPECT_GE(frame.Width(), 320);

    // Place takes the client area's edges as Create does: 805 - 5 is 800 and 606 - 6 is 600.
    window->Place(ScreenRect{5, 6, 805, 606});
    EXPECT_EQ(window->GetClientRect(), (ScreenRect{0, 0, 800, 600}));
    window->ClientOrigin(x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);

    EXPECT_FALSE(window->IsFullScreen());
    EXPECT_TRUE(window->SetFullScreen(true, 640, 480)) << window->LastError();
    EXPECT_TRUE(window->IsFullScreen());
    // Leaving full screen needs no size, so zeros are passed.
    EXPECT_TRUE(window->SetFullScreen(false, 0, 0)) << window->LastError();
    EXPECT_FALSE(window->IsFullScreen());
}

TEST_F(WindowTest, ACloseRequestArrivesAsTheUserWouldSendIt)
{
    std::string error;
    auto window = platform::Window::Create("Vorlane", ScreenRect{0, 0, 200, 100}, false, error);
    ASSERT_TRUE(window) << error;
    platform::EventPump pump;
    platform::WindowEvent event;
    // Creating the window can queue events of its own. They are drained first so that the next
    // Poll shows the close request.
    while (pump.Poll(event)) {
    }
    window->PostCloseRequest();
    ASSERT_TRUE(pump.Poll(event));
    EXPECT_EQ(event.kind, platform::WindowEvent::Kind::CloseRequested);
    EXPECT_EQ(event.windowId, window->Id());
}

TEST_F(WindowTest, DisplayAreasComeFromTheDisplayUnlessReplaced)
{
    EXPECT_EQ(platform::DesktopBounds(), (ScreenRect{0, 0, 1024, 768})) << "the offscreen driver's display";
    EXPECT_EQ(platform::UsableBounds(), platform::DesktopBounds());
    {
        // The first rectangle replaces the desktop and the second the usable area, here with 24
        // rows taken off the top. The replacement lasts as long as this object, so the inner block
        // ends it before the last check.
        testkit::DisplayBounds small(ScreenRect{0, 0, 800, 600}, ScreenRect{0, 24, 800, 600});
        EXPECT_EQ(platform::DesktopBounds(), (ScreenRect{0, 0, 800, 600}));
        EXPECT_EQ(platform::UsableBounds(), (ScreenRect{0, 24, 800, 600}));
    }
    EXPECT_EQ(platform::UsableBounds(), (ScreenRect{0, 0, 1024, 768}));
}

TEST_F(WindowTest, TheScreenSaverStaysAwayWhileInhibited)
{
    // The state is process-wide and not tied to the window fixture, so the test switches it off
    // again before it ends.
    platform::InhibitScreenSaver(true);
    EXPECT_TRUE(platform::IsScreenSaverInhibited());
    platform::InhibitScreenSaver(false);
    EXPECT_FALSE(platform::IsScreenSaverInhibited());
}

} // namespace
