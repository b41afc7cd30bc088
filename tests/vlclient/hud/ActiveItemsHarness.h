// The HUD on the shipped markup with the active items bar, the soldier status and vehicle icons windows, a
// shortcut page, a soldier management window and a squad list, over an object model of soldiers, weapons,
// ammunition and vehicles; the vehicles' and weapons' client sides are hand-set gauges.
#pragma once

#include "HUDHarness.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/Vehicle.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/vlclient/GaugeClient.h"
#include "testkit/vlclient/ObjectBuilder.h"
#include "vlclient/hud/EquipmentSlotDisplay.h"
#include "vlclient/hud/HUDActiveItems.h"
#include "vlclient/hud/HUDMinimizeBar.h"
#include "vlclient/hud/HUDShortcutPage.h"
#include "vlclient/hud/HUDSoldierStatus.h"
#include "vlclient/hud/HUDSquadList.h"
#include "vlclient/hud/HUDVehicleIcons.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hudtest {

using testkit::GaugeClient;

// Classes: "soldier" (avatar) with the light armour of a TR man "trmlite"; the vehicles "buggy" (seat 0 the
// driver with a gun, seat 1 a gunner with the same gun, seat 2 a passenger without one, and a cargo bay "bay"
// in slot 6), "droppod" (a driver seat with a gun and a passenger seat), "orbital_shuttle" (a passenger
// seat), "ant" (a driver seat; resources up to 100) and the flight vehicle "mosquito" (a driver seat); the
// weapons "pistol" (12 rounds of "pistol_ammo" in fire mode 0), "launcher" (fire modes 0 and 1 plain, 2
// special) and "buggy_gun"; the grenade "frag" (stacks) and "medkit".
class ActiveItemsHarness : public HUDHarness {
protected:
    ActiveItemsHarness()
    {
        // The light armour of a TR man, with all holsters and a backpack.
        testkit::ObjectBuilder::DefineSoldier(definitions);
        definitions.Define("buggy")
            .Set("type", "vehicle")
            .Set("maxhealth", "200")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true")
            .Set("mountpoint1_weaponmountpointindexes", "1")
            .Set("mountpoint2_name", "gunner")
            .Set("mountpoint2_isgunner", "true")
            .Set("mountpoint2_weaponmountpointindexes", "1")
            .Set("mountpoint3_name", "passenger")
            .Set("weaponpoint1_name", "front_gun")
            .Set("cargomountpoint1_name", "bay");
        definitions.Define("droppod")
            .Set("type", "vehicle")
            .Set("mountpoint1_name", "pilot")
            .Set("mountpoint1_isdriver", "true")
            .Set("mountpoint1_weaponmountpointindexes", "1")
            .Set("mountpoint2_name", "rider")
            .Set("weaponpoint1_name", "pod_gun");
        definitions.Define("orbital_shuttle")
            .Set("type", "vehicle")
            .Set("mountpoint1_name", "pilot")
            .Set("mountpoint1_isdriver", "true");
        definitions.Define("ant")
            .Set("type", "vehicle")
            .Set("max_resource_level", "100")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true");
        definitions.Define("mosquito")
            .Set("type", "flightvehicle")
            .Set("maxhealth", "100")
            .Set("mountpoint1_name", "pilot")
            .Set("mountpoint1_isdriver", "true");
        definitions.Define("pistol_ammo").Set("type", "ammunition");
        definitions.Define("pistol")
            .Set("type", "weapon")
            .Set("firemode0_ammo_types", "pistol_ammo")
            .Set("firemode0_ammo_max", "12");
        definitions.Define("launcher")
            .Set("type", "weapon")
            .Set("firemode0_ammo_max", "10")
            .Set("firemode1_ammo_max", "10")
            .Set("firemode2_ammo_max", "3")
            .Set("firemode2_is_special", "true");
        definitions.Define("buggy_gun").Set("type", "weapon");
        definitions.Define("frag").Set("type", "hand_grenade").Set("stack_size_max", "5");
        definitions.Define("medkit").Set("type", "medkit");
        definitions.Define("game_properties");
        manager = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        build.emplace(*manager);
        moreClasses = [this](HUDClasses& classes) { AddClasses(classes); };
        table += "@pistol=Pistol\n"
                 "@pistol_ammo=Pistol rounds\n"
                 "@launcher_firemode2=Burst\n"
                 "@AvatarOxygenText=Air\n"
                 "@TrainingGriefWarning=Mind your comrades\n";
    }

