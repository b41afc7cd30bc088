// The animated barrier's client object.
#include "vlclient/vehicles/ClientAnimatedBarrier.h"

#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/model/AnimatedBarrier.h"
#include "game_objects/model/GameObjectManager.h"
#include "utils/LogSink.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/RenderContext.h"
#include "vlclient/vehicles/ClientBarrier.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Plays an expand and a retract animation as the linked object opens and closes, and keeps a set
// of barrier objects on the bones of its mesh. The constructor only waits for the map to load;
// that event then finds the linked object, sets up the animations, starts the retract and creates
// the barriers. PlayAnimation turns m_animating on and OnAnimationCallback turns it off, and in
// between Update moves each barrier to its bones. The child, bone and angle lists share one index
// per barrier, so they must stay the same length and order.
constexpr float kAnimationSpeed = 1.0f;
constexpr float kSmallestStart = 0.01f;
// A full turn is 16384 units, so 90 degrees are 90 * 16384 / 360 = 4096.
constexpr int32_t kQuarterTurn = 4096;
constexpr uint32_t kDebugSkeletons = 0x40000;

ClientObjectEngine& Engine()
{
    return ClientObjectHost::Get().GetEngine();
}

// A decimal integer; false for anything else.
bool ParseInteger(const char* text, int32_t& out)
{
    const char* end = text + std::char_traits<char>::length(text);
    const auto result = std::from_chars(text, end, out);
    // from_chars stops at the first character it cannot use, so the end check is what turns down
    // "12a"; an empty text fails with an error code.
    return result.ec == std::errc() && result.ptr == end;
}

int32_t DegreesToAngleUnits(int32_t degrees)
{
    // The arithmetic is in double, so large degrees do not overflow before the division; 45 gives
    // 2048 and 1 gives 46 (45.51 rounded).
    return static_cast<int32_t>(std::lround(degrees * 16384.0 / 360.0));
}

} // namespace

ClientAnimatedBarrier::ClientAnimatedBarrier(GameObject* generic, ClientGameObjectProperties* record)
    : ClientMapObject(generic, record)
{
    // The link is looked up only on this event, since the other object may not exist yet at
    // construction.
    if (generic != nullptr && generic->mManager != nullptr)
        generic->mManager->StartObservingEvent(this, kEventMapObjectsLoaded);
}

GameObject* ClientAnimatedBarrier::GetLinkedObject()
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return nullptr;
    // The kind check makes the downcast valid; any other kind answers through its general link.
    if (generic->IsKindOf(kGameObjectTypeAnimatedBarrier))
        return static_cast<AnimatedBarrier*>(generic)->GetPad();
    return generic->GetLinkedObject();
}

void ClientAnimatedBarrier::NotifyObjectChanged(const GameObjectEvent& event)
{
    ClientMapObject::NotifyObjectChanged(event);
    GameObject* generic = GetGameObject();
    GameObjectManager* manager = generic != nullptr ? generic->mManager : nullptr;
    if (manager == nullptr)
        return;
    if (event.id == kEventMapObjectsLoaded) {
        // The event is needed once; an object without a link at this moment gets neither
        // animations nor barriers from here.
        manager->StopObservingEvent(this, kEventMapObjectsLoaded);
        GameObject* linked = GetLinkedObject();
        if (linked == nullptr || m_linked != nullptr)
            return;
        m_linked = linked;
        // The indices must be reserved before PlayAnimation triggers one of them.
        SetUpAnimations();
        PlayAnimation(kRetract, 0.0f);
        manager->StartObservingObject(this, linked, kEventDoorOpened);
        manager->StartObservingObject(this, linked, kEventDoorClosed);
        manager->StartObservingObject(this, linked, kEventObjectDeleted);
        CreateBarriers();
        return;
    }
    // Also protects the deletion loop below, where a null object would match the slots already
    // emptied.
    if (event.object == nullptr)
        return;
    if (event.object == m_linked && event.id == kEventDoorOpened) {
        PlayAnimation(kExpand, 0.0f);
    } else if (event.object == m_linked && event.id == kEventDoorClosed) {
        PlayAnimation(kRetract, 0.0f);
    } else if (event.id == kEventObjectDeleted) {
        if (event.object == m_linked) {
            manager->StopObservingObject(this, m_linked, kEventDoorOpened);
            manager->StopObservingObject(this, m_linked, kEventDoorClosed);
            manager->StopObservingObject(this, m_linked, kEventObjectDeleted);
            m_linked = nullptr;
        }
        // Slots are set to null rather than erased, because the index also picks the barrier's
        // bones and angle; erasing one would shift all later barriers onto the wrong bones.
        for (size_t i = 0; i < m_childObjects.size(); ++i) {
            if (m_childObjects[i] == event.object) {
                manager->StopObservingObject(this, event.object, kEventObjectDeleted);
                m_childObjects[i] = nullptr;
                m_childBarriers[i] = nullptr;
            }
        }
    }
}

