// The registered mesh sequence factory and the one the engine starts with.
#include "game_engine/mesh/MeshSequenceFactory.h"

#include "game_engine/core/MyMem.h"

namespace {

MeshSequenceFactory* g_instance = nullptr;

// The factory the engine runs with until mesh sequences are built: no sequence exists, so none waits for its
// release.
class EmptyMeshSequenceFactory final : public MeshSequenceFactory {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshsequencefactory;

    void FlushReleased() override {}
};

} // namespace

MeshSequenceFactory* MeshSequenceFactory::Get()
{
    return g_instance;
}

MeshSequenceFactory* MeshSequenceFactory::Install(MeshSequenceFactory* instance)
{
    MeshSequenceFactory* previous = g_instance;
    g_instance = instance;
    return previous;
}

MeshSequenceFactory* MeshSequenceFactory::Create()
{
    MyMem* memory = MyMem::Get();
    MeshSequenceFactory* instance = memory ? memory->New<EmptyMeshSequenceFactory>() : nullptr;
    if (instance)
        Install(instance);
    return instance;
}
