// A waypoint slot's map items.
#include "vlclient/social/WaypointSlot.h"

#include "vlclient/social/WaypointKind.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kPulseMs = 500;

} // namespace

WaypointSlot::WaypointSlot(int32_t slot)
    : m_icon(std::make_unique<OHI_UIOverlayClampedImage>(nullptr, true)),
      m_number(std::make_unique<OHI_UIOverlayClampedImage>(nullptr, false))
{
    const WaypointKind* kind = WaypointKind::Of(slot);
    // A slot outside 0..11 still gets both items, so the getters don't return null; its name is
    // empty and its icon has white for both pulse colours.
    m_name = InternedName(kind != nullptr ? kind->name : "");
    m_icon->id = slot;
    m_icon->PulseStateColor(kWhite, kPulseMs, kind != nullptr ? kind->mapColour : kWhite, kPulseMs, 0, false);
    m_icon->SetSelectedColor(kWhite);
    m_number->id = -1; // no slot: only the icon answers to its slot
    m_number->SetColor(kBlack);
}

void WaypointSlot::SetParent(OHI_UIOverlayObject* layer)
{
    // Both items change layer together, so the number isn't left behind on a layer that its icon
    // has left.
    m_icon->SetParent(layer);
    m_number->SetParent(layer);
}
