// Widget state, geometry and properties; packing records; construction and copies.
#include "ui/core/UIWidget.h"

#include "ui/core/UIClock.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMath.h"
#include "ui/core/UIPropertyTable.h"
#include "ui/core/UIValueCodec.h"
#include "ui/widgets/UIRectangleStyle.h"
#include "ui/widgets/UIWidgetStyle.h"

#include <algorithm>
#include <cstdio>

namespace {

// Sets and reads a widget's state through property names and texts, and keeps its geometry
// consistent. A name is looked up in one table whose index selects a case in SetProperty or
// GetProperty; names without a case of their own go to UIBaseObject. Size changes pass through
// SetSize, which limits and snaps the size, refits the scroll extent and updates the packing
// records from the result. ApplyPackSize and ApplyPackLocation work the other way, from the
// records and the direct parent's scroll extent to the geometry, and then restore the records.
// SetFlag drops FlagPackMark when one of the flags named here changes.
constexpr uint32_t kPackMarkClearingFlags =
    UIWidget::FlagVisible | UIWidget::FlagVisibleSilent | UIWidget::FlagEnabled | UIWidget::FlagGetsInput;

// Every name the widget handles, in the order of the ids below.
enum WidgetProperty : int {
    // Flags that only set or clear their bit.
    kAbsorbsInput,
    kContextCapable,
    kContextToParent,
    kDragable,
    kDropToParent,
    kGetsInput,
    kUserMovable,
    kUserResizable,
    // State flags with events.
    kVisible,
    kEnabled,
    kActivated,
    kFocus,
    // Geometry.
    kLocation,
    kSize,
    kMinimumSize,
    kMaximumSize,
    kSizeIncrement,
    kScrollLocation,
    kScrollExtent,
    kMinimumScrollExtent,
    kRotation,
    kShear,
    // Appearance.
    kColor,
    kOpacity,
    kBackgroundColor,
    kBackgroundTint,
    kBackgroundOpacity,
    kBoundaryPolygon,
    // References.
    kCursor,
    kDragBadCursor,
    kDragGoodCursor,
    kCursorSet,
    kTooltipStyle,
    // Texts; from ShowSound to OnHoverOutEffector they are kept as dynamic properties.
    kTooltip,
    kLocalTooltip,
    kShowSound,
    kHideSound,
    kDragType,
    kDragAccepts,
    kOnShow,
    kOnHide,
    kOnEnable,
    kOnDisable,
    kOnActivate,
    kOnDeactivate,
    kOnHoverIn,
    kOnHoverOut,
    kOnShowEffector,
    kOnHideEffector,
    kOnEnableEffector,
    kOnDisableEffector,
    kOnActivateEffector,
    kOnDeactivateEffector,
    kOnHoverInEffector,
    kOnHoverOutEffector,
    // Packing.
    kPackSize,
    kPackLocation,
    kPackSizeProp,
    kPackLocationProp,
    // The eight state rectangle styles, in slot order.
    kFirstRectangleStyle,
    // The range must cover exactly the GetStyleName entries at the end of the name table. A change
    // of Count needs the same change there, and new ids belong before kFirstRectangleStyle.
    kLastRectangleStyle = kFirstRectangleStyle + UIStateRectangleStyles::Count - 1,
};

const UIPropertyTable& WidgetProperties()
{
    // The position of a name is its WidgetProperty value, because the result of Find is switched
    // on as an id. A name inserted here without its enum entry at the same place shifts every
    // later property onto the wrong case.
    static const UIPropertyTable table{
        "AbsorbsInput",
        "ContextCapable",
        "ContextToParent",
        "Dragable",
        "DropToParent",
        "GetsInput",
        "UserMovable",
        "UserResizable",
        "Visible",
        "Enabled",
        "Activated",
        "Focus",
        "Location",
        "Size",
        "MinimumSize",
        "MaximumSize",
        "SizeIncrement",
        "ScrollLocation",
        "ScrollExtent",
        "MinimumScrollExtent",
        "Rotation",
        "Shear",
        "Color",
        "Opacity",
        "BackgroundColor",
        "BackgroundTint",
        "BackgroundOpacity",
        "BoundaryPolygon",
        "Cursor",
        "DragBadCursor",
        "DragGoodCursor",
        "CursorSet",
        "TooltipStyle",
        "Tooltip",
        "LocalTooltip",
        "ShowSound",
        "HideSound",
        "DragType",
        "DragAccepts",
        "OnShow",
        "OnHide",
        "OnEnable",
        "OnDisable",
        "OnActivate",
        "OnDeactivate",
        "OnHoverIn",
        "OnHoverOut",
        "OnShowEffector",
        "OnHideEffector",
        "OnEnableEffector",
        "OnDisableEffector",
        "OnActivateEffector",
        "OnDeactivateEffector",
        "OnHoverInEffector",
        "OnHoverOutEffector",
        "PackSize",
        "PackLocation",
        "PackSizeProp",
        "PackLocationProp",
        UIStateRectangleStyles::GetStyleName(0),
        UIStateRectangleStyles::GetStyleName(1),
        UIStateRectangleStyles::GetStyleName(2),
        UIStateRectangleStyles::GetStyleName(3),
        UIStateRectangleStyles::GetStyleName(4),
        UIStateRectangleStyles::GetStyleName(5),
        UIStateRectangleStyles::GetStyleName(6),
        UIStateRectangleStyles::GetStyleName(7),
    };
    return table;
}

// The bit of a property that only sets or clears it.
uint32_t FlagBit(int property)
{
    // Same order as the first eight ids, so kDragable, the fourth id, picks the fourth bit. Only
    // ids from kAbsorbsInput to kUserResizable may be passed; others would index outside the
    // array.
    static constexpr uint32_t kBits[] = {
        UIWidget::FlagAbsorbsInput, UIWidget::FlagContextCapable, UIWidget::FlagContextToParent,
        UIWidget::FlagDragable,     UIWidget::FlagDropToParent,   UIWidget::FlagGetsInput,
        UIWidget::FlagUserMovable,  UIWidget::FlagUserResizable,
    };
    return kBits[property - kAbsorbsInput];
}

int32_t Axis(const UIPoint& point, int axis)
{
    return axis == 0 ? point.x : point.y;
}

// The numeric factor of a packing part: leading digits and an optional fraction; what follows is ignored.
float ReadLeadingDecimal(std::string_view text)
{
    // For "12.5%" the first loop builds 1, then 12, the fraction adds 5 * 0.1, and '%' ends the
    // reading at 12.5. There is no sign, blank or exponent handling, and a text without a leading
    // digit or '.' gives 0.
    double value = 0.0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10.0 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale *= 0.1)
            value += (text[i] - '0') * scale;
    }
    return static_cast<float>(value);
}

