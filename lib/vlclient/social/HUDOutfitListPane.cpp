// The outfit list pane: its widgets, closing, help and column sorting.
#include "vlclient/social/HUDOutfitListPane.h"

#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIListbox.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/OutfitColumnSort.h"

// Links the outfit list page to its actions: closing, help, and sorting the list by the heading
// pressed. Attach finds the widgets by name and registers the pane with them, and Detach, which
// the destructor also calls, undoes this. Both go through Widgets, so the same set is registered
// and released.
HUDOutfitListPane::~HUDOutfitListPane()
{
    Detach();
}

// A null page is accepted and changes nothing. Widgets that the page lacks stay null and are
// skipped when callbacks are added.
bool HUDOutfitListPane::Attach(UIPage* page)
{
    if (page == nullptr)
        return true;
    HUDWindow::Attach(page);
    const auto button = [page](const char* name) {
        return static_cast<UIWidget*>(page->GetObjectFromPath(name, UITypeButton));
    };
    mCloseButton = button("CloseButton");
    mHelpButton = button("HelpButton");
    mNameHeading = button("NameHeading");
    mLeaderHeading = button("LeaderHeading");
    mMemberHeading = button("MemberHeading");
    mPointHeading = button("PointHeading");
    mListbox = static_cast<UIListbox*>(page->GetObjectFromPath("OutfitListListbox", UITypeListbox));
    for (UIWidget* widget : Widgets())
        if (widget != nullptr)
            widget->AddCallback(this);
    mShowsCursor = true;
    LoadLayout();
    return true;
}

// A new widget must be added here to get its callback and lose it again, and the array size must
// grow with it. ForgetWidgets also has to clear its pointer by hand.
std::array<UIWidget*, 7> HUDOutfitListPane::Widgets() const
{
    return {mCloseButton,   mHelpButton,  static_cast<UIWidget*>(mListbox), mNameHeading, mLeaderHeading,
            mMemberHeading, mPointHeading};
}

// Widgets reads the fields themselves, so the loop has to run before they are set to null.
void HUDOutfitListPane::ForgetWidgets()
{
    for (UIWidget* widget : Widgets())
        if (widget != nullptr)
            widget->RemoveCallback(this);
    mCloseButton = mHelpButton = mNameHeading = mLeaderHeading = mMemberHeading = mPointHeading = nullptr;
    mListbox = nullptr;
}

void HUDOutfitListPane::Detach()
{
    // This test makes a second call harmless, such as the destructor's after an earlier Detach.
    if (mPage == nullptr)
        return;
    SaveLayout();
    ForgetWidgets();
    HUDWindow::Detach();
}

void HUDOutfitListPane::OnButtonPressed(UIWidget* widget)
{
    // Missing widgets are null fields, so a null argument would match the first of them below.
    if (widget == nullptr)
        return;
    if (widget == mCloseButton) {
        if (HUD* hud = GetHUD())
            hud->HideOutfitListPane();
    } else if (widget == mHelpButton) {
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->ShowHelpTopic("HUDOutfitListPane", false);
    } else if (widget == mNameHeading) {
        SortOutfitColumn(mListbox, "OutfitName", UISortAscending, UISortText);
    } else if (widget == mLeaderHeading) {
        SortOutfitColumn(mListbox, "OutfitLeader", UISortAscending, UISortText);
    } else if (widget == mMemberHeading) {
        // Member counts and points sort from the largest down and as integers; compared as text,
        // "9" would rank above "10". Names and leaders sort as text from the start of the
        // alphabet.
        SortOutfitColumn(mListbox, "MemberCount", UISortDescending, UISortInteger);
    } else if (widget == mPointHeading) {
        SortOutfitColumn(mListbox, "Points", UISortDescending, UISortInteger);
    }
}
