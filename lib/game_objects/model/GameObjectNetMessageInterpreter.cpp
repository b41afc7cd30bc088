// The object-create handler of the object message interpreter.
#include "game_objects/model/GameObjectNetMessageInterpreter.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/ObjectDescriptionRead.h"
#include "messages/ObjectLifecycleMessages.h"
#include "utils/LogSink.h"

namespace {

const char* const kCategory = "GameObjectNetMessageInterpreter";
const char* const kCreateSource = "OnReceive( ObjectCreateMessage & )";

} // namespace

GameObjectNetMessageInterpreter::~GameObjectNetMessageInterpreter() = default;

GameObject* GameObjectNetMessageInterpreter::OnReceive(ObjectCreateMessage& message)
{
    InternedName className;
    if (mManager == nullptr || !mManager->GetClassNameByCode(message.GetClassCode(), className))
        return nullptr;
    GameObject* object = mManager->CreateGameObject(className, message.GetGuid(), 0);
    if (object == nullptr)
        return nullptr;

    const uint16_t guid = message.GetGuid();
    const uint16_t parentGuid = message.GetParentGuid();
    // Collects the objects created while the description is read, so that a failure part way can
    // still find those that were not yet attached to a parent.
    ObjectDescriptionRead read;
    bool complete = false;
    try {
        complete =
            object->ReadFromStream(message.GetObjectStream(), message.IsDetailed(), parentGuid != 0, read);
    } catch (const BitStream::EBufferUnderflow&) {
        LogWrite(LOG_ERROR, kCategory, kCreateSource,
                 "Object %d of class '%s': its description ends too soon", guid, className.Text());
        // The clean-up runs before the rethrow, and the bare throw passes on the same exception.
        // The object may already be gone by now, so it is handed over with its guid for checking.
        DiscardFailedRead(object, guid, read);
        throw;
    }
    if (!complete) {
        LogWrite(LOG_ERROR, kCategory, kCreateSource,
                 "Object %d of class '%s': its description could not be read", guid, className.Text());
        DiscardFailedRead(object, guid, read);
        return nullptr;
    }
    if (parentGuid != 0) {
        // A parent guid that is not found is no failure: the object stays in the manager without a
        // parent and is still returned.
        if (GameObject* parent = mManager->GetObject(parentGuid))
            parent->AddChild(object, static_cast<uint32_t>(message.GetSlot()));
    }
    return object;
}

void GameObjectNetMessageInterpreter::DiscardFailedRead(GameObject* object, uint16_t guid,
                                                        const ObjectDescriptionRead& read)
{
    // Only objects the manager still holds are touched: an observer may have destroyed and deleted any of
    // them while the read ran.
    const auto held = [this](GameObject* candidate, uint16_t guid) {
        // Compares pointers without dereferencing the candidate, which may be deleted. If guid 7
        // now belongs to another object, the comparison fails and that object is left alone. Guid
        // 0 identifies nothing, so such objects are looked up by address among the local ones.
        if (guid != 0)
            return mManager->GetObject(guid) == candidate;
        return mManager->GetLocalObjects().count(candidate) != 0;
    };
    if (held(object, guid))
        mManager->DestroyGameObject(object, true);
    for (const ObjectDescriptionRead::Created& created : read.created) {
        // The order of the tests matters: mParent may be read only once the object is known to be
        // held. Objects with a parent are skipped because they go with that parent.
        if (held(created.object, created.guid) && created.object->mParent == nullptr)
            mManager->DestroyGameObject(created.object, true);
    }
}
