// The message base: byte length, the generic dump, the type-name table, and the Unpack frame of every class
// the factory builds (wrong type bytes, cut messages).
#include "messages/GameMessage.h"
#include "GoldenTable.h"
#include "messages/ActionMessages.h"
#include "messages/IntegrityBlockMessage.h"
#include "messages/MessageFactory.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

TEST(GameMessage, ByteLengthCountsStartedBytes)
{
    GameMessage empty;
    EXPECT_EQ(empty.GetByteLength(), 0u);
    GameMessage typeOnly(PPT_BEGINZONING);
    typeOnly.Pack();
    EXPECT_EQ(typeOnly.GetByteLength(), 1u);
    ActionResultMessage nineBits(true, 0);
    nineBits.Pack();
    EXPECT_EQ(nineBits.GetBitLength(), 9u);
    EXPECT_EQ(nineBits.GetByteLength(), 2u);
}

TEST(GameMessage, GenericDumpShowsBytesAndTheirLettersAndDigits)
{
    const std::vector<uint8_t> bytes = testkit::Hex("41 20 31");
    GameMessage message;
    message.UnpackFrom(bytes.data(), bytes.size());
    EXPECT_EQ(message.GetType(), 0x41);
    EXPECT_FALSE(message.IsValid()); // the base reads the type only and leaves valid alone
    std::string text = "before|";
    message.Dump(text);
    EXPECT_EQ(text, "before|Message type:   65 (PPT_BEGINZONING)\n"
                    "        length: 3\n"
                    "        binary: 41 20 31 \n"
                    "        text:    A     1 ");

    GameMessage unknown;
    const uint8_t ten[] = {10, 0xFF};
    unknown.UnpackFrom(ten, sizeof ten);
    std::string unknownText;
    unknown.Dump(unknownText);
    EXPECT_EQ(unknownText.substr(0, unknownText.find('\n')), "Message type:   10 (Unknown)");
}

TEST(GameMessage, TypeNameTable)
{
    std::set<std::string> names;
    int previous = -1;
    int rows = 0;
    for (const GameMessageTypeName* row = GetMessageTypeNameTable(); row->name != nullptr; ++row, ++rows) {
        EXPECT_GT(row->type, previous) << row->name;
        previous = row->type;
        EXPECT_TRUE(names.insert(row->name).second) << row->name;
    }
    EXPECT_EQ(rows, 175);

    const struct {
        int type;
        const char* name;
    } cases[] = {
        {0, "PPT_NULL"},
        {1, "PPT_LOGIN"},
        {65, "PPT_BEGINZONING"},
        {148, "PPT_INTEGRITY_CHALLENGE"},
        {149, "PPT_INTEGRITY_RESPONSE"},
        {151, "PPT_INTEGRITY_CHALLENGE2"},
        {152, "PPT_INTEGRITY_RESPONSE2"},
        {178, "PPT_BATTLEPLANMESSAGE"},
        {10, "Unknown"},
        {122, "Unknown"},
        {139, "Unknown"},
        {162, "Unknown"},
        {179, "Unknown"},
        {255, "Unknown"},
        {-1, "Unknown"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GetMessageTypeName(c.type), c.name) << c.type;
}

TEST(GameMessage, TableNamesAreBoundsChecked)
{
    static const char* const kNames[] = {"zero", "one"};
    EXPECT_EQ(TableName(kNames, 1), "one");
    EXPECT_EQ(TableName(kNames, 2), "Unknown (2)");
    EXPECT_EQ(TableName(kNames, -1), "Unknown (-1)");
}

TEST(GameMessage, IntegrityBlocksCarryTheirBytesOpaque)
{
    for (int type : {PPT_INTEGRITY_CHALLENGE, PPT_INTEGRITY_RESPONSE, PPT_INTEGRITY_CHALLENGE2,
                     PPT_INTEGRITY_RESPONSE2}) {
        SCOPED_TRACE(type);
        testkit::ExpectGolden<IntegrityBlockMessage>(
            {"block",
             [type] {
                 return std::make_unique<IntegrityBlockMessage>(type, std::vector<uint8_t>{0, 9, 255});
             },
             "", 32,
             [](const IntegrityBlockMessage& m) {
                 EXPECT_EQ(m.GetBlock(), (std::vector<uint8_t>{0, 9, 255}));
             }},
            [type] { return std::make_unique<IntegrityBlockMessage>(type); });
    }
    IntegrityBlockMessage other(PPT_INTEGRITY_RESPONSE);
    const uint8_t challenge[] = {PPT_INTEGRITY_CHALLENGE, 1, 2};
    EXPECT_FALSE(other.UnpackFrom(challenge, sizeof challenge));
}

// Every class the factory knows follows the frame: its own type byte makes it valid, another leaves it
// invalid without reading further, a message cut short throws EBufferUnderflow and reads nothing beyond the
// bytes held, and a dump packs a message that is not packed.
TEST(GameMessage, EveryClassFollowsTheFrame)
{
    int classes = 0;
    for (int type = 0; type <= 255; ++type) {
        std::unique_ptr<GameMessage> message = CreateMessage(type);
        if (!message)
            continue;
        ++classes;
        // Object creates accept any type byte, carry no validity and are never packed; their own test
        // covers them.
        if (type == PPT_OBJECTCREATE || type == PPT_OBJECTCREATEDETAILED)
            continue;
        SCOPED_TRACE(type);

        std::vector<uint8_t> zeros(600, 0);
        zeros[0] = static_cast<uint8_t>(type);
        // A hit is valid only when it names a target, a lash only when it names a source and a target.
        EXPECT_EQ(message->UnpackFrom(zeros.data(), zeros.size()), type != PPT_HIT && type != PPT_LASH);
        EXPECT_EQ(message->GetType(), type);

        std::unique_ptr<GameMessage> wrong = CreateMessage(type);
        const uint8_t otherType[] = {static_cast<uint8_t>(type == 1 ? 2 : 1), 0xFF, 0xFF};
        EXPECT_FALSE(wrong->UnpackFrom(otherType, sizeof otherType));
        EXPECT_EQ(wrong->GetStream().GetReadPosition(), 8u);

        // Cut to the type byte alone: either the class has no fields, or the read underflows.
        std::unique_ptr<GameMessage> cut = CreateMessage(type);
        const uint8_t typeOnly[] = {static_cast<uint8_t>(type)};
        try {
            cut->UnpackFrom(typeOnly, 1);
            EXPECT_LE(cut->GetStream().GetReadPosition(), 8u);
        } catch (const BitStream::EBufferUnderflow&) {
        }

        std::unique_ptr<GameMessage> fresh = CreateMessage(type);
        std::string text;
        fresh->Dump(text);
        // The squad member event's dump shows its fields without packing.
        EXPECT_EQ(fresh->IsPacked(), type != PPT_SQUADMEMBEREVENT);
        // The projectile state's dump shows nothing at all.
        if (type == PPT_PROJECTILESTATE) {
            EXPECT_EQ(text, "");
            continue;
        }
        // Some classes indent their header: it need only be on the first line.
        EXPECT_LT(text.find("Message type:"), text.find('\n'));
    }
    EXPECT_GE(classes, 19);
}

TEST(GameMessage, EmpireNames)
{
    EXPECT_EQ(EmpireName(0), "TR");
    EXPECT_EQ(EmpireName(2), "VS");
    EXPECT_EQ(EmpireName(-1), "Unknown (-1)");
    EXPECT_EQ(EmpireName(3), "Unknown (3)");
}
