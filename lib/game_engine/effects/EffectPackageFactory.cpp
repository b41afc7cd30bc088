// The effect-package keywords, the creation and release of packages and the per-frame queue.
#include "game_engine/effects/EffectPackageFactory.h"

#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/EffectPackage.h"
#include "game_engine/effects/EffectPackageDefinition.h"
#include "game_engine/mesh/Skeleton.h"
#include "game_engine/render/AsciiDatabase.h"
#include "game_engine/render/RenderCore.h"

#include <algorithm>

namespace {

// Where a placed slot stands: the bone's reference key under the transform for a bone past the root, else
// the transform's own place, else the origin.
void PlaceAtBone(const Skeleton* skeleton, int32_t bone, const Matrix* transform, Vector3d& position,
                 int32_t angles[3])
{
    // Both results are zeroed up front, so the early return below leaves a slot at the origin with
    // no turn.
    position = {};
    angles[0] = angles[1] = angles[2] = 0;
    Matrix placed;
    // Testing for at least 1 turns away the root and the -1 of a missing bone before the cast to
    // size_t. With three bones, 1 and 2 use their keys, while -1, 0 and 3 fall through to the
    // transform.
    if (skeleton && bone >= 1 && size_t(bone) < skeleton->bones.size()) {
        const BoneKey& key = skeleton->bones[size_t(bone)].key;
        placed.SetRotationFromQuaternion(key.rotation);
        placed.m[3][0] = key.position.x;
        placed.m[3][1] = key.position.y;
        placed.m[3][2] = key.position.z;
        if (transform)
            Matrix::Multiply(placed, *transform, placed);
    } else if (transform) {
        placed = *transform;
    } else {
        return;
    }
    position = {placed.m[3][0], placed.m[3][1], placed.m[3][2]};
    placed.GetAngles(angles[0], angles[1], angles[2]);
}

} // namespace

// Ties each keyword to the id that Execute later switches on, so a new keyword needs an enum
// value, a token here and a case there.
EffectPackageFactory::EffectPackageFactory()
{
    AddToken("efp_begin", kBegin);
    AddToken("efp_effect", kEffect);
    AddToken("efp_end", kEnd);
    AddToken("efp_swap_begin", kSwapBegin);
    AddToken("efp_swap_material", kSwapMaterial);
    AddToken("efp_hidden", kHidden);
    AddToken("efp_swap_lighting", kSwapLighting);
    AddToken("efp_swap_end", kSwapEnd);
    // Room for 256 queued packages up front; a fuller queue still works, as the vector grows.
    m_queue.reserve(256);
}

EffectPackageFactory::~EffectPackageFactory()
{
    // The queue and m_current hold plain pointers to objects the maps own, so each is emptied
    // before the objects it could point to are destroyed, except that m_current refers only to
    // definitions, which go last.
    m_queue.clear();
    m_packages.clear();
    m_current = nullptr;
    m_definitions.clear();
}

void EffectPackageFactory::Begin(InternedName name)
{
    // Indexing inserts an empty pointer for a new name. A definition that exists is emptied rather
    // than replaced, so pointers handed out by FindDefinition still refer to it after a reload.
    std::unique_ptr<EffectPackageDefinition>& definition = m_definitions[name];
    if (definition)
        definition->Clear();
    else
        definition = std::make_unique<EffectPackageDefinition>(name);
    m_current = definition.get();
}

bool EffectPackageFactory::Execute(int id, int argc, const char* const* argv)
{
    // Read afresh for each line, so the package opened by one efp_swap_begin line is the target of
    // the swap lines after it.
    EffectSwapPackage* swap = m_current ? m_current->currentSwapPackage : nullptr;
    switch (id) {
    case kBegin:
        // A line with the wrong argument count changes nothing but still returns true, because the
        // keyword was recognised; false is kept for unknown ids.
        if (argc == 2)
            Begin(InternedName(argv[1]));
        return true;
    case kEffect:
        if (m_current)
            m_current->AddEffectLine(argc, argv);
        return true;
    case kEnd:
        return true;
    case kSwapBegin:
        if (argc == 2 && m_current)
            m_current->BeginSwapPackage(InternedName(argv[1]));
        return true;
    case kSwapMaterial:
        if (argc == 3 && swap)
            swap->Entry(InternedName(argv[1])).SetMaterial(InternedName(argv[2]));
        return true;
    case kHidden:
        if (argc == 2 && swap)
            swap->Entry(InternedName(argv[1])).Hide();
        return true;
    case kSwapLighting:
        if (argc == 3 && swap)
            swap->Entry(InternedName(argv[1])).SetLighting(InternedName(argv[2]));
        return true;
    case kSwapEnd:
        // Swap lines that follow are ignored until another efp_swap_begin opens a package; the
        // finished one stays in the definition's map.
        if (m_current)
            m_current->currentSwapPackage = nullptr;
        return true;
    default:
        return false;
    }
}

void EffectPackageFactory::LoadDefinition(InternedName name)
{
    // The list is opened at the first load and kept for later ones. Passing this as the handler
    // brings the section's lines back through Execute, where efp_begin creates the definition.
    if (!m_list)
        m_list = std::make_unique<AsciiDatabase>(kListName);
    m_list->ExecuteSection(name, this);
}

EffectPackageDefinition* EffectPackageFactory::FindDefinition(InternedName name)
{
    auto found = m_definitions.find(name);
    // The map is searched again after loading because the definition arrives there through Begin,
    // not as a return value. A name that is still missing is not remembered, so each further
    // lookup of it replays the list.
    if (found == m_definitions.end()) {
        LoadDefinition(name);
        found = m_definitions.find(name);
    }
    return found != m_definitions.end() ? found->second.get() : nullptr;
}

