// The radar's waypoints: a pin and a number for each of the squad manager's twelve slots, shown at the
// waypoints of the current zone.
#include "vlclient/map/HUDRadar.h"

#include "ui/widgets/UIImageStyle.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/OHI_UIOverlayClampedImage.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/social/SquadManager.h"
#include "vlclient/social/SquadWaypoint.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kPulseMs = 500;

// Pins and icons get the same clamp mode and edge inset here, so both items of a slot are held to
// the radar's edge by the same rule.
OHI_UIOverlayClampedImage* MakeClamped(OHI_UIOverlayLayer* layer, bool enabled)
{
    auto* item = new OHI_UIOverlayClampedImage(layer, enabled);
    item->clampMode = OHI_UIOverlayClampedImage::kTowardsCentre;
    item->edgeInset = 1.0f;
    item->SetFlag(OHI_UIOverlayObject::kReplaceOpacity, true);
    return item;
}

} // namespace

// Adds a pin and an icon per slot to layer 0 and stores the pointers by slot for UpdateWaypoints
// to place. Without that layer nothing is stored, and UpdateWaypoints skips slots whose pointers
// are null.
void HUDRadar::MakeWaypointItems()
{
    OHI_UIOverlayLayer* layer = mLayers[0];
    if (layer == nullptr)
        return;
    for (int32_t slot = 0; slot < 12; ++slot) {
        OHI_UIOverlayClampedImage* pin = MakeClamped(layer, true);
        pin->id = slot;
        // From the kind's colour to white and back, without end.
        pin->PulseStateColor(kWhite, kPulseMs, SquadManager::GetWaypointColourOf(slot), kPulseMs, 0, false);
        pin->SetSelectedColor(kWhite);
        pin->hasShadow = true;
        OHI_UIOverlayClampedImage* icon = MakeClamped(layer, false);
        icon->id = -1; // no slot: only the pins answer to their slot
        icon->SetColor(kBlack);
        mWaypointPins[static_cast<size_t>(slot)] = pin;
        mWaypointIcons[static_cast<size_t>(slot)] = icon;
    }
}

void HUDRadar::UpdateWaypoints()
{
    SquadManager* squads = GetSquads();
    HUD* hud = GetHUD();
    HUDOverheadMap* map = hud != nullptr ? hud->GetOverheadMap() : nullptr;
    const int32_t zone = GetCurrentZone();
    for (int32_t slot = 0; slot < 12; ++slot) {
        OHI_UIOverlayClampedImage* pin = mWaypointPins[static_cast<size_t>(slot)];
        OHI_UIOverlayClampedImage* icon = mWaypointIcons[static_cast<size_t>(slot)];
        if (pin == nullptr || icon == nullptr)
            continue;
        // The lookup needs both the squad manager and the map, because the shown branch uses both
        // without checking them again.
        const SquadWaypoint* waypoint =
            squads != nullptr && map != nullptr ? squads->GetWaypoint(slot) : nullptr;
        const bool shown = waypoint != nullptr && waypoint->GetZone() == zone;
        if (shown) {
            const OverlayPoint at{waypoint->GetPosition().x, waypoint->GetPosition().y};
            // The pin stands upside down above the point; the number sits in its middle.
            pin->SetPosition(at);
            pin->styleImage = map->GetTemplates().triangle;
            // Called before the edges are edited, so the height below is read from fresh bounds
            // and not from the swapped ones of the last update.
            pin->UpdateBounds();
            const float height = pin->boundsY1 - pin->boundsY0;
            // Y0 ends up greater than Y1, which turns the image over. A height of 20 gives Y0 = 18
            // and Y1 = -2, still 20 apart.
            pin->boundsY0 = height - 2.0f;
            pin->boundsY1 = -2.0f;
            icon->SetPosition(at);
            icon->styleImage = squads->GetWaypointLabelImage(slot);
            icon->UpdateBounds();
            // The avatar blip is turned over too, centred on zero: a height of 16 gives Y0 = 8 and
            // Y1 = -8. Other labels keep the bounds they were given.
            if (icon->styleImage != nullptr && icon->styleImage == map->GetTemplates().avatarBlip) {
                const float half = float(icon->styleImage->GetHeight()) * 0.5f;
                icon->boundsY0 = half;
                icon->boundsY1 = -half;
            }
            // The middle of the pin plus 3: with edges 18 and -2 the shift is 8 + 3 = 11. Adding
            // it to both edges moves the icon without resizing it.
            const float shift = (pin->boundsY0 + pin->boundsY1) / 2.0f + 3.0f;
            icon->boundsY0 += shift;
            icon->boundsY1 += shift;
        }
        // Set on every pass, so a waypoint that is removed or lies in another zone hides its pair,
        // which keeps its last position and image.
        pin->SetShown(shown);
        icon->SetShown(shown);
    }
}
