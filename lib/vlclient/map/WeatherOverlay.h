// The widget (markup tag "WeatherOverlay") that shows the server's clouds and storms over the overhead map,
// as the map window forwards the weather to it and tells it which view it is in.
#pragma once

#include "ui/core/UIWidget.h"

#include <cstdint>

// The overlay takes no input. The map window keeps it only when the markup tag is exactly "WeatherOverlay".
class WeatherOverlay : public UIWidget {
public:
    static constexpr const char* kTag = "WeatherOverlay";

    const char* GetTypeName() const override { return kTag; }

    // The cloud layer anchored at a fraction (x, y) of the widget's rectangle.
    virtual int32_t SetCloudLocation(float x, float y) = 0;
    // Only the direction is used, by the storm arrows made afterwards.
    virtual void SetCloudVelocity(float x, float y) = 0;
    // Locations are fractions of the global map; target 0 draws on the screen, 1 on the continent map.
    virtual void AddStorm(float x, float y, float intensity, float radius, int32_t target) = 0;
    virtual void ClearStorms() = 0;
    // The continent map's storms again from the weather manager's list of the zone.
    virtual void RefreshMapStorms() = 0;
    // The continent whose map holds the storm items; a change refreshes them.
    virtual void SetZone(int32_t zone) = 0;

    // 0: the widget draws its storms itself (global view); 1: they are items of the continent map.
    int32_t mapMode = 0;
};
