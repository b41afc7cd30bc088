// The least the program's chat commands do: the game menu's recall, respawn and quit.
#include "vlclient/social/ChatCommandDispatcher.h"

#include "messages/ChatMessages.h"
#include "vlclient/social/HUDChat.h"

#include <memory>

void ChatCommandDispatcher::Execute(HUDChat& chat, int32_t id, const std::vector<UIString>& /*words*/)
{
    if (id != kRecall && id != kRespawn && id != kQuit) {
        chat.PrintLocalized("@ChatErrInvalidCommand");
        return;
    }
    auto message = std::make_unique<ChatMessage>();
    message->SetChannel(id);
    chat.QueueMessage(std::move(message));
}
