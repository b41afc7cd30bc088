// A pane's hold on the shared default dialog.
#include "vlclient/terminals/DialogBinding.h"

#include "ui/core/UIPage.h"
#include "ui/core/UIWidget.h"
#include "vlclient/shell/VorlaneUI.h"

#include <algorithm>
#include <vector>

namespace {

// The bindings that hold a dialog now: a dialog serves one pane at a time.
std::vector<DialogBinding*>& Bindings()
{
    static std::vector<DialogBinding*> bindings;
    return bindings;
}

} // namespace

DialogBinding::~DialogBinding()
{
    Unbind();
}

bool DialogBinding::Show(uint32_t flags, const UIString& text)
{
    Unbind();
    VorlaneUI* ui = VorlaneUI::Get();
    if (ui == nullptr)
        return false;
    UIWidget* ok = nullptr;
    UIWidget* cancel = nullptr;
    UIWidget* input = nullptr;
    if (!ui->ShowDialog(flags, text, nullptr, nullptr, nullptr, nullptr, &ok, &cancel, &input))
        return false;
    Bind(ui->GetTopDialog(), ok, cancel, input);
    return IsBound();
}

void DialogBinding::Bind(UIPage* dialog, UIWidget* ok, UIWidget* cancel, UIWidget* input)
{
    Unbind();
    if (dialog == nullptr || !dialog->IsVisible())
        return;
    // The pane that held the dialog before lets go of it.
    const std::vector<DialogBinding*> holders = Bindings();
    for (DialogBinding* holder : holders)
        if (holder->mDialog == dialog)
            holder->Unbind();
    Bindings().push_back(this);
    mDialog = dialog;
    mOK = ok;
    mCancel = cancel;
    mInput = input;
    // The widgets are held so that a dialog removed from the tree while bound is still there to let go of.
    mDialog->Attach(nullptr);
    mDialog->AddCallback(this);
    for (UIWidget* widget : {mOK, mCancel, mInput}) {
        if (widget != nullptr) {
            widget->Attach(nullptr);
            widget->AddCallback(mPane);
        }
    }
}

void DialogBinding::Unbind()
{
    if (mDialog == nullptr)
        return;
    for (UIWidget* widget : {mOK, mCancel, mInput}) {
        if (widget != nullptr) {
            widget->RemoveCallback(mPane);
            widget->Detach(nullptr);
        }
    }
    mDialog->RemoveCallback(this);
    std::erase(Bindings(), this);
    UIPage* dialog = mDialog;
    mDialog = nullptr;
    mOK = mCancel = mInput = nullptr;
    dialog->Detach(nullptr);
}

void DialogBinding::OnHide(UIWidget* widget)
{
    if (widget != nullptr && widget == mDialog)
        Unbind();
}
