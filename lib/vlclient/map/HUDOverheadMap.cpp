// The overhead map window: binding the page, opening and closing, views, zoom, edge scrolling, the waypoint
// cycle, continent locks, the window's object events and the weather forwarders.
#include "vlclient/map/HUDOverheadMap.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarProgressionTables.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITextbox.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIPolyLine.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/BattlePlanManager.h"
#include "vlclient/map/HUDDropPodToolbar.h"
#include "vlclient/map/HUDMapToolbars.h"
#include "vlclient/map/HUDRespawnPages.h"
#include "vlclient/map/OHI_UIOverlayBox.h"
#include "vlclient/map/OHI_UIOverlayMap.h"
#include "vlclient/map/OverheadMap.h"
#include "vlclient/map/WeatherOverlay.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/HUDChat.h"

#include <algorithm>
#include <cmath>

namespace {

// Events of the player's object the window follows, and the manager-wide ones.
constexpr int32_t kPlayerEvents[] = {kEventObjectDeleted, kEventAvatarCommand10, kEventHealthChanged,
                                     kEventCommandRankChanged};
constexpr int32_t kManagerEvents[] = {kEventControlledObjectChanged, kEventBuildingSpawnAllowedChanged,
                                      kEventVehicleDeployStateChanged};

// Clockwise from north, so the index doubles as the scroll direction in EdgeScrollStep: even
// numbers are sides, odd numbers are corners, and the neighbours of i are i + 1 and i + 7 modulo
// 8.
constexpr const char* kArrowNames[8] = {"North", "NorthEast", "East", "SouthEast",
                                        "South", "SouthWest", "West", "NorthWest"};

// The respawn kinds the game controller offers again only after a new death.
constexpr int32_t kRespawnKindsClearedOnLife[] = {5, 4, 2};

// Pointers closer than this to an edge of the scroll area scroll the map.
constexpr float kScrollBand = 64.0f;

// A null root gives null, so lookups can be chained: if MapScrollPage is absent, the arrow lookups
// below it give null too, and callers have just the result to check.
template <class T> T* Find(UIBaseObject* root, const char* path)
{
    return root != nullptr ? static_cast<T*>(root->GetObjectFromPath(path, T::TypeId)) : nullptr;
}

void ShowWidget(UIWidget* widget, bool shown)
{
    if (widget != nullptr)
        widget->SetVisible(shown);
}

} // namespace

HUDOverheadMap::HUDOverheadMap() = default;

HUDOverheadMap::~HUDOverheadMap()
{
    // Detach stops the observing as well; its second call finds mPlayer already null and does
    // nothing. Detach also saves the layout, so destroying a window that is still bound keeps it.
    StopObservingPlayer();
    HUDOverheadMap::Detach();
}

// ---- Binding the page ----

bool HUDOverheadMap::Attach(UIPage* page)
{
    HUDWindow::Attach(page);
    // A null page still counts as attached, but no control is bound and the manager-wide events
    // are not registered.
    if (page == nullptr)
        return true;

    mCloseButton = Find<UIButton>(page, "TitleBar.CloseButton");
    mHelpButton = Find<UIButton>(page, "TitleBar.HelpButton");
    mTitleText = Find<UIText>(page, "TitleBar.TitleText");
    mEditBox = Find<UITextbox>(page, "OverheadMap.EditTextbox");
    // The casts give the three different control types one common pointer type for the list.
    // Detach removes the same callbacks, so a control added here has to be added there too.
    for (UIWidget* widget : {static_cast<UIWidget*>(mCloseButton), static_cast<UIWidget*>(mHelpButton),
                             static_cast<UIWidget*>(mEditBox)})
        if (widget != nullptr)
            widget->AddCallback(this);

    BindTemplates(Find<UIPage>(page, "Templates"));
    BindBuildingImages(Find<UIPage>(page, "Buildings"));
    CreateSelectionBox();
    CreateToolPages(page);

    mGlobalPage = Find<UIPage>(page, "GlobalMap");
    if (mGlobalPage != nullptr) {
        mGlobalPage->AddCallback(this);
        BuildContinentMaps(mGlobalPage);
        BindContinentLabels(mGlobalPage);
        BuildContinentLinks(mGlobalPage);
    }

    mMapWindow = Find<UIPage>(page, "MapWindow");
    if (mMapWindow != nullptr) {
        mMapWindow->AddCallback(this);
        mMapWidget = OverheadMap::FromWidget(Find<UIWidget>(mMapWindow, "OverheadMap"));
        mScrollPage = Find<UIPage>(mMapWindow, "MapScrollPage");
        for (size_t i = 0; i < mScrollArrows.size(); ++i) {
            mScrollArrows[i] = Find<UIPage>(mScrollPage, kArrowNames[i]);
            // The arrows stay visible widgets at opacity 0, because EdgeScrollStep asks them
            // whether they are hovered and lights them through opacity alone.
            if (mScrollArrows[i] != nullptr)
                mScrollArrows[i]->SetOpacity(0.0f);
        }
        mMapText = Find<UIText>(mMapWindow, "MapText");
    }
    mWeatherOverlay = WeatherOverlay::FromWidget(Find<UIWidget>(page, "WeatherOverlay"));
    CreateRespawnPages();

    mUseFullScreen = true;
    mShowsCursor = true;
    LoadLayout();

    // The flag keeps a second Attach without a Detach from registering twice. When there is no
    // manager yet it stays false, so a later Attach tries again.
    if (GameObjectManager* objects = GameObjectManager::Instance(); objects != nullptr && !mObservingEvents) {
        for (int32_t event : kManagerEvents)
            objects->StartObservingEvent(this, event);
        mObservingEvents = true;
    }
    return true;
}

