// The HUD window base: binding to a page, showing and hiding, focus, the input mode of the HUD page,
// minimising, mouse moves and resizes, placement in the HUD area and the layout file.
#include "vlclient/hud/HUDWindow.h"

#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UICursor.h"
#include "ui/widgets/UIImage.h"
#include "utils/IniFile.h"
#include "utils/LogSink.h"
#include "utils/StartupDirectory.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDMinimizeBar.h"
#include "vlclient/shell/VorlaneUI.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Binds each HUD window to a UI page and keeps focus, input, placement and saved layout in step
// with it. Attach must come first, since nearly all work needs mPage; Detach saves, restores a
// minimised page and unbinds. The windows share sWindows, where the last one focused stands first,
// and RefreshInputMode walks that list to decide who gets the keyboard and cursor. A position is
// held as an alignment plus offsets, so it can be applied again when the area changes. Mouse drags
// and LoadLayout change it, and SaveLayout writes it when marked dirty.
std::vector<HUDWindow*> HUDWindow::sWindows;
// The area windows are placed in unless they set mUseFullScreen.
HUDWindow::Area HUDWindow::sArea;
// A one-shot flag shared by the windows: the next enter or leave event that reaches a window's own
// page clears it and is otherwise ignored.
bool HUDWindow::sSuppressHover = false;

namespace {

UIImage* FindImage(UIWidget* frame, const char* path)
{
    return frame != nullptr ? static_cast<UIImage*>(frame->GetObjectFromPath(path, UITypeImage)) : nullptr;
}

UIPage* ParentPage(const UIWidget* widget)
{
    UIBaseObject* parent = widget != nullptr ? widget->GetParent() : nullptr;
    // A parent of another type gives null, and callers then skip raising and focusing.
    return parent != nullptr && parent->IsA(UITypePage) ? static_cast<UIPage*>(parent) : nullptr;
}

bool PageFlag(const UIPage& page, const char* name)
{
    // Stays false when the page doesn't set the property.
    bool value = false;
    page.GetPropertyBoolean(name, value);
    return value;
}

// Zone multipliers of the width and height.
constexpr int kZoneX[9] = {-1, 0, 1, 1, 1, 0, -1, -1, 0};
// Zones run clockwise from the top left corner: 0 to 7 are corners and edges, 8 is the inside. -1
// means that moving left or up enlarges: in zone 0 a move of -5 adds 5 to the width.
constexpr int kZoneY[9] = {-1, -1, -1, 0, 1, 1, 1, 0, 0};
// Indexed by the same zone numbers. Opposite corners share a cursor, and the inside gets the pan
// cursor.
constexpr const char* kZoneCursor[9] = {"Cursors.ResizeSE", "Cursors.ResizeNS", "Cursors.ResizeSW",
                                        "Cursors.ResizeEW", "Cursors.ResizeSE", "Cursors.ResizeNS",
                                        "Cursors.ResizeSW", "Cursors.ResizeEW", "Cursors.Pan"};

// Horizontal anchor of an alignment: 0 left, 1 centre, 2 right (above 8: right).
int HorizontalAnchor(int32_t alignment)
{
    // Alignments use the zone numbering: 0, 7 and 6 lie on the left side, while 1, 8 and 5 lie in
    // the middle column.
    switch (alignment) {
    case 0:
    case 6:
    case 7:
        return 0;
    case 1:
    case 5:
    case 8:
        return 1;
    default:
        return 2;
    }
}

// Vertical anchor: 0 top, 1 middle, 2 bottom (above 8: bottom).
int VerticalAnchor(int32_t alignment)
{
    switch (alignment) {
    case 0:
    case 1:
    case 2:
        return 0;
    case 3:
    case 7:
    case 8:
        return 1;
    default:
        return 2;
    }
}

// What an anchor adds to the area's origin for a window of that size.
int32_t AnchorShift(int anchor, int32_t areaSize, int32_t size)
{
    // In an area 800 wide, a window of 200 gets 300 when centred and 600 when anchored right.
    if (anchor == 1)
        return areaSize / 2 - size / 2;
    if (anchor == 2)
        return areaSize - size;
    return 0;
}

// The layout file of the user's configuration, or empty (logged once) when the name cannot be a file name.
std::string LayoutPath()
{
    static bool reported = false;
    UserOptions* options = UserOptions::Instance();
    const UIString name = options != nullptr ? options->ConfigurationName() : UIString();
    // CheckConfigurationName gives null for a usable name and otherwise the reason, which goes
    // into the log.
    const char* refusal =
        name.empty() ? "the configuration name is empty" : UserOptions::CheckConfigurationName(name);
    if (refusal != nullptr) {
        if (!reported)
            LogWrite(LOG_ERROR, "HUDWindow", "LayoutPath", "No window layout file: %s", refusal);
        reported = true;
        return {};
    }
    return StartupDirectory::PathOf(UIWideToNarrow(name) + "_ui.lst");
}

} // namespace