void ClientAnimatedBarrier::SetUpAnimations()
{
    EngineHandle* system = GetAnimationSystem();
    if (system == nullptr)
        return;
    ClientObjectEngine& engine = Engine();
    engine.ReserveAnimIndex(system, 2, this);
    engine.AnimId(system, kExpand, InternedName("expand"));
    engine.AnimId(system, kRetract, InternedName("retract"));
}

bool ClientAnimatedBarrier::PlayAnimation(uint32_t index, float startTime)
{
    EngineHandle* system = GetAnimationSystem();
    // Each animation plays once per cycle: opening sets the expand flag, a second opening is
    // refused, closing plays the retract, and the retract's end clears both flags. The index must
    // be below 2.
    if (system == nullptr || index >= m_played.size() || m_played[index])
        return false;
    m_played[index] = true;
    const bool started =
        Engine().TriggerAnimation(system, static_cast<int32_t>(index), kAnimationSpeed, nullptr);
    m_animating = true;
    // Start times up to 0.01 simply play from the beginning.
    if (started && startTime > kSmallestStart) {
        if (EngineHandle* sequence = GetMeshSequence(0))
            Engine().ProcessAnims(sequence, startTime);
    }
    return started;
}

void ClientAnimatedBarrier::OnAnimationCallback(int32_t index)
{
    if (index == static_cast<int32_t>(kExpand)) {
        // The expand flag stays set here, so another expand has to wait for a retract to finish.
        m_animating = false;
    } else if (index == static_cast<int32_t>(kRetract)) {
        m_animating = false;
        m_played = {};
    }
}

void ClientAnimatedBarrier::CreateBarriers()
{
    GameObject* generic = GetGameObject();
    ClientGameObjectProperties* record = GetProperties();
    if (m_barriersBuilt || generic == nullptr || generic->mManager == nullptr || record == nullptr)
        return;
    // Set before the definition is read, so a missing or unusable count is not tried again.
    m_barriersBuilt = true;
    std::string countText;
    int32_t count = 0;
    if (!record->GetValueString(InternedName("num_barriers"), countText) ||
        !ParseInteger(countText.c_str(), count) || count <= 0)
        return;
    std::vector<InternedName> angles;
    std::vector<InternedName> positionBones;
    std::vector<InternedName> rotationBones;
    record->GetValueList(InternedName("barrier_angles"), angles);
    record->GetValueList(InternedName("barrier_names"), m_childNames);
    record->GetValueList(InternedName("barrier_bone_names_pos"), positionBones);
    record->GetValueList(InternedName("barrier_bone_names_rot"), rotationBones);
    // Every barrier needs an entry of each list: the count is cut to the shortest, and to the limit.
    const size_t usable = std::min(
        {angles.size(), m_childNames.size(), positionBones.size(), rotationBones.size(), kMaxBarriers});
    // Asked for 5 with three names and five of everything else, it logs the mismatch and makes 3.
    // The count is positive here, so the cast keeps its value.
    if (static_cast<size_t>(count) > usable) {
        LogWrite(LOG_ERROR, "ClientAnimatedBarrier", "CreateBarriers",
                 "Object %d of type %s asks for %d barriers but its lists hold %d", generic->GetGuid(),
                 generic->GetClassName(), count, static_cast<int32_t>(usable));
        count = static_cast<int32_t>(usable);
    }
    EngineHandle* sequence = GetMeshSequence(0);
    ClientObjectEngine& engine = Engine();
    for (int32_t i = 0; i < count; ++i) {
        int32_t degrees = 0;
        // A text that does not begin with a number leaves the angle at 0.
        ParseInteger(angles[static_cast<size_t>(i)].Text(), degrees);
        m_barrierAngles.push_back(DegreesToAngleUnits(degrees));
        // Bone names are resolved to indices once, as PlaceBarrier needs them on every Update
        // while animating.
        m_positionBones.push_back(engine.GetBoneIndex(sequence, positionBones[static_cast<size_t>(i)]));
        m_rotationBones.push_back(engine.GetBoneIndex(sequence, rotationBones[static_cast<size_t>(i)]));
    }
    m_childNames.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        Vector3d position;
        EulerAngles16 pose;
        // Reads the bone and angle lists, so the loop above has to fill them first.
        PlaceBarrier(i, position, pose, false);
        GameObject* object = generic->mManager->CreateGameObject(InternedName("barrier"), 0, 0);
        auto* barrier = object != nullptr ? dynamic_cast<ClientBarrier*>(object->mClientObject) : nullptr;
        // A refused barrier still takes a slot in both lists, which keeps later barriers on their
        // own index.
        if (barrier == nullptr) {
            m_childObjects.push_back(nullptr);
            m_childBarriers.push_back(nullptr);
            continue;
        }
        // SetUpBarrier creates the physics model from the object's position and orientation, so
        // both are set before it.
        object->SetPosition(position);
        object->SetOrientation(pose);
        barrier->SetUpBarrier(m_childNames[i]);
        m_childObjects.push_back(object);
        m_childBarriers.push_back(barrier);
        // The deletion event is what clears the raw pointers kept here; without it Update would
        // move a barrier that is gone.
        generic->mManager->StartObservingObject(this, object, kEventObjectDeleted);
    }
}

