// Portal systems: construction, makers, queries, instance states and reports.
#include "game_engine/spatial/PortalSystem.h"

#include "game_engine/core/EngineLog.h"
#include "game_engine/effects/EffectPackageDefinition.h"
#include "game_engine/effects/EffectPackageFactory.h"
#include "game_engine/mesh/AABB.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshState.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/PortalSystemState.h"
#include "game_engine/spatial/LeafNode.h"
#include "game_engine/spatial/PortalSpace.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Creates and destroys portal systems, answers queries about their regions, portals and items, and
// binds instance states to them. An installed maker takes over creation and destruction. Point
// queries go through the hulls of the regions, box and ray queries through the tree over the
// items. InitStates binds item states by index, then region states, with the exterior in slot 0
// and the regions after it in ascending code order.
void Append(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& text, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    // A formatted line is cut at 511 characters, so a very long one loses its end instead of
    // overrunning the buffer.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text += line;
}

} // namespace

PortalSystem::PortalSystem() : handle{this, EHT_PORTAL_SYSTEM}
{
}

PortalSystem::PortalSystem(MeshSystem* ownerSystem) : PortalSystem()
{
    owner = ownerSystem;
    if (owner)
        name = owner->name;
}

PortalSystem::PortalSystem(MeshSystem* ownerSystem, bool fromLodMeshes) : PortalSystem(ownerSystem)
{
    if (!fromLodMeshes || !owner)
        return;
    exteriorMesh = owner->GetLodMesh(0);
    // Levels count from 1 and slots from 0, so level 3 fills slots[2]. A level for which the owner
    // has no mesh leaves its slot as it was constructed.
    for (int32_t level = 1; level <= kLodSlots; ++level)
        if (Mesh* mesh = owner->GetLodMesh(level)) {
            slots[level - 1].mesh = mesh;
            slots[level - 1].name = mesh->name;
        }
    lodCurve = owner->GetLodCurve();
}

PortalSystem::~PortalSystem() = default;

// Outside portals can point at regions as their destinations, so both are dropped together. Loaded
// items and their trees are not touched here.
void PortalSystem::Clear()
{
    outsidePortals.clear();
    regions.clear();
}

PortalSystem* PortalSystem::Create(MeshSystem& system)
{
    // The maker's Create takes no argument, so a system made this way learns nothing of the mesh
    // system from this call.
    if (s_maker)
        return s_maker->Create();
    return new PortalSystem(&system);
}

PortalSystem* PortalSystem::Build(MeshSystem& system)
{
    if (s_maker)
        return s_maker->Build(system);
    return new PortalSystem(&system, true);
}

void PortalSystem::Destroy(PortalSystem* portalSystem)
{
    // The branch depends on the maker installed now, not on the one that made the system. Changing
    // makers between creation and destruction would free the object the wrong way.
    if (s_maker)
        s_maker->Destroy(portalSystem);
    else
        delete portalSystem;
}

PortalRegion* PortalSystem::FindRegion(int32_t code) const
{
    // The map keeps ownership; the pointer returned is good only until the region is removed.
    const auto found = regions.find(code);
    return found == regions.end() ? nullptr : found->second.get();
}

int32_t PortalSystem::GetRegionNames(std::vector<const char*>& names) const
{
    // Names are appended and the list is not cleared first. The system's own name leads and stands
    // for the outside, so three regions add and return 4 entries.
    names.push_back(name.Text());
    for (const auto& [code, region] : regions)
        names.push_back(region->name.Text());
    return int32_t(regions.size()) + 1;
}

int32_t PortalSystem::GetPortalDescriptions(InternedName ofName, std::vector<const char*>& texts) const
{
    const std::vector<Portal>* list = nullptr;
    // The system's name selects the outside portals and is tried before the regions. A name that
    // matches nothing returns 0 and leaves texts as it was.
    if (ofName == name)
        list = &outsidePortals;
    else
        for (const auto& [code, region] : regions)
            if (region->name == ofName) {
                list = &region->portals;
                break;
            }
    if (!list)
        return 0;
    for (const Portal& portal : *list) {
        std::string text;
        Append(text,
               "From: %d To: %d : meshitem: %d v1(%0.4f,%0.4f,%0.4f) v2(%0.4f,%0.4f,%0.4f) "
               "v3(%0.4f,%0.4f,%0.4f) v4(%0.4f,%0.4f,%0.4f)",
               portal.from, portal.to, portal.item, portal.corners[0].x, portal.corners[0].y,
               portal.corners[0].z, portal.corners[1].x, portal.corners[1].y, portal.corners[1].z,
               portal.corners[2].x, portal.corners[2].y, portal.corners[2].z, portal.corners[3].x,
               portal.corners[3].y, portal.corners[3].z);
        // The local string dies at the end of each pass, so the pointer handed out comes from the
        // interned copy and not from text itself.
        texts.push_back(InternedName::Make(text.c_str()));
    }
    return int32_t(list->size());
}

