// Releasing built nodes and the stored forms of face references and compact nodes.
#include "game_engine/spatial/MeshAABBNode.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshRecordReader.h"
#include "game_engine/mesh/MeshRecordWriter.h"

namespace {

// Turns face references and compact nodes into fixed-size records and back, and releases the
// children of built nodes. Each Encode and its Decode share the same offsets, so a field moved in
// one must move in the other. A box takes 24 bytes: six floats, minimum before maximum.
void EncodeBounds(const AABB& box, uint8_t* out)
{
    const float values[6] = {box.minimum.x, box.minimum.y, box.minimum.z,
                             box.maximum.x, box.maximum.y, box.maximum.z};
    for (int i = 0; i < 6; ++i)
        PutRecordFloat(out + 4 * i, values[i]);
}

AABB DecodeBounds(const uint8_t* in)
{
    AABB box;
    box.minimum.Set(RecordFloat(in), RecordFloat(in + 4), RecordFloat(in + 8));
    box.maximum.Set(RecordFloat(in + 12), RecordFloat(in + 16), RecordFloat(in + 20));
    return box;
}

} // namespace

void MeshFaceRef::Encode(uint8_t out[kStoredSize]) const
{
    PutRecordU16(out, meshId);
    PutRecordU16(out + 2, sectionIndex);
    // The three indices land at offsets 4, 6 and 8 and end exactly at kStoredSize.
    for (int i = 0; i < 3; ++i)
        PutRecordU16(out + 4 + 2 * i, vertices[i]);
}

MeshFaceRef MeshFaceRef::Decode(const uint8_t* in)
{
    // No length is checked, so the caller must supply kStoredSize readable bytes.
    MeshFaceRef ref;
    ref.meshId = RecordU16(in);
    ref.sectionIndex = RecordU16(in + 2);
    for (int i = 0; i < 3; ++i)
        ref.vertices[i] = RecordU16(in + 4 + 2 * i);
    return ref;
}

MeshAABBNode::~MeshAABBNode()
{
    // kInNodeArray wins over kOwnsChildren: a node in the tree's array does not delete its
    // children one by one.
    if ((flags & kOwnsChildren) && !(flags & kInNodeArray)) {
        MyMem* memory = MyMem::Get();
        memory->Delete(first);
        memory->Delete(second);
    }
}

void MeshUberAABBNode::Encode(uint8_t out[kStoredSize]) const
{
    out[0] = flags;
    // Byte 1 holds no field; Decode skips it.
    out[1] = 0;
    PutRecordU16(out + 2, leafFaceCount);
    EncodeBounds(bounds, out + 4);
    PutRecordInt32(out + 28, firstEntry);
    PutRecordInt32(out + 32, firstChild);
    PutRecordInt32(out + 36, secondChild);
}

MeshUberAABBNode MeshUberAABBNode::Decode(const uint8_t* in)
{
    MeshUberAABBNode node;
    node.flags = in[0];
    node.leafFaceCount = RecordU16(in + 2);
    node.bounds = DecodeBounds(in + 4);
    node.firstEntry = RecordInt32(in + 28);
    // Child numbers are copied with their plus 1 still on: 1 means node 0, and 0 means no child.
    node.firstChild = RecordInt32(in + 32);
    node.secondChild = RecordInt32(in + 36);
    return node;
}
