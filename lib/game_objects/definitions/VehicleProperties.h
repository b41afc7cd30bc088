// The definition of a vehicle class: driving and steering limits, the trunk, default weapons, critical
// health, deployment, cloaking, water, power warnings, collision damage tables, and the numbered mount
// records of its seats, weapon mount points, mount zones and cargo and equipment points and zones.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/definitions/CargoMountPointProperties.h"
#include "game_objects/definitions/CargoMountZoneProperties.h"
#include "game_objects/definitions/EquipmentMountPointProperties.h"
#include "game_objects/definitions/EquipmentMountZoneProperties.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/MountZoneProperties.h"
#include "game_objects/definitions/ValueParsers.h"
#include "game_objects/definitions/VehicleSeatProperties.h"
#include "game_objects/definitions/WeaponMountPointProperties.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The keywords parsed into the member of the same name: X(member, type, default, parser).
#define VEHICLE_PROPERTIES_KEYWORDS(X)                                                                       \
    X(autofire_detection_speed, float, 0.0f, ParseFloat)                                                     \
    X(jacking_duration_advanced, float, 0.0f, ParseFloat)                                                    \
    X(jacking_duration, float, 0.0f, ParseFloat)                                                             \
    X(autofire_powerdown_duration, int32_t, 300000, ParseInt)                                                \
    X(range_based_cloak, float, 0.0f, ParseFloat)                                                            \
    X(range_based_cloak_minimum, float, 15.0f, ParseFloat)                                                   \
    X(autofire_detector_triggered, bool, false, ParseBool)                                                   \
    X(fixed, bool, false, ParseBool)                                                                         \
    X(viewusingbones, bool, false, ParseBool)                                                                \
    X(inventory_x_dim, uint32_t, 10u, ParseUnsigned) /* trunk width in cells */                              \
    X(inventory_y_dim, uint32_t, 10u, ParseUnsigned) /* trunk height in cells */                             \
    X(trunklocation, Vector3d, Vector3d(), ParseVector3)                                                     \
    X(deconstructiontime, uint32_t, 5000u, ParseUnsigned)                                                    \
    X(experience_multiplier, float, 1.0f, ParseFloat)                                                        \
    X(purchase_timer, uint32_t, 300u, ParseUnsigned)                                                         \
    X(isenclosedvehicle, bool, true, ParseBool)                                                              \
    X(droppodorbitaloffset, Vector3d, (Vector3d{-0.25f, -0.3f, -2.35f}), ParseVector3)                       \
    X(droppodlocationradius, float, 15.0f, ParseFloat)                                                       \
    X(hasattachedmountzones, bool, true, ParseBool)                                                          \
    X(criticalhealthvalue1, float, 300.0f, ParseFloat)                                                       \
    X(criticalhealthvalue2, float, 200.0f, ParseFloat)                                                       \
    X(criticalhealthvalue3, float, 100.0f, ParseFloat)                                                       \
    X(criticalhealthvaluelast_percentage, float, 0.1f, ParseFloat)                                           \
    X(comoffset, Vector3d, Vector3d(), ParseVector3)                                                         \
    X(canvehiclebedeployed, bool, false, ParseBool)                                                          \
    X(water_disableatmaxdepth, bool, true, ParseBool)                                                        \
    X(water_maxspeedpercentage, float, 0.2f, ParseFloat)                                                     \
    X(water_maxdragdepth, float, 2.0f, ParseFloat)                                                           \
    X(water_underwaterlifespan, float, 5.0f, ParseFloat)                                                     \
    X(water_underwaterlifespanrecovery, float, 5.0f, ParseFloat)                                             \
    X(isopencockpit, bool, true, ParseBool)                                                                  \
    X(detect_duration, float, 3.0f, ParseFloat)                                                              \
    X(power_warning_first, float, 1000.0f, ParseFloat)                                                       \
    X(power_warning_critical, float, 1500.0f, ParseFloat)                                                    \
    X(power_warning_lost, float, 1750.0f, ParseFloat)                                                        \
    X(additionalgravityforcepercentage, float, 0.25f, ParseFloat)                                            \
    X(uses_coarse_crep, bool, true, ParseBool)                                                               \
    X(max_resource_level, float, 0.0f, ParseFloat)                                                           \
    X(interference_range, float, 125.0f, ParseFloat)                                                         \
    X(destroy_on_contact, bool, false, ParseBool)

class VehicleProperties : public virtual GameObjectProperties {
public:
    static constexpr int32_t kMaxDefaultWeapons = 4;
    static constexpr size_t kCollisionTableSize = 5;
    // The highest number a mount record key may carry.
    static constexpr int32_t kMaxRecordNumber = 256;

