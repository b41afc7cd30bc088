// Antiportals and the quad merge of portal triangles.
#include "game_engine/spatial/Antiportal.h"

#include "game_engine/spatial/PortalRecordReader.h"
#include "game_engine/spatial/PortalRecordWriter.h"

namespace {

// Collects occluding quads from triangles that arrive one at a time under a number.
// AddAntiportalTriangle offers a triangle to the listed entries in turn; an entry's first triangle
// fills three corners and MergeQuadTriangle works in the fourth. Corners match by exact float
// equality, so shared vertices need equal coordinates, not merely close ones.
bool Same(const Vector3d& a, const Vector3d& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

bool MergeQuadTriangle(Vector3d corners[4], const Vector3d& w0, const Vector3d& w1, const Vector3d& w2)
{
    const Vector3d* incoming[3] = {&w0, &w1, &w2};
    int found[3] = {-1, -1, -1};
    int matched = 0;
    for (int c = 0; c < 3; ++c) {
        for (int w = 0; w < 3; ++w)
            if (Same(corners[c], *incoming[w]))
                found[c] = w;
        if (found[c] >= 0)
            ++matched;
    }
    if (matched != 2)
        return false;
    bool used[3] = {false, false, false};
    for (int c = 0; c < 3; ++c)
        if (found[c] >= 0)
            used[found[c]] = true;
    const Vector3d* unshared = nullptr;
    for (int w = 0; w < 3; ++w)
        if (!used[w])
            unshared = incoming[w];
    if (!unshared)
        return false; // two corners matched the same vertex
    // The new vertex goes between the two shared corners, which keeps the outline in order: for
    // corners a, b, c, sharing a and c gives a, b, c, new, and sharing b and c gives a, b, new, c.
    if (found[0] < 0) {
        corners[3] = corners[2];
        corners[2] = *unshared;
    } else if (found[1] < 0) {
        corners[3] = *unshared;
    } else {
        corners[3] = corners[2];
        corners[2] = corners[1];
        corners[1] = *unshared;
    }
    return true;
}

bool Antiportal::AddTriangle(int32_t n, const Vector3d& w0, const Vector3d& w1, const Vector3d& w2)
{
    if (id == 0) {
        id = n;
        corners[0] = w0;
        corners[1] = w1;
        corners[2] = w2;
        return true;
    }
    if (n != id)
        return false;
    return MergeQuadTriangle(corners, w0, w1, w2);
}

void Antiportal::Write(PortalRecordWriter& out) const
{
    out.Int(id);
    for (const Vector3d& corner : corners)
        out.Vector(corner);
}

bool Antiportal::Read(PortalRecordReader& in)
{
    in.Int(id);
    for (Vector3d& corner : corners)
        in.Vector(corner);
    return in.Ok();
}

void AddAntiportalTriangle(std::vector<Antiportal>& list, int32_t n, const Vector3d& w0, const Vector3d& w1,
                           const Vector3d& w2)
{
    for (Antiportal& antiportal : list)
        if (antiportal.AddTriangle(n, w0, w1, w2))
            return;
    // A triangle whose number is listed but whose corners don't match lands here too, so a number
    // can occur more than once.
    list.emplace_back();
    list.back().AddTriangle(n, w0, w1, w2);
}
