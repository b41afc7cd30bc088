// The UI controller's construction and teardown, its frame and render, and the object events it follows,
// over recording fakes and the root page loaded from markup through the UI library.
#include "game_engine/render/RenderCore.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/LoadObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/FatalErrorRecorder.h"
#include "testkit/MessageBoxRecorder.h"
#include "testkit/vlclient/VorlaneUIFixture.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIManager.h"
#include "utils/FileBuffer.h"
#include "utils/PacketPlayer.h"
#include "utils/Resource.h"
#include "utils/ResourceDatabase.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/terminals/InventoryDataSource.h"

#include <gmock/gmock.h>

#include <filesystem>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::FloatEq;

namespace {

// Builds the UI controller over recording fakes, steps it with a hand-moved clock or direct
// Render() calls, and compares the journal, the fakes' counters and the controller's getters with
// exact expectations. Files, options and parts that shape construction have to be set before the
// controller is built, since construction loads the root page and opens the first pages. The last
// two tests put a real object manager behind the controller to follow the controlled object. They
// reset the controller themselves, because the fixture holds it while the manager and services are
// locals of the test.
class VorlaneUITest : public testkit::VorlaneUIFixture {};

// Index of the first journal line equal to the text; the journal's size when there is none.
size_t IndexOf(const std::vector<std::string>& lines, const std::string& text)
{
    // A missing line gives the size, which is larger than the index of any line present, so
    // callers must check for it before they compare positions.
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), text) - lines.begin());
}

// The list is exact and ordered, so a construction step that is added, moved or removed has to be
// changed here too.
TEST_F(VorlaneUITest, ConstructionRunsItsStepsInOrderAndEndsOnTheSplashScreen)
{
    // The flag has to be set before Make(), because the version page is filled and shown during
    // construction.
    ClientOptions::Global().displayFlags |= kDisplayShowVersion;
    VorlaneUI& controller = Make();
    EXPECT_THAT(parts.journal, ElementsAreArray({"step InitializeLogServices",
                                                 "step Created Settings",
                                                 "create camera",
                                                 "step Created CameraManager",
                                                 "step Created Screen Canvas",
                                                 "create commands",
                                                 "step Created VLUI Command Parser",
                                                 "step Created Vorlane String Map",
                                                 "step Initilized KeyMap",
                                                 "step Initialized UI Library",
                                                 "create world",
                                                 "step Instantiated VorlaneEngine",
                                                 "create game",
                                                 "step Instantiated VorlaneGame",
                                                 "camera Register",
                                                 "objects observe 0",
                                                 "objects observe 159",
                                                 "objects observe 162",
                                                 "objects observe 161",
                                                 "step Initilized observer",
                                                 "create splash",
                                                 "step InitializeSplashScreen",
                                                 "create loading",
                                                 "step InitializeLoadingScreen",
                                                 "create credits",
                                                 "step InitializeCreditsScreen",
                                                 "create login",
                                                 "step InitializeLogin",
                                                 "step InitializeMapSelect",
                                                 "create selectserver",
                                                 "step InitializeSelectServer",
                                                 "create selectempire",
                                                 "step InitializeSelectEmpire",
                                                 "create instantaction",
                                                 "step InitializeInstantAction",
                                                 "create selectempireoffline",
                                                 "step InitializeOfflineEmpireSelect",
                                                 "create selectmissionoffline",
                                                 "step InitializeOfflineMissionSelect",
                                                 "create characters",
                                                 "step InitializeWorldCharacterManagement",
                                                 "create help",
                                                 "help Attach Help",
                                                 "step InitializeHelp",
                                                 "create hud",
                                                 "step InitializeHUD",
                                                 "create createcharacter",
                                                 "step InitializeCreateCharacter",
                                                 "create videooptions",
                                                 "videooptions Attach VideoOptions",
                                                 "step InitializeVideoSettings",
                                                 "step SetRootPage",
                                                 "hud Attach hud",
                                                 "splash Attach SplashScreen",
                                                 "step Misc. Init",
                                                 "create firstperson 0",
                                                 "step VorlaneFirstPerson",
                                                 "firstperson Initialize",
                                                 "step VLFPHU Init",
                                                 "create vlcomm",
                                                 "vlcomm Init 0",
                                                 "step VlComm Init",
                                                 "create scripts",
                                                 "step SetScriptEngine",
                                                 "step SetSoundCanvas"}));

    EXPECT_THAT(OpenPages(), ElementsAre("SplashScreen"));
    // The splash screen was opened over a pushed set, so one pop is enough to uncover what lies
    // beneath.
    ASSERT_EQ(controller.GetPageStackDepth(), 1u);
    controller.PopPageSet();
    EXPECT_THAT(OpenPages(), ElementsAre("hud")); // the set under the splash screen is the HUD's
    EXPECT_EQ(UIManager::Instance().GetRootPage(), controller.GetRootPage());
    // Help and VideoOptions are attached while their controllers are created, as the journal
    // shows, but attaching alone must not make them visible.
    EXPECT_FALSE(Page("Help")->IsVisible());
    EXPECT_FALSE(Page("VideoOptions")->IsVisible());
    EXPECT_EQ(Property("hud.Inventory.Visible"), "false");
    EXPECT_EQ(Property("VersionInfo.Version.Text"), "0.1 May  1 2003");
    EXPECT_TRUE(Page("VersionInfo")->IsVisible());
    EXPECT_EQ(controller.GetRootPage()->GetSize(), (UIPoint{800, 600}));
}

