// The UI controller over recording fakes, a small engine and the root page's markup, for the controller's
// tests: a fresh UI manager, timer and log devices per test, and the client settings it changes put back.
#pragma once

#include "testkit/FakeTimerClock.h"
#include "testkit/TestEngine.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/vlclient/FakeVorlaneUIParts.h"
#include "ui/core/UIPage.h"
#include "utils/DatabaseManager.h"
#include "utils/LogDeviceManager.h"
#include "utils/StandardLogDevices.h"
#include "utils/Timer.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/scripting/OfflineTraining.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/shell/Win32Keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace testkit {

class VorlaneUIFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Log files go to the test's folder, never to the user's.
        FileLogDevice::SetFolder(engine.directory.Path());
        engine->SetScreenWidth(800.0f);
        engine->SetScreenHeight(600.0f);
        Timer::Destroy();
        Timer::SetInstanceClock(&clock);
        // Services other tests gave the singletons are gone by now.
        UserOptions::Destroy();
        UserOptions::SetInstanceServices({});
        KeyMapManager::Destroy();
        KeyMapManager::SetInstanceServices({});
        ClientOptions& options = ClientOptions::Global();
        m_saved[0] = options.clientFlags;
        m_saved[1] = options.displayFlags;
        m_saved[2] = options.featureFlags;
        options.clientFlags = 0;
        options.displayFlags = 0;
        options.CommandLineWorldName.clear();
        options.CommandLineCharacterName.clear();
    }

    void TearDown() override
    {
        ui.reset();
        // The offline training state the offline pages made when they attached goes with them, as the program
        // ends it with its UI controller: a later run would otherwise find it with its commands registered on
        // no console, or on one that has ended, and read no mission list.
        OfflineTraining::Destroy();
        // The string table and the file database the controller made on first use go too.
        VorlaneStringMap::Destroy();
        DatabaseManager::Destroy();
        // The option store and the key maps go with the services this test gave them, which go with it.
        UserOptions::Destroy();
        UserOptions::SetInstanceServices({});
        KeyMapManager::Destroy();
        KeyMapManager::SetInstanceServices({});
        Win32Keyboard::Destroy();
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
        LogDeviceManager::DestroyInstance();
        FileLogDevice::SetFolder("");
        ClientOptions& options = ClientOptions::Global();
        options.clientFlags = m_saved[0];
        options.displayFlags = m_saved[1];
        options.featureFlags = m_saved[2];
        options.CommandLineWorldName.clear();
        options.CommandLineCharacterName.clear();
    }

    VorlaneUI& Make()
    {
        ui = std::make_unique<VorlaneUI>(false, parts);
        return *ui;
    }

    UIPage* Page(const char* path) const { return static_cast<UIPage*>(ui->FindObject(path, UITypePage)); }

    // The open pages' names, oldest first.
    std::vector<std::string> OpenPages() const
    {
        std::vector<std::string> names;
        for (const UIPage* page : ui->GetOpenPages())
            names.push_back(page->GetName());
        return names;
    }

    std::string Property(const char* path) const
    {
        std::string value;
        if (ui->GetRootPage() != nullptr)
            ui->GetRootPage()->GetPropertyNarrow(path, value);
        return value;
    }

    // The journal lines written since the mark.
    std::vector<std::string> JournalSince(size_t mark) const
    {
        return {parts.journal.begin() + static_cast<std::ptrdiff_t>(std::min(mark, parts.journal.size())),
                parts.journal.end()};
    }

    // Moves the fake clock on; the timer's milliseconds follow at the next update.
    void Advance(int64_t milliseconds) { clock.ticks += milliseconds; }

    FreshUIManager freshUI;
    // A few pooled textures and materials, so that the pages can also be drawn on a GL device.
    TestEngine engine{nullptr, &TestEngine::kSmallPools};
    FakeTimerClock clock;
    FakeVorlaneUIParts parts;
    std::unique_ptr<VorlaneUI> ui;

private:
    uint32_t m_saved[3] = {};
};

} // namespace testkit
