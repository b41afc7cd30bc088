// The HUD's feedback messages: the table of plain messages and key hints, the hints that name objects, the
// capture-terminal, link-state and flight messages, and the dialogs raised from notifications.
#include "vlclient/hud/HUD.h"

#include "game_objects/model/GameObject.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "utils/TextFormatting.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUDEscapeMenu.h"
#include "vlclient/hud/HUDMessage.h"
#include "vlclient/hud/InertText.h"
#include "vlclient/shell/VorlaneUI.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Key-map actions whose keys the hints name.
constexpr int32_t kActionUseItem = 27;
constexpr int32_t kActionToggleStealthSuit = 55;
// A message line less opaque than this counts as gone for the key hints.
constexpr float kVisibleOpacity = 0.2f;
constexpr float kHintFadeSeconds = 1.0f;
// The capture messages and the building's change of empire use this time instead of
// sDefaultMessageTime.
constexpr float kCaptureFadeSeconds = 4.0f;

} // namespace

// Gives the first key bound to the action, even when several are. On false the name is left
// untouched, and the hints that need it are not shown.
bool HUD::GetActionKeyName(int32_t action, UIString& name)
{
    VorlaneUI* ui = VorlaneUI::Get();
    KeyMapManager* keyMaps = ui != nullptr ? ui->GetKeyMaps() : nullptr;
    std::vector<std::string> keys;
    if (keyMaps == nullptr || !keyMaps->GetKeysForAction(action, keys) || keys.empty())
        return false;
    name.clear();
    for (char c : keys.front())
        name.push_back(static_cast<unsigned char>(c));
    return true;
}

// String-table keys for class names are the name behind an "@": "foo" is looked up as "@foo". A
// null name looks up "@" alone.
UIString HUD::DisplayName(const char* className)
{
    return Localize(std::string("@") + (className != nullptr ? className : ""));
}

UIString HUD::EmpireName(int32_t empire)
{
    static constexpr const char* kEmpireKeys[] = {"@RoduveZidozero", "@RerOdiradazuvad", "@ZuvaDoziduzizud"};
    // Only 0 to 2 index the table; any other empire gives an empty name, so a message is still
    // formed around it.
    if (empire < 0 || empire > 2)
        return UIString();
    return Localize(kEmpireKeys[empire]);
}

void HUD::ShowMessage(HUDMessage message)
{
    const auto rows = HUDMessageRows();
    const auto index = static_cast<size_t>(message);
    // The cast to size_t turns a negative value into a huge one, so this single check covers both
    // ends of the table.
    if (index >= rows.size())
        return;
    const HUDMessageRow& row = rows[index];
    // A nonzero defaultTimes scales the shared default: 2 with a default of 3 seconds gives 6.
    // Zero means the row's own fadeSeconds applies.
    const float fade = row.defaultTimes != 0.0f ? row.defaultTimes * sDefaultMessageTime : row.fadeSeconds;
    // An action of 0 or more marks a key hint, which an open pane or an unbound key can suppress
    // and which ignores the row's hold time. Other rows are shown regardless of panes.
    if (row.action >= 0)
        ShowKeyHint(row.key, row.action, fade, false, false);
    else
        ShowTimedMessage(Localize(row.key), fade, row.holdMilliseconds);
}

// A hint gives way to a different message that is still visible: at opacity 0.2 the old line
// stays, at 0.15 it is replaced. The same text is shown again and so renewed. Callers check
// mMessageText for null first, as it is read here without a check.
void HUD::ShowHintText(const UIString& text, float fadeSeconds, bool force)
{
    if (force || text == mMessageText->GetLocalText() || mMessageText->GetOpacity() < kVisibleOpacity)
        ShowTimedMessage(text, fadeSeconds, 0);
}

void HUD::ShowKeyHint(const char* key, int32_t action, float fadeSeconds, bool alsoToChat, bool force)
{
    // Force overrides an open pane, and later a visible message, but not a missing text widget or
    // key.
    if ((HasOpenPane() && !force) || mMessageText == nullptr || key == nullptr)
        return;
    UIString keyName;
    // A hint that cannot name its key is dropped whole rather than shown with a gap.
    if (!GetActionKeyName(action, keyName))
        return;
    const UIString text = FormatTypedText(Localize(key), {keyName}, kHintTextUnits);
    ShowHintText(text, fadeSeconds, force);
    // The chat line is printed even when ShowHintText left an older message on the screen.
    if (alsoToChat)
        PrintToChat(text);
}

