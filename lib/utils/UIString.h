// The string type of everything shown to the user: 16-bit units.
#pragma once

#include <string>

using UIString = std::u16string;
