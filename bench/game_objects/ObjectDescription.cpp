// The object description in the state stream and the inventory grid's search, each beside its reference:
// writing and reading a detailed three-level description (a crate holding 10 objects that hold 3 medkits
// each) beside a hand-written packer of the same bits over plain records, a burst of 1,000 object-create
// messages through the interpreter beside decoding them into plain records, and FindPlacement in a full 30 x
// 20 locker beside a flat scan of its cells.
#include "../tests/game_objects/support/ObjectCreateBytes.h"
#include "../tests/game_objects/support/ObjectCreateWorld.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/InventoryGrid.h"
#include "game_objects/model/InventoryObject.h"
#include "messages/ObjectLifecycleMessages.h"
#include "utils/LogSink.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Swallows the lines of deleted objects.
class QuietLog final : public LogSink {
public:
    // Takes the place of the current sink for its own lifetime; m_previous is what the destructor
    // restores.
    QuietLog() : m_previous(SetLogSink(this)) {}
    ~QuietLog() override { SetLogSink(m_previous); }
    void Write(int, const char*, const char*, const char*) override {}

private:
    LogSink* m_previous;
};

// The fields of a description as plain values.
struct PlainObject {
    uint32_t classCode = 0;
    uint16_t guid = 0;
    uint32_t slot = 0;
    MessageVector position;
    int32_t angles[3] = {0, 0, 0};
    MessageVector velocity;
    int32_t empire = -1;
    bool destroyed = false;
    // Travels only when destroyed is set; otherwise the reader leaves it as it was.
    bool vaporized = false;
    // Stays at 1 after reading a class that is not marked carried, since no quantity is in the
    // stream for it.
    uint16_t quantity = 1;
    std::vector<PlainObject> children;
};

// The reference writer and reader: the same layout straight from and into plain records. Quantities travel
// for the classes marked carried.
void WritePlain(MessageBitStream& stream, const PlainObject& object, bool top,
                const std::vector<bool>& carried)
{
    // Only the outermost object has a position, angles and a velocity. A child is placed by its
    // slot in the parent. The order of all writes from here on must match ReadPlain exactly, as
    // the stream has no field markers.
    if (top) {
        stream.WritePosition(object.position);
        for (int32_t angle : object.angles)
            stream.WriteAngle(angle, 8);
        stream.WriteVelocity(object.velocity);
    }
    stream.WriteEmpire(object.empire);
    stream.WriteFlag(object.destroyed);
    // An intact object costs one flag here and a destroyed one two.
    if (object.destroyed)
        stream.WriteFlag(object.vaporized);
    // The class code is used as an index, so carried needs an entry for every class in the tree.
    if (carried[object.classCode])
        stream.WriteShortBits(object.quantity, 16);
    // An object without children ends with this single flag. Otherwise a 10-bit count follows,
    // which limits an object to 1023 children.
    stream.WriteFlag(!object.children.empty());
    if (!object.children.empty())
        stream.WriteBitsMasked(static_cast<uint32_t>(object.children.size()), 10);
    for (const PlainObject& child : object.children) {
        // The parent writes the child's class code, GUID and slot ahead of the child's own
        // description. The top object's class code is not written here; the readers take it from
        // the message.
        stream.WriteBitsMasked(child.classCode, 10);
        stream.WriteGuid(child.guid);
        stream.WritePrefixCount(child.slot);
        WritePlain(stream, child, false, carried);
    }
}

