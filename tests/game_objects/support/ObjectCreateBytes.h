// Object-create messages as the world server sends them, for tests, fuzz seeds and benchmarks: the client
// never packs one, so the header is written here field by field, and the object's description after it by
// the object model's own writer.
#pragma once

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "messages/MessageBitStream.h"
#include "messages/MessageTypes.h"

#include <cstdint>
#include <vector>

namespace testkit {

// The header: type, the no-parent bit, then class code and guid, with the parent's guid before them and the
// slot after them for an object under a parent.
inline void WriteObjectCreateHeader(MessageBitStream& stream, bool detailed, uint16_t parentGuid,
                                    int32_t classCode, uint16_t guid, uint32_t slot)
{
    stream.WriteU8(detailed ? PPT_OBJECTCREATEDETAILED : PPT_OBJECTCREATE);
    stream.WriteFlag(parentGuid == 0);
    if (parentGuid != 0)
        stream.WriteGuid(parentGuid);
    stream.WriteBitsMasked(static_cast<uint32_t>(classCode), 10);
    stream.WriteGuid(guid);
    if (parentGuid != 0)
        stream.WritePrefixCount(slot);
}

inline std::vector<uint8_t> StreamBytes(const MessageBitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetByteLength());
}

// The message that creates the object as it stands, under its parent when it has one.
inline std::vector<uint8_t> ObjectCreateBytes(const GameObject& object, bool detailed)
{
    MessageBitStream stream;
    const GameObject* parent = object.mParent;
    WriteObjectCreateHeader(stream, detailed, parent != nullptr ? parent->mGuid : 0,
                            object.mProperties->class_code, object.mGuid, object.mSlotIndex);
    object.WriteDescriptionToStream(stream, detailed);
    return StreamBytes(stream);
}

} // namespace testkit
