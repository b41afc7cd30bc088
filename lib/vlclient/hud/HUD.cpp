// The HUD controller: its windows' making, binding, per-frame steps, mouse arbitration, layout and end.
#include "vlclient/hud/HUD.h"

#include "game_engine/core/Engine3d.h"
#include "game_objects/model/GameObject.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITextbox.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/frontend/VideoOptionsUI.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/Crosshair.h"
#include "vlclient/hud/HUDActiveItems.h"
#include "vlclient/hud/HUDAddSoulMark.h"
#include "vlclient/hud/HUDAlarm.h"
#include "vlclient/hud/HUDCharacterPane.h"
#include "vlclient/hud/HUDDamageDirection.h"
#include "vlclient/hud/HUDDragAndDropManager.h"
#include "vlclient/hud/HUDEscapeMenu.h"
#include "vlclient/hud/HUDExclamation.h"
#include "vlclient/hud/HUDGriefIndicator.h"
#include "vlclient/hud/HUDIndicatorDisplay.h"
#include "vlclient/hud/HUDMinimizeBar.h"
#include "vlclient/hud/HUDOutfitInvitation.h"
#include "vlclient/hud/HUDPlayerInterfaceMenu.h"
#include "vlclient/hud/HUDRankPopup.h"
#include "vlclient/hud/HUDRespawnMenu.h"
#include "vlclient/hud/HUDShortcutPage.h"
#include "vlclient/hud/HUDSoldierStatus.h"
#include "vlclient/hud/HUDSoulMarkPane.h"
#include "vlclient/hud/HUDSquadInvitation.h"
#include "vlclient/hud/HUDSquadList.h"
#include "vlclient/hud/HUDStatusIcon.h"
#include "vlclient/hud/HUDVehicleIcons.h"
#include "vlclient/hud/HUDVoiceInvitation.h"
#include "vlclient/hud/PerformancePane.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/HUDRadar.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/HUDChat.h"
#include "vlclient/social/HUDOutfitCreationPane.h"
#include "vlclient/social/HUDOutfitPane.h"
#include "vlclient/social/HUDPlayerPane.h"
#include "vlclient/social/HUDVoiceMacro.h"
#include "vlclient/terminals/HUDCSManagement.h"
#include "vlclient/terminals/HUDObjectPane.h"
#include "vlclient/terminals/HUDTrade.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The HUD's own tick advances in steps of this many milliseconds.
constexpr uint32_t kTickStep = 16;

// Each entry is a dotted path, a child's name and then its property, so CreateWindows can switch
// the four indicators off through the page itself without finding or keeping the widgets.
constexpr const char* kDamageIndicators[] = {"FrontDamageIndicator.Visible", "LeftDamageIndicator.Visible",
                                             "RightDamageIndicator.Visible", "RearDamageIndicator.Visible"};

// Looks up an object by path and casts it to the type asked for. The cast is unchecked and relies
// on the lookup honouring T::TypeId. A null parent gives null, so lookups can be chained: if
// "PingInfo" is not found, mStatsPage is null and so is each text sought under it.
template <class T> T* Find(UIBaseObject* parent, const char* path)
{
    return parent != nullptr ? static_cast<T*>(parent->GetObjectFromPath(path, T::TypeId)) : nullptr;
}

// The root widget above an object, or null (an object that is its own root has none above it).
const UIWidget* RootWidget(const UIBaseObject* object)
{
    const UIBaseObject* root = object != nullptr ? object->GetRoot() : nullptr;
    // The type test has to come before the cast below, because GetRoot promises no more than a
    // base object. Callers take null as "no size to be had here" and fall back to their own
    // defaults.
    if (root == nullptr || root == object || !root->IsA(UITypeWidget))
        return nullptr;
    return static_cast<const UIWidget*>(root);
}

// Runs the maker for one window class and passes it the HUD. A class without a maker gives a null
// window, so code that uses the window members has to test them first.
template <class T, class Maker> std::unique_ptr<T> Make(const Maker& maker, HUD& hud)
{
    return maker ? maker(hud) : nullptr;
}

} // namespace

HUD::HUD()
{
    AddToken(InternedName("hprint"), 0);
}

// Only stores the makers. No window exists until CreateWindows is given a page to bind them to.
HUD::HUD(HUDClasses classes) : mClasses(std::move(classes))
{
    AddToken(InternedName("hprint"), 0);
    // A hover an earlier HUD meant to pass by (a pane it opened under the pointer) is not this one's.
    HUDWindow::sSuppressHover = false;
    // The UI controller making this HUD is already the current one.
    if (VorlaneUI* ui = VorlaneUI::Get())
        SetObjectServices(ui->GetObjectServices());
}

