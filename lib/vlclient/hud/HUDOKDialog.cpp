// The HUD's message dialog.
#include "vlclient/hud/HUDOKDialog.h"

#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/hud/HUD.h"

// Runs a one-use message dialog and keeps a count, shared by all dialogs, of those on screen.
// Attach finds the widgets and registers for their presses, OnShow adds the dialog to the count,
// and a press runs the callback and then hides the dialog. OnHide takes it off the count, moves
// the page and gives the dialog back to the HUD. Each dialog remembers whether it was counted, so
// repeated shows, hides and teardowns leave the total right.
int32_t HUDOKDialog::sShown = 0;

HUDOKDialog::HUDOKDialog()
{
    mShowsCursor = true;
}

HUDOKDialog::~HUDOKDialog()
{
    SaveLayout();
    // Harmless after a Detach: the widget pointers are null by then and the dialog is no longer
    // counted.
    ForgetWidgets();
    Uncount();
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
    mShowsCursor = true;
    LoadLayout();
    return true;
}

void HUDOKDialog::Detach()
{
    SaveLayout();
    ForgetWidgets();
    Uncount();
    HUDWindow::Detach();
}

// A dialog that goes away while shown is no longer counted among the shown ones.
void HUDOKDialog::Uncount()
{
    if (mCounted)
        --sShown;
    mCounted = false;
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

void HUDOKDialog::SetTextKey(std::string_view key)
{
    if (mText == nullptr)
        return;
    mText->SetLocalText(VorlaneStringMap::Instance()->Lookup(key));
    // Measured after the new text is set. A text 60 high in a widget 40 high gives 20 extra, which
    // the page grows by too; one that fits changes no size.
    const UIPoint extent = mText->GetTextExtent();
    const int32_t extra = extent.y - mText->GetHeight();
    if (extra <= 0)
        return;
    mText->SetMinimumSize(extent);
    if (mPage != nullptr)
        mPage->SetHeight(mPage->GetHeight() + extra);
}

void HUDOKDialog::OnShow(UIWidget* widget)
{
    HUDWindow::OnShow(widget);
    // Events of other widgets, and a second show without a hide, do not count again.
    if (widget == mPage && mPage != nullptr && !mCounted) {
        ++sShown;
        mCounted = true;
    }
}

void HUDOKDialog::OnHide(UIWidget* widget)
{
    HUDWindow::OnHide(widget);
    if (widget != mPage || mPage == nullptr)
        return;
    // Read before Uncount, so it includes this dialog: with 3 shown the step is 5 * (3 - 1) = 10,
    // and the last one does not move.
    const int32_t shown = sShown;
    Uncount();
    // Steps aside from the dialogs still shown; a move that is not the user's is not saved.
    const int32_t step = 5 * (shown - 1);
    mPage->SetLocation(mPage->GetLocation() + UIPoint{step, step});
    mLayoutDirty = false;
    // Comes last: after this the dialog is the HUD's to delete, and nothing here touches it.
    if (HUD* hud = GetHUD())
        hud->ReleaseDialog(this);
}

void HUDOKDialog::OnButtonPressed(UIWidget* widget)
{
    // A null widget would otherwise match a button the page does not have, as that pointer is null
    // too.
    if (mPage == nullptr || widget == nullptr)
        return;
    if (widget == mCancelButton) {
        if (mCancelCallback != nullptr)
            mCancelCallback(this);
        Hide();
    } else if (widget == mOKButton) {
        if (mOKCallback != nullptr)
            mOKCallback(this);
        Hide();
    }
}
