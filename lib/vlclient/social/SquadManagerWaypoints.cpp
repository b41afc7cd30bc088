// The squad manager's waypoints: the squad's four shared slots and the eight local ones, their map items
// and their world effects, and the server's waypoint events.
#include "vlclient/social/SquadManager.h"

#include "messages/SocialCommandMessages.h"
#include "messages/SquadMessages.h"
#include "ui/widgets/UIImageStyle.h"
#include "utils/LogSink.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/MapLayerNames.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/social/SquadWaypoint.h"
#include "vlclient/social/WaypointKind.h"
#include "vlclient/social/WaypointSlot.h"
#include "vlengine/WaypointCommands.h"

WaypointCommands* SquadManagerHost::GetWaypointEffects()
{
    return WaypointCommands::Instance();
}

void SquadManager::HandleWaypointEvent(SquadWaypointEventMessage& message)
{
    if (m_squad == nullptr || static_cast<uint16_t>(m_squad->GetId()) != message.GetSquad())
        return;
    const int32_t slot = message.GetIndex();
    // SetWaypoint and RemoveWaypoint accept local slots too, so this test is what keeps the
    // server's events off the player's own waypoints in slots 4 to 11.
    if (!WaypointKind::IsSquadSlot(slot)) {
        LogWrite(LOG_INFO, "SquadManager", "HandleWaypointEvent",
                 "a squad waypoint event for slot %d, which is no squad slot, is dropped", slot);
        return;
    }
    if (message.GetAction() == SquadWaypointEventMessage::kSet) {
        const MessageVector& at = message.GetPosition();
        SetWaypoint(slot, {at.x, at.y, at.z}, message.GetValue(), message.GetCharacter(), false);
    } else if (message.GetAction() == SquadWaypointEventMessage::kRemove) {
        RemoveWaypoint(slot, message.GetCharacter(), false);
    }
}

// Slots 0 to 3 are read from the squad and 4 to 11 from m_localWaypoints, shifted down by four:
// slot 4 is index 0, slot 11 index 7. The record stays with its owner, and removing the waypoint
// destroys it, so a caller must not keep the pointer.
const SquadWaypoint* SquadManager::GetWaypoint(int32_t slot)
{
    if (WaypointKind::IsSquadSlot(slot))
        return m_squad != nullptr ? m_squad->GetWaypoint(slot) : nullptr;
    if (WaypointKind::IsLocalSlot(slot))
        return m_localWaypoints[static_cast<size_t>(slot - WaypointKind::kSquadSlots)].get();
    return nullptr;
}

const WaypointSlot* SquadManager::GetWaypointSlot(int32_t slot) const
{
    return slot >= 0 && slot < WaypointKind::kCount ? m_waypointSlots[static_cast<size_t>(slot)].get()
                                                    : nullptr;
}

OHI_UIOverlayObject* SquadManager::GetPersonalWaypointIcon()
{
    if (GetWaypoint(WaypointKind::kPersonal) == nullptr)
        return nullptr;
    return m_waypointSlots[WaypointKind::kPersonal]->GetIcon();
}

void SquadManager::UnmarkWaypointIcons()
{
    for (const std::unique_ptr<WaypointSlot>& slot : m_waypointSlots)
        slot->GetIcon()->SetSelected(false);
}