// Takes the HUD down in a fixed order: open panes and the indicator display, then windows waiting
// to be deleted, then remaining dialogs, the page callback, and the windows one by one. Resetting
// them here, and not leaving it to the member destructors, keeps the order independent of how the
// members are declared.
HUD::~HUD()
{
    SetObjectServices(nullptr);
    CloseAllPanes();
    mIndicatorDisplay.reset();
    // Has to run before the dialogs below are deleted. A dialog waiting in mClosingDialogs can
    // still be listed in mDialogs; this call deletes it and takes it off that list, so the loop
    // below cannot delete it a second time.
    DeleteClosedWindows();
    // Dialogs still open go too.
    std::vector<HUDWindow*> dialogs;
    // The list is emptied before anything is deleted, so a dialog whose destructor touches
    // mDialogs cannot upset the loop.
    dialogs.swap(mDialogs);
    for (HUDWindow* dialog : dialogs)
        delete dialog;

    // The page holds the address of mPageEvents, a member of this object, so it must be taken back
    // before the HUD's memory goes. After DetachWindows the page pointer is null and the callback
    // has already been removed.
    if (mHUDPage != nullptr)
        mHUDPage->RemoveCallback(&mPageEvents);

    mRadar.reset();
    mCharacterPane.reset();
    mStatisticsPane.reset();
    mActiveItems.reset();
    mVehicleIcons.reset();
    mOutfitPane.reset();
    mOutfitCreationPane.reset();
    mOutfitListPane.reset();
    mPlayerPane.reset();
    mSoldierStatus.reset();
    mChat.reset();
    mVoiceMacro.reset();
    mOverheadMap.reset();
    mShortcuts.reset();
    mSoldierManagement.reset();
    mPlayerInterfaceMenu.reset();
    mEscapeMenu.reset();
    mBugReport.reset();
    // The customer-service windows go with the rest, saving their layouts.
    mCSManagement.reset();
    mCSNewRequest.reset();
    mSoulMark.reset();
    mAddSoulMark.reset();
    mRespawnMenu.reset();
    mOutfitInvitation.reset();
    mSquadInvitation.reset();
    mVoiceInvitation.reset();
    mSquadList.reset();
    mFriends.reset();
    mExclamation.reset();
    mOKDialog.reset();
    mTrainingZone.reset();
    mPerformance.reset();
    mDragAndDrop.reset();
    mAvatarOxygen.reset();
    mVehicleOxygen.reset();
    mDamageDirection.reset();
    mGriefIndicator.reset();
    mRankPopup.reset();
    mAlarm.reset();
    mRadarIcon.reset();
    mMosquitoIcon.reset();
    mCrouchIcon.reset();
    // Last, so that the windows before it leave it as they go.
    mMinimizeBar.reset();
}

// Runs once in the HUD's life, from the first CreateWindows. Each maker receives a HUD that is
// still being filled, so a window made early finds the later members null. The minimize bar is
// made first and destroyed last. The grief indicator is not made here but in CreateWindows, once
// the minimize bar has its page.
void HUD::MakeWindows()
{
    HUDClasses& c = mClasses;
    mMinimizeBar = Make<HUDMinimizeBar>(c.minimizeBar, *this);
    mRadar = Make<HUDRadar>(c.radar, *this);
    mCharacterPane = Make<HUDCharacterPane>(c.characterPane, *this);
    mStatisticsPane = Make<HUDWindow>(c.statisticsPane, *this);
    mOutfitPane = Make<HUDOutfitPane>(c.outfitPane, *this);
    mOutfitCreationPane = Make<HUDOutfitCreationPane>(c.outfitCreationPane, *this);
    mOutfitListPane = Make<HUDWindow>(c.outfitListPane, *this);
    mPlayerPane = Make<HUDPlayerPane>(c.playerPane, *this);
    mSoldierStatus = Make<HUDSoldierStatus>(c.soldierStatus, *this);
    mChat = Make<HUDChat>(c.chat, *this);
    mVoiceMacro = Make<HUDVoiceMacro>(c.voiceMacro, *this);
    mOverheadMap = Make<HUDOverheadMap>(c.overheadMap, *this);
    mShortcuts = Make<HUDShortcutPage>(c.shortcuts, *this);
    mSoldierManagement = Make<HUDWindow>(c.soldierManagement, *this);
    mPlayerInterfaceMenu = Make<HUDPlayerInterfaceMenu>(c.playerInterfaceMenu, *this);
    mEscapeMenu = Make<HUDEscapeMenu>(c.escapeMenu, *this);
    mBugReport = Make<HUDWindow>(c.bugReport, *this);
    mCSManagement = Make<HUDCSManagement>(c.csManagement, *this);
    mCSNewRequest = Make<HUDWindow>(c.csNewRequest, *this);
    mAlarm = Make<HUDAlarm>(c.alarm, *this);
    mSoulMark = Make<HUDSoulMarkPane>(c.soulMark, *this);
    mAddSoulMark = Make<HUDAddSoulMark>(c.addSoulMark, *this);
    mRespawnMenu = Make<HUDRespawnMenu>(c.respawnMenu, *this);
    mIndicatorDisplay = Make<HUDIndicatorDisplay>(c.indicatorDisplay, *this);
    mActiveItems = Make<HUDActiveItems>(c.activeItems, *this);
    mVehicleIcons = Make<HUDVehicleIcons>(c.vehicleIcons, *this);
    mOutfitInvitation = Make<HUDOutfitInvitation>(c.outfitInvitation, *this);
    mSquadInvitation = Make<HUDSquadInvitation>(c.squadInvitation, *this);
    mVoiceInvitation = Make<HUDVoiceInvitation>(c.voiceInvitation, *this);
    mSquadList = Make<HUDSquadList>(c.squadList, *this);
    mFriends = Make<HUDWindow>(c.friends, *this);
    mExclamation = Make<HUDExclamation>(c.exclamation, *this);
    mOKDialog = Make<HUDWindow>(c.griefWarningDialog, *this);
    mTrainingZone = Make<HUDWindow>(c.trainingZone, *this);
    mPerformance = Make<PerformancePane>(c.performance, *this);
    mDragAndDrop = Make<HUDDragAndDropManager>(c.dragAndDrop, *this);
    mAvatarOxygen = Make<HUDWindow>(c.avatarOxygen, *this);
    mVehicleOxygen = Make<HUDWindow>(c.vehicleOxygen, *this);
    mDamageDirection = Make<HUDDamageDirection>(c.damageDirection, *this);
    mRankPopup = Make<HUDRankPopup>(c.rankPopup, *this);
    mRadarIcon = Make<HUDStatusIcon>(c.radarIcon, *this);
    mMosquitoIcon = Make<HUDStatusIcon>(c.mosquitoIcon, *this);
    mCrouchIcon = Make<HUDStatusIcon>(c.crouchIcon, *this);
}

