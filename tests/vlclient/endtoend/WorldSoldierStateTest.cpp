// The player's soldier in the running program with the loopback world server: the server's burning attribute
// lights the soldier's plasma burn and puts it out again, and the key maps the soldier asks for begin with the
// soldier's own (the game's betty byte is clear).
#include "support/WorldServerTest.h"

#include "game_objects/model/Avatar.h"
#include "messages/AttributeMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/objects/AvatarFlags.h"
#include "vlclient/objects/ClientAvatar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Drives one soldier through a burn and a douse. The fixture fills the entry data and starts the
// world, then the test's callback sends each attribute change once and polls the client object
// until its flags follow. Results gathered in the callback are judged after the run ends.
const std::string kToken = "e2e-token-avatar-state-0123456789ab";
// The entry's player, its create record and both attribute messages must share this guid, or the
// messages would address another object.
constexpr uint16_t kSoldierGuid = 330;
constexpr int32_t kBurningAttribute = 50;
constexpr uint32_t kFrameMs = 50;
// At 50 ms a frame, 600 frames cap the run at 30 seconds of frame time.
constexpr int kMaxFrames = 600;

class WorldSoldierStateTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::SoldierRecord(kSoldierGuid, {40.0f, 40.0f, 2.0f});
        // A fatal failure here leaves SetUp before the world is set up, and gtest then skips the
        // test body.
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, endtoend::SoldierDefinitions());
    }

    // Looked up afresh on each call; null while the game, the player or its client object is
    // absent, or when that object is no ClientAvatar.
    static ClientAvatar* Soldier()
    {
        VorlaneGame* game = VorlaneGame::Get();
        GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
        return player != nullptr ? dynamic_cast<ClientAvatar*>(player->mClientObject) : nullptr;
    }
    static bool Burning(ClientAvatar& soldier)
    {
        return soldier.HasEffectFlag(AvatarFlags::kEffectBurningKey) &&
               (soldier.GetClientFlags() & ClientGameObject::kFlagBurning) != 0;
    }
    Entry entry;
};

TEST_F(WorldSoldierStateTest, TheServersBurningAttributeLightsAndPutsOutThePlasmaBurn)
{
    bool lit = false;
    bool doused = false;
    std::vector<int32_t> keymaps;
    const testkit::StepTrace trace = RunInWorld(
        entry, {"the server sets the soldier burning", "the server puts the fire out"},
        [&](testkit::StepTrace& steps) {
            ClientAvatar* soldier = Soldier();
            if (soldier == nullptr)
                return;
            // Step 4 is the burning one; once its check holds, later calls fall through to the
            // dousing below.
            if (steps.Next() == 4) {
                if (!lit) {
                    // Copied before the burn is sent, because the comparison happens after the
                    // run.
                    keymaps.assign(soldier->GetKeymapList().begin(), soldier->GetKeymapList().end());
                    SetAttributeMessage burn(kSoldierGuid, kBurningAttribute, 1);
                    // A failed send leaves the flag false, so the next call tries again.
                    lit = client.world.SendRecords({&burn});
                    return;
                }
                steps.Check(Burning(*soldier));
                return;
            }
            if (!doused) {
                SetAttributeMessage douse(kSoldierGuid, kBurningAttribute, 0);
                doused = client.world.SendRecords({&douse});
                return;
            }
            // Both flags must be clear. Negating Burning() would already pass with just one of
            // them gone.
            steps.Check(!soldier->HasEffectFlag(AvatarFlags::kEffectBurningKey) &&
                        (soldier->GetClientFlags() & ClientGameObject::kFlagBurning) == 0);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    // Stops here if a step was missed, since the key maps may then be empty.
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // On foot with the betty byte clear: soldier, default, global.
    EXPECT_EQ(keymaps, (std::vector<int32_t>{3, 2, 0}));
}

} // namespace
