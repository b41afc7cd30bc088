// The set-up the world-server tests share: the program headless in this process with its own game
// controller, a token login whose world list names the loopback world server, the object classes packed
// beside the training map, and the player's and the world server's part of the way into the world.
#pragma once

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "messages/CharacterMessages.h"
#include "messages/MessageTypes.h"
#include "messages/ObjectLifecycleMessages.h"
#include "messages/ObjectStateMessages.h"
#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/net/IPv4Address.h"
#include "support/DefinitionsFixture.h"
#include "support/ObjectCreateBytes.h"
#include "support/TestObjectManager.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIListbox.h"
#include "vlclient/comm/LoginComm.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlengine/TrainingMapWriter.h"
#include "vlengine/WeaponFigureWriter.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace endtoend {

// An object's create record as the world server frames it: its length, then its bytes.
inline void AppendCreateRecord(std::vector<uint8_t>& records, const GameObject& object)
{
    const std::vector<uint8_t> bytes = testkit::ObjectCreateBytes(object, true);
    records.push_back(static_cast<uint8_t>(bytes.size()));
    records.push_back(static_cast<uint8_t>(bytes.size() >> 8));
    records.insert(records.end(), bytes.begin(), bytes.end());
}

// The player's soldier class the world tests start their definitions with; lines added after it go to its
// section until the next one begins.
inline testkit::AdbWriter SoldierDefinitions()
{
    testkit::AdbWriter adb;
    adb.Section("soldier").Line("add_resource soldier").Line("add_property soldier type avatar");
    return adb;
}

// An object a world test places: its class, guid and position, and whatever else is set on it before its
// record is made (false when that fails).
struct Placement {
    std::string className;
    uint16_t guid = 0;
    Vector3d at;
    std::function<bool(GameObject&)> dress = {};
};

// The lite armours of every empire and sex as the training map ships them: a soldier dressed in one is drawn
// with the map's placeholder figure of that name.
inline void DefineLiteArmours(testkit::AdbWriter& adb)
{
    for (const std::string& armour : TrainingMapWriter::ArmourNames())
        adb.Section(armour)
            .Line("add_resource " + armour)
            .Line("add_property " + armour + " armortype lite_armor")
            .Line("add_property " + armour + " inventory_x_dim 9")
            .Line("add_property " + armour + " inventory_y_dim 6");
}

// The properties that draw a hand weapon class with the training map's rifle model in the soldier's right
// hand, its fire mode 0 leaving from the model's muzzle (where shots leave by default).
inline std::vector<std::string> HandWeaponModel(const std::string& weapon)
{
    return {"add_property " + weapon + " meshsequence " + TrainingMapWriter::kRifleModel,
            "add_property " + weapon + " parent_bone_attachment bip01_r_hand",
            "add_property " + weapon + " child_bone_attachment weapon",
            "add_property " + weapon + " clientfiremode0_muzzle0 " + WeaponFigureWriter::kMuzzleBone};
}

// A rifle, "rifle", drawn with the training map's rifle model, whose rounds ("rounds" of the projectile
// "slug") fly from its muzzle at 100 for two seconds, firing every 200 ms; with the test's own rifle and slug
// properties.
inline void DefineRifle(testkit::AdbWriter& adb, const std::vector<std::string>& rifleProperties = {},
                        const std::vector<std::string>& slugProperties = {})
{
    auto& slug = adb.Section("slug")
                     .Line("add_resource slug")
                     .Line("add_property slug type projectile")
                     .Line("add_property slug initial_velocity 100")
                     .Line("add_property slug lifespan 2");
    for (const std::string& property : slugProperties)
        slug.Line("add_property slug " + property);
    adb.Section("rounds")
        .Line("add_resource rounds")
        .Line("add_property rounds type ammunition")
        .Line("add_property rounds projectile slug");
    auto& rifle = adb.Section("rifle")
                      .Line("add_resource rifle")
                      .Line("add_property rifle type weapon")
                      .Line("add_property rifle firemode0_ammo_types rounds")
                      .Line("add_property rifle firemode0_refiretime 200");
    for (const std::string& line : HandWeaponModel("rifle"))
        rifle.Line(line);
    for (const std::string& property : rifleProperties)
        rifle.Line("add_property rifle " + property);
}

// Dresses a placed soldier as a male trooper of the first empire in light armour (false when the definitions
// give him no armour).
inline bool DressLightTrooper(GameObject& object)
{
    auto& soldier = static_cast<Avatar&>(object);
    soldier.mEmpire = GameObject::kEmpireTR;
    soldier.SetSex(Avatar::kSexMale);
    soldier.SetArmorType(Avatar::kArmorLite, 0);
    return soldier.GetAvatarArmor() != nullptr;
}