// Binds the HUD to a page. It can run again after DetachWindows: the windows are made the first
// time only, while the widget lookups, the frame-rate page and the attachments are redone for each
// page. DetachWindows must come between two binds, or the pointer to the earlier frame-rate page
// is overwritten and that page can no longer be removed. The HUD page is left hidden at the end.
void HUD::CreateWindows(UIPage* page)
{
    if (page == nullptr)
        return;
    // Set before the windows are made, because the makers receive this HUD and because
    // AttachWindow does nothing while the page pointer is null.
    mHUDPage = page;
    const bool first = !mWindowsMade;
    if (first)
        MakeWindows();
    if (mIndicatorDisplay)
        mIndicatorDisplay->Setup(page);
    if (mDragAndDrop)
        mDragAndDrop->Setup();

    // Matched by RemoveCallback in DetachWindows, or in the destructor if the HUD goes while still
    // bound.
    page->AddCallback(&mPageEvents);
    for (const char* property : kDamageIndicators)
        page->SetProperty(property, u"false");

    // The bar gets its page ahead of the windows bound in AttachWindows, in keeping with its being
    // made before them and destroyed after them.
    AttachWindow(mMinimizeBar.get(), "Minimize");
    // Made on the first bind only, but Init below runs on every bind because it needs the current
    // page.
    if (first)
        mGriefIndicator = Make<HUDGriefIndicator>(mClasses.griefIndicator, *this);
    mWindowsMade = true;
    if (mGriefIndicator)
        mGriefIndicator->Init(page);

    FindWidgets(page);
    mUnarmedCrosshairPage = Find<UIPage>(page, "UnarmedCrosshair");
    mDamageFeedback = Find<UIWidget>(page, "DamageFeedback");
    mGriefFeedback = Find<UIWidget>(page, "GriefFeedback");
    mStatsPage = Find<UIPage>(page, "PingInfo");
    // These six texts live under the statistics page. Without that page they are all null, and
    // then no movable frame-rate page is made either.
    mPingText = Find<UIText>(mStatsPage, "Ping");
    mAvgPingText = Find<UIText>(mStatsPage, "Avg");
    mFramerateText = Find<UIText>(mStatsPage, "Framerate");
    mPolygonsText = Find<UIText>(mStatsPage, "Polygons");
    mUpstreamText = Find<UIText>(mStatsPage, "Upstream");
    mDownstreamText = Find<UIText>(mStatsPage, "Downstream");
    if (mStatsPage != nullptr)
        mStatsPage->SetVisible(false);

    // The frame rate gets a movable page of its own in front of the HUD.
    if (mFramerateText != nullptr) {
        // Added to the HUD page as a child straight away. The member is kept so that DetachWindows
        // can remove exactly this page, which does not come from the markup.
        mFrameratePage = new UIPage;
        page->AddChild(mFrameratePage);
        page->MoveChild(mFrameratePage, UIMoveToFront);
        mFrameratePage->SetProperty("PackLocation", u"");
        mFrameratePage->SetProperty("movable", u"True");
        mFrameratePage->SetProperty("resizable", u"True");
        mFrameratePage->SetProperty("GetsInput", u"false");
        mFrameratePage->SetSize({700, 400});
        mFrameratePage->SetLocation(5, 150);
        // A duplicate is used so that the original text stays in its place on the statistics page.
        // The result is tested because without a copy the new page simply stays empty.
        mFramerateCopy = static_cast<UIText*>(mFramerateText->DuplicateObject());
        if (mFramerateCopy != nullptr) {
            mFrameratePage->AddChild(mFramerateCopy);
            mFramerateCopy->SetLocation(0, 0);
            mFramerateCopy->SetSize({400, 400});
            mFramerateCopy->SetProperty("PackLocation", u"");
            mFramerateCopy->SetProperty("PackSize", u"1,1");
        }
    }
    for (UIText* text :
         {mPingText, mAvgPingText, mFramerateText, mPolygonsText, mUpstreamText, mDownstreamText})
        if (text != nullptr)
            text->SetLocalText(UIString());

    // From here on the order matters: the windows need their pages before the player's status is
    // shown in them, and UpdateArea at the end reads the heights of the item bar's and squad
    // list's pages.
    AttachWindows();
    // The bound windows show the tracked player as they are now.
    RefreshPlayerStatus();
    for (HUDStatusIcon* icon : {mRadarIcon.get(), mMosquitoIcon.get(), mCrouchIcon.get()})
        if (icon != nullptr)
            icon->Init(page);
    page->SetVisible(false);
    // Runs although the page has just been hidden, so size and layout are already right when it is
    // shown.
    UpdateArea();
}

