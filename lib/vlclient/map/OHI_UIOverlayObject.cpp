// An item of an overlay tree: a marker, icon, label, line, tile or layer of a map, with its children, its
// shown, enabled and selected states, its normal and selected colours, and the draw and pick walks.
#include "vlclient/map/OHI_UIOverlayObject.h"

#include "ui/core/UICanvas.h"

namespace {

// IsA compares the pointer, not the text. Each override that falls through to its base ends here,
// so this name matches objects of every such class.
const char kClassName[] = "OHI_UIOverlayObject";

// round(channel x current / 255) in integers.
uint8_t Scaled(uint32_t channel, uint8_t current)
{
    // Adding 255 before dividing by 510 adds one half, so the result rounds instead of truncating:
    // 128 x 127 gives 32767 / 510 = 64, where 16256 / 255 is 63.75. Two full channels give 255
    // again.
    return static_cast<uint8_t>((2 * channel * current + 255) / 510);
}

} // namespace

OHI_UIOverlayObject::OHI_UIOverlayObject(OHI_UIOverlayObject* parent, bool enabled)
{
    SetFlag(kEnabled, enabled);
    // AddChild touches only links and the child count and calls no virtual method, so it can run
    // here before the derived part of the object is built.
    if (parent)
        parent->AddChild(this, kOnTop, nullptr);
}

OHI_UIOverlayObject::~OHI_UIOverlayObject()
{
    m_colorModifiers[0].clear();
    m_colorModifiers[1].clear();
    if (m_flags & kOwnsChildren) {
        // Each child's destructor ends in Unlink, which moves m_firstChild on to the next sibling;
        // that is what ends this loop.
        while (m_firstChild)
            delete m_firstChild;
    } else {
        // Children that are not owned outlive this item, so their parent and sibling pointers must
        // be cleared before it goes.
        while (m_lastChild)
            m_lastChild->Unlink();
    }
    // Taking the item out of its parent's list keeps the parent from walking into a deleted child,
    // so an item may be deleted directly while it is still in a tree.
    Unlink();
}

const char* OHI_UIOverlayObject::ClassName()
{
    return kClassName;
}

bool OHI_UIOverlayObject::IsA(const char* className) const
{
    return className == kClassName;
}

void OHI_UIOverlayObject::SetStateColor(uint32_t color, bool selected)
{
    m_colors[selected ? 1 : 0].Set(color);
}

uint32_t OHI_UIOverlayObject::GetStateColor(bool selected)
{
    // Index 0 holds the normal colour and its modifiers, index 1 the selected ones; the other
    // colour methods use the same order.
    const int which = selected ? 1 : 0;
    uint32_t color = m_colors[which].Get();
    for (const auto& modifier : m_colorModifiers[which])
        if (modifier)
            color = MultiplyColors(color, modifier->Get());
    return color;
}

void OHI_UIOverlayObject::DrawSelf(UICanvas&, const OverlayContext&)
{
}

void OHI_UIOverlayObject::DrawAfterChildren(UICanvas&, const OverlayContext&)
{
}

void OHI_UIOverlayObject::SetShown(bool shown)
{
    SetFlag(kShown, shown);
}

void OHI_UIOverlayObject::SetEnabled(bool enabled)
{
    // Without this return, setting the same value again would drop the selection of the whole
    // subtree.
    if (((m_flags & kEnabled) != 0) == enabled)
        return;
    SetFlag(kEnabled, enabled);
    SetSelected(false);
    // ClassName is static and gives the base name here, so the walk is not narrowed to the class
    // of the item being changed.
    DeselectDescendants(true, ClassName());
}

bool OHI_UIOverlayObject::IsEnabled() const
{
    // Of the ancestors only the shown state counts here; a disabled parent does not make this
    // false. IsEnabledInTree adds that check.
    return (m_flags & kEnabled) && (!m_parent || m_parent->IsShownInTree(true)) && IsShown();
}

