// The vehicle creation pad's client object.
#include "vlclient/vehicles/ClientVehicleCreationPad.h"

#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/VehicleCreationPad.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/RenderContext.h"
#include "vlclient/vehicles/PlacedObjectSounds.h"
#include "vlclient/vehicles/SafeDiv.h"

#include <string>

namespace {

constexpr float kSmallestPadStart = 0.01f;
constexpr uint32_t kDebugPadSkeletons = 0x40000;
constexpr float kActivateRange = 50.0f;
constexpr float kActivateVolume = 1.0f;
// The wire triangles are drawn for one frame.
constexpr float kKillZoneLifetime = 0.0f;

// The empty name and "null" both mean that no name is set. The empty text is tested first, by its
// leading terminator.
bool NamesBone(InternedName name)
{
    return name.Text()[0] != '\0' && !(name == InternedName("null"));
}

// The raw definition value of the key as a name; "null" without it.
InternedName RawName(const ClientGameObjectProperties* record, const char* key)
{
    // A missing record, a missing key and an empty value all end as "null", so callers need only
    // the one NamesBone test.
    std::string text;
    if (record == nullptr || !record->GetValueString(InternedName(key), text) || text.empty())
        return InternedName("null");
    return InternedName(text.c_str());
}

bool RawFlag(const ClientGameObjectProperties* record, const char* key)
{
    std::string text;
    if (record == nullptr || !record->GetValueString(InternedName(key), text))
        return false;
    // Only ASCII capitals are folded, so "TRUE" and "Yes" count as set, while any text other than
    // the three below reads as false.
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text == "true" || text == "1" || text == "yes";
}

// The kind is checked before the cast, so a null or an object of another kind gives null, and
// callers must handle that.
VehicleCreationPad* GenericPad(GameObject* generic)
{
    return generic != nullptr && generic->IsKindOf(kGameObjectTypeVehicleCreationPad)
               ? static_cast<VehicleCreationPad*>(generic)
               : nullptr;
}

} // namespace

ClientVehicleCreationPad::ClientVehicleCreationPad(GameObject* generic, ClientGameObjectProperties* record)
    : ClientMapObject(generic, record)
{
}

bool ClientVehicleCreationPad::Initialize()
{
    // The base result is returned as it is: a pad without bones or animations does not fail here,
    // it keeps -1 indices and default lengths.
    const bool initialized = ClientMapObject::Initialize();
    SetUpAnimations();
    ClientGameObjectProperties* record = GetProperties();
    if (record != nullptr) {
        m_padBone = FindBone(record->animattachbonename);
        m_altPadBone = FindBone(record->altanimattachbonename);
    }
    return initialized;
}

int32_t ClientVehicleCreationPad::FindBone(InternedName name)
{
    // The index belongs to mesh sequence 0, the same sequence OnVehicleAdded turns the bone on.
    EngineHandle* sequence = GetMeshSequence(0);
    if (sequence == nullptr || !NamesBone(name))
        return -1;
    return ClientObjectHost::Get().GetEngine().GetBoneIndex(sequence, name);
}

