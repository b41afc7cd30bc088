// The program's open modeless dialogs: windows of their own that take the events addressed to them before
// the main window's procedure sees them.
#pragma once

#include "platform/window/WindowEvent.h"

#include <cstddef>
#include <cstdint>
#include <map>

// Process-wide, in the order the dialogs were listed: each window under a running id counted from 0.
class ModelessDialogList {
public:
    // Lists a dialog window (its handle, as platform::Window::Handle gives it).
    static void Add(void* window);
    // Takes the first entry, in id order, that holds the window; false when none does.
    static bool Remove(void* window);
    // True when a listed dialog takes the event: the first, in id order, whose window it is addressed to.
    // Events for the whole program (window id 0) go to the main window.
    static bool PreTranslateMessage(const platform::WindowEvent& event);
    static size_t Count();

private:
    static std::map<int32_t, void*>& Entries();
    static int32_t s_nextId;
};
