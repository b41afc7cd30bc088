// A player character: its identity (name, sex, face), the armour it wears and the backpack grid the armour
// sizes, its experience and ranks, certifications, implants, grief lock, timers and first-time events, and
// the social values that the server sets for it.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/InteractionCodes.h"
#include "utils/InternedName.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class AvatarArmor;
class AvatarProperties;
class CertificationSet;
class ImplantSlots;
class InventoryGrid;

class Avatar : public GameObject {
public:
    // Bits of mAvatarFlags.
    enum AvatarFlag : uint32_t {
        kAvatarCapacitorShield = 0x1,  // the armour's capacitor feeds its shield
        kAvatarImplantProbation = 0x2, // no implant may be activated
        kAvatarAnchoring = 0x4,        // heavy armour is deploying in place
        kAvatarAnchored = 0x8,
        kAvatarUnanchoring = 0x10,
        kAvatarJumpJets = 0x20,
        kAvatarCrouching = 0x40,
        kAvatarWalking = 0x80,
        kAvatarMoving = 0x100,
        kAvatarReleased = 0x200, // the dead character has released its body
        kAvatarJumpForbidden = 0x1000,
        kAvatarCloakingSuppressed = 0x2000,
        kAvatarAlternateRadarStealth = 0x4000, // radar stealth level 1
        kAvatarProtectedByServer = 0x8000,
        kAvatarFatigued = 0x10000,
        kAvatarProtected = 0x20000, // health does not go down
    };

    // Armour type codes; kArmorNone while the avatar wears nothing.
    enum ArmorTypeCode : int32_t {
        kArmorLite = 0,
        kArmorMedium = 1,
        kArmorHeavy = 2,
        kArmorStealth = 3,
        kArmorNone = 4,
        kArmorStandardIssue = 5,
    };
    // Heavy armour loadouts.
    enum ArmorSubtypeCode : int32_t {
        kArmorSubtypeNone = 0,
        kArmorSubtypeAntiPersonnel = 1,
        kArmorSubtypeAntiVehicle = 2,
        kArmorSubtypeAntiAircraft = 3,
    };
    enum SexCode : int32_t { kSexNone = 0, kSexMale = 1, kSexFemale = 2 };

    // ArmorTypeFromName and ArmorSubtypeFromName for a name they don't know.
    static constexpr int32_t kUnknownArmorType = 6;
    static constexpr int32_t kUnknownArmorSubtype = 4;
    // GetNumChildSlots reports the holster slots alone; the backpack grid starts at slot 6.
    static constexpr int32_t kMaxReportedChildSlots = 5;
    static constexpr uint32_t kFirstBackpackSlot = 6;
    // Names are shorter than this.
    static constexpr size_t kNameLimit = 32;
    static constexpr size_t kMinCharacterNameLength = 3;
    static constexpr int32_t kShortcutCount = 8;
    static constexpr uint32_t kSpecialShortcutSlot = 9;
    static constexpr int32_t kFavoriteCount = 10;
    static constexpr int32_t kCommandAbilityCount = 4;
    static constexpr int32_t kMaxImplantSlots = 3;
    // The implant whose activation ends cloaking.
    static constexpr int32_t kPersonalShieldImplant = 5;
    // Grief locks equipment from this level on.
    static constexpr int32_t kGriefLockLevel = 3;
    // Seconds of equipment lock per grief point once locked.
    static constexpr float kGriefLockSecondsPerPoint = 60.0f;
    // The equipment lock's limit without game properties.
    static constexpr float kDefaultGriefLockMaxSeconds = 1800.0f;
    // The stamina a jump needs.
    static constexpr float kMinJumpStamina = 2.0f;
    // The holster slots and the implants the avatar's values look for.
    static constexpr int32_t kKnifeSlot = 4;
    static constexpr int32_t kSurgeImplant = 9;

    // A shortcut of the shortcut bar (also what the shortcut messages carry).
    struct Shortcut {
        uint32_t slot = 0;
        int32_t kind = -1; // -1: empty
        std::string text1;
        std::string text2;
        std::string text3;
    };
    // A saved equipment favourite.
    struct Favorite {
        std::u16string name;
        std::string contents;
        int32_t armorType = kArmorNone;
        int32_t armorSubtype = kArmorSubtypeNone;
    };
    // A per-name expiry on the seconds clock.
    struct ItemTimer {
        InternedName name;
        uint32_t expiry;
    };
    // An expiry on the milliseconds clock.
    struct CountdownTimer {
        uint32_t expiry = 0;
        bool expired = true;
    };

