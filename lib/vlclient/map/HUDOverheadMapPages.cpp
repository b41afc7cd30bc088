// The overhead map window's tool pages and respawn pages: made and bound with the window, shown and
// refreshed with its layers, and given their frame.
#include "vlclient/map/HUDOverheadMap.h"

#include "ui/core/UIPage.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/map/BattlePlanManager.h"
#include "vlclient/map/HUDDropPodToolbar.h"
#include "vlclient/map/HUDMapToolbars.h"
#include "vlclient/map/HUDRespawnPages.h"
#include "vlclient/map/MapLayerNames.h"
#include "vlclient/map/OHI_UIOverlayMap.h"

namespace {

// Makes the overhead map window's page objects, binds them to child pages found by name, and
// decides which of them are on screen. Creation pairs a new object with its UIPage, refreshing
// sets visibility from the mode bits and the view, the update methods forward the frame's time,
// and destruction detaches before it frees. The page objects are held in unique_ptr members that
// may be empty, before creation or after destruction, so the methods test them before use.
// Visibility can be set only on an object whose GetPage gives a page.
UIPage* ToolPage(UIBaseObject* parent, const char* name)
{
    return parent != nullptr ? static_cast<UIPage*>(parent->GetObjectFromPath(name, UIPage::TypeId))
                             : nullptr;
}

template <class T> void ShowToolPage(T* window, bool shown)
{
    if (window != nullptr && window->GetPage() != nullptr)
        window->GetPage()->SetVisible(shown);
}

template <class T> void DropToolPage(std::unique_ptr<T>& window)
{
    // Detach runs while the object is still whole. The reset then leaves the pointer null, so
    // dropping the same page twice does nothing.
    if (window != nullptr)
        window->Detach();
    window.reset();
}

// The layers a respawn page's small map leaves out.
constexpr int32_t kRespawnMapHidden[] = {MapLayerNames::kBuilding,  MapLayerNames::kBuildingText,
                                         MapLayerNames::kCommand,   MapLayerNames::kEquipment,
                                         MapLayerNames::kTower,     MapLayerNames::kTowerText,
                                         MapLayerNames::kBattlePlan};

} // namespace

void HUDOverheadMap::CreateToolPages(UIPage* page)
{
    mCommanderToolbar = std::make_unique<HUDCommanderToolbar>(this);
    mCommanderToolbar->Attach(ToolPage(page, "CommanderToolbar"));
    mBattlePlanToolbar = std::make_unique<HUDBattlePlanToolbar>(this);
    mBattlePlanToolbar->Attach(ToolPage(page, "BattleplanToolbar"));
    mDropPodToolbar = std::make_unique<HUDDropPodToolbar>(this);
    mDropPodToolbar->Attach(ToolPage(page, "DroppodToolbar"));
    mMainToolbar = std::make_unique<HUDMapNavigationToolbar>(this);
    mMainToolbar->Attach(ToolPage(page, "MainToolbar"));
    mToggleToolbar = std::make_unique<HUDMapFilterToolbar>(this);
    mToggleToolbar->Attach(ToolPage(page, "ToggleToolbar"));
    mMapLegend = std::make_unique<HUDMapLegend>(this);
    mMapLegend->Attach(ToolPage(page, "MapLegend"));
}

void HUDOverheadMap::CreateRespawnPages()
{
    // The respawn pages are children of the map window. Without it none of the three objects is
    // made, and the later methods pass over the null pointers.
    if (mMapWindow == nullptr)
        return;
    // Both point pages are of one class; what tells them apart is the child page they bind here
    // and the zone given to them in SetRespawnPageZones.
    mRespawnSanctuary = std::make_unique<HUDRespawnPointPage>(this);
    mRespawnSanctuary->Attach(ToolPage(mMapWindow, "RespawnSanctuary"));
    mRespawnOther = std::make_unique<HUDRespawnPointPage>(this);
    mRespawnOther->Attach(ToolPage(mMapWindow, "RespawnOther"));
    mRespawnProgress = std::make_unique<HUDRespawnProgressPage>(this);
    mRespawnProgress->Attach(ToolPage(mMapWindow, "RespawnProgress"));
}

void HUDOverheadMap::DestroyToolPages()
{
    DropToolPage(mBattlePlanToolbar);
    DropToolPage(mCommanderToolbar);
    DropToolPage(mDropPodToolbar);
    DropToolPage(mMainToolbar);
    DropToolPage(mToggleToolbar);
    DropToolPage(mMapLegend);
}

void HUDOverheadMap::DestroyRespawnPages()
{
    DropToolPage(mRespawnSanctuary);
    DropToolPage(mRespawnOther);
    DropToolPage(mRespawnProgress);
}