void HUD::ShowEnableCloakHint()
{
    // Forced, so it shows over open panes and visible messages, and it is repeated in chat.
    ShowKeyHint("@EnableCloak", kActionToggleStealthSuit, 3.0f, true, true);
}

void HUD::ShowUseHint(const char* formatKey, const char* objectClassName)
{
    if (HasOpenPane() || mMessageText == nullptr || formatKey == nullptr)
        return;
    UIString keyName;
    if (!GetActionKeyName(kActionUseItem, keyName))
        return;
    // The key name is the first argument and the object's name the second; the string-table format
    // has to match that order.
    ShowHintText(
        FormatTypedText(Localize(formatKey), {keyName, DisplayName(objectClassName)}, kHintTextUnits),
        kHintFadeSeconds, false);
}

void HUD::ShowTrunkHint(const char* objectClassName)
{
    if (HasOpenPane() || mMessageText == nullptr)
        return;
    UIString keyName;
    // The key is looked up before the permission case below, so with no key bound to the action
    // neither text appears.
    if (!GetActionKeyName(kActionUseItem, keyName))
        return;
    // An empty or null class name selects the no-permission text, which is shown without any key
    // name.
    if (objectClassName == nullptr || *objectClassName == 0) {
        ShowHintText(Localize("@NoTrunk_Permission"), kHintFadeSeconds, false);
        return;
    }
    ShowHintText(
        FormatTypedText(Localize("@UseTrunk"), {keyName, DisplayName(objectClassName)}, kHintTextUnits),
        kHintFadeSeconds, false);
}

void HUD::ShowCannotMountInvalidArmor(const char* vehicleClassName)
{
    // Open panes are not checked here, unlike in ShowUseHint, but the text still gives way to a
    // different visible message.
    if (mMessageText == nullptr)
        return;
    ShowHintText(FormatTypedText(Localize("@VehicleMount_CannotMountDueToInvalidArmorType"),
                                 {DisplayName(vehicleClassName)}, kMessageTextUnits),
                 kHintFadeSeconds, false);
}

void HUD::ShowCannotCargoMountInvalidVehicle(const char* vehicleClassName)
{
    if (mMessageText == nullptr)
        return;
    ShowHintText(FormatTypedText(Localize("@VehicleCargoMount_CannotMountDueToInvalidVehicleType"),
                                 {DisplayName(vehicleClassName)}, kMessageTextUnits),
                 kHintFadeSeconds, false);
}

// Goes straight to ShowTimedMessage, so these messages skip the pane and opacity checks of the
// hints.
void HUD::ShowNamedMessage(const char* key, const char* className, float fadeSeconds)
{
    ShowTimedMessage(FormatTypedText(Localize(key), {DisplayName(className)}, kMessageTextUnits), fadeSeconds,
                     0);
}

void HUD::ShowDifferingVehicleEmpire(const char* vehicleClassName)
{
    // Without a class name the whole message is dropped, where ShowNamedMessage alone would look
    // up "@".
    if (vehicleClassName != nullptr && *vehicleClassName != 0)
        ShowNamedMessage("@DifferingVehicleEmpire", vehicleClassName, sDefaultMessageTime);
}

void HUD::ShowCannotBailFromObject(const char* vehicleClassName)
{
    if (vehicleClassName != nullptr && *vehicleClassName != 0)
        ShowNamedMessage("@CannotBailFromObject", vehicleClassName, sDefaultMessageTime);
}

void HUD::ShowBuildingHacked(const char* objectClassName)
{
    ShowNamedMessage("@BuildingHackedMessage", objectClassName, sDefaultMessageTime);
}

void HUD::ShowDriverLinkDead(bool confirmed, const char* vehicleClassName, bool aircraft)
{
    // The unconfirmed case is tested first, so an aircraft gets its own text only once the link
    // loss is confirmed.
    const char* key = !confirmed ? "@DriverMayBeLinkDead"
                      : aircraft ? "@DriverIsLinkDead_Aircraft"
                                 : "@DriverIsLinkDead";
    ShowNamedMessage(key, vehicleClassName, sDefaultMessageTime);
}

void HUD::ShowDriverLinkDeadHasParent(bool confirmed, const char* vehicleClassName)
{
    ShowNamedMessage(confirmed ? "@DriverIsLinkDead_HasParent" : "@DriverMayBeLinkDead_HasParent",
                     vehicleClassName, sDefaultMessageTime);
}

