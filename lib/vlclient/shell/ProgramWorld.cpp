// The program's world controller and the seams it draws and asks through.
#include "vlclient/shell/ProgramWorld.h"

#include "game_objects/model/GameObjectManager.h"
#include "vlclient/game/ClientWorldHost.h"
#include "vlengine/Engine3dWorldEngine.h"
#include "vlengine/MapQuery.h"

ProgramWorldSeams::ProgramWorldSeams(Engine3d* engine, ClientOptions& options)
    : engine(engine != nullptr ? std::make_unique<Engine3dWorldEngine>(*engine) : nullptr),
      host(std::make_unique<ClientWorldHost>(options, GameObjectManager::Instance(), this->engine.get()))
{
}

ProgramWorldSeams::~ProgramWorldSeams() = default;

ProgramWorld::ProgramWorld(Engine3d* engine, ClientOptions& options)
    : ProgramWorldSeams(engine, options), VorlaneEngine(ProgramWorldSeams::engine.get(), host.get())
{
    // The process's map query asks the same engine: the ground heights, and the trees it hands to the
    // engine's collision world.
    MapQuery::Instance().SetEngine(ProgramWorldSeams::engine.get());
}

ProgramWorld::~ProgramWorld()
{
    if (MapQuery::Instance().GetEngine() == ProgramWorldSeams::engine.get())
        MapQuery::Instance().SetEngine(nullptr);
}

WorldEngine* ProgramWorld::GetWorldEngine() const
{
    return ProgramWorldSeams::engine.get();
}

WorldHost* ProgramWorld::GetWorldHost() const
{
    return host.get();
}
