// The engine's quad tree and leaf node members: trees made and released, mesh systems placed and removed,
// the triangle, box and portal queries, drawing, the walks over leaves and mesh states, and what a leaf
// tells of itself.
#include "game_engine/core/Engine3d.h"

#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/AABB.h"
#include "game_engine/mesh/MeshState.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/MeshSystemInstanceView.h"
#include "game_engine/spatial/LeafNode.h"
#include "game_engine/spatial/PortalSpace.h"
#include "game_engine/spatial/QuadTree.h"
#include "game_engine/spatial/Universe.h"
#include "game_engine/spatial/VisiblePortalCodes.h"

namespace {

// Hands each mesh state the tree finds to the visitor by its handle.
class MeshStateVisitor final : public MeshStateReceiver {
public:
    // Keeps a reference to the caller's function, not a copy, so a receiver must not outlive the
    // call that was given the function. GetMeshStates keeps to this by holding its receiver on the
    // stack.
    explicit MeshStateVisitor(const std::function<void(EngineHandle*)>& visitor) : m_visitor(visitor) {}
    void OnMeshState(MeshState* state) override { m_visitor(state->GetHandle()); }

private:
    const std::function<void(EngineHandle*)>& m_visitor;
};

} // namespace

EngineHandle* Engine3d::CreateQuadTree(float minX, float minY, float maxX, float maxY, int32_t maxDepth)
{
    MyMem* memory = MyMem::Get();
    QuadTree* tree = memory ? memory->New<QuadTree>(minX, minY, maxX, maxY, maxDepth) : nullptr;
    return tree ? tree->GetHandle() : nullptr;
}

// Detaches the tree from the universe first and deletes it afterwards, so the universe is never
// left holding the handle of a deleted tree. A handle that fails the check changes nothing and
// gives false.
bool Engine3d::ReleaseQuadTree(EngineHandle* handle)
{
    QuadTree* tree = CheckHandle<QuadTree>(handle, "ReleaseQuadTree");
    if (!tree)
        return false;
    // The universe must not go on answering from a tree that is gone (a map load releases its trees before
    // it hands the next ones over).
    if (Universe* universe = Universe::Get()) {
        // Turns the released handle into null and passes any other through. If only the water slot
        // holds it, SetStructures receives the same sphere pack factory, terrain and objects
        // handles as before, with null for water. A tree held in several slots is cleared from all
        // of them in the one call.
        const auto kept = [handle](EngineHandle* held) { return held == handle ? nullptr : held; };
        // SetStructures replaces all the handles together, so it is called only when this tree is
        // really one of them.
        if (universe->GetTerrainHandle() == handle || universe->GetObjectsHandle() == handle ||
            universe->GetWaterHandle() == handle)
            universe->SetStructures(universe->GetSpherePackFactoryHandle(),
                                    kept(universe->GetTerrainHandle()), kept(universe->GetObjectsHandle()),
                                    kept(universe->GetWaterHandle()));
    }
    if (MyMem* memory = MyMem::Get())
        memory->Delete(tree);
    return true;
}

bool Engine3d::AddQuadTree(EngineHandle* handle, EngineHandle* meshSystemHandle, int32_t id,
                           const Vector3d& position, const Vector3d& scale, const int32_t rotation[3])
{
    QuadTree* tree = CheckHandle<QuadTree>(handle, "AddQuadTree");
    MeshSystem* system = CheckHandle<MeshSystem>(meshSystemHandle, "AddQuadTree");
    if (!tree || !system)
        return false;
    // Copies first: the caller's records may live in what the placement changes.
    const Vector3d at = position;
    const Vector3d scaled = scale;
    const int32_t angles[3] = {rotation[0], rotation[1], rotation[2]};
    // The tree is given the mesh system's name rather than the pointer checked above. A null
    // result means nothing was placed and becomes false.
    return tree->AddQuadTree(InternedName(system->GetName()), id, at, scaled, angles) != nullptr;
}

bool Engine3d::DeleteFromQuadTree(EngineHandle* handle, int32_t id)
{
    QuadTree* tree = CheckHandle<QuadTree>(handle, "DeleteFromQuadTree");
    return tree && tree->DeleteFromQuadTree(id);
}

