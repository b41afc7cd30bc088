// The vehicle terminal's pane: the vehicles the player's empire may order here, each with its icon, the
// player's purchase timer and a description; Buy asks the server for the vehicle, or makes it on the
// terminal's pad offline.
#pragma once

#include "vlclient/objects/Updatable.h"
#include "vlclient/terminals/HUDObjectPane.h"
#include "vlclient/terminals/TerminalPaneServices.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Avatar;
class ClientVehiclePurchaseTerminal;
class UIButton;
class UIDataSource;
class UIListbox;
class UIPage;
class UIText;

// While a purchase request waits for its answer every button is ignored. Hiding the page forgets the
// terminal: the pane then neither rebuilds its rows nor buys until it is made again.
class HUDVehicle : public HUDObjectPane, public Updatable {
public:
    static constexpr const char* kPagePath = "VehicleTerminal";
    static constexpr const char* kHelpTopic = "HUDVehicle";
    static constexpr int32_t kBuy = 1;
    // The refusal of a vehicle the avatar is not certified for.
    static constexpr int32_t kErrorCertification = 6;
    static constexpr float kMaxUseDistanceSquared = 25.0f;
    static constexpr uint32_t kTimerStepMs = 1000;
    // How far above its pad an offline vehicle is made.
    static constexpr float kPadLift = 2.5f;
    // An icon's left edge lies this far left of the icon's own width from the list's right edge.
    static constexpr int32_t kIconMargin = 25;

    // Without services the pane reaches the program's world client, game and clock.
    explicit HUDVehicle(GameObject* terminal, std::unique_ptr<TerminalPaneServices> services = nullptr);
    ~HUDVehicle() override;

    bool Open(const UIPoint& position) override;
    void Detach() override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnListboxSelectionChanged(UIWidget* widget) override;
    void OnListboxDoubleClick(UIWidget* widget) override;
    void OnVehicleTransactionResponse(const ItemTransactionResponseMessage& response) override;
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    void Update(const Timer& timer) override;
    // The distance check and, every 1000 ms, the purchase timers.
    void UpdateAt(uint32_t nowMs);

    // The terminal's vehicles of the player's empire as rows.
    void RefreshList();
    // Whether the avatar may order the vehicle without its certification.
    bool IsAllowedWithoutCertification(const Avatar& avatar, const std::string& vehicle);
    // 0 when the selected vehicle may be ordered, else the refusal's code.
    int32_t CheckPurchase(std::string& vehicle);

    UIDataSource* GetRows() const { return mRows; }
    ClientVehiclePurchaseTerminal* GetTerminal() const { return mTerminal; }
    bool IsPurchasePending() const { return mPending; }

private:
    void SetBuilding(GameObject* building);
    void ForgetTerminal();
    void Purchase();
    void PurchaseOffline(const std::string& vehicle);
    void UpdateInfoText();
    void UpdatePurchaseTimers();
    void ShowError(int32_t code);
    void CloseAllPanes();
    Avatar* PlayerAvatar() const;
    std::vector<UIWidget*> CallbackWidgets() const;

    std::unique_ptr<TerminalPaneServices> mServices;
    // The row the info text was made for; -1 so that the first selection makes it.
    int32_t mLastIndex = -1;
    UIPage* mVehiclePage = nullptr;
    UIText* mInfo = nullptr;
    UIDataSource* mRows = nullptr;
    UIListbox* mList = nullptr;
    UIButton* mBuy = nullptr;
    UIButton* mCancel = nullptr;
    UIButton* mHelp = nullptr;
    bool mPending = false;
    ClientVehiclePurchaseTerminal* mTerminal = nullptr;
    GameObject* mTerminalObject = nullptr;
    GameObject* mBuilding = nullptr;
    ClientGameObjectManager* mUpdateSet = nullptr;
    uint32_t mLastTimerMs = 0;
};
