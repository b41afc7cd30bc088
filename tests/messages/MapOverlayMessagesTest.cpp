// Golden tables of the battle plan, hot spot, uplink and deployed-object messages.
#include "messages/MapOverlayMessages.h"
#include "GoldenTable.h"
#include "messages/SocialNames.h"
#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <memory>

using testkit::Field;

namespace {

// Builds the plan that all payload rows share. Without actions it takes 72 bits: type, 32-bit
// sender id, the prefix of an empty name, 16-bit plan id and an 8-bit count. So each row's length
// is 72 plus its actions. A refused action fails the test here, not later as a wrong length.
std::unique_ptr<BattlePlanMessage> Plan(std::initializer_list<BattlePlanElement> actions)
{
    auto plan = std::make_unique<BattlePlanMessage>();
    plan->SetSender(7, u"");
    plan->SetPlanId(0x0102);
    for (const BattlePlanElement& action : actions)
        EXPECT_TRUE(plan->AddAction(action));
    return plan;
}

// Sets the action code only and leaves the other fields at their defaults, so a test sets just
// what its action carries.
BattlePlanElement Action(int32_t action)
{
    BattlePlanElement element;
    element.action = action;
    return element;
}

} // namespace

// Each action starts with a 4-bit code that decides which fields follow. A pen adds 5 bits of
// value and 3 of colour, a point two 11-bit coordinates, a weighted point another 11-bit value,
// and an unlabel a 6-bit label number.
TEST(MapOverlayMessages, BattlePlanActionPayloads)
{
    BattlePlanElement pen = Action(1);
    // The pen's range runs downward from 16 in 32 steps of 0.5. Zero would need code 32, which 5
    // bits can't hold, so it is sent as 31 and reads 16 - 31 * 0.5 = 0.5.
    pen.valueA = 0.0f;
    pen.colour = 5;
    BattlePlanElement point = Action(2);
    // Coordinates run from -4096 to 12288 in 2048 steps of 8. The tests use multiples of 8, which
    // survive exactly: -4096 is code 0, and 4096 is 8192 / 8 = 1024.
    point.x = -4096.0f;
    point.y = 4096.0f;
    BattlePlanElement weighted = Action(5);
    weighted.x = 104.0f;
    // This range also runs downward, so its upper end 1024 is code 0 and comes back exactly.
    weighted.valueB = 1024.0f;
    BattlePlanElement label = Action(6);
    label.x = 8.0f;
    label.y = 16.0f;
    label.colour = 2;
    label.label = 9;
    label.text = u"go";
    BattlePlanElement unlabel = Action(7);
    unlabel.label = 3;

    testkit::ExpectGoldenTable<BattlePlanMessage>({
        {"no actions",
         [] { return Plan({}); },
         "B2 07 00 00 00 80 02 01 00",
         72,
         [](const BattlePlanMessage& m) {
             EXPECT_EQ(m.GetSenderId(), 7);
             EXPECT_EQ(m.GetPlanId(), 0x0102);
             EXPECT_EQ(m.GetActionCount(), 0u);
         },
         {"Message type: 178 (PPT_BATTLEPLANMESSAGE)", "      length: 9"}},
        {"pen value 0 is code 31 and reads 0.5", [&] { return Plan({pen}); },
         "B2 07 00 00 00 80 02 01 01 1F D0", 84,
         [](const BattlePlanMessage& m) {
             EXPECT_EQ(m.GetAction(0)->valueA, 0.5f);
             EXPECT_EQ(m.GetAction(0)->colour, 5);
         }},
        {"point", [&] { return Plan({point}); }, "", 98,
         [](const BattlePlanMessage& m) {
             EXPECT_EQ(m.GetAction(0)->x, -4096.0f);
             EXPECT_EQ(m.GetAction(0)->y, 4096.0f);
         }},
        {"weighted point", [&] { return Plan({weighted}); }, "", 109,
         [](const BattlePlanMessage& m) {
             EXPECT_EQ(m.GetAction(0)->x, 104.0f);
             EXPECT_EQ(m.GetAction(0)->valueB, 1024.0f);
         }},
        {"label then unlabel",
         [&] {
             return Plan({label, unlabel});
         },
         "", 72 + 4 + 22 + 3 + 6 + 8 + 5 + 32 + 10,
         [](const BattlePlanMessage& m) {
             // The row's sum goes field by field: 72 for the plan, 4 for the code, 22 for the
             // position, 3 for the colour, 6 for the label number and 8 for the text's prefix.
             // That is 115 bits, so 5 of padding follow before the two 16-bit letters. The unlabel
             // adds 4 + 6.
             ASSERT_EQ(m.GetActionCount(), 2u);
             EXPECT_EQ(m.GetAction(0)->text, u"go");
             EXPECT_EQ(m.GetAction(0)->label, 9);
             EXPECT_EQ(m.GetAction(0)->colour, 2);
             EXPECT_EQ(m.GetAction(1)->action, 7);
             EXPECT_EQ(m.GetAction(1)->label, 3);
             // An index past the last action yields null, so a caller must test the pointer before
             // using it.
             EXPECT_EQ(m.GetAction(2), nullptr);
         }},
    });

    // Pen value 16 is code 0; the codes of the downward ranges.
    EXPECT_EQ(MessageBitStream::QuantizeFloat(16, 16, 0, 5), 0u);
    EXPECT_EQ(MessageBitStream::QuantizeFloat(1024, 1024, 0, 11), 0u);
    EXPECT_EQ(MessageBitStream::QuantizeFloat(4096, -4096, 12288, 11), 1024u);
}

