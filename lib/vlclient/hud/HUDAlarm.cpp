// The alarm window.
#include "vlclient/hud/HUDAlarm.h"

#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITextbox.h"
#include "ui/core/UITypeIds.h"
#include "ui/core/UIValueCodec.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UISliderbar.h"
#include "utils/IniFile.h"
#include "utils/TextFormatting.h"
#include "utils/Timer.h"
#include "utils/TypedTextFormat.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/VorlaneUI.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs a single alarm that goes off after a duration or at a local clock time and shows the
// player's message in a dialog. Arm turns the settings into a delay and schedules up to three
// events on the HUD's scheduler; OnEvent receives them, and the expiry event ends the armed state.
// The sliders hold the duration being edited, and the members take it when Set is pressed. Editing
// a duration control turns mUseTime off and editing the time turns it on. RefreshControls copies
// the members to the widgets, while Tick rewrites only the texts.
constexpr int32_t kMaxHours = 99;
constexpr int32_t kMaxMinutes = 59;

UIString Widen(std::string_view text)
{
    UIString wide;
    // The unsigned cast keeps a byte above 0x7F as one small unit: 0xE9 becomes 0x00E9, where a
    // signed char would be extended to 0xFFE9. This reverses NarrowOneLine for units up to 0xFF
    // other than line breaks.
    for (char c : text)
        wide.push_back(static_cast<unsigned char>(c));
    return wide;
}

// The low byte of each unit; line breaks become spaces (a stored value is one line).
std::string NarrowOneLine(const UIString& text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (char16_t unit : text)
        narrow.push_back(unit == u'\n' || unit == u'\r' ? ' ' : static_cast<char>(unit & 0xFF));
    return narrow;
}

// Reads an optionally signed decimal integer at the position; false when there are no digits.
bool ReadInteger(const UIString& text, size_t& at, int64_t& value)
{
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        negative = text[at++] == u'-';
    const size_t start = at;
    value = 0;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
        // Once the value reaches 1000000, further digits are consumed but not added, so a long run
        // cannot overflow and is still out of range for a clock time. "12345678" gives 1234567,
        // with the position after the 8.
        if (value < 1000000)
            value = value * 10 + (text[at] - u'0');
        ++at;
    }
    if (negative)
        value = -value;
    return at > start;
}

// A whole duration field: digits only (blanks around), within 0..limit.
bool ParseDurationField(const UIString& text, int32_t limit, int32_t& value)
{
    int parsed = 0;
    // The output is written only on success, so a refused entry leaves the caller's number alone;
    // with the limit 59, "59" passes and "60" does not.
    if (!UIParseInteger(text, parsed) || parsed < 0 || parsed > limit)
        return false;
    value = parsed;
    return true;
}

void LocalHourMinute(std::time_t when, int32_t& hour, int32_t& minute)
{
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) {
        hour = minute = 0;
        return;
    }
    hour = local.tm_hour;
    minute = local.tm_min;
}

} // namespace

HUDAlarm::HUDAlarm() = default;

HUDAlarm::~HUDAlarm()
{
    CancelAll();
    ForgetWidgets();
}

bool HUDAlarm::ParseClockTime(const UIString& text, int32_t& hour, int32_t& minute)
{
    // Each half is written as soon as it is in range, even when the other fails: "25:10" leaves
    // the hour, sets the minute to 10 and returns false. Text after the minute is not looked at,
    // so "7:05:30" reads as 7:05.
    size_t at = 0;
    int64_t value = 0;
    bool hourRead = ReadInteger(text, at, value) && value >= 0 && value <= 23;
    if (hourRead)
        hour = static_cast<int32_t>(value);
    if (at >= text.size() || text[at] != u':')
        return false;
    ++at;
    const bool minuteRead = ReadInteger(text, at, value) && value >= 0 && value <= 59;
    if (minuteRead)
        minute = static_cast<int32_t>(value);
    return hourRead && minuteRead;
}

