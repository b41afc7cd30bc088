// The effect packages: their definitions from the "epackage" list, the live packages and the frame queue.
#pragma once

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class AsciiDatabase;
class EffectPackage;
class EffectPackageDefinition;
class MeshSequence;
class ScriptEventReceiver;
class Skeleton;
struct EffectSwapPackage;
struct Matrix;

// Made once when the engine's resources start. A definition is compiled on its first lookup by replaying its
// section of the list. Packages have ids from one process-wide counter counting down from -1, never reused.
//
// The keywords (argument counts must match; a line that needs a definition or swap package when none is
// being defined is ignored): "efp_begin name" makes the definition current, emptied when it exists;
// "efp_effect key effector [bone]"; "efp_end"; "efp_swap_begin name" starts a new swap package, replacing one
// of that name; "efp_swap_material key material", "efp_hidden key", "efp_swap_lighting key lighting";
// "efp_swap_end".
//
// Two operations are virtual so that a test of another family can stand in for the packages.
class EffectPackageFactory : public EngineCommandHandler, public EngineSingleton<EffectPackageFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Effectpackagefactory;
    static constexpr const char* kListName = "epackage";
    enum Keyword : int {
        kBegin = 0,
        kEffect = 1,
        kEnd = 2,
        kSwapBegin = 3,
        kSwapMaterial = 4,
        kHidden = 5,
        kSwapLighting = 6,
        kSwapEnd = 7,
    };

    EffectPackageFactory();
    // Destroys every package (as by release), every definition and the list.
    ~EffectPackageFactory() override;

    bool Execute(int id, int argc, const char* const* argv) override;

    // Definitions.

    // Replays the name's section of the list, opening the list first when needed.
    void LoadDefinition(InternedName name);
    // The definition of the name, compiling its section on a miss; null when there is none.
    EffectPackageDefinition* FindDefinition(InternedName name);
    // The swap package of the definition named after a mesh, or null.
    virtual const EffectSwapPackage* FindSwapPackage(InternedName definitionName, InternedName swapName);

    // Packages.

    // A package of the definition, its slots bound to the bones of the sequence (or to bone 0 without one).
    // Null without a definition.
    EffectPackage* CreateEffectPackage(MeshSequence* sequence, InternedName name,
                                       ScriptEventReceiver* receiver);
    // A package of the definition whose slots are placed at the skeleton's bones under the transform (the
    // transform itself where a bone is missing or the root; the origin without either).
    EffectPackage* CreateEffectPackageOnSkeleton(const Skeleton* skeleton, InternedName name,
                                                 const Matrix* transform, ScriptEventReceiver* receiver);
    // An empty package named "embedded", to which effect bones are added.
    EffectPackage* CreateEmbeddedPackage(ScriptEventReceiver* receiver);
    // Destroys the package and leaves null where it is queued. Null and unknown packages are ignored.
    void ReleaseEffectPackage(EffectPackage* package);
    // Rebuilds the package's slots from its definition as it now stands; unchanged without a definition.
    void ReCompileEffectPackage(EffectPackage* package);
    EffectPackage* FindPackage(int32_t id) const;
    size_t GetPackageCount() const { return m_packages.size(); }

    // The sequence is being destroyed: the package lets go of it.
    virtual void DetachSequence(EffectPackage* package, MeshSequence* sequence);

    // Per frame.

    // Queues the package for this frame's update.
    void QueueEffectPackage(EffectPackage* package);
    // Updates each queued package once (between the effects' render states, the frame time scaled by the
    // effect system's time scale) and empties the queue. Nothing is run while the effect system is disabled.
    void UpdateQueuedPackages(const Vector3d& camera, float frameTime);
    const std::vector<EffectPackage*>& GetQueue() const { return m_queue; }

private:
    void Begin(InternedName name);
    int32_t NextId() { return --s_lastId; }
    EffectPackage* Store(std::unique_ptr<EffectPackage> package);
    // Builds the package's bone slots from the definition's entries.
    void BuildBoneSlots(EffectPackage& package, const EffectPackageDefinition& definition);

    static inline int32_t s_lastId = 0;

    std::map<int32_t, std::unique_ptr<EffectPackage>> m_packages;
    std::vector<EffectPackage*> m_queue;
    std::map<InternedName, std::unique_ptr<EffectPackageDefinition>> m_definitions;
    EffectPackageDefinition* m_current = nullptr;
    std::unique_ptr<AsciiDatabase> m_list;
};
