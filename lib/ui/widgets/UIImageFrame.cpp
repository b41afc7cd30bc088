// Image frames: composed children with their bounding box, the duration, and drawing of the composition.
#include "ui/widgets/UIImageFrame.h"

#include "ui/core/UIValueCodec.h"

#include <algorithm>

// Builds one picture from child fragments, or from the frame's own source rectangle when it has
// none. Until a rectangle is given, AddChild keeps the frame's rectangle equal to the box around
// its children; the draw methods use that rectangle, shifted by the offset, as the clip for each
// child. Each entry in the child list is matched by one Attach, which RemoveChild or the
// destructor undoes with Detach.
UIImageFrame::~UIImageFrame()
{
    for (UIImageFragment* child : m_children) {
        child->SetParent(nullptr);
        child->Detach(this);
    }
}

void UIImageFrame::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert("Duration");
    UIImageFragment::GetPropertyNames(names);
}

bool UIImageFrame::SetProperty(std::string_view name, const UIString& value)
{
    // The text is parsed into a local first, so unreadable text fails with the old duration kept,
    // while "0" or "-5" succeeds and is stored as 1.
    if (AsciiEqualsNoCase(name, "Duration")) {
        int duration = 0;
        if (!UIParseInteger(value, duration))
            return false;
        SetDuration(duration);
        return true;
    }
    return UIImageFragment::SetProperty(name, value);
}

bool UIImageFrame::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Duration"))
        return UIFormatInteger(value, m_duration);
    return UIImageFragment::GetProperty(name, value);
}

bool UIImageFrame::AddChild(UIBaseObject* child)
{
    if (child == nullptr || !child->IsA(UITypeImageFragment))
        return false;
    auto* fragment = static_cast<UIImageFragment*>(child);
    m_children.push_back(fragment);
    fragment->SetParent(this);
    fragment->Attach(this);
    if (!IsSourceRectGiven()) {
        // The box starts inside out so that the first child replaces all four sides. Placed
        // rectangles (0, 0, 10, 10) and (5, 5, 20, 8) give (0, 0, 20, 10).
        UIRect box{2147483647, 2147483647, -2147483647, -2147483647};
        for (const UIImageFragment* each : m_children) {
            const UIRect placed = each->GetPlacedRect();
            box.left = std::min(box.left, placed.left);
            box.top = std::min(box.top, placed.top);
            box.right = std::max(box.right, placed.right);
            box.bottom = std::max(box.bottom, placed.bottom);
        }
        // Set unmarked, since marking it given would stop the next child added from widening the
        // box.
        SetSourceRectUnmarked(box);
    }
    return true;
}

bool UIImageFrame::RemoveChild(UIBaseObject* child)
{
    if (child == nullptr || !child->IsA(UITypeImageFragment))
        return false;
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return false;
    m_children.erase(it);
    child->SetParent(nullptr);
    child->Detach(this);
    return true;
}

void UIImageFrame::GetChildren(UIObjectList& children) const
{
    children.assign(m_children.begin(), m_children.end());
}

void UIImageFrame::Link()
{
    UIImageFragment::Link();
    for (UIImageFragment* child : m_children)
        child->Link();
}

UIImageFragment* UIImageFrame::GetFrame(int index) const
{
    if (index < 0 || index >= GetChildCount())
        return nullptr;
    return m_children[static_cast<size_t>(index)];
}

void UIImageFrame::DrawFrame(UICanvas& canvas) const
{
    const UIRect placed = GetPlacedRect();
    if (m_children.empty()) {
        Draw(canvas, placed);
        return;
    }
    // List order is drawing order, so a later child lands on top of an earlier one. The frame's
    // own source is not drawn here.
    for (const UIImageFragment* child : m_children)
        child->Draw(canvas, placed);
}

void UIImageFrame::DrawFrameScaled(UICanvas& canvas, const UIPoint& size) const
{
    const UIRect placed = GetPlacedRect();
    if (m_children.empty()) {
        DrawScaled(canvas, placed, size);
        return;
    }
    for (const UIImageFragment* child : m_children)
        child->DrawScaled(canvas, placed, size);
}
