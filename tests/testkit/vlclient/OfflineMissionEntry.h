// The player's way from the offline front end into a mission in the headless program, one frame at a time:
// the splash page clicked, the NC empire picked and Next, the mission's button and Next; an OK dialog on the
// way is answered. Clicks are a second apart, as a player's would be.
#pragma once

#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIWidget.h"

#include <cstdint>
#include <string>
#include <utility>

namespace testkit {

class OfflineMissionEntry {
public:
    // Readies the client for the offline program with its own game controller, on the training map, with a
    // first lesson whose script only waits, so that the soldier stays in the world while a test acts (the
    // shipped one moves on with the player, and its end takes him away). False when the files could not be
    // written.
    static bool PrepareWaitingLesson(HeadlessClient& client)
    {
        if (!client.RewriteStartupFile("training_moving.txt", "$begin welcome\n$wait 60000\n$end\n") ||
            !client.WriteTrainingMap())
            return false;
        client.realGame = true;
        client.commandLine = "-off -headless";
        return true;
    }

    // The path of the mission's button on the mission page ("selectmissionoffline.Mission0.Button").
    explicit OfflineMissionEntry(std::string missionButton) : m_missionButton(std::move(missionButton)) {}

    // This frame's step at the clock's time now; false when the frame went to an OK dialog.
    bool Step(uint64_t now)
    {
        const bool mayClick = now >= m_lastClickAt + 1000;
        const UIWidget* dialog = HeadlessClient::Widget("Dialogs.DefaultOKDialog");
        if (dialog != nullptr && dialog->IsVisible()) {
            if (mayClick) {
                HeadlessClient::Click("Dialogs.DefaultOKDialog.OK");
                m_lastClickAt = now;
            }
            return false;
        }
        const std::string page = HeadlessClient::ActivePage();
        if (page == "SplashScreen")
            HeadlessClient::Click("SplashScreen");
        if (mayClick && page == "selectempireoffline") {
            HeadlessClient::Click(m_empirePicked ? "selectempireoffline.FrontendBasic.NextButton"
                                                 : "selectempireoffline.Logos.NC.Button");
            m_empirePicked = true;
            m_lastClickAt = now;
        }
        if (mayClick && page == "selectmissionoffline" && !m_started) {
            HeadlessClient::Click(m_missionPicked ? "selectmissionoffline.FrontendBasic.NextButton"
                                                  : m_missionButton.c_str());
            m_started = m_missionPicked;
            m_missionPicked = true;
            m_lastClickAt = now;
        }
        return true;
    }
    // Next has been clicked on the mission page.
    bool Started() const { return m_started; }

private:
    std::string m_missionButton;
    uint64_t m_lastClickAt = 0;
    bool m_empirePicked = false;
    bool m_missionPicked = false;
    bool m_started = false;
};

} // namespace testkit
