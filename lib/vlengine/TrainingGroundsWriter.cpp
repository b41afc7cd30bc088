// Building and writing the training grounds' figures, meshes, placements, pictures and water.
#include "vlengine/TrainingGroundsWriter.h"

#include "game_engine/mesh/ColouredMeshBuilder.h"
#include "game_engine/mesh/Plane.h"
#include "utils/InternedName.h"
#include "vlengine/BoxFigureWriter.h"
#include "vlengine/MapContents.h"
#include "vlengine/MapPicture.h"
#include "vlengine/SoldierFigureWriter.h"
#include "vlengine/TrainingMapWriter.h"
#include "vlengine/WeaponFigureWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

namespace {

using Grounds = TrainingGroundsWriter;

constexpr uint32_t kBuggyColour = 0xFFE0C020;
constexpr uint32_t kHoverColour = 0xFF8040C0;
constexpr uint32_t kAircraftColour = 0xFF8890A0;
constexpr uint32_t kCarrierColour = 0xFF607060;
constexpr uint32_t kBayColour = 0xFF404848;
constexpr uint32_t kWheelColour = 0xFF202020;
constexpr uint32_t kAmmoColour = 0xFF405020;

constexpr float kWallThickness = 0.25f;

const char* const kCorners[4] = {"fl", "fr", "rl", "rr"};
const float kCornerX[4] = {-0.9f, 0.9f, -0.9f, 0.9f};
const float kCornerY[4] = {1.2f, 1.2f, -1.2f, -1.2f};

// A vehicle on four corners (its wheels or pads, named prefix<corner> as the physics template names the
// bodies that drive them), its hull a box from low to high, a seat and a windscreen on top.
bool WriteFourCornerFigure(Engine3d& engine, const std::string& name, const char* prefix, float cornerZ,
                           float cornerRadius, const Vector3d& low, const Vector3d& high, uint32_t colour,
                           std::string& error)
{
    std::vector<BoxFigureWriter::Bone> bones = {{"root", -1, {0, 0, 0}}};
    std::vector<BoxFigureWriter::Box> boxes = {
        {name + "_hull", 0, low, high, colour},
        {name + "_seat", 0, {-0.5f, -0.6f, high.z}, {0.5f, 0.2f, high.z + 0.5f}, kWheelColour},
        {name + "_screen", 0, {-0.9f, 0.6f, high.z}, {0.9f, 0.7f, high.z + 0.6f}, 0xFF90C0E0},
    };
    for (int i = 0; i < 4; ++i) {
        const std::string bone = std::string(prefix) + kCorners[i];
        const Vector3d at{kCornerX[i], kCornerY[i], cornerZ};
        bones.push_back({bone, 0, at});
        const Vector3d half{0.2f, cornerRadius, cornerRadius};
        boxes.push_back({name + "_" + bone, int32_t(bones.size() - 1), at - half, at + half, kWheelColour});
    }
    return BoxFigureWriter::Write(engine, name, name, SoldierFigureWriter::kMaterial, bones, boxes, error);
}

// The aircraft: a fuselage, wings and a tail over three legs, as its physics template shapes it.
bool WriteAircraftFigure(Engine3d& engine, std::string& error)
{
    const std::string name = Grounds::kAircraft;
    const std::vector<BoxFigureWriter::Bone> bones = {{"root", -1, {0, 0, 0}}};
    const std::vector<BoxFigureWriter::Box> boxes = {
        {name + "_body", 0, {-1.0f, -2.5f, 0.9f}, {1.0f, 2.5f, 2.1f}, kAircraftColour},
        {name + "_wings", 0, {-4.5f, -0.5f, 1.6f}, {4.5f, 1.0f, 1.8f}, kAircraftColour},
        {name + "_tail", 0, {-0.1f, -3.5f, 1.5f}, {0.1f, -2.5f, 3.0f}, kAircraftColour},
        {name + "_canopy", 0, {-0.6f, 0.8f, 2.1f}, {0.6f, 2.0f, 2.6f}, 0xFF90C0E0},
        {name + "_gear_a", 0, {1.35f, 1.65f, 0.0f}, {1.65f, 1.95f, 0.9f}, kWheelColour},
        {name + "_gear_b", 0, {-1.65f, 1.65f, 0.0f}, {-1.35f, 1.95f, 0.9f}, kWheelColour},
        {name + "_gear_c", 0, {-0.15f, -1.95f, 0.0f}, {0.15f, -1.65f, 0.9f}, kWheelColour},
    };
    return BoxFigureWriter::Write(engine, name, name, SoldierFigureWriter::kMaterial, bones, boxes, error);
}

// The carrier: a cockpit ahead of the bay, the bay's walls and roof, wings on the roof, the bay's floor and
// the ramp down from it at the tail, as its physics templates shape them.
bool WriteCarrierFigure(Engine3d& engine, std::string& error)
{
    const std::string name = Grounds::kCarrier;
    const float floor = Grounds::kBayFloorTop;
    const float tail = Grounds::kBayTail;
    const float head = Grounds::kBayHead;
    const float half = Grounds::kBayHalfWidth;
    const std::vector<BoxFigureWriter::Bone> bones = {{"root", -1, {0, 0, 0}}};
    std::vector<BoxFigureWriter::Box> boxes = {
        {name + "_cockpit", 0, {-1.8f, 3.5f, 0.0f}, {1.8f, 6.5f, 2.8f}, kCarrierColour},
        {name + "_canopy", 0, {-1.2f, 5.0f, 2.8f}, {1.2f, 6.3f, 3.3f}, 0xFF90C0E0},
        {name + "_wall_left", 0, {-2.2f, tail - 0.1f, 0.0f}, {-1.8f, 3.5f, 2.8f}, kCarrierColour},
        {name + "_wall_right", 0, {1.8f, tail - 0.1f, 0.0f}, {2.2f, 3.5f, 2.8f}, kCarrierColour},
        {name + "_roof", 0, {-2.2f, tail - 0.1f, 2.8f}, {2.2f, 3.5f, 3.2f}, kCarrierColour},
        {name + "_wings", 0, {-7.0f, 0.0f, 2.9f}, {7.0f, 2.0f, 3.1f}, kCarrierColour},
        {name + "_floor", 0, {-half, tail, floor - 0.2f}, {half, head, floor}, kBayColour},
    };
    // The ramp drawn as steps of its slope, from the floor's tail down to its foot.
    const int steps = 6;
    const float run = (tail - Grounds::kRampFoot) / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) {
        const float top = floor * static_cast<float>(steps - i) / static_cast<float>(steps);
        boxes.push_back({name + "_ramp" + std::to_string(i),
                         0,
                         {-half, tail - run * static_cast<float>(i + 1), 0.0f},
                         {half, tail - run * static_cast<float>(i), top},
                         kBayColour});
    }
    return BoxFigureWriter::Write(engine, name, name, SoldierFigureWriter::kMaterial, bones, boxes, error);
}

