// The game object's description in the server's state stream: state, children and details.
#include "game_objects/model/GameObject.h"

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/ObjectDescriptionRead.h"
#include "messages/MessageBitStream.h"
#include "utils/LogSink.h"

#include <algorithm>

namespace {

// Writes an object with its children into a bit stream and rebuilds them from it. A record is
// class code, guid and, for a child, its slot, followed by the description: state, child records,
// details. Reading starts at the state, because the object already exists; for each child the
// parent reads code, guid and slot, creates the object and lets it read its own description. Both
// directions must keep the same field order and widths, as nothing between the fields tells them
// apart. One ObjectDescriptionRead goes down through all levels, so its limits hold for the whole
// tree.
const char* const kCategory = "GameObject";

// These widths are shared by writer and reader, so a change alters the stream format. Ten bits
// hold values up to 1023, and eight bits leave an angle 256 values.
constexpr unsigned kClassCodeBits = 10;
constexpr unsigned kChildCountBits = 10;
constexpr unsigned kAngleBits = 8;
// The most child records one description can announce.
constexpr uint32_t kMaxChildRecords = (1u << kChildCountBits) - 1;

} // namespace

void GameObject::WriteToStream(MessageBitStream& stream, bool detailed) const
{
    stream.WriteBitsMasked(static_cast<uint32_t>(mProperties->class_code), kClassCodeBits);
    stream.WriteGuid(mGuid);
    // Only an object with a parent has a slot to write; the parent's loop in ReadDescription reads
    // it right after the guid.
    if (mParent != nullptr)
        stream.WritePrefixCount(mSlotIndex);
    WriteDescriptionToStream(stream, detailed);
}

void GameObject::WriteDescriptionToStream(MessageBitStream& stream, bool detailed) const
{
    WriteStateToStream(stream, detailed);
    // Non-detailed descriptions stop at the class's own slots; the count is what is written, at most as many
    // records as the count field holds.
    const size_t end = detailed
                           ? mChildren.size()
                           : std::min(mChildren.size(), static_cast<size_t>(std::max(GetNumChildSlots(), 0)));
    // The count has to precede the records, so the slots are walked twice. With five slots of
    // which 1 and 3 are filled, a set flag, the count 2 and two records are written; with none
    // filled, just a clear flag. Empty slots leave no trace, since each record carries its own
    // slot.
    uint32_t count = 0;
    for (size_t slot = 0; slot < end && count < kMaxChildRecords; ++slot)
        count += mChildren[slot] != nullptr ? 1 : 0;
    stream.WriteFlag(count != 0);
    if (count != 0)
        stream.WriteBitsMasked(count, kChildCountBits);
    // Stops when the announced number of records is out, so that an object with more than 1023
    // children still writes as many as it counted.
    for (size_t slot = 0; slot < end && count > 0; ++slot) {
        if (mChildren[slot] != nullptr) {
            mChildren[slot]->WriteToStream(stream, detailed);
            --count;
        }
    }
    WriteDetailsToStream(stream, detailed);
}

void GameObject::WriteStateToStream(MessageBitStream& stream, bool) const
{
    // A child's record leaves out position, orientation and velocity.
    if (mParent == nullptr) {
        stream.WritePosition(GetPosition());
        stream.WriteAngle(mOrientation.x, kAngleBits);
        stream.WriteAngle(mOrientation.y, kAngleBits);
        stream.WriteAngle(mOrientation.z, kAngleBits);
        stream.WriteVelocity(GetVelocity());
    }
    stream.WriteEmpire(mEmpire);
    stream.WriteFlag(IsDestroyed());
    if (IsDestroyed())
        stream.WriteFlag(IsVaporized());
}

void GameObject::ReadStateFromStream(MessageBitStream& stream, bool, bool isChild)
{
    // The caller passes isChild because mParent can't tell: a child is attached only after its
    // description has been read.
    if (!isChild) {
        const MessageVector position = stream.ReadPosition();
        EulerAngles16 orientation;
        orientation.x = stream.ReadAngle(kAngleBits);
        orientation.y = stream.ReadAngle(kAngleBits);
        orientation.z = stream.ReadAngle(kAngleBits);
        const MessageVector velocity = stream.ReadVelocity();
        SetPosition(Vector3d{position.x, position.y, position.z});
        SetOrientation(orientation);
        SetVelocity(Vector3d{velocity.x, velocity.y, velocity.z});
    }
    SetEmpire(stream.ReadEmpire());
    if (!stream.ReadFlag())
        return;
    // The writer adds this flag only after a set destroyed flag, hence the return above for live
    // objects. A destroyed object is rebuilt by taking its health to zero.
    const bool vaporized = stream.ReadFlag();
    SetHealth(0.0f);
    SetVaporized(vaporized);
}

