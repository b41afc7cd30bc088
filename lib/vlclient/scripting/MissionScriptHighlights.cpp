// The mission script's highlight effects: pages winked into place and widgets whose opacity flashes.
#include "vlclient/scripting/MissionScript.h"

#include "ui/core/UIManager.h"
#include "ui/core/UIWidget.h"
#include "utils/AsciiCase.h"
#include "vlclient/scripting/MissionScriptHost.h"
#include "vlclient/terminals/FlashOpacityEffector.h"
#include "vlclient/terminals/WinkOnEffector.h"

#include <cmath>

namespace {

// The wink's geometry arrives a quarter of a second after its delay, its opacity three quarters.
constexpr float kWinkGeometryRate = 4.0f;
constexpr float kWinkOpacityRate = 1.3333334f;
// The page starts three quarters of its height below its place.
constexpr float kWinkDrop = 0.75f;

// Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives -3, where
// a bare cast would cut both towards zero.
int32_t Round(float value)
{
    return static_cast<int32_t>(std::lround(value));
}

// Signed speed per second from start to target. A height going from 0 to 200 gives 800, which
// covers the way in a quarter of a second.
UIPoint Speed(const UIPoint& target, const UIPoint& start)
{
    return {Round(static_cast<float>(target.x - start.x) * kWinkGeometryRate),
            Round(static_cast<float>(target.y - start.y) * kWinkGeometryRate)};
}

// Jumps straight to the wink's targets, however far it had come.
void Restore(UIWidget& widget, const WinkOnEffector& wink)
{
    widget.SetOpacity(wink.GetTargetOpacity());
    widget.SetSize(wink.GetTargetSize());
    widget.SetLocation(wink.GetTargetLocation());
    widget.SetScrollLocation(wink.GetTargetScroll());
}

} // namespace

// Moves the widget to a flat, transparent start below its place and lets an effector bring it
// back. With y 100 and height 200 the drop is 150, so it starts at y 250 with height 0 and moves
// at -600 per second.
void MissionScript::WinkOnWidget(UIBaseObject* object, float delaySeconds, bool pulse)
{
    // Without the UI manager nothing would ever bring the widget back into place.
    UIManager* ui = GetHost().GetUIManager();
    if (object == nullptr || ui == nullptr || !object->IsA(UITypeWidget))
        return;
    auto* widget = static_cast<UIWidget*>(object);

    // These four must be read before the start values overwrite them, since they become the wink's
    // targets.
    const float opacity = widget->GetOpacity();
    const UIPoint location = widget->GetLocation();
    const UIPoint size = widget->GetSize();
    const UIPoint scroll = widget->GetScrollLocation();
    const float drop = kWinkDrop * static_cast<float>(size.y);

    const UIPoint startSize{size.x, 0};
    const UIPoint startLocation{location.x, Round(static_cast<float>(location.y) + drop)};
    const UIPoint startScroll{scroll.x, Round(static_cast<float>(scroll.y) + drop)};

    auto* wink = new WinkOnEffector(opacity, opacity * kWinkOpacityRate, size, Speed(size, startSize),
                                    location, Speed(location, startLocation), scroll,
                                    Speed(scroll, startScroll), delaySeconds, pulse);

    // Applied at once, not when the delay ends, so the widget is already transparent while it
    // waits.
    widget->SetOpacity(0.0f);
    widget->SetSize(startSize);
    widget->SetLocation(startLocation);
    widget->SetScrollLocation(startScroll);

    // Both attaches are paired with the detaches in StopAllWinks, which works on the raw pointers
    // kept in the list.
    wink->Attach(nullptr);
    widget->Attach(nullptr);
    winks.emplace_back(wink, widget);
    ui->ExecuteEffector(wink, widget);
}

// Goes from the newest wink to the oldest, so a widget listed twice ends with the targets of its
// earliest wink.
void MissionScript::StopAllWinks()
{
    while (!winks.empty()) {
        // Copies the pair, so both pointers outlive the pop on the next line.
        auto [effector, widget] = winks.back();
        winks.pop_back();
        if (AsciiEqualsNoCase(effector->GetTypeName(), "WinkOnEffector"))
            Restore(*widget, *static_cast<WinkOnEffector*>(effector));
        if (UIManager* ui = GetHost().GetUIManager())
            ui->CancelEffector(effector, widget);
        effector->Detach(nullptr);
        widget->Detach(nullptr);
    }
}

void MissionScript::FlashWidget(UIBaseObject* object, float amplitude, float periodSeconds, int32_t count,
                                bool background)
{
    // Only a widget has an opacity to flash, and only the UI manager runs the flash.
    UIManager* ui = GetHost().GetUIManager();
    // A zero period is refused because the rate below divides by it.
    if (object == nullptr || periodSeconds == 0.0f || ui == nullptr || !object->IsA(UITypeWidget))
        return;
    auto* widget = static_cast<UIWidget*>(object);
    // Must come before the opacity is read: it puts back the base of a running flash, so the new
    // one doesn't start from a half-flashed value. It also frees the widget's single map entry.
    StopFlash(widget);

    // The background opacity is a byte, scaled here to 0 to 1: 51 becomes 0.2.
    const float start =
        background ? static_cast<float>(widget->GetBackgroundOpacityByte()) / 255.0f : widget->GetOpacity();
    // The amplitude is covered in half a period: 0.5 over a period of 2 seconds gives 0.5 per
    // second.
    const float rate = 2.0f / periodSeconds * amplitude;
    auto* flash = new FlashOpacityEffector(start, amplitude, rate, count, background);

    flash->Attach(nullptr);
    widget->Attach(nullptr);
    flashingWidgets[widget].effector = flash;
    ui->ExecuteEffector(flash, widget);
}

// Ends the widget's flash and puts its base opacity back; a widget that isn't flashing is left
// alone.
void MissionScript::StopFlash(UIBaseObject* object)
{
    if (object == nullptr || !object->IsA(UITypeWidget))
        return;
    const auto found = flashingWidgets.find(static_cast<UIWidget*>(object));
    if (found == flashingWidgets.end())
        return;
    // Both pointers are copied out first, as the erase makes the iterator invalid.
    UIWidget* widget = found->first;
    FlashOpacityEffector* flash = found->second.effector;
    flashingWidgets.erase(found);

    // The base goes back to whichever opacity the flash was changing, the background's or the
    // widget's own.
    if (flash->IsBackground())
        widget->SetBackgroundOpacity(flash->GetBase());
    else
        widget->SetOpacity(flash->GetBase());
    if (UIManager* ui = GetHost().GetUIManager())
        ui->CancelEffector(flash, widget);
    // Released last, since the restore and the cancel above still use both objects.
    flash->Detach(nullptr);
    widget->Detach(nullptr);
}
