// The overhead map window's continent maps: their layer tree and its lookups, the rules that show and hide
// the layers, the templates, the global map's continents, labels and links, and the markers the window
// owns (the player's, the drop pod's and the respawn points').
#include "vlclient/map/HUDOverheadMap.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/FacilityRegistry.h"
#include "game_objects/model/GameObjectManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIPolyLine.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/map/MapLayerNames.h"
#include "vlclient/map/OHI_UIOverlayImage.h"
#include "vlclient/map/OHI_UIOverlayMap.h"
#include "vlclient/map/OverheadMap.h"
#include "vlclient/map/WeatherOverlay.h"

#include <cmath>
#include <cstdio>

namespace names = MapLayerNames;

namespace {

// Passes a missing parent on as null, so the lookups below can nest calls and test the result
// once, in Show or in their caller.
OHI_UIOverlayLayer* SubLayer(OHI_UIOverlayLayer* layer, InternedName name)
{
    return layer != nullptr ? layer->FindSubLayer(name) : nullptr;
}

// Ignores a null layer. The default map has only three layers, so the visibility setters often
// look up a layer that isn't there.
void Show(OHI_UIOverlayLayer* layer, bool shown)
{
    if (layer != nullptr)
        layer->SetShown(shown);
}

// The sanctuary respawn point of an empire on its sanctuary's map.
bool SanctuaryRespawnPoint(int32_t empire, Vector3d& out)
{
    static const Vector3d kPoints[3] = {{4000, 4000, 0}, {3500, 5000, 0}, {4300, 3700, 0}};
    // Only empires 0 to 2 have a point. For other values out stays unwritten, and
    // RefreshRespawnPoints adds no sanctuary marker.
    if (empire < 0 || empire > 2)
        return false;
    out = kPoints[empire];
    return true;
}

// The centre of a map, reduced modulo its size when its positions wrap.
void CenterOnMiddle(OHI_UIOverlayMap& map)
{
    map.centerX = map.mapWidth * 0.5f;
    map.centerY = map.mapHeight * 0.5f;
    // Both sizes must be positive because fmod with a zero divisor gives NaN, which would then
    // become the centre.
    if (map.positionsWrap && map.mapWidth > 0.0f && map.mapHeight > 0.0f) {
        map.centerX = std::fmod(map.centerX, map.mapWidth);
        map.centerY = std::fmod(map.centerY, map.mapHeight);
    }
    map.UpdateView();
}

// Unpacks 0xAARRGGBB into red, green, blue, alpha order: 0x80FF4000 becomes {255, 64, 0, 128}.
UIColor ArgbColor(uint32_t argb)
{
    return {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)};
}

} // namespace

// ---- Lookup ----

OHI_UIOverlayMap* HUDOverheadMap::GetContinentMap(int32_t continent)
{
    // A continent without a map of its own falls back to the default map, so items for different
    // unknown continents end up on the same map. The result is null only when there is no default
    // map either. Callers don't own the pointer.
    const auto found = mOverlayMaps.find(continent);
    return found != mOverlayMaps.end() ? found->second : mDefaultMap.get();
}

// Checks index before it reaches Top. On the default map only the squad, respawn and hot spot
// layers exist, so for a continent without its own map other indices give null.
OHI_UIOverlayLayer* HUDOverheadMap::GetOverlayLayer(int32_t continent, int32_t index)
{
    OHI_UIOverlayMap* map = GetContinentMap(continent);
    if (map == nullptr || index < 0 || index >= names::kLayerCount)
        return nullptr;
    return map->FindSubLayer(names::Top(index));
}

// Buildings and towers carry sub-layers of the same names under two different top layers; tower
// picks the parent and index picks the child.
OHI_UIOverlayLayer* HUDOverheadMap::GetBuildingItemLayer(int32_t continent, int32_t index, bool tower)
{
    if (index < 0 || index >= names::kBuildingItemCount)
        return nullptr;
    return SubLayer(GetOverlayLayer(continent, tower ? names::kTower : names::kBuilding),
                    names::BuildingItemName(index));
}

// Works like GetBuildingItemLayer, but on the two text layers and with the text names' own index
// range.
OHI_UIOverlayLayer* HUDOverheadMap::GetBuildingTextLayer(int32_t continent, int32_t index, bool tower)
{
    if (index < 0 || index >= names::kBuildingTextCount)
        return nullptr;
    return SubLayer(GetOverlayLayer(continent, tower ? names::kTowerText : names::kBuildingText),
                    names::BuildingTextName(index));
}

OHI_UIOverlayLayer* HUDOverheadMap::GetCommandLayer(int32_t continent, int32_t index)
{
    if (index < 0 || index >= names::kCommandCount)
        return nullptr;
    return SubLayer(GetOverlayLayer(continent, names::kCommand), names::CommandName(index));
}

