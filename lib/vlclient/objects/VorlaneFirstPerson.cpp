// The first-person view's life, its arm modes (bare hands, weapon, heavy), the weapon's placement and the
// arms' skins.
#include "vlclient/objects/VorlaneFirstPerson.h"

#include "game_objects/definitions/ClientWeaponProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarProgressionTables.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Weapon.h"
#include "utils/LeadingNumber.h"
#include "utils/Resource.h"
#include "utils/ResourceDatabase.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/FirstPersonEngine.h"

#include <cctype>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// Set by the constructor and cleared by the destructor only while it still points at the view
// being destroyed, so deleting an older view leaves a newer one registered.
VorlaneFirstPerson* s_instance = nullptr;

constexpr const char* kBareHands = "bare_hands";
constexpr const char* kArmsMesh = "fp_bare_hands";
constexpr const char* kGenericAnimations = "fp_generic_weapon";
// The weapon mesh is attached to this bone of the arms mesh, so it follows the arms' animations.
constexpr const char* kHandBone = "bip01_r_hand";
// Compared with the avatar's armour type: with this value a weapon is built as one mesh together
// with the arms.
constexpr int32_t kHeavyArmor = 2;
// The idle timer's value after a reset: past the 0.2 s step, so the next frame chooses again.
constexpr float kIdleDue = 47.0f;
// The skins the arms carry, one shown at a time.
constexpr const char* kArmSkins[] = {"nc_d_skin", "nc_l_skin", "nc_m_skin", "nc_s_skin",
                                     "tr_d_skin", "tr_l_skin", "tr_m_skin", "tr_s_skin",
                                     "vs_d_skin", "vs_l_skin", "vs_m_skin", "vs_s_skin"};
// The chainblade's tread, rolling while its blade runs.
constexpr const char* kChainblade = "chainblade";
constexpr const char* kTreadMaterial = "vehiclegentread_3";
// The animation event of the fire-mode switch sets the same roll from its own constant of this
// value; change both together.
constexpr float kTreadSpeed = 10.0f;

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char can hold.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The generic animations of a heavy weapon, by the empire part of its name.
const char* HeavyAnimations(const char* name)
{
    if (std::strstr(name, "nchev_") != nullptr)
        return "fp_nchev_falcon";
    if (std::strstr(name, "trhev_") != nullptr)
        return "fp_trhev_dualcycler";
    // Any name without either of the two parts above ends here, whatever it is.
    return "fp_vshev_comet";
}

// Battle ranks 1-6, 7-13 and from 14 wear the three tiers of skin.
int32_t RankTier(uint32_t rank)
{
    return rank <= 6 ? 1 : rank <= 13 ? 2 : 3;
}

} // namespace

VorlaneFirstPerson::VorlaneFirstPerson(bool enabled) : VorlaneFirstPerson(enabled, FirstPersonEngine::Live())
{
}

VorlaneFirstPerson::VorlaneFirstPerson(bool enabled, FirstPersonEngine& engine)
    : m_engine(engine), m_enabled(enabled)
{
    // Only registers the view. Meshes and the event observation wait for Initialize.
    s_instance = this;
}

// The weapon goes before the arms because its mesh hangs on the arms' hand bone and is detached
// first. The object manager is looked up again, since it may be gone by now.
VorlaneFirstPerson::~VorlaneFirstPerson()
{
    if (m_observingEvent0)
        if (GameObjectManager* manager = GameObjectManager::Instance())
            manager->StopObservingEvent(this, kEventControlledObjectChanged);
    m_observingEvent0 = false;
    ReleaseWeapon();
    Release();
    if (s_instance == this)
        s_instance = nullptr;
}

VorlaneFirstPerson* VorlaneFirstPerson::Get()
{
    return s_instance;
}

bool VorlaneFirstPerson::Initialize()
{
    // The result of the registration is kept, so that the destructor stops observing only what was
    // started. The arms are built even when the registration fails.
    GameObjectManager* manager = GameObjectManager::Instance();
    m_observingEvent0 =
        manager != nullptr && manager->StartObservingEvent(this, kEventControlledObjectChanged);
    CreateArms();
    SelectWeapon(kBareHands);
    return m_observingEvent0;
}

void VorlaneFirstPerson::Release()
{
    if (m_portalMembership != nullptr)
        m_engine.ReleasePortalMembership(m_portalMembership);
    m_portalMembership = nullptr;
    ReleaseArms();
}

