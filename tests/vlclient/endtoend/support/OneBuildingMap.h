// The map contents of the world tests that add one building to the training map: the meshes written by a
// caller into the map's folder through our own mesh builder, and the contents that place the building (or a
// few objects), alone, in every section.
#pragma once

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/ColouredMeshBuilder.h"
#include "platform/sys/FileSystem.h"
#include "utils/InternedName.h"
#include "vlengine/MapContents.h"
#include "vlengine/TrainingMapWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace endtoend {

// An object the map places: its class (the name of its mesh system), where and how turned about the vertical.
struct MapPlacement {
    std::string className;
    Vector3d at;
    int32_t zRotation = 0;
};

// Writes the meshes (false from writeMeshes, or a folder that cannot be entered, fails it) and then the
// contents with the objects, each placed once in every section.
inline bool WriteMapObjects(const std::string& folder, const std::vector<MapPlacement>& placements,
                            const std::function<bool(ColouredMeshBuilder&)>& writeMeshes)
{
    bool meshes = false;
    const std::string start = platform::CurrentDirectory();
    if (platform::ChangeDirectory(folder)) {
        Engine3d engine{EngineInitParams{}};
        engine.InitResources();
        ColouredMeshBuilder builder(engine);
        meshes = writeMeshes(builder);
    }
    Engine3d::DestroySingletons();
    platform::ChangeDirectory(start);
    if (!meshes)
        return false;
    MapContents contents(TrainingMapWriter::kMapName);
    contents.headerValue1 = -10.0f;
    for (int row = 0; row < TrainingMapWriter::kSectionsPerSide; ++row)
        for (int column = 0; column < TrainingMapWriter::kSectionsPerSide; ++column)
            contents.sections.push_back(row * 32 + column);
    for (const MapPlacement& placement : placements) {
        MapObjectRecord object;
        object.nameIndex = uint16_t(contents.names.size());
        object.position = placement.at;
        object.scale = {1, 1, 1};
        object.rotation[2] = placement.zRotation;
        contents.names.push_back(InternedName(placement.className.c_str()));
        contents.objects.push_back(object);
    }
    return contents.Write(folder);
}

// The same with one building of className at at.
inline bool WriteOneBuildingMap(const std::string& folder, const std::string& className, const Vector3d& at,
                                const std::function<bool(ColouredMeshBuilder&)>& writeMeshes)
{
    return WriteMapObjects(folder, {{className, at}}, writeMeshes);
}

} // namespace endtoend