bool SameRecord(const UIPackSize& a, const UIPackSize& b)
{
    // The captured numbers and the ratio count as well as the kind, so a record that has been
    // updated since it was copied from a rule can differ from that rule.
    return a.kind == b.kind && a.a == b.a && a.b == b.b && a.ratio == b.ratio;
}

bool SameRecord(const UIPackLocation& a, const UIPackLocation& b)
{
    return a.kind == b.kind && a.ownAnchor == b.ownAnchor && a.parentAnchor == b.parentAnchor && a.n == b.n &&
           a.d == b.d && a.ratio == b.ratio;
}

// One packing part: a named rule copies the rule (a change when the record was absent or differed), a
// number sets the numeric kind with the factor, anything else removes the record.
template <typename Record>
bool SetPackPart(std::unique_ptr<Record>& record, std::string_view part, const Record* named,
                 int32_t numericKind)
{
    // A rule is tried before the number form, so a rule whose name starts with a digit wins over
    // the numeric reading. The record is a copy in a new object: later updates do not touch the
    // rule, and pointers to the earlier record become invalid.
    if (named != nullptr) {
        const bool changed = !record || !SameRecord(*record, *named);
        record = std::make_unique<Record>(*named);
        return changed;
    }
    // Only the first character decides. "50" and "50abc" both give 50, while "-5", ".5" and " 5"
    // remove the record.
    if (!part.empty() && part[0] >= '0' && part[0] <= '9') {
        if (!record)
            record = std::make_unique<Record>();
        // Other fields of an existing record stay as they are. The false result keeps SetProperty
        // from updating the records for this part, so it does not by itself cause the ratio just
        // read to be recomputed.
        record->kind = numericKind;
        record->ratio = ReadLeadingDecimal(part);
        return false;
    }
    record.reset();
    return false;
}

void AppendPackIntegers(std::string& out, bool present, int32_t first, int32_t second)
{
    if (!present) {
        out += "xxxx/xxxx";
        return;
    }
    char buffer[48];
    // The width of four is a minimum and includes the sign: 7 gives "0007", -5 gives "-005" and
    // 12345 is written in full. Two 32-bit values with the slash need at most 23 characters, so
    // the buffer cannot be too short.
    std::snprintf(buffer, sizeof buffer, "%04ld/%04ld", static_cast<long>(first), static_cast<long>(second));
    out += buffer;
}

} // namespace