HUDWindow::HUDWindow()
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        mHUD = ui->GetHud();
}

HUDWindow::~HUDWindow()
{
    // The call is qualified because the derived part is already destroyed here. Settings of a
    // derived class must be saved in its own destructor, while its SaveSettings can still be
    // reached.
    if (mLayoutDirty)
        HUDWindow::SaveLayout();
    // Takes the window off the minimise bar, which would otherwise keep a pointer to it.
    if (mPage != nullptr && mMinimized)
        HUDWindow::SetMinimized(false);
    Unbind();
    // The shared list holds raw pointers, so a destroyed window must not stay in it.
    RemoveFromWindows();
}

void HUDWindow::RemoveFromWindows()
{
    // Removes all entries for this window, including the second one that Attach appends when a
    // window is bound again.
    sWindows.erase(std::remove(sWindows.begin(), sWindows.end(), this), sWindows.end());
}

HUD* HUDWindow::GetHUD()
{
    // Asked every time while the UI controller exists: its HUD goes before its windows at shutdown.
    if (VorlaneUI* ui = VorlaneUI::Get())
        mHUD = ui->GetHud();
    // Without a UI controller the last known pointer is used; Unbind clears it.
    return mHUD;
}

UICursor* HUDWindow::GetCursorHelper(UIBaseObject* root, const char* path)
{
    UIBaseObject* found = root != nullptr ? root->FindObject(path) : nullptr;
    // A missing object and one of the wrong type are handled alike: logged and returned as null.
    if (found == nullptr || !found->IsA(UITypeCursor)) {
        LogWrite(LOG_ERROR, "HUDEditMode", "GetCursorHelper", "Could not locate object '%s' of type UICursor",
                 path);
        return nullptr;
    }
    return static_cast<UICursor*>(found);
}

void HUDWindow::FindCursors()
{
    UIBaseObject* root = mPage != nullptr ? mPage->GetRoot() : nullptr;
    if (root == nullptr)
        return;
    for (int zone = 0; zone < 9; ++zone)
        mZoneCursors[zone] = GetCursorHelper(root, kZoneCursor[zone]);
    mGrabCursor = GetCursorHelper(root, "Cursors.PanGrab");
}

bool HUDWindow::Attach(UIPage* page)
{
    if (page != nullptr) {
        sWindows.push_back(this);
        mPage = page;
        mFrame = page;
        // The name is kept because it is this window's section in the layout file.
        mPageName = page->GetName();
        // Takes the window's reference to the page; Unbind gives it back with the matching Detach.
        page->Attach(static_cast<UIBaseObject*>(nullptr));
        page->AddCallback(this);
        page->GetPropertyBoolean("resizable", mResizable);
        page->GetPropertyBoolean("movable", mMovable);
        mBackground = FindImage(page, "Background");
        // The background may sit one level deeper, so the second path is tried when the first
        // finds nothing.
        if (mBackground == nullptr)
            mBackground = FindImage(page, "Background.Background");
        mTitle = FindImage(page, "Title");
        UpdateAlignment();
        FindCursors();
    }
    // Giving the page focus can call OnGainFocus back, and this flag makes that handler return.
    mInFocusChange = true;
    // Forces a real change: SetFocused would return at once if a rebound window still counted as
    // focused.
    mFocused = false;
    SetFocused(true, false);
    mInFocusChange = false;
    return true;
}

void HUDWindow::Detach()
{
    // Saved before the restore below, so the file still records the window as minimised.
    if (mLayoutDirty)
        SaveLayout();
    if (mPage != nullptr && mMinimized) {
        HUD* hud = GetHUD();
        if (HUDMinimizeBar* bar = hud != nullptr ? hud->GetMinimizeBar() : nullptr) {
            mLayoutDirty = true;
            // The bar must let go of the window before it loses its page.
            bar->RemoveMinimized(this);
            mMinimized = false;
            mPage->SetVisible(true);
        }
    }
    Unbind();
}

void HUDWindow::Unbind()
{
    if (mPage != nullptr) {
        // Hidden while the callback is still registered and mPage is set, so a hide handler can do
        // its cleanup.
        mPage->SetVisible(false);
        mPage->RemoveCallback(this);
        // The window's reference may be the page's last.
        UIPage* page = mPage;
        // Cleared before the release, so code run by it finds the window unbound. The window stays
        // in sWindows, where the walks pass over it because IsVisible is false without a page.
        mPage = nullptr;
        page->Detach(static_cast<UIBaseObject*>(nullptr));
    }
    mFrame = nullptr;
    mBackground = mTitle = nullptr;
    mZoneCursors.fill(nullptr);
    mGrabCursor = nullptr;
    mHUD = nullptr;
}