// The create records of the placed objects, in order, made from the definitions; empty when any of them
// cannot be made. Make them before the program runs: the manager that builds them is the process's object
// manager while it lives, and leaves none behind it.
inline std::vector<uint8_t> CreateRecords(const testkit::AdbWriter& definitions,
                                          const std::vector<Placement>& placements)
{
    testkit::DefinitionsFixture fixture(definitions);
    testkit::TestObjectManager manager(fixture.Database());
    std::vector<uint8_t> records;
    for (const Placement& placement : placements) {
        GameObject* object = manager.Create(placement.className.c_str(), placement.guid);
        if (object == nullptr)
            return {};
        object->SetPosition(placement.at);
        if (placement.dress && !placement.dress(*object))
            return {};
        AppendCreateRecord(records, *object);
    }
    return records;
}

// The create record of the soldier alone.
inline std::vector<uint8_t> SoldierRecord(uint16_t guid, const Vector3d& at)
{
    return CreateRecords(SoldierDefinitions(), {{"soldier", guid, at}});
}

class WorldServerTest : public ::testing::Test {
protected:
    static constexpr const char* kWorldList = "SelectServer.ServerListPage.ServerList";
    static constexpr const char* kNext = "SelectServer.FrontendBasic.NextButton";
    static constexpr const char* kOkDialog = "Dialogs.FrontendOKDialog";

    // What zoning onto a map takes: the map and zone the world server names, its object-create records and
    // the object it names as the player's.
    struct Entry {
        std::string map = "map14";
        std::string zone = "map14";
        std::vector<uint8_t> createRecords;
        uint16_t playerGuid = 0;
        // When given, the world's character list, sent on the world request: zoning then waits for the
        // character the client enters (named on the command line with "-C:").
        std::vector<uint8_t> characterList;
    };

    // The login server lists the world "alpha" at the loopback world server and hands out the token; the
    // classes go in beside the training map, in the pack the program opens before its definitions, with the
    // files the extra writer adds, when given.
    void SetUpWorld(const std::string& loginToken, const testkit::AdbWriter& definitions,
                    const std::function<bool(const std::string& folder)>& extra = {})
    {
        token = loginToken;
        ASSERT_TRUE(client.packed);
        ASSERT_TRUE(client.WriteTrainingMap([&](const std::string& folder) {
            return definitions.Write(folder + "/game_objects.adb") && (!extra || extra(folder));
        }));
        client.realGame = true;
        LoginComm::ResetFailedLogins();
        WorldStatusMessage::World world;
        world.name = "alpha";
        world.need = 1;
        world.addressCount = 1;
        world.addresses[0] = {ntohl(platform::LoopbackIPv4()), client.echo.Port()};
        client.login.behaviour.worlds = {world};
        client.login.behaviour.name = "tester";
        // A token longer than the server's keeps its first bytes (copied whole, it overran the server's
        // behaviour).
        LoginToken& kept = client.login.behaviour.token;
        std::copy_n(token.begin(), std::min(token.size(), kept.size()), kept.begin());
    }

    // The entry whose player is the object of the guid, with the create records of the placed objects, and
    // the world set up with the definitions. Call under ASSERT_NO_FATAL_FAILURE (or last in SetUp).
    void SetUpEntry(Entry& entry, const std::string& loginToken, const testkit::AdbWriter& definitions,
                    uint16_t playerGuid, const std::vector<Placement>& placements)
    {
        entry.playerGuid = playerGuid;
        entry.createRecords = CreateRecords(definitions, placements);
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(loginToken, definitions);
    }

    // The program's sounds played into the library, from a sound bank whose index lines are given (each
    // sample in the bank's 4,000 bytes).
    void UseSoundBank(platform::RecordingSoundLibrary& library, const std::string& index)
    {
        client.soundLibrary = &library;
        client.dir.Write("3dsounds.wav", std::string(4000, '\x10'));
        client.dir.Write("3dsounds.idx", index);
    }
    // How many times the library started a voice of this greatest distance (which tells a sound from the
    // others).
    static int VoicesOfRange(platform::RecordingSoundLibrary& library, float range)
    {
        int voices = 0;
        for (platform::Sample3dHandle handle : library.Samples()) {
            const platform::RecordingSoundLibrary::SampleRecord* record = library.Sample(handle);
            if (record != nullptr && record->maximumDistance == range)
                voices += record->starts;
        }
        return voices;
    }

