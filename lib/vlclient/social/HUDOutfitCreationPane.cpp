// The outfit creation pane: its widgets, buttons, countdown and result.
#include "vlclient/social/HUDOutfitCreationPane.h"

#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "utils/Timer.h"
#include "utils/TypedTextFormat.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/OutfitManager.h"

#include <string>

namespace {

// Shows a countdown until a result arrives, with mFinished deciding which of the two owns the
// status text. ShowRemainingTime sets a deadline and lets Update run; ShowResult writes the final
// text and stops it. Update works out the time left from the clock each time instead of adding up
// frame times, and touches the text only when the shown second changes. The widgets exist for the
// pane only between Attach and Detach, so the methods that use them test for null.
constexpr UIColor kCreationCountdownColour{255, 255, 255, 255};
constexpr UIColor kCreationSuccessColour{64, 255, 64, 255};
constexpr UIColor kCreationFailureColour{255, 64, 64, 255};

// The cast is unchecked, so typeId must name the type given as T, as UITypeText does for UIText.
template <class T> T* FindCreationWidget(UIPage* page, const char* name, int typeId)
{
    return static_cast<T*>(page->GetObjectFromPath(name, typeId));
}

} // namespace

// Starts the deadline at the present time, so no time is left until ShowRemainingTime sets some.
// During construction the call reaches this class's own GetNow, not an override.
HUDOutfitCreationPane::HUDOutfitCreationPane()
{
    mDeadline = GetNow();
}

// Detach returns at once if the page has already been given up, so detaching earlier does no harm.
HUDOutfitCreationPane::~HUDOutfitCreationPane()
{
    Detach();
}

// Goes through the UI and its game first, and falls back to the global instance if any link of
// that chain is null.
OutfitManager* HUDOutfitCreationPane::GetOutfitManager()
{
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    OutfitManager* outfits = game != nullptr ? game->GetOutfitManager() : nullptr;
    return outfits != nullptr ? outfits : OutfitManager::Instance();
}

uint32_t HUDOutfitCreationPane::GetNow()
{
    Timer* timer = Timer::Instance();
    return timer != nullptr ? timer->GetMilliseconds() : 0;
}

// Without a HUD the key itself is returned as the text, so the caller still has something to show.
UIString HUDOutfitCreationPane::Localize(const char* key)
{
    HUD* hud = GetHUD();
    return hud != nullptr ? hud->Localize(key) : UIString(key, key + std::char_traits<char>::length(key));
}

// A null page counts as success and changes nothing. Widgets missing from the page stay null and
// get no callback.
bool HUDOutfitCreationPane::Attach(UIPage* page)
{
    if (page == nullptr)
        return true;
    HUDWindow::Attach(page);
    mCloseButton = FindCreationWidget<UIWidget>(page, "CloseButton", UITypeButton);
    mHelpButton = FindCreationWidget<UIWidget>(page, "HelpButton", UITypeButton);
    mOkButton = FindCreationWidget<UIWidget>(page, "OkButton", UITypeButton);
    mCancelButton = FindCreationWidget<UIWidget>(page, "CancelButton", UITypeButton);
    mNameText = FindCreationWidget<UIText>(page, "SquadName", UITypeText);
    mStatusText = FindCreationWidget<UIText>(page, "CreationStatus", UITypeText);
    for (UIWidget* button : {mCloseButton, mHelpButton, mOkButton, mCancelButton})
        if (button != nullptr)
            button->AddCallback(this);
    mInputFlags |= kInputWhileVisible;
    LoadLayout();
    return true;
}

// The callbacks must be removed while the pointers are still set; clearing them first would leave
// this pane registered with the buttons.
void HUDOutfitCreationPane::ForgetWidgets()
{
    for (UIWidget* button : {mCloseButton, mHelpButton, mOkButton, mCancelButton})
        if (button != nullptr)
            button->RemoveCallback(this);
    mCloseButton = mHelpButton = mOkButton = mCancelButton = nullptr;
    mNameText = mStatusText = nullptr;
}

