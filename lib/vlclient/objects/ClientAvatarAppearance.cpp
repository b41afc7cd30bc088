// How a soldier looks: the body model of its armour (or its empire's coffin), the separate head with its skin
// and face, the command-rank armour pieces, the NC heavy armour's shield, the skins that follow the battle
// rank, the outfit decal, the body's animation system, and the holsters that weapons hang on.
#include "vlclient/objects/ClientAvatar.h"

#include "game_objects/definitions/ClientArmorProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarArmor.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Weapon.h"
#include "utils/LogSink.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/AvatarMeshNames.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/vehicles/ClientVehicle.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Slots 0 to 5 are holsters. OnChildAttached leaves a child in a slot outside that range to the
// base class.
constexpr int32_t kHolsterSlots = 6;
// A new armour's effects fade in over this many seconds.
constexpr float kArmourEffectFade = 0.2f;
// Vehicles this near a soldier whose armour changed look at their seat markers again.
constexpr float kSeatMarkerRefreshRange = 16.0f;

// The server has turned the corpse into a coffin.
bool IsCoffin(const Avatar& avatar)
{
    return (avatar.mAvatarFlags & Avatar::kAvatarReleased) != 0;
}

// No decal: the empty name, or "null" (as an avatar starts, and the interned one).
bool IsUnnamed(InternedName name)
{
    return name.Text()[0] == '\0' || std::strcmp(name.Text(), "null") == 0;
}

// The client definition of the armour the avatar wears, by its class name; null without one.
const ClientArmorProperties* ClientArmour(const Avatar& avatar)
{
    std::string className;
    if (!Avatar::BuildArmorClassName(avatar.mEmpire, avatar.GetArmorType(), avatar.GetSex(),
                                     avatar.GetArmorSubtype(), className))
        return nullptr;
    ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager();
    return manager != nullptr ? manager->GetDefinitionStore().GetArmor(InternedName(className.c_str()))
                              : nullptr;
}

// Selects the highest skin package of the battle rank that the sequence has, down to "swap00".
void SelectSkinPackage(ClientObjectEngine& engine, EngineHandle* sequence, const Avatar* avatar)
{
    // Without an avatar the search starts at number 1. It counts down and stops at the first
    // package the sequence accepts, so a mesh that lacks the higher ranks' skins shows the best
    // one it has. If none is accepted, the skin stays as it was.
    const int32_t highest = avatar != nullptr ? AvatarSkinNumber(avatar->GetBattleRank()) : 1;
    for (int32_t number = highest; number >= 0; --number)
        if (engine.SetSwapPackage(sequence, InternedName(AvatarSkinPackageName(number).c_str()), nullptr))
            return;
}

} // namespace

std::vector<InternedName> ClientAvatar::GetMeshSequenceNames()
{
    const Avatar* avatar = GetAvatar();
    if (avatar == nullptr)
        return ClientGameObject::GetMeshSequenceNames();
    // The coffin is tested before the armour, because a released avatar may still have an armour
    // object and would otherwise get its soldier's body back.
    if (IsCoffin(*avatar))
        return {CoffinMeshName(avatar->mEmpire)};
    std::string model;
    if (avatar->GetAvatarArmor() != nullptr &&
        Avatar::BuildArmorClassName(avatar->mEmpire, avatar->GetArmorType(), avatar->GetSex(),
                                    avatar->GetArmorSubtype(), model))
        return {InternedName(model.c_str())};
    return ClientGameObject::GetMeshSequenceNames();
}