bool HUDWindow::SetVisible(bool visible)
{
    // An unbound window has nothing to show, which isn't treated as a failure.
    if (mPage == nullptr)
        return true;
    mPage->SetVisible(visible);
    if (visible) {
        if (!mNoAutoPlace)
            AutoPlace();
        BringToFront();
    } else {
        // Does nothing when the window had no focus, so the mouse and input refreshes below can't
        // rely on it.
        SetFocused(false, false);
        if (HUD* hud = GetHUD())
            hud->RefreshMouseInput(false);
    }
    // Comes after the page has changed, because the input mode depends on IsVisible.
    RefreshInputMode();
    return true;
}

bool HUDWindow::IsVisible() const
{
    return mPage != nullptr && mPage->IsVisible();
}

bool HUDWindow::WantsInput() const
{
    // Either flag is enough when its condition holds. RefreshInputMode is stricter about the
    // window it is called on: there, each flag that is set must be met.
    return ((mInputFlags & kInputWhileVisible) != 0 && IsVisible()) ||
           ((mInputFlags & kInputWhileFocused) != 0 && mFocused);
}

void HUDWindow::BringToFront()
{
    if (UIPage* parent = ParentPage(mPage))
        parent->MoveChild(mPage, UIMoveToFront);
}

void HUDWindow::SetBackgroundOpacity(float opacity)
{
    if (mBackground != nullptr)
        mBackground->SetOpacity(opacity);
}

void HUDWindow::SetHighlighted(bool on)
{
    SetBackgroundOpacity(on ? mHoverOpacity : mNormalOpacity);
}

void HUDWindow::SetFrameWidget(UIWidget* widget)
{
    if (widget != nullptr) {
        // Another widget can stand in for the page as the frame. The background, the title and the
        // test in FrameUnderPointer then refer to that widget, until a null argument brings the
        // page back.
        mFrame = widget;
        mBackground = FindImage(widget, "Background");
        mTitle = FindImage(widget, "Title");
        SetBackgroundOpacity(mNormalOpacity);
        return;
    }
    mFrame = mPage;
    mBackground = FindImage(mPage, "Background");
    if (mBackground == nullptr)
        mBackground = FindImage(mPage, "Background.Background");
    mTitle = FindImage(mPage, "Title");
}

void HUDWindow::SetFocused(bool focused, bool releaseMouse)
{
    HUD* hud = GetHUD();
    // Returning on an unchanged state also ends the recursion when a focus callback asks for the
    // same state again.
    if (hud == nullptr || mPage == nullptr || focused == mFocused)
        return;
    // Set before the calls below, which can lead back into this class.
    mFocused = focused;
    SetHighlighted(focused);
    if (focused) {
        if (mActivateTitle && mTitle != nullptr)
            mTitle->SetActivated(true);
        // The parent is told only if the page isn't focused yet, as when the request didn't come
        // from the UI itself.
        if (UIPage* parent = ParentPage(mPage); parent != nullptr && !mPage->IsFocused())
            parent->SetFocusChild(mPage);
        // Moves the window to the front of the list, which makes it the first candidate for input
        // later on.
        RemoveFromWindows();
        sWindows.insert(sWindows.begin(), this);
    } else if (mActivateTitle && mTitle != nullptr) {
        mTitle->SetActivated(false);
    }
    if (releaseMouse)
        hud->RefreshMouseInput(true);
    else
        RefreshInputMode();
    // Comes last so that an override can replace the input settings just made.
    OnFocusChanged(focused);
}

void HUDWindow::SetFocusedGuarded(bool focused)
{
    // While this is set, OnGainFocus and OnLoseFocus ignore the events that this change causes.
    mInFocusChange = true;
    SetFocused(focused, false);
    mInFocusChange = false;
}

void HUDWindow::SetMinimized(bool minimized)
{
    HUD* hud = GetHUD();
    if (hud == nullptr || mPage == nullptr || minimized == mMinimized)
        return;
    mLayoutDirty = true;
    HUDMinimizeBar* bar = hud->GetMinimizeBar();
    if (bar == nullptr)
        return;
    // A window without a button of its own minimises all the same; its own controls restore it.
    if (minimized)
        bar->AddMinimized(this);
    else
        bar->RemoveMinimized(this);
    mMinimized = minimized;
    // Uses the page directly: going through SetVisible would also place the window, change its
    // focus and refresh the input mode.
    mPage->SetVisible(!minimized);
}

void HUDWindow::OnGainFocus(UIWidget* widget)
{
    // Events of child widgets and echoes of the window's own focus changes stop here.
    if (widget != mPage || mPage == nullptr || mInFocusChange)
        return;
    SetFocusedGuarded(true);
    // Focus changes are traced for whoever follows the focus order; they are no errors.
    LogWrite(LOG_DEBUG, "HUDWindow", "OnGainFocus", "Name=%s", mPageName.c_str());
}

void HUDWindow::OnLoseFocus(UIWidget* widget)
{
    if (widget != mPage || mPage == nullptr || mInFocusChange)
        return;
    SetFocusedGuarded(false);
    LogWrite(LOG_DEBUG, "HUDWindow", "OnLoseFocus", "Name=%s", mPageName.c_str());
}

