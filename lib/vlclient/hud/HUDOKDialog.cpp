// The HUD's message dialog.
#include "vlclient/hud/HUDOKDialog.h"

#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "vlclient/hud/HUD.h"

HUDOKDialog::HUDOKDialog()
{
    mShowsCursor = true;
}

HUDOKDialog::~HUDOKDialog()
{
    ForgetWidgets();
}

bool HUDOKDialog::Attach(UIPage* page)
{
    if (page == nullptr)
        return true;
    HUDWindow::Attach(page);
    mOKButton = static_cast<UIButton*>(page->GetObjectFromPath("OKButton", UITypeButton));
    mCancelButton = static_cast<UIButton*>(page->GetObjectFromPath("CancelButton", UITypeButton));
    mText = static_cast<UIText*>(page->GetObjectFromPath("Text", UITypeText));
    if (mOKButton != nullptr)
        mOKButton->AddCallback(this);
    if (mCancelButton != nullptr)
        mCancelButton->AddCallback(this);
    return true;
}

void HUDOKDialog::Detach()
{
    ForgetWidgets();
    HUDWindow::Detach();
}

void HUDOKDialog::ForgetWidgets()
{
    if (mOKButton != nullptr)
        mOKButton->RemoveCallback(this);
    if (mCancelButton != nullptr)
        mCancelButton->RemoveCallback(this);
    mOKButton = nullptr;
    mCancelButton = nullptr;
    mText = nullptr;
}

void HUDOKDialog::OnHide(UIWidget* widget)
{
    HUDWindow::OnHide(widget);
    if (widget != mPage || mPage == nullptr)
        return;
    if (HUD* hud = GetHUD())
        hud->ReleaseDialog(this);
}

void HUDOKDialog::OnButtonPressed(UIWidget* widget)
{
    if (mPage != nullptr && widget != nullptr && (widget == mOKButton || widget == mCancelButton))
        Hide();
}