// Ties everything that hangs on the body to the body mesh now in place. Without a body it lets go
// of the pieces, the shield and the animation system. With one it looks up the bones, then hangs
// the head, pieces and shield, and builds the animation system last. Each part replaces its
// predecessor, so repeated calls do not pile up meshes.
void ClientAvatar::OnMeshSequencesChanged()
{
    ClientGameObject::OnMeshSequencesChanged();
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    EngineHandle* body = GetMeshSequence(0);
    if (body == nullptr) {
        // The body is about to go: nothing may stay bound to it until the next body is made.
        ReleaseArmourPieces();
        ReleaseShieldMesh();
        if (m_animationSystem != nullptr) {
            engine.ReleaseAnimationSystem(m_animationSystem);
            m_animationSystem = nullptr;
        }
        // The head is only detached, not released: m_headMesh stays set, and the next call with a
        // body hangs the same head on it again.
        if (m_headMesh != nullptr)
            engine.DetachSequence(m_headMesh);
        return;
    }

    static const InternedName bip("Bip01");
    static const InternedName rightToe("Bip01_R_Toe0");
    static const InternedName leftToe("Bip01_L_Toe0");
    m_bipBone = engine.GetBoneIndex(body, bip);
    m_rightToeBone = engine.GetBoneIndex(body, rightToe);
    m_leftToeBone = engine.GetBoneIndex(body, leftToe);
    Vector3d bipPosition;
    Vector3d toePosition;
    // The height is the vertical distance from the right toe to the Bip01 bone: with the bone at z
    // 1.0 and the toe at z 0.1 it is 0.9. If either position cannot be read, the former height
    // stays.
    if (engine.GetBonePos(body, m_bipBone, bipPosition) &&
        engine.GetBonePos(body, m_rightToeBone, toePosition))
        m_bipHeight = bipPosition.z - toePosition.z;

    // A head is made only when there is none. A kept head is hung as it is, so a change of armour,
    // sex or face needs ReleaseHeadMesh first, as RebuildAppearance does.
    if (m_headMesh == nullptr) {
        InitializeHeadMeshSequence();
    } else {
        engine.ResetRootNodeTransform(m_headMesh);
        engine.AttachSequence(m_headMesh, body, InternedName("bip01_head"), InternedName("head"));
    }
    AddArmourPieces();

    // Released before the armour is looked at, so that a soldier who changes out of the NC heavy
    // armour does not keep its shield, and one who stays in it does not leave the old mesh behind.
    ReleaseShieldMesh();
    const Avatar* avatar = GetAvatar();
    if (avatar != nullptr && avatar->mEmpire == GameObject::kEmpireNC &&
        avatar->GetArmorType() == Avatar::kArmorHeavy) {
        m_shieldMesh = engine.CreateMeshSequence(InternedName("nchev_shield"));
        if (m_shieldMesh != nullptr) {
            engine.ResetRootNodeTransform(m_shieldMesh);
            engine.AttachSequence(m_shieldMesh, body, InternedName("bip01_footsteps"),
                                  InternedName("nchev_shield"));
            // Invisible until the armour's ability shows it.
            m_shieldAlpha = 0;
            engine.SetAlpha(m_shieldMesh, 0, 0, 0, false);
        }
    }
    BuildAnimationSystem();
}

void ClientAvatar::ReleaseShieldMesh()
{
    if (m_shieldMesh != nullptr) {
        ClientObjectHost::Get().GetEngine().ReleaseMeshSequence(m_shieldMesh);
        m_shieldMesh = nullptr;
    }
}

// The effect package goes first because it was created on the head mesh. Both handles are nulled,
// so a second call does nothing.
void ClientAvatar::ReleaseHeadMesh()
{
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    if (m_headEffectPackage != nullptr) {
        engine.ReleaseEffectPackage(m_headEffectPackage);
        m_headEffectPackage = nullptr;
    }
    if (m_headMesh != nullptr) {
        engine.ReleaseMeshSequence(m_headMesh);
        m_headMesh = nullptr;
    }
}