    // The windows the harness makes beside the HUD test's own.
    virtual void AddClasses(HUDClasses& classes)
    {
        classes.activeItems = [this](HUD& owner) {
            auto made = std::make_unique<HUDActiveItems>(&owner);
            bar = made.get();
            return made;
        };
        classes.soldierStatus = [this](HUD&) {
            auto made = std::make_unique<HUDSoldierStatus>();
            status = made.get();
            return made;
        };
        classes.vehicleIcons = [this](HUD&) {
            auto made = std::make_unique<HUDVehicleIcons>();
            icons = made.get();
            return made;
        };
        classes.minimizeBar = [](HUD&) { return std::make_unique<HUDMinimizeBar>(); };
        classes.shortcuts = [](HUD&) { return std::make_unique<HUDShortcutPage>(); };
        classes.soldierManagement = [](HUD&) { return std::make_unique<HUDWindow>(); };
        classes.squadList = [this](HUD&) {
            auto made = std::make_unique<HUDSquadList>();
            squadList = made.get();
            return made;
        };
    }

    void SetUp() override
    {
        HUDHarness::SetUp();
        ASSERT_NE(bar, nullptr);
    }

public:
    // A soldier of the empire (0, 1, 2) and sex in the armour type, not yet the player's.
    Avatar* MakeSoldier(int32_t empire = 0, int32_t armor = Avatar::kArmorLite,
                        int32_t sex = Avatar::kSexMale)
    {
        return build->Soldier({.armor = armor, .empire = empire, .sex = sex});
    }
    GameObject* Make(const char* className) { return build->Make(className); }
    Vehicle* MakeVehicle(const char* className) { return build->MakeVehicle(className); }
    // The object becomes the player's controlled object, as the object manager tells its observers; the
    // HUD tracks it (its held object included).
    void Control(GameObject* player)
    {
        hud->SetPlayerObject(player);
        ControlledObjectChangedEvent event(player, nullptr);
        GameObjectManager* current = GameObjectManager::Instance();
        (current != nullptr ? current : manager.get())->NotifyEventObservers(event);
    }
    GaugeClient& Client(GameObject* object)
    {
        clients.push_back(std::make_unique<GaugeClient>(object));
        return *clients.back();
    }
    bool Visible(const std::string& path) const
    {
        UIWidget* widget = Find(path);
        return widget != nullptr && widget->IsVisible();
    }
    // The slot pages shown, left to right; none while the inventory page hides.
    std::vector<std::string> ShownSlots() const
    {
        std::vector<std::pair<int32_t, std::string>> shown;
        if (!Visible("ActiveItems.InventoryPage"))
            return {};
        for (const char* name : {"Slot1", "Slot2", "Slot3", "Slot4", "Slot5", "SlotVehicle"})
            if (Visible(std::string("ActiveItems.InventoryPage.") + name))
                shown.emplace_back(Find("ActiveItems.InventoryPage." + std::string(name))->GetLocation().x,
                                   name);
        std::sort(shown.begin(), shown.end());
        std::vector<std::string> names;
        for (const auto& [x, name] : shown)
            names.push_back(name);
        return names;
    }

    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> manager;
    std::vector<std::unique_ptr<GaugeClient>> clients;
    HUDActiveItems* bar = nullptr;
    HUDSoldierStatus* status = nullptr;
    HUDVehicleIcons* icons = nullptr;
    HUDSquadList* squadList = nullptr;
    std::optional<testkit::ObjectBuilder> build;
};

} // namespace hudtest
