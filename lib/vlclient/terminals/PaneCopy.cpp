// Making and letting go of a pane's page copy.
#include "vlclient/terminals/PaneCopy.h"

#include "ui/core/UIPage.h"
#include "vlclient/hud/HUDWindow.h"

namespace PaneCopy {

// Make and Release are a pair: what Make binds, registers and references, Release undoes before
// clearing the caller's pointer.
UIPage* Make(const UIPage& source, HUDWindow& window)
{
    auto* copy = static_cast<UIPage*>(source.DuplicateObject());
    if (copy == nullptr)
        return nullptr;
    window.Attach(copy);
    copy->Attach(nullptr);
    copy->AddCallback(&window);
    return copy;
}

void Release(UIPage*& copy, HUDWindow& window)
{
    if (copy == nullptr)
        return;
    if (UIBaseObject* parent = copy->GetParent())
        parent->RemoveChild(copy);
    copy->RemoveCallback(&window);
    // Gives back the reference taken by Attach(nullptr) in Make; it comes last because the copy
    // may not outlive it.
    copy->Detach(nullptr);
    copy = nullptr;
}

} // namespace PaneCopy
