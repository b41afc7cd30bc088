// The client options, buildings and map script as the world reaches them.
#include "vlclient/game/ClientWorldHost.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/game/MapLoader.h"
#include "vlclient/game/TerrainMap.h"
#include "vlclient/objects/ClientBuilding.h"
#include "vlclient/objects/ClientGameObject.h"

void ClientWorldHost::SetDetailFloraLevel(int32_t level)
{
    m_options.detailFlora = level;
}

bool ClientWorldHost::ToggleWorkingSetAnalysis()
{
    m_options.diagnosticFlags ^= kDiagnosticWorkingSetAnalysis;
    return (m_options.diagnosticFlags & kDiagnosticWorkingSetAnalysis) != 0;
}

bool ClientWorldHost::TakeTriangleWebRebuild()
{
    const bool set = (m_options.renderFlags & kRenderRebuildTriangleWeb) != 0;
    m_options.renderFlags &= ~kRenderRebuildTriangleWeb;
    return set;
}

void ClientWorldHost::SetNearestBuildingLighting(const Vector3d& point, int32_t state)
{
    if (m_objects == nullptr)
        return;
    GameObject* building = m_objects->FindNearestObject(point, kGameObjectTypeBuilding);
    if (building == nullptr || building->mClientObject == nullptr)
        return;
    if (ClientBuilding* client = building->mClientObject->GetClientBuilding())
        client->SetLightingState(state);
}

std::unique_ptr<MapScript> ClientWorldHost::CreateMapScript(InternedName mapName)
{
    return std::make_unique<MapLoader>(mapName, m_engine);
}

float ClientWorldHost::GetTerrainHeightAt(float x, float y)
{
    return TerrainMap::Instance().GetHeightAt(x, y);
}
