// The client-side wrapper of a game object: its frame in the update set, its visible-list node, its held
// events and timers, and what the UI controller's frame and the camera read of it.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InputRecords.h"
#include "utils/InternedName.h"
#include "vlclient/objects/Updatable.h"
#include "vlclient/objects/VisibleList.h"

#include <array>
#include <cstdint>
#include <string>

class ClientBuilding;
class Crosshair;
class GameMessage;
class GameObject;
struct Matrix;
struct WeaponMountAim;
class Joystick;
class KeyMapManager;
class PhysicsOwner;
struct Shortcut;
class Timer;
struct RenderContext;

// The client side of a game object: its place in the manager's update set and visible list, its held
// events and timers, and what the UI controller reads of the controlled object (the avatar's own queries
// answer neutral values for other kinds).
class ClientGameObject : public Updatable {
public:
    ~ClientGameObject() override = default;

    // The client flags of every client class, by the meaning the object itself gives them (some of the
    // game controller's names below name the same bits as the controller reads them).
    enum Flag : uint32_t {
        kFlagDraw = 0x1,
        kFlagPlayer = 0x2,
        kFlagNeverDraw = 0x8,
        kFlagDrawn = 0x10,
        kFlagAlwaysDraw = 0x80,
        kFlagDarkLight = 0x100,
        kFlagHighlight = 0x200,
        kFlagJammed = 0x2000,
        kFlagTimedStates = 0x100000,
        kFlagInUpdateSet = 0x400000,
    };

    // The update set's call: Update with the timer's frame seconds; then, while the generic object has timed
    // states (flag 0x100000), its state set steps by the same time until no state runs on.
    void Update(const Timer& timer) override;
    // Once per frame in the update set, once with 0 at creation for objects outside it: the held events,
    // the always-draw mark of an auto-targeting object, the highlight and the jolt countdown. The body,
    // look, behaviour and damage steps belong to the classes that build them.
    virtual void Update(float seconds);
    // Whether the object stays in the manager's update set.
    virtual bool WantsUpdate() { return true; }

    // Holds the generic object's events for at least the seconds (nothing for 0 or less); a shorter hold
    // during a longer one changes nothing. ReleaseEvents ends the hold and lets the queued events run.
    void HoldEvents(float seconds);
    void ReleaseEvents();
    float GetEventHoldTime() const { return m_eventHoldTime; }
    // Sets the highlight flag for a second.
    void Highlight();
    // Seconds of camera jolt left; -1 at rest.
    float GetJoltCountdown() const { return m_joltCountdown; }
    void SetJoltCountdown(float seconds) { m_joltCountdown = seconds; }

    // Drawing of the object in a view while it is on the visible list, and its debug shapes (the skeleton,
    // the physics body) while the engine's debug flags ask for them; the drawing classes fill them in.
    virtual void Render(const RenderContext& /*context*/) {}
    virtual void RenderDebug(const RenderContext& /*context*/) {}

    // The node of the manager's visible list while the object is on it.
    VisibleListNode<ClientGameObject>* GetVisibleListNode() const { return m_visibleNode; }
    void SetVisibleListNode(VisibleListNode<ClientGameObject>* node) { m_visibleNode = node; }

    // Client flag bits the game controller sets and reads.
    enum ClientFlag : uint32_t {
        kClientControlled = 0x2,
        kClientShownFriendly = 0x10,
        kClientIndoors = 0x100000,
        kClientIgnoresHits = 0x200000,
        kClientStationVehicle = 0x4000000,
        kClientNoStateReport = 0x20000000,
    };

    virtual GameObject* GetGameObject() = 0;
    // The guid of the wrapped game object; 0 without one.
    uint16_t GetGuid();
    // The client object this one sits in, or null.
    virtual ClientGameObject* GetParent() = 0;
    // The kind test of the generic object (1 avatar, 3 vehicle).
    virtual bool IsKindOf(int32_t kind) = 0;
    virtual void GetPosition(Vector3d& out) = 0;
    virtual float GetHealth() = 0;
    virtual void ShowTree() = 0;
    virtual void HideTree() = 0;
    // 1.0 when not zoomed.
    virtual float GetZoomFactor() = 0;
    // Looking through a scope: the view narrows and no UI is drawn.
    virtual bool IsScoped() = 0;
    virtual bool IsFirstPerson() = 0;
    // The eye point and the look angles of the first-person view.
    virtual void GetEyePoint(Vector3d& eye, EulerAngles16& angles) = 0;
    // The avatar's two view angles (yaw, pitch); 0 for other kinds.
    virtual void GetViewAngles(int32_t& yaw, int32_t& pitch) = 0;
    // The centre of the avatar's target's sphere; false without a target.
    virtual bool GetTargetCentre(Vector3d& out) = 0;