// Makes a new head for the avatar's present empire, armour, sex and face, and returns whether
// there is one. The old head is released before any check, so a failure or a coffin leaves the
// avatar with no head. Without a body the new head stays unattached until OnMeshSequencesChanged
// hangs it.
bool ClientAvatar::InitializeHeadMeshSequence()
{
    ReleaseHeadMesh();
    const Avatar* avatar = GetAvatar();
    if (avatar == nullptr || IsCoffin(*avatar))
        return false;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const std::string name =
        AvatarHeadMeshName(avatar->mEmpire, avatar->GetArmorType(), avatar->GetSex(), avatar->GetFace());
    const InternedName headName(name.c_str());
    m_headMesh = engine.CreateMeshSequence(headName);
    if (m_headMesh == nullptr) {
        LogWrite(LOG_ERROR, "ClientAvatar", "InitializeHeadMeshSequence",
                 "Could not initialize head mesh sequence '%s' for avatar %d", name.c_str(),
                 avatar->GetGuid());
        return false;
    }
    // Materials are removed before the skin and the face texture go on, since removing them
    // afterwards could undo both. ApplySkins keeps the same order.
    engine.RemoveMaterial(m_headMesh, nullptr);
    ApplyHeadSkin();
    ApplyHeadTexture();
    if (EngineHandle* body = GetMeshSequence(0)) {
        engine.ResetRootNodeTransform(m_headMesh);
        engine.AttachSequence(m_headMesh, body, InternedName("bip01_head"), InternedName("head"));
    }
    m_headEffectPackage = engine.CreateEffectPackage(m_headMesh, headName);
    return true;
}

// Uses the same battle rank search as the body, but on the head's own packages, so the head may
// settle on a lower number than the body when it has fewer.
void ClientAvatar::ApplyHeadSkin()
{
    if (m_headMesh != nullptr)
        SelectSkinPackage(ClientObjectHost::Get().GetEngine(), m_headMesh, GetAvatar());
}

void ClientAvatar::ApplyHeadTexture()
{
    const Avatar* avatar = GetAvatar();
    if (m_headMesh == nullptr || avatar == nullptr)
        return;
    const std::string texture = AvatarFaceTextureName(avatar->GetSex(), avatar->GetFace());
    ClientObjectHost::Get().GetEngine().SwapMaterial(m_headMesh, AvatarFaceMaterialName(avatar->GetSex()),
                                                     texture.c_str(), nullptr);
}

// The list owns its meshes. It is emptied after they are released, so no handle is released twice.
void ClientAvatar::ReleaseArmourPieces()
{
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    for (EngineHandle* piece : m_armourPieceMeshes)
        engine.ReleaseMeshSequence(piece);
    m_armourPieceMeshes.clear();
}

// Starts from an empty list, then adds each piece whose rank the avatar has reached. The ranks add
// up: a piece with fromRank 3 is skipped at rank 2 and worn at rank 3 and above. A piece whose
// mesh cannot be made is passed over without stopping the others.
void ClientAvatar::AddArmourPieces()
{
    ReleaseArmourPieces();
    EngineHandle* body = GetMeshSequence(0);
    const Avatar* avatar = GetAvatar();
    if (body == nullptr || avatar == nullptr || !AvatarArmourWearsPieces(avatar->GetArmorType()))
        return;
    const uint32_t rank = avatar->GetCommandRank();
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    for (const AvatarArmourPiece& piece : AvatarArmourPieces()) {
        if (rank < piece.fromRank)
            continue;
        const std::string name = AvatarArmourPieceMeshName(avatar->mEmpire, avatar->GetSex(), piece);
        EngineHandle* mesh = engine.CreateMeshSequence(InternedName(name.c_str()));
        if (mesh == nullptr)
            continue;
        engine.ResetRootNodeTransform(mesh);
        if (engine.AttachSequence(mesh, body, InternedName(piece.bodyBone), InternedName(piece.hardpoint)))
            m_armourPieceMeshes.push_back(mesh);
        else
            engine.ReleaseMeshSequence(mesh); // a piece that cannot hang on the body is not kept, nor leaked
    }
}

// Replaces the animation system with one for the present body. The old one is released even when
// there is no body, and the result is then false. Otherwise the result is that of registering this
// avatar for the system's audio callbacks.
bool ClientAvatar::BuildAnimationSystem()
{
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    if (m_animationSystem != nullptr) {
        engine.ReleaseAnimationSystem(m_animationSystem);
        m_animationSystem = nullptr;
    }
    EngineHandle* body = GetMeshSequence(0);
    if (body == nullptr)
        return false;
    m_headBoneIndex = engine.GetBoneIndex(body, InternedName("bip01_head"));
    const Avatar* avatar = GetAvatar();
    const InternedName package =
        avatar != nullptr
            ? AvatarAnimationPackage(avatar->mEmpire, avatar->GetArmorType(), avatar->GetSex())
            : AvatarAnimationPackage(GameObject::kEmpireNone, Avatar::kArmorNone, Avatar::kSexMale);
    m_animationSystem = engine.CreateAnimationSystem(body, package);
    // The index belonged to the former system. With -1 no animation counts as current on the new
    // one.
    m_currentAnimation = -1;
    m_armsTemplate = engine.LocateBoneTemplate(InternedName("just_arms"));
    BindAnimationTable(m_animationSystem);
    return engine.RegisterAudioCallback(m_animationSystem, this);
}

