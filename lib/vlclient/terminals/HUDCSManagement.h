// The customer-service window: the player's open appeals, cancelling one, the new-appeal and bug-report
// windows, and the request categories that the server sends as markup text.
#pragma once

#include "utils/UIString.h"
#include "vlclient/hud/HUDWindow.h"

#include <cstdint>

class CSAssistMessage;
class UIButton;
class UIDataSource;
class UIListbox;
class VlComm;

// Made by the HUD and bound to its "CSManagement" page for the HUD's life; the world client hands it every
// customer-service message (type 174).
class HUDCSManagement : public HUDWindow {
public:
    static constexpr const char* kHelpTopic = "HUDCSManagement";
    // The appeal list is asked for at most this often while the window is shown.
    static constexpr uint32_t kListInterval = 300000;
    // Kinds of the customer-service message.
    enum Kind : int32_t {
        kCategories = 1,
        kAppealList = 2,
        kAppeal = 3,
        kCancel = 4,
        kCancelAnswer = 5,
    };

    HUDCSManagement();
    ~HUDCSManagement() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    void OnShow(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnListboxSelectionChanged(UIWidget* widget) override;

    // A customer-service message from the server.
    virtual void HandleAppealMessage(CSAssistMessage& message);
    // The category tree as the server sent it (markup text); empty until it arrived, the first call asking
    // the server for it.
    virtual UIString GetCategoryText();

    bool IsCancelPending() const { return mCancelPending; }

protected:
    // The world client and the clock (ms); the program's by default.
    virtual VlComm* GetComm();
    virtual uint32_t Now();

private:
    void Send(int32_t kind, int32_t id);
    void RequestCategories();
    // "ViewAppeal" and "CancelAppeal" follow the selection unless a cancel is pending.
    void RefreshAppealButtons();
    // The appeal id of the selected row; false without a selection or a readable id.
    bool SelectedAppeal(int32_t& id) const;
    void ForgetWidgets();

    UIPage* mCSPage = nullptr;
    UIButton* mHelpButton = nullptr;
    UIButton* mCloseButton = nullptr;
    UIButton* mCancelButton = nullptr;
    UIButton* mNewAppeal = nullptr;
    UIButton* mNewBug = nullptr;
    UIButton* mViewAppeal = nullptr;
    UIButton* mCancelAppeal = nullptr;
    UIListbox* mAppeals = nullptr;
    UIDataSource* mAppealsData = nullptr;
    // The appeal list was asked for, last at this time.
    bool mListRequested = false;
    uint32_t mListRequestTime = 0;
    bool mCategoriesRequested = false;
    UIString mCategoryText;
    bool mCancelPending = false;
};
