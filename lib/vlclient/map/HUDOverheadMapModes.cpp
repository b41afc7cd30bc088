// The overhead map window's interaction modes: the drop-pod target, the respawn point (and the offline game's
// own respawn), the warp-gate destination, squad and personal waypoints, the commander's selection box, and
// battle-plan strokes and texts with their in-place editor.
#include "vlclient/map/HUDOverheadMap.h"

#include "game_engine/core/Engine3d.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/FacilityRegistry.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITextbox.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/map/BattlePlanManager.h"
#include "vlclient/map/MapLayerNames.h"
#include "vlclient/map/OHI_UIOverlayBox.h"
#include "vlclient/map/OHI_UIOverlayMap.h"
#include "vlclient/map/OHI_UIOverlayText.h"
#include "vlclient/map/OverheadMap.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/SquadManager.h"

#include <cmath>
#include <cstdlib>

namespace {

namespace layers = MapLayerNames;

// The kind the mission script waits for when it waits for none.
constexpr int32_t kNoAwaitedRespawn = 7;
// The respawn kind of training, always offered, and the kinds a choice marks unavailable again.
constexpr int32_t kTrainingRespawnKind = 6;
// ChooseRespawnKind withdraws these three after each choice, whichever kind was picked. Kinds
// outside this list keep their availability until something else changes it.
constexpr int32_t kKindsClearedByChoice[] = {5, 4, 2};
// Kinds whose place is the nearest facility of the player's empire.
constexpr bool IsFacilityRespawnKind(int32_t kind)
{
    // RespawnAvatarOffline treats the bind point of these kinds as a place to search from, not as
    // the place to stand.
    return kind == 3 || kind == 4 || kind == 5;
}
// Above the spawn point, and a half turn of the third angle.
constexpr float kSpawnRaise = 0.2f;
constexpr int32_t kHalfTurn = 8192;
constexpr float kAvatarHealth = 100.0f;

// Waypoint slots 0 to 3 belong to the squad and slot 4 to the player alone, so the personal slot
// must stay equal to kSquadWaypointSlots or above it.
constexpr int32_t kPersonalWaypoint = 4;
constexpr int32_t kSquadWaypointSlots = 4;
// The rubber band shows once the pointer is this far (squared pixels) from the press.
constexpr float kBandStartSquared = 64.0f;
// The eraser's radius in pixels, made world units by the map's zoom.
constexpr float kEraseRadiusPixels = 20.0f;
// Text slots run from 0 to 15 on a continent; a slot number at or past this limit is refused
// before an editor opens.
constexpr int32_t kMaxTextSlots = 16;

void ShowModeWidget(UIWidget* widget, bool shown)
{
    if (widget != nullptr)
        widget->SetVisible(shown);
}

// Screen pixels as floats, ready for the hit tests and for ScreenToMap. It reads the mouse at the
// time of the call, not the position stored in a message.
OverlayPoint MousePoint()
{
    const UIPoint& mouse = UIManager::Instance().GetMouseLocation();
    return {float(mouse.x), float(mouse.y)};
}

// Splits a packed alpha-red-green-blue number into the widget colour, whose members are filled red
// first and alpha last. 0xFF204060 gives red 0x20, green 0x40, blue 0x60 and alpha 0xFF.
UIColor ModeArgb(uint32_t argb)
{
    return {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)};
}

// The inverse of ModeArgb. CloseEditBox uses it to turn the box's text colour back into a number
// that can be matched with a plan colour.
uint32_t EditBoxArgb(const UIColor& color)
{
    return uint32_t(color.a) << 24 | uint32_t(color.r) << 16 | uint32_t(color.g) << 8 | uint32_t(color.b);
}

} // namespace

// ---- Shared ----

int32_t& HUDOverheadMap::ActiveLayerMask()
{
    // Respawning has its own mask, so filters changed there leave the normal map's filters alone.
    // The reference is chosen from mModes at the moment of the call: set or clear the mode bits
    // before writing through it, and don't keep it across a mode change.
    return (mModes & (kModeRespawnSelection | kModeRespawnWait)) != 0 ? mRespawnLayerMask : mLayerMask;
}

// Zero means "not a continent", and the input handlers rely on that. A widget counts only while it
// is a direct child of the global page; the map window itself therefore gives zero and is handled
// apart.
int32_t HUDOverheadMap::ContinentOfWidget(UIWidget* widget) const
{
    if (widget == nullptr || mGlobalPage == nullptr || widget->GetParent() != mGlobalPage)
        return 0;
    const auto found = mContinentOfWidget.find(widget);
    return found != mContinentOfWidget.end() ? found->second : 0;
}

// Finds the topmost match the layer reports under the mouse, then filters it by name. A null name
// accepts whatever item was hit. When a name is given and the hit item carries another one, the
// result is null; the search does not go on to items beneath it.
OHI_UIOverlayObject* HUDOverheadMap::ItemUnderPointer(int32_t continent, int32_t layer, const char* name)
{
    OHI_UIOverlayLayer* found = GetOverlayLayer(continent, layer);
    if (found == nullptr)
        return nullptr;
    OHI_UIOverlayObject* item = found->FindItemAt(MousePoint(), true, OHI_UIOverlayObject::ClassName());
    if (item == nullptr || (name != nullptr && item->name != InternedName(name)))
        return nullptr;
    return item;
}

