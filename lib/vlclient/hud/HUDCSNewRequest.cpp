// The customer-service request form.
#include "vlclient/hud/HUDCSNewRequest.h"

#include "messages/ServiceMessages.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITextbox.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIDropdownbox.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/CSCategoryTree.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/terminals/HUDCSManagement.h"

namespace {

// Runs the form in which a player picks a category and sub-category and writes an appeal. Each
// time the page is shown, the category text is parsed into items for the first dropdown and one
// separate data source per category for the second. Choosing a category swaps the second
// dropdown's source by index, so both lists must keep the same order. The Ok button sends the two
// chosen ids with the body text, then hides the form. The window holds a reference on each
// sub-category source, and Detach and LoadCategories unhook the dropdown before giving those
// references back.
void AddItem(UIDataSource& source, const CSCategory& entry)
{
    auto* item = new UIData;
    item->SetProperty("Name", entry.name);
    item->id = entry.id;
    source.AddChild(item);
}

} // namespace

HUDCSNewRequest::HUDCSNewRequest()
{
    mShowsCursor = true;
    mFocusFollowsPointer = true;
}

// Covers destruction without an earlier Detach. After a Detach the pointers are null and the
// source list is empty, so both calls do nothing.
HUDCSNewRequest::~HUDCSNewRequest()
{
    ForgetWidgets();
    ReleaseSubCategories();
}

bool HUDCSNewRequest::Attach(UIPage* page)
{
    if (!HUDWindow::Attach(page))
        return false;
    // A null page that the base class accepts counts as success, with no widgets bound. Widgets
    // the page lacks stay null too, which is why the other methods test each pointer before use.
    if (page == nullptr)
        return true;
    mRequestPage = page;
    mHelpButton = static_cast<UIButton*>(page->GetObjectFromPath("HelpButton", UITypeButton));
    mCloseButton = static_cast<UIButton*>(page->GetObjectFromPath("CloseButton", UITypeButton));
    mCancelButton = static_cast<UIButton*>(page->GetObjectFromPath("CancelButton", UITypeButton));
    mOkButton = static_cast<UIButton*>(page->GetObjectFromPath("OkButton", UITypeButton));
    mBody = static_cast<UITextbox*>(page->GetObjectFromPath("Body", UITypeTextbox));
    mCategory = static_cast<UIDropdownbox*>(page->GetObjectFromPath("Category0", UITypeDropdownbox));
    mSubCategory = static_cast<UIDropdownbox*>(page->GetObjectFromPath("Category1", UITypeDropdownbox));
    for (UIWidget* widget : std::initializer_list<UIWidget*>{mHelpButton, mCloseButton, mCancelButton,
                                                             mOkButton, mBody, mCategory, mSubCategory})
        if (widget != nullptr)
            widget->AddCallback(this);
    // A data source is not a widget and gets no callback, so ForgetWidgets only drops this
    // pointer.
    mCategoryData = static_cast<UIDataSource*>(page->GetObjectFromPath("Category0Data", UITypeDataSource));
    mShowsCursor = true;
    mInputFlags = kInputWhileFocused;
    RefreshInputMode();
    mFocusFollowsPointer = true;
    LoadLayout();
    return true;
}

// The widget list must match the one in Attach. A widget registered there but left out here would
// keep a callback to this window after it is gone.
void HUDCSNewRequest::ForgetWidgets()
{
    for (UIWidget* widget : std::initializer_list<UIWidget*>{mHelpButton, mCloseButton, mCancelButton,
                                                             mOkButton, mBody, mCategory, mSubCategory})
        if (widget != nullptr)
            widget->RemoveCallback(this);
    mHelpButton = mCloseButton = mCancelButton = mOkButton = nullptr;
    mBody = nullptr;
    mCategory = mSubCategory = nullptr;
    mCategoryData = nullptr;
    mRequestPage = nullptr;
}

// The dropdown lets go of its source first, while mSubCategory is still known and the source is
// still referenced. ForgetWidgets clears that pointer, so it has to come later.
void HUDCSNewRequest::Detach()
{
    SaveLayout();
    if (mSubCategory != nullptr)
        mSubCategory->SetDataSource(nullptr);
    ForgetWidgets();
    ReleaseSubCategories();
    HUDWindow::Detach();
}