// The caller must set object.classCode first, because it decides whether a quantity is read. The
// call then mirrors WritePlain field by field and recurses into the children with top false.
void ReadPlain(MessageBitStream& stream, PlainObject& object, bool top, const std::vector<bool>& carried)
{
    if (top) {
        object.position = stream.ReadPosition();
        for (int32_t& angle : object.angles)
            angle = stream.ReadAngle(8);
        object.velocity = stream.ReadVelocity();
    }
    object.empire = stream.ReadEmpire();
    object.destroyed = stream.ReadFlag();
    if (object.destroyed)
        object.vaporized = stream.ReadFlag();
    if (carried[object.classCode])
        object.quantity = stream.ReadU16();
    // Without the flag there is no count in the stream, so none may be read.
    const uint32_t count = stream.ReadFlag() ? stream.ReadUnsigned(10) : 0;
    // Sized before the loop, so the references to the children stay valid during the recursion. In
    // a record that is used again, existing children are kept and overwritten.
    object.children.resize(count);
    for (PlainObject& child : object.children) {
        child.classCode = stream.ReadUnsigned(10);
        child.guid = stream.ReadGuid();
        child.slot = stream.ReadPrefixCount();
        ReadPlain(stream, child, false, carried);
    }
}

// The benchmark world with the tree built in it, the same tree as plain records, and its message.
struct TreeFixture {
    TreeFixture()
    {
        TestManager().Reset();
        // One entry per class code, all false, after which only medkits are marked as carrying a
        // quantity.
        carried.assign(TestManager().GetClassCount(), false);
        carried[static_cast<size_t>(world.Code("medkit"))] = true;
        root = TestManager().Create("crate", 1);
        root->SetPosition({4100.5f, 17.25f, 300.0f});
        root->SetOrientation({4096, -128, 16383});
        root->SetVelocity({3.0f, -1.5f, 0.25f});
        plain.classCode = static_cast<uint32_t>(world.Code("crate"));
        plain.guid = 1;
        // Read back from the object, so the plain record holds the value the object really has.
        // The velocity is treated likewise.
        plain.position = root->GetPosition();
        plain.angles[0] = 4096;
        plain.angles[1] = -128;
        plain.angles[2] = 16383;
        plain.velocity = root->GetVelocity();
        // GUIDs run on in creation order: 1 is the crate, 2 the first middle object, 3 to 5 its
        // medkits, 6 the next middle object, and 41 the last medkit.
        uint16_t guid = 2;
        for (uint32_t i = 0; i < 10; ++i) {
            GameObject* middle = TestManager().Create("thing", guid);
            root->AddChild(middle, i);
            // The reference is valid until plain.children grows again, which happens only in the
            // next turn of the loop, when it is no longer used.
            PlainObject& plainMiddle = plain.children.emplace_back();
            plainMiddle.classCode = static_cast<uint32_t>(world.Code("thing"));
            // The increment comes after both the object and its record have taken the number, so
            // the two trees agree on every GUID.
            plainMiddle.guid = guid++;
            plainMiddle.slot = i;
            for (uint32_t j = 0; j < 3; ++j) {
                GameObject* medkit = TestManager().Create("medkit", guid);
                medkit->SetQuantity(static_cast<int32_t>(j + 1));
                // Slots 130 to 132, whereas the middle objects sit in slots 0 to 9 of the crate;
                // both trees use the same ones.
                middle->AddChild(medkit, 130 + j);
                PlainObject& plainMedkit = plainMiddle.children.emplace_back();
                plainMedkit.classCode = static_cast<uint32_t>(world.Code("medkit"));
                plainMedkit.guid = guid++;
                plainMedkit.slot = 130 + j;
                plainMedkit.quantity = static_cast<uint16_t>(j + 1);
            }
        }
        // Packed last, once the tree is complete. The bytes are a separate copy, so they remain
        // usable after the manager is reset.
        message = testkit::ObjectCreateBytes(*root, true);
    }
    testkit::TestObjectManager& TestManager() { return world.Manager(); }

    // Declared before world so that it outlives it and covers the objects deleted with it.
    QuietLog quiet;
    testkit::ObjectCreateWorld world;
    GameObject* root = nullptr;
    PlainObject plain;
    std::vector<bool> carried;
    std::vector<uint8_t> message;
};

// One crate, 10 middle objects and 10 x 3 medkits: 1 + 10 + 30.
constexpr int64_t kTreeObjects = 41;