void ClientVehicleCreationPad::SetUpAnimations()
{
    EngineHandle* system = GetAnimationSystem();
    if (system == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    engine.ReserveAnimIndex(system, 2, this);
    const char* keys[2] = {"animname_open", "animname_close"};
    // The enum value serves as the animation index and as the position in keys, m_durations and
    // m_played, so all four must keep the same order.
    for (uint32_t index : {kOpen, kClose}) {
        const InternedName name = RawName(GetProperties(), keys[index]);
        if (!NamesBone(name))
            continue;
        engine.AnimId(system, static_cast<int32_t>(index), name);
        const float duration = engine.GetAnimationDuration(system, static_cast<int32_t>(index));
        // A length of zero or less keeps the default of 2 seconds, so the speed worked out from it
        // later is not zero.
        if (duration > 0.0f)
            m_durations[index] = duration;
    }
}

void ClientVehicleCreationPad::NotifyObjectChanged(const GameObjectEvent& event)
{
    ClientMapObject::NotifyObjectChanged(event);
    GameObject* generic = GetGameObject();
    // Events about other objects go no further than the base class.
    if (generic == nullptr || event.object != generic)
        return;
    switch (event.id) {
    case kEventStateReceivedChanged:
        if (VehicleCreationPad* pad = GenericPad(generic))
            pad->BuildKillBox();
        break;
    case kEventChildAdded: {
        // The cast relies on the event id: an event sent with a child id must really be a
        // ChildEvent.
        GameObject* child = static_cast<const ChildEvent&>(event).child;
        if (child != nullptr && child->IsKindOf(kGameObjectTypeVehicle))
            OnVehicleAdded(child);
        break;
    }
    case kEventChildRemoved:
        OnChildLeft(static_cast<const ChildEvent&>(event).child);
        break;
    default:
        break;
    }
}

// Squares up the pad bone, names the bones that join vehicle and pad, then opens the doors. The
// angles are stored first, because OnChildLeft gives them back when the child goes.
void ClientVehicleCreationPad::OnVehicleAdded(GameObject* vehicle)
{
    m_vehicleAngles = vehicle->mOrientation;
    ClientGameObject* client = vehicle->mClientObject;
    const ClientGameObjectProperties* vehicleRecord = client != nullptr ? client->GetProperties() : nullptr;
    ClientGameObjectProperties* record = GetProperties();
    const InternedName altName = record != nullptr ? record->altanimattachbonename : InternedName("null");
    // The alternate bone needs both sides: the vehicle's definition must ask for it and the pad's
    // must name one. Otherwise the ordinary bone is used.
    const bool useAlt = RawFlag(vehicleRecord, "usealternateattachbonenameifavailable") && NamesBone(altName);
    const InternedName boneName =
        useAlt ? altName : (record != nullptr ? record->animattachbonename : InternedName("null"));
    // The index must follow the same choice as the name above, or one bone would be straightened
    // and another attached to.
    const int32_t bone = useAlt ? m_altPadBone : m_padBone;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    EngineHandle* sequence = GetMeshSequence(0);
    if (sequence != nullptr && bone >= 0) {
        int32_t angles[3] = {0, 0, 0};
        // Only the first two angles are cleared and the third is kept: {5, 0, 90} becomes {0, 0,
        // 90}, while {0, 0, 90} is left alone.
        if (engine.GetBoneRot(sequence, bone, angles) && (angles[0] != 0 || angles[1] != 0))
            engine.SetRot(sequence, bone, EngineAngles{0, 0, angles[2]});
    }
    if (client != nullptr && vehicleRecord != nullptr)
        client->SetAttachmentNames(boneName, vehicleRecord->animattachbonename, 0);
    const VehicleCreationPad* pad = GenericPad(GetGameObject());
    // Speed is the animation's own length over the wanted one: 2 seconds of animation with 4
    // wanted gives 0.5. Without a pad object both are the same length, so the ratio is 1.
    const float desired = pad != nullptr ? pad->GetOpenDuration() : m_durations[kOpen];
    if (PlayPadAnimation(kOpen, 0.0f, SafeDiv(m_durations[kOpen], desired, 1.0f)))
        TellWatchers(kEventDoorOpened);
}

void ClientVehicleCreationPad::OnChildLeft(GameObject* child)
{
    ClientGameObject* client = child != nullptr ? child->mClientObject : nullptr;
    EngineHandle* sequence = client != nullptr ? client->GetMeshSequence(0) : nullptr;
    if (sequence == nullptr)
        return;
    // The angles go to both the game object and bone 0 of its mesh, so that the two agree. A child
    // without a mesh sequence has already returned and keeps its orientation.
    child->SetOrientation(m_vehicleAngles);
    ClientObjectHost::Get().GetEngine().SetRot(
        sequence, 0, EngineAngles{m_vehicleAngles.x, m_vehicleAngles.y, m_vehicleAngles.z});
}

bool ClientVehicleCreationPad::PlayPadAnimation(uint32_t index, float startTime, float speed)
{
    EngineHandle* system = GetAnimationSystem();
    // An index past the array is refused before m_played is read with it.
    if (system == nullptr || index >= m_played.size() || m_played[index])
        return false;
    // Marked as played before the engine is asked, so a second vehicle event cannot restart the
    // doors; the mark stays until OnAnimationCallback reports the end of the close.
    m_played[index] = true;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const bool started = engine.TriggerAnimation(system, static_cast<int32_t>(index), speed, nullptr);
    if (started && startTime > kSmallestPadStart) {
        if (EngineHandle* sequence = GetMeshSequence(0))
            engine.ProcessAnims(sequence, startTime);
    }
    if (index == kOpen) {
        if (GameObject* generic = GetGameObject())
            PlayPlacedObjectSound(InternedName("vehicle_construction_pad_activate.wav"), generic->mPosition,
                                  kActivateRange, kActivateVolume);
    }
    return started;
}

// The counterpart of the opening in OnVehicleAdded, with the speed found the same way; watchers
// are told only if the animation starts.
void ClientVehicleCreationPad::CloseDoors()
{
    const VehicleCreationPad* pad = GenericPad(GetGameObject());
    const float desired = pad != nullptr ? pad->GetCloseDuration() : m_durations[kClose];
    if (PlayPadAnimation(kClose, 0.0f, SafeDiv(m_durations[kClose], desired, 1.0f)))
        TellWatchers(kEventDoorClosed);
}

void ClientVehicleCreationPad::OnAnimationCallback(int32_t index)
{
    // The end of the open changes nothing. The end of the close clears both marks, so the next
    // vehicle can run the whole cycle again.
    if (index == static_cast<int32_t>(kClose))
        m_played = {};
}

void ClientVehicleCreationPad::TellWatchers(int32_t eventId)
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr || generic->mManager == nullptr)
        return;
    // One event object serves both calls, the pad's own observers first; it lives on the stack and
    // is gone when this method returns.
    const GameObjectEvent event(generic, eventId);
    generic->mManager->NotifyObjectObservers(event);
    generic->mManager->NotifyEventObservers(event);
}

