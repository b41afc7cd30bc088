// The program's world controller and the seams it draws and asks through.
#include "vlclient/shell/ProgramWorld.h"

#include "game_objects/model/GameObjectManager.h"
#include "vlclient/game/ClientWorldHost.h"
#include "vlengine/Engine3dWorldEngine.h"

ProgramWorldSeams::ProgramWorldSeams(Engine3d* engine, ClientOptions& options)
    : engine(engine != nullptr ? std::make_unique<Engine3dWorldEngine>(*engine) : nullptr),
      host(std::make_unique<ClientWorldHost>(options, GameObjectManager::Instance(), this->engine.get()))
{
}

ProgramWorldSeams::~ProgramWorldSeams() = default;

ProgramWorld::ProgramWorld(Engine3d* engine, ClientOptions& options)
    : ProgramWorldSeams(engine, options), VorlaneEngine(ProgramWorldSeams::engine.get(), host.get())
{
}

ProgramWorld::~ProgramWorld() = default;

WorldEngine* ProgramWorld::GetWorldEngine() const
{
    return ProgramWorldSeams::engine.get();
}

WorldHost* ProgramWorld::GetWorldHost() const
{
    return host.get();
}
