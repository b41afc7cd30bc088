// The game controller's drop-pod landing search.
#include "vlclient/game/VorlaneGame.h"

#include "utils/VorlaneStringMap.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/DropzonManager.h"
#include "vlclient/game/TerrainMap.h"
#include "vlclient/game/VorlaneGameParts.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/WarpgateOverlayObject.h"

#include <vector>

namespace {

// The search square grows by this much a step from its first half-size, until it covers the map.
constexpr int32_t kFirstSearchRadius = 300;
// Added to the half-size after a square in which no position was free, so the half-sizes run 300,
// 400, 500 and so on.
constexpr int32_t kSearchRadiusStep = 100;
// With a first half-size of 300 and a step of 100 the last pass uses 8200, the first value not
// below 8192, so a point picked in a corner of the map still has the whole map in its square.
constexpr int32_t kMapSize = 8192;

} // namespace

// Tests the point against a circle around each building of the zone, ignoring height. A zone
// without building data has nothing in the way and gives false.
bool VorlaneGame::IsInsideZoneBuilding(int32_t zoneId, float x, float y)
{
    ClientZoneDataManager* zones = m_parts.GetZoneData();
    const auto* buildings = zones != nullptr ? zones->FindZoneBuildings(zoneId) : nullptr;
    if (buildings == nullptr)
        return false;
    for (const auto& record : *buildings) {
        // The client's zone data makes every building record an overlay object.
        const auto& building = static_cast<const WarpgateOverlayObject&>(*record);
        const float dx = building.position.x - x;
        const float dy = building.position.y - y;
        const float radius = building.GetCoveredRadius();
        // Comparing squares needs no root, and a point on the rim counts as inside: offsets 6 and
        // 8 with radius 10 give 100 <= 100.
        if (dx * dx + dy * dy <= radius * radius)
            return true;
    }
    return false;
}

// The outputs and the mDropPod fields are written only on success. A failure prints a chat line
// and leaves them as they were.
bool VorlaneGame::FindDropPodLanding(int32_t zoneId, float pickedX, float pickedY, float& outX, float& outY)
{
    // The result is false on every path, with or without a HUD, so a failure is told and returned
    // in one statement.
    const auto notify = [this](const char* key) {
        if (HUD* hud = m_parts.GetHud())
            hud->PrintToChat(VorlaneStringMap::Instance()->LookupString(key));
        return false;
    };
    DropzonManager& drops = DropzonManager::Instance();
    // The zone's drop data must be selected before the position queries below. An id without a
    // short name stops here, before its map name is looked up.
    if (ZoneTable::GetShortNameById(zoneId) == nullptr ||
        !drops.SetAndLoadFilename(ZoneTable::GetMapNameById(zoneId)))
        return notify("@CouldNotLoadTFDBErr");
    float x = 0.0f;
    float y = 0.0f;
    if (!drops.GetDropPodPosition(pickedX, pickedY, x, y))
        return notify("@CouldNotFindValidLandingPos");
    if (IsInsideZoneBuilding(zoneId, x, y)) {
        bool found = false;
        std::vector<DropzonManager::Position> candidates;
        // Once the square covers the whole map every cell has been seen.
        for (int32_t radius = kFirstSearchRadius; !found && radius <= kMapSize + kSearchRadiusStep;
             radius += kSearchRadiusStep) {
            drops.CollectDropPodPositions(radius, pickedX, pickedY, candidates);
            // Means nothing until found is set: the first free candidate is taken whatever its
            // distance, and later ones must be strictly nearer to the picked point.
            float best = 0.0f;
            for (const DropzonManager::Position& candidate : candidates) {
                if (IsInsideZoneBuilding(zoneId, candidate.x, candidate.y))
                    continue;
                const float dx = candidate.x - pickedX;
                const float dy = candidate.y - pickedY;
                const float distance = dx * dx + dy * dy;
                if (!found || distance < best) {
                    found = true;
                    best = distance;
                    x = candidate.x;
                    y = candidate.y;
                }
            }
        }
        if (!found)
            return notify("@CouldNotFindValidLandingPos");
    }
    outX = x;
    outY = y;
    mDropPodX = x;
    mDropPodY = y;
    mDropPodGroundZ = TerrainMap::Instance().GetHeightAt(x, y);
    return true;
}