// A quad wound to face along facing (the builder's triangles face by their winding).
void FacingQuad(ColouredMeshBuilder& meshes, Vector3d a, Vector3d b, Vector3d c, Vector3d d,
                const Vector3d& facing)
{
    if (Dot(Plane::FromTriangle(a, b, c).Normal(), facing) < 0.0f)
        std::swap(b, d);
    const Vector3d corners[4] = {a, b, c, d};
    meshes.Quad(TrainingMapWriter::kCrateMaterial, corners, Grounds::kWallColour);
}

// A region's hull: the six faces of the box, each facing out, so that a point is within it when it lies
// behind every face.
void Hull(ColouredMeshBuilder& meshes, const Vector3d& lo, const Vector3d& hi)
{
    FacingQuad(meshes, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z},
               {-1, 0, 0});
    FacingQuad(meshes, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z},
               {1, 0, 0});
    FacingQuad(meshes, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
               {0, -1, 0});
    FacingQuad(meshes, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z},
               {0, 1, 0});
    FacingQuad(meshes, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
               {0, 0, -1});
    FacingQuad(meshes, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z},
               {0, 0, 1});
}

bool Fail(std::string& error, const std::string& what)
{
    error = what;
    return false;
}

// The building's walls with the doorway in the front one and the roof over them; each a solid with the
// collision primitive's name when solid.
void WriteShell(ColouredMeshBuilder& meshes, bool solid)
{
    const char* material = TrainingMapWriter::kCrateMaterial;
    const float depth = Grounds::kRoomDepth;
    const float height = Grounds::kRoomHeight;
    const float door = Grounds::kDoorHalfWidth;
    const float wall = kWallThickness;
    const uint32_t colour = Grounds::kWallColour;
    const auto box = [&](const Vector3d& low, const Vector3d& high, uint32_t tint, const char* primitive) {
        meshes.Box(material, low, high, tint, solid ? primitive : nullptr);
    };
    box({-4, depth - wall, 0}, {4, depth, height}, colour, "cdbox_back");
    box({-4, 0, 0}, {-4 + wall, depth, height}, colour, "cdbox_left");
    box({4 - wall, 0, 0}, {4, depth, height}, colour, "cdbox_right");
    box({-4, 0, 0}, {-door, wall, height}, colour, "cdbox_front_left");
    box({door, 0, 0}, {4, wall, height}, colour, "cdbox_front_right");
    box({-door, 0, Grounds::kDoorHeight}, {door, wall, height}, colour, "cdbox_lintel");
    box({-4.5f, -0.5f, height}, {4.5f, depth + 0.5f, height + 0.3f}, Grounds::kRoofColour, "cdbox_roof");
}

