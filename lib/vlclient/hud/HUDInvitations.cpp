// The three invitation windows' answers: squad voice, squad and outfit.
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDOutfitInvitation.h"
#include "vlclient/hud/HUDSquadInvitation.h"
#include "vlclient/hud/HUDVoiceInvitation.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/OutfitManager.h"
#include "vlclient/social/SquadManager.h"

namespace {

// Looks the game up through the UI singleton on each call and keeps nothing, so a null result
// means either part is not there at that moment. The manager getters below pass that null on.
VorlaneGame* Game()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetGame() : nullptr;
}

} // namespace

// Without a game or a squad manager the answer is dropped quietly. Closing is a call of its own,
// so the window can still go away then.
void HUDVoiceInvitation::Accept()
{
    if (SquadManager* squad = GetSquadManager())
        squad->ConnectVoice();
}

void HUDVoiceInvitation::Close()
{
    // The HUD is asked first, as it has its own call for this window; without a HUD the window
    // hides itself.
    if (HUD* hud = GetHUD())
        hud->HideVoiceInvitation();
    else
        Hide();
}

SquadManager* HUDVoiceInvitation::GetSquadManager()
{
    VorlaneGame* game = Game();
    return game != nullptr ? game->GetSquadManager() : nullptr;
}

void HUDSquadInvitation::SetInvitation(const UIString& playerName)
{
    // Sets the text and nothing else: showing the window is left to the caller.
    FormatInvitation("@SquadResponseMemberInvited", playerName);
}

void HUDSquadInvitation::Accept()
{
    if (SquadManager* squad = GetSquadManager())
        squad->AcceptInvitation();
}

void HUDSquadInvitation::Decline()
{
    if (SquadManager* squad = GetSquadManager())
        squad->RejectInvitation();
}

void HUDSquadInvitation::Close()
{
    if (HUD* hud = GetHUD())
        hud->HideSquadInvitation();
    else
        Hide();
}

SquadManager* HUDSquadInvitation::GetSquadManager()
{
    VorlaneGame* game = Game();
    return game != nullptr ? game->GetSquadManager() : nullptr;
}

void HUDOutfitInvitation::SetInvitation(const UIString& playerName)
{
    FormatInvitation("@OutfitResponseMemberInvited", playerName);
}

void HUDOutfitInvitation::Accept()
{
    if (OutfitManager* outfits = GetOutfitManager())
        outfits->AcceptInvitation();
}

void HUDOutfitInvitation::Decline()
{
    if (OutfitManager* outfits = GetOutfitManager())
        outfits->RejectInvitation();
}

void HUDOutfitInvitation::Close()
{
    if (HUD* hud = GetHUD())
        hud->HideOutfitInvitation();
    else
        Hide();
}

OutfitManager* HUDOutfitInvitation::GetOutfitManager()
{
    // Null while there is no game; Accept and Decline test for it before they answer.
    VorlaneGame* game = Game();
    return game != nullptr ? game->GetOutfitManager() : nullptr;
}