void HUDOverheadMap::Detach()
{
    // Runs first, while the page and its controls are still bound; the steps below take them away
    // one after the other.
    SaveLayout();
    StopObservingPlayer();
    DestroyToolPages();
    for (UIWidget* widget : {static_cast<UIWidget*>(mCloseButton), static_cast<UIWidget*>(mHelpButton),
                             static_cast<UIWidget*>(mEditBox), static_cast<UIWidget*>(mGlobalPage)})
        if (widget != nullptr)
            widget->RemoveCallback(this);
    mCloseButton = nullptr;
    mHelpButton = nullptr;
    mEditBox = nullptr;
    mTitleText = nullptr;

    mSelectionBox.reset();
    ClearContinentMaps();
    mGlobalPage = nullptr;
    mGlobalLabels = nullptr;
    // SelectContinent walks these containers and calls the widgets in them without a null check,
    // so they must be empty once the page is let go.
    mLabelOfContinent.clear();
    mLinkLines.clear();
    mLinkEnds.clear();

    if (mMapWindow != nullptr)
        mMapWindow->RemoveCallback(this);
    mMapWindow = nullptr;
    mMapWidget = nullptr;
    mScrollPage = nullptr;
    mScrollArrows.fill(nullptr);
    mMapText = nullptr;
    mWeatherOverlay = nullptr;
    ClearTemplates();
    DestroyRespawnPages();

    if (mObservingEvents) {
        // The manager may already be gone at shutdown. The flag is cleared either way, so the next
        // Attach registers afresh.
        if (GameObjectManager* objects = GameObjectManager::Instance())
            for (int32_t event : kManagerEvents)
                objects->StopObservingEvent(this, event);
        mObservingEvents = false;
    }
    // The base lets the page go: bound again, the window holds it once, not twice. The page hides as it goes,
    // and the map's hide handler would refresh the layers just taken down: the map stops hearing it first.
    if (mPage != nullptr)
        mPage->RemoveCallback(this);
    HUDWindow::Detach();
}

// ---- Services ----

VorlaneGame* HUDOverheadMap::GetGame()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetGame() : nullptr;
}

int32_t HUDOverheadMap::GetPlayerZone()
{
    VorlaneGame* game = GetGame();
    return game != nullptr ? game->GetZoneId() : 0;
}

BattlePlanManager* HUDOverheadMap::GetBattlePlans()
{
    return BattlePlanManager::Instance();
}

SquadManager* HUDOverheadMap::GetSquads()
{
    VorlaneGame* game = GetGame();
    return game != nullptr ? game->GetSquadManager() : nullptr;
}

ClientAvatar* HUDOverheadMap::GetPlayerAvatar()
{
    VorlaneGame* game = GetGame();
    // The cast gives null when the game's player is not a ClientAvatar, so callers must check the
    // result even when a game is running.
    return game != nullptr ? dynamic_cast<ClientAvatar*>(game->GetPlayer()) : nullptr;
}

int32_t HUDOverheadMap::GetPlayerEmpire()
{
    return mPlayer != nullptr ? mPlayer->mEmpire : mStoredEmpire;
}

uint32_t HUDOverheadMap::GetPlayerCommandRank()
{
    // The kind is checked before the static_cast below, which checks nothing itself. A player
    // object that is not an avatar therefore counts as rank 0.
    if (mPlayer == nullptr || !mPlayer->IsKindOf(kGameObjectTypeAvatar))
        return 0;
    return GetCommandRankFromExperience(static_cast<Avatar*>(mPlayer)->GetCommandExperience());
}

bool HUDOverheadMap::HasCommandCapability(int32_t capability, uint32_t rank)
{
    // The tables of capabilities 1 to 3 are not part of the definitions the client has: none holds.
    return capability == 0 && rank > 1;
}

void HUDOverheadMap::CloseMapView()
{
    VorlaneUI* ui = VorlaneUI::Get();
    if (ui != nullptr && ui->IsMapViewShown())
        ui->ToggleMapView(false);
}

// ---- Opening and closing ----

