// The UI controller's dialogs, all pages under the root page's "Dialogs", and its help topics.
#include "vlclient/shell/VorlaneUI.h"

#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "utils/TextConversion.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/frontend/HelpUI.h"
#include "vlclient/hud/HUD.h"

#include <algorithm>

namespace {

// Shows and hides message boxes that are child pages of one container page, and reports which one
// is on top. ShowDialog picks a page by flags, writes its text and button scripts, then hands over
// to ShowDialogByName, which pushes the page set, opens the container and brings the page forward.
// HideDialog reverses this and pops the set. The top dialog is the first visible child of a
// visible container, so child order and visibility are the state these methods share. The keyboard
// capture request is saved on showing and set again once no dialog remains.
constexpr const char* kDialogs = "Dialogs";
constexpr const char* kDefaultScript = "ui_hidedialog";
// Hiding never pops more sets than a frame could have pushed.
constexpr int kMaxPops = 256;

// A property the object lacks counts as false, so pages need to declare only the flags they use.
bool BoolProperty(const UIBaseObject* object, const char* name)
{
    bool value = false;
    return object->GetPropertyBoolean(name, value) && value;
}

} // namespace

// The bits are tested in the order 0x4, 0x2, 0x8, so the earlier one wins: 0x6 gives
// DefaultTextDialog. Bit 0x1 chooses the front-end variant, except that 0x8 ignores it. For
// example, 0x3 gives FrontendOKCancelDialog and 0 gives DefaultOKDialog.
const char* VorlaneUI::DialogNameForFlags(uint32_t flags)
{
    const bool frontEnd = (flags & 0x1) != 0;
    if ((flags & 0x4) != 0)
        return frontEnd ? "FrontendTextDialog" : "DefaultTextDialog";
    if ((flags & 0x2) != 0)
        return frontEnd ? "FrontendOKCancelDialog" : "DefaultOKCancelDialog";
    if ((flags & 0x8) != 0)
        return "FrontendDialog";
    return frontEnd ? "FrontendOKDialog" : "DefaultOKDialog";
}

UIPage* VorlaneUI::GetDialogsPage() const
{
    return m_rootPage != nullptr ? static_cast<UIPage*>(m_rootPage->GetObjectFromPath(kDialogs, UITypePage))
                                 : nullptr;
}

// The properties are written before the page is shown, because ShowDialogByName may duplicate the
// page and the copy has to start with this text and these scripts. Empty text writes nothing and
// leaves the page's present text alone.
bool VorlaneUI::ShowDialog(uint32_t flags, const UIString& text, const char* okScript,
                           const char* cancelScript, std::string* nameOut, UIText** textOut, UIWidget** okOut,
                           UIWidget** cancelOut, UIWidget** inputOut)
{
    if (m_rootPage == nullptr)
        return false;
    const std::string base = std::string(kDialogs) + "." + DialogNameForFlags(flags) + ".";
    // Outside text only ever becomes the dialog's text; the scripts are the callers' constants.
    // A "@" key is looked up here: the page's own pass marks each widget once, so a dialog shown again would
    // otherwise keep the raw key.
    if (!text.empty() && text[0] == u'@') {
        std::string key;
        WideToNarrow(text, key);
        UIString localised;
        VorlaneStringMap::Instance()->LookupInto(key, localised);
        m_rootPage->SetProperty(base + "Text.Text", localised);
    } else if (!text.empty()) {
        m_rootPage->SetProperty(base + "Text.Text", text);
    }
    // Both scripts are written on every call, with null replaced by the hide script, so a button
    // doesn't keep what an earlier caller put on the same page.
    m_rootPage->SetProperty(base + "OK.OnPress",
                            MakeWideString(okScript != nullptr ? okScript : kDefaultScript));
    m_rootPage->SetProperty(base + "Cancel.OnPress",
                            MakeWideString(cancelScript != nullptr ? cancelScript : kDefaultScript));
    const bool shown = ShowDialogByName(DialogNameForFlags(flags));
    // The widgets are fetched only after showing, since a duplicated dialog has its own widgets
    // and not those of the page written to above.
    if (nameOut != nullptr || textOut != nullptr || okOut != nullptr || cancelOut != nullptr ||
        inputOut != nullptr) {
        GetTopDialog(nameOut, textOut, okOut, cancelOut, inputOut);
        if (inputOut != nullptr && *inputOut != nullptr)
            (*inputOut)->SetFocus();
    }
    return shown;
}

