// The client's own objects while connected to the world server: an account without characters picks the
// empty slot of the character list and the creation page's view shows the preview soldier the client made
// for itself; in the world, the vehicle-access pane's view shows a copy of the player's buggy. Both live
// beside the server's objects, outside the guid table.
#include "support/VehicleClasses.h"
#include "support/WorldServerTest.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/CharacterStatusMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/GameObjectView.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kToken = "e2e-token-create-0123456789abcdef";
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 400;
constexpr const char* kEmptySlot = "WorldCharacterManagement.CharacterSelect.Character1.Button";
constexpr const char* kView = "CreateCharacter.CharacterView.3DCharacterView";

constexpr const char* kVehicleView = "hud.KeyCard.3DVehicleView";
constexpr const char* kBuggy = "two_man_assault_buggy";
constexpr uint16_t kSoldierGuid = 340;
constexpr uint16_t kBuggyGuid = 341;

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    adb.Section("avatar").Line("add_resource avatar").Line("add_property avatar type avatar");
    endtoend::DefineBuggy(adb, kBuggy, {});
    return adb;
}

// The game object a view shows, else null.
GameObject* Shown(const char* path)
{
    GameObjectView* view = GameObjectView::FromWidget(testkit::HeadlessClient::Widget(path));
    ClientGameObject* client = view != nullptr ? view->GetGameObject() : nullptr;
    return client != nullptr ? client->GetGameObject() : nullptr;
}

class LocalObjectsOnlineTest : public endtoend::WorldServerTest {
protected:
    // The avatar the creation page's view shows, else null.
    static Avatar* PreviewAvatar()
    {
        GameObject* object = Shown(kView);
        return object != nullptr && object->IsKindOf(kGameObjectTypeAvatar) ? static_cast<Avatar*>(object)
                                                                            : nullptr;
    }
};

TEST_F(LocalObjectsOnlineTest, TheEmptySlotOpensTheCreationPageWithItsPreviewSoldierWhileConnected)
{
    SetUpWorld(kToken, Definitions());
    testkit::StepTrace trace({
        "the world server is asked for the world and lists no character",
        "the character list shows its empty slot, which the player picks",
        "the creation page shows the preview soldier in its view",
    });
    bool chosen = false;
    bool connected = false;
    uint16_t previewGuid = 1;
    exitCode = client.Run(
        token,
        [&] {
            ClickThroughSplash();
            if (!chosen)
                chosen = ChooseWorld();
            if (trace.Check(trace.Next() == 1 && !client.world.WorldRequests().empty())) {
                CharacterInfoMessage end(0, 0, 0, nullptr, false);
                client.world.SendRecords({&end});
            }
            if (trace.Next() == 2 && client.ActivePage() == "WorldCharacterManagement")
                trace.Check(client.Click(kEmptySlot));
            if (Avatar* avatar = PreviewAvatar();
                trace.Next() == 3 && avatar != nullptr && client.ActivePage() == "CreateCharacter") {
                connected = VorlaneUI::Get()->IsConnected();
                previewGuid = avatar->GetGuid();
                trace.Check(true);
            }
            return trace.IsDone();
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_TRUE(connected);
    // Outside the guid table, where the server's objects live.
    EXPECT_EQ(previewGuid, 0);
    EXPECT_EQ(client.Log("client_error.log").find("Could not allocate mAvatar"), std::string::npos);
}

TEST_F(LocalObjectsOnlineTest, TheVehicleAccessPaneShowsACopyOfThePlayersBuggy)
{
    Entry entry;
    // The buggy first: the soldier's record names it as his.
    ASSERT_NO_FATAL_FAILURE(
        SetUpEntry(entry, kToken, Definitions(), kSoldierGuid,
                   {{kBuggy, kBuggyGuid, {46.0f, 40.0f, 1.5f}},
                    {"soldier", kSoldierGuid, {40.0f, 40.0f, 2.0f}, [](GameObject& soldier) {
                         GameObject* buggy = soldier.mManager->GetObject(kBuggyGuid);
                         static_cast<Avatar&>(soldier).SetOwnedVehicle(buggy);
                         return buggy != nullptr;
                     }}}));
    std::string shownClass;
    uint16_t shownGuid = 1;
    const testkit::StepTrace trace = RunInWorld(
        entry, {"the player opens his vehicle-access pane", "its view shows a copy of his buggy"},
        [&](testkit::StepTrace& steps) {
            HUD* hud = VorlaneUI::Get()->GetHud();
            if (steps.Next() == 4 && hud != nullptr) {
                hud->ToggleVehicleAccessPane();
                steps.Check(true);
                return;
            }
            if (GameObject* copy = Shown(kVehicleView); steps.Next() == 5 && copy != nullptr) {
                shownClass = copy->GetClassName();
                shownGuid = copy->GetGuid();
                steps.Check(true);
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_EQ(shownClass, kBuggy);
    EXPECT_EQ(shownGuid, 0);
}

} // namespace