void HUDOverheadMap::RefreshToolPages()
{
    // A tool page's refresh writes its check boxes; their callbacks must not refresh the layers again.
    if (mRefreshingTools)
        return;
    mRefreshingTools = true;
    // The casts give the list one element type. These three pages have no mode of their own and
    // are shown at every refresh.
    for (HUDMapPage* page :
         {static_cast<HUDMapPage*>(mMainToolbar.get()), static_cast<HUDMapPage*>(mToggleToolbar.get()),
          static_cast<HUDMapPage*>(mMapLegend.get())}) {
        if (page == nullptr)
            continue;
        ShowToolPage(page, true);
        page->Refresh();
    }
    const bool dropPod = (mModes & kModeDropPod) != 0;
    ShowToolPage(mDropPodToolbar.get(), dropPod);
    if (dropPod && mDropPodToolbar != nullptr)
        mDropPodToolbar->Refresh();
    // This toolbar follows the right to edit battle plans, not a mode bit, so it can be up
    // together with the other two.
    BattlePlanManager* plans = GetBattlePlans();
    const bool drawing = plans != nullptr && plans->CanEdit();
    ShowToolPage(mBattlePlanToolbar.get(), drawing);
    if (drawing && mBattlePlanToolbar != nullptr)
        mBattlePlanToolbar->Refresh();
    const bool commander = (mModes & kModeCommander) != 0;
    ShowToolPage(mCommanderToolbar.get(), commander);
    if (commander && mCommanderToolbar != nullptr)
        mCommanderToolbar->Refresh();
    mRefreshingTools = false;
}

void HUDOverheadMap::RefreshRespawnPages()
{
    const bool selecting = (mModes & kModeRespawnSelection) != 0 && !IsGlobalView();
    // A page without an overlay map stays hidden even when wanted. The layer list is applied again
    // at each refresh that shows the page.
    const auto showPointPage = [&](HUDRespawnPointPage* page, bool wanted) {
        if (page == nullptr)
            return;
        OHI_UIOverlayMap* map = page->GetOverlayMap();
        const bool shown = wanted && map != nullptr;
        ShowToolPage(page, shown);
        if (shown)
            for (int32_t layer : kRespawnMapHidden)
                SetLayerShown(map, layer, false);
    };
    const int32_t playerZone = GetPlayerZone();
    // Offered only while the player stands in some zone other than the empire's own sanctuary.
    showPointPage(mRespawnSanctuary.get(),
                  selecting && playerZone != GetEmpireSanctuaryZone(GetPlayerEmpire()));
    // The null test is needed here although the lambda has one: GetZone is evaluated before the
    // lambda is entered.
    showPointPage(mRespawnOther.get(),
                  selecting && mRespawnOther != nullptr && mRespawnOther->GetZone() != playerZone);
    // Either bit is enough, so the progress page also stays up in the wait mode, when both point
    // pages are hidden.
    ShowToolPage(mRespawnProgress.get(),
                 !IsGlobalView() && (mModes & (kModeRespawnSelection | kModeRespawnWait)) != 0);
}

void HUDOverheadMap::SetRespawnPageZones(int32_t sanctuary, int32_t other, OHI_UIOverlayMap* otherMap)
{
    if (mRespawnSanctuary != nullptr) {
        // A lookup with find leaves the table as it is for an unknown zone; the page then gets the
        // zone with a null map.
        const auto found = mOverlayMaps.find(sanctuary);
        mRespawnSanctuary->SetZone(sanctuary, found != mOverlayMaps.end() ? found->second : nullptr);
    }
    if (mRespawnOther != nullptr)
        mRespawnOther->SetZone(other, otherMap);
}

void HUDOverheadMap::UpdateToolPages(uint32_t now)
{
    if (mRespawnProgress != nullptr)
        mRespawnProgress->Update(now);
    // These pages are updated whether or not they are visible. The commander and battle plan
    // toolbars get no time from here.
    for (HUDMapPage* page :
         {static_cast<HUDMapPage*>(mMainToolbar.get()), static_cast<HUDMapPage*>(mToggleToolbar.get()),
          static_cast<HUDMapPage*>(mMapLegend.get())})
        if (page != nullptr)
            page->Update(now);
    if (mDropPodToolbar != nullptr)
        mDropPodToolbar->Update(now);
}

void HUDOverheadMap::UpdateRespawnPageHover()
{
    if (mRespawnSanctuary != nullptr)
        mRespawnSanctuary->UpdateHover();
    if (mRespawnOther != nullptr)
        mRespawnOther->UpdateHover();
}

void HUDOverheadMap::StartRespawnProgress(bool selection)
{
    if (mRespawnProgress != nullptr)
        mRespawnProgress->SetReleaseForm(selection);
}

void HUDOverheadMap::SetRespawnProgressTotal(int32_t total)
{
    if (mRespawnProgress != nullptr)
        mRespawnProgress->SetRespawnTotal(total);
}

void HUDOverheadMap::SetRespawnProgressRemaining(int32_t remaining)
{
    if (mRespawnProgress != nullptr)
        mRespawnProgress->SetRespawnRemaining(remaining);
}
