// What the game controller, the HUD and the UI controller ask of a soldier's client object.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct Shortcut;
struct Vector3d;

// The part an avatar's client object plays for the rest of the client, reached through
// `ClientGameObject::AsAvatar`: the player's view (flinch, scope, the target the crosshair follows), the
// held-object changes the server made, stasis, the fall values of a hard landing, the tracked target
// and the server's records of shortcuts, favourites and search criteria.
class AvatarRole {
public:
    // Damage flinches the view: the view angles are kicked and recover at once; not for a class whose
    // definition has flag bit 0 set.
    virtual void Flinch() = 0;
    // Whether the player looks through a zoom: the view narrows and the scope overlay replaces the HUD.
    virtual bool IsScoped() = 0;
    // The server set the held object: the change is not reported back to it. Taking the mark answers
    // whether it was set and clears it.
    virtual void MarkServerHeldChange() = 0;
    virtual bool TakeServerHeldChange() = 0;
    // The server holds the player in stasis (or lets him go).
    virtual void SetStasis(bool inStasis) = 0;
    // The armour's falling values that decide a hard landing: the fall speed that hurts, the speed at which
    // the fall counts as stopped, and the damage factor; false without an armour.
    virtual bool GetFallValues(float& fallSpeed, float& stopSpeed, float& factor) = 0;
    // The avatar lets go of the target its weapon tracks (its lock-on).
    virtual void DropTrackedTarget() = 0;
    // The timed action the server may still run for the avatar (a hack, a repair, a heal) is called off: the
    // server is told, the record forgotten, and a medical terminal it used switches its look off.
    virtual void CancelPendingAction() = 0;
    // The server's records of the avatar: a shortcut slot (0 to 7), an inventory favourite set and the four
    // search criteria bytes.
    virtual void SetShortcut(const Shortcut& shortcut, int32_t slot) = 0;
    virtual void SetFavorites(int32_t slot, const std::u16string& name, const std::string& contents,
                              int32_t armorType, int32_t armorSubtype) = 0;
    virtual void SetSearchCriteria(const std::array<uint8_t, 4>& criteria) = 0;

protected:
    ~AvatarRole() = default;
};
