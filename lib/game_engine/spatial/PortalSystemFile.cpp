// Portal systems in the chunk "portal_system" and in the uber mesh record: saving (with the item trees built
// from the building items), reading, loading and linking.
#include "game_engine/spatial/PortalSystem.h"

#include "game_engine/core/EngineLog.h"
#include "game_engine/mesh/LodCurveFactory.h"
#include "game_engine/mesh/MeshRecordReader.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/UberMeshReader.h"
#include "game_engine/mesh/UberMeshWriter.h"
#include "game_engine/spatial/PortalRecordReader.h"
#include "game_engine/spatial/PortalRecordWriter.h"
#include "utils/ChunkReader.h"
#include "utils/ChunkWriter.h"

namespace {

constexpr const char* kChunkName = "portal_system";
// Save stamps chunks with this number and Read refuses a lower major one. The minor number is not
// compared.
constexpr uint8_t kVersionMajor = 6;
constexpr uint8_t kVersionMinor = 0;
// The smallest item record: six int32 values, two empty texts, the material count and the matrix.
constexpr uint32_t kMinimumItemBytes = 6 * 4 + 2 + 4 + 64;

// For the system "fort" this gives "fort_o". Saving and reading both take the exterior tree's name
// from here.
InternedName ExteriorTreeName(InternedName systemName)
{
    return InternedName((std::string(systemName.Text()) + "_o").c_str());
}

} // namespace

// The name "null" stands for no mesh and is not looked up. Callers must accept a null result, as
// the drawing code does by testing the pointer.
Mesh* PortalSystem::OwnerMesh(MeshSystem* system, InternedName meshName) const
{
    if (!system || meshName == InternedName("null"))
        return nullptr;
    return system->LocateMesh(meshName);
}

// Keeps the order of items, so a position in the array is also a position in items. The pointers
// are borrowed and hold until items is cleared.
std::vector<MeshItem*> PortalSystem::ItemArray() const
{
    std::vector<MeshItem*> array;
    array.reserve(items.size());
    for (const auto& item : items)
        array.push_back(item.get());
    return array;
}

// The count comes first and a zero means that no tree follows, which is what ReadBody tests. The
// tree is built for the sake of being written: its constructor receives the writer, and the object
// is gone when the statement ends.
void PortalSystem::WriteTree(PortalRecordWriter& out, InternedName treeName,
                             const std::vector<MeshItem*>& gathered)
{
    out.Int(int32_t(gathered.size()));
    if (!gathered.empty())
        MeshSystemAABV tree(treeName, gathered, &out);
}

