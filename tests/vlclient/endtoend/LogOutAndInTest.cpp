// Two games in one process, as a player plays them. Online: logged in, a character entered and played
// (walked with his footsteps heard, a shot fired, the HUD's windows opened, a chat line, a squad with a map
// waypoint, a friends list, the world's hot spots and a continent lock), "/quit" typed and the world server
// ending the session, then the login again as another character on another world and played again.
// Offline: a training lesson played through its end in one run of the program, then again in the next.
// Nothing of the first game shows in the second.
#include "support/WorldServerTest.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "messages/ChatMessages.h"
#include "messages/FriendsResponseMessage.h"
#include "messages/MapOverlayMessages.h"
#include "messages/MessageTypes.h"
#include "messages/SquadMessages.h"
#include "messages/WorldStateMessages.h"
#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/net/IPv4Address.h"
#include "support/DefinitionsFixture.h"
#include "support/LightFootsteps.h"
#include "support/TestObjectManager.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/OfflineMissionEntry.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDSquadList.h"
#include "vlclient/hud/HUDWindow.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/MapLayerNames.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/OfflineTraining.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/FriendsList.h"
#include "vlclient/social/HUDChat.h"
#include "vlclient/social/SquadManager.h"
#include "vlengine/VorlaneEngine.h"
#include "vlengine/WaypointCommands.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_scancode.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-relogin-0123456789abcd";
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 1600;
constexpr int kWalkFrames = 40;
constexpr uint16_t kSquadId = 9;
constexpr uint32_t kLeader = 77;

// What the player sees of a game, taken while it runs.
struct Seen {
    bool firstPlayer = false;
    bool firstBystander = false;
    size_t projectiles = 0;
    size_t friends = 0;
    bool friendsWindow = false;
    bool squadWindow = false;
    bool squad = false;
    bool waypointEffect = false;
    int waypointItems = -1;
    std::string chat;
    // The light soldier's steps started so far: W stays held from the first game's walk to the second
    // entry, and no step sounds once the first soldier has gone.
    int steps = 0;
    // The world's state on the map: the first game's zone's hot spots and continent lock.
    size_t hotSpots = 0;
    int32_t lockEmpire = -1;
};

// The soldier in light armour whose steps sound, and a pistol whose pellets crawl at 1 a second for five
// seconds, so that a shot is still on its way when its shooter leaves.
testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    endtoend::DefineLightFootsteps(adb);
    adb.Section("pellet")
        .Line("add_resource pellet")
        .Line("add_property pellet type projectile")
        .Line("add_property pellet initial_velocity 1")
        .Line("add_property pellet lifespan 5")
        .Line("add_property pellet hasgravity false");
    adb.Section("pellets")
        .Line("add_resource pellets")
        .Line("add_property pellets type ammunition")
        .Line("add_property pellets projectile pellet");
    auto& pistol = adb.Section("pistol")
                       .Line("add_resource pistol")
                       .Line("add_property pistol type weapon")
                       .Line("add_property pistol firemode0_ammo_types pellets")
                       .Line("add_property pistol firemode0_refiretime 500");
    for (const std::string& line : endtoend::HandWeaponModel("pistol"))
        pistol.Line(line);
    return adb;
}

// The records of the first game: Ash with a loaded pistol in his right hip holster, and Rook beside him.
std::vector<uint8_t> FirstGameRecords(uint16_t ash, uint16_t rook, uint16_t pistol, uint16_t pellets)
{
    testkit::DefinitionsFixture fixture(Definitions());
    testkit::TestObjectManager manager(fixture.Database());
    GameObject* soldier = manager.Create("soldier", ash);
    GameObject* bystander = manager.Create("soldier", rook);
    GameObject* gun = manager.Create("pistol", pistol);
    GameObject* rounds = manager.Create("pellets", pellets);
    if (soldier == nullptr || bystander == nullptr || gun == nullptr || rounds == nullptr ||
        !endtoend::DressLightTrooper(*soldier) || !endtoend::DressLightTrooper(*bystander))
        return {};
    soldier->SetPosition({40.0f, 40.0f, 2.0f});
    bystander->SetPosition({44.0f, 40.0f, 2.0f});
    gun->SetPosition(soldier->mPosition);
    rounds->SetPosition(soldier->mPosition);
    rounds->SetQuantity(30);
    if (!soldier->AddChild(gun, 0) || !gun->AddChild(rounds, 0))
        return {};
    std::vector<uint8_t> records;
    for (const GameObject* object : {soldier, bystander, gun, rounds})
        endtoend::AppendCreateRecord(records, *object);
    return records;
}

