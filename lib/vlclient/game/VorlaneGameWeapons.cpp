// The game controller's weapon, damage and effect handlers: reloads, fire modes, ammunition and the trigger
// set by the server; the damage shown to the player and the hit flags of its vehicle; effects and sounds the
// server asks for.
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/model/Ammunition.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/Weapon.h"
#include "messages/CharacterStatusMessages.h"
#include "messages/DamageReportMessages.h"
#include "messages/EnvironmentMessages.h"
#include "messages/HitMessages.h"
#include "messages/ItemUseMessages.h"
#include "messages/WeaponMessages.h"
#include "platform/sys/Rand.h"
#include "utils/LogSink.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObject.h"

#include <cmath>

namespace {

// Commands posted to a weapon's controller: the reload of the current fire mode, the new ammunition.
constexpr int32_t kCommandReloaded = 5;
constexpr int32_t kCommandAmmoChanged = 15;
// The command posted to an object that takes damage, with the amount.
constexpr int32_t kCommandDamaged = 18;
// The amount of the server's plain hit notice.
constexpr float kHitNoticeAmount = 20.0f;
// Radians to 16-bit angles (16384 a turn).
constexpr double kAngleUnitsPerRadian = 2607.5945;

// Only x and y count; height is ignored. The angle runs counterclockwise from the positive x axis
// and is not wrapped to positive values, so it lies between -8192 and 8192. From (0, 0) to (0, 10)
// the arctangent is a quarter turn, about 1.5708, which gives 4096.
int32_t AngleFromTo(const Vector3d& from, const Vector3d& to)
{
    return static_cast<int32_t>(std::lround(std::atan2(to.y - from.y, to.x - from.x) * kAngleUnitsPerRadian));
}

// The object must not be null; the callers test it first.
Vector3d PositionOf(const GameObject* object)
{
    const MessageVector p = object->GetPosition();
    return {p.x, p.y, p.z};
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int32_t Rounded(float amount)
{
    return static_cast<int32_t>(std::lround(amount));
}

// A vehicle hit the player saw: one of its four hit flags at random.
void MarkVehicleHit(GameObject* vehicle)
{
    // The mask keeps the two low bits, so the index stays within 0 to 3. The cast is unchecked:
    // callers must have tested for a vehicle.
    static_cast<Vehicle*>(vehicle)->mHitFlags[platform::Rand() & 3] = 1;
}

} // namespace

void VorlaneGame::ReloadWeapon(GameObject* object, ReloadMessage& message)
{
    // The cast is unchecked, so the caller must pass a weapon.
    auto* weapon = static_cast<Weapon*>(object);
    // Only the depleted bit is cleared. This and the new quantity come before the controller test,
    // so a weapon without a controller still gets its ammunition.
    weapon->mWeaponState &= ~Weapon::kStateDepleted;
    if (Ammunition* ammo = weapon->GetAmmunitionObject(message.GetAmmoSlot()))
        ammo->SetQuantity(message.GetQuantity());
    if (weapon->mController == nullptr) {
        Log("Game", "Attempted to reload weapon %d that had no theWeaponController", weapon->GetGuid());
        return;
    }
    // The controller hears only of a reload of the slot in use. With fire mode 0, a reload of slot
    // 1 updates that slot's quantity but posts nothing.
    if (static_cast<uint32_t>(message.GetAmmoSlot()) == weapon->GetFireMode())
        weapon->mController->PostEvent(kCommandReloaded, 0, 0);
}

void VorlaneGame::SetWeaponFireMode(GameObject* object, ChangeFireModeMessage& message)
{
    static_cast<Weapon*>(object)->SetFireMode(static_cast<uint32_t>(message.GetMode()));
}

void VorlaneGame::SetWeaponAmmo(GameObject* object, ChangeAmmoTypeMessage& message)
{
    auto* weapon = static_cast<Weapon*>(object);
    // The quantity and the state are set before the event is posted, so the controller finds the
    // new count whenever it handles the event.
    if (Ammunition* ammo = weapon->GetAmmunitionObject())
        ammo->SetQuantity(message.GetAmmoCount());
    weapon->mWeaponState &= ~Weapon::kStateDepleted;
    if (weapon->mController == nullptr) {
        Log("ChangeAmmo", "Attempted to change ammo type for weapon %d with no controller",
            weapon->GetGuid());
        return;
    }
    weapon->mController->PostEvent(kCommandAmmoChanged, 0, 0);
}

void VorlaneGame::SetWeaponFireState(GameObject* object, ChangeFireStateMessage& message)
{
    auto* weapon = static_cast<Weapon*>(object);
    // The message's fire mode serves as the trigger here: zero releases it, any other value pulls
    // it.
    if (!message.GetFireMode()) {
        weapon->StopFiring();
        return;
    }
    // The server's trigger fires at once, whatever the weapon's refire time.
    weapon->ResetFireTimer();
    weapon->StartFiring();
}

// Shows damage to something the player controls or rides in, and ignores the rest. Both
// DamageMessage and AggravatedDamageMessage end here. The HUD part may be skipped for want of a
// HUD; the vehicle's hit flag and the posted event do not depend on it.
void VorlaneGame::ShowDamage(uint16_t targetGuid, uint16_t sourceGuid, float amount, bool undirected)
{
    GameObject* target = FindObject(targetGuid);
    GameObject* controlled = GameObjectOf(m_current);
    if (ClientOf(target) == nullptr || controlled == nullptr)
        return;
    // Comparing root parents rather than the objects lets damage to a vehicle count for a player
    // attached to it, and the other way round.
    GameObject* top = controlled->GetRootParent();
    if (target->GetRootParent() != top)
        return;
    // A source guid of 0 means that no source is known.
    GameObject* source = sourceGuid != 0 ? FindObject(sourceGuid) : nullptr;
    if (HUD* hud = m_parts.GetHud()) {
        // No direction is shown when the sender hides it, when the source has no client object, or
        // when the source belongs to the same parent tree as the player, as with self-inflicted
        // damage.
        if (undirected || ClientOf(source) == nullptr || source->GetRootParent() == top) {
            hud->OnDamageFeedback(static_cast<float>(Rounded(amount)));
        } else {
            // A source with a controller, such as a held weapon, is reported under the
            // controller's guid, otherwise under its own.
            const uint16_t attacker =
                source->mController != nullptr ? source->mController->GetGuid() : sourceGuid;
            // The direction starts at the source's root parent, not at the source itself, since
            // the source may be attached to something else.
            hud->OnDamage(attacker, amount,
                          AngleFromTo(PositionOf(source->GetRootParent()), PositionOf(target)), false);
        }
    }
    if (target->IsKindOf(kGameObjectTypeVehicle)) {
        MarkVehicleHit(target);
        // Only weapon damage jolts the vehicle; other sources still set a hit flag.
        if (source != nullptr && source->IsKindOf(kGameObjectTypeWeapon))
            ClientOf(target)->JoltByDamage(amount);
    }
    target->PostEvent(kCommandDamaged, Rounded(amount), 0);
}

void VorlaneGame::OnReceive(DamageMessage& message)
{
    ShowDamage(message.GetTargetGuid(), message.GetSourceGuid(), static_cast<float>(message.GetAmount()),
               message.GetHideDirection());
}

// This message names no target, so the damage applies to the controlled object, and the HUD
// receives that object's own guid in place of an attacker's.
void VorlaneGame::OnReceive(DamageWithPositionMessage& message)
{
    GameObject* controlled = GameObjectOf(m_current);
    if (controlled == nullptr)
        return;
    const auto amount = static_cast<float>(message.GetAmount());
    const MessageVector& source = message.GetSourcePosition();
    if (HUD* hud = m_parts.GetHud()) {
        // The x coordinate alone selects the form: when it is 0, the feedback carries no angle.
        if (source.x != 0.0f)
            hud->OnDamage(controlled->GetGuid(), amount,
                          AngleFromTo({source.x, source.y, source.z}, PositionOf(controlled)), false);
        else
            hud->OnDamageFeedback(static_cast<float>(message.GetAmount()));
    }
    // The direct parent is examined here, not the root parent as in ShowDamage.
    GameObject* vehicle = controlled->mParent;
    if (vehicle != nullptr && vehicle->IsKindOf(kGameObjectTypeVehicle)) {
        MarkVehicleHit(vehicle);
        if (ClientGameObject* client = ClientOf(vehicle))
            client->JoltByDamage(amount);
    }
    controlled->PostEvent(kCommandDamaged, message.GetAmount(), 0);
}

void VorlaneGame::OnReceive(HitNoticeMessage& message)
{
    GameObject* attacker = FindObject(message.GetSourceGuid());
    GameObject* victim = FindObject(message.GetTargetGuid());
    // The victim's null test matters even beside the comparison: with no current object, a missing
    // victim would otherwise equal m_current and pass.
    if (ClientOf(attacker) == nullptr || ClientOf(victim) == nullptr || ClientOf(victim) != m_current)
        return;
    if (HUD* hud = m_parts.GetHud())
        hud->OnDamage(attacker->GetGuid(), kHitNoticeAmount,
                      AngleFromTo(PositionOf(attacker), PositionOf(victim)), true);
}

void VorlaneGame::OnReceive(AggravatedDamageMessage& message)
{
    GameObject* object = FindObject(message.GetGuid());
    if (object == nullptr)
        return;
    GameObject* player = GameObjectOf(m_player);
    // The player must be the object or sit below it in the parent chain. Source 0 and the
    // undirected flag lead ShowDamage to plain feedback; it then applies its own test against
    // m_current.
    if (player != nullptr && player->IsInParentChain(object))
        ShowDamage(message.GetGuid(), 0, static_cast<float>(message.GetDamage()), true);
    // The reaction plays for the object whether or not the player is involved.
    if (ClientGameObject* client = ClientOf(object))
        client->PlayHitReaction();
}

void VorlaneGame::OnReceive(TriggerEnvironmentalDamageMessage& message)
{
    GameObject* object = FindObject(message.GetGuid());
    ClientGameObject* client = ClientOf(object);
    if (client == nullptr)
        return;
    client->PlayHitReaction();
    const InternedName* effect =
        TriggerEnvironmentalDamageMessage::FindEnvironmentName(message.GetEnvironmentType());
    // An unknown type costs only the visual effect: the hit reaction has already played and the
    // HUD feedback below still follows.
    if (effect == nullptr) {
        LogWrite(LOG_ERROR, "VorlaneGame", "OnReceive( TriggerEnvironmentalDamageMessage & )",
                 "Unknown environmental damage effect %d", message.GetEnvironmentType());
    } else {
        const int32_t angles[3] = {object->mOrientation.x, object->mOrientation.y, object->mOrientation.z};
        m_parts.CreateEffect(effect->Text(), PositionOf(object), angles);
    }
    GameObject* controlled = GameObjectOf(m_current);
    // The feedback appears only when the damaged object is the root of what the player controls.
    // The amount is 0 because the message is used for its effect, not for a loss of health.
    if (controlled != nullptr && controlled->GetRootParent() == object) {
        if (HUD* hud = m_parts.GetHud())
            hud->OnDamageFeedback(0.0f);
    }
}

void VorlaneGame::OnReceive(TargetingInfoMessage& message)
{
    for (const TargetingEntry& entry : message.GetTargets()) {
        // Health arrives as a share of the maximum: 0.5 for an object with a maximum of 200 sets
        // 100. Unknown guids are skipped.
        if (GameObject* object = FindObject(entry.guid))
            object->SetHealth(entry.health * object->mMaxHealth);
    }
}

// Three routes: guid 0 places the effect at the message's own position and angles, a guid without
// the package flag places it at the object, and a guid with the flag fades a package effect on the
// object's client side.
void VorlaneGame::OnReceive(TriggerEffectMessage& message)
{
    const std::string& name = message.GetEffectName();
    if (message.GetGuid() == 0) {
        const MessageVector& p = message.GetPosition();
        const MessageAngles& a = message.GetAngles();
        const int32_t angles[3] = {a[0], a[1], a[2]};
        m_parts.CreateEffect(name.c_str(), {p.x, p.y, p.z}, angles);
        return;
    }
    GameObject* object = FindObject(message.GetGuid());
    if (object == nullptr)
        return;
    if (!message.GetPackageEffect()) {
        const int32_t angles[3] = {object->mOrientation.x, object->mOrientation.y, object->mOrientation.z};
        m_parts.CreateEffect(name.c_str(), PositionOf(object), angles);
        return;
    }
    // The fade time is scaled by a thousandth, so 1500 is passed as 1.5.
    if (ClientGameObject* client = ClientOf(object))
        client->FadePackageEffect(name, message.GetFadeIn(),
                                  static_cast<float>(message.GetFadeTime()) * 0.001f);
}

void VorlaneGame::OnReceive(TriggerSoundMessage& message)
{
    // The message carries a number that must map to a known name; an unknown one is logged and
    // nothing is played.
    const InternedName* sound = TriggerSoundMessage::FindSoundName(message.GetSound());
    if (sound == nullptr) {
        LogWrite(LOG_ERROR, "VorlaneGame", "OnReceive( TriggerSoundMessage & )", "Unknown sound %d",
                 message.GetSound());
        return;
    }
    const MessageVector& p = message.GetPosition();
    m_parts.PlaySound3D(sound->Text(), {p.x, p.y, p.z}, static_cast<float>(message.GetRange()),
                        message.GetVolume());
}

void VorlaneGame::OnReceive(AvatarGrenadeStateMessage& message)
{
    // The kind is tested before the cast, so a guid that now belongs to something other than an
    // avatar is ignored.
    GameObject* object = FindObject(message.GetGuid());
    if (object != nullptr && object->IsKindOf(kGameObjectTypeAvatar))
        static_cast<Avatar*>(object)->SetGrenadeState(static_cast<int32_t>(message.GetState()));
}