// The page set is pushed before the container is opened. On success that push stays for HideDialog
// to pop; on failure it is popped here, so pushes and pops stay paired.
bool VorlaneUI::ShowDialogByName(std::string_view name)
{
    PushPageSet();
    UIPage* dialogs = FindPopup(kDialogs);
    bool shown = false;
    if (dialogs != nullptr) {
        // The loop adds, moves and removes children of the container, so it walks this local list
        // instead.
        UIObjectList children;
        dialogs->GetChildren(children);
        for (UIBaseObject* child : children) {
            auto* dialog = dynamic_cast<UIWidget*>(child);
            if (dialog == nullptr)
                continue;
            if (dialog->IsNamed(name)) {
                // Copies of a template carry its name: only the first page of the name is shown.
                if (shown)
                    continue;
                shown = true;
                UIWidget* target = dialog;
                if (BoolProperty(dialog, "duplicate")) {
                    auto* copy = dynamic_cast<UIWidget*>(dialog->DuplicateObject());
                    if (copy == nullptr || !dialogs->AddChild(copy)) {
                        if (copy != nullptr)
                            copy->Destroy();
                        // Clearing the flag lets a later child of the same name be tried, and
                        // leads to the failure path if there is none.
                        shown = false;
                        continue;
                    }
                    target = copy;
                    // The copy grows by what its text needs beyond the text widget.
                    if (auto* textWidget = dynamic_cast<UIText*>(copy->GetChild("Text"))) {
                        // Text 90 high in a widget 60 high makes the copy 30 higher; text that
                        // fits leaves the height as it is.
                        const int32_t extra = textWidget->GetTextExtent().y - textWidget->GetHeight();
                        if (extra > 0)
                            copy->SetHeight(copy->GetHeight() + extra);
                    }
                }
                dialogs->MoveChild(target, UIMoveToFront);
                if (!target->IsFocused())
                    target->SetFocus();
                target->SetVisible(true);
                m_rootPage->MoveChild(dialogs, UIMoveToFront);
            } else if (BoolProperty(dialog, "forceclosed") && dialog->IsVisible()) {
                // Showing one dialog closes visible ones of other names marked "forceclosed";
                // those also marked "duplicate" are removed from the container, the rest only
                // hidden.
                dialog->SetVisible(false);
                if (BoolProperty(dialog, "duplicate"))
                    dialogs->RemoveChild(dialog);
            }
        }
    }
    if (shown) {
        m_savedCapture = m_keyboardCaptureRequested;
        SetKeyboardCaptured(true);
        return true;
    }
    PopPageSet();
    return false;
}

// Null means the top dialog. One page set is popped even when there was nothing visible to hide.
void VorlaneUI::HideDialog(UIPage* dialog)
{
    if (dialog == nullptr)
        dialog = GetTopDialog();
    UIPage* dialogs = GetDialogsPage();
    if (dialog != nullptr && dialog->IsVisible()) {
        dialog->SetVisible(false);
        if (UIBaseObject* parent = dialog->GetParent()) {
            if (BoolProperty(dialog, "duplicate"))
                parent->RemoveChild(dialog); // a copy: it goes
            else
                parent->MoveChild(dialog, UIMoveToBack);
        }
    }
    PopPageSet();
    // A container still visible with no visible dialog in it means another set must be popped. If
    // a dialog does turn up, it becomes the current one: capture stays on and the saved request is
    // not restored yet.
    for (int pops = 0; dialogs != nullptr && dialogs->IsVisible() && pops < kMaxPops; ++pops) {
        if (GetTopDialog() != nullptr) {
            SetKeyboardCaptured(true);
            return;
        }
        if (m_pageStack.empty()) {
            // No saved set left to return to: the empty container goes away by itself.
            dialogs->SetVisible(false);
            // Render makes every page in m_openPages visible again each frame, so hiding the
            // container without taking it off that list would not last.
            std::erase(m_openPages, dialogs);
            break;
        }
        PopPageSet();
    }
    SetKeyboardCaptured(m_savedCapture);
    if (m_hud != nullptr)
        m_hud->RefreshMouseInput(false);
}