void HUDWindow::OnMouseEnter(UIWidget* widget)
{
    if (widget != mPage || mPage == nullptr)
        return;
    // Leaving for mouse look sets the flag, so the pointer event that follows doesn't give the
    // focus straight back.
    if (sSuppressHover) {
        sSuppressHover = false;
        return;
    }
    SetBackgroundOpacity(mHoverOpacity);
    if (mFocusFollowsPointer)
        SetFocusedGuarded(true);
}

void HUDWindow::OnMouseLeave(UIWidget* widget)
{
    if (widget != mPage || mPage == nullptr)
        return;
    // The same flag serves enter and leave; whichever comes first uses it up.
    if (sSuppressHover) {
        sSuppressHover = false;
        return;
    }
    SetBackgroundOpacity(mNormalOpacity);
    if (mFocusFollowsPointer)
        SetFocusedGuarded(false);
}

void HUDWindow::RefreshInputMode()
{
    HUD* hud = GetHUD();
    UIPage* hudPage = hud != nullptr ? hud->GetPage() : nullptr;
    if (hudPage == nullptr)
        return;
    // Starts from what the HUD and this window need by themselves; other windows can only add to
    // it below.
    bool cursor = hud->IsCursorShown() || (IsVisible() && mShowsCursor);
    bool keyboard = mInputFlags != 0;
    if ((mInputFlags & kInputWhileFocused) != 0 && !mFocused)
        keyboard = false;
    if ((mInputFlags & kInputWhileVisible) != 0 && !IsVisible())
        keyboard = false;
    // The other windows matter only if this one doesn't already need both keyboard and cursor.
    if (!(keyboard && cursor)) {
        // Focused windows are asked first, and the rest keep their order of last focus.
        std::stable_partition(sWindows.begin(), sWindows.end(), [](HUDWindow* w) { return w->mFocused; });
        // Walks a copy, because SetFocusChild can call back into SetFocused, which reorders the
        // shared list.
        const std::vector<HUDWindow*> windows = sWindows;
        for (HUDWindow* window : windows) {
            if (window == this || !window->IsVisible())
                continue;
            if (window->WantsInput()) {
                // The first visible window that wants input gets keyboard and cursor and ends the
                // search. Windows passed on the way can still ask for the cursor.
                keyboard = cursor = true;
                if (UIPage* parent = ParentPage(window->mPage))
                    parent->SetFocusChild(window->mPage);
                break;
            }
            if (window->mShowsCursor)
                cursor = true;
        }
    }
    // The page gets "True" for keyboard and cursor, "Mouse" for the cursor alone, "Keyboard" for
    // the keyboard alone and "False" for neither.
    if (cursor) {
        hudPage->SetProperty("ShowCursor", u"True");
        hudPage->SetProperty("WantsInput", keyboard ? u"True" : u"Mouse");
    } else {
        hudPage->SetProperty("WantsInput", keyboard ? u"Keyboard" : u"False");
        hudPage->SetProperty("ShowCursor", u"False");
    }
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(keyboard);
    OnInputModeChanged(keyboard);
}

int HUDWindow::GetResizeZone(const UIPage& page, const UIRect& rect, const UIPoint& point) const
{
    const int32_t dx = point.x - rect.left;
    const int32_t dy = point.y - rect.top;
    const int32_t w = rect.Width();
    const int32_t h = rect.Height();
    // The side strips are 20 wide: at width 200, dx 0 to 19 is left and 180 up is right. Left is
    // tested first, so it wins where the strips overlap in a very narrow window.
    const int column = dx < 20 ? 0 : dx >= w - 20 ? 2 : 1;
    int zone = 8;
    // The top and bottom strips are 8 high, so a corner measures 20 by 8.
    if (dy < 8)
        zone = column == 0 ? 0 : column == 2 ? 2 : 1;
    else if (dy >= h - 8)
        zone = column == 0 ? 6 : column == 2 ? 4 : 5;
    else
        zone = column == 0 ? 7 : column == 2 ? 3 : 8;
    // Zone 8 means "move", so a fixed-size window can still be grabbed at its edges.
    if (!mResizable)
        return 8;
    if (PageFlag(page, "NoResizeX")) {
        // Takes the sideways part out of a zone: corner 0 becomes top edge 1, and right edge 3
        // becomes inside 8.
        constexpr int kMap[9] = {1, 1, 1, 8, 5, 5, 5, 8, 8};
        zone = kMap[zone];
    }
    if (PageFlag(page, "NoResizeY")) {
        // Takes the vertical part out: corner 0 becomes left edge 7, and top edge 1 becomes inside
        // 8.
        constexpr int kMap[9] = {7, 8, 3, 3, 3, 8, 7, 7, 8};
        zone = kMap[zone];
    }
    // With a fixed ratio only corners resize. This runs after the maps, so a ratio combined with
    // either flag above leaves no resize zone at all.
    if (PageFlag(page, "PreserveAspectRatio") && (zone == 1 || zone == 3 || zone == 5 || zone == 7))
        zone = 8;
    return zone;
}