// The order of the writes is the format that ReadBody follows step by step, so a change here needs
// the same change there.
void PortalSystem::Save(ChunkWriter& writer, MeshSystem& system)
{
    (void)system;
    EngineLog* log = GetEngineLog();
    // Tested before the items are assigned and the chunk is begun, so a refused save writes
    // nothing.
    if (buildingItems.size() > size_t(kMaxSavedItems)) {
        EngineLogPrintf(log, "Portal system %s has %d mesh items, more than %d: not saved\n", name.Text(),
                        int32_t(buildingItems.size()), kMaxSavedItems);
        return;
    }
    // Must precede the writes, since the exterior index list and the spaces of the items are
    // settled here.
    AssignPortalSpaces();
    writer.BeginChunk(kChunkName, kVersionMajor, kVersionMinor);
    PortalRecordWriter out(writer);
    out.Text(name.Text());
    out.Vector(boundsMin);
    out.Vector(boundsMax);
    for (const PortalLodSlot& slot : slots) {
        out.Text(slot.name.Text());
        out.Float(slot.reserved1);
        out.Float(slot.reserved2);
    }
    out.Int(int32_t(outsidePortals.size()));
    for (const Portal& portal : outsidePortals)
        portal.Write(out);
    out.Int(int32_t(regions.size()));
    for (const auto& [code, region] : regions)
        region->Write(out);
    out.Int(int32_t(materialNames.size()));
    for (InternedName material : materialNames)
        out.Text(material.Text());

    out.Int(int32_t(buildingItems.size()));
    std::vector<MeshItem*> gathered;
    // Remembers by item index whether ComputeBounds succeeded, so that the region and exterior
    // loops below can consult the result without computing it again.
    std::vector<bool> bounded(buildingItems.size(), false);
    for (size_t i = 0; i < buildingItems.size(); ++i) {
        MeshItem& item = *buildingItems[i];
        // Items are saved even when their bounds can't be resolved. Leaving one out would shift
        // the positions that the index lists refer to.
        item.Save(writer);
        if (item.ComputeBounds()) {
            bounded[i] = true;
            EngineLogPrintf(log, "Adding MeshItem: %s to BV tree.\n", item.name.Text());
            gathered.push_back(&item);
        } else {
            EngineLogPrintf(
                log,
                "Not adding MeshItem: %s root_name(%s) to BV tree, it's bounding volume could not be "
                "resolved.\n",
                item.name.Text(), item.baseName.Text());
        }
    }
    if (!gathered.empty())
        EngineLogPrintf(log, "Building AABV Tree for %d mesh items in portal system %s\n",
                        int32_t(gathered.size()), name.Text());
    // This tree covers all bounded items, doors included, while the trees of regions and of the
    // exterior leave doors out.
    WriteTree(out, name, gathered);

    // Doors stay out of those trees because Portal::Visit draws them itself, before it looks at
    // what lies behind.
    auto isDoor = [](const MeshItem& item) { return (item.flags & MeshItem::kNamedSpaces) != 0; };
    for (const auto& [code, region] : regions) {
        // A code and a count are written even for a region with nothing to gather, because the
        // reader expects one such pair for each region.
        out.Int(code);
        gathered.clear();
        for (int32_t index : region->itemIndices)
            if (index >= 0 && size_t(index) < buildingItems.size() && bounded[size_t(index)] &&
                !isDoor(*buildingItems[size_t(index)]))
                gathered.push_back(buildingItems[size_t(index)].get());
        WriteTree(out, region->name, gathered);
    }

    EngineLogPrintf(log, "Gathering items for exterior AABV tree for portal system %s\n", name.Text());
    // This counts the whole list, including doors and unbounded items that don't reach the tree.
    out.Int(int32_t(exteriorItemIndices.size()));
    gathered.clear();
    for (int32_t index : exteriorItemIndices) {
        if (index >= 0 && size_t(index) < buildingItems.size()) {
            MeshItem& item = *buildingItems[size_t(index)];
            if (!bounded[size_t(index)])
                EngineLogPrintf(log, "Unable to resolve bounding volume for item %s in portal region %s\n",
                                item.name.Text(), name.Text());
            else if (isDoor(item))
                EngineLogPrintf(log,
                                "Skipping door %s which should be managed directly by the portal system.\n",
                                item.name.Text());
            else {
                gathered.push_back(&item);
                EngineLogPrintf(log, "PortalRegion: %s contains item %s\n", name.Text(), item.name.Text());
            }
        }
        // Stands outside the tests above so that as many indices are written as the count
        // announced. Skipping one would make the reader take the next value for an index.
        out.Int(index);
    }
    if (!gathered.empty())
        EngineLogPrintf(log, "Building Exterior AABV Tree for %d items.\n", int32_t(gathered.size()));
    WriteTree(out, ExteriorTreeName(name), gathered);

    out.Int(int32_t(outsideAntiportals.size()));
    for (const Antiportal& antiportal : outsideAntiportals)
        antiportal.Write(out);
    writer.EndChunk();
}

// Loads from a chunk and, when a writer is given, copies the record into the uber mesh on the way.
// Each refusal returns false after writing a 0, and the system is then left cleared, as Clear has
// already run.
bool PortalSystem::Read(ChunkReader& reader, MeshSystem& system, UberMeshWriter* writer)
{
    owner = &system;
    if (name == InternedName("null"))
        name = system.name;
    Clear();
    uint8_t major = 0, minor = 0;
    if (!reader.FindChunk(kChunkName, major, minor) || major < kVersionMajor) {
        if (writer)
            writer->WriteInt(0);
        return false;
    }
    ChunkRecordReader records(reader);
    std::string stored;
    // The name is checked before presence is recorded, so that a refused chunk leaves a readable record.
    if (!records.ReadText(stored) || InternedName(stored.c_str()) != name) {
        if (writer)
            writer->WriteInt(0);
        return false;
    }
    // This is the presence flag that Load reads first. A 0 in its place tells Load that no record
    // follows.
    if (writer)
        writer->WriteInt(1);
    PortalRecordReader in(records, writer);
    ReadBody(in, system, false);
    return true;
}

bool PortalSystem::Load(UberMeshReader& reader, MeshSystem& system)
{
    owner = &system;
    if (name == InternedName("null"))
        name = system.name;
    Clear();
    if (reader.ReadInt() == 0)
        return false;
    UberRecordReader records(reader);
    // No writer is passed, since the uber record is the source here and there is nothing to copy
    // it to.
    PortalRecordReader in(records, nullptr);
    ReadBody(in, system, true);
    return true;
}

