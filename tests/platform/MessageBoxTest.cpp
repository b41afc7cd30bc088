// Message boxes: standard error alone when headless, and the SDL dialog they would show on a display, seen
// through a stand-in for SDL's dialog call so that nothing pops up.
#include "platform/sys/MessageBox.h"
#include "platform/sys/SdlMessageBox.h"

#include "testkit/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Checks message boxes without showing any, except in the last test, which uses a real X server.
// RecordDialog and Display are installed as hooks: the first turns SDL's dialog data into a Dialog
// in g_dialogs and replies from g_answer and g_result, the second reports g_display. The fixture
// resets these globals and swaps the hooks for its tests; plain tests do both by hand and must put
// back what they change, since hooks, dialog setting and environment are shared by the process.
struct Dialog {
    std::string title;
    std::string text;
    Uint32 flags = 0;
    bool hasWindow = false;
    std::vector<std::string> buttons; // "<text>:<flags>"
};

std::vector<Dialog> g_dialogs;
int g_answer = -1; // the button id the stand-in reports
int g_result = 0;  // what the stand-in returns (non-zero: SDL could not show it)
bool g_display = true;

int RecordDialog(const SDL_MessageBoxData* data, int* buttonId)
{
    Dialog dialog{data->title, data->message, data->flags, data->window != nullptr, {}};
    // Text and flags are joined so that a whole button row can be compared at once; a lone OK
    // button that takes Return (1) and Escape (2) is recorded as "OK:3".
    for (int i = 0; i < data->numbuttons; ++i)
        dialog.buttons.push_back(std::string(data->buttons[i].text) + ":" +
                                 std::to_string(data->buttons[i].flags));
    g_dialogs.push_back(dialog);
    // On failure the id is left unwritten, so a caller that used it anyway would be reading its
    // own old value.
    if (g_result == 0)
        *buttonId = g_answer;
    return g_result;
}

bool Display()
{
    return g_display;
}

// Environment variables set (or unset, for null) while it lives, then put back.
class ScopedEnvironment {
public:
    // Name each variable once: a second entry would save the value just set by the first, and the
    // destructor would then leave that one behind.
    ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const auto& [name, value] : values) {
            const char* before = std::getenv(name);
            // The old value is copied before Set runs, because setenv may invalidate the pointer
            // from getenv. An empty optional records that the variable was unset, which differs
            // from being empty.
            m_saved.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
            Set(name, value);
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : m_saved)
            Set(name.c_str(), value ? value->c_str() : nullptr);
    }
    // Null removes the variable, while an empty string sets it to empty; the display tests below
    // depend on the difference.
    static void Set(const char* name, const char* value)
    {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

std::string ButtonFlags(Uint32 flags)
{
    return std::to_string(flags);
}

struct MessageBoxTest : ::testing::Test {
    platform::SdlMessageBoxHooks previous;

    MessageBoxTest()
    {
        g_dialogs.clear();
        g_answer = -1;
        g_result = 0;
        g_display = true;
        previous = platform::SetSdlMessageBoxHooks({RecordDialog, Display});
    }
    ~MessageBoxTest() override { platform::SetSdlMessageBoxHooks(previous); }
};

} // namespace

TEST_F(MessageBoxTest, OnADisplayTheTextShowsAsGivenInADialogAndOnStandardError)
{
    testing::internal::CaptureStderr();
    platform::ShowMessageBox("Fatal Application Error", "FATAL ERROR: x\r\nFILE: f.cpp Line 1\r\n");
    platform::ShowMessageBox("Vorlane", "No video memory", platform::MessageBoxIcon::Error);
    // The text keeps its own line ends and one newline is added after it, which is why the first
    // message ends in "\r\n\n".
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "[Fatal Application Error] FATAL ERROR: x\r\nFILE: f.cpp Line 1\r\n\n[Vorlane] No video memory\n");
    ASSERT_EQ(g_dialogs.size(), 2u);
    EXPECT_EQ(g_dialogs[0].title, "Fatal Application Error");
    EXPECT_EQ(g_dialogs[0].text, "FATAL ERROR: x\r\nFILE: f.cpp Line 1\r\n");
    // No icon was passed in the first call, so this checks that the default is a warning.
    EXPECT_NE(g_dialogs[0].flags & SDL_MESSAGEBOX_WARNING, 0u);
    EXPECT_FALSE(g_dialogs[0].hasWindow);
    // The only button takes both Return and Escape, so either key closes the dialog.
    const std::string both =
        ButtonFlags(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
    EXPECT_EQ(g_dialogs[0].buttons, std::vector<std::string>{"OK:" + both});
    EXPECT_NE(g_dialogs[1].flags & SDL_MESSAGEBOX_ERROR, 0u);
}

