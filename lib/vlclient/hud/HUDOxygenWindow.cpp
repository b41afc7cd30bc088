// The oxygen windows.
#include "vlclient/hud/HUDOxygenWindow.h"

#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIProgressbar.h"
#include "vlclient/hud/HUD.h"

// Shows an oxygen level as a captioned bar; the widget paths and the text key come from the
// constructor, so one class can serve pages that name their widgets differently. Attach uses them
// to find the widgets and sets the caption once, if there is a HUD to look it up. SetBarFraction
// then passes the level on as it is, without clamping.
HUDOxygenWindow::HUDOxygenWindow(const char* textPath, const char* barPath, const char* textKey)
    : mTextPath(textPath), mBarPath(barPath), mTextKey(textKey)
{
}

HUDOxygenWindow::~HUDOxygenWindow()
{
    SaveLayout();
}

bool HUDOxygenWindow::Attach(UIPage* page)
{
    if (page == nullptr)
        return true;
    HUDWindow::Attach(page);
    page->SetProperty("WantsInput", u"false");
    mOxygenText = static_cast<UIText*>(page->GetObjectFromPath(mTextPath, UITypeText));
    mOxygenBar = static_cast<UIProgressbar*>(page->GetObjectFromPath(mBarPath, UITypeProgressbar));
    if (mOxygenText != nullptr)
        if (HUD* hud = GetHUD())
            mOxygenText->SetLocalText(hud->Localize(mTextKey));
    LoadLayout();
    return true;
}

void HUDOxygenWindow::Detach()
{
    SaveLayout();
    // Cleared so that a later SetBarFraction does nothing instead of reaching into a page that was
    // let go.
    mOxygenText = nullptr;
    mOxygenBar = nullptr;
    HUDWindow::Detach();
}

void HUDOxygenWindow::SetBarFraction(float fraction)
{
    if (mOxygenBar != nullptr)
        mOxygenBar->SetProgress(fraction);
}