// The base object writes no detail bits, and ReadDetailsFromStream accordingly takes none.
void GameObject::WriteDetailsToStream(MessageBitStream&, bool) const
{
}

void GameObject::ReadDetailsFromStream(MessageBitStream&, bool, bool)
{
}

bool GameObject::ReadFromStream(MessageBitStream& stream, bool detailed, bool isChild)
{
    // The record of created objects is local here and ends with the call; a caller that needs the
    // list passes its own.
    ObjectDescriptionRead read;
    return ReadFromStream(stream, detailed, isChild, read);
}

bool GameObject::ReadFromStream(MessageBitStream& stream, bool detailed, bool isChild,
                                ObjectDescriptionRead& read)
{
    return ReadDescription(stream, detailed, isChild, read, 1);
}

bool GameObject::ReadDescription(MessageBitStream& stream, bool detailed, bool isChild,
                                 ObjectDescriptionRead& read, int depth)
{
    ReadStateFromStream(stream, detailed, isChild);
    const uint32_t count = stream.ReadFlag() ? stream.ReadUnsigned(kChildCountBits) : 0;
    // The object being read has depth 1, and one at kMaxDepth may have no children. The test comes
    // before any child is created.
    if (count > 0 && depth >= ObjectDescriptionRead::kMaxDepth) {
        LogWrite(LOG_ERROR, kCategory, "ReadFromStream",
                 "Object %d of type %s: children nest deeper than %d levels", mGuid, GetClassName(),
                 ObjectDescriptionRead::kMaxDepth);
        return false;
    }
    // The slot vector as the children read so far will have grown it; their growth counts before their own
    // descriptions are read, so that nested children count against what is left.
    size_t slotsAfterAdding = mChildren.size();
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t classCode = static_cast<int32_t>(stream.ReadUnsigned(kClassCodeBits));
        const uint16_t guid = stream.ReadGuid();
        const uint32_t slot = stream.ReadPrefixCount();
        // An unknown code ends the read: without an object of the class, its description can't be
        // read past to reach the next record.
        InternedName className;
        if (mManager == nullptr || !mManager->GetClassNameByCode(classCode, className))
            return false;
        if (read.created.size() >= ObjectDescriptionRead::kMaxObjects) {
            LogWrite(LOG_ERROR, kCategory, "ReadFromStream",
                     "Object %d of type %s: more than %zu objects in one read", mGuid, GetClassName(),
                     ObjectDescriptionRead::kMaxObjects);
            return false;
        }
        // Slot 6 needs 7 entries: with 4 there already the growth is 3, and a later child in slot
        // 2 adds nothing. The sum runs over the whole tree, not per object.
        const size_t slots = static_cast<size_t>(slot) + 1;
        const size_t growth = slots > slotsAfterAdding ? slots - slotsAfterAdding : 0;
        if (read.slotGrowth + growth > ObjectDescriptionRead::kMaxSlotGrowth) {
            LogWrite(LOG_ERROR, kCategory, "ReadFromStream",
                     "Object %d of type %s: child slots beyond the %zu that one read may add", mGuid,
                     GetClassName(), ObjectDescriptionRead::kMaxSlotGrowth);
            return false;
        }
        read.slotGrowth += growth;
        slotsAfterAdding += growth;
        GameObject* child = mManager->CreateGameObject(className, guid, 0);
        if (child == nullptr)
            return false;
        // Listed before its description is read, so that a child whose read fails is still known
        // to the holder of the list, though it has no parent yet.
        read.created.push_back({child, guid});
        if (!child->ReadDescription(stream, detailed, true, read, depth + 1)) {
            LogWrite(LOG_ERROR, kCategory, "ReadFromStream",
                     "Object %d of type %s, error in child's ReadFromStream", mGuid, GetClassName());
            return false;
        }
        AddChild(child, slot);
    }
    ReadDetailsFromStream(stream, detailed, isChild);
    // Reached only when every child was read; a failure above returns before the details and
    // leaves this mark untouched.
    SetStateReceived(true);
    return true;
}
