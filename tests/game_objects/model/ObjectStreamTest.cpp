// The object description in the state stream: the base fields against bits written out by hand, child
// records and their slots, the destroyed bits, non-detailed descriptions, a three-level tree through an
// object-create message and back, reads cut short, unknown classes and the bounds of one read.
#include "game_objects/model/GameObject.h"

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/GameObjectNetMessageInterpreter.h"
#include "game_objects/model/InventoryObject.h"
#include "game_objects/model/ObjectDescriptionRead.h"
#include "messages/ObjectLifecycleMessages.h"
#include "support/BitText.h"
#include "support/ObjectCreateBytes.h"
#include "support/ObjectModelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testkit::BitsOf;
using testkit::BytesOfBits;
using testkit::Compact;
using testkit::FieldBits;
using testkit::ObjectModelTest;
using Strings = std::vector<std::string>;

class ObjectStreamTest : public ObjectModelTest {
protected:
    GameObject* Make(uint16_t guid, const char* className = "thing")
    {
        return manager->Create(className, guid);
    }

    // A stream holding the bits, read from its start.
    static MessageBitStream StreamOf(const std::string& bits)
    {
        MessageBitStream stream;
        const std::vector<uint8_t> bytes = BytesOfBits(bits);
        // The length is passed in whole bytes, so a test can shorten a stream by bytes but not by
        // single bits.
        stream.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return stream;
    }

    // A child record's header: class code, guid and slot (the slot's bytes given by hand).
    std::string Record(const char* className, uint16_t guid, const std::string& slotBits) const
    {
        // The slot comes as bits because it has two forms: one byte with the top bit set for slots
        // below 128, two bytes with the top bit clear above that.
        return FieldBits(static_cast<uint32_t>(manager->Code(className)), 10) + FieldBits(guid, 16) +
               slotBits;
    }

    // A flag that says there are children, then their number in 10 bits, so one object can list at
    // most 1023.
    static std::string Count(uint32_t children) { return "1" + FieldBits(children, 10); }
};

TEST_F(ObjectStreamTest, TheBaseStateOfAnObjectWithoutParent)
{
    GameObject* object = Make(5);
    // x and z lie at the very end of their ranges. 8192 would be step 2^20, which 20 bits cannot
    // hold, so the largest step is written instead; z does the same with 2^16.
    object->SetPosition({8192.0f, 0.0f, 1024.0f});
    object->SetOrientation({16383, -128, 0});
    object->SetVelocity({0.003f, 0.004f, 0.0f}); // length 0.005: not sent
    object->SetHealth(0.0f);

    MessageBitStream stream;
    object->WriteDescriptionToStream(stream, false);

    EXPECT_EQ(BitsOf(stream), Compact("11111111 11111111 1111"     // x: 2^20 - 1
                                      "00000000 00000000 0000"     // y
                                      "11111111 11111111"          // z: 2^16 - 1
                                      "01111111 11111111 00000000" // angles 16383 >> 7, -128 >> 7, 0
                                      "0"                          // no velocity
                                      "11"                         // empire -1
                                      "1 0"                        // destroyed, not vaporized
                                      "0"));                       // no children

    GameObject* copy = Make(6);
    // The copy starts with another velocity and empire, so that the read has to overwrite both
    // rather than leave defaults standing.
    copy->SetVelocity({1.0f, 0.0f, 0.0f});
    copy->SetEmpire(2);
    stream.SetReadPosition(0);
    // The last argument says whether the object is under a parent. With false the position block
    // is read, with true the description starts at the empire.
    ASSERT_TRUE(copy->ReadFromStream(stream, false, false));
    // The clamped steps come back one step short of the range: 8192 / 2^20 is 0.0078125, so x is
    // 8191.9921875, and z is 1023.984375.
    EXPECT_EQ(copy->mPosition.x, 8192.0f - 8192.0f / 1048576.0f);
    EXPECT_EQ(copy->mPosition.y, 0.0f);
    EXPECT_EQ(copy->mPosition.z, 1024.0f - 1024.0f / 65536.0f);
    EXPECT_EQ(copy->mOrientation.x, 16256);
    // The angle byte is read as unsigned: -128 was written as 255, and 255 * 128 is 32640, the
    // same angle modulo 32768.
    EXPECT_EQ(copy->mOrientation.y, 32640);
    EXPECT_EQ(copy->mVelocity.x, 0.0f);
    // A description without velocity sets it to zero, and the value it replaces moves to
    // mPreviousVelocity.
    EXPECT_EQ(copy->mPreviousVelocity.x, 1.0f);
    EXPECT_EQ(copy->mEmpire, -1);
    EXPECT_TRUE(copy->IsDestroyed());
    EXPECT_FALSE(copy->IsVaporized());
    EXPECT_NE(copy->mFlags & GameObject::kFlagStateReceived, 0u);
}

