// The game controller's life and commands: the singleton, construction and Initialize in order, teardown,
// the vlc_ console commands, the connection events, the voice-transmit key and the session reset.
#include "GameControllerFixture.h"

#include "testkit/net/RecordingCommFrontEnd.h"
#include "utils/IdPool.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace gametest {
namespace {

TEST_F(GameControllerTest, InstanceMakesOneControllerWithTheInstalledParts)
{
    VorlaneGame::SetInstanceParts(&parts);
    VorlaneGame* first = VorlaneGame::Instance();
    EXPECT_EQ(VorlaneGame::Instance(), first);
    EXPECT_EQ(VorlaneGame::Get(), first);
    EXPECT_EQ(Lines("step Start").size(), 1u) << "constructed once";
    VorlaneGame::Destroy();
    EXPECT_EQ(VorlaneGame::Get(), nullptr);
    VorlaneGame::SetInstanceParts(nullptr);

    // A controller made by its owner is the singleton while it lives; the owner deletes it.
    MakeGame();
    EXPECT_EQ(VorlaneGame::Instance(), game.get());
    game.reset();
    EXPECT_EQ(VorlaneGame::Get(), nullptr);
}

TEST_F(GameControllerTest, ConstructionAndInitializeRunInOrder)
{
    game = std::make_unique<VorlaneGame>(parts);
    EXPECT_THAT(journal,
                ElementsAre("step Start VorlaneGame Construction", "step Got VorlaneUI",
                            "step Get VorlaneEngine", "step Get VorlaneStringMap", "step Init Clock",
                            "step Get Physics Factory", "step VorlaneGame: Initialize", "objects Initialize",
                            "labels Initialize", "voice OpenControl", "squads BindSquadList",
                            "outfits Initialize", "battle plans Initialize"));
    // The twelve manager-wide events, in their order.
    std::vector<int32_t> events;
    for (const auto& record : game->mObservationRecords) {
        EXPECT_EQ(record.object, nullptr);
        events.push_back(record.eventId);
    }
    EXPECT_THAT(events, ElementsAreArray(VorlaneGame::kManagerEvents));
    EXPECT_EQ(game->GetIdPool()->AllocateId(), 1);
    EXPECT_EQ(game->GetLocalProjectileIds()->AllocateId(), 5600);
    EXPECT_TRUE(game->IsOffline());
    EXPECT_NE(game->GetNetInterpreter(), nullptr);
    // Missing managers (the registry, the index and the news here) make Initialize answer false, and
    // nothing else stops.
    EXPECT_FALSE(game->Initialize());
}

TEST_F(GameControllerTest, TeardownInOrder)
{
    MakeGame();
    game.reset();
    EXPECT_THAT(journal, ElementsAre("labels deleted", "objects Reset", "objects deleted", "squads deleted",
                                     "outfits deleted", "battle plans deleted"));
}

TEST_F(GameControllerTest, ConsoleCommands)
{
    MakeGame();
    Objects().Create("soldier", 7);
    Objects().withoutClient.insert("crate");
    Objects().Create("crate", 8);

    const struct {
        const char* line;
        const char* load;  // the map load asked for, or null
        const char* trace; // the traced text, or null
    } cases[] = {
        {"vlc_loadmap map01", "map01 No Zone Specified 40000 10000 1 0 -1", nullptr},
        {"vlc_loadmap map1 home1", "map1 home1 40000 10000 1 1 -1", nullptr}, // map1 is within "map14"
        {"vlc_loadmap map15", "map15 No Zone Specified 40000 10000 1 1 -1", nullptr},
        {"vlc_loadmap", nullptr, "usage: vlc_loadmap <mapname> [zonename]\n"},
        {"vlc_loadmap a b c", nullptr, "usage: vlc_loadmap <mapname> [zonename]\n"},
        {"vlc_current", nullptr, "Usage: vlc_current <guid>\n"},
        {"whoami", nullptr, "You are a free camera with no Guid\n"},
        {"vlc_current 7", nullptr, nullptr},
        {"vlc_getcurrent", nullptr, "You are an instance with Guid 7\n"},
    };
    // The load a line queued: its request and the training option it set.
    const auto queued = [&]() -> std::vector<std::string> {
        const VorlaneGame::LoadMapRequest* request = game->GetLoadMapRequest();
        if (parts.trainingOptions.empty() || request == nullptr)
            return {};
        return {request->mapName + " " + request->zoneName + " " + std::to_string(request->idBase) + " " +
                std::to_string(request->idCount) + " " + std::to_string(request->combat) + " " +
                std::to_string(parts.trainingOptions.back()) + " " + std::to_string(request->serverChecksum)};
    };
    for (const auto& c : cases) {
        parts.trainingOptions.clear();
        parts.traces.clear();
        commands.ExecuteLine(c.line);
        const std::vector<std::string> load = queued();
        // A queued load resets the session's objects; the server would send them again.
        if (c.load != nullptr && Objects().GetObject(7) == nullptr) {
            Objects().Create("soldier", 7);
            Objects().Create("crate", 8);
        }
        EXPECT_EQ(load, c.load ? std::vector<std::string>{c.load} : std::vector<std::string>{}) << c.line;
        EXPECT_EQ(parts.traces, c.trace ? std::vector<std::string>{c.trace} : std::vector<std::string>{})
            << c.line;
    }
    EXPECT_EQ(game->GetControlledObject(), Objects().ClientOf(7));

    // A guid with a game object but no client object is not found; the controlled object stays.
    commands.ExecuteLine("vlc_current 8");
    EXPECT_TRUE(log.Contains("Guid 8 not found"));
    commands.ExecuteLine("vlc_current 65544"); // masked to 8
    EXPECT_EQ(game->GetControlledObject(), Objects().ClientOf(7));

    GameObject* vehicle = Objects().Create("buggy", 9);
    vehicle->AddChild(Objects().GetObject(7), 0);
    parts.traces.clear();
    commands.ExecuteLine("whoami");
    EXPECT_THAT(parts.traces, ElementsAre("You are a parented instance with Guid 7, parent Guid 9\n"));
}

TEST_F(GameControllerTest, LostWorldConnectionEndsTheSession)
{
    testkit::RecordingCommFrontEnd frontEnd;
    RecordingHud hud(journal);
    parts.hud = &hud;
    MakeGame();
    game->SetFrontEnd(&frontEnd);
    Objects().Create("soldier", 7);
    game->SetPlayerObject(7);
    ASSERT_NE(game->GetPlayerObject(), nullptr);

    game->OnLoginConnectionOpened();
    EXPECT_FALSE(game->IsOffline());
    journal.clear();
    game->OnWorldConnectionClosed(false);
    EXPECT_EQ(game->GetZoneName(), "");
    EXPECT_EQ(game->GetZoneId(), 0);
    EXPECT_FALSE(game->IsInSanctuary());
    EXPECT_EQ(game->GetControlledObject(), nullptr);
    EXPECT_EQ(game->GetPlayerObject(), nullptr);
    EXPECT_EQ(Objects().GetObject(7), nullptr) << "the session's objects are gone";
    EXPECT_THAT(frontEnd.steps, testing::Contains("OnWorldDisconnected lost"));
    EXPECT_THAT(Lines("squads"), ElementsAre("squads ResetSquad"));
    EXPECT_THAT(Lines("hud"), ElementsAre("hud Reset"));
    EXPECT_THAT(Lines("world views"), ElementsAre("world views Reset"));
}

TEST_F(GameControllerTest, VoiceTransmitHeldOverFramesStartsAndStopsOnce)
{
    voicetest::FakeVoiceScript voice;
    voice.connected = true;
    parts.voiceScript = &voice;
    MakeGame();
    voice.calls.clear();
    const bool held[] = {false, true, true, true, false, false};
    bool before = false;
    for (bool down : held) {
        game->UpdateVoiceTransmit(down, before);
        before = down;
    }
    EXPECT_THAT(voice.calls, ElementsAre("IsConnected", "SetTransmit 1", "SetTransmit 0"));
    game.reset(); // the control goes with the controller, before its script
}

} // namespace
} // namespace gametest
