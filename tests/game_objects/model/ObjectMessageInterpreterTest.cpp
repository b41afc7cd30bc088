// Object-create messages through the interpreter: objects at top level with their position block, under a
// parent or without the parent they name, unknown classes and guids in use, and descriptions that fail or
// end too soon leaving nothing behind.
#include "game_objects/model/GameObjectNetMessageInterpreter.h"

#include "game_objects/model/GameObject.h"
#include "messages/ObjectLifecycleMessages.h"
#include "support/BitText.h"
#include "support/ObjectCreateBytes.h"
#include "support/ObjectModelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testkit::AppendBits;
using testkit::FieldBits;
using testkit::ObjectModelTest;
using Strings = std::vector<std::string>;

// The state of a living object of no empire under a parent, without children.
const char* const kChildState = "11 0 0";

class ObjectMessageInterpreterTest : public ObjectModelTest {
protected:
    // Unpacks the message: its header, then the description's bits.
    GameObject* Receive(bool detailed, uint16_t parentGuid, const char* className, uint16_t guid,
                        uint32_t slot, const std::string& description, size_t cutBytes = 0)
    {
        // Turns the name into the manager's class code and leaves the rest to the overload below.
        return Receive(detailed, parentGuid, manager->Code(className), guid, slot, description, cutBytes);
    }
    // Takes the class as a number, so that a test can send a code that belongs to no class of the
    // manager.
    GameObject* Receive(bool detailed, uint16_t parentGuid, int32_t classCode, uint16_t guid, uint32_t slot,
                        const std::string& description, size_t cutBytes = 0)
    {
        MessageBitStream stream;
        testkit::WriteObjectCreateHeader(stream, detailed, parentGuid, classCode, guid, slot);
        AppendBits(stream, description);
        // The cut is made on the finished bytes, so it takes the end of the description together
        // with any padding in the last byte. cutBytes must not exceed the size of the message, or
        // the unsigned subtraction wraps round to a huge resize.
        std::vector<uint8_t> bytes = testkit::StreamBytes(stream);
        bytes.resize(bytes.size() - cutBytes);
        // The fixture holds the message, so it outlives this call and stays until the next Receive
        // replaces it.
        message = std::make_unique<ObjectCreateMessage>();
        message->UnpackFrom(bytes.data(), bytes.size());
        return interpreter.OnReceive(*message);
    }

    // Builds a child record's header with the slot in its one-byte form, the top bit set and seven
    // bits of slot: slot 1 becomes 0x81. Slots must stay below 128, since 130 would give 0x82, the
    // same byte as slot 2.
    std::string Record(const char* className, uint16_t guid, uint32_t slot) const
    {
        return FieldBits(static_cast<uint32_t>(manager->Code(className)), 10) + FieldBits(guid, 16) +
               FieldBits(0x80 | slot, 8);
    }

    // Built from the base fixture's manager, which exists by the time this member is initialised.
    GameObjectNetMessageInterpreter interpreter{manager.get()};
    std::unique_ptr<ObjectCreateMessage> message;
};

TEST_F(ObjectMessageInterpreterTest, ADetailedObjectWithoutParentReadsItsPositionBlock)
{
    // With parent guid 0 the description opens with the position block. x counts 20-bit steps of
    // 8192 / 2^20, so 2^19 is 4096; z counts 16-bit steps of 1024 / 2^16, so 2^15 is 512. An angle
    // byte counts units of 128, so 00100000, or 32, is 4096.
    GameObject* object =
        Receive(true, 0, "crate", 40, 0,
                FieldBits(1u << 19, 20) + FieldBits(0, 20) + FieldBits(1u << 15, 16) + // 4096, 0, 512
                    "00000000 00100000 00000000" +                                     // angles 0, 4096, 0
                    "0" + "10 0" + "0"); // no velocity, empire 2, alive, no children

    ASSERT_NE(object, nullptr);
    EXPECT_EQ(manager->GetObject(40), object);
    EXPECT_STREQ(object->GetClassName(), "crate");
    EXPECT_EQ(object->mParent, nullptr);
    EXPECT_EQ(object->mPosition.x, 4096.0f);
    EXPECT_EQ(object->mPosition.z, 512.0f);
    EXPECT_EQ(object->mOrientation.y, 4096);
    EXPECT_EQ(object->mEmpire, 2);
    EXPECT_NE(object->mFlags & GameObject::kFlagStateReceived, 0u);
}

