// A start whose startup.pak is damaged ends at the pack lines, before the window opens: on a desktop the
// fatal error still shows in a dialog that names the pack; a headless start writes it to standard error
// alone.
#include "platform/sys/FileSystem.h"
#include "testkit/MessageBoxRecorder.h"
#include "testkit/SourceTree.h"
#include "testkit/TempDir.h"
#include "testkit/XvfbDisplay.h"
#include "utils/PackDirectory.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/shell/ClientBoot.h"
#include "vlclient/shell/ProgramBootServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

const std::string kDataDir = testkit::DataDir();
const char* const kTitle = "Fatal Application Error";

class DamagedStartupPack;
// The fixture of the running start while its own end has not come: see DamagedStartupPack.
DamagedStartupPack* g_unended = nullptr;
void EndUnended();

// The sample data's settings and a startup.pak cut short after its header: its index cannot be read.
//
// Each start dies in a child that runs this program anew on the one test ("threadsafe" death tests): a fork
// of a process that has run other tests copies none of the threads they left running but all the locks those
// threads held, and the dying start can wait on such a lock for good. The child sets up a display and a
// folder of its own, and its exit passes the fixture's end by: its exit handlers stop the display and remove
// the folder.
class DamagedStartupPack : public ::testing::Test {
protected:
    void SetUp() override
    {
        style = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        static const bool registered = std::atexit(EndUnended) == 0;
        EXPECT_TRUE(registered);
        g_unended = this;
        if (xvfb->Name().empty())
            GTEST_SKIP() << "Xvfb could not be started";
        for (const char* file : {"client.ini", "DeviceIssues.lst"})
            ASSERT_TRUE(platform::CopyFile(kDataDir + "/" + file, dir->File(file)));
        ASSERT_TRUE(platform::CopyFile(kDataDir + "/machine.ini.template", dir->File("machine.ini")));
        const std::string start = platform::CurrentDirectory();
        ASSERT_TRUE(platform::ChangeDirectory(dir->Path()));
        size_t files = 0;
        const bool packed = PackDirectory("startup", kDataDir + "/startup", files);
        platform::ChangeDirectory(start);
        ASSERT_TRUE(packed);
        std::filesystem::resize_file(dir->File("startup.pak"), 40);
    }

    void TearDown() override
    {
        g_unended = nullptr;
        GTEST_FLAG_SET(death_test_style, style);
    }

    // In the dying child: the program started as the entry starts it, on the test's display.
    void Start(bool headless) const
    {
        setenv("DISPLAY", xvfb->Name().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        platform::ChangeDirectory(dir->Path());
        ClientOptions::Global() = ClientOptions();
        ProgramBootServices services;
        services.SetHeadless(headless);
        ClientBoot(services).Run("");
        std::fprintf(stderr, "the start went on\n");
        std::exit(2);
    }

    std::string style;

public:
    // Stops the display and removes the folder; the end of the child's fixture.
    void End()
    {
        xvfb.reset();
        dir.reset();
    }

protected:
    std::unique_ptr<testkit::XvfbDisplay> xvfb = std::make_unique<testkit::XvfbDisplay>();
    std::unique_ptr<testkit::TempDir> dir = std::make_unique<testkit::TempDir>();
};

void EndUnended()
{
    if (g_unended != nullptr)
        g_unended->End();
    g_unended = nullptr;
}

// The recorder of the dying child, told at its exit (the fatal error's exit runs the exit handlers).
testkit::MessageBoxRecorder* g_boxes = nullptr;

void TellBoxes()
{
    for (const testkit::RecordedMessageBox& box : g_boxes->Boxes())
        std::fprintf(stderr, "dialog <%s> <%s>\n", box.title.c_str(), box.text.c_str());
    std::fprintf(stderr, "dialogs: %zu\n", g_boxes->Boxes().size());
}

void RecordBoxes()
{
    static testkit::MessageBoxRecorder boxes(false, testkit::MessageBoxRecorder::Display::Checked);
    g_boxes = &boxes;
    std::atexit(TellBoxes);
}

std::atomic<bool> g_answered{false};
std::atomic<bool> g_playerDone{false};
// Made before the program can show its dialog; it lives until the process ends.
testkit::DialogAnswerer* g_answerer = nullptr;

// The player may still be letting go of the display when the program exits: wait for it a moment.
void TellAnswered()
{
    for (int i = 0; i < 200 && !g_playerDone; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::fprintf(stderr, "dialog answered: %s\n", g_answered ? "yes" : "no");
}

} // namespace

TEST_F(DamagedStartupPack, OnADesktopTheFatalErrorAsksForADialogNamingThePack)
{
    EXPECT_EXIT(
        {
            RecordBoxes();
            Start(false);
        },
        ::testing::ExitedWithCode(1),
        "dialog <Fatal Application Error> <FATAL ERROR: [^>]*startup\\.pak[^>]*>\ndialogs: 1");
}

TEST_F(DamagedStartupPack, HeadlessTheFatalErrorGoesToStandardErrorAlone)
{
    EXPECT_EXIT(
        {
            RecordBoxes();
            Start(true);
        },
        ::testing::ExitedWithCode(1),
        "\\[Fatal Application Error\\] FATAL ERROR: [^\n]*startup\\.pak.*dialogs: 0");
}

// SDL's own dialog on the test's X server: it appears before any window, the player's Return closes it,
// and the program ends with code 1.
TEST_F(DamagedStartupPack, TheDialogAppearsOnTheDisplayAndTheProgramEndsWhenItIsAnswered)
{
    EXPECT_EXIT(
        {
            g_answerer = new testkit::DialogAnswerer(xvfb->Name());
            std::thread player([] {
                g_answered = g_answerer->Answer(kTitle, 90000);
                g_playerDone = true;
            });
            player.detach();
            std::atexit(TellAnswered);
            Start(false);
        },
        ::testing::ExitedWithCode(1), "FATAL ERROR: [^\n]*startup\\.pak.*dialog answered: yes");
}