bool HUDAlarm::Attach(UIPage* page)
{
    if (page == nullptr)
        return true;
    HUDWindow::Attach(page);
    mAlarmPage = page;
    const auto find = [page](const char* path, int type) { return page->GetObjectFromPath(path, type); };
    mCancelButton = static_cast<UIButton*>(find("CancelButton", UITypeButton));
    mHelpButton = static_cast<UIButton*>(find("HelpButton", UITypeButton));
    mSetButton = static_cast<UIButton*>(find("Set", UITypeButton));
    mClearButton = static_cast<UIButton*>(find("Clear", UITypeButton));
    mStatusText = static_cast<UIText*>(find("Text", UITypeText));
    mClockText = static_cast<UIText*>(find("CurrentTime", UITypeText));
    mStartupCheck = static_cast<UICheckbox*>(find("StartupCheck", UITypeCheckbox));
    mTimeCheck = static_cast<UICheckbox*>(find("TimeCheck", UITypeCheckbox));
    mWarningCheck = static_cast<UICheckbox*>(find("WarningCheck", UITypeCheckbox));
    mMinuteInput = static_cast<UITextbox*>(find("MinuteInput", UITypeTextbox));
    mHourInput = static_cast<UITextbox*>(find("HourInput", UITypeTextbox));
    mTimeInput = static_cast<UITextbox*>(find("TimeInput", UITypeTextbox));
    mMessageInput = static_cast<UITextbox*>(find("TextInput", UITypeTextbox));
    mMinuteSlider = static_cast<UISliderbar*>(find("MinSlider", UITypeSliderbar));
    mHourSlider = static_cast<UISliderbar*>(find("HourSlider", UITypeSliderbar));
    for (UIWidget* widget : std::initializer_list<UIWidget*>{
             mCancelButton, mHelpButton, mSetButton, mClearButton, mStartupCheck, mTimeCheck, mWarningCheck,
             mMinuteInput, mHourInput, mTimeInput, mMessageInput, mMinuteSlider, mHourSlider})
        if (widget != nullptr)
            widget->AddCallback(this);
    mInputFlags = kInputWhileFocused;
    RefreshInputMode();
    mFocusFollowsPointer = true;
    mShowsCursor = true;
    // The saved values have to be in the members before RefreshControls copies them to the widgets
    // and before Arm works out a delay from them. An alarm still running from an earlier page is
    // kept, because Arm refuses while mArmed is set.
    LoadLayout();
    RefreshControls();
    if (mOnStartup)
        Arm();
    return true;
}

void HUDAlarm::ForgetWidgets()
{
    for (UIWidget* widget : std::initializer_list<UIWidget*>{
             mCancelButton, mHelpButton, mSetButton, mClearButton, mStartupCheck, mTimeCheck, mWarningCheck,
             mMinuteInput, mHourInput, mTimeInput, mMessageInput, mMinuteSlider, mHourSlider})
        if (widget != nullptr)
            widget->RemoveCallback(this);
    mCancelButton = mHelpButton = mSetButton = mClearButton = nullptr;
    mStatusText = mClockText = nullptr;
    mStartupCheck = mTimeCheck = mWarningCheck = nullptr;
    mMinuteInput = mHourInput = mTimeInput = mMessageInput = nullptr;
    mMinuteSlider = mHourSlider = nullptr;
    mAlarmPage = nullptr;
}

void HUDAlarm::Detach()
{
    SaveLayout();
    // This lets go of the widgets only: mArmed and the event pointers are untouched, and OnEvent
    // needs no page to show its dialog.
    ForgetWidgets();
    HUDWindow::Detach();
}

void HUDAlarm::OnFocusChanged(bool focused)
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(focused);
}

EventScheduler* HUDAlarm::GameScheduler()
{
    HUD* hud = GetHUD();
    return hud != nullptr ? hud->GetEventScheduler() : nullptr;
}

std::time_t HUDAlarm::CalendarNow()
{
    Timer* timer = Timer::Instance();
    return timer != nullptr ? static_cast<std::time_t>(timer->GetCalendarTime()) : 0;
}

UIString HUDAlarm::Localize(std::string_view key)
{
    // Falls back from the HUD to the string map and last to the key itself, so without either the
    // text is the key, such as "@AlarmExpired".
    if (HUD* hud = GetHUD())
        return hud->Localize(key);
    VorlaneStringMap* map = VorlaneStringMap::Instance();
    return map != nullptr ? map->LookupString(key) : Widen(key);
}

