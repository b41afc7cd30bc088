// Building and writing the training map.
#include "vlengine/TrainingMapWriter.h"

#include "game_engine/mesh/ColouredMeshBuilder.h"
#include "game_engine/render/AsciiDatabase.h"
#include "platform/sys/FileSystem.h"
#include "utils/ChunkReader.h"
#include "utils/InternedName.h"
#include "vlengine/FirstPersonFireWriter.h"
#include "vlengine/MapContents.h"
#include "vlengine/MapPicture.h"
#include "vlengine/SoldierFigureWriter.h"
#include "vlengine/StandardIssueArmour.h"
#include "vlengine/SurfaceTile.h"
#include "vlengine/TerrainSurfaces.h"
#include "vlengine/TrainingGroundsWriter.h"
#include "vlengine/WeaponFigureWriter.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// The rifle the first-person view holds (its model "fp_training_rifle").
constexpr const char* kFirstPersonRifle = "training_rifle";

std::string SectionName(int column, int row)
{
    char name[32];
    std::snprintf(name, sizeof(name), "%s%02d%02d", TrainingMapWriter::kMapName, column, row);
    return name;
}

bool WriteMeshes(Engine3d& engine, std::string& error)
{
    ColouredMeshBuilder meshes(engine);
    const float size = TrainingMapWriter::kSectionSize;
    for (int row = 0; row < TrainingMapWriter::kSectionsPerSide; ++row) {
        for (int column = 0; column < TrainingMapWriter::kSectionsPerSide; ++column) {
            const std::string name = SectionName(column, row);
            if (!meshes.Begin(name)) {
                error = "could not make the mesh system " + name;
                return false;
            }
            const float x0 = size * float(column);
            const float y0 = size * float(row);
            const Vector3d ground[4] = {
                {x0, y0, 0}, {x0 + size, y0, 0}, {x0 + size, y0 + size, 0}, {x0, y0 + size, 0}};
            // A checkerboard of two greens shows the player moving.
            meshes.Quad(TrainingMapWriter::kGroundMaterial, ground,
                        ((row + column) & 1) ? TrainingMapWriter::kGrassLightColour
                                             : TrainingMapWriter::kGrassColour,
                        "cdtri_ground");
            TrainingGroundsWriter::AddToSection(meshes, x0, y0, size);
            if (!meshes.End()) {
                error = "could not save " + name + ".msh";
                return false;
            }
        }
    }
    if (!meshes.Begin("crate")) {
        error = "could not make the mesh system crate";
        return false;
    }
    meshes.Box(TrainingMapWriter::kCrateMaterial, {-4, -4, 0}, {4, 4, 8}, TrainingMapWriter::kCrateColour,
               "cdbox_crate");
    if (!meshes.End()) {
        error = "could not save crate.msh";
        return false;
    }
    // The marker a lesson lays on the ground and the training rifle's round: each a small box named after its
    // class, the marker in a yellow that stands out on the grass, the round as a pale tracer along its
    // flight.
    const struct {
        const char* name;
        Vector3d low, high;
        uint32_t colour;
    } small[] = {{"training_marker", {-0.3f, -0.3f, 0.0f}, {0.3f, 0.3f, 0.3f}, 0xFFF0D020},
                 {"training_rifle_round", {-0.1f, -0.02f, -0.02f}, {0.1f, 0.02f, 0.02f}, 0xFFFFF0A0}};
    for (const auto& box : small) {
        if (!meshes.Begin(box.name)) {
            error = std::string("could not make the mesh system ") + box.name;
            return false;
        }
        meshes.Box(TrainingMapWriter::kCrateMaterial, box.low, box.high, box.colour);
        if (!meshes.End()) {
            error = std::string("could not save ") + box.name + ".msh";
            return false;
        }
    }
    if (!meshes.Begin("skydome1")) {
        error = "could not make the mesh system skydome1";
        return false;
    }
    meshes.Box(TrainingMapWriter::kSkyMaterial, {-60, -60, -60}, {60, 60, 60}, TrainingMapWriter::kSkyColour);
    if (!meshes.End()) {
        error = "could not save skydome1.msh";
        return false;
    }
    // A soldier's body is the mesh named after his armour.
    for (const std::string& armour : TrainingMapWriter::ArmourNames())
        if (!SoldierFigureWriter::Write(engine, armour, error))
            return false;
    // A soldier whose armour is not set yet is drawn with the model named after his class.
    for (const char* bare : {"avatar", "avatar_bot"})
        if (!SoldierFigureWriter::Write(engine, bare, error))
            return false;
    for (const std::string& head : SoldierFigureWriter::HeadNames())
        if (!SoldierFigureWriter::WriteHead(engine, head, error))
            return false;
    if (!StandardIssueArmour::WriteFigures(engine, error))
        return false;
    // The player's own arms before his eye, and the rifle in them, drawn by the first-person view, with the
    // arms' kick as it fires.
    return SoldierFigureWriter::WriteArms(engine, error) &&
           WeaponFigureWriter::Write(engine, TrainingMapWriter::kRifleModel, error) &&
           WeaponFigureWriter::WriteFirstPerson(engine, kFirstPersonRifle, error) &&
           FirstPersonFireWriter::WriteAnimation(engine, error) &&
           TrainingGroundsWriter::WriteMeshes(engine, error);
}