void HUDOverheadMap::OnShow(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    // Showing the whole page opens the map from scratch, while showing one of its two views only
    // sets the level of detail: 0 for the global view, 1 with the current zoom for a continent.
    // Any other widget is left alone and raises no experience event.
    if (widget == mPage) {
        OpenMap();
    } else if (widget == mGlobalPage) {
        if (mMapWidget != nullptr)
            mMapWidget->SetLevel(0);
    } else if (widget == mMapWindow) {
        if (mMapWidget != nullptr) {
            mMapWidget->SetLevel(1);
            mMapWidget->SetZoom(GetZoomScale(mZoomLevel));
        }
        RefreshLayers();
        // The view is centred again only if the selected continent is the one the player is in; a
        // map showing another continent keeps its centre. In drop-pod mode it also waits until a
        // point has been chosen.
        if (mContinent == GetPlayerZone() && IsDropPointReady()) {
            CenterOnPlayerOrDropPoint();
            ShowGlobalView(false);
            RefreshLayers();
        }
    } else {
        return;
    }
    RefreshLayers();
    TriggerExperienceEvent();
}

void HUDOverheadMap::OpenMap()
{
    // Must come before ObservePlayer, which overwrites mPlayer: the old pointer is needed to take
    // back the registrations on the former object.
    StopObservingPlayer();
    VorlaneGame* game = GetGame();
    ObservePlayer(game != nullptr ? game->GetPlayerObject() : nullptr);

    mLeftDown = mRightDown = false;
    for (const auto& map : mAllMaps) {
        map->currentLevel = 0;
        map->UpdateView();
    }
    // A mode bit set before the page opens is lost here, so modes have to be entered after
    // opening. It also makes IsDropPointReady true below, and the map centres on the player
    // instead of an earlier drop point.
    mModes = 0;
    // Time spent closed is not caught up: the first update scrolls at most one step.
    mLastScrollTick = 0;

    // From a station vehicle the player picks a continent himself, so none is selected or centred
    // here; only the locks are applied to the continent widgets.
    if (game != nullptr && game->IsPlayerInStationVehicle()) {
        UpdateContinentAccess();
    } else {
        SelectContinent(GetPlayerZone());
        if (mMapWidget != nullptr)
            mMapWidget->SetZoom(GetZoomScale(mZoomLevel));
        RefreshLayers();
        ShowContinentView();
        if (IsDropPointReady())
            CenterOnPlayerOrDropPoint();
        ShowGlobalView(false);
        RefreshLayers();
    }
    // Set after the reset above. Any rank from 1 up turns the commander mode on, but the enemy
    // command filter needs more: at rank 1 the bit is set and CanFilterEnemyCommand is still
    // false, at rank 2 it can be true.
    if (GetPlayerCommandRank() != 0)
        mModes |= kModeCommander;

    if (BattlePlanManager* plans = GetBattlePlans())
        plans->SetTool(0);
    CloseEditBox(false);
    mNextWaypoint = 0;
    MoveChatPage(true);
    if (mPage != nullptr)
        UIManager::Instance().SetMouseLocation({mPage->GetWidth() / 2, mPage->GetHeight() / 2});
    if (ClientZoneDataManager* zones = GetZoneData())
        zones->RefreshAllBuildingLinks();
}

void HUDOverheadMap::OnHide(UIWidget* widget)
{
    // The window also hears the global page and the map window hide, which happens at each change
    // of view. Only the hiding of the whole page ends the modes.
    if (widget == nullptr || widget != mPage)
        return;
    StopObservingPlayer();
    if ((mModes & kModeDropPod) != 0) {
        mModes &= ~kModeDropPod;
        RefreshLayers();
    }
    // The map is already going away, so both calls pass false and do not ask the UI to close it
    // again.
    LeaveRespawnModes(false);
    LeaveWarpgateSelection(false);
    // Clears what the calls above left, such as the commander and waypoint bits. The button states
    // go too, since a release outside the hidden page would not reach OnMessage.
    mModes = 0;
    mLeftDown = mRightDown = false;
    DeselectAll();
    MoveChatPage(false);
}

void HUDOverheadMap::MoveChatPage(bool underMap)
{
    HUD* hud = GetHUD();
    HUDChat* chat = hud != nullptr ? hud->GetChat() : nullptr;
    UIPage* chatPage = chat != nullptr ? chat->GetPage() : nullptr;
    UIPage* target = underMap ? mPage : hud->GetPage();
    if (chatPage == nullptr || target == nullptr)
        return;
    auto* parent = dynamic_cast<UIPage*>(chatPage->GetParent());
    // A chat page already in the right place is left alone, so opening or closing twice in a row
    // does not move it again.
    if (parent == nullptr || parent == target)
        return;
    // Held while it has no parent.
    chatPage->Attach(target);
    parent->RemoveChild(chatPage);
    // The check keeps the page from being listed twice under the target. The reference taken above
    // is given back afterwards, once the target holds the page as its child.
    if (!target->HasChild(chatPage))
        target->AddChild(chatPage);
    chatPage->Detach(target);
}

void HUDOverheadMap::OnTextboxChanged(UIWidget* widget)
{
    if (widget != nullptr && widget == mEditBox)
        PlaceEditBox();
}

