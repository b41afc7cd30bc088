// The object and avatar actions run as script lines: the "ic_" lines they hand the console, as token lines
// on a recording console, the ground they place on, the enemy's empire, the deploying "ams", and the objects
// they move, turn and destroy themselves.
#include "MissionScriptFixture.h"

#include "testkit/vlclient/StillClientObject.h"
#include "utils/CommandHandler.h"
#include "vlclient/scripting/ObjectEvents.h"
#include "vlclient/vehicles/ClientVehicle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tokens = std::vector<std::string>;

// Takes the "ic_" tokens the actions run and records each line's words.
class RecordingIcConsole final : public CommandHandler {
public:
    RecordingIcConsole()
    {
        int id = 0;
        for (const char* token :
             {"ic_create", "ic_setempire", "ic_setgender", "ic_setarmortype", "ic_setface", "ic_setname"})
            AddToken(InternedName(token), id++);
    }
    void CommandCallback(int, const std::vector<std::string>& args) override { lines.push_back(args); }
    std::vector<Tokens> lines;
};

// A vehicle's client side that notes the deploy states it is sent to.
class DeployRecordingVehicle final : public ClientVehicle {
public:
    explicit DeployRecordingVehicle(GameObject* generic) : ClientVehicle(generic, nullptr) {}
    void SetDeployState(int32_t state, bool notify, bool showMessage) override
    {
        states.push_back(state);
        notified = notify || showMessage;
    }
    std::vector<int32_t> states;
    bool notified = false;
};

class ObjectActionsTest : public testkit::MissionScriptFixture {
protected:
    ObjectActionsTest()
    {
        definitions.Define("buggy").Set("type", "vehicle");
        player = build.MakeAvatar("soldier", MissionScript::kOfflineAvatarId);
        host.player = player;
    }
    // Runs the lines and stops the script before it ends, since its end would reset the objects.
    void Run(const std::string& lines)
    {
        StartScript("$begin lesson\n" + lines + "$wait 100000\n$sync\n");
        for (int frame = 0; frame < 12; ++frame)
            engine->Update(0.1f);
        engine->Reset();
    }

    RecordingIcConsole console;
    Avatar* player = nullptr;
};

TEST_F(ObjectActionsTest, CreateObjectPlacesOnTheGroundInThePlayersEmpire)
{
    player->SetEmpire(GameObject::kEmpireNC);
    host.ground = 37.6f; // 38.6 above it: the whole number 39, whatever z the script gave
    Run("$create_object crate 10.5 11.5 900 40 2\n");
    EXPECT_EQ(console.lines, (std::vector<Tokens>{{"ic_create", "crate", "10", "12", "39", "40", "2"},
                                                  {"ic_setempire", "40", "NC"}}));
    ASSERT_FALSE(host.groundProbes.empty());
    EXPECT_EQ(host.groundProbes.front().z, 900.0f);
}

TEST_F(ObjectActionsTest, OnlyAnAmsSpelledSoStartsDeployingAndAVehicleShowsToThePlayer)
{
    uint16_t guid = 30;
    for (const char* className : {"ams", "AMS"}) {
        SCOPED_TRACE(className);
        GameObject* vehicle = build.Make("buggy", guid);
        ASSERT_NE(vehicle, nullptr);
        DeployRecordingVehicle client(vehicle);
        vehicle->mClientObject = &client;
        Run(std::string("$create_object ") + className + " 0 0 0 " + std::to_string(guid++) + " 1\n");
        EXPECT_EQ(client.states, std::string(className) == "ams"
                                     ? std::vector<int32_t>{ClientVehicle::kDeployStateDeploying}
                                     : std::vector<int32_t>{});
        EXPECT_FALSE(client.notified);
        EXPECT_TRUE(vehicle->IsDetected());
        vehicle->mClientObject = nullptr;
    }
}

