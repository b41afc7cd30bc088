// The HUD controller on the shipped HUD markup with a chat window, a radar and an escape menu that record
// what the HUD hands them, a string table of its own, and a fake engine statistics record.
#pragma once

#include "game_engine/core/EngineStatistics.h"
#include "testkit/MemoryFileSource.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDCharacterPane.h"
#include "vlclient/map/HUDRadar.h"
#include "vlclient/social/HUDChat.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hudtest {

using Journal = std::vector<std::string>;

inline std::string Narrow(const UIString& text)
{
    std::string out;
    for (char16_t unit : text)
        out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return out;
}

// Writes one line per call into a journal it shares with the other recorders and the HUD. Their
// lines stand in call order, so a test can check sequences across windows. The journal is held by
// reference and must outlive the chat.
class RecordingChat : public HUDChat {
public:
    explicit RecordingChat(Journal& journal) : mJournal(journal) {}
    void PrintText(const UIString& text) override { mJournal.push_back("chat " + Narrow(text)); }
    void AddKillMessage(const HUD::KillReportParty& killer, const HUD::KillReportParty& weapon,
                        const HUD::KillReportParty& victim) override
    {
        // Gives a line such as "kill A,12,B": the parties by name, the weapon by its class number.
        mJournal.push_back("kill " + Narrow(killer.name) + "," + std::to_string(weapon.objectClass) + "," +
                           Narrow(victim.name));
    }
    void BeginInput(bool withSlash) override { mJournal.push_back(withSlash ? "entry /" : "entry"); }
    void EndInput() override { mJournal.push_back("end entry"); }
    // The pointer's focus opens nothing here: only what the HUD asks for is noted.
    void OnFocusChanged(bool) override {}
    void BeginTell(const UIString& name) override
    {
        // An empty name means answering the last tell, which gets a word of its own in the
        // journal.
        mJournal.push_back(name.empty() ? std::string("reply") : "tell " + Narrow(name));
    }
    void SetLFSChecked(bool on) override { mJournal.push_back("avatar value " + std::to_string(on ? 1 : 0)); }
    void ExecuteCommand(int32_t commandId, const std::vector<UIString>& words) override
    {
        // Notes how many words came along but not the words, so a test of their content needs more
        // than this line.
        mJournal.push_back("command " + std::to_string(commandId) + " words " + std::to_string(words.size()));
    }

private:
    Journal& mJournal;
};

// Notes the field of view and swallows the range keys, so pressing them in a test leaves no line
// and does not change the range.
class RecordingRadar : public HUDRadar {
public:
    explicit RecordingRadar(Journal& journal) : mJournal(journal) {}
    void RangeUp(bool) override {}
    void RangeDown(bool) override {}
    void SetFieldOfView(float fieldOfView) override
    {
        // std::to_string prints six decimals, so 90 is noted as "radar fov 90.000000".
        mJournal.push_back("radar fov " + std::to_string(fieldOfView));
    }
    // Sets the inherited state directly, without going through the radar's own controls.
    void SetMinimizedForTest(bool minimized) { mMinimized = minimized; }

private:
    Journal& mJournal;
};

// Notes slot and fraction, as in "implant 2 0.500000", and ignores the object the progress belongs
// to. As the base is not called, the pane's widgets do not change.
class RecordingCharacterPane : public HUDCharacterPane {
public:
    explicit RecordingCharacterPane(Journal& journal) : mJournal(journal) {}
    void SetImplantProgress(int32_t slot, float fraction, GameObject*) override
    {
        mJournal.push_back("implant " + std::to_string(slot) + " " + std::to_string(fraction));
    }

private:
    Journal& mJournal;
};

// The HUD with the engine's statistics record, its scheduler, clock, sounds, flinches, bound keys, held
// tool and open panes given or recorded by the test.
class TestHUD final : public HUD {
public:
    TestHUD(HUDClasses classes, Journal& journal) : HUD(std::move(classes)), mJournal(journal) {}

    // Handed out as it is, so the HUD sees null statistics until a test points this at a record.
    const EngineStatistics* statistics = nullptr;
    EventScheduler scheduler{0};
    // The HUD's clock stands still until a test changes this value, which keeps time-dependent
    // texts repeatable.
    uint32_t wholeSeconds = 100;
    // Action number to key name. An action without an entry counts as unbound.
    std::map<int32_t, std::string> keyNames;
    bool holdingApplicator = false;
    bool openPane = false;
    float experienceAdjustment = 0.0f;
    // Messages are noted instead of shown.
    bool recordMessages = false;

    bool HasOpenPane() override { return openPane; }
    void ShowNoticeDialog(const char* key, bool quitOnOk) override
    {
        // The key is noted, not its translated text; " quit" is appended when OK would leave the
        // game.
        mJournal.push_back(std::string("notice ") + key + (quitOnOk ? " quit" : ""));
    }
    void ShowTimedMessage(const UIString& text, float fadeSeconds, uint32_t holdMilliseconds) override
    {
        // By default the message really goes to the screen and a test reads it from the widget.
        // With recording on, the journal gets the text and its timing instead, for example
        // "message Busy 0.50 3000".
        if (!recordMessages) {
            HUD::ShowTimedMessage(text, fadeSeconds, holdMilliseconds);
            return;
        }
        // Enough for the largest float with two decimals and a ten-digit number; snprintf would
        // cut anything longer.
        char timing[64];
        std::snprintf(timing, sizeof timing, " %.2f %u", fadeSeconds, holdMilliseconds);
        mJournal.push_back("message " + Narrow(text) + timing);
    }

protected:
    const EngineStatistics* QueryEngineStatistics() override { return statistics; }
    EventScheduler* GetEventScheduler() override { return &scheduler; }
    uint32_t GetWholeSeconds() override { return wholeSeconds; }
    void PlaySound(const char* name) override { mJournal.push_back(std::string("sound ") + name); }
    void Flinch() override { mJournal.push_back("flinch"); }
    bool IsHoldingApplicator() override { return holdingApplicator; }
    float GetExperienceAdjustment(int32_t) override { return experienceAdjustment; }
    bool GetActionKeyName(int32_t action, UIString& name) override
    {
        const auto found = keyNames.find(action);
        // An unbound action returns false and leaves the name as the caller passed it.
        if (found == keyNames.end())
            return false;
        name.assign(found->second.begin(), found->second.end());
        return true;
    }

private:
    Journal& mJournal;
};

