// The order terminal's pane: five tabs (weapons, armour, equipment, vehicle ammunition, favourite
// loadouts), an order list whose rows show up to nine item icons, ordering and selling the hand item, and the
// ten favourite loadouts with their load, save, delete and default.
#pragma once

#include "ui/core/UINotification.h"
#include "vlclient/objects/Updatable.h"
#include "vlclient/terminals/DialogBinding.h"
#include "vlclient/terminals/HUDEquipmentServices.h"
#include "vlclient/terminals/HUDTerminalPane.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Avatar;
class ClientGameObject;
class ClientOrderTerminal;
class UIButton;
class UICheckbox;
class UIData;
class UIDataSource;
class UIImage;
class UIListbox;
class UIPage;
class UIScrollbar;
class UIText;

// The pane lives while the HUD keeps it; showing its page starts a use of the terminal (the player becomes
// its user and is observed), hiding it ends the use. The current tab is the terminal's page.
class HUDEquipment : public HUDTerminalPane, public Updatable, public UINotification {
public:
    static constexpr const char* kPagePath = "EquipmentTerminal";
    static constexpr const char* kHelpTopic = "HUDEquipment";
    static constexpr const char* kErrorSound = "interface_feedback_error.wav";
    static constexpr const char* kFavoriteLoadedKey = "@InventoryFavoriteLoaded";

    enum Tab : int32_t {
        kTabWeapons = 0,
        kTabArmor = 1,
        kTabEquipment = 2,
        kTabVehicleAmmo = 3,
        kTabFavorites = 4,
        kTabCount = 5
    };
    enum TransactionType : int32_t { kBuy = 2, kSell = 3, kLoadFavorite = 6 };
    // The refusals an order is checked for before it is sent.
    static constexpr int32_t kErrorCertification = 6;
    static constexpr int32_t kErrorCommandExperience = 23;
    // The slot of the item held on the mouse cursor.
    static constexpr uint32_t kHandSlot = 250;
    // An order row holds this many icon positions.
    static constexpr int32_t kRowIcons = 9;
    // Icons are scaled to about this height; a square icon of kSquareIcon pixels takes this width.
    static constexpr int32_t kIconHeight = 25;
    static constexpr int32_t kSquareIcon = 67;
    static constexpr int32_t kIconGap = 5;
    // The user walking farther than this (squared units) closes the panes.
    static constexpr float kMaxUseDistanceSquared = 25.0f;
    // Purchase timers refresh at most this often.
    static constexpr uint32_t kTimerRefreshMs = 1000;
    // Favourite names keep at most this many characters; a click on a favourite row left of kDefaultColumnX
    // makes it the default.
    static constexpr int32_t kFavoriteNameLimit = 36;
    static constexpr int32_t kDefaultColumnX = 75;

    // Without services the pane reaches the program's world client, game, mission script and clock.
    explicit HUDEquipment(GameObject* terminal, std::unique_ptr<HUDEquipmentServices> services = nullptr);
    ~HUDEquipment() override;

    bool Open(const UIPoint& position) override;
    void Detach() override;
    void OnClose() override;

    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    // A tab check box became set.
    void OnCheckboxChecked(UIWidget* widget) override;
    void OnListboxSelectionChanged(UIWidget* widget) override;
    void OnListboxDoubleClick(UIWidget* widget) override;
    void OnScrollbarChanged(UIWidget* widget) override;
    void OnTextboxChanged(UIWidget* widget) override;

    void RefreshList() override;
    void OnTransactionResponse(const ItemTransactionResponseMessage& response) override;
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // Once per frame while open: the distance check and the purchase timers.
    void Update(const Timer& timer) override;
    void UpdateAt(uint32_t nowMs);
    // The favourites' data source: a row added refreshes the timers and availability.
    void Notify(UINotificationServer* server, UIBaseObject* argument, int code) override;