const EffectSwapPackage* EffectPackageFactory::FindSwapPackage(InternedName definitionName,
                                                               InternedName swapName)
{
    const EffectPackageDefinition* definition = FindDefinition(definitionName);
    return definition ? definition->FindSwapPackage(swapName) : nullptr;
}

EffectPackage* EffectPackageFactory::Store(std::unique_ptr<EffectPackage> package)
{
    // The plain pointer is taken before the move, which leaves the unique_ptr empty. From here the
    // map owns the package, and callers give it up through ReleaseEffectPackage.
    EffectPackage* stored = package.get();
    m_packages[stored->GetId()] = std::move(package);
    return stored;
}

void EffectPackageFactory::BuildBoneSlots(EffectPackage& package, const EffectPackageDefinition& definition)
{
    MeshSequence* sequence = package.GetMeshSequence();
    for (const EffectPackageEffectEntry& entry : definition.effects)
        package.AddBoneSlot(entry.key, entry.effector, sequence ? sequence->GetBoneIndex(entry.bone) : 0);
}

EffectPackage* EffectPackageFactory::CreateEffectPackage(MeshSequence* sequence, InternedName name,
                                                         ScriptEventReceiver* receiver)
{
    const EffectPackageDefinition* definition = FindDefinition(name);
    // Checked before NextId, so a name without a definition uses up no id. The first package made
    // gets -1, the next -2.
    if (!definition)
        return nullptr;
    EffectPackage* package = Store(std::make_unique<EffectPackage>(name, NextId(), sequence, receiver));
    BuildBoneSlots(*package, *definition);
    return package;
}

EffectPackage* EffectPackageFactory::CreateEffectPackageOnSkeleton(const Skeleton* skeleton,
                                                                   InternedName name, const Matrix* transform,
                                                                   ScriptEventReceiver* receiver)
{
    const EffectPackageDefinition* definition = FindDefinition(name);
    if (!definition)
        return nullptr;
    EffectPackage* package = Store(std::make_unique<EffectPackage>(name, NextId(), nullptr, receiver));
    for (const EffectPackageEffectEntry& entry : definition->effects) {
        // Without a skeleton the index is -1, which PlaceAtBone answers with the transform's place
        // or the origin; the slot is still added with that index.
        const int32_t bone = skeleton ? skeleton->FindBoneIndex(entry.bone) : -1;
        Vector3d position;
        int32_t angles[3];
        PlaceAtBone(skeleton, bone, transform, position, angles);
        package->AddPlacedSlot(entry.key, entry.effector, bone, position, angles);
    }
    return package;
}

EffectPackage* EffectPackageFactory::CreateEmbeddedPackage(ScriptEventReceiver* receiver)
{
    return Store(std::make_unique<EffectPackage>(InternedName("embedded"), NextId(), nullptr, receiver));
}

EffectPackage* EffectPackageFactory::FindPackage(int32_t id) const
{
    const auto found = m_packages.find(id);
    return found != m_packages.end() ? found->second.get() : nullptr;
}

void EffectPackageFactory::ReleaseEffectPackage(EffectPackage* package)
{
    if (!package)
        return;
    // Found by address, never through the package: one released already is freed, and a second release of
    // it must leave the factory as it is.
    const auto found = std::find_if(m_packages.begin(), m_packages.end(),
                                    [package](const auto& entry) { return entry.second.get() == package; });
    if (found == m_packages.end())
        return;
    // Entries are set to null instead of erased, so the queue keeps its size and a loop running
    // over it keeps valid iterators. The search goes on after a match because a package can be
    // queued more than once.
    for (EffectPackage*& queued : m_queue)
        if (queued == package)
            queued = nullptr;
    // Erasing the entry destroys the package, so this comes after the queue has dropped its
    // pointers.
    m_packages.erase(found);
}

void EffectPackageFactory::ReCompileEffectPackage(EffectPackage* package)
{
    if (!package)
        return;
    // The lookup comes before ClearSlots, so a package whose definition can't be found keeps the
    // slots it has.
    const EffectPackageDefinition* definition = FindDefinition(package->GetName());
    if (!definition)
        return;
    package->ClearSlots();
    BuildBoneSlots(*package, *definition);
}

void EffectPackageFactory::DetachSequence(EffectPackage* package, MeshSequence* sequence)
{
    if (package)
        package->DetachSequence(sequence);
}

void EffectPackageFactory::QueueEffectPackage(EffectPackage* package)
{
    // Duplicates and null are accepted as they come; UpdateQueuedPackages skips the null entries.
    m_queue.push_back(package);
}

void EffectPackageFactory::UpdateQueuedPackages(const Vector3d& camera, float frameTime)
{
    EffectFactory* effects = EffectFactory::Get();
    if (effects) {
        // Begin and end stand outside the enabled test, so the pair stays balanced even when no
        // package is updated.
        effects->BeginEffectDrawing(false);
        if (effects->IsEnabled()) {
            // With a time scale of 0.5, a frame of 0.02 advances the packages by 0.01.
            const float scaled = frameTime * effects->GetTimeScale();
            for (EffectPackage* package : m_queue)
                if (package)
                    package->Update(RenderCounters::frame, camera, scaled);
        }
        effects->EndEffectDrawing(false);
    }
    // Emptied even when the effect system is absent or disabled, so plain pointers aren't carried
    // into a later frame, when their packages may be gone.
    m_queue.clear();
}