void OHI_UIOverlayObject::SetSelected(bool selected)
{
    SetFlag(kSelected, selected);
}

void OHI_UIOverlayObject::FindAt(const OverlayContext& context, const OverlayPoint& point, bool enabledOnly,
                                 bool recursive, const char* className, OHI_UIOverlayObject*& best,
                                 float& bestDistance, int depth)
{
    // A hidden item, or a disabled one under enabledOnly, cuts off its whole subtree and not just
    // itself. The context passed in must already hold this item's placement.
    if (!IsShown() || (enabledOnly && !IsEnabled()))
        return;
    if (IsA(className)) {
        float distance = 0.0f;
        // The comparison is strict and the walk goes from the top child down, so on equal
        // distances the upper sibling stays. The item is tested before its children, so it also
        // wins a tie with them.
        if (HitTest(context, point, distance) && (!best || bestDistance > distance)) {
            best = this;
            bestDistance = distance;
        }
    }
    // Without recursive, the start item at depth 1 still visits its children; they stop here at
    // depth 2, after their own test.
    if (!recursive && depth > 1)
        return;
    for (OHI_UIOverlayObject* child = m_firstChild; child; child = child->m_nextSibling) {
        if (!child->IsShown())
            continue;
        // Each child gets its own copy, otherwise one sibling's placement would carry over to the
        // next.
        OverlayContext placed = context;
        child->ApplyTransform(placed);
        child->FindAt(placed, point, enabledOnly, recursive, className, best, bestDistance, depth + 1);
    }
}

void OHI_UIOverlayObject::CollectInRect(const OverlayContext& context, const OverlayRect& rect,
                                        std::vector<OHI_UIOverlayObject*>& out, bool enabledOnly,
                                        bool recursive, const char* className, int depth)
{
    if (!IsShown() || (enabledOnly && !IsEnabled()))
        return;
    // An item that fails the class or rectangle test does not stop the walk: its children are
    // still tried, since they may lie outside its bounds. Results come top-most sibling first, the
    // reverse of the drawing order.
    if (IsA(className) && IntersectsRect(context, rect))
        out.push_back(this);
    if (!recursive && depth > 1)
        return;
    for (OHI_UIOverlayObject* child = m_firstChild; child; child = child->m_nextSibling) {
        if (!child->IsShown())
            continue;
        OverlayContext placed = context;
        child->ApplyTransform(placed);
        child->CollectInRect(placed, rect, out, enabledOnly, recursive, className, depth + 1);
    }
}

void OHI_UIOverlayObject::ApplyColor(UICanvas& canvas)
{
    // DrawShown has just pushed the canvas state, so the colour and opacity found there are the
    // parent's. Multiplying into them is what passes colour down the tree; the replace flags break
    // that chain for colour and opacity separately.
    const uint32_t color = GetCurrentColor();
    UICanvasState& state = canvas.GetState();
    const uint32_t red = (color >> 16) & 0xFF, green = (color >> 8) & 0xFF, blue = color & 0xFF;
    if (m_flags & kReplaceColor) {
        state.colorR = uint8_t(red);
        state.colorG = uint8_t(green);
        state.colorB = uint8_t(blue);
    } else {
        state.colorR = Scaled(red, state.colorR);
        state.colorG = Scaled(green, state.colorG);
        state.colorB = Scaled(blue, state.colorB);
    }
    const float alpha = float(color >> 24) / 255.0f;
    // Opacity is multiplied as a fraction, not in 8-bit steps: alpha 128 is about 0.502, and under
    // a parent at 0.5 it gives about 0.251.
    state.SetOpacity((m_flags & kReplaceOpacity) ? alpha : state.opacity * alpha);
}

bool OHI_UIOverlayObject::HitTest(const OverlayContext&, const OverlayPoint&, float&)
{
    return false;
}

bool OHI_UIOverlayObject::IntersectsRect(const OverlayContext&, const OverlayRect&)
{
    return false;
}

