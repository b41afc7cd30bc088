// The empire selection page's controller.
#include "vlclient/frontend/SelectEmpireUI.h"

#include "game_objects/model/GameObjectEvent.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "vlclient/frontend/CreateCharacterUI.h"
#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/frontend/WorldCharacterManagementUI.h"
#include "vlclient/shell/VorlaneUI.h"

#include <string>

namespace {

constexpr int32_t kIncentivesChangedEvent = 1;
constexpr const char* kEmpireTags[3] = {"TR", "NC", "VS"};

template <class Widget> Widget* FindChild(UIPage* page, const std::string& path, int typeId)
{
    return page != nullptr ? static_cast<Widget*>(page->GetObjectFromPath(path, typeId)) : nullptr;
}

UIString Key(const std::string& key)
{
    return UIString(key.begin(), key.end());
}

} // namespace

SelectEmpireUI::~SelectEmpireUI()
{
    Detach();
}

template <class Visit> void SelectEmpireUI::ForEachRegistered(Visit visit)
{
    UIWidget* widgets[] = {m_page,           m_rotateLeftButton, m_rotateRightButton, m_logoButtons[0],
                           m_logoButtons[1], m_logoButtons[2],   m_nextButton,        m_backButton,
                           m_helpButton,     m_optionsButton,    m_closeButton};
    for (UIWidget* widget : widgets)
        if (widget != nullptr)
            visit(widget);
}

void SelectEmpireUI::Attach(UIPage* page)
{
    Detach();
    m_page = page;
    if (page == nullptr)
        return;
    m_nextButton = FindChild<UIButton>(page, "FrontendBasic.NextButton", UITypeButton);
    m_backButton = FindChild<UIButton>(page, "FrontendBasic.BackButton", UITypeButton);
    m_helpButton = FindChild<UIButton>(page, "FrontendBasic.HelpButton", UITypeButton);
    m_optionsButton = FindChild<UIButton>(page, "FrontendBasic.OptionsButton", UITypeButton);
    m_closeButton = FindChild<UIButton>(page, "FrontendBasic.CloseButton", UITypeButton);
    m_descriptionText = FindChild<UIText>(page, "EmpireDescription.EmpireText", UITypeText);
    m_descriptionHeading = FindChild<UIButton>(page, "EmpireDescription.Heading", UITypeButton);
    for (int e = 0; e < 3; ++e) {
        const std::string base = std::string("Logos.") + kEmpireTags[e];
        m_logoPages[e] = FindChild<UIPage>(page, base, UITypePage);
        m_logoButtons[e] = FindChild<UIButton>(page, base + ".Button", UITypeButton);
        m_logoImages[e] = FindChild<UIImage>(page, base + ".Logo", UITypeImage);
        m_glowImages[e] = FindChild<UIImage>(page, base + ".Glow", UITypeImage);
    }
    m_carousel.SetLogoPages(m_logoPages[0], m_logoPages[1], m_logoPages[2]);
    m_rotateLeftButton = FindChild<UIButton>(page, "RotateLeft", UITypeButton);
    m_rotateRightButton = FindChild<UIButton>(page, "RotateRight", UITypeButton);
    m_incentives.Attach(page);
    ForEachRegistered([this](UIWidget* widget) { widget->AddCallback(this); });
    // The heading is a label.
    if (m_descriptionHeading != nullptr)
        m_descriptionHeading->SetEnabled(false);
    UpdateIncentives();
    SelectEmpire(-1);
    OnShow(page);
}

void SelectEmpireUI::Detach()
{
    ForEachRegistered([this](UIWidget* widget) { widget->RemoveCallback(this); });
    if (m_observing) {
        if (VorlaneUI* ui = VorlaneUI::Get(); ui != nullptr && ui->GetObjectServices() != nullptr)
            ui->GetObjectServices()->StopObservingEvent(this, kIncentivesChangedEvent);
        m_observing = false;
    }
    m_page = nullptr;
    m_nextButton = m_backButton = m_helpButton = m_optionsButton = m_closeButton = nullptr;
    m_descriptionText = nullptr;
    m_descriptionHeading = nullptr;
    for (int e = 0; e < 3; ++e) {
        m_logoPages[e] = nullptr;
        m_logoButtons[e] = nullptr;
        m_logoImages[e] = m_glowImages[e] = nullptr;
    }
    m_carousel.SetLogoPages(nullptr, nullptr, nullptr);
    m_rotateLeftButton = m_rotateRightButton = nullptr;
    m_incentives.Detach();
    m_selectedEmpire = -1;
}

void SelectEmpireUI::Update(uint32_t milliseconds)
{
    if (m_page == nullptr || !m_page->IsVisible())
        return;
    if (m_carousel.Tick(milliseconds))
        SetCarouselButtonsEnabled(true);
}

