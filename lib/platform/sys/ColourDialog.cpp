// The colour dialog, which this platform doesn't have.
#include "platform/sys/ColourDialog.h"

namespace platform {

bool ChooseColourDialog(uint32_t&, uint32_t*)
{
    return false;
}

} // namespace platform