// The map window is paired with mMapWidget directly, while a continent's widget on the global page
// has to be resolved to its own map. Without a map the result is a default OverlayPoint, so
// callers check the widget before they trust the position.
OverlayPoint HUDOverheadMap::PointerMapPosition(UIWidget* widget)
{
    OverlayPoint out;
    OverheadMap* map = widget == mMapWindow ? mMapWidget : OverheadMap::FromWidget(widget);
    if (map != nullptr)
        map->ScreenToMap(MousePoint(), out);
    return out;
}

void HUDOverheadMap::DeselectAll()
{
    for (const auto& map : mAllMaps)
        map->DeselectDescendants(true, nullptr);
}

// Without a mission script the answer is kNoAwaitedRespawn, so an offline click on an ordinary
// respawn icon does not match and the avatar stays put.
int32_t HUDOverheadMap::GetAwaitedRespawnKind()
{
    MissionScript* script = MissionScript::Get();
    return script != nullptr ? script->allowedRespawnType : kNoAwaitedRespawn;
}

void HUDOverheadMap::SetAwaitedRespawnKind(int32_t kind)
{
    if (MissionScript* script = MissionScript::Get())
        script->allowedRespawnType = kind;
}

// ---- Drop pod ----

void HUDOverheadMap::EnterDropPodMode()
{
    if ((mModes & kModeDropPod) != 0)
        return;
    mModes |= kModeDropPod;
    SelectContinent(0);
    ShowModeWidget(mGlobalPage, true);
    ShowModeWidget(mMapWindow, false);
    RefreshLayers();
    // Switches the links filter on in the mask in use. The layers are refreshed again afterwards,
    // since the refresh above ran with the old mask.
    ActiveLayerMask() |= kFilterLinks;
    RefreshLayers();
    // A point left from an earlier drop must not count as a choice. GetDropSelection needs both
    // this flag and a continent, so clearing the flag is enough to withdraw the old pick.
    mDropPointChosen = false;
    RefreshLayers();
}

// The picked point is only a wish: the game answers with the landing spot, which may differ from
// it. On false the caller keeps its previous drop point.
bool HUDOverheadMap::FindDropLanding(int32_t continent, const OverlayPoint& picked, OverlayPoint& out)
{
    VorlaneGame* game = GetGame();
    return game != nullptr && game->FindDropPodLanding(continent, picked.x, picked.y, out.x, out.y);
}

void HUDOverheadMap::LeaveDropPodMode(bool closeMap)
{
    if ((mModes & kModeDropPod) == 0)
        return;
    mModes &= ~kModeDropPod;
    RefreshLayers();
    if (closeMap)
        CloseMapView();
}

// Works in two stages. On the global page a click selects a continent and a double click also
// opens its map; on that map a click picks the landing point. True means the message is used up,
// even when the pick was refused.
bool HUDOverheadMap::HandleDropPodInput(UIWidget* widget, const UIMessage& message)
{
    if (widget == nullptr)
        return false;
    const bool up = message.type == UIMessageLeftUp;
    if ((up || message.type == UIMessageLeftDoubleClick) && ContinentOfWidget(widget) != 0) {
        const int32_t continent = ContinentOfWidget(widget);
        // Another empire's sanctuary is never a drop target.
        if (IsSanctuaryZone(continent) && continent != GetEmpireSanctuaryZone(GetPlayerEmpire()))
            return true;
        SelectContinent(continent);
        if (!up)
            ShowContinentView();
        return true;
    }
    if (up && widget == mMapWindow) {
        OverlayPoint landing;
        // When no landing is found the click is still consumed, and an earlier point, its
        // continent and its marker stay as they were.
        if (FindDropLanding(mContinent, PointerMapPosition(widget), landing)) {
            mDropPoint = landing;
            mDropPointChosen = true;
            // Stored apart from mContinent because the player may look at another continent after
            // picking. The launch must still go to the one where the point was set.
            mDropContinent = mContinent;
            UpdateDropPodMarker();
            RefreshLayers();
        }
        return true;
    }
    return false;
}

// Codes fall into two groups. 1, 4, 5, 6 and 8 send the player back to the global page and forget
// the continent as well as the point; 2 and 3 drop just the point, so he can pick again on the map
// he is viewing. Other codes change nothing.
void HUDOverheadMap::OnDropPodLaunchResponse(int32_t code)
{
    switch (code) {
    case 1:
    case 4:
    case 5:
    case 6:
    case 8:
        SelectContinent(0);
        if (!IsGlobalView()) {
            ShowModeWidget(mGlobalPage, true);
            ShowModeWidget(mMapWindow, false);
            RefreshLayers();
        }
        // The continent refused the launch for good: it can no longer be picked.
        if (code == 8)
            if (const auto found = mWidgetOfContinent.find(mDropContinent); found != mWidgetOfContinent.end())
                found->second->SetEnabled(false);
        // Must come after the lookup for code 8, which needs the continent of the failed launch to
        // find the widget to disable.
        mDropContinent = 0;
        [[fallthrough]];
    case 2:
    case 3:
        mDropPointChosen = false;
        RefreshLayers();
        return;
    default:
        return;
    }
}

void HUDOverheadMap::LaunchDropPod()
{
    if (VorlaneGame* game = GetGame())
        game->OnDropPodLaunch();
}

