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
#include "vlclient/map/HUDRadar.h"
#include "vlclient/social/HUDChat.h"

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

class RecordingChat : public HUDChat {
public:
    explicit RecordingChat(Journal& journal) : mJournal(journal) {}
    void PrintText(const UIString& text) override { mJournal.push_back("chat " + Narrow(text)); }
    void PrintKillMessage(const HUD::KillReportParty& killer, const HUD::KillReportParty& weapon,
                          const HUD::KillReportParty& victim) override
    {
        mJournal.push_back("kill " + Narrow(killer.name) + "," + std::to_string(weapon.objectClass) + "," +
                           Narrow(victim.name));
    }
    void BeginEntry(bool withSlash) override { mJournal.push_back(withSlash ? "entry /" : "entry"); }
    void BeginReply() override { mJournal.push_back("reply"); }
    void EndEntry() override { mJournal.push_back("end entry"); }
    void SetAvatarValue(int32_t value) override
    {
        mJournal.push_back("avatar value " + std::to_string(value));
    }

private:
    Journal& mJournal;
};

class RecordingRadar : public HUDRadar {
public:
    explicit RecordingRadar(Journal& journal) : mJournal(journal) {}
    void RangeUp(bool) override {}
    void RangeDown(bool) override {}
    void SetFieldOfView(float fieldOfView) override
    {
        mJournal.push_back("radar fov " + std::to_string(fieldOfView));
    }
    void SetMinimizedForTest(bool minimized) { mMinimized = minimized; }

private:
    Journal& mJournal;
};

// The HUD with the engine's statistics record given by the test.
class TestHUD final : public HUD {
public:
    using HUD::HUD;
    const EngineStatistics* statistics = nullptr;

protected:
    const EngineStatistics* QueryEngineStatistics() override { return statistics; }
};

// The string table the HUD's tests read: each key with placeholders for the arguments it is given.
inline const char* const kStringTable = "@Zoom=Zoom x%d\n"
                                        "@Busy=Busy\n"
                                        "@Healing=Healing\n"
                                        "@RepairProgress=Repairing\n";

class HUDHarness : public testkit::FrontEndHarness {
protected:
    void SetUp() override
    {
        FrontEndHarness::SetUp();
        strings.Add("english.str", table);
        stringMap = std::make_unique<VorlaneStringMap>(strings);
        frontEndParts.makeHud = [this] {
            HUDClasses classes;
            classes.chat = [this](HUD&) {
                auto made = std::make_unique<RecordingChat>(journal);
                chat = made.get();
                return made;
            };
            classes.radar = [this](HUD&) {
                auto made = std::make_unique<RecordingRadar>(journal);
                radar = made.get();
                return made;
            };
            auto made = std::make_unique<TestHUD>(std::move(classes));
            made->SetStringMap(stringMap.get());
            return made;
        };
        Start();
        hud = static_cast<TestHUD*>(frontEndParts.realHud);
        ASSERT_NE(hud, nullptr);
        ASSERT_NE(hud->GetPage(), nullptr);
        hud->GetPage()->SetVisible(true);
    }
    void TearDown() override
    {
        ui.reset();
        FrontEndHarness::TearDown();
    }

    template <class T = UIWidget> T* Find(const std::string& path) const
    {
        return static_cast<T*>(ui->FindObject("hud." + path, T::TypeId));
    }
    UIText* Text(const std::string& path) const { return Find<UIText>(path); }
    std::string Shown(const std::string& path) const { return Narrow(Text(path)->GetLocalText()); }

    std::string table = kStringTable;
    testkit::MemoryFileSource strings;
    std::unique_ptr<VorlaneStringMap> stringMap;
    Journal journal;
    TestHUD* hud = nullptr;
    RecordingChat* chat = nullptr;
    RecordingRadar* radar = nullptr;
};

} // namespace hudtest
