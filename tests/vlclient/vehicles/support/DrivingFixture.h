// The player in a vehicle the way the game seats him: his avatar under the shipped default key maps and a
// real key-map manager, a recording HUD and world connection, and vehicles made by the client object manager
// over the fake engine and physics.
#pragma once

#include "VehicleFixture.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/Vehicle.h"
#include "platform/sys/FileSystem.h"
#include "testkit/SourceTree.h"
#include "testkit/TempDir.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "testkit/vlclient/StubHUD.h"
#include "utils/DatabaseManager.h"
#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/objects/ClientAvatar.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testkit {

class DrivingFixture : public VehicleFixture {
public:
    // Set-1 scan codes of the keys the default maps bind to Forward, Backward, Turn Left and Turn Right.
    static constexpr int32_t kKeyW = 17;
    static constexpr int32_t kKeyS = 31;
    static constexpr int32_t kKeyA = 30;
    static constexpr int32_t kKeyD = 32;

    DrivingFixture()
    {
        definitions.Define("trmdef").Set("type", "avatar");
        host.offlineTraining = false;
        host.hud = &hud;
        host.comm = &comm;
        platform::ChangeDirectory(dir.Path());
        // The key maps are read through a file database over this folder, made when first asked for: one an
        // earlier test left would look in its own.
        DatabaseManager::Destroy();
    }
    ~DrivingFixture()
    {
        keyMaps.reset();
        services.reset();
        // The objects end while the HUD and the connection they report to (members of this fixture) still
        // exist: a carried vehicle let go at the end tells its driver's HUD.
        manager.reset();
        host.hud = nullptr;
        host.comm = nullptr;
        DatabaseManager::Destroy();
        platform::ChangeDirectory(start);
    }

    // The player's avatar, controlled, with the shipped default key maps loaded.
    ClientAvatar& Player()
    {
        if (manager == nullptr)
            Start();
        GameObject* generic = Create("trmdef");
        auto* avatar = dynamic_cast<ClientAvatar*>(generic->mClientObject);
        avatar->SetClientFlags(ClientGameObject::kFlagPlayer, true);
        avatar->UpdateKeymapList(false);
        host.controlled = avatar;
        host.playerObject = generic;
        namespace fs = std::filesystem;
        services = std::make_unique<GameObjectManagerServices>(*manager);
        keyMaps = std::make_unique<KeyMapManager>(KeyMapManagerServices{services.get(), nullptr});
        for (int32_t id = 0; id < KeyMapCount; ++id) {
            const std::string name = keyMaps->GetDefaultKeymapPath(id);
            fs::copy_file(testkit::DataDir() + "/" + name, dir.File(name),
                          fs::copy_options::overwrite_existing);
        }
        keyMaps->LoadAllKeymaps();
        keyMaps->NotifyObjectChanged(ControlledObjectChangedEvent(generic, nullptr));
        return *avatar;
    }
    // One frame of the key maps with the keys held, then the avatar's controls: a key no longer held was let go
    // as the frame before ended, and a newly held one is pressed, as a keyboard reports them.
    void Frame(ClientAvatar& avatar, const std::vector<int32_t>& held)
    {
        for (int32_t code = 1; code < 256; ++code)
            if (keyMaps->IsKeyDown(code) && std::find(held.begin(), held.end(), code) == held.end())
                keyMaps->OnKeyUp(code);
        keyMaps->EndFrame();
        keyMaps->BeginFrame(0);
        for (int32_t code : held)
            if (!keyMaps->IsKeyDown(code))
                keyMaps->OnKeyDown(code);
        keyMaps->UpdateActionStates();
        avatar.ProcessControls(*keyMaps);
    }
    // Seats the avatar in the slot (0: the buggy's driver) of the vehicle, as the server's mount does.
    static void Seat(ClientAvatar& avatar, ClientVehicle& vehicle, uint32_t slot = 0)
    {
        EXPECT_TRUE(vehicle.GetGameObject()->AddChild(avatar.GetGameObject(), slot));
    }
    std::vector<int> SentTypes() const { return comm.Types(); }

    testkit::TempDir dir;
    std::string start = platform::CurrentDirectory();
    testkit::RecordingStubHUD hud;
    testkit::CapturingVlComm comm;
    std::unique_ptr<GameObjectManagerServices> services;
    std::unique_ptr<KeyMapManager> keyMaps;
};

} // namespace testkit
