// What client objects reach of the rest of the program: the object manager, the engine, the physics, the
// sound service, the session and the options.
#pragma once

#include <cstdint>

class Audio;
class ClientGameObjectManager;
class ClientObjectEngine;
class PhysicsFactory;
class TerrainMap;
class VorlaneStringMap;

// Client objects ask Get() for it on every use. The program's host reads the game controller, the UI
// controller and the client options; tests install their own for their lifetime.
class ClientObjectHost {
public:
    virtual ~ClientObjectHost() = default;

    // The installed host, else the program's.
    static ClientObjectHost& Get();
    // Replaces the program's host until Install(nullptr).
    static void Install(ClientObjectHost* host);

    // The game controller's object manager; null without a game controller.
    virtual ClientGameObjectManager* GetObjectManager() = 0;
    virtual ClientObjectEngine& GetEngine() = 0;
    // Null without a physics simulation.
    virtual PhysicsFactory* GetPhysicsFactory() = 0;
    // Null without a sound service.
    virtual Audio* GetAudio() = 0;
    // The client options' "disableaudio" (looping sounds stay silent).
    virtual bool IsSoundDisabled() = 0;
    // Whether a server connection exists.
    virtual bool IsConnected() = 0;
    // Whether offline training is on.
    virtual bool IsOfflineTraining() = 0;
    // The current map's terrain grid; null while none is loaded.
    virtual TerrainMap* GetTerrainMap() = 0;
    // The localised texts; null without a string table.
    virtual VorlaneStringMap* GetStringMap() = 0;
};
