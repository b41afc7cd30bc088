// The widget that shows one overlay map inside an ordinary widget rectangle (markup tag "OverheadMap") and
// steers its view: centre, pan, zoom, picture level and the conversions between screen and map points.
#include "vlclient/map/OverheadMap.h"

#include "ui/core/UILoaderExtension.h"
#include "utils/AsciiCase.h"
#include "vlclient/map/OHI_UIOverlayMap.h"

#include <cmath>

OverheadMap* OverheadMap::FromWidget(UIWidget* widget)
{
    // The name alone is not enough: a widget read under the tag while no loader knew it (UIUnknown) also
    // answers the tag as its type name.
    if (widget == nullptr || !AsciiEqualsNoCase(widget->GetTypeName(), kTag))
        return nullptr;
    return dynamic_cast<OverheadMap*>(widget);
}

UILoaderExtension& OverheadMap::LoaderExtension()
{
    return UIStandardLoader<OverheadMap>::Instance();
}

int32_t OverheadMap::SetOverlayMap(OHI_UIOverlayMap* map)
{
    m_map = map;
    if (m_map)
        SyncView();
    return 0;
}

void OverheadMap::Render(UICanvas& canvas)
{
    if (!m_map)
        return;
    SyncView();
    m_map->Render(canvas);
}

void OverheadMap::SyncView()
{
    if (!m_map)
        return;
    const UIPoint location = GetWorldLocation();
    const float x0 = float(location.x), y0 = float(location.y);
    m_map->screenRect = {x0, y0, x0 + float(GetWidth()), y0 + float(GetHeight())};
    m_map->UpdateView();
}

void OverheadMap::SetCenter(const OverlayPoint& center)
{
    if (!m_map)
        return;
    SyncView();
    if (m_map->positionsWrap) {
        m_map->centerX = std::fmod(center.x, m_map->mapWidth);
        m_map->centerY = std::fmod(center.y, m_map->mapHeight);
    } else {
        m_map->centerX = center.x;
        m_map->centerY = center.y;
    }
    m_map->UpdateView();
}

void OverheadMap::Pan(const OverlayPoint& delta)
{
    if (!m_map)
        return;
    SyncView();
    m_map->centerX += delta.x;
    m_map->centerY += delta.y;
    m_map->UpdateView();
}

void OverheadMap::SetZoom(float zoom)
{
    if (!m_map)
        return;
    SyncView();
    m_map->zoom = zoom;
    m_map->UpdateView();
}

void OverheadMap::SetLevel(int32_t level)
{
    if (!m_map)
        return;
    SyncView();
    m_map->currentLevel = level;
    m_map->UpdateView();
}

void OverheadMap::ScreenToMap(const OverlayPoint& screen, OverlayPoint& out)
{
    if (m_map)
        m_map->ScreenToWorld(screen, out);
}

void OverheadMap::MapToScreen(const OverlayPoint& world, OverlayPoint& out)
{
    if (!m_map)
        return;
    const UIPoint location = GetWorldLocation();
    const float x0 = float(location.x), y0 = float(location.y);
    out = m_map->context.WorldToScreenIn({x0, y0, x0 + float(GetWidth()), y0 + float(GetHeight())}, world);
}