// The building: its walls and roof, the room inside as one region with a portal each way through the
// doorway, and the door placed in it. Seen from within the room only the region's own geometry is drawn
// (and the outside through the doorway): the walls, the roof and a floor are drawn there again, in the
// region's object (named after the system and the region's number), or the room would show nothing.
bool WriteBuilding(ColouredMeshBuilder& meshes, std::string& error)
{
    if (!meshes.Begin(Grounds::kBuilding, true))
        return Fail(error, std::string("could not make the mesh system ") + Grounds::kBuilding);
    const float depth = Grounds::kRoomDepth;
    const float height = Grounds::kRoomHeight;
    const float door = Grounds::kDoorHalfWidth;
    WriteShell(meshes, true);
    meshes.SetObject((std::string(Grounds::kBuilding) + "_001").c_str());
    WriteShell(meshes, false);
    const Vector3d floor[4] = {{-4, 0, 0.02f}, {4, 0, 0.02f}, {4, depth, 0.02f}, {-4, depth, 0.02f}};
    meshes.Quad(TrainingMapWriter::kGroundMaterial, floor, TrainingMapWriter::kGrassColour);
    // The room's hull reaches below the floor (a vehicle's origin sits a little under the ground); the
    // doorway is a portal each way.
    meshes.SetObject("bv_1_0");
    Hull(meshes, {-4, 0, -1}, {4, depth, height});
    const float top = Grounds::kDoorHeight;
    meshes.SetObject("pt_1_o_1");
    FacingQuad(meshes, {-door, 0, 0}, {door, 0, 0}, {door, 0, top}, {-door, 0, top}, {0, -1, 0});
    meshes.SetObject("pt_o_1_1");
    FacingQuad(meshes, {-door, 0, 0}, {door, 0, 0}, {door, 0, top}, {-door, 0, top}, {0, 1, 0});
    meshes.SetObject(nullptr);
    meshes.Item("door_1", Grounds::kDoor, {0, kWallThickness / 2, 0});
    if (!meshes.End())
        return Fail(error, std::string("could not save ") + Grounds::kBuilding + ".msh");
    return true;
}

// A box of the colour from low to high as a mesh system of its own; solid (a soldier stands against it and
// his crosshair finds it) with the collision primitive's name.
bool WriteBoxMesh(ColouredMeshBuilder& meshes, const char* name, const Vector3d& low, const Vector3d& high,
                  uint32_t colour, std::string& error, const char* solid = nullptr)
{
    if (!meshes.Begin(name))
        return Fail(error, std::string("could not make the mesh system ") + name);
    meshes.Box(TrainingMapWriter::kCrateMaterial, low, high, colour, solid);
    if (!meshes.End())
        return Fail(error, std::string("could not save ") + name + ".msh");
    return true;
}

} // namespace

