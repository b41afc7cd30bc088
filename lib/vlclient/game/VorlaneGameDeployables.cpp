// The game controller's deployables: the server's answer to a deploy request, written to the chat window.
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/model/GameObjectTypes.h"
#include "messages/ChatMessages.h"
#include "messages/TerminalMessages.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/LocalizedTemplate.h"
#include "vlclient/hud/HUD.h"

#include <string>

namespace {

// The chat channel of deploy results, and the longest line.
constexpr int32_t kChannelDeploy = 48;
constexpr size_t kDeployLineUnits = 256;

// The server's deploy results.
enum DeployResult : int32_t {
    kDeploySuccess = 0,
    kDeployTooMany = 1,
    kDeployInvalid = 2,
    kDeployMine = 3,
    kDeployMineLast = 4,
};

} // namespace

void VorlaneGame::OnReceive(ObjectDeployedMessage& message)
{
    HUD* hud = m_parts.GetHud();
    VorlaneStringMap* strings = m_parts.GetStringMap();
    if (GetPlayerObject() == nullptr || hud == nullptr || strings == nullptr)
        return;
    const UIString name = strings->LookupString(std::string("@") + message.GetDeployedObject().Text());
    const int32_t count = message.GetCount();
    const int32_t maximum = message.GetMaxCount();
    UIString line;
    switch (message.GetStatus()) {
    case kDeploySuccess:
    case kDeployTooMany: {
        // The facility the object stands for; a place outside every facility has no name.
        UIString location;
        if (ClientZoneDataManager* zones = m_parts.GetZoneData())
            location = zones->GetBuildingName(m_zoneId, message.GetBuildingObject());
        line = FillLocalizedTemplate(*strings,
                                     message.GetStatus() == kDeploySuccess
                                         ? "@DeploySuccessfulDeployment"
                                         : "@DeployFailureMaximumObjectsExceeded",
                                     {name, count, maximum, location}, kDeployLineUnits);
        break;
    }
    case kDeployInvalid:
        line = FillLocalizedTemplate(*strings, "@DeployFailureInvalidDeployment", {name}, kDeployLineUnits);
        break;
    case kDeployMine:
    case kDeployMineLast:
        line = FillLocalizedTemplate(*strings, "@DeploySuccessfulMineDeployment", {count, maximum, name},
                                     kDeployLineUnits);
        break;
    default:
        return;
    }
    ChatMessage chat;
    chat.SetChannel(kChannelDeploy);
    chat.SetWideText(line);
    hud->AddChatMessage(chat);
}