    // Only the object manager constructs avatars. The values that the definition's class name gives (empire,
    // sex letter, armour name) are taken without events and without building the armour.
    Avatar(AvatarProperties* properties, uint16_t guid);
    // Hands the armour and the grid back to the manager.
    ~Avatar() override;

    // Loads the certification rules once per run, then makes the certification set and the implant slots.
    bool Initialize() override;
    // True for 0 and 1.
    bool IsKindOf(GameObjectTypeId type) const override;
    // A new empire rebuilds the armour.
    void SetEmpire(int32_t empire) override;
    // Not destroyed.
    bool IsAlive() const override;
    InventoryGrid* GetInventoryGrid() const override { return mInventoryGrid; }
    // The linked value is the object's guid (0 for none); the object is looked up by it in the manager, so a
    // value that names no object gives none.
    void SetLinkedObject(GameObject* object) override;
    GameObject* GetLinkedObject() const override;
    // The linked value itself; a change raises event 70 with the old value.
    void SetLinkedValue(uint32_t value);
    uint32_t GetLinkedValue() const { return mLinkedValue; }
    // At most 5: the base's slot tests see the holsters alone.
    int32_t GetNumChildSlots() const override;
    // The armour's; without armour the base's.
    float GetMovementAcceleration() const override;
    // Stealth armour only.
    bool CanCloak() const override;
    bool IsDestructible() const override;
    // Unless only when damaged: with armour, whether its points are below its maximum.
    bool CanRepairArmor(bool onlyWhenDamaged) const override;
    bool IsDamaged() const override;
    // 1 with the alternate radar stealth flag; else the armour's level; 2 without armour.
    int32_t GetRadarStealthLevel() const override;
    // Lets go of the controlled vehicle when it is destroyed (13) or deleted (22), and forgets the previous
    // held item when it is deleted; then the base reactions.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // The holster slot of a holster name (0 right hip, 1 left hip, 2 right back, 3 left back, 4 knife); 6,
    // the first backpack slot, for any other name.
    int32_t GetSlotIndexByName(InternedName name) const override;
    // The backpack grid follows its inventory objects in and out of its slots, and the held item is let go
    // when it leaves the avatar.
    bool AddChild(GameObject* child, uint32_t slot) override;
    void ChangeChildSlotIndex(GameObject* child, uint32_t slot) override;
    void RemoveChild(GameObject* child) override;
    void RemoveAllChildren() override;
    // The server's commands: mount, dismount, holster, equip, reload, the damage taken and the rest; then
    // the base's handling (0 kills the avatar) unless the command was refused.
    void ProcessEvent(int32_t type, int32_t first, int32_t second) override;
    // Health does not go down while the avatar is protected.
    void SetHealth(float health) override;
    // Jumping: the base's anchoring slots with the avatar's own conditions.
    bool CanAnchor() const override;
    // Jumps: the base's anchor, the jump clock, event 55.
    void Anchor() override;
    // Lands (only when in the air): event 72.
    void Unanchor() override;
    // An active personal shield keeps the cloak as it is.
    void ToggleCloaking() override;
    // 9 for a living avatar or one that has released its body, 10 for one that has not, within the game's
    // player_interaction_range of the actor; 0 beyond it.
    int32_t GetInteraction(GameObject* actor) override;

    // The vehicle the avatar owns and drives: the old one is told it has no owner and no longer observed,
    // the new one observed for events 13 and 22 and told its owner; event 68 carries the old vehicle.
    void SetControlledVehicle(GameObject* vehicle);
    void SetOwnedVehicle(GameObject* vehicle) { SetControlledVehicle(vehicle); }
    GameObject* GetControlledVehicle() const { return mControlledVehicle; }

