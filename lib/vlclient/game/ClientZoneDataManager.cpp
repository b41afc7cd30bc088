// The client's zone data: its display objects, hot spots and the zone-data messages.
#include "vlclient/game/ClientZoneDataManager.h"

#include "game_objects/model/GameObjectManager.h"
#include "messages/ChatMessages.h"
#include "messages/MapOverlayMessages.h"
#include "messages/WorldStateMessages.h"
#include "utils/CommandParser.h"
#include "utils/LogSink.h"
#include "utils/TextFormatting.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/LinkLine.h"
#include "vlclient/map/MapLayerNames.h"
#include "vlclient/map/OHI_UIOverlayImage.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/map/WarpgateOverlayObject.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Keeps what the client knows of each zone's buildings, links, continent locks and hot spots, and
// mirrors it on the overhead map. The single instance is made on first use and loads its records
// then; SetHud later attaches the building and link records to a map. Server messages change the
// stored state first and then refresh the dependent drawing: links after an owner change, amp
// station benefits after a building update, markers after a hot-spot update. ForgetWorldState
// returns the records to their unset values.
ClientZoneDataManager* g_instance = nullptr;
// Handed to the instance when it is constructed, so it has to be set before the first call to
// Instance; setting it later doesn't change the pointer already passed.
GameObjectManager* g_objects = nullptr;

UIString Localized(const std::string& key)
{
    return VorlaneStringMap::Instance()->LookupString(key);
}

WarpgateOverlayObject* AsOverlayObject(BuildingInformation* building)
{
    // Every building record of the client's zone data is made by CreateBuildingInformation below.
    return static_cast<WarpgateOverlayObject*>(building);
}

// The map whose layers the building and link records draw in.
HUDOverheadMap* OverheadMapOf(HUD* hud)
{
    // Null without a HUD. Records made at that time start without a map and get theirs in SetHud.
    return hud != nullptr ? hud->GetOverheadMap() : nullptr;
}

} // namespace

ClientZoneDataManager::ClientZoneDataManager(GameObjectManager* objects, CommandParser* parser)
    : ZoneDataManager(objects, parser)
{
}

ClientZoneDataManager::~ClientZoneDataManager() = default;

ClientZoneDataManager* ClientZoneDataManager::Instance()
{
    if (g_instance == nullptr) {
        // The pointer is stored before Initialize runs, so a call to Instance during the loading
        // finds this object instead of making a second one. The result of Initialize isn't looked
        // at here: the instance is returned even when some of the loading failed.
        g_instance = new ClientZoneDataManager(g_objects, CommandParser::Global());
        g_instance->Initialize();
    }
    return g_instance;
}

void ClientZoneDataManager::Destroy()
{
    // Deleting null is harmless, so this may be called without an instance. Pointers obtained from
    // Instance earlier are invalid afterwards, and the next call to Instance builds and loads a
    // new one.
    delete g_instance;
    g_instance = nullptr;
}

void ClientZoneDataManager::SetObjectManager(GameObjectManager* objects)
{
    g_objects = objects;
}

void ClientZoneDataManager::Log(const char* source, const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    // Text that doesn't fit is cut off at 4095 characters plus the terminator.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // The finished text goes through "%s" so that a percent sign in it isn't taken as a format
    // again.
    LogWrite(LOG_ERROR, "ClientZoneDataManager", source, "%s", text);
}

