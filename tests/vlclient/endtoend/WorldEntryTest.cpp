// Into the world as a deployment runs it: the program headless in this process with its own game controller,
// a token login and "-W:" against loopback servers with the deployed transport settings, the world's
// character list with the account's character file and the "-C:" character, the zoning onto a map with no
// zone, and the ways in that fail: a map the client refuses and a world address that does not resolve.
#include "support/WorldServerTest.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "messages/CharacterMessages.h"
#include "messages/CharacterStatusMessages.h"
#include "support/DefinitionsFixture.h"
#include "support/ObjectCreateBytes.h"
#include "support/TestObjectManager.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIString.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/frontend/LoginUI.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// The same token goes to SetUpWorld and to every client.Run, so the login the servers are prepared
// for is the one the program makes.
const std::string kToken = "e2e-token-entry-0123456789abcdef";
constexpr uint32_t kFrameMs = 50;
// At 50 ms a frame, 600 frames are 30 seconds of program time. A run that uses them up without
// passing its last step is caught by the trace.IsDone() assertion after it.
constexpr int kMaxFrames = 600;

// The account's two characters on the world "alpha".
struct Character {
    const char16_t* name;
    // The object guid the avatar is created with. It is separate from the character id below,
    // which is what the client sends back to choose a character.
    uint16_t guid;
    uint32_t id;
};
const Character kCharacters[] = {{u"Ash", 300, 101}, {u"Birch", 301, 102}};
// A zone outside training and not 0: the characters are no newcomers.
constexpr uint32_t kCharacterZone = 4;

// The world server's character list: each character's avatar, its record, then the list's end; empty when
// an avatar cannot be made.
testkit::LoopbackServer::Bytes CharacterList()
{
    // The avatars are built from the same definitions that SetUp passes to SetUpWorld. If the two
    // differed, the client would be reading create bytes written for another set of objects.
    testkit::DefinitionsFixture definitions(endtoend::SoldierDefinitions());
    testkit::TestObjectManager manager(definitions.Database());
    testkit::LoopbackServer::Bytes payload;
    // Puts a two-byte length, low byte first, ahead of the bytes: 300 bytes (0x012C) are preceded
    // by 2C 01. Two bytes hold lengths up to 65535, and a larger block would get a wrong length.
    auto append = [&payload](const std::vector<uint8_t>& bytes) {
        payload.push_back(static_cast<uint8_t>(bytes.size()));
        payload.push_back(static_cast<uint8_t>(bytes.size() >> 8));
        payload.insert(payload.end(), bytes.begin(), bytes.end());
    };
    for (const Character& character : kCharacters) {
        // Create may yield null or an object of another kind, so the kind is tested before the
        // static_cast. Either case gives up the whole list, and the empty result stops SetUp at
        // its assertion.
        GameObject* soldier = manager.Create("soldier", character.guid);
        auto* avatar = soldier != nullptr && soldier->IsKindOf(kGameObjectTypeAvatar)
                           ? static_cast<Avatar*>(soldier)
                           : nullptr;
        if (avatar == nullptr)
            return {};
        // The name has to be set before the avatar is written out on the next line, or the bytes
        // would be made from an unnamed avatar.
        avatar->SetName(character.name);
        append(testkit::ObjectCreateBytes(*avatar, true));
        CharacterInfoMessage record(0, kCharacterZone, character.id, avatar, false);
        const testkit::LoopbackServer::Bytes framed = testkit::LoopbackServer::Frame({&record});
        payload.insert(payload.end(), framed.begin(), framed.end());
    }
    // The end is a record of the same type with character id 0 and no avatar, so a real character
    // must not be given id 0.
    CharacterInfoMessage end(0, 0, 0, nullptr, false);
    const testkit::LoopbackServer::Bytes framed = testkit::LoopbackServer::Frame({&end});
    payload.insert(payload.end(), framed.begin(), framed.end());
    return payload;
}

