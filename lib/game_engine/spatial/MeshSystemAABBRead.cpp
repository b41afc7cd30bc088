// Reading the mesh BSP from its mesh file chunk (copying it to the uber writer) and from the uber mesh file,
// with every count, index and link checked before it is used.
#include "game_engine/spatial/MeshSystemAABB.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshRecordReader.h"
#include "game_engine/mesh/MeshRecordWriter.h"
#include "game_engine/mesh/MeshSystemView.h"
#include "game_engine/mesh/UberMeshWriter.h"
#include "utils/AsciiCase.h"
#include "utils/ChunkReader.h"

#include <algorithm>
#include <climits>

namespace {

// The smallest stored node: flags and bounds.
constexpr int64_t kNodeHeaderSize = 25;

} // namespace

// The state of one chunk read: the node array's next free slot and, for the uber copy, the compact records
// and leaf list made on the way.
struct MeshSystemAABB::ChunkTreeRead {
    ChunkTreeRead(MeshRecordReader& source, float x, float y, bool compact)
        : in(source), xOffset(x), yOffset(y), makeCompact(compact)
    {
    }

    MeshRecordReader& in;
    float xOffset;
    float yOffset;
    bool makeCompact;
    int32_t nextNode = 0;
    // Kept apart from compactNodes, since the root takes no slot and no link names it.
    MeshUberAABBNode compactRoot;
    std::vector<MeshUberAABBNode> compactNodes;
    std::vector<int32_t> leafList;
    // Stays null when the data simply runs out; Load then gives its general reason.
    const char* failure = nullptr;
};