void HUD::ShowDriverParentLinkDead(bool confirmed, const char* vehicleClassName)
{
    ShowNamedMessage(confirmed ? "@DriverParentIsLinkDead" : "@DriverParentMayBeLinkDead", vehicleClassName,
                     sDefaultMessageTime);
}

void HUD::ShowDriverParentBackInControl(const char* vehicleClassName)
{
    ShowNamedMessage("@DriverParentBackInControl", vehicleClassName, sDefaultMessageTime);
}

void HUD::ShowVehicleIsNowLanding(const char* vehicleClassName)
{
    ShowNamedMessage("@VehicleIsNowLanding", vehicleClassName, sDefaultMessageTime);
}

void HUD::ShowVehicleBadPositionBailingOccupants(const char* vehicleClassName)
{
    ShowNamedMessage("@VehicleBadPositionBailingOccupants", vehicleClassName, sDefaultMessageTime);
}

void HUD::ShowFlyingTooFastToLand(float speed)
{
    ShowTimedMessage(FormatTypedText(Localize("@FlyingTooFastToLand"), {speed}, kMessageTextUnits),
                     sDefaultMessageTime, 0);
}

void HUD::ShowFlightCeiling(const char* key, float ceiling, float height)
{
    // The numbers go in as texts of two decimals, the height first.
    const UIString heightText = FormatTypedText(u"%.2f", {height}, kHintTextUnits);
    const UIString ceilingText = FormatTypedText(u"%.2f", {ceiling}, kHintTextUnits);
    // Callers pass the ceiling first, but the format receives the height first. A height of 250.5
    // goes in as "250.50".
    ShowTimedMessage(FormatTypedText(Localize(key), {heightText, ceilingText}, kMessageTextUnits),
                     sDefaultMessageTime, 0);
}

void HUD::ShowFlyingAboveFlightCeiling(float ceiling, float height)
{
    ShowFlightCeiling("@FlyingAboveFlightCeiling", ceiling, height);
}

void HUD::ShowFlyingNowBelowFlightCeiling(float ceiling, float height)
{
    ShowFlightCeiling("@FlyingNowBelowFlightCeiling", ceiling, height);
}

void HUD::ShowFlyingApproachingFlightCeiling(float ceiling, float height)
{
    ShowFlightCeiling("@FlyingApproachingFlightCeiling", ceiling, height);
}

void HUD::ShowCaptureTerminal(const char* hudKey, const char* chatKey, const UIString& facilityName,
                              const UIString& zoneName, int32_t empire)
{
    const UIString empireName = EmpireName(empire);
    // Only the two names passed in go through InertText; the empire name comes from the string
    // table.
    const UIString facility = InertText(facilityName);
    const UIString zone = InertText(zoneName);
    ShowTimedMessage(FormatTypedText(Localize(hudKey), {empireName, facility, zone}, kMessageTextUnits),
                     kCaptureFadeSeconds, 0);
    // The chat line has its own key but takes the same three arguments in the same order. Without
    // a chat it is not formatted at all.
    if (mChat)
        PrintToChat(FormatTypedText(Localize(chatKey), {empireName, facility, zone}, kMessageTextUnits));
}

void HUD::ShowCaptureTerminalHacked(const UIString& facilityName, const UIString& zoneName, int32_t empire)
{
    ShowCaptureTerminal("@CaptureTerminalHackedHUD", "@CaptureTerminalHacked", facilityName, zoneName,
                        empire);
}

void HUD::ShowCaptureTerminalUnhacked(const UIString& facilityName, const UIString& zoneName, int32_t empire)
{
    ShowCaptureTerminal("@CaptureTerminalUnhackedHUD", "@CaptureTerminalUnhacked", facilityName, zoneName,
                        empire);
}

void HUD::ShowCaptureTerminalTimeRemaining(int32_t empire, int32_t milliseconds)
{
    // Whole seconds, rounded up; 64-bit so that the largest times do not wrap.
    const int64_t seconds = (static_cast<int64_t>(milliseconds) + 999) / 1000;
    // With the rounding above, 1 ms still counts as 1 second, while zero and negative times end
    // here without a message.
    if (seconds <= 0)
        return;
    const int64_t minutes = seconds / 60;
    // 61001 ms round up to 62 seconds, which are shown as 1 minute and 2 seconds.
    const int64_t rest = seconds - 60 * minutes;
    ShowTimedMessage(FormatTypedText(Localize("@CaptureTerminalTimeRemaining"),
                                     {EmpireName(empire), minutes, rest}, kMessageTextUnits),
                     1.0f, 0);
}