// Gives 0, 0 while no point is chosen, which a caller can't tell from a real pick at the origin.
// GetDropSelection reports that difference through its return value and leaves its outputs
// untouched on false.
void HUDOverheadMap::GetDropLocation(float& x, float& y) const
{
    x = mDropPointChosen ? mDropPoint.x : 0.0f;
    y = mDropPointChosen ? mDropPoint.y : 0.0f;
}

bool HUDOverheadMap::GetDropSelection(int32_t& continent, float& x, float& y) const
{
    if (!mDropPointChosen || mDropContinent == 0)
        return false;
    continent = mDropContinent;
    x = mDropPoint.x;
    y = mDropPoint.y;
    return true;
}

// ---- Respawn ----

void HUDOverheadMap::EnterRespawnSelection(const Vector3d& position, int32_t empire)
{
    if ((mModes & kModeRespawnSelection) != 0)
        return;
    if ((mModes & kModeDropPod) != 0) {
        mModes &= ~kModeDropPod;
        RefreshLayers();
    }
    // The leave calls must run before mModes is zeroed. LeaveWarpgateSelection, for one, returns
    // at once when its bit is clear, and the controlled object would then stay half transparent.
    LeaveRespawnModes(false);
    LeaveWarpgateSelection(false);
    // Also ends modes that have no leave call here, such as waypoint placing. The mouse buttons
    // are forgotten too, so a drag begun before death does not carry on in the respawn map.
    mModes = 0;
    mLeftDown = mRightDown = false;
    DeselectAll();
    mStoredPosition = position;
    mStoredEmpire = empire;
    StartRespawnProgress(true);
    // From here on ActiveLayerMask returns the respawn mask, so the refreshes below work with the
    // respawn filters.
    mModes |= kModeRespawnSelection;
    const int32_t zone = GetPlayerZone();
    SelectContinent(zone);
    mZoomLevel = 0;
    if (mMapWidget != nullptr)
        mMapWidget->SetZoom(GetZoomScale(0));
    RefreshLayers();
    ShowModeWidget(mGlobalPage, false);
    ShowModeWidget(mMapWindow, true);
    RefreshLayers();
    RefreshRespawnPoints();
    RefreshLayers();
    // Centred on the place of death, as the map centres when it opens.
    SelectContinent(zone);
    CenterOn(GetPlayerMapPosition());
    ShowGlobalView(false);
    RefreshLayers();
    VorlaneGame* game = GetGame();
    // Training needs no click on an icon: its kind is chosen as soon as the map opens. This
    // records the choice without sending a spawn request, which is RequestRespawn's part.
    if (game != nullptr && game->IsTrainingMode())
        ChooseRespawnKind(kTrainingRespawnKind);
}

// Unlike EnterRespawnSelection this stores no place of death and offers no respawn points; it
// shows the player's zone while he waits. Entering from the selection mode is allowed and replaces
// it.
void HUDOverheadMap::EnterRespawnWait()
{
    if ((mModes & kModeRespawnWait) != 0)
        return;
    if ((mModes & kModeDropPod) != 0) {
        mModes &= ~kModeDropPod;
        RefreshLayers();
    }
    if ((mModes & (kModeRespawnSelection | kModeRespawnWait)) != 0) {
        mModes &= ~(kModeRespawnSelection | kModeRespawnWait);
        RefreshLayers();
    }
    LeaveWarpgateSelection(false);
    mModes = 0;
    mLeftDown = mRightDown = false;
    DeselectAll();
    StartRespawnProgress(false);
    mModes |= kModeRespawnWait;
    SelectContinent(GetPlayerZone());
    ShowModeWidget(mGlobalPage, false);
    ShowModeWidget(mMapWindow, true);
    RefreshLayers();
    RefreshLayers();
}

// Records the kind the player will respawn by, with 0 standing for no valid choice. The
// availability test has to precede the clearing loop: choosing an available 4 stores 4 and then
// withdraws 5, 4 and 2, so a second choice of 4 stores 0 unless the option was granted again in
// between.
void HUDOverheadMap::ChooseRespawnKind(int32_t kind)
{
    VorlaneGame* game = GetGame();
    if (game == nullptr)
        return;
    if (kind != kTrainingRespawnKind && !game->IsSpawnOptionAvailable(kind))
        kind = 0;
    game->SetChosenRespawnKind(kind);
    for (int32_t cleared : kKindsClearedByChoice)
        game->SetSpawnOption(cleared, false);
}

void HUDOverheadMap::RequestRespawn(int32_t kind)
{
    ChooseRespawnKind(kind);
    VorlaneGame* game = GetGame();
    // Offline there is no one to ask, so the choice is recorded and nothing is sent.
    // HandleRespawnInput moves the avatar itself in that case.
    if (game == nullptr || game->IsOffline())
        return;
    // Read back rather than taken from the argument, because ChooseRespawnKind may have turned an
    // unavailable kind into 0, and 0 must not be requested.
    const int32_t chosen = game->GetChosenRespawnKind();
    if (chosen != 0)
        game->RequestSpawn(chosen);
}