// The light soldier's steps the library started.
int LightSteps(platform::RecordingSoundLibrary& library)
{
    int started = 0;
    for (platform::Sample3dHandle handle : library.Samples()) {
        const platform::RecordingSoundLibrary::SampleRecord* record = library.Sample(handle);
        if (record != nullptr && (record->maximumDistance == endtoend::kLightRunRange ||
                                  record->maximumDistance == endtoend::kLightWalkRange))
            started += record->starts;
    }
    return started;
}

std::string NarrowShown(const UIString& text)
{
    std::string out;
    for (char16_t unit : text)
        out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return out;
}

WorldStatusMessage::World LoopbackWorld(const std::string& name, uint16_t port)
{
    WorldStatusMessage::World world;
    world.name = name;
    world.need = 1;
    world.addressCount = 1;
    world.addresses[0] = {ntohl(platform::LoopbackIPv4()), port};
    return world;
}

class LogOutAndInTest : public endtoend::WorldServerTest {
protected:
    // The first game: Ash (300) beside Rook (301) on the world "alpha" in zone 4; the second: Birch (400)
    // alone on the world "beta" in zone 6 of the same map.
    static constexpr uint16_t kAsh = 300;
    static constexpr uint16_t kRook = 301;
    static constexpr uint16_t kBirch = 400;
    static constexpr uint16_t kPistol = 310;
    static constexpr uint16_t kPellets = 311;

    void SetUp() override
    {
        UseSoundBank(library, endtoend::LightStepIndex());
        first.zone = "z4";
        first.playerGuid = kAsh;
        first.createRecords = FirstGameRecords(kAsh, kRook, kPistol, kPellets);
        ASSERT_FALSE(first.createRecords.empty());
        second.zone = "z6";
        second.playerGuid = kBirch;
        second.createRecords = endtoend::CreateRecords(
            Definitions(), {{"soldier", kBirch, {60.0f, 60.0f, 2.0f}, endtoend::DressLightTrooper}});
        ASSERT_FALSE(second.createRecords.empty());
        SetUpWorld(kToken, Definitions());
    }

