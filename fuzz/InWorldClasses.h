// The object classes of the world the program-in-world targets play in: the training map's own, and one class
// of every other kind the game's handlers of world messages treat apart, so that a message naming an object
// finds one of each kind. The seed writer makes the world server's create records from the same lines.
#pragma once

#include "vlengine/TrainingMapWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The world server's soldier, the player, of the class "avatar" in light armour.
inline constexpr uint16_t kInWorldPlayerGuid = 300;
inline constexpr const char* kInWorldPlayerClass = "avatar";

// The files of the training map that its loads read, which the targets that damage them keep loose in the data
// folder: the map's own, named after it, and its sky.
inline bool IsLooseTrainingMapFile(const std::string& name)
{
    return name.find(TrainingMapWriter::kMapName) != std::string::npos || name.rfind("skydome", 0) == 0;
}

// "add_resource" and "add_property" lines, as the definitions list holds them.
inline std::vector<std::string> InWorldClassLines()
{
    std::vector<std::string> lines = TrainingMapWriter::ObjectClassLines();
    const auto define = [&lines](const std::string& name, const std::vector<std::string>& properties) {
        lines.push_back("add_resource " + name);
        for (const std::string& property : properties)
            lines.push_back("add_property " + name + " " + property);
    };
    define("range_grenade", {"type hand_grenade", "projectile training_rifle_round"});
    define("range_launcher", {"type heavy_weapon", "firemode0_ammo_types training_rifle_ammo",
                              "firemode0_ammo_max 4", "firemode0_refiretime 500"});
    define("range_applicator", {"type applicator", "heal_time 500", "revive_time 2000"});
    define("range_medkit", {"type medkit", "stack_size_max 3"});
    define("range_bandage", {"type inventoryobject", "stack_size_max 5", "icon_width 2", "icon_height 2"});
    define("range_seeker", {"type projectile", "initial_velocity 40", "lifespan 4", "player_guided true",
                             "send_state true", "exists_on_remote_clients true", "bounce_count 1"});
    define("range_capture", {"type capture_terminal", "xp_capture_active true", "xp_capture_event capture",
                             "xp_capture_checklist_description @XpCapture", "xp_capture_message @XpCaptured"});
    define("range_medical", {"type medical_terminal"});
    define("range_implants", {"type implant_terminal_interface"});
    define("range_tube", {"type respawn_tube"});
    define("range_vehicle_pad", {"type vehicle_creation_pad", "kill_extents_x 10", "kill_extents_y 4"});
    define("range_shuttle_pad", {"type orbital_shuttle_pad"});
    define("range_warpgate", {"type warpgate"});
    define("range_warp_zone", {"type warp_zone"});
    define("range_silo", {"type resource_silo"});
    define("range_generator", {"type GS_genbase"});
    define("range_locker", {"type locker_container"});
    define("range_trade", {"type trade_container"});
    define("range_bank", {"type bank"});
    define("range_rek", {"type rek"});
    define("range_uplink", {"type uplink_device"});
    define("range_sensor", {"type motion_alarm_sensor_dest"});
    define("range_boomer", {"type boomer"});
    define("range_trigger", {"type boomer_trigger"});
    define("range_dispenser", {"type nano_dispenser"});
    define("range_lock", {"type lock_small"});
    define("range_mine", {"type he_mine"});
    define("range_campfire", {"type generic", "ambient_sound training_welcome.wav", "ambient_sound_minrange 2",
                              "ambient_sound_maxrange 40", "ambient_sound_volume 0.5"});
    return lines;
}
