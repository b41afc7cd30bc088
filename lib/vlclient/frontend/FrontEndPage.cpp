// The front-end page controllers' shared page binding.
#include "vlclient/frontend/FrontEndPage.h"

#include "ui/core/UIWidget.h"

#include <algorithm>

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
    if (std::find(m_listened.begin(), m_listened.end(), widget) != m_listened.end())
        return;
    widget->AddCallback(this);
    m_listened.push_back(widget);
}