OHI_UIOverlayLayer* HUDOverheadMap::GetEquipmentLayer(int32_t continent, int32_t index)
{
    if (index < 0 || index >= names::kEquipmentCount)
        return nullptr;
    return SubLayer(GetOverlayLayer(continent, names::kEquipment), names::EquipmentName(index));
}

OHI_UIOverlayLayer* HUDOverheadMap::GetWarpgateLayer(int32_t continent, int32_t index)
{
    if (index < 0 || index >= names::kWarpgateCount)
        return nullptr;
    return SubLayer(GetOverlayLayer(continent, names::kWarpgate), names::WarpgateName(index));
}

// ---- Visibility ----

void HUDOverheadMap::SetLayerShown(OHI_UIOverlayMap* map, int32_t index, bool shown)
{
    // A null map or an index out of range is ignored, which lets callers pass mDefaultMap.get()
    // without testing it first.
    if (map != nullptr && index >= 0 && index < names::kLayerCount)
        Show(map->FindSubLayer(names::Top(index)), shown);
}

void HUDOverheadMap::SetLayerShownOnAllMaps(int32_t index, bool shown)
{
    for (const auto& map : mAllMaps)
        SetLayerShown(map.get(), index, shown);
    // The default map is held apart from mAllMaps, so the loop above does not reach it.
    SetLayerShown(mDefaultMap.get(), index, shown);
}

void HUDOverheadMap::SetBuildingItemShown(OHI_UIOverlayMap* map, int32_t index, bool shown)
{
    if (map == nullptr || index < 0 || index >= names::kBuildingItemCount)
        return;
    // Sets the item under both parents. The tower layer has a flag of its own, which RefreshLayers
    // sets from the zoom level, so the two settings are independent.
    for (int32_t top : {names::kBuilding, names::kTower})
        Show(SubLayer(map->FindSubLayer(names::Top(top)), names::BuildingItemName(index)), shown);
}

void HUDOverheadMap::SetBuildingTextShown(OHI_UIOverlayMap* map, int32_t index, bool shown)
{
    if (map == nullptr || index < 0 || index >= names::kBuildingTextCount)
        return;
    for (int32_t top : {names::kBuildingText, names::kTowerText})
        Show(SubLayer(map->FindSubLayer(names::Top(top)), names::BuildingTextName(index)), shown);
}

void HUDOverheadMap::SetWarpgateItemShown(OHI_UIOverlayMap* map, int32_t index, bool shown)
{
    if (map != nullptr && index >= 0 && index < names::kWarpgateCount)
        Show(SubLayer(map->FindSubLayer(names::Top(names::kWarpgate)), names::WarpgateName(index)), shown);
}

void HUDOverheadMap::SetWarpgateItemShownOnAllMaps(int32_t index, bool shown)
{
    // The default map is left out here: BuildContinentMaps gives it no warpgate layer.
    for (const auto& map : mAllMaps)
        SetWarpgateItemShown(map.get(), index, shown);
}

void HUDOverheadMap::SetCommandItemShownOnAllMaps(int32_t index, bool shown)
{
    if (index < 0 || index >= names::kCommandCount)
        return;
    for (const auto& map : mAllMaps)
        Show(SubLayer(map->FindSubLayer(names::Top(names::kCommand)), names::CommandName(index)), shown);
}

// ---- Building and clearing ----

void HUDOverheadMap::BuildContinentMaps(UIPage* globalPage)
{
    // Without a page no continent gets a map, but the default map below is still made, so lookups
    // have something to fall back on.
    if (globalPage != nullptr) {
        UIObjectList children;
        globalPage->GetChildren(children);
        for (UIBaseObject* child : children) {
            int id = -1;
            UIString text;
            // This call only tests that the property is present; children without it are not
            // continents. The integer read that follows leaves id at -1 if it fails to set a
            // value.
            if (!child->GetProperty("ContinentId", text))
                continue;
            child->GetPropertyInteger("ContinentId", id);
            OverheadMap* widget = OverheadMap::FromWidget(dynamic_cast<UIWidget*>(child));
            if (widget == nullptr)
                continue;
            // Paired with the RemoveCallback in ClearContinentMaps.
            widget->AddCallback(this);
            auto map = std::make_unique<OHI_UIOverlayMap>();
            // The tree table fixes which layers exist and the order in which they are created.
            // Whether a top layer owns its items comes from its entry, while sub-layers are
            // created as owners throughout. An entry with a count of 0 gets just its top layer.
            for (int32_t i = 0; i < names::kLayerCount; ++i) {
                const names::TreeEntry& entry = names::Tree()[i];
                OHI_UIOverlayLayer* layer =
                    map->GetOrCreateSubLayer(names::Top(entry.layer), entry.ownsItems);
                for (int32_t s = 0; s < entry.subLayerCount; ++s)
                    layer->GetOrCreateSubLayer(entry.subLayers[s], true);
            }
            // An id that the zone table doesn't know yields null here, and the map then gets an
            // empty name.
            const char* mapName = ZoneTable::GetMapNameById(id);
            map->SetMapName(mapName != nullptr ? InternedName(mapName).Text() : "");
            map->currentLevel = 0;
            CenterOnMiddle(*map);
            // The widget and mOverlayMaps take raw pointers before the unique_ptr moves into
            // mAllMaps. The move leaves the object at its address, so they remain valid until
            // mAllMaps is cleared.
            widget->SetOverlayMap(map.get());
            // If two widgets carry the same id, the later one replaces the earlier in both lookups
            // by continent; the earlier map is still owned by mAllMaps and still refreshed.
            mOverlayMaps[id] = map.get();
            mContinentOfWidget[widget] = id;
            mWidgetOfContinent[id] = widget;
            mAllMaps.push_back(std::move(map));
        }
    }
    mDefaultMap = std::make_unique<OHI_UIOverlayMap>();
    mDefaultMap->GetOrCreateSubLayer(names::Top(names::kSquad), false);
    // A map outside the zone table (an offline lesson's) offers its mission's respawn places too, and the
    // hot spots its lesson marks.
    mDefaultMap->GetOrCreateSubLayer(names::Top(names::kRespawn), true);
    mDefaultMap->GetOrCreateSubLayer(names::Top(names::kHotSpot), true);
}