// Only the record and the slot's state change here; PlaceWaypointIcons and UpdateWaypointEffects
// read them later to draw. setHere is true for a placement by this client and false for one from
// the server.
void SquadManager::SetWaypoint(int32_t slot, const Vector3d& position, int32_t zoneId, uint32_t setter,
                               bool setHere)
{
    if (slot < 0 || slot >= WaypointKind::kCount)
        return;
    WaypointSlot& state = *m_waypointSlots[static_cast<size_t>(slot)];
    if (WaypointKind::IsLocalSlot(slot)) {
        std::unique_ptr<SquadWaypoint>& record = m_localWaypoints[static_cast<size_t>(slot - 4)];
        if (record == nullptr)
            record = std::make_unique<SquadWaypoint>();
        record->SetSetter(0);
        record->SetPosition(position);
        record->SetSlot(slot);
        record->SetZone(zoneId);
    } else {
        if (m_squad == nullptr)
            return;
        // Letting the copy through would clear setHere and mark the slot changed, so the effect
        // would be taken down and added again; one arriving after the player cleared the slot
        // would bring the waypoint back.
        const int32_t player = GetPlayerCharacterId();
        // The server's copy of the waypoint this client placed.
        if (!setHere && state.setHere && state.setter == static_cast<int32_t>(setter) &&
            static_cast<int32_t>(setter) == player)
            return;
        SquadWaypoint* record = m_squad->GetWaypoint(slot);
        if (record == nullptr) {
            record = new SquadWaypoint;
            // The squad owns the record once it accepts it; a refused one is freed here, and the
            // slot's state stays untouched.
            if (!m_squad->SetWaypointAt(record, slot)) {
                delete record;
                return;
            }
        }
        record->SetSetter(static_cast<int32_t>(setter));
        record->SetZone(zoneId);
        record->SetPosition(position);
    }
    // Reached only when the record was written. The changed mark makes UpdateWaypointEffects
    // replace an effect that already stands under the slot's name, which a moved waypoint needs.
    state.setter = static_cast<int32_t>(setter);
    state.setHere = setHere;
    state.changed = true;
}

// Clearing an empty slot is allowed, since both reset and delete accept null, yet it still marks
// the slot changed.
void SquadManager::RemoveWaypoint(int32_t slot, uint32_t setter, bool setHere)
{
    if (slot < 0 || slot >= WaypointKind::kCount)
        return;
    WaypointSlot& state = *m_waypointSlots[static_cast<size_t>(slot)];
    if (WaypointKind::IsLocalSlot(slot)) {
        m_localWaypoints[static_cast<size_t>(slot - 4)].reset();
    } else {
        if (m_squad == nullptr)
            return;
        if (!setHere && state.setHere && state.setter == static_cast<int32_t>(setter) &&
            static_cast<int32_t>(setter) == GetPlayerCharacterId())
            return;
        // The squad renumbers the remaining orders as the record leaves it.
        delete m_squad->GetWaypoint(slot);
    }
    // The remover is remembered like a setter: the server's copy of this client's own removal then
    // meets setHere with the same player and is dropped above.
    state.setter = static_cast<int32_t>(setter);
    state.setHere = setHere;
    state.changed = true;
}

bool SquadManager::GetPersonalWaypoint(float& x, float& y, int32_t& zoneId)
{
    const SquadWaypoint* record = GetWaypoint(WaypointKind::kPersonal);
    // The outputs are written in either case, so a false return leaves zeros and no old values.
    x = record != nullptr ? record->GetPosition().x : 0.0f;
    y = record != nullptr ? record->GetPosition().y : 0.0f;
    zoneId = record != nullptr ? record->GetZone() : 0;
    return record != nullptr;
}

bool SquadManager::GetLocalWaypoint(int32_t slot, Vector3d& position, int32_t& zoneId)
{
    const SquadWaypoint* record = WaypointKind::IsLocalSlot(slot) ? GetWaypoint(slot) : nullptr;
    position = record != nullptr ? record->GetPosition() : Vector3d{};
    zoneId = record != nullptr ? record->GetZone() : 0;
    return record != nullptr;
}

bool SquadManager::MayPlaceSquadWaypoints()
{
    const int32_t player = GetPlayerCharacterId();
    // Placing and clearing share this rule: the player must hold a slot, lead the squad and have a
    // command rank of at least 1.
    return m_squad != nullptr && player != 0 && FindMemberInSlots(player) != nullptr && IsLeader(player) &&
           m_host->GetPlayerCommandRank() >= 1;
}

