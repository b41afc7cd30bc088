// Cursors: picture by path, hot spot, and drawing with device clipping on.
#include "ui/widgets/UICursor.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIValueCodec.h"

// Handles the cursor's two text properties and draws its picture. Names known here are tried
// first; any other name goes to UIBaseObject.
void UICursor::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert("ImageStyle");
    names.insert("HotSpot");
    UIBaseObject::GetPropertyNames(names);
}

bool UICursor::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "ImageStyle"))
        return m_imageStyle.SetFromTextOrBase(value, [&] { return UIBaseObject::SetProperty(name, value); });
    if (AsciiEqualsNoCase(name, "HotSpot"))
        return UIParsePoint(value, m_hotSpot);
    return UIBaseObject::SetProperty(name, value);
}

bool UICursor::GetProperty(std::string_view name, UIString& value) const
{
    // When the reference has no text to give, the base class is asked for the name instead.
    if (AsciiEqualsNoCase(name, "ImageStyle"))
        return m_imageStyle.Format(value) || UIBaseObject::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "HotSpot"))
        return UIFormatPoint(value, m_hotSpot);
    return UIBaseObject::GetProperty(name, value);
}

void UICursor::Render(UICanvas& canvas, const UIPoint& point) const
{
    if (!m_imageStyle)
        return;
    // The canvas belongs to the caller, so its clip switch is put back after the draw.
    const bool clipping = canvas.IsClipEnabled();
    canvas.SetClipEnabled(true);
    // The hot spot is not subtracted here: for a pointer at 100,50 and a hot spot of 4,2 the
    // caller must pass 96,48.
    m_imageStyle->Draw(0, canvas, point);
    canvas.SetClipEnabled(clipping);
}
