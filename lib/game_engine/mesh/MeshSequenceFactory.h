// The mesh sequences (animated instances of mesh systems) by unique id, the bases they share by mesh-system
// name, and the sequences released during the frame.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <map>
#include <vector>

class MeshSequence;
class MeshSequenceBase;

// One factory, made at engine start-up and registered while it lives. A released sequence leaves the table at
// once but lives until the end-of-frame flush, so that draws and effects queued this frame may still use it.
// Bases are kept for the life of the factory. The global drawing switches live here: the far-animation
// switch and step, the minimum level and the deformation flag.
class MeshSequenceFactory {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshsequencefactory;
    static constexpr float kFarAnimationStep = 0.04f;

    MeshSequenceFactory() = default;
    // Destroys the sequences still listed or released, then the bases.
    virtual ~MeshSequenceFactory();
    MeshSequenceFactory(const MeshSequenceFactory&) = delete;
    MeshSequenceFactory& operator=(const MeshSequenceFactory&) = delete;

    // A new sequence of the mesh system: id 0 takes the next automatic id (-1, -2, ...). Null for an unknown
    // or unloadable mesh system (no base is kept then) and for an id in use. The sequence starts with the
    // swap package "default", else "swap00".
    MeshSequence* CreateMeshSequence(int32_t uniqueId, InternedName meshSystemName);
    // The base of the name, made on first use; null (and none kept) without its mesh system.
    MeshSequenceBase* GetBase(InternedName meshSystemName);
    // Takes the sequence out of the table; it is destroyed at the next FlushReleased. A sequence not in the
    // table is ignored.
    void ReleaseMeshSequence(MeshSequence* sequence);
    // Destroys the released sequences; once per scene end, after the mesh render flush.
    virtual void FlushReleased();
    MeshSequence* FindMeshSequence(int32_t uniqueId) const;
    // The listed sequences by unique id.
    const std::map<int32_t, MeshSequence*>& Sequences() const { return m_sequences; }
    // Writes each unique id with "%d\n" to standard output.
    void PrintIds() const;

    void SetFarAnimationSwitch(bool on) { m_farAnimation = on; }
    bool GetFarAnimationSwitch() const { return m_farAnimation; }
    float GetFarAnimationStep() const { return m_farAnimationStep; }
    // The level no drawn sequence goes below, and the deformation flag of the skinned draws; set together.
    void SetMinimumLevel(int32_t level, uint8_t deformation)
    {
        m_minimumLevel = level;
        m_deformation = deformation;
    }
    int32_t GetMinimumLevel() const { return m_minimumLevel; }
    uint8_t GetDeformation() const { return m_deformation; }
    int32_t GetSequenceCount() const { return int32_t(m_sequences.size()); }
    int32_t GetReleasedCount() const { return int32_t(m_released.size()); }

    // The registered mesh sequence factory, or null.
    static MeshSequenceFactory* Get();
    // Registers one (null removes it); returns the previous one.
    static MeshSequenceFactory* Install(MeshSequenceFactory* instance);
    // Builds the engine's own through the memory manager and registers it; engine start-up calls it once.
    static MeshSequenceFactory* Create();

private:
    void Destroy(MeshSequence* sequence);

    std::map<int32_t, MeshSequence*> m_sequences;
    std::map<InternedName, MeshSequenceBase*> m_bases;
    std::vector<MeshSequence*> m_released;
    int32_t m_automaticIds = 0;
    bool m_farAnimation = true;
    float m_farAnimationStep = kFarAnimationStep;
    int32_t m_minimumLevel = 0;
    uint8_t m_deformation = 1;
};
