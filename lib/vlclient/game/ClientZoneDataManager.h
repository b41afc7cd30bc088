// The client's zone data: the zone data with its buildings and links made the overhead map's objects, the
// hot spots of every zone with their markers, and the world server's building, hot-spot and continent-lock
// messages.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/UIString.h"
#include "vlclient/game/ZoneDataManager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class BuildingInfoUpdateMessage;
class ContinentalLockUpdateMessage;
class HotspotUpdateMessage;
class HUD;

class ClientZoneDataManager : public ZoneDataManager {
public:
    // The priority of a zone that never had an update: it sorts after all others.
    static constexpr uint32_t kUnsetPriority = 65226;
    // The chat channel of the continent-lock notice.
    static constexpr int32_t kLockNoticeChannel = 48;
    // The zone of a map outside the zone table, as the offline training's grounds are: it has a hot-spot
    // record too, so that a lesson's staged hot spots show on its map.
    static constexpr int32_t kUntabledZoneId = 0;

    struct HotSpot {
        float x = 0.0f;
        float y = 0.0f;
        int32_t zoneId = 0;
    };
    struct HotSpotRecord {
        int32_t zoneId = 0;
        uint32_t priority = kUnsetPriority;
        uint8_t flag = 0;
        std::vector<std::unique_ptr<HotSpot>> points;
    };

    ClientZoneDataManager(GameObjectManager* objects = nullptr, CommandParser* parser = nullptr);
    ~ClientZoneDataManager() override;

    // The one instance, made and initialised on the first call (its result is not checked) with the object
    // manager given by SetObjectManager and the global command parser; Destroy deletes it.
    static ClientZoneDataManager* Instance();
    static void Destroy();
    static void SetObjectManager(GameObjectManager* objects);

    // The HUD whose overhead map and chat show the zone data; null: none. Records read before the HUD's map
    // existed put their items on it now.
    void SetHud(HUD* hud);

    bool Initialize() override;
    std::unique_ptr<BuildingInformation> CreateBuildingInformation(const BuildingInformation& from) override;
    std::unique_ptr<BuildingLink> CreateBuildingLink(const BuildingLink& from) override;

    // Types 160, 161 and 168; unknown zones and buildings are ignored.
    virtual void OnHotSpotUpdate(HotspotUpdateMessage& message);
    virtual void OnBuildingInfoUpdate(BuildingInfoUpdateMessage& message);
    virtual void OnContinentalLockUpdate(ContinentalLockUpdateMessage& message);

    // Deletes every zone's points; the next marker refresh runs.
    void ClearHotSpots();
    // Forgets what the world server said (building owners and states, continent locks, hot spots and their
    // priorities), as the records stood before its first message; the map shows it at once. The next world
    // tells its own.
    void ForgetWorldState();
    // The building's shown name; empty for no such building.
    UIString GetBuildingName(int32_t zoneId, int32_t mapGuid) const;
    // False when the zone has no record.
    bool GetZoneLockInfo(int32_t zoneId, int32_t& empire, bool& isSanctuary) const;
    // The zone's hot spot nearest to the position (x and y); of equal distances the later. Null for zone 0,
    // the position (0, 0, 0), or no hot spot away from (0, 0).
    const HotSpot* FindNearestHotSpot(int32_t zoneId, const Vector3d& position) const;
    // Shows the hot spots by the records' flags and priorities when forced or after a clear.
    void RefreshHotSpotMarkers(bool force);
    void RefreshAllBuildingLinks();
    // Tells every building of the zone whether its owner has a working amp station there.
    void UpdateAmpStationBenefits(int32_t zoneId);

    const HotSpotRecord* FindHotSpotRecord(int32_t zoneId) const;

protected:
    // Lines under the category "ClientZoneDataManager", cut at 4,096 bytes.
    static void Log(const char* source, const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    void ShowHotSpotMarkers(int32_t zoneId, const std::vector<std::unique_ptr<HotSpot>>& points);

    HUD* m_hud = nullptr;
    std::map<int32_t, HotSpotRecord*> m_hotSpotsByZone;
    std::vector<std::unique_ptr<HotSpotRecord>> m_hotSpotRecords;
    bool m_hotSpotsChanged = false;
};
