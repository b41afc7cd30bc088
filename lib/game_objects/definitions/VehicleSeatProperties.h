// One seat of a vehicle definition ("mountpoint<N>_<sub-key>"): who may sit in it, what it sees from where,
// and which weapon mount points it controls.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ObjectProperties.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cstdint>
#include <vector>

// The sub-keys parsed into the member of the same name: X(member, type, default, parser).
#define VEHICLE_SEAT_PROPERTIES_KEYWORDS(X)                                                                  \
    X(name, InternedName, "null", ParseName)                                                                 \
    X(viewpointbone, InternedName, "null", ParseName)                                                        \
    X(isdriver, bool, false, ParseBool)                                                                      \
    X(isgunner, bool, false, ParseBool)                                                                      \
    X(viewpoint, Vector3d, Vector3d(), ParseVector3)                                                         \
    X(viewpointorientation, EulerAngles16, EulerAngles16(), ParseAngles3)                                    \
    X(splashdamagepercentage, float, 0.0f, ParseFloat)                                                       \
    X(duplicate, bool, false, ParseBool)                                                                     \
    X(needsstatesent, bool, true, ParseBool)

class VehicleSeatProperties : public ObjectProperties {
public:
    // Bits of the allowed armour types, one per armour type code.
    enum ArmorBit : uint32_t {
        kArmorLite = 0x01,
        kArmorMedium = 0x02,
        kArmorHeavy = 0x04,
        kArmorStealth = 0x08,
        kArmorStandardIssue = 0x20,
    };
    // Every armour but heavy armour.
    static constexpr uint32_t kDefaultArmorTypes =
        kArmorLite | kArmorMedium | kArmorStealth | kArmorStandardIssue;

    VehicleSeatProperties() = default;
    ~VehicleSeatProperties() override;

    // The sub-keys of the table, "weaponmountpointindexes" and "duplicateindexes" (integers appended) and
    // "validarmortypes"; any other sub-key is kept raw.
    void SetProperty(InternedName key, const char* text) override;

    // Allows or forbids the armour type (its code taken modulo 32).
    void SetArmorAllowed(bool allowed, int32_t armorType);
    bool IsArmorAllowed(int32_t armorType) const;

    // The number the vehicle's keys address the seat by.
    int32_t number = 0;
    VEHICLE_SEAT_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
    std::vector<int32_t> weaponmountpointindexes;
    std::vector<int32_t> duplicateindexes;
    uint32_t validarmortypes = kDefaultArmorTypes;

private:
    // "validarmortypes": words of a three-letter armour code and an optional sign, + allowing and -
    // forbidding; a word without a sign takes the sign of the word before it, the first one allowing.
    void ParseValidArmorTypes(const char* text);
};
