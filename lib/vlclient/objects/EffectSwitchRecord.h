// The client kinds of a vehicle's mount zones (seat, cargo and equipment zones): each finds its two marker
// effects in its owner's first effect package and fades them in and out.
#pragma once

#include "game_objects/definitions/ClientEquipmentMountZoneProperties.h"
#include "game_objects/definitions/ClientMountZoneProperties.h"
#include "game_objects/model/CargoMountZone.h"
#include "game_objects/model/EquipmentMountZone.h"
#include "game_objects/model/VehicleMountZone.h"
#include "utils/InternedName.h"
#include "vlclient/objects/ClientCargoMountZoneProperties.h"

#include <cstdint>

class ClientGameObject;
class GameObject;
struct EngineHandle;

// The two effects of one zone: "effect" (the zone can be used) and "effect_na" (it cannot), as indices into
// the owner's first effect package (-1: unknown), and whether each is shown. The indices belong to the
// package they were found in: the zones get their owner before the owner's client object exists, so a switch
// looks them up again whenever the owner's first package is not the one it looked in.
class EffectSwitch {
public:
    EffectSwitch(InternedName firstName, InternedName secondName) : m_names{firstName, secondName} {}

    // Looks both names up in the owner's current first effect package; both -1 without one.
    void Resolve(GameObject* owner);
    // Fades the effect in or out over 0.1 s and sets or clears its shown byte; with no such effect nothing
    // happens and the byte keeps its value.
    void Show(GameObject* owner, int which);
    void Hide(GameObject* owner, int which);

    int32_t GetIndex(int which) const { return m_indices[which]; }
    bool IsOn(int which) const { return m_on[which] != 0; }

private:
    // The owner's first effect package, after looking the names up again when it changed; null without one.
    EngineHandle* CurrentPackage(GameObject* owner);
    bool Fade(GameObject* owner, int which, bool in);

    InternedName m_names[2];
    int32_t m_indices[2] = {-1, -1};
    uint8_t m_on[2] = {0, 0};
    EngineHandle* m_resolvedPackage = nullptr;
};

// A mount zone of the object model (Zone) with its client definition (Record) and the effect switch.
template <class Zone, class Record> class EffectSwitchRecord : public Zone {
public:
    // The record belongs to the vehicle's definition and outlives the zone.
    explicit EffectSwitchRecord(const Record* record)
        : Zone(record), m_effects(record->effect, record->effect_na), m_record(record)
    {
    }

    bool Initialize() override { return Zone::Initialize(); }
    // The base's; then the effects are looked up in the owner's first effect package, when it has one.
    void SetOwner(GameObject* owner) override
    {
        Zone::SetOwner(owner);
        ResolveEffects();
    }
    // Looks the two effects up again in the owner's first effect package (the vehicle made or rebuilt it).
    void ResolveEffects() { m_effects.Resolve(this->mOwner); }

    void ShowFirstEffect() { m_effects.Show(this->mOwner, 0); }
    void HideFirstEffect() { m_effects.Hide(this->mOwner, 0); }
    void ShowSecondEffect() { m_effects.Show(this->mOwner, 1); }
    void HideSecondEffect() { m_effects.Hide(this->mOwner, 1); }
    bool IsFirstEffectOn() const { return m_effects.IsOn(0); }
    bool IsSecondEffectOn() const { return m_effects.IsOn(1); }
    int32_t GetFirstEffectIndex() const { return m_effects.GetIndex(0); }
    int32_t GetSecondEffectIndex() const { return m_effects.GetIndex(1); }

    // The owner's client object, or null.
    ClientGameObject* GetOwnerClientObject() const;
    const Record* GetClientProperties() const { return m_record; }

private:
    EffectSwitch m_effects;
    const Record* m_record;
};

// Made by the client object manager's part makers for the vehicle's three zone lists.
using ClientMountZone = EffectSwitchRecord<VehicleMountZone, ClientMountZoneProperties>;
using ClientCargoMountZone = EffectSwitchRecord<CargoMountZone, ClientCargoMountZoneProperties>;
using ClientEquipmentMountZone = EffectSwitchRecord<EquipmentMountZone, ClientEquipmentMountZoneProperties>;

// The owner's client object, read from the owner each time (the zone never outlives its owner, but the client
// object is made after it and may be rebuilt).
ClientGameObject* OwnerClientObject(GameObject* owner);

template <class Zone, class Record>
ClientGameObject* EffectSwitchRecord<Zone, Record>::GetOwnerClientObject() const
{
    return OwnerClientObject(this->mOwner);
}
