// The client's zone data (hot spots, buildings, continental locks), as the world-server client updates it.
#pragma once

class HotspotUpdateMessage;
class BuildingInfoUpdateMessage;
class ContinentalLockUpdateMessage;

class ClientZoneDataManager {
public:
    virtual ~ClientZoneDataManager() = default;
    virtual void OnHotSpotUpdate(HotspotUpdateMessage& message) = 0;                 // type 160
    virtual void OnBuildingInfoUpdate(BuildingInfoUpdateMessage& message) = 0;       // type 161
    virtual void OnContinentalLockUpdate(ContinentalLockUpdateMessage& message) = 0; // type 168
};
