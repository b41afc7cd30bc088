// Records in one list, in order, what controls tell the outside: callback events, scripts run and sounds
// played, so that tests can compare whole sequences.
#pragma once

#include "ui/core/UIEventCallback.h"
#include "ui/core/UIScriptEngine.h"
#include "ui/core/UISoundCanvas.h"
#include "ui/core/UIWidget.h"

#include <string>
#include <vector>

namespace testkit {

// While it lives it is the manager's script engine and sound canvas; register it on widgets with Watch.
// Entries read "OnButtonPressed", "script <text>", "sound <name>", "Checked=true" and so on.
class ControlJournal : public UIEventCallback, public UIScriptEngine, public UISoundCanvas {
public:
    ControlJournal();
    ~ControlJournal() override;
    ControlJournal(const ControlJournal&) = delete;
    ControlJournal& operator=(const ControlJournal&) = delete;

    void Watch(UIWidget& widget) { widget.AddCallback(this); }
    // Hands the entries over and starts a new list.
    std::vector<std::string> Take();

    void OnActivate(UIWidget*) override { entries.push_back("OnActivate"); }
    void OnDeactivate(UIWidget*) override { entries.push_back("OnDeactivate"); }
    void OnPropertyChanged(UIWidget*, std::string_view name, const UIString& value) override;
    void OnButtonPressed(UIWidget*) override { entries.push_back("OnButtonPressed"); }
    void OnCheckboxSet(UIWidget*) override { entries.push_back("OnCheckboxSet"); }
    void OnCheckboxChecked(UIWidget*) override { entries.push_back("OnCheckboxChecked"); }
    void OnCheckboxUnchecked(UIWidget*) override { entries.push_back("OnCheckboxUnchecked"); }
    void OnSliderbarChanged(UIWidget*) override { entries.push_back("OnSliderbarChanged"); }
    void OnSliderplaneChanged(UIWidget*) override { entries.push_back("OnSliderplaneChanged"); }

    bool Run(std::string_view script, UIWidget*, std::string&) override;
    void PlaySound(std::string_view name) override { entries.push_back("sound " + std::string(name)); }

    std::vector<std::string> entries;
};

} // namespace testkit