void VorlaneFirstPerson::ResetAnimation()
{
    // With no current animation and priority 0, PlayAnimation accepts the same idle again instead
    // of taking it for one that already runs.
    m_currentAnimation = FirstPersonAnimations::kNone;
    m_currentPriority = 0;
    m_idleTimer = kIdleDue;
}

// Overwrites the handles without releasing them, so earlier arms must have gone through
// ReleaseArms. A disabled view or a failed mesh leaves them null, which the other methods test
// for.
void VorlaneFirstPerson::CreateArms()
{
    if (!m_enabled)
        return;
    m_armsMesh = m_engine.CreateMeshSequence(InternedName(kArmsMesh));
    if (m_armsMesh == nullptr)
        return;
    m_engine.SetForceFullRes(m_armsMesh, true);
    // Both systems drive the same mesh: one holds the bare-hand set, the other the generic set
    // that emotes fall back on while a weapon is held.
    m_bareHandAnimations = m_engine.CreateAnimationSystem(m_armsMesh, InternedName(kArmsMesh));
    m_genericAnimations = m_engine.CreateAnimationSystem(m_armsMesh, InternedName(kGenericAnimations));
}

// Animation systems and effects are released before the mesh they were made on. Each handle is
// nulled, so a second call does nothing.
void VorlaneFirstPerson::ReleaseArms()
{
    ResetAnimation();
    for (EngineHandle** system : {&m_bareHandAnimations, &m_genericAnimations, &m_armsWeaponAnimations}) {
        if (*system != nullptr)
            m_engine.ReleaseAnimationSystem(*system);
        *system = nullptr;
    }
    // In heavy mode the effect package sits on the arms mesh, so it has to go with the arms.
    // ReleaseWeapon does the same for a separate weapon, and whichever runs first nulls the
    // handle.
    if (m_effects != nullptr)
        m_engine.ReleaseEffectPackage(m_effects);
    m_effects = nullptr;
    if (m_armsMesh != nullptr)
        m_engine.ReleaseMeshSequence(m_armsMesh);
    m_armsMesh = nullptr;
}

void VorlaneFirstPerson::ReleaseWeapon()
{
    for (EngineHandle** system : {&m_weaponAnimations, &m_armsWeaponAnimations}) {
        if (*system != nullptr)
            m_engine.ReleaseAnimationSystem(*system);
        *system = nullptr;
    }
    if (m_effects != nullptr)
        m_engine.ReleaseEffectPackage(m_effects);
    m_effects = nullptr;
    if (m_weaponMesh != nullptr) {
        // The mesh is still attached to the arms' hand bone; detach it before it is released.
        m_engine.DetachSequence(m_weaponMesh);
        m_engine.ReleaseMeshSequence(m_weaponMesh);
    }
    m_weaponMesh = nullptr;
}