void HUDAlarm::SetTimeCheck(bool checked)
{
    // Checking in code raises no OnCheckboxSet: the flag follows here.
    mUseTime = checked;
    if (mTimeCheck != nullptr)
        mTimeCheck->SetChecked(checked);
}

void HUDAlarm::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == mCancelButton) {
        Hide();
    } else if (widget == mHelpButton) {
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->ShowHelpTopic("HUDAlarm", true);
    } else if (widget == mSetButton) {
        if (mArmed)
            return;
        mLayoutDirty = true;
        // The widgets are read before Arm because Arm uses the members, and its RefreshControls
        // then writes them back over the widgets. The duration comes from the sliders, so "75" in
        // the minute input, which is refused and does not move its slider, has no effect. The
        // clock time was already parsed when its input changed; only the text is taken here, for
        // saving.
        if (mMinuteSlider != nullptr)
            mMinutes = mMinuteSlider->GetValue();
        if (mHourSlider != nullptr)
            mHours = mHourSlider->GetValue();
        if (mMessageInput != nullptr)
            mMessage = mMessageInput->GetLocalText();
        if (mTimeInput != nullptr)
            mTimeText = mTimeInput->GetLocalText();
        Arm();
    } else if (widget == mClearButton) {
        EventScheduler* scheduler = GameScheduler();
        if (!mArmed || scheduler == nullptr)
            return;
        mArmed = false;
        for (ScheduledEvent** event : {&mExpiryEvent, &mWarn5Event, &mWarn15Event}) {
            scheduler->Cancel(*event);
            *event = nullptr;
        }
        RefreshControls();
    }
}

void HUDAlarm::OnCheckboxSet(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == mTimeCheck)
        mUseTime = mTimeCheck->IsChecked();
    else if (widget == mStartupCheck)
        mOnStartup = mStartupCheck->IsChecked();
    else if (widget == mWarningCheck)
        mWarn = mWarningCheck->IsChecked();
    else
        return;
    // Reached only for the three checkboxes. A new warning setting counts from the next Arm;
    // events already scheduled stay as they are.
    mLayoutDirty = true;
}

void HUDAlarm::OnTextboxChanged(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    int32_t value = 0;
    if (widget == mMinuteInput) {
        SetTimeCheck(false);
        // The slider is moved with false, unlike in RefreshControls. If it reported this change,
        // OnSliderbarChanged would rewrite the input while the player types, turning "07" into
        // "7". Text that is not a valid number leaves the slider where it was.
        if (mMinuteSlider != nullptr && ParseDurationField(mMinuteInput->GetLocalText(), kMaxMinutes, value))
            mMinuteSlider->SetValue(value, false);
    } else if (widget == mHourInput) {
        SetTimeCheck(false);
        if (mHourSlider != nullptr && ParseDurationField(mHourInput->GetLocalText(), kMaxHours, value))
            mHourSlider->SetValue(value, false);
    } else if (widget == mTimeInput) {
        ParseClockTime(mTimeInput->GetLocalText(), mAtHour, mAtMinute);
        SetTimeCheck(true);
    }
}

void HUDAlarm::OnSliderbarChanged(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == mMinuteSlider) {
        if (mMinuteInput != nullptr)
            mMinuteInput->SetLocalText(Widen(std::to_string(mMinuteSlider->GetValue())));
    } else if (widget == mHourSlider) {
        if (mHourInput != nullptr)
            mHourInput->SetLocalText(Widen(std::to_string(mHourSlider->GetValue())));
    } else {
        return;
    }
    // Moving either slider selects the duration, which is why RefreshControls has to restore the
    // flag after setting them.
    SetTimeCheck(false);
}

void HUDAlarm::OnShow(UIWidget* widget)
{
    HUDWindow::OnShow(widget);
    if (widget != mPage || mPage == nullptr)
        return;
    // Puts back the stored values, dropping slider and message edits that were not taken over with
    // Set.
    RefreshControls();
    if (mMessageInput != nullptr)
        mMessageInput->SetFocus();
}

