// The program's headless run as "-headless" makes it: on a copy of the shipped data with the training map,
// the offline front end walked into a mission and the map loaded, every frame handed to a device that holds
// the resources in memory and draws nothing, keeping no record of the calls; the platform report names that
// device, and no GL is opened for it.
#include "platform/gfx/RecordingDevice.h"
#include "platform/sys/SystemInfo.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/OfflineMissionEntry.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/shell/App.h"
#include "vlclient/shell/Renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr uint32_t kFrameMs = 50;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Whether a GL driver (Mesa's or another's "..._dri.so") is mapped into this process.
bool GlDriverLoaded()
{
    return ReadFile("/proc/self/maps").find("_dri.so") != std::string::npos;
}

TEST(HeadlessDrawsNothingTest, AMissionRunsToItsMapWithEveryFrameOnADeviceThatDrawsAndKeepsNothing)
{
    testkit::HeadlessClient client;
    ASSERT_TRUE(client.packed);
    ASSERT_TRUE(testkit::OfflineMissionEntry::PrepareWaitingLesson(client));
    client.drawsNothing = true;
    testkit::OfflineMissionEntry entry("selectmissionoffline.Mission0.Button");
    platform::SystemInfo* const machineInfo = &platform::GetSystemInfo();
    // Only a process that has not drawn through GL before shows that this run opens none.
    const bool glBefore = GlDriverLoaded();

    bool unwatchedDevice = false, keptNothing = true;
    uint64_t primitives = 0, drawnAtLoad = 0, drawnAfterLoad = 0;
    int framesAfterLoad = 0;
    client.Run(
        "",
        [&] {
            const auto* device =
                dynamic_cast<const platform::RecordingDevice*>(Renderer::Instance()->GetDevice());
            unwatchedDevice = device != nullptr;
            if (device != nullptr) {
                keptNothing = keptNothing && device->Calls().empty() && device->Draws().empty();
                primitives = device->PrimitivesSubmitted();
            }
            entry.Step(client.clock.ticks);
            const VorlaneGame* game = VorlaneGame::Get();
            if (game == nullptr || !game->IsMapLoaded() || game->IsMapLoadPending())
                return false;
            if (framesAfterLoad++ == 0)
                drawnAtLoad = App::Instance()->GetFramesDrawn();
            drawnAfterLoad = App::Instance()->GetFramesDrawn() - drawnAtLoad;
            return framesAfterLoad >= 20;
        },
        1200, kFrameMs);

    EXPECT_GE(framesAfterLoad, 20) << "the map did not load; on page " << client.ActivePage();
    EXPECT_TRUE(unwatchedDevice);
    EXPECT_TRUE(keptNothing) << "a long run would grow with every call";
    EXPECT_GT(drawnAfterLoad, 0u);
    EXPECT_GT(primitives, 0u) << "the world's frames reach the device";

    if (!glBefore) {
        EXPECT_FALSE(GlDriverLoaded());
    }
    const std::string report = ReadFile(client.dir.File("platformstats.txt"));
    EXPECT_NE(report.find("Device : none: this run draws nothing"), std::string::npos) << report;
    EXPECT_EQ(&platform::GetSystemInfo(), machineInfo) << "the machine's report comes back after the run";
}

} // namespace