bool HUDWindow::FrameUnderPointer() const
{
    UIManager* manager = UIManager::Existing();
    UIPage* root = manager != nullptr ? manager->GetRootPage() : nullptr;
    if (root == nullptr || mFrame == nullptr)
        return false;
    const UIPoint pointer = manager->GetMouseLocation();
    UIWidget* hit = root->GetWidgetFromPoint(pointer, true);
    // The frame itself was hit. Otherwise a widget that is no page, such as a button, keeps the
    // press for itself.
    if (hit == mFrame)
        return true;
    if (hit == nullptr || !hit->IsA(UITypePage))
        return false;
    // The second lookup wants coordinates relative to the page that was hit.
    const UIPoint origin = hit->GetWorldLocation();
    UIWidget* inner = hit->GetWidgetFromPoint({pointer.x - origin.x, pointer.y - origin.y}, true);
    // No child at that point means empty page surface, which counts as the frame.
    return inner == nullptr || inner == hit;
}

void HUDWindow::ShowCursor(UICursor* cursor)
{
    if (mPage != nullptr)
        mPage->SetCursor(cursor);
}

void HUDWindow::Drag(const UIPoint& pointer)
{
    UIPage* parent = ParentPage(mPage);
    const UIPoint location = mPage->GetLocation();
    // Pointer and anchor are both relative to the page. From x 100 with anchor 15, a pointer at 25
    // moves the page to 110.
    int32_t x = location.x + (pointer.x - mDragAnchor.x);
    int32_t y = location.y + (pointer.y - mDragAnchor.y);
    if (parent != nullptr) {
        x = std::min(x, parent->GetWidth() - mPage->GetWidth());
        y = std::min(y, parent->GetHeight() - mPage->GetHeight());
    }
    // Applied after the right and bottom limits, so a window larger than its parent keeps its top
    // left corner in view.
    x = std::max(x, 0);
    y = std::max(y, 0);
    mPage->SetLocation(x, y);
    if (UIManager* manager = UIManager::Existing()) {
        const UIPoint root = mPage->GetWorldLocation();
        // Puts the pointer back on the grabbed spot, also when the limits stopped the window short
        // of it.
        manager->SetMouseLocation({root.x + mDragAnchor.x, root.y + mDragAnchor.y});
    }
}

void HUDWindow::Resize(const UIPoint& pointer)
{
    const int mx = kZoneX[mDragZone];
    const int my = kZoneY[mDragZone];
    const int32_t oldWidth = mPage->GetWidth();
    const int32_t oldHeight = mPage->GetHeight();
    // The multiplier gives the growth its sign; in zones without a horizontal part it is 0 and the
    // pointer's x is ignored.
    const int32_t dw = mx * (pointer.x - mDragAnchor.x);
    const int32_t dh = my * (pointer.y - mDragAnchor.y);
    int32_t width = oldWidth + dw;
    int32_t height = oldHeight + dh;
    if (PageFlag(*mPage, "PreserveAspectRatio")) {
        float ratio = 0.0f;
        // The ratio is stored on the page at the first resize, so rounding in later steps can't
        // make it drift.
        if (!mPage->GetPropertyFloat("AspectRatio", ratio)) {
            ratio = oldHeight != 0 ? static_cast<float>(oldWidth) / static_cast<float>(oldHeight) : 1.0f;
            mPage->SetProperty("AspectRatio", UINarrowToWide(std::to_string(ratio)));
        }
        // The ratio may come from markup: kept to what a window can show.
        ratio = std::isfinite(ratio) ? std::clamp(ratio, 0.001f, 1000.0f) : 1.0f;
        // The larger pointer movement leads and the other side follows: with ratio 2, a height of
        // 100 gives a width of 200.
        if (std::abs(dh) > std::abs(dw))
            width = static_cast<int32_t>(std::lround(static_cast<float>(height) * ratio));
        else
            height = static_cast<int32_t>(std::lround(static_cast<float>(width) / ratio));
    }
    UIPoint limit;
    // The limits come after the ratio and can bend it. The minimum is applied last, so it wins
    // over a smaller maximum.
    if (mPage->GetPropertyPoint("maxsize", limit)) {
        width = std::min(width, limit.x);
        height = std::min(height, limit.y);
    }
    if (!mPage->GetPropertyPoint("minsize", limit))
        limit = {10, 10};
    width = std::max(width, limit.x);
    height = std::max(height, limit.y);
    // The growth that was really granted, which can be less than the pointer asked for.
    const int32_t ddw = width - oldWidth;
    const int32_t ddh = height - oldHeight;
    const UIPoint before = mPage->GetLocation();
    // When the left or top edge is dragged, the origin moves back by the growth so that the
    // opposite edge stays put.
    mPage->SetLocation(before.x - (mx < 0 ? ddw : 0), before.y - (my < 0 ? ddh : 0));
    mPage->SetSize({width, height});
    mPage->Pack();
    // Read again, because the position may differ from the one before the resize.
    const UIPoint after = mPage->GetLocation();
    // Keeps the anchor on the dragged edge. Growth of 5 at the right edge moves it by 5; at the
    // left edge the 5 is cancelled by the origin's move of -5 added below.
    if (mx != 0)
        mDragAnchor.x += ddw;
    if (my != 0)
        mDragAnchor.y += ddh;
    mDragAnchor.x += after.x - before.x;
    mDragAnchor.y += after.y - before.y;
    if (UIManager* manager = UIManager::Existing()) {
        const UIPoint root = mPage->GetWorldLocation();
        manager->SetMouseLocation({root.x + mDragAnchor.x, root.y + mDragAnchor.y});
    }
}

