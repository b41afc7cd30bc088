// Glyph properties.
#include "ui/widgets/UIFontCharacter.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIManager.h"
#include "ui/core/UINameCase.h"
#include "ui/core/UIValueCodec.h"

// Stores and converts the properties of one glyph. The cell is kept as a corner point and a size,
// while markup and this setter use a rectangle: 10, 0, 18, 16 becomes the point (10, 0) and the
// size 8 by 16. SetProperty goes through this setter and GetProperty adds the size back to the
// corner, so the rectangle reads back as it was set.
void UIFontCharacter::SetSourceRect(const UIRect& rect)
{
    m_sourcePoint = {rect.left, rect.top};
    m_size = {rect.right - rect.left, rect.bottom - rect.top};
}

void UIFontCharacter::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert({"Code", "Advance", "SourceFile", "SourceRect"});
    UIBaseObject::GetPropertyNames(names);
}

bool UIFontCharacter::SetProperty(std::string_view name, const UIString& value)
{
    if (UINamesEqualNoCase(name, "Code")) {
        int code = 0;
        if (!UIParseInteger(value, code))
            return false;
        // Only the low 16 bits are kept, so 65601 is stored as 65.
        m_code = static_cast<uint16_t>(code);
        return true;
    }
    if (UINamesEqualNoCase(name, "Advance"))
        return UIParseInteger(value, m_advance);
    if (UINamesEqualNoCase(name, "SourceFile")) {
        UICanvas* image = UIManager::Instance().GetCanvas(value);
        // A name that yields no canvas fails and leaves the earlier image in place.
        if (image == nullptr)
            return false;
        m_sourceImage.Set(image);
        return true;
    }
    if (UINamesEqualNoCase(name, "SourceRect")) {
        // Parsed into a local so that malformed text cannot leave the cell half changed.
        UIRect rect;
        if (!UIParseRect(value, rect))
            return false;
        SetSourceRect(rect);
        return true;
    }
    return UIBaseObject::SetProperty(name, value);
}

bool UIFontCharacter::GetProperty(std::string_view name, UIString& value) const
{
    if (UINamesEqualNoCase(name, "Code"))
        return UIFormatInteger(value, static_cast<unsigned>(m_code));
    if (UINamesEqualNoCase(name, "Advance"))
        return UIFormatInteger(value, m_advance);
    if (UINamesEqualNoCase(name, "SourceFile"))
        return m_sourceImage.Format(value) || UIBaseObject::GetProperty(name, value);
    if (UINamesEqualNoCase(name, "SourceRect"))
        return UIFormatRect(value, {m_sourcePoint.x, m_sourcePoint.y, m_sourcePoint.x + m_size.x,
                                    m_sourcePoint.y + m_size.y});
    return UIBaseObject::GetProperty(name, value);
}
