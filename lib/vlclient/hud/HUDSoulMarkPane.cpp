// The soul mark pane.
#include "vlclient/hud/HUDSoulMarkPane.h"

#include "messages/ServiceMessages.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIButton.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDAddSoulMark.h"
#include "vlclient/shell/VorlaneUI.h"

#include <string>

namespace {

void AppendNarrow(UIString& out, std::string_view text)
{
    // Each byte becomes one UTF-16 unit, with no UTF-8 decoding. The cast keeps bytes above 127
    // from being sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
    for (char c : text)
        out.push_back(static_cast<unsigned char>(c));
}

} // namespace

HUDSoulMarkPane::HUDSoulMarkPane()
{
    mEscapeCloses = true;
    mInputFlags = kInputWhileFocused | kInputWhileVisible;
    mShowsCursor = true;
}

HUDSoulMarkPane::~HUDSoulMarkPane()
{
    ForgetWidgets();
}

bool HUDSoulMarkPane::Attach(UIPage* page)
{
    if (!HUDWindow::Attach(page))
        return false;
    if (page == nullptr)
        return true;
    mSoulMarkPage = page;
    mSoulText = static_cast<UIText*>(page->GetObjectFromPath("text", UITypeText));
    mCloseButton = static_cast<UIButton*>(page->GetObjectFromPath("CloseButton", UITypeButton));
    mOKButton = static_cast<UIButton*>(page->GetObjectFromPath("OKButton", UITypeButton));
    mAddButton = static_cast<UIButton*>(page->GetObjectFromPath("AddButton", UITypeButton));
    for (UIButton* button : {mCloseButton, mOKButton, mAddButton})
        if (button != nullptr)
            button->AddCallback(this);
    mEscapeCloses = true;
    mInputFlags = kInputWhileFocused | kInputWhileVisible;
    // Called after mInputFlags is assigned, so that the mode is worked out from the new flags.
    RefreshInputMode();
    mShowsCursor = true;
    return true;
}

// Can be called repeatedly: the pointers are null after the first call, so the destructor finds
// nothing to do after a Detach.
void HUDSoulMarkPane::ForgetWidgets()
{
    for (UIButton* button : {mCloseButton, mOKButton, mAddButton})
        if (button != nullptr)
            button->RemoveCallback(this);
    mCloseButton = mOKButton = mAddButton = nullptr;
    mSoulText = nullptr;
    mSoulMarkPage = nullptr;
}

void HUDSoulMarkPane::Detach()
{
    HUDWindow::Detach();
    ForgetWidgets();
}

void HUDSoulMarkPane::ShowSoulMarks(const SoulmarkMessage& message)
{
    // Without the text widget the message is dropped whole: the pane is not shown and the
    // character id keeps its earlier value.
    if (mSoulText == nullptr)
        return;
    mCharacterId = message.GetSubjectId();
    HUD* hud = GetHUD();
    // Asks the HUD first, then the string map, and with neither falls back to the key itself, so
    // the text shows "@sm_h" rather than a gap.
    const auto Localized = [hud](std::string_view key) {
        if (hud != nullptr)
            return hud->Localize(key);
        VorlaneStringMap* map = VorlaneStringMap::Instance();
        return map != nullptr ? map->LookupString(key) : UIString(key.begin(), key.end());
    };
    // A rule of 71 dashes with its line end, put before each entry.
    const UIString separator = UIString(71, u'-') + u"\n";
    UIString text = Localized("@sm_h");
    text += u' ';
    AppendNarrow(text, std::to_string(mCharacterId));
    for (size_t index = 0; index < message.GetEntryCount(); ++index) {
        SoulmarkMessage::Entry entry;
        // An entry that cannot be read ends the list; those already added are still shown.
        if (!message.GetEntry(index, entry))
            break;
        text += u'\n';
        text += separator;
        text += Localized("@sm_t");
        text += u'\t';
        AppendNarrow(text, entry.timeText);
        text += u'\n';
        text += Localized("@sm_a");
        text += u'\t';
        text += entry.author;
        text += u" (";
        AppendNarrow(text, std::to_string(entry.authorId));
        text += u")\n";
        text += Localized("@sm_p");
        text += u'\t';
        switch (entry.kind) {
        case 1:
            text += Localized("@sm_pn");
            break;
        case 2:
            text += Localized("@sm_pv");
            break;
        case 3:
            text += Localized("@sm_pp");
            break;
        default:
            text += u"??? (";
            AppendNarrow(text, std::to_string(entry.kind));
            text += u')';
            break;
        }
        text += u"\n\n";
        text += entry.text;
    }
    // This tests the message's count, not what was read: if the first of several entries fails,
    // only the heading appears, without the "none" line.
    if (message.GetEntryCount() == 0) {
        text += separator;
        text += Localized("@sm_n");
    }
    mSoulText->SetMaxLines(-1);
    // Outside text is shown as it is: never read as a string-table key.
    mSoulText->SetLocalText(text);
    // The text widget is reused from message to message, so it is scrolled back to the top for the
    // new text.
    mSoulText->SetScrollLocation(UIPoint{0, 0});
    // The pane is shown last, when its text and character id are already in place.
    SetVisible(true);
}

void HUDSoulMarkPane::OnShow(UIWidget* widget)
{
    HUDWindow::OnShow(widget);
    // Events of other widgets are ignored; the second test covers a null widget arriving while no
    // page is bound, when the two would compare equal.
    if (widget != mPage || mPage == nullptr)
        return;
    SetFocused(true, false);
    // The keyboard captured here is given back in OnHide; the two calls must stay paired, or the
    // keyboard would stay captured after the pane has gone.
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(true);
    if (HUD* hud = GetHUD())
        hud->ShowMouseCursor();
    BringToFront();
}

void HUDSoulMarkPane::OnHide(UIWidget* widget)
{
    HUDWindow::OnHide(widget);
    if (widget != mPage || mPage == nullptr)
        return;
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(false);
    if (HUD* hud = GetHUD())
        hud->RefreshMouseInput(false);
}

void HUDSoulMarkPane::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == mAddButton) {
        HUD* hud = GetHUD();
        // The cast is unchecked: whatever the HUD returns here must be a HUDAddSoulMark. Without a
        // HUD or a form the press does nothing.
        if (auto* form = hud != nullptr ? static_cast<HUDAddSoulMark*>(hud->GetAddSoulMark()) : nullptr) {
            // The target is set before the form is shown, so it opens for the character of the
            // last message; before any message the id is 0.
            form->SetTarget(mCharacterId);
            form->SetVisible(true);
        }
    } else if (widget == mCloseButton || widget == mOKButton) {
        Hide();
    }
}
