// Building, writing and releasing the mesh BSP, and resolving its faces.
#include "game_engine/spatial/MeshSystemAABB.h"

#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshRecordWriter.h"
#include "game_engine/mesh/MeshSystemView.h"
#include "game_engine/spatial/MeshFace.h"
#include "game_engine/spatial/MeshFaceCache.h"
#include "utils/ChunkWriter.h"
#include "utils/LogSink.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns the triangles of a mesh system into a tree of boxes, writes it as a chunk, and resolves
// face numbers into ring records. Build gathers the triangles through OnIndexedTriangle, gives the
// root every face number and lets Subdivide pass them down, which needs GetFace for the corners.
// m_slots ties each face to its record in the shared ring, and GetFace, ForgetFace and Clear keep
// both sides in step. Clear returns the object to having no tree, before a build and after a
// failed one.
MeshSystemAABB::BuildLimits g_limits;

MyMem& Memory()
{
    return *MyMem::Get();
}

// Node flags of the stored form other than the child marks, which the writer sets from the children.
constexpr uint8_t kChildMarks = MeshAABBNode::kHasFirst | MeshAABBNode::kHasSecond;

int32_t CountNodes(const MeshAABBNode* node)
{
    if (!node)
        return 0;
    return 1 + CountNodes(node->first) + CountNodes(node->second);
}

// Writes the node, then its whole first subtree, then its second, with no links stored:
// ReadChunkNode rebuilds the tree from the child marks and this order alone. A leaf of 30 faces
// takes 25 + 4 + 120 = 149 bytes.
void WriteNode(MeshRecordWriter& out, const MeshAABBNode& node)
{
    uint8_t flags = node.flags & ~kChildMarks;
    if (node.first)
        flags |= MeshAABBNode::kHasFirst;
    if (node.second)
        flags |= MeshAABBNode::kHasSecond;
    out.Write(&flags, 1);
    const float bounds[6] = {node.bounds.minimum.x, node.bounds.minimum.y, node.bounds.minimum.z,
                             node.bounds.maximum.x, node.bounds.maximum.y, node.bounds.maximum.z};
    out.WriteFloats(bounds, 6);
    if (node.flags & MeshAABBNode::kLeaf) {
        out.WriteInt32(static_cast<int32_t>(node.faces.size()));
        // A mesh system without triangles gets here under the default limits: its root holds 0
        // faces, fewer than 30, and stays a leaf. The count 0 is still written, and ReadChunkNode
        // accepts it.
        if (node.faces.empty())
            EngineLogPrintf(GetEngineLog(), "Invalid empty leaf node!!\n");
        for (int32_t face : node.faces)
            out.WriteInt32(face);
    }
    if (node.first)
        WriteNode(out, *node.first);
    if (node.second)
        WriteNode(out, *node.second);
}

} // namespace

void MeshSystemAABB::SetBuildLimits(int32_t minFaces, int32_t maxDepth, float minExtent)
{
    g_limits.minFaces = minFaces;
    // ReadChunkNode refuses trees deeper than kMaxDepth, so none may be built. 100 becomes 64, and
    // -5 becomes 0, which leaves the root as the only node.
    g_limits.maxDepth = std::clamp(maxDepth, 0, kMaxDepth);
    g_limits.minExtent = minExtent;
}

MeshSystemAABB::BuildLimits MeshSystemAABB::GetBuildLimits()
{
    return g_limits;
}

MeshSystemAABB::MeshSystemAABB(MeshSystemView& meshSystem)
    : m_meshSystem(&meshSystem), m_name(meshSystem.GetName())
{
}

MeshSystemAABB::~MeshSystemAABB()
{
    // Release calls ForgetFace on the owner of each linked record, this tree included, so it runs
    // while the slots still exist.
    MeshFaceCache::Release();
    Clear();
}

void MeshSystemAABB::Clear()
{
    MyMem& memory = Memory();
    if (m_slots) {
        // Records of the ring that still hold this tree's faces let go of it.
        for (int32_t i = 0; i < m_faceCount; ++i)
            if (m_slots[i])
                m_slots[i]->owner = nullptr;
        memory.Delete(m_slots);
    }
    memory.Delete(m_root);
    memory.Delete(m_nodeArray);
    memory.Delete(m_faces);
    m_slots = nullptr;
    m_root = nullptr;
    m_nodeArray = nullptr;
    m_faces = nullptr;
    // The uber views point into data the tree doesn't own, so they are dropped and not deleted.
    m_uberFaces = nullptr;
    m_compactRoot = nullptr;
    m_compactNodes = nullptr;
    m_leafFaces = nullptr;
    m_faceCount = 0;
    m_nodeCount = 0;
    m_collected.clear();
    m_reportedBadFace = false;
}