// Reads the parts in the order WriteChunk wrote them. A missing chunk, another version or another
// name returns quietly, with the old tree already cleared; each failure after that goes through
// Refuse, which logs it and frees what was read so far.
bool MeshSystemAABB::Load(ChunkReader& reader, UberMeshWriter* uberWriter, float xOffset, float yOffset)
{
    Clear();
    uint8_t major = 0;
    uint8_t minor = 0;
    if (!reader.FindChunk("mesh_bsp", major, minor) || major != 1 || minor != 0)
        return false;
    ChunkRecordReader in(reader);
    std::string name;
    if (!in.ReadText(name) || !AsciiEqualsNoCase(name, m_name.Text()))
        return false;

    // The faces: the count is checked against the bytes left before anything is kept.
    int32_t faceCount = 0;
    // The product needs 64 bits: a damaged count of 300 million would be 3,000,000,000 bytes and
    // overflow 32.
    if (!in.ReadInt32(faceCount) || faceCount < 0 ||
        int64_t(faceCount) * MeshFaceRef::kStoredSize > reader.Cursor().Remaining()) {
        Refuse("Load", "face count runs past the chunk");
        return false;
    }
    const uint8_t* stored = in.View(static_cast<uint32_t>(int64_t(faceCount) * MeshFaceRef::kStoredSize));
    MyMem& memory = *MyMem::Get();
    if (faceCount > 0) {
        m_faces = memory.NewArray<MeshFaceRef>(static_cast<size_t>(faceCount));
        m_slots = memory.NewArray<MeshFace*, MyMemKind::MeshfacecachePtr>(static_cast<size_t>(faceCount));
        if (!stored || !m_faces || !m_slots) {
            Refuse("Load", "faces can't be read");
            return false;
        }
        for (int32_t i = 0; i < faceCount; ++i)
            m_faces[i] = MeshFaceRef::Decode(stored + static_cast<size_t>(i) * MeshFaceRef::kStoredSize);
        std::fill(m_slots, m_slots + faceCount, nullptr);
    }
    // Set only once the slots are filled. A Refuse before this runs Clear, which looks through
    // m_faceCount slots and must still find 0 there.
    m_faceCount = faceCount;

    // The nodes: every node needs at least its flags and bounds in the chunk, the root included.
    int32_t nodeCount = 0;
    // Three nodes and the root need at least 4 * 25 = 100 bytes. Checking this first keeps a
    // damaged count from asking for a huge array.
    if (!in.ReadInt32(nodeCount) || nodeCount < 0 ||
        (int64_t(nodeCount) + 1) * kNodeHeaderSize > reader.Cursor().Remaining()) {
        Refuse("Load", "node count runs past the chunk");
        return false;
    }
    // takeSlot in ReadChunkNode checks against this, so it has to be set before the tree is read.
    m_nodeCount = nodeCount;
    if (nodeCount > 0) {
        m_nodeArray = memory.NewArray<MeshAABBNode>(static_cast<size_t>(nodeCount));
        if (!m_nodeArray) {
            Refuse("Load", "nodes can't be allocated");
            return false;
        }
    }
    m_root = memory.New<MeshAABBNode>();
    if (!m_root) {
        Refuse("Load", "root can't be allocated");
        return false;
    }
    ChunkTreeRead read(in, xOffset, yOffset, uberWriter != nullptr);
    // Sized in advance because the records are stored by slot, and the nodes aren't read in slot
    // order.
    if (read.makeCompact)
        read.compactNodes.resize(static_cast<size_t>(nodeCount));
    if (!ReadChunkNode(read, *m_root, -1, 0)) {
        Refuse("Load", read.failure ? read.failure : "tree runs past the chunk");
        return false;
    }

    // Nothing goes to the uber writer until the whole tree has been read, so a damaged chunk
    // leaves no partial copy there. The order is the one LoadFromUber expects: faces, node count,
    // root, nodes, leaf list.
    if (uberWriter) {
        UberRecordWriter out(*uberWriter);
        out.WriteInt32(m_faceCount);
        for (int32_t i = 0; i < m_faceCount; ++i) {
            uint8_t bytes[MeshFaceRef::kStoredSize];
            m_faces[i].Encode(bytes);
            out.Write(bytes, MeshFaceRef::kStoredSize);
        }
        out.WriteInt32(m_nodeCount);
        uint8_t record[MeshUberAABBNode::kStoredSize];
        read.compactRoot.Encode(record);
        out.Write(record, MeshUberAABBNode::kStoredSize);
        for (const MeshUberAABBNode& node : read.compactNodes) {
            node.Encode(record);
            out.Write(record, MeshUberAABBNode::kStoredSize);
        }
        out.WriteInt32(static_cast<int32_t>(read.leafList.size()));
        for (int32_t face : read.leafList)
            out.WriteInt32(face);
    }
    return true;
}

