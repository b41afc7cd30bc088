// The client side of a weapon: muzzle effects and per-shot animations, fire, dry-fire and jam sounds, the
// fire loop with its spin-up and spin-down, fire-mode change sounds, the weapon's own looping sound, the
// recoil of one bone, draw and holster, and what the avatar, the first-person view, the local projectiles
// and the HUD read of its client definition.
#pragma once

#include "vlclient/objects/ClientInventoryObject.h"
#include "vlclient/objects/WeaponRole.h"

#include <array>
#include <cstdint>
#include <vector>

class ClientWeaponProperties;
struct ClientFireMode;
struct SoundRecord;
class Weapon;

class ClientWeapon : public ClientInventoryObject, public WeaponRole {
public:
    // Bits of the weapon flag word.
    enum WeaponFlag : uint32_t {
        kWeaponLoopingSound = 0x01,   // the definition's looping sound is wanted (and playing in range)
        kWeaponFireLoop = 0x02,       // the fire mode's fire sound plays as a loop
        kWeaponRecoiling = 0x04,      // the recoil bone is moving
        kWeaponPlacementValid = 0x08, // a deployable's placement is valid (the deploy code's bit)
        kWeaponCoolDownDue = 0x10,    // "cool_down" plays when the firing stops
        kWeaponStopFiring = 0x40,     // the next update stops the generic weapon's firing
        kWeaponCharging = 0x80,       // a delayed shot is charging
    };
    // Shots are counted for this many fire modes.
    static constexpr int32_t kCountedFireModes = 6;

    // The record is the class's client weapon definition.
    ClientWeapon(GameObject* generic, ClientGameObjectProperties* record);
    // Stops the looping sound, fades "active" out, stops the fire loop and releases the mesh animations.
    ~ClientWeapon() override;
    static ClientGameObject* Make(GameObject* generic, ClientGameObjectProperties* record);
    // The client weapon of the generic object, or null when its client object is none.
    static ClientWeapon* Of(GameObject* object);

    // The weapon's events (firing changed, fired, dry fire, jammed, fire mode changed), then the inventory
    // object's reaction.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // The base, the meshes' effect packages, the shot counters and one animation system per mesh.
    bool Initialize() override;
    bool WantsUpdate() override { return true; }
    // The holder's centre point (the generic controller's client object) when it has one.
    void GetCenterPoint(Vector3d& position) override;
    // The base frame, then the generic weapon's firing step (or its stop when one was asked for), then the
    // recoil.
    void Update(float seconds) override;
    using ClientGameObject::Update;
    // The base, then the definition resolves the muzzle and recoil bones of the fire modes on their meshes.
    void OnMeshSequencesChanged() override;
    // The base loops, then the weapon's two loops by the listener's distance (not while sound is off).
    void UpdateLoopingSounds() override;
    // From the definition's animation type: pistol 1, rifle 2, low 3, chaingun 4, base 0.
    int32_t GetAnimationClass() override;
    // The next zoom level of the current fire mode, with the 2D zoom sound when the level changes.
    void NextZoomLevel() override;
    void UpdateZoom() override;
    InternedName GetDropSound(int32_t surface) override;
    // Moves the recoil bone out and back.
    virtual void UpdateRecoil(float seconds);

    // ---- The weapon's part for the rest of the client ----
    WeaponRole* AsWeapon() override { return this; }
    bool GetMuzzle(Vector3d& position, Matrix& rotation) override;
    uint32_t GetFireDelayMs() override;
    bool IsCharging() override { return (m_weaponFlags & kWeaponCharging) != 0; }
    void SetCharging(bool charging) override { SetWeaponFlags(kWeaponCharging, charging); }
    void StopFiring() override { m_weaponFlags |= kWeaponStopFiring; }
    bool HidesAmmo() override;
    const char* GetCrosshairName() override;
    // The game colours the cached crosshair by the target and flashes it with a hit.
    Crosshair* GetCachedCrosshair() override { return m_crosshair; }
    void SetCachedCrosshair(Crosshair* crosshair) override { m_crosshair = crosshair; }
    void SetPlacementValid(bool valid) override { SetWeaponFlags(kWeaponPlacementValid, valid); }
    bool IsPlacementValid() const override { return (m_weaponFlags & kWeaponPlacementValid) != 0; }

