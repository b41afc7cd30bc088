// The HUD's message line, its progress bar, the damage and grief flashes, and its chat printing.
#include "vlclient/hud/HUD.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "ui/core/UIEffectors.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "utils/DebugTrace.h"
#include "utils/OutputLog.h"
#include "utils/Timer.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUDCharacterPane.h"
#include "vlclient/hud/HUDDamageDirection.h"
#include "vlclient/hud/HUDGriefIndicator.h"
#include "vlclient/hud/HUDWindow.h"
#include "vlclient/objects/AvatarRole.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/HUDChat.h"

namespace {

// The flashes: opacity where a flash starts, its most, opacity per point of damage, and the fade per second.
struct FlashParameters {
    // Floor of a flash's start: a widget dimmer than this is raised to it before the damage is
    // added.
    float base;
    float maximum;
    float factor;
    float rate;
};
// From a dark widget, 5 points give 0.2 + 5 * 0.02 = 0.3; 15 points reach the 0.5 limit, and more
// adds nothing.
constexpr FlashParameters kDamageFlash{0.2f, 0.5f, 0.02f, 0.7f};
constexpr FlashParameters kGriefFlash{0.2f, 0.5f, 0.02f, 0.7f};
// Damage above this flinches the view, at most once a second; the grief sound plays at most every 5 s.
constexpr float kFlinchDamage = 5.0f;
constexpr uint32_t kFlinchSeconds = 1;
constexpr uint32_t kGriefSoundSeconds = 5;
constexpr const char* kGriefSound = "player_hit_friendly_feedback.wav";

// The progress kinds' labels (null: left as it is; empty: cleared) and bar colour properties.
struct ProgressKind {
    // Compared with the kind given to ShowProgressBar; a kind without a row gets an empty label.
    int32_t kind;
    const char* labelKey;
    const char* colorProperty;
};
constexpr ProgressKind kProgressKinds[] = {
    {1, nullptr, "ColorHack"},
    {2, "@RepairProgress", "ColorRepair"},
    {3, "@Healing", "ColorHeal"},
    {5, nullptr, "ColorRevive"},
};

UIManager* Manager()
{
    return UIManager::Existing();
}

VorlaneGame* Game()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetGame() : nullptr;
}

} // namespace

// In seconds. ShowBusy and ShowLocalizedMessage pass it as the fade, so 2.0 gives a rate of 1 /
// 2.0 = 0.5 opacity per second.
float HUD::sDefaultMessageTime = 2.0f;

// Ends the hold that ShowTimedMessage scheduled and starts the fade it put off.
bool HUD::MessageHold::OnEvent(uint32_t /*time*/, ScheduledEvent* event)
{
    // An event that is no longer the current one belongs to a message since replaced; acting on it
    // would fade the newer text too early.
    if (event != mHud.mMessageHoldEvent || event->IsDead())
        return true;
    const float fade = mHud.mMessageFadeSeconds;
    // The fired event is forgotten before the fade starts, so that the next ShowTimedMessage does
    // not try to cancel it.
    mHud.mMessageHoldEvent = nullptr;
    mHud.mMessageFadeSeconds = 0.0f;
    if (mHud.mMessageText != nullptr)
        if (UIManager* manager = Manager())
            manager->ExecuteEffector(new UIOpacityEffector(0.0f, fade > 0.0f ? 1.0f / fade : 0.0f),
                                     mHud.mMessageText);
    return true;
}

EventScheduler* HUD::GetEventScheduler()
{
    VorlaneGame* game = Game();
    return game != nullptr ? game->GetScheduler() : nullptr;
}

uint32_t HUD::GetWholeSeconds()
{
    Timer* timer = Timer::Instance();
    return timer != nullptr ? timer->GetMilliseconds() / 1000 : 0;
}

void HUD::PlaySound(const char* name)
{
    if (Audio* audio = Audio::Instance())
        audio->Play2D(InternedName(name), 0);
}

void HUD::Flinch()
{
    VorlaneGame* game = Game();
    ClientGameObject* player = game != nullptr ? game->GetPlayer() : nullptr;
    if (AvatarRole* avatar = player != nullptr ? player->AsAvatar() : nullptr)
        avatar->Flinch();
}

