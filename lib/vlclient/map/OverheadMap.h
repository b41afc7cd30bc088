// The widget that shows one overlay map inside an ordinary widget rectangle (markup tag "OverheadMap") and
// steers its view: centre, pan, zoom, picture level and the conversions between screen and map points.
#pragma once

#include "ui/core/UIWidget.h"
#include "vlclient/map/OverlayGeometry.h"

#include <cstdint>

class OHI_UIOverlayMap;
class UILoaderExtension;

// The widget owns no game state and not the map: whoever made the map unbinds it (SetOverlayMap (null))
// before deleting it. Every operation does nothing while no map is bound. Its type test is the plain
// widget's; callers that must be sure compare the type name.
class OverheadMap : public UIWidget {
public:
    static constexpr const char* kTag = "OverheadMap";

    OverheadMap() = default;

    // The map widget a widget is, or null.
    static OverheadMap* FromWidget(UIWidget* widget);
    // The loader's factory of the tag.
    static UILoaderExtension& LoaderExtension();

    const char* GetTypeName() const override { return kTag; }
    UIBaseObject* NewInstance() const override { return new OverheadMap; }
    UIWidgetStyle* GetWidgetStyle() const override { return nullptr; }
    // Synchronises the view and draws the map; nothing else of the widget is drawn.
    void Render(UICanvas& canvas) override;

    int32_t SetOverlayMap(OHI_UIOverlayMap* map);
    OHI_UIOverlayMap* GetOverlayMap() const { return m_map; }
    // The map's screen rectangle becomes the widget's rectangle in root coordinates, and its view is updated.
    void SyncView();
    // World positions; on a map whose positions wrap the centre is reduced modulo the map size.
    void SetCenter(const OverlayPoint& center);
    void Pan(const OverlayPoint& delta);
    // World units per pixel; never past the fit of the whole map.
    void SetZoom(float zoom);
    void SetLevel(int32_t level);
    // Root screen pixels to world units through the last synchronised view; out untouched without a map.
    void ScreenToMap(const OverlayPoint& screen, OverlayPoint& out);
    // World units to root screen pixels within the widget's current rectangle.
    void MapToScreen(const OverlayPoint& world, OverlayPoint& out);

private:
    OHI_UIOverlayMap* m_map = nullptr;
};
