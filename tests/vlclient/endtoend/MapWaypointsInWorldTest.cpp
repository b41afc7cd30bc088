// Squad waypoints and the command uplink in the running program: the loopback world server puts the player's
// squad together, sets its first waypoint in the player's zone, which the world shows as an effect and the
// overhead map as two items, then reveals a friendly soldier, drawn in the map's command layer, and ends the
// block, which the client answers.
#include "support/WorldServerTest.h"

#include "game_objects/model/GameObject.h"
#include "messages/MapOverlayMessages.h"
#include "messages/MessageTypes.h"
#include "messages/SocialCommandMessages.h"
#include "messages/SquadMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/MapLayerNames.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/map/OHI_UIOverlayMap.h"
#include "vlclient/map/OverheadMap.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/SquadManager.h"
#include "vlclient/social/SquadWaypoint.h"
#include "vlengine/VorlaneEngine.h"
#include "vlengine/WaypointCommands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Runs the headless client against the loopback world server and acts as that server: it sends
// squad, waypoint and uplink records and reads back what the client made of them. The fixture
// prepares a soldier in zone "z4" and offers lookups that tolerate a UI not yet built. The test
// hands a callback to RunInWorld; the callback looks at the client, moves the step trace on, and
// sends the next records only once the step before them is reached. Flags and a state text outside
// the callback carry results to the checks after the run.
const std::string kToken = "e2e-token-waypoint-0123456789abc";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kSquadId = 9;
constexpr uint32_t kLeader = 77;
// Both limits go to RunInWorld: 600 frames of 50 ms give the whole path at most 30 s of program
// time.
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;

class MapWaypointsInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        // The same guid goes into the soldier's create record below, so the player named by the
        // entry is the object that the record creates.
        entry.playerGuid = kSoldierGuid;
        // A continent of the overhead map, so that its waypoint and command layers exist.
        entry.zone = "z4";
        entry.createRecords = endtoend::SoldierRecord(kSoldierGuid, {40.0f, 40.0f, 2.0f});
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, endtoend::SoldierDefinitions());
    }
    // Null until the UI, its HUD and the map all exist, so a non-null result also proves that
    // VorlaneUI::Get() is non-null.
    static HUDOverheadMap* Map()
    {
        VorlaneUI* ui = VorlaneUI::Get();
        HUD* hud = ui != nullptr ? ui->GetHud() : nullptr;
        return hud != nullptr ? hud->GetOverheadMap() : nullptr;
    }
    // Gives 0 while there is no game; the test's callback reads it only after it has found one.
    static int32_t Zone() { return VorlaneGame::Get() != nullptr ? VorlaneGame::Get()->GetZoneId() : 0; }
    // Whether the radar's pin of a waypoint slot shows.
    static bool RadarPinShown(int32_t slot)
    {
        // Goes by the radar's own map widget, not the HUD's overhead map, so it checks a second
        // display of the same waypoint. A link missing on the way to the pin counts as not shown.
        OverheadMap* radarMap =
            OverheadMap::FromWidget(testkit::HeadlessClient::Widget("hud.Radar.MapPage.OverheadMap"));
        OHI_UIOverlayMap* overlay = radarMap != nullptr ? radarMap->GetOverlayMap() : nullptr;
        OHI_UIOverlayLayer* layer =
            overlay != nullptr ? overlay->FindSubLayer(InternedName("radar_waypoint")) : nullptr;
        OHI_UIOverlayObject* pin = layer != nullptr ? layer->FindChildById(slot) : nullptr;
        return pin != nullptr && pin->IsShown();
    }
    // A missing layer gives -1, not 0, so that a check for an empty layer cannot pass when the
    // layer does not exist.
    static int32_t Items(OHI_UIOverlayLayer* layer) { return layer != nullptr ? layer->GetChildCount() : -1; }
    // The uplink requests of a kind the world server received.
    int UplinkRequests(int32_t kind) const
    {
        // Goes through the received packets afresh on each call. The type byte is compared first,
        // so only uplink requests are unpacked, and one that fails to unpack is not counted.
        int count = 0;
        for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
            UplinkRequestMessage request;
            if (!packet.empty() && packet[0] == PPT_UPLINKREQUEST &&
                request.UnpackFrom(packet.data(), packet.size()) && request.GetKind() == kind)
                ++count;
        }
        return count;
    }

    Entry entry;
};