void VorlaneUI::ShowOKDialog(const UIString& text)
{
    if (m_rootPage == nullptr)
        return;
    // ShowDialog skips empty text, so the old message has to be cleared here. The path is the one
    // flags 0 lead to.
    if (text.empty())
        m_rootPage->SetProperty("Dialogs.DefaultOKDialog.Text.Text", text);
    // As every dialog: an "@" key is looked up, and OK closes it whatever script an earlier caller left on
    // the button (the markup gives it none).
    ShowDialog(0, text, nullptr, nullptr);
}

void VorlaneUI::ShowOKDialogNarrow(std::string_view text)
{
    UIString wide;
    NarrowToWide(std::string(text), wide);
    ShowOKDialog(wide);
}

void VorlaneUI::ConfirmQuit()
{
    std::string active;
    // On the splash screen the login popup is opened instead of asking.
    if (GetActivePageName(active) && AsciiEqualsNoCase(active, "SplashScreen")) {
        FindPopup("Login");
        return;
    }
    std::string top;
    if (GetTopDialog(&top) != nullptr && AsciiEqualsNoCase(top, "CheckQuit"))
        return;
    // The OK script disables both buttons before it quits; the null Cancel script just hides the
    // dialog.
    ShowDialog(0x3, u"@CheckQuit", "Enabled = false\nParent.Cancel.Enabled = false\nquit", nullptr);
}

// Each out pointer given is always written, with an empty name or null when there is no top
// dialog. A child that is missing or of another type also gives null, so callers must check each
// widget.
UIPage* VorlaneUI::GetTopDialog(std::string* nameOut, UIText** textOut, UIWidget** okOut,
                                UIWidget** cancelOut, UIWidget** inputOut)
{
    UIPage* dialogs = GetDialogsPage();
    UIPage* top = nullptr;
    if (dialogs != nullptr && dialogs->IsVisible()) {
        UIObjectList children;
        dialogs->GetChildren(children);
        for (UIBaseObject* child : children) {
            auto* page = dynamic_cast<UIPage*>(child);
            if (page != nullptr && page->IsVisible()) {
                top = page;
                break;
            }
        }
    }
    if (nameOut != nullptr)
        *nameOut = top != nullptr ? top->GetName() : std::string();
    if (textOut != nullptr)
        *textOut = top != nullptr ? dynamic_cast<UIText*>(top->GetChild("Text")) : nullptr;
    if (okOut != nullptr)
        *okOut = top != nullptr ? dynamic_cast<UIWidget*>(top->GetChild("OK")) : nullptr;
    if (cancelOut != nullptr)
        *cancelOut = top != nullptr ? dynamic_cast<UIWidget*>(top->GetChild("Cancel")) : nullptr;
    if (inputOut != nullptr)
        *inputOut = top != nullptr ? dynamic_cast<UIWidget*>(top->GetChild("TextInput")) : nullptr;
    return top;
}

// Takes the first visible page directly under the root; name is left untouched when the result is
// false.
bool VorlaneUI::GetActivePageName(std::string& name) const
{
    if (m_rootPage == nullptr)
        return false;
    UIObjectList children;
    m_rootPage->GetChildren(children);
    for (UIBaseObject* child : children) {
        auto* page = dynamic_cast<UIPage*>(child);
        if (page != nullptr && page->IsVisible()) {
            name = page->GetName();
            return true;
        }
    }
    return false;
}

// "DefaultOKDialog" with "Text.Text" gives the path "Dialogs.DefaultOKDialog.Text.Text". Unlike
// ShowDialog, this passes a "@" key on without looking it up.
void VorlaneUI::SetDialogProperty(std::string_view dialog, std::string_view property, const UIString& value)
{
    if (m_rootPage == nullptr)
        return;
    std::string path = std::string(kDialogs) + ".";
    path.append(dialog);
    path += ".";
    path.append(property);
    m_rootPage->SetProperty(path, value);
}

// The cursor is shown even when there is no help object to show the topic.
void VorlaneUI::ShowHelpTopic(std::string_view topic, bool flag)
{
    UIString wide;
    NarrowToWide(std::string(topic), wide);
    if (m_help)
        m_help->ShowTopic(wide, flag);
    if (m_hud != nullptr)
        m_hud->ShowMouseCursor();
}
