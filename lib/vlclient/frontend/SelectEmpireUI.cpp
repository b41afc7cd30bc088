// The empire selection page's controller.
#include "vlclient/frontend/SelectEmpireUI.h"

#include "game_objects/model/GameObjectEvent.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIButton.h"
#include "vlclient/frontend/CreateCharacterUI.h"
#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/frontend/WorldCharacterManagementUI.h"
#include "vlclient/shell/VorlaneUI.h"

namespace {

// Runs the page on which an online player picks an empire before creating a character. Showing the
// page refreshes the incentives, starts observing their change event and arranges the logos by
// population; hiding or detaching it stops the observing. A double click on a logo or the next
// button leads to ProceedToCreation, which passes the choice to the character list and the
// creation page. The m_observing flag pairs each start of observing with one stop.
constexpr int32_t kIncentivesChangedEvent = 1;

} // namespace

SelectEmpireUI::~SelectEmpireUI()
{
    Detach();
}

void SelectEmpireUI::Attach(UIPage* page)
{
    Detach();
    BindPage(page);
    if (page == nullptr)
        return;
    // The next button must be known before SelectEmpire clears the choice, or it would not be
    // disabled along with it.
    m_bar = FindBarButtons();
    m_logos.Attach(page, this);
    m_incentives.Attach(page);
    ListenAll(page, m_bar.next, m_bar.back, m_bar.help, m_bar.options, m_bar.close);
    UpdateIncentives();
    SelectEmpire(-1);
    // Called directly so that the logos are arranged and the observing starts at once, without
    // waiting for another show event.
    OnShow(page);
}

void SelectEmpireUI::Detach()
{
    ReleasePage();
    if (m_observing) {
        if (VorlaneUI* ui = VorlaneUI::Get(); ui != nullptr && ui->GetObjectServices() != nullptr)
            ui->GetObjectServices()->StopObservingEvent(this, kIncentivesChangedEvent);
        // Cleared even when the services are already gone, so a later show can start observing
        // again.
        m_observing = false;
    }
    m_bar = {};
    m_logos.Detach(this);
    m_incentives.Detach();
}

void SelectEmpireUI::Update(uint32_t milliseconds)
{
    if (IsPageVisible())
        m_logos.Tick(milliseconds);
}

void SelectEmpireUI::OnShow(UIWidget* widget)
{
    if (widget == nullptr || widget != m_page)
        return;
    // Must come before Arrange, which works from the percentages refreshed here.
    UpdateIncentives();
    // A repeated show does not register twice. If the services are not there yet, the flag stays
    // false and the next show tries again.
    if (!m_observing) {
        if (VorlaneUI* ui = VorlaneUI::Get(); ui != nullptr && ui->GetObjectServices() != nullptr) {
            ui->GetObjectServices()->StartObservingEvent(this, kIncentivesChangedEvent);
            m_observing = true;
        }
    }
    // The least populated empire stands in front.
    m_logos.Arrange(m_incentives.GetPopulationPercent(0), m_incentives.GetPopulationPercent(1),
                    m_incentives.GetPopulationPercent(2));
}

void SelectEmpireUI::OnHide(UIWidget* widget)
{
    if (widget == nullptr || widget != m_page || !m_observing)
        return;
    if (VorlaneUI* ui = VorlaneUI::Get(); ui != nullptr && ui->GetObjectServices() != nullptr)
        ui->GetObjectServices()->StopObservingEvent(this, kIncentivesChangedEvent);
    m_observing = false;
}

void SelectEmpireUI::NotifyObjectChanged(const GameObjectEvent& event)
{
    // Only the displayed figures follow the event; the logos keep their places until the next
    // show.
    if (event.id == kIncentivesChangedEvent)
        UpdateIncentives();
}

void SelectEmpireUI::UpdateIncentives()
{
    VorlaneUI* ui = VorlaneUI::Get();
    // The selection page shows shares above a hundred percent as they are.
    m_incentives.Update(ui != nullptr ? ui->GetGame() : nullptr, false);
}

void SelectEmpireUI::OnMouseEnter(UIWidget* widget)
{
    m_logos.OnMouseEnter(widget);
}

void SelectEmpireUI::OnMouseLeave(UIWidget* widget)
{
    m_logos.OnMouseLeave(widget);
}

bool SelectEmpireUI::OnMessage(UIWidget* widget, const UIMessage& message)
{
    const int32_t e = m_logos.LogoOf(widget);
    if (e >= 0 && message.type == UIMessageLeftDoubleClick) {
        // The selection must come first, because ProceedToCreation reads the empire back from the
        // picker.
        SelectEmpire(e);
        ProceedToCreation();
    }
    return true;
}

void SelectEmpireUI::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr || PressBarButton(widget, m_bar, "FrontendEmpire"))
        return;
    VorlaneUI* ui = VorlaneUI::Get();
    if (widget == m_bar.next) {
        ProceedToCreation();
    } else if (widget == m_bar.back) {
        // Back does not disconnect by itself: it opens a dialog, and the disconnect command
        // travels in the text handed to that dialog, after the lines that disable its buttons and
        // before the one that hides it.
        if (ui != nullptr)
            ui->ShowDialog(0x3, u"@CheckDisconnect",
                           "Enabled=false\nParent.Cancel.Enabled=false\nvlcomm_disconnect\nui_hidedialog",
                           nullptr);
    } else if (!m_logos.Rotate(widget)) {
        if (const int32_t e = m_logos.LogoOf(widget); e >= 0) {
            m_logos.Press(e);
            // Press has already changed the picker's selection, so only the next button has to
            // follow; it is enabled for any selection but -1.
            if (m_bar.next != nullptr)
                m_bar.next->SetEnabled(m_logos.GetSelected() != -1);
        }
    }
}

void SelectEmpireUI::SelectEmpire(int32_t empire)
{
    m_logos.Select(empire);
    if (m_bar.next != nullptr)
        m_bar.next->SetEnabled(empire != -1);
}

void SelectEmpireUI::ProceedToCreation()
{
    VorlaneUI* ui = VorlaneUI::Get();
    if (ui == nullptr)
        return;
    // An empire is chosen by now: the next button is disabled at -1, and a double click selects
    // its logo first.
    const int32_t empire = m_logos.GetSelected();
    if (WorldCharacterManagementUI* list = ui->GetCharacterManagement())
        list->SetAccountEmpire(empire);
    // The popup is opened before the creation controller is asked for, since a page's controller
    // may not exist until its page is first shown.
    ui->FindPopup("CreateCharacter");
    if (CreateCharacterUI* create = ui->GetCreateCharacter())
        create->SetEmpire(empire);
}