// The player's kind is tested before the cast to Avatar, which would be wrong for any other
// object; without a player the answer is false.
bool HUD::IsHoldingApplicator()
{
    GameObject* player = PlayerObject();
    if (player == nullptr || !player->IsKindOf(kGameObjectTypeAvatar))
        return false;
    GameObject* held = static_cast<Avatar*>(player)->GetHeldObject();
    return held != nullptr && held->IsKindOf(kGameObjectTypeApplicator);
}

// Puts a text on the message line in place of the last one. The old hold and fade are stopped
// first; then the text either fades at once (hold 0) or stays at full opacity until
// MessageHold::OnEvent starts the fade. An empty text clears the line.
void HUD::ShowTimedMessage(const UIString& text, float fadeSeconds, uint32_t holdMilliseconds)
{
    if (mMessageText == nullptr)
        return;
    // A hold left over from the last message would otherwise end during this one and fade it.
    if (mMessageHoldEvent != nullptr) {
        if (EventScheduler* scheduler = mMessageHold.GetScheduler())
            scheduler->Cancel(mMessageHoldEvent);
        mMessageHoldEvent = nullptr;
        mMessageFadeSeconds = 0.0f;
    }
    mMessageText->SetLocalText(text);
    UIManager* manager = Manager();
    // A fade still running on the widget would go on dimming the new text.
    if (manager != nullptr)
        manager->CancelEffectors(mMessageText);
    if (text.empty()) {
        mMessageText->SetOpacity(0.0f);
        return;
    }
    mMessageText->SetOpacity(1.0f);
    // The effector takes a speed, not a duration: a 4 s fade becomes 0.25 per second. A fade of 0
    // is passed on as rate 0, which avoids the division.
    const float rate = fadeSeconds > 0.0f ? 1.0f / fadeSeconds : 0.0f;
    if (holdMilliseconds == 0) {
        if (manager != nullptr)
            manager->ExecuteEffector(new UIOpacityEffector(0.0f, rate), mMessageText);
        return;
    }
    // Kept for OnEvent, which has no other way to learn the fade. Without a scheduler no event is
    // made, and the text stays up until the next message.
    mMessageFadeSeconds = fadeSeconds;
    if (EventScheduler* scheduler = GetEventScheduler())
        mMessageHoldEvent = scheduler->Schedule(0, holdMilliseconds, 0, 0, nullptr, &mMessageHold);
}

void HUD::ShowBusy()
{
    ShowTimedMessage(Localize("@Busy"), sDefaultMessageTime, 0);
}

void HUD::ShowLocalizedMessage(const char* key)
{
    if (key != nullptr)
        ShowTimedMessage(Localize(key), sDefaultMessageTime, 0);
}

void HUD::ShowDeployingMessage()
{
    PrintLocalizedToChat("@DeployingMessage");
}

void HUD::ShowUndeployingMessage()
{
    PrintLocalizedToChat("@UndeployingMessage");
}

// Sends a progress value to the place its kind belongs to: the character pane's implants for 6 to
// 8, the progress bar for the rest.
void HUD::SetProgress(int32_t kind, int32_t percentage)
{
    // With an applicator in hand, kind 2 is shown as kind 3, which changes both label and colour.
    if (kind == 2 && mProgressView != nullptr && IsHoldingApplicator())
        kind = 3;
    // Kinds 6, 7 and 8 become implant indices 0, 1 and 2: kind 7 at 50 sets implant 1 to 0.5. The
    // return keeps the progress bar out of it, even when there is no pane or player.
    if (kind >= 6 && kind <= 8) {
        if (GameObject* avatar = PlayerObject(); avatar != nullptr && mCharacterPane)
            mCharacterPane->SetImplantProgress(kind - 6, static_cast<float>(percentage) * 0.01f, avatar);
        return;
    }
    ShowProgressBar(true, kind);
    SetProgressFraction(percentage);
}

