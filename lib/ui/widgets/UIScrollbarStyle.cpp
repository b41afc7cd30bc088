// Scroll bar look: images by look and part, stop offsets, thumb minimum and layout as properties.
#include "ui/widgets/UIScrollbarStyle.h"

#include "ui/core/UIValueCodec.h"

namespace {

// Connects property text to eighteen image slots and a few layout numbers. This table is the key:
// a name's position is its slot index, look * 6 + part, so "Thumb.EndCap.Pressed" sits at 2 * 6 +
// 5 = 17. FindImageIndex turns a name into that position, and SetProperty and GetProperty use it
// directly on m_images. Reordering the rows would therefore attach names to the wrong images.
// Names that match nothing here go on to UIWidgetStyle.
constexpr const char* kImageNames[UIScrollbarStyle::ImageCount] = {
    "StartCap.Normal",         "Background.Normal",         "EndCap.Normal",
    "Thumb.StartCap.Normal",   "Thumb.Background.Normal",   "Thumb.EndCap.Normal",
    "StartCap.Disabled",       "Background.Disabled",       "EndCap.Disabled",
    "Thumb.StartCap.Disabled", "Thumb.Background.Disabled", "Thumb.EndCap.Disabled",
    "StartCap.Pressed",        "Background.Pressed",        "EndCap.Pressed",
    "Thumb.StartCap.Pressed",  "Thumb.Background.Pressed",  "Thumb.EndCap.Pressed",
};

// Shared by the listing, setting and getting code, so the three agree on the names.
constexpr const char* kLayout = "Layout";
constexpr const char* kStartStopOffset = "Startcap.StopOffset";
constexpr const char* kEndStopOffset = "EndCap.StopOffset";
constexpr const char* kThumbMinimum = "Thumb.MinSize";

} // namespace

UIScrollbarStyle::UIScrollbarStyle()
{
    // Fills every slot up front with this style as its owner; the other methods dereference the
    // pointers without a null check.
    for (auto& image : m_images)
        image = std::make_unique<UIObjectRef<UIImageStyle>>(this);
}

UIScrollbarStyle::~UIScrollbarStyle() = default;

void UIScrollbarStyle::GetPropertyNames(UIPropertyNameSet& names) const
{
    for (const char* name : kImageNames)
        names.insert(name);
    names.insert(kLayout);
    names.insert(kStartStopOffset);
    names.insert(kEndStopOffset);
    names.insert(kThumbMinimum);
    UIWidgetStyle::GetPropertyNames(names);
}

bool UIScrollbarStyle::SetProperty(std::string_view name, const UIString& value)
{
    if (const int index = FindImageIndex(name); index >= 0)
        return m_images[static_cast<size_t>(index)]->SetFromTextOrBase(
            value, [&] { return UIWidgetStyle::SetProperty(name, value); });
    // A matched name returns the parser's result directly, so a value it rejects is not offered to
    // the base class.
    if (AsciiEqualsNoCase(name, kLayout))
        return UIParseOrientation(value, m_layout);
    if (AsciiEqualsNoCase(name, kStartStopOffset))
        return UIParseInteger(value, m_startStopOffset);
    if (AsciiEqualsNoCase(name, kEndStopOffset))
        return UIParseInteger(value, m_endStopOffset);
    if (AsciiEqualsNoCase(name, kThumbMinimum))
        return UIParseInteger(value, m_thumbMinimum);
    return UIWidgetStyle::SetProperty(name, value);
}

bool UIScrollbarStyle::GetProperty(std::string_view name, UIString& value) const
{
    if (const int index = FindImageIndex(name); index >= 0) {
        // Formats the slot itself, without the fallback to the Normal look that GetImage applies,
        // so an unset Pressed image is not reported as the Normal one.
        if (m_images[static_cast<size_t>(index)]->Format(value))
            return true;
        return UIWidgetStyle::GetProperty(name, value);
    }
    if (AsciiEqualsNoCase(name, kLayout))
        return UIFormatOrientation(value, m_layout);
    if (AsciiEqualsNoCase(name, kStartStopOffset))
        return UIFormatInteger(value, m_startStopOffset);
    if (AsciiEqualsNoCase(name, kEndStopOffset))
        return UIFormatInteger(value, m_endStopOffset);
    if (AsciiEqualsNoCase(name, kThumbMinimum))
        return UIFormatInteger(value, m_thumbMinimum);
    return UIWidgetStyle::GetProperty(name, value);
}

UIImageStyle* UIScrollbarStyle::GetImage(int index) const
{
    if (index < 0 || index >= ImageCount)
        return nullptr;
    if (UIImageStyle* image = m_images[static_cast<size_t>(index)]->Get())
        return image;
    // The remainder drops the look and keeps the part: index 16 (Pressed) gives 16 % 6 = 4, the
    // Normal thumb background. The result is still null when that slot is empty too.
    return m_images[static_cast<size_t>(index % PartsPerLook)]->Get();
}

void UIScrollbarStyle::SetImage(int index, UIImageStyle* image)
{
    if (index >= 0 && index < ImageCount)
        m_images[static_cast<size_t>(index)]->Set(image);
}

int UIScrollbarStyle::FindImageIndex(std::string_view name)
{
    for (int i = 0; i < ImageCount; ++i) {
        if (AsciiEqualsNoCase(name, kImageNames[i]))
            return i;
    }
    return -1;
}
