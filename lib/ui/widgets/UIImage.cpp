// Image widgets: style or source area, stretching, and drawing.
#include "ui/widgets/UIImage.h"

#include "ui/core/UIClock.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMath.h"
#include "ui/core/UIValueCodec.h"

#include <algorithm>

// Shows an image style or, when there is none, a rectangle of a source canvas, inside the widget's
// box. Properties fill the style, the source and the rectangle, and the base class keeps a source
// name that was not found. SetSource, SetSourceRect and UseWholeSource share the rectangle fields
// and the given mark, which decides whether a new source replaces the rectangle. Render reads that
// state and sets the canvas scale around its drawing.
UIImage::UIImage()
{
    SetGetsInput(false);
}

void UIImage::GetPropertyNames(UIPropertyNameSet& names) const
{
    for (const char* name : {"Style", "SourceResource", "SourceRect", "Stretch"})
        names.insert(name);
    UIWidget::GetPropertyNames(names);
}

bool UIImage::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.SetFromTextOrBase(value, [&] { return UIWidget::SetProperty(name, value); });
    if (AsciiEqualsNoCase(name, "SourceResource")) {
        if (value.empty()) {
            // Also drops a name kept from before it was found, so that Link cannot bring the source back.
            SetSource(nullptr);
            return UIWidget::SetProperty(name, value);
        }
        // An unknown name also detaches the former source, because SetSourceResource passes the
        // null canvas on to SetSource.
        if (SetSourceResource(value))
            return true;
        // Kept for Link, when the canvas may be known.
        return UIWidget::SetProperty(name, value);
    }
    if (AsciiEqualsNoCase(name, "SourceRect")) {
        if (value.empty()) {
            SetSourceRect(std::nullopt);
            return true;
        }
        // Parsing into a local leaves the current rectangle as it was when the text is bad.
        UIRect rect;
        if (!UIParseRect(value, rect))
            return false;
        SetSourceRect(rect);
        return true;
    }
    if (AsciiEqualsNoCase(name, "Stretch"))
        return UIParseBoolean(value, m_stretch);
    return UIWidget::SetProperty(name, value);
}

bool UIImage::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.Format(value) || UIWidget::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "SourceResource")) {
        if (!m_source)
            return UIWidget::GetProperty(name, value);
        value = UINarrowToWide(m_source->GetName());
        return true;
    }
    if (AsciiEqualsNoCase(name, "SourceRect")) {
        // A rectangle that merely follows the source reads as empty text, and setting empty text
        // gives that state back.
        if (!m_sourceRectGiven) {
            value.clear();
            return true;
        }
        return UIFormatRect(value, GetSourceRect());
    }
    if (AsciiEqualsNoCase(name, "Stretch"))
        return UIFormatBoolean(value, m_stretch);
    return UIWidget::GetProperty(name, value);
}

bool UIImage::ProcessMessage(const UIMessage& message)
{
    UIWidget::ProcessMessage(message);
    return true;
}

void UIImage::SetSource(UICanvas* canvas)
{
    // The source must be in place first, since UseWholeSource reads its size through m_source
    // without a null check. A null canvas leaves the old rectangle numbers standing.
    m_source.Set(canvas);
    if (canvas != nullptr && !m_sourceRectGiven)
        UseWholeSource();
}

bool UIImage::SetSourceResource(const UIString& name)
{
    if (name.empty()) {
        SetSource(nullptr);
        return true;
    }
    UICanvas* canvas = UIManager::Instance().GetCanvas(name);
    SetSource(canvas);
    return canvas != nullptr;
}

void UIImage::SetSourceRect(const std::optional<UIRect>& rect)
{
    if (!rect) {
        m_sourceRectGiven = false;
        if (m_source)
            UseWholeSource();
        return;
    }
    m_sourceX = rect->left;
    m_sourceY = rect->top;
    // Kept as a size: 10, 20, 50, 80 becomes 40 by 60 at 10, 20. Reversed edges give a negative
    // size.
    m_sourceWidth = UIClampToInt(int64_t{rect->right} - rect->left);
    m_sourceHeight = UIClampToInt(int64_t{rect->bottom} - rect->top);
    m_sourceRectGiven = true;
}

UIRect UIImage::GetSourceRect() const
{
    return {m_sourceX, m_sourceY, UIClampToInt(int64_t{m_sourceX} + m_sourceWidth),
            UIClampToInt(int64_t{m_sourceY} + m_sourceHeight)};
}

void UIImage::UseWholeSource()
{
    m_sourceX = 0;
    m_sourceY = 0;
    m_sourceWidth = m_source->GetWidth();
    m_sourceHeight = m_source->GetHeight();
}

void UIImage::Render(UICanvas& canvas)
{
    RenderBackground(canvas);
    UIImageStyle* style = m_style.Get();
    if (style == nullptr && !m_source)
        return;
    const UIPoint content = style != nullptr ? style->GetSize() : UIPoint{m_sourceWidth, m_sourceHeight};
    const UIPoint& size = GetSize();
    // Nothing would show, and a content side of 0 would become a divisor below.
    if (size.x == 0 || size.y == 0 || content.x == 0 || content.y == 0)
        return;

    float sx = 1.0f;
    float sy = 1.0f;
    bool transformed = false;
    // A widget of 200 by 50 over content of 100 by 50 gets sx = 2 and sy = 1. With stretching off
    // both stay 1 and the transform is left alone.
    if (m_stretch && (size.x != content.x || size.y != content.y)) {
        if (size.x != content.x)
            sx = static_cast<float>(size.x) / static_cast<float>(content.x);
        if (size.y != content.y)
            sy = static_cast<float>(size.y) / static_cast<float>(content.y);
        canvas.SetTransformActive(true);
        transformed = true;
    }
    canvas.SetScale(sx, sy);
    if (style != nullptr) {
        style->DrawScaled(GetClock().GetTicks(), canvas, {0, 0}, size);
    } else {
        // An axis drawn at its natural size reads no more than the source rectangle, so that a widget larger
        // than the rectangle does not show the texels beyond it (a reversed rectangle shows only stretched).
        const UIPoint extent{sx == 1.0f ? std::max(0, std::min(content.x, size.x)) : size.x,
                             sy == 1.0f ? std::max(0, std::min(content.y, size.y)) : size.y};
        // With stretching off, a widget of 150 by 40 over a source rectangle of 100 by 80 copies
        // 100 by 40.
        canvas.BltFrom(m_source.Get(), {m_sourceX, m_sourceY}, {0, 0}, extent);
    }
    if (transformed)
        canvas.SetTransformActive(false);
    // The scale belongs to the canvas, so it is put back for whatever is drawn next.
    canvas.SetScale(1.0f, 1.0f);
}
