// The training map's grounds around the start, beside its grass and crates: a small building with a door,
// a barrier and a roof, an equipment terminal before it, a lake, and the classes of what the vehicles lesson
// puts near the start (a sidearm and a rifle to pick up with their ammunition, a buggy, a hover vehicle and
// an aircraft) and of a carrier aircraft whose bay takes the buggy, with their placeholder figures of boxes.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>
#include <string>
#include <vector>

class ColouredMeshBuilder;
class Engine3d;
class MapContents;
class MapPicture;

class TrainingGroundsWriter {
public:
    // The classes the vehicles lesson creates.
    static constexpr const char* kSidearm = "training_sidearm";
    static constexpr const char* kSidearmAmmo = "training_sidearm_ammo";
    static constexpr const char* kRifleAmmoModel = "training_ammo_box";
    static constexpr const char* kBuggy = "training_buggy";
    static constexpr const char* kHover = "training_hover";
    static constexpr const char* kAircraft = "training_aircraft";
    static constexpr const char* kCarrier = "training_carrier";
    // The map's own objects: the building, its door and barrier, and the terminal.
    static constexpr const char* kBuilding = "training_hut";
    static constexpr const char* kDoor = "training_door";
    static constexpr const char* kTerminal = "training_terminal";
    static constexpr const char* kBarrierClass = "barrier";

    // Where they stand (feet, or the building's corner), around the start: the guns just east of it, the
    // buggy east facing north toward the lake, the aircraft and the hover vehicle north and north-west, the
    // building north-west with its doorway facing the start (-y) and the terminal before it.
    static constexpr Vector3d kRifleAt{522.0f, 512.0f, 0.0f};
    static constexpr Vector3d kSidearmAt{522.0f, 506.0f, 0.0f};
    static constexpr Vector3d kBuggyAt{576.0f, 532.0f, 0.0f};
    static constexpr Vector3d kAircraftAt{528.0f, 560.0f, 0.0f};
    static constexpr Vector3d kHoverAt{495.0f, 540.0f, 0.0f};
    // The carrier stands west of the buggy facing north, short of the lake, its bay open at its tail.
    static constexpr Vector3d kCarrierAt{556.0f, 546.0f, 0.0f};
    // Its bay, from its middle, as the shipped physics templates shape it (its hull "dropship", the floor,
    // the ramp and the head wall it puts out while a vehicle drives in or out "dropship_fixed"): the floor's
    // top kBayFloorTop over the ground between y kBayTail and kBayHead and x -kBayHalfWidth .. kBayHalfWidth,
    // the ramp from the ground at y kRampFoot up to the floor's tail, the walls and roof of the hull around
    // it.
    static constexpr float kBayFloorTop = 0.8f;
    static constexpr float kBayTail = -3.2f;
    static constexpr float kBayHead = 3.2f;
    static constexpr float kBayHalfWidth = 1.6f;
    static constexpr float kRampFoot = -7.7f;
    // The bay's cargo mount zone: behind the ramp's foot.
    static constexpr float kCargoZoneY = -9.5f;
    static constexpr Vector3d kBuildingAt{480.0f, 590.0f, 0.0f};
    // The terminal stands by itself on the map, not in a building: the crosshair finds it by its sphere,
    // which is centred on its place and so has to take in its whole box. Its place is therefore the box's
    // middle, half its height over the ground (the box's faces, map geometry, name no object).
    static constexpr Vector3d kTerminalHalfSize{0.5f, 0.3f, 0.8f};
    static constexpr Vector3d kTerminalAt{472.0f, 584.0f, kTerminalHalfSize.z};
    // The room, from the building's corner: x -4 .. 4, y 0 .. kRoomDepth, walls kRoomHeight high; its doorway
    // (x -kDoorHalfWidth .. kDoorHalfWidth, z 0 .. kDoorHeight) in the wall at y 0.
    static constexpr float kRoomDepth = 8.0f;
    static constexpr float kRoomHeight = 4.0f;
    static constexpr float kDoorHalfWidth = 1.5f;
    static constexpr float kDoorHeight = 3.0f;
    // Each vehicle's driver gets in and out by a named mount zone beside its left flank (the buggy's and the
    // hover vehicle's by the driver's door, the aircraft's behind its wing, clear of its physical hull, which
    // is wider than its body), and its trunk is reached behind its tail, out of reach of one who stands at
    // the door.
    static constexpr Vector3d kBuggyMount{-1.6f, 0.6f, 0.0f};
    static constexpr Vector3d kAircraftMount{-2.6f, -1.2f, 0.0f};
    static constexpr float kBuggyTrunkY = -2.8f;
    static constexpr float kAircraftTrunkY = -4.5f;
    // The buggy's wheels, as tall as the shipped physics template's: the class gives each its radius, where
    // the wheel meets the ground and the water.
    static constexpr float kBuggyWheelRadius = 0.45f;
    // The hover vehicle's pads, as the shipped physics template has them: the class gives each its radius.
    static constexpr float kHoverPadRadius = 0.4f;
    // The lake: water over the cells of the rectangle, its surface this high over the flat ground.
    static constexpr float kLakeLowX = 544.0f, kLakeLowY = 560.0f, kLakeHighX = 608.0f, kLakeHighY = 640.0f;
    static constexpr float kLakeSurface = 0.3f;
    static constexpr int kWaterCellSize = 16;
    static constexpr uint32_t kLakeColour = 0xFF2050C0;
    static constexpr uint32_t kRoofColour = 0xFF704040;
    static constexpr uint32_t kWallColour = 0xFFC8C0A8;
    static constexpr uint32_t kDoorColour = 0xFF603010;
    static constexpr uint32_t kTerminalColour = 0xFF2090A0;

    // The classes, as "add_resource" and "add_property" lines that follow the map's own.
    static std::vector<std::string> ObjectClassLines();
    // The vehicles' effects: the spray each wheel or hover pad throws up as it runs through or over water, a
    // translucent white puff drawn at the wheel or pad, as the engine's effect list ("effects", "ef_" lines)
    // and the buggy's and the hover vehicle's effect packages binding one to each wheel's or pad's bone
    // ("epackage", "efp_" lines).
    static constexpr const char* kWaterSpray = "training_spray_water";
    static constexpr const char* kSprayMaterial = "training_spray";
    static constexpr uint32_t kSprayColour = 0xC0F0F8FF;
    // The guns' rounds draw a tracer, also in the effect list: a pale streak along the path they flew, from
    // the muzzle.
    static constexpr const char* kTracer = "training_tracer";
    static constexpr const char* kTracerMaterial = "training_tracer";
    static constexpr uint32_t kTracerColour = 0xE0FFF0A0;
    static constexpr float kTracerHalfWidth = 0.06f;
    static constexpr int kTracerPoints = 64;
    static std::vector<std::string> EffectLines();
    static std::vector<std::string> EffectPackageLines();
    // Writes the figures and meshes into the working directory; false with the reason in error.
    static bool WriteMeshes(Engine3d& engine, std::string& error);
    // The lake's surface, drawn into the terrain section that holds it (no collision: the water map holds
    // the lake).
    static void AddToSection(ColouredMeshBuilder& meshes, float x0, float y0, float size);
    // The building and the terminal placed on the map's contents.
    static void Place(MapContents& contents);
    // The building and the lake on the map's pictures.
    static void Paint(MapPicture& picture, bool southUp);
    // The water map "<map>.water": dry but for the lake. False with the reason in error.
    static bool WriteWater(const std::string& directory, const std::string& mapName, float mapSize,
                           std::string& error);
};