void OHI_UIOverlayObject::ApplyTransform(OverlayContext&)
{
}

void OHI_UIOverlayObject::Unlink()
{
    // Where a sibling is missing, the parent's first or last pointer is patched in its place, so
    // removing an only child leaves both ends null. An item without a parent has no sibling links
    // to undo.
    OHI_UIOverlayObject* parent = m_parent;
    if (!parent)
        return;
    (m_prevSibling ? m_prevSibling->m_nextSibling : parent->m_firstChild) = m_nextSibling;
    (m_nextSibling ? m_nextSibling->m_prevSibling : parent->m_lastChild) = m_prevSibling;
    --parent->m_childCount;
    m_parent = m_nextSibling = m_prevSibling = nullptr;
}

OHI_UIOverlayObject* OHI_UIOverlayObject::AddChild(OHI_UIOverlayObject* child, int32_t mode,
                                                   OHI_UIOverlayObject* relative)
{
    // A child that is already here keeps its position, whatever the mode; BringToFront and
    // SendToBack therefore unlink first.
    if (!child || child == this || child->m_parent == this)
        return child;
    // The child must leave its old list before the neighbours are chosen, as Unlink rewrites the
    // links used below.
    child->Unlink();
    if (relative == child || (relative && relative->m_parent != this))
        relative = nullptr;
    if (mode != kOnTop && mode != kAtBottom && mode != kBelow)
        mode = kAbove;
    // After these two fallbacks kAbove and kBelow occur only with a valid relative, so the switch
    // can read it without a check.
    if (mode == kAbove && !relative)
        mode = kAtBottom;
    if (mode == kBelow && !relative)
        mode = kOnTop;

    // The neighbours the child goes between: before is above it (towards the first child), after below it.
    OHI_UIOverlayObject* before = nullptr;
    OHI_UIOverlayObject* after = nullptr;
    // With children A, B from the top, placing C by kBelow relative to A gives before = A and
    // after = B, hence A, C, B. A null neighbour means that end of the list, and the parent's own
    // pointer is patched instead.
    switch (mode) {
    case kOnTop:
        after = m_firstChild;
        break;
    case kAtBottom:
        before = m_lastChild;
        break;
    case kAbove:
        before = relative->m_prevSibling;
        after = relative;
        break;
    default: // kBelow
        before = relative;
        after = relative->m_nextSibling;
        break;
    }
    child->m_parent = this;
    child->m_prevSibling = before;
    child->m_nextSibling = after;
    (before ? before->m_nextSibling : m_firstChild) = child;
    (after ? after->m_prevSibling : m_lastChild) = child;
    ++m_childCount;
    return child;
}

void OHI_UIOverlayObject::RemoveChild(OHI_UIOverlayObject* child)
{
    if (child)
        child->Unlink();
}

void OHI_UIOverlayObject::SetParent(OHI_UIOverlayObject* parent, int32_t mode, OHI_UIOverlayObject* relative)
{
    if (parent == m_parent)
        return;
    // The item is detached even when the new parent is null, which leaves it as a root of its own.
    Unlink();
    if (parent)
        parent->AddChild(this, mode, relative);
}

void OHI_UIOverlayObject::BringToFront()
{
    // The parent is kept in a local because Unlink clears m_parent, and AddChild would return at
    // once for a child still linked here.
    if (OHI_UIOverlayObject* parent = m_parent) {
        Unlink();
        parent->AddChild(this, kOnTop, nullptr);
    }
}

void OHI_UIOverlayObject::SendToBack()
{
    if (OHI_UIOverlayObject* parent = m_parent) {
        Unlink();
        parent->AddChild(this, kAtBottom, nullptr);
    }
}

void OHI_UIOverlayObject::DeleteChildren()
{
    // The loop advances because a deleted child unlinks itself. It deletes the children even when
    // kOwnsChildren is not set.
    while (m_firstChild)
        delete m_firstChild;
}

