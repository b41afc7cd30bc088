// Modeless dialogs: listed in order, removed by window, and taking the events addressed to them before the
// main window sees them.
#include "vlclient/shell/ModelessDialogList.h"

#include "AppTestKit.h"

namespace {

using apptest::AppFixture;
using Kind = platform::WindowEvent::Kind;

// Only the kind and the window id are set. The checks below vary the id alone, trying the same
// close request on a dialog, the main window and id 0.
platform::WindowEvent For(uint32_t windowId)
{
    platform::WindowEvent event;
    event.kind = Kind::CloseRequested;
    event.windowId = windowId;
    return event;
}

using ModelessDialogListTest = AppFixture;

TEST_F(ModelessDialogListTest, ADialogTakesItsOwnEventsAndTheMainWindowKeepsTheRest)
{
    ASSERT_EQ(app->Create(false), 0);
    std::string error;
    auto first = platform::Window::Create("first", platform::ScreenRect{0, 0, 200, 100}, false, error);
    auto second = platform::Window::Create("second", platform::ScreenRect{0, 0, 200, 100}, false, error);
    ASSERT_TRUE(first && second) << error;

    EXPECT_FALSE(ModelessDialogList::PreTranslateMessage(For(first->Id()))) << "an empty list takes nothing";
    ModelessDialogList::Add(first->Handle());
    ModelessDialogList::Add(second->Handle());
    // The list keeps duplicates: two windows make three entries, and this handle needs two
    // removals before its events pass through.
    ModelessDialogList::Add(first->Handle());
    EXPECT_EQ(ModelessDialogList::Count(), 3u);
    EXPECT_TRUE(ModelessDialogList::PreTranslateMessage(For(second->Id())));
    EXPECT_FALSE(ModelessDialogList::PreTranslateMessage(For(WindowId())));
    EXPECT_FALSE(ModelessDialogList::PreTranslateMessage(For(0))) << "the program's own requests";

    // A dialog's close request through the pump leaves the main window running.
    application.onFrame = [&](int frame) {
        // Posted a frame before the quit, so the pump still has a turn in which to route it.
        if (frame == 1)
            first->PostCloseRequest();
        if (frame == 2)
            platform::PostQuit(0);
    };
    EXPECT_EQ(app->MessagePump(), 0);
    // Reaching frame 2 shows that the dialog's close request did not end the loop; PostQuit did.
    EXPECT_EQ(application.frames, 2);
    EXPECT_NE(app->GetWindow(), nullptr);

    // Each call drops one entry and returns whether it found one, so this handle gives true, true,
    // then false.
    EXPECT_TRUE(ModelessDialogList::Remove(first->Handle()));
    EXPECT_TRUE(ModelessDialogList::PreTranslateMessage(For(first->Id()))) << "its second entry remains";
    EXPECT_TRUE(ModelessDialogList::Remove(first->Handle()));
    EXPECT_FALSE(ModelessDialogList::Remove(first->Handle()));
    EXPECT_FALSE(ModelessDialogList::PreTranslateMessage(For(first->Id())));
    // The list is reached through static calls, not owned by the fixture, so it is emptied before
    // the windows go: three entries less three successful removals leave 0.
    EXPECT_TRUE(ModelessDialogList::Remove(second->Handle()));
    EXPECT_EQ(ModelessDialogList::Count(), 0u);
}

} // namespace
