// The chat window's layout: the divider between its two areas, what a resize or re-pack keeps in view, and
// the two size modes saved in the window's layout file.
#include "vlclient/social/HUDChat.h"

#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITextbox.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIScrollbar.h"
#include "utils/IniFile.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

// Shares the chat window's height between a status area above and a chat area below, with a
// movable divider between them. Drags and size mode changes both go through SetDividerPosition,
// which clamps the divider and moves height from one area to the other. A window resize works in
// two steps: OnResizeStart records what stood at each area's bottom edge, and OnPagePacked brings
// it back there after the new layout. Each size mode has its own geometry slot, slot 0 when
// mSizeMode is true and slot 1 when it is false, which LoadSettings fills and SaveSettings writes.
void ResizeBy(UIWidget* widget, int32_t dx, int32_t dy)
{
    if (widget != nullptr)
        widget->SetSize({widget->GetWidth() + dx, widget->GetHeight() + dy});
}

// A null widget is skipped, as in ResizeBy, so callers can pass the scrollbars without testing
// them.
void MoveBy(UIWidget* widget, int32_t dx, int32_t dy)
{
    if (widget != nullptr)
        widget->SetLocation(widget->GetLocation().x + dx, widget->GetLocation().y + dy);
}

// The offset that keeps what was at the area's bottom edge there after its height changed.
// The area's content at its old bottom edge (old offset + old height) stays at its bottom edge. The old offset
// is taken before the resize: resizing a text lays it out again and can reset its scroll.
void KeepBottom(UIText* area, const UIPoint& oldOffset, int32_t oldHeight)
{
    if (area == nullptr)
        return;
    // With an old offset of 100 and height of 200, the bottom edge stood at 300. If the height is
    // now 150, the new offset is 150, and 300 is at the bottom again.
    area->SetScrollLocationClamped({oldOffset.x, oldOffset.y + oldHeight - area->GetHeight()});
}

// Takes a content position instead of an old offset and height: bottom 500 in an area now 120 high
// gives offset 380. A negative bottom leaves the scroll alone.
void ScrollBottomTo(UIText* area, int32_t bottom)
{
    if (area != nullptr && bottom >= 0)
        area->SetScrollLocationClamped({area->GetScrollLocation().x, bottom - area->GetHeight()});
}

// Accepts exactly six numbers, in the order SaveSettings writes them. Empty text, a missing number
// or anything after the sixth fails, and out is then left untouched.
bool ParseGeometry(const std::string& text, HUDChat::ModeGeometry& out)
{
    std::istringstream in(text);
    HUDChat::ModeGeometry g;
    if (!(in >> g.alignment >> g.x >> g.y >> g.width >> g.height >> g.dividerY))
        return false;
    std::string rest;
    if (in >> rest)
        return false;
    out = g;
    return true;
}

} // namespace

// Keeps both areas at their minimum heights. The caller must have checked the divider and both
// areas for null. With the status area at 0 and a minimum of 40, the chat area at 210 and 190
// high, a divider height of 10 and a chat minimum of 50, y may run from 40 to 340.
int32_t HUDChat::ClampDivider(int32_t y) const
{
    const int32_t lower = mStatusArea->GetLocation().y + mStatusMinHeight;
    const int32_t upper =
        mChatArea->GetLocation().y + mChatArea->GetHeight() - mDivider->GetHeight() - mChatMinHeight;
    if (y < lower)
        return lower;
    return std::min(y, upper);
}

