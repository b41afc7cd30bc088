// The running program's session of the client-object commands: the game controller and the map query.
#pragma once

#include "vlclient/scripting/ClientObjectCommandSession.h"

class ProgramClientObjectCommandSession final : public ClientObjectCommandSession {
public:
    static ProgramClientObjectCommandSession& Instance();

    // Without a game controller the program is taken as not offline: no command runs.
    bool IsOffline() override;
    GameObject* GetInspectedObject() override;
    void DeleteAsServer(uint16_t guid) override;
    float GroundHeightAt(const Vector3d& point) override;
};
