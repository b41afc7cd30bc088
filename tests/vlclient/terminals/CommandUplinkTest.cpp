// The command uplink on the shipped HUD markup, on a clock the test sets: the world server's results printed
// to the chat, its revealed positions drawn as timed markers in the overhead map's command sub-layers, the
// clears and the end of a block, all through the world client's receive dispatcher.
#include "../hud/HUDHarness.h"

#include "messages/MapOverlayMessages.h"
#include "messages/SocialCommandMessages.h"
#include "testkit/net/LoopbackServer.h"
#include "testkit/ui/CapturingUILog.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "utils/Timer.h"
#include "vlclient/comm/WorldMessageTargets.h"
#include "vlclient/game/DeadlineTimer.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/OHI_UIOverlayImage.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/terminals/CommandUplink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace hudtest {
namespace {

constexpr int32_t kZone = 3;
using Position = UplinkPositionEventMessage;

// The zone is fixed to the one the test events name, and there are no squads and no avatar, so the
// command sub-layers hold only what the uplink draws.
class UplinkMap final : public HUDOverheadMap {
public:
    using HUDOverheadMap::GetActiveLayerMask;

protected:
    int32_t GetPlayerZone() override { return kZone; }
    SquadManager* GetSquads() override { return nullptr; }
    ClientAvatar* GetPlayerAvatar() override { return nullptr; }
};

// Both pointers may be changed during a test; setting hud to null plays the case in which no HUD
// exists.
class TestUplink final : public CommandUplink {
public:
    HUD* hud = nullptr;
    VlComm* comm = nullptr;

protected:
    HUD* GetHud() override { return hud; }
    VlComm* GetComm() override { return comm; }
};

class CommandUplinkTest : public HUDHarness {
protected:
    // The texts and the map factory are set in the constructor because it runs before SetUp, where
    // the HUD is built from them.
    CommandUplinkTest()
    {
        table += "@UplinkSuccess=uplink ok\n"
                 "@UplinkError=uplink failed\n"
                 "@UplinkErrorRank=uplink rank\n"
                 "@UplinkErrorNotReady=uplink not ready\n";
        moreClasses = [this](HUDClasses& classes) {
            classes.overheadMap = [this](HUD&) {
                auto made = std::make_unique<UplinkMap>();
                map = made.get();
                return made;
            };
        };
    }
    void SetUp() override
    {
        HUDHarness::SetUp();
        ASSERT_NE(map, nullptr);
        uplink.hud = hud;
        uplink.comm = &comm;
        // The receive dispatcher finds the uplink through these targets; without them the events
        // would not reach it.
        WorldMessageTargets targets;
        targets.uplink = &uplink;
        comm.SetTargets(targets);
        // A round starting time makes later times easy to read as offsets: 110000 is ten seconds
        // on. The journal is emptied so that lines from building the HUD do not count.
        SetNow(100000);
        journal.clear();
    }
    static void SetNow(uint32_t ms) { Timer::Instance()->SetMilliseconds(ms); }
    // The message is framed to bytes and read back by the dispatcher, so serialising and routing
    // are tested along with the uplink's handling.
    void Receive(GameMessage& message)
    {
        const std::vector<uint8_t> framed = testkit::LoopbackServer::Frame({&message});
        comm.OnReceive(framed.data(), static_cast<int>(framed.size()));
    }
    // One lifespan fills both time fields of the event. The defaults give a valid marker that
    // lives for 60 seconds.
    void Reveal(int32_t type, uint32_t lifespan = 60000, float radius = 40.0f, float distance = 0.0f)
    {
        Position event(type, {1000.0f, 2000.0f, 10.0f}, kZone, radius, distance, lifespan, lifespan);
        Receive(event);
    }
    void Clear(int32_t type)
    {
        Position event(type, {}, kZone, 0.0f, 0.0f, 0, 0);
        Receive(event);
    }
    OHI_UIOverlayLayer* Sub(int32_t index) { return map->GetCommandLayer(kZone, index); }
    // Returns the first child, which is the marker added last. The cast is unchecked, so the
    // sub-layer must hold at least one marker image.
    OHI_UIOverlayImage* Marker(int32_t index)
    {
        return static_cast<OHI_UIOverlayImage*>(Sub(index)->GetFirstChild());
    }
    // The alpha is the top byte of the 32-bit colour, so 0xFF is fully opaque.
    uint32_t Alpha(OHI_UIOverlayImage* marker) { return marker->GetCurrentColor() >> 24; }

    testkit::CapturingUILog log;
    testkit::CapturingVlComm comm;
    TestUplink uplink;
    UplinkMap* map = nullptr;
};

TEST_F(CommandUplinkTest, EachStatusPrintsItsText)
{
    // Status 4 has no text of its own and falls back to the general failure line.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "chat uplink ok"},        {1, "chat uplink failed"}, {2, "chat uplink rank"},
        {3, "chat uplink not ready"}, {4, "chat uplink failed"},
    };
    for (const auto& [status, line] : cases) {
        journal.clear();
        UplinkResponseMessage response(0, status);
        Receive(response);
        EXPECT_EQ(journal, std::vector<std::string>{line}) << status;
    }
    // Without the HUD the answer is dropped.
    uplink.hud = nullptr;
    journal.clear();
    UplinkResponseMessage response(0, 0);
    Receive(response);
    EXPECT_TRUE(journal.empty());
}

