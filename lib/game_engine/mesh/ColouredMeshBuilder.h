// Authoring mesh systems of flat, vertex-coloured shapes through the engine's own members: quads and boxes,
// each optionally also a collision primitive, saved as "<name>.msh" (and "<name>.crp") in the working
// directory. Generated maps and test stages are made with it.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>
#include <string>

class Engine3d;
struct EngineHandle;

class ColouredMeshBuilder {
public:
    explicit ColouredMeshBuilder(Engine3d& engine) : m_engine(engine) {}
    // Releases what is still open, unsaved.
    ~ColouredMeshBuilder();
    ColouredMeshBuilder(const ColouredMeshBuilder&) = delete;
    ColouredMeshBuilder& operator=(const ColouredMeshBuilder&) = delete;

    // Opens a new mesh system under the name (one at a time), with a portal system for a building whose
    // items the map places as mesh states; false when the engine could not make it.
    bool Begin(const std::string& name, bool withPortalSystem = false);
    // A quad of two triangles in the material; with a collision primitive named (its kind from its prefix:
    // "cdtri" a triangle list, "cdbox" a box), its triangles also go into the collision representation.
    void Quad(const char* material, const Vector3d corners[4], uint32_t colour,
              const char* primitive = nullptr);
    // An axis-aligned box, each face wound both ways so that it shows from within as from without; its
    // outside faces make the collision primitive when one is named.
    void Box(const char* material, const Vector3d& low, const Vector3d& high, uint32_t colour,
             const char* primitive = nullptr);
    // The mesh object the following triangles go to; its name gives them their part in a building's portal
    // system ("bv_<region>_0" a region's hull, "pt_<from>_<to>_<n>" a portal, "o" for the outside in a
    // portal's name). Null or empty: the system's own object (the outside), as at Begin.
    void SetObject(const char* object);
    // A placed item of the open building: the mesh system of the base name (a door, a terminal) at the
    // position, in the building's outside space.
    void Item(const char* name, const char* baseName, const Vector3d& at);
    // Saves the open system, with its collision representation when it has one, and releases both; false
    // when a file could not be written.
    bool End();

private:
    Engine3d& m_engine;
    std::string m_name;
    std::string m_object;
    EngineHandle* m_open = nullptr;
    EngineHandle* m_collision = nullptr;
};