UIWidget::UIWidget() : m_clock(&UIClock::Instance())
{
    m_clock->Attach(static_cast<UIBaseObject*>(this));
}

UIWidget::~UIWidget()
{
    // Callbacks and boundaries are released by hand so that they go while the widget is still
    // attached to the clock; the members' own destruction would come only after Detach.
    m_callbacks.reset();
    m_boundaries.reset();
    m_clock->Detach(static_cast<UIBaseObject*>(this));
}

bool UIWidget::IsA(int typeId) const
{
    return typeId == TypeId || UIBaseObject::IsA(typeId);
}

void UIWidget::GetPropertyNames(UIPropertyNameSet& names) const
{
    WidgetProperties().AddNames(names);
    UIBaseObject::GetPropertyNames(names);
}

// Values are parsed into locals first, so a text that does not parse returns false with the widget
// unchanged. The boundary polygon is the exception: there a failed parse is itself a command.
bool UIWidget::SetProperty(std::string_view name, const UIString& value)
{
    const int property = WidgetProperties().Find(name);
    // Captures by reference, so it must not outlive this call. It hands the unchanged name and
    // text to the base class.
    const auto base = [&] { return UIBaseObject::SetProperty(name, value); };
    bool on = false;
    UIPoint point;
    float number = 0.0f;
    UIColor color;
    switch (property) {
    case kAbsorbsInput:
    case kContextCapable:
    case kContextToParent:
    case kDragable:
    case kDropToParent:
    case kGetsInput:
    case kUserMovable:
    case kUserResizable:
        if (!UIParseBoolean(value, on))
            return false;
        SetFlag(FlagBit(property), on);
        return true;

    case kVisible:
    case kEnabled:
    case kActivated:
    case kFocus:
        if (!UIParseBoolean(value, on))
            return false;
        if (property == kVisible)
            SetVisible(on);
        else if (property == kEnabled)
            SetEnabled(on);
        else if (property == kActivated)
            SetActivated(on);
        else
            SetFocus(); // any boolean, "false" included, gives the focus
        return true;

    case kLocation:
    case kSize:
    case kMinimumSize:
    case kMaximumSize:
    case kSizeIncrement:
    case kScrollLocation:
    case kScrollExtent:
    case kMinimumScrollExtent:
        if (!UIParsePoint(value, point))
            return false;
        // Values that others depend on go through their setters, which apply limits and update the
        // scroll extent. The location, size increment and scroll location are stored as given: a
        // new increment first matters at the next SetSize, and the scroll location is next limited
        // by SetScrollExtent.
        switch (property) {
        case kLocation:
            m_location = point; // the packing records are not told
            break;
        case kSize:
            SetSize(point);
            break;
        case kMinimumSize:
            SetMinimumSize(point);
            break;
        case kMaximumSize:
            SetMaximumSize(point);
            break;
        case kSizeIncrement:
            m_sizeIncrement = point;
            break;
        case kScrollLocation:
            m_scrollLocation = point;
            break;
        case kScrollExtent:
            SetScrollExtent(point);
            break;
        default:
            SetMinimumScrollExtent(point);
            break;
        }
        return true;

    case kRotation:
    case kOpacity:
    case kBackgroundOpacity:
        if (!UIParseFloat(value, number))
            return false;
        if (property == kRotation)
            m_rotation = number;
        else if (property == kOpacity)
            SetOpacity(number);
        else
            SetBackgroundOpacity(number);
        return true;
    case kShear: {
        UIFloatPoint shear;
        if (!UIParseFloatPair(value, shear))
            return false;
        m_shear = shear;
        return true;
    }

    case kColor:
        if (!UIParseColor(value, color))
            return false;
        color.a = 255;
        SetColor(color);
        return true;
    case kBackgroundColor:
    case kBackgroundTint: {
        if (!UIParseColor(value, color))
            return false;
        // The alpha bytes must survive: the one in m_backgroundColor holds the background opacity.
        // The parsed colour has alpha 255, so assigning it whole would make the background opaque.
        UIColor& target = property == kBackgroundColor ? m_backgroundColor : m_backgroundTint;
        target.r = color.r;
        target.g = color.g;
        target.b = color.b;
        return true;
    }

    case kBoundaryPolygon: {
        std::vector<UIFloatPoint> points;
        // A text that is not a point list, such as the three numbers of "1,2,3", clears the
        // boundaries and still counts as success.
        if (!UIParsePointList(value, points)) {
            RemoveAllBoundaries();
            return true;
        }
        auto polygon = std::make_unique<UIBoundaryPolygon>();
        // Inserting at the current count appends, which keeps the points in the order of the text.
        for (const UIFloatPoint& p : points)
            polygon->InsertPoint(polygon->GetPointCount(), p.x, p.y);
        AddBoundary(std::move(polygon));
        return true;
    }

    case kCursor:
        return m_cursor.SetFromTextOrBase(value, base);
    case kDragBadCursor:
        return m_dragBadCursor.SetFromTextOrBase(value, base);
    case kDragGoodCursor:
        return m_dragGoodCursor.SetFromTextOrBase(value, base);
    case kCursorSet:
        return m_cursorSet.SetFromTextOrBase(value, base);
    case kTooltipStyle:
        return m_tooltipStyle.SetFromTextOrBase(value, base);

    case kTooltip:
        // This also rewrites the local tooltip, so a text set through LocalTooltip lasts only if
        // it is set after Tooltip.
        SetTooltip(value);
        return true;
    case kLocalTooltip:
        m_localTooltip = value;
        return true;

    case kPackSize:
    case kPackLocation: {
        const bool sizeRecords = property == kPackSize;
        // Only a changed named rule asks for an update from the current geometry. A numeric part
        // or a removal reports no change, but if the other axis changed, the update runs over both
        // axes.
        if (SetPackRecords(value, sizeRecords)) {
            if (sizeRecords && GetDirectParentWidget() != nullptr)
                UpdatePackSizeRecords();
            else if (!sizeRecords)
                UpdatePackLocationRecords();
        }
        // The base gets the text in every case, since the records do not keep it; GetProperty for
        // these two names reads it back from the base.
        return base();
    }
    // These names are read-only views of the records. Writing them is accepted and has no effect,
    // while GetProperty builds their text from the current numbers.
    case kPackSizeProp:
    case kPackLocationProp:
        return true;

    default:
        // The range test comes first because the slot index is computed from the property id. A
        // style that the slot does not accept goes on to the base.
        if (property >= kFirstRectangleStyle && property <= kLastRectangleStyle &&
            m_rectangleStyles.SetRectangleStyleAt(*this, property - kFirstRectangleStyle, value))
            return true;
        // Sounds, scripts, effector paths, drag types and names the widget does not know.
        return base();
    }
}