void HUD::SetProgressFraction(int32_t percentage)
{
    if (mProgressBar == nullptr)
        return;
    // Clamped to 0..1: 150 gives 1.0, -5 gives 0.0 and 45 gives 0.45.
    const float fraction = percentage > 100 ? 1.0f
                           : percentage < 0 ? 0.0f
                                            : static_cast<float>(percentage) * 0.01f;
    // The bar takes its progress as a text property, so the fraction is formatted first.
    UIString value;
    AppendTypedText(value, u"%f", {fraction}, kHintTextUnits);
    mProgressBar->SetProperty("Progress", value);
}

// Label and colour are set before the view is made visible, so it does not appear with those of
// the last kind. Hiding touches neither.
void HUD::ShowProgressBar(bool show, int32_t kind)
{
    if (mProgressView == nullptr)
        return;
    if (show && mProgressBar != nullptr) {
        const ProgressKind* found = nullptr;
        for (const ProgressKind& entry : kProgressKinds)
            if (entry.kind == kind)
                found = &entry;
        // Three cases: an unlisted kind clears the label, a row with a key sets it, and a row with
        // a null key leaves the text that is there.
        if (found == nullptr)
            SetProgressLabel(UIString());
        else if (found->labelKey != nullptr)
            SetProgressText(found->labelKey);
        UIString color;
        // The kind's colour is read from a property of the bar itself and copied over its
        // background colour. An unlisted kind reads and writes the same property, so the bar keeps
        // the colour it has; a property that cannot be read changes nothing.
        if (mProgressBar->GetProperty(found != nullptr ? found->colorProperty : "BarBackgroundColor", color))
            mProgressBar->SetProperty("BarBackgroundColor", color);
    }
    mProgressView->SetVisible(show);
}

void HUD::SetProgressLabel(const UIString& text)
{
    if (mProgressLabel != nullptr)
        mProgressLabel->SetLocalText(text);
}

void HUD::SetProgressText(const char* key)
{
    if (key != nullptr)
        SetProgressLabel(Localize(key));
}

// Brightens the widget by the damage and lets it fade out. Hits add up while it is lit: at 0.4, 10
// more points give 0.4 + 0.2 = 0.6, cut to the maximum of 0.5. The widget must not be null; the
// callers test it.
void HUD::Flash(UIWidget* widget, float amount, float base, float maximum, float factor, float rate)
{
    const float opacity = widget->GetOpacity();
    float next = (opacity < base ? base : opacity) + amount * factor;
    if (next > maximum)
        next = maximum;
    widget->SetOpacity(next);
    // Uses the opacity from before the change: 0 means no fade is under way and one is started.
    // Any other value is taken as a flash still fading, and a second effector would be added on
    // top of it.
    if (opacity == 0.0f)
        if (UIManager* manager = Manager())
            manager->ExecuteEffector(new UIOpacityEffector(0.0f, rate), widget);
    widget->SetVisible(true);
}

// Handles a hit with a known source and direction: the flash, the direction indicator and the
// flinch each work without the others. An amount of 0 still flashes at the base opacity, while a
// negative one does not flash but still reaches the indicator.
void HUD::OnDamage(uint16_t sourceGuid, float amount, int32_t direction, bool refreshOnly)
{
    if (amount >= 0.0f && mDamageFeedback != nullptr)
        Flash(mDamageFeedback, amount, kDamageFlash.base, kDamageFlash.maximum, kDamageFlash.factor,
              kDamageFlash.rate);
    if (mDamageDirection)
        mDamageDirection->AddHit(sourceGuid, direction, amount, refreshOnly);
    if (amount > kFlinchDamage) {
        const uint32_t now = GetWholeSeconds();
        // Whole seconds are compared, so the two counts must differ by at least 2: after a flinch
        // at second 10 the next can come at 12.
        if (now - mLastFlinchTime > kFlinchSeconds) {
            mLastFlinchTime = now;
            Flinch();
        }
    }
}

