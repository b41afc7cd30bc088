// The client object of a bot soldier: an avatar that, while the client plays offline, dresses itself at
// random from its class (armour and weapon) and takes a bot mind, and that is set onto the ground every
// frame.
#pragma once

#include "vlclient/objects/ClientAvatar.h"

class TriggerBotActionMessage;

class ClientAvatarBot : public ClientAvatar {
public:
    // The number of emotes a bot may play.
    static constexpr int32_t kEmoteCount = 23;

    using ClientAvatar::ClientAvatar;
    // The object manager's maker of the class.
    static ClientGameObject* Make(GameObject* generic, ClientGameObjectProperties* record);

    // The avatar's reactions; then, offline, a bot whose state arrived is dressed and given a bot mind.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // The avatar's update, then the bot stands on the ground under it.
    using ClientAvatar::Update;
    void Update(float seconds) override;

    // Armour by the class's "bot_armor" (a heavy bot with a random subtype and no weapon), a random sex, and
    // the class's "bot_weapon" in the first free holster the armour has; anything else made is destroyed.
    void DressAtRandom();
    // The server's bot action: action 0 in mode 0 plays a random emote; nothing else shows on the client.
    void OnTriggerBotAction(const TriggerBotActionMessage& message);
};
