// The program's services of the drag-and-drop manager.
#include "vlclient/hud/DragAndDropServices.h"

#include "ui/core/UIManager.h"
#include "utils/InternedName.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/shell/VorlaneUI.h"

namespace {

// Looked up anew on each call and not cached, so a game that starts or ends later is seen. Null
// without a UI controller as well as without a game.
VorlaneGame* Game()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetGame() : nullptr;
}

} // namespace

VlComm* DragAndDropServices::GetVlComm()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetVlComm() : nullptr;
}

// Goes through the game, whereas the world client and the object services come straight from the
// UI controller.
GameObject* DragAndDropServices::GetControlledObject()
{
    VorlaneGame* game = Game();
    return game != nullptr ? game->GetPlayerObject() : nullptr;
}

GameObjectServices* DragAndDropServices::GetObjectServices()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetObjectServices() : nullptr;
}

// Without a sound library the call does nothing.
void DragAndDropServices::PlaySound(const char* name)
{
    if (Audio* audio = Audio::Instance())
        audio->Play2D(InternedName(name), 0);
}

UIPoint DragAndDropServices::GetPointer()
{
    return UIManager::Instance().GetMouseLocation();
}