// Checks an order among chosen lines, not the whole journal: other lines may stand between them
// without failing the test.
TEST_F(VorlaneUITest, TeardownDeletesCommandsFirstAndTheWorldLast)
{
    Make();
    // Taken after construction, so only lines written by the teardown are searched.
    const size_t mark = parts.journal.size();
    ui.reset();
    const std::vector<std::string> lines = JournalSince(mark);
    const std::vector<std::string> order = {
        "commands deleted", "objects stop 0",      "objects stop 161",     "hud Detach",   "splash Detach",
        "splash deleted",   "hud deleted",         "vlcomm deleted",       "help deleted", "scripts deleted",
        "camera deleted",   "firstperson deleted", "videooptions deleted", "game deleted", "world deleted"};
    for (size_t i = 0; i < order.size(); ++i) {
        // A line that is absent would get the largest index and so pass as coming last; this check
        // makes a missing entry fail in its own right.
        ASSERT_LT(IndexOf(lines, order[i]), lines.size()) << order[i];
        if (i > 0) {
            EXPECT_LT(IndexOf(lines, order[i - 1]), IndexOf(lines, order[i])) << order[i];
        }
    }
    // Teardown must also clear both global instances, or a later controller would meet the
    // pointers of this one.
    EXPECT_EQ(UIManager::Existing(), nullptr);
    EXPECT_EQ(VorlaneUI::Get(), nullptr);
}

// The two recorders take the place of the real message box and program end, so the test can go on
// and see how the controller behaves with no root page.
TEST_F(VorlaneUITest, WithoutRootPageTheMessageBoxAndFatalErrorEndTheProgram)
{
    testkit::MessageBoxRecorder boxes;
    testkit::FatalErrorRecorder fatal;
    // The markup loads but its outer element is a Text, so no page comes out of it. It must be
    // added before Make(), which reads the file.
    parts.files.Add("ui_root.ui", "<Text name='NotAPage'/>");
    Make(); // a test's fatal-error handler returns: the controller goes on without a page
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].title, std::filesystem::current_path().string());
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Could not initialize user interface.\nCheck your path or directory structure.");
    ASSERT_EQ(fatal.Texts().size(), 1u);
    // A search limited to position 0 is a prefix test. The text is cut before the line number so
    // that edits to the controller's source do not break it.
    EXPECT_EQ(
        fatal.Texts()[0].rfind("FATAL ERROR: Could not initialize user interface: ui_root.ui is missing "
                               "from the data or holds no page\r\nFILE: lib/vlclient/shell/VorlaneUI.cpp "
                               "Line ",
                               0),
        0u)
        << fatal.Texts()[0];
    EXPECT_EQ(ui->GetRootPage(), nullptr);
    // Without a root page the frame must still run, a page lookup must give null and a dialog
    // request must report false.
    ui->Update();
    EXPECT_EQ(ui->FindPopup("login"), nullptr);
    EXPECT_FALSE(ui->ShowDialog(0x1, u"text", nullptr, nullptr));
}