void BM_WriteDetailedTree(benchmark::State& state)
{
    TreeFixture fixture;
    MessageBitStream stream;
    for (auto _ : state) {
        // Without this the descriptions would pile up in the stream, and the byte length read
        // after the loop would no longer be that of a single one.
        stream.Reset();
        fixture.root->WriteDescriptionToStream(stream, true);
        benchmark::DoNotOptimize(stream.GetData());
    }
    state.SetItemsProcessed(state.iterations() * kTreeObjects);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.GetByteLength()));
}
BENCHMARK(BM_WriteDetailedTree);

void BM_WriteDetailedTreeByHand(benchmark::State& state)
{
    TreeFixture fixture;
    MessageBitStream stream;
    for (auto _ : state) {
        stream.Reset();
        // Starts from the finished plain tree, so only the packing of bits and the walk over the
        // records are timed.
        WritePlain(stream, fixture.plain, true, fixture.carried);
        benchmark::DoNotOptimize(stream.GetData());
    }
    state.SetItemsProcessed(state.iterations() * kTreeObjects);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.GetByteLength()));
}
BENCHMARK(BM_WriteDetailedTreeByHand);

// Received through the interpreter, then destroyed and deleted again for the next round.
void BM_ReadDetailedTree(benchmark::State& state)
{
    TreeFixture fixture;
    // Clears the tree built by the fixture, because the message creates the same GUIDs 1 to 41
    // again. From here on fixture.root must not be used.
    fixture.TestManager().Reset();
    for (auto _ : state) {
        ObjectCreateMessage message;
        message.UnpackFrom(fixture.message.data(), fixture.message.size());
        benchmark::DoNotOptimize(fixture.world.Interpreter().OnReceive(message));
        // Part of the timed work, so the result covers creation and removal; it also frees the
        // GUIDs for the next round.
        fixture.TestManager().Reset();
    }
    state.SetItemsProcessed(state.iterations() * kTreeObjects);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture.message.size()));
}
BENCHMARK(BM_ReadDetailedTree);

void BM_ReadDetailedTreeByHand(benchmark::State& state)
{
    TreeFixture fixture;
    for (auto _ : state) {
        ObjectCreateMessage message;
        message.UnpackFrom(fixture.message.data(), fixture.message.size());
        // A new record each round, so the allocation of the child vectors is counted, and so is
        // freeing them.
        PlainObject object;
        // Has to precede ReadPlain, which looks up the class code in carried.
        object.classCode = static_cast<uint32_t>(message.GetClassCode());
        ReadPlain(message.GetObjectStream(), object, true, fixture.carried);
        benchmark::DoNotOptimize(object.children.data());
    }
    state.SetItemsProcessed(state.iterations() * kTreeObjects);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture.message.size()));
}
BENCHMARK(BM_ReadDetailedTreeByHand);

// 1,000 detailed messages of single objects at top level, as a zone's objects arrive.
struct BurstFixture {
    BurstFixture()
    {
        carried.assign(world.Manager().GetClassCount(), false);
        carried[static_cast<size_t>(world.Code("medkit"))] = true;
        for (uint16_t guid = 1; guid <= 1000; ++guid) {
            // Even GUIDs are medkits and odd ones crates, 500 of each, so half of the messages
            // carry a quantity.
            GameObject* object = world.Manager().Create(guid % 2 == 0 ? "medkit" : "crate", guid);
            object->SetPosition({static_cast<float>(guid) * 7.5f, 4000.0f, 20.0f});
            object->SetOrientation({0, 0, guid * 16});
            messages.push_back(testkit::ObjectCreateBytes(*object, true));
        }
        // Only the packed bytes are needed from here on. The world is emptied so that the messages
        // can create GUIDs 1 to 1000 anew.
        world.Manager().Reset();
    }

    QuietLog quiet;
    testkit::ObjectCreateWorld world;
    std::vector<bool> carried;
    std::vector<std::vector<uint8_t>> messages;
};

