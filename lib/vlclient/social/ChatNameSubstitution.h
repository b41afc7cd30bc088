// A received notice with the sender's name put in, without running the notice as a format.
#pragma once

#include "utils/UIString.h"

#include <cstddef>
#include <string_view>

// Copies the text with its first "%s" or "%S" replaced by the name and each "%%" turned into "%"; every other
// "%" is copied as it stands. At most maxUnits units come out.
UIString SubstituteSenderName(std::u16string_view text, std::u16string_view name, size_t maxUnits);
