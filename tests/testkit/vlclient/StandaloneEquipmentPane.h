// The equipment terminal's pane on its own, as the benchmark and the fuzz target open it: services that
// answer with one player, object manager and world connection and do nothing else, the pane bound to the
// HUD it is given (there is no UI controller to find one), and class definitions put straight into a
// database.
#pragma once

#include "game_objects/model/GameObject.h"
#include "utils/ResourceDatabase.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/terminals/HUDEquipment.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testkit {

class StandaloneEquipmentServices final : public HUDEquipmentServices {
public:
    StandaloneEquipmentServices(VlComm& comm, GameObject* player, ClientGameObjectManager* manager)
        : mComm(comm), mPlayer(player), mManager(manager)
    {
    }
    VlComm* GetVlComm() override { return &mComm; }
    GameObject* GetPlayerObject() override { return mPlayer; }
    GameObject* GetControlledObject() override { return mPlayer; }
    void PlaySound(const char*) override {}
    void ShowHelp(std::string_view) override {}
    bool HasGame() override { return true; }
    bool IsOffline() override { return false; }
    ClientGameObjectManager* GetObjectManager() override { return mManager; }
    void StopMissionScript() override {}
    void SaveFavorite(int32_t, const std::string&) override {}
    void LoadFavorite(int32_t) override {}
    uint32_t NowMilliseconds() override { return 100000; }

private:
    VlComm& mComm;
    GameObject* mPlayer;
    ClientGameObjectManager* mManager;
};

class StandaloneEquipmentPane final : public HUDEquipment {
public:
    StandaloneEquipmentPane(HUD& hud, GameObject* terminal, VlComm& comm, GameObject* player,
                            ClientGameObjectManager* manager)
        : HUDEquipment(terminal, std::make_unique<StandaloneEquipmentServices>(comm, player, manager))
    {
        mHUD = &hud;
    }
};

// A class and its properties, as a definitions file's "add_resource" and "add_property" lines add them.
inline void DefineClass(ResourceDatabase& database, const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>& properties)
{
    database.CommandCallback(ResourceDatabase::kAddResource, {"add_resource", name});
    for (const auto& [key, value] : properties)
        database.CommandCallback(ResourceDatabase::kAddProperty, {"add_property", name, key, value});
}

} // namespace testkit