void HUDOutfitCreationPane::Detach()
{
    if (mPage == nullptr)
        return;
    // The layout is saved and the callbacks are removed while the page is still attached; the base
    // class lets go of it last.
    SaveLayout();
    ForgetWidgets();
    HUDWindow::Detach();
}

bool HUDOutfitCreationPane::SetVisible(bool visible)
{
    // Read before the base class changes it, so that the manager is told only when the pane goes
    // from hidden to shown. Showing it a second time does not trigger another rebuild.
    const bool wasShown = IsVisible();
    HUDWindow::SetVisible(visible);
    if (!wasShown && IsVisible())
        if (OutfitManager* outfits = GetOutfitManager())
            outfits->OnCreationPaneShown();
    return true;
}

void HUDOutfitCreationPane::OnButtonPressed(UIWidget* widget)
{
    // A button missing from the page is a null field, so a null widget would otherwise match it in
    // the comparisons below.
    if (widget == nullptr)
        return;
    HUD* hud = GetHUD();
    // Close and OK only hide the pane and leave the founding running; Cancel hides it and also
    // tells the manager to stop.
    if (widget == mCloseButton || widget == mOkButton) {
        if (hud != nullptr)
            hud->HideOutfitCreationPane();
    } else if (widget == mHelpButton) {
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->ShowHelpTopic("HUDOutfitCreationPane", false);
    } else if (widget == mCancelButton) {
        if (hud != nullptr)
            hud->HideOutfitCreationPane();
        if (OutfitManager* outfits = GetOutfitManager())
            outfits->CancelCreation();
    }
}

void HUDOutfitCreationPane::SetOutfitName(const UIString& name)
{
    if (mNameText != nullptr && mNameText->GetLocalText() != name)
        mNameText->SetLocalText(name);
}

void HUDOutfitCreationPane::ShowRemainingTime(uint32_t milliseconds)
{
    mFinished = false;
    // The sum may wrap past 32 bits: 4294967000 plus 1000 gives 704, and subtracting the clock in
    // Update still yields 1000.
    mDeadline = GetNow() + milliseconds;
    // No computed second is -1, so the next Update writes the text even if the number is the same
    // as before, as is needed after a result has replaced it.
    mShownSeconds = -1;
    if (mCancelButton != nullptr)
        mCancelButton->SetEnabled(true);
}

void HUDOutfitCreationPane::ShowResult(bool success)
{
    // Stops Update from writing the countdown over the result on the next frame.
    mFinished = true;
    if (mStatusText != nullptr) {
        mStatusText->SetLocalText(Localize(success ? "@OutfitCreateSuccess" : "@OutfitCreateFailure"));
        mStatusText->SetTextColor(success ? kCreationSuccessColour : kCreationFailureColour);
    }
    if (mCancelButton != nullptr)
        mCancelButton->SetEnabled(false);
}

void HUDOutfitCreationPane::Update(float /*seconds*/)
{
    if (!IsVisible() || mFinished || mStatusText == nullptr)
        return;
    // The clock wraps: the difference read as signed is the time left, negative once overdue.
    const auto remaining = static_cast<int32_t>(mDeadline - GetNow());
    // Rounds to the nearest second: 1499 ms shows 1, 1500 ms shows 2, and an overdue deadline
    // shows 0. The 64-bit sum keeps the added 500 from overflowing.
    const int32_t seconds =
        remaining >= 0 ? static_cast<int32_t>((static_cast<int64_t>(remaining) + 500) / 1000) : 0;
    if (seconds == mShownSeconds)
        return;
    mShownSeconds = seconds;
    const auto whole = static_cast<uint32_t>(seconds);
    // Minutes come first, then seconds: 125 seconds fills the text with 2 and 5.
    mStatusText->SetLocalText(FormatTypedText(Localize("@OutfitCreateRemainingTime"),
                                              {TextArgument(whole / 60), TextArgument(whole % 60)},
                                              kMessageTextUnits));
    mStatusText->SetTextColor(kCreationCountdownColour);
}