// Only works out m_decalName; ApplyDecal puts it on the body. The name stays empty when the avatar
// has no decal or the engine has neither form of it.
void ClientAvatar::UpdateDecalName()
{
    // The outfit's decal in the empire's colours, else its plain form (the name without the empire).
    constexpr size_t kPlainLength = 10;
    const Avatar* avatar = GetAvatar();
    const int32_t decal = avatar != nullptr ? avatar->mOutfitDecal : 0;
    m_decalName = InternedName("");
    if (decal <= 0)
        return;
    // The avatar cannot be null here: without one the decal number is 0 and the method has already
    // returned. Any empire other than TR and NC takes the "vs" ending.
    const char* empire = avatar->mEmpire == GameObject::kEmpireTR   ? "tr"
                         : avatar->mEmpire == GameObject::kEmpireNC ? "nc"
                                                                    : "vs";
    char name[32];
    std::snprintf(name, sizeof name, "oi_decal%02u_%s", static_cast<unsigned>(decal), empire);
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    if (engine.HasDecalPackage(InternedName(name))) {
        m_decalName = InternedName(name);
        return;
    }
    // Decal 7 for TR gives "oi_decal07_tr", whose first ten characters are the plain "oi_decal07".
    const std::string plain = std::string(name).substr(0, kPlainLength);
    if (engine.HasDecalPackage(InternedName(plain.c_str())))
        m_decalName = InternedName(plain.c_str());
}