// Rebuilds everything from the name: old weapon and arms out, then the mesh for one of three modes
// (bare hands, heavy, weapon in hand), then placement, animations, effects and the rotate bone. A
// null name or a disabled view changes nothing.
void VorlaneFirstPerson::SelectWeapon(const char* name)
{
    if (!m_enabled || name == nullptr)
        return;
    ReleaseWeapon();
    ReleaseArms();

    // One name serves the mesh, the animation set, the effect package and the placement resource:
    // "chainblade" becomes "fp_chainblade".
    const std::string fpName = std::string("fp_") + name;
    const InternedName fp(fpName.c_str());
    Avatar* avatar = m_owner != nullptr ? m_owner->GetAvatar() : nullptr;
    m_heavyMode = false;
    // Tested before the armour, so an avatar in heavy armour with bare hands gets the ordinary
    // arms and not heavy mode.
    if (strcasecmp(name, kBareHands) == 0) {
        m_bareHands = true;
        CreateArms();
    } else if (avatar != nullptr && avatar->GetArmorType() == kHeavyArmor) {
        // The heavy weapon is part of the arms.
        m_bareHands = false;
        m_heavyMode = true;
        m_armsMesh = m_engine.CreateMeshSequence(fp);
        if (m_armsMesh != nullptr) {
            m_engine.SetForceFullRes(m_armsMesh, true);
            m_genericAnimations =
                m_engine.CreateAnimationSystem(m_armsMesh, InternedName(HeavyAnimations(name)));
        }
    } else {
        m_bareHands = false;
        CreateArms();
    }

    ReadPlacement(fpName);

    const bool weaponMode = !m_bareHands && !m_heavyMode;
    // Without arms there is nothing to attach a weapon to, so none is made.
    if (weaponMode && m_armsMesh != nullptr) {
        m_weaponMesh = m_engine.CreateMeshSequence(fp);
        if (m_weaponMesh != nullptr) {
            m_engine.SetForceFullRes(m_weaponMesh, true);
            m_engine.AttachSequence(m_weaponMesh, m_armsMesh, InternedName(kHandBone));
            m_muzzleBone = m_engine.GetBoneIndex(m_weaponMesh, InternedName("ef_muzzlea"));
            // An index below 1 counts as not found, bone 0 included, and the second name is tried.
            // In heavy mode PlayFire sets the muzzle bone instead.
            if (m_muzzleBone < 1)
                m_muzzleBone = m_engine.GetBoneIndex(m_weaponMesh, InternedName("muzzlea"));
            m_weaponAnimations = m_engine.CreateAnimationSystem(m_weaponMesh, fp);
        }
    }

    if (m_armsMesh != nullptr) {
        // The weapon's own set played on the arms mesh. PlayOnArmsAndWeapon and PlayFire depend on
        // it; without it they report failure.
        m_armsWeaponAnimations = m_engine.CreateAnimationSystem(m_armsMesh, fp);
        if (m_armsWeaponAnimations != nullptr) {
            const auto& table = FirstPersonAnimations::Table();
            // Binds table indices to names, so that animation events come back to this view with
            // an index it knows. OnAnimationEvent acts on the flip switch only.
            m_engine.ReserveAnimIndex(m_armsWeaponAnimations, FirstPersonAnimations::kCount, this);
            m_engine.AnimId(m_armsWeaponAnimations, FirstPersonAnimations::kIdle, InternedName("holster"));
            m_engine.AnimId(m_armsWeaponAnimations, FirstPersonAnimations::kFlipSwitch,
                            InternedName(table[FirstPersonAnimations::kFlipSwitch].name));
            m_engine.AnimId(m_armsWeaponAnimations, FirstPersonAnimations::kGrenadeThrow,
                            InternedName(table[FirstPersonAnimations::kGrenadeThrow].name));
        }
    }

    // Effects go on the mesh that carries the weapon. Bare hands have none, and a weapon mesh that
    // failed to load leaves the package null.
    EngineHandle* effectsOn = m_heavyMode ? m_armsMesh : weaponMode ? m_weaponMesh : nullptr;
    m_effects = effectsOn != nullptr ? m_engine.CreateEffectPackage(effectsOn, fp) : nullptr;
    // -1 stands for no "active" effect; OnAnimationEvent fades only an index of 0 or more.
    m_activeEffect = m_effects != nullptr ? m_engine.GetEffectIndex(m_effects, InternedName("active")) : -1;

    m_treadMaterial = nullptr;
    // The match is exact in case, unlike the one for bare hands. The roll starts from the present
    // fire mode: mode 0 stands still, any other rolls at once.
    if (std::strcmp(name, kChainblade) == 0 && m_weaponMesh != nullptr) {
        m_treadMaterial = m_engine.LocateMaterial(InternedName(kTreadMaterial));
        if (m_treadMaterial != nullptr)
            m_engine.SetSpeedRollUV(m_weaponMesh, m_treadMaterial, HeldFireMode() != 0 ? kTreadSpeed : 0.0f,
                                    0.0f);
    }

    // Cleared first so that a bone of the previous weapon is not turned on the new mesh.
    m_rotateBone = -1;
    // The definition comes from the held object and not from the name, so the held object must be
    // bound before the selection for its rotate values to apply.
    const ClientWeaponProperties* definition = HeldWeaponDefinition();
    if (definition != nullptr && definition->fp_rotate_bone.Text()[0] != '\0') {
        EngineHandle* turned = m_heavyMode ? m_armsMesh : m_weaponMesh;
        m_rotateBone = turned != nullptr ? m_engine.GetBoneIndex(turned, definition->fp_rotate_bone) : -1;
        m_rotateAmount = static_cast<int32_t>(definition->fp_rotate_amount);
        m_rotateAlways = definition->fp_rotate_always;
    }
}

