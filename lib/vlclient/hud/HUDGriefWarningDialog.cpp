// The training grief warning.
#include "vlclient/hud/HUDGriefWarningDialog.h"

#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIButton.h"
#include "vlclient/hud/HUD.h"

namespace {

// Keeps a warning open until its OK button has been revealed and pressed. OnShow schedules a
// reveal event and a repeating blink event on the HUD's scheduler, and OnEvent handles both, with
// mOKShown holding the blinking back until the reveal. OnEvent returns true where it drops its
// pointer to a finished event and false to let the blinking go on. Hiding and detaching cancel
// what is still pending.
constexpr UIColor kWhite{255, 255, 255, 255};
constexpr UIColor kRed{255, 0, 0, 255};

} // namespace

HUDGriefWarningDialog::HUDGriefWarningDialog()
{
    mEscapeCloses = false;
}

HUDGriefWarningDialog::~HUDGriefWarningDialog()
{
    CancelAll();
    SaveLayout();
}

EventScheduler* HUDGriefWarningDialog::Scheduler()
{
    HUD* hud = GetHUD();
    return hud != nullptr ? hud->GetEventScheduler() : nullptr;
}

bool HUDGriefWarningDialog::Attach(UIPage* page)
{
    if (page == nullptr)
        return true;
    mDialogPage = page;
    HUDWindow::Attach(page);
    mOKButton = static_cast<UIButton*>(page->GetObjectFromPath("OKButton", UITypeButton));
    if (mOKButton != nullptr)
        mOKButton->AddCallback(this);
    mText = static_cast<UIText*>(page->GetObjectFromPath("Text", UITypeText));
    if (mText != nullptr)
        if (HUD* hud = GetHUD())
            mText->SetLocalText(hud->Localize("@TrainingGriefWarning"));
    if (mOKButton != nullptr)
        mOKButton->SetVisible(false);
    mEscapeCloses = false;
    LoadLayout();
    return true;
}

void HUDGriefWarningDialog::Detach()
{
    SaveLayout();
    CancelAll();
    mRevealEvent = mBlinkEvent = nullptr;
    if (mOKButton != nullptr)
        mOKButton->RemoveCallback(this);
    mOKButton = nullptr;
    mText = nullptr;
    mDialogPage = nullptr;
    HUDWindow::Detach();
}

void HUDGriefWarningDialog::OnShow(UIWidget* widget)
{
    HUDWindow::OnShow(widget);
    // Notices about other widgets go no further than the base class.
    if (widget != mPage || mPage == nullptr)
        return;
    // Grows before use: from its initial 1000 the first showing waits 2000 ms, the second 3000 ms.
    mRevealDelay += 1000;
    if (mOKButton != nullptr)
        mOKButton->SetVisible(false);
    if (EventScheduler* scheduler = Scheduler()) {
        // Clears events left from an earlier showing, so a repeated OnShow does not leave two sets
        // running.
        CancelAll();
        mRevealEvent =
            scheduler->Schedule(kRevealEvent, static_cast<uint32_t>(mRevealDelay), 0, 0, nullptr, this);
        mBlinkEvent = scheduler->Schedule(kBlinkEvent, kBlinkMs, kBlinkMs, -1, nullptr, this);
    }
    if (mText != nullptr)
        mText->SetVisible(true);
    mOKShown = false;
}

void HUDGriefWarningDialog::OnHide(UIWidget* widget)
{
    HUDWindow::OnHide(widget);
    if (widget != mPage || mPage == nullptr)
        return;
    if (Scheduler() != nullptr)
        CancelAll();
    mRevealEvent = mBlinkEvent = nullptr;
    if (HUD* hud = GetHUD())
        hud->RefreshMouseInput(false);
}

void HUDGriefWarningDialog::OnButtonPressed(UIWidget* widget)
{
    if (widget != nullptr && widget == mOKButton && mPage != nullptr)
        Hide();
}

bool HUDGriefWarningDialog::OnEvent(uint32_t /*time*/, ScheduledEvent* event)
{
    if (event == nullptr)
        return true;
    if (event->GetId() == kRevealEvent) {
        if (mOKButton != nullptr)
            mOKButton->SetVisible(true);
        mOKShown = true;
        mRevealEvent = nullptr;
        return true;
    }
    // Ticks before the reveal keep the event alive but are not counted.
    if (mOKButton == nullptr || !mOKShown)
        return false;
    ++mBlinkCount;
    // Odd counts are white and even ones red: 1 white, 2 red. Count 40 would be red but is forced
    // white, so the button ends white after 40 ticks of 350 ms, about 14 seconds. The count
    // carries over between showings; once it has reached 40, the next counted tick sets white and
    // ends the event.
    mOKButton->SetColor(mBlinkCount % 2 == 1 || mBlinkCount >= kBlinkTicks ? kWhite : kRed);
    if (mBlinkCount >= kBlinkTicks) {
        mBlinkEvent = nullptr;
        return true;
    }
    return false;
}
