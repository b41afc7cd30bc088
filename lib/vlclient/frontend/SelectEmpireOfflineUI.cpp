// The offline empire page's controller.
#include "vlclient/frontend/SelectEmpireOfflineUI.h"

#include "platform/sys/Rand.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIButton.h"
#include "utils/Timer.h"
#include "vlclient/scripting/OfflineTraining.h"
#include "vlclient/shell/VorlaneUI.h"

// Runs the page on which an empire is picked for offline training. Attach binds the page and its
// buttons, clears the choice and arranges the logos; after that, widget callbacks drive the logo
// picker and Update steps it while the page is visible. Changes of choice go through SelectEmpire,
// which keeps the picker, the next button and the training state in step.
SelectEmpireOfflineUI::~SelectEmpireOfflineUI()
{
    Detach();
}

void SelectEmpireOfflineUI::Attach(UIPage* page)
{
    Detach();
    BindPage(page);
    if (page == nullptr)
        return;
    // The bar buttons must be found before SelectEmpire runs, since it disables the next button
    // while nothing is chosen.
    m_bar = FindBarButtons();
    m_logos.Attach(page, this);
    ListenAll(page, m_bar.next, m_bar.credits, m_bar.help, m_bar.options, m_bar.close);
    SelectEmpire(-1);
    OnShow(page);
}

void SelectEmpireOfflineUI::Detach()
{
    ReleasePage();
    m_bar = {};
    m_logos.Detach(this);
}

void SelectEmpireOfflineUI::Update(uint32_t milliseconds)
{
    if (IsPageVisible())
        m_logos.Tick(milliseconds);
}

void SelectEmpireOfflineUI::OnShow(UIWidget* widget)
{
    if (widget == nullptr || widget != m_page)
        return;
    // A new order each show, from a sequence of the page's own seeded with the time, so the process-wide one
    // is left alone.
    Timer* timer = Timer::Instance();
    // Without a timer the seed is 0, and the order is then the same at each show.
    uint32_t state = timer != nullptr ? timer->GetMilliseconds() : 0;
    for (int32_t& value : m_orderValues)
        value = platform::NextRand(state) % 100;
    m_logos.Arrange(m_orderValues[0], m_orderValues[1], m_orderValues[2]);
}

void SelectEmpireOfflineUI::OnMouseEnter(UIWidget* widget)
{
    m_logos.OnMouseEnter(widget);
}

void SelectEmpireOfflineUI::OnMouseLeave(UIWidget* widget)
{
    m_logos.OnMouseLeave(widget);
}

bool SelectEmpireOfflineUI::OnMessage(UIWidget* widget, const UIMessage& message)
{
    const int32_t e = m_logos.LogoOf(widget);
    if (e >= 0 && message.type == UIMessageLeftDoubleClick) {
        // Choosing first enables the next button, so a double click goes on through the same
        // button as a single click followed by next.
        SelectEmpire(e);
        if (m_bar.next != nullptr)
            m_bar.next->Press();
    }
    return true;
}

void SelectEmpireOfflineUI::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr || PressBarButton(widget, m_bar, "FrontendEmpire"))
        return;
    VorlaneUI* ui = VorlaneUI::Get();
    if (widget == m_bar.next) {
        if (ui != nullptr)
            ui->FindPopup("selectmissionoffline");
    } else if (!m_logos.Rotate(widget)) {
        if (const int32_t e = m_logos.LogoOf(widget); e >= 0) {
            // The picker decides what a press selects, so the result is read back from it and not
            // taken from the logo's index.
            m_logos.Press(e);
            SelectEmpire(m_logos.GetSelected());
        }
    }
}

void SelectEmpireOfflineUI::SelectEmpire(int32_t empire)
{
    m_logos.Select(empire);
    if (m_bar.next != nullptr)
        m_bar.next->SetEnabled(empire != -1);
    // Written on each change, also with -1 from Attach, so a choice from an earlier visit does not
    // linger.
    OfflineTraining::Create()->empire = empire;
}
