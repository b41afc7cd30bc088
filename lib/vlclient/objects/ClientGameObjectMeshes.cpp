// The client object's body in the engine: its initialisation, its mesh sequences loaded by name and placed,
// the effect packages bound to them, the hanging of a child's meshes on its container's by bone names, and
// the material swaps of the object's empire.
#include "vlclient/objects/ClientGameObject.h"

#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "physics/Physics.h"
#include "utils/LogSink.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The empty name, which definitions leave where no key set one, names nothing, as "null" does.
bool IsUnnamed(InternedName name)
{
    return name.Text()[0] == '\0' || name == InternedName("null");
}

// The client objects in the generic object's child slots.
template <typename Visit> void ForEachChild(GameObject* generic, Visit&& visit)
{
    if (generic == nullptr)
        return;
    for (GameObject* child : generic->mChildren)
        if (child != nullptr && child->mClientObject != nullptr)
            visit(*child->mClientObject);
}

const char* SkinTag(int32_t empire)
{
    static const char* const kTags[] = {"tr", "nc", "vs"};
    // Values outside 0 to 2, negative ones included, fall back to "gen", so the array is never
    // indexed out of range. ApplySkins puts the tag in front of its keys: empire 1 with number 2
    // gives "ncskin2".
    return empire >= 0 && empire <= 2 ? kTags[empire] : "gen";
}

} // namespace

bool ClientGameObject::Initialize()
{
    m_parentBones = std::make_unique<std::vector<InternedName>>();
    m_childBones = std::make_unique<std::vector<InternedName>>();
    // A meshless object gets an empty list instead of a null one, so the loops over m_meshes run
    // zero times and a later InitializeMeshSequence takes its reload path.
    if ((m_clientFlags & kFlagNoMesh) != 0)
        m_meshes = std::make_unique<std::vector<EngineHandle*>>();
    else
        InitializeMeshSequence(); // an object whose meshes fail to load lives on without them
    if (HasPhysics()) {
        CreatePhysics();
        // CreatePhysics may leave no instance behind; the object then lives on without a body, and
        // Initialize still succeeds.
        if (m_physics != nullptr) {
            m_physics->Activate();
            m_physics->EnableBodies();
            SyncPhysicsPose();
        }
    }
    return true;
}

// Serves the first load and every reload. The result is false when at least one named sequence
// could not be made, but those that loaded stay in place; an object that has nothing to load
// counts as a success.
bool ClientGameObject::InitializeMeshSequence()
{
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    GameObject* generic = GetGameObject();
    if (m_meshes != nullptr) {
        // The children's meshes hang on the sequences about to be released, so they are detached
        // first. The place step below hangs them on the new body again.
        ForEachChild(generic, [](ClientGameObject& child) { child.DetachFromParent(); });
        std::unique_ptr<std::vector<EngineHandle*>> old = std::move(m_meshes);
        // Called while m_meshes is null and the old sequences still exist, so that whatever was
        // built on the old body can let go before the engine releases it.
        OnMeshSequencesChanged();
        // A sequence that came from an engine mesh state was only borrowed from that state, so it
        // is not released here.
        if (!HasEngineMeshState())
            for (EngineHandle* sequence : *old)
                engine.ReleaseMeshSequence(sequence);
    }
    m_meshes = std::make_unique<std::vector<EngineHandle*>>();
    if (generic == nullptr)
        return true;

    // The offset turns only the drawn body about z; the generic object's orientation is untouched.
    // A z of 90 with an offset of 30 places the mesh at 120, and the sum is not wrapped here.
    const EngineAngles angles{generic->mOrientation.x, generic->mOrientation.y,
                              generic->mOrientation.z + m_yawOffset};
    // The sequence must enter m_meshes before the children reattach, because ReattachMeshes asks
    // its container for sequence 0.
    const auto place = [&](EngineHandle* sequence) {
        m_meshes->push_back(sequence);
        engine.SetPosRot(sequence, 0, generic->mPosition, angles);
        engine.SetPosRot(sequence, generic->mScale);
        ForEachChild(generic, [](ClientGameObject& child) { child.ReattachMeshes(); });
    };
    if (HasEngineMeshState()) {
        if (EngineHandle* sequence = engine.GetMeshStateSequence(GetEngineMeshState()))
            place(sequence);
        return true;
    }
    if (!HasMeshSequence())
        return true;
    bool loaded = true;
    // One missing sequence is logged and passed over, so the remaining names still load.
    for (InternedName name : GetMeshSequenceNames()) {
        EngineHandle* sequence = engine.CreateMeshSequence(name);
        if (sequence == nullptr) {
            LogWrite(LOG_ERROR, "ClientGameObject", "InitializeMeshSequence",
                     "Could not initialize mesh sequence %s for object %d of type %s", name.Text(),
                     generic->GetGuid(), generic->GetClassName());
            loaded = false;
            continue;
        }
        place(sequence);
    }
    // The sphere pack follows the new first mesh; subclasses build on the new body (an avatar's head).
    OnMeshSequencesChanged();
    return loaded;
}