    // Equipment.
    // Whether the worn armour has the holster: slots 0 to 3 by its holster flags, 4 always, others never.
    // Without armour only the knife slot is there.
    bool IsHolsterSlotAvailable(int32_t slot) const;
    // Puts the item in the avatar's hands (a held weapon stops firing first); event 84 {item, old item}.
    // Only an inventory object that the avatar carries (his child, not deleted) can be held: any other
    // object is refused with a log line and the hands stay as they are.
    void SetHeldObject(GameObject* item);
    GameObject* GetHeldObject() const { return mHeldObject; }
    GameObject* GetPreviousHeldObject() const { return mPreviousHeldObject; }
    // The quantity of the inventory objects of the item's class that the avatar carries besides the item,
    // from the holsters on or from the backpack on; deleted objects don't count.
    int32_t CountItemsOfClass(const GameObject* item, bool includeHolsters) const;
    // Whether the object may be bought by anyone or by the avatar's empire.
    bool CanUseEmpireItem(const GameObject* object) const;
    // Whether the held item (or, mounted, the vehicle's controls) may be used here; the refusal's text key
    // goes to message.
    bool CanUseHeldObject(std::string& message) const;
    // Training, or an area where player fights are allowed and outside a dome.
    bool IsPvpAllowedHere() const;
    // Whether the held item may be used now: the quick check skips the equipment lock and the dome.
    bool CanUseHeldObjectNow(bool quickCheck) const;
    // Takes the first backpack item of the class that belongs to no group into the first free holster that
    // fits it and into the avatar's hands, a weapon in the fire mode.
    void DrawItemOfClass(InternedName className, uint32_t fireMode);
    // A temporary holster of the held item: the item comes back into the avatar's hands when it ends.
    void StartAutoHolstering();
    void StopAutoHolstering();
    bool IsAutoHolstering() const;
    // In a vehicle of the orbital shuttle kind.
    bool IsInOrbitalShuttle() const;
    void StartInfoSearch();
    void StopInfoSearch();
    // Shortcuts 0 to 7 (beyond 7 nothing happens) and the special shortcut 9; the slot number is the index.
    // Event 103.
    void SetShortcut(const Shortcut& shortcut, int32_t index);
    void SetSpecialShortcut(const Shortcut& shortcut);
    // Null beyond 7.
    const Shortcut* GetShortcut(int32_t index) const;
    const Shortcut& GetSpecialShortcut() const { return mSpecialShortcut; }
    // Favourites 0 to 9; other indexes do nothing and answer false. Event 90 {index, name}.
    void SetFavorite(int32_t index, std::u16string_view name, std::string_view contents, int32_t armorType,
                     int32_t armorSubtype);
    // Copies the name and contents out; whether the favourite has a name.
    bool GetFavorite(int32_t index, std::u16string& name, std::string& contents) const;
    bool GetFavoriteArmor(int32_t index, int32_t& armorType, int32_t& armorSubtype) const;
    bool HasFavorites() const;
    bool HasFavorite(int32_t index) const;
    void ClearFavorite(int32_t index);

    // Movement values: the worn armour's, else the avatar definition's.
    float GetWalkForwardSpeed() const;
    float GetWalkBackwardSpeed() const;
    float GetRunBackwardSpeed() const;
    float GetCrouchForwardSpeed() const;
    float GetCrouchBackwardSpeed() const;
    float GetStrafeWalkSpeed() const;
    float GetStrafeRunSpeed() const;
    float GetStrafeCrouchSpeed() const;
    float GetWalkForwardMeshSpeed() const;
    float GetWalkBackwardMeshSpeed() const;
    float GetRunBackwardMeshSpeed() const;
    float GetCrouchForwardMeshSpeed() const;
    float GetCrouchBackwardMeshSpeed() const;
    float GetStrafeWalkMeshSpeed() const;
    float GetStrafeRunMeshSpeed() const;
    float GetStrafeCrouchMeshSpeed() const;
    float GetMinTurnRate() const;
    float GetMaxTurnRate() const;
    float GetJumpSpeed() const;
    // Milliseconds.
    uint32_t GetJumpInterval() const;
    // run_forward_speed, times the armour's multiplier while nothing is held, times an active surge
    // implant's factor for the armour type.
    float GetRunSpeed() const;
    // run_forward_mesh_speed with the surge factor alone.
    float GetRunMeshSpeed() const;

    // Abilities.
    bool CanRun() const;
    bool CanCrouch() const;
    bool HasJumpJets() const;
    // Heavy armour that can deploy in place.
    bool CanAnchorArmor() const;
    bool IsJumpIntervalOver() const;
    // The stamina a jump needs.
    static float GetMinJumpStamina() { return kMinJumpStamina; }