void MeshSystemAABB::OnIndexedTriangle(uint16_t meshId, uint16_t sectionIndex, uint16_t i0, uint16_t i1,
                                       uint16_t i2)
{
    MeshFaceRef ref;
    ref.meshId = meshId;
    ref.sectionIndex = sectionIndex;
    ref.vertices[0] = i0;
    ref.vertices[1] = i1;
    ref.vertices[2] = i2;
    // The position in this list becomes the face number, as Build copies the list to m_faces in
    // order.
    m_collected.push_back(ref);
}

// The index isn't checked here; it must lie within 0..m_faceCount - 1. The uber form is decoded
// afresh on each call, face 3 from byte 30.
MeshFaceRef MeshSystemAABB::GetFaceRef(int32_t faceIndex) const
{
    if (m_uberFaces)
        return MeshFaceRef::Decode(m_uberFaces + static_cast<size_t>(faceIndex) * MeshFaceRef::kStoredSize);
    return m_faces[faceIndex];
}

// The result is good only until the ring comes round: the 20,000th Take after this one reuses the
// record, whichever tree asks for it. Callers use the face at once and don't keep it.
MeshFace* MeshSystemAABB::GetFace(int32_t faceIndex)
{
    if (faceIndex < 0 || faceIndex >= m_faceCount)
        return nullptr;
    if (m_slots[faceIndex])
        return m_slots[faceIndex];
    const MeshFaceRef ref = GetFaceRef(faceIndex);
    const MeshSection* section = m_meshSystem->FindSection(ref.meshId, ref.sectionIndex);
    Vector3d corners[3];
    if (!section || !m_meshSystem->GetTrianglePositions(section, ref.vertices[0], ref.vertices[1],
                                                        ref.vertices[2], corners)) {
        // The slot of a bad face stays null, so each later call tries again and fails again; the
        // flag keeps the log to one line until Clear.
        if (!m_reportedBadFace)
            LogWrite(LOG_ERROR, "MeshSystemAABB", "GetFace",
                     "%s: face %d names mesh %d section %d vertices %d %d %d, which the mesh system lacks",
                     m_name.Text(), faceIndex, ref.meshId, ref.sectionIndex, ref.vertices[0], ref.vertices[1],
                     ref.vertices[2]);
        m_reportedBadFace = true;
        return nullptr;
    }
    MeshFace* face = MeshFaceCache::Take();
    if (!face)
        return nullptr;
    face->Setup(this, faceIndex, section, m_meshSystem->GetSectionMaterial(section), corners);
    // Take may just have cleared another slot of this same tree, if the record it reused was one
    // of ours.
    m_slots[faceIndex] = face;
    return face;
}

void MeshSystemAABB::ForgetFace(int32_t faceIndex)
{
    if (m_slots && faceIndex >= 0 && faceIndex < m_faceCount)
        m_slots[faceIndex] = nullptr;
}

void MeshSystemAABB::Build(ChunkWriter& writer)
{
    Clear();
    m_meshSystem->WalkIndexedTriangles(*this);
    std::vector<MeshFaceRef> collected;
    // The swap leaves m_collected empty, and the list's memory goes when Build returns, on the
    // failing paths too.
    collected.swap(m_collected);
    if (collected.size() > static_cast<size_t>(INT32_MAX)) {
        Refuse("Build", "has more triangles than a tree can number");
        return;
    }
    MyMem& memory = Memory();
    m_faceCount = static_cast<int32_t>(collected.size());
    if (m_faceCount > 0) {
        m_faces = memory.NewArray<MeshFaceRef>(collected.size());
        m_slots = memory.NewArray<MeshFace*, MyMemKind::MeshfacecachePtr>(collected.size());
        if (!m_faces || !m_slots) {
            Clear();
            return;
        }
        std::copy(collected.begin(), collected.end(), m_faces);
        std::fill(m_slots, m_slots + m_faceCount, nullptr);
    }
    m_root = memory.New<MeshAABBNode>();
    if (!m_root) {
        Clear();
        return;
    }
    m_root->bounds = m_meshSystem->GetBounds();
    m_root->faces.resize(static_cast<size_t>(m_faceCount));
    for (int32_t i = 0; i < m_faceCount; ++i)
        m_root->faces[static_cast<size_t>(i)] = i;
    // Needs m_faces and the nulled m_slots in place, since it resolves faces through GetFace.
    Subdivide(*m_root, 0);
    m_nodeCount = CountNodes(m_root) - 1;
    WriteChunk(writer);
}