    // The terminal's client object; null without an object or when it is not an order terminal.
    ClientOrderTerminal* GetTerminalClient() const;
    int32_t GetTab() const;
    UIDataSource* GetOrderRows() const { return mOrderRows; }
    UIDataSource* GetFavoriteRows() const;
    const std::string& GetSelectedItemName() const { return mSelectedItem; }
    // The save dialog is open: the digit keys wait.
    bool IsDialogOpen() const { return mSaveDialog.IsBound(); }

    // The icon width of an image style of the size, or 0 when the style cannot be sized (too low or without
    // width): such icons are left out.
    static int32_t IconWidth(int32_t width, int32_t height);

private:
    // The widgets under the page; each may be missing.
    struct Widgets {
        UIButton* help = nullptr;
        UIButton* cancel = nullptr;
        std::array<UICheckbox*, kTabCount> tabs{};
        UIPage* orderPage = nullptr;
        UIButton* buy = nullptr;
        UIButton* sell = nullptr;
        UIText* itemInfo = nullptr;
        UIDataSource* orderRows = nullptr;
        UIListbox* orderList = nullptr;
        UIScrollbar* orderScroll = nullptr;
        UIImage* selection = nullptr;
        UIPage* favoritesPage = nullptr;
        UIButton* load = nullptr;
        UIButton* save = nullptr;
        UIButton* remove = nullptr;
        UIListbox* favoritesList = nullptr;
    };

    Avatar* UserAvatar() const;
    Avatar* PlayerAvatar() const;
    ClientGameObject* PlayerClient() const;
    // The worn armour's model name ("trmlite", "vshev_antiaircraft"); empty without armour.
    static std::string WornArmorName(const Avatar& avatar);
    GameObject* HandItem() const;
    void SetTab(int32_t tab);
    void BindWidgets();
    // The widgets the pane hears, those there are.
    std::vector<UIWidget*> CallbackWidgets() const;
    void ForgetWidgets();
    // The observations of a use: the user's avatar and the terminal.
    void StartUse();
    void EndUse();
    void StopObservingUse();
    void ObserveRoot(bool on);
    void CloseAllPanes();

    // Order list.
    void ShowTab();
    void OnTabSet(UICheckbox* checkbox);
    void RefreshKeepingSelection();
    void SelectFirstRow();
    void SelectClickedItem();
    void UpdateBuyButton();
    void UpdateItemInfo();
    void UpdateSellButton();
    void RefreshArmorTimers();
    // The refusal code of an order of the selected item (0: may order).
    int32_t CheckOrder() const;
    // Buy or a double click; the double click plays the press sound when it ordered.
    void Order(bool doubleClick);
    void OrderOffline();
    void Sell();
    void ShowError(int32_t code);
    void SetTime(UIData& row, uint32_t expiry, uint32_t now, bool onlyClear);

    // Favourites.
    UIData* SelectedFavorite() const;
    void UpdateFavoriteButtons();
    // A digit key or a double click picked the row; false when the row does not exist.
    bool PickFavorite(int32_t index);
    void LoadFavorite();
    void OpenSaveFavoriteDialog();
    void OpenDeleteFavoriteDialog();
    void OnDialogButton(UIWidget* widget);
    void SetDefaultFavorite();
    bool RefreshFavoriteTimers();
    void RefreshFavoriteAvailability();

    std::unique_ptr<HUDEquipmentServices> mServices;
    UIPage* mEquipmentPage = nullptr;
    Widgets mWidgets;
    UIDataSource* mOrderRows = nullptr;
    UIDataSource* mFavoriteRows = nullptr;
    ClientGameObjectManager* mUpdateSet = nullptr;
    UIString mPressSound;
    std::string mSelectedItem;
    UIPoint mClick;
    uint32_t mLastTimerRefresh = 0;
    // Set while ShowTab sets the tab boxes: their set events are its own.
    bool mShowingTab = false;
    // What a use observes, so that it stops exactly that.
    Avatar* mObservedAvatar = nullptr;
    GameObject* mObservedTerminal = nullptr;
    GameObject* mObservedRoot = nullptr;
    DialogBinding mSaveDialog{this};
    DialogBinding mDeleteDialog{this};
};
