// Golden table of the trade message: which fields travel with each action.
#include "messages/TradeMessage.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A trade step with every field set, so that the table shows which of them travel.
std::unique_ptr<TradeMessage> Trade(int32_t action)
{
    auto m = std::make_unique<TradeMessage>();
    m->SetAction(action);
    m->SetContainer(0x0102);
    m->SetFromUser(0x0304);
    m->SetToUser(0x0506);
    m->SetItem(0x0708);
    m->SetError(3);
    return m;
}

// The fields a receiver holds after reading: those that did not travel keep their constructor values.
void ExpectFields(const TradeMessage& m, int32_t action, uint16_t container, uint16_t fromUser,
                  uint16_t toUser, uint16_t item, int32_t error)
{
    EXPECT_EQ(m.GetAction(), action);
    EXPECT_EQ(m.GetContainer(), container);
    EXPECT_EQ(m.GetFromUser(), fromUser);
    EXPECT_EQ(m.GetToUser(), toUser);
    EXPECT_EQ(m.GetItem(), item);
    EXPECT_EQ(m.GetError(), error);
}

} // namespace

TEST(TradeMessage, FieldsByAction)
{
    testkit::ExpectGoldenTable<TradeMessage>({
        {"error answer",
         [] { return Trade(9); },
         "79 93",
         16,
         [](const TradeMessage& m) { ExpectFields(m, 9, 0, 0, 0, 0, 3); },
         {"Message type:   121 (PPT_TRADEMESSAGE)", "      length: 2", "               Action: 9",
          "               Container: 0", "               Error: 3"}},
        {"open",
         [] { return Trade(1); },
         "79 10 20 10 40 30 60 50",
         60,
         [](const TradeMessage& m) { ExpectFields(m, 1, 0x0102, 0x0304, 0x0506, 0, 0); },
         {"               FromUser: 772"}},
        {"item", [] { return Trade(5); }, "79 50 40 30 80 70", 44,
         [](const TradeMessage& m) { ExpectFields(m, 5, 0, 0x0304, 0, 0x0708, 0); }},
        {"from user only", [] { return Trade(6); }, "79 60 40 30", 28,
         [](const TradeMessage& m) { ExpectFields(m, 6, 0, 0x0304, 0, 0, 0); }},
        {"nothing", [] { return Trade(0); }, "79 00", 12,
         [](const TradeMessage& m) { ExpectFields(m, 0, 0, 0, 0, 0, 0); }},
        {"12 reads as 10 with nothing more", [] { return Trade(12); }, "79 C0", 12,
         [](const TradeMessage& m) { ExpectFields(m, TradeMessage::kUnknownAction, 0, 0, 0, 0, 0); }},
        // The fields follow the action as it travels (17 is sent as 1).
        {"action too wide for its field", [] { return Trade(17); }, "", 60,
         [](const TradeMessage& m) { ExpectFields(m, 1, 0x0102, 0x0304, 0x0506, 0, 0); }},
    });

    TradeMessage fresh;
    EXPECT_FALSE(fresh.IsValid());
    ExpectFields(fresh, 1, 0, 0, 0, 0, 0);
}
