// The first-person view: the local player's arms and the weapon in them, their animations by priority, and
// their placement and look, following the player's avatar and its held object.
#pragma once

#include "game_engine/anim/AnimationListener.h"
#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "game_objects/model/GameObjectObserver.h"
#include "utils/EventScheduler.h"
#include "utils/InternedName.h"
#include "vlclient/objects/FirstPersonAnimations.h"

#include <cstdint>
#include <string>

class ClientAvatar;
class ClientWeaponProperties;
class EventScheduler;
class FirstPersonEngine;
class GameObject;
class Weapon;
struct EngineHandle;
struct Matrix;

// One for the client, made by the UI controller and initialised right after; the controller calls Render
// while the camera is in first person, else ProcessAnims. Everything runs on the main thread.
class VorlaneFirstPerson : public GameObjectObserver, public AnimationListener, public EventOwner {
public:
    // A disabled view makes no mesh, animation system or effect package: it only tracks state.
    explicit VorlaneFirstPerson(bool enabled);
    // The same over a given engine (tests).
    VorlaneFirstPerson(bool enabled, FirstPersonEngine& engine);
    ~VorlaneFirstPerson() override;
    VorlaneFirstPerson(const VorlaneFirstPerson&) = delete;
    VorlaneFirstPerson& operator=(const VorlaneFirstPerson&) = delete;

    // The view made last and not yet destroyed.
    static VorlaneFirstPerson* Get();

    // Observes every object's event 0 (false when that registration fails), makes the bare arms and selects
    // bare hands.
    virtual bool Initialize();
    // Lets go of the portal membership and the arms (the game controller resets the session).
    void Release();

    // Per frame in first person: the idle choice, a pending reselection, where the view stands, the arms'
    // placement, the rotate bone, the look, and both meshes drawn.
    virtual void Render(const Vector3d& cameraPosition, const Vector3d& eyePoint,
                        const EulerAngles16& viewAngles, float seconds);
    // Per frame otherwise: a pending reselection, then the animations advance without drawing; the arms'
    // answer (the weapon's without arms).
    virtual bool ProcessAnims(float seconds);

    // The player's motion: running and moving exclude each other.
    virtual void SetRunning(bool running);
    virtual void SetMoving(bool moving);
    // The held weapon's magazine is empty; a change makes the idle choice again on the next frame.
    virtual void SetChamberOpen(bool open);

    // The first-person animation of an emote type (0 to 22); whether it started.
    bool PlayEmote(int32_t emoteType);
    // The mesh local projectiles leave from: the arms in heavy mode, else the weapon; and its muzzle bone.
    EngineHandle* GetActiveMesh() const;
    int32_t GetMuzzleBone() const { return m_muzzleBone; }
    // Where local projectiles leave while the view is drawn: the muzzle bone's place and turn; false
    // otherwise.
    bool GetMuzzle(Vector3d& position, Matrix& rotation);

    // Builds the arms and weapon for a weapon class name ("bare_hands" for none).
    void SelectWeapon(const char* name);
    // Selects the weapon, skins the arms, plays "equip" over the draw time and starts the weapon's ambient
    // effects.
    void EquipWeapon(const char* name, float drawTime);
    // The arms' skin for the avatar's empire, armour and rank.
    void ApplySkin();
    // Plays an entry of the animation table, by priority; seconds 0 or less for its natural length.
    bool PlayAnimation(int32_t index, float seconds);
    // The idle, jog, run or held-fire loop for the view's state, unless something else plays.
    void PickIdleAnimation();

    // Events of the avatar and of its held object.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // Animation ends do nothing here; the reserved index 23 ("flipswitch") fades the weapon's "active"
    // effect.
    void AnimationEnded(int index) override;
    void AnimationTimeReached(int index, float time) override;
    void OnAnimationEvent(int32_t index, float argument);
    // The end of a timed animation or of the grenade priming.
    bool OnEvent(uint32_t time, ScheduledEvent* event) override;