    static HUD* Hud()
    {
        VorlaneUI* ui = VorlaneUI::Get();
        return ui != nullptr ? ui->GetHud() : nullptr;
    }
    static GameObject* GameObjectOf(uint16_t guid)
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        return objects != nullptr ? objects->GetObject(guid) : nullptr;
    }
    // A mouse button (SDL_BUTTON_LEFT, ...) goes down or up, as the window's event would bring it.
    static void HoldMouseButton(uint8_t button, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&event);
    }
    static bool Shown(HUDWindow* window) { return window != nullptr && window->IsVisible(); }

    // What shows of a game now; the waypoint's items counted in the first game's zone.
    Seen Look(int32_t firstZone)
    {
        Seen seen;
        GameObjectManager* objects = GameObjectManager::Instance();
        seen.firstPlayer = GameObjectOf(kAsh) != nullptr || GameObjectOf(kPistol) != nullptr;
        seen.firstBystander = GameObjectOf(kRook) != nullptr;
        if (objects != nullptr) {
            std::vector<GameObject*> projectiles;
            objects->GetObjectsOfType(kGameObjectTypeProjectile, projectiles);
            for (GameObject* local : objects->GetLocalObjects())
                if (local->IsKindOf(kGameObjectTypeProjectile))
                    projectiles.push_back(local);
            seen.projectiles = projectiles.size();
        }
        if (FriendsList* friends = FriendsList::Instance())
            seen.friends = friends->GetEntries().size();
        HUD* hud = Hud();
        seen.friendsWindow = hud != nullptr && Shown(hud->GetFriends());
        seen.squadWindow = hud != nullptr && Shown(hud->GetSquadList());
        VorlaneGame* game = VorlaneGame::Get();
        SquadManager* squads = game != nullptr ? game->GetSquadManager() : nullptr;
        seen.squad = squads != nullptr && squads->GetSquad() != nullptr;
        VorlaneEngine* world = VorlaneUI::Get() != nullptr ? VorlaneUI::Get()->GetWorld() : nullptr;
        seen.waypointEffect = world != nullptr && world->waypoints != nullptr &&
                              world->waypoints->HasWaypoint(InternedName("SquadWaypoint1"));
        HUDOverheadMap* map = hud != nullptr ? hud->GetOverheadMap() : nullptr;
        OHI_UIOverlayLayer* layer =
            map != nullptr ? map->GetOverlayLayer(firstZone, MapLayerNames::kWaypoint) : nullptr;
        seen.waypointItems = layer != nullptr ? layer->GetChildCount() : 0;
        auto* area =
            VorlaneUI::Get() != nullptr
                ? static_cast<UIText*>(VorlaneUI::Get()->FindObject("hud.Chat.OutputChat", UITypeText))
                : nullptr;
        if (area != nullptr)
            seen.chat = NarrowShown(area->GetLocalText());
        seen.steps = LightSteps(library);
        ClientZoneDataManager* zones = ClientZoneDataManager::Instance();
        if (const ClientZoneDataManager::HotSpotRecord* record = zones->FindHotSpotRecord(firstZone))
            seen.hotSpots = record->points.size();
        bool sanctuary = false;
        zones->GetZoneLockInfo(firstZone, seen.lockEmpire, sanctuary);
        return seen;
    }

    // What the world server sends as Ash comes in: his friends, his squad, a chat line, and a hot spot and a
    // continent lock of his zone.
    void SendFirstGamesState(int32_t zone)
    {
        HotspotUpdateMessage hotSpots(static_cast<uint32_t>(zone));
        hotSpots.AddHotSpot(300.0f, 320.0f);
        hotSpots.SetZonePriority(1);
        ContinentalLockUpdateMessage lock(zone, 1);
        FriendsResponseMessage friends;
        friends.SetAction(FriendsResponseMessage::kFriendsList);
        friends.SetClearList(true);
        friends.SetListComplete(true);
        friends.AddFriend(u"Wren", true);
        friends.AddFriend(u"Moss", false);
        SquadMemberEventMessage leader(SquadMemberEventMessage::kAdd, kSquadId, kLeader, u"Ann", 0, 0, 7, 0);
        SquadStateMessage state(kSquadId);
        ChatMessage open;
        open.SetChannel(4);
        open.SetName(u"Rook");
        open.SetNarrowText("anyone near the tower?");
        client.world.SendRecords({&friends, &leader, &state, &open, &hotSpots, &lock});
    }

    size_t CountReceived(int type) const
    {
        const std::vector<int>& types = client.world.ReceivedTypes();
        return static_cast<size_t>(std::count(types.begin(), types.end(), type));
    }

    // The way in again after the logout, as EnterFrame takes the first, counting only what the world server
    // heard since: the world chosen, zoning begun, the map named, and once it is in, the objects created and
    // the player's named. True in the frame that reaches the last step.
    bool EnterAgainFrame(testkit::StepTrace& trace, const Entry& entry)
    {
        testkit::LoopbackWorldServer& world = client.world;
        ClickThroughSplash();
        if (!chosenAgain)
            chosenAgain = ChooseWorld();
        if (trace.Check(trace.Next() == 1 && world.WorldRequests().size() > requestsBefore)) {
            BeginZoningMessage zoning;
            world.SendRecords({&zoning});
        }
        if (trace.Next() == 2 && !loadSentAgain && CountReceived(PPT_BEGINZONING) > zoningsBefore) {
            LoadMapMessage load(entry.map.c_str(), entry.zone.c_str(), 1, 2, false, 0, 0);
            loadSentAgain = world.SendRecords({&load});
        }
        VorlaneGame* game = VorlaneGame::Get();
        // The load holds the world server's messages until the map is in.
        if (trace.Check(trace.Next() == 2 && loadSentAgain && game != nullptr && game->IsMapLoadPending())) {
            SetCurrentAvatarMessage current(entry.playerGuid);
            testkit::LoopbackServer::Bytes payload = entry.createRecords;
            const testkit::LoopbackServer::Bytes named = testkit::LoopbackServer::Frame({&current});
            payload.insert(payload.end(), named.begin(), named.end());
            world.SendPayload(payload);
        }
        GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
        return trace.Check(trace.Next() == 3 && player != nullptr && player->mGuid == entry.playerGuid &&
                           !game->IsMapLoadPending());
    }

    platform::RecordingSoundLibrary library;
    Entry first;
    Entry second;
    size_t requestsBefore = 0;
    size_t zoningsBefore = 0;
    bool chosenAgain = false;
    bool loadSentAgain = false;
};

