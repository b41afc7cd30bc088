// Battle plans: quantisation, colours and slots, batching and republishing of local edits, and the rules
// applied to messages other players relay.
#include "vlclient/map/BattlePlanManager.h"

#include "messages/MapOverlayMessages.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/map/OHI_UIOverlayLinePoint.h"
#include "vlclient/map/OHI_UIOverlayText.h"

#include "testkit/vlclient/CapturingVlComm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kContinent = 4;

// A manager whose player, clock, world client and zone table the test sets.
class TestPlans : public BattlePlanManager {
public:
    testkit::CapturingVlComm comm;
    int32_t rank = 3;
    int32_t characterId = 77;
    uint32_t now = 1000;

    // A commander with editing switched on, as the server's action 12 does it.
    void EnableEditing()
    {
        BattlePlanMessage on;
        on.SetSender(0, u"");
        on.SetPlanId(kContinent);
        BattlePlanElement action;
        action.action = kActionEditOn;
        on.AddAction(action);
        HandleMessage(on);
    }

protected:
    VlComm* GetComm() override { return &comm; }
    int32_t GetPlayerCommandRank() override { return rank; }
    std::u16string GetPlayerName() override { return u"Commander"; }
    int32_t GetPlayerCharacterId() override { return characterId; }
    HUDOverheadMap* GetOverheadMap() override { return nullptr; }
    uint32_t GetTimeMs() override { return now; }
    bool IsKnownZone(int32_t id) override { return id >= 1 && id <= 10; }
    EngineHandle* GetLineMaterial() override { return nullptr; }
};

BattlePlanElement Action(int32_t type, float x = 0.0f, float y = 0.0f)
{
    BattlePlanElement element;
    element.action = type;
    element.x = x;
    element.y = y;
    return element;
}

// What a plan shows, bottom to top: "L x,y" for a line start, "P x,y" for a point, "T slot text" for a label.
std::vector<std::string> Drawing(BattlePlan* plan)
{
    std::vector<std::string> out;
    if (plan == nullptr)
        return out;
    for (OHI_UIOverlayObject* child = plan->mLayer->GetLastChild(); child != nullptr;
         child = child->GetPrevSibling()) {
        if (child->IsA(OHI_UIOverlayLinePoint::ClassName())) {
            auto* point = static_cast<OHI_UIOverlayLinePoint*>(child);
            out.push_back(std::string(point->IsLineStart() ? "L " : "P ") +
                          std::to_string(static_cast<int>(point->position.x)) + "," +
                          std::to_string(static_cast<int>(point->position.y)));
        } else if (child->IsA(OHI_UIOverlayText::ClassName())) {
            auto* label = static_cast<OHI_UIOverlayText*>(child);
            out.push_back("T " + std::to_string(label->id) + " " +
                          std::string(label->text.begin(), label->text.end()));
        }
    }
    return out;
}

// Every captured battle-plan message's action types, one string per message.
std::vector<std::string> SentActions(const testkit::CapturingVlComm& comm)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < comm.sent.size(); ++i) {
        auto message = comm.Unpacked<BattlePlanMessage>(i);
        std::string types;
        for (uint32_t a = 0; message && a < message->GetActionCount(); ++a)
            types += (a ? " " : "") + std::to_string(message->GetAction(a)->action);
        out.push_back(types);
    }
    return out;
}

TEST(BattlePlanManagerTest, PointsAndRadiiLieOnTheMessageGrid)
{
    struct Case {
        float value;
        float coordinate;
        float radius;
    };
    for (const Case& c :
         {Case{100.2f, 104.0f, 100.0f}, Case{-3.9f, 0.0f, 0.5f}, Case{20000.0f, 12280.0f, 1024.0f},
          Case{10.0f, 8.0f, 10.0f}, Case{0.0f, 0.0f, 0.5f}, Case{2000.0f, 2000.0f, 1024.0f}}) {
        EXPECT_EQ(BattlePlanManager::QuantizeCoordinate(c.value), c.coordinate) << c.value;
        EXPECT_EQ(BattlePlanManager::QuantizeRadius(c.value), c.radius) << c.value;

        // The message carries exactly the values the drawing keeps.
        BattlePlanMessage message;
        BattlePlanElement erase = Action(BattlePlanManager::kActionErase, c.value, c.value);
        erase.valueB = c.value;
        message.AddAction(erase);
        message.Pack();
        BattlePlanMessage received;
        ASSERT_TRUE(received.UnpackFrom(message.GetBytes(), message.GetByteLength()));
        EXPECT_EQ(received.GetAction(0)->x, c.coordinate) << c.value;
        EXPECT_EQ(received.GetAction(0)->valueB, c.radius) << c.value;
    }
}