void SquadManager::SendWaypointRequest(int32_t action, int32_t slot, int32_t zoneId, const Vector3d& position)
{
    SquadWaypointRequestMessage request;
    request.SetAction(action);
    request.SetRequesterId(static_cast<uint32_t>(GetPlayerCharacterId()));
    request.SetIndex(slot);
    if (action == SquadWaypointRequestMessage::kSet) {
        request.SetValue(zoneId);
        request.SetPosition({position.x, position.y, position.z});
    }
    if (VlComm* comm = m_host->GetComm())
        comm->SendMessage(request);
}

void SquadManager::PlaceWaypoint(int32_t slot, int32_t zoneId, const Vector3d& position)
{
    const uint32_t player = static_cast<uint32_t>(GetPlayerCharacterId());
    // A slot outside 0 to 3 is not sent to the server. A number beyond the last slot also comes
    // this way and is turned away by SetWaypoint.
    if (!WaypointKind::IsSquadSlot(slot)) {
        SetWaypoint(slot, position, zoneId, player, true);
        return;
    }
    if (!MayPlaceSquadWaypoints())
        return;
    // Applied before the request goes out, so the waypoint is there without waiting and setHere is
    // already true when the server's copy arrives.
    SetWaypoint(slot, position, zoneId, player, true);
    SendWaypointRequest(SquadWaypointRequestMessage::kSet, slot, zoneId, position);
}

void SquadManager::ClearWaypoint(int32_t slot)
{
    const uint32_t player = static_cast<uint32_t>(GetPlayerCharacterId());
    if (!WaypointKind::IsSquadSlot(slot)) {
        RemoveWaypoint(slot, player, true);
        return;
    }
    if (!MayPlaceSquadWaypoints())
        return;
    RemoveWaypoint(slot, player, true);
    SendWaypointRequest(SquadWaypointRequestMessage::kRemove, slot, 0, {});
}

void SquadManager::SetLocalWaypoint(int32_t slot, const Vector3d& position, int32_t zoneId)
{
    if (WaypointKind::IsLocalSlot(slot))
        SetWaypoint(slot, position, zoneId, 0, true);
}

void SquadManager::RemoveLocalWaypoint(int32_t slot)
{
    if (WaypointKind::IsLocalSlot(slot))
        RemoveWaypoint(slot, 0, true);
}

bool SquadManager::FindFreeSquadWaypointSlot(int32_t& slot)
{
    // Zero is also a valid slot, so only the return value tells a find from a failure. With slots
    // 0 and 2 taken the answer is 1.
    slot = 0;
    if (m_squad == nullptr)
        return false;
    for (int32_t at = 0; at < WaypointKind::kSquadSlots; ++at) {
        if (m_squad->GetWaypoint(at) == nullptr) {
            slot = at;
            return true;
        }
    }
    return false;
}

bool SquadManager::FindOldestSquadWaypointSlot(int32_t& slot)
{
    slot = 0;
    // Order 0 is the oldest; as the squad renumbers when a record leaves, the next oldest moves up
    // to it.
    const SquadWaypoint* oldest = m_squad != nullptr ? m_squad->FindWaypointByOrder(0) : nullptr;
    if (oldest == nullptr)
        return false;
    slot = oldest->GetSlot();
    return true;
}

UIImageStyle* SquadManager::GetWaypointLabelImage(int32_t slot)
{
    const WaypointKind* kind = WaypointKind::Of(slot);
    HUD* hud = m_host->GetHud();
    HUDOverheadMap* map = hud != nullptr ? hud->GetOverheadMap() : nullptr;
    if (kind == nullptr || map == nullptr)
        return nullptr;
    const int32_t number = kind->LabelNumber();
    // Label numbers start at 1, the blips at index 0: number 3 takes squadBlips[2]. A kind without
    // a number gets the avatar blip.
    return number > 0 ? map->GetTemplates().squadBlips[number - 1] : map->GetTemplates().avatarBlip;
}

