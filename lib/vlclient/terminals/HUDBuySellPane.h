// The part the certification and implant terminals' panes share: a list to buy from and a list of what the
// user holds, each row's Buy or Sell confirmed in the shared dialog, and the use of the terminal while shown.
#pragma once

#include "vlclient/terminals/DialogBinding.h"
#include "vlclient/terminals/HUDTerminalPane.h"
#include "vlclient/terminals/TerminalPaneServices.h"
#include "vlclient/vehicles/CatalogueItem.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class Avatar;
class Building;
class ClientGameObject;
class ClientTerminal;
class UIButton;
class UIData;
class UIDataSource;
class UIListbox;
class UIPage;
class UIText;

// Showing the page makes the controlled object the terminal's user and observes it; hiding ends that use. At
// most one list has a selection. Buy and Sell open the confirmation dialog; its OK sends the request, and the
// lists change only when the user's events arrive.
class HUDBuySellPane : public HUDTerminalPane {
public:
    enum TransactionType : int32_t { kBuy = 1, kSell = 3 };
    // The terminal's parent building raises these when hacked and when its power changes.
    static constexpr int32_t kUnpowered = 1;

    HUDBuySellPane(GameObject* terminal, std::unique_ptr<TerminalPaneServices> services, const char* pagePath,
                   const char* helpTopic);
    ~HUDBuySellPane() override;

    // Binds the page and its widgets, shows the page and loads the layout; false without the page.
    bool Open(const UIPoint& position) override;
    // Lets go of the page, the use of the terminal, every widget and the dialog, then closes all panes.
    void Detach() override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnListboxSelectionChanged(UIWidget* widget) override;
    void OnListboxDoubleClick(UIWidget* widget) override;
    // The terminal's lists for its user, as rows.
    void RefreshList() override;
    // Events of the terminal object, its user and its building.
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    ClientTerminal* GetTerminal() const { return mTerminal; }
    UIDataSource* GetUnacquiredRows() const { return mWidgets.unacquiredRows; }
    UIDataSource* GetAcquiredRows() const { return mWidgets.acquiredRows; }
    // A confirmation dialog is open for the pane.
    bool IsConfirming() const { return mConfirm.IsBound(); }

protected:
    struct Widgets {
        UIDataSource* unacquiredRows = nullptr;
        UIListbox* unacquiredList = nullptr;
        UIDataSource* acquiredRows = nullptr;
        UIListbox* acquiredList = nullptr;
        UIText* itemInfo = nullptr;
        UIText* currency = nullptr;
        UIButton* buy = nullptr;
        UIButton* sell = nullptr;
        UIButton* cancel = nullptr;
        UIButton* help = nullptr;
    };

    // The user's events the pane observes while shown.
    virtual std::span<const int32_t> UserEvents() const = 0;
    // The row's property that says whether it can be bought or sold carries a certification too.
    virtual bool RowsCarryCertification() const { return false; }
    // The page's further widgets, bound after the shared ones and forgotten before them.
    virtual void BindMore(UIPage& /*page*/) {}
    virtual void ForgetMore() {}
    virtual void UpdateItemInfo() = 0;
    virtual UIString GetConfirmBuyText(const std::string& name) = 0;
    virtual UIString GetConfirmSellText(const std::string& name) = 0;
    // The buy confirmed without a world connection.
    virtual void BuyOffline(const std::string& /*name*/) {}
    // The user's events after the shared handling.
    virtual void OnUserEvent(const GameObjectEvent& /*event*/) {}
    // The building was hacked or lost its power.
    virtual void OnBuildingLost() { CloseAllPanes(); }

    // The use of the terminal: the building observed, the controlled object made its user and observed, the
    // mode set to 0. Each pane shows its page with it.
    void StartUse();
    // The user let go of and no longer observed.
    void EndUse();
    // Scrolls both lists to row 0; the held list selects nothing and the other the row (-1: none).
    void SelectRows(int32_t unacquiredRow);
    // Buy and Sell enabled by the selected rows.
    void UpdateButtons();
    // The selected row of the held list, else of the other; null for none.
    UIData* SelectedRow(bool* held = nullptr) const;
    // The certification or implant of the selected row: its name when its price reads 0 or more.
    bool SelectedName(std::string& name, bool& held) const;
    // The user's avatar; null without a user.
    Avatar* UserAvatar() const;
    // The terminal's mode: not 0 leaves the lists empty and refuses every request.
    int32_t GetMode() const;
    // Closes all panes, then asks the player to leave the vehicle the terminal is in.
    void Cancel();
    // The pane asked the player to leave the terminal's vehicle.
    bool mDismountRequested = false;
    void CloseAllPanes();
    // The text of a string-table key, by the HUD's table.
    UIString Localize(std::string_view key);
    // The generic object of the terminal; null once it went away.
    GameObject* TerminalObject() const { return mTerminalObject; }
    Building* ObservedBuilding() const;
    UIPage* GetPanePage() const { return mPanePage; }

    std::unique_ptr<TerminalPaneServices> mServices;
    Widgets mWidgets;

private:
    enum class Confirming { kNone, kBuy, kSell };

    void BindWidgets();
    std::vector<UIWidget*> CallbackWidgets() const;
    void ObserveBuilding(bool on);
    void ForgetTerminal();
    void OpenConfirmation(bool buying);
    void OnConfirmed(UIWidget* widget);
    void AddRows(UIDataSource& rows, const std::vector<CatalogueItem*>& entries, const char* ableKey);

    const char* mPagePath;
    const char* mHelpTopic;
    UIPage* mPanePage = nullptr;
    ClientTerminal* mTerminal = nullptr;
    GameObject* mTerminalObject = nullptr;
    // What the use observes, so that it stops exactly that.
    GameObject* mObservedUser = nullptr;
    GameObject* mObservedBuilding = nullptr;
    DialogBinding mConfirm{this};
    Confirming mConfirming = Confirming::kNone;
    // Cleared while the pane clears the other list's selection: the event that raises is its own.
    bool mSelectionEventsHeard = true;
};