// The steps are 5, 500 and 16 ms. The first has no earlier reading and counts as 0 rather than
// 0.005, the second is cut from 0.5 to 0.1, and the third passes unchanged as 0.016.
TEST_F(VorlaneUITest, FrameTimeStartsAtZeroAndIsCappedAtATenthOfASecond)
{
    Make();
    Timer::Instance(); // its milliseconds count from here
    Advance(5);
    ui->Update(); // the clock read before this frame was 0
    Advance(500);
    ui->Update();
    Advance(16);
    ui->Update();
    EXPECT_THAT(parts.game->updates, ElementsAre(0.0f, FloatEq(0.1f), FloatEq(0.016f)));
    EXPECT_FLOAT_EQ(Timer::Instance()->GetFrameSeconds(), 0.016f);
    EXPECT_EQ(parts.vlComm->updates, 3);
    EXPECT_EQ(parts.game->inputs, 3);
    EXPECT_EQ(parts.splash->updates, 3);
    // The splash controller gets the clock itself and not the capped frame times: 5 + 500 + 16 =
    // 521.
    EXPECT_EQ(parts.splash->lastUpdate, 521u);
    EXPECT_FLOAT_EQ(parts.hud->frameRate, engine->GetFrameRate());
}

// With a countdown of 3 the flag is still clear before the first, second and third update, and the
// third update sets it.
TEST_F(VorlaneUITest, ScreenshotIsRequestedWhenTheCountdownReachesZero)
{
    Make();
    ui->SetScreenshotCountdown(3);
    for (int frame = 1; frame <= 3; ++frame) {
        // Checked before the update, so the last pass proves that two updates were not enough.
        EXPECT_EQ(ClientOptions::Global().clientFlags & kClientScreenshotRequested, 0u) << frame;
        ui->Update();
    }
    EXPECT_NE(ClientOptions::Global().clientFlags & kClientScreenshotRequested, 0u);
    EXPECT_EQ(ui->GetScreenshotCountdown(), 0u);
}

// Two client flags switch the routing off in different ways: the one for ignored buttons is used
// up by a single update, the one for lost focus keeps its effect.
TEST_F(VorlaneUITest, FocusLossAndIgnoredButtonsClearTheRoutingFlags)
{
    Make();
    ui->Update();
    // The splash screen has no "WantsInput": the UI takes both devices from the game.
    EXPECT_TRUE(ui->UIGetsKeyboard());
    EXPECT_FALSE(ui->GameGetsKeyboard());
    EXPECT_TRUE(ui->KeyShortcutsEnabled());

    ClientOptions& options = ClientOptions::Global();
    options.clientFlags |= kClientIgnoreMouseButtons;
    ui->Update();
    // The button flag also takes the keyboard and the shortcuts away for that frame, not just the
    // mouse.
    EXPECT_FALSE(ui->UIGetsKeyboard() || ui->KeyShortcutsEnabled());
    EXPECT_EQ(options.clientFlags & kClientIgnoreMouseButtons, 0u); // one frame only
    ui->Update();
    EXPECT_TRUE(ui->UIGetsKeyboard());

    options.clientFlags |= kClientFocusLost;
    // The second update matters: after the ignored buttons it brought the routing back, and here
    // it must not.
    ui->Update();
    ui->Update();
    EXPECT_FALSE(ui->UIGetsKeyboard() || ui->UIGetsMouse() || ui->KeyShortcutsEnabled());
}

