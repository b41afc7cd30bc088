// Portal regions: building, item assignment, location, records and reports.
#include "game_engine/spatial/PortalRegion.h"

#include "game_engine/core/EngineLog.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/PortalRecordReader.h"
#include "game_engine/spatial/PortalRecordWriter.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Builds a region from hull and antiportal triangles, claims mesh items for it by space code,
// tests points against its hulls, and writes, reads, reports and draws the result. Building grows
// the bounds that ContainsPoint checks before it tries the hulls. Write and Read share one field
// order, so a change to either must be made in both. AssignItem needs the portals in place first,
// because it offers the item to them.
void Append(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& text, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text += line;
}

} // namespace

PortalRegion::PortalRegion() : handle{this, EHT_PORTAL_REGION}
{
}

// The bounds start inverted, minimum above maximum, so that the first hull triangle sets both
// corners.
PortalRegion::PortalRegion(InternedName systemName, int32_t code)
    : spaceCode(code), boundsMin{1.0e9f, 1.0e9f, 1.0e9f}, boundsMax{-1.0e9f, -1.0e9f, -1.0e9f},
      handle{this, EHT_PORTAL_REGION}
{
    char text[300];
    // For a system named "hall", code 3 gives "hall_d" and code 107 gives "hall_007".
    if (code >= 0 && code <= 25)
        std::snprintf(text, sizeof text, "%s_%c", systemName.Text(), char('a' + code));
    else
        std::snprintf(text, sizeof text, "%s_%03d", systemName.Text(), code - PortalSpace::kNumberedBase);
    name = InternedName(text);
}

PortalRegion::~PortalRegion() = default;

void PortalRegion::AddHullTriangle(int32_t hullId, const Vector3d& p0, const Vector3d& p1, const Vector3d& p2)
{
    for (const Vector3d* p : {&p0, &p1, &p2})
        GrowBounds(boundsMin, boundsMax, *p);
    // Hulls are looked up by id, so the triangles of one hull may arrive in any order and mixed
    // with those of others.
    for (const auto& hull : hulls)
        if (hull->id == hullId) {
            hull->AddTriangle(p0, p1, p2);
            return;
        }
    hulls.push_back(std::make_unique<ConvexHull>());
    hulls.back()->id = hullId;
    hulls.back()->AddTriangle(p0, p1, p2);
}

void PortalRegion::AddAntiportalTriangle(int32_t n, const Vector3d& p0, const Vector3d& p1,
                                         const Vector3d& p2)
{
    ::AddAntiportalTriangle(antiportals, n, p0, p1, p2);
}

void PortalRegion::AssignItem(MeshItem& meshItem)
{
    // An item carries two spaces, so a door between spaces 2 and 5 is listed by both regions when
    // it is offered to each.
    if (meshItem.portalSpace1 != spaceCode && meshItem.portalSpace2 != spaceCode)
        return;
    itemIndices.push_back(meshItem.index);
    EngineLogPrintf(GetEngineLog(), "MeshItem %s is a member of portal region %d\n", meshItem.name.Text(),
                    spaceCode);
    bool taken = false;
    for (Portal& portal : portals)
        taken = portal.AssociateItem(meshItem) || taken;
    if ((meshItem.flags & MeshItem::kNamedSpaces) && !taken)
        EngineLogPrintf(GetEngineLog(), "Failed to associate door %s with any portal!!!\n",
                        meshItem.name.Text());
}

bool PortalRegion::ContainsPoint(const Vector3d& point)
{
    // Cleared before the bounds check, so that a miss does not leave the hull of an earlier point
    // current.
    currentHull = nullptr;
    if (point.x < boundsMin.x || point.y < boundsMin.y || point.z < boundsMin.z || point.x > boundsMax.x ||
        point.y > boundsMax.y || point.z > boundsMax.z)
        return false;
    for (const auto& hull : hulls)
        if (hull->ContainsPoint(point)) {
            // Borrowed from the owning list: it survives the list growing, but not the hull being
            // removed, which is why Read resets it along with the hulls.
            currentHull = hull.get();
            return true;
        }
    return false;
}