TEST_F(ObjectStreamTest, AChildRecordCarriesClassCodeGuidAndSlot)
{
    GameObject* parent = Make(1);
    GameObject* child = Make(0x1234);
    child->SetEmpire(2);
    GameObjectProperties* definition = child->mProperties;
    const int32_t code = definition->class_code;
    // A code with bits in both bytes shows the order in the 10-bit field: the low byte 0xA5 first,
    // 10100101, then the two high bits, 10.
    definition->class_code = 0x2A5;

    const struct {
        uint32_t slot;
        const char* bits;
    } cases[] = {{5, "10000101"}, {300, "00000001 00101100"}};
    // Slot 5 fits the one-byte form, 0x80 | 5. Slot 300 is 0x012C and takes two bytes, high byte
    // first, unlike the guid. The child has a parent, so no position block appears in the expected
    // bits.
    for (const auto& c : cases) {
        parent->AddChild(child, c.slot);
        MessageBitStream stream;
        child->WriteToStream(stream, true);
        EXPECT_EQ(BitsOf(stream), Compact(std::string("1010010110"           // class code 0x2A5
                                                      "00110100 00010010") + // guid, low byte first
                                          c.bits +                           // slot
                                          "10 0 0"))                         // empire 2, alive, no children
            << c.slot;
        // Frees the child, so that the next case can add it in another slot.
        parent->RemoveChild(child);
    }
    // The definition is looked up again by other objects of the class, so its real code has to be
    // put back.
    definition->class_code = code;
}

TEST_F(ObjectStreamTest, ChildRecordsAreCreatedReadAndAddedInTheirSlots)
{
    GameObject* parent = Make(1, "crate");
    MessageBitStream stream =
        StreamOf("00 0" + Count(2) +                                    // empire 0, alive, 2 children
                 Record("thing", 21, "10000101") + "11 1 1 0" +         // slot 5: destroyed, vaporized
                 Record("medkit", 22, "00000001 00101100") + "01 0 0"); // slot 300
    journal.Clear();

    ASSERT_TRUE(parent->ReadFromStream(stream, false, true));

    GameObject* first = manager->GetObject(21);
    GameObject* second = manager->GetObject(22);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(parent->GetChildAt(5), first);
    EXPECT_EQ(parent->GetChildAt(300), second);
    EXPECT_TRUE(first->IsVaporized());
    EXPECT_TRUE(second->IsKindOf(kGameObjectTypeInventoryObject));
    EXPECT_EQ(second->mEmpire, 1);
    EXPECT_EQ(parent->mChildCount, 2);
    // Each child is complete, state received, before it joins; the parent's own state arrives last.
    EXPECT_EQ(journal.Lines(),
              (Strings{"L 15 #1", "L 16 #21 old=100", "L 13 #21", "L 31 #21", "L 7 #21",
                       "L 21 #21 from=-/0 to=#1/5", "L 8 #1 child=#21 slot=5", "L 15 #22", "L 7 #22",
                       "L 21 #22 from=-/0 to=#1/300", "L 8 #1 child=#22 slot=300", "L 7 #1"}));
}

TEST_F(ObjectStreamTest, DestroyedBitsSetHealthZeroAndClearAStaleVaporizedFlag)
{
    for (bool stale : {true, false}) {
        GameObject* object = Make(7);
        if (stale)
            object->mFlags |= GameObject::kFlagVaporized;
        journal.Clear();
        MessageBitStream stream = StreamOf("11 1 0 0"); // no empire, destroyed, not vaporized, no children

        ASSERT_TRUE(object->ReadFromStream(stream, false, true));

        // With the stale flag set, clearing it raises event 31 as well; without it the flag does
        // not change and 31 is missing.
        EXPECT_EQ(journal.Ids(), stale ? (std::vector<int>{16, 13, 31, 7}) : (std::vector<int>{16, 13, 7}));
        EXPECT_EQ(object->mFlags & GameObject::kFlagVaporized, 0u);
        // Deletion takes effect in Update, which frees guid 7 for the second round.
        manager->DestroyGameObject(object, true);
        manager->Update();
    }
}