// Chooses the names by state. An intact object uses the record's list or, when that is empty, its
// class name; a destroyed vehicle uses its physics template or nothing; other wrecks use
// destroyedmeshsequence, then second_name. Without a record the class name serves in either state.
std::vector<InternedName> ClientGameObject::GetMeshSequenceNames()
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return {};
    const InternedName className(generic->GetClassName());
    if (m_record == nullptr)
        return {className};
    if (!generic->IsDestroyed()) {
        if (!m_record->meshsequence.empty())
            return m_record->meshsequence;
        return {className};
    }
    // A wreck's model shares its name with its physics template; an unnamed template has no model.
    if (generic->IsKindOf(kGameObjectTypeVehicle)) {
        if (IsUnnamed(m_record->destroyedphysics))
            return {};
        return {m_record->destroyedphysics};
    }
    if (!IsUnnamed(m_record->destroyedmeshsequence))
        return {m_record->destroyedmeshsequence};
    return {m_record->second_name};
}

bool ClientGameObject::HasMeshSequence()
{
    if (HasEngineMeshState())
        return false;
    // An empty list still means a mesh, since GetMeshSequenceNames then falls back to the class
    // name. The empty test has to precede front(), which is undefined on an empty vector. Only the
    // first entry is compared with "none", and that entry also keeps a wreck of the class from
    // loading a mesh.
    return m_record == nullptr || m_record->meshsequence.empty() ||
           !(m_record->meshsequence.front() == InternedName("none"));
}

// Call ReleaseEffectPackages before making packages again: replacing the list frees only the
// vector, not the engine's packages held in it.
void ClientGameObject::CreateEffectPackages()
{
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    m_effectPackages = std::make_unique<std::vector<EngineHandle*>>();
    if (m_meshes == nullptr)
        return;
    const bool firstOnly =
        m_record != nullptr && m_record->HasClientFlag(ClientGameObjectProperties::kClientFlagSingleEffects);
    const std::vector<InternedName> names = GetMeshSequenceNames();
    // Keeps the index inside both lists, whose lengths can differ: a meshless object has 0
    // sequences but may still have a name, and so gets no package.
    const size_t count = std::min(m_meshes->size(), names.size());
    for (size_t i = 0; i < count; ++i) {
        m_effectPackages->push_back(engine.CreateEffectPackage((*m_meshes)[i], names[i]));
        if (firstOnly)
            break;
    }
}

