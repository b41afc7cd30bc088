// The soul mark form.
#include "vlclient/hud/HUDAddSoulMark.h"

#include "messages/ServiceMessages.h"
#include "ui/core/UIData.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITextbox.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIDropdownbox.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/VorlaneUI.h"

// Takes a typed note and its type from a form and sends them as a soul mark message about a target
// set beforehand. Attach finds the widgets and registers for the buttons, and each showing starts
// with blank text and the item at index 0. OK runs Submit, which reads the widgets and passes the
// message to the world client, then hides the form; the other two buttons only hide it. Keyboard
// capture is taken on show and given back on hide, so the two must stay paired.
HUDAddSoulMark::HUDAddSoulMark()
{
    mInputFlags = kInputWhileFocused | kInputWhileVisible;
    mShowsCursor = true;
    mEscapeCloses = true;
    mFocusFollowsPointer = true;
}

HUDAddSoulMark::~HUDAddSoulMark()
{
    // Detach may have run already; ForgetWidgets nulls the pointers, so a second call finds
    // nothing to unregister.
    ForgetWidgets();
}

bool HUDAddSoulMark::Attach(UIPage* page)
{
    if (page == nullptr || !HUDWindow::Attach(page))
        return false;
    mFormPage = page;
    mOkButton = static_cast<UIButton*>(page->GetObjectFromPath("OkButton", UITypeButton));
    mCancelButton = static_cast<UIButton*>(page->GetObjectFromPath("CancelButton", UITypeButton));
    mCloseButton = static_cast<UIButton*>(page->GetObjectFromPath("CloseButton", UITypeButton));
    for (UIButton* button : {mOkButton, mCancelButton, mCloseButton})
        if (button != nullptr)
            button->AddCallback(this);
    mText = static_cast<UITextbox*>(page->GetObjectFromPath("Text", UITypeTextbox));
    mType = static_cast<UIDropdownbox*>(page->GetObjectFromPath("Type", UITypeDropdownbox));
    mInputFlags = kInputWhileFocused | kInputWhileVisible;
    mShowsCursor = true;
    mEscapeCloses = true;
    mFocusFollowsPointer = true;
    RefreshInputMode();
    return true;
}

void HUDAddSoulMark::ForgetWidgets()
{
    // The buttons hold this form as a callback, so it is unregistered while their pointers are
    // still known.
    for (UIButton* button : {mOkButton, mCancelButton, mCloseButton})
        if (button != nullptr)
            button->RemoveCallback(this);
    mOkButton = mCancelButton = mCloseButton = nullptr;
    mText = nullptr;
    mType = nullptr;
    mFormPage = nullptr;
}

void HUDAddSoulMark::Detach()
{
    SaveLayout();
    ForgetWidgets();
    HUDWindow::Detach();
}

void HUDAddSoulMark::OnInputModeChanged(bool keyboardWanted)
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(keyboardWanted);
}

void HUDAddSoulMark::OnShow(UIWidget* widget)
{
    HUDWindow::OnShow(widget);
    // Only the form's own page counts, so a show reported for another widget does not wipe a
    // half-typed note.
    if (widget != mPage || mPage == nullptr)
        return;
    if (mText != nullptr)
        mText->SetLocalText(UIString());
    if (mType != nullptr)
        mType->SetSelectedItemIndex(0);
    SetFocused(true, false);
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(true);
    if (HUD* hud = GetHUD())
        hud->ShowMouseCursor();
    BringToFront();
}

void HUDAddSoulMark::OnHide(UIWidget* widget)
{
    HUDWindow::OnHide(widget);
    if (widget != mPage || mPage == nullptr)
        return;
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(false);
}

void HUDAddSoulMark::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == mOkButton) {
        Submit();
        Hide();
    } else if (widget == mCancelButton || widget == mCloseButton) {
        Hide();
    }
}

void HUDAddSoulMark::Submit()
{
    int type = 0;
    // The type is 0 without a list, without a selected item, or when the item has no integer
    // "value"; the reset covers a failed read that touched the variable.
    if (mType != nullptr)
        if (UIData* item = mType->GetSelectedData();
            item == nullptr || !item->GetPropertyInteger("value", type))
            type = 0;
    const std::u16string text = mText != nullptr ? std::u16string(mText->GetLocalText()) : std::u16string();
    SoulmarkMessage message;
    // The target is whatever SetTarget last gave; showing the form does not reset it.
    message.SetSubjectId(mTarget);
    message.AddEntry(std::string(), 0, std::u16string(), type, text);
    if (VlComm* comm = GetComm())
        comm->Send(message, true);
}

VlComm* HUDAddSoulMark::GetComm()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetVlComm() : nullptr;
}