bool PortalSystem::GetItemLocation(InternedName itemName, Vector3d& position, int32_t angles[3]) const
{
    // The first item of that name wins when names repeat; with no match, position and angles keep
    // the caller's values.
    for (const auto& item : items)
        if (item->name == itemName) {
            position = item->position;
            item->GetAngles(angles);
            return true;
        }
    return false;
}

void PortalSystem::GetStats(PortalSystemStats& stats) const
{
    // Counts outside portals only; those held by regions are left out, and Report labels the
    // number accordingly.
    stats.portalCount = int32_t(outsidePortals.size());
    stats.itemCount = int32_t(items.size());
}

bool PortalSystem::HasContent() const
{
    if (!owner)
        return false;
    return !buildingItems.empty() || !items.empty() || (owner->flags & MeshSystem::kHasEffectBone);
}

PortalRegion* PortalSystem::LocateRegion(const Vector3d& point)
{
    // The search also changes the regions: those tested before the match have their current hull
    // cleared, the match gets a new one, and regions after it are not tested and keep what they
    // had.
    for (const auto& [code, region] : regions)
        if (region->ContainsPoint(point))
            return region.get();
    return nullptr;
}

bool PortalSystem::HasMeshItems() const
{
    // Answers for the tree and not for the item list, since the box and ray queries below do
    // nothing without the tree.
    return allItemsTree != nullptr;
}

void PortalSystem::QueryMeshItems(const AABB& localBox, GeometryCallback& receiver,
                                  const Matrix& localToWorld, PortalSystemState& state)
{
    if (!allItemsTree)
        return;
    MeshBoxQuery query;
    query.box = localBox;
    // The query borrows the matrix by address, so it must not be kept beyond the caller's matrix.
    query.transform = &localToWorld;
    allItemsTree->QueryBox(query, receiver, &state);
}

void PortalSystem::RayTestMeshItems(RaytraceTask& task, const Vector3d& localStart, const Vector3d& localEnd,
                                    const Matrix& localToWorld, PortalSystemState& state)
{
    (void)localToWorld;
    if (allItemsTree)
        allItemsTree->QuerySegment(task, localStart, localEnd, &state);
}

void PortalSystem::Report(std::string& text) const
{
    PortalSystemStats stats;
    GetStats(stats);
    Append(text, "  Portal system %s: %d regions, %d outside portals, %d mesh items.\r\n", name.Text(),
           int32_t(regions.size()), stats.portalCount, stats.itemCount);
    for (const auto& [code, region] : regions)
        region->Report(text);
}

void PortalSystem::InitStates(PortalSystemState& state, LeafNode& leaf)
{
    // Item states take only the leaf, while region states also need leaf.id, which becomes the
    // instance part of their GUIDs.
    InitItemStates(state, &leaf);
    InitRegionStates(state, leaf.id, &leaf);
}

void PortalSystem::InitItemStates(PortalSystemState& state, LeafNode* leaf)
{
    // State i belongs to item i, and the loop ends at the shorter of the two lists, so neither is
    // overrun when their sizes differ.
    for (int32_t i = 0; i < state.itemStateCount && i < int32_t(items.size()); ++i)
        items[size_t(i)]->BindState(state.itemStates[i], leaf);
}

namespace {

// A region or exterior item: it stands for geometry of the system drawn through its region state.
void SetUpRegionItem(MeshItem& item, InternedName itemName, int32_t number, int32_t space, Mesh* mesh,
                     const Vector3d& boxMin, const Vector3d& boxMax, EffectPackageDefinition* definition,
                     MeshSystem* owner)
{
    item.name = item.baseName = itemName;
    item.index = item.itemNumber = number;
    item.portalSpace1 = space;
    item.portalSpace2 = PortalSpace::kUndefined;
    item.flags = MeshItem::kRegionItem;
    item.meshSystem = nullptr;
    item.alternativeMesh = mesh;
    item.boxMin = boxMin;
    item.boxMax = boxMax;
    // The effect definition is kept only if it uses the owner's material; the null tests come
    // first because either pointer may be missing.
    item.effectDefinition = definition && owner && definition->UsesMaterialOf(owner) ? definition : nullptr;
}

} // namespace

