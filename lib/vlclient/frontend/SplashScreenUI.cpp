// The splash page's controller.
#include "vlclient/frontend/SplashScreenUI.h"

#include "ui/core/UIMessage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIImage.h"
#include "vlclient/frontend/UICommands.h"
#include "vlclient/scripting/OfflineTraining.h"
#include "vlclient/shell/VorlaneUI.h"

namespace {

constexpr const char* kLogoNames[] = {"HalvicLogo", "RatingLogo", "VLLogo"};
constexpr const char* kLegalTextNames[] = {"LegalText1", "LegalText2", "LegalText3"};

// The first widget found is shown, the others hidden.
template <class Widget> void ShowFirstOnly(const std::vector<Widget*>& widgets)
{
    for (size_t i = 0; i < widgets.size(); ++i)
        widgets[i]->SetVisible(i == 0);
}

} // namespace

void SplashScreenUI::Attach(UIPage* page)
{
    Detach();
    BindPage(page);
    if (page == nullptr)
        return;
    Listen(page);
    // The root takes every message first: a key or a click anywhere reaches the page through it.
    m_parent = Listen(page->GetParentWidget());
    for (const char* name : kLogoNames)
        if (auto* logo = Find<UIImage>(name))
            m_logos.push_back(logo);
    for (const char* name : kLegalTextNames)
        if (auto* text = Find<UIText>(name))
            m_legalTexts.push_back(text);
    ShowFirstOnly(m_logos);
    ShowFirstOnly(m_legalTexts);
    m_currentLogo = 0;
    m_currentLegalText = 0;
    m_ticks.Restart();
}

void SplashScreenUI::Detach()
{
    ReleasePage();
    m_parent = nullptr;
    m_logos.clear();
    m_legalTexts.clear();
}

void SplashScreenUI::OnShow(UIWidget* widget)
{
    if (widget == nullptr || widget != m_page)
        return;
    m_holdTicks = kHoldTicks;
    m_page->SetOpacity(0.0f);
}

bool SplashScreenUI::OnMessage(UIWidget* /*widget*/, const UIMessage& message)
{
    if (!IsPageVisible())
        return true;
    // Any key skips once: a key going down, or the character a printable key types (such keys send no key
    // messages of their own); a held key's repeats (the input adapter's flag) and its release do not.
    switch (message.type) {
    case UIMessageKeyDown:
    case UIMessageCharacter:
        if (UIMessage::GetAdapterFlag(message) != 0)
            return true;
        Advance();
        return false;
    case UIMessageLeftDown:
    case UIMessageMiddleDown:
    case UIMessageRightDown:
        Advance();
        return false;
    default:
        return true;
    }
}

void SplashScreenUI::Update(uint32_t milliseconds)
{
    m_ticks.Advance(milliseconds, [this] { Tick(); });
}

void SplashScreenUI::Tick()
{
    if (!IsPageVisible())
        return;
    if (m_page->GetOpacity() < 1.0f)
        m_page->SetOpacity(m_page->GetOpacity() + kFadeStep);
    else if (m_holdTicks > 0)
        --m_holdTicks;
    else
        Advance();
}

void SplashScreenUI::Advance()
{
    if (m_currentLogo < m_logos.size())
        m_logos[m_currentLogo++]->SetVisible(false);
    if (m_currentLegalText < m_legalTexts.size())
        m_legalTexts[m_currentLegalText++]->SetVisible(false);
    if (m_currentLogo >= m_logos.size()) {
        Finish();
        return;
    }
    m_holdTicks = kHoldTicks;
    if (m_page != nullptr)
        m_page->SetOpacity(0.0f);
    m_logos[m_currentLogo]->SetVisible(true);
    // The texts step with the logos: logos past the last text have none.
    if (m_currentLegalText < m_legalTexts.size())
        m_legalTexts[m_currentLegalText]->SetVisible(true);
}

void SplashScreenUI::Finish()
{
    // Only the program's offline-training start makes the state and enables it.
    OfflineTraining* training = OfflineTraining::Get();
    if (training != nullptr && training->enabled) {
        VorlaneUI* ui = VorlaneUI::Get();
        if (ui == nullptr)
            return;
        ui->FindPopup("selectempireoffline");
        if (training->firstTime) {
            training->firstTime = false;
            ui->ShowOKDialogNarrow("@OfflineTrainingFirstTimeMessage");
        }
        return;
    }
    UICommands::RunLine("ui_showpage login");
}