    VehicleProperties() = default;
    ~VehicleProperties() override;

    // Mount record keys ("<kind><number>_<sub-key>"), numbered weapons and their orientations, the speed and
    // wheel keys with their derived values, the numbered collision tables and the keywords; every other key
    // goes on to the game object definition.
    void SetProperty(InternedName key, const char* text) override;
    // A seat 1 marked "duplicate" with two "duplicateindexes" a and b hands its values to seats a to b.
    // Returns false.
    bool PostLoad() override;

    // The class name of default weapon index (0-based), "null" past the count.
    InternedName GetWeapon(int32_t index) const;
    // Its orientation in angle units (16384 to a turn), 0 past the count.
    int32_t GetWeaponOrientation(int32_t index) const;
    int32_t GetWeaponCount() const { return mWeaponCount; }

    // The record of that kind and number (1 to 256), made through the owner's factory (a plain record
    // without owner) when missing; null for a number out of range or when none could be made.
    VehicleSeatProperties* FindOrCreateSeat(int32_t number);
    WeaponMountPointProperties* FindOrCreateWeaponMountPoint(int32_t number);
    MountZoneProperties* FindOrCreateMountZone(int32_t number);
    CargoMountPointProperties* FindOrCreateCargoMountPoint(int32_t number);
    CargoMountZoneProperties* FindOrCreateCargoMountZone(int32_t number);
    EquipmentMountPointProperties* FindOrCreateEquipmentMountPoint(int32_t number);
    EquipmentMountZoneProperties* FindOrCreateEquipmentMountZone(int32_t number);

    VEHICLE_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)

    // Speeds in metres per second ("maxforward" and "maxreverse" are given in kilometres per hour).
    float maxforward = 10.0f;
    float maxforward_inverse = 0.1f;
    float maxreverse = 2.0f;
    // Wheel angles in degrees, angle units and radians, and the range between them.
    float maxwheelwhenstopped = 30.0f;
    int32_t maxwheelwhenstopped_angle = 1365;
    float maxwheelwhenstopped_radians = 0.5236f;
    float maxwheelatfullspeed = 10.0f;
    int32_t maxwheelatfullspeed_angle = 455;
    float maxwheelatfullspeed_radians = 0.1745f;
    float wheel_angle_range = 20.0f;
    float wheel_angle_range_radians = 0.3491f;

    // Collision damage: heights with their damage, and throttle fractions with theirs.
    std::array<float, kCollisionTableSize> collision_z_height{5.0f, 10.0f, 15.0f, 20.0f, 25.0f};
    std::array<float, kCollisionTableSize> collision_z_hp{1.0f, 2.0f, 4.0f, 8.0f, 16.0f};
    std::array<float, kCollisionTableSize> collision_xy_throttle{0.1f, 0.25f, 0.5f, 0.75f, 1.0f};
    std::array<float, kCollisionTableSize> collision_xy_hp{1.0f, 5.0f, 15.0f, 30.0f, 45.0f};

    // Values that no key sets, kept for the vehicle code that reads them.
    std::array<float, 4> unkeyed_floats_1{0.0f, 6.0f, 24.0f, 48.0f};
    uint8_t unkeyed_byte = 0;
    std::array<float, 6> unkeyed_floats_2{9000.0f, 5000.0f, 0.005f, 1.0f, 0.025f, 4.0f};
    uint32_t unkeyed_word = 0;
    float unkeyed_float = 0.99f;

    // The mount records, each at its number - 1 (null where a number was never given).
    std::vector<std::unique_ptr<VehicleSeatProperties>> seats;
    std::vector<std::unique_ptr<WeaponMountPointProperties>> weapon_mount_points;
    std::vector<std::unique_ptr<MountZoneProperties>> mount_zones;
    std::vector<std::unique_ptr<CargoMountPointProperties>> cargo_mount_points;
    std::vector<std::unique_ptr<CargoMountZoneProperties>> cargo_mount_zones;
    std::vector<std::unique_ptr<EquipmentMountPointProperties>> equipment_mount_points;
    std::vector<std::unique_ptr<EquipmentMountZoneProperties>> equipment_mount_zones;

private:
    bool SetMountRecordProperty(InternedName key, const char* text);
    bool SetNumberedProperty(InternedName key, const char* text);
    void SetWheelAngle(bool whenStopped, const char* text);

    std::array<InternedName, kMaxDefaultWeapons> mWeapons{NullName(), NullName(), NullName(), NullName()};
    std::array<int32_t, kMaxDefaultWeapons> mWeaponOrientations{};
    int32_t mWeaponCount = 0;
};
