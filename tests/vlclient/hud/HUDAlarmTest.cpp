// The alarm window on the shipped HUD markup, on the HUD's scheduler, at calendar times the test sets, read
// as UTC.
#include "HUDHarness.h"

#include "testkit/TempDir.h"
#include "testkit/ui/CapturingUILog.h"
#include "ui/core/UITextbox.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UISliderbar.h"
#include "utils/IniFile.h"
#include "vlclient/hud/HUDAlarm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

namespace hudtest {
namespace {

// 2001-09-09 01:46:40 UTC.
constexpr std::time_t kBase = 1000000000;

// Answers the calendar time from a field, so clock times and the expiry text depend on what the
// test sets. Running the scheduler does not move this time; the two clocks are independent.
class TestAlarm final : public HUDAlarm {
public:
    std::time_t now = kBase;

protected:
    std::time_t CalendarNow() override { return now; }
};

class HUDAlarmTest : public HUDHarness {
protected:
    // The factory and the strings are put in place here because HUDHarness::SetUp builds the HUD
    // from them. The HUD takes ownership of the alarm; the fixture keeps only a plain pointer,
    // valid as long as the HUD lives.
    HUDAlarmTest()
    {
        moreClasses = [this](HUDClasses& classes) {
            classes.alarm = [this](HUD&) {
                auto made = std::make_unique<TestAlarm>();
                alarm = made.get();
                return made;
            };
        };
        table += "@AlarmText=No alarm\n@AlarmTextSet=Left %s\n@AlarmTextExpired=Went off at %s\n"
                 "@AlarmExpired=Alarm!\n@AlarmWarningFive=In five!\n@AlarmWarningFifteen=In fifteen!\n"
                 "@AlarmDefaultMessage=Wake up\n";
    }
    void SetUp() override
    {
        // The old value is copied into a string before setenv, which may invalidate the pointer
        // that getenv returned.
        const char* tz = std::getenv("TZ");
        if (tz != nullptr)
            savedTz = tz;
        setenv("TZ", "UTC", 1);
        tzset();
        HUDHarness::SetUp();
        EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
        ASSERT_NE(alarm, nullptr);
        hud->ShowAlarm();
        ASSERT_TRUE(alarm->IsVisible());
    }
    void TearDown() override
    {
        HUDHarness::TearDown();
        // A variable that was not set before is removed again, since an empty TZ is not the same
        // as none. The tzset call makes the C library take up the restored zone.
        if (savedTz)
            setenv("TZ", savedTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // The due times of the alarm's pending events, by id, from the scheduler's now.
    std::map<int32_t, int32_t> Pending() const
    {
        std::map<int32_t, int32_t> due;
        // Id 0 is the expiry; 300 and 900 are the warnings, named by their seconds before it. The
        // times are in milliseconds, and a map holds one entry per id.
        for (const ScheduledEvent* event : alarm->GetPendingEvents())
            due[event->GetId()] = hud->scheduler.TimeRemaining(event);
        return due;
    }
    void SetSliders(int32_t hours, int32_t minutes)
    {
        Find<UISliderbar>("Alarm.HourSlider")->SetValue(hours, true);
        Find<UISliderbar>("Alarm.MinSlider")->SetValue(minutes, true);
    }
    // An edit of the box by the player: its new text and its change event.
    void Edit(const char* box, const char* text)
    {
        // The text is widened byte by byte, so it must be ASCII. The handler is called directly,
        // after the text is set, because it reads the box.
        auto* widget = Find<UITextbox>(std::string("Alarm.") + box);
        widget->SetLocalText(UIString(text, text + std::strlen(text)));
        alarm->OnTextboxChanged(widget);
    }
    void TypeTime(const char* text) { Edit("TimeInput", text); }
    // The text of the newest OK dialog, in front of the HUD's pages; empty when none shows.
    std::string FrontDialog() const
    {
        UIObjectList children;
        hud->GetPage()->GetChildren(children);
        auto* front = static_cast<UIPage*>(children.front());
        auto* text = static_cast<UIText*>(front->GetObjectFromPath("Text", UITypeText));
        return front->IsVisible() && text != nullptr ? Narrow(text->GetLocalText()) : "";
    }
    void Press(const char* button) { Find<UIButton>(std::string("Alarm.") + button)->Press(); }
    bool Checked(const char* box) const { return Find<UICheckbox>(std::string("Alarm.") + box)->IsChecked(); }

    testkit::CapturingUILog log;
    std::optional<std::string> savedTz;
    TestAlarm* alarm = nullptr;
};

// No settings were stored, so the values are the defaults, and the message comes from the string
// table.
TEST_F(HUDAlarmTest, AFirstLoadHasTwoHoursTheDefaultMessageAndWarnings)
{
    EXPECT_EQ(alarm->GetHours(), 2);
    EXPECT_EQ(alarm->GetMinutes(), 0);
    EXPECT_EQ(Narrow(alarm->GetMessage()), "Wake up");
    EXPECT_EQ(Find<UISliderbar>("Alarm.HourSlider")->GetValue(), 2);
    EXPECT_EQ(Narrow(Find<UITextbox>("Alarm.TextInput")->GetLocalText()), "Wake up");
    EXPECT_TRUE(Checked("WarningCheck"));
    EXPECT_FALSE(Checked("TimeCheck"));
    EXPECT_FALSE(alarm->IsArmed());
}

// A warning is scheduled only when the duration is longer than its lead. Ten minutes give an
// expiry at 600000 ms and a warning at 600000 - 300000 = 300000, while exactly five minutes give
// no warning. The longest setting, 99:59, is 5999 minutes or 359940000 ms.
TEST_F(HUDAlarmTest, DurationsScheduleTheExpiryAndTheWarningsThatFit)
{
    struct Case {
        int32_t hours;
        int32_t minutes;
        std::map<int32_t, int32_t> pending;
    };
    for (const Case& c : {Case{0, 20, {{0, 1200000}, {300, 900000}, {900, 300000}}},
                          Case{0, 10, {{0, 600000}, {300, 300000}}}, Case{0, 5, {{0, 300000}}},
                          Case{99, 59, {{0, 359940000}, {300, 359640000}, {900, 359040000}}}}) {
        SCOPED_TRACE(c.minutes);
        SetSliders(c.hours, c.minutes);
        Press("Set");
        ASSERT_TRUE(alarm->IsArmed());
        EXPECT_EQ(Pending(), c.pending);
        // Set is disabled while the alarm is armed, so each case has to clear it before the next
        // can press Set.
        EXPECT_FALSE(Find<UIButton>("Alarm.Set")->IsEnabled());
        Press("Clear");
        EXPECT_FALSE(alarm->IsArmed());
        EXPECT_TRUE(Pending().empty());
        EXPECT_TRUE(Find<UIButton>("Alarm.Set")->IsEnabled());
    }
}

TEST_F(HUDAlarmTest, ClockTimesGoOffAtTheirNextOccurrence)
{
    // 23:50:30 UTC.
    alarm->now = kBase - (kBase % 86400) + 23 * 3600 + 50 * 60 + 30;
    // Whole minutes are counted and the 30 seconds of the current time dropped: 23:50 to 0:10 is
    // 20 minutes. The current minute itself is due at once, and the minute before it comes round
    // in 23 h 59 min.
    struct Case {
        const char* typed;
        int32_t expiry;
    };
    for (const Case& c :
         {Case{"0:10", 20 * 60000}, Case{"23:50", 0}, Case{"23:49", (23 * 60 + 59) * 60000}}) {
        SCOPED_TRACE(c.typed);
        TypeTime(c.typed);
        EXPECT_TRUE(Checked("TimeCheck"));
        EXPECT_TRUE(alarm->UsesTime());
        Press("Set");
        EXPECT_EQ(Pending().at(0), c.expiry);
        Press("Clear");
    }
    // Out-of-range parts are not taken.
    TypeTime("24:60");
    // The last accepted entry, 23:49, is still in force.
    EXPECT_EQ(alarm->GetAtHour(), 23);
    EXPECT_EQ(alarm->GetAtMinute(), 49);

    // At once: it goes off on the next scheduler run with the message.
    TypeTime("23:50");
    Press("Set");
    // One millisecond past the present is enough to run an event with no time remaining.
    hud->scheduler.RunUntil(hud->scheduler.GetCurrentTime() + 1);
    EXPECT_TRUE(alarm->IsExpired());
    EXPECT_FALSE(alarm->IsArmed());
    EXPECT_EQ(FrontDialog(), "Alarm!Wake up");
    alarm->RefreshTexts();
    // The seconds come from the calendar time, which the test has not moved since setting it.
    EXPECT_EQ(Shown("Alarm.Text"), "Went off at 23:50:30");
}

TEST_F(HUDAlarmTest, TypingATimeChecksTheBoxAndASliderUnchecksIt)
{
    TypeTime("7:15");
    EXPECT_TRUE(Checked("TimeCheck"));
    Find<UISliderbar>("Alarm.MinSlider")->SetValue(30, true);
    EXPECT_FALSE(Checked("TimeCheck"));
    EXPECT_FALSE(alarm->UsesTime());
    EXPECT_EQ(Narrow(Find<UITextbox>("Alarm.MinuteInput")->GetLocalText()), "30");
    // Typing a duration moves its slider quietly; a value out of range does not.
    Edit("HourInput", "25");
    EXPECT_EQ(Find<UISliderbar>("Alarm.HourSlider")->GetValue(), 25);
    // One value below the range, one above its top of 99 and one that is no number; the accepted
    // 25 stays each time.
    for (const char* text : {"-3", "100", "x"}) {
        Edit("HourInput", text);
        EXPECT_EQ(Find<UISliderbar>("Alarm.HourSlider")->GetValue(), 25) << text;
    }
}

// RunUntil takes an absolute time in milliseconds, so each step is an offset from the start. With
// the expiry at 60 minutes, the warnings fall due at 45 and 55, and the extra millisecond takes
// the run just past them. The alarm is still armed at the end because the hour is not up.
TEST_F(HUDAlarmTest, TheStatusShowsTheTimeLeftAndTheWarningsComeFirst)
{
    SetSliders(1, 0);
    Press("Set");
    alarm->RefreshTexts();
    EXPECT_EQ(Shown("Alarm.Text"), "Left 1:00:00");
    const uint32_t start = hud->scheduler.GetCurrentTime();
    hud->scheduler.RunUntil(start + 30000);
    // The hours part is left out once less than an hour remains.
    alarm->RefreshTexts();
    EXPECT_EQ(Shown("Alarm.Text"), "Left 59:30");
    hud->scheduler.RunUntil(start + 45 * 60000 + 1);
    EXPECT_EQ(FrontDialog(), "In fifteen!Wake up");
    hud->scheduler.RunUntil(start + 55 * 60000 + 1);
    EXPECT_EQ(FrontDialog(), "In five!Wake up");
    EXPECT_TRUE(alarm->IsArmed());
}

TEST_F(HUDAlarmTest, SettingsRoundTripThroughTheLayoutFile)
{
    SetSliders(3, 45);
    Find<UITextbox>("Alarm.TextInput")->SetLocalText(u"Feed\nthe cat");
    Find<UICheckbox>("Alarm.StartupCheck")->Toggle(true);
    // This box starts checked, so the toggle turns the warnings off.
    Find<UICheckbox>("Alarm.WarningCheck")->Toggle(true);
    // The time is typed after the sliders are set, because moving a slider would switch back to
    // the duration.
    TypeTime("6:05");
    Press("Set");
    testkit::TempDir folder;
    IniFile file(folder.File("layout.ini"));
    alarm->WriteLayout(file);
    // The line break is written as a space, which keeps the message on one line of the file.
    EXPECT_EQ(file.ReadString("Alarm", "message", ""), "Feed the cat");
    EXPECT_EQ(file.ReadString("Alarm", "time", ""), "6:05");

    TestAlarm second;
    second.LoadSettings("Alarm", file);
    EXPECT_EQ(second.GetHours(), 3);
    EXPECT_EQ(second.GetMinutes(), 45);
    EXPECT_EQ(Narrow(second.GetMessage()), "Feed the cat");
    EXPECT_TRUE(second.UsesTime());
    EXPECT_EQ(second.GetAtHour(), 6);
    EXPECT_EQ(second.GetAtMinute(), 5);
    EXPECT_TRUE(second.ArmsOnStartup());
    EXPECT_FALSE(second.WarnsBefore());

    // A time that does not read falls back to the duration; values out of range take their defaults.
    file.WriteString("Alarm", "time", "soon");
    // 100 is one above the highest hour, and -1 one below the lowest minute.
    file.WriteInt("Alarm", "hours", 100);
    file.WriteInt("Alarm", "minutes", -1);
    TestAlarm third;
    third.LoadSettings("Alarm", file);
    EXPECT_FALSE(third.UsesTime());
    EXPECT_EQ(third.GetHours(), 2);
    EXPECT_EQ(third.GetMinutes(), 0);
}

} // namespace
} // namespace hudtest