bool HUDOverheadMap::HandleRespawnInput(UIWidget* widget, const UIMessage& message)
{
    if (message.type != UIMessageLeftUp || widget == nullptr || widget != mMapWindow)
        return false;
    const OHI_UIOverlayObject* item =
        ItemUnderPointer(GetPlayerZone(), layers::kRespawn, layers::RespawnMarker().Text());
    if (item == nullptr)
        return true;
    // A respawn icon carries its kind as its id. It is copied before the request so that nothing
    // below depends on the icon still existing.
    const int32_t kind = item->id;
    RequestRespawn(kind);
    VorlaneGame* game = GetGame();
    // Offline the script decides which kind is allowed at this point of the mission. A click on
    // another icon records the choice but does not move the player.
    if (game != nullptr && game->IsOffline() && GetAwaitedRespawnKind() == kind)
        PlaceAvatarForRespawn(kind);
    return true;
}

void HUDOverheadMap::PlaceAvatarForRespawn(int32_t kind)
{
    VorlaneGame* game = GetGame();
    // The kind comes from an icon's id and is used to look up a bind point, so it has to lie in 0
    // to kBindKinds - 1.
    if (game == nullptr || kind < 0 || kind >= VorlaneGame::kBindKinds)
        return;
    RespawnAvatarOffline(game->GetBindPoint(kind).position, IsFacilityRespawnKind(kind));
    // Ends the script's wait, so a further click on the same icon no longer matches and does not
    // move the avatar a second time.
    SetAwaitedRespawnKind(kNoAwaitedRespawn);
}

// Moves the player without a server, then closes the map. For a facility kind he appears at the
// first spawn tube of his empire's building nearest to the given place; if the registry, the
// building or a tube is missing, he appears at the place itself and keeps his present orientation.
void HUDOverheadMap::RespawnAvatarOffline(const Vector3d& place, bool atFacility)
{
    VorlaneGame* game = GetGame();
    GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
    Vector3d position = place;
    EulerAngles16 orientation = player != nullptr ? player->mOrientation : EulerAngles16{};
    if (atFacility && game != nullptr) {
        GameObjectManager* objects = game->GetObjectManager();
        FacilityRegistry* registry = objects != nullptr ? objects->GetFacilityRegistry() : nullptr;
        const int32_t empire = GetPlayerEmpire();
        Building* facility =
            registry != nullptr ? registry->FindNearestBuilding(position, empire, false) : nullptr;
        const GameObject* spawn = facility != nullptr && !facility->GetSpawnTubes().empty()
                                      ? facility->GetSpawnTubes().front()
                                      : nullptr;
        if (spawn != nullptr) {
            position = spawn->mPosition;
            // Lifts him slightly off the tube's origin; the half turn below makes him face the
            // opposite way to the tube object.
            position.z += kSpawnRaise;
            orientation = spawn->mOrientation;
            orientation.z += kHalfTurn;
        }
    }
    if (player != nullptr) {
        // The soldier's body goes with him; left where he stood, it would pull him back.
        if (player->mClientObject != nullptr)
            player->mClientObject->MoveTo(position);
        else
            player->SetPosition(position);
        player->SetOrientation(orientation);
        // Health is restored only from exactly zero. A living player who is moved keeps the health
        // he has.
        if (player->mHealth == 0.0f)
            player->SetHealth(kAvatarHealth);
    }
    RefreshLayers();
    // Each leave call acts only while its mode bit is set, so they all come before the zeroing of
    // mModes. They get false because the map is closed once, at the end.
    LeaveDropPodMode(false);
    LeaveRespawnModes(false);
    LeaveWarpgateSelection(false);
    mModes = 0;
    mLeftDown = mRightDown = false;
    DeselectAll();
    CloseMapView();
}

void HUDOverheadMap::UpdateRespawnHover()
{
    if ((mModes & kModeRespawnSelection) == 0)
        return;
    OHI_UIOverlayLayer* layer = GetOverlayLayer(GetPlayerZone(), layers::kRespawn);
    if (layer == nullptr)
        return;
    // The highlight is rebuilt from nothing at each update: clear the whole layer, then mark the
    // icon under the mouse. An icon the pointer has left thus loses its mark without anyone
    // remembering it.
    layer->DeselectDescendants(true, nullptr);
    if (mMapWidget != nullptr && mMapWidget->IsHovered())
        if (OHI_UIOverlayObject* item =
                ItemUnderPointer(GetPlayerZone(), layers::kRespawn, layers::RespawnMarker().Text())) {
            item->SetSelected(true);
            item->SelectDescendants(false, nullptr);
        }
    // Runs even when no icon is hit, so the page hears of the pointer leaving an icon too.
    UpdateRespawnPageHover();
}

// ---- Warp gates ----

void HUDOverheadMap::LeaveWarpgateSelection(bool closeMap)
{
    if ((mModes & kModeWarpgate) == 0)
        return;
    VorlaneGame* game = GetGame();
    ClientGameObject* controlled = game != nullptr ? game->GetControlledObject() : nullptr;
    // The effect belongs to the root of whatever the player controls, which may be something other
    // than the controlled object itself. Either may be gone by now, and the mode is still left.
    if (ClientGameObject* root = controlled != nullptr ? controlled->GetRootClientObject() : nullptr)
        root->SetHalfOpacity(false);
    mModes &= ~kModeWarpgate;
    RefreshLayers();
    if (closeMap)
        CloseMapView();
}

