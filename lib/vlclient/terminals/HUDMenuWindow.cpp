// The base of the HUD's popup menu windows.
#include "vlclient/terminals/HUDMenuWindow.h"

#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/widgets/UIPopupMenu.h"

#include <string>

// Turns the children of a template page into popup-menu rows and brings a mouse selection and a
// typed accelerator letter to the same OnMenuChoice call. BuildMenu records each indexed row's
// MenuIndex, both on the row and under its letter in the accelerator map; the two input paths
// later read the index from those places. The menu, source and map given to SetMenu are borrowed,
// and ReleaseMenu drops them on Detach and again on destruction, which does nothing the second
// time.
const UIString HUDMenuWindow::kAcceleratorColor = u"\\#00F2C9";
const UIString HUDMenuWindow::kTextColor = u"\\#FFFFFF";

namespace {

constexpr int32_t kNoIndex = -1;

int32_t MenuIndexOf(const UIBaseObject& row)
{
    int index = kNoIndex;
    // A row without the property and a row that stores -1 both count as having no index.
    if (!row.GetPropertyInteger("MenuIndex", index))
        return kNoIndex;
    return index;
}

} // namespace

HUDMenuWindow::~HUDMenuWindow()
{
    ReleaseMenu();
}

void HUDMenuWindow::SetMenu(UIPopupMenu* menu, UIDataSource* source, Accelerators* accelerators)
{
    mMenu = menu;
    mSource = source;
    mAccelerators = accelerators;
    if (mMenu != nullptr) {
        mMenu->SetDataSource(source);
        mMenu->AddCallback(this);
    }
}

void HUDMenuWindow::BuildMenu(const UIBaseObject* templatePage, UIDataSource* source,
                              Accelerators* accelerators)
{
    if (templatePage == nullptr || source == nullptr)
        return;
    UIObjectList children;
    templatePage->GetChildren(children);
    for (UIBaseObject* child : children) {
        UIBaseObject* row = child->NewInstance();
        if (row == nullptr)
            continue;
        row->CopyPropertiesFrom(*child);
        const int32_t menuIndex = MenuIndexOf(*row);
        UIString text;
        if (menuIndex != kNoIndex && row->GetProperty("Text", text)) {
            UIString shown;
            UIManager::Instance().LocalizeString(text, shown);
            const size_t amp = shown.find(u'&');
            // A final "&" marks no letter and stays as it is.
            if (amp != UIString::npos && amp + 1 < shown.size()) {
                char16_t letter = shown[amp + 1];
                if (letter >= u'A' && letter <= u'Z')
                    letter = static_cast<char16_t>(letter - u'A' + u'a');
                if (accelerators != nullptr)
                    (*accelerators)[letter] = menuIndex;
                // The insert comes before the replace because the longer colour code would shift
                // the letter away from amp + 2. "E&xit" has amp 1: the text colour goes in at 3,
                // then the "&" becomes the accelerator colour, so only the x is coloured.
                shown.insert(amp + 2, kTextColor);
                shown.replace(amp, 1, kAcceleratorColor);
            }
            row->SetProperty("Text", shown);
            const std::string digits = std::to_string(menuIndex);
            row->SetProperty("MenuIndex", UIString(digits.begin(), digits.end()));
        }
        source->AddChild(row);
    }
}

bool HUDMenuWindow::Attach(UIPage* page)
{
    mShowsCursor = true;
    return HUDWindow::Attach(page);
}

void HUDMenuWindow::ReleaseMenu()
{
    if (mMenu != nullptr) {
        mMenu->SetDataSource(nullptr);
        mMenu->RemoveCallback(this);
    }
    mMenu = nullptr;
    mSource = nullptr;
    mAccelerators = nullptr;
}

void HUDMenuWindow::Detach()
{
    ReleaseMenu();
    HUDWindow::Detach();
}

void HUDMenuWindow::OnPopupMenuItemSelected(UIWidget* widget)
{
    if (widget == nullptr || widget != mMenu || mSource == nullptr)
        return;
    // The selected index is a position among the rows, not a menu index; rows without a MenuIndex
    // take up positions too, so the choice has to be read from the row.
    UIData* row = mSource->GetDataAt(mMenu->GetLastSelectedIndex());
    if (row == nullptr)
        return;
    const int32_t menuIndex = MenuIndexOf(*row);
    if (menuIndex != kNoIndex)
        OnMenuChoice(menuIndex);
}

bool HUDMenuWindow::OnMessage(UIWidget* widget, const UIMessage& message)
{
    if (message.type == UIMessageCharacter && mAccelerators != nullptr) {
        char16_t key = static_cast<char16_t>(message.key);
        // The same A to Z folding as in BuildMenu, so that the key matches the map whether or not
        // Shift is held.
        if (key >= u'A' && key <= u'Z')
            key = static_cast<char16_t>(key - u'A' + u'a');
        const auto found = mAccelerators->find(key);
        if (found != mAccelerators->end()) {
            OnMenuChoice(found->second);
            // The answer of OnMenuChoice is not looked at: a matched letter never reaches the base
            // class, even when the entry refuses it.
            return false;
        }
    }
    return HUDWindow::OnMessage(widget, message);
}