void HUDOverheadMap::OnTextboxFocusChanged(UIWidget* widget)
{
    if (widget != nullptr && widget == mEditBox)
        SetEditBoxInput(true);
}

void HUDOverheadMap::OnTextboxFocusChanging(UIWidget* widget)
{
    if (widget != nullptr && widget == mEditBox)
        SetEditBoxInput(false);
}

void HUDOverheadMap::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == mCloseButton) {
        // Closing goes through the UI controller instead of hiding mPage directly; the clean-up
        // then follows from OnHide when the page hides.
        CloseMapView();
    } else if (widget == mHelpButton) {
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->ShowHelpTopic("MapView", true);
    }
}

// ---- Views and zoom ----

bool HUDOverheadMap::IsGlobalView()
{
    // Without a global page the answer is false, so the window counts as showing a continent and
    // the filters bound to that view stay usable.
    return mGlobalPage != nullptr && mGlobalPage->HasFlag(UIWidget::FlagVisible);
}

void HUDOverheadMap::ShowGlobalView(bool global)
{
    // The two views are set as opposites, so one of them is shown at a time. Code that changes one
    // by hand must change the other as well.
    ShowWidget(mGlobalPage, global);
    ShowWidget(mMapWindow, !global);
    RefreshLayers();
}

void HUDOverheadMap::ShowContinentView()
{
    ShowWidget(mGlobalPage, false);
    ShowWidget(mMapWindow, true);
    RefreshLayers();
}

void HUDOverheadMap::ToggleGlobalView()
{
    if (((mModes & kModeDropPod) != 0 && mContinent == 0) ||
        (mModes & (kModeRespawnSelection | kModeRespawnWait)) != 0)
        return;
    // Read once, before the first call changes the flag behind IsGlobalView. Asking again for the
    // second widget would hide both views or show both.
    const bool global = IsGlobalView();
    ShowWidget(mGlobalPage, !global);
    ShowWidget(mMapWindow, global);
    RefreshLayers();
}

float HUDOverheadMap::GetZoomScale(int32_t level)
{
    OHI_UIOverlayMap* map = mMapWidget != nullptr ? mMapWidget->GetOverlayMap() : nullptr;
    const float fit = map != nullptr ? map->fitZoom : 1.0f;
    // The factor falls in equal steps of about 0.137 from 1 at level 0 to 1/24 at level 7. Level 5
    // gives 2 * 0.9583333 / 7 + 0.0416667, about 0.315 of the fit. Equal steps feel larger when
    // close in: level 0 to 1 goes from 1 to 0.863, but level 6 to 7 from 0.179 to 0.042.
    return fit * (float(kMaxZoomLevel - level) * 0.9583333f * 0.14285715f + 0.041666668f);
}

void HUDOverheadMap::SetZoomLevel(int32_t level)
{
    // There is no clamp here. Level 8 would give a negative scale, about -0.095 of the fit, so
    // callers have to check the range as HandleMapNavigation does.
    mZoomLevel = level;
    if (mMapWidget != nullptr)
        mMapWidget->SetZoom(GetZoomScale(level));
    RefreshLayers();
}

void HUDOverheadMap::CenterOn(const OverlayPoint& position)
{
    if (mMapWidget != nullptr)
        mMapWidget->SetCenter(position);
}

OverlayPoint HUDOverheadMap::GetPlayerMapPosition()
{
    const Vector3d& position = mPlayer != nullptr ? mPlayer->mPosition : mStoredPosition;
    OverlayPoint point{position.x, position.y};
    OHI_UIOverlayMap* map = mMapWidget != nullptr ? mMapWidget->GetOverlayMap() : nullptr;
    // On a map 8192 wide, x = 8500 becomes 308. fmod keeps the sign, so -100 stays -100, and a
    // width or height of 0 would give NaN: a wrapping map needs real sizes.
    if (map != nullptr && map->positionsWrap) {
        point.x = std::fmod(point.x, map->mapWidth);
        point.y = std::fmod(point.y, map->mapHeight);
    }
    return point;
}

void HUDOverheadMap::CenterOnPlayerOrDropPoint()
{
    // Callers check IsDropPointReady first, since in drop-pod mode this uses the drop continent
    // and point as they are. The continent is selected before the centring so that the position is
    // worked out and applied after its map has been loaded.
    if ((mModes & kModeDropPod) != 0) {
        SelectContinent(mDropContinent);
        CenterOn(mDropPoint);
    } else {
        SelectContinent(GetPlayerZone());
        CenterOn(GetPlayerMapPosition());
    }
}

void HUDOverheadMap::CenterOnPlayer()
{
    if (!IsDropPointReady())
        return;
    CenterOnPlayerOrDropPoint();
    ShowContinentView();
}

