// The HUD's crosshair registry, the zoom and target-name texts, the network and frame-rate readouts and the
// engine statistics text.
#include "vlclient/hud/HUD.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EngineStatistics.h"
#include "ui/core/UIEffectors.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "utils/TypedTextFormat.h"
#include "vlclient/hud/AceCrosshair.h"
#include "vlclient/hud/Crosshair.h"
#include "vlclient/hud/REKCrosshair.h"
#include "vlclient/map/HUDRadar.h"
#include "vlclient/social/HUDChat.h"

#include <cmath>
#include <cstring>

namespace {

// The field of view of a freshly made world camera, in radians: zoom factor 1.
constexpr float kDefaultFieldOfView = 1.1219975f;
// The zoom text fades to this opacity while zoomed, and out otherwise, at this rate per second.
constexpr float kZoomOpacity = 0.5f;
constexpr float kZoomFadeRate = 1.0f;
constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

// The match is exact and case-sensitive, and a name that is neither of the two gives the plain
// crosshair, so the result is not null. The name itself must not be null, which GetCrosshair
// checks first.
std::unique_ptr<Crosshair> MakeCrosshair(const char* name)
{
    if (std::strcmp(name, "AceCrosshair") == 0)
        return std::make_unique<AceCrosshair>();
    if (std::strcmp(name, "REKCrosshair") == 0)
        return std::make_unique<REKCrosshair>();
    return std::make_unique<Crosshair>();
}

// Red, yellow or green by two limits: above them for times and byte rates, below them for frame rates.
const UIColor& ThresholdColor(double value, double red, double yellow, bool lowIsBad)
{
    // Both comparisons are strict, so a value equal to a limit gets the milder colour. With limits
    // 500 and 300 a ping of 501 is red, 500 is yellow and 300 is green; with 20 and 40 and
    // lowIsBad a frame rate of 19.9 is red, 20 is yellow and 40 is green.
    if (lowIsBad ? value < red : value > red)
        return UIColor::red;
    if (lowIsBad ? value < yellow : value > yellow)
        return UIColor::yellow;
    return UIColor::green;
}

void RestartOpacity(UIWidget* widget, float target, float rate)
{
    // Without a manager there is nothing to run the fade, and the widget keeps the opacity it has.
    UIManager* manager = UIManager::Existing();
    if (manager == nullptr || widget == nullptr)
        return;
    // The running effectors are cancelled first; otherwise an earlier fade to another target would
    // go on pulling at the same opacity.
    manager->CancelEffectors(widget);
    manager->ExecuteEffector(new UIOpacityEffector(target, rate), widget);
}

} // namespace

// The pointer returned is owned by mCrosshairs. The list holds unique pointers, so the crosshair
// stays where it is when the list grows.
Crosshair* HUD::GetCrosshair(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const InternedName wanted(name);
    for (const std::unique_ptr<Crosshair>& crosshair : mCrosshairs)
        if (crosshair->GetName() == wanted)
            return crosshair.get();

    std::unique_ptr<Crosshair> made = MakeCrosshair(name);
    UIPage* page = mHUDPage != nullptr
                       ? static_cast<UIPage*>(mHUDPage->GetObjectFromPath("DefaultCrosshair", UITypePage))
                       : nullptr;
    // The page is null when there is no HUD page or it has no "DefaultCrosshair" child; the
    // crosshair is attached and registered even then.
    made->Attach(page);
    made->Show();
    // A new crosshair must be given the current field of view here: HUD::SetFieldOfView tells only
    // those already in the list, and returns early while the value stays the same.
    made->SetFieldOfView(mFieldOfView);
    mCrosshairs.push_back(std::move(made));
    return mCrosshairs.back().get();
}

void HUD::HideAllCrosshairs()
{
    // The crosshairs are only hidden and stay in the list, so pointers handed out by GetCrosshair
    // remain valid.
    for (const std::unique_ptr<Crosshair>& crosshair : mCrosshairs)
        crosshair->Hide();
}

void HUD::ShowUnarmedCrosshair()
{
    if (mUnarmedCrosshairPage != nullptr)
        mUnarmedCrosshairPage->SetVisible(true);
}

void HUD::HideUnarmedCrosshair()
{
    if (mUnarmedCrosshairPage != nullptr)
        mUnarmedCrosshairPage->SetVisible(false);
}

void HUD::ShowBaseCrosshair()
{
    if (mBaseCrosshairPage != nullptr)
        mBaseCrosshairPage->SetVisible(true);
}

void HUD::HideBaseCrosshair()
{
    if (mBaseCrosshairPage != nullptr)
        mBaseCrosshairPage->SetVisible(false);
}

void HUD::SetRadarVisible(bool show, bool evenIfMinimized)
{
    if (!mRadar)
        return;
    // Asking to show a minimized radar without evenIfMinimized hides it rather than leaving it as
    // it was. Hiding works in every case.
    mRadar->SetVisible(show && (evenIfMinimized || !mRadar->IsMinimized()));
}

void HUD::SetStatsVisible(bool shown)
{
    if (mStatsPage != nullptr)
        mStatsPage->SetVisible(shown);
}

