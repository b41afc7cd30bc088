// The engine's world queries over the universe's quadtrees (mesh states by name, id or place, the quadtrees
// themselves, triangles under a point), map fix-ups, and the world editor's placed objects: selection,
// placement, duplicates, dropping to the ground and saving.
#include "game_engine/core/Engine3d.h"

#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/MeshStateCollector.h"
#include "game_engine/core/PlacedObject.h"
#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/mesh/MeshState.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/MeshSystemInstanceView.h"
#include "game_engine/mesh/PortalSystemState.h"
#include "game_engine/spatial/LeafNode.h"
#include "game_engine/spatial/QuadTree.h"
#include "game_engine/spatial/Universe.h"

#include <set>
#include <vector>

namespace {

// Placed objects closer together than this are duplicates.
constexpr float kDuplicateDistanceSquared = 0.04f;
// An outline is widened this much beyond the object's scale before the ground is probed under it.
constexpr float kOutlineMargin = 0.1f;

// The shared list of GetPlacedObjectMeshStates, started again with each engine.
struct WorldQueryResults {
    // The engine generation the list was filled under; a mismatch makes Results start again.
    uint32_t generation = 0;
    std::vector<EngineHandle*> placedStates;
};

// One list serves all calls. When the engine's generation has moved on, the whole record is
// replaced, so handles from an earlier engine are not handed out again.
WorldQueryResults& Results()
{
    static WorldQueryResults results;
    if (results.generation != Engine3d::GetGeneration()) {
        results = WorldQueryResults();
        results.generation = Engine3d::GetGeneration();
    }
    return results;
}

// Null covers both a missing universe and a universe without an objects tree, so callers need one
// test.
QuadTree* ObjectsTree()
{
    Universe* universe = Universe::Get();
    return universe ? universe->GetObjectsQuadTree() : nullptr;
}

EngineHandle* HandleOf(MeshState* state)
{
    return state ? state->GetHandle() : nullptr;
}

// The placed objects in quadtree order.
std::vector<LeafNode*> PlacedObjects(const QuadTree& tree)
{
    // The leaves are copied into a list of their own so that callers can delete and add leaves
    // without walking the tree's list while it changes.
    std::vector<LeafNode*> placed;
    for (LeafNode* leaf : tree.GetLeaves())
        if (leaf->IsEditorObject())
            placed.push_back(leaf);
    return placed;
}

// A leaf with a loaded mesh system answers with that system's name, otherwise with the name
// recorded in the leaf. The text is not copied here.
const char* NameOf(const LeafNode& leaf)
{
    return leaf.meshSystem ? leaf.meshSystem->GetName().Text() : leaf.meshSystemName.Text();
}

// The registered mesh system's contour points, in its own space; none when it is not registered.
std::vector<Vector3d> OutlineOf(InternedName meshSystemName)
{
    std::vector<Vector3d> points;
    MeshFactory* factory = MeshFactory::Get();
    if (!factory)
        return points;
    const auto found = factory->Systems().find(meshSystemName);
    if (found == factory->Systems().end() || !found->second)
        return points;
    const MeshSystem& system = *found->second;
    // The points of all contours are joined into one list; where one contour ends and the next
    // begins is lost, which does not matter for probing heights.
    for (int32_t i = 0; i < system.GetContourCount(); ++i) {
        int32_t count = 0;
        const Vector3d* contour = system.GetContour(i, count);
        for (int32_t j = 0; contour && j < count; ++j)
            points.push_back(contour[j]);
    }
    return points;
}

// The lowest positive terrain height under the centre and the outline carried to the placement; the centre's
// height when nothing lower and positive lies under the outline.
float GroundUnder(Universe& universe, const LeafNode& leaf)
{
    // The height under the centre is both the starting value and the answer when there is no
    // outline.
    float height = universe.GetTerrainHeight(leaf.position);
    const std::vector<Vector3d> outline = OutlineOf(leaf.meshSystemName);
    if (outline.empty())
        return height;
    Matrix rotation;
    rotation.SetRotationFromAngles(EngineAngles{leaf.rotation[0], leaf.rotation[1], leaf.rotation[2]});
    // One factor widens the outline on all axes, taken from the X scale: a scale of 2.0 gives 2.1.
    const float spread = leaf.scale.x + kOutlineMargin;
    for (const Vector3d& point : outline) {
        Vector3d turned;
        // The point is turned about the object's own origin; the position is added afterwards, for
        // the height lookup.
        rotation.TransformNormal(point.Scaled(spread), turned);
        const float below = universe.GetTerrainHeight(leaf.position + turned);
        // Heights of 0 or less are passed over. With 12 under the centre and 10, 0 and 11 under
        // the outline, the result is 10. A centre height of 0 or less stays, because no height can
        // be positive and below it.
        if (below > 0.0f && below < height)
            height = below;
    }
    return height;
}

void FillPlacement(const LeafNode& leaf, Vector3d& position, int32_t angles[3], Vector3d& scale)
{
    position = leaf.position;
    scale = leaf.scale;
    for (int axis = 0; axis < 3; ++axis)
        angles[axis] = leaf.rotation[axis];
}

// Takes the leaf out and files the mesh system again at the placement under the same id; the new leaf, or
// null when the mesh system is unknown.
LeafNode* Refile(QuadTree& tree, LeafNode* leaf, InternedName meshSystemName, const Vector3d& position,
                 const Vector3d& scale, const int32_t angles[3])
{
    // The id and the selection are read first because the leaf must not be used once it is
    // deleted. For the same reason position, scale and angles must not point into the leaf:
    // callers pass copies or values of their own.
    const int32_t id = leaf->id;
    const bool selected = tree.GetSelected() == leaf;
    tree.DeleteLeaf(leaf);
    LeafNode* placed = tree.AddQuadTree(meshSystemName, id, position, scale, angles);
    // The new leaf is a different record, so the selection has to be made again, by the id both
    // share.
    if (placed && selected)
        tree.Select(id);
    return placed;
}

} // namespace