// Binds one window to the page found at a path under the HUD page. A null window, an unbound HUD
// or a path that leads to no page leaves the window as it was, so a layout may leave pages out.
// With hide set, the window is hidden right after it is attached.
void HUD::AttachWindow(HUDWindow* window, const char* path, bool hide)
{
    if (window == nullptr || mHUDPage == nullptr)
        return;
    auto* page = static_cast<UIPage*>(mHUDPage->GetObjectFromPath(path, UITypePage));
    if (page == nullptr)
        return;
    window->Attach(page);
    if (hide)
        window->Hide();
}

// Needs mHUDPage to be set: the soldier status lookup uses it without a test. Two of the paths
// reach inside the item bar's page, "ActiveItems.SoldierStatus" and "ActiveItems.ShortcutPage", so
// those windows sit within another window's page.
void HUD::AttachWindows()
{
    // The soldier status is found by path whatever its type.
    if (mSoldierStatus) {
        auto* status = static_cast<UIPage*>(mHUDPage->GetObjectFromPath("ActiveItems.SoldierStatus", 0));
        if (status != nullptr)
            mSoldierStatus->Attach(status);
    }
    AttachWindow(mChat.get(), "Chat");
    AttachWindow(mVoiceMacro.get(), "VoiceMacro", true);
    AttachWindow(mRadar.get(), "Radar");
    AttachWindow(mSquadList.get(), "SquadList");
    AttachWindow(mFriends.get(), "FriendsList");
    AttachWindow(mExclamation.get(), "ExclamationHelp");
    AttachWindow(mOKDialog.get(), "OKDialog", true);
    AttachWindow(mTrainingZone.get(), "TrainingZone", true);
    AttachWindow(mCharacterPane.get(), "CharacterPane", true);
    AttachWindow(mStatisticsPane.get(), "StatisticsPane", true);
    AttachWindow(mVehicleIcons.get(), "VehicleIcons", true);
    AttachWindow(mActiveItems.get(), "ActiveItems");
    AttachWindow(mOutfitPane.get(), "OutfitPane");
    AttachWindow(mOutfitCreationPane.get(), "OutfitCreationPane");
    AttachWindow(mOutfitListPane.get(), "OutfitListPane");
    AttachWindow(mPlayerPane.get(), "PlayerPane", true);
    AttachWindow(mOverheadMap.get(), "OverheadMap");
    AttachWindow(mShortcuts.get(), "ActiveItems.ShortcutPage");
    // The shortcut page is shown explicitly, whatever visibility the markup gave it, but only if
    // the attach above really found a page.
    if (mShortcuts && mShortcuts->GetPage() != nullptr)
        mShortcuts->SetVisible(true);
    AttachWindow(mSoldierManagement.get(), "SoldierManagement");
    AttachWindow(mPlayerInterfaceMenu.get(), "PlayerInterfaceMenu");
    AttachWindow(mEscapeMenu.get(), "EscapeMenu");
    AttachWindow(mBugReport.get(), "BugReportPane");
    AttachWindow(mCSManagement.get(), "CSManagement");
    AttachWindow(mCSNewRequest.get(), "CSNewRequest");
    AttachWindow(mAlarm.get(), "Alarm");
    AttachWindow(mSoulMark.get(), "SoulMark");
    AttachWindow(mAddSoulMark.get(), "AddSoulMark");
    AttachWindow(mRespawnMenu.get(), "RespawnMenu");
    AttachWindow(mOutfitInvitation.get(), "AcceptOutfitInvitation");
    AttachWindow(mSquadInvitation.get(), "AcceptSquadInvitation");
    AttachWindow(mVoiceInvitation.get(), "AcceptVoiceInvitation");
    // The performance pane does not go through AttachWindow. It looks up its own page by name, and
    // its counterpart in DetachWindows is Release.
    if (mPerformance)
        mPerformance->Initialize(mHUDPage, "Performance");
    AttachWindow(mAvatarOxygen.get(), "AvatarOxygen");
    AttachWindow(mVehicleOxygen.get(), "VehicleOxygen");
    AttachWindow(mRankPopup.get(), "RankPopup");
}