// The property is compared without regard to case. "Shared" gives both devices to both sides,
// while "Keyboard" or "mouse" gives the UI that device and leaves the other one to the game.
TEST_F(VorlaneUITest, WantsInputDecidesWhoGetsEachDevice)
{
    Make();
    struct Row {
        const char* wants; // null: no property
        bool uiKeyboard, uiMouse, gameKeyboard, gameMouse;
    };
    const Row rows[] = {
        {nullptr, true, true, false, false}, {"True", true, true, false, false},
        {"Shared", true, true, true, true},  {"Keyboard", true, false, false, true},
        {"mouse", false, true, true, false}, {"False", false, false, true, true},
    };
    // The UI claims the mouse only while the cursor is visible, so the rows that expect it need
    // the cursor on.
    UIManager::Instance().SetCursorVisible(true);
    for (const Row& row : rows) {
        // The same Login page is used for every row, so each row has to overwrite the value left
        // by the one before.
        UIPage* page = ui->FindPopup("Login");
        page->SetProperty("WantsInput", row.wants ? MakeWideString(row.wants) : UIString());
        SCOPED_TRACE(row.wants ? row.wants : "none");
        EXPECT_EQ(ui->UIWantsKeyboard(), row.uiKeyboard);
        EXPECT_EQ(ui->UIWantsMouse(), row.uiMouse);
        EXPECT_EQ(ui->GameWantsKeyboard(), row.gameKeyboard);
        EXPECT_EQ(ui->GameWantsMouse(), row.gameMouse);
    }
    UIManager::Instance().SetCursorVisible(false);
    EXPECT_FALSE(ui->UIWantsMouse()); // a hidden cursor takes nothing
}

// Both properties are set on Chat, which is opened over hud. The world runs only if both pages say
// "true" in any case, so "yes" or no value stops it. The cursor is hidden only if both say
// "false", so "maybe" or no value shows it.
TEST_F(VorlaneUITest, RenderRunsTheWorldOnlyWhenEveryOpenPageAsksForIt)
{
    Make();
    struct Row {
        const char* loginRunEngine; // the popup shown over "hud" (RunEngine true, ShowCursor false)
        const char* loginShowCursor;
        bool worldRuns;
        bool cursor;
    };
    const Row rows[] = {
        {"true", "false", true, false}, {nullptr, "false", false, false}, {"yes", "false", false, false},
        {"TRUE", nullptr, true, true},  {"true", "maybe", true, true},    {"false", "True", false, true},
    };
    RenderCore* core = RenderCore::Get();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.loginRunEngine ? row.loginRunEngine : "-") + "/" +
                     (row.loginShowCursor ? row.loginShowCursor : "-"));
        // Showing hud replaces the open set, and Chat then joins it, so each row starts from
        // exactly these two pages.
        ui->FindPopup("hud");
        UIPage* chat = ui->FindPopup("Chat");
        chat->SetProperty("RunEngine", row.loginRunEngine ? MakeWideString(row.loginRunEngine) : UIString());
        chat->SetProperty("ShowCursor",
                          row.loginShowCursor ? MakeWideString(row.loginShowCursor) : UIString());
        // Render() changes the clear colour when the world does not run, so it is put back before
        // each row to keep a row from seeing the previous result.
        core->SetClearColor(RenderCore::kDefaultClearColor);
        ui->Render(0.02f);
        EXPECT_EQ(ui->Is3DViewDrawn(), row.worldRuns);
        EXPECT_EQ(UIManager::Instance().IsCursorVisible(), row.cursor);
        // With the world running the default colour must survive the frame; without it the frame
        // clears to 0.
        EXPECT_EQ(core->GetClearColor(), row.worldRuns ? RenderCore::kDefaultClearColor : 0u);
        EXPECT_EQ(parts.weather.updates > 0, true);
    }
}

TEST_F(VorlaneUITest, WithNoOpenPageTheCursorIsHidden)
{
    // The root has no child pages, so construction finds nothing to open and the set stays empty.
    parts.files.Add("ui_root.ui", "<Page name='Root'/>");
    Make();
    ASSERT_TRUE(ui->GetOpenPages().empty());
    // Switched on first so that the check below can only pass if Render() itself hides it.
    UIManager::Instance().SetCursorVisible(true);
    ui->Render(0.02f);
    EXPECT_FALSE(UIManager::Instance().IsCursorVisible());
}

TEST_F(VorlaneUITest, TheWorldFrameRunsThroughTheViewsWithTheOwnerHook)
{
    Make();
    // The hud page asks for the world to run; with SplashScreen still open no world frame would be
    // expected.
    ui->FindPopup("hud");
    parts.camera->cameraPosition = {300, 400, 50};
    const size_t mark = parts.journal.size();
    ui->Render(0.02f);
    // Objects are drawn after the world, the world is updated after both, and nameplates come
    // last. The comparison is exact, so no other line may appear in the frame.
    EXPECT_THAT(JournalSince(mark),
                ElementsAre("world Render", "game RenderObjects", "world Update", "game DrawNameplates"));
    // The world is drawn from where the camera manager put the view.
    EXPECT_FLOAT_EQ(parts.world->cameraPosition.x, 300.0f);
    EXPECT_FLOAT_EQ(ui->GetCameraView().position.y, 400.0f);
    EXPECT_TRUE(ui->Is3DViewDrawn());
}