// Takes everything down in dependency order: first the item owners let go of their items, then the
// widgets let go of the maps, then the player's marker is deleted, and only then are the maps
// destroyed.
void HUDOverheadMap::ClearContinentMaps()
{
    // The records keep pointers into the layers about to go.
    const std::set<MapItemOwner*> owners = std::move(mItemOwners);
    // A moved-from set has unspecified contents, hence the explicit clear. Iterating over the
    // local copy also means that a change to mItemOwners during ForgetMapItems cannot invalidate
    // the loop.
    mItemOwners.clear();
    for (MapItemOwner* owner : owners)
        owner->ForgetMapItems();
    for (const auto& [widget, id] : mContinentOfWidget) {
        if (OverheadMap* map = OverheadMap::FromWidget(widget))
            map->SetOverlayMap(nullptr);
        widget->RemoveCallback(this);
    }
    // The window's main widget may be showing one of these maps or the default one, so it has to
    // drop its pointer as well before they are destroyed.
    if (mMapWidget != nullptr)
        mMapWidget->SetOverlayMap(nullptr);
    mContinentOfWidget.clear();
    mWidgetOfContinent.clear();
    // The squad layers do not own their items (the squad's markers are the squad manager's), so the
    // player's marker is deleted here; the drop-pod marker goes with its owning layer.
    delete mPlayerMarker;
    // Both markers must read null afterwards, because UpdatePlayerMarker and UpdateDropPodMarker
    // create a new marker only when the pointer is null.
    mPlayerMarker = nullptr;
    mDropMarker = nullptr;
    mAllMaps.clear();
    mOverlayMaps.clear();
    mDefaultMap.reset();
}

void HUDOverheadMap::BindContinentLabels(UIPage* globalPage)
{
    UIBaseObject* labels = globalPage != nullptr ? globalPage->GetChild("Text") : nullptr;
    // The IsA test guards the static_cast; a child called "Text" of another type counts as no
    // labels at all.
    mGlobalLabels = labels != nullptr && labels->IsA(UIPage::TypeId) ? static_cast<UIPage*>(labels) : nullptr;
    if (mGlobalLabels == nullptr)
        return;
    UIObjectList children;
    mGlobalLabels->GetChildren(children);
    for (UIBaseObject* child : children) {
        int id = 0;
        // A label enters the lookup only if it is a text and has a ContinentId. Other children
        // still show and hide with the page, but can't be found by continent.
        if (child->IsA(UIText::TypeId) && child->GetPropertyInteger("ContinentId", id))
            mLabelOfContinent[id] = static_cast<UIText*>(child);
    }
}

// Converts a position on a continent to a point on the global page by way of that continent's
// widget; height is dropped. Needs mGlobalPage and the widgets from BuildContinentMaps. On false,
// out is not written.
bool HUDOverheadMap::GetGlobalMapPoint(int32_t continent, const Vector3d& position, OverlayPoint& out)
{
    const auto found = mWidgetOfContinent.find(continent);
    if (mGlobalPage == nullptr || found == mWidgetOfContinent.end())
        return false;
    OverheadMap* widget = OverheadMap::FromWidget(found->second);
    if (widget == nullptr)
        return false;
    widget->MapToScreen({position.x, position.y}, out);
    return true;
}