TEST_F(LogOutAndInTest, AnotherCharacterOnAnotherWorldSeesNothingOfTheFirstGame)
{
    testkit::StepTrace trace(EntrySteps());
    testkit::StepTrace firstPlay(
        {"Ash walks and his steps sound",
         "2 draws his pistol and the left button fires it: the world server hears the shot, and the pellet "
         "flies",
         "his friends, squad, waypoint and a chat line show, with the friends and squad "
         "windows open",
         "\"/quit\" reaches the world server, which ends the session",
         "the front end shows the world list again, of the world \"beta\""});
    testkit::StepTrace secondEntry(EntrySteps());
    testkit::StepTrace secondPlay(
        {"Birch walks and his state reaches the server", "a chat line of the second game shows"});
    Seen inFirst;
    Seen atLogin;
    Seen inSecond;
    Seen secondPlayed;
    int32_t firstZone = 0;
    int frame = 0;
    int stepsWalked = 0;
    int shotFrame = 0;
    bool quitTyped = false;
    bool secondChatSent = false;
    size_t chatsBeforeQuit = 0;
    const auto quitReceived = [&] {
        size_t chats = 0;
        bool quit = false;
        for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
            ChatMessage message;
            if (packet.empty() || packet[0] != PPT_CHAT || !message.UnpackFrom(packet.data(), packet.size()))
                continue;
            quit = quit || (++chats > chatsBeforeQuit && message.GetChannel() == HUDChat::kQuit);
        }
        return quit;
    };

    exitCode = client.Run(
        token,
        [&] {
            VorlaneGame* game = VorlaneGame::Get();
            if (!trace.IsDone()) {
                if (EnterFrame(trace, first)) {
                    firstZone = game->GetZoneId();
                    SendFirstGamesState(firstZone);
                    frame = 0;
                }
                return false;
            }
            HUD* hud = Hud();
            ++frame;
            if (firstPlay.Next() == 1) {
                if (frame == 20) // fallen onto the ground
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true);
                if (frame == 20 + kWalkFrames) {
                    stepsWalked = LightSteps(library);
                    firstPlay.Check(stepsWalked > 0 && !ReportedStates(kAsh).empty());
                    if (hud != nullptr) {
                        hud->ShowFriends();
                        if (HUDWindow* squadList = hud->GetSquadList())
                            squadList->SetVisible(true);
                    }
                    SquadWaypointEventMessage set(SquadWaypointEventMessage::kSet, kSquadId, 0,
                                                  static_cast<uint16_t>(firstZone), {120.0f, 140.0f, 0.0f}, 0,
                                                  kLeader);
                    client.world.SendRecords({&set});
                }
                return false;
            }
            if (firstPlay.Next() == 2) {
                auto* ash = static_cast<Avatar*>(GameObjectOf(kAsh));
                const bool drawn = ash != nullptr && ash->GetHeldObject() == GameObjectOf(kPistol);
                const int beat = ++shotFrame % 40;
                if (!drawn && (beat == 1 || beat == 4))
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_2, beat == 1);
                if (drawn && (beat == 10 || beat == 13))
                    HoldMouseButton(SDL_BUTTON_LEFT, beat == 10);
                firstPlay.Check(drawn && Received(PPT_WEAPONFIRE) && Look(firstZone).projectiles > 0);
                return false;
            }
            if (firstPlay.Next() == 3) {
                // Still walking: his steps play on while the rest arrives.
                inFirst = Look(firstZone);
                firstPlay.Check(inFirst.friends == 2 && inFirst.squad && inFirst.waypointEffect &&
                                inFirst.waypointItems == 2 &&
                                inFirst.chat.find("anyone near the tower?") != std::string::npos &&
                                inFirst.friendsWindow && inFirst.squadWindow && inFirst.hotSpots == 1 &&
                                inFirst.lockEmpire == 1);
                return false;
            }
            if (firstPlay.Next() == 4) {
                HUDChat* chat = hud != nullptr ? hud->GetChat() : nullptr;
                if (!quitTyped && chat != nullptr) {
                    chatsBeforeQuit = 0;
                    for (const testkit::LoopbackServer::Bytes& packet : client.world.Received())
                        chatsBeforeQuit += !packet.empty() && packet[0] == PPT_CHAT;
                    chat->BeginInput(false);
                    quitTyped = testkit::HeadlessClient::Type("hud.Chat.ControlPage.Input", "/quit");
                    if (quitTyped)
                        testkit::HeadlessClient::PressKey(UIMessage::Enter);
                }
                if (firstPlay.Check(quitTyped && quitReceived())) {
                    // The next login is another character's on another world.
                    client.login.behaviour.name = "other";
                    client.login.behaviour.worlds = {LoopbackWorld("beta", client.echo.Port())};
                    GameMessage disconnect(PPT_DISCONNECT);
                    client.world.SendRecords({&disconnect});
                }
                return false;
            }
            if (firstPlay.Next() == 5) {
                ClickThroughSplash();
                if (firstPlay.Check(ShownWorldList() != nullptr && client.login.Logins().size() == 2)) {
                    atLogin = Look(firstZone);
                    requestsBefore = client.world.WorldRequests().size();
                    zoningsBefore = CountReceived(PPT_BEGINZONING);
                }
                return false;
            }
            if (!secondEntry.IsDone()) {
                if (EnterAgainFrame(secondEntry, second)) {
                    inSecond = Look(firstZone);
                    frame = 0;
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true);
                }
                return false;
            }
            if (secondPlay.Next() == 1 && frame == kWalkFrames) {
                testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false);
                secondPlay.Check(!ReportedStates(kBirch).empty());
            }
            if (secondPlay.Next() == 2) {
                if (!secondChatSent) {
                    ChatMessage open;
                    open.SetChannel(4);
                    open.SetName(u"Wren");
                    open.SetNarrowText("welcome to beta");
                    secondChatSent = client.world.SendRecords({&open});
                }
                secondPlayed = Look(firstZone);
                secondPlay.Check(secondPlayed.chat.find("welcome to beta") != std::string::npos);
            }
            return secondPlay.IsDone();
        },
        kMaxFrames, kFrameMs);

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    ASSERT_TRUE(firstPlay.IsDone()) << firstPlay.Describe();
    ASSERT_TRUE(secondEntry.IsDone()) << secondEntry.Describe();
    EXPECT_TRUE(secondPlay.IsDone()) << secondPlay.Describe();
    EXPECT_TRUE(inFirst.firstPlayer && inFirst.firstBystander);
    EXPECT_GT(inFirst.projectiles, 0u) << "the pellet is still on its way at the logout";
    EXPECT_GT(stepsWalked, 0);

    // Back at the world list, and in the second game at its entry and after its play: nothing of the first.
    for (const auto& [when, seen] :
         {std::pair{"at the world list", atLogin}, std::pair{"entering the second game", inSecond},
          std::pair{"playing the second game", secondPlayed}}) {
        SCOPED_TRACE(when);
        EXPECT_FALSE(seen.firstPlayer);
        EXPECT_FALSE(seen.firstBystander);
        EXPECT_EQ(seen.projectiles, 0u);
        EXPECT_EQ(seen.friends, 0u);
        EXPECT_FALSE(seen.friendsWindow);
        EXPECT_FALSE(seen.squadWindow);
        EXPECT_FALSE(seen.squad);
        EXPECT_FALSE(seen.waypointEffect);
        EXPECT_EQ(seen.waypointItems, 0);
        EXPECT_EQ(seen.chat.find("anyone near the tower?"), std::string::npos) << seen.chat;
        EXPECT_EQ(seen.hotSpots, 0u);
        EXPECT_EQ(seen.lockEmpire, -1);
    }
    EXPECT_EQ(inSecond.steps, atLogin.steps) << "a step sounded after the first soldier left";
    EXPECT_EQ(secondPlayed.chat, "\\#FFFFFFWren: welcome to beta");
    ASSERT_EQ(client.world.WorldRequests().size(), 2u);
    EXPECT_EQ(client.world.WorldRequests()[0].worldName, "alpha");
    EXPECT_EQ(client.world.WorldRequests()[1].worldName, "beta");
}