TEST(BattlePlanManagerTest, ColoursAndTextSlots)
{
    EXPECT_EQ(BattlePlanManager::ClosestColorIndex(0xFFFFFFFFu), 0);
    // Grey 127: 1143 from black against 1152 from white.
    EXPECT_EQ(BattlePlanManager::ClosestColorIndex(0xFF7F7F7Fu), 7);
    EXPECT_EQ(BattlePlanManager::ClosestColorIndex(0x00FF0000u), 1);
    EXPECT_EQ(BattlePlanManager::GetColor(8), BattlePlanManager::GetColor(0));

    TestPlans plans;
    plans.EnableEditing();
    plans.AddText(kContinent, {0, 0}, 1, 0, u"a");
    plans.AddText(kContinent, {0, 0}, 1, 15, u"b");
    uint8_t slot = 0;
    ASSERT_TRUE(plans.FindFreeTextSlot(kContinent, slot));
    EXPECT_EQ(slot, 14);
    // Slots past 15 are ignored.
    plans.AddText(kContinent, {0, 0}, 1, 16, u"c");
    EXPECT_EQ(plans.GetTextItem(kContinent, 16), nullptr);
    EXPECT_EQ(Drawing(plans.GetPlan(kContinent)), (std::vector<std::string>{"T 0 a", "T 15 b"}));
}

TEST(BattlePlanManagerTest, LocalEditsAreBatchedAndRepublished)
{
    TestPlans plans;
    plans.EnableEditing();
    plans.BeginLine(kContinent);
    // Action 1 and 31 points fill a message; the 33rd action sends it.
    for (int i = 0; i < 32; ++i)
        plans.AddLinePoint(kContinent, {static_cast<float>(i * 16), 0.0f});
    ASSERT_EQ(plans.comm.sent.size(), 1u);
    auto first = plans.comm.Unpacked<BattlePlanMessage>(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetActionCount(), 32u);
    EXPECT_EQ(first->GetSenderId(), 77);
    EXPECT_EQ(first->GetSenderName(), u"Commander");
    EXPECT_EQ(first->GetPlanId(), kContinent);
    // A repeated point is not sent.
    plans.AddLinePoint(kContinent, {31 * 16.0f, 0.0f});

    // One send pass a second.
    plans.Update(0.5f);
    EXPECT_EQ(plans.comm.sent.size(), 1u);
    plans.Update(0.5f);
    EXPECT_EQ(SentActions(plans.comm).back(), "2");

    // 20 s after the last change the whole plan goes out again, once.
    plans.now += BattlePlanManager::kRepublishDelayMs;
    plans.Update(1.0f);
    EXPECT_EQ(plans.comm.sent.size(), 2u);
    plans.now += 1;
    plans.Update(1.0f);
    ASSERT_GT(plans.comm.sent.size(), 2u);
    const std::vector<std::string> sent = SentActions(plans.comm);
    EXPECT_EQ(sent[2], "3");
    EXPECT_EQ(sent[3].substr(0, 4), "8 1 ");
    EXPECT_EQ(sent.back().substr(sent.back().size() - 1), "9");
    const size_t total = plans.comm.sent.size();
    plans.now += BattlePlanManager::kRepublishDelayMs * 2;
    plans.Update(1.0f);
    EXPECT_EQ(plans.comm.sent.size(), total);

    // The republished messages rebuild an equal plan in another client.
    TestPlans other;
    for (size_t i = 3; i < total; ++i) {
        auto message = plans.comm.Unpacked<BattlePlanMessage>(i);
        ASSERT_TRUE(message);
        other.HandleMessage(*message);
    }
    EXPECT_EQ(Drawing(other.FindPlan(kContinent)), Drawing(plans.FindPlan(kContinent)));
    EXPECT_EQ(Drawing(other.FindPlan(kContinent)).size(), 32u);
    EXPECT_FALSE(other.FindPlan(kContinent)->mLocked);
}

