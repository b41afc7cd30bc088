// The world client's own handlers of the server's trade and hacking steps.
#include "vlclient/comm/VlComm.h"

#include "game_objects/model/GOS_IsHacked.h"
#include "game_objects/model/GOS_IsHacking.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/HackRules.h"
#include "messages/ObjectProgressMessages.h"
#include "messages/TradeMessage.h"
#include "vlclient/comm/DispatchCase.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/terminals/HUDTrade.h"

namespace {

// Progress kinds of the HUD's bar.
constexpr int32_t kProgressNone = 0;
// Names the hack bar in OnHackObject, both when progress is set and when the hack ends.
constexpr int32_t kProgressHack = 1;
// Trade actions and the errors the client answers with.
constexpr int32_t kTradeOffer = 1;
// Lower end of the range 4 to 6 for which OnTrade checks the sender; kTradeReady is the upper end.
// An action renumbered out of this range would skip that check.
constexpr int32_t kTradeItemAdded = 4;
constexpr int32_t kTradeReady = 6;
constexpr int32_t kTradeErrorBusy = 1;
constexpr int32_t kTradeErrorNoTrade = 3;

} // namespace

// Answers with an error action and a code only. No user or container is filled in, so the code is
// all this method tells about the failed step.
void VlComm::SendTradeError(int32_t error)
{
    TradeMessage answer;
    answer.SetAction(TradeMessage::kError);
    answer.SetError(error);
    Send(answer, true);
}

// Splits on the action: an offer may open a new trade pane, while every other action needs a pane
// that is already open and is handed to it.
void VlComm::OnTrade(TradeMessage& message)
{
    HUD* const hud = m_targets.hud;
    // Null both when there is no HUD and when no trade is open, so later steps treat the two cases
    // alike.
    HUDTrade* pane = hud != nullptr ? hud->GetTradePane() : nullptr;
    GameObject* player = m_targets.game != nullptr ? m_targets.game->GetPlayerObject() : nullptr;
    const int32_t action = message.GetAction();
    if (action != kTradeOffer) {
        // A step without an open trade is answered, not just dropped, so the other end learns that
        // there is none here.
        if (pane == nullptr) {
            SendTradeError(kTradeErrorNoTrade);
            return;
        }
        // Offers, withdrawals and the ready mark come from the other party only.
        if (action >= kTradeItemAdded && action <= kTradeReady) {
            // Actions 4, 5 and 6 must carry the guid of the pane's partner. A missing partner
            // fails as well, and the null test has to come before GetGuid. Actions outside the
            // range, such as 2, go straight to the pane.
            GameObject* other = pane->GetOther();
            if (other == nullptr || other->GetGuid() != message.GetFromUser()) {
                dispatch::LogError("VorlaneComm", "OnTrade", "Ignored a trade step from outside the trade");
                return;
            }
        }
        pane->HandleTradeMessage(message);
        return;
    }
    // An invitation comes from another soldier the client knows, to the player.
    GameObjectManager* objects = GameObjectManager::Instance();
    // Stays null when there is no object manager, which the next test rejects together with an
    // unknown guid.
    GameObject* other = objects != nullptr ? objects->GetObject(message.GetFromUser()) : nullptr;
    // The order matters: other is tested for null before IsKindOf, and player before GetGuid.
    // Comparing other with player stops a trade with oneself. A rejected offer is only logged and
    // gets no answer.
    if (other == nullptr || !other->IsKindOf(kGameObjectTypeAvatar) || other == player || player == nullptr ||
        message.GetToUser() != player->GetGuid()) {
        dispatch::LogError("VorlaneComm", "OnTrade",
                           "Ignored a trade offered by or to someone else than a soldier");
        return;
    }
    // Tested after the offer's parties, so only a valid offer is answered as busy; the trade
    // already open is left untouched.
    if (pane != nullptr) {
        // One trade at a time.
        SendTradeError(kTradeErrorBusy);
        return;
    }
    // With no HUD the pane was null too, so a valid offer gets this far and ends without an
    // answer.
    if (hud == nullptr)
        return;
    hud->OpenTrade(player, other, false);
    // The pane is fetched again because the pointer read at the top was null; opening may also
    // have produced none.
    if (HUDTrade* opened = hud->GetTradePane())
        opened->BindContainer(message.GetContainer());
}

