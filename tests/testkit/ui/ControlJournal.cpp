// The control journal.
#include "testkit/ui/ControlJournal.h"

#include "ui/core/UIManager.h"

#include <utility>

namespace testkit {

// Makes the journal the UI manager's script engine and sound canvas, and empties both places again
// on destruction, since the manager would otherwise keep pointers to a dead object.
ControlJournal::ControlJournal()
{
    UIManager::Instance().SetScriptEngine(this);
    UIManager::Instance().SetSoundCanvas(this);
}

ControlJournal::~ControlJournal()
{
    UIManager::Instance().SetScriptEngine(nullptr);
    UIManager::Instance().SetSoundCanvas(nullptr);
}

std::vector<std::string> ControlJournal::Take()
{
    // The exchange leaves entries empty, so two calls in a row give the notes once.
    return std::exchange(entries, {});
}

void ControlJournal::OnPropertyChanged(UIWidget*, std::string_view name, const UIString& value)
{
    entries.push_back(std::string(name) + "=" + UIWideToNarrow(value));
}

bool ControlJournal::Run(std::string_view script, UIWidget*, std::string&)
{
    entries.push_back("script " + std::string(script));
    // Scripts are only noted; the caller is told they succeeded.
    return true;
}

} // namespace testkit