// Reads the body for both sources in the order Save wrote it. The loops stop once the reader is no
// longer Ok, so a damaged record leaves what was read up to then.
void PortalSystem::ReadBody(PortalRecordReader& in, MeshSystem& system, bool fromUber)
{
    in.Vector(boundsMin);
    in.Vector(boundsMax);
    exteriorMesh = OwnerMesh(&system, name);
    if (LodCurveFactory* curves = LodCurveFactory::Get())
        lodCurve = curves->GetLodCurve(name, true);
    for (PortalLodSlot& slot : slots) {
        std::string text;
        if (in.Text(text))
            slot.name = InternedName(text.c_str());
        in.Floats(&slot.reserved1, 1);
        in.Floats(&slot.reserved2, 1);
        slot.mesh = OwnerMesh(&system, slot.name);
    }

    int32_t count = 0;
    // The second argument is the smallest size one record can take, here and in the other counts.
    in.Count(count, Portal::kRecordBytes);
    for (int32_t i = 0; i < count && in.Ok(); ++i) {
        Portal portal;
        if (portal.Read(in))
            outsidePortals.push_back(portal);
    }
    // The smallest region record: an empty name, the code, the bounds and four counts.
    in.Count(regionCount, 1 + 4 + 24 + 4 * 4);
    for (int32_t i = 0; i < regionCount && in.Ok(); ++i) {
        auto region = std::make_unique<PortalRegion>();
        region->Read(in, &system);
        const int32_t code = region->spaceCode;
        regions[code] = std::move(region);
    }
    // Has to wait until the regions are all in the map, because a portal may lead to a region that
    // is read after its own.
    LinkPortals();

    materialNames.clear();
    in.Count(count, 1);
    for (int32_t i = 0; i < count && in.Ok(); ++i) {
        std::string text;
        if (in.Text(text))
            materialNames.emplace_back(text.c_str());
    }

    items.clear();
    allItemsTree.reset();
    exteriorTree.reset();
    int32_t itemCount = 0;
    in.Count(itemCount, kMinimumItemBytes);
    for (int32_t i = 0; i < itemCount && in.Ok(); ++i) {
        auto item = std::make_unique<MeshItem>();
        bool loaded = false;
        if (fromUber) {
            // The uber route loads the item and then resolves its materials in a second step,
            // while the chunk route passes the names to Load. Both need materialNames filled,
            // which is why the names are read before the items.
            loaded = item->LoadFromUber(in.Source());
            if (loaded)
                item->Resolve(materialNames);
        } else {
            loaded = item->Load(in.Source(), materialNames, in.Writer());
        }
        if (!loaded) {
            // One bad item ends the whole read. Going on without it would leave a gap, and the
            // exterior indices are positions among the items.
            in.Stop();
            break;
        }
        items.push_back(std::move(item));
    }
    const std::vector<MeshItem*> array = ItemArray();
    const int32_t loadedCount = int32_t(array.size());

    // The chunk always holds the tree counts; the uber record holds them only after items, and the exterior
    // tree's only after exterior indices.
    if (itemCount != 0 || !fromUber) {
        // A chunk without items still holds its zero tree counts. They must be read to stay in
        // step, but not copied, because Load skips this block when the item count is 0.
        in.SetCopying(itemCount != 0);
        int32_t treeCount = 0;
        if (in.Int(treeCount) && treeCount != 0)
            allItemsTree = std::make_unique<MeshSystemAABV>(name, loadedCount, array.data(), in, !fromUber);
        for (size_t r = 0; r < regions.size() && in.Ok(); ++r) {
            int32_t code = 0, regionTreeCount = 0;
            in.Int(code);
            if (!in.Int(regionTreeCount) || regionTreeCount == 0)
                continue;
            // The region is found by the stored code and not by the order of the entries.
            PortalRegion* region = FindRegion(code);
            auto tree = std::make_unique<MeshSystemAABV>(region ? region->name : InternedName("null"),
                                                         loadedCount, array.data(), in, !fromUber);
            // A tree of a space without a region is read past and dropped.
            if (region)
                region->tree = std::move(tree);
        }
        // Copying has to resume here, or the exterior list that follows would be missing from the
        // uber record.
        in.SetCopying(true);
    }

    exteriorItemIndices.clear();
    in.Count(count, 4);
    for (int32_t i = 0; i < count && in.Ok(); ++i) {
        int32_t index = 0;
        if (in.Int(index))
            exteriorItemIndices.push_back(index);
    }
    if (!exteriorItemIndices.empty() || !fromUber) {
        // The same rule as for the item trees: an empty exterior list has a tree count in the
        // chunk and none in the uber record.
        in.SetCopying(!exteriorItemIndices.empty());
        int32_t treeCount = 0;
        if (in.Int(treeCount) && treeCount != 0)
            exteriorTree = std::make_unique<MeshSystemAABV>(ExteriorTreeName(name), loadedCount, array.data(),
                                                            in, !fromUber);
        in.SetCopying(true);
    }

    in.Count(count, Antiportal::kRecordBytes);
    for (int32_t i = 0; i < count && in.Ok(); ++i) {
        Antiportal antiportal;
        if (antiportal.Read(in))
            outsideAntiportals.push_back(antiportal);
    }
}

// Destinations are plain pointers into the map's regions and are not stored, so they are found
// again from the codes after reading. A null destination is allowed, and the visibility walk tests
// for it. Replacing a region afterwards would call for linking again.
void PortalSystem::LinkPortals()
{
    for (Portal& portal : outsidePortals)
        portal.destination = FindRegion(portal.to);
    for (const auto& [code, region] : regions)
        for (Portal& portal : region->portals)
            portal.destination = FindRegion(portal.to);
}