void HUD::ShowBuildingEmpireChange(const UIString& firstText, const char* secondKey)
{
    const UIString format = Localize("@BuildingEmpireChangeHUD");
    // A null second key is allowed and leaves that argument empty.
    const UIString second = secondKey != nullptr ? Localize(secondKey) : UIString();
    // Backslash escapes expand in the format only: the texts go in doubled.
    const UIString first = InertText(firstText);
    const UIString secondText = InertText(second);
    UIString text;
    FormatLocalizedText(text, format.c_str(), first.c_str(), secondText.c_str());
    // FormatLocalizedText is given no limit, so the result is cut here to the length the other
    // messages are formatted with.
    if (text.size() > kMessageTextUnits)
        text.resize(kMessageTextUnits);
    ShowTimedMessage(text, kCaptureFadeSeconds, 0);
}

void HUD::ShowNoRepairRequired()
{
    UIString text;
    if (PlayerObject() != nullptr)
        text = Localize(IsHoldingApplicator() ? "@NoHealRequired" : "@NoRepairRequired");
    ShowTimedMessage(text, sDefaultMessageTime, 0);
}

// As with the four methods below, the text, times and any key come from the message's table row,
// so changes to them belong there.
void HUD::ShowSomeoneAttemptingHeal()
{
    ShowMessage(HUDMessage::SomeoneAttemptingHeal);
}

void HUD::ShowSomeoneAttemptingRepair()
{
    ShowMessage(HUDMessage::SomeoneAttemptingRepair);
}

void HUD::ShowCargoIsDismounting()
{
    ShowMessage(HUDMessage::CargoIsDismounting);
}

void HUD::ShowPlayerBound()
{
    ShowMessage(HUDMessage::PlayerBound);
}

void HUD::ShowPlayerUnbound()
{
    ShowMessage(HUDMessage::PlayerUnbound);
}

void HUD::ShowMaxHealthAdjustment()
{
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    GameObject* player = PlayerObject();
    const int32_t empire = player != nullptr ? player->mEmpire : GameObject::kEmpireNone;
    float adjustment = 0.0f;
    // Without a game, or with an empire outside 0 to 2, the adjustment stays 0 and the overload
    // below prints nothing.
    if (game != nullptr && empire >= 0 && empire <= 2)
        adjustment = game->GetEmpireIncentives(empire).hitPoints;
    ShowMaxHealthAdjustment(adjustment);
}

void HUD::ShowMaxHealthAdjustment(float adjustment)
{
    // Rounding comes before the cast to int32_t, which would cut: 0.29f times 100 is slightly
    // under 29 and would print as 28.
    const double percent = std::round(static_cast<double>(adjustment) * 100.0);
    // The negated comparison also rejects NaN, for which every ordered comparison is false. 0.004
    // rounds to 0 percent and prints nothing; the upper bound keeps the value within int32_t.
    if (!(std::fabs(percent) >= 1.0) || std::fabs(percent) > 1e9)
        return;
    PrintLocalizedToChat("@Award_MaxHealtAdjustment", {static_cast<int32_t>(percent)});
}

void HUD::ShowNoticeDialog(const char* textKey, bool quitOnOk)
{
    VorlaneUI* ui = VorlaneUI::Get();
    if (ui == nullptr || textKey == nullptr)
        return;
    UIString text;
    // The characters of the key are widened one by one and passed on as they are; no string lookup
    // happens here.
    for (const char* c = textKey; *c != 0; ++c)
        text.push_back(static_cast<unsigned char>(*c));
    // The third argument depends on the flag: "quit" or "ui_hidedialog".
    ui->ShowDialog(0, text, quitOnOk ? "quit" : "ui_hidedialog", nullptr);
}

// The escape menu owns the notice dialog, so without that menu the text is dropped.
void HUD::ShowChatDialog(const UIString& text)
{
    if (mEscapeMenu)
        mEscapeMenu->ShowMessage(text);
}

bool HUD::IsEscapeMenuOpen()
{
    // Both pages must be visible: a menu page left visible inside a hidden HUD page does not count
    // as open.
    return mHUDPage != nullptr && mHUDPage->IsVisible() && mEscapeMenu && mEscapeMenu->GetPage() != nullptr &&
           mEscapeMenu->GetPage()->IsVisible();
}