bool UIWidget::RewritesOnLink(std::string_view name) const
{
    const int property = WidgetProperties().Find(name);
    // Names the table does not know also answer true. Setting either packing text runs
    // SetPackRecords, which can replace a record and with it the numbers captured so far.
    return property != kPackSize && property != kPackLocation;
}

bool UIWidget::GetProperty(std::string_view name, UIString& value) const
{
    const int property = WidgetProperties().Find(name);
    switch (property) {
    case kAbsorbsInput:
    case kContextCapable:
    case kContextToParent:
    case kDragable:
    case kDropToParent:
    case kGetsInput:
    case kUserMovable:
    case kUserResizable:
        return UIFormatBoolean(value, HasFlag(FlagBit(property)));
    case kVisible:
        return UIFormatBoolean(value, HasFlag(FlagVisible));
    case kEnabled:
        return UIFormatBoolean(value, HasFlag(FlagEnabled));
    case kActivated:
        return UIFormatBoolean(value, HasFlag(FlagActivated));
    case kFocus:
        // Focus can be set but not read: the value is left untouched and the base is not asked.
        return false;

    case kLocation:
        return UIFormatPoint(value, m_location);
    case kSize:
        return UIFormatPoint(value, m_size);
    case kMinimumSize:
        return UIFormatPoint(value, m_minimumSize);
    case kMaximumSize:
        return UIFormatPoint(value, m_maximumSize);
    case kSizeIncrement:
        return UIFormatPoint(value, m_sizeIncrement);
    case kScrollLocation:
        return UIFormatPoint(value, m_scrollLocation);
    case kScrollExtent:
        return UIFormatPoint(value, GetScrollExtent());
    case kMinimumScrollExtent:
        return UIFormatPoint(value, m_minimumScrollExtent);
    case kRotation:
        // An unrotated widget gives the empty text, not "0.000".
        if (m_rotation == 0.0f) {
            value.clear();
            return true;
        }
        return UIFormatFloat(value, m_rotation);
    case kShear:
        return UIFormatFloatPair(value, m_shear);

    case kColor:
        return UIFormatColor(value, m_color);
    case kOpacity:
        return UIFormatFloat(value, m_opacity);
    case kBackgroundColor:
        return UIFormatColor(value, m_backgroundColor);
    case kBackgroundTint:
        return UIFormatColor(value, m_backgroundTint);
    case kBackgroundOpacity:
        // The opacity has no field of its own; it is read from the alpha byte, so only 256 levels
        // exist. An alpha of 51 gives 51 / 255 = 0.2, written as "0.200".
        return UIFormatFloat(value, static_cast<float>(m_backgroundColor.a) / 255.0f);
    case kBoundaryPolygon:
        value.clear();
        if (m_boundaries && !m_boundaries->IsEmpty()) {
            // Only the first boundary is written, and only when it is a polygon; otherwise the
            // text stays empty and the call still succeeds.
            if (const auto* polygon = dynamic_cast<const UIBoundaryPolygon*>(m_boundaries->GetAt(0)))
                UIFormatPointList(value, polygon->GetPoints());
        }
        return true;

    case kCursor:
        // When the reference cannot write itself, the base is asked for a text under the same
        // name. The other reference properties below follow the same rule.
        return m_cursor.Format(value) || UIBaseObject::GetProperty(name, value);
    case kDragBadCursor:
        return m_dragBadCursor.Format(value) || UIBaseObject::GetProperty(name, value);
    case kDragGoodCursor:
        return m_dragGoodCursor.Format(value) || UIBaseObject::GetProperty(name, value);
    case kCursorSet:
        return m_cursorSet.Format(value) || UIBaseObject::GetProperty(name, value);
    case kTooltipStyle:
        return m_tooltipStyle.Format(value) || UIBaseObject::GetProperty(name, value);

    case kTooltip:
        value = m_tooltip;
        return true;
    case kLocalTooltip:
        value = m_localTooltip;
        return true;
    case kPackSizeProp:
        FormatPackRecords(value, true);
        return true;
    case kPackLocationProp:
        FormatPackRecords(value, false);
        return true;

    default:
        if (property >= kFirstRectangleStyle && property <= kLastRectangleStyle &&
            m_rectangleStyles.GetRectangleStyleAt(*this, property - kFirstRectangleStyle, value))
            return true;
        return UIBaseObject::GetProperty(name, value);
    }
}

