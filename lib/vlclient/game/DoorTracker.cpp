// The door the client holds open itself in offline play.
#include "vlclient/game/DoorTracker.h"

#include "game_objects/model/Door.h"
#include "game_objects/model/GameObject.h"

#include <cmath>

namespace {

// The height below and above a door within which it opens for the player.
float VerticalReach(GameObject& door)
{
    return door.IsDoor() ? static_cast<Door&>(door).GetOpenHeight() : 0.0f;
}

} // namespace

void DoorTracker::SetDoor(GameObject* door, GameObject* controlled)
{
    if (door != nullptr) {
        if (controlled == nullptr) {
            door = nullptr;
        } else {
            const Vector3d offset = door->mPosition - controlled->mPosition;
            if ((offset.x * offset.x + offset.y * offset.y + offset.z * offset.z) > kReach * kReach ||
                std::fabs(offset.z) > VerticalReach(*door))
                door = nullptr;
        }
    }
    if (door == m_door)
        return;
    if (m_door != nullptr)
        m_door->PostEvent(Door::kCommandClose, 0, 0);
    if (door != nullptr)
        door->PostEvent(Door::kCommandOpen, 0, 0);
    m_door = door;
    m_guid = door != nullptr ? door->GetGuid() : 0;
}
