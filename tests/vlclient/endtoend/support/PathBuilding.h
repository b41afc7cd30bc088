// A building with a path of named points on the generated map, written by our own mesh and map writers: a
// room with a way out in one wall, the points of one building path and, when asked, a wall of collision
// across the way, placed once in place of the training map's crates.
#pragma once

#include "OneBuildingMap.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/ColouredMeshBuilder.h"
#include "game_engine/mesh/Plane.h"
#include "platform/sys/FileSystem.h"
#include "testkit/AdbWriter.h"
#include "vlengine/MapContents.h"
#include "vlengine/TrainingMapWriter.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace endtoend {

struct PathBuilding {
    // The room, from the building's corner: x -4 .. 4, y 0 .. kRoomDepth, z 0 .. 4, its way out (x -3 .. 3,
    // z 0 .. 3) in the wall at y kRoomDepth.
    static constexpr float kRoomDepth = 12.0f;

    // The building's class and mesh.
    std::string className;
    // Its corner on the map.
    Vector3d at;
    // The path's name in the points' names, which the class finds its paths by ("substringforpath").
    std::string pathName;
    // The path's points, from the corner, in order.
    std::vector<Vector3d> path;
    // A box of collision from its low to its high corner, from the building's corner.
    std::optional<std::pair<Vector3d, Vector3d>> wall;

    // The class: a building with one path.
    testkit::AdbWriter& AddClass(testkit::AdbWriter& adb) const
    {
        return adb.Section(className)
            .Line("add_resource " + className)
            .Line("add_property " + className + " type building")
            .Line("add_property " + className + " numpaths 1")
            .Line("add_property " + className + " substringforpath " + pathName);
    }

    // Writes the building's mesh and the map's contents, the building alone on them, into the folder.
    bool Write(const std::string& folder) const
    {
        return WriteOneBuildingMap(folder, className, at, [this](ColouredMeshBuilder& builder) {
            if (!builder.Begin(className.c_str(), true))
                return false;
            WriteMesh(builder);
            return builder.End();
        });
    }

private:
    // A quad wound to face along facing (the builder's triangles face by their winding).
    static void FacingQuad(ColouredMeshBuilder& builder, Vector3d a, Vector3d b, Vector3d c, Vector3d d,
                           const Vector3d& facing)
    {
        if (Dot(Plane::FromTriangle(a, b, c).Normal(), facing) < 0.0f)
            std::swap(b, d);
        const Vector3d corners[4] = {a, b, c, d};
        builder.Quad(TrainingMapWriter::kCrateMaterial, corners, TrainingMapWriter::kCrateColour);
    }

    // A room's hull: the six faces of the box, each facing out.
    static void Hull(ColouredMeshBuilder& builder, const Vector3d& lo, const Vector3d& hi)
    {
        FacingQuad(builder, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z},
                   {-1, 0, 0});
        FacingQuad(builder, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z},
                   {1, 0, 0});
        FacingQuad(builder, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
                   {0, -1, 0});
        FacingQuad(builder, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z},
                   {0, 1, 0});
        FacingQuad(builder, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                   {0, 0, -1});
        FacingQuad(builder, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z},
                   {0, 0, 1});
    }

    void WriteMesh(ColouredMeshBuilder& builder) const
    {
        const char* material = TrainingMapWriter::kCrateMaterial;
        const float depth = kRoomDepth;
        // The roof, outside; the room's hull, reaching below the floor (a vehicle's origin sits a little
        // under the ground); the way out, a portal each way.
        const Vector3d roof[4] = {{-4, 0, 4}, {4, 0, 4}, {4, depth, 4}, {-4, depth, 4}};
        builder.Quad(material, roof, TrainingMapWriter::kCrateColour);
        builder.SetObject("bv_1_0");
        Hull(builder, {-4, 0, -1}, {4, depth, 4});
        builder.SetObject("pt_1_o_1");
        FacingQuad(builder, {-3, depth, 0}, {3, depth, 0}, {3, depth, 3}, {-3, depth, 3}, {0, 1, 0});
        builder.SetObject("pt_o_1_1");
        FacingQuad(builder, {-3, depth, 0}, {3, depth, 0}, {3, depth, 3}, {-3, depth, 3}, {0, -1, 0});
        builder.SetObject(nullptr);
        if (wall)
            builder.Box(material, wall->first, wall->second, TrainingMapWriter::kCrateColour, "cdbox_wall");
        for (size_t i = 0; i < path.size(); ++i) {
            char name[64];
            std::snprintf(name, sizeof(name), "%s_01_%03d", pathName.c_str(), static_cast<int>(i + 1));
            builder.Item(name, "pathpoint", path[i]);
        }
    }
};

} // namespace endtoend
