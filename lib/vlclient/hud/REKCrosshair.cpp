// The remote electronics kit's small marker.
#include "vlclient/hud/REKCrosshair.h"

void REKCrosshair::Layout()
{
    if (!IsAttached())
        return;
    ShowMarker(2.5f, 2);
}