// One offline lesson as the player takes it, twice, each in its own run of the program in this process: the
// lesson entered from the front end, the soldier walked and the map window opened,
// the lesson run to its end, which leads back to the mission page. The second run meets nothing of the
// first, and its lesson starts as the first did.
class TrainingTwiceTest : public endtoend::WorldServerTest {
protected:
    // What shows of the offline game now.
    struct Offline {
        bool script = false;
        size_t objects = 0;
        uint16_t player = 0;
        bool mapWindow = false;
    };

    void SetUp() override
    {
        ASSERT_TRUE(client.packed);
        // A short lesson: its welcome sounds, a partner stands beside the player for a few seconds, then the
        // lesson ends as every lesson does, on the mission page.
        ASSERT_TRUE(client.RewriteStartupFile(
            "training_moving.txt", "$begin moving\n$play training_welcome.wav 100\n"
                                   "$create_avatar \"Training Partner\" 495 512 0 320 EN m lite 1\n"
                                   "$wait 6000\n$show_mission_selection\n$end\n"));
        ASSERT_TRUE(client.WriteTrainingMap());
        client.realGame = true;
        client.commandLine = "-off -headless";
    }

    Offline Look()
    {
        Offline seen;
        VorlaneGame* game = VorlaneGame::Get();
        seen.script = MissionScript::Get() != nullptr && MissionScript::Get()->currentEvent != nullptr;
        if (game != nullptr) {
            std::vector<ClientGameObject*> objects;
            game->GetAllClientObjects(objects);
            seen.objects = objects.size();
            if (const GameObject* player = game->GetPlayerObject())
                seen.player = player->mGuid;
        }
        VorlaneUI* ui = VorlaneUI::Get();
        HUD* hud = ui != nullptr ? ui->GetHud() : nullptr;
        seen.mapWindow =
            hud != nullptr && hud->GetOverheadMap() != nullptr && hud->GetOverheadMap()->IsVisible();
        return seen;
    }

