// What the voice macro menu reaches in the running program: the clock, the squad and its marked members, the
// player's soldier, the world client, the pointer, the senders' soldiers, the sound library and emotes.
#include "vlclient/social/HUDVoiceMacro.h"

#include "game_objects/definitions/AvatarProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "ui/core/UIManager.h"
#include "utils/InternedName.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/VorlaneFirstPerson.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/ProgramSocialServices.h"
#include "vlclient/social/SquadManager.h"

#include <ctime>

namespace {

// The functions here look up the singletons or game objects they need on each call and keep
// nothing between calls. A missing one becomes a plain result the window can go on with: false, an
// empty list, a default Sender or no action. FindSender hands out a guid instead of a pointer, and
// StartSpeaking and PlayEmote resolve that guid again, so a soldier no longer found by then is
// skipped.
constexpr int32_t kMacroPriority = 1000;
constexpr size_t kMaxRecipients = 10;

VorlaneGame* MacroGame()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetGame() : nullptr;
}

// The cast gives null for a missing game, a missing player object and a player object that is no
// Avatar, so callers need only one test.
Avatar* PlayerSoldier()
{
    VorlaneGame* game = MacroGame();
    return game != nullptr ? dynamic_cast<Avatar*>(game->GetPlayerObject()) : nullptr;
}

} // namespace

uint32_t HUDVoiceMacro::NowSeconds()
{
    return static_cast<uint32_t>(std::time(nullptr));
}

bool HUDVoiceMacro::IsInSquad()
{
    SquadManager* squads = SquadManager::Instance();
    return squads != nullptr && squads->GetSquad() != nullptr;
}

std::vector<int32_t> HUDVoiceMacro::CollectRecipients()
{
    std::vector<int32_t> ids;
    std::vector<ClientSquadMember*> members;
    SquadManager* squads = SquadManager::Instance();
    if (squads == nullptr || !squads->CollectMarkedMembers(members))
        return ids;
    // The cap counts the ids taken, so null entries use up no place. Of 12 marked members without
    // nulls, the first 10 are returned in the order collected.
    for (ClientSquadMember* member : members)
        if (member != nullptr && ids.size() < kMaxRecipients)
            ids.push_back(member->GetId());
    return ids;
}

bool HUDVoiceMacro::GetPlayerCharacter(int32_t& characterId)
{
    Avatar* soldier = PlayerSoldier();
    // The soldier only decides whether there is an answer; the id itself comes from the social
    // services. On false, characterId is left untouched.
    if (soldier == nullptr)
        return false;
    characterId = ProgramSocialServices::PlayerCharacterId();
    return true;
}

void HUDVoiceMacro::SendMacro(const UIString& code)
{
    VorlaneUI* ui = VorlaneUI::Get();
    if (VlComm* comm = ui != nullptr ? ui->GetVlComm() : nullptr)
        comm->SendChat(kVoiceMacroChatType, code);
}

void HUDVoiceMacro::SetKeyboardCaptured(bool captured)
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(captured);
}

bool HUDVoiceMacro::IsHudCursorShown()
{
    HUD* hud = GetHUD();
    return hud != nullptr && hud->IsCursorShown();
}

UIPoint HUDVoiceMacro::GetPointer()
{
    return UIManager::Instance().GetMouseLocation();
}

HUDVoiceMacro::Sender HUDVoiceMacro::FindSender(const UIString& name)
{
    // The defaults stand for whatever is not found below. A squad member without a soldier is
    // returned with squadMember true and found false.
    Sender sender;
    GameObject* found = nullptr;
    SquadManager* squads = SquadManager::Instance();
    if (squads != nullptr && squads->GetSquad() != nullptr)
        if (ClientSquadMember* member = squads->FindMemberByName(name)) {
            sender.squadMember = true;
            found = member->GetTrackedAvatar(false);
        }
    // Reached for names outside the squad and also for squad members whose tracked avatar is null.
    // The name must match exactly, and the first match ends the search.
    if (found == nullptr)
        if (GameObjectManager* manager = GameObjectManager::Instance()) {
            std::vector<GameObject*> soldiers;
            manager->GetObjectsOfType(kGameObjectTypeAvatar, soldiers);
            for (GameObject* object : soldiers) {
                auto* soldier = dynamic_cast<Avatar*>(object);
                if (soldier != nullptr && soldier->GetName() == name) {
                    found = soldier;
                    break;
                }
            }
        }
    auto* soldier = dynamic_cast<Avatar*>(found);
    if (soldier == nullptr)
        return sender;
    sender.found = true;
    sender.destroyed = !soldier->IsAlive();
    sender.male = soldier->GetSex() == Avatar::kSexMale;
    sender.voice = soldier->GetVoice();
    sender.guid = soldier->GetGuid();
    sender.position = soldier->mPosition;
    // Without properties, range and volume stay 0.
    if (const AvatarProperties* properties = soldier->GetAvatarProperties()) {
        sender.range = properties->voicemacro_range;
        sender.volume = properties->voicemacro_volume;
    }
    return sender;
}

bool HUDVoiceMacro::GetListenerVoice(float& range, float& volume)
{
    Avatar* soldier = PlayerSoldier();
    const AvatarProperties* properties = soldier != nullptr ? soldier->GetAvatarProperties() : nullptr;
    // Covers both a missing soldier and a soldier without properties; the outputs are then left
    // unwritten.
    if (properties == nullptr)
        return false;
    range = properties->voicemacro_range;
    volume = properties->voicemacro_volume;
    return true;
}

void HUDVoiceMacro::StartSpeaking(uint16_t guid)
{
    VorlaneGame* game = MacroGame();
    if (auto* speaker = dynamic_cast<ClientAvatar*>(game != nullptr ? game->GetObjectByGuid(guid) : nullptr))
        speaker->SetSpeechTimer(1.0f);
}

void HUDVoiceMacro::PlaySample(const std::string& file, const Vector3d& position, float range, float volume)
{
    if (Audio* audio = Audio::Instance())
        audio->Play3D(InternedName(file.c_str()), 1, AudioVector{position.x, position.y, position.z}, range,
                      volume, kMacroPriority);
}

void HUDVoiceMacro::PlayEmote(uint16_t guid, int32_t emote)
{
    VorlaneGame* game = MacroGame();
    auto* speaker = dynamic_cast<ClientAvatar*>(game != nullptr ? game->GetObjectByGuid(guid) : nullptr);
    if (speaker == nullptr)
        return;
    speaker->PlayEmote(emote);
    // The game needs no further null check, because a speaker can only have been found through it.
    // When the speaker is the player, the first person view must play the emote as well as the
    // soldier in the world.
    GameObject* player = game->GetPlayerObject();
    if (player != nullptr && player->GetGuid() == guid)
        if (VorlaneFirstPerson* view = VorlaneFirstPerson::Get())
            view->PlayEmote(emote);
}