// Draws each warpgate link between two continents as a dot at either end and a line between them.
// The templates must be bound and the continent maps built beforehand: a missing style leaves out
// its widgets, and an end without a continent widget drops the link.
void HUDOverheadMap::BuildContinentLinks(UIPage* globalPage)
{
    ClientZoneDataManager* zones = GetZoneData();
    if (globalPage == nullptr || zones == nullptr)
        return;
    for (const auto& link : zones->GetWarpgateLinks()) {
        const BuildingInformation* a = zones->FindBuilding(link->zoneA, link->guidA);
        const BuildingInformation* b = zones->FindBuilding(link->zoneB, link->guidB);
        OverlayPoint pa, pb;
        // Both buildings and both screen points must resolve before any widget is made, so a link
        // never appears with one end only. The order matters: a and b are tested before their
        // positions are read.
        if (a == nullptr || b == nullptr || !GetGlobalMapPoint(link->zoneA, a->position, pa) ||
            !GetGlobalMapPoint(link->zoneB, b->position, pb))
            continue;
        const UIColor color = ArgbColor(GetLockColor(link->empire));
        // The dots and the line record the same two zones, so either kind of widget can be traced
        // back to the continents it joins.
        const std::list<int32_t> pair = {link->zoneA, link->zoneB};
        if (mTemplates.warpDots != nullptr) {
            for (const OverlayPoint& end : {pa, pb}) {
                auto* dot = new UIImage;
                dot->SetProperty("PackLocation", u"proportional,proportional");
                dot->SetProperty("PackSize", u"proportional,proportional");
                dot->SetStyle(mTemplates.warpDots);
                const int32_t x = int32_t(std::lround(end.x));
                const int32_t y = int32_t(std::lround(end.y));
                // A square of 24 units centred on the rounded end: an end at (100.4, 50.6) rounds
                // to (100, 51) and gives {88, 39, 112, 63}.
                dot->SetRect({x - 12, y - 12, x + 12, y + 12});
                dot->SetColor(color);
                dot->SetOpacity(0.8f);
                globalPage->AddChild(dot);
                globalPage->MoveChild(dot, 2);
                mLinkEnds[dot] = pair;
            }
        }
        if (mTemplates.warpLine != nullptr) {
            auto* line = new UIPolyLine;
            line->SetProperty("PackLocation", u"left,top");
            line->SetProperty("PackSize", u"1,1");
            line->SetStyle(mTemplates.warpLine);
            // The line's rectangle is that of the whole page, since its ends may lie on any two
            // continents.
            line->SetRect(globalPage->GetRect());
            line->SetColor(color);
            line->SetOpacity(0.8f);
            line->SetThickness(24.0f);
            line->AddPoint({pa.x, pa.y});
            line->AddPoint({pb.x, pb.y});
            globalPage->AddChild(line);
            globalPage->MoveChild(line, 2);
            mLinkLines[line] = pair;
        }
    }
    // Packing once after the loop lays out all the added widgets together, instead of once per
    // link.
    globalPage->Pack();
}

// Has to run before BuildContinentLinks and before markers are created, since they read the styles
// from mTemplates at that moment.
void HUDOverheadMap::BindTemplates(UIPage* templatesPage)
{
    mTemplates.Bind(templatesPage);
}

void HUDOverheadMap::BindBuildingImages(UIPage* buildingsPage)
{
    mTemplates.BindBuildings(buildingsPage);
}

void HUDOverheadMap::ClearTemplates()
{
    mTemplates.Clear();
}

// Picks the map for the main widget in three steps: settle the id and a map name, find the
// continent's own map, and otherwise reuse the default map under that name. An id of 0 stands for
// wherever the player is, provided there is a player.
void HUDOverheadMap::LoadContinentMap(int32_t id)
{
    std::string mapName;
    bool named = false;
    if (id == 0 && mPlayer != nullptr) {
        const int32_t training = mPlayer->GetTrainingMode();
        // Training modes 1 to 3 name their map directly, mode 2 giving "map15". The id stays 0, so
        // these end up on the default map.
        if (training >= 1 && training <= 3) {
            static const char* const kTrainingMaps[3] = {"map14", "map15", "map16"};
            mapName = kTrainingMaps[training - 1];
        } else {
            VorlaneGame* game = GetGame();
            mapName = game != nullptr ? game->GetCurrentMapName() : std::string();
            id = 0;
            // Looks for the zone whose map has the current map's name. With no match id remains 0
            // and the default map is used with that name.
            for (int32_t zone : ZoneTable::GetZoneIds()) {
                const char* name = ZoneTable::GetMapNameById(zone);
                if (name != nullptr && mapName == name) {
                    id = zone;
                    break;
                }
            }
        }
        // Marks the name as settled even when it is empty, so the fallback below doesn't look it
        // up again.
        named = true;
    }
    OHI_UIOverlayMap* map = nullptr;
    if (id > 0) {
        const auto widget = mWidgetOfContinent.find(id);
        if (widget != mWidgetOfContinent.end()) {
            const auto found = mOverlayMaps.find(id);
            map = found != mOverlayMaps.end() ? found->second : nullptr;
        } else if (const char* name = ZoneTable::GetMapNameById(id)) {
            // The zone is known but has no widget on the global page, so the default map will
            // stand in for it under the zone's map name.
            mapName = name;
            named = true;
        }
    }
    if (map == nullptr) {
        map = mDefaultMap.get();
        if (map != nullptr) {
            // Reached without a name when, for example, id is negative, is 0 with no player, or is
            // not in the zone table. The current game map's name is used then.
            if (!named) {
                VorlaneGame* game = GetGame();
                mapName = game != nullptr ? game->GetCurrentMapName() : std::string();
            }
            map->SetMapName(mapName);
            // The default map serves many places in turn, so its name and centre are set anew on
            // each load.
            CenterOnMiddle(*map);
        }
    }
    if (mMapWidget == nullptr)
        return;
    OHI_UIOverlayMap* shown = mMapWidget->GetOverlayMap();
    // A continent's map is shared with its widget on the global page, so the map being left goes
    // back to level 0. Reloading the map already shown skips this.
    if (shown != nullptr && shown != map) {
        shown->currentLevel = 0;
        shown->UpdateView();
    }
    mMapWidget->SetOverlayMap(map);
    mMapWidget->SetLevel(IsGlobalView() ? 0 : 1);
    mMapWidget->SetZoom(GetZoomScale(mZoomLevel));
    RefreshLayers();
}

