// The HUD's full-screen overhead map window: the continent view and the global view, zoom and edge
// scrolling, the interaction mode bits, the layer filter masks, and the window's events and weather.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/model/GameObjectObserver.h"
#include "vlclient/hud/HUDWindow.h"
#include "vlclient/map/MapItemOwner.h"
#include "vlclient/map/MapTemplates.h"
#include "vlclient/map/OverlayGeometry.h"

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

class BattlePlanManager;
class HUDBattlePlanToolbar;
class HUDCommanderToolbar;
class HUDDropPodToolbar;
class HUDMapFilterToolbar;
class HUDMapLegend;
class HUDMapNavigationToolbar;
class HUDRespawnPointPage;
class HUDRespawnProgressPage;
struct UIMessage;
class ClientAvatar;
class ClientZoneDataManager;
class GameObject;
class OHI_UIOverlayBox;
class OHI_UIOverlayImage;
class OHI_UIOverlayLayer;
class OHI_UIOverlayMap;
class OHI_UIOverlayObject;
class OverheadMap;
class SquadManager;
class UIButton;
class UIImage;
class UIImageStyle;
class UIPolyLine;
class UIText;
class UITextbox;
class VorlaneGame;
class WeatherOverlay;

// The window reaches the game controller, the squad manager and the battle-plan manager when it needs them
// and holds none of them. The player's object is observed from the map's opening (and from every change of
// the controlled object) until it is deleted, so the window never keeps a pointer to a freed object.
class HUDOverheadMap : public HUDWindow, public GameObjectObserver {
public:
    // Mode bits of mModes.
    enum MapMode : int32_t {
        kModeDropPod = 0x01,
        kModeRespawnSelection = 0x02,
        kModeRespawnWait = 0x04,
        kModeCommander = 0x08,
        kModeWaypoints = 0x10,
        kModeWarpgate = 0x40,
    };
    // Bits of the layer filter masks: each an optional group of layers.
    enum LayerFilterMask : int32_t {
        kFilterResourceTexts = 0x1,
        kFilterLinks = 0x2,
        kFilterStateTexts = 0x4,
        kFilterEquipment = 0x8,
        kFilterHotSpots = 0x10,
        kFilterSquad = 0x20,
        kFilterNames = 0x40,
        kFilterWaypoints = 0x80,
        kFilterWeather = 0x100,
        kFilterFriendlyCommand = 0x200,
        kFilterEnemyCommand = 0x400,
        kFilterDropPod = 0x800,
        kFilterBattlePlans = 0x1000,
    };
    static constexpr int32_t kMaxZoomLevel = 7;
    // The edge-scroll step, in milliseconds.
    static constexpr int32_t kScrollStep = 16;

    HUDOverheadMap();
    ~HUDOverheadMap() override;

    // HUDWindow.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    // The battle-plan text editor follows its text and takes or gives back the keyboard with its focus.
    void OnTextboxChanged(UIWidget* widget) override;
    void OnTextboxFocusChanged(UIWidget* widget) override;
    void OnTextboxFocusChanging(UIWidget* widget) override;
    bool Attach(UIPage* page) override;
    void Detach() override;
    // Every frame while the map page is visible, with the timer's milliseconds.
    virtual void Update(uint32_t now);

    // GameObjectObserver: the controlled object changing (0), and the player's health (16), deletion (22),
    // respawn information (59, 116, 150) and command experience (65).
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    // Views and zoom.
    virtual bool IsGlobalView();
    virtual void ShowGlobalView(bool global);
    // Refused while drop-pod mode has no continent and in the respawn modes.
    virtual void ToggleGlobalView();
    // The level is stored as given; callers keep it within 0..7.
    virtual void SetZoomLevel(int32_t level);
    int32_t GetZoomLevel() const { return mZoomLevel; }
    // World units per pixel at a level: the fit of the shown map at 0, a 24th of it at 7.
    float GetZoomScale(int32_t level);
    virtual void CenterOnPlayer();
    // Visits the waypoints in the order 4, 0, 1, 2, 3, 5 ... 11 from where the last visit stopped
    // (HUDOverheadMapWaypoints.cpp).
    void CenterOnNextWaypoint();
    void SelectContinent(int32_t continent);
    // The player's position, or the stored one without a player object, reduced on a wrapping map.
    OverlayPoint GetPlayerMapPosition();
    int32_t GetContinent() const { return mContinent; }
    int32_t GetModes() const { return mModes; }