    // The input of the controlled object: the frame's mouse state as scaled, smoothed and inverted, and the
    // joystick, whose axes it reads itself.
    virtual void OnMouseLook(const MouseState& /*input*/) {}
    virtual void OnMoveInput(Joystick& /*joystick*/) {}
    // The avatar's zoom and the zoom step of a held weapon; a held object's client object, or null.
    virtual void SetZoomFactor(float /*factor*/) {}
    virtual int32_t GetZoomStep() { return 0; }
    virtual void SetZoomStep(int32_t /*step*/) {}
    // The avatar's view kick when damage flinches it, unless its definition forbids flinching; other kinds
    // ignore it.
    virtual void Flinch() {}
    virtual ClientGameObject* GetHeldWeapon() { return nullptr; }
    // The avatar is told whether the map view is shown, then refreshes its state.
    virtual void SetMapView(bool /*shown*/) {}
    virtual void RefreshMapState() {}
    // What the first-person view's motion follows: the avatar's armour type (2 heavy), its armour speed and
    // speed factor, its body's velocity, its state flags (0x100 moving, 0x80 walking slowly), and whether it
    // holds a weapon ready to fire.
    virtual int32_t GetArmorType() { return 0; }
    virtual float GetArmorSpeed() { return 0.0f; }
    virtual float GetSpeedFactor() { return 0.0f; }
    virtual void GetVelocity(Vector3d& out) { out = {}; }
    virtual uint32_t GetStateFlags() { return 0; }
    virtual bool IsWeaponReady() { return false; }

    // A vehicle's seats: how many weapon mounts the occupant's seat has (-1 without a seat), each mount's
    // weapon (null when it has none) with the mount's flags, and a mounted weapon's aim record.
    virtual int32_t GetSeatMountCount(ClientGameObject* /*occupant*/) { return -1; }
    virtual ClientGameObject* GetSeatMountWeapon(ClientGameObject* /*occupant*/, int32_t /*mount*/,
                                                 uint32_t& flags)
    {
        flags = 0;
        return nullptr;
    }
    virtual bool GetMountAim(ClientGameObject* /*weapon*/, WeaponMountAim& /*out*/) { return false; }
    // A weapon's crosshair: the one cached on it, the name its definition gives, and the value its state
    // query answers for an index (-1: can it fire, 0 when it can).
    virtual Crosshair* GetCachedCrosshair() { return nullptr; }
    virtual void SetCachedCrosshair(Crosshair* /*crosshair*/) {}
    virtual const char* GetCrosshairName() { return nullptr; }
    virtual int32_t QueryState(int32_t /*index*/) { return 0; }
    // What the world client sets on the object. The opacity of every mesh (alpha 0 to 255, three values for
    // the engine's alpha operation, and whether to force it); the training mode of the wrapped game object.
    virtual void SetOpacity(int32_t /*alpha*/, int32_t /*a*/, int32_t /*b*/, int32_t /*c*/, bool /*force*/) {}
    virtual void SetTrainingMode(int32_t /*mode*/) {}
    // An avatar's own records, which other kinds ignore: first-time events (queued for an object, or marked
    // seen), the stasis flag, a shortcut slot (0 to 7), an inventory favourite set and the search criteria.
    virtual void QueueFirstTimeEvent(GameObject* /*object*/, InternedName /*event*/) {}
    virtual void AddFirstTimeEvent(InternedName /*event*/) {}
    virtual void SetStasis(bool /*inStasis*/) {}
    virtual void SetShortcut(const Shortcut& /*shortcut*/, int32_t /*slot*/) {}
    virtual void SetFavorites(int32_t /*slot*/, const std::u16string& /*name*/, const std::string& /*text*/,
                              int32_t /*codeA*/, int32_t /*codeB*/)
    {
    }
    virtual void SetSearchCriteria(const std::array<uint8_t, 4>& /*criteria*/) {}

    // The muzzle bone of the weapon's current fire mode: its position and rotation; false without a mesh or
    // a bone.
    virtual bool GetMuzzle(Vector3d& /*position*/, Matrix& /*rotation*/) { return false; }

