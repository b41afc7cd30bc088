// Drop-down box look: images by state and part, drop height, padding and the open list's styles.
#include "ui/widgets/UIDropdownboxStyle.h"

#include "ui/core/UIValueCodec.h"

namespace {

// Maps property names from markup onto the style's twelve image slots and its drop height, padding
// and two sub-style references. This table is the key: its order is state times three plus part,
// so the position FindImageIndex returns for a name is also the slot in m_images. SetProperty and
// GetProperty try the image names first, then the four constants below, and hand other names to
// UIWidgetStyle. GetImage reads the same slots by number and falls back to the Normal state.
constexpr const char* kImageNames[UIDropdownboxStyle::ImageCount] = {
    "Normal.StartCap",     "Normal.Background",  "Normal.DownArrow",   "Disabled.StartCap",
    "Disabled.Background", "Disabled.DownArrow", "Selected.StartCap",  "Selected.Background",
    "Selected.DownArrow",  "Pressed.StartCap",   "Pressed.Background", "Pressed.DownArrow",
};

constexpr const char* kDropBy = "DropBy";
constexpr const char* kPadding = "Padding";
constexpr const char* kScrollbarStyle = "Scrollbar.Style";
constexpr const char* kListboxStyle = "Listbox.Style";

} // namespace

UIDropdownboxStyle::UIDropdownboxStyle()
{
    // The other methods dereference these pointers without a null test, so each slot must exist
    // from construction on, even while it refers to no image.
    for (auto& image : m_images)
        image = std::make_unique<UIObjectRef<UIImageStyle>>(this);
}

UIDropdownboxStyle::~UIDropdownboxStyle() = default;

void UIDropdownboxStyle::GetPropertyNames(UIPropertyNameSet& names) const
{
    for (const char* name : kImageNames)
        names.insert(name);
    names.insert(kDropBy);
    names.insert(kPadding);
    names.insert(kScrollbarStyle);
    names.insert(kListboxStyle);
    names.insert("OpenSound");
    names.insert("CloseSound");
    UIWidgetStyle::GetPropertyNames(names);
}

bool UIDropdownboxStyle::SetProperty(std::string_view name, const UIString& value)
{
    // Lets a reference slot pass the same name and value on to the base class from inside its own
    // setter.
    const auto base = [&] { return UIWidgetStyle::SetProperty(name, value); };
    // FindImageIndex gives -1 for no match, so the sign is tested before the cast to an unsigned
    // index.
    if (const int index = FindImageIndex(name); index >= 0)
        return m_images[static_cast<size_t>(index)]->SetFromTextOrBase(value, base);
    if (AsciiEqualsNoCase(name, kDropBy))
        return UIParseInteger(value, m_dropBy);
    if (AsciiEqualsNoCase(name, kPadding))
        return UIParseRect(value, m_padding);
    if (AsciiEqualsNoCase(name, kScrollbarStyle))
        return m_scrollbarStyle.SetFromTextOrBase(value, base);
    if (AsciiEqualsNoCase(name, kListboxStyle))
        return m_listboxStyle.SetFromTextOrBase(value, base);
    return UIWidgetStyle::SetProperty(name, value);
}

bool UIDropdownboxStyle::GetProperty(std::string_view name, UIString& value) const
{
    // When the slot cannot format its reference, the base class gets a chance to answer for the
    // same name.
    if (const int index = FindImageIndex(name); index >= 0)
        return m_images[static_cast<size_t>(index)]->Format(value) || UIWidgetStyle::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kDropBy))
        return UIFormatInteger(value, m_dropBy);
    if (AsciiEqualsNoCase(name, kPadding))
        return UIFormatRect(value, m_padding);
    if (AsciiEqualsNoCase(name, kScrollbarStyle))
        return m_scrollbarStyle.Format(value) || UIWidgetStyle::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kListboxStyle))
        return m_listboxStyle.Format(value) || UIWidgetStyle::GetProperty(name, value);
    return UIWidgetStyle::GetProperty(name, value);
}

UIImageStyle* UIDropdownboxStyle::GetImage(int index) const
{
    if (index < 0 || index >= ImageCount)
        return nullptr;
    if (UIImageStyle* image = m_images[static_cast<size_t>(index)]->Get())
        return image;
    // The remainder keeps the part and drops the state: 11 (Pressed.DownArrow) becomes 2
    // (Normal.DownArrow). For indexes 0 to 2 this reads the same empty slot again and yields null.
    return m_images[static_cast<size_t>(index % PartsPerState)]->Get();
}

void UIDropdownboxStyle::SetImage(int index, UIImageStyle* image)
{
    // An index out of range is ignored without a report.
    if (index >= 0 && index < ImageCount)
        m_images[static_cast<size_t>(index)]->Set(image);
}

int UIDropdownboxStyle::FindImageIndex(std::string_view name)
{
    for (int i = 0; i < ImageCount; ++i) {
        if (AsciiEqualsNoCase(name, kImageNames[i]))
            return i;
    }
    return -1;
}
