// The points of a building path.
#include "game_objects/model/BuildingPath.h"

// Holds an ordered list of points whose index accessors check the range first, so a bad index or
// an empty path leaves both the list and the caller's point untouched.
void BuildingPath::Release()
{
    // Swapping with an empty temporary frees the capacity as well, which clear() alone would keep.
    std::vector<Vector3d>().swap(mPoints);
}

bool BuildingPath::GetPoint(int32_t index, Vector3d& point) const
{
    if (index < 0 || index >= GetCount())
        return false;
    point = mPoints[static_cast<size_t>(index)];
    return true;
}

void BuildingPath::SetPoint(int32_t index, const Vector3d& point)
{
    if (index >= 0 && index < GetCount())
        mPoints[static_cast<size_t>(index)] = point;
}

void BuildingPath::RemoveLast()
{
    if (!mPoints.empty())
        mPoints.pop_back();
}

int32_t BuildingPath::GetFirstPoint(Vector3d& point) const
{
    if (mPoints.empty())
        return -1;
    point = mPoints.front();
    return 0;
}

int32_t BuildingPath::GetLastPoint(Vector3d& point) const
{
    if (mPoints.empty())
        return -1;
    point = mPoints.back();
    return GetCount() - 1;
}