TEST_F(MapWaypointsInWorldTest, TheServersSquadWaypointAndRevealedSoldierShowOnTheMap)
{
    bool squadSent = false;
    bool waypointSent = false;
    bool revealSent = false;
    bool radarPinShown = false;
    std::string state;
    // The effect's name counts from 1 while the waypoint's slot counts from 0: slot 0 goes with
    // "SquadWaypoint1".
    const InternedName effect("SquadWaypoint1");
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server's squad is the client's",
         "its first waypoint is a world effect and two items in the map's waypoint layer",
         "the revealed friendly soldier is a marker in the second command sub-layer",
         "the end of the block is answered with the uplink request of kind 4"},
        [&](testkit::StepTrace& steps) {
            VorlaneGame* game = VorlaneGame::Get();
            SquadManager* squads = game != nullptr ? game->GetSquadManager() : nullptr;
            HUDOverheadMap* map = Map();
            // Early frames have no squad manager or map yet; they leave the trace and the send
            // flags untouched.
            if (squads == nullptr || map == nullptr)
                return;
            if (!squadSent) {
                SquadMemberEventMessage leader(SquadMemberEventMessage::kAdd, kSquadId, kLeader, u"Ann", 0, 0,
                                               7, 0);
                SquadStateMessage state(kSquadId);
                // The flag takes the send's result, so a send that reports failure is tried again
                // in the next frame.
                squadSent = client.world.SendRecords({&leader, &state});
            }
            // The four steps given above are numbers 4 to 7 of the trace. Once this check passes,
            // Next() is 5 and the waypoint goes out in the same frame.
            steps.Check(steps.Next() == 4 && squads->GetSquad() != nullptr &&
                        squads->GetSquad()->GetId() == kSquadId);
            if (steps.Next() == 5 && !waypointSent) {
                // The waypoint is for slot 0 in the player's current zone, and names the squad and
                // leader sent before.
                SquadWaypointEventMessage set(SquadWaypointEventMessage::kSet, kSquadId, 0,
                                              static_cast<uint16_t>(Zone()), {120.0f, 140.0f, 0.0f}, 0,
                                              kLeader);
                waypointSent = client.world.SendRecords({&set});
            }
            // Latched, as the pin may show in a different frame from the one that passes the
            // waypoint step.
            radarPinShown = radarPinShown || RadarPinShown(0);
            VorlaneEngine* world = VorlaneUI::Get()->GetWorld();
            WaypointCommands* effects = world != nullptr ? world->waypoints.get() : nullptr;
            const SquadWaypoint* record = squads->GetWaypoint(0);
            // Rewritten in each frame that gets this far, so after the run it describes the last
            // such frame and tells which part of the waypoint step was lacking.
            state = std::string("waypoint's zone ") +
                    (record != nullptr ? std::to_string(record->GetZone()) : "none") + " zone " +
                    std::to_string(Zone()) + " effects " + (effects != nullptr ? "yes" : "no") + " effect " +
                    (effects != nullptr && effects->HasWaypoint(effect) ? "yes" : "no") + " items " +
                    std::to_string(Items(map->GetOverlayLayer(Zone(), MapLayerNames::kWaypoint)));
            steps.Check(steps.Next() == 5 && effects != nullptr && effects->HasWaypoint(effect) &&
                        Items(map->GetOverlayLayer(Zone(), MapLayerNames::kWaypoint)) == 2);
            if (steps.Next() == 6 && !revealSent) {
                UplinkPositionEventMessage friendly(UplinkPositionEventMessage::kFriendly,
                                                    {300.0f, 320.0f, 0.0f}, static_cast<uint32_t>(Zone()),
                                                    0.0f, 10.0f, 60000, 60000);
                UplinkPositionEventMessage end(UplinkPositionEventMessage::kEndBlock, {}, 0, 0.0f, 0.0f, 0,
                                               0);
                // The soldier goes before the end of the block, both in one send.
                revealSent = client.world.SendRecords({&friendly, &end});
            }
            // Sub-layers count from 0, so the second is 1. The first must exist and be empty,
            // which shows that the marker was not put there instead.
            steps.Check(steps.Next() == 6 && Items(map->GetCommandLayer(Zone(), 1)) == 1 &&
                        Items(map->GetCommandLayer(Zone(), 0)) == 0);
            // Exactly one request passes: with two of kind 4 already received, the step would stay
            // open and the run would fail.
            steps.Check(steps.Next() == 7 && UplinkRequests(4) == 1);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(trace.IsDone()) << trace.Describe() << "; at the end: " << state;
    // The radar shows the waypoint's pin too.
    EXPECT_TRUE(radarPinShown);
}

} // namespace