void HUDOverheadMap::SelectContinent(int32_t continent)
{
    for (const auto& [widget, id] : mContinentOfWidget) {
        // The chosen continent stays at full strength and the others are dimmed to half. Continent
        // 0 means none chosen, and then nothing is dimmed.
        const float opacity = id == continent || continent == 0 ? 1.0f : 0.5f;
        widget->SetOpacity(opacity);
        if (const auto label = mLabelOfContinent.find(id); label != mLabelOfContinent.end())
            label->second->SetOpacity(opacity);
    }
    const auto joins = [continent](const std::list<int32_t>& ends) {
        return std::find(ends.begin(), ends.end(), continent) != ends.end();
    };
    for (const auto& [line, ends] : mLinkLines) {
        const bool shown = joins(ends);
        line->SetVisible(shown);
        if (!shown)
            continue;
        // Brings back the labels at both ends of a shown link, so it has to follow the loop that
        // dimmed them. With continent 3 chosen and a link {3, 5}, label 5 goes from 0.5 back to 1
        // while the widget of continent 5 stays dimmed.
        for (int32_t end : ends)
            if (const auto label = mLabelOfContinent.find(end); label != mLabelOfContinent.end())
                label->second->SetOpacity(1.0f);
    }
    for (const auto& [image, ends] : mLinkEnds)
        image->SetVisible(joins(ends));
    LoadContinentMap(continent);
    // Set before the refresh, because the filter checks and layers that depend on the shown
    // continent read mContinent.
    mContinent = continent;
    RefreshLayers();
}

// ---- Layer filters and tools ----

int32_t HUDOverheadMap::GetActiveLayerMask()
{
    return (mModes & (kModeRespawnSelection | kModeRespawnWait)) != 0 ? mRespawnLayerMask : mLayerMask;
}

bool HUDOverheadMap::IsLayerFilterOn(int32_t bit)
{
    return (GetActiveLayerMask() & bit) != 0;
}

void HUDOverheadMap::ToggleLayerFilter(int32_t bit)
{
    int32_t& mask =
        (mModes & (kModeRespawnSelection | kModeRespawnWait)) != 0 ? mRespawnLayerMask : mLayerMask;
    // Each bit given is flipped on its own, not set as a group: 0x30 applied to a mask holding
    // only 0x10 leaves 0x20. The reference makes the change land in the stored mask, so the normal
    // and respawn choices are kept apart.
    mask ^= bit;
    RefreshLayers();
}

bool HUDOverheadMap::CanFilterContinentLayers()
{
    return !IsGlobalView();
}

bool HUDOverheadMap::CanFilterEquipment()
{
    // Only the two closest levels, 6 and 7, qualify, and only on the continent the player is in.
    return !IsGlobalView() && mContinent == GetPlayerZone() && mZoomLevel > 5;
}

bool HUDOverheadMap::CanFilterWeather()
{
    // Weather belongs to the wide views: the global page, or a continent at level 0, where the
    // whole fit is shown.
    return IsGlobalView() || mZoomLevel == 0;
}

bool HUDOverheadMap::CanFilterBattlePlans()
{
    BattlePlanManager* plans = GetBattlePlans();
    return plans != nullptr && (plans->CanEdit() || plans->IsViewEnabled()) && !IsGlobalView();
}

bool HUDOverheadMap::CanFilterEnemyCommand()
{
    return !IsGlobalView() && (mModes & kModeCommander) != 0 && mPlayer != nullptr &&
           HasCommandCapability(0, GetPlayerCommandRank());
}

bool HUDOverheadMap::CanUseCommandCapability1()
{
    return !IsGlobalView() && (mModes & kModeCommander) != 0 && mPlayer != nullptr &&
           HasCommandCapability(1, GetPlayerCommandRank());
}

void HUDOverheadMap::SetBattlePlansShown(bool shown)
{
    int32_t& mask =
        (mModes & (kModeRespawnSelection | kModeRespawnWait)) != 0 ? mRespawnLayerMask : mLayerMask;
    // Unlike ToggleLayerFilter this sets a definite state, so repeating a call changes nothing
    // more. Hiding also resets the battle-plan tool to 0, the value OpenMap starts with.
    if (shown) {
        mask |= kFilterBattlePlans;
    } else {
        mask &= ~kFilterBattlePlans;
        if (BattlePlanManager* plans = GetBattlePlans())
            plans->SetTool(0);
    }
    RefreshLayers();
}

bool HUDOverheadMap::CanUseMapTools()
{
    // Drop-pod mode decides alone: while it is on, the respawn bits are not looked at and the
    // tools wait for a continent to be selected.
    if ((mModes & kModeDropPod) == 0)
        return (mModes & (kModeRespawnSelection | kModeRespawnWait)) == 0;
    return mContinent != 0;
}

bool HUDOverheadMap::IsDropPointReady()
{
    return (mModes & kModeDropPod) == 0 || mDropPointChosen;
}

