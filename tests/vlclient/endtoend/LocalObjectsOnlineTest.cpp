// The client's own objects while connected to the world server: an account without characters picks the
// empty slot of the character list and the creation page's view shows (and, with the program's window, draws)
// the preview soldier the client made for itself; in the world, the vehicle-access pane's view shows a copy
// of the player's buggy. Both live beside the server's objects, outside the guid table.
#include "support/VehicleClasses.h"
#include "support/WorldServerTest.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/CharacterStatusMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/GlTestDevice.h"
#include "testkit/OffscreenDisplay.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/ProgramScreen.h"
#include "testkit/vlclient/TrainingClasses.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/GameObjectView.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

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

    // The first steps of every creation-page run: the account lists no character and the player picks the
    // empty slot.
    static std::vector<std::string> ToCreationPage(std::vector<std::string> more)
    {
        std::vector<std::string> steps{
            "the world server is asked for the world and lists no character",
            "the character list shows its empty slot, which the player picks",
            "the creation page shows the preview soldier in its view",
        };
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    }

    // Runs the client through the trace's first three steps; the frame the preview soldier is first seen on
    // goes to onShown, and every frame after it to onLater.
    int RunToCreationPage(testkit::StepTrace& trace, const std::function<void(Avatar&)>& onShown,
                          const std::function<void()>& onLater = {})
    {
        bool chosen = false;
        return client.Run(
            token,
            [&] {
                ClickThroughSplash();
                if (!chosen)
                    chosen = ChooseWorld();
                if (trace.Next() > 3) {
                    if (onLater)
                        onLater();
                    return trace.IsDone();
                }
                if (trace.Check(trace.Next() == 1 && !client.world.WorldRequests().empty())) {
                    CharacterInfoMessage end(0, 0, 0, nullptr, false);
                    client.world.SendRecords({&end});
                }
                if (trace.Next() == 2 && client.ActivePage() == "WorldCharacterManagement")
                    trace.Check(client.Click(kEmptySlot));
                if (Avatar* avatar = PreviewAvatar();
                    trace.Next() == 3 && avatar != nullptr && client.ActivePage() == "CreateCharacter") {
                    onShown(*avatar);
                    trace.Check(true);
                }
                return trace.IsDone();
            },
            kMaxFrames, kFrameMs);
    }
};

TEST_F(LocalObjectsOnlineTest, TheEmptySlotOpensTheCreationPageWithItsPreviewSoldierWhileConnected)
{
    SetUpWorld(kToken, Definitions());
    testkit::StepTrace trace(ToCreationPage({}));
    bool connected = false;
    uint16_t previewGuid = 1;
    exitCode = RunToCreationPage(trace, [&](Avatar& avatar) {
        connected = VorlaneUI::Get()->IsConnected();
        previewGuid = avatar.GetGuid();
    });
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

// The same account with the program's window (SDL's offscreen driver over Mesa): the frames read back from
// the GL device.
class LocalObjectsOnlineOnGlTest : public LocalObjectsOnlineTest {
protected:
    void SetUp() override
    {
        LocalObjectsOnlineTest::SetUp();
        client.headless = false;
    }

    testkit::OffscreenVideo offscreen;
};

TEST_F(LocalObjectsOnlineOnGlTest, TheCreationPagesViewDrawsThePreviewSoldiersFigure)
{
    // The classes and figures the program ships: the preview soldier of an account without characters wears
    // the first empire's standard issue.
    SetUpWorld(kToken, testkit::TrainingClasses());
    testkit::StepTrace trace(ToCreationPage({"the frame is read back with the soldier in the view",
                                             "the frame is read back with the view emptied"}));
    testkit::ProgramScreen withSoldier;
    testkit::ProgramScreen without;
    UIRect area{};
    int frames = 0;
    std::string armour;
    exitCode = RunToCreationPage(
        trace,
        [&](Avatar& avatar) {
            if (avatar.GetAvatarArmor() != nullptr)
                avatar.GetArmorClassName(armour);
        },
        [&] {
            GameObjectView* view = GameObjectView::FromWidget(testkit::HeadlessClient::Widget(kView));
            // A few frames for the walk to start and the page to settle, then one with the soldier and one
            // with nothing in the view: what differs in the view's rectangle is his figure.
            if (view == nullptr || ++frames < 5)
                return;
            if (trace.Next() == 4) {
                area = view->GetWorldRect();
                trace.Check(withSoldier.Read());
                view->SetGameObject(nullptr);
            } else if (frames >= 7) {
                trace.Check(without.Read());
            }
        });
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_EQ(armour, "trmsi");
    if (const char* keep = std::getenv("VL_KEEP_FRAME")) {
        withSoldier.Keep(std::string(keep) + ".with.ppm");
        without.Keep(std::string(keep) + ".without.ppm");
    }
    ASSERT_EQ(withSoldier.width, without.width);
    ASSERT_GT(area.right - area.left, 0);
    int figure = 0;
    for (int32_t y = std::max<int32_t>(area.top, 0);
         y < std::min<int32_t>(area.bottom, int32_t(without.height)); ++y)
        for (int32_t x = std::max<int32_t>(area.left, 0);
             x < std::min<int32_t>(area.right, int32_t(without.width)); ++x)
            if (!testkit::Near(withSoldier.At(uint32_t(x), uint32_t(y)), without.At(uint32_t(x), uint32_t(y)),
                               8))
                ++figure;
    // A standing soldier fills a good part of the view's height; a handful of pixels would be noise.
    EXPECT_GT(figure, 200) << "pixels of the view that the soldier changed";
}

} // namespace