// Event 159 starts the fade at 0 with the rising rate and event 162 makes it fall. The level moves
// by about 0.8333 with each render here, is held at 100 and ends the fade at 0 or below.
TEST_F(VorlaneUITest, FadeRisesToAHundredAndEndsAtZero)
{
    Make();
    ui->FindPopup("hud");
    ui->NotifyObjectChanged(GameObjectEvent(nullptr, 159));
    EXPECT_TRUE(ui->IsFadeActive());
    EXPECT_FLOAT_EQ(ui->GetFadeLevel(), 0.0f);
    EXPECT_FLOAT_EQ(ui->GetFadeRate(), VorlaneUI::kFadeInRate);
    const size_t mark = parts.journal.size();
    ui->Render(0.02f);
    ui->Render(0.02f);
    // The level is drawn before it is moved on, so the first frame shows 0.00 and the second 0.83.
    // The world's own lines are written in between, hence a superset match.
    EXPECT_THAT(JournalSince(mark),
                testing::IsSupersetOf({"create fade", "fade Draw 0.00 25.0 1E252525 7F030303",
                                       "fade Draw 0.83 25.0 1E252525 7F030303"}));

    // Starting at 99.5, one step would reach about 100.33, which shows that the upper limit is
    // applied.
    ui->StartFade(99.5f, VorlaneUI::kFadeInRate);
    ui->Render(0.02f);
    EXPECT_FLOAT_EQ(ui->GetFadeLevel(), 100.0f); // held at 100
    ui->NotifyObjectChanged(GameObjectEvent(nullptr, 162));
    int frames = 0;
    // The bound of 200 ends the loop even if the fade were never to finish; the check after it
    // then reports the failure.
    while (ui->IsFadeActive() && frames < 200) {
        ui->Render(0.02f);
        ++frames;
    }
    EXPECT_FALSE(ui->IsFadeActive());
    // 120 steps of 0.8333333 add up to slightly less than 100, so one more is needed. The
    // tolerance of one frame allows for float rounding.
    EXPECT_NEAR(frames, 121, 1); // 100 / 0.8333333 steps to reach 0 or below
}

// Writes a three-byte world message to a recording and plays it back. One Update() must hand over
// exactly those bytes, and the live client's own update must be left out for that frame.
TEST_F(VorlaneUITest, RecordedWorldMessagesReachTheWorldClientInPlaceOfItsUpdate)
{
    Make();
    const std::string path = engine.directory.File("replay.rec");
    PacketPlayer& player = PacketPlayer::Instance();
    ASSERT_TRUE(player.StartRecording(path));
    const uint8_t message[] = {0x2A, 0x00, 0x07};
    ASSERT_TRUE(player.RecordPacket(RecordedEvent::kWorldPacket, message, 3));
    // Recording is ended before playback opens the same path, so the file is finished when it is
    // read.
    player.Stop();
    ASSERT_TRUE(player.StartPlayback(path));
    const int updates = parts.vlComm->updates;
    ui->Update();
    // Stopped before the checks, because a failing ASSERT leaves the test at once and the player
    // is a shared instance that would go on playing.
    player.Stop();
    ASSERT_EQ(parts.vlComm->received.size(), 1u);
    EXPECT_THAT(parts.vlComm->received[0], ElementsAre(0x2A, 0x00, 0x07));
    EXPECT_EQ(parts.vlComm->updates, updates);
}