void MeshSystemAABB::Subdivide(MeshAABBNode& node, int32_t depth)
{
    const Vector3d extent = node.bounds.maximum - node.bounds.minimum;
    int axis = 0;
    float longest = extent.x;
    if (extent.y > extent.x) {
        axis = 1;
        longest = extent.y;
    }
    // Ties go to the earlier axis: extents 4, 6, 6 split y, and a cube splits x.
    if (extent.z > extent.x && extent.z > extent.y) {
        axis = 2;
        longest = extent.z;
    }
    // With the default limits 29 faces stay together and 30 may be split. A leaf keeps its face
    // list; a split node gives its list up below.
    if (static_cast<int64_t>(node.faces.size()) < g_limits.minFaces || depth >= g_limits.maxDepth ||
        longest < g_limits.minExtent) {
        node.flags |= MeshAABBNode::kLeaf;
        return;
    }

    static constexpr uint8_t kSplitFlags[3] = {MeshAABBNode::kSplitX, MeshAABBNode::kSplitY,
                                               MeshAABBNode::kSplitZ};
    const auto component = [](Vector3d& v, int which) -> float& {
        return which == 0 ? v.x : which == 1 ? v.y : v.z;
    };
    AABB halves[2] = {node.bounds, node.bounds};
    const float middle = (component(node.bounds.minimum, axis) + component(node.bounds.maximum, axis)) * 0.5f;
    component(halves[0].maximum, axis) = middle;
    component(halves[1].minimum, axis) = middle;
    node.flags |= kSplitFlags[axis];

    MeshAABBNode* children[2] = {nullptr, nullptr};
    for (int side = 0; side < 2; ++side) {
        const AABB& half = halves[side];
        std::vector<int32_t> faces;
        AABB reach;
        reach.SetEmpty();
        // A triangle that crosses the middle goes to both halves, so several leaves can list one
        // face, which is why queries carry a stamp. A face that can't be resolved is in neither
        // half, though it still counts in m_faceCount.
        for (int32_t faceIndex : node.faces) {
            const MeshFace* face = GetFace(faceIndex);
            if (!face || !half.IntersectsTriangle(face->corners[0], face->corners[1], face->corners[2]))
                continue;
            faces.push_back(faceIndex);
            reach.Grow(face->corners[0]);
            reach.Grow(face->corners[1]);
            reach.Grow(face->corners[2]);
        }
        if (faces.empty())
            continue;
        MeshAABBNode* child = Memory().New<MeshAABBNode>();
        if (!child)
            continue;
        // The child's box is the part of the half its triangles reach: with a half of 0..4 and
        // triangles spanning 1..7 it becomes 1..4. This drops empty space and still keeps the
        // child inside its half.
        child->bounds.minimum.Set(std::max(reach.minimum.x, half.minimum.x),
                                  std::max(reach.minimum.y, half.minimum.y),
                                  std::max(reach.minimum.z, half.minimum.z));
        child->bounds.maximum.Set(std::min(reach.maximum.x, half.maximum.x),
                                  std::min(reach.maximum.y, half.maximum.y),
                                  std::min(reach.maximum.z, half.maximum.z));
        child->faces.swap(faces);
        children[side] = child;
    }
    node.first = children[0];
    node.second = children[1];
    node.flags |= MeshAABBNode::kOwnsChildren;
    // Both halves have been filled from this list by now. Swapping with an empty vector frees the
    // memory, which clear() would keep, before the recursion allocates more lists.
    std::vector<int32_t>().swap(node.faces);
    if (node.first)
        Subdivide(*node.first, depth + 1);
    if (node.second)
        Subdivide(*node.second, depth + 1);
}

bool MeshSystemAABB::WriteChunk(ChunkWriter& writer) const
{
    if (!m_root)
        return false;
    writer.BeginChunk("mesh_bsp", 1, 0);
    ChunkRecordWriter out(writer);
    out.WriteText(m_name.Text());
    out.WriteInt32(m_faceCount);
    for (int32_t i = 0; i < m_faceCount; ++i) {
        uint8_t bytes[MeshFaceRef::kStoredSize];
        m_faces[i].Encode(bytes);
        out.Write(bytes, MeshFaceRef::kStoredSize);
    }
    // The root isn't counted, because Load allocates it apart from the array it sizes with this
    // number.
    out.WriteInt32(CountNodes(m_root) - 1);
    WriteNode(out, *m_root);
    writer.EndChunk();
    return true;
}

MeshBspSizes MeshSystemAABB::ReportSizes() const
{
    const auto clamped = [](int64_t value) {
        return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
    };
    MeshBspSizes sizes;
    sizes.faceCount = m_faceCount;
    sizes.faceBytes = clamped(int64_t(m_faceCount) * MeshFaceRef::kStoredSize);
    // Worked out in 64 bits and then capped: 100 faces and 10 nodes give 1000 + 480 = 1480, while
    // 300 million faces would overflow 32 bits.
    sizes.totalBytes = clamped(int64_t(m_faceCount) * MeshFaceRef::kStoredSize + int64_t(48) * m_nodeCount);
    sizes.nodeCount = m_nodeCount;
    return sizes;
}

void MeshSystemAABB::Render(const Matrix* transform, uint32_t colour, float value)
{
    // A tree of more than 20,000 faces reuses its own records on the way, so each face is drawn
    // before the next is resolved.
    for (int32_t i = 0; i < m_faceCount; ++i)
        if (const MeshFace* face = GetFace(i))
            face->DebugDraw(transform, nullptr, colour, value);
}

void MeshSystemAABB::Refuse(const char* source, const char* reason)
{
    LogWrite(LOG_ERROR, "MeshSystemAABB", source, "%s: mesh BSP %s", m_name.Text(), reason);
    Clear();
}