bool ClientZoneDataManager::Initialize()
{
    const char* source = "Initialize";
    // Failure of the base class ends the set-up at once, before any hot-spot record exists; the
    // later failures only change the result.
    if (!ZoneDataManager::Initialize()) {
        Log(source, "Unable to initialize the map info");
        return false;
    }
    // A map that is not installed ends the building loading; the hot-spot records do not depend on the
    // buildings, so every zone still gets one and the server's hot spots show on the maps that are there.
    bool loaded = true;
    if (!LoadBuildingInfo()) {
        Log(source, "Unable to load building info for the maps");
        loaded = false;
    } else if (!LoadWarpgateLinks() || !LoadBuildingLinks()) {
        Log(source, "Unable to load warpgate link info");
        loaded = false;
    }
    std::vector<int32_t> zoneIds = ZoneTable::GetZoneIds();
    // The untabled zone isn't in the table's list, so it is added by hand to get a record as well.
    zoneIds.push_back(kUntabledZoneId);
    for (int32_t zoneId : zoneIds) {
        // Orbital stations get no record, so OnHotSpotUpdate drops updates for them.
        if (IsOrbitalStationZone(zoneId))
            continue;
        auto record = std::make_unique<HotSpotRecord>();
        record->zoneId = zoneId;
        // The map holds a plain pointer while m_hotSpotRecords owns the record. The record lives
        // on the heap, so the pointer stays good when the vector grows. For a duplicate zone id
        // the first record stays and the new one is freed at the continue.
        if (!m_hotSpotsByZone.emplace(zoneId, record.get()).second) {
            Log(source, "Couldn't add hot spot info to map for zone '%u'", static_cast<unsigned>(zoneId));
            continue;
        }
        m_hotSpotRecords.push_back(std::move(record));
    }
    return loaded;
}

void ClientZoneDataManager::SetHud(HUD* hud)
{
    m_hud = hud;
    HUDOverheadMap* map = OverheadMapOf(hud);
    if (map == nullptr)
        return;
    // The buildings first: a link's lines start at its ends.
    for (BuildingInformation* building : GetBuildings())
        AsOverlayObject(building)->AttachMap(map);
    for (BuildingLink* link : GetAllBuildingLinks())
        static_cast<LinkLine*>(link)->AttachMap(map);
}

std::unique_ptr<BuildingInformation>
ClientZoneDataManager::CreateBuildingInformation(const BuildingInformation& from)
{
    // Without an object manager the record is still made, with a null definition. Both names are
    // looked up under their text with "@" in front.
    const BuildingProperties* definition =
        m_objects != nullptr ? m_objects->GetBuildingProperties(from.meshName) : nullptr;
    return std::make_unique<WarpgateOverlayObject>(
        from, Localized(std::string("@") + from.instanceName.Text()),
        Localized(std::string("@") + from.meshName.Text()), OverheadMapOf(m_hud), definition);
}

std::unique_ptr<BuildingLink> ClientZoneDataManager::CreateBuildingLink(const BuildingLink& from)
{
    return std::make_unique<LinkLine>(from, this, OverheadMapOf(m_hud));
}

void ClientZoneDataManager::ClearHotSpots()
{
    // The records themselves stay, with their priority and flag, because m_hotSpotsByZone points
    // at them. The changed mark lets the next unforced RefreshHotSpotMarkers take the old markers
    // off the map.
    for (const auto& record : m_hotSpotRecords)
        record->points.clear();
    m_hotSpotsChanged = true;
}

void ClientZoneDataManager::ForgetWorldState()
{
    // A default-constructed record supplies the reset values, so a forgotten building matches one
    // for which no update has come.
    const BuildingInformation unset;
    for (BuildingInformation* found : GetBuildings()) {
        WarpgateOverlayObject* building = AsOverlayObject(found);
        building->SetOwner(unset.owner);
        building->SetGeneratorState(unset.generatorState);
        building->SetHackEmpire(unset.hackEmpire);
        building->SetResourceLevel(unset.resourceLevel);
        building->SetSpawnTubesActive(unset.spawnTubesActive != 0);
    }
    // The links are refreshed only after the loop above has reset every building, so none is
    // redrawn between one old and one new owner.
    for (BuildingLink* link : GetAllBuildingLinks())
        static_cast<LinkLine*>(link)->Refresh();
    HUDOverheadMap* map = OverheadMapOf(m_hud);
    for (ZoneInformation* zone : GetZoneList()) {
        // Done before the lock test, because the buildings were reset in unlocked zones too. Only
        // zones that were locked are reported to the map, and no chat notice is given.
        UpdateAmpStationBenefits(zone->zoneId);
        if (zone->lockEmpire == -1)
            continue;
        zone->lockEmpire = -1;
        if (map != nullptr)
            map->OnContinentLockChanged(zone->zoneId, -1);
    }
    for (const auto& record : m_hotSpotRecords) {
        record->priority = kUnsetPriority;
        record->flag = 0;
    }
    ClearHotSpots();
    // With all points gone, the forced refresh just empties the marker layers, and it takes back
    // the changed mark that ClearHotSpots set.
    RefreshHotSpotMarkers(true);
}

