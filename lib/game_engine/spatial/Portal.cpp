// Portals: building from triangles, door association and records.
#include "game_engine/spatial/Portal.h"

#include "game_engine/core/EngineLog.h"
#include "game_engine/mesh/MeshItem.h"
#include "game_engine/spatial/Antiportal.h"
#include "game_engine/spatial/PortalRecordReader.h"
#include "game_engine/spatial/PortalRecordWriter.h"

// Assembles a portal's quad from two triangles, ties it to the door item with the same number and
// spaces, and moves it to and from a fixed-size record. The first triangle claims an unused portal
// and sets its identity and plane; a later one must match that identity. Write and Read must keep
// the same field order.
bool Portal::AddTriangle(int32_t n, int32_t fromSpace, int32_t toSpace, const Vector3d& w0,
                         const Vector3d& w1, const Vector3d& w2)
{
    if (from == PortalSpace::kUndefined) {
        id = n;
        from = fromSpace;
        to = toSpace;
        corners[0] = w0;
        corners[1] = w1;
        corners[2] = w2;
        // The plane comes from the first triangle alone; merging the second does not recompute it.
        plane = Plane::FromTriangle(w0, w1, w2);
        return true;
    }
    if (from != fromSpace || to != toSpace || id != n)
        return false;
    if (MergeQuadTriangle(corners, w0, w1, w2))
        return true;
    EngineLogPrintf(GetEngineLog(), "Portal %d_%d_%d Poly Does Not Match Up!!!!\n", from, to, id);
    return false;
}

bool Portal::AssociateItem(const MeshItem& meshItem)
{
    if (meshItem.itemNumber != id)
        return false;
    // A portal from 3 to 5 also takes a door listed with spaces 5 and 3.
    const bool forward = meshItem.portalSpace1 == from && meshItem.portalSpace2 == to;
    const bool backward = meshItem.portalSpace1 == to && meshItem.portalSpace2 == from;
    if (!forward && !backward)
        return false;
    item = meshItem.index;
    EngineLogPrintf(GetEngineLog(), "Portal %d_%d_%d has an association with mesh item %s\n", from, to, id,
                    meshItem.name.Text());
    return true;
}

void Portal::Write(PortalRecordWriter& out) const
{
    out.Int(id);
    out.Int(from);
    out.Int(to);
    for (const Vector3d& corner : corners)
        out.Vector(corner);
    // Three ints, twelve corner floats, five plane floats and the item make 12 + 48 + 20 + 4 = 84
    // bytes, which is kRecordBytes.
    for (float value : {plane.nx, plane.ny, plane.nz, plane.d, plane.w})
        out.Float(value);
    out.Int(item);
}

bool Portal::Read(PortalRecordReader& in)
{
    in.Int(id);
    in.Int(from);
    in.Int(to);
    for (Vector3d& corner : corners)
        in.Vector(corner);
    float values[5];
    if (in.Floats(values, 5))
        plane = {values[0], values[1], values[2], values[3], values[4]};
    in.Int(item);
    destination = nullptr;
    // Single results can be ignored above, because a failed read stops the reader and later reads
    // then fail too.
    return in.Ok();
}