// Tests the limit of 32 from both sides: a local add is refused, while a peer's longer list is
// accepted in part. Action 3 is used as filler because it carries nothing beyond its 4-bit code.
TEST(MapOverlayMessages, BattlePlanHoldsThirtyTwoActions)
{
    BattlePlanMessage plan;
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(plan.AddAction(Action(3)));
    EXPECT_FALSE(plan.AddAction(Action(4)));
    EXPECT_EQ(plan.GetActionCount(), 32u);
    // Index 32 is the first one outside the plan, and 31 the last inside. SetAction replaces an
    // action in place.
    EXPECT_FALSE(plan.SetAction(32, Action(4)));
    EXPECT_TRUE(plan.SetAction(31, Action(4)));
    EXPECT_EQ(plan.GetAction(31)->action, 4);

    plan.Clear();
    EXPECT_EQ(plan.GetActionCount(), 0u);
    ASSERT_TRUE(plan.AddAction(Action(8)));
    EXPECT_EQ(plan.GetAction(0)->action, 8) << "after Clear the next add goes to the first slot";

    // A peer announcing 40 actions: 32 are kept, the rest are read and dropped, and the drop is logged.
    MessageBitStream stream;
    stream.WriteU8(PPT_BATTLEPLANMESSAGE);
    stream.WriteU32(1);
    stream.WriteWideString(u"");
    stream.WriteU16(2);
    stream.WriteU8(40);
    for (int i = 0; i < 40; ++i)
        stream.WriteByteBits(i < 39 ? 3 : 7, 4);
    stream.WriteByteBits(5, 6);
    // The sink has to exist before UnpackFrom runs, or the message about the dropped actions would
    // not be captured.
    testkit::CapturingLogSink log;
    BattlePlanMessage received;
    ASSERT_TRUE(received.UnpackFrom(stream.GetData(), stream.GetByteLength()));
    EXPECT_EQ(received.GetActionCount(), 32u);
    // All of the stream must be consumed: 72 + 40 * 4 + 6 = 238 bits.
    EXPECT_EQ(received.GetStream().GetReadPosition(), stream.GetBitLength()) << "the stream stays in step";
    EXPECT_TRUE(log.Contains("40 actions"));
}