bool HUDWindow::OnMessage(UIWidget* widget, const UIMessage& message)
{
    // Messages from child widgets are left alone; true lets them go on.
    if (widget == nullptr || widget != mPage || mPage == nullptr)
        return true;
    const UIPoint pointer{message.x, message.y};
    switch (message.type) {
    case UIMessageLeftDown: {
        // A press on a control inside the window must not start a drag.
        if (!FrameUnderPointer())
            break;
        if (UIPage* parent = ParentPage(mPage)) {
            parent->MoveChild(mPage, UIMoveToFront);
            parent->SetFocusChild(mPage);
            parent->SetPressedChild(mPage);
        }
        // Message coordinates are relative to the page, so the rectangle starts at 0, 0.
        mDragZone = GetResizeZone(*mPage, {0, 0, mPage->GetWidth(), mPage->GetHeight()}, pointer);
        mDragAnchor = pointer;
        if (mDragZone == 8 && mMovable) {
            ShowCursor(mGrabCursor);
            mMoving = true;
            mResizing = false;
            OnMoveStart();
        } else if (mDragZone != 8 && mResizable) {
            mMoving = false;
            mResizing = true;
            OnResizeStart();
        }
        break;
    }
    case UIMessageMouseMove:
        if (mMoving) {
            Drag(pointer);
        } else if (mResizing) {
            Resize(pointer);
        } else if ((mMovable || mResizable) && FrameUnderPointer()) {
            // Without a drag, the zone is worked out anew so that the cursor shows what a press
            // would do here.
            mDragZone = GetResizeZone(*mPage, {0, 0, mPage->GetWidth(), mPage->GetHeight()}, pointer);
            ShowCursor(mZoneCursors[mDragZone]);
        } else {
            ShowCursor(nullptr);
        }
        break;
    case UIMessageLeftUp:
        // A release without a drag leaves the layout unmarked.
        if (!mMoving && !mResizing)
            break;
        ShowCursor(nullptr);
        // The end hooks run while the drag flags are still set.
        if (mMoving)
            OnMoveEnd();
        if (mResizing)
            OnResizeEnd();
        mMoving = mResizing = false;
        mLayoutDirty = true;
        {
            const UIPoint location = mPage->GetLocation();
            // This rectangle is in the parent's coordinates, unlike the one used for zones.
            OnWindowRectChanged(mPage, {location.x, location.y, location.x + mPage->GetWidth(),
                                        location.y + mPage->GetHeight()});
        }
        // The drop can bring the window closer to another anchor, so the alignment and offsets are
        // taken again.
        UpdateAlignment();
        break;
    case UIMessageKeyDown: {
        if (mEscapeCloses && message.key == UIMessage::Escape && WantsInput()) {
            Hide();
            return false;
        }
        if (!mMouseLookUnfocuses || !WantsInput())
            break;
        VorlaneUI* ui = VorlaneUI::Get();
        KeyMapManager* keyMaps = ui != nullptr ? ui->GetKeyMaps() : nullptr;
        int action = -1;
        int32_t keyMap = -1;
        // The range is checked before the narrowing cast, where key 256 would become 0.
        if (keyMaps != nullptr && message.adapterKey > 0 && message.adapterKey < 256 &&
            keyMaps->FindAction(static_cast<uint8_t>(message.adapterKey), action, keyMap, -1) &&
            action == kActionToggleMouseLook) {
            // Set before the focus is released, so that it is in place for the pointer event that
            // follows.
            sSuppressHover = true;
            SetFocused(false, true);
            return false;
        }
        break;
    }
    default:
        break;
    }
    return true;
}

HUDWindow::Area HUDWindow::PlacementArea() const
{
    if (!mUseFullScreen)
        return sArea;
    const UIBaseObject* root = mPage != nullptr ? mPage->GetRoot() : nullptr;
    // Without a widget root above the page there is no screen size to read, so 800 by 600 is
    // assumed.
    if (root == nullptr || root == mPage || !root->IsA(UITypeWidget))
        return {0, 0, 800, 600};
    const auto* widget = static_cast<const UIWidget*>(root);
    return {0, 0, widget->GetWidth(), widget->GetHeight()};
}

