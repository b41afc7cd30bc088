// Image styles: frames as children, the frame shown at a time, drawing and size.
#include "ui/widgets/UIImageStyle.h"

#include "ui/core/UIMath.h"
#include "ui/core/UIValueCodec.h"

#include <algorithm>
#include <cmath>

// Plays an ordered list of frames over a play time in seconds. GetFrameAtTime turns a tick count
// into one frame by sharing the play time among the frames in proportion to their durations; both
// draw methods ask it first and draw nothing when it fails. List order matters twice: it is the
// playing order, and the first frame alone decides GetSize. Each listed frame holds one Attach
// from the style, undone on removal or destruction.
UIImageStyle::~UIImageStyle()
{
    for (UIImageFrame* frame : m_frames) {
        frame->SetParent(nullptr);
        frame->Detach(this);
    }
}

void UIImageStyle::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert("Loop");
    names.insert("Playtime");
    UIStyle::GetPropertyNames(names);
}

bool UIImageStyle::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "Loop"))
        return UIParseBoolean(value, m_loop);
    // The play time is stored without a range check; GetFrameAtTime copes with values it cannot
    // divide by.
    if (AsciiEqualsNoCase(name, "Playtime"))
        return UIParseFloat(value, m_playTime);
    return UIStyle::SetProperty(name, value);
}

bool UIImageStyle::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Loop"))
        return UIFormatBoolean(value, m_loop);
    if (AsciiEqualsNoCase(name, "Playtime"))
        return UIFormatFloat(value, m_playTime);
    return UIStyle::GetProperty(name, value);
}

bool UIImageStyle::AddChild(UIBaseObject* child)
{
    if (child == nullptr || !child->IsA(UITypeImageFrame))
        return false;
    auto* frame = static_cast<UIImageFrame*>(child);
    m_frames.push_back(frame);
    frame->SetParent(this);
    frame->Attach(this);
    return true;
}

bool UIImageStyle::RemoveChild(UIBaseObject* child)
{
    const auto it = std::find(m_frames.begin(), m_frames.end(), child);
    if (child == nullptr || it == m_frames.end())
        return false;
    m_frames.erase(it);
    child->SetParent(nullptr);
    child->Detach(this);
    return true;
}

UIBaseObject* UIImageStyle::GetChild(std::string_view name) const
{
    for (UIImageFrame* frame : m_frames) {
        if (frame->IsNamed(name))
            return frame;
    }
    return nullptr;
}

void UIImageStyle::GetChildren(UIObjectList& children) const
{
    children.assign(m_frames.begin(), m_frames.end());
}

bool UIImageStyle::CanMoveChild(UIBaseObject* child, int direction) const
{
    const auto it = std::find(m_frames.begin(), m_frames.end(), child);
    if (child == nullptr || it == m_frames.end())
        return false;
    const bool first = it == m_frames.begin();
    const bool last = it + 1 == m_frames.end();
    switch (direction) {
    case UIMoveTowardFront:
    case UIMoveToFront:
        return !first;
    case UIMoveTowardBack:
    case UIMoveToBack:
        return first || !last;
    default:
        return false;
    }
}

bool UIImageStyle::MoveChild(UIBaseObject* child, int direction)
{
    const auto it = std::find(m_frames.begin(), m_frames.end(), child);
    if (child == nullptr || it == m_frames.end())
        return false;
    const bool first = it == m_frames.begin();
    const bool last = it + 1 == m_frames.end();
    switch (direction) {
    case UIMoveTowardFront:
        if (first)
            return false;
        std::iter_swap(it - 1, it);
        return true;
    case UIMoveTowardBack:
        if (last)
            return false;
        std::iter_swap(it, it + 1);
        return true;
    case UIMoveToFront:
        if (first)
            return false;
        // Front is index 0. The rotation shifts the frames before this one back by one and keeps
        // their order: moving C to the front of A B C D gives C A B D.
        std::rotate(m_frames.begin(), it, it + 1);
        return true;
    case UIMoveToBack:
        if (last)
            return false;
        // The mirror case: moving B to the back of A B C D gives A C D B.
        std::rotate(it, it + 1, m_frames.end());
        return true;
    default:
        return false;
    }
}

void UIImageStyle::Link()
{
    UIStyle::Link();
    for (UIImageFrame* frame : m_frames)
        frame->Link();
}

// On false the out parameter is left untouched. With durations 1, 2, 1 and a play time of 2 s, 60
// ticks are 1 s, half of the total of 4, so position 2; the running sums are 1 and 3, and 3 is the
// first above 2, which picks the second frame.
bool UIImageStyle::GetFrameAtTime(int32_t ticks, const UIImageFrame*& frame) const
{
    if (m_frames.empty())
        return false;
    // One frame, or a play time that cannot divide (0, negative or not a number): the first frame.
    if (m_frames.size() == 1 || !(m_playTime > 0.0f)) {
        frame = m_frames.front();
        return true;
    }
    float seconds = static_cast<float>(ticks) * 0.016666668f;
    if (seconds >= m_playTime) {
        // At or past the end, a style that does not loop holds its last frame. A looping one
        // wraps: with a play time of 2 s, second 5 shows the same as second 1.
        if (!m_loop) {
            frame = m_frames.back();
            return true;
        }
        seconds = std::fmod(seconds, m_playTime);
    }
    // Summed in 64 bits, as a single duration can already be near the 32-bit limit. No duration is
    // below 1, so the total is positive.
    int64_t total = 0;
    for (const UIImageFrame* each : m_frames)
        total += each->GetDuration();
    const int64_t position = UIRoundToInt(seconds / m_playTime * static_cast<float>(total));
    int64_t sum = 0;
    for (const UIImageFrame* each : m_frames) {
        sum += each->GetDuration();
        if (sum > position) {
            frame = each;
            return true;
        }
    }
    // Reached if the rounded position is as large as the total, which no running sum exceeds.
    frame = m_frames.back();
    return true;
}

void UIImageStyle::Draw(int32_t ticks, UICanvas& canvas, const UIPoint& offset) const
{
    const UIImageFrame* frame = nullptr;
    if (!GetFrameAtTime(ticks, frame))
        return;
    if (offset.x == 0 && offset.y == 0) {
        frame->DrawFrame(canvas);
        return;
    }
    // The state is saved so that the shift ends with this frame and does not move whatever is
    // drawn next.
    canvas.PushState();
    canvas.Translate(offset.x, offset.y);
    frame->DrawFrame(canvas);
    canvas.PopState();
}

void UIImageStyle::DrawScaled(int32_t ticks, UICanvas& canvas, const UIPoint& offset,
                              const UIPoint& size) const
{
    const UIImageFrame* frame = nullptr;
    if (!GetFrameAtTime(ticks, frame))
        return;
    if (offset.x == 0 && offset.y == 0) {
        frame->DrawFrameScaled(canvas, size);
        return;
    }
    canvas.PushState();
    canvas.Translate(offset.x, offset.y);
    frame->DrawFrameScaled(canvas, size);
    canvas.PopState();
}

UIPoint UIImageStyle::GetSize() const
{
    if (m_frames.empty())
        return {};
    // This is the source rectangle, not the placed one, so the frame's offset does not count. The
    // sides are widened to 64 bits because the difference of two 32-bit values can overflow.
    const UIRect& rect = m_frames.front()->GetSourceRect();
    return {UIClampToInt(int64_t{rect.right} - rect.left), UIClampToInt(int64_t{rect.bottom} - rect.top)};
}