// The string table the HUD's tests read: each key with placeholders for the arguments it is given.
inline const char* const kStringTable = "@Zoom=Zoom x%d\n"
                                        "@Busy=Busy\n"
                                        "@Healing=Healing\n"
                                        "@RepairProgress=Repairing\n"
                                        "@LockerInfo=Press %s to open the locker\n"
                                        "@EnableCloak=Press %s to cloak\n"
                                        "@TooFarFromObject=Too far\n"
                                        "@UseTrunk=Press %s to open the %s\n"
                                        "@NoTrunk_Permission=No permission\n"
                                        "@Buggy=Buggy\n"
                                        "@DriverIsLinkDead_Aircraft=The driver of the %s is link-dead\n"
                                        "@RoduveZidozero=Roduve Union\n"
                                        "@CaptureTerminalHackedHUD=%s hacked %s on %s\n"
                                        "@CaptureTerminalHacked=Chat: %s hacked %s on %s\n"
                                        "@CaptureTerminalTimeRemaining=%s: %d min %02d s\n"
                                        "@BuildingEmpireChangeHUD=%1 now belongs to %2\n"
                                        "@FlyingTooFastToLand=Too fast to land at %.0f\n"
                                        "@FlyingAboveFlightCeiling=At %s above the ceiling of %s\n"
                                        "@Award_MaxHealtAdjustment=Health bonus %d%%\n"
                                        "@NoRepairRequired=No repair required\n"
                                        "@NoHealRequired=No heal required\n";

// Prepares the string table, the HUD factory and the front end in that order, then leaves the test
// with a shown HUD and pointers to its recording windows. A derived fixture changes moreClasses or
// table before this SetUp runs.
class HUDHarness : public testkit::FrontEndHarness {
protected:
    void SetUp() override
    {
        FrontEndHarness::SetUp();
        // The table text is taken over here and the map is built from it on the next line, so a
        // later change to table has no effect.
        strings.Add("english.str", table);
        stringMap = std::make_unique<VorlaneStringMap>(strings);
        // This only stores the factory. It runs inside Start, which is why the pointers it sets
        // can be used after that call and not before.
        frontEndParts.makeHud = [this] {
            HUDClasses classes;
            classes.chat = [this](HUD&) {
                auto made = std::make_unique<RecordingChat>(journal);
                // Kept for the tests while the HUD takes ownership. The character pane below needs
                // no such pointer, because it is observed through the journal alone.
                chat = made.get();
                return made;
            };
            classes.radar = [this](HUD&) {
                auto made = std::make_unique<RecordingRadar>(journal);
                radar = made.get();
                return made;
            };
            classes.characterPane = [this](HUD&) {
                auto made = std::make_unique<RecordingCharacterPane>(journal);
                return made;
            };
            // Comes after the three recorders, so a test may replace one of them as well as add
            // windows. It must also come before the classes are moved into the HUD.
            if (moreClasses)
                moreClasses(classes);
            auto made = std::make_unique<TestHUD>(std::move(classes), journal);
            made->SetStringMap(stringMap.get());
            return made;
        };
        Start();
        // The cast holds because the factory above makes nothing but a TestHUD. A null pointer
        // stays null and is caught by the next line.
        hud = static_cast<TestHUD*>(frontEndParts.realHud);
        ASSERT_NE(hud, nullptr);
        ASSERT_NE(hud->GetPage(), nullptr);
        // In the game, as after loading: the front-end pages hide and the HUD shows.
        ASSERT_EQ(ui->FindPopup("hud"), hud->GetPage());
    }
    void TearDown() override
    {
        // The interface goes first, while the string map and the journal still exist. They are
        // members of this class and are destroyed before those of the base, so widgets left in the
        // base would refer to dead objects.
        ui.reset();
        FrontEndHarness::TearDown();
    }

    // Paths are relative to the HUD page, for example "CSNewRequest.Body".
    template <class T = UIWidget> T* Find(const std::string& path) const
    {
        // The type id goes into the lookup, and the static_cast relies on it. Name the widget's
        // type as the template argument when its own methods are needed.
        return static_cast<T*>(ui->FindObject("hud." + path, T::TypeId));
    }
    UIText* Text(const std::string& path) const { return Find<UIText>(path); }
    std::string Shown(const std::string& path) const { return Narrow(Text(path)->GetLocalText()); }

    // Further windows a test's HUD makes, set before SetUp.
    std::function<void(HUDClasses&)> moreClasses;
    // A copy for each fixture, so keys that one test appends do not reach another.
    std::string table = kStringTable;
    // Declared before the map that is built on it, so it is destroyed after the map.
    testkit::MemoryFileSource strings;
    std::unique_ptr<VorlaneStringMap> stringMap;
    // Shared by the chat, the radar, the character pane and the HUD. Opening windows may already
    // add lines, so tests that compare it whole clear it first.
    Journal journal;
    // Not owned; set at the end of SetUp.
    TestHUD* hud = nullptr;
    RecordingChat* chat = nullptr;
    RecordingRadar* radar = nullptr;
};

} // namespace hudtest