bool HUDOverheadMap::HandleWarpgateInput(UIWidget* widget, const UIMessage& message)
{
    if (message.type != UIMessageLeftUp || widget == nullptr || widget != mMapWindow)
        return false;
    const OHI_UIOverlayObject* item =
        ItemUnderPointer(mContinent, layers::kWarpgate, layers::WarpgateMarker().Text());
    if (item == nullptr)
        return true;
    // The icon names its gate by map guid; the destination is the gate at the link's other end.
    ClientZoneDataManager* zones = GetZoneData();
    if (zones == nullptr)
        return true;
    // A link has no direction, so both ends are tried. With a link between zone 3, guid 12 and
    // zone 5, guid 7, a click on icon 12 in zone 3 leads to zone 5, guid 7, and a click on icon 7
    // in zone 5 leads back. The first link that matches ends the search.
    for (const auto& link : zones->GetWarpgateLinks()) {
        int32_t zone = 0, guid = 0;
        if (link->zoneA == mContinent && link->guidA == item->id) {
            zone = link->zoneB;
            guid = link->guidB;
        } else if (link->zoneB == mContinent && link->guidB == item->id) {
            zone = link->zoneA;
            guid = link->guidA;
        } else {
            continue;
        }
        const BuildingInformation* far = zones->FindBuilding(zone, guid);
        // An unknown building gives an empty name, and the request is still made with it.
        const std::string name = far != nullptr ? std::string(far->instanceName.Text()) : std::string();
        VorlaneGame* game = GetGame();
        // The mode and the map are closed here only when the request can't be made. After an
        // accepted request both stay as they are.
        if (game == nullptr || game->GetPlayerObject() == nullptr ||
            !game->RequestWarpgateTransfer(zone, name))
            LeaveWarpgateSelection(true);
        return true;
    }
    return true;
}

void HUDOverheadMap::UpdateWarpgateHover()
{
    if ((mModes & kModeWarpgate) == 0)
        return;
    OHI_UIOverlayLayer* layer = GetOverlayLayer(mContinent, layers::kWarpgate);
    if (layer == nullptr)
        return;
    layer->DeselectDescendants(true, nullptr);
    if (mMapWidget != nullptr && mMapWidget->IsHovered())
        if (OHI_UIOverlayObject* item =
                ItemUnderPointer(mContinent, layers::kWarpgate, layers::WarpgateMarker().Text())) {
            item->SetSelected(true);
            item->SelectDescendants(false, nullptr);
        }
}

// ---- Waypoints ----

void HUDOverheadMap::SetWaypointMode(bool on)
{
    if (on)
        mModes |= kModeWaypoints;
    else
        mModes &= ~kModeWaypoints;
}

bool HUDOverheadMap::HandleWaypointInput(UIWidget* widget, const UIMessage& message)
{
    if (message.type != UIMessageLeftUp || widget == nullptr)
        return false;
    int32_t continent = 0;
    if (widget == mMapWindow)
        continent = mContinent;
    else if (ContinentOfWidget(widget) != 0)
        continent = ContinentOfWidget(widget);
    else
        return false;
    SquadManager* squads = GetSquads();
    if (continent == 0 || squads == nullptr)
        return true;
    // Marks left by the hover during the press are removed before the release is acted on.
    squads->UnmarkWaypointIcons();
    const OHI_UIOverlayObject* personal = squads->GetPersonalWaypointIcon();
    const OHI_UIOverlayObject* item = ItemUnderPointer(continent, layers::kWaypoint, nullptr);
    // A hit on the personal waypoint, or on a part whose parent is that icon, is not a squad
    // waypoint and must not be cleared here. Such a click goes on to place a squad waypoint at the
    // same spot.
    if (item != nullptr && item != personal && (personal == nullptr || item->GetParent() != personal)) {
        squads->ClearWaypoint(item->id);
        return true;
    }
    int32_t slot = 0;
    // A free slot is preferred; otherwise the oldest waypoint makes room. With slots 0 to 3 taken
    // and 2 the oldest, slot 2 is cleared and used again for the new point.
    if (!squads->FindFreeSquadWaypointSlot(slot)) {
        if (!squads->FindOldestSquadWaypointSlot(slot))
            return true;
        squads->ClearWaypoint(slot);
    }
    if (slot < 0 || slot >= kSquadWaypointSlots)
        return true;
    const OverlayPoint at = PointerMapPosition(widget);
    squads->PlaceWaypoint(slot, continent, {at.x, at.y, 0.0f});
    return true;
}

// A right click on the existing personal icon removes it; a right click elsewhere moves it there.
// Unlike squad waypoints this one goes through the local calls and always uses the one slot, so no
// search for a free slot is needed.
bool HUDOverheadMap::HandlePersonalWaypoint(UIWidget* widget, const UIMessage& message)
{
    if (message.type != UIMessageRightUp || widget == nullptr)
        return false;
    int32_t continent = 0;
    if (widget == mMapWindow)
        continent = mContinent;
    else if (ContinentOfWidget(widget) != 0)
        continent = ContinentOfWidget(widget);
    else
        return false;
    SquadManager* squads = GetSquads();
    if (continent == 0 || squads == nullptr)
        return true;
    OHI_UIOverlayObject* personal = squads->GetPersonalWaypointIcon();
    float distance = 0.0f;
    if (personal != nullptr) {
        personal->SetSelected(false);
        // An icon without a parent is attached to no layer, so its hit test would mean nothing;
        // the click then simply sets the waypoint.
        if (personal->GetParent() != nullptr && personal->HitTestAt(MousePoint(), distance)) {
            squads->RemoveLocalWaypoint(kPersonalWaypoint);
            return true;
        }
    }
    const OverlayPoint at = PointerMapPosition(widget);
    squads->SetLocalWaypoint(kPersonalWaypoint, {at.x, at.y, 0.0f}, continent);
    return true;
}

