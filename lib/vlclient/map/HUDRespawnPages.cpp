// The respawn point page's small map, its picking and hover, and the respawn countdown page.
#include "vlclient/map/HUDRespawnPages.h"

#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIProgressbar.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/MapLayerNames.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/map/OHI_UIOverlayMap.h"
#include "vlclient/map/OverheadMap.h"

#include <algorithm>

namespace {

// Finds the overlay object under the mouse and accepts it only if it carries the respawn marker
// name. A null layer, an empty spot or an item with another name gives null, so callers need only
// one check.
OHI_UIOverlayObject* RespawnMarkerAtPointer(OHI_UIOverlayObject* layer)
{
    if (layer == nullptr)
        return nullptr;
    const UIPoint& mouse = UIManager::Instance().GetMouseLocation();
    OHI_UIOverlayObject* item =
        layer->FindItemAt({float(mouse.x), float(mouse.y)}, true, OHI_UIOverlayObject::ClassName());
    return item != nullptr && item->name == MapLayerNames::RespawnMarker() ? item : nullptr;
}

} // namespace

// ---- Respawn point page ----

HUDRespawnPointPage::~HUDRespawnPointPage()
{
    // The map widget must not keep pointing at an overlay map on behalf of a page that is gone.
    // After Detach mMap is null and this does nothing.
    if (mMap != nullptr)
        mMap->SetOverlayMap(nullptr);
}

bool HUDRespawnPointPage::Attach(UIPage* page)
{
    HUDWindow::Attach(page);
    if (page == nullptr)
        return true;
    auto* widget = static_cast<UIWidget*>(page->GetObjectFromPath("Map", UIWidget::TypeId));
    mMap = OverheadMap::FromWidget(widget);
    LoadLayout();
    return true;
}

// The layout is saved first, while the page is still attached. Clearing mMap keeps SetZone and the
// destructor from touching the widget afterwards.
void HUDRespawnPointPage::Detach()
{
    SaveLayout();
    if (mMap != nullptr)
        mMap->SetOverlayMap(nullptr);
    mMap = nullptr;
    HUDWindow::Detach();
}

// The zone is remembered even without a map widget, but the overlay map is not, so a map given
// before Attach has to be given again.
void HUDRespawnPointPage::SetZone(int32_t zone, OHI_UIOverlayMap* map)
{
    mZone = zone;
    if (mMap != nullptr)
        mMap->SetOverlayMap(map);
}

OHI_UIOverlayMap* HUDRespawnPointPage::GetOverlayMap() const
{
    return mMap != nullptr ? mMap->GetOverlayMap() : nullptr;
}

bool HUDRespawnPointPage::OnMessage(UIWidget* widget, const UIMessage& message)
{
    // The base class handles the message first and its result is returned unchanged, whether or
    // not a marker was picked.
    const bool result = HUDWindow::OnMessage(widget, message);
    if (message.type == UIMessageLeftUp && mOwner != nullptr && mMap != nullptr && mMap->IsHovered())
        if (const OHI_UIOverlayObject* item =
                RespawnMarkerAtPointer(mOwner->GetOverlayLayer(mZone, MapLayerNames::kRespawn)))
            mOwner->RequestRespawn(item->id);
    return result;
}

void HUDRespawnPointPage::UpdateHover()
{
    OHI_UIOverlayMap* map = GetOverlayMap();
    if (map == nullptr || mPage == nullptr || !mPage->IsVisible())
        return;
    OHI_UIOverlayObject* layer = map->FindSubLayer(MapLayerNames::Top(MapLayerNames::kRespawn));
    if (layer == nullptr)
        return;
    // Everything is deselected before the hit test, so a marker loses its highlight when the
    // pointer moves to another one or leaves the map.
    layer->DeselectDescendants(false, OHI_UIOverlayObject::ClassName());
    if (mMap->IsHovered())
        if (OHI_UIOverlayObject* item = RespawnMarkerAtPointer(layer))
            item->SetSelected(true);
}

// ---- Respawn progress ----

HUDRespawnProgressPage::~HUDRespawnProgressPage()
{
    Forget();
}

bool HUDRespawnProgressPage::Attach(UIPage* page)
{
    HUDWindow::Attach(page);
    if (page == nullptr)
        return true;
    mRelease = static_cast<UIPage*>(page->GetObjectFromPath("Release", UIPage::TypeId));
    mReleaseBar = static_cast<UIProgressbar*>(
        page->GetObjectFromPath("Release.ReleaseProgress", UIProgressbar::TypeId));
    mCountdown = static_cast<UIPage*>(page->GetObjectFromPath("RespawnCountdown", UIPage::TypeId));
    mCountdownBar = static_cast<UIProgressbar*>(
        page->GetObjectFromPath("RespawnCountdown.RespawnProgress", UIProgressbar::TypeId));
    // Applies the stored form to the pages just found, since SetReleaseForm may have been called
    // while their pointers were still null.
    SetReleaseForm(mReleaseForm);
    LoadLayout();
    return true;
}

// Drops the widget pointers without deleting anything. The form and the times are kept, so a later
// Attach carries on with them.
void HUDRespawnProgressPage::Forget()
{
    mRelease = nullptr;
    mReleaseBar = nullptr;
    mCountdown = nullptr;
    mCountdownBar = nullptr;
}

void HUDRespawnProgressPage::Detach()
{
    SaveLayout();
    Forget();
    HUDWindow::Detach();
}

void HUDRespawnProgressPage::SetReleaseForm(bool release)
{
    mReleaseForm = release;
    if (mRelease != nullptr)
        mRelease->SetVisible(false);
    if (mCountdown != nullptr)
        mCountdown->SetVisible(!release);
}

// The minimum of 1 keeps the division in Update away from zero. The time left is cut to the new
// total: 20000 left with a new total of 10000 becomes 10000.
void HUDRespawnProgressPage::SetRespawnTotal(int32_t total)
{
    mRespawnTotal = std::max(total, 1);
    mRespawnLeft = std::clamp(mRespawnLeft, 0, mRespawnTotal);
}

// Clamped to the current total, so the total has to be set first: with the initial total of 1, a
// remaining time of 10000 would be stored as 1.
void HUDRespawnProgressPage::SetRespawnRemaining(int32_t remaining)
{
    mRespawnLeft = std::clamp(remaining, 0, mRespawnTotal);
}

void HUDRespawnProgressPage::OnShow(UIWidget* widget)
{
    // A page shown again does not count the time it was hidden.
    if (widget != nullptr && widget == mPage)
        mLastUpdate = 0;
}

void HUDRespawnProgressPage::Update(uint32_t now)
{
    // Zero means there is no earlier time to measure from, so such a call only records the time.
    if (mLastUpdate != 0) {
        // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32.
        // The cap keeps the conversion to a signed value from turning negative.
        const auto elapsed = int32_t(std::min<uint32_t>(now - mLastUpdate, INT32_MAX));
        const bool visible = mPage != nullptr && mPage->IsVisible();
        if (mReleaseForm) {
            if (visible && mReleaseBar != nullptr)
                mReleaseBar->SetProgress(float(mReleaseLeft) / float(mReleaseTotal));
            if (visible)
                mReleaseLeft = std::max(mReleaseLeft - elapsed, 0);
        } else if (visible) {
            // Neither operand is negative, so the subtraction cannot overflow, and the result
            // stops at 0.
            mRespawnLeft = std::max(mRespawnLeft - elapsed, 0);
            if (mCountdownBar != nullptr)
                mCountdownBar->SetProgress(float(mRespawnLeft) / float(mRespawnTotal));
        }
    }
    mLastUpdate = now;
}