UIString ClientZoneDataManager::GetBuildingName(int32_t zoneId, int32_t mapGuid) const
{
    BuildingInformation* building = FindBuilding(zoneId, mapGuid);
    return building != nullptr ? AsOverlayObject(building)->GetName() : UIString();
}

bool ClientZoneDataManager::GetZoneLockInfo(int32_t zoneId, int32_t& empire, bool& isSanctuary) const
{
    const ZoneInformation* zone = FindZoneInfo(zoneId);
    // For an unknown zone both out parameters are left untouched, so the caller must test the
    // result first.
    if (zone == nullptr)
        return false;
    empire = zone->lockEmpire;
    isSanctuary = IsSanctuaryZone(zoneId);
    return true;
}

const ClientZoneDataManager::HotSpotRecord* ClientZoneDataManager::FindHotSpotRecord(int32_t zoneId) const
{
    const auto found = m_hotSpotsByZone.find(zoneId);
    return found != m_hotSpotsByZone.end() ? found->second : nullptr;
}

void ClientZoneDataManager::OnBuildingInfoUpdate(BuildingInfoUpdateMessage& message)
{
    const BuildingInfo& info = message.GetInfo();
    BuildingInformation* found = FindBuilding(info.zoneId, info.mapGuid);
    if (found == nullptr)
        return;
    WarpgateOverlayObject* building = AsOverlayObject(found);
    // Links are refreshed only when the owner really changes, and after the new owner is stored.
    if (building->GetOwner() != info.ownership) {
        building->SetOwner(info.ownership);
        std::vector<BuildingLink*> links;
        GetBuildingLinks(info.zoneId, info.mapGuid, links);
        for (BuildingLink* link : links)
            static_cast<LinkLine*>(link)->Refresh();
    }
    building->SetGeneratorState(info.generatorState);
    building->SetHackEmpire(info.hackEmpire);
    building->SetResourceLevel(info.resourceLevelIndicator);
    building->SetSpawnTubesActive(info.spawnTubesActive);
    // Comes last because it reads the owner, hack empire and generator state set above. The whole
    // zone is worked out again, since one building's change can alter the benefit of others.
    UpdateAmpStationBenefits(info.zoneId);
}

void ClientZoneDataManager::UpdateAmpStationBenefits(int32_t zoneId)
{
    const auto* buildings = FindZoneBuildings(zoneId);
    if (buildings == nullptr)
        return;
    // Worked out in two passes, as a building may stand in the list before the one that gives it
    // the benefit. For example, a type 1 building with owner 2, hack empire -1 and generator state
    // 0 sets working[2]; the second pass then gives the benefit to each building of owner 2 in the
    // zone and takes it from those whose owner has no such building.
    bool working[3] = {false, false, false};
    for (const auto& building : *buildings) {
        const int32_t owner = building->GetOwner();
        if (building->buildingType == 1 && owner >= 0 && owner <= 2 && building->GetHackEmpire() == -1 &&
            building->GetGeneratorState() == 0)
            working[owner] = true;
    }
    for (const auto& building : *buildings) {
        const int32_t owner = building->GetOwner();
        // The range test comes first so that an owner such as -1 never indexes the array.
        AsOverlayObject(building.get())->SetAmpStationBenefit(owner >= 0 && owner <= 2 && working[owner]);
    }
}