bool WriteContents(const std::string& directory, std::string& error)
{
    MapContents contents(TrainingMapWriter::kMapName);
    contents.headerValue1 = -10.0f; // the sea level, below the ground
    for (int row = 0; row < TrainingMapWriter::kSectionsPerSide; ++row)
        for (int column = 0; column < TrainingMapWriter::kSectionsPerSide; ++column)
            contents.sections.push_back(row * 32 + column);
    contents.names = {InternedName("crate")};
    for (const Vector3d& at : TrainingMapWriter::CratePositions()) {
        MapObjectRecord record;
        record.nameIndex = 0;
        record.position = at;
        record.scale = {1, 1, 1};
        contents.objects.push_back(record);
    }
    TrainingGroundsWriter::Place(contents);
    if (!contents.Write(directory)) {
        error = "could not write " + MapContents::FileName(TrainingMapWriter::kMapName);
        return false;
    }
    return true;
}

// One surface, grass, over every cell of every section.
bool WriteSurfaces(const std::string& directory, std::string& error)
{
    const std::string base = directory + "/" + TrainingMapWriter::kMapName;
    if (!TerrainSurfaces::WriteNames(base, {"grass"})) {
        error = "could not write the surface names";
        return false;
    }
    for (int row = 0; row < TrainingMapWriter::kSectionsPerSide; ++row) {
        for (int column = 0; column < TrainingMapWriter::kSectionsPerSide; ++column) {
            SurfaceTile tile;
            tile.originX = column * SurfaceTile::kTileSize;
            tile.originY = row * SurfaceTile::kTileSize;
            for (int y = 0; y < SurfaceTile::kCellsPerSide; ++y)
                for (int x = 0; x < SurfaceTile::kCellsPerSide; ++x)
                    tile.CellAtIndex(x, y)[0] = 1;
            if (!tile.Write(directory + "/" + SectionName(column, row))) {
                error = "could not write the surface tile " + SectionName(column, row);
                return false;
            }
        }
    }
    return true;
}

// The overhead map's and the radar's pictures of the map: the grass sections and the crates seen from above,
// the whole map as one picture ("ui_map14g") and as the one medium-resolution tile it makes
// ("ui_map14c_00_00"), whose rows run from the south.
bool WriteMapPictures(const std::string& directory, std::string& error)
{
    const float size = TrainingMapWriter::kSectionSize;
    const float mapSize = size * float(TrainingMapWriter::kSectionsPerSide);
    for (const bool southUp : {false, true}) {
        MapPicture picture(TrainingMapWriter::kMapPictureSide, mapSize);
        for (int row = 0; row < TrainingMapWriter::kSectionsPerSide; ++row)
            for (int column = 0; column < TrainingMapWriter::kSectionsPerSide; ++column)
                picture.Fill(size * float(column), size * float(row), size * float(column + 1),
                             size * float(row + 1),
                             ((row + column) & 1) ? TrainingMapWriter::kGrassLightColour
                                                  : TrainingMapWriter::kGrassColour,
                             southUp);
        for (const Vector3d& at : TrainingMapWriter::CratePositions())
            picture.Fill(at.x - 6, at.y - 6, at.x + 6, at.y + 6, TrainingMapWriter::kCrateColour, southUp);
        TrainingGroundsWriter::Paint(picture, southUp);
        const std::string name =
            southUp ? TrainingMapWriter::MapTilePictureName() : TrainingMapWriter::MapPictureName();
        if (!picture.Write(directory + "/" + name + ".dds")) {
            error = "could not write " + name + ".dds";
            return false;
        }
    }
    return true;
}