TEST(BattlePlanManagerTest, EditsNeedRankEditingAndAnUnlockedPlan)
{
    TestPlans plans;
    plans.AddLinePoint(kContinent, {0, 0});
    plans.EnableEditing();
    plans.rank = 2;
    plans.AddLinePoint(kContinent, {0, 0});
    plans.ClearPlan(kContinent);
    plans.Update(1.0f);
    EXPECT_TRUE(plans.comm.sent.empty());
    EXPECT_TRUE(Drawing(plans.FindPlan(kContinent)).empty());

    // While a full plan is being received, local drawing is refused; after it, it works again.
    plans.rank = 5;
    BattlePlanMessage begin;
    begin.SetSender(9, u"Other");
    begin.SetPlanId(kContinent);
    begin.AddAction(Action(BattlePlanManager::kActionPlanBegin));
    begin.AddAction(Action(BattlePlanManager::kActionLineStyle));
    begin.AddAction(Action(BattlePlanManager::kActionLinePoint, 8, 8));
    plans.HandleMessage(begin);
    plans.AddLinePoint(kContinent, {100, 100});
    EXPECT_EQ(Drawing(plans.FindPlan(kContinent)), std::vector<std::string>{"L 8,8"});
    BattlePlanMessage end;
    end.SetSender(9, u"Other");
    end.SetPlanId(kContinent);
    end.AddAction(Action(BattlePlanManager::kActionPlanEnd));
    plans.HandleMessage(end);
    plans.AddLinePoint(kContinent, {100, 100});
    EXPECT_EQ(Drawing(plans.FindPlan(kContinent)), (std::vector<std::string>{"L 8,8", "P 104,104"}));
}

TEST(BattlePlanManagerTest, ReceivedMessages)
{
    TestPlans plans;
    auto message = [](int32_t sender, std::vector<BattlePlanElement> actions, int32_t plan = kContinent) {
        auto m = std::make_unique<BattlePlanMessage>();
        m->SetSender(sender, u"x");
        m->SetPlanId(static_cast<uint16_t>(plan));
        for (const BattlePlanElement& a : actions)
            m->AddAction(a);
        return m;
    };
    BattlePlanElement style = Action(BattlePlanManager::kActionLineStyle);
    style.colour = 2;
    auto first = message(5, {style, Action(2, 0, 0), Action(2, 80, 0)});
    plans.HandleMessage(*first);
    EXPECT_EQ(Drawing(plans.FindPlan(kContinent)), (std::vector<std::string>{"L 0,0", "P 80,0"}));

    // A new sender's drawing replaces the last one's.
    auto second = message(6, {style, Action(2, 16, 16)});
    plans.HandleMessage(*second);
    EXPECT_EQ(Drawing(plans.FindPlan(kContinent)), std::vector<std::string>{"L 16,16"});

    // Switching editing on deletes every plan; the rest of the message draws on a fresh one.
    auto edit = message(6, {Action(BattlePlanManager::kActionEditOn), style, Action(2, 32, 32)});
    plans.HandleMessage(*edit);
    EXPECT_TRUE(plans.IsEditEnabled());
    EXPECT_EQ(Drawing(plans.FindPlan(kContinent)), std::vector<std::string>{"L 32,32"});
    // A switch that changes nothing keeps the plans.
    auto again = message(6, {Action(BattlePlanManager::kActionEditOn)});
    plans.HandleMessage(*again);
    EXPECT_EQ(Drawing(plans.FindPlan(kContinent)).size(), 1u);

    // Labels from others are cut to 64 characters; a plan id no continent has makes no plan.
    BattlePlanElement label = Action(BattlePlanManager::kActionSetText, 0, 0);
    label.label = 3;
    label.text = std::u16string(100, u'w');
    auto labelled = message(6, {label});
    plans.HandleMessage(*labelled);
    ASSERT_NE(plans.GetTextItem(kContinent, 3), nullptr);
    EXPECT_EQ(plans.GetTextItem(kContinent, 3)->text.size(), BattlePlanManager::kMaxTextLength);
    auto stray = message(6, {style, Action(2, 0, 0)}, 5000);
    plans.HandleMessage(*stray);
    EXPECT_EQ(plans.FindPlan(5000), nullptr);
    EXPECT_EQ(plans.GetPlans().size(), 1u);
}

TEST(BattlePlanManagerTest, RepublishRequestsAreAnsweredOnceIn20Seconds)
{
    TestPlans plans;
    plans.EnableEditing();
    plans.AddLinePoint(kContinent, {0, 0});
    plans.Update(1.0f);
    const size_t before = plans.comm.sent.size();
    BattlePlanMessage ask;
    ask.SetSender(0, u"");
    ask.SetPlanId(kContinent);
    ask.AddAction(Action(BattlePlanManager::kActionRepublishAll));
    plans.HandleMessage(ask);
    const size_t after = plans.comm.sent.size();
    EXPECT_GT(after, before);
    plans.HandleMessage(ask);
    EXPECT_EQ(plans.comm.sent.size(), after);
    plans.now += BattlePlanManager::kRepublishDelayMs;
    plans.HandleMessage(ask);
    EXPECT_GT(plans.comm.sent.size(), after);
}

} // namespace
