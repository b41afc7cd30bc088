// The ellipse's properties, its cached arc geometry and its line and ring drawing.
#include "ui/widgets/UIEllipse.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIMath.h"
#include "ui/core/UIValueCodec.h"

#include <algorithm>
#include <cmath>

namespace {

// Draws a circle or arc from a cached list of points. Property and arc or thickness setters mark
// the cache stale, and Render rebuilds it on the next draw when that flag is set or the size or
// world location differs from the last build. With no thickness the points form one line strip;
// with a thickness they are inner and outer pairs, drawn as a chain of quads shaded from the inner
// colour to the outer one.
constexpr float TwoPi = 6.283f;
// Sixty steps to the full circle.
constexpr float AngleStep = 0.104716666f;

// Turns an opacity into an alpha byte: 0.5 gives 127.75, which rounds to 128. The clamp comes
// before the cast because 1.0 gives 255.5, and a result of 256 would wrap to 0 in a byte.
uint8_t AlphaByte(float opacity)
{
    return static_cast<uint8_t>(std::clamp(UIRoundToInt(opacity * 255.5f), 0, 255));
}

} // namespace

UIEllipse::UIEllipse()
{
    m_points.reserve(60);
}

void UIEllipse::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert({"ArcBegin", "ArcEnd", "Thickness", "InnerRadiusColor", "InnerRadiusOpacity"});
    UIWidget::GetPropertyNames(names);
}

bool UIEllipse::SetProperty(std::string_view name, const UIString& value)
{
    float number = 0.0f;
    // These three fields shape the points, so they share one path that also marks the geometry
    // stale. The text is parsed into a local first, and a field keeps its old value when parsing
    // fails.
    for (auto [field, key] : {std::pair{&m_arcBegin, "ArcBegin"}, std::pair{&m_arcEnd, "ArcEnd"},
                              std::pair{&m_thickness, "Thickness"}}) {
        if (AsciiEqualsNoCase(name, key)) {
            if (!UIParseFloat(value, number))
                return false;
            *field = number;
            m_geometryStale = true;
            return true;
        }
    }
    if (AsciiEqualsNoCase(name, "InnerRadiusColor")) {
        if (!UIParseColor(value, m_innerColor))
            return false;
        // Set after a successful parse, so bad text does not switch the inner edge away from the
        // widget's colour.
        m_innerColorGiven = true;
        return true;
    }
    // Opacity is applied while drawing and is not part of the points, so the geometry stays valid.
    if (AsciiEqualsNoCase(name, "InnerRadiusOpacity"))
        return UIParseFloat(value, m_innerOpacity);
    return UIWidget::SetProperty(name, value);
}

bool UIEllipse::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "ArcBegin"))
        return UIFormatFloat(value, m_arcBegin);
    if (AsciiEqualsNoCase(name, "ArcEnd"))
        return UIFormatFloat(value, m_arcEnd);
    if (AsciiEqualsNoCase(name, "Thickness"))
        return UIFormatFloat(value, m_thickness);
    // Until an inner colour is given, the inner edge follows the widget's colour, and the property
    // reports that same colour.
    if (AsciiEqualsNoCase(name, "InnerRadiusColor"))
        return UIFormatColor(value, m_innerColorGiven ? m_innerColor : GetColor());
    if (AsciiEqualsNoCase(name, "InnerRadiusOpacity"))
        return UIFormatFloat(value, m_innerOpacity);
    return UIWidget::GetProperty(name, value);
}

void UIEllipse::SetColor(const UIColor& color)
{
    UIWidget::SetColor(color);
    m_innerColor = color;
    m_innerColorGiven = true;
}

void UIEllipse::SetOpacity(float opacity)
{
    UIWidget::SetOpacity(opacity);
    m_innerOpacity = opacity;
}

void UIEllipse::SetArc(float begin, float end)
{
    m_arcBegin = begin;
    m_arcEnd = end;
    m_geometryStale = true;
}