// Reads one node, gives its children their slots, stores the compact record and then reads the two
// subtrees. compactIndex is the node's own slot, or -1 for the root. On false the tree is half
// built, and Load clears it through Refuse.
bool MeshSystemAABB::ReadChunkNode(ChunkTreeRead& read, MeshAABBNode& node, int32_t compactIndex,
                                   int32_t depth)
{
    // Checked before anything is read, so damaged data can't drive the recursion further: depth 64
    // passes and 65 is refused.
    if (depth > kMaxDepth) {
        read.failure = "tree is deeper than a tree may be";
        return false;
    }
    const uint8_t* header = read.in.View(kNodeHeaderSize);
    if (!header)
        return false;
    const bool inArray = (node.flags & MeshAABBNode::kInNodeArray) != 0;
    // kOwnsChildren is masked off because children read here are slots of m_nodeArray and not
    // allocations of their own. kInNodeArray, set by takeSlot, would be lost in this assignment,
    // so it is carried over.
    node.flags = static_cast<uint8_t>((header[0] & ~MeshAABBNode::kOwnsChildren) |
                                      (inArray ? MeshAABBNode::kInNodeArray : 0));
    // Only x and y move: a stored x of 110 with an offset of 100 becomes 10, while z is kept.
    node.bounds.minimum.Set(RecordFloat(header + 1) - read.xOffset, RecordFloat(header + 5) - read.yOffset,
                            RecordFloat(header + 9));
    node.bounds.maximum.Set(RecordFloat(header + 13) - read.xOffset, RecordFloat(header + 17) - read.yOffset,
                            RecordFloat(header + 21));

    MeshUberAABBNode compact;
    compact.flags = node.flags;
    compact.bounds = node.bounds;
    // Taken before the leaf adds its faces, so it is the start of its run: after 12 entries, a
    // leaf of 5 faces covers 12 to 16.
    compact.firstEntry = static_cast<int32_t>(read.leafList.size());
    if (node.flags & MeshAABBNode::kLeaf) {
        int32_t count = 0;
        if (!read.in.ReadInt32(count) || count < 0)
            return false;
        // The largest count that passes is 536,870,911; one more makes the byte size
        // 2,147,483,648.
        if (int64_t(count) * 4 > INT32_MAX)
            return false;
        const uint8_t* stored = read.in.View(static_cast<uint32_t>(count) * 4);
        if (!stored)
            return false;
        // The list grows only after View has shown that the bytes are there, so a false count
        // can't cause a large allocation.
        node.faces.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            const int32_t face = RecordInt32(stored + 4 * static_cast<size_t>(i));
            // Later code indexes m_faces and m_slots with these numbers, so each is checked once
            // here.
            if (face < 0 || face >= m_faceCount) {
                read.failure = "leaf names a face beyond the face count";
                return false;
            }
            node.faces[static_cast<size_t>(i)] = face;
        }
        if (read.makeCompact) {
            if (count > UINT16_MAX) {
                read.failure = "leaf holds more faces than the uber form can count";
                return false;
            }
            compact.leafFaceCount = static_cast<uint16_t>(count);
            read.leafList.insert(read.leafList.end(), node.faces.begin(), node.faces.end());
        }
    }

    // Children take the next free slots of the node array, the first child's before the second's.
    const auto takeSlot = [&](MeshAABBNode*& child, int32_t& compactChild) {
        // Keeps the index inside m_nodeArray, and with a node count of 0 keeps the null array from
        // being touched.
        if (read.nextNode >= m_nodeCount) {
            read.failure = "tree has more nodes than its node count";
            return false;
        }
        // The link is the slot plus one, as 0 means no child: slot 0 gets link 1.
        compactChild = read.nextNode + 1;
        child = &m_nodeArray[read.nextNode++];
        child->flags = MeshAABBNode::kInNodeArray;
        return true;
    };
    // Both children get slots before either subtree is read. If the root and its first child each
    // have two children, the root's take slots 0 and 1 and the grandchildren 2 and 3, yet the
    // chunk holds them as 0, 2, 3, 1.
    if ((node.flags & MeshAABBNode::kHasFirst) && !takeSlot(node.first, compact.firstChild))
        return false;
    if ((node.flags & MeshAABBNode::kHasSecond) && !takeSlot(node.second, compact.secondChild))
        return false;
    // Stored only now, because the links are known once the slots are taken.
    if (read.makeCompact) {
        if (compactIndex < 0)
            read.compactRoot = compact;
        else
            read.compactNodes[static_cast<size_t>(compactIndex)] = compact;
    }
    if (node.first && !ReadChunkNode(read, *node.first, compact.firstChild - 1, depth + 1))
        return false;
    if (node.second && !ReadChunkNode(read, *node.second, compact.secondChild - 1, depth + 1))
        return false;
    return true;
}

