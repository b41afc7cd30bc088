// The definition of an implant: its start-up delay, stamina cost by consumption mode, its effect values,
// which implants it interferes with, where it may be used and its sounds.
#pragma once

#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ObjectProperties.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cstdint>
#include <vector>

// A sound of an implant: its name and two numbers, volume and range.
struct ImplantSound {
    InternedName name;
    float volume;
    float range;
};

// The keywords parsed into the member of the same name: X(member, type, default, parser).
#define IMPLANT_PROPERTIES_KEYWORDS(X)                                                                       \
    X(init_delay, uint32_t, 60u, ParseUnsigned)                                                              \
    X(stamina_consumption_amount, uint32_t, 0u, ParseUnsigned)                                               \
    X(automatic, bool, false, ParseBool)                                                                     \
    X(effect, InternedName, "", ParseName)                                                                   \
    X(heavy_armor_OK, bool, true, ParseBool)                                                                 \
    X(vehicle_OK, bool, true, ParseBool)                                                                     \
    X(activate_sound, ImplantSound, (ImplantSound{InternedName(""), 0.6f, 20.0f}), ParseSound)               \
    X(deactivate_sound, ImplantSound, (ImplantSound{InternedName(""), 0.6f, 20.0f}), ParseSound)             \
    X(looping_active_sound, ImplantSound, (ImplantSound{InternedName(""), 0.6f, 20.0f}), ParseSound)

// A name and its two numbers (ParseNameAndFloats).
bool ParseSound(const char* text, ImplantSound& sound);

class ImplantProperties : public ObjectProperties {
public:
    // Stamina consumption modes are numbered 0 to this.
    static constexpr int32_t kMaxStaminaMode = 4;
    // Effect values are numbered 0 to this.
    static constexpr int32_t kMaxEffectDataIndex = 63;

    ImplantProperties() = default;
    ~ImplantProperties() override;

    // In this order: init_delay; "stamina_consumption_interval" (entry 0) and
    // "stamina_consumption_interval<N>" (entry N from 0 to 4; other numbers drop the key); the keywords of
    // the table; "effect_data" (entry 0) and "effect_data<N>" (N from 0 to 63); "interferes_with" (the
    // implant names among its words add their types to the interference set). Lists grow with zeros up to
    // the entry. Every other key is kept raw.
    void SetProperty(InternedName key, const char* text) override;

    // The interval of the consumption mode: modes 0, 1, 2 and 3 read entries 2, 3, 4 and 1 and any other
    // mode entry 0, which is also read for an entry beyond the list; 0 for an empty list.
    int32_t GetStaminaConsumptionInterval(int32_t mode) const;
    // The effect value at the index; 0 beyond the list.
    float GetEffectData(int32_t index) const;
    // Whether the implant type is in the interference set.
    bool InterferesWith(int32_t implantType) const;

    IMPLANT_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
    // By consumption mode; entry 0 is the default interval.
    std::vector<int32_t> stamina_consumption_intervals;
    std::vector<float> effect_data;
    // One bit per implant type.
    uint32_t interference_set = 0;
};