void ClientVehicleCreationPad::Update(float seconds)
{
    ClientMapObject::Update(seconds);
    const uint32_t flags = GetClientFlags();
    // Both flags must be set to skip this step, so a pad that is meant to be drawn but has not
    // been still moves its doors.
    if ((flags & kFlagDraw) == 0 || (flags & kFlagDrawn) == 0)
        ProcessAnims(seconds);
}

void ClientVehicleCreationPad::Render(const RenderContext& context)
{
    // Update reads this mark to decide whether it has to advance the animations itself.
    SetClientFlags(kFlagDrawn, true);
    if (GameObject* generic = GetGameObject()) {
        for (GameObject* child : generic->mChildren) {
            ClientGameObject* client = child != nullptr ? child->mClientObject : nullptr;
            // Either flag is enough for a child to be drawn; empty entries and children without a
            // client object are passed over.
            if (client != nullptr && (client->GetClientFlags() & (kFlagDraw | kFlagAlwaysDraw)) != 0)
                client->Render(context);
        }
    }
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    if ((engine.GetDebugFlags() & kDebugPadSkeletons) == 0)
        return;
    if (EngineHandle* sequence = GetMeshSequence(0))
        engine.RenderSkeleton(sequence, InternedName());
    RenderKillZone();
}

void ClientVehicleCreationPad::RenderKillZone()
{
    const VehicleCreationPad* pad = GenericPad(GetGameObject());
    if (pad == nullptr)
        return;
    const GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    // Without a player object the zone takes the clear colour.
    const bool inside = player != nullptr && pad->IsInKillBox(player->mPosition);
    const uint32_t colour = inside ? kKillZoneOccupied : kKillZoneClear;
    const auto& corners = pad->GetKillBoxCorners();
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    // The four corners form a quadrilateral, split along the diagonal from corner 0 to corner 2;
    // the corners must run in order around the edge for the two triangles to cover it.
    engine.AddWireTri(corners[0], corners[1], corners[2], colour, kKillZoneLifetime);
    engine.AddWireTri(corners[0], corners[2], corners[3], colour, kKillZoneLifetime);
}