    // Layer filters. The active mask is the respawn one while mode 0x02 or 0x04 is on.
    bool IsLayerFilterOn(int32_t bit);
    int32_t GetActiveLayerMask();
    // Flips the bits in the active mask and refreshes the layers; callers check the matching CanFilter first.
    virtual void ToggleLayerFilter(int32_t bit);
    bool CanFilterContinentLayers();
    bool CanFilterEquipment();
    bool CanFilterWeather();
    virtual bool CanFilterBattlePlans();
    bool CanFilterFriendlyCommand();
    bool CanFilterEnemyCommand();
    bool CanUseCommandCapability1();
    virtual void SetBattlePlansShown(bool shown);
    bool CanUseMapTools();
    bool IsDropPointReady();
    bool IsDropPointChosen() const { return mDropPointChosen; }
    // The layer filter mask the tool pages change: the respawn one while mode 0x02 or 0x04 is on.
    int32_t& ActiveLayerMask();

    // ---- Interaction modes (HUDOverheadMapModes.cpp) ----
    // Drop pod: the global view to pick a continent, a click on its map for the landing point, and the
    // server's answer to the launch.
    virtual void EnterDropPodMode();
    void LeaveDropPodMode(bool closeMap);
    virtual void OnDropPodLaunchResponse(int32_t code);
    // The chosen drop point (x, y); 0, 0 until one is chosen.
    virtual void GetDropLocation(float& x, float& y) const;
    // The launch bar's press: the game controller launches at the chosen drop point.
    virtual void LaunchDropPod();
    // The chosen drop continent and point; false while none is chosen.
    bool GetDropSelection(int32_t& continent, float& x, float& y) const;
    // Respawn: the selection at a place of death for an empire, the countdown after the server accepted,
    // both left (closing the map with closeMap), and the kind the player picked.
    virtual void EnterRespawnSelection(const Vector3d& position, int32_t empire);
    void EnterRespawnWait();
    void LeaveRespawnModes(bool closeMap);
    void ChooseRespawnKind(int32_t kind);
    // A click on a respawn marker: its kind is chosen and, online, the server is asked to respawn the player
    // there (nothing is asked for a kind the game does not offer).
    void RequestRespawn(int32_t kind);
    // The offline game respawns the player itself: at the spawn point of his empire's facility nearest the
    // place (0.2 above it, turned half a turn) when atFacility and there is one, else at the place; a dead
    // avatar gets its health back, the map leaves its modes and the full-screen map closes.
    void RespawnAvatarOffline(const Vector3d& place, bool atFacility);
    // The respawn progress page's countdown, in milliseconds.
    void SetRespawnProgressTotal(int32_t total);
    void SetRespawnProgressRemaining(int32_t remaining);
    // Warp gate: the game controller sets the mode; this ends it (the vehicle leaves its warp hold).
    void LeaveWarpgateSelection(bool closeMap);
    void SetWarpgateSelection() { mModes |= kModeWarpgate; }
    // The squad waypoint placing of the commander's tool page.
    void SetWaypointMode(bool on);
    void DeselectAll();
    // The in-place editor of battle-plan texts.
    void PlaceEditBox();
    void CloseEditBox(bool commit);
    void SetEditBoxInput(bool on);
    void SetEditBoxColor(uint32_t argb);
    bool IsEditBoxOpen() const { return mEditBoxOpen; }
    // ---- end of interaction modes ----

    // Continent locks: enables the continents the player may enter from a station vehicle.
    void UpdateContinentAccess();
    virtual void OnContinentLockChanged(int32_t zone, int32_t empire);
    // The colour of a continental lock or a warp-gate link's owner: red, blue and magenta for empires 0 to
    // 2, the neutral colour for other empires, white for -1 (none).
    static uint32_t GetLockColor(int32_t empire);
    static constexpr uint32_t kNeutralColor = 0xFFBFFF73u;

