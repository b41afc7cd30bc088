// The screen sizes the video options offer: the 4:3 and 5:4 display modes of the first adapter, as data
// items of the resolution list.
#pragma once

#include <cstdint>
#include <vector>

class UIDataSource;

struct DisplayModeSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const DisplayModeSize&) const = default;
};

class DisplayModeList {
public:
    // The modes of the renderer's adapter 0 (its current device) in the renderer's order; the renderer is
    // made when there is none yet, and without an adapter the list is empty.
    static std::vector<DisplayModeSize> AdapterModes();
    // The modes worth offering, in order: the walk keeps the 4:3 and 5:4 shapes and stops at the first mode
    // narrower than the one before, where the renderer's next pixel format begins.
    static std::vector<DisplayModeSize> Select(const std::vector<DisplayModeSize>& modes);
    // Empties the data source and adds one item per size, named "<width> x <height>", with the properties
    // "width", "height" and "index" (its position from 0).
    static void Fill(UIDataSource& source, const std::vector<DisplayModeSize>& sizes);
    // The "index" of the first item of that size, or 0 when none has it.
    static int32_t IndexOf(const UIDataSource& source, int32_t width, int32_t height);
    // The "index" of the item of that size, appending one after the others when none has it, so that a
    // window whose size is not among the display's modes is shown as it is (and read back unchanged). A size
    // that is not positive adds nothing and gives IndexOf's answer.
    static int32_t Offer(UIDataSource& source, int32_t width, int32_t height);
};