// ---- Refreshing ----

void HUDOverheadMap::RefreshLayers()
{
    const bool global = IsGlobalView();
    // The global view has a fixed title and a continent uses its zone's key. Continent 0, a zone
    // without a key or a missing string table leaves the title empty.
    if (mTitleText != nullptr) {
        const char* key = nullptr;
        if (global)
            key = "@OverheadMapGlobalTitle";
        else if (mContinent != 0)
            key = ZoneTable::Instance().GetLocalizedKeyById(mContinent);
        VorlaneStringMap* strings = VorlaneStringMap::Instance();
        mTitleText->SetText(key != nullptr && strings != nullptr ? strings->LookupString(key) : UIString());
    }

    bool scrollShown = false;
    if (!global) {
        const bool links = IsLayerFilterOn(kFilterLinks);
        // Zoom thresholds differ by layer: towers appear from level 5, equipment from level 6 and
        // only on the player's own zone, and weather only at level 0.
        const bool towers = mZoomLevel > 4;
        const bool equipment =
            mContinent == GetPlayerZone() && mZoomLevel >= 6 && IsLayerFilterOn(kFilterEquipment);
        const bool weather = mZoomLevel == 0 && IsLayerFilterOn(kFilterWeather);
        // All four conditions are needed: the mode, a chosen point, an existing marker and the
        // filter. The marker also has its own shown flag, set in UpdateDropPodMarker.
        const bool dropPod = (mModes & kModeDropPod) != 0 && mDropPointChosen && mDropMarker != nullptr &&
                             IsLayerFilterOn(kFilterDropPod);
        const bool command = (mModes & kModeCommander) != 0;
        const bool battlePlans = CanFilterBattlePlans() && IsLayerFilterOn(kFilterBattlePlans);
        const bool friendly = CanUseCommandCapability1() && IsLayerFilterOn(kFilterFriendlyCommand);
        const bool enemy = CanFilterEnemyCommand() && IsLayerFilterOn(kFilterEnemyCommand);
        const bool stateIcons = IsLayerFilterOn(kFilterStateTexts);
        // The same flags go to all continent maps, not just the one on view, though equipment and
        // others are worked out for mContinent. They must be recomputed when the continent, zoom,
        // modes or filters change; LoadContinentMap does so by ending with this call.
        for (const auto& owned : mAllMaps) {
            OHI_UIOverlayMap* map = owned.get();
            SetLayerShown(map, names::kBuilding, true);
            SetLayerShown(map, names::kBuildingText, true);
            SetLayerShown(map, names::kBuildingLink, links);
            SetLayerShown(map, names::kBattlePlan, battlePlans);
            SetLayerShown(map, names::kTower, towers);
            SetLayerShown(map, names::kTowerText, towers);
            // The kSoi items have no filter of their own and follow the links filter, in the
            // global view too.
            SetBuildingItemShown(map, names::kSoi, links);
            SetBuildingItemShown(map, names::kStructure, true);
            SetBuildingTextShown(map, names::kGenerator, stateIcons);
            SetBuildingTextShown(map, names::kHack, stateIcons);
            SetBuildingTextShown(map, names::kSpawn, stateIcons);
            SetBuildingTextShown(map, names::kResource, IsLayerFilterOn(kFilterResourceTexts));
            SetBuildingTextShown(map, names::kName, IsLayerFilterOn(kFilterNames));
            SetLayerShown(map, names::kEquipment, equipment);
            SetLayerShown(map, names::kWeather, weather);
            SetLayerShown(map, names::kDropPod, dropPod);
            SetLayerShown(map, names::kCommand, command);
            OHI_UIOverlayLayer* commandLayer = map->FindSubLayer(names::Top(names::kCommand));
            // The command layer as a whole follows commander mode, while its friendly and enemy
            // parts each have their own permission and filter.
            Show(SubLayer(commandLayer, names::CommandName(names::kFriendly)), friendly);
            Show(SubLayer(commandLayer, names::CommandName(names::kEnemy)), enemy);
        }
        scrollShown = true;
    } else {
        const bool links = IsLayerFilterOn(kFilterLinks);
        for (const auto& owned : mAllMaps) {
            OHI_UIOverlayMap* map = owned.get();
            // The building layer stays on in the global view for the sake of its kSoi items; the
            // structures in it are hidden just below.
            SetLayerShown(map, names::kBuilding, true);
            SetBuildingItemShown(map, names::kSoi, links);
            SetBuildingItemShown(map, names::kStructure, false);
            for (int32_t hidden :
                 {names::kBuildingLink, names::kBuildingText, names::kCommand, names::kDropPod,
                  names::kEquipment, names::kTower, names::kTowerText, names::kWeather, names::kBattlePlan})
                SetLayerShown(map, hidden, false);
        }
        if (mGlobalLabels != nullptr)
            mGlobalLabels->SetVisible(IsLayerFilterOn(kFilterNames));
    }
    if (mScrollPage != nullptr)
        mScrollPage->SetVisible(scrollShown);
    // These three depend on their filter alone, in both views, and also reach the default map,
    // where the setter ignores the absent waypoint layer.
    SetLayerShownOnAllMaps(names::kHotSpot, IsLayerFilterOn(kFilterHotSpots));
    SetLayerShownOnAllMaps(names::kSquad, IsLayerFilterOn(kFilterSquad));
    SetLayerShownOnAllMaps(names::kWaypoint, IsLayerFilterOn(kFilterWaypoints));
    RefreshRespawnLayer();
    RefreshWarpgateLayer();
    if (ClientZoneDataManager* zones = GetZoneData())
        zones->RefreshHotSpotMarkers(true);
    if (mWeatherOverlay != nullptr) {
        // In the global view the zoom level doesn't matter; on a continent the overlay shows only
        // at level 0, matching the weather layer above.
        mWeatherOverlay->SetVisible((global || mZoomLevel == 0) && IsLayerFilterOn(kFilterWeather));
        if (global) {
            mWeatherOverlay->mapMode = 0;
        } else {
            mWeatherOverlay->mapMode = 1;
            mWeatherOverlay->SetZone(mContinent);
        }
    }
    RefreshToolPages();
    // Any one of the three modes hides the button, since the masked value is then non-zero.
    if (mCloseButton != nullptr)
        mCloseButton->SetVisible((mModes & (kModeDropPod | kModeRespawnSelection | kModeRespawnWait)) == 0);
}