    void ClickThroughSplash() const
    {
        if (client.ActivePage() == "SplashScreen")
            client.Click("SplashScreen");
    }
    // The world list while it shows its rows and no message dialog covers it, else null.
    static UIListbox* ShownWorldList()
    {
        VorlaneUI* ui = VorlaneUI::Get();
        auto* list =
            ui != nullptr ? static_cast<UIListbox*>(ui->FindObject(kWorldList, UITypeListbox)) : nullptr;
        if (testkit::HeadlessClient::ActivePage() != "SelectServer" || list == nullptr ||
            list->GetDataSource() == nullptr || list->GetDataSource()->GetChildCount() == 0 ||
            !ShownDialog().empty())
            return nullptr;
        return list;
    }
    // The world list's first row chosen and Next pressed, once the list shows.
    bool ChooseWorld() const
    {
        UIListbox* list = ShownWorldList();
        if (list == nullptr)
            return false;
        list->SetSelectedIndex(0);
        return client.Click(kNext);
    }
    // The front end's message dialog's text while it shows, else "".
    static std::string ShownDialog()
    {
        const UIWidget* dialog = testkit::HeadlessClient::Widget(kOkDialog);
        std::string text;
        if (dialog != nullptr && dialog->IsVisible())
            VorlaneUI::Get()->GetRootPage()->GetPropertyNarrow("Dialogs.FrontendOKDialog.Text.Text", text);
        return text;
    }

    bool Received(int type) const
    {
        const std::vector<int>& types = client.world.ReceivedTypes();
        return std::find(types.begin(), types.end(), type) != types.end();
    }
    // The states of the object the client has sent.
    std::vector<PlayerStateMessage::State> ReportedStates(uint16_t guid) const
    {
        std::vector<PlayerStateMessage::State> states;
        for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
            PlayerStateMessage message;
            if (packet.empty() || packet[0] != PPT_PLAYERSTATE ||
                !message.UnpackFrom(packet.data(), packet.size()))
                continue;
            if (message.GetState().guid == guid)
                states.push_back(message.GetState());
        }
        return states;
    }

    // The steps into the world that EnterFrame takes, first in every trace that enters.
    static std::vector<std::string> EntrySteps()
    {
        return {
            "the token login asks the world server for the world",
            "zoning onto the map: the map is in",
            "the world server's soldier becomes the player's and the load finishes",
        };
    }

    // One frame of the player's and the world server's part until the entry's object is the player's: the
    // world chosen, zoning begun, the map named, and once it is in, the objects created and the player's
    // named. True in the frame that reaches the last step.
    bool EnterFrame(testkit::StepTrace& trace, const Entry& entry)
    {
        testkit::LoopbackWorldServer& world = client.world;
        ClickThroughSplash();
        if (!worldChosen)
            worldChosen = ChooseWorld();
        if (trace.Next() == 1 && !entry.characterList.empty() && !characterListSent &&
            !world.WorldRequests().empty())
            characterListSent = world.SendPayload(entry.characterList);
        if (trace.Check(trace.Next() == 1 && !world.WorldRequests().empty() &&
                        (entry.characterList.empty() || Received(PPT_CHARACTERREQUEST)))) {
            BeginZoningMessage zoning;
            world.SendRecords({&zoning});
        }
        if (trace.Next() == 2 && !loadMapSent && Received(PPT_BEGINZONING)) {
            LoadMapMessage load(entry.map.c_str(), entry.zone.c_str(), 1, 2, false, 0, 0);
            loadMapSent = world.SendRecords({&load});
        }
        VorlaneGame* game = VorlaneGame::Get();
        // Once the map is in, the load waits for the player's object: the server sends it with its name.
        if (trace.Check(trace.Next() == 2 && game != nullptr && game->IsMapLoaded())) {
            SetCurrentAvatarMessage current(entry.playerGuid);
            testkit::LoopbackServer::Bytes payload = entry.createRecords;
            const testkit::LoopbackServer::Bytes named = testkit::LoopbackServer::Frame({&current});
            payload.insert(payload.end(), named.begin(), named.end());
            world.SendPayload(payload);
        }
        GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
        return trace.Check(trace.Next() == 3 && player != nullptr && !game->IsMapLoadPending());
    }

    // Runs the program until the entry's object is the player's, then the play's frames until the trace is
    // done (the entry's steps first, then the play's); the steps reached. The exit code goes to exitCode.
    testkit::StepTrace RunInWorld(const Entry& entry, const std::vector<std::string>& playSteps,
                                  const std::function<void(testkit::StepTrace&)>& play, int maxFrames,
                                  uint32_t frameMs)
    {
        std::vector<std::string> steps = EntrySteps();
        steps.insert(steps.end(), playSteps.begin(), playSteps.end());
        testkit::StepTrace trace(steps);
        const int entered = static_cast<int>(EntrySteps().size());
        exitCode = client.Run(
            token,
            [&] {
                if (trace.Reached() >= entered) {
                    play(trace);
                } else {
                    OnEntryFrame();
                    if (EnterFrame(trace, entry))
                        OnEntered();
                }
                return trace.IsDone();
            },
            maxFrames, frameMs);
        return trace;
    }

    // Each frame of RunInWorld's way in, before the player's part; and in the frame the player's object is
    // in, right after it.
    virtual void OnEntryFrame() {}
    virtual void OnEntered() {}

    testkit::HeadlessClient client;
    std::string token;
    int exitCode = -1;

private:
    bool worldChosen = false;
    bool characterListSent = false;
    bool loadMapSent = false;
};

} // namespace endtoend
