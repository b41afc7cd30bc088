// A placeholder figure of boxes in flat colours, each box riding on a bone of a skeleton, saved as a mesh
// system file: the bodies of soldiers and the guns of the training content, where no artwork ships.
#pragma once

#include "game_engine/core/Quaternion.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>
#include <string>
#include <vector>

class Engine3d;

class BoxFigureWriter {
public:
    // A bone at its place on the figure in its rest pose (model space), under its parent (-1: the root),
    // turned by the rotation in its parent's frame. Places are differences of model-space points, so only a
    // bone without children may be turned.
    struct Bone {
        std::string name;
        int32_t parent = -1;
        Vector3d at;
        Quaternion rotation{};
    };
    // One box (model space, as it stands in the rest pose), its mesh's name, its bone and its colour (ARGB).
    struct Box {
        std::string mesh;
        int32_t bone = 0;
        Vector3d low;
        Vector3d high;
        uint32_t colour = 0;
    };

    // Writes "<name>.msh" into the working directory: each box as a mesh of its own drawn with the material
    // and bound to its bone, the skeleton of that name, and the triangle tree through which the engine's ray
    // test hits the boxes themselves (a figure without one is never hit: no crosshair finds it). False, with
    // the reason in error, when the system could not be made or saved.
    static bool Write(Engine3d& engine, const std::string& name, const std::string& skeleton,
                      const char* material, const std::vector<Bone>& bones, const std::vector<Box>& boxes,
                      std::string& error);
};
