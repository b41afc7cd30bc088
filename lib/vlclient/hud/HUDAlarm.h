// The HUD's alarm clock: goes off after a duration or at a clock time of the day with the player's message,
// optionally warning 15 and 5 minutes before, on the game's event scheduler; its settings live in the
// window's section of the layout file and it can arm itself whenever the HUD is made.
#pragma once

#include "utils/EventScheduler.h"
#include "utils/UIString.h"
#include "vlclient/hud/HUDWindow.h"

#include <cstdint>
#include <ctime>
#include <string>

class UIButton;
class UICheckbox;
class UISliderbar;
class UIText;
class UITextbox;

class HUDAlarm : public HUDWindow, public EventOwner {
public:
    // The events, by the seconds before expiry at which they fire.
    static constexpr int32_t kExpiryEvent = 0;
    static constexpr int32_t kWarnFiveEvent = 300;
    static constexpr int32_t kWarnFifteenEvent = 900;

    HUDAlarm();
    ~HUDAlarm() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    bool LoadSettings(const std::string& section, IniFile& file) override;
    bool SaveSettings(const std::string& section, IniFile& file) override;
    void OnFocusChanged(bool focused) override;
    void OnShow(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnCheckboxSet(UIWidget* widget) override;
    void OnSliderbarChanged(UIWidget* widget) override;
    void OnTextboxChanged(UIWidget* widget) override;
    bool OnEvent(uint32_t time, ScheduledEvent* event) override;

    // The HUD's periodic tick (the timer's milliseconds): the texts follow while the window shows.
    virtual void Tick(uint32_t now);
    // Sets the alarm from the settings; false when one is set or there is no scheduler.
    bool Arm();
    void RefreshTexts();
    void RefreshControls();

    bool IsArmed() const { return mArmed; }
    bool IsExpired() const { return mExpired; }
    bool UsesTime() const { return mUseTime; }
    bool WarnsBefore() const { return mWarn; }
    bool ArmsOnStartup() const { return mOnStartup; }
    int32_t GetHours() const { return mHours; }
    int32_t GetMinutes() const { return mMinutes; }
    int32_t GetAtHour() const { return mAtHour; }
    int32_t GetAtMinute() const { return mAtMinute; }
    const UIString& GetMessage() const { return mMessage; }

    // Reads "h:m" as a clock time (0..23, 0..59): each part that reads and is in range is stored, and the
    // result says whether both were.
    static bool ParseClockTime(const UIString& text, int32_t& hour, int32_t& minute);

protected:
    // The game's scheduler (the HUD's) and the calendar time in seconds (the timer's).
    virtual EventScheduler* GameScheduler();
    virtual std::time_t CalendarNow();

private:
    void SetTimeCheck(bool checked);
    void ShowDialog(const char* prefixKey);
    UIString Localize(std::string_view key);
    void ForgetWidgets();

    UIPage* mAlarmPage = nullptr;
    UIButton* mCancelButton = nullptr;
    UIButton* mHelpButton = nullptr;
    UIButton* mSetButton = nullptr;
    UIButton* mClearButton = nullptr;
    UIText* mStatusText = nullptr;
    UIText* mClockText = nullptr;
    UICheckbox* mStartupCheck = nullptr;
    UICheckbox* mTimeCheck = nullptr;
    UICheckbox* mWarningCheck = nullptr;
    UITextbox* mMinuteInput = nullptr;
    UITextbox* mHourInput = nullptr;
    UITextbox* mTimeInput = nullptr;
    UITextbox* mMessageInput = nullptr;
    UISliderbar* mMinuteSlider = nullptr;
    UISliderbar* mHourSlider = nullptr;

    bool mArmed = false;
    ScheduledEvent* mExpiryEvent = nullptr;
    ScheduledEvent* mWarn15Event = nullptr;
    ScheduledEvent* mWarn5Event = nullptr;
    bool mExpired = false;
    std::time_t mExpiredAt = 0;
    bool mUseTime = false;
    bool mOnStartup = false;
    bool mWarn = false;
    UIString mMessage;
    UIString mTimeText;
    int32_t mMinutes = 0;
    int32_t mHours = 0;
    int32_t mAtMinute = 0;
    int32_t mAtHour = 0;
};