void PortalRegion::Write(PortalRecordWriter& out) const
{
    out.Text(name.Text());
    out.Int(spaceCode);
    out.Vector(boundsMin);
    out.Vector(boundsMax);
    out.Int(int32_t(portals.size()));
    for (const Portal& portal : portals)
        portal.Write(out);
    out.Int(int32_t(hulls.size()));
    for (const auto& hull : hulls)
        hull->Write(out);
    out.Int(int32_t(itemIndices.size()));
    for (int32_t index : itemIndices)
        out.Int(index);
    out.Int(int32_t(antiportals.size()));
    for (const Antiportal& antiportal : antiportals)
        antiportal.Write(out);
}

bool PortalRegion::Read(PortalRecordReader& in, MeshSystem* owner)
{
    portals.clear();
    hulls.clear();
    itemIndices.clear();
    currentHull = nullptr;
    std::string text;
    // Results of single reads are ignored here: a stopped reader fails every later read, and the
    // return value reports it once. A region whose read failed may hold the records that came
    // before the damage.
    in.Text(text);
    name = InternedName(text.c_str());
    mesh = owner && name != InternedName("null") ? owner->LocateMesh(name) : nullptr;
    in.Int(spaceCode);
    in.Vector(boundsMin);
    in.Vector(boundsMax);
    int32_t count = 0;
    in.Count(count, Portal::kRecordBytes);
    for (int32_t i = 0; i < count && in.Ok(); ++i) {
        Portal portal;
        if (portal.Read(in))
            portals.push_back(portal);
    }
    // With a minimum of 36 bytes per hull, a count of 10 is accepted only when 360 bytes are left,
    // so a damaged count cannot drive a huge loop.
    in.Count(count, 36);
    for (int32_t i = 0; i < count && in.Ok(); ++i) {
        auto hull = std::make_unique<ConvexHull>();
        if (hull->Read(in))
            hulls.push_back(std::move(hull));
    }
    in.Count(count, 4);
    for (int32_t i = 0; i < count && in.Ok(); ++i) {
        int32_t index = 0;
        if (in.Int(index))
            itemIndices.push_back(index);
    }
    if (mesh)
        mesh->SetPortalSpace(spaceCode);
    in.Count(count, Antiportal::kRecordBytes);
    for (int32_t i = 0; i < count && in.Ok(); ++i) {
        Antiportal antiportal;
        if (antiportal.Read(in))
            antiportals.push_back(antiportal);
    }
    return in.Ok();
}

void PortalRegion::Report(std::string& text) const
{
    Append(text, "PortalRegion: %s has id: %d\r\n", name.Text(), spaceCode);
    Append(text, "Contains: %d portals\r\n", int32_t(portals.size()));
    Append(text, "Contains: %d mesh items.\r\n", int32_t(itemIndices.size()));
    int32_t number = 1;
    for (const Portal& portal : portals)
        Append(text, "Portal: %d From: %d to %d MeshItem: %d\r\n", number++, portal.from, portal.to,
               portal.item);
}

void PortalRegion::DrawHulls(const Matrix& transform) const
{
    RenderCore* core = RenderCore::Get();
    if (!core)
        return;
    // Vertices are taken in threes and an incomplete last group is skipped: 7 vertices give
    // triangles starting at 0 and 3.
    for (const auto& hull : hulls)
        for (size_t i = 0; i + 2 < hull->vertices.size(); i += 3) {
            Vector3d corners[3];
            for (size_t k = 0; k < 3; ++k)
                transform.TransformPoint(hull->vertices[i + k], corners[k]);
            core->AddWireTri(corners[0], corners[1], corners[2], 0xff00ff, 0.001f);
        }
}
