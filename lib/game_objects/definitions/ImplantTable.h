// The implant table: the fixed list of implant names, whose position is the implant type that messages, the
// avatar's state and its implant slots carry, and the lookups between name and type.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>
#include <vector>

// advanced_regen 0, targeting 1, audio_amplifier 2, darklight_vision 3, melee_booster 4, personal_shield 5,
// range_magnifier 6, second_wind 7, silent_run 8, surge 9.
constexpr int32_t kImplantTypeCount = 10;
// The type of no implant: an empty slot, an unknown name.
constexpr int32_t kNoImplant = -1;

// The type of the name (ASCII case ignored, as interned names are); kNoImplant for any other name.
int32_t GetImplantTypeByName(InternedName name);
// The name of the type; "null" for any other number.
InternedName GetImplantNameByType(int32_t type);
// The ten names in type order.
const std::vector<InternedName>& GetImplantNames();