// The array belongs to a collector shared by all calls and is reset by the next one, so use or
// copy the handles before searching again. The reset comes before the tree test, so that a missing
// tree does not bring back the previous search.
EngineHandle* const* Engine3d::FindMeshState(InternedName meshSystemName, int32_t& count)
{
    MeshStateCollector& collector = MeshStateCollector::Get();
    collector.Reset(meshSystemName);
    if (QuadTree* tree = ObjectsTree())
        tree->FindMeshState(collector);
    count = collector.GetCount();
    return collector.GetStates();
}

// The last argument is ignored; the name and the point alone decide.
EngineHandle* Engine3d::LocateObject(InternedName meshSystemName, const Vector3d& point, int32_t)
{
    QuadTree* tree = ObjectsTree();
    return tree ? HandleOf(tree->LocateObject(meshSystemName, point)) : nullptr;
}

EngineHandle* Engine3d::GetMeshState(int32_t id)
{
    QuadTree* tree = ObjectsTree();
    return tree ? HandleOf(tree->GetMeshState(id)) : nullptr;
}

// The coordinates are passed by reference for the mesh system to adjust. When the handle does not
// resolve, the result is false and they stay as they were.
bool Engine3d::MapFixup(EngineHandle* handle, float& x, float& y)
{
    const MeshSystem* system = CheckHandle<MeshSystem>(handle, "MapFixup");
    return system && system->MapFixup(x, y);
}