bool HUDWindow::ApplyLayoutPosition()
{
    if (mPage == nullptr)
        return false;
    const Area area = PlacementArea();
    int32_t w = mPage->GetWidth();
    int32_t h = mPage->GetHeight();
    // Offsets come from the layout file: summed wide, then kept inside the area.
    int64_t x = int64_t{mOffsetX} + area.x + AnchorShift(HorizontalAnchor(mAlignment), area.width, w);
    // With an area at 0 and 800 wide, a window of 200 aligned right with offset -10 lands at x
    // 590. An offset of 50 would give 650, which the limit below pulls back to 600.
    int64_t y = int64_t{mOffsetY} + area.y + AnchorShift(VerticalAnchor(mAlignment), area.height, h);
    x = std::max<int64_t>(x, area.x);
    y = std::max<int64_t>(y, area.y);
    if (x + w > area.width) {
        // A window wider than the area is cut down to it.
        w = std::min(w, area.width);
        x = area.width - w;
    }
    if (y + h > area.height) {
        h = std::min(h, area.height);
        y = area.height - h;
    }
    const UIPoint location{static_cast<int32_t>(x), static_cast<int32_t>(y)};
    if (mPage->GetLocation() != location)
        mPage->SetLocation(location);
    if (mPage->GetSize() != UIPoint{w, h}) {
        mPage->SetSize({w, h});
        mPage->Pack();
    }
    return true;
}

void HUDWindow::UpdateAlignment()
{
    if (mPage == nullptr)
        return;
    const Area area = PlacementArea();
    const UIPoint location = mPage->GetLocation();
    const int32_t w = mPage->GetWidth();
    const int32_t h = mPage->GetHeight();
    // The window's centre, not its corner, decides which anchor it belongs to.
    const int32_t cx = location.x + w / 2;
    const int32_t cy = location.y + h / 2;
    // Each anchor change tests the rules again; the rules settle within a few rounds.
    for (int round = 0; round < 10; ++round) {
        // The reverse of the sum in ApplyLayoutPosition, taken for the current alignment. It comes
        // before the return below, so the offsets fit the alignment that is kept.
        mOffsetX = location.x - area.x - AnchorShift(HorizontalAnchor(mAlignment), area.width, w);
        mOffsetY = location.y - area.y - AnchorShift(VerticalAnchor(mAlignment), area.height, h);
        const auto within = [](int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; };
        const bool left = within(cx, area.x, area.x + area.width / 2);
        const bool right = within(cx, area.x + area.width / 2 + 1, area.x + area.width);
        const bool top = within(cy, area.y, area.y + area.height / 2);
        const bool bottom = within(cy, area.y + area.height / 2 + 1, area.y + area.height);
        int32_t anchor = -1;
        // The middle third is tested before the quarters, which overlap it. In an area of 900 by
        // 600, centre (450, 300) gives 8 and (700, 100) gives 2; a window 200 wide then has x 600
        // and offset -100.
        if (within(cx, area.x + area.width / 3, area.x + 2 * area.width / 3) &&
            within(cy, area.y + area.height / 3, area.y + 2 * area.height / 3))
            anchor = 8;
        else if (left && top)
            anchor = 0;
        else if (left && bottom)
            anchor = 6;
        else if (right && top)
            anchor = 2;
        else if (right && bottom)
            anchor = 4;
        // A centre outside the area matches no rule and keeps the old alignment.
        if (anchor < 0 || anchor == mAlignment)
            return;
        mAlignment = anchor;
    }
}

void HUDWindow::AutoPlace()
{
    if (mPage == nullptr)
        return;
    UpdateAlignment();
    const UIPoint location = mPage->GetLocation();
    UIRect r{location.x, location.y, location.x + mPage->GetWidth(), location.y + mPage->GetHeight()};
    const int32_t width = r.Width();
    const int32_t height = r.Height();
    const Area area = PlacementArea();
    // Moving away from one window can land on another, so up to three passes are made.
    for (int pass = 0; pass < 3; ++pass) {
        bool overlapped = false;
        const std::vector<HUDWindow*> windows = sWindows;
        for (const HUDWindow* other : windows) {
            if (other == this || other->mNoAutoPlace || !other->IsVisible())
                continue;
            const UIPoint at = other->mPage->GetLocation();
            const UIRect o{at.x, at.y, at.x + other->mPage->GetWidth(), at.y + other->mPage->GetHeight()};
            // Touching edges count as overlap, so the moves below leave a gap of one.
            if (!(r.bottom >= o.top && r.right >= o.left && o.bottom >= r.top && o.right >= r.left))
                continue;
            overlapped = true;
            // Ties count, so that a window shown exactly over another moves too.
            if (r.bottom <= o.bottom && o.top - 1 - height > area.y) {
                // Tries above, below, right and left in that order. Over a window with top 300, a
                // height of 100 gives top 199 and bottom 299. If no side has room, the rectangle
                // stays as it is.
                r.top = o.top - 1 - height;
                r.bottom = o.top - 1;
            } else if (o.top <= r.top && o.bottom + 1 + height < area.height) {
                r.top = o.bottom + 1;
                r.bottom = o.bottom + 1 + height;
            } else if (o.right <= r.right && o.right + 1 + width < area.width) {
                r.left = o.right + 1;
                r.right = o.right + 1 + width;
            } else if (r.left <= o.left && o.left - 1 - width > area.x) {
                r.left = o.left - 1 - width;
                r.right = o.left - 1;
            }
        }
        if (!overlapped)
            break;
    }
    if (UIPoint{r.left, r.top} != location) {
        mPage->SetLocation(r.left, r.top);
        // The offsets still describe the old spot and must follow the move.
        UpdateAlignment();
    }
}