void HUD::FindWidgets(UIPage* page)
{
    mMessageText = Find<UIText>(page, "Info");
    mBaseCrosshairPage = Find<UIPage>(page, "BaseCrosshair");
    mZoomText = Find<UIText>(mBaseCrosshairPage, "Zoom");
    mTargetNameText = Find<UIText>(mBaseCrosshairPage, "TargettedObjectName");
    mProgressView = Find<UIPage>(page, "ProgressView");
    mProgressLabel = Find<UIText>(mProgressView, "InfoText");
    mProgressBar = Find<UIWidget>(mProgressView, "Progress");
    // The name is made visible but fully transparent, so it can be brought up later by raising its
    // opacity alone.
    if (mTargetNameText != nullptr) {
        mTargetNameText->SetVisible(true);
        mTargetNameText->SetOpacity(0.0f);
        mTargetNameText->SetLocalText(UIString());
    }
    // Cleared along with the widget's text, so the remembered name and the one on screen agree
    // after a new bind.
    mTargetName.clear();
    // The message line starts empty and clear: as the markup leaves it, fully opaque without a text, it
    // counted as a message still showing, and no key hint (the use prompts) ever took its place.
    if (mMessageText != nullptr) {
        mMessageText->SetOpacity(0.0f);
        mMessageText->SetLocalText(UIString());
    }
}

// Drops the pointers into the page's widget tree without deleting anything. With mHUDPage null,
// methods such as UpdateArea, RefreshMouseInput and Colorize return at once, and IsCursorShown
// answers false. A widget pointer added to FindWidgets or CreateWindows must be cleared here too,
// or it outlives its page.
void HUD::ForgetWidgets()
{
    mHUDPage = nullptr;
    mMessageText = nullptr;
    mBaseCrosshairPage = nullptr;
    mZoomText = mTargetNameText = nullptr;
    mProgressView = nullptr;
    mProgressLabel = nullptr;
    mProgressBar = nullptr;
    mUnarmedCrosshairPage = nullptr;
    mDamageFeedback = nullptr;
    mGriefFeedback = nullptr;
    mStatsPage = nullptr;
    mPingText = mAvgPingText = mFramerateText = mPolygonsText = mUpstreamText = mDownstreamText = nullptr;
    mFramerateCopy = nullptr;
    mFrameratePage = nullptr;
}

// Unbinds the HUD from its page but keeps the windows themselves. mWindowsMade stays set, so the
// next CreateWindows attaches the same windows to the new page. A second call in a row returns at
// once because the page pointer is already null.
void HUD::DetachWindows()
{
    if (mHUDPage == nullptr)
        return;
    mHUDPage->RemoveCallback(&mPageEvents);
    // The frame-rate page was the HUD's own: it goes with the binding, and a later attach makes it again.
    if (mFrameratePage != nullptr)
        mHUDPage->RemoveChild(mFrameratePage);
    // Has to follow the two steps above, which still need mHUDPage and mFrameratePage.
    ForgetWidgets();

    // A window that was never made, or whose page was not found when binding, has nothing to
    // detach and is skipped.
    auto detach = [](HUDWindow* window) {
        if (window != nullptr && window->GetPage() != nullptr)
            window->Detach();
    };
    for (HUDWindow* window : std::initializer_list<HUDWindow*>{
             static_cast<HUDWindow*>(mRadar.get()), static_cast<HUDWindow*>(mCharacterPane.get()),
             mStatisticsPane.get(), static_cast<HUDWindow*>(mActiveItems.get()), mVehicleIcons.get(),
             static_cast<HUDWindow*>(mOutfitPane.get()), mOutfitCreationPane.get(), mOutfitListPane.get(),
             static_cast<HUDWindow*>(mPlayerPane.get()), mSoldierStatus.get(),
             static_cast<HUDWindow*>(mChat.get()), static_cast<HUDWindow*>(mVoiceMacro.get())})
        detach(window);
    if (mPerformance)
        mPerformance->Release();
    for (HUDWindow* window :
         std::initializer_list<HUDWindow*>{static_cast<HUDWindow*>(mSquadList.get()),
                                           mFriends.get(),
                                           static_cast<HUDWindow*>(mExclamation.get()),
                                           mOKDialog.get(),
                                           mTrainingZone.get(),
                                           static_cast<HUDWindow*>(mOverheadMap.get()),
                                           static_cast<HUDWindow*>(mShortcuts.get()),
                                           mSoldierManagement.get(),
                                           static_cast<HUDWindow*>(mPlayerInterfaceMenu.get()),
                                           static_cast<HUDWindow*>(mEscapeMenu.get()),
                                           mBugReport.get(),
                                           static_cast<HUDWindow*>(mCSManagement.get()),
                                           mCSNewRequest.get(),
                                           static_cast<HUDWindow*>(mAlarm.get()),
                                           mSoulMark.get(),
                                           mAddSoulMark.get(),
                                           static_cast<HUDWindow*>(mRespawnMenu.get()),
                                           mOutfitInvitation.get(),
                                           mSquadInvitation.get(),
                                           mVoiceInvitation.get(),
                                           static_cast<HUDWindow*>(mMinimizeBar.get()),
                                           mAvatarOxygen.get(),
                                           mVehicleOxygen.get(),
                                           mRankPopup.get()})
        detach(window);
}

