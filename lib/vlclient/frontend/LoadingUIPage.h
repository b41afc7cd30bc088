// The loading page: drives the world's phased map load every frame, lists each new status text in a log,
// shows the progress in a bar and the map's picture behind them, and hides itself once the load is done.
#pragma once

#include "vlclient/frontend/FrontEndPage.h"
#include "vlclient/frontend/LoadingUI.h"
#include "vlclient/frontend/PageTickClock.h"

#include <cstdint>
#include <string>

class UIImage;
class UIProgressbar;
class UIText;

class LoadingUIPage final : public LoadingUI, public FrontEndPage {
public:
    LoadingUIPage() = default;

    // PageHandler.
    void Attach(UIPage* page) override;
    void Detach() override;
    // One step of the world's map load, then the page's ticks up to now.
    void Update(uint32_t milliseconds) override;

    // LoadingUI.
    void BeginLoad(std::string_view mapName) override;
    void FinishLoad() override;

    // UIEventCallback.
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;

    bool IsLoadFinished() const { return m_loadFinished; }

private:
    void ShowStatus(const char* status, int32_t percent);
    void Tick();

    UIImage* m_mapImage = nullptr;
    UIPage* m_statusGroup = nullptr;
    UIText* m_statusLog = nullptr;
    UIProgressbar* m_progressBar = nullptr;
    std::string m_lastStatus;
    PageTickClock m_ticks;
    bool m_loadFinished = false;
};