    // Flags; each raises its event only when the flag changes.
    void StartJumpJets();
    void StopJumpJets();
    void SetCrouching();
    void ClearCrouching();
    // Heavy armour starts deploying in place (event 53) and the held weapon takes its deployed fire mode.
    void StartAnchoring();
    // A deployed avatar starts packing up (event 57) and the held weapon takes its mobile fire mode.
    void StartUnanchoring();
    void SetCapacitorShield(bool on);
    // Sets or clears the anchored flag and ends anchoring and unanchoring, without an event.
    void SetAnchored(bool anchored);
    void SetFatigued(bool fatigued);
    // Without an event.
    void SetProtected(bool isProtected);
    bool IsVulnerable() const;
    bool IsCrouching() const { return (mAvatarFlags & kAvatarCrouching) != 0; }
    bool IsFatigued() const { return (mAvatarFlags & kAvatarFatigued) != 0; }

    // Values.
    // At most the maximum; reaching 0 makes the avatar fatigued until the stamina climbs above the
    // definition's avatar_fatigue_threshold. Events 76 and 107.
    void SetStamina(float stamina);
    void SetMaxStamina(float stamina);
    // Event 50; an empty capacitor turns its shield off.
    void SetCapacitor(float capacitor);
    // The third angle is kept within one turn either side of 0, with the sign it had. Event 82 every time.
    void SetViewAngles(int32_t x, int32_t y, int32_t z);
    void ClearViewAngles();
    const EulerAngles16& GetViewAngles() const { return mViewAngles; }
    void SetGrenadeState(int32_t state);
    // Seconds: the weapon's current fire mode's reloadtime over the reload speed factor.
    float GetReloadTime(const GameObject* weapon) const;
    // A held weapon whose current fire mode has no ammunition left.
    bool IsHeldWeaponEmpty() const;
    // Seconds, from the item's class; 0 for what is no inventory object.
    static float GetHolsterTime(const GameObject* item);
    static float GetEquipTime(const GameObject* item);
    // Moves the held weapon's cone of fire towards its floor for the stance, the movement, the turning and
    // the damage since the last call, and within its maximum.
    void UpdateConeOfFire(float seconds);

    // The avatar's part of the state stream: the short form for other players' avatars, the detailed form
    // for the player's own. The details carry the held item's slot (7 for none).
    void WriteStateToStream(MessageBitStream& stream, bool detailed) const override;
    void ReadStateFromStream(MessageBitStream& stream, bool detailed, bool isChild) override;
    void WriteDetailsToStream(MessageBitStream& stream, bool detailed) const override;
    void ReadDetailsFromStream(MessageBitStream& stream, bool detailed, bool isChild) override;
    // Takes over most of what the detailed stream carries from the other avatar, through the setters and
    // with their events; linked value, view, flags, health, armour points, stamina, vehicle, item timers and
    // the special shortcut stay.
    void CopyAvatarState(const Avatar& other);
    // Event 110 on a change.
    void SetExtraCode(int32_t code);
    // Setting it ends the avatar's cloak; event 66 on a change.
    void SetCloakingSuppressed(bool suppressed);

    // Guiding a missile (state 2).
    void SetGuidedObject(GameObject* object);
    void StopGuiding();
    GameObject* GetGuidedObject() const;
    bool IsGuidingObject(const GameObject* object) const;

    // Identity.
    // Raises event 93 every time.
    void SetName(std::u16string_view name);
    const std::u16string& GetName() const { return mName; }
    // A new sex raises event 79 and rebuilds the armour.
    void SetSex(int32_t sex);
    int32_t GetSex() const { return mSex; }
    // "NONE", "MALE", "FEMALE" or "N", "M", "F", in any case; false, changing nothing, for any other text.
    bool SetSexByName(const char* text);
    static const char* SexLetter(int32_t sex);
    static const char* SexName(int32_t sex);
    // Applies the class name's empire tag, sex letter and armour name through the setters.
    void ApplyClassName();
    // Event 75 on a change.
    void SetFace(uint32_t face);
    void SetFaceLow(int32_t value);
    void SetFaceHigh(int32_t value);
    uint32_t GetFace() const { return mFace; }
    // The voice the soldier speaks voice macros in (its samples' number).
    void SetVoice(uint32_t voice) { mVoice = voice; }
    uint32_t GetVoice() const { return mVoice; }
    const AvatarProperties* GetAvatarProperties() const { return mAvatarProperties; }
    // Every unit before the first 0 a letter or digit, and fewer than 32 of them; an empty name passes.
    static bool IsValidName(std::u16string_view name);
    // At least 3 units, and a valid name.
    static bool IsValidCharacterName(std::u16string_view name);
    // What may stand in a name while it is typed: letters and digits only, fewer than 32 of them.
    static bool IsValidCharacterNameForm(std::u16string_view name);

