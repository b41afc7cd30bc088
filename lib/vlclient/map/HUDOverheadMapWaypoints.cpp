// The overhead map window's use of the squad's waypoints: the waypoint cycle, the personal waypoint's
// highlight and the friendly command filter.
#include "vlclient/map/HUDOverheadMap.h"

#include "ui/core/UIManager.h"
#include "vlclient/map/OHI_UIOverlayObject.h"
#include "vlclient/social/SquadManager.h"
#include "vlclient/social/SquadWaypoint.h"

namespace {

// The waypoint slots in the order the "find waypoint" action visits them: the personal one first.
constexpr int32_t kWaypointCycle[12] = {4, 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11};

} // namespace

void HUDOverheadMap::CenterOnNextWaypoint()
{
    SquadManager* squads = GetSquads();
    if (squads == nullptr)
        return;
    for (int32_t step = 0; step < 12; ++step) {
        const int32_t position = (mNextWaypoint + step) % 12;
        const SquadWaypoint* waypoint = squads->GetWaypoint(kWaypointCycle[position]);
        if (waypoint == nullptr)
            continue;
        mNextWaypoint = (position + 1) % 12;
        SelectContinent(waypoint->GetZone());
        ShowContinentView();
        CenterOn({waypoint->GetPosition().x, waypoint->GetPosition().y});
        RefreshLayers();
        return;
    }
}

void HUDOverheadMap::HighlightPersonalWaypoint()
{
    SquadManager* squads = GetSquads();
    OHI_UIOverlayObject* marker = squads != nullptr ? squads->GetPersonalWaypointIcon() : nullptr;
    if (marker == nullptr)
        return;
    squads->UnmarkWaypointIcons();
    const UIPoint& pointer = UIManager::Instance().GetMouseLocation();
    if (OHI_UIOverlayObject* hit = marker->FindItemAt({float(pointer.x), float(pointer.y)}, true, nullptr))
        hit->SetSelected(true);
}

bool HUDOverheadMap::CanFilterFriendlyCommand()
{
    SquadManager* squads = GetSquads();
    return !IsGlobalView() && (mModes & kModeCommander) != 0 && squads != nullptr && squads->IsInSquad() &&
           GetPlayerCommandRank() >= 1 && squads->IsLeader(squads->GetPlayerCharacterId());
}