std::vector<std::string> TrainingGroundsWriter::ObjectClassLines()
{
    std::vector<std::string> lines;
    const auto define = [&lines](const std::string& name, const std::vector<std::string>& properties) {
        lines.push_back("add_resource " + name);
        for (const std::string& property : properties)
            lines.push_back("add_property " + name + " " + property);
    };
    // The ranges of the game: items are picked up from 2 units.
    define("game_properties", {"pickup_range 2", "player_interaction_range 1.5"});

    // The sidearm lies beside the rifle to be picked up, with a box of its own rounds; they leave its muzzle,
    // drawn as the rifle's tracer.
    define("training_sidearm_round",
           {"type projectile", "initial_velocity 80", "lifespan 1.5", "meshsequence training_rifle_round",
            std::string("projectile_effect ") + kTracer});
    define(kSidearmAmmo, {"type ammunition", "projectile training_sidearm_round",
                          std::string("meshsequence ") + kRifleAmmoModel, "radius 0.4"});
    define(kSidearm,
           {"type weapon", "fitsinhipholster true", std::string("firemode0_ammo_types ") + kSidearmAmmo,
            "firemode0_ammo_max 12", "firemode0_refiretime 300", "clientfiremode0_crosshair DefaultCrosshair",
            std::string("meshsequence ") + kSidearm, "parent_bone_attachment bip01_r_hand",
            "child_bone_attachment weapon",
            std::string("clientfiremode0_muzzle0 ") + WeaponFigureWriter::kMuzzleBone, "radius 0.5"});

    // The vehicles: one driver's seat each, reached from a named mount zone beside the left flank, by which
    // he also gets out, and the trunk behind the tail (a vehicle's trunk is at its middle unless placed, and
    // the trunk within reach wins over the seat, so that a trunk near the driver's door would take its
    // place); the driver's eye is over the windscreen or the canopy, clear of the hull's box; the buggy and
    // the hover vehicle float on water.
    const auto seat = [](const Vector3d& mount, float trunkY, const char* eye) {
        const auto vector = [](const Vector3d& v) {
            return std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z);
        };
        return std::vector<std::string>{"useradius 10",
                                        "trunklocation 0 " + std::to_string(trunkY) + " 0.5",
                                        "radius 3",
                                        "mountpoint1_name driver",
                                        "mountpoint1_isdriver true",
                                        std::string("mountpoint1_viewpoint ") + eye,
                                        "mountzone1_name driver",
                                        "mountzone1_mountpointindexes 1",
                                        "mountzone1_location " + vector(mount),
                                        "usesphysics true"};
    };
    // Each wheel (or pad) of the class has the radius given.
    const auto wheeled = [&](const char* name, const char* type, const char* physics, const char* joints,
                             const char* bones, const char* eye, const std::vector<std::string>& own,
                             float wheelRadius) {
        std::vector<std::string> properties = {std::string("type ") + type,
                                               std::string("physics ") + physics};
        const std::vector<std::string> driver = seat(kBuggyMount, kBuggyTrunkY, eye);
        properties.insert(properties.end(), driver.begin(), driver.end());
        properties.insert(properties.end(), own.begin(), own.end());
        for (int i = 0; i < 4; ++i) {
            const std::string n = std::to_string(i + 1);
            properties.push_back("wheel" + n + "_model " + joints + kCorners[i]);
            properties.push_back("wheel" + n + "_bonename " + bones + kCorners[i]);
            properties.push_back("wheel" + n + "_radius " + std::to_string(wheelRadius));
        }
        define(name, properties);
    };
    wheeled(kBuggy, "vehicle", "two_man_assault_buggy", "axle_", "wheel_", "0 -0.2 2.3",
            {"maxforward 36", "maxreverse 18", "wantswater true"}, kBuggyWheelRadius);
    wheeled(kHover, "hovervehicle", "twomanhoverbuggy", "mount_", "pad_", "0 -0.2 2.5",
            {"maxspeed 36", "hover_animzoffset -0.5", "hover_animzoffsettime 0.5", "wantswater true",
             "water_maxdragdepth 0.5", "water_maxspeedpercentage 0.4"},
            kHoverPadRadius);
    std::vector<std::string> aircraft = {"type flightvehicle", std::string("physics ") + kAircraft,
                                         "maxspeed 60", "flightcanelevate true"};
    const std::vector<std::string> pilot = seat(kAircraftMount, kAircraftTrunkY, "0 0.4 3.0");
    aircraft.insert(aircraft.end(), pilot.begin(), pilot.end());
    define(kAircraft, aircraft);
    // The carrier: a pilot's seat, and a bay at its tail that takes the buggy up the ramp; while a vehicle
    // is loaded or unloaded the carrier puts out its bay's floor, ramp and head wall ("dropship_fixed").
    std::vector<std::string> carrier = {"type flightvehicle",
                                        "physics dropship",
                                        "maxspeed 60",
                                        "flightcanelevate true",
                                        "cargomountpoint1_name bay",
                                        "cargomountpoint1_stoppointoffset 0 0 " +
                                            std::to_string(kBayFloorTop),
                                        "cargomountzone1_location 0 " + std::to_string(kCargoZoneY) + " 0",
                                        std::string("cargomountzone1_acceptedvehicles ") + kBuggy};
    std::vector<std::string> carrierPilot = seat({kAircraftMount.x, 0.0f, 0.0f}, kRampFoot, "0 5.5 3.0");
    carrierPilot.erase(std::remove(carrierPilot.begin(), carrierPilot.end(), std::string("radius 3")),
                       carrierPilot.end());
    carrier.insert(carrier.end(), carrierPilot.begin(), carrierPilot.end());
    carrier.push_back("radius 8");
    define(kCarrier, carrier);

    // The equipment terminal sells the two guns; its sphere reaches past every face of its box, and the
    // crosshair names it though it belongs to no empire. The building's door opens as a soldier comes near,
    // and its barrier stands beside it.
    define(kTerminal, {"type order_terminal", "radius " + std::to_string(kTerminalHalfSize.Length() + 0.05f),
                       "namevisiblebynamedisplaymanager true", "forsale1_training_rifle ordertype_weapon",
                       std::string("forsale2_") + kSidearm + " ordertype_weapon"});
    define(kDoor, {"type door"});
    define(kBarrierClass, {"type barrier"});
    define(kBuilding, {"type building", "barrier1 8 -4 1.5", "physicsbarrier1 avatar_barrier"});
    return lines;
}