void HUDOverheadMap::UpdateWaypointHover()
{
    if ((mModes & kModeWaypoints) == 0 || !mLeftDown)
        return;
    SquadManager* squads = GetSquads();
    if (squads == nullptr)
        return;
    squads->UnmarkWaypointIcons();
    OHI_UIOverlayObject* item = ItemUnderPointer(GetPlayerZone(), layers::kWaypoint, nullptr);
    if (item != nullptr && item != squads->GetPersonalWaypointIcon())
        item->SetSelected(true);
}

// ---- Commander selection ----

void HUDOverheadMap::CreateSelectionBox()
{
    // The box is made once without a parent. The map it is added to during a drag borrows it,
    // while mSelectionBox stays the owner, so it must be taken off its parent again and not
    // deleted through it.
    mSelectionBox = std::make_unique<OHI_UIOverlayBox>(nullptr, false);
    OHI_UIOverlayBox& box = *mSelectionBox;
    box.SetShown(false);
    box.hasShadow = true;
    Engine3d* engine = Engine3d::Get();
    box.fillMaterial = box.borderMaterial =
        engine != nullptr ? engine->LocateMaterial(InternedName("ui_null")) : nullptr;
    box.borderPlacement = 2;
    box.borderWidth = 1.0f;
    box.outerColor = box.innerColor = 0xFFFFFFFFu;
    box.fillColor = 0x40004040u;
}

bool HUDOverheadMap::HandleCommanderInput(UIWidget* widget, const UIMessage& message)
{
    // Both conditions are needed: a command rank above 1 and leadership of the squad. Otherwise
    // false lets other handlers have the message.
    if (mPlayer == nullptr || GetPlayerCommandRank() <= 1 || widget == nullptr)
        return false;
    SquadManager* squads = GetSquads();
    if (squads == nullptr || !squads->IsLocalPlayerLeader())
        return false;
    if (message.type != UIMessageLeftDown && message.type != UIMessageLeftUp)
        return false;
    int32_t continent = 0;
    OverheadMap* mapWidget = nullptr;
    if (widget == mMapWindow) {
        continent = mContinent;
        mapWidget = mMapWidget;
    } else if (ContinentOfWidget(widget) != 0) {
        continent = ContinentOfWidget(widget);
        mapWidget = OverheadMap::FromWidget(widget);
    } else {
        return false;
    }
    if (mSelectionBox == nullptr || mapWidget == nullptr)
        return true;
    OHI_UIOverlayBox& box = *mSelectionBox;
    // The press attaches the box hidden, with both corners at the pointer. UpdateSelectionBox
    // moves the second corner and shows the box once the drag is long enough; the release below
    // then reads whether it was shown to tell a drag from a click.
    if (message.type == UIMessageLeftDown) {
        if (OHI_UIOverlayMap* map = mapWidget->GetOverlayMap())
            map->AddChild(&box);
        box.SetShown(false);
        OverlayPoint at;
        mapWidget->ScreenToMap(MousePoint(), at);
        box.corner0 = box.corner1 = at;
        return true;
    }
    // With Control held the earlier selection is kept, so a drag adds to it and a click toggles
    // one icon.
    if (!message.IsControlDown())
        squads->UnmarkMemberIcons();
    OHI_UIOverlayLayer* squadLayer = GetOverlayLayer(continent, layers::kSquad);
    if (box.GetParent() != nullptr && box.IsShown()) {
        if (squadLayer != nullptr) {
            OverlayPoint a, b;
            // Corners are kept in map coordinates, so they stay on the terrain if the map moves
            // during the drag, but the layer is searched in screen pixels. A drag may go in any
            // direction, hence the sorting: from (300, 200) to (100, 250) becomes the rectangle
            // 100, 200, 300, 250. The conversion needs the box still attached to its map.
            box.WorldToScreen(box.corner0, a);
            box.WorldToScreen(box.corner1, b);
            std::vector<OHI_UIOverlayObject*> found;
            squadLayer->CollectItemsInRect(
                {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}, found, true,
                OHI_UIOverlayObject::ClassName());
            for (OHI_UIOverlayObject* item : found)
                if (item != squadLayer)
                    item->SetSelected(true);
        }
    } else if (OHI_UIOverlayObject* item = ItemUnderPointer(continent, layers::kSquad, nullptr)) {
        item->SetSelected(!item->IsSelected());
    }
    if (box.GetParent() != nullptr)
        box.GetParent()->RemoveChild(&box);
    box.SetShown(false);
    return true;
}

void HUDOverheadMap::UpdateSelectionBox(uint32_t /*now*/)
{
    if (mSelectionBox == nullptr)
        return;
    OHI_UIOverlayBox& box = *mSelectionBox;
    // Ends the band when the button is up or the global page is shown, also in cases where no
    // release reached HandleCommanderInput.
    if (!mLeftDown || IsGlobalView()) {
        if (box.GetParent() != nullptr)
            box.GetParent()->RemoveChild(&box);
        box.SetShown(false);
        return;
    }
    if (box.GetParent() == nullptr || mMapWidget == nullptr)
        return;
    OverlayPoint at;
    mMapWidget->ScreenToMap(MousePoint(), at);
    box.corner1 = at;
    OverlayPoint start;
    box.WorldToScreen(box.corner0, start);
    const OverlayPoint mouse = MousePoint();
    const float dx = mouse.x - start.x, dy = mouse.y - start.y;
    // The limit is 8 pixels: a move of 6 across and 6 down gives 72 and shows the box, 5 and 5
    // gives 50 and does not. Once shown it stays shown, even if the pointer returns to the start.
    if (dx * dx + dy * dy >= kBandStartSquared)
        box.SetShown(true);
}