void BM_ObjectCreateBurst(benchmark::State& state)
{
    BurstFixture fixture;
    for (auto _ : state) {
        for (const std::vector<uint8_t>& bytes : fixture.messages) {
            ObjectCreateMessage message;
            message.UnpackFrom(bytes.data(), bytes.size());
            benchmark::DoNotOptimize(fixture.world.Interpreter().OnReceive(message));
        }
        // Timed along with the burst; the next round sends the same GUIDs again.
        // BM_ObjectCreateBurstByHand has no such step.
        fixture.world.Manager().Reset();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(fixture.messages.size()));
}
BENCHMARK(BM_ObjectCreateBurst)->Unit(benchmark::kMicrosecond);

void BM_ObjectCreateBurstByHand(benchmark::State& state)
{
    BurstFixture fixture;
    // The records are kept between rounds. Index i always receives the same message, so a field
    // that ReadPlain leaves untouched still holds the right value.
    std::vector<PlainObject> objects(fixture.messages.size());
    for (auto _ : state) {
        for (size_t i = 0; i < fixture.messages.size(); ++i) {
            ObjectCreateMessage message;
            message.UnpackFrom(fixture.messages[i].data(), fixture.messages[i].size());
            objects[i].classCode = static_cast<uint32_t>(message.GetClassCode());
            ReadPlain(message.GetObjectStream(), objects[i], true, fixture.carried);
        }
        benchmark::DoNotOptimize(objects.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(fixture.messages.size()));
}
BENCHMARK(BM_ObjectCreateBurstByHand)->Unit(benchmark::kMicrosecond);

// A 30 x 20 locker full of full medkit stacks: a 1 x 1 medkit finds no place after looking at every cell.
struct FullLockerFixture {
    FullLockerFixture()
    {
        grid.Init(0, 30, 20);
        // The item to find a place for; it has GUID 1 and is never put into the grid itself.
        item = static_cast<InventoryObject*>(world.Manager().Create("medkit", 1));
        // 600 is 30 x 20, one stack per cell, with GUIDs 2 to 601. Changing the grid size means
        // changing this bound too.
        for (uint32_t slot = 0; slot < 600; ++slot) {
            auto* stack = static_cast<InventoryObject*>(
                world.Manager().Create("medkit", static_cast<uint16_t>(2 + slot)));
            // Five is the full stack size that BM_FindPlacementFlatScan tests against, so no stack
            // has room for another medkit.
            stack->SetQuantity(5);
            grid.Place(stack, slot);
            // Appended in slot order, so the index in cells equals the slot.
            cells.push_back(stack);
        }
    }

    QuietLog quiet;
    testkit::ObjectCreateWorld world;
    InventoryGrid grid;
    InventoryObject* item = nullptr;
    std::vector<GameObject*> cells;
};

void BM_FindPlacementFullLocker(benchmark::State& state)
{
    FullLockerFixture fixture;
    uint32_t slot = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.grid.FindFreeSlot(fixture.item, -1, slot));
}
BENCHMARK(BM_FindPlacementFullLocker);

// Reference: the same question asked of a flat array of the cells.
void BM_FindPlacementFlatScan(benchmark::State& state)
{
    FullLockerFixture fixture;
    const InternedName className = fixture.item->mProperties->name;
    for (auto _ : state) {
        int found = -1;
        // Ends at the first cell that fits. In the full locker none does, so all 600 are visited
        // and found stays -1.
        for (size_t i = 0; i < fixture.cells.size() && found < 0; ++i) {
            const GameObject* cell = fixture.cells[i];
            // The null test must come first, as the rest reads the cell. A stack of the same class
            // fits if one more stays within five: 5 + 1 is 6, so a full stack is refused.
            if (cell == nullptr || (cell->mProperties->name == className && cell->GetQuantity() + 1 <= 5))
                found = static_cast<int>(i);
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindPlacementFlatScan);

} // namespace