void HUDWindow::RepositionAll()
{
    // A copy, so that a window's reaction can reorder the shared list without upsetting the walk.
    const std::vector<HUDWindow*> windows = sWindows;
    for (HUDWindow* window : windows) {
        window->ApplyLayoutPosition();
        window->OnAreaChanged();
    }
}

bool HUDWindow::LoadLayout()
{
    if (mPage == nullptr)
        return true;
    const std::string path = LayoutPath();
    if (path.empty()) {
        // Without a layout file the page's own position is used, but it is still fitted into the
        // area and given its opacity.
        UpdateAlignment();
        ApplyLayoutPosition();
        SetBackgroundOpacity(mNormalOpacity);
        return true;
    }
    IniFile file(path);
    IniFile::Batch batch(file);
    ReadLayout(file);
    return true;
}

void HUDWindow::ReadLayout(IniFile& file)
{
    if (mPage == nullptr)
        return;
    // Makes the page's present position the default for values that the file lacks.
    UpdateAlignment();
    const std::string& section = mPageName;
    if (mMovable || mResizable) {
        const int32_t alignment = file.ReadInt(section, "alignment", -1);
        // -1 stands for a missing entry, and any negative alignment is ignored.
        if (alignment >= 0)
            mAlignment = alignment;
        mOffsetX = file.ReadInt(section, "x", mOffsetX);
        mOffsetY = file.ReadInt(section, "y", mOffsetY);
        ApplyLayoutPosition();
        if (mResizable) {
            UIPoint size = mPage->GetSize();
            const int32_t w = file.ReadInt(section, "w", -1);
            const int32_t h = file.ReadInt(section, "h", -1);
            if (w >= 0)
                size.x = w;
            if (h >= 0)
                size.y = h;
            mPage->SetSize(size);
            mPage->Pack();
            // Applied again after the resize, since centred and right or bottom anchors depend on
            // the window's size.
            ApplyLayoutPosition();
        }
    }
    ApplyLayoutPosition();
    const bool minimized = file.ReadBool(section, "minimized", false);
    // SetMinimized does nothing without a HUD, so the layout isn't marked changed in that case.
    if (GetHUD() != nullptr && minimized != mMinimized) {
        mLayoutDirty = true;
        SetMinimized(minimized);
    }
    // Opacities outside what the options window offers (and values that are no numbers) are kept within it.
    const auto clampOpacity = [](double value) {
        return std::isfinite(value) ? static_cast<float>(std::clamp(value, 0.2, 0.8)) : 0.5f;
    };
    mNormalOpacity = clampOpacity(file.ReadFloat(section, "normal_opacity", mNormalOpacity));
    mHoverOpacity = clampOpacity(file.ReadFloat(section, "hover_opacity", mHoverOpacity));
    LoadSettings(section, file);
    // Comes after the derived class has read its settings, so the opacity in force by then is the
    // one applied.
    SetBackgroundOpacity(mNormalOpacity);
}

bool HUDWindow::SaveLayout()
{
    // An unchanged layout isn't written, and callers can save repeatedly at no cost.
    if (mPage == nullptr || !mLayoutDirty)
        return true;
    mLayoutDirty = false;
    const std::string path = LayoutPath();
    if (path.empty())
        return true;
    IniFile file(path);
    IniFile::Batch batch(file);
    WriteLayout(file);
    return true;
}

void HUDWindow::WriteLayout(IniFile& file)
{
    if (mPage == nullptr)
        return;
    // Brings the offsets up to date with where the page is now, since those are what gets written.
    UpdateAlignment();
    const std::string& section = mPageName;
    if (mMovable || mResizable) {
        file.WriteInt(section, "alignment", mAlignment);
        file.WriteInt(section, "x", mOffsetX);
        file.WriteInt(section, "y", mOffsetY);
    }
    // The size is stored just for resizable windows, matching what ReadLayout reads back.
    if (mResizable) {
        file.WriteInt(section, "w", mPage->GetWidth());
        file.WriteInt(section, "h", mPage->GetHeight());
    }
    file.WriteBool(section, "minimized", mMinimized);
    file.WriteFloat(section, "hover_opacity", mHoverOpacity);
    file.WriteFloat(section, "normal_opacity", mNormalOpacity);
    // A derived class adds its own values to the same section.
    SaveSettings(section, file);
}