// Moves the HUD's tick forward in whole steps and passes the real time to the map, the respawn
// menu and the alarm. Those three get no tick while hidden, so they must cope with gaps between
// the times they see.
void HUD::Tick(uint32_t now)
{
    // Zero stands for "not started yet": the first call takes the current time as its base, so no
    // huge first step arises.
    if (mLastTick == 0) {
        mLastTick = now;
    } else {
        // Unsigned differences keep the steps right across the timer's wrap.
        const uint32_t elapsed = now - mLastTick;
        // Only whole steps are added, and 1 to 16 ms are always left over for the next call. With
        // mLastTick at 1000 and now at 1050, elapsed is 50, (50 - 1) / 16 gives 3 steps and
        // mLastTick becomes 1048. At exactly 16 ms nothing moves yet.
        if (elapsed > kTickStep)
            mLastTick += (elapsed - 1) / kTickStep * kTickStep;
    }
    if (mOverheadMap && mOverheadMap->IsVisible())
        mOverheadMap->Update(now);
    if (mRespawnMenu && mRespawnMenu->IsVisible())
        mRespawnMenu->Tick(now);
    if (mAlarm && mAlarm->IsVisible())
        mAlarm->Tick(now);
}

// Advances the parts of the HUD that change with time, then clears up. Deletion comes after the
// updates, so a window that asks to be closed during its own update is not destroyed while that
// code is still running.
void HUD::UpdateFrame(float seconds)
{
    if (mChat)
        mChat->Update(seconds);
    if (mGriefIndicator)
        mGriefIndicator->Update(seconds);
    if (mCharacterPane)
        mCharacterPane->UpdateImplantTimers(seconds);
    if (mDamageDirection)
        mDamageDirection->Update();
    if (mOutfitCreationPane)
        mOutfitCreationPane->Update(seconds);
    GameObject* avatar = PlayerObject();
    // A root parent other than the player means the player is inside or attached to something
    // else, such as a vehicle. Only then are altitude, speed and vehicle health refreshed.
    if (mActiveItems && avatar != nullptr && avatar->GetRootParent() != avatar) {
        mActiveItems->UpdateAltimeter();
        mActiveItems->UpdateSpeedometer();
        mActiveItems->UpdateVehicleHealth();
    }

    DeleteClosedWindows();
    // A drag cannot go on without a pointer. RefreshMouseInput keeps the cursor on while something
    // is being dragged, so this takes effect when the cursor is switched off in some other way or
    // the HUD is unbound.
    if (mDragAndDrop && !IsCursorShown())
        mDragAndDrop->CancelDrag();
}

// Deletes the panes and dialogs queued for closing. Panes go first: a dialog queued by a pane's
// destructor is still deleted in this call, while a pane queued by a dialog's destructor waits for
// the next one.
void HUD::DeleteClosedWindows()
{
    // The lists are taken first, so a destructor may close or release another window.
    std::vector<HUDObjectPane*> panes;
    panes.swap(mClosingPanes);
    for (HUDObjectPane* pane : panes)
        delete pane;
    std::vector<HUDWindow*> dialogs;
    dialogs.swap(mClosingDialogs);
    for (HUDWindow* dialog : dialogs) {
        // Taken off the list of live dialogs before it is deleted, so mDialogs never holds a
        // dangling pointer and the HUD's destructor does not delete the dialog again.
        mDialogs.erase(std::remove(mDialogs.begin(), mDialogs.end(), dialog), mDialogs.end());
        delete dialog;
    }
}

