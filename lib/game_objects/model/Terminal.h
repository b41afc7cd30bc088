// The placed objects that players use (purchase, vehicle, certification, implant and spawn terminals,
// lockers, medical terminals): their common definition and the interaction code an avatar looking at one
// gets. The capture terminal and the resource silo have files of their own.
#pragma once

#include "game_objects/model/InteractionCodes.h"
#include "game_objects/model/MapObject.h"

#include <cstdint>

class TerminalProperties;

class Terminal : public MapObject {
public:
    ~Terminal() override;

    // True for 0, 7 and 14; each class adds its own code.
    bool IsKindOf(GameObjectTypeId type) const override;
    // The hint of the terminal's building or vehicle: unpowered, destroyed, hacked, another empire.
    int32_t GetInteraction(GameObject* actor) override;

    const TerminalProperties* GetTerminalProperties() const { return mTerminalProperties; }
    // Whether an entry of the for-sale list offers the item.
    bool IsForSale(InternedName item) const;
    // The definition's advanced medical flag, or the terminal's empire holds a cryo facility.
    bool IsAdvancedMedicalAvailable() const;
    // Whether the actor is within the class's use radius (the boundary inside).
    bool IsInUseRange(const GameObject* actor) const;

protected:
    Terminal(TerminalProperties* properties, uint16_t guid);

    TerminalProperties* mTerminalProperties;
};

// A terminal class that adds only its type code and its interaction rule.
template <GameObjectTypeId Code> class TerminalOfType : public Terminal {
public:
    TerminalOfType(TerminalProperties* properties, uint16_t guid) : Terminal(properties, guid) {}
    bool IsKindOf(GameObjectTypeId type) const override { return type == Code || Terminal::IsKindOf(type); }
};

// In use range and not mounted: the building's hint, or 5.
class OrderTerminal : public TerminalOfType<kGameObjectTypeOrderTerminal> {
public:
    using TerminalOfType::TerminalOfType;
    int32_t GetInteraction(GameObject* actor) override;
};

// In use range: the building's hint, or 2.
class SpawnTerminal : public TerminalOfType<kGameObjectTypeSpawnTerminal> {
public:
    using TerminalOfType::TerminalOfType;
    int32_t GetInteraction(GameObject* actor) override;
};

// In use range: the building's hint, or 4.
class CertificationTerminal : public TerminalOfType<kGameObjectTypeCertificationTerminal> {
public:
    using TerminalOfType::TerminalOfType;
    int32_t GetInteraction(GameObject* actor) override;
};

// The building's hint wherever the actor is.
class ImplantTerminalInterface : public TerminalOfType<kGameObjectTypeImplantTerminalInterface> {
public:
    using TerminalOfType::TerminalOfType;
};

class MainTerminal : public TerminalOfType<kGameObjectTypeMainTerminal> {
public:
    using TerminalOfType::TerminalOfType;
};

// In use range: 3 for its own empire or when the locker is hacked, else 24.
class Locker : public TerminalOfType<kGameObjectTypeLocker> {
public:
    using TerminalOfType::TerminalOfType;
    int32_t GetInteraction(GameObject* actor) override;
};

// A medical terminal, switched on and off by the server.
class MedicalTerminal : public TerminalOfType<kGameObjectTypeMedicalTerminal> {
public:
    using TerminalOfType::TerminalOfType;
    // In use range: the building's hint.
    int32_t GetInteraction(GameObject* actor) override;
    // A change raises event 158.
    void SetActive(uint8_t active);
    uint8_t IsActive() const { return mActive; }

private:
    uint8_t mActive = 0;
};

// A vehicle terminal and the creation pad it controls, found once the map's objects are all made.
class VehiclePurchaseTerminal : public TerminalOfType<kGameObjectTypeVehicleTerminal> {
public:
    // How far from the terminal its pad may stand.
    static constexpr float kPadSearchRadius = 1000.0f;

    using TerminalOfType::TerminalOfType;
    ~VehiclePurchaseTerminal() override;

    // Waits for the map's objects (event 2), then the base initialisation.
    bool Initialize() override;
    // On event 2: the nearest vehicle creation pad within 1000 (logged when none); the pad is dropped when
    // it is deleted.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // In use range and not mounted: the building's hint, or 1.
    int32_t GetInteraction(GameObject* actor) override;

    GameObject* GetControlledPad() const { return mPad; }

private:
    GameObject* mPad = nullptr;
    bool mWaitingForMap = false;
};
