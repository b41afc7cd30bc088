// Object-create messages from the network through the interpreter into an object manager: each input is a
// run of messages (ObjectCreateWorld's framing) received in order. Then the first object at top level must
// come back through a message of its own description, that copy's description unchanged, and the manager
// must empty itself.
#include "../tests/game_objects/support/ObjectCreateBytes.h"
#include "../tests/game_objects/support/ObjectCreateWorld.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/ObjectDescriptionRead.h"
#include "messages/ObjectLifecycleMessages.h"
#include "utils/LogSink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Messages per input: each may create thousands of objects.
constexpr size_t kMaxMessages = 32;

GameObject* Receive(testkit::ObjectCreateWorld& world, const uint8_t* bytes, size_t size)
{
    ObjectCreateMessage message;
    try {
        message.UnpackFrom(bytes, size);
        return world.Interpreter().OnReceive(message);
    } catch (const BitStream::EBufferUnderflow&) {
        return nullptr;
    }
}

// Whether one message can describe the tree: messages received later may have hung more below it than one
// read takes.
bool WithinOneRead(const GameObject* object, int depth, size_t& objects, size_t& slots)
{
    if (depth > ObjectDescriptionRead::kMaxDepth)
        return false;
    size_t used = 0;
    for (size_t slot = 0; slot < object->mChildren.size(); ++slot) {
        const GameObject* child = object->mChildren[slot];
        if (child == nullptr)
            continue;
        used = slot + 1;
        if (++objects > ObjectDescriptionRead::kMaxObjects ||
            !WithinOneRead(child, depth + 1, objects, slots))
            return false;
    }
    slots += used;
    return slots <= ObjectDescriptionRead::kMaxSlotGrowth;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink sink;
    SetLogSink(&sink);
    static testkit::ObjectCreateWorld* world = new testkit::ObjectCreateWorld; // kept for the whole run
    testkit::TestObjectManager& manager = world->Manager();

    for (const testkit::MessageFrame& frame : testkit::SplitMessages(data, size, kMaxMessages))
        Receive(*world, frame.bytes, frame.size);

    GameObject* root = manager.GetObjectsByGuid().FindFirst(
        [](const GameObject* object) { return object->mParent == nullptr; });
    size_t objects = 0;
    size_t slots = 0;
    if (root != nullptr && WithinOneRead(root, 1, objects, slots)) {
        // Read in slot order, a locker may stack items that arrived in another order, so the description the
        // first copy writes is the one that must come back unchanged.
        std::vector<uint8_t> written = testkit::ObjectCreateBytes(*root, true);
        for (int round = 0; round < 2; ++round) {
            manager.Reset();
            GameObject* copy = Receive(*world, written.data(), written.size());
            if (copy == nullptr)
                __builtin_trap();
            std::vector<uint8_t> again = testkit::ObjectCreateBytes(*copy, true);
            if (round == 1 && again != written)
                __builtin_trap();
            written = std::move(again);
        }
    }

    manager.Reset();
    if (!manager.GetObjectsByGuid().IsEmpty() || !manager.GetLocalObjects().empty() || manager.liveGrids != 0)
        __builtin_trap();
    return 0;
}