    // What the game controller keeps on the client object: its flag word and its region id.
    uint32_t GetClientFlags() const { return m_clientFlags; }
    void SetClientFlags(uint32_t bits, bool on)
    {
        m_clientFlags = on ? m_clientFlags | bits : m_clientFlags & ~bits;
    }
    uint16_t GetRegion() const { return m_region; }
    virtual void SetRegion(uint16_t region) { m_region = region; }
    // The controlled object takes the player's input and camera, or gives them up.
    virtual void SetControlled(bool /*controlled*/) {}
    // Makes the object's physics instance when it has none; the owner the physics reaches it by, or null.
    virtual void EnsurePhysics() {}
    virtual PhysicsOwner* GetPhysicsOwner() { return nullptr; }
    // The building side of a building's client object; null for every other object.
    virtual ClientBuilding* GetClientBuilding() { return nullptr; }
    // The client object's own velocity (the game object keeps another).
    virtual void SetClientVelocity(const Vector3d& /*velocity*/) {}
    // The avatar's input of the frame from the key maps, its movement state word, and the refresh of its
    // key-map stack.
    virtual void ProcessKeyMaps(KeyMapManager& /*keyMaps*/) {}
    virtual uint32_t GetMovementState() { return 0; }
    virtual void RefreshKeyMaps() {}
    // An avatar leaves its vehicle by bailing out; whether it drives the vehicle it sits in.
    virtual bool IsDriving() { return false; }
    // The avatar's held object (null: none).
    virtual GameObject* GetHeldObject() { return nullptr; }
    virtual void SetHeldObject(GameObject* /*object*/) {}
    virtual void Bail() {}
    // A vehicle whose sub-state the game reports (its report time 4.5 s) or not (-1).
    virtual void SetReportingSubstate(bool /*reported*/) {}
    // Outside every portal region (true without a sphere pack).
    virtual bool IsOutside() { return true; }
    // The avatar's fall values of its definition that decide a hard landing; false for other kinds.
    virtual bool GetFallValues(float& /*fallSpeed*/, float& /*landingSpeed*/, float& /*landingScale*/)
    {
        return false;
    }
    // A state message of the object from the server, handed to its network behaviour.
    virtual void ReceiveNetworkState(GameMessage& /*message*/) {}
    // Ends an appearance fade at once.
    virtual void FinishFade() {}

    // The whole flag word; the front-end views mark what they show (bit 23 the creation page's preview
    // avatar, bit 24 the character list's character).
    uint32_t GetFlags() const { return m_clientFlags; }
    void SetFlags(uint32_t flags) { m_clientFlags = flags; }
    // An avatar's third-person emote (0..22); other kinds ignore it.
    virtual void PlayEmote(int32_t /*emote*/) {}
    // Starts the named animation of the object's model at the speed; false without a model.
    virtual bool TriggerAnimation(const char* /*name*/, float /*speed*/) { return false; }
    // Advances the model's animations by the frame time.
    virtual void ProcessAnims(float /*seconds*/) {}

    // A client weapon: whether a charge is being built up, and its release instead of a shot; the fire
    // delay of its current fire mode in milliseconds; whether it fires at once whatever that delay; the flag
    // of a delayed shot under way.
    virtual bool IsCharging() { return false; }
    virtual void ReleaseCharge() {}
    virtual uint32_t GetFireDelayMs() { return 0; }
    virtual bool FiresImmediately() { return false; }
    virtual void SetDelayedFire(bool /*pending*/) {}
    // A client avatar: its fire animation for the seconds; whether its last held-object change came from the
    // server (asking clears the flag).
    virtual void PlayFireAnimation(float /*seconds*/) {}
    virtual bool TakeServerHeldChange() { return false; }
    // A client projectile: the point it was launched from; false when it keeps none.
    virtual bool GetLaunchPoint(Vector3d& /*point*/) { return false; }
    // A client weapon: its client definition hides its ammunition on the HUD ("HUD_hide_ammo").
    virtual bool HidesAmmo() { return false; }
    // A client vehicle's gauges: its speed along its heading in metres per second (negative in reverse), its
    // drive flags (0x80 cruise control), whether it has an afterburner (its flag 0x20) and the afterburner's
    // remaining fraction, and a flight vehicle's top speed (km/h) and flight ceiling from its flight model.
    virtual float GetForwardSpeed() { return 0.0f; }
    virtual uint32_t GetDriveFlags() { return 0; }
    virtual bool HasAfterburner() { return false; }
    virtual float GetAfterburnerFraction() { return 0.0f; }
    virtual float GetFlightTopSpeed() { return 0.0f; }
    virtual float GetFlightMaxHeight() { return 0.0f; }
    // A client avatar's requests: a training zone of a type (0 to 3), and the dismount from the nearest
    // building within 500 units (none sent when there is none).
    virtual void RequestTrainingZone(int32_t /*zoneType*/) {}
    virtual void DismountNearestBuilding() {}