void HUDOverheadMap::RefreshRespawnLayer()
{
    // Respawn markers show only during the selection mode and never in the global view, whatever
    // markers the layers hold.
    const bool respawning = (mModes & kModeRespawnSelection) != 0;
    SetLayerShownOnAllMaps(names::kRespawn, !IsGlobalView() && respawning);
    SetLayerShown(mDefaultMap.get(), names::kRespawn, !IsGlobalView() && respawning);
    RefreshRespawnPages();
}

void HUDOverheadMap::RefreshWarpgateLayer()
{
    if (IsGlobalView()) {
        SetLayerShownOnAllMaps(names::kWarpgate, false);
        return;
    }
    SetLayerShownOnAllMaps(names::kWarpgate, true);
    // Selecting a warpgate swaps the ordinary structures for the selection pictures on all
    // continents.
    const bool selecting = (mModes & kModeWarpgate) != 0;
    const int32_t own = names::WarpgateSelectionOfEmpire(GetPlayerEmpire());
    SetWarpgateItemShownOnAllMaps(names::kWarpgateStructure, !selecting);
    SetWarpgateItemShownOnAllMaps(names::kSelectionNone, selecting);
    // At most one empire's picture is shown. If own is kSelectionTR, that one is shown while
    // selecting and the other two are hidden; if own matches none of them, only kSelectionNone
    // remains.
    for (int32_t index : {names::kSelectionNC, names::kSelectionTR, names::kSelectionVS})
        SetWarpgateItemShownOnAllMaps(index, selecting && index == own);
}

// ---- Markers ----

