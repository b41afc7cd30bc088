// The colour-choosing dialog.
#pragma once

#include <cstdint>

namespace platform {

// Shows a dialog that lets the user pick a colour (0xRRGGBB), starting from colour, with the sixteen custom
// colours offered and updated. There is no such dialog on this platform yet: it answers false, as a
// cancelled dialog does, and leaves everything unchanged.
bool ChooseColourDialog(uint32_t& colour, uint32_t customColours[16]);

} // namespace platform