// What the status area gains the chat area loses, and the chat area moves by the same amount, so
// its bottom edge stays put. Moving down by 30 turns a status height of 200 into 230, and a chat
// area at 210 with height 190 into one at 240 with height 160, still ending at 400. Callers here
// pass the divider's present x, which makes dx 0.
void HUDChat::SetDividerPosition(int32_t x, int32_t y, bool keepScroll)
{
    mLayoutDirty = true;
    if (mDivider == nullptr || mStatusArea == nullptr || mChatArea == nullptr)
        return;
    y = ClampDivider(y);
    // Both differences must be taken before SetLocation, which would make them zero.
    const int32_t dx = x - mDivider->GetLocation().x;
    const int32_t dy = y - mDivider->GetLocation().y;
    mDivider->SetLocation(x, y);
    const int32_t statusHeight = mStatusArea->GetHeight();
    const int32_t chatHeight = mChatArea->GetHeight();
    const UIPoint statusOffset = mStatusArea->GetScrollLocation();
    const UIPoint chatOffset = mChatArea->GetScrollLocation();
    ResizeBy(mStatusArea, dx, dy);
    ResizeBy(mStatusScroll, dx, dy);
    ResizeBy(mChatArea, -dx, -dy);
    ResizeBy(mChatScroll, -dx, -dy);
    MoveBy(mChatArea, dx, dy);
    MoveBy(mChatScroll, dx, dy);
    // With keepScroll true the offsets are not set again here; ApplySizeMode passes its keep flag
    // for this.
    if (!keepScroll) {
        KeepBottom(mStatusArea, statusOffset, statusHeight);
        KeepBottom(mChatArea, chatOffset, chatHeight);
    }
}

void HUDChat::CaptureDividerPath(bool capture)
{
    if (mDivider == nullptr)
        return;
    // Each page on the way down presses its child on the path, so that the pointer's moves reach the divider
    // wherever it goes while the drag lasts.
    UIWidget* child = mDivider;
    for (UIBaseObject* parent = mDivider->GetParent(); parent != nullptr; parent = parent->GetParent()) {
        // The walk ends at the first parent that is not a page.
        auto* page = dynamic_cast<UIPage*>(parent);
        if (page == nullptr)
            break;
        // Capturing presses the child at every level. On release only the divider's own page
        // clears its pressed child; the pages above are set to their child on the path in both
        // cases.
        page->SetPressedChild(capture || child != mDivider ? child : nullptr);
        child = page;
    }
}

void HUDChat::DragDivider(const UIMessage& /*message*/)
{
    UIManager* manager = UIManager::Existing();
    if (manager == nullptr || mDivider == nullptr || mStatusArea == nullptr || mChatArea == nullptr)
        return;
    const UIPoint pointer = manager->GetMouseLocation();
    const int32_t current = mDivider->GetLocation().y;
    // The pointer's travel since mDragOrigin is added to the divider, then clamped. With the
    // divider at 200, the origin at 500 and the pointer at 530, 230 is asked for. If the clamp
    // allows 220, the origin moves to 520 and the pointer is put back there, so it keeps its grip
    // on the divider at the limit.
    const int32_t wanted = ClampDivider(current + pointer.y - mDragOrigin.y);
    mDragOrigin.y += wanted - current;
    mDragOrigin.x = pointer.x;
    manager->SetMouseLocation({pointer.x, mDragOrigin.y});
    SetDividerPosition(mDivider->GetLocation().x, wanted, false);
}

// Must run before the sizes change, because it adds the old offset to the old height. OnPagePacked
// uses the two sums later.
void HUDChat::OnResizeStart()
{
    mLayoutDirty = true;
    if (mStatusArea != nullptr)
        mStatusBottom = mStatusArea->GetScrollLocation().y + mStatusArea->GetHeight();
    if (mChatArea != nullptr)
        mChatBottom = mChatArea->GetScrollLocation().y + mChatArea->GetHeight();
}

void HUDChat::OnPagePacked(UIWidget* widget)
{
    if (widget == nullptr || widget != mPage || mChatArea == nullptr || mInput == nullptr)
        return;
    const int32_t inputHeight = mInputBar != nullptr ? mInputBar->GetHeight() : 0;
    const int32_t room = mPage->GetHeight() - inputHeight - mChatArea->GetLocation().y;
    // If the chat area would fall below its minimum, the status area gives up the shortfall. With
    // a page height of 400, an input bar of 30 and the chat area at 330, there is room for 40. A
    // minimum of 50 leaves a shortfall of 10, so the divider and chat area move up by 10, and the
    // chat area ends at 370, just above the input bar.
    if (room < mChatMinHeight) {
        const int32_t shortfall = mChatMinHeight - room;
        ResizeBy(mStatusArea, 0, -shortfall);
        ResizeBy(mStatusScroll, 0, -shortfall);
        MoveBy(mDivider, 0, -shortfall);
        MoveBy(mChatArea, 0, -shortfall);
        MoveBy(mChatScroll, 0, -shortfall);
        for (UIWidget* area : std::initializer_list<UIWidget*>{mChatArea, mChatScroll})
            if (area != nullptr)
                area->SetSize({area->GetWidth(), mChatMinHeight});
    }
    // Done last, since the offsets depend on the final heights.
    ScrollBottomTo(mStatusArea, mStatusBottom);
    ScrollBottomTo(mChatArea, mChatBottom);
}

