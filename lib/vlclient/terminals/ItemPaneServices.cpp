// The program's services of the item panes.
#include "vlclient/terminals/ItemPaneServices.h"

#include "game_objects/model/GameObject.h"
#include "utils/InternedName.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/shell/VorlaneUI.h"

namespace {

// Answers the panes' questions by walking from the UI controller to its game or world client, and
// to the sound library. Nothing is cached: each call looks the objects up again, and a missing
// link ends in null, false or no action. LootItem builds on the other services, and since the
// getters are virtual, an override of one also changes what IsConnected and LootItem see.
VorlaneGame* Game()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetGame() : nullptr;
}

} // namespace

VlComm* ItemPaneServices::GetVlComm()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetVlComm() : nullptr;
}

bool ItemPaneServices::IsConnected()
{
    VlComm* comm = GetVlComm();
    return comm != nullptr && comm->IsConnected();
}

GameObject* ItemPaneServices::GetPlayerObject()
{
    VorlaneGame* game = Game();
    return game != nullptr ? game->GetPlayerObject() : nullptr;
}

GameObject* ItemPaneServices::GetControlledObject()
{
    VorlaneGame* game = Game();
    ClientGameObject* controlled = game != nullptr ? game->GetControlledObject() : nullptr;
    return controlled != nullptr ? controlled->GetGameObject() : nullptr;
}

void ItemPaneServices::PlaySound(const char* name)
{
    if (Audio* audio = Audio::Instance())
        audio->Play2D(InternedName(name), 0);
}

void ItemPaneServices::ShowHelp(std::string_view topic)
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ShowHelpTopic(topic, true);
}

void ItemPaneServices::LootItem(const GameObject* item, const char* sound)
{
    GameObject* player = GetPlayerObject();
    // IsConnected is true only with a world client, which is why the client is used below without
    // a null test. An early return also leaves the sound unplayed.
    if (item == nullptr || player == nullptr || !IsConnected())
        return;
    GetVlComm()->SendLootItem(item->GetGuid(), player->GetGuid());
    PlaySound(sound);
}