void ClientGameObject::ReleaseEffectPackages()
{
    if (m_effectPackages == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    for (EngineHandle* package : *m_effectPackages)
        engine.ReleaseEffectPackage(package);
    // Back to null, so a second release does nothing.
    m_effectPackages.reset();
}

void ClientGameObject::OnChildAttached(ClientGameObject* child, int32_t)
{
    if (child == nullptr)
        return;
    // The physics instances have no link of their own to make here: the layer's instance keeps none.
    if (ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager())
        manager->OnChildAttached(*child);
    // Both bones have to be named, otherwise the child's stored bones stay as they were. Index 0
    // hangs only the child's first mesh.
    const ClientGameObjectProperties* record = child->GetProperties();
    if (record != nullptr && !IsUnnamed(record->parent_bone_attachment) &&
        !IsUnnamed(record->child_bone_attachment))
        child->SetAttachmentNames(record->parent_bone_attachment, record->child_bone_attachment, 0);
}

void ClientGameObject::OnChildDetached(ClientGameObject* child, int32_t)
{
    if (child == nullptr)
        return;
    GameObject* generic = child->GetGameObject();
    // A child marked deleted is on its way out, so it is neither unhung nor given a new sphere
    // pack.
    if (generic != nullptr && (generic->mFlags & GameObject::kFlagDeleted) != 0)
        return;
    child->DetachFromParent();
    if (ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager())
        manager->OnChildDetached(*child);
}

// Stores the bone pair first and attaches only if both sequences exist already. When the container
// or the mesh is not there yet, the stored names let ReattachMeshes make the link later.
void ClientGameObject::SetAttachmentNames(InternedName parentBone, InternedName childBone, int32_t index)
{
    if (index < 0)
        return;
    if (m_parentBones == nullptr)
        m_parentBones = std::make_unique<std::vector<InternedName>>();
    if (m_childBones == nullptr)
        m_childBones = std::make_unique<std::vector<InternedName>>();
    const auto at = static_cast<size_t>(index);
    // Fills skipped places with "null". Index 2 on an empty list grows it to three entries, 0 and
    // 1 being "null" and 2 taking the given bone.
    if (m_parentBones->size() <= at)
        m_parentBones->resize(at + 1, InternedName("null"));
    if (m_childBones->size() <= at)
        m_childBones->resize(at + 1, InternedName("null"));
    (*m_parentBones)[at] = parentBone;
    (*m_childBones)[at] = childBone;
    ClientGameObject* container = GetParent();
    // The container's first sequence is the one that carries children, whichever of the child's
    // meshes is being hung.
    EngineHandle* parentSequence = container != nullptr ? container->GetMeshSequence(0) : nullptr;
    EngineHandle* sequence = GetMeshSequence(index);
    if (parentSequence != nullptr && sequence != nullptr)
        ClientObjectHost::Get().GetEngine().AttachSequence(sequence, parentSequence, parentBone, childBone);
}

// Runs when the container has placed a new sequence, and hangs this object's meshes by the names
// that SetAttachmentNames stored.
void ClientGameObject::ReattachMeshes()
{
    ClientGameObject* container = GetParent();
    EngineHandle* parentSequence = container != nullptr ? container->GetMeshSequence(0) : nullptr;
    if (parentSequence == nullptr || m_meshes == nullptr || m_parentBones == nullptr ||
        m_childBones == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    // Meshes beyond the stored bone pairs are left unattached: three meshes with one pair give a
    // single attachment.
    const size_t count = std::min({m_meshes->size(), m_parentBones->size(), m_childBones->size()});
    for (size_t i = 0; i < count; ++i)
        engine.AttachSequence((*m_meshes)[i], parentSequence, (*m_parentBones)[i], (*m_childBones)[i]);
}

void ClientGameObject::ApplySkins()
{
    GameObject* generic = GetGameObject();
    if (m_meshes == nullptr || generic == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    // Comes before the record test and before any swap, so swaps made for a former empire do not
    // linger, even on an object without a record.
    for (EngineHandle* sequence : *m_meshes)
        engine.RemoveMaterial(sequence, nullptr);
    if (m_record == nullptr)
        return;
    const char* tag = SkinTag(generic->mEmpire);
    for (EngineHandle* sequence : *m_meshes) {
        for (int n = 1;; ++n) {
            char key[32];
            std::snprintf(key, sizeof key, "%sskin%d", tag, n);
            std::vector<InternedName> words;
            // Keys count up from 1 and the first missing one ends the search. For empire 0 with
            // trskin1, trskin2 and trskin4 present, trskin4 is never reached.
            if (!m_record->GetValueList(InternedName(key), words))
                break;
            // A swap needs exactly two words, passed to the engine in their order in the record.
            // An entry of another length is skipped without ending the loop.
            if (words.size() == 2)
                engine.SwapMaterial(sequence, words[0].Text(), words[1].Text(), nullptr);
        }
    }
}