    // Armour.
    // Stores a new type and subtype and rebuilds the armour; an anchored avatar stops anchoring.
    void SetArmorType(int32_t type, int32_t subtype);
    // The armour's own values while it has one.
    int32_t GetArmorType() const;
    int32_t GetArmorSubtype() const;
    // "lite", "med", "hev", "sth" or "def"; null for no armour and unknown codes.
    const char* GetArmorTypeName() const { return ArmorTypeName(GetArmorType()); }
    // "non", "per", "veh" or "air"; null for unknown codes.
    const char* GetArmorSubtypeName() const { return ArmorSubtypeName(GetArmorSubtype()); }
    static const char* ArmorTypeName(int32_t type);
    static const char* ArmorSubtypeName(int32_t subtype);
    // kUnknownArmorType / kUnknownArmorSubtype for null or an unknown name (any case).
    static int32_t ArmorTypeFromName(const char* name);
    static int32_t ArmorSubtypeFromName(const char* name);
    // The armour type of the name (any case) with no subtype; an unknown name changes nothing.
    void SetArmorTypeByName(const char* name);
    // The class name of the armour of this empire, type and sex without subtype; false when none can be
    // built.
    bool GetArmorClassName(std::string& name) const;
    // The class name of an armour: "tr", "nc" or "vs", then the sex letter and "lite", "med", "sth" or "si",
    // or "hev" with the subtype's suffix. False (name untouched) without empire, without sex for armour that
    // is not heavy, and for no armour.
    static bool BuildArmorClassName(int32_t empire, int32_t type, int32_t sex, int32_t subtype,
                                    std::string& name);
    // The armour's points; without armour the setters do nothing and the getters answer 0. Events 48 and 49
    // on a change.
    void SetArmor(float points);
    float GetArmor() const;
    void SetMaxArmor(float points);
    float GetMaxArmor() const;
    // Replaces the armour with the one of the current class name (nothing when there is none), lays the
    // backpack grid out again, stops cloaking and raises event 47.
    void RebuildArmor();
    // Sizes the backpack grid after the armour and places the backpack's children on it; event 12.
    void RebuildInventoryGrid();
    AvatarArmor* GetAvatarArmor() const { return mArmor; }

    // Definition values.
    int32_t GetMaxSlope() const;
    float GetOrientationFactor() const;
    int32_t GetExperienceBase() const;
    float GetNeutralizeMinutes() const;

    // Raises event 58 every time.
    void SetAuxValue(int32_t value);
    int32_t GetAuxValue() const { return mAuxValue; }

    // Experience and ranks. A change raises 51 (52 too when the rank changed; a new battle rank may open
    // implant slots, event 91).
    void SetBattleExperience(uint32_t experience);
    void SetCommandExperience(uint32_t experience);
    void AddBattleExperience(uint32_t points);
    void AddCommandExperience(uint32_t points);
    // The threshold of a rank that the current experience does not have.
    void SetBattleRank(uint32_t rank);
    void SetCommandRank(uint32_t rank);
    uint32_t GetBattleExperience() const { return mBattleExperience; }
    uint32_t GetCommandExperience() const { return mCommandExperience; }
    uint32_t GetBattleRank() const;
    uint32_t GetCommandRank() const;
    // How far the experience has gone from its rank's threshold to the next, 0 to 1; 0 at the last rank.
    float GetBattleRankProgress() const;
    float GetCommandRankProgress() const;

    // Certifications. A training avatar holds every one.
    bool HasCertification(InternedName name) const;
    bool HasCertificationForObject(const GameObject* object) const;
    // Event 61 on a change.
    bool AddCertification(InternedName name);
    bool RemoveCertification(InternedName name);
    // Never below 0; event 63 every time.
    void SetCertificationPoints(int32_t points);
    int32_t GetCertificationPoints() const { return mCertificationPoints; }
    CertificationSet* GetCertifications() const { return mCertifications; }
    // Refused while a neutralisation still runs; event 62.
    bool StartNeutralizeTimer(InternedName certification, uint32_t seconds);
    uint32_t GetNeutralizeRemaining() const;
    bool IsNeutralizing() const { return GetNeutralizeRemaining() > 0; }
    InternedName GetNeutralizeName() const { return mNeutralizeName; }