uint32_t SquadManager::GetWaypointColourOf(int32_t slot)
{
    const WaypointKind* kind = WaypointKind::Of(slot);
    return kind != nullptr ? kind->mapColour : 0xFFFFFFFFu;
}

void SquadManager::PlaceWaypointIcons()
{
    HUD* hud = m_host->GetHud();
    HUDOverheadMap* map = hud != nullptr ? hud->GetOverheadMap() : nullptr;
    for (int32_t slot = 0; slot < WaypointKind::kCount; ++slot) {
        WaypointSlot& state = *m_waypointSlots[static_cast<size_t>(slot)];
        // Without a map each record counts as missing, so the icons are detached in the same way
        // as for an empty slot.
        const SquadWaypoint* record = map != nullptr ? GetWaypoint(slot) : nullptr;
        if (record == nullptr) {
            state.SetParent(nullptr);
            continue;
        }
        const OverlayPoint at{record->GetPosition().x, record->GetPosition().y};
        // The icon's vertical bounds are turned over and moved up: the triangle stands upside down above
        // the point, its tip 2 pixels below it; the number sits in the middle of the triangle.
        OHI_UIOverlayClampedImage* icon = state.GetIcon();
        icon->SetPosition(at);
        icon->styleImage = map->GetTemplates().triangle;
        icon->UpdateBounds();
        // Bounds of -16 and 16 become 30 and -2: the height of 32 is kept, but the first edge is
        // now the larger. This has to follow UpdateBounds, which sets the bounds anew.
        const float iconBottom = icon->boundsY1 - icon->boundsY0 - 2.0f;
        const float iconTop = -2.0f;
        icon->boundsY0 = iconBottom;
        icon->boundsY1 = iconTop;

        OHI_UIOverlayClampedImage* number = state.GetNumber();
        number->SetPosition(at);
        number->styleImage = GetWaypointLabelImage(slot);
        number->UpdateBounds();
        if (number->styleImage != nullptr && number->styleImage == map->GetTemplates().avatarBlip) {
            // The avatar blip is turned over around the point as well: a height of 20 gives 10 and
            // -10.
            const float half = float(number->styleImage->GetHeight()) * 0.5f;
            number->boundsY0 = half;
            number->boundsY1 = -half;
        }
        // With the triangle at 30 and -2 the middle is 14 and the shift 17, which takes 10 and -10
        // to 27 and 7.
        const float shift = (iconBottom + iconTop) / 2.0f + 3.0f;
        number->boundsY0 += shift;
        number->boundsY1 += shift;

        // The layer is that of the waypoint's own zone, not the player's.
        state.SetParent(map->GetOverlayLayer(record->GetZone(), MapLayerNames::kWaypoint));
    }
}

void SquadManager::UpdateWaypointEffects(bool force)
{
    WaypointCommands* effects = m_host->GetWaypointEffects();
    if (effects == nullptr)
        return;
    const int32_t zone = m_host->GetCurrentZone();
    for (int32_t slot = 0; slot < WaypointKind::kCount; ++slot) {
        WaypointSlot& state = *m_waypointSlots[static_cast<size_t>(slot)];
        const SquadWaypoint* record = GetWaypoint(slot);
        const InternedName name = state.GetName();
        // An effect stands only in the current zone; elsewhere it is removed, and coming back adds
        // it again because HasWaypoint then answers false.
        if (record != nullptr && record->GetZone() == zone) {
            if (!effects->HasWaypoint(name) || state.changed || force) {
                effects->RemoveWaypoint(name);
                effects->AddWaypoint(name, record->GetPosition(),
                                     static_cast<int32_t>(WaypointKind::EffectFlags(slot)),
                                     WaypointKind::Of(slot)->effectColour);
            }
        } else {
            effects->RemoveWaypoint(name);
        }
        // The mark can be dropped for a waypoint in another zone too, as entering that zone adds
        // the effect afresh with the record's values.
        state.changed = false;
    }
}