// Serves a list's text as the one file the compiler reads, in place of the engine's files.
class ListSource final : public ChunkFileSource {
public:
    ListSource(std::string name, std::string text) : m_name(std::move(name)), m_text(std::move(text)) {}
    std::unique_ptr<uint8_t[]> ReadFile(InternedName name, uint32_t& length) override
    {
        if (!(name == InternedName(m_name.c_str())))
            return nullptr;
        auto bytes = std::make_unique<uint8_t[]>(m_text.size());
        std::memcpy(bytes.get(), m_text.data(), m_text.size());
        length = static_cast<uint32_t>(m_text.size());
        return bytes;
    }

private:
    std::string m_name;
    std::string m_text;
};

// The object classes, the engine's lists of the vehicles' effects and the first-person rifle's fire: the
// arms' kick and the muzzle's flash.
bool WriteLists(const std::string& directory, std::string& error)
{
    std::vector<std::string> effects = TrainingGroundsWriter::EffectLines();
    for (std::string& line : FirstPersonFireWriter::EffectLines())
        effects.push_back(std::move(line));
    std::vector<std::string> packages = TrainingGroundsWriter::EffectPackageLines();
    for (std::string& line : FirstPersonFireWriter::EffectPackageLines(kFirstPersonRifle))
        packages.push_back(std::move(line));
    return TrainingMapWriter::CompileList(directory, TrainingMapWriter::kObjectDatabase, "add_resource",
                                          TrainingMapWriter::ObjectClassLines(), error) &&
           TrainingMapWriter::CompileList(directory, "effects", "ef_begin", effects, error) &&
           TrainingMapWriter::CompileList(directory, "epackage", "efp_begin", packages, error) &&
           TrainingMapWriter::CompileList(directory, "apackage", "ap_begin",
                                          FirstPersonFireWriter::AnimationPackageLines(kFirstPersonRifle),
                                          error);
}

} // namespace

bool TrainingMapWriter::CompileList(const std::string& directory, const char* name, const char* beginKeyword,
                                    const std::vector<std::string>& lines, std::string& error)
{
    const std::string base = directory + "/" + name;
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    ListSource source(base + ".lst", text);
    ChunkFileSource* previous = ChunkReader::SetFileSource(&source);
    AsciiDatabase list;
    const bool compiled = list.Compile(beginKeyword, base.c_str());
    ChunkReader::SetFileSource(previous);
    if (!compiled) {
        error = std::string("could not write ") + name + ".adb";
        return false;
    }
    return true;
}

