// The client inventory object: its update-set membership by container, its distance fade, its zoom levels
// and its pickup and drop sounds.
#include "vlclient/objects/ClientInventoryObject.h"

#include "game_objects/definitions/ClientInventoryObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/game_object_events.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Added or taken once per StepZoomToward call, not scaled by elapsed time, so the speed of a
// smooth zoom follows how often UpdateZoom is called.
constexpr float kZoomStep = 0.25f;
constexpr float kZoomThreshold = 0.01f;
// Twice the 256 steps of opacity, so the clamp in Render keeps an item opaque up to half the
// squared range, about 0.71 of the range itself.
constexpr float kFadeScale = 512.0f;
constexpr int32_t kOpaque = 255;
constexpr int32_t kTranslucentMode = 2;
constexpr int32_t kSurfaceCount = 3;

// Rows of three by size class, each in the order of the Surface enum. DropSoundIndex computes
// positions from that layout, so reordering entries or adding a surface means changing both.
constexpr std::array<const char*, 9> kEquipmentDropSounds = {
    "equipment_drop_small_grass.wav",    "equipment_drop_small_metal.wav",
    "equipment_drop_small_concrete.wav", "equipment_drop_medium_grass.wav",
    "equipment_drop_medium_metal.wav",   "equipment_drop_medium_concrete.wav",
    "equipment_drop_large_grass.wav",    "equipment_drop_large_metal.wav",
    "equipment_drop_large_concrete.wav",
};

float DistanceSquared(const Vector3d& a, const Vector3d& b)
{
    const Vector3d d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

} // namespace

// The cast leaves m_definition null when the record is of another class, which is why the methods
// below test it before use.
ClientInventoryObject::ClientInventoryObject(GameObject* generic, ClientGameObjectProperties* record)
    : ClientGameObject(generic, record), m_definition(dynamic_cast<ClientInventoryObjectProperties*>(record))
{
}

ClientInventoryObject::~ClientInventoryObject() = default;

ClientGameObject* ClientInventoryObject::Make(GameObject* generic, ClientGameObjectProperties* record)
{
    return new ClientInventoryObject(generic, record);
}

ClientInventoryObject* ClientInventoryObject::Of(GameObject* object)
{
    return object != nullptr ? dynamic_cast<ClientInventoryObject*>(object->mClientObject) : nullptr;
}

void ClientInventoryObject::NotifyObjectChanged(const GameObjectEvent& event)
{
    ClientGameObject::NotifyObjectChanged(event);
    GameObject* generic = GetGameObject();
    // The id test has to come before the cast below, since only a parent change event may be read
    // as a ParentChangeEvent.
    if (generic == nullptr || event.object != generic || event.id != kEventParentChanged)
        return;
    if (static_cast<const ParentChangeEvent&>(event).newParent != nullptr) {
        UnregisterUpdate();
        return;
    }
    // An item that never wants updates (ammunition without the deployable flag) stays out even in the world.
    if ((GetClientFlags() & kFlagInUpdateSet) == 0 && WantsUpdate())
        if (ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager())
            manager->RegisterUpdate(*this);
}

bool ClientInventoryObject::WantsUpdate()
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr || !generic->IsKindOf(kGameObjectTypeAmmunition))
        return true;
    return m_definition != nullptr &&
           (m_definition->inventory_flags & InventoryObjectProperties::kFlagDeployable) != 0;
}

void ClientInventoryObject::Render(const RenderContext& context)
{
    const float range = m_definition != nullptr ? m_definition->render_range : -1.0f;
    GameObject* generic = GetGameObject();
    // Written as a negated comparison so that a NaN range, like zero, a negative one or no
    // definition, means plain drawing without a fade.
    if (!(range > 0.0f) || generic == nullptr) {
        ClientGameObject::Render(context);
        return;
    }
    GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    // With no player object the distance counts as 0, which gives full opacity.
    const float distanceSquared =
        player != nullptr ? DistanceSquared(generic->mPosition, player->mPosition) : 0.0f;
    const float rangeSquared = range * range;
    if (distanceSquared > rangeSquared) {
        // Not drawn, yet it counts as seen this frame so that it is not taken for gone.
        StampTime();
        SetClientFlags(kFlagDrawn, true);
        return;
    }
    // With a range of 20, distance 10 gives (1 - 100/400) x 512 = 384, clamped to 255; distance 16
    // gives 184.32, rounded to 184; distance 20 gives 0.
    const float fade = (1.0f - distanceSquared / rangeSquared) * kFadeScale;
    const auto opacity =
        static_cast<int32_t>(std::lround(std::clamp(fade, 0.0f, static_cast<float>(kOpaque))));
    SetOpacity(opacity, 0, kTranslucentMode, 1, true);
    ClientGameObject::Render(context);
}

int32_t ClientInventoryObject::GetAnimationClass()
{
    return m_definition != nullptr ? m_definition->basepose : ClientInventoryObjectProperties::kPoseNone;
}

void ClientInventoryObject::NextZoomLevel()
{
    if (m_definition == nullptr)
        return;
    const auto count = static_cast<int32_t>(m_definition->GetZoomLevelCount());
    // With three levels the index runs 0, 1, 2, 0. A definition without levels puts it back to 0
    // and avoids a modulo by zero.
    m_zoomLevel = count > 0 ? (m_zoomLevel + 1) % count : 0;
}

void ClientInventoryObject::UpdateZoom()
{
    if (m_definition == nullptr)
        return;
    StepZoomToward(m_definition->GetZoomLevel(m_zoomLevel), kZoomThreshold);
}

void ClientInventoryObject::StepZoomToward(float target, float threshold)
{
    // Without smooth zoom the factor jumps to the target whatever the distance. With it, a gap
    // within the threshold is closed at once.
    if ((m_inventoryFlags & kInventorySmoothZoom) == 0 || std::fabs(m_zoomFactor - target) <= threshold) {
        m_zoomFactor = target;
        return;
    }
    // From 1.0 toward 1.6 the calls give 1.25, then 1.5; the next step would be 1.75, on the other
    // side of the target, so the factor becomes 1.6.
    const float next = m_zoomFactor < target ? m_zoomFactor + kZoomStep : m_zoomFactor - kZoomStep;
    // A step that reaches or passes the target stops on it.
    m_zoomFactor = (m_zoomFactor < target) == (next < target) ? next : target;
}

int32_t ClientInventoryObject::DropSoundIndex(int32_t surface) const
{
    if (surface < 0 || surface >= kSurfaceCount)
        return -1;
    // An out-of-range size class is clamped so the index stays inside the nine entries. Size 2 on
    // metal gives 2 x 3 + 1 = 7, the large metal sound.
    const int32_t size = m_definition != nullptr ? std::clamp(m_definition->size_class, 0, 2) : 0;
    return size * kSurfaceCount + surface;
}

InternedName ClientInventoryObject::GetDropSound(int32_t surface)
{
    const int32_t index = DropSoundIndex(surface);
    return InternedName(index >= 0 ? kEquipmentDropSounds[static_cast<size_t>(index)] : "");
}

InternedName ClientInventoryObject::GetPickupSound() const
{
    // There are just two pickup sounds, so every size class above 0 shares the medium one.
    const bool bigger = m_definition != nullptr && m_definition->size_class > 0;
    return InternedName(bigger ? "object_pickup_medium.wav" : "object_pickup_small.wav");
}

float ClientInventoryObject::GetEquipTime() const
{
    return m_definition != nullptr ? m_definition->equiptime : 0.0f;
}

float ClientInventoryObject::GetHolsterTime() const
{
    return m_definition != nullptr ? m_definition->holstertime : 0.0f;
}
