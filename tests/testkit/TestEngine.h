// A whole engine for one test: small memory arena, no fixed pools, a recording host, and a temporary working
// directory that receives the performance log.
#pragma once

#include "game_engine/core/Engine3d.h"
#include "testkit/RecordingEngineHost.h"
#include "testkit/TempDir.h"

#include <filesystem>
#include <memory>

namespace testkit {

// Builds the engine on construction and releases all its singletons on destruction, so that every test gets a
// fresh engine. A device given to the engine must outlive this object, or be taken back first.
class TestEngine {
public:
    static constexpr size_t kArenaSize = 4 << 20;
    static constexpr MyMem::PoolCapacities kNoPools = {0, 0, 0, 0, 0, 0, 0, 0, 0};

    // A few of each pooled kind, for tests that make materials, textures or meshes by name.
    static constexpr MyMem::PoolCapacities kSmallPools = {64, 64, 64, 64, 64, 64, 64, 64, 64};

    explicit TestEngine(const char* uberMeshName = nullptr, const MyMem::PoolCapacities* pools = &kNoPools)
        : m_previousDirectory(std::filesystem::current_path())
    {
        std::filesystem::current_path(directory.Path());
        EngineInitParams params;
        params.host = &host;
        params.uberMeshName = uberMeshName;
        params.arenaSize = kArenaSize;
        params.poolCapacities = pools;
        engine = std::make_unique<Engine3d>(params);
    }

    ~TestEngine()
    {
        engine.reset();
        Engine3d::DestroySingletons();
        std::filesystem::current_path(m_previousDirectory);
    }

    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    Engine3d* operator->() { return engine.get(); }
    Engine3d& operator*() { return *engine; }

    // Declared first: the host outlives the engine, the directory outlives both.
    TempDir directory;
    RecordingEngineHost host;
    std::unique_ptr<Engine3d> engine;

private:
    std::filesystem::path m_previousDirectory;
};

} // namespace testkit
