// The paths through buildings: chains of named points in building meshes, taken into world coordinates at
// map load and numbered across the map, and the one cursor that steers a mounted avatar or vehicle along a
// path.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BuildingProperties;
class GameObject;
class WorldEngine;
struct EngineHandle;

class BuildingPathManager {
public:
    using Path = std::vector<Vector3d>;

    // A building of the loaded map as the path extraction reads it: the object, its class definition and
    // the mesh system it is drawn with (either may be null: the building then has no paths).
    struct PathBuilding {
        GameObject* object = nullptr;
        const BuildingProperties* definition = nullptr;
        EngineHandle* meshSystem = nullptr;
    };

    static BuildingPathManager& Instance();

    // Rebuilds the paths from the buildings, in list order, and gives each building its path indices. A
    // listing of the paths goes to the file at listingPath (none when it is empty or can't be made).
    void ExtractPaths(const std::vector<PathBuilding>& buildings, WorldEngine& engine,
                      const std::string& listingPath = "path.txt");

    // The path whose first (or last) point is nearest to the position, skipping the excluded index; -1 for
    // none. distanceSquared is the winner's squared distance.
    int32_t FindNearestPath(bool useFirstPoint, const Vector3d& position, float& distanceSquared,
                            int32_t excluded) const;
    int32_t GetPointCount(int32_t index) const;
    bool GetFirstPoint(int32_t index, Vector3d& out) const;
    bool GetLastPoint(int32_t index, Vector3d& out) const;
    bool GetPoint(int32_t index, int32_t point, Vector3d& out) const;
    int32_t GetPathCount() const { return static_cast<int32_t>(m_paths.size()); }

    // Starts the cursor at one end of a path; false for an index outside the paths.
    bool BeginPath(int32_t index, bool forward);
    void ClearCursor();
    // One steering step from the position: out angles hold 0, the pitch towards the point approached and the
    // turn to make (limited to maxTurn). True once, when the end of the path is reached.
    bool Step(const Vector3d& position, const int32_t angles[3], int32_t maxTurn, float reachSquared,
              int32_t outAngles[3], float lookahead);
    void GetCursor(int32_t& path, bool& forward, int32_t& currentPoint, int32_t& nextPoint) const;
    // The share of the current path's points passed; 0 without a current path.
    float GetProgress() const;

    // Debug spheres at the points, the approached point red.
    void DrawCurrentPath(WorldEngine& engine) const;
    void DrawAllPaths(WorldEngine& engine) const;

private:
    const Path* PathAt(int32_t index) const;
    void DrawPath(WorldEngine& engine, const Path& path) const;

    int32_t m_currentPath = -1;
    int32_t m_currentPoint = -1;
    int32_t m_nextPoint = -1;
    bool m_forward = true;
    bool m_approachFirst = false;
    std::vector<std::unique_ptr<Path>> m_paths;
};
