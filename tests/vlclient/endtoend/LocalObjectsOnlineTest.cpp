// The client's own objects while connected to the world server: an account without characters picks the
// empty slot of the character list and the creation page's view shows (and, with the program's window, draws)
// the preview soldier the client made for itself; in the world, the vehicle-access pane's view shows a copy
// of the player's buggy. Both live beside the server's objects, outside the guid table.
//
// And the character pages' views against a world server that lists a character as a live server does: a
// soldier of the first empire, battle rank 1, in light armour, standing at home in his empire's sanctuary far
// from the map's origin, his record naming the sanctuary's zone. "Choose your character" draws him in its
// view, and "Create your character", reached from a free slot, draws its preview soldier: each read back from
// the GL device with and without the figure.
#include "support/VehicleClasses.h"
#include "support/WorldServerTest.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/CharacterMessages.h"
#include "messages/CharacterStatusMessages.h"
#include "support/DefinitionsFixture.h"
#include "support/ObjectCreateBytes.h"
#include "support/TestObjectManager.h"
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

// The character pages against a list like a live server's.
class CharacterViewsOnGlTest : public endtoend::WorldServerTest {
protected:
    static constexpr uint16_t kCharacterGuid = 75;
    static constexpr uint32_t kCharacterId = 4001;
    // The first empire's sanctuary, where the character stands.
    static constexpr uint32_t kSanctuaryZone = 12;
    static constexpr Vector3d kAtHome{3920.0f, 2650.0f, 88.0f};
    static constexpr const char* kChooseView = "WorldCharacterManagement.CharacterView.3DCharacterView";
    static constexpr const char* kFreeSlot = "WorldCharacterManagement.CharacterSelect.Character2.Button";

    // Ahead of the program, which it outlives.
    testkit::OffscreenVideo offscreen;

    void SetUp() override
    {
        list = CharacterList();
        ASSERT_FALSE(list.empty());
        SetUpWorld(kToken, testkit::TrainingClasses());
        client.headless = false;
    }

    // The list: the character's avatar, its record, the list's end; empty when the avatar cannot be made.
    static testkit::LoopbackServer::Bytes CharacterList()
    {
        testkit::DefinitionsFixture definitions(testkit::TrainingClasses());
        testkit::TestObjectManager manager(definitions.Database());
        GameObject* object = manager.Create("avatar", kCharacterGuid);
        if (object == nullptr || !object->IsKindOf(kGameObjectTypeAvatar) ||
            !endtoend::DressLightTrooper(*object))
            return {};
        auto& soldier = static_cast<Avatar&>(*object);
        soldier.SetName(u"Ash");
        soldier.SetBattleExperience(0);
        soldier.SetPosition(kAtHome);
        testkit::LoopbackServer::Bytes payload;
        endtoend::AppendCreateRecord(payload, soldier);
        CharacterInfoMessage record(1, kSanctuaryZone, kCharacterId, &soldier, false);
        CharacterInfoMessage end(0, 0, 0, nullptr, false);
        const testkit::LoopbackServer::Bytes framed = testkit::LoopbackServer::Frame({&record, &end});
        payload.insert(payload.end(), framed.begin(), framed.end());
        return payload;
    }

    // What differs in the view's rectangle between the two pictures: how many pixels, and the rows the first
    // and last of them lie on (-1 without any).
    struct Figure {
        int pixels = 0;
        int32_t top = -1, bottom = -1;
    };
    static Figure FigureIn(const testkit::ProgramScreen& with, const testkit::ProgramScreen& without,
                           const UIRect& area)
    {
        Figure figure;
        if (with.width != without.width || with.height != without.height)
            return figure;
        for (int32_t y = std::max<int32_t>(area.top, 0);
             y < std::min<int32_t>(area.bottom, int32_t(with.height)); ++y)
            for (int32_t x = std::max<int32_t>(area.left, 0);
                 x < std::min<int32_t>(area.right, int32_t(with.width)); ++x)
                if (!testkit::Near(with.At(uint32_t(x), uint32_t(y)), without.At(uint32_t(x), uint32_t(y)), 8)) {
                    ++figure.pixels;
                    figure.top = figure.top < 0 ? y : figure.top;
                    figure.bottom = y;
                }
        return figure;
    }

    // The soldier stands whole in the view: his figure clear of its top and bottom rows (a camera inside him
    // or too close fills the view to its edges) and a good part of its height (a handful of pixels would be
    // noise, a speck far away no figure).
    void ExpectWholeFigure(const char* who) const
    {
        ASSERT_GT(area.bottom - area.top, 0);
        const Figure figure = FigureIn(with, without, area);
        EXPECT_GT(figure.pixels, 200) << "pixels of the view that " << who << " changed";
        EXPECT_GT(figure.top, area.top + 2) << who << " reaches the view's top";
        EXPECT_LT(figure.bottom, area.bottom - 3) << who << " reaches the view's bottom";
        EXPECT_GT(figure.bottom - figure.top, (area.bottom - area.top) / 2) << who << "'s height in the view";
    }

