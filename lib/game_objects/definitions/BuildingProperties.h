// The definition of a class of facility building: which kind of facility it is, its sphere of influence,
// shield doors, respawning and turrets with their upgrade factors, capture experience, resource consumption,
// the renaming of its default children's classes, its numbered mount zones and its path settings.
#pragma once

#include "game_objects/definitions/BuildingMountZoneProperties.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// The keywords parsed into the member of the same name: X(member, type, default, parser).
#define BUILDING_PROPERTIES_KEYWORDS(X)                                                                      \
    X(soi_radius, float, 10.0f, ParseFloat)                                                                  \
    X(soi_amp, float, 1.0f, ParseFloat)                                                                      \
    X(shield_door_strength, float, 10.0f, ParseFloat)                                                        \
    X(shield_door_amp, float, 1.0f, ParseFloat)                                                              \
    X(respawn_time, float, 20.0f, ParseFloat)                                                                \
    X(respawn_amp, float, 1.0f, ParseFloat)                                                                  \
    X(num_respawn_points, int32_t, 4, ParseInt)                                                              \
    X(respawn_point_amp, float, 1.0f, ParseFloat)                                                            \
    X(turret_accuracy, float, 50.0f, ParseFloat)                                                             \
    X(turret_amp, float, 1.0f, ParseFloat)                                                                   \
    X(turret_firing_rate, float, 3.0f, ParseFloat)                                                           \
    X(turret_firing_rate_amp, float, 1.0f, ParseFloat)                                                       \
    X(base_capture_experience, int32_t, 0, ParseInt)                                                         \
    X(numpaths, int32_t, 0, ParseInt)                                                                        \
    X(substringforpath, InternedName, "", ParseName)                                                         \
    X(nominal_resource_consumption_rate, float, 0.0f, ParseFloat)                                            \
    X(reduced_resource_consumption_multiplier, float, 0.666f, ParseFloat)                                    \
    X(resource_warning_state_threshold, int32_t, 2, ParseInt)                                                \
    X(resource_respawn_penalty, float, 5.0f, ParseFloat)                                                     \
    X(hasdetachedmountzones, bool, false, ParseBool)

// Derived virtually: the client's building definition combines it with its own part of the same base.
class BuildingProperties : public virtual GameObjectProperties {
public:
    // The kinds of facility that "basetype" names; 0 when none was given.
    enum BaseType : int32_t {
        kBaseTypeNone = 0,
        kBaseTypeAmpStation = 1,
        kBaseTypeCommStation = 2,
        kBaseTypeCryoFacility = 3,
        kBaseTypeTechPlant = 4,
        kBaseTypeCommStationDsp = 5,
        kBaseTypeOrbitalBuilding = 6,
        kBaseTypeOrbitalStation = 7,
        kBaseTypeWarpgate = 8,
        kBaseTypeBridgeStart = 9,
        kBaseTypeBridgeMid = 10,
        kBaseTypeBridgeEnd = 11,
        kBaseTypeTowerA = 12,
        kBaseTypeTowerB = 13,
        kBaseTypeTowerC = 14,
        kBaseTypeMeetingCenter = 15,
        kBaseTypeVrTraining = 16,
        kBaseTypeVirtualTraining = 17, // also "vt_building"
        kBaseTypeBunkerGauntlet = 18,
        kBaseTypeBunkerLarge = 19,
        kBaseTypeBunkerSmall = 20,
        kBaseTypeVtDropship = 21,
        kBaseTypeVtSpawn = 22,
        kBaseTypeVtVehicle = 23,
    };
    // Mount zones are numbered 1 to this.
    static constexpr int32_t kMaxMountZone = 256;

    BuildingProperties() = default;
    ~BuildingProperties() override;

    // In this order: "mountzone<N><separator><sub-key>" (N from 1 to 256) hands the sub-key to mount zone N,
    // made when it has none yet; a key without a valid number or without a sub-key is dropped. "basetype"
    // (a base type name in any case; any other text changes nothing and is not kept); "child_remap" with
    // two words maps the first class name to the second, replacing an earlier mapping (other word counts
    // change nothing); the keywords of the table; every other key goes on to the game object definition.
    void SetProperty(InternedName key, const char* text) override;

    // The class that child_remap gives for a default child's class; the class itself without a mapping.
    InternedName RemapChildName(InternedName className) const;
    // The mount zone of that number, made through the owner's record factory (or plainly when the
    // definition has no owner) and put at position number - 1 of the list, which grows with null entries up
    // to it. Null for a number outside 1 to 256 or when no record can be made.
    BuildingMountZoneProperties* FindOrCreateMountZone(int32_t number);

    int32_t basetype = kBaseTypeNone;
    BUILDING_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
    // By number - 1; null where no key made one.
    std::vector<std::unique_ptr<BuildingMountZoneProperties>> mount_zones;
    std::map<InternedName, InternedName> child_remap;
};
