// Tooltip style: properties, sizes and drawing of text and template tooltips.
#include "ui/widgets/UITooltipStyle.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UITemplate.h"
#include "ui/core/UITemplateCache.h"
#include "ui/core/UIValueCodec.h"
#include "ui/core/UIWidget.h"
#include "ui/widgets/UIGridStyle.h"
#include "ui/widgets/UIShadowStyle.h"
#include "ui/widgets/UITextStyle.h"

// The instance cache is created here and lives until the destructor, so the other methods use
// m_instances without a null check.
UITooltipStyle::UITooltipStyle()
    : m_gridStyle(this), m_dataSource(this), m_template(this),
      m_instances(std::make_unique<UITemplateCache>()), m_textStyle(this), m_textShadowStyle(this)
{
}

UITooltipStyle::~UITooltipStyle()
{
    // The instances go before the data source that holds their items.
    m_instances.reset();
}

void UITooltipStyle::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert({"DataSource", "GridStyle", "MaxWidth", "Template", "TextColor", "TextPadding",
                  "TextShadowStyle", "TextStyle"});
    UIStyle::GetPropertyNames(names);
}

bool UITooltipStyle::SetProperty(std::string_view name, const UIString& value)
{
    const auto base = [&] { return UIStyle::SetProperty(name, value); };
    // The cached instances were built from the data source and template: a change to either drops them.
    const auto setAndDropInstances = [this](auto& reference) {
        // Builds the setter that the reference runs with its resolved target. The inner lambda
        // captures the member itself, not a local, so it stays valid after the outer one returns.
        return [this, &reference](auto* target) {
            // Compared before Set, because afterwards Get would already return the new target.
            // Setting the same object again keeps the cached instances.
            const bool changed = target != reference.Get();
            reference.Set(target);
            if (changed)
                m_instances->Clear();
        };
    };
    if (AsciiEqualsNoCase(name, "DataSource"))
        return m_dataSource.SetFromTextOrBase(value, setAndDropInstances(m_dataSource), base);
    if (AsciiEqualsNoCase(name, "Template"))
        return m_template.SetFromTextOrBase(value, setAndDropInstances(m_template), base);
    if (AsciiEqualsNoCase(name, "GridStyle"))
        return m_gridStyle.SetFromTextOrBase(value, base);
    if (AsciiEqualsNoCase(name, "TextStyle"))
        return m_textStyle.SetFromTextOrBase(value, base);
    if (AsciiEqualsNoCase(name, "TextShadowStyle"))
        return m_textShadowStyle.SetFromTextOrBase(value, base);
    if (AsciiEqualsNoCase(name, "MaxWidth")) {
        // An empty value switches wrapping off, though the set still reports that nothing was parsed.
        if (value.empty()) {
            m_maxWidth = -1;
            return false;
        }
        return UIParseInteger(value, m_maxWidth);
    }
    if (AsciiEqualsNoCase(name, "TextColor"))
        return UIParseColor(value, m_textColor);
    if (AsciiEqualsNoCase(name, "TextPadding"))
        return UIParseRect(value, m_textPadding);
    return UIStyle::SetProperty(name, value);
}

bool UITooltipStyle::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "DataSource"))
        return m_dataSource.Format(value) || UIStyle::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "Template"))
        return m_template.Format(value) || UIStyle::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "GridStyle"))
        return m_gridStyle.Format(value) || UIStyle::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "TextStyle"))
        return m_textStyle.Format(value) || UIStyle::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "TextShadowStyle"))
        return m_textShadowStyle.Format(value) || UIStyle::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "MaxWidth")) {
        // Zero and negative widths all mean "no wrapping" and read back as an empty text, which
        // SetProperty turns into -1 again.
        if (m_maxWidth > 0)
            return UIFormatInteger(value, m_maxWidth);
        value.clear();
        return true;
    }
    if (AsciiEqualsNoCase(name, "TextColor"))
        return UIFormatColor(value, m_textColor);
    if (AsciiEqualsNoCase(name, "TextPadding"))
        return UIFormatRect(value, m_textPadding);
    return UIStyle::GetProperty(name, value);
}

// The index is stored without a range check and is only looked up when the tooltip is drawn. Going
// from 2 to 5 drops the widgets built for item 2, and the next RenderTemplateTooltip builds those
// for item 5.
void UITooltipStyle::SetDataIndex(int32_t index)
{
    if (index != m_dataIndex)
        m_instances->Clear();
    m_dataIndex = index;
}