// ---- Battle plans ----

bool HUDOverheadMap::CanDrawBattlePlans()
{
    BattlePlanManager* plans = GetBattlePlans();
    return plans != nullptr && plans->CanEdit() && !IsGlobalView() && mContinent != 0 &&
           mMapWidget != nullptr && mMapWidget->IsVisible();
}

// Zero stands for the global page, where no single continent's plan is open.
int32_t HUDOverheadMap::BattlePlanContinent()
{
    return IsGlobalView() ? 0 : mContinent;
}

// Tool 1 draws lines, tool 2 erases and tool 3 places or edits texts. For the first two this
// handler only starts the stroke; UpdateBattlePlanStroke feeds it and ends it when the button is
// up.
bool HUDOverheadMap::HandleBattlePlanInput(UIWidget* widget, const UIMessage& message)
{
    if (!CanDrawBattlePlans())
        return false;
    BattlePlanManager* plans = GetBattlePlans();
    if (message.type != UIMessageLeftDown && message.type != UIMessageLeftUp) {
        if ((message.type == UIMessageCharacter || message.type == UIMessageKeyDown) &&
            (message.key == UIMessage::Enter || message.key == UIMessage::Escape)) {
            if (!mEditBoxOpen)
                return false;
            // Enter keeps the text and Escape discards the edit. Both keys are left to others
            // while no editor is open.
            CloseEditBox(message.key == UIMessage::Enter);
            return true;
        }
        return false;
    }
    const int32_t continent = BattlePlanContinent();
    switch (plans->GetTool()) {
    case 1:
    case 2: {
        if (widget != mMapWindow)
            return false;
        if (message.type == UIMessageLeftDown) {
            const bool drawing = plans->GetTool() == 1;
            if (drawing)
                plans->BeginLine(continent);
            else
                plans->BeginErase(continent);
            // Index 0 is the line stroke and index 1 the eraser. They are separate because only a
            // line has to be ended with the plan manager.
            mStrokeActive[drawing ? 0 : 1] = true;
        }
        return true;
    }
    case 3: {
        if (mEditBox == nullptr)
            return false;
        if (widget == mEditBox && message.type == UIMessageLeftDown) {
            SetEditBoxInput(true);
            return true;
        }
        if (widget != mMapWindow)
            return false;
        if (message.type != UIMessageLeftUp)
            return true;
        // An editor still open is committed first. CloseEditBox writes to the slot, position and
        // continent stored below, so overwriting these beforehand would save the old text under
        // the new label.
        if (mEditBoxOpen)
            CloseEditBox(true);
        if (OHI_UIOverlayText* label = plans->FindTextAt(continent, MousePoint()); label != nullptr) {
            mEditSlot = uint8_t(label->id);
            mEditPosition = label->GetPosition();
            mEditContinent = continent;
            mEditBox->SetLocalText(label->text);
            SetEditBoxColor(label->GetColor());
            // The label is hidden while the box stands in its place. CloseEditBox shows it again
            // if the edit is cancelled.
            label->SetShown(false);
        } else {
            uint8_t slot = 0;
            // With no free slot the click is consumed and no editor opens.
            if (!plans->FindFreeTextSlot(continent, slot) || slot >= kMaxTextSlots)
                return true;
            mEditSlot = slot;
            mEditPosition = PointerMapPosition(widget);
            mEditContinent = continent;
            mEditBox->SetLocalText(UIString());
            SetEditBoxColor(BattlePlanManager::GetColor(plans->GetColorIndex()));
        }
        mEditBoxOpen = true;
        mEditBox->SetVisible(true);
        mEditBox->SetEnabled(true);
        mEditBox->SetGetsInput(true);
        mEditBox->SetMinimumSize({1, 16});
        mEditBox->SetProperty("MaxLength", u"64");
        mEditBox->SetProperty("MaxLines", u"1");
        PlaceEditBox();
        mEditBox->MoveCaretToEnd();
        mEditBox->SetSelection(0, int32_t(mEditBox->GetLocalText().size()));
        if (auto* parent = dynamic_cast<UIWidget*>(mEditBox->GetParent()))
            parent->SetFocus();
        mEditBox->SetFocus();
        return true;
    }
    default:
        return false;
    }
}

