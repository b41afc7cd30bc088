// The bug report form: the kind of problem, whether it can be repeated, where it happened (where the player
// is, or a place from the list with coordinates) and a brief and a detailed description.
#pragma once

#include "messages/BugReportMessage.h"
#include "vlclient/hud/HUDWindow.h"

#include <cstdint>
#include <string>

class UIButton;
class UICheckbox;
class UIDropdownbox;
class UITextbox;

class HUDBugReport : public HUDWindow {
public:
    // Location modes.
    static constexpr int32_t kCurrentLocation = 0;
    static constexpr int32_t kOtherLocation = 1;
    static constexpr int32_t kNoLocation = 2;

    HUDBugReport();
    ~HUDBugReport() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnFocusChanged(bool focused) override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnCheckboxSet(UIWidget* widget) override;

    // Every choice back to none and every text empty.
    void Reset();
    void SetLocationMode(int32_t mode);
    // The checks in order; the first failure's string-table key.
    bool Validate(std::string& errorKey);
    // Sends the report; false (nothing sent) when a choice has no code or a description is empty.
    bool Submit();

protected:
    // Where the player is: the game's zone value (training kind in the upper 16 bits), the player's
    // position (false without a player) and empire; the world client.
    virtual int32_t GetCurrentZoneValue();
    virtual bool GetPlayerPosition(MessageVector& out);
    virtual int32_t GetPlayerEmpire();
    virtual void SendReport(const BugReportMessage::Record& record);

private:
    void ForgetWidgets();
    void ShowError(const std::string& key);

    UIPage* mReportPage = nullptr;
    UIButton* mCloseButton = nullptr;
    UIButton* mHelpButton = nullptr;
    UIButton* mOkButton = nullptr;
    UIButton* mCancelButton = nullptr;
    UIDropdownbox* mBugType = nullptr;
    UIDropdownbox* mRepeatable = nullptr;
    UICheckbox* mCurrentLocation = nullptr;
    UICheckbox* mOtherLocation = nullptr;
    UIDropdownbox* mLocationList = nullptr;
    UITextbox* mLocationX = nullptr;
    UITextbox* mLocationY = nullptr;
    UITextbox* mLocationZ = nullptr;
    UITextbox* mBrief = nullptr;
    UITextbox* mDetailed = nullptr;
};
