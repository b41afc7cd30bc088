// The list of modeless dialogs.
#include "vlclient/shell/ModelessDialogList.h"

#include "platform/window/Window.h"

// Keeps dialog windows in one process-wide map under ids that only grow, so a window added twice
// holds two entries and needs two removals.
int32_t ModelessDialogList::s_nextId = 0;

std::map<int32_t, void*>& ModelessDialogList::Entries()
{
    static std::map<int32_t, void*> entries;
    return entries;
}

void ModelessDialogList::Add(void* window)
{
    Entries()[s_nextId++] = window;
}

bool ModelessDialogList::Remove(void* window)
{
    auto& entries = Entries();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->second == window) {
            // Returning at once matters: the erase has invalidated the iterator that the loop
            // would step on from.
            entries.erase(it);
            return true;
        }
    }
    return false;
}

bool ModelessDialogList::PreTranslateMessage(const platform::WindowEvent& event)
{
    if (event.windowId == 0)
        return false;
    for (const auto& [id, window] : Entries())
        if (platform::Window::IdOf(window) == event.windowId)
            return true;
    return false;
}

size_t ModelessDialogList::Count()
{
    return Entries().size();
}
