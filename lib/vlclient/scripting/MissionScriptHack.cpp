// The simulated hack of the offline game: the player hacks a terminal on the engine's timer, which drives the
// HUD's hack bar, and the target ends up hacked for the player's empire.
#include "vlclient/scripting/MissionScript.h"

#include "game_objects/model/CaptureTerminal.h"
#include "game_objects/model/GOS_IsHacked.h"
#include "game_objects/model/GOS_IsHacking.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/scripting/MissionScriptHost.h"
#include "vlclient/scripting/OfflineTraining.h"

#include <algorithm>
#include <cmath>

namespace {

// The HUD's progress bar of a hack.
constexpr int32_t kHackProgressBar = 1;
// The hacking state reports on its own at once; the engine's timer drives the bar.
constexpr int32_t kHackingStateMs = 5;
// How long a captured terminal stays with the player's empire.
constexpr int32_t kCaptureMs = 900000;

int32_t OfflineEmpire()
{
    const OfflineTraining* training = OfflineTraining::Get();
    return training != nullptr ? training->empire : GameObject::kEmpireNone;
}

} // namespace

void MissionScript::StartHack(uint32_t durationMs, GameObject* target)
{
    if (hackInProgress)
        return;
    GameObject* player = GetPlayer();
    if (player == nullptr)
        return;

    auto* hacking = new GOS_IsHacking;
    hacking->hackerGuid = player->GetGuid();
    hacking->targetGuid = target != nullptr ? target->GetGuid() : 0;
    hacking->duration = kHackingStateMs;
    player->mStates.AddState(hacking);
    hacking->AddRelatedObject(player);
    if (target != nullptr)
        hacking->AddRelatedObject(target);

    hackDurationMs = durationMs;
    hackStartMs = GetHost().GetTimeMs();
    hackTarget = target;
    hackTargetGuid = target != nullptr ? target->GetGuid() : 0;
    hackInProgress = true;
}

void MissionScript::CancelHack()
{
    if (HUD* hud = GetHost().GetHud())
        hud->ShowProgressBar(false, kHackProgressBar);
    hackInProgress = false;
    hackTarget = nullptr;
    hackTargetGuid = 0;
}

void MissionScript::UpdateHack()
{
    if (!hackInProgress)
        return;
    // Unsigned, so that a wrap of the clock still counts forward.
    const uint32_t elapsed = GetHost().GetTimeMs() - hackStartMs;
    const bool complete = elapsed >= hackDurationMs;
    const float fraction =
        complete ? 1.0f
                 : std::clamp(static_cast<float>(elapsed) / static_cast<float>(hackDurationMs), 0.0f, 1.0f);
    if (HUD* hud = GetHost().GetHud())
        hud->SetProgress(kHackProgressBar, static_cast<int32_t>(std::lround(fraction * 100.0f)));
    if (!complete)
        return;

    // The target may have gone while the hack ran: then only the player's side ends.
    GameObject* target = hackTarget;
    GameObjectManager* objects = GetHost().GetObjectManager();
    if (target != nullptr && (objects == nullptr || objects->GetObject(hackTargetGuid) != target))
        target = nullptr;
    GameObject* player = GetPlayer();
    if (target != nullptr) {
        target->mStates.RemoveState(kStateHacked);
        target->mStates.AddState(new GOS_IsHacked(target, player != nullptr ? player->GetGuid() : 0,
                                                  OfflineEmpire(), GOS_IsHacked::kUnlimited, 0));
        lastHackedName = InternedName(target->GetClassName());
        if (target->IsKindOf(kGameObjectTypeCaptureTerminal))
            static_cast<CaptureTerminal*>(target)->SetHackState(OfflineEmpire(), kCaptureMs, false);
    }
    // The player's own hack ends with it, whatever was hacked, so the bar does not stay up.
    if (player != nullptr)
        player->mStates.RemoveState(kStateHacking);
    CancelHack();
}
