// The empire selection page: the three empire logos on their carousel (the least populated in front), each
// empire's description, incentives and population share, and the way on to character creation.
#pragma once

#include "game_objects/model/GameObjectObserver.h"
#include "vlclient/frontend/EmpireIncentiveDisplay.h"
#include "vlclient/frontend/EmpireLogoPicker.h"
#include "vlclient/frontend/FrontEndPage.h"
#include "vlclient/frontend/PageHandler.h"

#include <cstdint>

class UIButton;
class UIPage;
class UIWidget;

class SelectEmpireUI final : public PageHandler, public FrontEndPage, public GameObjectObserver {
public:
    SelectEmpireUI() = default;
    ~SelectEmpireUI() override;

    // PageHandler.
    void Attach(UIPage* page) override;
    void Detach() override;
    // Steps a turning carousel while the page is visible.
    void Update(uint32_t milliseconds) override;

    // UIEventCallback.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnMouseEnter(UIWidget* widget) override;
    void OnMouseLeave(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;

    // GameObjectObserver: event 1, new empire incentives.
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    int32_t GetSelectedEmpire() const { return m_logos.GetSelected(); }
    const EmpireCarousel& GetCarousel() const { return m_logos.GetCarousel(); }
    const EmpireIncentiveDisplay& GetIncentives() const { return m_incentives; }

private:
    void SelectEmpire(int32_t empire);
    void ProceedToCreation();
    void UpdateIncentives();

    BarButtons m_bar;
    EmpireLogoPicker m_logos;
    EmpireIncentiveDisplay m_incentives;
    bool m_observing = false;
};
