// The command uplink's requests, answers and map markers.
#include "vlclient/terminals/CommandUplink.h"

#include "messages/MapOverlayMessages.h"
#include "messages/SocialCommandMessages.h"
#include "utils/LogSink.h"
#include "utils/Timer.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/MapLayerNames.h"
#include "vlclient/map/OHI_UIOverlayImage.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/social/ProgramSocialServices.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Position = UplinkPositionEventMessage;

constexpr uint32_t kPulseBright = 0xFFFFFFFFu;
constexpr uint32_t kPulseDim = 0x80FFFFFFu;

int64_t NowMs()
{
    return static_cast<int64_t>(Timer::Instance()->GetMilliseconds());
}

// A span of the clock as the timers and colour tracks take it: never below 0 nor past 2^31 - 1.
int32_t ClampSpan(int64_t ms)
{
    // The clamp must come before the cast: a span of 2^31 ms, about 25 days, would otherwise turn
    // negative in 32 bits.
    return static_cast<int32_t>(std::clamp<int64_t>(ms, 0, std::numeric_limits<int32_t>::max()));
}

const char* ResponseKey(int32_t status)
{
    switch (status) {
    case 0:
        return "@UplinkSuccess";
    case 2:
        return "@UplinkErrorRank";
    case 3:
        return "@UplinkErrorNotReady";
    // Status 1 has no text of its own and shares the general error with unknown values.
    default:
        return "@UplinkError";
    }
}

} // namespace

CommandUplink& CommandUplink::Instance()
{
    static CommandUplink uplink;
    return uplink;
}

HUD* CommandUplink::GetHud()
{
    return ProgramSocialServices::Hud();
}

VlComm* CommandUplink::GetComm()
{
    return ProgramSocialServices::Comm();
}

void CommandUplink::SendRequest(int32_t kind)
{
    UplinkRequestMessage request;
    request.SetKind(kind);
    // Without a world client the request is dropped; it isn't kept for later.
    if (VlComm* comm = GetComm())
        comm->SendMessage(request);
}

void CommandUplink::HandleResponse(UplinkResponseMessage& response)
{
    if (HUD* hud = GetHud())
        hud->PrintLocalizedToChat(ResponseKey(response.GetStatus()));
}

// A clear has to come before the markers it governs: it deletes the old ones of its sub-layer and
// sets m_lastClear, from which DrawMarker works out all its times. Both sides share that one
// value, so a clear of either side also moves the timeline for markers the other side draws
// afterwards. The clock is read once, so that one event uses the same time throughout.
void CommandUplink::HandlePositionEvent(UplinkPositionEventMessage& event)
{
    const int64_t now = NowMs();
    const int32_t type = event.GetPositionType();
    if (type == Position::kStartBlock)
        return;
    // The end of a block is answered before the map is looked up, so the server gets its answer
    // even when there is no HUD or map.
    if (type == Position::kEndBlock) {
        SendRequest(kBlockDone);
        return;
    }
    HUD* hud = GetHud();
    HUDOverheadMap* map = hud != nullptr ? hud->GetOverheadMap() : nullptr;
    if (map == nullptr)
        return;
    // The friendly types go in the second sub-layer, the others in the first.
    const bool friendly = type == Position::kFriendly || type == Position::kFriendlyClear;
    OHI_UIOverlayLayer* layer =
        map->GetCommandLayer(static_cast<int32_t>(event.GetZoneId()), friendly ? 1 : 0);
    if (layer == nullptr)
        return;
    if (type == Position::kFriendly || type == Position::kEnemy || type == Position::kJamming) {
        const MapTemplates& templates = map->GetTemplates();
        // Both images are required whichever type came, though a marker uses just one of them.
        // Testing before the marker is made means none is left on the layer without its image.
        if (templates.soldierBlip == nullptr || templates.weatherRange == nullptr)
            return;
        // This has to happen before DrawMarker, whose clamps don't stop a NaN: the radius would
        // stay NaN, and llround has no definite result for such a distance.
        if (!std::isfinite(event.GetJammingRadius()) || !std::isfinite(event.GetDistance())) {
            LogWrite(LOG_INFO, "CommandUplink", "HandlePositionEvent",
                     "a position event with a radius or distance that is no number is dropped");
            return;
        }
        DrawMarker(*new OHI_UIOverlayImage(layer, true), *map, event, now);
    } else if (type == Position::kFriendlyClear || type == Position::kEnemyClear) {
        layer->DeleteChildren();
        m_lastClear = now;
        map->ActiveLayerMask() |= type == Position::kFriendlyClear ? HUDOverheadMap::kFilterEnemyCommand
                                                                   : HUDOverheadMap::kFilterFriendlyCommand;
        map->RefreshLayers();
    }
}