bool HUDAlarm::Arm()
{
    EventScheduler* scheduler = GameScheduler();
    if (mArmed || scheduler == nullptr)
        return false;
    mArmed = true;
    mExpired = false;
    int64_t seconds = (int64_t{mHours} * 60 + mMinutes) * 60;
    if (mUseTime) {
        int32_t hour = 0;
        int32_t minute = 0;
        LocalHourMinute(CalendarNow(), hour, minute);
        int64_t hours = mAtHour - hour;
        int64_t minutes = mAtMinute - minute;
        // Borrows an hour for negative minutes and a day for negative hours, so the result lies
        // between 0:00 and 23:59. At 22:50 with the alarm for 6:30 the differences are -16 and
        // -20, then -17 and 40, then 7 and 40, which is 27600 seconds. The current hour and minute
        // give a delay of 0, while one minute earlier gives 23:59.
        if (minutes < 0) {
            hours -= 1;
            minutes += 60;
        }
        if (hours < 0)
            hours += 24;
        seconds = (hours * 60 + minutes) * 60;
    }
    seconds = std::max<int64_t>(seconds, 0);
    const auto delay = [](int64_t s) {
        // The delay is in milliseconds and 32 bits wide. The cap of 4294967295 is far above the
        // longest duration LoadSettings admits, 99:59 or 359940000 milliseconds.
        return static_cast<uint32_t>(std::min<int64_t>(s * 1000, int64_t{UINT32_MAX}));
    };
    mExpiryEvent = scheduler->Schedule(kExpiryEvent, delay(seconds), 0, 0, nullptr, this);
    if (mWarn) {
        // The warning ids double as the lead in seconds before expiry. The strict comparison keeps
        // the difference positive and skips a warning that would fall at or before the moment of
        // arming.
        if (seconds > kWarnFiveEvent)
            mWarn5Event =
                scheduler->Schedule(kWarnFiveEvent, delay(seconds - kWarnFiveEvent), 0, 0, nullptr, this);
        if (seconds > kWarnFifteenEvent)
            mWarn15Event = scheduler->Schedule(kWarnFifteenEvent, delay(seconds - kWarnFifteenEvent), 0, 0,
                                               nullptr, this);
    }
    RefreshControls();
    return true;
}

void HUDAlarm::ShowDialog(const char* prefixKey)
{
    UIString text = Localize(prefixKey);
    text += mMessage;
    if (HUD* hud = GetHUD())
        hud->ShowOKMessage(text);
}

bool HUDAlarm::OnEvent(uint32_t /*time*/, ScheduledEvent* event)
{
    if (!mArmed || event == nullptr)
        return true;
    switch (event->GetId()) {
    case kExpiryEvent:
        mExpiryEvent = nullptr;
        mExpired = true;
        mArmed = false;
        mExpiredAt = CalendarNow();
        ShowDialog("@AlarmExpired");
        break;
    case kWarnFiveEvent:
        mWarn5Event = nullptr;
        ShowDialog("@AlarmWarningFive");
        break;
    case kWarnFifteenEvent:
        mWarn15Event = nullptr;
        ShowDialog("@AlarmWarningFifteen");
        break;
    default:
        break;
    }
    return true;
}

bool HUDAlarm::LoadSettings(const std::string& section, IniFile& file)
{
    mMinutes = file.ReadInt(section, "minutes", 0);
    if (mMinutes < 0 || mMinutes > kMaxMinutes)
        mMinutes = 0;
    mHours = file.ReadInt(section, "hours", 2);
    // An out-of-range value falls back to the default and not to the nearest limit: 120 hours
    // becomes 2, not 99.
    if (mHours < 0 || mHours > kMaxHours)
        mHours = 2;
    mMessage = Widen(file.ReadString(section, "message", ""));
    if (mMessage.empty())
        mMessage = Localize("@AlarmDefaultMessage");
    mUseTime = file.ReadBool(section, "usetime", false);
    mOnStartup = file.ReadBool(section, "onstartup", false);
    mWarn = file.ReadBool(section, "warning", true);
    const UIString time = Widen(file.ReadString(section, "time", ""));
    // Clock time stays on only if a readable time was stored; with a missing or unreadable one the
    // alarm goes by the duration.
    if (time.empty()) {
        mUseTime = false;
    } else if (ParseClockTime(time, mAtHour, mAtMinute)) {
        mTimeText = time;
        if (mTimeInput != nullptr)
            mTimeInput->SetLocalText(time);
    } else {
        mUseTime = false;
    }
    return true;
}