// An object manager over two generic classes, "crate" and "flagged".
class SmallManager final : public GameObjectManager {
public:
    SmallManager()
        : m_database(std::make_unique<ResourceDatabase>(
              InternedName("game_objects"),
              *std::make_unique<FileBuffer>(InternedName("game_objects.adb"), nullptr, 0u)))
    {
        // The classes are entered by calling the database's command handler directly, with the
        // arguments a definition script would supply, so no script text is needed.
        for (const char* name : {"crate", "flagged"}) {
            m_database->CommandCallback(ResourceDatabase::kAddResource, {"add_resource", name});
            m_database->CommandCallback(ResourceDatabase::kAddProperty,
                                        {"add_property", name, "type", "generic"});
        }
        // The filled database is handed to the base before Initialize(), so the two classes are in
        // place when the manager starts up.
        mDefinitions = m_database.get();
        Initialize();
    }
    // Shutdown() runs in this destructor because the members and the overrides of this class still
    // exist here; by the time the base destructor runs they are gone.
    ~SmallManager() override { Shutdown(); }

    // Position and orientation are ignored, and both numeric arguments are passed on as 0.
    GameObject* CreateLocalGameObject(InternedName className, const Vector3d&, const EulerAngles16&) override
    {
        return CreateGameObject(className, 0, 0);
    }
    GameProperties* GetGlobalProperties(InternedName) override { return nullptr; }
    // Builds the properties of a class at the first request and returns the same object
    // afterwards. A class the database does not know gives null, and its empty slot means that the
    // next request searches again.
    GameObjectProperties* GetGameObjectProperties(InternedName className) override
    {
        auto& definition = m_definitions[className];
        if (!definition) {
            Resource* resource = m_database->Find(className);
            if (resource == nullptr)
                return nullptr;
            definition = std::make_unique<GameObjectProperties>();
            // The identity is set before the properties are loaded from the resource.
            definition->SetIdentity(this, className, GetClassCode(className));
            LoadObjectProperties(*definition, *resource);
        }
        return definition.get();
    }

private:
    // Owns the database that mDefinitions points to, so it has to live as long as the manager is
    // in use.
    std::unique_ptr<ResourceDatabase> m_database;
    // Holds the properties through pointers, so the raw pointers given out stay valid while
    // further classes are added.
    std::map<InternedName, std::unique_ptr<GameObjectProperties>> m_definitions;
};

// Counts the controller's observation records as control passes from crate to flagged, and shows
// that they go when the object is deleted.
TEST_F(VorlaneUITest, TheControlledObjectIsFollowedUntilItIsDeleted)
{
    SmallManager objects;
    struct Services final : GameObjectManagerServices {
        using GameObjectManagerServices::GameObjectManagerServices;
        // An empty stack is enough here, since the test is about observation and the camera mode.
        std::span<const int32_t> GetActiveStack(ClientGameObject*) override { return {}; }
    } services(objects);
    // Replaces the recording object services with real ones, so that events raised on an object
    // actually reach the controller.
    struct RealObjects : testkit::FakeVorlaneUIParts {
        GameObjectServices* real = nullptr;
        GameObjectServices* GetObjectServices() override { return real; }
    } withObjects;
    withObjects.real = &services;
    ui = std::make_unique<VorlaneUI>(false, withObjects);
    // Records that are not tied to one object stay for the controller's whole life, so the later
    // counts are measured against this number.
    const size_t globalRecords = ui->mObservationRecords.size();
    EXPECT_EQ(globalRecords, 4u); // events 0, 159, 162 and 161 of every object

    GameObject* crate = objects.CreateGameObject(InternedName("crate"), 5, 0);
    GameObject* flagged = objects.CreateGameObject(InternedName("flagged"), 6, 0);
    ASSERT_TRUE(crate && flagged);
    // Set before the object takes control, because the camera mode is chosen when the change event
    // arrives.
    flagged->mFlags |= 0x1;

    crate->RaiseEvent(ControlledObjectChangedEvent(crate, nullptr));
    EXPECT_EQ(ui->GetInventoryRows(), nullptr);                   // no avatar
    EXPECT_EQ(ui->mObservationRecords.size(), globalRecords + 4); // 21, 16, 13 and 22 of the object
    EXPECT_EQ(withObjects.camera->mode, 1);

    // The second argument is the object that loses control. The count stays at four above the base
    // because the records on crate are dropped as those on flagged are added.
    flagged->RaiseEvent(ControlledObjectChangedEvent(flagged, crate));
    EXPECT_EQ(withObjects.camera->mode, 3); // flag bit 0 looks around
    EXPECT_EQ(ui->mObservationRecords.size(), globalRecords + 4);

    // The destroyed event by itself leaves the camera mode at 3; the records are checked after the
    // real deletion below.
    flagged->RaiseEvent(GameObjectEvent(flagged, kEventObjectDestroyed));
    EXPECT_EQ(withObjects.camera->mode, 3);

    // Deleting the object deletes every registration on it.
    objects.DestroyGameObject(flagged, true);
    // The count is read after the manager's Update(), which completes the destruction requested
    // above.
    objects.Update();
    EXPECT_EQ(ui->mObservationRecords.size(), globalRecords);
    ui.reset();
    crate->RaiseEvent(ControlledObjectChangedEvent(crate, nullptr)); // nobody left to hear it
}

