// The offline empire page: the empire to train with, picked on the logo carousel of the online page, its
// logos in a random order; the choice is kept in the offline training state.
#pragma once

#include "vlclient/frontend/EmpireLogoPicker.h"
#include "vlclient/frontend/FrontEndPage.h"
#include "vlclient/frontend/PageHandler.h"

#include <cstdint>

class UIButton;
class UIPage;
class UIWidget;

class SelectEmpireOfflineUI final : public PageHandler, public FrontEndPage {
public:
    SelectEmpireOfflineUI() = default;
    ~SelectEmpireOfflineUI() override;

    // PageHandler.
    void Attach(UIPage* page) override;
    void Detach() override;
    // Steps a turning carousel while the page is visible.
    void Update(uint32_t milliseconds) override;
    // The three logo buttons and both rotate buttons.
    void SetLogoButtonsEnabled(bool enabled) { m_logos.SetButtonsEnabled(enabled); }

    // UIEventCallback.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnShow(UIWidget* widget) override;
    void OnMouseEnter(UIWidget* widget) override;
    void OnMouseLeave(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;

    int32_t GetSelectedEmpire() const { return m_logos.GetSelected(); }
    const EmpireCarousel& GetCarousel() const { return m_logos.GetCarousel(); }
    // The three values the logos were last arranged by (TR, NC, VS), each 0..99.
    const int32_t* GetOrderValues() const { return m_orderValues; }

private:
    void SelectEmpire(int32_t empire);

    BarButtons m_bar;
    EmpireLogoPicker m_logos;
    int32_t m_orderValues[3] = {};
};