void ClientZoneDataManager::OnHotSpotUpdate(HotspotUpdateMessage& message)
{
    const auto found = m_hotSpotsByZone.find(static_cast<int32_t>(message.GetZoneId()));
    if (found == m_hotSpotsByZone.end())
        return;
    HotSpotRecord& record = *found->second;
    // A message replaces the zone's whole list, so one with no hot spots empties it. Pointers to
    // the old points, such as those from FindNearestHotSpot, become invalid here.
    record.points.clear();
    for (size_t i = 0; i < message.GetHotSpotCount(); ++i) {
        auto point = std::make_unique<HotSpot>();
        message.GetHotSpot(i, point->x, point->y);
        point->zoneId = record.zoneId;
        record.points.push_back(std::move(point));
    }
    record.priority = message.GetZonePriority();
    // Only the lowest bit of the message's flags is kept.
    record.flag = static_cast<uint8_t>(message.GetFlags() & 1u);
    // Forced, because the changed mark isn't set on this path.
    RefreshHotSpotMarkers(true);
}

void ClientZoneDataManager::RefreshHotSpotMarkers(bool force)
{
    if (!force && !m_hotSpotsChanged)
        return;
    m_hotSpotsChanged = false;
    // The untabled zone's record takes part only while it holds points: empty, it would count as a zone
    // whose hot spots are shown and change which of the table's zones show theirs.
    std::vector<HotSpotRecord*> ordered;
    for (const auto& record : m_hotSpotRecords)
        if (record->zoneId != kUntabledZoneId || !record->points.empty())
            ordered.push_back(record.get());
    // Lower priority values come first. The stable sort keeps records of equal priority in the
    // order Initialize made them, so the choice below doesn't vary between refreshes.
    std::stable_sort(ordered.begin(), ordered.end(), [](const HotSpotRecord* a, const HotSpotRecord* b) {
        return a->priority < b->priority;
    });
    const bool anyUnflagged = std::any_of(ordered.begin(), ordered.end(),
                                          [](const HotSpotRecord* record) { return record->flag == 0; });
    std::vector<const HotSpotRecord*> shown;
    // If any record has flag 0, all records with flag 0 are shown; otherwise only the first in
    // order is. With priorities 1, 2 and 3 and flags 1, 0 and 0, the second and third are shown;
    // with all three flags at 1, only the first.
    for (size_t i = 0; i < ordered.size(); ++i)
        if (anyUnflagged ? ordered[i]->flag == 0 : i == 0)
            shown.push_back(ordered[i]);
    // Zones without a map of their own share the overhead map's default one: every layer is cleared first
    // and the shown zones' markers placed after, so that no zone clears the markers of another on its layer.
    static const std::vector<std::unique_ptr<HotSpot>> none;
    for (const auto& record : m_hotSpotRecords)
        ShowHotSpotMarkers(record->zoneId, none);
    for (const HotSpotRecord* record : shown)
        if (!record->points.empty())
            ShowHotSpotMarkers(record->zoneId, record->points);
}

void ClientZoneDataManager::ShowHotSpotMarkers(int32_t zoneId,
                                               const std::vector<std::unique_ptr<HotSpot>>& points)
{
    HUDOverheadMap* map = m_hud != nullptr ? m_hud->GetOverheadMap() : nullptr;
    OHI_UIOverlayObject* layer =
        map != nullptr ? map->GetOverlayLayer(zoneId, MapLayerNames::kHotSpot) : nullptr;
    if (layer == nullptr)
        return;
    // Clearing comes before the image check, so old markers go even when there is no image to draw
    // new ones with. An empty point list makes this a pure clear.
    layer->DeleteChildren();
    UIImageStyle* image = map->GetHotSpotImage();
    if (image == nullptr)
        return;
    // Colours fade from opaque yellow through half-transparent orange to transparent red while the pulse
    // grows; the fixed marker keeps the first colour and scale.
    const OverlayColor::Step pulseColors[] = {{0, 0xFFFFFF00u}, {600, 0x80FF8000u}, {600, 0x00FF0000u}};
    const OHI_UIOverlayImage::ScaleStep pulseScales[] = {{0, 1.0f}, {1200, 3.5f}};
    for (const auto& point : points) {
        // Each point gets two images. The pulse is added first so that the fixed marker ends up
        // beneath it.
        for (const bool pulse : {true, false}) {
            // Each new item goes to the bottom, below the ones added before it.
            auto* item = new OHI_UIOverlayImage();
            item->SetPosition({point->x, point->y});
            item->styleImage = image;
            item->SetBounds(-48.0f, -48.0f, 48.0f, 48.0f);
            item->SetExtents(-8.0f, -8.0f, 8.0f, 8.0f);
            item->hasShadow = pulse;
            item->SetStateColorKeys(pulseColors, pulse ? 3 : 1, 0, false);
            item->SetScaleKeys(pulseScales, pulse ? 2 : 1, 0);
            layer->AddChild(item, OHI_UIOverlayObject::kAtBottom);
        }
    }
}