TEST_F(CommandUplinkTest, FriendliesGoInTheSecondSubLayerEnemiesAndJammingInTheFirst)
{
    ASSERT_NE(map->GetTemplates().soldierBlip, nullptr);
    ASSERT_NE(map->GetTemplates().weatherRange, nullptr);
    // The block's timeline begins now, so the markers show their full colours.
    Clear(Position::kFriendlyClear);
    Reveal(Position::kFriendly);
    ASSERT_EQ(Sub(1)->GetChildCount(), 1);
    EXPECT_EQ(Sub(0)->GetChildCount(), 0);
    OHI_UIOverlayImage* friendly = Marker(1);
    EXPECT_EQ(friendly->styleImage, map->GetTemplates().soldierBlip);
    EXPECT_EQ(friendly->position.x, 1000.0f);
    EXPECT_EQ(friendly->GetCurrentColor(), CommandUplink::kFriendlyColour);
    // The marker is disabled, being there to be seen and not to take input.
    EXPECT_FALSE(friendly->IsEnabled());

    Reveal(Position::kEnemy);
    EXPECT_EQ(Marker(0)->GetCurrentColor(), CommandUplink::kEnemyColour);
    // Jamming covers its radius around the point; a radius past the map's width is clamped.
    Reveal(Position::kJamming, 60000, 1e9f);
    ASSERT_EQ(Sub(0)->GetChildCount(), 2);
    // Two markers now share sub-layer 0, and the first child is the jamming one, as the newest
    // comes first.
    OHI_UIOverlayImage* jamming = Marker(0);
    EXPECT_EQ(jamming->styleImage, map->GetTemplates().weatherRange);
    // The radius of 1e9 is cut to kMaxRadius, and the extents run from minus to plus that value
    // around the marker's point.
    EXPECT_EQ(jamming->extentX1, CommandUplink::kMaxRadius);
    EXPECT_EQ(jamming->extentY0, -CommandUplink::kMaxRadius);
    EXPECT_EQ(jamming->GetCurrentColor(), CommandUplink::kJammingColour);

    // A radius or distance that is no number drops the event.
    Reveal(Position::kJamming, 60000, NAN);
    Reveal(Position::kEnemy, 60000, 1.0f, INFINITY);
    EXPECT_EQ(Sub(0)->GetChildCount(), 2);
}

TEST_F(CommandUplinkTest, AMarkerIsFullForThirtySecondsAfterTheClearFadesAndGoesAtTheEndOfItsLifespan)
{
    Clear(Position::kFriendlyClear);
    ASSERT_EQ(uplink.GetLastClear(), 100000);
    // The event arrives ten seconds into the block. Its 60 seconds count from the clear at 100000,
    // so it ends at 160000 and has 50000 ms left.
    SetNow(110000);
    Reveal(Position::kFriendly, 60000);
    OHI_UIOverlayImage* marker = Marker(1);
    EXPECT_EQ(marker->TimeRemaining(), 50000) << "it goes 60 s after the clear, not after its arrival";
    SetNow(129000);
    EXPECT_EQ(Alpha(marker), 0xFFu);
    // Full colour lasts until 130000 and the fade runs to 160000. At 145000 half of it is over, so
    // the alpha is near 127.5; the tolerance allows for rounding.
    SetNow(145000);
    EXPECT_NEAR(static_cast<double>(Alpha(marker)), 127.5, 2.0);
    SetNow(160000);
    // Reaching the deadline removes nothing by itself; the marker goes when the expired timers are
    // processed, and the pointer to it must not be used afterwards.
    DeadlineTimer::ProcessExpired();
    EXPECT_EQ(Sub(1)->GetChildCount(), 0);

    // A marker of a block that began more than its lifespan ago is born expired.
    SetNow(200000);
    // The last clear is still 100000, so the marker's end at 160000 has long passed. The remaining
    // time is held at 0 instead of going negative.
    Reveal(Position::kEnemy, 60000);
    ASSERT_EQ(Sub(0)->GetChildCount(), 1);
    EXPECT_EQ(Marker(0)->TimeRemaining(), 0);
    DeadlineTimer::ProcessExpired();
    EXPECT_EQ(Sub(0)->GetChildCount(), 0);
}

TEST_F(CommandUplinkTest, ClearsEmptyTheirLayerAndShowItTheEndOfABlockIsAnswered)
{
    Reveal(Position::kFriendly);
    Reveal(Position::kEnemy);
    // Starting from an empty mask shows which filter bit each clear turns on. The first sets
    // kFilterEnemyCommand, and the second adds kFilterFriendlyCommand while keeping the first.
    map->ActiveLayerMask() = 0;
    Clear(Position::kFriendlyClear);
    EXPECT_EQ(Sub(1)->GetChildCount(), 0);
    EXPECT_EQ(Sub(0)->GetChildCount(), 1);
    EXPECT_EQ(map->GetActiveLayerMask(), HUDOverheadMap::kFilterEnemyCommand);
    // The clock moves on so that GetLastClear can prove that an enemy clear restarts the block's
    // timeline as well.
    SetNow(100500);
    Clear(Position::kEnemyClear);
    EXPECT_EQ(Sub(0)->GetChildCount(), 0);
    EXPECT_EQ(map->GetActiveLayerMask(),
              HUDOverheadMap::kFilterEnemyCommand | HUDOverheadMap::kFilterFriendlyCommand);
    EXPECT_EQ(uplink.GetLastClear(), 100500);

    // The start of a block draws nothing; its end is answered with the request of kind 4.
    Clear(Position::kStartBlock);
    // Nothing has been sent so far, which also shows that the two clears are not answered.
    EXPECT_TRUE(comm.sent.empty());
    Clear(Position::kEndBlock);
    auto answer = comm.Last<UplinkRequestMessage>();
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetKind(), CommandUplink::kBlockDone);

    // The chat commands' requests.
    uplink.RequestStrike();
    EXPECT_EQ(comm.Last<UplinkRequestMessage>()->GetKind(), CommandUplink::kStrike);
    EXPECT_TRUE(comm.sent.back().reliable);
}

} // namespace
} // namespace hudtest