void HUDOverheadMap::RefreshRespawnPoints()
{
    VorlaneGame* game = GetGame();
    const int32_t playerZone = GetPlayerZone();
    const int32_t empire = GetPlayerEmpire();
    if (game != nullptr) {
        // On a sanctuary options 5 and 4 are withdrawn without a search. Elsewhere they depend on
        // what the registry finds near the player.
        if (IsSanctuaryZone(playerZone)) {
            game->SetSpawnOption(5, false);
            game->SetSpawnOption(4, false);
        } else {
            GameObjectManager* objects = game->GetObjectManager();
            FacilityRegistry* registry = objects != nullptr ? objects->GetFacilityRegistry() : nullptr;
            const OverlayPoint at = GetPlayerMapPosition();
            // Without a player object the height comes from the stored position.
            const Vector3d from{at.x, at.y, mPlayer != nullptr ? mPlayer->mPosition.z : mStoredPosition.z};
            for (int32_t kind : {FacilityRegistry::kKindTower, FacilityRegistry::kKindFacility}) {
                Building* found =
                    registry != nullptr
                        ? registry->FindNearestTowerOrFacility(from.x, from.y, from.z, empire, kind)
                        : nullptr;
                // The registry's kind doubles as the spawn option number. When nothing is found
                // the old bind point is left in place, which does no harm here because the loop
                // further down skips unavailable options.
                game->SetSpawnOption(kind, found != nullptr);
                if (found != nullptr)
                    game->SetBindPoint(kind, playerZone, found->mPosition);
            }
        }
    }
    // Markers may lie on any continent, so every respawn layer is emptied before new ones are
    // added; otherwise each refresh would pile up duplicates.
    for (const auto& map : mAllMaps)
        if (OHI_UIOverlayLayer* layer = map->FindSubLayer(names::Top(names::kRespawn)))
            layer->DeleteChildren();
    if (OHI_UIOverlayLayer* layer = mDefaultMap ? mDefaultMap->FindSubLayer(names::Top(names::kRespawn)) : nullptr)
        layer->DeleteChildren();
    Vector3d sanctuaryPoint;
    const int32_t sanctuary = GetEmpireSanctuaryZone(empire);
    // The sanctuary marker has kind 0 and is added whatever the spawn options say.
    if (SanctuaryRespawnPoint(empire, sanctuaryPoint))
        AddRespawnMarker(sanctuary, sanctuaryPoint, 0);
    int32_t otherZone = 0;
    OHI_UIOverlayMap* otherMap = nullptr;
    if (game != nullptr) {
        // Kinds run downwards, so when several points lie in other, non-sanctuary zones the lowest
        // kind decides otherZone. With the player in zone 1, kind 5 in zone 3 and kind 2 in zone
        // 7, the result is 7.
        for (int32_t kind : {5, 4, 3, 2, 1}) {
            if (!game->IsSpawnOptionAvailable(kind))
                continue;
            const VorlaneGame::BindPoint& point = game->GetBindPoint(kind);
            if (point.zoneId != playerZone && !IsSanctuaryZone(point.zoneId)) {
                otherZone = point.zoneId;
                const auto found = mOverlayMaps.find(otherZone);
                // A zone without its own map is still passed on by number, with a null map.
                otherMap = found != mOverlayMaps.end() ? found->second : nullptr;
            }
            AddRespawnMarker(point.zoneId, point.position, kind);
        }
    }
    SetRespawnPageZones(sanctuary, otherZone, otherMap);
}

void HUDOverheadMap::AddRespawnMarker(int32_t continent, const Vector3d& position, int32_t kind)
{
    OHI_UIOverlayLayer* layer = GetOverlayLayer(continent, names::kRespawn);
    if (layer == nullptr)
        return;
    // Static storage keeps the key arrays alive after this call returns, whether or not the image
    // copies them.
    static const OverlayColor::Step kBlink[] = {
        {0, 0xFF00FFFF}, {240, 0xFF00FFFF}, {0, 0xFF000000}, {240, 0xFF000000}};
    static const OverlayColor::Step kWhite[] = {{0, 0xFFFFFFFF}, {120, 0xFFFFFFFF}};
    static const OverlayColor::Step kInvisible[] = {{0, 0x00000000}, {240, 0x00000000}};
    // Half sizes: kind 0 spans 512 units, kinds 1 and 2 span 80, and the others 160. The bounds
    // below are likewise half sizes, set separately from the picture's extents.
    const float extent = kind == 0 ? 256.0f : (kind == 1 || kind == 2) ? 40.0f : 80.0f;
    const float bounds = kind == 0 ? 4.0f : 6.0f;
    const auto place = [&](OHI_UIOverlayImage* item, UIImageStyle* picture) {
        item->styleImage = picture;
        item->SetExtents(-extent, -extent, extent, extent);
        item->SetBounds(-bounds, -bounds, bounds, bounds);
        item->roundHitArea = true;
        item->hasShadow = true;
        item->SetPosition({position.x, position.y});
        // The kind is stored in all images of a marker, so whichever of them is picked leads back
        // to the same spawn option; the shared name tells them from other map items.
        item->id = kind;
        item->name = names::RespawnMarker();
    };
    auto* marker = new OHI_UIOverlayImage(layer, true);
    place(marker, mTemplates.respawn);
    marker->SetSpinSpeed(0.16666667f);
    marker->SetStateColorKeys(kBlink, 4, 0, false);
    marker->SetStateColorKeys(kWhite, 2, 0, true);
    // The brackets are a child of the marker and share its position and size. Their keys make them
    // invisible in the state passed as false and white in the one passed as true.
    auto* brackets = new OHI_UIOverlayImage(marker, true);
    place(brackets, mTemplates.selectionBrackets);
    brackets->SetStateColorKeys(kInvisible, 2, 0, false);
    brackets->SetStateColorKeys(kWhite, 2, 0, true);
    if (kind == 1 || kind == 2) {
        auto* mobile = new OHI_UIOverlayImage(marker, true);
        place(mobile, mTemplates.respawnAms);
        mobile->SetStateColorKeys(kBlink, 4, 0, false);
        mobile->SetStateColorKeys(kWhite, 2, 0, true);
    }
}