// Tells whether something on screen needs the pointer. The escape menu and the overhead map are
// left out on purpose of this answer: RefreshMouseInput adds them itself, so with only the map
// open this returns false.
bool HUD::IsMouseModeNeeded()
{
    if (!mOpenPanes.empty())
        return true;
    auto visible = [](HUDWindow* window) { return window != nullptr && window->IsVisible(); };
    // The windows in this first group count only while the HUD page itself is visible. Those in
    // the second group below count whether it is or not.
    if (mHUDPage != nullptr && mHUDPage->IsVisible())
        for (HUDWindow* window : std::initializer_list<HUDWindow*>{
                 static_cast<HUDWindow*>(mCharacterPane.get()), mStatisticsPane.get(),
                 static_cast<HUDWindow*>(mPlayerPane.get()), static_cast<HUDWindow*>(mOutfitPane.get()),
                 mOutfitCreationPane.get(), mBugReport.get()})
            if (visible(window))
                return true;
    for (HUDWindow* window : std::initializer_list<HUDWindow*>{
             static_cast<HUDWindow*>(mVoiceMacro.get()), mTrainingZone.get(),
             static_cast<HUDWindow*>(mPlayerInterfaceMenu.get()), static_cast<HUDWindow*>(mExclamation.get()),
             mSoulMark.get(), mAddSoulMark.get(), static_cast<HUDWindow*>(mRespawnMenu.get())})
        if (visible(window))
            return true;
    if (mChat && mChat->IsInTextEntry())
        return true;
    // The video options window belongs to the UI controller and not to the HUD, and either of the
    // two may not exist yet.
    VorlaneUI* ui = VorlaneUI::Get();
    VideoOptionsUI* video = ui != nullptr ? ui->GetVideoOptions() : nullptr;
    return video != nullptr && video->IsVisible();
}

// Decides afresh whether the HUD or the game has the mouse, and writes the answer to the page.
// With release set, no window is asked and the mouse goes back to the game, unless a drag is under
// way.
void HUD::RefreshMouseInput(bool release)
{
    if (mHUDPage == nullptr)
        return;
    bool keep = false;
    if (!release) {
        for (const auto& [object, pane] : mOpenPanes)
            if (pane->WantsMouse()) {
                keep = true;
                break;
            }
        if (!keep)
            keep = IsMouseModeNeeded();
        if (!keep && mHUDPage->IsVisible())
            keep = (mEscapeMenu && mEscapeMenu->IsVisible()) || (mOverheadMap && mOverheadMap->IsVisible());
    }
    // Overrides even an explicit release. If the cursor went off in the middle of a drag, the next
    // UpdateFrame would cancel it.
    if (mDragAndDrop && mDragAndDrop->IsDragging())
        keep = true;
    // Happens in both cases: keeping the mouse never keeps the keyboard captured.
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(false);
    if (keep) {
        // The HUD takes the mouse from the game: it shows the pointer too, or the mouse would move nothing.
        mHUDPage->SetProperty("WantsInput", u"Mouse");
        mHUDPage->SetProperty("ShowCursor", u"True");
    } else {
        mHUDPage->SetProperty("WantsInput", u"False");
        mHUDPage->SetProperty("ShowCursor", u"False");
    }
}

// Takes the mouse without asking whether any window needs it. The next RefreshMouseInput decides
// again and may give it back to the game.
void HUD::ShowMouseCursor()
{
    if (mHUDPage == nullptr)
        return;
    mHUDPage->SetProperty("WantsInput", u"Mouse");
    mHUDPage->SetProperty("ShowCursor", u"True");
}

// The page's own property is the only record of the cursor's state, so it is read back each time.
// An unbound HUD or an unreadable property counts as not shown.
bool HUD::IsCursorShown()
{
    bool shown = false;
    return mHUDPage != nullptr && mHUDPage->GetPropertyBoolean("ShowCursor", shown) && shown;
}

// Ends the hover suppression shared by all HUD windows. Events for any widget other than the HUD
// page are ignored.
void HUD::OnMouseEnter(UIWidget* widget)
{
    if (widget == nullptr || widget != mHUDPage)
        return;
    UIManager* manager = UIManager::Existing();
    auto* root = static_cast<UIPage*>(mHUDPage->GetRoot());
    if (manager == nullptr || root == nullptr)
        return;
    // Entering the page is not enough, since the pointer may still be over one of its children.
    // Suppression ends only when the topmost hit at the pointer is the bare HUD page itself.
    if (root->GetWidgetFromPoint(manager->GetMouseLocation(), true) == mHUDPage)
        HUDWindow::sSuppressHover = false;
}