TEST_F(ObjectActionsTest, CreateAvatarDressesAComputerSoldierOfTheEnemysEmpire)
{
    struct Case {
        int32_t playerEmpire;
        const char* enemy;
    };
    for (const Case& c : {Case{GameObject::kEmpireNC, "VS"}, Case{GameObject::kEmpireVS, "TR"}}) {
        SCOPED_TRACE(c.enemy);
        player->SetEmpire(c.playerEmpire);
        console.lines.clear();
        Run("$create_avatar \"Private Bot\" 100 200 0 41 EN f med 3\n");
        EXPECT_EQ(console.lines, (std::vector<Tokens>{{"ic_create", "avatar_bot", "100", "200", "1", "41"},
                                                      {"ic_setempire", "41", c.enemy},
                                                      {"ic_setgender", "41", "f"},
                                                      {"ic_setarmortype", "41", "med"},
                                                      {"ic_setface", "41", "3"},
                                                      {"ic_setname", "41", "Private Bot"}}));
    }
    // A named empire is passed as written, and "$set_empire" names the enemy the same way.
    console.lines.clear();
    Run("$set_empire 41 tr\n$set_empire 41 EN\n$set_avatar_armor 41 hev\n$set_avatar_name 41 Max\n");
    EXPECT_EQ(console.lines, (std::vector<Tokens>{{"ic_setempire", "41", "tr"},
                                                  {"ic_setempire", "41", "TR"},
                                                  {"ic_setarmortype", "41", "hev"},
                                                  {"ic_setname", "41", "Max"}}));
}

TEST_F(ObjectActionsTest, WithoutAPlayerNoEmpireIsGiven)
{
    host.player = nullptr;
    Run("$create_object crate 0 0 0 40 1\n$create_avatar bot 0 0 0 41 EN m lite 1\n$set_empire 41 EN\n");
    for (const Tokens& line : console.lines)
        EXPECT_NE(line.front(), "ic_setempire") << line[1];
    EXPECT_EQ(console.lines.size(), 6u);
}

TEST_F(ObjectActionsTest, PositionOrientationAndDestructionActOnTheObject)
{
    GameObject* crate = build.Make("crate", 50);
    crate->SetEmpire(GameObject::kEmpireTR);
    crate->SetOrientation(EulerAngles16{10, 20, 0});
    Run("$set_position 50 1 2 3 1\n$set_orientation 50 8192\n");
    EXPECT_EQ(crate->mPosition.x, 0.0f) << "the filter's empire is not the crate's";
    EXPECT_EQ(crate->mOrientation.x, 10);
    EXPECT_EQ(crate->mOrientation.y, 20);
    EXPECT_EQ(crate->mOrientation.z, 8192);
    Run("$set_position 50 1 2 3\n");
    EXPECT_EQ(crate->mPosition.z, 3.0f);

    // Destruction needs the object's client side; without arguments it is the player's.
    testkit::StillClientObject playerClient(player);
    player->mClientObject = &playerClient;
    Run("$destroy_object\n");
    EXPECT_TRUE(player->IsDestroyed());
    player->mClientObject = nullptr;
}

TEST_F(ObjectActionsTest, CertificationIsGrantedOrAwaited)
{
    const InternedName cert("AssaultBuggy");
    StartScript("$begin lesson\n$add_certification AssaultBuggy 1\n$wait 100000\n$sync\n");
    ScriptEvent* wait = engine->rootEvent->GetChildren().front();
    for (int frame = 0; frame < 3; ++frame)
        engine->Update(0.1f);
    EXPECT_EQ(engine->currentEvent, wait) << "the wait holds until the player holds it";
    player->AddCertification(cert);
    engine->Update(0.1f);
    EXPECT_NE(engine->currentEvent, wait);
    engine->Reset();
    player->RemoveCertification(cert);
    Run("$add_certification AssaultBuggy\n");
    EXPECT_TRUE(player->HasCertification(cert));
}

TEST_F(ObjectActionsTest, DescribeTexts)
{
    StartScript("$begin lesson\n$create_object crate 1.5 2 3 40 2\n$create_avatar Bot 1 2 3 41 EN m lite 4\n"
                "$set_position 41 1 2 3\n$set_avatar_armor 41 hev\n$wait 100000\n$sync\n");
    const std::vector<ScriptEvent*>& events = engine->rootEvent->GetChildren();
    ASSERT_EQ(events.size(), 7u); // and the wait, its sync and the closing sync
    EXPECT_EQ(events[0]->Describe(),
              "$create_object Object Name: crate Position: (1.5, 2, 3) GUID: 40 Quantity: 2");
    EXPECT_EQ(events[1]->Describe(),
              "$create_avatar Avatar Name: Bot Position: (1, 2, 3) GUID: 41 Empire: EN "
              "Gender: m Armor Type: lite Face ID: 4");
    // Names are interned without regard to case: the keyword's own spelling is the one kept.
    EXPECT_EQ(events[2]->Describe(), "$set_position GUID: 41");
    EXPECT_EQ(events[3]->Describe(), "$set_avatar_armor GUID: 41 Armor Type: hev");
    engine->Reset();
}

} // namespace