bool MeshSystemAABB::LoadFromUber(UberMeshReader& reader)
{
    Clear();
    UberRecordReader in(reader);
    // Each part is viewed in place once all its bytes are known to be there; an empty part takes none.
    const auto view = [&in](int32_t count, int32_t size, const uint8_t*& out) {
        // The 64-bit product guards the 32-bit size passed to View below.
        if (count < 0 || int64_t(count) * size > INT32_MAX)
            return false;
        out = in.View(static_cast<uint32_t>(count) * static_cast<uint32_t>(size));
        return out != nullptr;
    };
    int32_t faceCount = 0;
    int32_t nodeCount = 0;
    int32_t leafCount = 0;
    const uint8_t* faces = nullptr;
    const uint8_t* root = nullptr;
    const uint8_t* nodes = nullptr;
    const uint8_t* leaves = nullptr;
    // The chain is the stored layout: each read moves on to the next part, so the order can't
    // change, and the first failure skips the rest.
    if (!in.ReadInt32(faceCount) || !view(faceCount, MeshFaceRef::kStoredSize, faces) ||
        !in.ReadInt32(nodeCount) || !view(1, MeshUberAABBNode::kStoredSize, root) ||
        !view(nodeCount, MeshUberAABBNode::kStoredSize, nodes) || !in.ReadInt32(leafCount) ||
        !view(leafCount, 4, leaves)) {
        Refuse("LoadFromUber", "runs past the uber data");
        return false;
    }
    m_faceCount = faceCount;
    // The views are kept and not copied, so the uber data has to stay in place for as long as the
    // tree is used.
    m_uberFaces = faces;
    m_nodeCount = nodeCount;
    m_compactRoot = root;
    m_compactNodes = nodes;
    m_leafFaces = leaves;
    // Reads the members set above, so they come first; on failure Refuse resets them.
    if (!ValidateCompactTree(leafCount)) {
        Refuse("LoadFromUber", "compact tree links nodes or faces that are not there");
        return false;
    }
    if (faceCount > 0) {
        m_slots =
            MyMem::Get()->NewArray<MeshFace*, MyMemKind::MeshfacecachePtr>(static_cast<size_t>(faceCount));
        if (!m_slots) {
            Refuse("LoadFromUber", "faces can't be allocated");
            return false;
        }
        std::fill(m_slots, m_slots + faceCount, nullptr);
    }
    return true;
}

// Checks once what the queries then rely on without checks: face numbers, leaf ranges, links and
// depth. It uses a list of pending nodes in place of recursion, so damaged links can't exhaust the
// stack.
bool MeshSystemAABB::ValidateCompactTree(int32_t leafCount) const
{
    for (int32_t i = 0; i < leafCount; ++i) {
        const int32_t face = RecordInt32(m_leafFaces + 4 * static_cast<size_t>(i));
        if (face < 0 || face >= m_faceCount)
            return false;
    }
    // Every node is reached at most once from the root, so the walk is a tree no deeper than kMaxDepth.
    std::vector<uint8_t> reached(static_cast<size_t>(m_nodeCount), 0);
    struct Pending {
        const uint8_t* record;
        int32_t depth;
    };
    std::vector<Pending> pending{{m_compactRoot, 0}};
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        if (next.depth > kMaxDepth)
            return false;
        const MeshUberAABBNode node = MeshUberAABBNode::Decode(next.record);
        if (node.flags & MeshAABBNode::kLeaf) {
            // Added in 64 bits, so a firstEntry near INT32_MAX can't wrap. In a list of 16
            // entries, a leaf with firstEntry 12 and 5 faces ends at 17 and is refused.
            if (node.firstEntry < 0 || int64_t(node.firstEntry) + node.leafFaceCount > leafCount)
                return false;
            // The links of a leaf aren't looked at, as the walks don't follow them either.
            continue;
        }
        for (const int32_t child : {node.firstChild, node.secondChild}) {
            if (child == 0)
                continue;
            // A node already reached means a loop or a shared subtree; a loop would keep a query
            // from ending.
            if (child < 0 || child > m_nodeCount || reached[static_cast<size_t>(child - 1)])
                return false;
            // Marked when queued and not when visited, so a node naming the same child twice is
            // caught as well.
            reached[static_cast<size_t>(child - 1)] = 1;
            pending.push_back(
                {m_compactNodes + static_cast<size_t>(child - 1) * MeshUberAABBNode::kStoredSize,
                 next.depth + 1});
        }
    }
    return true;
}
