// The placement crosshair's square marker.
#include "vlclient/hud/AceCrosshair.h"

void AceCrosshair::Layout()
{
    if (!IsAttached())
        return;
    // A page without the marker keeps its colours.
    if (!ShowMarker(19.5f, 19))
        return;
    SetColor(IsPlacementValid() ? UIColor::green : UIColor::red);
}
