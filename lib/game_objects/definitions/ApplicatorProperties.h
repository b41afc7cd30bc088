// The definition of the medical applicator: heal and revive times and their ammunition costs, over the
// weapon definition (whose fire modes it has).
#pragma once

#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ValueParsers.h"
#include "game_objects/definitions/WeaponProperties.h"

#include <cstdint>

// The keywords parsed into the member of the same name: X(member, type, default, parser).
#define APPLICATOR_PROPERTIES_KEYWORDS(X)                                                                    \
    X(heal_time, int32_t, 1000, ParseInt) /* milliseconds */                                                 \
    X(heal_ammo_required, int32_t, 5, ParseInt)                                                              \
    X(revive_time, int32_t, 10000, ParseInt)                                                                 \
    X(revive_ammo_required, int32_t, 50, ParseInt)                                                           \
    X(self_heal_time, int32_t, 1000, ParseInt)                                                               \
    X(self_heal_ammo_required, int32_t, 5, ParseInt)

class ApplicatorProperties : public virtual WeaponProperties {
public:
    ApplicatorProperties() = default;
    ~ApplicatorProperties() override;

    // The keywords of the table; every other key goes on to the weapon definition.
    void SetProperty(InternedName key, const char* text) override;

    APPLICATOR_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
};