// The same flash and flinch for damage without a direction. It shares mLastFlinchTime with
// OnDamage, so damage reported through both does not flinch the view twice in a row.
void HUD::OnDamageFeedback(float amount)
{
    if (mDamageFeedback != nullptr)
        Flash(mDamageFeedback, amount, kDamageFlash.base, kDamageFlash.maximum, kDamageFlash.factor,
              kDamageFlash.rate);
    if (amount > kFlinchDamage) {
        const uint32_t now = GetWholeSeconds();
        if (now - mLastFlinchTime > kFlinchSeconds) {
            mLastFlinchTime = now;
            Flinch();
        }
    }
}

void HUD::OnGriefFeedback(float amount)
{
    // Written as a negation so that a NaN is turned away along with 0 and negative amounts.
    if (!(amount > 0.0f))
        return;
    if (mGriefFeedback != nullptr)
        Flash(mGriefFeedback, amount, kGriefFlash.base, kGriefFlash.maximum, kGriefFlash.factor,
              kGriefFlash.rate);
    VorlaneGame* game = Game();
    // The indicator is fed only when there is a player to answer for the grief; the flash and the
    // sound do not depend on that.
    if (mGriefIndicator && (mAvatar != nullptr || (game != nullptr && game->GetPlayer() != nullptr))) {
        mGriefIndicator->AddGrief(amount);
        if (GameObject* player = PlayerObject())
            mGriefIndicator->SetEmpire(player->mEmpire);
    }
    const uint32_t now = GetWholeSeconds();
    if (now - mLastGriefSoundTime > kGriefSoundSeconds) {
        PlaySound(kGriefSound);
        mLastGriefSoundTime = now;
    }
}

void HUD::PrintToChat(const UIString& text)
{
    if (mChat)
        mChat->PrintText(text);
}

void HUD::PrintToChat(std::string_view text)
{
    UIString wide;
    wide.reserve(text.size());
    // Each byte becomes one unit of the same value, with no UTF-8 decoding. The cast matters where
    // char is signed: byte 0xE9 must become 0x00E9, not 0xFFE9.
    for (char c : text)
        wide.push_back(static_cast<unsigned char>(c));
    PrintToChat(wide);
}

void HUD::PrintLocalizedToChat(const char* key)
{
    PrintLocalizedToChat(key, {});
}

// Looks up the key, fills in the arguments and prints the result, held to the long text limit. A
// null key prints nothing. PrintLocalizedToChatShort differs only in its limit.
void HUD::PrintLocalizedToChat(const char* key, std::initializer_list<TextArgument> arguments)
{
    if (key != nullptr)
        PrintToChat(FormatTypedText(Localize(key), arguments, kLongMessageTextUnits));
}

void HUD::PrintLocalizedToChatShort(const char* key, std::initializer_list<TextArgument> arguments)
{
    if (key != nullptr)
        PrintToChat(FormatTypedText(Localize(key), arguments, kMessageTextUnits));
}

void HUD::AddChatMessage(ChatMessage& message)
{
    if (mChat)
        mChat->AddMessage(message, true);
}

bool HUD::IsDamageFeedbackShown()
{
    return !HUDChat::IsDamageFeedbackOff();
}

// Without a chat nothing is changed, so the cursor is not brought up for an entry that cannot
// open.
void HUD::OpenChatEntry(bool withSlash)
{
    if (!mChat)
        return;
    HUDWindow::sSuppressHover = true;
    ShowMouseCursor();
    mChat->BeginInput(withSlash);
}

void HUD::OpenChatReply()
{
    if (mChat)
        mChat->BeginTell(UIString());
}

void HUD::CloseChatEntry()
{
    if (mChat)
        mChat->EndInput();
    // Runs even without a chat, and after EndInput, so the mouse is looked at again once the entry
    // has been told to end.
    RefreshMouseInput(false);
}

void HUD::CommandCallback(int id, const std::vector<std::string>& words)
{
    if (id != 0)
        return;
    // The first word is the command itself, so a text needs at least two. Only the second is
    // printed: a text with spaces has to arrive as one word.
    if (words.size() < 2) {
        DebugPrint(GetOutputLog(), "%s", "Usage: hprint <text> (time) (color)\n");
        return;
    }
    // A time and a colour may follow the text; they are read by the command's syntax and not used.
    PrintToChat(std::string_view(words[1]));
}