    // Implants.
    bool SetImplantSlotCount(uint32_t count);
    uint32_t GetImplantSlotCount() const { return mImplantSlotCount; }
    ImplantSlots* GetImplants() const { return mImplants; }
    // Whether the implant of an unlocked slot may be activated now; why not in the message when one is
    // given.
    bool CanActivateImplant(int32_t slot, std::string* message) const;
    bool SetImplant(int32_t slot, int32_t implantType);
    bool RemoveImplant(int32_t slot);
    bool SetImplantEnabled(int32_t slot, bool enabled);
    bool SetImplantActive(int32_t slot, bool active);
    void SetImplantProbation(bool probation);
    // The first unlocked slot holding the type decides.
    bool FindEnabledImplant(int32_t implantType, int32_t& slot) const;
    bool FindActiveImplant(int32_t implantType, int32_t& slot) const;

    // Grief and the equipment lock (seconds).
    void SetGriefPoints(float points);
    float GetGriefPoints() const { return mGriefPoints; }
    static int32_t GetGriefLevel(float points);
    void SetEquipmentLockTime(float seconds);
    float GetEquipmentLockRemaining() const;

    // Item timers (expiry on the seconds clock), in the order they were first set.
    void SetItemTimer(InternedName name, uint32_t expiry);
    uint32_t GetItemTimer(InternedName name) const;
    uint32_t GetItemTimerCount() const { return static_cast<uint32_t>(mItemTimers.size()); }
    bool GetItemTimerAt(uint32_t index, InternedName& name, uint32_t& expiry) const;
    const std::vector<ItemTimer>& GetItemTimers() const { return mItemTimers; }

    // First-time experience events.
    void AddXpEvent(InternedName name, GameObject* object);
    void MarkXpEventSeen(InternedName name);
    bool IsXpEventNew(InternedName name) const;
    void ClearXpEvents() { mFirstTimeEvents.clear(); }
    const std::set<InternedName>& GetXpEvents() const { return mFirstTimeEvents; }
    // Announces an object's experience event (the definition's xp_event for "null"); event 78.
    void NotifyExperienceEvent(GameObject* object, InternedName name);
    void NotifyObjectNotice(GameObject* object);

    // Command abilities 0 to 3.
    static bool IsCommandAbilityAvailable(int32_t ability, uint32_t commandRank);
    static float GetAbility1Value(uint32_t commandRank);
    static float GetAbility2Value(uint32_t commandRank);
    static float GetAbility3Value(uint32_t commandRank);
    // Milliseconds; 0 for other abilities.
    static uint32_t GetAbilityCooldown(int32_t ability);
    static uint32_t GetAbilityLongInterval(int32_t ability);
    void StartAbilityTimer(int32_t ability, uint32_t milliseconds);
    void ExpireAbilityTimer(int32_t ability);
    uint32_t GetAbilityTimeLeft(int32_t ability);
    bool IsAbilityTimerExpired(int32_t ability);
    void StartExtraTimer(uint32_t milliseconds);
    void ExpireExtraTimer();
    uint32_t GetExtraTimeLeft();
    bool IsExtraTimerRunning() { return GetExtraTimeLeft() > 0; }

    // Values the server sets; each raises its event on a change unless said otherwise.
    void SetSquadId(int32_t id);
    void SetServerValue(int32_t value);
    void SetOutfitId(int32_t id);
    void SetOutfitName(std::u16string_view name);
    void SetOutfitPoints(int32_t points);
    void AddOutfitPoints(int32_t points);
    void SetOutfitTitle(int32_t title);
    void SetOutfitDecal(int32_t decal);
    void SetSquadSearchActive(int32_t active);
    // The player behind the avatar lost (or regained) the connection to the world: the flag word's
    // disconnected bit; event 66 when it changes.
    void SetDisconnected(bool disconnected);
    bool IsDisconnected() const { return (mFlags & kFlagDisconnected) != 0; }
    // Event 98 when set; clearing raises nothing.
    void SetReleased(bool released);
    // Event 102 every time.
    void SetServerBytes(const uint8_t bytes[4]);