    // Behind the figure his empire's background, and nothing in front of him: no picture the shipped data
    // has no texture for draws a blank white square over him.
    void ExpectEmpireBackgroundBehind() const
    {
        constexpr uint32_t kWhite = 0xFFFFFFFFu;
        constexpr uint32_t kFirstEmpireBackground = 0xFF2A0F0Fu;
        int white = 0, background = 0;
        for (int32_t y = area.top; y < area.bottom; ++y)
            for (int32_t x = area.left; x < area.right; ++x) {
                white += testkit::Near(with.At(uint32_t(x), uint32_t(y)), kWhite, 24) ? 1 : 0;
                background +=
                    testkit::Near(with.At(uint32_t(x), uint32_t(y)), kFirstEmpireBackground, 4) ? 1 : 0;
            }
        EXPECT_LT(white, 50) << "white pixels in the view";
        EXPECT_GT(background, (area.right - area.left) * (area.bottom - area.top) / 2)
            << "pixels of the view in the empire's background";
    }

    // Runs the program to the page whose view the path names, the character list sent (and the free slot
    // picked, when asked); there, a few frames for the page to settle, the frame read back with the figure
    // and then with the view emptied.
    void ReadView(const char* path, bool throughFreeSlot)
    {
        testkit::StepTrace trace({"the world server is asked for the world and sends the list",
                                  "the page's view shows a soldier", "the frame is read back with the figure",
                                  "the frame is read back with the view emptied"});
        bool chosen = false;
        bool picked = false;
        int framesOnList = 0;
        int framesShown = 0;
        exitCode = client.Run(
            token,
            [&] {
                ClickThroughSplash();
                if (!chosen)
                    chosen = ChooseWorld();
                if (trace.Check(trace.Next() == 1 && !client.world.WorldRequests().empty()))
                    client.world.SendPayload(list);
                GameObjectView* view = GameObjectView::FromWidget(testkit::HeadlessClient::Widget(path));
                if (trace.Next() == 2) {
                    // The free slot is picked once the press of the server page's Next is past the UI's
                    // double-click time (24 of its ticks, 60 a second): a press within it is a double click,
                    // which on a slot enters the world with the selected character.
                    if (throughFreeSlot && !picked && client.ActivePage() == "WorldCharacterManagement" &&
                        ++framesOnList * kFrameMs > 500)
                        picked = client.Click(kFreeSlot);
                    trace.Check(view != nullptr && view->GetGameObject() != nullptr && view->IsVisible());
                    return false;
                }
                if (view == nullptr || trace.Next() < 3 || ++framesShown < 4)
                    return trace.IsDone();
                if (trace.Next() == 3) {
                    area = view->GetWorldRect();
                    shown = view->GetGameObject();
                    trace.Check(with.Read());
                    view->SetGameObject(nullptr);
                } else if (trace.Next() == 4 && framesShown >= 6) {
                    trace.Check(without.Read());
                    view->SetGameObject(shown);
                }
                return trace.IsDone();
            },
            kMaxFrames, kFrameMs);
        RecordProperty("reached", trace.Describe());
        ASSERT_TRUE(trace.IsDone()) << trace.Describe();
        if (const char* keep = std::getenv("VL_KEEP_FRAME")) {
            with.Keep(std::string(keep) + ".with.ppm");
            without.Keep(std::string(keep) + ".without.ppm");
        }
    }

    testkit::LoopbackServer::Bytes list;
    testkit::ProgramScreen with, without;
    UIRect area{};
    ClientGameObject* shown = nullptr;
};

TEST_F(CharacterViewsOnGlTest, TheChoosePageDrawsTheListedSoldier)
{
    ASSERT_NO_FATAL_FAILURE(ReadView(kChooseView, false));
    EXPECT_EQ(exitCode, 0);
    ExpectWholeFigure("the soldier");
    ExpectEmpireBackgroundBehind();
}

TEST_F(CharacterViewsOnGlTest, TheCreationPageReachedFromAFreeSlotDrawsItsPreviewSoldier)
{
    ASSERT_NO_FATAL_FAILURE(ReadView(kView, true));
    EXPECT_EQ(exitCode, 0);
    ExpectWholeFigure("the preview soldier");
    ExpectEmpireBackgroundBehind();
}

} // namespace