// The result points into the shared list, so the next call overwrites it and the caller must not
// free it. No states gives null and a count of 0.
EngineHandle* const* Engine3d::GetPlacedObjectMeshStates(int32_t id, int32_t& count)
{
    count = 0;
    std::vector<EngineHandle*>& list = Results().placedStates;
    // Cleared before the early return, so handles of an earlier query do not linger when this one
    // finds nothing.
    list.clear();
    Universe* universe = Universe::Get();
    const PortalSystemState* states = universe ? universe->GetMeshStates(id) : nullptr;
    if (!states || !states->itemStates)
        return nullptr;
    for (int32_t i = 0; i < states->itemStateCount; ++i)
        list.push_back(states->itemStates[i].GetHandle());
    count = static_cast<int32_t>(list.size());
    // An empty vector's data pointer need not be null, so the empty case is spelled out.
    return count > 0 ? list.data() : nullptr;
}

// The universe's yes or no becomes 1 or 0, and a missing universe counts as no.
int32_t Engine3d::UniverseLineTest(int32_t code, Vector3d& point, Vector3d corners[3])
{
    Universe* universe = Universe::Get();
    return universe && universe->GetQuadTreeTri(code, point, corners) ? 1 : 0;
}

EngineHandle* Engine3d::GetSpherePackFactory()
{
    Universe* universe = Universe::Get();
    return universe ? universe->GetSpherePackFactoryHandle() : nullptr;
}

EngineHandle* Engine3d::GetTerrainQuadTree()
{
    Universe* universe = Universe::Get();
    return universe ? universe->GetTerrainHandle() : nullptr;
}

EngineHandle* Engine3d::GetObjectsQuadTree()
{
    Universe* universe = Universe::Get();
    return universe ? universe->GetObjectsHandle() : nullptr;
}

// The third tree, after terrain and objects, is the water one.
EngineHandle* Engine3d::GetThirdQuadTree()
{
    Universe* universe = Universe::Get();
    return universe ? universe->GetWaterHandle() : nullptr;
}

// Returns the selected object's id and fills in its placement, or returns 0 and leaves the outputs
// alone.
int32_t Engine3d::SelectNearestPlacedObject(const Vector3d& point, Vector3d& position, int32_t angles[3],
                                            Vector3d& scale, int32_t editorObjects)
{
    QuadTree* tree = ObjectsTree();
    if (!tree)
        return 0;
    // The old selection goes first, so a search that finds nothing ends with nothing selected.
    tree->ClearSelection();
    const LeafNode* nearest = tree->SelectNearest(point, editorObjects != 0);
    if (!nearest)
        return 0;
    FillPlacement(*nearest, position, angles, scale);
    return nearest->id;
}

bool Engine3d::GetPlacedObject(int32_t id, PlacedObject& out)
{
    QuadTree* tree = ObjectsTree();
    const LeafNode* leaf = tree ? tree->FindLeaf(id) : nullptr;
    if (!leaf)
        return false;
    out.name = NameOf(*leaf);
    out.id = leaf->id;
    // Compared by record, not by id, because ids may repeat.
    out.selected = tree->GetSelected() == leaf;
    FillPlacement(*leaf, out.position, out.angles, out.scale);
    return true;
}

// Returns the new object's id, with 0 for failure.
int32_t Engine3d::AddPlacedObject(InternedName meshSystemName, const Vector3d& position,
                                  const int32_t angles[3], const Vector3d& scale)
{
    QuadTree* tree = ObjectsTree();
    // Refused once the next id has reached the limit, which keeps editor ids below it.
    if (!tree || tree->NextEditorId() >= LeafNode::kEditorIdLimit)
        return 0;
    // The tree takes scale before angles, the reverse of this member's own order; keep that in
    // mind when changing either call.
    const LeafNode* leaf = tree->AddEditorObject(meshSystemName, position, scale, angles);
    return leaf ? leaf->id : 0;
}

bool Engine3d::MoveSelectedPlacedObject(const Vector3d& position, const int32_t angles[3],
                                        const Vector3d& scale)
{
    QuadTree* tree = ObjectsTree();
    return tree && tree->MoveSelected(position, scale, angles);
}

