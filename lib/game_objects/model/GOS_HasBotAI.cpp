// The bot logic state and the game object's operation that adds it.
#include "game_objects/model/GOS_HasBotAI.h"

#include "game_objects/model/AvatarBot.h"
#include "game_objects/model/GameObject.h"

GOS_HasBotAI::GOS_HasBotAI() : GameObjectState(kStateBotAI, "GameObjectState::GOS_HasBotAI", nullptr)
{
}

bool GOS_HasBotAI::Update(float)
{
    if (mOwner == nullptr || mOwner->IsDestroyed())
        return false;
    ReportProgress(0);
    if (mOwner->IsKindOf(kGameObjectTypeAvatarBot))
        static_cast<AvatarBot*>(mOwner)->StepBot();
    ReportProgress(1);
    return true;
}

void GameObject::AddBotAIState()
{
    mStates.AddState(new GOS_HasBotAI);
}
