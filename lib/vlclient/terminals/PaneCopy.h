// A pane's own copy of a page of the HUD markup (containers and corpses, so several can be open side by
// side): made and bound to the pane's window, and let go again.
#pragma once

class HUDWindow;
class UIPage;

namespace PaneCopy {

// Duplicates the page, binds the window to the copy and registers the window on it, holding one more
// reference for the pane; null when the page cannot be duplicated.
UIPage* Make(const UIPage& source, HUDWindow& window);

// Takes the copy off its parent, unregisters the window, lets the pane's reference go and clears the
// pointer; nothing for a null copy.
void Release(UIPage*& copy, HUDWindow& window);

} // namespace PaneCopy