void OHI_UIOverlayObject::MoveChildrenTo(OHI_UIOverlayObject* newParent, int32_t mode,
                                         OHI_UIOverlayObject* relative)
{
    // Moving to itself would put each child straight back, and the loop below would never run out.
    if (newParent == this)
        return;
    // kOnTop and kBelow put each new child above the one moved before it, so the children are
    // taken from the bottom to keep their order: from A, B, C, C goes first, then B, then A,
    // giving A, B, C again. The other modes fill downwards and take from the top.
    const bool fromBottom = mode == kOnTop || mode == kBelow;
    while (OHI_UIOverlayObject* child = fromBottom ? m_lastChild : m_firstChild) {
        child->Unlink();
        if (newParent)
            newParent->AddChild(child, mode, relative);
    }
}

OHI_UIOverlayObject* OHI_UIOverlayObject::FindChildByName(InternedName childName) const
{
    // Only direct children are searched, from the top, so of several with the same name the upper
    // one is returned.
    for (OHI_UIOverlayObject* child = m_firstChild; child; child = child->m_nextSibling)
        if (child->name == childName)
            return child;
    return nullptr;
}

OHI_UIOverlayObject* OHI_UIOverlayObject::FindNextSiblingByName(InternedName siblingName) const
{
    // The search starts after this item, so calling it again on each result steps through further
    // items of that name towards the bottom.
    for (OHI_UIOverlayObject* sibling = m_nextSibling; sibling; sibling = sibling->m_nextSibling)
        if (sibling->name == siblingName)
            return sibling;
    return nullptr;
}

OHI_UIOverlayObject* OHI_UIOverlayObject::FindChildById(int32_t childId) const
{
    // Ids are not checked for uniqueness; among duplicates the top-most child is found.
    for (OHI_UIOverlayObject* child = m_firstChild; child; child = child->m_nextSibling)
        if (child->id == childId)
            return child;
    return nullptr;
}

OHI_UIOverlayObject* OHI_UIOverlayObject::FindFirstChildOfClass(const char* className) const
{
    for (OHI_UIOverlayObject* child = m_firstChild; child; child = child->m_nextSibling)
        if (child->IsA(className))
            return child;
    return nullptr;
}

OHI_UIOverlayObject* OHI_UIOverlayObject::FindLastChildOfClass(const char* className) const
{
    // Walking backwards from the last child finds the bottom-most match, while
    // FindFirstChildOfClass finds the top-most. Both accept derived classes through IsA.
    for (OHI_UIOverlayObject* child = m_lastChild; child; child = child->m_prevSibling)
        if (child->IsA(className))
            return child;
    return nullptr;
}

OHI_UIOverlayObject* OHI_UIOverlayObject::FindNextSiblingOfClass(const char* className) const
{
    for (OHI_UIOverlayObject* sibling = m_nextSibling; sibling; sibling = sibling->m_nextSibling)
        if (sibling->IsA(className))
            return sibling;
    return nullptr;
}

OHI_UIOverlayObject* OHI_UIOverlayObject::FindPrevSiblingOfClass(const char* className) const
{
    // Goes towards the top of the list, the opposite way to FindNextSiblingOfClass, and returns
    // null once it passes the first child.
    for (OHI_UIOverlayObject* sibling = m_prevSibling; sibling; sibling = sibling->m_prevSibling)
        if (sibling->IsA(className))
            return sibling;
    return nullptr;
}

bool OHI_UIOverlayObject::IsShownInTree(bool recursive) const
{
    // The recursion climbs to the root before it looks at this item, so any hidden ancestor
    // decides the answer.
    if (recursive && m_parent && !m_parent->IsShownInTree(true))
        return false;
    return IsShown();
}

bool OHI_UIOverlayObject::IsEnabledInTree(bool recursive) const
{
    // Each level asks IsEnabled, which climbs the ancestors again for their shown state, so the
    // cost grows faster than the depth of the tree.
    if (recursive && m_parent && !m_parent->IsEnabledInTree(true))
        return false;
    return IsEnabled();
}

