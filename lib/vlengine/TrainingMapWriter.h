// The first training mission's small map, "map14", made from nothing by the engine's mesh authoring and the
// world's own writers, so that data/ ships no prebuilt map: a square of grass sections around the start, a
// few crates to walk to, the pictures of it that the overhead map and the radar show, the sky box the world
// draws around the eye, the soldiers' placeholder bodies and a rifle's, and the object classes the offline
// missions create.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>
#include <string>
#include <vector>

class Engine3d;

class TrainingMapWriter {
public:
    static constexpr const char* kMapName = "map14";
    // Terrain sections per side (256 units each), from the map's corner.
    static constexpr int kSectionsPerSide = 4;
    static constexpr float kSectionSize = 256.0f;
    // Where the mission list puts the player: the middle of the grass.
    static constexpr Vector3d kStart{512.0f, 512.0f, 2.0f};
    // The materials the meshes name; data/startup's materials list defines them.
    static constexpr const char* kGroundMaterial = "training_ground";
    static constexpr const char* kCrateMaterial = "training_crate";
    static constexpr const char* kSkyMaterial = "training_sky";
    // Vertex colours (ARGB): the grass in a checkerboard of two greens, so that movement shows.
    static constexpr uint32_t kGrassColour = 0xFF30A030;
    static constexpr uint32_t kGrassLightColour = 0xFF40B840;
    static constexpr uint32_t kCrateColour = 0xFFA06830;
    static constexpr uint32_t kSkyColour = 0xFF5080E0;

    // The side in pixels of the map's pictures, and their names: the whole map, and its one medium-resolution
    // tile.
    static constexpr uint32_t kMapPictureSide = 256;
    static std::string MapPictureName();
    static std::string MapTilePictureName();

    // The crates' feet, around the start.
    static std::vector<Vector3d> CratePositions();
    // The lite armours of each empire and sex ("ncmlite"): the classes a soldier is dressed in, and the names
    // of the body meshes he is drawn with.
    static std::vector<std::string> ArmourNames();
    // The object classes of "game_objects.adb", as "add_resource" and "add_property" lines: the player's
    // soldier ("avatar") and its lite armour for each empire and sex, the computer-controlled soldier
    // ("avatar_bot"), the drop pod ("droppod"), the marker a lesson places ("training_marker") and the map's
    // own entry ("map14"), which gives its size.
    static std::vector<std::string> ObjectClassLines();
    static constexpr const char* kObjectDatabase = "game_objects";
    // The lines compiled into "<name>.adb" in the directory, as the database compiler compiles a list file
    // whose sections begin with the keyword; false, with the error said, when it cannot be written.
    static bool CompileList(const std::string& directory, const char* name, const char* beginKeyword,
                            const std::vector<std::string>& lines, std::string& error);
    // The hand weapon's placeholder model: a rifle of the shape a soldier holds in his right hand, its muzzle
    // bone at the barrel's tip ("rifle.msh").
    static constexpr const char* kRifleModel = "rifle";

    // Writes every file of the map into the directory, which must exist: "contents_map14.mpo", one mesh file
    // per terrain section, "crate.msh" and "skydome1.msh", a soldier's body per armour ("ncmlite.msh"), the
    // rifle's model, the first-person arms and rifle with the arms' fire kick ("fp_fire_kick.anm"), the
    // surface names and tiles, the map pictures ("ui_map14g.dds", "ui_map14c_00_00.dds"), the compiled object
    // classes "game_objects.adb", the effect lists of the vehicles and of the rifle's muzzle flash
    // ("effects.adb", "epackage.adb") and the rifle's fire animations ("apackage.adb"). The engine only
    // builds and saves the meshes and the animation (it needs no device); the working directory is the
    // directory while they are saved and is restored afterwards. False, with the reason in error, when a file
    // could not be made.
    static bool Write(Engine3d& engine, const std::string& directory, std::string& error);
};