void UIWidget::CopyPropertiesFrom(const UIBaseObject& source)
{
    UIBaseObject::CopyPropertiesFrom(source);
    // The type test makes the cast valid, as the source may be any UIBaseObject. The records come
    // after the base copy because only records that already exist here are filled.
    if (source.IsA(UITypeWidget))
        CopyPackRecordsFrom(static_cast<const UIWidget&>(source));
}

UIBaseObject* UIWidget::Clone() const
{
    // Callers must expect null for a widget with this flag.
    if (HasFlag(FlagNotCloneable))
        return nullptr;
    // CopyPropertiesFrom, which the base clone runs, already copies the packing record contents.
    return UIBaseObject::Clone();
}

void UIWidget::CopyPackRecordsFrom(const UIWidget& source)
{
    for (int axis = 0; axis < 2; ++axis) {
        // Contents are copied only where both widgets have a record for the axis; none is created
        // or removed. The copy goes into the existing object, so its address stays the same.
        if (m_packSize[axis] && source.m_packSize[axis])
            *m_packSize[axis] = *source.m_packSize[axis];
        if (m_packLocation[axis] && source.m_packLocation[axis])
            *m_packLocation[axis] = *source.m_packLocation[axis];
    }
}

void UIWidget::SetRect(const UIRect& rect)
{
    m_location = {rect.left, rect.top};
    // Needed here because SetSize is skipped when the size stays the same. When it does change the
    // size, it updates the location records again with the new one.
    UpdatePackLocationRecords();
    const UIPoint size{rect.Width(), rect.Height()};
    if (size != m_size)
        SetSize(size);
}

void UIWidget::SetSize(const UIPoint& requested)
{
    UIPoint size = requested;
    int32_t* axes[2] = {&size.x, &size.y};
    for (int axis = 0; axis < 2; ++axis) {
        int32_t& value = *axes[axis];
        // The maximum is applied last and would win over a larger minimum; SetMinimumSize and
        // SetMaximumSize keep the two in order.
        value = std::min(std::max(value, Axis(m_minimumSize, axis)), Axis(m_maximumSize, axis));
        const int32_t increment = Axis(m_sizeIncrement, axis);
        // With increment 8 and a current size of 100, a request for 121 is a change of 21, loses
        // 21 % 8 = 5 and gives 116. A request for 85 is a change of -15, loses -7 and gives 92.
        // Increments of 1 or less switch snapping off, which also rules out a division by zero.
        if (increment > 1) {
            // The change from the current size, cut to whole increments toward zero.
            const int64_t change = int64_t{value} - Axis(m_size, axis);
            value = static_cast<int32_t>(value - change % increment);
        }
    }
    if (size == m_size)
        return;
    m_size = size;
    // Must follow the assignment of m_size, which SetScrollExtent reads. The extent is rebuilt
    // from the new size and the minimum extent, so a larger extent set earlier is lost on any real
    // size change.
    SetScrollExtent(size);
    if (GetDirectParentWidget() != nullptr)
        UpdatePackSizeRecords();
    // The location records are computed from the size as well as the location, so a resize has to
    // refresh them too.
    UpdatePackLocationRecords();
}