void HUD::SetFieldOfView(float fieldOfView)
{
    // An unchanged value must stop here, or each repeated call would cancel and restart the zoom
    // text's fade.
    if (fieldOfView == mFieldOfView)
        return;
    if (mRadar)
        mRadar->SetFieldOfView(fieldOfView);
    for (const std::unique_ptr<Crosshair>& crosshair : mCrosshairs)
        crosshair->SetFieldOfView(fieldOfView);

    if (mZoomText != nullptr) {
        // A field of view of 0, below it or not a number shows no zoom.
        const double ratio =
            fieldOfView > 0.0f ? kDefaultFieldOfView / static_cast<double>(fieldOfView) : 0.0;
        // The factor is rounded down: a field of view of 0.5 gives 2.24 and shows 2, while 0.6
        // gives 1.87, so 1, and shows nothing. The cap comes before the cast because converting a
        // double too large for int32_t is undefined.
        const int32_t factor = ratio >= 1e6 ? 1000000 : static_cast<int32_t>(std::floor(ratio));
        if (factor > 1) {
            RestartOpacity(mZoomText, kZoomOpacity, kZoomFadeRate);
            mZoomText->SetLocalText(FormatTypedText(Localize("@Zoom"), {factor}, kHintTextUnits));
        } else {
            // Only the opacity changes, so the last zoom factor stays readable while it fades out.
            RestartOpacity(mZoomText, 0.0f, kZoomFadeRate);
        }
    }
    // The value is kept even without a zoom text, since GetCrosshair passes it to crosshairs made
    // later.
    mFieldOfView = fieldOfView;
}

void HUD::SetTargetName(const UIString& name)
{
    if (mTargetNameText == nullptr)
        return;
    if (name.empty()) {
        // The widget keeps its old text and is merely made transparent; mTargetName below does
        // become empty.
        mTargetNameText->SetOpacity(0.0f);
    } else {
        mTargetNameText->SetOpacity(1.0f);
        mTargetNameText->SetLocalText(name);
    }
    mTargetName = name;
}

void HUD::SetWeaponMeter(float value, float seconds, const UIPoint& anchor)
{
    // Clamped to 0..1. Not-a-number fails the first comparison and so becomes 0.
    mWeaponMeter = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    mWeaponMeterSeconds = seconds;
    mWeaponMeterAnchor = anchor;
}

void HUD::SetReadout(UIText* text, const UIString& shown, const UIColor& color)
{
    if (text == nullptr)
        return;
    text->SetLocalText(shown);
    text->SetTextColor(color);
}

void HUD::SetPing(int32_t milliseconds)
{
    SetReadout(mPingText, FormatTypedText(u"%d ms", {milliseconds}, kHintTextUnits),
               ThresholdColor(milliseconds, 500, 300, false));
}

void HUD::SetAveragePing(int32_t milliseconds)
{
    SetReadout(mAvgPingText, FormatTypedText(u"%d ms", {milliseconds}, kHintTextUnits),
               ThresholdColor(milliseconds, 500, 300, false));
}

void HUD::SetFrameRate(float framesPerSecond)
{
    SetReadout(mFramerateText, FormatTypedText(u"%.1f f/s", {framesPerSecond}, kHintTextUnits),
               ThresholdColor(framesPerSecond, 20, 40, true));
}

void HUD::SetUpstreamRate(int32_t bytesPerSecond)
{
    SetReadout(mUpstreamText, FormatTypedText(u"%d B/s", {bytesPerSecond}, kHintTextUnits),
               ThresholdColor(bytesPerSecond, 2000, 1500, false));
}

void HUD::SetDownstreamRate(int32_t bytesPerSecond)
{
    SetReadout(mDownstreamText, FormatTypedText(u"%d B/s", {bytesPerSecond}, kHintTextUnits),
               ThresholdColor(bytesPerSecond, 2000, 1500, false));
}

const EngineStatistics* HUD::QueryEngineStatistics()
{
    Engine3d* engine = Engine3d::Get();
    // Null both without an engine and when the engine has no statistics; RefreshEngineStatistics
    // treats the two alike.
    return engine != nullptr ? engine->GetStatistics() : nullptr;
}

void HUD::RefreshEngineStatistics()
{
    const EngineStatistics* statistics = QueryEngineStatistics();
    if (mFramerateCopy == nullptr)
        return;
    UIString text;
    if (statistics != nullptr) {
        for (const EngineStatistics::Line& line : statistics->lines) {
            UIString wideLine;
            // A line may fill its whole array without a terminating zero, so the length is tested
            // before the character is read. The unsigned cast keeps bytes above 127 from being
            // sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
            for (size_t i = 0; i < EngineStatistics::kLineLength && line.text[i] != 0; ++i)
                wideLine.push_back(static_cast<unsigned char>(line.text[i]));
            // The colour escape of the text style, then the line.
            text += u"\\#";
            // Two digits per channel, high half first: 255, 128, 0 is written as FF8000.
            for (uint8_t channel : {line.red, line.green, line.blue}) {
                text.push_back(kHexDigits[channel >> 4]);
                text.push_back(kHexDigits[channel & 15]);
            }
            text += wideLine;
            text.push_back(u'\n');
        }
    }
    // Without statistics this sets an empty text, so no old figures remain when the page is shown
    // again.
    mFramerateCopy->SetLocalText(text);
    if (mFrameratePage != nullptr)
        mFrameratePage->SetVisible(statistics != nullptr);
}

void HUD::ShowKillMessage(const KillReportParty& killer, const KillReportParty& weapon,
                          const KillReportParty& victim)
{
    if (mChat)
        mChat->AddKillMessage(killer, weapon, victim);
}