    // One run of the program through the lesson: what showed at its first frame, once the lesson's
    // soldier was in, and once the lesson ended.
    struct Run {
        Offline atStart;
        Offline entered;
        Offline played;
        Offline ended;
        bool done = false;
    };
    Run PlayLesson()
    {
        Run run;
        testkit::OfflineMissionEntry entry("selectmissionoffline.Mission0.Button");
        enum class Phase { Start, Entering, Walking, Ending } phase = Phase::Start;
        int frame = 0;
        const int code = client.Run(
            "",
            [&] {
                switch (phase) {
                case Phase::Start:
                    run.atStart = Look();
                    phase = Phase::Entering;
                    return false;
                case Phase::Entering: {
                    entry.Step(client.clock.ticks);
                    VorlaneGame* game = VorlaneGame::Get();
                    if (entry.Started() && game != nullptr && game->IsMapLoaded() &&
                        !game->IsMapLoadPending() && game->GetPlayerObject() != nullptr &&
                        MissionScript::Get() != nullptr && MissionScript::Get()->currentEvent != nullptr) {
                        run.entered = Look();
                        phase = Phase::Walking;
                        frame = 0;
                        testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true);
                        if (HUD* hud = VorlaneUI::Get()->GetHud())
                            hud->ShowOverheadMap();
                    }
                    return false;
                }
                case Phase::Walking:
                    if (++frame == kWalkFrames) {
                        run.played = Look();
                        phase = Phase::Ending;
                    }
                    return false;
                case Phase::Ending:
                    if ((MissionScript::Get() == nullptr || MissionScript::Get()->currentEvent == nullptr) &&
                        client.ActivePage() == "selectmissionoffline") {
                        testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false);
                        run.ended = Look();
                        run.done = true;
                    }
                    return run.done;
                }
                return false;
            },
            kMaxFrames, kFrameMs);
        EXPECT_EQ(code, 0);
        return run;
    }
};

TEST_F(TrainingTwiceTest, TheSecondRunsLessonMeetsNothingOfTheFirst)
{
    const Run first = PlayLesson();
    ASSERT_TRUE(first.done);
    const Run second = PlayLesson();
    ASSERT_TRUE(second.done);

    // Each run's game starts without an object, a player or a script of an earlier one.
    for (const Run* run : {&first, &second}) {
        EXPECT_EQ(run->atStart.objects, 0u);
        EXPECT_EQ(run->atStart.player, 0);
        EXPECT_FALSE(run->atStart.script);
    }
    // The first lesson was played: the map window opened.
    EXPECT_TRUE(first.played.mapWindow);
    // The second lesson begins as the first began: the same objects, the same soldier, the map closed.
    EXPECT_EQ(second.entered.objects, first.entered.objects);
    EXPECT_EQ(second.entered.player, first.entered.player);
    EXPECT_FALSE(second.entered.mapWindow);
    EXPECT_TRUE(second.played.mapWindow);
    // Each lesson's end takes its objects and its player with it.
    for (const Run* run : {&first, &second}) {
        EXPECT_EQ(run->ended.objects, 0u);
        EXPECT_EQ(run->ended.player, 0);
    }
}

} // namespace
