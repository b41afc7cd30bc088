// The placement crosshair's square marker.
#include "vlclient/hud/AceCrosshair.h"

void AceCrosshair::Layout()
{
    if (!IsAttached())
        return;
    ShowMarker(19.5f, 19);
    SetColor(IsPlacementValid() ? UIColor::green : UIColor::red);
}