void UIWidget::SetWidth(int32_t width)
{
    SetSize({width, m_size.y});
}

void UIWidget::SetHeight(int32_t height)
{
    SetSize({m_size.x, height});
}

void UIWidget::SetScrollExtent(const UIPoint& requested)
{
    // The extent never falls below the minimum extent or the widget's own size, whatever is
    // requested.
    m_scrollExtent.x = std::max({requested.x, m_minimumScrollExtent.x, m_size.x});
    m_scrollExtent.y = std::max({requested.y, m_minimumScrollExtent.y, m_size.y});
    // Pulls the view back when it would reach past the end: with size 100, extent 300 and scroll
    // position 250, the sum 350 is too large and the position becomes 200. The sum is taken in 64
    // bits so that it cannot overflow.
    if (int64_t{m_scrollLocation.x} + m_size.x > m_scrollExtent.x)
        m_scrollLocation.x = std::max(m_scrollExtent.x - m_size.x, 0);
    if (int64_t{m_scrollLocation.y} + m_size.y > m_scrollExtent.y)
        m_scrollLocation.y = std::max(m_scrollExtent.y - m_size.y, 0);
}

UIPoint UIWidget::GetScrollExtent() const
{
    return m_scrollExtent;
}

void UIWidget::GetScrollSizes(UIPoint& page, UIPoint& line) const
{
    page = m_size;
    line = {1, 1};
}

void UIWidget::SetColor(const UIColor& color)
{
    m_color = color;
}

void UIWidget::SetOpacity(float opacity)
{
    m_opacity = opacity;
}

void UIWidget::SetLocation(const UIPoint& location)
{
    // Unlike the Location property, this also updates the packing records, so a later layout
    // starts from the new place.
    m_location = location;
    UpdatePackLocationRecords();
}

void UIWidget::SetLocationOdd(int32_t x, int32_t y)
{
    // Setting the lowest bit moves an even coordinate up by one and leaves an odd one alone: 10
    // gives 11, 11 stays, -4 gives -3.
    SetLocation(x | 1, y | 1);
}

void UIWidget::CenterInParent()
{
    // This takes the nearest widget ancestor, with other objects possibly in between, whereas the
    // packing methods need a widget as the immediate parent.
    const UIWidget* parent = GetParentWidget();
    if (parent == nullptr)
        return;
    // Uses the parent's size, not its scroll extent. The division cuts toward zero, so 101 around
    // 50 gives 25, and a widget larger than its parent gets a negative location.
    m_location = {(parent->m_size.x - m_size.x) / 2, (parent->m_size.y - m_size.y) / 2};
    UpdatePackLocationRecords();
}

UIRect UIWidget::GetRect() const
{
    // Right and bottom are location plus size, so Width and Height in SetRect are expected to give
    // the size back.
    return {m_location.x, m_location.y, m_location.x + m_size.x, m_location.y + m_size.y};
}

void UIWidget::SetScrollLocationClamped(const UIPoint& location)
{
    const UIPoint extent = GetScrollExtent();
    // Zero is applied last, so it wins when the size is larger than the extent.
    m_scrollLocation.x = std::max(std::min(location.x, extent.x - m_size.x), 0);
    m_scrollLocation.y = std::max(std::min(location.y, extent.y - m_size.y), 0);
}

void UIWidget::ScrollToBottom()
{
    // The horizontal position goes back to 0 as well.
    m_scrollLocation = {0, GetScrollExtent().y - m_size.y};
}

void UIWidget::SetMinimumSize(const UIPoint& size)
{
    // The existing maximum limits the new minimum: with a maximum of 200, asking for 300 gives
    // 200. SetMaximumSize likewise does not go below the minimum, so raising both beyond the old
    // maximum needs the maximum first.
    m_minimumSize.x = std::min(std::max(size.x, 0), m_maximumSize.x);
    m_minimumSize.y = std::min(std::max(size.y, 0), m_maximumSize.y);
    // Passing the current size applies the new limit to it; nothing else happens if it still fits.
    SetSize(m_size);
}