int32_t SelectEmpireUI::LogoOf(UIWidget* widget) const
{
    for (int32_t e = 0; e < 3; ++e)
        if (widget != nullptr && widget == m_logoButtons[e])
            return e;
    return -1;
}

void SelectEmpireUI::SetCarouselButtonsEnabled(bool enabled)
{
    for (UIButton* button :
         {m_logoButtons[0], m_logoButtons[1], m_logoButtons[2], m_rotateLeftButton, m_rotateRightButton})
        if (button != nullptr)
            button->SetEnabled(enabled);
}

void SelectEmpireUI::OnShow(UIWidget* widget)
{
    if (widget == nullptr || widget != m_page)
        return;
    m_carousel.RestartClock();
    UpdateIncentives();
    if (!m_observing) {
        if (VorlaneUI* ui = VorlaneUI::Get(); ui != nullptr && ui->GetObjectServices() != nullptr) {
            ui->GetObjectServices()->StartObservingEvent(this, kIncentivesChangedEvent);
            m_observing = true;
        }
    }
    m_carousel.ArrangeByPopulation(m_incentives.GetPopulationPercent(0), m_incentives.GetPopulationPercent(1),
                                   m_incentives.GetPopulationPercent(2));
    m_carousel.Step();
    SetCarouselButtonsEnabled(true);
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
    const int32_t e = LogoOf(widget);
    if (e >= 0 && m_glowImages[e] != nullptr)
        m_glowImages[e]->SetVisible(true);
}

void SelectEmpireUI::OnMouseLeave(UIWidget* widget)
{
    const int32_t e = LogoOf(widget);
    if (e >= 0 && m_glowImages[e] != nullptr)
        m_glowImages[e]->SetVisible(e == m_selectedEmpire);
}

bool SelectEmpireUI::OnMessage(UIWidget* widget, const UIMessage& message)
{
    const int32_t e = LogoOf(widget);
    if (e >= 0 && message.type == UIMessageLeftDoubleClick) {
        SelectEmpire(e);
        ProceedToCreation();
    }
    return true;
}

void SelectEmpireUI::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    VorlaneUI* ui = VorlaneUI::Get();
    if (widget == m_nextButton) {
        ProceedToCreation();
    } else if (widget == m_backButton) {
        if (ui != nullptr)
            ui->ShowDialog(0x3, u"@CheckDisconnect",
                           "Enabled=false\nParent.Cancel.Enabled=false\nvlcomm_disconnect\nui_hidedialog",
                           nullptr);
    } else if (widget == m_optionsButton) {
        if (ui != nullptr)
            ui->OpenOptionsWindow(0, true);
    } else if (widget == m_closeButton) {
        if (ui != nullptr)
            ui->ConfirmQuit();
    } else if (widget == m_helpButton) {
        if (ui != nullptr)
            ui->ShowHelpTopic("FrontendEmpire", true);
    } else if (widget == m_rotateLeftButton || widget == m_rotateRightButton) {
        const int32_t at = m_carousel.EmpireAt(widget == m_rotateLeftButton ? EmpireCarousel::kBackRight
                                                                            : EmpireCarousel::kBackLeft);
        if (at >= 0 && m_logoButtons[at] != nullptr)
            m_logoButtons[at]->Press();
    } else if (const int32_t e = LogoOf(widget); e >= 0) {
        LogoPressed(e);
    }
}

void SelectEmpireUI::SelectEmpire(int32_t empire)
{
    m_selectedEmpire = empire;
    if (m_nextButton != nullptr)
        m_nextButton->SetEnabled(empire != -1);
    for (int32_t e = 0; e < 3; ++e) {
        if (m_logoImages[e] != nullptr)
            m_logoImages[e]->SetVisible(e != empire);
        if (m_glowImages[e] != nullptr)
            m_glowImages[e]->SetVisible(e == empire);
    }
    const std::string number = std::to_string(empire + 1);
    if (m_descriptionText != nullptr) {
        m_descriptionText->SetText(Key("@Empire" + number + "Description"));
        m_descriptionText->SetScrollLocation({0, 0});
    }
    if (m_descriptionHeading != nullptr)
        m_descriptionHeading->SetText(Key("@Empire" + number));
}

void SelectEmpireUI::LogoPressed(int32_t empire)
{
    if (empire == m_selectedEmpire) {
        SelectEmpire(-1);
        return;
    }
    SelectEmpire(empire);
    if (m_carousel.StartTurnToFront(empire))
        SetCarouselButtonsEnabled(false);
}

void SelectEmpireUI::ProceedToCreation()
{
    VorlaneUI* ui = VorlaneUI::Get();
    if (ui == nullptr)
        return;
    if (WorldCharacterManagementUI* list = ui->GetCharacterManagement())
        list->SetAccountEmpire(m_selectedEmpire);
    ui->FindPopup("CreateCharacter");
    if (CreateCharacterUI* create = ui->GetCreateCharacter())
        create->SetEmpire(m_selectedEmpire);
}
