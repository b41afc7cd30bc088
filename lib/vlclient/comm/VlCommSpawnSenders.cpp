// The typed senders of spawning, training zones, the player search, chat, bug reports and the voice host.
#include "vlclient/comm/VlComm.h"

#include "messages/ActionMessages.h"
#include "messages/AvatarStateMessages.h"
#include "messages/ChatMessages.h"
#include "messages/PlayerSearchMessages.h"
#include "messages/ServiceMessages.h"
#include "messages/SpawnMessages.h"
#include "vlclient/hud/HUD.h"

#include <string>

// Turns client requests into typed messages: each sender builds one message as a local from its
// arguments and passes it to Send with true as the second argument. SendChat is the exception,
// since it can divert its line to the HUD and then sends nothing. The senders set no member of
// VlComm themselves, so they need no order among each other.
void VlComm::SendReleaseAvatarRequest(uint16_t avatarGuid)
{
    ReleaseAvatarRequestMessage message(avatarGuid);
    Send(message, true);
}

void VlComm::SendSpawnRequest(int32_t spawnOption)
{
    // The request names no object of its own: Guid travels as 0, like Spawn Guid.
    SpawnRequestMessage message(0, spawnOption, 0);
    Send(message, true);
}

void VlComm::SendDropPodLaunch(uint16_t avatarGuid, std::string_view zoneName, uint32_t targetX,
                               uint32_t targetY)
{
    // Cuts the zone name to kMaxZoneName characters. Because substr starts at 0 it cannot throw: a
    // shorter name goes through whole and an empty one stays empty.
    DropPodLaunchMessage message(avatarGuid, zoneName.substr(0, DropPodLaunchMessage::kMaxZoneName), targetX,
                                 targetY);
    Send(message, true);
}

void VlComm::SendAvatarSearchState(uint16_t avatarGuid, bool active)
{
    AvatarSearchStateMessage message(avatarGuid, active);
    Send(message, true);
}

void VlComm::SendTrainingZone(uint16_t avatarGuid, int32_t zoneType)
{
    TrainingZoneMessage message(avatarGuid, zoneType);
    Send(message, true);
}

void VlComm::SendAvatarSearchCriteria(uint16_t avatarGuid, const SearchCriteria& criteria)
{
    AvatarSearchCriteriaMessage message(avatarGuid, criteria);
    Send(message, true);
}

void VlComm::SendAvatarSearchRequest(uint16_t avatarGuid)
{
    AvatarSearchRequestMessage message(avatarGuid);
    Send(message, true);
}

void VlComm::SendChat(int32_t channel, std::u16string_view text)
{
    // The message is built before the route is chosen because both routes take the same object. A
    // line on channel 3 goes to Send while connected and to the HUD otherwise.
    ChatMessage message;
    message.SetChannel(channel);
    // The length goes along because a string view need not end in a terminator.
    message.SetWideText(text.data(), text.size());
    // Channel 0 is the client's own output, and without the world connection nobody would hear the line.
    if (channel == 0 || !IsConnected()) {
        // Without a HUD a local line is dropped silently, and it still never reaches Send.
        if (m_targets.hud)
            m_targets.hud->AddChatMessage(message);
        return;
    }
    Send(message, true);
}

void VlComm::SendBugReport(const BugReportMessage::Record& record)
{
    BugReportMessage message(record);
    Send(message, true);
}

void VlComm::SendMessage139(uint16_t avatarGuid, InternedName className)
{
    // The message type, not the method's number, tells what is asked for: an inventory request
    // naming the avatar and a class.
    AddInventoryRequestMessage message(avatarGuid, className);
    Send(message, true);
}

void VlComm::SendGenericAction()
{
    // The action is fixed, so this sender can report nothing but the voice connection.
    GenericActionMessage message(GenericActionMessage::kVoiceConnected);
    Send(message, true);
}

void VlComm::SendVoiceHostRequest(uint32_t port)
{
    VoiceHostRequestMessage message(port);
    Send(message, true);
}

void VlComm::SendVoiceHostRequestText(std::string_view address, uint32_t port)
{
    // Same message type as SendVoiceHostRequest, built through the constructor that also takes an
    // address.
    VoiceHostRequestMessage message(std::string(address), port);
    Send(message, true);
}

void VlComm::SendVoiceHostKill()
{
    VoiceHostKillMessage message;
    Send(message, true);
}