// Works in two stages. First the hacker and target are looked up and the progress text and bar are
// brought up to date, whatever the mode; then the mode decides which hack states are added or
// removed. Missing game, HUD or rules only skip the parts that need them.
void VlComm::OnHackObject(HackObjectMessage& message)
{
    VorlaneGame* const game = m_targets.game;
    HUD* const hud = m_targets.hud;
    HackRules* const rules = m_targets.hackRules;
    // Each guid may fail to resolve on its own, so both lookups stay null-checked down to the game
    // object.
    ClientGameObject* hacker = game != nullptr ? game->GetObjectByGuid(message.GetHackerGuid()) : nullptr;
    ClientGameObject* target = game != nullptr ? game->GetObjectByGuid(message.GetHackedGuid()) : nullptr;
    GameObject* hackerObject = hacker != nullptr ? hacker->GetGameObject() : nullptr;
    GameObject* targetObject = target != nullptr ? target->GetGameObject() : nullptr;

    // The progress display counts as shown for an avatar holding a hacking tool while it hacks.
    bool shown = false;
    if (hackerObject != nullptr && targetObject != nullptr) {
        // Without rules the action is kNoAction, and the progress text is still set from it.
        const int32_t action =
            rules != nullptr ? rules->GetHackAction(hackerObject, targetObject) : HackRules::kNoAction;
        if (hud != nullptr)
            hud->SetProgressText(GetHackActionVerb(action));
        ClientGameObject* tool = hacker->IsKindOf(kGameObjectTypeAvatar) ? hacker->GetHeldWeapon() : nullptr;
        shown = tool != nullptr && tool->IsKindOf(kGameObjectTypeRek) &&
                hackerObject->mStates.IsPresent(kStateHacking);
    }
    // Hides the bar for every mode when the conditions above fail, so a bar left from an earlier
    // hack does not linger.
    if (!shown && hud != nullptr)
        hud->ShowProgressBar(false, kProgressNone);

    // The target's hacked state, replaced by one from the message.
    const auto markHacked = [&] {
        // Only a target the rules call hackable is marked; without a target or rules nothing
        // changes.
        if (targetObject == nullptr || rules == nullptr || !rules->IsHackableTarget(targetObject))
            return;
        targetObject->mStates.RemoveState(kStateHacked);
        targetObject->mStates.AddState(new GOS_IsHacked(targetObject, message.GetHackerGuid(),
                                                        message.GetEmpire(), message.GetDuration()));
    };
    // Ends the hack on the hacker's side only: its hacking state and the bar go, while the
    // target's states are untouched. An unresolved hacker makes it do nothing.
    const auto endHack = [&] {
        if (hackerObject == nullptr)
            return;
        hackerObject->mStates.RemoveState(kStateHacking);
        if (hud != nullptr)
            hud->ShowProgressBar(false, kProgressHack);
    };

    switch (message.GetMode()) {
    case HackObjectMessage::kStart: {
        GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
        // The state refers to both objects, so neither may be missing.
        if (player == nullptr || targetObject == nullptr)
            break;
        auto* state = new GOS_IsHacking;
        player->mStates.AddState(state);
        state->hackerGuid = player->GetGuid();
        state->targetGuid = targetObject->GetGuid();
        state->duration = -1;
        state->AddRelatedObject(player);
        state->AddRelatedObject(targetObject);
        break;
    }
    case HackObjectMessage::kCancel:
        endHack();
        break;
    case HackObjectMessage::kProgress:
        // The bar runs two points ahead of the message: 50 is shown as 52. Updates are skipped
        // while the bar does not count as shown.
        if (shown && hud != nullptr)
            hud->SetProgress(kProgressHack, message.GetPercentage() + 2);
        break;
    case HackObjectMessage::kComplete:
        // Completion does both halves, marking the target and ending the hack; kHacked marks the
        // target without touching any hacking state.
        markHacked();
        endHack();
        break;
    case HackObjectMessage::kHacked:
        markHacked();
        break;
    case HackObjectMessage::kUnhacked:
        // Removal does not ask the rules, so it also works when they are missing.
        if (targetObject != nullptr)
            targetObject->mStates.RemoveState(kStateHacked);
        break;
    default:
        break;
    }
}
