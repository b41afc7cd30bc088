// The definition of a class of computer-driven creature: its speed, the sizes it grows between, the slope it
// climbs, its maturity stage, whether it flies, what it can see and how fast it heals.
#pragma once

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cstdint>

// The keywords parsed into the member of the same name: X(member, type, default, parser). The keywords are
// written in mixed case; like every key they match in any case. Angles are in 16384 units per turn.
#define CREATURE_PROPERTIES_KEYWORDS(X)                                                                      \
    X(MaxSpeed, float, 5.0f, ParseFloat)                                                                     \
    X(MinSize, float, 0.2f, ParseFloat)                                                                      \
    X(MaxSize, float, 3.0f, ParseFloat)                                                                      \
    X(MaxSlope, int32_t, 2048, ParseAngle)                                                                   \
    X(Maturity, InternedName, "Infant", ParseName)                                                           \
    X(CanFly, bool, false, ParseBool)                                                                        \
    X(SightFOV, int32_t, 6144, ParseAngle)                                                                   \
    X(SightMinAngularSize, int32_t, 227, ParseAngle) /* the smallest angular size it sees */                 \
    X(HealingRate, float, 0.25f, ParseFloat)

class CreatureProperties : public virtual GameObjectProperties {
public:
    CreatureProperties() = default;
    ~CreatureProperties() override;

    // The keywords of the table; every other key goes on to the game object definition (which holds the
    // creatures' spawning and automatic-fire keys).
    void SetProperty(InternedName key, const char* text) override;

    CREATURE_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
};