void PortalSystem::InitRegionStates(PortalSystemState& state, int32_t instanceId, LeafNode* leaf)
{
    EffectPackageFactory* packages = EffectPackageFactory::Get();
    EffectPackageDefinition* definition = packages ? packages->FindDefinition(name) : nullptr;
    Vector3d exteriorMin, exteriorMax;
    if (exteriorMesh) {
        exteriorMin = {exteriorMesh->bounds[0], exteriorMesh->bounds[1], exteriorMesh->bounds[2]};
        exteriorMax = {exteriorMesh->bounds[3], exteriorMesh->bounds[4], exteriorMesh->bounds[5]};
    }
    // The exterior item and the region items belong to the system, and the states get their
    // addresses. States of several instances therefore share them, and each call fills them in
    // again.
    SetUpRegionItem(exteriorItem, name, 0, PortalSpace::kOutside, exteriorMesh, exteriorMin, exteriorMax,
                    definition, owner);
    if (state.regionStateCount > 0) {
        // The low 10 bits hold the space code and the instance id sits above them: instance 3 with
        // code 14 gives 3072 + 14 = 3086. Codes must stay below 1024, or they would run into the
        // instance bits.
        state.regionStates[0].SetMeshStateGuid((instanceId << 10) | PortalSpace::kOutside);
        state.regionStates[0].Init(&exteriorItem, leaf);
    }
    // Slot 0 is the exterior's, so regions start at 1.
    int32_t number = 1;
    for (const auto& [code, region] : regions) {
        SetUpRegionItem(region->regionItem, region->name, number, code, region->mesh, region->boundsMin,
                        region->boundsMax, definition, owner);
        // A region beyond the state count still has its item set up but gets no state. A full set
        // needs GetRegionStateCount() states.
        if (number < state.regionStateCount) {
            state.regionStates[number].SetMeshStateGuid((instanceId << 10) | code);
            state.regionStates[number].Init(&region->regionItem, leaf);
        }
        ++number;
    }
}

void PortalSystem::TraceRegion(const PortalRegion& region) const
{
    EngineLog* log = GetEngineLog();
    EngineLogPrintf(log, "===============================================================\n");
    EngineLogPrintf(log, "PortalRegion: %s : %s : %d portals : %0.2f,%0.2f,%0.2f %0.2f,%0.2f,%0.2f\n",
                    region.name.Text(), PortalSpaceName(region.spaceCode).c_str(),
                    int32_t(region.portals.size()), region.boundsMin.x, region.boundsMin.y,
                    region.boundsMin.z, region.boundsMax.x, region.boundsMax.y, region.boundsMax.z);
    // Portals are numbered from 0 here but from 1 in PortalRegion::Report, so portal 0 in the log
    // is portal 1 in the report.
    int32_t number = 0;
    for (const Portal& portal : region.portals)
        TracePortal(portal, number++);
    // Restarted, so antiportals have their own numbering from 0.
    number = 0;
    for (const Antiportal& antiportal : region.antiportals) {
        EngineLogPrintf(log, "Antiportal %d : Id: %d V0: %0.2f,%0.2f,%0.2f V0: %0.2f,%0.2f,%0.2f\n", number++,
                        antiportal.id, antiportal.corners[0].x, antiportal.corners[0].y,
                        antiportal.corners[0].z, antiportal.corners[2].x, antiportal.corners[2].y,
                        antiportal.corners[2].z);
    }
    EngineLogPrintf(log, "===============================================================\n");
}

void PortalSystem::TracePortal(const Portal& portal, int32_t number) const
{
    EngineLog* log = GetEngineLog();
    // Halfway between corners 0 and 2: (0,0,0) and (4,2,0) give (2,1,0). Corners 1 and 3 play no
    // part.
    const Vector3d middle = (portal.corners[0] + portal.corners[2]).Scaled(0.5f);
    EngineLogPrintf(log,
                    "Portal %d : Id: %d From %s To %s MidPoint: %0.2f,%0.2f,%0.2f V0: %0.2f,%0.2f,%0.2f V0: "
                    "%0.2f,%0.2f,%0.2f\n",
                    number, portal.id, PortalSpaceName(portal.from).c_str(),
                    PortalSpaceName(portal.to).c_str(), middle.x, middle.y, middle.z, portal.corners[0].x,
                    portal.corners[0].y, portal.corners[0].z, portal.corners[2].x, portal.corners[2].y,
                    portal.corners[2].z);
    // portal.item is an index into the loaded items. The sign is tested before the cast, since a
    // negative index would turn into a huge size_t; while no items are loaded, the association
    // line is left out.
    if (portal.item >= 0 && size_t(portal.item) < items.size()) {
        const MeshItem& item = *items[size_t(portal.item)];
        EngineLogPrintf(log,
                        "    ...THIS PORTAL IS ASSOCIATED WITH MESH ITEM: %s RootPos: %0.2f,%0.2f,%0.2f\n\n",
                        item.name.Text(), item.position.x, item.position.y, item.position.z);
    }
}