// Takes "fp_move" only when it has exactly six values: three for the offset, three whole numbers
// for the angles. For example 1.5, 0, -2, 0, 90, 0 gives offset (1.5, 0, -2) and angles (0, 90,
// 0). A missing resource or another count leaves both at zero, not at the previous weapon's
// placement.
void VorlaneFirstPerson::ReadPlacement(const std::string& fpName)
{
    m_moveOffset = {};
    m_moveAngles = {};
    GameObjectManager* manager = GameObjectManager::Instance();
    ResourceDatabase* database = manager != nullptr ? manager->GetDefinitionDatabase() : nullptr;
    Resource* resource = database != nullptr ? database->Find(InternedName(fpName.c_str())) : nullptr;
    std::vector<InternedName> values;
    if (resource == nullptr || !resource->GetPropertyValues(InternedName("fp_move"), values) ||
        values.size() != 6)
        return;
    m_moveOffset = {static_cast<float>(ParseLeadingDouble(values[0].Text())),
                    static_cast<float>(ParseLeadingDouble(values[1].Text())),
                    static_cast<float>(ParseLeadingDouble(values[2].Text()))};
    m_moveAngles = {ParseLeadingInt(values[3].Text()), ParseLeadingInt(values[4].Text()),
                    ParseLeadingInt(values[5].Text())};
}

void VorlaneFirstPerson::EquipWeapon(const char* name, float drawTime)
{
    // This equip answers any reselection still pending, so it must not run again on the next
    // frame.
    m_reselectPending = false;
    m_weaponName = InternedName(name);
    // Selection comes first: the skin needs the new arms mesh, and "equip" needs the new animation
    // systems and the priority that ReleaseArms has reset.
    SelectWeapon(name);
    ApplySkin();
    PlayAnimation(FirstPersonAnimations::kEquip, drawTime);
    const ClientWeaponProperties* definition = HeldWeaponDefinition();
    // Started last, on the package that the selection has just made; bare hands have no package
    // and skip this.
    if (m_effects != nullptr && definition != nullptr)
        for (InternedName effect : definition->fp_ambient_effects)
            m_engine.TriggerEffect(m_effects, effect);
}

// Does nothing without an avatar, an arms mesh, an empire tag or an armour name, so the arms keep
// the look they have.
void VorlaneFirstPerson::ApplySkin()
{
    Avatar* avatar = m_owner != nullptr ? m_owner->GetAvatar() : nullptr;
    if (avatar == nullptr || m_armsMesh == nullptr)
        return;
    const char* tag = avatar->GetEmpireTag();
    const char* armour = avatar->GetArmorTypeName();
    if (tag == nullptr || armour == nullptr || armour[0] == '\0')
        return;
    const int32_t tier = RankTier(GetBattleRankFromExperience(avatar->GetBattleExperience()));
    if (m_heavyMode) {
        // Tag "TR" at battle rank 9 is tier 2 and gives the package "tr2".
        const std::string package = Lower(tag + std::to_string(tier));
        m_engine.SetSwapPackage(m_armsMesh, InternedName(package.c_str()), nullptr);
        return;
    }
    ApplyArmSkins(tag, armour[0], tier);
}

// Shows the one skin material that matches empire and armour letter, hides the others, then sets
// the tiered skin. Tag "nc", letter m and tier 2 show "nc_m_skin" and set "fp_nc_m_2_skin".
void VorlaneFirstPerson::ApplyArmSkins(const char* tag, char letter, int32_t tier)
{
    m_engine.RemoveMaterial(m_armsMesh, nullptr);
    const std::string shown = std::string(tag) + "_" + letter + "_skin";
    for (const char* material : kArmSkins) {
        // Compared without regard to case, as the tag and letter are not lowered here. A
        // combination outside the list hides every entry.
        if (strcasecmp(material, shown.c_str()) == 0)
            m_engine.ShowMaterial(m_armsMesh, material, 0);
        else
            m_engine.HideMaterial(m_armsMesh, material, 0);
    }
    const std::string skin =
        Lower(std::string("fp_") + tag + "_" + letter + "_" + std::to_string(tier) + "_skin");
    m_engine.SetSkin(m_armsMesh, skin.c_str(), nullptr);
}

// Null with bare hands, which have no weapon mesh, so callers must check.
EngineHandle* VorlaneFirstPerson::GetActiveMesh() const
{
    return m_heavyMode ? m_armsMesh : m_weaponMesh;
}