// Stores the geometry on screen in the slot of the mode being left, then applies the slot of the
// new mode. With keep true the storing is skipped; LoadSettings needs that, or the present
// geometry would overwrite the slot it has just read.
void HUDChat::ApplySizeMode(bool mode, bool keep)
{
    UIWidget* frame = mFrame != nullptr ? mFrame : mPage;
    if (!keep && frame != nullptr) {
        UpdateAlignment();
        ModeGeometry& current = mModeGeometry[mSizeMode ? 0 : 1];
        current = {mAlignment,         mOffsetX,
                   mOffsetY,           frame->GetWidth(),
                   frame->GetHeight(), mDivider != nullptr ? mDivider->GetLocation().y : 0};
    }
    // Set only after the storing above, which still uses the old mode to choose its slot.
    mSizeMode = mode;
    if (mPage == nullptr || mDivider == nullptr || frame == nullptr)
        return;
    const ModeGeometry& next = mModeGeometry[mode ? 0 : 1];
    frame->SetSize({next.width, next.height});
    // Packing comes before the divider is placed, because ClampDivider works from the areas'
    // current positions and heights.
    if (mPage->NeedsPack())
        mPage->Pack();
    mAlignment = next.alignment;
    mOffsetX = next.x;
    mOffsetY = next.y;
    ApplyLayoutPosition();
    SetDividerPosition(mDivider->GetLocation().x, next.dividerY, keep);
}

// Starts from the current page size and position. For a page of 300 by 150, slot 0 gets the
// divider at 75, while slot 1 becomes 400 by 350 with the divider at 175.
void HUDChat::SetModeDefaults(int slot)
{
    ModeGeometry& g = mModeGeometry[slot];
    g.alignment = mAlignment;
    g.x = mOffsetX;
    g.y = mOffsetY;
    g.width = mPage != nullptr ? mPage->GetWidth() : 0;
    g.height = mPage != nullptr ? mPage->GetHeight() : 0;
    if (slot == 1) {
        g.width += 100;
        g.height += 200;
    }
    g.dividerY = g.height / 2;
}

bool HUDChat::LoadSettings(const std::string& section, IniFile& file)
{
    for (int slot = 0; slot < 2; ++slot) {
        const std::string text = file.ReadString(section, "Mode" + std::to_string(slot), "");
        ModeGeometry g;
        // A dividerY of 0 is what ApplySizeMode stores when there is no divider, so such an entry
        // gets the defaults like one that fails to parse.
        if (ParseGeometry(text, g) && g.dividerY != 0)
            mModeGeometry[slot] = g;
        else
            SetModeDefaults(slot);
    }
    mSizeMode = file.ReadBool(section, "mode", true);
    if (mToggleSize != nullptr) {
        // The flag is true only during SetChecked, marking this change as made by the load and not
        // by the user.
        mUpdatingLists = true;
        mToggleSize->SetChecked(mSizeMode);
        mUpdatingLists = false;
    }
    ApplySizeMode(mSizeMode, true);
    return true;
}

bool HUDChat::SaveSettings(const std::string& section, IniFile& file)
{
    file.WriteBool(section, "mode", mToggleSize != nullptr ? mToggleSize->IsChecked() : mSizeMode);
    // Applying the mode already in use, with keep false, copies the geometry on screen into its
    // slot, so the loop below writes current values. The other slot keeps what it held.
    ApplySizeMode(mSizeMode, false);
    for (int slot = 0; slot < 2; ++slot) {
        const ModeGeometry& g = mModeGeometry[slot];
        // Six 32-bit numbers of at most 11 characters, five spaces and the final null need 72
        // bytes, so 96 are enough.
        char text[96];
        std::snprintf(text, sizeof text, "%d %d %d %d %d %d", g.alignment, g.x, g.y, g.width, g.height,
                      g.dividerY);
        file.WriteString(section, "Mode" + std::to_string(slot), text);
    }
    return true;
}