void HUDCSNewRequest::ReleaseSubCategories()
{
    // Gives back the reference taken by the matching Attach(nullptr) in LoadCategories. The
    // qualified name calls the UIBaseObject version directly, not an override.
    for (UIDataSource* source : mSubCategoryData)
        source->UIBaseObject::Detach(nullptr);
    mSubCategoryData.clear();
}

UIString HUDCSNewRequest::GetCategoryText()
{
    HUD* hud = GetHUD();
    HUDCSManagement* management = hud != nullptr ? hud->GetCSManagement() : nullptr;
    return management != nullptr ? management->GetCategoryText() : UIString();
}

VlComm* HUDCSNewRequest::GetComm()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetVlComm() : nullptr;
}

bool HUDCSNewRequest::LoadCategories()
{
    const UIString text = GetCategoryText();
    // Both lists are emptied before the text is checked, so empty or unreadable text leaves empty
    // dropdowns and not stale entries.
    if (mSubCategory != nullptr)
        mSubCategory->SetDataSource(nullptr);
    if (mCategoryData != nullptr)
        mCategoryData->Clear();
    ReleaseSubCategories();
    std::vector<CSCategory> categories;
    if (text.empty() || !CSCategoryTree::Parse(text, categories))
        return false;
    for (const CSCategory& category : categories) {
        if (mCategoryData != nullptr)
            AddItem(*mCategoryData, category);
        // A source is made even for a category without sub-categories, which keeps positions
        // aligned. Categories with 2, 0 and 4 entries give three sources, the second one empty.
        auto* source = new UIDataSource;
        source->UIBaseObject::Attach(nullptr);
        for (const CSCategory& sub : category.subCategories)
            AddItem(*source, sub);
        mSubCategoryData.push_back(source);
    }
    if (mCategory != nullptr) {
        mCategory->SetSelectedItemIndex(0);
        // Called directly so the second list matches entry 0 whether or not setting the index
        // raises the callback. A second run would only set the same source again.
        OnDropdownboxSelectionChanged(mCategory);
    }
    return true;
}

void HUDCSNewRequest::OnShow(UIWidget* widget)
{
    HUDWindow::OnShow(widget);
    if (widget == mPage && mPage != nullptr)
        LoadCategories();
}

void HUDCSNewRequest::OnDropdownboxSelectionChanged(UIWidget* widget)
{
    if (widget == nullptr || widget != mCategory || mSubCategory == nullptr)
        return;
    const int32_t index = mCategory->GetSelectedItemIndex();
    // With three sources, indices 0 to 2 pick a list, while -1 or 3 leaves the second dropdown
    // without one.
    if (index >= 0 && index < static_cast<int32_t>(mSubCategoryData.size())) {
        mSubCategory->SetDataSource(mSubCategoryData[index]);
        mSubCategory->SetSelectedItemIndex(0);
    } else {
        mSubCategory->SetDataSource(nullptr);
    }
}

void HUDCSNewRequest::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == mHelpButton) {
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->ShowHelpTopic("HUDCSNewRequest", true);
    } else if (widget == mCloseButton || widget == mCancelButton) {
        Hide();
    } else if (widget == mOkButton && mBody != nullptr) {
        UIData* category = mCategory != nullptr ? mCategory->GetSelectedData() : nullptr;
        UIData* sub = mSubCategory != nullptr ? mSubCategory->GetSelectedData() : nullptr;
        // Without a selection in both lists nothing is sent and the form stays open with its text.
        // The ids sent below are the ones AddItem copied from the parsed tree.
        if (category == nullptr || sub == nullptr)
            return;
        CSAssistMessage message(3, 0, std::u16string(mBody->GetLocalText()), category->id, sub->id);
        if (VlComm* comm = GetComm())
            comm->Send(message, true);
        Hide();
        if (HUD* hud = GetHUD())
            hud->PrintToChat(hud->Localize("@appeal_submitting"));
    }
}
