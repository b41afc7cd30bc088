// The outfit list pane: every outfit the server listed (name, leader, members, points) in a list sortable
// by its column headings.
#pragma once

#include "vlclient/hud/HUDWindow.h"

#include <array>

class UIListbox;

// Bound to the HUD page "OutfitListPane". The rows are "/DataSources.OutfitListing", kept by the outfit
// manager, which also tells the server whether the pane is shown; the pane displays, sorts and closes.
class HUDOutfitListPane : public HUDWindow {
public:
    HUDOutfitListPane() = default;
    ~HUDOutfitListPane() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    void OnButtonPressed(UIWidget* widget) override;
    // The rows are only shown: choosing or opening one does nothing.
    void OnListboxSelectionChanged(UIWidget*) override {}
    void OnListboxDataChanged(UIWidget*) override {}
    void OnListboxDoubleClick(UIWidget*) override {}

private:
    // The pane's widgets whose events it takes; null where the page has none.
    std::array<UIWidget*, 7> Widgets() const;
    void ForgetWidgets();

    UIWidget* mCloseButton = nullptr;
    UIWidget* mHelpButton = nullptr;
    UIListbox* mListbox = nullptr;
    UIWidget* mNameHeading = nullptr;
    UIWidget* mLeaderHeading = nullptr;
    UIWidget* mMemberHeading = nullptr;
    UIWidget* mPointHeading = nullptr;
};
