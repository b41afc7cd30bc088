// The door the client holds open itself in offline play.
#pragma once

#include <cstdint>

class GameObject;

// Offline, no server opens doors: the client opens the door the controlled object stands at and closes it
// again when the object leaves it or comes to another door.
class DoorTracker {
public:
    // How far from a door (3D) the controlled object may stand for it to stay open.
    static constexpr float kReach = 5.0f;

    // The door the controlled object is at (null: none). A door farther than the reach, one whose vertical
    // distance exceeds its open height, and any door without a controlled object count as none. When that
    // changes the held door, the held door is told to close (command 17) and the new one to open (16).
    void SetDoor(GameObject* door, GameObject* controlled);
    GameObject* GetDoor() const { return m_door; }
    // The held door's guid, by which its holder checks that the object still exists; 0 without a door.
    uint16_t GetDoorGuid() const { return m_guid; }
    // Forgets the held door without closing it (its object is gone, or the session ended).
    void Forget()
    {
        m_door = nullptr;
        m_guid = 0;
    }

private:
    GameObject* m_door = nullptr;
    uint16_t m_guid = 0;
};