bool HUDAlarm::SaveSettings(const std::string& section, IniFile& file)
{
    file.WriteInt(section, "minutes", mMinutes);
    file.WriteInt(section, "hours", mHours);
    file.WriteString(section, "message", NarrowOneLine(mMessage));
    file.WriteBool(section, "usetime", mUseTime);
    file.WriteBool(section, "onstartup", mOnStartup);
    file.WriteBool(section, "warning", mWarn);
    if (mUseTime)
        file.WriteString(section, "time", NarrowOneLine(mTimeText));
    return true;
}

void HUDAlarm::Tick(uint32_t /*now*/)
{
    if (mPage != nullptr && mPage->IsVisible())
        RefreshTexts();
}

void HUDAlarm::RefreshTexts()
{
    EventScheduler* scheduler = GameScheduler();
    if (mStatusText != nullptr) {
        std::string clock;
        // Expiry is tested first and stays on show until the next Arm clears it.
        if (mExpired) {
            FormatLocalClockTime(clock, mExpiredAt);
            mStatusText->SetLocalText(FormatTypedText(Localize("@AlarmTextExpired"),
                                                      {TextArgument(Widen(clock))}, kMessageTextUnits));
        } else if (mArmed && scheduler != nullptr) {
            // The remaining time is in milliseconds, and a negative one is shown as 0. The
            // division drops the fraction, so 90500 reads as 90 seconds.
            const int32_t left = std::max(scheduler->TimeRemaining(mExpiryEvent), 0) / 1000;
            FormatDurationSeconds(clock, static_cast<uint32_t>(left));
            mStatusText->SetLocalText(
                FormatTypedText(Localize("@AlarmTextSet"), {TextArgument(Widen(clock))}, kMessageTextUnits));
        } else {
            mStatusText->SetText(u"@AlarmText");
        }
    }
    const std::time_t now = CalendarNow();
    if (mClockText != nullptr) {
        std::string clock;
        FormatLocalClockTime(clock, now);
        mClockText->SetLocalText(Widen(clock));
    }
    // While a duration is in use, the time input previews when the alarm would go off if set now.
    // It reads the sliders, so it follows edits not yet taken over by Set; with clock time on, the
    // player's own text is left alone.
    if (!mUseTime && mTimeInput != nullptr && mMinuteSlider != nullptr && mHourSlider != nullptr) {
        std::string clock;
        FormatLocalClockTime(clock, now + std::time_t{mMinuteSlider->GetValue()} * 60 +
                                        std::time_t{mHourSlider->GetValue()} * 3600);
        mTimeInput->SetLocalText(Widen(clock));
    }
}

void HUDAlarm::RefreshControls()
{
    RefreshTexts();
    if (mMessageInput != nullptr)
        mMessageInput->SetLocalText(mMessage);
    // Setting the sliders below can come back through OnSliderbarChanged, which clears mUseTime.
    // The flag is therefore kept here and put back by SetTimeCheck once the sliders and duration
    // inputs are written; without this, a stored clock time would be switched off by a mere
    // refresh.
    const bool useTime = mUseTime;
    if (mMinuteSlider != nullptr)
        mMinuteSlider->SetValue(mMinutes, true);
    if (mHourSlider != nullptr)
        mHourSlider->SetValue(mHours, true);
    // A slider already at its value raises no change: the inputs are written here as well.
    if (mMinuteInput != nullptr && mMinuteSlider != nullptr)
        mMinuteInput->SetLocalText(Widen(std::to_string(mMinuteSlider->GetValue())));
    if (mHourInput != nullptr && mHourSlider != nullptr)
        mHourInput->SetLocalText(Widen(std::to_string(mHourSlider->GetValue())));
    SetTimeCheck(useTime);
    if (mStartupCheck != nullptr)
        mStartupCheck->SetChecked(mOnStartup);
    if (mWarningCheck != nullptr)
        mWarningCheck->SetChecked(mWarn);
    if (mSetButton != nullptr)
        mSetButton->SetEnabled(!mArmed);
    if (mClearButton != nullptr)
        mClearButton->SetEnabled(mArmed);
}
