// The client object of a facility building: its interior lights and warning lights by hack and power state,
// the owning empire's colour, the silo's fill level and low-resource warning, the capture core's animation,
// the chat lines for a player inside the facility, and the facility's barriers.
#pragma once

#include "game_engine/core/EffectHandle.h"
#include "utils/UIString.h"
#include "vlclient/vehicles/ClientMapObject.h"

#include <cstdint>
#include <string>
#include <vector>

class Building;
class ClientBarrier;
class ClientBuildingProperties;

class ClientBuilding : public ClientMapObject {
public:
    // The lighting states.
    enum LightState : int32_t {
        kLightsFromBuilding = 0,
        kLightsNormal = 1,
        kLightsHacked = 2,
        kLightsPowerless = 3,
    };

    // The record is the building's client definition, whose barrier tables the barriers are built from.
    // Observes the manager-wide event 2 (all map objects exist).
    ClientBuilding(GameObject* generic, ClientBuildingProperties* record);
    // Forgets the barriers (they stay with the object manager) and ends the silo warning.
    ~ClientBuilding() override;

    // The base's; then the mesh system of the building's class.
    bool Initialize() override;
    // The base reaction, then: 2 builds the barriers once; 7 the lights; 8 a capture core or silo child;
    // 15 the empire's surface effect; 40 the silo's level; 151 the capture core and the lights; 152, 153 and
    // 154 the power, generator and resource reactions; 22 forgets a deleted barrier.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // Only a building with barriers wants updates.
    bool WantsUpdate() override;
    bool IsChildSlotVisible(GameObject* /*child*/, int32_t /*slot*/) override { return true; }
    ClientBuilding* GetClientBuilding() override { return this; }

    // The barriers of the definition's tables, placed in the building's frame.
    void CreateBarriers();
    // Mode 0 takes the state from the building: hacked while its capture terminal has a hacking empire, else
    // powerless while its power is off, else normal. Modes 1 to 3 force one.
    void UpdateInteriorLights(int32_t mode);
    // What the world asks: the same as UpdateInteriorLights (a value outside 1 to 3 takes the building's).
    virtual void SetLightingState(int32_t state);
    // The barrier whose object is nearest to the point (the first of equals): its position, angles and
    // physics name. False, with nothing written, when the building has none.
    bool FindNearestBarrier(const Vector3d& point, Vector3d& position, EulerAngles16& angles,
                            InternedName& name) const;

    const std::vector<ClientBarrier*>& GetBarriers() const { return m_barriers; }
    // The mesh system of the building's class (its path points are parts of it); null when there is none.
    EngineHandle* GetMeshSystem() const { return m_meshSystem; }
    ClientGameObject* GetCaptureCore() const { return m_captureCore; }
    const EffectHandle& GetSiloWarningEffect() const { return m_siloWarningEffect; }

private:
    Building* GetBuilding();
    void OnChildAdded(GameObject* child);
    void OnChildRemoved(GameObject* child);
    void OnEmpireChanged();
    void OnSiloLevelChanged(GameObject* silo);
    void OnHackChanged();
    void OnPowerStateChanged();
    void OnGeneratorStateChanged();
    void OnResourceStateChanged();
    void OnBarrierDeleted(GameObject* object);
    // Whether the player's avatar is inside the building's sphere of influence, with no map load pending.
    bool IsPlayerInFacility();
    // The key's localised text with "%1" the building's display name and "%2" the second text, to the chat.
    void PrintFacilityLine(const char* key, const UIString& second);
    // The mesh state the lights act on: the building's own, else the world's object of the class at the
    // building's position, else the capture core's; null without any.
    EngineHandle* FindLightingMeshState();

    ClientBuildingProperties* m_definition;
    std::vector<ClientBarrier*> m_barriers;
    // The generic object of each barrier, parallel to m_barriers.
    std::vector<GameObject*> m_barrierObjects;
    ClientGameObject* m_captureCore = nullptr;
    GameObject* m_captureCoreObject = nullptr;
    EffectHandle m_siloWarningEffect;
    EngineHandle* m_meshSystem = nullptr;
    bool m_barriersBuilt = false;
};