    AvatarProperties* mAvatarProperties;
    uint32_t mAvatarFlags = 0;
    AvatarArmor* mArmor = nullptr;
    float mCapacitor = 0.0f;
    InventoryGrid* mInventoryGrid = nullptr;
    // The armour type and subtype used while no armour object is worn.
    int32_t mArmorType = kArmorNone;
    int32_t mArmorSubtype = kArmorSubtypeNone;
    std::u16string mName;
    int32_t mSex = kSexNone;
    uint32_t mVoice = 1;
    // Low 4 bits and high 4 bits set apart by character creation.
    uint32_t mFace = 0;
    int32_t mExtraCode = 1;
    uint32_t mBattleExperience = 0;
    uint32_t mCommandExperience = 0;
    int32_t mSquadId = 0;
    int32_t mServerValue = 0;
    int32_t mOutfitId = 0;
    std::u16string mOutfitName;
    int32_t mOutfitPoints = 0;
    int32_t mOutfitTitle = 0;
    int32_t mOutfitDecal = 0;
    float mStamina = 100.0f;
    float mMaxStamina = 100.0f;
    float mReloadSpeedFactor = 1.0f;
    GameObject* mControlledVehicle = nullptr;
    float mTurnAmount = 0.0f;
    float mDamageSpread = 0.0f;
    uint32_t mNextJumpTime = 0;
    int32_t mAuxValue = 0;
    // The 32-bit linked value as the server sends it: the linked object is the object whose guid it is,
    // looked up when asked for, never the value taken as an address.
    uint32_t mLinkedValue = 0;
    GameObject* mHeldObject = nullptr;
    GameObject* mPreviousHeldObject = nullptr;
    EulerAngles16 mViewAngles;
    CertificationSet* mCertifications = nullptr;
    uint32_t mNeutralizeDuration = 0;
    uint32_t mNeutralizeStart;
    InternedName mNeutralizeName;
    ImplantSlots* mImplants = nullptr;
    uint32_t mImplantSlotCount = 0;
    std::array<Shortcut, kShortcutCount> mShortcuts;
    Shortcut mSpecialShortcut;
    int32_t mDefaultFavorite = 0;
    std::array<Favorite, kFavoriteCount> mFavorites;
    int32_t mCertificationPoints = 4;
    float mGriefPoints = 0.0f;
    float mEquipmentLockTime = 0.0f;
    uint32_t mEquipmentLockStart;
    std::vector<ItemTimer> mItemTimers;
    std::array<CountdownTimer, kCommandAbilityCount> mAbilityTimers;
    CountdownTimer mExtraTimer;
    int32_t mPathIndex = -1;
    int32_t mPreviousPathIndex = -1;
    std::array<uint8_t, 4> mServerBytes{};
    std::set<InternedName> mFirstTimeEvents;
    int32_t mSquadSearchActive = 0;
    int32_t mGrenadeState = 3;

private:
    // The parts of the state stream after the common fields.
    void WriteDetailedState(MessageBitStream& stream) const;
    void WriteShortState(MessageBitStream& stream) const;
    void ReadDetailedState(MessageBitStream& stream);
    void ReadShortState(MessageBitStream& stream, bool isChild);
    // The server's armour type and subtype: compared with the stored ones (not the armour's), then the
    // armour rebuilt and an anchored avatar let go.
    void SetArmorTypeFromServer(int32_t type, int32_t subtype);
    // Starts or stops observing the vehicle for events 13 and 22.
    void ObserveVehicle(GameObject* vehicle, bool observe);
    // The item held before the current one (null: none), observed for its deletion while it is kept.
    void SetPreviousHeldObject(GameObject* item);
    // The empire tag, sex letter and armour name of a class name read as "%2s%1s%6s"; false unless all
    // three were read.
    static bool ParseClassName(std::string_view className, std::string& empire, std::string& sex,
                               std::string& armor);
    // The sex code of a full or one-letter name; -1 for none.
    static int32_t SexFromName(const char* text);
    // After an armour change: an anchored avatar stops anchoring, without events.
    void ClearAnchoring();
    // The seconds clock and the milliseconds clock.
    static uint32_t SecondsNow();
    static uint32_t MillisecondsNow();
    // Time left on a countdown, marking it expired when it has run out.
    static uint32_t TimeLeft(CountdownTimer& timer);
    static void Start(CountdownTimer& timer, uint32_t milliseconds);
    bool IsUnlockedSlot(int32_t slot) const
    {
        return slot >= 0 && static_cast<uint32_t>(slot) < mImplantSlotCount;
    }
};