    // What the other parts of the client read. Unless an index is given they read the generic weapon's
    // current fire mode; a fire mode without a client entry gives the defaults.
    ClientWeaponProperties* GetWeaponDefinition() const { return m_weaponDefinition; }
    Weapon* GetWeapon() const;
    uint32_t GetFireMode() const;
    float GetReloadClipHideTime() const;
    float GetReloadClipShowTime() const;
    // The avatar's reload animation by the animation type: rifle 180, low and chaingun 252, else 216.
    int32_t GetAvatarReloadAnimation() const;
    bool UsesAlternateReloadAnim() const;
    bool HasLoopingFireSound() const;
    bool UsesCommonMesh() const;
    // The meshes a fire mode fires from: one for a fire mode with a client entry, 0 without.
    int32_t GetMeshCount(int32_t fireMode) const;
    std::vector<InternedName> GetAttachBoneNames() const;
    // The fire mode's clip materials on the first mesh.
    void ShowClipMaterials();
    void HideClipMaterials();
    // Shots fired in the fire mode (-1: the current one); 0 for a fire mode that is not counted.
    uint32_t GetShotCount(int32_t fireMode = -1) const;
    // The reload sound (the alternate one for other ammunition when the fire mode has it), once.
    void PlayReloadSound();
    bool IsKnife() const;
    // Whether the loaded ammunition is the fire mode's first type.
    bool IsLoadedFirstAmmoType() const;
    float GetRange() const;
    void StartLoopingSound();
    void StopLoopingSound();
    // The equip sound and the knife's or the dual cycler's look; the holster sound and every loop stopped.
    void OnDrawn();
    void OnHolstered();

    uint32_t GetWeaponFlags() const { return m_weaponFlags; }
    void SetWeaponFlags(uint32_t bits, bool on)
    {
        m_weaponFlags = on ? m_weaponFlags | bits : m_weaponFlags & ~bits;
    }
    float GetRecoilOffset() const { return m_recoilOffset; }

private:
    // The current fire mode when it is counted (0 to min(6, the fire-mode count) - 1), else -1.
    int32_t CountedFireMode() const;
    const ClientFireMode* CurrentClientFireMode() const;
    // 0 with fewer than two mesh names or below fire mode 1; else the fire mode times the current fire
    // mode's mesh count.
    int32_t FireModeMeshBase(int32_t fireMode) const;
    // The mesh index of a counter, less 1 when it passes the current fire mode's mesh count.
    int32_t MeshIndexFor(int32_t fireMode) const;
    // The mesh animation systems from s to s + the mesh count of the current fire mode.
    template <class Visit> void ForFireAnimations(Visit visit);

    void OnFiringChanged();
    void FireEffects();
    void OnDryFire();
    void OnJammed();
    void OnFireModeChanged();
    void CoolDownIfStopped();
    void StartFireLoop();
    void StopFireLoop();
    void UpdateWeaponSounds();
    // The holder's client object flags: drawn this frame, and the player's own.
    bool HolderDrawnThisFrame();
    bool HeldByPlayer();
    int32_t ShotPriority();
    // Sounds at the centre point: once, or as a sample with the factor of the range as its minimum distance;
    // nothing for an empty name or while sound is off. The play id, 0 when nothing plays.
    uint32_t PlayOnce(const SoundRecord& sound, int32_t priority);
    uint32_t PlaySample(InternedName name, float volume, float range, int32_t loopCount, float factor,
                        int32_t priority);
    // The "active" effect of the first effect package faded in or out over half a second.
    void FadeActive(bool in);

    ClientWeaponProperties* m_weaponDefinition;
    uint32_t m_weaponFlags = 0;
    uint32_t m_loopingSound = 0;
    uint32_t m_fireLoopSound = 0;
    std::array<uint32_t, kCountedFireModes> m_shotCounters{};
    std::vector<int32_t> m_meshCounters;
    std::vector<EngineHandle*> m_meshAnimations;
    int32_t m_recoilBone = 0;
    float m_recoilSpeed = 0.0f;
    float m_recoilOffset = 0.0f;
    float m_recoilDistance = 0.0f;
    Crosshair* m_crosshair = nullptr;
};
