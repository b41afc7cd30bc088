// The pad on which newly bought vehicles appear: its animation lengths and the kill box above it, inside
// which objects are in the way of a vehicle being made.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/model/MapObject.h"

#include <array>

class VehicleCreationPad : public MapObject {
public:
    // The kill box's height band: a point more than this above or below the box is outside.
    static constexpr float kKillBoxHalfHeight = 4.0f;
    // A point this close to a corner is inside.
    static constexpr float kCornerTolerance = 0.01f;

    VehicleCreationPad(GameObjectProperties* properties, uint16_t guid);
    ~VehicleCreationPad() override;

    // The map object's initialisation, then the animation lengths and the box's height offset from the
    // definition's raw values "desired_anim_open_duration", "desired_anim_close_duration" and
    // "vehiclecreationzoffset" when present.
    bool Initialize() override;
    // True for 0, 7 and 17.
    bool IsKindOf(GameObjectTypeId type) const override;
    // Pads can't be destroyed.
    bool IsDestructible() const override;

    // Lays the box out from the raw "kill_extents_x" and "kill_extents_y": a rectangle of those sides
    // centred on the pad, turned with it, level at the pad's height plus the offset. Without both extents
    // the corners stay as they were.
    void BuildKillBox();
    // Whether the point lies in the box last built: within the height band, within the larger extent of the
    // box's centre, and on a corner or inside every corner's quarter turn. A box with a side of 0 or less
    // holds only its corners.
    bool IsInKillBox(const Vector3d& point) const;

    float GetOpenDuration() const { return mOpenDuration; }
    float GetCloseDuration() const { return mCloseDuration; }
    const std::array<Vector3d, 4>& GetKillBoxCorners() const { return mKillBoxCorners; }

    float mOpenDuration = 3.0f;
    float mCloseDuration = 3.0f;
    std::array<Vector3d, 4> mKillBoxCorners{};
    float mKillExtentX = 0.0f;
    float mKillExtentY = 0.0f;
    float mCreationZOffset = 2.0f;

private:
    // The raw value of the key converted as a decimal number; false, leaving the value, without the key.
    bool ReadRawNumber(const char* key, float& value) const;
};
