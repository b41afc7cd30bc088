// The whole program in this process on a copy of the sample data, headless: start-up, frames with the
// front end shown, the quit request, and shutdown in order.
#include "platform/sys/FileSystem.h"
#include "platform/sys/PrivateProfile.h"
#include "platform/window/EventPump.h"
#include "testkit/SourceTree.h"
#include "testkit/TempDir.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "utils/PackDirectory.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/shell/ClientBoot.h"
#include "vlclient/shell/ProgramBootServices.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const std::string kDataDir = testkit::DataDir();

TEST(ProgramRun, HeadlessRunShowsTheFrontEndAndQuitsInOrder)
{
    setenv("ALSOFT_DRIVERS", "null", 0); // unless this process plays into the wave-file output
    testkit::TempDir dir;
    for (const char* file : {"machine.ini.template", "client.ini", "DeviceIssues.lst"})
        ASSERT_TRUE(platform::CopyFile(kDataDir + "/" + file, dir.File(file)));
    // Music off: start-up asks the music manager to stay silent, whether or not one can exist yet.
    ASSERT_TRUE(
        platform::WriteProfileValue(dir.File("machine.ini.template"), "Audio", "play_music", "false"));
    const std::string shipped = dir.Read("machine.ini.template");
    const std::string start = platform::CurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
    size_t files = 0;
    ASSERT_TRUE(PackDirectory("startup", kDataDir + "/startup", files));

    ProgramBootServices services;
    services.SetHeadless(true);
    int frames = 0;
    std::string shown;
    // The player clicks through the splash page's logos; after the last one the login page shows.
    services.onFrame = [&] {
        ++frames;
        VorlaneUI* ui = VorlaneUI::Get();
        if (ui != nullptr && ui->GetActivePageName(shown) && frames >= 3) {
            if (shown == "Login") {
                platform::PostQuit(0);
            } else if (shown == "SplashScreen") {
                UIMessage click;
                click.type = UIMessageLeftDown;
                click.x = 512;
                click.y = 384;
                UIManager::Instance().ProcessMessage(click);
            }
        }
        if (frames == 200)
            platform::PostQuit(0); // bounded: the page never showing ends the run too
    };
    ClientOptions::Global() = ClientOptions(); // as in a fresh process
    const int code = ClientBoot(services).Run("-W:\"Test World\"");
    ClientOptions::Global() = ClientOptions(); // the command line's world is not the next test's
    platform::ChangeDirectory(start);

    EXPECT_EQ(code, 0);
    EXPECT_LT(frames, 200);
    EXPECT_EQ(shown, "Login");
    EXPECT_EQ(VorlaneUI::Get(), nullptr); // shut down
    EXPECT_TRUE(platform::IsRegularFile(dir.File("platformstats.txt")));
    // The machine's settings went to a copy of the shipped template; the template is as shipped.
    EXPECT_EQ(dir.Read("machine.ini.template"), shipped);
    EXPECT_NE(dir.Read("machine.ini").find("play_music=false"), std::string::npos);
}

} // namespace