uint32_t OHI_UIOverlayObject::GetCurrentColor()
{
    // The selected flag may stay set while an ancestor is disabled or hidden; the item then merely
    // shows its normal colour, and the selected one returns with the ancestor.
    const bool selected = IsSelected() && (!m_parent || m_parent->IsEnabledInTree(true)) && IsEnabled();
    return GetStateColor(selected);
}

void OHI_UIOverlayObject::CopyStateColor(const OverlayColor& source, bool selected)
{
    m_colors[selected ? 1 : 0].CopyFrom(source);
}

void OHI_UIOverlayObject::AddColorModifier(const OverlayColor* source, bool selected)
{
    // Null sources are dropped here. A modifier stays in the list until the item is destroyed, so
    // repeated calls keep multiplying.
    if (source)
        m_colorModifiers[selected ? 1 : 0].push_back(std::make_unique<OverlayColor>(*source));
}

void OHI_UIOverlayObject::SetStateColorKeys(const OverlayColor::Step* steps, int32_t count, int32_t loops,
                                            bool selected)
{
    m_colors[selected ? 1 : 0].SetKeys(steps, count, loops);
}

void OHI_UIOverlayObject::BlinkStateColor(uint32_t colorA, uint32_t holdA, uint32_t colorB, uint32_t holdB,
                                          int32_t loops, bool selected)
{
    m_colors[selected ? 1 : 0].Blink(colorA, holdA, colorB, holdB, loops);
}

void OHI_UIOverlayObject::PulseStateColor(uint32_t colorA, uint32_t fadeTime, uint32_t colorB,
                                          uint32_t returnTime, int32_t loops, bool selected)
{
    m_colors[selected ? 1 : 0].Pulse(colorA, fadeTime, colorB, returnTime, loops);
}

void OHI_UIOverlayObject::SelectDescendants(bool recursive, const char* className)
{
    for (OHI_UIOverlayObject* child = m_firstChild; child; child = child->m_nextSibling) {
        // The first check covers this item and its ancestors, the second the child itself. A child
        // that fails is skipped, but the recursion still goes below it.
        if (child->IsA(className) && IsEnabledInTree(true) && child->IsEnabled())
            child->SetSelected(true);
        if (recursive)
            child->SelectDescendants(true, className);
    }
}

void OHI_UIOverlayObject::DeselectDescendants(bool recursive, const char* className)
{
    for (OHI_UIOverlayObject* child = m_firstChild; child; child = child->m_nextSibling) {
        // No enabled check here, unlike in SelectDescendants: SetEnabled calls this after the flag
        // has changed, and items just disabled must still lose their selection.
        if (child->IsA(className))
            child->SetSelected(false);
        if (recursive)
            child->DeselectDescendants(true, className);
    }
}

void OHI_UIOverlayObject::Draw(UICanvas& canvas, const OverlayContext& context)
{
    // The ancestors are checked once here, so DrawShown need only look at each child's own state.
    // This item's ApplyTransform is not called on this path, so the caller's context must already
    // include its placement.
    if ((m_parent && !m_parent->IsShownInTree(true)) || !IsShown())
        return;
    DrawShown(canvas, context);
}

void OHI_UIOverlayObject::DrawShown(UICanvas& canvas, const OverlayContext& context)
{
    // Asked once, so that DrawSelf and DrawAfterChildren run as a pair; an override may open state
    // in the first and close it in the second.
    const bool wantsDraw = WantsDraw();
    // The saved state keeps this item's colour and opacity away from its siblings, while its
    // children, drawn before the pop, multiply theirs into it.
    canvas.PushState();
    ApplyColor(canvas);
    if (wantsDraw)
        DrawSelf(canvas, context);
    // The children's ancestors are all shown: this walk got here.
    for (OHI_UIOverlayObject* child = m_lastChild; child; child = child->m_prevSibling) {
        if (!child->IsShown())
            continue;
        OverlayContext placed = context;
        child->ApplyTransform(placed);
        child->DrawShown(canvas, placed);
    }
    // This must come before PopState, so that it still draws in this item's colour and not the
    // parent's.
    if (wantsDraw)
        DrawAfterChildren(canvas, context);
    canvas.PopState();
}