TEST_F(ObjectStreamTest, NonDetailedDescriptionsStopAtTheClassesSlotsAndCountWhatTheyWrite)
{
    // A class with two slots of its own that keeps later children beside them.
    class TwoSlots : public GameObject {
    public:
        using GameObject::GameObject;
        // A non-detailed description stops at this number of slots. The child in slot 1 is written
        // and the one in slot 5 is left out, although the object holds both.
        int32_t GetNumChildSlots() const override { return 2; }
    };
    GameObjectProperties* definition = manager->GetGameObjectProperties(InternedName("thing"));
    const struct {
        bool detailed;
        std::vector<uint16_t> guids;
    } cases[] = {{false, {31}}, {true, {31, 32}}};
    for (const auto& c : cases) {
        TwoSlots holder(definition, 0);
        holder.AddChild(Make(31), 1);
        holder.AddChild(Make(32), 5);
        holder.mChildCount = 9; // what is written is counted, not what this says
        MessageBitStream stream;
        holder.WriteDescriptionToStream(stream, c.detailed);
        // The holder lives on the stack and the manager owns the children, so they are detached
        // before Reset deletes them. Reset also frees guids 31 and 32, which the read below
        // creates again.
        holder.RemoveAllChildren();
        manager->Reset();

        TwoSlots copy(definition, 0);
        // Child records are created through the manager. This object was made by hand and not by
        // the manager, so it has to be given one.
        copy.mManager = manager.get();
        ASSERT_TRUE(copy.ReadFromStream(stream, c.detailed, false)) << c.detailed;
        std::vector<uint16_t> guids;
        for (GameObject* child : copy.mChildren) {
            if (child != nullptr)
                guids.push_back(child->mGuid);
        }
        EXPECT_EQ(guids, c.guids) << c.detailed;
        // Ending on the last bit shows that the written count matches the records. With 9 in the
        // stream the read would have gone on looking for children.
        EXPECT_EQ(stream.GetReadPosition(), stream.GetBitLength());
        copy.RemoveAllChildren();
        manager->Reset();
    }
}

TEST_F(ObjectStreamTest, AThreeLevelTreeComesBackThroughAnObjectCreateMessage)
{
    GameObject* root = Make(100, "crate");
    // The position falls on whole steps, so nothing is lost: x has steps of 1/128, and 512.5 is
    // step 65600.
    root->SetPosition({512.5f, 1024.25f, 64.0f});
    root->SetOrientation({4096, 0, -4096});
    root->SetEmpire(1);
    GameObject* middle = Make(101);
    GameObject* brick = Make(103, "brick");
    auto* medkit = static_cast<InventoryObject*>(Make(102, "medkit"));
    medkit->SetQuantity(4);
    root->AddChild(middle, 2);
    root->AddChild(brick, 0);
    // Slot 130 is past the one-byte form, so the message carries a two-byte slot as well.
    middle->AddChild(medkit, 130);
    MessageBitStream written;
    root->WriteDescriptionToStream(written, true);
    // Taken before Reset, which deletes the tree and frees its guids for the copy.
    const std::vector<uint8_t> message = testkit::ObjectCreateBytes(*root, true);

    manager->Reset();
    ObjectCreateMessage create;
    create.UnpackFrom(message.data(), message.size());
    GameObjectNetMessageInterpreter interpreter(manager.get());
    GameObject* copy = interpreter.OnReceive(create);

    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mGuid, 100);
    EXPECT_EQ(copy->mEmpire, 1);
    EXPECT_EQ(copy->GetChildAt(0), manager->GetObject(103));
    ASSERT_NE(copy->GetChildAt(2), nullptr);
    ASSERT_NE(copy->GetChildAt(2)->GetChildAt(130), nullptr);
    EXPECT_EQ(copy->GetChildAt(2)->GetChildAt(130)->GetQuantity(), 4);
    EXPECT_EQ(copy->GetChildAt(2)->GetChildAt(130)->GetRootParent(), copy);
    MessageBitStream again;
    copy->WriteDescriptionToStream(again, true);
    // Bits are compared because an angle may come back as another number with the same byte: -4096
    // is written as 224 and read as 28672, which is written as 224 again.
    EXPECT_EQ(BitsOf(again), BitsOf(written));
}

TEST_F(ObjectStreamTest, AReadCutShortThrowsAndAnUnknownChildClassFailsSilently)
{
    GameObject* parent = Make(1);
    const std::string whole = "00 0" + Count(1) + Record("thing", 21, "10000101") + "00 0 0";

    // Sixteen characters take away the child's state and its whole slot. Filling up the last byte
    // cannot replace the slot, so the read must run out of bits there.
    MessageBitStream cut = StreamOf(whole.substr(0, whole.size() - 16));
    EXPECT_THROW(parent->ReadFromStream(cut, false, true), BitStream::EBufferUnderflow);

    const std::string unknown = "00 0" + Count(1) +
                                FieldBits(static_cast<uint32_t>(manager->GetClassCount()), 10) +
                                FieldBits(22, 16) + "10000001" + "00 0 0";
    MessageBitStream stream = StreamOf(unknown);
    log.Clear();
    EXPECT_FALSE(parent->ReadFromStream(stream, false, true));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(manager->GetObject(22), nullptr);
    // The flag is set at the end of a read that succeeds. Neither the one that threw nor the one
    // that returned false got that far.
    EXPECT_EQ(parent->mFlags & GameObject::kFlagStateReceived, 0u);
}

