// Fakes of the renderer's neighbours (factories, draw queue, application) that journal every
// call, installed for the life of one test.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/RenderApp.h"
#include "game_engine/effects/ShadowFactory.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/DebugWireQueue.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/MeshRender.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace renderfakes {

using Journal = std::vector<std::string>;

// Takes the place of the installed factory on construction and gives it back on destruction. The
// mesh, shadow and wire fakes below work the same way, so overlapping fakes of one kind must be
// destroyed in reverse order of creation. All the fakes hold their journal by reference, so it
// must outlive them; one journal shared between several records the order of calls across them.
class FakeMaterialFactory : public MaterialFactory {
public:
    explicit FakeMaterialFactory(Journal& journal) : MaterialFactory(Bare{}), m_journal(journal)
    {
        m_previous = Install(this);
    }
    ~FakeMaterialFactory() override { Install(m_previous); }

    Material* GetMaterial(InternedName name) override
    {
        m_journal.push_back(std::string("GetMaterial ") + name.Text());
        // operator[] adds an empty slot for a new name, which is then filled with a default
        // Material; a later request for the same text gets the same pointer. The result is never
        // null, and a material placed in the map beforehand is the one handed out.
        auto& slot = materials[name.Text()];
        if (!slot)
            slot = std::make_unique<Material>();
        return slot.get();
    }
    void InvalidateDeviceCache() override { m_journal.push_back("InvalidateDeviceCache"); }
    void ResetDeviceCache() override { m_journal.push_back("ResetDeviceCache"); }
    void PrepareResources() override { m_journal.push_back("PrepareResources"); }
    void ReselectVariants() override { m_journal.push_back("ReselectVariants"); }

    std::map<std::string, std::unique_ptr<Material>> materials;

private:
    Journal& m_journal;
    MaterialFactory* m_previous;
};

class FakeMeshRender : public MeshRender {
public:
    explicit FakeMeshRender(Journal& journal) : m_journal(journal) { m_previous = Install(this); }
    ~FakeMeshRender() override { Install(m_previous); }

    void Flush() override { m_journal.push_back("Flush"); }
    void FlushSorted() override { m_journal.push_back("FlushSorted"); }
    void ResetMatrixRing() override { m_journal.push_back("ResetMatrixRing"); }
    void ResetBatchCounter() override { m_journal.push_back("ResetBatchCounter"); }
    void Queue(MeshSection*, const Matrix*, Material*, CustomMaterial*) override
    {
        // The arguments are dropped: the journal tells when something was queued, not what.
        m_journal.push_back("Queue");
    }
    void RegisterDeformBatch(DynamicMeshUnlitVertex*) override { m_journal.push_back("RegisterDeformBatch"); }
    void FlushDeformBatches() override { m_journal.push_back("FlushDeformBatches"); }
    // One matrix and one custom material serve every request, so a second caller overwrites what
    // the first one wrote. Neither request is journaled.
    Matrix* NextMatrix() override { return &matrix; }
    CustomMaterial* NextCustomMaterial() override { return &custom; }

    Matrix matrix;
    CustomMaterial custom;

private:
    Journal& m_journal;
    MeshRender* m_previous;
};

class FakeShadowFactory : public ShadowFactory {
public:
    explicit FakeShadowFactory(Journal& journal) : m_journal(journal) { m_previous = Install(this); }
    ~FakeShadowFactory() override { Install(m_previous); }

    // Answers false to every command and leaves no journal entry.
    bool Execute(int, int, const char* const*) override { return false; }
    void OnEndScene() override { m_journal.push_back("Shadows"); }

private:
    Journal& m_journal;
    ShadowFactory* m_previous;
};

// Keeps the queued wire triangles and journals each drawing pass with its frame time.
class FakeDebugWireQueue : public DebugWireQueue {
public:
    struct Triangle {
        Vector3d p0, p1, p2;
        uint32_t colour;
        float lifetime;
    };

    explicit FakeDebugWireQueue(Journal& journal) : m_journal(journal) { m_previous = Install(this); }
    ~FakeDebugWireQueue() override { Install(m_previous); }

    void AddWireTri(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, uint32_t colour,
                    float lifetime) override
    {
        // Not journaled, so tests look in triangles instead. The braces fill Triangle in
        // declaration order; its fields and this list must change together.
        triangles.push_back({p0, p1, p2, colour, lifetime});
    }
    void RenderDebugWire(float frameTime) override
    {
        // std::to_string prints six decimals: a frame time of 0.5 is journaled as "RenderDebugWire
        // 0.500000". A pass does not empty triangles.
        m_journal.push_back("RenderDebugWire " + std::to_string(frameTime));
    }

    std::vector<Triangle> triangles;

private:
    Journal& m_journal;
    DebugWireQueue* m_previous;
};

// Calls no Install, unlike the other fakes, so a test has to hand it over itself. The two results
// are read at call time and can be changed between calls.
class FakeRenderApp : public RenderApp {
public:
    explicit FakeRenderApp(Journal& journal) : m_journal(journal) {}

    bool OnStartup(int argument) override
    {
        m_journal.push_back("OnStartup " + std::to_string(argument));
        return startupResult;
    }
    void OnShutdown() override { m_journal.push_back("OnShutdown"); }
    bool OnFrame() override
    {
        m_journal.push_back("OnFrame");
        return frameResult;
    }

    bool startupResult = true;
    bool frameResult = true;

private:
    Journal& m_journal;
};

} // namespace renderfakes