    // Weather from the world server, forwarded unchanged to the weather overlay when there is one.
    virtual int32_t SetCloudLocation(float x, float y);
    virtual void SetCloudVelocity(float x, float y);
    virtual void AddStorm(float x, float y, float intensity, float radius);
    virtual void ClearStorms();
    virtual void RefreshMapStorms();

    // The player's experience event of opening the map: by the warp-gate, drop-pod or plain map mode.
    int32_t TriggerExperienceEvent();

    // The zone data the window asks for locks and links (null: none).
    void SetZoneData(ClientZoneDataManager* zoneData) { mZoneData = zoneData; }

    // Whether a rank (0..5) has a command capability: 0 (enemy command items) above rank 1.
    static bool HasCommandCapability(int32_t capability, uint32_t rank);

    // ---- Layers, templates and markers (HUDOverheadMapLayers.cpp) ----
    // Layer lookup: a continent's map is its own, else the default map; null for no such layer or index.
    virtual OHI_UIOverlayLayer* GetOverlayLayer(int32_t continent, int32_t index);
    OHI_UIOverlayLayer* GetBuildingItemLayer(int32_t continent, int32_t index, bool tower);
    OHI_UIOverlayLayer* GetBuildingTextLayer(int32_t continent, int32_t index, bool tower);
    OHI_UIOverlayLayer* GetCommandLayer(int32_t continent, int32_t index);
    OHI_UIOverlayLayer* GetEquipmentLayer(int32_t continent, int32_t index);
    OHI_UIOverlayLayer* GetWarpgateLayer(int32_t continent, int32_t index);
    OHI_UIOverlayMap* GetContinentMap(int32_t continent);
    void SetLayerShown(OHI_UIOverlayMap* map, int32_t index, bool shown);
    void SetLayerShownOnAllMaps(int32_t index, bool shown);
    void SetBuildingItemShown(OHI_UIOverlayMap* map, int32_t index, bool shown);
    void SetBuildingTextShown(OHI_UIOverlayMap* map, int32_t index, bool shown);
    void SetWarpgateItemShown(OHI_UIOverlayMap* map, int32_t index, bool shown);
    void SetWarpgateItemShownOnAllMaps(int32_t index, bool shown);
    void SetCommandItemShownOnAllMaps(int32_t index, bool shown);
    void BuildContinentMaps(UIPage* global);
    void ClearContinentMaps();
    void BindContinentLabels(UIPage* global);
    void BuildContinentLinks(UIPage* global);
    void BindTemplates(UIPage* templates);
    void BindBuildingImages(UIPage* buildings);
    void ClearTemplates();
    void LoadContinentMap(int32_t continent);
    // Title, layer visibility, scroll page, weather, tool pages and close button after a change.
    virtual void RefreshLayers();
    void RefreshRespawnLayer();
    void RefreshWarpgateLayer();
    void RefreshRespawnPoints();
    void AddRespawnMarker(int32_t continent, const Vector3d& position, int32_t kind);
    void UpdatePlayerMarker();
    void UpdateDropPodMarker();
    bool GetGlobalMapPoint(int32_t continent, const Vector3d& position, OverlayPoint& out);
    // The hot-spot marker picture, or null.
    virtual UIImageStyle* GetHotSpotImage();
    const MapTemplates& GetTemplates() const { return mTemplates; }
    // The empire links are coloured for: the player's, else the stored one (-1: none).
    int32_t GetViewerEmpire() { return GetPlayerEmpire(); }
    // Facility records and link lines that keep pointers to items of the layers: ClearContinentMaps has them
    // forget the items before the maps go.
    void RegisterItemOwner(MapItemOwner* owner) { mItemOwners.insert(owner); }
    void UnregisterItemOwner(MapItemOwner* owner) { mItemOwners.erase(owner); }
    // ---- end of layers, templates and markers ----