// Creates the marker on first use, moves it to the squad layer of the player's current zone, then
// sets its position, picture and heading. The default map has a squad layer too, so this also
// works in a zone without its own map.
void HUDOverheadMap::UpdatePlayerMarker()
{
    OHI_UIOverlayLayer* layer = GetOverlayLayer(GetPlayerZone(), names::kSquad);
    if (mPlayerMarker == nullptr && layer != nullptr) {
        mPlayerMarker = new OHI_UIOverlayImage(layer, true);
        mPlayerMarker->styleImage = mTemplates.avatarBlip;
        mPlayerMarker->shadowOffsetX = 2.0f;
        mPlayerMarker->shadowOffsetY = 2.0f;
        mPlayerMarker->hasShadow = true;
        mPlayerMarker->UpdateBounds();
        mPlayerMarker->SetScale(1.5f);
    }
    if (mPlayerMarker == nullptr)
        return;
    // Re-adding both moves the marker after a zone change and puts it back on top of squad markers
    // added since. It is skipped when the marker is already first in the right layer.
    if (layer != nullptr && (mPlayerMarker->GetParent() != layer || layer->GetFirstChild() != mPlayerMarker))
        layer->AddChild(mPlayerMarker, OHI_UIOverlayObject::kOnTop);
    const OverlayPoint at = GetPlayerMapPosition();
    mPlayerMarker->SetPosition({at.x, at.y});
    // Starts from the dead look, without rotation, and replaces it only for a living player. No
    // player object therefore also shows as dead.
    UIImageStyle* picture = mTemplates.deadAvatarBlip;
    float scale = 1.0f;
    float angle = 0.0f;
    if (mPlayer != nullptr && mPlayer->mHealth > 0.0f) {
        int32_t viewYaw = 0;
        // Only avatars have view angles; the kind test guards the static_cast, and other objects
        // turn by their orientation alone.
        if (mPlayer->IsKindOf(kGameObjectTypeAvatar))
            viewYaw = static_cast<Avatar*>(mPlayer)->GetViewAngles().z;
        // A full turn is 16384 units, offset by a quarter and reversed. A yaw sum of 0 gives 4096,
        // or 0.25. A sum of 8192 gives -4096, and because % keeps the sign, 16384 is added: 12288,
        // or 0.75.
        const int32_t turn = (4096 - (viewYaw + mPlayer->mOrientation.z)) % 16384;
        angle = float(turn < 0 ? turn + 16384 : turn) / 16384.0f;
        picture = mTemplates.avatarBlip;
        scale = 1.5f;
    }
    mPlayerMarker->SetSpinAngle(angle);
    // The bounds follow the picture, so they are recomputed only when it changes.
    if (mPlayerMarker->styleImage != picture) {
        mPlayerMarker->styleImage = picture;
        mPlayerMarker->UpdateBounds();
    }
    mPlayerMarker->SetScale(scale);
    // With no layer for the zone the marker is hidden but kept, still attached to its former
    // layer.
    mPlayerMarker->SetShown(layer != nullptr);
}

// The marker is made only once a drop point is chosen and the continent has a drop-pod layer. The
// default map has none, so a continent without its own map shows no marker.
void HUDOverheadMap::UpdateDropPodMarker()
{
    OHI_UIOverlayLayer* layer = GetOverlayLayer(mDropContinent, names::kDropPod);
    if (mDropPointChosen && mDropMarker == nullptr && layer != nullptr) {
        mDropMarker = new OHI_UIOverlayImage(layer, true);
        mDropMarker->styleImage = mTemplates.dropPod;
        mDropMarker->hasShadow = true;
        mDropMarker->SetSpinSpeed(0.25f);
        // The picture is 128 units across, but the bounds are only 32.
        mDropMarker->SetExtents(-64.0f, -64.0f, 64.0f, 64.0f);
        mDropMarker->SetBounds(-16.0f, -16.0f, 16.0f, 16.0f);
    }
    if (mDropMarker == nullptr)
        return;
    // Run on each update, so the marker follows mDropContinent to another map and stays on top of
    // its layer.
    if (layer != nullptr)
        layer->AddChild(mDropMarker, OHI_UIOverlayObject::kOnTop);
    mDropMarker->SetShown(mDropPointChosen && layer != nullptr);
    mDropMarker->SetPosition({mDropPoint.x, mDropPoint.y});
}

UIImageStyle* HUDOverheadMap::GetHotSpotImage()
{
    return mTemplates.hotSpot;
}