TEST(MapOverlayMessages, HotSpots)
{
    const auto three = [] {
        auto m = std::make_unique<HotspotUpdateMessage>(5);
        m->SetFlags(1);
        m->SetZonePriority(2);
        m->AddHotSpot(0, 0);
        m->AddHotSpot(4096, 4096);
        // The coordinate is the excluded upper end of the range. It is sent as the highest code,
        // one step of 1/128 lower, and reads back as 8191.9921875.
        m->AddHotSpot(8192, 100);
        return m;
    };
    testkit::ExpectGoldenTable<HotspotUpdateMessage>({
        {"three spots",
         three,
         "",
         184,
         [](const HotspotUpdateMessage& m) {
             EXPECT_EQ(m.GetZoneId(), 5u);
             EXPECT_EQ(m.GetFlags(), 1u);
             EXPECT_EQ(m.GetZonePriority(), 2u);
             // The values can't come from a real spot, so they show whether GetHotSpot wrote its
             // results. The failed call further down must leave both of them alone.
             float x = -1, y = -1;
             ASSERT_TRUE(m.GetHotSpot(2, x, y));
             EXPECT_EQ(x, 8191.9921875f);
             EXPECT_EQ(y, 100.0f);
             EXPECT_FALSE(m.GetHotSpot(3, x, y));
             EXPECT_EQ(x, 8191.9921875f) << "untouched";
         },
         {"Message type: 160 (PPT_HOTSPOTUPDATE)", "        length: 23", Field("Zone Id: 5"),
          Field("Zone Priority: 2"), Field("Flags: 1"), Field("Number Of Hot Spots: 3"),
          Field("Hot Spot Position: 4096.00, 4096.00")}},
    });

    HotspotUpdateMessage full(1);
    // 15 is the largest number that fits in the 4-bit count, so the limit comes from the wire
    // format.
    for (int i = 0; i < 15; ++i)
        ASSERT_TRUE(full.AddHotSpot(i, i));
    EXPECT_FALSE(full.AddHotSpot(15, 15)) << "a 16th spot would wrap the 4-bit count";
    EXPECT_EQ(full.GetHotSpotCount(), 15u);
}

// Request type and status take 3 bits each, so 2 and 7 are 010 111, padded to 5C. The position
// event starts with a 3-bit type that decides how much follows: everything for 2, only the 16-bit
// zone for 3, and nothing for 6 and 7.
TEST(MapOverlayMessages, Uplink)
{
    testkit::ExpectGoldenTable<UplinkResponseMessage>({
        {"unknown status",
         [] { return std::make_unique<UplinkResponseMessage>(2, 7); },
         "A4 5C",
         14,
         [](const UplinkResponseMessage& m) {
             EXPECT_EQ(m.GetRequestType(), 2);
             EXPECT_EQ(m.GetStatus(), 7);
         },
         {"Message type: 164 (PPT_UPLINKRESPONSE)", "         status: <unknown status>"}},
        {"success",
         [] { return std::make_unique<UplinkResponseMessage>(0, 0); },
         "A4 00",
         14,
         nullptr,
         {"         status: success"}},
    });

    // Returns a factory, because a table row takes a function without arguments. The inner lambda
    // copies the type, since the outer parameter is gone by the time the table calls it.
    const auto event = [](int32_t type) {
        return [type] {
            return std::make_unique<UplinkPositionEventMessage>(type, MessageVector{1024, 2048, 64}, 9, 50.0f,
                                                                3.5f, 60, 30);
        };
    };
    testkit::ExpectGoldenTable<UplinkPositionEventMessage>({
        {"jamming carries everything",
         event(2),
         "",
         211,
         [](const UplinkPositionEventMessage& m) {
             EXPECT_EQ(m.GetPosition(), (MessageVector{1024, 2048, 64}));
             EXPECT_EQ(m.GetZoneId(), 9u);
             EXPECT_EQ(m.GetJammingRadius(), 50.0f);
             EXPECT_EQ(m.GetDistance(), 3.5f);
             EXPECT_EQ(m.GetValidLifespan(), 60u);
             EXPECT_EQ(m.GetValidTimeRemaining(), 30u);
         },
         {"         position type: jamming", "              position: ( 1024.00, 2048.00, 64.00 )",
          "               zone ID: 9", "        jamming radius: 50.00", "              distance: 3.50",
          "        valid lifespan: 60", "  valid time remaining: 30"}},
        {"friendly clear carries the zone",
         event(3),
         "",
         27,
         [](const UplinkPositionEventMessage& m) {
             EXPECT_EQ(m.GetZoneId(), 9u);
             // The sender was given 3.5, but type 3 does not carry the distance, so the receiver
             // shows zero.
             EXPECT_EQ(m.GetDistance(), 0.0f);
         },
         {"         position type: friendly clear", "              distance: 0.00"}},
        {"end block carries nothing", event(6), "", 11, nullptr, {"         position type: end block"}},
        {"type 7 has no name",
         event(7),
         "",
         11,
         nullptr,
         {"         position type: <unknown position type>"}},
    });

    // The dump takes the names from the installed source.
    struct FakeNames : UplinkPositionTypeNames {
        const char* GetName(int32_t) const override { return "marker"; }
    } fake;
    // The source is installed by pointer to a local object and is shared beyond this test. So it
    // must be taken out again before the object goes out of scope, and the dump must be made in
    // between.
    InstallUplinkPositionTypeNames(&fake);
    UplinkPositionEventMessage message(0, {}, 0, 0, 0, 0, 0);
    const std::vector<std::string> lines = testkit::DumpLines(message);
    InstallUplinkPositionTypeNames(nullptr);
    EXPECT_THAT(lines, ::testing::Contains("         position type: marker"));
}