TEST_F(ObjectMessageInterpreterTest, AnObjectUnderAParentReadsNoPositionAndJoinsItsSlot)
{
    GameObject* parent = manager->Create("crate", 12);
    journal.Clear();

    GameObject* object = Receive(false, 12, "thing", 41, 3, kChildState);

    ASSERT_NE(object, nullptr);
    EXPECT_EQ(parent->GetChildAt(3), object);
    // The order matters: the object has its state (7) before its parent changes (21), and the
    // parent hears of its child (8) last.
    EXPECT_EQ(journal.Lines(),
              (Strings{"L 7 #41", "L 21 #41 from=-/0 to=#12/3", "L 8 #12 child=#41 slot=3"}));

    // The guid named in the header decides the layout, not whether that parent is found. These
    // four bits could not fill a position block, so a read that expected one would run out of
    // bits.
    GameObject* orphan = Receive(false, 13, "thing", 42, 3, kChildState); // no object 13
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->mParent, nullptr);
    EXPECT_EQ(manager->GetObject(42), orphan);
}

TEST_F(ObjectMessageInterpreterTest, UnknownClassesAndGuidsInUseCreateNothing)
{
    manager->Create("thing", 43);

    // The class count is used as a code that no class has. The description is empty and would
    // underflow if read, so a plain null without a log line shows that the class is refused first.
    EXPECT_EQ(Receive(false, 0, static_cast<int32_t>(manager->GetClassCount()), 44, 0, ""), nullptr);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(manager->GetObject(44), nullptr);

    EXPECT_EQ(Receive(false, 12, "thing", 43, 1, kChildState), nullptr);
    EXPECT_EQ(CountLog("Object 43 of class 'thing' already exists"), 1);
}

TEST_F(ObjectMessageInterpreterTest, ADescriptionThatFailsLeavesNothingBehind)
{
    // 50 holds 51 (read and added) and 52, whose own child names no class: 52 fails before it is added.
    const std::string unknownClass = FieldBits(static_cast<uint32_t>(manager->GetClassCount()), 10);
    // Empire bits 11 mean none, 0 alive, 1 that a child count follows. The failure sits two levels
    // below the top, so it has to travel up through 52 and then 50.
    const std::string description = "11 0 1" + FieldBits(2, 10) +                          //
                                    Record("thing", 51, 0) + kChildState +                 //
                                    Record("thing", 52, 1) + "11 0 1" + FieldBits(1, 10) + //
                                    unknownClass + FieldBits(53, 16) + "10000000" + kChildState;

    EXPECT_EQ(Receive(false, 12, "crate", 50, 0, description), nullptr);

    // The guids no longer resolve as soon as Receive returns, before any Update has run.
    for (uint16_t guid : {50, 51, 52, 53})
        EXPECT_EQ(manager->GetObject(guid), nullptr) << guid;
    // 50, 51 and 52 were created and wait here for the next Update. 53 was refused for its class
    // and never existed.
    EXPECT_EQ(manager->GetDestroyedObjects().size(), 3u);
    EXPECT_EQ(CountLog("Object 50 of class 'crate': its description could not be read"), 1);
    manager->Update();
    EXPECT_TRUE(manager->GetDestroyedObjects().empty());
}

TEST_F(ObjectMessageInterpreterTest, ADescriptionCutShortIsCleanedUpAndThrown)
{
    // The last byte holds the end of the record of 62, whose parent 61 exists by then.
    const std::string description = "11 0 1" + FieldBits(1, 10) + Record("thing", 61, 0) + "11 0 1" +
                                    FieldBits(1, 10) + Record("thing", 62, 0) + kChildState;

    // One byte less leaves the header of 62 incomplete, so the underflow strikes while 60 and 61
    // exist and 62 does not. The exception still reaches the caller after the clean-up.
    EXPECT_THROW(Receive(false, 12, "crate", 60, 0, description, 1), BitStream::EBufferUnderflow);

    EXPECT_EQ(manager->GetObject(60), nullptr);
    EXPECT_EQ(manager->GetObject(61), nullptr);
    EXPECT_EQ(manager->GetDestroyedObjects().size(), 2u);
    EXPECT_EQ(CountLog("Object 60 of class 'crate': its description ends too soon"), 1);
}

} // namespace