    // What the game controller's server handlers ask of client objects; each kind answers what concerns it
    // and the base does nothing.
    // A server-created object's network behaviour hears of its creation.
    virtual void OnNetworkCreated() {}
    // Fades the object out over the seconds with the surface effect mode.
    virtual void FadeOut(float /*seconds*/, int32_t /*surfaceMode*/) {}
    // The damage notification (an aggravated or environmental hit).
    virtual void NotifyDamage() {}
    // A projectile's impact from its state message: the point and the message's final value.
    virtual void SetImpact(const Vector3d& /*position*/, uint16_t /*value*/) {}
    // A weapon stops firing.
    virtual void StopFiring() {}
    // Burning sets or clears client flag 0x4000; avatars add their own effect.
    virtual void SetBurning(bool burning) { SetClientFlags(kClientBurning, burning); }
    // An avatar draws the holster; plays its sound of an item dropped; its talk indicator (1.0 when it
    // speaks or emotes); drops its tracked target.
    virtual void UseHolster(int32_t /*holster*/) {}
    virtual void PlayDropSound() {}
    virtual void SetTalkIndicator(float /*value*/) {}
    virtual void DropTrackedTarget() {}
    // Whether the object is simulated on this machine.
    virtual bool IsLocallyControlled() { return false; }
    // An avatar's drowning state (oxygen value and flag); a vehicle takes its own.
    virtual void SetOxygenState(float /*value*/, bool /*flag*/) {}
    // A vehicle: its refuel and unload effects (each started once), the jolt of a hit of the amount (by its
    // class's damage threshold), the server's override of its drive, the free fall of a drop pod.
    virtual void StartRefuelEffect() {}
    virtual void StartUnloadEffect() {}
    virtual void JoltByDamage(float /*amount*/) {}
    virtual void ApplyOverride(bool /*hasSpeed*/, float /*speed*/, bool /*hasTurn*/, float /*turn*/) {}
    virtual void StartFreeFall(const Vector3d& /*direction*/, const Vector3d& /*first*/,
                               const Vector3d& /*second*/, const Vector3d& /*third*/,
                               const Vector3d& /*fourth*/)
    {
    }
    // Whether the physics engine has disabled the vehicle's body (it came to rest).
    virtual bool IsPhysicsAtRest() { return false; }
    // A flight vehicle carrying cargo: attaches the vehicle to a cargo mount, detaches it, or resets every
    // cargo mount.
    virtual void AttachCargo(GameObject* /*vehicle*/) {}
    virtual void DetachCargo(GameObject* /*vehicle*/) {}
    virtual void ResetCargoMounts() {}
    // Fades the named effect of the object's first effect package in or out over the seconds, the
    // packages loaded on first use; false when the object has no such package or effect.
    virtual bool FadePackageEffect(const std::string& /*name*/, bool /*fadeIn*/, float /*seconds*/)
    {
        return false;
    }
    // A silo's resource transfer effect.
    virtual void SetTransferEffect(bool /*on*/) {}
    // An orbital shuttle: its time to go and its place in the path's sequence. Its pad: the state (15 until
    // the server set one), the timers of the shuttle's departure, the time of the first message after a map
    // load, and the step into a new state.
    virtual void SetShuttleTime(float /*seconds*/) {}
    virtual void SetShuttleSequence(int32_t /*sequence*/) {}
    virtual int32_t GetShuttleState() { return 15; }
    virtual void SetShuttleState(int32_t /*state*/) {}
    virtual void SetShuttleTimers(float /*first*/, float /*second*/) {}
    virtual void SetShuttleStartTime(float /*seconds*/) {}
    virtual void RunShuttleStateChange() {}
    // What the name plates read; each kind answers for itself, and the base shows no plate. Whether the
    // object shows one; how well it is seen now and the level an enemy's plate needs to show; the plate's
    // place beside the position (x and y added, z the height above it); the sideways offset of a vehicle's
    // occupant list; the name shown; an avatar's talk timer (seconds left, 1 after a chat line or an emote);
    // marked by the player's darklight vision (the second flag word's 0x20); the name hidden (the display
    // flag 0x200). Squad, outfit and seat values are the game object's own.
    virtual bool HasNamePlate() { return false; }
    virtual float GetVisibility() { return 0.0f; }
    virtual float GetVisibilityThreshold() { return 0.0f; }
    virtual Vector3d GetNamePlateOffset() { return {}; }
    virtual float GetNamePlateRadius() { return 0.0f; }
    virtual std::u16string GetDisplayName() { return {}; }
    virtual float GetTalkTimer() { return 0.0f; }
    virtual bool IsDarklightMarked() { return false; }
    virtual bool IsNameHidden() { return false; }

    // A vehicle's sub-state report time: seconds left while the game reports it, -1 otherwise.
    float GetSubstateReportTime() const { return m_substateReportTime; }
    void SetSubstateReportTime(float seconds) { m_substateReportTime = seconds; }

    static constexpr uint32_t kClientBurning = 0x4000;

private:
    uint32_t m_clientFlags = 0;
    VisibleListNode<ClientGameObject>* m_visibleNode = nullptr;
    float m_eventHoldTime = 0.0f;
    float m_highlightTime = 0.0f;
    float m_joltCountdown = -1.0f;
    uint16_t m_region = 0;
    float m_substateReportTime = -1.0f;
};