void HUDOverheadMap::LeaveRespawnModes(bool closeMap)
{
    // Without a respawn mode nothing happens, closeMap included. PlayerChanged relies on this: it
    // passes true at each change of the controlled object, yet the map closes only if the player
    // was respawning.
    if ((mModes & (kModeRespawnSelection | kModeRespawnWait)) == 0)
        return;
    // The bits go before the map closes. Hiding the page calls this method again through OnHide,
    // and that inner call then returns at once.
    mModes &= ~(kModeRespawnSelection | kModeRespawnWait);
    RefreshLayers();
    if (closeMap)
        CloseMapView();
}

// ---- Every frame ----

void HUDOverheadMap::Update(uint32_t now)
{
    if (mLastScrollTick == 0) {
        EdgeScrollStep();
        mLastScrollTick = now;
    } else if (mLastScrollTick + kScrollStep < now) {
        uint32_t started = 0;
        // Catches up in fixed steps so that the scroll speed does not depend on the frame rate.
        // With the last step at 1000 and now at 1050, it runs three steps, to 1016, 1032 and 1048,
        // and leaves 2 ms for later. The comparison is strict, so exactly 16 ms after the last
        // step nothing runs yet.
        do {
            started = mLastScrollTick;
            EdgeScrollStep();
            mLastScrollTick += kScrollStep;
        } while (started + 2 * kScrollStep < now);
    }
    // The markers and hover checks follow the scrolling, so they work with the map where this
    // frame has moved it.
    UpdatePlayerMarker();
    UpdateRespawnHover();
    UpdateWarpgateHover();
    UpdateWaypointHover();
    if (mRightDown)
        HighlightPersonalWaypoint();
    UpdateBattlePlanStroke(now);
    UpdateSelectionBox(now);
    if (ClientZoneDataManager* zones = GetZoneData())
        zones->RefreshHotSpotMarkers(false);
    UpdateToolPages(now);
}

void HUDOverheadMap::EdgeScrollStep()
{
    if (mMapWidget == nullptr || mScrollPage == nullptr || !mScrollPage->IsVisible())
        return;
    // The arrows are darkened at every step, so those lit by the previous one do not stay on. If
    // several report the pointer, the last in clockwise order wins.
    int32_t direction = -1;
    for (int32_t i = 0; i < 8; ++i) {
        if (mScrollArrows[i] == nullptr)
            continue;
        mScrollArrows[i]->SetOpacity(0.0f);
        if (mScrollArrows[i]->IsHovered())
            direction = i;
    }
    if (direction < 0)
        return;
    const auto light = [this](int32_t index) {
        if (UIPage* arrow = mScrollArrows[index % 8])
            arrow->SetOpacity(0.5f);
    };
    // Adding 7 is one step back modulo 8 without a negative index. A side lights three arrows:
    // North gives NorthWest, North and NorthEast. A corner lights five: NorthEast adds NorthWest
    // and SouthEast to North, itself and East.
    light(direction);
    light(direction + 7);
    light(direction + 1);
    if ((direction & 1) != 0) {
        light(direction + 6);
        light(direction + 2);
    }

    const UIPoint& pointer = UIManager::Instance().GetMouseLocation();
    const UIRect rect = mScrollPage->GetWorldRect();
    const float left = float(pointer.x - rect.left);
    const float right = float(rect.right - pointer.x);
    const float top = float(pointer.y - rect.top);
    const float bottom = float(rect.bottom - pointer.y);
    const float h = std::min(left, right);
    const float v = std::min(top, bottom);
    // An axis moves only when its nearer edge is within the 64-pixel band, so a corner scrolls
    // both ways. Screen y grows downwards but the map's y is moved the other way: near the top sy
    // is +1, near the bottom -1.
    const float sx = h < kScrollBand ? (left < right ? -1.0f : 1.0f) : 0.0f;
    const float sy = v < kScrollBand ? (bottom < top ? -1.0f : 1.0f) : 0.0f;
    if (sx == 0.0f && sy == 0.0f)
        return;
    const float e = std::min(h, v);
    OHI_UIOverlayMap* map = mMapWidget->GetOverlayMap();
    const float scale = map != nullptr ? map->zoom : 1.0f;
    // Blends from 4.27 at the edge to 0.07 at the inner end of the band, the last constant being
    // 1/64. With e = 32 it gives (32 * 4.266667 + 32 * 0.06666667) / 64, about 2.17 per step,
    // times the zoom. Both axes share e, so a corner scrolls at an even diagonal.
    const float speed = ((kScrollBand - e) * 4.266667f + e * 0.06666667f) * 0.015625f * scale;
    mMapWidget->Pan({sx * speed, sy * speed});
}

// ---- Messages ----