void ClientAvatar::ApplyDecal()
{
    EngineHandle* body = GetMeshSequence(0);
    if (body == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    if (!IsUnnamed(m_decalName)) {
        // The texture is swapped in before the material is shown. Showing it is needed because an
        // earlier call without a decal may have hidden it.
        engine.SwapMaterial(body, "decal", m_decalName.Text(), nullptr);
        engine.ShowMaterial(body, "decal", 0);
    } else {
        engine.HideMaterial(body, "decal", 0);
    }
}

// Dresses the existing meshes again without rebuilding them. The decal comes from m_decalName as
// it stands, so after a change of outfit decal UpdateDecalName has to run first.
void ClientAvatar::ApplySkins()
{
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const Avatar* avatar = GetAvatar();
    if (EngineHandle* body = GetMeshSequence(0)) {
        SelectSkinPackage(engine, body, avatar);
        ApplyDecal();
    }
    if (m_headMesh != nullptr) {
        engine.RemoveMaterial(m_headMesh, nullptr);
        ApplyHeadSkin();
        ApplyHeadTexture();
    }
}

// Hangs a weapon on the bone that the armour names for its slot and animation type. A missing game
// object or avatar, a slot out of range, or a weapon without a holster bone goes to the base class
// instead.
void ClientAvatar::OnChildAttached(ClientGameObject* child, int32_t slot)
{
    GameObject* item = child != nullptr ? child->GetGameObject() : nullptr;
    const Avatar* avatar = GetAvatar();
    if (item == nullptr || avatar == nullptr || slot < 0 || slot >= kHolsterSlots) {
        ClientGameObject::OnChildAttached(child, slot);
        return;
    }
    InternedName bone = NullName();
    if (item->IsKindOf(kGameObjectTypeWeapon)) {
        const ClientArmorProperties* armour = ClientArmour(*avatar);
        // Without an armour definition the bone keeps the null name, which the test below treats
        // like "none".
        if (armour != nullptr)
            bone = armour->GetHolsterBone(slot, static_cast<Weapon*>(item)->GetAnimationType());
        // No holster for this slot and kind: the item hangs as any child does.
        if (bone == InternedName("none") || bone == NullName()) {
            ClientGameObject::OnChildAttached(child, slot);
            return;
        }
    }
    // A holstered item leaves the world's drawing like any child; only a weapon hangs on the holster's bone.
    if (ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager())
        manager->OnChildAttached(*child);
    // An item that is not a weapon still has the null name here, so it is reported to the manager
    // but gets no attachment bone.
    if (bone != NullName())
        child->SetAttachmentNames(bone, bone, 0);
}

// Rebuilds the look in order of dependence: meshes, skins, effect packages, then the sounds and
// effects that use them. The parameter only decides whether nearby vehicles are told; the rest
// runs on every call.
void ClientAvatar::RebuildAppearance(bool armourChanged)
{
    Avatar* avatar = GetAvatar();
    GameObject* generic = GetGameObject();
    if (avatar == nullptr || generic == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    if (m_headMesh != nullptr)
        engine.DetachSequence(m_headMesh);
    // With m_headMesh null, OnMeshSequencesChanged makes a head that fits the present armour
    // instead of hanging the old one on the new body.
    ReleaseHeadMesh();
    InitializeMeshSequence();
    ApplySkins();
    // The effect packages are replaced once the new meshes exist, and before StartArmorEffects,
    // which fades its keys in on them.
    ReleaseEffectPackages();
    CreateEffectPackages();

    StopAbilityLoop();
    if (Audio* audio = ClientObjectHost::Get().GetAudio(); audio != nullptr && m_ambientLoopSound != 0)
        audio->Stop3D(m_ambientLoopSound);
    m_ambientLoopSound = 0;
    // The armour's ambient loop runs while the armour names one.
    const ClientArmorProperties* armour = GetClientArmour();
    // The flag is written both ways, so changing to an armour without an ambient sound also clears
    // it.
    SetEffectFlag(AvatarFlags::kEffectArmourLoop,
                  armour != nullptr && armour->sound_ambient.name.Text()[0] != '\0');
    StartArmorEffects();

    if (IsDrawnNow())
        SyncOrientation();
    if (avatar->GetArmorType() == Avatar::kArmorStealth && IsLocalPlayer() && avatar->IsAlive())
        if (HUD* hud = Hud())
            hud->ShowEnableCloakHint();
    // Each rebuild sets the breath to the worn armour's full underwater lifespan. Without armour
    // the value is left alone.
    if (const AvatarArmor* worn = avatar->GetAvatarArmor())
        m_breathValue = worn->GetWaterUnderwaterLifespan();

    if (armourChanged)
        if (GameObjectManager* manager = avatar->mManager) {
            std::vector<GameObject*> vehicles;
            manager->GetObjectsOfType(kGameObjectTypeVehicle, vehicles);
            for (GameObject* vehicle : vehicles) {
                // The cast gives null both for a vehicle without a client object and for one of
                // another class; either is skipped.
                auto* client =
                    vehicle != nullptr ? dynamic_cast<ClientVehicle*>(vehicle->mClientObject) : nullptr;
                // Squared distances are compared, so the limit is 16 x 16 = 256: a vehicle 12
                // along x and 9 along y away gives 225 and is refreshed.
                if (client != nullptr && vehicle->mPosition.DistanceSquared(generic->mPosition) <=
                                             kSeatMarkerRefreshRange * kSeatMarkerRefreshRange)
                    client->SetStateFlag(ClientVehicle::kStateZoneMarkersRefresh, true);
            }
        }
    UpdateCollisionShape();
}

// Armour effects go to the body's first effect package and helmet effects to the head's. Either
// package may be missing without holding up the other.
void ClientAvatar::StartArmorEffects()
{
    const ClientArmorProperties* armour = GetClientArmour();
    if (armour == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    if (EngineHandle* body = GetEffectPackage(0))
        for (const InternedName& key : armour->armor_effects)
            engine.FadeInKey(body, key, kArmourEffectFade);
    if (m_headEffectPackage != nullptr)
        for (const InternedName& key : armour->helmet_effects)
            engine.FadeInKey(m_headEffectPackage, key, kArmourEffectFade);
}
