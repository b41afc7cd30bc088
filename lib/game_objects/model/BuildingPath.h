// A path through a building: the points that the path export of the game session fills in.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>
#include <vector>

class BuildingPath {
public:
    void Clear() { mPoints.clear(); }
    // Clears the points and gives their storage back.
    void Release();
    int32_t GetCount() const { return static_cast<int32_t>(mPoints.size()); }
    // False when the index is negative or not below the count.
    bool GetPoint(int32_t index, Vector3d& point) const;
    // Ignored when the index is out of range.
    void SetPoint(int32_t index, const Vector3d& point);
    void Append(const Vector3d& point) { mPoints.push_back(point); }
    void RemoveLast();
    // 0, or -1 when empty.
    int32_t GetFirstPoint(Vector3d& point) const;
    // The index of the last point, or -1 when empty.
    int32_t GetLastPoint(Vector3d& point) const;

private:
    std::vector<Vector3d> mPoints;
};