    // State, as the view keeps it.
    int32_t GetCurrentAnimation() const { return m_currentAnimation; }
    int32_t GetCurrentPriority() const { return m_currentPriority; }
    int32_t GetPendingTimedCount() const { return m_pendingTimedCount; }
    bool IsBareHands() const { return m_bareHands; }
    bool IsHeavyMode() const { return m_heavyMode; }
    bool IsVisible() const { return m_visible; }
    bool IsReselectPending() const { return m_reselectPending; }
    bool IsGrenadeSequence() const { return m_grenadeSequence; }
    bool IsContinuousFire() const { return m_continuousFire; }
    bool IsCloaked() const { return m_cloaked; }
    const Vector3d& GetMoveOffset() const { return m_moveOffset; }
    const EulerAngles16& GetMoveAngles() const { return m_moveAngles; }
    int32_t GetRotateBone() const { return m_rotateBone; }
    ClientAvatar* GetOwner() const { return m_owner; }
    GameObject* GetHeldObject() const { return m_heldObject; }
    EngineHandle* GetArmsMesh() const { return m_armsMesh; }
    EngineHandle* GetWeaponMesh() const { return m_weaponMesh; }

private:
    // Current animation none, priority 0, and the idle choice due on the next frame.
    void ResetAnimation();
    void CreateArms();
    void ReleaseArms();
    void ReleaseWeapon();
    void ReadPlacement(const std::string& fpName);
    void ApplyArmSkins(const char* tag, char letter, int32_t tier);
    // Bare hands, skinned, with the idle choice made again.
    void ShowBareHands();
    // Observes the avatar's held object in place of the previous one.
    void BindHeldObject();
    // Equips the held object, or shows bare hands without one.
    void EquipHeldObject();
    void FollowAvatar(GameObject* object);
    void ReactToHeldObjectChange();
    void ReactToGrenadeState();
    void ReactToShot();
    void ReactToFiringChange(bool firing);
    void EndContinuousFire();
    void OnTimedEvent(int32_t id);
    // The turn of the rotate bone for this frame.
    void TurnRotateBone();
    void ApplyLook();

    // What the view plays on, by entry.
    bool PlayOnArmsAndWeapon(int32_t index, float seconds, int32_t& endIndex);
    bool PlayFire(int32_t index);
    bool PlayEmoteAnimation(int32_t index, float seconds);
    void ScheduleTimedEnd(int32_t index, float seconds);
    void CancelTimedEnd();
    void CancelGrenadeHold();

    // The held object as a weapon, its client definition and its fire mode's values.
    Weapon* HeldWeapon() const;
    ClientWeaponProperties* HeldWeaponDefinition() const;
    int32_t HeldFireMode() const;
    uint32_t HeldShotCount() const;
    bool HeldModeHas(bool (ClientWeaponProperties::*test)(uint32_t) const) const;
    EventScheduler* Scheduler() const;

    FirstPersonEngine& m_engine;
    bool m_enabled;
    int32_t m_currentAnimation = FirstPersonAnimations::kNone;
    int32_t m_currentPriority = 0;
    EngineHandle* m_armsMesh = nullptr;
    EngineHandle* m_weaponMesh = nullptr;
    EngineHandle* m_weaponAnimations = nullptr;
    EngineHandle* m_armsWeaponAnimations = nullptr;
    EngineHandle* m_bareHandAnimations = nullptr;
    EngineHandle* m_genericAnimations = nullptr;
    EngineHandle* m_effects = nullptr;
    ClientAvatar* m_owner = nullptr;
    GameObject* m_ownerObject = nullptr;
    GameObject* m_heldObject = nullptr;
    int32_t m_activeEffect = -1;
    bool m_visible = false;
    int32_t m_muzzleBone = 0;
    int32_t m_pendingTimedCount = 0;
    Vector3d m_moveOffset;
    EulerAngles16 m_moveAngles;
    InternedName m_weaponName{"null"};
    bool m_bareHands = true;
    bool m_heavyMode = false;
    bool m_moving = false;
    bool m_running = false;
    bool m_chamberOpen = false;
    bool m_continuousFire = false;
    bool m_reselectPending = false;
    bool m_grenadeSequence = false;
    bool m_observingEvent0 = false;
    ScheduledEvent* m_timedAnimationEvent = nullptr;
    ScheduledEvent* m_grenadeHoldEvent = nullptr;
    EngineHandle* m_portalMembership = nullptr;
    EngineHandle* m_treadMaterial = nullptr;
    int32_t m_rotateBone = -1;
    int32_t m_rotateAmount = 0;
    bool m_rotateAlways = false;
    int32_t m_rotateAngle = 0;
    uint32_t m_rotateStart = 0;
    float m_idleTimer = 5.0f;
    bool m_cloaked = false;
};