void UIWidget::SetMaximumSize(const UIPoint& size)
{
    m_maximumSize.x = std::max(size.x, m_minimumSize.x);
    m_maximumSize.y = std::max(size.y, m_minimumSize.y);
    SetSize(m_size);
}

void UIWidget::SetMinimumScrollExtent(const UIPoint& extent)
{
    m_minimumScrollExtent = {std::max(extent.x, 0), std::max(extent.y, 0)};
    // Starts from the current extent, so a larger minimum grows it at once, but a smaller one does
    // not shrink it; that waits until the extent is set again.
    SetScrollExtent(m_scrollExtent);
}

void UIWidget::SetBackgroundColor(const UIColor& color)
{
    // Replaces the alpha too, and with it the background opacity.
    m_backgroundColor = color;
}

void UIWidget::SetBackgroundOpacity(float opacity)
{
    // NaN is caught first because the limits below do not handle it dependably; it counts as fully
    // transparent.
    const float clamped = std::isnan(opacity) ? 0.0f : std::min(std::max(opacity, 0.0f), 1.0f);
    m_backgroundColor.a = static_cast<uint8_t>(UIRoundToInt(clamped * 255.0f));
}

void UIWidget::SetTooltip(const UIString& text)
{
    m_tooltip = text;
    // The original text stays in m_tooltip, while m_localTooltip is the destination of the
    // localized one.
    UIManager::Instance().LocalizeString(text, m_localTooltip);
}

bool UIWidget::SetFlag(uint32_t mask, bool on)
{
    const uint32_t flags = on ? (m_flags | mask) : (m_flags & ~mask);
    // The mask may hold several bits; only those that really flip remain here. The result is true
    // if at least one did.
    const uint32_t changed = flags ^ m_flags;
    if (changed == 0)
        return false;
    m_flags = flags;
    // Tested against the changed bits, not the mask, so setting a flag to the value it already has
    // leaves the pack mark alone.
    if ((changed & kPackMarkClearingFlags) != 0)
        m_flags &= ~static_cast<uint32_t>(FlagPackMark);
    return true;
}

void UIWidget::SetVisibleSilently(bool on)
{
    SetFlag(FlagVisibleSilent, on);
}

void UIWidget::SetGetsInput(bool on)
{
    SetFlag(FlagGetsInput, on);
}

int UIWidget::GetVisualState() const
{
    // Disabled is tested first, so a disabled widget that still has the focus gives 2, not 1.
    if (!IsEnabled())
        return 2;
    return IsFocused() ? 1 : 0;
}

UIWidget* UIWidget::GetParentWidget() const
{
    return static_cast<UIWidget*>(GetAncestorOfType(UITypeWidget));
}

UIWidget* UIWidget::GetPlacingWidget() const
{
    // An explicit placing widget takes precedence over the ancestor in the object tree.
    return m_placedIn != nullptr ? m_placedIn : GetParentWidget();
}

UIWidget* UIWidget::GetDirectParentWidget() const
{
    UIBaseObject* parent = GetParent();
    // Null when the immediate parent is not a widget, even if a widget stands further up; packing
    // does nothing then.
    return parent != nullptr && parent->IsA(UITypeWidget) ? static_cast<UIWidget*>(parent) : nullptr;
}

void UIWidget::AddBoundary(std::unique_ptr<UIBoundary> boundary)
{
    if (!boundary)
        return;
    if (!m_boundaries)
        m_boundaries = std::make_unique<UIBoundaryList>();
    // The list takes ownership. It is created with the first boundary, so widgets without one
    // carry only a null pointer.
    m_boundaries->Add(std::move(boundary));
}

void UIWidget::RemoveBoundary(const UIBoundary* boundary)
{
    if (!m_boundaries)
        return;
    m_boundaries->Remove(boundary);
    // Dropping the empty list restores that state, which code may test by the pointer alone.
    if (m_boundaries->IsEmpty())
        m_boundaries.reset();
}

bool UIWidget::SetPackRecords(const UIString& text, bool sizeRecords)
{
    const std::string narrow = UIWideToNarrow(text);
    const size_t comma = narrow.find(',');
    const std::string_view all(narrow);
    // The first comma splits horizontal from vertical: "50,100" gives "50" and "100". Without a
    // comma the vertical part is empty. Parts are not trimmed, so a blank after the comma belongs
    // to the second one. The views point into narrow, which must live as long as they do.
    const std::string_view parts[2] = {
        comma == std::string::npos ? all : all.substr(0, comma),
        comma == std::string::npos ? std::string_view() : all.substr(comma + 1),
    };
    const UIPackRuleTable& rules = UIManager::Instance().GetPackRules();
    bool changed = false;
    for (int axis = 0; axis < 2; ++axis) {
        if (sizeRecords)
            changed |= SetPackPart(m_packSize[axis], parts[axis], rules.FindSizeRule(parts[axis]),
                                   UIPackSize::Ratio);
        else
            changed |= SetPackPart(m_packLocation[axis], parts[axis], rules.FindLocationRule(parts[axis]),
                                   UIPackLocation::Ratio);
    }
    return changed;
}