const ClientZoneDataManager::HotSpot*
ClientZoneDataManager::FindNearestHotSpot(int32_t zoneId, const Vector3d& position) const
{
    // Zone 0 and a position exactly at the origin both count as no place to search from.
    if (zoneId == 0 || (position.x == 0.0f && position.y == 0.0f && position.z == 0.0f))
        return nullptr;
    const HotSpotRecord* record = FindHotSpotRecord(zoneId);
    if (record == nullptr)
        return nullptr;
    const HotSpot* nearest = nullptr;
    float best = 0.0f;
    for (const auto& point : record->points) {
        // A point at exactly 0, 0 is passed over as unset.
        if (point->x * point->x + point->y * point->y <= 0.0f)
            continue;
        const float dx = point->x - position.x;
        const float dy = point->y - position.y;
        // Height is ignored and squared distances are compared, which gives the same order without
        // a square root.
        const float distance = dx * dx + dy * dy;
        // The null test lets the first usable point in whatever its distance, as best starts at 0.
        // On a tie the later point wins: from 10, 10 the points 13, 14 and 10, 15 both give 25,
        // and the second is returned. The record keeps ownership of the result.
        if (nearest == nullptr || distance <= best) {
            nearest = point.get();
            best = distance;
        }
    }
    return nearest;
}

void ClientZoneDataManager::RefreshAllBuildingLinks()
{
    for (BuildingLink* link : GetAllBuildingLinks())
        static_cast<LinkLine*>(link)->Refresh();
}

void ClientZoneDataManager::OnContinentalLockUpdate(ContinentalLockUpdateMessage& message)
{
    ZoneInformation* zone = FindZoneInfo(message.GetZoneId());
    const int32_t owner = message.GetZoneOwner();
    // An unchanged owner stops here, so a repeated message doesn't bring a second chat notice.
    if (zone == nullptr || owner == zone->lockEmpire)
        return;
    // Stored before the map is looked for, so GetZoneLockInfo is right even without a HUD.
    zone->lockEmpire = owner;
    HUDOverheadMap* map = m_hud != nullptr ? m_hud->GetOverheadMap() : nullptr;
    // A map can only come from a HUD, so this test also covers the use of m_hud for the chat
    // message at the end.
    if (map == nullptr)
        return;
    map->OnContinentLockChanged(zone->zoneId, owner);
    // An owner outside 0 to 2, such as -1 for no lock, reaches the map but gives no notice; the
    // test also keeps the index into the name table in range.
    if (owner < 0 || owner > 2)
        return;
    static const char* const empires[3] = {"@RoduveZidozero", "@RerOdiradazuvad", "@ZuvaDoziduzizud"};
    const char* shortName = ZoneTable::GetShortNameById(zone->zoneId);
    const UIString empire = Localized(empires[owner]);
    // A zone without a short name is looked up under a bare "@", as a null pointer can't be
    // appended to the string.
    const UIString zoneName = Localized(std::string("@") + (shortName != nullptr ? shortName : ""));
    UIString text;
    // The arguments are pointers into empire and zoneName, which must therefore outlive the call;
    // the empire is the first argument and the zone the second.
    FormatStringArguments(text, Localized("@ContinentLockMessage").c_str(),
                          {empire.c_str(), zoneName.c_str()});
    ChatMessage chat;
    chat.SetChannel(kLockNoticeChannel);
    chat.SetWideText(text);
    m_hud->AddChatMessage(chat);
}
