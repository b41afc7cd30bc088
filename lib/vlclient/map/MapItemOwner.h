// Something outside the overhead map that keeps pointers to items it put into the map's layers.
#pragma once

// The map's layers own the items; an owner registered with the window is told to forget its pointers before
// the layers are destroyed, and removes the items it still holds when it goes first.
class MapItemOwner {
public:
    virtual ~MapItemOwner() = default;
    // The layers are about to delete the items: drop every pointer to them, and to the window, without
    // touching them.
    virtual void ForgetMapItems() = 0;
};