    // The game controller and the battle-plan manager as the window reaches them (null: none).
    VorlaneGame* GetGameController() { return GetGame(); }
    virtual BattlePlanManager* GetBattlePlans();

protected:
    // The services the window reaches; tests give their own.
    virtual VorlaneGame* GetGame();
    // The zone the player is in (the game controller's current zone); 0 without a game.
    virtual int32_t GetPlayerZone();
    virtual SquadManager* GetSquads();
    // The client avatar of the player, whose experience events the map raises; null while there is none.
    virtual ClientAvatar* GetPlayerAvatar();
    ClientZoneDataManager* GetZoneData() const { return mZoneData; }
    // The player's empire, else the stored one (-1: none).
    int32_t GetPlayerEmpire();
    // The player's command rank (0..5); 0 without a player object.
    uint32_t GetPlayerCommandRank();
    // The UI controller hides the full-screen map when it shows it.
    void CloseMapView();
    void CenterOn(const OverlayPoint& position);
    // One edge-scroll step: the arrows lit about the one under the pointer, the map moved near an edge.
    void EdgeScrollStep();
    // The mouse wheel's zoom and the global page's continent clicks; never reports the message handled.
    bool HandleMapNavigation(UIWidget* widget, const UIMessage& message);
    void ObservePlayer(GameObject* player);
    void StopObservingPlayer();
    // After the player's object changed, came back to life or went away: the respawn modes end.
    void PlayerChanged();
    // The map page is opened: the player's continent centred on the player.
    void OpenMap();
    void CenterOnPlayerOrDropPoint();
    void ShowContinentView();
    void MoveChatPage(bool underMap);
    // While the right button is held: the item under the pointer in the personal waypoint's marker is the one
    // highlighted (HUDOverheadMapWaypoints.cpp).
    void HighlightPersonalWaypoint();

    // ---- Interaction modes (HUDOverheadMapModes.cpp) ----
    // Each reports whether it handled the message; OnMessage tries them in this order.
    bool HandleDropPodInput(UIWidget* widget, const UIMessage& message);
    bool HandleRespawnInput(UIWidget* widget, const UIMessage& message);
    bool HandleWarpgateInput(UIWidget* widget, const UIMessage& message);
    bool HandleBattlePlanInput(UIWidget* widget, const UIMessage& message);
    bool HandleWaypointInput(UIWidget* widget, const UIMessage& message);
    bool HandleCommanderInput(UIWidget* widget, const UIMessage& message);
    bool HandlePersonalWaypoint(UIWidget* widget, const UIMessage& message);
    // Every frame, from Update.
    void UpdateRespawnHover();
    void UpdateWarpgateHover();
    void UpdateWaypointHover();
    void UpdateBattlePlanStroke(uint32_t now);
    void UpdateSelectionBox(uint32_t now);
    void CreateSelectionBox();
    // The offline game places the avatar itself at the respawn point the mission waits for.
    void PlaceAvatarForRespawn(int32_t kind);
    // The continent of a global-page continent widget; 0 for any other widget.
    int32_t ContinentOfWidget(UIWidget* widget) const;
    // The item of a name under the pointer in a layer of a continent's map (null: none).
    OHI_UIOverlayObject* ItemUnderPointer(int32_t continent, int32_t layer, const char* name);
    // The pointer's map position over a map widget.
    OverlayPoint PointerMapPosition(UIWidget* widget);
    bool CanDrawBattlePlans();
    int32_t BattlePlanContinent();
    // The game controller's landing point near a picked point of a continent (false: none; it told the
    // player why).
    virtual bool FindDropLanding(int32_t continent, const OverlayPoint& picked, OverlayPoint& out);
    // Mission script: the awaited respawn kind of the running offline mission (7: none awaited).
    virtual int32_t GetAwaitedRespawnKind();
    virtual void SetAwaitedRespawnKind(int32_t kind);
    // The tool and respawn pages: made and bound in Attach, refreshed with the layers, updated every frame.
    void CreateToolPages(UIPage* page);
    void CreateRespawnPages();
    void DestroyToolPages();
    void DestroyRespawnPages();
    void RefreshToolPages();
    void RefreshRespawnPages();
    void UpdateToolPages(uint32_t now);
    void UpdateRespawnPageHover();
    // The sanctuary's zone and map, and the other respawn zone with its map, for the two respawn pages.
    void SetRespawnPageZones(int32_t sanctuary, int32_t other, OHI_UIOverlayMap* otherMap);
    // The respawn progress page in its selection (release) form or its countdown form.
    void StartRespawnProgress(bool selection);
    // ---- end of interaction modes ----

