// The mission engine as the game controller drives it, over the program's own host: StartMissionScript and
// StopMissionScript, the frame of VorlaneGame::Update, and the controller's answer to the progress events.
#include "../game/GameControllerFixture.h"

#include "ui/core/UIPage.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/OfflineTraining.h"

#include <gtest/gtest.h>

namespace gametest {
namespace {

// The controller's parts with the mission engine, as the program gives it.
class MissionParts final : public RecordingParts {
public:
    using RecordingParts::RecordingParts;
    MissionScript* GetMissionScript() override { return MissionScript::Instance(); }
    void UpdateMissionScript(float seconds) override { MissionScript::Instance()->Update(seconds); }
};

class GameMissionScriptTest : public GameControllerTest {
protected:
    // The game is built in the body because it takes missionParts, which exists only once the
    // members are initialised. The journal is cleared last, so the RefreshKeyMaps counts in the
    // tests leave out whatever making the player wrote.
    GameMissionScriptTest()
    {
        MissionScript::Destroy(); // the program's engine over the program's host, made afresh
        commands.SetFileSource(&files);
        files.Add("lesson.txt", "$begin lesson\n$wait 500\n");
        game = std::make_unique<VorlaneGame>(missionParts);
        Objects().Create("soldier", 7);
        game->SetPlayerObject(7);
        journal.clear();
    }
    // The game belongs to the base fixture and would otherwise be destroyed after missionParts,
    // which it was built on, so it is released here by hand.
    ~GameMissionScriptTest() override
    {
        MissionScript::Destroy();
        game.reset();
        OfflineTraining::Destroy();
    }
    TestClientObjectManager& Objects() { return *missionParts.objects; }

    testkit::MemoryFileSource files;
    MissionParts missionParts{journal, definitions.Database(), clock};
};

TEST_F(GameMissionScriptTest, TheGamesFrameRunsAStartedScriptToItsEnd)
{
    game->StartMissionScript("lesson.txt");
    MissionScript* engine = MissionScript::Get();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->IsRunning());
    EXPECT_TRUE(OfflineTraining::Create()->running);
    EXPECT_EQ(Lines("client 7 RefreshKeyMaps").size(), 1u) << "the controller heard the start";

    // The first frame of 0.1 s reaches the wait, and 500 ms at 100 ms a frame take five more: six
    // in all. The limit of 20 turns a script that never ends into a failed count instead of a
    // hang.
    int frames = 0;
    while (engine->IsRunning() && frames < 20) {
        game->Update(0.1f);
        ++frames;
    }
    EXPECT_EQ(frames, 6) << "the wait's frame, then 500 ms";
    EXPECT_FALSE(OfflineTraining::Create()->running);
    EXPECT_EQ(Objects().GetObject(7), nullptr) << "the end of the script resets the objects";
}

TEST_F(GameMissionScriptTest, AStartWithAPageBindsTheScriptToIt)
{
    UIPage page;
    game->StartMissionScript("lesson.txt", &page);
    EXPECT_EQ(MissionScript::Get()->scriptPage, &page);
    // The page is a local of this test, so the stop also has to drop the engine's pointer to it
    // before it goes out of scope.
    game->StopMissionScript();
    EXPECT_EQ(MissionScript::Get()->scriptPage, nullptr);
}

TEST_F(GameMissionScriptTest, StopEndsARunningScript)
{
    game->StartMissionScript("lesson.txt");
    // One frame leaves the script inside its 500 ms wait, so the stop interrupts it and does not
    // meet a script that has already ended.
    game->Update(0.1f);
    game->StopMissionScript();
    EXPECT_FALSE(MissionScript::Get()->IsRunning());
    EXPECT_EQ(MissionScript::Get()->rootEvent, nullptr);
    EXPECT_FALSE(OfflineTraining::Create()->running);
    EXPECT_EQ(Lines("client 7 RefreshKeyMaps").size(), 2u) << "started, then reset";
    EXPECT_NE(Objects().GetObject(7), nullptr) << "a stop keeps the objects";
}

} // namespace
} // namespace gametest
