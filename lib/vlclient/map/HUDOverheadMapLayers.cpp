// The overhead map window's continent maps, layers, templates and markers.
#include "vlclient/map/HUDOverheadMap.h"

#include "ui/core/UIPage.h"
#include "ui/core/UIString.h"
#include "vlclient/map/OHI_UIOverlayBox.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/map/OHI_UIOverlayMap.h"
#include "vlclient/map/OverheadMap.h"

#include <cstdlib>
#include <cstring>

// Placeholder bodies until the layer tree lands: no continent maps, no layers, no templates, no markers.

OHI_UIOverlayLayer* HUDOverheadMap::GetOverlayLayer(int32_t, int32_t)
{
    return nullptr;
}
OHI_UIOverlayLayer* HUDOverheadMap::GetBuildingItemLayer(int32_t, int32_t, bool)
{
    return nullptr;
}
OHI_UIOverlayLayer* HUDOverheadMap::GetBuildingTextLayer(int32_t, int32_t, bool)
{
    return nullptr;
}
OHI_UIOverlayLayer* HUDOverheadMap::GetCommandLayer(int32_t, int32_t)
{
    return nullptr;
}
OHI_UIOverlayLayer* HUDOverheadMap::GetEquipmentLayer(int32_t, int32_t)
{
    return nullptr;
}
OHI_UIOverlayLayer* HUDOverheadMap::GetWarpgateLayer(int32_t, int32_t)
{
    return nullptr;
}
OHI_UIOverlayMap* HUDOverheadMap::GetContinentMap(int32_t)
{
    return nullptr;
}
void HUDOverheadMap::SetLayerShown(OHI_UIOverlayMap*, int32_t, bool)
{
}
void HUDOverheadMap::SetLayerShownOnAllMaps(int32_t, bool)
{
}
void HUDOverheadMap::SetBuildingItemShown(OHI_UIOverlayMap*, int32_t, bool)
{
}
void HUDOverheadMap::SetBuildingTextShown(OHI_UIOverlayMap*, int32_t, bool)
{
}
void HUDOverheadMap::SetWarpgateItemShown(OHI_UIOverlayMap*, int32_t, bool)
{
}
void HUDOverheadMap::SetWarpgateItemShownOnAllMaps(int32_t, bool)
{
}
void HUDOverheadMap::SetCommandItemShownOnAllMaps(int32_t, bool)
{
}
// The continent widgets only, without their maps.
void HUDOverheadMap::BuildContinentMaps(UIPage* global)
{
    if (global == nullptr)
        return;
    UIObjectList children;
    global->GetChildren(children);
    for (UIBaseObject* child : children) {
        UIString value;
        if (!child->IsA(UITypeWidget) || std::strcmp(child->GetTypeName(), OverheadMap::kTag) != 0 ||
            !child->GetProperty("ContinentId", value))
            continue;
        auto* widget = static_cast<UIWidget*>(child);
        const int32_t id = std::atoi(UIWideToNarrow(value).c_str());
        widget->AddCallback(this);
        mContinentOfWidget[widget] = id;
        mWidgetOfContinent[id] = widget;
    }
}
void HUDOverheadMap::ClearContinentMaps()
{
    for (const auto& [widget, id] : mContinentOfWidget)
        widget->RemoveCallback(this);
    mContinentOfWidget.clear();
    mWidgetOfContinent.clear();
    mOverlayMaps.clear();
    mAllMaps.clear();
    mDefaultMap.reset();
}
void HUDOverheadMap::BindContinentLabels(UIPage*)
{
}
void HUDOverheadMap::BuildContinentLinks(UIPage*)
{
}
void HUDOverheadMap::BindTemplates(UIPage*)
{
}
void HUDOverheadMap::BindBuildingImages(UIPage*)
{
}
void HUDOverheadMap::ClearTemplates()
{
}
// The widget's own map, at the level and zoom of the view.
void HUDOverheadMap::LoadContinentMap(int32_t)
{
    if (mMapWidget == nullptr)
        return;
    mMapWidget->SetLevel(IsGlobalView() ? 0 : 1);
    mMapWidget->SetZoom(GetZoomScale(mZoomLevel));
    RefreshLayers();
}
void HUDOverheadMap::RefreshLayers()
{
}
void HUDOverheadMap::RefreshRespawnLayer()
{
}
void HUDOverheadMap::RefreshWarpgateLayer()
{
}
void HUDOverheadMap::RefreshRespawnPoints()
{
}
void HUDOverheadMap::AddRespawnMarker(int32_t, const Vector3d&, int32_t)
{
}
void HUDOverheadMap::UpdatePlayerMarker()
{
}
void HUDOverheadMap::UpdateDropPodMarker()
{
}
bool HUDOverheadMap::GetGlobalMapPoint(int32_t, const Vector3d&, OverlayPoint&)
{
    return false;
}
UIImageStyle* HUDOverheadMap::GetHotSpotImage()
{
    return nullptr;
}