// Each test sets the command line and runs the program with a callback that plays the servers'
// part. The callback asks for one numbered step at a time: a Check that holds moves the trace on,
// so Next() == 2 cannot be reached before step 1 has passed. Returning true ends the run, and what
// the callback saw is compared afterwards.
class WorldEntryTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        // The list is made first because a failed assertion returns from SetUp before any world is
        // set up, and the test body is then not run.
        characterList = CharacterList();
        ASSERT_FALSE(characterList.empty());
        SetUpWorld(kToken, endtoend::SoldierDefinitions());
    }

    // False also while the widget does not exist yet, so it can be called from the first frame on.
    static bool LoadingShown()
    {
        const UIWidget* loading = testkit::HeadlessClient::Widget("Loading");
        return loading != nullptr && loading->IsVisible();
    }
    // The character requests the world server received: character id and action of each.
    std::vector<std::pair<uint32_t, uint32_t>> CharacterRequests() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> requests;
        // Decodes everything received so far at each call, in order of arrival. The empty test
        // comes first so that packet[0] is not read from an empty packet; other message types and
        // packets that do not unpack are passed over.
        for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
            CharacterRequestMessage request;
            if (packet.empty() || packet[0] != PPT_CHARACTERREQUEST ||
                !request.UnpackFrom(packet.data(), packet.size()))
                continue;
            requests.emplace_back(request.GetCharacterId(), request.GetAction());
        }
        return requests;
    }
    // A file that does not exist reads as an empty string, so a missing file shows up as a failed
    // search in the expectations.
    std::string File(const std::string& name) const
    {
        std::ifstream in(client.dir.File(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    testkit::LoopbackServer::Bytes characterList;
};

TEST_F(WorldEntryTest, TheNamedCharacterEntersAndTheMapWithoutAZoneLoads)
{
    client.commandLine = "-headless -W:alpha -C:Birch";
    testkit::StepTrace trace({
        "the world server is asked for the world",
        "the character list names the account's file and the named character is entered",
        "zoning onto a map whose zone is \"No Zone Specified\"",
        "the map is loaded",
    });
    std::string fileAtEntry;
    // Step 3 stays open over several frames until the load is seen pending. This flag keeps the
    // map load from being sent again in each of them, while a failed send is tried again.
    bool loadSent = false;
    const int code = client.Run(
        kToken,
        [&] {
            ClickThroughSplash();
            testkit::LoopbackWorldServer& world = client.world;
            if (trace.Check(trace.Next() == 1 && !world.WorldRequests().empty()))
                world.SendPayload(characterList);
            if (trace.Check(trace.Next() == 2 && !CharacterRequests().empty())) {
                // Read at the moment the request is seen and not after the run, so the
                // expectations hold only if the file was already written when the character was
                // entered.
                fileAtEntry = File("characters_tester.txt");
                BeginZoningMessage zoning;
                world.SendRecords({&zoning});
            }
            if (trace.Next() == 3 && !loadSent && Received(PPT_BEGINZONING)) {
                LoadMapMessage load("map14", "No Zone Specified", 1, 2, false, 0, 0);
                loadSent = world.SendRecords({&load});
            }
            VorlaneGame* game = VorlaneGame::Get();
            // The load must be seen pending in some frame before the loaded map counts. The order
            // of these two lines matters: step 4 can only pass once step 3 has.
            trace.Check(trace.Next() == 3 && loadSent && game != nullptr && game->IsMapLoadPending());
            trace.Check(trace.Next() == 4 && game != nullptr && game->IsMapLoaded());
            return trace.IsDone();
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(code, 0);
    // The whole list is compared, so a second request, or one for Ash (101), fails as well.
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // The character named on the command line.
    EXPECT_EQ(CharacterRequests(), (std::vector<std::pair<uint32_t, uint32_t>>{
                                       {102u, uint32_t(CharacterRequestMessage::kEnterGame)}}));
    // Named after the login reply's account; the entered character is marked.
    const std::string display = "(@alpha)";
    EXPECT_NE(fileAtEntry.find(display + ",Ash,"), std::string::npos) << fileAtEntry;
    EXPECT_NE(fileAtEntry.find(display + ",Birch,"), std::string::npos) << fileAtEntry;
    EXPECT_NE(fileAtEntry.find(",1,alpha\n"), std::string::npos) << fileAtEntry;
    EXPECT_NE(client.Log("client_info.log").find("Map 'map14' loaded"), std::string::npos);
}

TEST_F(WorldEntryTest, ANamedCharacterNotInTheListIsSaidOnTheCharacterPage)
{
    // Names match with their case only: "birch" is not "Birch".
    client.commandLine = "-headless -W:alpha -C:birch";
    testkit::StepTrace trace({
        "the world server is asked for the world",
        "the character page shows the list with the dialog that says the name is not in it",
        "its OK closes the dialog and the page stays, nothing entered",
    });
    std::string said;
    const int code = client.Run(
        kToken,
        [&] {
            ClickThroughSplash();
            testkit::LoopbackWorldServer& world = client.world;
            if (trace.Check(trace.Next() == 1 && !world.WorldRequests().empty()))
                world.SendPayload(characterList);
            // The text is kept before the check below, because the click on OK closes the dialog
            // it is read from.
            if (trace.Next() == 2)
                said = ShownDialog();
            const UIWidget* page = client.Widget("WorldCharacterManagement");
            if (trace.Check(trace.Next() == 2 && page != nullptr && page->IsVisible() && !said.empty()))
                client.Click("Dialogs.FrontendOKDialog.OK");
            // Next() is already 3 in the frame of the click, but the step stays open until the
            // dialog is gone. The check's own result ends the run.
            return trace.Check(trace.Next() == 3 && ShownDialog().empty() &&
                               client.ActivePage() == "WorldCharacterManagement");
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // The dialog repeats the name as typed on the command line, in lower case.
    EXPECT_EQ(said, "There is no character named birch on this world. Choose one from the list.");
    EXPECT_TRUE(CharacterRequests().empty());
}

TEST_F(WorldEntryTest, ARefusedMapLoadLeavesTheWorldAndSaysWhy)
{
    client.commandLine = "-headless -W:alpha -C:Ash";
    testkit::StepTrace trace({
        "the named character is entered",
        "the world server begins zoning and the loading page shows",
        "a map load the client refuses ends the loading page with the reason shown",
    });
    std::string shown;
    bool listSent = false;
    bool loadSent = false;
    const int code = client.Run(
        kToken,
        [&] {
            ClickThroughSplash();
            testkit::LoopbackWorldServer& world = client.world;
            // The world request is not a step of this trace, so a flag makes sure that the list is
            // sent once.
            if (!listSent && !world.WorldRequests().empty())
                listSent = world.SendPayload(characterList);
            if (trace.Check(trace.Next() == 1 && !CharacterRequests().empty())) {
                BeginZoningMessage zoning;
                world.SendRecords({&zoning});
            }
            // The loading page has to be seen here; otherwise its absence in the next step would
            // also hold if it had never been shown.
            if (trace.Check(trace.Next() == 2 && Received(PPT_BEGINZONING) && LoadingShown())) {
                // The first test loads the same map, so it is the zone name that differs here.
                LoadMapMessage load("map14", "../zone", 1, 2, false, 0, 0);
                loadSent = world.SendRecords({&load});
            }
            if (trace.Check(trace.Next() == 3 && loadSent && !LoadingShown() && !ShownDialog().empty()))
                shown = ShownDialog();
            return trace.IsDone();
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_EQ(shown, "The world server asked for a map that cannot be loaded. You have left the world.");
    EXPECT_NE(client.Log("client_error.log").find("Refused the map load of map 'map14' in zone '../zone'"),
              std::string::npos);
}

TEST_F(WorldEntryTest, AWorldAddressThatDoesNotResolveFailsTheTransferAndTheWorldCanBeChosenAgain)
{
    // Set before the run, so the login server's first answer carries this address and port 0.
    client.login.behaviour.worldAddress = "0.0.0.0";
    client.login.behaviour.worldPort = 0;
    testkit::StepTrace trace({
        "the login server sends a world address that does not resolve",
        "the transfer-failed dialog shows at the next frame",
        "the world is chosen again and the world server is asked for it",
    });
    int requestFrame = 0;
    int dialogFrame = 0;
    std::string shown;
    int choices = 0;
    const int code = client.Run(
        kToken,
        [&] {
            ClickThroughSplash();
            testkit::LoopbackLoginServer& login = client.login;
            // Once at first, and once more after the failure.
            if (choices < (trace.Next() == 3 ? 2 : 1) && ChooseWorld())
                ++choices;
            if (trace.Check(trace.Next() == 1 && !login.WorldRequests().empty())) {
                requestFrame = client.frames;
                // The next answer names the world server.
                login.behaviour.worldAddress = "127.0.0.1";
                login.behaviour.worldPort = client.world.Port();
            }
            if (trace.Check(trace.Next() == 2 && !ShownDialog().empty())) {
                dialogFrame = client.frames;
                shown = ShownDialog();
                // Step 3 begins here, after this frame's choice has been considered, so the world
                // is chosen again in the next frame at the earliest.
                client.Click("Dialogs.FrontendOKDialog.OK");
            }
            trace.Check(trace.Next() == 3 && !client.world.WorldRequests().empty());
            return trace.IsDone();
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // With the request seen in frame 40, the dialog must show in frame 40 or 41; a transfer that
    // waited for a timeout would fail here.
    EXPECT_LE(dialogFrame - requestFrame, 1);
    EXPECT_EQ(shown, "The world server could not be reached.");
    // One request for each choice: the client does not ask again by itself after the failure.
    EXPECT_EQ(client.login.WorldRequests().size(), 2u);
    EXPECT_NE(client.Log("client_error.log")
                  .find("Could not start the connection to the world server at 0.0.0.0:0"),
              std::string::npos);
}

} // namespace
