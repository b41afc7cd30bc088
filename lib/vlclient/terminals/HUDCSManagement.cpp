// The customer-service window: appeals, their cancelling and the category text.
#include "vlclient/terminals/HUDCSManagement.h"

#include "messages/ServiceMessages.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIListbox.h"
#include "utils/Timer.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDCSNewRequest.h"
#include "vlclient/shell/VorlaneUI.h"

#include <initializer_list>
#include <string>

// Keeps the customer-service window in step with the server. Requests leave through Send as
// CSAssistMessage, and the answers arrive in HandleAppealMessage, which adds and removes appeal
// rows, stores the category text and settles a cancel. Attach binds the page's widgets and
// ForgetWidgets unbinds them; showing the page asks for what is still due. mCancelPending joins
// the two directions: it is set when a cancel goes out and cleared by the answer, and the view and
// cancel buttons stay disabled in between.
HUDCSManagement::HUDCSManagement()
{
    mShowsCursor = true;
}

HUDCSManagement::~HUDCSManagement()
{
    ForgetWidgets();
}

bool HUDCSManagement::Attach(UIPage* page)
{
    // No page counts as success: nothing is bound and the base class is not called.
    if (page == nullptr)
        return true;
    if (!HUDWindow::Attach(page))
        return false;
    mCSPage = page;
    page->AddCallback(this);
    const auto button = [page](const char* name) {
        return static_cast<UIButton*>(page->GetObjectFromPath(name, UITypeButton));
    };
    mHelpButton = button("HelpButton");
    mCloseButton = button("CloseButton");
    mCancelButton = button("CancelButton");
    mNewAppeal = button("NewAppeal");
    mNewBug = button("NewBug");
    mViewAppeal = button("ViewAppeal");
    mCancelAppeal = button("CancelAppeal");
    mAppeals = static_cast<UIListbox*>(page->GetObjectFromPath("AppealsListbox", UITypeListbox));
    mAppealsData = static_cast<UIDataSource*>(page->GetObjectFromPath("AppealsData", UITypeDataSource));
    for (UIWidget* widget :
         std::initializer_list<UIWidget*>{mHelpButton, mCloseButton, mCancelButton, mNewAppeal, mNewBug,
                                          mViewAppeal, mCancelAppeal, mAppeals})
        if (widget != nullptr)
            widget->AddCallback(this);
    // Rows already in the page's data source are dropped, so the list starts with only what
    // HandleAppealMessage adds.
    if (mAppealsData != nullptr)
        mAppealsData->Clear();
    mInputFlags |= kInputWhileVisible;
    RefreshInputMode();
    LoadLayout();
    return true;
}

// Leaves each pointer null, so it can run twice: Detach calls it and the destructor calls it
// again.
void HUDCSManagement::ForgetWidgets()
{
    if (mCSPage != nullptr)
        mCSPage->RemoveCallback(this);
    for (UIWidget* widget :
         std::initializer_list<UIWidget*>{mHelpButton, mCloseButton, mCancelButton, mNewAppeal, mNewBug,
                                          mViewAppeal, mCancelAppeal, mAppeals})
        if (widget != nullptr)
            widget->RemoveCallback(this);
    mHelpButton = mCloseButton = mCancelButton = mNewAppeal = mNewBug = mViewAppeal = mCancelAppeal = nullptr;
    mAppeals = nullptr;
    mAppealsData = nullptr;
    mCSPage = nullptr;
}

void HUDCSManagement::Detach()
{
    SaveLayout();
    ForgetWidgets();
    HUDWindow::Detach();
}

VlComm* HUDCSManagement::GetComm()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetVlComm() : nullptr;
}

uint32_t HUDCSManagement::Now()
{
    return Timer::Instance()->GetMilliseconds();
}

// Without a world client the request is dropped silently. The text stays empty, because the kind
// and the id carry the whole request.
void HUDCSManagement::Send(int32_t kind, int32_t id)
{
    VlComm* comm = GetComm();
    if (comm == nullptr)
        return;
    CSAssistMessage message(kind, id, std::u16string(), 0, 0);
    comm->Send(message, true);
}

// OnShow and GetCategoryText both come here; the first one sends, and since nothing resets the
// flag there is one request per window object.
void HUDCSManagement::RequestCategories()
{
    if (mCategoriesRequested)
        return;
    Send(kCategories, 0);
    mCategoriesRequested = true;
}

