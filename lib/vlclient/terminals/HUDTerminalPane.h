// The base of the terminal panes that buy and sell through lists of rows (certification, implant and
// equipment terminals), and the property names that their rows share.
#pragma once

#include "utils/CommandHandler.h"
#include "vlclient/terminals/HUDObjectPane.h"

// Row properties read by the terminals' list templates.
namespace TerminalRowKeys {
inline constexpr const char* kInternationalize = "internationalize";
inline constexpr const char* kIsHeading = "IsHeading";
inline constexpr const char* kIsNotHeading = "IsNotHeading";
inline constexpr const char* kIsItem = "IsItem";
inline constexpr const char* kIsSubitem = "IsSubitem";
inline constexpr const char* kPrice = "price";
inline constexpr const char* kAbleToBuy = "ableToBuy";
inline constexpr const char* kAbleToSell = "ableToSell";
inline constexpr const char* kCertification = "certification";
inline constexpr const char* kPurchaseId = "purchaseID";
inline constexpr const char* kColor = "color";
// The colours of a row the user can act on and of one that is unavailable.
inline constexpr const char* kActionableColor = "#FFFFFF";
inline constexpr const char* kUnavailableColor = "#777777";
} // namespace TerminalRowKeys

// A pane of kind 1 on its terminal. It registers no console command; a terminal that needs some registers
// its own tokens and overrides CommandCallback.
class HUDTerminalPane : public HUDObjectPane, public CommandHandler {
public:
    explicit HUDTerminalPane(GameObject* terminal) : HUDObjectPane(kObject, terminal) {}

    // Rebuilds the pane's rows; each terminal fills it in.
    virtual void RefreshList() {}
    // A refused transaction shows the text of its error code in the default OK dialog; a code without a
    // text, and every success, show nothing. Terminals that act on success call this too.
    void OnTransactionResponse(const ItemTransactionResponseMessage& response) override;
    void CommandCallback(int /*id*/, const std::vector<std::string>& /*args*/) override {}
};