void UIWidget::FormatPackRecords(UIString& value, bool sizeRecords) const
{
    // A size record with a = 1 and b = 2 on the horizontal axis and none on the vertical gives
    // "0001/0002,xxxx/xxxx".
    std::string out;
    for (int axis = 0; axis < 2; ++axis) {
        if (sizeRecords) {
            const UIPackSize* record = m_packSize[axis].get();
            AppendPackIntegers(out, record != nullptr, record ? record->a : 0, record ? record->b : 0);
        } else {
            const UIPackLocation* record = m_packLocation[axis].get();
            AppendPackIntegers(out, record != nullptr, record ? record->n : 0, record ? record->d : 0);
        }
        if (axis == 0)
            out += ',';
    }
    value = UINarrowToWide(out);
}

template <typename Change> void UIWidget::KeepingPackRecords(Change&& change)
{
    // Resizing and moving re-capture the records; a layout must not change the proportions it was computed
    // from.
    UIPackSize savedSize[2];
    UIPackLocation savedLocation[2];
    for (int axis = 0; axis < 2; ++axis) {
        if (m_packSize[axis])
            savedSize[axis] = *m_packSize[axis];
        if (m_packLocation[axis])
            savedLocation[axis] = *m_packLocation[axis];
    }
    // The change may alter record contents but must not create or remove records: a record that
    // appeared here would be overwritten below with default values.
    change();
    for (int axis = 0; axis < 2; ++axis) {
        if (m_packSize[axis])
            *m_packSize[axis] = savedSize[axis];
        if (m_packLocation[axis])
            *m_packLocation[axis] = savedLocation[axis];
    }
}

bool UIWidget::ApplyPackSize()
{
    const UIWidget* parent = GetDirectParentWidget();
    if (parent == nullptr || (!m_packSize[0] && !m_packSize[1]))
        return false;
    // Proportions refer to the parent's scroll extent, which can be larger than its visible size.
    const UIPoint extent = parent->GetScrollExtent();
    UIPoint size = m_size;
    if (m_packSize[0])
        size.x = m_packSize[0]->Apply(extent.x, m_size.x);
    if (m_packSize[1])
        size.y = m_packSize[1]->Apply(extent.y, m_size.y);
    // SetSize still applies the limits and the increment, so the final size can differ from the
    // one computed. True means that records were applied, not that the size changed.
    KeepingPackRecords([&] { SetSize(size); });
    return true;
}

bool UIWidget::ApplyPackLocation()
{
    const UIWidget* parent = GetDirectParentWidget();
    if (parent == nullptr || (!m_packLocation[0] && !m_packLocation[1]))
        return false;
    const UIPoint extent = parent->GetScrollExtent();
    // An axis without a record keeps its current coordinate.
    UIPoint location = m_location;
    if (m_packLocation[0])
        location.x = m_packLocation[0]->Apply(extent.x, m_location.x, m_size.x);
    if (m_packLocation[1])
        location.y = m_packLocation[1]->Apply(extent.y, m_location.y, m_size.y);
    KeepingPackRecords([&] {
        m_location = location;
        UpdatePackLocationRecords();
    });
    return true;
}

void UIWidget::UpdatePackSizeRecords()
{
    const UIWidget* parent = GetDirectParentWidget();
    // Without a widget as direct parent there is no extent to measure against, and the records
    // keep their last numbers.
    if (parent == nullptr)
        return;
    const UIPoint extent = parent->GetScrollExtent();
    for (int axis = 0; axis < 2; ++axis) {
        if (m_packSize[axis])
            m_packSize[axis]->Update(Axis(extent, axis), Axis(m_size, axis));
    }
}

void UIWidget::UpdatePackLocationRecords()
{
    const UIWidget* parent = GetDirectParentWidget();
    if (parent == nullptr)
        return;
    const UIPoint extent = parent->GetScrollExtent();
    for (int axis = 0; axis < 2; ++axis) {
        // Both location and size go in, which is why moves and resizes alike end in this method.
        if (m_packLocation[axis])
            m_packLocation[axis]->Update(Axis(extent, axis), Axis(m_location, axis), Axis(m_size, axis));
    }
}