// Passes control from one avatar to another, to an object that is no avatar and back again, and
// checks that the data sources hold the rows of the current avatar alone.
TEST_F(VorlaneUITest, TheControlledAvatarsRowsFillTheInventoryDataSources)
{
    testkit::DefinitionsFixture definitions;
    // One class of each kind the test needs: an avatar that can be controlled, an item to carry,
    // and a generic object that has no inventory rows.
    definitions.Define("trmdef").Set("type", "avatar");
    definitions.Define("ammo").Set("type", "inventoryobject");
    definitions.Define("thing").Set("type", "generic");
    testkit::TestObjectManager objects(definitions.Database());
    struct Services final : GameObjectManagerServices {
        using GameObjectManagerServices::GameObjectManagerServices;
        std::span<const int32_t> GetActiveStack(ClientGameObject*) override { return {}; }
    } services(objects);
    struct RealObjects : testkit::FakeVorlaneUIParts {
        GameObjectServices* real = nullptr;
        GameObjectServices* GetObjectServices() override { return real; }
    } withObjects;
    withObjects.real = &services;
    ui = std::make_unique<VorlaneUI>(false, withObjects);
    // Both data sources come from the root page's markup and are looked up by path and type; they
    // stay the same objects while their rows change.
    auto* inventory = static_cast<UIDataSource*>(ui->FindObject("DataSources.Inventory", UITypeDataSource));
    auto* favorites =
        static_cast<UIDataSource*>(ui->FindObject("DataSources.InventoryFavorites", UITypeDataSource));
    ASSERT_TRUE(inventory && favorites);

    GameObject* first = objects.Create("trmdef", 20);
    GameObject* second = objects.Create("trmdef", 21);
    GameObject* thing = objects.Create("thing", 22);
    ASSERT_TRUE(first && second && thing);
    // Each avatar carries a single item with its own id, 30 or 31, so an id found in the data
    // source tells whose rows are shown.
    ASSERT_TRUE(first->AddChild(objects.Create("ammo", 30), 1));
    ASSERT_TRUE(second->AddChild(objects.Create("ammo", 31), 2));

    first->RaiseEvent(ControlledObjectChangedEvent(first, nullptr));
    ASSERT_NE(ui->GetInventoryRows(), nullptr);
    EXPECT_NE(inventory->FindDataById(30), nullptr);
    // Favorites has ten entries although the avatar carries one item, so its size does not follow
    // the inventory.
    EXPECT_EQ(favorites->GetChildCount(), 10);

    // Another avatar replaces the rows; an object that is no avatar leaves none.
    second->RaiseEvent(ControlledObjectChangedEvent(second, first));
    EXPECT_EQ(ui->GetInventoryRows()->GetAvatar(), second);
    // The old avatar's row must be gone, not merely joined by the new one.
    EXPECT_EQ(inventory->FindDataById(30), nullptr);
    EXPECT_NE(inventory->FindDataById(31), nullptr);
    thing->RaiseEvent(ControlledObjectChangedEvent(thing, second));
    EXPECT_EQ(ui->GetInventoryRows(), nullptr);

    // The deletion of the controlled avatar deletes its rows' builder.
    second->RaiseEvent(ControlledObjectChangedEvent(second, thing));
    ASSERT_NE(ui->GetInventoryRows(), nullptr);
    objects.DestroyGameObject(second, true);
    objects.Update();
    EXPECT_EQ(ui->GetInventoryRows(), nullptr);
    // The controller still refers to the services and the object manager, which are locals here,
    // so it has to go before they do.
    ui.reset();
}

} // namespace
