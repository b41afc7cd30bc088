// Building a portal system from named triangles and placed mesh items, and placing the items in regions and
// doors in portals before saving.
#include "game_engine/spatial/PortalSystem.h"

#include "game_engine/core/EngineLog.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/spatial/MeshItemDescription.h"
#include "game_engine/spatial/PortalSpace.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// The decimal number at the text as the standard conversion reads it (0 when there is none), limited so that
// adding a space base cannot overflow.
int32_t NumberAt(const char* text)
{
    // strtol sets errno on overflow but doesn't clear it, so without this reset a stale ERANGE
    // from earlier work would turn a valid number into the limit below.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text)
        return 0;
    if (errno == ERANGE || value > INT_MAX / 2)
        return INT_MAX / 2;
    if (value < INT_MIN / 2)
        return INT_MIN / 2;
    return int32_t(value);
}

std::string Lower(const char* text)
{
    std::string lowered(text);
    for (char& c : lowered)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// Tests the naming patterns in a fixed order and returns the kind of the first match. The outputs
// keep their defaults unless a pattern sets them, and outName is written for a level of detail
// alone, so the caller must give it a value beforehand.
int32_t PortalSystem::ParseGeometryName(const char* objectName, InternedName& outName, int32_t& from,
                                        int32_t& to, int32_t& n) const
{
    from = to = PortalSpace::kOutside;
    n = 0;
    const size_t length = std::strlen(objectName);
    // The minimum of five characters keeps the fixed offsets below inside the text: s[3], the next
    // to last character and the five-character tail.
    if (length < 5 || length > 255)
        return kOrdinary;
    const char* s = objectName;
    const char last = s[length - 1];
    const char nextToLast = s[length - 2];

    // Level of detail: "<system>_<1..5>" followed by '_' or the end.
    const std::string lowered = Lower(objectName);
    const std::string system = Lower(name.Text());
    const size_t systemLength = system.size();
    // Both sides are lowered, so case is ignored. With the system "fort", "Fort_2_walls" gives the
    // name "fort_2" and the kind 3 + 2 = 5. "fort_12" fails, since the character after the single
    // digit is neither '_' nor the end.
    if (systemLength < length && lowered.compare(0, systemLength, system) == 0 &&
        lowered[systemLength] == '_' && systemLength + 1 < length && lowered[systemLength + 1] >= '1' &&
        lowered[systemLength + 1] <= '5' &&
        (systemLength + 2 == length || lowered[systemLength + 2] == '_')) {
        outName = InternedName(lowered.substr(0, systemLength + 2).c_str());
        return 3 + (lowered[systemLength + 1] - '0');
    }

    // Hull by number: "bv_<digits>..."
    if (s[0] == 'b' && s[1] == 'v' && s[2] == '_' && IsDigit(s[3])) {
        from = NumberAt(s + 3) + PortalSpace::kNumberedBase;
        // A single character after an underscore picks the subregion: '0' is 48 and 48 - 22 = 26,
        // the first value past the letters, which take 0 to 25. "bv_12_3" thus gives 29, and
        // "bv_12" falls back to kSubregion0.
        to = nextToLast != '_' ? PortalSpace::kSubregion0 : last - 22;
        return kHullTriangle;
    }

    // Portal: "pt_<from>_<to>[_<n>]", 'o' for the outside.
    if (std::strncmp(s, "pt_", 3) == 0) {
        const int32_t portalFrom =
            s[3] == 'o' ? PortalSpace::kOutside : NumberAt(s + 3) + PortalSpace::kNumberedBase;
        const char* separator = std::strchr(s + 3, '_');
        if (separator) {
            // The outputs are written after the second underscore is found, so a name such as
            // "pt_gate" falls through to the later tests with from and to still at the outside.
            // "pt_3_o_2" gives space 3 plus the base, the outside, and n = 2.
            from = portalFrom;
            to = separator[1] == 'o' ? PortalSpace::kOutside
                                     : NumberAt(separator + 1) + PortalSpace::kNumberedBase;
            n = nextToLast == '_' ? last - '0' : 0;
            return kPortalTriangle;
        }
    }

    // Antiportal: "ap_<digits>_..." or "ap_o_<n>".
    if (std::strncmp(s, "ap_", 3) == 0 && IsDigit(s[3]) && std::strchr(s + 3, '_')) {
        from = NumberAt(s + 3) + PortalSpace::kNumberedBase;
        n = nextToLast == '_' ? last - '0' : 0;
        return kAntiportalTriangle;
    }
    if (std::strncmp(s, "ap_o_", 5) == 0) {
        from = PortalSpace::kOutside;
        n = last - '0';
        return kAntiportalTriangle;
    }

    // Hull by letter: the last five characters (the first five of a six-character name) "bv_<letter><digit>".
    const char* tail = length == 6 ? lowered.c_str() : lowered.c_str() + length - 5;
    // This works on the lowered text, so unlike the numbered form above it matches in either case:
    // "Hall_BV_C2" has the tail "bv_c2" and gives space 2 and kSubregion0 + 2.
    if (tail[0] == 'b' && tail[1] == 'v' && tail[2] == '_' && tail[3] >= 'a' && tail[3] <= 'z' &&
        IsDigit(tail[4])) {
        from = tail[3] - 'a';
        to = PortalSpace::kSubregion0 + (tail[4] - '0');
        return kHullTriangle;
    }

    // Space by letter: "..._<letter>".
    if (nextToLast == '_') {
        // The letter becomes its place in the alphabet from zero, so "hall_C" belongs to space 2.
        // The kind stays ordinary and the space alone tells the caller where the triangle belongs.
        from = to = char(std::tolower(static_cast<unsigned char>(last))) - 'a';
        return kOrdinary;
    }
    return kOrdinary;
}

// Routes one named triangle by the kind its name gives. Hull and portal triangles go into regions
// or portals and return false. Antiportal, ordinary and level of detail triangles return true,
// with meshName and space filled in.
bool PortalSystem::ClassifyTriangle(InternedName objectName, const Vector3d corners[3],
                                    InternedName& meshName, int32_t& space)
{
    meshName = objectName;
    InternedName levelName = objectName;
    int32_t from = 0, to = 0, n = 0;
    const int32_t kind = ParseGeometryName(objectName.Text(), levelName, from, to, n);
    space = from;
    switch (kind) {
    case kHullTriangle:
        GetOrCreateRegion(from)->AddHullTriangle(to, corners[0], corners[1], corners[2]);
        return false;
    case kPortalTriangle:
        AddPortalTriangle(n, from, to, corners[0], corners[1], corners[2]);
        return false;
    case kAntiportalTriangle:
        if (from == PortalSpace::kOutside)
            AddAntiportalTriangle(outsideAntiportals, n, corners[0], corners[1], corners[2]);
        else
            GetOrCreateRegion(from)->AddAntiportalTriangle(n, corners[0], corners[1], corners[2]);
        return true;
    default:
        break;
    }
    // Hull, portal and antiportal triangles have returned by now, so they don't widen the system's
    // bounds. Level of detail triangles do, like ordinary ones.
    for (int i = 0; i < 3; ++i)
        GrowBounds(boundsMin, boundsMax, corners[i]);
    // The range test keeps the slot index between 0 and kLodSlots - 1. Triangles of one level
    // share the shortened name, so they are gathered under a single mesh name whatever follows the
    // digit.
    if (kind >= kLodLevel1 && kind < kLodLevel1 + kLodSlots) {
        slots[kind - kLodLevel1].name = levelName;
        meshName = levelName;
        space = PortalSpace::kLod;
    }
    return true;
}

// Creates the region when its code is first mentioned. The map owns it, and since an empty entry
// is filled at once, the loops over regions can use the pointers without testing them.
PortalRegion* PortalSystem::GetOrCreateRegion(int32_t code)
{
    std::unique_ptr<PortalRegion>& slot = regions[code];
    if (!slot)
        slot = std::make_unique<PortalRegion>(name, code);
    return slot.get();
}

void PortalSystem::AddPortalTriangle(int32_t n, int32_t from, int32_t to, const Vector3d& p0,
                                     const Vector3d& p1, const Vector3d& p2)
{
    std::vector<Portal>& list =
        from == PortalSpace::kOutside ? outsidePortals : GetOrCreateRegion(from)->portals;
    // The portals already in the list are asked in turn, and the first that accepts the triangle
    // keeps it. A new portal is started when all refuse, so the triangles of one portal may arrive
    // in separate calls.
    for (Portal& portal : list)
        if (portal.AddTriangle(n, from, to, p0, p1, p2))
            return;
    list.emplace_back();
    list.back().AddTriangle(n, from, to, p0, p1, p2);
}

void PortalSystem::AddHullTriangleToSpace(int32_t code, int32_t hullId, const Vector3d& p0,
                                          const Vector3d& p1, const Vector3d& p2)
{
    GetOrCreateRegion(code)->AddHullTriangle(hullId, p0, p1, p2);
}

void PortalSystem::AddAntiportalTriangleToSpace(int32_t n, int32_t code, const Vector3d& p0,
                                                const Vector3d& p1, const Vector3d& p2)
{
    if (code == PortalSpace::kOutside)
        AddAntiportalTriangle(outsideAntiportals, n, p0, p1, p2);
    else
        GetOrCreateRegion(code)->AddAntiportalTriangle(n, p0, p1, p2);
}

// Gives equal names the same index. Names are appended and not reordered here, so an index already
// stored in an item keeps its meaning.
int32_t PortalSystem::FindOrAddMaterialName(InternedName materialName)
{
    for (size_t i = 0; i < materialNames.size(); ++i)
        if (materialNames[i] == materialName)
            return int32_t(i);
    materialNames.push_back(materialName);
    return int32_t(materialNames.size() - 1);
}

void PortalSystem::AddMeshItem(const MeshItemDescription& description)
{
    AddMeshItem(description.name, description.baseName, description.nodeParent, description.materialCount,
                description.materials, description.matrix);
}

// Returns false, with nothing added, when the name is null or InitFromName refuses it. An item
// whose space can't be found is still added, because AssignPortalSpaces can place it later.
bool PortalSystem::AddMeshItem(const char* itemName, const char* baseName, const char* nodeParent,
                               int32_t materialCount, const char* const* materials, const Matrix& itemMatrix)
{
    auto item = std::make_unique<MeshItem>();
    if (!itemName || !item->InitFromName(itemName))
        return false;
    item->baseName = InternedName(baseName ? baseName : "null");
    item->matrix = itemMatrix;
    // The translation sits in the fourth row of the matrix.
    item->position = {itemMatrix.m[3][0], itemMatrix.m[3][1], itemMatrix.m[3][2]};
    item->ParseSpaceName();

    const char* parent = nodeParent ? nodeParent : "";
    const size_t systemLength = std::strlen(name.Text());
    // The parent node is consulted when the item's own name gave no space. It must begin with the
    // system's name, ignoring case: the bare name means the outside, a longer one may carry a
    // number.
    if (item->portalSpace1 == PortalSpace::kUndefined &&
        strncasecmp(parent, name.Text(), systemLength) == 0) {
        const size_t parentLength = std::strlen(parent);
        if (parentLength == systemLength) {
            item->portalSpace1 = PortalSpace::kOutside;
            EngineLogPrintf(GetEngineLog(), "MeshItem: %s is linked to the outside.\n", item->name.Text());
        } else if (parentLength >= 4 && parent[parentLength - 4] == '_') {
            // The last three characters are the number: for "fort_012" the underscore stands
            // fourth from the end and "012" is read in base ten as 12, before the base is added.
            item->portalSpace1 = NumberAt(parent + parentLength - 3) + PortalSpace::kNumberedBase;
            EngineLogPrintf(GetEngineLog(), "MeshItem: %s is linked to portal space %s\n", item->name.Text(),
                            parent);
        }
    }
    if (item->portalSpace1 == PortalSpace::kUndefined)
        EngineLogPrintf(
            GetEngineLog(),
            "****WARNING**** MeshItem: %s with NodeParent: %s couldn't be assigned to portal space "
            "inside %s!\n",
            item->name.Text(), parent, name.Text());

    // The index must equal the item's position in buildingItems, because Save looks items up by
    // it. Removing or reordering items afterwards would break the lists of regions and of the
    // exterior.
    item->index = int32_t(buildingItems.size());
    for (int32_t i = 0; materials && i < materialCount; ++i)
        item->materialIndices.push_back(
            FindOrAddMaterialName(InternedName(materials[i] ? materials[i] : "null")));
    buildingItems.push_back(std::move(item));
    return true;
}

void PortalSystem::AddOutsideItem(MeshItem& item)
{
    EngineLogPrintf(GetEngineLog(), "Added item %s to the outside\n", item.name.Text());
    exteriorItemIndices.push_back(item.index);
    for (Portal& portal : outsidePortals)
        portal.AssociateItem(item);
}

// Works in two passes: the first gives a space to each item still without one, the second hands
// the items to the outside and the regions. Save runs it before writing, as the exterior index
// list it fills is part of the record.
void PortalSystem::AssignPortalSpaces()
{
    EngineLog* log = GetEngineLog();
    for (const auto& held : buildingItems) {
        MeshItem& item = *held;
        if (item.portalSpace1 != PortalSpace::kUndefined)
            continue;
        EngineLogPrintf(log, "Assigning Portal Space for %s\n", item.name.Text());
        Vector3d centroid;
        item.GetCentroid(centroid);
        EngineLogPrintf(log, "MeshItem: %s Position: %0.2f,%0.2f,%0.2f Centroid: %0.2f,%0.2f,%0.2f\n",
                        item.name.Text(), item.position.x, item.position.y, item.position.z, centroid.x,
                        centroid.y, centroid.z);
        bool placed = false;
        for (const auto& [code, region] : regions)
            if (region->ContainsPoint(centroid)) {
                // The first region containing the centroid wins, so where hulls overlap, the order
                // of the map decides.
                item.portalSpace1 = code;
                EngineLogPrintf(log, "MeshItem: %s member of portal region %d\n", item.name.Text(), code);
                placed = true;
                break;
            }
        if (!placed) {
            EngineLogPrintf(log, "MeshItem: %s Not in any region, is it outside?\n", item.name.Text());
            // With this fallback no item enters the second pass undecided.
            item.portalSpace1 = PortalSpace::kOutside;
        }
    }
    for (const auto& held : buildingItems) {
        MeshItem& item = *held;
        // Either space may be the outside, so a door between a room and the outside is added here
        // and is still offered to the regions below.
        if (item.portalSpace1 == PortalSpace::kOutside || item.portalSpace2 == PortalSpace::kOutside)
            AddOutsideItem(item);
        for (const auto& [code, region] : regions)
            region->AssignItem(item);
    }
}
