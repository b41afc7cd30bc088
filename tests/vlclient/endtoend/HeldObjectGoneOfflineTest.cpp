// A soldier's hands when the item in them goes, in the headless program with "-off": through the program's
// console, a rifle lying beside the soldier is refused for his hands, a rifle put in his holster is held and
// then taken out of it, and both are deleted; then the soldier updates and the fire button is held, with
// nothing left in his hands to touch.
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectManager.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/OfflineMissionEntry.h"
#include "utils/CommandParser.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/scripting/MissionScript.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_mouse.h>

#include <cstdint>
#include <string>

namespace {

// Walks the offline client into a lesson and then plays a fixed script against the player's
// soldier, driven by Frame, which the client calls as it runs. The trace's next step number is the
// script's position: a call handles one step, issues its console commands and checks the resulting
// objects directly. The rifles are known by the two guids chosen here, so later steps can look
// them up again, and can tell that they are gone, without keeping a pointer to them.
constexpr uint16_t kLyingRifle = 900;
constexpr uint16_t kHolsteredRifle = 901;
// Frames the soldier updates, the fire button held, after the rifles are deleted.
constexpr int kFiringFrames = 20;

class HeldObjectGoneOfflineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(client.packed);
        ASSERT_TRUE(testkit::OfflineMissionEntry::PrepareWaitingLesson(client));
    }

    // Frame ignores this result and judges each command by what it did to the objects, so a
    // refused command shows up as a step that is not reached.
    static bool Run(const std::string& line) { return CommandParser::Global()->ExecuteLine(line); }
    static GameObject* Object(uint16_t guid)
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        return objects != nullptr ? objects->GetObject(guid) : nullptr;
    }
    // Puts a left button event into SDL's queue as a mouse would. SDL_PushEvent returns 1 when the
    // event was queued; 0 (filtered out) and negative values (error) both count as failure here.
    static bool HoldFire(bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        return SDL_PushEvent(&event) == 1;
    }

    // Returning true ends the run, false asks for another frame. Steps 1 to 5 return right after
    // their check, so the next step starts in a later frame.
    bool Frame()
    {
        if (!entry.Step(client.clock.ticks))
            return false;
        VorlaneGame* game = VorlaneGame::Get();
        auto* soldier = game != nullptr ? static_cast<Avatar*>(game->GetPlayerObject()) : nullptr;
        if (trace.Next() == 1) {
            trace.Check(soldier != nullptr && MissionScript::Get() != nullptr &&
                        client.ActivePage() == "hud");
            return false;
        }
        // The trace is still unfinished here, so the test fails on IsDone instead of following a
        // null soldier.
        if (soldier == nullptr)
            return true; // he left the world: the run ends short of its steps
        const std::string guid = std::to_string(soldier->GetGuid());

        if (trace.Next() == 2) {
            const Vector3d at = soldier->mPosition;
            // The rifle is put one unit along x from him: at (10, 20, 3) the position sent is
            // 11.000000 20.000000 3.000000, followed by guid 900.
            Run("ic_create training_rifle " + std::to_string(at.x + 1.0f) + " " + std::to_string(at.y) + " " +
                std::to_string(at.z) + " " + std::to_string(kLyingRifle));
            Run("ic_setheldobject " + guid + " " + std::to_string(kLyingRifle));
            // The rifle must exist as well, or a failed creation would look like a refusal.
            trace.Check(Object(kLyingRifle) != nullptr && soldier->GetHeldObject() == nullptr);
            return false;
        }
        if (trace.Next() == 3) {
            Run("ic_create_attach training_rifle " + std::to_string(kHolsteredRifle) + " " + guid +
                " 1 lefthip");
            Run("ic_setheldobject " + guid + " " + std::to_string(kHolsteredRifle));
            GameObject* rifle = Object(kHolsteredRifle);
            trace.Check(rifle != nullptr && rifle->mParent == soldier && soldier->GetHeldObject() == rifle);
            return false;
        }
        if (trace.Next() == 4) {
            Run("ic_detach " + std::to_string(kHolsteredRifle));
            GameObject* rifle = Object(kHolsteredRifle);
            // The rifle has to outlive the detach, which shows that leaving the holster emptied
            // his hands and not its deletion.
            trace.Check(rifle != nullptr && rifle->mParent == nullptr && soldier->GetHeldObject() == nullptr);
            return false;
        }
        if (trace.Next() == 5) {
            Run("ic_delete " + std::to_string(kHolsteredRifle));
            Run("ic_delete " + std::to_string(kLyingRifle));
            // HoldFire stands left of the && so that the event is pushed even if an earlier one
            // failed; the other way round it would be skipped.
            devicesTook = HoldFire(true) && devicesTook;
            deletedAtFrame = client.frames;
            trace.Check(true);
            return false;
        }
        // Deleted at frame 200, for instance, the rifles are checked from frame 220 on, and the
        // button is released first.
        if (trace.Next() == 6 && client.frames >= deletedAtFrame + kFiringFrames) {
            devicesTook = HoldFire(false) && devicesTook;
            trace.Check(Object(kHolsteredRifle) == nullptr && Object(kLyingRifle) == nullptr &&
                        soldier->GetHeldObject() == nullptr && soldier->IsAlive());
        }
        return trace.IsDone();
    }

    testkit::HeadlessClient client;
    // The order is the script: Frame refers to these steps by number, counting from 1.
    testkit::StepTrace trace{{
        "the soldier stands in the offline lesson's world",
        "a rifle lying beside him is refused for his hands",
        "a rifle put in his left hip holster is held",
        "taken out of the holster, it leaves his hands",
        "both rifles are deleted and the fire button goes down",
        "he updates with the fire button held, his hands empty and the rifles gone",
    }};
    testkit::OfflineMissionEntry entry{"selectmissionoffline.Mission0.Button"};
    int deletedAtFrame = 0;
    bool devicesTook = true;
};

TEST_F(HeldObjectGoneOfflineTest, ASoldierUpdatesAndFiresWithoutTouchingAHeldItemThatWasTakenAndDeleted)
{
    const int code = client.Run(
        "", [this] { return Frame(); }, 1200, 50);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(devicesTook);
    EXPECT_TRUE(trace.IsDone()) << trace.Describe();
}

} // namespace