std::vector<std::string> TrainingGroundsWriter::EffectLines()
{
    const auto hex = [](uint32_t value) {
        char text[16];
        std::snprintf(text, sizeof(text), "%08x", unsigned(value));
        return std::string(text);
    };
    // The spray lasts (no lifespan), so that the vehicle can switch it on and off; a sheet rising from the
    // wheel. The tracer lasts until its round ends it: a thin ribbon facing the eye along the points the
    // round passed, one every half unit, the last kTracerPoints of them.
    return {std::string("ef_begin ") + kWaterSpray,
            std::string("ef_material ") + kSprayMaterial,
            "ef_size 1.5",
            "ef_color " + hex(kSprayColour),
            "ef_layer",
            "ef_end",
            std::string("ef_begin ") + kTracer,
            std::string("ef_material ") + kTracerMaterial,
            "ef_initial_width " + std::to_string(kTracerHalfWidth),
            "ef_color " + hex(kTracerColour),
            "ef_point_trail " + std::to_string(kTracerPoints) + " 0.5 1",
            "ef_layer",
            "ef_end"};
}

std::vector<std::string> TrainingGroundsWriter::EffectPackageLines()
{
    // The water spray's four members are the wheels' (or the pads') sides, in the order the vehicle numbers
    // its corners: the buggy's wheels throw it up, and the hover vehicle's pads as it rides over water.
    std::vector<std::string> lines;
    for (const auto& [vehicle, bones] : {std::pair{kBuggy, "wheel_"}, std::pair{kHover, "pad_"}}) {
        lines.push_back(std::string("efp_begin ") + vehicle);
        for (int i = 0; i < 4; ++i)
            lines.push_back("efp_effect spray_water" + std::to_string(i + 1) + " " + kWaterSpray + " " +
                            bones + kCorners[i]);
        lines.push_back("efp_end");
    }
    return lines;
}

