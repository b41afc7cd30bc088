// The terminals' interaction codes, catalogue and pads.
#include "game_objects/model/Terminal.h"

#include "game_objects/definitions/BuildingProperties.h"
#include "game_objects/definitions/TerminalProperties.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/CaptureTerminal.h"
#include "game_objects/model/FacilityRegistry.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "utils/LogSink.h"

// Decides which interaction code an actor gets from a terminal, and ties vehicle terminals to
// their creation pads. The base class works out a hint from the parent building or vehicle. Most
// of the usable classes first test the use range, then let that hint win over their own code. A
// vehicle terminal registers for the map-loaded event in Initialize, picks its pad when the event
// arrives, and from then on watches the pad so that it can forget it on deletion.
Terminal::Terminal(TerminalProperties* properties, uint16_t guid)
    : MapObject(properties, guid), mTerminalProperties(properties)
{
}

Terminal::~Terminal() = default;

bool Terminal::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeTerminal || MapObject::IsKindOf(type);
}

// The first test that matches wins, so the order is the priority: in a building without power, a
// destroyed terminal still reports unpowered.
int32_t Terminal::GetInteraction(GameObject* actor)
{
    GameObject* parent = mParent;
    if (parent == nullptr)
        return kInteractionNone;
    if (parent->IsKindOf(kGameObjectTypeBuilding)) {
        const auto* building = static_cast<const Building*>(parent);
        if (building->GetPowerState() == Building::kUnpowered)
            return kInteractionUnpowered;
        if (IsDestroyed())
            return kInteractionDestroyed;
        // A hacked terminal gives no hint before the empire is compared, so actors of another
        // empire get the class's own code from the helpers below.
        if (IsHacked())
            return kInteractionNone;
        // Without a capture terminal neither the building's hack nor the actor's empire counts.
        if (building->GetCaptureTerminal() == nullptr)
            return kInteractionNone;
        if (building->IsBuildingHacked())
            return kInteractionBuildingHacked;
        if (actor != nullptr && actor->mEmpire != mEmpire)
            return kInteractionOtherEmpire;
        return kInteractionNone;
    }
    if (parent->IsKindOf(kGameObjectTypeVehicle) && parent->IsDestroyed())
        return kInteractionDestroyed;
    return kInteractionNone;
}

bool Terminal::IsForSale(InternedName item) const
{
    return mTerminalProperties != nullptr && mTerminalProperties->IsForSale(item);
}

bool Terminal::IsAdvancedMedicalAvailable() const
{
    if (mTerminalProperties != nullptr && mTerminalProperties->advanced_medical_terminal)
        return true;
    // The registry is asked only when the definition's flag is off; without a manager or registry
    // the answer is no.
    const FacilityRegistry* registry = mManager != nullptr ? mManager->GetFacilityRegistry() : nullptr;
    return registry != nullptr &&
           registry->EmpireHoldsType(mEmpire, BuildingProperties::kBaseTypeCryoFacility);
}

bool Terminal::IsInUseRange(const GameObject* actor) const
{
    if (actor == nullptr)
        return false;
    const Vector3d d = actor->mPosition - mPosition;
    const float radius = GetUseRadius();
    // Squared lengths are compared, which saves the root and gives the same result for a radius
    // that is not negative.
    return d.x * d.x + d.y * d.y + d.z * d.z <= radius * radius;
}

namespace {

// The rule of the terminals that an avatar uses on foot: the building's hint, or the class's own code.
int32_t OnFootInteraction(Terminal& terminal, GameObject* actor, int32_t code)
{
    // An actor with a parent counts as mounted and gets no code.
    if (actor == nullptr || actor->mParent != nullptr || !terminal.IsInUseRange(actor))
        return kInteractionNone;
    // The qualified call bypasses virtual dispatch; a plain call would enter the override that
    // called this helper and recurse without end.
    const int32_t hint = terminal.Terminal::GetInteraction(actor);
    return hint != kInteractionNone ? hint : code;
}

// In use range: the building's hint, or the class's own code.
int32_t InRangeInteraction(Terminal& terminal, GameObject* actor, int32_t code)
{
    // A null actor also stops here, as IsInUseRange refuses it.
    if (!terminal.IsInUseRange(actor))
        return kInteractionNone;
    const int32_t hint = terminal.Terminal::GetInteraction(actor);
    return hint != kInteractionNone ? hint : code;
}

} // namespace

int32_t OrderTerminal::GetInteraction(GameObject* actor)
{
    return OnFootInteraction(*this, actor, kInteractionOrderTerminal);
}

int32_t SpawnTerminal::GetInteraction(GameObject* actor)
{
    return InRangeInteraction(*this, actor, kInteractionSpawnTerminal);
}

int32_t CertificationTerminal::GetInteraction(GameObject* actor)
{
    return InRangeInteraction(*this, actor, kInteractionCertificationTerminal);
}

int32_t Locker::GetInteraction(GameObject* actor)
{
    if (!IsInUseRange(actor))
        return kInteractionNone;
    // The actor is not null here because the range test refused null. The building's hint is not
    // asked, so power and destruction do not change a locker's code.
    return actor->mEmpire == mEmpire || IsHacked() ? kInteractionLocker : kInteractionOtherEmpire;
}

int32_t MedicalTerminal::GetInteraction(GameObject* actor)
{
    // There is no code of its own: a usable terminal gives the same none as one out of range.
    return IsInUseRange(actor) ? Terminal::GetInteraction(actor) : kInteractionNone;
}

void MedicalTerminal::SetActive(uint8_t active)
{
    // Repeating the current value raises no event, so observers hear of real changes only.
    if (active == mActive)
        return;
    mActive = active;
    RaiseEvent(kEventMedicalTerminalActiveChanged);
}

VehiclePurchaseTerminal::~VehiclePurchaseTerminal() = default;

bool VehiclePurchaseTerminal::Initialize()
{
    if (mManager != nullptr)
        mWaitingForMap = mManager->StartObservingEvent(this, kEventMapObjectsLoaded);
    return Terminal::Initialize();
}

void VehiclePurchaseTerminal::NotifyObjectChanged(const GameObjectEvent& event)
{
    Terminal::NotifyObjectChanged(event);
    // The null test matters: without it, a deletion event that carries no object would match a
    // terminal that has no pad.
    if (event.id == kEventObjectDeleted && event.object != nullptr && event.object == mPad) {
        // The pad goes before the terminal (a new map); nothing is left to control.
        StopObserving(mPad, kEventObjectDeleted);
        mPad = nullptr;
        return;
    }
    if (event.id != kEventMapObjectsLoaded || !mWaitingForMap || mManager == nullptr)
        return;
    mPad = mManager->FindNearestObjectWithin(mPosition, kGameObjectTypeVehicleCreationPad, kPadSearchRadius);
    if (mPad != nullptr) {
        Observe(mPad, kEventObjectDeleted);
    } else {
        LogWrite(
            LOG_ERROR, "VehiclePurchaseTerminal", "NotifyObjectChanged",
            "Could not locate a nearby vehicle creation pad to control, this terminal will not function");
    }
    // The search runs once, whether or not a pad was found; a pad made later is not picked up.
    mWaitingForMap = false;
    mManager->StopObservingEvent(this, kEventMapObjectsLoaded);
}

int32_t VehiclePurchaseTerminal::GetInteraction(GameObject* actor)
{
    return OnFootInteraction(*this, actor, kInteractionVehicleTerminal);
}
