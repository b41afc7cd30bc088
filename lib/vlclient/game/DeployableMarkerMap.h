// What the deployable markers need of the HUD's map window: a continent's overlay layer and the icons of
// the window's deployable icon set.
#pragma once

#include <cstdint>

class OHI_UIOverlayObject;
class UIImageStyle;

class DeployableMarkerMap {
public:
    virtual ~DeployableMarkerMap() = default;
    // The overlay layer (0..5) of the continent, or null when the window has none.
    virtual OHI_UIOverlayObject* GetOverlayLayer(int32_t zoneId, int32_t layer) = 0;
    // Icon 1..5 of the deployable icon set (1..4 the marker of kinds 0..3, 5 the sensor's range circle), or
    // null when the set has none.
    virtual UIImageStyle* GetDeployableIcon(int32_t index) = 0;
};