void CommandUplink::DrawMarker(OHI_UIOverlayImage& marker, HUDOverheadMap& map,
                               UplinkPositionEventMessage& event, int64_t now)
{
    const int32_t type = event.GetPositionType();
    // With the last clear at 100000, a lifespan of 60000 and now at 110000, the marker gets 50000
    // ms. At 170000 the difference is -10000, which is clamped to 0.
    const int64_t lifespan = static_cast<int64_t>(event.GetValidLifespan());
    // Every marker of the block goes at last clear + lifespan; one of a block older than that is born
    // expired.
    marker.Start(ClampSpan(lifespan + m_lastClear - now));
    marker.SetPosition({event.GetPosition().x, event.GetPosition().y});
    marker.SetEnabled(false);

    // The last colour stands for jamming, because HandlePositionEvent passes on only the three
    // marker types.
    const uint32_t colour = type == Position::kFriendly ? kFriendlyColour
                            : type == Position::kEnemy  ? kEnemyColour
                                                        : kJammingColour;
    marker.SetColor(colour);
    if (type == Position::kJamming) {
        // A negative radius becomes 0, so the extents can't turn inside out.
        const float radius = std::clamp(event.GetJammingRadius(), 0.0f, kMaxRadius);
        marker.styleImage = map.GetTemplates().weatherRange;
        marker.SetExtents(-radius, -radius, radius, radius);
        marker.SetBounds(0.0f, 0.0f, 0.0f, 0.0f);
    } else {
        marker.styleImage = map.GetTemplates().soldierBlip;
        marker.UpdateBounds();
    }

    // The colour track replaces the plain colour: full for 30 s after the last clear, then fading out.
    const OverlayColor::Step fade[] = {
        {0, colour},
        {static_cast<uint32_t>(kFullColourMs), colour},
        {static_cast<uint32_t>(ClampSpan(lifespan - kFullColourMs)), colour & 0x00FFFFFFu},
    };
    OverlayColor track;
    // A lifespan of 60000 gives steps of 0, 30000 and 30000 ms, which add up to the lifespan; one
    // of 30000 or less leaves 0 for the last step. The final key clears only the alpha, so the
    // marker fades out in its own colour and not towards black.
    track.SetKeys(fade, 3, 1);
    // A marker drawn 10 s after the clear joins the track at 10000, in step with those drawn
    // earlier in the block.
    track.SetPhase(static_cast<uint32_t>(ClampSpan(now - m_lastClear)));
    marker.CopyStateColor(track, false);

    // One dimming pulse, timed by the revealed soldier's distance.
    const OverlayColor::Step pulse[] = {{400, kPulseDim}, {1200, kPulseDim}, {400, kPulseBright}};
    OverlayColor pulseTrack(kPulseBright);
    pulseTrack.SetKeys(pulse, 3, 1);
    // The bound keeps the rounded value and the sum below well inside 64 bits.
    const double distance = std::clamp<double>(event.GetDistance(), -1e12, 1e12);
    // With the clear at 100000, a distance of 5000 and a lifespan of 60000, the pulse starts at
    // 45000, so at 110000 its phase is 65000. A greater distance makes the phase smaller, and a
    // start still to come gives phase 0.
    const int64_t pulseStart = m_lastClear + static_cast<int64_t>(std::llround(distance)) - lifespan;
    pulseTrack.SetPhase(static_cast<uint32_t>(ClampSpan(now - pulseStart)));
    marker.AddColorModifier(&pulseTrack, false);
}
