// The game controller's frame: the order of its steps, the map load that holds it, the fixed 1/60 s
// sub-steps and their rhythm, delayed removals, the nice-level sleep and the periodic state reports.
#include "GameControllerFixture.h"

#include "messages/MessageTypes.h"

#include <gmock/gmock.h>

#include <algorithm>

using testing::ElementsAre;

namespace gametest {
namespace {

// A controller whose later steps write themselves into the journal.
class SteppedGame final : public VorlaneGame {
public:
    SteppedGame(VorlaneGameParts& parts, Journal& journal) : VorlaneGame(parts), m_journal(journal) {}
    void UpdateSoiMusic() override { Note("music job"); }
    void UpdateDetection(float) override { Note("detection"); }
    void ProbeCrosshairTarget() override { Note("probe"); }
    void UpdateDeployPlacement() override { Note("deploy"); }
    void UpdateUseTarget(ClientGameObject*) override { Note("use target"); }
    void UpdateProximity() override { Note("proximity"); }
    void ReportVehicleSubstates(float) override { Note("substates"); }
    void UpdateInteractionCode() override { Note("interaction"); }

private:
    void Note(const char* step) { m_journal.push_back(step); }
    Journal& m_journal;
};

class GameUpdateTest : public GameControllerTest {
protected:
    GameUpdateTest()
    {
        comm.Init(false);
        parts.hud = &hud;
        parts.comm = &comm;
        stepped = std::make_unique<SteppedGame>(parts, journal);
        journal.clear();
    }
    ~GameUpdateTest() override { stepped.reset(); }
    std::vector<std::string> Steps(std::initializer_list<const char*> names) const
    {
        std::vector<std::string> steps;
        for (const std::string& line : journal)
            if (std::find(names.begin(), names.end(), line) != names.end())
                steps.push_back(line);
        return steps;
    }
    int Sent(int type) const
    {
        return static_cast<int>(std::count(comm.types.begin(), comm.types.end(), type));
    }

    RecordingHud hud{journal};
    WatchedComm comm;
    std::unique_ptr<SteppedGame> stepped;
};

TEST_F(GameUpdateTest, AFrameRunsItsStepsInOrderAndALoadStepHoldsTheRest)
{
    Objects().Create("soldier", 7);
    stepped->SetPlayerObject(7);
    SetNow(1000);
    journal.clear();
    stepped->Update(0.02f);
    EXPECT_THAT(journal, ElementsAre("objects Update", "squads Update", "outfits Update",
                                     "battle plans Update", "probe",
                                     "use target", "proximity", "substates", "interaction", "hud Update"));

    // A queued map load's first step holds the rest of the frame: it does nothing after it but sleep.
    stepped->RequestLoadMap("map05", "z5", 100, 10, true, false, 0xFFFFFFFFu);
    parts.niceLevel = 0.002f;
    journal.clear();
    stepped->Update(0.05f);
    EXPECT_THAT(journal, ElementsAre("objects Update", "squads Update", "outfits Update",
                                     "battle plans Update"));
    EXPECT_THAT(clock.sleeps, ElementsAre(2u));
}

TEST_F(GameUpdateTest, FixedSubStepsAndTheirRhythm)
{
    stepped->Update(0.05f);
    EXPECT_EQ(Steps({"use target"}).size(), 2u);
    EXPECT_FLOAT_EQ(stepped->GetFixedStepAccumulator(), 0.016666664f);

    // A frame of exactly one sub-step runs none; the rest carries over.
    journal.clear();
    stepped->Update(0.0f);
    EXPECT_TRUE(Steps({"use target"}).empty());

    // The probe and the proximity pass every third sub-step from the first, the deploy check on the second.
    journal.clear();
    for (int frame = 0; frame < 6; ++frame)
        stepped->FixedStep();
    EXPECT_THAT(Steps({"probe", "deploy", "proximity", "use target"}),
                ElementsAre("use target", "probe", "use target", "proximity", "deploy", "use target",
                            "use target", "probe", "use target", "proximity", "deploy", "use target"));
}

TEST_F(GameUpdateTest, PendingRemovalsWaitMoreThanFiveSecondsAcrossTheClockWrap)
{
    for (uint32_t start : {1000u, 0xFFFFF000u}) {
        SCOPED_TRACE(start);
        SetNow(start);
        GameObject* crate = Objects().Create("crate", 40);
        stepped->QueuePendingRemoval(crate);
        SetNow(start + 5000);
        stepped->Update(0.01f);
        EXPECT_EQ(stepped->GetPendingRemovals().size(), 1u) << "at exactly 5000 ms it stays";
        SetNow(start + 5001);
        stepped->Update(0.01f);
        EXPECT_TRUE(stepped->GetPendingRemovals().empty());
        EXPECT_EQ(Objects().GetObject(40), nullptr);
        stepped->Update(0.01f); // deleted by the manager's clean-up
    }
}

TEST_F(GameUpdateTest, NiceLevelSleepsWholeMilliseconds)
{
    const struct {
        float level;
        std::vector<uint32_t> sleeps;
    } cases[] = {{0.0004f, {}}, {0.0006f, {1u}}, {-1.0f, {}}, {0.0f, {}}};
    for (const auto& c : cases) {
        clock.sleeps.clear();
        parts.niceLevel = c.level;
        stepped->Update(0.01f);
        EXPECT_EQ(clock.sleeps, c.sleeps) << c.level;
    }
}

TEST_F(GameUpdateTest, StateReportsEvery250MsAndProjectilesEveryFrameWithoutAvatar)
{
    // Without an avatar the tracked projectiles go out on every frame.
    GameObject* shot = Objects().Create("crate", 50);
    stepped->TrackProjectile(shot);
    SetNow(10);
    for (int frame = 0; frame < 3; ++frame) {
        SetNow(Timer::Instance()->GetMilliseconds() + 10);
        stepped->Update(0.01f);
    }
    EXPECT_EQ(Sent(PPT_PROJECTILESTATE), 3);

    // With one, the player's state goes out every 250 ms.
    Objects().Create("soldier", 7);
    stepped->SetPlayerObject(7);
    comm.types.clear();
    for (int frame = 0; frame < 10; ++frame) { // 1 s at 100 ms
        SetNow(Timer::Instance()->GetMilliseconds() + 100);
        stepped->Update(0.1f);
    }
    EXPECT_EQ(Sent(PPT_PLAYERSTATE), 4);
    EXPECT_EQ(Sent(PPT_PROJECTILESTATE), 4);
}

} // namespace
} // namespace gametest
