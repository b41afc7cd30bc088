// A door: open or closed by the server's commands, and how high it opens for a player.
#pragma once

#include "game_objects/model/MapObject.h"

#include <cstdint>

class Door : public MapObject {
public:
    // Queued commands that open and close the door.
    static constexpr int32_t kCommandOpen = 16;
    static constexpr int32_t kCommandClose = 17;

    Door(GameObjectProperties* properties, uint16_t guid);
    ~Door() override;

    // The open height from the definition's raw "player_open_door_height", made positive.
    bool Initialize() override;
    // True for 0, 7 and 10.
    bool IsKindOf(GameObjectTypeId type) const override;
    // The base commands first; then 16 opens and 17 closes.
    void ProcessEvent(int32_t type, int32_t first, int32_t second) override;
    bool IsDoor() const override;

    // A closed door opens with event 140; an open one closes with event 141. Otherwise nothing happens.
    void Open();
    void Close();
    bool IsOpen() const { return mOpen != 0; }
    float GetOpenHeight() const { return mOpenHeight; }

    uint8_t mOpen = 0;
    float mOpenHeight = 3.0f;
};
