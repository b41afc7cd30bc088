// The front-end page controllers' shared page binding.
#include "vlclient/frontend/FrontEndPage.h"

#include "ui/core/UIWidget.h"
#include "ui/widgets/UIButton.h"
#include "vlclient/shell/VorlaneUI.h"

#include <algorithm>

// Ties a controller to one page at a time and records each widget it listens to, so that one call
// undoes all of it. Binding another page and destroying the controller both go through
// ReleasePage. The list holds plain pointers, so the widgets must still exist when the page is
// released.
FrontEndPage::~FrontEndPage()
{
    ReleasePage();
}

void FrontEndPage::BindPage(UIPage* page)
{
    ReleasePage();
    m_page = page;
}

void FrontEndPage::ReleasePage()
{
    for (UIWidget* widget : m_listened)
        widget->RemoveCallback(this);
    m_listened.clear();
    m_page = nullptr;
}

void FrontEndPage::ListenTo(UIWidget* widget)
{
    // A widget is listed once however often it is passed in, so ReleasePage makes one
    // RemoveCallback for the one AddCallback below.
    if (std::find(m_listened.begin(), m_listened.end(), widget) != m_listened.end())
        return;
    widget->AddCallback(this);
    m_listened.push_back(widget);
}

FrontEndPage::BarButtons FrontEndPage::FindBarButtons() const
{
    BarButtons bar;
    bar.next = Find<UIButton>("FrontendBasic.NextButton");
    bar.back = Find<UIButton>("FrontendBasic.BackButton");
    bar.close = Find<UIButton>("FrontendBasic.CloseButton");
    bar.help = Find<UIButton>("FrontendBasic.HelpButton");
    bar.options = Find<UIButton>("FrontendBasic.OptionsButton");
    bar.credits = Find<UIButton>("FrontendBasic.CreditsButton");
    return bar;
}

bool FrontEndPage::PressBarButton(UIWidget* widget, const BarButtons& bar, std::string_view helpTopic)
{
    // The null test comes first because a button the bar lacks is null too and would match a null
    // widget. Next and Back give false and stay with the caller.
    if (widget == nullptr ||
        (widget != bar.close && widget != bar.options && widget != bar.help && widget != bar.credits))
        return false;
    VorlaneUI* ui = VorlaneUI::Get();
    // True means the widget was one of the four, even when no UI exists to act on the press.
    if (ui == nullptr)
        return true;
    if (widget == bar.close)
        ui->ConfirmQuit();
    else if (widget == bar.options)
        ui->OpenOptionsWindow(0, true);
    else if (widget == bar.help)
        ui->ShowHelpTopic(helpTopic, true);
    else
        ui->ShowCredits();
    return true;
}