// With the same mesh system just the placement changes; with another one the object is filed anew
// under its id. The selected object's scale is kept either way.
bool Engine3d::SetSelectedPlacedObject(InternedName meshSystemName, const Vector3d& position,
                                       const int32_t angles[3])
{
    QuadTree* tree = ObjectsTree();
    const LeafNode* selected = tree ? tree->GetSelected() : nullptr;
    if (!selected)
        return false;
    if (!(selected->meshSystemName == meshSystemName))
        return ReplaceSelectedPlacedObject(meshSystemName, position, angles);
    return tree->SetSelectedPlacement(position, selected->scale, angles);
}

bool Engine3d::ReplaceSelectedPlacedObject(InternedName meshSystemName, const Vector3d& position,
                                           const int32_t angles[3])
{
    QuadTree* tree = ObjectsTree();
    LeafNode* selected = tree ? tree->GetSelected() : nullptr;
    // An unknown mesh system would leave the place empty: refused before anything is removed.
    if (!selected || !MeshSystemInstanceView::Find(meshSystemName))
        return false;
    // Copied, because Refile deletes the leaf this scale lives in before it uses the value.
    const Vector3d scale = selected->scale;
    return Refile(*tree, selected, meshSystemName, position, scale, angles) != nullptr;
}

bool Engine3d::DeleteSelectedPlacedObject()
{
    QuadTree* tree = ObjectsTree();
    return tree && tree->DeleteSelected();
}

// Without a tree the answer is the text "null", not a null pointer, so the result can still be
// read as a string.
const char* Engine3d::GetSelectedPlacedObjectName()
{
    QuadTree* tree = ObjectsTree();
    return tree ? tree->GetSelectedName() : "null";
}

// Compares each pair of placed objects by distance alone; mesh system, rotation and scale play no
// part. The squared limit of 0.04 is a distance of 0.2. The earlier object of a close pair is
// removed: of three on one spot the first two go, the last stays and the result is 2.
int32_t Engine3d::RemoveDuplicatePlacedObjects()
{
    QuadTree* tree = ObjectsTree();
    if (!tree)
        return 0;
    const std::vector<LeafNode*> placed = PlacedObjects(*tree);
    // Each duplicate once, however many later objects share its spot, and that very record: ids may repeat.
    std::vector<LeafNode*> doomed;
    // Inserting tells whether the record was already marked, so the first object of three is
    // listed once although it matches both later ones.
    std::set<LeafNode*> seen;
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j)
            if (placed[i]->position.DistanceSquared(placed[j]->position) < kDuplicateDistanceSquared &&
                seen.insert(placed[i]).second)
                doomed.push_back(placed[i]);
    int32_t removed = 0;
    // Deleting waits until all pairs are compared, since the comparison still reads the positions
    // of marked objects.
    for (LeafNode* leaf : doomed)
        removed += tree->DeleteLeaf(leaf) ? 1 : 0;
    return removed;
}

// Sets each placed object's height to the ground under it, keeping its X, Y, scale and angles. The
// result is the number of objects gone through, including those already at the right height.
int32_t Engine3d::DropPlacedObjectsToGround()
{
    QuadTree* tree = ObjectsTree();
    Universe* universe = Universe::Get();
    if (!tree || !universe)
        return 0;
    // Listed before the loop because each step deletes one leaf and adds another.
    const std::vector<LeafNode*> placed = PlacedObjects(*tree);
    for (LeafNode* leaf : placed) {
        Vector3d position = leaf->position;
        position.z = GroundUnder(*universe, *leaf);
        // Scale and angles are copied out of the leaf, as Refile deletes it before placing the new
        // one.
        const Vector3d scale = leaf->scale;
        const int32_t angles[3] = {leaf->rotation[0], leaf->rotation[1], leaf->rotation[2]};
        Refile(*tree, leaf, leaf->meshSystemName, position, scale, angles);
    }
    return static_cast<int32_t>(placed.size());
}

// False when there is no objects tree; otherwise the tree's own save result.
bool Engine3d::SavePlacedObjects(const char* fileName)
{
    const QuadTree* tree = ObjectsTree();
    return tree && tree->SaveEditorObjects(fileName);
}