void HUDCSManagement::OnShow(UIWidget* widget)
{
    // The window is also the callback of its buttons and its list, so only the page itself counts.
    if (widget == nullptr || widget != mCSPage)
        return;
    RequestCategories();
    // A list never asked for is due at once; after that it is asked for at most every five minutes.
    const uint32_t now = Now();
    // The unsigned difference survives the clock's wrap: last asked at 4294967196 and now 100
    // gives 200 ms. Exactly 300000 ms is not yet due.
    if (!mListRequested || now - mListRequestTime > kListInterval) {
        Send(kAppealList, 0);
        mListRequested = true;
        mListRequestTime = now;
    }
}

bool HUDCSManagement::SelectedAppeal(int32_t& id) const
{
    // The id is read from the "ID" property that the kAppeal case writes as decimal text; on
    // failure the caller's id stays untouched.
    const UIData* row = mAppeals != nullptr ? mAppeals->GetSelectedData() : nullptr;
    int value = 0;
    if (row == nullptr || !row->GetPropertyInteger("ID", value))
        return false;
    id = value;
    return true;
}

void HUDCSManagement::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    HUD* hud = GetHUD();
    if (widget == mCloseButton || widget == mCancelButton) {
        Hide();
    } else if (widget == mHelpButton) {
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->ShowHelpTopic(kHelpTopic, true);
    } else if (widget == mNewAppeal) {
        if (hud != nullptr)
            hud->ShowCSNewRequest();
    } else if (widget == mNewBug) {
        if (hud != nullptr)
            hud->ShowBugReport();
    } else if (widget == mCancelAppeal || widget == mViewAppeal) {
        int32_t id = 0;
        // What viewing an appeal shows is not settled: only a cancel goes out.
        if (!mCancelPending && SelectedAppeal(id) && widget == mCancelAppeal) {
            Send(kCancel, id);
            mCancelPending = true;
            // Must follow the flag, which it reads to disable both buttons until the server
            // answers.
            RefreshAppealButtons();
        }
    }
    // The base class hears of each non-null press, including those handled above.
    HUDWindow::OnButtonPressed(widget);
}

void HUDCSManagement::RefreshAppealButtons()
{
    const bool enabled = !mCancelPending && mAppeals != nullptr && mAppeals->GetSelectedData() != nullptr;
    for (UIButton* button : {mViewAppeal, mCancelAppeal})
        if (button != nullptr)
            button->SetEnabled(enabled);
}

void HUDCSManagement::OnListboxSelectionChanged(UIWidget* widget)
{
    if (widget != nullptr && widget == mAppeals)
        RefreshAppealButtons();
}

void HUDCSManagement::HandleAppealMessage(CSAssistMessage& message)
{
    switch (message.GetRequestType()) {
    case kCategories: {
        const std::u16string& text = message.GetText();
        mCategoryText.assign(text.begin(), text.end());
        HUD* hud = GetHUD();
        // The text is stored before this, so a window that asks for it while loading gets the new
        // one. If no such window exists, the text waits in mCategoryText.
        if (auto* request = hud != nullptr ? dynamic_cast<HUDCSNewRequest*>(hud->GetCSNewRequest()) : nullptr)
            request->LoadCategories();
        break;
    }
    case kAppeal: {
        if (mAppealsData == nullptr)
            break;
        auto* row = new UIData;
        // The number is kept twice: RemoveDataById finds the row by its id, SelectedAppeal reads
        // the property. Appeal 42 gets the id 42 and the text "42".
        row->id = message.GetId();
        const std::string id = std::to_string(message.GetId());
        row->SetProperty("ID", UIString(id.begin(), id.end()));
        const std::u16string& text = message.GetText();
        row->SetProperty("Name", UIString(text.begin(), text.end()));
        mAppealsData->AddChild(row);
        break;
    }
    // The row goes before the buttons are refreshed, so they are judged against the list without
    // it.
    case kCancel:
        if (mAppealsData != nullptr)
            mAppealsData->RemoveDataById(message.GetId());
        mCancelPending = false;
        RefreshAppealButtons();
        break;
    // Ends the wait but leaves the rows alone, so the appeal stays listed and can be cancelled
    // again.
    case kCancelAnswer:
        mCancelPending = false;
        RefreshAppealButtons();
        break;
    default:
        break;
    }
}

UIString HUDCSManagement::GetCategoryText()
{
    RequestCategories();
    return mCategoryText;
}
