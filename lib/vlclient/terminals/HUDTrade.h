// The trade pane: the invitation to trade with another player, both offers side by side, the ready marks,
// and the server's trade steps acted on.
#pragma once

#include "vlclient/terminals/HUDObjectPane.h"
#include "vlclient/terminals/ItemPaneServices.h"

#include <cstdint>
#include <memory>

class TradeContainer;
class TradeMessage;
class UIButton;
class UIDataSource;
class UIGrid;
class UIImage;
class UIText;

// At most one exists: the HUD keeps it as its trade pane from construction to Detach. The pane watches the
// other player's avatar, works on its own copy of the "TradeView" page and offers through the trade container
// that the server names: the player's side is the container's first.
class HUDTrade : public HUDObjectPane {
public:
    static constexpr const char* kPagePath = "TradeView";
    static constexpr const char* kHelpTopic = "HUDTrade";
    // The grids of both offers, in cells.
    static constexpr int32_t kColumns = 12;
    static constexpr int32_t kRows = 10;
    // Where the player's inventory opens beside the trade.
    static constexpr UIPoint kInventoryPosition{600, 200};

    enum State : int32_t { kOpened = 1, kInvitation = 2, kTrading = 3, kCompleted = 6, kCancelled = 7 };
    // The steps of a trade, as the trade message names them.
    enum Action : int32_t {
        kActionCompleted = 0,
        kActionInvite = 1,
        kActionAccept = 2,
        kActionDecline = 3,
        kActionOffer = 4,
        kActionWithdraw = 5,
        kActionReady = 6,
        kActionClosed = 8,
        kActionError = 9,
    };
    // The error a player's own closing during a trade is sent with.
    static constexpr int32_t kErrorClosed = 6;
    // What ComputeDropSlot found under the pointer.
    enum DropResult : int32_t { kDropNone = 0, kDropSlot = 2, kDropRefused = 6 };

    // Without services the pane reaches the program's world client and help window.
    HUDTrade(GameObject* player = nullptr, GameObject* other = nullptr,
             std::unique_ptr<ItemPaneServices> services = nullptr);
    ~HUDTrade() override;

    bool Open(const UIPoint& position) override;
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnButtonPressed(UIWidget* widget) override;
    // Lets the page copy, the data sources, the container and the avatars go; the HUD forgets the pane.
    void Detach() override;

    // One received trade step, acted on by its action.
    virtual void HandleTradeMessage(TradeMessage& message);
    // Opened by the player who asked for the trade: invites the other one and waits for the answer.
    void SendInvite();
    // Opened for the one who was asked: shows the question.
    void ShowInvitation();
    // Binds the trade container of that guid when the guid names one, the player its first party.
    virtual void BindContainer(uint16_t containerGuid);

    // Offers or takes back an item on a side (true for the player's): the container decides, the side's grid
    // shows it.
    bool AddTradeItem(GameObject* item, bool playerSide);
    bool RemoveTradeItem(GameObject* item, bool playerSide);
    // The server completed the trade: each grid shows what its side now holds.
    void Complete();
    // The cell of "MyGrid" under the pointer (HUD root coordinates) where the dragged item would lie, as a
    // slot of the 12 by 10 grid.
    int32_t ComputeDropSlot(const UIPoint& pointer, GameObject*& avatar, int32_t& slot);

    int32_t GetState() const { return mState; }
    bool IsTradeActive() const { return mTradeActive; }
    TradeContainer* GetContainer() const { return mContainer; }
    GameObject* GetPlayer() const { return mPlayer; }
    // The other party, whose steps alone the world client hands the pane.
    virtual GameObject* GetOther() const { return mOther; }
    UIPage* GetCopy() const { return mCopy; }

private:
    // Both grids' rows and the page bound; from the invitation on to acceptance.
    void ShowTradePage();
    // Sends an action with the fields it carries.
    void SendAction(int32_t action, uint16_t item = 0, int32_t error = 0);
    // A change of the own offer: the ready mark goes, Ready can be pressed again, the server is told.
    void ChangeOffer(int32_t action, uint16_t item);
    // Ends a drag onto a grid after the item was offered.
    void FinishDrop(GameObject* item);
    void SetText(UIText* text, const UIString& shown);
    GameObject* FindObject(uint16_t guid) const;
    void ReleaseSources();

    std::unique_ptr<ItemPaneServices> mServices;
    int32_t mState = 0;
    bool mTradeActive = true;
    TradeContainer* mContainer = nullptr;
    GameObject* mPlayer = nullptr;
    GameObject* mOther = nullptr;
    UIPage* mCopy = nullptr;
    UIPage* mInvitePage = nullptr;
    UIButton* mYes = nullptr;
    UIButton* mNo = nullptr;
    UIText* mQuestion = nullptr;
    UIPage* mMainPage = nullptr;
    UIText* mMessageText = nullptr;
    UIButton* mCloseButton = nullptr;
    UIButton* mHelpButton = nullptr;
    UIButton* mTradeButton = nullptr;
    UIButton* mMinimize = nullptr;
    UIText* mMyName = nullptr;
    UIText* mOtherName = nullptr;
    UIImage* mMyReady = nullptr;
    UIImage* mOtherReady = nullptr;
    UIGrid* mMyGrid = nullptr;
    UIGrid* mOtherGrid = nullptr;
    // The rows each grid shows; they change grids when the trade completes.
    UIDataSource* mMyRows = nullptr;
    UIDataSource* mOtherRows = nullptr;
};
