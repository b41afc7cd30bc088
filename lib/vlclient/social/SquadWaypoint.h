// One squad or local waypoint: its owner squad and slot, its order among the squad's waypoints, where it is
// and who set it. Local waypoints have no owner.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>

class Squad;

class SquadWaypoint {
public:
    SquadWaypoint() = default;
    // Leaves its owner.
    virtual ~SquadWaypoint();
    SquadWaypoint(const SquadWaypoint&) = delete;
    SquadWaypoint& operator=(const SquadWaypoint&) = delete;

    // Leaves the current owner and enters the new one; nothing when unchanged.
    void SetOwner(Squad* owner);
    Squad* GetOwner() const { return m_owner; }
    // With an owner moves the record there (swapping); without one only stores the slot.
    void SetSlot(int32_t slot);
    int32_t GetSlot() const { return m_slot; }
    // Only orders 0..3 are stored.
    void SetOrder(int32_t order);
    int32_t GetOrder() const { return m_order; }
    void SetPosition(const Vector3d& position) { m_position = position; }
    const Vector3d& GetPosition() const { return m_position; }
    void SetZone(int32_t zoneId) { m_zoneId = zoneId; }
    int32_t GetZone() const { return m_zoneId; }
    // The character id of the player who set it; 0 for local ones.
    void SetSetter(int32_t characterId) { m_setter = characterId; }
    int32_t GetSetter() const { return m_setter; }

    // Only Squad calls these.
    void SetOwnerLink(Squad* owner, int32_t slot);
    void StoreOrder(int32_t order) { m_order = order; }

private:
    Squad* m_owner = nullptr;
    int32_t m_slot = 0;
    int32_t m_order = 0;
    Vector3d m_position{0.0f, 0.0f, 0.0f};
    int32_t m_zoneId = 0;
    int32_t m_setter = 0;
};