// The fixed part is 8 + 1 + 32 = 41 bits: type, add flag and a signed 32-bit count. Each entry
// adds 74 bits. A receiver gets at the entries by calling NextEntry until it returns false.
TEST(MapOverlayMessages, DeployableObjects)
{
    const auto two = [] {
        auto m = std::make_unique<DeployableObjInfoMessage>(true);
        m->AddEntry(0x0102, {100, 200, 10}, 3);
        m->AddEntry(0x0304, {0, 0, 0}, 1);
        return m;
    };
    testkit::ExpectGoldenTable<DeployableObjInfoMessage>({
        {"no entries", [] { return std::make_unique<DeployableObjInfoMessage>(false); }, "76 00 00 00 00 00",
         41,
         [](const DeployableObjInfoMessage& m) {
             EXPECT_FALSE(m.GetAdd());
             EXPECT_EQ(m.GetCount(), 0);
         }},
        {"two entries", two, "", 41 + 2 * 74,
         [](const DeployableObjInfoMessage& m) { EXPECT_EQ(m.GetCount(), 2); }},
    });

    // The entries come back in wire order, then NextEntry reports the end.
    const std::unique_ptr<DeployableObjInfoMessage> sent = two();
    sent->Pack();
    DeployableObjInfoMessage walked;
    ASSERT_TRUE(walked.UnpackFrom(sent->GetBytes(), sent->GetByteLength()));
    uint16_t guid = 0;
    MessageVector position;
    int32_t kind = 0;
    // NextEntry keeps its place in the message and fills the three variables, so each call moves
    // on by one entry. The entries differ in guid and kind, which shows that the second call does
    // not repeat the first.
    ASSERT_TRUE(walked.NextEntry(guid, position, kind));
    EXPECT_EQ(guid, 0x0102);
    EXPECT_EQ(position, (MessageVector{100, 200, 10}));
    EXPECT_EQ(kind, 3);
    ASSERT_TRUE(walked.NextEntry(guid, position, kind));
    EXPECT_EQ(guid, 0x0304);
    EXPECT_EQ(kind, 1);
    EXPECT_FALSE(walked.NextEntry(guid, position, kind));

    MessageBitStream negative;
    negative.WriteU8(PPT_DEPLOYABLEOBJINFO);
    negative.WriteFlag(true);
    // A peer can send a negative count because the field is signed. It is kept as -1, but the walk
    // must end at once; read as unsigned, it would promise over four billion entries.
    negative.WriteSigned(-1, 32);
    DeployableObjInfoMessage received;
    ASSERT_TRUE(received.UnpackFrom(negative.GetData(), negative.GetByteLength()));
    EXPECT_EQ(received.GetCount(), -1);
    EXPECT_FALSE(received.NextEntry(guid, position, kind));
}