void ClientAnimatedBarrier::PlaceBarrier(size_t i, Vector3d& position, EulerAngles16& angles, bool moving)
{
    ClientObjectEngine& engine = Engine();
    EngineHandle* sequence = GetMeshSequence(0);
    GameObject* generic = GetGameObject();
    position = {};
    engine.GetBonePos(sequence, m_positionBones[i], position);
    int32_t rotation[3] = {0, 0, 0};
    engine.GetBoneRot(sequence, m_rotationBones[i], rotation);
    // Placed, a barrier stands upright; moving, it takes the bone's turn, one about the second axis becoming
    // one about the first less a quarter turn.
    angles = {};
    // A second-axis turn of 5096 gives 5096 - 4096 = 1000; only when that turn is 0 is the
    // first-axis turn used as it is.
    if (moving)
        angles.x = rotation[1] != 0 ? rotation[1] - kQuarterTurn : rotation[0];
    // The object's heading and the barrier's own angle add up: 4096 + 2048 gives 6144. Callers
    // make sure the generic object exists.
    angles.z = generic->mOrientation.z + m_barrierAngles[i];
}

void ClientAnimatedBarrier::Update(float seconds)
{
    ClientMapObject::Update(seconds);
    const uint32_t flags = GetClientFlags();
    // Runs before the barriers are placed, so that they follow the bones as advanced by this call.
    if ((flags & kFlagDraw) == 0 || (flags & kFlagDrawn) == 0)
        ProcessAnims(seconds);
    if (!m_animating)
        return;
    for (size_t i = 0; i < m_childBarriers.size(); ++i) {
        if (m_childBarriers[i] == nullptr)
            continue;
        Vector3d position;
        EulerAngles16 angles;
        PlaceBarrier(i, position, angles, true);
        m_childBarriers[i]->MoveBarrier(position, angles);
    }
}

void ClientAnimatedBarrier::Render(const RenderContext& context)
{
    // Update tests this flag to decide whether it has to advance the animations itself.
    SetClientFlags(kFlagDrawn, true);
    if (GameObject* generic = GetGameObject()) {
        for (GameObject* child : generic->mChildren) {
            ClientGameObject* client = child != nullptr ? child->mClientObject : nullptr;
            // Either flag is enough for a child to be drawn; children without a client object are
            // passed over.
            if (client != nullptr && (client->GetClientFlags() & (kFlagDraw | kFlagAlwaysDraw)) != 0)
                client->Render(context);
        }
    }
    ClientObjectEngine& engine = Engine();
    if ((engine.GetDebugFlags() & kDebugSkeletons) != 0) {
        if (EngineHandle* sequence = GetMeshSequence(0))
            engine.RenderSkeleton(sequence, InternedName());
    }
}