void UITooltipStyle::SetDataSource(UIDataSource* source)
{
    // The instances are cleared while the old source is still referenced, the same order as in the
    // destructor, since that source holds the items they were built for.
    if (source != m_dataSource.Get())
        m_instances->Clear();
    m_dataSource.Set(source);
}

void UITooltipStyle::SetTemplate(UITemplate* tmpl)
{
    // Instances built from the old template would otherwise still be found under their item and
    // drawn.
    if (tmpl != m_template.Get())
        m_instances->Clear();
    m_template.Set(tmpl);
}

// Only looks up and never builds: the result is null until RenderTemplateTooltip has created the
// widgets for this item, and again after a change of index, source or template.
const UIObjectList* UITooltipStyle::FindInstance(const UIBaseObject* item) const
{
    // The type check is what makes the cast below valid.
    if (item == nullptr || !item->IsA(UITypeData))
        return nullptr;
    return m_instances->Find(static_cast<const UIData*>(item));
}

void UITooltipStyle::SetGridStyle(UIGridStyle* style)
{
    m_gridStyle.Set(style);
}

void UITooltipStyle::SetTextStyle(UITextStyle* style)
{
    m_textStyle.Set(style);
}

void UITooltipStyle::SetTextShadowStyle(UIShadowStyle* style)
{
    m_textShadowStyle.Set(style);
}

// Gives the outer size of the tooltip, padding included. A text of 100 by 14 with a padding of 4
// left and right and 2 above and below gives 108 by 18. Without a text style the size is 0 by 0,
// with no padding added.
UIPoint UITooltipStyle::GetTextSize(const UIString& text) const
{
    if (!m_textStyle)
        return {0, 0};
    UIPoint size;
    // MaxWidth limits the text alone and the padding comes on top, so a MaxWidth of 200 with 4 on
    // both sides allows a box 208 wide.
    if (m_maxWidth <= 0)
        m_textStyle->MeasureLine(text, size, true, true);
    else
        m_textStyle->LayoutText(text, m_maxWidth, size, true);
    return {size.x + m_textPadding.left + m_textPadding.right,
            size.y + m_textPadding.top + m_textPadding.bottom};
}

void UITooltipStyle::RenderTextTooltip(UICanvas& canvas, const UIString& text, int32_t ticks) const
{
    const UIPoint size = GetTextSize(text);
    // A missing text style gives a zero size and ends here too, so the background is not drawn on
    // its own.
    if (size.x <= 0 || size.y <= 0)
        return;
    // Drawn before the translation below, so that the grid covers the padding as well as the text.
    if (m_gridStyle)
        m_gridStyle->Draw(ticks, canvas, size, {1, 1}, nullptr);
    if (!m_textStyle)
        return;
    // The saved state keeps the padding offset and the text colour from reaching whatever is drawn
    // next.
    canvas.PushState();
    canvas.Translate(m_textPadding.left, m_textPadding.top);
    // Fetched after PushState so that the colour goes into the pushed state. Only red, green and
    // blue are set; the alpha already in force stays.
    UICanvasState& state = canvas.GetState();
    state.colorR = m_textColor.r;
    state.colorG = m_textColor.g;
    state.colorB = m_textColor.b;
    // Wraps under the same condition as GetTextSize, so both must change together. A null shadow
    // lets the text style use its own.
    m_textStyle->RenderText(TextAlignmentLeft, text, canvas, {0, 0}, m_textShadowStyle.Get(),
                            m_maxWidth > 0 ? std::optional<int32_t>(m_maxWidth) : std::nullopt, 0, false);
    canvas.PopState();
}

UIPoint UITooltipStyle::GetTemplateSize() const
{
    return m_template ? m_template->GetSize() : UIPoint{0, 0};
}

void UITooltipStyle::RenderTemplateTooltip(UICanvas& canvas, int32_t ticks)
{
    const UIPoint size = GetTemplateSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    // The background needs only the template's size. It is drawn even when there is no data source
    // or no item at the index, in which case the tooltip stays an empty box.
    if (m_gridStyle)
        m_gridStyle->Draw(ticks, canvas, size, {1, 1}, nullptr);
    if (!m_template || !m_dataSource)
        return;
    UIData* item = m_dataSource->GetDataAt(m_dataIndex);
    if (item == nullptr)
        return;
    // Widgets are built on the first draw of an item and reused on later draws until the cache is
    // cleared.
    const UIObjectList* widgets = m_instances->Find(item);
    // The instances hang below the style, so that paths in the template resolve from where it stands.
    if (widgets == nullptr)
        widgets = m_instances->Instantiate(item, *m_template.Get(), this);
    if (widgets != nullptr)
        UIWidget::RenderChildren(canvas, *widgets);
}
