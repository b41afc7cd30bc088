// The program's social services over the UI controller, its game and the string table.
#include "vlclient/social/ProgramSocialServices.h"

#include "utils/VorlaneStringMap.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/shell/VorlaneUI.h"

namespace ProgramSocialServices {

// Reaches the game, HUD, world client and string table through process-wide accessors, looked up
// anew on each call with nothing cached. A missing object on the way gives a neutral result
// instead of a failure: 0, null, no event, or the key in parentheses.
int32_t PlayerCharacterId()
{
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    VlComm* comm = ui != nullptr ? ui->GetVlComm() : nullptr;
    if (game == nullptr || comm == nullptr || game->GetPlayerObject() == nullptr)
        return 0;
    return static_cast<int32_t>(comm->GetEnteredCharacterId());
}

HUD* Hud()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetHud() : nullptr;
}

VlComm* Comm()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetVlComm() : nullptr;
}

void TriggerPlayerXpEvent(const char* name)
{
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    // The cast of a null pointer gives null, so a missing UI, a missing game and a player of
    // another type all end here without an event.
    if (auto* avatar = dynamic_cast<ClientAvatar*>(game != nullptr ? game->GetPlayer() : nullptr))
        avatar->TriggerXpEvent(name);
}

UIString Localize(std::string_view key)
{
    if (VorlaneStringMap* strings = VorlaneStringMap::Instance())
        return strings->LookupString(key);
    UIString missing = u"(";
    // Through unsigned char a byte above 0x7F keeps its value: 0xE9 becomes 0x00E9, where a signed
    // char would give 0xFFE9.
    for (char c : key)
        missing.push_back(static_cast<unsigned char>(c));
    return missing + u")";
}

} // namespace ProgramSocialServices
