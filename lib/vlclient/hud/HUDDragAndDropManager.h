// The drag-and-drop manager of items and shortcuts, as the HUD sets it up and ends its drags.
#pragma once

class HUDDragAndDropManager {
public:
    virtual ~HUDDragAndDropManager() = default;
    virtual void Setup() {}
    // A drag is in progress.
    virtual bool IsDragging() const { return false; }
    // Ends a drag without a drop: the item goes back.
    virtual void CancelDrag() {}
    // Drops what is dragged where it is, then forgets it.
    virtual void Drop() {}
    virtual void ClearDrag() {}
};
