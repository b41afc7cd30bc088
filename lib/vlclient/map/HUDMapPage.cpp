// The folding tool page: binding, folding and unfolding (flipped near the bottom of the screen), hover and
// pin, and the pinned state in the layout file.
#include "vlclient/map/HUDMapPage.h"

#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UICheckbox.h"
#include "utils/IniFile.h"

namespace {

// An unfolded page flips when less than this many pixels would stay below it.
constexpr int32_t kFlipMargin = 10;

template <class T> T* FindMapPageChild(UIBaseObject* root, const char* path)
{
    return root != nullptr ? static_cast<T*>(root->GetObjectFromPath(path, T::TypeId)) : nullptr;
}

} // namespace

HUDMapPage::HUDMapPage()
{
    mUseFullScreen = true;
}

HUDMapPage::~HUDMapPage()
{
    ForgetPages();
}

bool HUDMapPage::Attach(UIPage* page)
{
    mNoAutoPlace = true;
    HUDWindow::Attach(page);
    if (page == nullptr)
        return true;
    mFlippedPage = FindMapPageChild<UIPage>(page, "FlippedPage");
    mMainPage = FindMapPageChild<UIPage>(page, "MainPage");
    mTitle = FindMapPageChild<UIPage>(page, "Title");
    mPinBox = FindMapPageChild<UICheckbox>(page, "Title.ToggleSize");
    if (mPinBox != nullptr) {
        mPinBox->AddCallback(this);
        mPinBox->SetChecked(true);
        SetExpanded(mPinBox->IsChecked());
    }
    return true;
}

void HUDMapPage::ForgetPages()
{
    mFlippedPage = nullptr;
    mMainPage = nullptr;
    mTitle = nullptr;
    if (mPinBox != nullptr)
        mPinBox->RemoveCallback(this);
    mPinBox = nullptr;
}

void HUDMapPage::Detach()
{
    ForgetPages();
    HUDWindow::Detach();
}

bool HUDMapPage::IsPinned() const
{
    return mPinBox != nullptr && mPinBox->IsChecked();
}

void HUDMapPage::SetPinned(bool pinned)
{
    if (mPinBox == nullptr)
        return;
    mPinBox->SetChecked(pinned);
    SetExpanded(mPinBox->IsChecked());
}

void HUDMapPage::SetExpanded(bool expanded)
{
    if (mPage == nullptr || mTitle == nullptr || mMainPage == nullptr || mFlippedPage == nullptr) {
        mExpanded = expanded;
        return;
    }
    const UIPoint location = mPage->GetLocation();
    const int32_t width = mPage->GetWidth();
    const UIPoint title = mTitle->GetLocation();
    const int32_t titleHeight = mTitle->GetSize().y;
    if (!expanded) {
        mPage->SetSize({width, titleHeight});
        // The title strip stays where it is on the screen.
        mPage->SetLocation(location.x, location.y + title.y);
        mTitle->SetLocation(title.x, 0);
        mMainPage->SetVisible(false);
        mFlippedPage->SetVisible(false);
        mExpanded = false;
        return;
    }
    const int32_t height = mMainPage->GetSize().y;
    mPage->SetSize({width, height});
    const int32_t top = mPage->GetWorldLocation().y;
    UIPage* root = UIManager::Instance().GetRootPage();
    const int32_t bottom = root != nullptr ? root->GetWorldRect().bottom : top + height;
    const bool flip = top > bottom - height - kFlipMargin;
    mTitle->SetLocation(title.x, flip ? height - titleHeight : 0);
    mMainPage->SetVisible(!flip);
    mFlippedPage->SetVisible(flip);
    // A page running past the bottom of the screen moves up until its bottom lies on it.
    if (top > bottom - height)
        mPage->SetLocation(location.x, location.y + bottom - height - top);
    mExpanded = true;
}

void HUDMapPage::OnMouseEnter(UIWidget* widget)
{
    if (widget != nullptr && widget == mPage && mPinBox != nullptr && !mPinBox->IsChecked())
        SetExpanded(true);
    HUDWindow::OnMouseEnter(widget);
}

void HUDMapPage::OnMouseLeave(UIWidget* widget)
{
    if (widget != nullptr && widget == mPage && mPinBox != nullptr && !mPinBox->IsChecked())
        SetExpanded(false);
    HUDWindow::OnMouseLeave(widget);
}

void HUDMapPage::OnCheckboxSet(UIWidget* widget)
{
    if (widget == nullptr || widget != mPinBox)
        return;
    SetExpanded(mPinBox->IsChecked());
    mLayoutDirty = true;
}

bool HUDMapPage::OnMessage(UIWidget* widget, const UIMessage& message)
{
    // The flip follows the window while the user drags it.
    if (widget != nullptr && widget == mPage && mTrackMoves && mExpanded &&
        message.type == UIMessageMouseMove)
        SetExpanded(true);
    return HUDWindow::OnMessage(widget, message);
}

bool HUDMapPage::LoadSettings(const std::string& section, IniFile& file)
{
    // Without the key the page loads folded; a page without the box still takes the stored state.
    const bool pinned = file.ReadBool(section, "mode", false);
    if (mPinBox != nullptr)
        mPinBox->SetChecked(pinned);
    SetExpanded(pinned);
    return true;
}

bool HUDMapPage::SaveSettings(const std::string& section, IniFile& file)
{
    file.WriteBool(section, "mode", IsPinned());
    return true;
}
