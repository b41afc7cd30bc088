// The HUD's overhead map window, as the key actions zoom it, move it and switch its layers.
#pragma once

#include "vlclient/hud/HUDWindow.h"

#include <cstdint>

class ClientGameObject;
class OHI_UIOverlayObject;
class UIImageStyle;

// The map keeps two layer filter words, one per map mode; the filter operations work on the word of the
// current mode.
class HUDOverheadMap : public HUDWindow {
public:
    // Filter bits of the layers the key actions switch.
    enum Filter : uint32_t {
        kFilterFacilityInfo = 0x1,
        kFilterSpheresOfInfluence = 0x2,
        kFilterFacilityWarnings = 0x4,
        kFilterEquipment = 0x8,
        kFilterHotSpots = 0x10,
        kFilterSquad = 0x20,
        kFilterText = 0x40,
        kFilterWeather = 0x100,
        kFilterBattlePlans = 0x1000,
    };
    static constexpr int32_t kMaxZoomLevel = 7;

    // True while the global view is shown, false in the continent view.
    virtual bool IsGlobalView() = 0;
    virtual int32_t GetZoomLevel() = 0;
    virtual void SetZoomLevel(int32_t level) = 0;
    virtual void CenterOnPlayer() = 0;
    virtual void ShowGlobalView() = 0;
    // Battle plans exist and the continent view is shown.
    virtual bool CanFilterBattlePlans() = 0;
    virtual void SetBattlePlansShown(bool shown) = 0;
    // The map shows the continent the player is on.
    virtual bool IsOnPlayerContinent() = 0;
    // Any of the bits set in the current mode's word.
    virtual bool HasFilter(uint32_t bits) = 0;
    virtual void SetFilter(uint32_t bits) = 0;
    virtual void ClearFilter(uint32_t bits) = 0;
    // Draws the layers again after a filter change.
    virtual void RefreshLayers() = 0;

    // The weather overlay, in the order a weather message updates it; each does nothing when the window has
    // no weather overlay. Locations are fractions of the global map; intensity and radius fractions of 1.
    // Target 0 draws a storm on the screen, 1 on the continent map.
    virtual void ClearStorms() {}
    virtual void SetCloudLocation(float /*x*/, float /*y*/) {}
    virtual void SetCloudVelocity(float /*x*/, float /*y*/) {}
    virtual void AddStorm(float /*x*/, float /*y*/, float /*intensity*/, float /*radius*/, int32_t /*target*/)
    {
    }
    // Draws the continent map's storms again from the weather manager's.
    virtual void RefreshMapStorms() {}
    // Empties an overlay layer (0..5) of a continent: a new session.
    virtual void ClearLayer(int32_t /*zoneId*/, int32_t /*layer*/) {}
    // The timer's milliseconds, while the map shows: its edge scrolling.
    virtual void Tick(uint32_t /*now*/) {}
    // The player the map centres on and marks (null: none).
    virtual void SetPlayer(ClientGameObject* /*player*/) {}

    // The overlay layers of every continent, by index.
    enum OverlayLayer : int32_t {
        kLayerBuilding = 0,
        kLayerBuildingLink = 1,
        kLayerHotSpot = 6,
    };
    // A continent's overlay layer, or null when the window has none.
    virtual OHI_UIOverlayObject* GetOverlayLayer(int32_t /*zoneId*/, int32_t /*layer*/) { return nullptr; }
    // The image the hot-spot markers are drawn with, or null.
    virtual UIImageStyle* GetHotSpotImage() { return nullptr; }
    // Colours a continent on the global map by the empire that locked it (-1: none).
    virtual void SetContinentLock(int32_t /*zoneId*/, int32_t /*empire*/) {}
};