    // The page and its controls.
    UIButton* mCloseButton = nullptr;
    UIButton* mHelpButton = nullptr;
    UIText* mTitleText = nullptr;
    // The in-place editor of battle-plan texts and the text being edited.
    UITextbox* mEditBox = nullptr;
    bool mEditBoxOpen = false;
    bool mEditBoxHasInput = false;
    uint8_t mEditSlot = 255;
    OverlayPoint mEditPosition;
    int32_t mEditContinent = 0;

    // The global view: a continent widget per continent, its label, and the warp-gate links between them.
    UIPage* mGlobalPage = nullptr;
    UIPage* mGlobalLabels = nullptr;
    std::map<UIWidget*, int32_t> mContinentOfWidget;
    std::map<int32_t, UIWidget*> mWidgetOfContinent;
    std::map<int32_t, UIText*> mLabelOfContinent;
    std::map<UIPolyLine*, std::list<int32_t>> mLinkLines;
    std::map<UIImage*, std::list<int32_t>> mLinkEnds;

    // The continent view.
    UIPage* mMapWindow = nullptr;
    UIText* mMapText = nullptr;
    UIPage* mScrollPage = nullptr;
    // North, north-east ... north-west, clockwise.
    std::array<UIPage*, 8> mScrollArrows{};
    OverheadMap* mMapWidget = nullptr;
    WeatherOverlay* mWeatherOverlay = nullptr;

    // The tool pages and respawn pages (owned), each bound to its page of the markup.
    std::unique_ptr<HUDCommanderToolbar> mCommanderToolbar;
    std::unique_ptr<HUDBattlePlanToolbar> mBattlePlanToolbar;
    std::unique_ptr<HUDDropPodToolbar> mDropPodToolbar;
    std::unique_ptr<HUDMapNavigationToolbar> mMainToolbar;
    std::unique_ptr<HUDMapFilterToolbar> mToggleToolbar;
    std::unique_ptr<HUDMapLegend> mMapLegend;
    std::unique_ptr<HUDRespawnPointPage> mRespawnSanctuary;
    std::unique_ptr<HUDRespawnPointPage> mRespawnOther;
    std::unique_ptr<HUDRespawnProgressPage> mRespawnProgress;
    // Stops the tool pages' refresh from running RefreshLayers again through their check boxes.
    bool mRefreshingTools = false;

    // The continent overlay maps: by continent, all of them (owned) in the order made, and the map of a
    // continent without its own (owned).
    std::map<int32_t, OHI_UIOverlayMap*> mOverlayMaps;
    std::vector<std::unique_ptr<OHI_UIOverlayMap>> mAllMaps;
    std::unique_ptr<OHI_UIOverlayMap> mDefaultMap;
    // The player's marker and the drop point's marker, owned by the layers they are in.
    OHI_UIOverlayImage* mPlayerMarker = nullptr;
    OHI_UIOverlayImage* mDropMarker = nullptr;
    std::unique_ptr<OHI_UIOverlayBox> mSelectionBox;

    // Milliseconds of the last edge-scroll step; 0 before the first.
    uint32_t mLastScrollTick = 0;
    GameObject* mPlayer = nullptr;
    int32_t mContinent = 0;
    Vector3d mStoredPosition;
    int32_t mStoredEmpire = -1;
    bool mLeftDown = false;
    bool mRightDown = false;
    bool mDropPointChosen = false;
    OverlayPoint mDropPoint;
    int32_t mDropContinent = 0;
    bool mStrokeActive[2] = {false, false};
    int32_t mNextWaypoint = 0;
    int32_t mZoomLevel = 0;
    int32_t mModes = 0;
    int32_t mRespawnLayerMask = kFilterSquad | kFilterNames;
    int32_t mLayerMask = 0x1FFF;

    // ---- Layers, templates and markers: members (HUDOverheadMapLayers.cpp) ----
    // The "Templates" handles and the building pictures of "Buildings" (mBuildingImages).
    MapTemplates mTemplates;
    std::set<MapItemOwner*> mItemOwners;
    // ---- end of layers, templates and markers ----

private:
    ClientZoneDataManager* mZoneData = nullptr;
    // Registered for the manager-wide events.
    bool mObservingEvents = false;
};
