// The running program's world: the world controller over the live engine, with the client's world host.
#pragma once

#include "vlengine/VorlaneEngine.h"

#include <memory>

class ClientOptions;
class ClientWorldHost;
class Engine3d;
class Engine3dWorldEngine;

// The engine seam and the host, made before the world controller that is built over them and released
// after it.
struct ProgramWorldSeams {
    // Without an engine there is no seam: the world then draws nothing.
    ProgramWorldSeams(Engine3d* engine, ClientOptions& options);
    ~ProgramWorldSeams();

    std::unique_ptr<Engine3dWorldEngine> engine;
    std::unique_ptr<ClientWorldHost> host;
};

class ProgramWorld final : private ProgramWorldSeams, public VorlaneEngine {
public:
    ProgramWorld(Engine3d* engine, ClientOptions& options);
    ~ProgramWorld() override;

    WorldEngine* GetWorldEngine() const;
    WorldHost* GetWorldHost() const;

    // The view-state pair of the world's interface that the program's frame does not use: it draws the world
    // through Render and Update.
    using VorlaneEngine::Update;
};
