// The cloak look: shimmer, opacity by progress, the cloak's level announced again, and the range test.
#include "vlclient/objects/CloakEffectController.h"

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/model/GOS_IsCloaking.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectState.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
// Keeps a cloaked object short of the opaque 255: 100 percent opacity gives 256 below and is cut
// to 225.
constexpr int32_t kMostCloakAlpha = 225;
constexpr float kInterruptedPercent = 80.0f;
constexpr int32_t kDeployed = 3;

// StartCloak, StopCloak, UpdateCloakOpacity and RefreshCloak all return early when this is false,
// so objects in other zones keep their look.
bool InPlayerZone(ClientGameObject& object)
{
    return object.GetZone() == ClientObjectHost::Get().GetCurrentZone();
}

InternedName CloakMaterial(GameObject& generic)
{
    return generic.mProperties != nullptr ? generic.mProperties->cloak_effect : InternedName("cool_stealth");
}

} // namespace

CloakEffectController& CloakEffectController::Get()
{
    static CloakEffectController controller;
    return controller;
}

void CloakEffectController::StartCloak(ClientGameObject& object)
{
    GameObject* generic = object.GetGameObject();
    if (generic == nullptr || !InPlayerZone(object))
        return;
    object.StartSurfaceEffect(CloakMaterial(*generic), kWhite, m_fadeIn, m_hold, m_fadeOut, 1);
}

void CloakEffectController::StopCloak(ClientGameObject& object)
{
    GameObject* generic = object.GetGameObject();
    if (generic == nullptr || !InPlayerZone(object))
        return;
    // The same shimmer as in StartCloak; only the opacity reset below tells the two apart.
    object.StartSurfaceEffect(CloakMaterial(*generic), kWhite, m_fadeIn, m_hold, m_fadeOut, 1);
    object.SetOpacity(255, 0, 0, 1, false);
}

// Interpolates from atZeroSpeed to atMaxSpeed by percent; an interrupted cloak heads for 80
// instead of atMaxSpeed. With 10, 60 and percent 50 the opacity is 35 percent, so alpha 90;
// interrupted it is 45 percent, so alpha 115.
int32_t CloakEffectController::CloakAlpha(float percent, float atZeroSpeed, float atMaxSpeed,
                                          bool interrupted)
{
    percent = std::clamp(percent, 0.0f, 100.0f);
    const float top = interrupted ? kInterruptedPercent : atMaxSpeed;
    const float opacityPercent = atZeroSpeed + (top - atZeroSpeed) * percent / 100.0f;
    const auto alpha = static_cast<int32_t>(std::lround(opacityPercent * 2.56f));
    // A result below 0 means fully cloaked: nothing shows.
    return std::clamp(alpha, 0, kMostCloakAlpha);
}

void CloakEffectController::UpdateCloakOpacity(ClientGameObject& object, float percent, bool interrupted)
{
    GameObject* generic = object.GetGameObject();
    if (generic == nullptr || !InPlayerZone(object))
        return;
    // Tested before the parent, so a destroyed object turns opaque even while it is inside
    // another.
    if (generic->IsDestroyed()) {
        object.SetOpacity(255, 0, 0, 1, true);
        return;
    }
    if (generic->mParent != nullptr)
        return;
    const auto atZero = static_cast<float>(generic->GetCloakAtZeroSpeed());
    const auto atMax = static_cast<float>(generic->GetCloakAtMaxSpeed());
    object.SetOpacity(CloakAlpha(percent, atZero, atMax, interrupted), 0, 2, 1, true);
}

// Brings the look back in line with the cloak state: a cloaked object has its level announced
// again, any other is made opaque if needed.
void CloakEffectController::RefreshCloak(ClientGameObject& object)
{
    GameObject* generic = object.GetGameObject();
    if (generic == nullptr || !InPlayerZone(object))
        return;
    const bool containerCloaks = generic->mParent != nullptr && generic->mParent->IsCloaking();
    if (generic->IsCloaking() || containerCloaks) {
        GameObject* root = generic->GetRootParent();
        // The state is taken from the root, as the object may only be riding in a cloaked
        // container. Without such a state nothing is announced, and the opacity still stays as it
        // is.
        if (GOS_IsCloaking* cloak = GOS_IsCloaking::From(root->mStates.GetState(kStateCloaking))) {
            cloak->ForceReport();
            // Sets the level it already has, so ForceReport has to come first.
            cloak->SetLevel(cloak->GetLevel());
        }
        return;
    }
    // Objects that cannot cloak are left out, so an opacity set for another reason survives.
    if (generic->CanCloak() && object.GetOpacity() != 255)
        object.SetOpacity(255, 0, 0, 1, false);
}

bool CloakEffectController::IsBeyondCloakRange(ClientGameObject& vehicle, const Vector3d& position)
{
    GameObject* generic = vehicle.GetGameObject();
    if (generic == nullptr || !generic->IsKindOf(kGameObjectTypeVehicle))
        return false;
    auto& model = static_cast<Vehicle&>(*generic);
    const VehicleProperties* properties = model.GetVehicleProperties();
    // Written as a negated comparison, so a NaN range is rejected along with zero and negative
    // ones.
    if (properties == nullptr || !(properties->range_based_cloak > 0.0f) ||
        model.GetDeployState() != kDeployed)
        return false;
    const Vector3d offset = position - generic->mPosition;
    const float minimum = properties->range_based_cloak_minimum;
    // Compares squares to save the root. With a minimum of 10, an offset of (6, 8, 0) gives 100
    // and is not beyond; (6, 8, 1) gives 101 and is.
    return offset.x * offset.x + offset.y * offset.y + offset.z * offset.z > minimum * minimum;
}