// A description whose objects nest `levels` deep, each holding the next in slot `slot`.
MessageBitStream Chain(const testkit::TestObjectManager& manager, int levels, uint32_t slot)
{
    MessageBitStream stream;
    // Each object's state stops short of its child flag. The loop writes that flag for the level
    // above before it writes the next record, and the false after the loop closes the deepest
    // object.
    stream.WriteBitsMasked(0, 3); // the top object's state: empire 0, alive
    for (int level = 1; level < levels; ++level) {
        stream.WriteFlag(true);
        stream.WriteBitsMasked(1, 10);
        stream.WriteBitsMasked(static_cast<uint32_t>(manager.Code("thing")), 10);
        stream.WriteGuid(static_cast<uint16_t>(1000 + level));
        // The two-byte form has 15 bits for the slot, so 32767 is the highest slot a record can
        // name.
        stream.WritePrefixCount(slot);
        stream.WriteBitsMasked(0, 3);
    }
    stream.WriteFlag(false);
    return stream;
}

TEST_F(ObjectStreamTest, OneReadStaysWithinItsBounds)
{
    // The top object counts as a level, so eight levels are seven nested records. A child in slot
    // 32767 makes its parent's slot vector 32768 long: three levels have two such parents, exactly
    // 65536 slots, and four levels have three, 98304.
    const struct {
        const char* what;
        int levels;
        uint32_t slot;
        bool read;
        const char* logged;
    } cases[] = {
        {"eight levels", ObjectDescriptionRead::kMaxDepth, 0, true, nullptr},
        {"nine levels", ObjectDescriptionRead::kMaxDepth + 1, 0, false, "children nest deeper than 8 levels"},
        {"two slot vectors of 32768", 3, 32767, true, nullptr},
        {"three slot vectors of 32768", 4, 32767, false, "child slots beyond the 65536"},
    };
    for (const auto& c : cases) {
        GameObject* top = Make(1);
        log.Clear();
        MessageBitStream stream = Chain(*manager, c.levels, c.slot);
        EXPECT_EQ(top->ReadFromStream(stream, false, true), c.read) << c.what;
        if (c.logged != nullptr) {
            EXPECT_EQ(CountLog(c.logged), 1) << c.what;
        }
        // Guid 1 and the chain's guids are used again in the next case.
        manager->Reset();
    }
}

TEST_F(ObjectStreamTest, OneReadCreatesAtMost4096Objects)
{
    // children × (1 + 1023 grandchildren each): 4 of them make 4096 objects, 5 one too many.
    for (uint32_t children : {4u, 5u}) {
        MessageBitStream stream;
        stream.WriteBitsMasked(0, 3);
        stream.WriteFlag(true);
        stream.WriteBitsMasked(children, 10);
        // Guid 1 belongs to the top object. Five children need guids up to 5121, well within 16
        // bits.
        uint16_t guid = 2;
        for (uint32_t i = 0; i < children; ++i) {
            stream.WriteBitsMasked(static_cast<uint32_t>(manager->Code("thing")), 10);
            stream.WriteGuid(guid++);
            stream.WritePrefixCount(i);
            stream.WriteBitsMasked(0, 3);
            stream.WriteFlag(true);
            // The largest number a 10-bit count can carry. Depth and slots stay far below their
            // own bounds here, so the number of objects is the one that stops the read.
            stream.WriteBitsMasked(1023, 10);
            for (uint32_t j = 0; j < 1023; ++j) {
                stream.WriteBitsMasked(static_cast<uint32_t>(manager->Code("thing")), 10);
                stream.WriteGuid(guid++);
                stream.WritePrefixCount(j);
                stream.WriteBitsMasked(0, 4); // state, no children
            }
        }
        GameObject* top = Make(1);
        // Passed in by the test, so that the number of created objects can be checked after the
        // read, even after a failed one.
        ObjectDescriptionRead read;
        EXPECT_EQ(top->ReadFromStream(stream, false, true, read), children == 4) << children;
        // The same in both rounds: with five children the read stops before it creates object
        // 4097.
        EXPECT_EQ(read.created.size(), 4096u);
        manager->Reset();
    }
}

} // namespace
