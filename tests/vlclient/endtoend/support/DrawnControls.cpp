// Drawing the interface with and without the controls' parts and comparing the pictures.
#include "DrawnControls.h"

#include "testkit/GlTestDevice.h"
#include "testkit/vlclient/InterfaceFrame.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIString.h"
#include "ui/core/UITemplate.h"
#include "ui/core/UITemplateCache.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIButtonStyle.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UICheckboxStyle.h"
#include "ui/widgets/UIDropdownbox.h"
#include "ui/widgets/UIListbox.h"
#include "ui/widgets/UITextStyle.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace endtoend {

namespace {

// Two pictures' pixels differ when a channel differs by more than this.
constexpr int kTolerance = 6;
// Widgets smaller than this on either side (icons, blips, thin bars) are not held to the flat-fill rule.
constexpr int32_t kFillMinimumSide = 24;

UIRect Intersect(const UIRect& a, const UIRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

bool Empty(const UIRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

bool Inside(const UIRect& r, uint32_t x, uint32_t y)
{
    return int32_t(x) >= r.left && int32_t(x) < r.right && int32_t(y) >= r.top && int32_t(y) < r.bottom;
}

bool Differs(const testkit::ProgramScreen& a, const testkit::ProgramScreen& b, uint32_t x, uint32_t y)
{
    return !testkit::Near(a.At(x, y), b.At(x, y), kTolerance);
}

// Pixels of the rectangle where the pictures differ, and of those the ones on its last column or last row.
int DifferingIn(const testkit::ProgramScreen& a, const testkit::ProgramScreen& b, const UIRect& r,
                int* onFarEdge = nullptr)
{
    int count = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            if (Differs(a, b, uint32_t(x), uint32_t(y))) {
                ++count;
                if (onFarEdge != nullptr && (x == r.right - 1 || y == r.bottom - 1))
                    ++*onFarEdge;
            }
    return count;
}

// A text shows a raw string key ("@" and a letter at the start of a word) or a "(null)".
bool RawText(const UIString& text)
{
    const std::string narrow = UIWideToNarrow(text);
    if (narrow.find("(null)") != std::string::npos)
        return true;
    for (size_t i = 0; i + 1 < narrow.size(); ++i) {
        const bool wordStart =
            i == 0 || std::isspace(static_cast<unsigned char>(narrow[i - 1])) || narrow[i - 1] == '(';
        const unsigned char next = static_cast<unsigned char>(narrow[i + 1]);
        if (narrow[i] == '@' && wordStart && (std::isalpha(next) || next == '_'))
            return true;
    }
    return false;
}

bool IsControl(const UIWidget& widget)
{
    return widget.IsA(UITypeButton) || widget.IsA(UITypeCheckbox);
}

// The text a widget shows as its label or content, when it shows one.
bool ShownText(UIWidget& widget, UIString& text)
{
    if (widget.IsA(UITypeButton))
        text = static_cast<UIButton&>(widget).GetLocalText();
    else if (widget.IsA(UITypeCheckbox))
        text = static_cast<UICheckbox&>(widget).GetLocalText();
    else if (widget.IsA(UITypeText))
        text = static_cast<UIText&>(widget).GetLocalText();
    else
        return false;
    return true;
}

UIString Label(UIWidget& widget)
{
    UIString text;
    if (IsControl(widget))
        ShownText(widget, text);
    return text;
}

void SetLabel(UIWidget& widget, const UIString& text)
{
    if (widget.IsA(UITypeButton))
        static_cast<UIButton&>(widget).SetLocalText(text);
    else if (widget.IsA(UITypeCheckbox))
        static_cast<UICheckbox&>(widget).SetLocalText(text);
}

// The text style a control's label is drawn in and the width it has on its one line.
const UITextStyle* LabelFont(UIWidget& widget, int32_t& room)
{
    if (widget.IsA(UITypeButton)) {
        auto& button = static_cast<UIButton&>(widget);
        room = widget.GetWidth();
        return button.GetStyle() != nullptr ? button.GetStyle()->GetTextStyle(button.GetLabelState())
                                            : nullptr;
    }
    const UICheckboxStyle* style = static_cast<UICheckbox&>(widget).GetStyle();
    room = widget.GetWidth() - (style != nullptr ? style->GetTextOffset().x : 0);
    return style != nullptr ? style->GetTextStyle(widget.IsEnabled()) : nullptr;
}

std::string Quoted(const UIString& text)
{
    return "\"" + UIWideToNarrow(text) + "\"";
}

} // namespace

std::vector<std::string> DrawnControls::Check(UIWidget& root)
{
    m_faults.clear();
    m_shown.clear();
    if (!root.IsVisible())
        return m_faults;
    if (!testkit::DrawInterfaceAlone(m_base, kClearColour)) {
        Fault(root.GetName(), "the interface could not be drawn and read back");
        return m_faults;
    }
    Collect(root, root.GetName(), {0, 0, int32_t(m_base.width), int32_t(m_base.height)}, SIZE_MAX);
    for (const Shown& shown : m_shown)
        CheckTexts(shown);
    CheckFills();
    CheckLabels();
    CheckFaces();
    return m_faults;
}

void DrawnControls::Fault(const std::string& path, const std::string& what)
{
    m_faults.push_back(path + ": " + what);
}

void DrawnControls::Collect(UIWidget& widget, const std::string& path, const UIRect& clip, size_t parent)
{
    if (!widget.IsVisible() || widget.GetOpacity() <= 0.0f)
        return;
    const UIRect rect = Intersect(widget.GetWorldRect(), clip);
    if (Empty(rect))
        return;
    const size_t index = m_shown.size();
    m_shown.push_back({&widget, path, rect, parent});
    bool clips = false;
    const UIRect childClip =
        widget.IsA(UITypePage) && widget.GetPropertyBoolean("ClipToPage", clips) && clips ? rect : clip;
    UIObjectList children;
    widget.GetChildren(children);
    for (UIBaseObject* child : children)
        if (child != nullptr && child->IsA(UITypeWidget))
            Collect(static_cast<UIWidget&>(*child), path + "." + child->GetName(), childClip, index);
}

void DrawnControls::CheckTexts(const Shown& shown)
{
    UIWidget& widget = *shown.widget;
    UIString text;
    if (ShownText(widget, text) && RawText(text))
        Fault(shown.path, "shows " + Quoted(text));
    // The rows of a list or a drop-down box, each built from the row template as the widget builds them.
    UIDataSource* rows = nullptr;
    UITemplate* rowTemplate = nullptr;
    if (widget.IsA(UITypeListbox)) {
        rows = static_cast<UIListbox&>(widget).GetDataSource();
        rowTemplate = static_cast<UIListbox&>(widget).GetRowTemplate();
    } else if (widget.IsA(UITypeDropdownbox)) {
        rows = static_cast<UIDropdownbox&>(widget).GetDataSource();
        rowTemplate = static_cast<UIDropdownbox&>(widget).GetRowTemplate();
    }
    if (rows == nullptr || rowTemplate == nullptr)
        return;
    UITemplateCache instances;
    for (int32_t i = 0; i < rows->GetChildCount(); ++i) {
        UIData* item = rows->GetDataAt(i);
        const UIObjectList* cells =
            item != nullptr ? instances.Instantiate(item, *rowTemplate, &widget) : nullptr;
        for (UIBaseObject* object : cells != nullptr ? *cells : UIObjectList{}) {
            auto& cell = static_cast<UIWidget&>(*object);
            if (cell.IsVisible() && ShownText(cell, text) && RawText(text))
                Fault(shown.path + " row " + std::to_string(i), "shows " + Quoted(text));
        }
    }
}

// A widget of some size whose rectangle is mostly pure white or pure black draws a flat fill: the screen
// behind is neither, and no shipped style fills with either. Told of the deepest such widget only.
void DrawnControls::CheckFills()
{
    std::vector<bool> flat(m_shown.size(), false);
    for (size_t i = m_shown.size(); i-- > 0;) {
        const Shown& shown = m_shown[i];
        const UIRect& r = shown.rect;
        if (r.right - r.left < kFillMinimumSide || r.bottom - r.top < kFillMinimumSide)
            continue;
        int white = 0, black = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                const uint32_t pixel = m_base.At(uint32_t(x), uint32_t(y));
                white += testkit::Near(pixel, 0xFFFFFFFF, 10) ? 1 : 0;
                black += testkit::Near(pixel, 0xFF000000, 10) ? 1 : 0;
            }
        const int area = (r.right - r.left) * (r.bottom - r.top);
        const bool isWhite = white * 5 >= area * 3;
        const bool isBlack = black * 5 >= area * 3;
        if ((isWhite || isBlack) && !flat[i])
            Fault(shown.path, isWhite ? "draws a flat white fill" : "draws a flat black fill");
        if ((isWhite || isBlack || flat[i]) && shown.parent != SIZE_MAX)
            flat[shown.parent] = true;
    }
}

// Every label emptied at once: the pixels that change are the labels'. Each control's own lie inside its
// rectangle, short of its far edges, and its text fits its width on one line.
void DrawnControls::CheckLabels()
{
    std::vector<std::pair<const Shown*, UIString>> labelled;
    for (const Shown& shown : m_shown)
        if (IsControl(*shown.widget) && !Label(*shown.widget).empty())
            labelled.emplace_back(&shown, Label(*shown.widget));
    if (labelled.empty())
        return;
    testkit::ProgramScreen bare;
    for (auto& [shown, label] : labelled)
        SetLabel(*shown->widget, UIString());
    const bool drawn = testkit::DrawInterfaceAlone(bare, kClearColour);
    for (auto& [shown, label] : labelled)
        SetLabel(*shown->widget, label);
    if (!drawn)
        return;

    for (auto& [shown, label] : labelled) {
        int32_t room = 0;
        const UITextStyle* font = LabelFont(*shown->widget, room);
        if (font == nullptr) {
            Fault(shown->path, "has the label " + Quoted(label) + " but no text style to draw it");
            continue;
        }
        int32_t width = 0, height = 0;
        font->MeasureLine(label, width, height, true);
        if (width > room)
            Fault(shown->path, "cuts its label " + Quoted(label) + ": " + std::to_string(width) +
                                   " pixels wide in " + std::to_string(room));
        int onFarEdge = 0;
        if (DifferingIn(m_base, bare, shown->rect, &onFarEdge) == 0)
            Fault(shown->path, "draws no pixel of its label " + Quoted(label));
        if (onFarEdge > 0)
            Fault(shown->path, "runs its label " + Quoted(label) + " into its edge");
    }
    // Label pixels outside every labelled control: told against the control nearest to them.
    std::map<const Shown*, int> strays;
    for (uint32_t y = 0; y < m_base.height; ++y)
        for (uint32_t x = 0; x < m_base.width; ++x) {
            if (!Differs(m_base, bare, x, y))
                continue;
            const Shown* nearest = nullptr;
            int64_t best = INT64_MAX;
            for (auto& [shown, label] : labelled) {
                const UIRect& r = shown->rect;
                if (Inside(r, x, y)) {
                    nearest = nullptr;
                    best = -1;
                    break;
                }
                const int64_t dx = std::max<int64_t>({r.left - int64_t(x), int64_t(x) - (r.right - 1), 0});
                const int64_t dy = std::max<int64_t>({r.top - int64_t(y), int64_t(y) - (r.bottom - 1), 0});
                if (dx * dx + dy * dy < best) {
                    best = dx * dx + dy * dy;
                    nearest = shown;
                }
            }
            if (nearest != nullptr)
                ++strays[nearest];
        }
    for (const auto& [shown, count] : strays)
        Fault(shown->path, "draws " + std::to_string(count) + " pixels of its label " +
                               Quoted(Label(*shown->widget)) + " outside its rectangle");
}

// Every button and check box gone at once, with the labels emptied: what changes is their faces. A check box
// draws a box, and every check box in its other state at once looks different; a button draws a face or a
// label.
void DrawnControls::CheckFaces()
{
    std::vector<std::pair<const Shown*, UIString>> controls;
    for (const Shown& shown : m_shown)
        if (IsControl(*shown.widget))
            controls.emplace_back(&shown, Label(*shown.widget));
    if (controls.empty())
        return;
    testkit::ProgramScreen bare, gone, toggled;
    for (auto& [shown, label] : controls)
        SetLabel(*shown->widget, UIString());
    bool drawn = testkit::DrawInterfaceAlone(bare, kClearColour);
    std::vector<float> opacities;
    for (auto& [shown, label] : controls) {
        opacities.push_back(shown->widget->GetOpacity());
        shown->widget->SetOpacity(0.0f);
    }
    drawn = testkit::DrawInterfaceAlone(gone, kClearColour) && drawn;
    for (size_t i = 0; i < controls.size(); ++i) {
        controls[i].first->widget->SetOpacity(opacities[i]);
        SetLabel(*controls[i].first->widget, controls[i].second);
    }
    std::vector<bool> states;
    for (auto& [shown, label] : controls)
        if (shown->widget->IsA(UITypeCheckbox)) {
            auto& box = static_cast<UICheckbox&>(*shown->widget);
            states.push_back(box.IsChecked());
            box.SetProperty("Checked", box.IsChecked() ? u"false" : u"true");
        }
    drawn = testkit::DrawInterfaceAlone(toggled, kClearColour) && drawn;
    size_t state = 0;
    for (auto& [shown, label] : controls)
        if (shown->widget->IsA(UITypeCheckbox))
            shown->widget->SetProperty("Checked", states[state++] ? u"true" : u"false");
    if (!drawn)
        return;

    for (auto& [shown, label] : controls) {
        const int face = DifferingIn(bare, gone, shown->rect);
        if (shown->widget->IsA(UITypeButton)) {
            if (face == 0 && label.empty())
                Fault(shown->path, "draws nothing: no face and no label");
            continue;
        }
        if (face == 0)
            Fault(shown->path, "draws no box");
        if (DifferingIn(m_base, toggled, shown->rect) == 0)
            Fault(shown->path, "looks the same checked and unchecked");
    }
}

} // namespace endtoend