// Fits the HUD to the screen and lays the windows out again. The order matters: the page is sized
// and packed first, then the free area is worked out from the bar and the squad list, and only
// then are windows, indicators and crosshairs placed. Without an engine the root widget's size is
// used, and without either the page becomes 0 by 0.
void HUD::UpdateArea()
{
    if (mHUDPage == nullptr)
        return;
    int32_t width = 0;
    int32_t height = 0;
    if (Engine3d* engine = Engine3d::Get()) {
        width = static_cast<int32_t>(std::lround(engine->GetScreenWidth()));
        height = static_cast<int32_t>(std::lround(engine->GetScreenHeight()));
    } else if (const UIWidget* root = RootWidget(mHUDPage)) {
        width = root->GetWidth();
        height = root->GetHeight();
    }
    mHUDPage->SetSize({width, height});
    mHUDPage->Pack();

    if (mActiveItems) {
        // These values stand only if the bar has no page or its page has no root widget above it.
        int32_t rootWidth = 800;
        int32_t rootHeight = 600;
        UIPage* barPage = mActiveItems->GetPage();
        if (const UIWidget* root = RootWidget(barPage)) {
            rootWidth = root->GetWidth();
            rootHeight = root->GetHeight();
        }
        int32_t top = 0;
        int32_t areaHeight = rootHeight;
        const int32_t bar = barPage != nullptr ? barPage->GetHeight() : 0;
        // A bar docked at the top moves top down and leaves areaHeight whole; otherwise its height
        // comes off areaHeight. With a root height of 600 and a bar of 50, that gives 50 and 600,
        // or 0 and 550.
        if (mActiveItems->IsDockedTop())
            top = bar;
        else
            areaHeight = rootHeight - bar;
        // The squad list narrows the area by the same rule, but only while it is visible. With the
        // bar of 50 at the bottom and a list of 100 docked at the top, the values become 100 and
        // 550.
        if (mSquadList && mSquadList->GetPage() != nullptr && mSquadList->GetPage()->IsVisible()) {
            const int32_t list = mSquadList->GetPage()->GetHeight();
            if (mSquadList->IsDockedTop())
                top += list;
            else
                areaHeight -= list;
        }
        HUDWindow::SetArea({0, top, rootWidth, areaHeight});
    }
    HUDWindow::RepositionAll();
    if (mIndicatorDisplay)
        mIndicatorDisplay->Rebuild();
    for (const std::unique_ptr<Crosshair>& crosshair : mCrosshairs)
        crosshair->Recentre();
}

void HUD::DrawIndicators(ClientGameObject* player, bool freeCamera)
{
    if (mIndicatorDisplay)
        mIndicatorDisplay->Draw(player, freeCamera);
}

// Colours the widgets under the HUD page that ask for it through their "colorize" property; the
// others keep their own colours.
void HUD::Colorize(const UIColor& color)
{
    // Child pages are visited as they are met; a list of pending objects keeps deep trees off the stack.
    if (mHUDPage == nullptr)
        return;
    UIObjectList pending{mHUDPage};
    UIObjectList children;
    while (!pending.empty()) {
        UIBaseObject* object = pending.back();
        pending.pop_back();
        bool colorize = false;
        if (object->IsA(UITypeWidget) && object->GetPropertyBoolean("colorize", colorize) && colorize) {
            static_cast<UIWidget*>(object)->SetColor(color);
            // Texts and text boxes hold their text colour apart from the widget colour set above,
            // and each type has its own setter, so the exact type must be known before the cast.
            if (object->IsA(UITypeText))
                static_cast<UIText*>(object)->SetTextColor(color);
            else if (object->IsA(UITypeTextbox))
                static_cast<UITextbox*>(object)->SetTextColor(color);
        }
        if (object->IsA(UITypePage)) {
            object->GetChildren(children);
            // Added in reverse because the list is emptied from the back. Children A, B, C are
            // pushed as C, B, A, so A and all it contains are handled before B.
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
    }
}

// A map set on this HUD takes precedence over the shared one. The result can still be null, which
// Localize allows for.
VorlaneStringMap* HUD::GetStringMap()
{
    return mStringMap != nullptr ? mStringMap : VorlaneStringMap::Instance();
}

// Without a string map the key itself comes back in brackets, "ok" as "(ok)", so the text stays
// readable and the gap shows. What an unknown key gives when there is a map is up to LookupString.
UIString HUD::Localize(std::string_view key)
{
    if (VorlaneStringMap* map = GetStringMap())
        return map->LookupString(key);
    UIString missing = u"(";
    // The cast keeps bytes above 0x7F from being sign-extended where char is signed: 0xE9 becomes
    // 0x00E9 and not 0xFFE9. Each byte becomes one character, with no UTF-8 decoding.
    for (char c : key)
        missing.push_back(static_cast<unsigned char>(c));
    missing.push_back(u')');
    return missing;
}

// The player set on the HUD comes first, and the game's own player object stands in when there is
// none. Null is a normal answer, for instance before a game exists, so callers must test it as
// UpdateFrame does.
GameObject* HUD::PlayerObject()
{
    if (mPlayer != nullptr)
        return mPlayer;
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    return game != nullptr ? game->GetPlayerObject() : nullptr;
}