bool TrainingGroundsWriter::WriteMeshes(Engine3d& engine, std::string& error)
{
    if (!WeaponFigureWriter::Write(engine, kSidearm, error) ||
        !WeaponFigureWriter::WriteFirstPerson(engine, kSidearm, error))
        return false;
    if (!WriteFourCornerFigure(engine, kBuggy, "wheel_", kBuggyWheelRadius, kBuggyWheelRadius,
                               {-1.0f, -1.8f, 0.5f}, {1.0f, 1.8f, 1.3f}, kBuggyColour, error) ||
        !WriteFourCornerFigure(engine, kHover, "pad_", kHoverPadRadius, kHoverPadRadius, {-1.0f, -1.8f, 0.7f},
                               {1.0f, 1.8f, 1.5f}, kHoverColour, error) ||
        !WriteAircraftFigure(engine, error) || !WriteCarrierFigure(engine, error))
        return false;
    ColouredMeshBuilder meshes(engine);
    return WriteBuilding(meshes, error) &&
           WriteBoxMesh(meshes, kDoor, {-kDoorHalfWidth, -0.05f, 0}, {kDoorHalfWidth, 0.05f, kDoorHeight},
                        kDoorColour, error) &&
           WriteBoxMesh(meshes, kTerminal, kTerminalHalfSize.Scaled(-1.0f), kTerminalHalfSize,
                        kTerminalColour, error, "cdbox_terminal") &&
           WriteBoxMesh(meshes, kRifleAmmoModel, {-0.2f, -0.12f, 0}, {0.2f, 0.12f, 0.2f}, kAmmoColour, error);
}

void TrainingGroundsWriter::AddToSection(ColouredMeshBuilder& meshes, float x0, float y0, float size)
{
    const float lowX = std::max(kLakeLowX, x0), lowY = std::max(kLakeLowY, y0);
    const float highX = std::min(kLakeHighX, x0 + size), highY = std::min(kLakeHighY, y0 + size);
    if (lowX >= highX || lowY >= highY)
        return;
    const Vector3d surface[4] = {{lowX, lowY, kLakeSurface},
                                 {highX, lowY, kLakeSurface},
                                 {highX, highY, kLakeSurface},
                                 {lowX, highY, kLakeSurface}};
    meshes.Quad(TrainingMapWriter::kGroundMaterial, surface, kLakeColour);
}

void TrainingGroundsWriter::Place(MapContents& contents)
{
    const auto place = [&contents](const char* name, const Vector3d& at) {
        MapObjectRecord record;
        record.nameIndex = uint16_t(contents.names.size());
        record.position = at;
        record.scale = {1, 1, 1};
        contents.names.push_back(InternedName(name));
        contents.objects.push_back(record);
    };
    place(kBuilding, kBuildingAt);
    place(kTerminal, kTerminalAt);
}

void TrainingGroundsWriter::Paint(MapPicture& picture, bool southUp)
{
    picture.Fill(kLakeLowX, kLakeLowY, kLakeHighX, kLakeHighY, kLakeColour, southUp);
    picture.Fill(kBuildingAt.x - 4, kBuildingAt.y, kBuildingAt.x + 4, kBuildingAt.y + kRoomDepth, kRoofColour,
                 southUp);
}

bool TrainingGroundsWriter::WriteWater(const std::string& directory, const std::string& mapName,
                                       float mapSize, std::string& error)
{
    // The header (the map's size and the cell's), one layer's palette of heights, then each row of cells
    // from the south as runs: wet or dry, a wet run's palette index, and its length in cells.
    std::string bytes;
    const auto i32 = [&bytes](int32_t value) { bytes.append(reinterpret_cast<const char*>(&value), 4); };
    const auto u8 = [&bytes](uint8_t value) { bytes.push_back(char(value)); };
    const int32_t cells = int32_t(mapSize) / kWaterCellSize;
    i32(int32_t(mapSize));
    i32(kWaterCellSize);
    i32(1);
    const float surface = kLakeSurface;
    bytes.append(reinterpret_cast<const char*>(&surface), 4);
    const int32_t firstColumn = int32_t(kLakeLowX) / kWaterCellSize;
    const int32_t endColumn = int32_t(kLakeHighX) / kWaterCellSize;
    const int32_t firstRow = int32_t(kLakeLowY) / kWaterCellSize;
    const int32_t endRow = int32_t(kLakeHighY) / kWaterCellSize;
    for (int32_t row = 0; row < cells; ++row) {
        if (row < firstRow || row >= endRow) {
            u8(0);
            i32(cells);
            continue;
        }
        u8(0);
        i32(firstColumn);
        u8(1);
        u8(0);
        i32(endColumn - firstColumn);
        u8(0);
        i32(cells - endColumn);
    }
    const std::string path = directory + "/" + mapName + ".water";
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    if (!file)
        return Fail(error, "could not write " + path);
    return true;
}