TEST_F(MessageBoxTest, YesOrNoIsTheChosenButtonAndTheDefaultOtherwise)
{
    struct Case {
        int answer; // button id: 1 yes, 2 no, -1 the dialog closed
        int result; // non-zero: SDL could not show it
        bool defaultYes;
        bool expected;
    };
    const Case cases[] = {
        {1, 0, false, true},   {2, 0, true, false},   {-1, 0, true, true},
        {-1, 0, false, false}, {1, -1, false, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << row.answer << " " << row.result << " " << row.defaultYes);
        g_dialogs.clear();
        g_answer = row.answer;
        g_result = row.result;
        testing::internal::CaptureStderr();
        EXPECT_EQ(platform::AskYesNo("Warning:", "Continue?", row.defaultYes), row.expected);
        const std::string said = testing::internal::GetCapturedStderr();
        // rfind from position 0 tests for a prefix; the question must come first, and a line about
        // a failed dialog may follow it.
        EXPECT_EQ(said.rfind("[Warning:] Continue?\n", 0), 0u) << said;
        EXPECT_EQ(said.find("could not be shown as a dialog") != std::string::npos, row.result != 0) << said;
        ASSERT_EQ(g_dialogs.size(), 1u);
        const std::string returnKey = ButtonFlags(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        const std::string escape = ButtonFlags(SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        // When no is the default, both keys sit on No and Yes carries no flag, so a stray Return
        // cannot agree to the question.
        const std::string noAndReturn =
            ButtonFlags(SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        using Buttons = std::vector<std::string>;
        const Buttons expected = row.defaultYes ? Buttons{"Yes:" + returnKey, "No:" + escape}
                                                : Buttons{"Yes:0", "No:" + noAndReturn};
        EXPECT_EQ(g_dialogs[0].buttons, expected);
    }
}

TEST_F(MessageBoxTest, HeadlessItIsStandardErrorAloneAndTheDefaultAnswer)
{
    // Display() now says there is no display, so both calls must stop at standard error and the
    // question must return the default it was given.
    g_display = false;
    testing::internal::CaptureStderr();
    platform::ShowMessageBox("Error", "text");
    EXPECT_TRUE(platform::AskYesNo("Warning:", "Continue?", true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Error] text\n[Warning:] Continue?\n");
    EXPECT_TRUE(g_dialogs.empty());
}

TEST(SdlMessageBox, ADisplayIsSdlVideoOnARealDriver)
{
    // The real check, with SDL's dialog call still stood in for.
    const platform::SdlMessageBoxHooks previous = platform::SetSdlMessageBoxHooks({RecordDialog, nullptr});
    g_dialogs.clear();
    // The display hook is null in this test, so the answer comes from the platform's own check.
    EXPECT_FALSE(platform::SdlMessageBoxDisplayAvailable()); // video not started
    for (const char* driver : {"dummy", "offscreen"}) {
        SCOPED_TRACE(driver);
        // The hint has to be set before video starts, since SDL picks its driver then.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        EXPECT_FALSE(platform::SdlMessageBoxDisplayAvailable());
        testing::internal::CaptureStderr();
        platform::ShowMessageBox("Error", "headless");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Error] headless\n");
        // Video is shut down each round so that the next driver can be picked, and so that later
        // tests still find video not started.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // A null value drops the hint, leaving the driver choice to SDL again.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
    EXPECT_TRUE(g_dialogs.empty());
    platform::SetSdlMessageBoxHooks(previous);
}

TEST(SdlMessageBox, BeforeVideoStartsADisplayIsANamedOneWhereTheRunAllowsDialogs)
{
    using platform::DialogDisplay;
    // Only the dialog call is replaced; the null display hook lets the real check read the
    // environment set below.
    const platform::SdlMessageBoxHooks previous = platform::SetSdlMessageBoxHooks({RecordDialog, nullptr});
    const DialogDisplay before = platform::SetDialogDisplay(DialogDisplay::VideoOnly);
    struct Case {
        DialogDisplay where;
        const char* display;
        const char* wayland;
        const char* driver; // SDL_VIDEODRIVER
        bool shown;
    };
    // An empty DISPLAY counts as none, as the fourth row shows. A driver of "dummy" or "offscreen"
    // rules dialogs out even where a display is named, while "x11" does not. VideoOnly gives false
    // because video has not started, and None refuses whatever is named.
    const Case cases[] = {
        {DialogDisplay::VideoOnly, ":0", nullptr, nullptr, false},
        {DialogDisplay::AnyDisplay, ":0", nullptr, nullptr, true},
        {DialogDisplay::AnyDisplay, nullptr, "wayland-0", nullptr, true},
        {DialogDisplay::AnyDisplay, "", nullptr, nullptr, false},
        {DialogDisplay::AnyDisplay, nullptr, nullptr, nullptr, false},
        {DialogDisplay::AnyDisplay, ":0", nullptr, "x11", true},
        {DialogDisplay::AnyDisplay, ":0", nullptr, "dummy", false},
        {DialogDisplay::AnyDisplay, ":0", "wayland-0", "offscreen", false},
        {DialogDisplay::None, ":0", "wayland-0", nullptr, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(row.where) << " " << (row.display ? row.display : "-") << " "
                     << (row.wayland ? row.wayland : "-") << " " << (row.driver ? row.driver : "-"));
        // Lives for one row, so the variables are back to their old values before the next row
        // sets its own.
        ScopedEnvironment environment{
            {"DISPLAY", row.display}, {"WAYLAND_DISPLAY", row.wayland}, {"SDL_VIDEODRIVER", row.driver}};
        platform::SetDialogDisplay(row.where);
        g_dialogs.clear();
        EXPECT_EQ(platform::SdlMessageBoxDisplayAvailable(), row.shown);
        testing::internal::CaptureStderr();
        platform::ShowMessageBox("Fatal Application Error", "FATAL ERROR: early");
        // Captured only to keep the test's output quiet; the text is checked in other tests.
        testing::internal::GetCapturedStderr();
        // The check and the real path must agree: a dialog is asked for exactly where the check
        // says one can be shown.
        EXPECT_EQ(g_dialogs.size(), row.shown ? 1u : 0u);
    }
    platform::SetDialogDisplay(before);
    platform::SetSdlMessageBoxHooks(previous);
}

TEST(SdlMessageBox, ADialogSdlCannotShowLeavesALineThatSaysWhy)
{
    // A plain test has no fixture to set the globals, so they are set here, and g_result is put
    // back at the end for the tests that follow.
    g_result = -1;
    g_display = true;
    const platform::SdlMessageBoxHooks previous = platform::SetSdlMessageBoxHooks({RecordDialog, Display});
    ScopedEnvironment environment{{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", nullptr}};
    SDL_SetError("no fonts");
    testing::internal::CaptureStderr();
    platform::ShowMessageBox("Fatal Application Error", "FATAL ERROR: early");
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "[Fatal Application Error] FATAL ERROR: early\n"
        "[Fatal Application Error] could not be shown as a dialog: no fonts (SDL's X11 dialog needs the X "
        "server's core fonts, Debian package xfonts-base)\n");
    g_result = 0;
    platform::SetSdlMessageBoxHooks(previous);
}

// SDL's own dialog on an X server of the test's own, before any SDL video: it appears, takes the player's
// Return, and gives the answer; a headless run shows none on the same display.
TEST(SdlMessageBoxOnXvfb, TheDialogShowsBeforeVideoStartsAndNeverHeadless)
{
    testkit::XvfbDisplay xvfb;
    if (xvfb.Name().empty())
        GTEST_SKIP() << "Xvfb could not be started";
    // With Wayland and the driver choice unset, DISPLAY alone leads SDL to the test's own server.
    ScopedEnvironment environment{
        {"DISPLAY", xvfb.Name().c_str()}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}};
    // The case under test is a dialog before video starts, so an earlier test that left video
    // running would spoil it.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    const platform::DialogDisplay before = platform::SetDialogDisplay(platform::DialogDisplay::AnyDisplay);
    const char* title = "Fatal Application Error";

    bool answered = false;
    testkit::DialogAnswerer answerer(xvfb.Name());
    // The dialog call below blocks until a button is chosen, so the key press has to come from
    // another thread, started first.
    std::thread player([&] { answered = answerer.Answer(title, 90000); });
    const platform::MessageBoxAnswer answer =
        platform::ShowSdlMessageBox({title, "FATAL ERROR: Checksum failed for pack file header startup.pak",
                                     platform::MessageBoxIcon::Warning});
    // The thread writes the captured flag without a lock; joining it first makes the read below
    // well ordered.
    player.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer, platform::MessageBoxAnswer::Ok);

    // The X server is still running, so the refusal below can come only from this setting.
    platform::SetDialogDisplay(platform::DialogDisplay::None);
    EXPECT_FALSE(platform::SdlMessageBoxDisplayAvailable());
    EXPECT_EQ(platform::ShowSdlMessageBox({title, "headless", platform::MessageBoxIcon::Warning}),
              platform::MessageBoxAnswer::NotShown);
    platform::SetDialogDisplay(before);
}