void UIEllipse::SetThickness(float thickness)
{
    m_thickness = thickness;
    m_geometryStale = true;
}

void UIEllipse::Rebuild(float radius)
{
    m_points.clear();
    // Written as a negation so that a NaN angle also ends here, as does an empty or reversed arc.
    // The list then stays empty and Render draws nothing.
    if (!(m_arcBegin < m_arcEnd))
        return;
    const float a0 = m_arcBegin * TwoPi;
    const float a1 = m_arcEnd * TwoPi;
    // A thickness beyond the radius puts the inner edge at the centre, which gives a filled disc
    // or wedge.
    const float inner = std::max(radius - m_thickness, 0.0f);
    auto add = [&](float angle) {
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        // The inner point goes in before the outer one, so even entries are inner and odd ones
        // outer. Render depends on this order.
        if (m_thickness > 0.0f)
            m_points.push_back({radius + inner * c, radius + inner * s});
        // Adding 1 moves the centre from the origin to (radius, radius): with radius 10, angle 0
        // lands at (20, 10).
        m_points.push_back({radius * (c + 1.0f), radius * (s + 1.0f)});
    };
    // At most 64 full turns of steps, so a huge or far-off arc from markup cannot run away (at large angles
    // a float step may not even advance).
    int steps = 0;
    for (float angle = a0; angle < a1 && steps < 64 * 60; angle += AngleStep, ++steps)
        add(angle);
    // The loop stops before a1, so the exact end of the arc is added by itself.
    add(a1);
}

void UIEllipse::Render(UICanvas& canvas)
{
    // The larger side sets the radius, so a 40 by 20 widget gets a circle of radius 20.
    const float radius = static_cast<float>(std::max(GetWidth(), GetHeight())) / 2.0f;
    const UIPoint location = GetWorldLocation();
    if (m_geometryStale || m_builtSize != GetSize() || m_builtLocation != location) {
        m_builtSize = GetSize();
        m_builtLocation = location;
        Rebuild(radius);
        m_geometryStale = false;
    }

    if (m_thickness <= 0.0f) {
        if (m_points.size() < 2)
            return;
        std::vector<float> strip;
        strip.reserve(m_points.size() * 2);
        for (const UIFloatPoint& point : m_points)
            strip.insert(strip.end(), {point.x, point.y});
        canvas.DrawLineStrip(nullptr, static_cast<int>(m_points.size()), strip.data());
        return;
    }
    const size_t pairs = m_points.size() / 2;
    // The inner opacity replaces the widget's own, which the canvas opacity already holds; a widget at
    // opacity 0 is invisible anyway and would divide by zero.
    if (pairs < 2 || GetOpacity() <= 0.0f)
        return;
    const float canvasOpacity = canvas.GetState().opacity;
    UIColor outer = GetColor();
    outer.a = AlphaByte(canvasOpacity);
    UIColor innerColor = m_innerColorGiven ? m_innerColor : GetColor();
    // Dividing by the widget's opacity takes it back out of the canvas opacity. With inner 0.5,
    // own 0.8 and canvas 0.4, the result is 0.25, or alpha 64.
    innerColor.a = AlphaByte(m_innerOpacity / GetOpacity() * canvasOpacity);

    // A copy is transformed, because m_points must stay in widget coordinates for later draws.
    std::vector<UIFloatPoint> mapped(m_points);
    for (UIFloatPoint& point : mapped)
        canvas.TransformPoint(point.x, point.y);
    // The colours follow the corner order used below: inner, outer, next inner, next outer.
    const UIQuadColors colors{innerColor, outer, innerColor, outer};
    // Neighbouring quads share a pair, so n pairs make n - 1 quads.
    for (size_t i = 0; i + 1 < pairs; ++i) {
        const UIQuadPoints corners{mapped[2 * i], mapped[2 * i + 1], mapped[2 * i + 2], mapped[2 * i + 3]};
        canvas.DrawQuadColored(nullptr, corners, UIQuadPoints{}, colors);
    }
}
