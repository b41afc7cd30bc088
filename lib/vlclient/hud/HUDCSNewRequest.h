// The customer-service request form: a category and a sub-category from the server's tree and a body text,
// sent as an appeal.
#pragma once

#include "utils/UIString.h"
#include "vlclient/hud/HUDWindow.h"

#include <vector>

class HUDCSManagement;
class UIButton;
class UIDataSource;
class UIDropdownbox;
class UITextbox;
class VlComm;

class HUDCSNewRequest : public HUDWindow {
public:
    HUDCSNewRequest();
    ~HUDCSNewRequest() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    void OnShow(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnDropdownboxSelectionChanged(UIWidget* widget) override;

    // Rebuilds both lists from the category text; false when there is none to read.
    bool LoadCategories();
    size_t GetSubCategorySourceCount() const { return mSubCategoryData.size(); }

protected:
    // The category text (the customer-service window's), the world client and the chat print.
    virtual UIString GetCategoryText();
    virtual VlComm* GetComm();

private:
    void ReleaseSubCategories();
    void ForgetWidgets();

    UIPage* mRequestPage = nullptr;
    UIButton* mHelpButton = nullptr;
    UIButton* mCloseButton = nullptr;
    UIButton* mCancelButton = nullptr;
    UIButton* mOkButton = nullptr;
    UITextbox* mBody = nullptr;
    UIDropdownbox* mCategory = nullptr;
    UIDropdownbox* mSubCategory = nullptr;
    UIDataSource* mCategoryData = nullptr;
    // One per listed category, in the order of the items; each held by a reference.
    std::vector<UIDataSource*> mSubCategoryData;
};
