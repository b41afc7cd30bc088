// The program's services of the certification, implant and vehicle terminals' panes.
#include "vlclient/terminals/TerminalPaneServices.h"

#include "game_objects/model/GameObject.h"
#include "utils/InternedName.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/shell/VorlaneUI.h"

namespace {

// Passes the terminal panes' requests on to the sound library, the player's client avatar and the
// game, each looked up afresh per call. StartLoop's handle goes back to StopLoop, where 0 means
// nothing was started.
VorlaneGame* TerminalGame()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetGame() : nullptr;
}

} // namespace

uint32_t TerminalPaneServices::StartLoop(const char* name)
{
    Audio* audio = Audio::Instance();
    // A loop count of 0 repeats until stopped.
    return audio != nullptr ? audio->Play2D(InternedName(name), 0) : 0;
}

void TerminalPaneServices::StopLoop(uint32_t handle)
{
    if (handle == 0)
        return;
    if (Audio* audio = Audio::Instance())
        audio->Stop2D(handle);
}

void TerminalPaneServices::RequestDismount()
{
    GameObject* player = GetPlayerObject();
    // The dynamic_cast gives null both for a missing client object and for one that is no
    // ClientAvatar, so the request is then dropped.
    if (auto* avatar = player != nullptr ? dynamic_cast<ClientAvatar*>(player->mClientObject) : nullptr)
        avatar->RequestDismount();
}

bool TerminalPaneServices::IsTrainingRestricted()
{
    VorlaneGame* game = TerminalGame();
    return game != nullptr && game->IsTrainingRestricted();
}
