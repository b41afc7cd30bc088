// The map contents of the world tests that add one building to the training map: the meshes written by a
// caller into the map's folder through our own mesh builder, and the contents that place the building, alone,
// in every section.
#pragma once

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/ColouredMeshBuilder.h"
#include "platform/sys/FileSystem.h"
#include "utils/InternedName.h"
#include "vlengine/MapContents.h"
#include "vlengine/TrainingMapWriter.h"

#include <functional>
#include <string>

namespace endtoend {

// Writes the meshes (false from writeMeshes, or a folder that cannot be entered, fails it) and then the
// contents with the building of className at at.
inline bool WriteOneBuildingMap(const std::string& folder, const std::string& className, const Vector3d& at,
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
    contents.names = {InternedName(className.c_str())};
    MapObjectRecord building;
    building.position = at;
    building.scale = {1, 1, 1};
    contents.objects.push_back(building);
    return contents.Write(folder);
}

} // namespace endtoend
