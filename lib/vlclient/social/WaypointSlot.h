// One of the squad manager's twelve waypoint slots: its two overhead-map items (the icon and the number
// label), who changed it last and from where, and whether its world effect must be renewed.
#pragma once

#include "utils/InternedName.h"
#include "vlclient/map/OHI_UIOverlayClampedImage.h"

#include <cstdint>
#include <memory>

class WaypointSlot {
public:
    // The items of the kind of the slot 0..11: the icon pulsing between white and the kind's map colour (the
    // slot its id), white when marked; the label opaque black and never picked.
    explicit WaypointSlot(int32_t slot);
    WaypointSlot(const WaypointSlot&) = delete;
    WaypointSlot& operator=(const WaypointSlot&) = delete;

    OHI_UIOverlayClampedImage* GetIcon() const { return m_icon.get(); }
    OHI_UIOverlayClampedImage* GetNumber() const { return m_number.get(); }
    InternedName GetName() const { return m_name; }
    // Both items under the layer, or off the map with null.
    void SetParent(OHI_UIOverlayObject* layer);

    int32_t setter = 0;
    bool setHere = false;
    bool changed = false;

private:
    std::unique_ptr<OHI_UIOverlayClampedImage> m_icon;
    std::unique_ptr<OHI_UIOverlayClampedImage> m_number;
    InternedName m_name;
};
