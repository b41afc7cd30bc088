// The program's session of the client-object commands, and the installed session.
#include "vlclient/scripting/ProgramClientObjectCommandSession.h"

#include "messages/ObjectLifecycleMessages.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlengine/MapQuery.h"

namespace {

// Chooses which session serves the client-object commands and answers for the running program from
// the game controller and map query. Get returns the installed session, else the program's own.
ClientObjectCommandSession* s_installedSession = nullptr;

} // namespace

ClientObjectCommandSession& ClientObjectCommandSession::Get()
{
    if (s_installedSession != nullptr)
        return *s_installedSession;
    return ProgramClientObjectCommandSession::Instance();
}

// Only the pointer is kept, so the session must outlive its installation; installing null brings
// back the program's session.
void ClientObjectCommandSession::Install(ClientObjectCommandSession* session)
{
    s_installedSession = session;
}

ProgramClientObjectCommandSession& ProgramClientObjectCommandSession::Instance()
{
    // Built on first use.
    static ProgramClientObjectCommandSession session;
    return session;
}

bool ProgramClientObjectCommandSession::IsOffline()
{
    VorlaneGame* game = VorlaneGame::Get();
    return game != nullptr && game->IsOffline();
}

// Uses the tracked target, whereas the mission script host's method of this name uses the use
// target.
GameObject* ProgramClientObjectCommandSession::GetInspectedObject()
{
    VorlaneGame* game = VorlaneGame::Get();
    ClientGameObject* target = game != nullptr ? game->GetTrackedTarget() : nullptr;
    return target != nullptr ? target->GetGameObject() : nullptr;
}

void ProgramClientObjectCommandSession::DeleteAsServer(uint16_t guid)
{
    if (VorlaneGame* game = VorlaneGame::Get()) {
        // Handed straight to the game's receive path, so nothing is sent.
        ObjectDeleteMessage message(guid, false);
        game->OnReceive(message);
    }
}

float ProgramClientObjectCommandSession::GroundHeightAt(const Vector3d& point)
{
    // HeightAt needs somewhere for the angles; only the height is used.
    int32_t angles[3] = {0, 0, 0};
    return MapQuery::Instance().HeightAt(point, angles);
}