bool Engine3d::GetQuadTreeTri(EngineHandle* handle, Vector3d& point, Vector3d corners[3])
{
    QuadTree* tree = CheckHandle<QuadTree>(handle, "GetQuadTreeTri");
    return tree && tree->GetQuadTreeTri(point, corners);
}

// Runs the box query with the caller's callback receiving what the tree gathers. True means that
// the handle and pointers were good and the query ran, not that any geometry was found.
bool Engine3d::GetMeshCallbacks(EngineHandle* handle, const Vector3d* boxMinimum, const Vector3d* boxMaximum,
                                GeometryCallback* callback, int32_t gatherFlags)
{
    QuadTree* tree = CheckHandle<QuadTree>(handle, "GetMeshCallbacks");
    if (!tree || !boxMinimum || !boxMaximum || !callback)
        return false;
    AABB box;
    box.minimum = *boxMinimum;
    box.maximum = *boxMaximum;
    tree->GetMeshCallbacks(box, *callback, gatherFlags);
    return true;
}

// Returns the handle of the leaf found at the point, or null. Only the null path touches the
// visible portal codes here, and a handle that fails the check takes that path too.
EngineHandle* Engine3d::LocatePortal(EngineHandle* handle, const Vector3d& point)
{
    QuadTree* tree = CheckHandle<QuadTree>(handle, "LocatePortal");
    LeafNode* leaf = tree ? tree->LocatePortal(point) : nullptr;
    if (leaf)
        return leaf->GetHandle();
    VisiblePortalCodes& codes = VisiblePortalCodes::Get();
    // Clearing before appending leaves the outside as the only visible code, so codes from an
    // earlier query do not linger when no leaf is found.
    codes.Clear();
    codes.Append(PortalSpace::kOutside);
    return nullptr;
}

bool Engine3d::RenderQuadTree(EngineHandle* handle, const Vector3d& eye)
{
    (void)eye;
    QuadTree* tree = CheckHandle<QuadTree>(handle, "RenderQuadTree");
    if (!tree)
        return false;
    tree->RenderQuadTree();
    return true;
}

bool Engine3d::GetMeshStates(EngineHandle* handle, const std::function<void(EngineHandle*)>& visitor)
{
    QuadTree* tree = CheckHandle<QuadTree>(handle, "GetMeshStates");
    // An empty function is refused here because calling one would throw in the middle of the walk.
    if (!tree || !visitor)
        return false;
    MeshStateVisitor receiver(visitor);
    tree->FindMeshState(receiver);
    return true;
}

bool Engine3d::TraverseQuadTree(EngineHandle* handle, const std::function<void(EngineHandle*)>& visitor)
{
    QuadTree* tree = CheckHandle<QuadTree>(handle, "TraverseQuadTree");
    if (!tree || !visitor)
        return false;
    // The leaves are gathered in full before the first visit, so the visitor runs after the tree's
    // own walk has ended. The list holds plain pointers, so a visitor must not destroy a leaf that
    // is still to come.
    std::vector<LeafNode*> leaves;
    tree->TraverseQuadTree(leaves);
    for (LeafNode* leaf : leaves)
        visitor(leaf->GetHandle());
    return true;
}

EngineHandle* Engine3d::GetMeshSystem(EngineHandle* handle)
{
    LeafNode* leaf = CheckHandle<LeafNode>(handle, "GetMeshSystem");
    // Null stands both for a handle that fails the check and for a leaf without a mesh system, so
    // callers cannot tell the two apart.
    return leaf && leaf->meshSystem ? leaf->meshSystem->GetHandle() : nullptr;
}

bool Engine3d::GetLeafNodePosition(EngineHandle* handle, Matrix& out)
{
    LeafNode* leaf = CheckHandle<LeafNode>(handle, "GetLeafNodePosition");
    if (!leaf)
        return false;
    // The caller gets its own copy of the matrix, which later changes to the leaf do not alter. On
    // failure the output keeps whatever it held before.
    out = leaf->GetWorldMatrix();
    return true;
}

bool Engine3d::GetLeafNodeInfo(EngineHandle* handle, LeafNodeInfo& out)
{
    LeafNode* leaf = CheckHandle<LeafNode>(handle, "GetLeafNodeInfo");
    if (!leaf)
        return false;
    leaf->GetLeafNodeInfo(out);
    return true;
}
