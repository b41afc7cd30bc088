// The bot logic state: steps a bot avatar once per update for as long as it lives.
#pragma once

#include "game_objects/model/GameObjectState.h"

// State 15.
class GOS_HasBotAI : public GameObjectState {
public:
    GOS_HasBotAI();

    // Ends with a destroyed owner; otherwise reports progress 0, steps a bot owner, reports 1 and goes on.
    bool Update(float seconds) override;
};