void OHI_UIOverlayObject::ApplyTreeTransforms(OverlayContext& context)
{
    // The parent goes first because each placement builds on the ones above it; on return the
    // context also includes this item's own.
    if (m_parent)
        m_parent->ApplyTreeTransforms(context);
    ApplyTransform(context);
}

bool OHI_UIOverlayObject::Gated(bool enabledOnly) const
{
    // The pick walks test only from the start item down, so a hidden or disabled ancestor has to
    // be caught here.
    if ((m_parent && !m_parent->IsShownInTree(true)) || !IsShown())
        return true;
    return enabledOnly && ((m_parent && !m_parent->IsEnabledInTree(true)) || !IsEnabled());
}

bool OHI_UIOverlayObject::HitTestAt(const OverlayPoint& point, float& distance)
{
    // Only the shown state matters here, so a disabled item can still be hit. When the item is
    // gated, distance is left untouched.
    if (Gated(false))
        return false;
    OverlayContext context;
    ApplyTreeTransforms(context);
    return HitTest(context, point, distance);
}

OHI_UIOverlayObject* OHI_UIOverlayObject::FindItemAt(const OverlayPoint& point, bool enabledOnly,
                                                     const char* className)
{
    if (Gated(enabledOnly))
        return nullptr;
    OverlayContext context;
    ApplyTreeTransforms(context);
    OHI_UIOverlayObject* best = nullptr;
    // This start value is never compared: FindAt takes the first hit while best is null and sets
    // the distance with it.
    float bestDistance = 0.0f;
    FindAt(context, point, enabledOnly, true, className, best, bestDistance);
    return best;
}

int32_t OHI_UIOverlayObject::CollectItemsInRect(const OverlayRect& rect,
                                                std::vector<OHI_UIOverlayObject*>& out, bool enabledOnly,
                                                const char* className)
{
    // Cleared before the gate, so a hidden item gives an empty list and not the results of an
    // earlier call.
    out.clear();
    if (Gated(enabledOnly))
        return 0;
    OverlayContext context;
    ApplyTreeTransforms(context);
    CollectInRect(context, rect, out, enabledOnly, true, className);
    return static_cast<int32_t>(out.size());
}

void OHI_UIOverlayObject::ScreenToWorld(const OverlayPoint& point, OverlayPoint& out)
{
    OverlayContext context;
    ApplyTreeTransforms(context);
    // A copy is inverted, as the context is still needed below for the world mapping.
    OverlayTransform inverse = context.transform;
    inverse.Invert();
    const OverlayRect& screen = context.screenRect;
    // The inverse has already removed the placement on screen, so the rectangle is moved to the
    // origin with its size kept: 100, 50 to 900, 650 becomes 0, 0 to 800, 600.
    out = context.ScreenToWorldIn({0.0f, 0.0f, screen.x1 - screen.x0, screen.y1 - screen.y0},
                                  inverse.Apply(point));
}

void OHI_UIOverlayObject::WorldToScreen(const OverlayPoint& point, OverlayPoint& out)
{
    OverlayContext context;
    ApplyTreeTransforms(context);
    // The opposite of ScreenToWorld; the point passes through the same tree placements, here
    // without inverting them.
    out = context.WorldToTransformedPixel(point);
}

float OHI_UIOverlayObject::GetZoom()
{
    // The zoom is whatever the placements from the root down leave in the context; if none of them
    // sets it, the context's default is returned.
    OverlayContext context;
    ApplyTreeTransforms(context);
    return context.zoom;
}