bool HUDOverheadMap::OnMessage(UIWidget* widget, const UIMessage& message)
{
    // Button states are recorded before any handler runs, so they stay right whichever handler
    // takes the message; Update reads mRightDown from here.
    switch (message.type) {
    case UIMessageLeftDown:
        mLeftDown = true;
        break;
    case UIMessageLeftUp:
        mLeftDown = false;
        break;
    case UIMessageRightDown:
        mRightDown = true;
        break;
    case UIMessageRightUp:
        mRightDown = false;
        break;
    default:
        break;
    }
    // The first handler that returns true ends the chain, so the order is the priority: a click
    // taken by drop-pod mode never reaches the waypoints. Each mode bit is tested only when its
    // turn comes, so a handler that changes mModes affects the tests after it.
    const bool handled = ((mModes & kModeDropPod) != 0 && HandleDropPodInput(widget, message)) ||
                         ((mModes & kModeRespawnSelection) != 0 && HandleRespawnInput(widget, message)) ||
                         ((mModes & kModeWarpgate) != 0 && HandleWarpgateInput(widget, message)) ||
                         HandleBattlePlanInput(widget, message) ||
                         ((mModes & kModeWaypoints) != 0 && HandleWaypointInput(widget, message)) ||
                         ((mModes & kModeCommander) != 0 && HandleCommanderInput(widget, message)) ||
                         HandlePersonalWaypoint(widget, message);
    if (!handled)
        HandleMapNavigation(widget, message);
    // Never passed to the window base: the full-screen map is not moved or resized by the user.
    return true;
}

bool HUDOverheadMap::HandleMapNavigation(UIWidget* widget, const UIMessage& message)
{
    if (widget == nullptr)
        return false;
    if (message.type == UIMessageWheel && widget == mMapWindow && !IsGlobalView()) {
        // Rolling down goes closer, rolling up goes out. The tests keep the level within 0 to 7,
        // as SetZoomLevel requires, and at either end the wheel does nothing.
        if (message.wheel < 0 && mZoomLevel < kMaxZoomLevel)
            SetZoomLevel(mZoomLevel + 1);
        else if (message.wheel > 0 && mZoomLevel > 0)
            SetZoomLevel(mZoomLevel - 1);
    } else if ((message.type == UIMessageLeftUp || message.type == UIMessageLeftDoubleClick) &&
               mGlobalPage != nullptr && widget->GetParent() == mGlobalPage) {
        // Only direct children of the global page get this far, and those that are not continents,
        // such as other decorations, are not in the map. A single click selects, a double click
        // also opens the continent.
        const auto found = mContinentOfWidget.find(widget);
        if (found != mContinentOfWidget.end()) {
            SelectContinent(found->second);
            if (message.type == UIMessageLeftDoubleClick)
                ShowContinentView();
        }
    }
    return false;
}

// ---- Continent locks ----

uint32_t HUDOverheadMap::GetLockColor(int32_t empire)
{
    switch (empire) {
    case -1:
        return 0xFFFFFFFFu;
    case 0:
        return 0xFFFF3030u;
    case 1:
        return 0xFF3030FFu;
    case 2:
        return 0xFFFF00FFu;
    default:
        return kNeutralColor;
    }
}

void HUDOverheadMap::UpdateContinentAccess()
{
    ClientZoneDataManager* zones = GetZoneData();
    if (zones == nullptr)
        return;
    const int32_t empire = GetPlayerEmpire();
    for (const ZoneInformation* zone : zones->GetZoneList()) {
        const auto found = mWidgetOfContinent.find(zone->zoneId);
        if (found == mWidgetOfContinent.end())
            continue;
        // An owner of -1 means no lock. For a player of empire 1, continents with -1 or 1 are open
        // and those with 0 or 2 are closed.
        const bool open = zone->lockEmpire == -1 || zone->lockEmpire == empire;
        found->second->SetEnabled(open);
        // The selected continent may not stay selected once it is closed: the selection is dropped
        // and the global view comes up so that another can be picked.
        if (!open && zone->zoneId == mContinent) {
            SelectContinent(0);
            if (!IsGlobalView()) {
                ShowWidget(mGlobalPage, true);
                ShowWidget(mMapWindow, false);
                RefreshLayers();
            }
        }
    }
}

void HUDOverheadMap::OnContinentLockChanged(int32_t zone, int32_t empire)
{
    const uint32_t color = GetLockColor(empire);
    if (const auto found = mWidgetOfContinent.find(zone); found != mWidgetOfContinent.end()) {
        // A lock closes a continent here only in drop-pod mode. In the other modes this call
        // enables the widget whoever holds the lock, and just the colour below tells of it.
        const bool closed = (mModes & kModeDropPod) != 0 && empire != -1 && empire != GetPlayerEmpire();
        found->second->SetEnabled(!closed);
        if (closed) {
            if (zone == mContinent) {
                SelectContinent(0);
                if (!IsGlobalView()) {
                    ShowWidget(mGlobalPage, true);
                    ShowWidget(mMapWindow, false);
                    RefreshLayers();
                }
            }
            // The chosen landing point goes with its continent. IsDropPointReady then answers
            // false until a new point is picked, even if another continent is the one shown.
            if (zone == mDropContinent) {
                mDropPointChosen = false;
                mDropContinent = 0;
                RefreshLayers();
            }
        }
    }
    // The colour is applied in every mode, and also for a zone that has a map but no widget on the
    // global page.
    const auto map = mOverlayMaps.find(zone);
    if (map != mOverlayMaps.end() && map->second != nullptr)
        if (OHI_UIOverlayLayer* level = map->second->GetLevel(0))
            level->SetColor(color);
}