std::vector<std::string> TrainingMapWriter::ObjectClassLines()
{
    std::vector<std::string> lines;
    const auto define = [&lines](const std::string& name, const std::vector<std::string>& properties) {
        lines.push_back("add_resource " + name);
        for (const std::string& property : properties)
            lines.push_back("add_property " + name + " " + property);
    };
    // The arrow keys turn a soldier at 120 degrees a second. His sphere holds the standing figure (1.53 high,
    // feet at his position) with room to spare, its centre at his waist: the character pages' view stands him
    // 1.4 radii before its camera and lowers him by 1.2 times the offset, which frames him whole and centred
    // in three quarters of the view's height.
    const std::vector<std::string> soldier = {"turn_rate 120", "radius 1.45", "sphere_offset 0 0 0.64"};
    const auto soldierClass = [&soldier](const char* type) {
        std::vector<std::string> properties{std::string("type ") + type};
        properties.insert(properties.end(), soldier.begin(), soldier.end());
        return properties;
    };
    define("avatar", soldierClass("avatar"));
    define("avatar_bot", soldierClass("avatar_bot"));
    for (const std::string& armour : ArmourNames())
        define(armour, {"armortype lite_armor", "inventory_x_dim 9", "inventory_y_dim 6", "can_jump true"});
    const std::vector<std::string> standardIssue = StandardIssueArmour::ClassLines();
    lines.insert(lines.end(), standardIssue.begin(), standardIssue.end());
    define("droppod", {"type flightvehicle"});
    // The map's size, which its overhead map and radar pictures cover: one medium-resolution tile.
    const int mapSize = int(kSectionSize) * kSectionsPerSide;
    define(kMapName, {"mapWidth " + std::to_string(mapSize), "mapHeight " + std::to_string(mapSize),
                      "mapMediumResScaleFactor " + std::to_string(2048 / mapSize)});
    // The crates stand on the grass as objects of their own, drawn with the crate's box.
    define("crate", {"type generic"});
    define("training_marker", {"type generic"});
    // The rifle a lesson hands the player, its magazine and the round it fires: drawn in the soldier's right
    // hand with the rifle model, its rounds leaving the model's muzzle at 100 units a second for two seconds,
    // every 200 ms, aimed with the cone-of-fire crosshair; each round draws its tracer from the muzzle.
    define("training_rifle_round", {"type projectile", "initial_velocity 100", "lifespan 2",
                                    std::string("projectile_effect ") + TrainingGroundsWriter::kTracer});
    define("training_rifle_ammo",
           {"type ammunition", "projectile training_rifle_round",
            std::string("meshsequence ") + TrainingGroundsWriter::kRifleAmmoModel, "radius 0.4"});
    define("training_rifle",
           {"type weapon", "fitsinhipholster true", "firemode0_ammo_types training_rifle_ammo",
            "firemode0_ammo_max 30", "firemode0_refiretime 200", "clientfiremode0_crosshair DefaultCrosshair",
            std::string("meshsequence ") + kRifleModel, "parent_bone_attachment bip01_r_hand",
            "child_bone_attachment weapon",
            std::string("clientfiremode0_muzzle0 ") + WeaponFigureWriter::kMuzzleBone, "radius 0.5"});
    for (std::string& line : TrainingGroundsWriter::ObjectClassLines())
        lines.push_back(std::move(line));
    return lines;
}

std::string TrainingMapWriter::MapPictureName()
{
    return std::string("ui_") + kMapName + "g";
}

std::string TrainingMapWriter::MapTilePictureName()
{
    return std::string("ui_") + kMapName + "c_00_00";
}

std::vector<std::string> TrainingMapWriter::ArmourNames()
{
    // Named by empire, sex and type ("ncmlite").
    std::vector<std::string> names;
    for (const char* empire : {"tr", "nc", "vs"})
        for (const char* sex : {"m", "f"})
            names.push_back(std::string(empire) + sex + "lite");
    return names;
}

std::vector<Vector3d> TrainingMapWriter::CratePositions()
{
    return {{560, 512, 0}, {560, 528, 0}, {512, 580, 0}, {460, 470, 0}, {600, 440, 0}};
}

bool TrainingMapWriter::Write(Engine3d& engine, const std::string& directory, std::string& error)
{
    if (!platform::IsDirectory(directory)) {
        error = "no directory " + directory;
        return false;
    }
    const std::string start = platform::CurrentDirectory();
    if (!platform::ChangeDirectory(directory)) {
        error = "could not enter " + directory;
        return false;
    }
    const bool meshes = WriteMeshes(engine, error);
    platform::ChangeDirectory(start);
    return meshes && WriteContents(directory, error) && WriteSurfaces(directory, error) &&
           WriteMapPictures(directory, error) && WriteLists(directory, error) &&
           TrainingGroundsWriter::WriteWater(directory, kMapName, kSectionSize * float(kSectionsPerSide),
                                             error);
}
