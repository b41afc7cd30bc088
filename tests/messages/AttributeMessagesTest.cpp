// Golden tables of the attribute and object action messages: attribute names, the generic object actions
// that cannot be built past 12, implant changes with their tab-indented dump, and the stealth state.
#include "messages/AttributeMessages.h"
#include "FakeMessageObject.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>

using testkit::Field;

// The message is a fixed 64 bits: type byte, 16-bit guid, 8-bit attribute and 32-bit value, the
// numbers low byte first. The value is signed, as -5 in the dump shows.
TEST(AttributeMessages, SetAttribute)
{
    // The name table ends at 52 and has gaps before that, so the dump needs its number fallback
    // both inside the range (28) and after it (53). A name added for either number changes these
    // rows.
    testkit::ExpectGoldenTable<SetAttributeMessage>({
        {"mount access",
         [] { return std::make_unique<SetAttributeMessage>(0x1234, 10, 2); },
         "2A 34 12 0A 02 00 00 00",
         64,
         [](const SetAttributeMessage& m) {
             EXPECT_EQ(m.GetAttribute(), SetAttributeMessage::kMountAccess);
             EXPECT_EQ(m.GetValue(), 2);
         },
         {"Message type:   42 (PPT_SETATTRIBUTE)", Field("Guid: 4660"), Field("Attribute: PA_MOUNTACCESS"),
          Field("Value: 2")}},
        {"a gap in the names prints the number",
         [] { return std::make_unique<SetAttributeMessage>(1, 28, -5); },
         "",
         64,
         nullptr,
         {Field("Attribute: 28"), Field("Value: -5")}},
        {"past the names",
         [] { return std::make_unique<SetAttributeMessage>(1, 53, 0); },
         "",
         64,
         nullptr,
         {Field("Attribute: 53")}},
        {"the last name",
         [] { return std::make_unique<SetAttributeMessage>(1, 52, 0); },
         "",
         64,
         nullptr,
         {Field("Attribute: PA_REPAIRATTEMPT")}},
    });
}

TEST(AttributeMessages, GenericObjectAction)
{
    // The action takes the 5 bits after the guid, 29 bits in all. 10 is 01010, which padded with
    // three zero bits gives 50; 11 is 01011 and gives 58. A null object leaves the guid at 0.
    testkit::ExpectGoldenTable<GenericObjectActionMessage>({
        {"stop sending substate",
         [] { return std::make_unique<GenericObjectActionMessage>(nullptr, 10); },
         "55 00 00 50",
         29,
         [](const GenericObjectActionMessage& m) { EXPECT_EQ(m.GetObjectGuid(), 0); },
         {" Action type: 10 (StopSendingVehicleSubstate)"}},
        {"on an object",
         [] {
             // This object is gone once the lambda returns, while the message is still to be
             // checked and dumped. The message therefore has to take the guid in its constructor
             // and must not go back to the object later.
             const testkit::FakeMessageObject object(0x0102);
             return std::make_unique<GenericObjectActionMessage>(&object, 11);
         },
         "55 02 01 58",
         29,
         nullptr,
         {" Object Guid: 258", " Action type: 11 (ShowSanctuaryWaypoints)"}},
    });

    // 31 would still fit the 5 bits, so the refusal comes from the list of actions and not from
    // the field width. A refused message keeps nothing of its arguments: type, guid and action all
    // read 0, even though the object had a guid.
    for (int32_t type : {13, 31, -1}) {
        SCOPED_TRACE(type);
        const testkit::FakeMessageObject object(0x0102);
        GenericObjectActionMessage refused(&object, type);
        EXPECT_FALSE(refused.IsValid());
        EXPECT_EQ(refused.GetType(), 0);
        EXPECT_EQ(refused.GetObjectGuid(), 0);
        EXPECT_EQ(refused.GetActionType(), 0);
    }

    // A peer may send any 5-bit action; the dump names those past the list as invalid.
    const std::vector<uint8_t> twenty = testkit::Hex("55 02 01 A0");
    GenericObjectActionMessage received;
    // A0 is 10100 followed by three padding bits, which is action 20. Reading does not apply the
    // constructor's limit, so code that handles a received message can meet actions that could not
    // be built locally.
    ASSERT_TRUE(received.UnpackFrom(twenty.data(), twenty.size()));
    std::string text;
    received.Dump(text);
    EXPECT_EQ(text, "Message type: 85 (PPT_GENERICOBJECTACTION)\n"
                    "      length: 4\n"
                    " Object Guid: 258\n"
                    " Action type: 20 (INVALID TYPE)\n");
}

TEST(AttributeMessages, AvatarImplantAction)
{
    // After the guid come 3 bits of action, 2 of slot and 4 of data. For 3, 2 and 1 that is 011 10
    // 0001, which gives the bytes 70 80 and 33 bits. Slot 5 is 101 and loses its top bit, so it
    // arrives as 1.
    testkit::ExpectGoldenTable<AvatarImplantActionMessage>({
        {"activate slot 2", [] { return std::make_unique<AvatarImplantActionMessage>(nullptr, 3, 2, 1); },
         "57 00 00 70 80", 33,
         [](const AvatarImplantActionMessage& m) {
             EXPECT_EQ(m.GetAction(), AvatarImplantActionMessage::kSetActive);
             EXPECT_EQ(m.GetSlot(), 2);
             EXPECT_EQ(m.GetData(), 1);
         }},
        {"slot 5 travels as 1; action 7 has no name",
         [] { return std::make_unique<AvatarImplantActionMessage>(nullptr, 7, 5, 0); }, "", 33,
         [](const AvatarImplantActionMessage& m) {
             EXPECT_EQ(m.GetSlot(), 1);
             EXPECT_STREQ(m.GetActionName(), "Unknown");
         }},
    });

    const testkit::FakeMessageObject avatar(0x0102);
    AvatarImplantActionMessage implant(&avatar, 3, 2, 1);
    std::string text;
    implant.Dump(text);
    // Only the Action line is indented with tabs; the others use spaces. An editor that converts
    // tabs inside the literal would break this comparison.
    EXPECT_EQ(text, "Message type: 87 (PPT_AVATARIMPLANTACTION)\n"
                    "      length: 5\n"
                    " Avatar Guid: 258\n"
                    "\t\t\t Action: 3 (SetActive)\n"
                    "        Slot: 2\n"
                    "        Data: 1\n");
}

TEST(AttributeMessages, Stealth)
{
    // Unlike the other messages here, the guid comes last: the state byte 02 is followed by 02 01
    // for guid 0x0102. The constructor still takes the guid first.
    testkit::ExpectGoldenTable<StealthMessage>({
        {"state first, then the guid",
         [] { return std::make_unique<StealthMessage>(0x0102, 2); },
         "50 02 02 01",
         32,
         [](const StealthMessage& m) {
             EXPECT_EQ(m.GetState(), 2);
             EXPECT_EQ(m.GetPlayerGuid(), 0x0102);
         },
         {Field("Player Guid: 258")}},
    });
    StealthMessage cut(0x0102, 2);
    // The complete message is 32 bits with no padding, so a copy that loses even its last byte
    // lacks part of the guid.
    testkit::ExpectUnderflowWhenCut(cut);
}