// ---- Object events ----

void HUDOverheadMap::ObservePlayer(GameObject* player)
{
    // Replaces the pointer without undoing earlier registrations, so StopObservingPlayer has to
    // run first, as both callers do. A null player is allowed and just leaves nothing observed.
    mPlayer = player;
    GameObjectManager* objects = GameObjectManager::Instance();
    if (player == nullptr || objects == nullptr)
        return;
    for (int32_t event : kPlayerEvents)
        objects->StartObservingObject(this, player, event);
}

void HUDOverheadMap::StopObservingPlayer()
{
    GameObjectManager* objects = GameObjectManager::Instance();
    if (mPlayer != nullptr && objects != nullptr)
        for (int32_t event : kPlayerEvents)
            objects->StopObservingObject(this, mPlayer, event);
    // Cleared even when no manager is left. From then on position and empire come from the stored
    // values.
    mPlayer = nullptr;
}

void HUDOverheadMap::NotifyObjectChanged(const GameObjectEvent& event)
{
    // Cases that break go on to PlayerChanged, which ends the respawn modes; those that return
    // leave the modes alone. Events of an object are compared with mPlayer, so a late event of a
    // former object is ignored.
    switch (event.id) {
    case kEventControlledObjectChanged: {
        StopObservingPlayer();
        GameObject* next = static_cast<const ControlledObjectChangedEvent&>(event).newObject;
        ObservePlayer(next);
        // With no object or a dead one the player still has to respawn, so the points are
        // refreshed and the method returns before PlayerChanged could close the selection.
        if (next == nullptr || next->mHealth <= 0.0f) {
            RefreshRespawnPoints();
            RefreshLayers();
            return;
        }
        break;
    }
    case kEventHealthChanged: {
        if (event.object == nullptr || event.object != mPlayer)
            return;
        const float previous = static_cast<const FloatValueEvent&>(event).value;
        // The event carries the health before the change, and only a return to life passes: 0 to
        // 100 goes on, while 50 to 80 and 50 to 0 stop here.
        if (mPlayer->mHealth <= 0.0f || previous != 0.0f)
            return;
        if (VorlaneGame* game = GetGame())
            for (int32_t kind : kRespawnKindsClearedOnLife)
                game->SetSpawnOption(kind, false);
        break;
    }
    case kEventObjectDeleted:
        if (event.object == nullptr || event.object != mPlayer)
            return;
        StopObservingPlayer();
        break;
    case kEventAvatarCommand10:
        if (event.object == nullptr || event.object != mPlayer)
            return;
        RefreshRespawnPoints();
        return;
    case kEventVehicleDeployStateChanged:
    case kEventBuildingSpawnAllowedChanged:
        RefreshRespawnPoints();
        return;
    case kEventCommandRankChanged:
        if (event.object == nullptr || event.object != mPlayer)
            return;
        if (GetPlayerCommandRank() != 0)
            mModes |= kModeCommander;
        else
            mModes &= ~kModeCommander;
        RefreshLayers();
        return;
    default:
        return;
    }
    PlayerChanged();
}

void HUDOverheadMap::PlayerChanged()
{
    LeaveRespawnModes(true);
    RefreshLayers();
}

int32_t HUDOverheadMap::TriggerExperienceEvent()
{
    if (mPlayer == nullptr)
        return 0;
    ClientAvatar* avatar = GetPlayerAvatar();
    if (avatar == nullptr)
        return 0;
    // Warp-gate mode takes precedence over drop-pod mode when both bits are set; any other
    // combination counts as the plain map.
    const char* name = (mModes & kModeWarpgate) != 0  ? "xpe_warp_gate"
                       : (mModes & kModeDropPod) != 0 ? "xpe_drop_pod"
                                                      : "xpe_overhead_map";
    return avatar->TriggerXpEvent(name);
}

// ---- Weather ----

int32_t HUDOverheadMap::SetCloudLocation(float x, float y)
{
    // Weather that arrives while no overlay is bound is dropped, not kept for the next Attach;
    // this call then answers 0.
    return mWeatherOverlay != nullptr ? mWeatherOverlay->SetCloudLocation(x, y) : 0;
}

void HUDOverheadMap::SetCloudVelocity(float x, float y)
{
    if (mWeatherOverlay != nullptr)
        mWeatherOverlay->SetCloudVelocity(x, y);
}

void HUDOverheadMap::AddStorm(float x, float y, float intensity, float radius)
{
    if (mWeatherOverlay != nullptr)
        mWeatherOverlay->AddStorm(x, y, intensity, radius, 0);
}

void HUDOverheadMap::ClearStorms()
{
    if (mWeatherOverlay != nullptr)
        mWeatherOverlay->ClearStorms();
}

void HUDOverheadMap::RefreshMapStorms()
{
    if (mWeatherOverlay != nullptr)
        mWeatherOverlay->RefreshMapStorms();
}
