// A long session of play for the soak script: the program headless in this process, as "./run -headless"
// runs it, logged in through the loopback login server and in the world of the loopback world server, played
// for VL_SOAK_MINUTES (30 by default) minutes of game time. The soldier walks and turns with the keys and the
// mouse, jumps and types chat lines; the world server sends chat, the time of day, and other soldiers that
// come and go. Resident memory and the error log's lines are reported once the player is in the world, and
// again at the end. The test fails only when the session itself breaks: the way in, or the program ending
// before its time.
#include "support/WorldServerTest.h"

#include "messages/ChatMessages.h"
#include "messages/ObjectLifecycleMessages.h"
#include "messages/WorldStateMessages.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIMessage.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/HUDChat.h"
#include "vlengine/TrainingMapWriter.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kToken = "soak-token-0123456789abcdefghijk";
constexpr uint16_t kSoldierGuid = 300;
// The other soldiers, who come and go in turn.
constexpr uint16_t kFirstOtherGuid = 400;
constexpr int kOthers = 8;
constexpr uint32_t kFrameMs = 50;
constexpr int kFramesPerMinute = 60 * 1000 / int(kFrameMs);
// Frames given to the way in, and the play's first minute, after which the first figures are taken: the
// program has made what it keeps by then.
constexpr int kEntryFrames = 1200;
constexpr int kWarmUpFrames = kFramesPerMinute;

int SoakMinutes()
{
    const char* minutes = std::getenv("VL_SOAK_MINUTES");
    const int value = minutes != nullptr ? std::atoi(minutes) : 30;
    return std::max(value, 2);
}

// The process's resident memory in kB, from /proc.
long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        if (end > from)
            lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

class SoakInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        std::vector<endtoend::Placement> placements{{"soldier", kSoldierGuid, TrainingMapWriter::kStart}};
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::CreateRecords(endtoend::SoldierDefinitions(), placements);
        ASSERT_FALSE(entry.createRecords.empty());
        for (int i = 0; i < kOthers; ++i) {
            const Vector3d at = TrainingMapWriter::kStart + Vector3d{6.0f + 2.0f * float(i), 4.0f, 0.0f};
            const std::vector<uint8_t> record = endtoend::CreateRecords(
                endtoend::SoldierDefinitions(), {{"soldier", uint16_t(kFirstOtherGuid + i), at}});
            ASSERT_FALSE(record.empty());
            others.push_back(record);
        }
        SetUpWorld(kToken, endtoend::SoldierDefinitions());
        // As "-headless" runs: no window, no GL, nothing drawn.
        client.drawsNothing = true;
    }

    // One frame of play: the player's hands and the world server's part, by the frame's number.
    void Play(int frame)
    {
        // Walks for five seconds, then turns for one, jumping now and then.
        const int walk = frame % 120;
        if (walk == 0)
            testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true);
        else if (walk == 100)
            testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false);
        else if (walk > 100)
            testkit::HeadlessClient::MoveMouse(frame % 240 < 120 ? 12 : -12, 0);
        client.ReleaseTappedKey();
        if (frame % 400 == 50)
            client.TapKey(SDL_SCANCODE_SPACE);

        testkit::LoopbackWorldServer& world = client.world;
        // Another soldier comes every ten seconds; the one that came four turns ago goes.
        if (frame % 200 == 0) {
            const int turn = frame / 200;
            world.SendPayload(others[size_t(turn % kOthers)]);
            if (turn >= 4) {
                ObjectDeleteMessage gone(uint16_t(kFirstOtherGuid + (turn - 4) % kOthers), false);
                world.SendRecords({&gone});
            }
        }
        if (frame % 300 == 150) {
            ChatMessage line;
            line.SetChannel(4);
            line.SetName(u"Rook");
            line.SetNarrowText("holding the north tower, need a hand " + std::to_string(frame));
            world.SendRecords({&line});
        }
        if (frame % 1200 == 600) {
            TimeOfDayMessage time(float((frame / 1200) % 24) * 3600.0f, 1.0f);
            world.SendRecords({&time});
        }
        // A line of his own every minute.
        if (frame % kFramesPerMinute == 900) {
            VorlaneUI* ui = VorlaneUI::Get();
            HUD* hud = ui != nullptr ? ui->GetHud() : nullptr;
            if (HUDChat* chat = hud != nullptr ? hud->GetChat() : nullptr) {
                chat->BeginInput(false);
                if (testkit::HeadlessClient::Type("hud.Chat.ControlPage.Input", "on my way"))
                    testkit::HeadlessClient::PressKey(UIMessage::Enter);
            }
        }
    }

    // What the loopback servers keep of the client's packets, in kB: it grows with the session in this process
    // beside the program, and is told apart from the program's own figures.
    long KeptByServersKb() const
    {
        size_t bytes = 0;
        for (const testkit::LoopbackServer* server :
             {static_cast<const testkit::LoopbackServer*>(&client.world),
              static_cast<const testkit::LoopbackServer*>(&client.login)})
            for (const testkit::LoopbackServer::Bytes& packet : server->Received())
                bytes += packet.capacity() + sizeof packet;
        bytes += client.world.ReceivedTypes().capacity() * sizeof(int);
        return long(bytes / 1024);
    }

    // The figures of this moment, printed under the label: the process's resident memory less what the
    // servers keep.
    void Report(const char* label, int frame, long& resident, size_t& errors)
    {
        const long kept = KeptByServersKb();
        resident = ResidentKb() - kept;
        errors = Lines(client.Log("client_error.log")).size();
        std::printf("soak %s: %d minutes of play, resident memory %ld kB (less %ld kB the loopback servers keep), "
                    "%zu error lines\n",
                    label, frame / kFramesPerMinute, resident, kept, errors);
        std::fflush(stdout);
    }

    Entry entry;
    std::vector<std::vector<uint8_t>> others;
};

TEST_F(SoakInWorldTest, ThePlayerPlaysForHalfAnHourInTheLoopbackWorld)
{
    const int playFrames = SoakMinutes() * kFramesPerMinute;
    int frame = 0;
    long residentAtStart = -1, residentAtEnd = -1;
    size_t errorsAtStart = 0, errorsAtEnd = 0;
    const testkit::StepTrace trace = RunInWorld(
        entry, {"the first minute is played", "the session is played to its end"},
        [&](testkit::StepTrace& steps) {
            Play(frame);
            ++frame;
            if (steps.Next() == 4 && frame == kWarmUpFrames) {
                Report("start", frame, residentAtStart, errorsAtStart);
                steps.Check(true);
            } else if (steps.Next() == 5 && frame == playFrames) {
                Report("end", frame, residentAtEnd, errorsAtEnd);
                steps.Check(true);
            }
        },
        kEntryFrames + playFrames + 1, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    std::printf("soak: resident memory %+ld kB over %d minutes (%ld to %ld kB); error lines %zu to %zu\n",
                residentAtEnd - residentAtStart, (playFrames - kWarmUpFrames) / kFramesPerMinute,
                residentAtStart, residentAtEnd, errorsAtStart, errorsAtEnd);
    // The new error lines, the first few of them.
    const std::vector<std::string> errors = Lines(client.Log("client_error.log"));
    for (size_t i = errorsAtStart; i < errors.size() && i < errorsAtStart + 20; ++i)
        std::printf("soak error line: %s\n", errors[i].c_str());
}

} // namespace