void HUDOverheadMap::UpdateBattlePlanStroke(uint32_t /*now*/)
{
    BattlePlanManager* plans = GetBattlePlans();
    if (plans == nullptr)
        return;
    const bool allowed = CanDrawBattlePlans();
    const int32_t continent = BattlePlanContinent();
    // Ends whichever stroke is running. The eraser needs no closing call, so its flag is simply
    // dropped.
    const auto endStroke = [&] {
        if (mStrokeActive[0])
            plans->EndLine(continent);
        mStrokeActive[0] = mStrokeActive[1] = false;
    };
    if (allowed && mLeftDown && (mStrokeActive[0] || mStrokeActive[1])) {
        OHI_UIOverlayMap* map = mMapWidget->GetOverlayMap();
        if (map != nullptr) {
            OverlayPoint at;
            mMapWidget->ScreenToMap(MousePoint(), at);
            // Tool and flag must agree. If the tool changes in mid-stroke, nothing is added until
            // the button is released and the stroke ends.
            if (plans->GetTool() == 1 && mStrokeActive[0])
                plans->AddLinePoint(continent, at);
            else if (plans->GetTool() == 2 && mStrokeActive[1])
                plans->ErasePoint(continent, at, kEraseRadiusPixels * map->GetZoom());
        } else {
            endStroke();
        }
    } else if (mStrokeActive[0] || mStrokeActive[1]) {
        endStroke();
    }
    // The editor is re-placed at each update, so it follows its map position as the map scrolls or
    // zooms. When the tool, the permission or the input focus is lost it is closed with a commit,
    // which keeps the text typed so far.
    if (allowed && plans->GetTool() == 3 && mEditBoxHasInput)
        PlaceEditBox();
    else
        CloseEditBox(true);
}

void HUDOverheadMap::PlaceEditBox()
{
    if (!mEditBoxOpen || mEditBox == nullptr || mMapWidget == nullptr)
        return;
    OHI_UIOverlayMap* map = mMapWidget->GetOverlayMap();
    if (map == nullptr)
        return;
    OverlayPoint screen;
    map->WorldToScreen(mEditPosition, screen);
    const UIPoint size = mEditBox->GetSize();
    // The box's parent sits somewhere on the screen: its rectangle is given in the parent's pixels.
    UIPoint origin{0, 0};
    if (auto* parent = dynamic_cast<UIWidget*>(mEditBox->GetParent()))
        origin = parent->GetWorldLocation();
    // Centres the box on the map position. With the point at (500, 300) on screen, a box of 100 by
    // 16 and a parent at (20, 10), left is 450 - 20 = 430 and top is 292 - 10 = 282.
    const int32_t left = int32_t(std::lround(screen.x - float(size.x) / 2.0f)) - origin.x;
    const int32_t top = int32_t(std::lround(screen.y - float(size.y) / 2.0f)) - origin.y;
    mEditBox->SetRect({left, top, left + size.x, top + size.y});
    mEditBox->SetVisible(true);
}

// Writes to the continent and slot stored when the editor opened, not to those now on view, so
// switching continents doesn't misplace the text. Calling it with no editor open touches no plan
// and just resets the flags.
void HUDOverheadMap::CloseEditBox(bool commit)
{
    if (mEditBox == nullptr)
        return;
    if (mEditBoxOpen) {
        BattlePlanManager* plans = GetBattlePlans();
        if (plans != nullptr) {
            if (commit) {
                const UIString text = mEditBox->GetLocalText();
                // Committing an empty text deletes the label; this is how an existing text is
                // removed through the editor.
                if (text.empty())
                    plans->RemoveText(mEditContinent, mEditSlot);
                else
                    plans->AddText(
                        mEditContinent, mEditPosition,
                        BattlePlanManager::ClosestColorIndex(EditBoxArgb(mEditBox->GetTextColor())),
                        mEditSlot, text);
            } else if (OHI_UIOverlayText* label = plans->GetTextItem(mEditContinent, mEditSlot)) {
                label->SetShown(true);
            }
        }
        if (mEditBox->IsVisible()) {
            // Has to run while mEditBoxOpen is still true, because SetEditBoxInput does nothing
            // otherwise and the keyboard would stay captured after the box is gone.
            SetEditBoxInput(false);
            if (auto* parent = dynamic_cast<UIWidget*>(mEditBox->GetParent()))
                parent->SetFocus();
            mEditBox->SetVisible(false);
        }
    }
    mEditBoxOpen = false;
    mEditBoxHasInput = false;
}

// The page and the UI each have to be told who gets the keys, so both are switched together, and
// mEditBoxHasInput records the state for UpdateBattlePlanStroke.
void HUDOverheadMap::SetEditBoxInput(bool on)
{
    if (mEditBox == nullptr || !mEditBoxOpen)
        return;
    if (UIPage* hudPage = mPage)
        hudPage->SetProperty("WantsInput", on ? u"True" : u"False");
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(on);
    mEditBoxHasInput = on;
}

void HUDOverheadMap::SetEditBoxColor(uint32_t argb)
{
    if (mEditBox == nullptr)
        return;
    // The text is always drawn opaque, whatever alpha the plan colour has. The same opaque value
    // is used for the comparisons, so alpha does not tilt them.
    const uint32_t color = argb | 0xFF000000u;
    mEditBox->SetTextColor(ModeArgb(color));
    const bool nearerBlack = BattlePlanManager::ColorDistance(color, 0xFF000000u) <
                             BattlePlanManager::ColorDistance(color, 0xFFFFFFFFu);
    // The selection takes the extreme farther from the text colour so that selected text stays
    // readable: dark blue text gets a white selection, pale yellow a black one. A tie gives black.
    mEditBox->SetSelectionColor(ModeArgb(nearerBlack ? 0xFFFFFFFFu : 0xFF000000u));
    mEditBox->SetCaretColor(ModeArgb(0xFFFFFFFFu));
}
